// In-memory decoder of 24-bit BMP files into packed top-down BGR rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace facedet {

struct Bitmap {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bgr;  // width * 3 bytes a row, top row first
};

// true when the bytes are a 24-bit bitmap of at least one pixel whose every
// header field fits the buffer; the pixels are copied out.
bool DecodeBmp24(const uint8_t* bytes, size_t length, Bitmap* out);

}  // namespace facedet
