// Net construction, preparation, weights and forward run.
#include "facesdk/net.h"

#include <algorithm>
#include <new>

#include "facesdk/kernels/kernels.h"
#include "facesdk/layers/layers.h"

namespace vexa {

// A net is built from named tensors and an ordered list of layers, then prepared and run. Inputs
// must be declared before the layers that read them, and a layer must be added after those
// producing its bottoms, because names are resolved as each layer is added. Prepare shapes
// everything in list order, allocates one scratch block for all layers and decides on fused
// activations and shared splits; it must come before Forward. Weights arrive as one flat array,
// cut up in the same layer order.
int32_t ProcessorLevelProbe(int32_t* level) {
    if (!level) return kNullPointer;
    *level = ProbeProcessorLevel();
    return kSuccess;
}

// On success the caller owns the context and gives it back through ComputeContextRelease. On
// failure the output pointer is left untouched.
int32_t ComputeContextCreate(ComputeContext** out, int32_t value) {
    if (!out) return kNullPointer;
    auto* c = new (std::nothrow) ComputeContext;
    if (!c) return kAllocationFailed;
    c->value = value;
    c->level = ProbeProcessorLevel();
    *out = c;
    return kSuccess;
}

int32_t ComputeContextRelease(ComputeContext* ctx) {
    delete ctx;
    return kSuccess;
}

Net::Net(int32_t contextValue, int32_t device) : device_(device) {
    if (device_ == 0) VQ_CHECK(ComputeContextCreate(&context_, contextValue));
}

// The layers still hold raw pointers to the workspace and the context when these are freed, so a
// layer's destructor must not use either.
Net::~Net() {
    if (device_ == 0) {
        if (workspace_) VQ_CHECK(AlignedFree(workspace_));
        VQ_CHECK(ComputeContextRelease(context_));
    }
    // Layers go before the tensors they reference.
    layers_.clear();
    layerTable_.clear();
}

// The shape is stored as width, height, channels, batch, the index order that tensors use. A
// repeated name is reported and the first shape stays.
void Net::AddInput(const std::string& name, int32_t w, int32_t h, int32_t c, int32_t n) {
    if (inputShapes_.count(name)) {
        VQ_ERROR("net", "Input " + name + " is alread in net");
        return;
    }
    inputNames_.push_back(name);
    inputShapes_[name] = {w, h, c, n};
}

void Net::AddLayer(const std::string& bottom, const std::vector<std::string>& tops, Layer* layer) {
    AddLayer(std::vector<std::string>{bottom}, tops, layer);
}

// Takes ownership of the raw pointer; null is ignored.
void Net::AddLayer(const std::vector<std::string>& bottoms, const std::vector<std::string>& tops, Layer* raw) {
    if (!raw) return;
    LayerPtr layer(raw);
    const std::string& name = layer->name();
    if (layerTable_.count(name)) VQ_ERROR("net", "Layer " + name + " is already exist in net");
    if (device_ == 0) layer->SetContext(context_);
    layerTable_[name] = layer;
    layerNames_.push_back(name);
    layers_.push_back(layer);
    bool connected = true;
    for (const std::string& b : bottoms) {
        auto it = tensors_.find(b);
        if (it == tensors_.end()) {
            // The tensor of a declared input is created only when a first layer reads it, so an
            // input that nobody reads never gets one.
            if (inputShapes_.count(b)) {
                auto t = std::make_shared<Tensor>();
                t->SetName(b);
                it = tensors_.emplace(b, t).first;
            } else {
                VQ_ERROR("net", "Tensor " + b + " is not in net");
                connected = false;
                continue;
            }
        }
        layer->AddInput(it->second);
    }
    // Pushed once per layer, so that connected_ and layers_ share the same index.
    connected_.push_back(connected);
    for (const std::string& t : tops) {
        auto it = tensors_.find(t);
        // An existing tensor is reused. That is how a layer works in place: when its top has the
        // name of its bottom, both sides are the same Tensor.
        if (it == tensors_.end()) {
            auto tensor = std::make_shared<Tensor>();
            tensor->SetName(t);
            it = tensors_.emplace(t, tensor).first;
        }
        layer->AddOutput(it->second);
    }
}

void Net::Prepare() {
    if (inputNames_.empty() || inputShapes_.empty()) {
        VQ_ERROR("net", "Net input tensor name or dims is empty");
        return;
    }
    if (inputShapes_.size() != inputNames_.size()) {
        VQ_ERROR("net", "Net input tensor name and dims are not match");
        return;
    }
    for (const std::string& name : inputNames_) {
        auto shape = inputShapes_.find(name);
        if (shape == inputShapes_.end()) {
            VQ_ERROR("net", "Net input tensor " + name + " is not found in dims");
            return;
        }
        // A declared input that no layer reads has no tensor; nothing to shape.
        auto t = tensors_.find(name);
        if (t == tensors_.end()) continue;
        const auto& s = shape->second;
        t->second->Reshape(s[0], s[1], s[2], s[3], device_);
    }
    size_t largest = 0;
    // List order matters, since a layer's Reshape reads input shapes that earlier layers have just
    // set. Layers run one after another and can share one block, so the largest request is enough:
    // needs of 1, 4 and 2 MB take 4 MB, not 7.
    for (size_t i = 0; i < layers_.size(); ++i) {
        if (!runnable(i)) continue;
        layers_[i]->Reshape();
        largest = std::max(largest, layers_[i]->WorkspaceSize());
    }
    // The block only grows; a later Prepare with smaller shapes keeps it. Its contents are
    // scratch, so the old block is freed before the new one is requested and nothing is copied
    // over.
    if (largest > workspaceSize_) {
        workspaceSize_ = largest;
        if (device_ == 0) {
            if (workspace_) VQ_CHECK(AlignedFree(workspace_));
            workspace_ = nullptr;
            const int32_t s = AlignedAlloc(&workspace_, largest);
            if (s != kSuccess) {
                PrintStatus(__LINE__, s);
                // With the size back at 0, the next Prepare tries the allocation again.
                workspaceSize_ = 0;
            }
        }
    }
    // The block may have moved, so every layer that uses it gets the current pointer.
    for (auto& l : layers_)
        if (l->NeedsWorkspace()) l->SetWorkspace(workspace_);
    fuseActivations();
    shareSplits();
}

void Net::shareSplits() {
    // A split whose input and outputs no later layer writes hands out the
    // input's storage: every reader sees the same values as in a copy. The
    // tensors that may share that storage are followed through the layers
    // that hand out their input's storage (flatten, reshape, split).
    for (size_t i = 0; i < layers_.size(); ++i) {
        auto* split = dynamic_cast<SplitLayer*>(layers_[i].get());
        if (!split) continue;
        bool share = device_ == 0 && runnable(i) && split->InputCount() == 1;
        std::vector<TensorPtr> aliases{split->Input(0)};
        for (size_t o = 0; o < split->OutputCount(); ++o) aliases.push_back(split->Output(o));
        auto aliased = [&](const TensorPtr& t) { return std::find(aliases.begin(), aliases.end(), t) != aliases.end(); };
        // Only layers after the split matter, as earlier writes are already part of the value
        // being handed out.
        for (size_t j = i + 1; share && j < layers_.size(); ++j) {
            Layer* l = layers_[j].get();
            const bool passesStorage = dynamic_cast<FlattenLayer*>(l) || dynamic_cast<ReshapeLayer*>(l) ||
                                       dynamic_cast<SplitLayer*>(l);
            bool readsAlias = false;
            for (size_t k = 0; k < l->InputCount(); ++k) readsAlias = readsAlias || aliased(l->Input(k));
            for (size_t k = 0; share && k < l->OutputCount(); ++k) {
                const TensorPtr t = l->Output(k);
                // An in-place ReLU on one output would show up here: with shared storage, the
                // other outputs would see its result too. Tensors that merely pass the storage on
                // join the set instead, so a ReLU behind a flatten of an output is caught as well.
                if (aliased(t)) share = false;
                else if (passesStorage && readsAlias) aliases.push_back(t);
            }
        }
        split->SetShared(share);
    }
}

void Net::fuseActivations() {
    // A PReLU or ReLU that runs in place right after a convolution on its
    // output is applied in the convolution's output pass where it can.
    for (size_t i = 0; i < layers_.size(); ++i) {
        auto* conv = dynamic_cast<ConvLayer*>(layers_[i].get());
        if (!conv) continue;
        // Null is passed on too, so that a fusion made by an earlier Prepare is undone when the
        // next layer no longer qualifies.
        Layer* next = nullptr;
        if (device_ == 0 && i + 1 < layers_.size() && runnable(i) && runnable(i + 1)) next = layers_[i + 1].get();
        conv->FuseActivation(next);
    }
}

int64_t Net::WeightCount() const {
    int64_t n = 0;
    for (const auto& l : layers_) n += l->WeightCount();
    return n;
}

// The array must hold WeightCount() floats; its length is not passed and cannot be checked here.
// Layers with 100, 0 and 10 weights read from offsets 0, 100 and 100. Layers that cannot run still
// take their part, which keeps the offsets of later layers right.
void Net::SetWeights(const float* weights) {
    int64_t offset = 0;
    for (auto& l : layers_) {
        l->SetWeights(weights + offset);
        offset += l->WeightCount();
    }
}

// A value of -1 stands for the first or last layer: with 12 layers the range becomes 0 to 11. The
// result is stored, so layers added after the first Forward or Outputs call do not extend it.
bool Net::fixRange() {
    if (first_ == -1) first_ = 0;
    if (last_ == -1) last_ = int32_t(layers_.size()) - 1;
    return true;
}

void Net::Forward() {
    fixRange();
    if (last_ < first_ || last_ >= int32_t(layers_.size()) || first_ < 0 || last_ < 0) {
        VQ_ERROR("net", "Wrong start and end");
        return;
    }
    // A workspace that could not be allocated leaves the layers without scratch.
    if (device_ == 0 && !workspace_) {
        // A missing block is fine as long as no layer asks for scratch bytes.
        for (const auto& l : layers_)
            if (l->NeedsWorkspace() && l->WorkspaceSize() > 0) {
                VQ_ERROR("net", "Net workspace is not allocated");
                return;
            }
    }
    for (int32_t i = first_; i <= last_; ++i)
        if (runnable(size_t(i))) layers_[size_t(i)]->Forward();
}

// Keeps the order of declaration. An input without a tensor is reported and leaves an empty
// pointer in its place.
std::vector<TensorPtr> Net::Inputs() const {
    std::vector<TensorPtr> out;
    for (const std::string& n : inputNames_) out.push_back(TensorByName(n));
    return out;
}

// Finds the tensors that the chosen range leaves unread, by counting writes minus reads per name.
// If a convolution writes x, a ReLU rewrites it in place and a pooling reads it into y, x ends at
// 2 - 2 = 0 and y at 1, so only y is returned. Without the pooling, x would stay at 1 and be the
// output.
std::vector<TensorPtr> Net::Outputs() {
    outputCounts_.clear();
    fixRange();
    if (last_ < first_) {
        VQ_ERROR("net", "Start layer should be in front of end layer");
        return {};
    }
    if (first_ < 0 || last_ >= int32_t(layers_.size())) {
        VQ_ERROR("net", "Wrong start or end layer");
        return {};
    }
    for (int32_t i = first_; i <= last_; ++i)
        for (size_t k = 0; k < layers_[size_t(i)]->OutputCount(); ++k)
            ++outputCounts_[layers_[size_t(i)]->Output(k)->name()];
    for (int32_t i = first_; i <= last_; ++i)
        for (size_t k = 0; k < layers_[size_t(i)]->InputCount(); ++k) {
            const std::string name = layers_[size_t(i)]->Input(k)->name();
            auto it = outputCounts_.find(name);
            if (it != outputCounts_.end()) {
                --it->second;
            } else if (!inputShapes_.count(name)) {
                VQ_ERROR("net", "Input tensor " + name + " is not found in net");
                return {};
            }
        }
    std::vector<TensorPtr> out;
    for (const auto& [name, count] : outputCounts_)
        if (count > 0) out.push_back(tensors_.at(name));
    return out;
}

// An unknown name is reported and gives an empty pointer, so callers must test the result before
// using it.
TensorPtr Net::TensorByName(const std::string& name) const {
    auto it = tensors_.find(name);
    if (it == tensors_.end()) {
        VQ_ERROR("net", "Tensor " + name + " is not found in net");
        return {};
    }
    return it->second;
}

}  // namespace vexa
