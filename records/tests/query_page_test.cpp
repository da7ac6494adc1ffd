// The pass-record query over 100,000 generated rows on SQLite and MariaDB:
// every filter and combinations against counts made here, the last page and
// a page-size change, the preview, the temperature twin and the stranger
// registration (rights, photo, rewritten row); and a screenshot.
#include <gtest/gtest.h>

#include <QDir>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QDateEdit>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "base/helpers.h"
#include "base/paths.h"
#include "foundation/accounts/accounts.h"
#include "foundation/data/basic_settings.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "query_env.h"
#include "records/TfrmSelectInOut1.h"
#include "records/record_query.h"
#include "records/stranger.h"
#include "testing/testkit.h"

namespace {

using rectest::GenRow;

// Compares what the record query and its pages return with results computed in memory from the
// same generated rows. The fixtures build a fresh QueryEnv per test, on SQLite or MariaDB;
// expected() filters and sorts env->data, and the keys it yields are held against SQL results,
// grid rows and labels. Row keys count from 1 in generated order, so key k is env->data[k - 1]. A
// test that rewrites FC_InOut must change env->data too before computing from it. Settings,
// language and operator are globals that outlive a test; SetUp resets just the settings.
constexpr int kRows = 100000;
// Thirty generated days from here end on 30 November, so the November dates chosen below lie
// inside the data.
const QDate kFirst(2026, 11, 1);

// Uses the application's own conversion, so the bounds computed here are in the same unit and time
// zone as the stored pass times.
qint64 at(const QDate& d, const QTime& t) { return app::LocalToStoredSeconds(QDateTime(d, t)); }

// The generator's temperature is 36.0 + ((id - 1) % 25) * 0.1, none for every 11th row.
bool fever(const GenRow& r) { return r.hasTemperature && (r.id - 1) % 25 >= 13; }

// Keys of the matching rows in list order (time descending, then key).
std::vector<qint64> expected(const std::vector<GenRow>& rows, const std::function<bool(const GenRow&)>& match) {
    // Pointers into rows avoid copying up to 100,000 records; they hold only while the caller
    // leaves the vector alone.
    std::vector<const GenRow*> m;
    for (const auto& r : rows)
        if (match(r)) m.push_back(&r);
    // The key breaks ties between equal times. Without it the order of such rows would be open,
    // and a page cut out of the list could differ from the page the database returns.
    std::sort(m.begin(), m.end(), [](const GenRow* a, const GenRow* b) {
        return a->time != b->time ? a->time > b->time : a->id > b->id;
    });
    std::vector<qint64> keys;
    for (const GenRow* r : m) keys.push_back(r->id);
    return keys;
}

// A query that cannot be opened gives {-1}. Keys start at 1, so this matches no expected page and
// is not mistaken for an empty one.
std::vector<qint64> pageKeys(db::Connection& c, const records::RecordFilter& f, const records::PageCount& pc, int page) {
    db::Query q(c);
    std::vector<qint64> keys;
    if (!records::openRecordPage(q, f, pc, page)) return {-1};
    for (; !q.eof(); q.next()) keys.push_back(q.field("IO_AutoId").toLongLong());
    return keys;
}

// The parameter picks the engine: true is MariaDB, false is SQLite. Pages are locals of the test
// bodies, so they are gone before TearDown drops the environment whose connection they use.
class RecordQuery : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // Scene and temperature settings are global; a test that changed them would otherwise
        // alter the pages of the next one.
        app::setBasicSettings(app::BasicSettings{});
        env = std::make_unique<rectest::QueryEnv>(GetParam(), kRows, kFirst, 30);
        // A fatal failure here keeps the test body from running on a database that was not built.
        ASSERT_TRUE(env->ok) << env->error.toStdString();
        // Stands in for the user at a message box: the text is kept without carriage returns, so
        // tests can compare plain strings, and answer goes back as the choice.
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            messages << QString(text).remove('\r');
            return answer;
        });
    }
    void TearDown() override {
        // The responder holds this, so it is taken out before the fixture is destroyed.
        app::setMessageBoxResponder({});
        env.reset();
    }
    std::unique_ptr<rectest::QueryEnv> env;
    QStringList messages;
    int answer = 1;
};

// One condition stated twice, as input for the SQL filter and as a test on a generated row. The
// match functions refer to locals of the test, so a case must not outlive it.
struct FilterCase {
    const char* name;
    records::RecordQueryInput in;
    std::function<bool(const GenRow&)> match;
};

TEST_P(RecordQuery, EveryFilterAndCombinationsCountAndPageAsComputed) {
    // The range starts and ends inside the generated month, in the middle of a day, so losing
    // either bound would change the counts.
    const qint64 s = at(QDate(2026, 11, 3), QTime(6, 0)), e = at(QDate(2026, 11, 20), QTime(18, 0));
    // Gives each case a fresh input with nothing but the time bounds, so no filter leaks from one
    // case to the next.
    auto base = [&] {
        records::RecordQueryInput in;
        in.start = s;
        in.end = e;
        return in;
    };
    // Both bounds are exclusive, like the > and < of the SQL: a pass at exactly s or e does not
    // count.
    auto inTime = [&](const GenRow& r) { return r.time > s && r.time < e; };
    std::vector<FilterCase> cases;
    cases.push_back({"timeOnly", base(), inTime});
    {
        auto in = base();
        in.search = "P012";  // inside person ids (P0120..P0129)
        cases.push_back({"searchInPersonId", in, [&](const GenRow& r) { return inTime(r) && r.personId.contains("P012"); }});
    }
    {
        auto in = base();
        in.search = "张99";
        cases.push_back({"searchInName", in, [&](const GenRow& r) { return inTime(r) && r.name.contains("张99"); }});
    }
    {
        auto in = base();
        in.search = "1000";  // a code, never searched
        cases.push_back({"searchNotInCode", in, [&](const GenRow& r) {
                             return inTime(r) && (r.name.contains("1000") || r.personId.contains("1000"));
                         }});
    }
    {
        auto in = base();
        // Taken as a LIKE wildcard this would match all rows in the range; as a plain character it
        // matches none.
        in.search = "%";
        cases.push_back({"searchWildcardIsLiteral", in, [&](const GenRow&) { return false; }});
    }
    {
        auto in = base();
        in.type = "访客";
        cases.push_back({"type", in, [&](const GenRow& r) { return inTime(r) && r.type == "访客"; }});
    }
    {
        auto in = base();
        in.direction = "出口";
        cases.push_back({"direction", in, [&](const GenRow& r) { return inTime(r) && r.direction == "出口"; }});
    }
    {
        auto in = base();
        // The filter is given the department and its sub-department by name and matches either
        // one; finding the sub-departments is left to the caller.
        in.departments = {"研发部", "研发一组"};
        cases.push_back({"departmentWithSub", in, [&](const GenRow& r) {
                             return inTime(r) && (r.address1 == "研发部" || r.address1 == "研发一组");
                         }});
    }
    {
        auto in = base();
        in.position = "经理";
        cases.push_back({"position", in, [&](const GenRow& r) { return inTime(r) && r.address2 == "经理"; }});
    }
    {
        auto in = base();
        // 一号楼东区 begins with 一号楼, so the single startsWith in the match covers both listed areas.
        in.areas = {"一号楼", "一号楼东区"};
        cases.push_back({"areaWithSub", in, [&](const GenRow& r) { return inTime(r) && r.devArea.startsWith("一号楼"); }});
    }
    {
        auto in = base();
        in.devIp = "10.0.0.3";
        cases.push_back({"terminal", in, [&](const GenRow& r) { return inTime(r) && r.devIp == "10.0.0.3"; }});
    }
    {
        auto in = base();
        in.type = "职员";
        in.direction = "入口";
        in.departments = {"行政部"};
        in.areas = {"二号楼"};
        // The four filters are joined with AND. A row that misses one of them would raise the
        // count at once if they were joined otherwise.
        cases.push_back({"typeDirectionDepartmentArea", in, [&](const GenRow& r) {
                             return inTime(r) && r.type == "职员" && r.direction == "入口" && r.address1 == "行政部" &&
                                    r.devArea == "二号楼";
                         }});
    }
    {
        auto in = base();
        in.type = "陌生人";
        in.departments = {"行政部"};  // ignored for strangers
        in.position = "经理";
        in.devIp = "10.0.0.2";
        // Department and position are set in the input but absent from this match: a stranger's
        // row belongs to no organisation, and applying them would wrongly empty the result.
        cases.push_back({"strangerIgnoresOrganisation", in, [&](const GenRow& r) {
                             return inTime(r) && r.type == "陌生人" && r.devIp == "10.0.0.2";
                         }});
    }
    {
        auto in = base();
        in.search = "张1";
        in.direction = "入口";
        in.devIp = "10.0.0.1";
        in.position = "工程师";
        cases.push_back({"searchDirectionTerminalPosition", in, [&](const GenRow& r) {
                             return inTime(r) && r.name.contains("张1") && r.direction == "入口" &&
                                    r.devIp == "10.0.0.1" && r.address2 == "工程师";
                         }});
    }
    {
        auto in = base();
        // fever() counts from offset 13, and 36.0 + 13 * 0.1 = 37.3, so a reading at the limit
        // itself belongs to the result. Rows without a temperature do not.
        in.minTemperature = records::kFeverLimit;
        cases.push_back({"fever", in, [&](const GenRow& r) { return inTime(r) && fever(r); }});
    }
    {
        records::RecordQueryInput in;
        // No time is both greater and smaller than s, so equal exclusive bounds leave nothing.
        in.start = in.end = s;
        cases.push_back({"equalBoundsFindNothing", in, [&](const GenRow&) { return false; }});
    }
    {
        // A value that would end the SQL text is just a value.
        auto in = base();
        in.type = "x' OR '1'='1";
        cases.push_back({"quoteInValue", in, [&](const GenRow&) { return false; }});
    }

    db::Connection& c = DM->ADOConn1;
    for (const auto& fc : cases) {
        SCOPED_TRACE(fc.name);
        const auto keys = expected(env->data, fc.match);
        const records::RecordFilter f = records::recordFilter(fc.in);
        // Fatal, because the page arithmetic below is built on this count; with a wrong one the
        // page comparisons would say nothing.
        ASSERT_EQ(records::countRecords(c, f), int(keys.size()));
        const records::PageCount pc = records::countPages(int(keys.size()), 25);
        // Page 0 of an empty result must open and hold no rows; a failed query would give {-1} and
        // be noticed. There is no last page to cut, so the case ends here.
        if (keys.empty()) {
            EXPECT_TRUE(pageKeys(c, f, pc, 0).empty());
            continue;
        }
        // The expected keys of a zero-based page of 25. With 60 keys, page 2 starts at 50 and ends
        // at min(60, 75), which gives ten keys.
        auto slice = [&](int page) {
            const size_t from = size_t(page) * 25;
            return std::vector<qint64>(keys.begin() + long(from), keys.begin() + long(std::min(keys.size(), from + 25)));
        };
        EXPECT_EQ(pageKeys(c, f, pc, 0), slice(0));
        EXPECT_EQ(pageKeys(c, f, pc, pc.pages - 1), slice(pc.pages - 1));
        // Index 99 is the hundredth page. With more than 100 pages it is neither the first nor the
        // last, so a large offset in the middle is tried as well.
        if (pc.pages > 100) {
            EXPECT_EQ(pageKeys(c, f, pc, 99), slice(99));
        }
    }
}

// The generated fever rule, stated once: 36.0 + (i % 25) * 0.1 with i = id - 1.
TEST(RecordRows, FeverRuleMatchesGenerator) {
    // A hundred rows run through the 25 temperature steps four times. The small tolerance is there
    // because 36.0 + 13 * 0.1 need not be exactly the double 37.3.
    const auto rows = rectest::generateRows(100, kFirst, 1);
    for (const auto& r : rows) EXPECT_EQ(r.hasTemperature && r.temperature >= 37.3 - 1e-9, fever(r)) << r.id;
}

// SQL Server pages by nested TOP over (time, key): the rows of LIMIT/OFFSET.
TEST(RecordPageSql, SqlServerNestedTopEndsWithTheKey) {
    records::RecordQueryInput in;
    in.start = 1;
    in.end = 2;
    const records::RecordFilter f = records::recordFilter(in);
    // 23 rows at 10 a page make three pages, the last with 3 rows.
    const records::PageCount pc = records::countPages(23, 10);
    // The inner TOP 30 takes the 23 rows newest first, the outer TOP 3 in ascending order keeps
    // the three oldest, and the final ORDER BY turns them round again. A fixed TOP 10 on this last
    // page would repeat rows 14 to 20 of the page before.
    EXPECT_EQ(records::recordPageSql(db::Engine::SqlServer, f, pc, 2).toStdString(),
              "SELECT * FROM FC_InOut WHERE IO_AutoId IN (SELECT TOP 3 IO_AutoId FROM (SELECT TOP 30 IO_AutoId, "
              "IO_InOutTime FROM FC_InOut WHERE IO_InOutTime > :t_start AND IO_InOutTime < :t_end ORDER BY "
              "IO_InOutTime DESC, IO_AutoId DESC) AS first_rows ORDER BY IO_InOutTime ASC, IO_AutoId ASC) AND ("
              "IO_InOutTime > :t_start AND IO_InOutTime < :t_end) ORDER BY IO_InOutTime DESC, IO_AutoId DESC");
    // A full page in the middle takes its whole size: the last 10 of the first 20 rows.
    EXPECT_TRUE(records::recordPageSql(db::Engine::SqlServer, f, pc, 1).contains("SELECT TOP 10 IO_AutoId FROM (SELECT TOP 20"));
    // Page 2 is zero-based, so the offset is 2 * 10.
    EXPECT_TRUE(records::recordPageSql(db::Engine::MySql, f, pc, 2).endsWith("ORDER BY IO_InOutTime DESC, IO_AutoId DESC LIMIT 10 OFFSET 20"));
}

// Walks one page object through a fixed sequence: size change before a query, query, last page,
// back, new size, preview, refused dates, empty result. Each step starts from the state the one
// before it left, so reordering them changes what is expected.
TEST_P(RecordQuery, PageCountsLastPageSizeChangeAndPreview) {
    TfrmSelectInOut1 page;
    page.resize(1400, 800);
    page.show();
    // One day: 2026-11-05.
    page.DateTimePicker1->setDate(QDate(2026, 11, 5));
    page.DateTimePicker3->setDate(QDate(2026, 11, 5));
    // The dates are set but the time boxes are not touched: they span the day from 00:00:00 to
    // 23:59:59.
    const qint64 s = at(QDate(2026, 11, 5), QTime(0, 0)), e = at(QDate(2026, 11, 5), QTime(23, 59, 59));
    auto keys = expected(env->data, [&](const GenRow& r) { return r.time > s && r.time < e; });
    // More than 100 rows guarantee a next-to-last page at 10 rows a page and a full first page at
    // 50.
    ASSERT_GT(keys.size(), 100u);

    // Page size before a query: nothing happens.
    page.RzCBox_PageNum->setCurrentIndex(1);
    page.RzCBox_PageNumChange();
    EXPECT_EQ(page.Label_RecordT->text(), "共0条");
    // Back to 10 rows a page, which the arithmetic below assumes.
    page.RzCBox_PageNum->setCurrentIndex(0);

    page.RzBmpButton1Click();
    // Rounds up: 101 rows give 110 / 10 = 11 pages, 110 rows give 119 / 10 = 11 as well.
    const int pages = int((keys.size() + 9) / 10);
    EXPECT_EQ(page.Label_RecordT->text(), QString("共%1条").arg(keys.size()));
    EXPECT_EQ(page.Label_PageTNum->text(), QString("共%1页").arg(pages));
    EXPECT_EQ(page.RzCbox_PageTNum->count(), pages);
    EXPECT_FALSE(page.RzBBtn_UP->isEnabled());
    EXPECT_TRUE(page.RzBBtn_Next->isEnabled());
    ASSERT_EQ(page.gridModel->rowCount(), 10);
    EXPECT_EQ(page.rowKey(0), keys[0]);

    page.RzBmpButton12Click();  // last page
    // What the full pages leave over: 101 rows on 11 pages leave 1, 110 rows leave 10, never 0.
    const int last = int(keys.size()) - (pages - 1) * 10;
    ASSERT_EQ(page.gridModel->rowCount(), last);
    EXPECT_EQ(page.rowKey(last - 1), keys.back());
    EXPECT_FALSE(page.RzBBtn_Next->isEnabled());
    EXPECT_TRUE(page.RzBBtn_UP->isEnabled());
    page.RzBBtn_UPClick();
    // The next-to-last page has the zero-based index pages - 2; with 11 pages its first row is
    // keys[90].
    EXPECT_EQ(page.rowKey(0), keys[size_t(pages - 2) * 10]);

    // Filters changed without a new query: paging keeps the last condition.
    page.RzComboBox6->setCurrentIndex(2);
    page.RzCBox_PageNum->setCurrentIndex(3);  // 50
    page.RzCBox_PageNumChange();
    // The direction box has changed, yet the total stays: the new page size is applied to the
    // condition kept from the last query, not to what the boxes show now.
    EXPECT_EQ(page.Label_RecordT->text(), QString("共%1条").arg(keys.size()));
    EXPECT_EQ(page.gridModel->rowCount(), 50);
    EXPECT_EQ(page.DBGridEh1->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    // Preview: the row's snapshot and comparison photo; a missing file leaves
    // its image empty.
    const GenRow& first = env->data[size_t(keys[0] - 1)];
    ASSERT_FALSE(first.facePath.isEmpty() && first.snapPath.isEmpty());
    // Photo paths in the rows are relative to the program folder, so the pictures are written
    // below it.
    auto write = [&](const QString& rel, unsigned rgb) {
        const auto bytes = rectest::jpegBytes(140, 200, rgb);
        testkit::writeFile(env->site.pf.path() / rel.toStdString(), std::string(bytes.begin(), bytes.end()));
    };
    write(first.snapPath, 0xE04020);
    page.DBGridEh1CellClick(0);
    EXPECT_FALSE(page.Image1_1->pixmap().isNull());
    EXPECT_TRUE(page.Image1_2->pixmap().isNull());
    // The comparison photo appears on a second click on the same row, so the preview reads its
    // files anew at each click. Rows without a face path have nothing to write.
    if (!first.facePath.isEmpty()) {
        write(first.facePath, 0x2040E0);
        page.DBGridEh1CellClick(0);
        EXPECT_FALSE(page.Image1_2->pixmap().isNull());
    }
    // Registration is offered for strangers' rows only; this row may be of either kind, so the
    // check follows its type.
    EXPECT_EQ(page.RzBBtn_PerReg->isVisible(), first.type == "陌生人");

    // End before start: the message, nothing else changes.
    page.DateTimePicker3->setDate(QDate(2026, 11, 4));
    page.RzBmpButton1Click();
    EXPECT_TRUE(messages.contains("开始时间不能大于结束时间"));
    EXPECT_EQ(page.Label_RecordT->text(), QString("共%1条").arg(keys.size()));

    // A query that finds nothing.
    page.DateTimePicker1->setDate(QDate(2020, 1, 1));
    page.DateTimePicker3->setDate(QDate(2020, 1, 2));
    page.RzBmpButton1Click();
    EXPECT_EQ(page.Label_PageTNum->text(), "共0页");
    // With no pages the page box holds the single entry "0" instead of being empty.
    EXPECT_EQ(page.RzCbox_PageTNum->itemText(0), "0");
    EXPECT_FALSE(page.RzBBtn_Next->isEnabled());
    EXPECT_FALSE(page.RzBmpButton12->isEnabled());
    EXPECT_EQ(page.gridModel->rowCount(), 0);
}

TEST_P(RecordQuery, PageFiltersByOrganisationAreaAndTerminalLists) {
    TfrmSelectInOut1 page;
    page.show();
    page.DateTimePicker1->setDate(QDate(2026, 11, 10));
    page.DateTimePicker3->setDate(QDate(2026, 11, 12));
    page.CheckBox2->setChecked(true);
    page.CheckBox2Click();
    // Lists: the department tree indented, areas, and the terminals of an area.
    ASSERT_EQ(page.RzCBox_Area->count(), 4);
    EXPECT_EQ(page.RzCBox_Area->itemText(2), "  研发一组");
    ASSERT_EQ(page.RzCBox_DevArea10->count(), 3);
    // Calling the change handler refills the terminal list for the area and the areas below it;
    // indexes into RzComboBox4 mean something only after that.
    page.RzCBox_DevArea10->setCurrentIndex(0);  // 一号楼 with 东区
    page.RzCBox_DevArea10Change();
    ASSERT_EQ(page.RzComboBox4->count(), 3);
    EXPECT_EQ(page.RzComboBox4->itemText(2), "10.0.0.2");

    page.RzCBox_Area->setCurrentIndex(1);  // 研发部 and 研发一组
    page.RzCBox_DevArea10->setCurrentIndex(2);  // 二号楼
    page.RzCBox_DevArea10Change();
    page.RzComboBox4->setCurrentIndex(2);  // 10.0.0.4
    page.RzComboBox5->setCurrentIndex(1);  // the person word of scene 2
    page.RzBmpButton1Click();
    const qint64 s = at(QDate(2026, 11, 10), QTime(0, 0)), e = at(QDate(2026, 11, 12), QTime(23, 59, 59));
    // The prefix 研发 covers both the chosen department and its sub-department.
    const auto keys = expected(env->data, [&](const GenRow& r) {
        return r.time > s && r.time < e && r.address1.startsWith("研发") && r.devArea == "二号楼" &&
               r.devIp == "10.0.0.4" && r.type == "职员";
    });
    // An empty expectation would be met by any filter that finds nothing, and keys[0] below needs
    // an entry.
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(page.Label_RecordT->text(), QString("共%1条").arg(keys.size()));
    EXPECT_EQ(page.rowKey(0), keys[0]);

    // Reset: lists back to their first entries, no query.
    page.RzBmpButton13Click();
    EXPECT_EQ(page.RzCBox_Area->currentIndex(), 0);
    EXPECT_EQ(page.RzComboBox5->currentIndex(), 0);
    EXPECT_EQ(page.DateTimePicker4->time(), QTime(23, 59, 59));
    EXPECT_EQ(page.Label_RecordT->text(), QString("共%1条").arg(keys.size()));
}

TEST_P(RecordQuery, ConstructionSiteFiltersByUnitTeamAndWorkType) {
    db::Connection& c = DM->ADOConn1;
    // Units, teams and the work type come first, then two rows in every fifty are moved to a unit:
    // ids 1, 51, 101 and so on to one team, ids 2, 52, 102 to the other, 2000 rows each. Unit and
    // team share IO_Address1, joined by a slash.
    for (const char* sql : {
             "INSERT INTO FC_ParticipatingUnits (PU_AutoId, PU_Name) VALUES (1, '中建一局')",
             "INSERT INTO FC_ParticipatingUnits (PU_AutoId, PU_Name) VALUES (2, '中建二局')",
             "INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId) VALUES ('钢筋班', 1)",
             "INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId) VALUES ('木工班', 1)",
             "INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId) VALUES ('水电班', 2)",
             "INSERT INTO FC_WordMode (WM_Name) VALUES ('钢筋工')",
             "UPDATE FC_InOut SET IO_Address1 = '中建一局/钢筋班', IO_Address2 = '钢筋工' WHERE IO_AutoId % 50 = 1",
             "UPDATE FC_InOut SET IO_Address1 = '中建一局/木工班', IO_Address2 = '木工' WHERE IO_AutoId % 50 = 2",
         }) {
        db::Query q(c);
        q.setSql(QString::fromUtf8(sql));
        ASSERT_TRUE(q.execSql()) << sql;
    }
    // Repeats the two UPDATE statements on the rows in memory; without this expected() would still
    // count the old addresses.
    for (auto& r : env->data) {
        if (r.id % 50 == 1) r.address1 = "中建一局/钢筋班", r.address2 = "钢筋工";
        if (r.id % 50 == 2) r.address1 = "中建一局/木工班", r.address2 = "木工";
    }
    app::BasicSettings bs;
    bs.scene = 1;
    // Set before the page is built, because the unit list and the hidden department box are
    // checked straight after construction.
    app::setBasicSettings(bs);
    TfrmSelectInOut1 page;
    page.DateTimePicker1->setDate(QDate(2026, 11, 1));
    page.DateTimePicker3->setDate(QDate(2026, 11, 30));
    ASSERT_EQ(page.RzCBox_PName1->count(), 3);
    // isHidden, not isVisible: the page is not shown in this test, so isVisible would be false for
    // each of its widgets and prove nothing.
    EXPECT_TRUE(page.RzCBox_Area->isHidden());
    page.RzCBox_PName1->setCurrentIndex(1);
    page.RzCBox_PName1Change();
    ASSERT_EQ(page.RzCBox_TName1->count(), 3);  // "所有班组", 木工班, 钢筋班 (by name)
    EXPECT_EQ(page.RzComboBox5->itemText(1), "职工");
    const qint64 s = at(QDate(2026, 11, 1), QTime(0, 0)), e = at(QDate(2026, 11, 30), QTime(23, 59, 59));
    // team and work are list indexes, with 0 as the first entry, which sets no filter. The
    // findText calls run when the table is built, so the team list must already be filled for the
    // chosen unit.
    struct Case {
        const char* name;
        int team;
        int work;
        std::function<bool(const GenRow&)> match;
    };
    const Case cases[] = {
        {"unit", 0, 0, [](const GenRow& r) { return r.address1.contains("中建一局"); }},
        {"unitAndTeam", page.RzCBox_TName1->findText("钢筋班"), 0,
         [](const GenRow& r) { return r.address1.contains("钢筋班"); }},
        {"workType", 0, page.RzCBox_WorkType->findText("钢筋工"), [](const GenRow& r) { return r.address1.contains("中建一局") && r.address2.contains("钢筋工"); }},
    };
    // The unit stays selected throughout, which is why the work type case also asks for 中建一局.
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        page.RzCBox_TName1->setCurrentIndex(cs.team);
        page.RzCBox_WorkType->setCurrentIndex(cs.work);
        page.RzBmpButton1Click();
        const auto keys = expected(env->data, [&](const GenRow& r) {
            return r.time > s && r.time < e && r.type != "陌生人" && cs.match(r);
        });
        // Strangers carry no organisation; the type filter is not set, so
        // rows of every type that name the unit count.
        const auto all = expected(env->data, [&](const GenRow& r) { return r.time > s && r.time < e && cs.match(r); });
        // Equal sizes mean that no matching row in the range is a stranger's, so the total is the
        // same with or without them.
        EXPECT_EQ(keys.size(), all.size());
        EXPECT_EQ(page.Label_RecordT->text(), QString("共%1条").arg(all.size()));
    }
}

TEST_P(RecordQuery, TemperaturePageListsOnlyFeverRowsWithItsOwnCondition) {
    app::BasicSettings bs;
    bs.temperatureCheck = true;
    app::setBasicSettings(bs);
    TfrmSelectInOut_T1 tp;
    tp.DateTimePicker1->setDate(QDate(2026, 11, 7));
    tp.DateTimePicker3->setDate(QDate(2026, 11, 8));
    tp.RzBmpButton1Click();
    const qint64 s = at(QDate(2026, 11, 7), QTime(0, 0)), e = at(QDate(2026, 11, 8), QTime(23, 59, 59));
    const auto keys = expected(env->data, [&](const GenRow& r) {
        return r.time > s && r.time < e && fever(r);
    });
    EXPECT_EQ(tp.Label_RecordT->text(), QString("共%1条").arg(keys.size()));
    // Without rows the loop below would check nothing.
    ASSERT_GT(tp.gridModel->rowCount(), 0);
    EXPECT_EQ(tp.gridModel->columnCount(), 13);
    for (int r = 0; r < tp.gridModel->rowCount(); ++r) {
        // The cell text "37.3" parses to the same double as the literal, so this comparison needs
        // no tolerance.
        EXPECT_GE(tp.gridModel->item(r, 10)->text().toDouble(), 37.3);
        EXPECT_EQ(tp.gridModel->item(r, 10)->foreground().color(), QColor(Qt::red));
    }
    EXPECT_EQ(tp.exportColumns().size(), 12u);
    // The export has one column less than the grid, so the temperature is grid column 10 but
    // export column 9.
    EXPECT_EQ(tp.exportColumns()[9].field, "IO_Temperature");

    // The pass-record page keeps a condition of its own.
    TfrmSelectInOut1 all;
    // Checked before the second page has run a query: a condition shared by the two pages would be
    // equal here.
    EXPECT_NE(all.keptCondition().condition, tp.keptCondition().condition);
    all.DateTimePicker1->setDate(QDate(2026, 11, 7));
    all.DateTimePicker3->setDate(QDate(2026, 11, 8));
    all.RzBmpButton1Click();
    const auto allKeys = expected(env->data, [&](const GenRow& r) { return r.time > s && r.time < e; });
    EXPECT_EQ(all.Label_RecordT->text(), QString("共%1条").arg(allKeys.size()));
    // Both pages have now searched the same two days; the temperature bound still keeps their
    // conditions apart.
    EXPECT_FALSE(tp.keptCondition().condition == all.keptCondition().condition);
}

// Shows the page and searches the passes of 2026-11-06 over the whole day,
// of one type (the type box's index) or of every type.
void searchNovember6(TfrmSelectInOut1& page, int type = -1, QSize size = {1280, 760}) {
    // Sized before it is shown, so that widths measured later belong to the final layout. A type
    // of -1 leaves the type box as it is.
    page.resize(size);
    page.show();
    page.DateTimePicker1->setDate(QDate(2026, 11, 6));
    page.DateTimePicker3->setDate(QDate(2026, 11, 6));
    page.CheckBox2->setChecked(true);
    page.CheckBox2Click();
    if (type >= 0) page.RzComboBox5->setCurrentIndex(type);
    page.RzBmpButton1Click();
}

// Follows one stranger from the list to a stored person: refusal without the right, the panel with
// its proposed code, a refused code, the save, then the person row, the photo file and the
// rewritten pass row. The second registration at the end needs the first one's code to be taken.
TEST_P(RecordQuery, StrangerRegisteredAsPersonAndItsRowRewritten) {
    db::Connection& c = DM->ADOConn1;
    TfrmSelectInOut1 page;
    searchNovember6(page, 4, {1400, 800});  // 陌生人
    ASSERT_GT(page.gridModel->rowCount(), 0);
    const qint64 key = page.rowKey(0);
    const GenRow& row = env->data[size_t(key - 1)];
    ASSERT_EQ(row.type, "陌生人");
    // This snapshot becomes the registration photo; its size of 300 by 400 is looked for again in
    // the stored file.
    const auto snap = rectest::jpegBytes(300, 400, 0x30A050);
    testkit::writeFile(env->site.pf.path() / row.snapPath.toStdString(), std::string(snap.begin(), snap.end()));
    // Calling the click handler directly moves no selection, so the current cell is set by hand.
    page.DBGridEh1->setCurrentIndex(page.gridModel->index(0, 1));
    page.DBGridEh1CellClick(0);
    ASSERT_TRUE(page.RzBBtn_PerReg->isVisible());

    // An operator with the pass-record right only may not register.
    QString power(24, '1');
    // Rights are counted from 1 and string positions from 0, hence the - 1. The other 23 rights
    // stay granted, so a refusal can come only from this one.
    power[accounts::kPersonManagement - 1] = '0';
    db::Query op(c);
    op.setSql("INSERT INTO FC_OptorInfo (OP_UserName, OP_Power) VALUES ('clerk', :p)");
    op.bind("p", power);
    ASSERT_TRUE(op.execSql());
    accounts::CurrentOperator = "clerk";
    page.RzBBtn_PerRegClick();
    EXPECT_FALSE(page.GroupBox4->isVisible());
    ASSERT_FALSE(messages.isEmpty());

    accounts::CurrentOperator = accounts::kAdminName;
    page.RzBBtn_PerRegClick();
    ASSERT_TRUE(page.GroupBox4->isVisible());
    EXPECT_FALSE(page.DBGridEh1->isEnabled());
    // The persons' rule: the greatest digit code + 1, at least 100000.
    EXPECT_EQ(page.Edit_PersonId->text(), "100000");
    // The photo is taken from the snapshot when the panel opens; the save below depends on it.
    ASSERT_FALSE(page.photo.isNull());

    // A code that would leave PerPic is refused.
    page.Edit_PersonId->setText("../x");
    page.Edit_Name->setText("新人");
    page.RzBBtn_SaveClick();
    EXPECT_TRUE(page.GroupBox4->isVisible());
    page.Edit_PersonId->setText("200001");
    // The list shows a sub-department with two leading blanks, and findText needs them; the stored
    // name further down has none.
    page.RzCBox_Area_1->setCurrentIndex(page.RzCBox_Area_1->findText("  研发一组"));
    page.RzComboBox3->setCurrentIndex(page.RzComboBox3->findText("工程师"));
    // The stored mode number is the list index plus one: index 4 is read back as 5.
    page.RzComboBox7->setCurrentIndex(4);
    page.RzCBox_Gender->setCurrentIndex(page.RzCBox_Gender->findData(QString("女")));
    page.RzCBox_Power->setCurrentIndex(page.RzCBox_Power->findText("无"));
    // Earlier refusals have left messages; cleared, the list speaks for this save alone.
    messages.clear();
    page.RzBBtn_SaveClick();
    ASSERT_TRUE(messages.contains("保存数据成功！")) << messages.join("|").toStdString();
    EXPECT_FALSE(page.GroupBox4->isVisible());
    EXPECT_TRUE(page.DBGridEh1->isEnabled());

    db::Query q(c);
    q.setSql("SELECT * FROM FC_person WHERE Per_PersonCode = '200001'");
    ASSERT_TRUE(q.open());
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.fieldText("Per_Name"), "新人");
    EXPECT_EQ(q.fieldText("Per_Address1"), "研发一组");
    EXPECT_EQ(q.fieldText("Per_PowerMode"), "无");
    EXPECT_EQ(q.fieldText("Per_Note"), "软件注册");
    EXPECT_EQ(q.fieldInt("Per_InOutModeInt"), 5);
    EXPECT_EQ(q.fieldText("Per_InOutMode"), "人脸+身份证模式");
    EXPECT_EQ(q.fieldText("Per_Gender"), "女");
    EXPECT_EQ(q.fieldText("Per_PathPic1"), "PerPic/200001.jpg");
    QImageReader reader(QString::fromStdString((env->site.pf.path() / "PerPic" / "200001.jpg").string()));
    EXPECT_EQ(reader.format(), "jpeg");
    // The photo is stored at the snapshot's own size, not scaled.
    EXPECT_EQ(reader.size(), QSize(300, 400));

    q.close();
    q.setSql("SELECT * FROM FC_InOut WHERE IO_AutoId = :k");
    q.bind("k", key);
    ASSERT_TRUE(q.open());
    // The pass row takes over code, name, department and position of the new person, and its type
    // changes from 陌生人 to 职员.
    EXPECT_EQ(q.fieldText("IO_PersonCode"), "200001");
    EXPECT_EQ(q.fieldText("IO_Name"), "新人");
    EXPECT_EQ(q.fieldText("IO_type"), "职员");
    EXPECT_EQ(q.fieldText("IO_Address1"), "研发一组");
    EXPECT_EQ(q.fieldText("IO_Address2"), "工程师");
    // No new query has run: the grid row itself was updated by the save.
    EXPECT_EQ(page.gridModel->item(0, 2)->text(), "新人");

    // The same code again: taken, and the next code proposed.
    page.DBGridEh1CellClick(1);
    page.DBGridEh1->setCurrentIndex(page.gridModel->index(1, 1));
    page.RzBBtn_PerRegClick();
    page.Edit_PersonId->setText("200001");
    page.Edit_Name->setText("又一人");
    messages.clear();
    page.RzBBtn_SaveClick();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains("人员编号已经存在"));
    // After the refusal the free code 200002 stands in the field and the panel stays open, so the
    // operator can simply save again.
    EXPECT_EQ(page.Edit_PersonId->text(), "200002");
    EXPECT_TRUE(page.GroupBox4->isVisible());
}

// The stranger registration in Traditional Chinese and English: its choices
// show the language (the stored "无" as 無 / None) and still store the
// Simplified words; showing the register button moves no picture panel.
TEST_P(RecordQuery, StrangerPanelSpeaksTheLanguageAndKeepsThePicturesInView) {
    db::Connection& c = DM->ADOConn1;
    // Both rounds use one database. The first turns its stranger into a staff member, so the
    // second search begins with another stranger, and each round needs a code of its own: 300001
    // and 300002.
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        texts::CurrentLanguage = language;
        accounts::CurrentOperator = accounts::kAdminName;
        TfrmSelectInOut1 page;
        searchNovember6(page, 4);  // strangers
        ASSERT_GT(page.gridModel->rowCount(), 1);
        // Lets pending layout events run first; otherwise the width measured below could be one
        // that is about to change.
        QCoreApplication::processEvents();
        // The right edge of a widget in page coordinates, so that panels nested in different
        // parents can be held against the page width.
        auto right = [&](QWidget* w) { return w->mapTo(&page, QPoint(w->width(), 0)).x(); };
        const int gridWidth = page.DBGridEh1->width();
        page.DBGridEh1->setCurrentIndex(page.gridModel->index(0, 1));
        page.DBGridEh1CellClick(0);
        ASSERT_TRUE(page.RzBBtn_PerReg->isVisible());
        QCoreApplication::processEvents();
        EXPECT_EQ(page.DBGridEh1->width(), gridWidth);
        EXPECT_LE(right(page.GBox1_1), page.width());
        EXPECT_LE(right(page.GBox1_2), page.width());

        page.RzBBtn_PerRegClick();
        ASSERT_TRUE(page.GroupBox4->isVisible());
        const QString none = texts::InLanguage("无", "None");
        EXPECT_EQ(page.RzComboBox7->currentText(),
                  texts::InLanguage("人脸模式", "Face mode"));
        for (QComboBox* box : {page.RzComboBox3, page.RzCBox_Power}) {
            // The item data holds the stored Simplified word and the item text its translation;
            // looking up by data works in each language.
            const int at = box->findData(QString("无"));
            ASSERT_GE(at, 0) << box->objectName().toStdString();
            EXPECT_EQ(box->itemText(at), none);
        }
        // The template stays "无"; the position may not.
        page.RzCBox_Power->setCurrentIndex(page.RzCBox_Power->findData(QString("无")));
        // Position and department names are found by their stored text in both languages; unlike
        // the fixed words they are not translated in these lists.
        page.RzComboBox3->setCurrentIndex(page.RzComboBox3->findText("工程师"));
        page.RzCBox_Area_1->setCurrentIndex(page.RzCBox_Area_1->findText("  研发一组"));
        page.Edit_PersonId->setText(QString::number(300000 + language));
        page.Edit_Name->setText("新人");
        messages.clear();
        page.RzBBtn_SaveClick();
        EXPECT_FALSE(page.GroupBox4->isVisible()) << messages.join("|").toStdString();
        db::Query q(c);
        q.setSql("SELECT Per_Address2, Per_PowerMode, Per_InOutMode FROM FC_person WHERE Per_PersonCode = :c");
        q.bind("c", QString::number(300000 + language));
        ASSERT_TRUE(q.open());
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.fieldText("Per_Address2"), "工程师");
        EXPECT_EQ(q.fieldText("Per_PowerMode"), "无");
        // The box showed the mode in the operator's language, yet the Simplified word is stored,
        // so rows written under different languages stay comparable.
        EXPECT_EQ(q.fieldText("Per_InOutMode"), "人脸模式");
    }
    // SetUp does not touch the language, and other tests compare Simplified texts, so it is put
    // back here.
    texts::CurrentLanguage = 0;
}

// The direction and type cells of the pass rows are stored words, shown in
// the operator's language (English without Chinese, Traditional without a
// Simplified character); a stranger's row still offers the registration.
TEST_P(RecordQuery, DirectionAndTypeCellsInTheLanguage) {
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        texts::CurrentLanguage = language;
        accounts::CurrentOperator = accounts::kAdminName;
        TfrmSelectInOut1 page;
        searchNovember6(page);
        ASSERT_GT(page.gridModel->rowCount(), 1);
        int stranger = -1;
        for (int r = 0; r < page.gridModel->rowCount(); ++r) {
            for (int c : {3, 4}) {
                const QString t = page.gridModel->item(r, c)->text();
                // English must hold no character of the Chinese range. Traditional is tested by
                // converting once more: a text that is already Traditional comes out unchanged.
                if (language == 2)
                    EXPECT_FALSE(t.contains(QRegularExpression("[\\x{4e00}-\\x{9fff}]"))) << r << " " << t.toStdString();
                else
                    EXPECT_EQ(texts::ToTraditionalChinese(t), t) << r << " " << t.toStdString();
            }
            // The type is read from the stored word kept in the first cell's data, because the
            // visible cell is translated and would not match 陌生人.
            if (page.gridModel->item(r, 0)->data(Qt::UserRole + 1).toString() == QString::fromUtf8("陌生人")) stranger = r;
        }
        ASSERT_GE(stranger, 0);
        page.DBGridEh1->setCurrentIndex(page.gridModel->index(stranger, 1));
        page.DBGridEh1CellClick(stranger);
        EXPECT_TRUE(page.RzBBtn_PerReg->isVisible());
    }
    texts::CurrentLanguage = 0;
}

TEST_P(RecordQuery, ScreenshotWithPreview) {
    if (GetParam()) GTEST_SKIP() << "one picture is enough";
    TfrmSelectInOut1 page;
    page.resize(1400, 760);
    page.show();
    page.DateTimePicker1->setDate(QDate(2026, 11, 5));
    page.DateTimePicker3->setDate(QDate(2026, 11, 5));
    page.RzCBox_PageNum->setCurrentIndex(1);
    page.RzBmpButton1Click();
    // The page sorts by time, so the key of its first row leads back to the generated record and
    // its photo paths.
    const GenRow& r = env->data[size_t(page.rowKey(0) - 1)];
    const auto a = rectest::jpegBytes(300, 400, 0xD06030), b = rectest::jpegBytes(300, 400, 0x3070D0);
    testkit::writeFile(env->site.pf.path() / r.snapPath.toStdString(), std::string(a.begin(), a.end()));
    // An empty path would name the program folder itself, so rows without a comparison photo are
    // passed over.
    if (!r.facePath.isEmpty())
        testkit::writeFile(env->site.pf.path() / r.facePath.toStdString(), std::string(b.begin(), b.end()));
    page.DBGridEh1CellClick(0);
    // Gives the window time to process its paint events before it is grabbed.
    rectest::pump(100);
    // Saved beside the build's program folder, outside the one this test works in.
    const QString out =
        QString::fromStdString((testkit::buildProgramFolder().parent_path() / "record_query_page.png").string());
    EXPECT_TRUE(page.grab().save(out, "PNG")) << out.toStdString();
}

// The stranger registration on a small site: codes other persons hold, and
// the photo file of a registration whose person row fails.
class StrangerCodes : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        app::setBasicSettings(app::BasicSettings{});
        // Twenty rows on one day are enough here, since these tests look at single rows rather
        // than at paging.
        env = std::make_unique<rectest::QueryEnv>(GetParam(), 20, kFirst, 1);
        ASSERT_TRUE(env->ok) << env->error.toStdString();
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            messages << QString(text).remove('\r');
            return 1;
        });
    }
    void TearDown() override {
        app::setMessageBoxResponder({});
        env.reset();
    }
    QString io(qint64 key, const char* column) {
        db::Query q(DM->ADOConn1);
        q.setSql(QString("SELECT %1 AS v FROM FC_InOut WHERE IO_AutoId = :k").arg(column));
        q.bind("k", key);
        return q.open() && !q.eof() ? q.fieldText("v") : QString("<none>");
    }
    QStringList messages;
    std::filesystem::path file(const QString& rel) const { return env->site.pf.path() / rel.toStdString(); }
    // Terminal id and person code are separate on purpose, as the two can differ. The photo's
    // content names its owner's code, so an overwritten file can be told. A failed ASSERT leaves
    // this helper, not the calling test.
    void person(const QString& personId, const QString& code, const QString& pic) {
        db::Query q(DM->ADOConn1);
        q.setSql("INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_PathPic1) VALUES (:i, :c, :n, :p)");
        q.bind("i", personId);
        q.bind("c", code);
        q.bind("n", "人" + code);
        q.bind("p", pic);
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
        testkit::writeFile(file(pic), "face of " + code.toStdString());
    }
    // A complete registration aimed at pass row 1. Tests that expect it to be saved first turn
    // that row into a stranger's; others point ioAutoId elsewhere.
    records::StrangerRegistration registration(const QString& code) const {
        records::StrangerRegistration r;
        r.person.code = code;
        r.person.name = "陌生人甲";
        r.photo = QImage(40, 50, QImage::Format_RGB32);
        r.photo.fill(Qt::green);
        r.ioAutoId = 1;
        r.personWord = "职员";
        r.programFolder = app::ProgramFolder();
        return r;
    }
    // -1 for a failed query, so that it cannot pass for a count of 0.
    int persons(const QString& where) {
        db::Query q(DM->ADOConn1);
        q.setSql("SELECT COUNT(*) AS n FROM FC_person WHERE " + where);
        return q.open() ? q.fieldInt("n") : -1;
    }
    std::unique_ptr<rectest::QueryEnv> env;
};

TEST_P(StrangerCodes, ACodeAnotherPersonHoldsIsTakenAndItsPhotoStays) {
    db::Connection& c = DM->ADOConn1;
    person("100000", "200", "PerPic/100000.jpg");     // 甲, recoded from 100000 to 200
    person("300", "300", "PerPic/100001.jpg");        // a photo file under another code
    person("301", "A7", "PerPic/A7.jpg");             // a terminal id beside a text code
    // The proposal passes over them (on SQLite from 100000 on, as the Access file did).
    EXPECT_EQ(records::proposeStrangerCode(c), GetParam() ? 302 : 100002);
    // Each code another person holds is taken; the next free one is offered.
    for (const char* code : {"100000", "100001", "200", "300", "301"}) {
        SCOPED_TRACE(code);
        qint64 next = 0;
        QString error;
        EXPECT_EQ(records::registerStranger(c, registration(code), &next, &error), records::StrangerResult::CodeTaken);
        // The code offered after a refusal is 302 on both engines, unlike the proposal above,
        // which differs between them.
        EXPECT_EQ(next, 302);
    }
    // The refused registrations must not have written over the photos of the persons who hold
    // those names.
    EXPECT_EQ(testkit::readFile(file("PerPic/100000.jpg")), "face of 200");
    EXPECT_EQ(testkit::readFile(file("PerPic/100001.jpg")), "face of 300");
    EXPECT_EQ(persons("Per_PersonId = '100000'"), 1);
    ASSERT_TRUE(env->site.exec("UPDATE FC_InOut SET IO_type = '陌生人', IO_Name = '' WHERE IO_AutoId = 1"));
    qint64 next = 0;
    QString error;
    ASSERT_EQ(records::registerStranger(c, registration("100002"), &next, &error), records::StrangerResult::Saved)
        << error.toStdString();
    EXPECT_EQ(persons("Per_PersonId = '100002' AND Per_PathPic1 = 'PerPic/100002.jpg'"), 1);
    EXPECT_EQ(QImageReader(QString::fromStdString(file("PerPic/100002.jpg").string())).size(), QSize(40, 50));
}

TEST_P(StrangerCodes, AFailedPersonRowLeavesTheFileOnDiskWhole) {
    db::Connection& c = DM->ADOConn1;
    // No person row names this file, so the code counts as free and the result below is Failed,
    // not CodeTaken.
    testkit::writeFile(file("PerPic/100000.jpg"), "an earlier face");
    ASSERT_TRUE(env->site.exec(GetParam()
        ? "CREATE TRIGGER refuse BEFORE INSERT ON FC_person FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"
        : "CREATE TRIGGER refuse BEFORE INSERT ON FC_person BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    qint64 next = 0;
    QString error;
    EXPECT_EQ(records::registerStranger(c, registration("100000"), &next, &error), records::StrangerResult::Failed);
    EXPECT_EQ(testkit::readFile(file("PerPic/100000.jpg")), "an earlier face");
    // A refused registration may not leave a partly written photo behind either.
    EXPECT_TRUE(QDir(QString::fromStdString(file("PerPic").string())).entryList({"*.part"}).isEmpty());
    EXPECT_EQ(persons("1 = 1"), 0);
}

// The person row and the pass row's rewrite are one step: a refused rewrite
// stores nothing (so a retry is no taken code), and a pass that is no longer
// a stranger's gets no new person; the photo comes only with the rows.
TEST_P(StrangerCodes, TheRowsAreOneStepAndThePassMustStillBeAStrangers) {
    db::Connection& c = DM->ADOConn1;
    ASSERT_TRUE(env->site.exec("UPDATE FC_InOut SET IO_type = '陌生人', IO_Name = '' WHERE IO_AutoId = 1"));
    // Created after the UPDATE above, which it would have refused as well. From here on the person
    // can be inserted but the pass row cannot be rewritten.
    ASSERT_TRUE(env->site.exec(GetParam()
        ? "CREATE TRIGGER refuse BEFORE UPDATE ON FC_InOut FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"
        : "CREATE TRIGGER refuse BEFORE UPDATE ON FC_InOut BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    qint64 next = 0;
    QString error;
    EXPECT_EQ(records::registerStranger(c, registration("100000"), &next, &error), records::StrangerResult::Failed);
    // The insert itself was not refused, so a count of 0 shows that it was undone together with
    // the rewrite.
    EXPECT_EQ(persons("1 = 1"), 0);
    EXPECT_FALSE(std::filesystem::exists(file("PerPic/100000.jpg")));
    EXPECT_EQ(io(1, "IO_type"), "陌生人");
    ASSERT_TRUE(env->site.exec("DROP TRIGGER refuse"));
    // The connection is out of the refused step: the retry saves.
    ASSERT_EQ(records::registerStranger(c, registration("100000"), &next, &error), records::StrangerResult::Saved)
        << error.toStdString();
    EXPECT_EQ(persons("Per_PersonId = '100000' AND Per_PathPic1 = 'PerPic/100000.jpg'"), 1);
    EXPECT_TRUE(std::filesystem::exists(file("PerPic/100000.jpg")));
    EXPECT_EQ(io(1, "IO_PersonCode"), "100000");
    EXPECT_EQ(io(1, "IO_type"), "职员");

    // The same pass again: it is a staff member's now.
    EXPECT_EQ(records::registerStranger(c, registration("100001"), &next, &error), records::StrangerResult::Failed);
    // The code 100001 is free, so the failure is due to the pass and comes with its reason.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(persons("Per_PersonId = '100001'"), 0);
    EXPECT_FALSE(std::filesystem::exists(file("PerPic/100001.jpg")));
    EXPECT_EQ(io(1, "IO_PersonCode"), "100000");
}

// A photo that cannot take its place (its name is held by a folder) is told,
// and the stored person names no photo.
TEST_P(StrangerCodes, ARefusedPhotoIsToldAndTheRowNamesNoPhoto) {
    db::Connection& c = DM->ADOConn1;
    ASSERT_TRUE(env->site.exec("UPDATE FC_InOut SET IO_type = '陌生人', IO_Name = '' WHERE IO_AutoId = 1"));
    std::filesystem::create_directories(file("PerPic/100000.jpg"));
    // The file inside keeps the folder from being removed or replaced as an empty one could be.
    testkit::writeFile(file("PerPic/100000.jpg") / "kept", "kept");
    qint64 next = 0;
    QString error;
    EXPECT_EQ(records::registerStranger(c, registration("100000"), &next, &error),
              records::StrangerResult::PhotoFailed);
    EXPECT_FALSE(error.isEmpty());
    // The rows stay stored although the photo failed. COALESCE accepts NULL and an empty text
    // alike as no photo.
    EXPECT_EQ(persons("Per_PersonId = '100000' AND COALESCE(Per_PathPic1, '') = ''"), 1);
    EXPECT_EQ(io(1, "IO_PersonCode"), "100000");
    EXPECT_TRUE(QDir(QString::fromStdString(file("PerPic").string())).entryList({"*.part"}).isEmpty());
}

// The preview and the register button follow the current row, by click or
// arrow key; the registration rewrites the previewed stranger's row only.
TEST_P(StrangerCodes, RegistrationAfterTheArrowKeysRewritesThePreviewedStrangerOnly) {
    db::Connection& c = DM->ADOConn1;
    TfrmSelectInOut1 page;
    page.resize(1400, 800);
    page.show();
    page.DateTimePicker1->setDate(kFirst);
    page.DateTimePicker3->setDate(kFirst);
    page.RzBmpButton1Click();
    ASSERT_GE(page.gridModel->rowCount(), 3);
    const qint64 stranger = page.rowKey(0), visitor = page.rowKey(1);
    // Changed in the database only: the types in env->data are out of date from here on, and the
    // test goes on to use just their snapshot paths and codes.
    ASSERT_TRUE(env->site.exec(QString("UPDATE FC_InOut SET IO_type = '陌生人', IO_Name = '' WHERE IO_AutoId = %1").arg(stranger)));
    ASSERT_TRUE(env->site.exec(QString("UPDATE FC_InOut SET IO_type = '访客', IO_Name = '来访者' WHERE IO_AutoId = %1").arg(visitor)));
    for (qint64 key : {stranger, visitor}) {
        // Two colours, so that the previews of the two rows can be told apart below.
        const auto snap = rectest::jpegBytes(30, 40, key == stranger ? 0x30A050 : 0xA03050);
        testkit::writeFile(file(env->data[size_t(key - 1)].snapPath), std::string(snap.begin(), snap.end()));
    }
    // Queries again to bring the changed types into the grid; the times are the same, so the order
    // of the rows must be too.
    page.RzBmpButton1Click();
    ASSERT_EQ(page.rowKey(0), stranger);

    // A real click goes to the viewport, which is where an item view receives its mouse events.
    QTest::mouseClick(page.DBGridEh1->viewport(), Qt::LeftButton, {},
                      page.DBGridEh1->visualRect(page.gridModel->index(0, 2)).center());
    EXPECT_TRUE(page.RzBBtn_PerReg->isVisible());
    const QImage strangerSnap = page.Image1_1->pixmap().toImage();
    EXPECT_FALSE(strangerSnap.isNull());
    QTest::keyClick(page.DBGridEh1, Qt::Key_Down);
    ASSERT_EQ(page.DBGridEh1->currentIndex().row(), 1);
    EXPECT_FALSE(page.RzBBtn_PerReg->isVisible());
    EXPECT_NE(page.Image1_1->pixmap().toImage(), strangerSnap);
    // With full rights, a refusal on the visitor's row can only come from the row's type.
    accounts::CurrentOperator = accounts::kAdminName;
    page.RzBBtn_PerRegClick();   // the visitor's row is not registered
    EXPECT_FALSE(page.GroupBox4->isVisible());

    QTest::keyClick(page.DBGridEh1, Qt::Key_Up);
    ASSERT_TRUE(page.RzBBtn_PerReg->isVisible());
    QTest::mouseClick(page.RzBBtn_PerReg, Qt::LeftButton);
    ASSERT_TRUE(page.GroupBox4->isVisible());
    // The proposed code is left in its field, so this also saves a code the operator did not type.
    page.Edit_Name->setText("新人");
    page.RzCBox_Area_1->setCurrentIndex(page.RzCBox_Area_1->findText("  研发一组"));
    page.RzComboBox3->setCurrentIndex(page.RzComboBox3->findText("工程师"));
    messages.clear();
    QTest::mouseClick(page.RzBBtn_Save, Qt::LeftButton);
    ASSERT_TRUE(messages.contains("保存数据成功！")) << messages.join("|").toStdString();
    EXPECT_EQ(io(stranger, "IO_Name"), "新人");
    EXPECT_EQ(io(stranger, "IO_type"), "职员");
    EXPECT_EQ(io(visitor, "IO_Name"), "来访者");
    EXPECT_EQ(io(visitor, "IO_type"), "访客");
    EXPECT_EQ(page.gridModel->item(0, 2)->text(), "新人");
    EXPECT_EQ(page.gridModel->item(1, 2)->text(), "来访者");

    // Handed another type's row, the registration leaves that row alone and
    // stores no person.
    records::StrangerRegistration r = registration("100500");
    // Goes past the page and its button, so the check of the row's type inside registerStranger is
    // what has to refuse.
    r.ioAutoId = visitor;
    qint64 next = 0;
    QString error;
    EXPECT_EQ(records::registerStranger(c, r, &next, &error), records::StrangerResult::Failed);
    EXPECT_EQ(persons("Per_PersonId = '100500'"), 0);
    EXPECT_EQ(io(visitor, "IO_PersonCode"), env->data[size_t(visitor - 1)].code);
    EXPECT_EQ(io(visitor, "IO_type"), "访客");
}

// The flag reaches QueryEnv as its mariadb argument; the names make the engine readable in the
// test output.
INSTANTIATE_TEST_SUITE_P(Engines, StrangerCodes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MariaDB" : "SQLite"; });

INSTANTIATE_TEST_SUITE_P(Engines, RecordQuery, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MariaDB" : "SQLite"; });

}  // namespace
