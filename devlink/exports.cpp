// Every extern "C" export of the library. Each body is one guarded call:
// no exception leaves the library.
#include <curl/curl.h>
#include <sys/statvfs.h>

#include <filesystem>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "catalogue.h"
#include "devlink_internal.h"
#include "logging.h"
#include "members.h"
#include "persons.h"
#include "faces.h"
#include "pages.h"
#include "pictures.h"
#include "records.h"
#include "video.h"
#include "devsearch.h"
#include "filetransfer.h"
#include "settings_ext.h"
#include "textcode.h"

using namespace devlink;

static_assert(sizeof(DvkNetRecord) == 40 && offsetof(DvkNetRecord, ip) == 4 && offsetof(DvkNetRecord, dns2) == 20);
static_assert(sizeof(DvkMacRecord) == 10 && offsetof(DvkMacRecord, mac) == 4);
static_assert(sizeof(DvkTimeRecord) == 12 && offsetof(DvkTimeRecord, month) == 2 &&
              offsetof(DvkTimeRecord, timeZone) == 9);
static_assert(sizeof(DvkSntpRecord) == 70 && offsetof(DvkSntpRecord, server) == 4 &&
              offsetof(DvkSntpRecord, interval) == 68);
static_assert(sizeof(DvkRebootTimeRecord) == 8 && offsetof(DvkRebootTimeRecord, timeOfDay) == 4);
static_assert(sizeof(DvkLoginChangeRecord) == 136 && offsetof(DvkLoginChangeRecord, oldPassword) == 32 &&
              offsetof(DvkLoginChangeRecord, newUser) == 68 && offsetof(DvkLoginChangeRecord, newPassword) == 100);
static_assert(sizeof(DvkDevInfoRecord) == 276 && offsetof(DvkDevInfoRecord, text16) == 16 &&
              offsetof(DvkDevInfoRecord, text80) == 80 && offsetof(DvkDevInfoRecord, text96) == 96 &&
              offsetof(DvkDevInfoRecord, text160) == 160 && offsetof(DvkDevInfoRecord, direction) == 176 &&
              offsetof(DvkDevInfoRecord, text244) == 244);
static_assert(sizeof(DvkVersionRecord) == 516 && offsetof(DvkVersionRecord, app) == 128 &&
              offsetof(DvkVersionRecord, protocol) == 208 && offsetof(DvkVersionRecord, hardware) == 256 &&
              offsetof(DvkVersionRecord, serial) == 384 && offsetof(DvkVersionRecord, value448) == 448);
static_assert(sizeof(DvkLogCountQuery) == 20 && sizeof(DvkLogCountResult) == 24);
static_assert(sizeof(DvkLogPageQuery) == 24 && sizeof(DvkLogPageResult) == 292 &&
              offsetof(DvkLogPageResult, tail) == 280);
static_assert(sizeof(DvkTcpClientEntry) == 24 && sizeof(DvkTcpClientInfo) == 120 &&
              offsetof(DvkTcpClientEntry, half) == 4);
static_assert(sizeof(DvkWirelessRecord) == 144 && offsetof(DvkWirelessRecord, words) == 132);
static_assert(sizeof(DvkCloudRecord) == 204 && sizeof(DvkHttpAppidRecord) == 320);
static_assert(sizeof(DvkHttpPushRecord) == 540 && offsetof(DvkHttpPushRecord, v2) == 2 &&
              offsetof(DvkHttpPushRecord, v20) == 20 && offsetof(DvkHttpPushRecord, v22) == 22);
static_assert(sizeof(DvkProduceDateRecord) == 68 && sizeof(DvkHardInfoRecord) == 84);
static_assert(sizeof(T_PersonInfo) == 364 && offsetof(T_PersonInfo, acNeam) == 36 && offsetof(T_PersonInfo, type) == 56 &&
              offsetof(T_PersonInfo, icNum) == 60 && offsetof(T_PersonInfo, idNum) == 64 &&
              offsetof(T_PersonInfo, startTime) == 96 && offsetof(T_PersonInfo, expireTime) == 100 &&
              offsetof(T_PersonInfo, periods) == 104 && offsetof(T_PersonInfo, passWeek) == 119 &&
              offsetof(T_PersonInfo, reserved) == 120 && offsetof(T_PersonInfo, faceCount) == 360);
// The image pointer is pointer-sized: 80 bytes on a 64-bit build.
static_assert(offsetof(T_FaceBinInfo, imageLen) == 36 && offsetof(T_FaceBinInfo, image) == 40 &&
              sizeof(T_FaceBinInfo) == 40 + sizeof(void*) + 32);
static_assert(offsetof(T_FacePathInfo, acImagePath) == 36);
static_assert(offsetof(T_IDCardInfo, nation) == 20 && offsetof(T_IDCardInfo, sex) == 31 &&
              offsetof(T_IDCardInfo, birthday) == 35 && offsetof(T_IDCardInfo, usefulLife) == 47 &&
              offsetof(T_IDCardInfo, issuingOrgan) == 69 && offsetof(T_IDCardInfo, idNum) == 115 &&
              offsetof(T_IDCardInfo, address) == 135 && offsetof(T_IDCardInfo, createTime) == 244 &&
              offsetof(T_IDCardInfo, deviceKey) == 248 && offsetof(T_IDCardInfo, id) == 312 &&
              offsetof(T_IDCardInfo, photoLen) == 344 && offsetof(T_IDCardInfo, ptImageBuff) == 352 &&
              sizeof(T_IDCardInfo) == 432);
static_assert(sizeof(T_RecordPushInfo) == 1792 && offsetof(T_RecordPushInfo, snapLeft) == 4 &&
              offsetof(T_RecordPushInfo, snapBottom) == 10 && offsetof(T_RecordPushInfo, personId) == 12 &&
              offsetof(T_RecordPushInfo, acName) == 48 && offsetof(T_RecordPushInfo, icNum) == 68 &&
              offsetof(T_RecordPushInfo, idNum) == 84 && offsetof(T_RecordPushInfo, acSnapTime) == 104 &&
              offsetof(T_RecordPushInfo, ucPersonType) == 124 && offsetof(T_RecordPushInfo, passType) == 128 &&
              offsetof(T_RecordPushInfo, snapLen) == 132 && offsetof(T_RecordPushInfo, ptImageBuff) == 136 &&
              offsetof(T_RecordPushInfo, regImageLen) == 144 && offsetof(T_RecordPushInfo, ptRegImageBuff) == 152 &&
              offsetof(T_RecordPushInfo, idInfoPresent) == 160 && offsetof(T_RecordPushInfo, recordType) == 161 &&
              offsetof(T_RecordPushInfo, tIDCardInfo) == 168 &&
              offsetof(T_RecordPushInfo, bodyTemperature) == 1280 && offsetof(T_RecordPushInfo, isFirstPush) == 1288 &&
              offsetof(T_RecordPushInfo, ackWanted) == 1289 && offsetof(T_RecordPushInfo, ack) == 1296);
static_assert(sizeof(T_RecordPushRsp) == 240 && offsetof(T_RecordPushRsp, snapFlag) == 76 &&
              offsetof(T_RecordPushRsp, isFirstPush) == 108);
static_assert(sizeof(T_OffLineClient) == 32);
static_assert(sizeof(PictureInfo) == 356 && offsetof(PictureInfo, text164) == 12 && offsetof(PictureInfo, name) == 48 &&
              offsetof(PictureInfo, timeText) == 68 && offsetof(PictureInfo, matchKey) == 88 &&
              offsetof(PictureInfo, bytes236) == 92 && offsetof(PictureInfo, bytes200) == 95 &&
              offsetof(PictureInfo, text92) == 100 && offsetof(PictureInfo, text76) == 132 &&
              offsetof(PictureInfo, text128) == 148 && offsetof(PictureInfo, text144) == 164);
static_assert(sizeof(DvkSnapRequest) == 8 && offsetof(DvkSnapRequest, kind) == 4);
static_assert(offsetof(T_FaceRegByBin, acFaceID) == 36 && offsetof(T_FaceRegByBin, imageLen) == 72 &&
              offsetof(T_FaceRegByBin, image) == 80);
static_assert(offsetof(T_FaceRegByPath, acImagePath) == 72 && offsetof(T_FaceQueryRsp, faces) == 40);
static_assert(sizeof(T_PersonQueryCond) == 164 && offsetof(T_PersonQueryCond, conditionFlag) == 20 &&
              offsetof(T_PersonQueryCond, personId) == 24 && offsetof(T_PersonQueryCond, name) == 60 &&
              offsetof(T_PersonQueryCond, icNum) == 80 && offsetof(T_PersonQueryCond, time1End) == 96);
static_assert(sizeof(T_RecordQueryCond) == 136 && offsetof(T_RecordQueryCond, personId) == 20 &&
              offsetof(T_RecordQueryCond, name) == 56 && offsetof(T_RecordQueryCond, icNum) == 76 &&
              offsetof(T_RecordQueryCond, scoreMax) == 92);
// Pointer-bearing page records: pointer-sized fields, later fields moved.
static_assert(offsetof(T_PersonRecordNode, person) == 4 && offsetof(T_PersonRecordNode, faces) == 368);
static_assert(offsetof(T_PersonQueryInfo, nodes) == 16 && offsetof(T_RecordQueryInfo, ptRecRecordTab) == 16);
static_assert(offsetof(T_RecRecord, personType) == 60 && offsetof(T_RecRecord, snapLen) == 80 &&
              offsetof(T_RecRecord, ptImageBuff) == 88 && offsetof(T_RecRecord, ptRegImgBuff) == 104);
static_assert(sizeof(T_DevPlatform) == 1328 && offsetof(T_DevPlatform, serverPort) == 324);

namespace {

constexpr const char* kSdkVersion = "SDK_5.0.0.7 build_Beta_20200422_0930";

template <class F>
int guarded(F&& f) {
    try {
        return f();
    } catch (...) {
        return kNoMemory;
    }
}

// Slot check of the video exports: handle 0..31 and the slot enabled.
int videoSlot(int handle) {
    if (static_cast<unsigned>(handle) >= kSlotCount || !lib().slots[handle].enabled) return -1;
    return lib().slots[handle].playHandle;
}

bool diskLow(const char* path) {
    struct statvfs vfs{};
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return statvfs(parent.empty() ? "." : parent.c_str(), &vfs) == 0 &&
           static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize / 1024 < 2048;
}

}  // namespace

extern "C" {

DVK_API int Dvk_Init(void) {
    return guarded([] {
        Library& l = lib();
        if (l.initialized) {
            logf("Dvk_Init already start\n");
            return static_cast<int>(kBusy);
        }
        int r = Play_Init();
        if (r != 0) {
            logf("%s Play_Init fail\n", "Dvk_Init");
            return r;
        }
        for (int i = 0; i < kSlotCount; ++i) resetSlot(l.slots[i], i);
        if (const char* env = std::getenv("DEVLINKA_PICTURE_PORT")) {
            long v = std::strtol(env, nullptr, 10);
            if (v > 0 && v < 65536) l.picturePortFirst = static_cast<std::uint16_t>(v);
        }
        l.nextPicturePort = l.picturePortFirst;
        l.initialized = 1;
        logf("%s:CUR=%X, SdkVersion=%s, eCode=%d\n", "Dvk_Init", 0, kSdkVersion, 0);
        curl_global_init(CURL_GLOBAL_ALL);
        return 0;
    });
}

DVK_API int Dvk_UNinit(void) {
    return guarded([] {
        Library& l = lib();
        if (!l.initialized) {
            logf("%s SDK not Init\n", "Dvk_UNinit");
            return 0;
        }
        for (auto& s : l.slots) {
            if (s.enabled && s.linkStarted) signalStop(s);
        }
        for (auto& s : l.slots) {
            if (s.enabled) {
                releaseSlot(s);
                s.enabled = 0;
            }
        }
        l.timer.stop();
        l.initialized = 0;
        Play_UnInit();
        curl_global_cleanup();
        logf("%s\n", "Dvk_UNinit");
        return 0;
    });
}

DVK_API int Dvk_GetSdkVersion(char* buf, int* len) {
    return guarded([&] {
        if (!buf || !len || *len <= 0) {
            logf("%s parameter invalid\n", "Dvk_GetSdkVersion");
            return static_cast<int>(kInvalidParam);
        }
        const int textLen = static_cast<int>(std::strlen(kSdkVersion));
        if (textLen < *len) *len = textLen + 1;
        std::memcpy(buf, kSdkVersion, static_cast<std::size_t>(std::min(*len, textLen + 1)));
        logf("%s:SdkVersion=%s, eCode=%d\n", "Dvk_GetSdkVersion", kSdkVersion, 0);
        return 0;
    });
}

DVK_API int Dvk_AddCamera(const char* ip) {
    return guarded([&] {
        Library& l = lib();
        if (!l.initialized || !ip) return -1;
        std::lock_guard lock(l.addLock);
        int play = Play_AddCamera(ip);
        if (play == -1) {
            logf("%s: Play_AddCamera %s fail, niHandle=%d\n", "Dvk_AddCamera", ip, -1);
            return -1;
        }
        Slot* s = allocSlot();
        if (!s) {
            logf("%s DCAllocManageItem fail\n", "Dvk_AddCamera");
            Play_DelCamera(play);
            return -1;
        }
        s->playHandle = play;
        std::memset(s->ip, 0, sizeof s->ip);
        std::memcpy(s->ip, ip, strnlen(ip, sizeof s->ip - 1));
        logf("%s:ip=%s %s, niHandle=%d\n", "Dvk_AddCamera", ip, "ok", s->index);
        return s->index;
    });
}

DVK_API int Dvk_DelCamera(int handle) {
    return guarded([&] {
        if (static_cast<unsigned>(handle) >= kSlotCount) {
            logf("%s: invalid tHandle=%d, eCode=%d\n", "Dvk_DelCamera", handle, kInvalidHandle);
            return static_cast<int>(kInvalidHandle);
        }
        Slot& s = lib().slots[handle];
        int r = Play_DelCamera(s.playHandle);
        if (r != 0) {
            logf("%s Play_DelCamera fail, eCode=%d\n", "Dvk_DelCamera", r);
            return r;
        }
        if (s.enabled) {
            releaseSlot(s);
            s.enabled = 0;
            s.ctrlState = 0;
        }
        logf("%s:tHandle=%d, eCode=%d\n", "Dvk_DelCamera", handle, 0);
        return 0;
    });
}

DVK_API int Dvk_EnableLog(int enable) {
    return guarded([&] {
        logf("%s:Enable=%d\n", "Dvk_EnableLog", enable);
        EnableLog(enable != 0 ? 1 : 0);
        return 0;
    });
}

DVK_API int Dvk_SetLogSize(int size) {
    return guarded([&] {
        logf("%s:Size=%d\n", "Dvk_SetLogSize", size);
        SetLogMaxSize(size);
        return 0;
    });
}

DVK_API int Dvk_Log(const char* fmt, ...) {
    if (!fmt) return 0;
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return guarded([&] {
        Log(buf);
        return 0;
    });
}

DVK_API int Dvk_SetSdkParam(const void* block) {
    return guarded([&] {
        if (!block) return static_cast<int>(kInvalidParam);
        Library& l = lib();
        std::memcpy(l.sdkParam, block, sizeof l.sdkParam);
        logf("%s Coding=%d\n", "Dvk_SetSdkParam", l.sdkParam[0]);
        setCodingSwitch(l.sdkParam[0]);
        return 0;
    });
}

DVK_API int Dvk_ConnCamera(int handle, int port, int timeoutSec) {
    return guarded([&] { return connCamera(handle, port, timeoutSec, "Dvk_ConnCamera"); });
}

DVK_API int Dvk_ConnCamera2(int handle, int port, int timeoutSec) {
    return guarded([&] { return connCamera(handle, port, timeoutSec, "Dvk_ConnCamera2"); });
}

DVK_API int Dvk_ConnCameraEx(int handle, int port, int timeoutSec, const char* user, const char* password) {
    return guarded([&] { return connCameraEx(handle, port, timeoutSec, user, password); });
}

DVK_API int Dvk_DisConnCamera(int handle) {
    return guarded([&] { return disConnCamera(handle); });
}

DVK_API int Dvk_QueryConnState(int handle) {
    return guarded([&] { return queryConnState(handle); });
}

DVK_API int Dvk_RegReportMessEx(int handle, DvkReportCallback cb, void* user) {
    return guarded([&] {
        if (!cb) return static_cast<int>(kInvalidParam);
        int code = 0;
        Slot* s = validSlot(handle, code, "Dvk_RegReportMessEx");
        if (!s) return code;
        std::lock_guard lock(s->cbLock);
        s->reportCb = cb;
        s->reportUser = user;
        return 0;
    });
}

DVK_API int Dvk_SetControlCallBackEx(int handle, DvkCtrlStateCallback cb, void* user) {
    return guarded([&] {
        int code = 0;
        Slot* s = validCtrlConn(handle, code, "Dvk_SetControlCallBackEx");
        if (!s) return code;
        if (!cb) return static_cast<int>(kInvalidParam);
        std::lock_guard lock(s->cbLock);
        s->stateCb = cb;
        s->stateUser = user;
        return 0;
    });
}

DVK_API int Dvk_SetSynTimePeriod(int seconds) {
    return guarded([&] {
        lib().synTimePeriod = static_cast<std::uint16_t>(seconds);
        wakeControlTasks();
        return 0;
    });
}

DVK_API int Dvk_NETSetup(int handle, const DvkNetRecord* rec) {
    return guarded([&] {
        int code = settingMember(handle, "Dvk_NETSetup", "DCCSetNETSetup", 0x00011000, rec, sizeof *rec,
                                 [](std::uint8_t* b) {
                                     b[0] = 0;
                                     return true;
                                 });
        logf("%s eCode=%d\n", "Dvk_NETSetup", code);
        return code;
    });
}

DVK_API int Dvk_QueryNETSetup(int handle, DvkNetRecord* rec) {
    return guarded([&] { return genericQueryMember(handle, "Dvk_QueryNETSetup", 0x00011000, rec, sizeof *rec); });
}

DVK_API int Dvk_MACSetup(int handle, const DvkMacRecord* rec) {
    return guarded([&] {
        int code = settingMember(handle, "Dvk_MACSetup", "DCCSetMACSetup", 0x00011001, rec, sizeof *rec);
        if (rec) {
            logf("%s:tHandle=%d,Mac:%02X:%02X:%02X:%02X:%02X:%02X eCode=%d\n", "Dvk_MACSetup", handle, rec->mac[0],
                 rec->mac[1], rec->mac[2], rec->mac[3], rec->mac[4], rec->mac[5], code);
        }
        return code;
    });
}

DVK_API int Dvk_QueryMACSetup(int handle, DvkMacRecord* rec) {
    return guarded([&] {
        int code = genericQueryMember(handle, "Dvk_QueryMACSetup", 0x00011001, rec, sizeof *rec);
        if (rec) {
            logf("%s:tHandle=%d,Mac:%02X:%02X:%02X:%02X:%02X:%02X eCode=%d\n", "Dvk_QueryMACSetup", handle,
                 rec->mac[0], rec->mac[1], rec->mac[2], rec->mac[3], rec->mac[4], rec->mac[5], code);
        }
        return code;
    });
}

#define DVK_SETTING(NAME, ID, TYPE)                                                              \
    DVK_API int NAME(int handle, const TYPE* rec) {                                               \
        return guarded([&] { return settingMember(handle, #NAME, #NAME, ID, rec, sizeof(TYPE)); }); \
    }
#define DVK_QUERY(NAME, ID, TYPE)                                                                 \
    DVK_API int NAME(int handle, TYPE* rec) {                                                     \
        return guarded([&] { return genericQueryMember(handle, #NAME, ID, rec, sizeof(TYPE)); }); \
    }

DVK_SETTING(Dvk_SetWirelessSetup, 0x00011021, DvkWirelessRecord)
DVK_QUERY(Dvk_QueryWirelessSetup, 0x00011021, DvkWirelessRecord)
DVK_SETTING(Dvk_SetCloudParam, 0x0001507C, DvkCloudRecord)
DVK_QUERY(Dvk_QueryCloudParam, 0x0001507C, DvkCloudRecord)
DVK_SETTING(Dvk_HttpAppidSetup, 0x0001D01F, DvkHttpAppidRecord)
DVK_QUERY(Dvk_QueryHttpAppidSetup, 0x0001D01F, DvkHttpAppidRecord)
DVK_SETTING(Dvk_SetHttpPushSetup, 0x00015053, DvkHttpPushRecord)
DVK_QUERY(Dvk_QueryHttpPushSetup, 0x00015053, DvkHttpPushRecord)
DVK_QUERY(Dvk_QueryTimeSetup, 0x00010000, DvkTimeRecord)
DVK_QUERY(Dvk_QuerySntpSetup, 0x00010001, DvkSntpRecord)
DVK_QUERY(Dvk_QueryRebootTimeSetup, 0x0001E007, DvkRebootTimeRecord)
DVK_QUERY(Dvk_QueryDevSetup, 0x00010002, DvkDevInfoRecord)
DVK_SETTING(Dvk_SetProduceDate, 0x00015042, DvkProduceDateRecord)

DVK_API int Dvk_RebootTimeSetup(int handle, const DvkRebootTimeRecord* rec) {
    return guarded([&] {
        return settingMember(handle, "Dvk_RebootTimeSetup", "DCCRebootTimeSetup", 0x0001E007, rec, sizeof *rec);
    });
}

DVK_API int Dvk_QueryTcpClientInfo(int handle, DvkTcpClientInfo* rec) {
    return guarded([&] {
        return directQueryMember(handle, "Dvk_QueryTcpClientInfo", 0x00015059, nullptr, 0, rec, sizeof *rec);
    });
}

DVK_API int Dvk_TimeSetup(int handle, const DvkTimeRecord* rec) {
    return guarded([&] {
        return settingMember(handle, "Dvk_TimeSetup", "DCCSetTimeSetup", 0x00010000, rec, sizeof *rec,
                             [](std::uint8_t* b) { return validDateTime(b); });
    });
}

DVK_API int Dvk_SntpSetup(int handle, const DvkSntpRecord* rec) {
    return guarded([&] {
        return settingMember(handle, "Dvk_SntpSetup", "DCCSetSntpSetup", 0x00010001, rec, sizeof *rec,
                             [](std::uint8_t* b) {
                                 std::uint16_t v;
                                 std::memcpy(&v, b + 68, 2);
                                 return b[4] != 0 && v != 0;
                             });
    });
}

DVK_API int Dvk_RebootCamera(int handle) {
    return guarded([&] { return oneWayMember(handle, "Dvk_RebootCamera", 0x00014001, nullptr, 0); });
}

DVK_API int Dvk_SetupRestore(int handle) {
    return guarded([&] {
        int code = oneWayMember(handle, "Dvk_SetupRestore", 0x0001E003, nullptr, 0);
        if (code != 0) logf("%s:tHandle=%d, eCode=%d\n", "Dvk_SetupRestore", handle, code);
        return code;
    });
}

DVK_API int Dvk_StoreConfig(int handle) {
    return guarded([&] { return settingMember(handle, "Dvk_StoreConfig", "Dvk_StoreConfig", 0x0001E00B, nullptr, 0); });
}

DVK_API int Dvk_ReStoreConfig(int handle) {
    return guarded([&] { return oneWayMember(handle, "Dvk_ReStoreConfig", 0x0001E00C, nullptr, 0); });
}

static int commandWithLog(int handle, const char* fn, std::uint32_t id) {
    int code = settingMember(handle, fn, fn, id, nullptr, 0);
    logf("%s, eCode=%d\n", fn, code);
    return code;
}

DVK_API int Dvk_DiskFomatTF(int handle) {
    return guarded([&] { return commandWithLog(handle, "Dvk_DiskFomatTF", 0x0001E022); });
}

DVK_API int Dvk_TestTF(int handle) {
    return guarded([&] { return commandWithLog(handle, "Dvk_TestTF", 0x0001E021); });
}

DVK_API int Dvk_TestUSB(int handle) {
    return guarded([&] { return commandWithLog(handle, "Dvk_TestUSB", 0x0001E023); });
}

DVK_API int Dvk_ModifyUserPassword(int handle, const DvkLoginChangeRecord* rec) {
    return guarded([&] {
        int code = settingMember(handle, "Dvk_ModifyUserPassword", "DCCModifyUserPasswordSetup", 0x00011023, rec,
                                 sizeof *rec);
        if (code == kOk) {
            Slot& s = lib().slots[handle];
            std::lock_guard lock(s.cbLock);
            std::memset(s.userName, 0, sizeof s.userName);
            std::memset(s.passWord, 0, sizeof s.passWord);
            std::memcpy(s.userName, rec->newUser, strnlen(rec->newUser, sizeof rec->newUser));
            std::memcpy(s.passWord, rec->newPassword, strnlen(rec->newPassword, sizeof rec->newPassword));
        }
        return code;
    });
}

DVK_API int Dvk_SetCustomerNo(int handle, const uint32_t* value) {
    return guarded([&] { return settingMember(handle, "Dvk_SetCustomerNo", "Dvk_SetCustomerNo", 0x00010005, value, 4); });
}

DVK_API int Dvk_QueryCustomerNo(int handle, uint32_t* value) {
    return guarded([&] { return genericQueryMember(handle, "Dvk_QueryCustomerNo", 0x00010005, value, 4); });
}

DVK_API int Dvk_DevInfoSetup(int handle, const DvkDevInfoRecord* rec) {
    return guarded([&] {
        return settingMember(handle, "Dvk_DevInfoSetup", "DCCSetDevInfoSetup", 0x00010002, rec, sizeof *rec,
                             [](std::uint8_t* b) { return b[176] <= 3; });
    });
}

DVK_API int Dvk_QuerySysVersion(int handle, DvkVersionRecord* rec) {
    return guarded([&] { return querySysVersion(handle, rec); });
}

DVK_API int Dvk_QueryHardInfo(int handle, DvkHardInfoRecord* rec) {
    return guarded([&] {
        return directQueryMember(handle, "Dvk_QueryHardInfo", 0x2001F00F, nullptr, 0, rec, sizeof *rec);
    });
}

DVK_API int Dvk_QueryDevRunTime(int handle, uint32_t* value) {
    return guarded([&] {
        int code = 0;
        if (!validCtrlConn(handle, code, "Dvk_QueryDevRunTime")) return code;
        if (!value) {
            logf("%s parameter valid check fail, eCode=%d\n", "DCCQueryDevRunTime", kInvalidParam);
            return static_cast<int>(kInvalidParam);
        }
        std::uint32_t v = *value;
        code = directQueryMember(handle, "Dvk_QueryDevRunTime", 0x00015069, &v, 4, &v, 4);
        if (code != kOk) {
            logf("%s parameter swap sequence fail, eCode=%d\n", "DCCQueryDevRunTime", code);
            return code;
        }
        *value = v;
        return 0;
    });
}

DVK_API int Dvk_QueryLogCount(int handle, const DvkLogCountQuery* query, DvkLogCountResult* result) {
    return guarded([&] {
        if (!query) return static_cast<int>(kInvalidParam);
        return directQueryMember(handle, "Dvk_QueryLogCount", 0x2001F009, query, sizeof *query, result,
                                 sizeof *result);
    });
}

DVK_API int Dvk_QueryLogInfo(int handle, const DvkLogPageQuery* query, DvkLogPageResult* result) {
    return guarded([&] {
        if (!query) return static_cast<int>(kInvalidParam);
        return directQueryMember(handle, "Dvk_QueryLogInfo", 0x2001F00A, query, sizeof *query, result,
                                 sizeof *result);
    });
}

DVK_API int Dvk_PersonCreate(int handle, const T_PersonInfo* person, int faceCount, const T_FaceBinInfo* face) {
    return guarded([&] { return personWrite(handle, false, person, faceCount, face, FaceSource::Bytes, "Dvk_PersonCreate"); });
}

DVK_API int Dvk_PersonCreateByPath(int handle, const T_PersonInfo* person, int faceCount, const T_FacePathInfo* face) {
    return guarded(
        [&] { return personWrite(handle, false, person, faceCount, face, FaceSource::Path, "Dvk_PersonCreateByPath"); });
}

DVK_API int Dvk_PersonUpdate(int handle, const T_PersonInfo* person, int faceCount, const T_FaceBinInfo* face) {
    return guarded([&] { return personWrite(handle, true, person, faceCount, face, FaceSource::Bytes, "Dvk_PersonUpdate"); });
}

DVK_API int Dvk_PersonUpdateByPath(int handle, const T_PersonInfo* person, int faceCount, const T_FacePathInfo* face) {
    return guarded(
        [&] { return personWrite(handle, true, person, faceCount, face, FaceSource::Path, "Dvk_PersonUpdateByPath"); });
}

DVK_API int Dvk_PersonDelete(int handle, const T_PersonIds* ids, T_PersonDelRsp* rsp) {
    return guarded([&] { return personDelete(handle, ids, rsp); });
}

DVK_API int Dvk_QueryPersonNum(int handle, T_PersonNum* num) {
    return guarded([&] { return personCount(handle, num); });
}

DVK_API int Dvk_RegImageRecvNew(int handle, DvkRecordPushCallback cb, int flags, void* user) {
    return guarded([&] { return regImageRecvNew(handle, cb, flags, user); });
}

DVK_API int Dvk_RegOffLineClient(int handle, const T_OffLineClient* client) {
    return guarded([&] { return regOffLineClient(handle, client); });
}

DVK_API int Dvk_ResultRecordPush(int handle, const T_RecordPushRsp* rsp) {
    return guarded([&] { return resultRecordPush(handle, rsp); });
}

DVK_API int Dvk_RecordDelete(int handle, uint32_t time, int32_t* count) {
    return guarded([&] { return recordDelete(handle, time, count); });
}

DVK_API int Dvk_DevPlatform(int handle, const T_DevPlatform* platform) {
    return guarded([&] { return devPlatform(handle, platform); });
}

DVK_API int Dvk_QueryDevPlatform(int handle, T_DevPlatform* platform) {
    return guarded([&] { return queryDevPlatform(handle, platform); });
}

DVK_API int Dvk_QueryPersonCallBack(int handle, DvkPersonPageCallback cb, void* user) {
    return guarded([&] { return queryPersonCallBack(handle, cb, user); });
}

DVK_API int Dvk_QueryPerson(int handle, const T_PersonQueryCond* cond) {
    return guarded([&] { return queryPerson(handle, cond); });
}

DVK_API int Dvk_PersonGetInfoTotal(int handle, const T_PersonQueryCond* cond) {
    return guarded([&] { return personGetInfoTotal(handle, cond); });
}

DVK_API int Dvk_QueryRecordCallBack(int handle, DvkRecordPageCallback cb, void* user) {
    return guarded([&] { return queryRecordCallBack(handle, cb, user); });
}

DVK_API int Dvk_FaceRecordQuery(int handle, const T_RecordQueryCond* cond) {
    return guarded([&] { return faceRecordQuery(handle, cond); });
}

DVK_API int Dvk_RecordGetInfoTotal(int handle, const T_RecordQueryCond* cond) {
    return guarded([&] { return recordGetInfoTotal(handle, cond); });
}

DVK_API int Dvk_FaceRegByBin(int handle, const T_FaceRegByBin* face) {
    return guarded([&] {
        if (!face) {
            logf("%s ptFaceRegByBin->acPersonId NULL fail, eCode=%d\n", "Dvk_FaceRegByBin", kInvalidParam);
            return static_cast<int>(kInvalidParam);
        }
        return faceWrite(handle, false, face, nullptr, "Dvk_FaceRegByBin");
    });
}

DVK_API int Dvk_FaceRegByPath(int handle, const T_FaceRegByPath* face) {
    return guarded([&] { return faceWrite(handle, false, nullptr, face, "Dvk_FaceRegByPath"); });
}

DVK_API int Dvk_FaceUpdateByBin(int handle, const T_FaceRegByBin* face) {
    return guarded([&] {
        if (!face) {
            logf("%s Inputparam fail\n", "Dvk_FaceUpdateByBin");
            return static_cast<int>(kInvalidParam);
        }
        return faceWrite(handle, true, face, nullptr, "Dvk_FaceUpdateByBin");
    });
}

DVK_API int Dvk_FaceUpdateByPath(int handle, const T_FaceRegByPath* face) {
    return guarded([&] { return faceWrite(handle, true, nullptr, face, "Dvk_FaceUpdateByPath"); });
}

DVK_API int Dvk_QueryFaceInfo(int handle, const char* personId, T_FaceQueryRsp* rsp) {
    return guarded([&] { return faceQuery(handle, personId, rsp); });
}

DVK_API int Dvk_DeleteFaceInfo(int handle, const char* personId, const char* faceId) {
    return guarded([&] { return faceDelete(handle, personId, faceId); });
}

DVK_API int Dvk_RegImageRecv(DvkPictureCallback cb) {
    return guarded([&] { return regImageRecv(cb); });
}

DVK_API int Dvk_RegImageRecvEx(int handle, DvkPictureCallbackEx cb, void* user) {
    return guarded([&] { return regImageRecvEx(handle, cb, user); });
}

DVK_API int Dvk_SetSnapMode(int handle, int mode) {
    return guarded([&] { return setSnapMode(handle, mode); });
}

DVK_API int Dvk_ImageSnap(int handle, const DvkSnapRequest* req) {
    return guarded([&] { return imageSnap(handle, req); });
}

DVK_API int Dvk_GetImage(int handle, int, PictureInfo* info, PictureRequest* req) {
    return guarded([&] { return getImage(handle, info, req); });
}

DVK_API int Dvk_SaveImageToJpeg(int handle, const char* path) {
    return guarded([&] { return saveImageToJpeg(handle, 0, path, "Dvk_SaveImageToJpeg"); });
}

DVK_API int Dvk_SaveImageToJpegEx(int handle, int value, const char* path) {
    return guarded([&] {
        if (value < 0 || value > 25) return static_cast<int>(kInvalidParam);
        return saveImageToJpeg(handle, value, path, "Dvk_SaveImageToJpegEx");
    });
}

DVK_API int Dvk_SaveChannelImageToJpeg(int handle, int channel, const char* path) {
    return guarded([&] {
        if (channel < 0 || channel >= 4) {
            logf("%s ucChannel:%d Invalid fail, eCode=%d\n", "Dvk_SaveChannelImageToJpeg", channel, kInvalidParam);
            return static_cast<int>(kInvalidParam);
        }
        return saveImageToJpeg(handle, channel, path, "Dvk_SaveChannelImageToJpeg");
    });
}

DVK_API int Dvk_GetJpgBufferEx(int handle, uint8_t** buffer, uint32_t* length) {
    return guarded([&] { return getJpgBufferEx(handle, buffer, length); });
}

DVK_API int Dvk_FreeBuffer(void* buffer) {
    if (!buffer) return kInvalidParam;
    std::free(buffer);
    return 0;
}

DVK_API int Dvk_StartVideo(int handle, int streamType, int value) {
    return guarded([&] {
        const int play = videoSlot(handle);
        if (play < 0) {
            logf("%s: invalid tHandle=%d, StreamType=%d, eCode=%d\n", "Dvk_StartVideo", handle, streamType, kNoObject);
            return static_cast<int>(kNoObject);
        }
        int r = Play_OpenCamera(play, streamType, value);
        if (r != 0) Play_CloseCamera(play);
        logf("%s:tHandle=%d, StreamType=%d, eCode=%d\n", "Dvk_StartVideo", handle, streamType, r);
        return r;
    });
}

DVK_API int Dvk_StopVideo(int handle) {
    return guarded([&] {
        logf("%s handle:%d\n", "Dvk_StopVideo", handle);
        const int play = videoSlot(handle);
        if (play < 0) {
            logf("%s invalid parameter\n", "Dvk_StopVideo");
            return static_cast<int>(kInvalidParam);
        }
        return Play_CloseCamera(play);
    });
}

#define DVK_VIDEO(NAME, CALL)                                         \
    {                                                                 \
        return guarded([&] {                                          \
            const int play = videoSlot(handle);                       \
            if (play < 0) {                                           \
                logf("%s invalid handle:%d\n", NAME, handle);         \
                return static_cast<int>(kNoObject);                   \
            }                                                         \
            return CALL;                                              \
        });                                                           \
    }

DVK_API int Dvk_SetRealDataCallBack(int handle, DvkRealDataCallback cb)
    DVK_VIDEO("Dvk_SetRealDataCallBack", Play_SetRealDataCallBack(play, handle, reinterpret_cast<void*>(cb)))
DVK_API int Dvk_SetRealDataCallBackEx(int handle, DvkRealDataCallbackEx cb, void* user)
    DVK_VIDEO("Dvk_SetRealDataCallBackEx", Play_SetRealDataCallBackEx(play, handle, reinterpret_cast<void*>(cb), user))
DVK_API int Dvk_AddPlayWindow(int handle, void* window) DVK_VIDEO("Dvk_AddPlayWindow", Play_AddPlayWindow(play, window))
DVK_API int Dvk_DelPlayWindow(int handle, void* window) DVK_VIDEO("Dvk_DelPlayWindow", Play_DelPlayWindow(play, window))
DVK_API int Dvk_GetJpgBuffer(int handle, uint8_t* buffer, uint32_t* length)
    DVK_VIDEO("Dvk_GetJpgBuffer", Play_GetJpgBuffer(play, buffer, length))
DVK_API int Dvk_GetFrameData(int handle, uint8_t* buffer, uint32_t* length, int* format)
    DVK_VIDEO("Dvk_GetFrameData", Play_GetFrameData(play, buffer, length, format))
DVK_API int Dvk_SetDrawFunCallBack(int handle, DvkDrawCallback cb, void* user)
    DVK_VIDEO("Dvk_SetDrawFunCallBack", Play_SetDrawFunCallBack(play, reinterpret_cast<void*>(cb), handle, user))
DVK_API int Dvk_SetDrawDataOut(int handle, void* data, void* user)
    DVK_VIDEO("Dvk_SetDrawDataOut", Play_SetDrawDataOut(play, data, handle, user))

static int recordResult(const char* fn, int handle, int r) {
    logf("%s:tHandle=%d, eCode=%d\n", fn, handle, r);
    return r;
}

DVK_API int Dvk_StartRecord(int handle, const char* path)
    DVK_VIDEO("Dvk_StartRecord", recordResult("Dvk_StartRecord", handle, Play_StartRecord(play, path)))
DVK_API int Dvk_StartRecordEx(int handle, const char* path, int value)
    DVK_VIDEO("Dvk_StartRecordEx", recordResult("Dvk_StartRecordEx", handle, Play_StartRecordEx(play, path, value)))
DVK_API int Dvk_StopRecord(int handle) DVK_VIDEO("Dvk_StopRecord", recordResult("Dvk_StopRecord", handle, Play_StopRecord(play)))

static int saveFrame(int handle, const char* path, bool bmp) {
    const char* fn = bmp ? "Dvk_SaveBmpFile" : "Dvk_SaveJpgFile";
    if (path && diskLow(path)) {
        logf("%s DiskFreeSize < 2M!\n", fn);
        return kNoMemory;
    }
    const int play = videoSlot(handle);
    if (play < 0) {
        logf(bmp ? "%s: invalid tHandle=%d\n" : "%s invalid handle:%d\n", fn, handle);
        return kNoObject;
    }
    const int r = bmp ? Play_SaveBmpFile(play, path) : Play_SaveJpgFile(play, path);
    logf("%s: tHandle=%d, %s %s, eCode=%d, path=%s\n", fn, handle, bmp ? "Play_SaveBmpFile" : "Play_SaveJpgFile",
         r == 0 ? "ok" : "fail", r, path ? path : "");
    return r;
}

DVK_API int Dvk_SaveBmpFile(int handle, const char* path) {
    return guarded([&] { return saveFrame(handle, path, true); });
}

DVK_API int Dvk_SaveJpgFile(int handle, const char* path) {
    return guarded([&] { return saveFrame(handle, path, false); });
}

DVK_API int Dvk_ShowNetSignal(int handle, int value) {
    return guarded([&] {
        const int play = videoSlot(handle);
        if (play < 0) {
            logf("%s invalid parameter\n", "Dvk_ShowNetSignal");
            return static_cast<int>(kInvalidParam);
        }
        return Play_ShowNetSignal(play, handle, value);
    });
}

DVK_API int Dvk_QueryVideoState(int handle) {
    return guarded([&] {
        const int play = videoSlot(handle);
        return play < 0 ? static_cast<int>(kNoObject) : Play_QueryVideoState(play);
    });
}

}  // extern "C"

// ---- Files, device search, image/video, access control, recognition and
// display settings, text coding and file-based exports ----

static_assert(sizeof(DvkFileUpdateRecord) == 258 && offsetof(DvkFileUpdateRecord, path) == 2);
static_assert(sizeof(DvkFileTransferRecord) == 328 && offsetof(DvkFileTransferRecord, path) == 36 &&
              offsetof(DvkFileTransferRecord, option312) == 312 && offsetof(DvkFileTransferRecord, option313) == 313);
static_assert(sizeof(DvkSearchRecord) == 388 && offsetof(DvkSearchRecord, ip) == 340 &&
              offsetof(DvkSearchRecord, mac) == 380);

extern "C" {

DVK_API int Dvk_RegFileUpdateProgress(int handle, DvkFileProgressCallback cb, void* user) {
    return guarded([&] { return regFileUpdateProgress(handle, cb, user); });
}

DVK_API int Dvk_FileUpdateEx(int handle, const DvkFileUpdateRecord* rec) {
    return guarded([&] { return fileUpdate(handle, rec, "Dvk_FileUpdateEx"); });
}

DVK_API int Dvk_FileUpdate(int handle, const DvkFileUpdateRecord* rec) {
    return guarded([&] {
        if (!rec) {
            logf("%s parameter invalid\n", "Dvk_FileUpdate");
            return static_cast<int>(kInvalidParam);
        }
        int code = fileUpdate(handle, rec, "Dvk_FileUpdateEx");
        logf("%s:tHandle=%d,FileType=%d,FilePath=%.255s,eCode=%d\n", "Dvk_FileUpdate", handle, rec->fileType,
             rec->path, code);
        return code;
    });
}

DVK_API int Dvk_FileUpload(int handle, const DvkFileTransferRecord* rec) {
    return guarded([&] { return fileUpload(handle, rec); });
}

DVK_API int Dvk_FileDownload(int handle, const DvkFileTransferRecord* rec) {
    return guarded([&] { return fileDownload(handle, rec); });
}

DVK_API int Dvk_FindDevice(DvkFindDeviceCallback cb, void* user) {
    return guarded([&] { return findDevice(cb, user); });
}

DVK_API int Dvk_FindDeviceMac(DvkFindTextCallback cb, void* user) {
    return guarded([&] { return findDeviceText(cb, user, true); });
}

DVK_API int Dvk_FindDeviceIp(DvkFindTextCallback cb, void* user) {
    return guarded([&] { return findDeviceText(cb, user, false); });
}

DVK_API int Dvk_FindDeviceEx(DvkFindDeviceCallback show, void* user) {
    return guarded([&] { return findDeviceEx(show, user); });
}

DVK_API int Dvk_ModifyDeviceIpByMac(const char* newIp, const char* newMask, const char* mac) {
    return guarded([&] { return modifyDeviceIpByMac(newIp, newMask, mac); });
}

}  // extern "C"

#define DVK_DIRECT(NAME, ID, TYPE)                                                                              \
    DVK_API int NAME(int handle, TYPE* rec) {                                                                   \
        return guarded([&] { return directQueryMember(handle, #NAME, ID, rec, sizeof(TYPE), rec, sizeof(TYPE)); }); \
    }

static_assert(sizeof(DvkExposureRecord) == 12 && offsetof(DvkExposureRecord, shutterLimit) == 4 &&
              offsetof(DvkExposureRecord, gainLimit) == 8 && offsetof(DvkExposureRecord, brightness) == 10);
static_assert(sizeof(DvkVideoCodeRecord) == 12 && offsetof(DvkVideoCodeRecord, bitRate) == 4 &&
              offsetof(DvkVideoCodeRecord, flag) == 10);
static_assert(sizeof(DvkSnapshotRecord) == 68 && offsetof(DvkSnapshotRecord, quality) == 2);
static_assert(sizeof(DvkSubtitleRecord) == 84 && offsetof(DvkSubtitleRecord, w4) == 4 &&
              offsetof(DvkSubtitleRecord, v12) == 12 && offsetof(DvkSubtitleRecord, rest) == 16);
static_assert(sizeof(DvkGateRecord) == 4 && sizeof(DvkWiegandRecord) == 64 && offsetof(DvkWiegandRecord, format) == 32);
static_assert(sizeof(DvkSwitchOutRecord) == 68 && offsetof(DvkSwitchOutRecord, pulseMs) == 4 &&
              offsetof(DvkSwitchOutRecord, delayMs) == 8);
static_assert(sizeof(DvkInputParamRecord) == 100 && offsetof(DvkInputParamRecord, holdTime) == 8 &&
              offsetof(DvkInputParamRecord, text12) == 12 && offsetof(DvkInputParamRecord, text36) == 36 &&
              offsetof(DvkInputParamRecord, text52) == 52);
static_assert(sizeof(DvkRs485Record) == 8 && sizeof(DvkRs485DataRecord) == 1028 &&
              offsetof(DvkRs485DataRecord, length) == 2 && offsetof(DvkRs485DataRecord, data) == 4);
static_assert(sizeof(DvkLightRecord) == 4 && sizeof(DvkGatePulseRecord) == 8 && offsetof(DvkGatePulseRecord, barrier) == 4);
static_assert(sizeof(DvkParkTextRecord) == 24 && offsetof(DvkParkTextRecord, v12) == 12 &&
              offsetof(DvkParkTextRecord, v22) == 22);
static_assert(sizeof(DvkVerifyRecord) == 36 && sizeof(DvkUiLayoutRecord) == 256 &&
              offsetof(DvkUiLayoutRecord, text36) == 36 && offsetof(DvkUiLayoutRecord, text68) == 68 &&
              offsetof(DvkUiLayoutRecord, title) == 100 && offsetof(DvkUiLayoutRecord, showUi) == 202);
static_assert(sizeof(DvkFaceRegRecord) == 44 && offsetof(DvkFaceRegRecord, name) == 20);
static_assert(sizeof(DvkUserRecord) == 352 && offsetof(DvkUserRecord, name) == 60);
static_assert(sizeof(DvkUserListEntry) == 44 && sizeof(DvkUserListPage) == 1332 &&
              offsetof(DvkUserListPage, entries) == 12);
static_assert(sizeof(DvkUserCountRecord) == 136 && sizeof(DvkFunctionList) == 800);

extern "C" {

/* Image and video. */
DVK_API int Dvk_VideoParaSetup(int handle, const DvkExposureRecord* rec) {
    return guarded([&] { return exposureSetup(handle, rec, 0x00012000, "Dvk_VideoParaSetup", "DCCSetVideoParaSetup"); });
}
DVK_QUERY(Dvk_QueryVideoParaSetup, 0x00012000, DvkExposureRecord)
DVK_API int Dvk_ViceVideoParaSetup(int handle, const DvkExposureRecord* rec) {
    return guarded(
        [&] { return exposureSetup(handle, rec, 0x00015082, "Dvk_ViceVideoParaSetup", "DCCSetViceVideoParaSetup"); });
}
DVK_QUERY(Dvk_QueryViceVideoParaSetup, 0x00015082, DvkExposureRecord)
DVK_API int Dvk_VideoCodeSetup(int handle, const DvkVideoCodeRecord* rec) {
    return guarded([&] { return videoCodeSetup(handle, rec); });
}
DVK_API int Dvk_QueryVideoCodeSetup(int handle, DvkVideoCodeRecord* rec) {
    return guarded([&] { return queryVideoCodeSetup(handle, rec); });
}
DVK_API int Dvk_ImageQualitySetup(int handle, const DvkSnapshotRecord* rec) {
    return guarded([&] { return imageQualitySetup(handle, rec); });
}
DVK_QUERY(Dvk_QueryImageQualitySetup, 0x000F0003, DvkSnapshotRecord)
DVK_API int Dvk_ImageCodecSetup(int handle, const DvkBlock68* rec) {
    return guarded([&] { return imageCodecSetup(handle, rec); });
}
DVK_QUERY(Dvk_QueryImageCodecSetup, 0x00013006, DvkBlock68)
DVK_API int Dvk_VideoSubtitleSetup(int handle, const DvkSubtitleRecord* rec) {
    return guarded([&] { return videoSubtitleSetup(handle, rec); });
}
DVK_API int Dvk_QueryVideoSubtitleSetup(int handle, DvkSubtitleRecord* rec) {
    return guarded([&] { return queryVideoSubtitleSetup(handle, rec); });
}
DVK_SETTING(Dvk_ImageWDR, 0x00013010, DvkBlock48)
DVK_QUERY(Dvk_QueryImageWDR, 0x00013010, DvkBlock48)
DVK_SETTING(Dvk_ImageEvSetup, 0x0001300F, uint32_t)
DVK_QUERY(Dvk_QueryImageEvSetup, 0x0001300F, uint32_t)
DVK_SETTING(Dvk_SetImageAdjust, 0x00013020, uint32_t)
DVK_QUERY(Dvk_QueryImageAdjust, 0x00013020, uint32_t)
DVK_SETTING(Dvk_SetVideoRotate, 0x00050008, uint32_t)
DVK_QUERY(Dvk_QueryVideoRotate, 0x00050008, uint32_t)
DVK_API int Dvk_SaveImageByFtp(int handle, const char* remote, const char* local) {
    return guarded([&] { return saveImageByFtp(handle, remote, local); });
}

/* Access control, input/output, serial line and parking. */
DVK_API int Dvk_GateSetup(int handle, DvkGateRecord* rec) {
    return guarded([&] { return gateSetup(handle, rec, false); });
}
DVK_API int Dvk_GateSetupEx(int handle, DvkGateRecord* rec) {
    return guarded([&] { return gateSetup(handle, rec, true); });
}
DVK_SETTING(Dvk_SetGateAutoOpen, 0x00015022, uint32_t)
DVK_QUERY(Dvk_QueryGateAutoOpen, 0x00015022, uint32_t)
DVK_SETTING(Dvk_OpenDoorMode, 0x0001D006, DvkBlock32)
DVK_QUERY(Dvk_QueryOpenDoorMode, 0x0001D006, DvkBlock32)
DVK_SETTING(Dvk_OnlineOpenDoorMode, 0x0001D01E, DvkBlock4)
DVK_QUERY(Dvk_QueryOnlineOpenDoorMode, 0x0001D01E, DvkBlock4)
DVK_API int Dvk_WeiGenParam(int handle, const DvkWiegandRecord* rec) {
    return guarded([&] { return wiegandParam(handle, rec); });
}
DVK_QUERY(Dvk_QueryWeiGenParam, 0x0001D004, DvkWiegandRecord)
DVK_SETTING(Dvk_WriteWeiGenData, 0x0001D016, DvkBlock64)
DVK_DIRECT(Dvk_ReadWeiGenData, 0x2001D017, DvkBlock64)
DVK_SETTING(Dvk_SerialOutMode, 0x0001D009, DvkBlock64)
DVK_QUERY(Dvk_QuerySerialOutMode, 0x0001D009, DvkBlock64)
DVK_SETTING(Dvk_SetSerialPort, 0x00015043, uint32_t)
DVK_API int Dvk_IOPutOutMode(int handle, const DvkSwitchOutRecord* rec) {
    return guarded([&] { return ioPutOutMode(handle, rec); });
}
DVK_QUERY(Dvk_QueryIOPutOutMode, 0x0001D010, DvkSwitchOutRecord)
DVK_SETTING(Dvk_IOInputFun, 0x0001D01A, DvkBlock16)
DVK_QUERY(Dvk_QueryIOInputFun, 0x0001D01A, DvkBlock16)
DVK_SETTING(Dvk_IOInputParam, 0x0001D01B, DvkInputParamRecord)
DVK_API int Dvk_QueryIOInputParam(int handle, DvkInputParamRecord* rec) {
    return guarded([&] { return queryInstance(handle, "Dvk_QueryIOInputParam", 0x0001D01B, rec, sizeof *rec, 0); });
}
DVK_DIRECT(Dvk_QueryIOState, 0x2001507E, DvkBlock12)
DVK_API int Dvk_ReadGPIOState(int handle, int input, uint8_t* level) {
    return guarded([&] { return readGpioState(handle, input, level); });
}
DVK_API int Dvk_WriteGPIOState(int handle, int output, int level) {
    return guarded([&] { return writeGpioState(handle, output, level); });
}
DVK_API int Dvk_RS485Setup(int handle, const DvkRs485Record* rec) {
    return guarded([&] { return rs485Setup(handle, rec); });
}
DVK_API int Dvk_QueryRS485Setup(int handle, DvkRs485Record* rec) {
    return guarded([&] { return queryInstance(handle, "Dvk_QueryRS485Setup", 0x00010003, rec, sizeof *rec, 0); });
}
DVK_API int Dvk_TransRS485DataEx(int handle, int port, const uint8_t* data, int len) {
    return guarded([&] { return transRs485Data(handle, port, data, len, "Dvk_TransRS485DataEx"); });
}
DVK_API int Dvk_TransRS485HexDataEx(int handle, int port, const char* text, int len) {
    return guarded([&] { return transRs485HexData(handle, port, text, len); });
}
DVK_API int Dvk_ReadRS485Data(int handle, DvkRs485DataRecord* rec) {
    return guarded([&] { return readRs485Data(handle, rec); });
}
DVK_API int Dvk_ParkLedLightSetup(int handle, const DvkLightRecord* rec) {
    return guarded([&] { return parkLedLightSetup(handle, rec); });
}
DVK_QUERY(Dvk_QueryParkLedLightSetup, 0x00015014, DvkLightRecord)
DVK_API int Dvk_ParkGatePulseSetup(int handle, const DvkGatePulseRecord* rec) {
    return guarded([&] { return parkGatePulseSetup(handle, rec); });
}
DVK_API int Dvk_QueryParkGatePulse(int handle, DvkGatePulseRecord* rec) {
    return guarded([&] { return queryInstance(handle, "Dvk_QueryParkGatePulse", 0x00015005, rec, sizeof *rec, 4); });
}
DVK_SETTING(Dvk_SetParkLedManual, 0x00015028, DvkParkTextRecord)
DVK_QUERY(Dvk_QueryParkLedManual, 0x00015028, DvkParkTextRecord)
DVK_SETTING(Dvk_SetParkOpenManual, 0x0001506E, DvkParkTextRecord)
DVK_QUERY(Dvk_QueryParkOpenManual, 0x0001506E, DvkParkTextRecord)
DVK_API int Dvk_QueryParkState(int handle) {
    return guarded([&] { return oneWayMember(handle, "Dvk_QueryParkState", 0x00015023, nullptr, 0); });
}

/* Recognition, display, audio, temperature and user records. */
DVK_API int Dvk_VerifyParam(int handle, const DvkVerifyRecord* rec) {
    return guarded([&] { return verifyParam(handle, rec); });
}
DVK_QUERY(Dvk_QueryVerifyParam, 0x0001D002, DvkVerifyRecord)
DVK_SETTING(Dvk_StrangerParam, 0x0001D00C, DvkBlock64)
DVK_QUERY(Dvk_QueryStrangerParam, 0x0001D00C, DvkBlock64)
DVK_SETTING(Dvk_DisplayMode, 0x0001D00A, DvkBlock64)
DVK_QUERY(Dvk_QueryDisplayMode, 0x0001D00A, DvkBlock64)
DVK_SETTING(Dvk_BroadcastMode, 0x0001D00B, DvkBlock64)
DVK_QUERY(Dvk_QueryBroadcastMode, 0x0001D00B, DvkBlock64)
DVK_SETTING(Dvk_LightColorMode, 0x0001D014, DvkBlock64)
DVK_QUERY(Dvk_QueryLightColorMode, 0x0001D014, DvkBlock64)
DVK_SETTING(Dvk_VoiceTips, 0x00015093, DvkBlock128)
DVK_QUERY(Dvk_QueryVoiceTips, 0x00015093, DvkBlock128)
DVK_SETTING(Dvk_PlayAudio, 0x0001D01D, DvkBlock68)
DVK_QUERY(Dvk_QueryPlayAudio, 0x0001D01D, DvkBlock68)
DVK_SETTING(Dvk_SetAudioVol, 0x0001506D, DvkBlock8)
DVK_QUERY(Dvk_QueryAudioVol, 0x0001506D, DvkBlock8)
DVK_API int Dvk_UiLayout(int handle, const DvkUiLayoutRecord* rec) {
    return guarded([&] { return uiLayout(handle, rec, false); });
}
DVK_QUERY(Dvk_QueryUiLayout, 0x0001D013, DvkUiLayoutRecord)
DVK_API int Dvk_UiLayoutEx(int handle, const DvkUiLayoutRecord* rec) {
    return guarded([&] { return uiLayout(handle, rec, true); });
}
DVK_QUERY(Dvk_QueryUiLayoutEx, 0x0001DB4C, DvkUiLayoutRecord)
DVK_SETTING(Dvk_TemperatureCheckConfigSetup, 0x0001D020, DvkBlock68)
DVK_QUERY(Dvk_QueryTemperatureCheckConfig, 0x0001D020, DvkBlock68)
DVK_SETTING(Dvk_FaceRegSnapOpt, 0x0001D012, DvkBlock128)
DVK_SETTING(Dvk_FaceRegInfo, 0x0001D007, DvkFaceRegRecord)
DVK_API int Dvk_AlgSetupRestore(int handle) {
    return guarded([&] { return settingMember(handle, "Dvk_AlgSetupRestore", "Dvk_AlgSetupRestore", 0x0001D00D, nullptr, 0); });
}
DVK_SETTING(Dvk_SetupUserInfo, 0x0001D003, DvkUserRecord)
DVK_DIRECT(Dvk_QueryUserInfo, 0x2001D000, DvkUserRecord)
DVK_API int Dvk_QueryUserListRsp(int handle, DvkUserListPage* page) {
    return guarded([&] { return queryUserListRsp(handle, page); });
}
DVK_DIRECT(Dvk_QueryUserNumberInfo, 0x2001D00E, DvkUserCountRecord)
DVK_DIRECT(Dvk_QueryFuntionListRsp, 0x2001D015, DvkFunctionList)

/* Text conversion and file-based exports. */
DVK_API char* Dvk_Gb2312ToUtf8(const char* text) {
    try {
        return Convert_Gb2312ToUtf8(text);
    } catch (...) {
        return nullptr;
    }
}
DVK_API char* Dvk_Utf8ToGb2312(const char* text) {
    try {
        return Convert_Utf8ToGb2312(text);
    } catch (...) {
        return nullptr;
    }
}
DVK_API char* Dvk_Utf8ToBig5(const char* text) {
    try {
        return Convert_Utf8ToBig5(text);
    } catch (...) {
        return nullptr;
    }
}
DVK_API char* Dvk_Big5ToUtf8(const char* text) {
    try {
        return Convert_Big5ToUtf8(text);
    } catch (...) {
        return nullptr;
    }
}
DVK_API int Dvk_CodingFreeBuff(char* text) {
    Convert_FreeBuff(text);
    return 0;
}
DVK_API int Dvk_ImportConfigEx(int handle, const char* path) {
    return guarded([&] { return fileByType(handle, path, 7, true, "Dvk_ImportConfigEx"); });
}
DVK_API int Dvk_ImportConfig(int handle, const char* path) {
    return guarded([&] {
        const char* fn = "Dvk_ImportConfig";
        if (!path) {
            logf("%s parameter invalid\n", fn);
            return static_cast<int>(kInvalidParam);
        }
        int code = 0;
        if (!validCtrlConn(handle, code, fn)) return code;
        return Dvk_ImportConfigEx(handle, path);
    });
}
DVK_API int Dvk_ExportConfigEx(int handle, const char* path) {
    return guarded([&] { return fileByType(handle, path, 7, false, "Dvk_ExportConfigEx"); });
}
DVK_API int Dvk_ExportConfig(int handle, const char* path) {
    return guarded([&] {
        const char* fn = "Dvk_ExportConfig";
        if (!path) {
            logf("%s parameter invalid\n", fn);
            return static_cast<int>(kInvalidParam);
        }
        int code = 0;
        if (!validCtrlConn(handle, code, fn)) return code;
        return Dvk_ExportConfigEx(handle, path);
    });
}
DVK_API int Dvk_ExportLogEx(int handle, const char* path) {
    return guarded([&] { return fileByType(handle, path, 13, false, "Dvk_ExportLogEx"); });
}
DVK_API int Dvk_ExoprtProtocolConfig(int handle, const char* path) {
    return guarded([&] { return fileByType(handle, path, 19, false, "Dvk_ExoprtProtocolConfig"); });
}
DVK_API int Dvk_ImportFaceJpgPic(int handle, const char* path) {
    return guarded([&] { return fileByType(handle, path, 17, true, "Dvk_ImportFaceJpgPic"); });
}
DVK_API int Dvk_ImportUiPng(int handle, const char* path) {
    return guarded([&] { return fileByType(handle, path, 18, true, "Dvk_ImportUiPng"); });
}

}  // extern "C"
