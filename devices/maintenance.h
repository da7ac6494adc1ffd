// The one-shot operations of the maintenance groups: the clock and reboot
// schedule records, the clock display step, and the log export over FTP
// (libcurl), which copies /log/subLog/ of the terminal below a local folder
// and refuses remote names that could leave it.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <cstdint>

#include <Devlinka.h>

namespace devices {

const QStringList& timeZoneItems();   // 25 zones, UTC-12 .. UTC+12
constexpr int kDefaultTimeZone = 20;

struct ClockValues {
    QDate date;
    QTime time;
    int dateFormat = 0, timeFormat = 0, zone = kDefaultTimeZone;
};
void buildTimeRecord(const ClockValues& v, DvkTimeRecord& r);
void readTimeRecord(const DvkTimeRecord& r, ClockValues& v);   // an invalid date or time is left unchanged

struct RebootValues {
    bool enabled = false;
    int day = 0, logLevel = 0;
    QTime time{0, 0, 0};
};
std::uint32_t rebootTimeOfDay(const QTime& t);   // h * 65536 + m * 256 + s
void buildRebootRecord(const RebootValues& v, DvkRebootTimeRecord& r);
void readRebootRecord(const DvkRebootTimeRecord& r, RebootValues& v);

// One tick of the unsynchronised clock: a second on, the hour wrapping at 24.
QTime clockTick(const QTime& t);

// Configuration export and import paths: false when the path does not fit
// the library's 128-byte buffer (nothing is sent then).
bool fitsConfigPath(const QString& path);

// A remote name the export may write locally: not empty, no '/', '\', ".."
// or NUL.
bool safeRemoteName(const QByteArray& name);

struct FtpLogin {
    QString host;
    int port = 21;
    QString user = "anonymous";
    QString password;
};
// Settings Device/LogFtpPort (21), Device/LogFtpUser ("anonymous") and
// Device/LogFtpPassword ("90817263", the terminals' factory password).
FtpLogin logFtpLogin(const QString& host);

struct LogExportResult {
    bool ok = false;             // the whole listing was walked
    QStringList fetched;         // local paths written
    QStringList refused;         // remote names refused
};
// Copies /log/subLog/ into folder/Log/subLog/: names without "_" as files,
// names with "_" as folders of files. Stops at the first FTP failure.
LogExportResult exportTerminalLogs(const FtpLogin& login, const QString& folder);

}  // namespace devices
