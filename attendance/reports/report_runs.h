// Runs that rebuild a scratch table on a worker thread, and the lease that
// keeps one run alone on its table: from the delete until the page has shown
// page 1 (or, when the page went first, until the run has ended), in this
// program and, on MariaDB, at every other workstation (a named server lock).
#pragma once

#include <QString>
#include <QThread>
#include <functional>
#include <memory>

#include "attendance/reports/report_sheets.h"
#include "db/connection.h"

namespace reports {

// Why a run was refused: another run holds its table.
inline constexpr const char* kScratchBusy = "其他考勤统计正在进行，请稍后再试";

// UI thread: made, held and let go there. Taking it opens, on MariaDB, a
// connection of its own that holds the server lock while the lease lives.
class ScratchLease {
public:
    // The lease of `table`, or null (with the reason in `*why`) when another
    // run holds it, here or at another workstation.
    static std::shared_ptr<ScratchLease> take(const db::ConnectionSpec& spec, const QString& table, QString* why);
    ~ScratchLease();
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    const QString& table() const { return table_; }
    // Whether a run of this program holds the table now.
    static bool heldHere(const QString& table);

private:
    explicit ScratchLease(QString table) : table_(std::move(table)) {}
    QString table_;
    std::unique_ptr<db::Connection> lockConn_;
};

// The server lock's name of a table of that database (MariaDB).
QString scratchLockName(const db::ConnectionSpec& spec, const QString& table);

// A rebuild on its own thread with its own connection (db::threadConnection),
// owned by the UI thread. It touches no widget: its progress and its end go
// out as queued signals. It keeps its lease until it is deleted.
class ScratchRun : public QThread {
    Q_OBJECT
public:
    using Job = std::function<RunResult(db::Connection&, const RunProgress&)>;
    ScratchRun(const char* threadName, std::shared_ptr<ScratchLease> lease, Job job);

signals:
    void progress(int percent);
    // status: RunResult::Status.
    void ended(int status, const QString& error, int rowsWritten, int failedInserts, int skippedDays);

protected:
    void run() override;

private:
    const QByteArray name_;
    std::shared_ptr<ScratchLease> lease_;
    const Job job_;
};

// The totals rebuild of the per-person totals page.
class MyThread601 : public ScratchRun {
    Q_OBJECT
public:
    MyThread601(std::shared_ptr<ScratchLease> lease, Where selection, TotalsRange range, int pauseMs = 5);
};

// The person sheets' rebuild (times, symbols or hours).
class MonthSheetThread : public ScratchRun {
    Q_OBJECT
public:
    MonthSheetThread(std::shared_ptr<ScratchLease> lease, SheetKind kind, Where selection);
};

// The department sheet's rebuild.
class MyThread801 : public ScratchRun {
    Q_OBJECT
public:
    MyThread801(std::shared_ptr<ScratchLease> lease, Where selection);
};

}  // namespace reports
