// Test fixture that plays a visitor terminal on 127.0.0.x.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fixture {

// A frame: "VXKT", version 2, command, two zero bytes, timestamp, sequence,
// body length (all little-endian), body.
std::string vxktFrame(std::uint8_t command, std::uint32_t sequence, std::string_view body,
                      std::uint32_t timestamp = 0);

class VisitorTerminal {
public:
    VisitorTerminal() = default;
    ~VisitorTerminal();
    VisitorTerminal(const VisitorTerminal&) = delete;
    VisitorTerminal& operator=(const VisitorTerminal&) = delete;

    // Connects to 127.0.0.1:port from the given local source address.
    bool connect(int port, const std::string& sourceIp = "127.0.0.1");
    bool send(std::string_view bytes);
    // Bytes received within timeoutMs (empty on time-out).
    std::string receive(int timeoutMs);
    // True when the far side closed the connection within timeoutMs.
    bool closedByPeer(int timeoutMs);
    void close();

private:
    int fd_ = -1;
};

}  // namespace fixture
