// The program folder and the fixed files below it.
#pragma once

#include <QString>

namespace app {

// Folder of the running executable, with a trailing '/'. Tests may point it
// elsewhere with setProgramFolder() before anything reads it.
QString ProgramFolder();
void setProgramFolder(const QString& folder);

// ProgramFolder() + "iniconfig/DravikConfig.ini".
QString settingsPath();

// Accepts '/' and '\' as separators in a stored path and gives '/' only.
QString normalizeStoredPath(const QString& path);

}  // namespace app
