// Fuzz target: binary setting replies through the catalogue's body
// conversion (byte order, text coding). Input: two bytes choose a catalogue
// row, one byte the text coding and whether the body has the row's length;
// the rest is the body.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace devlink;
    if (size < 3 || catalogueSize() == 0) return 0;
    const CatalogueRow* row = catalogueRow((data[0] | data[1] << 8) % catalogueSize());
    const bool exact = (data[2] & 1) == 0;
    setCodingSwitch(data[2] & 2 ? 1 : 0);
    std::vector<std::uint8_t> body(data + 3, data + size);
    if (exact) body.resize(row->length);
    std::vector<std::uint8_t> guarded = body;
    const int code = convertBody(row->id, guarded.data(), static_cast<std::uint32_t>(guarded.size()));
    if (exact && code != 0) __builtin_trap();
    if (!exact && body.size() != row->length && (code != 6 || guarded != body)) __builtin_trap();
    return 0;
}
