// The visitor server thread: reads the frames of the visitor ring, answers
// "register" and "login", stores "visitor_snapshot_identity" messages with
// their pictures, keeps the last-seen time of every terminal, and replies
// on the connection each request came in on.
#pragma once

#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "visitors/visitor_intake.h"

namespace app {

// A reply frame: "VXKT", version 2, command 4, two zero bytes, timestamp
// (local seconds minus 28800), the request's sequence, body length, body
// {"result": 0,"desc": "success","data":<data>}; a request whose row could not
// be stored gets {"result": 1,"desc": "not stored","data":<data>}.
std::string visitorReplyFrame(std::uint32_t sequence, const QString& data, const QDateTime& now, bool stored = true);

// Standard Base64 to a file, replacing it. False when it could not be written
// whole; then no file is left at `path`.
bool SaveBase64File(const QString& base64, const QString& path);

// Identity records of the visitor terminals that could not be stored since
// the program started (the device-state page shows the count).
std::size_t VisitorRecordsNotStored();

class ThreadVisitorServer {
public:
    // Replies go to `server`; pictures below pictureFolder ("imageface/").
    ThreadVisitorServer(VisitorRing& ring, VisitorIntakeServer& server, QString pictureFolder);
    ~ThreadVisitorServer();
    ThreadVisitorServer(const ThreadVisitorServer&) = delete;
    ThreadVisitorServer& operator=(const ThreadVisitorServer&) = delete;

    void start();
    void stop();
    // Handles one ring entry (the thread's step; tests call it directly).
    void handle(const TDataStr& entry, const QDateTime& now);

    // Terminal address -> time of its last heartbeat, "yyyy-mm-dd hh:nn:ss".
    std::map<QString, QString> lastSeen() const;
    // Called on the server thread at each heartbeat (address, time); set
    // before start().
    std::function<void(const QString& ip, const QString& time)> onHeartbeat;
    QString terminalId() const;

private:
    void run();
    VisitorRing& ring_;
    VisitorIntakeServer& server_;
    QString pictureFolder_;
    std::atomic<bool> running_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<QString, QString> lastSeen_;  // guarded by mutex_
    QString terminalId_;                   // guarded by mutex_
};

}  // namespace app
