// The terminal side of the control-link frame, written from the byte
// layout: 4 bytes AA BB CC DD, type, JSON flag, two zero bytes, message id,
// body length and a private word, all multi-byte fields most significant
// byte first, then the body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace devfixture {

struct Frame {
    std::uint8_t type = 0;
    std::uint8_t json = 0;
    std::uint32_t id = 0;
    std::vector<std::uint8_t> body;
};

std::vector<std::uint8_t> encode(const Frame& f);
// Frame whose length field claims extra more bytes than the body holds.
std::vector<std::uint8_t> encodeClaiming(const Frame& f, std::uint32_t extra);

// Collects bytes and gives out whole frames; anything before the four
// marker bytes is thrown away.
class Decoder {
public:
    void push(const std::uint8_t* p, std::size_t n);
    bool pop(Frame& out);

private:
    std::vector<std::uint8_t> bytes_;
};

// Field helpers, most significant byte first.
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at);
std::uint16_t get16(const std::vector<std::uint8_t>& b, std::size_t at);
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v);
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v);
std::vector<std::uint8_t> word(std::uint32_t v);

// A TCP listener on 127.0.0.1:port (0 = any free port); -1 on failure.
// `address` is a loopback address (127.x.y.z): several terminals can share a port.
int listenLoopback(std::uint16_t port, const char* address = "127.0.0.1");

}  // namespace devfixture
