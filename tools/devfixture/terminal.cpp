// The terminal's listeners, per-link threads and message handling.
#include "terminal.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cjson/cJSON.h>

#include <chrono>
#include <cstring>
#include <ctime>

#include "wire.h"

namespace devfixture {
namespace {

// Body lengths of the records this terminal keeps for settings and queries.
const std::map<std::uint32_t, std::size_t>& recordLengths() {
    // Keyed by message id, with the body length in bytes. The constructor makes a zero-filled
    // record of each length, so a generic query gets a body of the expected size before any
    // setting has been sent.
    static const std::map<std::uint32_t, std::size_t> m = {
        {0x00011000, 40},  {0x00011001, 10},  {0x00011021, 144}, {0x0001507C, 204},
        {0x0001D01F, 320}, {0x00015053, 540}, {0x00010000, 12},  {0x00010001, 70},
        {0x0001E007, 8},   {0x00010005, 4},   {0x00015042, 68},  {0x00010002, 276},
    };
    return m;
}

// Copies the text without its terminating zero. The caller must have sized b to hold it at that
// offset; in the zero-filled bodies used here, the byte after the text ends it.
void putText(std::vector<std::uint8_t>& b, std::size_t at, const char* s) {
    std::memcpy(b.data() + at, s, std::strlen(s));
}

}  // namespace

Terminal::Terminal() {
    // The records exist before start(), so the link threads find them from the first message on.
    for (const auto& [id, len] : recordLengths()) stored_[id] = std::vector<std::uint8_t>(len, 0);
    // 2020-01-02 03:04:05, UTC+8.
    stored_[0x00010000] = {0x07, 0xE4, 1, 2, 3, 4, 5, 0, 0, 20, 0, 0};
}

// The threads use the members, and destroying a thread that has not been joined would end the
// program, so everything is stopped first.
Terminal::~Terminal() { stop(); }

// Both listeners must open. If one fails, stop() closes the other and no thread has been started.
// On success three threads run: one accept loop for each listener, and resendLoop().
bool Terminal::start(std::uint16_t ctlPort, std::uint16_t picPort, const std::string& address) {
    ctlListen_ = listenLoopback(ctlPort, address.c_str());
    picListen_ = listenLoopback(picPort, address.c_str());
    if (ctlListen_ < 0 || picListen_ < 0) {
        stop();
        return false;
    }
    // Set before the threads start, because handle() and pushPasses() read the address, and
    // handle() the picture port, without taking m_.
    ctlPort_ = ctlPort;
    picPort_ = picPort;
    address_ = address;
    std::lock_guard lock(threadsLock_);
    threads_.emplace_back(&Terminal::acceptLoop, this, ctlListen_, false);
    threads_.emplace_back(&Terminal::acceptLoop, this, picListen_, true);
    threads_.emplace_back(&Terminal::resendLoop, this);
    return true;
}

// Sets the flag, shuts the links down so that a blocked send or receive returns, then joins. Idle
// loops notice the flag within about 20 ms, resendLoop() within about 200 ms. A second call finds
// no threads and no listeners left.
void Terminal::stop() {
    stop_ = true;
    dropConnection();
    // Accept loops may add link threads until they have ended themselves.
    for (;;) {
        std::vector<std::thread> ts;
        {
            // The list is taken out under the lock and joined without it. An accept loop needs
            // threadsLock_ to add its last link thread, so joining it with the lock held could
            // wait forever.
            std::lock_guard lock(threadsLock_);
            ts.swap(threads_);
        }
        if (ts.empty()) break;
        for (auto& t : ts) t.join();
    }
    // Closed only after the joins, since the accept loops poll these descriptors until they end.
    if (ctlListen_ >= 0) ::close(ctlListen_);
    if (picListen_ >= 0) ::close(picListen_);
    ctlListen_ = picListen_ = -1;
}

// Runs once for the control port and once for the picture port. Each accepted connection gets a
// thread of its own, entered in threads_ for stop() to join.
void Terminal::acceptLoop(int listenFd, bool picture) {
    while (!stop_) {
        // The 20 ms limit is what lets the loop see stop_ when nobody connects.
        pollfd p{listenFd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        int one = 1;
        // Small frames leave at once instead of being held back to be joined with later ones.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard lock(threadsLock_);
        if (picture) {
            {
                // The lock order is threadsLock_ before m_. Taking them the other way round
                // elsewhere could deadlock.
                std::lock_guard l2(m_);
                picFds_.push_back(fd);
            }
            threads_.emplace_back(&Terminal::servePicture, this, fd);
        } else {
            auto link = std::make_shared<Link>();
            link->fd = fd;
            {
                std::lock_guard l2(m_);
                links_.push_back(link);
            }
            ++connections_;
            threads_.emplace_back(&Terminal::serve, this, link);
        }
    }
}

// Reads one picture link and counts its heartbeats; nothing is answered here. Pictures leave
// through pushPicture(), which finds the descriptor in picFds_.
void Terminal::servePicture(int fd) {
    Decoder dec;
    std::uint8_t buf[4096];
    while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        long n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        dec.push(buf, static_cast<std::size_t>(n));
        Frame f;
        // One receive may hold several frames or only part of one, so every complete frame is
        // taken out before reading on; the decoder lives as long as the link.
        while (dec.pop(f)) {
            if (f.id == 0xFFFFFFFE) ++picHeartbeats_;
        }
    }
    std::lock_guard lock(m_);
    for (auto& x : picFds_) {
        if (x == fd) {
            ::close(fd);
            // The slot is set to -1 in the same locked step as the close. The system may give the
            // number to a new connection, and pushPicture() and dropConnection() skip negative
            // slots.
            x = -1;
        }
    }
}

// Serves one control link until the peer closes it, a read fails or the terminal stops. The shared
// pointer keeps the Link alive while this thread and links_ both refer to it.
void Terminal::serve(std::shared_ptr<Link> link) {
    // This notice goes out before anything is read, and the link is served as usual afterwards.
    if (beyondMax_) {
        Frame f;
        f.id = 0x00000001;
        f.body = {1, 0, 0, 0};
        sendRaw(*link, encode(f));
    }
    Decoder dec;
    std::uint8_t buf[65536];
    while (!stop_) {
        int fd = link->fd;
        if (fd < 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        long n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        dec.push(buf, static_cast<std::size_t>(n));
        Frame f;
        while (dec.pop(f)) handle(*link, f);
    }
    // Closing under sendLock keeps a sender on another thread from writing to a descriptor that is
    // gone: sendRaw() either finishes first or finds -1 and returns.
    std::lock_guard lock(link->sendLock);
    if (link->fd >= 0) ::close(link->fd);
    link->fd = -1;
}

// Writes the whole buffer under the link's sendLock, so answers and pushes from different threads
// do not mix inside one call. A closed link or a failed send drops the rest without telling the
// caller.
void Terminal::sendRaw(Link& link, const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(link.sendLock);
    if (link.fd < 0) return;
    std::size_t off = 0;
    while (off < bytes.size()) {
        // send() may take only part of the buffer, so the loop goes on from off. MSG_NOSIGNAL
        // turns a broken connection into an error return instead of a signal that would end the
        // process.
        long n = ::send(link.fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return;
        off += static_cast<std::size_t>(n);
    }
}

// Sends one answer with the set disturbances applied in order: garbage in front, then either a
// short frame or the normal one, a report appended when merging, and the split last. It takes m_
// itself, so callers must not hold it.
void Terminal::reply(Link& link, const Frame& f) {
    std::vector<std::uint8_t> bytes;
    {
        std::lock_guard lock(m_);
        // Swapping with the empty vector takes the garbage and clears it in one step, so it
        // precedes a single answer.
        bytes.swap(garbage_);
        // Applies once, to the first answer with the chosen id; 0 means off. This path returns
        // early, so such an answer is neither merged nor split.
        if (shortOnce_ != 0 && shortOnce_ == f.id) {
            shortOnce_ = 0;
            auto b = encodeClaiming(f, 10);
            bytes.insert(bytes.end(), b.begin(), b.end());
            sendRaw(link, bytes);
            return;
        }
    }
    auto b = encode(f);
    bytes.insert(bytes.end(), b.begin(), b.end());
    if (merge_) {
        Frame r;
        r.id = 0x30015027;
        // The report is put in the same buffer as the answer, so the reader can receive two frames
        // in one read.
        r.body = word(0x11223344);
        auto rb = encode(r);
        bytes.insert(bytes.end(), rb.begin(), rb.end());
    }
    if (!split_) {
        sendRaw(link, bytes);
        return;
    }
    // Three pieces; the first ends inside the header.
    const std::size_t a = std::min<std::size_t>(7, bytes.size());
    // The rest after the first piece is halved: 107 bytes go out as 7, 50 and 50. The pauses of 30
    // ms make it likely that the reader receives the pieces separately.
    const std::size_t c = a + (bytes.size() - a) / 2;
    sendRaw(link, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(a)));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    sendRaw(link, std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(a),
                                            bytes.begin() + static_cast<std::ptrdiff_t>(c)));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    sendRaw(link, std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(c), bytes.end()));
}

// Records every frame first, then answers by id: JSON goes to handleJson(), fixed ids to the
// switch, and the rest by frame type as a one-way command, a query or a setting.
void Terminal::handle(Link& link, const Frame& f) {
    {
        // Counted and kept before the silent check, so received(), lastBody() and waitReceived()
        // also work while the terminal answers nothing.
        std::lock_guard lock(m_);
        ++received_[f.id];
        last_[f.id] = f.body;
    }
    cv_.notify_all();
    if (silent_) return;
    if (f.json == 1) {
        handleJson(link, f);
        return;
    }

    Frame out;
    out.id = f.id;
    auto answerWord = [&](std::uint32_t v) {
        out.body = word(v);
        reply(link, out);
    };

    switch (f.id) {
    // Answers 6 while a login is required, else 0. The braces end the lock before reply(), which
    // takes m_ again; the mutex is not recursive. The other cases scope their locks for the same
    // reason.
    case 0x00000001: {   // probe
        std::lock_guard lock(m_);
        out.body = word(loginRequired_ ? 6 : 0);
    }
        reply(link, out);
        return;
    case 0x00000002:     // disconnect notice
        answerWord(0);
        return;
    case 0xFFFFFFFE:     // heartbeat
        answerWord(0);
        return;
    // The body is 68 bytes: the user in the first 32 and the password in the next 36, each ending
    // at its first zero or at the field's end. Another length answers 6, ahead of a forced result;
    // then a wrong user gives 7 and a wrong password 8.
    case 0x00011022: {   // login
        std::uint32_t code = 0;
        {
            std::lock_guard lock(m_);
            std::string u(reinterpret_cast<const char*>(f.body.data()), strnlen(reinterpret_cast<const char*>(f.body.data()), 32));
            std::string p(reinterpret_cast<const char*>(f.body.data() + 32),
                          strnlen(reinterpret_cast<const char*>(f.body.data() + 32), 36));
            if (f.body.size() != 68) code = 6;
            else if (forcedLogin_ >= 0) code = static_cast<std::uint32_t>(forcedLogin_);
            else if (loginRequired_ && u != user_) code = 7;
            else if (loginRequired_ && p != password_) code = 8;
        }
        answerWord(code);
        return;
    }
    // The 136 bytes are two logins of 68: the old user at 0 and password at 32, the new user at 68
    // and password at 100. The change is made only if the old pair matches; a mismatch or another
    // length answers 8.
    case 0x00011023: {   // login change
        std::uint32_t code = 8;
        if (f.body.size() == 136) {
            std::lock_guard lock(m_);
            auto text = [&](std::size_t at, std::size_t n) {
                return std::string(reinterpret_cast<const char*>(f.body.data() + at),
                                   strnlen(reinterpret_cast<const char*>(f.body.data() + at), n));
            };
            if (text(0, 32) == user_ && text(32, 36) == password_) {
                user_ = text(68, 32);
                password_ = text(100, 36);
                code = 0;
            }
        }
        answerWord(code);
        return;
    }
    // Answers under a different id with 16 bytes: the picture port at 8 and the IPv4 address at
    // 12. An address that does not parse is replaced by the loopback address.
    case 0x000F0001: {   // picture-port offer
        out.id = 0x300F0001;
        out.body.assign(16, 0);
        put16(out.body, 8, picPort_);
        {
            in_addr a{};
            if (::inet_pton(AF_INET, address_.c_str(), &a) != 1) a.s_addr = htonl(INADDR_LOOPBACK);
            std::memcpy(out.body.data() + 12, &a, 4);   // network order
        }
        reply(link, out);
        return;
    }
    case 0x2FFFFFFF: {   // generic query
        // A query of any other length gets no answer at all. The first word names the record
        // wanted: asking for 0x00011000 is answered under 0x30011000 with that record's 40 bytes.
        if (f.body.size() != 8) return;
        const std::uint32_t id = get32(f.body, 0);
        out.id = 0x30000000 | id;
        {
            std::lock_guard lock(m_);
            // An id marked by setEmptyReply(), or one without a record, is still answered, but
            // with an empty body.
            if (!empty_[id]) {
                auto it = stored_.find(id);
                if (it != stored_.end()) out.body = it->second;
            }
        }
        reply(link, out);
        return;
    }
    // Builds 516 zeroed bytes with texts at fixed offsets, then cuts or extends them to
    // versionLen_. The resize comes last, so the texts can be written whatever length was chosen.
    case 0x2001F001: {   // versions
        out.id = 0x3001F001;
        out.body.assign(516, 0);
        putText(out.body, 0, "kernel-4.9");
        putText(out.body, 64, "rootfs-2");
        putText(out.body, 128, "app-1.2.3");
        {
            std::lock_guard lock(m_);
            putText(out.body, 208, protocolVersion_.c_str());
        }
        putText(out.body, 256, "hw-7");
        putText(out.body, 384, "SN000123");
        put32(out.body, 448, 0x01020304);
        {
            std::lock_guard lock(m_);
            out.body.resize(versionLen_);
        }
        reply(link, out);
        return;
    }
    case 0x2001F00F:     // hardware information
        out.id = 0x3001F00F;
        out.body.assign(84, 0);
        putText(out.body, 0, "board-x");
        reply(link, out);
        return;
    case 0x00015069:     // run time: answers the value times 1000
        out.id = 0x30015069;
        out.body = word(f.body.size() == 4 ? get32(f.body, 0) * 1000 : 0);
        reply(link, out);
        return;
    case 0x00015059:     // TCP clients
        out.id = 0x30015059;
        out.body.assign(120, 0);
        // Five slots of 24 bytes fill the 120. Slot 2 starts at 48, with its address word there
        // and port 30002 at 52.
        for (int k = 0; k < 5; ++k) {
            put32(out.body, 24 * k, 0x7F000001 + k);
            put16(out.body, 24 * k + 4, static_cast<std::uint16_t>(30000 + k));
        }
        reply(link, out);
        return;
    case 0x2001F009:     // log count: words echoed, count 42 last
        out.id = 0x3001F009;
        out.body.assign(24, 0);
        // The 20 request bytes come back in front and the count fills bytes 20 to 23. A request of
        // another length gets zeros in place of the echo.
        if (f.body.size() == 20) std::copy(f.body.begin(), f.body.end(), out.body.begin());
        put32(out.body, 20, 42);
        reply(link, out);
        return;
    case 0x2001F00A:     // log page
        out.id = 0x3001F00A;
        out.body.assign(292, 0);
        // The 24 request bytes are echoed in front, the text starts at 24, and three words end the
        // body at 280, 284 and 288, making 292.
        if (f.body.size() == 24) std::copy(f.body.begin(), f.body.end(), out.body.begin());
        putText(out.body, 24, "log line");
        put32(out.body, 280, 7);
        put32(out.body, 284, 8);
        put32(out.body, 288, 9);
        reply(link, out);
        return;
    default:
        break;
    }

    if (f.type == 1) return;   // one-way commands: counted only
    if (f.type == 2) {
        // The lookup uses the reply id, not the plain one: a query 0x20015053 is answered with
        // what is stored under 0x30015053, while the setting 0x00015053 is a separate record.
        // Without a record the body is empty.
        out.id = 0x30000000 | f.id;
        {   // a direct query gets the record kept under its reply id
            std::lock_guard lock(m_);
            auto it = stored_.find(out.id);
            if (it != stored_.end()) out.body = it->second;
        }
        reply(link, out);
        return;
    }
    // A setting: kept as sent, answered with its result code.
    std::uint32_t code = 0;
    bool snap = false;
    OutgoingPicture pic;
    {
        std::lock_guard lock(m_);
        auto r = results_.find(f.id);
        if (r != results_.end()) code = r->second;
        // A setting answered with an error code leaves the earlier record as it was.
        if (code == 0) stored_[f.id] = f.body;
        snap = f.id == 0x000F0005 && code == 0 && haveSnapshot_;
        // Copied under the lock because pushPicture() runs without it, and takes m_ itself to look
        // for a link.
        if (snap) pic = snapshot_;
    }
    answerWord(code);
    // Sent after the answer. Without an open picture link this waits up to 2 s, and the control
    // link's next frames wait with it.
    if (snap) pushPicture(pic);   // the snapshot follows on the picture link
}

namespace {

// Gives an empty text when the object is null, the name is missing or the value is not a string,
// so a number sent in place of a text reads as empty. The result is a copy and outlives the parsed
// tree.
std::string textOf(cJSON* obj, const char* name) {
    cJSON* i = cJSON_GetObjectItemCaseSensitive(obj, name);
    return cJSON_IsString(i) ? i->valuestring : "";
}

// Standard base64 back to bytes; invalid characters are skipped.
std::vector<std::uint8_t> unbase64(const std::string& t) {
    std::vector<std::uint8_t> out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : t) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else continue;
        // Each character adds 6 bits, and a byte leaves as soon as 8 are waiting. "TWFu" starts
        // with 19 and 22: 19 * 64 + 22 = 1238, and 1238 >> 4 = 77, which is "M", with 4 bits kept
        // for the next byte. Bits left at the end are dropped, as padding needs.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    return out;
}

}  // namespace

// Answers one JSON request. Under m_ it updates the register and builds the answer, then it sends
// without the lock, in a fixed order: reply, page report, resent records. Text that does not parse
// has an empty message and is answered with result 2.
void Terminal::handleJson(Link& link, const Frame& f) {
    const std::string text(f.body.begin(), f.body.end());
    // The length is passed because a frame body carries no terminating zero of its own.
    cJSON* req = cJSON_ParseWithLength(text.data(), text.size());
    std::string message = req ? textOf(req, "message") : "";
    cJSON* data = req ? cJSON_GetObjectItemCaseSensitive(req, "data") : nullptr;
    // Drops every kept record with the same person and time. The acknowledgement is entered in
    // acks_ even if no record matches, and it uses up none of the one-time results below, since
    // this branch returns before them.
    if (message == "record/push") {   // an acknowledgement: no answer
        std::lock_guard lock(m_);
        acks_.push_back(textOf(data, "personId"));
        const std::string key = textOf(data, "personId") + "|" + textOf(data, "time");
        std::erase_if(unacked_, [&](const Unacked& r) { return r.key == key; });
        cJSON_Delete(req);
        cv_.notify_all();
        return;
    }
    cJSON* out = cJSON_CreateObject();
    cJSON* outData = cJSON_CreateObject();
    int result = 0;
    std::string desc = "Success", raw;
    bool useRaw = false;
    std::string pendingPage;
    std::uint32_t pageId = 0;
    bool resendAfterReply = false;
    {
        std::lock_guard lock(m_);
        last_[f.id] = f.body;
        ++jsonMessages_[message];
        result = nextResult_;
        desc = nextDesc_;
        // A result from setNextJsonResult() goes first and leaves the queue untouched. With the
        // queue {0, 5}, the next two requests get 0 with "Success" and 5 with "Fail".
        if (result == 0 && desc == "Success" && !queuedResults_.empty()) {
            result = queuedResults_.front();
            queuedResults_.erase(queuedResults_.begin());
            if (result != 0) desc = "Fail";
        }
        // Put back to success at once, so the set result and the raw text below apply to a single
        // request.
        nextResult_ = 0;
        nextDesc_ = "Success";
        useRaw = rawPending_;
        raw = rawReply_;
        rawPending_ = false;
        if (message == "person/create" || message == "person/update") {
            Person p;
            p.personId = textOf(data, "personId");
            p.name = textOf(data, "name");
            p.icNum = textOf(data, "icNum");
            p.idNum = textOf(data, "idNum");
            // Kept apart from the text, because an empty passPeriod and a missing one are
            // different; person/query writes the field only if it had been sent.
            p.hasPassPeriod = cJSON_GetObjectItemCaseSensitive(data, "passPeriod") != nullptr;
            p.passPeriod = textOf(data, "passPeriod");
            p.passWeek = textOf(data, "passWeek");
            p.startTime = textOf(data, "startTime");
            p.expireTime = textOf(data, "expireTime");
            cJSON* type = cJSON_GetObjectItemCaseSensitive(data, "type");
            p.type = cJSON_IsNumber(type) ? type->valueint : 0;
            cJSON* faces = cJSON_GetObjectItemCaseSensitive(data, "faces");
            // The reply lists the faces in the order received, each with the same fixed feature
            // texts.
            cJSON* outFaces = cJSON_AddArrayToObject(outData, "faces");
            cJSON* face = nullptr;
            cJSON_ArrayForEach(face, faces) {
                p.faces.emplace_back(textOf(face, "faceId"), unbase64(textOf(face, "image")));
                // The path must match the one person/query and face/query build into imagePath:
                // face "a" of person 1001 is served as /face/1001/a.jpg.
                if (ftp_) ftp_->put("/face/" + p.personId + "/" + p.faces.back().first + ".jpg", p.faces.back().second);
                cJSON* of = cJSON_CreateObject();
                cJSON_AddStringToObject(of, "faceId", textOf(face, "faceId").c_str());
                cJSON_AddStringToObject(of, "feature", "feature-bytes");
                cJSON_AddStringToObject(of, "featureKey", "key");
                cJSON_AddItemToArray(outFaces, of);
            }
            cJSON_AddStringToObject(outData, "personId",
                                    replyPersonId_.empty() ? p.personId.c_str() : replyPersonId_.c_str());
            // Create and update both replace the whole person, faces included, so a field missing
            // from an update is lost. With a nonzero result the register stays as it was.
            if (result == 0) persons_[p.personId] = std::move(p);
        } else if (message == "person/delete") {
            cJSON* invalid = cJSON_AddArrayToObject(outData, "invalid");
            cJSON* id = nullptr;
            cJSON_ArrayForEach(id, cJSON_GetObjectItemCaseSensitive(data, "idSet")) {
                const std::string v = cJSON_IsString(id) ? id->valuestring : "";
                // The id "-1" empties the register. Other ids that are not found are listed in the
                // reply's invalid array, including those that follow a "-1" in the same request.
                if (v == "-1") persons_.clear();
                else if (persons_.erase(v) == 0) cJSON_AddItemToArray(invalid, cJSON_CreateString(v.c_str()));
            }
        } else if (message == "person/querytotal") {
            int faces = 0;
            for (const auto& [id, p] : persons_) faces += static_cast<int>(p.faces.size());
            cJSON_AddNumberToObject(outData, "personTotal", static_cast<double>(persons_.size()));
            cJSON_AddNumberToObject(outData, "faceTotal", faces);
        } else if (message == "person/query" || message == "person/getInfoTotal" || message == "record/query" ||
                   message == "record/getInfoTotal") {
            // Persons and records share this branch. The getInfoTotal messages stop at the total;
            // the query messages also build a page, which is sent as a separate frame after the
            // reply.
            const bool persons = message.rfind("person/", 0) == 0;
            const int total = persons ? static_cast<int>(persons_.size()) : storedRecords_;
            cJSON_AddNumberToObject(outData, "recordTotal", total);
            if (message == "person/query" || message == "record/query") {
                cJSON* pi = cJSON_GetObjectItemCaseSensitive(data, "pageIndex");
                cJSON* ps = cJSON_GetObjectItemCaseSensitive(data, "pageSize");
                // Page numbers start at 1. A missing page index counts as 1 and a missing page
                // size as 10.
                const int index = cJSON_IsNumber(pi) ? pi->valueint : 1;
                int size = cJSON_IsNumber(ps) ? ps->valueint : 10;
                pagesAsked_.push_back((persons ? "person:" : "record:") + std::to_string(index));
                cJSON* page = cJSON_CreateObject();
                cJSON_AddStringToObject(page, "message", persons ? "person/queryinfo" : "record/queryinfo");
                cJSON_AddNumberToObject(page, "result", 0);
                cJSON_AddStringToObject(page, "desc", "Success");
                cJSON* pd = cJSON_AddObjectToObject(page, "data");
                cJSON_AddNumberToObject(pd, "recordTotal", total);
                cJSON_AddNumberToObject(pd, "pageIndex", index);
                cJSON_AddNumberToObject(pd, "pageSize", size);
                // Done after pageSize was written, so the page still names the size asked for.
                // With 10 asked, 3 set and page 2, first is 3 and the page holds the records
                // numbered 4 to 6.
                if (!persons && recordsPerPage_ > 0) size = recordsPerPage_;
                const int first = persons ? (index - 1) * size
                                          : (index - 1) * (recordsPerPage_ > 0 ? recordsPerPage_ : size);
                cJSON* arr = cJSON_AddArrayToObject(pd, persons ? "persons" : "records");
                int n = 0;
                if (persons) {
                    int at = 0;
                    for (const auto& [id, p] : persons_) {
                        // at is raised in the test itself, so after it at is the person's number
                        // counted from 1. With first at 10, the person at position 10 is the first
                        // one taken and gets recordNo 11.
                        if (at++ < first || n >= size) continue;
                        ++n;
                        cJSON* o = cJSON_CreateObject();
                        cJSON_AddNumberToObject(o, "recordNo", at);
                        cJSON_AddStringToObject(o, "personId", p.personId.c_str());
                        cJSON_AddStringToObject(o, "name", p.name.c_str());
                        cJSON_AddNumberToObject(o, "type", p.type);
                        cJSON_AddStringToObject(o, "icNum", p.icNum.c_str());
                        cJSON_AddStringToObject(o, "idNum", p.idNum.c_str());
                        if (p.hasPassPeriod) cJSON_AddStringToObject(o, "passPeriod", p.passPeriod.c_str());
                        cJSON_AddStringToObject(o, "passWeek", p.passWeek.c_str());
                        cJSON_AddStringToObject(o, "startTime", p.startTime.c_str());
                        cJSON_AddStringToObject(o, "expireTime", p.expireTime.c_str());
                        cJSON* fs = cJSON_AddArrayToObject(o, "faces");
                        for (const auto& [fid, img] : p.faces) {
                            cJSON* f = cJSON_CreateObject();
                            cJSON_AddStringToObject(f, "faceId", fid.c_str());
                            const std::string url = ftp_ && !img.empty()
                                ? "ftp://127.0.0.1:" + std::to_string(ftp_->port()) + "/face/" + p.personId + "/" + fid + ".jpg"
                                : "";
                            cJSON_AddStringToObject(f, "imagePath", url.c_str());
                            cJSON_AddItemToArray(fs, f);
                        }
                        cJSON_AddItemToArray(arr, o);
                    }
                } else {
                    // Records are made up from their index and not stored anywhere: index 4 gives
                    // recordNo 5 and person "r4". A page past the end has an empty array.
                    for (int i = first; i < storedRecords_ && n < size; ++i, ++n) {
                        cJSON* o = cJSON_CreateObject();
                        cJSON_AddNumberToObject(o, "recordNo", i + 1);
                        cJSON_AddNumberToObject(o, "sequence", i);
                        cJSON_AddStringToObject(o, "personId", ("r" + std::to_string(i)).c_str());
                        cJSON_AddStringToObject(o, "name", "王五");
                        cJSON_AddNumberToObject(o, "personType", 1);
                        cJSON_AddStringToObject(o, "bodyTemperature", "36.5");
                        cJSON_AddStringToObject(o, "time", "2026-12-30 08:00:00");
                        cJSON_AddNumberToObject(o, "score", 90);
                        cJSON_AddNumberToObject(o, "Result", 1);
                        cJSON_AddNumberToObject(o, "recordType", 0);
                        cJSON_AddItemToArray(arr, o);
                    }
                }
                cJSON_AddNumberToObject(pd, "curSize", persons ? n : size);
                char* pt = cJSON_PrintUnformatted(page);
                // Only the printed text is kept, because the reply has to go out first and the
                // lock must be released before sending.
                pendingPage = pt ? pt : "";
                pageId = persons ? 0x30021006 : 0x30023003;
                cJSON_free(pt);
                cJSON_Delete(page);
            }
        } else if (message == "face/create" || message == "face/update" || message == "face/query" ||
                   message == "face/delete") {
            const std::string pid = textOf(data, "personId");
            auto it = persons_.find(pid);
            cJSON_AddStringToObject(outData, "personId", pid.c_str());
            if (it == persons_.end()) {
                // An unknown person overrides whatever result was set for this request.
                result = 6;
                desc = "no such person";
            } else if (message == "face/query") {
                cJSON* fs = cJSON_AddArrayToObject(outData, "faces");
                for (const auto& [fid, img] : it->second.faces) {
                    cJSON* f = cJSON_CreateObject();
                    cJSON_AddStringToObject(f, "faceId", fid.c_str());
                    const std::string url = ftp_ ? "ftp://127.0.0.1:" + std::to_string(ftp_->port()) + "/face/" + pid +
                                                       "/" + fid + ".jpg"
                                                 : "";
                    cJSON_AddStringToObject(f, "imagePath", url.c_str());
                    cJSON_AddItemToArray(fs, f);
                }
            } else if (message == "face/delete") {
                auto& faces = it->second.faces;
                const std::string fid = textOf(data, "faceId");
                // Deleting a face that the person does not have changes nothing and does not alter
                // the result.
                std::erase_if(faces, [&](const auto& f) { return f.first == fid; });
            } else {
                cJSON* fs = cJSON_AddArrayToObject(outData, "faces");
                cJSON* face = nullptr;
                cJSON_ArrayForEach(face, cJSON_GetObjectItemCaseSensitive(data, "faces")) {
                    const std::string fid = textOf(face, "faceId");
                    auto bytes = unbase64(textOf(face, "image"));
                    auto& faces = it->second.faces;
                    // Create and update work alike: an old face with the same id goes first, so
                    // the id stays unique and the new picture moves to the end of the list.
                    std::erase_if(faces, [&](const auto& f) { return f.first == fid; });
                    // Must come before the next line, which moves the bytes away.
                    if (ftp_) ftp_->put("/face/" + pid + "/" + fid + ".jpg", bytes);
                    faces.emplace_back(fid, std::move(bytes));
                    cJSON* of = cJSON_CreateObject();
                    cJSON_AddStringToObject(of, "faceId", fid.c_str());
                    cJSON_AddStringToObject(of, "feature", "feature-bytes");
                    cJSON_AddStringToObject(of, "featureKey", "key");
                    cJSON_AddItemToArray(fs, of);
                }
            }
        } else if (message == "record/pushSet") {
            cJSON* a = cJSON_GetObjectItemCaseSensitive(data, "action");
            const double asked = cJSON_IsNumber(a) ? a->valuedouble : -1;
            // Only noted here: resendUnacknowledged() takes m_, which is held at this point, and
            // the records are to follow the reply. The decision uses the action asked for, not the
            // one reported back.
            resendAfterReply = resendUnacked_ && asked == 1 && result == 0;
            cJSON_AddNumberToObject(outData, "action", pushSetAction_ >= 0 ? pushSetAction_ : asked);
        } else if (message == "record/delete") {
            cJSON_AddNumberToObject(outData, "delNum", textOf(data, "time").empty() ? 0 : 12);
        } else if (message == "setting/write" || message == "setting/read") {
            if (message == "setting/write") {
                // A field missing from the request is stored as an empty text and a missing port
                // as 0. The reply then shows the stored values, for a write as for a read.
                for (const char* k : {"projectId", "username", "password", "serverHost"}) platform_[k] = textOf(data, k);
                cJSON* port = cJSON_GetObjectItemCaseSensitive(data, "serverPort");
                platformPort_ = cJSON_IsNumber(port) ? port->valuedouble : 0;
            }
            for (const char* k : {"projectId", "username", "password", "serverHost"})
                cJSON_AddStringToObject(outData, k, platform_[k].c_str());
            cJSON_AddNumberToObject(outData, "serverPort", platformPort_);
        } else {
            result = 2;
            desc = "unknown message";
        }
    }
    cJSON_AddStringToObject(out, "message", message.c_str());
    cJSON_AddNumberToObject(out, "result", result);
    cJSON_AddStringToObject(out, "desc", desc.c_str());
    // Hands outData over to out, so deleting out frees both.
    cJSON_AddItemToObject(out, "data", outData);
    char* printed = cJSON_PrintUnformatted(out);
    Frame r;
    r.id = f.id;
    r.json = 1;
    // A raw reply replaces only the text sent. The request has already taken effect by now, and a
    // page report still follows.
    const std::string body = useRaw ? raw : std::string(printed ? printed : "");
    r.body.assign(body.begin(), body.end());
    cJSON_free(printed);
    cJSON_Delete(out);
    cJSON_Delete(req);
    // Sleeps on the link's own thread without holding m_: later frames on this link wait, while
    // other links and the setters go on.
    if (jsonDelayMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(jsonDelayMs_.load()));
    reply(link, r);
    if (!pendingPage.empty()) {   // the page follows its reply as a report
        Frame page;
        page.id = pageId;
        page.json = 1;
        page.body.assign(pendingPage.begin(), pendingPage.end());
        // Sent with sendRaw() and not reply(), so garbage, merging and splitting touch the reply
        // but not the page.
        sendRaw(link, encode(page));
    }
    if (resendAfterReply) resendUnacknowledged(link);
}

// Returns the record with isFirstPush set to 0, which marks it as a repeat. Text that does not
// parse comes back unchanged.
std::string Terminal::againJson(const std::string& json) {
    cJSON* root = cJSON_Parse(json.c_str());
    cJSON* data = root ? cJSON_GetObjectItemCaseSensitive(root, "data") : nullptr;
    if (data) cJSON_ReplaceItemInObjectCaseSensitive(data, "isFirstPush", cJSON_CreateNumber(0));
    char* printed = root ? cJSON_PrintUnformatted(root) : nullptr;
    const std::string text = printed ? printed : json;
    cJSON_free(printed);
    cJSON_Delete(root);
    return text;
}

// Sends every kept record again on this link. The texts are copied under m_ and sent without it,
// so a slow link does not hold up the other threads. The records stay kept until they are
// acknowledged.
void Terminal::resendUnacknowledged(Link& link) {
    std::vector<std::string> again;
    {
        std::lock_guard lock(m_);
        for (Unacked& r : unacked_) {
            again.push_back(r.json);
            // Restarts the waiting time, so resendLoop() does not send the same record again
            // straight away.
            r.sent = std::chrono::steady_clock::now();
        }
    }
    for (const std::string& json : again) {
        const std::string text = againJson(json);
        Frame f;
        f.json = 1;
        f.id = 0x30023005;
        f.body.assign(text.begin(), text.end());
        sendRaw(link, encode(f));
    }
}

// Wakes every 200 ms and repeats the records that have waited long enough. With
// setResendAfterMs(1000) a record goes out again roughly 1.0 to 1.2 s after its last sending; 0 or
// less turns the timed repeat off.
void Terminal::resendLoop() {
    while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int after = resendAfterMs_;
        std::vector<std::string> again;
        {
            std::lock_guard lock(m_);
            if (!resendUnacked_ || after <= 0) continue;
            const auto now = std::chrono::steady_clock::now();
            for (Unacked& r : unacked_)
                if (now - r.sent >= std::chrono::milliseconds(after)) {
                    again.push_back(r.json);
                    r.sent = now;
                }
        }
        for (const std::string& json : again) {
            const std::string text = againJson(json);
            // With no open link the remaining records are given up for this round. Their time was
            // already renewed above, so they wait a full interval before the next try.
            if (!push(0x30023005, std::vector<std::uint8_t>(text.begin(), text.end()), 0, 1)) break;
        }
    }
}

void Terminal::setResendAfterMs(int ms) { resendAfterMs_ = ms; }

void Terminal::setResendUnacknowledged(bool on) {
    std::lock_guard lock(m_);
    resendUnacked_ = on;
}

std::size_t Terminal::unacknowledged() const {
    std::lock_guard lock(m_);
    return unacked_.size();
}

// Builds a record/push message; everything but the person, name, time, picture and push mark is
// fixed. personId and time form the key by which pushRecord() keeps the record and an
// acknowledgement removes it. An empty imagePath leaves that field out.
std::string Terminal::passJson(const std::string& personId, const std::string& name, const std::string& time,
                               const std::string& imagePath, int firstPush) {
    cJSON* root = cJSON_CreateObject();
    cJSON_AddStringToObject(root, "message", "record/push");
    cJSON* d = cJSON_AddObjectToObject(root, "data");
    cJSON_AddStringToObject(d, "personId", personId.c_str());
    cJSON_AddStringToObject(d, "name", name.c_str());
    cJSON_AddNumberToObject(d, "personType", 1);
    cJSON_AddStringToObject(d, "icNum", "");
    cJSON_AddStringToObject(d, "idNum", "");
    cJSON_AddStringToObject(d, "time", time.c_str());
    cJSON_AddNumberToObject(d, "score", 95);
    cJSON_AddNumberToObject(d, "result", 1);
    cJSON_AddNumberToObject(d, "recordType", 0);
    cJSON_AddNumberToObject(d, "PassType", 1);
    cJSON_AddNumberToObject(d, "PassDirection", 1);
    cJSON_AddNumberToObject(d, "SnapLeft", 10);
    cJSON_AddNumberToObject(d, "SnapTop", 20);
    cJSON_AddNumberToObject(d, "SnapRight", 110);
    cJSON_AddStringToObject(d, "bodyTemperature", "36.5");
    cJSON_AddNumberToObject(d, "isFirstPush", firstPush);
    cJSON_AddStringToObject(d, "SnapFlag", "1");
    if (!imagePath.empty()) cJSON_AddStringToObject(d, "imagePath", imagePath.c_str());
    char* printed = cJSON_PrintUnformatted(root);
    std::string out = printed ? printed : "";
    cJSON_free(printed);
    cJSON_Delete(root);
    return out;
}

const std::vector<std::uint8_t>& Terminal::sampleJpeg() {
    // 16x16, one colour, baseline JPEG.
    static const std::vector<std::uint8_t> jpeg = {
#include "sample_jpeg.inc"
    };
    return jpeg;
}

// Pushes the passes without pause, although their times are one second apart. Returns how many
// were sent or kept: with no link that is 0 normally, and the full count when unacknowledged
// records are kept.
int Terminal::pushPasses(const Passes& p) {
    if (p.persons.empty()) return 0;
    const std::int64_t first = p.firstTime > 0 ? p.firstTime : static_cast<std::int64_t>(std::time(nullptr));
    FtpServer* ftp = nullptr;
    {
        std::lock_guard lock(m_);
        ftp = ftp_;
    }
    int pushed = 0;
    for (int i = 0; i < p.count; ++i) {
        const std::time_t t = static_cast<std::time_t>(first + i);
        std::tm tm{};
        localtime_r(&t, &tm);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
        std::string image;
        if (p.snapshot && ftp) {
            int serial;
            {
                std::lock_guard lock(m_);
                // Numbered under the lock and not reset between calls, so each snapshot gets a
                // path of its own and an earlier picture is not replaced.
                serial = ++snapSerial_;
            }
            const std::string path = "/snap/" + std::to_string(serial) + ".jpg";
            // The picture is in place before the record naming it goes out, so a client can fetch
            // it the moment the push arrives.
            ftp->put(path, p.jpeg.empty() ? sampleJpeg() : p.jpeg);
            image = "ftp://" + address_ + ":" + std::to_string(ftp->port()) + path;
        }
        // Takes the persons in turn: with three persons, pass 4 goes to index 4 % 3 = 1, the
        // second one. The empty list was refused above, which keeps the remainder defined.
        const std::string& person = p.persons[static_cast<std::size_t>(i) % p.persons.size()];
        // A record that finds no link is kept (and sent once one registers)
        // when unacknowledged records are kept; otherwise the burst ends.
        const bool sent = pushRecord(passJson(person, p.name, when, image));
        bool kept;
        {
            std::lock_guard lock(m_);
            kept = resendUnacked_;
        }
        if (!sent && !kept) break;
        ++pushed;
    }
    return pushed;
}

// Sends one picture as optional garbage, a 256-byte header and the image. Returns false without an
// open picture link or when a send fails, and then part of the bytes may already be out.
bool Terminal::pushPicture(const OutgoingPicture& p) {
    // The picture link may still wait in the accept queue: allow it 2 s.
    int fd = -1;
    for (int i = 0; i < 200 && fd < 0; ++i) {
        {
            std::lock_guard lock(m_);
            // Searched from the back, so the newest picture link still open is used; links that
            // ended hold -1.
            for (auto it = picFds_.rbegin(); it != picFds_.rend(); ++it) {
                if (*it >= 0) {
                    fd = *it;
                    break;
                }
            }
        }
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0) return false;
    std::vector<std::uint8_t> out = p.garbage;
    std::vector<std::uint8_t> h(256, 0);
    h[0] = h[1] = h[2] = h[3] = 0xCB;
    put32(h, 4, p.kind);
    // A nonzero claimLength changes only the length field. An image of 500 bytes with claimLength
    // 800 is announced as 800, and still 500 bytes follow.
    put32(h, 20, p.claimLength ? p.claimLength : static_cast<std::uint32_t>(p.image.size()));
    // The 17 digits fill bytes 31 to 47 without a terminator; byte 48 stays zero from the header's
    // initial fill.
    std::memcpy(h.data() + 31, "20261231100000123", 17);
    put32(h, 72, 456000);
    std::memcpy(h.data() + 164, "text-at-164", 11);
    // Cut to 15 bytes, so the name ends at 218 at the latest, byte 219 stays zero and the field at
    // 220 is not touched.
    std::memcpy(h.data() + 204, p.name.data(), std::min<std::size_t>(p.name.size(), 15));
    put16(h, 220, 11);
    put32(h, 228, p.key);
    put32(h, 232, p.time);
    h[236] = 6;
    h[237] = 7;
    h[238] = 8;
    h[240] = p.closeUp ? 1 : 0;
    out.insert(out.end(), h.begin(), h.end());
    out.insert(out.end(), p.image.begin(), p.image.end());
    std::size_t off = 0;
    while (off < out.size()) {
        long n = ::send(fd, out.data() + off, out.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return false;
        off += static_cast<std::size_t>(n);
    }
    return true;
}

void Terminal::setSnapshotPicture(const OutgoingPicture& p) {
    std::lock_guard lock(m_);
    snapshot_ = p;
    haveSnapshot_ = true;
}

// The terminal keeps the pointer without owning it, so the server must outlive its use here. With
// a null pointer, passes carry no snapshot and faces have an empty imagePath.
void Terminal::attachFtp(FtpServer* ftp) {
    std::lock_guard lock(m_);
    ftp_ = ftp;
}

// Sets how many records the queries report, not their content. With perPage at 0 or less, a page
// holds as many as the request asks for.
void Terminal::setStoredRecords(int count, int perPage) {
    std::lock_guard lock(m_);
    storedRecords_ = count;
    recordsPerPage_ = perPage;
}

std::vector<std::string> Terminal::pagesAsked() const {
    std::lock_guard lock(m_);
    return pagesAsked_;
}

// Appends one result for each coming request. Acknowledgements do not use them up.
void Terminal::queueJsonResults(const std::vector<int>& results) {
    std::lock_guard lock(m_);
    queuedResults_.insert(queuedResults_.end(), results.begin(), results.end());
}

void Terminal::setNextJsonResult(int result, const std::string& desc) {
    std::lock_guard lock(m_);
    nextResult_ = result;
    nextDesc_ = desc;
}

// The next request is still carried out and counted; just its reply body becomes this text, which
// need not be valid JSON.
void Terminal::setNextRawJsonReply(const std::string& text) {
    std::lock_guard lock(m_);
    rawReply_ = text;
    rawPending_ = true;
}

// Replaces the personId in replies to person/create and person/update, while the register keeps
// the id that was sent. An empty text brings the sent id back.
void Terminal::setReplyPersonId(const std::string& id) {
    std::lock_guard lock(m_);
    replyPersonId_ = id;
}

void Terminal::setJsonReplyDelayMs(int ms) { jsonDelayMs_ = ms; }

// Copies the person out under the lock; out is left untouched when the id is unknown.
bool Terminal::person(const std::string& id, Person& out) const {
    std::lock_guard lock(m_);
    auto it = persons_.find(id);
    if (it == persons_.end()) return false;
    out = it->second;
    return true;
}

int Terminal::personCount() const {
    std::lock_guard lock(m_);
    return static_cast<int>(persons_.size());
}

// The last body received under this id, as text. An acknowledgement counts too, because handle()
// stores the body before looking at it. Empty if none came.
std::string Terminal::lastJson(std::uint32_t id) const {
    std::lock_guard lock(m_);
    auto it = last_.find(id);
    return it == last_.end() ? std::string() : std::string(it->second.begin(), it->second.end());
}

void Terminal::requireLogin(const std::string& user, const std::string& password) {
    std::lock_guard lock(m_);
    loginRequired_ = true;
    user_ = user;
    password_ = password;
}

// A code of 0 or more answers each login of the right length, whatever the user and password; a
// negative code restores the normal check.
void Terminal::forceLoginResult(int code) {
    std::lock_guard lock(m_);
    forcedLogin_ = code;
}

// Read once as a link begins to be served, so links already open do not notice a change.
void Terminal::setBeyondMaxClient(bool on) { beyondMax_ = on; }

void Terminal::setSettingResult(std::uint32_t id, std::uint32_t code) {
    std::lock_guard lock(m_);
    results_[id] = code;
}

// Affects the generic query 0x2FFFFFFF only; the stored record is kept and returns once this is
// switched off.
void Terminal::setEmptyReply(std::uint32_t id, bool on) {
    std::lock_guard lock(m_);
    empty_[id] = on;
}

// The version reply is built with 516 bytes: a smaller length cuts it off, a larger one adds
// zeros.
void Terminal::setVersionLength(std::size_t len) {
    std::lock_guard lock(m_);
    versionLen_ = len;
}

// Silence covers answers only: push() and the timed repeats still send, and incoming frames are
// still counted.
void Terminal::setSilent(bool on) { silent_ = on; }
void Terminal::setSplitReplies(bool on) { split_ = on; }
void Terminal::setMergeReports(bool on) { merge_ = on; }

// Goes out once, ahead of the next answer on whichever link comes first. A second call before that
// replaces the bytes.
void Terminal::sendGarbageBeforeNextReply(std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(m_);
    garbage_ = std::move(bytes);
}

void Terminal::setShortBodyOnce(std::uint32_t id) {
    std::lock_guard lock(m_);
    shortOnce_ = id;
}

// Shuts the sockets down without closing them. Each serving thread then sees the end of its stream
// and closes its own descriptor, so the number cannot be reused while that thread still polls it.
// Here m_ is taken before sendLock, as in reply().
void Terminal::dropConnection() {
    std::lock_guard lock(m_);
    for (auto& l : links_) {
        std::lock_guard l2(l->sendLock);
        if (l->fd >= 0) ::shutdown(l->fd, SHUT_RDWR);
    }
    for (int fd : picFds_) {
        if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    }
}

// Leaves the picture links open, so a client can lose its control link alone.
void Terminal::dropControlLinks() {
    std::lock_guard lock(m_);
    for (auto& l : links_) {
        std::lock_guard l2(l->sendLock);
        if (l->fd >= 0) ::shutdown(l->fd, SHUT_RDWR);
    }
}

// Sends one frame of the terminal's own on the newest open control link. True means that a link
// was found, not that the bytes arrived.
bool Terminal::push(std::uint32_t id, const std::vector<std::uint8_t>& body, std::uint8_t type, std::uint8_t json) {
    std::shared_ptr<Link> link;
    {
        std::lock_guard lock(m_);
        for (auto it = links_.rbegin(); it != links_.rend(); ++it) {
            if ((*it)->fd >= 0) {
                link = *it;
                break;
            }
        }
    }
    if (!link) return false;
    Frame f;
    f.type = type;
    f.json = json;
    f.id = id;
    f.body = body;
    sendRaw(*link, encode(f));
    return true;
}

// Keeps the record before sending it: an acknowledgement can arrive on the link's thread straight
// after the push and must find it. The record therefore stays kept even when there is no link and
// false is returned.
bool Terminal::pushRecord(const std::string& json) {
    {
        std::lock_guard lock(m_);
        if (resendUnacked_) {
            cJSON* root = cJSON_Parse(json.c_str());
            cJSON* data = root ? cJSON_GetObjectItemCaseSensitive(root, "data") : nullptr;
            if (data)
                unacked_.push_back({textOf(data, "personId") + "|" + textOf(data, "time"), json,
                                    std::chrono::steady_clock::now()});
            cJSON_Delete(root);
        }
    }
    return push(0x30023005, std::vector<std::uint8_t>(json.begin(), json.end()), 0, 1);
}

std::vector<std::string> Terminal::acks() const {
    std::lock_guard lock(m_);
    return acks_;
}

std::size_t Terminal::ackCount() const {
    std::lock_guard lock(m_);
    return acks_.size();
}

// A value of 0 or more is reported in place of the action that was asked for; a negative one
// echoes the request.
void Terminal::setPushSetAction(int action) {
    std::lock_guard lock(m_);
    pushSetAction_ = action;
}

// Placed at byte 208 of the version reply, with the next text at 256. Up to 47 bytes leave a zero
// at the end; more would run into that next field.
void Terminal::setProtocolVersion(const std::string& v) {
    std::lock_guard lock(m_);
    protocolVersion_ = v;
}

std::vector<std::uint8_t> Terminal::stored(std::uint32_t id) const {
    std::lock_guard lock(m_);
    auto it = stored_.find(id);
    return it == stored_.end() ? std::vector<std::uint8_t>{} : it->second;
}

// Use the plain id for records read by the generic query, and the reply id, such as 0x30015053,
// for those read by a direct query.
void Terminal::setStored(std::uint32_t id, std::vector<std::uint8_t> body) {
    std::lock_guard lock(m_);
    stored_[id] = std::move(body);
}

std::vector<std::uint8_t> Terminal::lastBody(std::uint32_t id) const {
    std::lock_guard lock(m_);
    auto it = last_.find(id);
    return it == last_.end() ? std::vector<std::uint8_t>{} : it->second;
}

// Counts requests by message name. Acknowledgements are not among them, since handleJson() returns
// before counting; acks() lists those.
int Terminal::jsonReceived(const std::string& message) const {
    std::lock_guard lock(m_);
    const auto it = jsonMessages_.find(message);
    return it == jsonMessages_.end() ? 0 : it->second;
}

int Terminal::received(std::uint32_t id) const {
    std::lock_guard lock(m_);
    auto it = received_.find(id);
    return it == received_.end() ? 0 : it->second;
}

// Waits until n frames with this id have come in since the terminal was made, not since this call.
// With 2 already received, waiting for one more needs n = 3. Returns false if the time runs out
// first.
bool Terminal::waitReceived(std::uint32_t id, int n, int ms) const {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        auto it = received_.find(id);
        return it != received_.end() && it->second >= n;
    });
}

int Terminal::openLinks() const {
    std::lock_guard lock(m_);
    int n = 0;
    // Links that ended stay in the list with -1, so they are passed over here, while connections_
    // goes on counting them.
    for (const auto& l : links_) n += l->fd >= 0 ? 1 : 0;
    return n;
}

// The login now in force, which a client can change through message 0x00011023.
std::string Terminal::user() const {
    std::lock_guard lock(m_);
    return user_;
}

std::string Terminal::password() const {
    std::lock_guard lock(m_);
    return password_;
}

}  // namespace devfixture
