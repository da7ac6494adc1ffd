// Receiving and sending frames on the control socket, the three exchange
// patterns, routing of unsolicited messages, and the caller-side requests
// that go through the device's control thread.
#include <poll.h>

#include <cstring>
#include <thread>

#include "catalogue.h"
#include "devlink_internal.h"
#include "logging.h"

namespace devlink {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kFirstByteWait{300};   // 3 tries of 100 ms
constexpr milliseconds kFrameWait{3000};      // rest of a frame once it has begun
// A reply is awaited until the link has been silent this long (or the
// caller's deadline); every other message that arrives meanwhile is routed:
// a busy terminal may send many reports before the reply.
constexpr milliseconds kReplyWait{3000};
constexpr milliseconds kCallerWait{150 * 20};
constexpr milliseconds kJsonCallerWait{900 * 20};

// Posts a copy of req and waits for the result record with the same tag.
// Returns the exchange code; out receives the result record when given.
int postAndWait(Slot& s, const Message& req, milliseconds wait, Message* out, bool& fromDevice,
                const char* fn) {
    fromDevice = false;
    if (!s.tx || !s.rx) return kInvalidParam;
    Message m;
    m.copyFrom(req);
    const std::uint64_t seq = ++s.nextSeq;
    m.seq = seq;
    const auto deadline = Clock::now() + wait;
    m.deadline = deadline;
    if (!s.tx->push(std::move(m))) {
        logf("%s get messge from Rx queue fail, eCode=%d\n", fn, kQueueFull);
        return kQueueFull;
    }
    Message r;
    while (Clock::now() < deadline) {
        if (s.ctrlStop) return kNoObject;
        if (!s.rx->popWait(r, milliseconds(20))) continue;
        if (r.seq != seq) continue;  // a result whose caller gave up earlier
        fromDevice = r.fromDevice;
        int code = r.result;
        if (out) *out = std::move(r);
        return code;
    }
    logf("%s get messge from Tx queue fail, eCode=%d\n", fn, kTimeout);
    return kTimeout;
}

// True when the terminal closed or reset the connection (data it sent
// before may still wait unread).
bool peerHungUp(int fd) {
    if (fd < 0) return true;
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool pastDeadline(const Message& req) {
    return req.deadline != Clock::time_point{} && Clock::now() > req.deadline;
}

}  // namespace

bool isReportId(std::uint32_t id) {
    switch (id) {
    case 0x30090000: case 0x30015027: case 0x3001503E: case 0x30015034: case 0x3001F012:
    case 0x3001D008: case 0x3001D011: case 0x30021006: case 0x30023003: case 0x30023005:
        return true;
    default:
        return false;
    }
}

bool isJsonReplyId(std::uint32_t id) { return id == 0x00021001 || id == 0x00021002 || id == 0x00021003; }

int recvMsg(Slot& s, int fd, FrameDecoder& dec, Message& out) {
    if (fd < 0) return kNotConnected;
    const auto start = Clock::now();
    std::uint8_t buf[65536];
    for (;;) {
        if (s.abortIo) return kNoObject;
        switch (dec.next(out)) {
        case FrameDecoder::Status::Frame:
            return kOk;
        case FrameDecoder::Status::TooLong:
            logf("DCCRecvMsg uiParaLen > MSG_MAX_BODY, fd=%d\n", fd);
            return kRecvFailed;
        case FrameDecoder::Status::NeedMore:
            break;
        }
        const auto limit = start + (dec.partial() ? kFrameWait : kFirstByteWait);
        const auto now = Clock::now();
        if (now >= limit) {
            if (dec.partial()) {
                logf("DCCRecvMsg msg length not incorrect, fd=%d\n", fd);
                dec.reset();
                return kRecvFailed;
            }
            return kTimeout;
        }
        // Short slices, so that a stop request is seen soon.
        int wait = static_cast<int>(std::chrono::duration_cast<milliseconds>(limit - now).count()) + 1;
        wait = std::min(wait, 50);
        int r = DCIsRead(fd, wait);
        if (r < 0) {
            logf("DCCRecvMsg recv msg head, fd=%d\n", fd);
            return kNotConnected;
        }
        if (r == 0) continue;
        long n = DCRecv(fd, buf, sizeof buf);
        if (n == -2) continue;
        if (n <= 0) {
            logf("DCCRecvMsg recv msg fail,fd=%d\n", fd);
            return kNotConnected;
        }
        dec.feed(buf, static_cast<std::size_t>(n));
    }
}

int pollReports(Slot& s, int fd, FrameDecoder& dec) {
    if (fd < 0) return kNotConnected;
    // While the report queue is full nothing more is taken from this
    // terminal: its frames wait in the socket (the terminal holds them).
    // A hang-up is seen all the same: the link is restored at once, and the
    // terminal sends again what it was not acknowledged.
    if (s.report && s.report->full()) {
        if (peerHungUp(fd)) {
            logf("DCCRecvMsg peer closed the link, fd=%d\n", fd);
            return kNotConnected;
        }
        return kOk;
    }
    int code = kOk;
    if (DCIsRead(fd, 0) == 1) {
        std::uint8_t buf[65536];
        long n = DCRecv(fd, buf, sizeof buf);
        if (n == 0 || n == -1) code = kNotConnected;
        else if (n > 0) dec.feed(buf, static_cast<std::size_t>(n));
    }
    for (;;) {
        if (s.report && s.report->full()) break;
        Message m;
        auto st = dec.next(m);
        if (st == FrameDecoder::Status::NeedMore) break;
        if (st == FrameDecoder::Status::TooLong) {
            logf("DCCRecvMsg uiParaLen > MSG_MAX_BODY, fd=%d\n", fd);
            continue;
        }
        handleReportMsg(s, std::move(m));
    }
    return code;
}

int sendMsg(Slot* s, int fd, const Message& m) {
    if (fd < 0) return kNotConnected;
    std::unique_lock<std::mutex> lock;
    if (s) lock = std::unique_lock<std::mutex>(s->sendLock);
    std::uint8_t head[kHeaderSize];
    headerToWire(m.h, head);
    if (m.h.paraLen <= kInlineBody) {
        std::uint8_t buf[kHeaderSize + kInlineBody];
        std::memcpy(buf, head, kHeaderSize);
        if (m.h.paraLen) std::memcpy(buf + kHeaderSize, m.body(), m.h.paraLen);
        return DCSend(fd, buf, kHeaderSize + m.h.paraLen) == 0 ? kOk : kNotConnected;
    }
    if (DCSend(fd, head, kHeaderSize) != 0) return kNotConnected;
    return DCSend(fd, m.body(), m.h.paraLen) == 0 ? kOk : kNotConnected;
}

int reqMsg(Slot& s, int fd, FrameDecoder& dec, const Message& req, bool* fromDevice) {
    if (fromDevice) *fromDevice = false;
    Message r;
    const int code = reqMsgEx(s, fd, dec, req, r);
    if (code != kOk) return code;
    if (fromDevice) *fromDevice = true;
    return r.h.paraLen >= 4 ? static_cast<int>(readBe32(r.body())) : 0;
}

namespace {

// Sends req, then waits for the message whose id `isReply` accepts into
// out; every other message that arrives meanwhile is routed, and each one
// restarts the reply wait.
template <typename IsReply>
int sendAndAwait(Slot& s, int fd, FrameDecoder& dec, const Message& req, Message& out, IsReply isReply) {
    if (sendMsg(&s, fd, req) != kOk) return kNotConnected;
    for (auto until = Clock::now() + kReplyWait; Clock::now() < until && !pastDeadline(req);) {
        Message r;
        int code = recvMsg(s, fd, dec, r);
        if (code == kNotConnected || code == kNoObject) return code;
        if (code != kOk) continue;
        until = Clock::now() + kReplyWait;   // the link is alive
        if (isReply(r.h.msgId)) {
            out = std::move(r);
            return kOk;
        }
        if (handleReportMsg(s, std::move(r)) == kNotConnected) return kNotConnected;
    }
    return kTimeout;
}

}  // namespace

int reqMsgEx(Slot& s, int fd, FrameDecoder& dec, const Message& req, Message& out) {
    out.h.paraLen = 0;
    if (fd < 0) return kInvalidParam;
    const std::uint32_t id = req.h.msgId;
    return sendAndAwait(s, fd, dec, req, out, [id](std::uint32_t got) { return got == id; });
}

int idcMsg(Slot& s, int fd, const Message& m) {
    if (fd < 0) return kInvalidParam;
    if (m.h.paraLen > kInlineBody || m.h.msgType >= 4) {
        logf("%s parameter valid check fail, eCode=%d\n", "DCCHanelIdcMsg", kInvalidParam);
        return kInvalidParam;
    }
    return sendMsg(&s, fd, m);
}

int queryMsg(Slot& s, int fd, FrameDecoder& dec, Message& out, const Message& query) {
    if (fd < 0) return kInvalidParam;
    std::uint32_t match = query.h.msgId;
    if (match == 0x2FFFFFFF && query.h.paraLen >= 4) match = readBe32(query.body());
    return sendAndAwait(s, fd, dec, query, out,
                        [match](std::uint32_t got) { return (got & 0x0FFFFFFF) == (match & 0x0FFFFFFF); });
}

int handleReportMsg(Slot& s, Message&& m) {
    const std::uint32_t id = m.h.msgId;
    if (isReportId(id)) {
        // During an exchange a full report queue holds the reading until the
        // response thread has made room (bounded, so that a callback that
        // itself waits on this device cannot hold it for ever).
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (s.report) {
            if (s.report->push(std::move(m))) return kOk;
            if (s.abortIo || s.ctrlStop || Clock::now() > until) break;
            if (peerHungUp(s.ctlFd)) {
                logf("%s peer closed the link while the report queue is full\n", "DCCHandleReportMsg");
                return kNotConnected;
            }
            std::this_thread::sleep_for(milliseconds(2));
        }
        logf("%s CommQue_GetEmpty fail\n", "DCCHandleReportMsg");
        return kNotRouted;
    } else if (isJsonReplyId(id) && s.jsonPending) {
        if (s.jsonReply && s.jsonReply->push(std::move(m))) return kOk;
        logf("%s CommQue_GetEmpty 2 fail\n", "DCCHandleReportMsg");
    }
    logf("%s unknow msg id:0x%x\n", "DCCHandleReportMsg", id);
    return kNotRouted;
}

int internalReqMsg(Slot& s, const Message& req, const char* fn) {
    std::lock_guard lock(s.requestLock);
    bool fromDevice = false;
    return postAndWait(s, req, kCallerWait, nullptr, fromDevice, fn);
}

int internalReqMsgUserLogin(Slot& s, const Message& req) {
    std::lock_guard lock(s.requestLock);
    bool fromDevice = false;
    int code = postAndWait(s, req, kCallerWait, nullptr, fromDevice, "DCCInternalReqMsgUserLogin");
    if (!fromDevice) return code;
    switch (code) {
    case 7: return kNoSuchUser;
    case 8: return kWrongPassword;
    case 100000: return kDeviceInternal;
    default: return code;
    }
}

int internalReqQueryMsg(Slot& s, const Message& query, Message& out) {
    std::lock_guard lock(s.requestLock);
    bool fromDevice = false;
    Message r;
    int code = postAndWait(s, query, kCallerWait, &r, fromDevice, "DCCInternalReqQueryMsg");
    if (code != kOk) return code;
    if (r.h.paraLen == 0) return kInvalidCommand;
    out = std::move(r);
    return kOk;
}

int internalReqMsgEx(Slot& s, const Message& req, Message& out) {
    std::lock_guard lock(s.requestLock);
    bool fromDevice = false;
    Message r;
    int code = postAndWait(s, req, kCallerWait, &r, fromDevice, "DCCInternalReqMsgEx");
    if (code != kOk) return code;
    if (r.h.paraLen > kMaxBody) return kInvalidParam;
    out = std::move(r);
    return kOk;
}

int internalReqFMMsg(Slot& s, const Message& req, Message& out) {
    std::lock_guard lock(s.jsonLock);
    if (!s.tx || !s.jsonReply) return kInvalidParam;
    struct Pending {
        Slot& s;
        explicit Pending(Slot& sl) : s(sl) { s.jsonPending = 1; }
        ~Pending() { s.jsonPending = 0; }
    } pending(s);
    Message m;
    m.copyFrom(req);
    const std::uint64_t seq = ++s.nextSeq;
    m.seq = seq;
    const auto deadline = Clock::now() + kJsonCallerWait;
    m.deadline = deadline;
    {
        std::lock_guard rl(s.requestLock);
        if (!s.tx->push(std::move(m))) return kQueueFull;
    }
    Message r;
    while (Clock::now() < deadline) {
        if (s.ctrlStop || s.ctlFd == -1) return kNoObject;
        if (!s.jsonReply->popWait(r, milliseconds(20))) continue;
        if (r.h.msgId != req.h.msgId) continue;
        if (r.seq == seq && r.result == kNotConnected) return kNotConnected;
        // An empty result (no answer yet on the wire) is passed over: a late
        // reply still arrives on its own.
        if ((r.seq != seq && r.seq != 0) || r.result != kOk || r.h.paraLen == 0) continue;
        if (r.h.paraLen > kMaxBody) return kInvalidParam;
        out = std::move(r);
        return kOk;
    }
    return kTimeout;
}

int queueMsg(Slot& s, const Message& m) {
    // The send queue takes several producers; no request lock is held, so
    // the response thread never waits here for a caller's exchange.
    if (!s.tx) return kInvalidParam;
    Message c;
    c.copyFrom(m);
    c.seq = 0;
    c.deadline = {};
    return s.tx->push(std::move(c)) ? kOk : kQueueFull;
}

int queryGeneric(std::uint32_t outSize, Slot& s, void* out, std::uint32_t id, std::uint32_t param) {
    Message q;
    std::uint8_t body[8];
    writeBe32(body, id);
    writeBe32(body + 4, param);
    q.set(2, 0x2FFFFFFF, body, 8);
    Message r;
    int code = internalReqQueryMsg(s, q, r);
    if (code != kOk) return code;
    if (convertBody(r.h.msgId, r.body(), r.h.paraLen) != 0) return kInvalidParam;
    std::memcpy(out, r.body(), std::min(r.h.paraLen, outSize));
    return kOk;
}

}  // namespace devlink
