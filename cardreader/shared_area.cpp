// The shared request area: mapping, lock set-up and slot access.
#include "cardreader/shared_area.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cardreader {
namespace {

std::string objectName(const std::string& name) { return "/" + name; }

// Lock word: 0 none, 2 ready; any other value: being set up (1, then 3, 5, ...
// for each take-over of an abandoned set-up).
enum : std::uint32_t { kLockNone = 0, kLockSettingUp = 1, kLockReady = 2 };

// A 32-bit word of the area at `offset`. Every word the atomics touch lies on
// a 4-byte boundary of the page-aligned mapping; reached through the packed
// layout the compiler could not know that (and would call a library).
template <typename T>
T* wordAt(void* area, std::size_t offset) {
    static_assert(sizeof(T) == 4);
    return reinterpret_cast<T*>(static_cast<char*>(area) + offset);
}
std::uint32_t* lockWord(AreaLayout* a) { return wordAt<std::uint32_t>(a, offsetof(AreaLayout, lockState)); }
std::int32_t* stateWord(AreaLayout* a, int slot) {
    return wordAt<std::int32_t>(a, offsetof(AreaLayout, requests) + sizeof(RequestSlot) * static_cast<std::size_t>(slot) +
                                       offsetof(RequestSlot, state));
}
static_assert(offsetof(AreaLayout, lockState) % 4 == 0 && offsetof(AreaLayout, requests) % 4 == 0 &&
              sizeof(RequestSlot) % 4 == 0 && offsetof(RequestSlot, state) % 4 == 0);

}  // namespace

const char* areaCodeText(AreaCode code) {
    switch (code) {
    case AreaCode::Ok: return "ok";
    case AreaCode::NotMapped: return "shared memory not mapped";
    case AreaCode::BadSlot: return "slot number out of range";
    case AreaCode::NotDone: return "request not answered yet";
    case AreaCode::Busy: return "slot holds a request";
    }
    return "unknown code";
}

SharedArea::~SharedArea() { close(); }

bool SharedArea::open(const std::string& name) {
    close();
    if (name.empty() || name.find('/') != std::string::npos) return false;
    const int fd = ::shm_open(objectName(name).c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 ||
        (st.st_size < static_cast<off_t>(kSharedAreaSize) &&
         ::ftruncate(fd, static_cast<off_t>(kSharedAreaSize)) != 0)) {
        ::close(fd);
        return false;
    }
    void* p = ::mmap(nullptr, kSharedAreaSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) return false;
    area_ = static_cast<AreaLayout*>(p);
    mutex_ = reinterpret_cast<pthread_mutex_t*>(static_cast<char*>(p) + kMutexOffset);
    if (!setUpLock()) {
        close();
        return false;
    }
    return true;
}

// The first process that finds no lock sets it up; the others wait for it.
// A set-up that stays unfinished for a second was abandoned (its process died
// half way): one waiter takes it over by moving the word to a value of its own.
bool SharedArea::setUpLock() {
    std::uint32_t expected = kLockNone;
    bool mine = __atomic_compare_exchange_n(lockWord(area_), &expected, kLockSettingUp, false,
                                            __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
    std::uint32_t seen = expected;
    auto since = std::chrono::steady_clock::now();
    while (!mine) {
        const std::uint32_t now = __atomic_load_n(lockWord(area_), __ATOMIC_ACQUIRE);
        if (now == kLockReady) return true;
        if (now == kLockNone) {  // a set-up that failed gave the word back
            std::uint32_t none = kLockNone;
            mine = __atomic_compare_exchange_n(lockWord(area_), &none, kLockSettingUp, false, __ATOMIC_ACQ_REL,
                                               __ATOMIC_ACQUIRE);
            continue;
        }
        if (now != seen) {  // another set-up began: its second starts now
            seen = now;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since >= std::chrono::seconds(1)) {
            std::uint32_t old = seen;
            const std::uint32_t next = (seen | 1u) + 2u;  // odd: never none or ready
            mine = __atomic_compare_exchange_n(lockWord(area_), &old, next, false, __ATOMIC_ACQ_REL,
                                               __ATOMIC_ACQUIRE);
            seen = old;
            since = std::chrono::steady_clock::now();
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
        pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
        const int rc = pthread_mutex_init(mutex_, &attr);
        pthread_mutexattr_destroy(&attr);
        if (rc != 0) {
            __atomic_store_n(lockWord(area_), kLockNone, __ATOMIC_RELEASE);
            return false;
        }
        __atomic_store_n(lockWord(area_), kLockReady, __ATOMIC_RELEASE);
        return true;
    }
}

void SharedArea::close() {
    if (area_) ::munmap(area_, kSharedAreaSize);
    area_ = nullptr;
    mutex_ = nullptr;
}

bool SharedArea::unlink(const std::string& name) {
    return ::shm_unlink(objectName(name).c_str()) == 0;
}

SharedArea::Lock::Lock(pthread_mutex_t* m) : m_(m) {
    // A holder that died leaves the mutex usable again.
    if (pthread_mutex_lock(m_) == EOWNERDEAD) pthread_mutex_consistent(m_);
}
SharedArea::Lock::~Lock() { pthread_mutex_unlock(m_); }

std::int32_t SharedArea::clientAlive() const {
    return area_ ? __atomic_load_n(wordAt<std::int32_t>(area_, offsetof(AreaLayout, clientAlive)), __ATOMIC_ACQUIRE) : 0;
}
void SharedArea::setClientAlive(std::int32_t value) {
    if (area_) __atomic_store_n(wordAt<std::int32_t>(area_, offsetof(AreaLayout, clientAlive)), value, __ATOMIC_RELEASE);
}
std::int32_t SharedArea::serviceUp() const {
    return area_ ? __atomic_load_n(wordAt<std::int32_t>(area_, offsetof(AreaLayout, serviceUp)), __ATOMIC_ACQUIRE) : 0;
}
void SharedArea::setServiceUp(std::int32_t value) {
    if (area_) __atomic_store_n(wordAt<std::int32_t>(area_, offsetof(AreaLayout, serviceUp)), value, __ATOMIC_RELEASE);
}

std::optional<SharedArea::Request> SharedArea::takePending() {
    if (!area_) return std::nullopt;
    Lock lock(mutex_);
    for (int i = 0; i < kSlotCount; ++i) {
        RequestSlot& s = area_->requests[i];
        if (s.state != kPosted) continue;
        Request r;
        r.slot = i;
        r.command = s.command;
        r.argument.assign(s.argument, ::strnlen(s.argument, kTextSize));
        return r;
    }
    return std::nullopt;
}

AreaCode SharedArea::finish(int slot, std::int32_t result, const std::string* output) {
    if (!area_) return AreaCode::NotMapped;
    if (slot < 0 || slot >= kSlotCount) return AreaCode::BadSlot;
    Lock lock(mutex_);
    RequestSlot& s = area_->requests[slot];
    if (output) {
        const std::size_t n = std::min(output->size(), kTextSize - 1);
        std::memcpy(s.output, output->data(), n);
        s.output[n] = '\0';
    }
    s.argument[0] = '\0';
    s.result = result;
    __atomic_store_n(stateWord(area_, slot), static_cast<std::int32_t>(kDone), __ATOMIC_RELEASE);
    return AreaCode::Ok;
}

AreaCode SharedArea::post(int slot, std::int32_t command, const std::string& argument) {
    if (!area_) return AreaCode::NotMapped;
    if (slot < 0 || slot >= kSlotCount) return AreaCode::BadSlot;
    Lock lock(mutex_);
    RequestSlot& s = area_->requests[slot];
    if (s.state == kPosted) return AreaCode::Busy;
    s.command = command;
    const std::size_t n = std::min(argument.size(), kTextSize - 1);
    std::memcpy(s.argument, argument.data(), n);
    s.argument[n] = '\0';
    s.result = 0;
    s.output[0] = '\0';
    __atomic_store_n(stateWord(area_, slot), static_cast<std::int32_t>(kPosted), __ATOMIC_RELEASE);
    return AreaCode::Ok;
}

AreaCode SharedArea::takeAnswer(int slot, Answer& answer) {
    if (!area_) return AreaCode::NotMapped;
    if (slot < 0 || slot >= kSlotCount) return AreaCode::BadSlot;
    Lock lock(mutex_);
    RequestSlot& s = area_->requests[slot];
    if (s.state != kDone) return AreaCode::NotDone;
    answer.result = s.result;
    answer.output.assign(s.output, ::strnlen(s.output, kTextSize));
    s.state = 0;
    return AreaCode::Ok;
}

}  // namespace cardreader
