// Matrix-vector product: the reference path and the level dispatch.
#include <cstdlib>

#include "facesdk/kernels/kernels.h"

namespace vexa {

// trans 1 takes the dot product of each row with x and fills M outputs; trans 0 does so for each
// column and fills N. Any other value leaves y as it was, and the return is 0 in every case.
int gemv_reference(int trans, int M, int N, float alpha, const float* A, int lda, const float* x, int incx,
                   float beta, float* y, int incy) {
    if (trans == 1) {
        for (int i = 0; i < M; ++i) {
            const float* a = A + size_t(i) * lda;
            float s = 0.f;
            int j = 0;
            // Four steps per pass, but still one running sum in index order, so the unrolling does
            // not change the rounding.
            for (; j + 4 <= N; j += 4) {
                s = s + a[j] * x[size_t(j) * incx];
                s = s + a[j + 1] * x[size_t(j + 1) * incx];
                s = s + a[j + 2] * x[size_t(j + 2) * incx];
                s = s + a[j + 3] * x[size_t(j + 3) * incx];
            }
            for (; j < N; ++j) s = s + a[j] * x[size_t(j) * incx];
            float& out = y[size_t(i) * incy];
            // y is read even when beta is 0, so it must hold finite values: a NaN there would stay
            // in the result.
            out = out * beta + s * alpha;
        }
    } else if (trans == 0) {
        for (int j = 0; j < N; ++j) {
            float s = 0.f;
            int i = 0;
            for (; i + 4 <= M; i += 4) {
                s = s + A[size_t(i) * lda + j] * x[size_t(i) * incx];
                s = s + A[size_t(i + 1) * lda + j] * x[size_t(i + 1) * incx];
                s = s + A[size_t(i + 2) * lda + j] * x[size_t(i + 2) * incx];
                s = s + A[size_t(i + 3) * lda + j] * x[size_t(i + 3) * incx];
            }
            for (; i < M; ++i) s = s + A[size_t(i) * lda + j] * x[size_t(i) * incx];
            float& out = y[size_t(j) * incy];
            out = out * beta + s * alpha;
        }
    }
    return 0;
}

int gemv(int level, int trans, int M, int N, float alpha, const float* A, int lda, const float* x, int incx,
         float beta, float* y, int incy) {
    // The vector kernels take no strides: they step from row to row by N and read x and y as dense
    // arrays, hence all three conditions.
    const bool vector = (level == kLevelAvx || level == kLevelFma) && incx == 1 && incy == 1 && lda == N;
    if (vector && trans == 1) {
        if (level == kLevelAvx) detail::gemv_rows_avx(M, N, alpha, A, x, beta, y);
        else detail::gemv_rows_fma(M, N, alpha, A, x, beta, y);
        return 0;
    }
    if (vector && trans == 0) {
        // The scratch row; without it the reference path serves.
        float* s = static_cast<float*>(std::aligned_alloc(32, (size_t(N) * 4 + 31) / 32 * 32 + 32));
        // aligned_alloc wants a size that is a multiple of the alignment: N = 10 needs 40 bytes,
        // rounds up to 64 and asks for 96. The aligned loads and stores in the column kernels
        // depend on this boundary.
        if (s) {
            if (level == kLevelAvx) detail::gemv_cols_avx(M, N, alpha, A, x, beta, y, s);
            else detail::gemv_cols_fma(M, N, alpha, A, x, beta, y, s);
            std::free(s);
            return 0;
        }
    }
    // Also reached for the other levels, for strided data and for a trans value other than 0 or 1.
    return gemv_reference(trans, M, N, alpha, A, lda, x, incx, beta, y, incy);
}

}  // namespace vexa
