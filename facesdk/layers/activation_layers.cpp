// ReLU, Sigmoid, TanH, ELU, PReLU and Softmax layers, and the registry.
#include <cstring>
#include <new>

#include "facesdk/caffe.pb.h"
#include "facesdk/layers/layers.h"

namespace vexa {

// Runs the activation layers and Softmax, and registers every creator that the factory knows.
// Setup reads the Caffe parameters and reports the tensor names, Reshape sizes the output from
// input 0, and Forward passes descriptors and data to the operator functions. Reshape must come
// before SetWeights and Forward, since it sets the device and the size of the slopes. A
// convolution may take over a ReLU or PReLU, and the fused_ flag then turns that layer's own
// Forward into a no-op.
void ActivationLayer::SetupFromCaffe(const caffe::LayerParameter& lp, std::vector<std::string>* b,
                                     std::vector<std::string>* t) {
    name_ = lp.name();
    if (lp.bottom_size() > 0) b->push_back(lp.bottom(0));
    if (lp.top_size() > 0) t->push_back(lp.top(0));
}

void ActivationLayer::Reshape() {
    if (!takeDevice() || outputs_.empty()) return;
    // The output starts as a copy of the input's descriptor, so off the host, where the shape
    // check is skipped, the input's dimensions are used as they are.
    TensorDesc out = *inputs_[0]->desc();
    if (device_ == 0) {
        const int32_t s = SameShape(ctx_, inputs_[0]->desc(), &out);
        if (s != kSuccess) {
            PrintStatus(__LINE__, s);
            return;
        }
    }
    outputs_[0]->Reshape(out.dims[0], out.dims[1], out.dims[2], out.dims[3], device_);
}

void ActivationLayer::Forward() {
    if (!onHost() || inputs_.empty() || outputs_.empty() || fused_) return;
    // If the input has grown and the output was not reshaped with it, the call is dropped rather
    // than writing past the output.
    if (outputs_[0]->count() < inputs_[0]->desc()->count) return;
    VQ_CHECK(ActivationForward(ctx_, kind_, 0.f, inputs_[0]->desc(), inputs_[0]->data(), outputs_[0]->desc(),
                               outputs_[0]->data()));
}

void EluLayer::SetupFromCaffe(const caffe::LayerParameter& lp, std::vector<std::string>* b,
                              std::vector<std::string>* t) {
    alpha_ = lp.elu_param().alpha();
    ActivationLayer::SetupFromCaffe(lp, b, t);
}

void EluLayer::Forward() {
    // There is no fused_ test here because ConvLayer::FuseActivation accepts just PReLU and ReLU
    // layers.
    if (!onHost() || inputs_.empty() || outputs_.empty()) return;
    if (outputs_[0]->count() < inputs_[0]->desc()->count) return;
    VQ_CHECK(EluForward(ctx_, alpha_, inputs_[0]->desc(), inputs_[0]->data(), outputs_[0]->desc(),
                        outputs_[0]->data()));
}

void PreluLayer::SetupFromCaffe(const caffe::LayerParameter& lp, std::vector<std::string>* b,
                                std::vector<std::string>* t) {
    shared_ = lp.prelu_param().channel_shared();
    name_ = lp.name();
    if (lp.bottom_size() > 0) b->push_back(lp.bottom(0));
    if (lp.top_size() > 0) t->push_back(lp.top(0));
}

void PreluLayer::Reshape() {
    if (!takeDevice() || outputs_.empty()) return;
    const TensorDesc* in = inputs_[0]->desc();
    // dims run width, height, channels, batch, so dims[2] gives one slope per channel.
    slope_.Reshape(shared_ ? 1 : in->dims[2], device_);
    TensorDesc out = *in;
    if (device_ == 0) {
        const int32_t s = PreluShape(ctx_, shared_, in, slope_.desc(), &out);
        if (s != kSuccess) {
            PrintStatus(__LINE__, s);
            return;
        }
    }
    outputs_[0]->Reshape(out.dims[0], out.dims[1], out.dims[2], out.dims[3], device_);
}

void PreluLayer::SetWeights(const float* w) {
    if (!w) {
        VQ_ERROR("prelu_layer", "Param weight is NULL");
        return;
    }
    // The number of floats read from w is the slope count set by Reshape; before that there is no
    // sized buffer to fill.
    if (device_ == 0 && slope_.data()) std::memcpy(slope_.data(), w, size_t(slope_.desc()->count) * sizeof(float));
}

void PreluLayer::Forward() {
    // Running after a fusion would apply the slope twice: with slope 0.25, -8 becomes -2 in the
    // convolution and would become -0.5 here.
    if (!onHost() || inputs_.empty() || outputs_.empty() || fused_) return;
    if (outputs_[0]->count() < inputs_[0]->desc()->count) return;
    VQ_CHECK(PreluForward(ctx_, shared_, inputs_[0]->desc(), inputs_[0]->data(), slope_.desc(), slope_.data(),
                          outputs_[0]->desc(), outputs_[0]->data()));
}

SoftmaxLayer::~SoftmaxLayer() { TensorDescRelease(view_); }

void SoftmaxLayer::SetupFromCaffe(const caffe::LayerParameter& lp, std::vector<std::string>* b,
                                  std::vector<std::string>* t) {
    int32_t axis = lp.softmax_param().axis();
    if (axis < 0) axis += 4;  // Caffe counts negative axes from the end
    if (axis < 0 || axis > 3) {
        VQ_ERROR("softmax_layer", "Invalid caffe softmax axis");
        return;
    }
    // dims are stored in the reverse of Caffe's order. Caffe axis 1 (channels) becomes 2, and axis
    // -1 becomes 3 above and 0 here.
    axis_ = 3 - axis;
    name_ = lp.name();
    VQ_CHECK(TensorDescCreate(&view_));
    if (lp.bottom_size() > 0) b->push_back(lp.bottom(0));
    if (lp.top_size() > 0) t->push_back(lp.top(0));
}

void SoftmaxLayer::Reshape() {
    if (!takeDevice() || !view_ || outputs_.empty()) return;
    const TensorDesc* in = inputs_[0]->desc();
    int64_t inner = 1, outer = 1;
    // The four dimensions are folded around the softmax axis so that it lands in the same place
    // for any axis_. With dims {4, 3, 10, 2} and axis_ 2, inner is 12 and outer is 2, which gives
    // the view 1, 12, 10, 2.
    for (int k = 0; k < axis_; ++k) inner *= in->dims[k];
    for (int k = axis_ + 1; k < 4; ++k) outer *= in->dims[k];
    VQ_CHECK(TensorDescSet4D(view_, in->type, 1, int32_t(inner), in->dims[axis_], int32_t(outer)));
    TensorDesc out = *in;
    if (device_ == 0) {
        // The shape comes from the real input, not from view_, so the output keeps the unfolded
        // dimensions.
        const int32_t s = SoftmaxShape(ctx_, 1, 1, in, &out);
        if (s != kSuccess) {
            PrintStatus(__LINE__, s);
            return;
        }
    }
    outputs_[0]->Reshape(out.dims[0], out.dims[1], out.dims[2], out.dims[3], device_);
}

void SoftmaxLayer::Forward() {
    if (!onHost() || inputs_.empty() || outputs_.empty()) return;
    if (outputs_[0]->count() < view_->count) return;
    // Folding leaves the element order alone, so one view describes both input and output without
    // copying data.
    VQ_CHECK(SoftmaxForward(ctx_, 1, 1, view_, inputs_[0]->data(), view_, outputs_[0]->data()));
}

namespace {
template <class T>
Layer* make() {
    // A failed allocation gives null instead of an exception, so Create can return null for a
    // registered type too.
    return new (std::nothrow) T;
}
}  // namespace

// The strings are matched exactly against the requested type, so a new layer class needs its own
// line here before Create can build it.
void RegisterAllLayers(LayerFactory& f) {
    f.Register("Concat", &make<ConcatLayer>);
    f.Register("Convolution", &make<ConvLayer>);
    f.Register("DetectionOutput", &make<DetSSDLayer>);
    f.Register("Eltwise", &make<EltwiseLayer>);
    f.Register("ELU", &make<EluLayer>);
    f.Register("Flatten", &make<FlattenLayer>);
    f.Register("InnerProduct", &make<InnerProductLayer>);
    f.Register("Permute", &make<PermuteLayer>);
    f.Register("Pooling", &make<PoolLayer>);
    f.Register("PReLU", &make<PreluLayer>);
    f.Register("PriorBox", &make<PriorBoxLayer>);
    f.Register("ReLU", &make<ReluLayer>);
    f.Register("Reshape", &make<ReshapeLayer>);
    f.Register("Sigmoid", &make<SigmoidLayer>);
    f.Register("Softmax", &make<SoftmaxLayer>);
    f.Register("Split", &make<SplitLayer>);
    f.Register("TanH", &make<TanhLayer>);
}

}  // namespace vexa
