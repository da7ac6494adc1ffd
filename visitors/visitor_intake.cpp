// Visitor terminal intake server: one I/O thread over non-blocking sockets.
#include "visitors/visitor_intake.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "base/log.h"
#include "boards/vxkt_frame.h"

namespace app {

using Clock = std::chrono::steady_clock;

struct VisitorIntakeServer::Conn {
    std::uint64_t id = 0;
    int fd = -1;
    std::string ip;
    std::string buf;   // received bytes not yet framed (I/O thread)
    std::string held;  // a whole frame waiting for room in the ring (I/O thread)
    std::size_t charged = 0;  // bytes of buf and held counted in buffered_
    bool more = false;        // buf may still hold whole frames (I/O thread)
    Clock::time_point lastReceived;
    // First byte after the last whole frame (I/O thread); none while no byte
    // came since. Garbage does not reset it: only a whole frame does.
    std::optional<Clock::time_point> frameStart;
    // Guarded by mutex_:
    std::string out;  // reply bytes not yet taken by the socket
    Clock::time_point sendSince;
    bool closing = false;  // asked to close (queue full, send error)
    const char* closeWhy = nullptr;
};

namespace {
void logLine(const std::string& text) { WriteDayLog(QString::fromStdString(text), "VisitorServer.txt"); }
constexpr std::size_t kChunk = 65536;
constexpr std::size_t kLargeBuffer = std::size_t(1) << 20;

// A ring entry's share of the budget, given back when the entry is dropped.
struct RingCharge {
    RingCharge(std::shared_ptr<std::atomic<std::size_t>> c, std::size_t n) : counter(std::move(c)), bytes(n) {
        counter->fetch_add(bytes);
    }
    ~RingCharge() { counter->fetch_sub(bytes); }
    RingCharge(const RingCharge&) = delete;
    RingCharge& operator=(const RingCharge&) = delete;
    std::shared_ptr<std::atomic<std::size_t>> counter;
    std::size_t bytes;
};
}  // namespace

std::size_t VisitorIntakeServer::maxFrame() const { return std::min(kMaxBody, limits_.maxBufferedBytes / 4); }

VisitorIntakeServer::VisitorIntakeServer(VisitorRing& ring, PeerFilter allowed, VisitorIntakeLimits limits)
    : ring_(ring), allowed_(std::move(allowed)), limits_(limits) {}

VisitorIntakeServer::~VisitorIntakeServer() { stop(); }

bool VisitorIntakeServer::start(const std::string& bindAddress, int port) {
    stop();
    stop_ = false;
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
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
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

void VisitorIntakeServer::stop() {
    stop_ = true;
    if (ioThread_.joinable()) {
        wake();
        ioThread_.join();
    }
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    if (wakeFd_ >= 0) ::close(wakeFd_);
    wakeFd_ = -1;
    std::lock_guard lock(mutex_);
    for (auto& [id, c] : conns_)
        if (c->fd >= 0) ::close(c->fd);
    conns_.clear();
    for (auto& e : table_) e.connected = false;
    buffered_ = 0;
}

void VisitorIntakeServer::wake() {
    if (wakeFd_ < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void VisitorIntakeServer::logLimited(const std::string& text) {
    // Refusals come in floods from a hostile peer: one line a second at most.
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

void VisitorIntakeServer::acceptAll() {
    for (;;) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN, or out of descriptors: try again next round
        }
        char ipText[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, ipText, sizeof ipText);
        const std::string ip = ipText;
        if (!allowed_ || !allowed_(ip)) {
            logLimited("拒绝未登记的访客终端:" + ip);
            ::close(fd);
            continue;
        }
        std::lock_guard lock(mutex_);
        std::size_t sameAddress = 0, open = 0;
        for (const auto& [id, c] : conns_) {
            if (c->closing) continue;
            ++open;
            if (c->ip == ip) ++sameAddress;
        }
        if (sameAddress >= limits_.maxPerAddress ||
            (open >= limits_.maxConnections && (sameAddress > 0 || !makeRoomFor(ip)))) {
            logLimited("访客终端连接数已达上限:" + ip);
            ::close(fd);
            continue;
        }
        Entry* slot = nullptr;
        for (auto& e : table_)
            if (e.ip == ip) slot = &e;
        if (!slot && table_.size() < kMaxTerminals) slot = &table_.emplace_back();
        if (!slot)
            for (auto& e : table_)
                if (!e.connected) slot = &e;
        if (!slot) {
            logLimited("访客终端连接表已满:" + ip);
            ::close(fd);
            continue;
        }
        slot->ip = ip;
        slot->connected = true;
        slot->idleCount = 0;
        auto c = std::make_unique<Conn>();
        c->id = nextId_++;
        c->fd = fd;
        c->ip = ip;
        c->lastReceived = Clock::now();
        conns_.emplace(c->id, std::move(c));
    }
}

// An address with no connection while all are taken: the address holding the
// most connections (more than one) gives up its least recently active one.
bool VisitorIntakeServer::makeRoomFor(const std::string& ip) {
    std::map<std::string, std::size_t> perAddress;
    for (const auto& [id, c] : conns_)
        if (!c->closing) ++perAddress[c->ip];
    const std::string* most = nullptr;
    for (const auto& [address, n] : perAddress)
        if (n > 1 && (!most || n > perAddress[*most])) most = &address;
    if (!most) return false;
    Conn* oldest = nullptr;
    for (const auto& [id, c] : conns_)
        if (!c->closing && c->ip == *most && (!oldest || c->lastReceived < oldest->lastReceived)) oldest = c.get();
    oldest->closing = true;
    oldest->closeWhy = "访客终端连接让给新终端，断开:";
    logLimited("访客终端连接数已满，为" + ip + "让出" + *most + "的一个连接");
    return true;
}

bool VisitorIntakeServer::pushHeld(Conn& c) {
    if (c.held.empty()) return true;
    if (ring_.size() >= VisitorRing::capacity()) return false;
    // The ring holds at most half the budget (an empty ring takes any frame,
    // which maxFrame() keeps to a quarter of it as hex text).
    const std::size_t hexBytes = 2 * c.held.size();
    const std::size_t inRing = ringBytes_->load();
    if (inRing > 0 && inRing + hexBytes > limits_.maxBufferedBytes / 2) return false;
    TDataStr e{toHexText(c.held), c.ip, c.id, {}};
    e.charge = std::make_shared<RingCharge>(ringBytes_, e.data.size());
    if (!ring_.push(std::move(e), std::chrono::milliseconds(0))) {
        ++lost_;
        logLine("访客数据队列已满，丢弃一帧:" + c.ip);
    }
    std::string().swap(c.held);
    // Bytes after the frame began their frame while it waited.
    if (c.frameStart) c.frameStart = Clock::now();
    return true;
}

bool VisitorIntakeServer::drainFrames(Conn& c) {
    // A bounded number of frames a round, so that a peer with a full buffer
    // takes its turn with the others; what is left is taken next round.
    constexpr int kFramesARound = 16;
    c.more = false;
    if (!c.held.empty() && !pushHeld(c)) return true;
    bool tooLong = false;
    std::string frame;
    for (int i = 0; i < kFramesARound; ++i) {
        if (!takeVxktFrame(c.buf, maxFrame(), &frame, &tooLong)) return !tooLong;
        // A whole frame: the next one's time starts with its first byte.
        c.frameStart = c.buf.empty() ? std::nullopt : std::optional<Clock::time_point>(Clock::now());
        c.held.swap(frame);
        if (!pushHeld(c)) return true;
    }
    c.more = true;
    return true;
}

void VisitorIntakeServer::readFrom(Conn& c) {
    char chunk[kChunk];
    // A few chunks a round, so that one busy peer does not starve the others.
    for (int round = 0; round < 4 && c.held.empty() && !c.more; ++round) {
        const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            closeConn(c, nullptr);
            return;
        }
        c.lastReceived = Clock::now();
        {
            std::lock_guard lock(mutex_);
            for (auto& e : table_)
                if (e.ip == c.ip) e.idleCount = 0;
        }
        if (!c.frameStart) c.frameStart = c.lastReceived;
        c.buf.append(chunk, static_cast<std::size_t>(n));
        const bool tooLong = !drainFrames(c);
        if (tooLong) {
            closeConn(c, "访客终端帧过长，断开:");
            return;
        }
        // A large frame taken: its buffer goes back.
        if (c.buf.capacity() > 4 * kChunk && c.buf.size() < c.buf.capacity() / 4) c.buf.shrink_to_fit();
        const std::size_t now = c.buf.capacity() + c.held.capacity();
        buffered_ = buffered_ - c.charged + now;
        c.charged = now;
        keepWithinBudget();
        if (c.fd < 0) return;
        if (static_cast<std::size_t>(n) < sizeof chunk) break;
    }
}

void VisitorIntakeServer::flush(Conn& c) {
    while (!c.out.empty() && !c.closing) {
        const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c.out.erase(0, static_cast<std::size_t>(n));
            c.sendSince = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        c.closing = true;
        c.closeWhy = "访客终端发送失败，断开:";
    }
    if (c.out.empty() && c.out.capacity() > kChunk) std::string().swap(c.out);
}

bool VisitorIntakeServer::sendTo(std::uint64_t conn, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    auto it = conns_.find(conn);
    if (it == conns_.end() || it->second->closing || it->second->fd < 0) return false;
    Conn& c = *it->second;
    if (c.out.size() + bytes.size() > limits_.maxQueuedReply) {
        c.closing = true;
        c.closeWhy = "访客终端不接收应答，断开:";
        wake();
        return false;
    }
    if (c.out.empty()) c.sendSince = Clock::now();
    c.out.append(bytes.data(), bytes.size());
    flush(c);
    if (c.closing) {
        wake();
        return false;
    }
    if (!c.out.empty()) wake();  // the I/O thread writes the rest
    return true;
}

void VisitorIntakeServer::releaseBuffers(Conn& c) {
    buffered_ -= c.charged;
    c.charged = 0;
    std::string().swap(c.buf);
    std::string().swap(c.held);
    c.more = false;
}

// Over the budget, the connection holding the most bytes is closed first, so
// that a flood from one peer never closes a terminal that sends small frames.
void VisitorIntakeServer::keepWithinBudget() {
    while (buffered_ + ringBytes_->load() > limits_.maxBufferedBytes) {
        Conn* hog = nullptr;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [id, c] : conns_)
                if (c->fd >= 0 && !c->closing && c->charged > 0 && (!hog || c->charged > hog->charged)) hog = c.get();
        }
        if (!hog) return;
        closeConn(*hog, "访客终端接收缓冲超限，断开:");
        releaseBuffers(*hog);
    }
}

void VisitorIntakeServer::closeConn(Conn& c, const char* why) {
    if (why) logLine(why + c.ip);
    std::lock_guard lock(mutex_);
    if (c.fd >= 0) ::close(c.fd);
    c.fd = -1;
    c.closing = true;
}

void VisitorIntakeServer::ioLoop() {
    std::vector<pollfd> fds;
    std::vector<Conn*> polled;
    while (!stop_) {
        fds.clear();
        polled.clear();
        fds.push_back({listenFd_, POLLIN, 0});
        fds.push_back({wakeFd_, POLLIN, 0});
        bool anyHeld = false, anyMore = false;
        {
            std::lock_guard lock(mutex_);
            for (auto& [id, c] : conns_) {
                if (c->fd < 0 || c->closing) continue;
                short events = 0;
                if (c->held.empty() && !c->more) events |= POLLIN;
                else anyHeld = true;
                if (c->more && c->held.empty()) anyMore = true;
                if (!c->out.empty()) events |= POLLOUT;
                fds.push_back({c->fd, events, 0});
                polled.push_back(c.get());
            }
        }
        const int r = ::poll(fds.data(), fds.size(), anyMore ? 0 : anyHeld ? 10 : 100);
        if (r < 0 && errno != EINTR) break;
        if (fds[1].revents & POLLIN) {
            std::uint64_t v;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &v, sizeof v);
        }
        // Frames waiting for the ring, and whole frames still in a buffer, go
        // before anything newly read; the turn rotates, so that a peer that
        // floods the ring cannot starve the others.
        for (std::size_t k = 0; k < polled.size(); ++k) {
            Conn& c = *polled[(k + turn_) % polled.size()];
            if ((!c.held.empty() || c.more) && !drainFrames(c)) closeConn(c, "访客终端帧过长，断开:");
        }
        ++turn_;
        for (std::size_t i = 0; i < polled.size(); ++i) {
            Conn& c = *polled[i];
            const short ev = fds[i + 2].revents;
            if (ev & POLLOUT) {
                std::lock_guard lock(mutex_);
                flush(c);
            }
            if ((ev & (POLLIN | POLLHUP | POLLERR)) && c.fd >= 0 && !c.closing) readFrom(c);
        }
        if (fds[0].revents & POLLIN) acceptAll();

        // Housekeeping: closes asked for, silent peers, replies not taken.
        const auto now = Clock::now();
        std::vector<std::unique_ptr<Conn>> gone;
        {
            std::lock_guard lock(mutex_);
            for (auto it = conns_.begin(); it != conns_.end();) {
                Conn& c = *it->second;
                const char* why = c.closeWhy;
                if (!c.closing && c.held.empty() && now - c.lastReceived > limits_.idleTimeout) {
                    c.closing = true;
                    why = "访客终端空闲超时，断开:";
                } else if (!c.closing && c.held.empty() && !c.more && c.frameStart &&
                           now - *c.frameStart > limits_.frameTimeout) {
                    c.closing = true;
                    why = "访客终端帧接收超时，断开:";
                } else if (!c.closing && !c.out.empty() && now - c.sendSince > limits_.sendTimeout) {
                    c.closing = true;
                    why = "访客终端应答发送超时，断开:";
                }
                if (!c.closing) {
                    ++it;
                    continue;
                }
                if (why) logLine(why + c.ip);
                if (c.fd >= 0) ::close(c.fd);
                c.fd = -1;
                bool other = false;
                for (const auto& [id, o] : conns_)
                    if (o.get() != &c && o->ip == c.ip && !o->closing) other = true;
                if (!other)
                    for (auto& e : table_)
                        if (e.ip == c.ip) e.connected = false;
                buffered_ -= c.charged;
                gone.push_back(std::move(it->second));
                it = conns_.erase(it);
            }
        }
        std::size_t freed = 0;
        for (const auto& c : gone) freed += c->buf.capacity() + c->held.capacity() + c->out.capacity();
        gone.clear();
        // Large buffers freed: give the pages back instead of keeping them in the heap.
        if (freed >= kLargeBuffer) ::malloc_trim(0);
    }
}

std::vector<VisitorIntakeServer::Entry> VisitorIntakeServer::connections() const {
    std::lock_guard lock(mutex_);
    return table_;
}

std::size_t VisitorIntakeServer::openConnections() const {
    std::lock_guard lock(mutex_);
    return conns_.size();
}

}  // namespace app
