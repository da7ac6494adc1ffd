// F(4x4,3x3) forward with the transforms written out and vectorised across
// eight tiles. Included only by winograd_avx.cpp and winograd_fma.cpp, each
// with its own flags.
//
// Workspace: gemm scratch, then the row scratch (zero row and six transformed
// input rows), then V[36][cin][T8] and M[36][cout][T8], T8 the tile count
// rounded up to eight.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "facesdk/kernels/kernels.h"
#include "facesdk/ops/winograd.h"

namespace vexa {
namespace {

inline void transpose4InLanes(__m256& a0, __m256& a1, __m256& a2, __m256& a3) {
    const __m256 t0 = _mm256_unpacklo_ps(a0, a1), t1 = _mm256_unpackhi_ps(a0, a1);
    const __m256 t2 = _mm256_unpacklo_ps(a2, a3), t3 = _mm256_unpackhi_ps(a2, a3);
    a0 = _mm256_shuffle_ps(t0, t2, 0x44);
    a1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    a2 = _mm256_shuffle_ps(t1, t3, 0x44);
    a3 = _mm256_shuffle_ps(t1, t3, 0xEE);
}

// Two 128-bit halves: p[0..3] low, p[16..19] high.
inline __m256 loadPair(const float* p) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + 16), 1);
}

template <class T>
inline void inputRow(const T& d0, const T& d1, const T& d2, const T& d3, const T& d4, const T& d5, T* v) {
    const T four = T{} + 4.f, five = T{} + 5.f, two = T{} + 2.f;
    v[0] = (four * d0 - five * d2) + d4;
    v[1] = (d3 + d4) - four * (d1 + d2);
    v[2] = four * (d1 - d2) + (d4 - d3);
    v[3] = two * (d3 - d1) + (d4 - d2);
    v[4] = two * (d1 - d3) + (d4 - d2);
    v[5] = (four * d1 - five * d3) + d5;
}

template <class T>
inline void outputRow(const T& m0, const T& m1, const T& m2, const T& m3, const T& m4, const T& m5, T* o) {
    const T two = T{} + 2.f, four = T{} + 4.f, eight = T{} + 8.f;
    const T a = m1 + m2, b = m1 - m2, c = m3 + m4, d = m3 - m4;
    o[0] = (a + c) + m0;
    o[1] = two * d + b;
    o[2] = four * c + a;
    o[3] = eight * d + (b + m5);
}

void forwardF43(int level, int win, int hin, int cin, int wout, int hout, int cout, int padw, int padh,
                const float* in, const float* U, const float* bias, float* out, void* workspace) {
    const int tx = (wout + 3) / 4, ty = (hout + 3) / 4, tiles = tx * ty, t8 = (tiles + 7) / 8 * 8;
    const int wp = 4 * tx + 2;
    const size_t rowLen = WinogradF43RowFloats(tx);
    float* zero = reinterpret_cast<float*>(static_cast<char*>(workspace) + gemm_workspace_bytes());
    float* Q = zero + (size_t(win) + 8) / 8 * 8;
    float* V = Q + (6 * rowLen + 8) / 8 * 8;
    float* M = V + size_t(36) * cin * t8;
    std::memset(zero, 0, sizeof(float) * size_t(win));
    std::memset(Q, 0, sizeof(float) * 6 * rowLen);
    const int xEnd = std::min(win, wp - padw);
    const size_t planeV = size_t(cin) * t8;
    alignas(32) static const int kMask[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

    for (int c = 0; c < cin; ++c) {
        const float* plane = in + size_t(c) * hin * win;
        for (int by = 0; by < ty; ++by) {
            // Column transform of the six input rows of this band.
            const float* r[6];
            for (int i = 0; i < 6; ++i) {
                const int y = 4 * by + i - padh;
                r[i] = (y >= 0 && y < hin) ? plane + size_t(y) * win : zero;
            }
            float* q[6];
            for (int i = 0; i < 6; ++i) q[i] = Q + size_t(i) * rowLen + padw;
            for (int x = 0; x < xEnd; ++x) {
                float v[6];
                inputRow(r[0][x], r[1][x], r[2][x], r[3][x], r[4][x], r[5][x], v);
                for (int i = 0; i < 6; ++i) q[i][x] = v[i];
            }
            // Row transform, eight tiles at a time.
            const size_t tBase = size_t(by) * tx;
            for (int t0 = 0; t0 < tx; t0 += 8) {
                const int n = std::min(8, tx - t0);
                const __m256i mask = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kMask + 8 - n));
                for (int i = 0; i < 6; ++i) {
                    const float* src = Q + size_t(i) * rowLen + 4 * size_t(t0);
                    __m256 e0 = loadPair(src), e1 = loadPair(src + 4), e2 = loadPair(src + 8), e3 = loadPair(src + 12);
                    const __m256 b3 = loadPair(src + 16);
                    const __m256 l01 = _mm256_unpacklo_ps(e1, e2), l23 = _mm256_unpacklo_ps(e3, b3);
                    transpose4InLanes(e0, e1, e2, e3);
                    const __m256 e4 = _mm256_shuffle_ps(l01, l23, 0x44), e5 = _mm256_shuffle_ps(l01, l23, 0xEE);
                    __m256 v[6];
                    inputRow(e0, e1, e2, e3, e4, e5, v);
                    float* dst = V + size_t(i * 6) * planeV + size_t(c) * t8 + tBase + t0;
                    if (n == 8) {
                        for (int j = 0; j < 6; ++j) _mm256_storeu_ps(dst + size_t(j) * planeV, v[j]);
                    } else {
                        for (int j = 0; j < 6; ++j) _mm256_maskstore_ps(dst + size_t(j) * planeV, mask, v[j]);
                    }
                }
            }
        }
    }
    for (int k = 0; k < 36; ++k)
        gemm(level, 1, 1, cout, tiles, cin, 1.f, U + size_t(k) * cout * cin, cin, V + size_t(k) * planeV, t8, 0.f,
             M + size_t(k) * cout * t8, t8, workspace);
    const size_t planeM = size_t(cout) * t8;
    for (int oc = 0; oc < cout; ++oc) {
        const __m256 b = _mm256_set1_ps(bias ? bias[oc] : 0.f);
        float* dstPlane = out + size_t(oc) * hout * wout;
        for (int t0 = 0; t0 < tiles; t0 += 8) {
            const float* src = M + size_t(oc) * t8 + t0;
            __m256 s[4][6];
            for (int j = 0; j < 6; ++j) {
                __m256 o[4];
                outputRow(_mm256_load_ps(src + size_t(j) * planeM), _mm256_load_ps(src + size_t(6 + j) * planeM),
                          _mm256_load_ps(src + size_t(12 + j) * planeM), _mm256_load_ps(src + size_t(18 + j) * planeM),
                          _mm256_load_ps(src + size_t(24 + j) * planeM), _mm256_load_ps(src + size_t(30 + j) * planeM),
                          o);
                for (int i = 0; i < 4; ++i) s[i][j] = o[i];
            }
            const int n = std::min(8, tiles - t0);
            for (int i = 0; i < 4; ++i) {
                __m256 o[4];
                outputRow(s[i][0], s[i][1], s[i][2], s[i][3], s[i][4], s[i][5], o);
                for (int j = 0; j < 4; ++j) o[j] = o[j] + b;
                transpose4InLanes(o[0], o[1], o[2], o[3]);
                // o[l] now holds tile l (low half) and tile l + 4 (high half) of row i.
                for (int l = 0; l < n; ++l) {
                    const int t = t0 + l, y = (t / tx) * 4 + i, x = (t % tx) * 4;
                    if (y >= hout) continue;
                    const __m128 q = l < 4 ? _mm256_castps256_ps128(o[l]) : _mm256_extractf128_ps(o[l - 4], 1);
                    float* dst = dstPlane + size_t(y) * wout + x;
                    if (x + 4 <= wout) {
                        _mm_storeu_ps(dst, q);
                    } else {
                        alignas(16) float tmp[4];
                        _mm_store_ps(tmp, q);
                        for (int j = 0; j < wout - x; ++j) dst[j] = tmp[j];
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace vexa
