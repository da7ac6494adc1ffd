// Arbitrary bytes into the frame decoder, fed in pieces whose sizes come
// from the input, every frame's body through the catalogue conversion, and
// the same bytes through the picture-stream decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "catalogue.h"
#include "frame.h"
#include "pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace devlink;
    if (size == 0) return 0;
    setCodingSwitch(data[0] & 1);
    FrameDecoder dec(4096 + data[0]);
    std::size_t at = 1;
    std::size_t step = 1 + (data[0] >> 1);
    Message m;
    while (at < size) {
        std::size_t n = std::min(step, size - at);
        dec.feed(data + at, n);
        at += n;
        step = 1 + (step * 7 + n) % 97;
        for (;;) {
            auto st = dec.next(m);
            if (st == FrameDecoder::Status::NeedMore) break;
            if (st == FrameDecoder::Status::Frame) {
                if (m.h.prefix != kPrefix || m.h.paraLen > 4096u + data[0]) std::abort();
                if (m.h.paraLen && !m.body()) std::abort();
                convertBody(m.h.msgId, m.body(), m.h.paraLen);
                // Any catalogued id with this body length, on the same bytes.
                convertBody(0x30010002, m.body(), m.h.paraLen);
            }
        }
    }
    // The same bytes as a picture stream.
    PictureDecoder pics;
    Picture pic;
    for (std::size_t off = 1; off < size; off += 333) {
        pics.feed(data + off, std::min<std::size_t>(333, size - off));
        while (pics.next(pic) != PictureDecoder::Status::NeedMore) {
            if (pic.image.size() > kMainArea) std::abort();
            PictureInfo info;
            buildPictureInfo(pic.header, info);
            if (info.timeText[17] != '\0') std::abort();
        }
    }
    return 0;
}
