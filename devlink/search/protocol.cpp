// Encoding of the probe and decoding of the answers.
#include "protocol.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace pelloquin {
namespace {

constexpr std::size_t kAcceptFlagOffset = 377;
static_assert(kAcceptFlagOffset >= offsetof(DvkSearchRecord, reserved352) &&
              kAcceptFlagOffset < offsetof(DvkSearchRecord, reserved352) + sizeof(DvkSearchRecord::reserved352));

void header(std::vector<std::uint8_t>& b, std::uint8_t kind, std::uint32_t nonce) {
    b = {'P', 'L', 'Q', '?', 1, kind, 0, 0, static_cast<std::uint8_t>(nonce >> 24),
         static_cast<std::uint8_t>(nonce >> 16), static_cast<std::uint8_t>(nonce >> 8), static_cast<std::uint8_t>(nonce)};
}

void text(char* field, std::size_t width, const std::uint8_t* v, std::size_t n) {
    std::memset(field, 0, width);
    std::size_t k = 0;
    while (k < n && k + 1 < width && v[k] != 0) ++k;
    std::memcpy(field, v, k);
}

}  // namespace

std::vector<std::uint8_t> encodeProbe(std::uint32_t nonce) {
    std::vector<std::uint8_t> b;
    header(b, kKindSearch, nonce);
    return b;
}

std::vector<std::uint8_t> encodeModify(std::uint32_t nonce, const std::uint8_t mac[6], const std::uint8_t ip[4],
                                       const std::uint8_t mask[4]) {
    std::vector<std::uint8_t> b;
    header(b, kKindModify, nonce);
    b.insert(b.end(), mac, mac + 6);
    b.insert(b.end(), ip, ip + 4);
    b.insert(b.end(), mask, mask + 4);
    return b;
}

bool parseAnswer(const std::uint8_t* d, std::size_t len, std::uint8_t kind, std::uint32_t nonce, Answer& out) {
    out = Answer{};
    if (!d || len < 12 || len > kMaxDatagram) return false;
    if (std::memcmp(d, "PLQ!", 4) != 0 || d[4] != 1 || d[5] != kind) return false;
    const std::uint32_t n = (std::uint32_t{d[8]} << 24) | (std::uint32_t{d[9]} << 16) | (std::uint32_t{d[10]} << 8) | d[11];
    if (n != nonce) return false;
    DvkSearchRecord& r = out.rec;
    for (std::size_t at = 12; at < len;) {
        if (len - at < 2) return false;
        const std::uint8_t tag = d[at], vlen = d[at + 1];
        const std::uint8_t* v = d + at + 2;
        if (len - at - 2 < vlen) return false;
        at += 2u + vlen;
        auto fixed = [&](std::size_t want, std::uint8_t* dst) {
            if (vlen != want) return false;
            std::memcpy(dst, v, want);
            return true;
        };
        switch (tag) {
        case 1:
            if (!fixed(4, r.ip)) return false;
            out.hasIp = true;
            break;
        case 2:
            if (!fixed(4, r.mask)) return false;
            break;
        case 3:
            if (!fixed(4, r.gateway)) return false;
            break;
        case 4:
            if (!fixed(6, r.mac)) return false;
            out.hasMac = true;
            break;
        case 5:
            if (vlen != 2) return false;
            r.ctlPort = static_cast<std::uint16_t>((v[0] << 8) | v[1]);
            break;
        case 6: text(r.name, sizeof r.name, v, vlen); break;
        case 7: text(r.serial, sizeof r.serial, v, vlen); break;
        case 8: text(r.model, sizeof r.model, v, vlen); break;
        case 9: text(r.version, sizeof r.version, v, vlen); break;
        case 10:
            if (vlen != 1) return false;
            out.result = v[0];
            out.hasResult = true;
            break;
        case 11:
            if (vlen != 1) return false;
            r.reserved352[kAcceptFlagOffset - offsetof(DvkSearchRecord, reserved352)] = v[0];
            break;
        default: break;
        }
    }
    if (kind == kKindSearch) return out.hasIp && out.hasMac;
    return out.hasResult;
}

bool parseMac(const char* t, std::uint8_t mac[6]) {
    if (!t) return false;
    for (int i = 0; i < 6; ++i) {
        auto hex = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int hi = hex(t[0]), lo = hi < 0 ? -1 : hex(t[1]);
        if (hi < 0 || lo < 0) return false;
        mac[i] = static_cast<std::uint8_t>(hi * 16 + lo);
        t += 2;
        if (i < 5) {
            if (*t != ':' && *t != '-') return false;
            ++t;
        }
    }
    return *t == 0;
}

}  // namespace pelloquin
