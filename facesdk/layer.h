// Layer base class and the factory of registered layer types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "facesdk/context.h"
#include "facesdk/tensor.h"

namespace caffe {
class LayerParameter;
}

namespace vexa {

// Called by the net and loader in this order: SetupFromCaffe, SetContext,
// AddInput/AddOutput, Reshape, SetWorkspace, SetWeights, then Forward.
class Layer {
public:
    Layer(std::string name, std::string type) : name_(std::move(name)), type_(std::move(type)) {}
    virtual ~Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    virtual void Reshape() = 0;
    virtual void SetWeights(const float* weights) { (void)weights; }
    virtual int64_t WeightCount() const { return 0; }
    virtual bool NeedsWorkspace() const { return false; }
    virtual void SetWorkspace(void* workspace) { (void)workspace; }
    virtual size_t WorkspaceSize() const { return 0; }
    virtual void Forward() = 0;
    virtual void SetupFromCaffe(const caffe::LayerParameter& param, std::vector<std::string>* bottoms,
                                std::vector<std::string>* tops) {
        (void)param;
        (void)bottoms;
        (void)tops;
    }

    void AddInput(const TensorPtr& t) { inputs_.push_back(t); }
    void AddOutput(const TensorPtr& t) { outputs_.push_back(t); }
    size_t InputCount() const { return inputs_.size(); }
    size_t OutputCount() const { return outputs_.size(); }
    TensorPtr Input(size_t index) const;
    TensorPtr Output(size_t index) const;
    void SetContext(ComputeContext* ctx) { ctx_ = ctx; }

    const std::string& name() const { return name_; }
    const std::string& type() const { return type_; }
    int32_t device() const { return device_; }

protected:
    // Takes the device from input 0; false when the layer has no input.
    bool takeDevice();
    bool onHost() const { return device_ == 0 && ctx_ != nullptr; }

    std::string name_;
    std::string type_;
    ComputeContext* ctx_ = nullptr;
    int32_t device_ = -1;
    std::vector<TensorPtr> inputs_;
    std::vector<TensorPtr> outputs_;
};

using LayerPtr = std::shared_ptr<Layer>;
using LayerCreator = Layer* (*)();

class LayerFactory {
public:
    // The single registry, created (and filled) on first use.
    static LayerFactory& Registry();
    bool Register(const std::string& type, LayerCreator creator);
    // A new layer of that type, or null when the type is not registered.
    Layer* Create(const std::string& type) const;

private:
    std::map<std::string, LayerCreator> creators_;
};

}  // namespace vexa
