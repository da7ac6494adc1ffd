// Helpers shared by the schema's own files and its tests.
#pragma once

#include "db/schema.h"

namespace db {

// The base creation's form of a table (FC_CheckWork differs from the
// upgrade's form); nullptr for tables the base creation does not make.
const TableDef* baseTableDef(const QString& name);

bool tableExists(Connection& c, const QString& table);
bool columnExists(Connection& c, const QString& table, const QString& column);
bool indexExists(Connection& c, const QString& table, const QString& index);

// Embedded engine: gives one column a new kind by rebuilding the table
// (new table, rows copied, old one dropped, new one renamed, indexes and the
// key counter kept), all in one transaction.
bool changeColumnType(Connection& c, const QString& table, const ColumnDef& col, QString* error);

// MySQL quoting: `name` with backticks doubled; 'text' with quotes doubled
// and, unless the session has NO_BACKSLASH_ESCAPES, backslashes doubled.
QString mySqlIdentifier(const QString& name);
QString mySqlStringLiteral(const QString& text, bool backslashEscapes);

// The stored function isnumeric of the MySQL database.
QString mySqlIsNumericFunction();

}  // namespace db
