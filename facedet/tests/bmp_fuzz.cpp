// Fuzz target: arbitrary bytes as a bitmap file; a refusal, never a crash.
#include <cstddef>
#include <cstdint>

#include "bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    facedet::Bitmap b;
    if (facedet::DecodeBmp24(data, size, &b) && b.bgr.size() < size_t(b.width) * 3 * size_t(b.height)) __builtin_trap();
    return 0;
}
