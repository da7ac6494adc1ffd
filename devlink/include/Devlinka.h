/* Devlinka: the device network library. Every export returns an int code
 * (0 = success) unless stated; records are fixed layouts in the caller's
 * (little-endian) byte order, owned by the caller. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(DEVLINKA_BUILD)
#define DVK_API __attribute__((visibility("default")))
#else
#define DVK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Report callback: runs on the device's response thread; data is valid only
 * during the call. */
typedef void (*DvkReportCallback)(int handle, int reportType, void* data, void* user);
/* Control-state callback: runs on the device's control thread; state is 2
 * (connected) or 3 (broken, reconnecting). */
typedef void (*DvkCtrlStateCallback)(int handle, int state, void* user);

/* Network addresses (0x00011000). Addresses are host-order numbers
 * (192.168.4.54 = 0xC0A80436).
 *  0  1 mode (always sent as 0)   1 1 flag   2 2 spare
 *  4  4 ip   8 4 mask   12 4 gateway   16 4 dns1   20 4 dns2   24 16 unused */
typedef struct DvkNetRecord {
    uint8_t mode;
    uint8_t flag;
    uint8_t spare[2];
    uint32_t ip;
    uint32_t mask;
    uint32_t gateway;
    uint32_t dns1;
    uint32_t dns2;
    uint8_t unused[16];
} DvkNetRecord;

/* MAC address (0x00011001): 0 4 passed through, 4 6 MAC bytes in printing order. */
typedef struct DvkMacRecord {
    uint8_t head[4];
    uint8_t mac[6];
} DvkMacRecord;

/* Date and time (0x00010000).
 *  0 2 year 1900..3000   2 month   3 day   4 hour   5 minute   6 second
 *  7 date format 0 y-m-d 1 m-d-y 2 d-m-y   8 time format 0 24h 1 12h
 *  9 time zone: hours east of UTC + 12   10 2 unused */
typedef struct DvkTimeRecord {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t dateFormat;
    uint8_t timeFormat;
    uint8_t timeZone;
    uint8_t unused[2];
} DvkTimeRecord;

/* SNTP (0x00010001): 0 4 passed through, 4 64 server (first byte not 0),
 * 68 2 value (not 0). */
typedef struct DvkSntpRecord {
    uint8_t head[4];
    char server[64];
    uint16_t interval;
} DvkSntpRecord;

/* Scheduled reboot and log level (0x0001E007).
 *  0 log level 0..2   1 reboot on/off   2 day 0 every day, 1 Sunday .. 7 Saturday
 *  3 unused   4 4 time of day hour*65536 + minute*256 + second */
typedef struct DvkRebootTimeRecord {
    uint8_t logLevel;
    uint8_t enable;
    uint8_t day;
    uint8_t unused;
    uint32_t timeOfDay;
} DvkRebootTimeRecord;

/* Login change (0x00011023). */
typedef struct DvkLoginChangeRecord {
    char oldUser[32];
    char oldPassword[36];
    char newUser[32];
    char newPassword[36];
} DvkLoginChangeRecord;

/* Device identity and information (0x00010002): texts at 0, 16, 80, 96, 160
 * and 244; byte 176 passage direction 1 entrance 2 exit (at most 3). */
typedef struct DvkDevInfoRecord {
    char text0[16];
    char text16[64];
    char text80[16];
    char text96[64];
    char text160[16];
    uint8_t direction;
    uint8_t misc[67];
    char text244[32];
} DvkDevInfoRecord;

/* Version strings (0x3001F001). */
typedef struct DvkVersionRecord {
    char kernel[64];
    char fileSystem[64];
    char app[64];
    uint8_t spare192[16];
    char protocol[16];
    uint8_t spare224[32];
    char hardware[16];
    uint8_t spare272[112];
    char serial[64];
    uint32_t value448;
    uint8_t spare452[64];
} DvkVersionRecord;

/* Device log count query (0x2001F009) and result (0x3001F009). */
typedef struct DvkLogCountQuery { uint8_t head[4]; uint32_t v[4]; } DvkLogCountQuery;
typedef struct DvkLogCountResult { uint8_t head[4]; uint32_t v[5]; } DvkLogCountResult;
/* Device log page query (0x2001F00A) and result (0x3001F00A). */
typedef struct DvkLogPageQuery { uint8_t head[4]; uint32_t v[5]; } DvkLogPageQuery;
typedef struct DvkLogPageResult {
    uint8_t head[4];
    uint32_t v[5];
    uint8_t data[256];
    uint32_t tail[3];
} DvkLogPageResult;

/* Connected TCP clients (0x30015059): five entries of 24 bytes. */
typedef struct DvkTcpClientEntry { uint32_t word; uint16_t half; uint8_t rest[18]; } DvkTcpClientEntry;
typedef struct DvkTcpClientInfo { DvkTcpClientEntry entries[5]; } DvkTcpClientInfo;

/* Records passed between caller and terminal as they stand. */
typedef struct DvkWirelessRecord { uint8_t data[132]; uint32_t words[3]; } DvkWirelessRecord;
typedef struct DvkCloudRecord { uint8_t data[204]; } DvkCloudRecord;
typedef struct DvkHttpAppidRecord { uint8_t data[320]; } DvkHttpAppidRecord;
typedef struct DvkHttpPushRecord {
    uint8_t head[2];
    uint16_t v2;
    uint8_t data4[16];
    uint16_t v20;
    uint16_t v22;
    uint8_t rest[516];
} DvkHttpPushRecord;
typedef struct DvkProduceDateRecord { uint8_t data[68]; } DvkProduceDateRecord;
typedef struct DvkHardInfoRecord { uint8_t data[84]; } DvkHardInfoRecord;

/* A person on the terminal (the person exports read the first 120 bytes).
 *   0 36 acPersonId   36 20 acNeam (name, caller's coding)   56 4 type 1..3
 *  60  4 icNum   64 32 idNum   96 4 startTime   100 4 expireTime (seconds since 1970)
 * 104 15 three pass periods: enable, start hour, start minute, end hour, end minute
 * 119  1 passWeek (bits 7..1)   120 240 reserved   360 4 faceCount */
typedef struct T_PersonInfo {
    char acPersonId[36];
    char acNeam[20];
    int32_t type;
    uint32_t icNum;
    char idNum[32];
    uint32_t startTime;
    uint32_t expireTime;
    uint8_t periods[3][5];
    uint8_t passWeek;
    uint8_t reserved[240];
    uint32_t faceCount;
} T_PersonInfo;

/* A face as bytes: id, image length (at most 512000) and the image. */
typedef struct T_FaceBinInfo {
    char acFaceID[36];
    uint32_t imageLen;
    uint8_t* image;
    uint8_t reserved[32];
} T_FaceBinInfo;

/* A face as a file: id and the path of the image file. */
typedef struct T_FacePathInfo {
    char acFaceID[36];
    char acImagePath[256];
} T_FacePathInfo;

/* Person ids: count (-1 = all persons) and "id1,id2,..." */
typedef struct T_PersonIds {
    int32_t count;
    const char* ids;
} T_PersonIds;

/* Answer of a delete: ids the terminal reported invalid, appended to the
 * caller's text buffer of bufLen bytes, separated by ",". */
typedef struct T_PersonDelRsp {
    int32_t count;
    uint32_t bufLen;
    char* InvalidIdBuff;
} T_PersonDelRsp;

typedef struct T_PersonNum {
    int32_t personTotal;
    int32_t faceTotal;
} T_PersonNum;

/* ID-card part of a pushed record. The original 32-bit layout has the photo
 * pointer at 348; here it is pointer-sized and aligned, so it lies at 352
 * and the record is 432 bytes. Texts are NUL-terminated within their fields. */
typedef struct T_IDCardInfo {
    char name[20];
    char nation[11];
    char sex[4];
    char birthday[12];
    char usefulLife[22];
    char issuingOrgan[46];
    char idNum[20];
    char address[109];
    uint32_t createTime;
    char deviceKey[64];
    char id[32];
    uint32_t photoLen;
    uint8_t* ptImageBuff;
    uint8_t reserved[68];
} T_IDCardInfo;

/* Acknowledgement of a pushed record (240 bytes). */
typedef struct T_RecordPushRsp {
    char personId[36];
    char name[20];
    char time[20];
    char snapFlag[32];
    uint32_t isFirstPush;
    uint8_t reserved[128];
} T_RecordPushRsp;

/* A pushed pass record (1792 bytes). Up to offset 136 and from 1280 on the
 * layout is the terminal protocol's; the pointer fields are pointer-sized,
 * which moves the fields between them (offsets in the static_asserts). */
typedef struct T_RecordPushInfo {
    uint8_t reserved0[4];
    int16_t snapLeft;
    int16_t snapTop;
    int16_t snapRight;
    int16_t snapBottom;
    char personId[36];
    char acName[20];
    char icNum[16];
    char idNum[20];
    char acSnapTime[20];
    uint8_t ucPersonType;
    uint8_t score;
    uint8_t result;
    uint8_t reserved127;
    uint8_t passType;
    uint8_t passDirection;
    uint8_t reserved130[2];
    uint32_t snapLen;
    uint8_t* ptImageBuff;
    uint32_t regImageLen;
    uint8_t* ptRegImageBuff;
    uint8_t idInfoPresent;
    uint8_t recordType;
    T_IDCardInfo tIDCardInfo;
    uint8_t reservedMid[1280 - 168 - sizeof(T_IDCardInfo)];
    char bodyTemperature[8];
    uint8_t isFirstPush;
    /* Registered with DVK_PUSH_ACK_BY_APP: the library sends no acknowledgement;
     * ackWanted is 1 when the terminal expects one, and ack is what to hand to
     * Dvk_ResultRecordPush once the record is stored. Zero otherwise. */
    uint8_t ackWanted;
    uint8_t reserved1290[6];
    T_RecordPushRsp ack;
    uint8_t reservedEnd[1792 - 1296 - sizeof(T_RecordPushRsp)];
} T_RecordPushInfo;


/* Push client registration: ucRegState 0 release, 1 register. */
typedef struct T_OffLineClient {
    uint8_t ucRegState;
    uint8_t reserved[31];
} T_OffLineClient;

/* Platform settings (1328 bytes). */
typedef struct T_DevPlatform {
    char projectId[128];
    char userName[32];
    char password[36];
    char serverHost[128];
    uint32_t serverPort;
    uint8_t reserved[1000];
} T_DevPlatform;

/* Pushed-record callback: runs on the device's response thread; the record
 * and its picture buffers are valid only during the call. */
typedef void (*DvkRecordPushCallback)(int handle, T_RecordPushInfo* record, void* user);

/* Person query condition (164 bytes). */
typedef struct T_PersonQueryCond {
    int32_t type;            /* -1 or 1..3 */
    uint32_t pageIndex;      /* from 1 */
    uint32_t uiPageSize;     /* 1..1000 */
    uint32_t imgFlag;
    uint8_t reserved16[4];
    uint32_t conditionFlag;  /* below 34; bits 0..4 sent */
    char personId[36];
    char name[20];
    uint32_t icNum;
    uint32_t timeStart;
    uint32_t timeEnd;
    uint32_t time1Start;
    uint32_t time1End;
    uint8_t reserved[64];
} T_PersonQueryCond;

/* One person of a page; faces points to faceCount (person.faceCount) entries
 * whose images are 512000-byte buffers or null. */
typedef struct T_PersonRecordNode {
    int32_t recordNo;
    T_PersonInfo person;
    T_FaceBinInfo* faces;
    uint8_t reserved[32];
} T_PersonRecordNode;

/* A page of persons as handed to the page callback. */
typedef struct T_PersonQueryInfo {
    int32_t total;
    int32_t pageIndex;
    int32_t pageSize;
    int32_t curSize;
    T_PersonRecordNode* nodes;
    uint8_t reserved[64];
} T_PersonQueryInfo;

/* Pass record query condition (136 bytes). */
typedef struct T_RecordQueryCond {
    uint32_t pageIndex;
    uint32_t pageSize;       /* at most 1000 */
    uint32_t imgFlag;
    uint32_t regImgFlag;
    uint32_t conditionFlag;
    char personId[36];       /* at most 32 characters */
    char name[20];           /* at most 16 characters */
    uint32_t icNum;
    uint32_t timeStart;
    uint32_t timeEnd;
    uint32_t scoreMin;
    uint32_t scoreMax;
    uint8_t reserved[40];
} T_RecordQueryCond;

/* One stored pass record of a page (pointer fields pointer-sized). */
typedef struct T_RecRecord {
    int32_t recordNo;
    char personId[36];
    char name[20];
    int32_t personType;
    uint32_t time;
    int32_t score;
    int32_t result;
    int32_t recordType;
    uint32_t snapLen;
    uint8_t* ptImageBuff;
    uint32_t regImageLen;
    uint8_t* ptRegImgBuff;
    int32_t passType;
    char bodyTemperature[8];
    uint8_t reserved[248];
} T_RecRecord;

typedef struct T_RecordQueryInfo {
    int32_t total;
    int32_t pageIndex;
    int32_t pageSize;
    int32_t curSize;
    T_RecRecord* ptRecRecordTab;
    uint8_t reserved[48];
} T_RecordQueryInfo;

/* Page callbacks: run on the device's response thread; the page and its
 * buffers are valid only during the call. */
typedef void (*DvkPersonPageCallback)(int handle, T_PersonQueryInfo* page, void* user);
typedef void (*DvkRecordPageCallback)(int handle, T_RecordQueryInfo* page, void* user);

/* Picture description built from the 256-byte picture header (356 bytes). */
typedef struct PictureInfo {
    uint16_t values[6];        /* header 12, 14 and the four at 220..227 */
    char text164[36];
    char name[20];             /* caller's coding */
    char timeText[18];         /* "YYYYMMDDhhmmssmmm", local time */
    uint8_t reserved86[2];
    uint32_t matchKey;
    uint8_t bytes236[3];       /* header bytes 238, 237, 236 */
    uint8_t bytes200[4];
    uint8_t reserved99;
    char text92[32];
    char text76[16];
    char text128[16];
    char text144[20];
    uint8_t reserved[172];
} PictureInfo;

/* The images of one picture (headers removed), valid during a callback. */
typedef struct PictureBuffers {
    uint32_t mainLen;
    uint32_t faceLen;
    uint8_t* main;
    uint8_t* face;
} PictureBuffers;

/* Request of Dvk_GetImage: capacities in, copied lengths out. */
typedef struct PictureRequest {
    uint32_t mainCap;
    uint32_t faceCap;
    uint8_t* main;
    uint8_t* face;
} PictureRequest;

/* Snapshot request (message 0x000F0005): value, kind (at most 25), 3 bytes. */
typedef struct DvkSnapRequest {
    uint32_t value;
    uint8_t kind;
    uint8_t rest[3];
} DvkSnapRequest;

/* Picture callbacks: run on the device's response thread. */
typedef void (*DvkPictureCallback)(int handle, PictureInfo* info, PictureBuffers* images);
typedef void (*DvkPictureCallbackEx)(int handle, PictureInfo* info, PictureBuffers* images, void* user);

/* A face of a person on the terminal, as bytes (pointer-sized image field). */
typedef struct T_FaceRegByBin {
    char acPersonId[36];
    char acFaceID[36];
    uint32_t imageLen;    /* at most 512000 */
    uint8_t* image;
} T_FaceRegByBin;

/* A face of a person on the terminal, as a file. */
typedef struct T_FaceRegByPath {
    char acPersonId[36];
    char acFaceID[36];
    char acImagePath[256];
} T_FaceRegByPath;

/* Faces read back: the caller sets each entry's image to a buffer of at
 * least 512000 bytes; one entry is filled per face, at most three. */
typedef struct T_FaceQueryRsp {
    char acPersonId[36];
    T_FaceBinInfo faces[3];
} T_FaceQueryRsp;

/* Library frame, slots and logging. */
DVK_API int Dvk_Init(void);
DVK_API int Dvk_UNinit(void);
DVK_API int Dvk_GetSdkVersion(char* buf, int* len);
DVK_API int Dvk_AddCamera(const char* ip);
DVK_API int Dvk_DelCamera(int handle);
DVK_API int Dvk_EnableLog(int enable);
DVK_API int Dvk_SetLogSize(int size);
DVK_API int Dvk_Log(const char* fmt, ...);
/* Parameter block of 128 bytes; byte 0 = 1: callers use UTF-8 texts. */
DVK_API int Dvk_SetSdkParam(const void* block);

/* Connection. Port and time-out 0 select 30000 and 3 s. */
DVK_API int Dvk_ConnCamera(int handle, int port, int timeoutSec);
DVK_API int Dvk_ConnCamera2(int handle, int port, int timeoutSec);
DVK_API int Dvk_ConnCameraEx(int handle, int port, int timeoutSec, const char* user, const char* password);
DVK_API int Dvk_DisConnCamera(int handle);
DVK_API int Dvk_QueryConnState(int handle);

/* Callbacks and time synchronisation. */
DVK_API int Dvk_RegReportMessEx(int handle, DvkReportCallback cb, void* user);
DVK_API int Dvk_SetControlCallBackEx(int handle, DvkCtrlStateCallback cb, void* user);
DVK_API int Dvk_SetSynTimePeriod(int seconds);

/* Network, time, maintenance and device information. */
DVK_API int Dvk_NETSetup(int handle, const DvkNetRecord* rec);
DVK_API int Dvk_QueryNETSetup(int handle, DvkNetRecord* rec);
DVK_API int Dvk_MACSetup(int handle, const DvkMacRecord* rec);
DVK_API int Dvk_QueryMACSetup(int handle, DvkMacRecord* rec);
DVK_API int Dvk_SetWirelessSetup(int handle, const DvkWirelessRecord* rec);
DVK_API int Dvk_QueryWirelessSetup(int handle, DvkWirelessRecord* rec);
DVK_API int Dvk_SetCloudParam(int handle, const DvkCloudRecord* rec);
DVK_API int Dvk_QueryCloudParam(int handle, DvkCloudRecord* rec);
DVK_API int Dvk_HttpAppidSetup(int handle, const DvkHttpAppidRecord* rec);
DVK_API int Dvk_QueryHttpAppidSetup(int handle, DvkHttpAppidRecord* rec);
DVK_API int Dvk_SetHttpPushSetup(int handle, const DvkHttpPushRecord* rec);
DVK_API int Dvk_QueryHttpPushSetup(int handle, DvkHttpPushRecord* rec);
DVK_API int Dvk_QueryTcpClientInfo(int handle, DvkTcpClientInfo* rec);
DVK_API int Dvk_TimeSetup(int handle, const DvkTimeRecord* rec);
DVK_API int Dvk_QueryTimeSetup(int handle, DvkTimeRecord* rec);
DVK_API int Dvk_SntpSetup(int handle, const DvkSntpRecord* rec);
DVK_API int Dvk_QuerySntpSetup(int handle, DvkSntpRecord* rec);
DVK_API int Dvk_RebootTimeSetup(int handle, const DvkRebootTimeRecord* rec);
DVK_API int Dvk_QueryRebootTimeSetup(int handle, DvkRebootTimeRecord* rec);
DVK_API int Dvk_RebootCamera(int handle);
DVK_API int Dvk_SetupRestore(int handle);
DVK_API int Dvk_StoreConfig(int handle);
DVK_API int Dvk_ReStoreConfig(int handle);
DVK_API int Dvk_DiskFomatTF(int handle);
DVK_API int Dvk_TestTF(int handle);
DVK_API int Dvk_TestUSB(int handle);
DVK_API int Dvk_ModifyUserPassword(int handle, const DvkLoginChangeRecord* rec);
DVK_API int Dvk_SetCustomerNo(int handle, const uint32_t* value);
DVK_API int Dvk_QueryCustomerNo(int handle, uint32_t* value);
DVK_API int Dvk_SetProduceDate(int handle, const DvkProduceDateRecord* rec);
DVK_API int Dvk_DevInfoSetup(int handle, const DvkDevInfoRecord* rec);
DVK_API int Dvk_QueryDevSetup(int handle, DvkDevInfoRecord* rec);
DVK_API int Dvk_QuerySysVersion(int handle, DvkVersionRecord* rec);
DVK_API int Dvk_QueryHardInfo(int handle, DvkHardInfoRecord* rec);
DVK_API int Dvk_QueryDevRunTime(int handle, uint32_t* value);
DVK_API int Dvk_QueryLogCount(int handle, const DvkLogCountQuery* query, DvkLogCountResult* result);
DVK_API int Dvk_QueryLogInfo(int handle, const DvkLogPageQuery* query, DvkLogPageResult* result);

/* Persons on the terminal (JSON messages). */
DVK_API int Dvk_PersonCreate(int handle, const T_PersonInfo* person, int faceCount, const T_FaceBinInfo* face);
DVK_API int Dvk_PersonCreateByPath(int handle, const T_PersonInfo* person, int faceCount, const T_FacePathInfo* face);
DVK_API int Dvk_PersonUpdate(int handle, const T_PersonInfo* person, int faceCount, const T_FaceBinInfo* face);
DVK_API int Dvk_PersonUpdateByPath(int handle, const T_PersonInfo* person, int faceCount, const T_FacePathInfo* face);
DVK_API int Dvk_PersonDelete(int handle, const T_PersonIds* ids, T_PersonDelRsp* rsp);
DVK_API int Dvk_QueryPersonNum(int handle, T_PersonNum* num);

/* Pushed pass records, push registration, record deletion, platform settings.
 * flags: bit 0 fetch the snapshot, bit 1 the registered face, bit 2 the ID-card photo,
 * bit 3 (DVK_PUSH_ACK_BY_APP) the application acknowledges each record itself
 * (T_RecordPushInfo.ack), after it has stored it. */
#define DVK_PUSH_ACK_BY_APP 8
DVK_API int Dvk_RegImageRecvNew(int handle, DvkRecordPushCallback cb, int flags, void* user);
DVK_API int Dvk_RegOffLineClient(int handle, const T_OffLineClient* client);
DVK_API int Dvk_ResultRecordPush(int handle, const T_RecordPushRsp* rsp);
DVK_API int Dvk_RecordDelete(int handle, uint32_t time, int32_t* count);
DVK_API int Dvk_DevPlatform(int handle, const T_DevPlatform* platform);
DVK_API int Dvk_QueryDevPlatform(int handle, T_DevPlatform* platform);

/* Paged queries: the first page is asked for, the library asks for the rest. */
DVK_API int Dvk_QueryPersonCallBack(int handle, DvkPersonPageCallback cb, void* user);
DVK_API int Dvk_QueryPerson(int handle, const T_PersonQueryCond* cond);
DVK_API int Dvk_PersonGetInfoTotal(int handle, const T_PersonQueryCond* cond);
DVK_API int Dvk_QueryRecordCallBack(int handle, DvkRecordPageCallback cb, void* user);
DVK_API int Dvk_FaceRecordQuery(int handle, const T_RecordQueryCond* cond);
DVK_API int Dvk_RecordGetInfoTotal(int handle, const T_RecordQueryCond* cond);

/* Faces of persons already on the terminal. */
DVK_API int Dvk_FaceRegByBin(int handle, const T_FaceRegByBin* face);
DVK_API int Dvk_FaceRegByPath(int handle, const T_FaceRegByPath* face);
DVK_API int Dvk_FaceUpdateByBin(int handle, const T_FaceRegByBin* face);
DVK_API int Dvk_FaceUpdateByPath(int handle, const T_FaceRegByPath* face);
DVK_API int Dvk_QueryFaceInfo(int handle, const char* personId, T_FaceQueryRsp* rsp);
DVK_API int Dvk_DeleteFaceInfo(int handle, const char* personId, const char* faceId);

/* Picture link, picture store and snapshots. */
DVK_API int Dvk_RegImageRecv(DvkPictureCallback cb);
DVK_API int Dvk_RegImageRecvEx(int handle, DvkPictureCallbackEx cb, void* user);
DVK_API int Dvk_SetSnapMode(int handle, int mode);
DVK_API int Dvk_ImageSnap(int handle, const DvkSnapRequest* req);
DVK_API int Dvk_GetImage(int handle, int unused, PictureInfo* info, PictureRequest* req);
DVK_API int Dvk_SaveImageToJpeg(int handle, const char* path);
DVK_API int Dvk_SaveImageToJpegEx(int handle, int value, const char* path);
DVK_API int Dvk_SaveChannelImageToJpeg(int handle, int channel, const char* path);
DVK_API int Dvk_GetJpgBufferEx(int handle, uint8_t** buffer, uint32_t* length);
DVK_API int Dvk_FreeBuffer(void* buffer);

/* Video (any added device, connected or not). Callbacks run on the video
 * layer's threads. */
typedef void (*DvkRealDataCallback)(int handle, int dataType, const uint8_t* data, uint32_t length);
typedef void (*DvkRealDataCallbackEx)(int handle, int dataType, const uint8_t* data, uint32_t length, void* user);
typedef void (*DvkDrawCallback)(int handle, void* surface, void* user);
DVK_API int Dvk_StartVideo(int handle, int streamType, int value);
DVK_API int Dvk_StopVideo(int handle);
DVK_API int Dvk_SetRealDataCallBack(int handle, DvkRealDataCallback cb);
DVK_API int Dvk_SetRealDataCallBackEx(int handle, DvkRealDataCallbackEx cb, void* user);
DVK_API int Dvk_AddPlayWindow(int handle, void* window);
DVK_API int Dvk_DelPlayWindow(int handle, void* window);
DVK_API int Dvk_SaveBmpFile(int handle, const char* path);
DVK_API int Dvk_SaveJpgFile(int handle, const char* path);
DVK_API int Dvk_GetJpgBuffer(int handle, uint8_t* buffer, uint32_t* length);
DVK_API int Dvk_GetFrameData(int handle, uint8_t* buffer, uint32_t* length, int* format);
DVK_API int Dvk_StartRecord(int handle, const char* path);
DVK_API int Dvk_StartRecordEx(int handle, const char* path, int value);
DVK_API int Dvk_StopRecord(int handle);
DVK_API int Dvk_SetDrawFunCallBack(int handle, DvkDrawCallback cb, void* user);
DVK_API int Dvk_SetDrawDataOut(int handle, void* data, void* user);
DVK_API int Dvk_ShowNetSignal(int handle, int value);
DVK_API int Dvk_QueryVideoState(int handle);

/* ---- Files, device search, image/video, access control, recognition and
 * display settings, text coding and file-based exports ---- */

/* Progress of a file upload: runs on the caller's thread during the
 * transfer; percent 0..100, or 200 when the upload ended incomplete. */
typedef void (*DvkFileProgressCallback)(int progressHandle, int percent, void* user);

/* Firmware update (Dvk_FileUpdate): type 1 is kept; any other type is taken
 * from the package file's own name. */
typedef struct DvkFileUpdateRecord {
    uint16_t fileType;
    char path[256];
} DvkFileUpdateRecord;

/* File transfer (Dvk_FileUpload, Dvk_FileDownload), 328 bytes.
 *  0 2 file type   36 256 local path   312 1 option   313 1 option */
typedef struct DvkFileTransferRecord {
    uint16_t fileType;
    uint8_t unused2[34];
    char path[256];
    uint8_t unused292[20];
    uint8_t option312;
    uint8_t option313;
    uint8_t unused314[14];
} DvkFileTransferRecord;

/* A terminal found by the search (388 bytes). Texts NUL-terminated.
 *   0 64 name   64 32 serial number   96 32 model   128 64 software version
 * 192  2 control port   340 4 IPv4 (address order)   344 4 mask   348 4 gateway
 * 380  6 MAC */
typedef struct DvkSearchRecord {
    char name[64];
    char serial[32];
    char model[32];
    char version[64];
    uint16_t ctlPort;
    uint8_t reserved194[146];
    uint8_t ip[4];
    uint8_t mask[4];
    uint8_t gateway[4];
    uint8_t reserved352[28];
    uint8_t mac[6];
    uint8_t reserved386[2];
} DvkSearchRecord;

/* Search callbacks: run on the caller's thread after the search; the record
 * or text is valid only during the call. */
typedef void (*DvkFindDeviceCallback)(const DvkSearchRecord* rec, void* user);
typedef void (*DvkFindTextCallback)(const char* text, void* user);

/* Exposure (0x00012000 main, 0x00015082 second channel).
 *  0 shutter mode 1 manual 2 auto   1 gain mode 1/2   2 source 0 colour 1 b/w
 *  4 4 shutter limit <= 250000   8 2 gain limit (above 100 sent as 100)   10 2 brightness */
typedef struct DvkExposureRecord {
    uint8_t shutterMode;
    uint8_t gainMode;
    uint8_t source;
    uint8_t unused;
    uint32_t shutterLimit;
    uint16_t gainLimit;
    uint16_t brightness;
} DvkExposureRecord;

/* Video stream encoding (0x000F0004). bitRate in kbit/s, 384..16000.
 *  1 format 1..6 or 11   2 frame rate 1..30   3 0 or 1   8 not 0   10 flag */
typedef struct DvkVideoCodeRecord {
    uint8_t b0;
    uint8_t format;
    uint8_t frameRate;
    uint8_t b3;
    uint32_t bitRate;
    uint8_t b8;
    uint8_t b9;
    uint8_t flag;
    uint8_t b11;
} DvkVideoCodeRecord;

/* Snapshot type and quality (0x000F0003): 2 quality (above 100 sent as 100),
 * 3 type 0 full scene 1 face crop. */
typedef struct DvkSnapshotRecord {
    uint8_t head[2];
    uint8_t quality;
    uint8_t type;
    uint8_t rest[64];
} DvkSnapshotRecord;

/* Text overlay (0x00012009): 0 overlay number 0..4; 2, 4 and 8 sent as 0. */
typedef struct DvkSubtitleRecord {
    uint8_t number;
    uint8_t b1;
    uint8_t b2;
    uint8_t b3;
    uint32_t w4;
    uint32_t w8;
    uint16_t v12;
    uint16_t v14;
    uint8_t rest[68];
} DvkSubtitleRecord;

/* Gate command (0x00015002): 0 command 0..3 (1 opens), 1 output number. */
typedef struct DvkGateRecord {
    uint8_t command;
    uint8_t output;
    uint8_t rest[2];
} DvkGateRecord;

/* Wiegand parameters (0x0001D004): 0 32 custom text, 32 format 0/1,
 * 33 content, 34 input handling. */
typedef struct DvkWiegandRecord {
    char custom[32];
    uint8_t format;
    uint8_t content;
    uint8_t input;
    uint8_t rest[29];
} DvkWiegandRecord;

/* Switch output (0x0001D010): 0 enabled, 1 at most 2, 2 level, 4 pulse ms, 8 delay ms. */
typedef struct DvkSwitchOutRecord {
    uint8_t enable;
    uint8_t b1;
    uint8_t level;
    uint8_t b3;
    uint32_t pulseMs;
    uint32_t delayMs;
    uint8_t rest[56];
} DvkSwitchOutRecord;

/* Input parameters (0x0001D01B): 0 input number, 1 detection, 4 passed,
 * 8 hold time, texts at 12 (24), 36 (16), 52 (16). */
typedef struct DvkInputParamRecord {
    uint8_t number;
    uint8_t detect;
    uint8_t b2[2];
    uint32_t w4;
    uint32_t holdTime;
    char text12[24];
    char text36[16];
    char text52[16];
    uint8_t rest[32];
} DvkInputParamRecord;

/* RS485 line (0x00010003): 0 port, 2 baud index 0..7, 3 data bits 5..8,
 * 4 stop bits 0..2, 5 parity 0..4. */
typedef struct DvkRs485Record {
    uint8_t port;
    uint8_t b1;
    uint8_t baud;
    uint8_t dataBits;
    uint8_t stopBits;
    uint8_t parity;
    uint8_t rest[2];
} DvkRs485Record;

/* RS485 data block (0x00015004, 0x2001500B): 0 port, 2 2 length <= 1024, 4 data. */
typedef struct DvkRs485DataRecord {
    uint8_t port;
    uint8_t b1;
    uint16_t length;
    uint8_t data[1024];
} DvkRs485DataRecord;

/* Lighting and screen (0x00015014): 0 fill light 0..2, 1 0/1, 2 <= 100,
 * 3 screen-off delay in minutes. */
typedef struct DvkLightRecord {
    uint8_t fillLight;
    uint8_t b1;
    uint8_t b2;
    uint8_t screenOffMin;
} DvkLightRecord;

/* Barrier pulse (0x00015005): 4 barrier number, 5 at most 3. */
typedef struct DvkGatePulseRecord {
    uint32_t w0;
    uint8_t barrier;
    uint8_t b5;
    uint16_t v6;
} DvkGatePulseRecord;

/* Parking display text and manual opening (0x00015028, 0x0001506E). */
typedef struct DvkParkTextRecord {
    uint8_t b0[4];
    uint16_t v4, v6;
    uint8_t b8[4];
    uint16_t v12, v14;
    uint8_t b16[4];
    uint16_t v20, v22;
} DvkParkTextRecord;

/* Recognition parameters (0x0001D002): 0..3 thresholds <= 100, 4 speed <= 3,
 * 5 interval in seconds <= 200, 6..10 options. */
typedef struct DvkVerifyRecord {
    uint8_t compare;
    uint8_t liveness;
    uint8_t b2;
    uint8_t detect;
    uint8_t speed;
    uint8_t interval;
    uint8_t multiFace;
    uint8_t distance;
    uint8_t livenessLevel;
    uint8_t helmet;
    uint8_t mask;
    uint8_t rest[25];
} DvkVerifyRecord;

/* Screen layout (0x0001D013, 0x0001DB4C), 256 bytes: texts at 0 (<= 16),
 * 36 (<= 8), 52 (<= 12), 68 (<= 20), title at 100 (<= 100); 32..34 each 0, 1 or 20. */
typedef struct DvkUiLayoutRecord {
    char text0[32];
    uint8_t b32, b33, b34, b35;
    char text36[16];
    char text52[16];
    char text68[32];
    char title[102];
    uint8_t showUi;
    uint8_t rest[53];
} DvkUiLayoutRecord;

/* Face registration record (0x0001D007): 0 4 number, 20 24 name. */
typedef struct DvkFaceRegRecord {
    uint32_t w0;
    uint8_t b4[16];
    char name[24];
} DvkFaceRegRecord;

/* User record (0x0001D003 write, 0x2001D000 read): name at 60 (24 bytes);
 * the words of an answer arrive in wire order. */
typedef struct DvkUserRecord {
    uint8_t head[60];
    char name[24];
    uint8_t rest[268];
} DvkUserRecord;

/* User list page (0x2001D001): words at 0, 4 (at least 1), 8; 30 entries. */
typedef struct DvkUserListEntry { uint32_t word; uint8_t b4[16]; char name[24]; } DvkUserListEntry;
typedef struct DvkUserListPage {
    uint32_t w0;
    uint32_t w4;
    uint32_t w8;
    DvkUserListEntry entries[30];
} DvkUserListPage;

/* User count (0x2001D00E): 0 count, 4 word. */
typedef struct DvkUserCountRecord { uint32_t count; uint32_t w4; uint8_t rest[128]; } DvkUserCountRecord;

/* Function list (0x2001D015): 100 entries. */
typedef struct DvkFunctionEntry { uint8_t b[4]; uint32_t word; } DvkFunctionEntry;
typedef struct DvkFunctionList { DvkFunctionEntry entries[100]; } DvkFunctionList;

/* Records carried between caller and terminal as they stand. */
typedef struct DvkBlock4 { uint8_t data[4]; } DvkBlock4;
typedef struct DvkBlock8 { uint8_t data[8]; } DvkBlock8;
typedef struct DvkBlock12 { uint8_t data[12]; } DvkBlock12;
typedef struct DvkBlock16 { uint8_t data[16]; } DvkBlock16;
typedef struct DvkBlock32 { uint8_t data[32]; } DvkBlock32;
typedef struct DvkBlock48 { uint8_t data[48]; } DvkBlock48;
typedef struct DvkBlock64 { uint8_t data[64]; } DvkBlock64;
typedef struct DvkBlock68 { uint8_t data[68]; } DvkBlock68;
typedef struct DvkBlock128 { uint8_t data[128]; } DvkBlock128;

/* Files. */
DVK_API int Dvk_RegFileUpdateProgress(int handle, DvkFileProgressCallback cb, void* user);
DVK_API int Dvk_FileUpdate(int handle, const DvkFileUpdateRecord* rec);
DVK_API int Dvk_FileUpdateEx(int handle, const DvkFileUpdateRecord* rec);
DVK_API int Dvk_FileUpload(int handle, const DvkFileTransferRecord* rec);
DVK_API int Dvk_FileDownload(int handle, const DvkFileTransferRecord* rec);

/* Device search through libPelloquin.so beside this library (6 without it). */
DVK_API int Dvk_FindDevice(DvkFindDeviceCallback cb, void* user);
DVK_API int Dvk_FindDeviceMac(DvkFindTextCallback cb, void* user);
DVK_API int Dvk_FindDeviceIp(DvkFindTextCallback cb, void* user);
/* Shows the search result to show (one call per terminal). */
DVK_API int Dvk_FindDeviceEx(DvkFindDeviceCallback show, void* user);
/* Gives the terminal with MAC "AA:BB:CC:DD:EE:FF" a new address; 9 when it does not confirm. */
DVK_API int Dvk_ModifyDeviceIpByMac(const char* newIp, const char* newMask, const char* mac);

/* Image and video. */
DVK_API int Dvk_VideoParaSetup(int handle, const DvkExposureRecord* rec);
DVK_API int Dvk_QueryVideoParaSetup(int handle, DvkExposureRecord* rec);
DVK_API int Dvk_ViceVideoParaSetup(int handle, const DvkExposureRecord* rec);
DVK_API int Dvk_QueryViceVideoParaSetup(int handle, DvkExposureRecord* rec);
DVK_API int Dvk_VideoCodeSetup(int handle, const DvkVideoCodeRecord* rec);
DVK_API int Dvk_QueryVideoCodeSetup(int handle, DvkVideoCodeRecord* rec);
DVK_API int Dvk_ImageQualitySetup(int handle, const DvkSnapshotRecord* rec);
DVK_API int Dvk_QueryImageQualitySetup(int handle, DvkSnapshotRecord* rec);
DVK_API int Dvk_ImageCodecSetup(int handle, const DvkBlock68* rec);
DVK_API int Dvk_QueryImageCodecSetup(int handle, DvkBlock68* rec);
DVK_API int Dvk_VideoSubtitleSetup(int handle, const DvkSubtitleRecord* rec);
/* In: number selects the overlay (0..4); out: the answer. */
DVK_API int Dvk_QueryVideoSubtitleSetup(int handle, DvkSubtitleRecord* rec);
DVK_API int Dvk_ImageWDR(int handle, const DvkBlock48* rec);
DVK_API int Dvk_QueryImageWDR(int handle, DvkBlock48* rec);
DVK_API int Dvk_ImageEvSetup(int handle, const uint32_t* value);
DVK_API int Dvk_QueryImageEvSetup(int handle, uint32_t* value);
DVK_API int Dvk_SetImageAdjust(int handle, const uint32_t* value);
DVK_API int Dvk_QueryImageAdjust(int handle, uint32_t* value);
DVK_API int Dvk_SetVideoRotate(int handle, const uint32_t* value);
DVK_API int Dvk_QueryVideoRotate(int handle, uint32_t* value);
/* Downloads "ftp://<terminal ip><remote>" to local; remote is "/path" or
 * ":port/path". 10 when the download fails. */
DVK_API int Dvk_SaveImageByFtp(int handle, const char* remote, const char* local);

/* Access control, input/output, serial line and parking. */
/* Writes output into the caller's record (1 for command 2, else 0). */
DVK_API int Dvk_GateSetup(int handle, DvkGateRecord* rec);
DVK_API int Dvk_GateSetupEx(int handle, DvkGateRecord* rec);
DVK_API int Dvk_SetGateAutoOpen(int handle, const uint32_t* value);
DVK_API int Dvk_QueryGateAutoOpen(int handle, uint32_t* value);
DVK_API int Dvk_OpenDoorMode(int handle, const DvkBlock32* rec);
DVK_API int Dvk_QueryOpenDoorMode(int handle, DvkBlock32* rec);
DVK_API int Dvk_OnlineOpenDoorMode(int handle, const DvkBlock4* rec);
DVK_API int Dvk_QueryOnlineOpenDoorMode(int handle, DvkBlock4* rec);
DVK_API int Dvk_WeiGenParam(int handle, const DvkWiegandRecord* rec);
DVK_API int Dvk_QueryWeiGenParam(int handle, DvkWiegandRecord* rec);
DVK_API int Dvk_WriteWeiGenData(int handle, const DvkBlock64* rec);
DVK_API int Dvk_ReadWeiGenData(int handle, DvkBlock64* rec);
DVK_API int Dvk_SerialOutMode(int handle, const DvkBlock64* rec);
DVK_API int Dvk_QuerySerialOutMode(int handle, DvkBlock64* rec);
DVK_API int Dvk_SetSerialPort(int handle, const uint32_t* value);
DVK_API int Dvk_IOPutOutMode(int handle, const DvkSwitchOutRecord* rec);
DVK_API int Dvk_QueryIOPutOutMode(int handle, DvkSwitchOutRecord* rec);
DVK_API int Dvk_IOInputFun(int handle, const DvkBlock16* rec);
DVK_API int Dvk_QueryIOInputFun(int handle, DvkBlock16* rec);
DVK_API int Dvk_IOInputParam(int handle, const DvkInputParamRecord* rec);
/* In: number selects the input; out: the answer. */
DVK_API int Dvk_QueryIOInputParam(int handle, DvkInputParamRecord* rec);
DVK_API int Dvk_QueryIOState(int handle, DvkBlock12* rec);
DVK_API int Dvk_ReadGPIOState(int handle, int input, uint8_t* level);
DVK_API int Dvk_WriteGPIOState(int handle, int output, int level);
DVK_API int Dvk_RS485Setup(int handle, const DvkRs485Record* rec);
/* In: port selects the line; out: the answer. */
DVK_API int Dvk_QueryRS485Setup(int handle, DvkRs485Record* rec);
DVK_API int Dvk_TransRS485DataEx(int handle, int port, const uint8_t* data, int len);
/* text: two hexadecimal digits per byte, separated by spaces ("01 A2 ff"). */
DVK_API int Dvk_TransRS485HexDataEx(int handle, int port, const char* text, int len);
DVK_API int Dvk_ReadRS485Data(int handle, DvkRs485DataRecord* rec);
DVK_API int Dvk_ParkLedLightSetup(int handle, const DvkLightRecord* rec);
DVK_API int Dvk_QueryParkLedLightSetup(int handle, DvkLightRecord* rec);
DVK_API int Dvk_ParkGatePulseSetup(int handle, const DvkGatePulseRecord* rec);
/* In: barrier selects the barrier; out: the answer. */
DVK_API int Dvk_QueryParkGatePulse(int handle, DvkGatePulseRecord* rec);
DVK_API int Dvk_SetParkLedManual(int handle, const DvkParkTextRecord* rec);
DVK_API int Dvk_QueryParkLedManual(int handle, DvkParkTextRecord* rec);
DVK_API int Dvk_SetParkOpenManual(int handle, const DvkParkTextRecord* rec);
DVK_API int Dvk_QueryParkOpenManual(int handle, DvkParkTextRecord* rec);
DVK_API int Dvk_QueryParkState(int handle);

/* Recognition, display, audio, temperature and user records. */
DVK_API int Dvk_VerifyParam(int handle, const DvkVerifyRecord* rec);
DVK_API int Dvk_QueryVerifyParam(int handle, DvkVerifyRecord* rec);
DVK_API int Dvk_StrangerParam(int handle, const DvkBlock64* rec);
DVK_API int Dvk_QueryStrangerParam(int handle, DvkBlock64* rec);
DVK_API int Dvk_DisplayMode(int handle, const DvkBlock64* rec);
DVK_API int Dvk_QueryDisplayMode(int handle, DvkBlock64* rec);
DVK_API int Dvk_BroadcastMode(int handle, const DvkBlock64* rec);
DVK_API int Dvk_QueryBroadcastMode(int handle, DvkBlock64* rec);
DVK_API int Dvk_LightColorMode(int handle, const DvkBlock64* rec);
DVK_API int Dvk_QueryLightColorMode(int handle, DvkBlock64* rec);
DVK_API int Dvk_VoiceTips(int handle, const DvkBlock128* rec);
DVK_API int Dvk_QueryVoiceTips(int handle, DvkBlock128* rec);
DVK_API int Dvk_PlayAudio(int handle, const DvkBlock68* rec);
DVK_API int Dvk_QueryPlayAudio(int handle, DvkBlock68* rec);
DVK_API int Dvk_SetAudioVol(int handle, const DvkBlock8* rec);
DVK_API int Dvk_QueryAudioVol(int handle, DvkBlock8* rec);
DVK_API int Dvk_UiLayout(int handle, const DvkUiLayoutRecord* rec);
DVK_API int Dvk_QueryUiLayout(int handle, DvkUiLayoutRecord* rec);
DVK_API int Dvk_UiLayoutEx(int handle, const DvkUiLayoutRecord* rec);
DVK_API int Dvk_QueryUiLayoutEx(int handle, DvkUiLayoutRecord* rec);
DVK_API int Dvk_TemperatureCheckConfigSetup(int handle, const DvkBlock68* rec);
DVK_API int Dvk_QueryTemperatureCheckConfig(int handle, DvkBlock68* rec);
DVK_API int Dvk_FaceRegSnapOpt(int handle, const DvkBlock128* rec);
DVK_API int Dvk_FaceRegInfo(int handle, const DvkFaceRegRecord* rec);
DVK_API int Dvk_AlgSetupRestore(int handle);
DVK_API int Dvk_SetupUserInfo(int handle, const DvkUserRecord* rec);
DVK_API int Dvk_QueryUserInfo(int handle, DvkUserRecord* rec);
DVK_API int Dvk_QueryUserListRsp(int handle, DvkUserListPage* page);
DVK_API int Dvk_QueryUserNumberInfo(int handle, DvkUserCountRecord* rec);
DVK_API int Dvk_QueryFuntionListRsp(int handle, DvkFunctionList* list);

/* Text conversion (the result is released with Dvk_CodingFreeBuff) and
 * file-based exports. */
DVK_API char* Dvk_Gb2312ToUtf8(const char* text);
DVK_API char* Dvk_Utf8ToGb2312(const char* text);
DVK_API char* Dvk_Utf8ToBig5(const char* text);
DVK_API char* Dvk_Big5ToUtf8(const char* text);
DVK_API int Dvk_CodingFreeBuff(char* text);
DVK_API int Dvk_ImportConfig(int handle, const char* path);
DVK_API int Dvk_ImportConfigEx(int handle, const char* path);
DVK_API int Dvk_ExportConfig(int handle, const char* path);
DVK_API int Dvk_ExportConfigEx(int handle, const char* path);
DVK_API int Dvk_ExportLogEx(int handle, const char* path);
DVK_API int Dvk_ExoprtProtocolConfig(int handle, const char* path);
DVK_API int Dvk_ImportFaceJpgPic(int handle, const char* path);
DVK_API int Dvk_ImportUiPng(int handle, const char* path);

#ifdef __cplusplus
}  /* extern "C" */
#endif
