// The daily completion: absence rows for scheduled past days without a day
// row, department rows, and the done mark of the schedule rows.
#include <QThread>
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

const QString kLog = QStringLiteral("RADiro.txt");
const QString kNoConnection = QStringLiteral("开始考勤记录补齐异常: no database connection");

void pause(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A_WorkRecord: true when the row exists afterwards.
bool ensureDayRow(db::Connection& c, const store::Member& m, const QDate& day, const QString& shift,
                  double dayValue, double hours, int absence, int holiday) {
    std::lock_guard lock(personLocks().of(personLockKey(m.who.autoId, m.who.personId)));
    try {
        store::Transaction t(c);
        store::insertAbsenceRowIfMissing(c, m.who, day, shift, dayValue, hours, absence, holiday);
        t.commit();
        return true;
    } catch (const std::exception& e) {
        app::WriteDayLog("A_WorkRecord部门考勤异常：" + QString::fromStdString(e.what()), "ErrorCW.txt");
        return false;
    }
}

QDate dayOf(const store::ScheduleRow& r) {
    const QDate d = QDate::fromString(QString::number(r.dayKey), "yyyyMMdd");
    return d.isValid() ? d : QDate::fromString(r.dayText, "yyyy-MM-dd");
}

std::mutex g_runningMutex;
std::condition_variable g_runningCv;
int g_running = 0;  // guarded by g_runningMutex

}  // namespace

bool runDailyCompletion(db::Connection& c, const CompletionOptions& o) {
    app::WriteDayLog("开始考勤记录补齐", kLog);
    const std::shared_ptr<const ShiftRuleTable> rules = shiftRules();
    bool finished = true;
    try {
        const std::vector<store::ScheduleRow> rows = store::unmarkedScheduleRows(c, dayKey(o.today));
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
            if (i >= 0) {
                const ShiftRule& r = (*rules)[static_cast<std::size_t>(i)];
                if (r.CW_IsWork == 1) {
                    holiday = 1;
                } else {
                    dayValue = r.CW_DayNum;
                    hours = r.CW_HourNum;
                    absence = 1;
                }
            }
            if (row.typeNum == 2) {
                if (row.name != lastKey || lastKey.isEmpty()) {
                    lastKey = row.name;
                    lastFound = store::findPersonByKey(c, o.scene, row.name, &last);
                }
                store::Member m = last;
                if (!lastFound) {
                    // Nobody of that key: a row of its own, told apart by the key.
                    m = store::Member{};
                    m.who.autoId = 0;
                    m.who.personId = row.name;
                }
                if (ensureDayRow(c, m, day, row.shift, dayValue, hours, absence, holiday))
                    store::markScheduleRow(c, row.id);
                else
                    finished = false;
                if (!m.who.address1.isEmpty())
                    CountDepartmentDay(c, day, m.who.address1, holiday == 1, o.scene, m.unit, m.team);
            } else {
                const std::vector<store::Member> members = store::groupMembers(c, o.scene, row.name);
                bool all = true;
                for (const store::Member& m : members) {
                    pause(o.pauseMs);
                    all = ensureDayRow(c, m, day, row.shift, dayValue, hours, absence, holiday) && all;
                }
                if (all) store::markScheduleRow(c, row.id);
                else finished = false;
                if (!members.empty() && !members.front().who.address1.isEmpty()) {
                    const store::Member& m = members.front();
                    CountDepartmentDay(c, day, m.who.address1, holiday == 1, o.scene, m.unit, m.team);
                }
            }
        }
    } catch (const std::exception& e) {
        app::WriteDayLog("开始考勤记录补齐异常" + QString::fromStdString(e.what()), kLog);
        finished = false;
    }
    app::WriteDayLog("开始考勤记录补齐结束", kLog);
    return finished;
}

void MyThread07::start(const QDate& today, int scene, std::function<void(bool finished)> done) {
    {
        std::lock_guard lock(g_runningMutex);
        ++g_running;
    }
    std::thread([today, scene, done = std::move(done)] {
        bool finished = false;
        if (db::Connection* c = db::threadConnection("MyThread07")) finished = runDailyCompletion(*c, {today, scene, 3});
        else app::WriteDayLog(kNoConnection, kLog);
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

struct DailyCompletion::State {
    std::mutex m;
    QDate done;
    bool running = false;
};

DailyCompletion::DailyCompletion() : s_(std::make_shared<State>()) {}

void DailyCompletion::tick(const QDateTime& now, bool connected, int scene) {
    const int hour = now.time().hour();
    if (hour == 0 || hour == 2) return;
    const QDate today = now.date();
    {
        std::lock_guard lock(s_->m);
        if (s_->running || s_->done == today) return;
        if (!connected) {
            app::WriteDayLog(kNoConnection, kLog);
            return;
        }
        s_->running = true;
    }
    MyThread07::start(today, scene, [s = s_, today](bool finished) {
        std::lock_guard lock(s->m);
        s->running = false;
        if (finished) s->done = today;
    });
}

QDate DailyCompletion::doneDay() const {
    std::lock_guard lock(s_->m);
    return s_->done;
}

}  // namespace attendance
