// 8-bit image operations that prepare net inputs: bilinear resize, crops,
// BGR to gray, YUV 4:2:0 to BGR, triangle affine maps, affine warp and the
// feature mask. All pixel arithmetic is integer or fixed point.
#pragma once

#include <cstdint>
#include <vector>

namespace vexa {

struct ResizePlan {
    int srcW = 0, srcH = 0, dstW = 0, dstH = 0, channels = 0;
    std::vector<int32_t> colIndex, colWeight, colNext;  // per destination column and channel
    std::vector<int32_t> rowIndex, rowWeight, rowNext;  // per destination row
};

int32_t ResizePlanCreate(int32_t level, int srcW, int srcH, int dstW, int dstH, int channels, ResizePlan** out);
int32_t ResizePlanFree(int32_t level, ResizePlan* plan);
// plan may be null: one is made for the call.
int32_t ResizeBilinear(int32_t level, const uint8_t* src, int srcW, int srcH, int srcStride, uint8_t* dst, int dstW,
                       int dstH, int dstStride, int channels, const ResizePlan* plan);
int32_t CropImage(const uint8_t* src, int srcW, int srcH, int srcStride, uint8_t* dst, int x, int y, int w, int h,
                  int dstStride, int channels);
int32_t CropSemiPlanar420(const uint8_t* src, int srcW, int srcH, int srcStride, uint8_t* dst, int x, int y, int w,
                          int h, int dstStride);
int32_t CropPlanar420(const uint8_t* src, int srcW, int srcH, int srcStride, uint8_t* dst, int x, int y, int w, int h,
                      int dstStride);
int32_t BgrToGray(int32_t level, int w, int h, const uint8_t* src, int srcStride, uint8_t* dst, int dstStride);
int32_t Yv12ToBgr(int32_t level, int w, int h, const uint8_t* src, int srcStride, uint8_t* dst, int dstStride);
int32_t I420ToBgr(int32_t level, int w, int h, const uint8_t* src, int srcStride, uint8_t* dst, int dstStride);
int32_t Nv12ToBgr(int32_t level, int w, int h, const uint8_t* src, int srcStride, uint8_t* dst, int dstStride);
int32_t Nv21ToBgr(int32_t level, int w, int h, const uint8_t* src, int srcStride, uint8_t* dst, int dstStride);

struct Point2f {
    float x, y;
};
// Forward map from the source triangle to the destination one, and its inverse (six floats each).
int32_t AffineFromTriangles(const Point2f src[3], const Point2f dst[3], float forward[6], float inverse[6]);
int32_t WarpAffine(int32_t level, const float inverse[6], const uint8_t* src, int srcW, int srcH, int srcStride,
                   uint8_t* dst, int dstW, int dstH, int dstStride, int channels);
int32_t AddFeatureMask(int32_t level, const float mask[4], int count, const float* src, float* dst);

}  // namespace vexa
