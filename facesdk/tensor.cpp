// Tensor descriptors, aligned allocation, Memory and Tensor.
#include "facesdk/tensor.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace vexa {

// Implements tensor storage in layers: descriptors record shape and strides, the aligned allocator
// supplies blocks, Memory decides when to allocate or keep a block, and Tensor ties one descriptor
// to one Memory. A Reshape sizes the Memory first and then rewrites the descriptor. The low-level
// functions return status codes, whereas Memory and Tensor print failures and carry on, so their
// callers have to look at the count or the data pointer.
int32_t TensorDescCreate(TensorDesc** out) {
    if (!out) return kNullPointer;
    auto* d = new (std::nothrow) TensorDesc{};
    if (!d) return kAllocationFailed;
    d->type = kFloatType;
    *out = d;
    return kSuccess;
}

void TensorDescRelease(TensorDesc* desc) { delete desc; }

int32_t TensorDescSet(TensorDesc* desc, int32_t type, int32_t n, const int32_t* dims, const int32_t* strides) {
    if (!desc || !dims || !strides) return kNullPointer;
    if (n < 1 || n > 4) return kDimensionMismatch;
    desc->type = type;
    desc->ndims = n;
    int64_t count = 1;
    for (int i = 0; i < n; ++i) {
        // Each stride must step over the whole inner dimension, though it may be larger to allow
        // padding. With dims 5, 3 a second stride of 8 passes and 4 is refused; with 8, count is
        // 15 but a float byteSize is 3 * 8 * 4 = 96.
        if (i > 0 && int64_t(strides[i]) < int64_t(dims[i - 1]) * strides[i - 1]) return kInvalidArguments;
        desc->dims[i] = dims[i];
        desc->strides[i] = strides[i];
        count *= dims[i];
    }
    desc->count = int32_t(count);
    const int64_t outer = int64_t(dims[n - 1]) * strides[n - 1];
    desc->byteSize = int32_t(outer * ElementSize(type));
    for (int i = n; i < 4; ++i) {
        desc->dims[i] = 1;
        desc->strides[i] = int32_t(outer);
    }
    return kSuccess;
}

int32_t TensorDescSet1D(TensorDesc* desc, int32_t type, int32_t a) {
    const int32_t dims[1] = {a}, strides[1] = {1};
    return TensorDescSet(desc, type, 1, dims, strides);
}

int32_t TensorDescSet2D(TensorDesc* desc, int32_t type, int32_t a, int32_t b) {
    const int32_t dims[2] = {a, b}, strides[2] = {1, a};
    return TensorDescSet(desc, type, 2, dims, strides);
}

int32_t TensorDescSet4D(TensorDesc* desc, int32_t type, int32_t a, int32_t b, int32_t c, int32_t d) {
    const int32_t dims[4] = {a, b, c, d}, strides[4] = {1, a, a * b, a * b * c};
    return TensorDescSet(desc, type, 4, dims, strides);
}

int32_t AlignedAlloc(void** out, size_t bytes) {
    if (!out) return kNullPointer;
    // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes become 128. A
    // request for 0 becomes 64, so a null result can only mean failure.
    const size_t rounded = (bytes + 63) / 64 * 64;
    void* p = std::aligned_alloc(64, rounded == 0 ? 64 : rounded);
    *out = p;
    return p ? kSuccess : kAllocationFailed;
}

int32_t AlignedFree(void* p) {
    std::free(p);
    return kSuccess;
}

int32_t AlignedAlloc(int32_t level, void** out, size_t bytes) {
    if (level >= 1 && level <= 4) return AlignedAlloc(out, bytes);
    if (!out) return kNullPointer;
    *out = std::malloc(bytes == 0 ? 1 : bytes);
    return *out ? kSuccess : kAllocationFailed;
}

int32_t AlignedFree(int32_t level, void* p) {
    if (level >= 1 && level <= 4) return AlignedFree(p);
    std::free(p);
    return kSuccess;
}

Memory::~Memory() { release(); }

// Frees only host storage that this object owns; a foreign pointer is just forgotten. Capacity and
// ownership are left as they were, so the caller must set them next.
void Memory::release() {
    if (data_ && owns_ && device_ == 0) VQ_CHECK(AlignedFree(data_));
    data_ = nullptr;
}

void Memory::Resize(int64_t count, int32_t device) {
    // The first Resize fixes the device. A later mismatch is reported, and the work goes on with
    // the device chosen first.
    if (device_ == -1) {
        device_ = device;
    } else if (device_ != device) {
        VQ_ERROR("tensor", "Device type does not match");
    }
    if (count < 0) count = 0;
    count_ = count;
    // Shrinking keeps the block and its contents: after 100 elements, Resize to 40 and then 80
    // allocates nothing. The data_ test matters after ShareData(nullptr), where capacity equals
    // count but there is no block.
    if (count <= capacity_ && (data_ || device_ != 0 || count == 0)) return;
    switch (device_) {
    case 0: {
        release();
        capacity_ = 0;
        void* p = nullptr;
        const int32_t s = AlignedAlloc(&p, size_t(count) * sizeof(float));
        if (s != kSuccess) {
            PrintStatus(__LINE__, s);
            data_ = nullptr;
            owns_ = true;
            // Count and capacity are both 0 now, so the next non-empty Resize tries the allocation
            // again.
            count_ = 0;
            return;
        }
        // Clears the block up to its rounded size, including the tail: 10 floats take 40 bytes and
        // 64 are zeroed.
        std::memset(p, 0, (size_t(count) * sizeof(float) + 63) / 64 * 64);
        data_ = static_cast<float*>(p);
        owns_ = true;
        capacity_ = count;
        break;
    }
    case 1:
        capacity_ = count;
        break;
    default:
        VQ_ERROR("tensor", "Unsupported device type");
        capacity_ = count;
        break;
    }
}

void Memory::ShareData(float* data) {
    // Without this test, sharing the object's own pointer would free the block and then keep using
    // it.
    if (data == data_) return;
    release();
    data_ = data;
    owns_ = false;
    // Foreign storage: its size is the caller's; the next growing Resize
    // allocates storage of our own again.
    capacity_ = count_;
}

// If creation fails, desc_ stays null, which is why every Reshape tests it before use.
Tensor::Tensor() : memory_(std::make_shared<Memory>()) { VQ_CHECK(TensorDescCreate(&desc_)); }

Tensor::~Tensor() { TensorDescRelease(desc_); }

void Tensor::Reshape(int32_t a, int32_t device) {
    device_ = device;
    memory_->Resize(a, device);
    if (desc_) VQ_CHECK(TensorDescSet1D(desc_, kFloatType, a));
}

void Tensor::Reshape(int32_t a, int32_t b, int32_t device) {
    device_ = device;
    memory_->Resize(int64_t(a) * b, device);
    if (desc_) VQ_CHECK(TensorDescSet2D(desc_, kFloatType, a, b));
}

void Tensor::Reshape(int32_t a, int32_t b, int32_t c, int32_t d, int32_t device) {
    device_ = device;
    // The limit of INT32_MAX / 4 leaves room for four bytes per float in byteSize. Signs are
    // tested one by one because two negative sizes multiply to a positive count.
    const int64_t n = int64_t(a) * b * c * d;
    // Sizes that are negative or do not fit the 32-bit descriptor give an empty tensor.
    if (a < 0 || b < 0 || c < 0 || d < 0 || n > INT32_MAX / 4) {
        VQ_ERROR("tensor", "Tensor dimensions out of range");
        a = b = c = d = 0;
    }
    memory_->Resize(int64_t(a) * b * c * d, device);
    if (desc_) VQ_CHECK(TensorDescSet4D(desc_, kFloatType, a, b, c, d));
}

void Tensor::ShareData(float* data) { memory_->ShareData(data); }

}  // namespace vexa
