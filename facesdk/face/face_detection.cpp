// Face detection: image to net input, SSD net, rows to face boxes.
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "facesdk/caffe_model_parser.h"
#include "facesdk/face/face_sdk.h"
#include "facesdk/face/imageops.h"
#include "facesdk/kernels/kernels.h"

namespace vexa {

namespace {

constexpr const char* kSource = "face_detection";

bool validThreshold(float t) { return t >= 0.f && t <= 1.f; }

// Loads, prepares and weights a net; prints the loader message on failure.
std::unique_ptr<Net> loadNet(const char* source, const char* net, const char* model) {
    auto n = std::unique_ptr<Net>(new (std::nothrow) Net(0, 0));
    if (!n) return nullptr;
    if (!LoadCaffeNet(net, n.get(), true)) {
        PrintError(source, __LINE__, std::string("Init net from ") + net + " failed.");
        return nullptr;
    }
    n->Prepare();
    if (!LoadCaffeModel(model, n.get(), true)) {
        PrintError(source, __LINE__, std::string("Init model from ") + model + " failed.");
        return nullptr;
    }
    return n;
}

}  // namespace

std::unique_ptr<Net> LoadFaceNet(const char* source, const char* net, const char* model) {
    return loadNet(source, net, model);
}

int32_t CreateDetHandle(cvFaceDetHandle* out, const char* net, const char* model, float threshold, int device) {
    if (!out || !model) return kNullPointer;
    if (!validThreshold(threshold)) return kInvalidArguments;
    std::unique_ptr<cvFaceDetHandleRec> h(new (std::nothrow) cvFaceDetHandleRec);
    if (!h) return kAllocationFailed;
    if (device != kHostDevice) return kNotSupported;
    if (!net) return kNullPointer;
    h->net = loadNet(kSource, net, model);
    if (!h->net) return kExecutionFailed;
    if (const int32_t s = BindNetInput(*h, threshold, device); s != kSuccess) return s;
    *out = h.release();
    return kSuccess;
}

int32_t DestroyDetHandle(cvFaceDetHandle h) { return ReleaseNetHandle(h); }

// Writes the net-sized 8-bit image of any accepted format; *src receives the
// bytes the net input is read from (the image itself when no copy is needed).
int32_t PrepareNetImage(int32_t level, const uint8_t* pixels, int W, int H, int format, int nw, int nh, int C,
                        uint8_t* scratch, const uint8_t** src);

int32_t PrepareNetImage(int32_t level, const uint8_t* pixels, int W, int H, int format, int nw, int nh, int C,
                        uint8_t* scratch, const uint8_t** src) {
    const bool same = W == nw && H == nh;
    *src = scratch;
    auto resize1 = [&](const uint8_t* plane) {
        if (same) *src = plane;
        else VQ_CHECK(ResizeBilinear(level, plane, W, H, W, scratch, nw, nh, nw, 1, nullptr));
    };
    switch (format) {
    case 0:
        if (C != 1) return kNotSupported;
        resize1(pixels);
        return kSuccess;
    case 1:
        if (C == 3) {
            if (same) *src = pixels;
            else VQ_CHECK(ResizeBilinear(level, pixels, W, H, 3 * W, scratch, nw, nh, 3 * nw, 3, nullptr));
        } else if (same) {
            VQ_CHECK(BgrToGray(level, W, H, pixels, 3 * W, scratch, nw));
        } else {
            std::vector<uint8_t> gray(size_t(W) * H);
            VQ_CHECK(BgrToGray(level, W, H, pixels, 3 * W, gray.data(), W));
            VQ_CHECK(ResizeBilinear(level, gray.data(), W, H, W, scratch, nw, nh, nw, 1, nullptr));
        }
        return kSuccess;
    case 3: case 4: case 5: case 6: {
        if (C == 1) {
            resize1(pixels);
            return kSuccess;
        }
        auto convert = [&](int fmt, const uint8_t* planar, int w, int h) {
            switch (fmt) {
            case 3: VQ_CHECK(Yv12ToBgr(level, w, h, planar, w, scratch, 3 * w)); break;
            case 4: VQ_CHECK(I420ToBgr(level, w, h, planar, w, scratch, 3 * w)); break;
            case 5: VQ_CHECK(Nv12ToBgr(level, w, h, planar, w, scratch, 3 * w)); break;
            default: VQ_CHECK(Nv21ToBgr(level, w, h, planar, w, scratch, 3 * w)); break;
            }
        };
        if (same) {
            convert(format, pixels, W, H);
            return kSuccess;
        }
        // Chroma planes of (W/2) x (H/2) by the image layout (the same
        // offsets as W*H/4 and W*H*5/4 for even sizes).
        const size_t luma = size_t(W) * H, cw = size_t(W / 2), ch = size_t(H / 2), chroma = cw * ch;
        std::vector<uint8_t> planes;
        const uint8_t* c1 = pixels + luma;
        const uint8_t* c2 = c1 + chroma;
        if (format >= 5) {
            // Split the interleaved chroma, H/2 rows of W bytes, into two
            // planes (even bytes first).
            planes.resize(2 * chroma);
            for (size_t r = 0; r < ch; ++r)
                for (size_t i = 0; i < cw; ++i) {
                    planes[r * cw + i] = pixels[luma + r * size_t(W) + 2 * i];
                    planes[chroma + r * cw + i] = pixels[luma + r * size_t(W) + 2 * i + 1];
                }
            c1 = planes.data();
            c2 = planes.data() + chroma;
        }
        std::vector<uint8_t> buf(size_t(nw) * nh * 3 / 2);
        const size_t nluma = size_t(nw) * nh;
        VQ_CHECK(ResizeBilinear(level, pixels, W, H, W, buf.data(), nw, nh, nw, 1, nullptr));
        VQ_CHECK(ResizeBilinear(level, c1, W / 2, H / 2, W / 2, buf.data() + nluma, nw / 2, nh / 2, nw / 2, 1,
                                nullptr));
        VQ_CHECK(ResizeBilinear(level, c2, W / 2, H / 2, W / 2, buf.data() + nluma * 5 / 4, nw / 2, nh / 2, nw / 2,
                                1, nullptr));
        convert(format == 5 ? 4 : format == 6 ? 3 : format, buf.data(), nw, nh);
        return kSuccess;
    }
    default:
        return kInvalidArguments;
    }
}

void NormalizeInput(const uint8_t* bytes, int C, int64_t pixels, float* input) {
    for (int c = 0; c < C; ++c)
        for (int64_t p = 0; p < pixels; ++p)
            input[c * pixels + p] = (float(bytes[p * C + c]) - 127.5f) * 0.0078125f;
}

int32_t DetectFaces(cvFaceDetHandle h, const uint8_t* pixels, int W, int H, int stride, int format,
                    std::vector<cvFaceRect>* faces) {
    if (!h || !pixels || !faces) return kNullPointer;
    if (W <= 0 || H <= 0 || stride <= 0) return kInvalidArguments;
    faces->clear();
    const uint8_t* src = nullptr;
    const int32_t s = PrepareNetImage(h->level, pixels, W, H, format, h->width, h->height, h->channels, h->scratch, &src);
    if (s != kSuccess) return s;
    if (h->device != kHostDevice) return kNotSupported;
    auto input = h->net->Inputs()[0];
    NormalizeInput(src, h->channels, int64_t(h->width) * h->height, input->data());
    h->net->Forward();
    const auto outputs = h->net->Outputs();
    if (outputs.empty()) return kExecutionFailed;
    const TensorDesc* d = outputs[0]->desc();
    const int rows = d->dims[3];
    if (d->count < int64_t(rows) * 7) return kExecutionFailed;
    FacesFromRows(outputs[0]->data(), rows, W, H, h->threshold, faces);
    return kSuccess;
}

void FacesFromRows(const float* r, int rows, int W, int H, float threshold, std::vector<cvFaceRect>* faces) {
    for (int i = 0; i < rows; ++i, r += 7) {
        float score = r[2] + 0.4f;
        if (score > 1.f) score = 1.f;
        // The rows come most confident first: the first one below stops the scan.
        if (!(score >= threshold)) break;
        cvFaceRect f{};
        f.x1 = int32_t(float(W) * r[3]);
        f.y1 = int32_t(float(H) * r[4]);
        f.x2 = int32_t(float(W) * r[5]);
        f.y2 = int32_t(float(H) * r[6]);
        f.width = f.x2 - f.x1;
        f.height = f.y2 - f.y1;
        f.index = i;
        f.score = score;
        faces->push_back(f);
    }
}

}  // namespace vexa
