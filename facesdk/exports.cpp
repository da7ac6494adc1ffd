// Every exported function of libvexafacesdk32.
#include "facesdk/vexafacesdk.h"

#include "facesdk/context.h"
#include "facesdk/status.h"
#include "facesdk/tensor.h"

extern "C" {

int detect_processor_level(int* level) {
    try {
        if (!level) return vexa::kNullPointer;
        int32_t l = 0;
        const int32_t s = vexa::ProcessorLevelProbe(&l);
        *level = l;
        return s;
    } catch (...) {
        return vexa::kOtherInternal;
    }
}

int allocate_aligned(void** out, size_t bytes) {
    if (!out) return vexa::kNullPointer;
    return vexa::AlignedAlloc(out, bytes);
}

int free_aligned(void* p) { return vexa::AlignedFree(p); }

}  // extern "C"
