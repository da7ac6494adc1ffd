// The communication layer the library stands on: TCP sockets with
// time-outs and fixed-capacity message queues safe across threads.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "frame.h"

namespace devlink {

int DCSocket();                                   // TCP socket, -1 on failure
int DCConnect(int fd, const char* ip, std::uint16_t port, int timeoutSec);  // 0 connected
int DCBind(int fd, std::uint32_t localAddr, std::uint16_t port);            // addr in network order
int DCGetLocalIP(int fd, std::uint32_t& addr);    // local IPv4 of the connection, network order
int DCRecvTimeOutSet(int fd, int seconds);
int DCIsRead(int fd, int waitMs = 0);             // 1 readable, 0 nothing yet, -1 error
long DCRecv(int fd, void* buf, std::size_t len);  // bytes, 0 at end of stream, <0 error
int DCSend(int fd, const void* buf, std::size_t len);  // 0 when all sent
int DCKeepAlive(int fd, int idleMs, int intervalMs);
void DCClose(int fd);
void DCShutdown(int fd);

// Wakes one thread that sleeps in poll() on fd(). signal() always wakes
// it (the count stays until the sleeper drains it); notify() writes only
// while the sleeper is between prepare() and finish(), for the hot path of
// queue pushes: the sleeper checks its queues after prepare(), so either it
// sees the entry or notify() sees it waiting.
class Waker {
public:
    Waker();
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;
    int fd() const { return fd_; }
    void signal();
    void notify();
    void prepare();
    // After the sleep: no longer waiting; pending wake-ups consumed (only
    // when poll() saw the descriptor readable, if told so).
    void finish(bool readable = true);

private:
    int fd_ = -1;
    std::atomic<bool> waiting_{false};
};

// Fixed number of message entries, one producer and one consumer at a
// time (any threads). Nothing is allocated after construction except the
// separate bodies the messages own.
class MsgQueue {
public:
    explicit MsgQueue(std::size_t capacity);
    // false when full (the message is left with the caller).
    bool push(Message&& m);
    // false when empty.
    bool pop(Message& out);
    // Waits up to wait for an entry.
    bool popWait(Message& out, std::chrono::milliseconds wait);
    // Waits up to wait until an entry is present; true when one is.
    bool waitNotEmpty(std::chrono::milliseconds wait);
    void clear();
    std::size_t size() const;
    bool full() const;
    // Waits up to wait while the queue is full; true when there is room.
    bool waitNotFull(std::chrono::milliseconds wait);
    bool empty() const { return size() == 0; }
    // onPush is notified after each push, onRoom when a full queue gets room.
    void setWakers(Waker* onPush, Waker* onRoom);

private:
    void roomMade(bool wasFull);
    // Moves the head message to `out`. The caller holds m_ and the queue is
    // not empty. Returns whether it was full.
    bool takeHead(Message& out);
    Waker* onPush_ = nullptr;
    Waker* onRoom_ = nullptr;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<Message> ring_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace devlink
