// Convolution of one image straight from the (padded) image: any kernel size,
// stride and padding, dilation 1. Output channels in register blocks of 8 to
// 32 (one to four vectors) times a few output pixels; each block's sums stay
// in registers over the whole depth, in the order of the unfolded product
// (input channel, kernel row, kernel column, ascending from zero), so the
// result has the bits of im2col + GEMM at the same level. VQ_MADD selects
// rounded (AVX) or fused (FMA) steps. Included only by direct_avx.cpp and
// direct_fma.cpp.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "facesdk/kernels/kernels.h"

namespace vexa {
namespace {

constexpr int kTileChunk = 96;   // output pixels per store pass (a multiple of every tile width)
#ifndef VQ_TILE_WEIGHT_BYTES
#define VQ_TILE_WEIGHT_BYTES 16384
#endif
constexpr size_t kTileWeightBytes = VQ_TILE_WEIGHT_BYTES;   // weights of one block and channel group

// Pixels per register tile for a block of CV vectors.
constexpr int tilePixels(int cv) { return cv == 4 ? 3 : cv == 3 ? 4 : 6; }

// One tile: NP output pixels (their first taps at px[p]) times CV vectors of
// channels; the sums go to scratch[p * 8CV + j].
// The input channels [c0, c1): sums start from zero at c0 = 0 and from the
// scratch otherwise, and end in the scratch.
template <int CV, int KW>
void convTile(const float* const* px, int c0, int c1, int kh, int kwRuntime, size_t plane, int Wp, const float* w,
              float* scratch) {
    constexpr int NP = tilePixels(CV), B = 8 * CV;
    const int kw = KW ? KW : kwRuntime;
    const float* p0 = px[0];
    const float* p1 = px[NP > 1 ? 1 : 0];
    const float* p2 = px[NP > 2 ? 2 : 0];
    const float* p3 = px[NP > 3 ? 3 : 0];
    const float* p4 = px[NP > 4 ? 4 : 0];
    const float* p5 = px[NP > 5 ? 5 : 0];
    __m256 acc[CV][NP];
    for (int v = 0; v < CV; ++v)
        for (int p = 0; p < NP; ++p)
            acc[v][p] = c0 == 0 ? _mm256_setzero_ps() : _mm256_load_ps(scratch + p * B + 8 * v);
    for (int ci = c0; ci < c1; ++ci) {
        size_t off = size_t(ci) * plane;
        for (int ky = 0; ky < kh; ++ky, off += size_t(Wp)) {
#pragma GCC unroll 5
            for (int kx = 0; kx < kw; ++kx) {
                __m256 wv[CV];
                for (int v = 0; v < CV; ++v) wv[v] = _mm256_loadu_ps(w + 8 * v);
                w += B;
                const size_t o = off + size_t(kx);
                const float* ptr[6] = {p0, p1, p2, p3, p4, p5};
                for (int p = 0; p < NP; ++p) {
                    const __m256 x = _mm256_broadcast_ss(ptr[p] + o);
                    for (int v = 0; v < CV; ++v) acc[v][p] = VQ_MADD(wv[v], x, acc[v][p]);
                }
            }
        }
    }
    for (int p = 0; p < NP; ++p)
        for (int v = 0; v < CV; ++v) _mm256_store_ps(scratch + p * B + 8 * v, acc[v][p]);
}

template <int CV>
void convTileK(const float* const* px, int c0, int c1, int kh, int kw, size_t plane, int Wp, const float* w,
               float* s) {
    switch (kw) {
    case 1: convTile<CV, 1>(px, c0, c1, kh, kw, plane, Wp, w, s); break;
    case 2: convTile<CV, 2>(px, c0, c1, kh, kw, plane, Wp, w, s); break;
    case 3: convTile<CV, 3>(px, c0, c1, kh, kw, plane, Wp, w, s); break;
    default: convTile<CV, 0>(px, c0, c1, kh, kw, plane, Wp, w, s); break;
    }
}

inline void transpose8(__m256 r[8]) {
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// PReLU as the PReLU kernels compute it: max(0, x) + slope * min(0, x).
inline __m256 preluVec(__m256 v, __m256 slope) {
    const __m256 zero = _mm256_setzero_ps();
    return VQ_PRELU(_mm256_max_ps(zero, v), slope, _mm256_min_ps(zero, v));
}
inline float preluOne(float v, float s) {
    const float m = !(v > 0.f) ? v : 0.f;
    const float p = !(v < 0.f) ? v : 0.f;
    return s * m + p;
}

// Channels [co, co + B) of pixels [q0, q0 + n) from the pixel-major scratch
// into the channel planes, with bias and PReLU or ReLU; channels from cout on
// are padding and are dropped. Kept out of line: the tile loops of the driver
// are compiled better without it.
enum TileActivation { kTileNone, kTilePrelu, kTileRelu };

template <int ACT>
__attribute__((noinline)) void storeTiles(int B, int co, int cout, size_t P, size_t q0, int n, const float* scratch,
                                          const float* bias, const ConvTilesShape& s, float* out) {
    const int real = std::min(B, cout - co);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        for (int v = 0; v * 8 < real; ++v) {
            __m256 r[8];
            for (int k = 0; k < 8; ++k) r[k] = _mm256_load_ps(scratch + size_t(i + k) * B + 8 * v);
            transpose8(r);
            for (int j = 0; j < 8 && v * 8 + j < real; ++j) {
                const int c = co + v * 8 + j;
                __m256 x = r[j];
                if (bias) x = _mm256_add_ps(x, _mm256_set1_ps(bias[c]));
                if (ACT == kTilePrelu) x = preluVec(x, _mm256_set1_ps(s.slopes[s.sharedSlope ? 0 : c]));
                if (ACT == kTileRelu) x = _mm256_max_ps(_mm256_setzero_ps(), x);   // 0 > x ? 0 : x
                _mm256_storeu_ps(out + size_t(c) * P + q0 + size_t(i), x);
            }
        }
    }
    for (; i < n; ++i)
        for (int j = 0; j < real; ++j) {
            const int c = co + j;
            float x = scratch[size_t(i) * B + j];
            if (bias) x += bias[c];
            if (ACT == kTilePrelu) x = preluOne(x, s.slopes[s.sharedSlope ? 0 : c]);
            if (ACT == kTileRelu) x = x < 0.f ? 0.f : x;
            out[size_t(c) * P + q0 + size_t(i)] = x;
        }
}

void convTilesDriver(const ConvTilesShape& s, const float* in, const float* packed, const float* bias, float* out,
                     float* ws) {
    const int Wp = s.W + 2 * s.padw, Hp = s.H + 2 * s.padh;
    const size_t P = size_t(s.Wo) * size_t(s.Ho);
    if (P == 0 || s.cout <= 0) return;
    float* scratch = ws;
    const float* src = in;
    if (s.padw || s.padh) {
        float* padded = ws + size_t(kTileChunk + 8) * 32;
        for (int c = 0; c < s.cin; ++c) {
            float* dst = padded + size_t(c) * Wp * Hp;
            std::memset(dst, 0, sizeof(float) * size_t(Wp) * s.padh);
            for (int y = 0; y < s.H; ++y) {
                float* row = dst + size_t(y + s.padh) * Wp;
                std::memset(row, 0, sizeof(float) * size_t(s.padw));
                std::memcpy(row + s.padw, in + (size_t(c) * s.H + y) * s.W, sizeof(float) * s.W);
                std::memset(row + s.padw + s.W, 0, sizeof(float) * size_t(s.padw));
            }
            std::memset(dst + size_t(s.H + s.padh) * Wp, 0, sizeof(float) * size_t(Wp) * s.padh);
        }
        src = padded;
    }
    const size_t plane = size_t(Wp) * size_t(Hp);
    const size_t K = size_t(s.cin) * s.kh * s.kw;
    const int vectors = (s.cout + 7) / 8;
    for (size_t q0 = 0; q0 < P; q0 += kTileChunk) {
        const int n = int(std::min<size_t>(kTileChunk, P - q0));
        for (int v0 = 0; v0 < vectors;) {
            const int cv = ConvTilesBlockVectors(vectors - v0);
            const int np = tilePixels(cv), B = 8 * cv;
            // Input channels in groups whose weights stay in the first-level cache.
            const size_t tapBytes = size_t(s.kh) * s.kw * B * sizeof(float);
            const int group = int(std::max<size_t>(1, kTileWeightBytes / tapBytes));
            for (int c0 = 0; c0 < s.cin; c0 += group) {
                const int c1 = std::min(s.cin, c0 + group);
                const float* w = packed + size_t(v0) * 8 * K + size_t(c0) * s.kh * s.kw * B;
                for (int t = 0; t < n; t += np) {
                    const float* px[6];
                    for (int p = 0; p < np; ++p) {
                        // The last tile repeats the last pixel where the chunk ends.
                        const size_t q = q0 + size_t(std::min(t + p, n - 1));
                        const size_t y = q / size_t(s.Wo), x = q % size_t(s.Wo);
                        px[p] = src + y * size_t(s.strideh) * Wp + x * size_t(s.stridew);
                    }
                    float* st = scratch + size_t(t) * B;
                    switch (cv) {
                    case 4: convTileK<4>(px, c0, c1, s.kh, s.kw, plane, Wp, w, st); break;
                    case 3: convTileK<3>(px, c0, c1, s.kh, s.kw, plane, Wp, w, st); break;
                    case 2: convTileK<2>(px, c0, c1, s.kh, s.kw, plane, Wp, w, st); break;
                    default: convTileK<1>(px, c0, c1, s.kh, s.kw, plane, Wp, w, st); break;
                    }
                }
            }
            if (s.slopes) storeTiles<kTilePrelu>(B, v0 * 8, s.cout, P, q0, n, scratch, bias, s, out);
            else if (s.relu) storeTiles<kTileRelu>(B, v0 * 8, s.cout, P, q0, n, scratch, bias, s, out);
            else storeTiles<kTileNone>(B, v0 * 8, s.cout, P, q0, n, scratch, bias, s, out);
            v0 += cv;
        }
    }
}

}  // namespace
}  // namespace vexa
