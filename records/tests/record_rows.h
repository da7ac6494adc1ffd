// Generated FC_InOut rows for the query, export and statistics tests and the
// benchmark: a fixed pattern of persons, types, directions, departments,
// areas, terminals and temperatures over `days` days from `firstDay`, each
// row with its key, and the same rows as values so a test can count what
// the database should find.
#pragma once

#include <QDate>
#include <QString>
#include <vector>

#include "db/connection.h"

namespace rectest {

struct GenRow {
    qint64 id = 0;
    qint64 time = 0;  // stored seconds
    QString personId, code, name, type, direction, address1, address2, devArea, devName, devIp;
    double temperature = 0;
    bool hasTemperature = true;
    QString snapPath, facePath, snaptime;
};

// Departments: "研发部" with the sub-department "研发一组", and "行政部".
// Areas: "一号楼" with the sub-area "一号楼东区", and "二号楼"; terminals
// 10.0.0.1..4 ("门1".."门4"), 1-2 in 一号楼 (2 in 东区), 3-4 in 二号楼.
std::vector<GenRow> generateRows(int n, const QDate& firstDay, int days);

// Inserts the rows (multi-row statements in one transaction). False with
// *error on failure.
bool insertRows(db::Connection& c, const std::vector<GenRow>& rows, QString* error);
// The areas, departments and terminals the rows name.
bool insertTrees(db::Connection& c, QString* error);

}  // namespace rectest
