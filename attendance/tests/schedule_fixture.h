// A fresh attendance database for the scheduling tests: a SQLite file with
// the full schema, or a database of the MariaDB fixture server.
#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "testing/testkit.h"

namespace schedule_test {

enum class Backend { Sqlite, MariaDb };
std::string backendName(Backend b);
inline const Backend kBackends[] = {Backend::Sqlite, Backend::MariaDb};

class Db {
public:
    explicit Db(Backend b);
    ~Db();
    // False when the backend is not available (no MariaDB fixture).
    bool ok() const { return ok_; }
    db::Connection& conn() { return *conn_; }
    const testkit::TempProgramFolder& folder() const { return folder_; }

    void exec(const QString& sql, const std::vector<QVariant>& values = {});
    QVariant value(const QString& sql, const std::vector<QVariant>& values = {});
    int count(const QString& sql, const std::vector<QVariant>& values = {}) { return value(sql, values).toInt(); }
    // "A;B" column values of the rows, in order, one text per row.
    std::vector<QString> texts(const QString& sql, const std::vector<QVariant>& values = {});

    int addDepartment(const QString& name, int lev, int upper);
    int addCycle(const QString& name, const QString& work);
    // A one-period shift 08:00-17:00 of that name and abbreviation.
    void addShift(const QString& name, const QString& abbreviation);

private:
    testkit::TempProgramFolder folder_;
    std::unique_ptr<db::Connection> conn_;
    QString mariaName_;
    bool ok_ = false;
    static int serial_;
};

}  // namespace schedule_test

// Skips the test when the backend is missing.
#define SCHEDULE_DB(name, backend)       \
    schedule_test::Db name(backend);     \
    if (!name.ok()) GTEST_SKIP() << "no " << schedule_test::backendName(backend)
