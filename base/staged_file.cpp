/*
 * Keeps new content under a temporary name until commit() renames it over the target. The flag
 * open_ says whether this object still has a staging to settle; commit, discard and a move away
 * clear it, so the destructor removes a file at most once.
 */
#include "base/staged_file.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <utility>

#include <QFile>
#include <QRandomGenerator>

namespace app {

namespace {

// "<target>.<pid>-<n>-<random>.part": n counts the stagings of this process,
// so two stagings of one target, on any threads, never share a file.
QString stagingName(const QString& target) {
    static std::atomic<unsigned> counter{0};
    const unsigned n = counter.fetch_add(1, std::memory_order_relaxed);
    return QString("%1.%2-%3-%4.part")
        .arg(target)
        .arg(::getpid())
        .arg(n)
        .arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
}

}  // namespace

StagedFile::StagedFile(QString target) : target_(std::move(target)), staging_(stagingName(target_)) {}

StagedFile::~StagedFile() { discard(); }

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)), staging_(std::move(other.staging_)), open_(other.open_) {
    // Otherwise the destructor of the moved-from object could remove the file that now belongs
    // here.
    other.open_ = false;
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        discard();
        target_ = std::move(other.target_);
        staging_ = std::move(other.staging_);
        open_ = other.open_;
        other.open_ = false;
    }
    return *this;
}

bool StagedFile::commit() {
    if (!open_) return false;
    // Cleared before the outcome is known: a second commit() returns false and the destructor does
    // nothing.
    open_ = false;
    if (!QFile::exists(staging_)) return false;
    // std::rename replaces an existing target, which QFile::rename refuses to do.
    const bool ok = std::rename(QFile::encodeName(staging_).constData(),
                                QFile::encodeName(target_).constData()) == 0;
    if (!ok) QFile::remove(staging_);
    return ok;
}

void StagedFile::discard() {
    if (!open_) return;
    open_ = false;
    QFile::remove(staging_);
}

}  // namespace app
