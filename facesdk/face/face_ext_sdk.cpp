// Combined face handle: detect, align and select one face.
#include <cstdio>
#include <cstring>
#include <new>

#include "facesdk/face/face_sdk.h"

namespace vexa {

namespace {
constexpr const char* kSource = "face_ext_sdk";

void printFailure(int line, int32_t status) {
    std::printf("Error: %s %d %d\n", kSource, line, status);
    std::fflush(stdout);
}
}  // namespace

int32_t CreateExtHandle(cvFaceExtHandle* out, const char* detNet, const char* detModel, const char* alignNet,
                        const char* alignModel, const char* featAlignNet, const char* featAlignModel,
                        const char* featNet, const char* featModel, float detThreshold, float alignThreshold) {
    if (!out || !detNet || !detModel) return kNullPointer;
    if (!(detThreshold >= 0.f && detThreshold <= 1.f)) return kInvalidArguments;
    std::unique_ptr<cvFaceExtHandleRec> h(new (std::nothrow) cvFaceExtHandleRec);
    if (!h) return kAllocationFailed;
    int32_t s = CreateDetHandle(&h->det, detNet, detModel, detThreshold, kHostDevice);
    if (s != kSuccess) {
        printFailure(__LINE__, s);
        return s;
    }
    h->detThreshold = detThreshold;
    if (alignNet && alignModel) {
        if (!(alignThreshold >= 0.f && alignThreshold <= 1.f)) {
            DestroyDetHandle(h->det);
            return kInvalidArguments;
        }
        s = CreateAlignHandle(&h->align, alignNet, alignModel, alignThreshold, kHostDevice);
        if (s != kSuccess) {
            printFailure(__LINE__, s);
            DestroyDetHandle(h->det);
            return s;
        }
        h->alignThreshold = alignThreshold;
    }
    if (featAlignNet && featAlignModel && featNet && featModel) {
        s = CreateVerifyHandle(&h->verify, featAlignNet, featAlignModel, featNet, featModel, kHostDevice);
        if (s != kSuccess) {
            printFailure(__LINE__, s);
            DestroyAlignHandle(h->align);
            DestroyDetHandle(h->det);
            return s;
        }
    }
    *out = h.release();
    return kSuccess;
}

int32_t DestroyExtHandle(cvFaceExtHandle h) {
    if (!h) return kSuccess;
    int32_t s = DestroyDetHandle(h->det);
    if (s != kSuccess) {
        printFailure(__LINE__, s);
        return s;
    }
    h->det = nullptr;
    s = DestroyAlignHandle(h->align);
    if (s != kSuccess) {
        printFailure(__LINE__, s);
        return s;
    }
    h->align = nullptr;
    s = DestroyVerifyHandle(h->verify);
    if (s != kSuccess) {
        printFailure(__LINE__, s);
        return s;
    }
    delete h;
    return kSuccess;
}

bool SelectExtFace(int W, int H, int mode, const std::vector<cvFaceAlignInfo>& faces, cvFaceBox* box,
                   cvFacePose* pose, const std::vector<cvFaceFeature>* features, float* feature) {
    int best = -1;
    if (mode == 0) {
        best = 0;
    } else if (mode == 1) {
        float bestArea = 0.f;
        for (size_t i = 0; i < faces.size(); ++i) {
            const float area = float(faces[i].width * faces[i].height);
            if (area > bestArea) {
                bestArea = area;
                best = int(i);
            }
        }
    } else if (mode == 2) {
        float bestDist = float(W * W + H * H);
        for (size_t i = 0; i < faces.size(); ++i) {
            const float dx = float(faces[i].x1) + 0.5f * float(faces[i].width) - 0.5f * float(W);
            const float dy = float(faces[i].y1) + 0.5f * float(faces[i].height) - 0.5f * float(H);
            const float d = dx * dx + dy * dy;
            if (d < bestDist) {
                bestDist = d;
                best = int(i);
            }
        }
    }
    if (best < 0) return false;
    const cvFaceAlignInfo& f = faces[size_t(best)];
    *box = cvFaceBox{f.x1, f.y1, f.x2, f.y2, f.width, f.height};
    std::memcpy(pose->values, f.pose, sizeof pose->values);
    if (features && feature && features->size() == faces.size())
        std::memcpy(feature, (*features)[size_t(best)].values, sizeof(float) * 256);
    return true;
}

namespace {

int32_t detAlign(cvFaceExtHandle h, const cvFaceImage* image, int mode, int* status, cvFaceBox* box, cvFacePose* pose,
                 float* feature) {
    if (!h || !image || !status || !box || !pose) return kNullPointer;
    if (!h->det || !h->align || !image->data) return kNullPointer;
    if (feature && !h->verify) return kNullPointer;
    if (image->width < 0 || image->height < 0 || image->stride < 0 || image->width > image->stride)
        return kInvalidArguments;
    *status = CV_EXT_UNSET;
    *box = cvFaceBox{};
    *pose = cvFacePose{};
    if (feature) std::memset(feature, 0, sizeof(float) * 256);
    std::vector<cvFaceRect> faces;
    int32_t s = DetectFaces(h->det, image->data, image->width, image->height, image->stride, image->format, &faces);
    if (s != kSuccess) {
        printFailure(__LINE__, s);
        return s;
    }
    std::vector<cvFaceAlignInfo> aligned;
    s = AlignFaces(h->align, image->data, image->width, image->height, image->stride, image->format, 0.1f,
                   h->align->threshold, faces, &aligned);
    if (s != kSuccess) {
        printFailure(__LINE__, s);
        return s;
    }
    std::vector<cvFaceFeature> features;
    if (feature && !faces.empty()) {
        s = ExtractFeatures(h->verify, image->data, image->width, image->height, image->stride, image->format, faces,
                            &features);
        if (s != kSuccess) {
            printFailure(__LINE__, s);
            return s;
        }
    }
    if (aligned.empty()) {
        std::printf("LOG: Could not Detect and Align Face in Image.\n");
        *status = CV_EXT_NO_FACE;
    } else if (aligned.size() == 1) {
        *status = CV_EXT_ONE_FACE;
        const cvFaceAlignInfo& f = aligned[0];
        *box = cvFaceBox{f.x1, f.y1, f.x2, f.y2, f.width, f.height};
        std::memcpy(pose->values, f.pose, sizeof pose->values);
        if (feature && !features.empty()) std::memcpy(feature, features[0].values, sizeof(float) * 256);
    } else {
        std::printf("LOG: Detect and Align More Than 1 Face in Image.\n");
        *status = CV_EXT_MANY_FACES;
        SelectExtFace(image->width, image->height, mode, aligned, box, pose, feature ? &features : nullptr, feature);
    }
    std::fflush(stdout);
    return kSuccess;
}

}  // namespace

int32_t ExtDetAlign(cvFaceExtHandle h, const cvFaceImage* image, int mode, int* status, cvFaceBox* box,
                    cvFacePose* pose) {
    return detAlign(h, image, mode, status, box, pose, nullptr);
}

int32_t ExtDetAlignFeature(cvFaceExtHandle h, const cvFaceImage* image, int mode, int* status, cvFaceBox* box,
                           cvFacePose* pose, float* feature) {
    if (!feature) return kNullPointer;
    return detAlign(h, image, mode, status, box, pose, feature);
}

}  // namespace vexa
