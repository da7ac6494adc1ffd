// The worker register: the worker record, the list filter, the saves, the
// edit look-up of the first marked worker, the delete that hands the marked
// workers' terminal rows to the download queue, the batch assignment, the
// photo file names, and the work types with their guards. UI thread (the
// data module's connection) unless a function says otherwise; every value
// is bound.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "foundation/grid/grid.h"
#include "site/units.h"

namespace db {
class Connection;
class Query;
}

namespace site {

// One row of FC_WorkerInfo; `fields()` order is the grid's and the CSV's
// from WI_Name on.
struct Worker {
    int id = 0;
    QString name, unit, team, isTeam, type, workType, idNum, phone, icNum, inDate, education, political, ethnic,
        birthday, address, authority, expiredate, urgentPer, urgentPhone, facePath, idFacePath;
};
// The 20 columns WI_Name .. WI_FacePath in grid and CSV order.
const QStringList& workerFields();
QStringList workerValues(const Worker& w);  // in workerFields() order
// The worker's fields in workerFields() order, to fill.
std::array<QString*, 20> workerRefs(Worker& w);
Worker workerFromQuery(const db::Query& q);

// The tool bar's filter; empty texts add no condition.
struct WorkerFilter {
    QString text;  // name or ID number contains
    QString unit, team, workType;
    QString isTeam;  // "是" / "否"
    enum Photo { Any, WithPhoto, WithoutPhoto } photo = Any;
};
grid::Where workerWhere(const WorkerFilter& f);
// The rows of one unit and team (the list after a save or an assignment).
grid::Where unitTeamWhere(const QString& unit, const QString& team);

// True when a worker has the ID number; false with `error` set on failure.
bool idNumberTaken(db::Connection& c, const QString& idNum, bool* taken, QString* error = nullptr);
// Inserts the worker (WI_TID 0); its key lands in `w->id`.
bool insertWorker(db::Connection& c, Worker* w, QString* error = nullptr);
// Writes every field of `w.id` and clears its mark.
bool updateWorker(db::Connection& c, const Worker& w, QString* error = nullptr);
// The first marked worker in the list order, wherever it stands: 1 found,
// 0 none marked, -1 failure.
int firstMarkedWorker(db::Connection& c, Worker* out, QString* error = nullptr);
// In one transaction: every terminal row of a marked worker is set to be
// removed from its terminal (Pow_Opper 3, Pow_per_IsOK 2), then the marked
// workers are deleted. `deleted` counts them. Photo files stay.
bool deleteMarkedWorkers(db::Connection& c, int* deleted, QString* error = nullptr);
// Unit and team of every marked worker (WI_TID unchanged).
bool assignMarkedWorkers(db::Connection& c, const QString& unit, const QString& team, QString* error = nullptr);

// Photo file names below the program folder ("PerPic/..."). Only the
// name's letters and digits and the ID number's [0-9X] reach the name;
// without a usable ID number the stamp ("ddhhnnsszzz") stands in.
QString photoStamp(const QDateTime& t);
QString faceFileName(const QString& name, const QString& idNum, const QString& stamp);
// Save-and-continue names the face photo by the ID number (or the stamp) alone.
QString faceFileNameContinue(const QString& idNum, const QString& stamp);
QString idCardFileName(const QString& name, const QString& idNum, const QString& stamp);

// ---- lists --------------------------------------------------------------------
// Unit names by key; the teams of a unit by name.
bool unitNames(db::Connection& c, QStringList* out);
bool teamsOfUnit(db::Connection& c, const QString& unit, QStringList* out);
// Work teams in all; -1 on failure.
int teamCount(db::Connection& c);
// Work-type names by WM_Default, then name.
bool workTypeNames(db::Connection& c, QStringList* out);

// ---- work types -----------------------------------------------------------------
// The first name "新建工种" + n (n from 1) that no work type has, inserted
// with WM_Default 0.
bool addWorkType(db::Connection& c, QString* name, QString* error = nullptr);
// Renames the type and the workers that name it, in one transaction;
// NameTaken when a type has the new name (also the unchanged name),
// EmptyName for a name of blanks.
enum class WorkTypeRename { Renamed, EmptyName, NameTaken, Failed };
WorkTypeRename renameWorkType(db::Connection& c, const QString& oldName, const QString& newName,
                              QString* error = nullptr);
// Deletes the ticked types in the given (tree) order until one is a default
// type or named by a worker; the types before it stay deleted.
struct WorkTypeDelete {
    enum Stop { None, Default, InUse } stop = None;
    QString name;  // the type that stopped the delete
    int deleted = 0;
};
WorkTypeDelete deleteWorkTypes(db::Connection& c, const QStringList& ticked);

}  // namespace site
