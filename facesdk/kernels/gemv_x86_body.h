// 256-bit matrix-vector kernels; VQ_MADD selects rounded (AVX) or fused (FMA)
// steps. Included only by the ISA files gemv_avx.cpp and gemv_fma.cpp.
#pragma once

#include <immintrin.h>

#include <cstring>

namespace vexa {
namespace {

// Adds the lanes strictly from 0 to 7. Float addition depends on order, so a pairwise horizontal
// add could change the last bits.
inline float laneSum(__m256 v) {
    alignas(32) float l[8];
    _mm256_store_ps(l, v);
    float s = l[0];
    for (int i = 1; i < 8; ++i) s = s + l[i];
    return s;
}

inline float rowDot(int N, const float* a, const float* x) {
    __m256 acc = _mm256_setzero_ps();
    int j = 0;
    // The bound is strict, so at least one element is left to the scalar tail: N = 16 makes one
    // vector step and eight scalar ones, N = 17 makes two and one. Using <= would change the order
    // of the sum and so its rounding.
    for (; j < N - 8; j += 8) acc = VQ_MADD(_mm256_loadu_ps(a + j), _mm256_loadu_ps(x + j), acc);
    float s = laneSum(acc);
    for (; j < N; ++j) s = s + a[j] * x[j];
    return s;
}

// Eight rows at a time: eight independent sums keep the fused steps busy
// where the weights come from cache. Each row sums as rowDot does.
inline void rows8(int N, float alpha, const float* A, const float* x, float beta, float* y) {
    // One accumulator per row. A fused step takes several cycles to finish, and independent sums
    // let the next step start without waiting for it.
    __m256 s[8];
    for (int r = 0; r < 8; ++r) s[r] = _mm256_setzero_ps();
    int j = 0;
    for (; j < N - 8; j += 8) {
        const __m256 xv = _mm256_loadu_ps(x + j);
        for (int r = 0; r < 8; ++r) s[r] = VQ_MADD(_mm256_loadu_ps(A + size_t(r) * N + j), xv, s[r]);
    }
    for (int r = 0; r < 8; ++r) {
        const float b = beta * y[r];
        const float* a = A + size_t(r) * N;
        float v = laneSum(s[r]);
        // The tail continues from the lane total at the column where the vector loop stopped, in
        // the same order as rowDot.
        for (int k = j; k < N; ++k) v = v + a[k] * x[k];
        y[r] = alpha * v + b;
    }
}

inline void rowsBody(int M, int N, float alpha, const float* A, const float* x, float beta, float* y) {
    int i = 0;
    // Strict bounds again, so full groups can fall through to smaller ones: M = 16 runs eight rows
    // here, four in the next loop and the last four singly. The grouping does not alter the steps
    // of a row's sum.
    for (; i < M - 8; i += 8) rows8(N, alpha, A + size_t(i) * N, x, beta, y + i);
    for (; i < M - 4; i += 4) {
        const float b0 = beta * y[i], b1 = beta * y[i + 1], b2 = beta * y[i + 2], b3 = beta * y[i + 3];
        const float* a0 = A + size_t(i) * N;
        const float* a1 = a0 + N;
        const float* a2 = a1 + N;
        const float* a3 = a2 + N;
        __m256 s0 = _mm256_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
        int j = 0;
        for (; j < N - 8; j += 8) {
            const __m256 xv = _mm256_loadu_ps(x + j);
            s0 = VQ_MADD(_mm256_loadu_ps(a0 + j), xv, s0);
            s1 = VQ_MADD(_mm256_loadu_ps(a1 + j), xv, s1);
            s2 = VQ_MADD(_mm256_loadu_ps(a2 + j), xv, s2);
            s3 = VQ_MADD(_mm256_loadu_ps(a3 + j), xv, s3);
        }
        // Lanes are folded before the tail is added, which keeps these four rows in step with the
        // other row paths.
        float r0 = laneSum(s0), r1 = laneSum(s1), r2 = laneSum(s2), r3 = laneSum(s3);
        for (int k = j; k < N; ++k) {
            r0 = r0 + a0[k] * x[k];
            r1 = r1 + a1[k] * x[k];
            r2 = r2 + a2[k] * x[k];
            r3 = r3 + a3[k] * x[k];
        }
        y[i] = alpha * r0 + b0;
        y[i + 1] = alpha * r1 + b1;
        y[i + 2] = alpha * r2 + b2;
        y[i + 3] = alpha * r3 + b3;
    }
    for (; i < M; ++i) {
        const float b = beta * y[i];
        y[i] = alpha * rowDot(N, A + size_t(i) * N, x) + b;
    }
}

// Computes alpha * (x times A) + beta * y by adding scaled rows into s, so A is read along its
// rows and not down its columns. y is touched only in the final pass.
inline void colsBody(int M, int N, float alpha, const float* A, const float* x, float beta, float* y, float* s) {
    std::memset(s, 0, sizeof(float) * size_t(N));
    int i = 0;
    // M = 8 takes one group of four here and leaves the other four rows to the single-row loop.
    for (; i < M - 4; i += 4) {
        const float* a0 = A + size_t(i) * N;
        const float* a1 = a0 + N;
        const float* a2 = a1 + N;
        const float* a3 = a2 + N;
        const __m256 x0 = _mm256_set1_ps(x[i]), x1 = _mm256_set1_ps(x[i + 1]);
        const __m256 x2 = _mm256_set1_ps(x[i + 2]), x3 = _mm256_set1_ps(x[i + 3]);
        int j = 0;
        for (; j < N - 8; j += 8) {
            // Each stretch of s is loaded and stored once for four rows. The products are added to
            // it one after another, in row order.
            __m256 v = _mm256_load_ps(s + j);
            v = VQ_MADD(x0, _mm256_loadu_ps(a0 + j), v);
            v = VQ_MADD(x1, _mm256_loadu_ps(a1 + j), v);
            v = VQ_MADD(x2, _mm256_loadu_ps(a2 + j), v);
            v = VQ_MADD(x3, _mm256_loadu_ps(a3 + j), v);
            _mm256_store_ps(s + j, v);
        }
        // Unlike the vector part, the tail first adds the four products together, row i + 1 before
        // row i, and only then adds them to s. Reordering the terms can change the last bits of
        // these columns.
        for (; j < N; ++j) s[j] = s[j] + (x[i + 1] * a1[j] + x[i] * a0[j] + x[i + 2] * a2[j] + x[i + 3] * a3[j]);
    }
    for (; i < M; ++i) {
        const float* a = A + size_t(i) * N;
        const __m256 xv = _mm256_set1_ps(x[i]);
        int j = 0;
        // Same strict bound as above, so the same columns go to the vector and scalar parts in
        // both row loops.
        for (; j < N - 8; j += 8) _mm256_store_ps(s + j, VQ_MADD(xv, _mm256_loadu_ps(a + j), _mm256_load_ps(s + j)));
        for (; j < N; ++j) s[j] = s[j] + x[i] * a[j];
    }
    int j = 0;
    const __m256 av = _mm256_set1_ps(alpha), bv = _mm256_set1_ps(beta);
    // Here the bound does admit a last full vector: N = 16 takes two steps. Each element is
    // computed on its own, so no summing order is at stake. s is loaded aligned, y unaligned.
    for (; j + 8 <= N; j += 8)
        _mm256_storeu_ps(y + j, _mm256_add_ps(_mm256_mul_ps(av, _mm256_load_ps(s + j)),
                                              _mm256_mul_ps(bv, _mm256_loadu_ps(y + j))));
    // Handles the last N % 8 elements; as in the vector loop, y is read even when beta is 0.
    for (; j < N; ++j) y[j] = alpha * s[j] + beta * y[j];
}

}  // namespace
}  // namespace vexa
