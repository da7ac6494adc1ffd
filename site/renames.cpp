// Renames in the worker register and the schedule rows.
#include "site/renames.h"

#include "site/site_internal.h"

namespace site {

// The column name goes into the SQL text because a placeholder can stand only for a value; it is
// one of two fixed literals, while both names are bound.
bool RenameInWorkers(db::Connection& c, const QString& oldName, bool byTeam, const QString& newName,
                     QString* error) {
    const QString column = byTeam ? "WI_TName" : "WI_PName";
    db::Query q(c);
    return runOn(q, QString("UPDATE FC_WorkerInfo SET %1 = :new WHERE %1 = :old").arg(column),
                 {{"new", newName}, {"old", oldName}}, error);
}

// Matches the name alone, whether a unit or a team bears it.
bool RenameScheduleName(db::Connection& c, const QString& oldName, const QString& newName, QString* error) {
    db::Query q(c);
    return runOn(q, "UPDATE FC_WorkTime SET WT_Name = :new WHERE WT_Name = :old", {{"new", newName}, {"old", oldName}},
                 error);
}

}  // namespace site
