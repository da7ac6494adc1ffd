// The library timer thread: one poll() on its kick descriptor and on a
// timer descriptor that the kernel makes readable when the wall clock is set.
#include "timer.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>

namespace devlink {

namespace {
// One background thread serves a table of one-shot wake-ups: arm() fills a slot under m_ and
// starts the thread if none runs, while run() scans the table, signals what is due and sleeps in
// poll() until the nearest due time. waitUntil_ tells arm() how long that sleep lasts, so the
// thread is kicked just for an earlier time. TimeSyncRule uses no thread: due() decides, and
// check() stores the values the next decision compares with.
double steadySeconds(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}
}  // namespace

bool TimeSyncRule::due(Clock::time_point passStart, Clock::time_point now, double wall, long period) const {
    if (!checked) return true;
    const long sec = static_cast<long>(std::floor(wall));
    if (sec > lastSync + period || sec < lastSync) return true;
    const double step = wall - steadySeconds(now) - offset;
    if (step > 3.0 || step < -1.0) return true;
    return now - passStart > std::chrono::seconds(3);
}

void TimeSyncRule::check(Clock::time_point now, double wall, bool synced) {
    checked = true;
    // Refreshed on every check, synced or not, so that due() measures the step since the last
    // check and slow drift does not add up.
    offset = wall - steadySeconds(now);
    if (synced) lastSync = static_cast<long>(std::floor(wall));
}

TimeSyncRule::Clock::time_point TimeSyncRule::next(Clock::time_point now, double wall, long period) const {
    // Adds 1 because due() wants the whole second to exceed lastSync + period: with 1000 and 60
    // the target is 1061, so at wall time 1000.5 the wait is 60.5 s.
    const double left = static_cast<double>(lastSync + period + 1) - wall;
    if (left <= 0) return now;
    return now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(left));
}

LinkTimer::LinkTimer(std::size_t slots) : entries_(slots) {}

LinkTimer::~LinkTimer() {
    stop();
    if (clockFd_ >= 0) ::close(clockFd_);
}

void LinkTimer::arm(std::size_t slot, Waker* waker, Clock::time_point due) {
    if (slot >= entries_.size()) return;
    std::lock_guard lock(m_);
    entries_[slot] = Entry{waker, due};
    if (!thread_.joinable()) {
        stopping_ = false;
        waitUntil_ = Clock::time_point::max();
        thread_ = std::thread(&LinkTimer::run, this);
        return;
    }
    if (due < waitUntil_) {
        waitUntil_ = due;
        kick_.signal();
    }
}

void LinkTimer::disarm(std::size_t slot) {
    if (slot >= entries_.size()) return;
    // Both signalling loops in run() hold m_ too, so once this returns the old waker gets no
    // further signal from that arm.
    std::lock_guard lock(m_);
    entries_[slot] = Entry{};
}

void LinkTimer::stop() {
    std::thread t;
    {
        std::lock_guard lock(m_);
        if (!thread_.joinable()) return;
        stopping_ = true;
        kick_.signal();
        // Moved out so that the join runs without m_, which run() must take to see stopping_; the
        // empty thread_ also lets a later arm() start a new thread.
        t = std::move(thread_);
    }
    if (t.get_id() == std::this_thread::get_id()) t.detach();
    else t.join();
}

// Arms the clock descriptor far in the future: it never expires, it only
// reports (ECANCELED) that the wall clock was set.
void LinkTimer::watchClock() {
    if (clockFd_ < 0) clockFd_ = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (clockFd_ < 0) return;
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(INT32_MAX);
    if (::timerfd_settime(clockFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0) {
        ::close(clockFd_);
        // poll() ignores a negative descriptor, so the slots keep working without clock reports.
        clockFd_ = -1;
    }
}

void LinkTimer::run() {
    watchClock();
    for (;;) {
        int timeoutMs = -1;
        {
            std::lock_guard lock(m_);
            if (stopping_) return;
            const auto now = Clock::now();
            Clock::time_point next = Clock::time_point::max();
            for (auto& e : entries_) {
                if (!e.waker) continue;
                if (e.due <= now) {
                    e.waker->signal();
                    e = Entry{};
                } else if (e.due < next) {
                    next = e.due;
                }
            }
            waitUntil_ = next;
            if (next != Clock::time_point::max()) {
                // Rounded up, so that the wake comes at or after the due time.
                const auto us = std::chrono::duration_cast<std::chrono::microseconds>(next - now).count();
                // 1500 us gives 2 ms; a wait longer than INT_MAX ms is cut, and the next scan
                // simply waits again.
                timeoutMs = static_cast<int>(std::min<long long>((us + 999) / 1000, INT_MAX));
            }
        }
        pollfd p[2] = {{kick_.fd(), POLLIN, 0}, {clockFd_, POLLIN, 0}};
        const int r = ::poll(p, 2, timeoutMs);
        kick_.finish();
        if (r > 0 && (p[1].revents & POLLIN)) {
            std::uint64_t n;
            if (::read(clockFd_, &n, sizeof n) < 0 && errno == ECANCELED) {
                // Armed again so that the next change is reported too; the entries stay, so their
                // due times still hold.
                watchClock();
                std::lock_guard lock(m_);
                for (auto& e : entries_) {
                    if (e.waker) e.waker->signal();
                }
            }
        }
    }
}

}  // namespace devlink
