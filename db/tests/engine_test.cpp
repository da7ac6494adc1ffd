// Engine codes, the password scramble and the connection settings mapping.
#include <gtest/gtest.h>

#include "db/engine.h"

namespace {

// Blanks around the mode are ignored. 2 selects the embedded engine and 3 MySQL; other text, even
// "abc", falls through to SQL Server instead of being an error.
TEST(EngineMode, FromSqlModeText) {
    struct Row { const char* mode; db::Engine engine; };
    const Row rows[] = {{"", db::Engine::Embedded},  {"2", db::Engine::Embedded}, {" 2 ", db::Engine::Embedded},
                        {"3", db::Engine::MySql},    {" 3 ", db::Engine::MySql},  {"1", db::Engine::SqlServer},
                        {"0", db::Engine::SqlServer}, {"abc", db::Engine::SqlServer}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        EXPECT_EQ(db::engineFromMode(r.mode), r.engine);
    }
}

// One function both scrambles and restores, so applying it twice must give the input back. Lengths
// are counted in QString characters: "密码123" stays at 5.
TEST(ScrambleDbPassword, IsItsOwnInverseAndKeepsLength) {
    for (const QString& p : {QString("sa"), QString("pass word "), QString("a;b=c}"), QString("密码123"),
                            QString(200, 'x')}) {
        SCOPED_TRACE(p.toStdString());
        const QString s = db::ScrambleDbPassword(p);
        EXPECT_EQ(s.size(), p.size());
        // Without this check a function that returned its input unchanged would pass the other
        // two.
        EXPECT_NE(s, p);
        EXPECT_EQ(db::ScrambleDbPassword(s), p);
    }
    EXPECT_EQ(db::ScrambleDbPassword(""), "");
}

TEST(DataModuleSpec, ServerEnginesNeedCompletedSettings) {
    db::SqlConfig c;
    c.sqlMode = "3";
    c.servername = "127.0.0.1";
    c.dbPort = "3316";
    db::ConnectionSpec s;
    struct Row { const char* success; const char* init; bool connects; };
    // The two settings are compared differently. The success mark is trimmed but case-sensitive,
    // so " yes " connects and "Yes" does not; the init flag is taken exactly, so " 1" does not
    // count as "1".
    for (const Row r : {Row{"yes", "1", true}, Row{" yes ", "1", true}, Row{"Yes", "1", false},
                        Row{"yes", "0", false}, Row{"", "1", false}, Row{"yes", " 1", false}}) {
        SCOPED_TRACE(std::string(r.success) + "/" + r.init);
        c.successFull = r.success;
        c.initSql = r.init;
        EXPECT_EQ(db::specForDataModule(c, "/p/", &s), r.connects);
    }
}

TEST(DataModuleSpec, SqlServerTakesDefaultPortAndMySqlItsPort) {
    db::SqlConfig c;
    c.successFull = "yes";
    c.initSql = "1";
    c.servername = "db.example";
    c.dbPort = "3316";  // what readSqlConfig gives when DBPort is missing
    c.sqlMode = "1";
    db::ConnectionSpec s;
    ASSERT_TRUE(db::specForDataModule(c, "/p/", &s));
    EXPECT_EQ(s.engine, db::Engine::SqlServer);
    EXPECT_EQ(s.host, "db.example");
    // The port setting is used as it stands for SQL Server too: "3316" becomes 3316.
    EXPECT_EQ(s.port, 3316);
    EXPECT_EQ(s.connectTimeoutSec, 3);
    c.sqlMode = "3";
    c.dbPort = "3307";
    ASSERT_TRUE(db::specForDataModule(c, "/p/", &s));
    EXPECT_EQ(s.engine, db::Engine::MySql);
    EXPECT_EQ(s.port, 3307);
    c.sqlMode = "";
    ASSERT_TRUE(db::specForDataModule(c, "/p/", &s));
    // The embedded engine's path is built from the folder argument, here "/p/", and not from the
    // server settings.
    EXPECT_EQ(s.file, "/p/Data/DravikData.db");
}

TEST(TestSpec, KindChoosesEngineAndDatabase) {
    // "MySql" tests the administrator's login and so goes to the server's "mysql" database,
    // ignoring the name passed in. "MySql1" connects to the named database itself.
    const auto admin = db::specForTest("MySql", "pw", "root", "127.0.0.1", "3316", "DravikData", "/p/");
    EXPECT_EQ(admin.engine, db::Engine::MySql);
    EXPECT_EQ(admin.database, "mysql");
    EXPECT_EQ(admin.port, 3316);
    const auto dbTest = db::specForTest("MySql1", "pw", "u", "127.0.0.1", "3316", "DravikData", "/p/");
    EXPECT_EQ(dbTest.database, "DravikData");
    // The server text may carry its port after a comma: "host,1444" is split into host "host" and
    // port 1444.
    const auto sql = db::specForTest("SQL2000", "pw", "sa", "host,1444", "", "D", "/p/");
    EXPECT_EQ(sql.engine, db::Engine::SqlServer);
    EXPECT_EQ(sql.host, "host");
    EXPECT_EQ(sql.port, 1444);
    const auto access = db::specForTest("Access", "KT907315", "sa", "host", "1", "D", "/p/");
    EXPECT_EQ(access.engine, db::Engine::Embedded);
    EXPECT_EQ(access.file, "/p/Data/DravikData.db");
    // Server and account arguments are passed for this kind as well, but must not leak into an
    // embedded spec.
    EXPECT_TRUE(access.host.isEmpty());
    EXPECT_TRUE(access.user.isEmpty());
}

TEST(OdbcString, ValuesCannotChangeOtherAttributes) {
    db::ConnectionSpec s;
    s.engine = db::Engine::SqlServer;
    s.host = "h";
    s.port = 1433;
    s.database = "D";
    s.user = "sa";
    s.password = "x;UID=evil}";
    const QString c = db::odbcConnectionString(s);
    // In an ODBC string a braced value runs to the first single closing brace, and a brace inside
    // it is doubled. The password's own "}" becomes "}}" and the closing one follows, which makes
    // three; the ";" before UID stays part of the password.
    EXPECT_TRUE(c.contains("PWD={x;UID=evil}}}")) << c.toStdString();
    EXPECT_EQ(c.count("UID="), 2);  // ours and the one inside the quoted password
    EXPECT_TRUE(c.startsWith("DRIVER={FreeTDS};SERVER={h};PORT=1433;DATABASE={D};UID={sa};"));
}

}  // namespace
