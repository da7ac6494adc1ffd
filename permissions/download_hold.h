// The download holds: what keeps the background person senders away from the
// terminals while another job talks to them in bulk (network change, serial
// poll, visitor sends, batch grants, the download queue page, device
// settings), and the count of running senders.
//
// A hold is counted: each holder takes its own share (a Token) and gives back
// only that share; senders start and go on only while no share is out. Busy
// counts the senders that are inside their row loops.
//
// Leaf header: standard C++ only, includable from every floor. All members are
// safe from any thread.
//
//   perm::DownloadHold::Token hold = perm::PersonDownloadHold().take();
//   perm::WaitForSendersIdle(std::chrono::seconds(30));   // device settings only
//   ... talk to the terminals ...
//   // hold released when the token goes (or hold.release())
#pragma once

#include <atomic>
#include <chrono>

namespace perm {

class DownloadHold {
public:
    // One holder's share. Move-only; gives its share back once, when released
    // or destroyed. A default-made token holds nothing.
    class Token {
    public:
        Token() = default;
        ~Token() { release(); }
        Token(Token&& o) noexcept : hold_(o.hold_) { o.hold_ = nullptr; }
        Token& operator=(Token&& o) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        void release();
        bool holds() const { return hold_ != nullptr; }

    private:
        friend class DownloadHold;
        explicit Token(DownloadHold* h) : hold_(h) {}
        DownloadHold* hold_ = nullptr;
    };

    DownloadHold() = default;
    DownloadHold(const DownloadHold&) = delete;
    DownloadHold& operator=(const DownloadHold&) = delete;

    [[nodiscard]] Token take();
    bool held() const { return count_.load(std::memory_order_acquire) > 0; }
    int holders() const { return count_.load(std::memory_order_acquire); }

private:
    std::atomic<int> count_{0};
};

// Keeps the person senders (and the scheduler) from starting or going on.
// The flags DownloadPause and PersonDownloadHold of older code are this hold.
DownloadHold& PersonDownloadHold();
// Keeps the visitor download cycle from running (VisitorDownloadHold).
DownloadHold& VisitorDownloadHold();

// Number of person senders inside their row loops (DownloadBusy,
// PersonDownloadBusy); true while at least one is.
bool PersonDownloadBusy();
int RunningSenders();

// A sender's mark while it is in its row loop; released when it goes.
class SenderBusy {
public:
    SenderBusy();
    ~SenderBusy();
    SenderBusy(const SenderBusy&) = delete;
    SenderBusy& operator=(const SenderBusy&) = delete;
};

// Polls every 100 ms until no sender runs; false when `limit` passed first.
// Take a PersonDownloadHold share before, or new senders may start meanwhile.
bool WaitForSendersIdle(std::chrono::milliseconds limit);

}  // namespace perm
