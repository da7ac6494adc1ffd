// Dated log writers.
#include "base/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <cerrno>
#include <mutex>

#include "base/inifile.h"
#include "base/paths.h"

namespace app {
namespace {

std::mutex g_logMutex;  // serialises appends within the process

// Logs are the owner's only unless [Basic] LogFilesShared=1 (then readable by
// every local user, folders 0755, files 0644). Read once per settings file.
bool logFilesShared() {
    static std::string path;
    static bool shared = false;
    const std::string now = settingsPath().toStdString();
    if (now != path) {
        path = now;
        shared = ini::readInt(now, "Basic", "LogFilesShared", 0) == 1;
    }
    return shared;
}

void appendLine(const QString& fileName, const QString& line) {
    const QDate today = QDate::currentDate();
    const QString root = ProgramFolder() + "LOG";
    const QString day = root + "/" + today.toString("yyyyMMdd");
    const QByteArray path = (day + "/" + fileName).toUtf8();
    QByteArray bytes = line.toUtf8();
    bytes += "\r\n";
    std::lock_guard lock(g_logMutex);
    const bool shared = logFilesShared();
    ::mkdir(root.toUtf8().constData(), shared ? 0755 : 0700);
    ::mkdir(day.toUtf8().constData(), shared ? 0755 : 0700);
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, shared ? 0644 : 0600);
    if (fd < 0) return;
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        p += n;
        left -= n;
    }
    ::close(fd);
}

}  // namespace

QString logTimeStamp() { return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"); }

QString todayLogFolder() { return ProgramFolder() + "LOG/" + QDate::currentDate().toString("yyyyMMdd"); }

void WriteLogFile(const QString& text, const QString& fileName) {
    appendLine(fileName, logTimeStamp() + "::" + text);
}

void WriteDayLog(const QString& text, const QString& fileName) { WriteLogFile(text, fileName); }

void WriteSDKDataLog(const QString& text) {
    appendLine(QDate::currentDate().toString("yyyy-MM-dd") + "SDKData.txt", logTimeStamp() + ":" + text);
}

void WriteSystemOpLog(const QString& text) {
    appendLine(QDate::currentDate().toString("yyyyMMdd") + "SystemOpLog.txt", logTimeStamp() + ":" + text);
}

void WriteColonLog(const QString& text, const QString& fileName) {
    appendLine(fileName, logTimeStamp() + ":" + text);
}

void WriteDatedNameLog(const QString& text, const QString& fileName) {
    appendLine(QDate::currentDate().toString("yyyyMMdd") + fileName, logTimeStamp() + ":" + text);
}

int WriteDbLog(const QString& text) {
    appendLine("DBLog.txt", QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss:zzz") + "-- " + text);
    return 1;
}

}  // namespace app
