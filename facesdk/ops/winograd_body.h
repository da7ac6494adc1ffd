// Table-driven Winograd transforms and the forward driver, compiled once per
// instruction set: included by winograd.cpp (portable), winograd_avx.cpp and
// winograd_fma.cpp, each with its own flags.
#pragma once

#include <algorithm>
#include <cstring>

#include "facesdk/kernels/kernels.h"

namespace vexa {
// Internal linkage: each including file keeps its own copy.
namespace {

// Runs a 2-D convolution as Winograd tiles: overlapping alpha x alpha input tiles are transformed,
// multiplied plane by plane with transformed weights, and turned back into m x m output tiles. The
// constant sets carry the sizes, tables and summation order, so sandwichLanes, weights and forward
// stay generic and read a Spec. forward expects U already transformed with the same Spec, either
// in the plane, output channel, input channel order that weights writes or packed. Its large
// arrays live in the caller's workspace, in two regions that take turns as source and destination,
// so its stages cannot be reordered.
struct Spec {
    int alpha, m, r;
    const float* G;   // alpha x r
    const float* BT;  // alpha x alpha
    const float* AT;  // m x alpha
    bool rowsFirst;   // F23 combines tile rows first; the others columns first
    int scratchFloats;
};

// The three tables of a set work only together. In one dimension, input 1, 2, 3, 4 gives -2, 5, 1,
// -2 through BT and kernel 1, 1, 1 gives 1, 1.5, 0.5, 1 through G. The products are -2, 7.5, 0.5,
// -2, and AT turns them into 6 and 9, which are 1+2+3 and 2+3+4.
const float kG23[] = {1, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, 0.5f, 0, 0, 1};
const float kBT23[] = {1, 0, -1, 0, 0, 1, 1, 0, 0, -1, 1, 0, 0, 1, 0, -1};
const float kAT23[] = {1, 1, 1, 0, 0, 1, -1, -1};

// The fractions are kept in G, which leaves BT and AT with whole numbers. Row 0 of G starts with
// 1/4 and row 0 of BT with 4, so a row cannot be rescaled in one table alone.
const float kG43[] = {1.f / 4, 0, 0, -1.f / 6, -1.f / 6, -1.f / 6, -1.f / 6, 1.f / 6, -1.f / 6,
                      1.f / 24, 1.f / 12, 1.f / 6, 1.f / 24, -1.f / 12, 1.f / 6, 0, 0, 1};
const float kBT43[] = {4, 0, -5, 0, 1, 0, 0, -4, -4, 1, 1, 0, 0, 4, -4, -1, 1, 0,
                       0, -2, -1, 2, 1, 0, 0, 2, -1, -2, 1, 0, 0, 4, 0, -5, 0, 1};
const float kAT43[] = {1, 1, 1, 1, 1, 0, 0, 1, -1, 2, -2, 0, 0, 1, 1, 4, 4, 0, 0, 1, -1, 8, -8, 1};

const float kG45[] = {1,          0,          0,          0,          0,           -2.f / 9,  -2.f / 9,  -2.f / 9,
                      -2.f / 9,   -2.f / 9,   -2.f / 9,   2.f / 9,    -2.f / 9,    2.f / 9,   -2.f / 9,  1.f / 90,
                      1.f / 45,   2.f / 45,   4.f / 45,   8.f / 45,   1.f / 90,    -1.f / 45, 2.f / 45,  -4.f / 45,
                      8.f / 45,   4.f / 45,   2.f / 45,   1.f / 45,   1.f / 90,    1.f / 180, 4.f / 45,  -2.f / 45,
                      1.f / 45,   -1.f / 90,  1.f / 180,  0,          0,           0,         0,         1};
const float kBT45[] = {1, 0,    -5.25f, 0,     5.25f,  0,     -1, 0, 0, 1,  1,    -4.25f, -4.25f, 1,      1,  0,
                       0, -1,   1,      4.25f, -4.25f, -1,    1,  0, 0, 0.5f, 0.25f, -2.5f, -1.25f, 2,      1,  0,
                       0, -0.5f, 0.25f, 2.5f,  -1.25f, -2,    1,  0, 0, 2,  4,    -2.5f,  -5,     0.5f,   1,  0,
                       0, -2,   4,      2.5f,  -5,     -0.5f, 1,  0, 0, -1, 0,    5.25f,  0,      -5.25f, 0,  1};
// Counting columns from 0, column 3 is 1, 2, 4, 8 and column 5 is 8, 4, 2, 1, the powers of one
// half times 8. Row 5 of G is smaller by that factor to match.
const float kAT45[] = {1, 1, 1, 1, 1, 8, 8, 0, 0, 1, -1, 2, -2, 4, -4, 0,
                       0, 1, 1, 4, 4, 2, 2, 0, 0, 1, -1, 8, -8, 1, -1, 1};

// In each set alpha is m + r - 1, for example 4 + 5 - 1 = 8. The fixed buffers below are sized for
// alpha up to 8, r up to 5 and m up to 4, so a larger set needs larger buffers.
const Spec kF23{4, 2, 3, kG23, kBT23, kAT23, true, 64};
const Spec kF43{6, 4, 3, kG43, kBT43, kAT43, false, 192};
const Spec kF45{8, 4, 5, kG45, kBT45, kAT45, false, 320};

constexpr int kLanes = 8;

// The same sandwich for eight independent tiles at once (lane fastest), in the
// same summation order, so the compiler can keep the lanes in vectors.
void sandwichLanes(const float* L, int rows, int n, const float (*X)[kLanes], float (*Y)[kLanes], bool rowsFirst) {
    // Holds the half-finished product of Y = L * X * transpose(L), where L is rows x n and X is n
    // x n. 64 entries are enough while rows and n are at most 8.
    float T[64][kLanes];
    // Both branches compute the same product on paper, but float rounding depends on which side is
    // multiplied first, so swapping them can change the low bits of the result.
    if (rowsFirst) {
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < n; ++j) {
                float acc[kLanes] = {};
                for (int k = 0; k < n; ++k) {
                    const float c = L[i * n + k];
                    for (int l = 0; l < kLanes; ++l) acc[l] += c * X[k * n + j][l];
                }
                for (int l = 0; l < kLanes; ++l) T[i * n + j][l] = acc[l];
            }
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < rows; ++j) {
                float acc[kLanes] = {};
                for (int k = 0; k < n; ++k) {
                    const float c = L[j * n + k];
                    for (int l = 0; l < kLanes; ++l) acc[l] += T[i * n + k][l] * c;
                }
                for (int l = 0; l < kLanes; ++l) Y[i * rows + j][l] = acc[l];
            }
    } else {
        // The right-hand factor goes first here, so T is n x rows and its index stride is rows,
        // not n as in the other branch.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < rows; ++j) {
                float acc[kLanes] = {};
                for (int k = 0; k < n; ++k) {
                    const float c = L[j * n + k];
                    for (int l = 0; l < kLanes; ++l) acc[l] += X[i * n + k][l] * c;
                }
                for (int l = 0; l < kLanes; ++l) T[i * rows + j][l] = acc[l];
            }
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < rows; ++j) {
                float acc[kLanes] = {};
                for (int k = 0; k < n; ++k) {
                    const float c = L[i * n + k];
                    for (int l = 0; l < kLanes; ++l) acc[l] += c * T[k * rows + j][l];
                }
                for (int l = 0; l < kLanes; ++l) Y[i * rows + j][l] = acc[l];
            }
    }
}

// Computes G * g * transpose(G) for each r x r kernel, with w ordered by output channel, then
// input channel. Marked maybe_unused because an including file may need only forward, as
// winograd_fma.cpp does.
[[maybe_unused]] void weights(const Spec& s, int cin, int cout, const float* w, float* U) {
    const int a = s.alpha, r = s.r;
    for (int o = 0; o < cout; ++o)
        for (int c = 0; c < cin; ++c) {
            const float* g = w + (size_t(o) * cin + c) * size_t(r * r);
            float Gg[8 * 5], u[64];
            for (int i = 0; i < a; ++i)
                for (int j = 0; j < r; ++j) {
                    float acc = 0.f;
                    for (int k = 0; k < r; ++k) acc += s.G[i * r + k] * g[k * r + j];
                    Gg[i * r + j] = acc;
                }
            for (int i = 0; i < a; ++i)
                for (int j = 0; j < a; ++j) {
                    float acc = 0.f;
                    for (int k = 0; k < r; ++k) acc += Gg[i * r + k] * s.G[j * r + k];
                    u[i * a + j] = acc;
                }
            // Scatters one kernel over the alpha^2 planes, so that each plane is a dense cout x
            // cin matrix that gemm can take directly.
            for (int k = 0; k < a * a; ++k) U[(size_t(k) * cout + o) * cin + c] = u[k];
        }
}

// packedPlanes: U holds the alpha^2 planes packed for the products by
// WinogradPackPlanes (the same bits as the planes as they are).
void forward(const Spec& s, int level, int win, int hin, int cin, int wout, int hout, int cout, int padw, int padh,
             const float* in, const float* U, const float* bias, float* out, void* workspace,
             bool packedPlanes = false) {
    const int a = s.alpha, m = s.m, aa = a * a;
    // Tile counts round up: wout 10 with m 4 gives 3 tiles, which cover 12 columns. The surplus
    // columns are cropped at the end.
    const int tx = (wout + m - 1) / m, ty = (hout + m - 1) / m, tiles = tx * ty;
    // The last tile starts at wt - m and reads alpha samples, so it ends exactly at wt + r - 1.
    // For wt 12 and r 3 that is 14 columns.
    const int wt = m * tx, ht = m * ty, wp = wt + s.r - 1, hp = ht + s.r - 1;
    char* base = static_cast<char*>(workspace) + gemm_workspace_bytes() + size_t(s.scratchFloats) * 4;
    // Region A first holds the padded input and later the products, hence the larger of the two
    // sizes. The workspace must also leave room behind it for region B, which holds the
    // transformed input and then the uncropped output.
    const size_t regionA = std::max(size_t(cin) * hp * wp, size_t(aa) * cout * tiles);
    float* A = reinterpret_cast<float*>(base);
    float* B = A + regionA;
    // Zero-padded input planes in region A.
    for (int c = 0; c < cin; ++c) {
        float* dst = A + size_t(c) * hp * wp;
        std::memset(dst, 0, sizeof(float) * size_t(hp) * wp);
        for (int y = 0; y < hin && y + padh < hp; ++y) {
            // Clips input columns that no tile reads; n can drop to zero or below when the left
            // padding fills the row. Right and bottom padding are simply the zeros left by memset.
            const int n = std::min(win, wp - padw);
            if (n > 0)
                std::memcpy(dst + size_t(y + padh) * wp + padw, in + (size_t(c) * hin + y) * win, sizeof(float) * n);
        }
    }
    // Input transform into region B: V[k][c][t], eight tiles at a time.
    const size_t planeV = size_t(cin) * tiles;
    float d[64][kLanes], v[64][kLanes];
    for (int c = 0; c < cin; ++c)
        for (int t0 = 0; t0 < tiles; t0 += kLanes) {
            const int n = std::min(kLanes, tiles - t0);
            for (int l = 0; l < kLanes; ++l) {
                // In a short last batch the spare lanes repeat tile t0, so they read valid memory.
                // With 10 tiles the second batch has n = 2, lanes 2 to 7 copy tile 8, and their
                // results are never stored.
                const int t = t0 + (l < n ? l : 0);
                // Tiles start m samples apart but span alpha, so neighbours share r - 1 rows or
                // columns.
                const float* src = A + size_t(c) * hp * wp + size_t((t / tx) * m) * wp + (t % tx) * m;
                for (int i = 0; i < a; ++i)
                    for (int j = 0; j < a; ++j) d[i * a + j][l] = src[size_t(i) * wp + j];
            }
            sandwichLanes(s.BT, a, a, d, v, s.rowsFirst);
            for (int k = 0; k < aa; ++k) {
                float* dst = B + size_t(k) * planeV + size_t(c) * tiles + t0;
                for (int l = 0; l < n; ++l) dst[l] = v[k][l];
            }
        }
    // alpha^2 products into region A.
    if (packedPlanes) {
        // The layout follows from cout and tiles, so U must have been packed for the same output
        // size, or the plane stride computed here will not match it.
        const int layout = gemm_weight_layout(cout, tiles);
        const size_t planeU = gemm_packed_weight_bytes(layout, cout, cin) / sizeof(float);
        for (int k = 0; k < aa; ++k)
            gemm_packed(level, layout, cout, tiles, cin, U + size_t(k) * planeU, B + size_t(k) * planeV, tiles,
                        A + size_t(k) * cout * tiles, tiles, workspace);
    } else {
        // Each product is (cout x cin) * (cin x tiles). It overwrites the padded input in region
        // A, which is no longer needed once every channel has been transformed.
        for (int k = 0; k < aa; ++k)
            gemm(level, 1, 1, cout, tiles, cin, 1.f, U + size_t(k) * cout * cin, cin, B + size_t(k) * planeV, tiles,
                 0.f, A + size_t(k) * cout * tiles, tiles, workspace);
    }
    // Output transform into region B (padded output planes), eight tiles at a time.
    const size_t planeP = size_t(cout) * tiles;
    float p[64][kLanes], o[16][kLanes];
    for (int oc = 0; oc < cout; ++oc)
        for (int t0 = 0; t0 < tiles; t0 += kLanes) {
            const int n = std::min(kLanes, tiles - t0);
            for (int k = 0; k < aa; ++k) {
                const float* src = A + size_t(k) * planeP + size_t(oc) * tiles + t0;
                for (int l = 0; l < kLanes; ++l) p[k][l] = src[l < n ? l : 0];
            }
            sandwichLanes(s.AT, m, a, p, o, s.rowsFirst);
            // The transformed input in region B is dead after the products, so the output planes
            // may overwrite it.
            float* dst = B + size_t(oc) * ht * wt;
            for (int l = 0; l < n; ++l) {
                const int t = t0 + l, y0 = (t / tx) * m, x0 = (t % tx) * m;
                for (int i = 0; i < m; ++i)
                    for (int j = 0; j < m; ++j) dst[size_t(y0 + i) * wt + x0 + j] = o[i * m + j][l];
            }
        }
    // Bias and crop.
    for (int oc = 0; oc < cout; ++oc) {
        const float b = bias ? bias[oc] : 0.f;
        for (int y = 0; y < hout; ++y) {
            const float* src = B + (size_t(oc) * ht + y) * wt;
            float* dst = out + (size_t(oc) * hout + y) * wout;
            if (bias)
                for (int x = 0; x < wout; ++x) dst[x] = src[x] + b;
            else
                std::memcpy(dst, src, sizeof(float) * size_t(wout));
        }
    }
}

}  // namespace
}  // namespace vexa
