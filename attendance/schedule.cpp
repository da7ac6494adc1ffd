// Schedule day rows: day keys, the row writers and readers, the cycle
// laying and the schedule-end recompute, all with bound values.
#include "attendance/schedule.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <optional>

#include "attendance/store.h"
#include "base/log.h"
#include "db/connection.h"

namespace attendance {

namespace {

constexpr const char* kErrorLog = "ErrorCW.txt";

QString errorOf(const QSqlQuery& q) { return q.lastError().text(); }

// The prepared statements of one connection's row writing.
class RowWriter {
public:
    // The six statements are prepared once, so laying a long range only rebinds and executes them.
    // The && chain stops at the first failure and leaves the later statements unprepared; a caller
    // must see ok() before using any of them.
    RowWriter(db::Connection& c, const ScheduleVariant& v)
        : v_(v),
          find_(c.database()),
          range_(c.database()),
          insert_(c.database()),
          insertNormal_(c.database()),
          setNormal_(c.database()),
          setCycle_(c.database()) {
        ok_ = find_.prepare("SELECT WT_AutoId, WT_WorkName FROM FC_WorkTime WHERE WT_Name = ? AND WT_Time = ? "
                            "ORDER BY WT_AutoId") &&
              range_.prepare("SELECT COUNT(*) FROM FC_WorkTime WHERE WT_Name = ? AND WT_Time >= ? AND WT_Time <= ?") &&
              insert_.prepare("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, "
                              "WT_PerAuToID, WT_TypeNum, WT_IsMark, WT_IsFirstTime) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)") &&
              insertNormal_.prepare("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, "
                                    "WT_PerAuToID, WT_TypeNum, WT_IsMark) VALUES (?, ?, ?, ?, ?, ?, ?, 0)") &&
              setNormal_.prepare("UPDATE FC_WorkTime SET WT_WorkName1 = ? WHERE WT_AutoId = ?") &&
              setCycle_.prepare(v.cycleSetsFirstFlag
                                    ? "UPDATE FC_WorkTime SET WT_WorkName = ?, WT_IsFirstTime = ? WHERE WT_AutoId = ?"
                                    : "UPDATE FC_WorkTime SET WT_WorkName = ? WHERE WT_AutoId = ?");
        // A statement that prepared well, or was not reached, adds no text, so the joined string
        // is in effect the message of the one that failed.
        if (!ok_) error_ = errorOf(find_) + errorOf(range_) + errorOf(insert_) + errorOf(insertNormal_) + errorOf(setNormal_) + errorOf(setCycle_);
    }
    bool ok() const { return ok_; }
    const QString& error() const { return error_; }

    // Key of the first row of the owner and day: 0 none, -1 failure.
    qint64 firstRow(const QString& owner, int dayKey) {
        find_.bindValue(0, owner);
        find_.bindValue(1, dayKey);
        if (!find_.exec()) {
            error_ = errorOf(find_);
            return -1;
        }
        // The lowest WT_AutoId wins when a day holds several rows. Answering 0 for "no row" relies
        // on real keys being above 0.
        const qint64 id = find_.next() ? find_.value(0).toLongLong() : 0;
        // Releases the result set so that the same statement can run again for the next day.
        find_.finish();
        return id;
    }

    // Rows of the owner in firstKey..lastKey: 0 none, -1 failure.
    qint64 rowsIn(const QString& owner, int firstKey, int lastKey) {
        range_.bindValue(0, owner);
        range_.bindValue(1, firstKey);
        range_.bindValue(2, lastKey);
        // COUNT(*) yields a row even when nothing matches, so a missing row is treated as a
        // failure and not as a count of 0.
        if (!range_.exec() || !range_.next()) {
            error_ = errorOf(range_);
            return -1;
        }
        const qint64 n = range_.value(0).toLongLong();
        range_.finish();
        return n;
    }

    // firstFlag < 0: the row of a normal shift, WT_IsFirstTime not written.
    bool insert(const QString& owner, const QString& cycle, const QString& normal, int number,
                const QString& dateText, int dayKey, int firstFlag) {
        // The two inserts share placeholders 0 to 6; insert_ has one more, for WT_IsFirstTime.
        // That is why index 7 is bound below for flags of 0 and above alone.
        QSqlQuery& q = firstFlag < 0 ? insertNormal_ : insert_;
        q.bindValue(0, owner);
        q.bindValue(1, cycle);
        q.bindValue(2, normal);
        q.bindValue(3, dayKey);
        q.bindValue(4, dateText);
        q.bindValue(5, number);
        q.bindValue(6, v_.typeNum);
        if (firstFlag >= 0) q.bindValue(7, firstFlag);
        return run(q);
    }
    bool setNormal(qint64 id, const QString& normal) {
        setNormal_.bindValue(0, normal);
        setNormal_.bindValue(1, id);
        return run(setNormal_);
    }
    bool setCycle(qint64 id, const QString& cycle, int firstFlag) {
        setCycle_.bindValue(0, cycle);
        // The variant chose the statement text in the constructor, and the key's placeholder moves
        // with it: index 2 when the flag is written, index 1 when it is not. Both places must
        // change together.
        if (v_.cycleSetsFirstFlag) {
            setCycle_.bindValue(1, firstFlag);
            setCycle_.bindValue(2, id);
        } else {
            setCycle_.bindValue(1, id);
        }
        return run(setCycle_);
    }

    // Insert or update of one day. On a found row the cycle shift changes, with the flag if the
    // variant asks for it; `normal`, `number` and `dateText` count for a new row alone, so a
    // normal shift already stored on that day survives.
    bool saveCycleDay(const QString& owner, const QString& cycle, const QString& normal, int flag, int number,
                      const QString& dateText, int dayKey) {
        const qint64 id = firstRow(owner, dayKey);
        if (id < 0) return false;
        if (id == 0) return insert(owner, cycle, normal, number, dateText, dayKey, flag);
        return setCycle(id, cycle, flag);
    }

private:
    // Keeps the driver's text for error(), because callers build their log line after the
    // statement has returned.
    bool run(QSqlQuery& q) {
        if (q.exec()) return true;
        error_ = errorOf(q);
        return false;
    }
    // Held by value, so the writer does not depend on how long the caller's variant lives.
    ScheduleVariant v_;
    QSqlQuery find_, range_, insert_, insertNormal_, setNormal_, setCycle_;
    bool ok_ = false;
    QString error_;
};

// Prepares, binds by position and runs one statement that returns no rows. `values` must follow
// the order of the placeholders; `error` may be null and is written on failure alone.
bool runSql(db::Connection& c, const QString& sql, const QVariantList& values, QString* error = nullptr) {
    QSqlQuery q(c.database());
    if (!q.prepare(sql)) {
        if (error) *error = errorOf(q);
        return false;
    }
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) {
        if (error) *error = errorOf(q);
        return false;
    }
    return true;
}

// Log prefixes of UpdateScheduleEnd: `read` for a failure on the day rows, `write` for one on the
// owner's own table.
struct EndLogs {
    const char* read;
    const char* write;
};
EndLogs endLogs(OwnerKind k) {
    switch (k) {
        case OwnerKind::Department: return {"删除周期班次异常3：", "删除周期班次异常4："};
        case OwnerKind::Team:
        case OwnerKind::Worker: return {"UpDateTI_IsWork异常1：", "UpDateTI_IsWork异常2："};
        case OwnerKind::Person: return {"CWPerson_UpDateOS_IsWork异常3：", "CWPerson_UpDateOS_IsWork异常4："};
    }
    // Reached for a value outside the enumerators; the empty prefixes keep the log calls valid.
    return {"", ""};
}

}  // namespace

int MonthDayCount(int year, int month) {
    switch (month) {
        case 4:
        case 6:
        case 9:
        case 11: return 30;
        // Gregorian leap rule: 2024 and 2000 give 29, 1900 and 2023 give 28.
        case 2: return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
        default: return 31;
    }
}

// Splits the key, adds a day and carries into month and year. 20241231 becomes day 32 of month 12,
// which carries to month 13 and then to 20250101; 20240228 stays in its month as 20240229.
int NextDayInt(int key) {
    int y = key / 10000, m = key / 100 % 100, d = key % 100 + 1;
    if (d > MonthDayCount(y, m)) {
        d = 1;
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    return y * 10000 + m * 100 + d;
}

// Mirror of NextDayInt. The month is stepped back before its length is asked for, so 20240301
// takes February's 29 days and gives 20240229, and 20250101 gives 20241231.
int PrevDayInt(int key) {
    int y = key / 10000, m = key / 100 % 100, d = key % 100;
    if (d == 1) {
        if (--m < 1) {
            m = 12;
            --y;
        }
        d = MonthDayCount(y, m);
    } else {
        --d;
    }
    return y * 10000 + m * 100 + d;
}

// Zero padding keeps the width fixed: 20240305 gives "2024-03-05".
QString dayKeyText(int key) {
    return QString("%1-%2-%3")
        .arg(key / 10000, 4, 10, QChar('0'))
        .arg(key / 100 % 100, 2, 10, QChar('0'))
        .arg(key % 100, 2, 10, QChar('0'));
}

// "A;;B C" gives the four entries "A", "", "B" and "C", and "A;" gives "A" and "". An empty entry
// still takes up one day when the cycle is laid, so dropping it would shift the days after it.
QStringList splitCycleWork(const QString& work) {
    QStringList out;
    if (work.isEmpty()) return out;
    for (const QString& piece : work.split(';')) {
        const QStringList words = piece.split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty()) out << QString();
        else out << words;
    }
    return out;
}

ScheduleVariant departmentVariant() { return {}; }

ScheduleVariant personVariant() {
    ScheduleVariant v;
    v.typeNum = 2;
    v.cycleSetsFirstFlag = true;
    v.clearMissingNormal = true;
    v.saveShiftLog = "CWPerson_InsertCYDatabase异常3：";
    v.saveCycleLog = "CWPerson_InsertCYDatabase异常3：";
    return v;
}

// Prepares a writer for this one day. `cycleShift` is stored with a new row alone; a row already
// there keeps its own cycle shift and gets the new normal shift.
bool SaveShiftDay(db::Connection& c, const ScheduleVariant& v, const QString& ownerKey, const QString& cycleShift,
                  const QString& normalShift, int ownerNumber, const QString& dateText, int dayKey, QString* error) {
    RowWriter w(c, v);
    bool ok = w.ok();
    if (ok) {
        const qint64 id = w.firstRow(ownerKey, dayKey);
        // The failure answer -1 is tested first, so it cannot reach setNormal as a row key. The
        // last argument -1 picks the insert without WT_IsFirstTime.
        ok = id >= 0 && (id == 0 ? w.insert(ownerKey, cycleShift, normalShift, ownerNumber, dateText, dayKey, -1)
                                 : w.setNormal(id, normalShift));
    }
    if (!ok) {
        app::WriteLogFile(v.saveShiftLog + w.error(), kErrorLog);
        if (error) *error = v.saveShiftLog + w.error();
    }
    return ok;
}

// Differs from SaveShiftDay in passing the first-day flag on and in reporting the error text to
// the log alone.
bool SaveCycleDay(db::Connection& c, const ScheduleVariant& v, const QString& ownerKey, const QString& cycleShift,
                  const QString& normalShift, int firstDayFlag, int ownerNumber, const QString& dateText, int dayKey) {
    RowWriter w(c, v);
    const bool ok =
        w.ok() && w.saveCycleDay(ownerKey, cycleShift, normalShift, firstDayFlag, ownerNumber, dateText, dayKey);
    if (!ok) app::WriteLogFile(v.saveCycleLog + w.error(), kErrorLog);
    return ok;
}

bool ReadShiftDay(db::Connection& c, const QString& ownerKey, int dayKey) {
    QSqlQuery q(c.database());
    if (!q.prepare("SELECT WT_WorkName FROM FC_WorkTime WHERE WT_Name = ? AND WT_Time = ? ORDER BY WT_AutoId"))
        return false;
    q.addBindValue(ownerKey);
    q.addBindValue(dayKey);
    if (!q.exec()) return false;
    // Looks through all rows of the day, not just the first, so a cycle shift on a second row also
    // counts. A NULL shift reads as empty text.
    while (q.next())
        if (!q.value(0).toString().isEmpty()) return true;
    return false;
}

DeletedDay DeleteShiftDay(db::Connection& c, const QString& ownerKey, int dayKey) {
    DeletedDay out;
    QSqlQuery q(c.database());
    if (!q.prepare("SELECT WT_AutoId, WT_WorkName FROM FC_WorkTime WHERE WT_Name = ? AND WT_Time = ? "
                   "ORDER BY WT_AutoId")) {
        out.ok = false;
        return out;
    }
    q.addBindValue(ownerKey);
    q.addBindValue(dayKey);
    if (!q.exec()) {
        out.ok = false;
        return out;
    }
    // No row is an ordinary result: `found` stays false and `ok` stays true.
    if (!q.next()) return out;
    out.found = true;
    const qint64 id = q.value(0).toLongLong();
    const QString cycle = q.value(1).toString();
    // Ends the read before the same table is written on this connection; id and cycle have been
    // copied out by then.
    q.finish();
    if (!cycle.isEmpty()) {
        out.keptCycleShift = cycle;
        // Stores empty text, not NULL, so the plain comparison in ClearCyclesFrom can match the
        // row later.
        out.ok = runSql(c, "UPDATE FC_WorkTime SET WT_WorkName1 = ? WHERE WT_AutoId = ?", {QString(""), id});
    } else {
        out.ok = runSql(c, "DELETE FROM FC_WorkTime WHERE WT_AutoId = ?", {id});
    }
    return out;
}

bool ShiftDayExists(db::Connection& c, const QString& ownerKey, int dayKey) {
    QSqlQuery q(c.database());
    if (!q.prepare("SELECT WT_AutoId FROM FC_WorkTime WHERE WT_Name = ? AND WT_Time = ?")) return false;
    q.addBindValue(ownerKey);
    q.addBindValue(dayKey);
    return q.exec() && q.next();
}

// The order matters: the first statement creates the rows that the second removes. A row with
// cycle "A" and no normal shift is emptied and then deleted, while one with normal shift "B"
// stays. No transaction is opened here, so if the delete fails this function does not restore the
// emptied shifts.
bool ClearCyclesFrom(db::Connection& c, const ScheduleVariant& v, const QString& ownerKey, int dayKey) {
    if (!runSql(c, "UPDATE FC_WorkTime SET WT_WorkName = ? WHERE WT_Name = ? AND WT_Time >= ?",
                {QString(""), ownerKey, dayKey}))
        return false;
    // In SQL a comparison with = does not match NULL, so rows with a NULL normal shift need the
    // separate IS NULL test.
    return runSql(c,
                  v.clearMissingNormal
                      ? "DELETE FROM FC_WorkTime WHERE WT_WorkName = ? AND (WT_WorkName1 = ? OR WT_WorkName1 IS NULL)"
                      : "DELETE FROM FC_WorkTime WHERE WT_WorkName = ? AND WT_WorkName1 = ?",
                  {QString(""), QString("")});
}

// Reads the latest day row, then writes flag and end text to the owner's table. With no rows, the
// flag is 0 and the end text empty, which clears an end stored earlier.
bool UpdateScheduleEnd(db::Connection& c, OwnerKind kind, const QString& ownerKey, int ownerNumber, int todayKey) {
    const EndLogs logs = endLogs(kind);
    QString endText;
    int flag = 0;
    {
        QSqlQuery q(c.database());
        if (!q.prepare("SELECT WT_Time, WT_STime FROM FC_WorkTime WHERE WT_Name = ? ORDER BY WT_Time DESC")) {
            app::WriteLogFile(logs.read + errorOf(q), kErrorLog);
            return false;
        }
        q.addBindValue(ownerKey);
        if (!q.exec()) {
            app::WriteLogFile(logs.read + errorOf(q), kErrorLog);
            return false;
        }
        // Descending order puts the latest day first, so one row is enough.
        if (q.next()) {
            endText = q.value(1).toString();
            bool ok = false;
            const int last = q.value(0).toInt(&ok);
            if (!ok) app::WriteLogFile(QString(logs.read) + "WT_Time", kErrorLog);
            // With todayKey 20240310, a last day of 20240310 or 20240315 gives 1 and 20240309
            // gives 0. An unreadable WT_Time or an empty date text also gives 0, but the update
            // below still runs.
            flag = ok && !endText.isEmpty() && last >= todayKey ? 1 : 0;
        }
    }
    QString sql;
    // Department and person are found by the text key; team and worker are matched by number, so
    // their cases replace the key.
    QVariant key = ownerKey;
    switch (kind) {
        case OwnerKind::Department:
            sql = "UPDATE FC_OrganizationalStructure SET OS_IsWork = ?, OS_LastCWData = ? WHERE OS_Address1 = ?";
            break;
        case OwnerKind::Team:
            sql = "UPDATE FC_TeamInfo SET TI_IsWork = ?, TI_LastCWData = ? WHERE TI_AutoId = ?";
            key = ownerNumber;
            break;
        case OwnerKind::Person:
            sql = "UPDATE FC_person SET Per_IsCW = ?, Per_EndTime = ? WHERE Per_PersonId = ?";
            break;
        case OwnerKind::Worker:
            sql = "UPDATE FC_WorkerInfo SET WI_ISCW = ?, WI_EndTime = ? WHERE WI_AutoId = ?";
            key = ownerKey.toInt();
            break;
    }
    QString error;
    if (!runSql(c, sql, {flag, endText, key}, &error)) {
        app::WriteLogFile(logs.write + error, kErrorLog);
        return false;
    }
    return true;
}

// The 0 passed as owner number is not used for this kind.
bool UpdateDepartmentScheduleEnd(db::Connection& c, const QString& name, int todayKey) {
    return UpdateScheduleEnd(c, OwnerKind::Department, name, 0, todayKey);
}
// Two keys are needed here: `teamKey` finds the day rows, `teamId` the team's own row.
bool UpdateTeamScheduleEnd(db::Connection& c, const QString& teamKey, int teamId, int todayKey) {
    return UpdateScheduleEnd(c, OwnerKind::Team, teamKey, teamId, todayKey);
}
bool UpdatePersonScheduleEnd(db::Connection& c, const QString& personId, int todayKey) {
    return UpdateScheduleEnd(c, OwnerKind::Person, personId, 0, todayKey);
}
bool UpdateWorkerScheduleEnd(db::Connection& c, const QString& workerId, int todayKey) {
    return UpdateScheduleEnd(c, OwnerKind::Worker, workerId, workerId.toInt(), todayKey);
}

// Changes WT_Name, the column by which day rows are tied to an owner. Rows already stored under
// `newKey` are not looked for, so both sets then belong to one owner. No matching row still counts
// as success.
bool RenameScheduleOwnerKey(db::Connection& c, const QString& oldKey, const QString& newKey) {
    return runSql(c, "UPDATE FC_WorkTime SET WT_Name = ? WHERE WT_Name = ?", {newKey, oldKey});
}

LayResult LayCycleRange(db::Connection& c, const ScheduleVariant& v, OwnerKind kind, const QString& ownerKey,
                        int ownerNumber, int firstKey, int lastKey, const QString& cycleName, int startPosition,
                        const DayProgress& progress, bool callersTransaction) {
    LayResult r;
    QStringList entries;
    {
        QSqlQuery q(c.database());
        if (!q.prepare("SELECT CY_Work FROM FC_Cycle WHERE CY_Name = ? ORDER BY CY_AutoId")) {
            r.ok = false;
            r.error = errorOf(q);
            return r;
        }
        q.addBindValue(cycleName);
        if (!q.exec()) {
            r.ok = false;
            r.error = errorOf(q);
            return r;
        }
        // An unknown cycle name leaves `ok` true, so callers must look at `cycleFound` to notice
        // it. A cycle with an empty day sequence returns with `cycleFound` true and no days
        // written.
        if (!q.next()) return r;
        r.cycleFound = true;
        entries = splitCycleWork(q.value(0).toString());
    }
    if (entries.isEmpty()) return r;
    if (kind == OwnerKind::Department) {
        QSqlQuery q(c.database());
        // Replaces the number passed in. A failed lookup does not stop the laying; the rows are
        // then written with -1.
        ownerNumber = -1;
        if (q.prepare("SELECT OS_AutoId FROM FC_OrganizationalStructure WHERE OS_Address1 = ? ORDER BY OS_AutoId")) {
            q.addBindValue(ownerKey);
            if (q.exec() && q.next()) ownerNumber = q.value(0).toInt();
        }
    }
    // A position outside the entries falls back to the first: with three entries, 2 is kept while
    // 3 or -1 becomes 0.
    int p = startPosition >= 0 && startPosition < entries.size() ? startPosition : 0;
    try {
        // Left empty when the caller has a transaction, so none is nested and the commit below is
        // skipped. Declared before the writer, it is destroyed after the writer's statements.
        std::optional<store::Transaction> t;
        if (!callersTransaction) t.emplace(c);
        RowWriter w(c, v);
        if (!w.ok()) {
            r.ok = false;
            r.error = w.error();
            return r;
        }
        // Whether the day before the range has a row decides the first-day flag of the first day.
        const qint64 before = w.firstRow(ownerKey, PrevDayInt(firstKey));
        // An owner without rows in the range takes inserts alone.
        const qint64 existing = before < 0 ? -1 : w.rowsIn(ownerKey, firstKey, lastKey);
        if (before < 0 || existing < 0) {
            r.ok = false;
            r.error = w.error();
            return r;
        }
        int n = 0;
        // yyyymmdd keys compare in calendar order, and NextDayInt skips numbers that are no dates.
        // A firstKey above lastKey writes nothing.
        for (int day = firstKey; day <= lastKey; day = NextDayInt(day)) {
            // 1 marks the start of a schedule: the first day of the range with no row on the day
            // before. A range that continues earlier rows gets 0 throughout.
            const int flag = day == firstKey && before == 0 ? 1 : 0;
            const bool saved =
                existing == 0 ? w.insert(ownerKey, entries[p], QString(""), ownerNumber, dayKeyText(day), day, flag)
                              : w.saveCycleDay(ownerKey, entries[p], QString(""), flag, ownerNumber, dayKeyText(day), day);
            if (!saved) {
                r.ok = false;
                r.error = w.error();
                app::WriteLogFile(v.saveCycleLog + w.error(), kErrorLog);
                // Leaves the loop but not the function, so the commit below still runs and keeps
                // the earlier days.
                break;
            }
            ++r.daysWritten;
            // Calling an empty std::function throws, hence the test.
            if (progress) progress(n);
            ++n;
            // Wraps to the first entry after the last. With three entries and a start of 2, the
            // days take entries 2, 0, 1, 2 and so on.
            p = p + 1 == entries.size() ? 0 : p + 1;
        }
        if (t) t->commit();
    } catch (const std::exception& e) {
        r.ok = false;
        r.error = QString::fromStdString(e.what());
        app::WriteLogFile(v.saveCycleLog + r.error, kErrorLog);
    }
    return r;
}

}  // namespace attendance
