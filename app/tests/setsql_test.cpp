// Database settings page: engine choice, test, initialisation and finish on
// the embedded file and on the MySQL server beside the program (started by
// its script); data reset; manual and scheduled backups restored again.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <filesystem>

#include "app/TfrmFirstMain.h"
#include "app/TfrmSetSQL1.h"
#include "app/db_backup.h"
#include "foundation/data/local_mysql.h"
#include "app/reset_data.h"
#include "app/tests/other_user.h"
#include "app/tests/shell3_fixture.h"
#include "db/engine.h"
#include "db/schema.h"

namespace {

// The tests call the page's handlers directly and set `answer` before a question comes up: 2
// refuses it, 1 accepts it. Messages shown on the way collect in `boxes`.
class SetSql : public shell3::ShellFolder {
protected:
    // Runs by hand, in this order, what showing the page and its initial timer would run, so that
    // the fields are filled before a test reads or changes them and no event loop is needed.
    void open(TfrmSetSQL1& p) {
        p.FormShow();
        p.Timer_ShowInitTimer();
    }
    // One row in every register table and in two tables the reset keeps.
    void fillRegisters() {
        // FC_CheckWork is not among the tables of app::resetTables(), so its row has to survive a
        // reset. FC_PowerMode holds a row of its own in a new database and has two after this.
        for (const char* sql : {"INSERT INTO FC_device (Dev_IP) VALUES ('10.0.0.9')",
                                "INSERT INTO FC_person (Per_Name) VALUES ('张三')",
                                "INSERT INTO FC_Power (Pow_PersonID) VALUES ('1')",
                                "INSERT INTO FC_InOut (IO_Name) VALUES ('张三')",
                                "INSERT INTO FC_OrganizationalStructure (OS_Area) VALUES ('总部')",
                                "INSERT INTO FC_OptorInfo (OP_UserName) VALUES ('op')",
                                "INSERT INTO FC_OpLog (Log_txt) VALUES ('x')",
                                "INSERT INTO FC_DevArea (DA_AreaName) VALUES ('一楼')",
                                "INSERT INTO FC_PowerMode (PM_Name) VALUES ('夜班')",
                                "INSERT INTO FC_RoleMode (RM_RoleName) VALUES ('门卫')",
                                "INSERT INTO FC_CheckWork (CW_Name) VALUES ('早班')"})
            exec(sql);
    }
    // A snapshot of row counts by table name. It takes the connection as a parameter so that the
    // live database and a restored copy can be counted the same way and compared with ==.
    std::map<QString, int> counts(db::Connection& c) {
        std::map<QString, int> out;
        for (const QString& t : app::resetTables() + QStringList{"FC_CheckWork", "FC_SysData"}) {
            db::Query q(c);
            // A table name cannot be bound as a query parameter, so it is joined into the text;
            // the names come from the program's own list and two literals.
            q.setSql("SELECT COUNT(*) AS n FROM " + t);
            EXPECT_TRUE(q.open()) << q.lastError().toStdString();
            out[t] = q.fieldInt("n", -1);
        }
        return out;
    }
    // Expects fillRegisters() to have run before the reset, since the FC_CheckWork row is looked
    // for. It leaves a device row behind, so a second call needs another reset first.
    void expectReset() {
        for (const QString& t : app::resetTables()) {
            SCOPED_TRACE(t.toStdString());
            // FC_PowerMode is the exception: it ends with one row instead of none, and the next
            // check wants that row to be number 1.
            EXPECT_EQ(count("SELECT COUNT(*) AS n FROM " + t), t == "FC_PowerMode" ? 1 : 0);
        }
        EXPECT_EQ(count("SELECT PM_AutoId AS n FROM FC_PowerMode"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_CheckWork"), 1);
        // Deleting rows does not by itself restart automatic numbering in every engine. The first
        // device after the reset must get number 1 again, which shows that the counters were set
        // back too.
        exec("INSERT INTO FC_device (Dev_IP) VALUES ('10.0.0.10')");
        EXPECT_EQ(count("SELECT Dev_AutoId AS n FROM FC_device"), 1);
    }
    void resetThroughThePage() {
        // Needs exactly one FC_person row beforehand, because the refused attempt is recognised by
        // that row still being there.
        TfrmSetSQL1 p;
        open(p);
        // isHidden() is asked instead of isVisible(): the page itself is never shown, and a child
        // of an unshown window is never visible, whatever its own state.
        EXPECT_TRUE(p.Button1->isHidden());
        // The server address field doubles as the place to type the reset code. setText() emits
        // textChanged, so the page reacts without a key press.
        p.RzEdit_Data_Source->setText(TfrmSetSQL1::resetCodeSetting());
        EXPECT_FALSE(p.Button1->isHidden());
        p.RzEdit_Data_Source->setText("1");
        EXPECT_FALSE(p.Button1->isHidden());  // stays once revealed
        answer = 2;
        p.Button1Click();
        EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_person"), 1);  // refused: nothing deleted
        answer = 1;
        p.Button1Click();
        expectReset();
    }
    // Makes a manual backup to the given name in the page's backup folder and returns its full
    // path, for the caller to restore from.
    QString backupThroughThePage(const QString& name) {
        TfrmSetSQL1 p;
        open(p);
        p.SqlRzGroupBox3Show();
        QString suggested;
        const QString target = p.RzButtonEdit3->text() + "/" + name;
        // Takes the place of the file dialog: it records the name the page proposes and answers
        // with the test's own path.
        p.chooseBackupFile = [&](const QString& s) {
            suggested = s;
            return target;
        };
        testkit::writeFile(target.toStdString(), "old");  // an existing file is replaced
        p.RzBitBtn4Click();
        // pf.str() already ends in a slash, so the folder name follows directly. Only the start of
        // the proposed name is compared; what comes after the prefix is left open.
        EXPECT_TRUE(suggested.startsWith(pf.str().c_str() + QString("databack/DravikData_"))) << suggested.toStdString();
        EXPECT_TRUE(p.lastText().endsWith("备份文件：" + target)) << p.lastText().toStdString();
        return target;
    }
};

// Walks through the page in the order a user must follow: the initialise button stays disabled
// until the connection test has succeeded, and only finishing writes the engine choice.
TEST_F(SetSql, EmbeddedDefaultsTestInitialiseAndFinish) {
    TfrmSetSQL1 p;
    open(p);
    EXPECT_TRUE(p.RadioButton4->isChecked());
    EXPECT_EQ(p.RzEdit_Data_Source->text(), "127.0.0.1");
    EXPECT_EQ(p.RzEdit_DataBase->text(), "DravikData");
    EXPECT_EQ(p.RzEdit_UserID->text(), "sa");
    EXPECT_EQ(p.RzEdit_PassWord->text(), "KT907315");
    EXPECT_FALSE(p.RzPanel3->isEnabled());
    EXPECT_FALSE(p.RzBitBtn1->isEnabled());
    EXPECT_EQ(p.RzBitBtn2->text(), "连接测试");

    // This row is added to the one a new database already has, so the count of 2 after
    // initialisation proves that existing data is not emptied.
    exec("INSERT INTO FC_PowerMode (PM_Name) VALUES ('夜班')");
    p.RzBitBtn2Click();
    EXPECT_EQ(p.lastText(), "数据库连接成功！");
    ASSERT_TRUE(p.RzBitBtn1->isEnabled());
    answer = 2;
    p.RzBitBtn1Click();  // message 5 refused
    EXPECT_EQ(key("SC_SQLConfig", "DBInit"), "<none>");
    answer = 1;
    p.RzBitBtn1Click();
    EXPECT_EQ(p.lastText(), "数据库初始化成功");
    EXPECT_EQ(key("SC_SQLConfig", "DBInit"), "True");
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_PowerMode"), 2);  // templates kept
    p.RzBitBtn5Click();
    EXPECT_EQ(key("SC_SQLConfig", "SQLMode"), "2");
    EXPECT_EQ(key("SC_SQLConfig", "success_full"), "yes");
    EXPECT_EQ(key("SC_SQLConfig", "InitSQL"), "1");
    // The embedded engine has no port, so finishing must not write one.
    EXPECT_EQ(key("SC_SQLConfig", "DBPort"), "<none>");
    // The stored password is passed through db::storedSecret() before it is compared with what the
    // field held.
    EXPECT_EQ(db::storedSecret(key("SC_SQLConfig", "serverpass")), "KT907315");
    EXPECT_TRUE(boxes.contains("数据配置完成，即将退出本配置界面。"));
    EXPECT_TRUE(DbConnected);
    EXPECT_EQ(dm->ADOConn1.engine(), db::Engine::Embedded);
}

TEST_F(SetSql, EmbeddedInitialisationMakesAMissingDataFile) {
    // The connection has to be closed before its file is removed; otherwise it would go on working
    // on the deleted file.
    dm->ADOConn1.close();
    const QString file = db::embeddedDataFile(app::ProgramFolder());
    ASSERT_TRUE(QFile::remove(file));
    // Side files left from the old database must not meet the new one, since SQLite pairs them by
    // name. The results are not checked because closing the last connection normally removes both
    // already.
    QFile::remove(file + "-wal");
    QFile::remove(file + "-shm");
    QString err;
    ASSERT_TRUE(app::InitEmbeddedDatabase(dm->ADOConn1, file, &err)) << err.toStdString();
    // The initialisation leaves the connection open on the new file, with one permission template
    // in it. The two schema upgrades then run in order, and afterwards the FC_SysData row must be
    // there.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_PowerMode"), 1);
    EXPECT_TRUE(db::UpgradeSchema(dm->ADOConn1).ok);
    EXPECT_TRUE(db::UpgradeSchema2(dm->ADOConn1).ok);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_SysData"), 1);
}

// Unlike SetSqlMySql, this fixture puts no MySql folder into the program folder, so choosing the
// engine can only lead to the notice.
TEST_F(SetSql, MySqlWithoutTheServerPackageSaysItMustBeInstalled) {
    TfrmSetSQL1 p;
    open(p);
    p.RzRadioButton1->setChecked(true);
    EXPECT_EQ(p.RzLabel10->text(), "选择MySql数据库时需要先安装MySql数据库");
    EXPECT_FALSE(p.RzLabel10->isHidden());
}

TEST_F(SetSql, EmbeddedDataResetEmptiesTheRegisters) {
    fillRegisters();
    resetThroughThePage();
}

// The code that reveals the data reset is a setting: while the settings
// file cannot be read, neither the shipped code nor any other reveals it.
TEST_F(SetSql, NoCodeRevealsTheResetWhileTheSettingsFileCannotBeRead) {
    // Written while the file can still be read. It makes "55555" the valid code, so the loop below
    // tries the code that would work if the settings were readable.
    setKey("SC_SQLConfig", "ResetCode", "55555");
    shelltest::openToAll(pf.path());
    shelltest::makeUnreadable(pf.ini());
    // The permissions are changed first, by the original user, and the switch comes after. It is
    // needed because root reads files whatever their mode.
    shelltest::AsOtherUser other;
    // Either the switch worked or the process was not root to begin with; in any other case the
    // file would still be readable and the test would prove nothing.
    ASSERT_TRUE(other.active() || ::geteuid() != 0);
    TfrmSetSQL1 p;
    open(p);
    // The empty text is tried as well: a code that could not be read must not count as an empty
    // one that an empty field would match.
    for (const char* code : {"71829406", "55555", "", "x"}) {
        SCOPED_TRACE(code);
        p.RzEdit_Data_Source->setText(code);
        EXPECT_TRUE(p.Button1->isHidden());
    }
}

TEST_F(SetSql, EmbeddedManualBackupRestores) {
    fillRegisters();
    const auto before = counts(dm->ADOConn1);
    const QString target = backupThroughThePage("manual.bak");
    ASSERT_TRUE(QFile::exists(target));
    // Changes the live data after the backup, so that equal counts at the end can only come from
    // the restored file.
    exec("DELETE FROM FC_person");
    // Restore: the backup becomes the data file again.
    dm->ADOConn1.close();
    const QString file = db::embeddedDataFile(app::ProgramFolder());
    // The empty suffix stands for the data file itself. It must go because QFile::copy() does not
    // overwrite, and the side files must go so that no old log is applied to the restored file.
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + suffix);
    ASSERT_TRUE(QFile::copy(target, file));
    // Opens the data module's connection again, now on the restored file, and sets DbConnected.
    dm->My_procedure_ChuShiHuaDataBase();
    ASSERT_TRUE(DbConnected);
    EXPECT_EQ(counts(dm->ADOConn1), before);
}

// A manual backup whose write fails keeps the file it was to replace,
// whole; the next one that succeeds replaces it.
TEST_F(SetSql, FailedManualBackupKeepsTheFileItWasToReplace) {
    TfrmSetSQL1 p;
    open(p);
    p.SqlRzGroupBox3Show();
    const QString target = p.RzButtonEdit3->text() + "/kept.bak";
    p.chooseBackupFile = [&](const QString&) { return target; };
    // Plain text, not a database: it shows both that the failed attempt left every byte alone and,
    // later, that the successful one really replaced it.
    testkit::writeFile(target.toStdString(), "the old backup");
    // The new file cannot be written: its partial name is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(app::partialBackupFile(target)));
    p.RzBitBtn4Click();
    EXPECT_TRUE(boxes.contains("数据库备份失败。")) << boxes.join("|").toStdString();
    EXPECT_EQ(testkit::readFile(target.toStdString()), "the old backup");
    // rmdir() removes only an empty folder, so this also shows that the failed attempt put nothing
    // inside it.
    ASSERT_TRUE(QDir().rmdir(app::partialBackupFile(target)));
    p.RzBitBtn4Click();
    EXPECT_TRUE(p.lastText().endsWith("备份文件：" + target)) << p.lastText().toStdString();
    // An empty answer means that no problem was found: the target is now a database that can be
    // used.
    EXPECT_TRUE(app::EmbeddedFileProblem(target).isEmpty());
    EXPECT_FALSE(QFile::exists(app::partialBackupFile(target)));
}

// Three parts: the page loads and saves the schedule, backupDue() decides from plain values, and a
// real run uses what the page saved. The last part depends on the first, which leaves daily, hour
// 05 and the folder "auto".
TEST_F(SetSql, BackupScheduleIsSavedLoadedAndRuns) {
    // 0 is off, 1 daily and 2 weekly. The weekday counts from 0 for Monday, so 6 selects the
    // seventh entry, Sunday.
    setKey("SC_SQLConfig", "databackup", "2");
    setKey("SC_SQLConfig", "databackupweek", "6");
    setKey("SC_SQLConfig", "databackuptime", "23");
    {
        TfrmSetSQL1 p;
        open(p);
        EXPECT_TRUE(p.CheckBox1->isChecked());
        EXPECT_TRUE(p.RadioButton2->isChecked());
        EXPECT_EQ(p.RzComboBox2->currentText(), "星期七");
        EXPECT_EQ(p.RzComboBox3->currentText(), "23");
        EXPECT_EQ(p.RzButtonEdit3->text(), QString::fromStdString(pf.str()) + "databack");
        p.CheckBox1->setChecked(false);
        // setChecked() does not emit clicked(), so the click handler is called by hand.
        p.CheckBox1Click();
        EXPECT_FALSE(p.RzComboBox1->isEnabled());
        p.RzBitBtn3Click();
        EXPECT_EQ(key("SC_SQLConfig", "databackup"), "0");
        // Switching the schedule off changes only the mode; the hour 23 stays stored for when it
        // is switched on again.
        EXPECT_EQ(key("SC_SQLConfig", "databackuptime"), "23");
        p.CheckBox1->setChecked(true);
        p.RadioButton1->setChecked(true);
        p.RzComboBox1->setCurrentText("05");
        p.RzButtonEdit3->clear();
        p.RzBitBtn5Click();  // automatic backup without a folder
        EXPECT_TRUE(boxes.contains("开启自动备份功能，备份路径不能为空。"));
        // The missing folder stops the finish before anything is saved: not even the engine choice
        // is written.
        EXPECT_EQ(key("SC_SQLConfig", "SQLMode"), "<none>");
        p.RzButtonEdit3->setText(QString::fromStdString(pf.str()) + "auto");
        p.RzBitBtn5Click();
        EXPECT_EQ(key("SC_SQLConfig", "databackup"), "1");
        EXPECT_EQ(key("SC_SQLConfig", "databackuptime"), "05");
        EXPECT_EQ(key("SC_SQLConfig", "databackpath"), QString::fromStdString(pf.str()) + "auto");
    }
    // One case for backupDue(): the schedule (mode, hour, weekday, folder), the current time and
    // the date of the last run, empty if there was none.
    struct Row {
        const char* name;
        app::BackupSchedule s;
        QDateTime now;
        QString last;
        bool due;
    };
    // A Sunday at 05:10. Hour "05" matches although ten minutes have passed, since only the hour
    // counts; "06" does not. Weekly with day 6 is due, with day 0 (Monday) it is not.
    const QDateTime sunday5(QDate(2026, 12, 27), QTime(5, 10));
    const Row rows[] = {
        {"dailyAtTheHour", {1, "05", 0, "/b"}, sunday5, "", true},
        {"dailyOtherHour", {1, "06", 0, "/b"}, sunday5, "", false},
        {"dailyRanToday", {1, "05", 0, "/b"}, sunday5, "2026-12-27", false},
        {"dailyRanYesterday", {1, "05", 0, "/b"}, sunday5, "2026-12-26", true},
        {"weeklySunday", {2, "05", 6, "/b"}, sunday5, "", true},
        {"weeklyMonday", {2, "05", 0, "/b"}, sunday5, "", false},
        {"off", {0, "05", 0, "/b"}, sunday5, "", false},
        {"noFolder", {1, "05", 0, ""}, sunday5, "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(app::backupDue(r.s, r.now, r.last), r.due);
    }
    // Today's date with a fixed hour, so the run matches the saved hour 05 whenever the test is
    // executed.
    const QDateTime now(QDate::currentDate(), QTime(5, 0));
    ASSERT_TRUE(app::RunScheduledBackup(dm->ADOConn1, app::settingsPath(), now));
    const QString made = app::automaticBackupFile(QString::fromStdString(pf.str()) + "auto", now);
    EXPECT_TRUE(QFile::exists(made));
    EXPECT_FALSE(QFile::exists(app::partialBackupFile(made)));
    // Masks out the owner's bits; what remains must be empty, so neither the group nor others have
    // any access.
    EXPECT_EQ(std::filesystem::status(made.toStdString()).permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);  // owner-only, like the data file
    // At 05:01 the hour still matches, so only the recorded date of the first run can hold this
    // one back.
    EXPECT_FALSE(app::RunScheduledBackup(dm->ADOConn1, app::settingsPath(), now.addSecs(60)));  // once a day
}

// A failed backup leaves the day open and is logged; it is tried again after
// the retry pause within the hour.
TEST_F(SetSql, AFailedScheduledBackupIsLoggedAndTriedAgain) {
    // A regular file sits where the backup folder belongs, so the folder cannot be created and the
    // backup must fail.
    const std::filesystem::path folder = pf.path() / "auto";
    testkit::writeFile(folder, "a file where the folder should be");
    setKey("SC_SQLConfig", "databackup", "1");
    setKey("SC_SQLConfig", "databackuptime", "05");
    setKey("SC_SQLConfig", "databackpath", QString::fromStdString(folder.string()));
    const QDateTime now(QDate::currentDate(), QTime(5, 0));
    EXPECT_FALSE(app::RunScheduledBackup(dm->ADOConn1, app::settingsPath(), now));
    EXPECT_EQ(key("SC_SQLConfig", "databacklast"), "<none>");
    const std::string log = testkit::readFile(pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() /
                                              "DataBackup.txt");
    EXPECT_NE(log.find("自动备份失败:"), std::string::npos) << log;
    // The obstacle is gone from here on, so the refusal one minute later comes from the retry
    // pause and not from another failure.
    std::filesystem::remove(folder);
    EXPECT_FALSE(app::RunScheduledBackup(dm->ADOConn1, app::settingsPath(), now.addSecs(60)));  // not at every tick
    // The pause counts from the failure at 05:00, and the retry has to fall within the same hour
    // for the schedule still to be due.
    EXPECT_TRUE(app::RunScheduledBackup(dm->ADOConn1, app::settingsPath(), now.addSecs(app::kBackupRetrySeconds)));
    EXPECT_EQ(key("SC_SQLConfig", "databacklast"), QDate::currentDate().toString("yyyy-MM-dd"));
}

// The start-up's check of the data file reads it through SQLite: a read apart
// from SQLite would drop the connection's locks when closed, and another
// process would then take the file for unused and remove its write-ahead
// log from under the program (its later rows lost to everybody else).
TEST_F(SetSql, TheDataFileCheckKeepsTheConnectionsLocks) {
    exec("CREATE TABLE lock_probe (v INTEGER)");
    exec("INSERT INTO lock_probe VALUES (1)");
    EXPECT_EQ(app::EmbeddedFileProblem(dm->ADOConn1, false), "");
    const QString file = db::embeddedDataFile(app::ProgramFolder());
    // Runs the sqlite3 command-line tool as a separate process. SQLite's file locks on Unix belong
    // to the process, so a second connection in here could not show that they were lost. The tool
    // waits up to 5 seconds for a busy database.
    auto other = [&](const QString& sql) {
        QProcess p;
        p.start("sqlite3", {"-cmd", ".timeout 5000", file, sql});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(other("SELECT COUNT(*) FROM lock_probe"), "1");
    // The other process has opened and closed the file by now. Had the locks been dropped, it
    // would have removed the write-ahead log on leaving, and this row would be invisible to the
    // next reader.
    exec("INSERT INTO lock_probe VALUES (2)");
    EXPECT_EQ(other("SELECT COUNT(*) FROM lock_probe"), "2");
    EXPECT_TRUE(QFile::exists(file + "-wal"));
}

// A scheduled backup killed half way (kill -9 on a real process) leaves no
// file that looks whole and no mark of the day: the next run removes what it
// left, says so in the log and writes a whole backup.
// The folder that a restore takes its backup from is a setting: while the
// settings file cannot be read there is none, so that no backup of the
// default folder is put in place of the data file.
TEST(BackupFolder, NoneWhileTheSettingsFileCannotBeRead) {
    testkit::TempProgramFolder pf;
    // The program folder is set for the whole process, and the default backup folder is derived
    // from it.
    app::setProgramFolder(QString::fromStdString(pf.str()));
    const QString ini = QString::fromStdString(pf.ini().string());
    // Without an entry in the settings the folder is "databack" in the program folder; the entry
    // written next takes its place.
    EXPECT_EQ(app::BackupFolder(ini).toStdString(), pf.str() + "databack");
    const QString chosen = QString::fromStdString((pf.path() / "elsewhere").string());
    testkit::writeFile(pf.ini(), "[SC_SQLConfig]\ndatabackpath=" + chosen.toStdString() + "\n");
    EXPECT_EQ(app::BackupFolder(ini).toStdString(), chosen.toStdString());
    shelltest::openToAll(pf.path());
    shelltest::makeUnreadable(pf.ini());
    shelltest::AsOtherUser other;
    ASSERT_TRUE(other.active() || ::geteuid() != 0);
    EXPECT_EQ(app::BackupFolder(ini).toStdString(), "");
    // The empty folder name must find no backup either. Qt resolves an empty path to the current
    // directory, so a search there could otherwise pick up an unrelated file.
    EXPECT_EQ(app::NewestUsableBackup(QString()).toStdString(), "");
}

// Uses a real process, because only a killed one skips all its clean-up. The first run is stopped
// in the middle of writing, the second must recover by itself.
TEST_F(SetSql, AScheduledBackupKilledHalfWayIsNotTakenForWhole) {
    exec("CREATE TABLE big_rows (b BLOB)");
    // 50000 rows of 4000 random bytes make about 200 MB, enough for the copy to be still under way
    // when the kill comes.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
         "INSERT INTO big_rows SELECT randomblob(4000) FROM n");
    const QString folder = QString::fromStdString((pf.path() / "auto").string());
    setKey("SC_SQLConfig", "databackup", "1");
    setKey("SC_SQLConfig", "databackuptime", "05");
    setKey("SC_SQLConfig", "databackpath", folder);
    const QDateTime now(QDate::currentDate(), QTime(5, 0));
    const QString at = now.toString(Qt::ISODate);
    const QString target = app::automaticBackupFile(folder, now);
    QProcess runner;
    // The runner gets the program folder and the time as arguments, so it works out the same
    // target name as this test.
    runner.start(VQ_BACKUP_RUNNER, {QString::fromStdString(pf.str()), at});
    ASSERT_TRUE(runner.waitForStarted(10000));
    const auto t0 = std::chrono::steady_clock::now();
    // Waits for 8 MiB (8 << 20 bytes) in the partial file, so that the kill hits a copy that has
    // really begun. A missing file has size 0, and a new QFileInfo on each pass avoids a cached
    // size. The loop also ends if the runner stops or after 60 seconds.
    while (QFileInfo(app::partialBackupFile(target)).size() < (8 << 20) && runner.state() == QProcess::Running &&
           std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60))
        QThread::msleep(1);
    ASSERT_EQ(runner.state(), QProcess::Running) << "the backup ended before it could be killed";
    runner.kill();  // SIGKILL
    ASSERT_TRUE(runner.waitForFinished(10000));
    EXPECT_FALSE(QFile::exists(target));
    // What is left behind does not end in .bak, so a search for backups by that ending does not
    // find it.
    EXPECT_EQ(QDir(folder).entryList({"*.bak"}, QDir::Files), QStringList());
    EXPECT_EQ(key("SC_SQLConfig", "databacklast"), "<none>");

    QProcess again;
    // Started with the same time as before: the killed run recorded no date, so the day is still
    // open.
    again.start(VQ_BACKUP_RUNNER, {QString::fromStdString(pf.str()), at});
    ASSERT_TRUE(again.waitForFinished(120000));
    EXPECT_EQ(again.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(target));
    // Exactly one file may be in the folder, the finished backup; the partial one of the first run
    // is gone.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(target).fileName()});
    EXPECT_EQ(app::EmbeddedFileProblem(target), "");
    EXPECT_EQ(key("SC_SQLConfig", "databacklast"), QDate::currentDate().toString("yyyy-MM-dd"));
    const std::string log = testkit::readFile(pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() /
                                              "DataBackup.txt");
    EXPECT_NE(log.find("删除未完成的备份文件:"), std::string::npos) << log;
    // A connection under its own name opens the copy beside the data module's, and the row count
    // shows that no part of the data is missing.
    db::Connection copy("killed-backup-copy");
    db::ConnectionSpec s;
    s.file = target;
    ASSERT_TRUE(copy.open(s));
    db::Query q(copy);
    q.setSql("SELECT COUNT(*) AS n FROM big_rows");
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.fieldInt("n"), 50000);
}

// ---- the MySQL server beside the program ----------------------------------------

class SetSqlMySql : public SetSql {
protected:
    // Puts the server script into the temporary program folder, where the program looks for it,
    // and stores a port of this test's own in the settings.
    void SetUp() override {
        SetSql::SetUp();
        const auto script = testkit::buildProgramFolder() / "MySql" / "local-mysql.sh";
        // A fatal failure in SetUp() skips the test body, but TearDown() still runs.
        ASSERT_TRUE(std::filesystem::exists(script)) << script;
        std::filesystem::create_directories(pf.path() / "MySql");
        std::filesystem::copy_file(script, pf.path() / "MySql" / "local-mysql.sh");
        port = testkit::heldPort();
        setKey("SC_SQLConfig", "DBPort", QString::number(port));
    }
    void TearDown() override {
        // The connection is closed before its server stops, and the server stops before the base
        // class tears down the folder it was started from. `dm` may be null if the base set-up
        // failed.
        if (dm) dm->ADOConn1.close();
        app::stopLocalMySql();
        SetSql::TearDown();
    }
    // Engine choice starts the server, the administrator test, initialisation
    // with the program's own account, finish: the data module then runs on it.
    void initialise() {
        // The ASSERT macros return from this function only, which is why it returns void. The
        // connection is left on the program's own account for the tests that follow.
        TfrmSetSQL1 p;
        open(p);
        // Selecting the engine starts the server before setChecked() returns, so its state can be
        // checked on the next line.
        p.RzRadioButton1->setChecked(true);
        ASSERT_TRUE(app::localMySqlRunning());
        EXPECT_EQ(p.RzLabel10->text(), "安装MySql数据库完成!");
        EXPECT_FALSE(p.rzpnlroot->isHidden());
        EXPECT_EQ(p.edtport->text(), QString::number(port));
        // The quote in the name and the quote and space in the password have to pass through
        // account creation, the settings and the login unharmed.
        p.RzEdit_UserID->setText("vq'app");
        p.RzEdit_PassWord->setText("p'w 1");
        p.RzBitBtn2Click();
        ASSERT_EQ(p.lastText(), "数据库连接成功！");
        // The administrator's fields are hidden again once the connection test has succeeded.
        EXPECT_TRUE(p.rzpnlroot->isHidden());
        EXPECT_TRUE(p.CheckBox2->isChecked());
        p.RzBitBtn1Click();
        ASSERT_EQ(p.lastText(), "数据库初始化成功");
        EXPECT_EQ(key("SC_SQLConfig", "DBInitMysql"), "1");
        p.RzBitBtn5Click();
        EXPECT_EQ(key("SC_SQLConfig", "SQLMode"), "3");
        ASSERT_TRUE(DbConnected);
        ASSERT_EQ(dm->ADOConn1.engine(), db::Engine::MySql);
        EXPECT_EQ(dm->ADOConn1.spec().user, "vq'app");
        EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_SysData"), 1);  // upgraded
    }
    QProcessEnvironment rootEnv() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The client reads its password from this variable, so it neither prompts for it nor shows
        // it on the command line.
        env.insert("MYSQL_PWD", TfrmSetSQL1::mySqlRootPasswordSetting());
        return env;
    }
    // Runs SQL (or a file on stdin) as the administrator.
    bool rootSql(const QStringList& args, const QString& input = {}) {
        QProcess c;
        c.setProcessEnvironment(rootEnv());
        // --no-defaults has to be the first option to be accepted; it keeps the machine's own
        // client settings out. TCP is forced so that the port decides which server answers, not a
        // local socket.
        c.start("mariadb", QStringList{"--no-defaults", "--protocol=TCP", "-h127.0.0.1", "-P" + QString::number(port),
                                       "-uroot"} + args);
        if (!c.waitForStarted()) return false;
        if (!input.isEmpty()) {
            QFile f(input);
            if (!f.open(QIODevice::ReadOnly)) return false;
            c.write(f.readAll());
        }
        // Ends the client's standard input; without it the client would wait for more SQL until
        // the time limit.
        c.closeWriteChannel();
        c.waitForFinished(60000);
        EXPECT_EQ(c.exitCode(), 0) << c.readAllStandardError().toStdString();
        return c.exitCode() == 0;
    }
    int port = 0;
};

TEST_F(SetSqlMySql, InitialisesRunsResetsAndBacksUp) {
    initialise();
    // A wrong administrator password is a failed initialisation, not a success.
    {
        TfrmSetSQL1 p;
        open(p);
        // The earlier successful test hid the administrator's fields. They are shown and the
        // button is enabled by hand, so the wrong password reaches the initialisation without a
        // connection test in between.
        p.rzpnlroot->show();
        p.edtrootpass->setText("wrong");
        p.RzBitBtn1->setEnabled(true);
        p.RzBitBtn1Click();
        EXPECT_EQ(p.lastText(), "数据库初始化失败");
        // Connects the data module again from the saved settings before the rows below are
        // written.
        dm->My_procedure_ChuShiHuaDataBase();
        ASSERT_TRUE(DbConnected);
    }
    fillRegisters();
    const auto before = counts(dm->ADOConn1);
    const QString target = backupThroughThePage("mysql.bak");
    ASSERT_TRUE(QFile::exists(target));
    ASSERT_TRUE(rootSql({"-e", "CREATE DATABASE restored DEFAULT CHARACTER SET gbk"}));
    // The dump is read into a database of another name. If it switched to its own database, this
    // one would stay empty and the counts would differ.
    ASSERT_TRUE(rootSql({"restored"}, target));
    db::Connection restored("restored");
    // Host and port are kept from the live connection; only the database and the account are
    // replaced.
    db::ConnectionSpec s = dm->ADOConn1.spec();
    s.database = "restored";
    s.user = "root";
    s.password = TfrmSetSQL1::mySqlRootPasswordSetting();
    ASSERT_TRUE(restored.open(s)) << restored.lastError().toStdString();
    EXPECT_EQ(counts(restored), before);
    restored.close();

    // Comes after the comparison, because it deletes the rows that were compared and needs them to
    // be there when it starts.
    resetThroughThePage();

    // The main window's start-up runs on the new database and starts the
    // automatic backup schedule.
    DbConnected = false;
    TfrmFirstMain w;
    QSignalSpy done(&w, &TfrmFirstMain::startupFinished);
    w.FormShow();
    w.Timer_ADOConnTimer();
    ASSERT_EQ(done.count(), 1);
    EXPECT_TRUE(done.at(0).at(0).toBool());
    EXPECT_EQ(dm->ADOConn1.engine(), db::Engine::MySql);
    EXPECT_TRUE(w.Timer_DataBackup->isActive());
}

TEST_F(SetSqlMySql, AccountThatCannotBeCreatedIsAFailedInitialisation) {
    TfrmSetSQL1 p;
    open(p);
    p.RzRadioButton1->setChecked(true);
    ASSERT_TRUE(app::localMySqlRunning());
    // An administrator who may create databases but not accounts.
    ASSERT_TRUE(rootSql({"-e", "CREATE USER 'lim'@'127.0.0.1' IDENTIFIED BY 'lim'; "
                               "GRANT CREATE ON *.* TO 'lim'@'127.0.0.1'"}));
    p.edtroot->setText("lim");
    p.edtrootpass->setText("lim");
    p.RzBitBtn2Click();
    ASSERT_EQ(p.lastText(), "数据库连接成功！");
    p.RzBitBtn1Click();
    EXPECT_EQ(p.lastText(), "数据库初始化失败");
    // Neither mark may be written, or a later start would take the half-made database for an
    // initialised one.
    EXPECT_EQ(key("SC_SQLConfig", "DBInit"), "<none>");
    EXPECT_EQ(key("SC_SQLConfig", "DBInitMysql"), "<none>");
}

}  // namespace

namespace {

// Starts from a finished MySQL configuration, since the settings it saved are what tells the
// connection routine which server to use.
TEST_F(SetSqlMySql, ConnectionStartsTheServerBesideTheProgramAfterARestart) {
    initialise();
    // Closed before the server stops, so the connection made afterwards is a new one and not a
    // leftover.
    dm->ADOConn1.close();
    ASSERT_TRUE(app::stopLocalMySql());
    ASSERT_FALSE(app::localMySqlRunning());
    // As after a restart of the machine: the connection routine starts it again.
    dm->My_procedure_ChuShiHuaDataBase();
    EXPECT_TRUE(app::localMySqlRunning());
    EXPECT_TRUE(DbConnected);
}

}  // namespace
