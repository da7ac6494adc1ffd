// Text conversion between UTF-8, GB2312 (read and written as GBK, its
// superset) and Big5 through iconv, and the copy of a text into a fixed field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace devlink {

// Each returns a new NUL-terminated text owned by the caller (release with
// Convert_FreeBuff); never null: a null input or an unconvertible byte gives
// an empty text or '?' in its place.
char* Convert_Utf8ToGb2312(const char* text);
char* Convert_Gb2312ToUtf8(const char* text);
char* Convert_Utf8ToBig5(const char* text);
char* Convert_Big5ToUtf8(const char* text);
void Convert_FreeBuff(char* text);

enum class TextKind { Utf8, Gb };

// Length of the longest prefix of text[0..len) that ends on a character
// boundary of the given coding and is at most maxLen bytes.
std::size_t cutAtBoundary(const char* text, std::size_t len, std::size_t maxLen, TextKind kind);

// Clears field[0..width) and copies src (NUL-terminated) into it, cut on a
// character boundary so that a terminating zero always fits.
void copyTextField(std::uint8_t* field, std::size_t width, const char* src, TextKind kind);
// copyTextField for a UTF-8 record field; null copies as an empty text.
inline void copyText(char* field, std::size_t width, const char* src) {
    copyTextField(reinterpret_cast<std::uint8_t*>(field), width, src ? src : "", TextKind::Utf8);
}
// The text of a record field: up to its first zero, at most `width` bytes.
inline std::string fieldText(const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); }

}  // namespace devlink
