// Element-wise, concatenation, split, flatten, reshape and permute layers.
#include "facesdk/caffe.pb.h"
#include "facesdk/layers/layers.h"

namespace vexa {

namespace {
// These layers combine, copy or rearrange tensors and have no weights. SetupFromCaffe checks the
// parameters before storing them, Reshape sizes the outputs, and Forward hands the work to the
// matching op. Dim indices run opposite to Caffe axes: width is index 0 and batch index 3, so
// Caffe axis 1 becomes index 2. Flatten and reshape compute nothing and point their output at the
// input's storage, as split does when sharing is on. Such pointers can change between runs, so
// Forward fetches data pointers again instead of relying on those seen in Reshape.
void firstBottomTop(const caffe::LayerParameter& lp, std::vector<std::string>* b, std::vector<std::string>* t) {
    if (lp.bottom_size() > 0) b->push_back(lp.bottom(0));
    if (lp.top_size() > 0) t->push_back(lp.top(0));
}
}  // namespace

void EltwiseLayer::SetupFromCaffe(const caffe::LayerParameter& lp, std::vector<std::string>* b,
                                  std::vector<std::string>* t) {
    const caffe::EltwiseParameter& ep = lp.eltwise_param();
    const int32_t op = int32_t(ep.operation());
    const int32_t n = lp.bottom_size();
    std::vector<float> coeff;
    // Only op 1, the sum, takes coefficients: either one per bottom or none. Three bottoms without
    // coefficients get 1, 1, 1; three bottoms with two coefficients are refused before any member
    // is written.
    if (op == 1) {
        if (ep.coeff_size() > 0 && ep.coeff_size() != n) {
            VQ_ERROR("eltwise_layer", "Coeff_size does not match input_num");
            return;
        }
        for (int32_t i = 0; i < n; ++i) coeff.push_back(ep.coeff_size() > 0 ? ep.coeff(i) : 1.f);
    }
    op_ = op;
    count_ = n;
    coeff_ = std::move(coeff);
    // Reshape does nothing until this is set, so a layer whose setup was refused never gets a
    // shape.
    ready_ = true;
    name_ = lp.name();
    for (int32_t i = 0; i < n; ++i) b->push_back(lp.bottom(i));
    if (lp.top_size() > 0) t->push_back(lp.top(0));
}

void EltwiseLayer::Reshape() {
    if (!takeDevice() || !ready_ || outputs_.empty()) return;
    // The coefficients and the op call are sized by count_, so the connected inputs must match the
    // bottoms seen at setup.
    if (int32_t(inputs_.size()) != count_) {
        VQ_ERROR("eltwise_layer", "input tensors' num does not match input_num param");
        return;
    }
    descs_.clear();
    data_.clear();
    for (const auto& in : inputs_) {
        if (in->device() != device_) VQ_ERROR("eltwise_layer", "Input tensors are not in the same device");
        descs_.push_back(in->desc());
    }
    TensorDesc out{};
    if (device_ == 0) {
        for (const auto& in : inputs_) data_.push_back(in->data());
        const int32_t s = EltwiseShape(ctx_, op_, count_, descs_.data(), &out);
        if (s != kSuccess) {
            PrintStatus(__LINE__, s);
            // Empty descs_ is the mark of a failed Reshape; Forward tests it and skips the run.
            descs_.clear();
            return;
        }
    }
    outputs_[0]->Reshape(out.dims[0], out.dims[1], out.dims[2], out.dims[3], device_);
}

void EltwiseLayer::Forward() {
    if (!onHost() || descs_.empty() || outputs_.empty()) return;
    // Storage may have moved since Reshape (a shared input re-pointed).
    for (size_t i = 0; i < inputs_.size(); ++i) data_[i] = inputs_[i]->data();
    // Ops other than the sum have no coefficients and pass null here.
    VQ_CHECK(EltwiseForward(ctx_, op_, count_, coeff_.empty() ? nullptr : coeff_.data(), descs_.data(),
                            data_.data(), outputs_[0]->desc(), outputs_[0]->data()));
}

void ConcatLayer::SetupFromCaffe(const caffe::LayerParameter& lp, std::vector<std::string>* b,
                                 std::vector<std::string>* t) {
    const caffe::ConcatParameter& cp = lp.concat_param();
    int32_t index;
    // Both Caffe spellings end up as a reversed index. The older concat_dim 1 gives 3 - 1 = 2. A
    // non-negative axis is treated the same way, while a negative one counts from the last axis:
    // -1 gives 0 and -3 gives 2.
    if (cp.has_concat_dim()) {
        index = 3 - int32_t(cp.concat_dim());
    } else {
        const int32_t a = cp.axis();
        index = a >= 0 ? 3 - a : -1 - a;
    }
    // Axis 4 gives -1 and axis -5 gives 4, so this one test rejects values out of range on either
    // side.
    if (index < 0 || index > 3) {
        VQ_ERROR("concat_layer", "Invalid caffe concat dim");
        return;
    }
    axis_ = index;
    ready_ = true;
    name_ = lp.name();
    for (int i = 0; i < lp.bottom_size(); ++i) b->push_back(lp.bottom(i));
    if (lp.top_size() > 0) t->push_back(lp.top(0));
}

void ConcatLayer::Reshape() {
    if (!takeDevice() || !ready_ || outputs_.empty()) return;
    descs_.clear();
    data_.clear();
    for (const auto& in : inputs_) {
        if (in->device() != device_) VQ_ERROR("concat_layer", "Input tensors are not in the same device");
        descs_.push_back(in->desc());
        data_.push_back(in->data());
    }
    TensorDesc out{};
    if (device_ == 0) {
        const int32_t s = ConcatShape(ctx_, axis_, int32_t(descs_.size()), descs_.data(), &out);
        if (s != kSuccess) {
            PrintStatus(__LINE__, s);
            // As in the element-wise layer, the emptied list keeps Forward from running on a shape
            // that was refused.
            descs_.clear();
            return;
        }
    }
    outputs_[0]->Reshape(out.dims[0], out.dims[1], out.dims[2], out.dims[3], device_);
}

void ConcatLayer::Forward() {
    if (!onHost() || descs_.empty() || outputs_.empty()) return;
    for (size_t i = 0; i < inputs_.size(); ++i) data_[i] = inputs_[i]->data();
    VQ_CHECK(ConcatForward(ctx_, axis_, int32_t(descs_.size()), descs_.data(), data_.data(), outputs_[0]->desc(),
                           outputs_[0]->data()));
}

// The layer owns one descriptor per output; they are created in Reshape and released here or by
// the next Reshape.
SplitLayer::~SplitLayer() {
    for (TensorDesc* d : descs_) TensorDescRelease(d);
}

void SplitLayer::Reshape() {
    if (!takeDevice()) return;
    for (TensorDesc* d : descs_) TensorDescRelease(d);
    // The slots go back to null right after the release, so an early return below cannot leave
    // pointers to released descriptors for the destructor to release again.
    descs_.assign(outputs_.size(), nullptr);
    data_.assign(outputs_.size(), nullptr);
    for (auto& d : descs_) VQ_CHECK(TensorDescCreate(&d));
    for (TensorDesc* d : descs_)
        if (!d) return;
    if (device_ == 0) {
        const int32_t s = SplitShape(ctx_, inputs_[0]->desc(), int32_t(descs_.size()), descs_.data());
        if (s != kSuccess) {
            PrintStatus(__LINE__, s);
            return;
        }
    } else {
        // Without the host op, every output simply takes a copy of the input's descriptor.
        for (TensorDesc* d : descs_) *d = *inputs_[0]->desc();
    }
    for (size_t i = 0; i < outputs_.size(); ++i) {
        const TensorDesc* d = descs_[i];
        outputs_[i]->Reshape(d->dims[0], d->dims[1], d->dims[2], d->dims[3], device_);
        data_[i] = outputs_[i]->data();
    }
}

void SplitLayer::Forward() {
    if (!onHost() || inputs_.empty() || outputs_.empty()) return;
    if (shared_) {
        // Sharing needs equal counts, because an output that describes more values than the input
        // holds would read past its storage. If any output differs, all of them are copied
        // instead.
        bool same = true;
        for (const auto& out : outputs_) same = same && out->count() == inputs_[0]->count();
        if (same) {
            for (const auto& out : outputs_) out->ShareData(inputs_[0]->data());
            return;
        }
    }
    for (size_t i = 0; i < outputs_.size(); ++i) data_[i] = outputs_[i]->data();
    VQ_CHECK(SplitForward(ctx_, inputs_[0]->desc(), inputs_[0]->data(), int32_t(outputs_.size()), descs_.data(),
                          data_.data()));
}

void FlattenLayer::SetupFromCaffe(const caffe::LayerParameter& lp, std::vector<std::string>* b,
                                  std::vector<std::string>* t) {
    const caffe::FlattenParameter& fp = lp.flatten_param();
    const int32_t first = 3 - fp.axis();
    // An end axis of -1 gives 4 % 4 = 0, the same as end axis 3, and -2 gives 5 % 4 = 1. End axis
    // 4 gives -1 and is rejected below. The reversed order also means last_ must not exceed
    // first_.
    const int32_t last = (3 - fp.end_axis()) % 4;
    if (fp.axis() < 0 || first < 0 || first > 3 || last < 0 || last > first) {
        VQ_ERROR("flatten_layer", "Invalid caffe flatten axis");
        return;
    }
    first_ = first;
    last_ = last;
    name_ = lp.name();
    firstBottomTop(lp, b, t);
}

// Merges indices last_ to first_ into one dim at first_. Dims above it stay in place, and dims
// below last_ move up to sit directly under it. With dims {4, 3, 2, 5}, first_ 2 and last_ 0 give
// {1, 1, 24, 5}, while last_ 1 gives {1, 4, 6, 5}. The count is 120 in each case, so the input's
// storage fits the new shape.
void FlattenLayer::Reshape() {
    if (!takeDevice() || outputs_.empty()) return;
    const TensorDesc* in = inputs_[0]->desc();
    int32_t d[4] = {1, 1, 1, 1};
    for (int k = first_ + 1; k < 4; ++k) d[k] = in->dims[k];
    int64_t p = 1;
    for (int k = last_; k <= first_; ++k) p *= in->dims[k];
    d[first_] = int32_t(p);
    for (int k = 0; k < last_; ++k) d[first_ - last_ + k] = in->dims[k];
    outputs_[0]->Reshape(d[0], d[1], d[2], d[3], device_);
    outputs_[0]->ShareData(inputs_[0]->data());
}

void FlattenLayer::Forward() {
    if (inputs_.empty() || outputs_.empty()) return;
    // The input may have been re-pointed since Reshape, for example by a sharing split that ran
    // just before, so the output must follow it on each run.
    outputs_[0]->ShareData(inputs_[0]->data());
}

void ReshapeLayer::SetupFromCaffe(const caffe::LayerParameter& lp, std::vector<std::string>* b,
                                  std::vector<std::string>* t) {
    const caffe::BlobShape& shape = lp.reshape_param().shape();
    const int n = shape.dim_size();
    // One or two dims would leave every target 1, more than four do not fit.
    if (n < 3 || n > 4) {
        VQ_ERROR("reshape_layer", "Caffe reshape dims are not supported");
        return;
    }
    int32_t a[4] = {1, 1, 1, 1};
    // Caffe lists the batch first, so the dims are stored back to front: 0, -1, 1, 2 becomes the
    // target {2, 1, -1, 0}.
    for (int i = 0; i < n; ++i) a[3 - i] = int32_t(shape.dim(i));
    for (int k = 0; k < 4; ++k) target_[k] = k < n ? a[k] : 1;
    name_ = lp.name();
    firstBottomTop(lp, b, t);
}

void ReshapeLayer::Reshape() {
    if (!takeDevice() || outputs_.empty()) return;
    const TensorDesc* in = inputs_[0]->desc();
    int64_t d[4];
    // A target of 0 keeps the input's dim at the same index.
    for (int k = 0; k < 4; ++k) d[k] = target_[k] == 0 ? in->dims[k] : target_[k];
    // The first -1 is worked out from the other dims. An input {4, 1, 6, 1} with target {2, 1, -1,
    // 0} has count 24 and others 2, so index 2 becomes 12. A second -1 is left negative and fails
    // the check below, as does a count that does not divide evenly: 25 / 2 gives 12, and 24 is not
    // 25.
    for (int k = 0; k < 4; ++k) {
        if (d[k] != -1) continue;
        int64_t others = 1;
        for (int j = 0; j < 4; ++j)
            if (j != k) others *= d[j];
        d[k] = others > 0 ? in->count / others : 0;
        break;
    }
    int64_t total = 1;
    for (int k = 0; k < 4; ++k) total *= d[k];
    // The output shares the input's storage: it may never describe more.
    if (total != in->count || d[0] < 0 || d[1] < 0 || d[2] < 0 || d[3] < 0) {
        VQ_ERROR("reshape_layer", "Reshape target does not match input count");
        // A refused target leaves an output of zero size rather than a shape that the shared
        // storage cannot back.
        d[0] = d[1] = d[2] = d[3] = 0;
    }
    outputs_[0]->Reshape(int32_t(d[0]), int32_t(d[1]), int32_t(d[2]), int32_t(d[3]), device_);
    outputs_[0]->ShareData(inputs_[0]->data());
}

void ReshapeLayer::Forward() {
    if (inputs_.empty() || outputs_.empty()) return;
    outputs_[0]->ShareData(inputs_[0]->data());
}

void PermuteLayer::SetupFromCaffe(const caffe::LayerParameter& lp, std::vector<std::string>* b,
                                  std::vector<std::string>* t) {
    const caffe::PermuteParameter& pp = lp.permute_param();
    if (pp.order_size() < 4) {
        VQ_ERROR("permute_layer", "Caffe permute order needs four entries");
        return;
    }
    // Both the position and the value are reversed. Caffe order 0, 2, 3, 1 becomes {2, 0, 1, 3}:
    // the entry for index 0 is 3 - order(3) = 2, so the new width comes from the channels.
    for (int s = 0; s < 4; ++s) order_.e[s] = 3 - int32_t(pp.order(3 - s));
    name_ = lp.name();
    firstBottomTop(lp, b, t);
}

void PermuteLayer::Reshape() {
    if (!takeDevice() || outputs_.empty()) return;
    TensorDesc out{};
    if (device_ == 0) {
        const int32_t s = PermuteShape(ctx_, &order_, inputs_[0]->desc(), &out);
        if (s != kSuccess) {
            PrintStatus(__LINE__, s);
            return;
        }
    }
    outputs_[0]->Reshape(out.dims[0], out.dims[1], out.dims[2], out.dims[3], device_);
}

void PermuteLayer::Forward() {
    if (!onHost() || inputs_.empty() || outputs_.empty()) return;
    // Permuting never changes the number of values. Differing counts mean the output was not
    // shaped for this input, for example because PermuteShape failed and Reshape returned early.
    if (outputs_[0]->count() != inputs_[0]->count()) return;
    VQ_CHECK(PermuteForward(ctx_, &order_, inputs_[0]->desc(), inputs_[0]->data(), outputs_[0]->desc(),
                            outputs_[0]->data()));
}

}  // namespace vexa
