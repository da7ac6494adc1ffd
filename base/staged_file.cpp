#include "base/staged_file.h"

#include <cstdio>
#include <utility>

#include <QFile>

namespace app {

StagedFile::StagedFile(QString target) : target_(std::move(target)), staging_(target_ + ".part") {
    QFile::remove(staging_);  // a leftover of an earlier run
}

StagedFile::~StagedFile() { discard(); }

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)), staging_(std::move(other.staging_)), open_(other.open_) {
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
    open_ = false;
    if (!QFile::exists(staging_)) return false;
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
