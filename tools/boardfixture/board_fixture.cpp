// Display board fixture.
#include "board_fixture.h"

#include <arpa/inet.h>
#include <cjson/cJSON.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "tools/visitorfixture/visitor_fixture.h"

namespace boardfixture {
namespace {

std::uint32_t le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}
std::string quote(const std::string& s) {
    std::string o = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') o.push_back('\\');
        o.push_back(c);
    }
    return o + "\"";
}
bool sendAll(int fd, std::string_view b) {
    std::size_t done = 0;
    while (done < b.size()) {
        const ssize_t n = ::send(fd, b.data() + done, b.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
std::string text(const cJSON* v) {
    if (cJSON_IsString(v)) return v->valuestring;
    if (cJSON_IsNumber(v)) return std::to_string(v->valuedouble);
    return {};
}
std::map<std::string, std::string> strings(const cJSON* o) {
    std::map<std::string, std::string> m;
    for (const cJSON* i = o ? o->child : nullptr; i; i = i->next)
        if (i->string) m[i->string] = text(i);
    return m;
}

}  // namespace

std::string frame(std::uint8_t command, std::string_view body, std::uint32_t sequence, std::uint32_t timestamp) {
    return fixture::vxktFrame(command, sequence, body, timestamp);
}

std::string heartbeat() { return frame(0x01, {}); }

std::string message(const std::string& name, const std::string& data) {
    return frame(0x04, "{\"message\":" + quote(name) + ",\"data\":" + data + "}");
}

Board::Board(std::string address, std::string mac) : address_(std::move(address)), mac_(std::move(mac)) {}

Board::~Board() { stop(); }

bool Board::start(int udpPort) {
    udpFd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(udpPort));
    ::inet_pton(AF_INET, address_.c_str(), &a.sin_addr);
    if (udpFd_ < 0 || ::bind(udpFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (udpFd_ >= 0) ::close(udpFd_);
        udpFd_ = -1;
        return false;
    }
    stop_ = false;
    udpThread_ = std::thread([this] { udpLoop(); });
    beatThread_ = std::thread([this] { beatLoop(); });
    return true;
}

void Board::stop() {
    stop_ = true;
    cv_.notify_all();
    closeTcp();
    if (udpThread_.joinable()) udpThread_.join();
    if (beatThread_.joinable()) beatThread_.join();
    std::vector<std::thread> readers;
    {
        std::lock_guard lock(threadsLock_);
        readers.swap(readers_);
    }
    for (auto& t : readers) t.join();
    if (udpFd_ >= 0) ::close(udpFd_);
    udpFd_ = -1;
}

void Board::setHeartbeatInterval(std::chrono::milliseconds interval) {
    intervalMs_ = static_cast<long>(interval.count());
    cv_.notify_all();
}

void Board::udpLoop() {
    char buf[65536];
    while (!stop_) {
        pollfd p{udpFd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(udpFd_, buf, sizeof buf, 0);
        if (n < 20 || std::memcmp(buf, "VXKT", 4) != 0) continue;
        const std::uint32_t len = le32(buf + 16);
        if (static_cast<std::size_t>(n) < 20 + std::size_t(len)) continue;
        cJSON* doc = cJSON_ParseWithLength(buf + 20, len);
        const cJSON* name = cJSON_GetObjectItemCaseSensitive(doc, "message");
        const cJSON* data = cJSON_GetObjectItemCaseSensitive(doc, "data");
        const std::string ip = text(cJSON_GetObjectItemCaseSensitive(data, "ip"));
        const std::string port = text(cJSON_GetObjectItemCaseSensitive(data, "port"));
        if (cJSON_IsString(name) && std::string(name->valuestring) == "push_tvboard_serviceOnLine") {
            ++sweeps_;
            // The answer goes where the sweep said the service listens.
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<std::uint16_t>(std::atoi(port.c_str())));
            ::inet_pton(AF_INET, ip.c_str(), &to.sin_addr);
            const std::string answer = message("push_tvboard_gettcpip", "{\"device\":" + quote(mac_) + "}");
            ::sendto(udpFd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        } else if (cJSON_IsString(name) && std::string(name->valuestring) == "push_tvboard_gettcpip" && !connected()) {
            connectTo(ip, std::atoi(port.c_str()));
        }
        cJSON_Delete(doc);
    }
}

bool Board::connectTo(const std::string& ip, int port) {
    closeTcp();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in src{};
    src.sin_family = AF_INET;
    ::inet_pton(AF_INET, address_.c_str(), &src.sin_addr);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
    if (const int rb = receiveBuffer_; fd >= 0 && rb > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rb, sizeof rb);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    lastIp_ = ip;
    lastPort_ = port;
    closedByPeer_ = false;
    fd_ = fd;
    ++connections_;
    std::lock_guard lock(threadsLock_);
    readers_.emplace_back([this, fd] { tcpLoop(fd); });
    return true;
}

void Board::closeTcp() {
    const int fd = fd_.exchange(-1);
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);  // the reader closes it
}

void Board::drop() { closeTcp(); }

bool Board::reconnect() {
    closeTcp();
    return !lastIp_.empty() && connectTo(lastIp_, lastPort_);
}

void Board::setSilent(bool on) { silent_ = on; }

void Board::setReading(bool on) { reading_ = on; }

void Board::setReceiveBuffer(int bytes) { receiveBuffer_ = bytes; }

bool Board::sendRaw(std::string_view bytes) {
    std::lock_guard lock(sendLock_);
    const int fd = fd_;
    return fd >= 0 && sendAll(fd, bytes);
}

bool Board::sendHeartbeat() { return sendRaw(heartbeat()); }

bool Board::sendGarbage() { return sendRaw(std::string("\x01\x02garbage VXK", 14) + heartbeat()); }

bool Board::sendSplit(const std::string& f, int pieces, std::chrono::milliseconds gap) {
    std::lock_guard lock(sendLock_);
    const int fd = fd_;
    if (fd < 0 || pieces < 1) return false;
    const std::size_t step = (f.size() + pieces - 1) / pieces;
    for (std::size_t at = 0; at < f.size(); at += step) {
        if (!sendAll(fd, std::string_view(f).substr(at, step))) return false;
        std::this_thread::sleep_for(gap);
    }
    return true;
}

bool Board::sendOverlong() {
    std::string f = frame(0x04, {});
    f[16] = 0;
    f[17] = 0;
    f[18] = 0;
    f[19] = 0x40;  // 1 GiB claimed
    return sendRaw(f + std::string(64, 'x'));
}

void Board::beatLoop() {
    std::unique_lock lock(m_);
    auto next = std::chrono::steady_clock::now();
    while (!stop_) {
        const long ms = intervalMs_;
        // Woken early by received frames or a new interval: only the deadline counts.
        cv_.wait_until(lock, ms > 0 ? next : std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
        if (stop_ || ms <= 0) {
            next = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms > 0 ? ms : 0);
            continue;
        }
        if (std::chrono::steady_clock::now() < next) continue;
        next = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        if (silent_ || !connected()) continue;
        lock.unlock();
        sendHeartbeat();
        lock.lock();
    }
}

void Board::tcpLoop(int fd) {
    std::string buf;
    char chunk[65536];
    for (;;) {
        if (!reading_) {
            // Not reading: only a close by either side ends the wait.
            pollfd p{fd, POLLRDHUP, 0};
            if (::poll(&p, 1, 20) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) break;
            if (fd_.load() != fd) break;
            continue;
        }
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        buf.append(chunk, static_cast<std::size_t>(n));
        for (;;) {
            const std::size_t at = buf.find("VXKT");
            if (at == std::string::npos) {
                buf.erase(0, buf.size() > 3 ? buf.size() - 3 : 0);
                break;
            }
            buf.erase(0, at);
            if (buf.size() < 20) break;
            const std::size_t total = 20 + std::size_t(le32(buf.data() + 16));
            if (buf.size() < total) break;
            take(buf.substr(0, total));
            buf.erase(0, total);
        }
    }
    // Closed by the far side unless this board closed it; never while a
    // send is on it.
    {
        std::lock_guard lock(sendLock_);
        int expected = fd;
        if (fd_.compare_exchange_strong(expected, -1)) closedByPeer_ = true;
        ::close(fd);
    }
    cv_.notify_all();
}

void Board::take(const std::string& f) {
    std::lock_guard lock(m_);
    if (static_cast<unsigned char>(f[5]) == 0x01) {
        if (f.size() == 20) ++heartbeatReplies_;
        cv_.notify_all();
        return;
    }
    cJSON* doc = cJSON_ParseWithLength(f.data() + 20, f.size() - 20);
    const cJSON* name = cJSON_GetObjectItemCaseSensitive(doc, "message");
    if (!cJSON_IsObject(doc) || !cJSON_IsString(name)) {
        ++bad_;
    } else {
        Message m;
        m.name = name->valuestring;
        m.body = f.substr(20);
        m.frameSize = f.size();
        m.at = std::chrono::steady_clock::now();
        const cJSON* data = cJSON_GetObjectItemCaseSensitive(doc, "data");
        if (cJSON_IsObject(data)) m.data = strings(data);
        if (cJSON_IsArray(data))
            for (const cJSON* i = data->child; i; i = i->next) m.items.push_back(strings(i));
        messages_.push_back(std::move(m));
    }
    cJSON_Delete(doc);
    cv_.notify_all();
}

int Board::heartbeatReplies() const {
    std::lock_guard lock(m_);
    return heartbeatReplies_;
}

bool Board::waitHeartbeatReplies(int n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, timeout, [&] { return heartbeatReplies_ >= n; });
}

int Board::badFrames() const {
    std::lock_guard lock(m_);
    return bad_;
}

std::vector<Message> Board::messages() const {
    std::lock_guard lock(m_);
    return messages_;
}

int Board::count(const std::string& name) const {
    std::lock_guard lock(m_);
    int n = 0;
    for (const Message& m : messages_) n += m.name == name;
    return n;
}

std::chrono::steady_clock::time_point Board::lastAt(const std::string& name) const {
    std::lock_guard lock(m_);
    for (auto it = messages_.rbegin(); it != messages_.rend(); ++it)
        if (it->name == name) return it->at;
    return {};
}

bool Board::waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, timeout, pred);
}

void Board::clear() {
    std::lock_guard lock(m_);
    messages_.clear();
    heartbeatReplies_ = bad_ = 0;
}

}  // namespace boardfixture
