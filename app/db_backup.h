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
// not exist unless `replace`): the embedded file through SQLite's VACUUM
// INTO, MySQL through mariadb-dump, SQL Server with BACKUP DATABASE on the
// server. The first two write partialBackupFile(target), owner-only, and
// give it its name once it is whole and on the disk, so a file it replaces
// stays whole until then; on failure nothing new is left. SQL Server writes
// on its own disk: a file it replaces is removed first.
bool BackupDatabase(db::Connection& c, const QString& target, QString* error = nullptr, bool replace = false);
QString partialBackupFile(const QString& target);

// Runs the automatic backup when it is due: partial files of a stopped run
// are removed first (and logged); the day is kept as databacklast only after
// a backup succeeded; a failure is logged and tried again after
// kBackupRetrySeconds within the hour. True when a backup was written.
bool RunScheduledBackup(db::Connection& c, const QString& iniPath, const QDateTime& now);
inline constexpr int kBackupRetrySeconds = 600;

// Why the embedded data file of the open connection `c` cannot be used (in
// the operator's language where it is the program's own text), "" when it
// can. The quick form reads the file's header through SQLite (a cut file is
// found at once; not while a -wal holds frames, which may hold the newest
// pages) and runs SQLite's quick check (a damaged page); the thorough one
// also reads the version table.
QString EmbeddedFileProblem(db::Connection& c, bool thorough);
// The first line of such an answer that names the fault (SQLite's check
// answers with up to a hundred lines, headed "*** in database main ***").
QString ProblemFirstLine(const QString& problem);
// The header alone (reads the first page): a file cut short.
QString EmbeddedFileHeaderProblem(db::Connection& c);
// The check of `file` on a connection of its own (thorough by default).
QString EmbeddedFileProblem(const QString& file, bool thorough = true);
// The newest "*.bak" in `folder` that passes the thorough check ("" when
// none, or when `folder` is "").
QString NewestUsableBackup(const QString& folder);
// The folder of the automatic backups: databackpath, else ProgramFolder() +
// "databack"; "" while the settings file exists but cannot be read.
QString BackupFolder(const QString& iniPath);
// Puts a copy of `backup` in the place of the data file `file` (no
// connection may be open on it). The damaged file is kept beside it as
// *keptAs (file + ".damaged-yyyyMMddHHmmss"). False with *error on failure:
// then the damaged file is where it was.
bool RestoreEmbeddedBackup(const QString& backup, const QString& file, const QDateTime& now, QString* keptAs,
                           QString* error);

}  // namespace app
