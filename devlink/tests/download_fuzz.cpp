// Fuzz target: what a terminal controls in a picture download. The input's
// first line is a picture address as a terminal sends it; the host that the
// library checks against the terminal's own address must be the host libcurl
// would connect to. The rest gives the sizes of the chunks in which a
// transfer delivers the picture: the sink never writes past its buffer,
// takes what fits and refuses a picture that does not.
#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "jsonmsg.h"
#include "records.h"

namespace {
std::string curlHost(const std::string& address) {
    CURLU* u = curl_url();
    std::string host;
    char* h = nullptr;
    if (curl_url_set(u, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h)
        host = h;
    curl_free(h);
    curl_url_cleanup(u);
    return host;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace devlink;
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = in.find('\n');
    const std::string address = in.substr(0, nl == std::string::npos ? std::min<std::size_t>(in.size(), 300) : nl);
    if (address.find('\0') == std::string::npos) {
        const std::string host = ftpHost(address.c_str());
        if (!host.empty()) {
            const std::string real = curlHost(address);
            if (!real.empty() && real != host) __builtin_trap();
        }
    }
    if (nl == std::string::npos) return 0;
    static std::vector<std::uint8_t> buf(kMaxImage + 64, 0xA5);
    Sink sink{buf.data()};
    std::size_t total = 0, at = nl + 1;
    bool refused = false;
    // Chunk sizes: two bytes each (up to 64 KiB), so that a few chunks pass the cap.
    static std::vector<char> chunk(65536, 'x');
    while (at + 2 <= in.size() && !refused) {
        const std::size_t n = static_cast<std::size_t>(static_cast<std::uint8_t>(in[at])) |
                              static_cast<std::size_t>(static_cast<std::uint8_t>(in[at + 1])) << 8;
        at += 2;
        const std::size_t took = writeSink(chunk.data(), 1, n, &sink);
        if (took == n) total += n;
        else refused = true;
    }
    if (sink.len > kMaxImage || sink.len != total || refused != sink.tooBig) __builtin_trap();
    for (std::size_t i = kMaxImage; i < buf.size(); ++i)
        if (buf[i] != 0xA5) __builtin_trap();
    return 0;
}
