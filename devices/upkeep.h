// Connection upkeep of the terminals and the record intake thread: the
// start-up login worker (MyThreadIntiCamera), the heartbeat tick with its
// periodic re-check, the state worker (ThreadDevState) that writes the
// library's connect and disconnect events into FC_device, and the record
// intake worker (ThreadDevImageCB) that empties the record rings into the
// record handler.
//
// State words: FC_device.Dev_State and the table's DevState always hold the
// Chinese words below, whatever the operator's language; pages translate
// them for display only (stateDisplay).
//
// Threads: every worker opens its own database connection
// (db::threadConnection); the heartbeat tick runs on the UI thread with the
// connection it is given. Page refreshes go through the hook that the shell
// installs, which hands them to the UI thread.
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "devices/intake.h"

class TDemoFun_Unit;

namespace db {
class Connection;
}

namespace devices {

extern const QString kOnlineWord;      // "在线"
extern const QString kOfflineWord;     // "离线"
extern const QString kNotEnabledWord;  // "未启用"
// The stored word in the interface language (unknown words as they are).
QString stateDisplay(const QString& stored);

// The wrapper the pages and workers use: the shell's, or one of the module's
// own until the shell installs it.
void setDeviceWrapper(TDemoFun_Unit* wrapper);
TDemoFun_Unit& deviceWrapper();

// Refresh of the other pages' device lists after the register changed (the
// shell's UpdateDevInfo). UI thread.
void setDeviceListsRefresh(std::function<void()> hook);
void refreshDeviceLists();

// Refresh of the device-state and device pages after a state change. The
// hook is called on any thread; the shell's hook posts to the UI thread.
void setPagesRefresh(std::function<void()> hook);
void refreshPages();

// Told of every connect / disconnect event after the device table took it
// (the shell updates the visitor terminal list with it). State worker thread.
void setStateEventHook(std::function<void(const QString& ip, const QString& state)> hook);

// Shows a face-registration snapshot (record kinds 1 to 4) in the page that
// asked for it; without a hook the snapshot is dropped. Intake thread.
void setFaceSnapshotHook(std::function<void(const app::TDevImageCB&)> hook);

// Row writes by IP (parameters bound); false on a database error.
bool setRowState(db::Connection& c, const QString& ip, const QString& state);
bool setRowPersonCount(db::Connection& c, const QString& ip, const QString& count);

// Connects the terminal of a table entry (ConnectTerminal) and stores the
// handle and the off-line registration code in the entry; the handle, -1
// when the library has no free slot or refused the add, -11 when the
// connection failed.
int ConnectTableTerminal(TDemoFun_Unit& dev, const QString& ip);
// Marks a connected terminal on line in the row and the entry and stores
// its person count (empty when the query fails).
void MarkConnected(TDemoFun_Unit& dev, db::Connection& c, const QString& ip, int handle);

// Start-up login: connects every entry of the table once, then retries the
// failed ones (-11) pass after pass with `retryPause` between passes, for
// as long as it runs: an entry that gets -11 later (added, edited or
// re-addressed while unreachable) is retried too, until stop() is called.
// `firstPassDone` runs on the worker after the first pass (the shell clears
// its start-up busy flag there).
class MyThreadIntiCamera {
public:
    MyThreadIntiCamera(TDemoFun_Unit& dev, std::chrono::milliseconds retryPause, std::function<void()> firstPassDone);
    ~MyThreadIntiCamera();  // stop()
    void start();
    void stop();
    bool running() const { return running_; }
    int retryPasses() const { return passes_; }

private:
    void run();
    bool pause(std::chrono::milliseconds ms);  // false when stopped meanwhile
    // Connects the entry of ip if it is still at -11; a handle that no entry
    // wants any more (edited, deleted or connected meanwhile) is closed.
    int retryTerminal(const QString& ip);

    TDemoFun_Unit& dev_;
    std::chrono::milliseconds retryPause_;
    std::function<void()> firstPassDone_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;  // guarded by mutex_
    std::atomic<bool> running_{false};
    std::atomic<int> passes_{0};
};

// The 5 s heartbeat: tick() is the timer's work (UI thread); every 40th
// tick the re-check runs on a thread of its own (skipped while the previous
// one still runs). SilentTicks counts ticks since the terminal was last
// heard: a pass, or its link found up (the library keeps the link only while
// the terminal answers its heartbeats). A terminal past kOfflineAfter silent
// ticks whose link is down is marked off line, once.
class HeartbeatTicker {
public:
    static constexpr int kOfflineAfter = 60;  // silent ticks tolerated
    static constexpr int kTickCap = 1000;
    static constexpr int kRecheckEvery = 40;

    explicit HeartbeatTicker(TDemoFun_Unit& dev);
    ~HeartbeatTicker();  // waits for a running re-check
    void tick(db::Connection& c);
    // The re-check on the calling thread with its own connection: person
    // counts and link states of every terminal not "未启用".
    void recheck();
    void waitRecheck();
    int tickCount() const { return ticks_; }

private:
    TDemoFun_Unit& dev_;
    int ticks_ = 0;  // UI thread
    std::thread recheck_;
    std::atomic<bool> recheckBusy_{false};
};

// A worker loop with a run flag, stopped and joined by stop().
class LoopThread {
public:
    virtual ~LoopThread();
    void start();
    void stop();
    bool running() const { return run_; }

protected:
    virtual void runOnce() = 0;  // one pass; returns after at most ~50 ms idle
    void stopThread();           // for the destructors of subclasses
    std::atomic<bool> run_{false};

private:
    std::thread thread_;
};

// Empties the control-state ring into FC_device and the table.
class ThreadDevState : public LoopThread {
public:
    ~ThreadDevState() override;
    // Writes one event (state 2 connected, anything else disconnected).
    static void apply(const app::TDevState& event);

protected:
    void runOnce() override;
};

// Empties the real-time ring, then the off-line ring, and hands each
// drained batch to the installed record handler.
class ThreadDevImageCB : public LoopThread {
public:
    ~ThreadDevImageCB() override;
    // Drains what is waiting (real-time first); the number of records handed over.
    static std::size_t drainOnce();

protected:
    void runOnce() override;
};

}  // namespace devices
