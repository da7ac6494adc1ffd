// The paged grid over real tables on SQLite and MariaDB: every page of
// 0, 25 and 30 rows at 10 and 25 a page holds its keys and its page check
// marks exactly it (-1 on SQLite, 1 on MariaDB); next and previous seek the
// rows the offset form gives, through ties and NULLs of a three-term order;
// select-all under a filter, marks across pages and their clearing; the
// statements of the TOP engine and of the seek as text.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <set>

#include "attendance/reports/report_members.h"
#include "site/tests/site_fixture.h"
#include "site/units.h"

using namespace site_test;

namespace {

// Drives the paged grid the way a user would and compares it with keys the tests work out
// separately. A typical case fills a database of the backend given as parameter, builds a grid on
// its connection and calls query(), which must come before any move. It then sets a widget and
// calls its handler, or calls a move such as next(). Results are read from two sides: shownKeys()
// takes the grid's model, markedKeys() the mark column in the table, where the marks outlive a
// page change. The last test needs no database and compares generated SQL only.
class GridMatrix : public ::testing::TestWithParam<Backend> {};

// Keeps the order of the rows on screen, so comparing the result also checks the sorting.
std::vector<int> shownKeys(grid::PagedGrid& g) {
    std::vector<int> k;
    for (const QVariant& v : g.model().keys) k.push_back(v.toInt());
    return k;
}

// Asks the table, not the grid, and takes any value but 0 as marked, so one helper serves both
// engines' mark values. The set drops the order: tests compare which rows are marked, not where
// they stand.
std::set<int> markedKeys(Db& d, const QString& table, const QString& key, const QString& mark) {
    std::set<int> out;
    for (const QString& r : d.texts(QString("SELECT %1 FROM %2 WHERE %3 <> 0").arg(key, table, mark)))
        out.insert(r.toInt());
    return out;
}

// Only selects the entry; the tests call query() or pageSizeChange() afterwards to list with it.
// The size must be one the list offers, since findText() gives -1 for an unknown text and the
// combo box would then have no selection.
void choosePageSize(grid::PagedGrid& g, int n) {
    g.pageSizeList->setCurrentIndex(g.pageSizeList->findText(QString("%1条/页").arg(n)));
}

TEST_P(GridMatrix, EveryPageHoldsItsKeysAndItsPageCheckMarksExactlyIt) {
    Boxes boxes;
    for (int total : {0, 25, 30}) {
        for (int size : {10, 25}) {
            SITE_DB(d, GetParam());
            SCOPED_TRACE(std::to_string(total) + " rows, " + std::to_string(size) + " a page");
            std::vector<int> keys;  // newest first
            // Each new key goes to the front because the units are listed by PU_AutoId descending.
            // The expected pages are then plain slices of this vector.
            for (int i = 0; i < total; ++i) keys.insert(keys.begin(), addUnit(d, QString("单位%1").arg(i)));
            grid::PagedGrid g(d.conn(), site::unitsMember(), {{"", {"", ""}, 40}, {"", {"序号", "No."}, 40},
                                                             {"PU_Name", {"单位名称", "Unit"}, 100}},
                              grid::BarOrder::ListAfter);
            choosePageSize(g, size);
            ASSERT_TRUE(g.query({}));
            // Division rounded up: 25 rows at 10 give 34 / 10 = 3 pages, 30 at 25 give 54 / 25 =
            // 2, and no rows give 9 / 10 = 0.
            const int pages = (total + size - 1) / size;
            EXPECT_EQ(g.pagesLabel->text(), QString("共%1页").arg(pages));
            EXPECT_EQ(g.recordLabel->text(), QString("共%1条").arg(total));
            // With no rows the page list still has one entry, "0", and neither the moves nor the
            // table can be used.
            if (total == 0) {
                EXPECT_EQ(g.pageList->count(), 1);
                EXPECT_EQ(g.pageList->itemText(0), "0");
                for (QPushButton* b : {g.firstButton, g.upButton, g.nextButton, g.lastButton}) EXPECT_FALSE(b->isEnabled());
                EXPECT_FALSE(g.view->isEnabled());
                continue;
            }
            const int v = d.conn().engine() == db::Engine::Embedded ? -1 : 1;
            for (int p = 0; p < pages; ++p) {
                SCOPED_TRACE("page " + std::to_string(p + 1));
                // Selecting the entry and calling the handler are two steps here, and the same
                // goes for the page check below: the widget's state is set first because the
                // handler works from it.
                g.pageList->setCurrentIndex(p);
                g.pageChange();
                // The end is capped at the row count for a short last page: with 25 rows at 10 a
                // page, p = 2 covers positions 20 to 24, five keys.
                const std::vector<int> want(keys.begin() + p * size, keys.begin() + std::min(total, (p + 1) * size));
                EXPECT_EQ(shownKeys(g), want);
                g.pageCheck->setChecked(true);
                g.pageCheckClick();
                EXPECT_EQ(markedKeys(d, "FC_ParticipatingUnits", "PU_AutoId", "PU_Select"),
                          std::set<int>(want.begin(), want.end()));
                // markedKeys() accepts any nonzero value, so this count pins the exact mark value
                // the engine must store.
                EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_ParticipatingUnits WHERE PU_Select = ?", {v}),
                          static_cast<int>(want.size()));
                for (bool m : g.model().marks) EXPECT_TRUE(m);
                // Unchecking must clear the page again; marks left here would show up in the next
                // page's set, which has to hold that page alone.
                g.pageCheck->setChecked(false);
                g.pageCheckClick();
                EXPECT_TRUE(markedKeys(d, "FC_ParticipatingUnits", "PU_AutoId", "PU_Select").empty());
            }
        }
    }
}

TEST_P(GridMatrix, NextAndPreviousSeekTheRowsOfTheOffsetForm) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    // Ties on unit and team, NULL units and teams, empty names: 37 workers.
    const QVariant null;
    const QVariant units[] = {QString("甲单位"), QString("乙单位"), null, QString("")};
    const QVariant teams[] = {QString("一班"), null, QString("二班")};
    // Unit and team repeat together every 12 rows, so each pair occurs three times, and the pair
    // of i = 0, 12, 24 and 36 four times. Only the key separates such rows, and a seek that
    // compared unit and team alone would skip or repeat some of them.
    for (int i = 0; i < 37; ++i) addWorker(d, QString("工人%1").arg(i), units[i % 4], teams[(i / 4) % 3]);
    const grid::Member& m = site::workersMember();
    for (int size : {10, 15}) {
        SCOPED_TRACE(std::to_string(size) + " a page");
        grid::PagedGrid g(d.conn(), m, {{"", {"", ""}, 40}, {"", {"序号", "No."}, 40}, {"WI_Name", {"姓名", "Name"}, 80}},
                          grid::BarOrder::ListAfter);
        choosePageSize(g, size);
        ASSERT_TRUE(g.query({}));
        const int pages = g.bar().pages;
        // The reference for a page: its keys from the statement that counts rows from the start or
        // end instead of seeking. The last page must ask for its real number of rows, so 37
        // workers at 10 a page ask for 7 on page index 3. A lastPageRows of 0 falls back to the
        // full size.
        auto offsetRows = [&](int p) {
            const int rows = p == pages - 1 && g.bar().lastPageRows > 0 ? g.bar().lastPageRows : size;
            std::vector<int> k;
            // texts() gives a row as its fields joined by semicolons; the key is the first of
            // them.
            for (const QString& r : d.texts(grid::pageSql(d.conn().engine(), m, {}, p, size, rows)))
                k.push_back(r.section(';', 0, 0).toInt());
            return k;
        };
        // query() leaves the grid on page index 0, so the first next() must land on 1. Every step
        // goes on from the page the step before it showed, which tests the seek over the whole
        // table and not just once.
        for (int p = 1; p < pages; ++p) {
            g.next();
            EXPECT_EQ(g.currentPage(), p);
            EXPECT_EQ(shownKeys(g), offsetRows(p)) << "next to page " << p + 1;
        }
        // The grid stands on the last page after the loop above, so the first step back reaches
        // index pages - 2.
        for (int p = pages - 2; p >= 0; --p) {
            g.up();
            EXPECT_EQ(shownKeys(g), offsetRows(p)) << "previous to page " << p + 1;
        }
        g.last();
        EXPECT_EQ(shownKeys(g), offsetRows(pages - 1));
        // The page check of a page in the second half (read from the end).
        g.pageList->setCurrentIndex(pages - 2);
        g.pageChange();
        g.pageCheck->setChecked(true);
        g.pageCheckClick();
        const std::vector<int> shown = shownKeys(g);
        EXPECT_EQ(markedKeys(d, "FC_WorkerInfo", "WI_AutoId", "WI_Select"), std::set<int>(shown.begin(), shown.end()));
        g.pageCheck->setChecked(false);
        g.pageCheckClick();
        g.first();
        EXPECT_EQ(shownKeys(g), offsetRows(0));
    }
}

TEST_P(GridMatrix, NextSeeksThroughTheDetailReportsOrderAndFilter) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    for (int i = 1; i <= 16; ++i) {
        // Leaving out one number gives 15 rows, so the second page is a short one of 5.
        if (i == 10) continue;
        // Names are padded to two digits and codes are not, so the two columns sort differently as
        // text: 员工02 comes before 员工11, but C2 comes after C11.
        d.exec("INSERT INTO FC_WorkRecord (WR_Pername, WR_PerCodeID, WR_Address1, WR_Time, WR_Select) "
               "VALUES (?, ?, ?, 20270101, 0)",
               {QString("员工%1").arg(i, 2, 10, QChar('0')), QString("C%1").arg(i), i < 8 ? "研发部" : "市场部"});
    }
    const grid::Member& m = reports::detailMember();
    const grid::Where w = reports::detailWhere(QDate(2027, 1, 1), QDate(2027, 1, 1), "", {});
    grid::PagedGrid g(d.conn(), m, {{"", {"", ""}, 40}, {"", {"序号", "No."}, 40}, {"WR_Pername", {"姓名", "Name"}, 80}},
                      grid::BarOrder::ListBetween);
    ASSERT_TRUE(g.query(w));
    ASSERT_EQ(g.bar().count, 15);
    g.next();
    std::vector<int> want;
    db::Query q(d.conn());
    // The filter is passed twice: pageSql() writes its conditions into the text with placeholders,
    // and run() needs it again for their values. The arguments 1, 10, 5 mean the second page, 10 a
    // page, 5 rows on it.
    ASSERT_TRUE(grid::run(q, grid::pageSql(d.conn().engine(), m, w, 1, 10, 5), w));
    for (; !q.eof(); q.next()) want.push_back(q.fieldInt("WR_AutoId"));
    EXPECT_EQ(shownKeys(g), want);
    EXPECT_EQ(g.model().rowCount(), 5);
}

TEST_P(GridMatrix, FarPagesReadTheirKeysFirstAndGiveTheSameRows) {
    SITE_DB(d, GetParam());
    QStringList values;
    // Seven units and three teams make 21 pairs over 2500 rows, about 119 rows each, so a run of
    // equal unit and team spans many pages and the key decides the order within it.
    for (int i = 0; i < 2500; ++i) values << QString("('w%1', 'u%2', 't%3')").arg(i).arg(i % 7).arg(i % 3);
    d.exec("INSERT INTO FC_WorkerInfo (WI_Name, WI_PName, WI_TName) VALUES " + values.join(", "));
    const grid::Member& m = site::workersMember();
    // Written out by hand so that the expected rows don't depend on the statement builder under
    // test.
    const QString plain = "SELECT WI_AutoId FROM FC_WorkerInfo ORDER BY WI_PName DESC, WI_TName DESC, WI_AutoId DESC "
                          "LIMIT 10 OFFSET %1";
    for (int page : {0, 99, 120, 140, 249}) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        // The last argument is the total row count, which the other pageSql() calls here leave
        // out.
        const QString sql = grid::pageSql(d.conn().engine(), m, {}, page, 10, 10, 2500);
        // The form that picks keys first is expected only far from both ends. Index 99 skips 990
        // rows and stays plain, 120 skips 1200, 140 has 1090 rows after it, and 249 is the last
        // page with none after it.
        EXPECT_EQ(sql.contains(" IN (SELECT WI_AutoId FROM ("), page == 120 || page == 140);
        std::vector<QString> got;
        for (const QString& r : d.texts(sql)) got.push_back(r.section(';', 0, 0));
        EXPECT_EQ(got, d.texts(plain.arg(page * 10)));
    }
}

TEST_P(GridMatrix, SelectAllUnderAFilterMarksAcrossPagesAndAListingClearsThem) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    std::set<int> supervisors;
    for (int i = 0; i < 30; ++i) {
        const int k = addUnit(d, QString("单位%1").arg(i), i % 3 ? "监理" : "勘察");
        // Two of every three units match the filter used below, so 20 of the 30 keys are expected.
        if (i % 3) supervisors.insert(k);
    }
    grid::PagedGrid g(d.conn(), site::unitsMember(), {{"", {"", ""}, 40}, {"", {"序号", "No."}, 40},
                                                     {"PU_Name", {"单位名称", "Unit"}, 100}},
                      grid::BarOrder::ListAfter);
    ASSERT_TRUE(g.query(site::unitWhere("", "", "监理")));
    ASSERT_EQ(g.bar().count, 20);
    // The button works as a toggle: this click marks all 20 filtered rows, including the ten on
    // the page not shown, and the second click below clears them.
    g.allButtonClick();
    EXPECT_EQ(markedKeys(d, "FC_ParticipatingUnits", "PU_AutoId", "PU_Select"), supervisors);
    g.next();
    // The check box follows the rows of the page just read; nobody clicked it here.
    EXPECT_TRUE(g.pageCheck->isChecked());
    for (bool m : g.model().marks) EXPECT_TRUE(m);
    g.allButtonClick();
    EXPECT_TRUE(markedKeys(d, "FC_ParticipatingUnits", "PU_AutoId", "PU_Select").empty());
    EXPECT_FALSE(g.pageCheck->isChecked());
    // One row on page 1 and one on page 2 stay marked across the moves.
    g.first();
    const int a = g.model().keys[3].toInt();
    g.toggleRow(3);
    g.next();
    const int b = g.model().keys[0].toInt();
    g.toggleRow(0);
    // Going back reads page 1 anew, so the mark on row 3 can only show if it was kept outside the
    // page that was left.
    g.first();
    EXPECT_TRUE(g.model().marks[3]);
    EXPECT_EQ(markedKeys(d, "FC_ParticipatingUnits", "PU_AutoId", "PU_Select"), (std::set<int>{a, b}));
    g.toggleRow(3);
    EXPECT_EQ(markedKeys(d, "FC_ParticipatingUnits", "PU_AutoId", "PU_Select"), (std::set<int>{b}));
    // A new page size starts at page 1 and keeps the marks.
    g.pageSizeList->setCurrentIndex(g.pageSizeList->findText("15条/页"));
    // Unlike query(), a change of page size must not clear marks: b is still marked afterwards.
    // The 20 filtered rows at 15 a page make 2 pages.
    ASSERT_TRUE(g.pageSizeChange());
    EXPECT_EQ(g.bar().pages, 2);
    EXPECT_EQ(g.currentPage(), 0);
    EXPECT_EQ(markedKeys(d, "FC_ParticipatingUnits", "PU_AutoId", "PU_Select"), (std::set<int>{b}));
    // A mark outside the filter is cleared by the next listing too.
    d.exec("UPDATE FC_ParticipatingUnits SET PU_Select = 1 WHERE PU_ParticipationType = '勘察'");
    // The marked 勘察 rows don't match this filter, so clearing has to cover the whole table. They
    // were also set to 1 on both engines, so it can't look for the engine's own mark value either.
    ASSERT_TRUE(g.query(site::unitWhere("", "", "监理")));
    EXPECT_TRUE(markedKeys(d, "FC_ParticipatingUnits", "PU_AutoId", "PU_Select").empty());
    // Navigation before a listing only says so.
    grid::PagedGrid fresh(d.conn(), site::unitsMember(), {{"", {"", ""}, 40}, {"", {"序号", "No."}, 40}},
                          grid::BarOrder::ListAfter);
    fresh.next();
    EXPECT_EQ(boxes.last(), "请先进行数据查询！");
}

// A table the server estimates as big is counted on a thread of its own:
// page 1 shows at once, the paging bar waits for the count, and a later
// listing's count is the one that stands. SQLite counts as before.
TEST_P(GridMatrix, ABigTableIsCountedWhilePageOneShows) {
    SITE_DB(d, GetParam());
    for (int i = 0; i < 30; ++i) addUnit(d, QString("单位%1").arg(i), i % 3 ? "监理" : "勘察");
    // The threshold is static and shared by every grid in the process. The destructor puts the old
    // value back even when a failed ASSERT leaves the test early; otherwise later tests would
    // count on a thread too.
    struct Ahead {
        int was = grid::PagedGrid::countAheadRows();
        Ahead() { grid::PagedGrid::setCountAheadRows(0); }  // every table is big
        ~Ahead() { grid::PagedGrid::setCountAheadRows(was); }
    } ahead;
    // Runs the event loop until the count has been taken up, for at most 30 seconds, and returns
    // false if it is still under way then. The extra round at the end lets an outdated count
    // arrive as well, so that a wrong overwrite would be seen by the checks that follow.
    const auto settled = [](grid::PagedGrid& g) {
        QElapsedTimer t;
        t.start();
        while (g.counting() && t.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();  // a stale count posted too
        return !g.counting();
    };
    const bool server = GetParam() == Backend::MariaDb;
    grid::PagedGrid g(d.conn(), site::unitsMember(), {{"", {"", ""}, 40}, {"", {"序号", "No."}, 40},
                                                     {"PU_Name", {"单位名称", "Unit"}, 100}},
                      grid::BarOrder::ListAfter);
    ASSERT_TRUE(g.query({}));
    EXPECT_EQ(g.model().rowCount(), 10);
    EXPECT_EQ(g.counting(), server);
    // The test runs no events between query() and these checks, so they see the bar while it still
    // waits for its count.
    if (server) {
        EXPECT_EQ(g.recordLabel->text(), "共…条");
        EXPECT_EQ(g.pagesLabel->text(), "共…页");
        for (QWidget* w : std::initializer_list<QWidget*>{g.nextButton, g.lastButton, g.pageList, g.pageCheck,
                                                          g.allButton})
            EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    }
    ASSERT_TRUE(settled(g));
    EXPECT_EQ(g.bar().count, 30);
    EXPECT_EQ(g.recordLabel->text(), "共30条");
    EXPECT_EQ(g.pagesLabel->text(), "共3页");
    for (QWidget* w : std::initializer_list<QWidget*>{g.nextButton, g.lastButton, g.pageList, g.pageCheck,
                                                      g.allButton})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    g.last();
    EXPECT_EQ(g.currentPage(), 2);
    // 30 rows divide evenly by 10, so the last page must show a full 10 rows and not the remainder
    // of 0.
    EXPECT_EQ(g.model().rowCount(), 10);
    // Two listings in a row: the first's count, still under way or queued, is dropped.
    ASSERT_TRUE(g.query({}));
    ASSERT_TRUE(g.query(site::unitWhere("", "", "监理")));
    ASSERT_TRUE(settled(g));
    // The dropped count would have given 30 records and 3 pages; 20 and 2 belong to the second
    // listing's filter.
    EXPECT_EQ(g.bar().count, 20);
    EXPECT_EQ(g.recordLabel->text(), "共20条");
    EXPECT_EQ(g.pagesLabel->text(), "共2页");
}

// Runs every GridMatrix test once per backend. The name function puts the backend into the test
// name, so a failure tells which engine it came from.
INSTANTIATE_TEST_SUITE_P(Engines, GridMatrix, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

TEST(GridStatements, TopFormAndSeekAsText) {
    const grid::Member& m = site::unitsMember();
    const grid::Where w = site::unitWhere("", "", "监理");
    // Page 1 is a bare TOP. A later page is cut from the end of a longer one: for page 3 below,
    // TOP 30 takes all 25 keys, TOP 5 ascending keeps the five lowest, and the outer order turns
    // them round again. That is why the real row count is passed: TOP 10 there would also take
    // five rows of page 2.
    EXPECT_EQ(grid::pageSql(db::Engine::SqlServer, m, w, 0, 10, 10).toStdString(),
              "SELECT TOP 10 * FROM FC_ParticipatingUnits WHERE (PU_ParticipationType = :w0) ORDER BY PU_AutoId DESC");
    // Page 3 of 25 rows: the last five.
    EXPECT_EQ(grid::pageSql(db::Engine::SqlServer, m, w, 2, 10, 5).toStdString(),
              "SELECT * FROM FC_ParticipatingUnits WHERE PU_AutoId IN (SELECT TOP 5 PU_AutoId FROM "
              "FC_ParticipatingUnits WHERE PU_AutoId IN (SELECT TOP 30 PU_AutoId FROM FC_ParticipatingUnits WHERE "
              "(PU_ParticipationType = :w0) ORDER BY PU_AutoId DESC) AND (PU_ParticipationType = :w0) ORDER BY "
              "PU_AutoId ASC) ORDER BY PU_AutoId DESC");
    // Marking uses the nested form even for page 1, where reading does not. The mark is a
    // parameter because its value differs between engines.
    EXPECT_EQ(grid::markPageSql(db::Engine::SqlServer, m, w, 0, 10, 10).toStdString(),
              "UPDATE FC_ParticipatingUnits SET PU_Select = :mark WHERE PU_AutoId IN (SELECT PU_AutoId FROM (SELECT "
              "TOP 10 PU_AutoId FROM FC_ParticipatingUnits WHERE PU_AutoId IN (SELECT TOP 10 PU_AutoId FROM "
              "FC_ParticipatingUnits WHERE (PU_ParticipationType = :w0) ORDER BY PU_AutoId DESC) AND "
              "(PU_ParticipationType = :w0) ORDER BY PU_AutoId ASC) AS P)");
    std::vector<std::pair<QString, QVariant>> binds;
    // The list holds the order values of the row to seek from, here just the key 41. With true the
    // next page is the ten keys below 41 in descending order. With false, further down, the keys
    // above 41 are taken ascending: descending with LIMIT 10 would give the highest keys of the
    // table instead of the ten next to 41.
    EXPECT_EQ(grid::seekPageSql(m, w, true, 10, {QVariant(41)}, &binds).toStdString(),
              "SELECT * FROM (SELECT * FROM (SELECT * FROM FC_ParticipatingUnits WHERE PU_AutoId < :s0 AND "
              "(PU_ParticipationType = :w0) ORDER BY PU_AutoId DESC LIMIT 10) AS S0) AS U ORDER BY PU_AutoId DESC "
              "LIMIT 10");
    // Only the seek value is handed back; the filter's :w0 is in the text but must be bound from
    // the filter itself.
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].second.toInt(), 41);
    // The previous page runs the order reversed and turns it back.
    EXPECT_EQ(grid::seekPageSql(m, {}, false, 10, {QVariant(41)}, &binds).toStdString(),
              "SELECT * FROM (SELECT * FROM (SELECT * FROM (SELECT * FROM FC_ParticipatingUnits WHERE PU_AutoId > "
              ":s0 ORDER BY PU_AutoId ASC LIMIT 10) AS S0) AS U ORDER BY PU_AutoId ASC LIMIT 10) AS B ORDER BY "
              "PU_AutoId DESC");
    // The key as the order's last term is not repeated.
    EXPECT_EQ(grid::fullOrder(site::workersMember(), site::workersMember().order).toStdString(),
              "WI_PName DESC, WI_TName DESC, WI_AutoId DESC");
    // No filter appears, and both negative and positive marks match, so -1 and 1 are cleared alike
    // while rows already at 0 are left alone.
    EXPECT_EQ(grid::clearMarksSql(site::teamsMember()).toStdString(),
              "UPDATE FC_TeamInfo SET TI_Select = 0 WHERE TI_Select < 0 OR TI_Select > 0");
}

}  // namespace
