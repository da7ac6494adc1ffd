// Schedule day rows of FC_WorkTime: one row per owner (department, work
// team, person, worker) and day, the day-key arithmetic, the laying of a
// cycle over a range of days and the owners' schedule-end fields.
//
// One implementation for both scheduling pages: the page's differences are
// the fields of ScheduleVariant. Every value reaches SQL as a bound value.
// Threads: each call runs on the caller's thread and connection.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

namespace attendance {

// ---------------------------------------------------------------------------
// Day keys (yyyymmdd integers)

// Days of the month; any month number outside 1..12 gives 31.
int MonthDayCount(int year, int month);
// The next / previous day key; the key must have eight digits.
int NextDayInt(int dayKey);
int PrevDayInt(int dayKey);
// "yyyy-mm-dd" of a day key.
QString dayKeyText(int dayKey);

// ---------------------------------------------------------------------------
// Cycle day sequences (CY_Work)

// Splits a day sequence the way every reader does: at ";" and at blanks;
// two ";" in a row give an empty entry, a blank inside an abbreviation
// splits it. An empty text gives no entries.
QStringList splitCycleWork(const QString& work);

// ---------------------------------------------------------------------------
// Rows

enum class OwnerKind { Department, Team, Person, Worker };

// What the two pages do differently.
struct ScheduleVariant {
    int typeNum = 1;                  // WT_TypeNum written: 1 group, 2 person
    bool cycleSetsFirstFlag = false;  // SaveCycleDay on a found row also sets WT_IsFirstTime
    bool clearMissingNormal = false;  // ClearCyclesFrom also deletes rows whose normal shift is NULL
    const char* saveShiftLog = "InsertCWDatabase异常1：";
    const char* saveCycleLog = "InsertCYDatabase异常1：";
};
ScheduleVariant departmentVariant();
ScheduleVariant personVariant();

// Writes the normal shift of a day: inserts the row (WT_IsFirstTime not
// written) or sets WT_WorkName1 of the first row found. A failure is logged
// to "ErrorCW.txt" and answered false; `error`, when given, gets the logged
// text.
bool SaveShiftDay(db::Connection& c, const ScheduleVariant& v, const QString& ownerKey, const QString& cycleShift,
                  const QString& normalShift, int ownerNumber, const QString& dateText, int dayKey,
                  QString* error = nullptr);
// Writes the cycle shift of a day: inserts the row with the first-day flag
// or sets WT_WorkName of the first row found (and the flag, person page).
bool SaveCycleDay(db::Connection& c, const ScheduleVariant& v, const QString& ownerKey, const QString& cycleShift,
                  const QString& normalShift, int firstDayFlag, int ownerNumber, const QString& dateText, int dayKey);
// True when a row of the owner and day carries a cycle shift (the clicked
// calendar cell then shows kind 3). Failures read as false.
bool ReadShiftDay(db::Connection& c, const QString& ownerKey, int dayKey);

// What DeleteShiftDay did to the first row of the owner and day.
struct DeletedDay {
    bool found = false;
    QString keptCycleShift;  // not empty: the row stays with this cycle shift (cell kind 1)
    bool ok = true;          // false: a statement failed
};
// Removes the normal shift of a day: a row with a cycle shift keeps it and
// loses its normal shift, any other row is deleted.
DeletedDay DeleteShiftDay(db::Connection& c, const QString& ownerKey, int dayKey);
// True when a row of the owner and day exists; false also on a failure.
bool ShiftDayExists(db::Connection& c, const QString& ownerKey, int dayKey);
// Empties the owner's cycle shifts from the day on, then deletes the rows
// of every owner left without either shift. False when a statement failed.
bool ClearCyclesFrom(db::Connection& c, const ScheduleVariant& v, const QString& ownerKey, int dayKey);

// Schedule-end fields recomputed from the owner's rows: end date = WT_STime
// of the latest row (empty for none), flag = 1 when that day is `todayKey`
// or later. `ownerKey` selects the rows; the owner table's row is selected
// as the owner kind says (name, TI_AutoId, Per_PersonId, WI_AutoId).
bool UpdateScheduleEnd(db::Connection& c, OwnerKind kind, const QString& ownerKey, int ownerNumber, int todayKey);
bool UpdateDepartmentScheduleEnd(db::Connection& c, const QString& departmentName, int todayKey);
bool UpdateTeamScheduleEnd(db::Connection& c, const QString& teamKey, int teamId, int todayKey);
bool UpdatePersonScheduleEnd(db::Connection& c, const QString& personId, int todayKey);
bool UpdateWorkerScheduleEnd(db::Connection& c, const QString& workerId, int todayKey);

// Sets WT_WorkName of every row of `oldKey` to `newKey` (a unit or work
// team renamed on the construction-site pages). False on a failure.
bool RenameScheduleOwnerKey(db::Connection& c, const QString& oldKey, const QString& newKey);

// ---------------------------------------------------------------------------
// Laying a cycle

struct LayResult {
    bool cycleFound = false;
    int daysWritten = 0;
    bool ok = true;  // false: a statement failed and ended the owner's days
    QString error;
};
// Called after each day written, with n counted from 0.
using DayProgress = std::function<void(int n)>;

// Lays the cycle `cycleName` over firstKey..lastKey for one owner, entry
// `startPosition` (0 = first) on the first day. A department's owner
// number is looked up by name (-1 when none). The days run in one
// transaction per owner, or in the caller's when `callersTransaction`;
// the days written before a failure stay.
LayResult LayCycleRange(db::Connection& c, const ScheduleVariant& v, OwnerKind kind, const QString& ownerKey,
                        int ownerNumber, int firstKey, int lastKey, const QString& cycleName, int startPosition,
                        const DayProgress& progress = {}, bool callersTransaction = false);

}  // namespace attendance
