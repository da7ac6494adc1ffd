// Where a terminal's face-registration snapshot goes: the record intake
// hands the saved snapshot of a face-registration record to the page that
// asked the terminal for a face photo. Any thread may deliver; the receiver
// is called on the thread of its context object (the UI thread).
#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace persons {

// Installs the receiver (null context: none). The context object's
// destruction removes it.
void setFaceSnapshotReceiver(QObject* context, std::function<void(const QString& file)> receiver);
// False when no receiver is installed (the snapshot is dropped).
bool deliverFaceSnapshot(const QString& file);

}  // namespace persons
