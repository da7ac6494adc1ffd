// The automatic person download: the scheduler pass MyThread021 (every 30 s
// from the main window's timer, and once after each grant run) and one
// sender MyThread022 per on-line terminal with pending rows, which carries the
// rows to its terminal through the device wrapper and writes each answer back.
//
// Threads: the scheduler and every sender run on threads of their own with
// their own database connection (db::threadConnection). The sender threads
// never touch a widget: they emit the signals of downloadNotifier(), which
// the main window connects queued. The device table's DownBusy of an entry
// is set by the scheduler (test and set under the table's lock) and cleared
// by that terminal's sender.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "permissions/download_hold.h"
#include "permissions/power_rows.h"

class TDemoFun_Unit;

namespace perm {

// The person calls of the device wrapper that a sender makes. Each returns
// the library's result code (0 success).
struct PersonCalls {
    std::function<int(int handle, const QString& personId, const QString& name, const QString& kind,
                      const QString& cardNumber, const QString& idCardNumber, const QString& validFrom,
                      const QString& validTo, const QString& photoPath, const QString& unused,
                      const QString& passPeriods, const QString& weekMask)>
        PersonUpdate;
    std::function<int(int handle, const QString& personId)> PersonDelete;
    std::function<QString(int code)> ResultText;
};

// The calls bound to the program's device wrapper (which must outlive every sender).
PersonCalls WrapperCalls(TDemoFun_Unit& wrapper);

struct SenderSettings {
    PersonCalls calls;
    int scene = 0;           // 1: construction site (workers); setScene() changes it later
    QString programFolder;   // with a trailing '/'; photo paths are below it
    int pauseMs = 5;         // after each progress text
};

// Signals of the download threads, emitted on those threads: connect them
// queued. Create it on the UI thread (downloadNotifier() at start-up).
class DownloadNotifier : public QObject {
    Q_OBJECT
signals:
    // "同步总数:n,当前数:k,设备:ip" for Lab_ShowDown (show it).
    void progress(const QString& text);
    // The last running sender ended: hide Lab_ShowDown.
    void sendersIdle();
    // A terminal's sender ended (the batch grant page shows "人员下发完成。").
    void terminalFinished(const QString& ip);
    // A scheduler pass ended: enable Timer_DSDownPerson again.
    void passEnded();
};
DownloadNotifier& downloadNotifier();

// One add or update of a row through the settings' calls: the code and the
// states and notes the row takes (a missing photo leaves the face at 0).
struct SendResult {
    int code = 0;
    int personState = kStatePending, faceState = kStatePending;
    QString personNote, faceNote;
    SentPhoto photo;  // the file as read just before the call
};
SendResult SendPersonUpdate(const SenderSettings& s, const TDownPerInfo& row, int handle);

// The progress text of row k of n.
QString ProgressText(int n, int k, const QString& ip);

// What one sender run did (tests and the benchmark read it).
struct SenderOutcome {
    int sent = 0, failed = 0, deleted = 0, skipped = 0;
    bool stoppedByFailures = false, stoppedByHold = false, stoppedOffline = false;
};

// The sender of one terminal (the scheduler gives it the terminal's key,
// its IP for the texts and its pending list); it finds the terminal's entry
// by the key. Execute() runs on the calling thread.
class MyThread022 {
public:
    MyThread022(std::shared_ptr<const SenderSettings> settings, int devAutoId, QString ip,
                std::vector<TDownPerInfo> list);
    SenderOutcome Execute();
    // One line "date time::text" into today's "yyyymmdd" + "DownPerInfo.txt".
    static void WriteLog(const QString& text);

private:
    bool sendOne(db::Connection* conn, const TDownPerInfo& row, int handle, FailureCounter& failures,
                 SenderOutcome& out);
    std::shared_ptr<const SenderSettings> settings_;
    int devAutoId_;
    QString ip_;
    std::vector<TDownPerInfo> list_;
};

// The one automatic downloader of the process: starts scheduler passes and
// sender threads and keeps them until they end.
class Downloader {
public:
    ~Downloader();
    // Before the first pass (UI thread, start-up); passes before it start nothing.
    void configure(SenderSettings settings);
    bool configured() const;
    // The settings of the passes (null before configure()); the manual
    // sends of the pages use the same calls.
    std::shared_ptr<const SenderSettings> currentSettings() const { return settings(); }
    // Scene of the next passes (any thread).
    void setScene(int scene) { scene_.store(scene, std::memory_order_relaxed); }

    // Timer_MyTh021: one scheduler pass on a thread of its own, at once.
    void Timer_MyTh021();
    // MyThread021.Execute: one scheduler pass on the calling thread; starts the
    // senders on their own threads. Returns the number of senders started.
    int RunSchedulerPass();

    // Waits until no pass and no sender thread runs; false after `limit`.
    bool waitIdle(std::chrono::milliseconds limit);
    // Program end: takes a hold share, waits for the threads and keeps the share.
    void shutdown(std::chrono::milliseconds limit);

private:
    void launch(std::string name, std::function<void()> body);
    void reap();
    std::shared_ptr<const SenderSettings> settings() const;

    mutable std::mutex m_;
    std::condition_variable cv_;
    std::shared_ptr<const SenderSettings> settings_;     // guarded by m_
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Worker> workers_;                            // guarded by m_
    int running_ = 0;                                      // guarded by m_
    DownloadHold::Token shutdownHold_;
    std::atomic<int> scene_{0};
};
Downloader& downloader();

}  // namespace perm
