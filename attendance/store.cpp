// SQL of the attendance engine; every value is a bound parameter.
#include "attendance/store.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>

#include "base/log.h"

namespace attendance::store {
namespace {

// These two go into WR_CheckType and WR_CheckTypeNum of the rows insertDayRow creates;
// updateDayRow does not touch either column.
const QString kCheckType = QStringLiteral("自助签到签退");
constexpr int kCheckTypeNum = 100;

// For statements without a result set. A false return becomes a StoreError with the driver's text,
// so a routine that runs past this line knows its write was accepted.
void exec(db::Query& q) {
    if (!q.execSql()) throw StoreError(q.lastError());
}
// For statements that yield rows. Afterwards the query stands on its first row or at eof(), which
// is why the loops below test eof() before they read and call next() last.
void open(db::Query& q) {
    if (!q.open()) throw StoreError(q.lastError());
}
// A statement of the connection's cache, reset when the scope ends so that no
// result (nor its read snapshot) outlives the routine.
class Stmt {
public:
    // Holds a reference, not a query of its own, so the connection must outlive the Stmt.
    Stmt(db::Connection& c, const QString& sql) : q_(c.cachedQuery(sql)) {}
    ~Stmt() { q_.finish(); }
    // A copy would refer to the same cached query, and its destructor would finish a result the
    // other object is still reading.
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    db::Query& operator*() { return q_; }
    db::Query* operator->() { return &q_; }

private:
    db::Query& q_;
};

double real(const db::Query& q, const QString& name) { return q.field(name).toDouble(); }
// An empty key is bound as a typed NULL. In SQL "WT_Name = NULL" is not true for any row, so that
// half of the UNION in scheduleNames yields nothing, whereas an empty string could match rows with
// a blank name.
QVariant keyOrNull(const QString& key) { return key.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(key); }

// Reads the wall clock as if it were UTC, then takes off 28800 seconds (8 hours), so the result
// does not depend on the time zone of the machine. For 1970-01-02 00:00:00 that is 86400 - 28800 =
// 57600.
qint64 storedSeconds(const QDate& d, const QTime& t) {
    return QDateTime(d, t, Qt::UTC).toSecsSinceEpoch() - 28800;
}

// The names must match the placeholders in the INSERT of insertDayRow. They are given here without
// the colon, while bindMerged passes its names with it; db::Query is handed both forms.
void bindIdentity(db::Query& q, const Identity& who) {
    q.bind("aid", who.autoId);
    q.bind("code", who.code);
    q.bind("pid", who.personId);
    q.bind("name", who.name);
    q.bind("a1", who.address1);
    q.bind("a2", who.address2);
}

// The merged columns (shared by insert and update), as ":column" binds.
const char* const kMergedColumns[] = {
    "WR_UTime1", "WR_UTime2", "WR_UTime3", "WR_DTime1", "WR_DTime2", "WR_DTime3",
    "WR_WorkHour1", "WR_WorkHour2", "WR_WorkHour3", "WR_Workday1", "WR_Workday2", "WR_Workday3",
    "WR_UOK1", "WR_UOK2", "WR_UOK3", "WR_UNum1", "WR_UNum2", "WR_UNum3",
    "WR_DOK1", "WR_DOK2", "WR_DOK3", "WR_DNum1", "WR_DNum2", "WR_DNum3",
    "WR_WorkHour", "WR_Workday", "WR_DelayNum", "WR_DelayMinute", "WR_LeaveearlyNum", "WR_LeaveearlyMinute",
    "WR_OvertimeNum", "WR_OvertimeHour", "WR_HolidayWorkDay", "WR_HolidayWorkHour", "WR_HolidayWorkNum",
    "WR_NoWorkHour", "WR_NoWorkNum", "WR_NoWorkMinute", "WR_LastPunch"};

// Supplies one value for each entry of kMergedColumns. A column added to that array also needs a
// bind here and a read at the same position in readDayRowOf. Hours and day values pass through
// round2 on the way, so what is read back later can differ slightly from the figures computed in
// memory.
void bindMerged(db::Query& q, const DayRow& r) {
    // The parameter names of one period, made once.
    struct PeriodNames {
        QString UTime, DTime, WorkHour, Workday, UOK, UNum, DOK, DNum;
    };
    static const std::array<PeriodNames, 3> names = [] {
        std::array<PeriodNames, 3> a;
        for (int i = 0; i < 3; ++i) {
            // Array index 0 belongs to the columns ending in 1: i = 0 gives ":WR_UTime1", i = 2
            // gives ":WR_UTime3".
            const QString n = QString::number(i + 1);
            a[static_cast<std::size_t>(i)] = {":WR_UTime" + n, ":WR_DTime" + n, ":WR_WorkHour" + n, ":WR_Workday" + n,
                                              ":WR_UOK" + n,   ":WR_UNum" + n,  ":WR_DOK" + n,      ":WR_DNum" + n};
        }
        return a;
    }();
    for (std::size_t i = 0; i < 3; ++i) {
        const PeriodNames& n = names[i];
        q.bind(n.UTime, r.UTime[i]);
        q.bind(n.DTime, r.DTime[i]);
        q.bind(n.WorkHour, round2(r.WorkHourP[i]));
        q.bind(n.Workday, round2(r.WorkdayP[i]));
        q.bind(n.UOK, r.UOK[i]);
        q.bind(n.UNum, r.UNum[i]);
        q.bind(n.DOK, r.DOK[i]);
        q.bind(n.DNum, r.DNum[i]);
    }
    q.bind(QStringLiteral(":WR_WorkHour"), round2(r.WorkHour));
    q.bind(QStringLiteral(":WR_Workday"), round2(r.Workday));
    q.bind(QStringLiteral(":WR_DelayNum"), r.DelayNum);
    q.bind(QStringLiteral(":WR_DelayMinute"), r.DelayMinute);
    q.bind(QStringLiteral(":WR_LeaveearlyNum"), r.LeaveearlyNum);
    q.bind(QStringLiteral(":WR_LeaveearlyMinute"), r.LeaveearlyMinute);
    q.bind(QStringLiteral(":WR_OvertimeNum"), r.OvertimeNum);
    q.bind(QStringLiteral(":WR_OvertimeHour"), round2(r.OvertimeHour));
    q.bind(QStringLiteral(":WR_HolidayWorkDay"), round2(r.HolidayWorkDay));
    q.bind(QStringLiteral(":WR_HolidayWorkHour"), round2(r.HolidayWorkHour));
    q.bind(QStringLiteral(":WR_HolidayWorkNum"), r.HolidayWorkNum);
    q.bind(QStringLiteral(":WR_NoWorkHour"), round2(r.NoWorkHour));
    q.bind(QStringLiteral(":WR_NoWorkNum"), r.NoWorkNum);
    q.bind(QStringLiteral(":WR_NoWorkMinute"), r.NoWorkMinute);
    q.bind(QStringLiteral(":WR_LastPunch"), r.LastPunch);
}

// Walks the same array as mergedInsertValues, so the nth column and the nth placeholder belong
// together in the INSERT.
QString mergedInsertColumns() {
    QStringList c;
    for (const char* n : kMergedColumns) c << n;
    return c.join(", ");
}
QString mergedInsertValues() {
    QStringList c;
    for (const char* n : kMergedColumns) c << QString(":") + n;
    return c.join(", ");
}
QString mergedUpdateSet() {
    QStringList c;
    // One argument fills both places of %1, so "WR_DelayNum" becomes "WR_DelayNum = :WR_DelayNum".
    for (const char* n : kMergedColumns) c << QString("%1 = :%1").arg(n);
    return c.join(", ");
}

// The order is a contract. Index i is the alias s<i> in departmentSums, the slot sums[i], and
// cols[4 + i] in writeDepartmentRow; isCountColumn and the reads of sums[0] and sums[2] use fixed
// indices too. Moving an entry means changing them all.
const char* const kSumColumns[14] = {"WorkHour", "IsWorkDay", "Workday", "OvertimeNum", "OvertimeHour",
                                     "DelayNum", "DelayMinute", "LeaveearlyNum", "LeaveearlyMinute", "NoWorkNum",
                                     "NoWorkHour", "HolidayWorkDay", "HolidayWorkHour", "HolidayWorkNum"};
// Picks the whole-number columns of kSumColumns by index: the counts (3, 5, 7, 9, 13) and the
// minutes (6, 8). The rest are hours and day values, which keep their decimals.
bool isCountColumn(int i) { return i == 3 || i == 5 || i == 6 || i == 7 || i == 8 || i == 9 || i == 13; }

// COALESCE is needed because joining text with NULL gives NULL in SQL, and a row with one of the
// two columns unset would then match no key. Both arguments are pasted in as SQL text, not bound,
// so they must be column names.
QString concatSql(db::Engine e, const QString& a, const QString& b) {
    if (e == db::Engine::MySql) return QString("CONCAT(COALESCE(%1, ''), COALESCE(%2, ''))").arg(a, b);
    if (e == db::Engine::SqlServer) return QString("(COALESCE(%1, '') + COALESCE(%2, ''))").arg(a, b);
    return QString("(COALESCE(%1, '') || COALESCE(%2, ''))").arg(a, b);
}

// Rows of "SELECT Per_AutoId, Per_PersonCode, Per_PersonId, Per_Name,
// Per_Address1, Per_Address2", read by position.
Member memberFromPerson(const db::Query& q) {
    // The indices follow the SELECT lists of findPersonByKey and groupMembers, so a column
    // inserted there shifts the fields here. The unit and team of the member are not set for this
    // kind.
    Member m;
    m.who.autoId = q.value(0).toInt();
    m.who.code = q.value(1).toString();
    m.who.personId = q.value(2).toString();
    m.who.name = q.value(3).toString();
    m.who.address1 = q.value(4).toString();
    m.who.address2 = q.value(5).toString();
    return m;
}

// Rows of "SELECT WI_AutoId, WI_Name, WI_PName, WI_TName, WI_WorkType".
Member memberFromWorker(const db::Query& q) {
    Member m;
    // A worker has one number that serves three purposes: WI_AutoId 17 gives autoId 17, code "17"
    // and personId "17".
    const QString id = q.value(0).toString();
    m.who.autoId = q.value(0).toInt();
    m.who.code = id;
    m.who.personId = id;
    m.who.name = q.value(1).toString();
    m.unit = q.value(2).toString();
    m.team = q.value(3).toString();
    // Unit and team are joined without a separator, the same text that concatSql builds in the
    // database, so address1 can be compared with a group key.
    m.who.address1 = m.unit + m.team;
    m.who.address2 = q.value(4).toString();
    return m;
}

}  // namespace

// If the transaction cannot be started the constructor throws, so no Transaction object exists
// without one having been opened.
Transaction::Transaction(db::Connection& c) : t_(c) {
    if (!t_.open()) throw StoreError("begin transaction: " + t_.error());
}

void Transaction::commit() {
    if (!t_.commit()) throw StoreError("commit: " + t_.error());
}

// Loads the whole rule table, ordered by CW_AutoID so that the sequence is the same on each load.
// Fields are read by name, so the column order of the table does not matter.
std::vector<ShiftRule> loadRules(db::Connection& c) {
    db::Query q(c);
    q.setSql("SELECT * FROM FC_CheckWork ORDER BY CW_AutoID");
    open(q);
    std::vector<ShiftRule> out;
    for (; !q.eof(); q.next()) {
        ShiftRule r;
        r.CW_Name = q.fieldText("CW_Name");
        r.CW_Abbreviation = q.fieldText("CW_Abbreviation");
        r.CW_Mode = q.fieldInt("CW_Mode");
        r.CW_Num = q.fieldInt("CW_Num");
        r.CW_WorkNun = real(q, "CW_WorkNun");
        r.CW_RestNum = real(q, "CW_RestNum");
        for (int i = 0; i < 3; ++i) {
            const QString n = QString::number(i + 1);
            ShiftPeriod& p = r.p[i];
            p.StartTime = q.fieldText("CW_StartTime" + n);
            p.StartTimeInt = q.fieldInt("CW_StartTimeInt" + n);
            // The table stores margins around the clock time, the rule keeps the resulting bounds.
            // A StartTimeInt of 540 with 30 before and 60 after gives a window from 510 to 600.
            // Nothing is clamped: a start of 20 with 30 before gives -10.
            p.InWindowFrom = p.StartTimeInt - q.fieldInt("CW_StartBeFore" + n);
            p.InWindowTo = p.StartTimeInt + q.fieldInt("CW_StartAfter" + n);
            p.EndTime = q.fieldText("CW_EndTime" + n);
            p.EndTimeint = q.fieldInt("CW_EndTimeint" + n);
            p.OutWindowFrom = p.EndTimeint - q.fieldInt("CW_EndBefore" + n);
            p.OutWindowTo = p.EndTimeint + q.fieldInt("CW_EndAfter" + n);
            p.ISNextday = q.fieldInt("CW_ISNextday" + n);
            p.HourNum = real(q, "CW_HourNum" + n);
            p.DayNum = real(q, "CW_DayNum" + n);
            p.IsInCard = q.fieldInt("CW_IsInCard" + n);
            p.IsOutCard = q.fieldInt("CW_IsOutCard" + n);
        }
        r.CW_AllowlateNum = q.fieldInt("CW_AllowlateNum");
        r.CW_LeaveEarly = q.fieldInt("CW_LeaveEarly");
        r.CW_Absenteeism = q.fieldInt("CW_Absenteeism");
        r.CW_HourNum = real(q, "CW_HourNum");
        r.CW_DayNum = real(q, "CW_DayNum");
        r.CW_OveTimeNum = q.fieldInt("CW_OveTimeNum");
        r.CW_ISOpen = q.fieldInt("CW_ISOpen");
        r.CW_ISDirection = q.fieldInt("CW_ISDirection");
        r.CW_Rule = q.fieldInt("CW_Rule");
        r.CW_CountHour = real(q, "CW_CountHour");
        r.CW_CountDay = real(q, "CW_CountDay");
        r.CW_IsWork = q.fieldInt("CW_IsWork");
        out.push_back(std::move(r));
    }
    return out;
}

// Slot 0 of the result is the day before, 1 the day itself, 2 the day after; a slot without a
// shift stays empty. A personal row beats a group row whichever has the lower id. Among personal
// rows with a shift the lowest id wins, among group rows the highest: group 5 "A" and 8 "D" give
// "D", while personal 7 "B" and 9 "C" give "B" whatever the group has.
std::array<QString, 3> scheduleNames(db::Connection& c, const QString& personKey, const QString& groupKey,
                                     const QDate& day, std::array<bool, 3>* groupRows) {
    // Two range scans of the (WT_Name, WT_Time) index; between the day before
    // and the day after lie no other real days (yyyymmdd keys), and the rows
    // are put in key order here, each once (the two keys may be one).
    Stmt st(c,
            "SELECT WT_AutoId, WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_TypeNum FROM FC_WorkTime "
            "WHERE WT_Name = :p AND WT_Time >= :d0 AND WT_Time <= :d2 UNION ALL "
            "SELECT WT_AutoId, WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_TypeNum FROM FC_WorkTime "
            "WHERE WT_Name = :g AND WT_Time >= :d0 AND WT_Time <= :d2");
    db::Query& q = *st;
    q.bind("p", keyOrNull(personKey));
    q.bind("g", keyOrNull(groupKey));
    // The neighbours are computed as dates, not by adding 1 to the key, so month ends come out
    // right: for 2023-03-01 the keys are 20230228, 20230301 and 20230302.
    const int keys[3] = {dayKey(day.addDays(-1)), dayKey(day), dayKey(day.addDays(1))};
    q.bind("d0", keys[0]);
    q.bind("d2", keys[2]);
    open(q);
    struct Row {
        qint64 id;
        int time, type;
        QString name, shift;
    };
    std::vector<Row> rows;
    for (; !q.eof(); q.next()) {
        const int t = q.value(4).toInt();
        // The SQL range runs over plain integers, so across a month end it also admits values such
        // as 20230229 or 20230300. Without this test such a row would fall through to slot 2
        // below.
        if (t != keys[0] && t != keys[1] && t != keys[2]) continue;  // not a real day
        const QString w1 = q.value(3).toString();
        // An unset WT_TypeNum reads 0: either kind.
        rows.push_back({q.value(0).toLongLong(), q.value(4).toInt(), q.value(5).toInt(), q.value(1).toString(),
                        w1.isEmpty() ? q.value(2).toString() : w1});
    }
    // std::unique drops only neighbouring duplicates, so the sort must come first. Duplicates
    // arise when both keys are the same, as UNION ALL then returns each row twice. The id order
    // also decides which of several rows wins.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
    rows.erase(std::unique(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id == b.id; }),
               rows.end());
    std::array<QString, 3> out;
    bool personal[3] = {false, false, false};
    // Cleared even when no row was found, so the caller never reads values left from an earlier
    // call.
    if (groupRows) *groupRows = {false, false, false};
    for (const Row& row : rows) {
        const int t = row.time;
        const int i = t == keys[0] ? 0 : t == keys[1] ? 1 : 2;
        const QString& name = row.name;
        const int type = row.type;
        // Set before the shift is looked at, so a group row without a shift, or one overruled by a
        // personal row, still reports the group as scheduled that day.
        if (groupRows && !groupKey.isEmpty() && name == groupKey && type != 2) (*groupRows)[i] = true;
        const QString& shift = row.shift;
        if (shift.isEmpty() || personal[i]) continue;  // a row without shifts schedules nothing
        // Type 1 is refused as a personal row and type 2 as a group row, which keeps the kinds
        // apart when a person and a group share a key. A row of type 0 that matches both keys is
        // taken as personal.
        if (!personKey.isEmpty() && name == personKey && type != 1) {
            out[i] = shift;
            personal[i] = true;
        } else if (!groupKey.isEmpty() && name == groupKey && type != 2) {
            out[i] = shift;
        }
    }
    return out;
}

namespace {

// The day row columns read by position: the three leading columns, then
// kMergedColumns in order.
QString dayRowSelect(const QString& where) {
    QStringList cols = {"WR_AutoId", "WR_IsWorkDay", "WR_IsHolidayDay"};
    for (const char* n : kMergedColumns) cols << n;
    // When the condition matches several rows, readDayRowOf takes the first, so this order makes
    // it the one with the lowest WR_AutoId. The condition is SQL text with placeholders that the
    // caller binds afterwards.
    return "SELECT " + cols.join(", ") + " FROM FC_WorkRecord WHERE " + where + " ORDER BY WR_AutoId";
}

// Opens a bound dayRowSelect statement and reads its first row. With no row the result keeps
// exists unset and *rowId is 0.
DayRow readDayRowOf(db::Query& q, const QDate& day, qint64* rowId) {
    open(q);
    DayRow r;
    *rowId = 0;
    if (q.eof()) return r;
    r.exists = true;
    // Each lambda reads column k and steps on, so the reads below must keep the order of
    // dayRowSelect exactly. Leaving one out or swapping two would give later fields the value of a
    // neighbouring column, with no error.
    int k = 0;
    auto text = [&] {
        const QVariant v = q.value(k++);
        return v.isNull() ? QString() : v.toString();
    };
    // NULL and text that is not a number both read as 0.
    auto integer = [&] {
        bool ok = false;
        const int v = q.value(k++).toInt(&ok);
        return ok ? v : 0;
    };
    auto number = [&] { return q.value(k++).toDouble(); };
    *rowId = q.value(k++).toLongLong();
    r.IsWorkDay = number();
    r.IsHolidayDay = integer();
    // The merged columns are grouped by kind, not by period: three UTime values, then three DTime
    // values, and so on.
    for (QString& t : r.UTime) t = text();
    for (QString& t : r.DTime) t = text();
    for (double& v : r.WorkHourP) v = number();
    for (double& v : r.WorkdayP) v = number();
    for (int& v : r.UOK) v = integer();
    for (int& v : r.UNum) v = integer();
    for (int& v : r.DOK) v = integer();
    for (int& v : r.DNum) v = integer();
    r.WorkHour = number();
    r.Workday = number();
    r.DelayNum = integer();
    r.DelayMinute = integer();
    r.LeaveearlyNum = integer();
    r.LeaveearlyMinute = integer();
    r.OvertimeNum = integer();
    r.OvertimeHour = number();
    r.HolidayWorkDay = number();
    r.HolidayWorkHour = number();
    r.HolidayWorkNum = integer();
    r.NoWorkHour = number();
    r.NoWorkNum = integer();
    r.NoWorkMinute = integer();
    r.LastPunch = text();
    // Turns the stored text into a position relative to the day. Text that positionOf cannot place
    // is dropped, so a LastPunch that is not empty comes with a valid LastPunchPosition.
    if (!r.LastPunch.isEmpty() && !positionOf(r.LastPunch, day, &r.LastPunchPosition)) r.LastPunch.clear();
    return r;
}

}  // namespace

// The id returned through rowId tells a caller whether to insert or update: 0 means there is no
// row for this person and day. writeAccumulatedRow relies on that.
DayRow readDayRow(db::Connection& c, int perAutoId, const QDate& day, qint64* rowId) {
    static const QString sql = dayRowSelect("Per_AutoID = :a AND WR_Time = :t");
    Stmt st(c, sql);
    st->bind("a", perAutoId);
    st->bind("t", dayKey(day));
    return readDayRowOf(*st, day, rowId);
}

// The caller knows the id already, so the one read back is discarded; the exists flag tells
// whether the row was there. The day only serves to place LastPunch and is not compared with
// WR_Time, so it must be the row's own day.
DayRow readDayRowById(db::Connection& c, qint64 id, const QDate& day) {
    static const QString sql = dayRowSelect("WR_AutoId = :id");
    Stmt st(c, sql);
    st->bind("id", id);
    qint64 rowId = 0;
    return readDayRowOf(*st, day, &rowId);
}

// Inserts without looking for an existing row, so the caller checks first, as writeAccumulatedRow
// and insertAbsenceRowIfMissing do.
void insertDayRow(db::Connection& c, const Identity& who, const QString& workName, const QDate& day,
                  const DayRow& row) {
    static const QString sql =
        QString("INSERT INTO FC_WorkRecord (Per_AutoID, WR_PerCodeID, WR_PersonID, WR_Pername, WR_Address1, "
                "WR_Address2, WR_WorkName, WR_Time, WR_STime, %1, WR_IsWorkDay, "
                "WR_IsHolidayDay, WR_CheckType, WR_CheckTypeNum) VALUES (:aid, :code, :pid, :name, :a1, :a2, "
                ":wn, :t, :st, %2, :iwd, :ihd, :ct, :ctn)")
            .arg(mergedInsertColumns(), mergedInsertValues());
    Stmt st(c, sql);
    db::Query& q = *st;
    bindIdentity(q, who);
    q.bind("wn", workName);
    // The day is stored twice, as the integer key that lookups use and as text; both come from the
    // same date, so they agree.
    q.bind("t", dayKey(day));
    q.bind("st", dayText(day));
    bindMerged(q, row);
    // These two values are bound here and not in bindMerged, which keeps them out of the UPDATE:
    // later merges leave the row's work day and holiday marks as they were inserted.
    q.bind("iwd", round2(row.IsWorkDay));
    q.bind("ihd", row.IsHolidayDay);
    q.bind("ct", kCheckType);
    q.bind("ctn", kCheckTypeNum);
    exec(q);
}

// Overwrites the full set of merged columns, so the row passed in must be complete, normally one
// that was read first and then changed. Fields left at their defaults would replace stored values.
// Identity, shift name and day stay as they are.
void updateDayRow(db::Connection& c, qint64 rowId, const DayRow& row) {
    static const QString sql = QString("UPDATE FC_WorkRecord SET %1 WHERE WR_AutoId = :id").arg(mergedUpdateSet());
    Stmt st(c, sql);
    db::Query& q = *st;
    bindMerged(q, row);
    q.bind("id", rowId);
    exec(q);
}

// A sign row is identified by person, day text, type and number. The lookup sits in its own scope,
// so its result is released before the write begins.
void upsertSign(db::Connection& c, const SignRow& s) {
    bool found = false;
    {
        Stmt st(c,
                "SELECT SS_AutoId FROM FC_SupplementarySign WHERE SS_PerAutoID = :a AND SS_CWTime = :d AND "
                "SS_Type = :t AND SS_Num = :n");
        st->bind("a", s.who.autoId);
        st->bind("d", s.dayText);
        st->bind("t", s.type);
        st->bind("n", s.num);
        open(*st);
        found = !st->eof();
    }
    // Only 1 counts as signed in the text column, while SS_IsSignInt keeps the number as given: an
    // isSign of 2 is stored as 2 beside the negative text.
    const QString isSign = s.isSign == 1 ? QStringLiteral("是") : QStringLiteral("否");
    // An update also clears SS_Mode and SS_Note, since they belonged to the previous state of the
    // row. Name, address, code and picture path stay as the first insert wrote them.
    Stmt st(c, found ? QStringLiteral(
                           "UPDATE FC_SupplementarySign SET SS_Datetime = :dt, SS_DatetimeInt = :ds, SS_CWTime = :d, "
                           "SS_CWname = :cw, SS_IsSign = :is, SS_IsSignInt = :isi, SS_Mode = NULL, SS_Note = NULL "
                           "WHERE SS_PerAutoID = :a AND "
                           "SS_CWTime = :d AND SS_Type = :t AND SS_Num = :n")
                     : QStringLiteral(
                           "INSERT INTO FC_SupplementarySign (SS_PerName, SS_Address, SS_PerCode, SS_PathPic1, "
                           "SS_Datetime, SS_DatetimeInt, SS_Type, SS_CWTime, SS_CWname, SS_IsSign, SS_IsSignInt, "
                           "SS_Num, SS_PerAutoID) VALUES (:pn, :ad, :pc, :pic, :dt, :ds, :t, :d, :cw, :is, :isi, :n, "
                           ":a)"));
    db::Query& q = *st;
    // These four placeholders occur only in the INSERT, so they are bound only for it; the binds
    // further down are common to both statements.
    if (!found) {
        q.bind("pn", s.who.name);
        q.bind("ad", s.who.address1);
        q.bind("pc", s.who.code);
        q.bind("pic", s.pathPic);
    }
    q.bind("dt", s.datetime);
    q.bind("ds", s.seconds);
    q.bind("d", s.dayText);
    q.bind("cw", s.shift);
    q.bind("is", isSign);
    q.bind("isi", s.isSign);
    q.bind("a", s.who.autoId);
    q.bind("t", s.type);
    q.bind("n", s.num);
    exec(q);
    // Logged after the statement has succeeded; a failed write throws before this and leaves no
    // entry.
    app::WriteDayLog(QString("签到明细记录：SS_PerCode:%1,SS_CWTime:%2,SS_Type:%3,SS_Datetime:%4,SS_Num:%5,SS_IsSignInt:%6")
                         .arg(s.who.code, s.dayText, s.type, s.datetime)
                         .arg(s.num)
                         .arg(s.isSign),
                     "CheckWorkdata.txt");
}

// EXISTS instead of a join keeps one result per pass even if several terminals carry the same
// address, and one feeding terminal among them is enough. A terminal whose Dev_State is NULL does
// not pass the <> test, yet it still counts as having the address. Passes of the same second come
// in id order.
std::vector<DayPass> dayPasses(db::Connection& c, const QString& personId, const QDate& day) {
    // Every pass of the day but those of an address that only terminals not
    // feeding the engine (disabled, or Dev_IsCW not 1) have now: a pass whose
    // address no terminal has any more (re-addressed since) still counts.
    Stmt st(c,
            "SELECT IO_snaptime, IO_InOutTime FROM FC_InOut i WHERE IO_PersonId = :p AND IO_InOutTime >= :a AND "
            "IO_InOutTime <= :b AND (EXISTS (SELECT 1 FROM FC_device d WHERE d.Dev_IP = i.IO_DevIP AND "
            "d.Dev_IsCW = 1 AND d.Dev_State <> :off) OR NOT EXISTS (SELECT 1 FROM FC_device d "
            "WHERE d.Dev_IP = i.IO_DevIP)) ORDER BY IO_InOutTime, IO_AutoId");
    db::Query& q = *st;
    q.bind("p", personId);
    q.bind("off", QStringLiteral("未启用"));
    // Both bounds are inclusive and in whole seconds, 86399 apart, so a pass at midnight belongs
    // to the day that begins with it.
    q.bind("a", storedSeconds(day, QTime(0, 0, 0)));
    q.bind("b", storedSeconds(day, QTime(23, 59, 59)));
    open(q);
    std::vector<DayPass> out;
    for (; !q.eof(); q.next()) out.push_back({q.fieldText("IO_snaptime"), q.field("IO_InOutTime").toLongLong()});
    return out;
}

// Creates or refreshes the day row of somebody whose time is simply added up. The read serves only
// to find the row's id. An update touches clock times, hours and the day value, and leaves the
// columns for lateness, overtime and absence alone.
void writeAccumulatedRow(db::Connection& c, const Identity& who, const QDate& day, const AccumulatedDay& d) {
    qint64 id = 0;
    readDayRow(c, who.autoId, day, &id);
    db::Query q(c);
    if (id == 0) {
        DayRow r;
        for (int i = 0; i < 3; ++i) {
            r.UTime[i] = d.UTime[i];
            r.DTime[i] = d.DTime[i];
            // Not rounded here because bindMerged rounds on insert; the UPDATE further down does
            // not use bindMerged and rounds the hours itself.
            r.WorkHourP[i] = d.hours[i];
        }
        r.WorkdayP[0] = d.day;
        r.IsWorkDay = d.day;
        r.WorkHour = d.total;
        r.Workday = d.day;
        insertDayRow(c, who, QStringLiteral("默认计时"), day, r);
        return;
    }
    q.setSql(
        "UPDATE FC_WorkRecord SET WR_UTime1 = :u1, WR_UTime2 = :u2, WR_UTime3 = :u3, WR_DTime1 = :d1, "
        "WR_DTime2 = :d2, WR_DTime3 = :d3, WR_WorkHour1 = :h1, WR_WorkHour2 = :h2, WR_WorkHour3 = :h3, "
        "WR_WorkHour = :h, WR_Workday = :wd, WR_IsWorkDay = :iwd WHERE WR_AutoId = :id");
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        q.bind("u" + n, d.UTime[i]);
        q.bind("d" + n, d.DTime[i]);
        q.bind("h" + n, round2(d.hours[i]));
    }
    q.bind("h", round2(d.total));
    q.bind("wd", d.day);
    q.bind("iwd", d.day);
    q.bind("id", id);
    exec(q);
}

// Works in three steps: decide whether the whole group is expected, count the expected members,
// then sum the day's records. groupScheduled is 1 when the caller knows the group has a schedule,
// 0 when it knows there is none, and negative to have it looked up here.
DepartmentSums departmentSums(db::Connection& c, const QDate& day, const QString& name, int scene,
                              const QString& teamUnit, const QString& teamName, bool allMembers,
                              int groupScheduled) {
    DepartmentSums s;
    bool all = allMembers || groupScheduled == 1;
    if (!all && groupScheduled < 0) {
        // COALESCE lets a row with an unset type count as a group row; a bare "WT_TypeNum <> 2" is
        // not true for NULL and would skip it.
        Stmt q(c,
               "SELECT COUNT(*) AS n FROM FC_WorkTime WHERE WT_Name = :n AND WT_Time = :t AND "
               "COALESCE(WT_TypeNum, 1) <> 2");
        q->bind("n", name);
        q->bind("t", dayKey(day));
        open(*q);
        all = q->fieldInt("n") > 0;
    }
    // Scene 1 finds members by unit and team in the worker table; otherwise they are found by
    // address in the person table, and teamUnit and teamName are not used.
    const bool workers = scene == 1;
    const QString members = workers ? "FROM FC_WorkerInfo m WHERE m.WI_PName = :u AND m.WI_TName = :tm"
                                    : "FROM FC_person m WHERE m.Per_Address1 = :n";
    const QString memberId = workers ? "m.WI_AutoId" : "m.Per_AutoId";
    {
        // Without a schedule of the group: members with a schedule row of
        // their own that day, joined by number and by kind (person rows),
        // never by a group row's number.
        Stmt q(c, all ? "SELECT COUNT(*) AS n " + members
                      : "SELECT COUNT(*) AS n " + members +
                            " AND EXISTS (SELECT 1 FROM FC_WorkTime w WHERE w.WT_PerAuToID = " + memberId +
                            " AND w.WT_TypeNum = 2 AND w.WT_Time = :t)");
        // The :t placeholder is present only in the text that asks for personal schedule rows.
        if (!all) q->bind("t", dayKey(day));
        if (workers) {
            q->bind("u", teamUnit);
            q->bind("tm", teamName);
        } else {
            q->bind("n", name);
        }
        open(*q);
        s.counts.expected = q->fieldInt("n");
    }
    // COUNT skips NULL, and the CASE yields NULL for a day value that is not positive, so values
    // 1, 0 and 0.5 count as two present. Records are matched by the address kept in the day row,
    // not through the member tables, so the present count can exceed the expected one.
    static const QString sumSql = [] {
        QString sql = "SELECT COUNT(CASE WHEN WR_Workday > 0 THEN 1 END) AS p";
        for (int i = 0; i < 14; ++i) sql += QString(", SUM(WR_%1) AS s%2").arg(kSumColumns[i]).arg(i);
        return sql + " FROM FC_WorkRecord WHERE WR_Address1 = :n AND WR_Time = :t";
    }();
    Stmt q(c, sumSql);
    q->bind("n", name);
    q->bind("t", dayKey(day));
    open(*q);
    s.counts.present = q->fieldInt("p");
    // An aggregate without GROUP BY returns one row even when no record matches. The sums are then
    // NULL and read as 0.
    for (int i = 0; i < 14; ++i) s.sums[i] = q->field(QString("s%1").arg(i)).toDouble();
    s.counts.sumWorkHour = s.sums[0];
    s.counts.sumWorkday = s.sums[2];
    return s;
}

void writeDepartmentRow(db::Connection& c, const QDate& day, const QString& name, const DepartmentSums& s,
                        const DepartmentAverages& a) {
    // Four fixed columns come first and the summed ones follow, hence the offset of 4 in
    // bindValues: i = 5 is cols[9], DWR_DelayNum. The statics below are built from this list, so
    // it has to be initialised before them.
    static const QStringList cols = [] {
        QStringList c = {"DWR_PerNum", "DWR_PerNum1", "DWR_AverageDay", "DWR_AverageHour"};
        for (const char* n : kSumColumns) c << QString("DWR_%1").arg(n);
        return c;
    }();
    static const QString setList = [] {
        QStringList set;
        for (const QString& col : cols) set << QString("%1 = :%1").arg(col);
        return set.join(", ");
    }();
    static const QString updateByIdSql = "UPDATE FC_DepartmentWorkRecord SET " + setList + " WHERE DWR_AutoId = :id";
    static const QString updateByDaySql =
        "UPDATE FC_DepartmentWorkRecord SET " + setList + " WHERE DWR_Name = :n AND DWR_Time = :t";
    static const QString insertSql = [] {
        QStringList vals;
        for (const QString& col : cols) vals << ":" + col;
        return "INSERT INTO FC_DepartmentWorkRecord (OS_AutoId, DWR_Name, DWR_Time, DWR_Stime, " + cols.join(", ") +
               ") VALUES (0, :n, :t, :st, " + vals.join(", ") + ")";
    }();
    // The same column placeholders appear in the INSERT and both UPDATE texts, so one routine
    // serves them all. The keys (:n, :t, :st, :id) differ and are bound by each branch.
    auto bindValues = [&](db::Query& q) {
        q.bind("DWR_PerNum", a.perNum);
        q.bind("DWR_PerNum1", s.counts.present);
        q.bind("DWR_AverageDay", a.averageDay);
        q.bind("DWR_AverageHour", a.averageHour);
        for (int i = 0; i < 14; ++i) {
            const QString& col = cols[4 + i];
            // SUM results are held as double; counts and minutes go back to the database as
            // integers.
            if (isCountColumn(i)) q.bind(col, static_cast<qint64>(std::llround(s.sums[i])));
            else q.bind(col, round2(s.sums[i]));
        }
    };
    if (c.engine() == db::Engine::Embedded) {
        // The embedded engine counts the rows an UPDATE matched: one statement
        // tells whether the row is there.
        Stmt st(c, updateByDaySql);
        st->bind("n", name);
        st->bind("t", dayKey(day));
        bindValues(*st);
        exec(*st);
        // Zero rows means there is nothing to update yet, and control goes on to the INSERT at the
        // end.
        if (st->rowsAffected() > 0) return;
    } else {
        // MySQL counts changed rows only: look the row up first.
        qint64 id = 0;
        {
            Stmt q(c, "SELECT DWR_AutoId FROM FC_DepartmentWorkRecord WHERE DWR_Name = :n AND DWR_Time = :t ORDER BY "
                      "DWR_AutoId");
            q->bind("n", name);
            q->bind("t", dayKey(day));
            open(*q);
            // 0 stands for no row. If several rows share the name and day, the one with the lowest
            // id is updated.
            id = q->eof() ? 0 : q->field("DWR_AutoId").toLongLong();
        }
        if (id != 0) {
            Stmt st(c, updateByIdSql);
            st->bind("id", id);
            bindValues(*st);
            exec(*st);
            return;
        }
    }
    Stmt st(c, insertSql);
    st->bind("n", name);
    st->bind("t", dayKey(day));
    st->bind("st", dayText(day));
    bindValues(*st);
    exec(*st);
}

// The limit is exclusive: rows of beforeDayKey itself are not returned. A NULL mark counts as
// unmarked. Descending type puts personal rows (2) ahead of group rows (1); when they are handled
// in this order, insertAbsenceRowIfMissing, which keeps the first row written, lets a personal
// shift win over the group's.
std::vector<ScheduleRow> unmarkedScheduleRows(db::Connection& c, int beforeDayKey) {
    db::Query q(c);
    q.setSql(
        "SELECT WT_AutoId, WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, WT_TypeNum FROM FC_WorkTime "
        "WHERE WT_Time < :t AND (WT_IsMark IS NULL OR WT_IsMark = 0) "
        "ORDER BY WT_TypeNum DESC, WT_Name, WT_Time, WT_AutoId");
    q.bind("t", beforeDayKey);
    open(q);
    std::vector<ScheduleRow> out;
    for (; !q.eof(); q.next()) {
        ScheduleRow r;
        r.id = q.field("WT_AutoId").toLongLong();
        r.name = q.fieldText("WT_Name");
        const QString w1 = q.fieldText("WT_WorkName1");
        // The same precedence as in scheduleNames: WT_WorkName1 when it is filled, otherwise
        // WT_WorkName. The shift is empty when neither is set.
        r.shift = w1.isEmpty() ? q.fieldText("WT_WorkName") : w1;
        r.dayKey = q.fieldInt("WT_Time");
        r.dayText = q.fieldText("WT_STime");
        r.typeNum = q.fieldInt("WT_TypeNum");
        out.push_back(std::move(r));
    }
    return out;
}

// A marked row is no longer returned by unmarkedScheduleRows, so mark it only once its day has
// been dealt with; marked earlier, it would be passed over on the next run.
void markScheduleRow(db::Connection& c, qint64 id) {
    db::Query q(c);
    q.setSql("UPDATE FC_WorkTime SET WT_IsMark = 1 WHERE WT_AutoId = :id");
    q.bind("id", id);
    exec(q);
}

// False means that nobody has the key, and *out is then left unchanged. A database failure throws
// instead, so the two cases cannot be confused.
bool findPersonByKey(db::Connection& c, int scene, const QString& key, Member* out) {
    db::Query q(c);
    if (scene == 1) {
        bool ok = false;
        // Worker keys are numbers: " 17 " is looked up as 17, while "A17" returns false without a
        // query. Person keys are compared as given, without trimming.
        const qlonglong id = key.trimmed().toLongLong(&ok);
        if (!ok) return false;
        q.setSql("SELECT WI_AutoId, WI_Name, WI_PName, WI_TName, WI_WorkType FROM FC_WorkerInfo WHERE WI_AutoId = :k");
        q.bind("k", id);
        open(q);
        if (q.eof()) return false;
        *out = memberFromWorker(q);
        return true;
    }
    // Where several persons share a Per_PersonId, the one with the lowest Per_AutoId is returned.
    Stmt st(c,
            "SELECT Per_AutoId, Per_PersonCode, Per_PersonId, Per_Name, Per_Address1, Per_Address2 FROM FC_person "
            "WHERE Per_PersonId = :k ORDER BY Per_AutoId");
    st->bind("k", key);
    open(*st);
    if (st->eof()) return false;
    *out = memberFromPerson(*st);
    return true;
}

std::vector<Member> groupMembers(db::Connection& c, int scene, const QString& groupKey) {
    db::Query q(c);
    if (scene == 1) {
        // The group key of workers is the unit directly followed by the team, so the database has
        // to join the columns the same way before comparing.
        q.setSql("SELECT WI_AutoId, WI_Name, WI_PName, WI_TName, WI_WorkType FROM FC_WorkerInfo WHERE " +
                 concatSql(c.engine(), "WI_PName", "WI_TName") + " = :g ORDER BY WI_AutoId");
    } else {
        q.setSql(
            "SELECT Per_AutoId, Per_PersonCode, Per_PersonId, Per_Name, Per_Address1, Per_Address2 FROM FC_person "
            "WHERE Per_Address1 = :g ORDER BY Per_AutoId");
    }
    q.bind("g", groupKey);
    open(q);
    std::vector<Member> out;
    // The reader must match the SELECT chosen above, because both go by column position.
    for (; !q.eof(); q.next()) out.push_back(scene == 1 ? memberFromWorker(q) : memberFromPerson(q));
    return out;
}

// Returns true only if a row was written. Any row already there for the day stays untouched,
// whether it holds passes or an earlier absence, so repeating the call does no harm.
bool insertAbsenceRowIfMissing(db::Connection& c, const Identity& who, const QDate& day, const QString& shift,
                               double dayValue, double hours, int absence, int holiday) {
    db::Query q(c);
    // Identities without a number share autoId 0, so the number alone would take one person's row
    // for another's; the person id tells them apart.
    if (who.autoId == 0) {
        q.setSql("SELECT WR_AutoId FROM FC_WorkRecord WHERE Per_AutoID = 0 AND WR_PersonID = :p AND WR_Time = :t");
        q.bind("p", who.personId);
    } else {
        q.setSql("SELECT WR_AutoId FROM FC_WorkRecord WHERE Per_AutoID = :a AND WR_Time = :t");
        q.bind("a", who.autoId);
    }
    q.bind("t", dayKey(day));
    open(q);
    if (!q.eof()) return false;
    DayRow r;
    r.IsWorkDay = dayValue;
    r.IsHolidayDay = holiday;
    // Rounded to the nearest minute: 7.5 hours give 450, and 1.333 hours give 79.98, stored as 80.
    r.NoWorkMinute = static_cast<int>(std::lround(hours * 60.0));
    r.NoWorkHour = hours;
    r.NoWorkNum = absence;
    insertDayRow(c, who, shift, day, r);
    return true;
}

}  // namespace attendance::store
