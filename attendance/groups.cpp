// Department and team scheduling: group list, marks, tree below a
// department, the schedule commands and the cycle run.
#include "attendance/groups.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <map>
#include <set>

#include "attendance/schedule.h"
#include "base/log.h"
#include "attendance/sql_internal.h"
#include "attendance/store.h"
#include "db/connection.h"

namespace attendance {

namespace {

// Reads, marks and schedules groups: work teams in FC_TeamInfo for scene 1, departments in
// FC_OrganizationalStructure otherwise. The marks live in those tables; markedGroups turns them
// into Group values whose key owns the rows in FC_WorkTime. The commands walk such a list, widen a
// department to those below it where asked, change the rows and then bring the group's end fields
// in line. runGroupCycles does this over a date range, and GroupCycleThread runs it on a
// connection of its own. The last part tracks page jobs so that they can end after their page is
// gone.
bool teams(int scene) { return scene == 1; }

// listGroups and markedGroups append their WHERE to this and read the columns by index, so the
// column order is fixed. The LEFT JOIN keeps a team that has no unit; its PU_Name is then NULL and
// reads as an empty string.
constexpr const char* kTeamSelect =
    "SELECT t.TI_AutoId, t.TI_Name, p.PU_Name, t.TI_LastCWData, t.TI_Select FROM FC_TeamInfo t "
    "LEFT JOIN FC_ParticipatingUnits p ON p.PU_AutoId = t.PU_AutoId";

struct Department {
    int id, lev, upper;
    QString name;
};
// Loads the whole table in one query, so the walk down the tree needs no query per level. A failed
// query gives an empty list, the same as an empty table.
std::vector<Department> allDepartments(db::Connection& c) {
    std::vector<Department> out;
    QSqlQuery q(c.database());
    if (!run(q, "SELECT OS_AutoId, OS_Lev, OS_UpperID, OS_Address1 FROM FC_OrganizationalStructure "
                "ORDER BY OS_Lev, OS_Address1, OS_AutoId",
             {}))
        return out;
    while (q.next()) out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString()});
    return out;
}

// Depth 1: the department and its direct children; depth < 0: all below.
std::vector<Group> departmentsBelow(db::Connection& c, const QString& name, int depth) {
    const std::vector<Department> all = allDepartments(c);
    std::set<int> in;
    std::vector<int> frontier;
    // Stops at the first match in OS_Lev order, so of two departments with the same name the one
    // with the lower OS_Lev is the root. Without a match the frontier stays empty and so does the
    // result.
    for (const Department& d : all)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) {
            in.insert(d.id);
            frontier.push_back(d.id);
            break;
        }
    // Goes down one level per pass. With 1 above 2 above 3 and a start at 1, depth 1 gives {1, 2}
    // and depth -1 gives {1, 2, 3}.
    for (int level = 0; !frontier.empty() && (depth < 0 || level < depth); ++level) {
        std::vector<int> next;
        // Parent ids of 0 or below, such as the -2 of ungrouped departments, link to nothing. The
        // check against the set takes each id once, which also ends the walk when parent links
        // form a ring.
        for (const Department& d : all)
            if (d.upper > 0 && !in.count(d.id) && std::find(frontier.begin(), frontier.end(), d.upper) != frontier.end()) {
                in.insert(d.id);
                next.push_back(d.id);
            }
        frontier = std::move(next);
    }
    // Filters the full list again instead of using the order of discovery, so the result keeps the
    // OS_Lev, OS_Address1 order of the query.
    std::vector<Group> out;
    for (const Department& d : all)
        if (in.count(d.id)) out.push_back({d.name, d.id});
    return out;
}

// To be called after the group's rows have changed. A team is addressed by key and number, a
// department by its name alone.
void endOf(db::Connection& c, int scene, const Group& g, int todayKey) {
    if (teams(scene)) UpdateTeamScheduleEnd(c, g.key, g.number, todayKey);
    else UpdateDepartmentScheduleEnd(c, g.key, todayKey);
}

}  // namespace

bool listGroups(db::Connection& c, int scene, const GroupCondition& cond, std::vector<GroupRow>* out) {
    // Cleared before the query, so a failed load leaves an empty list and not the previous one.
    out->clear();
    QString sql;
    QVariantList v;
    if (teams(scene)) {
        // The always true condition lets each later filter be appended with AND. Values go into v
        // in the order of their question marks.
        sql = QString(kTeamSelect) + " WHERE 1 = 1";
        if (cond.unitId >= 0) {
            sql += " AND t.PU_AutoId = ?";
            v << cond.unitId;
        }
        // A flag that was never set is NULL, which no comparison matches, so the unscheduled
        // filter has to ask for NULL explicitly.
        if (cond.scheduled == 1) sql += " AND t.TI_IsWork = 1";
        else if (cond.scheduled == 0) sql += " AND (t.TI_IsWork = 0 OR t.TI_IsWork IS NULL)";
        sql += " ORDER BY t.TI_Name, t.TI_AutoId";
    } else {
        sql = "SELECT OS_AutoId, OS_Address1, OS_LastCWData, OS_Check FROM FC_OrganizationalStructure WHERE 1 = 1";
        // The ungrouped filter wins over the names: when it is set, cond.names is not looked at.
        if (cond.ungrouped) {
            sql += " AND OS_UpperID = -2";
        } else if (!cond.names.isEmpty()) {
            QStringList ors;
            for (const QString& n : cond.names) {
                ors << "OS_Address1 = ?";
                v << n;
            }
            // The brackets hold the names together. Without them a following AND OS_IsWork = 1
            // would bind to the last name only.
            sql += " AND (" + ors.join(" OR ") + ")";
        }
        if (cond.scheduled == 1) sql += " AND OS_IsWork = 1";
        else if (cond.scheduled == 0) sql += " AND (OS_IsWork <> 1 OR OS_IsWork IS NULL)";
        sql += " ORDER BY OS_Lev, OS_Address1, OS_AutoId";
    }
    QSqlQuery q(c.database());
    if (!run(q, sql, v)) return false;
    while (q.next()) {
        GroupRow r;
        r.id = q.value(0).toInt();
        r.name = q.value(1).toString();
        if (teams(scene)) {
            // The owner key is unit name and team name joined without a separator: unit "North"
            // and team "Crew1" give "NorthCrew1", while r.name stays "Crew1". markedGroups has to
            // build the key the same way, or the schedule rows would not be found.
            r.group = {q.value(2).toString() + r.name, r.id};
            r.endDate = q.value(3).toString();
            r.marked = q.value(4).toInt() != 0;
        } else {
            r.group = {r.name, r.id};
            r.endDate = q.value(2).toString();
            r.marked = q.value(3).toInt() != 0;
        }
        out->push_back(r);
    }
    return true;
}

bool clearGroupMarks(db::Connection& c, int scene) {
    QSqlQuery q(c.database());
    return run(q, teams(scene) ? "UPDATE FC_TeamInfo SET TI_Select = 0" : "UPDATE FC_OrganizationalStructure SET OS_Check = 0",
               {});
}

// Prepares the statement once and runs it per id. The first failing id ends the loop with false;
// the ids before it have already been updated. An empty list changes nothing and returns true.
bool setGroupMarks(db::Connection& c, int scene, const std::vector<int>& ids, bool on) {
    QSqlQuery q(c.database());
    if (!q.prepare(teams(scene) ? "UPDATE FC_TeamInfo SET TI_Select = ? WHERE TI_AutoId = ?"
                                : "UPDATE FC_OrganizationalStructure SET OS_Check = ? WHERE OS_AutoId = ?"))
        return false;
    // The set value depends on the database engine. The queries that read marks test <> 0, so they
    // do not rely on it being 1.
    const QVariant mark = on ? db::flagValue(c.engine(), true) : QVariant(0);
    for (int id : ids) {
        q.bindValue(0, mark);
        q.bindValue(1, id);
        if (!q.exec()) return false;
    }
    return true;
}

std::vector<Group> markedGroups(db::Connection& c, int scene) {
    std::vector<Group> out;
    QSqlQuery q(c.database());
    const bool ok =
        teams(scene)
            ? run(q, QString(kTeamSelect) + " WHERE t.TI_Select <> 0 ORDER BY t.TI_Name, t.TI_AutoId", {})
            : run(q, "SELECT OS_AutoId, OS_Address1 FROM FC_OrganizationalStructure WHERE OS_Check <> 0 "
                     "ORDER BY OS_Lev, OS_Address1, OS_AutoId",
                  {});
    // A failed query returns an empty list, which callers cannot tell from nothing being marked.
    if (!ok) return out;
    while (q.next()) {
        if (teams(scene)) out.push_back({q.value(2).toString() + q.value(1).toString(), q.value(0).toInt()});
        else out.push_back({q.value(1).toString(), q.value(0).toInt()});
    }
    return out;
}

std::vector<Group> nodeDepartments(db::Connection& c, const QString& name) { return departmentsBelow(c, name, 1); }
std::vector<Group> subtreeDepartments(db::Connection& c, const QString& name) {
    return departmentsBelow(c, name, -1);
}

bool setNormalShiftForGroups(db::Connection& c, int scene, const std::vector<Group>& groups, bool subDepartments,
                             const QString& abbreviation, int dayKey, int todayKey, QString* error) {
    const ScheduleVariant v = departmentVariant();
    if (error) error->clear();
    const QString dateText = dayKeyText(dayKey);
    bool kind3 = false;
    bool first = true;
    for (const Group& marked : groups) {
        // Has to be read before the first save, because the result describes the day as it was. It
        // looks at the first marked group itself, not at the departments below it.
        if (first) kind3 = ReadShiftDay(c, marked.key, dayKey);
        first = false;
        // Teams have no tree, so the switch has no effect for them. A department that is marked
        // and also lies directly below another marked one is handled twice, with the same values.
        const std::vector<Group> each =
            !teams(scene) && subDepartments ? nodeDepartments(c, marked.key) : std::vector<Group>{marked};
        for (const Group& g : each) {
            QString why;
            // The save comes first in the condition, so it runs whether or not the caller wants
            // the text. Only the first failure is kept; the loop goes on with the next group.
            if (!SaveShiftDay(c, v, g.key, QString(""), abbreviation, g.number, dateText, dayKey, &why) && error &&
                error->isEmpty())
                *error = why;
            endOf(c, scene, g, todayKey);
        }
    }
    return kind3;
}

bool deleteNormalShiftForGroups(db::Connection& c, int scene, const std::vector<Group>& groups, int dayKey,
                                int todayKey, QString* keptCycleShift) {
    bool ok = true;
    if (keptCycleShift) keptCycleShift->clear();
    for (const Group& g : groups) {
        const DeletedDay d = DeleteShiftDay(c, g.key, dayKey);
        ok = ok && d.ok;
        // A group without a row for the day leaves the earlier value alone, so the value comes
        // from the last group that had one.
        if (keptCycleShift && d.found) *keptCycleShift = d.keptCycleShift;
        endOf(c, scene, g, todayKey);
    }
    return ok;
}

bool clearCyclesForGroups(db::Connection& c, int scene, const std::vector<Group>& groups, int dayKey, int todayKey) {
    bool ok = true;
    for (const Group& g : groups) {
        // The call stands left of the &&, so it still runs for the remaining groups after one has
        // failed.
        ok = ClearCyclesFrom(c, departmentVariant(), g.key, dayKey) && ok;
        endOf(c, scene, g, todayKey);
    }
    return ok;
}

bool deleteAllSchedulesForGroups(db::Connection& c, int scene, const std::vector<Group>& groups,
                                 bool subDepartments) {
    bool ok = true;
    for (const Group& marked : groups) {
        // Takes departments at any depth, whereas setNormalShiftForGroups goes one level down.
        const std::vector<Group> each =
            !teams(scene) && subDepartments ? subtreeDepartments(c, marked.key) : std::vector<Group>{marked};
        // Per group the rows and the end fields go together, or neither.
        for (const Group& g : each) {
            // The end fields are set directly instead of through endOf, since no row is left to
            // derive them from. The try sits inside the loop, so an exception costs this group its
            // commit and the next one still gets its turn.
            try {
                store::Transaction t(c);
                QSqlQuery d(c.database());
                QSqlQuery u(c.database());
                if (run(d, "DELETE FROM FC_WorkTime WHERE WT_Name = ?", {g.key}) &&
                    (teams(scene) ? run(u, "UPDATE FC_TeamInfo SET TI_IsWork = 0, TI_LastCWData = ? WHERE TI_AutoId = ?",
                                        {QString(""), g.number})
                                  : run(u,
                                        "UPDATE FC_OrganizationalStructure SET OS_IsWork = 0, OS_LastCWData = ? "
                                        "WHERE OS_Address1 = ?",
                                        {QString(""), g.key})))
                    t.commit();
                else
                    ok = false;
            } catch (const std::exception&) {
                ok = false;
            }
        }
    }
    return ok;
}

// The end day itself is not counted: 1 to 10 March gives 9. The same day, or an end before the
// start, gives 1, which keeps the divisor in runPercent above zero.
int runDayCount(const QDate& start, const QDate& end) {
    const qint64 d = start.daysTo(end);
    return d < 1 ? 1 : static_cast<int>(d);
}

int runPercent(int n, int days, int i, int groups) {
    if (days <= 0 || groups <= 0) return 100;
    // Day 4 of group 1 with 10 days and 2 groups gives (4 + 10 + 1) * 100 / 20 = 75. The 64-bit
    // arithmetic keeps long runs from overflowing before the division.
    const qint64 p = (static_cast<qint64>(n) + static_cast<qint64>(days) * i + 1) * 100 /
                     (static_cast<qint64>(days) * groups);
    return p > 100 ? 100 : static_cast<int>(p);
}

int runGroupCycles(db::Connection& c, const CycleRunInputs& in, const RunProgress& progress) {
    const int days = runDayCount(in.start, in.end);
    // Packs the date into one number, 5 March 2024 becoming 20240305, so that keys compare in
    // calendar order.
    const int firstKey = in.start.year() * 10000 + in.start.month() * 100 + in.start.day();
    const int lastKey = in.end.year() * 10000 + in.end.month() * 100 + in.end.day();
    const ScheduleVariant v = departmentVariant();
    int rows = 0;
    const OwnerKind kind = teams(in.scene) ? OwnerKind::Team : OwnerKind::Department;
    for (const Group& marked : in.groups) {
        const std::vector<Group> each = !teams(in.scene) && in.subDepartments ? subtreeDepartments(c, marked.key)
                                                                              : std::vector<Group>{marked};
        const int n = static_cast<int>(each.size());
        for (int i = 0; i < n; ++i) {
            const Group& g = each[i];
            const QString label = QStringLiteral("当前排班部门：") + g.key;
            // Day -1 stands for before the first day: for the first group it gives (-1 + 0 + 1) *
            // 100, so 0. i and n count within the current marked group's list, so the per cent is
            // relative to that list.
            if (progress) progress(label, runPercent(-1, days, i, n));
            const LayResult r = LayCycleRange(c, v, kind, g.key, g.number, firstKey, lastKey, in.cycleName,
                                              in.startPosition, [&](int day) {
                                                  if (progress) progress(label, runPercent(day, days, i, n));
                                              });
            rows += r.daysWritten;
            // The end fields follow the rows: a run that wrote nothing
            // leaves no "已排班".
            endOf(c, in.scene, g, in.todayKey);
        }
    }
    if (progress) progress(QString(), 100);
    return rows;
}

GroupCycleThread::GroupCycleThread(CycleRunInputs inputs, QObject* parent)
    : QThread(parent), in_(std::move(inputs)) {
    setObjectName("GroupCycleThread");
}

void GroupCycleThread::run() {
    // A Qt database connection may be used only in the thread that created it, so the worker opens
    // its own here and releases it as its last step. Without one, rows_ stays 0.
    db::Connection* c = db::threadConnection("GroupCycleThread");
    if (!c) {
        app::WriteLogFile("排班失败：no database connection", "ErrorCW.txt");
        return;
    }
    QString lastLabel;
    int lastPercent = -1;
    rows_ = runGroupCycles(*c, in_, [&](const QString& label, int percent) {
        if (label == lastLabel && percent == lastPercent) return;
        // The closing report has an empty label and 100. It is dropped when the bar already stands
        // at 100, so the last group's label is not replaced by an empty one.
        if (percent == lastPercent && label.isEmpty()) return;
        lastLabel = label;
        lastPercent = percent;
        emit progress(label, percent);
    });
    db::releaseThreadConnection();
}

namespace {

// Child of the application object: its end waits for the jobs left.
class JobKeeper : public QObject {
public:
    using QObject::QObject;
    // Runs when the application object deletes its children. Destroying a QThread that is still
    // running aborts the program, hence the wait before the delete. Jobs that have already deleted
    // themselves read as null and are skipped.
    ~JobKeeper() override {
        for (const QPointer<QThread>& j : jobs)
            if (j) {
                j->wait();
                delete j.data();
            }
    }
    std::vector<QPointer<QThread>> jobs;
};

// The application object owns the keeper, so the static is a QPointer that turns null with it.
// Without an application object the result is null, and callers have to check for that.
JobKeeper* keeper() {
    static QPointer<JobKeeper> k;
    if (!k && QCoreApplication::instance()) k = new JobKeeper(QCoreApplication::instance());
    return k.data();
}

}  // namespace

void keepUntilFinished(QThread* job) {
    // Detached from its parent first, as a page being destroyed would otherwise delete the running
    // thread with its other children.
    job->setParent(nullptr);
    QObject::connect(job, &QThread::finished, job, &QObject::deleteLater);
    if (JobKeeper* k = keeper()) {
        // Drops the entries of jobs that are gone, so the list does not grow with each job
        // started.
        std::erase_if(k->jobs, [](const QPointer<QThread>& j) { return j.isNull(); });
        k->jobs.emplace_back(job);
    }
}

void shareSpecForJobs(const db::ConnectionSpec& s) {
    if (db::hasSharedSpec()) {
        const db::ConnectionSpec o = db::sharedSpec();
        // A field that matters for connecting has to be part of this comparison; otherwise a
        // change in it alone would not reach the workers.
        if (o.engine == s.engine && o.file == s.file && o.host == s.host && o.port == s.port &&
            o.database == s.database && o.user == s.user && o.password == s.password)
            return;
    }
    db::setSharedSpec(s);
}

int runningPageJobs() {
    JobKeeper* k = keeper();
    if (!k) return 0;
    int n = 0;
    // A finished job that still waits for its deferred deletion is not counted; one handed over
    // but not yet started is.
    for (const QPointer<QThread>& j : k->jobs)
        if (j && !j->isFinished()) ++n;
    return n;
}

}  // namespace attendance
