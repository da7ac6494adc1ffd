// The scratch tables of the reports, without widgets: the monthly sheet table
// FC_MonthTotal (times, symbols and hours sheets per person and month, the
// head-count sheet per department and month) and the per-person totals
// FC_WorkRecordTotal; their selections, day cells, row records and rebuild
// runs. A run works on the connection it is given, in one transaction; a
// failed run is rolled back and leaves the table as it was.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>

#include "attendance/reports/report_frame.h"

namespace reports {

enum class SheetKind { Times, Symbols, Hours };

// ---- selections ----
// Day keys of a month range: yyyymm01 of the start month, yyyymm31 of the
// end month (31 for every month: no key lies between a month's end and it).
int monthStartKey(const QDate& month);
int monthEndKey(const QDate& month);
// `column` between the two keys, after the node's condition (when any).
Where keyRangeWhere(const QString& column, int startKey, int endKey, const Where& node = {});
// The code or the name contains `text` (nothing when `text` is empty).
void addNameOrCode(Where& w, const QString& codeColumn, const QString& nameColumn, const QString& text);

// ---- day cells ----
// The day slot 1..31 of a day key yyyymmdd (its 7th and 8th characters);
// 0 when they form a number outside 1..31, -1 when they are not a number.
int daySlot(const QVariant& dayKey);
// Times sheet: the time of day of the sign-in, "~", that of the sign-out;
// "" when both are empty.
QString timesCell(const QString& signIn, const QString& signOut);
// Symbols sheet: "√" for a holiday with more than half an hour of holiday
// work (rounded half to even) or a working day without lateness, early
// leave or absence; otherwise "X". Empty values count 0.
QString symbolCell(const QVariant& isHoliday, const QVariant& holidayHours, const QVariant& delays,
                   const QVariant& earlyLeaves, const QVariant& absences);
// Hours sheet: the shortest decimal form (8, 7.5), "" for no value.
QString hoursCell(const QVariant& hours);

// ---- row records ----
struct TIOTime {
    QString day;                   // MT_DayN (symbols, hours)
    std::array<QString, 3> period; // MT_IOTimeN_1..3 (times)
};

// One person sheet row being built by a run.
struct TMonthTotal {
    QVariant person;  // group key: Per_AutoID (the code when there is none)
    QString name, department, code, shift, month;
    double workHours = 0, workDays = 0, overtimeHours = 0, holidayDays = 0, holidayHours = 0;
    int overtimeNum = 0, holidayNum = 0;
    std::array<TIOTime, 31> days;
};
void InitMonthTotal(TMonthTotal& r);
// The day columns a person sheet writes, in order (times: MT_IOTime1_1 ..
// MT_IOTime31_3; symbols and hours: MT_Day1 .. MT_Day31), and its sums.
QStringList sheetDayColumns(SheetKind kind);
QStringList sheetSumColumns();
// Writes the record as one row of FC_MonthTotal with the columns of the
// sheet kind; sums rounded to two decimals. `q` is kept prepared by the run.
bool InsertMonthTotal(db::Query& q, SheetKind kind, const TMonthTotal& r, QString* error);

// One department sheet row.
struct DepartmentMonthRow {
    QString department, month;
    int total = 0;
    std::array<QString, 31> days;
};
bool InsertDepartmentMonth(db::Query& q, const DepartmentMonthRow& r, QString* error);

// ---- runs ----
struct RunResult {
    enum Status { Completed, Empty, Failed };
    Status status = Completed;
    QString error;          // Failed: what stopped the run; else the first failed insert's error
    int rowsWritten = 0;
    int failedInserts = 0;  // rows that could not be written (the run went on)
    int skippedDays = 0;    // source rows whose day lies outside 1..31: left out whole, logged
};
// Called with the whole per cent (i + 1) * 100 / n, only when it changes.
using RunProgress = std::function<void(int percent)>;

// Empties FC_MonthTotal and fills one row per person and month of the day
// rows under `selection`.
RunResult rebuildMonthSheet(db::Connection& c, SheetKind kind, const Where& selection, const RunProgress& progress);
// Empties FC_MonthTotal and fills one row per department and month of the
// department day rows under `selection`.
RunResult rebuildDepartmentMonth(db::Connection& c, const Where& selection, const RunProgress& progress);

struct TotalsRange {
    int startKey = 0, endKey = 0;
    QString startText, endText;  // "yyyy-mm-dd"
};
// Empties FC_WorkRecordTotal and writes one row per distinct person,
// code, name and address found under `selection`, each with the sums of all
// of the person's day rows in the range. Stops at the first failure.
// `pauseMs` before each person.
RunResult rebuildTotals(db::Connection& c, const Where& selection, const TotalsRange& range,
                        const RunProgress& progress, int pauseMs = 5);

}  // namespace reports
