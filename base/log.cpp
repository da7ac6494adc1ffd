// Dated log writers.
#include "base/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <cerrno>
#include <ctime>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "base/filemodes.h"
#include "base/inifile.h"
#include "base/paths.h"

namespace app {
namespace {

// The clock of the logs, read as whole seconds: the texts of one second are
// made once (the local-time conversion costs far more than a line).
struct Now {
    QString stamp;  // "yyyy-MM-dd hh:mm:ss", local
    QDate date;
    int msec = 0;
};

Now now() {
    static std::mutex m;
    static qint64 second = std::numeric_limits<qint64>::min();  // guarded by m, with the two below
    static QString stamp;
    static QDate date;
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    const int msec = static_cast<int>(ts.tv_nsec / 1000000);
    std::lock_guard lock(m);
    if (ts.tv_sec != second) {
        const QDateTime t = QDateTime::fromSecsSinceEpoch(ts.tv_sec);
        second = ts.tv_sec;
        stamp = t.toString("yyyy-MM-dd hh:mm:ss");
        date = t.date();
    }
    return {stamp, date, msec};
}

std::mutex g_logMutex;  // serialises appends within the process, guards the two below

// Log files kept open, by full path. All of them are of the day in g_openDay
// (a new day closes them); a file found deleted (no links left) is opened
// again, so that a removed folder comes back at the next line.
struct OpenFile {
    QString path;
    int fd = -1;
    std::uint64_t size = 0;  // bytes in the file
    bool full = false;       // at the cap: nothing more today
};
std::vector<OpenFile> g_open;
QDate g_openDay;
constexpr std::size_t kMaxOpen = 32;  // past this, the oldest is closed

// A day file stops growing at [Basic] LogFileMaxMB (default 100, 0 = no cap)
// with one line saying so, so that a peer flooding a log cannot fill the
// disk. Read once per settings file; g_logMutex held.
std::uint64_t logFileCap() {
    static std::string path;
    static std::uint64_t cap = 0;
    const std::string now = settingsPath().toStdString();
    if (now != path) {
        path = now;
        const int mb = ini::readInt(now, "Basic", "LogFileMaxMB", 100);
        cap = mb > 0 ? static_cast<std::uint64_t>(mb) << 20 : std::numeric_limits<std::uint64_t>::max();
    }
    return cap;
}

void closeAt(std::size_t i) {
    ::close(g_open[i].fd);
    g_open.erase(g_open.begin() + static_cast<std::ptrdiff_t>(i));
}

// The open file of `path` (with its folders made), or null.
OpenFile* fileFor(const QString& root, const QString& day, const QString& path) {
    for (std::size_t i = 0; i < g_open.size(); ++i) {
        if (g_open[i].path != path) continue;
        struct stat st {};
        if (::fstat(g_open[i].fd, &st) == 0 && st.st_nlink > 0) return &g_open[i];
        closeAt(i);
        break;
    }
    // Logs are the owner's only unless [Basic] LogFilesShared=1.
    const bool shared = filesShared();
    ::mkdir(root.toUtf8().constData(), shared ? 0755 : 0700);
    ::mkdir(day.toUtf8().constData(), shared ? 0755 : 0700);
    const int fd = ::open(path.toUtf8().constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, shared ? 0644 : 0600);
    if (fd < 0) return nullptr;
    if (g_open.size() >= kMaxOpen) closeAt(0);
    struct stat st {};
    const std::uint64_t size = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    g_open.push_back({path, fd, size, size >= logFileCap()});
    return &g_open.back();
}

void writeAll(int fd, const QByteArray& bytes) {
    // One write per line (O_APPEND): lines of other processes never interleave inside it.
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
}

void appendLine(const QDate& today, const QString& fileName, const QString& line) {
    const QString root = ProgramFolder() + "LOG";
    const QString day = root + "/" + today.toString("yyyyMMdd");
    const QString path = day + "/" + fileName;
    QByteArray bytes = line.toUtf8();
    bytes += "\r\n";
    std::lock_guard lock(g_logMutex);
    if (today != g_openDay) {
        while (!g_open.empty()) closeAt(g_open.size() - 1);
        g_openDay = today;
    }
    OpenFile* f = fileFor(root, day, path);
    if (!f || f->full) return;
    const std::uint64_t cap = logFileCap();
    if (f->size + static_cast<std::uint64_t>(bytes.size()) > cap) {
        f->full = true;
        const QByteArray note = (logTimeStamp() + "::" + QString("本日志文件已达上限(%1 MB)，今日后续内容不再记录").arg(cap >> 20)).toUtf8() + "\r\n";
        writeAll(f->fd, note);
        f->size += static_cast<std::uint64_t>(note.size());
        return;
    }
    writeAll(f->fd, bytes);
    f->size += static_cast<std::uint64_t>(bytes.size());
}

}  // namespace

QString logTimeStamp() { return now().stamp; }

QString todayLogFolder() { return ProgramFolder() + "LOG/" + now().date.toString("yyyyMMdd"); }

void WriteLogFile(const QString& text, const QString& fileName) {
    const Now n = now();
    appendLine(n.date, fileName, n.stamp + "::" + text);
}

void WriteDayLog(const QString& text, const QString& fileName) { WriteLogFile(text, fileName); }

void WriteSDKDataLog(const QString& text) {
    const Now n = now();
    appendLine(n.date, n.date.toString("yyyy-MM-dd") + "SDKData.txt", n.stamp + ":" + text);
}

void WriteSystemOpLog(const QString& text) {
    const Now n = now();
    appendLine(n.date, n.date.toString("yyyyMMdd") + "SystemOpLog.txt", n.stamp + ":" + text);
}

void WriteColonLog(const QString& text, const QString& fileName) {
    const Now n = now();
    appendLine(n.date, fileName, n.stamp + ":" + text);
}

void WriteDatedNameLog(const QString& text, const QString& fileName) {
    const Now n = now();
    appendLine(n.date, n.date.toString("yyyyMMdd") + fileName, n.stamp + ":" + text);
}

int WriteDbLog(const QString& text) {
    const Now n = now();
    appendLine(n.date, "DBLog.txt", n.stamp + ":" + QString("%1").arg(n.msec, 3, 10, QChar('0')) + "-- " + text);
    return 1;
}

}  // namespace app
