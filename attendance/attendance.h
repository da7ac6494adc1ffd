// The attendance engine: the shift rule table, the entry TimeWorkRecord that
// merges one pass into the person's day row and the department's day row,
// the person look-up that fills a pass's context, and the daily completion
// MyThread07 that writes absence rows for scheduled days without passes.
//
// Threads: every entry takes the caller's own database connection (the
// record thread's, the re-sign pass thread's, the completion thread's, each
// from db::threadConnection). Calls for one person are serialised inside the
// engine, and so are the recomputations of one department's day; the rule
// table is an immutable snapshot that a reload swaps whole.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "attendance/rules.h"

namespace db {
class Connection;
}

namespace attendance {

// ---------------------------------------------------------------------------
// Shift rule table

using ShiftRuleTable = std::vector<ShiftRule>;

// Rebuilds the table from FC_CheckWork (in CW_AutoID order) on `connection`
// and swaps it in whole. On a failure the line "初始化考勤规则失败" + the
// error goes to "InitSoft.txt" and the previous table stays in force.
// Run at start-up after the schema upgrade and after every shift save.
bool InitFC_CheckWork(db::Connection& connection);
// The table in force; a reader keeps its snapshot for a whole pass.
std::shared_ptr<const ShiftRuleTable> shiftRules();
// Replaces the table (tests, and the loader above).
void setShiftRules(ShiftRuleTable rules);

// ---------------------------------------------------------------------------
// The caller's part of a pass (TCheckWorkResult's identity and pass fields)

// Filled by the caller before TimeWorkRecord, by value: the pass-record
// handler fills it for a terminal pass (contextForPass below does exactly
// what the handler needs), the re-sign pass for a supplementary punch.
struct PassContext {
    // Person (FC_person) or, in the construction-site scene, worker
    // (FC_WorkerInfo: WI_AutoId as auto id, code and person id).
    int Per_AutoID = -1;     // -1: nobody (visitor, stranger)
    QString WR_PerCodeID;    // Per_PersonCode
    QString WR_PersonID;     // Per_PersonId
    QString WR_Pername;      // Per_Name / WI_Name
    QString WR_Address1;     // Per_Address1 / WI_PName + WI_TName (department or team key)
    QString WR_Address2;     // Per_Address2 / WI_WorkType
    QString WI_PName, WI_TName;  // workers: participating unit and team
    // Terminal (FC_device / the device table).
    QString Direction;       // Dev_InOut: "入口", "出口" or other
    int DevIsCW = 0;         // Dev_IsCW: 1 = the terminal feeds attendance
    // Pass.
    QString SS_PathPic1;     // snapshot path as stored in FC_InOut
    QString SS_Datetime;     // pass time "yyyy-mm-dd hh:nn:ss"
    qint64 SS_DatetimeInt = 0;  // stored seconds (local time minus 28800)
    int SS_IsSignInt = 0;    // 0 terminal pass; re-sign: the value it sets
    // Scene setting of the installation (Basic/Scene): 1 construction site.
    int Scene = 2;
};

// Merges one pass into the attendance rows. `personKey` is the person id as
// the terminal reported it (WT_Name of the person's own schedule rows),
// `departmentKey` the WR_Address1 (WT_Name of the group rows), `passTime`
// the pass's local date and time. Failures are logged ("ErrorCW.txt"), the
// diagnostic trail goes to "CheckWorkdata.txt"; nothing is returned.
void TimeWorkRecord(db::Connection& connection, const PassContext& context, const QString& personKey,
                    const QString& departmentKey, const QDateTime& passTime);

// What the pass-record handler does for attendance after storing a pass:
// looks the person up (worker by WI_AutoId in scene 1, else FC_person by
// Per_PersonId; a visitor or stranger keeps auto id -1) and the terminal
// (FC_device by Dev_IP: direction and attendance flag), and fills the pass
// fields. `snapshotPath` is the relative snapshot path of the FC_InOut row.
// False only when the look-up itself failed (database error in `error`).
bool contextForPass(db::Connection& connection, const QString& personId, const QString& devIP,
                    const QDateTime& passTime, int scene, PassContext* out, QString* error = nullptr,
                    const QString& snapshotPath = {});
// Step 12 of the handler: the "CheckWorkdata.txt" line ("personId：…未在数据库中",
// "开始考勤：…" or "DevIP：…,非考勤设备") and, for a known person at an
// attendance terminal, TimeWorkRecord.
void attendanceForPass(db::Connection& connection, const PassContext& context, const QString& personId,
                       const QString& devIP, const QDateTime& passTime);

// ---------------------------------------------------------------------------
// Department and team day rows

// Recomputes FC_DepartmentWorkRecord of `departmentName` and `day` from its
// members' day rows. Scene 1: the team of workers WI_PName/WI_TName.
// `accumulated` selects the variant of teams without schedule (expected =
// all workers of the team).
void CountDepartmentDay(db::Connection& connection, const QDate& day, const QString& departmentName, bool holiday,
                        int scene, const QString& teamUnit, const QString& teamName, bool accumulated = false);

// While one lives on a thread, the department and team day recomputations
// that the engine asks for on that thread and connection are collected and
// run once per department and day when it ends: the same rows with fewer
// statements. The record handler wraps each drained batch of passes in one;
// the replay tool wraps a whole file. Nested batches join the outer one.
class DepartmentDayBatch {
public:
    explicit DepartmentDayBatch(db::Connection& connection);
    ~DepartmentDayBatch();
    DepartmentDayBatch(const DepartmentDayBatch&) = delete;
    DepartmentDayBatch& operator=(const DepartmentDayBatch&) = delete;
    // Runs the collected recomputations now.
    void flush();

    struct Request;

private:
    db::Connection& connection_;
    bool outer_ = false;
    std::vector<Request>* pending_ = nullptr;
};

// ---------------------------------------------------------------------------
// Daily completion

// Where the walk's log lines go (text, log file name); empty: the dated log.
using CompletionLog = std::function<void(const QString& text, const QString& file)>;

struct CompletionOptions {
    QDate today;      // rows of days before this are completed
    int scene = 2;
    int pauseMs = 3;  // pause before each schedule row and member
    CompletionLog log;
};
// Walks the unmarked FC_WorkTime rows before `today`, writes an absence row
// for every scheduled person without a day row, recomputes the department
// rows and marks the schedule rows done (WT_IsMark = 1). True when the walk
// finished with every row marked; a failing statement ends it (logged).
bool runDailyCompletion(db::Connection& connection, const CompletionOptions& options);

// The completion thread: it takes its own connection (db::threadConnection)
// and frees itself; `done`, when given, is called on that thread with
// whether the walk finished.
class MyThread07 {
public:
    static void start(const QDate& today, int scene, std::function<void(bool finished)> done = {},
                      CompletionLog log = {});
    // Blocks until no completion thread runs (program end, tests).
    static void waitIdle();
};

// The daily completion as the main window's background tick drives it: at a
// tick outside the hours 00 and 02 a walk of the day starts, one at a time,
// until a walk of that day finished. A walk that failed is tried again after
// 60 s, the wait doubling after each failure up to an hour; a walk that
// finishes ends the back-off. A failure (or a tick without a database) is
// logged when it differs from the last one logged, so a failure that stays
// is logged once.
class DailyCompletion {
public:
    DailyCompletion();
    void tick(const QDateTime& now, bool connected, int scene);
    // The day of the last walk that finished; null before.
    QDate doneDay() const;
    // Walks started so far.
    int walks() const;

private:
    struct State;
    std::shared_ptr<State> s_;  // shared with a running walk's thread
};

}  // namespace attendance
