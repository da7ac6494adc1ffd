// Statement helper of the site core: one statement with named values.
#pragma once

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

#include "db/connection.h"
#include "db/transaction.h"

namespace site {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// Runs `sql` on `q` (a SELECT is opened); false with `error` on failure.
inline bool runOn(db::Query& q, const QString& sql, Values values = {}, QString* error = nullptr) {
    q.close();
    q.setSql(sql);
    for (const auto& [n, v] : values) q.bind(n, v);
    const bool ok = sql.startsWith("SELECT", Qt::CaseInsensitive) ? q.open() : q.execSql();
    if (!ok && error) *error = q.lastError();
    return ok;
}

// "SELECT <what> ... <rest>" limited to its first row on the engine.
inline QString firstRowSql(db::Engine e, const QString& what, const QString& rest) {
    return e == db::Engine::SqlServer ? "SELECT TOP 1 " + what + " " + rest : "SELECT " + what + " " + rest + " LIMIT 1";
}

// Runs `body` inside a transaction: committed when it returns true, rolled
// back (and `error` kept) when it returns false.
template <typename Body>
bool inTransaction(db::Connection& c, QString* error, Body body) {
    db::Transaction t(c);
    if (!t.open()) {
        if (error) *error = t.error();
        return false;
    }
    if (!body()) return false;
    if (!t.commit()) {
        if (error) *error = t.error();
        return false;
    }
    return true;
}

}  // namespace site
