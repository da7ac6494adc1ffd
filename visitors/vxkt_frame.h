// Frames of the board and visitor-terminal protocols: a 20-byte header that
// begins with the magic "VXKT", body length little-endian at offset 16, then
// the UTF-8 JSON body. This unit only finds frame boundaries in received
// bytes; building and reading messages is the protocols' own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace app {

inline constexpr std::size_t kVxktHeaderSize = 20;
inline constexpr char kVxktMagic[4] = {'V', 'X', 'K', 'T'};

// Takes the next complete frame off the front of `buf`. Bytes before a magic
// are dropped one by one. Returns false when no complete frame is there yet
// (the rest stays in `buf`). A header whose body length exceeds `maxBody`
// sets *tooLong and drops the header's magic so the scan can go on.
bool takeVxktFrame(std::string& buf, std::size_t maxBody, std::string* frame, bool* tooLong);

// Upper-case hex text, two digits per byte.
std::string toHexText(std::string_view bytes);

std::uint32_t readLe32(const unsigned char* p);

}  // namespace app
