// Paged person and record queries.
#include "pages.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <thread>

#include "codes.h"
#include "devlink_internal.h"
#include "jsonmsg.h"
#include "logging.h"
#include "textcode.h"

namespace devlink {
namespace {

constexpr std::uint32_t kPersonQueryId = 0x00021005;
constexpr std::uint32_t kRecordQueryId = 0x00023001;

bool newerThan1011(const char* appVersion) { return std::memcmp(appVersion, "1.0.11", 7) > 0; }

// Range texts of the person messages: a range starting at 0 ends now.
std::string rangeEnd(std::uint32_t start, std::uint32_t end) {
    return start == 0 ? timeText(static_cast<std::uint32_t>(std::time(nullptr))) : timeText(end);
}

bool personCondOk(const T_PersonQueryCond* c, const char* fn) {
    if (!c || !(c->type == -1 || (c->type >= 1 && c->type <= 3)) || c->conditionFlag >= 34 || c->pageIndex < 1) {
        logf("%s QueryPersonParamDetec fail, eCode=%d\n", fn, kInvalidParam);
        return false;
    }
    if (c->uiPageSize < 1 || c->uiPageSize > 1000) {
        logf("%s uiPageSize=%d param fail, eCode=%d\n", fn, c->uiPageSize, kInvalidParam);
        return false;
    }
    return true;
}

bool recordCondOk(const T_RecordQueryCond* c, const char* fn) {
    if (!c || strnlen(c->name, sizeof c->name) > 16 || strnlen(c->personId, sizeof c->personId) > 32 ||
        c->pageSize > 1000) {
        logf("%s parameter valid check fail, eCode=%d\n", fn, kInvalidParam);
        return false;
    }
    return true;
}

std::string personRequest(const T_PersonQueryCond& c, bool total) {
    cJSON* d = cJSON_CreateObject();
    cJSON_AddNumberToObject(d, "type", c.type);
    cJSON_AddNumberToObject(d, "pageIndex", c.pageIndex);
    cJSON_AddNumberToObject(d, "pageSize", c.uiPageSize);
    if (!total) {
        cJSON_AddNumberToObject(d, "imgFlag", c.imgFlag);
        cJSON_AddNumberToObject(d, "featureFlag", 0);
    }
    cJSON_AddStringToObject(d, "conditionFlag", conditionText(c.conditionFlag).c_str());
    cJSON_AddStringToObject(d, "personId", fieldText(c.personId, sizeof c.personId).c_str());
    cJSON_AddStringToObject(d, "name", nameToWire(c.name, sizeof c.name).c_str());
    cJSON_AddStringToObject(d, "icNum", std::to_string(c.icNum).c_str());
    cJSON_AddStringToObject(d, "timeStart", timeText(c.timeStart).c_str());
    cJSON_AddStringToObject(d, "timeEnd", rangeEnd(c.timeStart, c.timeEnd).c_str());
    cJSON_AddStringToObject(d, "time1Start", timeText(c.time1Start).c_str());
    cJSON_AddStringToObject(d, "time1End", rangeEnd(c.time1Start, c.time1End).c_str());
    return envelope(total ? "person/getInfoTotal" : "person/query", d);
}

std::string recordRequest(const T_RecordQueryCond& c, bool total) {
    cJSON* d = cJSON_CreateObject();
    cJSON_AddNumberToObject(d, "pageIndex", c.pageIndex);
    cJSON_AddNumberToObject(d, "pageSize", c.pageSize);
    if (!total) {
        cJSON_AddNumberToObject(d, "imgFlag", c.imgFlag);
        cJSON_AddNumberToObject(d, "regImgFlag", c.regImgFlag);
    }
    cJSON_AddStringToObject(d, "conditionFlag", conditionText(c.conditionFlag).c_str());
    cJSON_AddStringToObject(d, "personId", fieldText(c.personId, sizeof c.personId).c_str());
    cJSON_AddStringToObject(d, "name", nameToWire(c.name, sizeof c.name).c_str());
    cJSON_AddStringToObject(d, "icNum", std::to_string(c.icNum).c_str());
    cJSON_AddStringToObject(d, "timeStart", timeText(c.timeStart).c_str());
    cJSON_AddStringToObject(d, "timeEnd", timeText(c.timeEnd).c_str());
    cJSON_AddNumberToObject(d, "scoreMin", c.scoreMin);
    cJSON_AddNumberToObject(d, "scoreMax", c.scoreMax);
    return envelope(total ? "record/getInfoTotal" : "record/query", d);
}

// Sends a query and reads "recordTotal" from its reply.
int sendQuery(Slot& s, std::uint32_t id, const std::string& json, const char* message, int unparsable,
              std::int32_t& total, const char* fn) {
    std::string reply;
    int code = jsonExchange(s, id, json, false, reply, fn);
    if (code != kOk) return code;
    Reply r;
    if (!readReply(reply, message, unparsable, true, r, code, fn)) return code;
    if (!memberInt32(r.data, "recordTotal", total)) {
        logf("%s cJSON_GetObjectItem recordTotal fail\n", fn);
        return kNotRouted;
    }
    return r.mapped;
}

// A number of the reply that must fit 32 bits; anything else is a bad reply.
bool readNumber(cJSON* o, const char* name, std::int32_t& v, const char* fn) {
    if (memberInt32(o, name, v)) return true;
    logf("%s cJSON_GetObjectItem %s fail\n", fn, name);
    return false;
}

const char* readText(cJSON* o, const char* name, const char* fn) {
    const char* t = memberText(o, name);
    if (!t) logf("%s cJSON_GetObjectItem %s fail\n", fn, name);
    return t;
}

void readPeriods(const char* text, T_PersonInfo& p) {
    char buf[129];
    copyText(buf, sizeof buf, text);
    char* save = nullptr;
    int i = 0;
    for (char* piece = strtok_r(buf, ",", &save); piece && i < 3; piece = strtok_r(nullptr, ",", &save), ++i) {
        int sh, sm, eh, em;
        if (std::sscanf(piece, "%d:%d~%d:%d", &sh, &sm, &eh, &em) == 4) {
            std::uint8_t* per = p.periods[i];
            per[0] = 1;
            per[1] = static_cast<std::uint8_t>(sh);
            per[2] = static_cast<std::uint8_t>(sm);
            per[3] = static_cast<std::uint8_t>(eh);
            per[4] = static_cast<std::uint8_t>(em);
        }
    }
}

std::uint32_t readTime(cJSON* o, const char* name, const char* fn) {
    const char* t = memberText(o, name);
    if (!t) {
        logf("%s cJSON_GetObjectItem %s fail\n", fn, name);
        return 0;
    }
    if (!*t) return 0xFFFFFFFFu;
    std::uint32_t v = 0;
    return parseTimeText(t, v) ? v : 0;
}

// Reads the envelope of a page; true to go on with data, else code.
bool pageEnvelope(const std::string& body, const char* message, int unparsable, Reply& r, int& code, const char* fn) {
    return readReply(body, message, unparsable, true, r, code, fn);
}

}  // namespace

int parsePersonPage(const std::string& body, std::uint32_t expectedPage, const PictureFetch& fetch,
                    T_PersonQueryInfo& page, const char* fn) {
    Reply r;
    int code = 0;
    if (!pageEnvelope(body, "person/queryinfo", kNotRouted, r, code, fn)) return code;
    int result = r.mapped;
    std::int32_t total = 0, index = 0, size = 0, cur = 0;
    if (!readNumber(r.data, "recordTotal", total, fn) || !readNumber(r.data, "pageIndex", index, fn)) return kNotRouted;
    if (static_cast<std::uint32_t>(index) != expectedPage) {
        logf("%s Response pageIndex=%d,Query  pageIndex=%d\n", fn, index, expectedPage);
        return kNotRouted;
    }
    cJSON* persons = cJSON_GetObjectItem(r.data, "persons");
    if (!readNumber(r.data, "pageSize", size, fn) || !readNumber(r.data, "curSize", cur, fn) || !cJSON_IsArray(persons))
        return kNotRouted;
    page.total = total;
    page.pageIndex = index;
    page.pageSize = size;
    const int n = cJSON_GetArraySize(persons);
    page.curSize = n;
    if (n == 0) return result;
    page.nodes = new (std::nothrow) T_PersonRecordNode[static_cast<std::size_t>(n)]();
    if (!page.nodes) return kNoMemory;
    for (int i = 0; i < n; ++i) {
        cJSON* o = cJSON_GetArrayItem(persons, i);
        T_PersonRecordNode& node = page.nodes[i];
        T_PersonInfo& p = node.person;
        std::int32_t v = 0;
        const char* t;
        if (!readNumber(o, "recordNo", v, fn)) return kNotRouted;
        node.recordNo = v;
        if (!(t = readText(o, "personId", fn))) return kNotRouted;
        copyText(p.acPersonId, sizeof p.acPersonId, t);
        if (!(t = readText(o, "name", fn))) return kNotRouted;
        nameFromWire(t, p.acNeam, sizeof p.acNeam);
        if (!readNumber(o, "type", v, fn)) return kNotRouted;
        p.type = v;
        if (!(t = readText(o, "icNum", fn))) return kNotRouted;
        p.icNum = static_cast<std::uint32_t>(std::strtoul(t, nullptr, 10));
        if (!(t = readText(o, "idNum", fn))) return kNotRouted;
        copyText(p.idNum, sizeof p.idNum, t);
        if (const char* pp = memberText(o, "passPeriod")) readPeriods(pp, p);
        if (const char* w = memberText(o, "passWeek")) p.passWeek = weekFromText(w);
        p.startTime = readTime(o, "startTime", fn);
        p.expireTime = readTime(o, "expireTime", fn);
        cJSON* faces = cJSON_GetObjectItem(o, "faces");
        if (!cJSON_IsArray(faces)) continue;
        const int nf = cJSON_GetArraySize(faces);
        p.faceCount = static_cast<std::uint32_t>(nf);
        if (nf == 0) continue;
        node.faces = new (std::nothrow) T_FaceBinInfo[static_cast<std::size_t>(nf)]();
        if (!node.faces) return kNoMemory;
        for (int k = 0; k < nf; ++k) {
            cJSON* f = cJSON_GetArrayItem(faces, k);
            T_FaceBinInfo& fb = node.faces[k];
            if (const char* id = memberText(f, "faceId")) copyText(fb.acFaceID, sizeof fb.acFaceID, id);
            else logf("%s cJSON_GetObjectItem faceId fail\n", fn);
            const char* path = memberText(f, "imagePath");
            if (!path || !*path) continue;
            fb.image = new (std::nothrow) std::uint8_t[kMaxImage];
            if (!fb.image) return kNoMemory;
            if (fetch(path, fb.image, fb.imageLen) != 0) {
                fb.imageLen = 0;
                result = kNotRouted;
                break;
            }
        }
    }
    return result;
}

int parseRecordPage(const std::string& body, const PictureFetch& fetch, T_RecordQueryInfo& page, const char* fn) {
    Reply r;
    int code = 0;
    if (!pageEnvelope(body, "record/queryinfo", -1, r, code, fn)) return code;
    int result = r.mapped;
    std::int32_t total = 0, index = 0, size = 0, cur = 0;
    cJSON* records = cJSON_GetObjectItem(r.data, "records");
    if (!readNumber(r.data, "recordTotal", total, fn) || !readNumber(r.data, "pageIndex", index, fn) ||
        !readNumber(r.data, "pageSize", size, fn) || !readNumber(r.data, "curSize", cur, fn) || !cJSON_IsArray(records))
        return kNotRouted;
    page.total = total;
    page.pageIndex = index;
    page.pageSize = size;
    const int n = cJSON_GetArraySize(records);
    page.curSize = n;
    if (n == 0) return result;
    page.ptRecRecordTab = new (std::nothrow) T_RecRecord[static_cast<std::size_t>(n)]();
    if (!page.ptRecRecordTab) return kNotRouted;
    for (int i = 0; i < n; ++i) {
        cJSON* o = cJSON_GetArrayItem(records, i);
        T_RecRecord& rec = page.ptRecRecordTab[i];
        std::int32_t v = 0;
        const char* t;
        if (!readNumber(o, "recordNo", v, fn)) return kNotRouted;
        rec.recordNo = v;
        if (!readNumber(o, "sequence", v, fn)) return kNotRouted;
        if (!(t = readText(o, "personId", fn))) return kNotRouted;
        copyText(rec.personId, sizeof rec.personId, t);
        if (!(t = readText(o, "name", fn))) return kNotRouted;
        nameFromWire(t, rec.name, sizeof rec.name);
        if (!readNumber(o, "personType", v, fn)) return kNotRouted;
        rec.personType = v;
        if (const char* temp = memberText(o, "bodyTemperature")) copyText(rec.bodyTemperature, sizeof rec.bodyTemperature, temp);
        else logf("%s cJSON_GetObjectItem bodyTemperature fail\n", fn);
        if (!(t = readText(o, "time", fn))) return kNotRouted;
        std::uint32_t secs = 0;
        rec.time = parseTimeText(t, secs) ? secs : 0;
        if (!readNumber(o, "score", v, fn)) return kNotRouted;
        rec.score = v;
        if (!readNumber(o, "Result", v, fn)) return kNotRouted;
        rec.result = v;
        struct Pic { const char* name; std::uint8_t** buf; std::uint32_t* len; };
        const Pic pics[] = {{"imagePath", &rec.ptImageBuff, &rec.snapLen}, {"regImgPath", &rec.ptRegImgBuff, &rec.regImageLen}};
        for (const auto& pic : pics) {
            const char* path = memberText(o, pic.name);
            if (!path || !*path) continue;
            *pic.buf = new (std::nothrow) std::uint8_t[kMaxImage];
            if (!*pic.buf) return kNoMemory;
            if (fetch(path, *pic.buf, *pic.len) != 0) {
                *pic.len = 0;
                result = kNotRouted;
            }
        }
        if (!readNumber(o, "recordType", v, fn)) return kNotRouted;
        rec.recordType = v;
        rec.passType = memberInt32(o, "PassType", v) ? v : 0;
    }
    return result;
}

void freePage(T_PersonQueryInfo& page) {
    if (!page.nodes) return;
    for (int i = 0; i < page.curSize; ++i) {
        T_PersonRecordNode& n = page.nodes[i];
        if (!n.faces) continue;
        for (std::uint32_t k = 0; k < n.person.faceCount; ++k) delete[] n.faces[k].image;
        delete[] n.faces;
    }
    delete[] page.nodes;
    page.nodes = nullptr;
}

void freePage(T_RecordQueryInfo& page) {
    if (!page.ptRecRecordTab) return;
    for (int i = 0; i < page.curSize; ++i) {
        delete[] page.ptRecRecordTab[i].ptImageBuff;
        delete[] page.ptRecRecordTab[i].ptRegImgBuff;
    }
    delete[] page.ptRecRecordTab;
    page.ptRecRecordTab = nullptr;
}

int queryPersonCallBack(int handle, DvkPersonPageCallback cb, void* user) {
    if (!cb) return kInvalidParam;
    int code = 0;
    Slot* s = validCtrlConn(handle, code, "Dvk_QueryPersonCallBack");
    if (!s) return code;
    std::lock_guard lock(s->cbLock);
    s->personPageCb = cb;
    s->personPageUser = user;
    return 0;
}

int queryRecordCallBack(int handle, DvkRecordPageCallback cb, void* user) {
    if (!cb) return kInvalidParam;
    int code = 0;
    Slot* s = validCtrlConn(handle, code, "Dvk_QueryRecordCallBack");
    if (!s) return code;
    std::lock_guard lock(s->cbLock);
    s->recordPageCb = cb;
    s->recordPageUser = user;
    return 0;
}

int personGetInfoTotal(int handle, const T_PersonQueryCond* cond) {
    const char* fn = "Dvk_PersonGetInfoTotal";
    if (!personCondOk(cond, fn)) return kInvalidParam;
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    std::int32_t total = 0;
    code = sendQuery(*s, kPersonQueryId, personRequest(*cond, true), "person/getInfoTotal", kNotRouted, total, fn);
    s->personTotal = code == kOk ? total : 0;
    return code;
}

int queryPerson(int handle, const T_PersonQueryCond* cond) {
    const char* fn = "Dvk_QueryPerson";
    if (!personCondOk(cond, fn)) {
        logf("%s QueryPersonParamDetec fail, eCode=%d\n", fn, kInvalidParam);
        return kInvalidParam;
    }
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    const std::string json = personRequest(*cond, false);
    if (s->personTotal == 0 && newerThan1011(s->appVersion)) {
        code = personGetInfoTotal(handle, cond);
        if (code != kOk) {
            logf("%s Dvk_PersonGetInfoTotal eCode=%d\n", fn, code);
            return code;
        }
    }
    {
        std::lock_guard lock(s->requestLock);
        s->personCond = *cond;
    }
    std::int32_t total = 0;
    code = sendQuery(*s, kPersonQueryId, json, "person/query", kNotRouted, total, fn);
    if (code != kOk) logf("%s eCode=%d\n", fn, code);
    return code;
}

int recordGetInfoTotal(int handle, const T_RecordQueryCond* cond) {
    const char* fn = "Dvk_RecordGetInfoTotal";
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    if (!recordCondOk(cond, fn)) return kInvalidParam;
    std::int32_t total = 0;
    code = sendQuery(*s, kRecordQueryId, recordRequest(*cond, true), "record/getInfoTotal", -1, total, fn);
    if (code == kOk) s->recordTotal = total;
    return code;
}

int faceRecordQuery(int handle, const T_RecordQueryCond* cond) {
    const char* fn = "Dvk_FaceRecordQuery";
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    if (!recordCondOk(cond, fn)) return kInvalidParam;
    const std::string json = recordRequest(*cond, false);
    if (s->recordTotal == 0 && newerThan1011(s->appVersion)) {
        code = recordGetInfoTotal(handle, cond);
        if (code != kOk) {
            logf("%s Dvk_RecordGetInfoTotal eCode=%d\n", fn, code);
            return code;
        }
    }
    {
        std::lock_guard lock(s->requestLock);
        s->recordCond = *cond;
    }
    std::int32_t total = 0;
    code = sendQuery(*s, kRecordQueryId, json, "record/query", -1, total, fn);
    if (code != kOk) logf("%s eCode=%d\n", fn, code);
    return code;
}

namespace {

PictureFetch slotFetch(const Slot& s) {
    const std::string ip(s.ip, strnlen(s.ip, sizeof s.ip));
    return [ip](const char* a, std::uint8_t* b, std::uint32_t& l) { return fetchFtpPicture(ip.c_str(), a, b, l); };
}

template <class Query, class Cond>
void followUp(Slot& s, std::atomic<std::int32_t>& total, std::int32_t got, Cond cond, Query query, const char* what) {
    // Remaining after this page; the next page is asked for while any remain.
    const std::int64_t remaining = static_cast<std::int64_t>(total) - got;
    if (remaining <= 0) {
        total = 0;
        return;
    }
    cond.pageIndex += 1;
    for (int i = 0; i < 3; ++i) {
        int r = query(s.index, &cond);
        if (r == 0) return;
        if (r == kBusy) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        else logf("%s %s eCode=%d\n", "DCCSendReportMessByCallBack", what, r);
    }
}

}  // namespace

void handlePersonPage(Slot& s, const Message& m) {
    const char* fn = "DCCSendReportMessByCallBack";
    DvkPersonPageCallback cb;
    void* user;
    {
        std::lock_guard lock(s.cbLock);
        cb = s.personPageCb;
        user = s.personPageUser;
    }
    if (!cb) return;
    T_PersonQueryCond cond;
    {
        std::lock_guard lock(s.requestLock);
        cond = s.personCond;
    }
    T_PersonQueryInfo page{};
    const std::string body(reinterpret_cast<const char*>(m.body()), m.h.paraLen);
    const int code = parsePersonPage(body, cond.pageIndex, slotFetch(s), page, fn);
    if (code == 0) {
        if (s.personTotal != 0) page.total = s.personTotal;
        cb(s.index, &page, user);
    } else {
        logf("%s ParsePersonInfoQueryInfo json fail eCode = %d\n", fn, code);
    }
    const std::int32_t got = page.curSize + (page.pageIndex > 0 ? (page.pageIndex - 1) * static_cast<std::int32_t>(cond.uiPageSize) : 0);
    freePage(page);
    if (code == 0) followUp(s, s.personTotal, got, cond, queryPerson, "Dvk_QueryPerson");
}

void handleRecordPage(Slot& s, const Message& m) {
    const char* fn = "DCCSendReportMessByCallBack";
    DvkRecordPageCallback cb;
    void* user;
    {
        std::lock_guard lock(s.cbLock);
        cb = s.recordPageCb;
        user = s.recordPageUser;
    }
    if (!cb) return;
    T_RecordQueryCond cond;
    {
        std::lock_guard lock(s.requestLock);
        cond = s.recordCond;
    }
    T_RecordQueryInfo page{};
    const std::string body(reinterpret_cast<const char*>(m.body()), m.h.paraLen);
    const int code = parseRecordPage(body, slotFetch(s), page, fn);
    if (code == 0) {
        if (s.recordTotal != 0) page.total = s.recordTotal;
        cb(s.index, &page, user);
    } else {
        logf("%s ParseRecordQueryInfo json fail eCode = %d\n", fn, code);
    }
    // Paging advances by the records actually returned, page after page.
    if (code == 0) {
        if (page.pageIndex <= 1) s.recordsSeen = 0;
        s.recordsSeen += page.curSize;
    }
    const std::int32_t got = s.recordsSeen;
    freePage(page);
    if (code == 0) followUp(s, s.recordTotal, got, cond, faceRecordQuery, "Dvk_FaceRecordQuery");
}

}  // namespace devlink
