// Card record: field fitting on GBK bytes and the three layouts byte for byte.
#include <gtest/gtest.h>

#include "cardreader/record.h"

using namespace cardreader;

namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }
std::string gbk(const char* utf8) { return utf8ToGbk(utf8); }

CardFields sampleCard() {
    return {"张三", "男", "汉", "1990-01-02", "北京市东城区景山前街4号", "110101199001021234",
            "北京市公安局东城分局", "2015.01.01", "2035.01.01"};
}

}  // namespace

TEST(CardReaderRecord, FitToWidthPadsLeftAndCutsBytes) {
    struct Row { const char* name; std::string value; std::size_t width; std::string want; };
    const Row rows[] = {
        {"twoCharName", gbk("张三"), 16, blanks(12) + gbk("张三")},
        {"exact", "abcd", 4, "abcd"},
        {"empty", "", 5, blanks(5)},
        {"nineCharsCutTo16", gbk("一二三四五六七八九"), 16, gbk("一二三四五六七八")},
        {"splitsDoubleByte", gbk("一二三"), 5, gbk("一二三").substr(0, 5)},
        {"zeroWidth", "abc", 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(fitToWidth(r.value, r.width), r.want);
    }
}

TEST(CardReaderRecord, GbkRoundTrip) {
    EXPECT_EQ(gbk("张三"), std::string("\xD5\xC5\xC8\xFD"));
    EXPECT_EQ(gbkToUtf8("\xD5\xC5\xC8\xFD"), "张三");
    EXPECT_EQ(gbkToUtf8("ab"), "ab");
}

TEST(CardReaderRecord, LayoutAByteForByte) {
    const std::string r = buildRecord(Layout::A, sampleCard());
    ASSERT_EQ(r.size(), 149u);
    EXPECT_EQ(recordSize(Layout::A), 149u);
    const std::string want = blanks(12) + gbk("张三") + gbk("男") + blanks(4) + gbk("汉") +
                             "1990-01-02" + blanks(46 - 23) + gbk("北京市东城区景山前街4号") + " " +
                             "110101199001021234" + blanks(30 - 20) + gbk("北京市公安局东城分局") +
                             "2015.01.01" + "2035.01.01";
    EXPECT_EQ(r, want);
    // Start positions of the consumers.
    EXPECT_EQ(r.substr(16, 2), gbk("男"));
    EXPECT_EQ(r.substr(24, 10), "1990-01-02");
    EXPECT_EQ(r.substr(80, 19), " 110101199001021234");
    EXPECT_EQ(r.substr(129, 10), "2015.01.01");
    EXPECT_EQ(r.substr(139, 10), "2035.01.01");
}

TEST(CardReaderRecord, LayoutBWideNationAndDotDates) {
    CardFields f = sampleCard();
    f.nation = "";
    f.validFrom = "2015-01-01";
    f.validTo = "2035/01/01";
    const std::string r = buildRecord(Layout::B, f);
    ASSERT_EQ(r.size(), 175u);
    EXPECT_EQ(r.substr(18, 32), blanks(32));
    EXPECT_EQ(r.substr(50, 10), "1990-01-02");  // birth keeps its dashes
    EXPECT_EQ(r.substr(60, 46), blanks(23) + gbk("北京市东城区景山前街4号"));
    EXPECT_EQ(r.substr(106, 19), " 110101199001021234");
    EXPECT_EQ(r.substr(155, 10), "2015.01.01");
    EXPECT_EQ(r.substr(165, 10), "2035.01.01");
}

TEST(CardReaderRecord, LayoutCJoinsValidity) {
    CardFields f = sampleCard();
    f.validFrom = "2015-01-01";
    f.validTo = "2035-01-01";
    const std::string r = buildRecord(Layout::C, f);
    ASSERT_EQ(r.size(), 149u);
    EXPECT_EQ(r.substr(129, 20), "2015-01-012035-01-01");
    f.validTo = "";
    EXPECT_EQ(buildRecord(Layout::C, f).substr(129, 20), blanks(10) + "2015-01-01");
}

TEST(CardReaderRecord, EveryLayoutKeepsItsSizeWithLongValues) {
    CardFields f;
    for (std::string* v : {&f.name, &f.sex, &f.nation, &f.birth, &f.address, &f.idNumber, &f.authority,
                           &f.validFrom, &f.validTo})
        *v = std::string(100, 'x');
    for (Layout l : {Layout::A, Layout::B, Layout::C}) EXPECT_EQ(buildRecord(l, f).size(), recordSize(l));
}
