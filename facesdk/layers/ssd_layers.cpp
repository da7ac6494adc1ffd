// PriorBox and DetectionOutput layers of SSD detectors.
#include "facesdk/caffe.pb.h"
#include "facesdk/layers/layers.h"

namespace vexa {

// These layers carry the box stages of an SSD detector: one generates prior boxes from a feature
// map's shape, the other turns locations, class scores and priors into rows of detections. Setup
// fills a parameter struct that both the shape call and the forward call read, so it has to come
// before Reshape. Reshape must in turn succeed before Forward, which checks for that through
// shaped_ in one layer and the room in the output in the other.
void PriorBoxLayer::SetupFromCaffe(const caffe::LayerParameter& lp, std::vector<std::string>* b,
                                   std::vector<std::string>* t) {
    const caffe::PriorBoxParameter& pp = lp.prior_box_param();
    const std::vector<float> mins(pp.min_size().begin(), pp.min_size().end());
    const std::vector<float> maxs(pp.max_size().begin(), pp.max_size().end());
    const std::vector<float> ratios(pp.aspect_ratio().begin(), pp.aspect_ratio().end());
    const std::vector<float> vars(pp.variance().begin(), pp.variance().end());
    // One img_size stands for both sides and wins over img_w and img_h; the step below follows the
    // same pattern.
    const float imgW = pp.has_img_size() ? float(pp.img_size()) : float(pp.img_w());
    const float imgH = pp.has_img_size() ? float(pp.img_size()) : float(pp.img_h());
    const float stepW = pp.has_step() ? pp.step() : pp.step_w();
    const float stepH = pp.has_step() ? pp.step() : pp.step_h();
    VQ_CHECK(PriorBoxParamSet(&param_, mins, maxs, ratios, pp.flip(), pp.clip(), vars, imgW, imgH, stepW, stepH,
                              pp.offset()));
    name_ = lp.name();
    for (int i = 0; i < lp.bottom_size(); ++i) b->push_back(lp.bottom(i));
    if (lp.top_size() > 0) t->push_back(lp.top(0));
}

void PriorBoxLayer::Reshape() {
    if (!takeDevice() || outputs_.empty()) return;
    TensorDesc out{};
    if (device_ == 0) {
        const int32_t s = PriorBoxShape(ctx_, &param_, inputs_[0]->desc(), &out);
        if (s != kSuccess) {
            PrintStatus(__LINE__, s);
            // Dropping the flag stops Forward from filling an output whose shape belongs to an
            // earlier, successful Reshape.
            shaped_ = false;
            return;
        }
    }
    shaped_ = true;
    outputs_[0]->Reshape(out.dims[0], out.dims[1], out.dims[2], out.dims[3], device_);
}

void PriorBoxLayer::Forward() {
    if (!onHost() || !shaped_ || inputs_.empty() || outputs_.empty()) return;
    // Only the descriptor of the first input is passed, not its data: the priors depend on the
    // feature map's shape and the parameters, never on its values.
    VQ_CHECK(PriorBoxForward(ctx_, &param_, inputs_[0]->desc(), outputs_[0]->desc(), outputs_[0]->data()));
}

void DetSSDLayer::SetupFromCaffe(const caffe::LayerParameter& lp, std::vector<std::string>* b,
                                 std::vector<std::string>* t) {
    const caffe::DetectionOutputParameter& dp = lp.detection_output_param();
    VQ_CHECK(DetectionOutputParamSet(&param_, int32_t(dp.num_classes()), dp.background_label_id(),
                                     dp.nms_param().nms_threshold(), dp.nms_param().top_k(), dp.keep_top_k(),
                                     dp.confidence_threshold()));
    name_ = lp.name();
    for (int i = 0; i < lp.bottom_size(); ++i) b->push_back(lp.bottom(i));
    if (lp.top_size() > 0) t->push_back(lp.top(0));
}

// Sizes the output for the largest result, with seven values per row at index 2 and the rows at
// index 3. That row limit is kept in capacity_, since Forward later overwrites the descriptor with
// the actual number of rows.
void DetSSDLayer::Reshape() {
    if (!takeDevice() || outputs_.empty() || inputs_.size() < 3) return;
    int32_t d[4] = {1, 1, 7, 0};
    if (device_ == 0) {
        const int32_t s = DetectionOutputShape(ctx_, &param_, inputs_[0]->desc(), d);
        if (s != kSuccess) {
            PrintStatus(__LINE__, s);
            return;
        }
    }
    outputs_[0]->Reshape(d[0], d[1], d[2], d[3], device_);
    capacity_ = d[3];
}

void DetSSDLayer::Forward() {
    if (!onHost() || inputs_.size() < 3 || outputs_.empty()) return;
    // Every forward reports its own rows; the storage holds capacity_ rows.
    TensorDesc* out = outputs_[0]->desc();
    // The output must have room for the full capacity: 200 rows need 1400 values. The product is
    // taken in 64 bits so that it cannot overflow.
    if (outputs_[0]->count() < int64_t(capacity_) * 7) return;
    // Input 0 has four location values per prior and input 1 one score per prior and class. With
    // 8000 location values and 2 classes, 2000 priors need at least 4000 scores; fewer would make
    // the op read past the end of the scores.
    if (int64_t(inputs_[1]->count()) < int64_t(inputs_[0]->desc()->count / 4) * param_.numClasses) {
        PrintStatus(__LINE__, kDimensionMismatch);
        return;
    }
    int32_t rows = 0;
    const int32_t s = DetectionOutputForward(ctx_, &param_, inputs_[0]->desc(), inputs_[0]->data(),
                                             inputs_[1]->data(), inputs_[2]->desc(), inputs_[2]->data(),
                                             outputs_[0]->data(), &rows);
    if (s != kSuccess) PrintStatus(__LINE__, s);
    // Only the descriptor changes here, not the storage, so readers must take the row count from
    // it after each run. Because rows starts at 0, a run that finds nothing gives an empty output.
    VQ_CHECK(TensorDescSet4D(out, kFloatType, 1, 1, 7, rows));
}

}  // namespace vexa
