// A fresh person database on the embedded engine (SQLite file made from the
// template) or on the MariaDB fixture server, with the full schema, and
// small row helpers shared by the person tests.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>

#include "base/paths.h"
#include "db/connection.h"
#include "db/schema.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace personstest {

inline std::string engineName(const testing::TestParamInfo<db::Engine>& info) {
    return info.param == db::Engine::MySql ? "MariaDb" : "Sqlite";
}

class PersonDb {
public:
    // Opens `conn` on a new database of the engine; false with a message on failure.
    bool open(db::Engine engine, const testkit::TempProgramFolder& pf, std::string* why) {
        engine_ = engine;
        app::setProgramFolder(QString::fromStdString(pf.str()));
        db::setCurrentEngine(engine);
        if (engine == db::Engine::Embedded) {
            const QString folder = QString::fromStdString(pf.str());
            const db::ConnectionSpec s = testkit::freshEmbeddedSpec(folder);
            if (s.file.isEmpty()) return fail(why, "no data file from the template");
            if (!conn.open(s)) return fail(why, conn.lastError().toStdString());
            return true;
        }
        if (!testkit::mariadb()) return fail(why, "MariaDB fixture is not running");
        name_ = testkit::createMariaDatabase();
        if (name_.isEmpty()) return fail(why, "cannot create a database");
        if (!conn.open(testkit::mariaSpec(name_))) return fail(why, conn.lastError().toStdString());
        const db::CreateOutcome made = db::CreateTablesMySql(conn);
        if (!made.ok) return fail(why, made.error.toStdString());
        const db::UpgradeOutcome up = db::UpgradeSchema(conn);
        if (!up.ok) return fail(why, up.error.toStdString());
        return true;
    }
    ~PersonDb() {
        conn.close();
        if (!name_.isEmpty()) testkit::dropMariaDatabase(name_);
    }

    bool exec(const QString& sql) {
        db::Query q(conn);
        q.setSql(sql);
        const bool ok = q.execSql();
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().toStdString();
        return ok;
    }
    // A person row with the given code, name, department and position.
    int addPerson(const QString& code, const QString& name, const QString& dep = "软件部",
                  const QString& pos = "工程师", const QString& id = {}, int mode = 3, const QString& pic = {}) {
        db::Query q(conn);
        q.setSql("INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_Address2, Per_ID, "
                 "Per_InOutModeInt, Per_PathPic1, Per_Check) VALUES (:c, :c2, :n, :d, :p, :id, :m, :pic, 0)");
        q.bind("c", code);
        q.bind("c2", code);
        q.bind("n", name);
        q.bind("d", dep);
        q.bind("p", pos);
        q.bind("id", id);
        q.bind("m", mode);
        q.bind("pic", pic);
        EXPECT_TRUE(q.execSql()) << q.lastError().toStdString();
        return q.lastInsertId().toInt();
    }
    int addDevice(const QString& ip) {
        db::Query q(conn);
        q.setSql("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_State) VALUES (:ip, :n, :s)");
        q.bind("ip", ip);
        q.bind("n", "门" + ip);
        q.bind("s", QString("在线"));
        EXPECT_TRUE(q.execSql()) << q.lastError().toStdString();
        return q.lastInsertId().toInt();
    }
    void addTemplate(const QString& name, const QString& ips, int passNum) {
        db::Query q(conn);
        q.setSql("INSERT INTO FC_PowerMode (PM_Name, PM_PassNum, PM_PassPeriod, PM_PassMonday, PM_PassSunday, "
                 "PM_Start_time, PM_Expire_time, PM_DevIP) VALUES (:n, :num, :per, 1, 0, :st, :ex, :ips)");
        q.bind("n", name);
        q.bind("num", QString::number(passNum));
        q.bind("per", "08:00-18:00");
        q.bind("st", "2024-01-01 00:00:00");
        q.bind("ex", "2030-12-31 23:59:59");
        q.bind("ips", ips);
        EXPECT_TRUE(q.execSql()) << q.lastError().toStdString();
    }
    int count(const QString& table, const QString& where = {}) {
        db::Query q(conn);
        q.setSql("SELECT COUNT(*) AS n FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where));
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        return q.fieldInt("n");
    }

    db::Engine engine() const { return engine_; }
    db::Connection conn{"persons_test"};

private:
    static bool fail(std::string* why, const std::string& text) {
        if (why) *why = text;
        return false;
    }
    db::Engine engine_ = db::Engine::Embedded;
    QString name_;
};

}  // namespace personstest
