// CSV of the grid exports: cells, headers, file bytes, the extension rule
// and a write that fails leaves no file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/grid/grid.h"
#include "testing/testkit.h"

using namespace grid;

namespace {

// Compares the text helpers with exact literal results and runs the file writer against a real
// temporary folder. The cell cases come from a table, while the write test goes through its
// failures in order and finally reads back the one file that succeeded.
struct CellRow {
    const char* name;
    const char* value;
    const char* written;
};
// The apostrophe goes inside the quotes, so =1+1 is written as "'=1+1". Commas and line breaks
// stay as they are, since the quotes already enclose them.
const CellRow kCells[] = {
    {"plain", "张三", "\"张三\""},
    {"quote", "a\"b", "\"a\"\"b\""},
    {"comma", "a,b", "\"a,b\""},
    {"lineBreak", "a\nb", "\"a\nb\""},
    {"formula", "=1+1", "\"'=1+1\""},
    {"plus", "+86", "\"'+86\""},
    {"minus", "-2", "\"'-2\""},
    {"at", "@x", "\"'@x\""},
    {"empty", "", "\"\""},
};

TEST(ReportCsv, Cells) {
    for (const CellRow& r : kCells) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(csvCell(QString::fromUtf8(r.value)), QString::fromUtf8(r.written));
    }
}

TEST(ReportCsv, HeadersTrimmedAfterTheFirst) {
    const QStringList t{" 人员 编号", "  假日加班  天数", ""};
    // With trimming on, the first title keeps both its leading and inner blanks, while the second
    // loses both kinds.
    EXPECT_EQ(csvHeaders(t, true), (QStringList{" 人员 编号", "假日加班天数", ""}));
    EXPECT_EQ(csvHeaders(t, false), t);
}

TEST(ReportCsv, BytesHaveBomQuotesAndCrLf) {
    const QByteArray b = csvBytes({"姓名", "值"}, {{"张三", "a\"b,c"}, {"李四", "=1+1"}});
    EXPECT_EQ(b, QByteArray("\xEF\xBB\xBF") + QString("\"姓名\",\"值\"\r\n\"张三\",\"a\"\"b,c\"\r\n\"李四\",\"'=1+1\"\r\n").toUtf8());
    // No rows still gives a header line ending in CR LF.
    EXPECT_EQ(csvBytes({"a"}, {}), QByteArray("\xEF\xBB\xBF\"a\"\r\n"));
}

TEST(ReportCsv, ExtensionAppendedOrKept) {
    EXPECT_EQ(withCsvExtension("/t/考勤明细"), "/t/考勤明细.csv");
    EXPECT_EQ(withCsvExtension("/t/a.csv"), "/t/a.csv");
    EXPECT_EQ(withCsvExtension("/t/a.CSV"), "/t/a.CSV");
    // The last three letters decide, not the dot, so "acsv" counts as having the extension.
    EXPECT_EQ(withCsvExtension("/t/acsv"), "/t/acsv");
    EXPECT_EQ(withCsvExtension("/t/a.txt"), "/t/a.txt.csv");
}

TEST(ReportCsv, FailedWriteLeavesNoFile) {
    testkit::TempProgramFolder dir;
    const QString folder = QString::fromStdString((dir.path() / "ro").string());
    QDir().mkpath(folder);
    const QString file = folder + "/out.csv";
    ASSERT_TRUE(writeFileAtomically(file, "first", nullptr));
    // Mode 0500 leaves the folder readable but bars new entries, so out.csv has to be written
    // first.
    chmod(folder.toLocal8Bit().constData(), 0500);
    QString error;
    const bool wrote = writeFileAtomically(folder + "/new.csv", "x", &error);
    if (geteuid() != 0) {  // root writes anywhere
        EXPECT_FALSE(wrote);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(folder + "/new.csv"));
    }
    // The EXPECT checks above do not return on failure, so write permission is always restored and
    // the folder's entries can be deleted again.
    chmod(folder.toLocal8Bit().constData(), 0700);
    // A folder that does not exist: error, no file.
    EXPECT_FALSE(writeFileAtomically(folder + "/none/x.csv", "x", &error));
    EXPECT_FALSE(QFile::exists(folder + "/none/x.csv"));
    // A plain file in place of the folder: even root cannot write below it.
    EXPECT_FALSE(writeFileAtomically(file + "/x.csv", "x", &error));
    // The attempt to use out.csv as a folder must leave its content untouched.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "first");
}

}  // namespace
