// The data module's connection routine on every engine, the connection test
// and the search-box placeholders.
#include <gtest/gtest.h>

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>

#include "foundation/data/TDM.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "db/engine.h"
#include "db/schema.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"

namespace {

class DataModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        dm = std::make_unique<TDM>();
    }
    void TearDown() override { dm.reset(); }
    void set(const char* key, const QString& value) {
        ASSERT_TRUE(ini::writeString(pf.ini().string(), "SC_SQLConfig", key, value.toStdString()));
    }
    QString dbLog() const {
        return QString::fromStdString(testkit::readFile(
            pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() / "DBLog.txt"));
    }
    void makeTemplate() {
        const auto tmpl = pf.path() / "Data" / "initData" / "DravikData.db";
        std::filesystem::create_directories(tmpl.parent_path());
        db::Connection c("template");
        testkit::writeFile(tmpl, "");
        db::ConnectionSpec s;
        s.file = QString::fromStdString(tmpl.string());
        ASSERT_TRUE(c.open(s));
        ASSERT_TRUE(c.exec("CREATE TABLE FC_marker (M_AutoId INTEGER PRIMARY KEY, M_Text TEXT)"));
        ASSERT_TRUE(c.exec("INSERT INTO FC_marker (M_Text) VALUES ('from template')"));
    }
    // A fresh MariaDB database with the settings of a completed settings page.
    QString configureMariaDb(const QString& password) {
        const auto m = testkit::mariadb();
        EXPECT_TRUE(m);
        if (!m) return {};
        const QString name = testkit::createMariaDatabase();
        db::Connection admin("admin");
        EXPECT_TRUE(admin.open(testkit::mariaSpec())) << admin.lastError().toStdString();
        admin.exec("CREATE USER '" + name + "'@'127.0.0.1' IDENTIFIED BY '" + QString(password).replace("'", "''") + "'");
        admin.exec("GRANT ALL ON " + name + ".* TO '" + name + "'@'127.0.0.1'");
        set("SQLMode", "3");
        set("servername", "127.0.0.1");
        set("DBPort", QString::number(m->port));
        set("username", name);
        set("serverpass", db::storedSecretText(password));
        set("databasename", name);
        set("success_full", "yes");
        set("InitSQL", "1");
        return name;
    }
    testkit::TempProgramFolder pf;
    std::unique_ptr<TDM> dm;
};

TEST_F(DataModuleTest, CreationMakesTheSnapshotFolder) {
    EXPECT_TRUE(std::filesystem::is_directory(pf.path() / "imageface"));
    EXPECT_EQ(dm->snapshotFolder, QString::fromStdString(pf.str()) + "imageface/");
    EXPECT_FALSE(DbConnected);
}

TEST_F(DataModuleTest, EmbeddedEngineCopiesTheTemplateOnce) {
    makeTemplate();  // no settings file at all: SQLMode missing
    dm->My_procedure_ChuShiHuaDataBase();
    ASSERT_TRUE(DbConnected) << dbLog().toStdString();
    EXPECT_EQ(db::currentEngine(), db::Engine::Embedded);
    EXPECT_TRUE(std::filesystem::exists(pf.path() / "Data" / "DravikData.db"));
    dm->QY_Z_Select1.setSql("SELECT M_Text FROM FC_marker");
    ASSERT_TRUE(dm->QY_Z_Select1.open());
    EXPECT_EQ(dm->QY_Z_Select1.fieldText("M_Text"), "from template");
    // The copy never overwrites: a changed data file survives a reconnect.
    dm->QY_Z_UpDate1.setSql("UPDATE FC_marker SET M_Text = :t");
    dm->QY_Z_UpDate1.bind("t", "changed");
    ASSERT_TRUE(dm->QY_Z_UpDate1.execSql());
    dm->My_procedure_ChuShiHuaDataBase();
    ASSERT_TRUE(DbConnected);
    dm->QY_Z_Select1.setSql("SELECT M_Text FROM FC_marker");
    ASSERT_TRUE(dm->QY_Z_Select1.open());
    EXPECT_EQ(dm->QY_Z_Select1.fieldText("M_Text"), "changed");
    EXPECT_TRUE(dbLog().contains("MyPath:" + app::settingsPath() + ",SQLMode=2"));
}

TEST_F(DataModuleTest, EmbeddedEngineWithoutFileOrTemplateMakesTheTemplate) {
    set("SQLMode", " 2 ");
    dm->My_procedure_ChuShiHuaDataBase();
    ASSERT_TRUE(DbConnected) << dbLog().toStdString();
    EXPECT_TRUE(std::filesystem::exists(pf.path() / "Data" / "initData" / "DravikData.db"));
    EXPECT_TRUE(std::filesystem::exists(pf.path() / "Data" / "DravikData.db"));
    // The copy holds the current schema and the default template row.
    dm->QY_Z_Select1.setSql("SELECT SD_DataInfo, SD_DataMySQL FROM FC_SysData WHERE SD_Num=1");
    ASSERT_TRUE(dm->QY_Z_Select1.open()) << dm->QY_Z_Select1.lastError().toStdString();
    EXPECT_EQ(dm->QY_Z_Select1.fieldInt("SD_DataInfo"), db::topSchemaVersion(db::Engine::Embedded));
    EXPECT_EQ(dm->QY_Z_Select1.fieldInt("SD_DataMySQL"), db::kTopSecondCounter);
    dm->QY_Z_Select1.setSql("SELECT PM_Name FROM FC_PowerMode");
    ASSERT_TRUE(dm->QY_Z_Select1.open());
    EXPECT_EQ(dm->QY_Z_Select1.recordCount(), 1);
    EXPECT_EQ(dm->QY_Z_Select1.fieldText("PM_Name"), "默认权限");
}

TEST_F(DataModuleTest, UncompletedServerSettingsDoNotConnect) {
    set("SQLMode", " 3 ");
    set("success_full", "Yes");
    set("InitSQL", "1");
    dm->My_procedure_ChuShiHuaDataBase();
    EXPECT_FALSE(DbConnected);
    EXPECT_EQ(db::currentEngine(), db::Engine::MySql);
    // Only the path line was logged: no attempt was made.
    EXPECT_EQ(dbLog().count("\r\n"), 1);
}

TEST_F(DataModuleTest, MariaDbWithScrambledPasswordFromTheSettingsFile) {
    // A password with ';', '=' and a quote is only a password.
    const QString name = configureMariaDb("p;w=d 'x");
    dm->My_procedure_ChuShiHuaDataBase();
    ASSERT_TRUE(DbConnected) << dbLog().toStdString();
    EXPECT_EQ(db::currentEngine(), db::Engine::MySql);
    dm->QY_select1.setSql("SELECT DATABASE() AS d");
    ASSERT_TRUE(dm->QY_select1.open());
    EXPECT_EQ(dm->QY_select1.fieldText("d"), name);
    // The stored text is not the password itself.
    EXPECT_NE(QString::fromStdString(ini::readString(pf.ini().string(), "SC_SQLConfig", "serverpass")), "p;w=d 'x");
}

TEST_F(DataModuleTest, WrongPasswordClosesTheOldConnectionAndLogs) {
    configureMariaDb("right");
    dm->My_procedure_ChuShiHuaDataBase();
    ASSERT_TRUE(DbConnected);
    set("serverpass", db::ScrambleDbPassword("wrong"));
    QElapsedTimer t;
    t.start();
    dm->My_procedure_ChuShiHuaDataBase();
    EXPECT_LT(t.elapsed(), 3500);
    EXPECT_FALSE(DbConnected);
    EXPECT_FALSE(dm->ADOConn1.isOpen());
    EXPECT_TRUE(dbLog().contains("denied", Qt::CaseInsensitive)) << dbLog().toStdString();
}

TEST_F(DataModuleTest, SqlServerWhereNothingListensFailsWithinTheTimeOut) {
    set("SQLMode", "1");
    set("servername", "127.0.0.1");
    const testkit::RefusingPort closed;
    set("DBPort", QString::number(closed.port()));
    set("username", "sa");
    set("serverpass", db::ScrambleDbPassword("x"));
    set("databasename", "DravikData");
    set("success_full", "yes");
    set("InitSQL", "1");
    QElapsedTimer t;
    t.start();
    dm->My_procedure_ChuShiHuaDataBase();
    EXPECT_LT(t.elapsed(), 3500);
    EXPECT_FALSE(DbConnected);
    EXPECT_EQ(db::currentEngine(), db::Engine::SqlServer);
    EXPECT_GE(dbLog().count("\r\n"), 2);  // the path line and the driver's error
}

TEST_F(DataModuleTest, ConnectionTestKindsAndTheRunningConnection) {
    makeTemplate();
    dm->My_procedure_ChuShiHuaDataBase();
    ASSERT_TRUE(DbConnected);
    const auto m = testkit::mariadb();
    ASSERT_TRUE(m);
    const QString port = QString::number(m->port);
    const QString user = QString::fromStdString(m->user), pass = QString::fromStdString(m->password);
    // The administrator test connects to "mysql" whatever the database field holds.
    EXPECT_TRUE(dm->TestDbConnection(pass, user, "127.0.0.1", "MySql", port, "NoSuchDatabase"));
    EXPECT_FALSE(dm->TestDbConnection(pass, user, "127.0.0.1", "MySql1", port, "NoSuchDatabase"));
    EXPECT_FALSE(dm->TestDbConnection(pass + "x", user, "127.0.0.1", "MySql", port, ""));
    const testkit::RefusingPort closed;
    EXPECT_FALSE(dm->TestDbConnection("x", "sa", "127.0.0.1," + QString::number(closed.port()), "SQL2000", "", "D"));
    // Access ignores server, user, port and database; the file was copied above.
    EXPECT_TRUE(dm->TestDbConnection("KT907315", "nobody", "nowhere", "Access", "1", "x"));
    // No test touched the running connection.
    EXPECT_TRUE(dm->ADOConn1.isOpen());
    dm->QY_Z_Select2.setSql("SELECT COUNT(*) AS n FROM FC_marker");
    ASSERT_TRUE(dm->QY_Z_Select2.open());
    EXPECT_EQ(dm->QY_Z_Select2.fieldInt("n"), 1);
}

TEST_F(DataModuleTest, SearchBoxPlaceholders) {
    QLineEdit e;
    e.setText("");
    dm->Edit_SelectStrExit(&e, "请输入姓名");
    EXPECT_EQ(e.text(), "请输入姓名");
    EXPECT_EQ(e.palette().color(QPalette::Text), QColor(0xC0, 0xC0, 0xC0));
    dm->Edit_SelectStr(&e, "请输入姓名");
    EXPECT_EQ(e.text(), "");
    EXPECT_EQ(e.palette().color(QPalette::Text), QColor(Qt::black));
    e.setText("张三");
    dm->Edit_SelectStrExit(&e, "请输入姓名");
    EXPECT_EQ(e.text(), "张三");
    dm->Edit_SelectStr(&e, "请输入姓名");
    EXPECT_EQ(e.text(), "张三");
}

TEST_F(DataModuleTest, LogOperationsOfTheDataModule) {
    dm->System_Op_Log("opened page", "anything.txt");
    dm->DMWriteLogData("upgrade", "kind", "detail");
    const auto day = pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString();
    std::vector<std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(day)) files.push_back(f.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{QDate::currentDate().toString("yyyyMMdd").toStdString() + "SystemOpLog.txt"});
}

}  // namespace
