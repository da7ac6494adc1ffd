// Shared by the engine's own files: the locks that serialise the calls for
// one person and the recomputations of one department's day.
#pragma once

#include <QString>
#include <array>
#include <mutex>

namespace attendance {

// A fixed set of mutexes chosen by key; two keys may share one (they then
// wait for each other), one key always gets the same.
class StripedLocks {
public:
    std::mutex& of(const QString& key);

private:
    std::array<std::mutex, 64> m_;
};

// Held for a whole pass (engine) or one absence row (completion). Never
// taken while a department lock is held.
StripedLocks& personLocks();
// Held while one department's day row is recomputed.
StripedLocks& departmentLocks();
// The person's key: the auto id, or for an unknown person its person id.
QString personLockKey(int autoId, const QString& personId);

}  // namespace attendance
