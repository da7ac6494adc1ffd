// The chart page on the offscreen web engine: a month drawn with the
// embedded library shows #3398DB bars, a second call with all "0" leaves
// none, script calls made while the page loads wait for it, and a deleted
// js/echarts.js comes back byte for byte.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include "boards/board_statistics.h"
#include "site/chart_view.h"
#include "testing/testkit.h"

namespace {

QString folderOf(const testkit::TempProgramFolder& f) { return QString::fromStdString(f.str()); }

int barPixels(QWebEngineView& view) {
    const QImage img = view.grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - 0x33) < 6 && std::abs(c.green() - 0x98) < 6 && std::abs(c.blue() - 0xDB) < 6) ++n;
        }
    return n;
}

QString monthCall(int days, int every) {
    QStringList d, c;
    for (int i = 1; i <= days; ++i) {
        d << QString::number(i);
        c << QString::number(every ? (i % every) * 3 : 0);
    }
    return boards::chartCall(d, c);
}

TEST(ChartPage, TheTextDefinesShowmyChartAndLoadsTheLibraryBesideTheProgram) {
    const QString page = site::chartPageText();
    const QStringList lines = page.split("\r\n");
    ASSERT_EQ(lines.size(), 74);  // 73 lines and the empty rest
    EXPECT_EQ(lines[3], "<script type=\"text/javascript\" src=\"js/echarts.js\"></script> ");
    EXPECT_EQ(lines[9], "color: [\"#3398DB\"],");
    EXPECT_EQ(lines[48], "\treturn params.value;");
    EXPECT_EQ(lines[72], "</body></html>");
    // The axis and series names speak the language; nothing else changes.
    const QString english = site::chartPageText(2);
    EXPECT_TRUE(page.contains("(日期)") && page.contains("(人)"));
    EXPECT_TRUE(english.contains("name:\"(day)\",") && english.contains("name:\"(pers.)\",")) << english.toStdString();
    for (QChar c : english) EXPECT_FALSE(c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) << "Chinese in the English page";
    EXPECT_EQ(english.split("\r\n").size(), 74);
}

TEST(ChartPage, DrawsTheMonthWithTheEmbeddedLibraryAndAZeroMonthHasNoBars) {
    testkit::TempProgramFolder folder;
    const QString dir = folderOf(folder);
    QString error;
    ASSERT_TRUE(site::ExtractChartScript(dir, &error)) << error.toStdString();
    QWebEngineView view;
    view.resize(900, 400);
    view.show();
    // Nothing loaded yet: the operations change nothing.
    site::WebViewSetBorderStyle(&view, 0);
    site::WebViewExecScript(&view, monthCall(31, 5));
    EXPECT_FALSE(site::WebViewHasDocument(&view));
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    site::WriteChartPage(&view, dir);
    // Asked for while the page loads: runs once it has loaded.
    site::WebViewSetBorderStyle(&view, 0);
    site::WebViewExecScript(&view, monthCall(31, 5));
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_TRUE(loaded.first().first().toBool());
    EXPECT_TRUE(site::WebViewHasDocument(&view));
    QTRY_VERIFY_WITH_TIMEOUT(barPixels(view) > 200, 20000);
    // Another call replaces the chart: all zero, no bar left.
    site::WebViewExecScript(&view, monthCall(28, 0));
    QTRY_VERIFY_WITH_TIMEOUT(barPixels(view) == 0, 20000);
    // A call in another language is not run.
    site::WebViewExecScript(&view, monthCall(30, 2), "vbscript");
    QTest::qWait(1500);
    EXPECT_EQ(barPixels(view), 0);
}

TEST(ChartPage, AMissingLibraryFileIsWrittenAgainByteForByte) {
    testkit::TempProgramFolder folder;
    const QString dir = folderOf(folder);
    const QByteArray embedded = site::embeddedChartScript();
    ASSERT_EQ(embedded.size(), 2982349) << "ECharts 4.5.0";
    ASSERT_TRUE(site::ExtractChartScript(dir));
    const QString path = dir + "js/echarts.js";
    // A replaced file stays.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("// mine");
    }
    ASSERT_TRUE(site::ExtractChartScript(dir));
    QFile mine(path);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("// mine"));
    mine.close();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(dir + "js").removeRecursively());
    ASSERT_TRUE(site::ExtractChartScript(dir));
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), embedded);
}

}  // namespace
