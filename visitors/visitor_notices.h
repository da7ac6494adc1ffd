// What the visitor page hears from outside: the server's last-seen list of
// the visitor terminals, handed in by the shell that owns the server; a
// notice at each heartbeat (emitted on the server's thread, receivers
// connect queued); and the visitor settings page's save. Every member is
// safe from any thread.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <mutex>

namespace visitors {

class VisitorNotices : public QObject {
    Q_OBJECT
public:
    using LastSeen = std::map<QString, QString>;  // address -> "yyyy-mm-dd hh:nn:ss"
    // The server's list (an empty function: no server).
    void setLastSeenSource(std::function<LastSeen()> source);
    LastSeen lastSeen() const;
    void heartbeatSeen(const QString& ip, const QString& time) { emit heartbeat(ip, time); }

signals:
    void heartbeat(const QString& ip, const QString& time);
    // The visitor settings were saved (the terminal list is rebuilt).
    void settingsSaved();

private:
    mutable std::mutex mutex_;
    std::function<LastSeen()> source_;  // guarded by mutex_
};

// The process's notices (made on first use; call it first on the UI thread).
VisitorNotices& visitorNotices();

}  // namespace visitors
