// 256-bit micro-kernel of the matrix product: a tile of up to 6 rows x 16
// columns of C in 12 vector sums, two B vectors and six broadcast A values
// per depth step. VQ_MADD decides between a rounded product plus add (AVX)
// and a fused step (FMA). Included only by sgemm_avx.cpp and sgemm_fma.cpp.
#pragma once

#include <immintrin.h>

#include <cstddef>

namespace vexa {
namespace {

struct X86Family {
    // R rows of C (row stride ldc) from a 6-row A micro-panel and a 16-column
    // B micro-panel of depth d; load: continue the sums already in C; scale:
    // multiply the finished sums by alpha before they are stored.
    template <int R>
    static inline void tile(int d, const float* a, const float* b, float* c, size_t ldc, bool load, bool scale,
                            float alpha) {
        __m256 s0[R], s1[R];
        #pragma GCC unroll 6
        for (int r = 0; r < R; ++r) {
            if (load) {
                s0[r] = _mm256_loadu_ps(c + r * ldc);
                s1[r] = _mm256_loadu_ps(c + r * ldc + 8);
            } else {
                s0[r] = _mm256_setzero_ps();
                s1[r] = _mm256_setzero_ps();
            }
        }
        #pragma GCC unroll 4
        for (int k = 0; k < d; ++k) {
            const __m256 b0 = _mm256_load_ps(b + 16 * k), b1 = _mm256_load_ps(b + 16 * k + 8);
            #pragma GCC unroll 6
            for (int r = 0; r < R; ++r) {
                const __m256 av = _mm256_broadcast_ss(a + 6 * k + r);
                s0[r] = VQ_MADD(av, b0, s0[r]);
                s1[r] = VQ_MADD(av, b1, s1[r]);
            }
        }
        if (scale) {
            const __m256 al = _mm256_set1_ps(alpha);
            #pragma GCC unroll 6
            for (int r = 0; r < R; ++r) {
                s0[r] = _mm256_mul_ps(al, s0[r]);
                s1[r] = _mm256_mul_ps(al, s1[r]);
            }
        }
        #pragma GCC unroll 6
        for (int r = 0; r < R; ++r) {
            _mm256_storeu_ps(c + r * ldc, s0[r]);
            _mm256_storeu_ps(c + r * ldc + 8, s1[r]);
        }
    }
};

}  // namespace
}  // namespace vexa
