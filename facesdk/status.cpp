// Status texts, element sizes and the print convention of the engine.
#include "facesdk/status.h"

#include <cstdio>

namespace vexa {

// Turns status and element type codes into text and sizes, and prints errors to standard output.
// Codes without a case fall through to a default answer instead of failing, so PrintStatus can be
// handed any integer.
const char* StatusName(int32_t code) {
    switch (code) {
    case kSuccess: return "Success";
    case kNotSupported: return "Not supported";
    case kInvalidDevice: return "Invalid device";
    case kNullPointer: return "Null pointer";
    case kInvalidArguments: return "Invalid arguments";
    case kOutOfBound: return "Out of bound";
    case kDimensionMismatch: return "Dimension mismatch";
    case kNotPermitted: return "Operation is not permitted";
    case kAllocationFailed: return "Allocation failed";
    case kExecutionFailed: return "Execution failed";
    case kIoError: return "IO error";
    case kNotInitialized: return "Not initialized";
    case kAlreadyInitialized: return "Already initialized";
    case kOtherInternal: return "Other internal error";
    }
    return "Other undefined error";
}

// Codes sharing a case have the same width; kFloatType, 100, gives 4. The 0 for an unknown code
// makes byteSize 0 in TensorDescSet, which does not reject it.
int32_t ElementSize(int32_t type) {
    switch (type) {
    case 0: case 10: case 50: return 1;
    case 20: case 60: case 90: return 2;
    case 30: case 70: case 100: return 4;
    case 40: case 80: case 110: return 8;
    default: return 0;
    }
}

int32_t FloatTypeCode() { return kFloatType; }

// Flushed at once, so the message is not lost in the buffer if the process dies soon afterwards.
void PrintError(const char* source, int line, const std::string& message) {
    std::printf("Error: %s %d %s\n", source, line, message.c_str());
    std::fflush(stdout);
}

void PrintStatus(int line, int32_t status) {
    std::printf("Error: %d %s\n", line, StatusName(status));
    std::fflush(stdout);
}

}  // namespace vexa
