// Watchdog core: probe, restart, stop command, nightly close and log.
#include "watchdog/watchdog.h"

#include "base/helpers.h"
#include "base/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace watchdog {

bool IsIPv4Text(const QString& text) {
    if (text.size() < 7 || text.size() > 15) return false;
    const QStringList groups = text.split('.');
    if (groups.size() != 4) return false;
    for (const QString& g : groups) {
        if (g.isEmpty() || g.size() > 3) return false;
        for (QChar c : g)
            if (c < '0' || c > '9') return false;
        if (g.toInt() > 255) return false;
    }
    return true;
}

bool TestServer(const QString& ip, int port, QString* error, int timeoutMs) {
    QString err;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (port < 1 || port > 65535 || inet_pton(AF_INET, ip.toLatin1().constData(), &addr.sin_addr) != 1) {
        err = "invalid address";
    } else {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            err = QString::fromLocal8Bit(std::strerror(errno));
        } else {
            int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
            if (rc != 0 && errno == EINPROGRESS) {
                pollfd p{fd, POLLOUT, 0};
                rc = ::poll(&p, 1, timeoutMs);
                if (rc == 0) {
                    errno = ETIMEDOUT;
                    rc = -1;
                } else if (rc > 0) {
                    int soErr = 0;
                    socklen_t len = sizeof soErr;
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len);
                    errno = soErr;
                    rc = soErr == 0 ? 0 : -1;
                }
            }
            if (rc != 0) err = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
        }
    }
    if (error) *error = err;
    return err.trimmed().isEmpty();
}

bool KillTask(const QString& exeName, const QString& onlyUnder) { return app::KillProcessByName(exeName, onlyUnder); }

QList<qint64> FindProcessIdsUnder(const QString& exeName, const QString& folder) {
    return app::FindProcessIdsUnder(exeName, folder);
}

QString DaemonLogPath(const QString& appDir, const QDateTime& now) {
    return appDir + "LOG/" + now.toString("yyyyMMdd") + "/DaemonLog_" + now.toString("yyMMdd") + ".log";
}

bool WriteDaemonLog(const QString& appDir, const QString& text, const QDateTime& now) {
    const QString path = DaemonLogPath(appDir, now);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return false;
    const QByteArray line = ("[" + now.toString("yyyy-MM-dd hh:mm:ss") + "] " + text + "\n").toUtf8();
    const bool ok = f.write(line) == line.size();
    f.close();
    return ok;
}

Settings ReadSettings(const QString& iniPath) {
    const std::string p = iniPath.toStdString();
    Settings s;
    s.serverIp = QString::fromStdString(ini::readString(p, "Con", "ServerIp", "127.0.0.1"));
    std::string warning;
    s.serverPort = ini::readPort(p, "Con", "ServerPort", 9851, &warning);
    s.warning = QString::fromStdString(warning);
    s.intervalMs = ini::readInt(p, "Con", "Intval", 60000);
    return s;
}

bool StartMainProgram(const QString& appDir) {
    // Only this installation's copy: another one (found on PATH, say) has
    // other settings and another watchdog.
    const QString exe = appDir + Watchdog::mainProgram();
    if (!QFileInfo(exe).isExecutable()) return false;
    return QProcess::startDetached(exe, {}, appDir);
}

Watchdog::Watchdog(QString appDir, Settings settings, Hooks hooks)
    : appDir_(std::move(appDir)), settings_(std::move(settings)), hooks_(std::move(hooks)) {}

QString Watchdog::iniPath() const { return appDir_ + "iniconfig/DravikConfig.ini"; }

void Watchdog::addMemo(const QString& text, const QDateTime& now) {
    memo_ << "[" + now.toString("yyyy-MM-dd hh:mm:ss") + "] " + text;
}

void Watchdog::log(const QString& text, const QDateTime& now, bool show) {
    WriteDaemonLog(appDir_, text, now);
    if (show) addMemo(text, now);
}

Watchdog::ProbeResult Watchdog::probe(const QDateTime& now) {
    if (!IsIPv4Text(settings_.serverIp)) return ProbeResult::InvalidIp;
    if (memo_.size() > 500) memo_.clear();
    QString error;
    const bool ok = TestServer("127.0.0.1", settings_.serverPort, &error);
    if (!error.trimmed().isEmpty()) log("TestServer() error:" + error, now);
    const QString port = QString::number(settings_.serverPort);
    if (ok) {
        failuresInARow_ = 0;
        successCount_ %= 5;
        const QString text = "连接端口" + port + "成功";
        if (successCount_ == 0) log(text, now);
        ++successCount_;
        addMemo(text, now);
        return ProbeResult::Alive;
    }
    successCount_ = 0;
    // One failed connect is no proof: a burst of local connects can fill the
    // listener's queue for a moment. The next probe decides.
    if (++failuresInARow_ < 2) {
        log("连接端口" + port + "失败, 稍后再试", now, true);
        return ProbeResult::FailedOnce;
    }
    failuresInARow_ = 0;
    log("连接端口" + port + "失败, 将重启服务端", now, true);
    // A stop command must not be overwritten by the restart mark, also not
    // one written while the mark is being set.
    const std::string ini = iniPath().toStdString();
    if (!ini::writeStringUnless(ini, "Con", "RunFlag", "1", "2") &&
        ini::readString(ini, "Con", "RunFlag", "0") == "2")
        return ProbeResult::StopPending;
    if (hooks_.kill) hooks_.kill(mainProgram());
    if (hooks_.sleep) hooks_.sleep(3000);
    const QDateTime later = now.addMSecs(3000);
    log("启动Vardeliq begin", later);
    if (hooks_.startMain && !hooks_.startMain()) log("启动Vardeliq error: not started", later);
    log("启动Vardeliq end", later);
    return ProbeResult::Restarted;
}

int Watchdog::retryDelayMs() const { return std::clamp(settings_.intervalMs, 1, 5000); }

Watchdog::StepResult Watchdog::secondStep(const QDateTime& now) {
    const std::string ini = iniPath().toStdString();
    if (ini::readString(ini, "Con", "RunFlag", "0") == "2") {
        log("接收到主程序关闭指令", now);
        ini::writeString(ini, "Con", "RunFlag", "0");
        return StepResult::Quit;
    }
    // Due at the first step at or after 02:00 of a day not closed yet: a late
    // or swallowed tick does not skip the night. Started after 02:00, the
    // watchdog counts that day as closed.
    const bool afterTwo = now.time() >= QTime(2, 0);
    if (firstStep_ && afterTwo) closedDay_ = now.date();
    firstStep_ = false;
    if (!afterTwo || closedDay_ == now.date()) return StepResult::Continue;
    // A stop command that has just come is read by the next step.
    if (!ini::writeStringUnless(ini, "Con", "RunFlag", "1", "2") &&
        ini::readString(ini, "Con", "RunFlag", "0") == "2")
        return StepResult::Continue;
    closedDay_ = now.date();
    if (hooks_.kill) hooks_.kill(mainProgram());
    if (hooks_.sleep) hooks_.sleep(3000);
    log("定时关闭应用", now.addMSecs(3000));
    return StepResult::NightlyClose;
}

}  // namespace watchdog
