// Enterprises of the office-building scene (FC_Enterprise) with their
// mirror rows in the organisation table (OS_Mark 3, which the report trees
// show): list filter and statements, marks, saves and deletes. Enterprise
// row and mirror row change in one transaction. UI thread; values bound.
#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "foundation/grid/grid.h"

namespace db {
class Connection;
}

namespace site {

// Edit box limits in GBK bytes.
inline constexpr int kEnterpriseNameBytes = 40;
inline constexpr int kEnterpriseFieldBytes = 20;

struct Enterprise {
    int id = 0;
    QString name, group, certificateName, certificateId, perName, perPhone, time;
};

// FC_Enterprise by group, then name (key last); mark ET_Check.
const grid::Member& enterprisesMember();
QString enterpriseListSql(const grid::Where& w);
// A name search: the name contains `text` (every enterprise for "").
grid::Where enterpriseNameWhere(const QString& text);
// One group: ET_Address equals the trimmed entry.
grid::Where enterpriseGroupWhere(const QString& group);

bool clearEnterpriseMarks(db::Connection& c, QString* error = nullptr);
bool markEnterprises(db::Connection& c, const grid::Where& w, bool on, QString* error = nullptr);
bool markEnterprise(db::Connection& c, int id, bool on, QString* error = nullptr);
// The marked enterprises by group, then name.
bool markedEnterprises(db::Connection& c, std::vector<Enterprise>* out, QString* error = nullptr);

enum class EnterpriseSave { Saved, NameTaken, Failed };
// A new enterprise (texts trimmed, created `now`) and its mirror row of
// level 1 in scene `scene`; refused when an enterprise or a group has the
// name.
EnterpriseSave insertEnterprise(db::Connection& c, const Enterprise& e, int scene, const QDateTime& now,
                                QString* error = nullptr);
// The enterprise `e.id` (group trimmed, mark cleared), its mirror row's
// name and the persons filed under it; refused when the name changed to
// one another enterprise or a group has.
EnterpriseSave updateEnterprise(db::Connection& c, const Enterprise& e, const QString& oldName,
                                QString* error = nullptr);

enum class EnterpriseDelete { Deleted, HasPersons, Failed };
// The enterprises of these names and their mirror rows, unless a person is
// filed under one of them.
EnterpriseDelete deleteEnterprises(db::Connection& c, const QStringList& names, QString* error = nullptr);

}  // namespace site
