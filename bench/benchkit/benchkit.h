// Shared parts of the benchmarks: the MariaDB server they measure against.
#pragma once

#include <QString>
#include <optional>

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

}  // namespace benchkit
