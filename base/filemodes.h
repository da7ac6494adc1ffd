// Modes of the files and folders the suite's programs make: the owner's only
// (files 0600, folders 0700) unless [Basic] LogFilesShared=1 in the settings
// file, which makes them readable by every local user (0644 / 0755).
#pragma once

#include <string>

namespace app {

// True when the settings file at `iniPath` shares files with other users.
bool filesSharedIn(const std::string& iniPath);
// As above for the program's own settings file, read once per settings path.
bool filesShared();

// Sets the process's file-creation mask from the setting (077, or 022 when
// shared), so that pictures, backups, exports and logs that any part of the
// program writes get the modes above. Call once at start, before threads.
void applyFileModes(const std::string& iniPath);

}  // namespace app
