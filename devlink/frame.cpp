// Header byte order, message bodies and the frame decoder.
#include "frame.h"

#include <cstring>

namespace devlink {

std::uint32_t readBe32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
void writeBe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v >> 24); p[1] = std::uint8_t(v >> 16); p[2] = std::uint8_t(v >> 8); p[3] = std::uint8_t(v);
}
std::uint16_t readBe16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }
void writeBe16(std::uint8_t* p, std::uint16_t v) { p[0] = std::uint8_t(v >> 8); p[1] = std::uint8_t(v); }

void Message::resizeBody(std::uint32_t len) {
    big.reset();
    h.paraLen = len;
    if (len > kInlineBody) {
        big = std::make_unique<std::uint8_t[]>(len);
    } else {
        std::memset(inl, 0, sizeof inl);
    }
}

void Message::set(std::uint8_t type, std::uint32_t id, const void* data, std::uint32_t len, std::uint8_t json) {
    h = MsgHeader{};
    h.prefix = kPrefix;
    h.msgType = type;
    h.jsonFlag = json;
    h.msgId = id;
    resizeBody(len);
    if (len && data) std::memcpy(body(), data, len);
}

void Message::copyFrom(const Message& o) {
    h = o.h;
    resizeBody(o.h.paraLen);
    if (o.h.paraLen) std::memcpy(body(), o.body(), o.h.paraLen);
    seq = o.seq;
    deadline = o.deadline;
    result = o.result;
    fromDevice = o.fromDevice;
}

void headerToWire(const MsgHeader& h, std::uint8_t out[kHeaderSize]) {
    writeBe32(out, h.prefix);
    out[4] = h.msgType;
    out[5] = h.jsonFlag;
    out[6] = h.reserved[0];
    out[7] = h.reserved[1];
    writeBe32(out + 8, h.msgId);
    writeBe32(out + 12, h.paraLen);
    writeBe32(out + 16, h.appPrivate);
}

MsgHeader headerFromWire(const std::uint8_t in[kHeaderSize]) {
    MsgHeader h{};
    h.prefix = readBe32(in);
    h.msgType = in[4];
    h.jsonFlag = in[5];
    h.reserved[0] = in[6];
    h.reserved[1] = in[7];
    h.msgId = readBe32(in + 8);
    h.paraLen = readBe32(in + 12);
    h.appPrivate = readBe32(in + 16);
    return h;
}

std::vector<std::uint8_t> encodeFrame(const Message& m) {
    std::vector<std::uint8_t> out(kHeaderSize + m.h.paraLen);
    headerToWire(m.h, out.data());
    if (m.h.paraLen) std::memcpy(out.data() + kHeaderSize, m.body(), m.h.paraLen);
    return out;
}

void FrameDecoder::reset() {
    buf_.clear();
    pos_ = 0;
}

void FrameDecoder::compact() {
    if (pos_ == buf_.size()) {
        buf_.clear();
        pos_ = 0;
    } else if (pos_ > 65536 && pos_ * 2 > buf_.size()) {
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ = 0;
    }
}

bool FrameDecoder::ready() const {
    static const std::uint8_t kMagic[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    std::size_t at = pos_;
    while (at + 4 <= buf_.size() && std::memcmp(buf_.data() + at, kMagic, 4) != 0) ++at;
    if (buf_.size() - at < kHeaderSize) return false;
    const std::uint32_t len = readBe32(buf_.data() + at + 12);
    return len > maxBody_ || buf_.size() - at >= kHeaderSize + len;
}

void FrameDecoder::feed(const std::uint8_t* data, std::size_t len) {
    if (len) buf_.insert(buf_.end(), data, data + len);
}

FrameDecoder::Status FrameDecoder::next(Message& out) {
    static const std::uint8_t kMagic[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    for (;;) {
        // Skip to the next prefix; keep a tail that may be its beginning.
        std::size_t avail = buf_.size() - pos_;
        const std::uint8_t* p = buf_.data() + pos_;
        std::size_t at = 0;
        while (at < avail) {
            std::size_t n = std::min<std::size_t>(4, avail - at);
            if (std::memcmp(p + at, kMagic, n) == 0) break;
            ++at;
        }
        skipped_ += at;
        pos_ += at;
        avail -= at;
        if (avail < kHeaderSize) {
            compact();
            return Status::NeedMore;
        }
        MsgHeader h = headerFromWire(buf_.data() + pos_);
        if (h.paraLen > maxBody_) {
            pos_ += kHeaderSize;
            compact();
            return Status::TooLong;
        }
        if (avail < kHeaderSize + h.paraLen) return Status::NeedMore;
        out.h = h;
        out.resizeBody(h.paraLen);
        if (h.paraLen) std::memcpy(out.body(), buf_.data() + pos_ + kHeaderSize, h.paraLen);
        out.seq = 0;
        out.result = 0;
        out.deadline = {};
        pos_ += kHeaderSize + h.paraLen;
        compact();
        return Status::Frame;
    }
}

}  // namespace devlink
