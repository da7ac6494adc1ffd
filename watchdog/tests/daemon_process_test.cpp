// The VexaDaemon program itself, copied into a temporary program folder with
// a stand-in main program: one copy per session, the stop command, and a
// restart that touches only the programs of its own folder.
#include "base/inifile.h"
#include "testing/testkit.h"
#include "watchdog/watchdog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

template <typename F>
bool waitFor(F done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

// A program folder with the watchdog and a stand-in "Vardeliq"; its own
// runtime folder, so the single-instance lock is private to the test.
struct DaemonFolder {
    testkit::TempProgramFolder pf;
    fs::path runtime = pf.path() / "run";
    explicit DaemonFolder(int probePort, int intervalMs) {
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        fs::copy_file(testkit::buildProgramFolder() / "VexaDaemon", pf.path() / "VexaDaemon");
        fs::copy_file(VQ_STANDIN_PROGRAM, pf.path() / "Vardeliq");
        ini::writeStrings(pf.ini().string(), "Con",
                          {{"ServerPort", std::to_string(probePort)}, {"Intval", std::to_string(intervalMs)}});
    }
    ~DaemonFolder() { watchdog::KillTask("Vardeliq", q(pf.path())); }
    QProcessEnvironment env() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("XDG_RUNTIME_DIR", q(runtime));
        return e;
    }
    void start(QProcess& p) const {
        p.setProcessEnvironment(env());
        p.setWorkingDirectory(q(pf.path()));
        p.start(q(pf.path() / "VexaDaemon"), {});
    }
    std::string log() const {
        return testkit::readFile(
            watchdog::DaemonLogPath(QString::fromStdString(pf.str()), QDateTime::currentDateTime()).toStdString());
    }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    std::string runFlag() const { return ini::readString(pf.ini().string(), "Con", "RunFlag", "0"); }
    int starts() const {
        return QString::fromStdString(testkit::readFile(pf.path() / "started.log")).split('\n', Qt::SkipEmptyParts).size();
    }
};

// Ends a process the test started, whatever happened.
struct Ended {
    QProcess& p;
    ~Ended() {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
};

}  // namespace

TEST(DaemonProcess, OneCopyAndTheStopCommand) {
    const testkit::RefusingPort closed;
    DaemonFolder f(closed.port(), 3600000);  // no probe during the test
    QProcess first;
    const Ended endFirst{first};
    f.start(first);
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return f.logged("TFrmVexaDaemonMain.FormCreate() end"); }, 10000)) << f.log();

    // A second copy says so and ends; the first goes on.
    QProcess second;
    const Ended endSecond{second};
    f.start(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_NE(QString::fromUtf8(second.readAllStandardError()).indexOf("守护程序已经启动 !"), -1);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(QString::fromStdString(f.log()).count("FormCreate() begin"), 1);

    // RunFlag "2": the flag is reset and the watchdog ends within seconds.
    ini::writeString(f.pf.ini().string(), "Con", "RunFlag", "2");
    ASSERT_TRUE(first.waitForFinished(5000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(f.runFlag(), "0");
    EXPECT_TRUE(f.logged("接收到主程序关闭指令"));
    EXPECT_EQ(f.starts(), 0);  // the main program was never touched
}

// Ends the stand-ins started under a folder, whatever happened.
struct StandInsEnded {
    fs::path folder;
    ~StandInsEnded() { watchdog::KillTask("Vardeliq", q(folder)); }
};

TEST(DaemonProcess, RestartTouchesOnlyTheProgramsOfItsFolder) {
    const testkit::RefusingPort closed;  // nothing answers the probe
    DaemonFolder f(closed.port(), 300);
    // The same program name in another folder: not this watchdog's business.
    testkit::TempProgramFolder other;
    const StandInsEnded endOther{other.path()};
    fs::copy_file(VQ_STANDIN_PROGRAM, other.path() / "Vardeliq");
    qint64 outsider = 0, inside = 0;
    ASSERT_TRUE(QProcess::startDetached(q(other.path() / "Vardeliq"), {"60"}, q(other.path()), &outsider));
    ASSERT_TRUE(QProcess::startDetached(q(f.pf.path() / "Vardeliq"), {"60"}, q(f.pf.path()), &inside));
    ASSERT_TRUE(waitFor([&] { return f.starts() == 1; }, 5000));

    QProcess daemon;
    const Ended endDaemon{daemon};
    f.start(daemon);
    ASSERT_TRUE(daemon.waitForStarted(10000));
    // The probe fails: RunFlag "1", the own main program ended and started again.
    ASSERT_TRUE(waitFor([&] { return f.starts() >= 2; }, 15000)) << f.log();
    EXPECT_EQ(f.runFlag(), "1");
    EXPECT_TRUE(f.logged("失败, 将重启服务端"));
    // Each restarted copy lives until the next failed probe, 300 ms later,
    // then none runs for the 3 s pause: wait for one that runs.
    QList<qint64> running;
    EXPECT_TRUE(waitFor([&] {
        running = watchdog::FindProcessIdsUnder("Vardeliq", q(f.pf.path()));
        return !running.isEmpty();
    }, 10000));
    EXPECT_FALSE(running.contains(inside));
    EXPECT_EQ(watchdog::FindProcessIdsUnder("Vardeliq", q(other.path())), QList<qint64>{outsider});

    ini::writeString(f.pf.ini().string(), "Con", "RunFlag", "2");
    EXPECT_TRUE(daemon.waitForFinished(10000));
}
