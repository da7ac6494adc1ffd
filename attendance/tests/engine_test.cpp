// Passes through the record path into the day rows: each case is fed by
// attendance_replay on SQLite and by the same replay code on MariaDB.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>

#include "attendance/tests/engine_fixture.h"
#include "devices/device_register.h"

namespace attendance_test {
namespace {

constexpr const char* D = "2024-03-04";

// The strings are small texts, each cut by its own separator: blanks in shifts, ';' in schedule
// and passes, '|' between the rows of expect. So a value inside expect cannot contain '|' or a
// blank; a blank is written '_', as in 2024-03-04_07:55:00.
struct Case {
    const char* name;
    // These are only the shifts added to the world, not the ones scheduled. MissingShift depends
    // on the difference: it adds DAY but schedules GONE, so the engine finds a schedule row that
    // names an absent shift.
    const char* shifts;    // abbreviations of the library
    const char* schedule;  // World::schedule lines
    const char* passes;    // World::replay lines
    // An entry may name a day on which nothing was scheduled or fed. NightShift uses this: the
    // 06:20 pass of 5 March must land in the row of 4 March, and "p1 2024-03-05: none" proves that
    // it opened no second row.
    const char* expect;    // "person day: COL=value ...|person day: none"
    // Goes to both World::schedule and World::replay, so the schedule rows and the passes of a
    // case agree on the scene.
    int scene = 2;
    // Read only when logLine is not empty, so a case that expects no log text can leave both at
    // their defaults.
    const char* logFile = "";
    // Matched as a substring of the whole log, so the text may leave out whatever stands before or
    // after it on its line.
    const char* logLine = "";  // a line the log must hold
    // Zero is a real expectation, namely that a refused pass left no detail row, which is why "not
    // checked" needs the value -1. A replaced sign-in still counts once: 08:30 followed by 08:20
    // expects 1, while a full day with two passes expects 2.
    int signs = -1;            // detail rows of p1, when not -1
};

// Persons p1, p2, p3 of 研发部 exist in every case.
const Case kCases[] = {
    // One period 08:00-17:00, tolerance 5 minutes.
    {"OnTimeDay", "DAY", "p1 2024-03-04 DAY", "p1 2024-03-04 07:55:00;p1 2024-03-04 17:02:00",
     "p1 2024-03-04: WR_UOK1=1 WR_UNum1=0 WR_DOK1=1 WR_DNum1=0 WR_UTime1=2024-03-04_07:55:00 "
     "WR_DTime1=2024-03-04_17:02:00 WR_WorkHour1=8 WR_Workday1=1 WR_WorkHour=8 WR_Workday=1 WR_IsWorkDay=1 "
     "WR_NoWorkNum=0 WR_NoWorkHour=0 WR_WorkName=DAY WR_CheckType=自助签到签退 WR_CheckTypeNum=100 WR_Pername=名p1 "
     "WR_Address1=研发部 WR_PerCodeID=C-p1",
     2, "", "", 2},
    {"LateWithinAllowance", "DAY", "p1 2024-03-04 DAY", "p1 2024-03-04 08:05:00",
     "p1 2024-03-04: WR_UOK1=1 WR_UNum1=0 WR_DelayNum=0 WR_DelayMinute=0 WR_WorkHour=0 WR_NoWorkHour=8 WR_NoWorkNum=1"},
    {"LateBeyondAllowance", "DAY", "p1 2024-03-04 DAY", "p1 2024-03-04 08:06:00",
     "p1 2024-03-04: WR_UOK1=2 WR_UNum1=6 WR_DelayNum=1 WR_DelayMinute=6"},
    {"LateThenSignOut", "DAY", "p1 2024-03-04 DAY", "p1 2024-03-04 08:20:00;p1 2024-03-04 17:10:00",
     "p1 2024-03-04: WR_UOK1=2 WR_UNum1=20 WR_DelayNum=1 WR_DelayMinute=20 WR_WorkHour1=7.67 WR_Workday1=0.96 "
     "WR_WorkHour=7.67 WR_Workday=0.96 WR_NoWorkHour=0.33 WR_NoWorkNum=1 WR_NoWorkMinute=20"},
    {"LaterLateSignInIgnored", "DAY", "p1 2024-03-04 DAY", "p1 2024-03-04 08:20:00;p1 2024-03-04 08:30:00",
     "p1 2024-03-04: WR_UTime1=2024-03-04_08:20:00 WR_UNum1=20 WR_DelayMinute=20", 2, "", "", 1},
    {"LessLateSignInReplaces", "DAY", "p1 2024-03-04 DAY", "p1 2024-03-04 08:30:00;p1 2024-03-04 08:20:00",
     "p1 2024-03-04: WR_UTime1=2024-03-04_08:20:00 WR_UNum1=20 WR_DelayNum=1 WR_DelayMinute=20", 2, "", "", 1},
    {"EarlyLeave", "DAY", "p1 2024-03-04 DAY", "p1 2024-03-04 07:55:00;p1 2024-03-04 16:30:00",
     "p1 2024-03-04: WR_DOK1=2 WR_DNum1=30 WR_LeaveearlyNum=1 WR_LeaveearlyMinute=30 WR_WorkHour1=7.5 "
     "WR_Workday1=0.94 WR_WorkHour=7.5"},
    {"EarlyLeaveRemovedByNormalSignOut", "DAY", "p1 2024-03-04 DAY",
     "p1 2024-03-04 07:55:00;p1 2024-03-04 16:30:00;p1 2024-03-04 17:00:00",
     "p1 2024-03-04: WR_DOK1=1 WR_DNum1=0 WR_LeaveearlyNum=0 WR_LeaveearlyMinute=0 WR_WorkHour=8 "
     "WR_DTime1=2024-03-04_17:00:00"},
    {"LaterSignOutKept", "DAY", "p1 2024-03-04 DAY", "p1 2024-03-04 17:05:00;p1 2024-03-04 17:40:00",
     "p1 2024-03-04: WR_DTime1=2024-03-04_17:40:00 WR_DOK1=1", 2, "", "", 1},
    {"WindowBounds", "DAY", "p1 2024-03-04 DAY;p2 2024-03-04 DAY",
     "p1 2024-03-04 07:00:00;p2 2024-03-04 16:00:00",
     "p1 2024-03-04: WR_UOK1=1|p2 2024-03-04: WR_DOK1=2 WR_DNum1=60"},
    {"OutsideEveryWindow", "DAY", "p1 2024-03-04 DAY", "p1 2024-03-04 15:59:00", "p1 2024-03-04: none", 2,
     "CheckWorkdata.txt", "无有效考勤时间段匹配，班段：DAY,时间：2024-03-04 15:59:00", 0},
    // Overtime.
    {"OvertimeInWindow", "DAYOT", "p1 2024-03-04 DAYOT", "p1 2024-03-04 07:55:00;p1 2024-03-04 18:00:00",
     "p1 2024-03-04: WR_DOK1=1 WR_OvertimeNum=1 WR_OvertimeHour=1 WR_HolidayWorkNum=0 WR_WorkHour=8"},
    {"OvertimeAfterLastWindow", "DAYOT", "p1 2024-03-04 DAYOT", "p1 2024-03-04 07:55:00;p1 2024-03-04 19:30:00",
     "p1 2024-03-04: WR_DTime1=2024-03-04_19:30:00 WR_OvertimeNum=1 WR_OvertimeHour=2.5"},
    {"EarlierOvertimeSignOutIgnored", "DAYOT", "p1 2024-03-04 DAYOT",
     "p1 2024-03-04 07:55:00;p1 2024-03-04 19:30:00;p1 2024-03-04 18:00:00",
     "p1 2024-03-04: WR_DTime1=2024-03-04_19:30:00 WR_OvertimeHour=2.5"},
    {"NoOvertimeWhenClosed", "DAY", "p1 2024-03-04 DAY", "p1 2024-03-04 07:55:00;p1 2024-03-04 18:00:00",
     "p1 2024-03-04: WR_DOK1=1 WR_OvertimeNum=0 WR_OvertimeHour=0"},
    // Two and three periods.
    {"TwoPeriods", "TWO", "p1 2024-03-04 TWO",
     "p1 2024-03-04 07:55:00;p1 2024-03-04 12:05:00;p1 2024-03-04 12:55:00;p1 2024-03-04 17:01:00",
     "p1 2024-03-04: WR_WorkHour1=4 WR_Workday1=0.5 WR_WorkHour2=4 WR_Workday2=0.5 WR_WorkHour=8 WR_Workday=1 "
     "WR_UOK2=1 WR_DOK2=1",
     2, "", "", 4},
    {"TwoPeriodsOneMissing", "TWO", "p1 2024-03-04 TWO", "p1 2024-03-04 07:55:00;p1 2024-03-04 12:05:00",
     "p1 2024-03-04: WR_WorkHour1=4 WR_WorkHour2=0 WR_WorkHour=4 WR_Workday=0.5 WR_NoWorkHour=4 WR_NoWorkNum=1 "
     "WR_NoWorkMinute=240"},
    {"ThreePeriodsCapped", "THREE", "p1 2024-03-04 THREE",
     "p1 2024-03-04 07:50:00;p1 2024-03-04 11:05:00;p1 2024-03-04 11:55:00;p1 2024-03-04 15:05:00;"
     "p1 2024-03-04 15:55:00;p1 2024-03-04 19:05:00",
     "p1 2024-03-04: WR_WorkHour1=3 WR_WorkHour2=3 WR_WorkHour3=3 WR_WorkHour=8 WR_Workday=1 WR_NoWorkNum=0",
     2, "", "", 6},
    // The rounding rule: 1 h of an 8 h shift is 0.125 days, stored as 0.13.
    {"RoundingOneHourOfEight", "ONEHOUR", "p1 2024-03-04 ONEHOUR", "p1 2024-03-04 07:50:00;p1 2024-03-04 09:00:00",
     "p1 2024-03-04: WR_WorkHour1=1 WR_Workday1=0.13 WR_WorkHour=1 WR_Workday=0.13 WR_NoWorkHour=7"},
    {"NoSignOutNeeded", "NOOUT", "p1 2024-03-04 NOOUT", "p1 2024-03-04 07:55:00",
     "p1 2024-03-04: WR_WorkHour1=8 WR_WorkHour=8 WR_Workday=1"},
    {"ZeroHourShift", "ZERO", "p1 2024-03-04 ZERO", "p1 2024-03-04 07:55:00;p1 2024-03-04 17:02:00",
     "p1 2024-03-04: WR_WorkHour1=0 WR_Workday1=0 WR_WorkHour=0 WR_Workday=0 WR_NoWorkHour=0 WR_NoWorkNum=0"},
    {"HalfDayShift", "HALFDAY", "p1 2024-03-04 HALFDAY", "p1 2024-03-04 08:00:00;p1 2024-03-04 11:00:00",
     "p1 2024-03-04: WR_WorkHour1=3 WR_Workday1=0.38 WR_WorkHour=3 WR_Workday=0.38 WR_IsWorkDay=0.5"},
    // Holiday work.
    {"HolidayFirstPass", "HOL", "p1 2024-03-04 HOL", "p1 2024-03-04 07:55:00",
     "p1 2024-03-04: WR_IsHolidayDay=1 WR_IsWorkDay=0 WR_NoWorkNum=0 WR_NoWorkHour=0 WR_NoWorkMinute=0 WR_WorkHour=0"},
    // Holiday work: the day's hours and days as on a normal shift, whatever
    // the number of passes; only the absence columns stay 0.
    {"HolidayDayManyPasses", "HOL", "p1 2024-03-04 HOL;p2 2024-03-04 HOL",
     "p1 2024-03-04 07:55:00;p1 2024-03-04 17:02:00;"
     "p2 2024-03-04 07:55:00;p2 2024-03-04 07:56:00;p2 2024-03-04 16:59:00;p2 2024-03-04 17:02:00;p2 2024-03-04 07:50:00",
     "p1 2024-03-04: WR_HolidayWorkHour=8 WR_HolidayWorkDay=1 WR_NoWorkNum=0 WR_NoWorkHour=0 WR_WorkHour=8 "
     "WR_Workday=1 WR_IsHolidayDay=1 WR_IsWorkDay=0|"
     "p2 2024-03-04: WR_HolidayWorkHour=8 WR_HolidayWorkDay=1 WR_NoWorkNum=0 WR_NoWorkHour=0 WR_WorkHour=8 "
     "WR_Workday=1"},
    {"HolidayNoSignOutNeeded", "HOLNOOUT", "p1 2024-03-04 HOLNOOUT", "p1 2024-03-04 07:55:00",
     "p1 2024-03-04: WR_WorkHour=8 WR_Workday=1 WR_HolidayWorkHour=8 WR_NoWorkNum=0 WR_NoWorkHour=0"},
    {"HolidayOvertime", "HOL", "p1 2024-03-04 HOL",
     "p1 2024-03-04 07:55:00;p1 2024-03-04 18:30:00;p1 2024-03-04 07:50:00",
     "p1 2024-03-04: WR_HolidayWorkHour=9.5 WR_HolidayWorkDay=1 WR_HolidayWorkNum=1 WR_OvertimeNum=0 WR_WorkHour=8"},
    // Night shifts.
    {"NightShift", "NIGHT", "p1 2024-03-04 NIGHT", "p1 2024-03-04 21:30:00;p1 2024-03-05 06:20:00",
     "p1 2024-03-04: WR_UOK1=1 WR_DOK1=1 WR_DTime1=2024-03-05_06:20:00 WR_WorkHour=8 WR_WorkName=NIGHT|"
     "p1 2024-03-05: none"},
    {"NightShiftOvertime", "NIGHT", "p1 2024-03-04 NIGHT", "p1 2024-03-04 21:30:00;p1 2024-03-05 07:00:00",
     "p1 2024-03-04: WR_DOK1=1 WR_OvertimeHour=1 WR_OvertimeNum=1"},
    {"NightThenDifferentDayShift", "NIGHT DAY", "p1 2024-03-04 NIGHT;p1 2024-03-05 DAY",
     "p1 2024-03-04 21:55:00;p1 2024-03-05 06:10:00;p1 2024-03-05 07:58:00;p1 2024-03-05 17:03:00",
     "p1 2024-03-04: WR_DTime1=2024-03-05_06:10:00 WR_DOK1=1 WR_WorkHour=8|"
     "p1 2024-03-05: WR_UTime1=2024-03-05_07:58:00 WR_DTime1=2024-03-05_17:03:00 WR_WorkName=DAY WR_WorkHour=8"},
    {"NightWithoutScheduleNextDay", "NIGHT", "p1 2024-03-04 NIGHT",
     "p1 2024-03-04 21:55:00;p1 2024-03-05 06:10:00;p1 2024-03-05 09:00:00",
     "p1 2024-03-04: WR_DTime1=2024-03-05_06:10:00 WR_WorkHour=8|p1 2024-03-05: none"},
    // The bound of a window that crosses midnight, one minute either side:
    // a bound reached from the far side of midnight is outside the window.
    {"SignInWindowOpensBeforeMidnight", "EARLYSTART",
     "p1 2024-03-05 EARLYSTART;p2 2024-03-05 EARLYSTART;p3 2024-03-05 EARLYSTART;p4 2024-03-05 EARLYSTART;"
     "p5 2024-03-05 EARLYSTART",
     "p1 2024-03-04 23:45:00;p2 2024-03-04 23:30:00;p3 2024-03-04 23:29:00;p4 2024-03-04 23:30:00;"
     "p4 2024-03-04 23:45:00;p5 2024-03-04 23:31:00",
     "p1 2024-03-05: WR_UOK1=1 WR_UTime1=2024-03-04_23:45:00|p1 2024-03-04: none|"
     "p2 2024-03-05: none|p2 2024-03-04: none|p3 2024-03-05: none|"
     "p4 2024-03-05: WR_UOK1=1 WR_UTime1=2024-03-04_23:45:00|p5 2024-03-05: WR_UOK1=1 WR_UTime1=2024-03-04_23:31:00"},
    {"SignOutWindowRunsPastMidnight", "LATEEND",
     "p1 2024-03-04 LATEEND;p2 2024-03-04 LATEEND;p3 2024-03-04 LATEEND;p4 2024-03-04 LATEEND;p5 2024-03-04 LATEEND",
     "p1 2024-03-04 15:25:00;p1 2024-03-05 00:10:00;p2 2024-03-04 15:25:00;p2 2024-03-05 00:30:00;"
     "p3 2024-03-04 15:25:00;p3 2024-03-05 00:10:00;p3 2024-03-05 00:30:00;p4 2024-03-04 15:25:00;"
     "p4 2024-03-05 00:29:00;p5 2024-03-04 15:25:00;p5 2024-03-05 00:31:00",
     "p1 2024-03-04: WR_DOK1=1 WR_DTime1=2024-03-05_00:10:00 WR_WorkHour=8|p1 2024-03-05: none|"
     "p2 2024-03-04: WR_DOK1=0 WR_DTime1= WR_WorkHour=0|p2 2024-03-05: none|"
     "p3 2024-03-04: WR_DOK1=1 WR_DTime1=2024-03-05_00:10:00|p4 2024-03-04: WR_DOK1=1 WR_DTime1=2024-03-05_00:29:00|"
     "p5 2024-03-04: WR_DOK1=0 WR_DTime1=|p5 2024-03-05: none"},
    {"LastPeriodSignOutBoundPastMidnight", "LATEEND2 LATEEND3",
     "p1 2024-03-04 LATEEND2;p2 2024-03-04 LATEEND2;p3 2024-03-04 LATEEND3;p4 2024-03-04 LATEEND3",
     "p1 2024-03-04 15:25:00;p1 2024-03-05 00:29:00;p2 2024-03-04 15:25:00;p2 2024-03-05 00:30:00;"
     "p3 2024-03-04 15:25:00;p3 2024-03-05 00:29:00;p4 2024-03-04 15:25:00;p4 2024-03-05 00:30:00",
     "p1 2024-03-04: WR_DOK2=1 WR_DTime2=2024-03-05_00:29:00 WR_WorkHour2=8|"
     "p2 2024-03-04: WR_DOK2=0 WR_DTime2= WR_WorkHour2=0|p2 2024-03-05: none|"
     "p3 2024-03-04: WR_DOK3=1 WR_DTime3=2024-03-05_00:29:00 WR_WorkHour3=8|"
     "p4 2024-03-04: WR_DOK3=0 WR_DTime3= WR_WorkHour3=0|p4 2024-03-05: none"},
    {"SignInWindowRunsPastMidnight", "LATESTART", "p1 2024-03-04 LATESTART",
     "p1 2024-03-05 00:10:00;p1 2024-03-05 07:35:00",
     "p1 2024-03-04: WR_UOK1=2 WR_UNum1=40 WR_UTime1=2024-03-05_00:10:00 WR_DOK1=1 WR_WorkHour=7.33|"
     "p1 2024-03-05: none"},
    {"SignOutWindowOpensBeforeMidnight", "EARLYEND", "p1 2024-03-04 EARLYEND",
     "p1 2024-03-04 16:25:00;p1 2024-03-04 23:50:00",
     "p1 2024-03-04: WR_DOK1=2 WR_DNum1=40 WR_LeaveearlyMinute=40 WR_WorkHour=7.33"},
    {"TwoPeriodNightShift", "NIGHT2", "p1 2024-03-04 NIGHT2",
     "p1 2024-03-04 21:50:00;p1 2024-03-05 02:05:00;p1 2024-03-05 02:55:00;p1 2024-03-05 06:05:00",
     "p1 2024-03-04: WR_WorkHour1=4 WR_WorkHour2=3 WR_WorkHour=7 WR_Workday=0.88 WR_UTime2=2024-03-05_02:55:00|"
     "p1 2024-03-05: none"},
    // Overlapping windows.
    {"OverlapWithinPeriod", "OVL", "p1 2024-03-04 OVL;p2 2024-03-04 OVL",
     "p1 2024-03-04 07:50:00;p1 2024-03-04 12:00:00;p1 2024-03-04 17:02:00;"
     "p2 2024-03-04 17:02:00;p2 2024-03-04 12:00:00;p2 2024-03-04 07:50:00",
     "p1 2024-03-04: WR_UOK1=1 WR_DOK1=1 WR_DTime1=2024-03-04_17:02:00 WR_LeaveearlyNum=0 WR_WorkHour=8|"
     "p2 2024-03-04: WR_UOK1=1 WR_UTime1=2024-03-04_07:50:00 WR_DOK1=1 WR_DTime1=2024-03-04_17:02:00 "
     "WR_LeaveearlyNum=0 WR_DelayNum=0 WR_WorkHour=8"},
    {"OverlapEarlySignOut", "OVL", "p1 2024-03-04 OVL", "p1 2024-03-04 07:50:00;p1 2024-03-04 12:00:00",
     "p1 2024-03-04: WR_DOK1=2 WR_DNum1=300 WR_LeaveearlyMinute=300"},
    {"OverlapLateFirstPass", "OVL", "p1 2024-03-04 OVL", "p1 2024-03-04 09:00:00",
     "p1 2024-03-04: WR_UOK1=2 WR_UNum1=60 WR_DelayMinute=60"},
    {"OverlapBetweenPeriods", "OVL2", "p1 2024-03-04 OVL2;p2 2024-03-04 OVL2;p3 2024-03-04 OVL2",
     "p1 2024-03-04 12:10:00;p2 2024-03-04 12:20:00;p2 2024-03-04 12:10:00;p3 2024-03-04 12:10:00;"
     "p3 2024-03-04 12:50:00",
     "p1 2024-03-04: WR_DOK1=1 WR_DTime1=2024-03-04_12:10:00 WR_UTime2=|"
     "p2 2024-03-04: WR_DTime1=2024-03-04_12:10:00 WR_UTime2=2024-03-04_12:20:00 WR_UOK2=1|"
     "p3 2024-03-04: WR_UTime2=2024-03-04_12:50:00 WR_UOK2=2 WR_UNum2=20 WR_DelayNum=1 WR_DelayMinute=20"},
    // Terminals and schedules.
    {"DirectionRefused", "DAYDIR", "p1 2024-03-04 DAYDIR",
     "p1 2024-03-04 17:02:00 10.0.0.2;p1 2024-03-04 07:55:00 10.0.0.3", "p1 2024-03-04: none", 2,
     "CheckWorkdata.txt", "设备方向与考勤时段不一致,【入口设备，下班时间段】", 0},
    {"ExitTerminalCannotSignIn", "DAYDIR", "p1 2024-03-04 DAYDIR", "p1 2024-03-04 07:55:00 10.0.0.3",
     "p1 2024-03-04: none", 2, "CheckWorkdata.txt", "设备方向与考勤时段不一致【出口设备，上班时间段】", 0},
    {"NotAnAttendanceTerminal", "DAY", "p1 2024-03-04 DAY", "p1 2024-03-04 07:55:00 10.0.0.9", "p1 2024-03-04: none",
     2, "CheckWorkdata.txt", "DevIP：10.0.0.9,非考勤设备", 0},
    {"MissingShift", "DAY", "p1 2024-03-04 GONE", "p1 2024-03-04 07:55:00", "p1 2024-03-04: none", 2,
     "CheckWorkdata.txt", "班次信息未找到：GONE", 0},
    {"MissingSchedule", "DAY", "", "p1 2024-03-04 07:55:00", "p1 2024-03-04: none", 2, "CheckWorkdata.txt",
     "未进行人员排班PersonID：p1,WR_Address1:研发部", 0},
    {"RestDayAfterScheduledDay", "DAY", "p1 2024-03-04 DAY", "p1 2024-03-05 08:00:00", "p1 2024-03-05: none", 2,
     "CheckWorkdata.txt", "未进行人员排班PersonID：p1,WR_Address1:研发部", 0},
    {"UnknownPerson", "DAY", "p1 2024-03-04 DAY", "zz 2024-03-04 07:55:00", "zz 2024-03-04: none", 2,
     "CheckWorkdata.txt", "personId：zz未在数据库中"},
    {"PersonalScheduleWins", "DAY TWO", "@研发部 2024-03-04 DAY;p1 2024-03-04 TWO;p2 2024-03-04 -",
     "p1 2024-03-04 07:55:00;p2 2024-03-04 07:55:00",
     "p1 2024-03-04: WR_WorkName=TWO|p2 2024-03-04: WR_WorkName=DAY"},
    {"RepeatedPasses", "DAY", "p1 2024-03-04 DAY",
     "p1 2024-03-04 07:55:00;p1 2024-03-04 07:55:00;p1 2024-03-04 07:55:00",
     "p1 2024-03-04: WR_UOK1=1 WR_UTime1=2024-03-04_07:55:00", 2, "", "", 1},
    // Flexible shifts: C = (8 + 2) * 60 = 600 minutes, single-punch credit 4 h / 0.5 d.
    {"FlexibleSinglePass", "FLEX", "p1 2024-03-04 FLEX", "p1 2024-03-04 09:00:00",
     "p1 2024-03-04: WR_UTime1=2024-03-04_09:00:00 WR_UNum1=540 WR_DTime1= WR_WorkHour=4 WR_Workday=0.5 "
     "WR_NoWorkHour=4 WR_NoWorkMinute=240",
     2, "", "", 0},
    {"FlexibleSpans", "FLEX", "p1 2024-03-04 FLEX;p2 2024-03-04 FLEX;p3 2024-03-04 FLEX;p4 2024-03-04 FLEX;p5 2024-03-04 FLEX",
     "p1 2024-03-04 09:00:00;p1 2024-03-04 18:00:00;p2 2024-03-04 09:00:00;p2 2024-03-04 14:00:00;"
     "p3 2024-03-04 09:00:00;p3 2024-03-04 12:00:00;p4 2024-03-04 09:00:00;p4 2024-03-04 20:00:00;"
     "p5 2024-03-04 09:00:00;p5 2024-03-04 13:00:00",
     "p1 2024-03-04: WR_WorkHour=7 WR_Workday=0.88|p2 2024-03-04: WR_WorkHour=4 WR_Workday=0.5|"
     "p3 2024-03-04: WR_WorkHour=3 WR_Workday=0.38|p4 2024-03-04: WR_WorkHour=8 WR_Workday=1|"
     "p5 2024-03-04: WR_WorkHour=4 WR_Workday=0.5"},
    {"FlexibleAfternoonAndOrder", "FLEX", "p1 2024-03-04 FLEX;p2 2024-03-04 FLEX;p3 2024-03-04 FLEX",
     "p1 2024-03-04 15:00:00;p1 2024-03-04 23:00:00;p2 2024-03-04 18:00:00;p2 2024-03-04 09:00:00;"
     "p3 2024-03-04 14:00:00;p3 2024-03-04 09:00:00;p3 2024-03-04 11:00:00",
     "p1 2024-03-04: WR_UTime1=2024-03-04_15:00:00 WR_DTime1=2024-03-04_23:00:00 WR_WorkHour=6 WR_Workday=0.75|"
     "p2 2024-03-04: WR_UTime1=2024-03-04_09:00:00 WR_DTime1=2024-03-04_18:00:00 WR_WorkHour=7|"
     "p3 2024-03-04: WR_UTime1=2024-03-04_09:00:00 WR_DTime1=2024-03-04_14:00:00 WR_WorkHour=4"},
    {"FlexibleEveningAcrossMidnight", "FLEX", "p1 2024-03-04 FLEX;p1 2024-03-05 FLEX",
     "p1 2024-03-04 20:00:00;p1 2024-03-05 04:00:00",
     "p1 2024-03-04: WR_UTime1=2024-03-04_20:00:00 WR_DTime1=2024-03-05_04:00:00 WR_WorkHour=6|p1 2024-03-05: none"},
};

// The fixture holds no state. Each test builds its own World from GetParam(), so the tests can run
// in any order and one backend leaves nothing for the other.
class PassCases : public ::testing::TestWithParam<Backend> {};

// Runs the whole table inside one test per backend. The steps have a fixed order: shifts, persons
// and schedule must be in the database before the passes are replayed, because a pass is judged
// against them as it is fed, and the rows are read only afterwards.
TEST_P(PassCases, TableOfCases) {
    for (const Case& c : kCases) {
        // Because the cases share one test, a failure would otherwise not say which of them it
        // belongs to; the trace puts the case name into each failure message of this loop turn.
        SCOPED_TRACE(c.name);
        // A fresh world per case keeps the day rows, detail rows and log lines of one case out of
        // the next. It is destroyed at the end of the loop turn, so the worlds can share the
        // default slot: two of them are never alive at once here.
        World w(GetParam());
        // GTEST_SKIP returns from the test function, so without a database the whole table is
        // skipped for this backend, not just the current case.
        if (!w.ok()) GTEST_SKIP() << "no database for " << backendName(GetParam());
        for (const QString& s : QString(c.shifts).split(' ', Qt::SkipEmptyParts)) w.addShift(shift(s.toStdString()));
        // Five persons are added whatever the case schedules, since the midnight cases need p4 and
        // p5 to try a window bound one minute either side with a person of its own. For example,
        // EARLYSTART expects 23:30 to be refused (p2) and 23:31 to be taken (p5).
        for (const char* p : {"p1", "p2", "p3", "p4", "p5"}) w.addPerson(p, "研发部");
        w.schedule(c.schedule, c.scene);
        QString error;
        // An ASSERT, because rows read after a failed replay would only add misleading failures.
        // It also ends the test, so the cases further down the table do not run.
        ASSERT_EQ(w.replay(c.passes, c.scene, {}, &error), 0) << error.toStdString();
        // Decoded as UTF-8 because the expected values contain Chinese text, such as the
        // department name in OnTimeDay.
        for (const QString& e : QString::fromUtf8(c.expect).split('|')) {
            // The first colon ends the "person day" part. Later ones belong to clock times such as
            // 07:55:00, so splitting the entry at every colon would cut the values apart.
            const int colon = e.indexOf(':');
            const QStringList who = e.left(colon).split(' ');
            // who[1] relies on exactly one blank between person and day. The numbers are the
            // stored, rounded ones: in LateThenSignOut 20 late minutes leave 460 of 480, so 7.67
            // hours and 7.67 / 8 = 0.96 days, with 0.33 hours missing.
            expectRow(w.dayRow(who[0], who[1]), e.mid(colon + 1).toStdString(), e.left(colon).toStdString());
        }
        // Tests the first character, so the default "" means no log check. For a refused pass the
        // log text matters, as "none" alone cannot tell a missing schedule from a closed window or
        // a wrong terminal.
        if (*c.logLine) {
            EXPECT_TRUE(w.log(c.logFile).contains(QString::fromUtf8(c.logLine))) << c.logLine;
        }
        // Counts by the code C-p1, which p1 has because addPerson was called without a code. Rows
        // of the other persons are not counted, so a case with several persons can check only p1
        // here.
        if (c.signs >= 0) {
            EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_SupplementarySign WHERE SS_PerCode = ?", {QString("C-p1")}),
                      c.signs);
        }
    }
}

// A flexible day keeps its earliest punch as the sign-in and shows the
// latest as the sign-out only when it lies more than 10 minutes after it,
// whatever the order of the passes. Every order of each set is fed for a
// person of its own; all of them must end with the set's row.
TEST_P(PassCases, FlexibleDoublePunchInEveryOrder) {
    // One group of punches and the single row that each feeding order must produce. The order in
    // which the times are written carries no meaning.
    struct Set {
        const char* name;
        std::vector<const char*> times;
        const char* expect;
    };
    // The limit is counted in whole minutes: 09:10:59 after 09:00:00 is still 10 and gives no
    // sign-out, while 09:11:00 is 11 and does. Then the real span replaces the single-punch credit
    // of 4 hours, 11 / 60 = 0.18. WR_UNum1 and WR_DNum1 hold minutes since midnight here, so 09:11
    // is 9 * 60 + 11 = 551.
    const Set sets[] = {
        {"secondWithinTen", {"09:00:00", "09:05:00"},
         "WR_UTime1=2024-03-04_09:00:00 WR_UNum1=540 WR_DTime1= WR_DNum1=0 WR_WorkHour=4 WR_Workday=0.5"},
        {"secondAtTen", {"09:00:00", "09:10:59"}, "WR_UTime1=2024-03-04_09:00:00 WR_DTime1= WR_DNum1=0 WR_WorkHour=4"},
        {"secondPastTen", {"09:00:00", "09:11:00"},
         "WR_UTime1=2024-03-04_09:00:00 WR_DTime1=2024-03-04_09:11:00 WR_DNum1=551 WR_WorkHour=0.18"},
        {"earlierWithinTen", {"09:00:00", "08:50:00"},
         "WR_UTime1=2024-03-04_08:50:00 WR_UNum1=530 WR_DTime1= WR_DNum1=0 WR_WorkHour=4 WR_Workday=0.5"},
        // The middle punch is no sign-out for the first two, yet the span of
        // the three runs past 10 minutes.
        {"threeSpanPastTen", {"08:55:00", "09:00:00", "09:08:00"},
         "WR_UTime1=2024-03-04_08:55:00 WR_UNum1=535 WR_DTime1=2024-03-04_09:08:00 WR_DNum1=548 WR_WorkHour=0.22"},
        {"threeWithinTen", {"09:00:00", "09:04:00", "09:08:00"},
         "WR_UTime1=2024-03-04_09:00:00 WR_DTime1= WR_DNum1=0 WR_WorkHour=4 WR_Workday=0.5"},
    };
    // One world serves all sets and orders. They cannot disturb each other because each order gets
    // its own person, and this needs one replay instead of one per order.
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    w.addShift(shift("FLEX"));
    // Remembers what was fed for a person, so that the rows can be checked after the common replay
    // and a failure can name the set and the order. The set pointer refers into the local array
    // sets, which outlives the vector.
    struct Fed {
        QString person;
        const Set* set;
        QString order;
    };
    std::vector<Fed> fed;
    // Both texts grow through all sets and are handed over once, after the loops. Each piece ends
    // with ';', so the next one can simply be appended.
    std::string passes, schedule;
    for (const Set& set : sets) {
        // Indices are permuted rather than the times themselves: the times are const char*, and
        // comparing those would order them by address instead of by text.
        std::vector<int> order(set.times.size());
        // next_permutation visits every order only when it starts from the ascending one. Starting
        // from sorted indices also covers earlierWithinTen, whose times are listed later one
        // first.
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        // The body runs before the first permutation step, so the listed order is fed too. The
        // loop ends when next_permutation returns false on wrapping round to the ascending order,
        // after n! turns.
        do {
            // The number comes from the count of entries so far, and the entry is pushed at the
            // end of the turn, so the names run f1, f2 and so on without a repeat across the sets.
            const QString person = QString("f%1").arg(fed.size() + 1);
            w.addPerson(person, "弹性部");
            schedule += (person + " 2024-03-04 FLEX;").toStdString();
            QStringList shown;
            // The passes are appended in permuted order and not sorted by time, since the feeding
            // order is the very thing under test.
            for (int i : order) {
                passes += (person + " 2024-03-04 " + set.times[static_cast<std::size_t>(i)] + ";").toStdString();
                shown << set.times[static_cast<std::size_t>(i)];
            }
            // The address is valid after the loop only because set is a reference to the array
            // element. A loop over copies would leave a dangling pointer here.
            fed.push_back({person, &set, shown.join(' ')});
        } while (std::next_permutation(order.begin(), order.end()));
    }
    // Four sets of two punches give 2 orders each and two sets of three give 6 each, 20 persons in
    // all. It guards against a loop that silently feeds fewer orders, and must be adjusted when a
    // set is added.
    ASSERT_EQ(fed.size(), 4u * 2 + 2u * 6);
    w.schedule(schedule);
    QString error;
    ASSERT_EQ(w.replay(passes, 2, {}, &error), 0) << error.toStdString();
    // Each person is held against the row of its set, so two orders of one set that disagree show
    // up as a failure that names the order.
    for (const Fed& f : fed)
        expectRow(w.dayRow(f.person, "2024-03-04"), f.set->expect,
                  std::string(f.set->name) + " in the order " + f.order.toStdString());
}

// On a holiday-work day the members who worked count as present, and the
// department's averages divide by them; the day owes nobody anything.
TEST_P(PassCases, HolidayDayCountsItsMembersPresent) {
    // Uses a department of one and a department of three, so that the averages are checked both
    // where everybody worked and where one member did not complete the day.
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    w.addShift(shift("HOL"));
    w.addPerson("h1", "值班部");
    for (const char* p : {"r1", "r2", "r3"}) w.addPerson(p, "研发部");
    // The '@' rows schedule whole departments, so no person here has a schedule row of its own and
    // the shift must be found through the department.
    w.schedule("@值班部 2024-03-04 HOL;@研发部 2024-03-04 HOL");
    QString error;
    // r2 passes four times and r3 only signs in. The first shows that extra passes do not add to
    // the holiday hours, the second gives the department a member with no worked hours.
    ASSERT_EQ(w.replay("h1 2024-03-04 08:00:00;h1 2024-03-04 17:00:00;"
                       "r1 2024-03-04 08:00:00;r1 2024-03-04 17:00:00;"
                       "r2 2024-03-04 07:55:00;r2 2024-03-04 07:56:00;r2 2024-03-04 16:59:00;r2 2024-03-04 17:02:00;"
                       "r3 2024-03-04 08:00:00",
                       2, {}, &error),
              0)
        << error.toStdString();
    // Shared by the persons with two and with four passes: the number of passes must make no
    // difference to the row.
    const char* worked = "WR_WorkHour=8 WR_Workday=1 WR_HolidayWorkHour=8 WR_HolidayWorkDay=1 WR_NoWorkHour=0 "
                         "WR_NoWorkNum=0 WR_IsWorkDay=0 WR_IsHolidayDay=1";
    expectRow(w.dayRow("h1", "2024-03-04"), worked, "two passes");
    expectRow(w.dayRow("r1", "2024-03-04"), worked, "two passes");
    expectRow(w.dayRow("r2", "2024-03-04"), worked, "four passes");
    // Without a sign-out there are no hours, yet the absence columns stay 0 as well, because a
    // holiday-work day owes no hours. On the ordinary shift DAY the same single pass gives
    // WR_NoWorkHour=8.
    expectRow(w.dayRow("r3", "2024-03-04"), "WR_WorkHour=0 WR_Workday=0 WR_NoWorkHour=0 WR_NoWorkNum=0", "sign-in only");
    expectRow(w.departmentRow("值班部", "2024-03-04"),
              "DWR_PerNum=0 DWR_PerNum1=1 DWR_WorkHour=8 DWR_Workday=1 DWR_AverageHour=8 DWR_AverageDay=1 "
              "DWR_HolidayWorkHour=8 DWR_NoWorkNum=0",
              "one member");
    // The divisor is the 2 members present, 16 / 2 = 8 hours. Dividing by all three members would
    // give 5.33, so r3 is what makes this check tell the two apart.
    expectRow(w.departmentRow("研发部", "2024-03-04"),
              "DWR_PerNum=0 DWR_PerNum1=2 DWR_WorkHour=16 DWR_Workday=2 DWR_AverageHour=8 DWR_AverageDay=1 "
              "DWR_NoWorkNum=0 DWR_NoWorkHour=0",
              "two of three present");
}

// Each person passes once at a different time, so a detail row can be traced back to its person by
// the time even where the codes are blank or equal.
TEST_P(PassCases, DetailRowsFollowThePerson) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    w.addShift(shift("DAY"));
    // Two persons without a code, and two sharing one: each keeps its own rows.
    w.addPerson("p1", "研发部", " ");
    w.addPerson("p2", "研发部", " ");
    w.addPerson("p3", "研发部", "SAME");
    // p3 and p4 share a code and a day. Were detail rows matched by code alone, p4's 07:30 could
    // take the place of p3's 08:20, as a better sign-in does within one person's day, and fewer
    // than 4 rows would remain.
    w.addPerson("p4", "研发部", "SAME");
    w.schedule("@研发部 2024-03-04 DAY");
    ASSERT_EQ(w.replay("p1 2024-03-04 07:55:00;p2 2024-03-04 07:40:00;p3 2024-03-04 08:20:00;p4 2024-03-04 07:30:00"),
              0);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_SupplementarySign"), 4);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_SupplementarySign WHERE SS_Datetime = '2024-03-04 08:20:00'"), 1);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_SupplementarySign WHERE SS_Datetime = '2024-03-04 07:30:00'"), 1);
    // All four are sign-ins of the first period, including p3's late one: a late pass gets the
    // same kind of detail row as a punctual one.
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_SupplementarySign WHERE SS_IsSign = '否' AND SS_IsSignInt = 0 "
                      "AND SS_CWname = 'DAY' AND SS_CWTime = '2024-03-04' AND SS_Type = '签到' AND SS_Num = 1"),
              4);
}

// Neither a shift nor a schedule row is added: in scene 1 the day is built by pairing the passes
// in time order. The team row sums the three workers, 9 + 4.5 + 4 = 17.5 hours, and 17.5 / 3 =
// 5.83 on average.
TEST_P(PassCases, AccumulatedHoursOnSite) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    const int a = w.addWorker("甲", "一公司", "木工班");
    const int b = w.addWorker("乙", "一公司", "木工班");
    const int c = w.addWorker("丙", "一公司", "木工班");
    // Workers are addressed by the id that addWorker returns, written as text, both in the pass
    // lines and when their rows are read.
    const QString A = QString::number(a), B = QString::number(b), C = QString::number(c);
    std::string passes;
    // The text t follows the day unchanged, so it may carry a terminal after the time, as the
    // canteen pass below does.
    auto add = [&](const QString& who, const char* t) { passes += (who + " 2024-03-04 " + t + ";").toStdString(); };
    // Two closed pairs: 07:00 to 11:30 and 12:30 to 17:00, 4.5 hours each, 9 together.
    for (const char* t : {"07:00:00", "11:30:00", "12:30:00", "17:00:00"}) add(A, t);
    // A canteen terminal that feeds no attendance: its pass pairs with nothing.
    w.addDevice("10.0.0.9", "", 0);
    // Appended last but lying between the first two passes in time. If it counted, the pairs would
    // become 07:00-10:00 and 11:30-12:30 with 17:00 left open, and the row of A would change
    // throughout.
    add(A, "10:00:00 10.0.0.9");
    // The third pass opens a second pair that nothing closes, so WR_UTime2 is filled, WR_DTime2
    // stays empty and only the first 4.5 hours count.
    for (const char* t : {"07:00:00", "11:30:00", "12:30:00"}) add(B, t);
    // Nine passes make four closed pairs and an open one. The row has three periods, so the third
    // collects the rest as comma lists: in at 11, 13 and 15, out at 12 and 14. That is 1 + 1 = 2
    // hours there and 1 + 1 + 2 = 4 for the day.
    for (const char* t : {"07:00:00", "08:00:00", "09:00:00", "10:00:00", "11:00:00", "12:00:00", "13:00:00",
                          "14:00:00", "15:00:00"})
        add(C, t);
    QString error;
    ASSERT_EQ(w.replay(passes, 1, {}, &error), 0) << error.toStdString();
    expectRow(w.dayRow(A, "2024-03-04"),
              "WR_WorkName=默认计时 WR_WorkHour1=4.5 WR_WorkHour2=4.5 WR_WorkHour=9 WR_Workday=1 WR_IsWorkDay=1 "
              "WR_UTime2=2024-03-04_12:30:00 WR_DTime2=2024-03-04_17:00:00 WR_Address1=一公司木工班",
              "four passes");
    expectRow(w.dayRow(B, "2024-03-04"), "WR_WorkHour1=4.5 WR_WorkHour2=0 WR_UTime2=2024-03-04_12:30:00 WR_DTime2= "
                                         "WR_WorkHour=4.5",
              "three passes");
    expectRow(w.dayRow(C, "2024-03-04"),
              "WR_UTime3=2024-03-04_11:00:00,13:00:00,15:00:00 WR_DTime3=2024-03-04_12:00:00,14:00:00 "
              "WR_WorkHour3=2 WR_WorkHour=4",
              "nine passes");
    // Here every pass has a detail row, including the unpaired ninth. The rows are found by the
    // worker's id in SS_PerCode, unlike the C-p1 code used in the table of cases.
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_SupplementarySign WHERE SS_PerCode = ? AND SS_CWname = '默认计时'", {C}),
              9);
    // The team row: expected = all three workers, all present.
    expectRow(w.departmentRow("一公司木工班", "2024-03-04"),
              "DWR_PerNum=3 DWR_PerNum1=3 DWR_WorkHour=17.5 DWR_AverageHour=5.83", "team row");
}

// A terminal re-addressed between two passes of a day (the device page's
// edit): the day is recomputed from both passes, the earlier one still
// carrying the old address. A terminal that feeds no attendance is left out.
TEST_P(PassCases, AccumulatedDayKeepsThePassesOfAReaddressedTerminal) {
    // Needs two replays with the edit between them, because the first pass has to be stored under
    // the old address before the terminal changes.
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    const QString a = QString::number(w.addWorker("甲", "一公司", "木工班"));
    QString error;
    ASSERT_EQ(w.replay((a + " 2024-03-04 08:00:00;" + a + " 2024-03-04 10:00:00 10.0.0.9").toStdString(), 1, {},
                       &error),
              0)
        << error.toStdString();
    // Only the address is meant to differ for the terminal: the name stays the one the default
    // terminal has, with the old address in it.
    devices::DeviceInput in;
    in.ip = "10.0.0.7";
    in.name = "门10.0.0.1";
    in.area = "一号楼";
    ASSERT_EQ(devices::editDevice(w.conn(), "10.0.0.1", "在线", "", in, "无区域", &error), devices::DeviceResult::Ok)
        << error.toStdString();
    // Makes sure that the old address is really gone from the device table. Otherwise the 08:00
    // pass could still be matched through its old row and the test would prove nothing.
    ASSERT_EQ(w.count("SELECT COUNT(*) FROM FC_device WHERE Dev_IP = '10.0.0.1'"), 0);
    // The expected 9 hours run from 08:00 to 17:00. Dropping the earlier pass would leave 17:00 as
    // a lone sign-in, and counting the 10:00 one would pair it with 08:00 and give 2 hours.
    ASSERT_EQ(w.replay((a + " 2024-03-04 17:00:00 10.0.0.7").toStdString(), 1, {}, &error), 0) << error.toStdString();
    expectRow(w.dayRow(a, "2024-03-04"),
              "WR_WorkName=默认计时 WR_UTime1=2024-03-04_08:00:00 WR_DTime1=2024-03-04_17:00:00 WR_WorkHour1=9 "
              "WR_WorkHour=9",
              "both passes");
}

// The passes are written partly in the comma form "person,terminal,time", which allows a line with
// a missing or an empty field that the blank-separated form could not express.
TEST_P(PassCases, BadLinesNameTheirLine) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    w.addShift(shift("DAY"));
    w.addPerson("p1", "研发部");
    w.schedule("p1 2024-03-04 DAY");
    struct Bad {
        const char* name;
        const char* passes;
        const char* reason;
    };
    // The reasons count lines from 1. In two of the entries the faulty line comes second, after a
    // good one, so the number has to be that of the faulty line and not a constant.
    const Bad bad[] = {
        {"badTime", "p1 2024-03-04 07:55:00;p1,10.0.0.1,2024-03-04 25:00:00", "line 2: pass time"},
        {"fields", "p1,10.0.0.1", "line 1: expected 3 fields"},
        {"emptyTerminal", "p1 2024-03-04 07:55:00;p1,,2024-03-04 17:00:00", "line 2: empty terminal IP"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        QString error;
        EXPECT_NE(w.replay(b.passes, 2, {}, &error), 0);
        EXPECT_TRUE(error.contains(b.reason)) << error.toStdString();
        // The good first line of badTime and emptyTerminal would leave a day row if lines were fed
        // while being read. The world is shared by the entries, so a row left by one would also
        // fail those after it.
        EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_WorkRecord"), 0) << "nothing is fed before the file checks out";
    }
}

// The replay takes the terminals from the device table as the program
// loads it: a terminal that is not enabled, or not registered at all, gives
// a pass of an unregistered device without attendance.
TEST_P(PassCases, TerminalsAsTheProgramKnowsThem) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    w.addShift(shift("DAY"));
    for (const char* p : {"p1", "p2", "p3"}) w.addPerson(p, "研发部");
    w.schedule("@研发部 2024-03-04 DAY");
    // Written as plain SQL because addDevice takes no state. Dev_IsCW is 1, so the state 未启用 is
    // the only thing that keeps this terminal from feeding attendance.
    w.exec("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_InOut, Dev_IsCW, Dev_State) VALUES (?, ?, ?, ?, 1, ?)",
           {QString("10.0.0.5"), QString("侧门"), QString("一号楼"), QString("入口"), QString("未启用")});
    QString error;
    // One replay covers a terminal that is not enabled, one absent from the table and, with no
    // address given, the default terminal. The times differ by a minute but all match the pattern
    // 07:5% used below.
    ASSERT_EQ(w.replay("p1 2024-03-04 07:55:00 10.0.0.5;p2 2024-03-04 07:56:00 10.9.9.9;p3 2024-03-04 07:57:00", 2, {},
                       &error),
              0)
        << error.toStdString();
    struct Want {
        const char* who;
        const char* ip;
        const char* name;
        const char* area;
        const char* direction;
    };
    // p1 must get the same substitute labels as p2, although its terminal has a name, an area and
    // a direction in the table: a terminal that is not enabled is treated like an unknown one.
    const Want want[] = {{"p1", "10.0.0.5", "未注册设备", "未知区域", "未知方向"},
                         {"p2", "10.9.9.9", "未注册设备", "未知区域", "未知方向"},
                         {"p3", "10.0.0.1", "门10.0.0.1", "", ""}};
    for (const Want& x : want) {
        SCOPED_TRACE(x.who);
        // The passage itself must be recorded exactly once for each person, even where no
        // attendance follows. COALESCE lets an empty area or direction match whether it is stored
        // as NULL or as an empty text.
        EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_InOut WHERE IO_PersonId = ? AND IO_DevIP = ? AND IO_DevName = ? AND "
                          "COALESCE(IO_DevArea, '') = ? AND COALESCE(IO_Direction, '') = ? AND IO_type = ? AND "
                          "IO_Name = ? AND IO_Address1 = '研发部' AND IO_snaptime LIKE '2024-03-04 07:5%'",
                          {QString(x.who), QString(x.ip), QString(x.name), QString(x.area), QString(x.direction),
                           QString("职员"), "名" + QString(x.who)}),
                  1);
    }
    expectRow(w.dayRow("p1", "2024-03-04"), "none", "disabled terminal");
    expectRow(w.dayRow("p2", "2024-03-04"), "none", "unregistered terminal");
    expectRow(w.dayRow("p3", "2024-03-04"), "WR_UOK1=1 WR_UTime1=2024-03-04_07:57:00", "attendance terminal");
    // Read once after the replay, since the refusals of both terminals must stand in the same log.
    const QString trail = w.log("CheckWorkdata.txt");
    EXPECT_TRUE(trail.contains("DevIP：10.0.0.5,非考勤设备")) << trail.toStdString();
    EXPECT_TRUE(trail.contains("DevIP：10.9.9.9,非考勤设备"));
    // All three are expected through the department's schedule, but none counts as present: two
    // passes gave no attendance, and p3 has a sign-in without a sign-out, as r3 has in the holiday
    // test.
    expectRow(w.departmentRow("研发部", "2024-03-04"), "DWR_PerNum=3 DWR_PerNum1=0", "department");
}

// Runs each test of the suite once per backend. The returned name becomes part of the test name,
// so it must be unique and consist of letters and digits as gtest requires.
INSTANTIATE_TEST_SUITE_P(Engines, PassCases, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const auto& info) { return backendName(info.param); });

}  // namespace
}  // namespace attendance_test
