// Shifts: each field's check and reset value, the check before a save, the
// GBK abbreviation rule, and add, update, the carrying of a changed
// abbreviation, delete with its guard and the marks, on SQLite and MariaDB.
#include <gtest/gtest.h>

#include <functional>

#include "attendance/attendance.h"
#include "attendance/shifts.h"
#include "attendance/tests/schedule_fixture.h"

using namespace attendance;
using schedule_test::Backend;

namespace {

TEST(ShiftFields, RangesAndResetValues) {
    // One input and its expected result. edit is the number the page uses for the same field in
    // its Edit array. An accepted text carries an empty reset value and an empty message.
    struct Row {
        int edit;
        const char* text;
        bool ok;
        const char* reset;
        const char* message;
    };
    // The rows sit on the limits and just past them. Field 1 takes 0 and 100 but not 101, and
    // field 4 takes 24 but not 24.01. A lone minus sign and a decimal fail in whole-number fields,
    // while hour fields accept 0.25. Field 5 refuses 0, whereas fields 11, 16, 17 and 18 accept
    // it. The empty text passes in field 1, since a missing value is judged at the save and not
    // while typing.
    const Row rows[] = {
        {1, "", true, "", ""},
        {1, "0", true, "", ""},
        {1, "100", true, "", ""},
        {1, "101", false, "5", "允许迟到时间只能为[0~100]的整数"},
        {1, "-", false, "5", "允许迟到时间只能为[0~100]的整数"},
        {1, "2.5", false, "5", "允许迟到时间只能为[0~100]的整数"},
        {2, "-1", false, "5", "允许早退时间只能为[0~100]的整数"},
        {2, "100", true, "", ""},
        {4, "24", true, "", ""},
        {4, "0.25", true, "", ""},
        {4, "24.01", false, "8.0", "出勤时间只能为[0~24]"},
        {3, "5", true, "", ""},
        {3, "5.5", false, "1.0", "出勤时间只能为[0~5]"},
        {5, "0", false, "60", "加班时间为大于0的整数"},
        {5, "1", true, "", ""},
        {11, "0", true, "", ""},
        {11, "-", false, "60", "上班前有效时间为大于0的整数"},
        {15, "x", false, "60", "上班前有效时间为大于0的整数"},
        {7, "9999", true, "", ""},
        {12, "-5", false, "60", "上班后有效时间为大于0的整数"},
        {16, "0", true, "", ""},
        {8, "1.5", false, "60", "上班后有效时间为大于0的整数"},
        {13, "-", false, "60", "下班前有效时间为大于0的整数"},
        {17, "0", true, "", ""},
        {9, "a", false, "60", "下班前有效时间为大于0的整数"},
        {14, "-", false, "60", "下班后有效时间为大于0的整数"},
        {18, "0", true, "", ""},
        {10, "-3", false, "60", "下班后有效时间为大于0的整数"},
        {22, "24", true, "", ""},
        {23, "25", false, "4.0", "出勤时间只能为[0~24]"},
        {25, "-0.5", false, "4.0", "出勤时间只能为[0~24]"},
        {21, "5", true, "", ""},
        {24, "6", false, "1.0", "出勤时间只能为[0~5]"},
        {26, "x", false, "1.0", "出勤时间只能为[0~5]"},
        {19, "24", true, "", ""},
        {19, "25", false, "8.0", "出勤时间只能为[0~24]"},
        {27, "6", true, "", ""},
        {27, "6.5", false, "2.0", "出勤时间只能为[0~6]"},
        {32, "30", false, "4.0", "出勤时间只能为[0~24]"},
        {33, "5.01", false, "1.0", "出勤时间只能为[0~5]"},
    };
    for (const Row& r : rows) {
        // The trace names field and text, because many rows share the same message.
        SCOPED_TRACE(std::to_string(r.edit) + " '" + r.text + "'");
        const FieldCheck c = checkField(r.edit, QString::fromUtf8(r.text));
        EXPECT_EQ(c.ok, r.ok);
        EXPECT_EQ(c.reset, QString::fromUtf8(r.reset));
        EXPECT_EQ(QString::fromUtf8(c.message.zh), QString::fromUtf8(r.message));
        if (!r.ok) {
            // The Chinese text is compared word for word, the English one need only be present.
            EXPECT_STRNE(c.message.en, "");
        }
    }
    EXPECT_EQ(fieldRule(6), nullptr) << "the name has no number check";
}

TEST(ShiftFields, NewShiftValues) {
    // The form starts from values that differ from a new shift's, so each check below shows
    // whether a field was reset or carried over.
    ShiftForm used;
    used.name = "x";
    used.fixedMode = false;
    used.periodIndex = 2;
    used.allowLate = "9";
    used.rule = 1;
    used.p[0].start = QTime(7, 0);
    used.p[1].startBefore = "1";
    used.p[1].hourNum = "3";
    used.workHours = "7";
    used.ignoreDirection = true;
    // The old form goes in because part of it survives: newShiftForm resets some fields and hands
    // the others through.
    const ShiftForm f = newShiftForm(used);
    EXPECT_TRUE(f.name.isEmpty());
    EXPECT_TRUE(f.enabled);
    EXPECT_TRUE(f.fixedMode);
    EXPECT_EQ(f.periodIndex, 0);
    EXPECT_EQ(f.allowLate, "5");
    EXPECT_EQ(f.overtimeMinutes, "60");
    EXPECT_FALSE(f.ignoreDirection);
    EXPECT_EQ(f.p[0].start, QTime(8, 0));
    EXPECT_EQ(f.p[0].end, QTime(18, 0));
    // The second period starts at 00:00, unlike the first with 08:00 to 18:00, but its window is
    // reset to 60 as well.
    EXPECT_EQ(f.p[1].start, QTime(0, 0));
    EXPECT_EQ(f.p[1].startBefore, "60");
    // Not reset: the sign rule, the hidden credits and the flexible section.
    EXPECT_EQ(f.rule, 1);
    EXPECT_EQ(f.p[1].hourNum, "3");
    EXPECT_EQ(f.workHours, "7");
}

TEST(ShiftAbbreviation, FromTheNameInGbkBytes) {
    // current is the abbreviation already in the field. With an empty name the result is empty
    // too, even where current held a text.
    struct Row {
        const char* name;
        const char* current;
        const char* abbreviation;
    };
    // The cut falls after two GBK bytes, and a character it would split is kept whole. ABCD gives
    // AB; 早班 gives 早, which fills both bytes; 1早班 gives 1早, since the second byte is the first
    // half of 早 and its other half comes along, three bytes in all.
    const Row rows[] = {{"早班", "", "早"},      {"AB班", "", "AB"},   {"A班", "", "A班"}, {"A", "", "A"},
                        {"", "kept", ""},        {"ABCD", "", "AB"},   {"早", "", "早"},   {"1早班", "", "1早"},
                        {"O'Neil", "", "O'"}};
    for (const Row& r : rows)
        EXPECT_EQ(abbreviationFromName(QString::fromUtf8(r.name), QString::fromUtf8(r.current)),
                  QString::fromUtf8(r.abbreviation))
            << r.name;
    // Two characters of two bytes and one of a single byte make 5.
    EXPECT_EQ(gbkLength("早班A"), 5);
    EXPECT_EQ(gbkTruncate("早班早班早班早班", kShiftNameBytes), "早班早班早班早");
    // The text has 1 + 2 + 2 + 2 = 7 bytes and the limit is 6. Byte 6 is the first half of the
    // last 早, so that character goes whole and five bytes stay. Truncation thus rounds down, where
    // the abbreviation rule above rounds up.
    EXPECT_EQ(gbkTruncate("A早班早", kShiftAbbreviationBytes), "A早班");
    EXPECT_EQ(gbkTruncate("ABCDEFG", kShiftAbbreviationBytes), "ABCDEF");
}

// A form the judgement accepts as it stands. Each row below changes it in one respect, so a
// refusal can come from that change alone.
ShiftForm baseForm() {
    ShiftForm f = newShiftForm(ShiftForm{});
    f.name = "早班";
    f.abbreviation = "早";
    return f;
}

TEST(JudgeEffectiveness, EachStep) {
    struct Row {
        const char* name;
        std::function<void(ShiftForm&)> edit;
        const char* message;  // empty: accepted
        // Names of the labels to turn red; a period's field is written with its number in front,
        // as in p1.endAfter.
        QStringList red;
        // One note for each period, shown when neither sign-in nor sign-out is needed in it.
        std::array<bool, 3> notes;
    };
    // The row lambdas hold this helper by reference, so it must be declared before the table and
    // outlive it.
    auto t = [](int h, int m) { return QTime(h, m); };
    // Required fields depend on the mode. An empty overtime value is refused only with
    // signOutOvertime ticked, flexible mode asks for workHours and leaves an empty period window
    // alone, and periods beyond periodIndex are not judged. The times are tested at their edges:
    // 08:00 to 08:00 passes with and without the next day, 07:59 as the end is too early, and
    // 08:01 on the next day makes 24 hours and one minute, which is too long.
    const Row rows[] = {
        {"newShift", [](ShiftForm&) {}, "", {}, {}},
        {"emptyNameAndWindow", [](ShiftForm& f) { f.name.clear(); f.p[0].endAfter.clear(); }, "红色字体为必填项",
         {"name", "p1.endAfter"}, {}},
        {"overtimeEmptyNotTicked", [](ShiftForm& f) { f.overtimeMinutes.clear(); }, "", {}, {}},
        {"overtimeEmptyTicked", [](ShiftForm& f) { f.overtimeMinutes.clear(); f.signOutOvertime = true; },
         "红色字体为必填项", {"overtime"}, {}},
        {"flexibleHoursEmpty", [](ShiftForm& f) { f.fixedMode = false; f.workHours.clear(); f.p[0].startBefore.clear(); },
         "红色字体为必填项", {"workHours"}, {}},
        {"bothNotNeededPeriod1", [](ShiftForm& f) { f.p[0].noSignIn = f.p[0].noSignOut = true; },
         "红色字体为必填项", {}, {true, false, false}},
        {"bothNotNeededUnusedPeriod2", [](ShiftForm& f) { f.p[1].noSignIn = f.p[1].noSignOut = true; f.p[1].startBefore.clear(); },
         "", {}, {}},
        {"bothNotNeededUsedPeriod2",
         [&](ShiftForm& f) {
             // periodIndex counts from 0, so 1 puts the second period in use. The same two ticks
             // that passed in the row before now raise its note.
             f.periodIndex = 1;
             f.p[0].end = t(12, 0);
             f.p[1].start = t(13, 0);
             f.p[1].end = t(17, 0);
             f.p[1].noSignIn = f.p[1].noSignOut = true;
         },
         "红色字体为必填项", {}, {false, true, false}},
        {"same0800NoNextDay", [&](ShiftForm& f) { f.p[0].start = f.p[0].end = t(8, 0); }, "", {}, {}},
        {"same0800NextDay", [&](ShiftForm& f) { f.p[0].start = f.p[0].end = t(8, 0); f.p[0].nextDay = true; }, "", {}, {}},
        {"endBeforeStart", [&](ShiftForm& f) { f.p[0].end = t(7, 59); }, "上班时间不能晚于下班时间", {}, {}},
        {"over24", [&](ShiftForm& f) { f.p[0].nextDay = true; f.p[0].end = t(8, 1); }, "上班时间超过24小时，请重新设定时间", {}, {}},
        {"night2200To0600ThenPeriod2At0500",
         [&](ShiftForm& f) {
             // The first period runs past midnight to 06:00, and the second would begin at 05:00,
             // before the first has ended.
             f.periodIndex = 1;
             f.p[0].start = t(22, 0);
             f.p[0].end = t(6, 0);
             f.p[0].nextDay = true;
             f.p[1].start = t(5, 0);
             f.p[1].end = t(7, 0);
         },
         "班段二上班时间不能早于班段一下班时间", {}, {}},
        {"period2OwnTimes",
         [&](ShiftForm& f) {
             // The first period is sound here, so the message comes from the second one's own
             // times: 12:30 lies before 13:00 and no next day is ticked.
             f.periodIndex = 1;
             f.p[0].end = t(12, 0);
             f.p[1].start = t(13, 0);
             f.p[1].end = t(12, 30);
         },
         "上班时间不能晚于下班时间", {}, {}},
        {"twoNextDays",
         [&](ShiftForm& f) {
             // Each period passes alone, with 23.5 and 23 hours. They are refused as a pair,
             // because at most one period of a shift may run into the next day.
             f.periodIndex = 1;
             f.p[0].start = t(1, 0);
             f.p[0].end = t(0, 30);
             f.p[0].nextDay = true;
             f.p[1].start = t(2, 0);
             f.p[1].end = t(1, 0);
             f.p[1].nextDay = true;
         },
         "上班时间不能超过两个时间段都跨到次日", {}, {}},
        {"period3BeforePeriod2",
         [&](ShiftForm& f) {
             // The first two periods fit together; the third starts at 13:00 while the second
             // lasts until 14:00.
             f.periodIndex = 2;
             f.p[0].end = t(10, 0);
             f.p[1].start = t(11, 0);
             f.p[1].end = t(14, 0);
             f.p[2].start = t(13, 0);
             f.p[2].end = t(18, 0);
         },
         "班段三上班时间不能早于班段二下班时间", {}, {}},
        {"threePeriodsTwoNextDays",
         [&](ShiftForm& f) {
             // The two next days are not neighbours here: the first and third periods cross
             // midnight and the second does not. The count must therefore cover all three periods.
             f.periodIndex = 2;
             f.p[0].start = t(1, 0);
             f.p[0].end = t(0, 30);
             f.p[0].nextDay = true;
             f.p[1].start = t(1, 0);
             f.p[1].end = t(2, 0);
             f.p[2].start = t(3, 0);
             f.p[2].end = t(2, 30);
             f.p[2].nextDay = true;
         },
         "上班时间不能超过两个时间段都跨到次日", {}, {}},
        {"threePeriodsAccepted",
         [&](ShiftForm& f) {
             f.periodIndex = 2;
             f.p[0].end = t(10, 0);
             f.p[1].start = t(11, 0);
             f.p[1].end = t(14, 0);
             f.p[2].start = t(15, 0);
             f.p[2].end = t(18, 0);
         },
         "", {}, {}},
        {"zeroHoursCounted", [](ShiftForm& f) { f.hourNum = "0"; }, "记出勤小时数不能为0", {}, {}},
        {"abbreviationWithSemicolon", [](ShiftForm& f) { f.abbreviation = "A;B"; }, "班次简称不能包含分号或空格", {}, {}},
        {"abbreviationWithBlank", [](ShiftForm& f) { f.abbreviation = "A B"; }, "班次简称不能包含分号或空格", {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new form for each row, so that no edit leaks into the next.
        ShiftForm f = baseForm();
        r.edit(f);
        const Judgement j = JudgeEffectiveness(f);
        // An empty expected message stands for an accepted form, so the table needs no separate
        // flag.
        EXPECT_EQ(j.ok, *r.message == 0);
        EXPECT_EQ(QString::fromUtf8(j.message.zh), QString::fromUtf8(r.message));
        // Marks are compared for accepted rows as well, so a form that passes must leave no red
        // label and no note.
        EXPECT_EQ(j.red, r.red);
        EXPECT_EQ(j.notes, r.notes);
    }
}

class Shifts : public testing::TestWithParam<Backend> {};

ShiftForm form(const QString& name, const QString& abbreviation) {
    ShiftForm f = newShiftForm(ShiftForm{});
    f.name = name;
    f.abbreviation = abbreviation;
    return f;
}

// Asks the rules held in memory, not the table, and so shows whether a write also refreshed the
// engine.
bool engineHas(const QString& abbreviation) { return findShift(*shiftRules(), abbreviation) >= 0; }

TEST_P(Shifts, AddRefusesNamesAndAbbreviationsInUseInAnotherCase) {
    SCHEDULE_DB(d, GetParam());
    // Starts from no rules at all, so a D found below must have come from the add.
    setShiftRules({});
    SaveOutcome o = addShift(d.conn(), form("Day", "D"));
    ASSERT_EQ(o.code, SaveOutcome::Saved) << o.detail.toStdString();
    EXPECT_TRUE(engineHas("D")) << "the engine sees an added shift at once";
    // DAY differs from the stored Day only in letter case and counts as the same name. The
    // abbreviation is new, so the refusal is due to the name. The next add turns this round with
    // the new name Night and the used abbreviation d.
    o = addShift(d.conn(), form("DAY", "X"));
    EXPECT_EQ(o.code, SaveOutcome::Refused);
    EXPECT_STREQ(o.message.zh, "【班次名称】已经存在，请重新确定班次名称");
    o = addShift(d.conn(), form("Night", "d"));
    EXPECT_EQ(o.code, SaveOutcome::Refused);
    EXPECT_STREQ(o.message.zh, "【班次简称】已经存在，可以在班次简称后\r加数字或是字母区分");
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_CheckWork"), 1);
    // Times are stored twice, as text and as minutes after midnight: 08:00 is 480 and 18:00 is
    // 1080. The start of the unused second period is stored empty, which gives the two semicolons
    // in a row.
    EXPECT_EQ(d.texts("SELECT CW_IsEnableStr, CW_ModeStr, CW_StartTime1, CW_EndTime1, CW_StartTimeInt1, "
                      "CW_EndTimeint1, CW_StartTime2, CW_ISDirection, CW_Rule FROM FC_CheckWork"),
              (std::vector<QString>{"启用;固定时间;08:00:00;18:00:00;480;1080;;0;3"}));
}

TEST_P(Shifts, UpdateUniquenessAndTwoDecimalsAcrossEdits) {
    SCHEDULE_DB(d, GetParam());
    // Three values with more or fewer decimals: 0.25 must come back unchanged, and 1.125 is stored
    // rounded to 1.13.
    ShiftForm flex = form("Flex", "F");
    flex.fixedMode = false;
    flex.workHours = "0.25";
    flex.restHours = "1.125";
    flex.flexHourNum = "0.25";
    ASSERT_EQ(addShift(d.conn(), flex).code, SaveOutcome::Saved);
    ASSERT_EQ(addShift(d.conn(), form("Day", "D")).code, SaveOutcome::Saved);
    // The same form is saved three times. The values must not drift with repeated saves, and a
    // shift that keeps its name and abbreviation must not be refused as its own duplicate.
    for (int edit = 0; edit < 3; ++edit) {
        SCOPED_TRACE(edit);
        const SaveOutcome o = updateShift(d.conn(), "Flex", "F", flex);
        ASSERT_EQ(o.code, SaveOutcome::Saved) << o.detail.toStdString();
        EXPECT_NEAR(d.value("SELECT CW_WorkNun FROM FC_CheckWork WHERE CW_Name = 'Flex'").toDouble(), 0.25, 1e-9);
        EXPECT_NEAR(d.value("SELECT CW_HourNum1 FROM FC_CheckWork WHERE CW_Name = 'Flex'").toDouble(), 0.25, 1e-9);
        EXPECT_NEAR(d.value("SELECT CW_RestNum FROM FC_CheckWork WHERE CW_Name = 'Flex'").toDouble(), 1.13, 1e-9);
    }
    // A flexible shift has no period times: the count is 0, the start text is empty and its
    // minutes are 0. Mode 2 marks it as flexible.
    EXPECT_EQ(d.texts("SELECT CW_Num, CW_StartTime1, CW_StartTimeInt1, CW_Mode FROM FC_CheckWork WHERE CW_Name = 'Flex'"),
              (std::vector<QString>{"0;;0;2"}));
    // Only the letter case of the name changed: the look-up finds the shift itself.
    EXPECT_EQ(updateShift(d.conn(), "Day", "D", form("DAY", "D")).code, SaveOutcome::Refused);
    // A new name keeping the abbreviation passes.
    EXPECT_EQ(updateShift(d.conn(), "Day", "D", form("Day shift", "D")).code, SaveOutcome::Saved);
    // The name stays, and f meets the F of Flex in another case. The message is worded differently
    // from the one an add gives.
    const SaveOutcome o = updateShift(d.conn(), "Day shift", "D", form("Day shift", "f"));
    EXPECT_EQ(o.code, SaveOutcome::Refused);
    EXPECT_STREQ(o.message.zh, "【班次简称】已经存在，可以在简称后面加数字或是字母区分");
}

// Makes the update of schedule rows fail on purpose, to test the rollback. SQLite can tie the
// trigger to the column WT_WorkName1. The MariaDB trigger sees each row update, so it compares the
// old and new value and raises an error with SIGNAL when they differ.
void plantUpdateFailure(schedule_test::Db& d, Backend b) {
    if (b == Backend::Sqlite)
        d.exec("CREATE TRIGGER planted BEFORE UPDATE OF WT_WorkName1 ON FC_WorkTime "
               "BEGIN SELECT RAISE(ABORT, 'planted'); END");
    else
        d.exec("CREATE TRIGGER planted BEFORE UPDATE ON FC_WorkTime FOR EACH ROW "
               "IF NEW.WT_WorkName1 <> OLD.WT_WorkName1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'planted'; "
               "END IF");
}

TEST_P(Shifts, ChangedAbbreviationIsCarriedIntoCyclesAndSchedules) {
    struct Case {
        const char* name;
        bool planted;
    };
    for (const Case& k : {Case{"carried", false}, Case{"failureMidRenameChangesNothing", true}}) {
        SCOPED_TRACE(k.name);
        // Opened inside the loop, so each case sets up its own shifts, cycles and schedules.
        SCHEDULE_DB(d, GetParam());
        // A is also the beginning of AB. A plain text replacement would turn AB into BB, so the
        // two together show that whole abbreviations are exchanged.
        ASSERT_EQ(addShift(d.conn(), form("A班", "A")).code, SaveOutcome::Saved);
        ASSERT_EQ(addShift(d.conn(), form("AB班", "AB")).code, SaveOutcome::Saved);
        d.addCycle("c1", "A;AB;A");
        d.addCycle("c2", "AB");
        d.addCycle("c3", "A");
        // The days reach from 2020 to 2099, and the abbreviation stands in the first column, the
        // second or both. A rename must reach past and future rows in either column.
        for (const auto& [day, cycle, normal] : std::vector<std::tuple<int, QString, QString>>{
                 {20200101, "A", ""}, {20991231, "AB", "A"}, {20240101, "", "A"}, {20240102, "AB", "AB"}})
            d.exec("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time) VALUES ('D', ?, ?, ?)",
                   {cycle, normal, day});
        // Past day rows and their punch rows name the shift too.
        for (const auto& [day, shift] : std::vector<std::pair<int, QString>>{{20240101, "A"}, {20240102, "AB"}}) {
            d.exec("INSERT INTO FC_WorkRecord (Per_AutoID, WR_PersonID, WR_WorkName, WR_Time) VALUES (1, 'p1', ?, ?)",
                   {shift, day});
            d.exec("INSERT INTO FC_SupplementarySign (SS_PerAutoID, SS_CWname, SS_CWTime, SS_Type, SS_Num) "
                   "VALUES (1, ?, ?, '签到', 1)",
                   {shift, QString::number(day)});
        }
        if (k.planted) plantUpdateFailure(d, GetParam());
        // Only the abbreviation changes, so the shift can still be found by its name below.
        const SaveOutcome o = updateShift(d.conn(), "A班", "A", form("A班", "B"));
        const std::vector<QString> cycles = d.texts("SELECT CY_Work FROM FC_Cycle ORDER BY CY_AutoId");
        const std::vector<QString> rows =
            d.texts("SELECT WT_WorkName, WT_WorkName1 FROM FC_WorkTime ORDER BY WT_Time");
        // The two tables meet on the day, kept as a number in WR_Time and as text in SS_CWTime,
        // hence the cast to eight characters.
        const std::vector<QString> days = d.texts(
            "SELECT w.WR_WorkName, s.SS_CWname FROM FC_WorkRecord w JOIN FC_SupplementarySign s ON "
            "s.SS_CWTime = CAST(w.WR_Time AS CHAR(8)) ORDER BY w.WR_Time");
        const QString abbreviation = d.value("SELECT CW_Abbreviation FROM FC_CheckWork WHERE CW_Name = ?", {"A班"}).toString();
        if (!k.planted) {
            EXPECT_EQ(o.code, SaveOutcome::Saved) << o.detail.toStdString();
            EXPECT_EQ(abbreviation, "B");
            // A;AB;A becomes B;AB;B: both places of A change and AB stays whole.
            EXPECT_EQ(cycles, (std::vector<QString>{"B;AB;B", "AB", "B"}));
            EXPECT_EQ(rows, (std::vector<QString>{"B;", ";B", "AB;AB", "AB;B"}));
            EXPECT_EQ(days, (std::vector<QString>{"B;B", "AB;AB"}));
            EXPECT_TRUE(engineHas("B"));
            EXPECT_FALSE(engineHas("A")) << "the engine sees the edit at once";
        } else {
            // The rename is all or nothing. One failed update in the schedule table must leave the
            // shift, the cycles, the schedules and the day rows with the old abbreviation.
            EXPECT_EQ(o.code, SaveOutcome::Failed);
            EXPECT_STREQ(o.message.zh, "班次信息修改异常：\r");
            EXPECT_EQ(abbreviation, "A");
            EXPECT_EQ(cycles, (std::vector<QString>{"A;AB;A", "AB", "A"}));
            EXPECT_EQ(rows, (std::vector<QString>{"A;", ";A", "AB;AB", "AB;A"}));
            EXPECT_EQ(days, (std::vector<QString>{"A;A", "AB;AB"}));
        }
    }
}

TEST_P(Shifts, DeleteGuardAndReload) {
    SCHEDULE_DB(d, GetParam());
    // The day is handed to the delete as a yyyymmdd number, so the test does not depend on the
    // clock.
    const int today = 20240610;
    ASSERT_EQ(addShift(d.conn(), form("A班", "A")).code, SaveOutcome::Saved);
    ASSERT_EQ(addShift(d.conn(), form("B班", "B")).code, SaveOutcome::Saved);
    const int a = d.count("SELECT CW_AutoID FROM FC_CheckWork WHERE CW_Abbreviation = 'A'");
    // An empty id list is reported as nothing marked.
    EXPECT_EQ(deleteMarkedShifts(d.conn(), {}, today).code, DeleteOutcome::NoneMarked);
    ASSERT_TRUE(setShiftMarks(d.conn(), {a}, true));
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_CheckWork WHERE CW_Check <> 0"), 1);
    d.addCycle("c", "AB");
    DeleteOutcome o = deleteMarkedShifts(d.conn(), {a}, today);
    EXPECT_EQ(o.code, DeleteOutcome::UsedByCycle) << "A inside AB";
    d.exec("DELETE FROM FC_Cycle");
    // With the cycle gone, the schedule is the next guard. The shift stands in the second name
    // column for today, and that is enough to refuse.
    d.exec("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time) VALUES ('D', '', 'A', ?)", {today});
    EXPECT_EQ(deleteMarkedShifts(d.conn(), {a}, today).code, DeleteOutcome::UsedBySchedule);
    // The same row moved to yesterday no longer holds the delete back: the guard looks from today
    // onwards.
    d.exec("UPDATE FC_WorkTime SET WT_Time = ?", {today - 1});
    o = deleteMarkedShifts(d.conn(), {a}, today);
    EXPECT_EQ(o.code, DeleteOutcome::Deleted);
    EXPECT_EQ(o.deleted, 1);
    EXPECT_FALSE(engineHas("A")) << "the engine sees a deleted shift at once";
    EXPECT_TRUE(engineHas("B"));
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime"), 1) << "yesterday's rows keep the abbreviation";
}

// The delete takes the rows the page marked and shows, never a row marked
// at another workstation; '_' and '%' in an abbreviation match themselves
// in the cycle guard.
TEST_P(Shifts, DeleteTakesOnlyThePagesRows) {
    SCHEDULE_DB(d, GetParam());
    for (const auto& [name, abbreviation] :
         std::vector<std::pair<QString, QString>>{{"甲班", "A_"}, {"乙班", "B%"}, {"丙班", "C"}})
        ASSERT_EQ(addShift(d.conn(), form(name, abbreviation)).code, SaveOutcome::Saved);
    // Looks up the row id by abbreviation, since marks and deletes work on ids.
    auto id = [&](const char* abbreviation) {
        return d.count("SELECT CW_AutoID FROM FC_CheckWork WHERE CW_Abbreviation = ?", {QString(abbreviation)});
    };
    ASSERT_TRUE(setShiftMarks(d.conn(), {id("A_")}, true));
    // Another workstation marks 丙班.
    ASSERT_TRUE(setShiftMarks(d.conn(), {id("C")}, true));
    // C is marked in the table too but is not among the ids handed over, so it must survive.
    DeleteOutcome o = deleteMarkedShifts(d.conn(), {id("A_")}, 20240101);
    EXPECT_EQ(o.code, DeleteOutcome::Deleted) << o.detail.toStdString();
    EXPECT_EQ(o.deleted, 1);
    EXPECT_EQ(d.texts("SELECT CW_Abbreviation FROM FC_CheckWork ORDER BY CW_AutoID"),
              (std::vector<QString>{"B%", "C"}));
    // A cycle of other shifts that LIKE's wildcards would match.
    d.addCycle("c", "BX;C");
    const int b = id("B%");
    ASSERT_TRUE(setShiftMarks(d.conn(), {b}, true));
    o = deleteMarkedShifts(d.conn(), {b}, 20240101);
    EXPECT_EQ(o.code, DeleteOutcome::Deleted) << o.detail.toStdString();
    EXPECT_EQ(d.texts("SELECT CW_Abbreviation FROM FC_CheckWork ORDER BY CW_AutoID"), (std::vector<QString>{"C"}));
}

// '_' and '%' in the name box match themselves.
TEST_P(Shifts, NameFilterTakesWildcardsLiterally) {
    SCHEDULE_DB(d, GetParam());
    for (const auto& [name, abbreviation] :
         std::vector<std::pair<QString, QString>>{{"早_班", "A"}, {"中%班", "B"}, {"晚班", "C"}})
        ASSERT_EQ(addShift(d.conn(), form(name, abbreviation)).code, SaveOutcome::Saved);
    // As wildcards, both signs would match all three names. Exactly one row shows that they are
    // escaped.
    for (const auto& [text, shown] : std::vector<std::pair<QString, QString>>{{"_", "早_班"}, {"%", "中%班"}}) {
        SCOPED_TRACE(text.toStdString());
        std::vector<ShiftListRow> rows;
        ASSERT_TRUE(listShifts(d.conn(), {text, -1, -1}, &rows));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].name, shown);
    }
}

TEST_P(Shifts, FilterAndSelectAllMarkOnlyTheRowsShown) {
    SCHEDULE_DB(d, GetParam());
    ASSERT_EQ(addShift(d.conn(), form("O'Neil早", "O1")).code, SaveOutcome::Saved);
    ShiftForm off = form("O'Neil晚", "O2");
    off.enabled = false;
    ASSERT_EQ(addShift(d.conn(), off).code, SaveOutcome::Saved);
    ASSERT_EQ(addShift(d.conn(), form("Day", "D")).code, SaveOutcome::Saved);
    std::vector<ShiftListRow> rows;
    // The second filter value 1 lists enabled shifts, and -1 leaves that condition out. So the
    // same name gives one row here and two below. The apostrophe in it must not end the SQL
    // string.
    ASSERT_TRUE(listShifts(d.conn(), {"O'Neil", 1, -1}, &rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "O'Neil早");
    ASSERT_TRUE(listShifts(d.conn(), {"O'Neil", -1, -1}, &rows));
    ASSERT_EQ(rows.size(), 2u);
    std::vector<int> shown;
    for (const ShiftListRow& r : rows) shown.push_back(r.id);
    ASSERT_TRUE(setShiftMarks(d.conn(), shown, true));
    // A ticked flag is stored as -1 on SQLite and as 1 on MariaDB, so the exact value depends on
    // the engine.
    const int mark = GetParam() == Backend::Sqlite ? -1 : 1;
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_CheckWork WHERE CW_Check = ?", {mark}), 2);
    EXPECT_EQ(deleteMarkedShifts(d.conn(), shown, 20240101).deleted, 2);
    ASSERT_TRUE(listShifts(d.conn(), {}, &rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Day");
}

TEST_P(Shifts, LoadShowsTheStoredShift) {
    SCHEDULE_DB(d, GetParam());
    ShiftForm f = form("Two", "T");
    f.periodIndex = 1;
    f.p[0].end = QTime(12, 0);
    f.p[1].start = QTime(13, 0);
    f.p[1].end = QTime(17, 30);
    f.p[1].overtime = true;
    f.p[2].noSignOut = true;
    f.rule = 2;
    ASSERT_EQ(addShift(d.conn(), f).code, SaveOutcome::Saved);
    ShiftForm shown;
    // This form stands for what the page showed before the load. Its value 7 lies in the third
    // period, which the stored shift does not use.
    shown.p[2].startBefore = "7";
    ASSERT_TRUE(loadShiftForm(d.conn(), "Two", shown, &shown));
    EXPECT_EQ(shown.periodIndex, 1);
    EXPECT_EQ(shown.p[1].end, QTime(17, 30));
    EXPECT_TRUE(shown.p[1].overtime);
    // The sign-out tick of the unused third period is stored and loaded, unlike its window, which
    // keeps the value from the form handed in.
    EXPECT_TRUE(shown.p[2].noSignOut);
    EXPECT_EQ(shown.p[2].startBefore, "7") << "fields of an unused period stay";
    EXPECT_EQ(shown.rule, 2);
    // An unknown name is reported by false.
    EXPECT_FALSE(loadShiftForm(d.conn(), "none", shown, &shown));
}

INSTANTIATE_TEST_SUITE_P(Backends, Shifts, testing::ValuesIn(schedule_test::kBackends),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
