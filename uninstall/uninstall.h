// Uninstaller core: the two stages (copy out of the installation folder,
// then remove it), the backup of kept data, shortcut removal and the
// ending of the suite's programs and database server. No widgets.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace uninstall {

// Product names from regClient.ini [reg] (both "Vardeliq" by default).
struct ShortcutNames {
    QString softName = "Vardeliq";
    QString groupName = "Vardeliq";
};
ShortcutNames ReadShortcutNames(const QString& iniPath);

// Where the desktop and the start-menu entries live (the user's own).
struct ShellFolders {
    QString desktop;       // desktop folder
    QString applications;  // folder of the menu entries
    static ShellFolders current();
};

// Programs ended by name before the removal, in this order (after the
// watchdog, before the database server).
QStringList SuiteProcessNames();

// The watchdog of an installation: asked to quit (RunFlag "2" in the
// installation's settings) and waited for, so that it neither restarts the
// main program nor writes its log into the folder being removed; ended by
// signal when it is still there after `waitMs`. RunFlag is not left at "2".
struct WatchdogStop {
    int stopped = 0;  // ended by the stop command
    int killed = 0;   // ended by signal after the wait
};
WatchdogStop StopWatchdog(const QString& installFolder, int waitMs = 10000);

// True when `pid` is the MariaDB server that writes `pidFile`: its executable
// is mariadbd (or mysqld) and its --pid-file argument names that file.
bool IsOwnDatabaseServer(qint64 pid, const QString& pidFile);

// Stop of the MariaDB server of installFolder/MySql, named by its pid file.
struct ServerStop {
    enum State { NotRunning, Stopped, StalePidFile, Failed };
    State state = NotRunning;
    qint64 pid = 0;  // the pid of the pid file (0 when there is none)
    QString text;    // for the user: why nothing was ended, or what failed
};
// Ends the server through MySql/local-mysql.sh stop (by signal when the
// script is missing) and waits (bounded). A pid file naming any other
// process leaves that process alone: StalePidFile.
ServerStop StopDatabaseServer(const QString& installFolder);

// Everything the suite runs from an installation, in order: its watchdog,
// the programs of SuiteProcessNames() whose executables lie inside
// installFolder, its database server. Nothing for an empty folder.
struct SuiteStop {
    WatchdogStop watchdog;
    ServerStop server;
    // Lines for the user: a stale pid file, a server that did not stop.
    QStringList notes() const;
};
SuiteStop KillSuiteProcesses(const QString& installFolder);

// Copies source into target; existing target files are kept. Symbolic links
// are copied as links. Each file gets its name only once it is whole. False
// when some entry could not be copied (the rest is still copied). A missing
// or empty source copies nothing (true).
bool CopyFolder(const QString& source, const QString& target);
// Removes a folder tree without following links; refuses the filesystem
// root, the home folder and its parents.
bool DeleteFolderTree(const QString& folder);

// Checks the folder named by the stage marker: absolute, existing, not the
// root, the home folder or one of its parents, and holding the suite's
// programs. Gives the canonical path without a trailing '/', or "".
QString CheckedInstallFolder(const QString& folder);

// Stage 1: a private folder under tempBase gets a copy of the executable
// (as "UnInstall"), the installation's regClient.ini and the marker
// InPath.ini (the installation folder). Returns the copy's path or "".
QString PrepareStage2(const QString& exePath, const QString& tempBase);
// The marker InPath.ini beside the executable means stage 2.
bool IsStage2(const QString& exeFolder);
// The installation folder from the marker's first line.
QString ReadInstallFolder(const QString& exeFolder);

// Removes the menu group, the desktop entry and the autostart entry (the
// latter only when it starts a program inside installFolder).
void RemoveShortcuts(const ShellFolders& folders, const ShortcutNames& names, const QString& installFolder);

// Keeps Data, iniconfig, PerPic, SaveFacePic and MySql: copies them to the
// sibling folder installFolder + "bak", removes the installation folder and
// renames the sibling to its name. Nothing is removed when a copy failed;
// `error` then says so. A sibling left by an earlier run is made anew, unless
// it holds kept data the installation lacks: then it is added to, the
// installation's files replacing its own (a file is replaced only once its
// new copy is whole). A removal that fails says that the sibling holds the
// data.
bool KeepDataAndRemove(const QString& installFolder, QString* error);

// Answers of the user; true for OK / Yes.
struct Dialogs {
    std::function<bool()> confirmUninstall;  // "您确定要卸载吗？"
    std::function<bool()> keepData;          // "是否保留配置项和数据库，请确认？"
};
enum class Outcome { Cancelled, Removed, Kept, Refused, Failed, CopyStarted };
// Stage 2, once "您确定要卸载吗？" is answered OK: what runs from the
// installation folder is ended (KillSuiteProcesses); then the
// installation folder goes (kept data or not), and once it is gone the
// shortcuts. `error` explains Refused/Failed; `notes` gets the lines of
// SuiteStop::notes().
Outcome RunUninstall(const QString& exeFolder, const ShellFolders& folders, const Dialogs& dialogs,
                     QString* error, QStringList* notes = nullptr);

// The program after its check for a running main program, run as `exePath`.
// Stage 1 (no marker beside it): the copy is prepared under tempBase and
// handed to startCopy; CopyStarted, or Failed. Stage 2: RunUninstall.
// Nothing is stopped before the answer to the first question.
Outcome RunProgram(const QString& exePath, const QString& tempBase, const ShellFolders& folders,
                   const Dialogs& dialogs, const std::function<bool(const QString& copy)>& startCopy,
                   QString* error, QStringList* notes = nullptr);

}  // namespace uninstall
