// Database engines, the connection settings of section SC_SQLConfig, the
// password scramble and the mapping of each engine onto a Qt SQL driver.
#pragma once

#include <QString>

namespace db {

// Engine mode codes as stored in SQLMode.
enum class Engine {
    SqlServer,  // "1" and any unknown value; QODBC with FreeTDS
    Embedded,   // "2", empty or missing; SQLite file Data/DravikData.db
    MySql,      // "3"; QMYSQL (MariaDB here)
};

// SQLMode text -> engine, read trimmed as the data module does.
Engine engineFromMode(const QString& sqlMode);
// The engine's mode code: "1", "2" or "3".
QString engineModeCode(Engine e);

// The one scramble of every stored password: XOR with a byte per character
// position. Applying it twice gives the text back; empty stays empty.
QString ScrambleDbPassword(const QString& text);

// How a scrambled secret is kept in the settings file: the scramble can
// produce blanks, tabs or line breaks that a settings line would lose, so
// the scrambled text is written as "$sx$" + hex of its UTF-8 bytes. A value
// without the prefix is taken as scrambled text as it stands.
inline constexpr const char* kStoredSecretPrefix = "$sx$";
QString storedSecretText(const QString& plain);
QString storedSecret(const QString& stored);

// Default password of the embedded data file (a setting; SQLite files here
// carry no password, the value is kept for the settings page).
inline constexpr const char* kDefaultEmbeddedPassword = "KT907315";

// What one connection needs; every value is passed to the driver as its own
// field, so no value can change another.
struct ConnectionSpec {
    Engine engine = Engine::Embedded;
    QString file;          // Embedded: path of the data file
    QString host;          // MySql / SqlServer
    int port = 0;          // 0 = driver default
    QString database;      // MySql / SqlServer: database ("" = none)
    QString user;
    QString password;
    int connectTimeoutSec = 0;  // 0 = driver default
};

// Section SC_SQLConfig of the settings file, as read by the data module.
struct SqlConfig {
    QString servername, username, serverpass /* unscrambled */, databasename;
    QString successFull, initSql, sqlMode, dbPort;
    QString embeddedPassword;  // AccessDbPass, unscrambled; default KT907315
    Engine engine() const { return engineFromMode(sqlMode); }
};
SqlConfig readSqlConfig(const QString& iniPath);

// Splits a SQL Server server text "host,port" (port optional).
void splitServerText(const QString& server, QString* host, int* port);

// Qt SQL driver name for an engine.
QString driverName(Engine e);
// The ODBC connection string handed to FreeTDS; values are brace-quoted so
// that ';', '=' or '}' inside a value stay part of it.
QString odbcConnectionString(const ConnectionSpec& s);
// Quotes one ODBC attribute value: {value} with '}' doubled.
QString odbcQuote(const QString& v);

}  // namespace db

namespace db {

// Connection for TestDbConnection: kind "SQL2000" SQL Server, "MySql" the
// MySQL administrator test (database "mysql"), "MySql1" the MySQL database
// test, anything else the embedded file (only the password matters).
ConnectionSpec specForTest(const QString& kind, const QString& password, const QString& user,
                           const QString& server, const QString& port, const QString& database,
                           const QString& programFolder);

// Connection of the data module from the settings. Returns false without a
// spec when a server engine's settings were never completed (success_full
// not "yes" or InitSQL not "1"). `server` is servername with ",DBPort"
// appended for SQL Server, as the connection routine builds it.
bool specForDataModule(const SqlConfig& cfg, const QString& programFolder, ConnectionSpec* out);

// Path of the embedded data file and its template below the program folder.
QString embeddedDataFile(const QString& programFolder);
QString embeddedTemplateFile(const QString& programFolder);

// Connection time-out of the data module's connection, seconds.
inline constexpr int kDataModuleTimeoutSec = 3;

}  // namespace db

namespace db {
// The process-wide engine mode: set by the data module's connection routine
// (and by database creation), read by code that writes engine-specific SQL.
Engine currentEngine();
void setCurrentEngine(Engine e);
}  // namespace db
