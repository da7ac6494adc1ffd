// Participating units and work teams: their grid members and filters, the
// records, saves (a rename reaches workers and schedules in the same
// transaction), the edit run's look-ups and the delete guards. UI thread
// (the data module's connection); every value is bound.
#pragma once

#include <QString>
#include <vector>

#include "foundation/grid/grid.h"

namespace db {
class Connection;
}

namespace site {

const grid::Member& unitsMember();    // FC_ParticipatingUnits, newest first
const grid::Member& teamsMember();    // FC_TeamInfo, newest first
const grid::Member& workersMember();  // FC_WorkerInfo by unit, team, key

// The list filters; an empty text (or type, or unit key <= 0) adds no condition.
grid::Where unitWhere(const QString& name, const QString& creditCode, const QString& type);
grid::Where teamWhere(const QString& name, int unitKey);

struct Unit {
    int id = 0;
    QString name, creditCode, type, region, inDate, outDate, perName, perPhone;
};
struct Team {
    int id = 0;
    QString name;
    int unitId = 0;
    QString leader, idNum, phone;
};

enum class Save { Saved, NameTaken, Failed };
// A new unit (texts trimmed); refused when a unit has the trimmed name.
Save insertUnit(db::Connection& c, const Unit& u, QString* error = nullptr);
// The unit `u.id` (name and credit code as typed, manager and phone trimmed,
// mark cleared); refused when another unit has the trimmed name. A changed
// name reaches the workers and the schedules of the unit's teams in the
// same transaction.
Save updateUnit(db::Connection& c, const Unit& u, const QString& loadedName, QString* error = nullptr);
Save insertTeam(db::Connection& c, const Team& t, QString* error = nullptr);
// As updateUnit; `unitName` is the unit the editor shows (the schedule rows
// are named unit name + team name). A changed name reaches every worker of
// the old team name; a save that also moves the team gives those workers
// the new unit and names the schedules new unit + new name.
Save updateTeam(db::Connection& c, const Team& t, const QString& loadedName, const QString& unitName,
                QString* error = nullptr);

// The marked row with the highest key: 1 found, 0 none, -1 failure.
int firstMarkedUnit(db::Connection& c, Unit* out, QString* error = nullptr);
int firstMarkedTeam(db::Connection& c, Team* out, QString* error = nullptr);
// Marked rows of a member's table, whatever the filter; -1 on failure.
int countMarked(db::Connection& c, const grid::Member& m, QString* error = nullptr);
struct Marked {
    int id = 0;
    QString name;
};
bool markedRows(db::Connection& c, const grid::Member& m, std::vector<Marked>* out, QString* error = nullptr);

enum class Delete { Deleted, UsedByTeams, UsedByWorkers, Failed };
// A marked unit: kept while a team belongs to it or a worker names it.
Delete deleteUnit(db::Connection& c, const Marked& unit, QString* error = nullptr);
// A marked team: kept while a worker names it.
Delete deleteTeam(db::Connection& c, const Marked& team, QString* error = nullptr);

// Units with a name, newest first: the unit lists of the teams page.
bool unitChoices(db::Connection& c, std::vector<Marked>* out, QString* error = nullptr);
// The unit's name, "" when there is none.
QString unitName(db::Connection& c, int unitId);

// A team leader's ID number: empty (after trimming) or 15 or 18 GBK bytes.
bool idNumberAllowed(const QString& idNum);

}  // namespace site
