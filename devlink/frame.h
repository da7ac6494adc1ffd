// The control-link frame: a 20-byte big-endian header and a body of at most
// 1 MiB; the in-memory message; and the per-connection frame decoder.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace devlink {

constexpr std::uint32_t kPrefix = 0xAABBCCDD;
constexpr std::uint32_t kMaxBody = 0x100000;
constexpr std::size_t kInlineBody = 1420;
constexpr std::size_t kHeaderSize = 20;

// Header, in host order in memory.
//   0  4 prefix       0xAABBCCDD
//   4  1 msgType      0 request/reply, 1 one-way, 2 query, 3 result (never sent)
//   5  1 jsonFlag     1 = JSON body
//   6  2 reserved
//   8  4 msgId
//  12  4 paraLen      body length, <= kMaxBody
//  16  4 appPrivate   0 in every message built here
struct MsgHeader {
    std::uint32_t prefix;
    std::uint8_t msgType;
    std::uint8_t jsonFlag;
    std::uint8_t reserved[2];
    std::uint32_t msgId;
    std::uint32_t paraLen;
    std::uint32_t appPrivate;
};
static_assert(sizeof(MsgHeader) == 20);
static_assert(offsetof(MsgHeader, msgType) == 4);
static_assert(offsetof(MsgHeader, jsonFlag) == 5);
static_assert(offsetof(MsgHeader, msgId) == 8);
static_assert(offsetof(MsgHeader, paraLen) == 12);
static_assert(offsetof(MsgHeader, appPrivate) == 16);

// One message: header, inline body up to 1420 bytes, or an owned separate
// body for longer ones. seq pairs a request with its result inside the
// library; deadline is when the caller stops waiting (zero: nobody waits);
// result carries the exchange code of a result record.
struct Message {
    MsgHeader h{};
    std::uint8_t inl[kInlineBody];
    std::unique_ptr<std::uint8_t[]> big;
    std::uint64_t seq = 0;
    std::chrono::steady_clock::time_point deadline{};
    int result = 0;
    bool fromDevice = false;   // result is the terminal's own code

    Message() = default;
    Message(Message&&) noexcept = default;
    Message& operator=(Message&&) noexcept = default;

    std::uint8_t* body() { return h.paraLen > kInlineBody ? big.get() : inl; }
    const std::uint8_t* body() const { return h.paraLen > kInlineBody ? big.get() : inl; }
    // Sets a fresh header (prefix, type, id) and copies len body bytes.
    void set(std::uint8_t type, std::uint32_t id, const void* data, std::uint32_t len, std::uint8_t json = 0);
    // Resizes the body to len bytes (zeroed), keeping the header otherwise.
    void resizeBody(std::uint32_t len);
    void copyFrom(const Message& o);
};

// Big-endian helpers.
std::uint32_t readBe32(const std::uint8_t* p);
void writeBe32(std::uint8_t* p, std::uint32_t v);
std::uint16_t readBe16(const std::uint8_t* p);
void writeBe16(std::uint8_t* p, std::uint16_t v);

// Header to wire bytes and back.
void headerToWire(const MsgHeader& h, std::uint8_t out[kHeaderSize]);
MsgHeader headerFromWire(const std::uint8_t in[kHeaderSize]);

// Whole frame (header + body) as wire bytes.
std::vector<std::uint8_t> encodeFrame(const Message& m);

// Accumulates the bytes of one connection and cuts them into frames.
// Bytes before a prefix are skipped; a header whose length is above the cap
// is dropped and reported; a frame is given out only when complete.
class FrameDecoder {
public:
    enum class Status { NeedMore, Frame, TooLong };

    explicit FrameDecoder(std::uint32_t maxBody = kMaxBody) : maxBody_(maxBody) {}
    void feed(const std::uint8_t* data, std::size_t len);
    // After Frame, out holds the next complete message.
    Status next(Message& out);
    // Bytes of a frame that has begun but is not complete yet.
    bool partial() const { return buf_.size() > pos_; }
    // A whole frame (or an over-long header) is buffered: next() has work.
    bool ready() const;
    std::size_t skipped() const { return skipped_; }
    void reset();

private:
    void compact();
    std::vector<std::uint8_t> buf_;
    std::size_t pos_ = 0;       // first unread byte
    std::size_t skipped_ = 0;   // garbage bytes skipped so far
    std::uint32_t maxBody_;
};

}  // namespace devlink
