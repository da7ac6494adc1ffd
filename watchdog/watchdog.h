// Watchdog core: probe of the main program's liveness socket, restart, the
// one-second step (stop command, nightly close) and the watchdog's log.
// No widgets, no clock reads: "now" is passed in.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace watchdog {

// Accepts exactly four dot-separated groups of 1..3 digits, each <= 255.
bool IsIPv4Text(const QString& text);

// Tries a TCP connection to ip:port and closes it at once. True on success;
// otherwise `error` gets the system's message. The attempt is bounded by
// `timeoutMs`.
bool TestServer(const QString& ip, int port, QString* error, int timeoutMs = 5000);

// Ends every process whose executable name is `exeName` (".exe" ignored).
// A non-empty `onlyUnder` restricts it to executables inside that folder.
// True when the last termination succeeded.
bool KillTask(const QString& exeName, const QString& onlyUnder = {});
// Running processes of that name whose executable lies inside `folder`
// (ended processes not waited for yet are left out).
QList<qint64> FindProcessIdsUnder(const QString& exeName, const QString& folder);

// appDir + "LOG/yyyymmdd/DaemonLog_yymmdd.log".
QString DaemonLogPath(const QString& appDir, const QDateTime& now);
// Appends "[yyyy-mm-dd hh:mm:ss] text" to the day's log (folders made).
bool WriteDaemonLog(const QString& appDir, const QString& text, const QDateTime& now);

struct Settings {
    QString serverIp = "127.0.0.1";
    int serverPort = 9851;
    int intervalMs = 60000;
    QString warning;  // a refused setting, for the log ("" = none)
};
// [Con] ServerIp, ServerPort, Intval of the settings file, with defaults.
Settings ReadSettings(const QString& iniPath);

// What the watchdog does to the outside world; the form gives the real ones.
struct Hooks {
    std::function<void(int ms)> sleep;          // blocking pause
    std::function<bool(const QString&)> kill;   // ends processes of a name
    std::function<bool()> startMain;            // starts the main program
};

// The watchdog's state between timer ticks.
class Watchdog {
public:
    Watchdog(QString appDir, Settings settings, Hooks hooks);

    enum class ProbeResult { InvalidIp, Alive, FailedOnce, Restarted, StopPending };
    // One probe. A first failure is only logged (FailedOnce: probe again after
    // retryDelayMs()); the second failure in a row marks RunFlag "1", ends and
    // starts the main program, unless RunFlag is "2" (a stop command the
    // one-second step has not read yet).
    ProbeResult probe(const QDateTime& now);
    // Pause before the probe that confirms a failure: the interval, at most 5 s.
    int retryDelayMs() const;

    enum class StepResult { Continue, Quit, NightlyClose };
    // The one-second step: RunFlag "2" asks to quit; the first step at or
    // after 02:00 of a day not closed yet ends the main program (once a day;
    // a watchdog started after 02:00 waits for the next night).
    StepResult secondStep(const QDateTime& now);

    // Lines shown in the log view (stamped); cleared when over 500 at a probe.
    const QStringList& memo() const { return memo_; }
    void clearMemo() { memo_.clear(); }
    // Writes a line to the log file (and, with `show`, to the memo).
    void log(const QString& text, const QDateTime& now, bool show = false);

    const Settings& settings() const { return settings_; }
    QString iniPath() const;
    static QString mainProgram() { return "Vardeliq"; }

private:
    void addMemo(const QString& text, const QDateTime& now);

    QString appDir_;
    Settings settings_;
    Hooks hooks_;
    int successCount_ = 0;
    int failuresInARow_ = 0;
    bool firstStep_ = true;
    QDate closedDay_;  // the day of the last nightly close
    QStringList memo_;
};

// Starts the main program of appDir, detached, no arguments; false (nothing
// started) when appDir has none.
bool StartMainProgram(const QString& appDir);

}  // namespace watchdog
