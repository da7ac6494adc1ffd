// The four member kinds of the setting/query exports and the version query.
#include "members.h"

#include <cstring>

#include "catalogue.h"
#include "devlink_internal.h"
#include "logging.h"
#include "textcode.h"

namespace devlink {

int settingMember(int handle, const char* fn, const char* checkName, std::uint32_t id, const void* rec,
                  std::uint32_t len, const BodyCheck& check) {
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    if (len && !rec) {
        logf("%s parameter invalid\n", fn);
        return kInvalidParam;
    }
    Message m;
    m.set(0, id, rec, len);
    if (check && !check(m.body())) {
        logf("%s parameter valid check fail, eCode=%d\n", checkName, kInvalidParam);
        return kInvalidParam;
    }
    if (convertBody(id, m.body(), len) != 0) {
        logf("%s parameter swap sequence fail, eCode=%d\n", fn, kInvalidParam);
        return kInvalidParam;
    }
    return internalReqMsg(*s, m, fn);
}

int genericQueryMember(int handle, const char* fn, std::uint32_t id, void* out, std::uint32_t len,
                       std::uint32_t param) {
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    if (!out) {
        logf("%s parameter invalid\n", fn);
        return kInvalidParam;
    }
    return queryGeneric(len, *s, out, id, param);
}

int oneWayMember(int handle, const char* fn, std::uint32_t id, const void* rec, std::uint32_t len) {
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    if (len && !rec) {
        logf("%s parameter invalid\n", fn);
        return kInvalidParam;
    }
    Message m;
    m.set(1, id, rec, len);
    if (convertBody(id, m.body(), len) != 0) {
        logf("%s parameter swap sequence fail, eCode=%d\n", fn, kInvalidParam);
        return kInvalidParam;
    }
    return queueMsg(*s, m);
}

int directQueryMember(int handle, const char* fn, std::uint32_t id, const void* body, std::uint32_t bodyLen,
                      void* out, std::uint32_t outLen) {
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    if (!out || (bodyLen && !body)) {
        logf("%s parameter invalid\n", fn);
        return kInvalidParam;
    }
    Message q;
    q.set(2, id, body, bodyLen);
    if (bodyLen && convertBody(id, q.body(), bodyLen) != 0) {
        logf("%s parameter swap sequence fail, eCode=%d\n", fn, kInvalidParam);
        return kInvalidParam;
    }
    Message r;
    code = internalReqQueryMsg(*s, q, r);
    if (code != kOk) return code;
    if (convertBody(r.h.msgId, r.body(), r.h.paraLen) != 0) {
        logf("%s parameter swap sequence fail, eCode=%d\n", fn, kInvalidParam);
        return kInvalidParam;
    }
    std::memcpy(out, r.body(), std::min(r.h.paraLen, outLen));
    return kOk;
}

bool validDateTime(const std::uint8_t* b) {
    std::uint16_t year;
    std::memcpy(&year, b, 2);
    const int month = b[2], day = b[3];
    if (year < 1900 || year > 3000 || month < 1 || month > 12) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int days = kDays[month - 1];
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && leap) days = 29;
    if (day < 1 || day > days) return false;
    return b[4] <= 23 && b[5] <= 59 && b[6] <= 59;
}

int querySysVersion(int handle, DvkVersionRecord* rec) {
    const char* fn = "Dvk_QuerySysVersion";
    int code = directQueryMember(handle, fn, 0x2001F001, nullptr, 0, rec, sizeof *rec);
    logf("%s:tHandle=%d, eCode=%d\n", fn, handle, code);
    if (code != kOk) return code;
    Slot& s = lib().slots[handle];
    // Each text cut to the slot's width, always terminated.
    auto keep = [](char* dst, std::size_t width, const char* src, std::size_t srcWidth) {
        char tmp[65]{};
        std::memcpy(tmp, src, std::min<std::size_t>(srcWidth, 64));
        copyTextField(reinterpret_cast<std::uint8_t*>(dst), width, tmp, TextKind::Utf8);
    };
    keep(s.protocolVersion, sizeof s.protocolVersion, rec->protocol, sizeof rec->protocol);
    keep(s.hardwareVersion, sizeof s.hardwareVersion, rec->hardware, sizeof rec->hardware);
    keep(s.appVersion, sizeof s.appVersion, rec->app, sizeof rec->app);
    logf("AppVersion: %s \n", s.appVersion);
    logf("ProtocolVersion: %s \n", s.protocolVersion);
    logf("HardwareVersion: %s \n", s.hardwareVersion);
    return kOk;
}

}  // namespace devlink
