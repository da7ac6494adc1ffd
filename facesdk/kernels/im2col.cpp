// im2col lowering, the two bias additions and the time stamp.
#include <cstring>
#include <ctime>

#include "facesdk/kernels/kernels.h"

namespace vexa {

void im2col(int channels, int height, int width, int kernel_h, int kernel_w, int pad_h, int pad_w, int stride_h,
            int stride_w, int dilation_h, int dilation_w, int out_h, int out_w, const float* image, float* columns) {
    float* out = columns;
    for (int c = 0; c < channels; ++c) {
        const float* plane = image + size_t(c) * height * width;
        for (int kr = 0; kr < kernel_h; ++kr) {
            for (int kc = 0; kc < kernel_w; ++kc) {
                for (int oy = 0; oy < out_h; ++oy) {
                    const int iy = -pad_h + kr * dilation_h + oy * stride_h;
                    if (unsigned(iy) >= unsigned(height)) {
                        std::memset(out, 0, sizeof(float) * size_t(out_w));
                        out += out_w;
                        continue;
                    }
                    const float* row = plane + size_t(iy) * width;
                    int ix = -pad_w + kc * dilation_w;
                    for (int ox = 0; ox < out_w; ++ox, ix += stride_w)
                        *out++ = unsigned(ix) < unsigned(width) ? row[ix] : 0.f;
                }
            }
        }
    }
}

void add_row_bias(int rows, int cols, const float* bias, float* data) {
    for (int i = 0; i < rows; ++i) {
        const float b = bias[i];
        float* r = data + size_t(i) * cols;
        int j = 0;
        for (; j + 4 <= cols; j += 4) {
            r[j] += b;
            r[j + 1] += b;
            r[j + 2] += b;
            r[j + 3] += b;
        }
        for (; j < cols; ++j) r[j] += b;
    }
}

void add_column_bias(int rows, int cols, const float* bias, float* data) {
    for (int i = 0; i < rows; ++i) {
        float* r = data + size_t(i) * cols;
        int j = 0;
        for (; j + 4 <= cols; j += 4) {
            r[j] += bias[j];
            r[j + 1] += bias[j + 1];
            r[j + 2] += bias[j + 2];
            r[j + 3] += bias[j + 3];
        }
        for (; j < cols; ++j) r[j] += bias[j];
    }
}

int time_of_day(int32_t stamp[2], void*) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    local.tm_isdst = -1;
    stamp[0] = int32_t(std::mktime(&local));
    stamp[1] = int32_t(ts.tv_nsec / 1000000) * 1000;
    return 0;
}

}  // namespace vexa
