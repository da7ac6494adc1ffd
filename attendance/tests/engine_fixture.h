// Test world of the attendance engine: a fresh database (a SQLite file made
// by `attendance_replay --init` and fed by that program, or a MariaDB
// database of the fixture server fed by the same replay code), shifts from
// a small library, persons, terminals and schedule rows written as text.
#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QVariant>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "testing/testkit.h"
#include "tools/attendance_replay/replay.h"

namespace attendance_test {

enum class Backend { Sqlite, MariaDb };
std::string backendName(Backend b);

// A shift row. Times "hh:mm"; windows in minutes before/after each end.
struct PeriodSpec {
    const char* start;
    const char* end;
    int inBefore, inAfter, outBefore, outAfter;
    int nextDay = 0;
    double hourNum = 0, dayNum = 0;
    int inCard = 0, outCard = 0;
};
struct ShiftSpec {
    const char* abbreviation;
    std::vector<PeriodSpec> periods;
    int mode = 1;
    int allowLate = 5, leaveEarly = 5;
    double hourNum = 8, dayNum = 1;
    int overtimeAfter = 60, isOpen = 0, ignoreDirection = 1, isWork = 0;
    double workNun = 0, restNum = 0;
};
// The library of named shifts the cases use (see the .cpp).
const ShiftSpec& shift(const std::string& abbreviation);

class World {
public:
    // `slot`: MariaDB worlds of one slot share one database of the process,
    // emptied for each world (two worlds alive at once take two slots).
    explicit World(Backend b, int slot = 0);
    ~World();
    bool ok() const { return ok_; }
    Backend backend() const { return backend_; }
    db::Connection& conn() { return *conn_; }
    const db::ConnectionSpec& spec() const { return conn_->spec(); }
    const testkit::TempProgramFolder& folder() const { return folder_; }

    void exec(const QString& sql, const std::vector<QVariant>& values = {});
    void addShift(const ShiftSpec& s);
    // Persons p1..pN of a department; returns their Per_AutoId in order.
    int addPerson(const QString& personId, const QString& department, const QString& code = {});
    int addWorker(const QString& name, const QString& unit, const QString& team);
    void addDevice(const QString& ip, const QString& direction, int isCW);
    // "owner yyyy-mm-dd SHIFT" lines separated by ';'. An owner starting
    // with '@' is a group (department or team) row, else a person row.
    // SHIFT "-" writes a row without shifts.
    void schedule(const std::string& lines, int scene = 2);

    // Feeds "person yyyy-mm-dd hh:mm:ss [ip]" lines (';'-separated; the
    // default terminal is 10.0.0.1) and runs the completion for each day.
    // SQLite: through the attendance_replay program; MariaDB: the same code
    // in this process. Returns the exit code (0 ok) and the error text.
    int replay(const std::string& passes, int scene = 2, const std::vector<QString>& complete = {},
               QString* error = nullptr);

    // Rows as column -> value, or empty when there is none.
    QMap<QString, QVariant> dayRow(const QString& personId, const QString& day);
    QMap<QString, QVariant> departmentRow(const QString& name, const QString& day);
    int count(const QString& sql, const std::vector<QVariant>& values = {});
    // Lines of today's log file (LOG/yyyymmdd/<file>) of this world.
    QString log(const QString& file) const;

private:
    Backend backend_;
    testkit::TempProgramFolder folder_;
    QString dbFile_, mariaName_;
    std::unique_ptr<db::Connection> conn_;
    bool ok_ = false;
    static int serial_;
};

// Checks "COL=value COL=value" against a row; numbers compare within 0.005,
// texts exactly ('_' in an expected text stands for a blank).
void expectRow(const QMap<QString, QVariant>& row, const std::string& expected, const std::string& what);

// One pass into the engine on `c`, as the record handler's attendance step
// calls it (for shifts that read no FC_InOut row).
bool feedPass(db::Connection& c, const attendance_replay::PassLine& p);

}  // namespace attendance_test
