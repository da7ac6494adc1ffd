// Fuzz target: arbitrary bytes as the settings file: parse, read, rewrite,
// and the rewrite read back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ini::Document d = ini::Document::parse(bytes);
    for (const std::string& s : d.sections())
        for (const std::string& k : d.keys(s)) (void)d.get(s, k);
    (void)d.get("Basic", "LoginPassWord");
    d.set("Basic", "LoginUser", "admin");
    d.set("SC_SQLConfig", "SQLMode", "1");
    const std::string out = d.serialize();
    const ini::Document again = ini::Document::parse(out);
    if (again.get("Basic", "LoginUser") != std::optional<std::string>("admin")) __builtin_trap();
    if (again.get("SC_SQLConfig", "SQLMode") != std::optional<std::string>("1")) __builtin_trap();
    return 0;
}
