// Winograd minimal-filtering convolutions: F(2x2,3x3), F(4x4,3x3) and
// F(4x4,5x5), stride 1, as alpha^2 matrix products between input and output
// transforms. Weight transforms run once; forward kernels allocate nothing.
#pragma once

#include <cstddef>

namespace vexa {

// F(4x4,3x3) at the AVX and FMA levels: floats of one transformed row, and
// the workspace bytes of one image.
inline size_t WinogradF43RowFloats(int tilesAcross) { return size_t(4 * tilesAcross + 64); }
// Tile rows transformed and multiplied together, so that one block's
// transformed input and products stay in cache.
// Up to four times the bands that fill the target, where that pads fewer tiles up
// to whole vectors (the blocks change no sum, only the padding).
inline int WinogradF43BandsPerBlock(int tilesAcross, int tilesDown, int cin, int cout) {
    if (tilesAcross < 1 || cin + cout < 1) return 1;
    int target = 360000 / (144 * (cin + cout));
    target = target < 16 ? 16 : target > 256 ? 256 : target;
    int bands = target / tilesAcross;
    bands = bands < 1 ? 1 : bands > tilesDown ? tilesDown : bands;
    auto padding = [&](int b) {
        long long pad = 0;
        for (int b0 = 0; b0 < tilesDown; b0 += b) {
            const int tiles = (tilesDown - b0 < b ? tilesDown - b0 : b) * tilesAcross;
            pad += (tiles + 7) / 8 * 8 - tiles;
        }
        return pad;
    };
    int best = bands;
    long long fewest = padding(bands);
    for (int b = bands + 1; b <= 4 * bands && b <= tilesDown && fewest > 0; ++b) {
        const long long pad = padding(b);
        if (pad < fewest) {
            fewest = pad;
            best = b;
        }
    }
    return best;
}
// Whether F(4x4,3x3) multiplies with the tiles as rows (transformed weights
// by input channel in panels of output channels instead of [36][cout][cin]):
// on a map small enough to be one block whose tile count rounded up to whole
// vectors would waste more than an eighth of the products (12 x 12 and 7 x 7
// outputs, say). Same bits either way.
bool WinogradF43TilesAsRows(int wout, int hout, int cin, int cout);
size_t WinogradF43WorkspaceBytes(int win, int wout, int hout, int cin, int cout);
// The [36][cout][cin] weights of WinogradF43Weights into the layout for
// tiles as rows: per position, panels of 24 output channels (the last 8 or
// 16), each cin rows of its width.
void WinogradF43WeightsTilesAsRows(int cin, int cout, float* transformed);

void WinogradF23Weights(int cin, int cout, const float* weights, float* transformed);
void WinogradF43Weights(int cin, int cout, const float* weights, float* transformed);
void WinogradF45Weights(int cin, int cout, const float* weights, float* transformed);

// The planes of F(2x2,3x3) or F(4x4,5x5) weights (planes x cout x cin) packed
// once for the products of a map of `tiles` tiles, in the layout
// gemm_weight_layout(cout, tiles) picks.
size_t WinogradPackedPlanesBytes(int planes, int cin, int cout, int tiles);
void WinogradPackPlanes(int planes, int cin, int cout, int tiles, const float* transformed, float* packed);

// One image; workspace: gemm scratch, transform scratch, region A, region B.
// With packedPlanes the weights are those of WinogradPackPlanes.
void WinogradF23Forward(int level, int win, int hin, int cin, int wout, int hout, int cout, int padw, int padh,
                        const float* in, const float* transformed, const float* bias, float* out, void* workspace,
                        bool packedPlanes = false);
// With slopes, PReLU follows on each block of output rows while it is in
// cache, with the bits of the PReLU kernel of the level; with relu, ReLU.
void WinogradF43Forward(int level, int win, int hin, int cin, int wout, int hout, int cout, int padw, int padh,
                        const float* in, const float* transformed, const float* bias, float* out, void* workspace,
                        const float* slopes = nullptr, bool sharedSlope = false, bool relu = false);
void WinogradF45Forward(int level, int win, int hin, int cin, int wout, int hout, int cout, int padw, int padh,
                        const float* in, const float* transformed, const float* bias, float* out, void* workspace,
                        bool packedPlanes = false);

}  // namespace vexa
