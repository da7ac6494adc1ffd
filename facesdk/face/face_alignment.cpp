// Face alignment: enlarged face crop, landmark net, 21 points, pose and score.
#include <cmath>
#include <cstring>
#include <new>

#include "facesdk/face/face_sdk.h"
#include "facesdk/face/imageops.h"
#include "facesdk/kernels/kernels.h"

namespace vexa {

std::unique_ptr<Net> LoadFaceNet(const char* source, const char* net, const char* model);
void NormalizeInput(const uint8_t* bytes, int C, int64_t pixels, float* input);

int32_t CreateAlignHandle(cvFaceAlignHandle* out, const char* net, const char* model, float threshold, int device) {
    if (!out || !model) return kNullPointer;
    if (!(threshold >= 0.f && threshold <= 1.f)) return kInvalidArguments;
    std::unique_ptr<cvFaceAlignHandleRec> h(new (std::nothrow) cvFaceAlignHandleRec);
    if (!h) return kAllocationFailed;
    if (device != kHostDevice) return kNotSupported;
    if (!net) return kNullPointer;
    h->net = LoadFaceNet("face_alignment", net, model);
    if (!h->net) return kExecutionFailed;
    h->kind = int32_t(h->net->Outputs().size());
    if (const int32_t s = BindNetInput(*h, threshold, device); s != kSuccess) return s;
    *out = h.release();
    return kSuccess;
}

int32_t DestroyAlignHandle(cvFaceAlignHandle h) { return ReleaseNetHandle(h); }

void EnlargeFaceBox(int W, int H, float r, cvFaceRect* b) {
    const float dx = float(b->width) * r, dy = float(b->height) * r;
    auto lowEdge = [](int v, float d, int limit) {
        int x = int(float(v) - d);
        if (x < 0) x = 0;
        if (x > limit) x = limit;
        return x;
    };
    auto highEdge = [](int v, float d, int limit) {
        int x = int(float(v) + d);
        if (x > limit) x = limit;
        if (x < 0) x = 0;
        return x;
    };
    b->x1 = lowEdge(b->x1, dx, W - 1);
    b->y1 = lowEdge(b->y1, dy, H - 1);
    b->x2 = highEdge(b->x2, dx, W - 1);
    b->y2 = highEdge(b->y2, dy, H - 1);
    b->width = b->x2 - b->x1;
    b->height = b->y2 - b->y1;
}

int32_t AlignFaces(cvFaceAlignHandle h, const uint8_t* pixels, int W, int H, int stride, int format, float ratio,
                   float threshold, const std::vector<cvFaceRect>& faces, std::vector<cvFaceAlignInfo>* out) {
    if (!h || !pixels || !out) return kNullPointer;
    if (W < 1 || H < 1 || stride < 1) return kInvalidArguments;
    out->clear();
    if (faces.empty()) return kSuccess;
    std::vector<cvFaceAlignInfo> kept;
    int32_t m = 0;
    const int C = h->channels;
    for (size_t k = 0; k < faces.size(); ++k) {
        cvFaceRect crop = faces[k];
        EnlargeFaceBox(W, H, ratio, &crop);
        const int cx = crop.x1, cy = crop.y1, cw = crop.width, ch = crop.height;
        // By format: which plane the crop comes from and whether it is colour.
        bool colour;
        switch (format) {
        case 0: if (C != 1) return kNotSupported; colour = false; break;
        case 1: colour = true; break;
        case 3: case 4: case 5: case 6: if (C != 1) return kNotSupported; colour = false; break;
        default: return kInvalidArguments;
        }
        if (h->device != kHostDevice) return kNotSupported;
        // A degenerate box has nothing to crop: the net never runs on stale scratch.
        if (cw <= 0 || ch <= 0) continue;
        const int inC = colour ? 3 : 1;
        std::vector<uint8_t> cut(size_t(cw) * ch * inC);
        int32_t s = CropImage(pixels, W, H, W * inC, cut.data(), cx, cy, cw, ch, cw * inC, inC);
        if (s != kSuccess) {
            PrintStatus(__LINE__, s);
            continue;
        }
        if (colour && C == 1) {
            std::vector<uint8_t> gray(size_t(cw) * ch);
            VQ_CHECK(BgrToGray(h->level, cw, ch, cut.data(), 3 * cw, gray.data(), cw));
            cut.swap(gray);
        }
        const uint8_t* src = cut.data();
        if (cw != h->width || ch != h->height) {
            s = ResizeBilinear(h->level, cut.data(), cw, ch, cw * C, h->scratch, h->width, h->height, h->width * C, C,
                               nullptr);
            if (s != kSuccess) {
                PrintStatus(__LINE__, s);
                continue;
            }
            src = h->scratch;
        }
        NormalizeInput(src, C, int64_t(h->width) * h->height, h->net->Inputs()[0]->data());
        h->net->Forward();
        const auto outputs = h->net->Outputs();
        int lmIdx, poseIdx = -1, scoreIdx = -1;
        if (h->kind == 1) lmIdx = 0;
        else if (h->kind == 3) lmIdx = 0, poseIdx = 1, scoreIdx = 2;
        else if (h->kind == 4) lmIdx = 1, poseIdx = 2, scoreIdx = 3;
        else return kNotSupported;
        if (int(outputs.size()) != h->kind || outputs[size_t(lmIdx)]->count() < 42 ||
            (poseIdx >= 0 && (outputs[size_t(poseIdx)]->count() < 3 || outputs[size_t(scoreIdx)]->count() < 2)))
            return kExecutionFailed;
        cvFaceAlignInfo info{};
        float score = 1.f;
        if (scoreIdx >= 0) {
            score = outputs[size_t(scoreIdx)]->data()[1];
            if (!(score >= threshold)) continue;
        }
        const float* lm = outputs[size_t(lmIdx)]->data();
        for (int i = 0; i < 21; ++i) {
            info.landmarks[2 * i] = int32_t(float(cw) * lm[2 * i] / float(h->width) + float(cx));
            info.landmarks[2 * i + 1] = int32_t(float(ch) * lm[2 * i + 1] / float(h->height) + float(cy));
        }
        const cvFaceRect& f = faces[k];
        info.x1 = f.x1;
        info.y1 = f.y1;
        info.x2 = f.x2;
        info.y2 = f.y2;
        info.width = f.width;
        info.height = f.height;
        if (poseIdx >= 0) {
            const float* p = outputs[size_t(poseIdx)]->data();
            info.pose[0] = p[0];
            info.pose[1] = p[1] + 6.f;
            info.pose[2] = p[2];
            info.ordinal = m++;
        } else {
            info.ordinal = int32_t(k);
        }
        info.det_index = int32_t(k);
        info.align_score = score;
        kept.push_back(info);
    }
    out->swap(kept);
    return kSuccess;
}

}  // namespace vexa
