// The visitor terminal threads: the 10 s cycle that marks expired visitors
// and collects what each visitor terminal needs (ThreadGetVisitorInfo), one
// sender per terminal (TVisitorDownHttpToDevice) and the sign-out of ticked
// visitors from every visitor terminal (ThreadDeleteVisitor). Each thread
// uses its own database connection and its own share of the download hold;
// UI work goes through the callbacks, which run on the worker's thread.
#pragma once

#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "visitors/visitor_settings.h"

class TDemoFun_Unit;

namespace db {
class Connection;
}

namespace app {

struct TDownVisitorInfo {
    QString personId, ip;
    int port = 8090;
    QString password, name, icNum, idNum, passPeriod, one = "1", endTime, picturePath, isPower;
    int inOutMode = 1;
    int handle = -1;
    bool removeOnly = false;  // refused: taken off a review terminal, no state written
    bool again = false;       // a removal this terminal was asked before and did not confirm
};

// Pass-period text of a visitor: "00:00:00," + the judged time of day when
// it is not midnight, else the terminal's window unchanged.
QString visitorPassPeriod(const QDateTime& judge, const QString& setTime);
// End date-time text "yyyy-MM-dd hh:mm:ss" of a visit.
QString visitorEndTime(const QDateTime& judge, const QString& setTime, const QString& setTimeMode,
                       const QDateTime& now);

// Visitors not yet 3 or 4 judged one day or more before `now` become 3.
// Rows changed, -1 on a database error.
int markExpiredVisitors(db::Connection& c, const QDateTime& now);
// What one terminal needs: visitors not 1, 4 or 5; on a terminal that asks
// for review only approved ones are sent, refused ones are removed, and
// those waiting for removal (3) are removed everywhere; by creation time.
std::vector<TDownVisitorInfo> collectVisitors(db::Connection& c, const TDevInfo_Visitor& terminal,
                                              const QDateTime& now);

// Result codes of a visitor's own data: they do not count as a failure run.
bool isVisitorDataFault(int code);
// Visitor senders inside their lists, in the whole process.
int visitorSendersRunning();

// The visitor download: owns the per-terminal senders.
class VisitorDownload {
public:
    struct Callbacks {
        std::function<void(const QString&)> showLabel;   // Lab_ShowDown text; "" hides it
        std::function<void()> cycleDone;                 // re-enable tmr_DSDownVisitor
    };
    VisitorDownload(TDemoFun_Unit& dev, Callbacks cb);
    ~VisitorDownload();  // waits for every thread

    // ThreadGetVisitorInfo: one pass, on a thread of its own; false when one
    // is still running.
    bool startCycle();
    // The same pass on the calling thread (its connection).
    void runCycle(db::Connection& c, const QDateTime& now);
    // Waits for the cycle and the senders started so far.
    void waitIdle();
    bool running() const { return running_.load() > 0; }
    bool busy(const QString& ip) const;

private:
    struct Removals;
    void sender(QString ip, std::vector<TDownVisitorInfo> list, std::shared_ptr<Removals> removals);
    // Drops from each terminal's list the removals it confirmed already and
    // puts those it was asked before last; logs what waits for terminals
    // off line.
    void sortOutRemovals(std::vector<std::pair<QString, std::vector<TDownVisitorInfo>>>& work,
                         const std::set<QString>& listed, bool reviewRead, bool anyRead);
    void reap(bool all);

    TDemoFun_Unit& dev_;
    Callbacks cb_;
    std::atomic<int> running_{0};      // senders running (visitor-download-running)
    std::atomic<bool> itemBusy_{false};
    std::atomic<bool> cycleRunning_{false};
    mutable std::mutex m_;
    std::set<QString> busy_;           // DownBusy, by IP
    std::vector<std::thread> threads_; // guarded by m_
    std::thread cycle_;
    std::set<QString> online_;         // on line at the last cycle; the cycle's only
};

// ThreadDeleteVisitor: deletes the ticked visitors (Vis_Check) from every
// visitor terminal; a visitor is signed out (4) when every terminal
// confirmed, else it waits for removal (3). It holds the visitor download
// while it runs and first waits (up to `waitForSendersMs`) for the senders
// to stop.
// Progress counts terminals x ticked visitors as read by the worker's own
// query (at most 100); the page's grid is not read.
class ThreadDeleteVisitor {
public:
    struct Callbacks {
        std::function<void(int percent, const QString& label)> progress;
        std::function<void(int count)> finished;   // message box, hide, re-tick, busy flag
    };
    ThreadDeleteVisitor(TDemoFun_Unit& dev, int tickedCount, QString operatorName, Callbacks cb);
    ~ThreadDeleteVisitor();  // joins
    void start();
    void join();
    // The run on the calling thread; the number of delete calls.
    int run(db::Connection& c);
    int waitForSendersMs = 30000;

private:
    TDemoFun_Unit& dev_;
    int ticked_;
    QString operator_;
    Callbacks cb_;
    std::thread thread_;
};

}  // namespace app
