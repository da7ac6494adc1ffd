// Discovery answers, built from the datagram layout: "PLQ?" probes in,
// "PLQ!" answers out with tag, length, value entries.
#include "search_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace devfixture {
namespace {

// Appends one entry as tag, length, value. The length is a single byte, so n must not exceed 255.
// Control port 30000 under tag 5 becomes the bytes 5, 2, 0x75, 0x30.
void entry(std::vector<std::uint8_t>& b, std::uint8_t tag, const void* v, std::size_t n) {
    b.push_back(tag);
    b.push_back(static_cast<std::uint8_t>(n));
    const auto* p = static_cast<const std::uint8_t*>(v);
    b.insert(b.end(), p, p + n);
}

std::string dotted(const std::array<std::uint8_t, 4>& a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

}  // namespace

SearchResponder::~SearchResponder() { stop(); }

// Binds to the loopback address only. A failure leaves fd_ at -1 and no thread running, so stop()
// and the destructor have nothing to undo.
bool SearchResponder::start(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    port_ = port;
    // Cleared before the thread starts: a stop() made earlier leaves the flag set, and loop()
    // would end at once.
    stop_ = false;
    thread_ = std::thread(&SearchResponder::loop, this);
    return true;
}

// Joins before closing, so loop() does not poll or read a closed descriptor. The wait is short
// because loop() looks at stop_ at least every 20 ms while idle. Calling it again, or without
// start(), does nothing more.
void SearchResponder::stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void SearchResponder::setIdentity(const std::string& ip, std::array<std::uint8_t, 6> mac, const std::string& name,
                                  std::uint16_t ctlPort) {
    std::lock_guard lock(m_);
    inet_pton(AF_INET, ip.c_str(), ip_.data());
    mac_ = mac;
    name_ = name;
    ctlPort_ = ctlPort;
}

// A gateway that does not parse as a dotted IPv4 address, the empty text included, leaves the
// gateway entry out of the answer. Empty model, serial and version texts and a negative flag are
// left out in loop() too.
void SearchResponder::setDetails(const std::string& model, const std::string& serial, const std::string& version,
                                 const std::string& gateway, int acceptFlag) {
    std::lock_guard lock(m_);
    model_ = model;
    serial_ = serial;
    version_ = version;
    hasGateway_ = inet_pton(AF_INET, gateway.c_str(), gateway_.data()) == 1;
    flag_ = acceptFlag;
}

std::string SearchResponder::ip() const {
    std::lock_guard lock(m_);
    return dotted(ip_);
}

std::string SearchResponder::mask() const {
    std::lock_guard lock(m_);
    return dotted(mask_);
}

void SearchResponder::loop() {
    std::uint8_t in[2048];
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        long n = ::recvfrom(fd_, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &len);
        // Twelve header bytes are needed before any is read: the four-letter mark, a 1 at byte 4,
        // the kind at byte 5 and four bytes at 8 to 11. Anything else is dropped without an
        // answer.
        if (n < 12 || std::memcmp(in, "PLQ?", 4) != 0 || in[4] != 1) continue;
        const std::uint8_t kind = in[5];
        // The answer repeats the request's kind and its bytes 8 to 11, which lets a sender pair
        // the answer with its request.
        std::vector<std::uint8_t> out = {'P', 'L', 'Q', '!', 1, kind, 0, 0, in[8], in[9], in[10], in[11]};
        {
            // Held while the identity is read or changed, and released before sending. The
            // continue statements below release it as well.
            std::lock_guard lock(m_);
            if (kind == 1) {
                ++probes_;
                entry(out, 6, name_.data(), name_.size());
                entry(out, 1, ip_.data(), 4);
                entry(out, 2, mask_.data(), 4);
                entry(out, 4, mac_.data(), 6);
                // The port goes out high byte first, whatever the byte order of the host.
                const std::uint8_t port[2] = {static_cast<std::uint8_t>(ctlPort_ >> 8), static_cast<std::uint8_t>(ctlPort_)};
                entry(out, 5, port, 2);
                if (!model_.empty()) entry(out, 8, model_.data(), model_.size());
                if (!serial_.empty()) entry(out, 7, serial_.data(), serial_.size());
                if (!version_.empty()) entry(out, 9, version_.data(), version_.size());
                if (hasGateway_) entry(out, 3, gateway_.data(), 4);
                if (flag_ >= 0) {
                    const std::uint8_t f = static_cast<std::uint8_t>(flag_);
                    entry(out, 11, &f, 1);
                }
                entry(out, 42, "future", 6);   // a tag the reader must skip
            } else if (kind == 2 && n >= 26) {
                if (std::memcmp(in + 12, mac_.data(), 6) != 0) continue;
                std::memcpy(ip_.data(), in + 18, 4);
                std::memcpy(mask_.data(), in + 22, 4);
                const std::uint8_t ok = 0;
                entry(out, 4, mac_.data(), 6);
                entry(out, 10, &ok, 1);
            } else {
                continue;
            }
        }
        if (garbage_) {
            // Only the 12 header bytes are copied, so the broken entry is the first one a reader
            // meets. The full answer still follows as a datagram of its own.
            std::vector<std::uint8_t> bad(out.begin(), out.begin() + 12);
            bad.push_back(1);
            bad.push_back(200);   // entry claims more than the datagram holds
            ::sendto(fd_, bad.data(), bad.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
        ::sendto(fd_, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
}

}  // namespace devfixture
