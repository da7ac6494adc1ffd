// Staged files: the target changes only on commit.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"1.jpg"});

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
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"2.jpg"});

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

// The visitor page and the visitor server may stage one picture at once:
// neither removes nor overwrites the other's staging file.
TEST(StagedFile, TwoStagingsOfOneTargetKeepTheirOwnFiles) {
    QTemporaryDir dir;
    const QString target = dir.filePath("P5snapPic.jpg");
    writeAll(target, "old");
    app::StagedFile first(target);
    writeAll(first.stagingPath(), "first");
    app::StagedFile second(target);
    EXPECT_NE(second.stagingPath(), first.stagingPath());
    EXPECT_EQ(QFileInfo(second.stagingPath()).absolutePath(), QFileInfo(target).absolutePath());
    EXPECT_EQ(readAll(first.stagingPath()), "first");
    writeAll(second.stagingPath(), "second");
    EXPECT_EQ(readAll(first.stagingPath()), "first");
    EXPECT_TRUE(first.commit());
    EXPECT_EQ(readAll(target), "first");
    EXPECT_TRUE(second.commit());
    EXPECT_EQ(readAll(target), "second");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"P5snapPic.jpg"});
}

// A rename the system refuses (here the target is a folder that holds a
// file) fails the commit, keeps the target and leaves no staging file.
TEST(StagedFile, RefusedRenameFailsTheCommit) {
    QTemporaryDir dir;
    const QString target = dir.filePath("7.jpg");
    ASSERT_TRUE(QDir(dir.path()).mkpath("7.jpg"));
    writeAll(target + "/kept", "kept");
    app::StagedFile s(target);
    writeAll(s.stagingPath(), "new");
    EXPECT_FALSE(s.commit());
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(readAll(target + "/kept"), "kept");
    EXPECT_FALSE(QFile::exists(s.stagingPath()));
}

}  // namespace
