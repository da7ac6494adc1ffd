// AVX family of the matrix product (built with -mavx).
#include "facesdk/kernels/kernels.h"
#include "facesdk/kernels/sgemm_body.h"

#define VQ_MADD(a, b, c) _mm256_add_ps((c), _mm256_mul_ps((a), (b)))
#include "facesdk/kernels/sgemm_x86_family.h"

namespace vexa::sgemm {
void runAvx(const Operands& o, float* ws) { driver<X86Family>(o, ws); }
}  // namespace vexa::sgemm
