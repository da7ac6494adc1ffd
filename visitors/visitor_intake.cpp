// Visitor terminal intake server.
#include "visitors/visitor_intake.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>
#include <cerrno>
#include <cstring>

#include "base/log.h"
#include "visitors/vxkt_frame.h"

namespace app {

struct VisitorIntakeServer::Conn {
    int fd = -1;
    std::string ip;
    std::thread thread;
    std::atomic<bool> done{false};
    std::mutex sendMutex;
};

namespace {
void logLine(const std::string& text) { WriteDayLog(QString::fromStdString(text), "VisitorServer.txt"); }
}  // namespace

VisitorIntakeServer::VisitorIntakeServer(VisitorRing& ring, PeerFilter allowed)
    : ring_(ring), allowed_(std::move(allowed)) {}

VisitorIntakeServer::~VisitorIntakeServer() { stop(); }

bool VisitorIntakeServer::start(const std::string& bindAddress, int port) {
    stop();
    stop_ = false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, bindAddress.empty() ? "0.0.0.0" : bindAddress.c_str(), &a.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return false;
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listenFd_ = fd;
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

void VisitorIntakeServer::stop() {
    stop_ = true;
    if (acceptThread_.joinable()) acceptThread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    std::vector<std::unique_ptr<Conn>> conns;
    {
        std::lock_guard lock(mutex_);
        conns.swap(conns_);
    }
    // Connection threads see stop_ within one poll interval.
    for (auto& c : conns)
        if (c->thread.joinable()) c->thread.join();
}

void VisitorIntakeServer::reapFinished() {
    std::vector<std::unique_ptr<Conn>> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = conns_.begin(); it != conns_.end();) {
            if ((*it)->done) {
                finished.push_back(std::move(*it));
                it = conns_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : finished)
        if (c->thread.joinable()) c->thread.join();
}

void VisitorIntakeServer::acceptLoop() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            reapFinished();
            continue;
        }
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
        if (fd < 0) continue;
        char ipText[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, ipText, sizeof ipText);
        const std::string ip = ipText;
        if (!allowed_ || !allowed_(ip)) {
            logLine("拒绝未登记的访客终端:" + ip);
            ::close(fd);
            continue;
        }
        auto c = std::make_unique<Conn>();
        c->fd = fd;
        c->ip = ip;
        Conn* raw = c.get();
        {
            std::lock_guard lock(mutex_);
            Entry* slot = nullptr;
            for (auto& e : table_)
                if (e.ip == ip) slot = &e;
            if (!slot && table_.size() < kMaxTerminals) slot = &table_.emplace_back();
            if (!slot)
                for (auto& e : table_)
                    if (!e.connected) slot = &e;
            if (!slot) {
                logLine("访客终端连接表已满:" + ip);
                ::close(fd);
                continue;
            }
            slot->ip = ip;
            slot->connected = true;
            slot->idleCount = 0;
            conns_.push_back(std::move(c));
        }
        raw->thread = std::thread([this, raw] { connectionLoop(raw); });
    }
}

void VisitorIntakeServer::connectionLoop(Conn* c) {
    std::string buf;
    std::string frame;
    char chunk[65536];
    while (!stop_) {
        pollfd p{c->fd, POLLIN, 0};
        const int r = ::poll(&p, 1, 100);
        if (r == 0) continue;
        if (r < 0 && errno == EINTR) continue;
        const ssize_t n = r < 0 ? -1 : ::recv(c->fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        buf.append(chunk, static_cast<std::size_t>(n));
        {
            std::lock_guard lock(mutex_);
            for (auto& e : table_)
                if (e.ip == c->ip) e.idleCount = 0;
        }
        bool tooLong = false;
        while (takeVxktFrame(buf, kMaxBody, &frame, &tooLong)) {
            if (!ring_.push(TDataStr{toHexText(frame), c->ip})) {
                ++lost_;
                logLine("访客数据队列已满，丢弃一帧:" + c->ip);
            }
        }
        if (tooLong) {
            logLine("访客终端帧过长，断开:" + c->ip);
            break;
        }
        // Bytes that cannot start a frame yet are kept, but never without bound.
        if (buf.size() > kMaxBody + kVxktHeaderSize) buf.clear();
    }
    {
        std::lock_guard lock(mutex_);
        for (auto& e : table_)
            if (e.ip == c->ip) e.connected = false;
        std::lock_guard send(c->sendMutex);
        ::close(c->fd);
        c->fd = -1;
    }
    c->done = true;
}

bool VisitorIntakeServer::sendTo(const std::string& ip, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    for (auto& c : conns_) {
        if (c->ip != ip || c->done) continue;
        std::lock_guard send(c->sendMutex);
        if (c->fd < 0) continue;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(c->fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    return false;
}

std::vector<VisitorIntakeServer::Entry> VisitorIntakeServer::connections() const {
    std::lock_guard lock(mutex_);
    return table_;
}

}  // namespace app
