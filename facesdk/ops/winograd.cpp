// Winograd convolutions: weight transforms, F(2x2,3x3) at every level, and
// the level dispatch of F(4x4,3x3) and F(4x4,5x5) to their AVX and FMA builds.
#include "facesdk/ops/winograd.h"

#include <algorithm>
#include <vector>

#include "facesdk/ops/winograd_body.h"

namespace vexa {

namespace detail {
// Weights are transformed once into planes, one per transform position, and may then be rearranged
// for the matrix products; the forward calls take those planes with a caller-supplied workspace.
// The layout, the workspace size and the kernel's own path are worked out separately from the same
// map and channel sizes, so setup and forward must be given identical values. The forward
// functions here only choose a kernel and fix the arguments that do not apply to it.
void winogradF4Avx(bool fiveByFive, int win, int hin, int cin, int wout, int hout, int cout, int padw, int padh,
                   const float* in, const float* u, const float* bias, float* out, void* ws, const float* slopes,
                   bool sharedSlope, bool relu, bool packedPlanes);
void winogradF4Fma(bool fiveByFive, int win, int hin, int cin, int wout, int hout, int cout, int padw, int padh,
                   const float* in, const float* u, const float* bias, float* out, void* ws, const float* slopes,
                   bool sharedSlope, bool relu, bool packedPlanes);
}  // namespace detail

bool WinogradF43TilesAsRows(int wout, int hout, int cin, int cout) {
    // Zero is a multiple of 8 too, hence the separate lower bound on cout. The multiple itself is
    // needed because the product kernels work on panels 8, 16 or 24 output channels wide.
    if (cout % 8 != 0 || cout < 8 || wout < 1 || hout < 1) return false;
    const int tx = (wout + 3) / 4, ty = (hout + 3) / 4;
    // Only a map that is one block: on larger maps the transposes cost more
    // than the padding columns.
    if (WinogradF43BandsPerBlock(tx, ty, cin, cout) < ty) return false;
    const int tiles = tx * ty, padded = (tiles + 7) / 8 * 8;
    // A 12 x 12 output has 3 x 3 = 9 tiles padded to 16, and 8 * 7 > 16 holds; 7 tiles padded to 8
    // waste exactly an eighth, and the strict comparison turns them down.
    return 8 * (padded - tiles) > padded;
}

// Must cover the layout forwardF43 carves out of the workspace, so a change to either belongs in
// both. For a 12 x 12 output with 8 channels in and out, t8 is 16, row is 76 and rows is 36 * 16 *
// 16 = 9216 floats.
size_t WinogradF43WorkspaceBytes(int win, int wout, int hout, int cin, int cout) {
    const int tx = (wout + 3) / 4, ty = (hout + 3) / 4;
    const size_t t8 = (size_t(WinogradF43BandsPerBlock(tx, ty, cin, cout)) * size_t(tx) + 7) / 8 * 8;
    const size_t row = WinogradF43RowFloats(tx);
    // With tiles as rows, the block's input and products once more, transposed.
    const size_t rows = WinogradF43TilesAsRows(wout, hout, cin, cout) ? 36 * t8 * (size_t(cin) + size_t(cout)) : 0;
    // In floats: the zero row, six transformed rows, then 36 planes each of V and M. The added 16s
    // and 32 cover rounding region starts up to eight floats and the gap of 16 floats after each
    // plane; V's eight spare columns are counted for M as well.
    return size_t(gemm_workspace_bytes()) +
           4 * (size_t(win) + 16 + 6 * row + 16 + 36 * ((t8 + 8) * (size_t(cin) + size_t(cout)) + 32) + rows) + 64;
}

// Works in place and is not its own inverse, so it must run exactly once on the output of
// WinogradF43Weights. It allocates a plane of scratch, which makes it a setup step.
void WinogradF43WeightsTilesAsRows(int cin, int cout, float* u) {
    std::vector<float> plane(size_t(cin) * size_t(cout));
    for (int k = 0; k < 36; ++k) {
        float* uk = u + size_t(k) * cin * cout;
        // Panels of 24 output channels (the last narrower), each cin rows.
        for (int j0 = 0; j0 < cout; j0 += 24) {
            const int width = std::min(24, cout - j0);
            // Each earlier panel holds 24 * cin floats, so j0 * cin is the start even when the
            // last panel is narrower. With cout 40, output channel 30 lies in the second panel, 16
            // wide, at 24 * cin + c * 16 + 6.
            float* panel = plane.data() + size_t(j0) * cin;
            for (int c = 0; c < cin; ++c)
                for (int x = 0; x < width; ++x) panel[size_t(c) * width + x] = uk[size_t(j0 + x) * cin + c];
        }
        // Copied back only once the plane is complete, since writing panels straight into uk would
        // overwrite weights not yet read.
        std::copy(plane.begin(), plane.end(), uk);
    }
}

// u needs room for alpha * alpha planes of cout * cin floats, alpha being the output tile size
// plus the kernel size minus one: 16 planes here, 36 for F(4x4,3x3) and 64 for F(4x4,5x5).
void WinogradF23Weights(int cin, int cout, const float* w, float* u) { weights(kF23, cin, cout, w, u); }
void WinogradF43Weights(int cin, int cout, const float* w, float* u) { weights(kF43, cin, cout, w, u); }
void WinogradF45Weights(int cin, int cout, const float* w, float* u) { weights(kF45, cin, cout, w, u); }

size_t WinogradPackedPlanesBytes(int planes, int cin, int cout, int tiles) {
    return size_t(planes) * gemm_packed_weight_bytes(gemm_weight_layout(cout, tiles), cout, cin);
}

// The layout depends on tiles, so the count must match the one given to WinogradPackedPlanesBytes.
// Planes lie at the packed size apart, which need not equal cout * cin.
void WinogradPackPlanes(int planes, int cin, int cout, int tiles, const float* u, float* packed) {
    const int layout = gemm_weight_layout(cout, tiles);
    const size_t plane = gemm_packed_weight_bytes(layout, cout, cin) / sizeof(float);
    for (int k = 0; k < planes; ++k)
        gemm_pack_weights(layout, cout, cin, u + size_t(k) * cout * cin, packed + size_t(k) * plane);
}

void WinogradF23Forward(int level, int win, int hin, int cin, int wout, int hout, int cout, int padw, int padh,
                        const float* in, const float* u, const float* bias, float* out, void* ws, bool packedPlanes) {
    forward(kF23, level, win, hin, cin, wout, hout, cout, padw, padh, in, u, bias, out, ws, packedPlanes);
}

// Any level but kLevelFma goes to the AVX build, so the caller must have ruled out lower levels.
// forwardF43 evaluates WinogradF43TilesAsRows itself, so u must be in the tiles-as-rows layout
// exactly when that returns true. The final false means packed planes are not accepted.
void WinogradF43Forward(int level, int win, int hin, int cin, int wout, int hout, int cout, int padw, int padh,
                        const float* in, const float* u, const float* bias, float* out, void* ws, const float* slopes,
                        bool sharedSlope, bool relu) {
    if (level == kLevelFma)
        detail::winogradF4Fma(false, win, hin, cin, wout, hout, cout, padw, padh, in, u, bias, out, ws, slopes,
                              sharedSlope, relu, false);
    else
        detail::winogradF4Avx(false, win, hin, cin, wout, hout, cout, padw, padh, in, u, bias, out, ws, slopes,
                              sharedSlope, relu, false);
}

// The leading true selects the 5x5 kernel. Null slopes and the two false flags leave the output
// without an activation, so one has to be applied separately.
void WinogradF45Forward(int level, int win, int hin, int cin, int wout, int hout, int cout, int padw, int padh,
                        const float* in, const float* u, const float* bias, float* out, void* ws, bool packedPlanes) {
    if (level == kLevelFma)
        detail::winogradF4Fma(true, win, hin, cin, wout, hout, cout, padw, padh, in, u, bias, out, ws, nullptr, false,
                              false, packedPlanes);
    else
        detail::winogradF4Avx(true, win, hin, cin, wout, hout, cout, padw, padh, in, u, bias, out, ws, nullptr, false,
                              false, packedPlanes);
}

}  // namespace vexa
