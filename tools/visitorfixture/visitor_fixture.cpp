// Visitor terminal fixture.
#include "tools/visitorfixture/visitor_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace fixture {
namespace {
// Builds protocol frames and carries them over one blocking TCP socket to a server on 127.0.0.1.
// The descriptor fd_ is the only state: connect opens it, send, receive and closedByPeer use it,
// and close, which the destructor also runs, sets it back to -1. Go on to the other calls only
// when connect returned true.
void putLe32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

// The header takes 4 + 1 + 1 + 2 + 4 + 4 + 4 = 20 bytes, so the body starts at offset 20. Sequence
// 1 goes out as the bytes 01 00 00 00.
std::string vxktFrame(std::uint8_t command, std::uint32_t sequence, std::string_view body, std::uint32_t timestamp) {
    std::string f = "VXKT";
    f.push_back('\x02');
    f.push_back(static_cast<char>(command));
    f.push_back('\0');
    f.push_back('\0');
    putLe32(f, timestamp);
    putLe32(f, sequence);
    putLe32(f, static_cast<std::uint32_t>(body.size()));
    f.append(body);
    return f;
}

VisitorTerminal::~VisitorTerminal() { close(); }

bool VisitorTerminal::connect(int port, const std::string& sourceIp) {
    // Drops an earlier connection first, so connecting again loses no descriptor.
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_in src{};
    src.sin_family = AF_INET;
    ::inet_pton(AF_INET, sourceIp.c_str(), &src.sin_addr);
    // The source port stays 0, so the kernel picks a free one.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    return ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

bool VisitorTerminal::send(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would
        // end the process.
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string VisitorTerminal::receive(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return {};
    char buf[65536];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

bool VisitorTerminal::closedByPeer(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd_, POLLIN, 0};
        // Waits in slices of 50 ms and throws away pending bytes one by one until the end of the
        // stream or an error shows.
        if (::poll(&p, 1, 50) > 0) {
            char c;
            const ssize_t n = ::recv(fd_, &c, 1, 0);
            if (n <= 0) return true;
        }
    }
    return false;
}

void VisitorTerminal::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace fixture
