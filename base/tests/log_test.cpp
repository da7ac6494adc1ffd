// Dated log files: folders, line forms, several threads at once.
#include <gtest/gtest.h>

#include <QDate>
#include <QRegularExpression>
#include <thread>

#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "base/filemodes.h"
#include "base/inifile.h"
#include "base/log.h"
#include "base/paths.h"
#include "testing/testkit.h"

namespace {

// Each test gets a program folder of its own, and SetUp points the program at it before a line is
// written. A test that switches to another folder and goes on logging there must set this one back
// at its end.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { app::setProgramFolder(QString::fromStdString(pf.str())); }
    std::filesystem::path day() const {
        return pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString();
    }
    // Lines end in "\r\n": "a\r\nb\r\n" splits into a, b and an empty rest. Only that rest is
    // dropped, so an empty line in the middle still counts.
    QStringList lines(const std::string& file) const {
        QString all = QString::fromStdString(testkit::readFile(day() / file));
        QStringList l = all.split("\r\n");
        if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
        return l;
    }
    testkit::TempProgramFolder pf;
};

TEST_F(LogTest, EachWriterUsesItsFileAndLineForm) {
    const QString d1 = QDate::currentDate().toString("yyyy-MM-dd");
    const QString d2 = QDate::currentDate().toString("yyyyMMdd");
    app::WriteLogFile("page opened", "SoftOperation.txt");
    app::WriteSDKDataLog("sdk line");
    app::WriteSystemOpLog("op line");
    app::WriteDatedNameLog("dm line", "errorlog.txt");
    app::WriteDbLog("db line");
    const QString stamp = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})";
    struct Row { std::string file; QString pattern; };
    // The separators differ by writer: WriteLogFile puts two colons after the time, the dated logs
    // one, and WriteDbLog adds milliseconds and two dashes. SDKData has the dashed date in its
    // name, SystemOpLog and errorlog the compact one.
    const Row rows[] = {
        {"SoftOperation.txt", "^" + stamp + "::page opened$"},
        {(d1 + "SDKData.txt").toStdString(), "^" + stamp + ":sdk line$"},
        {(d2 + "SystemOpLog.txt").toStdString(), "^" + stamp + ":op line$"},
        {(d2 + "errorlog.txt").toStdString(), "^" + stamp + ":dm line$"},
        {"DBLog.txt", "^" + stamp + R"(:\d{3}-- db line$)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        const QStringList l = lines(r.file);
        ASSERT_EQ(l.size(), 1);
        EXPECT_TRUE(QRegularExpression(r.pattern).match(l[0]).hasMatch()) << l[0].toStdString();
    }
}

TEST_F(LogTest, AppendsAndRecreatesADeletedLogRoot) {
    app::WriteLogFile("one", "a.txt");
    app::WriteLogFile("two", "a.txt");
    EXPECT_EQ(lines("a.txt").size(), 2);
    // The whole root goes after a.txt has already been written to. A count of 1 afterwards shows
    // that the third line went to a new file and not to a handle on the deleted one.
    std::filesystem::remove_all(pf.path() / "LOG");
    app::WriteLogFile("three", "a.txt");
    ASSERT_EQ(lines("a.txt").size(), 1);
    EXPECT_TRUE(lines("a.txt")[0].endsWith("::three"));
}

// More files than stay open at once, written in turn: every line lands in
// its own file, in order, whichever files were closed meanwhile.
TEST_F(LogTest, ManyFilesInTurnEachKeepTheirLines) {
    // The rounds are the outer loop, so each file waits for 79 others before its next line and may
    // have been closed by then.
    constexpr int kFiles = 80, kRounds = 3;
    for (int r = 0; r < kRounds; ++r)
        for (int f = 0; f < kFiles; ++f) app::WriteLogFile(QString("round %1").arg(r), QString("f%1.txt").arg(f));
    for (int f = 0; f < kFiles; ++f) {
        SCOPED_TRACE(f);
        const QStringList l = lines(QString("f%1.txt").arg(f).toStdString());
        ASSERT_EQ(l.size(), kRounds);
        for (int r = 0; r < kRounds; ++r) EXPECT_TRUE(l[r].endsWith(QString("::round %1").arg(r))) << l[r].toStdString();
    }
}

// A file removed between two lines (not its folder) is made again.
TEST_F(LogTest, ARemovedFileIsMadeAgain) {
    app::WriteLogFile("one", "b.txt");
    std::filesystem::remove(day() / "b.txt");
    app::WriteLogFile("two", "b.txt");
    ASSERT_EQ(lines("b.txt").size(), 1);
    EXPECT_TRUE(lines("b.txt")[0].endsWith("::two"));
}

TEST_F(LogTest, ManyThreadsWriteWholeLinesAndLoseNone) {
    // The pattern below allows one digit for the thread, so kThreads must stay at 10 or less.
    constexpr int kThreads = 8, kLines = 500;
    std::vector<std::thread> ts;
    for (int t = 0; t < kThreads; ++t)
        ts.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                app::WriteLogFile(QString("thread %1 line %2 ").arg(t).arg(i) + QString(100, 'x'), "SDKAccept.txt");
        });
    for (auto& t : ts) t.join();
    const QStringList l = lines("SDKAccept.txt");
    ASSERT_EQ(l.size(), kThreads * kLines);
    // The anchors and the fixed tail of 100 x catch a line that was cut short or mixed with
    // another thread's; the count above catches a lost one.
    const QRegularExpression form(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}::thread \d line \d+ x{100}$)");
    for (const QString& line : l) ASSERT_TRUE(form.match(line).hasMatch()) << line.toStdString();
}

TEST_F(LogTest, LogsAreTheOwnersOnlyUnlessTheSettingSharesThem) {
    using P = std::filesystem::perms;
    const P others = P::group_all | P::others_all;
    app::WriteLogFile("private", "Mode.txt");
    EXPECT_EQ(std::filesystem::status(day() / "Mode.txt").permissions() & others, P::none);
    EXPECT_EQ(std::filesystem::status(day()).permissions() & others, P::none);

    testkit::TempProgramFolder shared;
    // The setting is in the ini file before the program is pointed at this folder, so it already
    // holds for the first line logged there.
    ASSERT_TRUE(ini::writeString(shared.ini().string(), "Basic", "LogFilesShared", "1"));
    app::setProgramFolder(QString::fromStdString(shared.str()));
    app::WriteLogFile("shared", "Mode.txt");
    const auto file = shared.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() / "Mode.txt";
    EXPECT_EQ(std::filesystem::status(file).permissions() & P::others_read, P::others_read);
    app::setProgramFolder(QString::fromStdString(pf.str()));
}

// A day file stops at [Basic] LogFileMaxMB with one line saying so; other
// files of the day go on.
TEST_F(LogTest, ADayFileStopsGrowingAtItsCap) {
    testkit::TempProgramFolder capped;
    ASSERT_TRUE(ini::writeString(capped.ini().string(), "Basic", "LogFileMaxMB", "1"));
    app::setProgramFolder(QString::fromStdString(capped.str()));
    const QString body(1000, 'b');
    // A line takes 1000 characters of body, 19 of time, two colons and two for the line end, 1023
    // bytes in all. 2000 lines would be 2046000 bytes, so the cap of 1048576 is met after about
    // 1025 of them.
    for (int i = 0; i < 2000; ++i) app::WriteLogFile(body, "Flood.txt");  // about 2 MB asked for
    app::WriteLogFile("other", "Other.txt");
    const auto dayFolder = capped.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString();
    const QString all = QString::fromStdString(testkit::readFile(dayFolder / "Flood.txt"));
    // The 200 leaves room for the closing notice. The lower bound, just under two lines below the
    // cap, makes sure that the file did not stop early.
    EXPECT_LE(all.size(), (1 << 20) + 200);
    EXPECT_GT(all.size(), (1 << 20) - 2000);
    EXPECT_EQ(all.count("本日志文件已达上限(1 MB)"), 1);
    EXPECT_TRUE(all.trimmed().endsWith("今日后续内容不再记录"));
    EXPECT_NE(testkit::readFile(dayFolder / "Other.txt").find("other"), std::string::npos);
    app::setProgramFolder(QString::fromStdString(pf.str()));
}

// Whatever part of a program writes a file or makes a folder (pictures,
// exports, backups, day folders) gets the logs' modes from the process mask.
TEST_F(LogTest, FilesAndFoldersOfTheProgramFollowTheSharedSetting) {
    using P = std::filesystem::perms;
    // The mask belongs to the whole process, so the old one is kept and put back at the end for
    // the tests that follow.
    const mode_t old = ::umask(022);
    struct Row { const char* shared; P file; P folder; };
    // New files start from 0666 and folders from 0777, less the mask: 0600 and 0700 for "0", 0644
    // and 0755 for "1". The private row goes first, so the second also shows that a strict mask is
    // widened again.
    const Row rows[] = {{"0", P::owner_read | P::owner_write, P::owner_all},
                        {"1", P::owner_read | P::owner_write | P::group_read | P::others_read,
                         P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shared);
        testkit::TempProgramFolder f;
        ASSERT_TRUE(ini::writeString(f.ini().string(), "Basic", "LogFilesShared", r.shared));
        app::applyFileModes(f.ini().string());
        QDir().mkpath(QString::fromStdString((f.path() / "SaveFacePic" / "202612" / "20261231").string()));
        QFile pic(QString::fromStdString((f.path() / "SaveFacePic" / "202612" / "20261231" / "a.jpg").string()));
        ASSERT_TRUE(pic.open(QIODevice::WriteOnly));
        pic.close();
        EXPECT_EQ(std::filesystem::status(pic.fileName().toStdString()).permissions(), r.file);
        EXPECT_EQ(std::filesystem::status(f.path() / "SaveFacePic" / "202612" / "20261231").permissions(), r.folder);
    }
    ::umask(old);
}

TEST_F(LogTest, UnwritableFolderIsSwallowed) {
    // A file where the LOG folder should be: nothing can be written, nothing throws.
    testkit::writeFile(pf.path() / "LOG", "not a folder");
    app::WriteLogFile("lost", "a.txt");
    // The call returns 1 even though the line is lost, so its result does not tell whether
    // anything was logged.
    EXPECT_EQ(app::WriteDbLog("lost"), 1);
}

}  // namespace
