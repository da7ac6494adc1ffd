// The attendance engine: rule table snapshot, per-person serialisation,
// TimeWorkRecord and its routes (fixed, overlapping, flexible, accumulated),
// the department day and the person look-up of a pass.
#include <QHash>
#include <array>
#include <mutex>

#include "attendance/attendance.h"
#include "attendance/engine_internal.h"
#include "attendance/store.h"
#include "base/helpers.h"
#include "base/log.h"

namespace attendance {

namespace {

// Turns one pass at a device into stored attendance. contextForPass collects the person and device
// data, attendanceForPass drops passes that do not count, and TimeWorkRecord takes the person's
// lock and lets countWorkRecord choose the shift and the day. The merge functions then read,
// change and write the day row in one transaction, and the department day is recomputed from the
// members' rows. Shared state is the rule table behind its mutex, the striped locks and a batch
// pointer per thread. The rules must be loaded by InitFC_CheckWork or setShiftRules before shifts
// can be found.
std::mutex g_rulesMutex;
// Starts as an empty table and not as null, so a caller of shiftRules() can use the result even
// before the rules are loaded.
std::shared_ptr<const ShiftRuleTable> g_rules = std::make_shared<const ShiftRuleTable>();  // guarded by g_rulesMutex

const QString kDataLog = QStringLiteral("CheckWorkdata.txt");
const QString kErrorLog = QStringLiteral("ErrorCW.txt");

QString timeText(const QDateTime& t) { return t.toString("yyyy-MM-dd hh:mm:ss"); }

// What one pass carries through the engine.
struct Pass {
    // A reference: the Pass must not outlive the context given to TimeWorkRecord.
    const PassContext& ctx;
    store::Identity who;
    QDate date;
    int minute = 0;  // minute of the pass's own day
    QString text;
    qint64 seconds = 0;
    std::array<bool, 3> groupScheduled{};  // the day before, the day, the day after
    // When false, groupScheduled describes another key than the department being recomputed, so
    // departmentDayInside passes -1 in its place.
    bool groupKnown = false;               // the department key is WR_Address1
};

// Moves the minute onto the scale of the record day. A pass at 00:30 that belongs to yesterday
// (offset -1) becomes 30 + 1440 = 1470; one at 23:50 for tomorrow becomes 1430 - 1440 = -10. Text
// and seconds keep the real time.
Punch punchOf(const Pass& p, int dayOffset) {
    return {p.text, p.minute - dayOffset * 1440, p.seconds};
}

void logDirection(bool signOut) {
    app::WriteDayLog(signOut ? QStringLiteral("设备方向与考勤时段不一致,【入口设备，下班时间段】")
                             : QStringLiteral("设备方向与考勤时段不一致【出口设备，上班时间段】"),
                     kDataLog);
}

// A nonzero CW_ISDirection turns the check off. Otherwise an entry device refuses sign-out codes
// and an exit device refuses sign-in codes, while other direction texts pass. signOut is set only
// when the result is true.
bool directionRefuses(const ShiftRule& r, int code, const QString& direction, bool* signOut) {
    if (r.CW_ISDirection != 0) return false;
    if (direction == QStringLiteral("入口") && isSignOutCode(code)) {
        *signOut = true;
        return true;
    }
    if (direction == QStringLiteral("出口") && isSignInCode(code)) {
        *signOut = false;
        return true;
    }
    return false;
}

bool batchActiveOn(db::Connection& c);
void recomputeRows(db::Connection& c, const QDate& day, const QString& name, bool holiday, int scene,
                   const QString& teamUnit, const QString& teamName, bool accumulated, int groupScheduled = -1);
void logDepartmentError(bool accumulated, const std::exception& e);

// After a merge was committed: the department day. The embedded engine did
// it inside the merge's transaction (departmentDayInside).
void departmentDay(db::Connection& c, const Pass& p, const QDate& day, const ShiftRule& r) {
    // The other engines come here after the commit, because their recomputation opens a
    // transaction of its own under the department lock.
    if (c.engine() == db::Engine::Embedded) return;
    CountDepartmentDay(c, day, p.ctx.WR_Address1, r.CW_IsWork == 1, p.ctx.Scene, p.ctx.WI_PName, p.ctx.WI_TName);
}

// Before a merge commits, on the embedded engine: the department day in the
// same write transaction (or deferred to the open batch).
void departmentDayInside(db::Connection& c, const Pass& p, const QDate& day, const ShiftRule& r) {
    if (c.engine() != db::Engine::Embedded || p.ctx.WR_Address1.isEmpty()) return;
    // With a batch open the call only queues a request; the rows are read when the batch is
    // flushed.
    if (batchActiveOn(c)) {
        CountDepartmentDay(c, day, p.ctx.WR_Address1, r.CW_IsWork == 1, p.ctx.Scene, p.ctx.WI_PName, p.ctx.WI_TName);
        return;
    }
    try {
        // Index into groupScheduled: the day before the pass gives 0, the pass's own day 1, the
        // day after 2. Anything else is sent on as -1, for not known.
        const qint64 i = p.date.daysTo(day) + 1;
        const int scheduled = p.groupKnown && i >= 0 && i <= 2 ? (p.groupScheduled[static_cast<std::size_t>(i)] ? 1 : 0) : -1;
        recomputeRows(c, day, p.ctx.WR_Address1, r.CW_IsWork == 1, p.ctx.Scene, p.ctx.WI_PName, p.ctx.WI_TName, false,
                      scheduled);
    } catch (const std::exception& e) {
        // The exception ends here, so a failed department day does not stop the caller from
        // committing the person's row.
        logDepartmentError(false, e);
    }
}

// Stores a merged row (a new one when `id` is 0) and, inside the same
// transaction, its department day.
void writeDayRow(db::Connection& c, const ShiftRule& r, const Pass& p, const QDate& recordDay, qint64 id,
                 const DayRow& row) {
    if (id == 0) store::insertDayRow(c, p.who, r.CW_Abbreviation, recordDay, row);
    else store::updateDayRow(c, id, row);
    departmentDayInside(c, p, recordDay, r);
}

// Merges a classified fixed-shift pass (or an overlap code) into the row
// of `recordDay`. True when the row was written.
bool mergeFixedPass(db::Connection& c, const ShiftRule& r, const Pass& p, const QDate& recordDay, int code,
                    const Classification& cls, const Punch& punch) {
    try {
        store::Transaction t(c);
        qint64 id = 0;
        // Read inside the transaction that writes it back, so the merge works on the current row.
        // An id still 0 afterwards makes writeDayRow insert instead of update.
        DayRow row = store::readDayRow(c, p.who.autoId, recordDay, &id);
        std::vector<MergeStep> steps;
        // Codes above 1000 stand for overlapping windows. They are resolved with the help of the
        // stored row and can give several steps; another code is a single step.
        if (code > 1000) steps = resolveOverlap(r, row, code, punch, recordDay);
        else steps.push_back({code, cls.intNun, punch, false});
        bool written = false;
        for (const MergeStep& s : steps) {
            bool signOut = false;
            if (directionRefuses(r, s.code, p.ctx.Direction, &signOut)) {
                logDirection(signOut);
                // Ends the remaining steps, but steps merged before it stay and are still written
                // below.
                break;
            }
            // A step that leaves the row unchanged writes no sign row and does not count as
            // written.
            if (!mergeFixed(r, row, s.code, s.intNun, s.punch, recordDay, s.replaceSignOut)) continue;
            written = true;
            store::SignRow sign;
            sign.who = p.who;
            sign.pathPic = p.ctx.SS_PathPic1;
            sign.datetime = s.punch.text;
            sign.seconds = s.punch.seconds;
            sign.type = isSignInCode(s.code) ? QStringLiteral("签到") : QStringLiteral("签退");
            sign.num = periodOfCode(s.code);
            sign.dayText = dayText(recordDay);
            sign.shift = r.CW_Abbreviation;
            sign.isSign = p.ctx.SS_IsSignInt;
            store::upsertSign(c, sign);
        }
        if (written) writeDayRow(c, r, p, recordDay, id, row);
        t.commit();
        // The callers recompute the department day only on true, so a pass that changed nothing
        // costs no recomputation.
        return written;
    } catch (const std::exception& e) {
        app::WriteDayLog(QString("%1部门考勤异常：%2").arg(code > 1000 ? "InsertCheckWork_Between" : "InsertCheckWork",
                                                        QString::fromStdString(e.what())),
                         kErrorLog);
        return false;
    }
}

// Works like mergeFixedPass but needs no code or step list: mergeFlexible decides from the row and
// the punch alone, and no sign rows are written.
bool mergeFlexiblePass(db::Connection& c, const ShiftRule& r, const Pass& p, const QDate& recordDay,
                       const Punch& punch) {
    try {
        store::Transaction t(c);
        qint64 id = 0;
        DayRow row = store::readDayRow(c, p.who.autoId, recordDay, &id);
        const bool written = mergeFlexible(r, row, punch);
        if (written) writeDayRow(c, r, p, recordDay, id, row);
        t.commit();
        return written;
    } catch (const std::exception& e) {
        app::WriteDayLog("InsertCheckWorkEX部门考勤异常：" + QString::fromStdString(e.what()), kErrorLog);
        return false;
    }
}

// Does a pass at `minute` belong to the flexible shift of the day before?
bool flexibleDayBefore(db::Connection& c, const ShiftRule& before, const Pass& p) {
    // mergeFlexiblePass reads this row again in its own transaction. The person lock held by
    // TimeWorkRecord keeps other passes of this person in the process from changing it in between.
    qint64 id = 0;
    const DayRow row = store::readDayRow(c, p.who.autoId, p.date.addDays(-1), &id);
    return belongsToFlexibleDayBefore(before, row, p.minute);
}

// Routes one pass by the shifts of the day before, the day and the day
// after. False when the day has no shift and the pass does not belong to a
// neighbouring day's shift (a rest day: no schedule applies).
bool countWorkRecord(db::Connection& c, const ShiftRuleTable& rules, const Pass& p, const std::array<QString, 3>& names) {
    // Null stands both for no name and for a name without a rule, so the code below checks the
    // name as well. The pointers lead into the rule table, which TimeWorkRecord keeps alive for
    // the whole pass.
    auto find = [&](const QString& name) -> const ShiftRule* {
        if (name.isEmpty()) return nullptr;
        const int i = findShift(rules, name);
        return i < 0 ? nullptr : &rules[static_cast<std::size_t>(i)];
    };
    const ShiftRule* day = find(names[1]);
    if (!names[1].isEmpty() && !day) {
        app::WriteDayLog("班次信息未找到：" + names[1], kDataLog);
        // True means handled: an unknown shift is still a schedule, so the pass must not fall
        // through to the accumulated hours.
        return true;
    }
    const ShiftRule* before = find(names[0]);
    const ShiftRule* after = find(names[2]);
    if (!names[0].isEmpty() && !before && !day) app::WriteDayLog("跨天班次信息未找到：" + names[0], kDataLog);
    const QDate yesterday = p.date.addDays(-1);

    if (day && !day->fixed()) {
        // A pass after midnight may still close the shift of the day before.
        if (before && before->fixed()) {
            // Yesterday's windows run on past midnight, so 00:30 today is tested as minute 1470 of
            // yesterday.
            const Classification cls = classifyWindows(*before, p.minute + 1440, p.ctx.Direction);
            if (cls.code == kRefused) {
                logDirection(cls.refusedSignOut);
                return true;
            }
            // Code 0 means that no window of yesterday's shift matched; the pass then goes to
            // today's flexible shift.
            if (cls.code != 0) {
                if (mergeFixedPass(c, *before, p, yesterday, cls.code, cls, punchOf(p, -1)))
                    departmentDay(c, p, yesterday, *before);
                return true;
            }
        } else if (before && flexibleDayBefore(c, *before, p)) {
            if (mergeFlexiblePass(c, *before, p, yesterday, punchOf(p, -1))) departmentDay(c, p, yesterday, *before);
            return true;
        }
        if (mergeFlexiblePass(c, *day, p, p.date, punchOf(p, 0))) departmentDay(c, p, p.date, *day);
        return true;
    }

    // Neighbours with a flexible shift are passed as null, since they have no fixed windows to
    // choose from. A flexible shift of the day before gets its turn next, once no fixed window has
    // matched.
    const DayChoice ch = chooseFixedDay(before && before->fixed() ? before : nullptr, day,
                                        after && after->fixed() ? after : nullptr, p.minute, p.ctx.Direction);
    if (ch.c.code == 0 && before && !before->fixed() && flexibleDayBefore(c, *before, p)) {
        if (mergeFlexiblePass(c, *before, p, yesterday, punchOf(p, -1))) departmentDay(c, p, yesterday, *before);
        return true;
    }
    // The one way to return false. After it, code 0 implies that day is set, which the message for
    // an unmatched time relies on.
    if (!day && ch.c.code == 0) return false;
    // The offset names the shift's day: negative for the day before, positive for the day after, 0
    // for the day of the pass.
    const ShiftRule* used = ch.dayOffset < 0 ? before : ch.dayOffset > 0 ? after : day;
    const QDate recordDay = p.date.addDays(ch.dayOffset);
    app::WriteDayLog(QString("考勤计算2--WR_Stime:%1,reInt=%2,CheckWorkResult.IntNun:%3,WT_WorkName:%4")
                         .arg(dayText(recordDay))
                         .arg(ch.c.code)
                         .arg(ch.c.intNun)
                         .arg(used ? used->CW_Abbreviation : names[1]),
                     kDataLog);
    if (ch.c.code == kRefused) {
        logDirection(ch.c.refusedSignOut);
        return true;
    }
    if (ch.c.code == 0) {
        app::WriteDayLog("无有效考勤时间段匹配，班段：" + day->CW_Abbreviation + ",时间：" + p.text, kDataLog);
        return true;
    }
    if (mergeFixedPass(c, *used, p, recordDay, ch.c.code, ch.c, punchOf(p, ch.dayOffset)))
        departmentDay(c, p, recordDay, *used);
    return true;
}

void accumulatedHours(db::Connection& c, const Pass& p) {
    try {
        store::Transaction t(c);
        // Reads the passes of the whole day and computes the day afresh, so the result does not
        // build on the totals of an earlier call.
        const std::vector<DayPass> passes = store::dayPasses(c, p.who.personId, p.date);
        if (passes.empty()) {
            t.commit();
            return;
        }
        const AccumulatedDay d = accumulateDay(passes);
        for (const AccumulatedSign& s : d.signs) {
            store::SignRow sign;
            sign.who = p.who;
            sign.pathPic = p.ctx.SS_PathPic1;
            sign.datetime = s.datetime;
            sign.seconds = s.seconds;
            sign.type = s.type;
            sign.num = s.pair;
            sign.dayText = dayText(p.date);
            sign.shift = QStringLiteral("默认计时");
            sign.isSign = 0;
            store::upsertSign(c, sign);
        }
        store::writeAccumulatedRow(c, p.who, p.date, d);
        t.commit();
    } catch (const std::exception& e) {
        app::WriteDayLog("LJCountHour异常：" + QString::fromStdString(e.what()), kErrorLog);
        // Leaves before the department day, which would otherwise be recomputed from rows that
        // were not updated.
        return;
    }
    CountDepartmentDay(c, p.date, p.ctx.WR_Address1, false, p.ctx.Scene, p.ctx.WI_PName, p.ctx.WI_TName, true);
}

}  // namespace

// ---------------------------------------------------------------------------

StripedLocks& personLocks() {
    // A function-local static is initialised once even when several threads arrive first together.
    static StripedLocks locks;
    return locks;
}
StripedLocks& departmentLocks() {
    static StripedLocks locks;
    return locks;
}
// Different keys can share a mutex, which only makes them wait for each other. A thread must not
// lock two keys of the same set at once, since both may lead to the same mutex.
std::mutex& StripedLocks::of(const QString& key) { return m_[qHash(key) % m_.size()]; }

QString personLockKey(int autoId, const QString& personId) {
    // The "0:" prefix keeps a person without an id but with personId "12" apart from the person
    // whose autoId is 12.
    return autoId > 0 ? QString::number(autoId) : "0:" + personId;
}

std::shared_ptr<const ShiftRuleTable> shiftRules() {
    std::lock_guard lock(g_rulesMutex);
    return g_rules;
}

void setShiftRules(ShiftRuleTable rules) {
    // The table is built before the lock is taken, so readers wait only for the pointer change. A
    // pass already running keeps the old table through its own shared_ptr.
    auto next = std::make_shared<const ShiftRuleTable>(std::move(rules));
    std::lock_guard lock(g_rulesMutex);
    g_rules = std::move(next);
}

bool InitFC_CheckWork(db::Connection& connection) {
    try {
        // If loadRules throws, setShiftRules is not reached and the previous table stays in use.
        setShiftRules(store::loadRules(connection));
        return true;
    } catch (const std::exception& e) {
        app::WriteDayLog("初始化考勤规则失败" + QString::fromStdString(e.what()), "InitSoft.txt");
        return false;
    }
}

void TimeWorkRecord(db::Connection& connection, const PassContext& ctx, const QString& personKey,
                    const QString& departmentKey, const QDateTime& passTime) {
    if (personKey.isEmpty() && departmentKey.isEmpty()) {
        app::WriteDayLog("部门和个人为空,IntOutTime:" + timeText(passTime), kDataLog);
        return;
    }
    const std::shared_ptr<const ShiftRuleTable> rules = shiftRules();
    // The values follow the order of the fields in Pass. A pass at 08:30 has minute 510. The
    // seconds come from the context when it has them and are derived from passTime when they are
    // 0.
    Pass p{ctx, {}, passTime.date(), passTime.time().hour() * 60 + passTime.time().minute(), timeText(passTime),
           ctx.SS_DatetimeInt != 0 ? ctx.SS_DatetimeInt : app::LocalToStoredSeconds(passTime)};
    p.who = {ctx.Per_AutoID, ctx.WR_PerCodeID, ctx.WR_PersonID, ctx.WR_Pername, ctx.WR_Address1, ctx.WR_Address2};
    // Taken before the schedule and the day row are read and held to the end, so two passes of one
    // person cannot both start from the same old row.
    std::lock_guard lock(personLocks().of(personLockKey(ctx.Per_AutoID, ctx.WR_PersonID)));
    try {
        const std::array<QString, 3> names =
            store::scheduleNames(connection, personKey, departmentKey, p.date, &p.groupScheduled);
        p.groupKnown = departmentKey == ctx.WR_Address1;
        bool handled = false;
        if (!names[1].isEmpty() || !names[0].isEmpty() || !names[2].isEmpty()) {
            // Chosen for the log line only: the day itself first, then the day before, then the
            // day after. The routing gets all three names.
            const QString shown = !names[1].isEmpty() ? names[1] : !names[0].isEmpty() ? names[0] : names[2];
            app::WriteDayLog("考勤计算1-考勤班次：" + shown, kDataLog);
            handled = countWorkRecord(connection, *rules, p, names);
        }
        if (handled) return;
        // Without a matching schedule, hours are accumulated in scene 1 only; other scenes just
        // log the pass.
        if (ctx.Scene == 1) {
            accumulatedHours(connection, p);
        } else {
            app::WriteDayLog("未进行人员排班PersonID：" + personKey + ",WR_Address1:" + departmentKey, kDataLog);
        }
    } catch (const std::exception& e) {
        app::WriteDayLog("TimeWorkRecord部门考勤异常：" + QString::fromStdString(e.what()), kErrorLog);
    }
}

struct DepartmentDayBatch::Request {
    QDate day;
    QString name;
    bool holiday;
    int scene;
    QString unit, team;
    bool accumulated;
};

namespace {
struct ActiveBatch {
    db::Connection* connection = nullptr;
    std::vector<DepartmentDayBatch::Request>* pending = nullptr;
};
// One per thread, so a batch collects only the requests of the thread that opened it.
thread_local ActiveBatch t_batch;
}  // namespace

namespace {
bool batchActiveOn(db::Connection& c) { return t_batch.pending && t_batch.connection == &c; }

void recomputeDepartmentDay(db::Connection& c, const QDate& day, const QString& name, bool holiday, int scene,
                            const QString& teamUnit, const QString& teamName, bool accumulated);
}  // namespace

DepartmentDayBatch::DepartmentDayBatch(db::Connection& connection) : connection_(connection) {
    // A nested batch leaves outer_ unset, so its flush and destructor do nothing and the requests
    // wait for the outer one.
    if (t_batch.pending) return;  // joins the outer batch
    outer_ = true;
    pending_ = new std::vector<Request>();
    t_batch = {&connection_, pending_};
}

DepartmentDayBatch::~DepartmentDayBatch() {
    if (!outer_) return;
    // Flushes while pending_ still exists; t_batch is cleared before the delete so that it does
    // not point at freed memory.
    flush();
    t_batch = {};
    delete pending_;
}

void DepartmentDayBatch::flush() {
    if (!outer_) return;
    std::vector<Request> todo;
    // Swapping empties the queue before the work starts, so a second flush does not repeat these
    // requests. The loop calls recomputeDepartmentDay directly, as CountDepartmentDay would queue
    // them again.
    todo.swap(*pending_);
    for (const Request& r : todo)
        recomputeDepartmentDay(connection_, r.day, r.name, r.holiday, r.scene, r.unit, r.team, r.accumulated);
}

void CountDepartmentDay(db::Connection& c, const QDate& day, const QString& name, bool holiday, int scene,
                        const QString& teamUnit, const QString& teamName, bool accumulated) {
    if (name.isEmpty()) return;
    // The connection is compared too: a call on another connection is computed at once and not
    // queued.
    if (t_batch.pending && t_batch.connection == &c) {
        for (DepartmentDayBatch::Request& r : *t_batch.pending)
            if (r.day == day && r.name == name && r.accumulated == accumulated) {
                // The newest request replaces the one for the same day, name and kind. Fifty
                // passes of one department on one day thus lead to a single recomputation, with
                // the last holiday flag, scene and team.
                r = {day, name, holiday, scene, teamUnit, teamName, accumulated};
                return;
            }
        t_batch.pending->push_back({day, name, holiday, scene, teamUnit, teamName, accumulated});
        return;
    }
    recomputeDepartmentDay(c, day, name, holiday, scene, teamUnit, teamName, accumulated);
}

namespace {
// The department row from its members' rows, in the caller's transaction.
void recomputeRows(db::Connection& c, const QDate& day, const QString& name, bool holiday, int scene,
                   const QString& teamUnit, const QString& teamName, bool accumulated, int groupScheduled) {
    const store::DepartmentSums s =
        store::departmentSums(c, day, name, scene, teamUnit, teamName, accumulated, groupScheduled);
    const DepartmentAverages a = departmentAverages(s.counts, holiday);
    store::writeDepartmentRow(c, day, name, s, a);
    app::WriteDayLog("DWR_AverageDay：" + QString::number(a.averageDay, 'f', 2), kDataLog);
}

void logDepartmentError(bool accumulated, const std::exception& e) {
    app::WriteDayLog(QString("%1部门考勤异常：%2")
                         .arg(accumulated ? "CountDempartcouont_Work" : "CountDempartcouont",
                              QString::fromStdString(e.what())),
                     kErrorLog);
}

// In a transaction of its own. The embedded engine's write transaction
// already serialises every recomputation; a server engine takes the
// department's lock, and the transaction's snapshot starts after it.
void recomputeDepartmentDay(db::Connection& c, const QDate& day, const QString& name, bool holiday, int scene,
                            const QString& teamUnit, const QString& teamName, bool accumulated) {
    // Declared outside the try block so that it is released after the transaction has ended, on
    // failure as well.
    std::unique_lock<std::mutex> lock;
    if (c.engine() != db::Engine::Embedded) lock = std::unique_lock(departmentLocks().of(name));
    try {
        store::Transaction t(c);
        recomputeRows(c, day, name, holiday, scene, teamUnit, teamName, accumulated);
        t.commit();
    } catch (const std::exception& e) {
        logDepartmentError(accumulated, e);
    }
}
}  // namespace

bool contextForPass(db::Connection& c, const QString& personId, const QString& devIP, const QDateTime& passTime,
                    int scene, PassContext* out, QString* error, const QString& snapshotPath) {
    PassContext ctx;
    ctx.Scene = scene;
    ctx.SS_PathPic1 = snapshotPath;
    ctx.SS_Datetime = timeText(passTime);
    ctx.SS_DatetimeInt = app::LocalToStoredSeconds(passTime);
    ctx.SS_IsSignInt = 0;
    try {
        const QString id = personId.trimmed();
        store::Member m;
        // An unknown person is no error: the person fields keep their defaults and the function
        // still returns true. attendanceForPass later turns away a negative Per_AutoID.
        if (store::findPersonByKey(c, scene, scene == 1 && id.isEmpty() ? QStringLiteral("0") : id, &m)) {
            ctx.Per_AutoID = m.who.autoId;
            ctx.WR_PerCodeID = m.who.code;
            ctx.WR_PersonID = m.who.personId;
            ctx.WR_Pername = m.who.name;
            ctx.WR_Address1 = m.who.address1;
            ctx.WR_Address2 = m.who.address2;
            ctx.WI_PName = m.unit;
            ctx.WI_TName = m.team;
        }
        db::Query& q = c.cachedQuery("SELECT Dev_InOut, Dev_IsCW FROM FC_device WHERE Dev_IP = :ip ORDER BY Dev_AutoId");
        q.bind("ip", devIP);
        const bool ok = q.open();
        // Of several devices with this address the one with the lowest Dev_AutoId counts. Without
        // a match, Direction and DevIsCW keep their defaults.
        if (ok && !q.eof()) {
            ctx.Direction = q.fieldText("Dev_InOut");
            ctx.DevIsCW = q.fieldInt("Dev_IsCW");
        }
        // The error text is fetched before finish() and thrown after it, so the cached query is
        // closed whether or not the open succeeded.
        const QString why = q.lastError();
        q.finish();
        if (!ok) throw store::StoreError(why);
    } catch (const std::exception& e) {
        // On failure *out is left as it was, because the context is built in a local and copied
        // only at the end.
        if (error) *error = QString::fromStdString(e.what());
        return false;
    }
    *out = ctx;
    return true;
}

void attendanceForPass(db::Connection& c, const PassContext& ctx, const QString& personId, const QString& devIP,
                       const QDateTime& passTime) {
    // The person is checked before the device, so a pass of an unknown person is logged as such
    // even at a device that does not count attendance.
    if (ctx.Per_AutoID < 0) {
        app::WriteDayLog("personId：" + personId + "未在数据库中", kDataLog);
    } else if (ctx.DevIsCW == 1) {
        app::WriteDayLog("开始考勤：Per_Name-" + ctx.WR_Pername + ",Per_Address1-" + ctx.WR_Address1 +
                             ",IO_snaptime-" + timeText(passTime),
                         kDataLog);
        TimeWorkRecord(c, ctx, personId, ctx.WR_Address1, passTime);
    } else {
        app::WriteDayLog("DevIP：" + devIP + ",非考勤设备", kDataLog);
    }
}

}  // namespace attendance
