// The statement helper of the attendance core's own files.
#pragma once

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace attendance {

// Prepares `sql`, binds `values` by position and executes it; false, with
// the driver's text in `*error` when given, if either step fails.
inline bool run(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error = nullptr) {
    if (!q.prepare(sql)) {
        if (error) *error = q.lastError().text();
        return false;
    }
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return false;
    }
    return true;
}

}  // namespace attendance
