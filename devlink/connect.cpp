// Connecting a device: control connection and probe, picture-link
// negotiation, login, disconnect and the connection-state query.
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "catalogue.h"
#include "devlink_internal.h"
#include "logging.h"

namespace devlink {
namespace {

constexpr std::uint32_t kProbeId = 0x00000001;
constexpr std::uint32_t kDisconnectId = 0x00000002;
constexpr std::uint32_t kLoginId = 0x00011022;
constexpr std::uint32_t kPortNegoId = 0x000F0001;

bool isBeyondMaxClient(const Message& m) {
    static const std::uint8_t kNotice[4] = {1, 0, 0, 0};
    return m.h.paraLen >= 4 && std::memcmp(m.body(), kNotice, 4) == 0;
}

// Stores the sockets of a fresh link and creates queues and threads.
int startLink(Slot& s, int ctlFd, int picFd, bool exCodes) {
    {
        std::lock_guard lock(s.linkLock);
        s.ctlFd = ctlFd;
        s.picFd = picFd;
        s.picDec.reset();
    }
    s.ctrlState = 2;
    s.linkStarted = 1;
    s.picState = 2;
    s.ctrlStop = 0;
    s.respStop = 0;
    try {
        s.tx = std::make_unique<MsgQueue>(kQueueEntries);
    } catch (...) { return exCodes ? kQueue1Failed : kCreateFailed; }
    try {
        s.rx = std::make_unique<MsgQueue>(kQueueEntries);
    } catch (...) { return exCodes ? kQueue2Failed : kCreateFailed; }
    try {
        s.report = std::make_unique<MsgQueue>(kQueueEntries);
    } catch (...) { return exCodes ? kQueue3Failed : kCreateFailed; }
    try {
        s.jsonReply = std::make_unique<MsgQueue>(kJsonQueueEntries);
    } catch (...) { return kCreateFailed; }
    s.tx->setWakers(&s.ctrlWake, nullptr);
    s.report->setWakers(&s.respWake, &s.ctrlWake);
    int failed = 0;
    if (!startTasks(s, failed)) {
        if (!exCodes) return kCreateFailed;
        return failed == 1 ? kCtrlTaskFailed : kRespTaskFailed;
    }
    return kOk;
}

void applyDefaults(int& port, int& timeoutSec) {
    port &= 0xFFFF;
    timeoutSec &= 0xFFFF;
    if (port == 0) port = 30000;
    if (timeoutSec == 0) timeoutSec = 3;
}

}  // namespace

int connectProbe(Slot& s, const char* ip, std::uint16_t port, int timeoutSec, int& fd) {
    fd = -1;
    if (!ip) {
        logf("%s invalid parameter: szIp is NULL\n", "DCCConn");
        return kNotConnected;
    }
    int sock = DCSocket();
    if (sock < 0) {
        logf("%s DCSocket fail\n", "DCCConn");
        return kNotConnected;
    }
    if (DCConnect(sock, ip, port, timeoutSec) != 0) {
        DCClose(sock);
        logf("%s DCConnect Fail niRet=%d\n", "DCCConnEx", -1);
        return kNotConnected;
    }
    FrameDecoder dec;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (DCIsRead(sock, 0) == 1) {
        Message early;
        if (recvMsg(s, sock, dec, early) == kOk && early.h.msgId == kProbeId) {
            if (isBeyondMaxClient(early)) {
                DCClose(sock);
                logf("%s fail: DC_BEYOND_MAX_CLIENT\n", "DCCConnEx");
                return kBeyondMaxClient;
            }
            if (early.h.paraLen >= 4 && readBe32(early.body()) != 0) {
                logf("%s if (0 == niRet) fd:%d Return -1\n", "DCCConnEx", sock);
                DCClose(sock);
                return kNotConnected;
            }
        }
    }
    if (DCRecvTimeOutSet(sock, 1) != 0) {
        logf("%s DCRecvTimeOutSet fd:%d Return -1\n", "DCCConnEx", sock);
        DCClose(sock);
        return kNotConnected;
    }
    Message probe;
    probe.set(0, kProbeId, nullptr, 0);
    bool fromDevice = false;
    int r = reqMsg(s, sock, dec, probe, &fromDevice);
    logf("%s DCCHanelReqMsg, niCtlFd=%d, eCode=%d\n", "DCCConnEx", sock, r);
    if (fromDevice && r == 0x01000000) {
        // The refusal notice came as the probe's answer.
        DCClose(sock);
        logf("%s fail: DC_BEYOND_MAX_CLIENT\n", "DCCConnEx");
        return kBeyondMaxClient;
    }
    if (!fromDevice || (r != 0 && r != 6)) {
        DCClose(sock);
        return kRecvFailed;
    }
    fd = sock;
    s.ctlDec = std::move(dec);
    return r == 0 ? kOk : kInvalidParam;
}

int devPortNego(Slot& s, int ctlFd) {
    if (ctlFd < 0) {
        logf("%s invalid parameter, niCtlFd=%d\n", "DCCDevPortNego", ctlFd);
        return -1;
    }
    std::uint32_t local = 0;
    if (DCGetLocalIP(ctlFd, local) != 0) {
        logf("%s call DCGetLocalIP fail, niCtlFd=%d\n", "DCCDevPortNego", ctlFd);
        return -1;
    }
    int pic = DCSocket();
    if (pic < 0) {
        logf("%s call DCSocket fail, niPicFd=%d\n", "DCCDevPortNego", pic);
        return -1;
    }
    int one = 1;
    setsockopt(pic, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    std::uint16_t port = 0;
    bool bound = false;
    for (int attempt = 0; attempt < 3 && !bound; ++attempt) {
        port = advancePicturePort();
        bound = DCBind(pic, local, port) == 0;
    }
    if (!bound) {
        logf("%s call DCBind fail, niRet=%d\n", "DCCDevPortNego", -1);
        DCClose(pic);
        return -1;
    }
    const std::uint8_t* la = reinterpret_cast<const std::uint8_t*>(&local);
    std::uint8_t body[8]{};
    writeBe16(body + 2, port);
    std::memcpy(body + 4, la, 4);   // network order = the 32-bit value big-endian
    Message q;
    q.set(1, kPortNegoId, body, 8);
    Message reply;
    int code = queryMsg(s, ctlFd, s.ctlDec, reply, q);
    logf("%s DCCHanelQueryMsg %s, eCode=%d\n", "DCCDevPortNego", code == kOk ? "ok" : "fail", code);
    if (code != kOk || reply.h.paraLen != 16) {
        logf("%s DCCHanelQueryMsg fail, eCode=%d\n", "DCCDevPortNego", code);
        DCClose(pic);
        return -1;
    }
    const std::uint8_t* rb = reply.body();
    if (rb[10] != 0) {
        DCClose(pic);
        return -1;
    }
    const std::uint16_t devPort = readBe16(rb + 8);
    char addr[20];
    std::snprintf(addr, sizeof addr, "%d.%d.%d.%d", rb[12], rb[13], rb[14], rb[15]);
    if (DCConnect(pic, addr, devPort, 3) != 0) {
        logf("%s call DCConnect IP=%s port=%d, niRet=%d\n", "DCCDevPortNego", addr, devPort, -1);
        DCClose(pic);
        return -1;
    }
    DCRecvTimeOutSet(pic, 2);
    if (DCKeepAlive(pic, 300000, 5000) != 0) {
        logf("%s set setsockopt SO_KEEPALIVE fail\n", "DCCDevPortNego");
        DCClose(pic);
        return -1;
    }
    return pic;
}

void fillLoginBody(std::uint8_t body[68], const char* user, const char* password) {
    std::memset(body, 0, 68);
    if (user) std::memcpy(body, user, strnlen(user, 32));
    if (password) std::memcpy(body + 32, password, strnlen(password, 36));
}

int userLoginReconnect(Slot& s, int fd) {
    std::uint8_t body[68];
    {
        std::lock_guard lock(s.cbLock);   // the login may change meanwhile
        char user[33]{}, pass[37]{};
        std::memcpy(user, s.userName, sizeof s.userName);
        std::memcpy(pass, s.passWord, sizeof s.passWord);
        fillLoginBody(body, user, pass);
    }
    Message m;
    m.set(0, kLoginId, body, 68);
    return reqMsg(s, fd, s.ctlDec, m);
}

namespace {

// Where both connects start: a disabled slot is refused (kNoObject) and a
// linked one left as it is (kBusy), both logged, and false returned;
// otherwise the slot takes its address, port and timeout and `code` is the
// control port probe's.
bool probeSlot(Slot& s, int port, int timeoutSec, const char* fn, int& code, int& fd) {
    if (!s.enabled) {
        logf("%s handle not enable\n", fn);
        code = kNoObject;
        return false;
    }
    if (s.linkStarted) {
        // The live connection stays as it is.
        logf("%s ip:%s already start contrl connect\n", fn, s.ip);
        code = kBusy;
        return false;
    }
    std::memset(s.ipCopy, 0, sizeof s.ipCopy);
    std::memcpy(s.ipCopy, s.ip, sizeof s.ip);
    s.port = static_cast<std::uint16_t>(port);
    s.timeoutSec = static_cast<std::uint16_t>(timeoutSec);
    code = connectProbe(s, s.ipCopy, s.port, timeoutSec, fd);
    return true;
}

}  // namespace

int connCamera(int handle, int port, int timeoutSec, const char* fn) {
    applyDefaults(port, timeoutSec);
    if (static_cast<unsigned>(handle) >= kSlotCount) return kNoObject;
    Slot& s = lib().slots[handle];
    int code = kOk;
    int fd = -1;
    if (!probeSlot(s, port, timeoutSec, fn, code, fd)) return code;
    if (code == kBeyondMaxClient) {
        logf("%s DCCConn Beyond MAX Client Num  fail\n", fn);
    } else if (code == kInvalidParam) {
        logf("%s DCCConn Need user and password  fail\n", fn);
        DCClose(fd);
        code = kNeedLogin;
    } else if (code != kOk) {
        logf("%s DCCConn fail\n", fn);
        code = kNotConnected;
    } else {
        int pic = devPortNego(s, fd);
        if (pic < 0) {
            DCClose(fd);
            logf("%s DCCDevPortNego fail\n", fn);
            code = kNotConnected;
        } else {
            code = startLink(s, fd, pic, false);
            if (code == kOk) {
                DvkVersionRecord ver;
                querySysVersion(handle, &ver);
            } else {
                disConnCamera(handle);
            }
        }
    }
    logf("%s:tHandle=%d,Port=%d,Timeout=%d %s, eCode=%d\n", fn, handle, port, timeoutSec,
         code == kOk ? "ok" : "fail", code);
    return code;
}

int connCameraEx(int handle, int port, int timeoutSec, const char* user, const char* password) {
    const char* fn = "Dvk_ConnCameraEx";
    applyDefaults(port, timeoutSec);
    if (static_cast<unsigned>(handle) >= kSlotCount) return kNoObject;
    Slot& s = lib().slots[handle];
    std::uint8_t login[68];
    fillLoginBody(login, user, password);
    int code = kOk;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = -1;
        if (!probeSlot(s, port, timeoutSec, fn, code, fd)) return code;
        if (code == kBeyondMaxClient) {
            logf("%s:tHandle=%d fail, eCode=%d\n", fn, handle, code);
            return code;
        }
        if (code != kOk && code != kInvalidParam) continue;
        int pic = devPortNego(s, fd);
        if (pic < 0) {
            DCClose(fd);
            logf("%s DCCDevPortNego fail\n", fn);
            code = kPortNegoFailed;
            continue;
        }
        code = startLink(s, fd, pic, true);
        if (code == kOk) {
            Message m;
            m.set(0, kLoginId, login, 68);
            code = convertBody(kLoginId, m.body(), 68) == 0 ? internalReqMsgUserLogin(s, m) : kInvalidParam;
            logf("%s eCode=%d\n", "DCCUserLoginSetup", code);
        }
        if (code == kOk) {
            {
                std::lock_guard lock(s.cbLock);
                std::memcpy(s.userName, login, 32);
                std::memcpy(s.passWord, login + 32, 36);
            }
            DvkVersionRecord ver;
            querySysVersion(handle, &ver);
            break;
        }
        disConnCamera(handle);
    }
    logf("%s:tHandle=%d,Port=%d,Timeout=%d,UserName=%.32s,PassWord=%s %s, eCode=%d\n", fn, handle, port,
         timeoutSec, reinterpret_cast<const char*>(login), "******", code == kOk ? "ok" : "fail", code);
    return code;
}

int disConnCamera(int handle) {
    if (static_cast<unsigned>(handle) >= kSlotCount) {
        logf("%s invalid handle:%d\n", "Dvk_DisConnCamera", handle);
        return kInvalidParam;
    }
    Slot& s = lib().slots[handle];
    if (s.enabled) {
        if (s.linkStarted && s.ctrlState == 2 && s.ctlFd >= 0) {
            Message m;
            m.set(0, kDisconnectId, nullptr, 0);
            internalReqMsg(s, m, "Dvk_DisConnCamera");
        }
        s.ctrlStop = 1;
        s.ctrlState = 3;
        releaseSlot(s);
    }
    logf("%s:tHandle=%d, eCode=%d\n", "Dvk_DisConnCamera", handle, 0);
    return kOk;
}

int queryConnState(int handle) {
    if (static_cast<unsigned>(handle) >= kSlotCount) return kNoObject;
    Slot& s = lib().slots[handle];
    if (!s.enabled) return kNoObject;
    if (!s.linkStarted) return kNoConnection;
    const int st = s.ctrlState;
    if (st == 2) return kOk;
    if (st == 0) return kNotConnected;
    return st;
}

}  // namespace devlink
