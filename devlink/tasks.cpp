// The two threads of a connected device: the control thread (requests,
// unsolicited messages, heartbeat, time sync, reconnect, state callback) and
// the response thread (report delivery, picture link).
#include <poll.h>

#include <algorithm>
#include <ctime>
#include <cstring>

#include "catalogue.h"
#include "devlink_internal.h"
#include "logging.h"
#include "pages.h"
#include "records.h"

namespace devlink {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct ReportType { std::uint32_t id; std::uint32_t length; int type; };
constexpr ReportType kReportTypes[] = {
    {0x30090000, 36, 0}, {0x30015027, 4, 1}, {0x3001503E, 1028, 2}, {0x30015034, 4, 3},
    {0x3001F012, 4, 7},  {0x3001D008, 176, 11}, {0x3001D011, 64, 12},
};

// Closes both sockets of the slot; the control thread is the only closer
// while the link is started (the response thread only shuts them down).
void closeLinks(Slot& s) {
    std::lock_guard lock(s.linkLock);
    DCClose(s.ctlFd.exchange(-1));
    DCClose(s.picFd.exchange(-1));
    s.ctlDec.reset();
    s.picDec.reset();
    s.respWake.signal();   // the response thread may sleep on the old picture socket
}

Message timeSyncMessage() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    std::uint8_t b[12]{};
    writeBe16(b, static_cast<std::uint16_t>(tm.tm_year + 1900));
    b[2] = static_cast<std::uint8_t>(tm.tm_mon + 1);
    b[3] = static_cast<std::uint8_t>(tm.tm_mday);
    b[4] = static_cast<std::uint8_t>(tm.tm_hour);
    b[5] = static_cast<std::uint8_t>(tm.tm_min);
    b[6] = static_cast<std::uint8_t>(tm.tm_sec);
    b[9] = 20;
    Message m;
    m.set(0, 0x00010000, b, 12);
    return m;
}

// One reconnect attempt; true when the link is back.
bool reconnect(Slot& s) {
    closeLinks(s);
    logf("DCControlTsk ReConnect Start, ip:%s, usPort:%d\n", s.ipCopy, s.port);
    int fd = -1;
    int code = connectProbe(s, s.ipCopy, s.port, s.timeoutSec, fd);
    bool withLogin;
    {
        std::lock_guard lock(s.cbLock);
        withLogin = s.userName[0] != '\0';
    }
    if (code == kInvalidParam && !withLogin) {
        // Login required but none kept: the plain connect fails here.
        DCClose(fd);
        return false;
    }
    if (code != kOk && code != kInvalidParam) {
        logf("ReConnect DCCConn ip:%s, usPort:%d, usTimeOut:%d, eCode:%d\n", s.ipCopy, s.port, s.timeoutSec, code);
        return false;
    }
    {
        std::lock_guard lock(s.linkLock);
        s.ctlFd = fd;
    }
    int pic = devPortNego(s, fd);
    logf("ReConnect DCCConn pic fd:%d\n", pic);
    if (pic < 0) {
        closeLinks(s);
        return false;
    }
    {
        std::lock_guard lock(s.linkLock);
        s.picFd = pic;
        s.picDec.reset();
    }
    if (withLogin) {
        int lr = userLoginReconnect(s, fd);
        logf("ReConnect DCCUserLoginReconnect eCode:%d\n", lr);
        if (lr != 0) {
            closeLinks(s);
            return false;
        }
    }
    // Stale results, requests whose callers gave up and the reports of the
    // old link are dropped: a pushed record not yet acknowledged is sent
    // again by the terminal, and the new link's reports need not wait
    // behind a backlog of the old one.
    s.jsonReply->clear();
    s.rx->clear();
    s.tx->clear();
    s.report->clear();
    s.picState = 2;
    s.ctrlState = 2;
    if (s.ucRegState == 1) startReRegistration(s);
    logf("DCControlTsk ReConnect End, ip:%s\n", s.ipCopy);
    return true;
}

double wallSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Heartbeats: one every 6 s (time of day more than 5 s after the last), the
// first one after connecting, and never before the link has been idle for a
// second: a device busy with requests proves its link with them (as in a
// loop that checks once per hundred passes of 10 ms, a request being one pass).
constexpr auto kIdleBeforeBeat = std::chrono::seconds(1);
constexpr auto kBeatPeriod = std::chrono::seconds(6);
constexpr auto kReconnectPause = std::chrono::seconds(1);

void controlTask(Slot* sp) {
    Slot& s = *sp;
    Library& l = lib();
    logf("%s Start: %s\n", "DCControlTsk", s.ipCopy);
    s.ctrlWake.finish();
    int passCounter = 0;
    Clock::time_point lastBeat = Clock::now() - kBeatPeriod;
    Clock::time_point beatDue = Clock::now();
    Clock::time_point lastWork = Clock::now();   // end of the last request handled
    Clock::time_point reconnectDue{};
    Clock::time_point armedDue{};
    Clock::time_point syncDue{};
    long syncPeriod = 0;
    TimeSyncRule sync;
    int rememberedState = 0;
    bool firstReport = true;
    Message e;
    while (!s.ctrlStop) {
        const auto passStart = Clock::now();
        ++passCounter;
        int code = 0;
        const bool have = s.tx->pop(e);
        if (have) {
            const bool abandoned = e.deadline != Clock::time_point{} && Clock::now() > e.deadline;
            const int fd = s.ctlFd;
            const bool up = s.ctrlState == 2;
            if (abandoned) {
                // Nobody waits for this request any more: it is not sent.
            } else if (e.h.msgType == 0 || e.h.msgType == 2) {
                Message r;
                r.h = e.h;
                r.h.msgType = 3;
                if (e.h.msgType == 0) {
                    if (!up) {
                        code = kNotConnected;
                    } else if (e.h.jsonFlag == 1) {
                        code = reqMsgEx(s, fd, s.ctlDec, e, r);
                        if (code != kOk) {
                            r.h = e.h;
                            r.h.msgType = 3;
                            r.resizeBody(0);
                        }
                    } else {
                        bool fromDevice = false;
                        code = reqMsg(s, fd, s.ctlDec, e, &fromDevice);
                        r.fromDevice = fromDevice;
                    }
                    if (e.h.jsonFlag != 1) {
                        r.resizeBody(4);
                        std::memcpy(r.body(), &code, 4);
                    }
                    if (code != kOk) logf("%s DCCHanelReqMsg fail, ctrl fd:%d, eCode=%d\n", "DCControlTsk", fd, code);
                } else {
                    r.h.msgId |= 0x30000000;
                    r.resizeBody(0);
                    if (up) code = queryMsg(s, fd, s.ctlDec, r, e);
                    else code = kNotConnected;
                    if (code != kOk) {
                        r.h = e.h;
                        r.h.msgType = 3;
                        r.h.msgId |= 0x30000000;
                        r.resizeBody(0);
                    }
                }
                r.seq = e.seq;
                r.result = code;
                MsgQueue& q = isJsonReplyId(r.h.msgId) ? *s.jsonReply : *s.rx;
                if (!q.push(std::move(r))) {
                    logf("DCControlTsk get msgbuff from tx queue fail %d\n", &q == s.jsonReply.get() ? 1 : 2);
                }
            } else if (e.h.msgType == 1) {
                code = up ? idcMsg(s, fd, e) : kNotConnected;
            } else {
                logf("DCControlTsk unexpect message type:%d\n", e.h.msgType);
            }
            e.big.reset();
            lastWork = Clock::now();
        } else if (s.ctrlState == 2) {
            code = pollReports(s, s.ctlFd, s.ctlDec);
        }

        const long period = l.synTimePeriod;
        if (period == 0) sync.reset();
        if (s.ctrlState == 2 && code != kNotConnected) {
            auto now = Clock::now();
            if (now >= std::max(beatDue, lastWork + kIdleBeforeBeat)) {
                Message hb;
                hb.set(0, 0xFFFFFFFE, nullptr, 0);
                int r = reqMsg(s, s.ctlFd, s.ctlDec, hb);
                if (r != 0) {
                    logf("%s: %s 30000 HeartBeat fail\n", "DCControlTsk", s.ipCopy);
                    code = kNotConnected;
                } else if (sendMsg(nullptr, s.picFd, hb) != kOk) {
                    logf("%s: %s 40000 HeartBeat fail\n", "DCControlTsk", s.ipCopy);
                    code = kNotConnected;
                }
                passCounter = 0;
                lastBeat = now;
                beatDue = now + kBeatPeriod;
                now = Clock::now();
            }
            if (period > 0 && code != kNotConnected) {
                const bool send = sync.due(passStart, now, wallSeconds(), period);
                if (send) code = reqMsg(s, s.ctlFd, s.ctlDec, timeSyncMessage());
                sync.check(now, wallSeconds(), send);
                if (send || period != syncPeriod) {
                    syncDue = sync.next(now, wallSeconds(), period);
                    syncPeriod = period;
                }
            }
            if (have && passCounter % 10 == 0 && code != kNotConnected) {
                if (pollReports(s, s.ctlFd, s.ctlDec) == kNotConnected) code = kNotConnected;
            }
        }
        if (s.ctrlStop) break;   // an exchange cut short by the stop is no link failure
        if (s.ctrlState == 2 && code == kNotConnected) {
            logf("DCControlTsk control connect disconnect\n");
            s.ctrlState = 3;
            closeLinks(s);
            s.picState = 3;
            s.respWake.signal();
        }

        DvkCtrlStateCallback cb;
        void* user;
        {
            std::lock_guard lock(s.cbLock);
            cb = s.stateCb;
            user = s.stateUser;
        }
        const int state = s.ctrlState;
        if (cb && (state != rememberedState || firstReport)) {
            logf("%s %s, ucCtrlConnState=%d\n", "DCControlTsk", s.ipCopy, state);
            rememberedState = state;
            firstReport = false;
            cb(s.index, state, user);
        }
        if (s.ctrlState == 3) {
            const auto now = Clock::now();
            if (reconnectDue == Clock::time_point{}) reconnectDue = now + kReconnectPause;
            if (now >= reconnectDue && !s.ctrlStop) {
                const bool back = reconnect(s);
                reconnectDue = Clock::now() + kReconnectPause;
                if (back) {
                    reconnectDue = {};
                    sync.reset();
                    beatDue = lastBeat + kBeatPeriod;
                    lastWork = Clock::now();
                    s.respWake.signal();
                    continue;   // the next pass reports the state change
                }
            }
        }
        if (s.ctrlStop) break;

        // Sleep until there is work: a request, data on the control socket
        // (not while the report queue is full), the next due time, a stop.
        if (s.ctrlState == 2 && !s.report->full() && s.ctlDec.ready()) continue;
        Clock::time_point due = reconnectDue;
        if (s.ctrlState == 2) {
            due = std::max(beatDue, lastWork + kIdleBeforeBeat);
            if (period > 0) due = std::min(due, sync.checked && period == syncPeriod ? syncDue : Clock::now());
        }
        s.ctrlWake.prepare();
        // With a full report queue nothing is read, but a hang-up of the
        // terminal still wakes the thread (the link is then restored at once).
        const bool up = s.ctrlState == 2;
        const bool watch = up && !s.report->full();
        if (s.ctrlStop || !s.tx->empty() || (watch && s.ctlDec.ready()) || Clock::now() >= due ||
            l.synTimePeriod != period) {
            s.ctrlWake.finish(false);
            continue;
        }
        // The timer keeps an arm until it fires. An arm that fires early only
        // costs one pass, so it is renewed only for an earlier due time or once
        // it has fired: busy devices do not meet on the timer's lock.
        if (due < armedDue || armedDue <= Clock::now()) {
            l.timer.arm(static_cast<std::size_t>(s.index), &s.ctrlWake, due);
            armedDue = due;
        }
        pollfd p[2] = {{s.ctrlWake.fd(), POLLIN, 0},
                       {up ? s.ctlFd.load() : -1, static_cast<short>(watch ? POLLIN : POLLRDHUP), 0}};
        const bool woken = ::poll(p, 2, -1) <= 0 || p[0].revents != 0;
        s.ctrlWake.finish(woken);
    }
    l.timer.disarm(static_cast<std::size_t>(s.index));
    logf("%s End: %s\n", "DCControlTsk", s.ipCopy);
}

void deliverReport(Slot& s, Message& m) {
    DvkReportCallback cb;
    void* user;
    {
        std::lock_guard lock(s.cbLock);
        cb = s.reportCb;
        user = s.reportUser;
    }
    if (!cb) return;
    for (const auto& t : kReportTypes) {
        if (t.id != m.h.msgId) continue;
        if (t.length != m.h.paraLen) return;
        std::uint8_t local[1028];
        std::memcpy(local, m.body(), t.length);
        cb(s.index, t.type, local, user);
        return;
    }
}

// Pushed records taken in a row, at most: the report queue's size.
constexpr std::size_t kPushBatch = kQueueEntries;

// A report from the queue in host order; false when it is not delivered.
bool readyReport(Message& e) {
    if (!isReportId(e.h.msgId)) return false;
    if (convertBody(e.h.msgId, e.body(), e.h.paraLen) != 0) {
        logf("%s DCCMsgByteSeq fail, eCode=%d\n", "DCResponeHandleTsk", kInvalidParam);
        return false;
    }
    return true;
}

void responseTask(Slot* sp) {
    Slot& s = *sp;
    logf("%s Start: %s\n", "DCResponeHandleTsk", s.ipCopy);
    PictureFetcher fetcher;   // this terminal's picture connections, kept
    std::vector<Message> pushes;
    Message e, next;
    bool haveNext = false;   // a report taken after a run of pushes
    std::uint8_t buf[65536];
    while (!s.respStop) {
        const bool have = haveNext ? (e = std::move(next), haveNext = false, true) : s.report->pop(e);
        if (have) {
            if (readyReport(e)) {
                if (e.h.msgId == 0x30023005) {
                    // The pushes queued behind it go with it: their pictures
                    // are fetched together.
                    pushes.push_back(std::move(e));
                    while (pushes.size() < kPushBatch && s.report->pop(next)) {
                        if (next.h.msgId != 0x30023005) {
                            haveNext = true;
                            break;
                        }
                        if (readyReport(next)) pushes.push_back(std::move(next));
                    }
                    handlePushes(s, pushes, fetcher);
                    pushes.clear();
                } else if (e.h.msgId == 0x30021006) {
                    handlePersonPage(s, e);
                } else if (e.h.msgId == 0x30023003) {
                    handleRecordPage(s, e);
                } else {
                    deliverReport(s, e);
                }
            }
            e.big.reset();
            continue;
        }
        int code = 0;
        if (s.picState == 2) {
            std::lock_guard lock(s.linkLock);
            const int fd = s.picFd;
            if (fd < 0) {
                code = kNotConnected;
            } else if (DCIsRead(fd, 0) == 1) {
                long n = DCRecv(fd, buf, sizeof buf);
                if (n == 0 || n == -1) {
                    code = kNotConnected;
                } else if (n > 0) {
                    s.picDec.feed(buf, static_cast<std::size_t>(n));
                    for (;;) {
                        Picture pic;
                        auto st = s.picDec.next(pic);
                        if (st == PictureDecoder::Status::NeedMore) break;
                        if (st == PictureDecoder::Status::Picture) receivePicture(s, std::move(pic));
                    }
                }
            }
        }
        if (s.respStop) break;
        if (s.ctrlState == 2 && code == kNotConnected) {
            logf("%s control connect disconnect, eCode=%d\n", "DCResponeHandleTsk", code);
            s.ctrlState = 3;
            s.picState = 3;
            {
                std::lock_guard lock(s.linkLock);
                DCShutdown(s.ctlFd);
                DCShutdown(s.picFd);
            }
            s.ctrlWake.signal();
        }
        // Sleep until a report is queued, the picture socket has data, the
        // picture link changes or the thread is stopped.
        s.respWake.prepare();
        if (s.respStop || !s.report->empty()) {
            s.respWake.finish(false);
            continue;
        }
        pollfd p[2] = {{s.respWake.fd(), POLLIN, 0}, {s.picState == 2 ? s.picFd.load() : -1, POLLIN, 0}};
        const bool woken = ::poll(p, 2, -1) <= 0 || p[0].revents != 0;
        s.respWake.finish(woken);
    }
    logf("%s End: %s\n", "DCResponeHandleTsk", s.ipCopy);
}

}  // namespace

bool startTasks(Slot& s, int& failed) {
    try {
        s.ctrlTask = std::thread(controlTask, &s);
    } catch (...) {
        failed = 1;
        return false;
    }
    try {
        s.respTask = std::thread(responseTask, &s);
    } catch (...) {
        failed = 2;
        return false;
    }
    return true;
}

void signalStop(Slot& s) {
    s.abortIo = true;
    s.ctrlStop = 1;
    s.respStop = 1;
    s.ctrlWake.signal();
    s.respWake.signal();
}

void wakeControlTasks() {
    for (auto& s : lib().slots) {
        if (s.linkStarted) s.ctrlWake.signal();
    }
}

void stopTasks(Slot& s) {
    signalStop(s);
    for (auto* t : {&s.ctrlTask, &s.respTask}) {
        if (!t->joinable()) continue;
        if (t->get_id() == std::this_thread::get_id()) t->detach();
        else t->join();
    }
    if (s.regTask.joinable()) s.regTask.join();
    s.abortIo = false;
}

}  // namespace devlink
