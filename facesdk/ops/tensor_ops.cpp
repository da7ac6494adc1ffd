// Inner product, concatenation, split and permutation operators.
#include <cstring>

#include "facesdk/kernels/kernels.h"
#include "facesdk/ops/ops.h"

namespace vexa {

// Each operator is a pair: a Shape call that checks descriptors and fills in the output
// descriptor, and a Forward call that writes the data into buffers the caller supplies. Forward
// repeats the pointer checks but few of the size checks, so it relies on descriptors that Shape
// has accepted. dims[0] is the fastest-varying dimension, so a batch of M vectors of length K has
// dims {K, M}. Nothing is kept between calls, and failures come back as status codes.
int32_t InnerProductShape(const ComputeContext* ctx, const TensorDesc* in, const TensorDesc* weights,
                          const TensorDesc* bias, TensorDesc* out, size_t* workspaceBytes) {
    if (!ctx || !in || !weights || !out || !workspaceBytes) return kNullPointer;
    if (in->type != kFloatType || weights->type != kFloatType || (bias && bias->type != kFloatType))
        return kInvalidArguments;
    // Inputs {K, M} meet weights {K, N}, K weights per output, and give {N, M}: {128, 4} with
    // {128, 10} gives {10, 4}. A bias is judged by its element count, which must be N, not by its
    // shape.
    if (in->ndims != 2 || weights->ndims != 2 || in->dims[0] != weights->dims[0] ||
        (bias && bias->count != weights->dims[1]))
        return kDimensionMismatch;
    VQ_CHECK(TensorDescSet2D(out, kFloatType, weights->dims[1], in->dims[1]));
    // A batch of one runs the matrix-vector product, which needs no scratch.
    *workspaceBytes = in->dims[1] == 1 ? 0 : size_t(gemm_workspace_bytes());
    return kSuccess;
}

int32_t InnerProductForward(const ComputeContext* ctx, const TensorDesc* inDesc, const float* in,
                            const TensorDesc* wDesc, const float* weights, const TensorDesc* biasDesc,
                            const float* bias, const TensorDesc* outDesc, float* out, void* workspace) {
    (void)biasDesc;
    if (!ctx || !inDesc || !in || !wDesc || !weights || !outDesc || !out) return kNullPointer;
    if (inDesc->type != kFloatType) return kNotSupported;
    const int K = inDesc->dims[0], M = inDesc->dims[1], N = wDesc->dims[1];
    if (M == 1) {
        gemv(ctx->level, 1, N, K, 1.f, weights, K, in, 1, 0.f, out, 1);
    } else {
        // Scratch is demanded only on this branch: InnerProductShape reports zero bytes for a
        // batch of one, so a null workspace is legal there.
        if (!workspace) return kNullPointer;
        gemm(ctx->level, 1, 0, M, N, K, 1.f, in, K, weights, K, 0.f, out, N, workspace);
    }
    if (bias) add_column_bias(M, N, bias, out);
    return kSuccess;
}

int32_t ConcatShape(const ComputeContext* ctx, int32_t axis, int32_t count, const TensorDesc* const* in,
                    TensorDesc* out) {
    if (!ctx || !in || !out) return kNullPointer;
    for (int32_t i = 0; i < count; ++i)
        if (!in[i]) return kNullPointer;
    // count is tested first because the loop above checks nothing when it is zero or negative; the
    // short circuit then keeps in[0] from being read.
    if (count < 1 || axis < 0 || axis >= in[0]->ndims) return kInvalidArguments;
    const int nd = in[0]->ndims;
    // Dimensions past ndims stay 1, so the four-dimensional output descriptor keeps the right
    // element count.
    int32_t dims[4] = {1, 1, 1, 1};
    for (int32_t i = 0; i < count; ++i) {
        if (in[i]->type != kFloatType) return kInvalidArguments;
        if (in[i]->ndims != nd) return kDimensionMismatch;
        for (int b = 0; b < nd; ++b)
            if (b != axis && in[i]->dims[b] != in[0]->dims[b]) return kDimensionMismatch;
    }
    for (int b = 0; b < nd; ++b) {
        if (b == axis) {
            int64_t s = 0;
            for (int32_t i = 0; i < count; ++i) s += in[i]->dims[b];
            dims[b] = int32_t(s);
        } else {
            dims[b] = in[0]->dims[b];
        }
    }
    VQ_CHECK(TensorDescSet4D(out, in[0]->type, dims[0], dims[1], dims[2], dims[3]));
    return kSuccess;
}

// Sees each tensor as outer blocks of inner * dims[axis] contiguous elements and interleaves the
// blocks of the inputs. Strides are not consulted, so the buffers must be packed, and the products
// run over all four dims, so unused ones must hold 1.
int32_t ConcatForward(const ComputeContext* ctx, int32_t axis, int32_t count, const TensorDesc* const* inDesc,
                      const float* const* in, const TensorDesc* outDesc, float* out) {
    if (!ctx || !inDesc || !in || !outDesc || !out) return kNullPointer;
    for (int32_t i = 0; i < count; ++i)
        if (!inDesc[i] || !in[i]) return kNullPointer;
    if (count < 1 || axis < 0 || axis > 3) return kInvalidArguments;
    const size_t E = size_t(ElementSize(outDesc->type));
    size_t inner = 1, outer = 1;
    for (int b = 0; b < axis; ++b) inner *= size_t(inDesc[0]->dims[b]);
    for (int b = axis + 1; b < 4; ++b) outer *= size_t(inDesc[0]->dims[b]);
    const size_t Ca = size_t(outDesc->dims[axis]);
    size_t d = 0;
    auto* dst = reinterpret_cast<char*>(out);
    for (int32_t i = 0; i < count; ++i) {
        const size_t e = size_t(inDesc[i]->dims[axis]);
        const auto* src = reinterpret_cast<const char*>(in[i]);
        // Joining {2, 1, 2, 1} and {2, 3, 2, 1} on axis 1 gives inner 2, outer 2 and Ca 4. For the
        // second input d is 1 and e is 3, so its block j = 1 copies 6 elements from offset 6 to
        // offset 2 * 1 + 1 * 2 * 4 = 10, ending exactly at the 16th element.
        for (size_t j = 0; j < outer; ++j)
            std::memcpy(dst + (inner * d + j * inner * Ca) * E, src + j * inner * e * E, inner * e * E);
        d += e;
    }
    return kSuccess;
}

// Split is a fan-out: each output takes the whole descriptor of the input, and nothing is divided
// along an axis.
int32_t SplitShape(const ComputeContext* ctx, const TensorDesc* in, int32_t count, TensorDesc* const* out) {
    if (!ctx || !in || !out) return kNullPointer;
    if (count <= 0) return kInvalidArguments;
    for (int32_t i = 0; i < count; ++i)
        if (!out[i]) return kNullPointer;
    for (int32_t i = 0; i < count; ++i) *out[i] = *in;
    return kSuccess;
}

int32_t SplitForward(const ComputeContext* ctx, const TensorDesc* inDesc, const float* in, int32_t count,
                     TensorDesc* const* outDesc, float* const* out) {
    if (!ctx || !inDesc || !in || !outDesc || !out) return kNullPointer;
    for (int32_t i = 0; i < count; ++i)
        if (!outDesc[i] || !out[i]) return kNullPointer;
    // An output that shares the input's buffer already holds the data, and memcpy must not be
    // given overlapping ranges. Only an identical pointer is recognised, so a partly overlapping
    // output is not allowed.
    for (int32_t i = 0; i < count; ++i)
        if (out[i] != in) std::memcpy(out[i], in, size_t(inDesc->byteSize));
    return kSuccess;
}

// order->e[s] names the input dimension that becomes output dimension s: order {2, 0, 1, 3} turns
// {4, 3, 2, 1} into {2, 4, 3, 1}.
int32_t PermuteShape(const ComputeContext* ctx, const PermuteOrder* order, const TensorDesc* in, TensorDesc* out) {
    if (!ctx || !order || !in || !out) return kNullPointer;
    if (in->type != kFloatType) return kInvalidArguments;
    for (int s = 0; s < 4; ++s)
        if (order->e[s] < 0 || order->e[s] > 3) return kInvalidArguments;
    // A repeated index would read past the input.
    for (int s = 0; s < 4; ++s)
        for (int t = s + 1; t < 4; ++t)
            if (order->e[s] == order->e[t]) return kInvalidArguments;
    VQ_CHECK(TensorDescSet4D(out, kFloatType, in->dims[order->e[0]], in->dims[order->e[1]], in->dims[order->e[2]],
                             in->dims[order->e[3]]));
    return kSuccess;
}

// The entries of order index the strides unchecked here, so they must have passed PermuteShape. in
// and out must be separate buffers, since input elements are still read after output elements have
// been written.
int32_t PermuteForward(const ComputeContext* ctx, const PermuteOrder* order, const TensorDesc* inDesc,
                       const float* in, const TensorDesc* outDesc, float* out) {
    if (!ctx || !order || !inDesc || !in || !outDesc || !out) return kNullPointer;
    if (inDesc->type != kFloatType) return kNotSupported;
    // Packed output: walk it in order, stepping the input index per dimension.
    const int nd = outDesc->ndims;
    bool packed = nd >= 1 && nd <= 4 && outDesc->strides[0] == 1;
    for (int s = 1; packed && s < nd; ++s) packed = outDesc->strides[s] == outDesc->strides[s - 1] * outDesc->dims[s - 1];
    if (packed) {
        // Dimensions the output lacks keep extent 1 and stride 0, so their loops run once and add
        // nothing. With order {2, 0, 1, 3} and input strides {1, 4, 12, 24}, st becomes {12, 1, 4,
        // 24}, and the second output element is in[12].
        int64_t d[4] = {1, 1, 1, 1}, st[4] = {0, 0, 0, 0};
        for (int s = 0; s < nd; ++s) {
            d[s] = outDesc->dims[s];
            st[s] = inDesc->strides[order->e[s]];
        }
        float* y = out;
        for (int64_t a3 = 0; a3 < d[3]; ++a3)
            for (int64_t a2 = 0; a2 < d[2]; ++a2)
                for (int64_t a1 = 0; a1 < d[1]; ++a1) {
                    const float* x = in + a3 * st[3] + a2 * st[2] + a1 * st[1];
                    for (int64_t a0 = 0; a0 < d[0]; ++a0) *y++ = x[a0 * st[0]];
                }
        return kSuccess;
    }
    // Otherwise i is split into one coordinate per output dimension, slowest first because each
    // remainder feeds the next smaller stride, and each coordinate steps along the input stride of
    // its source dimension.
    for (int32_t i = 0; i < outDesc->count; ++i) {
        int64_t r = i, idx = 0;
        for (int s = outDesc->ndims - 1; s >= 0; --s) {
            idx += (r / outDesc->strides[s]) * inDesc->strides[order->e[s]];
            r %= outDesc->strides[s];
        }
        out[i] = in[idx];
    }
    return kSuccess;
}

}  // namespace vexa
