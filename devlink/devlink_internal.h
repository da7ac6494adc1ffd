// The library's own types: the device slot table, the wire exchanges, the
// connection steps, the per-device threads and the setting/query members.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "codes.h"
#include "comm.h"
#include "frame.h"
#include "include/Devlinka.h"
#include "pictures.h"
#include "timer.h"

namespace devlink {

constexpr int kSlotCount = 32;
constexpr int kQueueEntries = 10;
constexpr int kJsonQueueEntries = 5;

// One device. Fields marked (ctrl) are written by the control thread while
// the link is started; API threads read them. Sockets and their decoders
// change only under linkLock.
struct Slot {
    std::atomic<std::uint8_t> enabled{0};
    std::atomic<std::uint8_t> ctrlState{0};   // 0 never, 2 connected, 3 broken (ctrl)
    int index = 0;
    char ip[16]{};

    std::atomic<std::uint8_t> linkStarted{0};
    std::uint16_t port = 30000;
    std::uint16_t timeoutSec = 3;
    std::atomic<int> ctlFd{-1};
    std::atomic<std::uint8_t> picState{0};    // 2 up, 3 broken
    std::atomic<int> picFd{-1};
    FrameDecoder ctlDec;                      // control thread (or connecting caller)
    PictureDecoder picDec;                    // response thread
    std::atomic<int> ctrlStop{1};
    std::atomic<int> respStop{1};
    std::atomic<bool> abortIo{false};         // set while the threads are being stopped
    std::thread ctrlTask;
    std::thread respTask;
    std::unique_ptr<MsgQueue> tx, rx, report, jsonReply;
    // The threads sleep in poll() on their socket and on these: the control
    // thread is woken by a request, room in the report queue, its timer, a
    // stop or a state change; the response thread by a report, a stop or a
    // change of the picture link.
    Waker ctrlWake;
    Waker respWake;
    std::atomic<std::uint8_t> jsonPending{0};

    std::mutex pictureLock;   // the picture store
    std::mutex requestLock;   // one request at a time through tx/rx
    std::mutex jsonLock;      // one JSON request at a time
    std::mutex linkLock;      // socket descriptors and decoders
    std::mutex cbLock;        // callback registrations and the kept login
    std::mutex sendLock;      // one frame at a time onto the control socket

    DvkReportCallback reportCb = nullptr;
    void* reportUser = nullptr;
    DvkCtrlStateCallback stateCb = nullptr;
    void* stateUser = nullptr;
    DvkRecordPushCallback pushCb = nullptr;
    int pushFlags = 0;
    void* pushUser = nullptr;
    std::thread regTask;                      // re-registration after a reconnect
    DvkPersonPageCallback personPageCb = nullptr;
    void* personPageUser = nullptr;
    DvkRecordPageCallback recordPageCb = nullptr;
    void* recordPageUser = nullptr;
    std::atomic<std::int32_t> personTotal{0};
    std::atomic<std::int32_t> recordTotal{0};
    T_PersonQueryCond personCond{};           // under requestLock
    T_RecordQueryCond recordCond{};           // under requestLock
    std::int32_t recordsSeen = 0;             // records delivered in this query (response thread)
    std::atomic<int> snapMode{1};             // 1 pictures to the callbacks, 0 kept for Dvk_GetImage
    std::unique_ptr<PictureStore> pictures;   // under pictureLock
    DvkPictureCallbackEx pictureCbEx = nullptr;
    void* pictureUser = nullptr;

    char ipCopy[32]{};
    char userName[32]{};
    char passWord[36]{};
    char protocolVersion[16]{};
    char hardwareVersion[16]{};
    char appVersion[64]{};
    std::atomic<std::uint8_t> ucRegState{0};
    int playHandle = -1;
    std::atomic<std::uint64_t> nextSeq{0};
    // File-transfer progress registration (filetransfer.cpp), under cbLock.
    DvkFileProgressCallback progressCb = nullptr;
    void* progressUser = nullptr;
    int progressHandle = -1;
};

struct Library {
    std::atomic<DvkPictureCallback> pictureCb{nullptr};
    std::atomic<int> initialized{0};
    std::mutex addLock;
    Slot slots[kSlotCount];
    std::atomic<std::uint16_t> synTimePeriod{0};
    std::atomic<std::uint16_t> nextPicturePort{50000};
    std::uint16_t picturePortFirst = 50000;   // settable by DEVLINKA_PICTURE_PORT
    std::uint8_t sdkParam[128]{};
    LinkTimer timer{kSlotCount};
};

Library& lib();

// Slot table (slots.cpp).
void resetSlot(Slot& s, int index);
Slot* allocSlot();
void releaseSlot(Slot& s);
Slot* validCtrlConn(int handle, int& code, const char* fn);
Slot* validSlot(int handle, int& code, const char* fn);
std::uint16_t advancePicturePort();

// Message kinds (exchange.cpp): reports the terminal sends on its own, and
// the replies to JSON requests.
bool isReportId(std::uint32_t id);
bool isJsonReplyId(std::uint32_t id);

// Wire primitives; run on the thread that owns the control socket (exchange.cpp).
int recvMsg(Slot& s, int fd, FrameDecoder& dec, Message& out);
// Sends one whole frame; with a slot, under its send lock (other threads
// may send one-way frames on the control socket too).
int sendMsg(Slot* s, int fd, const Message& m);
// Reads what the socket holds without waiting and routes every complete
// frame (also those already buffered); 2 when the link is lost.
int pollReports(Slot& s, int fd, FrameDecoder& dec);
// fd and dec: the control socket and its decoder.
// reqMsg: the reply's first word (fromDevice set) or an exchange code.
// The wait for the reply also ends at req.deadline when one is set (the
// caller has stopped waiting).
int reqMsg(Slot& s, int fd, FrameDecoder& dec, const Message& req, bool* fromDevice = nullptr);
int reqMsgEx(Slot& s, int fd, FrameDecoder& dec, const Message& req, Message& out);
int idcMsg(Slot& s, int fd, const Message& m);
int queryMsg(Slot& s, int fd, FrameDecoder& dec, Message& out, const Message& query);
int handleReportMsg(Slot& s, Message&& m);

// Caller-side requests through the control thread (exchange.cpp).
int internalReqMsg(Slot& s, const Message& req, const char* fn);
int internalReqQueryMsg(Slot& s, const Message& query, Message& out);
// Request whose whole reply is wanted (JSON bodies), ordinary path, 3 s.
int internalReqMsgEx(Slot& s, const Message& req, Message& out);
// Person create/update/delete: the JSON-reply path, up to 18 s.
int internalReqFMMsg(Slot& s, const Message& req, Message& out);
int internalReqMsgUserLogin(Slot& s, const Message& req);
int queueMsg(Slot& s, const Message& m);
int queryGeneric(std::uint32_t outSize, Slot& s, void* out, std::uint32_t id, std::uint32_t param);

// Connection (connect.cpp).
int connCamera(int handle, int port, int timeoutSec, const char* fn);
int connCameraEx(int handle, int port, int timeoutSec, const char* user, const char* password);
int disConnCamera(int handle);
int queryConnState(int handle);
// Opens the control connection and probes it. 0: accepted; 6: the device
// wants a login (fd open in both cases); 13 beyond max clients; 2 connect
// failure; 10 any other probe answer. The decoder of the new socket goes to
// the slot once it is stored.
int connectProbe(Slot& s, const char* ip, std::uint16_t port, int timeoutSec, int& fd);
int devPortNego(Slot& s, int ctlFd);
int userLoginReconnect(Slot& s, int fd);
void fillLoginBody(std::uint8_t body[68], const char* user, const char* password);

// Threads (tasks.cpp).
bool startTasks(Slot& s, int& failed);
void stopTasks(Slot& s);
// Asks the threads to end without waiting for them.
void signalStop(Slot& s);
// Wakes every started control thread (the time-sync period has changed).
void wakeControlTasks();

// Members used by connect (members.cpp).
int querySysVersion(int handle, DvkVersionRecord* rec);

}  // namespace devlink
