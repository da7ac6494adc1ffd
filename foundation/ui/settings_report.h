// Failed writes of the settings file are told to the operator, never passed over.
#pragma once

#include <QString>

namespace uikit {

// The message shown when the settings file cannot be written, in `language`.
QString settingsWriteFailedText(const QString& path, int language);
// Shows that message when `written` is false; returns `written`.
bool reportSettingsWrite(bool written, const QString& path);
// The message shown when the settings file exists but cannot be read, in `language`.
QString settingsUnreadableText(const QString& path, int language);
// When the settings file `path` exists but cannot be read: logs it, shows
// that message and returns true.
bool reportSettingsUnreadable(const QString& path);

}  // namespace uikit
