// im2col lowering, the two bias additions and the time stamp.
#include <algorithm>
#include <cstring>
#include <ctime>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "facesdk/kernels/kernels.h"
#include "facesdk/kernels/sgemm_body.h"

namespace vexa {
namespace {

// n outputs of one unfolded row: input columns ix, ix + stride, ..., zero outside [0, width).
inline void unfoldRow(float* out, const float* row, int n, int ix, int stride, int width) {
    if (stride == 1) {
        int k = 0;
        for (; k < n && ix + k < 0; ++k) out[k] = 0.f;
        // Can fall below k, even below zero, when ix lies at or past width; the copy loop then
        // does nothing and the last loop writes the zeros. With width 5, ix -1 and n 7, out[0] is
        // zero, end is 6, out[1] to out[5] take row[0] to row[4], and out[6] is zero.
        const int end = std::min(n, width - ix);
        for (; k < end; ++k) out[k] = row[ix + k];
        for (; k < n; ++k) out[k] = 0.f;
    } else {
        // The unsigned comparison rejects negative columns as well as those past the end, since a
        // negative int converts to a huge unsigned value.
        for (int k = 0; k < n; ++k, ix += stride) out[k] = unsigned(ix) < unsigned(width) ? row[ix] : 0.f;
    }
}

// Where phase p starts inside a split row: the lengths of the phases before
// it, ceil((width - q) / s) for q < p, written as p full lengths minus what
// the shorter phases lack.
inline int phaseShortfall(int width, int s, int p) {
    // Width 7 and s 3 give phases of 3, 2 and 2 floats. For p = 2 the lack is 0 + 1, so phase 2
    // starts at 2 * 3 - 1 = 5.
    int lack = 0;
    const int full = (width + s - 1) / s;
    for (int q = 0; q < p; ++q) lack += full - (width - q + s - 1) / s;
    return lack;
}

}  // namespace

void im2col_phase_split(int channels, int height, int width, int stride, const float* image, float* out) {
    const size_t rows = size_t(channels) * height;
    for (size_t r = 0; r < rows; ++r) {
        const float* src = image + r * width;
        float* dst = out + r * width;
        int x = 0;
        if (stride == 2) {
            // Even columns come first and number width / 2 rounded up, so width 5 puts columns 0,
            // 2, 4 at 0 to 2 and columns 1, 3 from index 3.
            float* odd = dst + (width + 1) / 2;
#ifdef __SSE2__
            // x stays a multiple of 8, so x / 2 is the exact position in both halves, and the
            // scalar loop can take over at the same x with the parity intact.
            for (; x + 8 <= width; x += 8) {
                const __m128 a = _mm_loadu_ps(src + x), b = _mm_loadu_ps(src + x + 4);
                _mm_storeu_ps(dst + x / 2, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
                _mm_storeu_ps(odd + x / 2, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
            }
#endif
            // Written as two plain stores: the selected-pointer form was
            // compiled to wrong addresses in the sanitizer build.
            for (; x < width; ++x) {
                if (x & 1) odd[x >> 1] = src[x];
                else dst[x >> 1] = src[x];
            }
            continue;
        }
        // The phases partition the columns, so dst advances by exactly width floats and ends where
        // the next row begins.
        for (int p = 0; p < stride; ++p)
            for (int c = p; c < width; c += stride) *dst++ = src[c];
    }
}

void im2col(int channels, int height, int width, int kernel_h, int kernel_w, int pad_h, int pad_w, int stride_h,
            int stride_w, int dilation_h, int dilation_w, int out_h, int out_w, const float* image, float* columns) {
    float* out = columns;
    for (int c = 0; c < channels; ++c) {
        const float* plane = image + size_t(c) * height * width;
        for (int kr = 0; kr < kernel_h; ++kr) {
            for (int kc = 0; kc < kernel_w; ++kc) {
                // The matrix is written strictly in order, one row per (c, kr, kc) and one column
                // per output pixel. Both branches must therefore advance out by out_w, or every
                // later value would shift.
                for (int oy = 0; oy < out_h; ++oy) {
                    const int iy = -pad_h + kr * dilation_h + oy * stride_h;
                    if (unsigned(iy) >= unsigned(height)) {
                        std::memset(out, 0, sizeof(float) * size_t(out_w));
                        out += out_w;
                        continue;
                    }
                    unfoldRow(out, plane + size_t(iy) * width, out_w, -pad_w + kc * dilation_w, stride_w, width);
                    out += out_w;
                }
            }
        }
    }
}

void im2col_columns(int channels, int height, int width, int kernel_h, int kernel_w, int pad_h, int pad_w,
                    int stride_h, int stride_w, int dilation_h, int dilation_w, int out_h, int out_w, int first,
                    int count, const float* image, float* columns) {
    (void)out_h;
    float* out = columns;
    for (int c = 0; c < channels; ++c) {
        const float* plane = image + size_t(c) * height * width;
        for (int kr = 0; kr < kernel_h; ++kr) {
            for (int kc = 0; kc < kernel_w; ++kc) {
                int p = first;
                const int last = first + count;
                // Cuts the pixel range at output row ends. With out_w 5, first 3 and count 9, the
                // pieces are 2 pixels of row 0, 5 of row 1 and 2 of row 2.
                while (p < last) {
                    // One output row at a time: the pixels of row oy inside the range.
                    const int oy = p / out_w, ox0 = p % out_w;
                    const int ox1 = std::min(out_w, ox0 + (last - p));
                    const int iy = -pad_h + kr * dilation_h + oy * stride_h;
                    const int n = ox1 - ox0;
                    if (unsigned(iy) >= unsigned(height)) {
                        for (int k = 0; k < n; ++k) out[k] = 0.f;
                    } else {
                        unfoldRow(out, plane + size_t(iy) * width, n, -pad_w + kc * dilation_w + ox0 * stride_w,
                                  stride_w, width);
                    }
                    out += n;
                    p += n;
                }
            }
        }
    }
}

// Has the signature of GemmPanelSource::pack, so the product driver can call it for each chunk of
// columns. c must not exceed sgemm::kBlock, the size of both stack arrays; the driver asks for at
// most kSourceChunk columns.
void im2col_pack_panel(const void* geometry, int k0, int d, int j0, int c, float* tiles) {
    const Im2colGeometry& g = *static_cast<const Im2colGeometry*>(geometry);
    // The chunk's pixels as runs along output rows, the same for every depth row.
    struct Run {
        int oy, ox0, n;
    };
    // One entry per column is the worst case, reached when out_w is 1 and each pixel is a run of
    // its own.
    Run runs[sgemm::kBlock];
    int nruns = 0;
    for (int pix = j0, last = j0 + c; pix < last;) {
        const int oy = pix / g.out_w, ox0 = pix % g.out_w;
        const int n = std::min(g.out_w - ox0, last - pix);
        runs[nruns++] = {oy, ox0, n};
        pix += n;
    }
    const int taps = g.kernel_h * g.kernel_w;
    // Splits the depth index into channel, kernel row and kernel column. For a 3 x 3 kernel, k0 =
    // 14 gives ci 1, ky 5 / 3 = 1 and kx 2. A depth panel may start in the middle of a kernel.
    int ci = k0 / taps, ky = k0 % taps / g.kernel_w, kx = k0 % g.kernel_w;
    alignas(64) float row[sgemm::kBlock];
    for (int q = 0; q < d; ++q) {
        // One row of the im2col matrix over the chunk's pixels, then into the micro-panels.
        const float* plane = g.image + size_t(ci) * g.height * g.width;
        const int iy0 = -g.pad_h + ky * g.dilation_h, ix0 = -g.pad_w + kx * g.dilation_w;
        float* out = row;
        for (int r = 0; r < nruns; ++r) {
            const int n = runs[r].n;
            const int iy = iy0 + runs[r].oy * g.stride_h;
            const int ix = ix0 + runs[r].ox0 * g.stride_w;
            if (unsigned(iy) >= unsigned(g.height)) {
                for (int x = 0; x < n; ++x) out[x] = 0.f;
            } else if (g.phased) {
                // Columns ix, ix + s, ... are consecutive in the row's phase ix mod s.
                const int s = g.stride_w, phase = (ix % s + s) % s;
                // Must match the layout im2col_phase_split writes for the same stride, where
                // shorter phases follow the full ones without gaps.
                const int start = phase * ((g.width + s - 1) / s) - (phase > 0 ? phaseShortfall(g.width, s, phase) : 0);
                // The phase's own length is passed as the width, so reads past its end give zero
                // instead of running into the next phase. ix - phase divides exactly even for
                // negative ix: ix -1 with s 2 has phase 1 and starts at index -1, one zero before
                // column 1.
                unfoldRow(out, plane + size_t(iy) * g.width + start, n, (ix - phase) / s, 1,
                          (g.width - phase + s - 1) / s);
            } else {
                unfoldRow(out, plane + size_t(iy) * g.width, n, ix, g.stride_w, g.width);
            }
            out += n;
        }
        // The runs add up to c, so row is filled exactly that far; scatterBRow zeroes the padding
        // columns of the last micro-panel.
        sgemm::scatterBRow(row, c, d, q, tiles);
        // Next depth row: kernel column, then kernel row, then channel.
        if (++kx == g.kernel_w) {
            kx = 0;
            if (++ky == g.kernel_h) {
                ky = 0;
                ++ci;
            }
        }
    }
}

void add_row_bias(int rows, int cols, const float* bias, float* data) {
    for (int i = 0; i < rows; ++i) {
        const float b = bias[i];
        float* r = data + size_t(i) * cols;
        int j = 0;
        // Four elements per step, with the loop below taking the last cols % 4.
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

// Interleaves the channels of a block, so the B weights of one tap lie side by side. Channel 43 of
// 56 falls in the 8-wide block at 40, and its tap k goes to 40 * K + 8 * k + 3.
void ConvDirectPackWeights(int kw, int kh, int cin, int cout, const float* raw, float* packed) {
    const size_t K = size_t(kw) * kh * cin;
    auto block = [&](int co0, int B) {
        for (size_t k = 0; k < K; ++k)
            for (int j = 0; j < B; ++j) packed[size_t(co0) * K + k * B + j] = raw[size_t(co0 + j) * K + k];
    };
    int co = 0;
    // Blocks of 40 come first and co carries on into blocks of 8, so 56 channels become 40, 8 and
    // 8. cout must be a multiple of 8, as channels beyond the last full block are not written.
    for (; co + 40 <= cout; co += 40) block(co, 40);
    for (; co + 8 <= cout; co += 8) block(co, 8);
}

int time_of_day(int32_t stamp[2], void*) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    // A negative flag makes mktime work out from the time zone rules whether daylight saving
    // applies, instead of using the value localtime_r set.
    local.tm_isdst = -1;
    stamp[0] = int32_t(std::mktime(&local));
    // The integer division drops the part below a millisecond before scaling back up: 123456789 ns
    // becomes 123, then 123000.
    stamp[1] = int32_t(ts.tv_nsec / 1000000) * 1000;
    return 0;
}

}  // namespace vexa
