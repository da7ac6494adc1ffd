// Operator entry points under the layers: shape entries validate descriptors
// and write output descriptors, forward entries compute on raw float buffers.
// Every entry takes the compute context first and returns a status code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "facesdk/context.h"
#include "facesdk/tensor.h"

namespace vexa {

// ---- convolution
struct ConvParam {
    int32_t pad_w, pad_h, stride_w, stride_h, dilation_w, dilation_h;
    bool is1x1;
    // Output pixels of the last output shape: with the output channels they
    // decide the layout of the packed im2col + GEMM weights.
    int32_t pixels;
    // The last output size: it decides the layout of the F(4x4,3x3) weights.
    int32_t out_w, out_h;
    // How algorithm 2 forms its product, chosen with the algorithm:
    // kConvFormGemm unfolds the image for the matrix product; kConvFormTiles
    // (levels 2 and 3, dilation 1) sums straight from the image in register
    // tiles, with the same bits.
    int32_t form;
    // PReLU slopes applied in the output pass of the tiles form and of
    // F(4x4,3x3) (null: none; see ConvFusesPrelu); the layer sets them when
    // the PReLU that follows runs in place on its output.
    const float* slopes;
    bool sharedSlope;
    // ReLU (x < 0 ? 0 : x) in the same output passes instead, when set.
    bool relu;
};

enum ConvProductForm : int32_t { kConvFormGemm = 0, kConvFormTiles = 1 };
// Whether the tiles form can serve algorithm 2 for this layer.
bool ConvTilesApply(int32_t level, const ConvParam* p);
// Whether the chosen algorithm (and form) applies p->slopes or p->relu in its
// output pass.
bool ConvFusesPrelu(const ConvParam* p, int32_t algorithm, const TensorDesc* filter);

enum ConvAlgorithm : int32_t { kConvUnset = -1, kConvIm2colGemm = 2, kConvDirect = 3, kConvWinogradF2 = 8, kConvWinogradF4 = 9 };

int32_t ConvParamCreate(ConvParam** out);
int32_t ConvParamRelease(ConvParam* p);
int32_t ConvParamSet(ConvParam* p, int32_t stride_w, int32_t stride_h, int32_t pad_w, int32_t pad_h,
                     int32_t dilation_w, int32_t dilation_h);
int32_t ConvOutputShape(ConvParam* p, const TensorDesc* in, const TensorDesc* filter, const TensorDesc* bias,
                        TensorDesc* out);
bool ConvAlgorithmApplies(int32_t level, const ConvParam* p, int32_t algorithm, const TensorDesc* in,
                          const TensorDesc* filter);
int32_t ConvBufferSizes(const ConvParam* p, int32_t algorithm, const TensorDesc* in, const TensorDesc* filter,
                        const TensorDesc* out, size_t* weightBytes, size_t* workspaceBytes);
int32_t ConvSelectAlgorithm(const ComputeContext* ctx, ConvParam* p, const TensorDesc* in, const TensorDesc* filter,
                            const TensorDesc* bias, const TensorDesc* out, int32_t* algorithm, size_t* weightBytes,
                            size_t* workspaceBytes);
int32_t ConvShape(const ComputeContext* ctx, ConvParam* p, int32_t ignored, const TensorDesc* in,
                  const TensorDesc* filter, const TensorDesc* bias, TensorDesc* out, int32_t* algorithm,
                  size_t* weightBytes, size_t* workspaceBytes);
int32_t ConvPrepareWeights(const ComputeContext* ctx, const ConvParam* p, int32_t algorithm,
                           const TensorDesc* filter, const float* weights, float* transformed);
int32_t ConvForward(const ComputeContext* ctx, const ConvParam* p, int32_t algorithm, const TensorDesc* inDesc,
                    const float* in, const TensorDesc* filterDesc, const float* weights, const float* transformed,
                    const TensorDesc* biasDesc, const float* bias, const TensorDesc* outDesc, float* out,
                    size_t workspaceBytes, void* workspace);

// ---- pooling
struct PoolParam {
    int32_t pad_w, pad_h, stride_w, stride_h, kernel_w, kernel_h, method;  // method 0 max, 1 ave area, 2 ave valid
};
int32_t PoolParamCreate(PoolParam** out);
int32_t PoolParamRelease(PoolParam* p);
int32_t PoolParamSet(PoolParam* p, int32_t method, int32_t kernel_w, int32_t kernel_h, int32_t stride_w,
                     int32_t stride_h, int32_t pad_w, int32_t pad_h);
int32_t PoolShape(const ComputeContext* ctx, const PoolParam* p, const TensorDesc* in, TensorDesc* out);
int32_t PoolForward(const ComputeContext* ctx, const PoolParam* p, const TensorDesc* inDesc, const float* in,
                    const TensorDesc* outDesc, float* out);

// ---- activations, element-wise, softmax
int32_t SameShape(const ComputeContext* ctx, const TensorDesc* in, TensorDesc* out);
// type 0 sigmoid, 1 ReLU, 2 tanh, 3 ReLU clipped at param
int32_t ActivationForward(const ComputeContext* ctx, int32_t type, float param, const TensorDesc* inDesc,
                          const float* in, const TensorDesc* outDesc, float* out);
int32_t EluForward(const ComputeContext* ctx, float alpha, const TensorDesc* inDesc, const float* in,
                   const TensorDesc* outDesc, float* out);
int32_t PreluShape(const ComputeContext* ctx, bool shared, const TensorDesc* in, const TensorDesc* slope,
                   TensorDesc* out);
int32_t PreluForward(const ComputeContext* ctx, bool shared, const TensorDesc* inDesc, const float* in,
                     const TensorDesc* slopeDesc, const float* slopes, const TensorDesc* outDesc, float* out);
// operation 0 product, 1 weighted sum, 2 maximum
int32_t EltwiseShape(const ComputeContext* ctx, int32_t op, int32_t count, const TensorDesc* const* in,
                     TensorDesc* out);
int32_t EltwiseForward(const ComputeContext* ctx, int32_t op, int32_t count, const float* coeff,
                       const TensorDesc* const* inDesc, const float* const* in, const TensorDesc* outDesc,
                       float* out);
// kind 0 plain, 1 minus max, 2 log of kind 1; extent 1 along dims[2], 0 whole item
int32_t SoftmaxShape(const ComputeContext* ctx, int32_t kind, int32_t extent, const TensorDesc* in,
                     TensorDesc* out);
int32_t SoftmaxForward(const ComputeContext* ctx, int32_t kind, int32_t extent, const TensorDesc* inDesc,
                       const float* in, const TensorDesc* outDesc, float* out);

// ---- inner product, concatenation, split, permutation
int32_t InnerProductShape(const ComputeContext* ctx, const TensorDesc* in, const TensorDesc* weights,
                          const TensorDesc* bias, TensorDesc* out, size_t* workspaceBytes);
int32_t InnerProductForward(const ComputeContext* ctx, const TensorDesc* inDesc, const float* in,
                            const TensorDesc* wDesc, const float* weights, const TensorDesc* biasDesc,
                            const float* bias, const TensorDesc* outDesc, float* out, void* workspace);
int32_t ConcatShape(const ComputeContext* ctx, int32_t axis, int32_t count, const TensorDesc* const* in,
                    TensorDesc* out);
int32_t ConcatForward(const ComputeContext* ctx, int32_t axis, int32_t count, const TensorDesc* const* inDesc,
                      const float* const* in, const TensorDesc* outDesc, float* out);
int32_t SplitShape(const ComputeContext* ctx, const TensorDesc* in, int32_t count, TensorDesc* const* out);
int32_t SplitForward(const ComputeContext* ctx, const TensorDesc* inDesc, const float* in, int32_t count,
                     TensorDesc* const* outDesc, float* const* out);
struct PermuteOrder {
    int32_t e[4];  // output dimension s takes input dimension e[s]
    int32_t reserved;
};
int32_t PermuteShape(const ComputeContext* ctx, const PermuteOrder* order, const TensorDesc* in, TensorDesc* out);
int32_t PermuteForward(const ComputeContext* ctx, const PermuteOrder* order, const TensorDesc* inDesc,
                       const float* in, const TensorDesc* outDesc, float* out);

}  // namespace vexa
