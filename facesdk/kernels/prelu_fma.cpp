// PReLU, FMA form (built with -mavx -mfma): fused slope*min(0,x) + max(0,x).
#define VQ_PRELU(p, s, m) _mm256_fmadd_ps((s), (m), (p))
#include "facesdk/kernels/kernels.h"
#include "facesdk/kernels/prelu_x86_body.h"

namespace vexa {
void prelu_fma(bool shared, int num, int channels, int spatial, const float* in, const float* slope, float* out) {
    preluBody(shared, num, channels, spatial, in, slope, out);
}
void prelu_range_fma(int spatial, int begin, int end, const float* in, float slope, float* out) {
    preluRangeBody(spatial, begin, end, in, slope, out);
}
}  // namespace vexa
