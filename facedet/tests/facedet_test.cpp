// The whole road: drawn bitmaps through libVexaFaceDet and libvexafacesdk32
// with generated stand-in models; and the bitmap decoder's refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bmp.h"
#include "facemodel.h"
#include "testing/testkit.h"
#include "vexafacedet.h"

namespace {

// Draws white shapes on black, packs them as BMP bytes and checks what the library returns and
// prints for them. makeBmp and put32 build the files, and header fields are then overwritten to
// reach the different refusals. FaceDetRoad writes generated models and creates the handle in
// init(), then destroys it in TearDown(), so its tests call init() first. The last test calls
// VexaFaceDetInit directly with bad folders, a bad mode and a missing model.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A 24-bit bottom-up BMP; white(x, y) decides each pixel (top row y = 0).
std::vector<uint8_t> makeBmp(int w, int h, const std::function<bool(int, int)>& white, uint16_t bpp = 24) {
    // Rows are padded to 4 bytes: 10 pixels take 30 bytes and are stored as 32.
    const size_t row = (size_t(w) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> b(54 + row * size_t(h), 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, uint32_t(w));
    put32(b, 22, uint32_t(h));
    b[26] = 1;
    // Only the header field changes with bpp; the rows keep 3 bytes a pixel and the sizes still
    // agree, so the depth alone gets such a file refused.
    b[28] = uint8_t(bpp);
    put32(b, 34, uint32_t(row * size_t(h)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (white(x, y)) std::memset(&b[54 + size_t(h - 1 - y) * row + size_t(x) * 3], 255, 3);
    return b;
}

class FaceDetRoad : public testing::Test {
protected:
    // Called by each test rather than from SetUp(), because the alignment score has to be chosen
    // before the models are written.
    void init(float alignScore = 0.9f) {
        models_ = folder_.path() / "faceDet";
        facemodel::writeFaceDetModels(models_, alignScore);
        ASSERT_EQ(VexaFaceDetInit(&handle_, (models_.string() + "/").c_str(), 1), 0);
    }
    void TearDown() override { EXPECT_EQ(VexaFaceDetUninit(handle_), 0); }

    int32_t run(const std::vector<uint8_t>& bmp, FaceDetResult* r) {
        testing::internal::CaptureStdout();
        const int32_t code = VexaFaceDetProc(handle_, bmp.data(), int32_t(bmp.size()), r);
        printed_ = testing::internal::GetCapturedStdout();
        return code;
    }

    testkit::TempProgramFolder folder_;
    std::filesystem::path models_;
    void* handle_ = nullptr;
    std::string printed_;
};

TEST_F(FaceDetRoad, OneFaceGivesItsBoxAndPose) {
    init();
    FaceDetResult r;
    // A filled record shows that the call clears it: the reserved bytes must come back as 0.
    std::memset(&r, 0x5a, sizeof r);
    // White covers x 32 to 63 and y 0 to 23; right and bottom lie one past the last pixel, hence
    // 64 and 24.
    const auto bmp = makeBmp(64, 48, [](int x, int y) { return x >= 32 && y < 24; });
    ASSERT_EQ(run(bmp, &r), 0);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.left, 32);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 64);
    EXPECT_EQ(r.bottom, 24);
    EXPECT_EQ(r.pose[0], 10);
    EXPECT_EQ(r.pose[1], 20);
    EXPECT_EQ(r.pose[2], -5);
    for (uint8_t v : r.reserved) ASSERT_EQ(v, 0);
}

TEST_F(FaceDetRoad, NoFaceAndTwoFacesGiveCountZero) {
    init();
    FaceDetResult r{};
    EXPECT_EQ(run(makeBmp(40, 40, [](int, int) { return false; }), &r), 0);
    EXPECT_EQ(r.count, 0);
    EXPECT_NE(printed_.find("Could not Detect and Align Face"), std::string::npos);
    // Two white squares that meet only at a corner, and so count as two faces.
    const auto two = makeBmp(40, 40, [](int x, int y) { return (x < 20 && y < 20) || (x >= 20 && y >= 20); });
    EXPECT_EQ(run(two, &r), 0);
    EXPECT_EQ(r.count, 0);
    EXPECT_NE(printed_.find("More Than 1 Face"), std::string::npos);
    // A lower-case signature is accepted.
    auto one = makeBmp(40, 40, [](int x, int y) { return x < 20 && y >= 20; });
    one[0] = 'b';
    one[1] = 'm';
    EXPECT_EQ(run(one, &r), 0);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.bottom, 40);
}

TEST_F(FaceDetRoad, FacesFailingAlignmentAreNotCounted) {
    // The default score is 0.9; with 0.2 the call still succeeds, but the white half is not
    // counted.
    init(0.2f);
    FaceDetResult r{};
    EXPECT_EQ(run(makeBmp(32, 32, [](int x, int) { return x < 16; }), &r), 0);
    EXPECT_EQ(r.count, 0);
}

TEST_F(FaceDetRoad, BadBitmapsAreRefusedWithoutTouchingTheRecord) {
    init();
    const auto good = makeBmp(8, 8, [](int, int) { return true; });
    struct Row {
        const char* name;
        std::function<std::vector<uint8_t>()> make;
    };
    // The good file has 8 rows of 24 bytes: 54 + 192 = 246. In offsetPastEnd, offset and area add
    // up to 2^32 + 246, which would pass as 246 in 32-bit arithmetic; the decoder sums in 64 bits.
    // rowsPastEnd asks for 54 + 9 * 24 = 270 bytes. The cases with an empty side keep offset plus
    // area equal to the length (58 + 0 or 54 + 16), so the width or height check has to refuse
    // them.
    const Row rows[] = {
        {"exactly54", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + 54); }},
        {"badSignature", [&] { auto b = good; b[0] = 'X'; return b; }},
        {"eightBit", [] { return makeBmp(8, 8, [](int, int) { return false; }, 8); }},
        {"thirtyTwoBit", [] { return makeBmp(8, 8, [](int, int) { return false; }, 32); }},
        {"extraByte", [&] { auto b = good; b.push_back(0); return b; }},
        {"negativeHeight", [&] { auto b = good; put32(b, 22, uint32_t(-8)); return b; }},
        {"offsetPastEnd", [&] { auto b = good; put32(b, 10, 0xFFFFFF00u); put32(b, 34, uint32_t(b.size()) + 0x100u); return b; }},
        {"rowsPastEnd", [&] { auto b = good; put32(b, 22, 9); return b; }},
        {"hugeWidth", [&] { auto b = good; put32(b, 18, 0x7FFFFFFF); return b; }},
        // Empty pictures, and one whose rows cost nothing to "copy" but a huge loop.
        {"widthZero", [] { auto b = makeBmp(0, 4, [](int, int) { return false; }); b.resize(58); put32(b, 10, 58); return b; }},
        {"heightZero", [] { auto b = makeBmp(4, 0, [](int, int) { return false; }); b.resize(58); put32(b, 10, 58); return b; }},
        {"widthZeroHugeHeight", [&] { auto b = good; b.resize(70); put32(b, 18, 0); put32(b, 22, 0x7FFFFFFF); put32(b, 34, 16); return b; }},
        {"moreRowsThanBuffer", [&] { auto b = good; put32(b, 22, 0x7FFFFFFF); return b; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceDetResult r;
        // The 0x77 pattern must survive in count, which shows that a refusal comes before the
        // record is cleared.
        std::memset(&r, 0x77, sizeof r);
        const auto b = row.make();
        // This thread's processor time, which a busy machine does not stretch.
        const auto cpu = [] {
            timespec t{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
        };
        const auto t0 = cpu();
        EXPECT_EQ(VexaFaceDetProc(handle_, b.data(), int32_t(b.size()), &r), 5);
        // Refused at once: far below one pass over a 2^31-row header.
        EXPECT_LT(cpu() - t0, std::chrono::milliseconds(100));
        EXPECT_EQ(r.count, 0x77777777);
    }
    FaceDetResult r{};
    EXPECT_EQ(VexaFaceDetProc(handle_, nullptr, 100, &r), 1);
    EXPECT_EQ(VexaFaceDetProc(handle_, good.data(), int32_t(good.size()), nullptr), 1);
}

TEST(FaceDetInit, FolderModeAndModelChecks) {
    testkit::TempProgramFolder folder;
    const auto dir = folder.path() / "faceDet";
    facemodel::writeFaceDetModels(dir);
    void* h = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(VexaFaceDetInit(&h, dir.string().c_str(), 1), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("invalid model path"), std::string::npos);
    EXPECT_EQ(VexaFaceDetInit(&h, (dir.string() + "/").c_str(), 8), 1);
    EXPECT_EQ(VexaFaceDetInit(nullptr, (dir.string() + "/").c_str(), 1), 1);
    EXPECT_EQ(VexaFaceDetInit(&h, nullptr, 1), 1);
    // Ends in a slash, so the length check decides: 301 + 11 is more than 255.
    EXPECT_EQ(VexaFaceDetInit(&h, std::string(300, 'a').append("/").c_str(), 1), 1);
    // A backslash ends the folder as well.
    ASSERT_EQ(VexaFaceDetInit(&h, (dir.string() + "\\").c_str(), 1), 0);
    EXPECT_EQ(VexaFaceDetUninit(h), 0);
    // Without one model the engine fails with code 9, which is printed, while the caller gets 2.
    std::filesystem::remove(dir / "VexaFAM.bin");
    // Set back to null because the earlier success filled it; it must still be null after the
    // failure.
    h = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(VexaFaceDetInit(&h, (dir.string() + "/").c_str(), 1), 2);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("1111111 cvRet:9"), std::string::npos);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(VexaFaceDetUninit(nullptr), 0);
}

}  // namespace
