// The database schema: column kinds mapped per engine, every FC_ table,
// database creation, the version row with its upgrade chains and the
// default rows.
//
// Threads: every routine runs on the thread that owns the connection it is
// given (the UI thread for the data module's ADOConn1).
#pragma once

#include <QDate>
#include <QString>
#include <vector>

#include "db/connection.h"
#include "db/engine.h"

namespace db {

// Column kinds; one mapping per engine gives each kind its type.
enum class ColumnKind { Key, Str, Int, Real, Flag, Memo, DateTime };

struct ColumnDef {
    ColumnDef() = default;
    ColumnDef(QString n, ColumnKind k, int w = 0) : name(std::move(n)), kind(k), width(w) {}
    QString name;
    ColumnKind kind = ColumnKind::Int;
    int width = 0;            // Str only
    QString defaultValue;     // "" = none
    QString sqlServerType;    // "" = from the mapping; else the whole type text
    QString mySqlType;        // "" = from the mapping
};

struct TableDef {
    TableDef() = default;
    TableDef(QString n, std::vector<ColumnDef> c) : name(std::move(n)), columns(std::move(c)) {}
    QString name;
    std::vector<ColumnDef> columns;  // in creation order, the key first
    bool sqlServerPlain = false;     // SQL Server: no collation clause, no ON [PRIMARY]
    // Its widest row exceeds InnoDB's page limit though real rows stay far
    // below it: MySQL creates it with the strict row-size check off (SQL
    // Server, too, only warns about such a table).
    bool wideRow = false;
};

// The type text of a column on an engine. `added`: the column is added by
// ALTER TABLE (SQL Server then leaves the collation to the database).
QString columnTypeSql(Engine e, const ColumnDef& c, bool added = false);
// CREATE TABLE in the engine's form (MySQL: IF NOT EXISTS, closing PRIMARY KEY).
QString createTableSql(Engine e, const TableDef& t);
QString addColumnSql(Engine e, const QString& table, const ColumnDef& c);
QString dropTableSql(Engine e, const QString& table);
// SQL Server / MySQL form of changing a column's type (the embedded engine
// rebuilds the table instead, see changeColumnType).
QString changeColumnTypeSql(Engine e, const QString& table, const ColumnDef& c);

// Every table the schema knows, by name (nullptr when unknown).
const TableDef* tableDef(const QString& name);
// The base tables in creation order.
const std::vector<QString>& baseTableNames();

// Top of the main chain and of the second counter on an engine.
int topSchemaVersion(Engine e);
inline constexpr int kTopSecondCounter = 210;

// What an upgrade run did. `version` is the value written back (or found);
// on failure `failedStep` names the step and `error` the engine's text, both
// also written to the database log.
struct UpgradeOutcome {
    bool ok = false;
    int fromVersion = 0;
    int version = 0;
    int failedStep = 0;
    QString error;
};

// Main chain on the connection's engine; on MySQL runs UpgradeSchemaMySql.
// Steps above `lastStep` are left for a later run.
UpgradeOutcome UpgradeSchema(Connection& c, int lastStep = 1 << 30);
UpgradeOutcome UpgradeSchemaMySql(Connection& c, int lastStep = 1 << 30);
// Second counter (steps 201 to 210) on every engine.
UpgradeOutcome UpgradeSchema2(Connection& c, int lastStep = 1 << 30);

// Creation of a database and its base tables.
struct CreateDatabaseArgs {
    QString kind;  // "MsSql" SQL Server; "MySql" / "MySql1" MySQL
    QString server, port, database, user, password;
    QString administrator, administratorPassword;  // MySQL only
};
struct CreateOutcome {
    bool ok = false;
    bool databaseExisted = false;  // SQL Server: the caller shows kDatabaseExistsText
    QString error;
};
inline constexpr const char* kDatabaseExistsCaption = "数据库初始化";
inline constexpr const char* kDatabaseExistsText = "数据库【DravikData】已存在，无需再次初始化数据库";

// Closes `c` and leaves it open on the new database (or where the failed stage
// left it). MySQL sets the process engine mode to "3".
CreateOutcome CreateDatabase(Connection& c, const CreateDatabaseArgs& a);
// Opens the embedded data file on `c` and creates the base tables in it.
CreateOutcome CreateTablesAccess(Connection& c, const QString& dataFile);
// Base tables, default template row and isnumeric on the open MySQL database.
CreateOutcome CreateTablesMySql(Connection& c);

// SQL Server statements of the base creation, in order (tests read them; no
// server runs here). The default template row is a parameterised insert
// between FC_PowerMode and FC_RoleMode.
std::vector<QString> sqlServerBaseStatements();

// Default rows.
// The default permission template "默认权限" (as the data reset writes it).
bool InsertDefaultPowerMode(Connection& c);
// Gives the first "默认权限" template the working name and dates of `today`.
bool EnsureDefaultPowerModes(Connection& c, const QDate& today);
// The built-in work types; a row already present is not inserted again.
bool InsertDefaultWorkTypes(Connection& c);

// Makes Data/initData/DravikData.db below the program folder when it is
// missing: base tables, default template row, every upgrade step. True when
// the template exists afterwards.
bool ensureEmbeddedTemplate(const QString& programFolder);

}  // namespace db
