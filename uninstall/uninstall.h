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

// Programs ended before the removal, in this order.
QStringList SuiteProcessNames();
// Ends the suite's programs (a non-empty `onlyUnder` limits that to
// executables inside it) and stops the database server of `installFolder`.
void KillSuiteProcesses(const QString& installFolder, const QString& onlyUnder = {});
// Stops the MariaDB server of installFolder/MySql by its pid file and waits
// (bounded). True when no server of that folder runs afterwards.
bool StopDatabaseServer(const QString& installFolder);

// Copies source into target; existing target files are kept. Symbolic links
// are copied as links. False when some entry could not be copied (the rest
// is still copied). A missing or empty source copies nothing (true).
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

// Removes the menu group, the desktop entry and the autostart entry.
void RemoveShortcuts(const ShellFolders& folders, const ShortcutNames& names);

// Keeps Data, iniconfig, PerPic, SaveFacePic and MySql: copies them to the
// sibling folder installFolder + "bak", removes the installation folder and
// renames the sibling to its name. Nothing is removed when a copy failed;
// `error` then says so.
bool KeepDataAndRemove(const QString& installFolder, QString* error);

// Answers of the user; true for OK / Yes.
struct Dialogs {
    std::function<bool()> confirmUninstall;  // "您确定要卸载吗？"
    std::function<bool()> keepData;          // "是否保留配置项和数据库，请确认？"
};
enum class Outcome { Cancelled, Removed, Kept, Refused, Failed };
// Stage 2 after the processes were ended: shortcuts, database server, then
// the installation folder (kept data or not). `error` explains Refused/Failed.
Outcome RunUninstall(const QString& exeFolder, const ShellFolders& folders, const Dialogs& dialogs,
                     QString* error);

}  // namespace uninstall
