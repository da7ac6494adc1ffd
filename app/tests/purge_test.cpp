// Nightly purge with a pinned "today": records on SQLite and MariaDB,
// picture and log folders on disk.
#include <gtest/gtest.h>

#include <QFile>
#include <sys/stat.h>

#include <QDir>

#include "base/helpers.h"
#include "base/inifile.h"
#include "base/log.h"
#include "base/paths.h"
#include "app/purge.h"
#include "app/tests/other_user.h"
#include "db/connection.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"

namespace {

// The cutoff keeps the day of the month where the target month has it and otherwise takes that
// month's last day. 31 March less one month gives 29 February in 2024 but 28 February in 2023, and
// 30 months before 10 June 2024 is two and a half years back, 10 December 2021.
TEST(CutoffDay, SameDayMonthsBackClampedToTheMonthEnd) {
    struct Row { QDate today; int months; QDate cutoff; };
    const Row rows[] = {
        {{2024, 1, 15}, 1, {2023, 12, 15}},
        {{2024, 3, 15}, 3, {2023, 12, 15}},
        {{2024, 3, 31}, 1, {2024, 2, 29}},
        {{2023, 3, 31}, 1, {2023, 2, 28}},
        {{2024, 5, 31}, 1, {2024, 4, 30}},
        {{2024, 6, 10}, 12, {2023, 6, 10}},
        {{2024, 6, 10}, 30, {2021, 12, 10}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.today.toString("yyyy-MM-dd").toStdString() + " -" + std::to_string(r.months));
        EXPECT_EQ(app::cutoffDay(r.today, r.months), r.cutoff);
    }
}

// Gives each test a temporary program folder of its own. mk() and has() take paths relative to it,
// and SetUp() makes it the folder that the purge functions work in, so they must not run before
// it.
class PurgeFolders : public ::testing::Test {
protected:
    void SetUp() override { app::setProgramFolder(QString::fromStdString(pf.str())); }
    void mk(const std::string& rel) { std::filesystem::create_directories(pf.path() / rel); }
    bool has(const std::string& rel) { return std::filesystem::exists(pf.path() / rel); }
    QString ini() { return QString::fromStdString(pf.ini().string()); }
    testkit::TempProgramFolder pf;
};

// With one month kept and 15 January 2024 as today, the cutoff is 15 December 2023. The folders
// lie on both sides of it, by month and by day.
TEST_F(PurgeFolders, PicturesMonthsAndDaysBeforeTheCutoff) {
    ini::writeString(pf.ini().string(), "Basic", "PicMonth", "1");
    for (auto d : {"SaveFacePic/202311", "SaveFacePic/202312/20231201", "SaveFacePic/202312/20231214",
                   "SaveFacePic/202312/20231215", "SaveFacePic/202312/20231231", "SaveFacePic/202401/20240101",
                   "SaveFacePic/old"})
        mk(d);
    testkit::writeFile(pf.path() / "SaveFacePic/202311/a.jpg", "x");
    testkit::writeFile(pf.path() / "SaveFacePic/202312/20231201/b.jpg", "x");
    mk("SaveFacePic/202310");
    // Removing an empty folder depends on the rights of its parent, not on its own mode, so the
    // mode alone would not keep this one. It is older than the cutoff and survives only because
    // the purge spares it.
    chmod((pf.path() / "SaveFacePic/202310").c_str(), 0555);  // read-only: never deleted

    app::PurgePictureFolders(ini(), QDate(2024, 1, 15));
    // November lies wholly before the cutoff month, so its folder goes together with the picture
    // in it. December is the cutoff month and is judged day by day: 20231214 goes, 20231215 stays.
    // A folder named "old" is no date and is left alone.
    EXPECT_FALSE(has("SaveFacePic/202311"));
    EXPECT_FALSE(has("SaveFacePic/202312/20231201"));
    EXPECT_FALSE(has("SaveFacePic/202312/20231214"));
    EXPECT_TRUE(has("SaveFacePic/202312/20231215"));
    EXPECT_TRUE(has("SaveFacePic/202312/20231231"));
    EXPECT_TRUE(has("SaveFacePic/202401/20240101"));
    EXPECT_TRUE(has("SaveFacePic/old"));
    EXPECT_TRUE(has("SaveFacePic/202310"));
    // Write permission is given back so that the temporary folder can be cleared away normally.
    chmod((pf.path() / "SaveFacePic/202310").c_str(), 0755);
}

// The visitor pictures (one flat folder) go by the same age rule: a file last
// written before the cutoff day.
TEST_F(PurgeFolders, VisitorPicturesBeforeTheCutoffDay) {
    ini::writeString(pf.ini().string(), "Basic", "PicMonth", "1");
    struct Row { const char* file; QDateTime written; bool kept; };
    // The cutoff is midnight at the start of 15 December 2023. V2 was written one minute before it
    // and goes, V3 exactly on it and stays, so the comparison is a strict "before".
    const Row rows[] = {{"V1snapPic.jpg", QDateTime(QDate(2023, 11, 2), QTime(9, 0)), false},
                        {"V2comparePic.jpg", QDateTime(QDate(2023, 12, 14), QTime(23, 59)), false},
                        {"V3snapPic.jpg", QDateTime(QDate(2023, 12, 15), QTime(0, 0)), true},
                        {"V4snapPic.jpg", QDateTime(QDate(2024, 1, 15), QTime(1, 0)), true}};
    mk("imageface");
    for (const Row& r : rows) {
        const std::string path = (pf.path() / "imageface" / r.file).string();
        testkit::writeFile(path, "jpg");
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The time is set after the content is written, because writing would move it to the
        // present and each file would then count as new.
        ASSERT_TRUE(f.setFileTime(r.written, QFileDevice::FileModificationTime));
    }
    app::PurgePictureFolders(ini(), QDate(2024, 1, 15));
    for (const Row& r : rows) EXPECT_EQ(has(std::string("imageface/") + r.file), r.kept) << r.file;
    // Save = "1" keeps every picture, these too.
    ini::writeString(pf.ini().string(), "Basic", "Save", "1");
    // A year later the cutoff would be 15 December 2024, well past V3's date, so only Save can be
    // what keeps the file.
    app::PurgePictureFolders(ini(), QDate(2025, 1, 15));
    EXPECT_TRUE(has("imageface/V3snapPic.jpg"));
}

TEST_F(PurgeFolders, SaveKeepsPicturesButLogsArePurged) {
    // Save covers the pictures but not the logs: the picture folder from 2020 is far past its
    // month and stays, while the log folder of 14 December is deleted in the same run.
    ini::writeStrings(pf.ini().string(), "Basic", {{"Save", "1"}, {"PicMonth", "1"}, {"RecordMonth", "1"}});
    mk("SaveFacePic/202001");
    mk("LOG/20231214");
    mk("LOG/20231215");
    mk("LOG/notes");
    app::PurgePictureFolders(ini(), QDate(2024, 1, 15));
    app::PurgeLogFolders(QDate(2024, 1, 15));
    EXPECT_TRUE(has("SaveFacePic/202001"));
    EXPECT_FALSE(has("LOG/20231214"));  // a day older than one month
    EXPECT_TRUE(has("LOG/20231215"));   // exactly one month old
    EXPECT_TRUE(has("LOG/notes"));
}

TEST_F(PurgeFolders, SaveFacePictureCreatesBothLevels) {
    // The paths come with backslashes and must still end up as nested folders below the program
    // folder. The month is made first and the day inside it second.
    app::SaveFacePicture("SaveFacePic", "SaveFacePic\\202403");
    app::SaveFacePicture("SaveFacePic", "SaveFacePic\\202403\\20240315");
    EXPECT_TRUE(std::filesystem::is_directory(pf.path() / "SaveFacePic/202403/20240315"));
}

// Rows around the cutoff: day before, cutoff midnight, a second after.
void checkRecordPurge(db::Connection& c, const QString& ini) {
    ASSERT_TRUE(c.exec("CREATE TABLE FC_InOut (IO_AutoId int, IO_InOutTime int)"));
    // The expected cutoff goes through the program's own conversion to stored seconds, so that the
    // rows sit exactly on the boundary the purge works with.
    const qint64 cut = app::LocalToStoredSeconds(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    db::Query q(c);
    int id = 0;
    // The ids 1 to 4 follow the order of these times. Ids 1 and 2, up to and including the cutoff
    // itself, are to be deleted; ids 3 and 4 remain.
    for (qint64 t : {cut - 86400, cut, cut + 1, cut + 86400}) {
        q.setSql("INSERT INTO FC_InOut (IO_AutoId, IO_InOutTime) VALUES (:id, :t)");
        q.bind("id", ++id);
        q.bind("t", t);
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
    }
    ini::writeString(ini.toStdString(), "Basic", "RecordMonth", "1");
    // 31 March, one month: the cutoff is the last day of February.
    EXPECT_EQ(app::PurgeOldRecords(c, ini, QDate(2024, 3, 31)), 2);
    q.setSql("SELECT IO_AutoId FROM FC_InOut ORDER BY IO_AutoId");
    ASSERT_TRUE(q.open());
    // The lowest id left is 3, so the record at exactly midnight went too. Records differ here
    // from pictures, where a file written at the cutoff is kept.
    EXPECT_EQ(q.fieldInt("IO_AutoId"), 3);
    EXPECT_EQ(q.recordCount(), 2);

    ini::writeString(ini.toStdString(), "Basic", "Save", "1");
    // By 2030 both remaining rows are long out of date, so the unchanged count comes from Save
    // alone. The purge answers -1 when it does not run, which differs from 0 for a run that found
    // nothing to delete.
    EXPECT_EQ(app::PurgeOldRecords(c, ini, QDate(2030, 1, 1)), -1);
    q.setSql("SELECT COUNT(*) AS n FROM FC_InOut");
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.fieldInt("n"), 2);
}

TEST_F(PurgeFolders, RecordsOnSqlite) {
    db::ConnectionSpec s;
    s.file = QString::fromStdString((pf.path() / "Data" / "p.db").string());
    // SQLite takes an empty file as a new database, so this is enough for open() to work on.
    testkit::writeFile(s.file.toStdString(), "");
    db::Connection c("purge-sqlite");
    ASSERT_TRUE(c.open(s));
    checkRecordPurge(c, ini());
}

// A settings file that exists but cannot be read holds the site's choice
// (here: keep everything, and two years of records): the purge deletes no
// record and no picture on the defaults that stand in for it, and says why.
TEST_F(PurgeFolders, AnUnreadableSettingsFileDeletesNothing) {
    db::ConnectionSpec s;
    s.file = QString::fromStdString((pf.path() / "Data" / "p.db").string());
    testkit::writeFile(s.file.toStdString(), "");
    const QDate today(2024, 6, 10);
    // Thirteen months before 10 June 2024 gives "202305": older than one year, but within the 24
    // months that the settings file asks for.
    const QString month13 = today.addMonths(-13).toString("yyyyMM");
    mk(("SaveFacePic/" + month13).toStdString());
    testkit::writeFile(pf.ini(), "[Basic]\nSave=1\nRecordMonth=24\nPicMonth=24\n");
    // The log file has to exist before openToAll(), so that the other user may append to it, and
    // the settings file is closed off only afterwards, as openToAll() would open it again.
    app::WriteDayLog("start", "DeleteData.txt");
    shelltest::openToAll(pf.path());
    shelltest::makeUnreadable(pf.ini());
    db::Connection c("purge-unreadable");
    ASSERT_TRUE(c.open(s));
    ASSERT_TRUE(c.exec("CREATE TABLE FC_InOut (IO_AutoId int, IO_InOutTime int)"));
    // One record is 13 months old and the other 25. The second is past even the 24 months in the
    // file, so both remain only if the purge holds back altogether.
    for (int months : {13, 25}) {
        db::Query q(c);
        q.setSql("INSERT INTO FC_InOut (IO_AutoId, IO_InOutTime) VALUES (:id, :t)");
        q.bind("id", months);
        q.bind("t", app::LocalToStoredSeconds(QDateTime(today.addMonths(-months), QTime(12, 0))));
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
    }
    {
        // Only the purge calls run as the other user. The block ends before the results are read,
        // so the checks have the test's own access again.
        shelltest::AsOtherUser other;
        ASSERT_TRUE(other.active() || ::geteuid() != 0);
        // Confirms the precondition under the same user as the purge; if the file were readable,
        // Save=1 would keep everything and the checks below would pass for the wrong reason.
        ASSERT_TRUE(ini::isUnreadable(pf.ini().string()));
        EXPECT_EQ(app::PurgeOldRecords(c, ini(), today), -1);
        app::PurgePictureFolders(ini(), today);
    }
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS n FROM FC_InOut");
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.fieldInt("n"), 2);
    EXPECT_TRUE(has(("SaveFacePic/" + month13).toStdString()));
    const std::string log = testkit::readFile(std::filesystem::path(app::todayLogFolder().toStdString()) / "DeleteData.txt");
    EXPECT_NE(log.find("设置文件无法读取"), std::string::npos) << log;
    EXPECT_NE(log.find(pf.ini().string()), std::string::npos) << log;
}

TEST_F(PurgeFolders, RecordsOnMariaDb) {
    ASSERT_TRUE(testkit::mariadb());
    const QString name = testkit::createMariaDatabase();
    ASSERT_FALSE(name.isEmpty());
    db::Connection c("purge-maria");
    ASSERT_TRUE(c.open(testkit::mariaSpec(name)));
    checkRecordPurge(c, ini());
    // The connection is closed before the database under it is dropped.
    c.close();
    testkit::dropMariaDatabase(name);
}

}  // namespace
