// The attendance rules as pure functions: day keys, rounding, the
// classifier, the day choice across midnight, merges, flexible spans,
// accumulated pairs, department averages and the rule table snapshot.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "attendance/attendance.h"
#include "attendance/rules.h"

namespace attendance {
namespace {

// Times are minutes from midnight, and the windows are given as distances from start and end:
// start 480 with 60 either side gives 420 to 540. Bounds may fall below 0 or above 1440 and are
// kept so. With nextDay set, the end is still the clock time, 360 for 06:00.
ShiftPeriod period(int start, int end, int inBefore, int inAfter, int outBefore, int outAfter, int nextDay = 0) {
    ShiftPeriod p;
    p.StartTimeInt = start;
    p.InWindowFrom = start - inBefore;
    p.InWindowTo = start + inAfter;
    p.EndTimeint = end;
    p.OutWindowFrom = end - outBefore;
    p.OutWindowTo = end + outAfter;
    p.ISNextday = nextDay;
    return p;
}

// One period 08:00-17:00, 60 minutes each side, 5 minutes of tolerance,
// overtime from 60 minutes after the end.
ShiftRule day(int open = 0) {
    ShiftRule r;
    r.CW_Abbreviation = "D";
    r.p[0] = period(480, 1020, 60, 60, 60, 60);
    r.CW_AllowlateNum = 5;
    r.CW_LeaveEarly = 5;
    r.CW_ISOpen = open;
    // With 1 the direction of a device is not checked; the direction test sets 0 to turn the check
    // on.
    r.CW_ISDirection = 1;
    return r;
}

int hm(int h, int m) { return h * 60 + m; }

// day()'s tolerances over these periods.
ShiftRule withPeriods(std::initializer_list<ShiftPeriod> periods) {
    ShiftRule r = day();
    // CW_Num holds the number of periods less one, so two periods give 1. An empty list would give
    // -1, and the list may not be longer than the rule's period array.
    r.CW_Num = static_cast<int>(periods.size()) - 1;
    std::size_t i = 0;
    for (const ShiftPeriod& p : periods) r.p[i++] = p;
    return r;
}

// Day keys are numbers of the form yyyymmdd, so a neighbour cannot be found by adding or
// subtracting 1: 20240301 - 1 would be 20240300, which is no day.
TEST(DayKeys, PreviousAndNextDayFollowTheCalendar) {
    struct Row {
        const char* name;
        QDate d;
        int previous, next;
    };
    // The last two rows hold the century rule: 1900 had no 29 February, 2000 had one.
    const Row rows[] = {{"leapMarch", {2024, 3, 1}, 20240229, 20240302},
                        {"plainMarch", {2023, 3, 1}, 20230228, 20230302},
                        {"newYear", {2024, 1, 1}, 20231231, 20240102},
                        {"yearEnd", {2024, 12, 31}, 20241230, 20250101},
                        {"century", {1900, 3, 1}, 19000228, 19000302},
                        {"fourHundred", {2000, 3, 1}, 20000229, 20000302}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(PreviousDay(r.d), r.previous);
        EXPECT_EQ(NextDay(r.d), r.next);
    }
}

TEST(Rounding, TwoDecimalsHalfAwayFromZero) {
    struct Row {
        const char* name;
        double in, out;
    };
    // 1.005 has no exact binary form and is stored slightly low, so scaling by 100 and rounding
    // would give 1.00; round2 has to give 1.01. A negative half moves away from zero too: -0.125
    // becomes -0.13.
    const Row rows[] = {{"oneHourOfEight", 1.0 / 8, 0.13}, {"sevenEighths", 7.0 / 8, 0.88},
                        {"twentyMinutesShort", 460.0 / 60, 7.67}, {"decimalHalf", 1.005, 1.01},
                        {"sumNoise", 0.1 + 0.2, 0.3}, {"negative", -0.125, -0.13}, {"zero", 0.0, 0.0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_DOUBLE_EQ(round2(r.in), r.out);
    }
}

// Stored punch texts on the time line of the record day: the common form,
// forms only the general parser reads, and texts that are no date-time.
TEST(PunchPosition, StoredTextsOnTheRecordDaysLine) {
    struct Row {
        const char* name;
        const char* text;
        bool ok;
        int position;
    };
    // A position is the number of minutes from midnight of the record day, 5 March 2024, with the
    // seconds dropped: 08:20:59 gives 500. Other days go on along the same line, so 00:10 the next
    // day is 1450 and 23:50 the day before is -10. From 29 February it is five days back: -7200 +
    // 720.
    const Row rows[] = {{"sameDay", "2024-03-05 08:20:59", true, 500},
                        {"midnight", "2024-03-05 00:00:00", true, 0},
                        {"nextDay", "2024-03-06 00:10:00", true, 1450},
                        {"dayBefore", "2024-03-04 23:50:00", true, -10},
                        {"leapDay", "2024-02-29 12:00:00", true, -5 * 1440 + 720},
                        {"slashes", "2024/03/05 08:20:00", true, 500},
                        {"blanksAround", " 2024-03-05 08:20:00 ", true, 500},
                        {"noLeapDay", "2023-02-29 08:00:00", false, 0},
                        {"hour24", "2024-03-05 24:00:00", false, 0},
                        {"minute60", "2024-03-05 08:60:00", false, 0},
                        {"letters", "2024-03-0a 08:20:00", false, 0},
                        {"dateOnly", "2024-03-05", false, 0},
                        {"empty", "", false, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A value no row expects, so a success that forgets to write the position is noticed.
        int pos = -99999;
        EXPECT_EQ(positionOf(r.text, QDate(2024, 3, 5), &pos), r.ok);
        if (r.ok) {
            EXPECT_EQ(pos, r.position);
        }
    }
}

TEST(Classifier, OnePeriodTable) {
    struct Row {
        const char* name;
        int open;
        int at;
        int code, intNun, overtime;
    };
    // Sign-in window 07:00 to 09:00, sign-out window 16:00 to 18:00, both ends included. Up to 5
    // minutes are forgiven, but beyond that they are not taken off: 08:05 is on time, 08:06 is 6
    // minutes late. In the same way 16:55 is no early leave and 16:54 is one of 6 minutes. At
    // 18:00 the code depends on whether overtime is open.
    const Row rows[] = {
        {"windowOpens", 0, hm(7, 0), 11, 0, 0},    {"withinTolerance", 0, hm(8, 5), 11, 0, 0},
        {"late", 0, hm(8, 6), 12, 6, 0},           {"lateAtWindowEnd", 0, hm(9, 0), 12, 60, 0},
        {"betweenWindows", 0, hm(15, 59), 0, 0, 0}, {"earlyAtWindowStart", 0, hm(16, 0), 22, 60, 0},
        {"earlyLastMinute", 0, hm(16, 54), 22, 6, 0}, {"earlyTolerance", 0, hm(16, 55), 21, 0, 0},
        {"closedNoOvertime", 0, hm(18, 0), 21, 0, 0}, {"overtimeInWindow", 1, hm(18, 0), 211, 0, 60},
        {"beforeOvertime", 1, hm(17, 59), 21, 0, 0},  {"afterWindow", 0, hm(18, 1), 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Classification c = classifyWindows(day(r.open), r.at, "");
        EXPECT_EQ(c.code, r.code);
        EXPECT_EQ(c.intNun, r.intNun);
        EXPECT_EQ(c.overtimeMinute, r.overtime);
    }
    // Overtime after the last window, only with the shift open to overtime.
    EXPECT_EQ(overtimeAfter(day(1), hm(19, 30), "").code, 211);
    // Counted from the end of the period at 17:00 and not from the end of its window: 19:30 gives
    // 150 minutes.
    EXPECT_EQ(overtimeAfter(day(1), hm(19, 30), "").overtimeMinute, 150);
    EXPECT_EQ(overtimeAfter(day(0), hm(19, 30), "").code, 0);
}

TEST(Classifier, DirectionRefusesOnlyTheContraryRole) {
    // Overtime is open so that the pass at 18:00 becomes an overtime sign-out, which must be
    // refused at an entrance like a plain one.
    ShiftRule r = day(1);
    r.CW_ISDirection = 0;
    struct Row {
        const char* name;
        const char* direction;
        int at;
        int code;
        bool signOut;
    };
    // An exit refuses a sign-in and an entrance a sign-out; the flag tells which of the two was
    // refused. A direction that is neither of the known texts refuses nothing.
    const Row rows[] = {{"exitSignIn", "出口", hm(7, 55), kRefused, false},
                        {"entranceSignOut", "入口", hm(17, 5), kRefused, true},
                        {"entranceOvertime", "入口", hm(18, 0), kRefused, true},
                        {"entranceSignIn", "入口", hm(7, 55), 11, false},
                        {"exitSignOut", "出口", hm(17, 5), 21, false},
                        {"unknownDirection", "未知方向", hm(17, 5), 21, false}};
    for (const Row& x : rows) {
        SCOPED_TRACE(x.name);
        const Classification c = classifyWindows(r, x.at, QString::fromUtf8(x.direction));
        EXPECT_EQ(c.code, x.code);
        // The flag is only compared for refusals, as the other rows have no refused role.
        if (c.code == kRefused) {
            EXPECT_EQ(c.refusedSignOut, x.signOut);
        }
    }
    // The same pass as the first row, now accepted because the check is off.
    r.CW_ISDirection = 1;
    EXPECT_EQ(classifyWindows(r, hm(7, 55), "出口").code, 11);
    // Overlap codes are never refused.
    ShiftRule o = day();
    o.CW_ISDirection = 0;
    // Both windows run from 07:00 to 18:00, so 12:00 may be a sign-in or a sign-out. As the role
    // is still open, the entrance has nothing to contradict.
    o.p[0] = period(480, 1020, 60, 600, 600, 60);
    EXPECT_EQ(classifyWindows(o, hm(12, 0), "入口").code, 1111);
}

// A pass inside two windows at once gets a code of its own naming the pair, which differs from the
// plain sign-in and sign-out codes.
TEST(Classifier, OverlapCodes) {
    ShiftRule r;
    r.CW_Num = 2;
    r.p[0] = period(hm(8, 0), hm(12, 0), 60, 600, 60, 60);        // in window covers the out window
    r.p[1] = period(hm(12, 30), hm(15, 0), 60, 30, 30, 30);       // in window overlaps period 1's out
    r.p[2] = period(hm(15, 20), hm(18, 0), 30, 200, 100, 30);     // both of period 3 overlap
    struct Row {
        const char* name;
        int at, code;
    };
    // Period 1 takes sign-ins until 18:00, so it is open at each of these times. At 12:40 its
    // sign-out window and period 2's sign-in window are open as well, and the pair across the
    // periods wins over 1111. At 14:55 the windows are 14:30 to 15:30 and 14:50 to 18:40, at 16:30
    // both of period 3.
    const Row rows[] = {{"bothOfPeriodOne", hm(11, 15), 1111},
                        {"periodOneOutAndTwoIn", hm(12, 40), 1112},
                        {"periodTwoOutAndThreeIn", hm(14, 55), 1114},
                        {"bothOfPeriodThree", hm(16, 30), 1115}};
    for (const Row& x : rows) {
        SCOPED_TRACE(x.name);
        EXPECT_EQ(classifyWindows(r, x.at, "").code, x.code);
    }
}

TEST(Timeline, WindowsAcrossMidnightKeepTheirBounds) {
    ShiftRule early;
    early.p[0] = period(30, 510, 60, 60, 60, 60);
    // 00:30 less 60 minutes is -30, not 1410; wrapping it round would put the window's start after
    // its end.
    EXPECT_EQ(early.p[0].InWindowFrom, -30);
    ShiftRule late;
    late.p[0] = period(hm(15, 30), hm(23, 30), 60, 60, 60, 60);
    // The other side of the day: 1410 + 60 stays 1470.
    EXPECT_EQ(late.p[0].OutWindowTo, 1470);
    // Period 1 across midnight: period 2 lies on the next day.
    ShiftRule night;
    night.CW_Num = 1;
    // The period's end is given as 120, and the next-day mark is what moves it to 1560 on the
    // line.
    night.p[0] = period(hm(22, 0), hm(2, 0), 60, 60, 30, 30, 1);
    // Has no next-day mark itself. It is moved because the period before it crossed midnight, so
    // 03:00 becomes 1440 + 180.
    night.p[1] = period(hm(3, 0), hm(6, 0), 30, 60, 60, 60);
    const auto t = timeline(night);
    EXPECT_EQ(t[0].start, 1320);
    EXPECT_EQ(t[0].end, 1440 + 120);
    EXPECT_EQ(t[1].start, 1440 + 180);
    EXPECT_EQ(t[1].outTo, 1440 + 420);
}

// A pass near midnight may belong to the record day before, its own or the one after. The choice
// gets the rules of all three, with null for a day without a shift, and answers with an offset of
// -1, 0 or 1.
TEST(DayChoice, EveryNightForm) {
    // Open to overtime, unlike the other shifts here, so that 07:00 the next morning can count as
    // overtime 60 minutes after the end.
    ShiftRule nightShift = day(1);
    nightShift.p[0] = period(hm(22, 0), hm(6, 0), 60, 60, 60, 60, 1);
    ShiftRule earlyStart = day();
    earlyStart.p[0] = period(hm(0, 30), hm(8, 30), 60, 60, 60, 60);
    ShiftRule lateEnd = day();
    lateEnd.p[0] = period(hm(15, 30), hm(23, 30), 60, 60, 60, 60);
    ShiftRule lateStart = day();
    lateStart.p[0] = period(hm(23, 30), hm(7, 30), 60, 60, 60, 60, 1);
    ShiftRule earlyEnd = day();
    earlyEnd.p[0] = period(hm(16, 30), hm(0, 30), 60, 60, 60, 60, 1);
    const ShiftRule dayShift = day();
    struct Row {
        const char* name;
        const ShiftRule *before, *today, *after;
        int at;
        int offset, code, intNun;
    };
    // Minutes must be counted across midnight. A start at 23:30 and a pass at 00:10 are 1410 and
    // 1450, so 40 late; an end at 00:30 the next day is 1470, so leaving at 23:50 is 40 early.
    // After a night shift, 06:10 fits only the night's sign-out and 07:58 only the day shift's
    // sign-in.
    const Row rows[] = {
        {"nightSignIn", nullptr, &nightShift, nullptr, hm(21, 30), 0, 11, 0},
        {"nightSignOutNextMorning", &nightShift, nullptr, nullptr, hm(6, 20), -1, 21, 0},
        {"nightOvertimeNextMorning", &nightShift, nullptr, nullptr, hm(7, 0), -1, 211, 0},
        {"nightThenDayShift", &nightShift, &dayShift, nullptr, hm(6, 10), -1, 21, 0},
        {"dayShiftAfterNight", &nightShift, &dayShift, nullptr, hm(7, 58), 0, 11, 0},
        {"signInOpensBeforeMidnight", nullptr, nullptr, &earlyStart, hm(23, 45), 1, 11, 0},
        {"signInWindowLowerBound", nullptr, nullptr, &earlyStart, hm(23, 30), 0, 0, 0},
        {"beforeSignInWindow", nullptr, nullptr, &earlyStart, hm(23, 29), 0, 0, 0},
        {"signOutPastMidnight", &lateEnd, nullptr, nullptr, hm(0, 10), -1, 21, 0},
        {"signOutWindowUpperBound", &lateEnd, nullptr, nullptr, hm(0, 30), 0, 0, 0},
        {"afterSignOutWindow", &lateEnd, nullptr, nullptr, hm(0, 31), 0, 0, 0},
        {"lateSignInAfterMidnight", &lateStart, nullptr, nullptr, hm(0, 10), -1, 12, 40},
        {"earlySignOutBeforeMidnight", nullptr, &earlyEnd, nullptr, hm(23, 50), 0, 22, 40},
        {"signOutAfterMidnightOfEarlyEnd", &earlyEnd, nullptr, nullptr, hm(0, 40), -1, 21, 0},
        {"overtimeAfterWindowSameDay", nullptr, &nightShift, nullptr, hm(12, 0), 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const DayChoice c = chooseFixedDay(r.before, r.today, r.after, r.at, "");
        EXPECT_EQ(c.c.code, r.code);
        // Code 0 means that no window took the pass, so the offset and minutes of such rows are
        // not compared.
        if (r.code != 0) {
            EXPECT_EQ(c.dayOffset, r.offset);
            EXPECT_EQ(c.c.intNun, r.intNun);
        }
    }
}

// Each bound of a window that crosses midnight, one minute either side: a
// bound carried past midnight by the window's own minutes is outside for a
// pass from the other side; bounds on the pass's own day, and windows laid
// on the next day by ISNextday, hold both ends. The same shift every day.
TEST(DayChoice, WindowBoundsAcrossMidnight) {
    // Period 1 from 00:30 with 60 minutes before: sign-in window 23:30-01:30.
    const ShiftRule earlyStart = withPeriods({period(hm(0, 30), hm(8, 30), 60, 60, 60, 60)});
    // Period 2 of two, from 00:30 with 60 minutes before (period 1 00:00-00:20).
    const ShiftRule earlyStart2 = withPeriods(
        {period(hm(0, 0), hm(0, 20), 0, 10, 5, 5), period(hm(0, 30), hm(8, 30), 60, 60, 60, 60)});
    // Period 3 of three, from 00:30 with 60 minutes before.
    const ShiftRule earlyStart3 =
        withPeriods({period(hm(0, 0), hm(0, 20), 0, 10, 5, 5), period(hm(0, 22), hm(0, 28), 0, 1, 1, 1),
                     period(hm(0, 30), hm(8, 30), 60, 60, 60, 60)});
    // The last period ends 23:30 with 60 minutes after: sign-out window 22:30-00:30.
    const ShiftRule lateEnd = withPeriods({period(hm(15, 30), hm(23, 30), 60, 60, 60, 60)});
    // The window that crosses midnight belongs to the last period, so with two periods the late
    // sign-out must come out as 41.
    const ShiftRule lateEnd2 = withPeriods(
        {period(hm(8, 0), hm(12, 0), 60, 60, 60, 60), period(hm(15, 30), hm(23, 30), 60, 60, 60, 60)});
    // The same with three periods, where the code is 61. The earlier periods end by 14:10 and
    // cannot take the pass.
    const ShiftRule lateEnd3 =
        withPeriods({period(hm(8, 0), hm(12, 0), 60, 60, 60, 60), period(hm(13, 0), hm(14, 0), 30, 10, 10, 10),
                     period(hm(15, 30), hm(23, 30), 60, 60, 60, 60)});
    // Period 1 from 23:30 to 07:30 the next day: its sign-in window runs to 00:30.
    const ShiftRule lateStart = withPeriods({period(hm(23, 30), hm(7, 30), 60, 60, 60, 60, 1)});
    // Night shift 22:00-06:00: its sign-out window 05:00-07:00 lies on the next day.
    const ShiftRule night = withPeriods({period(hm(22, 0), hm(6, 0), 60, 60, 60, 60, 1)});
    // Period 1 from 16:30 to 00:30 the next day: its sign-out window opens 23:30.
    const ShiftRule earlyEnd = withPeriods({period(hm(16, 30), hm(0, 30), 60, 60, 60, 60, 1)});
    struct Row {
        const char* name;
        const ShiftRule* shift;
        int at;
        int offset, code, intNun;
    };
    // Sign-in codes are 11, 31 and 51 for periods 1 to 3, sign-out codes 21, 41 and 61. A sign-in
    // window from 23:30 refuses a pass at 23:30 and takes one at 23:31 for the next day, while its
    // end at 01:30 is still inside, 60 minutes late. For the end at 23:30 it is the reverse: 22:30
    // is inside, 00:30 outside. With the next-day mark both ends count, as 07:00 and 01:30 show.
    const Row rows[] = {
        // Sign-in before midnight, for the next day.
        {"inFromMinusOne", &earlyStart, hm(23, 29), 0, 0, 0},
        {"inFromAtBound", &earlyStart, hm(23, 30), 0, 0, 0},
        {"inFromPlusOne", &earlyStart, hm(23, 31), 1, 11, 0},
        {"inBeforeMidnight", &earlyStart, hm(23, 59), 1, 11, 0},
        {"inAtMidnight", &earlyStart, hm(0, 0), 0, 11, 0},
        {"inToMinusOne", &earlyStart, hm(1, 29), 0, 12, 59},
        {"inToAtBound", &earlyStart, hm(1, 30), 0, 12, 60},
        {"inToPlusOne", &earlyStart, hm(1, 31), 0, 0, 0},
        {"periodTwoInFromAtBound", &earlyStart2, hm(23, 30), 0, 0, 0},
        {"periodTwoInFromPlusOne", &earlyStart2, hm(23, 31), 1, 31, 0},
        {"periodThreeInFromAtBound", &earlyStart3, hm(23, 30), 0, 0, 0},
        {"periodThreeInFromPlusOne", &earlyStart3, hm(23, 31), 1, 51, 0},
        // Sign-out after midnight, for the day before.
        {"outFromMinusOne", &lateEnd, hm(22, 29), 0, 0, 0},
        {"outFromAtBound", &lateEnd, hm(22, 30), 0, 22, 60},
        {"outFromPlusOne", &lateEnd, hm(22, 31), 0, 22, 59},
        {"outAtMidnight", &lateEnd, hm(0, 0), -1, 21, 0},
        {"outToMinusOne", &lateEnd, hm(0, 29), -1, 21, 0},
        {"outToAtBound", &lateEnd, hm(0, 30), 0, 0, 0},
        {"outToPlusOne", &lateEnd, hm(0, 31), 0, 0, 0},
        {"periodTwoOutToMinusOne", &lateEnd2, hm(0, 29), -1, 41, 0},
        {"periodTwoOutToAtBound", &lateEnd2, hm(0, 30), 0, 0, 0},
        {"periodThreeOutToMinusOne", &lateEnd3, hm(0, 29), -1, 61, 0},
        {"periodThreeOutToAtBound", &lateEnd3, hm(0, 30), 0, 0, 0},
        // A sign-in window that its own minutes carry past midnight.
        {"lateStartInToMinusOne", &lateStart, hm(0, 29), -1, 12, 59},
        {"lateStartInToAtBound", &lateStart, hm(0, 30), 0, 0, 0},
        // Windows on the next day by ISNextday keep both bounds.
        {"nightOutToAtBound", &night, hm(7, 0), -1, 21, 0},
        {"nightOutToPlusOne", &night, hm(7, 1), 0, 0, 0},
        {"earlyEndOutFromMinusOne", &earlyEnd, hm(23, 29), 0, 0, 0},
        {"earlyEndOutFromAtBound", &earlyEnd, hm(23, 30), 0, 22, 60},
        {"earlyEndOutToAtBound", &earlyEnd, hm(1, 30), -1, 21, 0},
        {"earlyEndOutToPlusOne", &earlyEnd, hm(1, 31), 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The one shift stands on all three days, so the neighbouring days compete for each pass
        // and only the bounds decide.
        const DayChoice c = chooseFixedDay(r.shift, r.shift, r.shift, r.at, "");
        EXPECT_EQ(c.c.code, r.code);
        if (r.code != 0) {
            EXPECT_EQ(c.dayOffset, r.offset);
            EXPECT_EQ(c.c.intNun, r.intNun);
        }
    }
}

TEST(Merge, HoursNeverNegativeAndZeroHourShiftsDivideByNothing) {
    ShiftRule r = day();
    r.CW_Num = 1;
    // Windows this wide let the sign-in come after the sign-out, which drives the hours below zero
    // unless they are held.
    r.p[0] = period(hm(8, 0), hm(12, 0), 60, 300, 300, 60);
    r.p[1] = period(hm(13, 0), hm(17, 0), 60, 60, 60, 60);
    DayRow row;
    const QDate d(2024, 3, 4);
    // A merge returns true when it changed the row. Both punches go into the same row: 10:50 is
    // 170 minutes after the start, and 10:20 is 100 minutes before the end at 12:00. Together 270
    // minutes are lost out of 240.
    ASSERT_TRUE(mergeFixed(r, row, 12, 170, {"2024-03-04 10:50:00", hm(10, 50), 0}, d));
    ASSERT_TRUE(mergeFixed(r, row, 22, 100, {"2024-03-04 10:20:00", hm(10, 20), 0}, d));
    EXPECT_EQ(row.WorkHourP[0], 0.0);  // 4 h - 170 - 100 minutes
    EXPECT_GE(row.WorkHour, 0.0);
    EXPECT_EQ(row.NoWorkHour, 8.0);

    ShiftRule zero = day();
    // A shift of zero hours would make the day's share a division by zero; the shares must come
    // out as 0, not as infinity or not-a-number.
    zero.CW_HourNum = 0;
    DayRow z;
    ASSERT_TRUE(mergeFixed(zero, z, 11, 0, {"2024-03-04 07:55:00", hm(7, 55), 0}, d));
    ASSERT_TRUE(mergeFixed(zero, z, 21, 0, {"2024-03-04 17:02:00", hm(17, 2), 0}, d));
    EXPECT_EQ(z.WorkdayP[0], 0.0);
    EXPECT_EQ(z.Workday, 0.0);
    EXPECT_EQ(z.NoWorkHour, 0.0);
}

TEST(Flexible, SpanHoursTable) {
    ShiftRule r;
    r.CW_Mode = 2;
    r.CW_WorkNun = 8;
    r.CW_RestNum = 2;
    r.CW_HourNum = 8;
    r.CW_DayNum = 1;
    // Work and rest together: (8 + 2) * 60 minutes.
    EXPECT_EQ(flexibleLongestSpan(r), 600);
    struct Row {
        const char* name;
        int span;
        double hour, day;
    };
    // Up to half the work time, 240 minutes, each minute counts. From there to 360 the rest of two
    // hours is being used up and the hours stand at 4. Beyond that the rest is taken off: 540 -
    // 120 = 420 minutes, or 7 hours. From 600 on they stay at 8. The day is hours over 8, rounded:
    // 7 / 8 gives 0.88.
    const Row rows[] = {{"threeHours", 180, 3, 0.38},       {"justBelowHalf", 239, 3.98, 0.5},
                        {"exactlyHalf", 240, 4, 0.5},        {"betweenHalfAndRest", 300, 4, 0.5},
                        {"halfPlusRest", 360, 4, 0.5},       {"nineHours", 540, 7, 0.88},
                        {"longestNormal", 600, 8, 1},        {"beyondLongest", 660, 8, 1},
                        {"nothing", 0, 0, 0}};
    for (const Row& x : rows) {
        SCOPED_TRACE(x.name);
        const SpanHours h = flexibleSpanHours(r, x.span);
        EXPECT_DOUBLE_EQ(h.hour, x.hour);
        EXPECT_DOUBLE_EQ(h.day, x.day);
    }
    // Hours never fall as the span grows.
    double last = 0;
    // Runs past 240, 360 and 600, the places where the rule changes, as a wrong step there could
    // let a longer stay count for less.
    for (int s = 0; s <= 700; ++s) {
        const double h = flexibleSpanHours(r, s).hour;
        EXPECT_GE(h, last) << s;
        last = h;
    }
}

TEST(Flexible, EarliestAndLatestPunchWhateverTheOrder) {
    ShiftRule r;
    r.CW_Mode = 2;
    r.CW_WorkNun = 8;
    r.CW_RestNum = 2;
    r.p[0].HourNum = 4;
    r.p[0].DayNum = 0.5;
    // Out of time order on purpose: c is the earliest and b the latest, 15 minutes apart.
    const Punch a{"2024-03-04 09:08:00", hm(9, 8), 0}, b{"2024-03-04 09:15:00", hm(9, 15), 0},
        c{"2024-03-04 09:00:00", hm(9, 0), 0};
    DayRow sorted, shuffled;
    for (const Punch& p : {c, a, b}) mergeFlexible(r, sorted, p);
    // Here 09:08 arrives first and is later pushed out as the sign-in by 09:00. The row must end
    // up as if the punches had come in order.
    for (const Punch& p : {a, b, c}) mergeFlexible(r, shuffled, p);
    EXPECT_EQ(sorted.UTime[0], shuffled.UTime[0]);
    EXPECT_EQ(sorted.DTime[0], shuffled.DTime[0]);
    EXPECT_EQ(sorted.WorkHour, shuffled.WorkHour);
    EXPECT_EQ(shuffled.DTime[0], b.text);
    // 09:00 to 09:15 is a quarter of an hour.
    EXPECT_DOUBLE_EQ(shuffled.WorkHour, 0.25);
    // False tells the caller that the row stayed as it was.
    EXPECT_FALSE(mergeFlexible(r, shuffled, a)) << "a punch between the two changes nothing";
}

// Without fixed periods, passes are taken two by two, the first of a pair as sign-in and the
// second as sign-out.
TEST(Accumulated, PairsInTimeOrder) {
    std::vector<DayPass> passes;
    // Already in time order. The second field below is the time in seconds on a common base, so a
    // pair's hours are the difference: 07:00 to 11:30 is 4.5, and so is 12:30 to 17:00.
    const char* times[] = {"07:00:00", "11:30:00", "12:30:00", "17:00:00"};
    for (int i = 0; i < 4; ++i)
        passes.push_back({QString("2024-03-04 %1").arg(times[i]),
                          1709510400 + QTime(0, 0).secsTo(QTime::fromString(times[i], "hh:mm:ss"))});
    const AccumulatedDay d = accumulateDay(passes);
    EXPECT_DOUBLE_EQ(d.hours[0], 4.5);
    EXPECT_DOUBLE_EQ(d.hours[1], 4.5);
    EXPECT_DOUBLE_EQ(d.total, 9);
    // 9 hours make one day.
    EXPECT_DOUBLE_EQ(d.day, 1);
    // Each pass leaves a sign entry; the size must hold before signs[3] is read.
    ASSERT_EQ(d.signs.size(), 4u);
    EXPECT_EQ(d.signs[3].type, "签退");
    EXPECT_EQ(d.signs[3].pair, 2);
    // A lone pass has no partner and earns nothing.
    EXPECT_DOUBLE_EQ(accumulateDay({passes[0]}).day, 0);
}

TEST(Department, AveragesTable) {
    struct Row {
        const char* name;
        DepartmentCounts in;
        bool holiday;
        int perNum;
        double day, hour;
    };
    // The divisor is the larger of expected and present: with 10 expected, 6.5 / 10 = 0.65 days
    // and 52 / 10 = 5.2 hours; with 5 expected and 7 present it is 7, giving 0.93 and 7.43. On a
    // holiday nobody is expected, so the head count is 0 while the averages still go by the 7
    // present. With nobody at all they are 0, with no division.
    const Row rows[] = {{"scheduled", {10, 7, 6.5, 52}, false, 10, 0.65, 5.2},
                        {"morePresent", {5, 7, 6.5, 52}, false, 7, 0.93, 7.43},
                        {"noneExpected", {0, 0, 0, 0}, false, 0, 0, 0},
                        {"holiday", {10, 7, 6.5, 52}, true, 0, 0.93, 7.43},
                        {"holidayNobody", {10, 0, 0, 0}, true, 0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const DepartmentAverages a = departmentAverages(r.in, r.holiday);
        EXPECT_EQ(a.perNum, r.perNum);
        EXPECT_DOUBLE_EQ(a.averageDay, r.day);
        EXPECT_DOUBLE_EQ(a.averageHour, r.hour);
    }
}

TEST(RuleTable, LookupAndWholeSnapshots) {
    // An empty table is a plain miss, not an error.
    EXPECT_EQ(findShift({}, "A"), -1);
    std::vector<ShiftRule> rules(3);
    rules[0].CW_Abbreviation = "A";
    rules[1].CW_Abbreviation = "B";
    rules[2].CW_Abbreviation = "B";
    // Of two shifts with the same abbreviation the first one is found; the next check shows that
    // case matters.
    EXPECT_EQ(findShift(rules, "B"), 1);
    EXPECT_EQ(findShift(rules, "b"), -1);
    // Readers on three threads see either table whole while it is swapped.
    auto table = [](int n) {
        // Each row carries the table's own size, in the number and in the text, so a row from the
        // other table would give itself away.
        std::vector<ShiftRule> t(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            t[static_cast<std::size_t>(i)].CW_Abbreviation = QString::number(n);
            t[static_cast<std::size_t>(i)].CW_Num = n;
        }
        return t;
    };
    // Set before the readers start, so that none of them meets a table left by another test.
    setShiftRules(table(5));
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int k = 0; k < 3; ++k)
        readers.emplace_back([&] {
            while (!stop.load()) {
                // One snapshot is held for the whole loop. Asking again for each row could give
                // the other table and report a mix that no reader really saw.
                const auto snap = shiftRules();
                const int n = static_cast<int>(snap->size());
                for (const ShiftRule& r : *snap)
                    if (r.CW_Num != n || r.CW_Abbreviation != QString::number(n)) ++torn;
            }
        });
    // Swaps between 9 and 5 rows, so the size changes each time and a reader's table is replaced
    // while it is in use.
    for (int i = 0; i < 2000; ++i) setShiftRules(table(i % 2 ? 5 : 9));
    // Readers loop until this is set, so it must come before the joins.
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(torn.load(), 0);
    // The table is shared by the whole process; emptying it keeps these made-up shifts from later
    // tests.
    setShiftRules({});
}

}  // namespace
}  // namespace attendance
