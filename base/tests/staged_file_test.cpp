// Staged files: the target changes only on commit.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "base/staged_file.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(StagedFile, TargetChangesOnlyOnCommit) {
    QTemporaryDir dir;
    const QString target = dir.filePath("1.jpg");
    writeAll(target, "old");
    {
        app::StagedFile s(target);
        writeAll(s.stagingPath(), "new");
        EXPECT_EQ(readAll(target), "old");
        // destroyed uncommitted: the new content goes, the old stays
    }
    EXPECT_EQ(readAll(target), "old");
    EXPECT_FALSE(QFile::exists(target + ".part"));

    app::StagedFile s(target);
    writeAll(s.stagingPath(), "new");
    EXPECT_TRUE(s.commit());
    EXPECT_EQ(readAll(target), "new");
    EXPECT_FALSE(QFile::exists(s.stagingPath()));
    EXPECT_FALSE(s.commit());  // once only
}

TEST(StagedFile, DiscardAndMissingStagingKeepTheTarget) {
    QTemporaryDir dir;
    const QString target = dir.filePath("2.jpg");
    writeAll(target, "old");
    app::StagedFile written(target);
    writeAll(written.stagingPath(), "new");
    written.discard();
    EXPECT_EQ(readAll(target), "old");
    EXPECT_FALSE(QFile::exists(target + ".part"));

    app::StagedFile nothing(target);  // nothing was written: commit fails
    EXPECT_FALSE(nothing.commit());
    EXPECT_EQ(readAll(target), "old");

    app::StagedFile moved(target);
    writeAll(moved.stagingPath(), "moved");
    app::StagedFile taker(std::move(moved));
    EXPECT_FALSE(moved.commit());
    EXPECT_TRUE(taker.commit());
    EXPECT_EQ(readAll(target), "moved");
}

}  // namespace
