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

// When a device's control thread sends the time-sync message (period > 0).
// Checked on every pass; a sync is due at the first check, once the period
// has run out in whole seconds of the wall clock, when the wall clock was set
// (its distance to the steady clock changed by more than 1 s back or 3 s
// forward; a suspend counts as forward), or when the pass was held up more
// than 3 s (a stall). Times: steady clock points and wall-clock seconds.
struct TimeSyncRule {
    using Clock = std::chrono::steady_clock;
    bool checked = false;
    long lastSync = 0;    // whole wall seconds of the last sync
    double offset = 0;    // wall minus steady seconds at the last check

    void reset() { checked = false; }
    bool due(Clock::time_point passStart, Clock::time_point now, double wall, long period) const;
    void check(Clock::time_point now, double wall, bool synced);
    // The steady time when the period runs out (now when it has).
    Clock::time_point next(Clock::time_point now, double wall, long period) const;
};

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
