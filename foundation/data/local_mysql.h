// The MySQL server installed beside the program: a MariaDB server whose data
// lives in MySql/ of the program folder, run by the script
// MySql/local-mysql.sh that ships there (start DIR PORT | stop DIR | status DIR).
#pragma once

#include <QString>

namespace app {

QString localMySqlFolder();  // ProgramFolder() + "MySql/"
QString localMySqlScript();  // localMySqlFolder() + "local-mysql.sh"
// The script is present (the engine is installed beside the program).
bool localMySqlInstalled();
// The server of the program folder was initialised once (its data folder
// carries the marker the script writes).
bool localMySqlInitialised();
// The server of the program folder runs (its pid file names a live process).
bool localMySqlRunning();
// Initialises the data folder on first use (administrator 'root' with
// `rootPassword`) and starts the server on 127.0.0.1:port. Tries twice.
bool startLocalMySql(int port, const QString& rootPassword, QString* error = nullptr);
bool stopLocalMySql(QString* error = nullptr);
// The administrator password of that server: [SC_SQLConfig] MySqlRootPass
// (a stored secret), the shipped default when empty.
QString localMySqlRootPassword();

}  // namespace app
