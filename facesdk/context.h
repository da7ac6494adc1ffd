// The compute context handed from the net to every layer and operator.
#pragma once

#include <cstdint>

namespace vexa {

struct ComputeContext {
    int32_t value = 0;  // given at net construction; no operator reads it
    int32_t level = 0;  // ProcessorLevel, fixed at creation
};

int32_t ComputeContextCreate(ComputeContext** out, int32_t value);
int32_t ComputeContextRelease(ComputeContext* ctx);
int32_t ProcessorLevelProbe(int32_t* level);

}  // namespace vexa
