// A file that must not replace its target until the row naming it is stored:
// written beside the target under a temporary name, renamed into place by
// commit(), removed when discarded or destroyed uncommitted. One way for the
// person, worker and visitor photos.
#pragma once

#include <QString>

namespace app {

class StagedFile {
public:
    // target: the file's final path. The staging file is a name of this
    // staging's own beside it, "<target>.<unique>.part".
    explicit StagedFile(QString target);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;

    const QString& target() const { return target_; }
    // Where the new content is written.
    const QString& stagingPath() const { return staging_; }
    // Renames the staging file over the target (atomically on one file
    // system). False, with the target as it was, when there is no staging
    // file or the rename fails; the staging file is removed either way.
    bool commit();
    // Removes the staging file; the target stays as it was.
    void discard();

private:
    QString target_, staging_;
    bool open_ = true;
};

}  // namespace app
