// Shared parts of the benchmarks: the MariaDB server they measure against.
#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace db {
class Connection;
}

namespace benchkit {

struct MariaServer {
    QString host, user, password;
    int port = 0;
};

// The server named by the info file in VQ_MARIADB_INFO (as the test
// fixture writes it), or else one started for this process under a
// temporary folder on first use; nullopt when none can be had.
const std::optional<MariaServer>& mariaServer();
// Stops the server this process started (none started: nothing).
void stopMariaServer();

// An empty database with the schema, opened as `connName`: on the run's
// MariaDB server the database `name` made anew (null without a server), or
// the program folder's embedded data file copied anew from its template.
std::unique_ptr<db::Connection> emptyMariaDatabase(const QString& name, const QString& connName);
// The same database `name` made anew on the server, with `c` opened on it.
bool openEmptyMariaDatabase(db::Connection& c, const QString& name);
std::unique_ptr<db::Connection> emptyEmbeddedDatabase(const QString& programFolder, const QString& connName);

}  // namespace benchkit
