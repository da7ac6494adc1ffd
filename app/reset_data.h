// Data reset and initialisation of the embedded data file: the maintenance
// work of the database settings page, on the page's connection.
// Threads: the thread that owns the connection (the UI thread for ADOConn1).
#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace app {

// The register tables the reset empties, in reset order.
const QStringList& resetTables();

// Empties every register table, restarts their automatic numbers at 1 and
// writes the default permission template again, on every engine. The first
// failing statement ends the reset; its text goes to the database log and
// to *error. True when every statement ran.
bool ResetData(db::Connection& c, QString* error = nullptr);

// Opens the embedded data file on `c` (an empty file is made when it is
// missing) and creates the base tables that it lacks; the default template
// row is written when FC_PowerMode holds no row. Rows already present stay.
bool InitEmbeddedDatabase(db::Connection& c, const QString& dataFile, QString* error = nullptr);

}  // namespace app
