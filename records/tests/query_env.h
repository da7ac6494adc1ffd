// A database for the record-page tests: the test site of the intake tests
// (program folder, data module, SQLite or MariaDB) with the data module's
// connection on the same database, the areas, departments and terminals of
// the generated rows, and optionally the rows themselves.
#pragma once

#include <QApplication>
#include <chrono>
#include <memory>
#include <thread>

#include "foundation/data/TDM.h"
#include "intake_fixture.h"
#include "record_rows.h"

namespace rectest {

inline void pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
}

struct QueryEnv {
    explicit QueryEnv(bool mariadb, int rows = 0, const QDate& firstDay = QDate(2026, 11, 1), int days = 30)
        : site(mariadb) {
        if (!site.ok()) {
            error = QString::fromStdString(site.error());
            return;
        }
        if (mariadb && !DM->ADOConn1.open(db::sharedSpec())) {
            error = DM->ADOConn1.lastError();
            return;
        }
        if (!insertTrees(DM->ADOConn1, &error)) return;
        data = generateRows(rows, firstDay, days);
        if (!data.empty() && !insertRows(DM->ADOConn1, data, &error)) return;
        ok = true;
    }
    Site site;
    std::vector<GenRow> data;
    QString error;
    bool ok = false;
};

}  // namespace rectest
