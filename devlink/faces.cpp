// Face create, update, query and delete.
#include "faces.h"

#include <cstring>
#include <vector>

#include "codes.h"
#include "devlink_internal.h"
#include "jsonmsg.h"
#include "logging.h"
#include "textcode.h"

namespace devlink {
namespace {

constexpr std::uint32_t kFaceCreateId = 0x00022001;
constexpr std::uint32_t kFaceQueryId = 0x00022002;
constexpr std::uint32_t kFaceDeleteId = 0x00022004;
constexpr std::uint32_t kFaceUpdateId = 0x00022005;

bool firstFaceHasId(cJSON* data) {
    cJSON* faces = cJSON_GetObjectItem(data, "faces");
    if (!cJSON_IsArray(faces) || cJSON_GetArraySize(faces) == 0) return false;
    return memberText(cJSON_GetArrayItem(faces, 0), "faceId") != nullptr;
}

}  // namespace

int parseFaceWrite(bool update, const std::string& body, const char* fn) {
    Reply r;
    int code = 0;
    if (!readReply(body, update ? "face/update" : "face/create", update ? -1 : kNotRouted, true, r, code, fn)) return code;
    if (update && !memberText(r.data, "personId")) {
        logf("%s cJSON_GetObjectItem personId fail\n", fn);
        return kNotRouted;
    }
    if (!firstFaceHasId(r.data)) {
        logf("%s cJSON_GetObjectItem faces fail\n", fn);
        return kNotRouted;
    }
    return r.mapped;
}

int parseFaceQuery(const std::string& body, const PictureFetch& fetch, T_FaceQueryRsp& rsp, const char* fn) {
    Reply r;
    int code = 0;
    if (!readReply(body, "face/query", kInvalidParam, true, r, code, fn)) return code;
    const char* pid = memberText(r.data, "personId");
    if (!pid) return kNotRouted;
    copyTextField(reinterpret_cast<std::uint8_t*>(rsp.acPersonId), sizeof rsp.acPersonId, pid, TextKind::Utf8);
    cJSON* faces = cJSON_GetObjectItem(r.data, "faces");
    if (!faces) return r.mapped;
    if (!cJSON_IsArray(faces)) {
        logf("%s cJSON_GetObjectItem facesArry->type fail\n", fn);
        return kNotRouted;
    }
    const int n = std::min(cJSON_GetArraySize(faces), 3);
    for (int i = 0; i < n; ++i) {
        cJSON* f = cJSON_GetArrayItem(faces, i);
        T_FaceBinInfo& e = rsp.faces[i];
        const char* id = memberText(f, "faceId");
        const char* path = memberText(f, "imagePath");
        if (!id || !path) return kNotRouted;
        copyTextField(reinterpret_cast<std::uint8_t*>(e.acFaceID), sizeof e.acFaceID, id, TextKind::Utf8);
        if (!e.image || fetch(path, e.image, e.imageLen) != 0) {
            e.imageLen = 0;
            logf("%s GetFaceImage fail\n", fn);
            return kNotRouted;
        }
    }
    return r.mapped;
}

int parseFaceDelete(const std::string& body, const char* fn) {
    Reply r;
    int code = 0;
    if (!readReply(body, "face/delete", -1, true, r, code, fn)) return code;
    if (!memberText(r.data, "personId")) return kNotRouted;
    return r.mapped;
}

int faceWrite(int handle, bool update, const T_FaceRegByBin* bin, const T_FaceRegByPath* path, const char* fn) {
    // Checks before anything is sent.
    if (bin) {
        if (update && (!bin->acPersonId[0] || !bin->acFaceID[0] || !bin->image)) {
            logf("%s Inputparam fail\n", fn);
            return kInvalidParam;
        }
    } else if (!path || (update ? !path->acFaceID[0] : !path->acPersonId[0])) {
        logf("%s %s\n", fn, update ? "Inputparam fail" : "DC_PARA_INVALID fail");
        return kInvalidParam;
    }
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    if (!bin && !path) return kInvalidParam;
    std::vector<std::uint8_t> image;
    const char* personId;
    const char* faceId;
    if (bin) {
        if (!bin->image || bin->imageLen > kMaxImage) return 24;
        image.assign(bin->image, bin->image + bin->imageLen);
        personId = bin->acPersonId;
        faceId = bin->acFaceID;
    } else {
        if (readImageFile(fieldText(path->acImagePath, sizeof path->acImagePath).c_str(), image, fn) != 0) return 24;
        personId = path->acPersonId;
        faceId = path->acFaceID;
    }
    cJSON* data = cJSON_CreateObject();
    cJSON_AddStringToObject(data, "personId", fieldText(personId, 36).c_str());
    cJSON* faces = cJSON_AddArrayToObject(data, "faces");
    cJSON* f = cJSON_CreateObject();
    cJSON_AddStringToObject(f, "faceId", fieldText(faceId, 36).c_str());
    cJSON_AddStringToObject(f, "image", base64Encode(image.data(), image.size()).c_str());
    cJSON_AddItemToArray(faces, f);
    const std::string json = envelope(update ? "face/update" : "face/create", data);
    std::string reply;
    code = jsonExchange(*s, update ? kFaceUpdateId : kFaceCreateId, json, false, reply, fn);
    if (code == kOk) code = parseFaceWrite(update, reply, fn);
    logf("%s eCode=%d\n", fn, code);
    return code;
}

int faceQuery(int handle, const char* personId, T_FaceQueryRsp* rsp) {
    const char* fn = "Dvk_QueryFaceInfo";
    if (!personId) {
        logf("%s DC_PARA_INVALID fail\n", fn);
        return kInvalidParam;
    }
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    if (!rsp) return kInvalidParam;
    cJSON* data = cJSON_CreateObject();
    cJSON_AddStringToObject(data, "personId", personId);
    std::string reply;
    code = jsonExchange(*s, kFaceQueryId, envelope("face/query", data), false, reply, fn);
    if (code == kOk) {
        const std::string ip(s->ip, strnlen(s->ip, sizeof s->ip));
        PictureFetch fetch = [&ip](const char* a, std::uint8_t* b, std::uint32_t& l) {
            return fetchFtpPicture(ip.c_str(), a, b, l);
        };
        code = parseFaceQuery(reply, fetch, *rsp, fn);
    }
    logf("%s eCode=%d\n", fn, code);
    return code;
}

int faceDelete(int handle, const char* personId, const char* faceId) {
    const char* fn = "Dvk_DeleteFaceInfo";
    if (!personId || !faceId) {
        logf("%s Inputparam fail\n", fn);
        return kInvalidParam;
    }
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    cJSON* data = cJSON_CreateObject();
    cJSON_AddStringToObject(data, "personId", personId);
    cJSON_AddStringToObject(data, "faceId", faceId);
    std::string reply;
    code = jsonExchange(*s, kFaceDeleteId, envelope("face/delete", data), false, reply, fn);
    if (code == kOk) code = parseFaceDelete(reply, fn);
    logf("%s eCode=%d\n", fn, code);
    return code;
}

}  // namespace devlink
