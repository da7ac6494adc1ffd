// Byte-by-byte encoder and decoder of the terminal side.
#include "wire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devfixture {

std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v * 256 + b.at(at + i);
    return v;
}

std::uint16_t get16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) * 256 + b.at(at + 1));
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) {
        b.at(at + i) = static_cast<std::uint8_t>(v % 256);
        v /= 256;
    }
}

void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b.at(at) = static_cast<std::uint8_t>(v / 256);
    b.at(at + 1) = static_cast<std::uint8_t>(v % 256);
}

std::vector<std::uint8_t> word(std::uint32_t v) {
    std::vector<std::uint8_t> b(4);
    put32(b, 0, v);
    return b;
}

std::vector<std::uint8_t> encodeClaiming(const Frame& f, std::uint32_t extra) {
    std::vector<std::uint8_t> out(20, 0);
    out[0] = 0xAA; out[1] = 0xBB; out[2] = 0xCC; out[3] = 0xDD;
    out[4] = f.type;
    out[5] = f.json;
    put32(out, 8, f.id);
    put32(out, 12, static_cast<std::uint32_t>(f.body.size()) + extra);
    out.insert(out.end(), f.body.begin(), f.body.end());
    return out;
}

std::vector<std::uint8_t> encode(const Frame& f) { return encodeClaiming(f, 0); }

void Decoder::push(const std::uint8_t* p, std::size_t n) { bytes_.insert(bytes_.end(), p, p + n); }

bool Decoder::pop(Frame& out) {
    for (;;) {
        std::size_t start = 0;
        while (start + 4 <= bytes_.size() &&
               !(bytes_[start] == 0xAA && bytes_[start + 1] == 0xBB && bytes_[start + 2] == 0xCC &&
                 bytes_[start + 3] == 0xDD)) {
            ++start;
        }
        if (start) bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start));
        if (bytes_.size() < 20) return false;
        const std::uint32_t len = get32(bytes_, 12);
        if (len > 0x100000) {
            bytes_.erase(bytes_.begin(), bytes_.begin() + 4);
            continue;
        }
        if (bytes_.size() < 20 + len) return false;
        out.type = bytes_[4];
        out.json = bytes_[5];
        out.id = get32(bytes_, 8);
        out.body.assign(bytes_.begin() + 20, bytes_.begin() + 20 + len);
        bytes_.erase(bytes_.begin(), bytes_.begin() + 20 + len);
        return true;
    }
}

int listenLoopback(std::uint16_t port, const char* address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, address, &a.sin_addr) != 1) a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace devfixture
