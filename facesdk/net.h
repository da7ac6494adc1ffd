// The net: tensors by blob name, layers in execution order, declared inputs,
// the compute context and the scratch buffer all layers share.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "facesdk/context.h"
#include "facesdk/layer.h"

namespace vexa {

// Lifecycle: loaded (AddInput/AddLayer) -> Prepare -> SetWeights -> Forward.
// Used by one thread at a time.
class Net {
public:
    Net(int32_t contextValue, int32_t device);
    ~Net();
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;

    // Sizes in descriptor order: width, height, channels, batch.
    void AddInput(const std::string& name, int32_t w, int32_t h, int32_t c, int32_t n);
    void AddLayer(const std::string& bottom, const std::vector<std::string>& tops, Layer* layer);
    void AddLayer(const std::vector<std::string>& bottoms, const std::vector<std::string>& tops, Layer* layer);
    void Prepare();
    int64_t WeightCount() const;
    void SetWeights(const float* weights);
    void Forward();
    std::vector<TensorPtr> Inputs() const;
    // Tensors produced and not consumed by the run range, ordered by blob name.
    std::vector<TensorPtr> Outputs();
    TensorPtr TensorByName(const std::string& name) const;
    const std::vector<std::string>& LayerNames() const { return layerNames_; }
    const std::vector<LayerPtr>& Layers() const { return layers_; }
    ComputeContext* context() const { return context_; }
    size_t workspaceSize() const { return workspaceSize_; }

private:
    bool fixRange();
    void fuseActivations();
    void shareSplits();
    // A layer runs only when every bottom it declared reached a tensor.
    bool runnable(size_t i) const { return connected_[i] && layers_[i]->InputCount() > 0; }

    std::unordered_map<std::string, TensorPtr> tensors_;
    std::unordered_map<std::string, LayerPtr> layerTable_;
    std::vector<std::string> layerNames_;
    std::vector<LayerPtr> layers_;
    std::vector<bool> connected_;
    std::vector<std::string> inputNames_;
    std::map<std::string, std::array<int32_t, 4>> inputShapes_;
    std::map<std::string, int32_t> outputCounts_;
    int32_t first_ = -1, last_ = -1;
    int32_t device_;
    ComputeContext* context_ = nullptr;
    size_t workspaceSize_ = 0;
    void* workspace_ = nullptr;
};

}  // namespace vexa
