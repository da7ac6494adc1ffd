// The terminal's answer to the discovery probe, on a UDP port of 127.0.0.1:
// a search probe gets the terminal's address, MAC, name and control port; a
// modify request naming its MAC changes its address and is confirmed.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace devfixture {

class SearchResponder {
public:
    ~SearchResponder();
    bool start(std::uint16_t port);
    void stop();
    std::uint16_t port() const { return port_; }

    void setIdentity(const std::string& ip, std::array<std::uint8_t, 6> mac, const std::string& name,
                     std::uint16_t ctlPort);
    // Model, serial and version texts and gateway of the answer, and its
    // accept flag (-1: no flag entry).
    void setDetails(const std::string& model, const std::string& serial, const std::string& version,
                    const std::string& gateway, int acceptFlag = -1);
    // Each probe is first answered with a malformed datagram.
    void setGarbageFirst(bool on) { garbage_ = on; }
    std::string ip() const;
    std::string mask() const;
    int probes() const { return probes_; }

private:
    void loop();
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false}, garbage_{false};
    std::atomic<int> probes_{0};
    std::thread thread_;
    mutable std::mutex m_;
    std::array<std::uint8_t, 4> ip_{127, 0, 0, 1}, mask_{255, 0, 0, 0};
    std::array<std::uint8_t, 6> mac_{};
    std::string name_, model_, serial_, version_;
    std::array<std::uint8_t, 4> gateway_{0, 0, 0, 0};
    bool hasGateway_ = false;
    int flag_ = -1;
    std::uint16_t ctlPort_ = 30000;
};

}  // namespace devfixture
