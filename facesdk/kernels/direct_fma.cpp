// Direct convolution, FMA members (built with -mavx -mfma): one fused step per product.
#define VQ_MADD(a, b, c) _mm256_fmadd_ps((a), (b), (c))
// Takes (p, s, m) and gives s * m + p in one rounding, so the sum p moves to the last operand of
// the fused step.
#define VQ_PRELU(p, s, m) _mm256_fmadd_ps((s), (m), (p))
#include "facesdk/kernels/direct_x86_body.h"
#include "facesdk/kernels/direct_tiles_x86_body.h"
#include "facesdk/kernels/kernels.h"

namespace vexa {
// kh is dropped because the driver takes kw as the side of a square kernel, and runs its 5x5 code
// for any side but 3.
void ConvDirectFma(int W, int H, int cin, int kw, int kh, int Wo, int Ho, int cout, int padw, int padh,
                   const float* in, const float* packed, const float* bias, float* out, void* ws) {
    (void)kh;
    directDriver(W, H, cin, kw, Wo, Ho, cout, padw, padh, in, packed, bias, out, static_cast<float*>(ws));
}

void ConvTilesFma(const ConvTilesShape& s, const float* in, const float* packed, const float* bias, float* out,
                  void* ws) {
    convTilesDriver(s, in, packed, bias, out, static_cast<float*>(ws));
}
}  // namespace vexa
