// 256-bit micro-kernels of the matrix product, two rows per step; VQ_MADD
// decides between a rounded product plus add (AVX) and a fused step (FMA).
// Included only by sgemm_avx.cpp and sgemm_fma.cpp.
#pragma once

#include <immintrin.h>

namespace vexa {
namespace {

struct X86Family {
    template <int W>
    static inline void body(int R, int t, const float* a, const float* b, float* c) {
        constexpr int V = W / 8;
        for (int y = 0; y < R; y += 2) {
            const float* a0 = a + y * t;
            const float* a1 = a0 + t;
            float* c0 = c + y * W;
            float* c1 = c0 + W;
            __m256 acc0[V], acc1[V];
            #pragma GCC unroll 16
            for (int v = 0; v < V; ++v) {
                acc0[v] = _mm256_load_ps(c0 + 8 * v);
                acc1[v] = _mm256_load_ps(c1 + 8 * v);
            }
            #pragma GCC unroll 4
            for (int q = 0; q < t; ++q) {
                const __m256 v0 = _mm256_broadcast_ss(a0 + q);
                const __m256 v1 = _mm256_broadcast_ss(a1 + q);
                const float* br = b + q * W;
                #pragma GCC unroll 16
                for (int v = 0; v < V; ++v) {
                    const __m256 bv = _mm256_load_ps(br + 8 * v);
                    acc0[v] = VQ_MADD(v0, bv, acc0[v]);
                    acc1[v] = VQ_MADD(v1, bv, acc1[v]);
                }
            }
            #pragma GCC unroll 16
            for (int v = 0; v < V; ++v) {
                _mm256_store_ps(c0 + 8 * v, acc0[v]);
                _mm256_store_ps(c1 + 8 * v, acc1[v]);
            }
        }
    }
    template <int W>
    static void kernel(int R, int t, const float* a, const float* b, float* c) { body<W>(R, t, a, b, c); }
    static void full(int R, const float* a, const float* b, float* c) { body<48>(R, 48, a, b, c); }
};

}  // namespace
}  // namespace vexa
