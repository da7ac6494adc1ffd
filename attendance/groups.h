// Department and work-team scheduling: the group list with its filter and
// marks, the department tree below a department, the commands on the
// marked groups (normal shift of a day, deleting it, clearing cycles from a
// day on, deleting whole schedules) and the cycle run over a date range
// with its worker thread.
//
// Scene 1 (construction site) schedules work teams (owner key PU_Name +
// TI_Name, number TI_AutoId), every other scene departments (OS_Address1,
// OS_AutoId). Every condition carries bound values.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>
#include <vector>

namespace db {
class Connection;
struct ConnectionSpec;
}

namespace attendance {

struct Group {
    QString key;      // owner key of the schedule rows
    int number = -1;  // OS_AutoId / TI_AutoId
};

// A list load's condition: the node's departments (the node and the
// departments one level below it), or scene 1 the unit; `ungrouped` lists
// OS_UpperID = -2 instead; `scheduled` -1 any, 1 flag 1, 0 flag not 1.
struct GroupCondition {
    QStringList names;  // departments; empty: no name condition
    int unitId = -1;    // scene 1: PU_AutoId; -1 all teams
    bool ungrouped = false;
    int scheduled = -1;
};
struct GroupRow {
    int id = 0;
    QString name;  // OS_Address1 / TI_Name
    Group group;
    QString endDate;
    bool marked = false;
};
bool listGroups(db::Connection& c, int scene, const GroupCondition& cond, std::vector<GroupRow>* out);
// Every mark of the group table to 0 (each list load does it first).
bool clearGroupMarks(db::Connection& c, int scene);
// Marks or unmarks the rows of these keys (mark-all: the rows listed).
bool setGroupMarks(db::Connection& c, int scene, const std::vector<int>& ids, bool on);
// The marked groups (mark <> 0) in list order.
std::vector<Group> markedGroups(db::Connection& c, int scene);

// The department of that name and the departments one level below it (the
// tree's node condition), ordered by OS_Lev, OS_Address1.
std::vector<Group> nodeDepartments(db::Connection& c, const QString& name);
// The department and every department below it, at any depth, ordered by
// OS_Lev, OS_Address1.
std::vector<Group> subtreeDepartments(db::Connection& c, const QString& name);

// ---------------------------------------------------------------------------
// Commands on the marked groups (UI thread). `todayKey` dates the
// schedule-end recompute.

// Sets the normal shift of the day for each group (sub-department switch:
// also the departments one level below). True when the first group's day
// already had a cycle shift (the clicked cell shows kind 3). `error`, when
// given, gets the logged text of the first save that failed (else empty).
bool setNormalShiftForGroups(db::Connection& c, int scene, const std::vector<Group>& groups, bool subDepartments,
                             const QString& abbreviation, int dayKey, int todayKey, QString* error = nullptr);
// Deletes the normal shift of the day for each group; the result of the
// last group's row decides the clicked cell.
bool deleteNormalShiftForGroups(db::Connection& c, int scene, const std::vector<Group>& groups, int dayKey,
                                int todayKey, QString* keptCycleShift);
// Clears the cycles from the day on for each group.
bool clearCyclesForGroups(db::Connection& c, int scene, const std::vector<Group>& groups, int dayKey, int todayKey);
// Deletes every schedule row of each group (sub-department switch: also of
// every department below) and clears its schedule-end fields, one
// transaction per group: a group that fails keeps both. True only when
// every group succeeded.
bool deleteAllSchedulesForGroups(db::Connection& c, int scene, const std::vector<Group>& groups,
                                 bool subDepartments);

// ---------------------------------------------------------------------------
// The cycle run

struct CycleRunInputs {
    int scene = 2;
    QString cycleName;
    int startPosition = 0;  // 0 = first entry
    QDate start, end;
    bool subDepartments = false;
    std::vector<Group> groups;  // the marked groups, copied when the run starts
    int todayKey = 0;
};

// D: whole days between start and end, 1 when they are the same day.
int runDayCount(const QDate& start, const QDate& end);
// Bar after day n (from 0) of group i of N: (n + D i + 1) 100 div (D N),
// never above 100.
int runPercent(int n, int days, int i, int groups);

// What the run reports: the group being laid and the bar.
using RunProgress = std::function<void(const QString& label, int percent)>;
// Lays the cycle for each group and recomputes its schedule-end fields from
// its rows. Returns the number of rows written.
int runGroupCycles(db::Connection& c, const CycleRunInputs& in, const RunProgress& progress);

// The run on a thread of its own with its own connection (the department
// job MyThread52 and the team job MyThread52_1 of the page). Progress goes
// out as queued signals, only when the label or the per cent changes.
// Owned by the UI thread; the worker touches nothing but its copy of the
// inputs and its connection.
class GroupCycleThread : public QThread {
    Q_OBJECT
public:
    explicit GroupCycleThread(CycleRunInputs inputs, QObject* parent = nullptr);
    int rowsWritten() const { return rows_.load(); }

signals:
    void progress(const QString& label, int percent);

protected:
    void run() override;

private:
    const CycleRunInputs in_;
    std::atomic<int> rows_{0};
};

// A page job that may outlive the page that started it (the hub frees a page
// at once on a switch): the job has no parent and deletes itself when it
// ends; the ones still running when the application object goes are waited
// for then. UI thread.
void keepUntilFinished(QThread* job);
// Page jobs started and not yet ended.
int runningPageJobs();
// Makes `spec` the settings worker connections open (unless they are
// already), so that a page's job works on the page's own database.
void shareSpecForJobs(const db::ConnectionSpec& spec);

}  // namespace attendance
