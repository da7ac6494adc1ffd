// Face-registration snapshot hand-over.
#include "persons/face_snapshot.h"

#include <QMetaObject>
#include <QPointer>
#include <mutex>

namespace persons {
namespace {

struct Receiver {
    std::mutex m;
    QPointer<QObject> context;  // guarded by m
    std::function<void(const QString&)> fn;
};
Receiver& receiver() {
    static Receiver r;
    return r;
}

}  // namespace

void setFaceSnapshotReceiver(QObject* context, std::function<void(const QString& file)> fn) {
    Receiver& r = receiver();
    std::lock_guard<std::mutex> lock(r.m);
    r.context = context;
    r.fn = context ? std::move(fn) : nullptr;
}

bool deliverFaceSnapshot(const QString& file) {
    Receiver& r = receiver();
    std::lock_guard<std::mutex> lock(r.m);
    if (!r.context || !r.fn) return false;
    auto fn = r.fn;
    return QMetaObject::invokeMethod(r.context.data(), [fn, file] { fn(file); }, Qt::QueuedConnection);
}

}  // namespace persons
