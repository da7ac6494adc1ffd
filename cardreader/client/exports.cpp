// libCardovan.so: the reader client library that programs load to reach the
// ID-card reader service. It posts requests into the service's shared
// memory ("CVRRead_Data", or the name in CARDOVAN_SHARED_MEMORY when the
// library is loaded) and hands back the service's answers.
//
//   int OpenPort(int n)              posts "open port"; the service's result
//                                    (1 success, -1 failure), 0 when the
//                                    service has not answered yet
//   int ReadBaseMsg(int n, char* buf) posts "read base message" with reader
//                                    number n; 1 with the card record copied
//                                    into buf (zero-terminated, at most 1028
//                                    bytes; buf must hold 2048), otherwise no
//                                    new card (0 not answered yet, -1 failed,
//                                    -2 no shared memory)
//
// A request that the service has not answered within a short wait stays
// posted; the next call of the same kind takes its answer, so a reader that
// waits for a card never holds the caller. The library marks the client
// alive from loading to the end of the process; the service ends when the
// word is cleared.
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "cardreader/shared_area.h"

#define CARDOVAN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using cardreader::AreaCode;
using cardreader::SharedArea;

// Slots this library uses, one per request kind.
constexpr int kReadSlot = 18;
constexpr int kOpenSlot = 19;
constexpr auto kAnswerWait = std::chrono::milliseconds(100);  // the caller is a UI thread

struct Client {
    std::mutex m;
    SharedArea area;
    bool readPending = false;  // guarded by m
    bool openPending = false;

    Client() {
        const char* env = std::getenv("CARDOVAN_SHARED_MEMORY");
        const std::string name = env && *env ? env : cardreader::kSharedAreaName;
        if (area.open(name)) area.setClientAlive(1);
    }
    ~Client() {
        if (area.isOpen()) area.setClientAlive(0);
    }

    // Posts when nothing is pending, then waits a little for the answer.
    int request(int slot, bool& pending, std::int32_t command, const std::string& argument, std::string* output) {
        if (!area.isOpen()) return -2;
        if (!pending) {
            if (area.post(slot, command, argument) != AreaCode::Ok) return 0;
            pending = true;
        }
        const auto end = std::chrono::steady_clock::now() + kAnswerWait;
        for (;;) {
            SharedArea::Answer a;
            if (area.takeAnswer(slot, a) == AreaCode::Ok) {
                pending = false;
                if (output) *output = a.output;
                return a.result;
            }
            if (std::chrono::steady_clock::now() >= end) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

Client& client() {
    static Client c;
    return c;
}

// Announces the client as soon as the library is loaded, so that a service
// started right after the binding keeps running.
__attribute__((constructor)) void announce() { client(); }

}  // namespace

CARDOVAN_EXPORT int OpenPort(int n) {
    try {
        Client& c = client();
        std::lock_guard<std::mutex> lock(c.m);
        return c.request(kOpenSlot, c.openPending, cardreader::kOpenPort, std::to_string(n), nullptr);
    } catch (...) {
        return -1;
    }
}

CARDOVAN_EXPORT int ReadBaseMsg(int n, char* buffer) {
    if (!buffer) return -1;
    try {
        Client& c = client();
        std::lock_guard<std::mutex> lock(c.m);
        std::string record;
        const int r = c.request(kReadSlot, c.readPending, cardreader::kReadBaseMsg, std::to_string(n), &record);
        if (r != 1) return r;
        const std::size_t len = std::min(record.size(), cardreader::kTextSize - 1);
        std::memcpy(buffer, record.data(), len);
        buffer[len] = '\0';
        return 1;
    } catch (...) {
        return -1;
    }
}
