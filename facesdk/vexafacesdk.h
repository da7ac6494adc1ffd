// Public interface of libvexafacesdk32: plain C functions returning status
// codes (0 success, 1 not supported, 3 null pointer, 4 invalid arguments,
// 8 allocation failed, 9 execution failed) and caller-visible records.
//
// 64-bit layout: records that hold a pointer have it 8 bytes wide; every
// record's size and offsets are fixed by the static_asserts below.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VEXA_EXPORT __attribute__((visibility("default")))

// Processor level: 3 FMA, 2 AVX, 1 SSE up to SSE4.2, 0 none of these.
VEXA_EXPORT int detect_processor_level(int* level);
// 64-byte aligned block of bytes rounded up to a multiple of 64.
VEXA_EXPORT int allocate_aligned(void** out, size_t bytes);
VEXA_EXPORT int free_aligned(void* p);

enum cvImageFormat {
    CV_IMAGE_GRAY = 0,
    CV_IMAGE_BGR = 1,
    CV_IMAGE_YV12 = 3,
    CV_IMAGE_I420 = 4,
    CV_IMAGE_NV12 = 5,
    CV_IMAGE_NV21 = 6,
};

// offset 0 data (8), 8 width, 12 height, 16 stride (bytes, checked only), 20 format.
typedef struct cvFaceImage {
    const uint8_t* data;
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t format;
} cvFaceImage;

// 32 bytes: x1, y1, x2, y2, width, height, index (detector row), score (0..1).
typedef struct cvFaceRect {
    int32_t x1, y1, x2, y2, width, height, index;
    float score;
} cvFaceRect;

// 216 bytes: 21 landmarks (x, y), box, pose (second value offset by +6),
// ordinal, det_index, align_score.
typedef struct cvFaceAlignInfo {
    int32_t landmarks[42];
    int32_t x1, y1, x2, y2, width, height;
    float pose[3];
    int32_t ordinal;
    int32_t det_index;
    float align_score;
} cvFaceAlignInfo;

// 24 bytes and 12 bytes.
typedef struct cvFaceBox {
    int32_t x1, y1, x2, y2, width, height;
} cvFaceBox;
typedef struct cvFacePose {
    float values[3];
} cvFacePose;

// 1028 bytes: 256 floats (the first cvGetFaceFeatureSize are the feature,
// the rest 0), then the aligned face's ordinal.
typedef struct cvFaceFeature {
    float values[256];
    int32_t ordinal;
} cvFaceFeature;

enum cvFaceExtStatus { CV_EXT_ONE_FACE = 0, CV_EXT_NO_FACE = 1, CV_EXT_MANY_FACES = 2, CV_EXT_UNSET = 255 };
enum cvFaceSelectMode { CV_SELECT_FIRST = 0, CV_SELECT_LARGEST = 1, CV_SELECT_CENTER = 2 };

typedef struct cvFaceDetHandleRec* cvFaceDetHandle;
typedef struct cvFaceAlignHandleRec* cvFaceAlignHandle;
typedef struct cvFaceVerifyHandleRec* cvFaceVerifyHandle;
typedef struct cvFaceExtHandleRec* cvFaceExtHandle;

VEXA_EXPORT int cvFaceSDKGetVersion(void);
VEXA_EXPORT int cvFaceExtSDKGetVersion(void);

VEXA_EXPORT int cvCreateFaceDetHandle(cvFaceDetHandle* out, const char* net, const char* model, float threshold,
                                      int device);
VEXA_EXPORT int cvDestroyFaceDetHandle(cvFaceDetHandle h);
VEXA_EXPORT int cvFaceDet(cvFaceDetHandle h, const cvFaceImage* image, cvFaceRect** faces, int* count);
VEXA_EXPORT int cvGetFaceDetParam(cvFaceDetHandle h, float* threshold);
VEXA_EXPORT int cvSetFaceDetParam(cvFaceDetHandle h, float threshold);

VEXA_EXPORT int cvCreateFaceAlignHandle(cvFaceAlignHandle* out, const char* net, const char* model, float threshold,
                                        int device);
VEXA_EXPORT int cvDestroyFaceAlignHandle(cvFaceAlignHandle h);
VEXA_EXPORT int cvFaceAlign(cvFaceAlignHandle h, const cvFaceImage* image, const cvFaceRect* faces, int count,
                            cvFaceAlignInfo** aligned, unsigned* alignedCount);
VEXA_EXPORT int cvGetFaceAlignParam(cvFaceAlignHandle h, float* threshold);
VEXA_EXPORT int cvSetFaceAlignParam(cvFaceAlignHandle h, float threshold);

VEXA_EXPORT int cvCreateFaceVerifyHandle(cvFaceVerifyHandle* out, const char* alignNet, const char* alignModel,
                                         const char* featNet, const char* featModel, int device);
VEXA_EXPORT int cvDestroyFaceVerifyHandle(cvFaceVerifyHandle h);
VEXA_EXPORT int cvFaceExtractFeature(cvFaceVerifyHandle h, const cvFaceImage* image, const cvFaceRect* faces,
                                     int count, cvFaceFeature** features, int* featureCount);
VEXA_EXPORT int cvGetFaceFeatureSize(cvFaceVerifyHandle h, int* size);

// Releases an array from cvFaceDet, cvFaceAlign or cvFaceExtractFeature (null allowed); returns 0.
VEXA_EXPORT int cvDestroyFaceDetResults(void* results);
VEXA_EXPORT int cvDestroyFaceAlignResults(void* results);
VEXA_EXPORT int cvDestroyFaceVerifyResults(void* results);

VEXA_EXPORT int cvCreateFaceExtHandle(cvFaceExtHandle* out, const char* detNet, const char* detModel,
                                      const char* alignNet, const char* alignModel, const char* featAlignNet,
                                      const char* featAlignModel, const char* featNet, const char* featModel,
                                      float detThreshold, float alignThreshold);
VEXA_EXPORT int cvDestroyFaceExtHandle(cvFaceExtHandle h);
VEXA_EXPORT int cvFaceExtDetAlign(cvFaceExtHandle h, const cvFaceImage* image, int mode, int* status, cvFaceBox* box,
                                  cvFacePose* pose);
// As cvFaceExtDetAlign, and the chosen face's feature into 256 floats.
VEXA_EXPORT int cvFaceExtDetAlignFeature(cvFaceExtHandle h, const cvFaceImage* image, int mode, int* status,
                                         cvFaceBox* box, cvFacePose* pose, float* feature);
VEXA_EXPORT int cvGetFaceExtParam(cvFaceExtHandle h, float* detThreshold, float* alignThreshold);
VEXA_EXPORT int cvSetFaceExtParam(cvFaceExtHandle h, float detThreshold, float alignThreshold);

#ifdef __cplusplus
}

static_assert(sizeof(cvFaceImage) == 24 && offsetof(cvFaceImage, width) == 8 && offsetof(cvFaceImage, format) == 20);
static_assert(sizeof(cvFaceRect) == 32 && offsetof(cvFaceRect, index) == 24 && offsetof(cvFaceRect, score) == 28);
static_assert(sizeof(cvFaceAlignInfo) == 216 && offsetof(cvFaceAlignInfo, x1) == 168 &&
              offsetof(cvFaceAlignInfo, pose) == 192 && offsetof(cvFaceAlignInfo, ordinal) == 204 &&
              offsetof(cvFaceAlignInfo, align_score) == 212);
static_assert(sizeof(cvFaceBox) == 24 && sizeof(cvFacePose) == 12);
static_assert(sizeof(cvFaceFeature) == 1028 && offsetof(cvFaceFeature, ordinal) == 1024);
#endif
