// The slot table: reset, allocation, release and the admission checks.
#include <cstring>

#include "devlink_internal.h"
#include "logging.h"

namespace devlink {

namespace {

void clearVersions(Slot& s) {
    std::memset(s.protocolVersion, 0, sizeof s.protocolVersion);
    std::memset(s.hardwareVersion, 0, sizeof s.hardwareVersion);
    std::memset(s.appVersion, 0, sizeof s.appVersion);
}

// What a link learnt: the address copy, the login, the versions and the
// registration state.
void clearLinkWords(Slot& s) {
    std::memset(s.ipCopy, 0, sizeof s.ipCopy);
    std::memset(s.userName, 0, sizeof s.userName);
    std::memset(s.passWord, 0, sizeof s.passWord);
    clearVersions(s);
    s.ucRegState = 0;
}

// The callbacks a link reports through. The caller holds s.cbLock.
void clearLinkCallbacks(Slot& s) {
    s.reportCb = nullptr;
    s.reportUser = nullptr;
    s.stateCb = nullptr;
    s.stateUser = nullptr;
    s.pushCb = nullptr;
    s.pushUser = nullptr;
    s.pushFlags = 0;
}

}  // namespace

Library& lib() {
    static Library l;
    return l;
}

void resetSlot(Slot& s, int index) {
    s.enabled = 0;
    s.ctrlState = 0;
    s.index = index;
    std::memset(s.ip, 0, sizeof s.ip);
    s.linkStarted = 0;
    s.port = 30000;
    s.timeoutSec = 3;
    s.ctlFd = -1;
    s.picState = 0;
    s.picFd = -1;
    s.ctlDec.reset();
    s.picDec.reset();
    s.ctrlStop = 1;
    s.respStop = 1;
    s.jsonPending = 0;
    {
        std::lock_guard lock(s.cbLock);
        clearLinkCallbacks(s);
        s.progressCb = nullptr;
        s.progressUser = nullptr;
        s.personPageCb = nullptr;
        s.personPageUser = nullptr;
        s.recordPageCb = nullptr;
        s.recordPageUser = nullptr;
    }
    s.personTotal = 0;
    s.recordTotal = 0;
    s.snapMode = 1;
    clearPictureStore(s);
    {
        std::lock_guard lock(s.cbLock);
        s.pictureCbEx = nullptr;
        s.pictureUser = nullptr;
    }
    s.personCond = {};
    s.recordCond = {};
    clearLinkWords(s);
    s.playHandle = -1;
}

Slot* allocSlot() {
    for (auto& s : lib().slots) {
        if (s.enabled) continue;
        clearVersions(s);
        s.enabled = 1;
        return &s;
    }
    logf("%s alloc manage item fail\n", "DCAllocManageItem");
    return nullptr;
}

void releaseSlot(Slot& s) {
    if (!s.linkStarted) return;
    stopTasks(s);
    for (auto* q : {&s.tx, &s.rx, &s.report, &s.jsonReply}) {
        if (*q) (*q)->clear();
        q->reset();
    }
    {
        std::lock_guard lock(s.linkLock);
        DCClose(s.picFd.exchange(-1));
        DCClose(s.ctlFd.exchange(-1));
        s.ctlDec.reset();
        s.picDec.reset();
    }
    s.linkStarted = 0;
    {
        std::lock_guard lock(s.cbLock);
        clearLinkCallbacks(s);
    }
    clearLinkWords(s);
}

Slot* validCtrlConn(int handle, int& code, const char* fn) {
    if (static_cast<unsigned>(handle) >= kSlotCount) {
        code = kNoObject;
        logf("%s: handle=%d Out of range, eCode=%d\n", "DCMValidCtrlConn", handle, code);
    } else if (!lib().slots[handle].enabled) {
        code = kNoObject;
        logf("%s: handle=%d not enable, eCode=%d\n", "DCMValidCtrlConn", handle, code);
    } else if (!lib().slots[handle].linkStarted || lib().slots[handle].ctrlState != 2) {
        code = kNotConnected;
        logf("%s: connect state not valid, eCode=%d\n", "DCMValidCtrlConn", code);
    } else {
        code = kOk;
        return &lib().slots[handle];
    }
    logf("%s DCMValidCtrlConn fail, eCode=%d\n", fn, code);
    return nullptr;
}

Slot* validSlot(int handle, int& code, const char* fn) {
    if (static_cast<unsigned>(handle) >= kSlotCount) {
        code = kNoObject;
        logf("%s: handle=%d Out of range, eCode=%d\n", "DCMValidCtrlConnEx", handle, code);
    } else if (!lib().slots[handle].enabled) {
        code = kNoObject;
        logf("%s: handle=%d not enable, eCode=%d\n", "DCMValidCtrlConnEx", handle, code);
    } else {
        code = kOk;
        return &lib().slots[handle];
    }
    logf("%s DCMValidCtrlConnEx fail, eCode=%d\n", fn, code);
    return nullptr;
}

std::uint16_t advancePicturePort() {
    Library& l = lib();
    std::uint16_t first = l.picturePortFirst;
    std::uint16_t cur = l.nextPicturePort.load();
    std::uint32_t nxt = static_cast<std::uint32_t>(cur) + 1;
    if (nxt >= static_cast<std::uint32_t>(first) + 2000 || nxt > 65535 || cur < first) nxt = first;
    l.nextPicturePort = static_cast<std::uint16_t>(nxt);
    return cur;
}

}  // namespace devlink
