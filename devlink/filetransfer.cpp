// File upload, update and download: the request on the control link, then
// the file streamed over a data connection to the terminal (upload port
// 30100, download port 30102; DEVLINKA_UPLOAD_PORT / DEVLINKA_DOWNLOAD_PORT
// change them), with MD5 and progress; FTP picture download.
#include "filetransfer.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include "catalogue.h"
#include "devlink_internal.h"
#include "logging.h"

namespace devlink {
namespace {

constexpr std::uint32_t kUploadId = 0x0001E011;
constexpr std::uint32_t kDownloadId = 0x0001E012;
constexpr std::size_t kBlock = 65536;
constexpr std::uint64_t kDefaultDownloadLimit = 256ull * 1024 * 1024;   // bytes

std::uint16_t portSetting(const char* name, std::uint16_t dflt) {
    if (const char* v = std::getenv(name)) {
        long p = std::strtol(v, nullptr, 10);
        if (p > 0 && p < 65536) return static_cast<std::uint16_t>(p);
    }
    return dflt;
}

// Largest file a download accepts (DEVLINKA_DOWNLOAD_LIMIT, bytes).
std::uint64_t downloadLimit() {
    if (const char* v = std::getenv("DEVLINKA_DOWNLOAD_LIMIT")) {
        unsigned long long n = std::strtoull(v, nullptr, 10);
        if (n > 0) return n;
    }
    return kDefaultDownloadLimit;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct FileCloser {
    void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct Socket {
    int fd = -1;
    ~Socket() { DCClose(fd); }
};

// One transfer: what the data connection needs, and its 64 KiB buffer.
struct DataServer {
    DvkFileProgressCallback progressCb = nullptr;
    void* progressUser = nullptr;
    int progressHandle = -1;
    char ip[32]{};
    std::uint16_t port = 0;
    char path[256]{};
    std::uint8_t buf[kBlock];
    // Send state of the current block.
    std::size_t blockLen = 0, blockSent = 0;
    int failed = 0;
    bool open = false;

    void progress(int percent) const {
        if (progressCb) progressCb(progressHandle, percent, progressUser);
    }
};

// Local IPv4 text of the control connection.
std::string localIpText(Slot& s) {
    std::uint32_t addr = 0;
    if (DCGetLocalIP(s.ctlFd, addr) != 0) return {};
    char t[INET_ADDRSTRLEN]{};
    in_addr a{};
    a.s_addr = addr;
    return inet_ntop(AF_INET, &a, t, sizeof t) ? std::string(t) : std::string();
}

void copyCut(char* dst, std::size_t width, const char* src) {
    std::memset(dst, 0, width);
    if (src) std::memcpy(dst, src, strnlen(src, width - 1));
}

// The request body common to both directions: type, port, address, options.
void fillRequest(std::uint8_t body[200], std::uint16_t type, std::uint16_t port, const std::string& ip,
                 const DvkFileTransferRecord& rec) {
    std::memset(body, 0, 200);
    std::memcpy(body, &type, 2);
    std::memcpy(body + 2, &port, 2);
    std::memcpy(body + 4, ip.data(), std::min<std::size_t>(ip.size(), 31));
    body[184] = rec.option312;
    body[185] = rec.option313;
}

bool requestCheck(const std::uint8_t body[200]) {
    std::uint16_t type, port;
    std::memcpy(&type, body, 2);
    std::memcpy(&port, body + 2, 2);
    return type <= 20 && port != 0 && body[4] != 0;
}

void prepareServer(DataServer& ds, Slot& s, std::uint16_t port, const char* path) {
    {
        std::lock_guard lock(s.cbLock);
        ds.progressCb = s.progressCb;
        ds.progressUser = s.progressUser;
        ds.progressHandle = s.progressHandle;
    }
    copyCut(ds.ip, sizeof ds.ip, s.ipCopy);
    ds.port = port;
    copyCut(ds.path, sizeof ds.path, path);
}

// A transfer call as both directions open and close it: the record and the
// control link checked, the path cut to its field, the closing log line.
struct TransferCall {
    const char* fn;
    int handle;
    const DvkFileTransferRecord* rec;
    Slot* slot = nullptr;
    char path[256]{};

    // False, with the code in `code`, when the record or the link fails.
    bool open(int& code) {
        if (!rec) {
            logf("%s parameter invalid\n", fn);
            code = kInvalidParam;
            return false;
        }
        slot = validCtrlConn(handle, code, fn);
        if (!slot) return false;
        copyCut(path, sizeof path, rec->path);
        return true;
    }
    int finish(int code) const {
        logf("%s:tHandle=%d,FileType=%d,FileName=%s,eCode=%d\n", fn, handle, rec->fileType, path, code);
        return code;
    }
};

// Readies the data server and the request message `id`; false (logged)
// when the body does not convert.
bool readyRequest(DataServer& ds, const TransferCall& t, std::uint16_t port, std::uint32_t id,
                  const std::uint8_t (&body)[200], Message& m) {
    prepareServer(ds, *t.slot, port, t.path);
    m.set(0, id, body, sizeof body);
    if (convertBody(id, m.body(), sizeof body) != 0) {
        logf("%s DCCMsgByteSeq fail: eCode=%d\n", t.fn, kInvalidParam);
        return false;
    }
    return true;
}

// One attempt at the current block. True when the block is out or the
// connection has been closed.
bool dataServerSend(DataServer& ds, int fd) {
    if (!ds.open) return true;
    pollfd p{fd, POLLOUT, 0};
    int r = ::poll(&p, 1, 0);
    if (r < 0) {
        ds.open = false;
        return true;
    }
    if (r == 1 && (p.revents & POLLOUT)) {
        long n = ::send(fd, ds.buf + ds.blockSent, ds.blockLen - ds.blockSent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            ds.blockSent += static_cast<std::size_t>(n);
            ds.failed = 0;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            ++ds.failed;
        } else {
            ds.open = false;
        }
    } else if (r == 1 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
        ds.open = false;
    } else {
        ++ds.failed;
    }
    if (ds.failed > 100) ds.open = false;
    return !ds.open || ds.blockSent == ds.blockLen;
}

int uploadFileProcess(DataServer& ds) {
    const char* fn = "UploadFileProcess";
    Socket sock;
    sock.fd = DCSocket();
    if (sock.fd < 0) {
        logf("%s call DCSocket fail\n", fn);
        return kUploadSocket;
    }
    if (DCConnect(sock.fd, ds.ip, ds.port, 3) != 0) {
        logf("%s connect server ip:%s port:%d fail\n", fn, ds.ip, ds.port);
        return kUploadConnect;
    }
    File f(std::fopen(ds.path, "rb"));
    if (!f) {
        logf("%s fopen fail: %s < 0\n", fn, ds.path);
        return kUploadFileRead;
    }
    std::fseek(f.get(), 0, SEEK_END);
    const long size = std::ftell(f.get());
    std::fseek(f.get(), 0, SEEK_SET);
    ds.open = true;
    long count = 0;
    while (ds.open) {
        const std::size_t n = std::fread(ds.buf, 1, kBlock, f.get());
        if (n == 0) break;
        ds.blockLen = n;
        ds.blockSent = 0;
        ds.failed = 0;
        while (!dataServerSend(ds, sock.fd)) {
            logf("%s DataServerSend fail: eCode=%d\n", fn, 0);
            sleepMs(10);
        }
        // Only what went out counts: a block cut by a closed link is short.
        count += static_cast<long>(ds.blockSent);
        const int percent = size > 0 ? static_cast<int>(count * 100 / size) : 100;
        logf("%s DataServerSend dProgress=%d%%\n", fn, percent);
        ds.progress(percent);
        sleepMs(10);
    }
    sleepMs(20);
    if (count != size) {
        ds.progress(200);
        logf("%s DataServerSend fail: eCode=%d, lSendSize=%ld, lAllSize=%ld\n", fn, kUploadIncomplete, count, size);
        return kUploadIncomplete;
    }
    return kOk;
}

int downloadFileProcess(DataServer& ds) {
    const char* fn = "DownloadFileProcess";
    Socket sock;
    sock.fd = DCSocket();
    if (sock.fd < 0) {
        logf("%s call DCSocket fail\n", fn);
        return kDownloadSocket;
    }
    bool connected = false;
    for (int i = 0; i < 5 && !connected; ++i) {
        connected = DCConnect(sock.fd, ds.ip, ds.port, 3) == 0;
        if (!connected) {
            logf("%s call DCConnect fail, iCount=%d\n", fn, i);
            DCClose(sock.fd);
            sock.fd = DCSocket();
            if (sock.fd < 0) break;
        }
    }
    if (!connected) {
        logf("%s connect server ip:%s port:%d fail\n", fn, ds.ip, ds.port);
        return kDownloadConnect;
    }
    File f(std::fopen(ds.path, "wb+"));
    if (!f) {
        logf("%s fopen fail: %s < 0\n", fn, ds.path);
        return kDownloadFileCreate;
    }
    const std::uint64_t limit = downloadLimit();
    std::uint64_t total = 0;
    int idle = 0;
    int code = kOk;
    while (code == kOk && idle < 3) {
        const int ready = DCIsRead(sock.fd, 1000);
        if (ready == 0) {
            ++idle;
            continue;
        }
        const long n = ready < 0 ? -1 : DCRecv(sock.fd, ds.buf, kBlock);
        if (n == -2) continue;   // woken without data
        if (n == 0) break;       // the terminal has sent everything and closed
        if (n < 0) {
            logf("%s recv fail after %llu bytes, eCode=%d\n", fn, static_cast<unsigned long long>(total), kDownloadBroken);
            code = kDownloadBroken;
            break;
        }
        idle = 0;
        total += static_cast<std::uint64_t>(n);
        if (total > limit) {
            logf("%s file larger than %llu bytes, eCode=%d\n", fn, static_cast<unsigned long long>(limit), kDownloadTooBig);
            code = kDownloadTooBig;
        } else if (std::fwrite(ds.buf, 1, static_cast<std::size_t>(n), f.get()) != static_cast<std::size_t>(n)) {
            logf("%s fwrite fail: %s, eCode=%d\n", fn, ds.path, kDownloadFileCreate);
            code = kDownloadFileCreate;
        }
    }
    sleepMs(20);
    f.reset();
    if (code == kDownloadBroken || code == kDownloadTooBig) {
        std::remove(ds.path);   // a cut or refused file is not left as a result
        return code;
    }
    if (code != kOk) return code;
    return total == 0 ? kDownloadNothing : kOk;
}

}  // namespace

std::string baseName(const char* path) {
    if (!path) return {};
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/' || *p == '\\') name = p + 1;
    }
    return name;
}

int fileTypeByName(const char* path) {
    const std::string name = baseName(path);
    struct Rule { const char* text; int type; };
    static const Rule kRules[] = {
        {".jffs2", 0}, {".tar.gz", 0}, {".yaffs2", 0}, {".ubifs", 0},
        {".tgz", 4},   {".bin", 4},    {"uImage", 2},  {".cramfs", 3},
    };
    for (const auto& r : kRules) {
        if (name.find(r.text) != std::string::npos) return r.type;
    }
    return -1;
}

bool fileMd5(const char* path, std::uint8_t digest[16], std::uint64_t& size) {
    File f(std::fopen(path, "rb"));
    if (!f) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return false;
    std::unique_ptr<std::uint8_t[]> buf(new (std::nothrow) std::uint8_t[kBlock]);
    if (!buf) return false;
    size = 0;
    for (;;) {
        const std::size_t n = std::fread(buf.get(), 1, kBlock, f.get());
        if (n == 0) break;
        if (EVP_DigestUpdate(ctx.get(), buf.get(), n) != 1) return false;
        size += n;
    }
    if (std::ferror(f.get())) return false;
    unsigned int len = 0;
    return EVP_DigestFinal_ex(ctx.get(), digest, &len) == 1 && len == 16;
}

bool isUiPng(const char* path) {
    File f(std::fopen(path, "rb"));
    if (!f) return false;
    std::uint8_t h[24];
    if (std::fread(h, 1, sizeof h, f.get()) != sizeof h) return false;
    static const std::uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const std::uint8_t kSize[8] = {0, 0, 0x03, 0x20, 0, 0, 0, 0xC8};
    return std::memcmp(h, kSig, 8) == 0 && std::memcmp(h + 16, kSize, 8) == 0;
}

int regFileUpdateProgress(int handle, DvkFileProgressCallback cb, void* user) {
    const char* fn = "Dvk_RegFileUpdateProgress";
    if (!cb) {
        logf("%s parameter invalid\n", fn);
        return kInvalidParam;
    }
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (s) {
        std::lock_guard lock(s->cbLock);
        s->progressHandle = handle;
        s->progressCb = cb;
        s->progressUser = user;
    }
    logf("%s:tHandle=%d,eCode=%d\n", fn, handle, code);
    return code;
}

int fileUpdate(int handle, const DvkFileUpdateRecord* rec, const char* fn) {
    if (!rec) {
        logf("%s parameter invalid\n", fn);
        return kInvalidParam;
    }
    char path[256];
    copyCut(path, sizeof path, rec->path);
    int type = rec->fileType;
    if (type != 1) type = fileTypeByName(path);
    if (type < 0) {
        logf("%s:tHandle=%d,FileType=%d,FilePath=%s, eCode=%d\n", fn, handle, type, path, kUpgradeFileType);
        return kUpgradeFileType;
    }
    int code = 0;
    if (!validCtrlConn(handle, code, fn)) return code;
    DvkFileTransferRecord t{};
    t.fileType = static_cast<std::uint16_t>(type);
    std::memcpy(t.path, path, sizeof path);
    code = fileUpload(handle, &t);
    logf("%s:tHandle=%d,FileType=%d,FilePath=%s, eCode=%d\n", fn, handle, type, path, code);
    return code;
}

int fileUpload(int handle, const DvkFileTransferRecord* rec) {
    const char* fn = "Dvk_FileUpload";
    TransferCall t{fn, handle, rec};
    int code = 0;
    if (!t.open(code)) return code;
    if (rec->fileType == 18 && !isUiPng(t.path)) {
        logf("%s png file check fail, eCode=%d\n", fn, kInvalidParam);
        return t.finish(kInvalidParam);
    }
    std::unique_ptr<DataServer> ds(new (std::nothrow) DataServer);
    if (!ds) {
        logf("%s T_DataServer MEM_alloc fail\n", fn);
        return t.finish(kUploadNoMemory);
    }
    const std::string ip = localIpText(*t.slot);
    std::uint8_t md5[16];
    std::uint64_t size = 0;
    if (!fileMd5(t.path, md5, size)) {
        logf("%s fopen fail: %s\n", fn, t.path);
        return t.finish(kUploadFileAccess);
    }
    const std::uint16_t port = portSetting("DEVLINKA_UPLOAD_PORT", 30100);
    std::uint8_t body[200];
    fillRequest(body, rec->fileType, port, ip, *rec);
    const std::string name = baseName(t.path);
    std::memcpy(body + 36, name.data(), std::min<std::size_t>(name.size(), 127));
    const std::uint32_t size32 = static_cast<std::uint32_t>(size);
    std::memcpy(body + 164, &size32, 4);
    std::memcpy(body + 168, md5, 16);
    if (!requestCheck(body) || size > 0xFFFFFFFFull) {
        logf("%s DCMsgFileUpdateCheck fail: eCode=%d\n", fn, kInvalidParam);
        return t.finish(kInvalidParam);
    }
    Message m;
    if (!readyRequest(*ds, t, port, kUploadId, body, m)) return t.finish(kInvalidParam);
    code = internalReqMsg(*t.slot, m, fn);
    if (code != 0) {
        logf("%s DCCInternalReqMsg fail: eCode=%d\n", fn, code);
        return t.finish(code);
    }
    code = uploadFileProcess(*ds);
    if (code != 0) logf("%s UploadFileProcess fail: eCode=%d\n", fn, code);
    return t.finish(code);
}

int fileDownload(int handle, const DvkFileTransferRecord* rec) {
    const char* fn = "Dvk_FileDownload";
    TransferCall t{fn, handle, rec};
    int code = 0;
    if (!t.open(code)) return code;
    std::unique_ptr<DataServer> ds(new (std::nothrow) DataServer);
    if (!ds) {
        logf("%s T_DataServer MEM_alloc fail\n", fn);
        return t.finish(kDownloadNoMemory);
    }
    const std::uint16_t port = portSetting("DEVLINKA_DOWNLOAD_PORT", 30102);
    std::uint8_t body[200];
    fillRequest(body, rec->fileType, port, localIpText(*t.slot), *rec);
    if (!requestCheck(body)) {
        logf("%s DCMsgFileUpdateCheck fail: eCode=%d\n", fn, kInvalidParam);
        return t.finish(kInvalidParam);
    }
    Message m;
    if (!readyRequest(*ds, t, port, kDownloadId, body, m)) return t.finish(kInvalidParam);
    const int tries = (rec->fileType == 10 || rec->fileType == 11) ? 10 : 3;
    for (int i = 0; i < tries; ++i) {
        code = internalReqMsg(*t.slot, m, fn);
        if (code == 0) break;
        logf("%s DCCInternalReqMsg fail: eCode=%d, iCount=%d\n", fn, code, i);
        if (i + 1 < tries) sleepMs(3000);
    }
    if (code != 0) {
        logf("%s DCCInternalReqMsg fail: eCode=%d\n", fn, code);
        return t.finish(code);
    }
    code = downloadFileProcess(*ds);
    if (code != 0) logf("%s DownloadFileProcess fail: eCode=%d\n", fn, code);
    return t.finish(code);
}

int fileByType(int handle, const char* path, std::uint16_t type, bool upload, const char* fn) {
    if (!path) {
        logf("%s parameter invalid\n", fn);
        return kInvalidParam;
    }
    if (type == 17 || type == 18) logf("%s Path=%s\n", fn, path);
    int code = 0;
    if (!validCtrlConn(handle, code, fn)) {
        logf("%s DCMValidCtrlConn fail, eCode=%d\n", fn, code);
        return code;
    }
    DvkFileTransferRecord t{};
    t.fileType = type;
    copyCut(t.path, sizeof t.path, path);
    return upload ? fileUpload(handle, &t) : fileDownload(handle, &t);
}

namespace {

// After "ftp://<ip>" only an optional ":port" and then "/path" may follow.
bool remoteKeepsHost(const char* remote) {
    const char* p = remote;
    if (*p == ':') {
        ++p;
        const char* digits = p;
        while (*p >= '0' && *p <= '9') ++p;
        if (p == digits || p - digits > 5) return false;
    }
    return *p == '/';
}

}  // namespace

int saveImageByFtp(int handle, const char* remote, const char* local) {
    const char* fn = "Dvk_SaveImageByFtp";
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) {
        logf("%s DCMValidCtrlConn fail, eCode=%d\n", fn, code);
        return code;
    }
    if (!remote || !local) {
        logf("%s parameter invalid\n", fn);
        return kInvalidParam;
    }
    const std::string url = std::string("ftp://") + s->ipCopy + remote;
    if (url.size() > 259 || !remoteKeepsHost(remote)) {
        logf("%s refused address %s, eCode=%d\n", fn, url.c_str(), kInvalidParam);
        return kInvalidParam;
    }
    File f(std::fopen(local, "wb"));
    if (!f) {
        logf("%s fopen fail: %s, eCode=%d\n", fn, local, kRecvFailed);
        return kRecvFailed;
    }
    CURL* curl = curl_easy_init();
    if (!curl) return kRecvFailed;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, f.get());
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    code = rc == CURLE_OK ? kOk : kRecvFailed;
    logf("%s:tHandle=%d,%s, eCode=%d\n", fn, handle, url.c_str(), code);
    return code;
}

}  // namespace devlink
