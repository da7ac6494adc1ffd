// The blocked matrix product shared by the three kernel families. Included
// only by the ISA files (sgemm_sse.cpp, sgemm_avx.cpp, sgemm_fma.cpp); the
// family type F supplies the micro-kernels and the row count of one step.
//
// Workspace layout (floats): packed A halves at 0 and 112896, packed B halves
// at 225792 and 338688, C accumulation quadrants from 451584, each 112896.
// Every tile occupies its own 2304-float slot.
#pragma once

#include <cmath>
#include <cstring>

namespace vexa::sgemm {
// Internal linkage: each ISA file keeps its own copy built with its own flags.
namespace {

constexpr int kBlock = 672, kHalf = 336, kTile = 48, kSlot = 2304, kHalfFloats = 112896;
constexpr int kAOffset = 0, kBOffset = 225792, kCOffset = 451584;

inline int tilesOf(int n) { return (n + kTile - 1) / kTile; }
inline int roundUp8(int n) { return (n + 7) / 8 * 8; }
inline int roundEven(int n) { return (n + 1) / 2 * 2; }
inline int tileWidth(int cols, int ct) { int rem = cols - ct * kTile; return rem >= kTile ? kTile : roundUp8(rem); }
inline int stripRows(int rows, int s) { int rem = rows - s * kTile; return rem >= kTile ? kTile : roundEven(rem); }

// op(A) rows [i0, i0+r) x depth [k0, k0+d) into tiles; odd strips get a zero row.
inline void packA(int transA, const float* A, int lda, int i0, int r, int k0, int d, float* dst) {
    const int ndt = tilesOf(d);
    for (int s = 0; s < tilesOf(r); ++s) {
        const int rr = stripRows(r, s);
        for (int p = 0; p < ndt; ++p) {
            const int t = d - p * kTile < kTile ? d - p * kTile : kTile;
            float* tile = dst + size_t(s * ndt + p) * kSlot;
            for (int y = 0; y < rr; ++y) {
                const int i = s * kTile + y;
                float* row = tile + y * t;
                if (i >= r) {
                    std::memset(row, 0, sizeof(float) * t);
                } else if (transA == 1) {
                    const float* src = A + size_t(i0 + i) * lda + k0 + p * kTile;
                    if (t == kTile) std::memcpy(row, src, sizeof(float) * kTile);
                    else std::memcpy(row, src, sizeof(float) * size_t(t));
                } else {
                    const float* src = A + size_t(k0 + p * kTile) * lda + i0 + i;
                    for (int q = 0; q < t; ++q) row[q] = src[size_t(q) * lda];
                }
            }
        }
    }
}

// op(B) depth [k0, k0+d) x columns [j0, j0+c) into tiles, padding columns zero.
inline void packB(int transB, const float* B, int ldb, int k0, int d, int j0, int c, float* dst) {
    const int ndt = tilesOf(d);
    if (transB == 1) {
        // Row by row, so that each source row is read once from end to end
        // (the prefetchers follow it) and spread over the column tiles.
        const int nct = tilesOf(c);
        for (int p = 0; p < ndt; ++p) {
            const int t = d - p * kTile < kTile ? d - p * kTile : kTile;
            for (int q = 0; q < t; ++q) {
                const float* src = B + size_t(k0 + p * kTile + q) * ldb + j0;
                if (q + 4 < t) __builtin_prefetch(src + size_t(4) * ldb);
                for (int ct = 0; ct < nct; ++ct) {
                    const int w = tileWidth(c, ct);
                    const int real = c - ct * kTile < kTile ? c - ct * kTile : kTile;
                    float* row = dst + size_t(ct * ndt + p) * kSlot + q * w;
                    const float* from = src + ct * kTile;
                    if (real == kTile) {
                        std::memcpy(row, from, sizeof(float) * kTile);
                    } else {
                        for (int x = 0; x < real; ++x) row[x] = from[x];
                        for (int x = real; x < w; ++x) row[x] = 0.f;
                    }
                }
            }
        }
        return;
    }
    for (int ct = 0; ct < tilesOf(c); ++ct) {
        const int w = tileWidth(c, ct);
        const int real = c - ct * kTile < kTile ? c - ct * kTile : kTile;
        for (int p = 0; p < ndt; ++p) {
            const int t = d - p * kTile < kTile ? d - p * kTile : kTile;
            float* tile = dst + size_t(ct * ndt + p) * kSlot;
            if (transB == 1) {
                for (int q = 0; q < t; ++q) {
                    float* row = tile + q * w;
                    const float* src = B + size_t(k0 + p * kTile + q) * ldb + j0 + ct * kTile;
                    if (real == kTile) {
                        // A full tile row: a fixed-length copy the compiler keeps inline.
                        std::memcpy(row, src, sizeof(float) * kTile);
                    } else {
                        for (int x = 0; x < real; ++x) row[x] = src[x];
                        for (int x = real; x < w; ++x) row[x] = 0.f;
                    }
                }
            } else {
                for (int q = 0; q < t; ++q) {
                    float* row = tile + q * w;
                    const float* src = B + size_t(j0 + ct * kTile) * ldb + k0 + p * kTile + q;
                    for (int x = 0; x < real; ++x) row[x] = src[size_t(x) * ldb];
                    for (int x = real; x < w; ++x) row[x] = 0.f;
                }
            }
        }
    }
}

template <class F>
inline void kernelFor(int R, int w, int t, const float* a, const float* b, float* c) {
    switch (w) {
    case 8: F::template kernel<8>(R, t, a, b, c); break;
    case 16: F::template kernel<16>(R, t, a, b, c); break;
    case 24: F::template kernel<24>(R, t, a, b, c); break;
    case 32: F::template kernel<32>(R, t, a, b, c); break;
    case 40: F::template kernel<40>(R, t, a, b, c); break;
    default:
        if (t == kTile) F::full(R, a, b, c);
        else F::template kernel<48>(R, t, a, b, c);
        break;
    }
}

template <class F>
inline void quadrant(int r, int c, int d, const float* a, const float* b, float* cq) {
    const int ndt = tilesOf(d), nct = tilesOf(c);
    for (int s = 0; s < tilesOf(r); ++s) {
        const int R = stripRows(r, s);
        for (int ct = 0; ct < nct; ++ct) {
            const int w = tileWidth(c, ct);
            float* ctile = cq + size_t(s * nct + ct) * kSlot;
            for (int p = 0; p < ndt; ++p) {
                const int t = d - p * kTile < kTile ? d - p * kTile : kTile;
                kernelFor<F>(R, w, t, a + size_t(s * ndt + p) * kSlot, b + size_t(ct * ndt + p) * kSlot, ctile);
            }
        }
    }
}

// Write-back of one quadrant into C, or into C transposed (element (y, x)
// of the quadrant to C[x * ldc + y]) for the transposed product.
inline void writeBack(int r, int c, const float* cq, float alpha, float beta, float* C, int ldc,
                      bool transposed = false) {
    const bool alphaOne = std::fabs(double(alpha - 1.0f)) < 1e-30;
    const bool betaZero = std::fabs(double(beta)) < 1e-30;
    const bool betaOne = std::fabs(double(beta - 1.0f)) < 1e-30;
    const int nct = tilesOf(c);
    for (int s = 0; s < tilesOf(r); ++s) {
        const int rr = r - s * kTile < kTile ? r - s * kTile : kTile;
        for (int ct = 0; ct < nct; ++ct) {
            const int w = tileWidth(c, ct);
            const int cc = c - ct * kTile < kTile ? c - ct * kTile : kTile;
            const float* tile = cq + size_t(s * nct + ct) * kSlot;
            if (transposed) {
                for (int x = 0; x < cc; ++x) {
                    float* dst = C + size_t(ct * kTile + x) * ldc + s * kTile;
                    const float* src = tile + x;
                    for (int y = 0; y < rr; ++y) {
                        const float v = src[y * w];
                        float& o = dst[y];
                        if (alphaOne) o = betaZero ? v : betaOne ? o + v : beta * o + v;
                        else o = betaZero ? alpha * v : betaOne ? alpha * v + o : alpha * v + beta * o;
                    }
                }
                continue;
            }
            for (int y = 0; y < rr; ++y) {
                const float* src = tile + y * w;
                float* dst = C + size_t(s * kTile + y) * ldc + ct * kTile;
                if (alphaOne) {
                    if (betaZero) for (int x = 0; x < cc; ++x) dst[x] = src[x];
                    else if (betaOne) for (int x = 0; x < cc; ++x) dst[x] = dst[x] + src[x];
                    else for (int x = 0; x < cc; ++x) dst[x] = beta * dst[x] + src[x];
                } else {
                    if (betaZero) for (int x = 0; x < cc; ++x) dst[x] = alpha * src[x];
                    else if (betaOne) for (int x = 0; x < cc; ++x) dst[x] = alpha * src[x] + dst[x];
                    else for (int x = 0; x < cc; ++x) dst[x] = alpha * src[x] + beta * dst[x];
                }
            }
        }
    }
}

template <class F>
inline void driver(int transA, int transB, int M, int N, int K, float alpha, const float* A, int lda,
                   const float* B, int ldb, float beta, float* C, int ldc, float* ws) {
    float* apack[2] = {ws + kAOffset, ws + kAOffset + kHalfFloats};
    float* bpack[2] = {ws + kBOffset, ws + kBOffset + kHalfFloats};
    for (int i0 = 0; i0 < M; i0 += kBlock) {
        const int mb = M - i0 < kBlock ? M - i0 : kBlock;
        const int nrh = mb > kHalf ? 2 : 1;
        const int rh[2] = {mb < kHalf ? mb : kHalf, mb - kHalf};
        for (int j0 = 0; j0 < N; j0 += kBlock) {
            const int nb = N - j0 < kBlock ? N - j0 : kBlock;
            const int nch = nb > kHalf ? 2 : 1;
            const int ch[2] = {nb < kHalf ? nb : kHalf, nb - kHalf};
            float* quad[4];
            for (int h = 0; h < nrh; ++h)
                for (int g = 0; g < nch; ++g) {
                    float* q = ws + kCOffset + size_t(h * nch + g) * kHalfFloats;
                    quad[h * 2 + g] = q;
                    std::memset(q, 0, sizeof(float) * size_t(tilesOf(rh[h]) * tilesOf(ch[g])) * kSlot);
                }
            for (int k0 = 0; k0 < K; k0 += kHalf) {
                const int d = K - k0 < kHalf ? K - k0 : kHalf;
                for (int h = 0; h < nrh; ++h) packA(transA, A, lda, i0 + h * kHalf, rh[h], k0, d, apack[h]);
                for (int g = 0; g < nch; ++g) packB(transB, B, ldb, k0, d, j0 + g * kHalf, ch[g], bpack[g]);
                for (int h = 0; h < nrh; ++h)
                    for (int g = 0; g < nch; ++g) quadrant<F>(rh[h], ch[g], d, apack[h], bpack[g], quad[h * 2 + g]);
            }
            for (int h = 0; h < nrh; ++h)
                for (int g = 0; g < nch; ++g)
                    writeBack(rh[h], ch[g], quad[h * 2 + g], alpha, beta,
                              C + size_t(i0 + h * kHalf) * ldc + j0 + g * kHalf, ldc);
        }
    }
}

// Floats of one packed A half (r rows, depth d) or B half (depth d, c columns).
inline size_t halfFloats(int rowsOrCols, int d) { return size_t(tilesOf(rowsOrCols)) * size_t(tilesOf(d)) * kSlot; }

// Packed operand of the driver kept whole: every (block, depth panel, half)
// region of the driver, in the order the driver visits them, each as packA or
// packB leaves it in the workspace. For A the blocks are row blocks, for B
// column blocks.
inline size_t wholeFloats(int MorN, int K) {
    size_t n = 0;
    for (int b0 = 0; b0 < MorN; b0 += kBlock) {
        const int nb = MorN - b0 < kBlock ? MorN - b0 : kBlock;
        for (int k0 = 0; k0 < K; k0 += kHalf) {
            const int d = K - k0 < kHalf ? K - k0 : kHalf;
            n += halfFloats(nb < kHalf ? nb : kHalf, d);
            if (nb > kHalf) n += halfFloats(nb - kHalf, d);
        }
    }
    return n;
}

inline void packAWhole(int transA, const float* A, int lda, int M, int K, float* dst) {
    for (int i0 = 0; i0 < M; i0 += kBlock) {
        const int mb = M - i0 < kBlock ? M - i0 : kBlock;
        const int rh[2] = {mb < kHalf ? mb : kHalf, mb - kHalf};
        for (int k0 = 0; k0 < K; k0 += kHalf) {
            const int d = K - k0 < kHalf ? K - k0 : kHalf;
            for (int h = 0; h < (mb > kHalf ? 2 : 1); ++h) {
                packA(transA, A, lda, i0 + h * kHalf, rh[h], k0, d, dst);
                dst += halfFloats(rh[h], d);
            }
        }
    }
}

inline void packBWhole(int transB, const float* B, int ldb, int K, int N, float* dst) {
    for (int j0 = 0; j0 < N; j0 += kBlock) {
        const int nb = N - j0 < kBlock ? N - j0 : kBlock;
        const int ch[2] = {nb < kHalf ? nb : kHalf, nb - kHalf};
        for (int k0 = 0; k0 < K; k0 += kHalf) {
            const int d = K - k0 < kHalf ? K - k0 : kHalf;
            for (int g = 0; g < (nb > kHalf ? 2 : 1); ++g) {
                packB(transB, B, ldb, k0, d, j0 + g * kHalf, ch[g], dst);
                dst += halfFloats(ch[g], d);
            }
        }
    }
}

// The driver with one operand already packed whole (packedA: op(A) from
// packAWhole, B packed per block as usual, or by source when given; otherwise
// op(B) from packBWhole and A packed per block). The sums run in the same order as in driver, so the
// results are the same bits. With transposedC the block is written to C
// transposed (C^T = op(A) * op(B), ldc the row stride of C).
template <class F>
inline void driverPacked(bool packedA, int transA, int transB, int M, int N, int K, float alpha, const float* A,
                         int lda, const float* B, int ldb, float beta, float* C, int ldc, bool transposedC,
                         const GemmPanelSource* source, float* ws) {
    float* apack[2] = {ws + kAOffset, ws + kAOffset + kHalfFloats};
    float* bpack[2] = {ws + kBOffset, ws + kBOffset + kHalfFloats};
    const float* aWhole = A;
    for (int i0 = 0; i0 < M; i0 += kBlock) {
        const int mb = M - i0 < kBlock ? M - i0 : kBlock;
        const int nrh = mb > kHalf ? 2 : 1;
        const int rh[2] = {mb < kHalf ? mb : kHalf, mb - kHalf};
        const float* bWhole = B;
        const float* aBlock = aWhole;
        for (int j0 = 0; j0 < N; j0 += kBlock) {
            const int nb = N - j0 < kBlock ? N - j0 : kBlock;
            const int nch = nb > kHalf ? 2 : 1;
            const int ch[2] = {nb < kHalf ? nb : kHalf, nb - kHalf};
            float* quad[4];
            for (int h = 0; h < nrh; ++h)
                for (int g = 0; g < nch; ++g) {
                    float* q = ws + kCOffset + size_t(h * nch + g) * kHalfFloats;
                    quad[h * 2 + g] = q;
                    std::memset(q, 0, sizeof(float) * size_t(tilesOf(rh[h]) * tilesOf(ch[g])) * kSlot);
                }
            aWhole = aBlock;
            for (int k0 = 0; k0 < K; k0 += kHalf) {
                const int d = K - k0 < kHalf ? K - k0 : kHalf;
                const float* ap[2];
                const float* bp[2];
                for (int h = 0; h < nrh; ++h) {
                    if (packedA) {
                        ap[h] = aWhole;
                        aWhole += halfFloats(rh[h], d);
                    } else {
                        packA(transA, A, lda, i0 + h * kHalf, rh[h], k0, d, apack[h]);
                        ap[h] = apack[h];
                    }
                }
                for (int g = 0; g < nch; ++g) {
                    if (!packedA) {
                        bp[g] = bWhole;
                        bWhole += halfFloats(ch[g], d);
                    } else {
                        if (source) source->pack(source->context, k0, d, j0 + g * kHalf, ch[g], bpack[g]);
                        else packB(transB, B, ldb, k0, d, j0 + g * kHalf, ch[g], bpack[g]);
                        bp[g] = bpack[g];
                    }
                }
                for (int h = 0; h < nrh; ++h)
                    for (int g = 0; g < nch; ++g) quadrant<F>(rh[h], ch[g], d, ap[h], bp[g], quad[h * 2 + g]);
            }
            for (int h = 0; h < nrh; ++h)
                for (int g = 0; g < nch; ++g) {
                    const int r0 = i0 + h * kHalf, c0 = j0 + g * kHalf;
                    float* dst = transposedC ? C + size_t(c0) * ldc + r0 : C + size_t(r0) * ldc + c0;
                    writeBack(rh[h], ch[g], quad[h * 2 + g], alpha, beta, dst, ldc, transposedC);
                }
        }
    }
}

}  // namespace
}  // namespace vexa::sgemm
