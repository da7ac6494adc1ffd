// FMA family of the matrix product (built with -mavx -mfma).
#include "facesdk/kernels/kernels.h"
#include "facesdk/kernels/sgemm_body.h"

#define VQ_MADD(a, b, c) _mm256_fmadd_ps((a), (b), (c))
#include "facesdk/kernels/sgemm_x86_family.h"

namespace vexa::sgemm {
void runFma(const Operands& o, float* ws) { driver<X86Family>(o, ws); }
}  // namespace vexa::sgemm
