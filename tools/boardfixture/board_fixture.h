// A display board for tests, on a loopback address of its own: answers the
// service's sweep with its MAC, takes the TCP address it is told, connects,
// sends heartbeats, parses every body it receives with cJSON and records it.
// Frames are built (by the visitor fixture's builder) and split here from the
// byte layout ("VXKT", version 2, command, two zero bytes, timestamp,
// sequence, body length, all little-endian; then the body), not with the
// program's code. Switches make
// it misbehave: drop, silent, reconnect, garbage, split and overlong frames.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace boardfixture {

std::string frame(std::uint8_t command, std::string_view body, std::uint32_t sequence = 0, std::uint32_t timestamp = 0);
std::string heartbeat();
// A message frame: {"message":"<name>","data":<data>}.
std::string message(const std::string& name, const std::string& data);

// One message the board received, as cJSON read it.
struct Message {
    std::string name;                                         // "message"
    std::string body;                                         // the body as received
    std::map<std::string, std::string> data;                  // string values of an object "data"
    std::vector<std::map<std::string, std::string>> items;    // objects of an array "data"
    std::size_t frameSize = 0;
    std::chrono::steady_clock::time_point at;                 // when it was taken
};

class Board {
public:
    Board(std::string address, std::string mac);
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Listens for datagrams on address:udpPort (the boards' port); false
    // when it cannot.
    bool start(int udpPort);
    void stop();
    const std::string& address() const { return address_; }
    const std::string& mac() const { return mac_; }

    // Heartbeat every `interval` while connected (0: none).
    void setHeartbeatInterval(std::chrono::milliseconds interval);
    // Connects from its address to ip:port at once (as after a sweep).
    bool connectTo(const std::string& ip, int port);

    // Misbehaviour.
    void drop();                   // closes the TCP connection (stays closed)
    void setSilent(bool on);       // no heartbeats
    bool reconnect();              // closes and connects again to the last address
    bool sendRaw(std::string_view bytes);
    bool sendGarbage();            // bytes before a heartbeat, in one write
    bool sendSplit(const std::string& frame, int pieces, std::chrono::milliseconds gap);
    bool sendOverlong();           // a header that claims a 1 GiB body
    bool sendHeartbeat();
    // A board that takes nothing: its reader leaves the received bytes in
    // the socket while off (with a small receive buffer, set before the
    // connect, the service's frames back up at once).
    void setReading(bool on);
    void setReceiveBuffer(int bytes);

    bool connected() const { return fd_.load() >= 0; }
    int connections() const { return connections_; }
    int sweepsAnswered() const { return sweeps_; }
    int heartbeatReplies() const;
    // Waits until at least `n` heartbeat replies came, `timeout` at most.
    bool waitHeartbeatReplies(int n, std::chrono::milliseconds timeout) const;
    int badFrames() const;         // frames whose body cJSON could not read
    std::vector<Message> messages() const;
    int count(const std::string& name) const;
    // When the last message of that name came (the epoch when none did).
    std::chrono::steady_clock::time_point lastAt(const std::string& name) const;
    // Waits until pred() holds or `timeout` passes; pred runs under the lock.
    bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) const;
    // True when the service closed the connection (read side ended).
    bool closedByPeer() const { return closedByPeer_; }
    void clear();

private:
    void udpLoop();
    void tcpLoop(int fd);
    void beatLoop();
    void take(const std::string& frame);
    void closeTcp();

    std::string address_, mac_;
    int udpFd_ = -1;
    std::atomic<int> fd_{-1};
    std::atomic<bool> stop_{false}, silent_{false}, closedByPeer_{false};
    std::atomic<int> connections_{0}, sweeps_{0};
    std::atomic<long> intervalMs_{0};
    std::atomic<bool> reading_{true};
    std::atomic<int> receiveBuffer_{0};
    std::string lastIp_;
    int lastPort_ = 0;
    std::mutex sendLock_;   // one frame at a time on the connection
    std::thread udpThread_, beatThread_;
    std::vector<std::thread> readers_;
    std::mutex threadsLock_;
    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    std::vector<Message> messages_;  // guarded by m_
    int heartbeatReplies_ = 0;       // guarded by m_
    int bad_ = 0;                    // guarded by m_
};

}  // namespace boardfixture
