// Connection upkeep and record intake against fixture terminals on loopback
// addresses of 127.0.0.0/8 (one control port for all, as on a LAN) and one
// address where nothing listens, over a real embedded database.
#include <gtest/gtest.h>

#include <QDate>
#include <atomic>
#include <map>
#include <set>

#include <Devlinka.h>

#include "base/inifile.h"
#include "base/paths.h"
#include "db/connection.h"
#include "db/schema.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/device_register.h"
#include "devices/device_table.h"
#include "devices/record_handler.h"
#include "devices/terminal_table.h"
#include "devices/upkeep.h"
#include "foundation/data/TDM.h"
#include "foundation/texts/texts.h"
#include "terminal.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"

namespace {

using namespace std::chrono_literals;

template <typename F>
bool waitFor(F f, std::chrono::milliseconds limit = 15s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (f()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return f();
}

std::string record(const std::string& id, const std::string& time) {
    return R"({"message":"record/push","data":{"personId":")" + id +
           R"(","name":"张三","personType":0,"icNum":"1","idNum":"1","time":")" + time +
           R"(","score":93,"result":1,"recordType":0,"PassType":1,"PassDirection":2,"SnapLeft":1,"SnapTop":2,)"
           R"("SnapRight":3,"SnapBottom":4,"bodyTemperature":"36.5","isFirstPush":0,"SnapFlag":"f"}})";
}

// Records handed to the seam, in order, with their ring.
class RecordingHandler : public devices::RecordHandler {
public:
    void handleRecords(std::vector<app::TDevImageCB>& batch, bool realtime) override {
        std::lock_guard lock(mutex);
        for (const app::TDevImageCB& r : batch) got.push_back({r.ip + "/" + r.record.personId + "/" + r.record.snapTime, realtime});
        ++batches;
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return got.size();
    }
    std::mutex mutex;
    std::vector<std::pair<QString, bool>> got;
    int batches = 0;
};

class Upkeep : public ::testing::Test {
protected:
    void SetUp() override {
        const QString folder = QString::fromStdString(pf.str());
        app::setProgramFolder(folder);
        const db::ConnectionSpec s = testkit::freshEmbeddedSpec(folder);
        ASSERT_FALSE(s.file.isEmpty());
        ASSERT_TRUE(c.open(s)) << c.lastError().toStdString();
        db::setSharedSpec(s);
        ctlPort = static_cast<std::uint16_t>(testkit::heldPort());
        ini::writeString(pf.ini().string(), "Device", "CtrlPort", std::to_string(ctlPort));
        testkit::usePrivatePicturePorts();
        dm = std::make_unique<TDM>();
        ASSERT_EQ(Dvk_Init(), 0);
        std::uint8_t param[128] = {1};
        Dvk_SetSdkParam(param);
        app::terminalTable().clear();
        while (app::pushedRecordRing().pop()) {
        }
        while (app::realtimeRecordRing().pop()) {
        }
        while (app::terminalStateRing().pop()) {
        }
        devices::setPagesRefresh([this] { ++refreshes; });
        devices::setRecordHandler(&handler);
    }
    void TearDown() override {
        if (login) login->stop();
        devices::setRecordHandler(nullptr);
        devices::setPagesRefresh(nullptr);
        Dvk_UNinit();
        for (auto& t : terms) t->stop();
        dm.reset();
        db::releaseThreadConnection();
    }
    devfixture::Terminal& startTerminal(const std::string& ip) {
        terms.push_back(std::make_unique<devfixture::Terminal>());
        bool up = false;
        for (int i = 0; i < 10 && !up; ++i)
            up = terms.back()->start(ctlPort, static_cast<std::uint16_t>(testkit::heldPort()), ip);
        EXPECT_TRUE(up) << ip;
        return *terms.back();
    }
    void addRow(const QString& ip, const QString& state = "离线") {
        db::Query q(c);
        q.setSql("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_State, Dev_Area, Dev_IsCW) VALUES (:ip, :name, :state, '', 1)");
        q.bind("ip", ip);
        q.bind("name", "门" + ip);
        q.bind("state", state);
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
    }
    QString rowState(const QString& ip) {
        db::Query q(c);
        q.setSql("SELECT Dev_State FROM FC_device WHERE Dev_IP = :ip");
        q.bind("ip", ip);
        return q.open() && !q.eof() ? q.fieldText("Dev_State") : "?";
    }
    // A reachable terminal whose first login timed out on a loaded machine
    // is logged in by a later pass of the worker.
    bool cameOnLine(const QString& ip) {
        return waitFor([&] { return rowState(ip) == "在线"; }, std::chrono::seconds(20));
    }
    app::TDevInfo_FirstMain entry(const QString& ip) {
        app::TDevInfo_FirstMain out;
        app::terminalTable().withEntry(ip, [&](app::TDevInfo_FirstMain& e) { out = e; });
        return out;
    }
    QString dayLog(const char* name) {
        return QString::fromStdString(testkit::readFile(
            pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() / name));
    }
    // Loads the table and logs every terminal in; waits until the first pass is done.
    void loginAll(std::chrono::milliseconds retryPause = 200ms) {
        devices::LoadDeviceTable(c);
        login = std::make_unique<devices::MyThreadIntiCamera>(demoFun, retryPause, [this] { firstPass = true; });
        login->start();
        ASSERT_TRUE(waitFor([&] { return firstPass.load(); }));
    }

    testkit::TempProgramFolder pf;
    db::Connection c{"upkeep"};
    std::uint16_t ctlPort = 0;
    std::unique_ptr<TDM> dm;
    std::vector<std::unique_ptr<devfixture::Terminal>> terms;
    TDemoFun_Unit demoFun;
    RecordingHandler handler;
    std::atomic<int> refreshes{0};
    std::atomic<bool> firstPass{false};
    std::unique_ptr<devices::MyThreadIntiCamera> login;
};

TEST_F(Upkeep, StartupLogsInReachableTerminalsAndRetriesTheUnreachableOne) {
    startTerminal("127.0.0.2");
    startTerminal("127.0.0.3");
    addRow("127.0.0.2", "在线");
    addRow("127.0.0.3");
    addRow("127.0.0.4", "在线");  // nothing listens there
    loginAll();
    // Both reachable terminals are on line once the first pass is done.
    EXPECT_EQ(rowState("127.0.0.2"), "在线");
    EXPECT_EQ(rowState("127.0.0.3"), "在线");
    EXPECT_GE(entry("127.0.0.2").LoginHandle, 0);
    EXPECT_GE(entry("127.0.0.3").LoginHandle, 0);
    EXPECT_EQ(entry("127.0.0.3").OffLineReg, 0);
    EXPECT_EQ(rowState("127.0.0.4"), "离线");
    EXPECT_EQ(entry("127.0.0.4").LoginHandle, -11);
    EXPECT_EQ(entry("127.0.0.4").DevState, "离线");
    // Retried pass after pass, with a pause between passes.
    ASSERT_TRUE(waitFor([&] { return login->retryPasses() >= 2; }));
    const auto t0 = std::chrono::steady_clock::now();
    const int p0 = login->retryPasses();
    ASSERT_TRUE(waitFor([&] { return login->retryPasses() >= p0 + 2; }));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 300ms) << "passes must pause";
    // The terminal comes up: the next pass connects it.
    startTerminal("127.0.0.4");
    ASSERT_TRUE(waitFor([&] { return rowState("127.0.0.4") == "在线"; }));
    ASSERT_TRUE(waitFor([&] { return dayLog("ConnPhone.txt").contains("重新连接摄像机完成"); }));
    EXPECT_TRUE(login->running()) << "it keeps watching for terminals to retry";
    EXPECT_GE(entry("127.0.0.4").LoginHandle, 0);
    EXPECT_GT(refreshes.load(), 0);
    EXPECT_TRUE(dayLog("DevState.txt").contains("重连摄像机成功：Dev_IP:127.0.0.4,Loginhandle:"));
    const QString conn = dayLog("ConnPhone.txt");
    EXPECT_TRUE(conn.contains("检查是否有未连接的摄像机"));
    EXPECT_TRUE(conn.contains("重新连接摄像机完成"));
}

// Every terminal of the start-up is reached; one added afterwards while it
// is powered off (-11) is retried at the worker's pace for as long as the
// worker runs and connected once it comes up.
TEST_F(Upkeep, TerminalAddedWhileUnreachableIsConnectedWhenItComesUp) {
    startTerminal("127.0.0.2");
    addRow("127.0.0.2");
    loginAll(100ms);
    ASSERT_TRUE(waitFor([&] { return dayLog("ConnPhone.txt").contains("重新连接摄像机完成"); }));
    // Added as the device page adds it, with nothing answering at its address.
    addRow("127.0.0.6");
    const std::optional<devices::DeviceRow> row = devices::deviceByIp(c, "127.0.0.6");
    ASSERT_TRUE(row);
    devices::refreshTableEntry(*row);
    ASSERT_EQ(devices::ConnectTableTerminal(demoFun, "127.0.0.6"), -11);
    const int p0 = login->retryPasses();
    ASSERT_TRUE(waitFor([&] { return login->retryPasses() >= p0 + 3; }));
    EXPECT_EQ(rowState("127.0.0.6"), "离线");
    startTerminal("127.0.0.6");
    ASSERT_TRUE(waitFor([&] { return rowState("127.0.0.6") == "在线"; }));
    EXPECT_GE(entry("127.0.0.6").LoginHandle, 0);
    EXPECT_EQ(entry("127.0.0.6").DevState, "在线");
    // The line follows the row's state.
    EXPECT_TRUE(waitFor([&] { return dayLog("DevState.txt").contains("重连摄像机成功：Dev_IP:127.0.0.6,Loginhandle:"); }));
}

// A terminal that answers the library's heartbeats but pushes no pass stays
// on line however long it is quiet; one whose link is gone is off line at
// the 61st silent tick, once.
TEST_F(Upkeep, QuietTerminalStaysOnLineAndOneWithoutLinkGoesOfflineOnce) {
    startTerminal("127.0.0.2");  // connected, answers heartbeats, sends no record
    devfixture::Terminal& gone = startTerminal("127.0.0.3");
    addRow("127.0.0.2");
    addRow("127.0.0.3");
    loginAll();
    ASSERT_TRUE(cameOnLine("127.0.0.2"));
    ASSERT_TRUE(cameOnLine("127.0.0.3"));
    gone.stop();  // its link breaks and cannot come back; no state worker runs here
    ASSERT_TRUE(waitFor([&] { return demoFun.QueryConnState(entry("127.0.0.3").LoginHandle) != 0; }));
    // Both have been silent for 60 ticks (the re-check, which resets the
    // count of a terminal it hears, comes at the 40th tick of a ticker).
    for (const char* ip : {"127.0.0.2", "127.0.0.3"})
        app::terminalTable().withEntry(ip, [](app::TDevInfo_FirstMain& e) { e.SilentTicks = 60; });
    devices::HeartbeatTicker hb(demoFun);
    const int before = refreshes;
    hb.tick(c);  // the 61st silent tick
    EXPECT_EQ(rowState("127.0.0.3"), "离线");
    EXPECT_EQ(entry("127.0.0.3").DevState, "离线");
    EXPECT_EQ(refreshes.load(), before + 1);
    EXPECT_EQ(rowState("127.0.0.2"), "在线");
    EXPECT_EQ(entry("127.0.0.2").SilentTicks, 0) << "heard through its link";
    // Twenty minutes of ticks in all (240): the quiet one stays on line.
    for (int i = 1; i < 240; ++i) {
        hb.tick(c);
        hb.waitRecheck();
    }
    EXPECT_EQ(rowState("127.0.0.2"), "在线");
    EXPECT_EQ(entry("127.0.0.2").DevState, "在线");
    EXPECT_LE(entry("127.0.0.2").SilentTicks, 61);
    const QString log = dayLog("DevState.txt");
    EXPECT_EQ(log.count("设备离线:127.0.0.3"), 1);
    EXPECT_EQ(log.count("设备离线:127.0.0.2"), 0);
    EXPECT_EQ(rowState("127.0.0.3"), "离线");
}

TEST_F(Upkeep, SilentTicksStopAtTheCap) {
    app::terminalTable().upsert("10.1.1.1", [](app::TDevInfo_FirstMain& e) {
        e.DevState = "离线";
        e.SilentTicks = 995;
    });
    app::terminalTable().upsert("10.1.1.2", [](app::TDevInfo_FirstMain& e) { e.SilentTicks = 995; });
    app::terminalTable().update([](std::vector<app::TDevInfo_FirstMain>& v) { v.back().DevIP.clear(); });
    devices::HeartbeatTicker hb(demoFun);
    for (int i = 0; i < 10; ++i) hb.tick(c);
    hb.waitRecheck();
    EXPECT_EQ(entry("10.1.1.1").SilentTicks, 1000);
    // An entry no longer in use is skipped.
    EXPECT_EQ(app::terminalTable().snapshot().back().SilentTicks, 995);
    EXPECT_FALSE(dayLog("DevState.txt").contains("10.1.1.1"));  // already off line: no second mark
}

TEST_F(Upkeep, RecheckCorrectsStatesAndSkipsDisabledRows) {
    startTerminal("127.0.0.2");
    addRow("127.0.0.2");
    loginAll();
    ASSERT_TRUE(devices::setRowState(c, "127.0.0.2", "离线"));
    addRow("127.0.0.9", "未启用");
    app::terminalTable().upsert("127.0.0.9", [](app::TDevInfo_FirstMain& e) { e.DevState = "未启用"; });
    devices::HeartbeatTicker hb(demoFun);
    hb.recheck();
    EXPECT_EQ(rowState("127.0.0.2"), "在线");
    EXPECT_EQ(rowState("127.0.0.9"), "未启用");
    const QString log = dayLog("DevState.txt");
    EXPECT_TRUE(log.contains("设备状态不一致:127.0.0.2,Dev_State1:离线,Dev_State2:在线")) << log.toStdString();
    EXPECT_FALSE(log.contains("127.0.0.9"));
}

TEST_F(Upkeep, DroppedLinkAndItsReturnReachTheRowAndThePage) {
    devfixture::Terminal& t = startTerminal("127.0.0.2");
    addRow("127.0.0.2");
    loginAll();
    ASSERT_TRUE(cameOnLine("127.0.0.2"));
    devices::ThreadDevState states;
    states.start();
    const int before = refreshes;
    t.dropConnection();
    EXPECT_TRUE(waitFor([&] { return rowState("127.0.0.2") == "离线"; }, 20s));
    EXPECT_EQ(entry("127.0.0.2").DevState, "离线");
    EXPECT_GT(refreshes.load(), before);
    // The library reconnects by itself; the event brings the row back.
    EXPECT_TRUE(waitFor([&] { return rowState("127.0.0.2") == "在线"; }, 30s));
    EXPECT_EQ(entry("127.0.0.2").DevState, "在线");
    states.stop();
}

TEST_F(Upkeep, StoredWordsStayChineseInEnglish) {
    texts::CurrentLanguage = 2;
    texts::LoadPublicTexts();
    startTerminal("127.0.0.2");
    addRow("127.0.0.2");
    addRow("127.0.0.4");
    loginAll();
    EXPECT_TRUE(cameOnLine("127.0.0.2"));
    EXPECT_EQ(rowState("127.0.0.4"), "离线");
    devices::HeartbeatTicker hb(demoFun);
    hb.recheck();  // no "inconsistent state" rewrite in English
    EXPECT_FALSE(dayLog("DevState.txt").contains("设备状态不一致:127.0.0.2"));
    devices::ThreadDevState::apply({"127.0.0.2", entry("127.0.0.2").LoginHandle, 3, 0});
    EXPECT_EQ(rowState("127.0.0.2"), "离线");
    EXPECT_EQ(devices::stateDisplay("离线"), "Offline");
    EXPECT_EQ(devices::stateDisplay("在线"), "Online");
    EXPECT_EQ(devices::stateDisplay("未启用"), "Not activated");
    texts::CurrentLanguage = 0;
    texts::LoadPublicTexts();
    EXPECT_EQ(devices::stateDisplay("在线"), "在线");
}

TEST_F(Upkeep, TerminalsBeyondTheLibrarySlotsAreLoggedAndOffline) {
    // The library has 32 slots: one connected terminal and 31 taken here
    // leave none for a second terminal.
    startTerminal("127.0.0.2");
    addRow("127.0.0.2");
    loginAll();
    ASSERT_TRUE(waitFor([&] { return dayLog("ConnPhone.txt").count("重新连接摄像机完成") == 1; }));
    std::vector<int> held;
    for (int i = 0; i < 31; ++i) held.push_back(Dvk_AddCamera(("10.0.0." + std::to_string(i + 1)).c_str()));
    ASSERT_GE(held.back(), 0);
    addRow("127.0.0.5");
    app::terminalTable().upsert("127.0.0.5", [](app::TDevInfo_FirstMain&) {});
    login->stop();
    firstPass = false;
    login = std::make_unique<devices::MyThreadIntiCamera>(demoFun, 100ms, [this] { firstPass = true; });
    login->start();
    ASSERT_TRUE(waitFor([&] { return dayLog("ConnPhone.txt").count("重新连接摄像机完成") == 2; }));
    EXPECT_EQ(entry("127.0.0.5").LoginHandle, -1);
    EXPECT_EQ(entry("127.0.0.5").DevState, "离线");
    EXPECT_EQ(rowState("127.0.0.5"), "离线");
    EXPECT_TRUE(dayLog("ConnPhone.txt").contains("设备未连接，设备库无可用连接：127.0.0.5"));
    EXPECT_GE(entry("127.0.0.2").LoginHandle, 0) << "reconnected in its own slot";
    for (int h : held) Dvk_DelCamera(h);
}

// Both rings filled before the worker wakes: every real-time record is
// handed over before any off-line one; records of no connected terminal
// and face-registration snapshots are not.
TEST_F(Upkeep, IntakeHandsRealtimeBeforeOfflineAndDropsStrays) {
    app::terminalTable().upsert("127.0.0.2", [](app::TDevInfo_FirstMain& e) { e.LoginHandle = 3; e.AutoId = 9; });
    int faces = 0;
    devices::setFaceSnapshotHook([&](const app::TDevImageCB&) { ++faces; });
    for (int i = 0; i < 60; ++i) {
        app::TDevImageCB s;
        s.handle = 3;
        s.record.personId = "off" + QString::number(i);
        ASSERT_TRUE(app::pushedRecordRing().push(s));
    }
    for (int i = 0; i < 70; ++i) {
        app::TDevImageCB s;
        s.handle = i == 5 ? 17 : 3;  // 17: no terminal
        s.record.personId = "rt" + QString::number(i);
        if (i == 6) s.record.kind[0] = 2;  // face-registration snapshot
        ASSERT_TRUE(app::realtimeRecordRing().push(s));
    }
    EXPECT_EQ(devices::ThreadDevImageCB::drainOnce(), 128u);
    devices::setFaceSnapshotHook(nullptr);
    ASSERT_EQ(handler.got.size(), 128u);
    for (std::size_t i = 0; i < 68; ++i) EXPECT_TRUE(handler.got[i].second) << i;
    for (std::size_t i = 68; i < 128; ++i) EXPECT_FALSE(handler.got[i].second) << i;
    EXPECT_EQ(handler.got[0].first, "127.0.0.2/rt0/");
    EXPECT_EQ(handler.got[68].first, "127.0.0.2/off0/");
    EXPECT_EQ(faces, 1);
}

TEST_F(Upkeep, BurstFromFourTerminalsReachesTheHandlerOnceEach) {
    const std::vector<std::string> ips = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    for (const std::string& ip : ips) {
        startTerminal(ip);
        addRow(QString::fromStdString(ip));
    }
    loginAll();
    for (const std::string& ip : ips) ASSERT_GE(entry(QString::fromStdString(ip)).LoginHandle, 0) << ip;
    devices::ThreadDevImageCB intake;
    intake.start();
    constexpr int kPerTerminal = 500;
    std::vector<std::thread> pushers;
    for (std::size_t t = 0; t < terms.size(); ++t)
        pushers.emplace_back([&, t] {
            for (int i = 0; i < kPerTerminal; ++i) {
                if (i % 2 == 0) {
                    devfixture::Terminal::OutgoingPicture p;
                    p.name = "rt";
                    p.key = static_cast<std::uint32_t>(i + 1);
                    p.time = 1767225600u + static_cast<std::uint32_t>(i);
                    p.image = {0xFF, 0xD8, 1, 0xFF, 0xD9};
                    terms[t]->pushPicture(p);
                } else {
                    terms[t]->pushRecord(record("p" + std::to_string(i), "2026-12-31 10:00:" + std::to_string(i)));
                }
            }
        });
    for (auto& p : pushers) p.join();
    EXPECT_TRUE(waitFor([&] { return handler.count() >= ips.size() * kPerTerminal; }, 60s)) << handler.count();
    std::this_thread::sleep_for(300ms);
    intake.stop();
    std::set<QString> unique;
    std::map<bool, int> perRing;
    for (const auto& [key, realtime] : handler.got) {
        unique.insert(key + (realtime ? "/rt" : "/off"));
        ++perRing[realtime];
    }
    EXPECT_EQ(handler.got.size(), ips.size() * kPerTerminal);
    EXPECT_EQ(unique.size(), handler.got.size()) << "each record once";
    EXPECT_EQ(perRing[true], static_cast<int>(ips.size() * kPerTerminal / 2));
    EXPECT_EQ(perRing[false], static_cast<int>(ips.size() * kPerTerminal / 2));
    EXPECT_LT(handler.batches, static_cast<int>(handler.got.size())) << "several records per wake";
    EXPECT_FALSE(dayLog("SDKAccept.txt").contains("队列已满"));
}

}  // namespace
