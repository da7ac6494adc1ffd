// The blocked matrix product shared by the three kernel families. Included
// by the ISA files (sgemm_sse.cpp, sgemm_avx.cpp, sgemm_fma.cpp) and, for the
// packing helpers only, by im2col.cpp; the family type F supplies the
// micro-kernel of one 6 x 16 tile of C.
//
// C is computed in blocks of 672 x 672, each over depth panels of at most kDepth.
// Within a panel, op(A) is packed in micro-panels of 6 rows (depth-major:
// the 6 values of one depth step side by side, a short last panel padded with
// zero rows) and op(B) in micro-panels of 16 columns (depth-major, padding
// columns zero). Every element of C is one chain of products added in
// ascending depth order, starting from zero, whatever the blocking, so all
// paths (and the SSE and AVX families) give the same bits.
//
// Loops: row blocks, column blocks, depth panels; within a panel, chunks of
// B columns, then rows of A in chunks of kRowChunk, then the 16-column
// micro-panels of the chunk, then the 6-row micro-panels of the A chunk.
//
// Workspace layout (floats): packed A at 0 (a 672 x kDepth block, or a whole
// row block of all depth panels when it fits), packed B chunk at 225792,
// C accumulation tiles from 451584 (672 x 672, 6 x 16 tiles row panel by row
// panel), used when C itself cannot hold the partial sums (beta not zero,
// transposed C, zero depth).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#ifdef __SSE2__
#include <xmmintrin.h>
#endif

#include "facesdk/kernels/kernels.h"

namespace vexa::sgemm {

// One product as the drivers take it.
struct Operands {
    int transA, transB, M, N, K;
    float alpha;
    const float* A;   // as stored, or packed whole when aWhole
    int lda;
    const float* B;   // as stored, or packed whole when bWhole
    int ldb;
    float beta;
    float* C;
    int ldc;
    bool aWhole, bWhole;
    const GemmPanelSource* source;   // the right operand, when given
    bool transposedC;            // write C^T (element (i, j) to C[j * ldc + i])
};

// The driver of each family (sgemm_sse.cpp, sgemm_avx.cpp, sgemm_fma.cpp).
void runSse(const Operands& o, float* ws);
void runAvx(const Operands& o, float* ws);
void runFma(const Operands& o, float* ws);

// Internal linkage: each ISA file keeps its own copy built with its own flags.
namespace {

constexpr int kMR = 6, kNR = 16, kTileFloats = kMR * kNR;
constexpr int kBlock = 672, kDepth = 336;
// Rows of A kept in L2 while the B micro-panels of a block pass through L1.
constexpr int kRowChunk = 144;
// Columns of B packed at a time (multiples of 16): a stored B in chunks of
// 96, which stay in L2 while the next rows are fetched; a produced B (the
// unfolded image) in chunks of 192, whose per-row work is spread over more
// columns.
constexpr int kColChunk = 96, kSourceChunk = 192;
constexpr size_t kAOffset = 0, kBOffset = 225792, kCOffset = 451584, kAFloats = kBOffset - kAOffset;

inline int rowPanels(int rows) { return (rows + kMR - 1) / kMR; }
inline int colPanels(int cols) { return (cols + kNR - 1) / kNR; }
// Depth of the panels of a product of depth K: as even as the panels of at
// most kDepth allow (576 gives two of 288, not 336 and 240), so that no
// shallow last panel costs a whole pass over C.
inline int depthStep(int K) {
    const int panels = (K + kDepth - 1) / kDepth;
    return panels > 0 ? (K + panels - 1) / panels : 1;
}
inline int depthAt(int K, int k0) { return K - k0 < depthStep(K) ? K - k0 : depthStep(K); }

// op(A) rows [i0, i0 + r) x depth [k0, k0 + d) into 6-row micro-panels.
inline void packA(int transA, const float* A, int lda, int i0, int r, int k0, int d, float* dst) {
    for (int ip = 0; ip < rowPanels(r); ++ip) {
        float* panel = dst + size_t(ip) * kMR * d;
        const int rows = r - ip * kMR < kMR ? r - ip * kMR : kMR;
        if (transA == 1) {
            const float* src[kMR];
            for (int i = 0; i < kMR; ++i) src[i] = A + size_t(i0 + ip * kMR + (i < rows ? i : 0)) * lda + k0;
            if (rows == kMR) {
                int k = 0;
#ifdef __SSE2__
                // Four depth steps at a time: a 4 x 4 transpose of rows 0-3
                // and the pairs of rows 4 and 5.
                for (; k + 4 <= d; k += 4) {
                    __m128 r0 = _mm_loadu_ps(src[0] + k), r1 = _mm_loadu_ps(src[1] + k);
                    __m128 r2 = _mm_loadu_ps(src[2] + k), r3 = _mm_loadu_ps(src[3] + k);
                    const __m128 r4 = _mm_loadu_ps(src[4] + k), r5 = _mm_loadu_ps(src[5] + k);
                    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
                    const __m128 lo = _mm_unpacklo_ps(r4, r5), hi = _mm_unpackhi_ps(r4, r5);
                    float* o = panel + size_t(k) * kMR;
                    _mm_storeu_ps(o, r0);
                    _mm_storel_pi(reinterpret_cast<__m64*>(o + 4), lo);
                    _mm_storeu_ps(o + 6, r1);
                    _mm_storeh_pi(reinterpret_cast<__m64*>(o + 10), lo);
                    _mm_storeu_ps(o + 12, r2);
                    _mm_storel_pi(reinterpret_cast<__m64*>(o + 16), hi);
                    _mm_storeu_ps(o + 18, r3);
                    _mm_storeh_pi(reinterpret_cast<__m64*>(o + 22), hi);
                }
#endif
                for (; k < d; ++k) {
                    float* o = panel + size_t(k) * kMR;
                    o[0] = src[0][k];
                    o[1] = src[1][k];
                    o[2] = src[2][k];
                    o[3] = src[3][k];
                    o[4] = src[4][k];
                    o[5] = src[5][k];
                }
            } else {
                for (int k = 0; k < d; ++k)
                    for (int i = 0; i < kMR; ++i) panel[size_t(k) * kMR + i] = i < rows ? src[i][k] : 0.f;
            }
        } else {
            const float* src = A + size_t(k0) * lda + i0 + ip * kMR;
            for (int k = 0; k < d; ++k, src += lda) {
                float* o = panel + size_t(k) * kMR;
                for (int i = 0; i < kMR; ++i) o[i] = i < rows ? src[i] : 0.f;
            }
        }
    }
}

// One depth row of op(B) (c columns from src) into the 16-column micro-panels
// of a panel of depth d; padding columns zero.
inline void scatterBRow(const float* src, int c, int d, int q, float* dst) {
    int jp = 0;
    for (; (jp + 1) * kNR <= c; ++jp) std::memcpy(dst + (size_t(jp) * d + q) * kNR, src + jp * kNR, sizeof(float) * kNR);
    if (jp * kNR < c) {
        float* o = dst + (size_t(jp) * d + q) * kNR;
        const int real = c - jp * kNR;
        for (int x = 0; x < real; ++x) o[x] = src[jp * kNR + x];
        for (int x = real; x < kNR; ++x) o[x] = 0.f;
    }
}

// Rows of a stored B fetched ahead while it is packed.
constexpr int kPrefetchRows = 8;

// op(B) depth [k0, k0 + d) x columns [j0, j0 + c) into 16-column micro-panels.
inline void packB(int transB, const float* B, int ldb, int k0, int d, int j0, int c, float* dst) {
    if (transB == 1) {
        // Row by row, so that each source row is read once from end to end.
        for (int q = 0; q < d; ++q) {
            const float* src = B + size_t(k0 + q) * ldb + j0;
            if (q + kPrefetchRows < d) {
                // The whole row a few rows ahead: the rows are far apart, so
                // the hardware would only start on each one at its first miss.
                const float* ahead = src + size_t(kPrefetchRows) * ldb;
                for (int x = 0; x < c; x += 16) __builtin_prefetch(ahead + x);
                __builtin_prefetch(ahead + c - 1);
            }
            scatterBRow(src, c, d, q, dst);
        }
        return;
    }
    for (int jp = 0; jp < colPanels(c); ++jp) {
        float* panel = dst + size_t(jp) * kNR * d;
        const int real = c - jp * kNR < kNR ? c - jp * kNR : kNR;
        for (int x = 0; x < real; ++x) {
            const float* src = B + size_t(j0 + jp * kNR + x) * ldb + k0;
            for (int q = 0; q < d; ++q) panel[size_t(q) * kNR + x] = src[q];
        }
        for (int x = real; x < kNR; ++x)
            for (int q = 0; q < d; ++q) panel[size_t(q) * kNR + x] = 0.f;
    }
}

// Operand packed whole, once: for every block of 672 rows (A) or columns (B)
// and every depth panel, the micro-panels that packA / packB would write.
// Blocks before the last are full, so a region's place follows from (b0, k0).
inline size_t wholeAFloats(int M, int K) { return size_t(rowPanels(M)) * kMR * size_t(K); }
inline size_t wholeBFloats(int N, int K) { return size_t(colPanels(N)) * kNR * size_t(K); }
inline size_t wholeARegion(int i0, int mb, int K, int k0) {
    return size_t(i0) * K + size_t(rowPanels(mb)) * kMR * size_t(k0);
}
inline size_t wholeBRegion(int j0, int nb, int K, int k0) {
    return size_t(j0) * K + size_t(colPanels(nb)) * kNR * size_t(k0);
}

inline void packAWhole(int transA, const float* A, int lda, int M, int K, float* dst) {
    for (int i0 = 0; i0 < M; i0 += kBlock) {
        const int mb = M - i0 < kBlock ? M - i0 : kBlock;
        for (int k0 = 0; k0 < K; k0 += depthStep(K))
            packA(transA, A, lda, i0, mb, k0, depthAt(K, k0), dst + wholeARegion(i0, mb, K, k0));
    }
}

inline void packBWhole(int transB, const float* B, int ldb, int K, int N, float* dst) {
    for (int j0 = 0; j0 < N; j0 += kBlock) {
        const int nb = N - j0 < kBlock ? N - j0 : kBlock;
        for (int k0 = 0; k0 < K; k0 += depthStep(K))
            packB(transB, B, ldb, k0, depthAt(K, k0), j0, nb, dst + wholeBRegion(j0, nb, K, k0));
    }
}

// Write-back of one block from the accumulation tiles, with alpha and beta.
inline void writeBack(int rows, int cols, const float* tiles, float alpha, float beta, float* C, int ldc,
                      bool transposed) {
    const bool alphaOne = std::fabs(double(alpha - 1.0f)) < 1e-30;
    const bool betaZero = std::fabs(double(beta)) < 1e-30;
    const bool betaOne = std::fabs(double(beta - 1.0f)) < 1e-30;
    auto put = [&](float& o, float v) {
        if (alphaOne) o = betaZero ? v : betaOne ? o + v : beta * o + v;
        else o = betaZero ? alpha * v : betaOne ? alpha * v + o : alpha * v + beta * o;
    };
    const int ncp = colPanels(cols);
    for (int ip = 0; ip < rowPanels(rows); ++ip) {
        const int R = rows - ip * kMR < kMR ? rows - ip * kMR : kMR;
        for (int jp = 0; jp < ncp; ++jp) {
            const float* tile = tiles + (size_t(ip) * ncp + jp) * kTileFloats;
            const int n = cols - jp * kNR < kNR ? cols - jp * kNR : kNR;
            if (transposed) {
                // Element (y, x) of the tile to C[x][y].
                float* dst = C + size_t(jp * kNR) * ldc + ip * kMR;
                for (int x = 0; x < n; ++x)
                    for (int y = 0; y < R; ++y) put(dst[size_t(x) * ldc + y], tile[y * kNR + x]);
                continue;
            }
            float* dst = C + size_t(ip * kMR) * ldc + jp * kNR;
            for (int y = 0; y < R; ++y) {
                const float* src = tile + y * kNR;
                float* o = dst + size_t(y) * ldc;
                if (alphaOne && betaZero) std::memcpy(o, src, sizeof(float) * size_t(n));
                else for (int x = 0; x < n; ++x) put(o[x], src[x]);
            }
        }
    }
}

// One 6 x 16 tile (R real rows) of C: straight into C when it is whole,
// through a small tile when columns are missing.
template <class F, int R>
inline void tileInto(int d, const float* a, const float* b, float* c, size_t ldc, int cols, bool load, bool scale,
                     float alpha) {
    if (cols == kNR) {
        F::template tile<R>(d, a, b, c, ldc, load, scale, alpha);
        return;
    }
    alignas(64) float t[kTileFloats];
    if (load)
        for (int y = 0; y < R; ++y) std::memcpy(t + y * kNR, c + y * ldc, sizeof(float) * size_t(cols));
    F::template tile<R>(d, a, b, t, kNR, load, scale, alpha);
    for (int y = 0; y < R; ++y) std::memcpy(c + y * ldc, t + y * kNR, sizeof(float) * size_t(cols));
}

template <class F>
inline void tileRows(int R, int d, const float* a, const float* b, float* c, size_t ldc, int cols, bool load,
                     bool scale, float alpha) {
    switch (R) {
    case 1: tileInto<F, 1>(d, a, b, c, ldc, cols, load, scale, alpha); break;
    case 2: tileInto<F, 2>(d, a, b, c, ldc, cols, load, scale, alpha); break;
    case 3: tileInto<F, 3>(d, a, b, c, ldc, cols, load, scale, alpha); break;
    case 4: tileInto<F, 4>(d, a, b, c, ldc, cols, load, scale, alpha); break;
    case 5: tileInto<F, 5>(d, a, b, c, ldc, cols, load, scale, alpha); break;
    default: tileInto<F, 6>(d, a, b, c, ldc, cols, load, scale, alpha); break;
    }
}

template <class F>
inline void driver(const Operands& o, float* ws) {
    const bool betaZero = std::fabs(double(o.beta)) < 1e-30;
    const bool alphaOne = std::fabs(double(o.alpha - 1.0f)) < 1e-30;
    // Partial sums live in C itself when C is not read and not transposed.
    const bool direct = betaZero && !o.transposedC && o.K > 0;
    const int colChunk = o.source || o.bWhole ? kSourceChunk : kColChunk;
    const int chunkPanels = colChunk / kNR;
    constexpr int rowChunkPanels = kRowChunk / kMR;
    float* const apack = ws + kAOffset;
    float* const bpack = ws + kBOffset;
    float* const cacc = ws + kCOffset;
    for (int i0 = 0; i0 < o.M; i0 += kBlock) {
        const int mb = o.M - i0 < kBlock ? o.M - i0 : kBlock;
        const int nrp = rowPanels(mb);
        // A row block that fits the A area whole is packed once for all its
        // column blocks, in the layout of a whole-packed operand.
        const bool aOnce = !o.aWhole && o.N > kBlock && size_t(nrp) * kMR * size_t(o.K) <= kAFloats;
        if (aOnce)
            for (int k0 = 0; k0 < o.K; k0 += depthStep(o.K))
                packA(o.transA, o.A, o.lda, i0, mb, k0, depthAt(o.K, k0), apack + wholeARegion(0, mb, o.K, k0));
        for (int j0 = 0; j0 < o.N; j0 += kBlock) {
            const int nb = o.N - j0 < kBlock ? o.N - j0 : kBlock;
            const int ncp = colPanels(nb);
            if (o.K == 0) std::memset(cacc, 0, sizeof(float) * size_t(nrp) * ncp * kTileFloats);
            for (int k0 = 0; k0 < o.K; k0 += depthStep(o.K)) {
                const int d = depthAt(o.K, k0);
                const bool first = k0 == 0, last = k0 + d == o.K;
                const bool scale = direct && last && !alphaOne;
                const float* ap = apack;
                if (o.aWhole) ap = o.A + wholeARegion(i0, mb, o.K, k0);
                else if (aOnce) ap = apack + wholeARegion(0, mb, o.K, k0);
                else packA(o.transA, o.A, o.lda, i0, mb, k0, d, apack);
                // The block's columns chunk by chunk: each chunk is packed
                // just before it is used, so it is still in L2 (the chunks of
                // a whole-packed B only set the order).
                for (int jc = 0; jc < ncp; jc += chunkPanels) {
                    const int jcEnd = jc + chunkPanels < ncp ? jc + chunkPanels : ncp;
                    const int cj0 = j0 + jc * kNR, cc = (j0 + nb < cj0 + colChunk ? j0 + nb : cj0 + colChunk) - cj0;
                    const float* bp = bpack;
                    if (o.bWhole) bp = o.B + wholeBRegion(j0, nb, o.K, k0) + size_t(jc) * kNR * d;
                    else if (o.source) o.source->pack(o.source->context, k0, d, cj0, cc, bpack);
                    else packB(o.transB, o.B, o.ldb, k0, d, cj0, cc, bpack);
                    for (int ic = 0; ic < nrp; ic += rowChunkPanels) {
                        const int icEnd = ic + rowChunkPanels < nrp ? ic + rowChunkPanels : nrp;
                        for (int jp = jc; jp < jcEnd; ++jp) {
                            const float* bpanel = bp + size_t(jp - jc) * kNR * d;
                            const int cols = nb - jp * kNR < kNR ? nb - jp * kNR : kNR;
                            for (int ip = ic; ip < icEnd; ++ip) {
                                const float* apanel = ap + size_t(ip) * kMR * d;
                                const int R = mb - ip * kMR < kMR ? mb - ip * kMR : kMR;
                                if (direct) {
                                    float* c = o.C + size_t(i0 + ip * kMR) * o.ldc + j0 + jp * kNR;
                                    if (!first) {
                                        // The sums of the next tile, read at its start: fetch them now.
                                        const int nextPanel = ip + 1 < icEnd ? ip + 1 : jp + 1 < jcEnd ? ic : -1;
                                        if (nextPanel >= 0) {
                                            const int nextJp = ip + 1 < icEnd ? jp : jp + 1;
                                            const int rows = std::min(kMR, mb - nextPanel * kMR);
                                            const float* next =
                                                o.C + size_t(i0 + nextPanel * kMR) * o.ldc + j0 + nextJp * kNR;
                                            for (int y = 0; y < rows; ++y) {
                                                __builtin_prefetch(next + size_t(y) * o.ldc);
                                                __builtin_prefetch(next + size_t(y) * o.ldc + kNR - 1);
                                            }
                                        }
                                    }
                                    tileRows<F>(R, d, apanel, bpanel, c, size_t(o.ldc), cols, !first, scale, o.alpha);
                                } else {
                                    float* c = cacc + (size_t(ip) * ncp + jp) * kTileFloats;
                                    // Only the real rows: the write-back reads no others.
                                    tileRows<F>(R, d, apanel, bpanel, c, kNR, kNR, !first, false, 1.f);
                                }
                            }
                        }
                    }
                }
            }
            if (!direct) {
                float* dst = o.transposedC ? o.C + size_t(j0) * o.ldc + i0 : o.C + size_t(i0) * o.ldc + j0;
                writeBack(mb, nb, cacc, o.alpha, o.beta, dst, o.ldc, o.transposedC);
            }
        }
    }
}

}  // namespace
}  // namespace vexa::sgemm
