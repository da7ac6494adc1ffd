// Renames in the worker register and the schedule rows.
#include "site/renames.h"

#include "site/site_internal.h"

namespace site {

bool RenameInWorkers(db::Connection& c, const QString& oldName, bool byTeam, const QString& newName,
                     QString* error, const QString& unitName) {
    db::Query q(c);
    if (byTeam)
        return runOn(q, "UPDATE FC_WorkerInfo SET WI_TName = :new WHERE WI_TName = :old AND WI_PName = :unit",
                     {{"new", newName}, {"old", oldName}, {"unit", unitName}}, error);
    return runOn(q, "UPDATE FC_WorkerInfo SET WI_PName = :new WHERE WI_PName = :old",
                 {{"new", newName}, {"old", oldName}}, error);
}

bool RenameScheduleName(db::Connection& c, const QString& oldName, const QString& newName, QString* error) {
    db::Query q(c);
    return runOn(q, "UPDATE FC_WorkTime SET WT_Name = :new WHERE WT_Name = :old", {{"new", newName}, {"old", oldName}},
                 error);
}

}  // namespace site
