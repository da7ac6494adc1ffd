// Operators and layer settings where the engine is specified apart from
// Caffe, and the edge cases of each operator.
#include <gtest/gtest.h>

#include <cstring>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "facemodel.h"
#include "facesdk/caffe_model_parser.h"
#include "facesdk/kernels/kernels.h"
#include "facesdk/layers/layers.h"
#include "facesdk/net.h"
#include "facesdk/ops/ops.h"
#include "facesdk/ops/ssd.h"
#include "facesdk/ops/winograd.h"

namespace {

// How many elements of two equally long results differ in their bits.
size_t differingFloats(const std::vector<float>& a, const std::vector<float>& b) {
    // Different lengths start the count at the longer length, so the result cannot be 0 even when
    // the common part agrees. Bits are compared instead of values, so -0 and +0 count as different
    // and identical NaNs as equal.
    size_t n = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += std::memcmp(&a[i], &b[i], sizeof(float)) != 0;
    return n;
}

using namespace vexa;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// GoogleTest allows one stdout capture at a time, so f must not call captured or runNet, which
// opens a capture of its own.
std::string captured(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Buffers and prepared weights of one convolution algorithm, freed when the
// object goes; rc is the first failing step's code (0: all done).
struct PreparedConv {
    // tw is the size of the prepared weights and ws that of the scratch memory; both come from
    // ConvBufferSizes and stay 0 until it has run.
    size_t tw = 0, ws = 0;
    void* work = nullptr;
    void* trans = nullptr;
    int32_t rc = 0;
    PreparedConv(const ComputeContext& ctx, const ConvParam& p, int32_t algorithm, const TensorDesc& in,
                 const TensorDesc& f, const TensorDesc& out, const float* w) {
        // The order matters: the sizes are needed for the allocations, and the prepared weights
        // are written into the second one. After a failure the later steps are skipped, so callers
        // must look at rc before they use work or weights().
        rc = ConvBufferSizes(&p, algorithm, &in, &f, &out, &tw, &ws);
        if (rc == 0) rc = AlignedAlloc(&work, ws);
        if (rc == 0) rc = AlignedAlloc(&trans, tw);
        if (rc == 0) rc = ConvPrepareWeights(&ctx, &p, algorithm, &f, w, weights());
    }
    ~PreparedConv() {
        AlignedFree(work);
        AlignedFree(trans);
    }
    // Two copies would free the same blocks, so copying is ruled out; with the copy operations
    // deleted there is no implicit move either.
    PreparedConv(const PreparedConv&) = delete;
    PreparedConv& operator=(const PreparedConv&) = delete;
    // The pointer is only borrowed and becomes invalid when this object is destroyed.
    float* weights() const { return static_cast<float*>(trans); }
};

// The input and weight pattern of the convolution cases.
void fillInputAndWeights(std::vector<float>& x, std::vector<float>& w) {
    // Inputs cover -1 to 1 and weights -0.5 to just under 0.5, both with mixed signs. As 37 shares
    // no factor with 101, nor 53 with 97, the patterns run through 101 and 97 different values
    // before they repeat, and they are the same in each run.
    for (size_t i = 0; i < x.size(); ++i) x[i] = float((i * 37) % 101) / 50.f - 1.f;
    for (size_t i = 0; i < w.size(); ++i) w[i] = float((i * 53) % 97) / 97.f - 0.5f;
}

// Dimensions go from the fastest running to the slowest, so dims[0] is the width and dims[3] the
// batch. For convolution weights the same order reads kernel width, kernel height, input channels,
// output channels.
TensorDesc desc4(int w, int h, int c, int n) {
    TensorDesc d{};
    TensorDescSet4D(&d, kFloatType, w, h, c, n);
    return d;
}

// The default argument is evaluated at each call and gives the best level of the machine; tests
// that compare levels pass their own.
ComputeContext hostContext(int level = ProbeProcessorLevel()) { return ComputeContext{0, level}; }

// Runs a net built from the builder on one input; returns the named blob.
std::vector<float> runNet(const facemodel::NetBuilder& b, const std::vector<float>& input, const std::string& blob,
                          std::string* printed = nullptr, Net** keep = nullptr) {
    // The net lives in a static until the next runNet call, which destroys it. A pointer handed
    // out through keep, and descriptors or data reached through it, are valid only until then.
    static std::unique_ptr<Net> last;
    last = std::make_unique<Net>(0, 0);
    // From here to GetCapturedStdout there must be no early return, or the capture would stay open
    // for the next test.
    testing::internal::CaptureStdout();
    std::vector<float> out;
    if (BuildNetFromCaffe(b.definition(), last.get())) {
        // Prepare comes before the weights are loaded, since layers can learn their weight counts
        // only from prepared shapes.
        last->Prepare();
        if (LoadWeightsFromCaffe(b.weights(), last.get())) {
            // An input of another length is not copied, and the net then runs on what its input
            // blob already holds.
            auto in = last->Inputs()[0];
            if (in && in->data() && size_t(in->count()) == input.size())
                std::copy(input.begin(), input.end(), in->data());
            last->Forward();
            auto t = last->TensorByName(blob);
            // The values are copied out, so the returned vector outlives the net. It stays empty
            // when building or loading fails, or when the blob has no data.
            if (t && t->data()) out.assign(t->data(), t->data() + t->desc()->count);
        }
    }
    const std::string text = testing::internal::GetCapturedStdout();
    if (printed) *printed = text;
    if (keep) *keep = last.get();
    return out;
}

// Sizes round up, so a partial last window still gives an output. For 2x2s2on7 that is ceil((7 -
// 2) / 2) + 1 = 4, and for 3x3s2p1on8 it is ceil((8 + 2 - 3) / 2) + 1 = 5.
TEST(FacePoolShape, CeilRuleAndChecks) {
    struct Row {
        const char* name;
        int size, kernel, stride, pad, expect;
    };
    const Row rows[] = {{"2x2s2on5", 5, 2, 2, 0, 3}, {"3x3s2p1on4", 4, 3, 2, 1, 3}, {"3x3s2p1on5", 5, 3, 2, 1, 3},
                        {"2x2s2on7", 7, 2, 2, 0, 4}, {"3x3s2p1on8", 8, 3, 2, 1, 5}};
    const ComputeContext ctx = hostContext();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PoolParam p{};
        PoolParamSet(&p, 0, r.kernel, r.kernel, r.stride, r.stride, r.pad, r.pad);
        const TensorDesc in = desc4(r.size, r.size, 2, 1);
        TensorDesc out{};
        ASSERT_EQ(PoolShape(&ctx, &p, &in, &out), 0);
        EXPECT_EQ(out.dims[0], r.expect);
        EXPECT_EQ(out.dims[1], r.expect);
        EXPECT_EQ(out.dims[2], 2);
    }
    PoolParam p{};
    // Only one direction has the excessive pad, which is enough for a refusal.
    PoolParamSet(&p, 0, 3, 3, 1, 1, 3, 0);
    const TensorDesc in = desc4(5, 5, 1, 1);
    TensorDesc out{};
    EXPECT_EQ(PoolShape(&ctx, &p, &in, &out), kInvalidArguments);  // pad equal to the window
    EXPECT_EQ(PoolShape(nullptr, &p, &in, &out), kNullPointer);
}

TEST(FacePoolForward, MethodsAtTheBorders) {
    const ComputeContext ctx = hostContext();
    std::vector<float> x(25);
    for (int i = 0; i < 25; ++i) x[size_t(i)] = float(i + 1);
    const TensorDesc in = desc4(5, 5, 1, 1);
    for (int method : {0, 1, 2}) {
        SCOPED_TRACE(method);
        PoolParam p{};
        PoolParamSet(&p, method, 3, 3, 2, 2, 1, 1);
        TensorDesc out{};
        ASSERT_EQ(PoolShape(&ctx, &p, &in, &out), 0);
        ASSERT_EQ(out.dims[0], 3);
        std::vector<float> y(9);
        ASSERT_EQ(PoolForward(&ctx, &p, &in, x.data(), &out, y.data()), 0);
        // The first window starts at (-1, -1), so just four of its nine positions lie in the
        // image: 1, 2, 6 and 7, together 16. Method 0 takes the maximum 7, method 1 divides by the
        // whole window (16 / 9), and method 2 by the valid elements only (16 / 4 = 4).
        const float corner = 1 + 2 + 6 + 7;
        const float want[3] = {7.f, corner / 9.f, corner / 4.f};
        EXPECT_FLOAT_EQ(y[0], want[method]);
    }
    // Max over an all-negative window is the largest of them, not 0.
    std::vector<float> neg(4, -5.f);
    neg[2] = -2.f;
    PoolParam p{};
    PoolParamSet(&p, 0, 2, 2, 2, 2, 0, 0);
    const TensorDesc small = desc4(2, 2, 1, 1);
    TensorDesc out{};
    PoolShape(&ctx, &p, &small, &out);
    float y = 0;
    PoolForward(&ctx, &p, &small, neg.data(), &out, &y);
    EXPECT_EQ(y, -2.f);
}

TEST(FacePoolForward, TwoByTwoMaxWithTailsAndNaN) {
    // Wide rows (vector body and tail), an odd width and height (partial last
    // windows), NaN that never replaces the running maximum, negatives.
    const ComputeContext ctx = hostContext();
    // Rounding up gives ceil(21 / 2) + 1 = 12 columns and ceil(5 / 2) + 1 = 4 rows. The last
    // window of a row then covers column 22 alone, and the last row of windows covers image row 6
    // alone.
    const int W = 23, H = 7;
    std::vector<float> x(size_t(W) * H);
    for (size_t i = 0; i < x.size(); ++i) x[i] = float((i * 29) % 31) - 20.f;
    // This NaN is the first element of its window and the next one the last of another, so both a
    // poisoned start and a late replacement would be seen.
    x[2] = kNaN;
    x[size_t(W) + 9] = kNaN;
    // These four fill the whole window at output (5, 0). No number is left there, and the output
    // must be the starting value of the running maximum, the lowest finite float.
    x[10] = x[11] = x[size_t(W) + 10] = x[size_t(W) + 11] = kNaN;
    const TensorDesc in = desc4(W, H, 1, 1);
    PoolParam p{};
    PoolParamSet(&p, 0, 2, 2, 2, 2, 0, 0);
    TensorDesc out{};
    ASSERT_EQ(PoolShape(&ctx, &p, &in, &out), 0);
    ASSERT_EQ(out.dims[0], 12);
    ASSERT_EQ(out.dims[1], 4);
    std::vector<float> y(size_t(out.count));
    ASSERT_EQ(PoolForward(&ctx, &p, &in, x.data(), &out, y.data()), 0);
    for (int oy = 0; oy < 4; ++oy)
        for (int ox = 0; ox < 12; ++ox) {
            // A comparison with NaN is false, so the reference skips it just as the kernel must.
            float v = -3.4028235e38f;
            for (int yy = 2 * oy; yy < std::min(2 * oy + 2, H); ++yy)
                for (int xx = 2 * ox; xx < std::min(2 * ox + 2, W); ++xx)
                    if (x[size_t(yy) * W + xx] > v) v = x[size_t(yy) * W + xx];
            SCOPED_TRACE(testing::Message() << ox << "," << oy);
            EXPECT_EQ(y[size_t(oy) * 12 + ox], v);
        }
}

TEST(FacePoolForward, ThreeByThreeStrideTwoMaxMatchesTheWindows) {
    // Even and odd sizes (ceil-mode partial last windows), vector bodies and
    // tails, NaN that never replaces the running maximum, negatives.
    const ComputeContext ctx = hostContext();
    // The sizes mix exact fits with partial windows: 23 columns give 11 full windows, while 22
    // also give 11 but the last starts at column 20 and has only two columns. 3x3 yields a single
    // output.
    for (const auto& [W, H] : {std::pair{23, 7}, std::pair{46, 46}, std::pair{22, 22}, std::pair{9, 4}, std::pair{3, 3},
                               std::pair{4, 5}}) {
        SCOPED_TRACE(testing::Message() << W << "x" << H);
        std::vector<float> x(size_t(W) * H);
        for (size_t i = 0; i < x.size(); ++i) x[i] = float((i * 29) % 31) - 20.f;
        x[1] = kNaN;
        // With stride 2 and width 3 neighbouring windows share a column, so in images wider than 3
        // this NaN in column 2 falls into two windows.
        x[size_t(W) + 2] = kNaN;
        // The guard keeps the index inside the small images; 9x4, for example, has 36 elements,
        // and x[36] would lie beyond its end.
        if (x.size() > 40) x[35] = x[36] = kNaN;
        const TensorDesc in = desc4(W, H, 1, 1);
        PoolParam p{};
        PoolParamSet(&p, 0, 3, 3, 2, 2, 0, 0);
        TensorDesc out{};
        ASSERT_EQ(PoolShape(&ctx, &p, &in, &out), 0);
        const int Wo = out.dims[0], Ho = out.dims[1];
        std::vector<float> y(size_t(out.count));
        ASSERT_EQ(PoolForward(&ctx, &p, &in, x.data(), &out, y.data()), 0);
        for (int oy = 0; oy < Ho; ++oy)
            for (int ox = 0; ox < Wo; ++ox) {
                // Window starts are 2 apart but windows are 3 wide, and std::min cuts them at the
                // image edge instead of padding them.
                float v = -3.4028235e38f;
                for (int yy = 2 * oy; yy < std::min(2 * oy + 3, H); ++yy)
                    for (int xx = 2 * ox; xx < std::min(2 * ox + 3, W); ++xx)
                        if (x[size_t(yy) * W + xx] > v) v = x[size_t(yy) * W + xx];
                SCOPED_TRACE(testing::Message() << ox << "," << oy);
                EXPECT_EQ(std::memcmp(&y[size_t(oy) * Wo + ox], &v, sizeof v), 0) << y[size_t(oy) * Wo + ox] << " " << v;
            }
    }
}

TEST(FaceConvShape, OutputSizesAndAlgorithm) {
    const ComputeContext ctx = hostContext();
    ConvParam p{};
    ConvParamSet(&p, 1, 1, 0, 0, 1, 1);
    TensorDesc in = desc4(2, 5, 3, 1), f = desc4(3, 3, 3, 4), out{};
    // algo is both input and output: kConvUnset asks ConvShape to choose, and the choice is
    // written back. It has to be reset before the next shape, or the previous choice would be
    // taken as a stored code.
    int32_t algo = kConvUnset;
    size_t w = 0, ws = 0;
    ASSERT_EQ(ConvShape(&ctx, &p, 1, &in, &f, nullptr, &out, &algo, &w, &ws), 0);
    // (2 - 3) / 1 + 1 = 0, an empty width that is still accepted with return code 0.
    EXPECT_EQ(out.dims[0], 0);  // W 2, K 3, stride 1
    ConvParamSet(&p, 2, 1, 0, 0, 1, 1);
    algo = kConvUnset;
    ASSERT_EQ(ConvShape(&ctx, &p, 1, &in, &f, nullptr, &out, &algo, &w, &ws), 0);
    // (2 - 3) / 2 is 0 in C++ integer division, so the width becomes 1, where rounding down would
    // have given 0.
    EXPECT_EQ(out.dims[0], 1);  // truncation toward zero
    // A 1x1 unpadded stride-1 convolution needs exactly the matrix-product scratch.
    ConvParamSet(&p, 1, 1, 0, 0, 1, 1);
    TensorDesc f1 = desc4(1, 1, 3, 8);
    in = desc4(9, 9, 3, 1);
    algo = kConvUnset;
    ASSERT_EQ(ConvShape(&ctx, &p, 1, &in, &f1, nullptr, &out, &algo, &w, &ws), 0);
    EXPECT_TRUE(p.is1x1);
    EXPECT_EQ(algo, kConvIm2colGemm);
    EXPECT_EQ(ws, 3612672u);
    // The product weights are packed once: 8 rows in two 6-row micro-panels, depth 3.
    EXPECT_EQ(w, 2u * 6u * 3u * 4u);
    // Mismatching channels and a kernel beyond the padded input are refused.
    TensorDesc f2 = desc4(3, 3, 4, 8);
    EXPECT_EQ(ConvOutputShape(&p, &in, &f2, nullptr, &out), kDimensionMismatch);
    // Here (1 - 3) / 1 + 1 = -1; a negative size is refused, in contrast to the size 0 above.
    TensorDesc tiny = desc4(1, 1, 3, 1);
    EXPECT_EQ(ConvOutputShape(&p, &tiny, &f, nullptr, &out), kInvalidArguments);
    // Three bias values do not fit the eight output channels of f1.
    TensorDesc bias{};
    TensorDescSet1D(&bias, kFloatType, 3);
    EXPECT_EQ(ConvOutputShape(&p, &in, &f1, &bias, &out), kDimensionMismatch);
    // A stored code that no longer applies is refused.
    algo = kConvDirect;
    EXPECT_EQ(ConvShape(&ctx, &p, 1, &in, &f1, nullptr, &out, &algo, &w, &ws), kNotSupported);
    // A refusal leaves the stored code as it was and does not quietly pick another one.
    EXPECT_EQ(algo, kConvDirect);
}

// Packed weights (either product layout, the unfolded image packed by the
// product itself or through the column matrix) give the bits of the plain
// im2col product with the raw weights.
TEST(FaceConvForward, PackedGemmWeightsKeepTheBits) {
    struct Row {
        const char* name;
        int W, H, cin, cout, k, stride, pad, dilation;
    };
    const Row rows[] = {{"stride2", 41, 37, 5, 24, 3, 2, 1, 1},     {"stride2OneByOne", 15, 13, 16, 32, 1, 2, 0, 1},
                        {"pointwise", 30, 20, 24, 40, 1, 1, 0, 1},  {"dilated", 25, 19, 3, 8, 3, 1, 2, 2},
                        {"smallOutput", 7, 7, 64, 256, 3, 1, 1, 1}, {"tinyOutput", 3, 3, 32, 128, 3, 1, 1, 1},
                        {"manyPixels", 90, 80, 3, 16, 3, 1, 1, 1},  {"deepPanels", 12, 11, 80, 48, 3, 1, 0, 1}};
    for (const Row& r : rows) {
        ConvParam p{};
        ConvParamSet(&p, r.stride, r.stride, r.pad, r.pad, r.dilation, r.dilation);
        // Two images per batch make sure that the step from one image to the next is right too.
        const TensorDesc in = desc4(r.W, r.H, r.cin, 2), f = desc4(r.k, r.k, r.cin, r.cout);
        TensorDesc out{};
        ASSERT_EQ(ConvOutputShape(&p, &in, &f, nullptr, &out), 0);
        std::vector<float> x(size_t(in.count)), w(size_t(f.count));
        fillInputAndWeights(x, w);
        for (int level = 0; level <= ProbeProcessorLevel(); ++level) {
            SCOPED_TRACE(testing::Message() << r.name << " level " << level);
            const ComputeContext ctx = hostContext(level);
            const PreparedConv conv(ctx, p, kConvIm2colGemm, in, f, out, w.data());
            ASSERT_EQ(conv.rc, 0);
            // A size of 0 would mean that nothing was packed, and the two runs below would no
            // longer test different paths.
            ASSERT_GT(conv.tw, 0u);
            // Different fills make an element that neither run writes count as a mismatch.
            std::vector<float> plain(size_t(out.count), 99.f), packed(size_t(out.count), 98.f);
            // A null pointer in the place of the prepared weights selects the product with the raw
            // weights; the second call differs only in that argument.
            ASSERT_EQ(ConvForward(&ctx, &p, kConvIm2colGemm, &in, x.data(), &f, w.data(), nullptr, nullptr, nullptr,
                                  &out, plain.data(), conv.ws, conv.work),
                      0);
            ASSERT_EQ(ConvForward(&ctx, &p, kConvIm2colGemm, &in, x.data(), &f, w.data(), conv.weights(),
                                  nullptr, nullptr, &out, packed.data(), conv.ws, conv.work),
                      0);
            EXPECT_EQ(std::memcmp(plain.data(), packed.data(), plain.size() * sizeof(float)), 0);
        }
    }
}

// Algorithm 2 summed straight from the image in register tiles gives the bits
// of its GEMM form, bias and PReLU included (the PReLU of the tiles form runs
// in its output pass, the GEMM form's through the PReLU operator).
TEST(FaceConvForward, TilesFormKeepsTheBitsOfTheGemmForm) {
    if (ProbeProcessorLevel() < 2) GTEST_SKIP() << "the tiles form needs AVX";
    struct Row {
        const char* name;
        int W, H, cin, cout, kw, kh, stride_w, stride_h, pad_w, pad_h;
        bool bias;
        int prelu;   // 0 none, 1 one slope per channel, 2 one shared slope, 3 ReLU
    };
    // Output channels cover whole groups of eight (24, 56, 64) as well as leftovers (5, 20, 28)
    // and a single channel. The onePixel case has (2 + 2 - 3) / 2 + 1 = 1 output per direction.
    const Row rows[] = {
        {"stride2pad1", 41, 37, 5, 24, 3, 3, 2, 2, 1, 1, true, 1},
        {"stride2fewChannels", 75, 75, 3, 32, 3, 3, 2, 2, 1, 1, true, 1},
        {"stride2OneByOne", 15, 13, 16, 32, 1, 1, 2, 2, 0, 0, true, 0},
        {"oneChannel", 9, 8, 3, 1, 3, 3, 1, 1, 1, 1, true, 2},
        {"fiveChannels", 11, 7, 4, 5, 3, 3, 2, 1, 0, 1, false, 1},
        {"notMultipleOf8", 24, 24, 3, 28, 3, 3, 1, 1, 0, 0, true, 1},
        {"fortyChannels", 13, 9, 6, 40, 3, 3, 1, 1, 1, 1, true, 0},
        {"sevenVectors", 10, 10, 3, 56, 3, 3, 2, 2, 1, 1, false, 2},
        {"kernel2x2", 4, 4, 48, 64, 2, 2, 1, 1, 0, 0, true, 1},
        {"kernel5stride3", 23, 19, 3, 16, 5, 5, 3, 3, 2, 2, true, 1},
        {"kernel7", 30, 26, 3, 24, 7, 7, 2, 2, 3, 3, true, 0},
        {"rectangular", 17, 12, 4, 16, 3, 1, 1, 2, 1, 0, true, 1},
        {"smallOutput", 7, 7, 64, 128, 3, 3, 1, 1, 1, 1, true, 1},
        {"onePixel", 2, 2, 8, 24, 3, 3, 2, 2, 1, 1, true, 1},
        {"deep", 12, 11, 80, 48, 3, 3, 1, 1, 0, 0, true, 1},
        {"manyChunks", 60, 50, 2, 8, 3, 3, 1, 1, 1, 1, true, 1},
        {"reluStrided", 41, 37, 5, 24, 3, 3, 2, 2, 1, 1, true, 3},
        {"reluOddChannels", 13, 9, 3, 20, 3, 3, 1, 1, 1, 1, true, 3},
    };
    for (const Row& r : rows) {
        ConvParam p{};
        ConvParamSet(&p, r.stride_w, r.stride_h, r.pad_w, r.pad_h, 1, 1);
        const TensorDesc in = desc4(r.W, r.H, r.cin, 2), f = desc4(r.kw, r.kh, r.cin, r.cout);
        TensorDesc b{}, out{};
        TensorDescSet4D(&b, kFloatType, 1, 1, r.cout, 1);
        ASSERT_EQ(ConvOutputShape(&p, &in, &f, &b, &out), 0);
        // If the tiles form did not apply, the comparison would lose its meaning, so this is
        // checked before anything is run.
        ASSERT_TRUE(ConvTilesApply(2, &p));
        std::vector<float> x(size_t(in.count)), w(size_t(f.count)), bias(size_t(r.cout)), slopes(size_t(r.cout));
        fillInputAndWeights(x, w);
        // Bias values start at -0.7 and rise by 0.1, and slopes differ per channel, so a value
        // taken from the wrong channel changes the result.
        for (int i = 0; i < r.cout; ++i) bias[size_t(i)] = 0.1f * float(i) - 0.7f;
        for (int i = 0; i < r.cout; ++i) slopes[size_t(i)] = 0.05f + 0.013f * float(i);
        TensorDesc sd{};
        TensorDescSet1D(&sd, kFloatType, r.prelu == 2 ? 1 : r.cout);
        for (int level = 2; level <= ProbeProcessorLevel(); ++level) {
            SCOPED_TRACE(testing::Message() << r.name << " level " << level);
            const ComputeContext ctx = hostContext(level);
            // Sets the fields of the shared p anew for each form, because they survive from the
            // previous run. The tiles form gets its activation through p and applies it inside
            // ConvForward; the GEMM form gets none there and runs the separate operator
            // afterwards, in place.
            auto run = [&](int32_t form) {
                p.form = form;
                p.slopes = form == kConvFormTiles && (r.prelu == 1 || r.prelu == 2) ? slopes.data() : nullptr;
                p.sharedSlope = r.prelu == 2;
                p.relu = form == kConvFormTiles && r.prelu == 3;
                // Built only after p is filled in, as the buffer sizes and the prepared weights
                // are derived from p, including its form.
                const PreparedConv conv(ctx, p, kConvIm2colGemm, in, f, out, w.data());
                // EXPECT is used instead of ASSERT because the ASSERT macros return without a
                // value and cannot stand in a lambda that returns a vector.
                EXPECT_EQ(conv.rc, 0);
                std::vector<float> y(size_t(out.count), 99.f);
                EXPECT_EQ(ConvForward(&ctx, &p, kConvIm2colGemm, &in, x.data(), &f, w.data(),
                                      conv.weights(), r.bias ? &b : nullptr,
                                      r.bias ? bias.data() : nullptr, &out, y.data(), conv.ws, conv.work),
                          0);
                if (form == kConvFormGemm && (r.prelu == 1 || r.prelu == 2)) {
                    EXPECT_EQ(PreluForward(&ctx, r.prelu == 2, &out, y.data(), &sd, slopes.data(), &out, y.data()), 0);
                }
                // Kind 1 of ActivationForward is the ReLU, the counterpart of p.relu in the tiles
                // form.
                if (form == kConvFormGemm && r.prelu == 3) {
                    EXPECT_EQ(ActivationForward(&ctx, 1, 0.f, &out, y.data(), &out, y.data()), 0);
                }
                return y;
            };
            const std::vector<float> gemm = run(kConvFormGemm), tiles = run(kConvFormTiles);
            EXPECT_EQ(differingFloats(gemm, tiles), 0u);
        }
    }
}

// F(4x4,3x3) applies PReLU block by block of output rows in its output pass;
// the result has the bits of the convolution followed by the PReLU operator.
TEST(FaceConvForward, WinogradPreluKeepsTheBitsOfTheSeparatePass) {
    if (ProbeProcessorLevel() < 2) GTEST_SKIP() << "F(4x4,3x3) needs AVX";
    struct Row {
        const char* name;
        int W, H, cin, cout, pad;
        bool shared, relu;
    };
    // The cases vary the number of 4x4 output tiles: a 7x7 map needs two per direction, the second
    // reaching past the edge, while 70x90 needs 18 by 23. Channel counts of 5 in and 10 out do not
    // fill groups of eight.
    const Row rows[] = {{"manyBlocks", 70, 90, 24, 40, 1, false, false}, {"oddSizes", 13, 11, 5, 16, 1, false, false},
                        {"tilesAsRows", 7, 7, 24, 40, 1, false, false},  {"sharedSlope", 30, 29, 8, 12, 1, true, false},
                        {"noPad", 23, 19, 3, 10, 0, false, false},       {"wide", 200, 9, 4, 8, 1, false, false},
                        {"reluManyBlocks", 70, 90, 24, 40, 1, false, true}, {"reluOdd", 13, 11, 5, 16, 1, false, true}};
    for (const Row& r : rows) {
        ConvParam p{};
        ConvParamSet(&p, 1, 1, r.pad, r.pad, 1, 1);
        const TensorDesc in = desc4(r.W, r.H, r.cin, 2), f = desc4(3, 3, r.cin, r.cout);
        TensorDesc b{}, out{}, sd{};
        TensorDescSet4D(&b, kFloatType, 1, 1, r.cout, 1);
        ASSERT_EQ(ConvOutputShape(&p, &in, &f, &b, &out), 0);
        // Makes sure that the convolution really takes the activation into its output pass before
        // the two ways are compared.
        ASSERT_TRUE(ConvFusesPrelu(&p, kConvWinogradF4, &f));
        std::vector<float> x(size_t(in.count)), w(size_t(f.count)), bias(size_t(r.cout)), slopes(size_t(r.cout));
        fillInputAndWeights(x, w);
        for (int i = 0; i < r.cout; ++i) bias[size_t(i)] = 0.1f * float(i) - 0.7f;
        for (int i = 0; i < r.cout; ++i) slopes[size_t(i)] = 0.05f + 0.013f * float(i);
        TensorDescSet1D(&sd, kFloatType, r.shared ? 1 : r.cout);
        for (int level = 2; level <= ProbeProcessorLevel(); ++level) {
            SCOPED_TRACE(testing::Message() << r.name << " level " << level);
            const ComputeContext ctx = hostContext(level);
            // One set of buffers and prepared weights serves both runs below; the slopes are set
            // afterwards and do not enter the preparation.
            const PreparedConv conv(ctx, p, kConvWinogradF4, in, f, out, w.data());
            ASSERT_EQ(conv.rc, 0);
            std::vector<float> separate(size_t(out.count), 99.f), fused(size_t(out.count), 98.f);
            // The first run must be the bare convolution: slopes are cleared here, and relu is
            // still false from the initial p or from the reset at the end of the loop.
            p.slopes = nullptr;
            ASSERT_EQ(ConvForward(&ctx, &p, kConvWinogradF4, &in, x.data(), &f, w.data(), conv.weights(), &b,
                                  bias.data(), &out, separate.data(), conv.ws, conv.work),
                      0);
            if (r.relu) {
                ASSERT_EQ(ActivationForward(&ctx, 1, 0.f, &out, separate.data(), &out, separate.data()), 0);
            } else {
                ASSERT_EQ(PreluForward(&ctx, r.shared, &out, separate.data(), &sd, slopes.data(), &out, separate.data()),
                          0);
            }
            // slopes and relu are alternatives here, so the ReLU cases leave slopes null. p
            // borrows the pointer, and the vector has to live through the call.
            p.slopes = r.relu ? nullptr : slopes.data();
            p.sharedSlope = r.shared;
            p.relu = r.relu;
            ASSERT_EQ(ConvForward(&ctx, &p, kConvWinogradF4, &in, x.data(), &f, w.data(), conv.weights(), &b,
                                  bias.data(), &out, fused.data(), conv.ws, conv.work),
                      0);
            // p is used again at the next level, whose first run expects no activation, so both
            // switches are turned off.
            p.slopes = nullptr;
            p.relu = false;
            EXPECT_EQ(differingFloats(fused, separate), 0u);
        }
    }
}

// F(2x2,3x3) and F(4x4,5x5) products read weight planes packed once (in the
// layout the map's tile count picks); the result has the bits of the plain
// planes.
TEST(FaceConvForward, PackedWinogradPlanesKeepTheBits) {
    // algorithm and k belong together: F2 is used with 3x3 kernels and F4 here with 5x5. The 3x3
    // kernels of F4 are covered by the PReLU test above.
    struct Row {
        const char* name;
        int32_t algorithm;
        int k, W, H, cin, cout;
    };
    const Row rows[] = {{"f23smallMap", kConvWinogradF2, 3, 7, 7, 64, 96},  {"f23largeMap", kConvWinogradF2, 3, 40, 33, 8, 24},
                        {"f23oddSizes", kConvWinogradF2, 3, 13, 6, 5, 7},   {"f45smallMap", kConvWinogradF4, 5, 8, 8, 32, 48},
                        {"f45largeMap", kConvWinogradF4, 5, 37, 29, 4, 16}, {"f23tiny", kConvWinogradF2, 3, 2, 1, 3, 8}};
    for (const Row& r : rows) {
        ConvParam p{};
        // A pad of k / 2 keeps the map size: 1 for 3x3 kernels and 2 for 5x5.
        ConvParamSet(&p, 1, 1, r.k / 2, r.k / 2, 1, 1);
        const TensorDesc in = desc4(r.W, r.H, r.cin, 1), f = desc4(r.k, r.k, r.cin, r.cout);
        TensorDesc b{}, out{};
        TensorDescSet4D(&b, kFloatType, 1, 1, r.cout, 1);
        ASSERT_EQ(ConvOutputShape(&p, &in, &f, &b, &out), 0);
        std::vector<float> x(size_t(in.count)), w(size_t(f.count)), bias(size_t(r.cout));
        fillInputAndWeights(x, w);
        for (int i = 0; i < r.cout; ++i) bias[size_t(i)] = 0.1f * float(i) - 0.7f;
        const bool f23 = r.algorithm == kConvWinogradF2;
        // F2 is run from level 1 and F4 from level 2.
        for (int level = f23 ? 1 : 2; level <= ProbeProcessorLevel(); ++level) {
            SCOPED_TRACE(testing::Message() << r.name << " level " << level);
            const ComputeContext ctx = hostContext(level);
            const PreparedConv conv(ctx, p, r.algorithm, in, f, out, w.data());
            ASSERT_EQ(conv.rc, 0);
            std::vector<float> packed(size_t(out.count), 98.f), plain(size_t(out.count), 99.f);
            ASSERT_EQ(ConvForward(&ctx, &p, r.algorithm, &in, x.data(), &f, w.data(), conv.weights(), &b,
                                  bias.data(), &out, packed.data(), conv.ws, conv.work),
                      0);
            // A transform for m outputs and kernel size r works on tiles of m + r - 1 per
            // direction: 4 * 4 = 16 planes for F(2x2,3x3) and 8 * 8 = 64 for F(4x4,5x5), with one
            // value per pair of input and output channels in each plane.
            std::vector<float> u(size_t(f23 ? 16 : 64) * r.cin * r.cout);
            if (f23) {
                WinogradF23Weights(r.cin, r.cout, w.data(), u.data());
                // The plain path calls the kernel directly with unpacked planes. It may reuse
                // conv.work as scratch, since the packed result has already been stored in its own
                // vector.
                WinogradF23Forward(level, r.W, r.H, r.cin, out.dims[0], out.dims[1], r.cout, p.pad_w, p.pad_h, x.data(),
                                   u.data(), bias.data(), plain.data(), conv.work);
            } else {
                WinogradF45Weights(r.cin, r.cout, w.data(), u.data());
                WinogradF45Forward(level, r.W, r.H, r.cin, out.dims[0], out.dims[1], r.cout, p.pad_w, p.pad_h, x.data(),
                                   u.data(), bias.data(), plain.data(), conv.work);
            }
            EXPECT_EQ(differingFloats(plain, packed), 0u);
        }
    }
}

// Winograd tiles are independent, so a small map whose products run with the
// tiles as rows gives the bits of the same map zero-extended to a size whose
// products run as usual (the extension only replaces the zero padding).
TEST(FaceConvForward, WinogradTilesAsRowsKeepTheBits) {
    if (ProbeProcessorLevel() < 2) GTEST_SKIP() << "F(4x4,3x3) needs AVX";
    struct Row {
        const char* name;
        int small, large, cin, cout;
        bool bias;
    };
    const Row rows[] = {{"12x12", 12, 16, 32, 64, true}, {"7x7", 7, 16, 24, 40, true},
                        {"10x10noBias", 10, 16, 16, 16, false}, {"12x12wide", 12, 16, 20, 128, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The two maps have to fall on different sides of the rule; otherwise the test would
        // compare a path with itself.
        ASSERT_TRUE(WinogradF43TilesAsRows(r.small, r.small, r.cin, r.cout));
        ASSERT_FALSE(WinogradF43TilesAsRows(r.large, r.large, r.cin, r.cout));
        std::vector<float> w(size_t(9) * r.cin * r.cout), bias(size_t(r.cout));
        for (size_t i = 0; i < w.size(); ++i) w[i] = float((i * 53) % 97) / 97.f - 0.5f;
        for (int i = 0; i < r.cout; ++i) bias[size_t(i)] = 0.1f * float(i) - 1.f;
        // The large image starts as zeros, and these stand in for the padding that the small map
        // has beyond its right and lower edge.
        std::vector<float> xs(size_t(r.small) * r.small * r.cin), xl(size_t(r.large) * r.large * r.cin, 0.f);
        for (size_t i = 0; i < xs.size(); ++i) xs[i] = float((i * 37) % 101) / 50.f - 1.f;
        // Copies the small image into the upper left corner of each channel plane; the row and
        // plane steps differ between the two buffers, so a single block copy would not do.
        for (int c = 0; c < r.cin; ++c)
            for (int y = 0; y < r.small; ++y)
                for (int x = 0; x < r.small; ++x)
                    xl[(size_t(c) * r.large + y) * r.large + x] = xs[(size_t(c) * r.small + y) * r.small + x];
        // Runs the same weights and bias on a square map of the given size. The pad of 1 keeps the
        // output as large as the input, which the comparison below relies on.
        auto run = [&](int size, const std::vector<float>& x, int level) {
            ConvParam p{};
            ConvParamSet(&p, 1, 1, 1, 1, 1, 1);
            const TensorDesc in = desc4(size, size, r.cin, 1), f = desc4(3, 3, r.cin, r.cout);
            TensorDesc b{}, out{};
            TensorDescSet4D(&b, kFloatType, 1, 1, r.cout, 1);
            EXPECT_EQ(ConvOutputShape(&p, &in, &f, &b, &out), 0);
            const ComputeContext ctx = hostContext(level);
            const PreparedConv conv(ctx, p, kConvWinogradF4, in, f, out, w.data());
            EXPECT_EQ(conv.rc, 0);
            std::vector<float> y(size_t(out.count), 99.f);
            EXPECT_EQ(ConvForward(&ctx, &p, kConvWinogradF4, &in, x.data(), &f, w.data(), conv.weights(),
                                  r.bias ? &b : nullptr, r.bias ? bias.data() : nullptr, &out, y.data(), conv.ws, conv.work),
                      0);
            return y;
        };
        for (int level = 2; level <= ProbeProcessorLevel(); ++level) {
            SCOPED_TRACE(testing::Message() << "level " << level);
            const std::vector<float> ys = run(r.small, xs, level), yl = run(r.large, xl, level);
            size_t differing = 0;
            // Only the upper left part of the large output corresponds to the small map. The rest
            // comes from the zero extension and has no counterpart.
            for (int c = 0; c < r.cout; ++c)
                for (int y = 0; y < r.small; ++y)
                    for (int x = 0; x < r.small; ++x) {
                        const float a = ys[(size_t(c) * r.small + y) * r.small + x];
                        const float e = yl[(size_t(c) * r.large + y) * r.large + x];
                        differing += std::memcmp(&a, &e, sizeof a) != 0;
                    }
            EXPECT_EQ(differing, 0u);
        }
    }
}

TEST(FaceConvForward, EveryAlgorithmMatchesDirectReferenceAtEveryLevel) {
    struct Row {
        const char* name;
        int W, H, cin, cout, k, stride, pad, dilation;
        bool bias;
    };
    const Row rows[] = {{"pointwise", 13, 11, 5, 7, 1, 1, 0, 1, true},  {"3x3pad", 29, 31, 3, 8, 3, 1, 1, 1, true},
                        {"5x5noBias", 17, 9, 4, 5, 5, 1, 2, 1, false}, {"stride2", 41, 37, 2, 6, 3, 2, 1, 1, true},
                        {"dilated", 15, 14, 3, 4, 3, 1, 2, 2, true},   {"oneByOnePadded", 7, 5, 3, 2, 1, 1, 1, 1, true},
                        {"3x3oddTiles", 13, 11, 5, 16, 3, 1, 1, 1, true}, {"3x3noPad", 9, 7, 4, 8, 3, 1, 0, 1, false},
                        {"5x5oddTiles", 13, 10, 3, 9, 5, 1, 2, 1, true},  {"3x3wide", 37, 5, 2, 40, 3, 1, 1, 1, true},
                        {"5x5noPadTiny", 6, 5, 2, 3, 5, 1, 0, 1, true},   {"5x5c48", 11, 9, 3, 48, 5, 1, 2, 1, true},
                        {"3x3c96oddWidth", 7, 6, 4, 96, 3, 1, 1, 1, false}, {"3x3c8tiny", 2, 1, 3, 8, 3, 1, 1, 1, true},
                        {"3x3manyTileRows", 70, 22, 24, 40, 3, 1, 1, 1, true},
                        {"3x3fiveOut", 9, 10, 3, 5, 3, 1, 1, 1, true}};
    // Counts runs per algorithm and is indexed with the algorithm code itself, so the codes must
    // stay below 10.
    int ran[10] = {};
    for (const Row& r : rows) {
        ConvParam p{};
        ConvParamSet(&p, r.stride, r.stride, r.pad, r.pad, r.dilation, r.dilation);
        const TensorDesc in = desc4(r.W, r.H, r.cin, 2), f = desc4(r.k, r.k, r.cin, r.cout);
        TensorDesc b{}, out{};
        TensorDescSet4D(&b, kFloatType, 1, 1, r.cout, 1);
        ASSERT_EQ(ConvOutputShape(&p, &in, &f, &b, &out), 0);
        std::vector<float> x(size_t(in.count)), w(size_t(f.count)), bias(size_t(r.cout));
        fillInputAndWeights(x, w);
        for (int i = 0; i < r.cout; ++i) bias[size_t(i)] = 0.1f * float(i);
        // The reference follows the definition in double precision and is computed once per case,
        // then shared by all levels and algorithms.
        std::vector<double> ref(size_t(out.count));
        const int Wo = out.dims[0], Ho = out.dims[1];
        for (int n = 0; n < 2; ++n)
            for (int co = 0; co < r.cout; ++co)
                for (int oy = 0; oy < Ho; ++oy)
                    for (int ox = 0; ox < Wo; ++ox) {
                        double s = r.bias ? bias[size_t(co)] : 0.0;
                        for (int ci = 0; ci < r.cin; ++ci)
                            for (int ky = 0; ky < r.k; ++ky)
                                for (int kx = 0; kx < r.k; ++kx) {
                                    // Position of a kernel element in the image. With stride 2 and
                                    // pad 1, output row 0 and kernel row 0 give -1, which lies in
                                    // the padding; the check below skips it, the same as adding
                                    // zero.
                                    const int iy = oy * r.stride - r.pad + ky * r.dilation;
                                    const int ix = ox * r.stride - r.pad + kx * r.dilation;
                                    if (iy < 0 || iy >= r.H || ix < 0 || ix >= r.W) continue;
                                    // Inputs are stored as image, channel, row, column and weights
                                    // as output channel, input channel, kernel row, kernel column,
                                    // with the last index running fastest.
                                    s += double(x[((size_t(n) * r.cin + ci) * r.H + iy) * r.W + ix]) *
                                         w[((size_t(co) * r.cin + ci) * r.k + ky) * r.k + kx];
                                }
                        ref[((size_t(n) * r.cout + co) * Ho + oy) * Wo + ox] = s;
                    }
        for (int level = 0; level <= ProbeProcessorLevel(); ++level)
            for (int32_t algo : {kConvIm2colGemm, kConvDirect, kConvWinogradF2, kConvWinogradF4}) {
                // Combinations that an algorithm does not support are skipped, which could hide
                // one that is no longer tried; the counter below guards against that.
                if (!ConvAlgorithmApplies(level, &p, algo, &in, &f)) continue;
                ++ran[algo];
                SCOPED_TRACE(testing::Message() << r.name << " level " << level << " algorithm " << algo);
                const ComputeContext ctx = hostContext(level);
                const PreparedConv conv(ctx, p, algo, in, f, out, w.data());
                ASSERT_EQ(conv.rc, 0);
                std::vector<float> y(size_t(out.count), 99.f);
                ASSERT_EQ(ConvForward(&ctx, &p, algo, &in, x.data(), &f, w.data(), conv.weights(),
                                      r.bias ? &b : nullptr, r.bias ? bias.data() : nullptr, &out, y.data(), conv.ws, conv.work),
                          0);
                double worst = 0;
                for (size_t i = 0; i < y.size(); ++i) worst = std::max(worst, std::fabs(y[i] - ref[i]));
                // A tolerance is needed instead of equal bits, because the Winograd forms reach
                // the result through different sums than the direct definition.
                EXPECT_LT(worst, 1e-4);
            }
    }
    // These checks fail when the rule of applicability shuts an algorithm out. The counts sum over
    // cases and levels, and the stricter ones ask only for levels at which the machine can run the
    // algorithm.
    EXPECT_GT(ran[kConvIm2colGemm], 0);
    if (ProbeProcessorLevel() >= 1) {
        EXPECT_GT(ran[kConvWinogradF2], 0);
    }
    if (ProbeProcessorLevel() >= 2) {
        EXPECT_GT(ran[kConvWinogradF4], 10);
        EXPECT_GT(ran[kConvDirect], 10);
    }
}

TEST(FaceActivation, SpecialValues) {
    const ComputeContext ctx = hostContext();
    TensorDesc d{};
    TensorDescSet1D(&d, kFloatType, 3);
    // The ReLU passes -0 and NaN through, as x < 0 ? 0 : x does. The form x > 0 ? x : 0 would turn
    // both into +0 and break this test.
    float in[3] = {-0.0f, kNaN, -1.f}, out[3];
    ASSERT_EQ(ActivationForward(&ctx, 1, 0.f, &d, in, &d, out), 0);
    // signbit is needed because -0 == 0 holds and a plain comparison would not see the sign.
    EXPECT_TRUE(std::signbit(out[0]));
    EXPECT_TRUE(std::isnan(out[1]));
    EXPECT_EQ(out[2], 0.f);
    float clip[3] = {-1.f, 3.f, 9.f};
    // Kind 3 limits values to the range from 0 to the given bound, here 6, so -1, 3 and 9 become
    // 0, 3 and 6.
    ASSERT_EQ(ActivationForward(&ctx, 3, 6.f, &d, clip, &d, out), 0);
    EXPECT_EQ(out[0], 0.f);
    EXPECT_EQ(out[1], 3.f);
    EXPECT_EQ(out[2], 6.f);
    EXPECT_EQ(ActivationForward(&ctx, 4, 0.f, &d, clip, &d, out), kNotSupported);
    float elu[3] = {0.f, -1.f, 2.f};
    ASSERT_EQ(EluForward(&ctx, 1.f, &d, elu, &d, out), 0);
    EXPECT_EQ(out[0], 0.f);
    // For negative input the value is alpha * (exp(x) - 1), here exp(-1) - 1 = -0.632.
    EXPECT_NEAR(out[1], -0.632f, 1e-3);
    EXPECT_EQ(out[2], 2.f);
}

TEST(FaceEltwise, MaximumNaNOrderAndShapeChecks) {
    const ComputeContext ctx = hostContext();
    TensorDesc d{};
    TensorDescSet1D(&d, kFloatType, 1);
    const TensorDesc* descs[2] = {&d, &d};
    float one = 1.f, nan = kNaN, out = 0;
    const float* ab[2] = {&one, &nan};
    // The maximum depends on the order when NaN is present: it acts like a > b ? a : b, where a
    // false comparison takes the second operand. (1, NaN) thus gives NaN and (NaN, 1) gives 1.
    // Swapping the operands in a vector instruction would change this.
    ASSERT_EQ(EltwiseForward(&ctx, 2, 2, nullptr, descs, ab, &d, &out), 0);
    EXPECT_TRUE(std::isnan(out));
    const float* ba[2] = {&nan, &one};
    ASSERT_EQ(EltwiseForward(&ctx, 2, 2, nullptr, descs, ba, &d, &out), 0);
    EXPECT_EQ(out, 1.f);
    // Operation 1 needs coefficients and refuses a null pointer, while the maximum above accepts
    // one.
    EXPECT_EQ(EltwiseForward(&ctx, 1, 2, nullptr, descs, ab, &d, &out), kNullPointer);
    TensorDesc a = desc4(2, 3, 1, 1), b = desc4(3, 2, 1, 1), o{};
    const TensorDesc* mixed[2] = {&a, &b};
    // Both shapes hold six elements; an equal count is not enough, the dimensions have to match
    // one by one.
    EXPECT_EQ(EltwiseShape(&ctx, 1, 2, mixed, &o), kDimensionMismatch);
    // The inputs still mismatch here, so the code also shows that an unknown operation is reported
    // ahead of the shapes.
    EXPECT_EQ(EltwiseShape(&ctx, 3, 2, mixed, &o), kInvalidArguments);
}

TEST(FacePrelu, SlopeCountIsChecked) {
    const ComputeContext ctx = hostContext();
    TensorDesc in = desc4(4, 4, 3, 1), slope{}, out{};
    // Two slopes fit neither form: a shared slope needs exactly one and the per-channel form needs
    // three here.
    TensorDescSet1D(&slope, kFloatType, 2);
    EXPECT_EQ(PreluShape(&ctx, true, &in, &slope, &out), kDimensionMismatch);
    EXPECT_EQ(PreluShape(&ctx, false, &in, &slope, &out), kDimensionMismatch);
    TensorDescSet1D(&slope, kFloatType, 3);
    EXPECT_EQ(PreluShape(&ctx, false, &in, &slope, &out), 0);
    // Every level gives the same values up to rounding.
    std::vector<float> x(48), ref(48), y(48);
    for (int i = 0; i < 48; ++i) x[size_t(i)] = float(i % 7) - 3.f;
    const float s[3] = {0.25f, 0.5f, 2.f};
    // Level 0 serves as the reference for the higher levels.
    const ComputeContext portable = hostContext(0);
    PreluForward(&portable, false, &in, x.data(), &slope, s, &in, ref.data());
    for (int level = 1; level <= ProbeProcessorLevel(); ++level) {
        const ComputeContext c = hostContext(level);
        PreluForward(&c, false, &in, x.data(), &slope, s, &in, y.data());
        for (int i = 0; i < 48; ++i) EXPECT_FLOAT_EQ(y[size_t(i)], ref[size_t(i)]) << level;
    }
    // Ties the reference itself to a known value: the first input is -3 and the slope of channel 0
    // is 0.25.
    EXPECT_EQ(ref[0], -0.75f);
}

TEST(FaceSoftmax, KindsAndOverflow) {
    const ComputeContext ctx = hostContext();
    TensorDesc d = desc4(1, 1, 2, 1);
    // exp(1000) exceeds the float range. Kind 1 still gives 0.5 for two equal inputs, while kind 0
    // ends in infinity divided by infinity, which is NaN. Callers with large inputs depend on this
    // difference.
    float big[2] = {1000.f, 1000.f}, zero[2] = {0.f, 0.f}, out[2];
    ASSERT_EQ(SoftmaxForward(&ctx, 1, 1, &d, big, &d, out), 0);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    ASSERT_EQ(SoftmaxForward(&ctx, 0, 1, &d, big, &d, out), 0);
    EXPECT_TRUE(std::isnan(out[0]));
    ASSERT_EQ(SoftmaxForward(&ctx, 2, 1, &d, zero, &d, out), 0);
    // Kind 2 returns the logarithm of the softmax, so two equal inputs give log(0.5).
    EXPECT_FLOAT_EQ(out[1], std::log(0.5f));
    EXPECT_EQ(SoftmaxForward(&ctx, 3, 1, &d, zero, &d, out), kNotSupported);
    EXPECT_EQ(SoftmaxShape(&ctx, 1, 2, &d, &d), kInvalidArguments);
}

TEST(FaceInnerProduct, WorkspaceAndShapeChecks) {
    const ComputeContext ctx = hostContext();
    TensorDesc in{}, w{}, out{};
    TensorDescSet2D(&in, kFloatType, 6, 1);
    TensorDescSet2D(&w, kFloatType, 6, 4);
    // Starts at a value other than 0, so the check shows that the function wrote the size.
    size_t ws = 99;
    ASSERT_EQ(InnerProductShape(&ctx, &in, &w, nullptr, &out, &ws), 0);
    EXPECT_EQ(ws, 0u);
    EXPECT_EQ(out.dims[0], 4);
    TensorDescSet2D(&in, kFloatType, 6, 2);
    ASSERT_EQ(InnerProductShape(&ctx, &in, &w, nullptr, &out, &ws), 0);
    // A second input row makes this a matrix product, which asks for the full gemm scratch; the
    // single row above needs none.
    EXPECT_EQ(ws, 3612672u);
    TensorDescSet2D(&w, kFloatType, 5, 4);
    EXPECT_EQ(InnerProductShape(&ctx, &in, &w, nullptr, &out, &ws), kDimensionMismatch);
}

TEST(FaceConcat, AxesAndMismatch) {
    const ComputeContext ctx = hostContext();
    TensorDesc a = desc4(4, 4, 3, 1), b = desc4(4, 4, 5, 1), out{};
    const TensorDesc* in[2] = {&a, &b};
    // The axis counts from the fastest dimension, so 2 joins the channels: 3 + 5 = 8.
    ASSERT_EQ(ConcatShape(&ctx, 2, 2, in, &out), 0);
    EXPECT_EQ(out.dims[2], 8);
    std::vector<float> x(48, 1.f), y(80, 2.f), z(128);
    const float* data[2] = {x.data(), y.data()};
    ASSERT_EQ(ConcatForward(&ctx, 2, 2, in, data, &out, z.data()), 0);
    // The first tensor has 4 * 4 * 3 = 48 elements, so the border between the two lies between
    // index 47 and 48.
    EXPECT_EQ(z[47], 1.f);
    EXPECT_EQ(z[48], 2.f);
    TensorDesc c = desc4(4, 3, 5, 1);
    const TensorDesc* bad[2] = {&a, &c};
    EXPECT_EQ(ConcatShape(&ctx, 2, 2, bad, &out), kDimensionMismatch);
    TensorDesc n1 = desc4(2, 2, 1, 1), n2 = desc4(2, 2, 1, 2);
    const TensorDesc* batch[2] = {&n1, &n2};
    // Axis 3 is the batch, and here the batch sizes 1 and 2 may differ and add up to 3.
    ASSERT_EQ(ConcatShape(&ctx, 3, 2, batch, &out), 0);
    EXPECT_EQ(out.dims[3], 3);
}

TEST(FacePermute, IdentityAndChannelLast) {
    const ComputeContext ctx = hostContext();
    TensorDesc in = desc4(3, 2, 4, 1), out{};
    std::vector<float> x(24), y(24);
    for (int i = 0; i < 24; ++i) x[size_t(i)] = float(i);
    PermuteOrder id{{0, 1, 2, 3}, 0};
    ASSERT_EQ(PermuteShape(&ctx, &id, &in, &out), 0);
    ASSERT_EQ(PermuteForward(&ctx, &id, &in, x.data(), &out, y.data()), 0);
    EXPECT_EQ(x, y);
    // Entry i names the input dimension that becomes output dimension i. The input has width 3,
    // height 2 and 4 channels, so the output starts with 4 channels and then width 3.
    PermuteOrder last{{2, 0, 1, 3}, 0};
    ASSERT_EQ(PermuteShape(&ctx, &last, &in, &out), 0);
    EXPECT_EQ(out.dims[0], 4);
    EXPECT_EQ(out.dims[1], 3);
    ASSERT_EQ(PermuteForward(&ctx, &last, &in, x.data(), &out, y.data()), 0);
    // Channel 1 starts after one plane of 3 * 2 = 6 values in the input and lands right beside
    // channel 0 in the output.
    EXPECT_EQ(y[1], 6.f);  // pixel (0,0), channel 1
    // Dimension 0 appears twice and 2 is missing, so this is no permutation.
    PermuteOrder twice{{0, 0, 1, 3}, 0};
    EXPECT_EQ(PermuteShape(&ctx, &twice, &in, &out), kInvalidArguments);
}

TEST(FaceSplit, ThreeFullCopies) {
    const ComputeContext ctx = hostContext();
    TensorDesc in = desc4(2, 2, 1, 1), o1{}, o2{}, o3{};
    TensorDesc* outs[3] = {&o1, &o2, &o3};
    ASSERT_EQ(SplitShape(&ctx, &in, 3, outs), 0);
    EXPECT_EQ(o3.count, 4);
    const float x[4] = {1, 2, 3, 4};
    float a[4], b[4], c[4];
    float* data[3] = {a, b, c};
    // The outputs have separate buffers and each receives the whole input; checking the last
    // element of the last copy covers the far end.
    ASSERT_EQ(SplitForward(&ctx, &in, x, 3, outs, data), 0);
    EXPECT_EQ(c[3], 4.f);
    EXPECT_EQ(SplitShape(&ctx, &in, 0, outs), kInvalidArguments);
}

// ---- layer settings where the engine differs from Caffe

facemodel::NetBuilder oneLayer(int c, int h, int w) {
    // The arguments come as channels, height, width, the reverse of desc4, and the batch is 1. The
    // caller adds its layers to the returned builder.
    facemodel::NetBuilder b("one", 3);
    b.input("data", 1, c, h, w);
    return b;
}

TEST(FaceConvLayer, TwoEntryStrideListIsWidthFirst) {
    auto b = oneLayer(1, 7, 7);
    auto& l = b.layer("Convolution", "conv", {"data"}, {"conv"});
    l.mutable_convolution_param()->set_num_output(1);
    l.mutable_convolution_param()->add_kernel_size(3);
    // The first entry is the width stride and the second the height stride: (7 - 3) / 2 + 1 = 3
    // and (7 - 3) / 1 + 1 = 5. Caffe reads such a list with the height first.
    l.mutable_convolution_param()->add_stride(2);
    l.mutable_convolution_param()->add_stride(1);
    b.blob(l, {1, 1, 3, 3}, std::vector<float>(9, 1.f));
    b.blob(l, {1}, {0.f});
    Net* net = nullptr;
    runNet(b, std::vector<float>(49, 1.f), "conv", nullptr, &net);
    const TensorDesc* d = net->TensorByName("conv")->desc();
    EXPECT_EQ(d->dims[0], 3);  // width stride 2
    EXPECT_EQ(d->dims[1], 5);  // height stride 1
}

TEST(FaceConvLayer, GroupsAreOneGroupAndMissingKernelIsRefused) {
    auto b = oneLayer(4, 5, 5);
    auto& l = b.layer("Convolution", "conv", {"data"}, {"conv"});
    l.mutable_convolution_param()->set_num_output(4);
    l.mutable_convolution_param()->add_kernel_size(3);
    l.mutable_convolution_param()->set_group(2);
    b.randomBlob(l, {4, 2, 3, 3}, 0.1f);  // grouped weights: half the count
    b.randomBlob(l, {4}, 0.1f);
    Net net(0, 0);
    ASSERT_TRUE(BuildNetFromCaffe(b.definition(), &net));
    net.Prepare();
    // The group setting does not reduce the count: 4 * 4 * 9 + 4 = 148 weights are expected, while
    // the grouped blobs hold 4 * 2 * 9 + 4 = 76. Loading must therefore refuse them.
    EXPECT_EQ(net.WeightCount(), 4 * 4 * 9 + 4);
    EXPECT_TRUE(contains(captured([&] { EXPECT_FALSE(LoadWeightsFromCaffe(b.weights(), &net)); }),
                         "Caffe model size does not match"));

    auto nk = oneLayer(1, 5, 5);
    nk.layer("Convolution", "conv", {"data"}, {"conv"}).mutable_convolution_param()->set_num_output(2);
    std::string printed;
    runNet(nk, std::vector<float>(25), "conv", &printed);
    EXPECT_TRUE(contains(printed, "kernel size is not given"));
}

TEST(FaceReluLayer, NegativeSlopeIsNotRead) {
    auto b = oneLayer(1, 1, 4);
    b.layer("ReLU", "relu", {"data"}, {"out"}).mutable_relu_param()->set_negative_slope(0.1f);
    const auto out = runNet(b, {-2.f, -1.f, 0.5f, 3.f}, "out");
    // A slope of 0.1 would have given -0.2 and -0.1 for the first two values; zeros show that the
    // setting has no effect.
    EXPECT_EQ(out, (std::vector<float>{0.f, 0.f, 0.5f, 3.f}));
}

TEST(FacePoolLayer, AverageWithPaddingDividesByValidElements) {
    auto b = oneLayer(1, 5, 5);
    auto& l = b.layer("Pooling", "pool", {"data"}, {"pool"});
    // The layer behaves like method 2 of the pooling operator: a corner window holds four valid
    // values of 2, and 8 / 4 is 2 again.
    l.mutable_pooling_param()->set_pool(caffe::PoolingParameter::AVE);
    l.mutable_pooling_param()->set_kernel_size(3);
    l.mutable_pooling_param()->set_stride(2);
    l.mutable_pooling_param()->set_pad(1);
    const auto out = runNet(b, std::vector<float>(25, 2.f), "pool");
    ASSERT_EQ(out.size(), 9u);
    for (float v : out) EXPECT_FLOAT_EQ(v, 2.f);  // Caffe would give 8/9 at the corner
}

TEST(FacePoolLayer, StochasticIsRefused) {
    auto b = oneLayer(1, 4, 4);
    b.layer("Pooling", "pool", {"data"}, {"pool"}).mutable_pooling_param()->set_pool(
        caffe::PoolingParameter::STOCHASTIC);
    // A second layer on the same input gives the net something to run apart from the refused
    // pooling.
    b.layer("TanH", "t", {"data"}, {"t"});
    std::string printed;
    runNet(b, std::vector<float>(16), "t", &printed);
    EXPECT_TRUE(contains(printed, "Caffe pool mode does not supported"));
}

TEST(FaceInnerProductLayer, WeightCountAndAxis) {
    auto b = oneLayer(64, 7, 7);
    b.innerProduct("ip", "data", 3136, 128);
    Net net(0, 0);
    ASSERT_TRUE(BuildNetFromCaffe(b.definition(), &net));
    net.Prepare();
    // The input is flattened to 64 * 7 * 7 = 3136 values, so there are 3136 * 128 weights and 128
    // biases. The 128 outputs are stored as channels, dims[2].
    EXPECT_EQ(net.WeightCount(), 3136 * 128 + 128);
    EXPECT_EQ(net.TensorByName("ip")->desc()->dims[2], 128);

    auto a = oneLayer(2, 2, 2);
    auto& l = a.layer("InnerProduct", "ip", {"data"}, {"ip"});
    l.mutable_inner_product_param()->set_num_output(3);
    // Axis 0 would pull the batch dimension into the product. The weight blob matches the 2 * 2 *
    // 2 = 8 values, so the refusal is due to the axis setting.
    l.mutable_inner_product_param()->set_axis(0);
    a.randomBlob(l, {3, 8}, 0.1f);
    a.randomBlob(l, {3}, 0.1f);
    std::string printed;
    runNet(a, std::vector<float>(8), "ip", &printed);
    EXPECT_TRUE(contains(printed, "Axis dimension does not match"));
}

TEST(FaceShapeLayers, RefusedSettingsPrintTheirMessage) {
    struct Row {
        const char* name;
        std::function<void(facemodel::NetBuilder&)> add;
        const char* message;
    };
    const Row rows[] = {
        {"eltwiseCoeffCount",
         [](facemodel::NetBuilder& b) {
             // Three inputs with two coefficients: the counts have to agree once coefficients are
             // given.
             auto& l = b.layer("Eltwise", "e", {"t", "t", "t"}, {"e"});
             l.mutable_eltwise_param()->add_coeff(1.f);
             l.mutable_eltwise_param()->add_coeff(2.f);
         },
         "Coeff_size does not match input_num"},
        {"concatAxis4",
         [](facemodel::NetBuilder& b) { b.layer("Concat", "c", {"t", "t"}, {"c"}).mutable_concat_param()->set_axis(4); },
         "Invalid caffe concat dim"},
        {"reshapeTwoDims",
         [](facemodel::NetBuilder& b) {
             auto* s = b.layer("Reshape", "r", {"t"}, {"r"}).mutable_reshape_param()->mutable_shape();
             s->add_dim(2);
             s->add_dim(-1);
         },
         "Caffe reshape dims are not supported"},
        {"permuteShortOrder",
         [](facemodel::NetBuilder& b) { b.layer("Permute", "p", {"t"}, {"p"}).mutable_permute_param()->add_order(0); },
         "Caffe permute order needs four entries"},
        {"flattenNegativeAxis",
         [](facemodel::NetBuilder& b) { b.layer("Flatten", "f", {"t"}, {"f"}).mutable_flatten_param()->set_axis(-2); },
         "Invalid caffe flatten axis"},
        {"softmaxAxis5",
         [](facemodel::NetBuilder& b) { b.layer("Softmax", "s", {"t"}, {"s"}).mutable_softmax_param()->set_axis(5); },
         "Invalid caffe softmax axis"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto b = oneLayer(2, 3, 4);
        // The refused layer reads t, and t is also what the test fetches, so the result does not
        // depend on the refused layer's own output.
        b.layer("TanH", "t", {"data"}, {"t"});
        r.add(b);
        std::string printed;
        const auto out = runNet(b, std::vector<float>(24, 0.5f), "t", &printed);
        EXPECT_TRUE(contains(printed, r.message)) << printed;
        EXPECT_EQ(out.size(), 24u);  // the rest of the net still runs
    }
}

TEST(FaceShapeLayers, ReshapeFlattenAndSoftmaxViews) {
    auto b = oneLayer(5376, 1, 1);
    auto* s = b.layer("Reshape", "r", {"data"}, {"r"}).mutable_reshape_param()->mutable_shape();
    // 0 keeps the batch of 1, 2 is fixed, and -1 takes what is left: 5376 / (1 * 2) = 2688.
    // Descriptors list the fastest dimension first, so the shape 1, 2688, 2 appears as dims 1, 2,
    // 2688 with the batch last.
    for (int d : {0, -1, 2}) s->add_dim(d);
    b.layer("Softmax", "sm", {"r"}, {"sm"}).mutable_softmax_param()->set_axis(2);
    std::vector<float> in(5376);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(i % 5);
    Net* net = nullptr;
    const auto out = runNet(b, in, "sm", nullptr, &net);
    const TensorDesc* r = net->TensorByName("r")->desc();
    EXPECT_EQ(r->dims[0], 1);
    EXPECT_EQ(r->dims[1], 2);
    EXPECT_EQ(r->dims[2], 2688);
    // The reshape is a view: both names point to the same memory, so a layer that writes to one in
    // place changes the other.
    EXPECT_EQ(net->TensorByName("r")->data(), net->TensorByName("data")->data());
    ASSERT_EQ(out.size(), 5376u);
    // Softmax axis 2 counts in Caffe order and hits the dimension of size 2, so neighbouring
    // values form a pair that adds up to 1.
    for (size_t i = 0; i < out.size(); i += 2) ASSERT_NEAR(out[i] + out[i + 1], 1.f, 1e-6);

    auto f = oneLayer(2, 3, 4);
    f.layer("Flatten", "fl", {"data"}, {"fl"});
    f.layer("TanH", "t", {"fl"}, {"t"});
    // This call replaces the static net, so r and the earlier value of net must not be used from
    // here on.
    runNet(f, std::vector<float>(24), "t", nullptr, &net);
    EXPECT_EQ(net->TensorByName("fl")->desc()->dims[2], 24);
    EXPECT_EQ(net->TensorByName("fl")->data(), net->TensorByName("data")->data());

    // A reshape describing more than its input is refused, never read past.
    auto big = oneLayer(1, 2, 3);
    auto* bs = big.layer("Reshape", "r", {"data"}, {"r"}).mutable_reshape_param()->mutable_shape();
    // 1 * 2 * 3 * 4 = 24 elements are asked for, but the input has 6.
    for (int d : {1, 2, 3, 4}) bs->add_dim(d);
    std::string printed;
    runNet(big, std::vector<float>(6), "r", &printed, &net);
    EXPECT_TRUE(contains(printed, "Reshape target does not match input count"));
    EXPECT_EQ(net->TensorByName("r")->desc()->count, 0);
}

TEST(FacePreluLayer, WeightCountFollowsPreparation) {
    auto b = oneLayer(16, 2, 2);
    b.prelu("p", "data", 16);
    b.layer("TanH", "t", {"data"}, {"t"});
    Net net(0, 0);
    ASSERT_TRUE(BuildNetFromCaffe(b.definition(), &net));
    // The number of slopes follows from the channel count of the prepared input, so it is 0 before
    // Prepare and 16 afterwards.
    EXPECT_EQ(net.WeightCount(), 0);
    net.Prepare();
    EXPECT_EQ(net.WeightCount(), 16);
}

TEST(FaceActivationLayers, InPlaceEqualsSeparate) {
    const std::vector<float> in = {-1.f, -0.5f, 0.f, 0.25f, 2.f, -3.f};
    for (const char* type : {"ReLU", "Sigmoid", "TanH", "ELU"}) {
        SCOPED_TRACE(type);
        auto sep = oneLayer(1, 2, 3);
        auto& l1 = sep.layer(type, "a", {"data"}, {"a"});
        auto inpl = oneLayer(1, 2, 3);
        // The in-place layer works on x, the output of this Sigmoid, and not on the net's own
        // input. The separate net receives the same Sigmoid values as its input, computed by a
        // third net, so both apply the tested layer to equal data.
        inpl.layer("Sigmoid", "pre", {"data"}, {"x"});
        auto& l2 = inpl.layer(type, "a", {"x"}, {"x"});
        if (std::string(type) == "ELU") {
            l1.mutable_elu_param()->set_alpha(0.5f);
            l2.mutable_elu_param()->set_alpha(0.5f);
        }
        auto pre = oneLayer(1, 2, 3);
        pre.layer("Sigmoid", "pre", {"data"}, {"x"});
        const auto sig = runNet(pre, in, "x");
        // The two calls may run in either order, and each replaces the static net; this does no
        // harm because the results are returned as copies.
        EXPECT_EQ(runNet(inpl, in, "x"), runNet(sep, sig, "a"));
    }
    auto elu = oneLayer(1, 1, 1);
    elu.layer("ELU", "e", {"data"}, {"e"}).mutable_elu_param()->set_alpha(0.5f);
    // Negative input separates the settings: alpha 0.5 gives about -0.316, where alpha 1 would
    // give -0.632.
    EXPECT_FLOAT_EQ(runNet(elu, {-1.f}, "e")[0], 0.5f * (std::exp(-1.f) - 1.f));
}

}  // namespace

namespace {

using namespace vexa;

// Runs the detection output on priors given as boxes (variances 1, zero locations).
std::vector<float> detect(const DetectionOutputParam& p, const std::vector<std::array<float, 4>>& boxes,
                          const std::vector<float>& conf) {
    const ComputeContext ctx{0, 0};
    const int P = int(boxes.size());
    // The prior tensor has two halves of P * 4 values: boxes first, then variances. Filling it
    // with 1 sets the variances, and only the first half is overwritten below. Zero locations
    // leave the decoded boxes equal to the priors. The output has room for keepTopK rows of seven
    // floats.
    std::vector<float> priors(size_t(P) * 8, 1.f), loc(size_t(P) * 4, 0.f), out(size_t(p.keepTopK) * 7);
    for (int i = 0; i < P; ++i)
        for (int k = 0; k < 4; ++k) priors[size_t(i) * 4 + k] = boxes[size_t(i)][size_t(k)];
    TensorDesc locD{}, priorD{};
    TensorDescSet4D(&locD, kFloatType, 1, 1, P * 4, 1);
    TensorDescSet4D(&priorD, kFloatType, 1, P * 4, 2, 1);
    int32_t rows = -1;
    EXPECT_EQ(DetectionOutputForward(&ctx, &p, &locD, loc.data(), conf.data(), &priorD, priors.data(), out.data(), &rows), 0);
    // Cuts the buffer down to the rows that were reported, so the callers can count rows by size:
    // 7 is one, 14 is two, empty is none.
    out.resize(size_t(rows) * 7);
    return out;
}

TEST(FaceSsd, DetectionOutputThresholdsAndKeep) {
    DetectionOutputParam p{};
    ASSERT_EQ(DetectionOutputParamSet(&p, 2, 0, 0.5f, 10, 10, 0.3f), 0);
    // A confidence equal to the threshold is no candidate.
    auto rows = detect(p, {{0.f, 0.f, 0.5f, 0.5f}, {0.5f, 0.5f, 1.f, 1.f}}, {0.7f, 0.3f, 0.6f, 0.4f});
    // Confidences are stored prior by prior with one value per class. Class 0 is the background
    // and gives no row despite 0.7 and 0.6; of class 1, 0.3 equals the threshold and drops out,
    // which leaves 0.4.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_FLOAT_EQ(rows[2], 0.4f);
    // An overlap exactly at the threshold keeps both: intersection 0.5 over union 1.0.
    rows = detect(p, {{0.f, 0.f, 0.75f, 1.f}, {0.25f, 0.f, 1.f, 1.f}}, {0.f, 0.9f, 0.f, 0.8f});
    // The union is 0.75 + 0.75 - 0.5 = 1. These numbers are exact in binary, so the overlap is
    // exactly 0.5 and really tests equality with the threshold.
    EXPECT_EQ(rows.size(), 14u);
    // Boxes that only touch overlap 0, even with a zero threshold.
    DetectionOutputParam strict{};
    ASSERT_EQ(DetectionOutputParamSet(&strict, 2, 0, 0.f, 10, 10, 0.1f), 0);
    rows = detect(strict, {{0.f, 0.f, 0.5f, 1.f}, {0.5f, 0.f, 1.f, 1.f}}, {0.f, 0.9f, 0.f, 0.8f});
    EXPECT_EQ(rows.size(), 14u);
    // keep_top_k 1 over two classes: the higher confidence, on ties the lower class.
    DetectionOutputParam one{};
    ASSERT_EQ(DetectionOutputParamSet(&one, 3, 0, 0.5f, 10, 1, 0.1f), 0);
    rows = detect(one, {{0.f, 0.f, 0.4f, 0.4f}, {0.6f, 0.6f, 1.f, 1.f}}, {0.f, 0.5f, 0.2f, 0.f, 0.2f, 0.8f});
    ASSERT_EQ(rows.size(), 7u);
    // Element 1 of a row is the class and element 2 the confidence. Class 2 wins here with 0.8
    // against 0.5.
    EXPECT_EQ(rows[1], 2.f);
    // Both best confidences are now 0.5, so only the tie rule decides.
    rows = detect(one, {{0.f, 0.f, 0.4f, 0.4f}, {0.6f, 0.6f, 1.f, 1.f}}, {0.f, 0.5f, 0.2f, 0.f, 0.2f, 0.5f});
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[1], 1.f);
    // Nothing above the threshold: no rows.
    EXPECT_TRUE(detect(p, {{0.f, 0.f, 1.f, 1.f}}, {0.9f, 0.1f}).empty());
    // Refused parameters.
    DetectionOutputParam bad{};
    // No classes at all, and below a keep count of 0, are refused when the parameters are set,
    // before any detection runs.
    EXPECT_EQ(DetectionOutputParamSet(&bad, 0, 0, 0.5f, 10, 10, 0.3f), kInvalidArguments);
    EXPECT_EQ(DetectionOutputParamSet(&bad, 2, 0, 0.5f, 10, 0, 0.3f), kInvalidArguments);
}

TEST(FaceSsd, PriorBoxRatiosSizesAndClip) {
    const ComputeContext ctx{0, 0};
    PriorBoxParam p{};
    ASSERT_EQ(PriorBoxParamSet(&p, {30.7f}, {60.f}, {2.f, 2.0000005f}, true, false, {0.1f, 0.1f, 0.2f, 0.2f}, 100,
                               100, 10, 10, 0.5f),
              0);
    // Ratio 1 is put in front, flipping adds 1 / 2 = 0.5 after 2, and 2.0000005 is dropped as a
    // repeat. As floats the two values differ, so the check for repeats works with a tolerance.
    EXPECT_EQ(p.ratios, (std::vector<float>{1.f, 2.f, 0.5f}));
    TensorDesc map = desc4(2, 1, 4, 1), out{};
    ASSERT_EQ(PriorBoxShape(&ctx, &p, &map, &out), 0);
    // Three ratios for the one minimum size plus one square for the maximum size make 4 priors per
    // cell; with 2 * 1 cells and 4 coordinates that is 32 values.
    EXPECT_EQ(out.dims[1], (3 * 1 + 1) * 2 * 1 * 4);
    std::vector<float> v(size_t(out.count));
    ASSERT_EQ(PriorBoxForward(&ctx, &p, &map, &out, v.data()), 0);
    // First prior: the square of side 30 (30.7 truncated) around (5, 5).
    EXPECT_FLOAT_EQ(v[0], (5.f - 15.f) / 100.f);
    // The centre of the first cell is (0 + 0.5) * 10 = 5, and coordinates are divided by the image
    // size of 100, so the corners are -0.1 and 0.2.
    EXPECT_FLOAT_EQ(v[2], (5.f + 15.f) / 100.f);
    EXPECT_LT(v[0], 0.f);  // clip off keeps the negative corner
    // The second half of the output holds the variances, four per prior; index 32 + 3 is the last
    // one of the first prior.
    EXPECT_FLOAT_EQ(v[size_t(out.dims[1]) + 3], 0.2f);
    // Sets the same object again with clipping on and no ratios or maximum. One prior per cell
    // needs fewer values than before, so v is still large enough, and the corner at -0.1 is now
    // cut to 0.
    ASSERT_EQ(PriorBoxParamSet(&p, {30.f}, {}, {}, false, true, {0.1f}, 100, 100, 10, 10, 0.5f), 0);
    ASSERT_EQ(PriorBoxShape(&ctx, &p, &map, &out), 0);
    ASSERT_EQ(PriorBoxForward(&ctx, &p, &map, &out, v.data()), 0);
    EXPECT_EQ(v[0], 0.f);
    // Refused in turn: no minimum size, a maximum of 20 below the minimum of 30, and a step of 0
    // in one direction.
    EXPECT_EQ(PriorBoxParamSet(&p, {}, {}, {}, false, false, {}, 100, 100, 10, 10, 0.5f), kInvalidArguments);
    EXPECT_EQ(PriorBoxParamSet(&p, {30.f}, {20.f}, {}, false, false, {}, 100, 100, 10, 10, 0.5f), kInvalidArguments);
    EXPECT_EQ(PriorBoxParamSet(&p, {30.f}, {}, {}, false, false, {}, 100, 100, 0, 10, 0.5f), kInvalidArguments);
}

}  // namespace
