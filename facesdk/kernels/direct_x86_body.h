// Direct 3x3 / 5x5 stride-1 convolution, output channels in blocks of 40 and
// 8 accumulated into a pixel-major scratch. VQ_MADD selects rounded (AVX) or
// fused (FMA) steps. Included only by direct_avx.cpp and direct_fma.cpp.
#pragma once

#include <immintrin.h>

#include <cstring>

namespace vexa {
namespace {

// Every block sums, for each output pixel and channel, over the input
// channels in ascending order, each kernel row by row and column by column,
// starting from zero; the sums end in scratch[p * B + j].

// 40 channels (five vectors), pixels in pairs along each output row.
template <int KS>
void block40(int Wp, int cin, int Wo, int Ho, size_t plane, const float* in, const float* w, float* scratch) {
    // Five vectors of 8 floats per pixel, so one weight tap and one scratch pixel are both 40
    // floats.
    constexpr int V = 5, B = 40;
    for (int y = 0; y < Ho; ++y) {
        for (int ox = 0; ox < Wo; ox += 2) {
            // With an odd Wo the last pixel of a row goes alone: Wo = 5 gives pairs at 0 and 2,
            // then pixel 4. Treating it as a pair would store a sum at the start of the next
            // output row, or past the scratch on the last row.
            const bool pair = ox + 1 < Wo;
            __m256 a0[V], a1[V];
            // Ten running sums, two broadcast pixels and one weight vector fit in the sixteen
            // 256-bit registers, which is why pixels go in pairs and not in threes.
            for (int v = 0; v < V; ++v) a0[v] = a1[v] = _mm256_setzero_ps();
            for (int ci = 0; ci < cin; ++ci) {
                const float* x = in + size_t(ci) * plane;
                const float* wc = w + size_t(ci) * KS * KS * B;
                for (int ky = 0; ky < KS; ++ky) {
                    const float* row = x + size_t(y + ky) * Wp + ox;
                    for (int kx = 0; kx < KS; ++kx) {
                        const float* wk = wc + (ky * KS + kx) * B;
                        const __m256 p0 = _mm256_broadcast_ss(row + kx);
                        if (pair) {
                            // The second pixel's window is the first one shifted right by one
                            // float, which holds only because the stride is 1.
                            const __m256 p1 = _mm256_broadcast_ss(row + kx + 1);
#pragma GCC unroll 5
                            for (int v = 0; v < V; ++v) {
                                const __m256 wv = _mm256_loadu_ps(wk + 8 * v);
                                a0[v] = VQ_MADD(wv, p0, a0[v]);
                                a1[v] = VQ_MADD(wv, p1, a1[v]);
                            }
                        } else {
#pragma GCC unroll 5
                            for (int v = 0; v < V; ++v) a0[v] = VQ_MADD(_mm256_loadu_ps(wk + 8 * v), p0, a0[v]);
                        }
                    }
                }
            }
            // The stores are aligned ones: scratch must start on a 32-byte boundary, and a pixel
            // of 40 floats (160 bytes) keeps every later store on one.
            float* s0 = scratch + (size_t(y) * Wo + ox) * B;
            for (int v = 0; v < V; ++v) _mm256_store_ps(s0 + 8 * v, a0[v]);
            if (pair)
                for (int v = 0; v < V; ++v) _mm256_store_ps(s0 + B + 8 * v, a1[v]);
        }
    }
}

// 8 channels (one vector), tiles of TR rows x TC pixels; each kernel row's
// weight vectors serve every pixel of the tile.
template <int KS, int TR, int TC>
void tile8(int Wp, int cin, int Wo, size_t plane, const float* in, const float* w, float* scratch, int y0, int x0) {
    // One sum per pixel of the tile, at most nine. TR and TC are template constants, so the array
    // has a fixed size and the loops have fixed counts.
    __m256 acc[TR][TC];
    for (int r = 0; r < TR; ++r)
        for (int c = 0; c < TC; ++c) acc[r][c] = _mm256_setzero_ps();
    for (int ci = 0; ci < cin; ++ci) {
        const float* x = in + size_t(ci) * plane;
        const float* wc = w + size_t(ci) * KS * KS * 8;
        for (int ky = 0; ky < KS; ++ky) {
            __m256 wv[KS];
            // The weights of a kernel row are loaded once and then used by all TR * TC pixels,
            // whose windows differ only in where they start.
            for (int kx = 0; kx < KS; ++kx) wv[kx] = _mm256_loadu_ps(wc + (ky * KS + kx) * 8);
            for (int r = 0; r < TR; ++r) {
                const float* row = x + size_t(y0 + r + ky) * Wp + x0;
                // Each sum still takes its products by input channel, kernel row and kernel
                // column, so a pixel's result does not depend on the tile shape it falls in.
                for (int c = 0; c < TC; ++c)
                    for (int kx = 0; kx < KS; ++kx) acc[r][c] = VQ_MADD(wv[kx], _mm256_broadcast_ss(row + c + kx), acc[r][c]);
            }
        }
    }
    for (int r = 0; r < TR; ++r)
        for (int c = 0; c < TC; ++c) _mm256_store_ps(scratch + (size_t(y0 + r) * Wo + x0 + c) * 8, acc[r][c]);
}

// Covers TR output rows from left to right in tiles three pixels wide, with one narrower tile for
// the rest: Wo = 8 gives widths 3, 3 and 2.
template <int KS, int TR>
void rowBand8(int Wp, int cin, int Wo, size_t plane, const float* in, const float* w, float* scratch, int y0) {
    int x0 = 0;
    for (; x0 + 3 <= Wo; x0 += 3) tile8<KS, TR, 3>(Wp, cin, Wo, plane, in, w, scratch, y0, x0);
    if (Wo - x0 == 2) tile8<KS, TR, 2>(Wp, cin, Wo, plane, in, w, scratch, y0, x0);
    if (Wo - x0 == 1) tile8<KS, TR, 1>(Wp, cin, Wo, plane, in, w, scratch, y0, x0);
}

// Splits the height as rowBand8 splits the width: Ho = 7 gives bands of 3, 3 and 1 rows. No band
// reads input rows beyond the windows of its own output rows.
template <int KS>
void block8(int Wp, int cin, int Wo, int Ho, size_t plane, const float* in, const float* w, float* scratch) {
    int y0 = 0;
    for (; y0 + 3 <= Ho; y0 += 3) rowBand8<KS, 3>(Wp, cin, Wo, plane, in, w, scratch, y0);
    if (Ho - y0 == 2) rowBand8<KS, 2>(Wp, cin, Wo, plane, in, w, scratch, y0);
    if (Ho - y0 == 1) rowBand8<KS, 1>(Wp, cin, Wo, plane, in, w, scratch, y0);
}

// output[(co0 + j) * P + p] = scratch[p * B + j] + bias[j].
template <int B>
void storeBlock(size_t P, const float* scratch, const float* bias, float* out) {
    // Turns the pixel-major scratch into one plane of P floats per channel. The caller has already
    // moved out and bias to the block's first channel, so j counts from zero here; a null bias
    // adds 0.
    for (size_t p = 0; p < P; ++p)
        for (int j = 0; j < B; ++j) out[size_t(j) * P + p] = scratch[p * B + j] + (bias ? bias[j] : 0.f);
}

// Expects k to be 3 or 5 and cout to be a multiple of 8, since channels after the last full block
// of 8 are not written. cout = 96 runs as two blocks of 40 and two of 8.
void directDriver(int W, int H, int cin, int k, int Wo, int Ho, int cout, int padw, int padh, const float* in,
                  const float* packed, const float* bias, float* out, float* ws) {
    const int Wp = W + 2 * padw, Hp = H + 2 * padh;
    const size_t P = size_t(Wo) * Ho;
    // The scratch is sized for the widest block that will run, and the narrower blocks reuse it.
    // The padded image follows at P * bmax floats, so ws must hold both parts when there is
    // padding.
    const int bmax = cout >= 40 ? 40 : 8;
    float* scratch = ws;
    const float* src = in;
    if (padw || padh) {
        float* padded = ws + P * size_t(bmax);
        for (int c = 0; c < cin; ++c) {
            float* dst = padded + size_t(c) * Wp * Hp;
            // The whole plane is cleared first, so after the rows are copied in only the border is
            // left at zero.
            std::memset(dst, 0, sizeof(float) * size_t(Wp) * Hp);
            for (int y = 0; y < H; ++y)
                std::memcpy(dst + size_t(y + padh) * Wp + padw, in + (size_t(c) * H + y) * W, sizeof(float) * W);
        }
        src = padded;
    }
    // Weights per output channel. Packed blocks lie end to end, so the block at channel co starts
    // at co * K: with cin = 16 and k = 3, K is 144 and the second block of 40 starts at float
    // 5760.
    const size_t K = size_t(cin) * k * k;
    int co = 0;
    const size_t plane = size_t(Wp) * size_t(Hp);
    for (; co + 40 <= cout; co += 40) {
        if (k == 3) block40<3>(Wp, cin, Wo, Ho, plane, src, packed + size_t(co) * K, scratch);
        else block40<5>(Wp, cin, Wo, Ho, plane, src, packed + size_t(co) * K, scratch);
        storeBlock<40>(P, scratch, bias ? bias + co : nullptr, out + size_t(co) * P);
    }
    for (; co + 8 <= cout; co += 8) {
        if (k == 3) block8<3>(Wp, cin, Wo, Ho, plane, src, packed + size_t(co) * K, scratch);
        else block8<5>(Wp, cin, Wo, Ho, plane, src, packed + size_t(co) * K, scratch);
        storeBlock<8>(P, scratch, bias ? bias + co : nullptr, out + size_t(co) * P);
    }
}

}  // namespace
}  // namespace vexa
