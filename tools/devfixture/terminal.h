// A terminal on 127.0.0.1 that speaks the control and picture links:
// probe, login, picture-port offer, heartbeat echo, settings stored from
// setters and read back by queries, version and other direct queries,
// and switches that make it misbehave on purpose.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ftp.h"
#include "wire.h"

namespace devfixture {

// A person in the terminal's register, as it arrived (UTF-8 texts).
struct Person {
    std::string personId, name, icNum, idNum, passPeriod, passWeek, startTime, expireTime;
    int type = 0;
    bool hasPassPeriod = false;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> faces;   // id, image bytes
};

class Terminal {
public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Listens on address:ctlPort and picPort (a loopback address); false
    // when either is taken.
    bool start(std::uint16_t ctlPort, std::uint16_t picPort, const std::string& address = "127.0.0.1");
    void stop();
    std::uint16_t port() const { return ctlPort_; }
    std::uint16_t picturePort() const { return picPort_; }

    // Login: a required login makes the probe answer 6.
    void requireLogin(const std::string& user, const std::string& password);
    // Forces the login answer (device code, e.g. 100000); -1 = normal checks.
    void forceLoginResult(int code);
    // Sends the early notice 01 00 00 00 right after accepting.
    void setBeyondMaxClient(bool on);
    // Setting answers: result code for id (default 0).
    void setSettingResult(std::uint32_t id, std::uint32_t code);
    // Query of id answered with an empty body.
    void setEmptyReply(std::uint32_t id, bool on);
    // Version reply cut to len bytes (normally 516).
    void setVersionLength(std::size_t len);

    // Misbehaviour.
    void setSilent(bool on);                 // read, never answer
    void dropConnection();                   // close every open link
    void dropControlLinks();                 // close the control links only (pictures stay)
    void setSplitReplies(bool on);           // each reply in 3 pieces, 30 ms apart
    void setMergeReports(bool on);           // each reply sent together with a report frame
    void sendGarbageBeforeNextReply(std::vector<std::uint8_t> bytes);
    void setShortBodyOnce(std::uint32_t id); // next reply to id claims 10 more bytes than it sends
    // Sends a message of the terminal's own on the newest control link.
    bool push(std::uint32_t id, const std::vector<std::uint8_t>& body, std::uint8_t type = 0, std::uint8_t json = 0);
    // Pushes a pass record report ("record/push") with this JSON text.
    bool pushRecord(const std::string& json);
    // Person ids of the acknowledgements received, in order.
    std::vector<std::string> acks() const;
    std::size_t ackCount() const;
    // As a terminal keeps its pass records: a pushed record stays until its
    // acknowledgement ("personId" and "time") comes, and a link that
    // registers for pushes ("record/pushSet", action 1) is sent every record
    // still unacknowledged again, with "isFirstPush" 0 (and so is a record
    // left unacknowledged for setResendAfterMs). Off by default.
    void setResendUnacknowledged(bool on);
    std::size_t unacknowledged() const;
    // While unacknowledged records are kept, one still unacknowledged this
    // long after it was sent is pushed again on the newest link (0: only on
    // a registration).
    void setResendAfterMs(int ms);

    // A pass record "record/push" of one person; imagePath "" for none.
    static std::string passJson(const std::string& personId, const std::string& name, const std::string& time,
                                const std::string& imagePath, int firstPush = 1);
    // Pushes `count` passes, the persons taken in turn, one second apart from
    // `firstTime` (Unix seconds, shown as local time); with `snapshot` each
    // carries a picture served by the attached FTP server (the `jpeg` bytes,
    // or a small built-in JPEG). Returns the number pushed (or kept for a
    // link to come, when unacknowledged records are kept).
    struct Passes {
        std::vector<std::string> persons{"1001"};
        std::string name = "访客";
        int count = 1;
        bool snapshot = true;
        std::int64_t firstTime = 0;  // 0: now
        std::vector<std::uint8_t> jpeg;
    };
    int pushPasses(const Passes& p);
    // The built-in 16x16 JPEG of pushed snapshots.
    static const std::vector<std::uint8_t>& sampleJpeg();
    // Push registration: the action put into replies (-1: the one asked for).
    void setPushSetAction(int action);
    // The protocol version text of the version reply (normally "1.0.4").
    void setProtocolVersion(const std::string& v);

    // JSON answers: the next reply's "result" and "desc"; the next reply
    // replaced by a raw text; the person id put into create/update replies;
    // a delay before each JSON reply.
    void setNextJsonResult(int result, const std::string& desc);
    // Results of the next JSON replies, one each, in order (after any
    // result set by setNextJsonResult); non-zero ones carry desc "Fail".
    void queueJsonResults(const std::vector<int>& results);
    void setNextRawJsonReply(const std::string& text);
    void setReplyPersonId(const std::string& id);
    void setJsonReplyDelayMs(int ms);

    // Face pictures of the register are served by this FTP server and named
    // in person pages; without one the pages carry no picture addresses.
    void attachFtp(FtpServer* ftp);
    // Stored pass records answered by record queries; perPage limits the
    // records a page holds (0: the page size asked for).
    void setStoredRecords(int count, int perPage = 0);
    // Pages asked for, as "person:<index>" or "record:<index>".
    std::vector<std::string> pagesAsked() const;

    // Pictures on the newest picture link: a 256-byte header (marker
    // CB CB CB CB, kind, image length, match key, capture time, close-up
    // flag, name) and the image; garbage bytes may go first.
    struct OutgoingPicture {
        std::uint32_t kind = 2;
        std::uint32_t key = 1;
        std::uint32_t time = 1767225600;
        bool closeUp = false;
        std::string name;
        std::vector<std::uint8_t> image;
        std::vector<std::uint8_t> garbage;
        std::uint32_t claimLength = 0;   // 0: the image's own length
    };
    // Waits up to 2 s for a picture link; false when there is none.
    bool pushPicture(const OutgoingPicture& p);
    // Answer to a snapshot request: this picture on the picture link.
    void setSnapshotPicture(const OutgoingPicture& p);

    // Person register.
    bool person(const std::string& id, Person& out) const;
    int personCount() const;
    std::string lastJson(std::uint32_t id) const;   // last JSON text received with id
    int jsonReceived(const std::string& message) const;  // JSON requests of that "message" answered

    // State, bodies as on the wire (most significant byte first).
    std::vector<std::uint8_t> stored(std::uint32_t id) const;
    void setStored(std::uint32_t id, std::vector<std::uint8_t> body);
    std::vector<std::uint8_t> lastBody(std::uint32_t id) const;
    int received(std::uint32_t id) const;      // messages of id seen on the control link
    int connections() const { return connections_; }
    int pictureHeartbeats() const { return picHeartbeats_; }
    int openLinks() const;
    std::string user() const;
    std::string password() const;
    // Waits until received(id) >= n or ms pass.
    bool waitReceived(std::uint32_t id, int n, int ms) const;

private:
    std::string address_ = "127.0.0.1";  // the loopback address listened on
    struct Link {
        int fd = -1;
        std::mutex sendLock;
    };
    void acceptLoop(int listenFd, bool picture);
    void serve(std::shared_ptr<Link> link);
    void servePicture(int fd);
    void handle(Link& link, const Frame& f);
    void handleJson(Link& link, const Frame& f);
    void reply(Link& link, const Frame& f);
    void sendRaw(Link& link, const std::vector<std::uint8_t>& bytes);

    std::uint16_t ctlPort_ = 0, picPort_ = 0;
    int ctlListen_ = -1, picListen_ = -1;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
    std::mutex threadsLock_;

    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    std::map<std::uint32_t, std::vector<std::uint8_t>> stored_;
    std::map<std::uint32_t, std::vector<std::uint8_t>> last_;
    std::map<std::uint32_t, int> received_;
    std::map<std::string, int> jsonMessages_;
    std::map<std::uint32_t, std::uint32_t> results_;
    std::map<std::uint32_t, bool> empty_;
    std::vector<std::shared_ptr<Link>> links_;
    std::vector<int> picFds_;
    std::string user_, password_;
    bool loginRequired_ = false;
    int forcedLogin_ = -1;
    bool beyondMax_ = false;
    std::size_t versionLen_ = 516;
    std::vector<std::uint8_t> garbage_;
    std::uint32_t shortOnce_ = 0;
    std::atomic<bool> silent_{false}, split_{false}, merge_{false};
    std::map<std::string, Person> persons_;
    int nextResult_ = 0;
    std::string nextDesc_ = "Success";
    std::vector<int> queuedResults_;
    std::string rawReply_;
    bool rawPending_ = false;
    std::string replyPersonId_;
    std::atomic<int> jsonDelayMs_{0};
    std::vector<std::string> acks_;
    bool resendUnacked_ = false;
    struct Unacked {
        std::string key;   // personId|time
        std::string json;  // as first pushed
        std::chrono::steady_clock::time_point sent;
    };
    std::vector<Unacked> unacked_;  // push order
    std::atomic<int> resendAfterMs_{5000};
    void resendLoop();
    static std::string againJson(const std::string& json);
    int snapSerial_ = 0;
    void resendUnacknowledged(Link& link);
    FtpServer* ftp_ = nullptr;
    int storedRecords_ = 0;
    int recordsPerPage_ = 0;
    std::vector<std::string> pagesAsked_;
    OutgoingPicture snapshot_;
    bool haveSnapshot_ = false;
    int pushSetAction_ = -1;
    std::string protocolVersion_ = "1.0.4";
    std::map<std::string, std::string> platform_;
    double platformPort_ = 0;
    std::atomic<int> connections_{0}, picHeartbeats_{0};
};

}  // namespace devfixture
