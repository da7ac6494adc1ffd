// Pooling operator: Caffe's ceil-mode output shape and three portable kernels.
#include <algorithm>
#include <cmath>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "facesdk/ops/ops.h"

namespace vexa {

int32_t PoolParamCreate(PoolParam** out) {
    if (!out) return kNullPointer;
    *out = new (std::nothrow) PoolParam{};
    return *out ? kSuccess : kAllocationFailed;
}

int32_t PoolParamRelease(PoolParam* p) {
    delete p;
    return kSuccess;
}

int32_t PoolParamSet(PoolParam* p, int32_t method, int32_t kernel_w, int32_t kernel_h, int32_t stride_w,
                     int32_t stride_h, int32_t pad_w, int32_t pad_h) {
    if (!p) return kNullPointer;
    *p = PoolParam{pad_w, pad_h, stride_w, stride_h, kernel_w, kernel_h, method};
    return kSuccess;
}

namespace {
int32_t outSize(int32_t size, int32_t pad, int32_t kernel, int32_t stride) {
    const float q = float(2 * pad + size - kernel) / float(stride);
    return int32_t(float(std::ceil(double(q))) + 1.f);
}
}  // namespace

int32_t PoolShape(const ComputeContext* ctx, const PoolParam* p, const TensorDesc* in, TensorDesc* out) {
    if (!ctx || !p || !in || !out) return kNullPointer;
    if (p->pad_w < 0 || p->pad_h < 0 || p->kernel_w < 0 || p->kernel_h < 0 || p->pad_w >= p->kernel_w ||
        p->pad_h >= p->kernel_h || p->stride_w < 1 || p->stride_h < 1 || p->method < 0 || p->method > 2 ||
        in->type != kFloatType)
        return kInvalidArguments;
    int32_t wo = outSize(in->dims[0], p->pad_w, p->kernel_w, p->stride_w);
    int32_t ho = outSize(in->dims[1], p->pad_h, p->kernel_h, p->stride_h);
    if (p->pad_w > 0 || p->pad_h > 0) {
        if (int64_t(wo - 1) * p->stride_w >= in->dims[0] + p->pad_w) --wo;
        if (int64_t(ho - 1) * p->stride_h >= in->dims[1] + p->pad_h) --ho;
    }
    // A window larger than the input gives no output rows; never a negative size.
    wo = std::max(wo, 0);
    ho = std::max(ho, 0);
    VQ_CHECK(TensorDescSet4D(out, kFloatType, wo, ho, in->dims[2], in->dims[3]));
    return kSuccess;
}

namespace {

// Maximum over one window, row by row and left to right; an element replaces
// the running value only when the value is strictly less than it.
template <int KW>
inline float windowMax(const float* x, int W, int hs, int he, int ws, int we) {
    float v = -3.4028235e38f;
    for (int yy = hs; yy < he; ++yy) {
        const float* r = x + size_t(yy) * W;
        if (KW > 0 && we - ws == KW) {
            for (int k = 0; k < KW; ++k) v = r[ws + k] > v ? r[ws + k] : v;
        } else {
            for (int xx = ws; xx < we; ++xx) v = r[xx] > v ? r[xx] : v;
        }
    }
    return v;
}

// Full 2x2 windows at stride 2 without padding: the same steps as windowMax.
// maxps(r, v) is r > v ? r : v, the step of windowMax, NaN included.
void max2x2Row(const float* r0, const float* r1, int n, float* y) {
    int ox = 0;
#ifdef __SSE2__
    const __m128 lowest = _mm_set1_ps(-3.4028235e38f);
    for (; ox + 4 <= n; ox += 4) {
        const __m128 a0 = _mm_loadu_ps(r0 + 2 * ox), a1 = _mm_loadu_ps(r0 + 2 * ox + 4);
        const __m128 b0 = _mm_loadu_ps(r1 + 2 * ox), b1 = _mm_loadu_ps(r1 + 2 * ox + 4);
        __m128 v = _mm_max_ps(_mm_shuffle_ps(a0, a1, _MM_SHUFFLE(2, 0, 2, 0)), lowest);
        v = _mm_max_ps(_mm_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 1, 3, 1)), v);
        v = _mm_max_ps(_mm_shuffle_ps(b0, b1, _MM_SHUFFLE(2, 0, 2, 0)), v);
        v = _mm_max_ps(_mm_shuffle_ps(b0, b1, _MM_SHUFFLE(3, 1, 3, 1)), v);
        _mm_storeu_ps(y + ox, v);
    }
#endif
    for (; ox < n; ++ox) {
        float v = -3.4028235e38f;
        v = r0[2 * ox] > v ? r0[2 * ox] : v;
        v = r0[2 * ox + 1] > v ? r0[2 * ox + 1] : v;
        v = r1[2 * ox] > v ? r1[2 * ox] : v;
        v = r1[2 * ox + 1] > v ? r1[2 * ox + 1] : v;
        y[ox] = v;
    }
}

// Full 3x3 windows at stride 2 without padding, the steps of windowMax in
// its order (row by row, left to right) in every lane.
void max3x3Row(const float* r0, const float* r1, const float* r2, int n, float* y) {
    int ox = 0;
#ifdef __SSE2__
    const __m128 lowest = _mm_set1_ps(-3.4028235e38f);
    auto group = [&](int at) {
        __m128 v = lowest;
        for (const float* r : {r0, r1, r2}) {
            const float* c = r + 2 * at;
            const __m128 a0 = _mm_loadu_ps(c), a1 = _mm_loadu_ps(c + 4), a2 = _mm_load_ss(c + 8);
            const __m128 even = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(2, 0, 2, 0));   // columns 0 2 4 6
            const __m128 odd = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 1, 3, 1));    // 1 3 5 7
            const __m128 t = _mm_shuffle_ps(even, a2, _MM_SHUFFLE(0, 0, 3, 2));    // 4 6 8 8
            const __m128 next = _mm_shuffle_ps(even, t, _MM_SHUFFLE(2, 1, 2, 1));  // 2 4 6 8
            v = _mm_max_ps(even, v);
            v = _mm_max_ps(odd, v);
            v = _mm_max_ps(next, v);
        }
        _mm_storeu_ps(y + at, v);
    };
    for (; ox + 4 <= n; ox += 4) group(ox);
    // The last outputs as the group ending at n; the overlap gets the same values again.
    if (ox < n && n >= 4) {
        group(n - 4);
        ox = n;
    }
#endif
    for (; ox < n; ++ox) {
        float v = -3.4028235e38f;
        for (const float* r : {r0, r1, r2})
            for (int k = 0; k < 3; ++k) v = r[2 * ox + k] > v ? r[2 * ox + k] : v;
        y[ox] = v;
    }
}

template <int KW>
void poolPlane(const PoolParam* p, const float* x, int W, int H, float* y, int Wo, int Ho) {
    const bool max2x2 = KW == 2 && p->method == 0 && p->kernel_h == 2 && p->stride_w == 2 && p->stride_h == 2 &&
                        p->pad_w == 0 && p->pad_h == 0;
    const bool max3x3 = KW == 3 && p->method == 0 && p->kernel_h == 3 && p->stride_w == 2 && p->stride_h == 2 &&
                        p->pad_w == 0 && p->pad_h == 0;
    for (int oy = 0; oy < Ho; ++oy) {
        int hs = oy * p->stride_h - p->pad_h;
        const int he = std::min(hs + p->kernel_h, H);
        hs = std::max(hs, 0);
        int ox = 0;
        if (max3x3 && he > hs) {
            // Whole columns of windows; the ceil-mode last column takes the
            // general path. A window cut by the bottom takes its last row again:
            // the repeated steps change nothing.
            ox = std::min(Wo, (W - 1) / 2);
            const float* r0 = x + size_t(hs) * W;
            const float* r1 = x + size_t(std::min(hs + 1, he - 1)) * W;
            const float* r2 = x + size_t(std::min(hs + 2, he - 1)) * W;
            max3x3Row(r0, r1, r2, ox, y + size_t(oy) * Wo);
        }
        if (max2x2 && he > hs) {
            // A one-row window (the last, ceil-mode) takes its row twice: the
            // repeated steps change nothing.
            ox = std::min(Wo, W / 2);
            const float* r0 = x + size_t(hs) * W;
            const float* r1 = x + size_t(he - 1) * W;
            max2x2Row(r0, r1, ox, y + size_t(oy) * Wo);
            if (ox + 1 == Wo && 2 * ox + 1 == W) {
                // The one-column last window of an odd width.
                float v = -3.4028235e38f;
                v = r0[2 * ox] > v ? r0[2 * ox] : v;
                v = r1[2 * ox] > v ? r1[2 * ox] : v;
                y[size_t(oy) * Wo + ox] = v;
                ++ox;
            }
        }
        for (; ox < Wo; ++ox) {
            int ws = ox * p->stride_w - p->pad_w;
            const int we = std::min(ws + p->kernel_w, W);
            ws = std::max(ws, 0);
            float v;
            if (p->method == 0) {
                v = windowMax<KW>(x, W, hs, he, ws, we);
            } else {
                float s = 0.f;
                for (int yy = hs; yy < he; ++yy)
                    for (int xx = ws; xx < we; ++xx) s += x[size_t(yy) * W + xx];
                if (p->method == 1) {
                    v = s / float(p->kernel_h * p->kernel_w);
                } else {
                    const int n = (he - hs) * (we - ws);
                    v = (he > hs && we > ws) ? s / float(n) : 0.f;
                }
            }
            y[size_t(oy) * Wo + ox] = v;
        }
    }
}

}  // namespace

int32_t PoolForward(const ComputeContext* ctx, const PoolParam* p, const TensorDesc* inDesc, const float* in,
                    const TensorDesc* outDesc, float* out) {
    if (!ctx || !p || !inDesc || !in || !outDesc || !out) return kNullPointer;
    if (inDesc->type != kFloatType || p->method < 0 || p->method > 2) return kNotSupported;
    const int W = inDesc->dims[0], H = inDesc->dims[1], planes = inDesc->dims[2] * inDesc->dims[3];
    const int Wo = outDesc->dims[0], Ho = outDesc->dims[1];
    for (int pl = 0; pl < planes; ++pl) {
        const float* x = in + size_t(pl) * W * H;
        float* y = out + size_t(pl) * Wo * Ho;
        // Common windows get a fixed inner length; the values are the same.
        if (p->kernel_w == 2) poolPlane<2>(p, x, W, H, y, Wo, Ho);
        else if (p->kernel_w == 3) poolPlane<3>(p, x, W, H, y, Wo, Ho);
        else poolPlane<0>(p, x, W, H, y, Wo, Ho);
    }
    return kSuccess;
}

}  // namespace vexa
