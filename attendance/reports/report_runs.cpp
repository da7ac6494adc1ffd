// Scratch table leases and the rebuild threads.
#include "attendance/reports/report_runs.h"

#include <QAtomicInt>
#include <mutex>
#include <set>

#include "base/log.h"

namespace reports {

namespace {
// Guards g_held. holdHere, letGoHere and heldHere each lock it for one set operation, so none of
// them may call another while holding it: std::mutex is not recursive.
std::mutex g_mutex;
std::set<QString> g_held;  // tables held by a lease of this program; under g_mutex
QAtomicInt g_serial;

// Tests and claims in one step under the mutex: insert reports false for a name already present,
// so two calls for one table cannot both succeed.
bool holdHere(const QString& table) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_held.insert(table).second;
}
void letGoHere(const QString& table) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_held.erase(table);
}
}  // namespace

// "vq." plus 40 characters of database name plus "." makes at most 44, which leaves 20 for the
// table: FC_WorkRecordTotal, with 18, still fits whole.
QString scratchLockName(const db::ConnectionSpec& spec, const QString& table) {
    // Server lock names hold at most 64 characters.
    return ("vq." + spec.database.left(40) + "." + table).left(64);
}

bool ScratchLease::heldHere(const QString& table) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_held.count(table) > 0;
}

std::shared_ptr<ScratchLease> ScratchLease::take(const db::ConnectionSpec& spec, const QString& table, QString* why) {
    if (!holdHere(table)) {
        if (why) *why = kScratchBusy;
        return nullptr;
    }
    // Made only after the claim succeeded. From here each early return lets the claim go through
    // the destructor; a lease made for a refused table would erase the other run's entry.
    std::shared_ptr<ScratchLease> lease(new ScratchLease(table));
    if (spec.engine != db::Engine::MySql) return lease;
    lease->lockConn_ = std::make_unique<db::Connection>(QString("scratch-lease-%1").arg(g_serial.fetchAndAddOrdered(1)));
    db::Connection& c = *lease->lockConn_;
    if (!c.open(spec)) {
        if (why) *why = c.lastError();
        return nullptr;  // the destructor lets the table go here
    }
    db::Query q(c);
    // Timeout 0 answers at once instead of blocking the caller. The server gives 1 when the lock
    // is granted, 0 when another session has it and NULL on an error, which toInt reads as 0.
    q.setSql("SELECT GET_LOCK(:n, 0)");
    q.bind(":n", scratchLockName(spec, table));
    if (!q.open() || q.eof() || q.value(0).toInt() != 1) {
        if (why) *why = q.lastError().isEmpty() ? QString(kScratchBusy) : q.lastError();
        return nullptr;
    }
    return lease;
}

// The server lock goes first and the local entry last, so a new take here cannot pass holdHere and
// then meet this lease's own server lock.
ScratchLease::~ScratchLease() {
    // Closing the lock's connection ends its server lock with it.
    if (lockConn_) lockConn_->close();
    letGoHere(table_);
}

ScratchRun::ScratchRun(const char* threadName, std::shared_ptr<ScratchLease> lease, Job job)
    : name_(threadName), lease_(std::move(lease)), job_(std::move(job)) {
    setObjectName(threadName);
}

void ScratchRun::run() {
    db::Connection* c = db::threadConnection(name_.constData());
    if (!c) {
        emit ended(RunResult::Failed, "no database connection", 0, 0, 0);
        return;
    }
    const RunResult r = job_(*c, [this](int percent) { emit progress(percent); });
    if (r.status == RunResult::Failed) app::WriteLogFile("考勤统计失败：" + r.error, "ErrorCW.txt");
    // The job has committed or rolled back by now. The connection is released before the end is
    // announced, so a receiver of ended finds the run done with the database.
    db::releaseThreadConnection();
    emit ended(r.status, r.error, r.rowsWritten, r.failedInserts, r.skippedDays);
}

MyThread601::MyThread601(std::shared_ptr<ScratchLease> lease, Where selection, TotalsRange range, int pauseMs)
    : ScratchRun("MyThread601", std::move(lease),
                 [selection = std::move(selection), range = std::move(range), pauseMs](db::Connection& c,
                                                                                        const RunProgress& p) {
                     // The closure owns its selection and range, moved in by the constructor, so
                     // the worker shares neither with the page.
                     return rebuildTotals(c, selection, range, p, pauseMs);
                 }) {}

MonthSheetThread::MonthSheetThread(std::shared_ptr<ScratchLease> lease, SheetKind kind, Where selection)
    : ScratchRun("MonthSheetThread", std::move(lease),
                 [kind, selection = std::move(selection)](db::Connection& c, const RunProgress& p) {
                     return rebuildMonthSheet(c, kind, selection, p);
                 }) {}

MyThread801::MyThread801(std::shared_ptr<ScratchLease> lease, Where selection)
    : ScratchRun("MyThread801", std::move(lease), [selection = std::move(selection)](db::Connection& c,
                                                                                   const RunProgress& p) {
          return rebuildDepartmentMonth(c, selection, p);
      }) {}

}  // namespace reports
