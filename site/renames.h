// Renames of a unit or team in the rows that name it: the worker register
// (FC_WorkerInfo) and the schedule rows (FC_WorkTime). The callers run them
// in the transaction of their own save, so that a failure leaves nothing
// changed.
#pragma once

#include <QString>

namespace db {
class Connection;
}

namespace site {

// WI_TName (byTeam) or WI_PName of every worker that names `oldName`. Team
// names are unique across units, so a team's rename goes by the name alone.
bool RenameInWorkers(db::Connection& c, const QString& oldName, bool byTeam, const QString& newName,
                     QString* error = nullptr);
// WT_Name of every schedule row named `oldName`.
bool RenameScheduleName(db::Connection& c, const QString& oldName, const QString& newName,
                        QString* error = nullptr);

}  // namespace site
