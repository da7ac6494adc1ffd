// The area-code file: the built-in content line by line, its rewriting, the
// linked region lists and their edge cases.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>

#include "site/area_codes.h"
#include "site/region_lists.h"
#include "testing/testkit.h"

namespace {

QString folderOf(const testkit::TempProgramFolder& f) { return QString::fromStdString(f.str()); }

TEST(AreaCodes, TheBuiltInFileHas523LinesAndReplacesWhatWasThere) {
    testkit::TempProgramFolder folder;
    const QString dir = folderOf(folder);
    QDir().mkpath(dir + "/iniconfig");
    {
        QFile f(site::areaCodeFile(dir));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[AreaCode]\r\n99=手改省\r\n");
    }
    ASSERT_TRUE(site::ensureAreaCodeFile(dir));  // present: left alone
    EXPECT_EQ(site::areaSection(dir, "AreaCode").size(), 1u);
    ASSERT_TRUE(site::WriteDefaultAreaCodeFile(dir));
    QFile f(site::areaCodeFile(dir));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    const QStringList lines = QString::fromUtf8(bytes).split("\r\n");
    ASSERT_EQ(lines.size(), 524);  // 523 lines and the empty rest
    EXPECT_EQ(lines[0], "[AreaCode]");
    EXPECT_EQ(lines[1], "11=北京市");
    EXPECT_EQ(lines[31], "65=新疆维吾尔自治区");
    EXPECT_EQ(lines[32], "[11]");
    EXPECT_EQ(lines[33], "110101000000=东城区");
    for (const char* want : {"110119000000=延庆区", "50011000000=綦江区", "500109000000=北碚区", "13010000000=石家庄市",
                             "41900000000=济源市", "42902100000=神农架林区", "43317300000=湖南永顺经济开发区",
                             "37120000000=莱芜市", "54252700000=措勤县", "65900600000=铁门关市"}) {
        SCOPED_TRACE(want);
        EXPECT_TRUE(lines.contains(want));
    }
    // Rows per section, as the sections stand in the file.
    const std::vector<std::pair<const char*, int>> counts = {{"11", 16}, {"12", 16}, {"31", 16}, {"50", 38}, {"13", 11},
                                                             {"43", 23}, {"46", 19}, {"54", 13}, {"64", 5},  {"65", 19}};
    int all = 0;
    for (const site::AreaEntry& p : site::areaSection(dir, "AreaCode")) all += site::areaSection(dir, p.code).size();
    EXPECT_EQ(all, 460);
    for (const auto& [code, n] : counts) EXPECT_EQ(site::areaSection(dir, code).size(), static_cast<std::size_t>(n)) << code;
}

TEST(AreaCodes, RegionListsFollowTheFile) {
    testkit::TempProgramFolder folder;
    const QString dir = folderOf(folder);
    QComboBox province, city;
    // No file: both lists empty, the city list untouched.
    city.addItem("留下");
    EXPECT_EQ(site::FillProvinceCombo(&province, &city, dir), 1);
    EXPECT_EQ(province.count(), 0);
    EXPECT_EQ(city.count(), 1);
    ASSERT_TRUE(site::WriteDefaultAreaCodeFile(dir));
    site::FillProvinceCombo(&province, &city, dir);
    EXPECT_EQ(province.count(), 31);
    EXPECT_EQ(province.currentText(), "北京市");
    EXPECT_EQ(city.currentText(), "东城区");
    // Chongqing: 38 cities, the first nine keyed with 12 digits.
    site::FillCityCombo(&city, dir, "50");
    ASSERT_EQ(city.count(), 38);
    for (int i = 0; i < city.count(); ++i) EXPECT_EQ(city.itemData(i).toString().size(), i < 9 ? 12 : 11) << i;
    // A stored region, and one whose province the file does not list.
    site::showRegion(&province, &city, dir, "北京市|海淀区");
    EXPECT_EQ(province.currentText(), "北京市");
    EXPECT_EQ(city.currentText(), "海淀区");
    site::showRegion(&province, &city, dir, "火星|北区");
    EXPECT_EQ(province.currentIndex(), -1);
    EXPECT_EQ(city.count(), 0);
    // A hand-added province without a section and a row without a value.
    QFile f(site::areaCodeFile(dir));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("[99]\r\n");
    f.close();
    QFile g(site::areaCodeFile(dir));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    QByteArray text = g.readAll();
    g.close();
    text.replace("[11]\r\n", "98=手加省\r\n97=\r\n[11]\r\n");
    ASSERT_TRUE(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
    g.write(text);
    g.close();
    site::FillProvinceCombo(&province, &city, dir);
    EXPECT_EQ(province.count(), 32);
    EXPECT_EQ(province.itemText(31), "手加省");
    site::FillCityCombo(&city, dir, "98");
    EXPECT_EQ(city.count(), 0);
    EXPECT_EQ(site::shownRegion("北京市|东城区"), "北京市东城区");
    EXPECT_EQ(site::shownRegion("东城区"), "东城区");
}

}  // namespace
