// FMA family of the matrix product (built with -mavx -mfma).
#include "facesdk/kernels/kernels.h"
#include "facesdk/kernels/sgemm_body.h"

#define VQ_MADD(a, b, c) _mm256_fmadd_ps((a), (b), (c))
#include "facesdk/kernels/sgemm_x86_family.h"

namespace vexa::detail {
void gemm_fma(int transA, int transB, int M, int N, int K, float alpha, const float* A, int lda, const float* B,
              int ldb, float beta, float* C, int ldc, float* ws) {
    sgemm::driver<X86Family>(transA, transB, M, N, K, alpha, A, lda, B, ldb, beta, C, ldc, ws);
}
void gemm_packed_fma(bool packedA, int transA, int transB, int M, int N, int K, float alpha, const float* A, int lda,
                    const float* B, int ldb, float beta, float* C, int ldc, bool transposedC,
                    const GemmPanelSource* source, float* ws) {
    sgemm::driverPacked<X86Family>(packedA, transA, transB, M, N, K, alpha, A, lda, B, ldb, beta, C, ldc,
                                   transposedC, source, ws);
}
}  // namespace vexa::detail
