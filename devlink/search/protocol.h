// The discovery datagrams of the search library. All multi-byte numbers are
// most significant byte first.
//
// Probe / modify request ("PLQ?"):
//   0 4 "PLQ?"   4 1 version 1   5 1 kind 1 search, 2 modify   6 2 zero
//   8 4 nonce    (kind 2:) 12 6 MAC   18 4 new IPv4   22 4 new mask
// Answer ("PLQ!"):
//   0 4 "PLQ!"   4 1 version 1   5 1 kind (as asked)   6 2 zero   8 4 nonce
//  12 .. entries: tag (1), length (1), value (length bytes)
//        1 IPv4 (4)   2 mask (4)   3 gateway (4)   4 MAC (6)   5 control port (2)
//        6 name   7 serial   8 model   9 version (texts, no zero)   10 result (1, 0 = done)
//        11 accept flag (1; record byte 377: 1 = take the terminal whatever its model)
//        other tags are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Devlinka.h"

namespace pelloquin {

constexpr std::uint16_t kDefaultPort = 30201;
constexpr std::uint8_t kKindSearch = 1;
constexpr std::uint8_t kKindModify = 2;
constexpr std::size_t kMaxDatagram = 1472;

std::vector<std::uint8_t> encodeProbe(std::uint32_t nonce);
std::vector<std::uint8_t> encodeModify(std::uint32_t nonce, const std::uint8_t mac[6], const std::uint8_t ip[4],
                                       const std::uint8_t mask[4]);

struct Answer {
    DvkSearchRecord rec{};
    bool hasIp = false, hasMac = false, hasResult = false;
    std::uint8_t result = 0;
};

// Reads one answer of the given kind to the probe with this nonce. False for
// anything else: other magic, version, kind or nonce, an entry running past
// the end, an address entry of the wrong length, a search answer without
// IPv4 and MAC. Texts are cut to their fields and always terminated.
bool parseAnswer(const std::uint8_t* data, std::size_t len, std::uint8_t kind, std::uint32_t nonce, Answer& out);

// "AA:BB:CC:DD:EE:FF" (either case, ':' or '-') to bytes.
bool parseMac(const char* text, std::uint8_t mac[6]);

}  // namespace pelloquin
