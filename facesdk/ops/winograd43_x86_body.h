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

// C[R rows][8 * NV columns] = A[R rows][K] * B[K][columns], A rows lda
// apart, B rows ldb and C rows ldc; no packing, the tile rows of B are
// contiguous.
template <int R, int NV>
inline void tileProduct(int K, const float* A, int lda, const float* B, int ldb, float* C, int ldc) {
    __m256 acc[R][NV];
    for (int r = 0; r < R; ++r)
        for (int v = 0; v < NV; ++v) acc[r][v] = _mm256_setzero_ps();
    for (int q = 0; q < K; ++q) {
        __m256 b[NV];
        for (int v = 0; v < NV; ++v) b[v] = _mm256_load_ps(B + size_t(q) * ldb + 8 * v);
        for (int r = 0; r < R; ++r) {
            const __m256 a = _mm256_broadcast_ss(A + size_t(r) * lda + q);
            for (int v = 0; v < NV; ++v) acc[r][v] = acc[r][v] + a * b[v];
        }
    }
    for (int r = 0; r < R; ++r)
        for (int v = 0; v < NV; ++v) _mm256_store_ps(C + size_t(r) * ldc + 8 * v, acc[r][v]);
}

// Twelve accumulators where the columns allow: four rows of three vectors,
// else six rows.
template <int NV>
inline void rowsProduct(int rows, int K, const float* A, const float* B, int ldb, float* C, int ldc) {
    constexpr int kStep = NV == 3 ? 4 : 6;
    int r = 0;
    for (; r + kStep <= rows; r += kStep)
        tileProduct<kStep, NV>(K, A + size_t(r) * K, K, B, ldb, C + size_t(r) * ldc, ldc);
    const float* a = A + size_t(r) * K;
    float* c = C + size_t(r) * ldc;
    switch (rows - r) {
    case 5: tileProduct<5, NV>(K, a, K, B, ldb, c, ldc); break;
    case 4: tileProduct<4, NV>(K, a, K, B, ldb, c, ldc); break;
    case 3: tileProduct<3, NV>(K, a, K, B, ldb, c, ldc); break;
    case 2: tileProduct<2, NV>(K, a, K, B, ldb, c, ldc); break;
    case 1: tileProduct<1, NV>(K, a, K, B, ldb, c, ldc); break;
    default: break;
    }
}

// M = U * V for one transform position: U is rows x K, V K rows of ldv and
// M rows rows of ldm floats (multiples of eight).
inline void positionProduct(int rows, int K, int cols8, const float* U, const float* V, int ldv, float* M,
                            int ldm) {
    int j = 0;
    for (; j + 24 <= cols8; j += 24) rowsProduct<3>(rows, K, U, V + j, ldv, M + j, ldm);
    if (cols8 - j == 16) rowsProduct<2>(rows, K, U, V + j, ldv, M + j, ldm);
    else if (cols8 - j == 8) rowsProduct<1>(rows, K, U, V + j, ldv, M + j, ldm);
}

// Tiles as rows: C[rows][cols] = A[rows][K] * B, cols a multiple of eight,
// B in panels of 24 columns (the last 8 or 16 wide), each K rows of its
// width (WinogradF43WeightsTilesAsRows), so that a panel streams in order.
template <int R>
inline void panelTilesAsRows(int width, int K, const float* A, const float* B, float* C, int ldc) {
    switch (width / 8) {
    case 3: tileProduct<R, 3>(K, A, K, B, 24, C, ldc); break;
    case 2: tileProduct<R, 2>(K, A, K, B, 16, C, ldc); break;
    default: tileProduct<R, 1>(K, A, K, B, 8, C, ldc); break;
    }
}

inline void positionProductTilesAsRows(int rows, int K, int cols, const float* A, const float* B, float* C) {
    for (int j0 = 0; j0 < cols; j0 += 24) {
        const int width = std::min(24, cols - j0);
        const float* panel = B + size_t(j0) * K;
        for (int r = 0; r < rows;) {
            const int left = rows - r, R = left >= 4 ? 4 : left;
            const float* a = A + size_t(r) * K;
            float* c = C + size_t(r) * cols + j0;
            switch (R) {
            case 1: panelTilesAsRows<1>(width, K, a, panel, c, cols); break;
            case 2: panelTilesAsRows<2>(width, K, a, panel, c, cols); break;
            case 3: panelTilesAsRows<3>(width, K, a, panel, c, cols); break;
            default: panelTilesAsRows<4>(width, K, a, panel, c, cols); break;
            }
            r += R;
        }
    }
}

// PReLU after each block of output rows (no slopes: none), by the range
// kernel of the level.
struct WinogradPrelu {
    const float* slopes;
    bool shared;
    bool relu;   // ReLU instead
    void (*range)(int spatial, int begin, int end, const float* in, float slope, float* out);
};

void forwardF43(int win, int hin, int cin, int wout, int hout, int cout, int padw, int padh,
                const float* in, const float* U, const float* bias, float* out, void* workspace,
                const WinogradPrelu& prelu) {
    const int tx = (wout + 3) / 4, ty = (hout + 3) / 4;
    const int bands = WinogradF43BandsPerBlock(tx, ty, cin, cout), t8 = (bands * tx + 7) / 8 * 8;
    const int wp = 4 * tx + 2;
    const size_t rowLen = WinogradF43RowFloats(tx);
    float* zero = reinterpret_cast<float*>(static_cast<char*>(workspace) + gemm_workspace_bytes());
    float* Q = zero + (size_t(win) + 8) / 8 * 8;
    float* V = Q + (6 * rowLen + 8) / 8 * 8;
    // V rows keep eight spare columns for the lanes past a band's last tile.
    const int ldv = t8 + 8;
    // Planes a cache line longer than their rows, so that the 36 planes do not
    // fall into the same cache sets.
    const size_t planeV = size_t(cin) * ldv + 16, planeM = size_t(cout) * t8 + 16;
    float* M = V + 36 * planeV;
    // With tiles as rows (weights [36][cin][cout]) the block's input goes
    // through Vt[36][tiles][cin] and its products through Mt[36][tiles][cout].
    const bool tilesAsRows = WinogradF43TilesAsRows(wout, hout, cin, cout);
    float* Vt = M + 36 * planeM;
    float* Mt = Vt + 36 * size_t(t8) * cin;
    std::memset(zero, 0, sizeof(float) * size_t(win));
    std::memset(Q, 0, sizeof(float) * 6 * rowLen);
    const int xEnd = std::min(win, wp - padw);

    for (int b0 = 0; b0 < ty; b0 += bands) {
        const int nb = std::min(bands, ty - b0), tiles = nb * tx;
        for (int c = 0; c < cin; ++c) {
            const float* plane = in + size_t(c) * hin * win;
            for (int by = b0; by < b0 + nb; ++by) {
                // Column transform of the six input rows of this band.
                const float* r[6];
                for (int i = 0; i < 6; ++i) {
                    const int y = 4 * by + i - padh;
                    r[i] = (y >= 0 && y < hin) ? plane + size_t(y) * win : zero;
                }
                float* __restrict q0 = Q + padw;
                float* __restrict q1 = q0 + rowLen;
                float* __restrict q2 = q1 + rowLen;
                float* __restrict q3 = q2 + rowLen;
                float* __restrict q4 = q3 + rowLen;
                float* __restrict q5 = q4 + rowLen;
                const float* __restrict r0 = r[0];
                const float* __restrict r1 = r[1];
                const float* __restrict r2 = r[2];
                const float* __restrict r3 = r[3];
                const float* __restrict r4 = r[4];
                const float* __restrict r5 = r[5];
                int x = 0;
                for (; x + 8 <= xEnd; x += 8) {
                    __m256 v[6];
                    inputRow(_mm256_loadu_ps(r0 + x), _mm256_loadu_ps(r1 + x), _mm256_loadu_ps(r2 + x),
                             _mm256_loadu_ps(r3 + x), _mm256_loadu_ps(r4 + x), _mm256_loadu_ps(r5 + x), v);
                    _mm256_storeu_ps(q0 + x, v[0]);
                    _mm256_storeu_ps(q1 + x, v[1]);
                    _mm256_storeu_ps(q2 + x, v[2]);
                    _mm256_storeu_ps(q3 + x, v[3]);
                    _mm256_storeu_ps(q4 + x, v[4]);
                    _mm256_storeu_ps(q5 + x, v[5]);
                }
                for (; x < xEnd; ++x) {
                    float v[6];
                    inputRow(r0[x], r1[x], r2[x], r3[x], r4[x], r5[x], v);
                    q0[x] = v[0];
                    q1[x] = v[1];
                    q2[x] = v[2];
                    q3[x] = v[3];
                    q4[x] = v[4];
                    q5[x] = v[5];
                }
                // Row transform, eight tiles at a time.
                const size_t tBase = size_t(by - b0) * tx;
                for (int t0 = 0; t0 < tx; t0 += 8) {
                    for (int i = 0; i < 6; ++i) {
                        const float* src = Q + size_t(i) * rowLen + 4 * size_t(t0);
                        __m256 e0 = loadPair(src), e1 = loadPair(src + 4), e2 = loadPair(src + 8),
                               e3 = loadPair(src + 12);
                        const __m256 b3 = loadPair(src + 16);
                        const __m256 l01 = _mm256_unpacklo_ps(e1, e2), l23 = _mm256_unpacklo_ps(e3, b3);
                        transpose4InLanes(e0, e1, e2, e3);
                        const __m256 e4 = _mm256_shuffle_ps(l01, l23, 0x44), e5 = _mm256_shuffle_ps(l01, l23, 0xEE);
                        __m256 v[6];
                        inputRow(e0, e1, e2, e3, e4, e5, v);
                        float* dst = V + size_t(i * 6) * planeV + size_t(c) * ldv + tBase + t0;
                        // Lanes past the band land on the next band's tiles (written
                        // later) or on the spare columns.
                        for (int j = 0; j < 6; ++j) _mm256_storeu_ps(dst + size_t(j) * planeV, v[j]);
                    }
                }
            }
        }
        // The padding columns of V take part in the products (their results are
        // never stored). The last band's whole-vector stores fill them with
        // finite values; zero those they do not reach.
        const int cols8 = (tiles + 7) / 8 * 8;
        const int reached = (nb - 1) * tx + (tx - 1) / 8 * 8 + 8;
        if (cols8 > reached)
            for (int k = 0; k < 36; ++k)
                for (int c = 0; c < cin; ++c)
                    std::memset(V + k * planeV + size_t(c) * ldv + reached, 0, sizeof(float) * size_t(cols8 - reached));
        if (tilesAsRows) {
            for (int k = 0; k < 36; ++k) {
                const float* vk = V + size_t(k) * planeV;
                float* vt = Vt + size_t(k) * t8 * cin;
                for (int c = 0; c < cin; ++c)
                    for (int t = 0; t < tiles; ++t) vt[size_t(t) * cin + c] = vk[size_t(c) * ldv + t];
                float* mt = Mt + size_t(k) * t8 * cout;
                positionProductTilesAsRows(tiles, cin, cout, vt, U + size_t(k) * cout * cin, mt);
                float* mk = M + size_t(k) * planeM;
                for (int t = 0; t < tiles; ++t)
                    for (int oc = 0; oc < cout; ++oc) mk[size_t(oc) * t8 + t] = mt[size_t(t) * cout + oc];
            }
        } else {
            for (int k = 0; k < 36; ++k)
                positionProduct(cout, cin, cols8, U + size_t(k) * cout * cin, V + size_t(k) * planeV, ldv,
                                M + size_t(k) * planeM, t8);
        }
        for (int oc = 0; oc < cout; ++oc) {
            const __m256 b = _mm256_set1_ps(bias ? bias[oc] : 0.f);
            float* dstPlane = out + size_t(oc) * hout * wout;
            for (int t0 = 0; t0 < tiles; t0 += 8) {
                const float* src = M + size_t(oc) * t8 + t0;
                __m256 s[4][6];
                for (int j = 0; j < 6; ++j) {
                    __m256 o[4];
                    outputRow(_mm256_load_ps(src + size_t(j) * planeM), _mm256_load_ps(src + size_t(6 + j) * planeM),
                              _mm256_load_ps(src + size_t(12 + j) * planeM),
                              _mm256_load_ps(src + size_t(18 + j) * planeM),
                              _mm256_load_ps(src + size_t(24 + j) * planeM),
                              _mm256_load_ps(src + size_t(30 + j) * planeM), o);
                    for (int i = 0; i < 4; ++i) s[i][j] = o[i];
                }
                const int n = std::min(8, tiles - t0);
                int ty0[8], tx0[8];
                for (int l = 0, yy = t0 / tx, xx = t0 % tx; l < n; ++l) {
                    ty0[l] = (b0 + yy) * 4;
                    tx0[l] = xx * 4;
                    if (++xx == tx) {
                        xx = 0;
                        ++yy;
                    }
                }
                for (int i = 0; i < 4; ++i) {
                    __m256 o[4];
                    outputRow(s[i][0], s[i][1], s[i][2], s[i][3], s[i][4], s[i][5], o);
                    for (int j = 0; j < 4; ++j) o[j] = o[j] + b;
                    transpose4InLanes(o[0], o[1], o[2], o[3]);
                    // o[l] now holds tile l (low half) and tile l + 4 (high half) of row i.
                    // Four neighbouring tiles wholly inside go out as two whole vectors.
                    bool done[2] = {false, false};
                    for (int h = 0; h < 2; ++h) {
                        const int l = 4 * h;
                        if (l + 4 > n || ty0[l + 3] != ty0[l] || ty0[l] + i >= hout || tx0[l] + 16 > wout) continue;
                        float* dst = dstPlane + size_t(ty0[l] + i) * wout + tx0[l];
                        _mm256_storeu_ps(dst, h == 0 ? _mm256_permute2f128_ps(o[0], o[1], 0x20)
                                                     : _mm256_permute2f128_ps(o[0], o[1], 0x31));
                        _mm256_storeu_ps(dst + 8, h == 0 ? _mm256_permute2f128_ps(o[2], o[3], 0x20)
                                                         : _mm256_permute2f128_ps(o[2], o[3], 0x31));
                        done[h] = true;
                    }
                    for (int l = 0; l < n; ++l) {
                        if (done[l / 4]) continue;
                        const int y = ty0[l] + i, x = tx0[l];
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
        if (prelu.slopes || prelu.relu) {
            // The block's output rows, while they are in cache.
            const int P = wout * hout;
            const int begin = std::min(P, 4 * b0 * wout), end = std::min(P, 4 * (b0 + nb) * wout);
            for (int oc = 0; oc < cout; ++oc) {
                float* plane = out + size_t(oc) * P;
                if (prelu.slopes) {
                    prelu.range(P, begin, end, plane, prelu.slopes[prelu.shared ? 0 : oc], plane);
                } else {
                    int i = begin;
                    for (; i + 8 <= end; i += 8)   // 0 > x ? 0 : x, as x < 0 ? 0 : x
                        _mm256_storeu_ps(plane + i, _mm256_max_ps(_mm256_setzero_ps(), _mm256_loadu_ps(plane + i)));
                    for (; i < end; ++i) plane[i] = plane[i] < 0.f ? 0.f : plane[i];
                }
            }
        }
    }
}

}  // namespace
}  // namespace vexa
