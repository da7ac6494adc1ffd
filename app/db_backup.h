// Database backups: the manual backup to a chosen file and the automatic
// backup schedule of section SC_SQLConfig.
// Threads: the thread that owns the connection (the UI thread for ADOConn1).
#pragma once

#include <QDateTime>
#include <QString>

namespace db {
class Connection;
}

namespace app {

// Keys databackup ("0" off, "1" daily, "2" weekly), databackuptime (hour
// text "00".."23"), databackupweek (0 Monday .. 6 Sunday), databackpath.
struct BackupSchedule {
    int mode = 0;
    QString hour = "02";
    int weekday = 0;
    QString folder;
};
BackupSchedule readBackupSchedule(const QString& iniPath);

// True when an automatic backup is due at `now`: the schedule is on, the
// hour (and for weekly backups the weekday) is now's, and the last run was
// not today (lastRunDate "yyyy-MM-dd", empty = never).
bool backupDue(const BackupSchedule& s, const QDateTime& now, const QString& lastRunDate);

// File of an automatic backup made at `now` in `folder`.
QString automaticBackupFile(const QString& folder, const QDateTime& now);

// Writes a full backup of the connection's database to `target` (which must
// not exist): the embedded file through SQLite's VACUUM INTO, MySQL through
// mariadb-dump, SQL Server with BACKUP DATABASE on the server.
bool BackupDatabase(db::Connection& c, const QString& target, QString* error = nullptr);

// Runs the automatic backup when it is due; the day of the last run is kept
// as databacklast. True when a backup was written.
bool RunScheduledBackup(db::Connection& c, const QString& iniPath, const QDateTime& now);

}  // namespace app
