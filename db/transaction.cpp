// The transaction scope of the data layer.
#include "db/transaction.h"

#include <QSqlError>

namespace db {
namespace {

// The embedded engine's transaction statements, prepared once per connection.
bool runEmbedded(Connection& c, const QString& sql, QString* error) {
    Query& q = c.cachedQuery(sql);
    const bool ok = q.execSql();
    if (!ok) *error = q.lastError();
    q.finish();
    return ok;
}

QString driverError(Connection& c) {
    const QString t = c.isOpen() ? c.database().lastError().text().trimmed() : QString();
    return t.isEmpty() ? QStringLiteral("connection is not open") : t;
}

}  // namespace

Transaction::Transaction(Connection& c) : c_(c) {
    if (c.engine() == Engine::Embedded) {
        open_ = runEmbedded(c, "BEGIN IMMEDIATE", &error_);
    } else {
        open_ = c.beginTransaction();
        if (!open_) error_ = driverError(c);
    }
}

Transaction::~Transaction() { rollback(); }

bool Transaction::commit() {
    if (!open_) return false;
    bool ok = false;
    if (c_.engine() == Engine::Embedded) {
        ok = runEmbedded(c_, "COMMIT", &error_);
    } else {
        ok = c_.commit();
        if (!ok) error_ = driverError(c_);
    }
    if (ok) open_ = false;
    else rollback();
    return ok;
}

void Transaction::rollback() {
    if (!open_) return;
    open_ = false;
    if (c_.engine() == Engine::Embedded) {
        QString ignored;
        runEmbedded(c_, "ROLLBACK", &ignored);
    } else {
        c_.rollback();
    }
}

}  // namespace db
