// Person scheduling: the persons (workers in scene 1) listed by tree node,
// name and schedule state with paging and marks in their own table, their
// month over their group's, and the commands on the marked persons — a
// normal shift of a day, a cycle over a range, cycles cleared from a day,
// the normal shift of a day deleted, whole schedules deleted — with the
// three threaded ones on a worker of their own.
//
// Scene 1 lists FC_WorkerInfo (person key WI_AutoId as text, group key
// WI_PName + WI_TName), every other scene FC_person (Per_PersonId,
// Per_Address1). Every condition carries bound values.
#pragma once

#include <QDate>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <vector>

#include "attendance/calendar.h"
#include "attendance/reports/report_frame.h"
#include "attendance/reports/report_tree.h"

namespace db {
class Connection;
}

namespace attendance {

// The list's table, key, mark, name and order (key last) by scene.
const reports::Member& personMember(int scene);

// Columns of the person table by scene.
struct PersonColumns {
    QString key, personKey, name, group1, group2, mark, flag, end, photo;
};
const PersonColumns& personColumns(int scene);

// The condition of a tree node: scene 1 project none, unit its workers,
// team the team's workers of that unit; other scenes the persons of the
// node and of every node below it.
reports::Where personTreeFilter(int scene, const reports::ReportTree& tree, int item);
// "已排班" (scheduled 1), "未排班" (0: flag 0 or empty), or any (-1), with
// the tree filter when there is one.
reports::Where personStateFilter(int scene, const reports::Where& tree, int scheduled);
// Display name contains `text` (no tree filter); empty text: everybody.
reports::Where personNameFilter(int scene, const QString& text);

// Number of marked rows of the scene's table; 0 when the count fails.
int CountSelectedPersons(db::Connection& c, int scene);
// Every mark of the scene's table to 0.
bool clearPersonMarks(db::Connection& c, int scene);

struct MarkedPerson {
    QString key;      // schedule row name
    int number = 0;   // Per_AutoId / WI_AutoId
    QString name;     // display name
    QString group;    // group key
};
// The marked persons in list order; empty on a failure.
std::vector<MarkedPerson> markedPersons(db::Connection& c, int scene);

// The month's rows of a person: the group's rows first, then the person's
// own, so that a day holding both shows the person's.
std::vector<OwnerDay> personDays(db::Connection& c, const QString& groupKey, const QString& personKey, int firstKey,
                                 int lastKey);

// A stored photo path as a file inside `folder` ('\' read as '/'), or ""
// when it is empty or leaves the folder (absolute, "..").
QString photoInFolder(const QString& folder, const QString& stored);

// ---------------------------------------------------------------------------
// Commands (any thread, the caller's connection). `todayKey` dates the
// schedule-end recompute; progress goes out after each person.

using PersonProgress = std::function<void(const QString& label, int percent)>;

// Normal shift of the day for each person. True when the first person's
// day already held a cycle shift (the clicked cell shows kind 3). `error`,
// when given, gets the logged text of the first save that failed (else
// empty).
bool setNormalShiftForPersons(db::Connection& c, int scene, const std::vector<MarkedPerson>& persons,
                              const QString& abbreviation, int dayKey, int todayKey,
                              const PersonProgress& progress = {}, QString* error = nullptr);
// Removes the normal shift of the day for each person, then every row of
// that day left without either shift (whoever owns it). False when a
// statement failed.
bool deleteNormalShiftForPersons(db::Connection& c, int scene, const std::vector<MarkedPerson>& persons, int dayKey,
                                 int todayKey);
// Cycles cleared from the day on for each person.
bool clearCyclesForPersons(db::Connection& c, int scene, const std::vector<MarkedPerson>& persons, int dayKey,
                           int todayKey, const PersonProgress& progress = {});
// Every row of each person deleted and the end fields cleared, one
// transaction per person: a person that fails keeps both.
bool deleteAllSchedulesForPersons(db::Connection& c, int scene, const std::vector<MarkedPerson>& persons);

struct PersonCycleInputs {
    int scene = 2;
    QString cycleName;
    int startPosition = 0;  // 0 = first entry
    QDate start, end;       // the first day laid is `start`
    std::vector<MarkedPerson> persons;
    int todayKey = 0;
    int pauseMs = 5;  // before each person
};
// Lays the cycle for each person and recomputes the end fields from the
// rows. Returns the number of rows written.
int layCycleForPersons(db::Connection& c, const PersonCycleInputs& in, const PersonProgress& progress = {});

// ---------------------------------------------------------------------------
// The threaded commands: the normal shift, the cycle and the cycle clear,
// each on a thread of its own with its own connection, on a copy of the
// inputs taken when it starts. Progress goes out as queued signals (label
// and per cent only when they change). Owned by the UI thread; start it
// through keepUntilFinished so that it may outlive the page.
class PersonScheduleJob : public QThread {
    Q_OBJECT
public:
    enum Kind { NormalShift, Cycle, ClearCycles };
    PersonScheduleJob(Kind kind, PersonCycleInputs inputs, QString abbreviation = {}, int dayKey = 0,
                      QObject* parent = nullptr);
    Kind kind() const { return kind_; }
    int rowsWritten() const { return rows_.load(); }

signals:
    void progress(const QString& label, int percent);
    // Normal shift: the first person's day held a cycle shift.
    void firstDayHadCycle();
    // Normal shift: a save failed, with its logged text.
    void normalShiftFailed(const QString& error);

protected:
    void run() override;

private:
    const Kind kind_;
    const PersonCycleInputs in_;
    const QString abbreviation_;
    const int dayKey_;
    std::atomic<int> rows_{0};
};

}  // namespace attendance
