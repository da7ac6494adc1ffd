// The daily completion: absence rows for scheduled past days without a day
// row, department rows, and the done mark of the schedule rows.
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "attendance/attendance.h"
#include "attendance/engine_internal.h"
#include "attendance/store.h"
#include "base/log.h"

namespace attendance {
namespace {

// Walks the unmarked schedule rows and makes sure that each scheduled person has a day row, then
// marks the schedule row as done. DailyCompletion::tick decides whether a walk is due and
// MyThread07 runs it on a detached thread with its own connection. The finished callback then
// records the outcome in State, which the next tick reads under the same mutex. A failed walk
// leaves its unfinished rows unmarked, so a later walk picks them up again.
const QString kLog = QStringLiteral("RADiro.txt");
const QString kNoConnection = QStringLiteral("开始考勤记录补齐异常: no database connection");

void pause(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void writeLog(const CompletionLog& log, const QString& text, const QString& file) {
    if (log) log(text, file);
    else app::WriteDayLog(text, file);
}

// A_WorkRecord: true when the row exists afterwards.
bool ensureDayRow(db::Connection& c, const store::Member& m, const QDate& day, const QString& shift,
                  double dayValue, double hours, int absence, int holiday, const CompletionLog& log) {
    // TimeWorkRecord takes the same lock for this person, so within the process a live pass and
    // this insert cannot work on the person's day row at the same time.
    std::lock_guard lock(personLocks().of(personLockKey(m.who.autoId, m.who.personId)));
    try {
        store::Transaction t(c);
        store::insertAbsenceRowIfMissing(c, m.who, day, shift, dayValue, hours, absence, holiday);
        t.commit();
        return true;
    } catch (const std::exception& e) {
        // The exception stops here and becomes false: the caller leaves the schedule row unmarked
        // but goes on with the next person.
        writeLog(log, "A_WorkRecord部门考勤异常：" + QString::fromStdString(e.what()), "ErrorCW.txt");
        return false;
    }
}

// Key 20240305 parses as 5 March 2024. The text column is tried only when the key is no date; if
// both fail the result is invalid and the walk skips the row.
QDate dayOf(const store::ScheduleRow& r) {
    const QDate d = QDate::fromString(QString::number(r.dayKey), "yyyyMMdd");
    return d.isValid() ? d : QDate::fromString(r.dayText, "yyyy-MM-dd");
}

std::mutex g_runningMutex;
std::condition_variable g_runningCv;
int g_running = 0;  // guarded by g_runningMutex

}  // namespace

bool runDailyCompletion(db::Connection& c, const CompletionOptions& o) {
    writeLog(o.log, "开始考勤记录补齐", kLog);
    // The snapshot is held for the whole walk, so a table set meanwhile by setShiftRules does not
    // change the rules halfway.
    const std::shared_ptr<const ShiftRuleTable> rules = shiftRules();
    bool finished = true;
    try {
        const std::vector<store::ScheduleRow> rows = store::unmarkedScheduleRows(c, dayKey(o.today));
        // Remembers the last person looked up, so consecutive rows of one person cost one query.
        // An empty name is looked up each time, because it cannot be told from the initial value.
        QString lastKey;
        bool lastFound = false;
        store::Member last;
        for (const store::ScheduleRow& row : rows) {
            pause(o.pauseMs);
            const QDate day = dayOf(row);
            if (!day.isValid()) continue;
            double dayValue = 0, hours = 0;
            int absence = 0, holiday = 0;
            const int i = findShift(*rules, row.shift);
            // A shift missing from the rule table leaves the four values at zero; the day row is
            // still requested with them.
            if (i >= 0) {
                const ShiftRule& r = (*rules)[static_cast<std::size_t>(i)];
                // CW_IsWork 1 makes the day a holiday without absence. Otherwise the shift's full
                // day value and hours are recorded as absence.
                if (r.CW_IsWork == 1) {
                    holiday = 1;
                } else {
                    dayValue = r.CW_DayNum;
                    hours = r.CW_HourNum;
                    absence = 1;
                }
            }
            // Type 2 names one person. Other types name a group, and each of its members gets a
            // row.
            if (row.typeNum == 2) {
                if (row.name != lastKey || lastKey.isEmpty()) {
                    lastKey = row.name;
                    lastFound = store::findPersonByKey(c, o.scene, row.name, &last);
                }
                store::Member m = last;
                if (!lastFound) {
                    // Nobody of that key: a row of its own, told apart by the key.
                    m = store::Member{};
                    // With id 0, personLockKey builds the lock key from personId, so different
                    // unknown keys are not forced onto one shared key.
                    m.who.autoId = 0;
                    m.who.personId = row.name;
                }
                if (ensureDayRow(c, m, day, row.shift, dayValue, hours, absence, holiday, o.log))
                    store::markScheduleRow(c, row.id);
                else
                    finished = false;
                if (!m.who.address1.isEmpty())
                    CountDepartmentDay(c, day, m.who.address1, holiday == 1, o.scene, m.unit, m.team);
            } else {
                const std::vector<store::Member> members = store::groupMembers(c, o.scene, row.name);
                // Stays true for a group without members, so such a schedule row is marked and
                // does not come back.
                bool all = true;
                for (const store::Member& m : members) {
                    pause(o.pauseMs);
                    // The call stands left of && so that it runs for each member even after one
                    // has failed.
                    all = ensureDayRow(c, m, day, row.shift, dayValue, hours, absence, holiday, o.log) && all;
                }
                if (all) store::markScheduleRow(c, row.id);
                else finished = false;
                // The first member supplies the department, unit and team, so the department day
                // is counted once per schedule row and not once per member.
                if (!members.empty() && !members.front().who.address1.isEmpty()) {
                    const store::Member& m = members.front();
                    CountDepartmentDay(c, day, m.who.address1, holiday == 1, o.scene, m.unit, m.team);
                }
            }
        }
    } catch (const std::exception& e) {
        writeLog(o.log, "开始考勤记录补齐异常" + QString::fromStdString(e.what()), kLog);
        finished = false;
    }
    writeLog(o.log, "开始考勤记录补齐结束", kLog);
    return finished;
}

void MyThread07::start(const QDate& today, int scene, std::function<void(bool finished)> done, CompletionLog log) {
    {
        std::lock_guard lock(g_runningMutex);
        // Counted before the thread exists. If the thread did this itself, a waitIdle right after
        // start could see 0 and return too early.
        ++g_running;
    }
    std::thread([today, scene, done = std::move(done), log = std::move(log)] {
        bool finished = false;
        if (db::Connection* c = db::threadConnection("MyThread07"))
            finished = runDailyCompletion(*c, {today, scene, 3, log});
        else
            writeLog(log, kNoConnection, kLog);
        // The connection is given back before the callback runs, and g_running drops only after
        // it, so waitIdle also waits for the callback to end.
        db::releaseThreadConnection();
        if (done) done(finished);
        std::lock_guard lock(g_runningMutex);
        --g_running;
        g_runningCv.notify_all();
    }).detach();
}

void MyThread07::waitIdle() {
    std::unique_lock lock(g_runningMutex);
    g_runningCv.wait(lock, [] { return g_running == 0; });
}

// Held through a shared_ptr that the walk's callback copies, so a detached walk can still store
// its result after the DailyCompletion object is gone. The members are read and written under m.
struct DailyCompletion::State {
    std::mutex m;
    QDate done;
    bool running = false;
    int walks = 0;
    QDateTime retryAt;  // no walk before this after a failed one; null: none waits
    int backoffSec = 0;  // the last wait, 0 after a walk that finished
    QString lastFailure;  // the lines of the failure logged last
};

namespace {

constexpr int kFirstBackoffSec = 60;
constexpr int kMaxBackoffSec = 3600;

using LogLines = std::vector<std::pair<QString, QString>>;  // text, file

QString joined(const LogLines& lines) {
    QString out;
    for (const auto& [text, file] : lines) out += file + ":" + text + "\n";
    return out;
}

void writeLines(const LogLines& lines) {
    for (const auto& [text, file] : lines) app::WriteDayLog(text, file);
}

}  // namespace

DailyCompletion::DailyCompletion() : s_(std::make_shared<State>()) {}

void DailyCompletion::tick(const QDateTime& now, bool connected, int scene) {
    const int hour = now.time().hour();
    if (hour == 0 || hour == 2) return;
    const QDate today = now.date();
    {
        std::unique_lock lock(s_->m);
        // Allows one walk at a time, and none for the rest of the day once a walk has finished.
        if (s_->running || s_->done == today) return;
        if (!connected) {
            const LogLines lines{{kNoConnection, kLog}};
            // While the connection stays away, each tick builds the same text, so the message is
            // logged once and not on every tick.
            if (joined(lines) == s_->lastFailure) return;
            s_->lastFailure = joined(lines);
            // Unlocks first so that writing the log does not hold up other users of the state.
            lock.unlock();
            writeLines(lines);
            return;
        }
        if (s_->retryAt.isValid() && now < s_->retryAt) return;
        // Set under the lock before the thread starts, so a second tick cannot start another walk.
        s_->running = true;
        ++s_->walks;
    }
    // The walk's lines are held until it ends: a failure like the last one
    // logged is not written again.
    auto lines = std::make_shared<LogLines>();
    // The walk and the finished callback run one after the other on the same thread, so the shared
    // list needs no lock.
    auto collect = [lines](const QString& text, const QString& file) { lines->emplace_back(text, file); };
    MyThread07::start(
        today, scene,
        [s = s_, today, now, lines](bool finished) {
            bool write = true;
            {
                std::lock_guard lock(s->m);
                s->running = false;
                if (finished) {
                    s->done = today;
                    s->backoffSec = 0;
                    s->retryAt = QDateTime();
                    s->lastFailure.clear();
                } else {
                    // Failed walks in a row wait 60, 120, 240, 480, 960 and 1920 seconds, then
                    // 3600, since twice 1920 is over the limit.
                    s->backoffSec = s->backoffSec == 0 ? kFirstBackoffSec : std::min(2 * s->backoffSec, kMaxBackoffSec);
                    // Counted from the tick that started the walk, not from its end.
                    s->retryAt = now.addSecs(s->backoffSec);
                    const QString failure = joined(*lines);
                    write = failure != s->lastFailure;
                    s->lastFailure = failure;
                }
            }
            if (write) writeLines(*lines);
        },
        collect);
}

int DailyCompletion::walks() const {
    std::lock_guard lock(s_->m);
    return s_->walks;
}

QDate DailyCompletion::doneDay() const {
    std::lock_guard lock(s_->m);
    return s_->done;
}

}  // namespace attendance
