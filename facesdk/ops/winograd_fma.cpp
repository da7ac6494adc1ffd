// F(4x4,3x3) and F(4x4,5x5) forward, FMA build (-mavx -mfma, table sums fused).
#include "facesdk/ops/winograd43_x86_body.h"
#include "facesdk/ops/winograd_body.h"

namespace vexa::detail {
// Picks the F(4x4) forward by kernel size. The 3x3 case goes to forwardF43 together with the
// activation settings, while the 5x5 case runs the shared table-driven forward, the only one of
// the two that is given packedPlanes.
void winogradF4Fma(bool fiveByFive, int win, int hin, int cin, int wout, int hout, int cout, int padw, int padh,
                   const float* in, const float* u, const float* bias, float* out, void* ws, const float* slopes,
                   bool sharedSlope, bool relu, bool packedPlanes) {
    if (!fiveByFive)
        return forwardF43(win, hin, cin, wout, hout, cout, padw, padh, in, u, bias, out, ws,
                          WinogradPrelu{slopes, sharedSlope, relu, prelu_range_fma});
    forward(kF45, kLevelFma, win, hin, cin, wout, hout, cout, padw, padh, in, u, bias, out, ws, packedPlanes);
}
}  // namespace vexa::detail
