// A fresh attendance database for the scheduling tests.
#include "attendance/tests/schedule_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "base/paths.h"
#include "db/schema.h"
#include "testing/dbkit.h"

namespace schedule_test {

// Goes into the connection name, so Db objects made one after another get schedule-test-0,
// schedule-test-1 and so on.
int Db::serial_ = 0;

std::string backendName(Backend b) { return b == Backend::Sqlite ? "Sqlite" : "MariaDb"; }

// Leaves ok_ false on each early return, which makes SCHEDULE_DB skip the test. folder_ is
// declared before conn_, so it already exists here and outlives the connection.
Db::Db(Backend b) {
    app::setProgramFolder(QString::fromStdString(folder_.str()));
    conn_ = std::make_unique<db::Connection>(QString("schedule-test-%1").arg(serial_++));
    if (b == Backend::Sqlite) {
        const QString file = QString::fromStdString((folder_.path() / "DravikData.db").string());
        {
            // Creates an empty file, which SQLite accepts as an empty database. The inner block
            // closes the handle before the tables are created.
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly)) return;
        }
        const db::CreateOutcome made = db::CreateTablesAccess(*conn_, file);
        // The steps run in this order and stop at the first failure. made.error covers only the
        // first step, so the connection's last error is printed as well.
        if (!made.ok || !db::InsertDefaultPowerMode(*conn_) || !db::UpgradeSchema(*conn_).ok ||
            !db::UpgradeSchema2(*conn_).ok) {
            ADD_FAILURE() << "SQLite schema failed: " << made.error.toStdString() << conn_->lastError().toStdString();
            return;
        }
    } else {
        // An absent server is no failure: the test is skipped. Once a server is there, a database
        // that can't be created or opened fails the test.
        if (!testkit::mariadb()) return;
        // Stored before the open is tried, so the destructor drops the database even when a later
        // step fails.
        mariaName_ = testkit::createMariaDatabase();
        if (mariaName_.isEmpty() || !conn_->open(testkit::mariaSpec(mariaName_))) {
            ADD_FAILURE() << "no MariaDB database";
            return;
        }
        const db::CreateOutcome made = db::CreateTablesMySql(*conn_);
        if (!made.ok || !db::UpgradeSchema(*conn_).ok || !db::UpgradeSchema2(*conn_).ok) {
            ADD_FAILURE() << "MariaDB schema failed: " << made.error.toStdString();
            return;
        }
    }
    // Reached only with the full schema in place.
    db::setSharedSpec(conn_->spec());
    ok_ = true;
}

Db::~Db() {
    // Closes first, so this connection is no longer using the database when it is dropped. conn_
    // is set before either backend branch, so it is never null here.
    conn_->close();
    if (!mariaName_.isEmpty()) testkit::dropMariaDatabase(mariaName_);
}

namespace {
// Binds by position, so values must follow the order of the question marks. A failure is recorded
// with its SQL, but the test goes on.
bool prepared(QSqlQuery& q, const QString& sql, const std::vector<QVariant>& values) {
    if (!q.prepare(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return false;
    }
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return false;
    }
    return true;
}
}  // namespace

void Db::exec(const QString& sql, const std::vector<QVariant>& values) {
    QSqlQuery q(conn_->database());
    prepared(q, sql, values);
}

// A failed query and an empty result both give an invalid QVariant, which count() turns into 0.
QVariant Db::value(const QString& sql, const std::vector<QVariant>& values) {
    QSqlQuery q(conn_->database());
    if (!prepared(q, sql, values) || !q.next()) return {};
    return q.value(0);
}

std::vector<QString> Db::texts(const QString& sql, const std::vector<QVariant>& values) {
    std::vector<QString> out;
    QSqlQuery q(conn_->database());
    if (!prepared(q, sql, values)) return out;
    // NULL and empty text both come out as an empty part, so "A;" can't tell them apart.
    const int n = q.record().count();
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < n; ++i) cols << q.value(i).toString();
        out.push_back(cols.join(';'));
    }
    return out;
}

int Db::addDepartment(const QString& name, int lev, int upper) {
    exec("INSERT INTO FC_OrganizationalStructure (OS_Address1, OS_Lev, OS_UpperID, OS_Mark, OS_Check) "
         "VALUES (?, ?, ?, 1, 0)",
         {name, lev, upper});
    // The highest id is the new row's, as ids grow and no one else inserts into this test's
    // database.
    return count("SELECT MAX(OS_AutoId) FROM FC_OrganizationalStructure");
}

int Db::addCycle(const QString& name, const QString& work) {
    exec("INSERT INTO FC_Cycle (CY_Name, CY_Work) VALUES (?, ?)", {name, work});
    return count("SELECT MAX(CY_AutoId) FROM FC_Cycle");
}

// The minute columns must agree with the time texts: 8 * 60 = 480 and 17 * 60 = 1020.
void Db::addShift(const QString& name, const QString& abbreviation) {
    exec("INSERT INTO FC_CheckWork (CW_Name, CW_Abbreviation, CW_IsEnable, CW_Mode, CW_Num, CW_StartTime1, "
         "CW_EndTime1, CW_StartTimeInt1, CW_EndTimeint1, CW_StartBeFore1, CW_StartAfter1, CW_EndBefore1, "
         "CW_EndAfter1, CW_HourNum, CW_DayNum, CW_Check, CW_AllowlateNum, CW_LeaveEarly, CW_OveTimeNum, CW_Rule, "
         "CW_HourNum1, CW_DayNum1) VALUES (?, ?, 1, 1, 0, '08:00:00', '17:00:00', 480, 1020, 60, 60, 60, 60, 8, 1, 0, "
         "5, 5, 60, 3, 4, 0.5)",
         {name, abbreviation});
}

}  // namespace schedule_test
