// Board TCP server: one I/O thread over non-blocking sockets.
#include "boards/board_tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>
#include <cerrno>

#include "base/log.h"
#include "boards/board_frame.h"
#include "boards/vxkt_frame.h"

namespace boards {

using Clock = std::chrono::steady_clock;

struct BoardTcpServer::Conn {
    std::uint64_t id = 0;
    int fd = -1;
    std::string ip;
    std::string buf;                // received bytes not yet framed (I/O thread)
    std::deque<std::string> held;   // whole frames waiting for room in the ring (I/O thread)
    Clock::time_point lastReceived;
    bool closing = false;           // guarded by mutex_
    const char* closeWhy = nullptr; // guarded by mutex_
};

// A board of the table; guarded by mutex_.
struct BoardTcpServer::Slot {
    std::string ip;
    std::uint64_t conn = 0;  // its current connection, 0 for none
    bool connected = false;
    bool pending = false;
    std::deque<std::string> out;  // frames not yet written, in order, packed into chunks
    std::size_t offset = 0;       // bytes of out.front() already written
    std::size_t bytes = 0;        // bytes of out
    Clock::time_point progress;   // last write that took bytes (or the first queued)
};

namespace {
void logLine(const std::string& text) { app::WriteColonLog(QString::fromStdString(text), "TvDevlog.txt"); }
constexpr std::size_t kChunk = 65536;

// The length of the whole frame at `at`, 0 when there is none.
std::size_t frameAt(const std::string& b, std::size_t at) {
    if (b.size() - at < app::kVxktHeaderSize || b.compare(at, 4, app::kVxktMagic, 4) != 0) return 0;
    const std::size_t len =
        app::kVxktHeaderSize + app::readLe32(reinterpret_cast<const unsigned char*>(b.data() + at + 16));
    return len <= b.size() - at ? len : 0;
}

bool isHeartbeatReply(const std::string& b, std::size_t at, std::size_t len) {
    return len == app::kVxktHeaderSize && static_cast<unsigned char>(b[at + 5]) == app::kVxktHeartbeat;
}

// Appends a frame to a queue: small frames share a chunk.
void enqueue(std::deque<std::string>& out, std::string_view frame) {
    if (!out.empty() && frame.size() < kChunk && out.back().size() + frame.size() <= kChunk) {
        if (out.back().capacity() < kChunk) out.back().reserve(kChunk);
        out.back().append(frame);
    } else {
        out.emplace_back(frame);
    }
}
}  // namespace

BoardTcpServer::BoardTcpServer(BoardReceiveRing& ring, PeerFilter allowed, PeerEvent event, BoardTcpLimits limits)
    : ring_(ring),
      allowed_(std::move(allowed)),
      event_(std::move(event)),
      limits_(limits),
      wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

BoardTcpServer::~BoardTcpServer() {
    stop();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool BoardTcpServer::start(const std::string& bindAddress, int port) {
    stop();
    stop_ = false;
    if (wakeFd_ < 0) return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, bindAddress.empty() ? "0.0.0.0" : bindAddress.c_str(), &a.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 128) != 0) {
        ::close(fd);
        return false;
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listenFd_ = fd;
    ioThread_ = std::thread([this] { ioLoop(); });
    return true;
}

void BoardTcpServer::stop() {
    stop_ = true;
    if (ioThread_.joinable()) {
        wake();
        ioThread_.join();
    }
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    std::vector<std::string> gone;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, c] : conns_)
            if (c->fd >= 0) ::close(c->fd);
        conns_.clear();
        disconnected_.clear();
        for (auto& s : slots_) {
            if (s->connected) gone.push_back(s->ip);
            s->connected = s->pending = false;
            s->conn = 0;
            rewind(*s);
        }
    }
    if (event_)
        for (const std::string& ip : gone) event_(ip, false);
}

void BoardTcpServer::wake() {
    if (wakeFd_ < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void BoardTcpServer::logLimited(const std::string& text) {
    // A hostile peer refused again and again: one line a second at most.
    const auto now = Clock::now();
    if (now - lastRefusalLog_ < std::chrono::seconds(1)) {
        ++refusalsNotLogged_;
        return;
    }
    lastRefusalLog_ = now;
    std::string line = text;
    if (refusalsNotLogged_ > 0) line += " (" + std::to_string(refusalsNotLogged_) + "次未记录)";
    refusalsNotLogged_ = 0;
    logLine(line);
}

BoardTcpServer::Slot* BoardTcpServer::slotOf(const std::string& ip) {
    for (auto& s : slots_)
        if (s->ip == ip) return s.get();
    return nullptr;
}

bool BoardTcpServer::send(const std::string& ip, std::string_view frame) {
    std::lock_guard lock(mutex_);
    Slot* s = slotOf(ip);
    if (!s || !s->connected) return false;
    if (s->bytes + frame.size() > limits_.maxQueuedBytes || queuedTotal_ + frame.size() > limits_.maxQueuedTotal) {
        logLimited("看板发送队列已满，丢弃一帧:" + ip);
        return false;
    }
    if (s->out.empty()) s->progress = Clock::now();
    enqueue(s->out, frame);
    s->bytes += frame.size();
    queuedTotal_ += frame.size();
    flush(*s);
    if (!s->out.empty()) wake();  // the I/O thread writes the rest
    return true;
}

void BoardTcpServer::flush(Slot& s) {
    auto it = conns_.find(s.conn);
    if (it == conns_.end() || it->second->fd < 0 || it->second->closing) return;
    Conn& c = *it->second;
    while (!s.out.empty()) {
        const std::string& f = s.out.front();
        const ssize_t n = ::send(c.fd, f.data() + s.offset, f.size() - s.offset, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            s.offset += static_cast<std::size_t>(n);
            s.progress = Clock::now();
            if (s.offset == f.size()) {
                s.bytes -= f.size();
                queuedTotal_ -= f.size();
                s.out.pop_front();
                s.offset = 0;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        c.closing = true;
        c.closeWhy = "TCP发送失败 DisConnect Ip=";
        return;
    }
}

void BoardTcpServer::rewind(Slot& s) {
    // What the closed connection took whole is gone; the frame it cut goes
    // again whole; heartbeat replies are worth nothing to the next one.
    std::deque<std::string> kept;
    std::size_t bytes = 0;
    auto keep = [&](std::string_view f) {
        enqueue(kept, f);
        bytes += f.size();
    };
    bool front = true;
    for (const std::string& chunk : s.out) {
        for (std::size_t at = 0; at < chunk.size();) {
            const std::size_t len = frameAt(chunk, at);
            if (len == 0) {
                keep(std::string_view(chunk).substr(at));
                break;
            }
            if (!(front && at + len <= s.offset) && !isHeartbeatReply(chunk, at, len))
                keep(std::string_view(chunk).substr(at, len));
            at += len;
        }
        front = false;
    }
    queuedTotal_ = queuedTotal_ - s.bytes + bytes;
    s.out.swap(kept);
    s.bytes = bytes;
    s.offset = 0;
}

void BoardTcpServer::disconnect(const std::string& ip, const char* why) {
    {
        std::lock_guard lock(mutex_);
        Slot* s = slotOf(ip);
        if (!s) return;
        auto it = conns_.find(s->conn);
        if (it == conns_.end() || it->second->closing) return;
        it->second->closing = true;
        it->second->closeWhy = why;
    }
    wake();
}

bool BoardTcpServer::connected(const std::string& ip) const {
    std::lock_guard lock(mutex_);
    for (const auto& s : slots_)
        if (s->ip == ip) return s->connected;
    return false;
}

std::vector<BoardTcpServer::Entry> BoardTcpServer::table() const {
    std::lock_guard lock(mutex_);
    std::vector<Entry> out;
    for (const auto& s : slots_) out.push_back({s->ip, s->connected, s->pending, s->bytes - s->offset});
    return out;
}

std::vector<std::string> BoardTcpServer::takePending() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& s : slots_)
        if (s->connected && s->pending) {
            s->pending = false;
            out.push_back(s->ip);
        }
    return out;
}

std::size_t BoardTcpServer::openConnections() const {
    std::lock_guard lock(mutex_);
    return conns_.size();
}

void BoardTcpServer::acceptAll() {
    for (;;) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN, or out of descriptors: next round
        }
        char ipText[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, ipText, sizeof ipText);
        const std::string ip = ipText;
        if (!allowed_ || !allowed_(ip)) {
            logLimited("拒绝未登记的电视看板:" + ip);
            ::close(fd);
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            Slot* s = slotOf(ip);
            if (!s && slots_.size() < kMaxBoards) s = slots_.emplace_back(std::make_unique<Slot>()).get();
            if (!s)
                for (auto& o : slots_)
                    if (!o->connected) {
                        // A board long gone gives its entry (and what was queued for it) up.
                        queuedTotal_ -= o->bytes;
                        *o = Slot{};
                        s = o.get();
                        break;
                    }
            if (!s) {
                logLimited("电视看板连接表已满:" + ip);
                ::close(fd);
                continue;
            }
            // A board that connects again: its old connection is done with.
            if (auto old = conns_.find(s->conn); old != conns_.end() && !old->second->closing) {
                old->second->closing = true;
                old->second->closeWhy = "重复连接 DisConnect Ip=";
            }
            auto c = std::make_unique<Conn>();
            c->id = nextId_++;
            c->fd = fd;
            c->ip = ip;
            c->lastReceived = Clock::now();
            s->ip = ip;
            s->conn = c->id;
            rewind(*s);  // what the old connection left: its replies go, a frame it cut goes again whole
            s->progress = Clock::now();
            s->pending = true;
            s->connected = true;  // set after the slot's address and connection
            conns_.emplace(c->id, std::move(c));
            flush(*s);
        }
        if (event_) event_(ip, true);
    }
}

void BoardTcpServer::drainInTurns(const std::vector<Conn*>& conns) {
    // One frame of each connection in turn; the one that found no room is
    // first the next time, so that one board's backlog never holds
    // another's frame.
    // A round takes no more than the ring holds, then the sockets are read
    // again, however fast the receive thread takes the entries.
    if (conns.empty()) return;
    std::size_t budget = BoardReceiveRing::capacity();
    for (bool more = true; more;) {
        more = false;
        for (std::size_t k = 0; k < conns.size(); ++k) {
            const std::size_t at = (turn_ + k) % conns.size();
            Conn& c = *conns[at];
            if (c.held.empty()) continue;
            if (budget == 0 ||
                !ring_.push(BoardFrameEntry{app::toHexText(c.held.front()), c.ip}, std::chrono::milliseconds(0))) {
                turn_ = at;
                return;
            }
            --budget;
            c.held.pop_front();
            more = more || !c.held.empty();
        }
    }
}

void BoardTcpServer::readFrom(Conn& c) {
    char chunk[kChunk];
    // A few chunks a round, so that one busy board does not starve the others.
    for (int round = 0; round < 4 && c.held.empty(); ++round) {
        const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::lock_guard lock(mutex_);
            closeConn(c, n < 0 ? "TCPServerExecute 接收数据异常 DisConnect Ip=" : nullptr);
            return;
        }
        c.lastReceived = Clock::now();
        c.buf.append(chunk, static_cast<std::size_t>(n));
        std::string frame;
        bool tooLong = false;
        while (app::takeVxktFrame(c.buf, kMaxReceivedBody, &frame, &tooLong) && !tooLong) c.held.push_back(frame);
        if (tooLong) {
            std::lock_guard lock(mutex_);
            closeConn(c, "帧长度超限 DisConnect Ip=");
            return;
        }
        // A partial frame never holds more than its header and body.
        if (c.buf.capacity() > 4 * kChunk && c.buf.size() < c.buf.capacity() / 4) c.buf.shrink_to_fit();
        if (static_cast<std::size_t>(n) < sizeof chunk) break;
    }
}

void BoardTcpServer::closeConn(Conn& c, const char* why) {
    if (c.fd < 0) return;
    ::close(c.fd);
    c.fd = -1;
    c.closing = true;
    bool wasCurrent = false;
    for (auto& s : slots_)
        if (s->conn == c.id) {
            s->connected = false;  // cleared first
            s->pending = false;
            s->conn = 0;
            rewind(*s);
            wasCurrent = true;
        }
    logLine(std::string(why ? why : "DisConnect Ip=") + c.ip);
    if (wasCurrent) disconnected_.push_back(c.ip);
}

void BoardTcpServer::ioLoop() {
    std::vector<pollfd> fds;
    std::vector<Conn*> polled;
    while (!stop_) {
        fds.clear();
        polled.clear();
        fds.push_back({listenFd_, POLLIN, 0});
        fds.push_back({wakeFd_, POLLIN, 0});
        bool anyHeld = false;
        {
            std::lock_guard lock(mutex_);
            for (auto& [id, c] : conns_) {
                if (c->fd < 0 || c->closing) continue;
                short events = 0;
                if (c->held.empty()) events |= POLLIN;
                else anyHeld = true;
                for (const auto& s : slots_)
                    if (s->conn == c->id && !s->out.empty()) events |= POLLOUT;
                fds.push_back({c->fd, events, 0});
                polled.push_back(c.get());
            }
        }
        // Frames held: at once while the ring has room, else soon.
        const int r = ::poll(fds.data(), fds.size(),
                             !anyHeld ? 100 : ring_.size() < BoardReceiveRing::capacity() ? 0 : 10);
        if (r < 0 && errno != EINTR) break;
        if (fds[1].revents & POLLIN) {
            std::uint64_t v;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &v, sizeof v);
        }
        drainInTurns(polled);
        for (std::size_t i = 0; i < polled.size(); ++i) {
            Conn& c = *polled[i];
            const short ev = fds[i + 2].revents;
            if (ev & POLLOUT) {
                std::lock_guard lock(mutex_);
                for (auto& s : slots_)
                    if (s->conn == c.id) flush(*s);
            }
            if ((ev & (POLLIN | POLLHUP | POLLERR)) && c.fd >= 0 && c.held.empty()) readFrom(c);
        }
        drainInTurns(polled);
        if (fds[0].revents & POLLIN) acceptAll();

        // Housekeeping: closes asked for, silent boards, queues not taken.
        const auto now = Clock::now();
        std::vector<std::string> gone;
        std::unique_lock lock(mutex_);
        for (auto& s : slots_) {
            auto it = conns_.find(s->conn);
            if (it == conns_.end() || it->second->closing || s->out.empty()) continue;
            if (now - s->progress > limits_.sendTimeout) {
                it->second->closing = true;
                it->second->closeWhy = "看板不接收数据 DisConnect Ip=";
            }
        }
        for (auto it = conns_.begin(); it != conns_.end();) {
            Conn& c = *it->second;
            if (!c.closing && c.held.empty() && now - c.lastReceived > limits_.idleTimeout) {
                c.closing = true;
                c.closeWhy = "空闲超时 DisConnect Ip=";
            }
            if (!c.closing) {
                ++it;
                continue;
            }
            closeConn(c, c.closeWhy);
            it = conns_.erase(it);
        }
        gone.swap(disconnected_);
        lock.unlock();
        if (event_)
            for (const std::string& ip : gone) event_(ip, false);
    }
}

}  // namespace boards
