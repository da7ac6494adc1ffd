// Single-instance lock.
#include "base/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>

namespace app {

// Marks a running copy by an exclusive flock on a per-user file. The file stays behind on release;
// the lock counts, not its existence.
QString SingleInstanceLock::lockPath(const QString& name) {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists()) return QDir::tempPath() + "/" + name + "-" + QString::number(getuid()) + ".lock";
    return dir + "/" + name + ".lock";
}

bool SingleInstanceLock::acquire(const QString& name) {
    // A lock belongs to its open file, so our own earlier one would refuse a second open of the
    // same name.
    release();
    const QByteArray path = lockPath(name).toUtf8();
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return false;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

void SingleInstanceLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

SingleInstanceLock::~SingleInstanceLock() { release(); }

}  // namespace app
