// Arbitrary bytes as JSON replies to the person readers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "persons.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace devlink;
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::string id;
    parsePersonWrite(false, body, id, "fuzz");
    parsePersonWrite(true, body, id, "fuzz");
    char buf[16] = "";
    T_PersonDelRsp rsp{0, sizeof buf, buf};
    parsePersonDelete(body, rsp, "fuzz");
    if (buf[sizeof buf - 1] != '\0') __builtin_trap();
    T_PersonNum num{};
    parsePersonCount(body, num, "fuzz");
    return 0;
}
