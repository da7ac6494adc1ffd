// Intake of the visitor terminals: a TCP listener (port 9000 by default),
// one thread per connection, a table of connected terminals keyed by their
// whole address, and the ring into which every complete frame goes (as hex
// text with the sender's address) for the visitor server thread.
//
// Only terminals of the visitor terminal list may talk: others are logged
// and closed. Each connection has its own receive buffer; a frame whose body
// is longer than kMaxBody closes the connection.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/ring.h"

namespace app {

struct TDataStr {
    std::string data;  // the frame as upper-case hex text
    std::string peer;  // sender's IP address
};
using VisitorRing = Ring<TDataStr, 100>;

class VisitorIntakeServer {
public:
    // Called on a connection thread with the peer's address.
    using PeerFilter = std::function<bool(const std::string& ip)>;
    static constexpr std::size_t kMaxBody = 16u << 20;
    static constexpr std::size_t kMaxTerminals = 256;

    VisitorIntakeServer(VisitorRing& ring, PeerFilter allowed);
    ~VisitorIntakeServer();
    VisitorIntakeServer(const VisitorIntakeServer&) = delete;
    VisitorIntakeServer& operator=(const VisitorIntakeServer&) = delete;

    // Listens on bindAddress:port (port 0 = any free port). False when the
    // address cannot be bound; nothing runs then.
    bool start(const std::string& bindAddress, int port);
    void stop();
    bool running() const { return listenFd_ >= 0; }
    int port() const { return port_; }

    // Sends bytes to the connected terminal with that address.
    bool sendTo(const std::string& ip, std::string_view bytes);

    struct Entry {
        std::string ip;
        bool connected = false;
        int idleCount = 0;
    };
    std::vector<Entry> connections() const;
    // Frames dropped because the ring stayed full.
    std::size_t lostFrames() const { return lost_.load(); }

private:
    struct Conn;
    void acceptLoop();
    void connectionLoop(Conn* c);
    void reapFinished();

    VisitorRing& ring_;
    PeerFilter allowed_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Conn>> conns_;  // guarded by mutex_
    std::vector<Entry> table_;                  // guarded by mutex_
    std::atomic<std::size_t> lost_{0};
};

}  // namespace app
