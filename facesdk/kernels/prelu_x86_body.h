// PReLU over num x channels x spatial floats in 8-float steps, the tail one
// at a time. Included only by prelu_avx.cpp and prelu_fma.cpp.
#pragma once

#include <immintrin.h>

#include <algorithm>

namespace vexa {
namespace {

inline void preluBody(bool shared, int num, int channels, int spatial, const float* in, const float* slope,
                      float* out) {
    const __m256 zero = _mm256_setzero_ps();
    for (int n = 0; n < num; ++n) {
        for (int c = 0; c < channels; ++c) {
            const float s = shared ? slope[0] : slope[c];
            const __m256 sv = _mm256_set1_ps(s);
            const size_t base = (size_t(n) * channels + c) * size_t(spatial);
            const float* x = in + base;
            float* y = out + base;
            int i = 0;
            for (; i + 8 <= spatial; i += 8) {
                const __m256 v = _mm256_loadu_ps(x + i);
                _mm256_storeu_ps(y + i, VQ_PRELU(_mm256_max_ps(zero, v), sv, _mm256_min_ps(zero, v)));
            }
            for (; i < spatial; ++i) {
                const float v = x[i];
                const float m = !(v > 0.f) ? v : 0.f;
                const float p = !(v < 0.f) ? v : 0.f;
                y[i] = s * m + p;
            }
        }
    }
}

// The plane kernel takes the first floor(spatial / 8) * 8 elements in vectors
// and the rest one at a time; each element here gets the form of its place.
inline void preluRangeBody(int spatial, int begin, int end, const float* in, float s, float* out) {
    const __m256 zero = _mm256_setzero_ps(), sv = _mm256_set1_ps(s);
    const int vectorEnd = spatial / 8 * 8;
    int i = begin;
    for (; i + 8 <= std::min(end, vectorEnd); i += 8) {
        const __m256 v = _mm256_loadu_ps(in + i);
        _mm256_storeu_ps(out + i, VQ_PRELU(_mm256_max_ps(zero, v), sv, _mm256_min_ps(zero, v)));
    }
    for (; i < std::min(end, vectorEnd); ++i) {
        const __m256 v = _mm256_set1_ps(in[i]);
        out[i] = _mm256_cvtss_f32(VQ_PRELU(_mm256_max_ps(zero, v), sv, _mm256_min_ps(zero, v)));
    }
    for (; i < end; ++i) {
        const float v = in[i];
        const float m = !(v > 0.f) ? v : 0.f;
        const float p = !(v < 0.f) ? v : 0.f;
        out[i] = s * m + p;
    }
}

}  // namespace
}  // namespace vexa
