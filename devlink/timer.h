// The library's one timer: wakes each device's control thread when its next
// heartbeat, time sync or reconnect is due, and every control thread when
// the wall clock is set.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "comm.h"

namespace devlink {

class LinkTimer {
public:
    using Clock = std::chrono::steady_clock;

    explicit LinkTimer(std::size_t slots);
    ~LinkTimer();
    LinkTimer(const LinkTimer&) = delete;
    LinkTimer& operator=(const LinkTimer&) = delete;

    // Signals waker once at due (or at once when due has passed); replaces
    // an earlier arm of the same slot. Starts the timer thread when needed.
    void arm(std::size_t slot, Waker* waker, Clock::time_point due);
    void disarm(std::size_t slot);
    // Ends the timer thread; a later arm starts it again.
    void stop();

private:
    struct Entry {
        Waker* waker = nullptr;
        Clock::time_point due{};
    };
    void run();
    void watchClock();

    std::mutex m_;
    std::vector<Entry> entries_;
    Clock::time_point waitUntil_ = Clock::time_point::max();
    Waker kick_;
    std::thread thread_;
    bool stopping_ = false;
    int clockFd_ = -1;
};

}  // namespace devlink
