// Frame boundaries of the "VXKT" protocols.
#include "boards/vxkt_frame.h"

#include <algorithm>
#include <cstring>

namespace app {

std::uint32_t readLe32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool takeVxktFrame(std::string& buf, std::size_t maxBody, std::string* frame, bool* tooLong) {
    if (tooLong) *tooLong = false;
    for (;;) {
        // Skip to the first possible magic.
        std::size_t at = 0;
        while (at < buf.size()) {
            const std::size_t left = buf.size() - at;
            const std::size_t cmp = left < 4 ? left : 4;
            if (std::memcmp(buf.data() + at, kVxktMagic, cmp) == 0) break;
            ++at;
        }
        if (at > 0) buf.erase(0, at);
        if (buf.size() < kVxktHeaderSize) return false;
        const std::uint32_t len = readLe32(reinterpret_cast<const unsigned char*>(buf.data()) + 16);
        if (len > maxBody) {
            if (tooLong) *tooLong = true;
            buf.erase(0, 4);
            continue;
        }
        const std::size_t total = kVxktHeaderSize + len;
        if (buf.size() < total) return false;
        frame->assign(buf, 0, total);
        buf.erase(0, total);
        return true;
    }
}

std::optional<VxktFrame> readVxktFrame(std::string_view frame) {
    if (frame.size() < kVxktHeaderSize || std::memcmp(frame.data(), kVxktMagic, 4) != 0) return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(frame.data());
    const std::uint32_t len = readLe32(bytes + 16);
    if (frame.size() - kVxktHeaderSize < len) return std::nullopt;
    VxktFrame f;
    f.command = bytes[5];
    f.sequence = readLe32(bytes + 12);
    f.body.assign(frame.substr(kVxktHeaderSize, len));
    f.body.erase(std::remove(f.body.begin(), f.body.end(), '\0'), f.body.end());
    return f;
}

std::string toHexText(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.resize(bytes.size() * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[2 * i] = digits[b >> 4];
        out[2 * i + 1] = digits[b & 15];
    }
    return out;
}

}  // namespace app
