// The record queue thread MyThread1 ("识别记录线程") and the device JSON
// messages it handles: heartbeats (terminal on line, counters in FC_device)
// and photo registrations (face feature of a person, or a photo taken on a
// terminal for the person page, fetched by FTP from that terminal).
//
// Threads: producers push into the two queues from any thread; one
// MyThread1 at a time consumes them on its own thread with its own database
// connection. RecordQueueService lives on the UI thread and owns the start
// and protect timers.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "base/ring.h"
#include "db/connection.h"

class QTimer;

namespace records {

class PassHub;

// A device message: kind ("heartbeat", "imgreg", "attendance") and JSON body.
struct DeviceMessage {
    QString kind;
    QString body;
};
using MessageQueue = app::Ring<DeviceMessage, 200>;
using PictureQueue = app::Ring<DeviceMessage, 20>;  // only "imgreg" is handled from it
MessageQueue& recordMessageQueue();
PictureQueue& pictureMessageQueue();

// The body as it may go to a log: values of "feature" and "featureKey"
// replaced by their length, so face features never reach a log file.
QString loggableBody(const QString& body);

// Heartbeat of a terminal; a state change refreshes the device pages
// (devices::refreshPages).
void HandleHeartbeatJson(db::Connection& c, const QString& body);
// Photo registration. A photo of a terminal is fetched only from the address
// of a terminal in the device table, over ftp:// on [Device] FtpPort (21).
void HandleImageRegJson(db::Connection& c, const QString& body, PassHub* hub);

// Fetches ftp://<ip>:<port><remote> into `local`; false with *error on
// failure. Only plain FTP, bounded in time.
bool FetchTerminalFile(const QString& ip, int port, const QString& remote, const QString& local, QString* error);

class MyThread1 {
public:
    // `maxRounds`: the thread ends by itself after that many rounds and then
    // calls `onEnd` (on its own thread).
    explicit MyThread1(PassHub* hub, int maxRounds = 72000, std::function<void()> onEnd = {});
    ~MyThread1();  // stops and joins
    MyThread1(const MyThread1&) = delete;
    MyThread1& operator=(const MyThread1&) = delete;

    void start();
    void stop();  // run flag off, then join
    bool finished() const { return finished_; }
    // Milliseconds since the epoch of the last round (0 before the first).
    qint64 lastRoundMs() const { return lastRoundMs_; }

    // One round: at most one picture-queue and one main-queue message.
    void round(db::Connection* c);

private:
    void Execute();
    PassHub* hub_;
    int maxRounds_;
    std::function<void()> onEnd_;
    std::atomic<bool> run_{false};
    std::atomic<bool> finished_{false};
    std::atomic<qint64> lastRoundMs_{0};
    std::thread thread_;
};

// The main window's side: Timer_StartRecodTh (1000 ms) starts a thread,
// Timer_protectMyTh (15000 ms) arms the start timer again when no round ran
// for 15 s; a thread that ended after its rounds is replaced a second later.
class RecordQueueService : public QObject {
    Q_OBJECT
public:
    explicit RecordQueueService(PassHub* hub, QObject* parent = nullptr);
    ~RecordQueueService() override;  // stops the thread

    void start();  // arms the start timer
    void stop();
    void Timer_StartRecodThTimer();
    void Timer_protectMyThTimer();
    MyThread1* thread() const { return thread_.get(); }

    QTimer* Timer_StartRecodTh = nullptr;
    QTimer* Timer_protectMyTh = nullptr;

private:
    PassHub* hub_;
    std::unique_ptr<MyThread1> thread_;
    std::vector<std::unique_ptr<MyThread1>> stalled_;  // replaced threads, never stopped by force
};

}  // namespace records
