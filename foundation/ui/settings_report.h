// Failed writes of the settings file are told to the operator, never passed over.
#pragma once

#include <QString>

namespace uikit {

// The message shown when the settings file cannot be written, in `language`.
QString settingsWriteFailedText(const QString& path, int language);
// Shows that message when `written` is false; returns `written`.
bool reportSettingsWrite(bool written, const QString& path);

}  // namespace uikit
