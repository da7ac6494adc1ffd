// Start with the system: an XDG autostart entry "Dravik.desktop" in
// $XDG_CONFIG_HOME/autostart (~/.config/autostart) that starts the program.
#pragma once

#include <QString>

namespace app {

QString autostartEntryPath();
// Writes the entry for `program` (made when missing). False when it cannot
// be written.
bool enableAutostart(const QString& program);
// The program the entry starts (its Exec value unquoted), or "".
QString autostartProgram();
// Removes the entry; true when none is left. With a non-empty `onlyUnder`
// only an entry whose program lies inside that folder is removed.
bool disableAutostart(const QString& onlyUnder = {});

}  // namespace app
