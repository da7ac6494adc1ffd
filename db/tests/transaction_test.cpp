// The transaction scope against a real SQLite file and the MariaDB fixture:
// a refused commit, a scope left without commit and a failed begin leave the
// connection out of any transaction, so the next one on it works.
#include <gtest/gtest.h>

#include "db/connection.h"
#include "db/transaction.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"

namespace {

int count(db::Connection& c, const QString& table) {
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS n FROM " + table);
    return q.open() && !q.eof() ? q.fieldInt("n") : -1;
}

bool insert(db::Connection& c, const QString& table, int v) {
    db::Query q(c);
    q.setSql("INSERT INTO " + table + " (v) VALUES (:v)");
    q.bind("v", v);
    return q.execSql();
}

class TransactionOnSqlite : public ::testing::Test {
protected:
    void SetUp() override {
        spec.engine = db::Engine::Embedded;
        spec.file = QString::fromStdString((pf.path() / "Data" / "t.db").string());
        testkit::writeFile(spec.file.toStdString(), "");
        ASSERT_TRUE(c.open(spec)) << c.lastError().toStdString();
        ASSERT_TRUE(reader.open(spec)) << reader.lastError().toStdString();
        ASSERT_TRUE(c.exec("CREATE TABLE t_a (v INTEGER)"));
        ASSERT_TRUE(c.exec("CREATE TABLE t_b (v INTEGER)"));
    }
    testkit::TempProgramFolder pf;
    db::ConnectionSpec spec;
    db::Connection c{"tx-writer"};
    db::Connection reader{"tx-reader"};
};

TEST_F(TransactionOnSqlite, RefusedCommitIsRolledBackAndTheNextTransactionWorks) {
    ASSERT_TRUE(testkit::refuseCommitsAfterWrites(c, "t_a")) << c.lastError().toStdString();
    {
        db::Transaction t(c);
        ASSERT_TRUE(t.open()) << t.error().toStdString();
        ASSERT_TRUE(insert(c, "t_a", 1)) << c.lastError().toStdString();
        EXPECT_FALSE(t.commit());
        EXPECT_FALSE(t.error().isEmpty());
        EXPECT_FALSE(t.open());
        // Rolled back at once, not only when the scope ends.
        EXPECT_EQ(count(c, "t_a"), 0);
    }
    db::Transaction next(c);
    ASSERT_TRUE(next.open()) << next.error().toStdString();
    ASSERT_TRUE(insert(c, "t_b", 2));
    ASSERT_TRUE(next.commit()) << next.error().toStdString();
    EXPECT_EQ(count(reader, "t_b"), 1);
    EXPECT_EQ(count(reader, "t_a"), 0);
}

TEST_F(TransactionOnSqlite, ScopeLeftWithoutCommitRollsBack) {
    {
        db::Transaction t(c);
        ASSERT_TRUE(t.open());
        ASSERT_TRUE(insert(c, "t_a", 1));
    }
    EXPECT_EQ(count(c, "t_a"), 0);
    {
        db::Transaction t(c);
        ASSERT_TRUE(insert(c, "t_a", 2));
        t.rollback();
        EXPECT_FALSE(t.commit());
    }
    EXPECT_EQ(count(c, "t_a"), 0);
    db::Transaction t(c);
    ASSERT_TRUE(insert(c, "t_a", 3));
    EXPECT_TRUE(t.commit());
    EXPECT_EQ(count(reader, "t_a"), 1);
}

TEST_F(TransactionOnSqlite, BeginOnAClosedConnectionSaysWhy) {
    db::Connection closed("tx-closed");
    db::Transaction t(closed);
    EXPECT_FALSE(t.open());
    EXPECT_FALSE(t.error().isEmpty());
    EXPECT_FALSE(t.commit());
}

TEST(TransactionOnMariaDb, ScopeLeftWithoutCommitRollsBackAndTheNextCommits) {
    ASSERT_TRUE(testkit::mariadb()) << "MariaDB fixture is not running";
    const QString name = testkit::createMariaDatabase();
    ASSERT_FALSE(name.isEmpty());
    {
        db::Connection c("tx-maria"), reader("tx-maria-reader");
        ASSERT_TRUE(c.open(testkit::mariaSpec(name))) << c.lastError().toStdString();
        ASSERT_TRUE(reader.open(testkit::mariaSpec(name))) << reader.lastError().toStdString();
        ASSERT_TRUE(c.exec("CREATE TABLE t_a (v INT) ENGINE=InnoDB"));
        {
            db::Transaction t(c);
            ASSERT_TRUE(t.open()) << t.error().toStdString();
            ASSERT_TRUE(insert(c, "t_a", 1));
        }
        EXPECT_EQ(count(c, "t_a"), 0);
        db::Transaction t(c);
        ASSERT_TRUE(t.open()) << t.error().toStdString();
        ASSERT_TRUE(insert(c, "t_a", 2));
        EXPECT_EQ(count(reader, "t_a"), 0);
        ASSERT_TRUE(t.commit()) << t.error().toStdString();
        EXPECT_EQ(count(reader, "t_a"), 1);
    }
    testkit::dropMariaDatabase(name);
}

}  // namespace
