// Pushed pass records from the terminal fixture: reading, pictures over
// FTP, delivery order, acknowledgement, back-pressure and reconnects; push
// registration, record deletion and platform settings.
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

struct Pushed {
    std::string personId, name, time, temp;
    int score = 0, result = 0, first = 0;
    std::int16_t box[4]{};
    std::vector<std::uint8_t> snap, reg, photo;
    bool idPresent = false;
    std::string idName, idAddress;
    int ackWanted = 0;
    std::string ackPersonId, ackTime;
    T_RecordPushRsp ack{};
};

struct Sink {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Pushed> got;
    int delayMs = 0;
    static void cb(int, T_RecordPushInfo* r, void* user) {
        auto* s = static_cast<Sink*>(user);
        Pushed p;
        p.personId = r->personId;
        p.name = r->acName;
        p.time = r->acSnapTime;
        p.temp = std::string(r->bodyTemperature, strnlen(r->bodyTemperature, 8));
        p.score = r->score;
        p.result = r->result;
        p.first = r->isFirstPush;
        p.box[0] = r->snapLeft; p.box[1] = r->snapTop; p.box[2] = r->snapRight; p.box[3] = r->snapBottom;
        if (r->ptImageBuff) p.snap.assign(r->ptImageBuff, r->ptImageBuff + r->snapLen);
        if (r->ptRegImageBuff) p.reg.assign(r->ptRegImageBuff, r->ptRegImageBuff + r->regImageLen);
        p.idPresent = r->idInfoPresent;
        p.idName = r->tIDCardInfo.name;
        p.idAddress = r->tIDCardInfo.address;
        if (r->tIDCardInfo.ptImageBuff)
            p.photo.assign(r->tIDCardInfo.ptImageBuff, r->tIDCardInfo.ptImageBuff + r->tIDCardInfo.photoLen);
        p.ackWanted = r->ackWanted;
        p.ack = r->ack;
        p.ackPersonId = std::string(r->ack.personId, strnlen(r->ack.personId, sizeof r->ack.personId));
        p.ackTime = std::string(r->ack.time, strnlen(r->ack.time, sizeof r->ack.time));
        if (s->delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(s->delayMs));
        {
            std::lock_guard lock(s->m);
            s->got.push_back(std::move(p));
        }
        s->cv.notify_all();
    }
    bool waitCount(std::size_t n, std::chrono::milliseconds within) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, within, [&] { return got.size() >= n; });
    }
    std::size_t count() {
        std::lock_guard lock(m);
        return got.size();
    }
};

struct States {
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> seen;
    static void cb(int, int state, void* user) {
        auto* s = static_cast<States*>(user);
        {
            std::lock_guard lock(s->m);
            s->seen.push_back(state);
        }
        s->cv.notify_all();
    }
    bool waitFor(int state, std::chrono::milliseconds within) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, within, [&] { return !seen.empty() && seen.back() == state; });
    }
};

std::string recordJson(const std::string& id, const std::string& extra = "", bool first = false) {
    return R"({"message":"record/push","data":{"personId":")" + id +
           R"(","name":"张三","personType":1,"icNum":"778899","idNum":"11010119900101","time":"2026-12-31 10:00:00",)"
           R"("score":93,"result":1,"recordType":2,"PassType":1,"PassDirection":2,"SnapLeft":10,"SnapTop":20,)"
           R"("SnapRight":110,"SnapBottom":220,"bodyTemperature":"36.6","isFirstPush":)" +
           (first ? std::string("1") : std::string("0")) + R"(,"SnapFlag":"flag-)" + id + "\"" + extra + "}}";
}

class DevlinkRecords : public TerminalTest {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        ASSERT_EQ(connect(), 0);
        std::uint8_t param[128] = {1};
        Dvk_SetSdkParam(param);
        for (int i = 0; i < 10 && !ftp.start(static_cast<std::uint16_t>(testkit::heldPort())); ++i) {
        }
        ASSERT_NE(ftp.port(), 0);
    }
    void TearDown() override {
        TerminalTest::TearDown();
        ftp.stop();
    }
    std::string ftpUrl(const std::string& path) const {
        return "ftp://127.0.0.1:" + std::to_string(ftp.port()) + path;
    }
    void registerPush(int flags) {
        ASSERT_EQ(Dvk_RegImageRecvNew(h, Sink::cb, flags, &sink), 0);
        T_OffLineClient c{};
        c.ucRegState = 1;
        ASSERT_EQ(Dvk_RegOffLineClient(h, &c), 0);
    }
    bool waitAcks(std::size_t n, std::chrono::milliseconds within) {
        const auto end = std::chrono::steady_clock::now() + within;
        while (term.ackCount() < n) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    Sink sink;
    States states;
    devfixture::FtpServer ftp;
};

}  // namespace

TEST_F(DevlinkRecords, RecordWithPicturesIsDeliveredAndAcknowledged) {
    registerPush(1 | 2 | 4);
    std::vector<std::uint8_t> snap(300000), reg(1000), photo(2000);
    for (std::size_t i = 0; i < snap.size(); ++i) snap[i] = static_cast<std::uint8_t>(i * 13);
    reg.assign(1000, 0x42);
    photo.assign(2000, 0x24);
    ftp.put("/snap/1.jpg", snap);
    ftp.put("/reg/1.jpg", reg);
    ftp.put("/id/1.jpg", photo);
    const std::string extra = R"(,"imagePath":")" + ftpUrl("/snap/1.jpg") + R"(","regImgPath":")" + ftpUrl("/reg/1.jpg") +
                              R"(","IdInfo":{"name":"李四","nation":"汉","photoPath":")" + ftpUrl("/id/1.jpg") +
                              R"(","sex":"男","birthday":"19900101","usefulLife":"2020-2030","issuingOrgan":"X",)"
                              R"("idNum":"1101","address":"北京市"})";
    ASSERT_TRUE(term.pushRecord(recordJson("r1", extra, true)));
    ASSERT_TRUE(sink.waitCount(1, 5000ms));
    const Pushed& p = sink.got[0];
    EXPECT_EQ(p.personId, "r1");
    EXPECT_EQ(p.name, "张三");
    EXPECT_EQ(p.time, "2026-12-31 10:00:00");
    EXPECT_EQ(p.temp, "36.6");
    EXPECT_EQ(p.score, 93);
    EXPECT_EQ(p.first, 1);
    EXPECT_EQ(p.box[2], 110);
    EXPECT_EQ(p.box[3], 220) << "bottom edge from its own member";
    EXPECT_EQ(p.snap, snap);
    EXPECT_EQ(p.reg, reg);
    EXPECT_TRUE(p.idPresent);
    EXPECT_EQ(p.idName, "李四");
    EXPECT_EQ(p.idAddress, "北京市");
    EXPECT_EQ(p.photo, photo);
    ASSERT_TRUE(waitAcks(1, 3000ms));
    EXPECT_EQ(term.acks()[0], "r1");
    const std::string ack = term.lastJson(0x30023005);
    EXPECT_EQ(ack.rfind(R"({"message":"record/push","result":0,"desc":"Success","data":{"personId":"r1")", 0), 0u) << ack;
    EXPECT_NE(ack.find(R"("SnapFlag":"flag-r1")"), std::string::npos);
}

TEST_F(DevlinkRecords, PicturesOnlyByFtpFromTheTerminal) {
    registerPush(1);
    ftp.put("/snap/x.jpg", std::vector<std::uint8_t>(100, 1));
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(ftp.port()) + "/snap/x.jpg",
        "ftp://127.0.0.2:" + std::to_string(ftp.port()) + "/snap/x.jpg",
        "file:///etc/passwd",
        ftpUrl("/snap/missing.jpg"),
    };
    for (const auto& u : urls) ASSERT_TRUE(term.pushRecord(recordJson("u", R"(,"imagePath":")" + u + "\"")));
    ftp.put("/snap/big.jpg", std::vector<std::uint8_t>(512001, 2));
    ASSERT_TRUE(term.pushRecord(recordJson("big", R"(,"imagePath":")" + ftpUrl("/snap/big.jpg") + "\"")));
    ASSERT_TRUE(sink.waitCount(5, 10000ms));
    for (const auto& p : sink.got) EXPECT_TRUE(p.snap.empty()) << p.personId;
    EXPECT_LE(ftp.retrieved(), 2) << "only the terminal's own FTP addresses are fetched";

}

// Pushes queued in a row have their pictures fetched together, over a few
// FTP connections kept from record to record (not one session a picture),
// and are delivered in push order.
TEST_F(DevlinkRecords, QueuedPicturesComeOverKeptConnections) {
    registerPush(1);
    constexpr int kRecords = 60;
    for (int i = 0; i < kRecords; ++i)
        ftp.put("/snap/" + std::to_string(i) + ".jpg", std::vector<std::uint8_t>(2000 + i, static_cast<std::uint8_t>(i)));
    for (int i = 0; i < kRecords; ++i)
        ASSERT_TRUE(term.pushRecord(recordJson("q" + std::to_string(i),
                                               R"(,"imagePath":")" + ftpUrl("/snap/" + std::to_string(i) + ".jpg") + "\"")));
    ASSERT_TRUE(sink.waitCount(kRecords, 20000ms)) << sink.count();
    for (int i = 0; i < kRecords; ++i) {
        EXPECT_EQ(sink.got[static_cast<std::size_t>(i)].personId, "q" + std::to_string(i));
        EXPECT_EQ(sink.got[static_cast<std::size_t>(i)].snap.size(), static_cast<std::size_t>(2000 + i));
    }
    EXPECT_EQ(ftp.retrieved(), kRecords);
    EXPECT_LE(ftp.sessions(), 8) << "connections are kept, not opened per picture";
}

// Registered with DVK_PUSH_ACK_BY_APP the library sends no acknowledgement:
// the record carries it, and the application sends it when it has stored
// the record.
TEST_F(DevlinkRecords, ApplicationAcknowledgesWhenItHasStoredTheRecord) {
    registerPush(DVK_PUSH_ACK_BY_APP);
    ASSERT_TRUE(term.pushRecord(recordJson("a1")));
    ASSERT_TRUE(sink.waitCount(1, 5000ms));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(term.ackCount(), 0u);
    const Pushed& p = sink.got[0];
    EXPECT_EQ(p.ackWanted, 1);
    EXPECT_EQ(p.ackPersonId, "a1");
    EXPECT_EQ(p.ackTime, "2026-12-31 10:00:00");
    ASSERT_EQ(Dvk_ResultRecordPush(h, &p.ack), 0);
    ASSERT_TRUE(waitAcks(1, 3000ms));
    EXPECT_NE(term.lastJson(0x30023005).find(R"("SnapFlag":"flag-a1")"), std::string::npos);
}

TEST_F(DevlinkRecords, UnreadablePushesAreNeitherDeliveredNorAcknowledged) {
    registerPush(0);
    const std::string bad[] = {
        R"({"message":"record/push"})",
        R"({"message":"record/push","data":{"personId":"x"}})",
        R"({"message":"record/push","data":{"personId":5,"name":"n"}})",
        "not json at all",
        recordJson("noSex", R"(,"IdInfo":{"name":"a","nation":"b"})"),
    };
    for (const auto& b : bad) ASSERT_TRUE(term.pushRecord(b));
    ASSERT_TRUE(term.pushRecord(recordJson("good")));
    ASSERT_TRUE(sink.waitCount(1, 3000ms));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(sink.count(), 1u);
    EXPECT_EQ(sink.got[0].personId, "good");
    ASSERT_TRUE(waitAcks(1, 2000ms));
    EXPECT_EQ(term.acks(), std::vector<std::string>{"good"});
}

TEST_F(DevlinkRecords, FirstPushesOfOlderTerminalsAreDelivered) {
    term.setProtocolVersion("1.0.3");
    Dvk_DisConnCamera(h);
    ASSERT_EQ(connect(), 0);
    ASSERT_EQ(Dvk_RegImageRecvNew(h, Sink::cb, 0, &sink), 0);   // not registered as push client
    ASSERT_TRUE(term.pushRecord(recordJson("old", "", true)));
    ASSERT_TRUE(sink.waitCount(1, 3000ms));
    EXPECT_EQ(sink.got[0].first, 1);
    ASSERT_TRUE(waitAcks(1, 2000ms)) << "terminals up to 1.0.3 are always acknowledged";

    term.setProtocolVersion("1.0.4");
    Dvk_DisConnCamera(h);
    ASSERT_EQ(connect(), 0);
    ASSERT_EQ(Dvk_RegImageRecvNew(h, Sink::cb, 0, &sink), 0);
    ASSERT_TRUE(term.pushRecord(recordJson("new", "", true)));
    ASSERT_TRUE(sink.waitCount(2, 3000ms));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(term.ackCount(), 1u) << "not registered: no acknowledgement";
}

TEST_F(DevlinkRecords, TenThousandInBurstsAcrossAReconnect) {
    registerPush(0);
    ASSERT_EQ(Dvk_SetControlCallBackEx(h, States::cb, &states), 0);
    constexpr int kTotal = 10000, kBurst = 500;
    auto pushRange = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            while (!term.pushRecord(recordJson("p" + std::to_string(i)))) std::this_thread::sleep_for(10ms);
            if ((i + 1) % kBurst == 0) std::this_thread::sleep_for(20ms);
        }
    };
    pushRange(0, kTotal / 2);
    ASSERT_TRUE(waitAcks(kTotal / 2, 30000ms));
    term.dropConnection();
    ASSERT_TRUE(states.waitFor(3, 5000ms));
    ASSERT_TRUE(states.waitFor(2, 5000ms));
    ASSERT_TRUE(term.waitReceived(0x00023004, 2, 5000)) << "push client registered again";
    pushRange(kTotal / 2, kTotal);
    ASSERT_TRUE(sink.waitCount(kTotal, 30000ms));
    ASSERT_TRUE(waitAcks(kTotal, 10000ms));
    std::lock_guard lock(sink.m);
    ASSERT_EQ(sink.got.size(), static_cast<std::size_t>(kTotal));
    for (int i = 0; i < kTotal; ++i) ASSERT_EQ(sink.got[static_cast<std::size_t>(i)].personId, "p" + std::to_string(i));
}

TEST_F(DevlinkRecords, SlowCallbackHoldsTheTerminalInsteadOfDropping) {
    registerPush(0);
    sink.delayMs = 5;
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(term.pushRecord(recordJson("s" + std::to_string(i))));
    ASSERT_TRUE(sink.waitCount(200, 10000ms));
    std::lock_guard lock(sink.m);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(sink.got[static_cast<std::size_t>(i)].personId, "s" + std::to_string(i));
}

TEST_F(DevlinkRecords, RegistrationRules) {
    EXPECT_EQ(Dvk_RegImageRecvNew(h, nullptr, 0, &sink), 6);
    EXPECT_EQ(Dvk_RegImageRecvNew(32, Sink::cb, 0, &sink), 4);
    Sink other;
    ASSERT_EQ(Dvk_RegImageRecvNew(h, Sink::cb, 0, &sink), 0);
    EXPECT_EQ(Dvk_RegImageRecvNew(h, Sink::cb, 0, &other), 0) << "first registration stays";
    ASSERT_TRUE(term.pushRecord(recordJson("a")));
    ASSERT_TRUE(sink.waitCount(1, 3000ms));
    EXPECT_EQ(other.count(), 0u);
    EXPECT_EQ(Dvk_RegImageRecvNew(h, nullptr, 0, nullptr), 0) << "cancels";
    ASSERT_TRUE(term.pushRecord(recordJson("b")));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(sink.count(), 1u);

    T_OffLineClient c{};
    c.ucRegState = 2;
    EXPECT_EQ(Dvk_RegOffLineClient(h, &c), 6);
    EXPECT_EQ(Dvk_RegOffLineClient(h, nullptr), 6);
    EXPECT_EQ(term.received(0x00023004), 0);
    c.ucRegState = 1;
    term.setPushSetAction(0);
    EXPECT_EQ(Dvk_RegOffLineClient(h, &c), 3) << "terminal held by another client";
    term.setPushSetAction(-1);
    EXPECT_EQ(Dvk_RegOffLineClient(h, &c), 0);
}

TEST_F(DevlinkRecords, RecordDeleteAndPlatformSettings) {
    std::int32_t n = -1;
    EXPECT_EQ(Dvk_RecordDelete(h, 0, &n), 6);
    EXPECT_EQ(Dvk_RecordDelete(h, 1767225600, &n), 0);
    EXPECT_EQ(n, 12);
    T_DevPlatform p{};
    std::strcpy(p.projectId, "proj-7");
    std::strcpy(p.userName, "u");
    std::strcpy(p.password, "pw");
    std::strcpy(p.serverHost, "platform.example");
    p.serverPort = 8443;
    ASSERT_EQ(Dvk_DevPlatform(h, &p), 0);
    T_DevPlatform back{};
    back.reserved[0] = 9;
    ASSERT_EQ(Dvk_QueryDevPlatform(h, &back), 0);
    EXPECT_STREQ(back.projectId, "proj-7");
    EXPECT_STREQ(back.serverHost, "platform.example");
    EXPECT_EQ(back.serverPort, 8443u);
    EXPECT_EQ(back.reserved[0], 0);
    term.setNextJsonResult(4, "Busy");
    EXPECT_EQ(Dvk_QueryDevPlatform(h, &back), 3);
}

