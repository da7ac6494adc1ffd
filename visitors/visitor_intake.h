// Intake of the visitor terminals: a TCP listener (port 9000 by default)
// served by one I/O thread, a table of connected terminals keyed by their
// whole address, and the ring into which every complete frame goes (as hex
// text with the sender's address and connection) for the visitor server
// thread.
//
// Only terminals of the visitor terminal list may talk: others are logged
// and closed. Hostile or broken peers cannot stall the others or hold memory
// without bound:
//  - sockets are non-blocking; replies are queued per connection and written
//    by the I/O thread; a reply that cannot be delivered within the send
//    time-out (or overflows the queue) closes that connection only;
//  - connections are capped per address and in all; an address without a
//    connection always gets one, in place of a surplus connection of an
//    address that holds several;
//  - a connection silent for the idle time-out is closed, and so is one whose
//    frame is not complete within the frame time-out (drip-fed bytes);
//  - a frame whose body is longer than maxFrame() closes the connection; the
//    receive buffers of all connections and the frames waiting in the ring
//    together stay under one budget (over it, the connection holding the
//    most is closed); buffers are released when a connection closes;
//  - while the ring is full, or holds half the budget, a connection is not
//    read (back-pressure).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/ring.h"

namespace app {

struct TDataStr {
    std::string data;        // the frame as upper-case hex text
    std::string peer;        // sender's IP address
    std::uint64_t conn = 0;  // the connection it came in on (VisitorIntakeServer::sendTo)
    // Keeps the entry's bytes in the intake's budget until the entry is dropped.
    std::shared_ptr<void> charge;
};
using VisitorRing = Ring<TDataStr, 100>;

struct VisitorIntakeLimits {
    std::chrono::milliseconds idleTimeout{120000};  // no byte received -> closed
    std::chrono::milliseconds sendTimeout{5000};    // queued reply not taken -> closed
    std::chrono::milliseconds frameTimeout{30000};  // frame begun, not complete -> closed
    std::size_t maxConnections = 256;
    std::size_t maxPerAddress = 4;
    std::size_t maxBufferedBytes = std::size_t(64) << 20;  // receive buffers and ring entries of all connections
    std::size_t maxQueuedReply = std::size_t(1) << 20;     // unsent reply bytes per connection
};

class VisitorIntakeServer {
public:
    // Called on the I/O thread with the peer's address.
    using PeerFilter = std::function<bool(const std::string& ip)>;
    static constexpr std::size_t kMaxBody = 16u << 20;
    static constexpr std::size_t kMaxTerminals = 256;

    VisitorIntakeServer(VisitorRing& ring, PeerFilter allowed, VisitorIntakeLimits limits = {});
    ~VisitorIntakeServer();
    VisitorIntakeServer(const VisitorIntakeServer&) = delete;
    VisitorIntakeServer& operator=(const VisitorIntakeServer&) = delete;

    // Listens on bindAddress:port (port 0 = any free port). False when the
    // address cannot be bound; nothing runs then.
    bool start(const std::string& bindAddress, int port);
    void stop();
    bool running() const { return listenFd_ >= 0; }
    int port() const { return port_; }

    // Queues bytes for the connection `conn` (TDataStr::conn) and returns at
    // once; false when that connection is gone or its queue is full (it is
    // closed then).
    bool sendTo(std::uint64_t conn, std::string_view bytes);

    struct Entry {
        std::string ip;
        bool connected = false;
        int idleCount = 0;
    };
    std::vector<Entry> connections() const;
    // Open connections now.
    std::size_t openConnections() const;
    // Frames dropped (never, with back-pressure; kept for the log's sake).
    std::size_t lostFrames() const { return lost_.load(); }
    // Bytes held now against the budget: receive buffers, frames waiting for
    // the ring and the ring entries not yet dropped by their reader.
    std::size_t bufferedBytes() const { return buffered_.load() + ringBytes_->load(); }
    // Longest frame body taken: kMaxBody, or a quarter of the budget.
    std::size_t maxFrame() const;

private:
    struct Conn;
    void ioLoop();
    void acceptAll();
    void readFrom(Conn& c);
    bool pushHeld(Conn& c);    // false while the ring is full (the frame stays held)
    bool drainFrames(Conn& c);  // false on a frame too long
    void flush(Conn& c);  // mutex_ held
    void closeConn(Conn& c, const char* why);
    void releaseBuffers(Conn& c);
    void keepWithinBudget();
    bool makeRoomFor(const std::string& ip);  // mutex_ held
    void wake();
    void logLimited(const std::string& text);

    VisitorRing& ring_;
    PeerFilter allowed_;
    VisitorIntakeLimits limits_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread ioThread_;
    mutable std::mutex mutex_;
    std::map<std::uint64_t, std::unique_ptr<Conn>> conns_;  // guarded by mutex_ (erased by the I/O thread only)
    std::vector<Entry> table_;                              // guarded by mutex_
    std::uint64_t nextId_ = 1;
    std::atomic<std::size_t> buffered_{0};  // written by the I/O thread only
    std::shared_ptr<std::atomic<std::size_t>> ringBytes_ = std::make_shared<std::atomic<std::size_t>>(0);
    std::size_t turn_ = 0;      // I/O thread only
    std::atomic<std::size_t> lost_{0};
    std::chrono::steady_clock::time_point lastRefusalLog_{};
    std::size_t refusalsNotLogged_ = 0;
};

}  // namespace app
