// A pushed record is acknowledged to its terminal only once its FC_InOut row
// is committed: a handler that stores nothing lets nothing be acknowledged;
// a program killed in the middle of a burst and started again stores every
// record exactly once (the terminal sends again what it was not
// acknowledged); a link dropped in a burst is restored within seconds with
// nothing lost or stored twice.
#include <gtest/gtest.h>

#include <QDir>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "base/inifile.h"
#include "base/paths.h"
#include "db/connection.h"
#include "devices/record_handler.h"
#include "foundation/data/TDM.h"
#include "foundation/data/basic_settings.h"
#include "intake_fixture.h"
#include "records/pass_intake.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

template <typename F>
bool waitUntil(F f, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (f()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return f();
}

// Takes every batch and stores nothing.
class StoresNothing : public devices::RecordHandler {
public:
    void handleRecords(std::vector<app::TDevImageCB>& batch, bool) override { seen += batch.size(); }
    std::atomic<std::size_t> seen{0};
};

TEST(Acknowledgements, NothingIsAcknowledgedThatWasNotStored) {
    rectest::Site site(false);
    ASSERT_TRUE(site.ok()) << site.error();
    app::setBasicSettings(app::BasicSettings{});
    StoresNothing nothing;
    devices::setRecordHandler(&nothing);
    ASSERT_TRUE(site.addTerminals(1, 0)) << site.error();
    devfixture::Terminal& term = site.terminal(0);
    term.attachFtp(&site.ftp(0));
    site.startDrain();
    devfixture::Terminal::Passes p;
    p.count = 20;
    p.firstTime = 1798675200;
    ASSERT_EQ(term.pushPasses(p), 20);
    ASSERT_TRUE(waitUntil([&] { return nothing.seen >= 20; }, 10s));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(term.ackCount(), 0u) << "taken but not stored";
    // The handler that stores: every record then gets its acknowledgement.
    records::PassIntake intake(nullptr);
    devices::setRecordHandler(&intake);
    p.firstTime += 100;
    ASSERT_EQ(term.pushPasses(p), 20);
    EXPECT_TRUE(waitUntil([&] { return term.ackCount() >= 20; }, 10s)) << term.ackCount();
    EXPECT_EQ(site.count("SELECT COUNT(*) AS n FROM FC_InOut"), 20);
    site.stopDrain();
    devices::setRecordHandler(nullptr);
}

// A link dropped while a backlog of pushed records waits: the break is seen
// and the link restored at once (a reconnect about once a second, each try
// blocking up to the 3 s connect time-out; 10 s leaves room for a loaded
// machine, against the 18-56 s of a loop that stops reading behind a full
// report queue); every record is stored exactly once.
// The pass handler at about 40 passes a second: a backlog of seconds forms
// behind it (the ring, the library's report queue, the byte stream), as
// behind a busy database.
class SlowIntake : public devices::RecordHandler {
public:
    void handleRecords(std::vector<app::TDevImageCB>& batch, bool realtime) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(25) * batch.size());
        inner.handleRecords(batch, realtime);
    }
    records::PassIntake inner{nullptr};
};

TEST(Acknowledgements, LinkDroppedInABurstIsBackAtOnceAndNothingIsLostOrStoredTwice) {
    rectest::Site site(false);
    ASSERT_TRUE(site.ok()) << site.error();
    app::setBasicSettings(app::BasicSettings{});
    SlowIntake intake;
    devices::setRecordHandler(&intake);
    ASSERT_TRUE(site.addTerminals(1, 0)) << site.error();
    devfixture::Terminal& term = site.terminal(0);
    term.attachFtp(&site.ftp(0));
    term.setResendUnacknowledged(true);
    site.startDrain();
    constexpr int kPushes = 500;
    devfixture::Terminal::Passes p;
    p.persons = {"d1", "d2", "d3", "d4", "d5"};
    p.count = kPushes;
    p.firstTime = 1798675200;
    p.jpeg = rectest::jpegBytes(320, 240, 0x4080C0);
    ASSERT_EQ(term.pushPasses(p), kPushes);
    ASSERT_TRUE(waitUntil([&] { return term.ackCount() >= 20; }, 20s));
    // A heartbeat while the backlog waits: its echo stands behind the
    // backlog in the byte stream, so the exchange lasts as long as the backlog.
    const int beats = term.received(0xFFFFFFFE);
    ASSERT_TRUE(waitUntil([&] { return term.received(0xFFFFFFFE) > beats; }, 15s));
    std::this_thread::sleep_for(200ms);
    ASSERT_GT(term.unacknowledged(), 100u) << "a backlog when the link drops";
    const int before = term.connections();
    const auto dropped = std::chrono::steady_clock::now();
    term.dropControlLinks();  // the control link goes; the picture link says nothing
    ASSERT_TRUE(waitUntil([&] { return term.connections() > before; }, 30s));
    const auto back = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - dropped);
    EXPECT_LT(back.count(), 10000) << "connected again after " << back.count() << " ms";
    EXPECT_TRUE(waitUntil([&] { return term.unacknowledged() == 0; }, 60s)) << term.unacknowledged();
    EXPECT_TRUE(site.waitRows(kPushes, 10000));
    std::this_thread::sleep_for(300ms);
    site.stopDrain();
    devices::setRecordHandler(nullptr);
    EXPECT_EQ(site.count("SELECT COUNT(*) AS n FROM FC_InOut"), kPushes);
    EXPECT_EQ(site.count("SELECT COUNT(*) AS n FROM (SELECT DISTINCT IO_PersonId, IO_snaptime FROM FC_InOut) x"),
              kPushes);
    EXPECT_EQ(site.count("SELECT COUNT(*) AS n FROM FC_InOut WHERE IO_snapPicPath = ''"), 0);
}

pid_t spawnChild(const std::string& folder, const std::string& ip) {
    std::string program = VQ_RECORDS_KILL_CHILD;
    std::string f = folder, a = ip;
    char* argv[] = {program.data(), f.data(), a.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

void killChild(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The program killed with SIGKILL in the middle of a burst of 500 pushed
// records, then started again: the terminal sends again what it was not
// acknowledged, and every record is stored exactly once.
TEST(KillDuringIntake, EveryPushedRecordIsStoredExactlyOnce) {
    testkit::TempProgramFolder pf;
    const QString folder = QString::fromStdString(pf.str());
    app::setProgramFolder(folder);
    const std::string ip = "127.0.0.40";
    devfixture::Terminal term;
    devfixture::FtpServer ftp;
    int ctlPort = 0;
    for (int i = 0; i < 10 && ctlPort == 0; ++i) {
        const int port = testkit::heldPort();
        if (term.start(static_cast<std::uint16_t>(port), static_cast<std::uint16_t>(testkit::heldPort()), ip))
            ctlPort = port;
    }
    ASSERT_NE(ctlPort, 0);
    bool ftpUp = false;
    for (int i = 0; i < 10 && !ftpUp; ++i) ftpUp = ftp.start(static_cast<std::uint16_t>(testkit::heldPort()), ip);
    ASSERT_TRUE(ftpUp);
    term.attachFtp(&ftp);
    term.setResendUnacknowledged(true);
    ini::writeString(pf.ini().string(), "Device", "CtrlPort", std::to_string(ctlPort));
    testkit::usePrivatePicturePorts();
    {
        TDM dm;
        dm.My_procedure_ChuShiHuaDataBase();
        ASSERT_TRUE(DbConnected);
        db::Query q(dm.ADOConn1);
        q.setSql("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_InOut, Dev_State, Dev_IsCW) "
                 "VALUES (:ip, '门1', '一号楼', '入口', '离线', 0)");
        q.bind("ip", QString::fromStdString(ip));
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
        dm.DataModuleDestroy();
    }
    constexpr int kPushes = 500;
    pid_t child = spawnChild(pf.str(), ip);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(waitUntil([&] { return term.received(0x00023004) >= 1; }, 30s)) << "the child registered for pushes";
    // The burst: 500 passes over about 2.5 s, so that the kill falls in it.
    const std::vector<std::uint8_t> jpeg = rectest::jpegBytes(320, 240, 0x804020);
    std::thread burst([&] {
        for (int i = 0; i < kPushes; ++i) {
            devfixture::Terminal::Passes p;
            p.persons = {"k" + std::to_string(i % 4)};
            p.firstTime = 1798675200 + i;
            p.jpeg = jpeg;
            term.pushPasses(p);
            std::this_thread::sleep_for(5ms);
        }
    });
    // Killed once part of the burst is acknowledged, while more is on its way.
    const bool some = waitUntil([&] { return term.ackCount() >= 60; }, 60s);
    killChild(child);
    burst.join();
    ASSERT_TRUE(some) << term.ackCount();
    const std::size_t ackedBeforeKill = term.ackCount();
    EXPECT_LT(ackedBeforeKill, static_cast<std::size_t>(kPushes)) << "killed in the burst";
    ASSERT_GT(term.unacknowledged(), 0u);
    const int registrations = term.received(0x00023004);
    child = spawnChild(pf.str(), ip);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(waitUntil([&] { return term.received(0x00023004) > registrations; }, 30s));
    EXPECT_TRUE(waitUntil([&] { return term.unacknowledged() == 0; }, 120s)) << term.unacknowledged();
    std::this_thread::sleep_for(500ms);
    killChild(child);

    db::Connection c("kill-check");
    db::ConnectionSpec spec;
    spec.engine = db::Engine::Embedded;
    spec.file = folder + "Data/DravikData.db";
    ASSERT_TRUE(c.open(spec)) << c.lastError().toStdString();
    auto count = [&](const QString& sql) {
        db::Query q(c);
        q.setSql(sql);
        return q.open() && !q.eof() ? q.fieldInt("n") : -1;
    };
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_InOut"), kPushes);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM (SELECT DISTINCT IO_PersonId, IO_snaptime FROM FC_InOut) x"), kPushes);
    c.close();
}

}  // namespace
