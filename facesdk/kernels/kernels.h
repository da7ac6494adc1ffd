// Compute kernels: matrix product, matrix-vector product, im2col, bias,
// PReLU and the time stamp. Each takes the processor level where it has
// level variants; none checks its arguments or allocates (except the
// transposed gemv, which takes one aligned scratch row).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexa {

// Processor levels: 0 portable, 1 SSE up to SSE4.2, 2 AVX, 3 AVX with FMA.
enum ProcessorLevel : int32_t { kLevelPortable = 0, kLevelSse = 1, kLevelAvx = 2, kLevelFma = 3 };

// Level of this processor; AVX and FMA count only when the OS saves AVX state.
int32_t ProbeProcessorLevel();

// Bytes of scratch every gemm call needs (903,168 floats).
int gemm_workspace_bytes();
// C = alpha * op(A) * op(B) + beta * C, row-major. A flag of 1 means the
// operand is used as stored, any other value transposed. Level 2 is the AVX
// family, 3 the FMA family, anything else the SSE family. Returns 0.
int gemm(int level, int transA, int transB, int M, int N, int K, float alpha, const float* A, int lda,
         const float* B, int ldb, float beta, float* C, int ldc, void* workspace);

// Weights packed once for the products C = W * X of a layer (W: M x K
// row-major, X: K x N with row stride ldx, C: M x N with row stride ldc).
// kGemmWeightsLeft packs W as the left operand; kGemmWeightsRight packs W^T
// as the right operand of the transposed product C^T = X^T * W^T, which
// wastes fewer product columns when N is small. Both give the bits of
// gemm(level, 1, 1, M, N, K, 1, W, K, X, ldx, 0, C, ldc).
enum GemmWeightLayout : int { kGemmWeightsLeft = 1, kGemmWeightsRight = 2 };
int gemm_weight_layout(int M, int N);
size_t gemm_packed_weight_bytes(int layout, int M, int K);
void gemm_pack_weights(int layout, int M, int K, const float* W, float* packed);
int gemm_packed(int level, int layout, int M, int N, int K, const float* packed, const float* X, int ldx, float* C,
                int ldc, void* workspace);

// The right operand of a product produced panel by panel straight into the
// product's packed layout: pack(context, k0, d, j0, c, tiles) writes depth
// rows [k0, k0 + d) and columns [j0, j0 + c) as the product's own packer
// would: micro-panels of 16 columns one after the other, each d rows of 16
// floats (column j0 + 16 p + x of depth row k0 + q at tiles[(p d + q) 16 + x]),
// the columns past c zero.
struct GemmPanelSource {
    void (*pack)(const void* context, int k0, int d, int j0, int c, float* tiles);
    const void* context;
};
// C = W * X with W packed (kGemmWeightsLeft) and X given by source.
int gemm_packed_source(int level, int M, int N, int K, const float* packed, const GemmPanelSource& source, float* C,
                       int ldc, void* workspace);

// y = alpha * op(A) * x + beta * y; trans 1: y[i] over row i, trans 0: over column i.
int gemv(int level, int trans, int M, int N, float alpha, const float* A, int lda, const float* x, int incx,
         float beta, float* y, int incy);
int gemv_reference(int trans, int M, int N, float alpha, const float* A, int lda, const float* x, int incx,
                   float beta, float* y, int incy);

void im2col(int channels, int height, int width, int kernel_h, int kernel_w, int pad_h, int pad_w, int stride_h,
            int stride_w, int dilation_h, int dilation_w, int out_h, int out_w, const float* image, float* columns);
// The columns [first, first + count) of the im2col matrix (output pixels in
// row-major order), as a matrix of count columns.
void im2col_columns(int channels, int height, int width, int kernel_h, int kernel_w, int pad_h, int pad_w,
                    int stride_h, int stride_w, int dilation_h, int dilation_w, int out_h, int out_w, int first,
                    int count, const float* image, float* columns);
// The im2col matrix of one image as a product source (context: an
// Im2colGeometry), so that convolution needs no column matrix.
// With phased set, image is the phase copy of im2col_phase_split (so that a
// horizontal stride reads consecutive floats).
struct Im2colGeometry {
    int channels, height, width, kernel_h, kernel_w, pad_h, pad_w, stride_h, stride_w, dilation_h, dilation_w,
        out_h, out_w;
    const float* image;
    bool phased;
};
void im2col_pack_panel(const void* geometry, int k0, int d, int j0, int c, float* tiles);
// Every image row split by column phase: the columns 0, s, 2s, ... first,
// then 1, 1 + s, ..., each row keeping its width (out: channels x height x width).
void im2col_phase_split(int channels, int height, int width, int stride, const float* image, float* out);

// data[i][j] += bias[i] (one bias per output channel).
void add_row_bias(int rows, int cols, const float* bias, float* data);
// data[i][j] += bias[j] (one bias per inner-product output).
void add_column_bias(int rows, int cols, const float* bias, float* data);

// output = max(x, 0) + slope * min(x, 0); input and output may alias.
void prelu_avx(bool channel_shared, int num, int channels, int spatial, const float* input, const float* slope,
               float* output);
void prelu_fma(bool channel_shared, int num, int channels, int spatial, const float* input, const float* slope,
               float* output);
// Elements [begin, end) of one plane of `spatial` elements, each with the bits
// prelu_avx / prelu_fma give it (so a plane may be done in pieces).
void prelu_range_avx(int spatial, int begin, int end, const float* input, float slope, float* output);
void prelu_range_fma(int spatial, int begin, int end, const float* input, float slope, float* output);

// Direct 3x3 / 5x5 stride-1 convolution of one image (C_out a multiple of 8),
// weights repacked by ConvDirectPackWeights; workspace 32-byte aligned.
void ConvDirectPackWeights(int kw, int kh, int cin, int cout, const float* raw, float* packed);
void ConvDirectAvx(int W, int H, int cin, int kw, int kh, int Wo, int Ho, int cout, int padw, int padh,
                   const float* in, const float* packed, const float* bias, float* out, void* workspace);
void ConvDirectFma(int W, int H, int cin, int kw, int kh, int Wo, int Ho, int cout, int padw, int padh,
                   const float* in, const float* packed, const float* bias, float* out, void* workspace);

// Convolution of one image straight from the image for any kernel size,
// stride and padding (dilation 1): output channels in register blocks of one
// to four vectors, summed in the order of the unfolded product, so that the
// result has the bits of im2col + gemm at the same level (2 or 3) plus the
// bias. With slopes set, PReLU follows in the same pass, with the bits of the
// PReLU kernel of that level; with relu set, ReLU.
struct ConvTilesShape {
    int W, H, cin, kw, kh, stridew, strideh, padw, padh, Wo, Ho, cout;
    const float* slopes;   // null: no PReLU
    bool sharedSlope;
    bool relu;             // x < 0 ? 0 : x instead of PReLU
};
// Vectors of the next block when `remaining` vectors of 8 channels are left.
inline int ConvTilesBlockVectors(int remaining) { return remaining == 5 ? 3 : remaining < 4 ? remaining : 4; }
// Floats of the packed weights: the output channels rounded up to 8.
size_t ConvTilesPackedFloats(int kw, int kh, int cin, int cout);
void ConvTilesPackWeights(int kw, int kh, int cin, int cout, const float* raw, float* packed);
size_t ConvTilesWorkspaceBytes(int W, int H, int cin, int padw, int padh);
void ConvTilesAvx(const ConvTilesShape& s, const float* in, const float* packed, const float* bias, float* out,
                  void* workspace);
void ConvTilesFma(const ConvTilesShape& s, const float* in, const float* packed, const float* bias, float* out,
                  void* workspace);

// Local wall clock: seconds, and milliseconds * 1000 as microseconds.
int time_of_day(int32_t stamp[2], void* ignored);

// Per-family entry points behind gemv (gemv_*.cpp).
namespace detail {
void gemv_rows_avx(int M, int N, float alpha, const float* A, const float* x, float beta, float* y);
void gemv_rows_fma(int M, int N, float alpha, const float* A, const float* x, float beta, float* y);
void gemv_cols_avx(int M, int N, float alpha, const float* A, const float* x, float beta, float* y, float* s);
void gemv_cols_fma(int M, int N, float alpha, const float* A, const float* x, float beta, float* y, float* s);
}  // namespace detail

}  // namespace vexa
