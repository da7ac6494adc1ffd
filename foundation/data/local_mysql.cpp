// Start and stop of the MariaDB server beside the program through its script.
#include "foundation/data/local_mysql.h"

#include <QFile>
#include <QProcess>

#include "base/inifile.h"
#include "base/log.h"
#include "base/paths.h"
#include "db/engine.h"

namespace app {

namespace {

// Controls the local database server by running its script with start, stop or status and judging
// the result by the exit code. The public functions build the arguments and leave process
// handling, time limits and output capture to runScript, which blocks the caller until the script
// ends or its time is up. Start and stop failures go to the database log and, if asked for, to the
// caller.
bool runScript(const QStringList& args, const QString& rootPassword, int timeoutMs, QString* output) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Passed through the environment, which keeps it off the script's command line.
    if (!rootPassword.isEmpty()) env.insert("LOCAL_MYSQL_ROOT_PASSWORD", rootPassword);
    p.setProcessEnvironment(env);
    // Error output joins the normal output, so readAll below returns both.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("/bin/bash", QStringList{localMySqlScript()} + args);
    if (!p.waitForStarted(5000)) {
        if (output) *output = "the script did not start";
        return false;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Gives the killed process time to end before the QProcess object is destroyed.
        p.waitForFinished(2000);
        if (output) *output = "the script timed out";
        return false;
    }
    if (output) *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    // The exit code means something only after a normal exit, hence both tests.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString dataFolder() {
    QString f = localMySqlFolder();
    // Drops the trailing slash: ".../MySql/" becomes ".../MySql".
    f.chop(1);
    return f;
}

}  // namespace

QString localMySqlFolder() { return ProgramFolder() + "MySql/"; }
QString localMySqlScript() { return localMySqlFolder() + "local-mysql.sh"; }
bool localMySqlInstalled() { return QFile::exists(localMySqlScript()); }

bool localMySqlInitialised() { return QFile::exists(localMySqlFolder() + "data/vq-initialised"); }

bool localMySqlRunning() {
    // Without the script the answer is no, and no process is started.
    if (!localMySqlInstalled()) return false;
    return runScript({"status", dataFolder()}, {}, 10000, nullptr);
}

bool startLocalMySql(int port, const QString& rootPassword, QString* error) {
    QString out;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // One attempt may take two minutes, so two can hold the caller for about four.
        if (runScript({"start", dataFolder(), QString::number(port)}, rootPassword, 120000, &out)) return true;
        WriteDbLog("local-mysql start: " + out);
    }
    // Carries the output of the last attempt only; the log has both.
    if (error) *error = out;
    return false;
}

bool stopLocalMySql(QString* error) {
    QString out;
    if (runScript({"stop", dataFolder()}, {}, 30000, &out)) return true;
    WriteDbLog("local-mysql stop: " + out);
    if (error) *error = out;
    return false;
}

QString localMySqlRootPassword() {
    // Shipped default; a setting replaces it.
    constexpr const char* kDefault = "tmowlark7harbor#dune";
    const QString stored = QString::fromStdString(
        ini::readString(settingsPath().toStdString(), "SC_SQLConfig", "MySqlRootPass", ""));
    return stored.isEmpty() ? QString(kDefault) : db::storedSecret(stored);
}

}  // namespace app
