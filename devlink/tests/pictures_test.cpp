// The picture link against the fixture: callbacks, close-ups, refused
// pictures, the store of three and the snapshot exports.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "terminal_env.h"

using namespace std::chrono_literals;
using Outgoing = devfixture::Terminal::OutgoingPicture;

namespace {

std::vector<std::uint8_t> jpeg(std::size_t n, std::uint8_t fill) {
    std::vector<std::uint8_t> v(n, fill);
    v[0] = 0xFF;
    v[1] = 0xD8;
    return v;
}

struct Pictures {
    std::mutex m;
    std::condition_variable cv;
    struct Got { PictureInfo info; std::vector<std::uint8_t> main, face; };
    std::vector<Got> got;
    static void cb(int, PictureInfo* info, PictureBuffers* b, void* user) {
        auto* p = static_cast<Pictures*>(user);
        Got g{*info, std::vector<std::uint8_t>(b->main, b->main + b->mainLen), {}};
        if (b->face) g.face.assign(b->face, b->face + b->faceLen);
        {
            std::lock_guard lock(p->m);
            p->got.push_back(std::move(g));
        }
        p->cv.notify_all();
    }
    bool waitCount(std::size_t n, std::chrono::milliseconds within) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, within, [&] { return got.size() >= n; });
    }
};

class DevlinkPictures : public TerminalTest {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        ASSERT_EQ(connect(), 0);
        std::uint8_t param[128] = {1};
        Dvk_SetSdkParam(param);
    }
    Pictures pics;
    testkit::TempProgramFolder tmp;
};

}  // namespace

TEST_F(DevlinkPictures, PicturesReachTheCallback) {
    ASSERT_EQ(Dvk_RegImageRecvEx(h, Pictures::cb, &pics), 0);
    Outgoing s;
    s.image = jpeg(50000, 0x11);
    s.garbage = {1, 2, 0xCB, 0xCB, 3};
    s.name = "\xD5\xC5\xC8\xFD";   // GB2312
    s.key = 77;
    ASSERT_TRUE(term.pushPicture(s));
    ASSERT_TRUE(pics.waitCount(1, 3000ms));
    const auto& g = pics.got[0];
    EXPECT_EQ(g.main, s.image);
    EXPECT_TRUE(g.face.empty()) << "kind 2: no close-up due";
    EXPECT_STREQ(g.info.name, "张三");
    EXPECT_EQ(g.info.matchKey, 77u);
    EXPECT_EQ(g.info.bytes236[0], 8);
    EXPECT_EQ(g.info.bytes236[2], 6);
    EXPECT_EQ(g.info.values[2], 11);
    EXPECT_EQ(std::strlen(g.info.timeText), 17u);
    EXPECT_EQ(std::string(g.info.timeText).substr(14), "456") << "milliseconds";
    EXPECT_STREQ(g.info.text164, "text-at-164");
}

TEST_F(DevlinkPictures, CloseUpCompletesItsPicture) {
    ASSERT_EQ(Dvk_RegImageRecvEx(h, Pictures::cb, &pics), 0);
    Outgoing main;
    main.kind = 4;
    main.name = "n";
    main.key = 5;
    main.image = jpeg(3000, 0x22);
    ASSERT_TRUE(term.pushPicture(main));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(pics.got.size(), 0u) << "waits for its close-up";
    Outgoing face;
    face.closeUp = true;
    face.key = 5;
    face.image = jpeg(2000, 0x33);
    ASSERT_TRUE(term.pushPicture(face));
    ASSERT_TRUE(pics.waitCount(1, 3000ms));
    EXPECT_EQ(pics.got[0].main, main.image);
    EXPECT_EQ(pics.got[0].face, face.image);
}

TEST_F(DevlinkPictures, OversizedAndBrokenPicturesAreRefused) {
    ASSERT_EQ(Dvk_RegImageRecvEx(h, Pictures::cb, &pics), 0);
    Outgoing big;
    big.image = jpeg(1048576 - 256 + 1, 0x44);   // header and image over 1 MiB
    ASSERT_TRUE(term.pushPicture(big));
    Outgoing notJpeg;
    notJpeg.image.assign(100, 0x55);
    ASSERT_TRUE(term.pushPicture(notJpeg));
    Outgoing bigFace;
    bigFace.closeUp = true;
    bigFace.image = jpeg(102400, 0x66);
    ASSERT_TRUE(term.pushPicture(bigFace));
    Outgoing fits;
    fits.image = jpeg(1048576 - 256, 0x77);
    ASSERT_TRUE(term.pushPicture(fits));
    ASSERT_TRUE(pics.waitCount(1, 5000ms));
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(pics.got.size(), 1u);
    EXPECT_EQ(pics.got[0].main, fits.image) << "the stream goes on after refused pictures";
}

TEST_F(DevlinkPictures, StoreKeepsTheNewestThree) {
    ASSERT_EQ(Dvk_SetSnapMode(h, 0), 0);
    for (std::uint32_t k = 1; k <= 4; ++k) {
        Outgoing s;
        s.key = k;
        s.time = 1767225600 + k * 10;
        s.image = jpeg(1000, static_cast<std::uint8_t>(k));
        ASSERT_TRUE(term.pushPicture(s));
    }
    std::this_thread::sleep_for(400ms);
    std::vector<std::uint32_t> keys;
    std::vector<std::uint8_t> main(2000), face(2000);
    for (int i = 0; i < 3; ++i) {
        PictureRequest r{static_cast<std::uint32_t>(main.size()), static_cast<std::uint32_t>(face.size()), main.data(), face.data()};
        PictureInfo info{};
        ASSERT_EQ(Dvk_GetImage(h, 0, &info, &r), 0) << i;
        EXPECT_EQ(r.mainCap, 1000u);
        EXPECT_EQ(r.faceCap, 0u);
        EXPECT_EQ(main[5], info.matchKey);
        keys.push_back(info.matchKey);
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{2, 3, 4})) << "the oldest capture was evicted";
    PictureRequest r{10, 0, main.data(), nullptr};
    EXPECT_EQ(Dvk_GetImage(h, 0, nullptr, &r), 4);
    EXPECT_EQ(Dvk_GetImage(h, 0, nullptr, nullptr), 6);
}

TEST_F(DevlinkPictures, SnapshotsAreSaved) {
    Outgoing snap;
    snap.image = jpeg(40000, 0x5A);
    term.setSnapshotPicture(snap);
    const std::string path = (tmp.path() / "snap.jpg").string();
    ASSERT_EQ(Dvk_SaveImageToJpeg(h, path.c_str()), 0);
    EXPECT_EQ(testkit::readFile(path), std::string(snap.image.begin(), snap.image.end()));
    EXPECT_EQ(term.lastBody(0x000F0005).size(), 8u);

    ASSERT_EQ(Dvk_SaveChannelImageToJpeg(h, 2, path.c_str()), 0);
    EXPECT_EQ(term.lastBody(0x000F0005)[4], 2) << "the channel goes in byte 4";
    EXPECT_EQ(Dvk_SaveChannelImageToJpeg(h, 4, path.c_str()), 6);

    std::uint8_t* buf = nullptr;
    std::uint32_t len = 0;
    ASSERT_EQ(Dvk_GetJpgBufferEx(h, &buf, &len), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(buf, buf + len), snap.image);
    EXPECT_EQ(Dvk_FreeBuffer(buf), 0);
    EXPECT_EQ(Dvk_FreeBuffer(nullptr), 6);

    // Pictures go to the callbacks again afterwards.
    ASSERT_EQ(Dvk_RegImageRecvEx(h, Pictures::cb, &pics), 0);
    ASSERT_TRUE(term.pushPicture(snap));
    EXPECT_TRUE(pics.waitCount(1, 3000ms));
}

TEST_F(DevlinkPictures, SnapshotChecks) {
    EXPECT_EQ(Dvk_SetSnapMode(h, 2), 6);
    EXPECT_EQ(Dvk_SetSnapMode(40, 0), 4);
    DvkSnapRequest r{};
    r.kind = 26;
    EXPECT_EQ(Dvk_ImageSnap(h, &r), 6);
    EXPECT_EQ(Dvk_ImageSnap(h, nullptr), 6);
    EXPECT_EQ(Dvk_SaveImageToJpeg(h, nullptr), 6);
    EXPECT_EQ(Dvk_SaveImageToJpeg(32, (tmp.path() / "x.jpg").c_str()), 4);
    EXPECT_EQ(Dvk_RegImageRecvEx(h, nullptr, nullptr), 6);
    EXPECT_EQ(Dvk_RegImageRecv(nullptr), 6);
    EXPECT_EQ(term.received(0x000F0005), 0);
    // No picture comes: the save fails and writes nothing.
    const auto path = tmp.path() / "none.jpg";
    EXPECT_EQ(Dvk_SaveImageToJpeg(h, path.c_str()), 4);
    EXPECT_FALSE(std::filesystem::exists(path));
}
