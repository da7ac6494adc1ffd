// The board service: the workstation's side of the display-board network.
// It finds boards by a UDP sweep, registers those that answer, tells them its
// TCP address, keeps their connections, answers heartbeats and feeds them the
// title, notices, pass records and counts.
//
// Threads: the UDP listener, the TCP I/O thread (board_tcp.h), the four
// service threads (ThreadTcpServer, ThreadPushRecord, MyThreadStatistic,
// MyThreadTvOnline) and a bounded pool of board workers (TvTcpDev runs).
// Every thread opens its own database connection (db::threadConnection).
// Start, stop and the destructor belong to the UI thread; the stop waits for
// every thread and every running worker. The other members may be called
// from any thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "boards/board_producers.h"
#include "boards/board_records.h"
#include "boards/board_tcp.h"

namespace boards {

struct BoardServiceConfig {
    std::string localIp;             // announced to the boards; empty: first non-loopback IPv4
    std::string bindIp = "0.0.0.0";  // where the UDP and TCP listeners bind
    int udpPort = 9899;              // the service's datagrams (0: any free port)
    int boardPort = 9888;            // the boards' datagram port
    int tcpPort = 9801;              // board connections (0: any free port)
    std::chrono::milliseconds idleTimeout{120000};  // a silent connection is closed
    std::chrono::milliseconds sendTimeout{10000};   // a board that takes no bytes is closed
    std::chrono::milliseconds sweepPause{60};       // between two sweep datagrams
    std::chrono::milliseconds watchPass{5};         // one pass of the on-line watch
    std::chrono::milliseconds offlineAfter{60000};  // silence after which a board is off line
    std::chrono::milliseconds statisticsPause{6000};
    int workers = 4;                 // board workers running at once
    std::size_t maxQueuedRuns = 64;  // runs waiting for a worker
    // What sweep answers may add to the board table: new rows a minute, and
    // rows in all.
    int newBoardsPerMinute = 64;
    int maxBoards = 256;
    std::chrono::milliseconds listenRetry{3000};  // a listener that could not bind tries again
};
// The [TvBoard] keys of the settings file: UdpPort, BoardPort, TcpPort
// (ports read by ini::readPort: a bad value gives the default and a line in
// the start log), LocalIp, IdleTimeout (seconds), NewBoardsPerMinute,
// MaxBoards; defaults as above.
BoardServiceConfig readBoardServiceConfig(const QString& iniPath);
// The first IPv4 address of a network interface that is not loopback;
// "127.0.0.1" when there is none.
QString firstLocalIpv4();

// One line into LOG/yyyymmdd/<fileName>: the date-time, ":", the text.
void TvLogWrite(const QString& text, const QString& fileName);

// The register page's view of a sweep it started: created on the UI thread,
// its signals reach the page queued (and nowhere once the page is gone).
class SweepObserver : public QObject {
    Q_OBJECT
signals:
    void started();
    void probing(int host);
    void refreshList();
    void finished();
};
// An observer that is deleted on its own thread when the last holder lets go.
std::shared_ptr<SweepObserver> makeSweepObserver();

class TvBoardService : private BoardOutlet {
public:
    explicit TvBoardService(BoardServiceConfig config);
    ~TvBoardService() override;
    TvBoardService(const TvBoardService&) = delete;
    TvBoardService& operator=(const TvBoardService&) = delete;

    // Starts the UDP side, the sweep, the TCP listener and the four threads;
    // false when the TCP part cannot start (the UDP side and the sweep keep
    // running then).
    bool TvBoardServiceStart();
    void TvBoardServiceStop();
    bool running() const { return running_; }

    // Starts a board worker for a message (10000 ... 10007) or a group
    // (100009, 100010). A group run asked for while one of its kind waits
    // for a worker is the same run. `ip` and `deviceId`: 10007 only.
    void startWorker(int id, const QString& ip = {}, const QString& deviceId = {},
                     std::shared_ptr<SweepObserver> observer = {});

    // Writes the frame to the connection of the board at `ip` when it is
    // connected (queued behind that board's earlier frames).
    bool SendToBoards(const QString& ip, const char* bytes, std::size_t len);
    // 0, or -1 when no frame was built.
    int SendHeartbeatReply(const QString& ip);
    void UdpSendFrame(const QString& host, int port, const char* bytes, std::size_t len, bool closeAfter);
    void HandleBoardUdpMessage(std::string_view datagram, const QString& sender);
    QString GetLocalIp() const { return localIp_; }

    int udpPort() const { return udpPort_; }
    int tcpPort() const { return tcp_.port(); }
    // The listeners that could not bind (tried again every listenRetry), as
    // "UDP 9899" / "TCP 9801"; empty while both listen.
    QStringList listenerProblems() const;
    std::vector<BoardTcpServer::Entry> connectionTable() const { return tcp_.table(); }
    // Address -> "yyyy-MM-dd hh:mm:ss" of the last frame (or the connect).
    std::map<QString, QString> lastSeen() const;
    // Runs finished since the start, per message or group identifier.
    int runsDone(int id) const;

private:
    struct Job {
        int id = 0;
        QString ip, deviceId;
        std::shared_ptr<SweepObserver> observer;
    };
    // BoardOutlet
    bool isConnected(const QString& ip) const override;
    bool sendFrame(const QString& ip, const char* bytes, std::size_t len) override;
    bool stopping() const override { return stopping_; }

    void udpLoop();
    void ThreadTcpServer();
    void ThreadPushRecord();
    void MyThreadStatistic();
    void MyThreadTvOnline();
    void workerLoop();
    void runJob(const Job& job);
    void sweep(const Job& job);
    void tcpAddressReply(const Job& job);
    void handleFrame(const BoardFrameEntry& entry);
    void pushRecord(const app::TDevSendTvRecord& record);
    void refreshKnownBoards(const char* thread);
    bool knownBoard(const std::string& ip);
    bool registrationDue(const QString& sender);  // UDP thread
    // A registration made: the memory of the table follows; `others` are the
    // addresses the row had; `back` when the board came back to its own.
    void registered(const QString& device, const QString& ip, const QStringList& others, bool back);
    void takeBackReturned();  // ThreadTcpServer
    void seen(const QString& ip);
    bool openUdp();
    bool mayAddBoard(db::Connection& c, const QString& sender);
    bool logDatagram(const QString& ip);  // false: that address has had its lines this second
    bool pause(std::chrono::milliseconds d);  // false when the service stops meanwhile

    BoardServiceConfig config_;
    QString localIp_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> swept_{false};  // the start's sweep has ended: passes go out from then on
    std::atomic<std::uint64_t> sweeps_{0};  // sweeps started
    std::mutex waitLock_;
    std::condition_variable waitCv_;  // wakes the pauses at the stop

    int udpFd_ = -1;               // the UDP listener's thread (and start, stop)
    std::atomic<int> udpPort_{0};
    std::atomic<bool> udpBound_{false}, tcpBound_{false};
    std::thread udpThread_;
    std::mutex udpClientLock_;
    int udpClientFd_ = -1;  // guarded by udpClientLock_

    BoardReceiveRing receiveRing_;
    BoardTcpServer tcp_;
    std::vector<std::thread> threads_;

    // What the UDP side and the peer filter know of the board table, read
    // again with the on-line watch; guarded by knownLock_.
    mutable std::mutex knownLock_;
    std::set<std::string> known_;               // board addresses
    std::map<QString, QStringList> devices_;    // identifier -> its rows' addresses
    std::uint64_t knownChanges_ = 0;            // changes made here (a refresh read meanwhile is stale)
    // The address a row had before another address took it while its board
    // was away, -> the identifier; the board's return from there takes the
    // row back. And the returns seen by the connect handler, not yet taken.
    std::map<std::string, QString> returning_;
    std::vector<std::string> returned_;

    // UDP listener thread: the new rows of this minute, the refusals not yet
    // logged, the datagram lines of each address in this second.
    std::chrono::steady_clock::time_point minuteStart_{};
    int addedThisMinute_ = 0;
    std::chrono::steady_clock::time_point lastRefusalLog_{};
    int refusalsNotLogged_ = 0;
    struct Registered {
        std::chrono::steady_clock::time_point at{};
        std::uint64_t sweep = 0;
    };
    std::map<QString, Registered> registeredAt_;  // the last registration of each address
    std::chrono::steady_clock::time_point lastRepeatLog_{};
    int repeatsNotLogged_ = 0;
    std::int64_t logSecond_ = 0;
    std::map<QString, int> linesThisSecond_;
    int datagramsNotLogged_ = 0;
    // ThreadTcpServer: when each board's state was last written.
    std::map<QString, std::chrono::steady_clock::time_point> stateWritten_;
    // A line a minute per board for heartbeats and their replies, with the
    // count of those it stands for.
    struct LineDue {
        std::chrono::steady_clock::time_point at{};
        int count = 0;
    };
    std::map<QString, LineDue> beatLogged_;  // ThreadTcpServer
    std::mutex replyLogLock_;
    std::map<QString, LineDue> replyLogged_;  // guarded by replyLogLock_

    mutable std::mutex seenLock_;
    std::map<QString, QDateTime> lastSeen_;  // guarded by seenLock_

    mutable std::mutex jobLock_;
    std::condition_variable jobCv_;
    std::deque<Job> jobs_;                 // guarded by jobLock_
    std::set<int> groupsWaiting_;          // guarded by jobLock_
    std::map<int, int> runsDone_;          // guarded by jobLock_
    std::map<int, LineDue> busyLogged_;    // guarded by jobLock_: runs not started for want of room
    std::vector<std::thread> workers_;
    std::mutex groupRunLock_[2];           // one run of each group at a time
};

// The service that runs now, for the register page (UI thread); null when
// none runs.
TvBoardService* runningBoardService();

}  // namespace boards
