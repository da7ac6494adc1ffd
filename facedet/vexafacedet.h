// Public interface of libVexaFaceDet: is there exactly one face in a 24-bit
// BMP file held in memory, and where. Plain C functions returning int32 codes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VEXAFACEDET_EXPORT __attribute__((visibility("default")))

// Result record, 6756 bytes, little-endian:
//   0 int32 face count (1 for exactly one face, else 0)
//   4 int32 left, 8 top, 12 right, 16 bottom (pixels, top row = 0)
//  20 int32 pose 1, 24 pose 2, 28 pose 3 (truncated toward zero)
//  32 6724 bytes reserved, always zero
typedef struct FaceDetResult {
    int32_t count;
    int32_t left, top, right, bottom;
    int32_t pose[3];
    uint8_t reserved[6724];
} FaceDetResult;

// Codes: 0 success; 1 bad argument or model folder; 2 engine refused the
// models; 4 engine failed to destroy the handle; 5 not an acceptable 24-bit
// bitmap; any other value is the engine's own code.
VEXAFACEDET_EXPORT int32_t VexaFaceDetInit(void** handle, const char* modelFolder, uint32_t mode);
VEXAFACEDET_EXPORT int32_t VexaFaceDetProc(void* handle, const uint8_t* bmp, int32_t length, FaceDetResult* result);
VEXAFACEDET_EXPORT int32_t VexaFaceDetProcMany(void* handle, const uint8_t* bmp, int32_t length,
                                               FaceDetResult* result, int32_t mode);
VEXAFACEDET_EXPORT int32_t VexaFaceDetUninit(void* handle);

#ifdef __cplusplus
}
// The model files VexaFaceDetInit reads from the model folder.
inline constexpr const char* kVexaFaceDetModelFiles[4] = {"VexaFDN.bin", "VexaFDM.bin", "VexaFAN.bin", "VexaFAM.bin"};
static_assert(sizeof(FaceDetResult) == 6756);
static_assert(offsetof(FaceDetResult, left) == 4 && offsetof(FaceDetResult, pose) == 20 &&
              offsetof(FaceDetResult, reserved) == 32);
#endif
