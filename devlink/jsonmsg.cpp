// JSON envelope, value formats and the JSON exchange.
#include "jsonmsg.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "catalogue.h"
#include <climits>
#include <cstdint>

#include "codes.h"
#include "devlink_internal.h"
#include "logging.h"
#include "textcode.h"

namespace devlink {

int mapDeviceResult(double r) {
    long long v = 0;
    if (r != std::floor(r) || !wholeInRange(r, INT32_MIN, INT32_MAX, v)) return -1;
    switch (v) {
    case 0: return kOk;
    case 1: return kInvalidCommand;
    case 2: return kInvalidParam;
    case 3: return kDeviceResult3;
    case 4: return kBusy;
    case 5: return kTimeout;
    case 6: return kNotRouted;
    case 7: return kNoSuchUser;
    case 8: return kWrongPassword;
    case 9: return kBusy;
    case 10009: return kDeviceResult10009;
    case 100000: return kDeviceResult100000;
    default: break;
    }
    if (v >= 10000 && v <= 10008) return static_cast<int>(kJsonBuildFailed + (v - 10000));
    return -1;   // a result the table does not know
}

std::string timeText(std::uint32_t seconds) {
    if (seconds == 0xFFFFFFFFu) return {};
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%4d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

bool parseTimeText(const char* text, std::uint32_t& seconds) {
    if (!text) return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    int n;
    if (std::strlen(text) == 17) n = std::sscanf(text, "%4d%2d%2d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    else n = std::sscanf(text, "%4d-%2d-%2d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    if (n != 6) return false;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = 0;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return false;
    seconds = static_cast<std::uint32_t>(t);
    return true;
}

bool periodText(int sh, int sm, int eh, int em, std::string& out) {
    if (sh < 0 || sh > 23 || eh < 0 || eh > 23 || sm < 0 || sm > 60 || em < 0 || em > 60) {
        logf("%s uihourTime uiMinuteTime error\n", "TimeTransform2");
        return false;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d~%02d:%02d", sh, sm, eh, em);
    out = buf;
    return true;
}

std::string weekText(std::uint8_t week) {
    std::string s(7, '0');
    for (int i = 0; i < 7; ++i) s[static_cast<std::size_t>(i)] = (week >> (7 - i)) & 1 ? '1' : '0';
    return s;
}

std::uint8_t weekFromText(const char* text) {
    std::uint8_t w = 0;
    for (int i = 0; text && i < 7 && text[i]; ++i) {
        if (text[i] == '1') w = static_cast<std::uint8_t>(w | (1u << (7 - i)));
    }
    return w;
}

std::string conditionText(std::uint32_t word) {
    std::string s(8, '0');
    for (int i = 0; i < 5; ++i) s[static_cast<std::size_t>(i)] = (word >> i) & 1 ? '1' : '0';
    return s;
}

std::string base64Encode(const std::uint8_t* data, std::size_t len) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((len + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= len; i += 3) {
        std::uint32_t v = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (len - i == 1) {
        std::uint32_t v = std::uint32_t(data[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (len - i == 2) {
        std::uint32_t v = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

bool base64Decode(const std::string& text, std::vector<std::uint8_t>& out) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    out.clear();
    if (text.size() % 4 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + static_cast<std::size_t>(k)];
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else {
                if (pad) return false;
                v[k] = val(c);
                if (v[k] < 0) return false;
            }
        }
        std::uint32_t w = (std::uint32_t(v[0]) << 18) | (std::uint32_t(v[1]) << 12) | (std::uint32_t(v[2]) << 6) | std::uint32_t(v[3]);
        out.push_back(static_cast<std::uint8_t>(w >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(w >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(w));
    }
    return true;
}

int readImageFile(const char* path, std::vector<std::uint8_t>& out, const char* fn) {
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        logf("%s fopen acImagePath fail\n", fn);
        return 24;
    }
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (size < 0 || static_cast<std::size_t>(size) > kMaxImage) {
        std::fclose(f);
        logf("%s  image too big\n", fn);
        return 24;
    }
    out.resize(static_cast<std::size_t>(size));
    std::size_t got = size ? std::fread(out.data(), 1, out.size(), f) : 0;
    std::fclose(f);
    if (got != out.size()) {
        logf("%s fread imageLen != freadLeg \n", fn);
        return 24;
    }
    return 0;
}

std::string nameToWire(const char* field, std::size_t width) {
    std::string src(field, strnlen(field, width));
    std::string utf8;
    if (codingSwitch() == 1) {
        utf8 = src;
    } else {
        char* c = Convert_Gb2312ToUtf8(src.c_str());
        utf8 = c ? c : "";
        Convert_FreeBuff(c);
    }
    utf8.resize(cutAtBoundary(utf8.data(), utf8.size(), 64, TextKind::Utf8));
    return utf8;
}

void nameFromWire(const char* utf8, char* field, std::size_t width) {
    if (codingSwitch() == 1) {
        copyTextField(reinterpret_cast<std::uint8_t*>(field), width, utf8, TextKind::Utf8);
        return;
    }
    char* c = Convert_Utf8ToGb2312(utf8 ? utf8 : "");
    copyTextField(reinterpret_cast<std::uint8_t*>(field), width, c ? c : "", TextKind::Gb);
    Convert_FreeBuff(c);
}

JsonPtr newObject() { return JsonPtr(cJSON_CreateObject(), cJSON_Delete); }

std::string envelope(const char* message, cJSON* data) {
    JsonPtr root = newObject();
    if (!root || !data) {
        cJSON_Delete(data);
        return {};
    }
    cJSON_AddStringToObject(root.get(), "message", message);
    cJSON_AddItemToObject(root.get(), "data", data);
    char* text = cJSON_PrintUnformatted(root.get());
    if (!text) return {};
    std::string out(text);
    cJSON_free(text);
    return out;
}

int jsonExchange(Slot& s, std::uint32_t id, const std::string& json, bool fmPath, std::string& reply,
                 const char* fn) {
    if (json.empty() || json.size() > kMaxJson) {
        logf("%s msg body too big:%d\n", fn, static_cast<int>(json.size()));
        return 24;
    }
    Message req;
    req.set(0, id, json.data(), static_cast<std::uint32_t>(json.size()), 1);
    Message r;
    int code = fmPath ? internalReqFMMsg(s, req, r) : internalReqMsgEx(s, req, r);
    if (code != kOk) {
        logf("%s %s fail, eCode=%d\n", fn, fmPath ? "DCCInternalReqFMMsg" : "DCCInternalReqMsgEx", code);
        return code;
    }
    reply.assign(reinterpret_cast<const char*>(r.body()), r.h.paraLen);
    return kOk;
}

const char* memberText(cJSON* obj, const char* name) {
    cJSON* item = obj ? cJSON_GetObjectItem(obj, name) : nullptr;
    return cJSON_IsString(item) ? item->valuestring : nullptr;
}

bool memberNumber(cJSON* obj, const char* name, double& out) {
    cJSON* item = obj ? cJSON_GetObjectItem(obj, name) : nullptr;
    if (!cJSON_IsNumber(item)) return false;
    out = item->valuedouble;
    return true;
}

bool wholeInRange(double v, long long lo, long long hi, long long& out) {
    // Comparisons with NaN are false: refused with the out-of-range values.
    if (!(v > static_cast<double>(lo) - 1.0 && v < static_cast<double>(hi) + 1.0)) return false;
    const long long t = static_cast<long long>(v);
    if (t < lo || t > hi) return false;
    out = t;
    return true;
}

bool memberInt32(cJSON* obj, const char* name, std::int32_t& out) {
    double v = 0;
    long long t = 0;
    if (!memberNumber(obj, name, v) || !wholeInRange(v, INT32_MIN, INT32_MAX, t)) return false;
    out = static_cast<std::int32_t>(t);
    return true;
}

bool memberUInt32(cJSON* obj, const char* name, std::uint32_t& out) {
    double v = 0;
    long long t = 0;
    if (!memberNumber(obj, name, v) || !wholeInRange(v, 0, UINT32_MAX, t)) return false;
    out = static_cast<std::uint32_t>(t);
    return true;
}

namespace {
long long low64(double v) {
    long long t = 0;
    // Within +-2^62: wide enough for every low-bits field, never out of range.
    return wholeInRange(v, -(1LL << 62), 1LL << 62, t) ? t : 0;
}
}  // namespace

std::uint8_t lowByte(double v) { return static_cast<std::uint8_t>(low64(v) & 0xFF); }
std::int16_t lowWord(double v) { return static_cast<std::int16_t>(low64(v) & 0xFFFF); }

bool readReply(const std::string& body, const char* message, int unparsable, bool stopOnDesc, Reply& reply,
               int& code, const char* fn) {
    reply.root.reset(cJSON_ParseWithLength(body.data(), body.size()));
    if (!reply.root || !cJSON_IsObject(reply.root.get())) {
        logf("%s cJSON_Parse fail, eCode=%d\n", fn, unparsable);
        code = unparsable;
        return false;
    }
    cJSON* root = reply.root.get();
    const char* msg = memberText(root, "message");
    if (!msg || std::strcmp(msg, message) != 0) {
        logf("%s cJSON_GetObjectItem message fail, eCode=%d\n", fn, kNotRouted);
        code = kNotRouted;
        return false;
    }
    double result = 0;
    if (!memberNumber(root, "result", result)) {
        logf("%s cJSON_GetObjectItem result missing, eCode=%d\n", fn, kNotRouted);
        code = kNotRouted;
        return false;
    }
    reply.mapped = mapDeviceResult(result);
    if (reply.mapped != 0) logf("%s cJSON_GetObjectItem result fail, eCode=%d\n", fn, reply.mapped);
    const char* desc = memberText(root, "desc");
    if (!desc) {
        logf("%s cJSON_GetObjectItem desc missing, eCode=%d\n", fn, kNotRouted);
        code = kNotRouted;
        return false;
    }
    reply.success = std::strcmp(desc, "Success") == 0;
    if (!reply.success) {
        logf("%s cJSON_GetObjectItem desc %s\n", fn, desc);
        if (stopOnDesc) {
            code = reply.mapped;
            return false;
        }
    }
    reply.data = cJSON_GetObjectItem(root, "data");
    if (!cJSON_IsObject(reply.data)) {
        logf("%s cJSON_GetObjectItem data fail, eCode=%d\n", fn, kNotRouted);
        code = kNotRouted;
        return false;
    }
    code = reply.mapped;
    return true;
}

}  // namespace devlink
