// Manual and scheduled database backups on every engine.
#include "app/db_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QHash>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "base/inifile.h"
#include "base/log.h"
#include "base/paths.h"
#include "db/connection.h"
#include "foundation/texts/texts.h"

namespace app {

namespace {

// Backs up the database on three engines, decides when a scheduled backup is due, and checks and
// restores embedded data files. RunScheduledBackup reads the schedule from the settings file, asks
// backupDue, and hands a dated name to BackupDatabase. Embedded and MySQL backups are filled under
// a ".part" name and reach their final name through syncAndRename, which the restore uses too. The
// check of an embedded file goes from the cheap header test to SQLite's page check, and
// NewestUsableBackup relies on it to pick a file. The day of the last success is kept in the
// settings file, the time of the last failure only in memory.
constexpr const char* kSection = "SC_SQLConfig";

QString readKey(const QString& iniPath, const char* key) {
    return QString::fromStdString(ini::readString(iniPath.toStdString(), kSection, key, ""));
}

// Logs the reason, hands it to the caller if error is not null, and returns false so that a caller
// can report and leave in one statement.
bool failWith(const QString& err, QString* error) {
    app::WriteDbLog("BackupDatabase: " + err);
    if (error) *error = err;
    return false;
}

// The MariaDB name is tried first, then the MySQL one; an empty result means neither is on the
// search path.
QString dumpProgram() {
    for (const char* name : {"mariadb-dump", "mysqldump"}) {
        const QString p = QStandardPaths::findExecutable(name);
        if (!p.isEmpty()) return p;
    }
    return {};
}

// Writes a prologue line, then lets the dump program append to the same file. The failures after
// the program is launched remove the target, so no partial dump is left.
bool dumpMySql(const db::ConnectionSpec& s, const QString& target, QString* error) {
    const QString program = dumpProgram();
    if (program.isEmpty()) return failWith("mariadb-dump not found", error);
    {
        // Some tables are wider than InnoDB's strict row-size check allows
        // (their real rows are not): the restore must run with it off too.
        QFile f(target);
        if (!f.open(QIODevice::WriteOnly) || f.write("/*!40101 SET SESSION innodb_strict_mode=0 */;\n") < 0)
            return failWith("cannot write " + target, error);
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MYSQL_PWD", s.password);  // kept off the command line
    p.setProcessEnvironment(env);
    // Append keeps the line written above; truncating would lose it. The inner block has closed
    // the file by now, so that line comes before the dump's output.
    p.setStandardOutputFile(target, QIODevice::Append);
    // The client programs accept --no-defaults only as the first argument; it keeps option files
    // from changing the dump. --single-transaction reads InnoDB tables from one consistent
    // snapshot without locking them. A port of 0 becomes 3306.
    const QStringList args = {"--no-defaults", "--protocol=TCP", "--host=" + s.host,
                              "--port=" + QString::number(s.port ? s.port : 3306), "--user=" + s.user,
                              "--single-transaction", "--routines", "--default-character-set=utf8mb4", s.database};
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        QFile::remove(target);
        return failWith("mariadb-dump did not start", error);
    }
    if (!p.waitForFinished(10 * 60 * 1000)) {
        // Killing is asynchronous, so the process gets up to two seconds to end before its output
        // file is removed.
        p.kill();
        p.waitForFinished(2000);
        QFile::remove(target);
        return failWith("mariadb-dump timed out", error);
    }
    // An exit code counts only after a normal exit, so a crash is tested for as well.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QFile::remove(target);
        return failWith("mariadb-dump: " + QString::fromLocal8Bit(p.readAllStandardError()).trimmed(), error);
    }
    return true;
}

}  // namespace

BackupSchedule readBackupSchedule(const QString& iniPath) {
    BackupSchedule s;
    const QString mode = readKey(iniPath, "databackup").trimmed();
    // Anything but "1" or "2", a missing key included, switches the schedule off.
    s.mode = mode == "1" ? 1 : mode == "2" ? 2 : 0;
    const QString hour = readKey(iniPath, "databackuptime").trimmed();
    if (!hour.isEmpty()) s.hour = hour;
    bool ok = false;
    const int week = readKey(iniPath, "databackupweek").trimmed().toInt(&ok);
    // Days run from 0 for Monday to 6 for Sunday; text that is no number or lies outside that
    // range becomes Monday.
    s.weekday = ok && week >= 0 && week <= 6 ? week : 0;
    s.folder = readKey(iniPath, "databackpath");
    return s;
}

// True at any moment of the chosen hour, so the caller must ask at least once within it; an hour
// that passes is not made up later. The last run date stops a second backup on the same day.
bool backupDue(const BackupSchedule& s, const QDateTime& now, const QString& lastRunDate) {
    if (s.mode == 0 || s.folder.trimmed().isEmpty()) return false;
    if (lastRunDate == now.date().toString("yyyy-MM-dd")) return false;
    bool ok = false;
    const int hour = s.hour.toInt(&ok);
    if (!ok || hour != now.time().hour()) return false;
    // Qt counts Monday as 1, the setting as 0. On a Wednesday dayOfWeek() is 3, and 3 - 1 = 2
    // matches a stored weekday of 2. Mode 1 ignores the weekday.
    return s.mode == 1 || now.date().dayOfWeek() - 1 == s.weekday;
}

// Keep this name in step with the "DravikData_*.bak.part" pattern in RunScheduledBackup, which
// clears up after stopped runs.
QString automaticBackupFile(const QString& folder, const QDateTime& now) {
    QString f = folder;
    if (!f.endsWith('/') && !f.endsWith('\\')) f += '/';
    return f + "DravikData_" + now.toString("yyyyMMdd_HHmmss") + ".bak";
}

namespace {

// Makes `path` empty and owner-only (VACUUM INTO and the dump fill it).
bool createPrivateFile(const QString& path) {
    // The mode given to open applies only to a file it creates, so fchmod also narrows one that
    // already exists.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

// The written file reaches the disk before it gets its name, so that a
// backup under its final name is always whole.
bool syncAndRename(const QString& part, const QString& target) {
    // Both names lie in the same folder, so rename replaces the target in one step: a reader finds
    // the old file or the new one, never a mixture.
    const int fd = ::open(QFile::encodeName(part).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || ::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    // Syncing the folder makes the rename itself last through a power cut. By then the file is in
    // place, so a folder that cannot be opened does not count as a failure.
    const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

QString partialBackupFile(const QString& target) { return target + ".part"; }

bool BackupDatabase(db::Connection& c, const QString& target, QString* error, bool replace) {
    if (!c.isOpen()) return failWith("the database is not connected", error);
    if (QFile::exists(target) && !replace) return failWith("the target exists: " + target, error);
    // Written under a temporary name and renamed when complete: a backup
    // stopped half way never looks whole.
    const QString part = partialBackupFile(target);
    // Ends an attempt either way: success needs both a good write and a good rename, otherwise the
    // partial file goes. The reported reason is the engine's own, or the failed completion when
    // the write had succeeded.
    auto written = [&](bool ok, const QString& why) {
        if (ok && syncAndRename(part, target)) return true;
        QFile::remove(part);
        return failWith(ok ? "cannot complete " + target : why, error);
    };
    switch (c.engine()) {
    case db::Engine::Embedded: {
        if (!createPrivateFile(part)) return failWith("cannot write " + part, error);
        db::Query q(c);
        // VACUUM INTO accepts an existing file only if it is empty, which createPrivateFile has
        // ensured. It writes a compact, consistent copy while the database stays open.
        q.setSql("VACUUM INTO :target");
        q.bind("target", part);
        const bool ok = q.execSql();
        return written(ok, q.lastError());
    }
    case db::Engine::MySql: {
        if (!createPrivateFile(part)) return failWith("cannot write " + part, error);
        // dumpMySql has already logged and set its error, so this path only removes the file and
        // does not go through written, which would report again.
        if (!dumpMySql(c.spec(), part, error)) {
            QFile::remove(part);
            return false;
        }
        return written(true, {});
    }
    case db::Engine::SqlServer: {
        // SQL Server writes the file itself, straight to the target and without a ".part" stage.
        // By default it adds a backup set to an existing file, so the old file is removed first.
        if (QFile::exists(target) && !QFile::remove(target)) return failWith("cannot replace " + target, error);
        QString path = target;
        // The path stands inside a quoted SQL literal, where a quote is written twice: it's.bak
        // becomes it''s.bak.
        path.replace("'", "''");
        if (c.exec("backup database DravikData to disk='" + path + "'")) return true;
        return failWith(c.lastError(), error);
    }
    }
    return failWith("unknown engine", error);
}

bool RunScheduledBackup(db::Connection& c, const QString& iniPath, const QDateTime& now) {
    const BackupSchedule s = readBackupSchedule(iniPath);
    if (!backupDue(s, now, readKey(iniPath, "databacklast"))) return false;
    // A failed attempt is tried again within the hour, not at every tick.
    static std::mutex m;
    static QHash<QString, QDateTime> lastFailure;  // by settings file; guarded by m
    {
        std::lock_guard lock(m);
        const QDateTime failed = lastFailure.value(iniPath);
        // The wait applies only if the failure lies in the past, so a clock that was set back does
        // not block backups until it catches up.
        if (failed.isValid() && failed <= now && failed.secsTo(now) < kBackupRetrySeconds) return false;
    }
    // The folder is created before the search for leftovers and before the backup, neither of
    // which creates it.
    QDir().mkpath(s.folder);
    // What a run that was stopped (killed, machine off) left behind.
    for (const QFileInfo& fi : QDir(s.folder).entryInfoList({"DravikData_*.bak.part"}, QDir::Files)) {
        QFile::remove(fi.absoluteFilePath());
        app::WriteDayLog("删除未完成的备份文件:" + fi.absoluteFilePath(), "DataBackup.txt");
    }
    const QString file = automaticBackupFile(s.folder, now);
    QString err;
    if (!BackupDatabase(c, file, &err)) {
        app::WriteDayLog("自动备份失败:" + err, "DataBackup.txt");
        std::lock_guard lock(m);
        // Only the failure time is stored and the day stays open, so a later tick can try again
        // while the hour lasts.
        lastFailure[iniPath] = now;
        return false;
    }
    // The day counts as done only now.
    if (!ini::writeString(iniPath.toStdString(), kSection, "databacklast", now.date().toString("yyyy-MM-dd").toStdString()))
        app::WriteDayLog("自动备份日期无法记录:" + iniPath, "DataBackup.txt");
    app::WriteDayLog("自动备份完成:" + file, "DataBackup.txt");
    {
        std::lock_guard lock(m);
        lastFailure.remove(iniPath);
    }
    return true;
}

namespace {

// Reads n bytes, at most 4, with the highest first, as the SQLite header stores its numbers: 0x10
// 0x00 gives 16 * 256 = 4096.
std::uint32_t be(const unsigned char* p, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

// Returns an empty string when the header shows no problem, otherwise a text for the user. It
// compares sizes only and reads no page, so damage inside the file is left to EmbeddedFileProblem.
QString EmbeddedFileHeaderProblem(db::Connection& c) {
    QByteArray head;
    qint64 size = 0;
    if (!c.rawFileHeader(&head, &size)) return texts::InLanguage("无法读取文件", "cannot read the file");
    const auto* h = reinterpret_cast<const unsigned char*>(head.constData());
    if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return texts::InLanguage("不是完整的SQLite数据文件", "not a whole SQLite data file");
    // The field has two bytes and cannot hold 65536, so the format stores that page size as 1.
    const std::uint32_t pageSize = be(h + 16, 2) == 1 ? 65536u : be(h + 16, 2);
    const std::uint32_t pages = be(h + 28, 4);
    // The page count of the header holds while its change counter matches,
    // and the file is all there is: with a -wal that holds frames, the
    // newest pages may still be only there (a checkpoint cut short).
    const QFileInfo wal(c.spec().file + "-wal");
    const bool walFrames = wal.exists() && wal.size() > 0;
    // With 100 pages of 4096 bytes the file should hold 409600; a size of 300000 is reported as
    // cut short. A longer file is accepted. The product is formed in 64 bits, as large databases
    // exceed 32.
    if (!walFrames && be(h + 24, 4) == be(h + 92, 4) && pageSize >= 512 && static_cast<qint64>(pages) * pageSize > size)
        return texts::InLanguage("文件被截断：应有%1字节，只有%2字节", "the file is cut short: %1 bytes expected, %2 found")
            .arg(static_cast<qint64>(pages) * pageSize)
            .arg(size);
    return {};
}

QString EmbeddedFileProblem(db::Connection& c, bool thorough) {
    QString problem = EmbeddedFileHeaderProblem(c);
    if (!problem.isEmpty()) return problem;
    // SQLite's own judgement of the pages: it reads the whole file (about a
    // second a gigabyte from the page cache).
    db::Query q(c);
    q.setSql("PRAGMA quick_check");
    if (!q.open()) problem = q.lastError();
    else if (q.eof() || q.value(0).toString() != "ok") problem = q.eof() ? QString("quick_check") : q.value(0).toString();
    q.close();
    // The thorough check also counts the rows of FC_SysData, so a sound SQLite file without that
    // table fails.
    if (problem.isEmpty() && thorough) {
        q.setSql("SELECT COUNT(*) AS n FROM FC_SysData");
        if (!q.open()) problem = q.lastError();
        q.close();
    }
    return problem;
}

// Picks one line to show from a longer report, passing over SQLite's heading. "*** in database
// main ***" followed by "Page 5 is never used" gives the second line. A report of headings only
// gives the first of them, an empty one an empty string.
QString ProblemFirstLine(const QString& problem) {
    static const QRegularExpression heading(R"(^\*\*\* in database \S+ \*\*\*$)");
    const QStringList lines = problem.split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts);
    for (const QString& line : lines)
        if (!heading.match(line.trimmed()).hasMatch()) return line.trimmed();
    return lines.isEmpty() ? QString() : lines.first().trimmed();
}

QString EmbeddedFileProblem(const QString& file, bool thorough) {
    static std::atomic<int> serial{0};
    // The counter gives each check its own connection name, even when several threads check files
    // at once.
    db::Connection c("filecheck" + QString::number(++serial));
    db::ConnectionSpec spec;
    spec.engine = db::Engine::Embedded;
    spec.file = file;
    if (!c.open(spec)) return c.lastError();
    const QString problem = EmbeddedFileProblem(c, thorough);
    c.close();
    return problem;
}

// An unreadable settings file gives an empty folder and not the default, because the configured
// place is unknown; NewestUsableBackup then finds nothing.
QString BackupFolder(const QString& iniPath) {
    if (ini::isUnreadable(iniPath.toStdString())) return {};
    const QString folder = readKey(iniPath, "databackpath").trimmed();
    return folder.isEmpty() ? ProgramFolder() + "databack" : folder;
}

QString NewestUsableBackup(const QString& folder) {
    if (folder.trimmed().isEmpty()) return {};
    // QDir::Time lists the newest first, so the search ends at the first file that passes. The
    // pattern leaves out ".bak.part" files.
    for (const QFileInfo& fi : QDir(folder).entryInfoList({"*.bak"}, QDir::Files, QDir::Time))
        if (EmbeddedFileProblem(fi.absoluteFilePath()).isEmpty()) return fi.absoluteFilePath();
    return {};
}

// Copies the backup beside the data file first, then moves the old file aside and the copy into
// place. A failed copy therefore leaves the data file untouched. The caller must have closed the
// database, since its files are renamed.
bool RestoreEmbeddedBackup(const QString& backup, const QString& file, const QDateTime& now, QString* keptAs,
                           QString* error) {
    auto fail = [&](const QString& why) {
        app::WriteDbLog("RestoreEmbeddedBackup: " + why);
        if (error) *error = why;
        return false;
    };
    const QString part = file + ".part";
    // QFile::copy refuses to overwrite, so a copy left by an earlier attempt would block this one.
    QFile::remove(part);
    if (!QFile::copy(backup, part)) return fail("cannot copy " + backup);
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString kept = file + ".damaged-" + now.toString("yyyyMMddHHmmss");
    const auto moved = [](const QString& from, const QString& to) {
        // A file that does not exist counts as moved, since the journal files are often absent.
        return !QFile::exists(from) || ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    };
    if (!moved(file, kept)) {
        QFile::remove(part);
        return fail("cannot move " + file);
    }
    // The damaged file's journal stays with it.
    moved(file + "-wal", kept + "-wal");
    moved(file + "-shm", kept + "-shm");
    if (!syncAndRename(part, file)) {
        // Puts the old file and its journals back under their own names, so a failed restore ends
        // where it began.
        moved(kept, file);
        moved(kept + "-wal", file + "-wal");
        moved(kept + "-shm", file + "-shm");
        QFile::remove(part);
        return fail("cannot put the backup in place of " + file);
    }
    if (keptAs) *keptAs = kept;
    app::WriteDbLog("RestoreEmbeddedBackup: " + backup + " -> " + file + ", damaged file kept as " + kept);
    return true;
}

}  // namespace app
