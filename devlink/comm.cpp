// POSIX socket helpers and the message queue.
#include "comm.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace devlink {

int DCSocket() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? -1 : fd;
}

int DCConnect(int fd, const char* ip, std::uint16_t port, int timeoutSec) {
    if (fd < 0 || !ip) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (inet_pton(AF_INET, ip, &a.sin_addr) != 1) return -1;
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int r = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (r != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        r = ::poll(&p, 1, timeoutSec * 1000);
        if (r == 1) {
            int err = 0;
            socklen_t len = sizeof err;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            r = err == 0 ? 0 : -1;
        } else {
            r = -1;
        }
    }
    fcntl(fd, F_SETFL, flags);
    if (r == 0) {
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return r == 0 ? 0 : -1;
}

int DCBind(int fd, std::uint32_t localAddr, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = localAddr;
    return ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 0 : -1;
}

int DCGetLocalIP(int fd, std::uint32_t& addr) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return -1;
    addr = a.sin_addr.s_addr;
    return 0;
}

int DCRecvTimeOutSet(int fd, int seconds) {
    timeval tv{seconds, 0};
    return setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0 ? 0 : -1;
}

int DCIsRead(int fd, int waitMs) {
    if (fd < 0) return -1;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, waitMs);
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) return 1;
    return -1;
}

long DCRecv(int fd, void* buf, std::size_t len) {
    for (;;) {
        long r = ::recv(fd, buf, len, MSG_DONTWAIT);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return -2;
        return r;
    }
}

int DCSend(int fd, const void* buf, std::size_t len) {
    if (fd < 0) return -1;
    const auto* p = static_cast<const std::uint8_t*>(buf);
    while (len > 0) {
        long r = ::send(fd, p, len, MSG_NOSIGNAL);
        if (r < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd pf{fd, POLLOUT, 0};
                if (::poll(&pf, 1, 3000) <= 0) return -1;
                continue;
            }
            return -1;
        }
        p += r;
        len -= static_cast<std::size_t>(r);
    }
    return 0;
}

int DCKeepAlive(int fd, int idleMs, int intervalMs) {
    int on = 1, idle = idleMs / 1000, intv = intervalMs / 1000;
    if (setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) return -1;
    if (setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) != 0) return -1;
    if (setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intv, sizeof intv) != 0) return -1;
    return 0;
}

void DCClose(int fd) {
    if (fd >= 0) ::close(fd);
}

void DCShutdown(int fd) {
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

Waker::Waker() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Waker::~Waker() {
    if (fd_ >= 0) ::close(fd_);
}

void Waker::signal() {
    const std::uint64_t one = 1;
    if (fd_ >= 0 && ::write(fd_, &one, sizeof one) < 0) {
        // EAGAIN only: the count is already at its maximum, the sleeper wakes anyway.
    }
}

void Waker::notify() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (waiting_.load(std::memory_order_relaxed)) signal();
}

void Waker::prepare() {
    waiting_.store(true, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void Waker::finish(bool readable) {
    waiting_.store(false, std::memory_order_relaxed);
    if (!readable || fd_ < 0) return;   // a later signal stays and wakes the next sleep
    // One read takes the whole count and resets it.
    std::uint64_t n;
    if (::read(fd_, &n, sizeof n) < 0) {
        // EAGAIN: nothing was pending.
    }
}

MsgQueue::MsgQueue(std::size_t capacity) : ring_(capacity) {}

void MsgQueue::setWakers(Waker* onPush, Waker* onRoom) {
    std::lock_guard lock(m_);
    onPush_ = onPush;
    onRoom_ = onRoom;
}

void MsgQueue::roomMade(bool wasFull) {
    if (wasFull && onRoom_) onRoom_->notify();
}

bool MsgQueue::push(Message&& m) {
    {
        std::lock_guard lock(m_);
        if (count_ == ring_.size()) return false;
        ring_[(head_ + count_) % ring_.size()] = std::move(m);
        ++count_;
    }
    cv_.notify_all();
    if (onPush_) onPush_->notify();
    return true;
}

bool MsgQueue::takeHead(Message& out) {
    const bool wasFull = count_ == ring_.size();
    out = std::move(ring_[head_]);
    head_ = (head_ + 1) % ring_.size();
    --count_;
    return wasFull;
}

bool MsgQueue::pop(Message& out) {
    bool wasFull;
    {
        std::lock_guard lock(m_);
        if (count_ == 0) return false;
        wasFull = takeHead(out);
    }
    cv_.notify_all();
    roomMade(wasFull);
    return true;
}

bool MsgQueue::waitNotFull(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, wait, [&] { return count_ < ring_.size(); });
}

bool MsgQueue::popWait(Message& out, std::chrono::milliseconds wait) {
    bool wasFull;
    {
        std::unique_lock lock(m_);
        if (!cv_.wait_for(lock, wait, [&] { return count_ > 0; })) return false;
        wasFull = takeHead(out);
    }
    cv_.notify_all();
    roomMade(wasFull);
    return true;
}

bool MsgQueue::waitNotEmpty(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, wait, [&] { return count_ > 0; });
}

void MsgQueue::clear() {
    bool wasFull;
    {
        std::lock_guard lock(m_);
        wasFull = count_ == ring_.size();
        for (auto& e : ring_) e.big.reset();
        head_ = 0;
        count_ = 0;
    }
    cv_.notify_all();
    roomMade(wasFull);
}

bool MsgQueue::full() const {
    std::lock_guard lock(m_);
    return count_ == ring_.size();
}

std::size_t MsgQueue::size() const {
    std::lock_guard lock(m_);
    return count_;
}

}  // namespace devlink
