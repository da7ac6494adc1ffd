// The scratch tables on SQLite and MariaDB: the day cells of the three
// person sheets, the grouping by person and month, the department sheet,
// the per-person totals, refused inserts, days outside 1..31, the run's one
// transaction and the lease that keeps two runs apart.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "attendance/reports/report_runs.h"
#include "attendance/reports/report_sheets.h"
#include "attendance/reports/tests/report_rows.h"
#include "testing/dbkit.h"

using namespace reports;
using reports_test::PersonDay;
using schedule_test::Backend;

namespace {

// These helpers work on plain values, so this test needs no database and runs once, outside the
// per-engine suite below.
TEST(ReportSheets, DayCells) {
    struct Slot {
        const char* name;
        QVariant key;
        int slot;
    };
    // A slot of 1 to 31 names a day column. 0 means an eight-digit key whose last two digits are
    // no such day, as in 20201100 or 20201132. -1 means the value is no day key at all: text, a
    // six-digit number or null. The sheet tests below count rows with keys like 20201135 as
    // skipped days.
    const Slot slotRows[] = {{"first", 20201101, 1},  {"fifth", 20201105, 5},   {"thirtyFirst", 20201231, 31},
                          {"zero", 20201100, 0},   {"thirtyTwo", 20201132, 0}, {"ninetyNine", 20201199, 0},
                          {"text", "2020-11-05", -1}, {"short", 202011, -1}, {"null", QVariant(), -1}};
    for (const Slot& s : slotRows) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(daySlot(s.key), s.slot);
    }
    struct Times {
        const char *name, *in, *out, *cell;
    };
    // The cell keeps only the time of day. The tilde stays when one side is missing, so
    // "08:58:02~" reads as a sign-in without a sign-out and "~18:01:30" as the reverse. With both
    // sides empty the cell is empty too, without a lone tilde.
    const Times times[] = {{"both", "2020-11-05 08:58:02", "2020-11-05 18:01:30", "08:58:02~18:01:30"},
                           {"inOnly", "2020-11-05 08:58:02", "", "08:58:02~"},
                           {"outOnly", "", "2020-11-05 18:01:30", "~18:01:30"},
                           {"none", "", "", ""}};
    for (const Times& t : times) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(timesCell(t.in, t.out), QString::fromUtf8(t.cell));
    }
    struct Symbol {
        const char* name;
        QVariant holiday, hours, delay, early, absent;
        const char* cell;
    };
    const QVariant none;
    // On a holiday row (flag 1) the hours alone decide: 0.5 gives X, 0.6 gives √, no hours give X,
    // and a late mark is ignored. On a work day the hours play no part, and late, early or absent
    // each turn √ into X. A row of nulls counts as a work day without marks. A holiday flag of 2
    // is also judged by the marks: 5.0 hours with an early mark still gives X.
    const Symbol symbols[] = {{"holidayHalfHour", 1, 0.5, 0, 0, 0, "X"},      {"holiday06", 1, 0.6, 0, 0, 0, "√"},
                              {"holiday25", 1, 2.5, 0, 0, 0, "√"},           {"holiday15", 1, 1.5, 0, 0, 0, "√"},
                              {"holidayNone", 1, none, 0, 0, 0, "X"},        {"holidayLateStillOk", 1, 3.0, 1, 0, 0, "√"},
                              {"workNormal", 0, 0.0, 0, 0, 0, "√"},          {"workLate", 0, 0.0, 1, 0, 0, "X"},
                              {"workEarly", 0, 0.0, 0, 1, 0, "X"},           {"workAbsent", 0, 0.0, 0, 0, 1, "X"},
                              {"emptyValues", none, none, none, none, none, "√"}, {"flagTwo", 2, 5.0, 0, 1, 0, "X"}};
    for (const Symbol& s : symbols) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(symbolCell(s.holiday, s.hours, s.delay, s.early, s.absent), QString::fromUtf8(s.cell));
    }
    struct Hours {
        const char* name;
        QVariant v;
        const char* cell;
    };
    // Trailing zeros are dropped, also from text: "8.00" becomes "8", while 7.25 keeps both
    // decimals. Zero hours print "0" and a missing value prints nothing, so the sheet tells a day
    // with no hours from a day without a record.
    const Hours hours[] = {{"eight", 8.0, "8"},      {"half", 7.5, "7.5"},  {"quarter", 7.25, "7.25"},
                           {"zero", 0.0, "0"},       {"null", none, ""},    {"text", QString("8.00"), "8"},
                           {"emptyText", QString(""), ""}};
    for (const Hours& h : hours) {
        SCOPED_TRACE(h.name);
        EXPECT_EQ(hoursCell(h.v), QString::fromUtf8(h.cell));
    }
    // The day of the given date does not matter: the 15th still gives the key of the 1st.
    EXPECT_EQ(monthStartKey(QDate(2020, 11, 15)), 20201101);
    EXPECT_EQ(monthEndKey(QDate(2020, 12, 1)), 20201231);
    // The end key is day 31 for February too. It serves as the upper bound of a number range, not
    // as a date, and no real February key lies above 20210231.
    EXPECT_EQ(monthEndKey(QDate(2021, 2, 1)), 20210231);
}

// The parameter is the only thing the tests share. Each one opens its own database for that engine
// and seeds it itself, so no test relies on rows another one left.
class Sheets : public testing::TestWithParam<Backend> {};

// Persons of November and December 2020 and February 2021.
void seedPersons(schedule_test::Db& d) {
    PersonDay a;  // 张三 P1: day 5 with a period-1 sign-in and a period-2 sign-out; late on day 6
    a.in[0] = "2020-11-05 08:58:02";
    a.out[1] = "2020-11-05 18:01:30";
    a.overtime = 1;
    a.overtimeHours = 1.25;
    reports_test::addPersonDay(d, a);
    // The same object is changed and added again, so each field not set here keeps its value from
    // the day before.
    a.day = 20201106;
    a.in[0] = "2020-11-06 09:10:00";
    a.out[0] = "2020-11-06 17:00:00";
    // Without this, the period-2 sign-out of day 5 would be carried into day 6.
    a.out[1].clear();
    a.hours = 7.5;
    a.delay = 1;
    a.overtime = 0;
    a.overtimeHours = 0.333;
    reports_test::addPersonDay(d, a);
    // The times keep their November 6 date on purpose of the carried fields, yet the sheet test
    // finds them under December 1: the slot comes from the day key, and the text gives only the
    // time of day.
    a.day = 20201201;
    a.hours = 8;
    a.delay = 0;
    reports_test::addPersonDay(d, a);
    PersonDay b;  // another person with the same code
    b.person = 2;
    b.name = "李四";
    b.address = "二部";
    b.hours = 4;
    reports_test::addPersonDay(d, b);
    PersonDay c;  // two persons without a code, one without a name
    c.person = 3;
    c.code = "";
    c.name = "";
    c.day = 20201107;
    reports_test::addPersonDay(d, c);
    c.person = 4;
    // The quotes in this name and department would break a statement that pasted them into its
    // text, so these rows arrive intact only if the values are bound or escaped.
    c.name = "王'五";
    c.address = "O'Brien部";
    c.day = 20201108;
    reports_test::addPersonDay(d, c);
    PersonDay h;  // holidays: 0.5, 0.6 and 2.5 hours of holiday work
    h.person = 5;
    h.code = "H1";
    h.name = "赵六";
    h.isHoliday = 1;
    int day = 20201110;
    // The three values fall on days 10, 11 and 12. They straddle the limit of the symbol sheet (X,
    // √, √) and add up to 3.6 hours and 0.3 days in the totals of the month.
    for (double hh : {0.5, 0.6, 2.5}) {
        h.day = day++;
        h.holidayHours = hh;
        h.holidayDays = 0.1;
        h.holidayNum = 1;
        reports_test::addPersonDay(d, h);
    }
    PersonDay f;  // February of a common year
    f.person = 6;
    f.code = "F1";
    f.name = "孙七";
    for (int dd : {20210227, 20210228}) {
        f.day = dd;
        reports_test::addPersonDay(d, f);
    }
}

// The default range spans all seeded months. Both ends are compared as numbers, so 20210231 is a
// valid bound. Without a percents vector the progress calls are accepted and dropped.
RunResult build(schedule_test::Db& d, SheetKind k, int from = 20201101, int to = 20210231,
                std::vector<int>* percents = nullptr) {
    return rebuildMonthSheet(d.conn(), k, keyRangeWhere("WR_Time", from, to), [percents](int p) {
        if (percents) percents->push_back(p);
    });
}

// A column name cannot be bound as a parameter, so it is put into the text, while name and month
// are bound. A NULL column comes back as an empty string, so an expected "" covers both NULL and
// empty text.
QString cell(schedule_test::Db& d, const QString& column, const QString& name, const QString& month) {
    return d.value(QString("SELECT %1 FROM FC_MonthTotal WHERE MT_PerName = ? AND MT_Month = ?").arg(column),
                   {name, month})
        .toString();
}

TEST_P(Sheets, PersonSheetCells) {
    SCHEDULE_DB(d, GetParam());
    seedPersons(d);
    struct Cell {
        SheetKind kind;
        const char *name, *month, *column, *value;
    };
    // In MT_IOTime5_2 the first number is the day and the second the period. Several rows expect
    // "" to show that the times sheet leaves the MT_Day columns empty, that the symbol sheet
    // leaves the MT_IOTime columns empty, and that days without a record stay blank.
    const Cell cells[] = {
        {SheetKind::Times, "张三", "2020-11", "MT_IOTime5_1", "08:58:02~"},
        {SheetKind::Times, "张三", "2020-11", "MT_IOTime5_2", "~18:01:30"},
        {SheetKind::Times, "张三", "2020-11", "MT_IOTime5_3", ""},
        {SheetKind::Times, "张三", "2020-11", "MT_IOTime6_1", "09:10:00~17:00:00"},
        {SheetKind::Times, "张三", "2020-11", "MT_Day5", ""},
        {SheetKind::Times, "张三", "2020-12", "MT_IOTime1_1", "09:10:00~17:00:00"},
        {SheetKind::Symbols, "张三", "2020-11", "MT_Day5", "√"},
        {SheetKind::Symbols, "张三", "2020-11", "MT_Day6", "X"},
        {SheetKind::Symbols, "张三", "2020-11", "MT_Day7", ""},
        {SheetKind::Symbols, "张三", "2020-11", "MT_IOTime5_1", ""},
        {SheetKind::Symbols, "赵六", "2020-11", "MT_Day10", "X"},
        {SheetKind::Symbols, "赵六", "2020-11", "MT_Day11", "√"},
        {SheetKind::Symbols, "赵六", "2020-11", "MT_Day12", "√"},
        {SheetKind::Hours, "张三", "2020-11", "MT_Day5", "8"},
        {SheetKind::Hours, "张三", "2020-11", "MT_Day6", "7.5"},
        {SheetKind::Hours, "李四", "2020-11", "MT_Day5", "4"},
        {SheetKind::Hours, "孙七", "2021-02", "MT_Day28", "8"},
        {SheetKind::Hours, "孙七", "2021-02", "MT_Day29", ""},
        {SheetKind::Hours, "孙七", "2021-02", "MT_Day30", ""},
        {SheetKind::Hours, "孙七", "2021-02", "MT_Day31", ""},
        {SheetKind::Hours, "王'五", "2020-11", "MT_Address", "O'Brien部"},
        {SheetKind::Hours, "", "2020-11", "MT_Day7", "8"},
    };
    // The three sheets share one table. The count stays at 7 after each pass, so a run has to
    // clear what the previous sheet left before it fills in its own rows.
    for (SheetKind k : {SheetKind::Times, SheetKind::Symbols, SheetKind::Hours}) {
        std::vector<int> percents;
        const RunResult r = build(d, k, 20201101, 20210231, &percents);
        SCOPED_TRACE(static_cast<int>(k));
        EXPECT_EQ(r.status, RunResult::Completed);
        EXPECT_EQ(r.failedInserts, 0);
        // 张三 twice (two months), 李四 with the same code, the two without a
        // code, 赵六 and 孙七: grouped by person and month, never by code.
        EXPECT_EQ(r.rowsWritten, 7);
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_MonthTotal"), 7);
        // 张三 in November, 张三 in December and 李四 all carry the code P1. Grouping by code would
        // merge 李四 into 张三's November row and give 2.
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_MonthTotal WHERE MT_PerCode = 'P1'"), 3);
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_MonthTotal WHERE MT_Check <> 0"), 0);
        // Progress per cent of 11 source rows, each value once, ending at 100.
        ASSERT_FALSE(percents.empty());
        // The first of 11 rows gives 100 / 11, cut down to 9.
        EXPECT_EQ(percents.front(), 9);
        EXPECT_EQ(percents.back(), 100);
        EXPECT_TRUE(std::adjacent_find(percents.begin(), percents.end()) == percents.end());
        for (const Cell& c : cells) {
            if (c.kind != k) continue;
            SCOPED_TRACE(std::string(c.name) + " " + c.month + " " + c.column);
            EXPECT_EQ(cell(d, c.column, c.name, c.month), QString::fromUtf8(c.value));
        }
        // Sums on every sheet, rounded to two decimals.
        EXPECT_DOUBLE_EQ(d.value("SELECT MT_WorkHour FROM FC_MonthTotal WHERE MT_PerName = '张三' AND MT_Month = '2020-11'")
                             .toDouble(),
                         15.5);
        // 1.25 + 0.333 = 1.583, stored as 1.58. The rounding applies to the sum.
        EXPECT_DOUBLE_EQ(d.value("SELECT MT_OvertimeHour FROM FC_MonthTotal WHERE MT_PerName = '张三' AND MT_Month = '2020-11'")
                             .toDouble(),
                         1.58);
        EXPECT_EQ(d.count("SELECT MT_OvertimeNum FROM FC_MonthTotal WHERE MT_PerName = '张三' AND MT_Month = '2020-11'"), 1);
        EXPECT_DOUBLE_EQ(d.value("SELECT MT_HolidayWorkHour FROM FC_MonthTotal WHERE MT_PerName = '赵六'").toDouble(), 3.6);
        EXPECT_DOUBLE_EQ(d.value("SELECT MT_HolidayWorkDay FROM FC_MonthTotal WHERE MT_PerName = '赵六'").toDouble(), 0.3);
        EXPECT_EQ(d.count("SELECT MT_HolidayWorkNum FROM FC_MonthTotal WHERE MT_PerName = '赵六'"), 3);
        EXPECT_DOUBLE_EQ(d.value("SELECT MT_Workday FROM FC_MonthTotal WHERE MT_PerName = '孙七'").toDouble(), 2.0);
        EXPECT_EQ(cell(d, "MT_Month", "孙七", "2021-02"), "2021-02");
    }
    // A name filter and a range without rows.
    Where w = keyRangeWhere("WR_Time", 20201101, 20201131);
    // One character is enough to find 李四, so the filter matches part of a name. Only that person's
    // November row is left.
    addNameOrCode(w, "WR_PerCodeID", "WR_Pername", "李");
    EXPECT_EQ(rebuildMonthSheet(d.conn(), SheetKind::Hours, w, {}).rowsWritten, 1);
    // A run that finds no source rows reports Empty but still clears the table, so the rows of the
    // run before are not left behind as if they were its result.
    EXPECT_EQ(build(d, SheetKind::Hours, 20190101, 20190131).status, RunResult::Empty);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_MonthTotal"), 0);
}

TEST_P(Sheets, RefusedRowsAreCountedAndDaysOutsideTheMonthSkipped) {
    SCHEDULE_DB(d, GetParam());
    seedPersons(d);
    // A day key no real date has: the row is left out whole.
    PersonDay odd;
    odd.person = 9;
    odd.code = "Z9";
    odd.name = "钱九";
    // As a number, 20201135 lies inside the range 20201101 to 20210231, so the query returns the
    // row. It is the day slot of 0 that keeps it out of the sheet.
    odd.day = 20201135;
    odd.in[0] = "2020-11-10 08:00:00";
    reports_test::addPersonDay(d, odd);
    odd.day = 20201110;
    odd.hours = 3;
    reports_test::addPersonDay(d, odd);
    // The database refuses one person's row.
    reports_test::refuseRowsNamed(d, "FC_MonthTotal", "MT_PerName", "李四");
    for (SheetKind k : {SheetKind::Times, SheetKind::Symbols, SheetKind::Hours}) {
        SCOPED_TRACE(static_cast<int>(k));
        const RunResult r = build(d, k);
        EXPECT_EQ(r.status, RunResult::Completed);
        // On the month sheets a refused insert is counted and its text kept, and the run goes on
        // to Completed. The totals run at the end of the Totals test instead fails as a whole.
        EXPECT_EQ(r.failedInserts, 1);
        EXPECT_TRUE(r.error.contains("refused by test")) << r.error.toStdString();
        EXPECT_EQ(r.skippedDays, 1);
        EXPECT_EQ(r.rowsWritten, 7);  // 8 rows less the refused one
        // The rows of the run are committed, the refused one is missing.
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_MonthTotal"), 7);
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_MonthTotal WHERE MT_PerName = '李四'"), 0);
        // The odd day went into no slot and no sum.
        EXPECT_DOUBLE_EQ(d.value("SELECT MT_WorkHour FROM FC_MonthTotal WHERE MT_PerName = '钱九'").toDouble(), 3.0);
        // Builds a sum of 62 terms, one for each day's MT_Day column and first-period time column,
        // each 1 if the cell is filled. A NULL cell falls to ELSE and counts 0. The result must be
        // 1 on each sheet: MT_Day10 or MT_IOTime10_1, depending on the kind.
        QStringList filled;
        for (int day = 1; day <= 31; ++day)
            for (const QString& c : {QString("MT_Day%1").arg(day), QString("MT_IOTime%1_1").arg(day)})
                filled << QString("(CASE WHEN %1 <> '' THEN 1 ELSE 0 END)").arg(c);
        EXPECT_EQ(d.count("SELECT " + filled.join(" + ") + " FROM FC_MonthTotal WHERE MT_PerName = '钱九'"), 1);
    }
    // Each skipped day is logged.
    QFile log(QString::fromStdString(d.folder().str()) + "LOG/" + QDate::currentDate().toString("yyyyMMdd") +
              "/ErrorCW.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // One skipped row in each of the three runs makes three entries with its key.
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count("20201135"), 3);
}

TEST_P(Sheets, DepartmentSheet) {
    SCHEDULE_DB(d, GetParam());
    // The last argument is the head count that the day cell shows.
    reports_test::addDepartmentDay(d, "研发部", 20201102, 5, 3);
    reports_test::addDepartmentDay(d, "研发部", 20201105, 5, 0);
    reports_test::addDepartmentDay(d, "研发部", 20201201, 5, 4);
    reports_test::addDepartmentDay(d, "研发部", 20201201, 5, 2);  // the same day twice: the later count stands
    reports_test::addDepartmentDay(d, "O'Neil部", 20201103, 2, 2);
    reports_test::addDepartmentDay(d, "市场部", 20210301, 2, 2);  // outside the range
    reports_test::addDepartmentDay(d, "研发部", 20201133, 1, 1);  // no such day: left out
    const RunResult r = rebuildDepartmentMonth(d.conn(), keyRangeWhere("DWR_Time", 20201101, 20201231), {});
    EXPECT_EQ(r.status, RunResult::Completed);
    // The three rows are 研发部 in November, 研发部 in December and O'Neil部 in November.
    EXPECT_EQ(r.rowsWritten, 3);
    EXPECT_EQ(r.skippedDays, 1);
    struct Row {
        const char *department, *month, *column, *value;
    };
    // A count of 0 is written as "0", while a day without a record stays empty. MT_PerNum adds up
    // the source rows, not the cells: December 1 shows 2, the later count, but the sum is 4 + 2 =
    // 6. For November it is 3 + 0 = 3, without the 1 of the skipped day 33.
    const Row rows[] = {{"研发部", "2020-11", "MT_Day2", "3"},   {"研发部", "2020-11", "MT_Day5", "0"},
                        {"研发部", "2020-11", "MT_Day3", ""},    {"研发部", "2020-11", "MT_PerNum", "3"},
                        {"研发部", "2020-12", "MT_Day1", "2"},   {"研发部", "2020-12", "MT_PerNum", "6"},
                        {"O'Neil部", "2020-11", "MT_Day3", "2"}, {"O'Neil部", "2020-11", "MT_PerName", ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.department) + row.month + row.column);
        EXPECT_EQ(d.value(QString("SELECT %1 FROM FC_MonthTotal WHERE MT_Address = ? AND MT_Month = ?").arg(row.column),
                          {QString::fromUtf8(row.department), QString::fromUtf8(row.month)})
                      .toString(),
                  QString::fromUtf8(row.value));
    }
    EXPECT_EQ(rebuildDepartmentMonth(d.conn(), keyRangeWhere("DWR_Time", 20190101, 20190131), {}).status,
              RunResult::Empty);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_MonthTotal"), 0);
}

TEST_P(Sheets, Totals) {
    SCHEDULE_DB(d, GetParam());
    PersonDay p;  // 8, 8 and 4 hours in November
    p.code = "A1";
    p.name = "张三";
    p.delay = 1;
    p.delayMinutes = 7;
    // Three additions of 1.1 in binary floating point end just above 3.3, so the stored text is
    // exact only if the sum is rounded first.
    p.days = 1.1;  // three of them: 3.3, stored so, not 3.3000000000000003
    for (auto [day, hours] : {std::pair{20201103, 8.0}, {20201104, 8.0}, {20201105, 4.0}}) {
        p.day = day;
        p.hours = hours;
        reports_test::addPersonDay(d, p);
    }
    p.day = 20201201;  // outside the range
    reports_test::addPersonDay(d, p);
    PersonDay moved;  // a move: two departments in the range
    moved.person = 2;
    moved.code = "B2";
    moved.name = "李四";
    moved.address = "一部";
    moved.day = 20201102;
    reports_test::addPersonDay(d, moved);
    moved.address = "二部";
    moved.day = 20201120;
    moved.hours = 6;
    reports_test::addPersonDay(d, moved);
    // The range is given twice: the number keys limit the days that are summed, and the two date
    // texts show up in the start and end columns of each row.
    const TotalsRange range{20201101, 20201130, "2020-11-01", "2020-11-30"};
    struct Case {
        const char* name;
        Where selection;
        int rows;
    };
    Where byName = keyRangeWhere("WR_Time", 20201101, 20201130);
    addNameOrCode(byName, "WR_PerCodeID", "WR_Pername", "李");
    Where node;
    node.add("WR_Address1 = ?", {QString("二部")});
    // The selection decides which persons and departments get a row, one for each pair. The full
    // range gives 张三 once and 李四 twice, as 李四 moved from 一部 to 二部. The department case leaves one
    // of these two, and the reversed bounds match nothing.
    const Case cases[] = {{"range", keyRangeWhere("WR_Time", 20201101, 20201130), 3},
                          {"name", byName, 2},
                          {"department", keyRangeWhere("WR_Time", 20201101, 20201130, node), 1},
                          {"reversed", keyRangeWhere("WR_Time", 20201130, 20201101), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = rebuildTotals(d.conn(), c.selection, range, {}, 0);
        EXPECT_EQ(r.status, c.rows ? RunResult::Completed : RunResult::Empty);
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkRecordTotal"), c.rows);
        // Each row sums every day row of its person in the range.
        for (const std::vector<QString>& row : std::vector<std::vector<QString>>{
                 {"张三", "20"}, {"李四", "14"}}) {
            // MIN reads the smaller of 李四's two rows. Both carry the person's whole 8 + 6 = 14
            // hours, even in the department case, where only the 6-hour day matches the selection.
            // If the selection leaves a person out, MIN over no rows is NULL and the check is
            // passed over.
            const QVariant v = d.value("SELECT MIN(WRT_WorkHour) FROM FC_WorkRecordTotal WHERE WRT_Pername = ?", {row[0]});
            if (!v.isNull()) {
                EXPECT_DOUBLE_EQ(v.toDouble(), row[1].toDouble());
            }
        }
    }
    // The reversed case left the table empty, so the full range is built again for the checks
    // below.
    rebuildTotals(d.conn(), keyRangeWhere("WR_Time", 20201101, 20201130), range, {}, 0);
    const std::vector<QString> zhang = d.texts(
        "SELECT WRT_PerCodeID, WRT_Address1, WRT_Address2, WRT_STime, WRT_ETime, WRT_IsWorkDay, WRT_Workday, "
        "WRT_DelayNum, WRT_DelayMinute, WRT_Check FROM FC_WorkRecordTotal WHERE WRT_Pername = '张三'");
    ASSERT_EQ(zhang.size(), 1u);
    // Each row arrives as one text with its columns joined by semicolons.
    const QStringList z = zhang[0].split(';');
    EXPECT_EQ(z.mid(0, 5).join(';'), "A1;一部;职员;2020-11-01;2020-11-30");
    // Most figures are compared as numbers, so the way an engine prints them does not matter. The
    // 3.3 in the next line is compared as text, because there the exact stored form is the point.
    EXPECT_DOUBLE_EQ(z[5].toDouble(), 3.0);
    EXPECT_EQ(z[6], "3.3");
    EXPECT_EQ(z[7].toInt(), 3);
    // Three late days of 7 minutes each.
    EXPECT_EQ(z[8].toInt(), 21);
    EXPECT_EQ(z[9].toInt(), 0);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkRecordTotal WHERE WRT_Pername = '李四'"), 2);
    // A refused insert stops the run, and the table is as it was before it.
    const QString all = "SELECT WRT_Pername, WRT_Address1, WRT_WorkHour FROM FC_WorkRecordTotal ORDER BY WRT_Pername, "
                        "WRT_Address1";
    const std::vector<QString> before = d.texts(all);
    ASSERT_EQ(before.size(), 3u);
    reports_test::refuseRowsNamed(d, "FC_WorkRecordTotal", "WRT_Pername", "张三");
    const RunResult r = rebuildTotals(d.conn(), keyRangeWhere("WR_Time", 20201101, 20201130), range, {}, 0);
    EXPECT_EQ(r.status, RunResult::Failed);
    EXPECT_TRUE(r.error.contains("refused by test"));
    // The run clears the table before it inserts, so getting the old three rows back shows that
    // the clearing and the inserts share one transaction and are rolled back together.
    EXPECT_EQ(d.texts(all), before);
}

TEST_P(Sheets, OneLeasePerTable) {
    SCHEDULE_DB(d, GetParam());
    const db::ConnectionSpec spec = d.conn().spec();
    QString why;
    {
        // A lease lasts as long as the object that holds it. The inner block ends both leases, and
        // the check after it relies on that.
        auto first = ScratchLease::take(spec, "FC_MonthTotal", &why);
        ASSERT_TRUE(first) << why.toStdString();
        EXPECT_TRUE(ScratchLease::heldHere("FC_MonthTotal"));
        // A second take within the same process is refused too, on SQLite as well, where there is
        // no server lock to ask.
        EXPECT_FALSE(ScratchLease::take(spec, "FC_MonthTotal", &why));
        EXPECT_EQ(why, kScratchBusy);
        // The lease is per table, so a run on the totals does not have to wait for one on the
        // month sheet.
        auto other = ScratchLease::take(spec, "FC_WorkRecordTotal", &why);
        EXPECT_TRUE(other);
        if (GetParam() == Backend::MariaDb) {  // the server lock is seen by every workstation
            // IS_USED_LOCK gives the id of the connection holding the lock, or NULL if it is free.
            EXPECT_EQ(d.count("SELECT IS_USED_LOCK(?) IS NOT NULL", {scratchLockName(spec, "FC_MonthTotal")}), 1);
        }
    }
    EXPECT_FALSE(ScratchLease::heldHere("FC_MonthTotal"));
    // The rest depends on the server's named locks, so on SQLite the test ends here.
    if (GetParam() != Backend::MariaDb) return;
    // Another workstation holds the table: refused until it lets go.
    ASSERT_EQ(d.count("SELECT GET_LOCK(?, 0)", {scratchLockName(spec, "FC_MonthTotal")}), 1);
    // A named lock belongs to the session that took it, so the test's own connection can play the
    // other workstation.
    EXPECT_FALSE(ScratchLease::take(spec, "FC_MonthTotal", &why));
    EXPECT_EQ(why, kScratchBusy);
    // A refused take must leave no mark in this process, or the table would look held here after
    // the other side lets go.
    EXPECT_FALSE(ScratchLease::heldHere("FC_MonthTotal"));
    d.count("SELECT RELEASE_LOCK(?)", {scratchLockName(spec, "FC_MonthTotal")});
    // With the server lock released, the same call succeeds. This lease is a temporary and ends
    // with the statement.
    EXPECT_TRUE(ScratchLease::take(spec, "FC_MonthTotal", &why));
}

// Runs each Sheets test once per engine and puts the engine's name in the test name, so a failure
// shows which database it came from.
INSTANTIATE_TEST_SUITE_P(Engines, Sheets, testing::ValuesIn(schedule_test::kBackends),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
