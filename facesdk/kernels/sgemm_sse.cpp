// SSE family of the matrix product: 4-float vectors, product rounded before
// it is added. Also the level dispatch of gemm and the packed-weight entries.
#include <xmmintrin.h>

#include <algorithm>

#include "facesdk/kernels/kernels.h"
#include "facesdk/kernels/sgemm_body.h"

namespace vexa {
namespace {

// Computes the matrix product with 128-bit vectors and directs the public gemm calls to one of
// three instruction families. gemm, gemm_packed and gemm_packed_source put their arguments into an
// Operands and hand it to run, which picks the family by level; the driver template does the rest
// with that family's tile. Weights packed ahead depend on a layout: the value from
// gemm_weight_layout has to be the same when sizing the buffer, packing it and multiplying with
// it.
struct SseFamily {
    // Two rows at a time (8 vector sums), the same sums as the 256-bit kernel.
    template <int Rows>
    static inline void pair(int d, const float* a, const float* b, float* c, size_t ldc, bool load, bool scale,
                            float alpha) {
        __m128 s[Rows][4];
        for (int r = 0; r < Rows; ++r)
            for (int v = 0; v < 4; ++v) s[r][v] = load ? _mm_loadu_ps(c + r * ldc + 4 * v) : _mm_setzero_ps();
        #pragma GCC unroll 2
        // A advances 6 floats per depth step whatever Rows is, because its micro-panel holds 6
        // rows. That is why tile can pass a + r and still reach the right rows at every k.
        for (int k = 0; k < d; ++k) {
            const float* br = b + 16 * k;
            // These loads need b on a 16-byte boundary, while C goes through unaligned loads and
            // stores and may start anywhere.
            const __m128 b0 = _mm_load_ps(br), b1 = _mm_load_ps(br + 4), b2 = _mm_load_ps(br + 8),
                         b3 = _mm_load_ps(br + 12);
            for (int r = 0; r < Rows; ++r) {
                const __m128 av = _mm_set1_ps(a[6 * k + r]);
                s[r][0] = _mm_add_ps(s[r][0], _mm_mul_ps(av, b0));
                s[r][1] = _mm_add_ps(s[r][1], _mm_mul_ps(av, b1));
                s[r][2] = _mm_add_ps(s[r][2], _mm_mul_ps(av, b2));
                s[r][3] = _mm_add_ps(s[r][3], _mm_mul_ps(av, b3));
            }
        }
        // alpha multiplies the whole sum, including what was loaded from C. If the depth is split
        // over several calls, scale belongs to the last one: scaling twice with alpha 2 would give
        // the first part a factor of 4.
        const __m128 al = _mm_set1_ps(alpha);
        for (int r = 0; r < Rows; ++r)
            for (int v = 0; v < 4; ++v) _mm_storeu_ps(c + r * ldc + 4 * v, scale ? _mm_mul_ps(al, s[r][v]) : s[r][v]);
    }
    template <int R>
    static inline void tile(int d, const float* a, const float* b, float* c, size_t ldc, bool load, bool scale,
                            float alpha) {
        int r = 0;
        // With R = 5 this runs rows 0-1 and 2-3, and the single-row call below takes row 4.
        for (; r + 2 <= R; r += 2) pair<2>(d, a + r, b, c + r * ldc, ldc, load, scale, alpha);
        if (r < R) pair<1>(d, a + r, b, c + r * ldc, ldc, load, scale, alpha);
    }
};

}  // namespace

namespace sgemm {
void runSse(const Operands& o, float* ws) { driver<SseFamily>(o, ws); }
}  // namespace sgemm

namespace {
void run(int level, const sgemm::Operands& o, void* workspace) {
    float* ws = static_cast<float*>(workspace);
    // Any level other than these two ends in the SSE family.
    if (level == kLevelAvx) sgemm::runAvx(o, ws);
    else if (level == kLevelFma) sgemm::runFma(o, ws);
    else sgemm::runSse(o, ws);
}
}  // namespace

int gemm_workspace_bytes() { return 903168 * 4; }

int gemm(int level, int transA, int transB, int M, int N, int K, float alpha, const float* A, int lda,
         const float* B, int ldb, float beta, float* C, int ldc, void* workspace) {
    run(level, {transA, transB, M, N, K, alpha, A, lda, B, ldb, beta, C, ldc, false, false, nullptr, false},
        workspace);
    return 0;
}

namespace {
// Product columns paid for: micro-panels of 16 columns, the last one padded.
long long columnCost(int cols) { return (cols + 15) / 16 * 16LL; }
}  // namespace

int gemm_weight_layout(int M, int N) {
    // A lone row is charged as two. For M = 64, N = 17 the plain cost is 64 * 32 = 2048 and the
    // transposed one 17 * 64 = 1088; 108800 < 174080 selects the right layout.
    const long long plain = std::max(M, 2) * columnCost(N);
    const long long transposed = std::max(N, 2) * columnCost(M);
    // The transposed product goes through the accumulation tiles and writes
    // C transposed, so it has to save a good share of the product.
    return transposed * 100 < plain * 85 ? kGemmWeightsRight : kGemmWeightsLeft;
}

size_t gemm_packed_weight_bytes(int layout, int M, int K) {
    return sizeof(float) * (layout == kGemmWeightsRight ? sgemm::wholeBFloats(M, K) : sgemm::wholeAFloats(M, K));
}

void gemm_pack_weights(int layout, int M, int K, const float* W, float* packed) {
    if (layout == kGemmWeightsRight) sgemm::packBWhole(0, W, K, K, M, packed);
    else sgemm::packAWhole(1, W, K, M, K, packed);
}

int gemm_packed(int level, int layout, int M, int N, int K, const float* packed, const float* X, int ldx, float* C,
                int ldc, void* workspace) {
    // On the right, the weights act as B and X as A, so M and N trade places in the operands.
    if (layout == kGemmWeightsRight)
        run(level, {0, 0, N, M, K, 1.f, X, ldx, packed, K, 0.f, C, ldc, false, true, nullptr, true}, workspace);
    else
        run(level, {1, 1, M, N, K, 1.f, packed, K, X, ldx, 0.f, C, ldc, true, false, nullptr, false}, workspace);
    return 0;
}

int gemm_packed_source(int level, int M, int N, int K, const float* packed, const GemmPanelSource& source, float* C,
                       int ldc, void* workspace) {
    // B is null with stride 0 here because its data comes through source instead.
    run(level, {1, 1, M, N, K, 1.f, packed, K, nullptr, 0, 0.f, C, ldc, true, false, &source, false}, workspace);
    return 0;
}

}  // namespace vexa
