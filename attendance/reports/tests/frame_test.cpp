// The report frame on SQLite and MariaDB: paging figures, page statements
// with ties at a page border, the page check, select-all, clearing by a new
// query, mark values, bound filters with % and _, the TOP form as SQL text.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "attendance/reports/report_members.h"
#include "attendance/reports/tests/report_rows.h"

using namespace reports;
using schedule_test::Backend;
using reports_test::DayRow;

namespace {

// One expected paging bar: the input count and size, then the figures for the first page. next
// also stands for the last button, because the two are switched together.
struct BarRow {
    const char* name;
    int count, size, pages, lastRows;
    const char* items;
    bool next;
};
// lastRows is the remainder, not the row count of the last page. 21 rows at size 10 make 3 pages
// with 1 left over, while 20 rows at size 10 make 2 full pages and give 0. An empty result has 0
// pages, yet its page list still holds the one entry "0".
const BarRow kBars[] = {
    {"empty10", 0, 10, 0, 0, "0", false},       {"twenty10", 20, 10, 2, 0, "1,2", true},
    {"twentyOne10", 21, 10, 3, 1, "1,2,3", true}, {"thirty10", 30, 10, 3, 0, "1,2,3", true},
    {"empty25", 0, 25, 0, 0, "0", false},       {"twenty25", 20, 25, 1, 20, "1", false},
    {"one25", 1, 25, 1, 1, "1", false},
    {"twentyOne25", 21, 25, 1, 21, "1", false}, {"thirty25", 30, 25, 2, 5, "1,2", true},
};

TEST(ReportFrame, PagingBarFigures) {
    for (const BarRow& r : kBars) {
        SCOPED_TRACE(r.name);
        // The third argument is the language of the labels: 0 Simplified Chinese, 1 Traditional
        // Chinese, 2 English. Only the labels are compared across languages.
        PageBar b = CountQY_1_ShowData(r.count, r.size, 0);
        EXPECT_EQ(b.pages, r.pages);
        EXPECT_EQ(b.lastPageRows, r.lastRows);
        EXPECT_EQ(b.items.join(','), QString(r.items));
        // A fresh bar describes the first page, so the two backward buttons are off whatever the
        // count. The forward pair is on only from two pages up.
        EXPECT_FALSE(b.first);
        EXPECT_FALSE(b.up);
        EXPECT_EQ(b.next, r.next);
        EXPECT_EQ(b.last, r.next);
        EXPECT_EQ(b.pagesLabel, QString("共%1页").arg(r.pages));
        EXPECT_EQ(b.recordsLabel, QString("共%1条").arg(r.count));
        // English needs a singular form for exactly 1; a count of 0 takes the plural, "0 rows".
        EXPECT_EQ(CountQY_1_ShowData(r.count, r.size, 2).recordsLabel,
                  r.count == 1 ? QString("1 row") : QString("%1 rows").arg(r.count));
        EXPECT_EQ(CountQY_1_ShowData(r.count, r.size, 2).pagesLabel,
                  r.pages == 1 ? QString("1 page") : QString("%1 pages").arg(r.pages));
        EXPECT_EQ(CountQY_1_ShowData(r.count, r.size, 1).pagesLabel, QString("共%1頁").arg(r.pages));
        // With fewer than two pages the first page is also the last, so the switch between both
        // ends is tried only from two pages up. pageButtons counts pages from 0 and changes the
        // bar in place.
        if (r.pages >= 2) {
            pageButtons(b, r.pages - 1);  // last page
            EXPECT_TRUE(b.first && b.up);
            EXPECT_FALSE(b.next || b.last);
            pageButtons(b, 0);
            EXPECT_FALSE(b.first || b.up);
            EXPECT_TRUE(b.next && b.last);
        }
    }
}

// Compares statement text only and needs no database, so the SQL Server form is covered although
// the other tests run on SQLite and MariaDB. A change in spacing or in the sort columns shows up
// here.
TEST(ReportFrame, TopFormOfEngineOne) {
    const Member& m = detailMember();
    Where w;
    // The question mark is turned into a numbered name, :w0 here, so one bound value can serve a
    // condition that appears several times in a statement.
    w.add("WR_Time >= ?", {20250101});
    // The first page needs no nesting: the ten leading rows in sort order are the page itself.
    EXPECT_EQ(pageSql(db::Engine::SqlServer, m, w, 0, 10, 10),
              "SELECT TOP 10 * FROM FC_WorkRecord WHERE (WR_Time >= :w0) ORDER BY WR_Time DESC, WR_Address1 DESC, "
              "WR_Pername DESC, WR_AutoId DESC");
    // Page index 2 at size 10 takes the first 30 keys, (2 + 1) * 10, turns the order round, keeps
    // the last 1 and sorts back. The row count must be the real one of that page: of 21 rows the
    // inner part yields 21, and keeping 10 instead of 1 would bring back nine rows of the page
    // before.
    EXPECT_EQ(pageSql(db::Engine::SqlServer, m, w, 2, 10, 1),
              "SELECT * FROM FC_WorkRecord WHERE WR_AutoId IN (SELECT TOP 1 WR_AutoId FROM FC_WorkRecord WHERE "
              "WR_AutoId IN (SELECT TOP 30 WR_AutoId FROM FC_WorkRecord WHERE (WR_Time >= :w0) ORDER BY WR_Time DESC, "
              "WR_Address1 DESC, WR_Pername DESC, WR_AutoId DESC) AND (WR_Time >= :w0) ORDER BY WR_Time ASC, "
              "WR_Address1 ASC, WR_Pername ASC, WR_AutoId ASC) ORDER BY WR_Time DESC, WR_Address1 DESC, WR_Pername "
              "DESC, WR_AutoId DESC");
    // Here the page is found by its offset, 2 * 10 = 20. LIMIT stays at the page size although one
    // row is expected, since the engine stops at the end by itself.
    EXPECT_EQ(pageSql(db::Engine::MySql, m, w, 2, 10, 1),
              "SELECT * FROM FC_WorkRecord WHERE (WR_Time >= :w0) ORDER BY WR_Time DESC, WR_Address1 DESC, WR_Pername "
              "DESC, WR_AutoId DESC LIMIT 10 OFFSET 20");
    EXPECT_EQ(clearMarksSql(m), "UPDATE FC_WorkRecord SET WR_Select = 0 WHERE WR_Select < 0 OR WR_Select > 0");
    // The detail count: the day range less the rows without a name.
    const Where dw = detailWhere(QDate(2025, 1, 1), QDate(2025, 1, 31), "", {});
    // Both inner counts use the same :w0 and :w1, so the day range is bound once. The second count
    // takes the nameless rows of the same range, and the difference is the number of named rows.
    EXPECT_EQ(countSql(m, dw),
              "SELECT (SELECT COUNT(*) FROM FC_WorkRecord WHERE (WR_Time >= :w0 AND WR_Time <= :w1)) - (SELECT "
              "COUNT(*) FROM FC_WorkRecord WHERE (WR_Time >= :w0 AND WR_Time <= :w1) AND ((WR_Pername IS NULL OR "
              "WR_Pername = ''))) AS C");
    // A filter without the name condition is counted directly; the subtraction appears only for a
    // filter such as the one from detailWhere.
    EXPECT_EQ(countSql(m, w), "SELECT COUNT(*) AS C FROM FC_WorkRecord WHERE (WR_Time >= :w0)");
}

TEST(ReportFrame, LikePatternsEscapeWildcards) {
    // The exclamation mark is the escape character, so it must be doubled itself. Only the outer
    // two percent signs still act as wildcards, which makes the pattern mean "contains this text".
    EXPECT_EQ(containsPattern("a%b_c!"), "%a!%b!_c!!%");
}

// Each TEST_P of this fixture runs once for every entry of kBackends, with the engine as its
// parameter.
class ReportFrameDb : public testing::TestWithParam<Backend> {};

// Returns the keys in the order the statement delivers them, so callers can compare order as well
// as content. The statement must select WR_AutoId. A failed statement is recorded as a test
// failure and gives an empty list.
std::vector<int> keysOf(schedule_test::Db& d, const QString& sql, const Where& w) {
    db::Query q(d.conn());
    std::vector<int> out;
    if (!run(q, sql, w)) {
        ADD_FAILURE() << q.lastError().toStdString();
        return out;
    }
    for (; !q.eof(); q.next()) out.push_back(q.field("WR_AutoId").toInt());
    return out;
}

TEST_P(ReportFrameDb, TiesAtPageBorderNeitherSkippedNorRepeated) {
    SCHEDULE_DB(d, GetParam());
    // 21 rows with the same day, address and name: only the key orders them.
    for (int i = 0; i < 21; ++i) reports_test::addDay(d, DayRow{});
    const Member& m = detailMember();
    const Where w = detailWhere(QDate(2025, 1, 1), QDate(2025, 1, 1), "", {});
    // The sizes cover three shapes of 21 rows: 3 pages with 1 row on the last, a single
    // part-filled page, and 6 pages with 1 row on the last.
    for (const int size : {10, 25, 4}) {
        const PageBar bar = CountQY_1_ShowData(21, size);
        std::vector<int> forward, fromEnd;
        for (int k = 0; k < bar.pages; ++k) {
            SCOPED_TRACE(testing::Message() << "size " << size << " page " << k);
            // A remainder of 0 means a full last page, so it must be turned back into the page
            // size before it is used as a row count.
            const int rows = k == bar.pages - 1 && bar.lastPageRows ? bar.lastPageRows : size;
            // Without the total as last argument the page is read from the start. The second read
            // below passes 21, which allows reading from the end, and has to agree row by row.
            const auto a = keysOf(d, pageSql(d.conn().engine(), m, w, k, size, rows), w);
            // Pages in the second half are read from the end: same rows, same order.
            const auto b = keysOf(d, pageSql(d.conn().engine(), m, w, k, size, rows, 21), w);
            EXPECT_EQ(static_cast<int>(a.size()), rows);
            EXPECT_EQ(a, b);
            forward.insert(forward.end(), a.begin(), a.end());
        }
        // The two checks belong together: 21 rows in all rules out a skipped row, and 21 different
        // keys rule out a repeated one.
        EXPECT_EQ(forward.size(), 21u);
        EXPECT_EQ(std::set<int>(forward.begin(), forward.end()).size(), 21u);
        // Descending keys: the order ends with the key.
        EXPECT_TRUE(std::is_sorted(forward.rbegin(), forward.rend()));
    }
}

TEST_P(ReportFrameDb, PageCheckSelectAllAndClearing) {
    SCHEDULE_DB(d, GetParam());
    for (int i = 0; i < 20; ++i) {
        DayRow r;
        // The names are padded to two digits, 人00 to 人19, so their text order equals their number
        // order. The days repeat every five rows, so the name decides within a day.
        r.name = QString("人%1").arg(i, 2, 10, QChar('0'));
        r.day = 20250101 + i % 5;
        reports_test::addDay(d, r);
    }
    DayRow other;
    other.day = 20250301;  // outside the filter
    reports_test::addDay(d, other);
    const Member& m = detailMember();
    const Where w = detailWhere(QDate(2025, 1, 1), QDate(2025, 1, 31), "", {});
    // The stored value for "set" differs by engine: -1 on SQLite and 1 on MariaDB. The statements
    // below get it bound as :mark, never as a literal.
    const int on = db::flagValue(d.conn().engine(), true).toInt();
    EXPECT_EQ(on, GetParam() == Backend::Sqlite ? -1 : 1);
    db::Query q(d.conn());
    // Page 2 of 10: exactly the ten rows shown there.
    ASSERT_TRUE(run(q, markPageSql(d.conn().engine(), m, w, 1, 10, 10, 20), w, {{":mark", on}})) << q.lastError().toStdString();
    // The marking statement and the page statement are built separately. This reads the page as it
    // would be shown, to compare it with the rows that were really marked.
    const auto page2 = keysOf(d, pageSql(d.conn().engine(), m, w, 1, 10, 10), w);
    ASSERT_EQ(page2.size(), 10u);
    const auto marked = keysOf(d, "SELECT WR_AutoId FROM FC_WorkRecord WHERE WR_Select <> 0 ORDER BY WR_AutoId", {});
    // Compared as sets because the page comes in display order and the marked rows in key order.
    EXPECT_EQ(std::set<int>(marked.begin(), marked.end()), std::set<int>(page2.begin(), page2.end()));
    // The checks with <> 0 accept a mark of either sign. This one also proves that the engine's
    // own value was written.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_Select = ?", {on}), 10);
    // Select-all: every row of the filter, not the row outside it.
    ASSERT_TRUE(run(q, markAllSql(m, w), w, {{":mark", on}}));
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_Select <> 0"), 20);
    EXPECT_EQ(keysOf(d, markedRowsSql(m, w), w).size(), 20u);
    // A mark set elsewhere is not exported under this filter, but a new query clears it.
    d.exec("UPDATE FC_WorkRecord SET WR_Select = ? WHERE WR_Time = 20250301", {on});
    // Two marks are in play now: 20 inside the filter and 1 outside. The rows to export are
    // limited by the filter as well as by the mark, so the number stays 20.
    EXPECT_EQ(keysOf(d, markedRowsSql(m, w), w).size(), 20u);
    // Clearing takes an empty filter on purpose: it works on the whole table, so the mark on the
    // March row goes too.
    ASSERT_TRUE(run(q, clearMarksSql(m), {}));
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_Select <> 0"), 0);
    // One row toggled by its key.
    ASSERT_TRUE(run(q, markRowSql(m), {}, {{":mark", on}, {":key", page2[3]}}));
    // The helper hands back the number the statement selects, which here is the key of the marked
    // row and not a count.
    EXPECT_EQ(d.count("SELECT WR_AutoId FROM FC_WorkRecord WHERE WR_Select <> 0"), page2[3]);
    // A last page in the second half, read from the end: its own rows.
    ASSERT_TRUE(run(q, clearMarksSql(m), {}));
    // Page index 2 at size 8 starts after 16 rows, so 20 rows leave 4 for it. Passing the total
    // lets the statement start from the end; rows from the page before would show up in the set
    // comparison.
    ASSERT_TRUE(run(q, markPageSql(d.conn().engine(), m, w, 2, 8, 4, 20), w, {{":mark", on}})) << q.lastError().toStdString();
    const auto last = keysOf(d, pageSql(d.conn().engine(), m, w, 2, 8, 4, 20), w);
    ASSERT_EQ(last.size(), 4u);
    const auto lastMarked = keysOf(d, "SELECT WR_AutoId FROM FC_WorkRecord WHERE WR_Select <> 0 ORDER BY WR_AutoId", {});
    EXPECT_EQ(std::set<int>(lastMarked.begin(), lastMarked.end()), std::set<int>(last.begin(), last.end()));
}

// The count of a filter with a mostly-true condition is the count of the
// filter itself, whatever the names and the other conditions.
TEST_P(ReportFrameDb, CountLessNamelessRowsEqualsTheFilteredCount) {
    SCHEDULE_DB(d, GetParam());
    struct Name {
        const char* name;  // nullptr: NULL
        int day, delay;
    };
    // The mix matters: real names, empty names, NULL, only blanks, a trailing blank and a bare
    // percent sign, spread over December, January and February so that each range cuts the list
    // differently.
    const Name names[] = {{"甲", 20250101, 0}, {"乙", 20250102, 1}, {"", 20250102, 0},   {nullptr, 20250103, 1},
                          {"  ", 20250103, 0}, {"丙", 20250201, 0}, {"", 20250201, 1},   {nullptr, 20241231, 0},
                          {"丁 ", 20250131, 1}, {"%", 20250115, 0}};
    for (const Name& n : names) {
        DayRow r;
        r.day = n.day;
        r.delay = n.delay;
        reports_test::addDay(d, r);
        // The name is written by a second statement so that a real NULL can be bound, which is not
        // the same as an empty text. The highest key is the row just added.
        d.exec("UPDATE FC_WorkRecord SET WR_Pername = ? WHERE WR_AutoId = (SELECT MAX(WR_AutoId) FROM FC_WorkRecord)",
               {n.name ? QVariant(QString::fromUtf8(n.name)) : QVariant(QMetaType(QMetaType::QString))});
    }
    struct Case {
        const char* name;
        Where w;
    };
    // A state box adds a condition beside the date and the name, so the subtraction is also tried
    // with a further restriction in both of its parts.
    StateBoxes late;
    late.late = true;
    const Case cases[] = {
        {"january", detailWhere(QDate(2025, 1, 1), QDate(2025, 1, 31), "", {})},
        {"wide", detailWhere(QDate(2000, 1, 1), QDate(2099, 12, 31), "", {})},
        {"oneDay", detailWhere(QDate(2025, 1, 2), QDate(2025, 1, 2), "", {})},
        {"emptyRange", detailWhere(QDate(2025, 3, 1), QDate(2025, 3, 31), "", {})},
        {"late", detailWhere(QDate(2000, 1, 1), QDate(2099, 12, 31), "", late)},
        {"nameText", detailWhere(QDate(2000, 1, 1), QDate(2099, 12, 31), "%", {})},
    };
    const Member& m = detailMember();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::Query q(d.conn());
        // First the count as the pages get it, then a plain count over the complete condition. For
        // 2 January both must give 1: 乙 counts and the empty name does not.
        ASSERT_TRUE(run(q, countSql(m, c.w), c.w)) << q.lastError().toStdString();
        const int got = q.field("C").toInt();
        ASSERT_TRUE(run(q, "SELECT COUNT(*) AS C FROM FC_WorkRecord WHERE " + c.w.sql(), c.w));
        EXPECT_EQ(got, q.field("C").toInt());
    }
    // Blank and trailing-blank names follow the engine's own comparison;
    // January holds 甲, 乙, 丁 and %, and on SQLite the blank name too.
    db::Query q(d.conn());
    const Where jan = detailWhere(QDate(2025, 1, 1), QDate(2025, 1, 31), "", {});
    ASSERT_TRUE(run(q, countSql(m, jan), jan));
    // January has seven rows. The empty name and NULL drop out on both engines, leaving 5. MariaDB
    // ignores trailing blanks when comparing, so the name of two blanks equals the empty text
    // there and 4 remain.
    EXPECT_EQ(q.field("C").toInt(), GetParam() == Backend::Sqlite ? 5 : 4);
}

// A new query clears every non-zero mark of the table, whoever set it.
TEST_P(ReportFrameDb, ClearingTakesEveryNonZeroMark) {
    SCHEDULE_DB(d, GetParam());
    // Both signs, a value that is neither engine's own, a row already clear, and NULL.
    const QVariant marks[] = {-1, 1, 2, 0, QVariant(QMetaType(QMetaType::Int))};
    for (const QVariant& v : marks) {
        reports_test::addDay(d, DayRow{});
        d.exec("UPDATE FC_WorkRecord SET WR_Select = ? WHERE WR_AutoId = (SELECT MAX(WR_AutoId) FROM FC_WorkRecord)",
               {v});
    }
    db::Query q(d.conn());
    ASSERT_TRUE(run(q, clearMarksSql(detailMember()), {})) << q.lastError().toStdString();
    // -1, 1 and 2 become 0 and join the row that was 0 already, which makes 4. NULL is neither
    // below nor above 0, so the statement leaves it alone.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_Select = 0"), 4);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_Select IS NULL"), 1);
}

struct StateRow {
    const char* name;
    StateBoxes boxes;
    const char* expect;  // names found, in order
};

TEST_P(ReportFrameDb, StateBoxesNameAndWildcards) {
    SCHEDULE_DB(d, GetParam());
    // Adds one row on the default day and address; only the name, the code and the state figures
    // vary. The leading letters A to G fix the sort order, so the expected lists need not depend
    // on how an engine sorts Chinese text.
    auto add = [&](const char* name, const char* code, int delay, int early, int absent, int ot, double hh) {
        DayRow r;
        r.name = name;
        r.code = code;
        r.delay = delay;
        r.early = early;
        r.absent = absent;
        r.overtime = ot;
        r.holidayHour = hh;
        reports_test::addDay(d, r);
    };
    add("A正常", "C1", 0, 0, 0, 0, 0);
    add("B迟到", "C2", 1, 0, 0, 0, 0);
    add("C早退", "C3", 0, 1, 0, 0, 0);
    add("D缺勤", "C4", 0, 0, 1, 0, 0);
    add("E加班", "C5", 0, 0, 0, 1, 0);
    add("F假日", "C6", 0, 0, 0, 0, 4.5);  // holiday work without an overtime count
    add("G50%_x", "C7", 1, 0, 0, 0, 0);
    add("", "C8", 0, 0, 0, 0, 0);  // no name: never found by the query
    // The boxes stand in the order normal, overtime, late, early, absent. Ticked boxes widen the
    // result: normal and late together give the union of both lists. Overtime does not stop a day
    // from being normal, so E and F appear under both, and no box at all means no state condition.
    const StateRow rows[] = {
        {"none", {}, "A正常,B迟到,C早退,D缺勤,E加班,F假日,G50%_x"},
        {"normal", {true}, "A正常,E加班,F假日"},
        {"normalLate", {true, false, true}, "A正常,B迟到,E加班,F假日,G50%_x"},
        {"overtime", {false, true}, "E加班,F假日"},
        {"early", {false, false, false, true}, "C早退"},
        {"absent", {false, false, false, false, true}, "D缺勤"},
    };
    const Member& m = detailMember();
    // Runs the filter's own condition in a plain statement sorted by name and joins the names
    // found, so one text comparison checks both which rows match and that no other row does.
    auto names = [&](const Where& w) {
        db::Query q(d.conn());
        QStringList out;
        if (!run(q, "SELECT WR_Pername FROM FC_WorkRecord WHERE " + w.sql() + " ORDER BY WR_Pername", w))
            ADD_FAILURE() << q.lastError().toStdString();
        for (; !q.eof(); q.next()) out << q.fieldText("WR_Pername");
        return out.join(',');
    };
    for (const StateRow& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(names(detailWhere(QDate(2025, 1, 1), QDate(2025, 1, 1), "", r.boxes)), QString(r.expect));
    }
    // As a wildcard the percent sign would match every named row; taken literally it matches the
    // one name containing it.
    EXPECT_EQ(names(detailWhere(QDate(2025, 1, 1), QDate(2025, 1, 1), "%", {})), "G50%_x");
    EXPECT_EQ(names(detailWhere(QDate(2025, 1, 1), QDate(2025, 1, 1), "0%_", {})), "G50%_x");
    // An unescaped underscore would match any single character and so every name here.
    EXPECT_EQ(names(detailWhere(QDate(2025, 1, 1), QDate(2025, 1, 1), "_", {})), "G50%_x");
    // No name contains this text, so the row is found by its person code: the search text covers
    // both columns.
    EXPECT_EQ(names(detailWhere(QDate(2025, 1, 1), QDate(2025, 1, 1), "C3", {})), "C早退");
    // The text travels as a bound value, so the quote and the rest are merely characters to look
    // for, and no row has them.
    EXPECT_EQ(names(detailWhere(QDate(2025, 1, 1), QDate(2025, 1, 1), "' OR 1=1 --", {})), "");
    EXPECT_EQ(names(detailWhere(QDate(2025, 1, 2), QDate(2025, 1, 3), "", {})), "");
    // The tree's range filter finds the row without a name.
    Where node;
    // Stands for the condition a tree node supplies. All eight rows have this address, so the
    // result of 8 means the seven named rows and the nameless one.
    node.add("WR_Address1 = ?", {"一号楼"});
    const Where tw = rangeWhere("WR_Time", QDate(2025, 1, 1), QDate(2025, 1, 1), node);
    db::Query q(d.conn());
    ASSERT_TRUE(run(q, countSql(m, tw), tw)) << q.lastError().toStdString();
    EXPECT_EQ(q.field("C").toInt(), 8);
}

// The lambda puts the engine's name into each test name, so a failure tells which engine it came
// from.
INSTANTIATE_TEST_SUITE_P(Engines, ReportFrameDb, testing::ValuesIn(schedule_test::kBackends),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
