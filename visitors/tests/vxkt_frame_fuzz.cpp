// Fuzz target: frame boundary scan over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "boards/vxkt_frame.h"

// Takes frames off a copy of the input until takeVxktFrame returns false, and crashes on any
// broken expectation so the fuzzer records it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string buf(reinterpret_cast<const char*>(data), size);
    std::string frame;
    bool tooLong = false;
    std::size_t total = 0;
    while (app::takeVxktFrame(buf, 4096, &frame, &tooLong)) {
        if (frame.size() < app::kVxktHeaderSize || frame.compare(0, 4, "VXKT") != 0) __builtin_trap();
        total += frame.size();
    }
    // A sum below size passes; a larger one means bytes were duplicated.
    if (total + buf.size() > size) __builtin_trap();
    return 0;
}
