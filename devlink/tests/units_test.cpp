// Codes, catalogue conversions, frame decoding and text cutting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "catalogue.h"
#include "codes.h"
#include "frame.h"
#include "members.h"
#include "textcode.h"

using namespace devlink;

TEST(DevlinkCodes, EveryCodeHasText) {
    for (int i = 0; i < kAllCodesCount; ++i) {
        SCOPED_TRACE(kAllCodes[i]);
        const char* t = codeText(kAllCodes[i]);
        ASSERT_NE(t, nullptr);
        EXPECT_GT(std::strlen(t), 0u);
    }
    EXPECT_EQ(codeText(static_cast<Code>(12345)), nullptr);
}

TEST(DevlinkCatalogue, HasEveryRowOnce) {
    EXPECT_EQ(catalogueSize(), 112);
    EXPECT_NE(findRow(0x0001D003), nullptr);
    EXPECT_EQ(findRow(0x00015022), nullptr);
}

TEST(DevlinkCatalogue, TimeYearGoesBigEndian) {
    std::uint8_t b[12] = {};
    std::uint16_t year = 2020;
    std::memcpy(b, &year, 2);
    b[2] = 5;
    ASSERT_EQ(convertBody(0x00010000, b, 12), 0);
    EXPECT_EQ(b[0], 0x07);
    EXPECT_EQ(b[1], 0xE4);
    EXPECT_EQ(b[2], 5);
}

TEST(DevlinkCatalogue, NumericRoutineIsItsOwnInverse) {
    std::uint8_t b[40], orig[40];
    for (int i = 0; i < 40; ++i) b[i] = orig[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_EQ(convertBody(0x00011000, b, 40), 0);
    EXPECT_NE(std::memcmp(b, orig, 40), 0);
    ASSERT_EQ(convertBody(0x00011000, b, 40), 0);
    EXPECT_EQ(std::memcmp(b, orig, 40), 0);
}

TEST(DevlinkCatalogue, LengthMismatchAndUnknownIds) {
    std::uint8_t b[64] = {1, 2, 3, 4};
    EXPECT_EQ(convertBody(0x00011000, b, 39), 6);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(convertBody(0x30013010, b, 48), 0);
    EXPECT_EQ(convertBody(0x30013010, b, 12), 6);
    EXPECT_EQ(convertBody(0x00015022, b, 4), 0);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[3], 4);
}

TEST(DevlinkCatalogue, UserCountWidensSixteenBits) {
    std::uint8_t b[136] = {0x01, 0x02, 0xFF, 0xFF, 0, 0, 0, 9};
    ASSERT_EQ(convertBody(0x3001D00E, b, 136), 0);
    std::uint32_t v0, v4;
    std::memcpy(&v0, b, 4);
    std::memcpy(&v4, b + 4, 4);
    EXPECT_EQ(v0, 0x0102u);
    EXPECT_EQ(v4, 9u);
}

TEST(DevlinkCatalogue, TextFieldsFollowTheCodingSwitch) {
    std::uint8_t b[276] = {};
    const char* name = "门禁";   // GBK C3 C5 BD FB
    std::memcpy(b, name, std::strlen(name));
    setCodingSwitch(0);
    ASSERT_EQ(convertBody(0x00010002, b, 276), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b)), name);
    setCodingSwitch(1);
    ASSERT_EQ(convertBody(0x00010002, b, 276), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(b, b + 5), (std::vector<std::uint8_t>{0xC3, 0xC5, 0xBD, 0xFB, 0}));
    ASSERT_EQ(convertBody(0x30010002, b, 276), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b)), name);

    // A 16-byte field filled to its end with GBK grows as UTF-8: cut on a
    // character, terminated, the next field untouched.
    std::memset(b, 0, sizeof b);
    for (int i = 0; i < 16; i += 2) { b[i] = 0xC3; b[i + 1] = 0xC5; }
    b[16] = 'Q';
    ASSERT_EQ(convertBody(0x30010002, b, 276), 0);
    EXPECT_EQ(b[15], 0);
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(b)), 15u);
    EXPECT_EQ(b[16], 'Q');
    setCodingSwitch(0);
}

TEST(DevlinkTextCut, NeverSplitsACharacter) {
    struct Row { const char* name; const char* text; TextKind kind; std::size_t max; std::size_t want; };
    const Row rows[] = {
        {"asciiFits", "abc", TextKind::Utf8, 5, 3},
        {"asciiCut", "abcdef", TextKind::Utf8, 4, 4},
        {"utf8MidChar", "a\xE9\x97\xA8", TextKind::Utf8, 3, 1},
        {"utf8Whole", "a\xE9\x97\xA8", TextKind::Utf8, 4, 4},
        {"gbMidChar", "a\xC3\xC5", TextKind::Gb, 2, 1},
        {"gbWhole", "a\xC3\xC5" "b", TextKind::Gb, 3, 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(cutAtBoundary(r.text, std::strlen(r.text), r.max, r.kind), r.want);
    }
    std::uint8_t field[4];
    copyTextField(field, 4, "abcdef", TextKind::Utf8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field)), "abc");
}

TEST(DevlinkTimeCheck, RealDatesOnly) {
    struct Row { const char* name; int y, m, d, hh; bool ok; };
    const Row rows[] = {
        {"leap2000", 2000, 2, 29, 0, true},  {"leap2024", 2024, 2, 29, 0, true},
        {"noLeap1900", 1900, 2, 29, 0, false}, {"noLeap2100", 2100, 2, 29, 0, false},
        {"feb30", 2023, 2, 30, 0, false},    {"month0", 2023, 0, 1, 0, false},
        {"year1899", 1899, 1, 1, 0, false},  {"year3001", 3001, 1, 1, 0, false},
        {"hour24", 2023, 1, 1, 24, false},   {"dec31", 2023, 12, 31, 23, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::uint8_t b[12] = {};
        std::uint16_t y = static_cast<std::uint16_t>(r.y);
        std::memcpy(b, &y, 2);
        b[2] = static_cast<std::uint8_t>(r.m);
        b[3] = static_cast<std::uint8_t>(r.d);
        b[4] = static_cast<std::uint8_t>(r.hh);
        EXPECT_EQ(validDateTime(b), r.ok);
    }
}

namespace {

std::vector<std::uint8_t> frameBytes(std::uint32_t id, std::uint32_t len, std::uint32_t claim) {
    Message m;
    std::vector<std::uint8_t> body(len, 0x5A);
    m.set(0, id, body.data(), len);
    auto out = encodeFrame(m);
    writeBe32(out.data() + 12, claim);
    return out;
}

}  // namespace

TEST(DevlinkFrameDecoder, SplitMergedAndGarbage) {
    auto a = frameBytes(0x30010000, 12, 12);
    auto b = frameBytes(0x30015027, 4, 4);
    std::vector<std::uint8_t> all = {0x00, 0xAA, 0x13};
    all.insert(all.end(), a.begin(), a.end());
    all.insert(all.end(), {'x', 'y', 0xAA, 0xBB});
    all.insert(all.end(), b.begin(), b.end());

    // One byte at a time and all at once give the same two frames.
    for (std::size_t step : {std::size_t(1), std::size_t(7), all.size()}) {
        SCOPED_TRACE(step);
        FrameDecoder dec;
        std::vector<std::uint32_t> ids;
        Message m;
        for (std::size_t at = 0; at < all.size(); at += step) {
            dec.feed(all.data() + at, std::min(step, all.size() - at));
            while (dec.next(m) == FrameDecoder::Status::Frame) ids.push_back(m.h.msgId);
        }
        EXPECT_EQ(ids, (std::vector<std::uint32_t>{0x30010000, 0x30015027}));
        EXPECT_FALSE(dec.partial());
        EXPECT_EQ(dec.skipped(), 7u);
    }
}

TEST(DevlinkFrameDecoder, BodyCapAndInlineLimit) {
    Message m;
    {
        FrameDecoder dec;
        auto f = frameBytes(1, 0, 0x100001);
        dec.feed(f.data(), f.size());
        EXPECT_EQ(dec.next(m), FrameDecoder::Status::TooLong);
    }
    {
        FrameDecoder dec;
        auto f = frameBytes(1, 0x100000, 0x100000);
        dec.feed(f.data(), f.size());
        ASSERT_EQ(dec.next(m), FrameDecoder::Status::Frame);
        EXPECT_EQ(m.h.paraLen, 0x100000u);
        EXPECT_EQ(m.body()[0x100000 - 1], 0x5A);
    }
    for (std::uint32_t len : {1420u, 1421u}) {
        FrameDecoder dec;
        auto f = frameBytes(1, len, len);
        dec.feed(f.data(), f.size());
        ASSERT_EQ(dec.next(m), FrameDecoder::Status::Frame);
        EXPECT_EQ(m.big != nullptr, len > 1420);
        EXPECT_EQ(m.body()[len - 1], 0x5A);
    }
    {
        // A body that stays short is never given out.
        FrameDecoder dec;
        auto f = frameBytes(1, 8, 12);
        dec.feed(f.data(), f.size());
        EXPECT_FALSE(dec.ready());
        EXPECT_EQ(dec.next(m), FrameDecoder::Status::NeedMore);
        EXPECT_TRUE(dec.partial());
        std::uint8_t rest[4] = {};
        dec.feed(rest, 4);
        EXPECT_TRUE(dec.ready());
        EXPECT_EQ(dec.next(m), FrameDecoder::Status::Frame);
    }
}

TEST(DevlinkFrameHeader, WireOrder) {
    Message m;
    m.set(2, 0x2FFFFFFF, "\x00\x01\x10\x00\x00\x00\x00\x00", 8);
    auto w = encodeFrame(m);
    const std::vector<std::uint8_t> head(w.begin(), w.begin() + 20);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{0xAA, 0xBB, 0xCC, 0xDD, 2, 0, 0, 0, 0x2F, 0xFF, 0xFF, 0xFF, 0, 0, 0,
                                               8, 0, 0, 0, 0}));
}
