// The library timer, the thread wakers, the queue wake-ups and the
// time-sync rule of the control threads.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <thread>

#include "comm.h"
#include "timer.h"

using namespace devlink;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

bool readable(const Waker& w, int waitMs) {
    pollfd p{w.fd(), POLLIN, 0};
    return ::poll(&p, 1, waitMs) == 1;
}

Message msg(std::uint32_t id) {
    Message m;
    m.set(0, id, nullptr, 0);
    return m;
}

}  // namespace

TEST(DevlinkWaker, SignalAlwaysNotifyOnlyWhileWaiting) {
    Waker w;
    ASSERT_GE(w.fd(), 0);
    w.notify();
    EXPECT_FALSE(readable(w, 0)) << "nobody waits: no write";
    w.prepare();
    w.notify();
    EXPECT_TRUE(readable(w, 0));
    w.finish();
    EXPECT_FALSE(readable(w, 0)) << "finish consumes the wake-up";
    w.signal();
    w.signal();
    EXPECT_TRUE(readable(w, 0)) << "a signal stays until the sleeper drains it";
    w.finish();
    EXPECT_FALSE(readable(w, 0));
}

TEST(DevlinkWaker, QueueWakesOnPushAndOnRoom) {
    Waker onPush, onRoom;
    MsgQueue q(2);
    q.setWakers(&onPush, &onRoom);
    onPush.prepare();
    onRoom.prepare();
    ASSERT_TRUE(q.push(msg(1)));
    EXPECT_TRUE(readable(onPush, 0));
    onPush.finish();
    onPush.prepare();
    ASSERT_TRUE(q.push(msg(2)));
    EXPECT_TRUE(readable(onPush, 0));
    EXPECT_FALSE(q.push(msg(3))) << "full";
    EXPECT_FALSE(readable(onRoom, 0));
    Message out;
    ASSERT_TRUE(q.pop(out));
    EXPECT_EQ(out.h.msgId, 1u);
    EXPECT_TRUE(readable(onRoom, 0)) << "a full queue got room";
    onRoom.finish();
    onRoom.prepare();
    ASSERT_TRUE(q.pop(out));
    EXPECT_FALSE(readable(onRoom, 0)) << "it was not full";
    ASSERT_TRUE(q.push(msg(4)));
    ASSERT_TRUE(q.push(msg(5)));
    q.clear();
    EXPECT_TRUE(readable(onRoom, 0)) << "clearing a full queue makes room";
    EXPECT_TRUE(q.empty());
}

TEST(DevlinkLinkTimer, WakesAtTheDueTimeNotBefore) {
    LinkTimer timer(4);
    Waker a, b;
    const auto t0 = Clock::now();
    timer.arm(0, &a, t0 + 60ms);
    timer.arm(1, &b, t0 + 10s);
    ASSERT_TRUE(readable(a, 5000));
    EXPECT_GE(Clock::now(), t0 + 60ms);
    a.finish();
    EXPECT_FALSE(readable(a, 100)) << "one wake-up per arm";

    // A re-arm replaces the earlier due time, also with an earlier one.
    const auto t1 = Clock::now();
    timer.arm(1, &b, t1 + 30ms);
    ASSERT_TRUE(readable(b, 5000));
    EXPECT_GE(Clock::now(), t1 + 30ms);
    EXPECT_LT(Clock::now(), t1 + 5s);
    b.finish();

    // Disarmed: no wake-up.
    timer.arm(2, &a, Clock::now() + 400ms);
    timer.disarm(2);
    EXPECT_FALSE(readable(a, 800));

    // A due time already passed wakes at once; stop, then arm again.
    timer.stop();
    timer.arm(3, &a, Clock::now() - 1s);
    EXPECT_TRUE(readable(a, 5000));
}

TEST(DevlinkTimeSyncRule, FirstCheckPeriodClockStepsAndStalls) {
    const auto base = Clock::now();
    const double steady0 = std::chrono::duration<double>(base.time_since_epoch()).count();
    const double wall0 = 1767225600.25;   // wall clock at base
    auto wallAt = [&](Clock::time_point t, double step) {
        return wall0 + (std::chrono::duration<double>(t.time_since_epoch()).count() - steady0) + step;
    };
    TimeSyncRule r;
    EXPECT_TRUE(r.due(base, base, wall0, 60)) << "first check";
    r.check(base, wall0, true);
    EXPECT_EQ(r.lastSync, 1767225600);

    struct Case {
        const char* what;
        std::chrono::milliseconds after;   // steady time since the sync
        double step;                       // wall clock set by this many seconds
        std::chrono::milliseconds held;    // how long the pass had run
        bool due;
    };
    const Case cases[] = {
        {"within the period", 30s, 0, 0ms, false},
        {"period not over in whole seconds", 60s, 0, 0ms, false},
        {"period over", 61s, 0, 0ms, true},
        {"set back an hour", 5s, -3600, 0ms, true},
        {"set back two seconds", 5s, -2, 0ms, true},
        {"set back half a second", 5s, -0.5, 0ms, false},
        {"set forward two seconds", 5s, 2, 0ms, false},
        {"set forward five seconds", 5s, 5, 0ms, true},
        {"stalled pass", 5s, 0, 3500ms, true},
        {"short pass", 5s, 0, 2000ms, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimeSyncRule k = r;
        const auto now = base + c.after;
        k.check(now - 1s, wallAt(now - 1s, 0), false);   // the check one second earlier
        EXPECT_EQ(k.due(now - c.held, now, wallAt(now, c.step), 60), c.due);
    }

    // The next sync falls when the period has run out in whole seconds.
    const auto next = r.next(base, wall0, 60);
    EXPECT_GE(next - base, 60s);
    EXPECT_LE(next - base, 61s);
    EXPECT_EQ(r.next(base + 70s, wallAt(base + 70s, 0), 60), base + 70s) << "overdue: now";
    r.reset();
    EXPECT_TRUE(r.due(base + 1s, base + 1s, wallAt(base + 1s, 0), 60)) << "after a reset, as the first check";
}
