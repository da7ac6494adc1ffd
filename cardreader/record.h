// The fixed-width card record: GBK text, every field right-aligned in its
// byte width, three layouts by reader type; and the GBK text conversions.
#pragma once

#include <string>
#include <string_view>

namespace cardreader {

// UTF-8 <-> GBK; characters that do not convert are dropped.
std::string utf8ToGbk(std::string_view utf8);
std::string gbkToUtf8(std::string_view gbk);

// Equal length: kept; longer: the first `width` bytes (a double-byte
// character may be split); shorter: blanks on the left.
std::string fitToWidth(std::string_view bytes, std::size_t width);

// Card holder fields in UTF-8, as a reader back-end gathers them.
struct CardFields {
    std::string name;
    std::string sex;
    std::string nation;
    std::string birth;
    std::string address;
    std::string idNumber;
    std::string authority;
    std::string validFrom;
    std::string validTo;   // layout C: the start and end joined into validFrom
};

// A: CVR reader (149 bytes); B: Synjones reader (175); C: CVR reader with the
// card's text block (149, one 20-byte validity field).
enum class Layout { A, B, C };

std::size_t recordSize(Layout layout);
// The record in GBK bytes, built field by field in record order.
std::string buildRecord(Layout layout, const CardFields& fields);

}  // namespace cardreader
