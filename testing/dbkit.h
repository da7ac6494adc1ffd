// Database helpers for tests: connection settings of the MariaDB fixture
// server and fresh databases on it.
#pragma once

#include <QString>

#include "db/connection.h"

namespace testkit {

// The fixture server's password user on `database` ("mysql" by default);
// engine MySql, 3 s connect time-out. Empty host when the fixture is not running.
db::ConnectionSpec mariaSpec(const QString& database = "mysql");

// Creates a database of a unique name (utf8mb4) on the fixture server and
// returns its name; empty on failure.
QString createMariaDatabase();
// Drops it again.
void dropMariaDatabase(const QString& name);

// Settings of a fresh embedded data file in the program folder, copied from
// the template the program makes (made first where missing); an empty file
// name on failure.
db::ConnectionSpec freshEmbeddedSpec(const QString& programFolder);

// Embedded engine only: from now on every COMMIT on `c` of a transaction that
// wrote `table` fails (a trigger adds a row whose deferred foreign key names
// nothing), while each statement itself succeeds. Turns foreign keys on for
// `c`; call outside a transaction. allowCommits() drops the triggers again.
bool refuseCommitsAfterWrites(db::Connection& c, const QString& table);
bool allowCommits(db::Connection& c, const QString& table);

}  // namespace testkit
