// Database helpers for tests.
#include "testing/dbkit.h"

#include <QFile>

#include "db/engine.h"
#include "db/schema.h"
#include "testing/testkit.h"

namespace testkit {

// Builds connection settings for tests and creates, drops or refreshes the databases behind them.
// The server helpers each open a short-lived admin connection of their own, while the embedded one
// works by copying a template file. The last two functions install and remove triggers that make
// commits fail on a connection the test owns.
db::ConnectionSpec mariaSpec(const QString& database) {
    db::ConnectionSpec s;
    s.engine = db::Engine::MySql;
    const auto m = mariadb();
    if (!m) return s;
    s.host = QString::fromStdString(m->host);
    s.port = m->port;
    s.user = QString::fromStdString(m->user);
    s.password = QString::fromStdString(m->password);
    s.database = database;
    s.connectTimeoutSec = 3;
    return s;
}

QString createMariaDatabase() {
    db::Connection admin("dbkit-create");
    if (!admin.open(mariaSpec())) return {};
    // Made of letters, digits and underscores, such as "vqt_4711_0", so it can be joined into the
    // SQL unquoted; an identifier cannot be bound as a value.
    const QString name = QString::fromStdString(uniqueDatabaseName());
    return admin.exec("CREATE DATABASE " + name + " CHARACTER SET utf8mb4") ? name : QString();
}

void dropMariaDatabase(const QString& name) {
    db::Connection admin("dbkit-drop");
    if (admin.open(mariaSpec())) admin.exec("DROP DATABASE IF EXISTS " + name);
}

db::ConnectionSpec freshEmbeddedSpec(const QString& programFolder) {
    db::ConnectionSpec s;
    s.engine = db::Engine::Embedded;
    if (!db::ensureEmbeddedTemplate(programFolder)) return s;
    const QString file = db::embeddedDataFile(programFolder);
    // QFile::copy() does not overwrite, so an old data file has to go first.
    QFile::remove(file);
    if (QFile::copy(db::embeddedTemplateFile(programFolder), file)) s.file = file;
    return s;
}

bool refuseCommitsAfterWrites(db::Connection& c, const QString& table) {
    bool ok = c.exec("PRAGMA foreign_keys = ON") &&
              c.exec("CREATE TABLE IF NOT EXISTS vq_refusal_key (id INTEGER PRIMARY KEY)") &&
              c.exec("CREATE TABLE IF NOT EXISTS vq_refusal (key_id INTEGER REFERENCES vq_refusal_key (id) "
                     "DEFERRABLE INITIALLY DEFERRED)");
    for (const char* when : {"INSERT", "UPDATE", "DELETE"})
        ok = ok && c.exec(QString("CREATE TRIGGER vq_refuse_%1_%2 AFTER %2 ON %1 BEGIN "
                                  "INSERT INTO vq_refusal (key_id) VALUES (-1); END")
                              .arg(table, when));
    return ok;
}

bool allowCommits(db::Connection& c, const QString& table) {
    bool ok = true;
    // The drop stands before `&& ok` so that all three are tried even after one fails.
    for (const char* when : {"INSERT", "UPDATE", "DELETE"})
        ok = c.exec(QString("DROP TRIGGER IF EXISTS vq_refuse_%1_%2").arg(table, when)) && ok;
    return ok;
}

}  // namespace testkit
