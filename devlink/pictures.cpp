// Picture stream decoding, the picture store and the snapshot exports.
#include "pictures.h"

#include <sys/statvfs.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "catalogue.h"
#include "codes.h"
#include "devlink_internal.h"
#include "frame.h"
#include "logging.h"
#include "textcode.h"

namespace devlink {

namespace {

constexpr std::uint8_t kMarker = 0xCB;

bool closeUp(const std::uint8_t* h) { return h[240] != 0; }
bool faceFollows(const std::uint8_t* h) { return headerWord(h, 4) >= 4 && h[204] != 0; }

void deliver(Slot& s) {
    PictureStore& st = *s.pictures;
    DvkPictureCallback global = lib().pictureCb;
    DvkPictureCallbackEx ex;
    void* user;
    {
        std::lock_guard lock(s.cbLock);
        ex = s.pictureCbEx;
        user = s.pictureUser;
    }
    if (!global && !ex) return;
    for (auto& e : st.entries) {
        if (!(e.inUse && e.hasMain && e.hasFace)) continue;
        PictureInfo info{};
        buildPictureInfo(e.mainHeader, info);
        PictureBuffers b{static_cast<std::uint32_t>(e.mainImage.size()), static_cast<std::uint32_t>(e.faceImage.size()),
                         e.mainImage.data(), e.faceImage.empty() ? nullptr : e.faceImage.data()};
        logf("%s: %s, %.20s, %.18s, %d\n", "DCCSendPictureByCallBack", s.ipCopy, info.name, info.timeText, info.bytes236[2]);
        if (global) global(s.index, &info, &b);
        if (ex) ex(s.index, &info, &b, user);
        e.clear();
        --st.count;
    }
}

}  // namespace

std::uint32_t headerWord(const std::uint8_t* h, std::size_t at) { return readBe32(h + at); }
std::uint16_t headerHalf(const std::uint8_t* h, std::size_t at) { return readBe16(h + at); }

void buildPictureInfo(const std::uint8_t* h, PictureInfo& info) {
    info = PictureInfo{};
    info.values[0] = headerHalf(h, 12);
    info.values[1] = headerHalf(h, 14);
    for (int i = 0; i < 4; ++i) info.values[2 + i] = headerHalf(h, 220 + 2 * static_cast<std::size_t>(i));
    std::memcpy(info.text164, h + 164, 36);
    info.text164[35] = '\0';
    char name[21]{};
    std::memcpy(name, h + 204, strnlen(reinterpret_cast<const char*>(h + 204), 16));
    if (codingSwitch() == 1) {
        char* u = Convert_Gb2312ToUtf8(name);
        copyTextField(reinterpret_cast<std::uint8_t*>(info.name), sizeof info.name, u ? u : "", TextKind::Utf8);
        Convert_FreeBuff(u);
    } else {
        copyTextField(reinterpret_cast<std::uint8_t*>(info.name), sizeof info.name, name, TextKind::Gb);
    }
    const std::uint32_t secs = headerWord(h, 232);
    if (secs == 0) {
        std::memcpy(info.timeText, h + 31, 17);
    } else {
        std::time_t t = secs;
        std::tm tm{};
        localtime_r(&t, &tm);
        const unsigned ms = std::min(headerWord(h, 72) / 1000u, 999u);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d%03u", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
        std::memcpy(info.timeText, buf, 17);
    }
    info.timeText[17] = '\0';
    info.matchKey = headerWord(h, 228);
    info.bytes236[0] = h[238];
    info.bytes236[1] = h[237];
    info.bytes236[2] = h[236];
    std::memcpy(info.bytes200, h + 200, 4);
    std::memcpy(info.text92, h + 92, 32);
    info.text92[31] = '\0';
    std::memcpy(info.text76, h + 76, 16);
    info.text76[15] = '\0';
    std::memcpy(info.text128, h + 128, 16);
    info.text128[15] = '\0';
    std::memcpy(info.text144, h + 144, 20);
    info.text144[19] = '\0';
}

void PictureDecoder::reset() {
    buf_.clear();
    skipTail_ = 0;
}

void PictureDecoder::feed(const std::uint8_t* data, std::size_t len) { buf_.insert(buf_.end(), data, data + len); }

PictureDecoder::Status PictureDecoder::next(Picture& out) {
    for (;;) {
        if (skipTail_ > 0) {
            const std::size_t n = std::min(skipTail_, buf_.size());
            buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(n));
            skipTail_ -= n;
            if (skipTail_ > 0) return Status::NeedMore;
        }
        std::size_t at = 0;
        while (at < buf_.size()) {
            std::size_t run = 0;
            while (run < 4 && at + run < buf_.size() && buf_[at + run] == kMarker) ++run;
            if (run == 4 || at + run == buf_.size()) break;
            ++at;
        }
        if (at) buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(at));
        if (buf_.size() < kPicHeader) return Status::NeedMore;
        const std::uint8_t* h = buf_.data();
        const std::uint32_t len = headerWord(h, 20);
        if (len == 0) {
            buf_.erase(buf_.begin(), buf_.begin() + kPicHeader);
            continue;
        }
        const std::size_t area = closeUp(h) ? kFaceArea : kMainArea;
        if (len > area - kPicHeader) {
            logf("%s dst len not big enough reallen:%u expectlen:%u\n", "DCPicRecv", len, static_cast<unsigned>(area));
            buf_.erase(buf_.begin(), buf_.begin() + kPicHeader);
            skipTail_ = len;
            return Status::Refused;
        }
        if (buf_.size() < kPicHeader + len) return Status::NeedMore;
        std::memcpy(out.header, h, kPicHeader);
        out.image.assign(buf_.begin() + kPicHeader, buf_.begin() + static_cast<std::ptrdiff_t>(kPicHeader + len));
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(kPicHeader + len));
        if (out.image.size() < 2 || out.image[0] != 0xFF || out.image[1] != 0xD8) {
            logf("%s picture content error 0x%x\n", "DCPicRecv", out.image.empty() ? 0 : out.image[0]);
            return Status::Refused;
        }
        return Status::Picture;
    }
}

void clearPictureStore(Slot& s) {
    std::lock_guard lock(s.pictureLock);
    s.pictures.reset();
}

void receivePicture(Slot& s, Picture&& pic) {
    const std::uint8_t* h = pic.header;
    if (h[238] == 0 && std::memcmp(s.protocolVersion, "1.0.3", 6) > 0) return;
    std::lock_guard lock(s.pictureLock);
    if (!s.pictures) s.pictures = std::make_unique<PictureStore>();
    PictureStore& st = *s.pictures;
    if (closeUp(h)) {
        for (auto& e : st.entries) {
            if (e.inUse && headerWord(e.mainHeader, 228) == headerWord(h, 228)) {
                std::memcpy(e.faceHeader, h, kPicHeader);
                e.faceImage = std::move(pic.image);
                e.hasFace = true;
                break;
            }
        }
    } else {
        bool free = false;
        for (const auto& e : st.entries) free = free || !e.inUse;
        if (!free) {
            // Evict the oldest capture (the first on a tie).
            std::size_t oldest = 0;
            for (std::size_t i = 1; i < st.entries.size(); ++i) {
                if (headerWord(st.entries[i].mainHeader, 232) < headerWord(st.entries[oldest].mainHeader, 232)) oldest = i;
            }
            st.entries[oldest].clear();
            --st.count;
        }
        for (auto& e : st.entries) {
            if (e.inUse) continue;
            std::memcpy(e.mainHeader, h, kPicHeader);
            e.mainImage = std::move(pic.image);
            e.inUse = e.hasMain = true;
            if (!faceFollows(h)) {
                e.hasFace = true;
                e.faceImage.clear();
                std::memset(e.faceHeader, 0, kPicHeader);
            }
            ++st.count;
            break;
        }
    }
    if (s.snapMode == 1) deliver(s);
}

int regImageRecv(DvkPictureCallback cb) {
    if (!cb) return kInvalidParam;
    lib().pictureCb = cb;
    logf("%s eCode=%d\n", "Dvk_RegImageRecv", 0);
    return 0;
}

int regImageRecvEx(int handle, DvkPictureCallbackEx cb, void* user) {
    const char* fn = "Dvk_RegImageRecvEx";
    if (!cb) return kInvalidParam;
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return code;
    std::lock_guard lock(s->cbLock);
    s->pictureCbEx = cb;
    s->pictureUser = user;
    logf("%s eCode=%d\n", fn, 0);
    return 0;
}

int setSnapMode(int handle, int mode) {
    int code = 0;
    if (mode < 0 || mode > 1) code = kInvalidParam;
    else if (static_cast<unsigned>(handle) >= kSlotCount) code = kNoObject;
    else lib().slots[handle].snapMode = mode;
    logf("%s:tHandle=%d, SnapMode=%d, eCode=%d\n", "Dvk_SetSnapMode", handle, mode, code);
    return code;
}

int imageSnap(int handle, const DvkSnapRequest* req) {
    const char* fn = "Dvk_ImageSnap";
    if (!req) {
        logf("%s parameter invalid\n", fn);
        return kInvalidParam;
    }
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (s) {
        Message m;
        m.set(0, 0x000F0005, req, 8);
        if (m.body()[4] > 25) {
            logf("%s DCMsgImageSnapCheck fail, eCode=%d\n", fn, kInvalidParam);
            code = kInvalidParam;
        } else if (convertBody(0x000F0005, m.body(), 8) != 0) {
            logf("%s DCCMsgByteSeq fail, eCode=%d\n", fn, kInvalidParam);
            code = kInvalidParam;
        } else {
            code = internalReqMsg(*s, m, fn);
        }
        if (code != 0) logf("%s fail, eCode=%d\n", fn, code);
    }
    logf("%s eCode=%d\n", fn, code);
    return code;
}

int getImage(int handle, PictureInfo* info, PictureRequest* req) {
    const char* fn = "Dvk_GetImage";
    if (!req) return kInvalidParam;
    int code = 0;
    Slot* s = validCtrlConn(handle, code, fn);
    if (!s) return kInvalidParam;
    std::lock_guard lock(s->pictureLock);
    if (!s->pictures || s->pictures->count == 0) return kNoObject;
    const bool wantMain = req->mainCap && req->main;
    const bool wantFace = req->faceCap && req->face;
    for (auto& e : s->pictures->entries) {
        if (!e.inUse || (wantMain && !e.hasMain) || (wantFace && !e.hasFace)) continue;
        if (wantMain) {
            req->mainCap = static_cast<std::uint32_t>(std::min<std::size_t>(e.mainImage.size(), req->mainCap));
            std::memcpy(req->main, e.mainImage.data(), req->mainCap);
        }
        if (wantFace) {
            req->faceCap = static_cast<std::uint32_t>(std::min<std::size_t>(e.faceImage.size(), req->faceCap));
            if (req->faceCap) std::memcpy(req->face, e.faceImage.data(), req->faceCap);
        }
        if (info) buildPictureInfo(wantMain || !wantFace ? e.mainHeader : e.faceHeader, *info);
        e.clear();
        s->pictures->count = std::max(0, s->pictures->count - 1);
        return 0;
    }
    return kNoObject;
}

namespace {

// Asks for a snapshot and waits for it in the store; the picture's main
// image goes to out.
int snapAndTake(int handle, int kind, std::vector<std::uint8_t>& out, const char* fn) {
    setSnapMode(handle, 0);
    DvkSnapRequest req{};
    req.kind = static_cast<std::uint8_t>(kind);
    int code = imageSnap(handle, &req);
    if (code == 0) {
        std::vector<std::uint8_t> main(kMainArea), face(kFaceArea);
        code = kNoObject;
        for (int i = 0; i < 41 && code != 0; ++i) {
            PictureRequest pr{static_cast<std::uint32_t>(main.size()), static_cast<std::uint32_t>(face.size()),
                              main.data(), face.data()};
            code = getImage(handle, nullptr, &pr);
            if (code == 0) out.assign(main.begin(), main.begin() + pr.mainCap);
            else std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (code != 0) logf("%s no picture arrived, eCode=%d\n", fn, code);
    }
    setSnapMode(handle, 1);
    return code;
}

}  // namespace

int saveImageToJpeg(int handle, int kind, const char* path, const char* fn) {
    if (!path) return kInvalidParam;
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    struct statvfs vfs{};
    if (statvfs(parent.empty() ? "." : parent.c_str(), &vfs) == 0 &&
        static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize / 1024 < 2048) {
        logf("%s DiskFreeSize < 2M!\n", fn);
        return kNoMemory;
    }
    int code = 0;
    if (!validCtrlConn(handle, code, fn)) return code;
    std::vector<std::uint8_t> jpeg;
    code = snapAndTake(handle, kind, jpeg, fn);
    if (code == 0) {
        FILE* f = std::fopen(path, "wb");
        if (!f) {
            code = kInvalidParam;
        } else {
            if (std::fwrite(jpeg.data(), 1, jpeg.size(), f) != jpeg.size()) code = kInvalidParam;
            if (std::fclose(f) != 0) code = kInvalidParam;
        }
    }
    logf("%s:tHandle=%d, PathNmme=%s, eCode=%d\n", fn, handle, path, code);
    return code;
}

int getJpgBufferEx(int handle, std::uint8_t** buffer, std::uint32_t* length) {
    const char* fn = "Dvk_GetJpgBufferEx";
    if (!length || !buffer) return kInvalidParam;
    int code = 0;
    if (!validCtrlConn(handle, code, fn)) return code;
    std::vector<std::uint8_t> jpeg;
    code = snapAndTake(handle, 0, jpeg, fn);
    if (code != 0) return code;
    auto* out = static_cast<std::uint8_t*>(std::malloc(jpeg.size() ? jpeg.size() : 1));
    if (!out) return kNoMemory;
    std::memcpy(out, jpeg.data(), jpeg.size());
    *buffer = out;
    *length = static_cast<std::uint32_t>(jpeg.size());
    return 0;
}

}  // namespace devlink
