// Direct convolution, AVX members (built with -mavx): product rounded, then added.
#define VQ_MADD(a, b, c) _mm256_add_ps((c), _mm256_mul_ps((a), (b)))
#include "facesdk/kernels/direct_x86_body.h"
#include "facesdk/kernels/kernels.h"

namespace vexa {
void ConvDirectAvx(int W, int H, int cin, int kw, int kh, int Wo, int Ho, int cout, int padw, int padh,
                   const float* in, const float* packed, const float* bias, float* out, void* ws) {
    (void)kh;
    directDriver(W, H, cin, kw, Wo, Ho, cout, padw, padh, in, packed, bias, out, static_cast<float*>(ws));
}
}  // namespace vexa
