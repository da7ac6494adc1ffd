// Program folder lookup.
#include "base/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <mutex>

namespace app {
namespace {
// Finds the program folder on first use and keeps it under the mutex; an empty g_folder means it
// is not known yet.
std::mutex g_mutex;
QString g_folder;  // guarded by g_mutex

QString withSlash(QString f) {
    f.replace('\\', '/');
    if (!f.endsWith('/')) f += '/';
    return f;
}
}  // namespace

QString ProgramFolder() {
    std::lock_guard lock(g_mutex);
    if (g_folder.isEmpty()) {
        // The kernel's link names the real binary, so neither the working directory nor the way it
        // was started matters.
        const QFileInfo exe(QFile::symLinkTarget("/proc/self/exe"));
        g_folder = withSlash(exe.absolutePath());
    }
    return g_folder;
}

void setProgramFolder(const QString& folder) {
    std::lock_guard lock(g_mutex);
    g_folder = withSlash(folder);
}

QString settingsPath() { return ProgramFolder() + "iniconfig/DravikConfig.ini"; }

QString normalizeStoredPath(const QString& path) {
    QString p = path;
    p.replace('\\', '/');
    return p;
}

}  // namespace app
