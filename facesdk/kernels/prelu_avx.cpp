// PReLU, AVX form (built with -mavx): max(0,x) + rounded slope*min(0,x).
#define VQ_PRELU(p, s, m) _mm256_add_ps((p), _mm256_mul_ps((s), (m)))
#include "facesdk/kernels/kernels.h"
#include "facesdk/kernels/prelu_x86_body.h"

namespace vexa {
void prelu_avx(bool shared, int num, int channels, int spatial, const float* in, const float* slope, float* out) {
    preluBody(shared, num, channels, spatial, in, slope, out);
}
void prelu_range_avx(int spatial, int begin, int end, const float* in, float slope, float* out) {
    preluRangeBody(spatial, begin, end, in, slope, out);
}
}  // namespace vexa
