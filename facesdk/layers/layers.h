// The registered layer classes.
#pragma once

#include <string>
#include <vector>

#include "facesdk/layer.h"
#include "facesdk/ops/ops.h"
#include "facesdk/ops/ssd.h"

namespace vexa {

class LayerFactory;
class PreluLayer;
class ReluLayer;
// Registers every layer type, in the fixed order, into the factory.
void RegisterAllLayers(LayerFactory& factory);

// A layer that works in the net's shared scratch memory: Reshape sets the
// bytes it needs, the net hands the memory over before Forward.
class WorkspaceLayer : public Layer {
public:
    using Layer::Layer;
    bool NeedsWorkspace() const override { return true; }
    void SetWorkspace(void* ws) override { workspace_ = ws; }
    size_t WorkspaceSize() const override { return workspaceBytes_; }

protected:
    size_t workspaceBytes_ = 0;
    void* workspace_ = nullptr;
};

class ConvLayer : public WorkspaceLayer {
public:
    ConvLayer();
    ~ConvLayer() override;
    void Reshape() override;
    void SetWeights(const float* weights) override;
    int64_t WeightCount() const override;
    void Forward() override;
    void SetupFromCaffe(const caffe::LayerParameter& p, std::vector<std::string>* b, std::vector<std::string>* t) override;
    int32_t algorithm() const { return algorithm_; }
    // Whether algorithm 2 sums straight from the image (kConvFormTiles).
    int32_t productForm() const { return param_ ? param_->form : kConvFormGemm; }
    // Takes over the PReLU or ReLU that follows in place on this layer's
    // output, where the output pass can apply it (ConvFusesPrelu); null gives
    // it back.
    bool FuseActivation(Layer* next);

private:
    int32_t kernel_h_ = 0, kernel_w_ = 0, cout_ = 0;
    bool bias_ = true;
    Tensor weight_, biasT_;
    ConvParam* param_ = nullptr;
    int32_t algorithm_ = kConvUnset;
    size_t transformedBytes_ = 0;
    float* transformed_ = nullptr;
    bool weightsLoaded_ = false;
    int packedLayout_ = 0;   // layout of the prepared weights (im2col + GEMM, F(4x4,3x3))
    // Transformed (or packed) weights for the algorithm and the current
    // output shape, from the raw weights.
    void prepareWeights();
    PreluLayer* prelu_ = nullptr;   // applied in the output pass
    ReluLayer* relu_ = nullptr;
};

class PoolLayer : public Layer {
public:
    PoolLayer() : Layer("pool", "Pooling") {}
    ~PoolLayer() override;
    void Reshape() override;
    void Forward() override;
    void SetupFromCaffe(const caffe::LayerParameter& p, std::vector<std::string>* b, std::vector<std::string>* t) override;

private:
    PoolParam* param_ = nullptr;
};

class InnerProductLayer : public WorkspaceLayer {
public:
    InnerProductLayer() : WorkspaceLayer("ip", "InnerProduct") {}
    ~InnerProductLayer() override;
    void Reshape() override;
    void SetWeights(const float* weights) override;
    int64_t WeightCount() const override;
    void Forward() override;
    void SetupFromCaffe(const caffe::LayerParameter& p, std::vector<std::string>* b, std::vector<std::string>* t) override;

private:
    int32_t M_ = 0, axis_ = 2, K_ = 0;
    bool bias_ = true;
    Tensor weight_, biasT_;
    TensorDesc* inView_ = nullptr;
    TensorDesc* outView_ = nullptr;
};

class EltwiseLayer : public Layer {
public:
    EltwiseLayer() : Layer("eltwise", "Eltwise") {}
    void Reshape() override;
    void Forward() override;
    void SetupFromCaffe(const caffe::LayerParameter& p, std::vector<std::string>* b, std::vector<std::string>* t) override;

private:
    int32_t op_ = 1, count_ = 0;
    bool ready_ = false;
    std::vector<float> coeff_;
    std::vector<const TensorDesc*> descs_;
    std::vector<const float*> data_;
};

class ConcatLayer : public Layer {
public:
    ConcatLayer() : Layer("concat", "Concat") {}
    void Reshape() override;
    void Forward() override;
    void SetupFromCaffe(const caffe::LayerParameter& p, std::vector<std::string>* b, std::vector<std::string>* t) override;

private:
    int32_t axis_ = 2;
    bool ready_ = false;
    std::vector<const TensorDesc*> descs_;
    std::vector<const float*> data_;
};

class SplitLayer : public Layer {
public:
    SplitLayer() : Layer("split", "Split") {}
    explicit SplitLayer(const std::string& name) : Layer(name, "Split") {}
    ~SplitLayer() override;
    void Reshape() override;
    void Forward() override;
    // Set when no later layer writes the input or an output: the outputs then
    // share the input's storage instead of copying it.
    void SetShared(bool shared) { shared_ = shared; }
    bool shared() const { return shared_; }

private:
    bool shared_ = false;
    std::vector<TensorDesc*> descs_;
    std::vector<float*> data_;
};

class FlattenLayer : public Layer {
public:
    FlattenLayer() : Layer("flatten", "Flatten") {}
    void Reshape() override;
    void Forward() override;
    void SetupFromCaffe(const caffe::LayerParameter& p, std::vector<std::string>* b, std::vector<std::string>* t) override;

private:
    int32_t first_ = 2, last_ = 0;
};

class ReshapeLayer : public Layer {
public:
    ReshapeLayer() : Layer("reshape", "Reshape") {}
    void Reshape() override;
    void Forward() override;
    void SetupFromCaffe(const caffe::LayerParameter& p, std::vector<std::string>* b, std::vector<std::string>* t) override;

private:
    int32_t target_[4] = {1, 1, 1, 1};
};

class PermuteLayer : public Layer {
public:
    PermuteLayer() : Layer("Permute", "Permute") {}
    void Reshape() override;
    void Forward() override;
    void SetupFromCaffe(const caffe::LayerParameter& p, std::vector<std::string>* b, std::vector<std::string>* t) override;

private:
    PermuteOrder order_{{0, 1, 2, 3}, 0};
};

// ReLU, Sigmoid and TanH: one activation type each.
class ActivationLayer : public Layer {
public:
    ActivationLayer(const char* name, const char* type, int32_t kind) : Layer(name, type), kind_(kind) {}
    void Reshape() override;
    void Forward() override;
    void SetupFromCaffe(const caffe::LayerParameter& p, std::vector<std::string>* b, std::vector<std::string>* t) override;
    // Set while the convolution before it applies it in its output pass.
    void SetFused(bool fused) { fused_ = fused; }
    bool fused() const { return fused_; }

protected:
    int32_t kind_;
    bool fused_ = false;
};

class ReluLayer : public ActivationLayer {
public:
    ReluLayer() : ActivationLayer("relu", "ReLU", 1) {}
};
class SigmoidLayer : public ActivationLayer {
public:
    SigmoidLayer() : ActivationLayer("sigmoid", "Sigmoid", 0) {}
};
class TanhLayer : public ActivationLayer {
public:
    TanhLayer() : ActivationLayer("tanh", "TanH", 2) {}
};

class EluLayer : public ActivationLayer {
public:
    EluLayer() : ActivationLayer("elu", "ELU", -1) {}
    void Forward() override;
    void SetupFromCaffe(const caffe::LayerParameter& p, std::vector<std::string>* b, std::vector<std::string>* t) override;

private:
    float alpha_ = 1.f;
};

class PreluLayer : public Layer {
public:
    PreluLayer() : Layer("prelu", "PReLU") {}
    void Reshape() override;
    void SetWeights(const float* weights) override;
    int64_t WeightCount() const override { return slope_.desc() ? slope_.desc()->count : 0; }
    void Forward() override;
    void SetupFromCaffe(const caffe::LayerParameter& p, std::vector<std::string>* b, std::vector<std::string>* t) override;
    // Set while the convolution before it applies the slopes in its output pass.
    void SetFused(bool fused) { fused_ = fused; }
    bool fused() const { return fused_; }
    bool shared() const { return shared_; }
    const float* slopes() const { return slope_.data(); }
    int32_t slopeCount() const { return slope_.desc() ? slope_.desc()->count : 0; }

private:
    bool shared_ = false;
    bool fused_ = false;
    Tensor slope_;
};

class SoftmaxLayer : public Layer {
public:
    SoftmaxLayer() : Layer("softmax", "Softmax") {}
    ~SoftmaxLayer() override;
    void Reshape() override;
    void Forward() override;
    void SetupFromCaffe(const caffe::LayerParameter& p, std::vector<std::string>* b, std::vector<std::string>* t) override;

private:
    int32_t axis_ = 2;
    TensorDesc* view_ = nullptr;
};

class PriorBoxLayer : public Layer {
public:
    PriorBoxLayer() : Layer("prior_box", "PriorBox") {}
    void Reshape() override;
    void Forward() override;
    void SetupFromCaffe(const caffe::LayerParameter& p, std::vector<std::string>* b, std::vector<std::string>* t) override;

private:
    PriorBoxParam param_;
    bool shaped_ = false;
};

class DetSSDLayer : public Layer {
public:
    DetSSDLayer() : Layer("det_ssd", "DetectionOutputSSD") {}
    void Reshape() override;
    void Forward() override;
    void SetupFromCaffe(const caffe::LayerParameter& p, std::vector<std::string>* b, std::vector<std::string>* t) override;

private:
    DetectionOutputParam param_;
    int32_t capacity_ = 0;  // rows the output storage holds
};

}  // namespace vexa
