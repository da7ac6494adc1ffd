// Rows written straight into the report tables for the report tests.
#pragma once

#include <QString>

#include "attendance/tests/schedule_fixture.h"

namespace reports_test {

// Puts attendance rows straight into the work record tables, so that a report test can build its
// data without going through the program's own statistics. The row structs carry defaults for a
// plausible day, and a test overwrites just the fields it is about before handing the row to its
// adder. The adders write the day twice, once as the integer key and once as the text that dayText
// makes from it, so both columns agree. refuseRowsNamed works the other way round: once called,
// matching inserts fail, so it belongs after the seeding of the table it guards.
struct DayRow {
    QString name = "张三", code = "P1", address = "一号楼", address2 = "住户";
    int day = 20250101;
    int delay = 0, early = 0, absent = 0, overtime = 0, holidayNum = 0;
    double holidayHour = 0.0, holidayDay = 0.0;
    QString shift = "白班";
};

// "yyyy-mm-dd" of a day key yyyymmdd.
inline QString dayText(int day) {
    // For 20201105 this gives 2020, then 202011 % 100 = 11, then 5, which the field width 2 and
    // the fill '0' turn into "05": "2020-11-05".
    return QString("%1-%2-%3").arg(day / 10000).arg(day / 100 % 100, 2, 10, QChar('0')).arg(day % 100, 2, 10, QChar('0'));
}

inline void addDay(schedule_test::Db& d, const DayRow& r) {
    const QString stime = dayText(r.day);
    // The values bind by position, so a new column needs its place in both lists. The code fills
    // WR_PerCodeID and WR_PersonID alike, and the working hours are fixed at 8.
    d.exec("INSERT INTO FC_WorkRecord (WR_PerCodeID, WR_PersonID, WR_Pername, WR_Address1, WR_Address2, WR_Time, "
           "WR_STime, WR_WorkName, WR_DelayNum, WR_LeaveearlyNum, WR_NoWorkNum, WR_OvertimeNum, WR_HolidayWorkNum, "
           "WR_HolidayWorkHour, WR_HolidayWorkDay, WR_WorkHour, WR_Select) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
           "?, ?, ?, 8, 0)",
           {r.code, r.code, r.name, r.address, r.address2, r.day, stime, r.shift, r.delay, r.early, r.absent,
            r.overtime, r.holidayNum, r.holidayHour, r.holidayDay});
}

inline void addDepartmentDay(schedule_test::Db& d, const QString& name, int day, int expected, int actual) {
    const QString stime = dayText(day);
    // `expected` lands in DWR_PerNum and `actual` in DWR_PerNum1.
    d.exec("INSERT INTO FC_DepartmentWorkRecord (OS_AutoId, DWR_Name, DWR_Time, DWR_Stime, DWR_PerNum, DWR_PerNum1, "
           "DWR_WorkHour, DWR_Workday, DWR_Select) VALUES (0, ?, ?, ?, ?, ?, 8, 1, 0)",
           {name, day, stime, expected, actual});
}

// A day row with every column the sheets and totals read.
struct PersonDay {
    int person = 1;
    QString code = "P1", name = "张三", address = "一部", address2 = "职员", shift = "DAY";
    int day = 20201105;
    // Index 0 to 2 stands for period 1 to 3: in[0] goes to WR_UTime1 and out[0] to WR_DTime1.
    QString in[3], out[3];  // "yyyy-mm-dd hh:nn:ss" or empty
    double hours = 8, days = 1, dueDays = 1, overtimeHours = 0, holidayDays = 0, holidayHours = 0, absentHours = 0;
    int delay = 0, delayMinutes = 0, early = 0, earlyMinutes = 0, absent = 0, overtime = 0, holidayNum = 0,
        isHoliday = 0;
};

inline void addPersonDay(schedule_test::Db& d, const PersonDay& r) {
    // Thirty bound values followed by a fixed 0 for WR_Select. Mind the similar names: `days` goes
    // to WR_Workday, `dueDays` to WR_IsWorkDay.
    d.exec("INSERT INTO FC_WorkRecord (Per_AutoID, WR_PerCodeID, WR_PersonID, WR_Pername, WR_Address1, WR_Address2, "
           "WR_WorkName, WR_Time, WR_STime, WR_UTime1, WR_DTime1, WR_UTime2, WR_DTime2, WR_UTime3, WR_DTime3, "
           "WR_WorkHour, WR_Workday, WR_IsWorkDay, WR_OvertimeNum, WR_OvertimeHour, WR_DelayNum, WR_DelayMinute, "
           "WR_LeaveearlyNum, WR_LeaveearlyMinute, WR_NoWorkNum, WR_NoWorkHour, WR_HolidayWorkDay, "
           "WR_HolidayWorkHour, WR_HolidayWorkNum, WR_IsHolidayDay, WR_Select) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
           {r.person, r.code, r.code, r.name, r.address, r.address2, r.shift, r.day, dayText(r.day), r.in[0], r.out[0],
            r.in[1], r.out[1], r.in[2], r.out[2], r.hours, r.days, r.dueDays, r.overtime, r.overtimeHours, r.delay,
            r.delayMinutes, r.early, r.earlyMinutes, r.absent, r.absentHours, r.holidayDays, r.holidayHours,
            r.holidayNum, r.isHoliday});
}

// A trigger that refuses the rows of `table` whose `column` is `value`.
inline void refuseRowsNamed(schedule_test::Db& d, const char* table, const char* column, const QString& value) {
    // The two engines share no syntax for raising an error in a trigger. The value is pasted into
    // the statement between single quotes, so it must not contain one itself. The trigger's name
    // is fixed, so a second call on the same database needs a DROP TRIGGER refuse first.
    if (d.conn().engine() == db::Engine::Embedded)
        d.exec(QString("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN NEW.%2 = '%3' "
                       "BEGIN SELECT RAISE(ABORT, 'refused by test'); END")
                   .arg(table, column, value));
    else
        d.exec(QString("CREATE TRIGGER refuse BEFORE INSERT ON %1 FOR EACH ROW BEGIN IF NEW.%2 = '%3' THEN "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by test'; END IF; END")
                   .arg(table, column, value));
}

}  // namespace reports_test
