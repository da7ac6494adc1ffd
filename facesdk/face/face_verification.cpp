// Feature extraction: landmark box, template warp to the square net input, feature net.
#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <new>

#include "facesdk/face/face_sdk.h"
#include "facesdk/face/imageops.h"
#include "facesdk/kernels/kernels.h"

namespace vexa {

std::unique_ptr<Net> LoadFaceNet(const char* source, const char* net, const char* model);
void NormalizeInput(const uint8_t* bytes, int C, int64_t pixels, float* input);

namespace {
// Added cyclically to every feature (the library's constant).
constexpr float kFeatureMask[4] = {1e-4f, -1e-4f, 2e-4f, -2e-4f};
}  // namespace

int32_t CreateVerifyHandle(cvFaceVerifyHandle* out, const char* alignNet, const char* alignModel, const char* featNet,
                           const char* featModel, int device) {
    if (!out || !alignModel || !featModel) return kNullPointer;
    std::unique_ptr<cvFaceVerifyHandleRec> h(new (std::nothrow) cvFaceVerifyHandleRec);
    if (!h) return kAllocationFailed;
    int32_t s = CreateAlignHandle(&h->align, alignNet, alignModel, 0.f, device);
    if (s != kSuccess) {
        std::printf("Error: %d %d\n", __LINE__, s);
        return s;
    }
    auto fail = [&](int32_t code) {
        DestroyAlignHandle(h->align);
        return code;
    };
    if (device != kHostDevice) return fail(kNotSupported);
    if (!featNet) return fail(kNullPointer);
    h->net = LoadFaceNet("face_verification", featNet, featModel);
    if (!h->net) return fail(kExecutionFailed);
    const auto outputs = h->net->Outputs();
    const auto inputs = h->net->Inputs();
    if (outputs.empty() || inputs.empty() || !inputs[0]) return fail(kExecutionFailed);
    h->length = int32_t(outputs[0]->count());
    if (h->length > 256 || h->length < 1) return fail(kExecutionFailed);
    const TensorDesc* d = inputs[0]->desc();
    h->width = d->dims[0];
    h->height = d->dims[1];
    h->channels = d->dims[2];
    h->count = inputs[0]->count();
    if (h->channels != 1 && h->channels != 3) return fail(kNotSupported);
    if (h->count <= 0 || h->count != int64_t(h->width) * h->height * h->channels) return fail(kExecutionFailed);
    if (h->width != h->height) return fail(kNotSupported);
    h->side = h->width;
    const float S = float(h->side);
    const float tmpl[6] = {0.272059f, 0.421144f, 0.723039f, 0.415945f, 0.507353f, 0.768631f};
    for (int i = 0; i < 6; ++i) h->dst[i] = tmpl[i] * S;
    h->level = ProbeProcessorLevel();
    h->device = device;
    void* p = nullptr;
    if (AlignedAlloc(h->level, &p, size_t(h->count)) != kSuccess) return fail(kAllocationFailed);
    h->scratch = static_cast<uint8_t*>(p);
    *out = h.release();
    return kSuccess;
}

int32_t DestroyVerifyHandle(cvFaceVerifyHandle h) {
    if (!h) return kSuccess;
    const int32_t s = DestroyAlignHandle(h->align);
    if (s != kSuccess) return s;
    if (h->device != kHostDevice) return kNotSupported;
    if (h->scratch) AlignedFree(h->level, h->scratch);
    delete h;
    return kSuccess;
}

void FaceBoxFromLandmarks(int W, int H, const int32_t* lm, cvFaceRect* box) {
    auto pt = [&](int a, int b) { return Point2f{float((lm[2 * a] + lm[2 * b]) / 2), float((lm[2 * a + 1] + lm[2 * b + 1]) / 2)}; };
    const Point2f e1 = pt(6, 8), e2 = pt(10, 12), mo = pt(17, 19);
    auto clampTrunc = [](float v, int limit, bool low) {
        if (low) {
            if (v < 0) v = 0;
            if (v > float(limit)) v = float(limit);
        } else {
            if (v > float(limit)) v = float(limit);
            if (v < 0) v = 0;
        }
        return int32_t(v);
    };
    if (mo.x > e1.x && e2.x > mo.x && mo.y > e1.y && mo.y > e2.y) {
        const Point2f src[3] = {e1, e2, mo};
        const Point2f tri[3] = {{10.651996f, 18.455032f}, {29.486675f, 18.080263f}, {20.422268f, 38.324486f}};
        float m[6], k[6];
        AffineFromTriangles(src, tri, m, k);
        const Point2f corners[4] = {{0, 0}, {0, 50}, {40, 0}, {40, 50}};
        Point2f c[4];
        float cx = 0, cy = 0;
        for (int i = 0; i < 4; ++i) {
            c[i] = {k[0] * corners[i].x + k[1] * corners[i].y + k[2], k[3] * corners[i].x + k[4] * corners[i].y + k[5]};
            cx += c[i].x / 4;
            cy += c[i].y / 4;
        }
        auto d2 = [](Point2f a, Point2f b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); };
        const float sx = std::sqrt(std::max(d2(c[0], c[2]), d2(c[1], c[3])));
        const float sy = std::sqrt(std::max(d2(c[0], c[1]), d2(c[2], c[3])));
        box->x1 = clampTrunc(cx - sx / 2, W - 1, true);
        box->y1 = clampTrunc(cy - sy / 2, H - 1, true);
        box->x2 = clampTrunc(cx + sx / 2, W - 1, false);
        box->y2 = clampTrunc(cy + sy / 2, H - 1, false);
        box->width = box->x2 - box->x1;
        box->height = box->y2 - box->y1;
        return;
    }
    int minx = W, miny = H, maxx = 0, maxy = 0;
    for (int i = 0; i < 21; ++i) {
        minx = std::min(minx, lm[2 * i]);
        miny = std::min(miny, lm[2 * i + 1]);
        maxx = std::max(maxx, lm[2 * i]);
        maxy = std::max(maxy, lm[2 * i + 1]);
    }
    box->x1 = std::min(std::max(minx, 0), W - 1);
    box->y1 = std::min(std::max(miny, 0), H - 1);
    box->x2 = std::max(std::min(maxx, W - 1), 0);
    box->y2 = std::max(std::min(maxy, H - 1), 0);
    box->width = maxx - minx;
    box->height = maxy - miny;
    EnlargeFaceBox(W, H, 0.2f, box);
}

void EvenFaceBox(int W, int H, cvFaceRect* b) {
    b->x1 &= 0xFFFE;
    b->y1 &= 0xFFFE;
    b->x2 = std::min(b->x2 & 0xFFFE, W - 1);
    b->y2 = std::min(b->y2 & 0xFFFE, H - 1);
    b->width = b->x2 - b->x1;
    b->height = b->y2 - b->y1;
}

int32_t ExtractFeatures(cvFaceVerifyHandle h, const uint8_t* pixels, int W, int H, int stride, int format,
                        const std::vector<cvFaceRect>& faces, std::vector<cvFaceFeature>* out) {
    if (!h || !pixels || !out) return kNullPointer;
    if (W < 1 || H < 1 || stride < 1) return kInvalidArguments;
    out->clear();
    std::vector<cvFaceAlignInfo> aligned;
    int32_t s = AlignFaces(h->align, pixels, W, H, stride, format, 0.1f, 0.f, faces, &aligned);
    if (s != kSuccess) {
        std::printf("Error: %d %d\n", __LINE__, s);
        return s;
    }
    std::vector<cvFaceFeature> result;
    const int C = h->channels, S = h->side;
    for (const cvFaceAlignInfo& f : aligned) {
        cvFaceRect box{};
        FaceBoxFromLandmarks(W, H, f.landmarks, &box);
        EnlargeFaceBox(W, H, 0.25f, &box);
        EvenFaceBox(W, H, &box);
        const int bx = box.x1, by = box.y1, bw = box.width, bh = box.height;
        const int* lm = f.landmarks;
        h->src[0] = float(lm[12] + lm[16]) * 0.5f - float(bx);
        h->src[1] = float(lm[13] + lm[17]) * 0.5f - float(by);
        h->src[2] = float(lm[20] + lm[24]) * 0.5f - float(bx);
        h->src[3] = float(lm[21] + lm[25]) * 0.5f - float(by);
        h->src[4] = float(lm[34] + lm[38]) * 0.5f - float(bx);
        h->src[5] = float(lm[35] + lm[39]) * 0.5f - float(by);
        bool colour;
        switch (format) {
        case 0: if (C != 1) return kNotSupported; colour = false; break;
        case 1: colour = true; break;
        case 3: case 4: case 5: case 6: colour = C == 3; break;
        default: return kInvalidArguments;
        }
        if (h->device != kHostDevice) return kNotSupported;
        // A degenerate box has nothing to warp: the face is skipped.
        if (bw <= 0 || bh <= 0) continue;
        std::vector<uint8_t> crop;
        if (format == 1 || format == 0) {
            const int inC = format == 1 ? 3 : 1;
            crop.assign(size_t(bw) * bh * inC, 0);
            s = CropImage(pixels, W, H, W * inC, crop.data(), bx, by, bw, bh, bw * inC, inC);
            if (s == kSuccess && inC == 3 && C == 1) {
                std::vector<uint8_t> g(size_t(bw) * bh);
                s = BgrToGray(h->level, bw, bh, crop.data(), 3 * bw, g.data(), bw);
                crop.swap(g);
            }
        } else if (!colour) {
            crop.assign(size_t(bw) * bh, 0);
            s = CropImage(pixels, W, H, W, crop.data(), bx, by, bw, bh, bw, 1);
        } else {
            std::vector<uint8_t> yuv(size_t(bw) * bh * 3 / 2);
            s = format >= 5 ? CropSemiPlanar420(pixels, W, H, W, yuv.data(), bx, by, bw, bh, bw)
                            : CropPlanar420(pixels, W, H, W, yuv.data(), bx, by, bw, bh, bw);
            crop.assign(size_t(bw) * bh * 3, 0);
            if (s == kSuccess) {
                auto conv = format == 3 ? Yv12ToBgr : format == 4 ? I420ToBgr : format == 5 ? Nv12ToBgr : Nv21ToBgr;
                s = conv(h->level, bw, bh, yuv.data(), bw, crop.data(), 3 * bw);
            }
        }
        if (s != kSuccess) {
            // The crop stays black rather than reading stale bytes.
            PrintStatus(__LINE__, s);
            std::fill(crop.begin(), crop.end(), 0);
        }
        const Point2f src[3] = {{h->src[0], h->src[1]}, {h->src[2], h->src[3]}, {h->src[4], h->src[5]}};
        const Point2f dst[3] = {{h->dst[0], h->dst[1]}, {h->dst[2], h->dst[3]}, {h->dst[4], h->dst[5]}};
        VQ_CHECK(AffineFromTriangles(src, dst, h->forward, h->inverse));
        VQ_CHECK(WarpAffine(h->level, h->inverse, crop.data(), bw, bh, bw * C, h->scratch, S, S, S * C, C));
        NormalizeInput(h->scratch, C, int64_t(S) * S, h->net->Inputs()[0]->data());
        h->net->Forward();
        const auto outputs = h->net->Outputs();
        if (outputs.empty() || outputs[0]->count() < h->length) return kExecutionFailed;
        cvFaceFeature rec{};
        VQ_CHECK(AddFeatureMask(h->level, kFeatureMask, h->length, outputs[0]->data(), rec.values));
        rec.ordinal = f.ordinal;
        result.push_back(rec);
    }
    out->swap(result);
    return kSuccess;
}

}  // namespace vexa
