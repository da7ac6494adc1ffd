// The TCP side of the board service: a listener served by one I/O thread
// over non-blocking sockets, the connection table of the boards keyed by
// their whole address, and the receive ring into which every whole frame
// goes (as hex text with the sender's address) for the receive thread.
//
// Boards may misbehave without harming the others or the program:
//  - only addresses the peer filter knows (a board's TV_DevIP) may connect;
//  - a buffer per connection; a frame whose body is longer than
//    kMaxReceivedBody closes the connection before its body is read;
//  - a connection silent for the idle time-out is closed;
//  - frames for a board queue on its table entry and are written in order,
//    one after another (never interleaved), packed into chunks; a queue
//    that the board does not take within the send time-out closes the
//    connection; frames still queued go out on the board's next connection,
//    first thing, but heartbeat replies go with the connection they answer;
//    the queues are bounded per board and all together;
//  - while the ring is full a connection is not read (back-pressure); the
//    ring's room is shared out among the connections in turn.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/ring.h"

namespace boards {

struct BoardFrameEntry {
    std::string hex;  // one whole frame as upper-case hex text
    std::string ip;   // its sender
};
using BoardReceiveRing = app::Ring<BoardFrameEntry, 100>;

struct BoardTcpLimits {
    std::chrono::milliseconds idleTimeout{120000};
    std::chrono::milliseconds sendTimeout{10000};
    std::size_t maxQueuedBytes = std::size_t(32) << 20;  // per board
    std::size_t maxQueuedTotal = std::size_t(128) << 20; // all boards together
};

class BoardTcpServer {
public:
    static constexpr std::size_t kMaxBoards = 256;
    // Called on the I/O thread.
    using PeerFilter = std::function<bool(const std::string& ip)>;
    using PeerEvent = std::function<void(const std::string& ip, bool connected)>;

    BoardTcpServer(BoardReceiveRing& ring, PeerFilter allowed, PeerEvent event, BoardTcpLimits limits = {});
    ~BoardTcpServer();
    BoardTcpServer(const BoardTcpServer&) = delete;
    BoardTcpServer& operator=(const BoardTcpServer&) = delete;

    // Listens on bindAddress:port (0 = any free port); false when it cannot.
    bool start(const std::string& bindAddress, int port);
    // Closes every connection; the table (with its queues) stays.
    void stop();
    int port() const { return port_; }

    // Queues a frame for the board of `ip`; false when it is not connected
    // or its queue is full. Any thread.
    bool send(const std::string& ip, std::string_view frame);
    bool connected(const std::string& ip) const;
    // Closes the connection of the board at `ip` (when it has one); its
    // queued frames stay as at any close. Any thread.
    void disconnect(const std::string& ip, const char* why);

    struct Entry {
        std::string ip;
        bool connected = false;
        bool pending = false;       // initial data pending
        std::size_t queued = 0;     // bytes not yet written
    };
    std::vector<Entry> table() const;
    // The connected entries whose initial data is pending; clears the flag.
    std::vector<std::string> takePending();
    std::size_t openConnections() const;

private:
    struct Conn;
    struct Slot;
    void ioLoop();
    void acceptAll();
    void readFrom(Conn& c);
    void drainInTurns(const std::vector<Conn*>& conns);
    void flush(Slot& s);           // mutex_ held
    void rewind(Slot& s);          // mutex_ held: the queue for the next connection
    void closeConn(Conn& c, const char* why);  // mutex_ held; the event is told later
    Slot* slotOf(const std::string& ip);       // mutex_ held
    void wake();
    void logLimited(const std::string& text);

    BoardReceiveRing& ring_;
    PeerFilter allowed_;
    PeerEvent event_;
    BoardTcpLimits limits_;
    int listenFd_ = -1;
    const int wakeFd_;  // made once, for the server's whole life
    std::atomic<int> port_{0};
    std::atomic<bool> stop_{false};
    std::thread ioThread_;
    mutable std::mutex mutex_;
    std::map<std::uint64_t, std::unique_ptr<Conn>> conns_;  // guarded by mutex_
    std::vector<std::unique_ptr<Slot>> slots_;              // guarded by mutex_
    std::vector<std::string> disconnected_;                 // guarded by mutex_: events not yet told
    std::size_t queuedTotal_ = 0;                           // guarded by mutex_: bytes of every queue
    std::size_t turn_ = 0;                                  // I/O thread: who takes the ring's room first
    std::uint64_t nextId_ = 1;
    std::chrono::steady_clock::time_point lastRefusalLog_{};
    std::size_t refusalsNotLogged_ = 0;
};

}  // namespace boards
