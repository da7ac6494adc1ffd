// Layer base operations and the layer registry.
#include "facesdk/layer.h"

#include "facesdk/layers/layers.h"

namespace vexa {

// Gives layers bounds-checked access to their tensors and keeps the table from type name to
// creator function. A bad index is logged and yields an empty pointer, so callers have to test the
// result. The first call of Registry fills the table through RegisterAllLayers, and Create then
// looks types up in it.
TensorPtr Layer::Input(size_t index) const {
    if (index >= inputs_.size()) {
        VQ_ERROR("layer", "Out of input tensors' boundary");
        return {};
    }
    return inputs_[index];
}

TensorPtr Layer::Output(size_t index) const {
    if (index >= outputs_.size()) {
        VQ_ERROR("layer", "Out of output tensors' boundary");
        return {};
    }
    return outputs_[index];
}

bool Layer::takeDevice() {
    if (inputs_.empty() || !inputs_[0]) return false;
    device_ = inputs_[0]->device();
    return true;
}

LayerFactory& LayerFactory::Registry() {
    // Thread-safe static initialisation guards the first use; the registry
    // is released when the library unloads.
    static LayerFactory registry;
    // The comma expression turns a void call into an initialiser, so the filling runs once, after
    // registry has been constructed.
    static const bool filled = (RegisterAllLayers(registry), true);
    (void)filled;
    return registry;
}

bool LayerFactory::Register(const std::string& type, LayerCreator creator) {
    if (!creator) {
        VQ_ERROR("layer_factory", "Layer function point is NULL");
        return false;
    }
    // The first creator registered for a name stays; a second one is refused.
    if (creators_.count(type)) {
        VQ_ERROR("layer_factory", "Layer " + type + " is already registered");
        return false;
    }
    creators_[type] = creator;
    return true;
}

Layer* LayerFactory::Create(const std::string& type) const {
    auto it = creators_.find(type);
    return it == creators_.end() ? nullptr : it->second();
}

}  // namespace vexa
