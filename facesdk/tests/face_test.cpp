// Image operations against golden bytes, and the cv face functions with the
// stand-in models: score rule, thresholds, alignment and face selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <functional>
#include <limits>
#include <vector>

#include "crosscheck.h"
#include "facesdk/face/face_sdk.h"
#include "facesdk/face/imageops.h"
#include "facesdk/kernels/kernels.h"
#include "facesdk/vexafacesdk.h"
#include "testing/testkit.h"

namespace {

using namespace vexa;

// Sampling is centre-aligned with sixteenth weights. Shrinking 4 pixels to 2 puts the first output
// centre at 0.5, halfway between 10 and 20. Level 0 is passed here, while the tests against OpenCV
// further down pass the probed level.
TEST(FaceImageOps, ResizeGoldenBytes) {
    const uint8_t four[4] = {10, 20, 30, 41};
    uint8_t two[2];
    ASSERT_EQ(ResizeBilinear(0, four, 4, 1, 4, two, 2, 1, 2, 1, nullptr), 0);
    EXPECT_EQ(two[0], 15);  // weight 8: rounded mean of a pair
    // The pair 30 and 41 has an odd sum, so its mean is 35.5. Expecting 36 fixes the rounding as
    // half up; plain truncation would give 35.
    EXPECT_EQ(two[1], 36);
    const uint8_t pair[2] = {10, 90};
    uint8_t up[4];
    ASSERT_EQ(ResizeBilinear(0, pair, 2, 1, 2, up, 4, 1, 4, 1, nullptr), 0);
    // Output centres fall at -0.25, 0.25, 0.75 and 1.25 in source pixels. The first and last lie
    // outside the centres of the source, so they must clamp to 10 and 90 instead of extrapolating.
    // The second is 10 + 80 * 4 / 16 = 30.
    EXPECT_EQ(up[0], 10);  // weight 0
    EXPECT_EQ(up[3], 90);  // past the last pair: the last pixel
    EXPECT_EQ(up[1], 30);  // f = 0.25: weight 4
    std::vector<uint8_t> img(7 * 5 * 3), same(img.size());
    for (size_t i = 0; i < img.size(); ++i) img[i] = uint8_t(i * 37);
    // Equal source and output sizes must copy the picture bit for bit. The three channels carry
    // different bytes, so a channel mix-up or a wrong neighbour would show.
    ASSERT_EQ(ResizeBilinear(2, img.data(), 7, 5, 21, same.data(), 7, 5, 21, 3, nullptr), 0);
    EXPECT_EQ(img, same);
    // An output width of 0 and a channel count of 5 are reported through the status, so callers
    // have to check it before they use the output.
    EXPECT_EQ(ResizeBilinear(0, four, 4, 1, 4, two, 0, 1, 2, 1, nullptr), kInvalidArguments);
    EXPECT_EQ(ResizeBilinear(0, four, 4, 1, 4, two, 2, 1, 2, 5, nullptr), kInvalidArguments);
    // A single source pixel spreads to every output pixel.
    const uint8_t one = 77;
    uint8_t many[6];
    ASSERT_EQ(ResizeBilinear(0, &one, 1, 1, 1, many, 3, 2, 3, 1, nullptr), 0);
    for (uint8_t v : many) EXPECT_EQ(v, 77);
}

// The pure blue pixel proves that blue is the first byte: its weight of about 0.114 gives 255 *
// 0.114 = 29, where a red-first reading would give about 76. The YUV part then checks four chroma
// layouts against one another.
TEST(FaceImageOps, ColourConversionsGoldenBytes) {
    const uint8_t white[3] = {255, 255, 255}, blue[3] = {255, 0, 0};
    uint8_t g;
    BgrToGray(0, 1, 1, white, 3, &g, 1);
    EXPECT_EQ(g, 255);
    BgrToGray(0, 1, 1, blue, 3, &g, 1);
    EXPECT_EQ(g, 29);
    struct Row {
        uint8_t y, u, v, b, gr, r;
    };
    // Luma is limited range: 16 is black and 235 is white, both with neutral chroma 128, and these
    // must convert exactly. The third row is red, whose YUV bytes are already rounded, so its
    // channels get a tolerance of 2.
    const Row rows[] = {{16, 128, 128, 0, 0, 0}, {235, 128, 128, 255, 255, 255}, {81, 90, 240, 0, 0, 255}};
    for (const Row& row : rows) {
        // 2 x 2 image: four luma bytes, then chroma.
        std::vector<uint8_t> nv12 = {row.y, row.y, row.y, row.y, row.u, row.v};
        // A 2 x 2 picture has a single chroma pair, so NV21 differs from NV12, and YV12 from I420,
        // only in the order of the last two bytes. Confusing U with V would turn the red row
        // bluish, while the black and white rows would not notice.
        std::vector<uint8_t> nv21 = {row.y, row.y, row.y, row.y, row.v, row.u};
        std::vector<uint8_t> i420 = {row.y, row.y, row.y, row.y, row.u, row.v};
        std::vector<uint8_t> yv12 = {row.y, row.y, row.y, row.y, row.v, row.u};
        uint8_t out[4][12];
        ASSERT_EQ(Nv12ToBgr(0, 2, 2, nv12.data(), 2, out[0], 6), 0);
        ASSERT_EQ(Nv21ToBgr(0, 2, 2, nv21.data(), 2, out[1], 6), 0);
        ASSERT_EQ(I420ToBgr(0, 2, 2, i420.data(), 2, out[2], 6), 0);
        ASSERT_EQ(Yv12ToBgr(0, 2, 2, yv12.data(), 2, out[3], 6), 0);
        // Bytes 9 to 11 are the bottom right pixel: one row of 6 bytes plus one pixel of 3. It
        // shares the only chroma pair with the other three pixels. The memcmp then requires the
        // four layouts to agree on the whole picture.
        for (auto& o : out) {
            EXPECT_NEAR(o[9], row.b, row.y == 81 ? 2 : 0);
            EXPECT_NEAR(o[10], row.gr, row.y == 81 ? 2 : 0);
            EXPECT_NEAR(o[11], row.r, row.y == 81 ? 2 : 0);
            EXPECT_EQ(0, std::memcmp(o, out[0], 12));
        }
    }
    uint8_t buf[32];
    // The converter itself refuses an odd width. Odd-size camera pictures are accepted one level
    // up, in PrepareNetImage, which the FaceYuv420 tests cover.
    EXPECT_EQ(Nv12ToBgr(0, 3, 2, buf, 3, buf, 9), kInvalidArguments);  // odd width
}

TEST(FaceImageOps, CropsAffineWarpAndMask) {
    std::vector<uint8_t> img(8 * 6);
    for (size_t i = 0; i < img.size(); ++i) img[i] = uint8_t(i);
    uint8_t crop[6];
    // Arguments after the destination are x, y, width, height, destination stride and channels. As
    // a pixel's value is its offset, crop[0] is 2 * 8 + 3 = 19 and crop[5], from row 3 and column
    // 5, is 29.
    ASSERT_EQ(CropImage(img.data(), 8, 6, 8, crop, 3, 2, 3, 2, 3, 1), 0);
    EXPECT_EQ(crop[0], 19);
    EXPECT_EQ(crop[5], 29);
    // Columns 6 to 8 would be needed from a picture 8 wide, so the crop is refused, not clipped.
    EXPECT_EQ(CropImage(img.data(), 8, 6, 8, crop, 6, 2, 3, 2, 3, 1), kInvalidArguments);
    std::vector<uint8_t> yuv(8 * 6 * 3 / 2, 7), out(4 * 4 * 3 / 2);
    // The rectangle fits in the picture; the odd x of 1 is what gets it refused. Two neighbouring
    // pixels share one chroma pair in 4:2:0, so a crop can only start on an even coordinate. The
    // next call starts at (2, 2) and passes.
    EXPECT_EQ(CropSemiPlanar420(yuv.data(), 8, 6, 8, out.data(), 1, 2, 4, 4, 4), kInvalidArguments);
    EXPECT_EQ(CropPlanar420(yuv.data(), 8, 6, 8, out.data(), 2, 2, 4, 4, 4), 0);

    const Point2f tri[3] = {{1.f, 2.f}, {7.f, 3.f}, {4.f, 9.f}};
    float m[6], k[6];
    // Mapping a triangle onto itself must give the identity in both output matrices, stored as two
    // rows of three with the shift last.
    ASSERT_EQ(AffineFromTriangles(tri, tri, m, k), 0);
    const float id[6] = {1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(m[i], id[i], 1e-6);
        EXPECT_NEAR(k[i], id[i], 1e-6);
    }
    const Point2f line[3] = {{0.f, 0.f}, {1.f, 1.f}, {2.f, 2.f}};
    const Point2f dst[3] = {{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}};
    // The three target points lie on one line, so the linear part is {1, 2; 1, 2} with determinant
    // 1 * 2 - 2 * 1 = 0 and cannot be inverted. The second matrix must then be exact zeros, with
    // no infinities or NaN from a division by zero.
    AffineFromTriangles(dst, line, m, k);  // forward map of rank 1
    for (float v : k) EXPECT_EQ(v, 0.f);
    std::vector<uint8_t> warped(img.size());
    // An identity warp has to reproduce the picture exactly, including the last row and column,
    // where bilinear sampling has no further neighbour to read.
    ASSERT_EQ(WarpAffine(0, id, img.data(), 8, 6, 8, warped.data(), 8, 6, 8, 1), 0);
    EXPECT_EQ(warped, img);

    const float mask[4] = {1, 2, 3, 4};
    std::vector<float> src(6, 10.f), res(6);
    // The mask has four values but the feature has six. The first four are summed, 10 + 1 up to 10
    // + 4, and the remaining two must still be copied to the output unchanged.
    ASSERT_EQ(AddFeatureMask(0, mask, 6, src.data(), res.data()), 0);
    EXPECT_EQ(res, (std::vector<float>{11, 12, 13, 14, 10, 10}));
}

// Fixture for the tests that go through the cv functions, which load models from disk. Each test
// gets its own fixture object and directory, so models written by one test, such as feat.net, are
// not there for another unless it writes them too.
class FaceFunctions : public testing::Test {
protected:
    void SetUp() override {
        facemodel::writeFaceDetModels(dir_.path(), 0.9f);
        // The score of 0.2 lies between the two thresholds used with this aligner, 0.5 and 0.1, so
        // the same model can show a face being rejected and then accepted.
        facemodel::fixedAlignerNet(0.2f).writePair(dir_.path(), "weak.net", "weak.model");
    }
    // Returns a string by value. Calling c_str() on it inside an argument list is fine because the
    // temporary lives until the call ends; storing that pointer for later would leave it dangling.
    std::string path(const char* f) const { return (dir_.path() / f).string(); }
    // Builds a tightly packed BGR picture, black except where the predicate holds. Rows have no
    // padding, so callers must give a stride of 3 * w.
    static std::vector<uint8_t> image(int w, int h, const std::function<bool(int, int)>& white) {
        std::vector<uint8_t> bgr(size_t(w) * h * 3, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (white(x, y)) std::memset(&bgr[(size_t(y) * w + x) * 3], 255, 3);
        return bgr;
    }
    crosscheck::TempDir dir_;
};

TEST_F(FaceFunctions, DetectionHandleChecksAndFaces) {
    cvFaceDetHandle h = nullptr;
    // The threshold range is closed: 1.01 and -0.01 return 4, while 1 and 0 are accepted below.
    // The other codes seen here are 1 for a last argument of 21, 3 for a null path and 9 for a
    // network file that cannot be loaded.
    EXPECT_EQ(cvCreateFaceDetHandle(&h, path("VexaFDN.bin").c_str(), path("VexaFDM.bin").c_str(), 1.01f, 20), 4);
    EXPECT_EQ(cvCreateFaceDetHandle(&h, path("VexaFDN.bin").c_str(), path("VexaFDM.bin").c_str(), -0.01f, 20), 4);
    EXPECT_EQ(cvCreateFaceDetHandle(&h, path("VexaFDN.bin").c_str(), path("VexaFDM.bin").c_str(), 0.5f, 21), 1);
    EXPECT_EQ(cvCreateFaceDetHandle(&h, nullptr, path("VexaFDM.bin").c_str(), 0.5f, 20), 3);
    // A failed load prints to standard output. Capturing it keeps the test log readable and lets
    // the message be checked as well; each capture has to be ended before the next one starts.
    testing::internal::CaptureStdout();
    EXPECT_EQ(cvCreateFaceDetHandle(&h, path("none").c_str(), path("VexaFDM.bin").c_str(), 0.5f, 20), 9);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Init net from"), std::string::npos);
    ASSERT_EQ(cvCreateFaceDetHandle(&h, path("VexaFDN.bin").c_str(), path("VexaFDM.bin").c_str(), 1.f, 20), 0);
    float t = 0;
    EXPECT_EQ(cvGetFaceDetParam(h, &t), 0);
    EXPECT_EQ(t, 1.f);
    EXPECT_EQ(cvSetFaceDetParam(h, 0.f), 0);
    EXPECT_EQ(cvSetFaceDetParam(h, 1.5f), 4);

    // Two white quadrants of a 100 x 80 picture: two boxes, in image pixels.
    const auto bgr = image(100, 80, [](int x, int y) { return (x < 50 && y < 40) || (x >= 50 && y >= 40); });
    const cvFaceImage img{bgr.data(), 100, 80, 300, CV_IMAGE_BGR};
    cvFaceRect* faces = nullptr;
    int n = -1;
    // The callee allocates the array and hands it out through the pointer. The caller gives it
    // back with cvDestroyFaceDetResults, not with free or delete.
    ASSERT_EQ(cvFaceDet(h, &img, &faces, &n), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(faces[0].score, 1.f);  // confidence + 0.4, capped at 1
    // Both quadrants can reach the capped score of 1, so the test does not rely on their order. It
    // finds the top left box by its x1 of 0; the other one starts at 50.
    const bool firstTopLeft = faces[0].x1 == 0;
    const cvFaceRect& tl = firstTopLeft ? faces[0] : faces[1];
    EXPECT_EQ(tl.y1, 0);
    // The right and bottom edges are exclusive: columns 0 to 49 are white, x2 is 50, and the width
    // is x2 - x1 = 50.
    EXPECT_EQ(tl.x2, 50);
    EXPECT_EQ(tl.y2, 40);
    EXPECT_EQ(tl.width, 50);
    EXPECT_EQ(cvDestroyFaceDetResults(faces), 0);
    EXPECT_EQ(cvDestroyFaceDetResults(nullptr), 0);

    // A dark picture: no faces, a null array. Gray to a colour net: 1; format 2: 4.
    const auto dark = image(64, 64, [](int, int) { return false; });
    const cvFaceImage darkImg{dark.data(), 64, 64, 192, CV_IMAGE_BGR};
    // At this point faces still holds the address of the array released above. Finding null
    // afterwards proves that the call resets the pointer even when it finds nothing, so a later
    // destroy cannot release the old array twice.
    ASSERT_EQ(cvFaceDet(h, &darkImg, &faces, &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(faces, nullptr);
    cvFaceImage gray{dark.data(), 64, 64, 64, CV_IMAGE_GRAY};
    testing::internal::CaptureStdout();
    EXPECT_EQ(cvFaceDet(h, &gray, &faces, &n), 1);
    gray.format = 2;
    EXPECT_EQ(cvFaceDet(h, &gray, &faces, &n), 4);
    testing::internal::GetCapturedStdout();
    // A YUV picture of the net's own size.
    std::vector<uint8_t> nv12(32 * 32 * 3 / 2, 128);
    for (int y = 0; y < 16; ++y) std::memset(&nv12[size_t(y) * 32], 235, 16);
    const cvFaceImage yuv{nv12.data(), 32, 32, 32, CV_IMAGE_NV12};
    ASSERT_EQ(cvFaceDet(h, &yuv, &faces, &n), 0);
    ASSERT_GE(n, 1);
    EXPECT_EQ(faces[0].x1, 0);
    EXPECT_EQ(faces[0].x2, 16);
    cvDestroyFaceDetResults(faces);
    EXPECT_EQ(cvDestroyFaceDetHandle(h), 0);
    EXPECT_EQ(cvDestroyFaceDetHandle(nullptr), 0);
}

TEST_F(FaceFunctions, AlignmentLandmarksPoseAndThreshold) {
    cvFaceAlignHandle a = nullptr;
    ASSERT_EQ(cvCreateFaceAlignHandle(&a, path("VexaFAN.bin").c_str(), path("VexaFAM.bin").c_str(), 0.5f, 20), 0);
    const auto bgr = image(64, 64, [](int, int) { return true; });
    const cvFaceImage img{bgr.data(), 64, 64, 192, CV_IMAGE_BGR};
    cvFaceAlignInfo* out = nullptr;
    // The count starts at 7 so that the 0 expected after the empty call must have been written by
    // it. A null face array is accepted with a count of 0 but returns 3 as soon as the count is 1.
    unsigned n = 7;
    EXPECT_EQ(cvFaceAlign(a, &img, nullptr, 0, &out, &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(cvFaceAlign(a, &img, nullptr, 1, &out, &n), 3);
    // The fields run x1, y1, x2, y2, width, height, index, score. The second box has x1 equal to
    // x2 and so no area to crop. It is dropped without failing the call, which means callers must
    // use the returned count, not the one they passed in.
    cvFaceRect faces[2] = {{10, 10, 30, 30, 20, 20, 0, 0.9f}, {5, 5, 5, 9, 0, 4, 1, 0.8f}};
    ASSERT_EQ(cvFaceAlign(a, &img, faces, 2, &out, &n), 0);
    // The degenerate second box is skipped.
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(out[0].x1, 10);
    EXPECT_EQ(out[0].width, 20);
    EXPECT_FLOAT_EQ(out[0].pose[1], 20.f);
    EXPECT_FLOAT_EQ(out[0].align_score, 0.9f);
    // Crop (8, 8)-(32, 32), 24 pixels on a 16-pixel net: landmark 0 = 24 * 2 / 16 + 8.
    EXPECT_EQ(out[0].landmarks[0], 11);
    // The same mapping for y gives 24 * 3 / 16 + 8 = 12.5, and the expected value is 12: landmarks
    // are truncated to whole pixels, not rounded.
    EXPECT_EQ(out[0].landmarks[1], int(24.f * 3.f / 16.f + 8.f));
    cvDestroyFaceAlignResults(out);
    EXPECT_EQ(cvDestroyFaceAlignHandle(a), 0);

    cvFaceAlignHandle weak = nullptr;
    ASSERT_EQ(cvCreateFaceAlignHandle(&weak, path("weak.net").c_str(), path("weak.model").c_str(), 0.5f, 20), 0);
    // A score of 0.2 under the threshold of 0.5 is not an error: the call returns 0 with no faces.
    // Lowering the threshold on the same handle takes effect at the next call, without loading the
    // model again.
    ASSERT_EQ(cvFaceAlign(weak, &img, faces, 1, &out, &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(cvSetFaceAlignParam(weak, 0.1f), 0);
    ASSERT_EQ(cvFaceAlign(weak, &img, faces, 1, &out, &n), 0);
    EXPECT_EQ(n, 1u);
    cvDestroyFaceAlignResults(out);
    EXPECT_EQ(cvDestroyFaceAlignHandle(weak), 0);
}

TEST_F(FaceFunctions, CombinedHandleStatusesAndChecks) {
    cvFaceExtHandle h = nullptr;
    EXPECT_EQ(cvCreateFaceExtHandle(&h, nullptr, path("VexaFDM.bin").c_str(), nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, 0.5f, 0.5f),
              3);
    // The alignment and feature models are optional, and a handle with detection alone is valid.
    // What is lacking shows only when a call needs it, as cvFaceExtDetAlign does below.
    ASSERT_EQ(cvCreateFaceExtHandle(&h, path("VexaFDN.bin").c_str(), path("VexaFDM.bin").c_str(), nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, 0.5f, 0.5f),
              0);
    const auto bgr = image(40, 40, [](int x, int y) { return x < 20 && y < 20; });
    cvFaceImage img{bgr.data(), 40, 40, 120, CV_IMAGE_BGR};
    int status = 0;
    cvFaceBox box{};
    cvFacePose pose{};
    EXPECT_EQ(cvFaceExtDetAlign(h, &img, 0, &status, &box, &pose), 3);  // no alignment part
    // The alignment threshold starts at 1 so that the 0 read back must come from the call. That is
    // the value reported when the handle has no alignment part.
    float d = 0, a = 1;
    EXPECT_EQ(cvGetFaceExtParam(h, &d, &a), 0);
    EXPECT_EQ(a, 0.f);
    EXPECT_EQ(cvDestroyFaceExtHandle(h), 0);

    ASSERT_EQ(cvCreateFaceExtHandle(&h, path("VexaFDN.bin").c_str(), path("VexaFDM.bin").c_str(),
                                    path("VexaFAN.bin").c_str(), path("VexaFAM.bin").c_str(), nullptr, nullptr,
                                    nullptr, nullptr, 0.5f, 0.5f),
              0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(cvFaceExtDetAlign(h, &img, 0, &status, &box, &pose), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(box.x2, 20);
    EXPECT_FLOAT_EQ(pose.values[0], 10.f);
    // A row of 40 BGR pixels needs 120 bytes, so a stride of 39 would make the rows overlap. It is
    // refused with 4.
    img.stride = 39;
    EXPECT_EQ(cvFaceExtDetAlign(h, &img, 0, &status, &box, &pose), 4);
    img.stride = 120;
    // Two faces: the status says so and the mode picks one.
    const auto two = image(60, 40, [](int x, int y) { return (x < 30 && y < 20) || (x >= 30 && y >= 20); });
    const cvFaceImage twoImg{two.data(), 60, 40, 180, CV_IMAGE_BGR};
    ASSERT_EQ(cvFaceExtDetAlign(h, &twoImg, 1, &status, &box, &pose), 0);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(box.width, 30);
    // Mode 7 matches no selection rule. The call still succeeds and reports several faces, but the
    // box is cleared: its width was 30 after the previous call and is 0 now. Callers have to look
    // at the box as well as the status.
    ASSERT_EQ(cvFaceExtDetAlign(h, &twoImg, 7, &status, &box, &pose), 0);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(box.width, 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("LOG: Detect and Align More Than 1 Face in Image."), std::string::npos);
    // The two thresholds are not set as one unit. The second is out of range and the call returns
    // 4, yet the first has already been stored, as the 0.6 read back below shows.
    EXPECT_EQ(cvSetFaceExtParam(h, 0.6f, 2.f), 4);
    EXPECT_EQ(cvGetFaceExtParam(h, &d, nullptr), 0);
    EXPECT_FLOAT_EQ(d, 0.6f);
    EXPECT_EQ(cvDestroyFaceExtHandle(h), 0);
    EXPECT_EQ(cvDestroyFaceExtHandle(nullptr), 0);
    EXPECT_EQ(cvFaceSDKGetVersion(), 1752102);
}

// Checks the selection rule directly, without models. Each face carries its x1 as the first pose
// value, so the test can tell that the box and the pose were taken from the same face.
TEST(FaceSelection, LargestAndCentreRules) {
    auto face = [](int x1, int y1, int w, int h) {
        cvFaceAlignInfo f{};
        f.x1 = x1;
        f.y1 = y1;
        f.width = w;
        f.height = h;
        f.x2 = x1 + w;
        f.y2 = y1 + h;
        f.pose[0] = float(x1);
        return f;
    };
    cvFaceBox box{};
    cvFacePose pose{};
    // Mode 1 goes by area, not by height or position: 120 * 90 = 10800 beats 100 * 100 = 10000.
    // With equal areas, as in the next case, the earlier face wins.
    ASSERT_TRUE(SelectExtFace(640, 480, 1, {face(0, 0, 100, 100), face(300, 0, 120, 90)}, &box, &pose));
    EXPECT_EQ(box.x1, 300);
    ASSERT_TRUE(SelectExtFace(640, 480, 1, {face(0, 0, 100, 100), face(300, 0, 100, 100)}, &box, &pose));
    EXPECT_EQ(box.x1, 0);
    // Mode 2 takes the face nearest the picture centre. The second one is centred on 280 + 40 =
    // 320 and 200 + 40 = 240, exactly the middle of 640 x 480, and wins although its area is
    // smaller.
    ASSERT_TRUE(SelectExtFace(640, 480, 2, {face(0, 0, 100, 100), face(280, 200, 80, 80)}, &box, &pose));
    EXPECT_EQ(box.x1, 280);
    EXPECT_FLOAT_EQ(pose.values[0], 280.f);
    EXPECT_FALSE(SelectExtFace(640, 480, 7, {face(0, 0, 1, 1), face(2, 2, 1, 1)}, &box, &pose));
}

}  // namespace

namespace {

// One fully connected layer over the whole picture. Its input count must equal 3 * side * side,
// which is 768 for a side of 16, and length becomes the feature size that the handle reports.
facemodel::NetBuilder featureStandIn(int side, int length) {
    facemodel::NetBuilder b("feature_stand_in", 21);
    b.input("data", 1, 3, side, side);
    b.innerProduct("feature", "data", 3 * side * side, length);
    return b;
}

TEST_F(FaceFunctions, FeatureExtractionHandleAndRecords) {
    featureStandIn(16, 128).writePair(dir_.path(), "feat.net", "feat.model");
    featureStandIn(16, 257).writePair(dir_.path(), "long.net", "long.model");
    cvFaceVerifyHandle v = nullptr;
    // A feature record has room for 256 floats. A network giving 257 is turned away when the
    // handle is created, so extraction never has to deal with a feature longer than its record.
    EXPECT_EQ(cvCreateFaceVerifyHandle(&v, path("VexaFAN.bin").c_str(), path("VexaFAM.bin").c_str(),
                                       path("long.net").c_str(), path("long.model").c_str(), 20),
              9);
    ASSERT_EQ(cvCreateFaceVerifyHandle(&v, path("VexaFAN.bin").c_str(), path("VexaFAM.bin").c_str(),
                                       path("feat.net").c_str(), path("feat.model").c_str(), 20),
              0);
    int size = 0;
    EXPECT_EQ(cvGetFaceFeatureSize(v, &size), 0);
    EXPECT_EQ(size, 128);
    const auto bgr = image(64, 64, [](int x, int y) { return (x / 8 + y / 8) % 2 == 0; });
    const cvFaceImage img{bgr.data(), 64, 64, 192, CV_IMAGE_BGR};
    const cvFaceRect faces[1] = {{8, 8, 40, 40, 32, 32, 0, 0.9f}};
    cvFaceFeature* feats = nullptr;
    int n = 0;
    ASSERT_EQ(cvFaceExtractFeature(v, &img, faces, 1, &feats, &n), 0);
    ASSERT_EQ(n, 1);
    double energy = 0;
    // Feature values can be negative, so the absolute values are summed; a plain sum could cancel
    // out and look like an empty feature.
    for (int i = 0; i < 128; ++i) energy += std::fabs(feats[0].values[i]);
    EXPECT_GT(energy, 0.0);
    // A feature of 128 values leaves half the record over. That rest must be zero, so code that
    // compares or stores full records does not meet leftover memory.
    for (int i = 128; i < 256; ++i) EXPECT_EQ(feats[0].values[i], 0.f);
    EXPECT_EQ(feats[0].ordinal, 0);
    std::vector<float> first(feats[0].values, feats[0].values + 256);
    EXPECT_EQ(cvDestroyFaceVerifyResults(feats), 0);
    EXPECT_EQ(cvFaceExtractFeature(v, &img, nullptr, 0, &feats, &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(cvDestroyFaceVerifyHandle(v), 0);

    // The combined call with a feature part copies the face's feature.
    cvFaceExtHandle h = nullptr;
    // The aligner is given twice: the first pair serves detection with alignment, the second goes
    // with the feature network. Both pairs name the same files here.
    ASSERT_EQ(cvCreateFaceExtHandle(&h, path("VexaFDN.bin").c_str(), path("VexaFDM.bin").c_str(),
                                    path("VexaFAN.bin").c_str(), path("VexaFAM.bin").c_str(),
                                    path("VexaFAN.bin").c_str(), path("VexaFAM.bin").c_str(),
                                    path("feat.net").c_str(), path("feat.model").c_str(), 0.5f, 0.5f),
              0);
    const auto one = image(40, 40, [](int x, int y) { return x < 20 && y < 20; });
    const cvFaceImage oneImg{one.data(), 40, 40, 120, CV_IMAGE_BGR};
    int status = 0;
    cvFaceBox box{};
    cvFacePose pose{};
    // Filled with 5 beforehand so that the zero expected at index 200 proves the call writes past
    // the 128 real values. The caller's buffer must therefore hold 256 floats whatever the
    // network's own feature size is.
    std::vector<float> feature(256, 5.f);
    testing::internal::CaptureStdout();
    ASSERT_EQ(cvFaceExtDetAlignFeature(h, &oneImg, 0, &status, &box, &pose, feature.data()), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    double e2 = 0;
    for (int i = 0; i < 128; ++i) e2 += std::fabs(feature[size_t(i)]);
    EXPECT_GT(e2, 0.0);
    EXPECT_EQ(feature[200], 0.f);
    EXPECT_EQ(cvFaceExtDetAlignFeature(h, &oneImg, 0, &status, &box, &pose, nullptr), 3);
    EXPECT_EQ(cvDestroyFaceExtHandle(h), 0);
}

// 4:2:0 images laid out as the callers hand them: luma, then planar chroma
// of two (W/2) x (H/2) planes, or semi-planar chroma of H/2 rows of W bytes
// (for an odd W the last byte of a row is no pair). Chroma bytes are taken
// from u(row) and v(row); what belongs to no plane is 0.
std::vector<uint8_t> yuv420(int format, int W, int H, uint8_t luma, const std::function<uint8_t(int)>& u,
                            const std::function<uint8_t(int)>& v) {
    // Halves are rounded down, so a 65 x 49 picture has 32 x 24 chroma samples and its last column
    // and row have none of their own.
    const int cw = W / 2, ch = H / 2;
    const size_t lumaSize = size_t(W) * H;
    // The two layouts differ in size when the width is odd. For 65 x 49 the semi-planar chroma
    // takes 24 * 65 = 1560 bytes, the planar one 2 * 32 * 24 = 1536. With even sizes both come to
    // half the luma size.
    std::vector<uint8_t> img(lumaSize + (format >= 5 ? size_t(ch) * W : 2 * size_t(cw) * ch), 0);
    std::fill(img.begin(), img.begin() + std::ptrdiff_t(lumaSize), luma);
    uint8_t* c = img.data() + lumaSize;
    for (int r = 0; r < ch; ++r)
        for (int i = 0; i < cw; ++i) {
            if (format >= 5) {
                // Semi-planar rows advance by the full W, not by 2 * cw. With W = 65 the pairs
                // fill bytes 0 to 63 and byte 64 stays 0, so a reader that steps by 64 drifts one
                // byte further off with each row.
                c[size_t(r) * W + 2 * i] = format == 5 ? u(r) : v(r);
                c[size_t(r) * W + 2 * i + 1] = format == 5 ? v(r) : u(r);
            } else {
                c[size_t(r) * cw + i] = format == 4 ? u(r) : v(r);
                // The second plane starts right after the cw * ch bytes of the first. Format 4
                // puts U first and the other planar format puts V first.
                c[size_t(cw) * ch + size_t(r) * cw + i] = format == 4 ? v(r) : u(r);
            }
        }
    return img;
}

// Xor comes before the multiplication, which wraps modulo 2 to the 64th as unsigned arithmetic
// does. The sums stored in the tests depend on this order and on both constants, so changing any
// of them means computing the sums anew.
uint64_t fnv1a(const uint8_t* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

constexpr int kYuvFormats[] = {CV_IMAGE_YV12, CV_IMAGE_I420, CV_IMAGE_NV12, CV_IMAGE_NV21};

}  // namespace

namespace vexa {
// Declared here by hand, so the parameter list has to stay in step with the library's definition
// or the test will not link. The result is handed back through src; read the net's bytes from
// there and do not assume they are in scratch.
int32_t PrepareNetImage(int32_t level, const uint8_t* pixels, int W, int H, int format, int nw, int nh, int C,
                        uint8_t* scratch, const uint8_t** src);
}  // namespace vexa

namespace {

// A picture of one colour gives the net the same bytes at every size, odd
// ones included: the chroma planes are taken where the layout puts them.
TEST(FaceYuv420, OddSizesTakeThePlanesByTheLayout) {
    // U and V are far apart, so swapped planes change the colour. As each plane is constant, one
    // sample taken from the wrong plane or from the zero padding also changes the output.
    const auto u = [](int) { return uint8_t(60); };
    const auto v = [](int) { return uint8_t(190); };
    for (int format : kYuvFormats) {
        std::vector<uint8_t> want(32 * 32 * 3), got(32 * 32 * 3);
        const uint8_t* src = nullptr;
        // The even size, where the chroma layout has no leftover bytes, serves as the reference
        // for the odd sizes below. They cover an odd width, an odd height and both together.
        const auto even = yuv420(format, 64, 48, 120, u, v);
        ASSERT_EQ(PrepareNetImage(0, even.data(), 64, 48, format, 32, 32, 3, want.data(), &src), 0);
        std::memcpy(want.data(), src, want.size());
        for (const auto& [W, H] : {std::pair{65, 49}, {64, 49}, {65, 48}, {641, 481}, {640, 479}}) {
            SCOPED_TRACE(std::to_string(format) + ": " + std::to_string(W) + " x " + std::to_string(H));
            const auto img = yuv420(format, W, H, 120, u, v);
            ASSERT_EQ(PrepareNetImage(0, img.data(), W, H, format, 32, 32, 3, got.data(), &src), 0);
            EXPECT_TRUE(std::equal(want.begin(), want.end(), src));
        }
    }
}

// Even sizes give the net the bytes they gave before the odd sizes were
// mended (checksums of those bytes).
TEST(FaceYuv420, EvenSizesGiveTheNetTheSameBytesAsBefore) {
    // The 66 x 34 rows are even but have 33 x 17 chroma samples, so the chroma planes themselves
    // are odd. The sums belong to the generated pattern below as well as to the conversion; a
    // change to either breaks them.
    const struct {
        int format, W, H;
        uint64_t sum;
    } rows[] = {
        {CV_IMAGE_YV12, 100, 80, 15524315563057429336ull}, {CV_IMAGE_I420, 100, 80, 10309478491909888248ull},
        {CV_IMAGE_NV12, 100, 80, 2637240444946880479ull},  {CV_IMAGE_NV21, 100, 80, 9524688288738185254ull},
        {CV_IMAGE_NV12, 66, 34, 2338569338803528443ull},   {CV_IMAGE_I420, 66, 34, 12501880561636318978ull},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.format) + ": " + std::to_string(r.W) + " x " + std::to_string(r.H));
        std::vector<uint8_t> img(size_t(r.W) * r.H * 3 / 2);
        for (size_t i = 0; i < img.size(); ++i) img[i] = uint8_t((i * 7919u) >> 3);
        std::vector<uint8_t> out(32 * 32 * 3);
        const uint8_t* src = nullptr;
        ASSERT_EQ(PrepareNetImage(0, img.data(), r.W, r.H, r.format, 32, 32, 3, out.data(), &src), 0);
        EXPECT_EQ(fnv1a(src, out.size()), r.sum);
    }
}

// A crop reaching the last chroma row of an odd-size image reads that row,
// not bytes past the image.
TEST(FaceYuv420, CropsOfOddSizesReadTheirOwnChromaRows) {
    for (int format : kYuvFormats) {
        for (const auto& [W, H] : {std::pair{65, 49}, {64, 49}, {65, 48}, {64, 48}}) {
            SCOPED_TRACE(std::to_string(format) + ": " + std::to_string(W) + " x " + std::to_string(H));
            // Each chroma row carries its own number, 10 + r for U and 110 + r for V. With at most
            // 24 rows the two ranges stay apart, so a wrong row or a swapped plane shows up in the
            // bytes.
            const auto img = yuv420(format, W, H, 120, [](int r) { return uint8_t(10 + r); },
                                    [](int r) { return uint8_t(110 + r); });
            // Rows 24 to 47 use chroma rows 12 to 23, and 23 is the last one for a height of 48 or
            // 49 alike. Start and size are even, as the crop functions require.
            const int x = 32, y = 24, w = 32, h = 24;  // down to the last chroma row
            std::vector<uint8_t> crop(size_t(w) * h * 3 / 2);
            const int32_t s = format >= 5 ? CropSemiPlanar420(img.data(), W, H, W, crop.data(), x, y, w, h, w)
                                          : CropPlanar420(img.data(), W, H, W, crop.data(), x, y, w, h, w);
            ASSERT_EQ(s, 0);
            // The expected crop is built with the same layout function. Its first chroma row is
            // row 24 / 2 = 12 of the source, hence the 12 added to both values.
            const auto cropped = yuv420(format, w, h, 120, [](int r) { return uint8_t(10 + 12 + r); },
                                        [](int r) { return uint8_t(110 + 12 + r); });
            EXPECT_TRUE(crop == cropped);
        }
    }
}

// The public calls on odd sizes of every 4:2:0 format, buffers of exactly
// the layout's size (the sanitizer build sees any byte read past them).
TEST_F(FaceFunctions, OddSizeYuvImagesInDetectionAndFeatures) {
    cvFaceDetHandle det = nullptr;
    ASSERT_EQ(cvCreateFaceDetHandle(&det, path("VexaFDN.bin").c_str(), path("VexaFDM.bin").c_str(), 0.5f, 20), 0);
    featureStandIn(16, 128).writePair(dir_.path(), "feat.net", "feat.model");
    // 4:2:0 images are aligned on their luma: a one-channel aligner.
    facemodel::NetBuilder gray("gray_aligner");
    gray.input("data", 1, 1, 16, 16);
    std::vector<float> landmarks;
    // Lays 21 points on a 7 by 3 grid inside the 16 x 16 input, x from 2 to 14 and y from 3 to 11.
    // Point 20, for instance, is at x = 2 + 6 * 2 = 14 and y = 3 + 2 * 4 = 11.
    for (int i = 0; i < 21; ++i) landmarks.insert(landmarks.end(), {2.f + float(i % 7) * 2.f, 3.f + float(i / 7) * 4.f});
    for (const auto& [name, bias] : {std::pair{"a_landmarks", landmarks}, {"b_pose", {10.f, 14.f, -5.f}},
                                     {"c_score", {0.1f, 0.9f}}}) {
        auto& l = gray.layer("InnerProduct", name, {"data"}, {name});
        const int m = int(bias.size());
        l.mutable_inner_product_param()->set_num_output(uint32_t(m));
        // The 256 inputs are the 16 x 16 gray pixels. With zero weights the output is the bias
        // alone, so the aligner returns the same landmarks and score for any picture, and the
        // score of 0.9 always passes.
        gray.blob(l, {m, 256}, std::vector<float>(size_t(m) * 256, 0.f));
        gray.blob(l, {m}, bias);
    }
    gray.writePair(dir_.path(), "gray.net", "gray.model");
    cvFaceVerifyHandle v = nullptr;
    ASSERT_EQ(cvCreateFaceVerifyHandle(&v, path("gray.net").c_str(), path("gray.model").c_str(),
                                       path("feat.net").c_str(), path("feat.model").c_str(), 20),
              0);
    for (int format : kYuvFormats) {
        for (const auto& [W, H] : {std::pair{641, 481}, {640, 479}, {65, 49}}) {
            SCOPED_TRACE(std::to_string(format) + ": " + std::to_string(W) + " x " + std::to_string(H));
            auto img = yuv420(format, W, H, 16, [](int) { return uint8_t(128); }, [](int) { return uint8_t(128); });
            // White luma over a black picture with neutral chroma gives the detector something to
            // find in the top left quarter. The row step is W, the same value as the stride passed
            // below.
            for (int y = 0; y < H / 2; ++y) std::memset(&img[size_t(y) * W], 235, size_t(W / 2));
            const cvFaceImage image{img.data(), W, H, W, format};
            cvFaceRect* faces = nullptr;
            int n = -1;
            EXPECT_EQ(cvFaceDet(det, &image, &faces, &n), 0);
            cvDestroyFaceDetResults(faces);
            // The box runs from the middle to the last pixel, for 65 x 49 from (32, 24) to (64,
            // 48). That takes the feature path to the end of the luma and chroma planes, where a
            // wrong offset would leave the buffer.
            const cvFaceRect corner[1] = {{W / 2, H / 2, W - 1, H - 1, W - 1 - W / 2, H - 1 - H / 2, 0, 0.9f}};
            cvFaceFeature* feats = nullptr;
            testing::internal::CaptureStdout();
            const int status = cvFaceExtractFeature(v, &image, corner, 1, &feats, &n);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(status, 0);
            cvDestroyFaceVerifyResults(feats);
        }
    }
    EXPECT_EQ(cvDestroyFaceVerifyHandle(v), 0);
    EXPECT_EQ(cvDestroyFaceDetHandle(det), 0);
}

TEST(FaceFeatureBoxes, EvenAndLandmarkBoxes) {
    cvFaceRect b{13, 7, 101, 95, 88, 88, 0, 0.f};
    // Each odd coordinate moves down to the even one below it: 13 to 12, 7 to 6, 101 to 100 and 95
    // to 94. The corners move by the same amount here, so the box keeps its 88 x 88 size.
    EvenFaceBox(640, 480, &b);
    EXPECT_EQ(b.x1, 12);
    EXPECT_EQ(b.y1, 6);
    EXPECT_EQ(b.x2, 100);
    EXPECT_EQ(b.y2, 94);
    // An upright face: eyes above and either side of the mouth.
    int32_t lm[42] = {};
    auto set = [&](int i, int x, int y) {
        lm[2 * i] = x;
        lm[2 * i + 1] = y;
    };
    // Points not set explicitly sit at (100, 100), inside the face, so they do not stretch the
    // bounding box used in the profile case.
    for (int i = 0; i < 21; ++i) set(i, 100, 100);
    set(6, 80, 90);
    set(8, 90, 90);
    set(10, 110, 90);
    set(12, 120, 90);
    set(17, 95, 130);
    set(19, 105, 130);
    cvFaceRect box{};
    FaceBoxFromLandmarks(640, 480, lm, &box);
    EXPECT_GT(box.width, 40);
    EXPECT_LT(box.x1, 85);
    EXPECT_GT(box.x2, 115);
    // A profile (mouth beside the eyes): the landmark bounding box enlarged by 0.2.
    set(17, 60, 130);
    set(19, 70, 130);
    // The landmarks now span x from 60 to 120 and y from 90 to 130, a box of 60 x 40. A fifth of
    // each side is added outward: x1 = 60 - 12 = 48 and y2 = 130 + 8 = 138.
    FaceBoxFromLandmarks(640, 480, lm, &box);
    EXPECT_EQ(box.x1, 60 - int(60 * 0.2f));
    EXPECT_EQ(box.y2, 130 + int(40 * 0.2f));
}

}  // namespace

namespace {

// Runs "cvref color kind w h in out" and returns the bytes written.
std::vector<uint8_t> cvColor(const std::string& kind, int w, int h, const std::vector<uint8_t>& in) {
    crosscheck::TempDir dir;
    const auto inPath = dir.path() / "in.raw", outPath = dir.path() / "out.raw";
    // The string is built from iterators, so zero bytes in the pixels are kept; building it from a
    // char pointer would stop at the first one.
    testkit::writeFile(inPath, std::string(in.begin(), in.end()));
    const std::string cmd = (testkit::buildProgramFolder() / "cvref").string() + " color " + kind + " " +
                            std::to_string(w) + " " + std::to_string(h) + " '" + inPath.string() + "' '" +
                            outPath.string() + "'";
    // When the helper program fails, an empty vector is returned. It can never equal a real
    // picture, so the comparison in the calling test fails instead of passing unnoticed.
    if (std::system(cmd.c_str()) != 0) return {};
    const std::string out = testkit::readFile(outPath);
    return std::vector<uint8_t>(out.begin(), out.end());
}

TEST(FaceImageOps, GrayAndYuvConversionsMatchOpenCV) {
    // Both sides are even, as the converters require. The width of 38 is no multiple of 8 or 16,
    // so code that works on blocks of pixels also has to get the rest of each row right.
    const int w = 38, h = 26;
    std::vector<uint8_t> bgr(size_t(w) * h * 3), yuv(size_t(w) * h * 3 / 2);
    for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = uint8_t((i * 7919u) >> 3);
    for (size_t i = 0; i < yuv.size(); ++i) yuv[i] = uint8_t((i * 104729u) >> 5);
    std::vector<uint8_t> gray(size_t(w) * h);
    ASSERT_EQ(BgrToGray(ProbeProcessorLevel(), w, h, bgr.data(), 3 * w, gray.data(), w), 0);
    EXPECT_EQ(gray, cvColor("gray", w, h, bgr));
    struct Row {
        const char* kind;
        int32_t (*convert)(int32_t, int, int, const uint8_t*, int, uint8_t*, int);
    };
    const Row rows[] = {{"nv12", Nv12ToBgr}, {"nv21", Nv21ToBgr}, {"i420", I420ToBgr}, {"yv12", Yv12ToBgr}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        std::vector<uint8_t> out(size_t(w) * h * 3);
        // Runs at the level probed for this machine and demands the same bytes as OpenCV, without
        // tolerance. A faster kernel therefore has to keep the exact rounding.
        ASSERT_EQ(r.convert(ProbeProcessorLevel(), w, h, yuv.data(), w, out.data(), 3 * w), 0);
        EXPECT_EQ(out, cvColor(r.kind, w, h, yuv));
    }
}

}  // namespace

namespace {

// An aligner with the named fixed outputs (blob-name order decides their roles).
facemodel::NetBuilder alignerWith(const std::vector<std::pair<std::string, std::vector<float>>>& outputs) {
    facemodel::NetBuilder b("aligner_kinds");
    b.input("data", 1, 3, 16, 16);
    for (const auto& [name, bias] : outputs) {
        auto& l = b.layer("InnerProduct", name, {"data"}, {name});
        const int m = int(bias.size());
        l.mutable_inner_product_param()->set_num_output(uint32_t(m));
        // 768 is 3 * 16 * 16, the input size declared above; the two must change together. Zero
        // weights leave only the bias, so each output is the given vector for any picture.
        b.blob(l, {m, 768}, std::vector<float>(size_t(m) * 768, 0.f));
        b.blob(l, {m}, bias);
    }
    return b;
}

TEST(FaceAlignKinds, OneThreeAndFourOutputModels) {
    crosscheck::TempDir dir;
    // The score output has two values and the second is the one that counts: 0.7 is what the
    // results must report.
    const std::vector<float> lm(42, 8.f), pose = {1.f, 2.f, 3.f}, score = {0.f, 0.7f};
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::vector<float>>> outputs;
        int code;
        float pose1, align;
    };
    // The roles follow from the number of outputs. One means landmarks only, with pose 0 and score
    // 1. Three are landmarks, pose and score. Four put an extra output before those. The second
    // pose value is reported with 6 added, so the model's 2 becomes 8. Two outputs fit no pattern:
    // the handle is still created, but aligning returns 1.
    const Row rows[] = {
        {"kind1", {{"lm", lm}}, 0, 0.f, 1.f},
        {"kind3", {{"a", lm}, {"b", pose}, {"c", score}}, 0, 8.f, 0.7f},
        {"kind4", {{"a", {0.f}}, {"b", lm}, {"c", pose}, {"d", score}}, 0, 8.f, 0.7f},
        {"kind2", {{"a", lm}, {"b", pose}}, 1, 0.f, 0.f},
    };
    const std::vector<uint8_t> bgr(32 * 32 * 3, 200);
    const cvFaceImage img{bgr.data(), 32, 32, 96, CV_IMAGE_BGR};
    const cvFaceRect faces[2] = {{4, 4, 20, 20, 16, 16, 0, 1.f}, {10, 10, 30, 30, 20, 20, 1, 0.9f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        alignerWith(r.outputs).writePair(dir.path(), std::string(r.name) + ".net", std::string(r.name) + ".model");
        cvFaceAlignHandle a = nullptr;
        ASSERT_EQ(cvCreateFaceAlignHandle(&a, (dir.path() / (std::string(r.name) + ".net")).c_str(),
                                          (dir.path() / (std::string(r.name) + ".model")).c_str(), 0.5f, 20),
                  0);
        cvFaceAlignInfo* out = nullptr;
        unsigned n = 0;
        testing::internal::CaptureStdout();
        const int code = cvFaceAlign(a, &img, faces, 2, &out, &n);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, r.code);
        if (code == 0) {
            ASSERT_EQ(n, 2u);
            // The second face is examined because it shows that the per-face results are repeated
            // correctly beyond the first record.
            EXPECT_FLOAT_EQ(out[1].pose[1], r.pose1);
            EXPECT_FLOAT_EQ(out[1].align_score, r.align);
            EXPECT_EQ(out[1].det_index, 1);
            EXPECT_EQ(out[1].ordinal, 1);
            cvDestroyFaceAlignResults(out);
        }
        EXPECT_EQ(cvDestroyFaceAlignHandle(a), 0);
    }
    // A gray image to a three-channel aligner is refused with 1.
    cvFaceAlignHandle a = nullptr;
    ASSERT_EQ(cvCreateFaceAlignHandle(&a, (dir.path() / "kind3.net").c_str(), (dir.path() / "kind3.model").c_str(), 0.5f,
                                      20),
              0);
    // Reuses the colour buffer as a gray picture: with a stride of 32 only its first 32 * 32 bytes
    // belong to the image.
    const cvFaceImage gray{bgr.data(), 32, 32, 32, CV_IMAGE_GRAY};
    cvFaceAlignInfo* out = nullptr;
    unsigned n = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(cvFaceAlign(a, &gray, faces, 1, &out, &n), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(cvDestroyFaceAlignHandle(a), 0);
}

}  // namespace

namespace {

TEST(FaceDetectionRows, ScoreRuleStopsAtTheFirstRowBelowThreshold) {
    // A row has seven floats: the confidence is the third and the last four are x1, y1, x2, y2 as
    // fractions of the picture. The scan ends at the first row under the threshold, so rows must
    // arrive sorted by falling confidence or later faces are lost.
    const float rows[] = {
        0, 1, 0.7f, 0.4999f, 0.1f, 0.6f, 0.5f,  // score 1.0
        0, 1, 0.1f, 0.f, 0.f, 0.5f, 0.5f,       // 0.1 + 0.4 = 0.5: kept
        0, 1, 0.09f, 0.f, 0.f, 1.f, 1.f,        // below: stops the scan
        0, 1, 0.9f, 0.f, 0.f, 1.f, 1.f,         // hidden although more confident
    };
    std::vector<cvFaceRect> faces;
    FacesFromRows(rows, 4, 100, 50, 0.5f, &faces);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].score, 1.f);
    // 0.4999 * 100 is 49.99 and becomes 49. The width is then taken from the truncated edges, 60 -
    // 49 = 11, so it always agrees with x2 - x1.
    EXPECT_EQ(faces[0].x1, 49);  // truncated, not rounded
    EXPECT_EQ(faces[0].y1, 5);
    EXPECT_EQ(faces[0].width, 60 - 49);
    EXPECT_EQ(faces[1].index, 1);
    faces.clear();
    FacesFromRows(rows, 0, 100, 50, 0.5f, &faces);
    EXPECT_TRUE(faces.empty());
    // Comparisons with NaN are false, so a check for "score below threshold" alone would let this
    // row through even at threshold 0. The row must be dropped, which keeps NaN out of the scores.
    const float nan[] = {0, 1, std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, 1};
    FacesFromRows(nan, 1, 100, 50, 0.f, &faces);
    EXPECT_TRUE(faces.empty());
}

}  // namespace
