// Tensor descriptors, 64-byte aligned memory, reference-counted storage and tensors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "facesdk/status.h"

namespace vexa {

// Twelve 32-bit fields; dims innermost first (width, height, channels, batch).
// Dimensions beyond ndims are 1 with stride dims[n-1] * strides[n-1].
struct TensorDesc {
    int32_t dims[4];
    int32_t strides[4];
    int32_t byteSize;  // dims[n-1] * strides[n-1] * element size
    int32_t ndims;     // 1..4
    int32_t count;     // product of the first ndims dims
    int32_t type;      // element type code
};
static_assert(sizeof(TensorDesc) == 48);

int32_t TensorDescCreate(TensorDesc** out);
void TensorDescRelease(TensorDesc* desc);
int32_t TensorDescSet(TensorDesc* desc, int32_t type, int32_t n, const int32_t* dims, const int32_t* strides);
int32_t TensorDescSet1D(TensorDesc* desc, int32_t type, int32_t a);
int32_t TensorDescSet2D(TensorDesc* desc, int32_t type, int32_t a, int32_t b);
int32_t TensorDescSet4D(TensorDesc* desc, int32_t type, int32_t a, int32_t b, int32_t c, int32_t d);

// Rounds bytes up to a multiple of 64 and allocates on a 64-byte boundary.
int32_t AlignedAlloc(void** out, size_t bytes);
int32_t AlignedFree(void* p);
// Level form: levels 1..4 use the aligned forms, any other level plain malloc/free.
int32_t AlignedAlloc(int32_t level, void** out, size_t bytes);
int32_t AlignedFree(int32_t level, void* p);

// Float storage shared by tensors. Device -1 until first use; 0 host, 1 no storage.
class Memory {
public:
    Memory() = default;
    ~Memory();
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    // Sets the element count; grows (zero-filled, old contents dropped) only
    // when the count exceeds the capacity.
    void Resize(int64_t count, int32_t device);
    // Points the memory at foreign storage, which it will never release.
    void ShareData(float* data);

    int64_t count() const { return count_; }
    int64_t capacity() const { return capacity_; }
    float* data() const { return data_; }
    int32_t device() const { return device_; }
    bool owns() const { return owns_; }

private:
    void release();
    int64_t count_ = 0;
    int64_t capacity_ = 0;
    float* data_ = nullptr;
    int32_t device_ = -1;
    bool owns_ = true;
};

class Tensor {
public:
    Tensor();
    ~Tensor();
    Tensor(const Tensor&) = delete;
    Tensor& operator=(const Tensor&) = delete;

    void Reshape(int32_t a, int32_t device);
    void Reshape(int32_t a, int32_t b, int32_t device);
    void Reshape(int32_t a, int32_t b, int32_t c, int32_t d, int32_t device);
    void ShareData(float* data);

    void SetName(const std::string& name) { name_ = name; }
    std::string name() const { return name_; }
    float* data() const { return memory_->data(); }
    TensorDesc* desc() const { return desc_; }
    int32_t device() const { return device_; }
    int64_t count() const { return memory_->count(); }
    const std::shared_ptr<Memory>& memory() const { return memory_; }

private:
    std::shared_ptr<Memory> memory_;
    TensorDesc* desc_ = nullptr;
    int32_t device_ = -1;
    std::string name_;
};

using TensorPtr = std::shared_ptr<Tensor>;

}  // namespace vexa
