// Participating units and work teams.
#include "site/units.h"

#include "attendance/shifts.h"
#include "site/renames.h"
#include "site/site_internal.h"

namespace site {

namespace {
// Reads and changes the unit and team tables, and describes these and the worker table to the list
// code as grid::Member values. Workers and schedules refer to a unit or team by its name, not its
// key, so a rename has to carry the new name into them, in the same transaction as the row itself.
// Inserts and updates first ask nameTaken, and deletes first look for rows that still depend on
// the unit or team. The delete functions take Marked entries, an id with its name, such as
// markedRows returns. Failures come back as -1, false or a Failed value.
grid::Member member(const char* table, const char* key, const char* mark, const char* name, const char* order,
                    grid::Text title, grid::Text nothing) {
    grid::Member m;
    m.table = table;
    m.key = key;
    m.mark = mark;
    m.name = name;
    m.order = order;
    // Exports go by key, highest first, whatever order the list itself has; the worker list, for
    // one, sorts by unit and team.
    m.exportOrder = QString(key) + " DESC";
    m.title = title;
    m.nothingMarked = nothing;
    return m;
}

// 1 when a row of `table` other than `exceptId` has the name; 0 none; -1 failure.
int nameTaken(db::Connection& c, const QString& table, const QString& key, const QString& column,
              const QString& name, int exceptId, QString* error) {
    // An insert passes -1 as exceptId to compare with every row, an update passes its own id so
    // that a row may keep its name. Table and column names cannot be bound and go into the SQL
    // text, so they must be constants from the code; the name itself is bound.
    db::Query q(c);
    if (!runOn(q, QString("SELECT COUNT(*) AS C FROM %1 WHERE %2 = :name AND %3 <> :id").arg(table, column, key),
               {{"name", name}, {"id", exceptId}}, error))
        return -1;
    // COUNT gives one row even for an empty table, so the field is read without an eof check.
    return q.fieldInt("C") > 0 ? 1 : 0;
}
}  // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const grid::Member& unitsMember() {
    static const grid::Member m = member("FC_ParticipatingUnits", "PU_AutoId", "PU_Select", "PU_Name", "PU_AutoId DESC",
                                         {"项目参建单位", "Participating units"},
                                         {"请先选择需要导出的参建单位信息！", "Please select the units to export first!"});
    return m;
}

const grid::Member& teamsMember() {
    static const grid::Member m = member("FC_TeamInfo", "TI_AutoId", "TI_Select", "TI_Name", "TI_AutoId DESC",
                                         {"项目班组管理", "Work teams"},
                                         {"请先选择需要导出的班组信息!", "Please select the teams to export first!"});
    return m;
}

// Unit and team come first in the order, which keeps the workers of a team together. The key at
// the end settles the order of workers with the same unit and team.
const grid::Member& workersMember() {
    static const grid::Member m = member("FC_WorkerInfo", "WI_AutoId", "WI_Select", "WI_Name",
                                         "WI_PName DESC, WI_TName DESC, WI_AutoId DESC", {"工人管理", "Workers"},
                                         {"请先选择需要导出的工人信息！", "Please select the workers to export first!"});
    return m;
}

// An empty argument adds no condition. With all three empty the result is an empty Where, which a
// caller must not put after the word WHERE. Name and credit code match anywhere in the text, and
// the escape clause has to follow each LIKE because containsPattern relies on it; the type must
// match whole.
grid::Where unitWhere(const QString& name, const QString& creditCode, const QString& type) {
    grid::Where w;
    if (!name.isEmpty()) w.add(QString("PU_Name LIKE ?") + grid::kLikeEscape, {grid::containsPattern(name)});
    if (!creditCode.isEmpty())
        w.add(QString("PU_CreditCode LIKE ?") + grid::kLikeEscape, {grid::containsPattern(creditCode)});
    if (!type.isEmpty()) w.add("PU_ParticipationType = ?", {type});
    return w;
}

// A key of 0 or below means any unit.
grid::Where teamWhere(const QString& name, int unitKey) {
    grid::Where w;
    if (!name.isEmpty()) w.add(QString("TI_Name LIKE ?") + grid::kLikeEscape, {grid::containsPattern(name)});
    if (unitKey > 0) w.add("PU_AutoId = ?", {unitKey});
    return w;
}

// The name is trimmed before the check and stored in that form, so a name that differs from an
// existing one just by spaces around it is refused as taken.
Save insertUnit(db::Connection& c, const Unit& u, QString* error) {
    const QString name = u.name.trimmed();
    const int taken = nameTaken(c, "FC_ParticipatingUnits", "PU_AutoId", "PU_Name", name, -1, error);
    // nameTaken has three results, and -1 must not pass for a free name: 1 becomes NameTaken, -1
    // becomes Failed, and only 0 goes on to the insert.
    if (taken != 0) return taken > 0 ? Save::NameTaken : Save::Failed;
    db::Query q(c);
    const bool ok = runOn(q,
                          "INSERT INTO FC_ParticipatingUnits (PU_Name, PU_CreditCode, PU_ParticipationType, PU_Regio, "
                          "PU_InDate, PU_OutDate, PU_PerName, PU_PerPhone) VALUES (:n, :c, :t, :r, :i, :o, :m, :p)",
                          {{"n", name},
                           {"c", u.creditCode.trimmed()},
                           {"t", u.type},
                           {"r", u.region},
                           {"i", u.inDate},
                           {"o", u.outDate},
                           {"m", u.perName.trimmed()},
                           {"p", u.perPhone.trimmed()}},
                          error);
    return ok ? Save::Saved : Save::Failed;
}

// loadedName is the name the unit had when it was loaded for editing. It has to be the name that
// workers and schedules still carry, as they are found by it.
Save updateUnit(db::Connection& c, const Unit& u, const QString& loadedName, QString* error) {
    const int taken = nameTaken(c, "FC_ParticipatingUnits", "PU_AutoId", "PU_Name", u.name.trimmed(), u.id, error);
    if (taken != 0) return taken > 0 ? Save::NameTaken : Save::Failed;
    // The unit, its workers and its schedules change together. Each failing step returns false,
    // which ends the save as Failed.
    const bool ok = inTransaction(c, error, [&] {
        db::Query q(c);
        // Saving also clears the row's mark, so firstMarkedUnit moves on to the next marked unit.
        if (!runOn(q,
                   "UPDATE FC_ParticipatingUnits SET PU_Name = :n, PU_CreditCode = :c, PU_ParticipationType = :t, "
                   "PU_Regio = :r, PU_InDate = :i, PU_OutDate = :o, PU_PerName = :m, PU_PerPhone = :p, "
                   "PU_Select = 0 WHERE PU_AutoId = :id",
                   {{"n", u.name},
                    {"c", u.creditCode},
                    {"t", u.type},
                    {"r", u.region},
                    {"i", u.inDate},
                    {"o", u.outDate},
                    {"m", u.perName.trimmed()},
                    {"p", u.perPhone.trimmed()},
                    {"id", u.id}},
                   error))
            return false;
        // Other tables hold nothing of the unit but its name, so with the same name there is
        // nothing more to write.
        if (u.name == loadedName) return true;
        // The unit's teams, and the teams of its workers (a team moved away
        // without a rename leaves its workers and schedules under this name).
        if (!runOn(q,
                   "SELECT TI_Name FROM FC_TeamInfo WHERE PU_AutoId = :id UNION "
                   "SELECT DISTINCT WI_TName FROM FC_WorkerInfo WHERE WI_PName = :old",
                   {{"id", u.id}, {"old", loadedName}}, error))
            return false;
        // A UNION takes its column names from the first SELECT, so the team names found through
        // workers also arrive as TI_Name.
        QStringList teams;
        for (; !q.eof(); q.next())
            if (!teams.contains(q.fieldText("TI_Name"))) teams << q.fieldText("TI_Name");
        q.close();
        // Comes after the team list has been read, because that query finds the workers by the old
        // unit name.
        if (!RenameInWorkers(c, loadedName, false, u.name, error)) return false;
        // A schedule is named by unit and team joined without a separator. When 一局 becomes 二局, the
        // schedule 一局木工班 becomes 二局木工班.
        for (const QString& t : teams)
            if (!RenameScheduleName(c, loadedName + t, u.name + t, error)) return false;
        return true;
    });
    return ok ? Save::Saved : Save::Failed;
}

// A team name may exist once in the whole table, not once per unit. Workers are looked up by team
// name alone in updateTeam and deleteTeam, which would mix up two teams of the same name.
Save insertTeam(db::Connection& c, const Team& t, QString* error) {
    const QString name = t.name.trimmed();
    const int taken = nameTaken(c, "FC_TeamInfo", "TI_AutoId", "TI_Name", name, -1, error);
    if (taken != 0) return taken > 0 ? Save::NameTaken : Save::Failed;
    db::Query q(c);
    const bool ok = runOn(q,
                          "INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId, TI_teamleader, TI_IDNum, TI_Phone) "
                          "VALUES (:n, :u, :l, :i, :p)",
                          {{"n", name},
                           {"u", t.unitId},
                           {"l", t.leader.trimmed()},
                           {"i", t.idNum.trimmed()},
                           {"p", t.phone.trimmed()}},
                          error);
    return ok ? Save::Saved : Save::Failed;
}

// unitName must be the name of the unit whose key is in t.unitId, since moved workers and
// schedules are written with it. loadedName is the team's name before the edit.
Save updateTeam(db::Connection& c, const Team& t, const QString& loadedName, const QString& unitName,
                QString* error) {
    const int taken = nameTaken(c, "FC_TeamInfo", "TI_AutoId", "TI_Name", t.name.trimmed(), t.id, error);
    if (taken != 0) return taken > 0 ? Save::NameTaken : Save::Failed;
    const bool ok = inTransaction(c, error, [&] {
        db::Query q(c);
        // The unit the team stood under before this save.
        if (!runOn(q,
                   "SELECT t.PU_AutoId, u.PU_Name FROM FC_TeamInfo t "
                   "LEFT JOIN FC_ParticipatingUnits u ON u.PU_AutoId = t.PU_AutoId WHERE t.TI_AutoId = :id",
                   {{"id", t.id}}, error))
            return false;
        // The old unit has to be read before the UPDATE below overwrites PU_AutoId; afterwards a
        // move could no longer be seen.
        const bool moved = !q.eof() && q.fieldInt("PU_AutoId") != t.unitId;
        // The LEFT JOIN still returns the team when its unit row is gone. The unit name is then
        // empty, and unitName takes its place.
        const QString storedUnit = q.eof() || q.fieldText("PU_Name").isEmpty() ? unitName : q.fieldText("PU_Name");
        if (!runOn(q,
                   "UPDATE FC_TeamInfo SET TI_Name = :n, TI_IDNum = :i, PU_AutoId = :u, TI_teamleader = :l, "
                   "TI_Phone = :p, TI_Select = 0 WHERE TI_AutoId = :id",
                   {{"n", t.name},
                    {"i", t.idNum},
                    {"u", t.unitId},
                    {"l", t.leader.trimmed()},
                    {"p", t.phone.trimmed()},
                    {"id", t.id}},
                   error))
            return false;
        if (t.name == loadedName) return true;  // a move alone changes no other table
        // The team's schedules are named by its workers' keys, whose unit part
        // stays behind when the team moves without a rename: rename those
        // schedules too, so every worker's key names them afterwards.
        if (!runOn(q, "SELECT DISTINCT WI_PName FROM FC_WorkerInfo WHERE WI_TName = :old", {{"old", loadedName}},
                   error))
            return false;
        // The list starts with the stored unit, so the schedule of a team without workers is
        // renamed too. The loop then adds units that workers still carry from earlier moves.
        QStringList units{storedUnit};
        for (; !q.eof(); q.next())
            if (!units.contains(q.fieldText("WI_PName"))) units << q.fieldText("WI_PName");
        q.close();
        // Moved and renamed at once: the workers and schedules go with the team.
        if (moved && !runOn(q, "UPDATE FC_WorkerInfo SET WI_PName = :u WHERE WI_TName = :old",
                            {{"u", unitName}, {"old", loadedName}}, error))
            return false;
        // Has to follow the change of unit above, which finds the workers by the old team name
        // that this call replaces.
        if (!RenameInWorkers(c, loadedName, true, t.name, error)) return false;
        // If 旧班 moves from 一局 to 二局 and becomes 新班, 一局旧班 turns into 二局新班. Without a move each unit
        // part stays: 一局旧班 becomes 一局新班, and a leftover 三局旧班 becomes 三局新班.
        for (const QString& unit : units)
            if (!RenameScheduleName(c, unit + loadedName, (moved ? unitName : unit) + t.name, error)) return false;
        return true;
    });
    return ok ? Save::Saved : Save::Failed;
}

// Returns 1 with out filled, 0 when no unit is marked, and -1 on failure; in the last two cases
// out is left as it was. The row is filled by position, so the values must keep the order of the
// fields in Unit.
int firstMarkedUnit(db::Connection& c, Unit* out, QString* error) {
    db::Query q(c);
    if (!runOn(q, firstRowSql(c.engine(), "*", "FROM FC_ParticipatingUnits WHERE PU_Select <> 0 ORDER BY PU_AutoId DESC"),
               {}, error))
        return -1;
    if (q.eof()) return 0;
    *out = {q.fieldInt("PU_AutoId"),     q.fieldText("PU_Name"),    q.fieldText("PU_CreditCode"),
            q.fieldText("PU_ParticipationType"), q.fieldText("PU_Regio"), q.fieldText("PU_InDate"),
            q.fieldText("PU_OutDate"),   q.fieldText("PU_PerName"), q.fieldText("PU_PerPhone")};
    return 1;
}

// Same results and the same positional filling as firstMarkedUnit, here in the field order of
// Team.
int firstMarkedTeam(db::Connection& c, Team* out, QString* error) {
    db::Query q(c);
    if (!runOn(q, firstRowSql(c.engine(), "*", "FROM FC_TeamInfo WHERE TI_Select <> 0 ORDER BY TI_AutoId DESC"), {},
               error))
        return -1;
    if (q.eof()) return 0;
    *out = {q.fieldInt("TI_AutoId"), q.fieldText("TI_Name"), q.fieldInt("PU_AutoId"), q.fieldText("TI_teamleader"),
            q.fieldText("TI_IDNum"), q.fieldText("TI_Phone")};
    return 1;
}

// Counts over the whole table, so marked rows that a list filter currently hides are included.
int countMarked(db::Connection& c, const grid::Member& m, QString* error) {
    db::Query q(c);
    if (!runOn(q, QString("SELECT COUNT(*) AS C FROM %1 WHERE %2 <> 0").arg(m.table, m.mark), {}, error)) return -1;
    return q.fieldInt("C");
}

// The list is emptied first, so a failed query does not leave entries from an earlier call. The
// order is by key, highest first, and not the member's own list order.
bool markedRows(db::Connection& c, const grid::Member& m, std::vector<Marked>* out, QString* error) {
    out->clear();
    db::Query q(c);
    if (!runOn(q, QString("SELECT %1, %2 FROM %3 WHERE %4 <> 0 ORDER BY %1 DESC").arg(m.key, m.name, m.table, m.mark),
               {}, error))
        return false;
    for (; !q.eof(); q.next()) out->push_back({q.fieldInt(m.key), q.fieldText(m.name)});
    return true;
}

// Teams are looked up by the unit's key, workers by its name, so unit.name has to be the name as
// stored. The first kind of user found decides the answer: a unit with both teams and workers
// gives UsedByTeams.
Delete deleteUnit(db::Connection& c, const Marked& unit, QString* error) {
    db::Query q(c);
    if (!runOn(q, "SELECT COUNT(*) AS C FROM FC_TeamInfo WHERE PU_AutoId = :id", {{"id", unit.id}}, error))
        return Delete::Failed;
    if (q.fieldInt("C") > 0) return Delete::UsedByTeams;
    if (!runOn(q, "SELECT COUNT(*) AS C FROM FC_WorkerInfo WHERE WI_PName = :n", {{"n", unit.name}}, error))
        return Delete::Failed;
    if (q.fieldInt("C") > 0) return Delete::UsedByWorkers;
    // The mark is checked again here, so a unit that was unmarked after the list was read is not
    // removed.
    if (!runOn(q, "DELETE FROM FC_ParticipatingUnits WHERE PU_AutoId = :id AND PU_Select <> 0", {{"id", unit.id}},
               error))
        return Delete::Failed;
    return Delete::Deleted;
}

// Needs one check, as workers are the only users looked for, and they are found by the team's
// name.
Delete deleteTeam(db::Connection& c, const Marked& team, QString* error) {
    db::Query q(c);
    if (!runOn(q, "SELECT COUNT(*) AS C FROM FC_WorkerInfo WHERE WI_TName = :n", {{"n", team.name}}, error))
        return Delete::Failed;
    if (q.fieldInt("C") > 0) return Delete::UsedByWorkers;
    if (!runOn(q, "DELETE FROM FC_TeamInfo WHERE TI_AutoId = :id AND TI_Select <> 0", {{"id", team.id}}, error))
        return Delete::Failed;
    return Delete::Deleted;
}

// Units without a name are left out, since workers could not refer to them.
bool unitChoices(db::Connection& c, std::vector<Marked>* out, QString* error) {
    out->clear();
    db::Query q(c);
    if (!runOn(q, "SELECT PU_AutoId, PU_Name FROM FC_ParticipatingUnits ORDER BY PU_AutoId DESC", {}, error))
        return false;
    for (; !q.eof(); q.next())
        if (!q.fieldText("PU_Name").isEmpty()) out->push_back({q.fieldInt("PU_AutoId"), q.fieldText("PU_Name")});
    return true;
}

// An empty result can mean that the query failed, that there is no such unit, or that the unit has
// no name.
QString unitName(db::Connection& c, int unitId) {
    db::Query q(c);
    if (!runOn(q, "SELECT PU_Name FROM FC_ParticipatingUnits WHERE PU_AutoId = :id", {{"id", unitId}}) || q.eof())
        return {};
    return q.fieldText("PU_Name");
}

// The number is optional: empty text or blanks pass. Otherwise only the length counts, not the
// characters, and it is taken from the untrimmed text, so 15 digits and a trailing space make 16
// and are refused.
bool idNumberAllowed(const QString& idNum) {
    if (idNum.trimmed().isEmpty()) return true;
    const int n = attendance::gbkLength(idNum);
    return n == 15 || n == 18;
}

}  // namespace site
