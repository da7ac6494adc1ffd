// iconv-backed conversions and field-safe text copies.
#include "textcode.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace devlink {
namespace {

char* dupText(const std::string& s) {
    char* out = static_cast<char*>(std::malloc(s.size() + 1));
    if (!out) return nullptr;
    std::memcpy(out, s.data(), s.size());
    out[s.size()] = '\0';
    return out;
}

char* convert(const char* text, const char* to, const char* from) {
    if (!text) return dupText(std::string());
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return dupText(std::string());
    std::string out;
    std::size_t inLeft = std::strlen(text);
    char* in = const_cast<char*>(text);
    char buf[512];
    while (inLeft > 0) {
        char* o = buf;
        std::size_t oLeft = sizeof buf;
        std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, static_cast<std::size_t>(o - buf));
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) continue;
            // Unconvertible or cut-off sequence: mark it and go on after one byte.
            out.push_back('?');
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return dupText(out);
}

}  // namespace

char* Convert_Utf8ToGb2312(const char* text) { return convert(text, "GBK", "UTF-8"); }
char* Convert_Gb2312ToUtf8(const char* text) { return convert(text, "UTF-8", "GBK"); }
char* Convert_Utf8ToBig5(const char* text) { return convert(text, "BIG5", "UTF-8"); }
char* Convert_Big5ToUtf8(const char* text) { return convert(text, "UTF-8", "BIG5"); }
void Convert_FreeBuff(char* text) { std::free(text); }

std::size_t cutAtBoundary(const char* text, std::size_t len, std::size_t maxLen, TextKind kind) {
    if (len <= maxLen) return len;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (kind == TextKind::Utf8) {
        std::size_t n = maxLen;
        while (n > 0 && (p[n] & 0xC0) == 0x80) --n;  // p[n] is the first byte left out
        return n;
    }
    // GB: a byte of 0x81 or above starts a two-byte character.
    std::size_t i = 0;
    while (i < maxLen) {
        std::size_t w = p[i] >= 0x81 ? 2 : 1;
        if (i + w > maxLen) break;
        i += w;
    }
    return i;
}

void copyTextField(std::uint8_t* field, std::size_t width, const char* src, TextKind kind) {
    if (!field || width == 0) return;
    std::memset(field, 0, width);
    if (!src) return;
    std::size_t n = cutAtBoundary(src, std::strlen(src), width - 1, kind);
    std::memcpy(field, src, n);
}

}  // namespace devlink
