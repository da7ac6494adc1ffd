// Test databases for the permission tests: a SQLite file made from the
// program's template, or a fresh database on the MariaDB fixture server, with
// small helpers that add terminals, persons and workers.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include "db/connection.h"
#include "db/schema.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"

namespace permtest {

// Gives the permission tests a database to run on, either a SQLite file copied from the template
// or a MariaDB database created for the one object. Opening must succeed first, because the
// helpers build their queries on the single connection it opens. The add helpers return the new
// row's id, which tests use to build permission rows, and the read helpers then inspect those rows
// in FC_Power. Destruction closes the connection and drops the MariaDB database.
enum class Engine { Sqlite, MariaDb };
// GoogleTest puts this text at the end of the test name, where only letters, digits and
// underscores are valid.
inline std::string engineName(const ::testing::TestParamInfo<Engine>& i) {
    return i.param == Engine::Sqlite ? "Sqlite" : "MariaDb";
}

class TestDatabase {
public:
    // Opens `conn` on a new database with every table; its connection settings are also
    // shared with worker threads (db::threadConnection).
    ::testing::AssertionResult open(Engine e, const std::string& programFolder) {
        engine_ = e;
        db::ConnectionSpec spec;
        if (e == Engine::Sqlite) {
            if (!db::ensureEmbeddedTemplate(QString::fromStdString(programFolder)))
                return ::testing::AssertionFailure() << "no template";
            // The folder is joined without a separator, so programFolder has to end in one.
            const QString file = QString::fromStdString(programFolder) + "Data/perm.db";
            // QFile::copy refuses to overwrite, so a file left from an earlier open would make the
            // copy fail. The result is ignored because the file is normally absent.
            QFile::remove(file);
            if (!QFile::copy(db::embeddedTemplateFile(QString::fromStdString(programFolder)), file))
                return ::testing::AssertionFailure() << "copy failed";
            spec.engine = db::Engine::Embedded;
            spec.file = file;
            if (!conn.open(spec)) return ::testing::AssertionFailure() << conn.lastError().toStdString();
        } else {
            if (!testkit::mariadb()) return ::testing::AssertionFailure() << "MariaDB fixture is not running";
            name_ = testkit::createMariaDatabase();
            if (name_.isEmpty()) return ::testing::AssertionFailure() << "no database";
            spec = testkit::mariaSpec(name_);
            if (!conn.open(spec)) return ::testing::AssertionFailure() << conn.lastError().toStdString();
            const db::CreateOutcome made = db::CreateTablesMySql(conn);
            if (!made.ok) return ::testing::AssertionFailure() << made.error.toStdString();
            // The tables must exist before the upgrades run. Both upgrades run before either
            // result is checked, so the failure text joins both errors.
            const db::UpgradeOutcome up = db::UpgradeSchema(conn);
            const db::UpgradeOutcome up2 = db::UpgradeSchema2(conn);
            if (!up.ok || !up2.ok) return ::testing::AssertionFailure() << (up.error + up2.error).toStdString();
        }
        // Reached only when every step above succeeded, so a failed open leaves the shared
        // settings as they were.
        db::setSharedSpec(spec);
        return ::testing::AssertionSuccess();
    }
    ~TestDatabase() {
        // Close before the drop, so this connection is no longer using the database. name_ stays
        // empty for SQLite and when no database was created, and then nothing is dropped.
        conn.close();
        if (!name_.isEmpty()) testkit::dropMariaDatabase(name_);
    }

    int addDevice(const QString& ip) {
        db::Query q(conn);
        q.setSql("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_State, Dev_Port, Dev_Password) VALUES (:ip, :n, '在线', 8090, '')");
        q.bind("ip", ip);
        q.bind("n", "dev " + ip);
        // EXPECT does not end the test, so after a failed insert the id returned below is not
        // usable.
        EXPECT_TRUE(q.execSql()) << q.lastError().toStdString();
        return q.lastInsertId().toInt();
    }
    // The card goes into Per_IdNum and the identity number into Per_ID; the pending-list test
    // reads them back as cardNumber and idCardNumber.
    int addPerson(const QString& personId, const QString& name, const QString& photo = QString(),
                  const QString& card = "123456", const QString& idCard = "110101199001011234") {
        db::Query q(conn);
        q.setSql("INSERT INTO FC_person (Per_PersonId, Per_Name, Per_IdNum, Per_ID, Per_PathPic1) VALUES (:p, :n, :c, :i, :ph)");
        q.bind("p", personId);
        q.bind("n", name);
        q.bind("c", card);
        q.bind("i", idCard);
        q.bind("ph", photo);
        EXPECT_TRUE(q.execSql()) << q.lastError().toStdString();
        return q.lastInsertId().toInt();
    }
    int addWorker(const QString& name, const QString& photo = QString()) {
        db::Query q(conn);
        q.setSql("INSERT INTO FC_WorkerInfo (WI_Name, WI_FacePath, WI_ICNum, WI_IDNum) VALUES (:n, :ph, '77', '88')");
        q.bind("n", name);
        q.bind("ph", photo);
        EXPECT_TRUE(q.execSql()) << q.lastError().toStdString();
        return q.lastInsertId().toInt();
    }
    bool exec(const QString& sql) {
        db::Query q(conn);
        q.setSql(sql);
        const bool ok = q.execSql();
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().toStdString();
        return ok;
    }
    // One column of one row as text ("<none>" when the row is gone).
    QString value(int powAutoId, const QString& column) {
        db::Query q(conn);
        // A column name cannot be a bound parameter, so it is joined into the text; only the id is
        // bound.
        q.setSql("SELECT " + column + " AS v FROM FC_Power WHERE Pow_AutoId = :id");
        q.bind("id", powAutoId);
        if (!q.open() || q.eof()) return "<none>";
        return q.fieldText("v");
    }
    int count(const QString& where) {
        db::Query q(conn);
        q.setSql("SELECT COUNT(*) AS n FROM FC_Power WHERE " + where);
        // -1 marks a failed query and can never equal a real count, so a broken condition does not
        // pass as zero rows.
        return q.open() && !q.eof() ? q.fieldInt("n") : -1;
    }

    // Public because tests hand it directly to the perm functions under test.
    db::Connection conn{"permtest"};

private:
    Engine engine_ = Engine::Sqlite;
    QString name_;
};

}  // namespace permtest
