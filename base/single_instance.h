// One running copy per user session: an advisory lock on "<name>.lock" in
// the user's runtime folder, released by the kernel when the process ends.
#pragma once

#include <QString>

namespace app {

class SingleInstanceLock {
public:
    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // False when another process holds the lock of that name.
    bool acquire(const QString& name);
    void release();
    static QString lockPath(const QString& name);

private:
    int fd_ = -1;
};

}  // namespace app
