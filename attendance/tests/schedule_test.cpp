// Schedule day rows: day keys, cycle splitting, the row writers, laying a
// cycle over a range, clearing cycles and the schedule-end fields, on
// SQLite and MariaDB.
#include <gtest/gtest.h>

#include "attendance/schedule.h"
#include "attendance/tests/schedule_fixture.h"

using namespace attendance;
using schedule_test::Backend;

namespace {

// Days are whole numbers in year, month, day order, so 20240229 is 29 February 2024 and a plain
// comparison sorts them by date.
struct DayRow {
    const char* name;
    int key, next, prev;
};
// Pairs of rows sit on both sides of a month or year end. 1900 has no 29 February because it
// divides by 100 but not by 400, while 2000 does have one.
constexpr DayRow kDays[] = {
    {"yearEnd2023", 20231231, 20240101, 20231230},
    {"newYear2024", 20240101, 20240102, 20231231},
    {"leapFeb28", 20240228, 20240229, 20240227},
    {"leapFeb29", 20240229, 20240301, 20240228},
    {"leapMar1", 20240301, 20240302, 20240229},
    {"commonFeb28", 20230228, 20230301, 20230227},
    {"commonMar1", 20230301, 20230302, 20230228},
    {"centuryFeb1900", 19000228, 19000301, 19000227},
    {"centuryMar1900", 19000301, 19000302, 19000228},
    {"feb2000", 20000228, 20000229, 20000227},
    {"mar2000", 20000301, 20000302, 20000229},
    {"april30", 20230430, 20230501, 20230429},
    {"may1", 20230501, 20230502, 20230430},
};

TEST(DayKeys, NextAndPreviousOverMonthAndYearEnds) {
    for (const DayRow& r : kDays) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(NextDayInt(r.key), r.next);
        EXPECT_EQ(PrevDayInt(r.key), r.prev);
    }
}

TEST(DayKeys, MonthDayCount) {
    struct Row {
        int year, month, days;
    };
    // The last two rows pin the result for months outside 1 to 12: 13 and 0 both give 31 instead
    // of an error.
    constexpr Row rows[] = {{1900, 2, 28}, {2000, 2, 29}, {2023, 2, 28}, {2024, 2, 29}, {2024, 1, 31}, {2024, 4, 30},
                            {2024, 6, 30}, {2024, 9, 30}, {2024, 11, 30}, {2024, 12, 31}, {2024, 13, 31}, {2024, 0, 31}};
    for (const Row& r : rows) EXPECT_EQ(MonthDayCount(r.year, r.month), r.days) << r.year << "-" << r.month;
    EXPECT_EQ(dayKeyText(20240229), "2024-02-29");
    EXPECT_EQ(dayKeyText(19000101), "1900-01-01");
}

TEST(CycleWork, SplitsAtSemicolonsAndBlanks) {
    struct Row {
        const char* work;
        QStringList entries;
    };
    // An empty text gives no entries at all, but the gap in "A;;B" stays as an empty entry, so
    // later entries keep their position in the cycle. A blank separates just as a semicolon does.
    const Row rows[] = {{"", {}},
                        {"A", {"A"}},
                        {"A;B;B", {"A", "B", "B"}},
                        {"A;;B", {"A", "", "B"}},
                        {"A B;C", {"A", "B", "C"}},
                        {"早;晚", {"早", "晚"}}};
    for (const Row& r : rows) EXPECT_EQ(splitCycleWork(QString::fromUtf8(r.work)), r.entries) << r.work;
}

// Each TEST_P below runs once per backend, and each run builds its own database through
// SCHEDULE_DB.
class Schedule : public testing::TestWithParam<Backend> {};

// Position 1 counts from zero, so "A;B;C" starts at B. The four days from 28 February to 2 March
// 2024 then get B, C, A, B, wrapping after C and passing through the 29th.
TEST_P(Schedule, LayCycleRangeFromThePositionOverLeapFebruary) {
    SCHEDULE_DB(d, GetParam());
    d.addCycle("ABC", "A;B;C");
    const int os = d.addDepartment("O'Neil", 1, 0);
    struct Case {
        const char* name;
        bool rowBefore;
        int firstFlag;
    };
    // The first day is flagged 1 only when the owner has no row on the day before. With a row on
    // the 27th the new days continue a schedule, and the flag is 0.
    for (const Case& k : {Case{"noRowOnThe27th", false, 1}, Case{"rowOnThe27th", true, 0}}) {
        SCOPED_TRACE(k.name);
        // Both cases share one database, so the first case's rows must go or the second would find
        // its days already filled.
        d.exec("DELETE FROM FC_WorkTime");
        if (k.rowBefore) SaveShiftDay(d.conn(), departmentVariant(), "O'Neil", "", "X", os, "2024-02-27", 20240227);
        std::vector<int> progress;
        const LayResult r = LayCycleRange(d.conn(), departmentVariant(), OwnerKind::Department, "O'Neil", 0,
                                          20240228, 20240302, "ABC", 1, [&](int n) { progress.push_back(n); });
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.cycleFound);
        EXPECT_EQ(r.daysWritten, 4);
        // The callback runs once per day with a count that starts at 0, so the last value is one
        // less than daysWritten.
        EXPECT_EQ(progress, (std::vector<int>{0, 1, 2, 3}));
        // The date limit leaves out the row that the second case puts on the 27th. The id column
        // must hold the department's own id, although the call passes 0 after the name.
        const std::vector<QString> rows = d.texts(
            "SELECT WT_Name, WT_WorkName, WT_Time, WT_STime, WT_IsFirstTime, WT_PerAuToID, WT_TypeNum, WT_IsMark "
            "FROM FC_WorkTime WHERE WT_Time >= 20240228 ORDER BY WT_Time");
        const QString id = QString::number(os);
        const std::vector<QString> want = {
            "O'Neil;B;20240228;2024-02-28;" + QString::number(k.firstFlag) + ";" + id + ";1;0",
            "O'Neil;C;20240229;2024-02-29;0;" + id + ";1;0", "O'Neil;A;20240301;2024-03-01;0;" + id + ";1;0",
            "O'Neil;B;20240302;2024-03-02;0;" + id + ";1;0"};
        EXPECT_EQ(rows, want);
    }
}

TEST_P(Schedule, MissingCycleWritesNothingAndUnknownDepartmentGetsMinusOne) {
    SCHEDULE_DB(d, GetParam());
    // No cycle is called "nosuch", so cycleFound is false and the table stays empty.
    LayResult r = LayCycleRange(d.conn(), departmentVariant(), OwnerKind::Department, "北区一栋", 0, 20240101,
                                20240110, "nosuch", 0);
    EXPECT_FALSE(r.cycleFound);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime"), 0);
    d.addCycle("AB", "A;B");
    // Three days over a cycle of two entries wrap round to A, B, A. No department row was added
    // for this name, so the stored id is -1, yet the days are still written.
    r = LayCycleRange(d.conn(), departmentVariant(), OwnerKind::Department, "北区一栋", 0, 20240101, 20240103, "AB", 0);
    EXPECT_EQ(r.daysWritten, 3);
    EXPECT_EQ(d.texts("SELECT WT_Name, WT_WorkName, WT_PerAuToID FROM FC_WorkTime ORDER BY WT_Time"),
              (std::vector<QString>{"北区一栋;A;-1", "北区一栋;B;-1", "北区一栋;A;-1"}));
}

// A day has one row per owner: the cycle shift is in WT_WorkName and the normal shift in
// WT_WorkName1. Writing one must leave the other as it was.
TEST_P(Schedule, NormalShiftAndCycleShiftShareTheRow) {
    SCHEDULE_DB(d, GetParam());
    const ScheduleVariant dep = departmentVariant();
    d.addCycle("C1", "A");
    LayCycleRange(d.conn(), dep, OwnerKind::Department, "Dept", 0, 20240105, 20240106, "C1", 0);
    EXPECT_FALSE(ReadShiftDay(d.conn(), "Dept", 20240104));
    EXPECT_TRUE(ReadShiftDay(d.conn(), "Dept", 20240105));
    // The 5th already has a cycle row, so N joins A there. The 4th has no row and gets a new one
    // with an empty cycle shift, while the 6th keeps only A.
    EXPECT_TRUE(SaveShiftDay(d.conn(), dep, "Dept", "", "N", 7, "2024-01-05", 20240105));
    EXPECT_TRUE(SaveShiftDay(d.conn(), dep, "Dept", "", "N", 7, "2024-01-04", 20240104));
    EXPECT_EQ(d.texts("SELECT WT_WorkName, WT_WorkName1 FROM FC_WorkTime WHERE WT_Name = ? ORDER BY WT_Time", {"Dept"}),
              (std::vector<QString>{";N", "A;N", "A;"}));
    EXPECT_EQ(d.value("SELECT WT_IsFirstTime FROM FC_WorkTime WHERE WT_Time = 20240104").toInt(), 0)
        << "not written: missing or the column's default";
    // Laying over a day with a normal shift keeps it; the group row keeps its first-day flag.
    d.exec("UPDATE FC_WorkTime SET WT_IsFirstTime = 1 WHERE WT_Time = 20240105");
    d.addCycle("C2", "B");
    LayCycleRange(d.conn(), dep, OwnerKind::Department, "Dept", 0, 20240104, 20240105, "C2", 0);
    // Both days already had rows, so B replaces the cycle shift, N stays and neither flag moves.
    // The 4th keeps 0 even though the 3rd has no row, which would give a newly written first day a
    // 1.
    EXPECT_EQ(d.texts("SELECT WT_WorkName, WT_WorkName1, COALESCE(WT_IsFirstTime, 0) FROM FC_WorkTime "
                      "WHERE WT_Time <= 20240105 ORDER BY WT_Time"),
              (std::vector<QString>{"B;N;0", "B;N;1"}));
    // The person page sets the flag on a found row.
    SaveCycleDay(d.conn(), personVariant(), "Dept", "C", "", 0, 7, "2024-01-05", 20240105);
    // The row held 1 until the person variant saved over it, so a 0 here shows that this variant
    // overwrites the flag on an existing row.
    EXPECT_EQ(d.count("SELECT WT_IsFirstTime FROM FC_WorkTime WHERE WT_Time = 20240105"), 0);
    EXPECT_TRUE(ShiftDayExists(d.conn(), "dept", 20240105)) << "owner keys compare without case";
    EXPECT_FALSE(ShiftDayExists(d.conn(), "Dept", 20240107));
}

// Three outcomes are covered. The 5th has both shifts, so its row stays with only A, and A is
// reported back. The 6th has only the normal shift, so its row is deleted. The 7th has no row, so
// found is false.
TEST_P(Schedule, DeleteShiftDayKeepsACycleShift) {
    SCHEDULE_DB(d, GetParam());
    const ScheduleVariant dep = departmentVariant();
    d.addCycle("C1", "A");
    LayCycleRange(d.conn(), dep, OwnerKind::Department, "D", 0, 20240105, 20240105, "C1", 0);
    SaveShiftDay(d.conn(), dep, "D", "", "N", 1, "2024-01-05", 20240105);
    SaveShiftDay(d.conn(), dep, "D", "", "N", 1, "2024-01-06", 20240106);
    DeletedDay r = DeleteShiftDay(d.conn(), "D", 20240105);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.keptCycleShift, "A");
    r = DeleteShiftDay(d.conn(), "D", 20240106);
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.keptCycleShift.isEmpty());
    EXPECT_FALSE(DeleteShiftDay(d.conn(), "D", 20240107).found);
    EXPECT_EQ(d.texts("SELECT WT_Time, WT_WorkName, WT_WorkName1 FROM FC_WorkTime"),
              (std::vector<QString>{"20240105;A;"}));
}

// The cut is at the 3rd. The 3rd and 5th hold only a cycle shift and disappear, the 4th loses A
// but keeps its row for N, and the 1st and 2nd lie before the cut and stay unchanged.
TEST_P(Schedule, ClearCyclesFromADay) {
    SCHEDULE_DB(d, GetParam());
    const ScheduleVariant dep = departmentVariant();
    d.addCycle("C1", "A");
    LayCycleRange(d.conn(), dep, OwnerKind::Department, "D", 0, 20240101, 20240105, "C1", 0);
    SaveShiftDay(d.conn(), dep, "D", "", "N", 1, "2024-01-04", 20240104);
    SaveShiftDay(d.conn(), dep, "D", "", "N", 1, "2024-01-02", 20240102);
    // This row belongs to another owner and lies before the cut, yet it is removed too: the
    // removal of rows with both shifts empty is not limited to the given owner or days.
    d.exec("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time) VALUES ('Other', '', '', 20230101)");
    // Leaves WT_WorkName1 out of the insert. The department variant keeps such a row, and the
    // person variant removes it.
    d.exec("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_Time) VALUES ('Other', '', 20230102)");
    EXPECT_TRUE(ClearCyclesFrom(d.conn(), dep, "D", 20240103));
    EXPECT_EQ(d.texts("SELECT WT_Name, WT_Time, WT_WorkName, WT_WorkName1 FROM FC_WorkTime ORDER BY WT_Name, WT_Time"),
              (std::vector<QString>{"D;20240101;A;", "D;20240102;A;N", "D;20240104;;N", "Other;20230102;;"}));
    // The person page's copy also removes rows whose normal shift is missing.
    EXPECT_TRUE(ClearCyclesFrom(d.conn(), personVariant(), "D", 20240103));
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime WHERE WT_Name = 'Other'"), 0);
    UpdateDepartmentScheduleEnd(d.conn(), "D", 20240101);
}

// The end fields must follow the greatest day among the owner's rows, and the flag tells whether
// that day is still today or later. Department, team, person and worker each have their own table
// and function for this.
TEST_P(Schedule, ScheduleEndFollowsTheLastRow) {
    SCHEDULE_DB(d, GetParam());
    d.addDepartment("O'Neil", 1, 0);
    d.addDepartment("北区一栋", 1, 0);
    d.exec("INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId, TI_Select) VALUES ('Rebar', 1, 0)");
    d.exec("INSERT INTO FC_person (Per_PersonId, Per_Name) VALUES ('p1', 'n')");
    d.exec("INSERT INTO FC_WorkerInfo (WI_Name) VALUES ('w')");
    const ScheduleVariant dep = departmentVariant();
    // The later day is saved first, so taking the most recently inserted row would give the wrong
    // end date.
    SaveShiftDay(d.conn(), dep, "O'Neil", "", "N", 1, "2024-03-10", 20240310);
    SaveShiftDay(d.conn(), dep, "O'Neil", "", "N", 1, "2024-03-01", 20240301);
    SaveShiftDay(d.conn(), dep, "NorthRebar", "", "N", 1, "2024-03-05", 20240305);
    SaveShiftDay(d.conn(), personVariant(), "p1", "", "N", 1, "2024-03-05", 20240305);
    // The worker's schedule key is the text "1", the id of the only worker row, and not the name
    // 'w'.
    SaveShiftDay(d.conn(), personVariant(), "1", "", "N", 1, "2024-03-04", 20240304);
    struct Case {
        const char* name;
        int today;
        int flag;
    };
    // The last day is 10 March. With today on the 5th or the 10th the flag is 1, so the last day
    // itself still counts, and on the 11th it turns 0. The stored date is the same in all three
    // cases.
    for (const Case& k : {Case{"future", 20240305, 1}, Case{"sameDay", 20240310, 1}, Case{"past", 20240311, 0}}) {
        SCOPED_TRACE(k.name);
        EXPECT_TRUE(UpdateDepartmentScheduleEnd(d.conn(), "O'Neil", k.today));
        EXPECT_EQ(d.texts("SELECT OS_IsWork, OS_LastCWData FROM FC_OrganizationalStructure WHERE OS_Address1 = ?",
                          {"O'Neil"}),
                  (std::vector<QString>{QString::number(k.flag) + ";2024-03-10"}));
    }
    // A department without schedule rows still succeeds, with flag 0 and no end date.
    EXPECT_TRUE(UpdateDepartmentScheduleEnd(d.conn(), "北区一栋", 20240101));
    EXPECT_EQ(d.texts("SELECT OS_IsWork, OS_LastCWData FROM FC_OrganizationalStructure WHERE OS_Address1 = ?",
                      {"北区一栋"}),
              (std::vector<QString>{"0;"}));
    // The team row is named 'Rebar' while its schedule rows are kept under "NorthRebar", so the
    // key alone doesn't name the team row and the call also takes an id.
    EXPECT_TRUE(UpdateTeamScheduleEnd(d.conn(), "NorthRebar", 1, 20240301));
    EXPECT_EQ(d.texts("SELECT TI_IsWork, TI_LastCWData FROM FC_TeamInfo"), (std::vector<QString>{"1;2024-03-05"}));
    // Today is the 6th, one day after the person's last row, so the flag is 0 but the end date is
    // still stored.
    EXPECT_TRUE(UpdatePersonScheduleEnd(d.conn(), "p1", 20240306));
    EXPECT_EQ(d.texts("SELECT Per_IsCW, Per_EndTime FROM FC_person"), (std::vector<QString>{"0;2024-03-05"}));
    EXPECT_TRUE(UpdateWorkerScheduleEnd(d.conn(), "1", 20240301));
    EXPECT_EQ(d.texts("SELECT WI_ISCW, WI_EndTime FROM FC_WorkerInfo"), (std::vector<QString>{"1;2024-03-04"}));
}

TEST_P(Schedule, OwnerKeysAreStoredIntactAndRenamed) {
    SCHEDULE_DB(d, GetParam());
    const ScheduleVariant dep = departmentVariant();
    // Quotes, semicolons and non-ASCII text must reach the column as plain data. SQL built by
    // joining these keys into the statement would break on them.
    for (const char* owner : {"O'Neil", "北区一栋", "a\"b; DROP TABLE FC_WorkTime; --"}) {
        const QString o = QString::fromUtf8(owner);
        EXPECT_TRUE(SaveShiftDay(d.conn(), dep, o, "", "N'1", 1, "2024-01-01", 20240101)) << owner;
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime WHERE WT_Name = ? AND WT_WorkName1 = ?", {o, "N'1"}), 1);
    }
    EXPECT_TRUE(RenameScheduleOwnerKey(d.conn(), "北区一栋", "北区二栋"));
    // The row must have moved to the new key: one row there and none under the old one. A copy
    // would leave the second count at 1.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime WHERE WT_Name = ?", {"北区二栋"}), 1);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime WHERE WT_Name = ?", {"北区一栋"}), 0);
}

// Uses the backend name as the test suffix, giving names such as
// Backends/Schedule.ClearCyclesFromADay/Sqlite. GoogleTest needs these suffixes to be unique and
// free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Backends, Schedule, testing::ValuesIn(schedule_test::kBackends),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
