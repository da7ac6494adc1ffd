// Supplementary sign-in: list filters, the panel's shift and boxes, and the
// re-sign pass.
#include "attendance/resign.h"

#include <QDateTime>
#include <QSqlQuery>
#include <mutex>

#include "attendance/attendance.h"
#include "attendance/engine_internal.h"
#include "attendance/schedule.h"
#include "attendance/sql_internal.h"
#include "attendance/store.h"
#include "base/helpers.h"
#include "base/log.h"
#include "db/connection.h"
#include "foundation/texts/texts.h"

namespace attendance {

namespace {

// Builds the SQL conditions of the sign-in and day-row lists, finds the shift the panel offers,
// and re-signs day rows by their ids. ResignPass::begin claims the process-wide flag g_passRunning
// and starts a thread, which opens its own connection and calls runResign. For each row, late and
// early punches are written straight to the day row in one transaction, while absences are fed to
// TimeWorkRecord as if a terminal had sent them; a changed row then has its department's day
// recounted. What went wrong is gathered in a ResignOutcome, which outcomeMessage turns into the
// text sent with done.
const QString kDataLog = QStringLiteral("CheckWorkdata.txt");

// Packs a date as yyyymmdd, so 31 January 2025 becomes 20250131. Such keys compare as integers in
// date order, which the range conditions on WR_Time rely on.
int keyOf(const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); }

// Shared by all ResignPass objects: set by a successful begin and cleared at the end of that
// pass's run.
std::atomic<bool> g_passRunning{false};

}  // namespace

// The description is built on the first call and then shared, so the returned reference stays
// valid for the life of the program.
const reports::Member& signMember() {
    static const reports::Member m{0, "FC_SupplementarySign", "SS_AutoId", "SS_Check", "SS_PerName",
                                   "SS_Address DESC, SS_PerName DESC, SS_DatetimeInt DESC",
                                   "SS_Address DESC, SS_PerName DESC, SS_DatetimeInt DESC",
                                   {"补签记录", "Re-sign records"},
                                   {"请先选择需要导出的人员信息！", "Please select the persons to export first!"},
                                   false, {}};
    return m;
}

const reports::Member& recordMember() {
    static const reports::Member m{0, "FC_WorkRecord", "WR_AutoId", "WR_Select", "WR_Pername",
                                   "WR_Time DESC, WR_Address1 DESC, WR_Pername DESC",
                                   "WR_Time DESC, WR_Address1 DESC, WR_Pername DESC",
                                   {"补签管理", "Re-sign"},
                                   {"请先选择人员", "Please mark the rows first"},
                                   false, {}};
    return m;
}

// Both end dates count in full, from 00:00:00 of the first to 23:59:59 of the last. The bounds
// pass through the same LocalToStoredSeconds that fills the stored seconds when a re-sign is
// saved, so the two are comparable.
reports::Where signWhere(const QDate& start, const QDate& end, const QString& text) {
    reports::Where w;
    w.add("SS_IsSignInt = 1");
    w.add("SS_DatetimeInt >= ? AND SS_DatetimeInt <= ?",
          {app::LocalToStoredSeconds(QDateTime(start, QTime(0, 0, 0))),
           app::LocalToStoredSeconds(QDateTime(end, QTime(23, 59, 59)))});
    w.add("SS_PerName <> ''");
    if (!text.isEmpty()) {
        const QString p = reports::containsPattern(text);
        // The one arg call replaces both %1 marks, giving each LIKE its own escape clause, while
        // the pattern is bound twice, once for each question mark.
        w.add(QString("SS_PerName LIKE ?%1 OR SS_PerCode LIKE ?%1").arg(reports::kLikeEscape), {p, p});
    }
    return w;
}

// Unlike signWhere, this takes its restriction from a tree node and does not drop rows with an
// empty name.
reports::Where signTreeWhere(const QDate& start, const QDate& end, const reports::Where& node) {
    reports::Where w;
    w.add("SS_IsSignInt = 1");
    w.add("SS_DatetimeInt >= ? AND SS_DatetimeInt <= ?",
          {app::LocalToStoredSeconds(QDateTime(start, QTime(0, 0, 0))),
           app::LocalToStoredSeconds(QDateTime(end, QTime(23, 59, 59)))});
    w.addGroup(node);
    return w;
}

// The range ends no later than yesterday, so today's row is left out. With today 10 March 2025, a
// request for 1 to 31 March gives 20250301 to 20250309. Both outputs are written even when the
// result is false, which means that no day remains.
bool recordRange(const QDate& start, const QDate& end, const QDate& today, int* first, int* last) {
    *first = keyOf(start);
    *last = std::min(keyOf(end), keyOf(today.addDays(-1)));
    return *last >= *first;
}

// Starts from yesterday's month rather than today's. On 1 March this gives 1 February; 1 March
// itself would leave recordRange with an empty range, as its last day would be 28 or 29 February.
QDate defaultRecordStart(const QDate& today) {
    const QDate yesterday = today.addDays(-1);
    return QDate(yesterday.year(), yesterday.month(), 1);
}

// The meaning of kind depends on mode. In Attendance mode it picks late (1), early (2), absent (3)
// or, for other values, any of the three, on non-holiday rows. In the other mode it picks
// non-holiday rows (1), holiday rows (2) or both.
reports::Where recordWhere(int first, int last, const QString& text, RecordMode mode, int kind) {
    reports::Where w;
    w.add("WR_Time >= ? AND WR_Time <= ?", {first, last});
    w.add("WR_Pername <> ''");
    if (!text.isEmpty()) {
        const QString p = reports::containsPattern(text);
        w.add(QString("WR_PerCodeID LIKE ?%1 OR WR_Pername LIKE ?%1").arg(reports::kLikeEscape), {p, p});
    }
    if (mode == RecordMode::Attendance) {
        switch (kind) {
            case 1: w.add("WR_DelayNum > 0"); break;
            case 2: w.add("WR_LeaveearlyNum > 0"); break;
            case 3: w.add("WR_NoWorkNum > 0"); break;
            default: w.add("WR_DelayNum > 0 OR WR_LeaveearlyNum > 0 OR WR_NoWorkNum > 0"); break;
        }
        w.add("WR_IsHolidayDay = 0");
    } else if (kind == 1) {
        w.add("WR_IsHolidayDay = 0");
    } else if (kind == 2) {
        w.add("WR_IsHolidayDay = 1");
    }
    return w;
}

// The end date is used as given, without the cut at yesterday that recordRange makes, so today's
// rows can appear here.
reports::Where recordTreeWhere(const QDate& start, const QDate& end, const reports::Where& node) {
    reports::Where w;
    w.add("WR_Time >= ? AND WR_Time <= ?", {keyOf(start), keyOf(end)});
    w.addGroup(node);
    return w;
}

// A failed query gives 0, the same result as no marked row.
int CountSelectedWorkRecords(db::Connection& c) {
    QSqlQuery q(c.database());
    if (!run(q, "SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_Select <> 0", {}) || !q.next()) return 0;
    return q.value(0).toInt();
}

// The ascending id order matters beyond the list itself: runResign numbers rows by their position
// in its input, and those numbers appear in the messages.
std::vector<qint64> markedWorkRecords(db::Connection& c) {
    std::vector<qint64> out;
    QSqlQuery q(c.database());
    if (!run(q, "SELECT WR_AutoId FROM FC_WorkRecord WHERE WR_Select <> 0 ORDER BY WR_AutoId", {})) return out;
    while (q.next()) out.push_back(q.value(0).toLongLong());
    return out;
}

// Picks, among the marked rows, the shift with the highest CW_Num, so that the panel covers as
// many periods as the rows need. On a tie the row with the lower WR_AutoId wins, because a later
// shift must be strictly greater. The result is empty if the query fails or no marked row has a
// known shift.
QString panelShift(db::Connection& c) {
    QSqlQuery q(c.database());
    if (!run(q,
             "SELECT w.WR_WorkName, k.CW_Abbreviation, k.CW_Num FROM FC_WorkRecord w LEFT JOIN FC_CheckWork k "
             "ON k.CW_Abbreviation = w.WR_WorkName WHERE w.WR_Select <> 0 ORDER BY k.CW_Num DESC, w.WR_AutoId",
             {}))
        return {};
    QString best;
    // Starts below 0 so that a shift whose CW_Num is 0, the one-period kind, can still be chosen.
    int most = -1;
    while (q.next()) {
        if (q.value(1).isNull()) continue;  // a row without a shift
        const int num = q.value(2).toInt();
        if (num > most) {
            most = num;
            best = q.value(1).toString();
        }
        // From 2 upwards periodApplies admits all three periods, so a higher number would add
        // nothing.
        if (num >= 2) break;
    }
    return best;
}

// Changes the boxes step by step instead of setting them all: codes 1 and 2 touch one side and
// leave the other as it was. Code 10 followed by 1, for instance, leaves the sign-in boxes enabled
// and ticked and the sign-out boxes disabled. Codes 11, 21 and 31 clear ticks but keep the boxes
// enabled, and an unknown code changes nothing.
void Checkshow(PeriodBoxes& b, int code) {
    auto set = [](std::array<PeriodBox, 3>& boxes, bool enabled, bool ticked) {
        for (PeriodBox& x : boxes) x = {enabled, ticked};
    };
    auto untick = [](std::array<PeriodBox, 3>& boxes) {
        for (PeriodBox& x : boxes) x.ticked = false;
    };
    switch (code) {
        case 0:
        case 3:
            set(b.in, true, true);
            set(b.out, true, true);
            break;
        case 1: set(b.in, true, true); break;
        case 2: set(b.out, true, true); break;
        case 10:
            set(b.in, false, false);
            set(b.out, false, false);
            break;
        case 11: untick(b.in); break;
        case 21: untick(b.out); break;
        case 31:
            untick(b.in);
            untick(b.out);
            break;
        default: break;
    }
}

QString NextDateOfText(const QString& dayKey) { return QString::number(NextDayInt(dayKey.toInt())); }

// ---------------------------------------------------------------------------
// The pass

namespace {

// One marked day row as the pass reads it.
struct DayRowOfPass {
    // Stays false when no row has the id; the other fields then keep their defaults.
    bool found = false;
    qint64 id = 0;
    int dayKey = 0;
    QString dayText, shift;
    store::Identity who;
    int delayNum = 0, delayMinute = 0, earlyNum = 0, earlyMinute = 0, noWorkNum = 0;
    // Index 0 to 2 stands for period 1 to 3. A state of 2 in UOK or DOK is what the late and early
    // pass looks for, and 1 is what it writes; UNum and DNum hold the minutes to take off the
    // day's total.
    std::array<int, 3> UOK{}, UNum{}, DOK{}, DNum{};
};

// A failed query throws, while a missing row is an ordinary result with found false. runResign
// depends on the difference: the first stops the pass, the second skips one row.
DayRowOfPass readRow(db::Connection& c, qint64 id) {
    DayRowOfPass r;
    db::Query q(c);
    q.setSql("SELECT * FROM FC_WorkRecord WHERE WR_AutoId = :id");
    q.bind("id", id);
    if (!q.open()) throw store::StoreError(q.lastError());
    if (q.eof()) return r;
    r.found = true;
    r.id = id;
    r.dayKey = q.fieldInt("WR_Time");
    r.dayText = q.fieldText("WR_Stime");
    r.shift = q.fieldText("WR_WorkName");
    r.who = {q.fieldInt("Per_AutoID", -1), q.fieldText("WR_PerCodeID"), q.fieldText("WR_PersonID"),
             q.fieldText("WR_Pername"), q.fieldText("WR_Address1"), q.fieldText("WR_Address2")};
    r.delayNum = q.fieldInt("WR_DelayNum");
    r.delayMinute = q.fieldInt("WR_DelayMinute");
    r.earlyNum = q.fieldInt("WR_LeaveearlyNum");
    r.earlyMinute = q.fieldInt("WR_LeaveearlyMinute");
    r.noWorkNum = q.fieldInt("WR_NoWorkNum");
    for (int p = 0; p < 3; ++p) {
        const QString n = QString::number(p + 1);
        r.UOK[p] = q.fieldInt("WR_UOK" + n);
        r.UNum[p] = q.fieldInt("WR_UNum" + n);
        r.DOK[p] = q.fieldInt("WR_DOK" + n);
        r.DNum[p] = q.fieldInt("WR_DNum" + n);
    }
    return r;
}

// Where the punches of a row come from: the panel for rows of its shift,
// else the row's own shift.
struct PunchSource {
    std::array<QTime, 3> start, end;
    std::array<bool, 3> nextDay{};
};
PunchSource sourceOf(const ShiftRule& r, const DayRowOfPass& row, const ResignInputs& in) {
    PunchSource s;
    // The marked rows may belong to several shifts but the panel shows the times of one, so its
    // times serve just the rows of that shift.
    const bool panel = row.shift == in.panelShift;
    for (int p = 0; p < 3; ++p) {
        if (panel) {
            s.start[p] = in.periods[p].start;
            s.end[p] = in.periods[p].end;
            s.nextDay[p] = in.periods[p].nextDay;
        } else {
            s.start[p] = QTime::fromString(r.p[p].StartTime, "hh:mm:ss");
            s.end[p] = QTime::fromString(r.p[p].EndTime, "hh:mm:ss");
            s.nextDay[p] = r.p[p].ISNextday == 1;
        }
    }
    return s;
}

// Punch k of the row: 0 sign-in 1, 1 sign-out 1, 2 sign-in 2 ... 5 sign-out 3.
// Its day moves on when an earlier period ends on the next day.
QDateTime punchAt(const DayRowOfPass& row, const PunchSource& s, int k) {
    bool next = false;
    // Looks at the flags of periods 0 to (k + 1) / 2 - 1: a sign-out counts its own period, a
    // sign-in just the earlier ones. If period 1 ends on the next day and the key is 20250131,
    // sign-in 1 stays on 31 January, while sign-out 1 and every later punch fall on 1 February.
    // Several flags still move the day by one.
    for (int f = 0; f < (k + 1) / 2; ++f) next = next || s.nextDay[static_cast<std::size_t>(f)];
    const int key = next ? NextDayInt(row.dayKey) : row.dayKey;
    const QDate day(key / 10000, key / 100 % 100, key % 100);
    const std::size_t p = static_cast<std::size_t>(k / 2);
    return QDateTime(day, k % 2 == 0 ? s.start[p] : s.end[p]);
}

// CW_Num is one less than the number of periods: 0 gives the first alone, 1 the first two, 2 or
// more all three.
bool periodApplies(const ShiftRule& r, int p) { return p == 0 || (p == 1 && r.CW_Num > 0) || (p == 2 && r.CW_Num > 1); }

// UpdateWorkRecordCheckType: one period made on time, the day's count and
// minutes, the reason of period 1.
void UpdateWorkRecordCheckType(db::Connection& c, bool signIn, int period, const QString& t, int count, int minutes,
                               qint64 id, const PeriodSetting& reason1) {
    // Column names cannot be bound as parameters, so the period number, 1 to 3, is joined into the
    // SQL. The count and minutes passed in are the day's new totals, not differences.
    const QString n = QString::number(period);
    const QString sql =
        signIn ? "UPDATE FC_WorkRecord SET WR_UTime" + n + " = ?, WR_UOK" + n + " = ?, WR_UNum" + n +
                     " = ?, WR_DelayNum = ?, WR_DelayMinute = ?, WR_CheckType = ?, WR_CheckTypeNum = ?, "
                     "WR_CheckNote = ? WHERE WR_AutoId = ?"
               : "UPDATE FC_WorkRecord SET WR_DTime" + n + " = ?, WR_DOK" + n + " = ?, WR_DNum" + n +
                     " = ?, WR_LeaveearlyNum = ?, WR_LeaveearlyMinute = ?, WR_CheckType = ?, WR_CheckTypeNum = ?, "
                     "WR_CheckNote = ? WHERE WR_AutoId = ?";
    QSqlQuery q(c.database());
    QString error;
    if (run(q, sql, {t, 1, 0, count, minutes, reason1.reason, reason1.reasonIndex, reason1.note, id}, &error)) return;
    app::WriteDayLog("UpDateDelay更新异常：" + error, kDataLog);
    // Throwing takes control out of lateOrEarly before the commit in runResign is reached.
    throw store::StoreError(error);
}

// The reason and note of a re-signed punch on its detail row.
void noteSign(db::Connection& c, const QString& where, const QVariantList& key, const PeriodSetting& s) {
    QSqlQuery q(c.database());
    QString error;
    QVariantList values{s.reason, s.note.trimmed()};
    // The key values follow the two SET values because the WHERE marks come last in the statement;
    // where must hold exactly as many marks as key has values.
    values << key;
    if (!run(q, "UPDATE FC_SupplementarySign SET SS_Mode = ?, SS_Note = ? WHERE " + where, values, &error))
        throw store::StoreError(error);
}

// SaveSupplementarySign of a late or early re-sign: the punch's detail row
// (the terminal's row of that punch when there is one) made a re-sign.
void SaveSupplementarySign(db::Connection& c, const DayRowOfPass& row, int period, const QDateTime& t,
                           const QString& type, const PeriodSetting& s) {
    store::SignRow sign;
    sign.who = row.who;
    sign.datetime = t.toString("yyyy-MM-dd hh:mm:ss");
    sign.seconds = app::LocalToStoredSeconds(t);
    sign.type = type;
    sign.dayText = row.dayText;
    sign.shift = row.shift;
    sign.num = period;
    sign.isSign = 1;
    store::upsertSign(c, sign);
    // The row is found again by the same person, day, type and period that were just stored, since
    // no id is taken from upsertSign.
    noteSign(c, "SS_PerAutoID = ? AND SS_CWTime = ? AND SS_Type = ? AND SS_Num = ?",
             {row.who.autoId, row.dayText, type, period}, s);
    app::WriteDayLog(QString("签到明细记录1：SS_PerCode:%1,SS_CWTime:%2,SS_Type:%3,SS_Datetime:%4,SS_Num:%5")
                         .arg(row.who.code, row.dayText, type, sign.datetime)
                         .arg(period),
                     kDataLog);
}

enum class Why { Gone, UnknownShift, NotTaken, Failed };
// The text before the colon is a code that outcomeMessage tests and cuts off by its length, so the
// two functions must change together. For a row that is gone, name and day are blank.
ResignOutcome::Problem problem(const DayRowOfPass& row, qint64 id, int number, Why why, const QString& detail) {
    ResignOutcome::Problem p;
    p.id = id;
    p.number = number;
    p.name = row.who.name;
    p.day = row.dayText;
    switch (why) {
        case Why::Gone: p.reason = "gone"; break;
        case Why::UnknownShift: p.reason = "shift:" + detail; break;
        case Why::NotTaken: p.reason = "taken:" + detail; break;
        case Why::Failed: p.reason = "failed:" + detail; break;
    }
    return p;
}

// Late or early re-signs of one row; the caller holds the person's lock
// and the row's transaction (a live pass of the person waits).
void lateOrEarly(db::Connection& c, const ResignInputs& in, const ShiftRule& r, qint64 id, bool* changed) {
    // Read again although runResign already has a copy: that one was taken before the lock, and a
    // live pass may have changed the row since.
    const DayRowOfPass row = readRow(c, id);
    if (!row.found) return;
    const PunchSource src = sourceOf(r, row, in);
    std::array<bool, 3> resigned{};
    for (const bool signIn : {true, false}) {
        if (signIn ? !(in.late && row.delayNum > 0) : !(in.early && row.earlyNum > 0)) continue;
        // Running totals for the day, carried from one period to the next, as each update writes
        // the whole day's count and minutes.
        int cnt = signIn ? row.delayNum : row.earlyNum;
        int min = signIn ? row.delayMinute : row.earlyMinute;
        for (int p = 0; p < 3; ++p) {
            const PeriodSetting& box = in.periods[static_cast<std::size_t>(p)];
            const int state = signIn ? row.UOK[p] : row.DOK[p];
            if (state != 2 || !(signIn ? box.signIn : box.signOut) || !periodApplies(r, p)) continue;
            const QDateTime t = punchAt(row, src, p * 2 + (signIn ? 0 : 1));
            const int u = signIn ? row.UNum[p] : row.DNum[p];
            // With 2 late punches of 10 and 5 minutes, the totals go from 2 and 15 to 1 and 5,
            // then to 0 and 0. A punch with no minutes leaves both alone, and max keeps them from
            // going below zero.
            if (u > 0) {
                min = std::max(0, min - u);
                cnt = std::max(0, cnt - 1);
            }
            // The day row takes the reason and note of period 1 whichever period is re-signed,
            // while the detail row below takes those of its own period.
            UpdateWorkRecordCheckType(c, signIn, p + 1, t.toString("yyyy-MM-dd hh:mm:ss"), cnt, min, id,
                                      in.periods[0]);
            SaveSupplementarySign(c, row, p + 1, t, signIn ? QStringLiteral("签到") : QStringLiteral("签退"), box);
            resigned[static_cast<std::size_t>(p)] = true;
            *changed = true;
        }
    }
    // The day's hours and absence as the engine counts them with the punch on time.
    if (!r.fixed() || !*changed) return;
    const QDate day(row.dayKey / 10000, row.dayKey / 100 % 100, row.dayKey % 100);
    // Read after the updates and inside the same transaction, so the recount sees the punches
    // already set on time.
    DayRow d = store::readDayRowById(c, id, day);
    if (!d.exists) return;
    for (int p = 0; p < 3; ++p)
        if (resigned[static_cast<std::size_t>(p)]) recountFixedPeriod(r, d, p, day);
    store::updateDayRow(c, id, d);
}

}  // namespace

// Rows are handled one by one in input order, and each problem is recorded with its row. A row
// that is gone, has an unknown shift or keeps its absence does not hold up the rest; an exception
// ends the pass, and what was committed before it stays.
ResignOutcome runResign(db::Connection& c, const ResignInputs& in, const std::function<void(int)>& progress) {
    ResignOutcome out;
    // Holding the pointer keeps one constant rule table alive for the whole pass, so every row is
    // judged by the same rules.
    const std::shared_ptr<const ShiftRuleTable> rules = shiftRules();
    const int n = static_cast<int>(in.rows.size());
    for (int i = 0; i < n; ++i) {
        const qint64 id = in.rows[static_cast<std::size_t>(i)];
        if (in.pauseMs > 0) QThread::msleep(static_cast<unsigned long>(in.pauseMs));
        ++out.rows;
        // Declared outside the try block so that the handler can still name the row; if the read
        // itself failed, name and day are blank.
        DayRowOfPass row;
        try {
            row = readRow(c, id);
            if (!row.found) {
                out.problems.push_back(problem(row, id, i + 1, Why::Gone, {}));
                continue;
            }
            // A row of a shift the rule table lacks is left alone: no other
            // shift's times stand in for its own.
            const int ri = findShift(*rules, row.shift);
            if (ri < 0) {
                out.problems.push_back(problem(row, id, i + 1, Why::UnknownShift, row.shift));
                continue;
            }
            const ShiftRule& r = (*rules)[static_cast<std::size_t>(ri)];
            const QDate day(row.dayKey / 10000, row.dayKey / 100 % 100, row.dayKey % 100);
            // The worker's unit and team (scene 1) for the team's day.
            PassContext base;
            if (in.scene == 1) contextForPass(c, row.who.personId, QString(), QDateTime(day, QTime(0, 0)), 1, &base);
            bool changed = false;
            if ((in.late && row.delayNum > 0) || (in.early && row.earlyNum > 0)) {
                // The lock is declared before the transaction and therefore released after it, so
                // another pass of this person waits until the transaction has ended. Both are
                // finished before the absence punches are fed.
                std::lock_guard lock(personLocks().of(personLockKey(row.who.autoId, row.who.personId)));
                store::Transaction t(c);
                lateOrEarly(c, in, r, id, &changed);
                t.commit();
            }
            bool rowOk = true;
            // Overtime shifts (CW_IsWork 1) enter even without a recorded absence, because there a
            // punch can be missing with nothing counted against the day.
            if (in.absence && (row.noWorkNum > 0 || r.CW_IsWork == 1)) {
                const PunchSource src = sourceOf(r, row, in);
                int fed = 0, taken = 0;
                QString lastPunch;
                for (int k = 0; k < 6; ++k) {
                    const int p = k / 2;
                    const PeriodSetting& box = in.periods[static_cast<std::size_t>(p)];
                    if (!(k % 2 == 0 ? box.signIn : box.signOut) || !periodApplies(r, p)) continue;
                    const QDateTime t = punchAt(row, src, k);
                    const qint64 seconds = app::LocalToStoredSeconds(t);
                    // Counts the punches that were ticked and apply to the shift. If it stays 0,
                    // nothing was attempted and the row is not reported as a failure.
                    ++fed;
                    // The engine sees the person as a terminal would, with
                    // the row's own code and person id, marked a re-sign.
                    PassContext ctx = base;
                    ctx.Scene = in.scene;
                    ctx.Per_AutoID = row.who.autoId;
                    ctx.WR_PerCodeID = row.who.code;
                    ctx.WR_PersonID = row.who.personId;
                    ctx.WR_Pername = row.who.name;
                    ctx.WR_Address1 = row.who.address1;
                    ctx.WR_Address2 = row.who.address2;
                    ctx.Direction.clear();
                    ctx.DevIsCW = 1;
                    ctx.SS_PathPic1.clear();
                    ctx.SS_Datetime = t.toString("yyyy-MM-dd hh:mm:ss");
                    ctx.SS_DatetimeInt = seconds;
                    ctx.SS_IsSignInt = 1;
                    TimeWorkRecord(c, ctx, row.who.personId, row.who.address1, t);
                    // The engine's detail row of the punch takes the reason.
                    QSqlQuery q(c.database());
                    QString error;
                    if (!run(q,
                             "SELECT SS_AutoId FROM FC_SupplementarySign WHERE SS_PerAutoID = ? AND "
                             "SS_DatetimeInt = ? AND SS_IsSignInt = 1 ORDER BY SS_AutoId DESC",
                             {row.who.autoId, seconds}, &error))
                        throw store::StoreError(error);
                    // Not taken: the rules kept a better punch of the terminal's.
                    if (!q.next()) {
                        // Keeps just the latest refused punch, which the message then names.
                        lastPunch = ctx.SS_Datetime;
                        continue;
                    }
                    ++taken;
                    const qint64 sign = q.value(0).toLongLong();
                    // Ends the read before noteSign updates the same table on this connection.
                    q.finish();
                    noteSign(c, "SS_AutoId = ?", {sign}, box);
                    app::WriteDayLog(QString("签到明细记录1：SS_PerCode:%1,SS_CWTime:%2,SS_Type:%3,SS_Datetime:%4,SS_Num:%5")
                                         .arg(row.who.code, row.dayText, k % 2 == 0 ? "签到" : "签退", ctx.SS_Datetime)
                                         .arg(p + 1),
                                     kDataLog);
                    changed = true;
                }
                // Re-signed when the absence is gone (or, for overtime, a
                // punch was taken); else the row is named.
                const bool absenceLeft = row.noWorkNum > 0 && readRow(c, id).noWorkNum > 0;
                // A row that had 2 absences and still has 1 is reported even if every punch was
                // taken; one that drops to 0 is fine even if a punch was refused. With no absence
                // at the start, at least one taken punch is enough.
                if (fed > 0 && (absenceLeft || (row.noWorkNum == 0 && taken == 0))) {
                    out.problems.push_back(problem(row, id, i + 1, Why::NotTaken, lastPunch));
                    rowOk = false;
                }
            }
            // Late and early re-signs change the department's day as much as
            // the engine's punches do.
            if (changed && !row.who.address1.isEmpty())
                CountDepartmentDay(c, day, row.who.address1, r.CW_IsWork == 1, in.scene, base.WI_PName, base.WI_TName);
            // Also counts a row that needed no change.
            if (rowOk) ++out.resigned;
        } catch (const std::exception& e) {
            app::WriteDayLog("MyTh701异常：" + QString::fromStdString(e.what()), kDataLog);
            out.problems.push_back(problem(row, id, i + 1, Why::Failed, QString::fromStdString(e.what())));
            out.stopped = true;
            break;
        }
        // Whole percent, so 3 rows report 33, 66 and 100. Skipped rows bypass this call, and the
        // final 100 after the loop covers them as well as an empty input.
        if (progress) progress((i + 1) * 100 / n);
    }
    if (progress) progress(100);
    return out;
}

QString outcomeMessage(const ResignOutcome& o, int language) {
    if (o.complete()) return texts::InLanguage("补签操作完成", "Re-sign completed", language);
    QStringList lines;
    lines << texts::InLanguage("补签未全部完成：", "Not every row was re-signed:", language);
    for (const ResignOutcome::Problem& p : o.problems) {
        QString why;
        // The order of the tests matters: a bare "taken:", where no refused punch is known, has to
        // be matched before the prefix test that would accept it too. The cuts of 6 and 7
        // characters are the lengths of the codes set by problem.
        if (p.reason == "gone") why = texts::InLanguage("该记录已不存在", "the row no longer exists", language);
        else if (p.reason.startsWith("shift:"))
            why = texts::InLanguage("班次【%1】不在班次表中，未补签", "shift [%1] is not in the shift table; left as it was",
                                    language)
                      .arg(p.reason.mid(6));
        else if (p.reason == "taken:")
            why = texts::InLanguage("补签后仍未消除缺勤", "the absence stays", language);
        else if (p.reason.startsWith("taken:"))
            why = texts::InLanguage("补签后仍未消除缺勤（%1未被考勤计算采用）",
                                    "the absence stays (the attendance rules did not take %1)", language)
                      .arg(p.reason.mid(6));
        else
            why = texts::InLanguage("数据库操作失败：", "a database statement failed: ", language) + p.reason.mid(7);
        // Name and day go in through one two-argument call, which replaces both marks in a single
        // pass, so a name that contains "%3" is not itself filled in. The cause is appended
        // afterwards for the same reason.
        lines << texts::InLanguage("第%1条（%2，%3）：", "Row %1 (%2, %3): ", language)
                         .arg(p.number)
                         .arg(p.name, p.day) +
                     why;
    }
    if (o.stopped)
        lines << texts::InLanguage("其后的记录未处理。", "The rows after it were not processed.", language);
    return lines.join("\n");
}

ResignPass::ResignPass(ResignInputs inputs, QObject* parent) : QThread(parent), in_(std::move(inputs)) {
    setObjectName("ResignPass");
}

// A snapshot for display. Another caller may claim the pass right after it returns false, so the
// result of begin is what decides.
bool ResignPass::busy() { return g_passRunning.load(); }

bool ResignPass::begin() {
    bool expected = false;
    // Test and claim are one atomic step, so of two callers at the same moment just one gets true.
    // The claim precedes start, which closes the gap before the thread is running.
    if (!g_passRunning.compare_exchange_strong(expected, true)) return false;
    claimed_ = true;
    start();
    return true;
}

void ResignPass::run() {
    db::Connection* c = db::threadConnection("ResignPass");
    if (c) {
        // The lambda runs on this worker thread; a receiver living in another thread gets the
        // signal queued with Qt's default connection type.
        outcome_ = runResign(*c, in_, [this](int p) { emit progress(p); });
        db::releaseThreadConnection();
    } else {
        app::WriteDayLog("MyTh701异常：no database connection", kDataLog);
        outcome_.stopped = true;
        ResignOutcome::Problem p;
        p.reason = "failed:no database connection";
        outcome_.problems.push_back(p);
    }
    const QString message = outcomeMessage(outcome_);
    // Cleared before done is emitted, so that a receiver can begin the next pass at once. An
    // object started without begin has no claim and leaves the flag of another pass alone.
    if (claimed_) g_passRunning = false;
    emit done(message);
}

}  // namespace attendance
