// Frames of the board and visitor-terminal protocols: a 20-byte header that
// begins with the magic "VXKT", body length little-endian at offset 16, then
// the UTF-8 JSON body. This unit finds frame boundaries in received bytes
// (one buffer per connection) and splits a whole frame into its parts;
// building and reading messages is the protocols' own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

inline constexpr std::size_t kVxktHeaderSize = 20;
inline constexpr char kVxktMagic[4] = {'V', 'X', 'K', 'T'};
inline constexpr std::uint8_t kVxktHeartbeat = 0x01;  // command byte (offset 5)
inline constexpr std::uint8_t kVxktMessage = 0x04;

// Takes the next complete frame off the front of `buf`. Bytes before a magic
// are dropped one by one. Returns false when no complete frame is there yet
// (the rest stays in `buf`). A header whose body length exceeds `maxBody`
// sets *tooLong and drops the header's magic so the scan can go on.
bool takeVxktFrame(std::string& buf, std::size_t maxBody, std::string* frame, bool* tooLong);

// Upper-case hex text, two digits per byte.
std::string toHexText(std::string_view bytes);

std::uint32_t readLe32(const unsigned char* p);

// A whole frame's parts. The body has every zero byte dropped.
struct VxktFrame {
    std::uint8_t command = 0;
    std::uint32_t sequence = 0;
    std::string body;
};
// Nothing unless `frame` begins with the magic and holds its whole body
// (bytes after the body are ignored).
std::optional<VxktFrame> readVxktFrame(std::string_view frame);

}  // namespace app
