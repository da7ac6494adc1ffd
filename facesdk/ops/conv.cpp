// Convolution operator: parameter record, output shape, algorithm
// applicability and buffer sizes, the timed choice, and im2col + GEMM.
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstring>
#include <new>

#include "facesdk/kernels/kernels.h"
#include "facesdk/ops/ops.h"
#include "facesdk/ops/winograd.h"

namespace vexa {

// Turns convolution parameters and tensor descriptors into an output shape, an algorithm with its
// buffer sizes, prepared weights and finally the output values. ConvShape comes first: it has
// ConvOutputShape fill the derived fields of ConvParam, then checks the caller's algorithm or lets
// ConvSelectAlgorithm time the applicable ones. ConvPrepareWeights relies on the form and output
// size left in that record, and ConvForward on the same form, so both need the record and shapes
// ConvShape saw. ConvBufferSizes ties the steps together: its results size the buffers, and
// ConvForward tests the workspace against them.
int32_t ConvParamCreate(ConvParam** out) {
    if (!out) return kNullPointer;
    *out = new (std::nothrow) ConvParam{};
    return *out ? kSuccess : kAllocationFailed;
}

int32_t ConvParamRelease(ConvParam* p) {
    delete p;
    return kSuccess;
}

// Stores the values unchecked; ConvOutputShape refuses bad ranges. The derived fields is1x1,
// pixels, out_w and out_h are not updated here, so the shape step must run again after a change.
int32_t ConvParamSet(ConvParam* p, int32_t stride_w, int32_t stride_h, int32_t pad_w, int32_t pad_h,
                     int32_t dilation_w, int32_t dilation_h) {
    if (!p) return kNullPointer;
    p->stride_w = stride_w;
    p->stride_h = stride_h;
    p->pad_w = pad_w;
    p->pad_h = pad_h;
    p->dilation_w = dilation_w;
    p->dilation_h = dilation_h;
    return kSuccess;
}

// Besides describing the output, this writes the derived fields of p, which later steps read in
// place of the descriptors. Those fields stay as they were when a check fails.
int32_t ConvOutputShape(ConvParam* p, const TensorDesc* in, const TensorDesc* filter, const TensorDesc* bias,
                        TensorDesc* out) {
    if (!p || !in || !filter || !out) return kNullPointer;
    if (p->pad_w < 0 || p->pad_h < 0 || p->stride_w <= 0 || p->stride_h <= 0 || p->dilation_w < 0 ||
        p->dilation_h < 0)
        return kInvalidArguments;
    if (in->type != kFloatType || filter->type != kFloatType || in->ndims != 4 || filter->ndims != 4)
        return kInvalidArguments;
    if (in->dims[2] != filter->dims[2]) return kDimensionMismatch;
    if (bias) {
        if (bias->type != kFloatType) return kInvalidArguments;
        if (bias->count != filter->dims[3]) return kDimensionMismatch;
    }
    // Width 112 with padding 1, a kernel of 3, dilation 1 and stride 2 gives (112 + 2 - 2 - 1) / 2
    // + 1 = 56. The stride check above keeps the divisor positive.
    const int64_t wo = (int64_t(in->dims[0]) + 2 * p->pad_w - int64_t(filter->dims[0] - 1) * p->dilation_w - 1) / p->stride_w + 1;
    const int64_t ho = (int64_t(in->dims[1]) + 2 * p->pad_h - int64_t(filter->dims[1] - 1) * p->dilation_h - 1) / p->stride_h + 1;
    // A kernel larger than the padded input has no output; refuse it rather
    // than describe a negative size.
    if (wo < 0 || ho < 0 || wo > INT32_MAX || ho > INT32_MAX) return kInvalidArguments;
    // The output takes its channel count from the filter's last dimension and its batch size from
    // the input.
    const int32_t s = TensorDescSet4D(out, kFloatType, int32_t(wo), int32_t(ho), filter->dims[3], in->dims[3]);
    if (s != kSuccess) return s;
    // In this case the input already is the column matrix the product needs, so no unfolding or
    // column buffer is required. Dilation is left out because a single-element kernel has nothing
    // to spread.
    p->is1x1 = filter->dims[0] == 1 && filter->dims[1] == 1 && p->pad_w == 0 && p->pad_h == 0 &&
               p->stride_w == 1 && p->stride_h == 1;
    p->pixels = int32_t(std::min<int64_t>(wo * ho, INT32_MAX));
    p->out_w = int32_t(wo);
    p->out_h = int32_t(ho);
    return kSuccess;
}

// Says whether an algorithm can run at this level with these parameters. ConvSelectAlgorithm uses
// it to list candidates, and ConvShape and ConvForward to refuse an algorithm that does not fit.
bool ConvAlgorithmApplies(int32_t level, const ConvParam* p, int32_t algorithm, const TensorDesc* in,
                          const TensorDesc* filter) {
    (void)in;
    if (!p || !filter) return false;
    const bool unitStep = p->stride_w == 1 && p->stride_h == 1 && p->dilation_w == 1 && p->dilation_h == 1;
    const int kw = filter->dims[0], kh = filter->dims[1];
    switch (algorithm) {
    // Im2col + GEMM applies at any level and shape, which makes it the fallback and guarantees at
    // least one candidate.
    case kConvIm2colGemm: return true;
    case kConvWinogradF2: return level >= 1 && level <= 3 && unitStep && kw == 3 && kh == 3;
    case kConvWinogradF4: return (level == 2 || level == 3) && unitStep && kw == kh && (kw == 3 || kw == 5);
    case kConvDirect: {
        if ((level != 2 && level != 3) || !unitStep || filter->dims[3] % 8 != 0 || kw != kh || (kw != 3 && kw != 5))
            return false;
        // The padded input must cover the kernel; otherwise the unsigned subtraction for this
        // algorithm in ConvBufferSizes would wrap around. A null input counts as size 0, leaving
        // just the padding.
        const int64_t wp = int64_t(in ? in->dims[0] : 0) + 2 * p->pad_w, hp = int64_t(in ? in->dims[1] : 0) + 2 * p->pad_h;
        return wp >= kw && hp >= kh;
    }
    default: return false;
    }
}

bool ConvTilesApply(int32_t level, const ConvParam* p) {
    // The unpadded 1 x 1 stride-1 product reads the input as it is already.
    return p && (level == 2 || level == 3) && p->dilation_w == 1 && p->dilation_h == 1 && !p->is1x1;
}

// Names the paths to which ConvForward hands the slopes and the relu flag. On the other paths the
// activation has to run separately. The answer depends on p->form, so ask after the algorithm has
// been chosen.
bool ConvFusesPrelu(const ConvParam* p, int32_t algorithm, const TensorDesc* filter) {
    if (!p || !filter) return false;
    return (algorithm == kConvIm2colGemm && p->form == kConvFormTiles) ||
           (algorithm == kConvWinogradF4 && filter->dims[0] == 3);
}

// Both results are in bytes. For im2col + GEMM they depend on p->form, so the form must be set
// before the call, and must be the same when the weights are prepared and the convolution runs.
int32_t ConvBufferSizes(const ConvParam* p, int32_t algorithm, const TensorDesc* in, const TensorDesc* filter,
                        const TensorDesc* out, size_t* weightBytes, size_t* workspaceBytes) {
    if (!p || !in || !filter || !out || !weightBytes || !workspaceBytes) return kNullPointer;
    const size_t G = size_t(gemm_workspace_bytes());
    switch (algorithm) {
    case kConvIm2colGemm: {
        if (p->form == kConvFormTiles) {
            *weightBytes = 4 * ConvTilesPackedFloats(filter->dims[0], filter->dims[1], filter->dims[2], filter->dims[3]);
            *workspaceBytes = ConvTilesWorkspaceBytes(in->dims[0], in->dims[1], in->dims[2], p->pad_w, p->pad_h);
            return kSuccess;
        }
        // The weights are packed once for the product (layout by output
        // channels and output pixels).
        const int cout = filter->dims[3], pixels = out->dims[0] * out->dims[1];
        // Unless the kernel is the plain 1 x 1 case, the workspace holds the GEMM scratch followed
        // by room for the whole column matrix. A 56 x 56 output with a 3 x 3 kernel and 64 input
        // channels needs 4 * 3136 * 576 = 7225344 bytes for the latter.
        const int depth = filter->dims[0] * filter->dims[1] * filter->dims[2];
        *weightBytes = gemm_packed_weight_bytes(gemm_weight_layout(cout, pixels), cout, depth);
        *workspaceBytes = p->is1x1 ? G
                                   : G + 4 * size_t(out->dims[0]) * size_t(out->dims[1]) * size_t(filter->dims[0]) *
                                             size_t(filter->dims[1]) * size_t(in->dims[2]);
        return kSuccess;
    }
    case kConvDirect: {
        const size_t wp = size_t(in->dims[0]) + 2 * size_t(p->pad_w), hp = size_t(in->dims[1]) + 2 * size_t(p->pad_h);
        // Counts the output positions at stride 1: width 56 with padding 1 and kernel 3 gives 58 -
        // 3 + 1 = 56.
        const size_t P = (wp - size_t(filter->dims[0]) + 1) * (hp - size_t(filter->dims[1]) + 1);
        // A padded copy of the input needs room only if there is padding in some direction.
        const size_t padded = (wp > size_t(in->dims[0]) || hp > size_t(in->dims[1])) ? size_t(in->dims[2]) * wp * hp : 0;
        const size_t B = filter->dims[3] >= 40 ? 5 : 1;
        *weightBytes = size_t(filter->byteSize);
        *workspaceBytes = 4 * (padded + 8 * P * B);
        return kSuccess;
    }
    case kConvWinogradF2: {
        // The output is rounded up to whole 2 x 2 tiles: a 7 x 7 map is handled as 8 x 8, so P =
        // 64 and T = 16. The padded input grows to match, here to 8 + 3 - 1 = 10 per side.
        const size_t We = size_t(out->dims[0] + 1) / 2 * 2, He = size_t(out->dims[1] + 1) / 2 * 2;
        const size_t P = We * He, T = P / 4, cin = size_t(in->dims[2]), cout = size_t(filter->dims[3]);
        const size_t padded = 4 * cin * (He + size_t(filter->dims[1]) - 1) * (We + size_t(filter->dims[0]) - 1);
        *workspaceBytes = std::max(64 * T * cout, padded) + G + 256 + std::max(64 * T * cin, 4 * P * cout);
        // The 16 weight planes packed once for the products of this map.
        *weightBytes = WinogradPackedPlanesBytes(16, int(cin), int(cout), int(T));
        return kSuccess;
    }
    case kConvWinogradF4: {
        // Rounds up to whole 4 x 4 tiles, so a 7 x 7 output becomes 8 x 8 with T = 64 / 16 = 4.
        const size_t W4 = size_t(out->dims[0] + 3) / 4 * 4, H4 = size_t(out->dims[1] + 3) / 4 * 4;
        const size_t T = W4 * H4 / 16, cin = size_t(in->dims[2]), cout = size_t(filter->dims[3]);
        const size_t k = size_t(filter->dims[0]);
        // The 3 x 3 kernel has its own workspace rule, and its weights take 144 bytes, or 36
        // floats, per pair of input and output channels. The 5 x 5 kernel below uses 64 packed
        // planes instead.
        if (k == 3) {
            *workspaceBytes = WinogradF43WorkspaceBytes(in->dims[0], out->dims[0], out->dims[1], in->dims[2],
                                                        filter->dims[3]);
            *weightBytes = 144 * cin * cout;
            return kSuccess;
        }
        const size_t padded = 4 * cin * (H4 + size_t(filter->dims[1]) - 1) * (W4 + k - 1);
        const size_t paddedOut = 4 * cout * H4 * W4;
        *workspaceBytes = G + 1280 + std::max(256 * T * cout, padded) + std::max(256 * T * cin, paddedOut);
        *weightBytes = WinogradPackedPlanesBytes(64, int(cin), int(cout), int(T));
        return kSuccess;
    }
    default:
        return kNotSupported;
    }
}

namespace {
// Rate at which a layer's weights come back into cache in a net run (one
// core, the weights of the other layers in between), measured on 7 x 7
// layers whose Winograd weights are four times the raw ones; the first
// 512 KiB (a core's second-level cache) are taken to stay there, as in
// small nets.
constexpr double kWeightReadBytesPerSecond = 16e9;
constexpr size_t kCachedWeightBytes = 512 * 1024;
}  // namespace

// Runs the applicable candidates on trial buffers and keeps the one with the lowest estimated
// time. The output descriptor and the derived fields of p must already be set. The winning form is
// left in p, and the returned sizes belong to the winner.
int32_t ConvSelectAlgorithm(const ComputeContext* ctx, ConvParam* p, const TensorDesc* in, const TensorDesc* filter,
                            const TensorDesc* bias, const TensorDesc* out, int32_t* algorithm, size_t* weightBytes,
                            size_t* workspaceBytes) {
    if (!ctx || !algorithm) return kNullPointer;
    if (!p) {
        *algorithm = kConvIm2colGemm;
        return kNullPointer;
    }
    // Candidates in the order 2, 3, 8, 9; algorithm 2 in its GEMM form and,
    // where it applies, its tiles form.
    struct Candidate {
        int32_t algorithm, form;
    };
    // Five places are enough: four algorithms, one of which can appear in two forms.
    Candidate candidates[5];
    int n = 0;
    for (int32_t a : {kConvIm2colGemm, kConvDirect, kConvWinogradF2, kConvWinogradF4}) {
        if (!ConvAlgorithmApplies(ctx->level, p, a, in, filter)) continue;
        candidates[n++] = {a, kConvFormGemm};
        if (a == kConvIm2colGemm && ConvTilesApply(ctx->level, p)) candidates[n++] = {a, kConvFormTiles};
    }
    Candidate best{kConvIm2colGemm, kConvFormGemm};
    // ConvForward reads the activation from p, so both fields are saved here and put back after
    // the trials.
    const float* slopes = p->slopes;
    const bool relu = p->relu;
    p->slopes = nullptr;   // the trial runs have no activation
    p->relu = false;
    // With a single candidate there is nothing to compare, so no buffers are allocated and nothing
    // is timed.
    if (n > 1) {
        size_t maxW = 0, maxWs = 0;
        // One set of buffers serves the trials, sized for the largest need. The form is set first
        // because ConvBufferSizes reads it.
        for (int i = 0; i < n; ++i) {
            size_t w = 0, ws = 0;
            p->form = candidates[i].form;
            if (ConvBufferSizes(p, candidates[i].algorithm, in, filter, out, &w, &ws) == kSuccess) {
                maxW = w > maxW ? w : maxW;
                maxWs = ws > maxWs ? ws : maxWs;
            }
        }
        void *bin = nullptr, *bw = nullptr, *bb = nullptr, *bout = nullptr, *bws = nullptr, *btw = nullptr;
        // The chain stops at the first failed allocation, and the pointers after it stay null. The
        // bias buffer is requested only if there is a bias, and the weight buffer only if some
        // candidate needs one.
        bool ok = AlignedAlloc(&bin, size_t(in->byteSize)) == kSuccess &&
                  AlignedAlloc(&bw, size_t(filter->byteSize)) == kSuccess &&
                  (!bias || AlignedAlloc(&bb, size_t(bias->byteSize)) == kSuccess) &&
                  AlignedAlloc(&bout, size_t(out->byteSize)) == kSuccess && AlignedAlloc(&bws, maxWs) == kSuccess &&
                  (maxW == 0 || AlignedAlloc(&btw, maxW) == kSuccess);
        if (!ok) {
            // Without trial buffers the choice falls back to im2col + GEMM.
            PrintStatus(__LINE__, kAllocationFailed);
        } else {
            // The trials use zeros in place of real data and their output is thrown away. Filling
            // the buffers also touches their memory before the clock starts.
            std::memset(bin, 0, size_t(in->byteSize));
            std::memset(bw, 0, size_t(filter->byteSize));
            if (bb) std::memset(bb, 0, size_t(bias->byteSize));
            std::memset(bout, 0, size_t(out->byteSize));
            std::memset(bws, 0, maxWs);
            if (btw) std::memset(btw, 0, maxW);
            auto run = [&](const Candidate& c) {
                // The form belongs to the candidate and must be in p before ConvForward, which
                // picks its path and checks the workspace by it.
                p->form = c.form;
                ConvForward(ctx, p, c.algorithm, in, static_cast<float*>(bin), filter, static_cast<float*>(bw),
                            static_cast<float*>(btw), bias, static_cast<float*>(bb), out, static_cast<float*>(bout),
                            maxWs, bws);
            };
            // Each candidate's best of several runs on a steady clock, so that a
            // busy machine does not decide the choice.
            double bestSeconds = DBL_MAX;
            for (int i = 0; i < n; ++i) {
                // This first run is not timed; it brings code and data into cache for the five
                // runs that are.
                run(candidates[i]);
                double fastest = DBL_MAX;
                for (int rep = 0; rep < 5; ++rep) {
                    const auto t0 = std::chrono::steady_clock::now();
                    run(candidates[i]);
                    const auto t1 = std::chrono::steady_clock::now();
                    fastest = std::min(fastest, std::chrono::duration<double>(t1 - t0).count());
                }
                // The trial weights stay in cache between the runs; in a net the
                // other layers evict them, so each candidate also pays for
                // reading its prepared weights from memory once.
                size_t w = 0, ws = 0;
                if (ConvBufferSizes(p, candidates[i].algorithm, in, filter, out, &w, &ws) == kSuccess) {
                    // At least the raw filter size is charged. Prepared weights of 2 MiB exceed
                    // the cached part by 1572864 bytes, which adds about 98 microseconds at the
                    // assumed rate.
                    const size_t bytes = std::max(w, size_t(filter->byteSize));
                    if (bytes > kCachedWeightBytes)
                        fastest += double(bytes - kCachedWeightBytes) / kWeightReadBytesPerSecond;
                }
                // The strict comparison keeps the earlier candidate on a tie.
                if (fastest < bestSeconds) {
                    bestSeconds = fastest;
                    best = candidates[i];
                }
            }
        }
        AlignedFree(bin);
        AlignedFree(bw);
        AlignedFree(bb);
        AlignedFree(bout);
        AlignedFree(bws);
        AlignedFree(btw);
    }
    // The trials left the last candidate's form in p. Weight preparation and the forward run both
    // read this field, so it must hold the winner's form.
    p->form = best.form;
    p->slopes = slopes;
    p->relu = relu;
    *algorithm = best.algorithm;
    return ConvBufferSizes(p, best.algorithm, in, filter, out, weightBytes, workspaceBytes);
}

// The algorithm argument is both input and output: kConvUnset asks for a timed choice, while
// another value is kept if it applies. A preset im2col algorithm uses the form already stored in
// p.
int32_t ConvShape(const ComputeContext* ctx, ConvParam* p, int32_t, const TensorDesc* in, const TensorDesc* filter,
                  const TensorDesc* bias, TensorDesc* out, int32_t* algorithm, size_t* weightBytes,
                  size_t* workspaceBytes) {
    if (!ctx || !workspaceBytes || !weightBytes || !algorithm) return kNullPointer;
    // This must come before the choice, since the candidates are sized and run from the output
    // descriptor and the derived fields of p.
    const int32_t s = ConvOutputShape(p, in, filter, bias, out);
    if (s != kSuccess) {
        PrintStatus(__LINE__, s);
        return s;
    }
    if (*algorithm == kConvUnset)
        return ConvSelectAlgorithm(ctx, p, in, filter, bias, out, algorithm, weightBytes, workspaceBytes);
    if (!ConvAlgorithmApplies(ctx->level, p, *algorithm, in, filter)) return kNotSupported;
    return ConvBufferSizes(p, *algorithm, in, filter, out, weightBytes, workspaceBytes);
}

// Writes the weights in the layout the chosen algorithm reads. Call it after ConvShape with the
// same p, and give transformed the weight bytes reported there. A different form or output size
// calls for preparing the weights again.
int32_t ConvPrepareWeights(const ComputeContext* ctx, const ConvParam* p, int32_t algorithm,
                           const TensorDesc* filter, const float* weights, float* transformed) {
    if (!ctx) return kNullPointer;
    (void)p;
    if (algorithm == kConvDirect && ctx->level != kLevelAvx && ctx->level != kLevelFma) return kNotSupported;
    // An algorithm outside these four has no prepared weights, so the call succeeds without
    // touching the buffers.
    if (algorithm != kConvWinogradF2 && algorithm != kConvWinogradF4 && algorithm != kConvDirect &&
        algorithm != kConvIm2colGemm)
        return kSuccess;
    if (!filter || !weights || !transformed) return kNullPointer;
    const int cin = filter->dims[2], cout = filter->dims[3];
    if (algorithm == kConvIm2colGemm) {
        if (!p) return kNullPointer;
        if (p->form == kConvFormTiles) {
            if (!ConvTilesApply(ctx->level, p)) return kNotSupported;
            ConvTilesPackWeights(filter->dims[0], filter->dims[1], cin, cout, weights, transformed);
            return kSuccess;
        }
        const int depth = filter->dims[0] * filter->dims[1] * cin;
        // The layout follows from the output channels and pixels. The forward run works it out
        // again from the output descriptor, so both must describe the same map or the packed
        // weights would be read in the wrong order.
        gemm_pack_weights(gemm_weight_layout(cout, p->pixels), cout, depth, weights, transformed);
        return kSuccess;
    }
    if (algorithm == kConvDirect) {
        ConvDirectPackWeights(filter->dims[0], filter->dims[1], cin, cout, weights, transformed);
        return kSuccess;
    }
    if (algorithm == kConvWinogradF4 && filter->dims[0] == 3) {
        // The transformed weights may then be rearranged in place, depending on the output size
        // and channel counts. That ties them to this map size, not to the kernel alone.
        WinogradF43Weights(cin, cout, weights, transformed);
        if (p && WinogradF43TilesAsRows(p->out_w, p->out_h, cin, cout))
            WinogradF43WeightsTilesAsRows(cin, cout, transformed);
        return kSuccess;
    }
    // F(2x2,3x3) and F(4x4,5x5): the planes packed for the products of the map.
    if (!p) return kNullPointer;
    const bool f23 = algorithm == kConvWinogradF2;
    const int planes = f23 ? 16 : 64, m = f23 ? 2 : 4;
    // Rounds up to whole tiles in both directions: a 7 x 7 output with m = 4 gives 2 * 2 = 4, the
    // tile count ConvBufferSizes uses.
    const int tiles = ((p->out_w + m - 1) / m) * ((p->out_h + m - 1) / m);
    void* raw = nullptr;
    // The planes are first computed into a temporary buffer, then packed into the caller's and the
    // temporary freed. If this allocation fails, transformed has not been written.
    const int32_t s = AlignedAlloc(&raw, sizeof(float) * size_t(planes) * size_t(cin) * size_t(cout));
    if (s != kSuccess) return s;
    if (f23) WinogradF23Weights(cin, cout, weights, static_cast<float*>(raw));
    else WinogradF45Weights(cin, cout, weights, static_cast<float*>(raw));
    WinogradPackPlanes(planes, cin, cout, tiles, static_cast<float*>(raw), transformed);
    AlignedFree(raw);
    return kSuccess;
}

namespace {

// packed: the weights from ConvPrepareWeights, or null for the raw weights w.
void im2colGemm(const ComputeContext* ctx, const ConvParam* p, const TensorDesc* in, const float* x,
                const TensorDesc* f, const float* w, const float* packed, const float* bias, const TensorDesc* out,
                float* y, void* workspace) {
    const int cin = in->dims[2], kh = f->dims[1], kw = f->dims[0];
    const int wo = out->dims[0], ho = out->dims[1], cout = out->dims[2];
    const int pixels = wo * ho, depth = cin * kh * kw;
    const int layout = gemm_weight_layout(cout, pixels);
    // Multiplies the weights by n columns of b. Output rows are always pixels apart, however many
    // columns are passed, which lets a block of columns land in its place in the full map.
    auto product = [&](int n, const float* b, int ldb, float* c) {
        if (packed) gemm_packed(ctx->level, layout, cout, n, depth, packed, b, ldb, c, pixels, workspace);
        else gemm(ctx->level, 1, 1, cout, n, depth, 1.f, w, depth, b, ldb, 0.f, c, pixels, workspace);
    };
    if (p->is1x1) {
        product(pixels, x, pixels, y);
    } else if (packed && layout == kGemmWeightsLeft) {
        // The product packs the unfolded image panel by panel itself.
        Im2colGeometry g{cin, in->dims[1], in->dims[0], kh, kw, p->pad_h, p->pad_w, p->stride_h, p->stride_w,
                         p->dilation_h, p->dilation_w, ho, wo, x, false};
        // A horizontal stride reads the image through its phase copy, in the
        // room of the column matrix this path does not need.
        const size_t image = size_t(cin) * in->dims[0] * in->dims[1];
        // The copy must fit in the column matrix room. For a 112 x 112 x 3 image at stride 2, a
        // padded 3 x 3 kernel offers 3136 * 27 = 84672 floats for 37632. A 1 x 1 kernel offers
        // just 9408, so the image is then read directly.
        if (p->stride_w > 1 && image <= size_t(pixels) * size_t(depth)) {
            // The start of the workspace belongs to the product's own scratch, so the copy goes
            // behind it.
            float* split = reinterpret_cast<float*>(static_cast<char*>(workspace) + gemm_workspace_bytes());
            im2col_phase_split(cin, in->dims[1], in->dims[0], p->stride_w, x, split);
            g.image = split;
            g.phased = true;
        }
        gemm_packed_source(ctx->level, cout, pixels, depth, packed, GemmPanelSource{im2col_pack_panel, &g}, y, pixels,
                           workspace);
    } else {
        // The product computes every block of 672 output columns on its own, so
        // unfolding and multiplying one column block at a time gives the same
        // bits while the unfolded block stays in cache.
        constexpr int kColumnBlock = 672;
        float* cols = reinterpret_cast<float*>(static_cast<char*>(workspace) + gemm_workspace_bytes());
        for (int p0 = 0; p0 < pixels; p0 += kColumnBlock) {
            // The last block takes what is left: 3136 pixels make four blocks of 672 and one of
            // 448.
            const int n = std::min(kColumnBlock, pixels - p0);
            im2col_columns(cin, in->dims[1], in->dims[0], kh, kw, p->pad_h, p->pad_w, p->stride_h, p->stride_w,
                           p->dilation_h, p->dilation_w, ho, wo, p0, n, x, cols);
            // The block is stored n columns wide, hence n as its row length, and its results start
            // p0 columns into the output rows.
            product(n, cols, n, y + p0);
        }
    }
    // The product overwrites y, so the bias can be added only after the whole map is done.
    if (bias) add_row_bias(cout, pixels, bias, y);
}

}  // namespace

// Checks the arguments, then runs the chosen algorithm on one batch item after another with the
// same workspace. The activation is applied only on the paths named by ConvFusesPrelu.
int32_t ConvForward(const ComputeContext* ctx, const ConvParam* p, int32_t algorithm, const TensorDesc* inDesc,
                    const float* in, const TensorDesc* filterDesc, const float* weights, const float* transformed,
                    const TensorDesc* biasDesc, const float* bias, const TensorDesc* outDesc, float* out,
                    size_t workspaceBytes, void* workspace) {
    (void)transformed;
    (void)biasDesc;
    if (!ctx || !p || !inDesc || !in || !filterDesc || !weights || !outDesc || !out) return kNullPointer;
    if (inDesc->type != kFloatType) return kNotSupported;
    if (algorithm != kConvIm2colGemm && algorithm != kConvDirect && algorithm != kConvWinogradF2 &&
        algorithm != kConvWinogradF4)
        return kNotSupported;
    if (!ConvAlgorithmApplies(ctx->level, p, algorithm, inDesc, filterDesc)) return kNotSupported;
    const bool tiles = algorithm == kConvIm2colGemm && p->form == kConvFormTiles;
    if (tiles && !ConvTilesApply(ctx->level, p)) return kNotSupported;
    // Im2col + GEMM can work from the raw weights when nothing was prepared; the tiles form and
    // the other algorithms read only the prepared ones.
    if ((algorithm != kConvIm2colGemm || tiles) && !transformed) return kNullPointer;
    size_t needW = 0, needWs = 0;
    // The need is worked out again from the current descriptors and form, so a workspace sized for
    // a smaller map is refused before anything is written.
    if (!workspace || ConvBufferSizes(p, algorithm, inDesc, filterDesc, outDesc, &needW, &needWs) != kSuccess ||
        workspaceBytes < needWs)
        return kInvalidArguments;
    // Distance in floats between batch items. Widening the first factor makes the whole product
    // size_t.
    const size_t inStep = size_t(inDesc->dims[0]) * inDesc->dims[1] * inDesc->dims[2];
    const size_t outStep = size_t(outDesc->dims[0]) * outDesc->dims[1] * outDesc->dims[2];
    const int W = inDesc->dims[0], H = inDesc->dims[1], cin = inDesc->dims[2];
    const int Wo = outDesc->dims[0], Ho = outDesc->dims[1], cout = outDesc->dims[2];
    for (int n = 0; n < inDesc->dims[3]; ++n) {
        const float* x = in + n * inStep;
        float* y = out + n * outStep;
        if (tiles) {
            const ConvTilesShape s{W,          H,          cin,        filterDesc->dims[0], filterDesc->dims[1],
                                   p->stride_w, p->stride_h, p->pad_w, p->pad_h,           Wo,
                                   Ho,         cout,       p->slopes,  p->sharedSlope,      p->relu};
            if (ctx->level == kLevelAvx) ConvTilesAvx(s, x, transformed, bias, y, workspace);
            else ConvTilesFma(s, x, transformed, bias, y, workspace);
        } else if (algorithm == kConvIm2colGemm)
            im2colGemm(ctx, p, inDesc, x, filterDesc, weights, transformed, bias, outDesc, y, workspace);
        else if (algorithm == kConvDirect && ctx->level == kLevelAvx)
            ConvDirectAvx(W, H, cin, filterDesc->dims[0], filterDesc->dims[1], Wo, Ho, cout, p->pad_w, p->pad_h, x,
                          transformed, bias, y, workspace);
        else if (algorithm == kConvDirect)
            ConvDirectFma(W, H, cin, filterDesc->dims[0], filterDesc->dims[1], Wo, Ho, cout, p->pad_w, p->pad_h, x,
                          transformed, bias, y, workspace);
        else if (algorithm == kConvWinogradF2)
            WinogradF23Forward(ctx->level, W, H, cin, Wo, Ho, cout, p->pad_w, p->pad_h, x, transformed, bias, y,
                               workspace, true);
        else if (filterDesc->dims[0] == 3)
            WinogradF43Forward(ctx->level, W, H, cin, Wo, Ho, cout, p->pad_w, p->pad_h, x, transformed, bias, y,
                               workspace, p->slopes, p->sharedSlope, p->relu);
        else
            WinogradF45Forward(ctx->level, W, H, cin, Wo, Ho, cout, p->pad_w, p->pad_h, x, transformed, bias, y,
                               workspace, true);
    }
    return kSuccess;
}

}  // namespace vexa
