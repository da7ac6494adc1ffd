// The JSON message envelope: building requests, reading replies, the
// device result mapping, the value formats (times, periods, week days,
// flags), base64 images and the JSON exchange with a device.
#pragma once

#include <cjson/cJSON.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace devlink {

struct Slot;

constexpr std::size_t kMaxImage = 512000;
constexpr std::size_t kMaxJson = 0x100000;

// Device "result" number to a library code.
int mapDeviceResult(double result);

// Seconds since 1970 to local "YYYY-MM-DD hh:mm:ss"; 0xFFFFFFFF gives "".
std::string timeText(std::uint32_t seconds);
// Local "YYYY-MM-DD h:m:s" (or the 17-character "YYYYMMDD h:m:s") to
// seconds; false when the text is neither.
bool parseTimeText(const char* text, std::uint32_t& seconds);
// "HH:MM~HH:MM"; false when an hour is above 23 or a minute above 60.
bool periodText(int sh, int sm, int eh, int em, std::string& out);
// Week byte bits 7..1 as seven '1'/'0' characters, and back.
std::string weekText(std::uint8_t week);
std::uint8_t weekFromText(const char* text);
// Bits 0..4 of a condition word as an 8-character text.
std::string conditionText(std::uint32_t word);

std::string base64Encode(const std::uint8_t* data, std::size_t len);
// Decodes standard base64 with padding; false on a bad character.
bool base64Decode(const std::string& text, std::vector<std::uint8_t>& out);

// Reads a whole image file; 0, or 24 when missing or over 512000 bytes.
int readImageFile(const char* path, std::vector<std::uint8_t>& out, const char* fn);

// Name field of a request: GB2312 to UTF-8 unless the callers use UTF-8;
// at most 64 bytes, cut on a character.
std::string nameToWire(const char* field, std::size_t width);
// Name from a reply into a field of width bytes (terminated, cut on a character).
void nameFromWire(const char* utf8, char* field, std::size_t width);

using JsonPtr = std::unique_ptr<cJSON, void (*)(cJSON*)>;
JsonPtr newObject();
// Request text {"message":m,"data":data} (takes data); empty on failure.
std::string envelope(const char* message, cJSON* data);

// Sends a JSON request and waits for its reply text. fmPath: the person
// create/update/delete path (up to 18 s), else the ordinary one (3 s).
int jsonExchange(Slot& s, std::uint32_t id, const std::string& json, bool fmPath, std::string& reply,
                 const char* fn);

// A parsed reply.
struct Reply {
    JsonPtr root{nullptr, cJSON_Delete};
    cJSON* data = nullptr;
    int mapped = 0;        // the device result, mapped
    bool success = false;  // "desc" is "Success"
};
// Reads the envelope. true: the caller goes on reading reply.data and in
// the end returns reply.mapped; false: the reading ends with code.
// unparsable: code for a body that is not a JSON object; stopOnDesc: a
// "desc" other than "Success" ends the reading with the mapped result.
bool readReply(const std::string& body, const char* message, int unparsable, bool stopOnDesc, Reply& reply,
               int& code, const char* fn);

// Member helpers (names matched without regard to case).
const char* memberText(cJSON* obj, const char* name);
bool memberNumber(cJSON* obj, const char* name, double& out);
// A peer's number as an integer, truncated toward zero: false when it is not
// a number or lies outside [lo, hi] (NaN and the infinities included), so
// that no value from the wire is converted out of range.
bool wholeInRange(double v, long long lo, long long hi, long long& out);
bool memberInt32(cJSON* obj, const char* name, std::int32_t& out);
bool memberUInt32(cJSON* obj, const char* name, std::uint32_t& out);
// The low 8 or 16 bits of a peer's number; 0 for a number beyond 64 bits.
std::uint8_t lowByte(double v);
std::int16_t lowWord(double v);

}  // namespace devlink
