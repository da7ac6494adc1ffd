// The request area shared with reader clients: a POSIX shared-memory object of
// 65,536 bytes with 20 request slots and a process-shared mutex that guards
// every slot access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include <pthread.h>

namespace cardreader {

inline constexpr const char* kSharedAreaName = "CVRRead_Data";
inline constexpr std::size_t kSharedAreaSize = 65536;
inline constexpr int kSlotCount = 20;
inline constexpr std::size_t kTextSize = 1028;

// Slot commands and states.
enum Command : std::int32_t { kOpenPort = 0, kClosePort = 1, kReadContent = 2, kAuthenticate = 3,
                              kReadBaseMsg = 4 };
enum SlotState : std::int32_t { kPosted = 1, kDone = 2 };

// Layout, all integers 32-bit little-endian, texts zero-terminated GBK:
//   offset   size  field
//        0      4  client-alive word (client)
//        4      4  service-up word (service: 1 running, 0 closed)
//        8   1028  the client's own area
//     1036  20 x 2068  request slots
//    42396      4  lock state (0 none, 1 being set up, 2 ready)
//    42400     40+ process-shared robust mutex
// Slot:
//        0      4  command
//        4      4  state (1 posted by the client, 2 done by the service)
//        8   1028  argument text ("|"-separated fields)
//     1036      4  result (1 success, -1 failure, 0 not applicable)
//     1040   1028  output text (the card record of a read)
#pragma pack(push, 1)
struct RequestSlot {
    std::int32_t command;
    std::int32_t state;
    char argument[kTextSize];
    std::int32_t result;
    char output[kTextSize];
};
struct AreaLayout {
    std::int32_t clientAlive;
    std::int32_t serviceUp;
    char clientArea[kTextSize];
    RequestSlot requests[kSlotCount];
    std::uint32_t lockState;
};
#pragma pack(pop)
static_assert(sizeof(RequestSlot) == 2068);
static_assert(offsetof(RequestSlot, argument) == 8);
static_assert(offsetof(RequestSlot, result) == 1036);
static_assert(offsetof(RequestSlot, output) == 1040);
static_assert(offsetof(AreaLayout, requests) == 1036);
static_assert(offsetof(AreaLayout, lockState) == 42396);
inline constexpr std::size_t kMutexOffset = 42400;
static_assert(sizeof(AreaLayout) == kMutexOffset);
static_assert(kMutexOffset + sizeof(pthread_mutex_t) <= kSharedAreaSize);

// Codes of the slot functions.
enum class AreaCode { Ok = 0, NotMapped = 1, BadSlot = 2, NotDone = 3, Busy = 4 };
const char* areaCodeText(AreaCode code);

// One mapping of the area. Any thread may call the members; slot contents are
// only touched under the area's mutex. Not copyable; unmaps when destroyed.
class SharedArea {
public:
    SharedArea() = default;
    ~SharedArea();
    SharedArea(const SharedArea&) = delete;
    SharedArea& operator=(const SharedArea&) = delete;

    // Creates the object or opens the existing one (the same either way) and
    // maps all of it. False on failure (then nothing is served).
    bool open(const std::string& name);
    void close();
    bool isOpen() const { return area_ != nullptr; }
    // Removes the name (tests and clients that own the area).
    static bool unlink(const std::string& name);

    std::int32_t clientAlive() const;
    void setClientAlive(std::int32_t value);
    std::int32_t serviceUp() const;
    void setServiceUp(std::int32_t value);

    // Service side: the lowest posted slot with its command and argument.
    struct Request {
        int slot = -1;
        std::int32_t command = 0;
        std::string argument;  // bounded copy of the argument text
    };
    std::optional<Request> takePending();
    // Stores the answer: output (when given), clears the argument's first
    // byte, the result, then state 2.
    AreaCode finish(int slot, std::int32_t result, const std::string* output);

    // Client side.
    AreaCode post(int slot, std::int32_t command, const std::string& argument);
    struct Answer {
        std::int32_t result = 0;
        std::string output;
    };
    // NotDone while the slot is not answered yet; a taken answer frees the slot.
    AreaCode takeAnswer(int slot, Answer& answer);

    // The raw layout, for tests that look at the bytes.
    AreaLayout* layout() const { return area_; }

private:
    class Lock {
    public:
        explicit Lock(pthread_mutex_t* m);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
    private:
        pthread_mutex_t* m_;
    };
    bool setUpLock();
    AreaLayout* area_ = nullptr;
    pthread_mutex_t* mutex_ = nullptr;
};

}  // namespace cardreader
