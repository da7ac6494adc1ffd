// FMA matrix-vector kernels (built with -mavx -mfma).
#define VQ_MADD(a, b, c) _mm256_fmadd_ps((a), (b), (c))
#include "facesdk/kernels/gemv_x86_body.h"
#include "facesdk/kernels/kernels.h"

namespace vexa::detail {
// Same contract as the AVX member, but vector steps round once per product, so last bits can
// differ.
void gemv_rows_fma(int M, int N, float alpha, const float* A, const float* x, float beta, float* y) {
    rowsBody(M, N, alpha, A, x, beta, y);
}
// s must be 32-byte aligned with room for N floats; its old contents are ignored.
void gemv_cols_fma(int M, int N, float alpha, const float* A, const float* x, float beta, float* y, float* s) {
    colsBody(M, N, alpha, A, x, beta, y, s);
}
}  // namespace vexa::detail
