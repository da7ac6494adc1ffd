// The attendance engine's SQL: shift rows, schedule look-ups, day rows,
// punch detail rows, member counts and the department rows. Every routine
// throws StoreError with the engine's message when a statement fails.
#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <stdexcept>
#include <vector>

#include "attendance/rules.h"
#include "db/connection.h"
#include "db/transaction.h"

namespace attendance::store {

struct StoreError : std::runtime_error {
    explicit StoreError(const QString& m) : std::runtime_error(m.toStdString()) {}
};

// The data layer's transaction scope, throwing StoreError when it cannot
// begin or commit; rolled back unless commit() succeeded.
class Transaction {
public:
    explicit Transaction(db::Connection& c);
    void commit();

private:
    db::Transaction t_;
};

std::vector<ShiftRule> loadRules(db::Connection& c);

// Shift names of the day before, the day and the day after for a person
// (own rows, WT_TypeNum 2 or unset) and a group (rows of another kind): the
// person's row wins, among group rows the last one read.
// `groupRows`, when given: whether the group has a schedule row of its own
// on each of the three days (whatever its shifts).
std::array<QString, 3> scheduleNames(db::Connection& c, const QString& personKey, const QString& groupKey,
                                     const QDate& day, std::array<bool, 3>* groupRows = nullptr);

struct Identity {
    int autoId = -1;
    QString code, personId, name, address1, address2;
};

// The day row of a person and day; `rowId` 0 when there is none.
DayRow readDayRow(db::Connection& c, int perAutoId, const QDate& day, qint64* rowId);
// The day row `id` of `day` (not `exists` when there is none).
DayRow readDayRowById(db::Connection& c, qint64 id, const QDate& day);
void insertDayRow(db::Connection& c, const Identity& who, const QString& workName, const QDate& day,
                  const DayRow& row);
// Updates the merged columns; identity, shift, IsWorkDay and IsHolidayDay
// keep the values of the row's creation.
void updateDayRow(db::Connection& c, qint64 rowId, const DayRow& row);

// A punch detail row (FC_SupplementarySign) keyed by the person, the day,
// the kind and the period: a repeated key moves the stored time and drops
// the reason and note of an earlier re-sign (a re-sign notes its own after).
struct SignRow {
    Identity who;
    QString pathPic, datetime, type, dayText, shift;
    qint64 seconds = 0;
    int num = 0;
    int isSign = 0;
};
void upsertSign(db::Connection& c, const SignRow& s);

// FC_InOut rows of a person on one local day, in time order, but those whose
// address only terminals that feed no attendance (disabled, Dev_IsCW not 1)
// have now.
std::vector<DayPass> dayPasses(db::Connection& c, const QString& personId, const QDate& day);

// The accumulated-mode day row: inserted, or its times, hours and day
// values updated.
void writeAccumulatedRow(db::Connection& c, const Identity& who, const QDate& day, const AccumulatedDay& d);

// Inputs of a department day: expected head count N and the member sums.
struct DepartmentSums {
    DepartmentCounts counts;
    double sums[14] = {};
};
// `groupScheduled`: whether the group has a schedule row that day, -1 to
// look it up.
DepartmentSums departmentSums(db::Connection& c, const QDate& day, const QString& name, int scene,
                              const QString& teamUnit, const QString& teamName, bool allMembers,
                              int groupScheduled = -1);
void writeDepartmentRow(db::Connection& c, const QDate& day, const QString& name, const DepartmentSums& s,
                        const DepartmentAverages& a);

// Completion.
struct ScheduleRow {
    qint64 id = 0;
    QString name, shift, dayText;
    int dayKey = 0;
    int typeNum = 0;
};
std::vector<ScheduleRow> unmarkedScheduleRows(db::Connection& c, int beforeDayKey);
void markScheduleRow(db::Connection& c, qint64 id);
// Persons (or workers in scene 1) by owner key or by group key.
struct Member {
    Identity who;
    QString unit, team;  // workers
};
bool findPersonByKey(db::Connection& c, int scene, const QString& key, Member* out);
std::vector<Member> groupMembers(db::Connection& c, int scene, const QString& groupKey);
// Absence row of a scheduled day: false when a row of the person exists
// already (unknown persons, auto id 0, are told apart by person id).
bool insertAbsenceRowIfMissing(db::Connection& c, const Identity& who, const QDate& day, const QString& shift,
                               double dayValue, double hours, int absence, int holiday);

}  // namespace attendance::store
