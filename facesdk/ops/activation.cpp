// Activation, ELU, PReLU, element-wise and softmax operators.
#include <cmath>
#include <cstring>

#include "facesdk/kernels/kernels.h"
#include "facesdk/ops/ops.h"

namespace vexa {

// Computes activations, element-wise combinations and softmax over float tensors held in raw
// buffers. The shape functions validate descriptors and copy an input descriptor to the output,
// and the forward functions then fill the output buffer, taking their element counts from the
// input descriptor. Forward calls repeat just part of the checks, so a shape call has to come
// first: the slope count and the equality of element-wise shapes are tested there alone. No state
// is kept between calls, and the context level matters only to PReLU, where it picks the kernel.
int32_t SameShape(const ComputeContext* ctx, const TensorDesc* in, TensorDesc* out) {
    if (!ctx || !in || !out) return kNullPointer;
    if (in->type != kFloatType) return kInvalidArguments;
    *out = *in;
    return kSuccess;
}

// Type 0 is the sigmoid, 1 cuts negatives to zero, 2 is tanh and 3 limits values to the range from
// 0 to param. The other types ignore param.
int32_t ActivationForward(const ComputeContext* ctx, int32_t type, float param, const TensorDesc* inDesc,
                          const float* in, const TensorDesc* outDesc, float* out) {
    if (!ctx || !inDesc || !in || !outDesc || !out) return kNullPointer;
    if (inDesc->type != kFloatType || type < 0 || type > 3) return kNotSupported;
    const int32_t n = inDesc->count;
    switch (type) {
    case 0:
        for (int32_t i = 0; i < n; ++i) {
            // The exponential is narrowed to float before the division. For an input of -100 it
            // exceeds the float range and becomes infinite, so the output is 0.
            const float e = float(std::exp(-double(in[i])));
            out[i] = 1.f / (1.f + e);
        }
        break;
    case 1:
        for (int32_t i = 0; i < n; ++i) out[i] = in[i] < 0.f ? 0.f : in[i];
        break;
    case 2:
        for (int32_t i = 0; i < n; ++i) out[i] = float(std::tanh(double(in[i])));
        break;
    default:
        for (int32_t i = 0; i < n; ++i) {
            const float y = in[i] < 0.f ? 0.f : in[i];
            // With param 6, an input of 7 gives 6 and -2 gives 0. NaN fails both comparisons and
            // passes through.
            out[i] = param < y ? param : y;
        }
        break;
    }
    return kSuccess;
}

int32_t EluForward(const ComputeContext* ctx, float alpha, const TensorDesc* inDesc, const float* in,
                   const TensorDesc* outDesc, float* out) {
    if (!ctx || !inDesc || !in || !outDesc || !out) return kNullPointer;
    if (inDesc->type != kFloatType) return kNotSupported;
    for (int32_t i = 0; i < inDesc->count; ++i) {
        const float x = in[i];
        // Zero takes the exponential branch and still gives (1 - 1) * alpha = 0. The subtraction
        // is done in float after narrowing; doing it in double would change low bits.
        out[i] = x > 0.f ? x : (float(std::exp(double(x))) - 1.f) * alpha;
    }
    return kSuccess;
}

int32_t PreluShape(const ComputeContext* ctx, bool shared, const TensorDesc* in, const TensorDesc* slope,
                   TensorDesc* out) {
    if (!ctx || !in || !slope || !out) return kNullPointer;
    if (in->type != kFloatType || slope->type != kFloatType) return kInvalidArguments;
    // One slope serves the whole tensor when shared, otherwise there is one per channel.
    // PreluForward indexes slopes on this promise without checking the count.
    if (slope->count != (shared ? 1 : in->dims[2])) return kDimensionMismatch;
    *out = *in;
    return kSuccess;
}

int32_t PreluForward(const ComputeContext* ctx, bool shared, const TensorDesc* inDesc, const float* in,
                     const TensorDesc* slopeDesc, const float* slopes, const TensorDesc* outDesc, float* out) {
    if (!ctx || !inDesc || !in || !slopeDesc || !slopes || !outDesc || !out) return kNullPointer;
    if (inDesc->type != kFloatType) return kNotSupported;
    const int C = inDesc->dims[2], spatial = inDesc->dims[0] * inDesc->dims[1];
    // An empty plane or zero channels leaves nothing to write, and the division below needs a
    // nonzero divisor.
    if (spatial == 0 || C == 0) return kSuccess;
    const int num = inDesc->count / (spatial * C);
    if (ctx->level == kLevelAvx) {
        prelu_avx(shared, num, C, spatial, in, slopes, out);
    } else if (ctx->level == kLevelFma) {
        prelu_fma(shared, num, C, spatial, in, slopes, out);
    } else {
        for (int32_t i = 0; i < inDesc->count; ++i) {
            const float x = in[i];
            // With 16 values per plane and 8 channels, element 130 lies in plane 130 / 16 = 8, and
            // 8 % 8 = 0 selects the first channel of the second batch item.
            const float s = shared ? slopes[0] : slopes[(i / spatial) % C];
            // Splits x into a negative part m and a positive part p, one of which is zero for
            // ordinary values: x = -2 with slope 0.25 gives -0.5 + 0. The negated comparisons let
            // NaN into both parts, so it survives.
            const float m = !(x > 0.f) ? x : 0.f, p = !(x < 0.f) ? x : 0.f;
            out[i] = s * m + p;
        }
    }
    return kSuccess;
}

int32_t EltwiseShape(const ComputeContext* ctx, int32_t op, int32_t count, const TensorDesc* const* in,
                     TensorDesc* out) {
    if (!ctx || !in || !out) return kNullPointer;
    for (int32_t i = 0; i < count; ++i)
        if (!in[i]) return kNullPointer;
    if (op < 0 || op > 2 || count < 1) return kInvalidArguments;
    for (int32_t i = 0; i < count; ++i) {
        if (in[i]->type != kFloatType) return kInvalidArguments;
        // Inputs are compared with the first one and must match in full; there is no broadcasting.
        if (in[i]->ndims != in[0]->ndims || in[i]->count != in[0]->count) return kDimensionMismatch;
        for (int d = 0; d < 4; ++d)
            if (in[i]->dims[d] != in[0]->dims[d]) return kDimensionMismatch;
    }
    *out = *in[0];
    return kSuccess;
}

int32_t EltwiseForward(const ComputeContext* ctx, int32_t op, int32_t count, const float* coeff,
                       const TensorDesc* const* inDesc, const float* const* in, const TensorDesc* outDesc,
                       float* out) {
    if (!ctx || !inDesc || !in || !outDesc || !out || count < 1) return kNullPointer;
    if (op == 1 && !coeff) return kNullPointer;
    for (int32_t j = 0; j < count; ++j)
        if (!inDesc[j] || !in[j]) return kNullPointer;
    if (outDesc->type != kFloatType) return kNotSupported;
    const int32_t n = inDesc[0]->count;
    if (op == 1 && count == 2) {
        // The common residual sum, in the same order as the general loop.
        const float c0 = coeff[0], c1 = coeff[1];
        const float* a = in[0];
        const float* b = in[1];
        // Adding to 0.f first matters for signed zero: a product of -0 becomes +0, as it does in
        // the general loop, which starts from v = 0.
        for (int32_t i = 0; i < n; ++i) out[i] = (0.f + c0 * a[i]) + c1 * b[i];
        return kSuccess;
    }
    for (int32_t i = 0; i < n; ++i) {
        float v;
        // Op 0 multiplies the inputs, op 1 adds them weighted by coeff, and the remaining op takes
        // the maximum.
        if (op == 0) {
            v = 1.f;
            for (int32_t j = 0; j < count; ++j) v = v * in[j][i];
        } else if (op == 1) {
            v = 0.f;
            for (int32_t j = 0; j < count; ++j) v = v + coeff[j] * in[j][i];
        } else {
            v = in[0][i];
            // The negated test also takes the new value when either side is NaN. Inputs 1, NaN, 3
            // go from 1 to NaN to 3, so a NaN lasts only if it comes last.
            for (int32_t j = 1; j < count; ++j)
                if (!(v > in[j][i])) v = in[j][i];
        }
        out[i] = v;
    }
    return kSuccess;
}

int32_t SoftmaxShape(const ComputeContext* ctx, int32_t kind, int32_t extent, const TensorDesc* in,
                     TensorDesc* out) {
    if (!ctx || !in || !out) return kNullPointer;
    if (kind < 0 || kind > 2 || (extent != 0 && extent != 1) || in->type != kFloatType) return kInvalidArguments;
    *out = *in;
    return kSuccess;
}

int32_t SoftmaxForward(const ComputeContext* ctx, int32_t kind, int32_t extent, const TensorDesc* inDesc,
                       const float* in, const TensorDesc* outDesc, float* out) {
    if (!ctx || !inDesc || !in || !outDesc || !out) return kNullPointer;
    if (inDesc->type != kFloatType || kind < 0 || kind > 2 || (extent != 0 && extent != 1)) return kNotSupported;
    const int outer = inDesc->dims[3], axis = inDesc->dims[2], inner = inDesc->dims[1] * inDesc->dims[0];
    const size_t item = size_t(axis) * inner;
    // Extent 1 normalises across channels at each pixel, extent 0 over a whole batch item. For a 2
    // x 3 map with 4 channels that means 6 groups of 4 values spaced 6 apart, or one group of 24
    // adjacent values.
    const int groups = extent == 1 ? inner : 1;
    const int length = extent == 1 ? axis : axis * inner;
    const int step = extent == 1 ? inner : 1;
    for (int n = 0; n < outer; ++n) {
        for (int g = 0; g < groups; ++g) {
            const float* x = in + n * item + g;
            float* y = out + n * item + g;
            float m = 0.f;
            // Kinds 1 and 2 subtract the maximum, so the largest exponential is exp(0) = 1 and big
            // inputs do not overflow the sum. Kind 0 uses the raw values.
            if (kind != 0) {
                m = x[0];
                for (int k = 1; k < length; ++k)
                    if (x[size_t(k) * step] > m) m = x[size_t(k) * step];
            }
            // Each exponential once, kept in the output until the sum is known.
            float S = 0.f;
            for (int k = 0; k < length; ++k) {
                // The maximum is known before the first write and each x is read before the y at
                // the same index is stored, so this also works when out is the same buffer as in.
                const float e = float(std::exp(double(x[size_t(k) * step] - m)));
                y[size_t(k) * step] = e;
                S += e;
            }
            for (int k = 0; k < length; ++k) {
                const float q = y[size_t(k) * step] / S;
                // Kind 2 returns the logarithm of the quotient: two equal inputs give log(0.5),
                // about -0.693, for both.
                y[size_t(k) * step] = kind == 2 ? float(std::log(double(q))) : q;
            }
        }
    }
    return kSuccess;
}

}  // namespace vexa
