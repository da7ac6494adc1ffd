// Public interface of libvexafacesdk32: plain C functions returning status
// codes (0 success, 3 null pointer, 8 allocation failed).
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VEXA_EXPORT __attribute__((visibility("default")))

// Processor level: 3 FMA, 2 AVX, 1 SSE up to SSE4.2, 0 none of these.
VEXA_EXPORT int detect_processor_level(int* level);
// 64-byte aligned block of bytes rounded up to a multiple of 64.
VEXA_EXPORT int allocate_aligned(void** out, size_t bytes);
VEXA_EXPORT int free_aligned(void* p);

#ifdef __cplusplus
}
#endif
