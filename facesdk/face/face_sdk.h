// Detection, alignment and combined face handles behind the cv exports.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "facesdk/kernels/kernels.h"
#include "facesdk/net.h"
#include "facesdk/status.h"
#include "facesdk/tensor.h"
#include "facesdk/vexafacesdk.h"

struct cvFaceDetHandleRec {
    std::unique_ptr<vexa::Net> net;
    float threshold = 0;
    int32_t width = 0, height = 0, channels = 0;
    int64_t count = 0;
    uint8_t* scratch = nullptr;  // net-sized 8-bit image, interleaved
    int32_t level = 0;
    int32_t device = 0;
};

struct cvFaceAlignHandleRec {
    std::unique_ptr<vexa::Net> net;
    uint8_t* scratch = nullptr;
    float threshold = 0;
    int32_t width = 0, height = 0, channels = 0;
    int64_t count = 0;
    int32_t kind = 0;  // number of net outputs: 1, 3 or 4
    int32_t level = 0;
    int32_t device = 0;
};

struct cvFaceVerifyHandleRec {
    cvFaceAlignHandle align = nullptr;  // its own, threshold 0
    float dst[6] = {}, src[6] = {};     // destination and current source triangles
    float forward[6] = {}, inverse[6] = {};
    std::unique_ptr<vexa::Net> net;
    int32_t width = 0, height = 0, channels = 0;
    int64_t count = 0;
    int32_t length = 0;  // feature length, 1..256
    int32_t side = 0;
    int32_t level = 0;
    uint8_t* scratch = nullptr;
    int32_t device = 0;
};

struct cvFaceExtHandleRec {
    cvFaceDetHandle det = nullptr;
    cvFaceAlignHandle align = nullptr;
    cvFaceVerifyHandle verify = nullptr;
    float detThreshold = 0, alignThreshold = 0;
};

namespace vexa {

constexpr int32_t kHostDevice = 20;

// Takes the size of the loaded net's first input (width, height, 1 or 3
// channels) into the handle and allocates its net-sized scratch image.
// Used by the detection and alignment handles.
template <typename Handle>
int32_t BindNetInput(Handle& h, float threshold, int32_t device) {
    const auto inputs = h.net->Inputs();
    if (inputs.empty() || !inputs[0]) return kExecutionFailed;
    const TensorDesc* d = inputs[0]->desc();
    h.width = d->dims[0];
    h.height = d->dims[1];
    h.channels = d->dims[2];
    h.count = inputs[0]->count();
    if (h.channels != 1 && h.channels != 3) return kNotSupported;
    if (h.count <= 0 || h.count != int64_t(h.width) * h.height * h.channels || !inputs[0]->data())
        return kExecutionFailed;
    h.threshold = threshold;
    h.level = ProbeProcessorLevel();
    h.device = device;
    void* p = nullptr;
    const int32_t s = AlignedAlloc(h.level, &p, size_t(h.count));
    if (s != kSuccess) {
        PrintStatus(__LINE__, s);
        return kAllocationFailed;  // without a buffer the handle could not run
    }
    h.scratch = static_cast<uint8_t*>(p);
    return kSuccess;
}

// Frees the scratch image of a detection or alignment handle, then the
// handle; null is fine.
template <typename Handle>
int32_t ReleaseNetHandle(Handle* h) {
    if (!h) return kSuccess;
    if (h->device != kHostDevice) return kNotSupported;
    if (h->scratch) {
        const int32_t s = AlignedFree(h->level, h->scratch);
        if (s != kSuccess) PrintStatus(__LINE__, s);
    }
    delete h;
    return kSuccess;
}

int32_t CreateDetHandle(cvFaceDetHandle* out, const char* net, const char* model, float threshold, int device);
int32_t DestroyDetHandle(cvFaceDetHandle h);
int32_t DetectFaces(cvFaceDetHandle h, const uint8_t* pixels, int w, int hgt, int stride, int format,
                    std::vector<cvFaceRect>* faces);

// Detection rows (7 floats each) to faces in image pixels: score = confidence
// + 0.4 capped at 1; the first row below the threshold (or NaN) ends the list.
void FacesFromRows(const float* rows, int count, int W, int H, float threshold, std::vector<cvFaceRect>* faces);

int32_t CreateAlignHandle(cvFaceAlignHandle* out, const char* net, const char* model, float threshold, int device);
int32_t DestroyAlignHandle(cvFaceAlignHandle h);
void EnlargeFaceBox(int W, int H, float ratio, cvFaceRect* box);
int32_t AlignFaces(cvFaceAlignHandle h, const uint8_t* pixels, int w, int hgt, int stride, int format, float ratio,
                   float threshold, const std::vector<cvFaceRect>& faces, std::vector<cvFaceAlignInfo>* out);

int32_t CreateVerifyHandle(cvFaceVerifyHandle* out, const char* alignNet, const char* alignModel, const char* featNet,
                           const char* featModel, int device);
int32_t DestroyVerifyHandle(cvFaceVerifyHandle h);
int32_t ExtractFeatures(cvFaceVerifyHandle h, const uint8_t* pixels, int w, int hgt, int stride, int format,
                        const std::vector<cvFaceRect>& faces, std::vector<cvFaceFeature>* out);
void FaceBoxFromLandmarks(int W, int H, const int32_t* landmarks, cvFaceRect* box);
void EvenFaceBox(int W, int H, cvFaceRect* box);

int32_t CreateExtHandle(cvFaceExtHandle* out, const char* detNet, const char* detModel, const char* alignNet,
                        const char* alignModel, const char* featAlignNet, const char* featAlignModel,
                        const char* featNet, const char* featModel, float detThreshold, float alignThreshold);
int32_t DestroyExtHandle(cvFaceExtHandle h);
int32_t ExtDetAlign(cvFaceExtHandle h, const cvFaceImage* image, int mode, int* status, cvFaceBox* box,
                    cvFacePose* pose);
int32_t ExtDetAlignFeature(cvFaceExtHandle h, const cvFaceImage* image, int mode, int* status, cvFaceBox* box,
                           cvFacePose* pose, float* feature);
// Picks one of several aligned faces by mode; false when none is chosen. With
// one feature record per face the chosen face's record goes to feature.
bool SelectExtFace(int W, int H, int mode, const std::vector<cvFaceAlignInfo>& faces, cvFaceBox* box,
                   cvFacePose* pose, const std::vector<cvFaceFeature>* features = nullptr, float* feature = nullptr);

}  // namespace vexa
