// Watchdog: address check, probe against a real 127.0.0.1 listener, restart
// of a stand-in main program, stop command, nightly close and the log.
#include "base/inifile.h"
#include "testing/testkit.h"
#include "watchdog/watchdog.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using watchdog::Watchdog;

namespace {

// A listening socket on 127.0.0.1 with a port of its own.
class Listener {
public:
    // Port 0 lets the system choose a free port; another value binds that port again. The socket
    // is already listening when the constructor returns, so a probe can connect even before the
    // thread reaches accept().
    explicit Listener(int port = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        // Reads back the port really bound, which is the only way to learn it after asking for
        // port 0.
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Accepts and drops every connection, as the main program does.
        thread_ = std::thread([fd = fd_] {
            // Runs until accept() fails, which the destructor brings about.
            for (;;) {
                const int c = ::accept(fd, nullptr, nullptr);
                if (c < 0) return;
                ::close(c);
            }
        });
    }
    // The order matters: shutdown() wakes the blocked accept(), join() waits for the thread, and
    // only then is the descriptor closed, so its number cannot be reused while the thread still
    // holds it.
    ~Listener() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// The core gets its time as an argument, so tests can place a probe or step at any moment without
// waiting.
QDateTime at(const char* text) { return QDateTime::fromString(text, "yyyy-MM-dd hh:mm:ss"); }

// The date of `now` selects the log file. A file that cannot be opened gives an empty list, so the
// caller's check fails on the missing lines.
QStringList logLines(const testkit::TempProgramFolder& pf, const QDateTime& now) {
    QFile f(watchdog::DaemonLogPath(QString::fromStdString(pf.str()), now));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The stand-in main program copied into the program folder as "Vardeliq".
struct StandIn {
    explicit StandIn(const testkit::TempProgramFolder& pf) : folder(QString::fromStdString(pf.str())) {
        // Throws if the file is already there, so a folder takes one StandIn.
        fs::copy_file(VQ_STANDIN_PROGRAM, pf.path() / "Vardeliq");
    }
    // Works by name and folder, so it also ends copies that the watchdog under test started, even
    // when an ASSERT leaves the test early.
    ~StandIn() { watchdog::KillTask("Vardeliq", folder); }
    // Returns once one pid is in started.log, so later counts include this first copy. Meant for
    // the first start in a folder: with an older line in the log the wait would end at once.
    qint64 start() {
        qint64 pid = 0;
        QProcess::startDetached(folder + "Vardeliq", {}, folder, &pid);
        waitStarted(1);
        return pid;
    }
    QStringList started() const {
        QFile f(folder + "started.log");
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    bool waitStarted(int count) const {
        // At most 100 waits of 50 ms, about 5 s, reading the log anew each time.
        for (int i = 0; i < 100 && started().size() < count; ++i) QThread::msleep(50);
        return started().size() >= count;
    }
    // Has to end with a slash, since file names are appended directly.
    QString folder;
};

// Running and not a zombie.
bool alive(qint64 pid) {
    // An ended process keeps its /proc entry until its parent collects it, so the existence of the
    // file is not enough and the state letter is checked.
    QFile st("/proc/" + QString::number(pid) + "/stat");
    if (!st.open(QIODevice::ReadOnly)) return false;
    const QByteArray s = st.readAll();
    // The line reads "pid (name) state ...", and the name may itself contain a bracket, so the
    // last one counts. In "42 (a) Z 1" it is at index 5 and the state at index 7.
    const qsizetype close = s.lastIndexOf(')');
    return close > 0 && s.size() > close + 2 && s[close + 2] != 'Z';
}

// Ending and starting are real but confined to `folder`; only the pause is left out, so a restart
// does not cost the test 3 s.
watchdog::Hooks scopedHooks(const QString& folder) {
    watchdog::Hooks h;
    h.sleep = [](int) {};
    h.kill = [folder](const QString& name) { return watchdog::KillTask(name, folder); };
    h.startMain = [folder]() { return watchdog::StartMainProgram(folder); };
    return h;
}

// A missing key reads as "0" too, so an expected "0" also covers a flag that was never written.
std::string runFlag(const testkit::TempProgramFolder& pf) {
    return ini::readString(pf.ini().string(), "Con", "RunFlag", "0");
}

}  // namespace

TEST(WatchdogAddress, Ipv4Check) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {{"127.0.0.1", true},  {"255.255.255.255", true}, {"10.0.0.300", false}, {"10.0.1", false},
                 {"localhost", false}, {"1.2.3.4.5", false},      {"1..2.3", false},     {"1.2.3.1234", false},
                 {"", false},          {"1.2.3.a", false},        {" 1.2.3.4", false},   {"01.002.3.4", true}};
    for (const auto& c : cases) EXPECT_EQ(watchdog::IsIPv4Text(c.text), c.ok) << c.text;
}

TEST(WatchdogProbe, ConnectsToListenerAndFailsOnClosedPort) {
    Listener l;
    // Starts non-empty to show that a successful probe clears the text.
    QString err = "x";
    EXPECT_TRUE(watchdog::TestServer("127.0.0.1", l.port(), &err));
    EXPECT_TRUE(err.isEmpty());
    const testkit::RefusingPort closed;
    EXPECT_FALSE(watchdog::TestServer("127.0.0.1", closed.port(), &err));
    EXPECT_FALSE(err.isEmpty());
}

TEST(WatchdogProbe, SuccessLinesAreThinnedInTheLogButNotInTheMemo) {
    testkit::TempProgramFolder pf;
    Listener l;
    watchdog::Settings s;
    s.serverPort = l.port();
    int kills = 0;
    watchdog::Hooks h;
    // Counts the call and reports success; the count has to stay 0, as a live server must not lead
    // to a kill.
    h.kill = [&](const QString&) { return ++kills, true; };
    Watchdog w(QString::fromStdString(pf.str()), s, h);
    const QDateTime now = at("2026-03-04 10:00:00");
    // Ten successes with the same time stamp give ten memo lines but only two log lines.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(w.probe(now), Watchdog::ProbeResult::Alive);
    EXPECT_EQ(w.memo().size(), 10);
    const QStringList lines = logLines(pf, now);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "[2026-03-04 10:00:00] 连接端口" + QString::number(l.port()) + "成功");
    EXPECT_EQ(w.memo()[0], lines[0]);
    EXPECT_EQ(kills, 0);
    EXPECT_EQ(runFlag(pf), "0");
    EXPECT_TRUE(QFile::exists(QString::fromStdString((pf.path() / "LOG" / "20260304" / "DaemonLog_260304.log").string())));
}

TEST(WatchdogProbe, MemoOverFiveHundredLinesIsClearedFirst) {
    testkit::TempProgramFolder pf;
    Listener l;
    watchdog::Settings s;
    s.serverPort = l.port();
    Watchdog w(QString::fromStdString(pf.str()), s, {});
    const QDateTime now = at("2026-03-04 10:00:00");
    // The size is checked before a line is added: probe 501 finds 500 lines, which is not over the
    // limit, and makes 501. The next one finds 501, clears them and leaves only its own line.
    for (int i = 0; i < 501; ++i) w.probe(now);
    EXPECT_EQ(w.memo().size(), 501);
    w.probe(now);
    EXPECT_EQ(w.memo().size(), 1);
}

TEST(WatchdogProbe, InvalidAddressStopsWithoutAnyAction) {
    testkit::TempProgramFolder pf;
    for (const char* ip : {"10.0.0.300", "10.0.1", "abc.def.gh.ij"}) {
        watchdog::Settings s;
        s.serverIp = ip;
        int calls = 0;
        watchdog::Hooks h;
        // Both hooks share one counter, so a single check shows that nothing was ended or started.
        h.kill = [&](const QString&) { return ++calls, true; };
        h.startMain = [&] { return ++calls, true; };
        Watchdog w(QString::fromStdString(pf.str()), s, h);
        EXPECT_EQ(w.probe(at("2026-03-04 10:00:00")), Watchdog::ProbeResult::InvalidIp) << ip;
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(w.memo().isEmpty());
    }
    EXPECT_EQ(runFlag(pf), "0");
}

// Takes one restart through with real processes: a first failure that is only noted, then a second
// that sets the flag, ends the old copy and starts a new one.
TEST(WatchdogRestart, FailedProbeMarksRunFlagEndsAndStartsTheMainProgram) {
    testkit::TempProgramFolder pf;
    StandIn standIn(pf);
    const qint64 first = standIn.start();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(alive(first));
    watchdog::Settings s;
    const testkit::RefusingPort closed;
    s.serverPort = closed.port();
    Watchdog w(standIn.folder, s, scopedHooks(standIn.folder));
    // The first failure is only noted: nothing is touched yet.
    const QDateTime first_ = at("2026-03-04 09:59:55");
    EXPECT_EQ(w.probe(first_), Watchdog::ProbeResult::FailedOnce);
    EXPECT_EQ(runFlag(pf), "0");
    EXPECT_TRUE(alive(first));
    // With the default interval of 60000 ms the confirming probe comes after 5 s; the next test
    // shows that a shorter interval of 800 ms is used as it is.
    EXPECT_EQ(w.retryDelayMs(), 5000);
    // The second in a row restarts.
    const QDateTime now = at("2026-03-04 10:00:00");
    EXPECT_EQ(w.probe(now), Watchdog::ProbeResult::Restarted);
    EXPECT_EQ(runFlag(pf), "1");
    EXPECT_FALSE(alive(first));
    ASSERT_TRUE(standIn.waitStarted(2));
    // Entry 0 is the copy started by the test, entry 1 the one the watchdog started.
    EXPECT_TRUE(alive(standIn.started()[1].toLongLong()));
    const QString port = QString::number(s.serverPort);
    const QString failed = "连接端口" + port + "失败, 将重启服务端";
    ASSERT_EQ(w.memo().size(), 2);
    EXPECT_EQ(w.memo()[0], "[2026-03-04 09:59:55] 连接端口" + port + "失败, 稍后再试");
    EXPECT_EQ(w.memo()[1], "[2026-03-04 10:00:00] " + failed);
    const QStringList lines = logLines(pf, now);
    EXPECT_TRUE(lines.contains("[2026-03-04 10:00:00] " + failed));
    // The stamp is the probe's time plus the 3 s pause. The core adds it itself, since the sleep
    // hook here does nothing.
    EXPECT_TRUE(lines.contains("[2026-03-04 10:00:03] 启动Vardeliq begin"));
    EXPECT_TRUE(lines.contains("[2026-03-04 10:00:03] 启动Vardeliq end"));
    // Both failed probes leave a line with the connection error, and both fall on the same day's
    // file.
    EXPECT_EQ(lines.filter("TestServer() error:").size(), 2);
}

// A failure between successes never restarts: only two in a row do.
TEST(WatchdogRestart, ASingleFailureBetweenSuccessesRestartsNothing) {
    testkit::TempProgramFolder pf;
    StandIn standIn(pf);
    const qint64 pid = standIn.start();
    auto listener = std::make_unique<Listener>(testkit::heldPort());  // bound again below
    watchdog::Settings s;
    s.serverPort = listener->port();
    s.intervalMs = 800;
    Watchdog w(standIn.folder, s, scopedHooks(standIn.folder));
    const QDateTime now = at("2026-03-04 10:00:00");
    EXPECT_EQ(w.retryDelayMs(), 800);
    for (int round = 0; round < 3; ++round) {
        // Closes the port, so the next probe is refused.
        listener.reset();
        EXPECT_EQ(w.probe(now), Watchdog::ProbeResult::FailedOnce) << round;
        listener = std::make_unique<Listener>(s.serverPort);
        // Had the port not been bound again, the listener would report another one and the probe
        // below would test nothing.
        ASSERT_EQ(listener->port(), s.serverPort);
        // The success wipes out the noted failure. Three failures in all therefore never become
        // two in a row.
        EXPECT_EQ(w.probe(now), Watchdog::ProbeResult::Alive) << round;
    }
    EXPECT_EQ(runFlag(pf), "0");
    EXPECT_TRUE(alive(pid));
    EXPECT_EQ(standIn.started().size(), 1);
}

// Ending a program that does not run must not hold up the restart.
TEST(WatchdogRestart, MainProgramNotRunningIsStarted) {
    testkit::TempProgramFolder pf;
    StandIn standIn(pf);
    watchdog::Settings s;
    const testkit::RefusingPort closed;
    s.serverPort = closed.port();
    Watchdog w(standIn.folder, s, scopedHooks(standIn.folder));
    EXPECT_EQ(w.probe(at("2026-03-04 09:59:55")), Watchdog::ProbeResult::FailedOnce);
    EXPECT_EQ(w.probe(at("2026-03-04 10:00:00")), Watchdog::ProbeResult::Restarted);
    EXPECT_EQ(runFlag(pf), "1");
    EXPECT_TRUE(standIn.waitStarted(1));
}

TEST(WatchdogRestart, PendingStopCommandIsNotOverwritten) {
    testkit::TempProgramFolder pf;
    StandIn standIn(pf);
    const qint64 pid = standIn.start();
    // Written before the probes: a restart would set the flag to "1" and so lose the command.
    ini::writeString(pf.ini().string(), "Con", "RunFlag", "2");
    watchdog::Settings s;
    const testkit::RefusingPort closed;
    s.serverPort = closed.port();
    Watchdog w(standIn.folder, s, scopedHooks(standIn.folder));
    EXPECT_EQ(w.probe(at("2026-03-04 09:59:55")), Watchdog::ProbeResult::FailedOnce);
    EXPECT_EQ(w.probe(at("2026-03-04 10:00:00")), Watchdog::ProbeResult::StopPending);
    EXPECT_EQ(runFlag(pf), "2");
    EXPECT_TRUE(alive(pid));
    EXPECT_EQ(standIn.started().size(), 1);
    // The probe leaves the command alone and the one-second step carries it out, resetting the
    // flag.
    EXPECT_EQ(w.secondStep(at("2026-03-04 10:00:01")), Watchdog::StepResult::Quit);
    EXPECT_EQ(runFlag(pf), "0");
}

TEST(WatchdogStep, StopCommandResetsFlagAndQuits) {
    testkit::TempProgramFolder pf;
    // Default settings and empty hooks are enough, because at 10:00 on the first tick no nightly
    // close is due.
    Watchdog w(QString::fromStdString(pf.str()), {}, {});
    const QDateTime now = at("2026-03-04 10:00:00");
    EXPECT_EQ(w.secondStep(now), Watchdog::StepResult::Continue);
    ini::writeString(pf.ini().string(), "Con", "RunFlag", "2");
    EXPECT_EQ(w.secondStep(now), Watchdog::StepResult::Quit);
    EXPECT_EQ(runFlag(pf), "0");
    EXPECT_TRUE(logLines(pf, now).contains("[2026-03-04 10:00:00] 接收到主程序关闭指令"));
}

TEST(WatchdogStep, NightlyCloseOnceADayAtOrAfterTwoOClock) {
    testkit::TempProgramFolder pf;
    StandIn standIn(pf);
    const qint64 pid = standIn.start();
    Watchdog w(standIn.folder, {}, scopedHooks(standIn.folder));
    // The rows run in order against one Watchdog, which remembers the day it last closed, so
    // moving a row changes what the later ones mean.
    const struct {
        const char* tick;
        bool closes;
    } ticks[] = {
        {"2026-03-04 10:00:00", false},  // started after 02:00: that day's night is over
        {"2026-03-04 14:00:00", false}, {"2026-03-05 01:59:59", false},
        {"2026-03-05 02:00:01", true},   // a late tick still closes
        {"2026-03-05 02:00:02", false},
        {"2026-03-05 01:59:59", false},  // the clock set back: the day is closed already
        {"2026-03-05 02:00:00", false}, {"2026-03-06 02:00:00", true},
        {"2026-03-08 09:00:00", true},   // no tick over a night: once, at the next one
        {"2026-03-08 09:00:01", false},
    };
    for (const auto& t : ticks) {
        const auto result = w.secondStep(at(t.tick));
        EXPECT_EQ(result, t.closes ? Watchdog::StepResult::NightlyClose : Watchdog::StepResult::Continue) << t.tick;
        // Compares pointers, not texts: it is true only for the row at index 3, the first that
        // closes.
        if (t.tick == ticks[3].tick) {
            EXPECT_FALSE(alive(pid));
            EXPECT_EQ(runFlag(pf), "1");
        }
    }
    const QStringList lines = logLines(pf, at("2026-03-05 02:00:01"));
    EXPECT_EQ(lines.filter("定时关闭应用").size(), 1);
    // The tick at 02:00:01 plus the 3 s pause.
    EXPECT_TRUE(lines.contains("[2026-03-05 02:00:04] 定时关闭应用"));
    EXPECT_EQ(standIn.started().size(), 1);  // not started again here
}

// The one-second step and the probe share one thread: a restart's 3 s pause
// swallows the ticks it covers, 02:00:00 among them. The night is closed once.
TEST(WatchdogStep, NightlyCloseAfterARestartThatCoversTwoOClock) {
    testkit::TempProgramFolder pf;
    StandIn standIn(pf);
    standIn.start();
    QDateTime clock = at("2026-03-05 01:59:58");
    watchdog::Hooks h = scopedHooks(standIn.folder);
    // Moves the test's clock on instead of waiting, so the pause skips seconds as it would in the
    // running program.
    h.sleep = [&clock](int ms) { clock = clock.addMSecs(ms); };
    watchdog::Settings s;
    const testkit::RefusingPort closed;
    s.serverPort = closed.port();
    Watchdog w(standIn.folder, s, h);
    int closes = 0, restarts = 0;
    // The probes at 01:59:58 and 01:59:59 fail and the second restarts, which moves the clock to
    // 02:00:02. The next step comes at 02:00:03, having missed 02:00:00, and still has to close.
    while (clock <= at("2026-03-05 02:00:05")) {
        if (w.secondStep(clock) == Watchdog::StepResult::NightlyClose) ++closes;
        // No probe from 02:00:00 on: failing ones could start the main program again after the
        // close and spoil the last check.
        if (clock < at("2026-03-05 02:00:00") && w.probe(clock) == Watchdog::ProbeResult::Restarted) ++restarts;
        clock = clock.addSecs(1);
    }
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(runFlag(pf), "1");
    ASSERT_TRUE(standIn.waitStarted(2));
    // The first copy was ended by the restart, the second by the nightly close.
    for (const QString& started : standIn.started()) EXPECT_FALSE(alive(started.toLongLong())) << started.toStdString();
}

// The main program is started from the watchdog's own folder only: without
// one there, a copy on PATH is left alone and the failure is logged.
TEST(WatchdogRestart, OnlyTheOwnFoldersMainProgramIsStarted) {
    testkit::TempProgramFolder pf, elsewhere;
    StandIn onPath(elsewhere);
    const QByteArray oldPath = qgetenv("PATH");
    // Put in front, so a search along PATH would find this copy first.
    qputenv("PATH", QByteArray(elsewhere.path().c_str()) + ":" + oldPath);
    watchdog::Settings s;
    const testkit::RefusingPort closed;
    s.serverPort = closed.port();
    const QString folder = QString::fromStdString(pf.str());
    Watchdog w(folder, s, scopedHooks(folder));
    EXPECT_EQ(w.probe(at("2026-03-04 09:59:55")), Watchdog::ProbeResult::FailedOnce);
    // The result is Restarted even though nothing could be started; only the log line checked
    // below tells the difference.
    EXPECT_EQ(w.probe(at("2026-03-04 10:00:00")), Watchdog::ProbeResult::Restarted);
    // Restored before the checks, as the environment is shared with the tests that follow.
    qputenv("PATH", oldPath);
    // Passes only after the full wait of about 5 s, which gives a wrongly started copy time to
    // show itself.
    EXPECT_FALSE(onPath.waitStarted(1));
    EXPECT_TRUE(logLines(pf, at("2026-03-04 10:00:00")).contains("[2026-03-04 10:00:03] 启动Vardeliq error: not started"));
}

TEST(WatchdogSettings, DefaultsAndStoredValues) {
    testkit::TempProgramFolder pf;
    const QString ini = QString::fromStdString(pf.ini().string());
    // None of the three values has been written yet, so these are the defaults.
    watchdog::Settings d = watchdog::ReadSettings(ini);
    EXPECT_EQ(d.serverIp, "127.0.0.1");
    EXPECT_EQ(d.serverPort, 9851);
    EXPECT_EQ(d.intervalMs, 60000);
    ini::writeStrings(pf.ini().string(), "Con", {{"ServerIp", "10.1.1.1"}, {"ServerPort", "1234"}, {"Intval", "500"}});
    d = watchdog::ReadSettings(ini);
    EXPECT_EQ(d.serverIp, "10.1.1.1");
    EXPECT_EQ(d.serverPort, 1234);
    EXPECT_EQ(d.intervalMs, 500);
    EXPECT_TRUE(d.warning.isEmpty());
    // A port that is no port is refused, logged and replaced by the default,
    // as the main program does (it listens on 9851 then too).
    for (const char* bad : {"85388", "0", "-1", "65536", "9851x"}) {
        SCOPED_TRACE(bad);
        // The cases lie outside 1 to 65535 or, like "9851x", carry trailing text. Each has to give
        // the default and a warning that quotes the refused value.
        ini::writeString(pf.ini().string(), "Con", "ServerPort", bad);
        d = watchdog::ReadSettings(ini);
        EXPECT_EQ(d.serverPort, 9851);
        EXPECT_TRUE(d.warning.contains(bad)) << d.warning.toStdString();
    }
}
