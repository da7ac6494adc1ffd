// Paged queries against the fixture: persons with faces page by page (the
// library asks for the following pages itself), pass records, checks.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ftp.h"
#include "terminal_env.h"

using namespace std::chrono_literals;

namespace {

struct PageSink {
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> pages;                  // page index per call
    std::vector<int> totals;
    std::vector<std::string> ids;            // person or record ids in arrival order
    std::vector<std::vector<std::uint8_t>> faces;
    std::vector<std::string> periods;
    static void persons(int, T_PersonQueryInfo* page, void* user) {
        auto* s = static_cast<PageSink*>(user);
        std::lock_guard lock(s->m);
        s->pages.push_back(page->pageIndex);
        s->totals.push_back(page->total);
        for (int i = 0; i < page->curSize; ++i) {
            const T_PersonRecordNode& n = page->nodes[i];
            s->ids.push_back(n.person.acPersonId);
            char per[32];
            std::snprintf(per, sizeof per, "%d %d:%d-%d:%d", n.person.periods[0][0], n.person.periods[0][1],
                          n.person.periods[0][2], n.person.periods[0][3], n.person.periods[0][4]);
            s->periods.push_back(per);
            for (std::uint32_t k = 0; k < n.person.faceCount; ++k) {
                const T_FaceBinInfo& f = n.faces[k];
                s->faces.emplace_back(f.image, f.image + f.imageLen);
            }
        }
        s->cv.notify_all();
    }
    static void records(int, T_RecordQueryInfo* page, void* user) {
        auto* s = static_cast<PageSink*>(user);
        std::lock_guard lock(s->m);
        s->pages.push_back(page->pageIndex);
        s->totals.push_back(page->total);
        for (int i = 0; i < page->curSize; ++i) s->ids.push_back(page->ptRecRecordTab[i].personId);
        s->cv.notify_all();
    }
    bool waitIds(std::size_t n, std::chrono::milliseconds within) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, within, [&] { return ids.size() >= n; });
    }
};

class DevlinkPages : public TerminalTest {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        ASSERT_EQ(connect(), 0);
        std::uint8_t param[128] = {1};
        Dvk_SetSdkParam(param);
        for (int i = 0; i < 10 && !ftp.start(static_cast<std::uint16_t>(testkit::heldPort())); ++i) {
        }
        term.attachFtp(&ftp);
    }
    void TearDown() override {
        TerminalTest::TearDown();
        ftp.stop();
    }
    PageSink sink;
    devfixture::FtpServer ftp;
};

T_PersonQueryCond firstPage(std::uint32_t size) {
    T_PersonQueryCond c{};
    c.type = -1;
    c.pageIndex = 1;
    c.uiPageSize = size;
    return c;
}

}  // namespace

TEST_F(DevlinkPages, PersonsWithFacesPageByPage) {
    for (int i = 0; i < 25; ++i) {
        T_PersonInfo p{};
        std::snprintf(p.acPersonId, sizeof p.acPersonId, "id%02d", i);
        std::strcpy(p.acNeam, "名字");
        p.type = 1;
        const std::uint8_t period[5] = {1, 8, 0, 12, 30};
        std::memcpy(p.periods[0], period, 5);
        std::vector<std::uint8_t> img(1000 + static_cast<std::size_t>(i), static_cast<std::uint8_t>(i));
        T_FaceBinInfo face{};
        std::snprintf(face.acFaceID, sizeof face.acFaceID, "f%02d", i);
        face.image = img.data();
        face.imageLen = static_cast<std::uint32_t>(img.size());
        ASSERT_EQ(Dvk_PersonCreate(h, &p, 1, &face), 0) << i;
    }
    ASSERT_EQ(Dvk_QueryPersonCallBack(h, PageSink::persons, &sink), 0);
    T_PersonQueryCond c = firstPage(10);
    ASSERT_EQ(Dvk_QueryPerson(h, &c), 0);
    ASSERT_TRUE(sink.waitIds(25, 10000ms));
    std::this_thread::sleep_for(200ms);
    std::lock_guard lock(sink.m);
    EXPECT_EQ(sink.pages, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(sink.totals, (std::vector<int>{25, 25, 25}));
    ASSERT_EQ(sink.ids.size(), 25u);
    for (int i = 0; i < 25; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "id%02d", i);
        EXPECT_EQ(sink.ids[static_cast<std::size_t>(i)], id);
        EXPECT_EQ(sink.faces[static_cast<std::size_t>(i)],
                  std::vector<std::uint8_t>(1000 + static_cast<std::size_t>(i), static_cast<std::uint8_t>(i)));
    }
    EXPECT_EQ(sink.periods[0], "1 8:0-12:30");
    EXPECT_EQ(term.pagesAsked(), (std::vector<std::string>{"person:1", "person:2", "person:3"}));
    EXPECT_EQ(term.received(0x00021005), 4) << "the total first, then three pages";
}

TEST_F(DevlinkPages, RecordPagingFollowsWhatPagesHold) {
    term.setStoredRecords(25, 8);   // the terminal fills pages with 8, whatever is asked
    ASSERT_EQ(Dvk_QueryRecordCallBack(h, PageSink::records, &sink), 0);
    T_RecordQueryCond c{};
    c.pageIndex = 1;
    c.pageSize = 10;
    ASSERT_EQ(Dvk_FaceRecordQuery(h, &c), 0);
    ASSERT_TRUE(sink.waitIds(25, 10000ms));
    std::this_thread::sleep_for(200ms);
    std::lock_guard lock(sink.m);
    ASSERT_EQ(sink.ids.size(), 25u);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(sink.ids[static_cast<std::size_t>(i)], "r" + std::to_string(i));
    EXPECT_EQ(sink.pages, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(DevlinkPages, ChecksSendNothing) {
    struct Row { const char* name; void (*change)(T_PersonQueryCond&); };
    const Row rows[] = {
        {"pageIndex0", [](T_PersonQueryCond& c) { c.pageIndex = 0; }},
        {"pageSize0", [](T_PersonQueryCond& c) { c.uiPageSize = 0; }},
        {"pageSize1001", [](T_PersonQueryCond& c) { c.uiPageSize = 1001; }},
        {"type0", [](T_PersonQueryCond& c) { c.type = 0; }},
        {"type4", [](T_PersonQueryCond& c) { c.type = 4; }},
        {"condition34", [](T_PersonQueryCond& c) { c.conditionFlag = 34; }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        T_PersonQueryCond c = firstPage(10);
        r.change(c);
        EXPECT_EQ(Dvk_QueryPerson(h, &c), 6);
        EXPECT_EQ(Dvk_PersonGetInfoTotal(h, &c), 6);
    }
    EXPECT_EQ(Dvk_QueryPerson(h, nullptr), 6);
    T_RecordQueryCond rc{};
    rc.pageIndex = 1;
    rc.pageSize = 10;
    std::strcpy(rc.name, "seventeen-chars-x");
    EXPECT_EQ(Dvk_FaceRecordQuery(h, &rc), 6);
    EXPECT_EQ(term.received(0x00021005) + term.received(0x00023001), 0);
    EXPECT_EQ(Dvk_QueryPersonCallBack(h, nullptr, nullptr), 6);
    EXPECT_EQ(Dvk_QueryPersonCallBack(32, PageSink::persons, nullptr), 4);
}
