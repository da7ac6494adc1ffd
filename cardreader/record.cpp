// Card record: GBK conversion, field fitting and the three layouts.
#include "cardreader/record.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>

namespace cardreader {
namespace {

std::string convert(std::string_view in, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out;
    std::array<char, 256> buf{};
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    while (left > 0) {
        char* dst = buf.data();
        std::size_t room = buf.size();
        const std::size_t rc = iconv(cd, &src, &left, &dst, &room);
        out.append(buf.data(), buf.size() - room);
        if (rc == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) continue;
            // Invalid or incomplete sequence: drop one byte and go on.
            ++src;
            --left;
        }
    }
    char* dst = buf.data();
    std::size_t room = buf.size();
    iconv(cd, nullptr, nullptr, &dst, &room);
    out.append(buf.data(), buf.size() - room);
    iconv_close(cd);
    return out;
}

struct FieldWidths {
    std::size_t name, sex, nation, birth, address, idNumber, authority, validFrom, validTo;
};

FieldWidths widths(Layout layout) {
    switch (layout) {
    case Layout::A: return {16, 2, 6, 10, 46, 19, 30, 10, 10};
    case Layout::B: return {16, 2, 32, 10, 46, 19, 30, 10, 10};
    case Layout::C: return {16, 2, 6, 10, 46, 19, 30, 20, 0};
    }
    return {};
}

}  // namespace

std::string utf8ToGbk(std::string_view utf8) { return convert(utf8, "GBK", "UTF-8"); }
std::string gbkToUtf8(std::string_view gbk) { return convert(gbk, "UTF-8", "GBK"); }

std::string fitToWidth(std::string_view bytes, std::size_t width) {
    if (bytes.size() >= width) return std::string(bytes.substr(0, width));
    return std::string(width - bytes.size(), ' ') + std::string(bytes);
}

std::size_t recordSize(Layout layout) {
    const FieldWidths w = widths(layout);
    return w.name + w.sex + w.nation + w.birth + w.address + w.idNumber + w.authority + w.validFrom +
           w.validTo;
}

std::string buildRecord(Layout layout, const CardFields& f) {
    const FieldWidths w = widths(layout);
    std::string out;
    out.reserve(recordSize(layout));
    out += fitToWidth(utf8ToGbk(f.name), w.name);
    out += fitToWidth(utf8ToGbk(f.sex), w.sex);
    out += fitToWidth(utf8ToGbk(f.nation), w.nation);
    out += fitToWidth(utf8ToGbk(f.birth), w.birth);
    out += fitToWidth(utf8ToGbk(f.address), w.address);
    out += fitToWidth(utf8ToGbk(f.idNumber), w.idNumber);
    out += fitToWidth(utf8ToGbk(f.authority), w.authority);
    if (layout == Layout::C) {
        out += fitToWidth(utf8ToGbk(f.validFrom + f.validTo), w.validFrom);
        return out;
    }
    std::string from = fitToWidth(utf8ToGbk(f.validFrom), w.validFrom);
    std::string to = fitToWidth(utf8ToGbk(f.validTo), w.validTo);
    if (layout == Layout::B) {
        std::replace(from.begin(), from.end(), '-', '.');
        std::replace(to.begin(), to.end(), '/', '.');
    }
    out += from;
    out += to;
    return out;
}

}  // namespace cardreader
