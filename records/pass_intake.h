// The pass-record handler: every pass a terminal reported becomes one
// FC_InOut row with its snapshot under SaveFacePic, marks its terminal on
// line, is shown on the live pages and counted for attendance; on
// construction sites it also updates the worker's on-site state and feeds
// the display-board ring.
//
// Threads: PassIntake::handleRecords runs on the record intake thread only,
// with that thread's own database connection (db::threadConnection). It
// touches no widget: the live pages hear of a pass through PassHub, whose
// signals are emitted on the hub's (the UI) thread after the batch has been
// committed; a terminal that comes on line refreshes the device pages
// through devices::refreshPages.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

#include "db/connection.h"
#include "devices/record_handler.h"
#include "records/pass_record.h"

namespace records {

// What a live page shows of one stored pass.
struct StoredPass {
    qint64 ioAutoId = 0;  // the row's key
    QString code, name, typeText, address1, address2, passTime, devArea, devName, direction, devIp;
    QString snapPath;     // relative, "" when none
    QString facePath;     // relative registered photo, "" when none
    double temperature = 0;
    bool visitor = false;
};

// Lives on the UI thread; the intake posts to it and it emits there.
class PassHub : public QObject {
    Q_OBJECT
public:
    explicit PassHub(QObject* parent = nullptr) : QObject(parent) {}
signals:
    void passStored(const records::StoredPass& pass);
    // A photo taken on a terminal for the person page (full local path).
    void photoTaken(const QString& path);
};

// The process-wide hub the live pages listen to (null until the shell set
// it at start-up; UI thread).
PassHub* passHub();
void setPassHub(PassHub* hub);

// The attendance computation's input: the person's context of one pass,
// handed over as a value.
struct AttendanceContext {
    QString personId;
    QString address1;
    QDateTime passTime;  // local
    QString name;
    QString devIp;
    int personNumber = -1;  // Per_AutoId or WI_AutoId
    QString snapPath;       // the row's IO_snapPicPath, relative; "" when none
};

// Receives the passes of known persons and workers at attendance terminals.
// Called on the intake thread after the row was committed.
class AttendanceSink {
public:
    virtual ~AttendanceSink() = default;
    virtual void TimeWorkRecord(const AttendanceContext& context) = 0;
};

// Writes each call to "CheckWorkdata.txt" and computes nothing.
class LoggingAttendanceSink : public AttendanceSink {
public:
    void TimeWorkRecord(const AttendanceContext& context) override;
};

// Values of one pass before it is stored (look-up and device results).
struct PassOutcome {
    // Dropped: a look-up or the device update failed (the terminal sends it
    // again); Refused: the pass time is unreadable (it never can be stored).
    enum class State { Stored, Repeat, Dropped, InsertFailed, Refused };
    State state = State::Dropped;
    StoredPass view;
    AttendanceContext attendance;
    bool attendanceTerminal = false;  // Dev_IsCW = 1
    bool known = false;               // a person or worker (not a visitor)
    bool worker = false;
    int workerId = -1;
    QString workType;
};

class PassIntake : public devices::RecordHandler {
public:
    // `hub` may be null (no live pages); `sink` null means the logging sink.
    explicit PassIntake(PassHub* hub = nullptr, std::shared_ptr<AttendanceSink> sink = nullptr);

    void handleRecords(std::vector<app::TDevImageCB>& batch, bool realtime) override;

    // One pass on connection `c`, inside the caller's transaction: look-up,
    // device, snapshot and insert. Nothing is told to pages or attendance.
    PassOutcome ProcessRecognitionRecord(db::Connection& c, const TMyImageInfo& pass, const QString& ip);

    // What happens after the row is committed: pages, attendance log line
    // and call, worker state and board ring (construction sites).
    void afterCommit(db::Connection& c, const PassOutcome& o);

    // Replaces the attendance sink (the lead connects the engine here).
    void setAttendanceSink(std::shared_ptr<AttendanceSink> sink);

private:
    PassHub* hub_;
    std::mutex sinkLock_;
    std::shared_ptr<AttendanceSink> sink_;  // guarded by sinkLock_
};

// Step 13: the worker's on-site state by direction ("出口": in 1, out 0;
// otherwise both 1). Errors are swallowed.
void UpdateWorkerInOutState(db::Connection& c, const QString& direction, int workerId);

// The state word of a terminal on line, as stored.
inline constexpr const char* kOnLineText = "在线";

}  // namespace records
