// SSE family of the matrix product: 4-float vectors, one row per kernel step,
// product rounded before it is added. Also the level dispatch of gemm.
#include <xmmintrin.h>

#include <algorithm>

#include "facesdk/kernels/kernels.h"
#include "facesdk/kernels/sgemm_body.h"

namespace vexa {
namespace {

struct SseFamily {
    template <int W>
    static inline void body(int R, int t, const float* a, const float* b, float* c) {
        constexpr int V = W / 4;
        for (int y = 0; y < R; ++y) {
            const float* ar = a + y * t;
            float* cr = c + y * W;
            __m128 acc[V];
            #pragma GCC unroll 16
            for (int v = 0; v < V; ++v) acc[v] = _mm_load_ps(cr + 4 * v);
            #pragma GCC unroll 4
            for (int q = 0; q < t; ++q) {
                const __m128 av = _mm_set1_ps(ar[q]);
                const float* br = b + q * W;
                #pragma GCC unroll 16
                for (int v = 0; v < V; ++v) acc[v] = _mm_add_ps(acc[v], _mm_mul_ps(av, _mm_load_ps(br + 4 * v)));
            }
            #pragma GCC unroll 16
            for (int v = 0; v < V; ++v) _mm_store_ps(cr + 4 * v, acc[v]);
        }
    }
    template <int W>
    static void kernel(int R, int t, const float* a, const float* b, float* c) { body<W>(R, t, a, b, c); }
    static void full(int R, const float* a, const float* b, float* c) { body<48>(R, 48, a, b, c); }
};

}  // namespace

namespace detail {
void gemm_sse(int transA, int transB, int M, int N, int K, float alpha, const float* A, int lda, const float* B,
              int ldb, float beta, float* C, int ldc, float* ws) {
    sgemm::driver<SseFamily>(transA, transB, M, N, K, alpha, A, lda, B, ldb, beta, C, ldc, ws);
}
void gemm_packed_sse(bool packedA, int transA, int transB, int M, int N, int K, float alpha, const float* A, int lda,
                     const float* B, int ldb, float beta, float* C, int ldc, bool transposedC,
                    const GemmPanelSource* source, float* ws) {
    sgemm::driverPacked<SseFamily>(packedA, transA, transB, M, N, K, alpha, A, lda, B, ldb, beta, C, ldc,
                                   transposedC, source, ws);
}
}  // namespace detail

int gemm_workspace_bytes() { return 903168 * 4; }

int gemm(int level, int transA, int transB, int M, int N, int K, float alpha, const float* A, int lda,
         const float* B, int ldb, float beta, float* C, int ldc, void* workspace) {
    float* ws = static_cast<float*>(workspace);
    if (level == kLevelAvx) detail::gemm_avx(transA, transB, M, N, K, alpha, A, lda, B, ldb, beta, C, ldc, ws);
    else if (level == kLevelFma) detail::gemm_fma(transA, transB, M, N, K, alpha, A, lda, B, ldb, beta, C, ldc, ws);
    else detail::gemm_sse(transA, transB, M, N, K, alpha, A, lda, B, ldb, beta, C, ldc, ws);
    return 0;
}

}  // namespace vexa

namespace vexa {

namespace {
// Product columns a family pays for: tiles of 48, the last one rounded up to
// a multiple of 8; a tile narrower than 32 keeps too few sums in flight to
// run at full speed and costs like one of 32.
long long columnCost(int cols) {
    long long cost = 0;
    for (int c = 0; c < cols; c += 48) cost += std::max(32, std::min(48, (cols - c + 7) / 8 * 8));
    return cost;
}
}  // namespace

int gemm_weight_layout(int M, int N) {
    const long long plain = (M + 1) / 2 * 2 * columnCost(N);
    const long long transposed = (N + 1) / 2 * 2 * columnCost(M);
    // The transposed product gathers its left operand column by column, so
    // it has to save a good share of the product to pay for that.
    return transposed * 100 < plain * 85 ? kGemmWeightsRight : kGemmWeightsLeft;
}

size_t gemm_packed_weight_bytes(int layout, int M, int K) {
    (void)layout;   // W^T packed by column blocks of M takes as much room as W by row blocks
    return sizeof(float) * sgemm::wholeFloats(M, K);
}

void gemm_pack_weights(int layout, int M, int K, const float* W, float* packed) {
    if (layout == kGemmWeightsRight) sgemm::packBWhole(0, W, K, K, M, packed);
    else sgemm::packAWhole(1, W, K, M, K, packed);
}

int gemm_packed(int level, int layout, int M, int N, int K, const float* packed, const float* X, int ldx, float* C,
                int ldc, void* workspace) {
    float* ws = static_cast<float*>(workspace);
    auto run = [&](auto fn) {
        if (layout == kGemmWeightsRight)
            fn(false, 0, 0, N, M, K, 1.f, X, ldx, packed, K, 0.f, C, ldc, true, nullptr, ws);
        else
            fn(true, 1, 1, M, N, K, 1.f, packed, K, X, ldx, 0.f, C, ldc, false, nullptr, ws);
    };
    if (level == kLevelAvx) run(detail::gemm_packed_avx);
    else if (level == kLevelFma) run(detail::gemm_packed_fma);
    else run(detail::gemm_packed_sse);
    return 0;
}

int gemm_packed_source(int level, int M, int N, int K, const float* packed, const GemmPanelSource& source, float* C,
                       int ldc, void* workspace) {
    float* ws = static_cast<float*>(workspace);
    auto fn = level == kLevelAvx   ? detail::gemm_packed_avx
              : level == kLevelFma ? detail::gemm_packed_fma
                                   : detail::gemm_packed_sse;
    fn(true, 1, 1, M, N, K, 1.f, packed, K, nullptr, 0, 0.f, C, ldc, false, &source, ws);
    return 0;
}

}  // namespace vexa
