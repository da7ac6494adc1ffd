// 24-bit BMP decoding with every header field checked against the buffer.
#include "bmp.h"

#include <cstring>
#include <new>

namespace facedet {

namespace {
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Largest pixel buffer accepted (bytes), far beyond any photo.
constexpr uint64_t kMaxPixelBytes = uint64_t(1) << 30;
}  // namespace

bool DecodeBmp24(const uint8_t* b, size_t length, Bitmap* out) {
    if (!b || !out || length <= 54) return false;
    if ((b[0] != 'B' && b[0] != 'b') || (b[1] != 'M' && b[1] != 'm')) return false;
    const uint64_t offset = u32(b + 10);
    const int32_t width = int32_t(u32(b + 18));
    const int32_t height = int32_t(u32(b + 22));
    const uint16_t bpp = u16(b + 28);
    const uint64_t areaSize = u32(b + 34);
    if (bpp != 24) return false;
    if (uint64_t(length) != offset + areaSize) return false;
    // Top-down (negative height) and negative widths are not supported; an
    // empty picture is refused at once (a width of 0 would make every row
    // empty and let a huge height cost a loop the buffer does not pay for).
    if (width <= 0 || height <= 0) return false;
    const uint64_t row = (uint64_t(width) * 3 + 3) / 4 * 4;
    const uint64_t packed = uint64_t(width) * 3 * uint64_t(height);
    if (packed > kMaxPixelBytes) return false;
    // The pixel area must hold every stored row inside the given bytes: with
    // rows of 4 bytes or more, the copy costs no more than the buffer.
    if (offset < 54 || offset + row * uint64_t(height) > uint64_t(length)) return false;
    try {
        out->bgr.assign(packed == 0 ? 1 : size_t(packed), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    out->width = width;
    out->height = height;
    for (int32_t i = 0; i < height; ++i)
        std::memcpy(out->bgr.data() + size_t(i) * size_t(width) * 3, b + offset + uint64_t(height - 1 - i) * row,
                    size_t(width) * 3);
    return true;
}

}  // namespace facedet
