// Person create, update, delete and count: checks, JSON builders, readers.
#include "persons.h"

#include <cstring>
#include <vector>

#include "codes.h"
#include "devlink_internal.h"
#include "jsonmsg.h"
#include "logging.h"
#include "textcode.h"

namespace devlink {
namespace {

constexpr std::uint32_t kCreateId = 0x00021001;
constexpr std::uint32_t kUpdateId = 0x00021002;
constexpr std::uint32_t kDeleteId = 0x00021003;
constexpr std::uint32_t kCountId = 0x00021004;

bool checkBytes(const T_PersonInfo* p, int faceCount, const T_FaceBinInfo* face) {
    if (!p || !face || face->imageLen > kMaxImage) return false;
    if (!p->acPersonId[0] || !p->acNeam[0]) return false;
    if (p->type < 1 || p->type > 3 || faceCount < 0 || faceCount > 1) return false;
    for (const auto& per : p->periods) {
        if (per[1] > 23 || per[3] > 23 || per[2] > 59 || per[4] > 59) return false;
    }
    return p->passWeek != 0xFF;
}

bool checkPath(const T_PersonInfo* p, int faceCount, const T_FacePathInfo* face) {
    if (!p || !face || !p->acPersonId[0] || !p->acNeam[0]) return false;
    return p->type >= 1 && p->type <= 3 && faceCount >= 0 && faceCount <= 1;
}

// A face object with an image encoded from bytes or a file; "image" is left
// out when there is none.
int faceObject(const char* faceId, const std::uint8_t* image, std::size_t len, cJSON*& out) {
    out = cJSON_CreateObject();
    if (!out) return 24;
    cJSON_AddStringToObject(out, "faceId", fieldText(faceId, 36).c_str());
    if (image) cJSON_AddStringToObject(out, "image", base64Encode(image, len).c_str());
    return 0;
}

}  // namespace

int buildPersonWrite(bool update, const T_PersonInfo& p, int faceCount, const void* face, FaceSource src,
                     std::string& out, const char* fn) {
    cJSON* data = cJSON_CreateObject();
    if (!data) return 24;
    JsonPtr guard(data, cJSON_Delete);
    cJSON_AddStringToObject(data, "personId", fieldText(p.acPersonId, 36).c_str());
    cJSON_AddStringToObject(data, "name", nameToWire(p.acNeam, sizeof p.acNeam).c_str());
    cJSON_AddNumberToObject(data, "type", p.type);
    cJSON_AddStringToObject(data, "icNum", std::to_string(p.icNum).c_str());
    cJSON_AddStringToObject(data, "idNum", fieldText(p.idNum, 32).c_str());
    std::string periods;
    bool anyOn = false;
    for (int i = 0; i < 3; ++i) {
        const std::uint8_t* per = p.periods[i];
        if (per[0] != 1) continue;
        anyOn = true;
        std::string one;
        if (!periodText(per[1], per[2], per[3], per[4], one)) {
            if (src == FaceSource::Bytes) return 24;
            break;   // the file-based form ends the list here
        }
        if (src == FaceSource::Bytes) {
            if (!periods.empty()) periods += ",";
            periods += one;
        } else {
            periods += one;
            if (i != 2) periods += ",";
        }
    }
    if (anyOn) cJSON_AddStringToObject(data, "passPeriod", periods.c_str());
    cJSON_AddStringToObject(data, "passWeek", weekText(p.passWeek).c_str());
    cJSON_AddStringToObject(data, "startTime", timeText(p.startTime).c_str());
    cJSON_AddStringToObject(data, "expireTime", timeText(p.expireTime).c_str());
    cJSON* faces = cJSON_AddArrayToObject(data, "faces");
    if (!faces) return 24;
    cJSON* obj = nullptr;
    if (src == FaceSource::Bytes) {
        const auto* f = static_cast<const T_FaceBinInfo*>(face);
        if (update || faceCount == 1) {
            std::size_t len = f->imageLen;
            if (f->image && len == 0) len = strnlen(reinterpret_cast<const char*>(f->image), kMaxImage + 1);
            if (len > kMaxImage) return 24;
            if (faceObject(f->acFaceID, f->image, len, obj) != 0) return 24;
            cJSON_AddItemToArray(faces, obj);
        }
    } else {
        const auto* f = static_cast<const T_FacePathInfo*>(face);
        std::vector<std::uint8_t> image;
        const std::string path = fieldText(f->acImagePath, sizeof f->acImagePath);
        if (readImageFile(path.c_str(), image, fn) != 0) return 24;
        if (faceObject(f->acFaceID, image.data(), image.size(), obj) != 0) return 24;
        cJSON_AddItemToArray(faces, obj);
    }
    guard.release();
    out = envelope(update ? "person/update" : "person/create", data);
    if (out.empty()) return 24;
    return 0;
}

int parsePersonWrite(bool update, const std::string& body, std::string& personId, const char* fn) {
    Reply r;
    int code = 0;
    if (!readReply(body, update ? "person/update" : "person/create", update ? kInvalidParam : kNotRouted, false, r,
                   code, fn))
        return code;
    const char* id = memberText(r.data, "personId");
    if (id) personId.assign(id, strnlen(id, 35));
    else logf("%s cJSON_GetObjectItem personId fail\n", fn);
    return r.mapped;
}

int parsePersonDelete(const std::string& body, T_PersonDelRsp& rsp, const char* fn) {
    Reply r;
    int code = 0;
    if (!readReply(body, "person/delete", kNotRouted, false, r, code, fn)) return code;
    cJSON* invalid = cJSON_GetObjectItem(r.data, "invalid");
    if (!cJSON_IsArray(invalid)) {
        rsp.count = 0;
        return r.mapped;
    }
    const int n = cJSON_GetArraySize(invalid);
    rsp.count = n;
    if (!rsp.InvalidIdBuff) {
        logf("%s InvalidIdBuff NULL\n", fn);
        return kNotRouted;
    }
    if (n == 1 && cJSON_IsString(cJSON_GetArrayItem(invalid, 0)) &&
        cJSON_GetArrayItem(invalid, 0)->valuestring[0] == '\0') {
        rsp.count = 0;
        return r.mapped;
    }
    std::size_t used = strnlen(rsp.InvalidIdBuff, rsp.bufLen);
    std::size_t total = 0;
    for (int i = 0; i < n; ++i) {
        cJSON* item = cJSON_GetArrayItem(invalid, i);
        const char* id = cJSON_IsString(item) ? item->valuestring : "";
        const std::size_t len = std::strlen(id);
        total += len + 1;
        if (rsp.bufLen == 0 || total > rsp.bufLen - 1 || used + len + (i ? 1 : 0) >= rsp.bufLen) {
            logf("%s InvalidIdBuff less than expect leng\n", fn);
            return kNotRouted;
        }
        if (i) rsp.InvalidIdBuff[used++] = ',';
        std::memcpy(rsp.InvalidIdBuff + used, id, len);
        used += len;
        rsp.InvalidIdBuff[used] = '\0';
    }
    return r.mapped;
}

int parsePersonCount(const std::string& body, T_PersonNum& num, const char* fn) {
    Reply r;
    int code = 0;
    if (!readReply(body, "person/querytotal", kNotRouted, true, r, code, fn)) return code;
    if (!memberInt32(r.data, "personTotal", num.personTotal)) {
        logf("%s cJSON_GetObjectItem personTotal fail\n", fn);
        return kNotRouted;
    }
    if (!memberInt32(r.data, "faceTotal", num.faceTotal)) {
        logf("%s cJSON_GetObjectItem faceTotal fail\n", fn);
        return kNotRouted;
    }
    return r.mapped;
}

int personWrite(int handle, bool update, const T_PersonInfo* person, int faceCount, const void* face,
                FaceSource src, const char* fn) {
    const bool ok = src == FaceSource::Bytes ? checkBytes(person, faceCount, static_cast<const T_FaceBinInfo*>(face))
                                             : checkPath(person, faceCount, static_cast<const T_FacePathInfo*>(face));
    if (!ok) {
        logf("%s ptPersonInfo param fail, eCode=%d\n", fn, kInvalidParam);
        return kInvalidParam;
    }
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return update ? code : kNoObject;
    std::string json;
    code = buildPersonWrite(update, *person, faceCount, face, src, json, fn);
    if (code != 0) {
        logf("%s malloc fail jsonlen =%d\n", fn, 0);
        return code;
    }
    std::string reply;
    code = jsonExchange(*s, update ? kUpdateId : kCreateId, json, true, reply, fn);
    if (code == kOk) {
        std::string replyId;
        code = parsePersonWrite(update, reply, replyId, fn);
        const std::string sent = fieldText(person->acPersonId, 36);
        if (code == kOk && replyId != sent) {
            logf("%s PersonInfo->acPersonId=%s, tPersonCreateRsp.acPersonId=%s\n", fn, sent.c_str(), replyId.c_str());
            code = kTimeout;
        }
    }
    logf("%s tHandle=%d PersonId=%.36s eCode=%d\n", fn, handle, person->acPersonId, code);
    return code;
}

int personDelete(int handle, const T_PersonIds* ids, T_PersonDelRsp* rsp) {
    const char* fn = "Dvk_PersonDelete";
    if (!ids || !rsp || (ids->count != -1 && !ids->ids)) {
        logf("%s Inputparam fail, eCode=%d\n", fn, kInvalidParam);
        return kInvalidParam;
    }
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    cJSON* data = cJSON_CreateObject();
    if (!data) return 24;
    if (ids->count == -1) {
        cJSON* set = cJSON_AddArrayToObject(data, "idSet");
        cJSON_AddItemToArray(set, cJSON_CreateString("-1"));
    } else if (ids->count > 0) {
        cJSON* set = cJSON_AddArrayToObject(data, "idSet");
        const char* p = ids->ids;
        for (int i = 0; i < ids->count && *p; ++i) {
            const char* comma = std::strchr(p, ',');
            std::size_t len = comma ? static_cast<std::size_t>(comma - p) : std::strlen(p);
            cJSON_AddItemToArray(set, cJSON_CreateString(std::string(p, std::min<std::size_t>(len, 63)).c_str()));
            if (!comma) break;
            p = comma + 1;
        }
    }
    const std::string json = envelope("person/delete", data);
    if (json.empty()) return 24;
    std::string reply;
    code = jsonExchange(*s, kDeleteId, json, true, reply, fn);
    if (code == kOk) code = parsePersonDelete(reply, *rsp, fn);
    logf("%s eCode=%d\n", fn, code);
    return code;
}

int personCount(int handle, T_PersonNum* num) {
    const char* fn = "Dvk_QueryPersonNum";
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    if (!num) return kInvalidParam;
    const std::string json = envelope("person/querytotal", cJSON_CreateObject());
    std::string reply;
    code = jsonExchange(*s, kCountId, json, false, reply, fn);
    if (code == kOk) code = parsePersonCount(reply, *num, fn);
    logf("%s eCode=%d\n", fn, code);
    return code;
}

}  // namespace devlink
