// Data reset of the register tables and initialisation of the data file.
#include "app/reset_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/log.h"
#include "db/connection.h"
#include "db/schema.h"

namespace app {

namespace {

// Empties the register tables for a reset, or prepares an embedded data file by adding the base
// tables it lacks. Both jobs work on the caller's connection, stop at the first error and report
// it through this helper, which logs the text, copies it to the optional error pointer and returns
// false so that callers can return its result directly. Both also write the default row of
// FC_PowerMode, the reset after emptying that table and the initialisation when it finds no row.
bool failWith(const QString& what, const QString& err, QString* error) {
    app::WriteDbLog(what + ": " + err);
    if (error) *error = err;
    return false;
}

// Empties a table and restarts its automatic number at 1.
bool emptyTable(db::Connection& c, const QString& table, QString* err) {
    switch (c.engine()) {
    case db::Engine::Embedded: {
        // A failed DELETE leaves the switch and reaches the shared lines at the end, which take
        // the text from the connection. The query failures below return by themselves because
        // their text is held by the query.
        if (!c.exec("DELETE FROM " + table)) break;
        // sqlite_sequence exists once any AUTOINCREMENT table got a row.
        db::Query q(c);
        // Deleting from sqlite_sequence while it does not exist would be an error, so its presence
        // is looked up first. When it is missing, no counter has been kept and nothing is left to
        // restart.
        q.setSql("SELECT name FROM sqlite_master WHERE type='table' AND name='sqlite_sequence'");
        if (!q.open()) {
            *err = q.lastError();
            return false;
        }
        if (q.eof()) return true;
        // SQLite keeps one counter row per AUTOINCREMENT table. With the row gone and the table
        // empty, the next insert gets number 1.
        q.setSql("DELETE FROM sqlite_sequence WHERE name = :t");
        q.bind("t", table);
        if (q.execSql()) return true;
        *err = q.lastError();
        return false;
    }
    case db::Engine::MySql:
    case db::Engine::SqlServer:
        // Both engines restart the identity / auto-increment counter here.
        if (c.exec("TRUNCATE TABLE " + table)) return true;
        break;
    }
    *err = c.lastError();
    return false;
}

bool tableExists(db::Connection& c, const QString& table, bool* exists, QString* err) {
    db::Query q(c);
    // SQLite treats table names as equal regardless of ASCII case. Without NOCASE, a table stored
    // as "fc_person" would be reported missing and creating FC_Person would then fail.
    q.setSql("SELECT name FROM sqlite_master WHERE type='table' AND name = :t COLLATE NOCASE");
    q.bind("t", table);
    if (!q.open()) {
        *err = q.lastError();
        return false;
    }
    *exists = !q.eof();
    return true;
}

}  // namespace

const QStringList& resetTables() {
    static const QStringList t = {"FC_device",  "FC_person", "FC_Power",     "FC_InOut",
                                  "FC_OrganizationalStructure", "FC_OptorInfo", "FC_OpLog",
                                  "FC_DevArea", "FC_PowerMode", "FC_RoleMode"};
    return t;
}

bool ResetData(db::Connection& c, QString* error) {
    // No transaction is opened here, so a failure at the third table leaves the first two already
    // emptied unless the caller rolls back.
    for (const QString& table : resetTables()) {
        QString err;
        if (!emptyTable(c, table, &err)) return failWith("ResetData " + table, err, error);
        // The template is written as soon as its table is empty, before the later tables are
        // handled.
        if (table == "FC_PowerMode" && !db::InsertDefaultPowerMode(c))
            return failWith("ResetData", "default template not written", error);
    }
    return true;
}

bool InitEmbeddedDatabase(db::Connection& c, const QString& dataFile, QString* error) {
    // The connection may still be open on another database; it is closed before being pointed at
    // dataFile.
    c.close();
    if (!QFile::exists(dataFile)) {
        QDir().mkpath(QFileInfo(dataFile).absolutePath());
        // SQLite accepts a file of zero bytes as an empty database. The QFile closes at the end of
        // this block, before the connection opens the file.
        QFile f(dataFile);
        if (!f.open(QIODevice::WriteOnly)) return failWith("InitEmbeddedDatabase", "cannot create " + dataFile, error);
    }
    db::ConnectionSpec s;
    s.engine = db::Engine::Embedded;
    s.file = dataFile;
    if (!c.open(s)) return failWith("InitEmbeddedDatabase", c.lastError(), error);
    for (const QString& name : db::baseTableNames()) {
        bool exists = false;
        QString err;
        if (!tableExists(c, name, &exists, &err)) return failWith("InitEmbeddedDatabase " + name, err, error);
        if (exists) continue;
        // The definition is dereferenced unchecked, so each name in baseTableNames() must have an
        // entry that tableDef() finds.
        if (!c.exec(db::createTableSql(db::Engine::Embedded, *db::tableDef(name))))
            return failWith("InitEmbeddedDatabase " + name, c.lastError(), error);
    }
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS n FROM FC_PowerMode");
    if (!q.open()) return failWith("InitEmbeddedDatabase", q.lastError(), error);
    // COUNT(*) without grouping yields one row even for an empty table, so no eof() test is
    // needed.
    const int templates = q.fieldInt("n");
    q.close();
    if (templates == 0 && !db::InsertDefaultPowerMode(c))
        return failWith("InitEmbeddedDatabase", "default template not written", error);
    return true;
}

}  // namespace app
