// Text conversion between UTF-8, GB2312 (read and written as GBK, its
// superset) and Big5 through iconv, and the copy of a text into a fixed field.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace devlink
