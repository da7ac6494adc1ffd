// Fuzz target: arbitrary bytes as the JSON replies of the push registration
// (off-line client), record delete and platform calls.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace devlink;
    const std::string body(reinterpret_cast<const char*>(data), size);
    bool accepted = false;
    parseOffLineReply(body, 1, accepted, "fuzz");
    parseOffLineReply(body, 0, accepted, "fuzz");
    std::int32_t count = -1;
    parseRecordDelete(body, &count, "fuzz");
    for (const char* message : {"setting/read", "setting/write"}) {
        for (bool stop : {false, true}) {
            T_DevPlatform p{};
            parsePlatform(body, message, stop, p, "fuzz");
            // Texts stay terminated inside their fields.
            if (strnlen(p.projectId, sizeof p.projectId) == sizeof p.projectId ||
                strnlen(p.serverHost, sizeof p.serverHost) == sizeof p.serverHost)
                __builtin_trap();
        }
    }
    return 0;
}
