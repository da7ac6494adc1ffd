// SSD operators: prior boxes of one feature map, and the detection output
// that decodes, suppresses and keeps the best boxes as rows of 7 floats.
#pragma once

#include <vector>

#include "facesdk/ops/ops.h"

namespace vexa {

struct PriorBoxParam {
    std::vector<float> minSizes, maxSizes;
    std::vector<float> ratios;  // starts with 1.0, duplicates within 1e-6 dropped, flips appended
    bool clip = false;
    std::vector<float> variances;  // four, or one used for all four
    float imgW = 0, imgH = 0, stepW = 0, stepH = 0, offset = 0.5f;
};

// Builds and validates the parameters; 4 on any value out of range.
int32_t PriorBoxParamSet(PriorBoxParam* p, const std::vector<float>& minSizes, const std::vector<float>& maxSizes,
                         const std::vector<float>& ratios, bool flip, bool clip, const std::vector<float>& variances,
                         float imgW, float imgH, float stepW, float stepH, float offset);
int32_t PriorBoxShape(const ComputeContext* ctx, const PriorBoxParam* p, const TensorDesc* map, TensorDesc* out);
int32_t PriorBoxForward(const ComputeContext* ctx, const PriorBoxParam* p, const TensorDesc* map,
                        const TensorDesc* outDesc, float* out);

struct DetectionOutputParam {
    int32_t numClasses = 0, background = 0;
    float nmsThreshold = 0;
    int32_t topK = 0, keepTopK = 0;
    float confidenceThreshold = 0;
};

int32_t DetectionOutputParamSet(DetectionOutputParam* p, int32_t numClasses, int32_t background, float nmsThreshold,
                                int32_t topK, int32_t keepTopK, float confidenceThreshold);
int32_t DetectionOutputShape(const ComputeContext* ctx, const DetectionOutputParam* p, const TensorDesc* loc,
                             int32_t* dims);
// Writes the rows and returns their count through rows.
int32_t DetectionOutputForward(const ComputeContext* ctx, const DetectionOutputParam* p, const TensorDesc* locDesc,
                               const float* loc, const float* conf, const TensorDesc* priorDesc, const float* priors,
                               float* out, int32_t* rows);

}  // namespace vexa
