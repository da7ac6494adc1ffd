// File-creation modes of the suite's programs.
#include "base/filemodes.h"

#include <sys/stat.h>

#include <mutex>

#include "base/inifile.h"
#include "base/paths.h"

namespace app {

bool filesSharedIn(const std::string& iniPath) { return ini::readInt(iniPath, "Basic", "LogFilesShared", 0) == 1; }

bool filesShared() {
    static std::mutex m;
    static std::string path;  // guarded by m, with the one below
    static bool shared = false;
    const std::string now = settingsPath().toStdString();
    std::lock_guard lock(m);
    if (now != path) {
        path = now;
        shared = filesSharedIn(now);
    }
    return shared;
}

void applyFileModes(const std::string& iniPath) { ::umask(filesSharedIn(iniPath) ? 022 : 077); }

}  // namespace app
