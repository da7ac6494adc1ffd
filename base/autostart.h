// Start with the system: an XDG autostart entry "Dravik.desktop" in
// $XDG_CONFIG_HOME/autostart (~/.config/autostart) that starts the program.
#pragma once

#include <QString>

namespace app {

QString autostartEntryPath();
// Writes the entry for `program` (made when missing). False when it cannot
// be written.
bool enableAutostart(const QString& program);
// Removes the entry; true when none is left.
bool disableAutostart();

}  // namespace app
