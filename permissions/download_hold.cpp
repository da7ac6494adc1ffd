// Counted download holds and the running-sender count.
#include "permissions/download_hold.h"

#include <thread>

namespace perm {
namespace {
// Counts hold shares and running senders separately: a share asks senders to stop but does not
// wait for them, so a caller that needs quiet terminals takes one first and then polls g_busy
// through WaitForSendersIdle.
std::atomic<int> g_busy{0};
}

DownloadHold::Token& DownloadHold::Token::operator=(Token&& o) noexcept {
    if (this != &o) {
        // The share held so far goes back first; otherwise overwriting the pointer would leave its
        // count raised for good.
        release();
        hold_ = o.hold_;
        o.hold_ = nullptr;
    }
    return *this;
}

void DownloadHold::Token::release() {
    if (hold_) hold_->count_.fetch_sub(1, std::memory_order_acq_rel);
    hold_ = nullptr;
}

DownloadHold::Token DownloadHold::take() {
    count_.fetch_add(1, std::memory_order_acq_rel);
    return Token(this);
}

DownloadHold& PersonDownloadHold() {
    static DownloadHold hold;
    return hold;
}

DownloadHold& VisitorDownloadHold() {
    static DownloadHold hold;
    return hold;
}

bool PersonDownloadBusy() { return g_busy.load(std::memory_order_acquire) > 0; }
int RunningSenders() { return g_busy.load(std::memory_order_acquire); }

SenderBusy::SenderBusy() { g_busy.fetch_add(1, std::memory_order_acq_rel); }
SenderBusy::~SenderBusy() { g_busy.fetch_sub(1, std::memory_order_acq_rel); }

bool WaitForSendersIdle(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (PersonDownloadBusy()) {
        // The deadline is tested only while a sender is busy, so a zero limit still gives true
        // when none runs.
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

}  // namespace perm
