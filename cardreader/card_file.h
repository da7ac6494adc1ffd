// The card file of the simulated reader: one card in UTF-8 "key=value" lines.
//   name, sex ("男"/"女"), nation, nationCode (two digits), birth, start, end
//   (each "yyyymmdd"), address, id, authority, photo (a picture file beside the
//   card file), status (the kiosk scanner's answer to a take-out request).
// Blank lines and lines starting with '#' are skipped; name and id are required.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cardreader {

struct SimCard {
    std::string name, sex, nation, nationCode, birth, address, id, authority, start, end, photo;
    int status = 2;  // kiosk: card ready
};

// nullopt with `error` set when the text is not a valid card file.
std::optional<SimCard> parseCardFile(std::string_view text, std::string* error = nullptr);

// "yyyymmdd" -> "yyyy" sep "mm" sep "dd"; other texts unchanged.
std::string formatDate(const std::string& yyyymmdd, char sep);

}  // namespace cardreader
