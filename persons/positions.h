// The second classification list (positions): the rows of
// FC_OrganizationalStructure with OS_Mark 2, their numbered new values, the
// rename that follows into the persons, and the guarded delete.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "db/connection.h"

namespace persons {

struct ListValue {
    int id = 0;
    QString text;
    QString level;  // "1000": the system's default value
};

// The list in key order. False on a database error.
bool loadListValues(db::Connection& c, std::vector<ListValue>* out);
// base + (the largest number after base among the values that start with
// it, + 1), or base + "1" when there is none; inserted. "" on a database error.
QString addListValue(db::Connection& c, int scene, const QString& base);

enum class ListResult { Done, Exists, Failed, Default, InUse };
// Renames the value and the persons' Per_Address2 that hold it, in one transaction.
ListResult renameListValue(db::Connection& c, const QString& oldText, const QString& newText);
// Deletes one value unless it is the default one or persons hold it.
ListResult deleteListValue(db::Connection& c, const QString& text);

}  // namespace persons
