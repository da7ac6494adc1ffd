// The message catalogue: for each binary message id its only accepted body
// length and the in-place conversion of the body between the caller's order
// (little-endian, caller's text coding) and the wire (big-endian, GB2312).
#pragma once

#include <cstdint>
#include <span>

namespace devlink {

struct NumField { std::uint16_t offset; std::uint8_t width; };   // width 2 or 4
struct TextField { std::uint16_t offset; std::uint16_t width; };

enum class TextDir : std::uint8_t { None, ToDevice, FromDevice };

struct CatalogueRow {
    std::uint32_t id;
    std::uint32_t length;
    std::span<const NumField> numbers;
    std::span<const TextField> texts;
    TextDir dir;
    bool userCount;   // 0x3001D00E: 16-bit wire value widened to 32 bits
    bool hasRoutine;  // false: the body passes unchanged
};

// The row for an id, or null when the id is not catalogued.
const CatalogueRow* findRow(std::uint32_t id);

// Number of rows (without the end marker).
int catalogueSize();
// The row at index (0 .. catalogueSize() - 1), or null.
const CatalogueRow* catalogueRow(int index);

// Text coding switch: 1 = callers use UTF-8 (texts converted), else GB2312.
void setCodingSwitch(std::uint8_t v);
std::uint8_t codingSwitch();

// Converts body (length len) of message id in place. 0 converted or not
// catalogued; 6 when the id is catalogued with another length (body untouched).
int convertBody(std::uint32_t id, std::uint8_t* body, std::uint32_t len);

}  // namespace devlink
