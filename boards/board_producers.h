// The board messages the workers send (all but the heartbeat reply and the
// pass record): title, notice and the three counts, each built once per
// board from the database and handed to the outlet. Counts are computed once
// per template in a run, not once per board.
#pragma once

#include <QDate>
#include <QString>
#include <vector>

#include "boards/board_store.h"
#include "db/connection.h"

namespace boards {

// Where the frames go: the service's connection table.
class BoardOutlet {
public:
    virtual ~BoardOutlet() = default;
    virtual bool isConnected(const QString& ip) const = 0;
    // False when the board's connection did not take the frame.
    virtual bool sendFrame(const QString& ip, const char* bytes, std::size_t len) = 0;
    // The service is stopping: a run ends at the next frame.
    virtual bool stopping() const = 0;
};

// "[" + {"group"|"job", "total", "current"} objects + "]"; totals of 0 left out.
QString groupPayload(const std::vector<GroupCount>& counts, const char* key);

// The figures of the access-state message.
struct AccessFigures {
    QString safeDays = "0";
    int workers = 0;
    int attended = 0;  // attended today, all workers
    OnSite site;       // entered, left, present over all workers
};
QString accessPayload(bool attendanceTemplate, const AccessFigures& f);

// Each returns false when a database read failed (the run's log line names it).
bool SendTitle(db::Connection& c, BoardOutlet& out, QString* error);
bool SendNotice(db::Connection& c, BoardOutlet& out, QString* error);
bool SendGroupState(db::Connection& c, BoardOutlet& out, const QDate& today, QString* error);
bool SendJobState(db::Connection& c, BoardOutlet& out, const QDate& today, QString* error);
bool SendAccessState(db::Connection& c, BoardOutlet& out, const QDate& today, QString* error);

}  // namespace boards
