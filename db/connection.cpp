// Connections and query objects over Qt SQL.
#include "db/connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <sys/stat.h>

#include <QFile>

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <atomic>
#include <mutex>

namespace db {
namespace {

// isnumeric(val): 1 when val is a decimal number with an optional exponent
// (the same rule as the MySQL stored function of the schema), else 0.
bool isNumericText(const unsigned char* s, int n) {
    // Cursor shared by the two lambdas below: each call goes on where the last one stopped. For
    // "-1.5e3" the first number() takes "-1.5", the 'e' is stepped over, the second number() takes
    // "3", and i == n gives true.
    int i = 0;
    auto digits = [&]() {
        const int start = i;
        while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
        return i > start;
    };
    // An optional minus, digits, then perhaps a point that must have digits after it. So "5" and
    // "-0.5" pass, while "+5", ".5" and "1." fail. It serves the exponent too, so "1e-2.5" also
    // counts as numeric.
    auto number = [&]() {
        if (i < n && s[i] == '-') ++i;
        if (!digits()) return false;
        if (i < n && s[i] == '.') {
            ++i;
            if (!digits()) return false;
        }
        return true;
    };
    if (n == 0 || !number()) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (!number()) return false;
    }
    // Anything left over, such as the blank in "12 " or the letters in "12ab", makes the text not
    // numeric.
    return i == n;
}

void sqliteIsNumeric(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // NULL gives 0 rather than NULL, so a condition on isnumeric() gets a definite answer for
    // empty columns.
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const int t = sqlite3_value_type(argv[0]);
    // Values stored as numbers are answered before any text is made. SQLite writes a large real as
    // 1.0e+20, and isNumericText() would refuse its plus sign.
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    // The text call comes before the byte count: it may convert the value, and the count has to be
    // that of the converted text.
    const unsigned char* s = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    sqlite3_result_int(ctx, s && isNumericText(s, n) ? 1 : 0);
}

void prepareSqlite(QSqlDatabase& d) {
    QVariant h = d.driver()->handle();
    // The driver hands out its handle inside a QVariant. The cast below is valid only for a
    // variant that holds exactly this pointer type, hence the test of the type name.
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
        sqlite3* handle = *static_cast<sqlite3**>(h.data());
        // SQLite keeps functions per connection, so this has to run after each open; without it a
        // statement that uses isnumeric() fails on this connection.
        if (handle)
            sqlite3_create_function(handle, "isnumeric", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                    &sqliteIsNumeric, nullptr, nullptr);
    }
    QSqlQuery q(d);
    q.exec("PRAGMA journal_mode=WAL");
    q.exec("PRAGMA synchronous=NORMAL");
}

// Gives a non-empty text even when the driver has none. runChain() in db/schema.cpp tells a failed
// step by its error text not being empty.
QString errorText(const QSqlError& e) {
    QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("unknown database error") : t;
}

}  // namespace

Connection::Connection(QString name) : name_(std::move(name)) {}

bool Connection::rawFileHeader(QByteArray* header, qint64* size) {
    if (spec_.engine != Engine::Embedded || !isOpen()) return false;
    const QVariant h = database().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return false;
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    sqlite3_file* f = nullptr;
    // Asks SQLite for the file object behind the "main" database. A file object without methods is
    // not open and cannot be read.
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f ||
        !f->pMethods)
        return false;
    sqlite3_int64 n = 0;
    if (f->pMethods->xFileSize(f, &n) != SQLITE_OK) return false;
    QByteArray head(100, '\0');
    const int rc = f->pMethods->xRead(f, head.data(), static_cast<int>(head.size()), 0);
    // A short read still fills the buffer, with zeros after the real bytes, so it is cut to the
    // file's size: a file of 40 bytes gives a header of 40. The outputs are written only once
    // everything has succeeded.
    if (rc == SQLITE_IOERR_SHORT_READ) head.truncate(static_cast<qsizetype>(std::min<sqlite3_int64>(n, 100)));
    else if (rc != SQLITE_OK) return false;
    *header = head;
    *size = n;
    return true;
}

Connection::~Connection() {
    close();
    if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
}

// The false keeps Qt from opening the connection as a side effect of the look-up; only open() may
// do that.
QSqlDatabase Connection::database() const { return QSqlDatabase::database(name_, false); }

bool Connection::isOpen() const { return QSqlDatabase::contains(name_) && database().isOpen(); }

void Connection::close() {
    // Cached queries hold statements of this connection and must go before it is removed.
    // References handed out by cachedQuery() end here, also when open() calls this to reopen.
    cache_.clear();
    if (!QSqlDatabase::contains(name_)) return;
    {
        // The local handle must leave its scope before removeDatabase(), since Qt regards the
        // connection as in use while a copy of it exists.
        QSqlDatabase d = database();
        if (d.isOpen()) d.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

namespace {
void restrictToOwner(const QString& file) {
    const QByteArray path = QFile::encodeName(file);
    struct stat st{};
    // Clears the group and other bits and keeps the owner's: mode 0644 becomes 0600, and 0600 is
    // left alone. A failure is ignored, so opening goes on.
    if (::stat(path.constData(), &st) == 0 && (st.st_mode & 077) != 0) ::chmod(path.constData(), st.st_mode & 0700);
}
}  // namespace

bool Connection::open(const ConnectionSpec& spec) {
    close();
    spec_ = spec;
    lastError_.clear();
    // SQLite would create an empty database at a missing path and report success. By now the
    // former connection is closed and spec() already has the new settings.
    if (spec.engine == Engine::Embedded && !QFileInfo::exists(spec.file)) {
        lastError_ = "database file not found: " + spec.file;
        return false;
    }
    bool ok = false;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(driverName(spec.engine), name_);
        if (!d.isValid()) {
            lastError_ = "database driver not available: " + driverName(spec.engine);
        } else {
            switch (spec.engine) {
            case Engine::Embedded:
                // The data file (and so its -wal and -shm files, which SQLite
                // makes with the same mode) is the owner's only.
                restrictToOwner(spec.file);
                d.setDatabaseName(spec.file);
                // Milliseconds: a statement that meets another connection's lock waits up to 10
                // seconds before it fails as busy.
                d.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
                break;
            case Engine::MySql: {
                d.setHostName(spec.host);
                if (spec.port > 0) d.setPort(spec.port);
                d.setDatabaseName(spec.database);
                d.setUserName(spec.user);
                d.setPassword(spec.password);
                // Zero or a negative time-out becomes 15 seconds here; the data module passes its
                // own 3.
                const int t = spec.connectTimeoutSec > 0 ? spec.connectTimeoutSec : 15;
                d.setConnectOptions(QString("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(t));
                break;
            }
            case Engine::SqlServer: {
                // For ODBC the database name field carries the whole connection string, including
                // account and password, so those setters are not called here.
                d.setDatabaseName(odbcConnectionString(spec));
                const int t = spec.connectTimeoutSec > 0 ? spec.connectTimeoutSec : 15;
                d.setConnectOptions(QString("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(t));
                break;
            }
            }
            ok = d.open();
            // Counts every attempt that reaches the driver, failed ones too. A Query compares this
            // number with the one it was prepared under and prepares again when they differ.
            ++generation_;
            if (!ok) {
                lastError_ = errorText(d.lastError());
            } else if (spec.engine == Engine::Embedded) {
                prepareSqlite(d);
            }
        }
    }
    // Takes the name out of Qt's list after a failure, so that isOpen() is false and the next
    // open() can add it afresh.
    if (!ok) QSqlDatabase::removeDatabase(name_);
    return ok;
}

bool Connection::exec(const QString& sql) {
    if (!isOpen()) {
        lastError_ = "connection is not open";
        return false;
    }
    QSqlQuery q(database());
    if (!q.exec(sql)) {
        // Written only on failure, so lastError() tells something about a call only when that call
        // returned false.
        lastError_ = errorText(q.lastError());
        return false;
    }
    return true;
}

// The key is the exact SQL text, so a difference in blanks gives another entry. The entries are
// held by pointer, so a returned reference stays good while the map grows. Nothing is prepared
// until the first run.
Query& Connection::cachedQuery(const QString& sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        auto q = std::make_unique<Query>(*this);
        q->setSql(sql);
        q->setForwardOnly(true);
        it = cache_.emplace(sql, std::move(q)).first;
    }
    return *it->second;
}

bool Connection::beginTransaction() { return isOpen() && database().transaction(); }
bool Connection::commit() { return isOpen() && database().commit(); }
bool Connection::rollback() { return isOpen() && database().rollback(); }

Query::Query(Connection& connection) : conn_(connection) {}
Query::~Query() = default;

// Drops the prepared statement and all bindings, even when the text is the same. To run a
// statement again without a new prepare, leave its SQL alone and only bind new values.
void Query::setSql(const QString& sql) {
    close();
    sql_ = sql;
    bindings_.clear();
}

void Query::bind(const QString& name, const QVariant& value) {
    // "id" and ":id" lead to the same key, so a second bind replaces the first value. Values stay
    // bound from run to run until clearBindings() or setSql().
    const QString key = name.startsWith(':') ? name : ":" + name;
    for (auto& b : bindings_)
        if (b.first == key) {
            b.second = value;
            return;
        }
    bindings_.emplace_back(key, value);
}

void Query::clearBindings() { bindings_.clear(); }

void Query::setForwardOnly(bool on) {
    if (on == forwardOnly_) return;
    forwardOnly_ = on;
    close();
}

// Common path of open() and execSql(): reset the state, prepare if needed, bind, run. The reset
// comes first so that after any failure the query stands at eof and its fields read as null.
bool Query::prepareAndRun() {
    eof_ = true;
    record_.clear();
    lastError_.clear();
    if (!conn_.isOpen()) {
        q_.reset();
        prepared_ = false;
        lastError_ = "connection is not open";
        return false;
    }
    // A statement is reused only if it was prepared successfully and under the connection's
    // present generation; after a reopen the old one belongs to a connection that is gone.
    if (!q_ || !prepared_ || preparedGeneration_ != conn_.generation()) {
        q_ = std::make_unique<QSqlQuery>(conn_.database());
        q_->setForwardOnly(forwardOnly_);
        prepared_ = false;
        if (!q_->prepare(sql_)) {
            lastError_ = errorText(q_->lastError());
            return false;
        }
        prepared_ = true;
        preparedGeneration_ = conn_.generation();
    } else {
        // Ends the previous run, so that the kept statement can take new values and no longer
        // holds its old result.
        q_->finish();
    }
    for (const auto& [k, v] : bindings_) q_->bindValue(k, v);
    if (!q_->exec()) {
        lastError_ = errorText(q_->lastError());
        return false;
    }
    return true;
}

bool Query::open() {
    if (!prepareAndRun()) return false;
    record_ = q_->record();
    // No rows is not an error: open() returns true and eof() is true. A test for existence
    // therefore needs both, as indexExists() in db/schema.cpp does.
    eof_ = !q_->first();
    return true;
}

bool Query::execSql() { return prepareAndRun(); }

void Query::finish() {
    if (q_) q_->finish();
    eof_ = true;
    record_.clear();
}

// Unlike finish(), this gives up the prepared statement as well. The SQL and bindings remain, so
// the query can be opened again at the cost of a new prepare.
void Query::close() {
    q_.reset();
    prepared_ = false;
    record_.clear();
    eof_ = true;
}

bool Query::isActive() const { return q_ && q_->isActive(); }

void Query::next() {
    if (q_ && !eof_) eof_ = !q_->next();
}

void Query::first() {
    if (q_) eof_ = !q_->first();
}

// Counts by going to the last row: with five rows at() is 4 there, which gives 5. It then returns
// to the row it came from.
int Query::recordCount() {
    if (!q_ || !q_->isActive() || !q_->isSelect()) return 0;
    const int at = q_->at();
    int n = 0;
    if (q_->last()) n = q_->at() + 1;
    // A negative position means before the first or after the last row. Then the query is put on
    // the first row, and eof is cleared if there is one.
    if (at >= 0) q_->seek(at);
    else q_->first();
    if (at < 0 && n > 0) eof_ = false;
    return n;
}

QVariant Query::field(const QString& name) const {
    // No current row, an unknown column and a stored NULL all read as null, so callers cannot tell
    // a misspelt column from an empty one.
    if (!q_ || eof_) return {};
    const int i = record_.indexOf(name);
    return i < 0 ? QVariant() : q_->value(i);
}

QVariant Query::value(int column) const {
    if (!q_ || eof_ || column < 0 || column >= record_.count()) return {};
    return q_->value(column);
}

QString Query::fieldText(const QString& name) const {
    const QVariant v = field(name);
    return v.isNull() ? QString() : v.toString();
}

int Query::fieldInt(const QString& name, int def) const {
    bool ok = false;
    const int v = field(name).toInt(&ok);
    return ok ? v : def;
}

int Query::rowsAffected() const { return q_ ? q_->numRowsAffected() : 0; }
QVariant Query::lastInsertId() const { return q_ ? q_->lastInsertId() : QVariant(); }

QVariant flagValue(Engine engine, bool on) {
    if (!on) return 0;
    return engine == Engine::Embedded ? -1 : 1;
}

namespace {
std::mutex g_specMutex;
ConnectionSpec g_spec;           // guarded by g_specMutex
bool g_hasSpec = false;          // guarded by g_specMutex
std::atomic<unsigned> g_specGeneration{0};
// Makes connection names unique even when several threads have the same name or none.
std::atomic<unsigned> g_threadSerial{0};

struct ThreadHolder {
    std::unique_ptr<Connection> conn;
    unsigned generation = 0;
};
thread_local ThreadHolder t_holder;
}  // namespace

void setSharedSpec(const ConnectionSpec& spec) {
    std::lock_guard lock(g_specMutex);
    g_spec = spec;
    g_hasSpec = true;
    // Raised inside the lock, after the settings are written, so a thread that sees the new number
    // finds the new settings behind the mutex.
    g_specGeneration.fetch_add(1, std::memory_order_acq_rel);
}

ConnectionSpec sharedSpec() {
    std::lock_guard lock(g_specMutex);
    return g_spec;
}

bool hasSharedSpec() {
    std::lock_guard lock(g_specMutex);
    return g_hasSpec;
}

Connection* threadConnection(const char* threadName) {
    // Read before the settings are copied. If they change in between, the new settings are stored
    // under the old number, which costs one more reopen on the next call but never leaves old
    // settings in use.
    const unsigned gen = g_specGeneration.load(std::memory_order_acquire);
    // The usual path takes no lock. isOpen() is part of the test so that a failed opening is tried
    // again on the next call.
    if (t_holder.conn && t_holder.generation == gen && t_holder.conn->isOpen()) return t_holder.conn.get();
    ConnectionSpec spec;
    {
        std::lock_guard lock(g_specMutex);
        if (!g_hasSpec) return nullptr;
        spec = g_spec;
    }
    // The object is made once per thread and reopened later under the same name, so threadName
    // matters only on the first call.
    if (!t_holder.conn) {
        QString name = QString("thread-%1-%2")
                           .arg(threadName ? QString::fromUtf8(threadName) : QThread::currentThread()->objectName())
                           .arg(g_threadSerial.fetch_add(1));
        t_holder.conn = std::make_unique<Connection>(name);
    }
    t_holder.generation = gen;
    if (!t_holder.conn->open(spec)) return nullptr;
    return t_holder.conn.get();
}

// Destroying the object closes the connection and ends pointers from threadConnection(). A later
// call on this thread makes a new one with a new serial.
void releaseThreadConnection() { t_holder.conn.reset(); }

}  // namespace db
