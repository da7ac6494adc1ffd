// Export of the pass-record page: 1,000 records of a query with their
// snapshots and comparison photos compared file by file, the CSV layout
// (mark, quotes, CR LF, inert cells), the file name rule, stored paths that
// would leave the export folder, cancel, and the messages.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include "base/paths.h"
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <filesystem>

#include "base/helpers.h"
#include "foundation/data/basic_settings.h"
#include "foundation/ui/msgbox.h"
#include "query_env.h"
#include "records/TfrmSelectInOut1.h"
#include "records/record_export.h"
#include "testing/testkit.h"

namespace fs = std::filesystem;

namespace {

// The "<missing>" text stands for a file that cannot be opened, so an absent file never looks like
// an empty one, and a failed comparison prints the reason in place of blank text.
std::string readAll(const fs::path& p) {
    QFile f(QString::fromStdString(p.string()));
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

// Each cell is wrapped in quotes and inner quotes are doubled. A leading =, +, - or @ also gets an
// apostrophe inside the quotes, which makes a spreadsheet take the cell as text. Only the first
// character counts: "+1" becomes "'+1", while "a=b" is left alone.
TEST(RecordCsv, CellsQuotedAndInert) {
    struct Row {
        const char* name;
        QString in, out;
    };
    const Row rows[] = {
        {"plain", "张三", "\"张三\""},
        {"comma", "a,b", "\"a,b\""},
        {"quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"formula", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"plus", "+1", "\"'+1\""},
        {"minus", "-2", "\"'-2\""},
        {"at", "@SUM(A1)", "\"'@SUM(A1)\""},
        {"empty", "", "\"\""},
        {"innerEquals", "a=b", "\"a=b\""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(records::csvCell(r.in), r.out);
    }
    // A line applies the cell rule to each value and joins the results with commas. It carries no
    // line end, so the CR LF has to come from the writer of the file.
    EXPECT_EQ(records::csvLine({"a", "=b"}), "\"a\",\"'=b\"");
}

// The suffix test ignores case and needs the dot: "a.CSV" stays, "acsv" becomes "acsv.csv".
// Another extension is kept and added to, not replaced.
TEST(RecordCsv, FileNameGetsCsvOnce) {
    EXPECT_EQ(records::csvFileName("/t/a"), "/t/a.csv");
    EXPECT_EQ(records::csvFileName("/t/a.csv"), "/t/a.csv");
    EXPECT_EQ(records::csvFileName("/t/a.CSV"), "/t/a.CSV");
    EXPECT_EQ(records::csvFileName("/t/a.xlsx"), "/t/a.xlsx.csv");
    EXPECT_EQ(records::csvFileName("/t/acsv"), "/t/acsv.csv");
}

// An empty result means the stored path is refused. The snapshot rule is the stricter one, because
// its result also decides where the copy is written: "PerPic/1/2/a.jpg" may be read as a source
// but is no snapshot path. Parent steps, absolute paths, drive letters and empty parts are refused
// by both.
TEST(RecordCsv, StoredPathsStayInside) {
    struct Row {
        const char* name;
        QString stored, snap, source;
    };
    const Row rows[] = {
        {"forward", "SaveFacePic/202611/20261105/a.jpg", "SaveFacePic/202611/20261105/a.jpg",
         "SaveFacePic/202611/20261105/a.jpg"},
        {"backslash", "SaveFacePic\\202611\\20261105\\a.jpg", "SaveFacePic/202611/20261105/a.jpg",
         "SaveFacePic/202611/20261105/a.jpg"},
        {"dotDot", "SaveFacePic/../../etc/passwd", "", ""},
        {"dotDotDay", "SaveFacePic/202611/../a.jpg", "", ""},
        {"absolute", "/etc/SaveFacePic/a/b", "", ""},
        {"threeParts", "SaveFacePic/202611/a.jpg", "", "SaveFacePic/202611/a.jpg"},
        {"otherFolder", "PerPic/1/2/a.jpg", "", "PerPic/1/2/a.jpg"},
        {"emptyPart", "SaveFacePic//20261105/a.jpg", "", ""},
        {"drive", "C:/SaveFacePic/a/b", "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // For a path that passes, the result is also normalised: the backslash row comes back with
        // forward slashes.
        EXPECT_EQ(records::safeSnapshotPath(r.stored), r.snap);
        EXPECT_EQ(records::safeSourcePath(r.stored), r.source);
    }
    // The "_1" goes before the first dot, not before the extension, hence "a_1.b.jpg" and not
    // "a.b_1.jpg".
    EXPECT_EQ(records::comparisonName("123.jpg"), "123_1.jpg");
    EXPECT_EQ(records::comparisonName("a.b.jpg"), "a_1.b.jpg");
}

// The parameter picks the database engine, true for MariaDB. Each test gets a new environment of
// 1,000 rows, an empty list of messages and its own export folder, so changes to the rows do not
// reach the next test.
class RecordExport : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        app::setBasicSettings(app::BasicSettings{});
        // 1,000 rows in 10 days: every one of them is exported.
        env = std::make_unique<rectest::QueryEnv>(GetParam(), 1000, QDate(2026, 11, 1), 10);
        // A fatal failure here makes gtest skip the test body, so the tests can use env without
        // checking it again.
        ASSERT_TRUE(env->ok) << env->error.toStdString();
        // Message boxes are answered with 1 at once instead of waiting for a user, and their texts
        // are kept in order. The carriage returns are removed so that expected texts need not
        // contain them.
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            messages << QString(text).remove('\r');
            return 1;
        });
        // The export folder is a sibling of the program folder, not a part of it, so an exported
        // copy cannot be mistaken for its source. Its name comes from env, which must therefore
        // exist first.
        out = env->site.pf.path().parent_path() / (env->site.pf.path().filename().string() + "-export");
        fs::create_directories(out);
    }
    // The responder holds a pointer to this fixture and has to be taken out before the fixture
    // goes. The export folder lies outside the program folder and needs its own removal.
    void TearDown() override {
        app::setMessageBoxResponder({});
        env.reset();
        fs::remove_all(out);
    }
    // The range from 31 October to 12 November is wider than the ten days of generated rows, so
    // the date condition drops none of them.
    void query(TfrmSelectInOut1& page) {
        page.DateTimePicker1->setDate(QDate(2026, 10, 31));
        page.DateTimePicker3->setDate(QDate(2026, 11, 12));
        page.RzBmpButton1Click();
    }
    // The wait is bounded at 3,000 turns of the pump, so an export that hangs fails the test and
    // does not block the run.
    void waitExport(TfrmSelectInOut1& page) {
        for (int i = 0; i < 3000 && page.exportRunning(); ++i) rectest::pump(10);
        ASSERT_FALSE(page.exportRunning());
    }
    std::unique_ptr<rectest::QueryEnv> env;
    QStringList messages;
    fs::path out;
};

TEST_P(RecordExport, ThousandRecordsWithPicturesFileByFile) {
    // Pictures in the program folder: each snapshot its own bytes, the
    // comparison photos shared by a person's rows.
    const fs::path pf = env->site.pf.path();
    // The bytes tell whose picture it is: row 5 gets "snap-5", so a copy under the wrong name
    // shows up. Rows of one person write the same face file again with the same bytes, and rows
    // without a face path get none.
    for (const auto& r : env->data) {
        testkit::writeFile(pf / r.snapPath.toStdString(), "snap-" + std::to_string(r.id));
        if (!r.facePath.isEmpty()) testkit::writeFile(pf / r.facePath.toStdString(), "face-" + r.code.toStdString());
    }
    TfrmSelectInOut1 page;
    page.chooseFolder = [&] { return QString::fromStdString(out.string()); };
    // No query yet in this program run for this page class: the message.
    // (The condition is kept per class for the whole run, so this holds for the first test only.)
    query(page);
    ASSERT_EQ(page.Label_RecordT->text(), "共1000条");
    // This button opens the options panel and RzBmpButton3 starts the export, so the options have
    // to be set between the two clicks.
    page.RzBmpButton4Click();
    EXPECT_FALSE(page.RzPanel17->isHidden());
    page.rzchckbxPic->setChecked(true);
    page.RzBmpButton3Click();
    waitExport(page);
    const records::ExportResult& r = page.lastExport();
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.records, 1000);
    EXPECT_TRUE(page.RzPanel17->isHidden());
    EXPECT_EQ(page.RzProgressStatus3->value(), 100);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), "文件保存至" + QString::fromStdString(out.string()));

    int copied = 0;
    for (const auto& row : env->data) {
        SCOPED_TRACE(row.id);
        const fs::path snap = out / row.snapPath.toStdString();
        ASSERT_EQ(readAll(snap), readAll(pf / row.snapPath.toStdString()));
        ++copied;
        if (!row.facePath.isEmpty()) {
            // The comparison photo is stored beside the snapshot and named after it, not after its
            // own source: "123.jpg" gets "123_1.jpg". A photo shared by several rows is thus
            // copied once for each of them, and the picture count includes each copy.
            const fs::path face = snap.parent_path() / records::comparisonName(snap.filename().c_str()).toStdString();
            ASSERT_EQ(readAll(face), "face-" + row.code.toStdString());
            ++copied;
        }
    }
    EXPECT_EQ(r.pictures, copied);

    // The text file named by the date: mark, header, one line per record
    // newest first, CR LF.
    const fs::path text = out / (QDate::currentDate().toString("yyyyMMdd").toStdString() + ".csv");
    ASSERT_EQ(r.textFile.toStdString(), text.string());
    const std::string csv = readAll(text);
    // The UTF-8 mark is checked as bytes and then cut off; left in, it would become part of the
    // first header cell.
    ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    const QStringList lines = QString::fromUtf8(csv.substr(3)).split("\r\n");
    ASSERT_EQ(lines.size(), 1002);  // header, 1000 lines, empty after the last CR LF
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_TRUE(lines[0].startsWith("\"人员编号\",\"人员姓名\",\"进出方向\",\"记录类型\",\"企业\",\"人员类型\""));
    // 19 commas make 20 columns, the number of cells in the expected lines below. Counting commas
    // works because the captions contain none.
    EXPECT_EQ(lines[0].count(','), 19);
    std::vector<const rectest::GenRow*> order;
    for (const auto& g : env->data) order.push_back(&g);
    // Rows with equal times are ordered by the higher id first. Without this second key their
    // order would be open, and the comparison line by line could fail by chance. Pointers are
    // sorted, so env->data keeps its order.
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->time != b->time ? a->time > b->time : a->id > b->id; });
    for (int i = 0; i < 1000; ++i) {
        const auto* g = order[size_t(i)];
        const QString expect = records::csvLine({g->code, g->name, g->direction, g->type, g->address1, g->address2,
                                                 g->snaptime, g->devArea, g->devName, g->devIp, g->facePath,
                                                 g->snapPath, "", "", "", "", "", "", "", ""});
        ASSERT_EQ(lines[i + 1], expect) << i;
    }
}

TEST_P(RecordExport, TextOnlyNamesPicturesOnlyAndUnsafePaths) {
    db::Connection& c = DM->ADOConn1;
    // A name from a terminal that would run in a spreadsheet, and stored
    // paths that would leave the export folder.
    db::Query u(c);
    u.setSql("UPDATE FC_InOut SET IO_Name = :n WHERE IO_AutoId = 5");
    u.bind("n", "=cmd|' /C calc'!A0");
    ASSERT_TRUE(u.execSql());
    u.setSql("UPDATE FC_InOut SET IO_snapPicPath = :p WHERE IO_AutoId = 6");
    // The same query object is used for all three updates, so the old bindings are cleared before
    // the next value is bound.
    u.clearBindings();
    u.bind("p", "SaveFacePic/../../escape/x.jpg");
    ASSERT_TRUE(u.execSql());
    u.setSql("UPDATE FC_InOut SET IO_facePath = :p WHERE IO_AutoId = 7");
    u.clearBindings();
    u.bind("p", "../outside.jpg");
    ASSERT_TRUE(u.execSql());
    // Seen from the program folder, row 7's "../outside.jpg" is exactly this file. It really
    // exists, so its absence from the export shows that the path was refused, not that there was
    // nothing to copy.
    testkit::writeFile(env->site.pf.path().parent_path() / "outside.jpg", "secret");
    // env->data still holds the generated paths, not the updated ones. No face files are written,
    // so snapshots are the only pictures that can be copied in this test.
    for (const auto& r : env->data) testkit::writeFile(env->site.pf.path() / r.snapPath.toStdString(), "s");

    TfrmSelectInOut1 page;
    query(page);
    // Text only: the chosen name gets ".csv" (not a.xlsx.csv semantics of
    // another type: the dialog offers CSV only).
    page.chooseSaveFile = [&](const QString& proposed) {
        EXPECT_TRUE(proposed.startsWith("通行记录"));
        return QString::fromStdString((out / "records").string());
    };
    page.RzBmpButton4Click();
    page.RzBmpButton3Click();
    waitExport(page);
    ASSERT_TRUE(page.lastExport().ok);
    const std::string csv = readAll(out / "records.csv");
    // The first check wants the cell with its apostrophe, the second makes sure that no cell after
    // a comma starts with the bare formula.
    EXPECT_NE(csv.find("\"'=cmd|' /C calc'!A0\""), std::string::npos);
    EXPECT_EQ(csv.find(",\"=cmd"), std::string::npos);
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(messages[messages.size() - 2], "文件保存至" + QString::fromStdString(out.string()) + "/");
    EXPECT_EQ(messages.last(), "数据成功导出至：" + QString::fromStdString((out / "records.csv").string()));
    EXPECT_FALSE(fs::exists(out / "SaveFacePic"));

    // Pictures only: no text file; the unsafe rows copy nothing outside.
    const fs::path pics = out / "pics";
    page.chooseFolder = [&] { return QString::fromStdString(pics.string()); };
    page.RzBmpButton4Click();
    page.rzchckbxPer->setChecked(false);
    page.rzchckbxPic->setChecked(true);
    page.RzBmpButton3Click();
    waitExport(page);
    ASSERT_TRUE(page.lastExport().ok);
    EXPECT_TRUE(page.lastExport().textFile.isEmpty());
    EXPECT_FALSE(fs::exists(pics / (QDate::currentDate().toString("yyyyMMdd").toStdString() + ".csv")));
    // Joined to pics, "SaveFacePic/../../escape" leads to out/escape: one step up cancels
    // SaveFacePic, the next leaves pics. The second check looks one level higher still.
    EXPECT_FALSE(fs::exists(out / "escape"));
    EXPECT_FALSE(fs::exists(pics.parent_path().parent_path() / "escape"));
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(pics))
        if (e.is_regular_file()) {
            ++files;
            EXPECT_NE(readAll(e.path()), "secret") << e.path();
        }
    // Row 6 is the one left out of the 1,000. Row 7 still counts, because only its face path is
    // refused, not its snapshot.
    EXPECT_EQ(files, 999);  // every snapshot but the one whose path would leave
    EXPECT_EQ(page.lastExport().pictures, files);

    // A cancelled folder dialog writes nothing and closes the panel.
    page.chooseFolder = [] { return QString(); };
    page.RzBmpButton4Click();
    page.rzchckbxPic->setChecked(true);
    page.RzBmpButton3Click();
    EXPECT_FALSE(page.exportRunning());
    EXPECT_TRUE(page.RzPanel17->isHidden());
}

// The export is called directly here, without the page's buttons. The page only supplies the
// condition and columns, so its query has to run first.
TEST_P(RecordExport, CancelStopsTheWorkerAndLeavesNoTextFile) {
    TfrmSelectInOut1 page;
    query(page);
    records::ExportJob job;
    job.filter = page.keptCondition();
    job.columns = page.exportColumns();
    job.mode = records::ExportMode::TextOnly;
    job.target = QString::fromStdString((out / "c.csv").string());
    job.programFolder = app::ProgramFolder();
    std::atomic<bool> cancel{false};
    int calls = 0;
    const auto r = records::runExport(DM->ADOConn1, job, [&](int) {
        // Cancelling at the tenth progress call, not after a time, makes the stop independent of
        // the speed of the machine.
        if (++calls == 10) cancel = true;
    }, &cancel);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.ok);
    EXPECT_LT(r.records, 1000);
    EXPECT_FALSE(fs::exists(out / "c.csv"));
}

// The suffix replaces gtest's plain index, so a failure names the engine it happened on.
INSTANTIATE_TEST_SUITE_P(Engines, RecordExport, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MariaDB" : "SQLite"; });

}  // namespace
