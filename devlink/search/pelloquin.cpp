// libPelloquin.so: finds terminals with a UDP probe and changes a terminal's
// address by its MAC. Targets: PELLOQUIN_TARGETS, a list "a.b.c.d[:port],..."
// (default the broadcast 255.255.255.255:30201); the wait for answers:
// PELLOQUIN_WAIT_MS (default 1500). A list of single addresses ends the wait
// as soon as each of them has answered.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "protocol.h"

#define PLQ_API extern "C" __attribute__((visibility("default")))

namespace pelloquin {
namespace {

using Clock = std::chrono::steady_clock;

struct Target {
    sockaddr_in addr{};
    bool broadcast = false;
    bool answered = false;
};

std::vector<Target> targets() {
    const char* env = std::getenv("PELLOQUIN_TARGETS");
    std::string list = env && *env ? env : "255.255.255.255";
    std::vector<Target> out;
    std::size_t at = 0;
    while (at <= list.size()) {
        std::size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        std::string item = list.substr(at, end - at);
        at = end + 1;
        while (!item.empty() && item.front() == ' ') item.erase(0, 1);
        while (!item.empty() && item.back() == ' ') item.pop_back();
        if (item.empty()) continue;
        Target t;
        t.addr.sin_family = AF_INET;
        long port = kDefaultPort;
        const std::size_t colon = item.find(':');
        if (colon != std::string::npos) {
            port = std::strtol(item.c_str() + colon + 1, nullptr, 10);
            item.resize(colon);
        }
        if (port <= 0 || port > 65535 || inet_pton(AF_INET, item.c_str(), &t.addr.sin_addr) != 1) continue;
        t.addr.sin_port = htons(static_cast<std::uint16_t>(port));
        t.broadcast = (ntohl(t.addr.sin_addr.s_addr) & 0xFF) == 0xFF;
        out.push_back(t);
    }
    return out;
}

int waitMs() {
    if (const char* v = std::getenv("PELLOQUIN_WAIT_MS")) {
        long ms = std::strtol(v, nullptr, 10);
        if (ms > 0 && ms <= 60000) return static_cast<int>(ms);
    }
    return 1500;
}

std::uint32_t newNonce() {
    std::random_device rd;
    return static_cast<std::uint32_t>(rd());
}

struct Udp {
    int fd = -1;
    Udp() {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~Udp() {
        if (fd >= 0) ::close(fd);
    }
};

// Sends the request to every target that has not answered and collects the
// answers of kind until the wait ends. onAnswer returns false to stop.
template <class F>
bool exchange(const std::vector<std::uint8_t>& request, std::uint8_t kind, std::uint32_t nonce, F&& onAnswer) {
    Udp udp;
    if (udp.fd < 0) return false;
    std::vector<Target> ts = targets();
    if (ts.empty()) return false;
    const auto start = Clock::now();
    const auto end = start + std::chrono::milliseconds(waitMs());
    auto send = [&] {
        for (const auto& t : ts) {
            if (t.answered) continue;
            ::sendto(udp.fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&t.addr), sizeof t.addr);
        }
    };
    send();
    bool resent = false;
    std::uint8_t buf[kMaxDatagram + 1];
    for (;;) {
        const auto now = Clock::now();
        if (now >= end) break;
        if (!resent && now - start >= std::chrono::milliseconds(200)) {
            send();   // a second probe for a datagram lost on the way
            resent = true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        pollfd p{udp.fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::min<long long>(left, resent ? left : 50))) <= 0) continue;
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const long n = ::recvfrom(udp.fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n <= 0) continue;
        Answer a;
        if (!parseAnswer(buf, static_cast<std::size_t>(n), kind, nonce, a)) continue;
        bool allAnswered = true;
        for (auto& t : ts) {
            if (!t.broadcast && t.addr.sin_addr.s_addr == from.sin_addr.s_addr && t.addr.sin_port == from.sin_port)
                t.answered = true;
            allAnswered = allAnswered && !t.broadcast && t.answered;
        }
        if (!onAnswer(a)) break;
        if (allAnswered) break;
    }
    return true;
}

// Distinct terminals (by MAC), at most capacity, in answer order.
std::vector<DvkSearchRecord> search(std::size_t capacity) {
    std::vector<DvkSearchRecord> found;
    const std::uint32_t nonce = newNonce();
    exchange(encodeProbe(nonce), kKindSearch, nonce, [&](const Answer& a) {
        for (const auto& r : found) {
            if (std::memcmp(r.mac, a.rec.mac, 6) == 0) return true;
        }
        found.push_back(a.rec);
        return found.size() < capacity;
    });
    return found;
}

std::mutex gShowLock;
DvkFindDeviceCallback gShow = nullptr;
void* gShowUser = nullptr;

}  // namespace
}  // namespace pelloquin

using namespace pelloquin;

static_assert(sizeof(DvkSearchRecord) == 388 && offsetof(DvkSearchRecord, ip) == 340 &&
              offsetof(DvkSearchRecord, mac) == 380 && offsetof(DvkSearchRecord, ctlPort) == 192);

// Fills list with up to *count terminals and sets *count to the number
// found. With a null list the result goes to the target set by ShowDevList.
PLQ_API int GetDevList(DvkSearchRecord* list, int* count) {
    try {
        if (!list) {
            DvkFindDeviceCallback show;
            void* user;
            {
                std::lock_guard lock(gShowLock);
                show = gShow;
                user = gShowUser;
                gShow = nullptr;
                gShowUser = nullptr;
            }
            for (const auto& r : search(100)) {
                if (show) show(&r, user);
            }
            return 0;
        }
        if (!count || *count <= 0) return -1;
        const auto found = search(static_cast<std::size_t>(*count));
        for (std::size_t i = 0; i < found.size(); ++i) list[i] = found[i];
        *count = static_cast<int>(found.size());
        return 0;
    } catch (...) {
        return -1;
    }
}

// Sets where the next GetDevList without a list shows its terminals.
PLQ_API int ShowDevList(DvkFindDeviceCallback show, void* user) {
    std::lock_guard lock(gShowLock);
    gShow = show;
    gShowUser = user;
    return 0;
}

// Asks the terminal with this MAC to take the new address; 1 when it
// confirms, 0 otherwise.
PLQ_API int ModifyDevIp(const char* mac, const char* newIp, const char* newMask) {
    try {
        std::uint8_t m[6], ip[4], mask[4];
        if (!parseMac(mac, m) || !newIp || !newMask || inet_pton(AF_INET, newIp, ip) != 1 ||
            inet_pton(AF_INET, newMask, mask) != 1)
            return 0;
        const std::uint32_t nonce = newNonce();
        bool done = false;
        exchange(encodeModify(nonce, m, ip, mask), kKindModify, nonce, [&](const Answer& a) {
            if (a.hasMac && std::memcmp(a.rec.mac, m, 6) != 0) return true;
            done = a.result == 0;
            return false;
        });
        return done ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
