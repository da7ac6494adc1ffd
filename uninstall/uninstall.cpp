// Uninstaller core: stages, backup of kept data, shortcut and folder removal.
#include "uninstall/uninstall.h"

#include "base/autostart.h"
#include "base/inifile.h"
#include "watchdog/watchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace uninstall {

namespace {

// A name usable as one path component, else the default.
QString safeName(const QString& name) {
    // The result is joined to a folder path that RemoveShortcuts deletes, so a name like ".." or
    // "a/b" would lead outside the menu or desktop folder. Such names fall back to the default.
    const QString n = name.trimmed();
    if (n.isEmpty() || n == "." || n == ".." || n.contains('/') || n.contains(QChar('\0'))) return "Vardeliq";
    return n;
}

// Strips trailing slashes but leaves a lone "/" alone. KeepDataAndRemove relies on this: "/opt/x/"
// plus "bak" would name a folder inside the installation, while "/opt/x" gives the sibling
// "/opt/xbak".
QString withoutSlash(QString path) {
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    return path;
}

// The root, the home folder and its parents are never removed.
bool protectedFolder(const QString& canonical) {
    // An empty canonical path means the path did not resolve; it counts as protected, so nothing
    // is deleted on an unknown location.
    if (canonical.isEmpty() || canonical == "/") return true;
    const QString home = QDir(QDir::homePath()).canonicalPath();
    // The added "/" makes the prefix test match whole components: with home "/home/user1", "/home"
    // is protected and "/home/user" is not.
    return !home.isEmpty() && (home == canonical || home.startsWith(canonical + "/"));
}

fs::path toPath(const QString& s) { return fs::path(s.toStdString()); }

// A name for a staging entry beside `target`, free when it is made.
bool stagingName(const fs::path& target, fs::path* out) {
    // The entry sits in the target's own folder so that the later rename stays within one
    // directory. mkstemp replaces the six X's in the buffer and creates an empty file, which
    // reserves the name.
    std::string tmpl = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    ::close(fd);
    *out = tmpl;
    return true;
}

// Puts a copy of the file or link `src` at `target` through a staging entry
// renamed into place once whole: a failed copy leaves nothing under the
// target's name, and a file it replaces stays whole until then. Without
// `replace` an existing target is kept.
bool copyEntry(const fs::path& src, const fs::path& target, bool link, bool replace) {
    std::error_code e;
    // symlink_status looks at the link itself, so a dangling link at the target also counts as
    // existing and is kept.
    if (!replace && fs::exists(fs::symlink_status(target, e))) return true;
    fs::path staging;
    if (!stagingName(target, &staging)) return false;
    if (link) {
        // copy_symlink fails on an existing name, so the empty placeholder has to go first.
        fs::remove(staging, e);
        if (!e) fs::copy_symlink(src, staging, e);
    } else {
        // overwrite_existing is needed because the placeholder already exists. It was created with
        // owner-only access, hence the source's permissions are applied before the entry gets its
        // final name.
        fs::copy_file(src, staging, fs::copy_options::overwrite_existing, e);
        const fs::file_status st = e ? fs::file_status{} : fs::status(src, e);
        if (!e) fs::permissions(staging, st.permissions(), e);
    }
    // rename replaces an existing file in one step, so a reader sees either the old file or the
    // whole new one.
    if (!e && ::rename(staging.c_str(), target.c_str()) == 0) return true;
    fs::remove(staging, e);
    return false;
}

// Merges src into dst recursively. One failed entry turns the result false but does not end the
// loop, so as much as possible is copied. Entries that are neither link, folder nor regular file,
// such as sockets, are skipped without counting as failures.
bool copyTree(const fs::path& src, const fs::path& dst, bool replace) {
    std::error_code ec;
    fs::create_directories(dst, ec);
    if (ec) return false;
    bool ok = true;
    for (fs::directory_iterator it(src, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path target = dst / it->path().filename();
        // Kept apart from `ec`, which controls the loop: an error on one entry must not end the
        // iteration.
        std::error_code e;
        const fs::file_status st = it->symlink_status(e);
        if (e) {
            ok = false;
        } else if (fs::is_symlink(st)) {
            // Links are tested first and copied as links, so a link to a folder is never descended
            // into. The call stands before `&& ok` so that it still runs after an earlier failure.
            ok = copyEntry(it->path(), target, true, replace) && ok;
        } else if (fs::is_directory(st)) {
            ok = copyTree(it->path(), target, replace) && ok;
        } else if (fs::is_regular_file(st)) {
            ok = copyEntry(it->path(), target, false, replace) && ok;
        }
    }
    // A failed increment ends the loop early with `ec` set; this turns such a partial listing into
    // a failure.
    return ok && !ec;
}

}  // namespace

ShortcutNames ReadShortcutNames(const QString& iniPath) {
    const std::string p = iniPath.toStdString();
    ShortcutNames n;
    n.softName = safeName(QString::fromStdString(ini::readString(p, "reg", "SoftName", "Vardeliq")));
    n.groupName = safeName(QString::fromStdString(ini::readString(p, "reg", "GroupName", "Vardeliq")));
    return n;
}

ShellFolders ShellFolders::current() {
    return {QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
            QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)};
}

QStringList SuiteProcessNames() { return {"Vardeliq", "IDLectorim"}; }

WatchdogStop StopWatchdog(const QString& installFolder, int waitMs) {
    WatchdogStop r;
    const QString folder = withoutSlash(installFolder);
    const QList<qint64> found = watchdog::FindProcessIdsUnder("VexaDaemon", folder);
    // With no watchdog running, nothing is written: no settings folder is created and RunFlag
    // stays as it was.
    if (found.isEmpty()) return r;
    const QString iniDir = folder + "/iniconfig";
    const std::string ini = (iniDir + "/DravikConfig.ini").toStdString();
    QDir().mkpath(iniDir);
    ini::writeString(ini, "Con", "RunFlag", "2");
    QElapsedTimer t;
    t.start();
    QList<qint64> left = found;
    // Polls every 100 ms and leaves as soon as no watchdog is found, so the full `waitMs` is spent
    // only on one that does not react.
    while (!left.isEmpty() && t.elapsed() < waitMs) {
        QThread::msleep(100);
        left = watchdog::FindProcessIdsUnder("VexaDaemon", folder);
    }
    // Counts are taken before the forced end: with two found and one left after the wait, `killed`
    // is 1 and `stopped` is 1.
    r.killed = static_cast<int>(left.size());
    r.stopped = static_cast<int>(found.size()) - r.killed;
    if (!left.isEmpty()) watchdog::KillTask("VexaDaemon", folder);
    // A watchdog that did not read the command leaves it behind.
    if (ini::readString(ini, "Con", "RunFlag", "0") == "2") ini::writeString(ini, "Con", "RunFlag", "0");
    return r;
}

bool IsOwnDatabaseServer(qint64 pid, const QString& pidFile) {
    if (pid <= 0) return false;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    std::string exe = fs::read_symlink(proc + "/exe", ec).string();
    // The link cannot be read when the process is gone or access to it is denied; both give false,
    // so the process is left alone.
    if (ec) return false;
    const std::string deleted = " (deleted)";
    // Linux appends this suffix to the link once the executable file has been unlinked. Without
    // stripping it, a server whose binary was replaced would not be recognised by name.
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
        exe.resize(exe.size() - deleted.size());
    const std::string name = fs::path(exe).filename().string();
    if (name != "mariadbd" && name != "mysqld") return false;
    QFile cmd(QString::fromStdString(proc + "/cmdline"));
    if (!cmd.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> args = cmd.readAll().split('\0');
    const QString want = QFileInfo(pidFile).absoluteFilePath();
    const QString wantCanonical = QFileInfo(pidFile).canonicalFilePath();
    auto same = [&](const QString& named) {
        // A relative path would be resolved against this program's working directory, not the
        // server's, so it never matches.
        if (!QDir::isAbsolutePath(named)) return false;
        const QFileInfo fi(named);
        // The canonical form matches paths that reach the file through links, but it is empty once
        // the file is gone. The absolute form still matches then, which waitServerGone needs if
        // the pid file disappears before the process does.
        return fi.absoluteFilePath() == want || (!wantCanonical.isEmpty() && fi.canonicalFilePath() == wantCanonical);
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString a = QString::fromLocal8Bit(args[i]);
        for (const char* opt : {"--pid-file", "--pid_file"}) {
            const QString o = opt;
            // Accepts both spellings of the argument: "--pid-file=/x/mysqld.pid" in one piece, or
            // the option followed by the path as the next argument.
            if (a.startsWith(o + "=") && same(a.mid(o.size() + 1))) return true;
            if (a == o && i + 1 < args.size() && same(QString::fromLocal8Bit(args[i + 1]))) return true;
        }
    }
    return false;
}

namespace {

// The process is gone or is not that server any more.
bool waitServerGone(qint64 pid, const QString& pidFile, int ms) {
    QElapsedTimer t;
    t.start();
    while (IsOwnDatabaseServer(pid, pidFile)) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(100);
    }
    return true;
}

}  // namespace

ServerStop StopDatabaseServer(const QString& installFolder) {
    ServerStop r;
    const QString dir = withoutSlash(installFolder) + "/MySql";
    const QString pidFile = dir + "/mysqld.pid";
    QFile f(pidFile);
    if (!f.open(QIODevice::ReadOnly)) return r;
    bool numeric = false;
    r.pid = QString::fromLatin1(f.readAll()).trimmed().toLongLong(&numeric);
    if (!numeric || r.pid <= 0) {
        r.pid = 0;
        return r;
    }
    if (!IsOwnDatabaseServer(r.pid, pidFile)) {
        // A pid with no process behind it is just a leftover: the state stays NotRunning and there
        // is no text for the user. Only a live, different process is reported.
        if (QFileInfo::exists("/proc/" + QString::number(r.pid))) {
            r.state = ServerStop::StalePidFile;
            r.text = "MySql/mysqld.pid 指向的进程 " + QString::number(r.pid) + " 不是本目录的数据库服务, 未结束该进程";
        }
        return r;
    }
    const QString script = dir + "/local-mysql.sh";
    if (QFileInfo::exists(script)) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("bash", {script, "stop", dir});
        // The script's exit code is not consulted; whether the server ended is decided by
        // waitServerGone below. A script that hangs is killed, so the whole stop is bounded at
        // roughly 30 + 2 + 30 seconds.
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(2000);
        }
    } else {
        ::kill(static_cast<pid_t>(r.pid), SIGTERM);
    }
    if (waitServerGone(r.pid, pidFile, 30000)) {
        r.state = ServerStop::Stopped;
        return r;
    }
    r.state = ServerStop::Failed;
    r.text = "数据库服务 (进程 " + QString::number(r.pid) + ") 未能停止";
    return r;
}

QStringList SuiteStop::notes() const {
    QStringList out;
    if (!server.text.isEmpty()) out << server.text;
    if (watchdog.killed > 0) out << "守护程序未响应关闭指令, 已强制结束";
    return out;
}

SuiteStop KillSuiteProcesses(const QString& installFolder) {
    SuiteStop r;
    // An empty folder would turn the paths built below into ones at the filesystem root, such as
    // "/MySql/mysqld.pid".
    if (installFolder.isEmpty()) return r;
    r.watchdog = StopWatchdog(installFolder);
    for (const QString& name : SuiteProcessNames()) watchdog::KillTask(name, installFolder);
    r.server = StopDatabaseServer(installFolder);
    return r;
}

bool CopyFolder(const QString& source, const QString& target) {
    if (source.isEmpty()) return true;
    std::error_code ec;
    if (!fs::is_directory(toPath(source), ec)) return true;
    return copyTree(toPath(source), toPath(target), false);
}

bool DeleteFolderTree(const QString& folder) {
    // The slash is stripped so that a path to a link names the link and not the folder behind it.
    const QFileInfo fi(withoutSlash(folder));
    // exists() follows links and is false for a dangling one, so isSymLink() is asked too. A
    // folder that is already gone counts as success.
    if (!fi.exists() && !fi.isSymLink()) return true;
    // For a link only the link itself is removed, so its own path is checked against the protected
    // folders, not its target.
    const QString canonical = fi.isSymLink() ? fi.absoluteFilePath() : fi.canonicalFilePath();
    if (protectedFolder(canonical)) return false;
    std::error_code ec;
    fs::remove_all(toPath(fi.absoluteFilePath()), ec);  // links are removed, not followed
    return !ec;
}

QString CheckedInstallFolder(const QString& folder) {
    const QString f = withoutSlash(folder.trimmed());
    if (f.isEmpty() || !QDir::isAbsolutePath(f)) return {};
    const QFileInfo fi(f);
    if (!fi.isDir() || fi.isSymLink()) return {};
    const QString canonical = fi.canonicalFilePath();
    if (protectedFolder(canonical)) return {};
    // Last guard before a recursive delete: a marker naming some unrelated folder is refused
    // unless one of the suite's programs is in it.
    if (!QFileInfo::exists(canonical + "/Vardeliq") && !QFileInfo::exists(canonical + "/UnInstall")) return {};
    return canonical;
}

QString PrepareStage2(const QString& exePath, const QString& tempBase) {
    QByteArray tmpl = QFile::encodeName(withoutSlash(tempBase) + "/UnInstall-XXXXXX");
    // mkdtemp fills in the X's in place and creates the folder with access for its owner only.
    if (!mkdtemp(tmpl.data())) return {};
    const QString stage = QFile::decodeName(tmpl) + "/";
    const QString copy = stage + "UnInstall";
    if (!QFile::copy(exePath, copy)) return {};
    QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    const QString install = QFileInfo(exePath).absolutePath();
    // Stage 2 reads the shortcut names after the installation folder has been removed, so it needs
    // its own copy.
    if (QFileInfo::exists(install + "/regClient.ini")) QFile::copy(install + "/regClient.ini", stage + "regClient.ini");
    QFile marker(stage + "InPath.ini");
    if (!marker.open(QIODevice::WriteOnly)) return {};
    marker.write((withoutSlash(install) + "\n").toUtf8());
    // Buffered data may fail only when written out, for example on a full disk. Flushing here
    // keeps a copy without a complete marker from being started.
    if (!marker.flush()) return {};
    return copy;
}

// `exeFolder` must end in "/", since the file name is appended directly; RunProgram adds it.
bool IsStage2(const QString& exeFolder) { return QFileInfo::exists(exeFolder + "InPath.ini"); }

QString ReadInstallFolder(const QString& exeFolder) {
    QFile f(exeFolder + "InPath.ini");
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readLine()).trimmed();
}

void RemoveShortcuts(const ShellFolders& folders, const ShortcutNames& names, const QString& installFolder) {
    if (!folders.applications.isEmpty()) {
        const QString group = withoutSlash(folders.applications) + "/" + names.groupName;
        DeleteFolderTree(group);
        QFile::remove(group + "/Vardeliq.desktop");
    }
    if (!folders.desktop.isEmpty()) QFile::remove(withoutSlash(folders.desktop) + "/" + names.softName + ".desktop");
    if (!installFolder.isEmpty()) app::disableAutostart(installFolder);
}

namespace {

// Used both for the check of an old backup and for the copying, so a folder missing here is lost
// with the installation even when the user keeps the data.
const char* const kKeptFolders[] = {"Data", "iniconfig", "PerPic", "SaveFacePic", "MySql"};

// True when `held` has an entry (at any depth) that `other` lacks.
bool holdsMore(const fs::path& held, const fs::path& other) {
    std::error_code ec;
    for (fs::directory_iterator it(held, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path there = other / it->path().filename();
        std::error_code e;
        if (!fs::exists(fs::symlink_status(there, e))) return true;
        if (it->is_directory(e) && !it->is_symlink(e) && holdsMore(it->path(), there)) return true;
    }
    return false;
}

}  // namespace

bool KeepDataAndRemove(const QString& installFolder, QString* error) {
    const QString install = withoutSlash(installFolder);
    const QString bak = install + "bak";
    // A backup holding kept data the installation has lost (an earlier run
    // whose removal stopped half-way) is the only copy of that data: it is
    // added to. The installation is the live copy: its files replace the
    // backup's, whose own entries stay.
    bool onlyCopy = false;
    for (const char* sub : kKeptFolders)
        onlyCopy = onlyCopy || holdsMore(toPath(bak + "/" + sub), toPath(install + "/" + sub));
    // Otherwise the old backup holds nothing extra and is cleared, so files deleted from the
    // installation since then do not come back. A missing backup passes as deleted.
    if (!onlyCopy && !DeleteFolderTree(bak)) {
        if (error) *error = bak + " 无法删除";
        return false;
    }
    // These three exist in the result even when the installation lacks them.
    for (const char* sub : {"iniconfig", "Data", "MySql"}) QDir().mkpath(bak + "/" + sub);
    bool ok = true;
    for (const char* sub : kKeptFolders) {
        const fs::path from = toPath(install + "/" + sub);
        std::error_code ec;
        if (fs::is_directory(from, ec)) ok = copyTree(from, toPath(bak + "/" + sub), true) && ok;
    }
    // Must come before the removal: up to here the installation is untouched, so a failed copy
    // costs no data.
    if (!ok) {
        if (error) *error = "备份未完成, 安装目录未删除: " + bak;
        return false;
    }
    if (!DeleteFolderTree(install)) {
        if (error) *error = install + " 无法删除, 备份保留在 " + bak;
        return false;
    }
    // Works only now that the installation's name is free. For "/opt/x", "/opt/xbak" becomes
    // "/opt/x" and holds the kept folders.
    if (!QDir().rename(bak, install)) {
        if (error) *error = "备份保留在 " + bak;
        return false;
    }
    return true;
}

Outcome RunUninstall(const QString& exeFolder, const ShellFolders& folders, const Dialogs& dialogs,
                     QString* error, QStringList* notes) {
    // A missing callback counts as a refusal, so nothing is removed without an explicit yes.
    if (!dialogs.confirmUninstall || !dialogs.confirmUninstall()) return Outcome::Cancelled;
    const QString named = ReadInstallFolder(exeFolder);
    const QString install = CheckedInstallFolder(named);
    if (install.isEmpty()) {
        if (error) *error = "[" + named + "] 不是安装目录";
        return Outcome::Refused;
    }
    // Nothing of the installation may run while its files go.
    const SuiteStop stop = KillSuiteProcesses(install);
    if (notes) *notes << stop.notes();
    // Checked before any copying or deleting: a server still running could change the database
    // files while they are being backed up.
    if (stop.server.state == ServerStop::Failed) {
        if (error) *error = stop.server.text;
        return Outcome::Failed;
    }
    // Without a keepData callback the answer is no, and the whole folder including its data is
    // removed.
    const bool keep = dialogs.keepData && dialogs.keepData();
    // KeepDataAndRemove fills `error` with its own reason, naming the backup where it matters, so
    // the general text is set only on the other branch.
    if (keep ? !KeepDataAndRemove(install, error) : !DeleteFolderTree(install)) {
        if (error && !keep) *error = install + " 无法删除";
        return Outcome::Failed;
    }
    // The shortcuts go with the installation, not before.
    RemoveShortcuts(folders, ReadShortcutNames(exeFolder + "regClient.ini"), install);
    return keep ? Outcome::Kept : Outcome::Removed;
}

Outcome RunProgram(const QString& exePath, const QString& tempBase, const ShellFolders& folders,
                   const Dialogs& dialogs, const std::function<bool(const QString& copy)>& startCopy,
                   QString* error, QStringList* notes) {
    const QString exeFolder = QFileInfo(exePath).absolutePath() + "/";
    const bool stage2 = IsStage2(exeFolder);
    // Nothing is stopped here: stage 1 stops nothing at all, stage 2 only
    // after the question is answered, and only its installation's programs.
    if (stage2) return RunUninstall(exeFolder, folders, dialogs, error, notes);
    const QString copy = PrepareStage2(exePath, tempBase);
    // A missing startCopy, a failed preparation and a copy that did not start all end as Failed;
    // the installation has not been changed by then.
    return !copy.isEmpty() && startCopy && startCopy(copy) ? Outcome::CopyStarted : Outcome::Failed;
}

}  // namespace uninstall
