// AVX matrix-vector kernels (built with -mavx).
#define VQ_MADD(a, b, c) _mm256_add_ps(_mm256_mul_ps((a), (b)), (c))
#include "facesdk/kernels/gemv_x86_body.h"
#include "facesdk/kernels/kernels.h"

namespace vexa::detail {
// Rows of A must be dense, N floats apart; x and y need no alignment.
void gemv_rows_avx(int M, int N, float alpha, const float* A, const float* x, float beta, float* y) {
    rowsBody(M, N, alpha, A, x, beta, y);
}
// s is overwritten: N floats on a 32-byte boundary, which the caller owns.
void gemv_cols_avx(int M, int N, float alpha, const float* A, const float* x, float beta, float* y, float* s) {
    colsBody(M, N, alpha, A, x, beta, y, s);
}
}  // namespace vexa::detail
