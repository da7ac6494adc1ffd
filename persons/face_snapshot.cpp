// Face-registration snapshot hand-over.
#include "persons/face_snapshot.h"

#include <QMetaObject>
#include <QPointer>
#include <array>
#include <mutex>

namespace persons {
namespace {

struct Receiver {
    QPointer<QObject> context;
    std::function<void(const QString&)> fn;
};
struct Routes {
    std::mutex m;
    std::array<Receiver, 3> byRoute;  // guarded by m, indexed by FaceSnapshotRoute
    bool pending = false;             // guarded by m
};
Routes& routes() {
    static Routes r;
    return r;
}

}  // namespace

void setFaceSnapshotReceiver(FaceSnapshotRoute route, QObject* context, std::function<void(const QString& file)> fn) {
    Routes& r = routes();
    std::lock_guard<std::mutex> lock(r.m);
    Receiver& slot = r.byRoute[static_cast<size_t>(route)];
    slot.context = context;
    slot.fn = context ? std::move(fn) : nullptr;
}

void removeFaceSnapshotReceiver(FaceSnapshotRoute route, QObject* context) {
    Routes& r = routes();
    std::lock_guard<std::mutex> lock(r.m);
    Receiver& slot = r.byRoute[static_cast<size_t>(route)];
    if (slot.context == context || !slot.context) slot = Receiver{};
}

void setFaceSnapshotPending(bool pending) {
    Routes& r = routes();
    std::lock_guard<std::mutex> lock(r.m);
    r.pending = pending;
}

bool faceSnapshotPending() {
    Routes& r = routes();
    std::lock_guard<std::mutex> lock(r.m);
    return r.pending;
}

bool deliverFaceSnapshot(const QString& file) {
    Routes& r = routes();
    std::lock_guard<std::mutex> lock(r.m);
    for (size_t i = 0; i < r.byRoute.size(); ++i) {
        const Receiver& slot = r.byRoute[i];
        if (!slot.context || !slot.fn) continue;
        if (i == static_cast<size_t>(FaceSnapshotRoute::Pending)) {
            if (!r.pending) continue;
            r.pending = false;
        }
        auto fn = slot.fn;
        return QMetaObject::invokeMethod(slot.context.data(), [fn, file] { fn(file); }, Qt::QueuedConnection);
    }
    return false;
}

}  // namespace persons
