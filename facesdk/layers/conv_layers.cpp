// Convolution, pooling and inner-product layers.
#include <cstring>

#include "facesdk/caffe.pb.h"
#include "facesdk/kernels/kernels.h"
#include "facesdk/layers/layers.h"
#include "facesdk/ops/winograd.h"

namespace vexa {

namespace {
// Width and height from a repeated field: one entry for both, two entries
// width first, otherwise the default.
void pairFrom(const google::protobuf::RepeatedField<uint32_t>& list, int32_t def, int32_t* w, int32_t* h) {
    if (list.size() == 1) {
        *w = *h = int32_t(list.Get(0));
    } else if (list.size() == 2) {
        *w = int32_t(list.Get(0));
        *h = int32_t(list.Get(1));
    } else {
        *w = *h = def;
    }
}
}  // namespace

ConvLayer::ConvLayer() : WorkspaceLayer("conv", "Convolution") {}

ConvLayer::~ConvLayer() {
    if (param_) VQ_CHECK(ConvParamRelease(param_));
    if (transformed_) VQ_CHECK(AlignedFree(transformed_));
}

void ConvLayer::SetupFromCaffe(const caffe::LayerParameter& lp, std::vector<std::string>* b,
                               std::vector<std::string>* t) {
    const caffe::ConvolutionParameter& cp = lp.convolution_param();
    // The separate height and width fields win over kernel_size. If just one of them is given, the
    // other reads as 0 and the check below rejects the layer.
    if (cp.has_kernel_h() || cp.has_kernel_w()) {
        kernel_h_ = int32_t(cp.kernel_h());
        kernel_w_ = int32_t(cp.kernel_w());
    } else if (cp.kernel_size_size() > 0) {
        kernel_h_ = kernel_w_ = int32_t(cp.kernel_size(0));
    } else {
        VQ_ERROR("conv_layer", "Caffe convolution kernel size is not given");
        // Leaving before ConvParamCreate keeps param_ null on a new layer, and Reshape then
        // returns without touching the output.
        return;
    }
    // The limit of 1048576 outputs keeps the later cast to int32_t in range. Kernel sizes too
    // large for int32_t turn negative in the cast and are caught by the same test.
    if (kernel_h_ <= 0 || kernel_w_ <= 0 || cp.num_output() == 0 || cp.num_output() > (1u << 20)) {
        VQ_ERROR("conv_layer", "Caffe convolution param is invalid");
        return;
    }
    int32_t sw, sh, pw, ph;
    if (cp.has_stride_w() || cp.has_stride_h()) {
        sw = int32_t(cp.stride_w());
        sh = int32_t(cp.stride_h());
    } else {
        pairFrom(cp.stride(), 1, &sw, &sh);
    }
    if (cp.has_pad_w() || cp.has_pad_h()) {
        pw = int32_t(cp.pad_w());
        ph = int32_t(cp.pad_h());
    } else {
        pairFrom(cp.pad(), 0, &pw, &ph);
    }
    const int32_t dil = cp.dilation_size() == 1 ? int32_t(cp.dilation(0)) : 1;
    cout_ = int32_t(cp.num_output());
    // A missing bias_term means that the layer has a bias, which also decides how many floats
    // SetWeights reads.
    bias_ = cp.has_bias_term() ? cp.bias_term() : true;
    name_ = lp.name();
    VQ_CHECK(ConvParamCreate(&param_));
    if (param_) VQ_CHECK(ConvParamSet(param_, sw, sh, pw, ph, dil, dil));
    // Algorithm and buffer sizes depend on the input shape, so they stay unset until ConvShape
    // receives their addresses in Reshape.
    algorithm_ = kConvUnset;
    transformedBytes_ = workspaceBytes_ = 0;
    if (lp.bottom_size() > 0) b->push_back(lp.bottom(0));
    if (lp.top_size() > 0) t->push_back(lp.top(0));
}

void ConvLayer::Reshape() {
    if (!takeDevice() || !param_ || outputs_.empty()) return;
    const TensorDesc* in = inputs_[0]->desc();
    // The weights hold one kernel_w_ x kernel_h_ plane for each pair of input channel (dims[2])
    // and output channel.
    weight_.Reshape(kernel_w_, kernel_h_, in->dims[2], cout_, device_);
    if (bias_) biasT_.Reshape(1, 1, cout_, 1, device_);
    TensorDesc out{};
    if (device_ == 0) {
        const int32_t s = ConvShape(ctx_, param_, 1, in, weight_.desc(), bias_ ? biasT_.desc() : nullptr, &out,
                                    &algorithm_, &transformedBytes_, &workspaceBytes_);
        if (s != kSuccess) {
            PrintStatus(__LINE__, s);
            // A zero size makes Forward return at once, so a failed shape does not run with the
            // buffers of an earlier one.
            workspaceBytes_ = 0;
            return;
        }
        // The prepared weights follow the output shape: prepared again when
        // a new shape wants the other layout (im2col + GEMM product tiles,
        // F(4x4,3x3) with tiles as rows or not).
        int layout = 0;
        // layout is a private code that is compared with packedLayout_ to notice a change. The
        // Winograd planes add 10 to the GEMM layout to keep their codes apart from 1, 2 and 3.
        if (algorithm_ == kConvIm2colGemm && param_->form == kConvFormTiles) layout = 3;
        else if (algorithm_ == kConvIm2colGemm) layout = gemm_weight_layout(cout_, out.dims[0] * out.dims[1]);
        else if (algorithm_ == kConvWinogradF4 && kernel_w_ == 3)
            layout = WinogradF43TilesAsRows(out.dims[0], out.dims[1], in->dims[2], cout_) ? 2 : 1;
        else if (algorithm_ == kConvWinogradF2 || algorithm_ == kConvWinogradF4) {
            // The planes are packed for the products of the map's tile count.
            const int m = algorithm_ == kConvWinogradF2 ? 2 : 4;
            // Tile counts are rounded up so that the border is covered. A 13 x 13 output needs 4 x
            // 4 = 16 tiles with m = 4, and 7 x 7 = 49 with m = 2.
            layout = 10 + gemm_weight_layout(cout_, ((out.dims[0] + m - 1) / m) * ((out.dims[1] + m - 1) / m));
        }
        // Before the first SetWeights there is nothing to prepare, so just the code is recorded.
        // Later the preparation starts again from the plain weights held in weight_, without the
        // caller having to supply them again.
        if (weightsLoaded_ && layout != packedLayout_) prepareWeights();
        packedLayout_ = layout;
    }
    outputs_[0]->Reshape(out.dims[0], out.dims[1], out.dims[2], out.dims[3], device_);
}

int64_t ConvLayer::WeightCount() const {
    // A 3 x 3 kernel with 16 inputs and 32 outputs counts 4608 weights, plus 32 biases if there
    // are any. The result is 0 while weight_ has no descriptor.
    return weight_.desc() ? int64_t(weight_.desc()->count) + (bias_ ? cout_ : 0) : 0;
}

void ConvLayer::SetWeights(const float* w) {
    if (!w) {
        VQ_ERROR("conv_layer", "Param weight is NULL");
        return;
    }
    // weight_ gets its size in Reshape, so weights offered before that are ignored.
    if (device_ != 0 || !weight_.data()) return;
    const size_t n = size_t(weight_.desc()->count);
    std::memcpy(weight_.data(), w, n * sizeof(float));
    // The preparation uses the algorithm and transformedBytes_ from the last Reshape, and needs
    // the copy above to be complete.
    prepareWeights();
    weightsLoaded_ = true;
    // The biases follow directly after the n weights in the caller's array, one per output
    // channel.
    if (bias_ && biasT_.data()) std::memcpy(biasT_.data(), w + n, size_t(cout_) * sizeof(float));
}

void ConvLayer::prepareWeights() {
    // The old buffer goes first, because its size may no longer fit. With transformedBytes_ at 0
    // no new one is allocated and transformed_ stays null.
    if (transformed_) VQ_CHECK(AlignedFree(transformed_));
    transformed_ = nullptr;
    if (transformedBytes_ > 0) {
        void* p = nullptr;
        VQ_CHECK(AlignedAlloc(&p, transformedBytes_));
        transformed_ = static_cast<float*>(p);
    }
    VQ_CHECK(ConvPrepareWeights(ctx_, param_, algorithm_, weight_.desc(), weight_.data(), transformed_));
}

bool ConvLayer::FuseActivation(Layer* next) {
    // Any earlier fusion is undone before the tests, so a layer that no longer qualifies runs its
    // own Forward again. Passing null therefore simply separates the two layers.
    if (prelu_) prelu_->SetFused(false);
    if (relu_) relu_->SetFused(false);
    prelu_ = nullptr;
    relu_ = nullptr;
    // The answer depends on algorithm_, so this has to be asked after Reshape, and again when a
    // new shape may have changed the algorithm.
    if (!next || !param_ || !ConvFusesPrelu(param_, algorithm_, weight_.desc())) return false;
    // The next layer must work in place on this layer's output. If it wrote to another tensor,
    // skipping its Forward would leave that tensor unfilled.
    if (outputs_.empty() || next->InputCount() != 1 || next->OutputCount() != 1 || next->Input(0) != outputs_[0] ||
        next->Output(0) != outputs_[0])
        return false;
    if (auto* prelu = dynamic_cast<PreluLayer*>(next)) {
        // One shared slope or exactly one per output channel is accepted; with any other count the
        // PReLU stays a separate step.
        if (prelu->slopeCount() != (prelu->shared() ? 1 : cout_)) return false;
        prelu_ = prelu;
        prelu_->SetFused(true);
        return true;
    }
    if (auto* relu = dynamic_cast<ReluLayer*>(next)) {
        relu_ = relu;
        relu_->SetFused(true);
        return true;
    }
    return false;
}

void ConvLayer::Forward() {
    if (!onHost() || inputs_.empty() || outputs_.empty() || workspaceBytes_ == 0) return;
    if (param_) {
        // The slopes are fetched on each run, so weights loaded into the PReLU after the fusion
        // still take effect. prelu_ is a plain pointer that this class does not delete, so the
        // layer behind it has to stay alive while fused.
        param_->slopes = prelu_ ? prelu_->slopes() : nullptr;
        param_->sharedSlope = prelu_ && prelu_->shared();
        param_->relu = relu_ != nullptr;
    }
    VQ_CHECK(ConvForward(ctx_, param_, algorithm_, inputs_[0]->desc(), inputs_[0]->data(), weight_.desc(),
                         weight_.data(), transformed_, bias_ ? biasT_.desc() : nullptr,
                         bias_ ? biasT_.data() : nullptr, outputs_[0]->desc(), outputs_[0]->data(), workspaceBytes_,
                         workspace_));
}

PoolLayer::~PoolLayer() {
    if (param_) VQ_CHECK(PoolParamRelease(param_));
}

void PoolLayer::SetupFromCaffe(const caffe::LayerParameter& lp, std::vector<std::string>* b,
                               std::vector<std::string>* t) {
    const caffe::PoolingParameter& pp = lp.pooling_param();
    int32_t method;
    if (pp.pool() == caffe::PoolingParameter::MAX) {
        method = 0;
    } else if (pp.pool() == caffe::PoolingParameter::AVE) {
        method = 2;
    } else {
        VQ_ERROR("pool_layer", "Caffe pool mode does not supported");
        // param_ is not created for an unsupported mode, and both Reshape and Forward of a new
        // layer then do nothing.
        return;
    }
    int32_t kw, kh, sw, sh, pw, ph;
    // For kernel, stride and pad alike, the height and width fields take precedence over the
    // single value, which otherwise serves both directions.
    if (pp.has_kernel_h() || pp.has_kernel_w()) {
        kh = int32_t(pp.kernel_h());
        kw = int32_t(pp.kernel_w());
    } else {
        kh = kw = int32_t(pp.kernel_size());
    }
    if (pp.has_stride_h() || pp.has_stride_w()) {
        sh = int32_t(pp.stride_h());
        sw = int32_t(pp.stride_w());
    } else {
        sh = sw = int32_t(pp.stride());
    }
    if (pp.has_pad_h() || pp.has_pad_w()) {
        ph = int32_t(pp.pad_h());
        pw = int32_t(pp.pad_w());
    } else {
        ph = pw = int32_t(pp.pad());
    }
    name_ = lp.name();
    VQ_CHECK(PoolParamCreate(&param_));
    if (param_) VQ_CHECK(PoolParamSet(param_, method, kw, kh, sw, sh, pw, ph));
    if (lp.bottom_size() > 0) b->push_back(lp.bottom(0));
    if (lp.top_size() > 0) t->push_back(lp.top(0));
}

void PoolLayer::Reshape() {
    if (!takeDevice() || !param_ || outputs_.empty()) return;
    TensorDesc out{};
    if (device_ == 0) {
        const int32_t s = PoolShape(ctx_, param_, inputs_[0]->desc(), &out);
        if (s != kSuccess) {
            PrintStatus(__LINE__, s);
            return;
        }
    }
    outputs_[0]->Reshape(out.dims[0], out.dims[1], out.dims[2], out.dims[3], device_);
}

void PoolLayer::Forward() {
    if (!onHost() || !param_ || inputs_.empty() || outputs_.empty()) return;
    VQ_CHECK(PoolForward(ctx_, param_, inputs_[0]->desc(), inputs_[0]->data(), outputs_[0]->desc(),
                         outputs_[0]->data()));
}

InnerProductLayer::~InnerProductLayer() {
    TensorDescRelease(inView_);
    TensorDescRelease(outView_);
}

void InnerProductLayer::SetupFromCaffe(const caffe::LayerParameter& lp, std::vector<std::string>* b,
                                       std::vector<std::string>* t) {
    const caffe::InnerProductParameter& ip = lp.inner_product_param();
    M_ = int32_t(ip.num_output());
    bias_ = ip.has_bias_term() ? ip.bias_term() : true;
    // Caffe's axis is turned into an index of the reversed dims: axis 1 becomes 2, the channel
    // position.
    axis_ = 3 - ip.axis();
    name_ = lp.name();
    VQ_CHECK(TensorDescCreate(&inView_));
    VQ_CHECK(TensorDescCreate(&outView_));
    if (lp.bottom_size() > 0) b->push_back(lp.bottom(0));
    if (lp.top_size() > 0) t->push_back(lp.top(0));
}

void InnerProductLayer::Reshape() {
    if (!takeDevice() || !inView_ || !outView_ || outputs_.empty()) return;
    const TensorDesc* in = inputs_[0]->desc();
    // Everything but the batch is flattened into one vector, whatever axis_ is. A 7 x 7 map with
    // 512 channels gives K_ = 25088.
    K_ = in->dims[0] * in->dims[1] * in->dims[2];
    const int32_t N = in->dims[3];
    // The 2D descriptors are laid over the existing tensor data in Forward, so flattening moves no
    // elements. They have to be set again whenever K_ or the batch size changes.
    VQ_CHECK(TensorDescSet2D(inView_, in->type, K_, N));
    VQ_CHECK(TensorDescSet2D(outView_, kFloatType, M_, N));
    weight_.Reshape(K_, M_, device_);
    if (bias_) biasT_.Reshape(M_, 1, device_);
    if (device_ == 0) {
        TensorDesc out{};
        const int32_t s = InnerProductShape(ctx_, inView_, weight_.desc(), bias_ ? biasT_.desc() : nullptr, &out,
                                            &workspaceBytes_);
        if (s != kSuccess) PrintStatus(__LINE__, s);
    }
    // axis_ decides which dimension receives the M_ results; the batch stays last. The usual Caffe
    // axis 1 takes case 2, giving 1 x 1 x M_ x N.
    switch (axis_) {
    case 0: outputs_[0]->Reshape(M_, 1, 1, N, device_); break;
    case 1: outputs_[0]->Reshape(1, M_, 1, N, device_); break;
    case 2: outputs_[0]->Reshape(1, 1, M_, N, device_); break;
    default: VQ_ERROR("inner_product_layer", "Axis dimension does not match"); break;
    }
}

// K_ is widened before the multiplication to keep the product in 64 bits. With K_ = 25088, M_ =
// 128 and a bias the count is 3211264 + 128 = 3211392.
int64_t InnerProductLayer::WeightCount() const { return int64_t(K_) * M_ + (bias_ ? M_ : 0); }

void InnerProductLayer::SetWeights(const float* w) {
    if (!w) {
        VQ_ERROR("inner_product_layer", "Param weight is NULL");
        return;
    }
    // Both tensors are sized in Reshape, so that call has to come first. The caller's array holds
    // K_ * M_ weights followed by M_ biases.
    if (device_ != 0 || !weight_.data()) return;
    const size_t n = size_t(K_) * size_t(M_);
    std::memcpy(weight_.data(), w, n * sizeof(float));
    if (bias_ && biasT_.data()) std::memcpy(biasT_.data(), w + n, size_t(M_) * sizeof(float));
}

void InnerProductLayer::Forward() {
    if (!onHost() || inputs_.empty() || outputs_.empty()) return;
    // The batch is read from the input again, so a batch size changed without a new Reshape is
    // skipped instead of being run with outdated views.
    if (outputs_[0]->count() != int64_t(M_) * inputs_[0]->desc()->dims[3]) return;
    VQ_CHECK(InnerProductForward(ctx_, inView_, inputs_[0]->data(), weight_.desc(), weight_.data(),
                                 bias_ ? biasT_.desc() : nullptr, bias_ ? biasT_.data() : nullptr, outView_,
                                 outputs_[0]->data(), workspace_));
}

}  // namespace vexa
