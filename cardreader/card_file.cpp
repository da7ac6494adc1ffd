// Parser of the simulated reader's card file.
#include "cardreader/card_file.h"

#include <charconv>
#include <utility>

namespace cardreader {
namespace {

constexpr std::size_t kMaxValueBytes = 128;

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        if (c < 0x80) n = 0;
        else if (c >= 0xC2 && c <= 0xDF) n = 1;
        else if ((c & 0xF0) == 0xE0) n = 2;
        else if (c >= 0xF0 && c <= 0xF4) n = 3;
        else return false;
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool isDate(std::string_view s) {
    if (s.size() != 8) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

std::optional<SimCard> bad(std::string* error, std::string text) {
    fail(error, std::move(text));
    return std::nullopt;
}

bool setField(SimCard& card, std::string_view key, std::string_view value, std::string* error) {
    struct Key { const char* name; std::string SimCard::*field; bool date; };
    static const Key kKeys[] = {
        {"name", &SimCard::name, false},       {"sex", &SimCard::sex, false},
        {"nation", &SimCard::nation, false},   {"nationCode", &SimCard::nationCode, false},
        {"birth", &SimCard::birth, true},      {"address", &SimCard::address, false},
        {"id", &SimCard::id, false},           {"authority", &SimCard::authority, false},
        {"start", &SimCard::start, true},      {"end", &SimCard::end, true},
        {"photo", &SimCard::photo, false},
    };
    if (key == "status") {
        int v = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (ec != std::errc() || p != value.data() + value.size())
            return fail(error, "status is not a number");
        card.status = v;
        return true;
    }
    for (const Key& k : kKeys) {
        if (key != k.name) continue;
        if (k.date && !isDate(value)) return fail(error, std::string(key) + " is not yyyymmdd");
        if (key == "photo" && value.find('/') != std::string_view::npos)
            return fail(error, "photo must be a file name");
        card.*(k.field) = std::string(value);
        return true;
    }
    return fail(error, "unknown key " + std::string(key));
}

}  // namespace

std::optional<SimCard> parseCardFile(std::string_view text, std::string* error) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (!validUtf8(text)) return bad(error, "not UTF-8 text");
    SimCard card;
    bool seen[12] = {};
    static const char* const kOrder[] = {"name", "sex", "nation", "nationCode", "birth", "address",
                                         "id", "authority", "start", "end", "photo", "status"};
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return bad(error, "line without '='");
        const std::string_view key = trim(line.substr(0, eq));
        const std::string_view value = trim(line.substr(eq + 1));
        if (value.size() > kMaxValueBytes) return bad(error, "value too long");
        for (int i = 0; i < 12; ++i) {
            if (key != kOrder[i]) continue;
            if (seen[i]) return bad(error, "key given twice");
            seen[i] = true;
        }
        if (!setField(card, key, value, error)) return std::nullopt;
    }
    if (card.name.empty() || card.id.empty()) return bad(error, "name and id are required");
    return card;
}

std::string formatDate(const std::string& s, char sep) {
    if (!isDate(s)) return s;
    return s.substr(0, 4) + sep + s.substr(4, 2) + sep + s.substr(6, 2);
}

}  // namespace cardreader
