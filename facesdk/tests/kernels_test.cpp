// Kernels against naive double-precision references at every level the machine offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "facesdk/kernels/kernels.h"

namespace {

using namespace vexa;

// Runs the matrix, vector, PReLU, im2col and bias kernels on fixed or seeded inputs and compares
// them with plain loops or, where bits must agree, with a second path through the kernels. Tests
// of kernels that take a level walk up to what ProbeProcessorLevel reports, so the coverage
// depends on the machine. The matrix tests allocate one aligned scratch buffer of
// gemm_workspace_bytes and hand it to call after call; a packed product needs gemm_pack_weights
// first. In-out operands start as a copy, because the original values are still needed for the
// reference.
std::vector<int> levels() {
    std::vector<int> out;
    for (int l = 0; l <= ProbeProcessorLevel(); ++l) out.push_back(l);
    return out;
}

struct AlignedBuf {
    // The size is rounded up to a multiple of 64 because aligned_alloc expects a size that is a
    // multiple of the alignment: 100 bytes become 163 / 64 * 64 = 128. The block belongs to this
    // object and goes with it, so pointers taken from p must not outlive it.
    explicit AlignedBuf(size_t bytes) : p(std::aligned_alloc(64, (bytes + 63) / 64 * 64)) {}
    ~AlignedBuf() { std::free(p); }
    void* p;
};

// The generator is rebuilt from the seed on each call, so the same arguments give the same values
// and a failure can be repeated. Callers pass different seeds for different operands to keep the
// matrices unrelated.
std::vector<float> randoms(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.f, 1.f);
    std::vector<float> v(n);
    for (auto& x : v) x = d(rng);
    return v;
}

struct GemmCase {
    const char* name;
    int M, N, K;
};

// Sizes sit on and just past round numbers, such as 48 and 49 or 336 and 673 = 2 * 336 + 1, so
// that full blocks and leftovers of one both occur. With K = 0 the product is empty and only beta
// * C may remain.
constexpr GemmCase kGemmCases[] = {
    {"one", 1, 1, 1},           {"oddSmall", 3, 5, 7},      {"columnTail", 13, 127, 9},
    {"rowTailOdd", 49, 50, 47}, {"tileEdge", 48, 48, 48},   {"halfEdge", 336, 337, 336},
    {"depthPanels", 20, 30, 700}, {"allRemainders", 673, 673, 337}, {"convShape", 64, 200, 27},
    {"zeroDepth", 5, 6, 0},     {"rowsFiveWide", 29, 700, 5}, {"deepAndWide", 70, 1000, 400},
};

// A flag of 1 reads the matrix as stored by rows, while 0 reads it transposed, which swaps the
// roles of the two indices. Only the first N columns of a row in out are written.
void naiveGemm(int ta, int tb, int M, int N, int K, float alpha, const float* A, int lda, const float* B, int ldb,
               float beta, const std::vector<float>& C0, std::vector<double>& out, int ldc) {
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < N; ++j) {
            // Summing in double keeps the rounding of the reference far below that of the float
            // kernels, so the measured difference is the kernel's own.
            double s = 0;
            for (int k = 0; k < K; ++k) {
                const double a = ta == 1 ? A[size_t(i) * lda + k] : A[size_t(k) * lda + i];
                const double b = tb == 1 ? B[size_t(k) * ldb + j] : B[size_t(j) * ldb + k];
                s += a * b;
            }
            out[size_t(i) * ldc + j] = alpha * s + beta * C0[size_t(i) * ldc + j];
        }
}

TEST(FaceGemm, MatchesReferenceAtEveryLevelAndTransposePair) {
    AlignedBuf ws{size_t(gemm_workspace_bytes())};
    for (const GemmCase& c : kGemmCases) {
        for (int ta : {1, 0})
            for (int tb : {1, 0})
                for (int level : levels()) {
                    SCOPED_TRACE(testing::Message() << c.name << " ta=" << ta << " tb=" << tb << " level=" << level);
                    // The stride must cover the stored row length, which changes with the
                    // transpose flag. The paddings 3, 1 and 2 differ so that mixed-up strides
                    // show: for oddSmall with ta=1, tb=0 the strides are 10, 8 and 7.
                    const int lda = (ta == 1 ? c.K : c.M) + 3, ldb = (tb == 1 ? c.N : c.K) + 1, ldc = c.N + 2;
                    // The extra element keeps the vector non-empty in the zeroDepth case, where a
                    // transposed A has no rows at all.
                    const auto A = randoms(size_t(ta == 1 ? c.M : c.K) * lda + 1, 1);
                    const auto B = randoms(size_t(tb == 1 ? c.K : c.N) * ldb + 1, 2);
                    const auto C0 = randoms(size_t(c.M) * ldc, 3);
                    // A beta of zero keeps the partial sums in C itself, any other
                    // goes through the accumulation tiles.
                    for (const float beta : {0.5f, 0.f}) {
                        SCOPED_TRACE(testing::Message() << "beta=" << beta);
                        // The kernel overwrites C, so each beta starts from a fresh copy; C0 stays
                        // intact for the reference and for the padding check below.
                        auto C = C0;
                        std::vector<double> ref(C.size());
                        const float alpha = 0.75f;
                        naiveGemm(ta, tb, c.M, c.N, c.K, alpha, A.data(), lda, B.data(), ldb, beta, C0, ref, ldc);
                        gemm(level, ta, tb, c.M, c.N, c.K, alpha, A.data(), lda, B.data(), ldb, beta, C.data(), ldc,
                             ws.p);
                        double worst = 0;
                        for (int i = 0; i < c.M; ++i)
                            for (int j = 0; j < c.N; ++j) {
                                const size_t at = size_t(i) * ldc + j;
                                // Rounding error in a sum of K terms grows roughly with the square
                                // root of K, so the difference is scaled by it. For K = 700 the
                                // divisor is about 27.5, which allows an absolute error near
                                // 2.7e-4.
                                worst = std::max(worst, std::fabs(C[at] - ref[at]) / (1.0 + std::sqrt(double(c.K))));
                            }
                        EXPECT_LT(worst, 1e-5);
                        // Padding between rows is never written.
                        for (int i = 0; i < c.M; ++i)
                            for (int j = c.N; j < ldc; ++j)
                                EXPECT_EQ(C[size_t(i) * ldc + j], C0[size_t(i) * ldc + j]);
                    }
                }
    }
}

// The FMA level is not part of this promise: a fused multiply-add rounds once where a separate
// multiply and add round twice, so its last bits may differ.
TEST(FaceGemm, SseAndAvxFamiliesAreBitIdentical) {
    if (ProbeProcessorLevel() < kLevelAvx) GTEST_SKIP() << "no AVX";
    AlignedBuf ws{size_t(gemm_workspace_bytes())};
    const int M = 673, N = 421, K = 389;
    const auto A = randoms(size_t(M) * K, 4), B = randoms(size_t(K) * N, 5);
    // Sums kept in C (beta 0, alpha applied at the end) and in the accumulation tiles.
    const std::pair<float, float> scales[] = {{1.f, 0.f}, {0.75f, 0.f}, {0.75f, 0.5f}};
    for (const auto& [alpha, beta] : scales) {
        SCOPED_TRACE(testing::Message() << "alpha=" << alpha << " beta=" << beta);
        const auto c0 = randoms(size_t(M) * N, 6);
        std::vector<float> c1(c0), c2(c0);
        gemm(kLevelSse, 1, 1, M, N, K, alpha, A.data(), K, B.data(), N, beta, c1.data(), N, ws.p);
        gemm(kLevelAvx, 1, 1, M, N, K, alpha, A.data(), K, B.data(), N, beta, c2.data(), N, ws.p);
        // Comparing bytes is stricter than comparing floats, since it also tells -0 from +0.
        EXPECT_EQ(0, std::memcmp(c1.data(), c2.data(), c1.size() * sizeof(float)));
    }
}

// Weights packed once, in either layout, give the bits of the plain product,
// also with a row stride on X and C and across every block remainder.
TEST(FaceGemm, PackedWeightsGiveThePlainProductBits) {
    struct Case {
        const char* name;
        int M, N, K, ldx, ldc;
    };
    const Case cases[] = {{"one", 1, 1, 1, 1, 1},           {"smallOutput", 512, 49, 300, 49, 49},
                          {"threeByThree", 128, 9, 1152, 9, 9}, {"wide", 64, 700, 27, 700, 700},
                          {"strided", 20, 30, 50, 37, 41},   {"remainders", 673, 13, 337, 13, 13},
                          {"manyBlocks", 50, 1400, 700, 1400, 1400}};
    AlignedBuf ws{size_t(gemm_workspace_bytes())};
    for (const Case& c : cases) {
        const auto W = randoms(size_t(c.M) * c.K, 7), X = randoms(size_t(c.K) * c.ldx, 8);
        for (int level : levels())
            for (int layout : {kGemmWeightsLeft, kGemmWeightsRight}) {
                SCOPED_TRACE(testing::Message() << c.name << " level " << level << " layout " << layout);
                // Neither the size nor the packing call takes a level or N, so one packed form has
                // to serve all levels and output widths.
                AlignedBuf packed(gemm_packed_weight_bytes(layout, c.M, c.K));
                gemm_pack_weights(layout, c.M, c.K, W.data(), static_cast<float*>(packed.p));
                // Both outputs start at 7 and are compared whole, so in the strided case a write
                // by just one path into columns 30 to 40 shows up as a mismatch.
                std::vector<float> plain(size_t(c.M) * c.ldc, 7.f), ours(size_t(c.M) * c.ldc, 7.f);
                // gemm_packed has no alpha or beta parameter; the plain call therefore uses alpha
                // 1 and beta 0 to ask for the same product.
                gemm(level, 1, 1, c.M, c.N, c.K, 1.f, W.data(), c.K, X.data(), c.ldx, 0.f, plain.data(), c.ldc, ws.p);
                gemm_packed(level, layout, c.M, c.N, c.K, static_cast<float*>(packed.p), X.data(), c.ldx, ours.data(),
                            c.ldc, ws.p);
                ASSERT_EQ(std::memcmp(plain.data(), ours.data(), plain.size() * sizeof(float)), 0)
                    << "columns beyond N stay untouched too";
            }
    }
    // Few output columns and many rows take the transposed product.
    EXPECT_EQ(gemm_weight_layout(512, 49), kGemmWeightsRight);
    EXPECT_EQ(gemm_weight_layout(128, 9), kGemmWeightsRight);
    EXPECT_EQ(gemm_weight_layout(64, 5625), kGemmWeightsLeft);
    // Few columns alone are not enough: 16 columns with only 16 rows stay with the left layout,
    // although 49 columns with 512 rows do not.
    EXPECT_EQ(gemm_weight_layout(16, 16), kGemmWeightsLeft);
}

// The product is a single 2 * 3 = 6, so the expected values can be checked by hand: generalBeta is
// 2 * 6 + 0.5 * 4 = 14. A NaN in C reveals whether the old value was read, because any arithmetic
// with it would stay NaN.
TEST(FaceGemm, AlphaAndBetaThresholds) {
    AlignedBuf ws{size_t(gemm_workspace_bytes())};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* name;
        float alpha, beta, c, expect;
        bool expectNan;
    };
    const Row rows[] = {
        {"betaZeroOverwritesNaN", 1.f, 0.f, nan, 6.f, false},
        {"tinyBetaCountsAsZero", 1.f, 1e-31f, nan, 6.f, false},
        {"betaOneAdds", 1.f, 1.f, 1.f, 7.f, false},
        {"alphaNearOneScales", 1.0000001f, 0.f, 0.f, 1.0000001f * 6.f, false},
        {"generalBeta", 2.f, 0.5f, 4.f, 14.f, false},
        {"nanWithRealBeta", 1.f, 0.5f, nan, 0.f, true},
    };
    const float a = 2.f, b = 3.f;
    for (const Row& r : rows)
        for (int level : levels()) {
            SCOPED_TRACE(testing::Message() << r.name << " level=" << level);
            float c = r.c;
            gemm(level, 1, 1, 1, 1, 1, r.alpha, &a, 1, &b, 1, r.beta, &c, 1, ws.p);
            // NaN compares unequal to everything, itself included, so that row needs isnan; its
            // expect field is not used.
            if (r.expectNan) EXPECT_TRUE(std::isnan(c));
            else EXPECT_FLOAT_EQ(c, r.expect);
        }
    // The size takes no shape arguments, which is why one buffer serves all products. The exact
    // value is fixed here because operator tests expect the same number from the shape functions.
    EXPECT_EQ(gemm_workspace_bytes(), 3612672);
}

TEST(FaceGemv, MatchesReferenceForShapesAndStrides) {
    struct Row {
        const char* name;
        int M, N, lda, incx, incy;
    };
    const Row rows[] = {{"short", 5, 8, 8, 1, 1},      {"oneVectorStep", 4, 16, 16, 1, 1},
                        {"tails", 13, 127, 127, 1, 1}, {"groupsAndSingle", 9, 33, 33, 1, 1},
                        {"one", 1, 1, 1, 1, 1},        {"strided", 7, 19, 23, 2, 3}};
    for (const Row& r : rows)
        for (int trans : {1, 0})
            for (int level : levels()) {
                SCOPED_TRACE(testing::Message() << r.name << " trans=" << trans << " level=" << level);
                const auto A = randoms(size_t(r.M) * r.lda, 7);
                // With trans 1 the matrix multiplies x directly, so x has N entries and y has M;
                // with trans 0 the lengths swap. In the strided row that is 19 and 7 entries, then
                // 7 and 19.
                const int xn = trans == 1 ? r.N : r.M, yn = trans == 1 ? r.M : r.N;
                const auto x = randoms(size_t(xn) * r.incx, 8);
                const auto y0 = randoms(size_t(yn) * r.incy, 9);
                auto y = y0;
                gemv(level, trans, r.M, r.N, 1.5f, A.data(), r.lda, x.data(), r.incx, 0.25f, y.data(), r.incy);
                for (int i = 0; i < yn; ++i) {
                    double s = 0;
                    for (int j = 0; j < xn; ++j) {
                        const double a = trans == 1 ? A[size_t(i) * r.lda + j] : A[size_t(j) * r.lda + i];
                        s += a * x[size_t(j) * r.incx];
                    }
                    EXPECT_NEAR(y[size_t(i) * r.incy], 1.5 * s + 0.25 * y0[size_t(i) * r.incy], 1e-4);
                }
            }
}

// Rows are summed in groups of eight, four or one; a row's result does not
// depend on the group it falls in.
TEST(FaceGemv, EveryRowHasTheBitsOfItsOwnProduct) {
    // The row counts mix the group sizes: 21 is 8 + 8 + 4 + 1, 17 is 8 + 8 + 1, 9 is 8 + 1, and 40
    // is five groups of eight.
    for (const auto& [M, N] : {std::pair{21, 70}, std::pair{17, 8}, std::pair{9, 9}, std::pair{40, 1153}})
        for (int level : levels()) {
            SCOPED_TRACE(testing::Message() << M << "x" << N << " level=" << level);
            const auto A = randoms(size_t(M) * N, 5);
            const auto x = randoms(size_t(N), 6);
            const auto y0 = randoms(size_t(M), 4);
            auto y = y0;
            gemv(level, 1, M, N, 1.25f, A.data(), N, x.data(), 1, 0.5f, y.data(), 1);
            for (int i = 0; i < M; ++i) {
                // The single-row call must start from the same old value, since a beta of 0.5
                // mixes it into the result.
                float one = y0[size_t(i)];
                gemv(level, 1, 1, N, 1.25f, A.data() + size_t(i) * N, N, x.data(), 1, 0.5f, &one, 1);
                EXPECT_EQ(std::memcmp(&one, &y[size_t(i)], sizeof one), 0) << "row " << i;
            }
        }
}

// PReLU over a plane in pieces gives the bits of the whole-plane kernel,
// the vector part and the one-at-a-time tail included.
TEST(FacePrelu, RangesHaveTheBitsOfTheWholePlane) {
    // These kernels are called directly, without a level argument that could select a slower form,
    // so the machine has to support their instructions.
    if (ProbeProcessorLevel() < 2) GTEST_SKIP() << "needs AVX";
    for (int spatial : {1, 7, 8, 29, 100}) {
        auto x = randoms(size_t(spatial), 3);
        for (size_t i = 0; i < x.size(); i += 3) x[i] = -x[i];
        const float slope = 0.37f;
        for (int level = 2; level <= ProbeProcessorLevel(); ++level) {
            SCOPED_TRACE(testing::Message() << spatial << " level=" << level);
            // The fill of 99 makes an element that no range wrote stand out in the comparison.
            std::vector<float> whole(x.size()), pieces(x.size(), 99.f);
            (level == 2 ? prelu_avx : prelu_fma)(false, 1, 1, spatial, x.data(), &slope, whole.data());
            const auto range = level == 2 ? prelu_range_avx : prelu_range_fma;
            // Steps of five cut across groups of eight floats: for 29 elements the ranges start at
            // 0, 5, 10, 15, 20 and 25, and the last one holds four.
            for (int begin = 0; begin < spatial; begin += 5)
                range(spatial, begin, std::min(spatial, begin + 5), x.data(), slope, pieces.data());
            EXPECT_EQ(std::memcmp(whole.data(), pieces.data(), x.size() * sizeof(float)), 0);
        }
    }
}

// Unlike gemm, which overwrites C when beta is 0, gemv still computes 0 * y, and 0 * NaN is NaN.
// Callers must therefore give y finite contents even when they want it replaced.
TEST(FaceGemv, BetaZeroStillReadsY) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> A(16 * 3, 1.f), x(16, 1.f);
    for (int level : levels()) {
        std::vector<float> y(3, nan);
        gemv(level, 1, 3, 16, 1.f, A.data(), 16, x.data(), 1, 0.f, y.data(), 1);
        EXPECT_TRUE(std::isnan(y[0])) << level;
    }
}

TEST(FaceIm2col, MatchesDefinitionWithPadStrideDilation) {
    struct Row {
        const char* name;
        int C, H, W, kh, kw, ph, pw, sh, sw, dh, dw;
    };
    const Row rows[] = {{"pad1", 2, 4, 4, 3, 3, 1, 1, 1, 1, 1, 1},
                        {"stride2Odd", 3, 7, 9, 3, 3, 1, 1, 2, 2, 1, 1},
                        {"dilated", 1, 9, 8, 3, 3, 2, 2, 1, 1, 2, 2},
                        {"rect", 2, 13, 5, 5, 1, 2, 0, 1, 3, 1, 1},
                        {"padWiderThanImage", 1, 3, 2, 3, 5, 1, 4, 1, 1, 1, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A dilated kernel spans (kh - 1) * dh + 1 pixels. For stride2Odd the height is (7 + 2 - 2
        // - 1) / 2 + 1 = 4 and the width (9 + 2 - 2 - 1) / 2 + 1 = 5.
        const int oh = (r.H + 2 * r.ph - (r.kh - 1) * r.dh - 1) / r.sh + 1;
        const int ow = (r.W + 2 * r.pw - (r.kw - 1) * r.dw - 1) / r.sw + 1;
        const auto img = randoms(size_t(r.C) * r.H * r.W, 11);
        // The fill of -7 is neither padding nor a possible pixel, as pixels lie between -1 and 1,
        // so an unwritten cell is noticed.
        std::vector<float> cols(size_t(r.C) * r.kh * r.kw * oh * ow, -7.f);
        im2col(r.C, r.H, r.W, r.kh, r.kw, r.ph, r.pw, r.sh, r.sw, r.dh, r.dw, oh, ow, img.data(), cols.data());
        // at advances in storage order: one row of oh * ow values per channel and kernel position,
        // with the output x running fastest.
        size_t at = 0;
        for (int c = 0; c < r.C; ++c)
            for (int ky = 0; ky < r.kh; ++ky)
                for (int kx = 0; kx < r.kw; ++kx)
                    for (int oy = 0; oy < oh; ++oy)
                        for (int ox = 0; ox < ow; ++ox, ++at) {
                            // Positions outside the image count as zero. In stride2Odd the last
                            // output row with the last kernel row gives 3 * 2 - 1 + 2 = 7, one
                            // past the height of 7.
                            const int iy = oy * r.sh - r.ph + ky * r.dh, ix = ox * r.sw - r.pw + kx * r.dw;
                            const float want = (iy >= 0 && iy < r.H && ix >= 0 && ix < r.W)
                                                   ? img[(size_t(c) * r.H + iy) * r.W + ix]
                                                   : 0.f;
                            ASSERT_EQ(cols[at], want) << at;
                        }
    }
}

TEST(FaceBias, RowAndColumnForms) {
    std::vector<float> d(3 * 5, 1.f);
    const float rb[3] = {1, 2, 3}, cb[5] = {10, 20, 30, 40, 50};
    add_row_bias(3, 5, rb, d.data());
    add_column_bias(3, 5, cb, d.data());
    // Both biases add to what is already there: row 1, column 2 becomes 1 + 2 + 30 = 33.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 5; ++j) EXPECT_EQ(d[i * 5 + j], 1.f + rb[i] + cb[j]);
    std::vector<float> e(2 * 3, 0.f);
    add_row_bias(2, 3, rb, e.data());
    EXPECT_EQ(e[5], 2.f);
}

TEST(FacePrelu, AvxAndFmaFormsMatchScalarDefinition) {
    if (ProbeProcessorLevel() < kLevelAvx) GTEST_SKIP() << "no AVX";
    for (int spatial : {7, 8, 13, 127}) {
        for (bool shared : {false, true}) {
            const int num = 2, C = 3;
            auto in = randoms(size_t(num) * C * spatial, 12);
            const float slopes[3] = {0.25f, -0.5f, 2.f};
            std::vector<float> a(in.size()), f(in.size());
            prelu_avx(shared, num, C, spatial, in.data(), slopes, a.data());
            // Without FMA support f copies a, so the shared checks below still hold without
            // running the instruction.
            if (ProbeProcessorLevel() >= kLevelFma) prelu_fma(shared, num, C, spatial, in.data(), slopes, f.data());
            else f = a;
            for (size_t i = 0; i < in.size(); ++i) {
                // Channels repeat per image: with spatial 7, element 23 lies in plane 23 / 7 = 3,
                // which is channel 0 of the second image.
                const float s = shared ? slopes[0] : slopes[(i / spatial) % C];
                const float want = in[i] > 0 ? in[i] : s * in[i];
                EXPECT_NEAR(a[i], want, 1e-6);
                EXPECT_NEAR(f[i], want, 1e-6);
            }
            // In place gives the same values.
            prelu_avx(shared, num, C, spatial, in.data(), slopes, in.data());
            EXPECT_EQ(0, std::memcmp(in.data(), a.data(), a.size() * 4));
        }
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Nine values fill one eight-float vector and leave one for the tail, so out[0] and out[8]
    // look at both parts.
    std::vector<float> v(9, nan), out(9);
    const float s = 0.5f;
    prelu_avx(true, 1, 1, 9, v.data(), &s, out.data());
    EXPECT_TRUE(std::isnan(out[0]));
    EXPECT_TRUE(std::isnan(out[8]));
}

TEST(FaceTimeOfDay, WholeMilliseconds) {
    int32_t t[2];
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(time_of_day(t, nullptr), 0);
        EXPECT_EQ(t[1] % 1000, 0);
        EXPECT_LT(t[1], 1000000);
        EXPECT_GE(t[1], 0);
    }
    // The clock may tick between the two calls, hence the tolerance of two seconds.
    EXPECT_NEAR(double(t[0]), double(std::time(nullptr)), 2.0);
}

}  // namespace
