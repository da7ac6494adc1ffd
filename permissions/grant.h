// Batch grant: the person (worker) selection of the batch grant page with its
// marks and pages, the grant run that writes one permission row per marked
// person and terminal, the cancel, and the download estimate.
//
// Threads: the selection runs on the UI thread's connection; RunGrant runs on
// a worker thread with that thread's own connection (db::threadConnection).
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

#include "db/connection.h"
#include "permissions/trees.h"

namespace perm {

// ---- selection ----

// The boxes of the filter bar; empty texts add nothing.
struct PersonFilter {
    QString nameText;    // persons: code or name; workers: name or ID number
    QString cardText;    // persons: card or ID number
    int devAutoId = 0;   // persons: rows that hold a live grant on this terminal
    QString unit, team;  // workers
};
Condition personCondition(int scene, const PersonFilter& f);

// Number of pages of `total` rows, `size` rows each.
int pageCount(int total, int size);

struct PersonLine {
    int key = 0;
    bool marked = false;
    QString cols[6];  // persons: code, name, card, ID, organisation, template; workers: name, unit, team, type, work type, leader
};
// Every row of the table unmarked.
bool clearMarks(db::Connection& c, int scene);
int countSelection(db::Connection& c, int scene, const Condition& cond);   // -1 on error
// Page `page` (from 0) of `size` rows in list order (the key last).
bool fetchPage(db::Connection& c, int scene, const Condition& cond, int page, int size, std::vector<PersonLine>* out);
bool markRow(db::Connection& c, int scene, int key, bool on);
bool markPage(db::Connection& c, int scene, const Condition& cond, int page, int size, bool on);
bool markAll(db::Connection& c, int scene, const Condition& cond, bool on);
int countMarked(db::Connection& c, int scene, QString* error = nullptr);   // -1 on error

// ---- grant run ----

struct GrantOutcome {
    bool ok = true;
    int rowsInserted = 0, rowsUpdated = 0, failures = 0;
    QString error;  // the first failure, with its person and terminal
};
// Progress in percent: (N * d + p + 1) * 100 / (D * N).
using GrantProgress = std::function<void(int percent)>;

// Grants the marked persons (workers in scene 1) to the terminals `devIds`:
// per terminal one transaction, taking the download holds only while it
// writes. A new row is add pending with the person's template values, an
// existing row update pending. Every failed statement is logged with its
// person and terminal and counted; ok is false when anything failed.
GrantOutcome RunGrant(db::Connection& c, int scene, const std::vector<int>& devIds, const GrantProgress& progress,
                      QDate today);

// Cancel: every row of a marked person on each terminal becomes cancel
// pending; no row is created. One statement per terminal.
bool CancelGrant(db::Connection& c, int scene, const std::vector<int>& devIds, QString* error = nullptr);

// Largest number of pending rows of one enabled terminal.
int CountMaxDownRecord(db::Connection& c);
// "N小时M分钟" / "M分钟" / "S秒" of `seconds`.
QString EstimateText(int seconds);
// The worker validity of a grant on `today` (29 February expires 28 February).
QString workerStart(QDate today);
QString workerExpire(QDate today);

}  // namespace perm
