// Direct 3x3 / 5x5 stride-1 convolution, output channels in blocks of 40 and
// 8 accumulated into a pixel-major scratch. VQ_MADD selects rounded (AVX) or
// fused (FMA) steps. Included only by direct_avx.cpp and direct_fma.cpp.
#pragma once

#include <immintrin.h>

#include <cstring>

namespace vexa {
namespace {

// Sums, per input channel, kernel row by kernel row, into scratch[p * B + j].
template <int V, int KS>
void directBlock(int Wp, int cin, int Wo, int Ho, const float* in, const float* w, float* scratch) {
    constexpr int B = V * 8;
    const size_t P = size_t(Wo) * Ho;
    std::memset(scratch, 0, sizeof(float) * P * B);
    const int K = cin * KS * KS;
    (void)K;
    const size_t plane = size_t(Wp) * size_t(Ho + KS - 1);
    for (int ci = 0; ci < cin; ++ci) {
        const float* x = in + size_t(ci) * plane;
        const float* wc = w + size_t(ci) * KS * KS * B;
        for (int y = 0; y < Ho; ++y) {
            int ox = 0;
            for (; ox + 1 < Wo; ox += 2) {
                float* s0 = scratch + (size_t(y) * Wo + ox) * B;
                float* s1 = s0 + B;
                __m256 a0[V], a1[V];
#pragma GCC unroll 8
                for (int v = 0; v < V; ++v) {
                    a0[v] = _mm256_load_ps(s0 + 8 * v);
                    a1[v] = _mm256_load_ps(s1 + 8 * v);
                }
                for (int ky = 0; ky < KS; ++ky) {
                    const float* row = x + size_t(y + ky) * Wp + ox;
                    for (int kx = 0; kx < KS; ++kx) {
                        const __m256 p0 = _mm256_broadcast_ss(row + kx), p1 = _mm256_broadcast_ss(row + kx + 1);
                        const float* wk = wc + (ky * KS + kx) * B;
#pragma GCC unroll 8
                        for (int v = 0; v < V; ++v) {
                            const __m256 wv = _mm256_loadu_ps(wk + 8 * v);
                            a0[v] = VQ_MADD(wv, p0, a0[v]);
                            a1[v] = VQ_MADD(wv, p1, a1[v]);
                        }
                    }
                }
#pragma GCC unroll 8
                for (int v = 0; v < V; ++v) {
                    _mm256_store_ps(s0 + 8 * v, a0[v]);
                    _mm256_store_ps(s1 + 8 * v, a1[v]);
                }
            }
            for (; ox < Wo; ++ox) {
                float* s0 = scratch + (size_t(y) * Wo + ox) * B;
                __m256 a0[V];
                for (int v = 0; v < V; ++v) a0[v] = _mm256_load_ps(s0 + 8 * v);
                for (int ky = 0; ky < KS; ++ky) {
                    const float* row = x + size_t(y + ky) * Wp + ox;
                    for (int kx = 0; kx < KS; ++kx) {
                        const __m256 p0 = _mm256_broadcast_ss(row + kx);
                        const float* wk = wc + (ky * KS + kx) * B;
                        for (int v = 0; v < V; ++v) a0[v] = VQ_MADD(_mm256_loadu_ps(wk + 8 * v), p0, a0[v]);
                    }
                }
                for (int v = 0; v < V; ++v) _mm256_store_ps(s0 + 8 * v, a0[v]);
            }
        }
    }
}

// output[(co0 + j) * P + p] = scratch[p * B + j] + bias[j].
template <int B>
void storeBlock(size_t P, const float* scratch, const float* bias, float* out) {
    for (size_t p = 0; p < P; ++p)
        for (int j = 0; j < B; ++j) out[size_t(j) * P + p] = scratch[p * B + j] + (bias ? bias[j] : 0.f);
}

void directDriver(int W, int H, int cin, int k, int Wo, int Ho, int cout, int padw, int padh, const float* in,
                  const float* packed, const float* bias, float* out, float* ws) {
    const int Wp = W + 2 * padw, Hp = H + 2 * padh;
    const size_t P = size_t(Wo) * Ho;
    const int bmax = cout >= 40 ? 40 : 8;
    float* scratch = ws;
    const float* src = in;
    if (padw || padh) {
        float* padded = ws + P * size_t(bmax);
        for (int c = 0; c < cin; ++c) {
            float* dst = padded + size_t(c) * Wp * Hp;
            std::memset(dst, 0, sizeof(float) * size_t(Wp) * Hp);
            for (int y = 0; y < H; ++y)
                std::memcpy(dst + size_t(y + padh) * Wp + padw, in + (size_t(c) * H + y) * W, sizeof(float) * W);
        }
        src = padded;
    }
    const size_t K = size_t(cin) * k * k;
    int co = 0;
    for (; co + 40 <= cout; co += 40) {
        if (k == 3) directBlock<5, 3>(Wp, cin, Wo, Ho, src, packed + size_t(co) * K, scratch);
        else directBlock<5, 5>(Wp, cin, Wo, Ho, src, packed + size_t(co) * K, scratch);
        storeBlock<40>(P, scratch, bias ? bias + co : nullptr, out + size_t(co) * P);
    }
    for (; co + 8 <= cout; co += 8) {
        if (k == 3) directBlock<1, 3>(Wp, cin, Wo, Ho, src, packed + size_t(co) * K, scratch);
        else directBlock<1, 5>(Wp, cin, Wo, Ho, src, packed + size_t(co) * K, scratch);
        storeBlock<8>(P, scratch, bias ? bias + co : nullptr, out + size_t(co) * P);
    }
}

}  // namespace
}  // namespace vexa
