// Image operations in fixed point; every processor level gives the same bytes.
#include "facesdk/face/imageops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "facesdk/status.h"

namespace vexa {

namespace {

uint8_t clampByte(int64_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// One axis of the resize tables: source index, weight in sixteenths and the
// offset to the second tap (0 when the source has a single pixel).
void axisTable(int s, int d, int n, std::vector<int32_t>& index, std::vector<int32_t>& weight,
               std::vector<int32_t>& next, bool interleaved) {
    const float scale = float(s) / float(d);
    for (int i = 0; i < d; ++i) {
        const float f = (float(i) + 0.5f) * scale - 0.5f;
        const float e = std::floor(f);
        const float frac = f - e;
        const int ei = int(e);
        const int lo = ei < 0 ? 0 : ei;
        int k = lo < s - 2 ? lo : s - 2;
        int w;
        if (lo > s - 2) w = 16;
        else if (ei < 0) w = 0;
        else w = int(frac * 16.f + 0.5f);
        int step = 1;
        if (s == 1) {  // a single source pixel: both taps read it
            k = 0;
            w = 0;
            step = 0;
        }
        for (int c = 0; c < (interleaved ? n : 1); ++c) {
            index.push_back(interleaved ? k * n + c : k);
            weight.push_back(w);
            next.push_back(interleaved ? step * n : step);
        }
    }
}

}  // namespace

int32_t ResizePlanCreate(int32_t, int srcW, int srcH, int dstW, int dstH, int channels, ResizePlan** out) {
    if (!out) return kNullPointer;
    if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0 || channels < 1 || channels > 4) return kInvalidArguments;
    auto* p = new (std::nothrow) ResizePlan;
    if (!p) return kAllocationFailed;
    p->srcW = srcW;
    p->srcH = srcH;
    p->dstW = dstW;
    p->dstH = dstH;
    p->channels = channels;
    axisTable(srcW, dstW, channels, p->colIndex, p->colWeight, p->colNext, true);
    axisTable(srcH, dstH, 1, p->rowIndex, p->rowWeight, p->rowNext, false);
    *out = p;
    return kSuccess;
}

int32_t ResizePlanFree(int32_t, ResizePlan* plan) {
    delete plan;
    return kSuccess;
}

int32_t ResizeBilinear(int32_t level, const uint8_t* src, int srcW, int srcH, int srcStride, uint8_t* dst, int dstW,
                       int dstH, int dstStride, int channels, const ResizePlan* plan) {
    if (!src || !dst) return kNullPointer;
    if (srcW <= 0 || srcH <= 0 || srcStride <= 0 || dstW <= 0 || dstH <= 0 || dstStride <= 0 || channels < 1 ||
        channels > 4)
        return kInvalidArguments;
    ResizePlan* own = nullptr;
    if (!plan || plan->srcW != srcW || plan->srcH != srcH || plan->dstW != dstW || plan->dstH != dstH ||
        plan->channels != channels) {
        const int32_t s = ResizePlanCreate(level, srcW, srcH, dstW, dstH, channels, &own);
        if (s != kSuccess) return s;
        plan = own;
    }
    const int cols = dstW * channels;
    std::vector<int32_t> t0(static_cast<size_t>(cols)), t1(static_cast<size_t>(cols));
    auto interp = [&](const uint8_t* row, std::vector<int32_t>& t) {
        for (int j = 0; j < cols; ++j) {
            const int p0 = row[plan->colIndex[size_t(j)]], p1 = row[plan->colIndex[size_t(j)] + plan->colNext[size_t(j)]];
            t[size_t(j)] = p0 * 16 + (p1 - p0) * plan->colWeight[size_t(j)];
        }
    };
    int have = -1;  // source row held in t0 (t1 holds the next one)
    for (int i = 0; i < dstH; ++i) {
        const int k = plan->rowIndex[size_t(i)], wy = plan->rowWeight[size_t(i)];
        const int k1 = k + plan->rowNext[size_t(i)];
        if (have != k) {
            if (have >= 0 && k == have + 1 && k1 == k + 1) {
                std::swap(t0, t1);
            } else {
                interp(src + size_t(k) * srcStride, t0);
            }
            interp(src + size_t(k1) * srcStride, t1);
            have = k;
        }
        uint8_t* out = dst + size_t(i) * dstStride;
        for (int j = 0; j < cols; ++j) {
            const int a = t0[size_t(j)], b = t1[size_t(j)];
            int v;
            if (wy == 0) v = (a + 8) >> 4;
            else if (wy == 16) v = (b + 8) >> 4;
            else v = ((b - a) * wy + a * 16 + 128) >> 8;
            out[j] = uint8_t(v);
        }
    }
    ResizePlanFree(level, own);
    return kSuccess;
}

int32_t CropImage(const uint8_t* src, int srcW, int srcH, int srcStride, uint8_t* dst, int x, int y, int w, int h,
                  int dstStride, int channels) {
    if (!src || !dst) return kNullPointer;
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || int64_t(x) + w > srcW || int64_t(y) + h > srcH || channels < 1 ||
        dstStride < w * channels)
        return kInvalidArguments;
    for (int r = 0; r < h; ++r)
        std::memcpy(dst + size_t(r) * dstStride, src + size_t(x) * channels + size_t(y + r) * srcStride,
                    size_t(w) * size_t(channels));
    return kSuccess;
}

int32_t CropSemiPlanar420(const uint8_t* src, int srcW, int srcH, int srcStride, uint8_t* dst, int x, int y, int w,
                          int h, int dstStride) {
    if (!src || !dst) return kNullPointer;
    if ((x | y | w | h) & 1) return kInvalidArguments;
    int32_t s = CropImage(src, srcW, srcH, srcStride, dst, x, y, w, h, dstStride, 1);
    if (s != kSuccess) return s;
    const uint8_t* chroma = src + size_t(srcH) * srcStride;
    uint8_t* out = dst + size_t(h) * dstStride;
    for (int r = 0; r < h / 2; ++r)
        std::memcpy(out + size_t(r) * dstStride, chroma + size_t(y / 2 + r) * srcStride + x, size_t(w));
    return kSuccess;
}

int32_t CropPlanar420(const uint8_t* src, int srcW, int srcH, int srcStride, uint8_t* dst, int x, int y, int w, int h,
                      int dstStride) {
    if (!src || !dst) return kNullPointer;
    if ((x | y | w | h) & 1) return kInvalidArguments;
    int32_t s = CropImage(src, srcW, srcH, srcStride, dst, x, y, w, h, dstStride, 1);
    if (s != kSuccess) return s;
    const int cs = srcStride / 2, ds = dstStride / 2;
    // Each chroma plane has H/2 rows of stride/2 bytes.
    const uint8_t* c1 = src + size_t(srcH) * srcStride;
    const uint8_t* c2 = c1 + size_t(srcH / 2) * cs;
    uint8_t* d1 = dst + size_t(h) * dstStride;
    uint8_t* d2 = d1 + size_t(h / 2) * ds;
    for (int r = 0; r < h / 2; ++r) {
        std::memcpy(d1 + size_t(r) * ds, c1 + size_t(y / 2 + r) * cs + x / 2, size_t(w / 2));
        std::memcpy(d2 + size_t(r) * ds, c2 + size_t(y / 2 + r) * cs + x / 2, size_t(w / 2));
    }
    return kSuccess;
}

int32_t BgrToGray(int32_t, int w, int h, const uint8_t* src, int srcStride, uint8_t* dst, int dstStride) {
    if (!src || !dst) return kNullPointer;
    if (w <= 0 || h <= 0 || srcStride <= 0 || dstStride <= 0) return kInvalidArguments;
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src + size_t(y) * srcStride;
        uint8_t* d = dst + size_t(y) * dstStride;
        for (int x = 0; x < w; ++x)
            d[x] = clampByte((1868 * s[3 * x] + 9617 * s[3 * x + 1] + 4899 * s[3 * x + 2] + 8192) >> 14);
    }
    return kSuccess;
}

namespace {

// uOffset/vOffset(x, y) give the chroma bytes of the 2x2 block holding luma (x, y).
template <class Chroma>
int32_t yuvToBgr(int w, int h, const uint8_t* src, int srcStride, uint8_t* dst, int dstStride, Chroma chroma) {
    if (!src || !dst) return kNullPointer;
    if (w <= 0 || h <= 0 || srcStride <= 0 || dstStride <= 0 || (w & 1) || (h & 1) || srcStride != w ||
        dstStride != 3 * w)
        return kInvalidArguments;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int u, v;
            chroma(x, y, &u, &v);
            const int64_t Y = int64_t(std::max(src[size_t(y) * srcStride + x] - 16, 0)) * 1220542;
            const int64_t U = u - 128, V = v - 128;
            uint8_t* d = dst + size_t(y) * dstStride + 3 * size_t(x);
            d[0] = clampByte((Y + 2116026 * U + 524288) >> 20);
            d[1] = clampByte((Y - 852492 * V - 409993 * U + 524288) >> 20);
            d[2] = clampByte((Y + 1673527 * V + 524288) >> 20);
        }
    return kSuccess;
}

}  // namespace

int32_t Yv12ToBgr(int32_t, int w, int h, const uint8_t* src, int stride, uint8_t* dst, int dstStride) {
    const uint8_t* vp = src + size_t(h) * stride;
    const uint8_t* up = vp + size_t(h) * stride / 4;
    return yuvToBgr(w, h, src, stride, dst, dstStride, [&](int x, int y, int* u, int* v) {
        const size_t at = size_t(y / 2) * (stride / 2) + size_t(x / 2);
        *u = up[at];
        *v = vp[at];
    });
}

int32_t I420ToBgr(int32_t, int w, int h, const uint8_t* src, int stride, uint8_t* dst, int dstStride) {
    const uint8_t* up = src + size_t(h) * stride;
    const uint8_t* vp = up + size_t(h) * stride / 4;
    return yuvToBgr(w, h, src, stride, dst, dstStride, [&](int x, int y, int* u, int* v) {
        const size_t at = size_t(y / 2) * (stride / 2) + size_t(x / 2);
        *u = up[at];
        *v = vp[at];
    });
}

int32_t Nv12ToBgr(int32_t, int w, int h, const uint8_t* src, int stride, uint8_t* dst, int dstStride) {
    const uint8_t* c = src + size_t(h) * stride;
    return yuvToBgr(w, h, src, stride, dst, dstStride, [&](int x, int y, int* u, int* v) {
        const size_t at = size_t(y / 2) * stride + size_t(x / 2) * 2;
        *u = c[at];
        *v = c[at + 1];
    });
}

int32_t Nv21ToBgr(int32_t, int w, int h, const uint8_t* src, int stride, uint8_t* dst, int dstStride) {
    const uint8_t* c = src + size_t(h) * stride;
    return yuvToBgr(w, h, src, stride, dst, dstStride, [&](int x, int y, int* u, int* v) {
        const size_t at = size_t(y / 2) * stride + size_t(x / 2) * 2;
        *v = c[at];
        *u = c[at + 1];
    });
}

int32_t AffineFromTriangles(const Point2f s[3], const Point2f d[3], float m[6], float k[6]) {
    if (!s || !d || !m || !k) return kNullPointer;
    const float ax = s[1].x - s[0].x, ay = s[1].y - s[0].y, bx = s[2].x - s[0].x, by = s[2].y - s[0].y;
    const float AX = d[1].x - d[0].x, AY = d[1].y - d[0].y, BX = d[2].x - d[0].x, BY = d[2].y - d[0].y;
    const double D = double(bx) * ay - double(ax) * by;
    m[0] = float((double(ay) * BX - double(by) * AX) / D);
    m[1] = float((double(ax) * BX - double(bx) * AX) / -D);
    m[2] = d[0].x - m[0] * s[0].x - m[1] * s[0].y;
    m[3] = float((double(ay) * BY - double(by) * AY) / D);
    m[4] = float((double(ax) * BY - double(bx) * AY) / -D);
    m[5] = d[0].y - m[3] * s[0].x - m[4] * s[0].y;
    const double det = double(m[4]) * m[0] - double(m[3]) * m[1];
    const double t = std::fabs(det) < 1e-10 ? 0.0 : 1.0 / det;
    k[0] = float(m[4] * t);
    k[1] = float(-m[1] * t);
    k[3] = float(-m[3] * t);
    k[4] = float(m[0] * t);
    k[2] = -m[2] * k[0] - k[1] * m[5];
    k[5] = -m[2] * k[3] - k[4] * m[5];
    return kSuccess;
}

int32_t WarpAffine(int32_t, const float k[6], const uint8_t* src, int srcW, int srcH, int srcStride, uint8_t* dst,
                   int dstW, int dstH, int dstStride, int channels) {
    if (!k || !src || !dst) return kNullPointer;
    if (srcW <= 0 || srcH <= 0 || srcStride <= 0 || dstW <= 0 || dstH <= 0 || dstStride <= 0 || channels < 1 ||
        channels > 4)
        return kInvalidArguments;
    std::vector<int32_t> ax(static_cast<size_t>(dstW)), ay(static_cast<size_t>(dstW));
    for (int j = 0; j < dstW; ++j) {
        ax[size_t(j)] = int32_t(std::nearbyint(double(float(j) * k[0] * 1024.f)));
        ay[size_t(j)] = int32_t(std::nearbyint(double(float(j) * k[3] * 1024.f)));
    }
    for (int i = 0; i < dstH; ++i) {
        const int32_t bx = int32_t(std::nearbyint(double((k[1] * float(i) + k[2]) * 1024.f))) + 16;
        const int32_t by = int32_t(std::nearbyint(double((k[4] * float(i) + k[5]) * 1024.f))) + 16;
        uint8_t* out = dst + size_t(i) * dstStride;
        for (int j = 0; j < dstW; ++j) {
            const int32_t sx = (ax[size_t(j)] + bx) >> 5, sy = (ay[size_t(j)] + by) >> 5;
            const int ix = int16_t(sx >> 5), iy = int16_t(sy >> 5);
            const float a = float(sx & 31) / 32.f, b = float(sy & 31) / 32.f;
            const float w00 = (1 - a) * (1 - b) * 32768.f, w01 = a * (1 - b) * 32768.f;
            const float w10 = (1 - a) * b * 32768.f, w11 = a * b * 32768.f;
            auto tap = [&](int x, int y, int c) -> float {
                return (x >= 0 && x < srcW && y >= 0 && y < srcH) ? float(src[size_t(y) * srcStride + size_t(x) * channels + c])
                                                                 : 0.f;
            };
            for (int c = 0; c < channels; ++c) {
                const float sum = w01 * tap(ix + 1, iy, c) + w00 * tap(ix, iy, c) + w10 * tap(ix, iy + 1, c) +
                                  w11 * tap(ix + 1, iy + 1, c) + 16384.f;
                out[size_t(j) * channels + c] = uint8_t(int32_t(sum) >> 15);
            }
        }
    }
    return kSuccess;
}

int32_t AddFeatureMask(int32_t, const float mask[4], int count, const float* src, float* dst) {
    if (!mask || !src || !dst) return kNullPointer;
    if (count <= 0) return kInvalidArguments;
    const int full = count / 4 * 4;
    for (int i = 0; i < full; ++i) dst[i] = src[i] + mask[i % 4];
    for (int i = full; i < count; ++i) dst[i] = src[i];
    return kSuccess;
}

}  // namespace vexa
