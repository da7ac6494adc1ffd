// Pushed pass records: reading, picture fetch, delivery and acknowledgement;
// push registration, record deletion and platform settings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "include/Devlinka.h"

namespace devlink {

struct Slot;
struct Message;

// Fetches a picture named by address into buf (512000 bytes); 0 or a code.
using PictureFetch = std::function<int(const char* address, std::uint8_t* buf, std::uint32_t& len)>;

// What a picture download writes into: the caller's buffer of kMaxImage
// bytes; a picture that does not fit sets tooBig and ends the transfer.
struct Sink {
    std::uint8_t* buf;
    std::uint32_t len = 0;
    bool tooBig = false;
};
// libcurl write callback over a Sink.
std::size_t writeSink(char* data, std::size_t size, std::size_t n, void* user);
// Host part of a picture address "ftp://[user[:pass]@]host[:port]/path"; empty
// when it is no such address.
std::string ftpHost(const char* address);

// Fetch by FTP from the terminal's own address only (ip); 6 refused, 10
// transfer failed, 11 too big.
int fetchFtpPicture(const char* ip, const char* address, std::uint8_t* buf, std::uint32_t& len);

// Reads a "record/push" report. Picture buffers it attaches to rec belong
// to the caller (freePushPictures). A push without "data" is refused (11).
// *photoDecides (when given) is set when the result 0 stands only if the
// ID-card photo was fetched (an ID part cut short after its photo).
int parsePush(const std::string& body, int flags, const PictureFetch& fetch, T_RecordPushInfo& rec,
              T_RecordPushRsp& rsp, const char* fn, bool* photoDecides = nullptr);
void freePushPictures(T_RecordPushInfo& rec);

// One picture to fetch into its buffer (kMaxImage bytes); result 0 or the
// code of fetchFtpPicture.
struct PictureFetchJob {
    std::string address;
    std::uint8_t* buf = nullptr;
    std::uint32_t* len = nullptr;
    int result = 0;
};

// The picture connections of one terminal, kept from record to record (the
// response thread's): up to kParallel transfers at once, each over an FTP
// connection that stays open for the next picture.
class PictureFetcher {
public:
    static constexpr long kParallel = 4;
    PictureFetcher();
    ~PictureFetcher();
    PictureFetcher(const PictureFetcher&) = delete;
    PictureFetcher& operator=(const PictureFetcher&) = delete;
    // Fetches every request from the terminal at ip (only addresses of that
    // host); each request's result is set.
    void fetch(const char* ip, std::vector<PictureFetchJob>& requests);

private:
    void* multi_ = nullptr;
    std::vector<void*> idle_;  // easy handles kept between transfers
};

// Response thread: pushed records taken from the report queue in a row; their
// pictures are fetched together, then each is delivered (and acknowledged,
// unless the application acknowledges) in order.
void handlePushes(Slot& s, std::vector<Message>& pushes, PictureFetcher& fetcher);

int regImageRecvNew(int handle, DvkRecordPushCallback cb, int flags, void* user);
int regOffLineClient(int handle, const T_OffLineClient* client);
int resultRecordPush(int handle, const T_RecordPushRsp* rsp);
int recordDelete(int handle, std::uint32_t time, std::int32_t* count);
int devPlatform(int handle, const T_DevPlatform* platform);
int queryDevPlatform(int handle, T_DevPlatform* platform);

// Readers of the replies to the calls above (codes as the calls return them).
// regState: the state asked for; accepted when the terminal confirmed it.
int parseOffLineReply(const std::string& reply, int regState, bool& accepted, const char* fn);
int parseRecordDelete(const std::string& reply, std::int32_t* count, const char* fn);
// stopOnResult: a result other than 0 ends the reading before "data".
int parsePlatform(const std::string& reply, const char* message, bool stopOnResult, T_DevPlatform& out, const char* fn);

// Starts the re-registration of the push client after a reconnect.
void startReRegistration(Slot& s);

}  // namespace devlink
