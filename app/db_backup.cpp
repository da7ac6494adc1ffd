// Manual and scheduled database backups on every engine.
#include "app/db_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "base/inifile.h"
#include "base/log.h"
#include "db/connection.h"

namespace app {

namespace {

constexpr const char* kSection = "SC_SQLConfig";

QString readKey(const QString& iniPath, const char* key) {
    return QString::fromStdString(ini::readString(iniPath.toStdString(), kSection, key, ""));
}

bool failWith(const QString& err, QString* error) {
    app::WriteDbLog("BackupDatabase: " + err);
    if (error) *error = err;
    return false;
}

QString dumpProgram() {
    for (const char* name : {"mariadb-dump", "mysqldump"}) {
        const QString p = QStandardPaths::findExecutable(name);
        if (!p.isEmpty()) return p;
    }
    return {};
}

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
    p.setStandardOutputFile(target, QIODevice::Append);
    const QStringList args = {"--no-defaults", "--protocol=TCP", "--host=" + s.host,
                              "--port=" + QString::number(s.port ? s.port : 3306), "--user=" + s.user,
                              "--single-transaction", "--routines", "--default-character-set=utf8mb4", s.database};
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        QFile::remove(target);
        return failWith("mariadb-dump did not start", error);
    }
    if (!p.waitForFinished(10 * 60 * 1000)) {
        p.kill();
        p.waitForFinished(2000);
        QFile::remove(target);
        return failWith("mariadb-dump timed out", error);
    }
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
    s.mode = mode == "1" ? 1 : mode == "2" ? 2 : 0;
    const QString hour = readKey(iniPath, "databackuptime").trimmed();
    if (!hour.isEmpty()) s.hour = hour;
    bool ok = false;
    const int week = readKey(iniPath, "databackupweek").trimmed().toInt(&ok);
    s.weekday = ok && week >= 0 && week <= 6 ? week : 0;
    s.folder = readKey(iniPath, "databackpath");
    return s;
}

bool backupDue(const BackupSchedule& s, const QDateTime& now, const QString& lastRunDate) {
    if (s.mode == 0 || s.folder.trimmed().isEmpty()) return false;
    if (lastRunDate == now.date().toString("yyyy-MM-dd")) return false;
    bool ok = false;
    const int hour = s.hour.toInt(&ok);
    if (!ok || hour != now.time().hour()) return false;
    return s.mode == 1 || now.date().dayOfWeek() - 1 == s.weekday;
}

QString automaticBackupFile(const QString& folder, const QDateTime& now) {
    QString f = folder;
    if (!f.endsWith('/') && !f.endsWith('\\')) f += '/';
    return f + "DravikData_" + now.toString("yyyyMMdd_HHmmss") + ".bak";
}

bool BackupDatabase(db::Connection& c, const QString& target, QString* error) {
    if (!c.isOpen()) return failWith("the database is not connected", error);
    if (QFile::exists(target)) return failWith("the target exists: " + target, error);
    switch (c.engine()) {
    case db::Engine::Embedded: {
        db::Query q(c);
        q.setSql("VACUUM INTO :target");
        q.bind("target", target);
        if (q.execSql()) return true;
        return failWith(q.lastError(), error);
    }
    case db::Engine::MySql:
        return dumpMySql(c.spec(), target, error);
    case db::Engine::SqlServer: {
        QString path = target;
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
    // One attempt per day, whatever its outcome, so a failing backup does not
    // run again every tick.
    ini::writeString(iniPath.toStdString(), kSection, "databacklast", now.date().toString("yyyy-MM-dd").toStdString());
    QDir().mkpath(s.folder);
    const QString file = automaticBackupFile(s.folder, now);
    QString err;
    if (!BackupDatabase(c, file, &err)) {
        app::WriteDayLog("自动备份失败:" + err, "DataBackup.txt");
        return false;
    }
    app::WriteDayLog("自动备份完成:" + file, "DataBackup.txt");
    return true;
}

}  // namespace app
