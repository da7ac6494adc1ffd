// Where a terminal's face-registration snapshot goes: the record intake
// hands the saved snapshot of a face-registration record to the page that
// asked the terminal for a face photo. A page that waits for one (the
// visitor page after "开始拍照") gets it first; otherwise the worker page
// while it is open, else the person page. Any thread may deliver; the
// receiver is called on the thread of its context object (the UI thread).
#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace persons {

// Receivers in the order they are asked.
enum class FaceSnapshotRoute {
    Pending = 0,  // only while a snapshot is pending (setFaceSnapshotPending)
    Worker = 1,
    Person = 2,
};

// Installs the receiver of a route (null context: removes it). The context
// object's destruction removes it as well.
void setFaceSnapshotReceiver(FaceSnapshotRoute route, QObject* context,
                             std::function<void(const QString& file)> receiver);
// Removes the route's receiver when it is still `context`'s (a page that
// closes after a newer one opened leaves the newer one in place).
void removeFaceSnapshotReceiver(FaceSnapshotRoute route, QObject* context);
// The pending flag of the Pending route; a delivery to that route clears it.
void setFaceSnapshotPending(bool pending);
bool faceSnapshotPending();
// False when no receiver takes it (the snapshot is dropped).
bool deliverFaceSnapshot(const QString& file);

}  // namespace persons
