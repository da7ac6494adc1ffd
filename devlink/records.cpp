// Pushed records and the exports around them.
#include "records.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "codes.h"
#include "devlink_internal.h"
#include "jsonmsg.h"
#include "logging.h"
#include "textcode.h"

namespace devlink {
namespace {

constexpr std::uint32_t kPushId = 0x30023005;
constexpr std::uint32_t kPushSetId = 0x00023004;
constexpr std::uint32_t kRecordDeleteId = 0x00023002;
constexpr std::uint32_t kSettingId = 0x00023006;

std::uint8_t* newPictureBuffer() { return new (std::nothrow) std::uint8_t[kMaxImage]; }

// Member helpers for the push reader: a missing or mistyped member is missing.
bool needText(cJSON* obj, const char* name, const char*& out, const char* fn) {
    out = memberText(obj, name);
    if (!out) logf("%s cJSON_GetObjectItem %s fail\n", fn, name);
    return out != nullptr;
}

bool needNumber(cJSON* obj, const char* name, double& out, const char* fn) {
    if (memberNumber(obj, name, out)) return true;
    logf("%s cJSON_GetObjectItem %s fail\n", fn, name);
    return false;
}

std::uint8_t low8(double v) { return lowByte(v); }
std::int16_t low16(double v) { return lowWord(v); }

void codedName(const char* utf8, char* field, std::size_t width) { nameFromWire(utf8, field, width); }

// Reads "IdInfo"; 0 or 11 per the rules of the ID part.
int readIdInfo(cJSON* info, int flags, const PictureFetch& fetch, T_RecordPushInfo& rec, const char* fn,
               bool* photoDecides) {
    T_IDCardInfo& id = rec.tIDCardInfo;
    rec.idInfoPresent = 1;
    const char* t = nullptr;
    if (!needText(info, "name", t, fn)) return kNotRouted;
    codedName(t, id.name, sizeof id.name);
    if (!needText(info, "nation", t, fn)) return kNotRouted;
    codedName(t, id.nation, sizeof id.nation);
    bool photo = false;
    const char* photoPath = memberText(info, "photoPath");
    if ((flags & 4) && photoPath && *photoPath) {
        id.ptImageBuff = newPictureBuffer();
        if (!id.ptImageBuff) return kNoMemory;
        photo = fetch(photoPath, id.ptImageBuff, id.photoLen) == 0;
        if (!photo) logf("%s GetFaceImage photoPath fail\n", fn);
    }
    struct Field { const char* name; char* dst; std::size_t width; bool coded; };
    const Field fields[] = {
        {"sex", id.sex, sizeof id.sex, true},
        {"birthday", id.birthday, sizeof id.birthday, false},
        {"usefulLife", id.usefulLife, sizeof id.usefulLife, false},
        {"issuingOrgan", id.issuingOrgan, sizeof id.issuingOrgan, true},
        {"idNum", id.idNum, sizeof id.idNum, false},
        {"address", id.address, sizeof id.address, true},
    };
    for (const auto& f : fields) {
        const char* v = memberText(info, f.name);
        if (!v) {
            if (photo && photoDecides) *photoDecides = true;
            return photo ? 0 : kNotRouted;
        }
        if (f.coded) codedName(v, f.dst, f.width);
        else copyText(f.dst, f.width, v);
    }
    if (const char* v = memberText(info, "createTime")) id.createTime = static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10));
    if (const char* v = memberText(info, "deviceKey")) copyText(id.deviceKey, sizeof id.deviceKey, v);
    if (const char* v = memberText(info, "id")) copyText(id.id, sizeof id.id, v);
    return 0;
}

int fetchInto(int flags, int bit, cJSON* data, const char* member, const PictureFetch& fetch, std::uint8_t*& buf,
              std::uint32_t& len, const char* fn) {
    const char* path = memberText(data, member);
    if (!(flags & bit) || !path || !*path) return 0;
    buf = newPictureBuffer();
    if (!buf) return kNoMemory;
    if (fetch(path, buf, len) != 0) {
        len = 0;
        logf("%s GetFaceImage %s fail\n", fn, member);
    }
    return 0;
}

bool versionBelow(const char* v, const char* ref) { return std::memcmp(v, ref, 6) < 0; }

}  // namespace

std::size_t writeSink(char* data, std::size_t size, std::size_t n, void* user) {
    auto* s = static_cast<Sink*>(user);
    const std::size_t bytes = size * n;
    if (bytes == 0) return 0;
    if (s->tooBig || bytes > kMaxImage - s->len) {
        s->tooBig = true;
        return 0;
    }
    std::memcpy(s->buf + s->len, data, bytes);
    s->len += static_cast<std::uint32_t>(bytes);
    return bytes;
}

// Host part of "ftp://[user[:pass]@]host[:port]/path", as libcurl itself
// reads the address: the host checked is the host a transfer would reach
// (a '#', '?' or '\\' before an '@' does not hide another host).
std::string ftpHost(const char* address) {
    if (!address || std::strncmp(address, "ftp://", 6) != 0) return {};
    CURLU* u = curl_url();
    if (!u) return {};
    std::string host;
    char* scheme = nullptr;
    char* h = nullptr;
    if (curl_url_set(u, CURLUPART_URL, address, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme && std::strcmp(scheme, "ftp") == 0 &&
        curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h)
        host = h;
    curl_free(scheme);
    curl_free(h);
    curl_url_cleanup(u);
    return host;
}

int fetchFtpPicture(const char* ip, const char* address, std::uint8_t* buf, std::uint32_t& len) {
    len = 0;
    if (!address || !buf) {
        logf("%s NULL == pImageFtpPath \n", "GetFaceImage");
        return kInvalidParam;
    }
    const std::string host = ftpHost(address);
    if (host.empty() || !ip || host != ip) {
        logf("%s refused address %s (terminal %s)\n", "GetFaceImage", address, ip ? ip : "");
        return kInvalidParam;
    }
    CURL* curl = curl_easy_init();
    if (!curl) return kRecvFailed;
    Sink sink{buf};
    const auto t0 = std::chrono::steady_clock::now();
    curl_easy_setopt(curl, CURLOPT_URL, address);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeSink);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    logf("%s %s %lld ms\n", "GetFaceImage", address,
         static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count()));
    if (sink.tooBig) {
        logf("%s  image too big\n", "GetFaceImage");
        return kNotRouted;
    }
    if (rc != CURLE_OK) return kRecvFailed;
    len = sink.len;
    return kOk;
}

int parsePush(const std::string& body, int flags, const PictureFetch& fetch, T_RecordPushInfo& rec,
              T_RecordPushRsp& rsp, const char* fn, bool* photoDecides) {
    JsonPtr root(cJSON_ParseWithLength(body.data(), body.size()), cJSON_Delete);
    if (!root || !cJSON_IsObject(root.get())) return -1;
    const char* msg = memberText(root.get(), "message");
    if (!msg || std::strcmp(msg, "record/push") != 0) return kNotRouted;
    cJSON* data = cJSON_GetObjectItem(root.get(), "data");
    if (!cJSON_IsObject(data)) {
        // An empty record is no pass: refused, not delivered.
        logf("%s record/push without data\n", fn);
        return kNotRouted;
    }
    const char* t = nullptr;
    double v = 0;
    if (!needText(data, "personId", t, fn)) return kNotRouted;
    copyText(rec.personId, sizeof rec.personId, t);
    copyText(rsp.personId, sizeof rsp.personId, t);
    if (!needText(data, "name", t, fn)) return kNotRouted;
    codedName(t, rec.acName, sizeof rec.acName);
    copyText(rsp.name, sizeof rsp.name, t);
    if (!needNumber(data, "personType", v, fn)) return kNotRouted;
    rec.ucPersonType = low8(v);
    if (!needText(data, "icNum", t, fn)) return kNotRouted;
    copyText(rec.icNum, sizeof rec.icNum, t);
    if (!needText(data, "idNum", t, fn)) return kNotRouted;
    copyText(rec.idNum, sizeof rec.idNum, t);
    if (!needText(data, "time", t, fn)) return kNotRouted;
    copyText(rec.acSnapTime, sizeof rec.acSnapTime, t);
    copyText(rsp.time, sizeof rsp.time, t);
    struct Byte { const char* name; std::uint8_t* dst; };
    const Byte bytes[] = {{"score", &rec.score}, {"result", &rec.result}, {"recordType", &rec.recordType},
                          {"PassType", &rec.passType}, {"PassDirection", &rec.passDirection}};
    for (const auto& b : bytes) {
        if (!needNumber(data, b.name, v, fn)) return kNotRouted;
        *b.dst = low8(v);
    }
    struct Edge { const char* name; std::int16_t* dst; };
    const Edge edges[] = {{"SnapLeft", &rec.snapLeft}, {"SnapTop", &rec.snapTop}, {"SnapRight", &rec.snapRight}};
    for (const auto& e : edges) {
        if (!needNumber(data, e.name, v, fn)) return kNotRouted;
        *e.dst = low16(v);
    }
    if (memberNumber(data, "SnapBottom", v)) rec.snapBottom = low16(v);
    if (const char* temp = memberText(data, "bodyTemperature")) copyText(rec.bodyTemperature, sizeof rec.bodyTemperature, temp);
    else logf("%s cJSON_GetObjectItem bodyTemperature fail\n", fn);
    if (!needNumber(data, "isFirstPush", v, fn)) return kNotRouted;
    long long first = 0;
    rsp.isFirstPush = wholeInRange(v, INT32_MIN, UINT32_MAX, first) ? static_cast<std::uint32_t>(first) : 0;
    rec.isFirstPush = v == 1 ? 1 : 0;
    if (!needText(data, "SnapFlag", t, fn)) return kNotRouted;
    copyText(rsp.snapFlag, sizeof rsp.snapFlag, t);
    int code = fetchInto(flags, 1, data, "imagePath", fetch, rec.ptImageBuff, rec.snapLen, fn);
    if (code == 0) code = fetchInto(flags, 2, data, "regImgPath", fetch, rec.ptRegImageBuff, rec.regImageLen, fn);
    if (code != 0) return code;
    cJSON* info = cJSON_GetObjectItem(data, "IdInfo");
    if (cJSON_IsObject(info)) return readIdInfo(info, flags, fetch, rec, fn, photoDecides);
    return 0;
}

void freePushPictures(T_RecordPushInfo& rec) {
    delete[] rec.ptImageBuff;
    delete[] rec.ptRegImageBuff;
    delete[] rec.tIDCardInfo.ptImageBuff;
    rec.ptImageBuff = rec.ptRegImageBuff = rec.tIDCardInfo.ptImageBuff = nullptr;
}

PictureFetcher::PictureFetcher() {
    CURLM* m = curl_multi_init();
    if (m) {
        curl_multi_setopt(m, CURLMOPT_MAX_HOST_CONNECTIONS, kParallel);
        curl_multi_setopt(m, CURLMOPT_MAXCONNECTS, kParallel);
    }
    multi_ = m;
}

PictureFetcher::~PictureFetcher() {
    for (void* e : idle_) curl_easy_cleanup(static_cast<CURL*>(e));
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void PictureFetcher::fetch(const char* ip, std::vector<PictureFetchJob>& requests) {
    CURLM* multi = static_cast<CURLM*>(multi_);
    struct Transfer {
        PictureFetchJob* req;
        CURL* easy;
        Sink sink;
        std::chrono::steady_clock::time_point start;
    };
    std::vector<Transfer> running;
    running.reserve(requests.size());
    for (PictureFetchJob& r : requests) {
        *r.len = 0;
        const std::string host = ftpHost(r.address.c_str());
        if (host.empty() || !ip || host != ip) {
            logf("%s refused address %s (terminal %s)\n", "GetFaceImage", r.address.c_str(), ip ? ip : "");
            r.result = kInvalidParam;
            continue;
        }
        CURL* easy = nullptr;
        if (!idle_.empty()) {
            easy = static_cast<CURL*>(idle_.back());
            idle_.pop_back();
            curl_easy_reset(easy);
        } else {
            easy = curl_easy_init();
        }
        if (!easy || !multi) {
            if (easy) idle_.push_back(easy);
            r.result = fetchFtpPicture(ip, r.address.c_str(), r.buf, *r.len);
            continue;
        }
        r.result = kRecvFailed;  // until the transfer is seen complete
        running.push_back({&r, easy, Sink{r.buf}, std::chrono::steady_clock::now()});
    }
    for (Transfer& t : running) {
        curl_easy_setopt(t.easy, CURLOPT_URL, t.req->address.c_str());
        curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(t.easy, CURLOPT_TIMEOUT, 10L);
        curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(t.easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
        curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, writeSink);
        curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t.sink);
        curl_easy_setopt(t.easy, CURLOPT_PRIVATE, &t);
        curl_multi_add_handle(multi, t.easy);
    }
    int still = static_cast<int>(running.size());
    while (still > 0) {
        if (curl_multi_perform(multi, &still) != CURLM_OK) break;
        int msgs = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &msgs)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            if (!t) continue;
            const CURLcode rc = msg->data.result;
            logf("%s %s %lld ms\n", "GetFaceImage", t->req->address.c_str(),
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - t->start)
                                            .count()));
            if (t->sink.tooBig) {
                logf("%s  image too big\n", "GetFaceImage");
                t->req->result = kNotRouted;
            } else if (rc != CURLE_OK) {
                t->req->result = kRecvFailed;
            } else {
                *t->req->len = t->sink.len;
                t->req->result = kOk;
            }
        }
        if (still > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    for (Transfer& t : running) {
        curl_multi_remove_handle(multi, t.easy);
        idle_.push_back(t.easy);
    }
}

void handlePushes(Slot& s, std::vector<Message>& pushes, PictureFetcher& fetcher) {
    const char* fn = "DCCSendReportMessByCallBack";
    DvkRecordPushCallback cb;
    void* user;
    int flags;
    {
        std::lock_guard lock(s.cbLock);
        cb = s.pushCb;
        user = s.pushUser;
        flags = s.pushFlags;
    }
    if (!cb) return;
    struct Pending {
        std::unique_ptr<T_RecordPushInfo> rec = std::make_unique<T_RecordPushInfo>();
        T_RecordPushRsp rsp{};
        int code = 0;
        bool photoDecides = false;
        std::size_t idPhoto = SIZE_MAX;  // index of its ID-card photo request
    };
    std::vector<Pending> recs(pushes.size());
    std::vector<PictureFetchJob> requests;
    for (std::size_t i = 0; i < pushes.size(); ++i) {
        Pending& p = recs[i];
        const Message& m = pushes[i];
        const std::string body(reinterpret_cast<const char*>(m.body()), m.h.paraLen);
        // Picture addresses are collected here and fetched together below.
        PictureFetch later = [&, i](const char* a, std::uint8_t* b, std::uint32_t& l) {
            if (b == recs[i].rec->tIDCardInfo.ptImageBuff) recs[i].idPhoto = requests.size();
            requests.push_back({a, b, &l, 0});
            return 0;
        };
        p.code = parsePush(body, flags, later, *p.rec, p.rsp, fn, &p.photoDecides);
    }
    if (!requests.empty()) {
        const std::string ip(s.ip, strnlen(s.ip, sizeof s.ip));
        fetcher.fetch(ip.c_str(), requests);
        for (const PictureFetchJob& r : requests)
            if (r.result != 0) logf("%s GetFaceImage %s fail\n", fn, r.address.c_str());
    }
    const bool appAcks = (flags & DVK_PUSH_ACK_BY_APP) != 0;
    for (Pending& p : recs) {
        if (p.code == 0 && p.photoDecides && p.idPhoto < requests.size() && requests[p.idPhoto].result != 0)
            p.code = kNotRouted;
        if (p.code != 0) {
            logf("%s ParseRegImageRecvNew json fail eCode = %d\n", fn, p.code);
            freePushPictures(*p.rec);
            continue;
        }
        T_RecordPushInfo& rec = *p.rec;
        const bool ackWanted = s.ucRegState == 1 || !versionBelow("1.0.3", s.protocolVersion);
        if (appAcks) {
            rec.ackWanted = ackWanted ? 1 : 0;
            rec.ack = p.rsp;
        }
        // Every readable push is delivered, first pushes of older terminals too.
        logf("%s ip=%s name=%.20s time=%.20s score=%d result=%d first=%d\n", fn, s.ipCopy, rec.acName,
             rec.acSnapTime, rec.score, rec.result, rec.isFirstPush);
        cb(s.index, &rec, user);
        if (ackWanted && !appAcks) {
            for (int i = 0; i < 3; ++i) {
                int r = resultRecordPush(s.index, &p.rsp);
                if (r == 0) break;
                logf("%s Dvk_ResultRecordPush eCode=%d\n", fn, r);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        freePushPictures(rec);
    }
}

int regImageRecvNew(int handle, DvkRecordPushCallback cb, int flags, void* user) {
    const char* fn = "Dvk_RegImageRecvNew";
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return kNoObject;
    std::lock_guard lock(s->cbLock);
    if (s->pushCb) {
        if (cb) {
            logf("%s Duplicate registration eCode=%d\n", fn, 0);
        } else {
            s->pushCb = nullptr;
            s->pushFlags = 0;
            s->pushUser = nullptr;
            logf("%s Cancel registration eCode=%d\n", fn, 0);
        }
        return 0;
    }
    if (!cb) return kInvalidParam;
    s->pushCb = cb;
    s->pushFlags = flags;
    s->pushUser = user;
    return 0;
}

int parseOffLineReply(const std::string& reply, int regState, bool& accepted, const char* fn) {
    accepted = false;
    JsonPtr root(cJSON_ParseWithLength(reply.data(), reply.size()), cJSON_Delete);
    double result = 0;
    const char* msg = root ? memberText(root.get(), "message") : nullptr;
    const char* desc = root ? memberText(root.get(), "desc") : nullptr;
    cJSON* d = root ? cJSON_GetObjectItem(root.get(), "data") : nullptr;
    if (!root) return -1;
    if (!msg || std::strcmp(msg, "record/pushSet") != 0) return kNotRouted;
    if (!memberNumber(root.get(), "result", result) || !desc) return kNotRouted;
    if (std::strcmp(desc, "Success") != 0) return kBusy;
    int code = mapDeviceResult(result);
    double action = 0;
    bool haveAction = true;
    if (cJSON_IsObject(d)) {
        if (!memberNumber(d, "action", action)) {
            logf("%s cJSON_GetObjectItem data action fail\n", fn);
            code = kBusy;
            haveAction = false;
        }
    }
    if (code == 0 && haveAction) {
        long long a = 0;
        if (wholeInRange(action, INT32_MIN, INT32_MAX, a) && a == regState) accepted = true;
        else code = kBusy;
    }
    return code;
}

int regOffLineClient(int handle, const T_OffLineClient* client) {
    const char* fn = "Dvk_RegOffLineClient";
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    if (!client || client->ucRegState > 1) {
        logf("%s parameter valid check fail, eCode=%d\n", fn, kInvalidParam);
        return kInvalidParam;
    }
    cJSON* data = cJSON_CreateObject();
    cJSON_AddNumberToObject(data, "action", client->ucRegState);
    const std::string json = envelope("record/pushSet", data);
    std::string reply;
    code = jsonExchange(*s, kPushSetId, json, false, reply, fn);
    if (code == kOk) {
        bool accepted = false;
        code = parseOffLineReply(reply, client->ucRegState, accepted, fn);
        if (accepted) s->ucRegState = client->ucRegState;
    }
    logf("%s ucRegState=%d eCode=%d\n", fn, client->ucRegState, code);
    return code;
}

int resultRecordPush(int handle, const T_RecordPushRsp* rsp) {
    const char* fn = "Dvk_ResultRecordPush";
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    if (!rsp) return kInvalidParam;
    if (!s->tx) return kInvalidParam;
    JsonPtr root = newObject();
    cJSON_AddStringToObject(root.get(), "message", "record/push");
    cJSON_AddNumberToObject(root.get(), "result", 0);
    cJSON_AddStringToObject(root.get(), "desc", "Success");
    cJSON* data = cJSON_AddObjectToObject(root.get(), "data");
    auto text = [](const char* f, std::size_t w) { return std::string(f, strnlen(f, w)); };
    cJSON_AddStringToObject(data, "personId", text(rsp->personId, sizeof rsp->personId).c_str());
    cJSON_AddStringToObject(data, "name", text(rsp->name, sizeof rsp->name).c_str());
    cJSON_AddStringToObject(data, "time", text(rsp->time, sizeof rsp->time).c_str());
    cJSON_AddNumberToObject(data, "isFirstPush", rsp->isFirstPush);
    cJSON_AddStringToObject(data, "SnapFlag", text(rsp->snapFlag, sizeof rsp->snapFlag).c_str());
    char* printed = cJSON_PrintUnformatted(root.get());
    if (!printed) return 24;
    const std::string json(printed);
    cJSON_free(printed);
    if (json.size() > kInlineBody) return 24;
    // One-way: sent at once under the slot's send lock, so that an
    // acknowledgement never waits behind an exchange of the control thread.
    Message m;
    m.set(1, kPushId, json.data(), static_cast<std::uint32_t>(json.size()), 1);
    std::lock_guard lock(s->linkLock);
    return sendMsg(s, s->ctlFd, m) == kOk ? kOk : kNotConnected;
}

int recordDelete(int handle, std::uint32_t time, std::int32_t* count) {
    const char* fn = "Dvk_RecordDelete";
    if (time == 0) {
        logf("%s Inputparam fail\n", fn);
        return kInvalidParam;
    }
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    cJSON* data = cJSON_CreateObject();
    cJSON_AddStringToObject(data, "time", timeText(time).c_str());
    std::string reply;
    code = jsonExchange(*s, kRecordDeleteId, envelope("record/delete", data), false, reply, fn);
    if (code != kOk) return code;
    return parseRecordDelete(reply, count, fn);
}

int parseRecordDelete(const std::string& reply, std::int32_t* count, const char* fn) {
    Reply r;
    int code = 0;
    if (!readReply(reply, "record/delete", -1, true, r, code, fn)) return code;
    std::int32_t n = 0;
    if (count && memberInt32(r.data, "delNum", n)) *count = n;
    return r.mapped;
}

int parsePlatform(const std::string& reply, const char* message, bool stopOnResult, T_DevPlatform& out, const char* fn) {
    JsonPtr root(cJSON_ParseWithLength(reply.data(), reply.size()), cJSON_Delete);
    if (!root || !cJSON_IsObject(root.get())) return -1;
    const char* msg = memberText(root.get(), "message");
    if (!msg || std::strcmp(msg, message) != 0) return kNotRouted;
    const char* desc = memberText(root.get(), "desc");
    if (!desc) return kNotRouted;
    if (std::strcmp(desc, "Success") != 0) logf("%s cJSON_GetObjectItem desc %s\n", fn, desc);
    double result = 0;
    if (!memberNumber(root.get(), "result", result)) return kNotRouted;
    const int mapped = mapDeviceResult(result);
    if (mapped != 0 && stopOnResult) return mapped;
    cJSON* d = cJSON_GetObjectItem(root.get(), "data");
    if (!cJSON_IsObject(d)) return kNotRouted;
    T_DevPlatform p{};
    const char* t;
    if (!(t = memberText(d, "projectId"))) return kNotRouted;
    copyText(p.projectId, sizeof p.projectId, t);
    if (!(t = memberText(d, "username"))) return kNotRouted;
    copyText(p.userName, sizeof p.userName, t);
    if (!(t = memberText(d, "password"))) return kNotRouted;
    copyText(p.password, sizeof p.password, t);
    if (!(t = memberText(d, "serverHost"))) return kNotRouted;
    copyText(p.serverHost, sizeof p.serverHost, t);
    if (!memberUInt32(d, "serverPort", p.serverPort)) return kNotRouted;
    out = p;
    return mapped;
}


int devPlatform(int handle, const T_DevPlatform* platform) {
    const char* fn = "Dvk_DevPlatform";
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    if (!platform) return kInvalidParam;
    auto text = [](const char* f, std::size_t w) { return std::string(f, strnlen(f, w)); };
    cJSON* data = cJSON_CreateObject();
    cJSON_AddStringToObject(data, "projectId", text(platform->projectId, sizeof platform->projectId).c_str());
    cJSON_AddStringToObject(data, "username", text(platform->userName, sizeof platform->userName).c_str());
    cJSON_AddStringToObject(data, "password", text(platform->password, sizeof platform->password).c_str());
    cJSON_AddStringToObject(data, "serverHost", text(platform->serverHost, sizeof platform->serverHost).c_str());
    cJSON_AddNumberToObject(data, "serverPort", platform->serverPort);
    std::string reply;
    code = jsonExchange(*s, kSettingId, envelope("setting/write", data), false, reply, fn);
    if (code != kOk) return code;
    T_DevPlatform back{};
    code = parsePlatform(reply, "setting/write", false, back, fn);
    if (code == 0 && text(back.projectId, sizeof back.projectId) != text(platform->projectId, sizeof platform->projectId)) {
        logf("%s Setting Write result strcmp param fail\n", fn);
        code = kNotRouted;
    }
    return code;
}

int queryDevPlatform(int handle, T_DevPlatform* platform) {
    const char* fn = "Dvk_QueryDevPlatform";
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    if (!platform) return kInvalidParam;
    std::string reply;
    code = jsonExchange(*s, kSettingId, R"({"message":"setting/read"})", false, reply, fn);
    if (code != kOk) return code;
    std::memset(platform, 0, sizeof *platform);
    return parsePlatform(reply, "setting/read", true, *platform, fn);
}

void startReRegistration(Slot& s) {
    if (s.regTask.joinable()) s.regTask.join();
    const int fd = s.ctlFd;
    s.regTask = std::thread([&s, fd] {
        for (int attempt = 0; attempt < 15; ++attempt) {
            if (!s.enabled || s.ctrlStop || s.ctlFd != fd) return;
            T_OffLineClient c{};
            c.ucRegState = 1;
            if (regOffLineClient(s.index, &c) == 0) return;
            for (int step = 0; step < 30; ++step) {
                if (!s.enabled || s.ctrlStop || s.ctrlState != 2 || s.ctlFd != fd) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    });
}

}  // namespace devlink
