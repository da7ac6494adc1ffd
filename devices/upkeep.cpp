// Connection upkeep and record intake threads.
#include "devices/upkeep.h"

#include <algorithm>
#include <vector>

#include "base/log.h"
#include "db/connection.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/record_handler.h"
#include "devices/terminal_table.h"
#include "foundation/texts/texts.h"

namespace devices {

const QString kOnlineWord = QStringLiteral("在线");
const QString kOfflineWord = QStringLiteral("离线");
const QString kNotEnabledWord = QStringLiteral("未启用");

namespace {

std::mutex g_hookMutex;
std::atomic<TDemoFun_Unit*> g_wrapper{nullptr};
std::function<void()> g_deviceLists;                          // UI thread
std::function<void()> g_pagesRefresh;                         // guarded by g_hookMutex
std::function<void(const app::TDevImageCB&)> g_faceSnapshot;  // guarded by g_hookMutex
std::function<void(const QString&, const QString&)> g_stateEvent;  // guarded by g_hookMutex

// The intake worker takes at most this many records of one ring before it
// looks at the real-time ring again.
constexpr std::size_t kBatchLimit = 100;

QString countText(int count) { return count < 0 ? QString() : QString::number(count); }

void setEntryState(const QString& ip, const QString& state) {
    app::terminalTable().forEach([&](app::TDevInfo_FirstMain& e) {
        if (!ip.isEmpty() && e.DevIP == ip) e.DevState = state;
    });
}

}  // namespace

QString stateDisplay(const QString& stored) {
    int n = -1;
    if (stored == kOnlineWord) n = 1;
    else if (stored == kOfflineWord) n = 2;
    else if (stored == kNotEnabledWord) n = 3;
    if (n < 0) return stored;
    const QString t = texts::PublicText(n);
    return t.isEmpty() ? stored : t;
}

void setDeviceWrapper(TDemoFun_Unit* wrapper) { g_wrapper = wrapper; }

TDemoFun_Unit& deviceWrapper() {
    static TDemoFun_Unit own;
    TDemoFun_Unit* w = g_wrapper;
    return w ? *w : own;
}

void setDeviceListsRefresh(std::function<void()> hook) { g_deviceLists = std::move(hook); }

void refreshDeviceLists() {
    if (g_deviceLists) g_deviceLists();
}

void setPagesRefresh(std::function<void()> hook) {
    std::lock_guard lock(g_hookMutex);
    g_pagesRefresh = std::move(hook);
}

void refreshPages() {
    std::function<void()> hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_pagesRefresh;
    }
    if (hook) hook();
}

void setStateEventHook(std::function<void(const QString& ip, const QString& state)> hook) {
    std::lock_guard lock(g_hookMutex);
    g_stateEvent = std::move(hook);
}

void setFaceSnapshotHook(std::function<void(const app::TDevImageCB&)> hook) {
    std::lock_guard lock(g_hookMutex);
    g_faceSnapshot = std::move(hook);
}

bool setRowState(db::Connection& c, const QString& ip, const QString& state) {
    db::Query q(c);
    q.setSql("UPDATE FC_device SET Dev_State = :state WHERE Dev_IP = :ip");
    q.bind("state", state);
    q.bind("ip", ip);
    return q.execSql();
}

bool setRowPersonCount(db::Connection& c, const QString& ip, const QString& count) {
    db::Query q(c);
    q.setSql("UPDATE FC_device SET Dev_personCount = :count WHERE Dev_IP = :ip");
    q.bind("count", count);
    q.bind("ip", ip);
    return q.execSql();
}

int ConnectTableTerminal(TDemoFun_Unit& dev, const QString& ip) {
    int reg = -1;
    const int handle = app::ConnectTerminal(dev, ip, &reg);
    app::terminalTable().withEntry(ip, [&](app::TDevInfo_FirstMain& e) {
        e.LoginHandle = handle;
        e.OffLineReg = reg;
        if (handle < 0) e.DevState = kOfflineWord;
    });
    return handle;
}

void MarkConnected(TDemoFun_Unit& dev, db::Connection& c, const QString& ip, int handle) {
    const QString count = countText(dev.QueryPersonNum(handle));
    setRowState(c, ip, kOnlineWord);
    setRowPersonCount(c, ip, count);
    app::terminalTable().withEntry(ip, [&](app::TDevInfo_FirstMain& e) {
        e.DevState = kOnlineWord;
        e.PersonCount = count;
        e.SilentTicks = 0;
    });
}

// ---- start-up login ---------------------------------------------------------

MyThreadIntiCamera::MyThreadIntiCamera(TDemoFun_Unit& dev, std::chrono::milliseconds retryPause,
                                       std::function<void()> firstPassDone)
    : dev_(dev), retryPause_(retryPause), firstPassDone_(std::move(firstPassDone)) {}

MyThreadIntiCamera::~MyThreadIntiCamera() { stop(); }

void MyThreadIntiCamera::start() {
    if (thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
    }
    running_ = true;
    thread_ = std::thread(&MyThreadIntiCamera::run, this);
}

void MyThreadIntiCamera::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool MyThreadIntiCamera::pause(std::chrono::milliseconds ms) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, ms, [this] { return stop_; });
}

void MyThreadIntiCamera::run() {
    const QString log = "ConnPhone.txt";
    try {
        db::Connection* c = db::threadConnection("MyThreadIntiCamera");
        for (const app::TDevInfo_FirstMain& e : app::terminalTable().snapshot()) {
            if (e.DevIP.isEmpty()) continue;
            if (!pause(std::chrono::milliseconds(0))) break;
            if (c) setRowState(*c, e.DevIP, kOfflineWord);
            setEntryState(e.DevIP, kOfflineWord);
            if (e.LoginHandle != -1) {
                dev_.WriteLog("启动主界面时断开摄像机", log);
                if (e.LoginHandle >= 0) dev_.DisConnCamera(e.LoginHandle);
            }
            const int handle = ConnectTableTerminal(dev_, e.DevIP);
            if (handle >= 0 && c) MarkConnected(dev_, *c, e.DevIP, handle);
            // No slot left in the library (or the add refused): shown off line, not retried.
            if (handle == -1) dev_.WriteLog("设备未连接，设备库无可用连接：" + e.DevIP, log);
        }
        dev_.WriteLog("检查是否有未连接的摄像机", log);
        if (firstPassDone_) firstPassDone_();
        // Until stop(): a terminal added, edited or re-addressed while it
        // was unreachable gets -11 at any time and is retried here.
        bool waiting = true;  // some terminal was unreachable since the last "完成" line
        for (;;) {
            std::vector<QString> failed;
            for (const app::TDevInfo_FirstMain& e : app::terminalTable().snapshot())
                if (!e.DevIP.isEmpty() && e.LoginHandle == -11) failed.push_back(e.DevIP);
            if (failed.empty() && waiting) dev_.WriteLog("重新连接摄像机完成", log);
            waiting = !failed.empty();
            // A pause between passes: a terminal that refuses at once must
            // not make the worker spin.
            if (!pause(retryPause_)) break;
            if (failed.empty()) continue;
            ++passes_;
            for (const QString& ip : failed) {
                if (!pause(std::chrono::milliseconds(0))) break;
                const int handle = retryTerminal(ip);
                if (handle < 0) continue;
                if (c) MarkConnected(dev_, *c, ip, handle);
                refreshPages();
                dev_.WriteLog("重连摄像机成功：Dev_IP:" + ip + ",Loginhandle:" + QString::number(handle), "DevState.txt");
            }
        }
    } catch (const std::exception& ex) {
        dev_.WriteLog("连接摄像机异常2：" + QString::fromUtf8(ex.what()), log);
    }
    running_ = false;
}

int MyThreadIntiCamera::retryTerminal(const QString& ip) {
    int reg = -1;
    const int handle = app::ConnectTerminal(dev_, ip, &reg);
    bool kept = false;
    app::terminalTable().withEntry(ip, [&](app::TDevInfo_FirstMain& e) {
        if (e.LoginHandle != -11) return;
        kept = true;
        e.LoginHandle = handle;
        e.OffLineReg = reg;
        if (handle < 0) e.DevState = kOfflineWord;
    });
    if (kept) return handle;
    if (handle >= 0) dev_.DisConnCamera(handle);
    return -1;
}

// ---- heartbeat --------------------------------------------------------------

HeartbeatTicker::HeartbeatTicker(TDemoFun_Unit& dev) : dev_(dev) {}

HeartbeatTicker::~HeartbeatTicker() { waitRecheck(); }

void HeartbeatTicker::tick(db::Connection& c) {
    std::vector<QString> nowOffline;
    try {
        // Terminals past the silent ticks: a terminal whose link the library
        // keeps up is heard (the library's heartbeats are answered, or its
        // link breaks), so only a terminal whose link is down is off line.
        struct Silent {
            QString ip;
            int handle;
        };
        std::vector<Silent> silent;
        app::terminalTable().forEach([&](app::TDevInfo_FirstMain& e) {
            if (e.DevIP.isEmpty()) return;
            ++e.SilentTicks;
            if (e.SilentTicks <= kOfflineAfter) return;
            e.SilentTicks = std::min(e.SilentTicks, kTickCap);
            if (e.DevState != kOfflineWord) silent.push_back({e.DevIP, e.LoginHandle});
        });
        for (const Silent& t : silent) {
            const bool linkUp = t.handle >= 0 && dev_.QueryConnState(t.handle) == 0;
            app::terminalTable().withEntry(t.ip, [&](app::TDevInfo_FirstMain& e) {
                if (linkUp) {
                    e.SilentTicks = 0;
                } else if (e.DevState != kOfflineWord) {
                    e.DevState = kOfflineWord;
                    nowOffline.push_back(e.DevIP);
                }
            });
        }
        for (const QString& ip : nowOffline) {
            if (!setRowState(c, ip, kOfflineWord)) app::WriteSDKDataLog("Error10026:" + c.lastError());
            dev_.WriteLog("设备" + kOfflineWord + ":" + ip, "DevState.txt");
        }
    } catch (const std::exception& ex) {
        dev_.WriteLog("设备状态异常:" + QString::fromUtf8(ex.what()), "DevState.txt");
    }
    if (!nowOffline.empty()) refreshPages();
    if (++ticks_ < kRecheckEvery) return;
    ticks_ = 0;
    if (recheckBusy_.exchange(true)) return;  // the last re-check still runs
    if (recheck_.joinable()) recheck_.join();
    recheck_ = std::thread([this] {
        recheck();
        recheckBusy_ = false;
    });
}

void HeartbeatTicker::waitRecheck() {
    if (recheck_.joinable()) recheck_.join();
}

void HeartbeatTicker::recheck() {
    try {
        db::Connection* c = db::threadConnection("HeartbeatRecheck");
        if (!c) return;
        struct Row {
            QString ip, state, count;
        };
        std::vector<Row> rows;
        {
            db::Query q(*c);
            q.setSql("SELECT Dev_IP, Dev_State, Dev_personCount FROM FC_device WHERE Dev_State <> :off");
            q.bind("off", kNotEnabledWord);
            if (!q.open()) return;
            for (; !q.eof(); q.next())
                rows.push_back({q.fieldText("Dev_IP"), q.fieldText("Dev_State"), q.fieldText("Dev_personCount")});
        }
        const std::vector<app::TDevInfo_FirstMain> entries = app::terminalTable().snapshot();
        bool updated = false;
        for (const Row& r : rows) {
            for (const app::TDevInfo_FirstMain& e : entries) {
                if (e.DevIP.isEmpty() || e.DevIP != r.ip) continue;
                const QString count = countText(dev_.QueryPersonNum(e.LoginHandle));
                if (count != r.count) {
                    if (setRowPersonCount(*c, r.ip, count)) updated = true;
                    else dev_.WriteLog("读取人员总数异常:" + r.ip + ";" + c->lastError(), "DevState.txt");
                }
                const QString state = dev_.QueryConnState(e.LoginHandle) != 0 ? kOfflineWord : kOnlineWord;
                setEntryState(r.ip, state);
                if (state == kOnlineWord)  // heard through the library's link
                    app::terminalTable().withEntry(r.ip, [](app::TDevInfo_FirstMain& x) { x.SilentTicks = 0; });
                if (r.state != state) {
                    dev_.WriteLog("设备状态不一致:" + r.ip + ",Dev_State1:" + r.state + ",Dev_State2:" + state,
                                  "DevState.txt");
                    setRowState(*c, r.ip, state);
                    updated = true;
                    break;
                }
            }
        }
        if (updated) refreshPages();
    } catch (...) {
        // The periodic re-check fails silently; the next one tries again.
    }
}

// ---- worker loops -----------------------------------------------------------

LoopThread::~LoopThread() { stopThread(); }

void LoopThread::start() {
    if (thread_.joinable()) return;
    run_ = true;
    thread_ = std::thread([this] {
        while (run_) runOnce();
    });
}

void LoopThread::stop() { stopThread(); }

void LoopThread::stopThread() {
    run_ = false;
    if (thread_.joinable()) thread_.join();
}

ThreadDevState::~ThreadDevState() { stopThread(); }

void ThreadDevState::apply(const app::TDevState& event) {
    try {
        const QString state = event.state == 2 ? kOnlineWord : kOfflineWord;
        if (db::Connection* c = db::threadConnection("ThreadDevState")) setRowState(*c, event.ip, state);
        setEntryState(event.ip, state);
        std::function<void(const QString&, const QString&)> hook;
        {
            std::lock_guard lock(g_hookMutex);
            hook = g_stateEvent;
        }
        if (hook) hook(event.ip, state);
        refreshPages();
    } catch (...) {
        // A failed event write is dropped; the heartbeat re-check corrects the row.
    }
}

void ThreadDevState::runOnce() {
    std::optional<app::TDevState> event = app::terminalStateRing().popWait(std::chrono::milliseconds(50));
    while (event) {
        apply(*event);
        event = app::terminalStateRing().pop();
    }
}

namespace {

// Slots of one ring, at most kBatchLimit, with the terminal's IP filled in;
// records of no connected terminal are dropped, face-registration snapshots
// go to their page (and into *shown, to be acknowledged).
std::vector<app::TDevImageCB> takeBatch(app::RecordRing& ring, std::vector<app::TDevImageCB>* shown) {
    std::vector<app::TDevImageCB> batch;
    std::function<void(const app::TDevImageCB&)> faceHook;
    {
        std::lock_guard lock(g_hookMutex);
        faceHook = g_faceSnapshot;
    }
    while (batch.size() < kBatchLimit) {
        std::optional<app::TDevImageCB> slot = ring.pop();
        if (!slot) break;
        QString ip;
        int autoId = 0;
        app::terminalTable().withHandle(slot->handle, [&](app::TDevInfo_FirstMain& e) {
            ip = e.DevIP;
            autoId = e.AutoId;
        });
        if (ip.isEmpty()) continue;
        slot->ip = ip;
        if (slot->record.devAutoId == 0) slot->record.devAutoId = autoId;
        const int kind = slot->record.kind[0];
        if (kind >= 1 && kind <= 4) {
            if (faceHook) faceHook(*slot);
            slot->done = 1;
            shown->push_back(std::move(*slot));
            continue;
        }
        batch.push_back(std::move(*slot));
    }
    return batch;
}

// Hands the batch to the handler, then acknowledges to their terminals the
// pushed records it has stored (done), and the face snapshots shown.
void handOver(std::vector<app::TDevImageCB>& batch, std::vector<app::TDevImageCB>& shown, bool realtime) {
    try {
        if (!batch.empty()) recordHandler().handleRecords(batch, realtime);
    } catch (const std::exception& ex) {
        app::WriteDayLog(QString(realtime ? "实时记录处理异常:" : "脱机记录处理异常:") + QString::fromUtf8(ex.what()),
                         "SDKAccept.txt");
    } catch (...) {
        app::WriteDayLog(realtime ? "实时记录处理异常" : "脱机记录处理异常", "SDKAccept.txt");
    }
    for (const app::TDevImageCB& r : batch) app::AcknowledgeRecord(r);
    for (const app::TDevImageCB& r : shown) app::AcknowledgeRecord(r);
    shown.clear();
}

}  // namespace

ThreadDevImageCB::~ThreadDevImageCB() { stopThread(); }

std::size_t ThreadDevImageCB::drainOnce() {
    std::size_t handed = 0;
    std::vector<app::TDevImageCB> shown;
    for (;;) {
        std::vector<app::TDevImageCB> batch = takeBatch(app::realtimeRecordRing(), &shown);
        if (!batch.empty() || !shown.empty()) {
            if (!batch.empty()) app::WriteDayLog("开始实时记录:" + QString::number(batch.size()), "SDKAccept.txt");
            handed += batch.size();
            handOver(batch, shown, true);
            continue;
        }
        // Off-line records wait while real-time ones are pending.
        if (app::realtimeRecordRing().size() > 0) continue;
        batch = takeBatch(app::pushedRecordRing(), &shown);
        if (batch.empty()) {
            if (!shown.empty()) handOver(batch, shown, false);
            if (app::pushedRecordRing().size() > 0) continue;
            break;
        }
        app::WriteDayLog("开始处理脱机记录:" + QString::number(batch.size()), "SDKAccept.txt");
        handed += batch.size();
        handOver(batch, shown, false);
        app::WriteDayLog("完成脱机记录处理", "SDKAccept.txt");
    }
    return handed;
}

void ThreadDevImageCB::runOnce() {
    if (drainOnce() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace devices
