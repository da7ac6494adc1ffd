// Fuzz target: the search library's reader of discovery answers.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The nonce is taken from the input so that the entries are reached.
    std::uint32_t nonce = 0;
    if (size >= 12) nonce = (std::uint32_t{data[8]} << 24) | (std::uint32_t{data[9]} << 16) | (std::uint32_t{data[10]} << 8) | data[11];
    for (std::uint8_t kind : {pelloquin::kKindSearch, pelloquin::kKindModify}) {
        pelloquin::Answer a;
        if (pelloquin::parseAnswer(data, size, kind, nonce, a)) {
            if (strnlen(a.rec.name, sizeof a.rec.name) == sizeof a.rec.name) __builtin_trap();
            if (strnlen(a.rec.version, sizeof a.rec.version) == sizeof a.rec.version) __builtin_trap();
        }
    }
    return 0;
}
