// Monthly sheets and per-person totals: selections, day cells, row records
// and the rebuild runs of the two scratch tables.
#include "attendance/reports/report_sheets.h"

#include <QThread>
#include <cmath>

#include "attendance/store.h"
#include "base/log.h"

namespace reports {

// A key is the date written as one number: March 2024 gives 20240301 here and 20240331 from
// monthEndKey, so comparing keys as integers compares dates.
int monthStartKey(const QDate& m) { return m.year() * 10000 + m.month() * 100 + 1; }
int monthEndKey(const QDate& m) { return m.year() * 10000 + m.month() * 100 + 31; }

// The node's condition is added as a group of its own, so an OR inside it cannot escape the AND
// with the key range. Both ends of the range are included.
Where keyRangeWhere(const QString& column, int startKey, int endKey, const Where& node) {
    Where w;
    w.addGroup(node);
    w.add(column + " >= ? AND " + column + " <= ?", {startKey, endKey});
    return w;
}

void addNameOrCode(Where& w, const QString& codeColumn, const QString& nameColumn, const QString& text) {
    if (text.isEmpty()) return;
    const QString p = containsPattern(text);
    // The pattern is passed twice because each of the two placeholders takes its own value. The
    // escape clause follows each LIKE, as it applies to that one comparison only.
    w.add(QString("%1 LIKE ?%3 OR %2 LIKE ?%3").arg(codeColumn, nameColumn, kLikeEscape), {p, p});
}

// "20240305" gives 5 and "20240300" gives 0, while "202403" or NULL leaves no digits to read and
// gives -1. The rebuild runs treat the last two differently: 0 skips the row, -1 fails the run.
// The month's real length is not checked, so 20240431 gives slot 31.
int daySlot(const QVariant& dayKey) {
    bool ok = false;
    const int d = (dayKey.isNull() ? QString() : dayKey.toString()).mid(6, 2).toInt(&ok);
    if (!ok) return -1;
    return d >= 1 && d <= 31 ? d : 0;
}

// Expects "yyyy-mm-dd hh:mm:ss", where the time starts at index 11 and has 8 characters. A missing
// side stays blank around the mark: a sign-out alone at 17:30:00 gives "~17:30:00".
QString timesCell(const QString& signIn, const QString& signOut) {
    if (signIn.isEmpty() && signOut.isEmpty()) return {};
    return signIn.mid(11, 8) + "~" + signOut.mid(11, 8);
}

namespace {
double real(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }
int whole(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }
// Rounds by way of the decimal text, so 27.459999999999997 becomes the double nearest to 27.46.
double twoDecimals(double v) { return QString::number(v, 'f', 2).toDouble(); }
}  // namespace

// On a holiday only the holiday hours count; lateness, early leave and absence are not looked at.
// 0.5 hours rounds to 0 and gives "X", 0.51 rounds to 1 and gives "√". On other days, including
// those with a NULL holiday flag, a single nonzero count gives "X".
QString symbolCell(const QVariant& isHoliday, const QVariant& holidayHours, const QVariant& delays,
                   const QVariant& earlyLeaves, const QVariant& absences) {
    const bool ok = whole(isHoliday) == 1
                        ? std::nearbyint(real(holidayHours)) > 0  // default rounding: half to even
                        : whole(delays) == 0 && whole(earlyLeaves) == 0 && whole(absences) == 0;
    return ok ? QStringLiteral("√") : QStringLiteral("X");
}

QString hoursCell(const QVariant& hours) {
    if (hours.isNull() || hours.toString().isEmpty()) return {};
    // Fifteen significant digits hide binary noise, and the 'g' form drops trailing zeros: 8.0
    // shows as "8" and 7.50 as "7.5".
    return QString::number(hours.toDouble(), 'g', 15);
}

void InitMonthTotal(TMonthTotal& r) { r = TMonthTotal{}; }

// InsertMonthTotal adds its day values in this same order, by day and then by period, and they are
// matched by position only. Times gives 93 columns, the other kinds 31.
QStringList sheetDayColumns(SheetKind kind) {
    QStringList cols;
    for (int d = 1; d <= 31; ++d) {
        if (kind == SheetKind::Times)
            for (int s = 1; s <= 3; ++s) cols << QString("MT_IOTime%1_%2").arg(d).arg(s);
        else
            cols << QString("MT_Day%1").arg(d);
    }
    return cols;
}

// The order must stay that of the seven sums at the end of InsertMonthTotal: a swap would still
// insert, but store the figures under the wrong columns.
QStringList sheetSumColumns() {
    return {"MT_Workday", "MT_WorkHour", "MT_OvertimeNum", "MT_OvertimeHour", "MT_HolidayWorkDay",
            "MT_HolidayWorkHour", "MT_HolidayWorkNum"};
}

namespace {

// The INSERT of a person sheet row: 5 texts, the day columns, 7 sums.
QString monthInsertSql(SheetKind kind) {
    const QStringList cols = QStringList{"MT_PerName", "MT_Address", "MT_PerCode", "MT_CWname", "MT_Month"} +
                             sheetDayColumns(kind) + sheetSumColumns();
    QStringList names;
    for (int i = 0; i < cols.size(); ++i) names << QString(":v%1").arg(i);
    return QString("INSERT INTO FC_MonthTotal (%1) VALUES (%2)").arg(cols.join(", "), names.join(", "));
}

// The values must be as many as the placeholders and in their order. The SQL is set only when it
// differs from the query's present text, so a run that writes many rows through one query keeps
// its statement and only binds anew.
bool execInsert(db::Query& q, const QString& sql, const QVariantList& values, QString* error) {
    if (q.sql() != sql) q.setSql(sql);
    for (int i = 0; i < values.size(); ++i) q.bind(QString(":v%1").arg(i), values[i]);
    if (q.execSql()) return true;
    if (error) *error = q.lastError();
    return false;
}

// Empty text for an empty cell, never NULL.
QVariant text(const QString& s) { return s.isNull() ? QString("") : s; }

}  // namespace

// The record carries both cell forms; the kind decides whether the three periods or the single day
// text are written. The same kind must have been used to fill it, or the cells come out empty.
bool InsertMonthTotal(db::Query& q, SheetKind kind, const TMonthTotal& r, QString* error) {
    QVariantList v{text(r.name), text(r.department), text(r.code), text(r.shift), text(r.month)};
    for (const TIOTime& d : r.days) {
        if (kind == SheetKind::Times)
            for (const QString& p : d.period) v << text(p);
        else
            v << text(d.day);
    }
    v << twoDecimals(r.workDays) << twoDecimals(r.workHours) << r.overtimeNum << twoDecimals(r.overtimeHours)
      << twoDecimals(r.holidayDays) << twoDecimals(r.holidayHours) << r.holidayNum;
    return execInsert(q, monthInsertSql(kind), v, error);
}

// Columns and values are built side by side: department, month, 31 days, total, 34 in all. The
// remaining columns of FC_MonthTotal are not named in the INSERT.
bool InsertDepartmentMonth(db::Query& q, const DepartmentMonthRow& r, QString* error) {
    QStringList cols{"MT_Address", "MT_Month"};
    for (int d = 1; d <= 31; ++d) cols << QString("MT_Day%1").arg(d);
    cols << "MT_PerNum";
    QStringList names;
    for (int i = 0; i < cols.size(); ++i) names << QString(":v%1").arg(i);
    QVariantList v{text(r.department), text(r.month)};
    for (const QString& d : r.days) v << text(d);
    v << r.total;
    return execInsert(q, QString("INSERT INTO FC_MonthTotal (%1) VALUES (%2)").arg(cols.join(", "), names.join(", ")),
                      v, error);
}

namespace {

// Progress (i + 1) * 100 / n, passed on when the per cent changes.
class Percent {
public:
    // Holds a reference to the callback, which must outlive this object; n must be above 0, since
    // at divides by it. The runs make one only after they know there is at least one row or
    // person.
    Percent(const RunProgress& p, int n) : p_(p), n_(n) {}
    void at(int i) {
        // The product is taken in 64 bits, as an int would overflow beyond some 21 million rows.
        // With n = 3 the values are 33, 66 and 100; with n = 300 the first three calls give 0, 0
        // and 1, so the second passes nothing on.
        const int v = static_cast<int>((static_cast<qint64>(i) + 1) * 100 / n_);
        if (v != last_ && p_) p_(v);
        last_ = v;
    }

private:
    const RunProgress& p_;
    int n_;
    // Starts below every real value, so that a first result of 0 per cent is passed on too.
    int last_ = -1;
};

// The source rows of a run, counted first so that progress has its n.
// False when there is nothing to build: the run failed or found no row.
bool openSource(db::Query& q, const QString& from, const QString& columns, const Where& w, const QString& order,
                int* n, RunResult& r) {
    // The same condition text and values serve the count and the select, so n belongs to the rows
    // that follow. An empty selection means no WHERE at all: the whole table.
    const QString where = w.empty() ? QString() : " WHERE " + w.sql();
    if (!run(q, "SELECT COUNT(*) AS C FROM " + from + where, w, {}, &r.error)) {
        r.status = RunResult::Failed;
        return false;
    }
    *n = q.eof() ? 0 : q.value(0).toInt();
    q.close();
    if (*n == 0) {
        // Empty is not a failure: inTransaction still commits, so the scratch table stays emptied
        // and shows no rows of an earlier run.
        r.status = RunResult::Empty;
        return false;
    }
    if (run(q, "SELECT " + columns + " FROM " + from + where + " ORDER BY " + order, w, {}, &r.error)) return true;
    r.status = RunResult::Failed;
    return false;
}

// One sheet row written or refused: a refused row is counted, its error
// kept when it is the first, and the run goes on.
void countInsert(RunResult& r, bool written, const QString& error) {
    // The first error is kept while status stays Completed, so a filled error alone does not mean
    // that the run failed. With three refused rows failedInserts ends at 3 and error holds the
    // message of the first.
    if (written)
        ++r.rowsWritten;
    else if (r.failedInserts++ == 0)
        r.error = error;
}

void logSkippedDay(const QString& table, const QVariant& key, const QVariant& day) {
    app::WriteLogFile(QString("统计跳过日期：%1 %2 %3").arg(table, key.toString(), day.toString()), "ErrorCW.txt");
}

// Runs `body` in one transaction, committed unless the run failed: a failed
// run leaves the table as it was. A failure to begin or commit fails the run.
template <typename Body>
RunResult inTransaction(db::Connection& c, const QString& scratch, Body body) {
    RunResult r;
    try {
        attendance::store::Transaction t(c);
        db::Query del(c);
        QString error;
        if (!run(del, "DELETE FROM " + scratch, {}, {}, &error)) {
            r.status = RunResult::Failed;
            r.error = error;
        } else {
            body(r);
        }
        // Without the commit, t undoes the DELETE and the inserts when it goes out of scope.
        if (r.status != RunResult::Failed) t.commit();
    } catch (const std::exception& e) {
        r.status = RunResult::Failed;
        r.error = QString::fromStdString(e.what());
    }
    return r;
}

}  // namespace

// Walks the day rows in person order and gathers them in one record, which is written when the
// person or month changes and once more after the last row. This relies on the sort: rows of one
// group that did not stand together would give several sheet rows.
RunResult rebuildMonthSheet(db::Connection& c, SheetKind kind, const Where& selection, const RunProgress& progress) {
    return inTransaction(c, "FC_MonthTotal", [&](RunResult& r) {
        // Positions in the column list below; a column added or moved there must be added or moved
        // here at the same place.
        enum {
            kPerson, kCode, kName, kAddress, kShift, kStime, kTime, kU1, kD1, kU2, kD2, kU3, kD3, kHoliday,
            kHolidayHour, kDelay, kEarly, kAbsent, kHour, kDay, kOvertimeNum, kOvertimeHour, kHolidayDay, kHolidayNum
        };
        const QString columns =
            "Per_AutoID, WR_PerCodeID, WR_Pername, WR_Address1, WR_WorkName, WR_STime, WR_Time, WR_UTime1, "
            "WR_DTime1, WR_UTime2, WR_DTime2, WR_UTime3, WR_DTime3, WR_IsHolidayDay, WR_HolidayWorkHour, "
            "WR_DelayNum, WR_LeaveearlyNum, WR_NoWorkNum, WR_WorkHour, WR_Workday, WR_OvertimeNum, "
            "WR_OvertimeHour, WR_HolidayWorkDay, WR_HolidayWorkNum";
        db::Query src(c), ins(c);
        int n = 0;
        if (!openSource(src, "FC_WorkRecord", columns, selection, "Per_AutoID, WR_PerCodeID, WR_Time, WR_AutoId", &n, r))
            return;
        Percent percent(progress, n);
        TMonthTotal row;
        bool open = false;
        auto write = [&] {
            QString error;
            countInsert(r, InsertMonthTotal(ins, kind, row, &error), error);
        };
        for (int i = 0; !src.eof(); src.next(), ++i) {
            // Rows can be added between the count and the select, so i is held at n - 1 and the
            // progress stays at 100 at most.
            percent.at(qMin(i, n - 1));
            // Without a Per_AutoID the code takes its place as group key, so that people lacking
            // the id are not merged into one row.
            const QVariant person = src.value(kPerson).isNull() ? src.value(kCode) : src.value(kPerson);
            // The month comes from WR_STime, the day slot below from WR_Time. The first 7
            // characters of "2024-03-05" are "2024-03".
            const QString month = src.value(kStime).toString().left(7);
            const int d = daySlot(src.value(kTime));
            if (d < 0) {
                r.status = RunResult::Failed;
                r.error = QString("day key %1").arg(src.value(kTime).toString());
                break;
            }
            // Tested before the group check, so a skipped row neither opens a sheet row nor adds
            // to the sums.
            if (d == 0) {  // no such day: the row goes nowhere
                ++r.skippedDays;
                logSkippedDay("FC_WorkRecord", person, src.value(kTime));
                continue;
            }
            // A new group begins: the finished record is written before it is reset. Name,
            // department, code and shift are taken from the group's first row, and later
            // differences within the group are ignored.
            if (!open || person != row.person || month != row.month) {
                if (open) write();
                InitMonthTotal(row);
                row.person = person;
                row.name = src.value(kName).toString();
                row.department = src.value(kAddress).toString();
                row.code = src.value(kCode).toString();
                row.shift = src.value(kShift).toString();
                row.month = month;
                open = true;
            }
            // Each row of the group adds to the sums, also a second row for the same day, although
            // the day has one cell. Two rows of 4 hours for one day add 8 to workHours, while an
            // hours cell shows 4.
            row.workHours += real(src.value(kHour));
            row.workDays += real(src.value(kDay));
            row.overtimeNum += whole(src.value(kOvertimeNum));
            row.overtimeHours += real(src.value(kOvertimeHour));
            row.holidayDays += real(src.value(kHolidayDay));
            row.holidayHours += real(src.value(kHolidayHour));
            row.holidayNum += whole(src.value(kHolidayNum));
            // The slot runs from 1 to 31 and the array from 0 to 30; the tests above have ruled
            // out the rest.
            TIOTime& cell = row.days[static_cast<std::size_t>(d - 1)];
            switch (kind) {
                case SheetKind::Times:
                    for (int s = 0; s < 3; ++s) {
                        // Sign-in and sign-out columns alternate in the select, so period s lies
                        // at kU1 + 2 * s and kD1 + 2 * s. An empty period does not wipe a time
                        // that an earlier row of the day supplied.
                        const QString t = timesCell(src.value(kU1 + 2 * s).toString(), src.value(kD1 + 2 * s).toString());
                        if (!t.isEmpty()) cell.period[static_cast<std::size_t>(s)] = t;
                    }
                    break;
                case SheetKind::Symbols:
                    // With several rows for a day the last one, by WR_AutoId, decides the cell;
                    // the hours cell works alike.
                    cell.day = symbolCell(src.value(kHoliday), src.value(kHolidayHour), src.value(kDelay),
                                          src.value(kEarly), src.value(kAbsent));
                    break;
                case SheetKind::Hours: cell.day = hoursCell(src.value(kHour)); break;
            }
        }
        src.close();
        // No change of group follows the last record, so it is written here. After a bad day key
        // it is left out, as the whole run is undone anyway.
        if (open && r.status != RunResult::Failed) write();
    });
}

// Groups as rebuildMonthSheet does, by department name and month, and needs its rows sorted by
// name and then day key for the same reason.
RunResult rebuildDepartmentMonth(db::Connection& c, const Where& selection, const RunProgress& progress) {
    return inTransaction(c, "FC_MonthTotal", [&](RunResult& r) {
        db::Query src(c), ins(c);
        int n = 0;
        if (!openSource(src, "FC_DepartmentWorkRecord", "DWR_Name, DWR_Stime, DWR_Time, DWR_PerNum1", selection,
                        "DWR_Name, DWR_Time, DWR_AutoId", &n, r))
            return;
        Percent percent(progress, n);
        DepartmentMonthRow row;
        bool open = false;
        auto write = [&] {
            QString error;
            countInsert(r, InsertDepartmentMonth(ins, row, &error), error);
        };
        for (int i = 0; !src.eof(); src.next(), ++i) {
            percent.at(qMin(i, n - 1));
            const QString name = src.value(0).toString();
            const QString month = src.value(1).toString().left(7);
            const int d = daySlot(src.value(2));
            if (d < 0) {
                r.status = RunResult::Failed;
                r.error = QString("day key %1").arg(src.value(2).toString());
                break;
            }
            if (d == 0) {
                ++r.skippedDays;
                logSkippedDay("FC_DepartmentWorkRecord", name, src.value(2));
                continue;
            }
            if (!open || name != row.department || month != row.month) {
                if (open) write();
                row = DepartmentMonthRow{};
                row.department = name;
                row.month = month;
                open = true;
            }
            const QVariant count = src.value(3);
            row.total += whole(count);
            // A NULL count leaves the cell blank, while a stored 0 shows "0"; both add nothing to
            // the total. A second row for the day replaces the cell but adds to the total.
            row.days[static_cast<std::size_t>(d - 1)] = count.isNull() ? QString() : QString::number(count.toInt());
        }
        src.close();
        if (open && r.status != RunResult::Failed) write();
    });
}

// The selection only decides which persons appear. Their sums are asked for by Per_AutoID and key
// range alone, so a person found under two addresses gets two rows with the same full sums. Unlike
// the sheet runs, a refused insert ends this one and undoes it.
RunResult rebuildTotals(db::Connection& c, const Where& selection, const TotalsRange& range,
                        const RunProgress& progress, int pauseMs) {
    return inTransaction(c, "FC_WorkRecordTotal", [&](RunResult& r) {
        const auto fail = [&r](const QString& e) {
            r.status = RunResult::Failed;
            r.error = e;
        };
        // The persons first, read whole: each costs a sum and an insert.
        struct Person {
            QVariant key;
            QString code, name, address1, address2;
        };
        std::vector<Person> persons;
        {
            db::Query q(c);
            const QString where = selection.empty() ? QString() : " WHERE " + selection.sql();
            if (!run(q,
                     "SELECT DISTINCT Per_AutoID, WR_PerCodeID, WR_PersonID, WR_Pername, WR_Address1, WR_Address2 "
                     "FROM FC_WorkRecord" + where,
                     selection, {}, &r.error))
                return fail(r.error);
            // WR_PersonID, at index 2, takes part in the DISTINCT but is not kept, hence the step
            // from 1 to 3.
            for (; !q.eof(); q.next())
                persons.push_back({q.value(0), q.value(1).toString(), q.value(3).toString(), q.value(4).toString(),
                                   q.value(5).toString()});
        }
        if (persons.empty()) {
            r.status = RunResult::Empty;
            return;
        }
        static const char* kSums[] = {"WorkHour", "IsWorkDay", "Workday", "OvertimeNum", "OvertimeHour",
                                      "DelayNum", "DelayMinute", "LeaveearlyNum", "LeaveearlyMinute", "NoWorkNum",
                                      "NoWorkHour", "HolidayWorkDay", "HolidayWorkHour", "HolidayWorkNum"};
        // Runs parallel to kSums: true marks a sum to be rounded to two decimals, false one passed
        // on as it comes. Both arrays and the loop over 14 below must change together.
        static const bool kRealSum[] = {true, true, true, false, true, false, false,
                                        false, false, false, true, true, true, false};
        QStringList sums, cols, names;
        for (const char* s : kSums) {
            sums << QString("SUM(WR_%1)").arg(s);
            cols << QString("WRT_%1").arg(s);
        }
        const QString sumSql = "SELECT " + sums.join(", ") +
                               " FROM FC_WorkRecord WHERE Per_AutoID = :p AND WR_Time >= :s AND WR_Time <= :e";
        // The 6 texts, 14 sums and the check column make 21 placeholders; v below is filled in
        // exactly this order.
        cols = QStringList{"WRT_PerCodeID", "WRT_Pername", "WRT_Address1", "WRT_Address2", "WRT_STime", "WRT_ETime"} +
               cols + QStringList{"WRT_Check"};
        for (int i = 0; i < cols.size(); ++i) names << QString(":v%1").arg(i);
        const QString insSql =
            QString("INSERT INTO FC_WorkRecordTotal (%1) VALUES (%2)").arg(cols.join(", "), names.join(", "));
        db::Query sum(c), ins(c);
        Percent percent(progress, static_cast<int>(persons.size()));
        for (std::size_t i = 0; i < persons.size(); ++i) {
            // The pause falls inside the open transaction and lengthens it: 200 persons at 5 ms
            // add at least one second.
            if (pauseMs > 0) QThread::msleep(static_cast<unsigned long>(pauseMs));
            percent.at(static_cast<int>(i));
            const Person& p = persons[i];
            if (sum.sql() != sumSql) sum.setSql(sumSql);
            sum.bind(":p", p.key);
            sum.bind(":s", range.startKey);
            sum.bind(":e", range.endKey);
            if (!sum.open()) return fail(sum.lastError());
            QVariantList v{text(p.code), text(p.name), text(p.address1), text(p.address2), range.startText,
                           range.endText};
            // Float sums to two decimals, as the day rows hold them: a sum of
            // binary fractions would read 27.459999999999997 on SQLite.
            for (int k = 0; k < 14; ++k) {
                const QVariant x = sum.value(k);
                // SUM over no rows is NULL and stays so: a person without day rows in the range
                // still gets a row, with NULL sums rather than zeros.
                v << (x.isNull() || !kRealSum[k] ? x : QVariant(twoDecimals(x.toDouble())));
            }
            // Ends the result before the insert and the next binding, while the statement itself
            // is kept for the next person.
            sum.finish();
            v << 0;
            QString error;
            if (!execInsert(ins, insSql, v, &error)) return fail(error);
            ++r.rowsWritten;
        }
    });
}

}  // namespace reports
