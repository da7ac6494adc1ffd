// Fuzz target: the simulated reader's card file parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cardreader/card_file.h"
#include "cardreader/record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto card = cardreader::parseCardFile(text, &error);
    if (card) {
        cardreader::CardFields f{card->name, card->sex, card->nation, cardreader::formatDate(card->birth, '-'),
                                 card->address, card->id, card->authority, card->start, card->end};
        for (auto layout : {cardreader::Layout::A, cardreader::Layout::B, cardreader::Layout::C})
            if (cardreader::buildRecord(layout, f).size() != cardreader::recordSize(layout)) __builtin_trap();
    }
    return 0;
}
