// Connections and query objects against a real SQLite file and the MariaDB
// fixture server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <thread>

#include "db/connection.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"

namespace {

// Only describes the database; nothing is put on disk here. The missing-file test relies on that
// and passes this spec straight to open().
db::ConnectionSpec sqliteSpec(const testkit::TempProgramFolder& pf) {
    db::ConnectionSpec s;
    s.engine = db::Engine::Embedded;
    s.file = QString::fromStdString((pf.path() / "Data" / "t.db").string());
    return s;
}

// Opening an embedded spec fails when its file is missing, so tests call this before open() and
// create their tables through the connection afterwards.
void createEmptySqlite(const db::ConnectionSpec& s) { testkit::writeFile(s.file.toStdString(), ""); }

using testkit::mariaSpec;

TEST(Query, NamedParametersRoundTripOnSqlite) {
    testkit::TempProgramFolder pf;
    const auto spec = sqliteSpec(pf);
    createEmptySqlite(spec);
    db::Connection c("t1");
    ASSERT_TRUE(c.open(spec)) << c.lastError().toStdString();
    ASSERT_TRUE(c.exec("CREATE TABLE FC_x (X_AutoId INTEGER PRIMARY KEY AUTOINCREMENT, X_Name TEXT COLLATE NOCASE, X_N INTEGER)"));
    db::Query q(c);
    q.setSql("INSERT INTO FC_x (X_Name, X_N) VALUES (:name, :n)");
    // Pasted into the SQL text, this value would end the literal and drop the table. Bound as a
    // parameter, it must come back unchanged as the row with X_N = 2.
    const QString hostile = "x'); DROP TABLE FC_x; --";
    for (int i = 0; i < 3; ++i) {
        q.bind("name", i == 2 ? hostile : QString("张%1").arg(i));
        // The name is bound without its colon above and with it here; both forms must reach their
        // placeholder. The SQL is set once and executed three times with new values.
        q.bind(":n", i);
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
        EXPECT_EQ(q.rowsAffected(), 1);
    }
    // With min = 1 the rows 1 and 2 remain, and ORDER BY fixes which one the cursor meets first.
    // open() already stands on the first row, so fields are read before next() is called.
    q.setSql("SELECT X_Name, X_N FROM FC_x WHERE X_N >= :min ORDER BY X_N");
    q.bind("min", 1);
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.recordCount(), 2);
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.fieldText("X_Name"), "张1");
    EXPECT_EQ(q.fieldInt("X_N"), 1);
    q.next();
    EXPECT_EQ(q.fieldText("X_Name"), hostile);
    q.next();
    EXPECT_TRUE(q.eof());
    // Past the last row even an existing column gives an invalid value, the same answer as for a
    // column that the result does not have.
    EXPECT_FALSE(q.field("X_Name").isValid());
    EXPECT_FALSE(q.field("NoSuchColumn").isValid());

    q.setSql("SELECT nosuch FROM FC_x");
    EXPECT_FALSE(q.open());
    EXPECT_FALSE(q.lastError().isEmpty());
    // A failed open() must also read as eof. Loops of the form "for (; !q.eof(); q.next())" then
    // run zero times instead of walking the previous result.
    EXPECT_TRUE(q.eof());
}

TEST(Query, IsNumericMatchesTheStoredFunctionRule) {
    testkit::TempProgramFolder pf;
    const auto spec = sqliteSpec(pf);
    createEmptySqlite(spec);
    db::Connection c("t2");
    ASSERT_TRUE(c.open(spec));
    db::Query q(c);
    struct Row { const char* v; int expected; };
    // The rows fix the accepted shape: leading zeros and a signed exponent pass, while a point
    // needs digits on both sides, so "1." and ".5" fail. SQLite has no isnumeric of its own, so
    // the connection has to provide it.
    const Row rows[] = {{"123", 1}, {"-12.5", 1}, {"1e5", 1}, {"1.5e-3", 1}, {"", 0}, {"12a", 0},
                        {"1.", 0},  {".5", 0},    {"--1", 0}, {" 1", 0},     {"0001", 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.v);
        q.setSql("SELECT isnumeric(:v) AS n");
        q.bind("v", QString(r.v));
        ASSERT_TRUE(q.open()) << q.lastError().toStdString();
        EXPECT_EQ(q.fieldInt("n"), r.expected);
    }
}

TEST(Connection, MissingEmbeddedFileFailsWithoutCreatingIt) {
    testkit::TempProgramFolder pf;
    const auto spec = sqliteSpec(pf);
    db::Connection c("t3");
    EXPECT_FALSE(c.open(spec));
    EXPECT_TRUE(c.lastError().contains("not found"));
    // SQLite by default creates a missing file when it opens one. This catches an open() that
    // reports failure but leaves a new file behind.
    EXPECT_FALSE(std::filesystem::exists(spec.file.toStdString()));
    db::Query q(c);
    q.setSql("SELECT 1");
    EXPECT_FALSE(q.open());
}

TEST(Connection, TheDataFileBecomesTheOwnersOnly) {
    testkit::TempProgramFolder pf;
    const db::ConnectionSpec spec = sqliteSpec(pf);
    createEmptySqlite(spec);
    using P = std::filesystem::perms;
    const std::filesystem::path file = spec.file.toStdString();
    // Starts from 0644 whatever the umask is, so that the 0600 expected below can only come from
    // open() and not from how the file was created.
    std::filesystem::permissions(file, P::owner_read | P::owner_write | P::group_read | P::others_read);
    db::Connection c("modes");
    ASSERT_TRUE(c.open(spec)) << c.lastError().toStdString();
    ASSERT_TRUE(c.exec("CREATE TABLE t (a INTEGER)"));
    EXPECT_EQ(std::filesystem::status(file).permissions(), P::owner_read | P::owner_write);
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::filesystem::path side = file.string() + suffix;
        // Whether these side files exist depends on the journal mode, so an absent one is
        // accepted. An existing one must have no group or other bits.
        if (std::filesystem::exists(side)) {
            EXPECT_EQ(std::filesystem::status(side).permissions() & (P::group_all | P::others_all), P::none) << suffix;
        }
    }
}

TEST(ThreadConnection, WorkersGetTheirOwnConnectionAndWaitForWriters) {
    testkit::TempProgramFolder pf;
    const auto spec = sqliteSpec(pf);
    createEmptySqlite(spec);
    db::Connection ui("ui");
    ASSERT_TRUE(ui.open(spec));
    ASSERT_TRUE(ui.exec("CREATE TABLE FC_t (T_AutoId INTEGER PRIMARY KEY AUTOINCREMENT, T_W INTEGER, T_I INTEGER)"));
    // threadConnection() is given just a name, so the spec has to be in place before the first
    // worker starts.
    db::setSharedSpec(spec);
    constexpr int kWorkers = 4, kRows = 200;
    std::vector<std::thread> ts;
    // Workers count their failures here and the main thread asserts after the joins. An ASSERT
    // inside the lambda would merely leave that lambda.
    std::atomic<int> failures{0};
    for (int w = 0; w < kWorkers; ++w)
        ts.emplace_back([w, &failures] {
            db::Connection* c = db::threadConnection("worker");
            if (!c) {
                ++failures;
                return;
            }
            db::Query q(*c);
            for (int i = 0; i < kRows; ++i) {
                q.setSql("INSERT INTO FC_t (T_W, T_I) VALUES (:w, :i)");
                q.bind("w", w);
                q.bind("i", i);
                // SQLite lets one writer in at a time, so four threads inserting at once collide.
                // A connection that gave up instead of waiting would be counted here.
                if (!q.execSql()) ++failures;
            }
            // The same thread gets the same connection back.
            if (db::threadConnection("worker") != c) ++failures;
        });
    for (auto& t : ts) t.join();
    EXPECT_EQ(failures.load(), 0);
    db::Query q(ui);
    q.setSql("SELECT COUNT(*) AS n FROM FC_t");
    ASSERT_TRUE(q.open());
    // 4 workers with 200 rows each make 800. The count also reveals an insert that reported
    // success but stored nothing.
    EXPECT_EQ(q.fieldInt("n"), kWorkers * kRows);
}

TEST(MariaDb, OpensQueriesAndRefusesWrongPasswordQuickly) {
    ASSERT_TRUE(testkit::mariadb()) << "MariaDB fixture is not running";
    const QString dbName = QString::fromStdString(testkit::uniqueDatabaseName());
    {
        // The new database does not exist yet, so this connection enters through the server's own
        // "mysql" database. The block ends its life before the test proper begins.
        db::Connection admin("admin");
        ASSERT_TRUE(admin.open(mariaSpec("mysql"))) << admin.lastError().toStdString();
        ASSERT_TRUE(admin.exec("CREATE DATABASE " + dbName + " CHARACTER SET utf8mb4"));
    }
    db::Connection c("maria");
    ASSERT_TRUE(c.open(mariaSpec(dbName))) << c.lastError().toStdString();
    ASSERT_TRUE(c.exec("CREATE TABLE FC_m (M_AutoId int NOT NULL AUTO_INCREMENT, M_Name varchar(50), PRIMARY KEY (M_AutoId))"));
    db::Query q(c);
    q.setSql("INSERT INTO FC_m (M_Name) VALUES (:n)");
    q.bind("n", QString("李四'; --"));
    ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
    EXPECT_EQ(q.lastInsertId().toInt(), 1);
    q.setSql("SELECT M_Name FROM FC_m");
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.fieldText("M_Name"), "李四'; --");

    auto bad = mariaSpec(dbName);
    // Appending to the fixture's real password makes sure that the two differ.
    bad.password += "wrong";
    db::Connection w("wrong");
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(w.open(bad));
    // The limit tells a prompt refusal from an attempt that hangs; the message check below tells
    // it from a network error.
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_TRUE(w.lastError().contains("denied", Qt::CaseInsensitive)) << w.lastError().toStdString();
    c.exec("DROP DATABASE " + dbName);
}

TEST(SqlServer, NothingListeningFailsCleanlyAndQuickly) {
    db::ConnectionSpec s;
    s.engine = db::Engine::SqlServer;
    s.host = "127.0.0.1";
    // A named object rather than a temporary, so that it lives until open() has returned.
    const testkit::RefusingPort closed;
    s.port = closed.port();
    s.database = "DravikData";
    s.user = "sa";
    s.password = "x";
    s.connectTimeoutSec = 3;
    db::Connection c("mssql");
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(c.open(s));
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_FALSE(c.lastError().isEmpty());
}

}  // namespace
