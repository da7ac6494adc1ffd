// Person scheduling: list conditions, marks, the person's month and the
// commands on the marked persons.
#include "attendance/person_schedule.h"

#include <QSqlQuery>
#include <QVariant>

#include "attendance/groups.h"
#include "attendance/schedule.h"
#include "attendance/sql_internal.h"
#include "attendance/store.h"
#include "base/log.h"
#include "base/paths.h"
#include "db/connection.h"

namespace attendance {

namespace {

// Schedules single persons, who are workers in FC_WorkerInfo for scene 1 and rows of FC_person
// otherwise. personColumns and personMember supply the table and column names from which the
// filters, the mark queries and the updates are built, so one set of functions serves both tables.
// markedPersons reads the marks into a list; the commands change each person's rows in FC_WorkTime
// and then the end fields in the person's table. PersonScheduleJob runs three of these commands on
// a worker thread with its own connection and passes their progress on as signals.
bool workers(int scene) { return scene == 1; }

// Has to follow the change of the person's rows. Both tables are addressed by the owner key alone.
void endOf(db::Connection& c, int scene, const MarkedPerson& p, int todayKey) {
    if (workers(scene)) UpdateWorkerScheduleEnd(c, p.key, todayKey);
    else UpdatePersonScheduleEnd(c, p.key, todayKey);
}

// Counts person i as done: of 3 persons the first gives 33 and the last 100. An empty list gives
// 100 instead of dividing by zero.
int percentOf(std::size_t i, std::size_t n) { return n == 0 ? 100 : static_cast<int>((i + 1) * 100 / n); }

}  // namespace

// The initialisers are positional, so their order has to follow the struct's members. WI_AutoId
// takes both of the first two places because a worker's schedule rows are owned by the auto id,
// whereas a person's are owned by Per_PersonId. The returned reference stays valid for the whole
// run of the program.
const PersonColumns& personColumns(int scene) {
    static const PersonColumns persons{"Per_AutoId",  "Per_PersonId", "Per_Name",   "Per_Address1", "",
                                       "Per_Check",   "Per_IsCW",     "Per_EndTime", "Per_PathPic1"};
    static const PersonColumns workerCols{"WI_AutoId", "WI_AutoId", "WI_Name",    "WI_PName",  "WI_TName",
                                          "WI_Select", "WI_ISCW",   "WI_EndTime", "WI_FacePath"};
    return workers(scene) ? workerCols : persons;
}

// The mark column has to be the same as in personColumns: marks are cleared through this
// description but counted and read through the other.
const reports::Member& personMember(int scene) {
    static const reports::Member persons{0, "FC_person", "Per_AutoId", "Per_Check", "Per_Name",
                                         "Per_Address1 DESC, Per_PersonCode DESC",
                                         "Per_Address1 DESC, Per_PersonCode DESC",
                                         {"人员排班", "Staff scheduling"},
                                         {"请先选择人员", "Please mark the persons first"},
                                         false, {}};
    static const reports::Member workerMember{0, "FC_WorkerInfo", "WI_AutoId", "WI_Select", "WI_Name",
                                              "WI_PName DESC, WI_TName DESC", "WI_PName DESC, WI_TName DESC",
                                              {"人员排班", "Staff scheduling"},
                                              {"请先选择人员", "Please mark the persons first"},
                                              false, {}};
    return workers(scene) ? workerMember : persons;
}

reports::Where personTreeFilter(int scene, const reports::ReportTree& tree, int item) {
    reports::Where w;
    // Checked before the list is indexed. An item outside it, such as -1 for no selection, gives
    // an empty condition.
    if (item < 0 || item >= static_cast<int>(tree.items.size())) return w;
    const reports::TreeItem& it = tree.items[static_cast<std::size_t>(item)];
    if (!workers(scene)) return reports::SelectPerAddress(tree, item, "Per_Address1");
    if (it.kind == reports::TreeItem::Company) {
        w.add("WI_PName = ?", {it.name});
    } else if (it.kind == reports::TreeItem::Team && it.parent >= 0) {
        // A team is matched together with its company, since two companies may use the same team
        // name. A team item without a parent adds no condition.
        w.add("WI_TName = ? AND WI_PName = ?", {it.name, tree.items[static_cast<std::size_t>(it.parent)].name});
    }
    return w;  // the project: every worker
}

// A state of 1 asks for the flag, 0 also accepts a flag that is still NULL, and other values add
// no state condition. The tree's condition is added in each case.
reports::Where personStateFilter(int scene, const reports::Where& tree, int scheduled) {
    reports::Where w;
    const QString flag = personColumns(scene).flag;
    if (scheduled == 1) w.add(flag + " = 1");
    else if (scheduled == 0) w.add(flag + " = 0 OR " + flag + " IS NULL");
    w.addGroup(tree);
    return w;
}

reports::Where personNameFilter(int scene, const QString& text) {
    reports::Where w;
    // An empty search text adds no condition at all. Otherwise the pattern is a bound value, and
    // kLikeEscape has to stay next to the LIKE it belongs to.
    if (!text.isEmpty())
        w.add(personColumns(scene).name + " LIKE ?" + reports::kLikeEscape, {reports::containsPattern(text)});
    return w;
}

int CountSelectedPersons(db::Connection& c, int scene) {
    const PersonColumns& k = personColumns(scene);
    QSqlQuery q(c.database());
    // A failed query counts as 0, the same as no marks. The row is fetched only after the query
    // has succeeded.
    if (!run(q, QString("SELECT COUNT(*) FROM %1 WHERE %2 <> 0").arg(personMember(scene).table, k.mark), {}) ||
        !q.next())
        return 0;
    return q.value(0).toInt();
}

bool clearPersonMarks(db::Connection& c, int scene) {
    QSqlQuery q(c.database());
    return run(q, reports::clearMarksSql(personMember(scene)), {});
}

std::vector<MarkedPerson> markedPersons(db::Connection& c, int scene) {
    std::vector<MarkedPerson> out;
    const reports::Member& m = personMember(scene);
    const PersonColumns& k = personColumns(scene);
    // Workers have two group columns and persons one, so the result has five or four columns.
    // Index 4 below may therefore be read for workers only.
    const QString group = workers(scene) ? k.group1 + ", " + k.group2 : k.group1;
    QSqlQuery q(c.database());
    if (!run(q,
             QString("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 <> 0 ORDER BY %7")
                 .arg(k.personKey, k.key, k.name, group, m.table, k.mark, reports::fullOrder(m, m.order)),
             {}))
        return out;
    while (q.next()) {
        MarkedPerson p;
        // The key is the text that owns the rows in FC_WorkTime; the number is the auto id that
        // finds the person's own row, as deleteAllSchedulesForPersons does.
        p.key = q.value(0).toString();
        p.number = q.value(1).toInt();
        p.name = q.value(2).toString();
        p.group = workers(scene) ? q.value(3).toString() + q.value(4).toString() : q.value(3).toString();
        out.push_back(p);
    }
    return out;
}

std::vector<OwnerDay> personDays(db::Connection& c, const QString& groupKey, const QString& personKey, int firstKey,
                                 int lastKey) {
    std::vector<OwnerDay> out;
    // Skipped when the group key is empty or equals the person's, which would list the same rows
    // twice. The two lists are joined, not merged: a day scheduled for both appears twice, the
    // group's entry before the person's own.
    if (!groupKey.isEmpty() && groupKey != personKey) out = ownerDays(c, groupKey, firstKey, lastKey);
    std::vector<OwnerDay> own = ownerDays(c, personKey, firstKey, lastKey);
    out.insert(out.end(), own.begin(), own.end());
    return out;
}

QString photoInFolder(const QString& folder, const QString& stored) {
    const QString p = app::normalizeStoredPath(stored.trimmed());
    // Only a relative path is joined to the folder; a leading slash or a colon, as in a drive
    // letter, gives an empty result.
    if (p.isEmpty() || p.startsWith('/') || p.contains(':')) return {};
    // Compares whole path parts, so "../x.jpg" is refused while a name such as "a..b.jpg" passes.
    for (const QString& part : p.split('/'))
        if (part == "..") return {};
    return folder.endsWith('/') ? folder + p : folder + "/" + p;
}

bool setNormalShiftForPersons(db::Connection& c, int scene, const std::vector<MarkedPerson>& persons,
                              const QString& abbreviation, int dayKey, int todayKey, const PersonProgress& progress,
                              QString* error) {
    const ScheduleVariant v = personVariant();
    const QString dateText = dayKeyText(dayKey);
    bool kind3 = false;
    if (error) error->clear();
    for (std::size_t i = 0; i < persons.size(); ++i) {
        const MarkedPerson& p = persons[i];
        // Read before this person's save, so the result tells what the day held beforehand. An
        // empty list returns false.
        if (i == 0) kind3 = ReadShiftDay(c, p.key, dayKey);
        QString why;
        // Keeps the text of the first failure and carries on, so one failed save does not stop the
        // others, and the end fields are recomputed either way.
        if (!SaveShiftDay(c, v, p.key, QString(""), abbreviation, p.number, dateText, dayKey, &why) && error &&
            error->isEmpty())
            *error = why;
        endOf(c, scene, p, todayKey);
        if (progress) progress(QString(), percentOf(i, persons.size()));
    }
    return kind3;
}

bool deleteNormalShiftForPersons(db::Connection& c, int scene, const std::vector<MarkedPerson>& persons, int dayKey,
                                 int todayKey) {
    // Matches rows of the day in which both shift names are empty or NULL. There is no condition
    // on WT_Name, so it covers such rows of all owners.
    static const char* kEmptyRows =
        "DELETE FROM FC_WorkTime WHERE WT_Time = ? AND (WT_WorkName1 = ? OR WT_WorkName1 IS NULL) AND "
        "(WT_WorkName = ? OR WT_WorkName IS NULL)";
    const QVariantList empties{dayKey, QString(""), QString("")};
    bool ok = true;
    for (const MarkedPerson& p : persons) {
        QSqlQuery u(c.database());
        // Empties WT_WorkName1 first and lets the delete below remove the row if nothing else is
        // in it. A row whose WT_WorkName still holds a value stays. Both statements stand left of
        // the &&, so an earlier failure does not skip them.
        ok = run(u, "UPDATE FC_WorkTime SET WT_WorkName1 = ? WHERE WT_Name = ? AND WT_Time = ?",
                 {QString(""), p.key, dayKey}) &&
             ok;
        QSqlQuery d(c.database());
        ok = run(d, kEmptyRows, empties) && ok;
        endOf(c, scene, p, todayKey);
    }
    // Runs once more after the loop, so the day's empty rows are removed even when the list of
    // persons is empty.
    QSqlQuery d(c.database());
    return run(d, kEmptyRows, empties) && ok;
}

bool clearCyclesForPersons(db::Connection& c, int scene, const std::vector<MarkedPerson>& persons, int dayKey,
                           int todayKey, const PersonProgress& progress) {
    bool ok = true;
    for (std::size_t i = 0; i < persons.size(); ++i) {
        // The call comes before ok in the expression, so a failure for one person does not keep
        // the rest from being cleared.
        ok = ClearCyclesFrom(c, personVariant(), persons[i].key, dayKey) && ok;
        endOf(c, scene, persons[i], todayKey);
        if (progress) progress(QString(), percentOf(i, persons.size()));
    }
    return ok;
}

bool deleteAllSchedulesForPersons(db::Connection& c, int scene, const std::vector<MarkedPerson>& persons) {
    const PersonColumns& k = personColumns(scene);
    // Table and column names cannot be bound, so they are inserted from the fixed descriptions
    // above, while the empty end date and the id are bound.
    const QString clear =
        QString("UPDATE %1 SET %2 = 0, %3 = ? WHERE %4 = ?").arg(personMember(scene).table, k.flag, k.end, k.key);
    bool ok = true;
    // Per person the rows and the end fields go together, or neither.
    for (const MarkedPerson& p : persons) {
        // An exception or a failed statement skips the commit for this person and turns the result
        // false; the loop continues with the next one.
        try {
            store::Transaction t(c);
            QSqlQuery d(c.database());
            QSqlQuery u(c.database());
            if (run(d, "DELETE FROM FC_WorkTime WHERE WT_Name = ?", {p.key}) &&
                run(u, clear, {QString(""), p.number}))
                t.commit();
            else
                ok = false;
        } catch (const std::exception&) {
            ok = false;
        }
    }
    return ok;
}

int layCycleForPersons(db::Connection& c, const PersonCycleInputs& in, const PersonProgress& progress) {
    // Serves the progress bar only; the range that is laid comes from the two day keys.
    const int days = runDayCount(in.start, in.end);
    const int firstKey = in.start.year() * 10000 + in.start.month() * 100 + in.start.day();
    const int lastKey = in.end.year() * 10000 + in.end.month() * 100 + in.end.day();
    const ScheduleVariant v = personVariant();
    const OwnerKind kind = workers(in.scene) ? OwnerKind::Worker : OwnerKind::Person;
    const int n = static_cast<int>(in.persons.size());
    // Persons go in groups of one transaction each (far fewer pages written
    // than one per person); the pauses fall between the groups, the write
    // lock let go.
    constexpr int kGroup = 20;
    int rows = 0;
    for (int g = 0; g < n; g += kGroup) {
        // The last group may be smaller: 45 persons give 0 to 19, 20 to 39 and 40 to 44.
        const int end = std::min(n, g + kGroup);
        // The pause is meant per person and taken in one piece: with pauseMs 5 a full group waits
        // 100 ms and a last group of 5 waits 25 ms. It has to stay ahead of the transaction, or
        // the write lock would be held while sleeping.
        if (in.pauseMs > 0) QThread::msleep(static_cast<unsigned long>(in.pauseMs * (end - g)));
        try {
            store::Transaction t(c);
            for (int j = g; j < end; ++j) {
                const MarkedPerson& p = in.persons[static_cast<std::size_t>(j)];
                const QString label = QStringLiteral("当前排班人员：") + p.name;
                // j and n count over the whole list, not within the group of twenty, so the bar
                // climbs once. With 4 persons and 10 days the second one starts at (-1 + 10 + 1) *
                // 100 / 40 = 25.
                if (progress) progress(label, runPercent(-1, days, j, n));
                // The final true is passed here, where a transaction is already open around the
                // call; runGroupCycles has none open and leaves the argument out.
                const LayResult r = LayCycleRange(c, v, kind, p.key, p.number, firstKey, lastKey, in.cycleName,
                                                  in.startPosition, [&](int day) {
                                                      if (progress) progress(label, runPercent(day, days, j, n));
                                                  },
                                                  true);
                rows += r.daysWritten;
                // The end fields follow the rows: a run that wrote nothing
                // leaves no "已排班".
                endOf(c, in.scene, p, in.todayKey);
            }
            t.commit();
        } catch (const std::exception& e) {
            // The exception has left the transaction without a commit, which concerns up to twenty
            // persons at once. It is logged and the loop goes on with the next group.
            app::WriteLogFile(QString(v.saveCycleLog) + QString::fromStdString(e.what()), "ErrorCW.txt");
        }
    }
    if (progress) progress(QString(), 100);
    return rows;
}

// Which inputs count depends on the kind: abbreviation_ is read for NormalShift, dayKey_ for
// NormalShift and ClearCycles, while Cycle takes its dates from in_.
PersonScheduleJob::PersonScheduleJob(Kind kind, PersonCycleInputs inputs, QString abbreviation, int dayKey,
                                     QObject* parent)
    : QThread(parent), kind_(kind), in_(std::move(inputs)), abbreviation_(std::move(abbreviation)), dayKey_(dayKey) {
    setObjectName("PersonScheduleJob");
}

void PersonScheduleJob::run() {
    db::Connection* c = db::threadConnection("PersonScheduleJob");
    // Without a connection the job ends with a log entry and sends none of its own signals.
    if (!c) {
        app::WriteLogFile("人员排班失败：no database connection", "ErrorCW.txt");
        return;
    }
    QString lastLabel;
    int lastPercent = -1;
    const PersonProgress report = [&](const QString& label, int percent) {
        // An empty label counts as unchanged, so commands that report without one send a signal
        // only when the per cent moves: 500 persons give at most 101 signals. Starting at -1 lets
        // the first report through.
        if ((label == lastLabel || label.isEmpty()) && percent == lastPercent) return;
        if (!label.isEmpty()) lastLabel = label;
        lastPercent = percent;
        emit progress(label, percent);
    };
    switch (kind_) {
        case NormalShift: {
            QString error;
            const bool kind3 =
                setNormalShiftForPersons(*c, in_.scene, in_.persons, abbreviation_, dayKey_, in_.todayKey, report, &error);
            // A failed save takes precedence, so at most one of the two signals goes out per run.
            if (!error.isEmpty()) emit normalShiftFailed(error);
            else if (kind3) emit firstDayHadCycle();
            // For this kind rows_ holds the number of persons in the list, whereas a cycle run
            // stores the rows written.
            rows_ = static_cast<int>(in_.persons.size());
            break;
        }
        case Cycle: rows_ = layCycleForPersons(*c, in_, report); break;
        case ClearCycles: clearCyclesForPersons(*c, in_.scene, in_.persons, dayKey_, in_.todayKey, report); break;
    }
    // Comes after the switch because the commands use the connection up to their last statement.
    db::releaseThreadConnection();
}

}  // namespace attendance
