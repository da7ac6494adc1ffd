// The download queue of FC_Power as the queue page and the per-person page
// show it (paged, ordered with the key last), its marks, the manual send,
// delete and clear of a terminal, and the copy of permissions between
// terminals.
//
// Threads: queries and marks on the UI thread's connection; ManualSend,
// ManualDelete and ClearTerminal talk to terminals and run on a worker
// thread with its own connection; they take a PersonDownloadHold share while
// they run.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "db/connection.h"
#include "permissions/download_sender.h"
#include "permissions/trees.h"

namespace perm {

// ---- queue rows ----

enum class QueueState { All, Done, Pending };

struct QueueFilter {
    QString nameText;   // persons: name or code; workers: name or ID number
    int devAutoId = 0;  // 0: every terminal
    QueueState state = QueueState::All;
};
Condition queueCondition(int scene, const QueueFilter& f);

struct QueueLine {
    int powAutoId = 0;
    bool marked = false;
    QString state, personCode, name, devName, devIp, personTime, powerMode;
    QString personState, personNote, picState, picNote, start, expire, passNum, passPeriod;
    QString days[7];  // "√" / "X"
    QString picTime;
    int opper = 0;
};
// Display texts of the states.
QString rowStateText(int perIsOk, int picIsOk);   // "成功" / "待下发" / "失败"
QString personStateText(int perIsOk);
QString pictureStateText(int picIsOk);

// Rows of the condition with a person (worker) and any terminal.
int countQueue(db::Connection& c, int scene, const Condition& cond);
// Page (from 0) ordered by person, then key.
bool fetchQueuePage(db::Connection& c, int scene, const Condition& cond, int page, int size,
                    std::vector<QueueLine>* out, QString* error = nullptr);
bool clearQueueMarks(db::Connection& c);
bool markQueueRow(db::Connection& c, int powAutoId, bool on);
bool markQueueAll(db::Connection& c, int scene, const Condition& cond, bool on);
int countQueueMarked(db::Connection& c, QString* error = nullptr);

// ---- talking to terminals ----

inline constexpr int kManualSendLimit = 200;

struct ManualOutcome {
    int handled = 0, succeeded = 0, failed = 0, skippedOffline = 0;
    bool stoppedByFailures = false;
    bool refusedTooMany = false;  // more than kManualSendLimit marked: nothing sent
    QString error;                // database failure
};
// Progress of a run: k of n, and the status text.
using ManualProgress = std::function<void(int k, int n, const QString& status)>;
// The login handle of a terminal IP (below 0: not logged in).
using HandleOf = std::function<int(const QString& ip)>;

// Sends every marked row to its terminal: an add or update row as a person
// update (success clears its mark), a cancel row as a delete (success removes
// the row); a cancel never turns into an add. Refuses more than 200 rows.
ManualOutcome ManualSend(db::Connection& c, int scene, const SenderSettings& s, const HandleOf& handleOf,
                         const ManualProgress& progress = {});
// Deletes every marked row's person from its terminal (the person number is
// Pow_PersonID, else the person's own); the row goes when the terminal
// accepted.
ManualOutcome ManualDelete(db::Connection& c, int scene, const SenderSettings& s, const HandleOf& handleOf,
                           const ManualProgress& progress = {});

enum class ClearResult { Done, Refused, NotLoggedIn, UnknownTerminal, DbFailed };
// Deletes every person of the terminal; its rows go only once the terminal
// confirmed.
ClearResult ClearTerminal(db::Connection& c, int devAutoId, const SenderSettings& s, const HandleOf& handleOf,
                          QString* error = nullptr);

// ---- copy ----

struct CopyOutcome {
    int updated = 0, inserted = 0, failures = 0;
    QString error;
};
// Gives the persons of terminal `source` with their values to each target
// (the rows the source grid lists: persons, scene 1 workers, that exist; never
// a cancel or skip row):
// a person with a row there gets the source's values (update pending), one
// without gets a new add-pending row. One transaction per target; the source
// itself is never a target.
CopyOutcome CopyPermissions(db::Connection& c, int scene, int source, const std::vector<int>& targets);
int countRowsOfTerminal(db::Connection& c, int devAutoId);

// ---- per-person page ----

struct PersonPowerFilter {
    QString nameText, idText;
    int state = 0;       // 0 all, 1 "成功", 2 "待下载"
    QString unit, team;  // workers
};
Condition personPowerCondition(int scene, const PersonPowerFilter& f);
// Rows of the per-person page (terminal with an address), by person, IP, key.
int countPersonPower(db::Connection& c, int scene, const Condition& cond);
bool fetchPersonPowerPage(db::Connection& c, int scene, const Condition& cond, int page, int size,
                          std::vector<QueueLine>* out, QString* error = nullptr);

}  // namespace perm
