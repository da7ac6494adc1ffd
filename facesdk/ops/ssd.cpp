// Prior boxes and SSD detection output.
#include "facesdk/ops/ssd.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vexa {

// Generates anchor boxes over a feature map and turns network predictions on such anchors into a
// final list of detections. The prior half goes from parameter setup to shape to forward, and
// writes all boxes first, then a variance for each coordinate. The detection half reads that same
// two-block layout, decodes each image's offsets against the shared priors, suppresses overlaps
// class by class, caps the total per image and writes seven-float rows. Location, confidence and
// prior data are matched purely by prior index, so the order in which priors are generated must
// stay the order the predictions use.
int32_t PriorBoxParamSet(PriorBoxParam* p, const std::vector<float>& minSizes, const std::vector<float>& maxSizes,
                         const std::vector<float>& ratios, bool flip, bool clip, const std::vector<float>& variances,
                         float imgW, float imgH, float stepW, float stepH, float offset) {
    if (!p) return kNullPointer;
    *p = PriorBoxParam{};
    if (minSizes.empty()) return kInvalidArguments;
    for (float s : minSizes)
        if (!(s > 0)) return kInvalidArguments;
    if (!maxSizes.empty() && maxSizes.size() != minSizes.size()) return kInvalidArguments;
    for (size_t i = 0; i < maxSizes.size(); ++i)
        if (!(maxSizes[i] > 0) || maxSizes[i] < minSizes[i]) return kInvalidArguments;
    for (float r : ratios)
        if (!(r > 0)) return kInvalidArguments;
    for (float v : variances)
        if (!(v > 0)) return kInvalidArguments;
    if (!(imgW >= 1) || !(imgH >= 1) || !(stepW > 0) || !(stepH > 0) || !(offset > 0)) return kInvalidArguments;
    p->minSizes = minSizes;
    p->maxSizes = maxSizes;
    // Ratio 1 always leads the list and stands for the plain min-size square. Later ratios within
    // 1e-6 of a stored one are dropped: with flip, {2, 0.5} gives {1, 2, 0.5}, because 0.5 is
    // already there as the inverse of 2.
    p->ratios = {1.f};
    for (float r : ratios) {
        bool seen = false;
        for (float q : p->ratios) seen = seen || std::fabs(r - q) < 1e-6f;
        if (seen) continue;
        p->ratios.push_back(r);
        if (flip) p->ratios.push_back(1.f / r);
    }
    p->clip = clip;
    // Four variances apply one per coordinate and one applies to all. Any other count, including
    // none, falls back to 0.1.
    if (variances.size() == 4 || variances.size() == 1) p->variances = variances;
    else p->variances = {0.1f};
    p->imgW = imgW;
    p->imgH = imgH;
    p->stepW = stepW;
    p->stepH = stepH;
    p->offset = offset;
    return kSuccess;
}

namespace {
int32_t priorsPerLocation(const PriorBoxParam* p) {
    // Ratio 1 counts as the min-size square, and each max size adds one more square. One min size,
    // one max size and ratios {1, 2, 0.5} give 3 * 1 + 1 = 4 priors. This must match the number of
    // put calls per cell in PriorBoxForward.
    return int32_t(p->ratios.size() * p->minSizes.size() + p->maxSizes.size());
}

bool paramsValid(const PriorBoxParam* p) {
    if (p->minSizes.empty() || p->ratios.empty() || p->variances.empty()) return false;
    // Ratios must be distinct because PriorBoxForward skips every ratio near 1: a second one would
    // be counted in the size but never written.
    for (size_t i = 0; i < p->ratios.size(); ++i)
        for (size_t j = i + 1; j < p->ratios.size(); ++j)
            if (std::fabs(p->ratios[i] - p->ratios[j]) < 1e-6f) return false;
    return p->imgW >= 1 && p->imgH >= 1 && p->stepW > 0 && p->stepH > 0 && p->offset > 0;
}
}  // namespace

int32_t PriorBoxShape(const ComputeContext* ctx, const PriorBoxParam* p, const TensorDesc* map, TensorDesc* out) {
    if (!ctx || !p || !map || !out) return kNullPointer;
    if (!paramsValid(p)) return kInvalidArguments;
    const int64_t n = int64_t(priorsPerLocation(p)) * map->dims[0] * map->dims[1] * 4;
    // The output holds 2 * n floats, boxes and variances, so half the int32 range is the limit for
    // n.
    if (n > INT32_MAX / 2) return kInvalidArguments;
    return TensorDescSet4D(out, kFloatType, 1, int32_t(n), 2, 1);
}

int32_t PriorBoxForward(const ComputeContext* ctx, const PriorBoxParam* p, const TensorDesc* map,
                        const TensorDesc* outDesc, float* out) {
    if (!ctx || !p || !map || !outDesc || !out) return kNullPointer;
    if (map->type != kFloatType) return kNotSupported;
    if (!paramsValid(p)) return kInvalidArguments;
    const int Wm = map->dims[0], Hm = map->dims[1];
    const size_t total = size_t(priorsPerLocation(p)) * Wm * Hm * 4;
    // Both blocks must fit before anything is written.
    if (size_t(outDesc->count) < 2 * total) return kDimensionMismatch;
    float* box = out;
    // Converts a centre and size in image pixels to normalised corners and advances the write
    // position by one box.
    auto put = [&](float cx, float cy, float w, float h) {
        box[0] = (cx - w / 2) / p->imgW;
        box[1] = (cy - h / 2) / p->imgH;
        box[2] = (cx + w / 2) / p->imgW;
        box[3] = (cy + h / 2) / p->imgH;
        box += 4;
    };
    for (int y = 0; y < Hm; ++y)
        for (int x = 0; x < Wm; ++x) {
            // The offset places the centre inside the cell: x = 0 with offset 0.5 and step 8 gives
            // cx = 4.
            const float cx = (float(x) + p->offset) * p->stepW, cy = (float(y) + p->offset) * p->stepH;
            for (size_t i = 0; i < p->minSizes.size(); ++i) {
                // Sizes are truncated to whole pixels, so 30.5 acts as 30.
                const int s = int(p->minSizes[i]);
                put(cx, cy, float(s), float(s));
                if (!p->maxSizes.empty()) {
                    const int m = int(p->maxSizes[i]);
                    // The extra square's side is the geometric mean of the two sizes: 30 and 60
                    // give about 42.4. The product is taken in 64 bits so it cannot overflow int.
                    const float side = float(std::sqrt(double(int64_t(s) * m)));
                    put(cx, cy, side, side);
                }
                for (float r : p->ratios) {
                    if (std::fabs(r - 1.f) < 1e-6f) continue;
                    const float sr = std::sqrt(r);
                    // Width over height is r while the area stays s * s: s = 30 and r = 4 give 60
                    // by 15.
                    put(cx, cy, float(s) * sr, float(s) / sr);
                }
            }
        }
    // Only the box block is clipped; the variances follow it and are filled afterwards.
    if (p->clip)
        for (size_t i = 0; i < total; ++i) out[i] = std::min(std::max(out[i], 0.f), 1.f);
    float* var = out + total;
    for (size_t i = 0; i < total; ++i) var[i] = p->variances.size() == 4 ? p->variances[i % 4] : p->variances[0];
    return kSuccess;
}

int32_t DetectionOutputParamSet(DetectionOutputParam* p, int32_t numClasses, int32_t background, float nmsThreshold,
                                int32_t topK, int32_t keepTopK, float confidenceThreshold) {
    if (!p) return kNullPointer;
    if (numClasses <= 0 || background < 0 || !(nmsThreshold >= 0) || topK <= 0 || keepTopK <= 0 ||
        !(confidenceThreshold >= 0))
        return kInvalidArguments;
    *p = DetectionOutputParam{numClasses, background, nmsThreshold, topK, keepTopK, confidenceThreshold};
    return kSuccess;
}

int32_t DetectionOutputShape(const ComputeContext* ctx, const DetectionOutputParam* p, const TensorDesc* loc,
                             int32_t* dims) {
    if (!ctx || !p || !loc || !dims) return kNullPointer;
    dims[0] = 1;
    dims[1] = 1;
    dims[2] = 7;
    // Upper bound on rows, keepTopK for each image; the real number comes back through rows in
    // DetectionOutputForward.
    dims[3] = p->keepTopK * loc->dims[3];
    return kSuccess;
}

namespace {

struct Box {
    float xmin, ymin, xmax, ymax;
};

// Intersection over union. Boxes that merely touch give 0, which also avoids dividing by a zero
// union. Corners (0,0,2,2) and (1,1,3,3) give 1 / (4 + 4 - 1), about 0.14.
float overlap(const Box& a, const Box& b) {
    if (b.xmin > a.xmax || b.xmax < a.xmin || b.ymin > a.ymax || b.ymax < a.ymin) return 0.f;
    const float iw = std::min(a.xmax, b.xmax) - std::max(a.xmin, b.xmin);
    const float ih = std::min(a.ymax, b.ymax) - std::max(a.ymin, b.ymin);
    if (!(iw > 0) || !(ih > 0)) return 0.f;
    const float inter = iw * ih;
    const float area1 = (a.xmax - a.xmin) * (a.ymax - a.ymin), area2 = (b.xmax - b.xmin) * (b.ymax - b.ymin);
    return inter / (area1 + area2 - inter);
}

float clamp01(float v) { return std::min(std::max(v, 0.f), 1.f); }

}  // namespace

int32_t DetectionOutputForward(const ComputeContext* ctx, const DetectionOutputParam* p, const TensorDesc* locDesc,
                               const float* loc, const float* conf, const TensorDesc* priorDesc, const float* priors,
                               float* out, int32_t* rows) {
    if (!ctx || !p || !locDesc || !loc || !conf || !priorDesc || !priors || !out || !rows) return kNullPointer;
    if (locDesc->type != kFloatType) return kNotSupported;
    *rows = 0;
    if (p->numClasses <= 0 || p->keepTopK <= 0) return kSuccess;
    const int N = locDesc->dims[3];
    const int P = priorDesc->dims[1] / 4;
    // Never read past the inputs: each must hold what P priors need.
    if (int64_t(locDesc->count) < int64_t(N) * P * 4 || int64_t(priorDesc->count) < int64_t(P) * 8)
        return kDimensionMismatch;
    const float* var = priors + size_t(P) * 4;
    std::vector<Box> boxes(static_cast<size_t>(P));
    int32_t written = 0;
    for (int n = 0; n < N; ++n) {
        const float* l = loc + size_t(n) * P * 4;
        const float* c = conf + size_t(n) * P * size_t(p->numClasses);
        for (int i = 0; i < P; ++i) {
            const float* pr = priors + size_t(i) * 4;
            const float* q = var + size_t(i) * 4;
            const float* d = l + size_t(i) * 4;
            const float pw = pr[2] - pr[0], ph = pr[3] - pr[1];
            // Centre offsets are scaled by variance and prior size: a prior from 0.2 to 0.4 with
            // variance 0.1 and offset 1 moves its centre from 0.3 to 0.32. Sizes are logarithmic,
            // so offset 0 keeps the prior's size.
            const float cx = q[0] * d[0] * pw + (pr[0] + pr[2]) / 2;
            const float cy = q[1] * d[1] * ph + (pr[1] + pr[3]) / 2;
            const float w = std::exp(q[2] * d[2]) * pw, h = std::exp(q[3] * d[3]) * ph;
            boxes[size_t(i)] = {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
        }
        std::vector<std::vector<std::pair<float, int>>> kept(static_cast<size_t>(p->numClasses));
        size_t count = 0;
        for (int cls = 0; cls < p->numClasses; ++cls) {
            // A background index at or above numClasses matches nothing, so every class is then
            // reported.
            if (cls == p->background) continue;
            std::vector<std::pair<float, int>> cand;
            for (int i = 0; i < P; ++i) {
                const float s = c[size_t(i) * p->numClasses + cls];
                // The strict test also drops NaN scores, which would break the ordering the sort
                // needs.
                if (s > p->confidenceThreshold) cand.emplace_back(s, i);
            }
            std::stable_sort(cand.begin(), cand.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            // The cut comes before suppression, so candidates suppressed later still use up topK
            // places.
            if (int(cand.size()) > p->topK) cand.resize(size_t(p->topK));
            auto& k = kept[size_t(cls)];
            for (const auto& cd : cand) {
                bool keep = true;
                // Candidates come in descending score and are compared only with boxes already
                // kept in this class; a suppressed box suppresses nothing. An overlap equal to the
                // threshold is kept.
                for (const auto& o : k)
                    if (overlap(boxes[size_t(cd.second)], boxes[size_t(o.second)]) > p->nmsThreshold) {
                        keep = false;
                        break;
                    }
                if (keep) k.push_back(cd);
            }
            count += k.size();
        }
        if (count > size_t(p->keepTopK)) {
            struct Entry {
                float score;
                int cls, order;
                std::pair<float, int> item;
            };
            std::vector<Entry> all;
            for (int cls = 0; cls < p->numClasses; ++cls)
                for (size_t j = 0; j < kept[size_t(cls)].size(); ++j)
                    all.push_back({kept[size_t(cls)][j].first, cls, int(j), kept[size_t(cls)][j]});
            // Entries were gathered in class order, so with a stable sort equal scores at the cut
            // favour the lower class.
            std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.score > b.score; });
            all.resize(size_t(p->keepTopK));
            for (auto& k : kept) k.clear();
            // Refilling from the sorted list keeps each class in descending score.
            for (const Entry& e : all) kept[size_t(e.cls)].push_back(e.item);
        }
        // Rows are grouped by image, then class, then descending score, so they are not in overall
        // score order within an image.
        for (int cls = 0; cls < p->numClasses; ++cls)
            for (const auto& k : kept[size_t(cls)]) {
                const Box& b = boxes[size_t(k.second)];
                float* r = out + size_t(written) * 7;
                r[0] = float(n);
                r[1] = float(cls);
                r[2] = k.first;
                // Clamping happens only on output; suppression used the unclamped corners.
                r[3] = clamp01(b.xmin);
                r[4] = clamp01(b.ymin);
                r[5] = clamp01(b.xmax);
                r[6] = clamp01(b.ymax);
                ++written;
            }
    }
    *rows = written;
    return kSuccess;
}

}  // namespace vexa
