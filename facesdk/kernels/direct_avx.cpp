// Direct convolution, AVX members (built with -mavx): product rounded, then added.
#define VQ_MADD(a, b, c) _mm256_add_ps((c), _mm256_mul_ps((a), (b)))
#define VQ_PRELU(p, s, m) _mm256_add_ps((p), _mm256_mul_ps((s), (m)))
#include "facesdk/kernels/direct_x86_body.h"
#include "facesdk/kernels/direct_tiles_x86_body.h"
#include "facesdk/kernels/kernels.h"

namespace vexa {
void ConvDirectAvx(int W, int H, int cin, int kw, int kh, int Wo, int Ho, int cout, int padw, int padh,
                   const float* in, const float* packed, const float* bias, float* out, void* ws) {
    (void)kh;
    directDriver(W, H, cin, kw, Wo, Ho, cout, padw, padh, in, packed, bias, out, static_cast<float*>(ws));
}

void ConvTilesAvx(const ConvTilesShape& s, const float* in, const float* packed, const float* bias, float* out,
                  void* ws) {
    convTilesDriver(s, in, packed, bias, out, static_cast<float*>(ws));
}

// The packing serves both levels; it sits here because only levels 2 and 3 use it.
size_t ConvTilesPackedFloats(int kw, int kh, int cin, int cout) {
    return size_t(cout + 7) / 8 * 8 * size_t(kw) * size_t(kh) * size_t(cin);
}

// Block of cv vectors from vector v0: K rows of 8cv floats,
// packed[v0 * 8K + k * 8cv + j] = raw[(8v0 + j) * K + k], zero past cout.
void ConvTilesPackWeights(int kw, int kh, int cin, int cout, const float* raw, float* packed) {
    const size_t K = size_t(kw) * kh * cin;
    const int vectors = (cout + 7) / 8;
    for (int v0 = 0; v0 < vectors;) {
        const int cv = ConvTilesBlockVectors(vectors - v0), B = 8 * cv;
        float* dst = packed + size_t(v0) * 8 * K;
        for (size_t k = 0; k < K; ++k)
            for (int j = 0; j < B; ++j) {
                const int c = v0 * 8 + j;
                dst[k * B + size_t(j)] = c < cout ? raw[size_t(c) * K + k] : 0.f;
            }
        v0 += cv;
    }
}

size_t ConvTilesWorkspaceBytes(int W, int H, int cin, int padw, int padh) {
    const size_t scratch = size_t(kTileChunk + 8) * 32;
    const size_t padded = (padw || padh) ? size_t(cin) * size_t(W + 2 * padw) * size_t(H + 2 * padh) : 0;
    return 4 * (scratch + padded);
}
}  // namespace vexa
