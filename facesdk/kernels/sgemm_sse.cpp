// SSE family of the matrix product: 4-float vectors, one row per kernel step,
// product rounded before it is added. Also the level dispatch of gemm.
#include <xmmintrin.h>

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
