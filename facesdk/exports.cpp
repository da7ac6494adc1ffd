// Every exported function of libvexafacesdk32.
#include "facesdk/vexafacesdk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "facesdk/context.h"
#include "facesdk/face/face_sdk.h"
#include "facesdk/status.h"
#include "facesdk/tensor.h"

namespace {

template <class T>
int copyOut(const std::vector<T>& v, T** out) {
    *out = nullptr;
    if (v.empty()) return 0;
    *out = static_cast<T*>(std::malloc(sizeof(T) * v.size()));
    if (!*out) return vexa::kAllocationFailed;
    std::memcpy(*out, v.data(), sizeof(T) * v.size());
    return 0;
}

void printStatusLine(int line, int status) {
    std::printf("Error: %d %d\n", line, status);
    std::fflush(stdout);
}

}  // namespace

extern "C" {

int detect_processor_level(int* level) {
    try {
        if (!level) return vexa::kNullPointer;
        int32_t l = 0;
        const int32_t s = vexa::ProcessorLevelProbe(&l);
        *level = l;
        return s;
    } catch (...) {
        return vexa::kOtherInternal;
    }
}

int allocate_aligned(void** out, size_t bytes) {
    if (!out) return vexa::kNullPointer;
    return vexa::AlignedAlloc(out, bytes);
}

int free_aligned(void* p) { return vexa::AlignedFree(p); }

#define VQ_GUARD(body)                     \
    try {                                  \
        body                               \
    } catch (...) {                        \
        return vexa::kOtherInternal;       \
    }

int cvFaceSDKGetVersion(void) { return 1752102; }
int cvFaceExtSDKGetVersion(void) { return 1752102; }

int cvCreateFaceDetHandle(cvFaceDetHandle* out, const char* net, const char* model, float threshold, int device) {
    VQ_GUARD(return vexa::CreateDetHandle(out, net, model, threshold, device);)
}

int cvDestroyFaceDetHandle(cvFaceDetHandle h) { VQ_GUARD(return vexa::DestroyDetHandle(h);) }

int cvFaceDet(cvFaceDetHandle h, const cvFaceImage* image, cvFaceRect** faces, int* count) {
    VQ_GUARD({
        if (!h || !image || !faces || !count) return vexa::kNullPointer;
        std::vector<cvFaceRect> found;
        const int s = vexa::DetectFaces(h, image->data, image->width, image->height, image->stride, image->format,
                                        &found);
        if (s != 0) {
            printStatusLine(__LINE__, s);
            return s;
        }
        const int c = copyOut(found, faces);
        if (c != 0) return c;
        *count = int(found.size());
        return 0;
    })
}

int cvGetFaceDetParam(cvFaceDetHandle h, float* threshold) {
    if (!h || !threshold) return vexa::kNullPointer;
    *threshold = h->threshold;
    return 0;
}

int cvSetFaceDetParam(cvFaceDetHandle h, float threshold) {
    if (!h) return vexa::kNullPointer;
    if (!(threshold >= 0.f && threshold <= 1.f)) return vexa::kInvalidArguments;
    h->threshold = threshold;
    return 0;
}

int cvCreateFaceAlignHandle(cvFaceAlignHandle* out, const char* net, const char* model, float threshold, int device) {
    VQ_GUARD(return vexa::CreateAlignHandle(out, net, model, threshold, device);)
}

int cvDestroyFaceAlignHandle(cvFaceAlignHandle h) { VQ_GUARD(return vexa::DestroyAlignHandle(h);) }

int cvFaceAlign(cvFaceAlignHandle h, const cvFaceImage* image, const cvFaceRect* faces, int count,
                cvFaceAlignInfo** aligned, unsigned* alignedCount) {
    VQ_GUARD({
        if (!h || !image || !aligned) return vexa::kNullPointer;
        if (count <= 0) {
            *aligned = nullptr;
            if (alignedCount) *alignedCount = 0;
            return 0;
        }
        if (!faces || !alignedCount) return vexa::kNullPointer;
        std::vector<cvFaceRect> list(faces, faces + count);
        std::vector<cvFaceAlignInfo> out;
        const int s = vexa::AlignFaces(h, image->data, image->width, image->height, image->stride, image->format,
                                       0.1f, h->threshold, list, &out);
        if (s != 0) {
            printStatusLine(__LINE__, s);
            return s;
        }
        const int c = copyOut(out, aligned);
        if (c != 0) return c;
        *alignedCount = unsigned(out.size());
        return 0;
    })
}

int cvGetFaceAlignParam(cvFaceAlignHandle h, float* threshold) {
    if (!h || !threshold) return vexa::kNullPointer;
    *threshold = h->threshold;
    return 0;
}

int cvSetFaceAlignParam(cvFaceAlignHandle h, float threshold) {
    if (!h) return vexa::kNullPointer;
    if (!(threshold >= 0.f && threshold <= 1.f)) return vexa::kInvalidArguments;
    h->threshold = threshold;
    return 0;
}

int cvCreateFaceVerifyHandle(cvFaceVerifyHandle* out, const char* alignNet, const char* alignModel,
                             const char* featNet, const char* featModel, int device) {
    VQ_GUARD(return vexa::CreateVerifyHandle(out, alignNet, alignModel, featNet, featModel, device);)
}

int cvDestroyFaceVerifyHandle(cvFaceVerifyHandle h) { VQ_GUARD(return vexa::DestroyVerifyHandle(h);) }

int cvFaceExtractFeature(cvFaceVerifyHandle h, const cvFaceImage* image, const cvFaceRect* faces, int count,
                         cvFaceFeature** features, int* featureCount) {
    VQ_GUARD({
        if (!h || !image || !features) return vexa::kNullPointer;
        if (count <= 0) {
            *features = nullptr;
            if (featureCount) *featureCount = 0;
            return 0;
        }
        if (!faces || !featureCount) return vexa::kNullPointer;
        std::vector<cvFaceRect> list(faces, faces + count);
        std::vector<cvFaceFeature> out;
        const int s = vexa::ExtractFeatures(h, image->data, image->width, image->height, image->stride,
                                            image->format, list, &out);
        if (s != 0) {
            printStatusLine(__LINE__, s);
            return s;
        }
        const int c = copyOut(out, features);
        if (c != 0) return c;
        *featureCount = int(out.size());
        return 0;
    })
}

int cvGetFaceFeatureSize(cvFaceVerifyHandle h, int* size) {
    if (!h || !size) return vexa::kNullPointer;
    *size = h->length;
    return 0;
}

int cvDestroyFaceVerifyResults(void* results) {
    std::free(results);
    return 0;
}

int cvDestroyFaceDetResults(void* results) {
    std::free(results);
    return 0;
}

int cvDestroyFaceAlignResults(void* results) {
    std::free(results);
    return 0;
}

int cvCreateFaceExtHandle(cvFaceExtHandle* out, const char* detNet, const char* detModel, const char* alignNet,
                          const char* alignModel, const char* featAlignNet, const char* featAlignModel,
                          const char* featNet, const char* featModel, float detThreshold, float alignThreshold) {
    VQ_GUARD(return vexa::CreateExtHandle(out, detNet, detModel, alignNet, alignModel, featAlignNet, featAlignModel,
                                          featNet, featModel, detThreshold, alignThreshold);)
}

int cvDestroyFaceExtHandle(cvFaceExtHandle h) { VQ_GUARD(return vexa::DestroyExtHandle(h);) }

int cvFaceExtDetAlign(cvFaceExtHandle h, const cvFaceImage* image, int mode, int* status, cvFaceBox* box,
                      cvFacePose* pose) {
    VQ_GUARD(return vexa::ExtDetAlign(h, image, mode, status, box, pose);)
}

int cvFaceExtDetAlignFeature(cvFaceExtHandle h, const cvFaceImage* image, int mode, int* status, cvFaceBox* box,
                             cvFacePose* pose, float* feature) {
    VQ_GUARD(return vexa::ExtDetAlignFeature(h, image, mode, status, box, pose, feature);)
}

int cvGetFaceExtParam(cvFaceExtHandle h, float* detThreshold, float* alignThreshold) {
    if (!h) return vexa::kNullPointer;
    if (detThreshold) *detThreshold = h->detThreshold;
    if (alignThreshold) *alignThreshold = h->alignThreshold;
    return 0;
}

int cvSetFaceExtParam(cvFaceExtHandle h, float detThreshold, float alignThreshold) {
    if (!h) return vexa::kNullPointer;
    if (!(detThreshold >= 0.f && detThreshold <= 1.f)) return vexa::kInvalidArguments;
    int s = cvSetFaceDetParam(h->det, detThreshold);
    if (s != 0) return s;
    h->detThreshold = detThreshold;
    if (!h->align) return 0;
    if (!(alignThreshold >= 0.f && alignThreshold <= 1.f)) return vexa::kInvalidArguments;
    h->alignThreshold = alignThreshold;
    return cvSetFaceAlignParam(h->align, alignThreshold);
}

}  // extern "C"
