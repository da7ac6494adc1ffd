// Status codes, element types and the engine's print-and-continue reporting.
#pragma once

#include <cstdint>
#include <string>

namespace vexa {

// Status codes returned by every engine, operator and face function.
enum Status : int32_t {
    kSuccess = 0,
    kNotSupported = 1,
    kInvalidDevice = 2,
    kNullPointer = 3,
    kInvalidArguments = 4,
    kOutOfBound = 5,
    kDimensionMismatch = 6,
    kNotPermitted = 7,
    kAllocationFailed = 8,
    kExecutionFailed = 9,
    kIoError = 10,
    kNotInitialized = 11,
    kAlreadyInitialized = 12,
    kOtherInternal = 255,
};

const char* StatusName(int32_t code);

// Size in bytes of an element type code; 0 for unknown codes.
int32_t ElementSize(int32_t type);
// The 32-bit float type code (100), the only type the engine computes on.
int32_t FloatTypeCode();
constexpr int32_t kFloatType = 100;

// "Error: <source> <line> <message>" on standard output.
void PrintError(const char* source, int line, const std::string& message);
// "Error: <line> <status text>" on standard output.
void PrintStatus(int line, int32_t status);

}  // namespace vexa

#define VQ_ERROR(source, message) ::vexa::PrintError(source, __LINE__, message)
// Runs a status-returning call; a failure is printed and execution goes on.
#define VQ_CHECK(call)                                     \
    do {                                                   \
        int32_t vq_status_ = (call);                       \
        if (vq_status_ != 0) ::vexa::PrintStatus(__LINE__, vq_status_); \
    } while (0)
