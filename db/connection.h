// The thin data layer over Qt SQL: a connection object and query objects with
// SQL text, named parameters, open / execute / close and fields by name.
//
// Threads: a Connection belongs to the thread that opened it. The UI thread
// owns the data module's connections; every worker takes its own through
// threadConnection(), opened with the same settings.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>

#include "db/engine.h"

namespace db {

class Query;

class Connection {
public:
    // `name` must be unique in the process; it names the Qt connection.
    explicit Connection(QString name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Closes any open connection first. On failure lastError() has the
    // driver's message and the connection stays closed.
    bool open(const ConnectionSpec& spec);
    void close();
    bool isOpen() const;
    QString lastError() const { return lastError_; }
    const ConnectionSpec& spec() const { return spec_; }
    Engine engine() const { return spec_.engine; }
    const QString& name() const { return name_; }
    QSqlDatabase database() const;

    // Runs one statement without parameters (DDL, pragmas).
    bool exec(const QString& sql);
    bool beginTransaction();
    bool commit();
    bool rollback();

    // A query object of this connection kept for `sql` and prepared once, so
    // that a statement run again and again is parsed only once. Bind every
    // parameter before each run. Valid until the connection closes.
    // Forward-only: its rows are read from the first on with next().
    Query& cachedQuery(const QString& sql);
    // Counts the opens; a query prepared under another count prepares again.
    unsigned generation() const { return generation_; }

    // The embedded file's first 100 bytes (fewer when the file is shorter)
    // and its size as they are on the disk, not as the write-ahead log shows
    // them, read through SQLite's own handle of the file: opening the file
    // apart and closing it would drop the locks of every connection of the
    // process. False when this is no open embedded connection.
    bool rawFileHeader(QByteArray* header, qint64* size);

private:
    QString name_;
    ConnectionSpec spec_;
    QString lastError_;
    unsigned generation_ = 0;
    std::map<QString, std::unique_ptr<Query>> cache_;  // cleared on close
};

// A query object: set its SQL, bind named parameters (":name"), then open a
// result set or execute a statement. Fields are read by column name.
class Query {
public:
    explicit Query(Connection& connection);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    // Binds ":name" (the colon may be left out).
    void bind(const QString& name, const QVariant& value);
    void clearBindings();
    // Rows read once from the first on (next() only, no first() after
    // next(), no recordCount()): the driver keeps no copy of earlier rows.
    // Takes effect at the next prepare.
    void setForwardOnly(bool on);

    // Runs a SELECT and stands on its first row. False on error.
    bool open();
    // Runs a statement that returns no rows. False on error.
    bool execSql();
    // Releases the result (and the engine's read snapshot) but keeps the
    // statement prepared for the next run.
    void finish();
    void close();
    bool isActive() const;

    bool eof() const { return eof_; }
    void next();
    void first();
    int recordCount();
    QVariant field(const QString& name) const;
    // The value of the current row's column at `column` (0 = the first of
    // the SELECT list); null when out of range or at eof.
    QVariant value(int column) const;
    QString fieldText(const QString& name) const;
    int fieldInt(const QString& name, int def = 0) const;

    int rowsAffected() const;
    QVariant lastInsertId() const;
    QString lastError() const { return lastError_; }
    Connection& connection() { return conn_; }

private:
    bool prepareAndRun();
    Connection& conn_;
    QString sql_;
    std::vector<std::pair<QString, QVariant>> bindings_;
    std::unique_ptr<QSqlQuery> q_;
    QSqlRecord record_;  // columns of the open result, for fields by name
    bool prepared_ = false;           // q_ holds sql_ prepared
    bool forwardOnly_ = false;
    unsigned preparedGeneration_ = 0; // the connection's generation then
    bool eof_ = true;
    QString lastError_;
};

// The value a flag column stores for true/false on an engine: -1 on the
// embedded engine (as the Access file did), 1 elsewhere. Test flags "<> 0".
QVariant flagValue(Engine engine, bool on);

// Settings that worker-thread connections copy. The data module's connection
// routine sets them after each successful open.
void setSharedSpec(const ConnectionSpec& spec);
ConnectionSpec sharedSpec();
bool hasSharedSpec();

// The calling thread's own connection, opened with the shared settings on
// first use (and again after they changed), named after the thread, closed
// when the thread ends. Null when no settings are shared yet or opening
// failed (the error is in the connection's lastError and the DB log).
Connection* threadConnection(const char* threadName = nullptr);
// Closes the calling thread's connection now (the UI thread calls this
// before the application object goes).
void releaseThreadConnection();

}  // namespace db
