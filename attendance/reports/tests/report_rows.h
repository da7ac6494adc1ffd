// Rows written straight into the report tables for the report tests.
#pragma once

#include <QString>

#include "attendance/tests/schedule_fixture.h"

namespace reports_test {

struct DayRow {
    QString name = "张三", code = "P1", address = "一号楼", address2 = "住户";
    int day = 20250101;
    int delay = 0, early = 0, absent = 0, overtime = 0, holidayNum = 0;
    double holidayHour = 0.0, holidayDay = 0.0;
    QString shift = "白班";
};

inline void addDay(schedule_test::Db& d, const DayRow& r) {
    const QString stime = QString("%1-%2-%3").arg(r.day / 10000).arg(r.day / 100 % 100, 2, 10, QChar('0'))
                              .arg(r.day % 100, 2, 10, QChar('0'));
    d.exec("INSERT INTO FC_WorkRecord (WR_PerCodeID, WR_PersonID, WR_Pername, WR_Address1, WR_Address2, WR_Time, "
           "WR_STime, WR_WorkName, WR_DelayNum, WR_LeaveearlyNum, WR_NoWorkNum, WR_OvertimeNum, WR_HolidayWorkNum, "
           "WR_HolidayWorkHour, WR_HolidayWorkDay, WR_WorkHour, WR_Select) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
           "?, ?, ?, 8, 0)",
           {r.code, r.code, r.name, r.address, r.address2, r.day, stime, r.shift, r.delay, r.early, r.absent,
            r.overtime, r.holidayNum, r.holidayHour, r.holidayDay});
}

inline void addDepartmentDay(schedule_test::Db& d, const QString& name, int day, int expected, int actual) {
    const QString stime = QString("%1-%2-%3").arg(day / 10000).arg(day / 100 % 100, 2, 10, QChar('0'))
                              .arg(day % 100, 2, 10, QChar('0'));
    d.exec("INSERT INTO FC_DepartmentWorkRecord (OS_AutoId, DWR_Name, DWR_Time, DWR_Stime, DWR_PerNum, DWR_PerNum1, "
           "DWR_WorkHour, DWR_Workday, DWR_Select) VALUES (0, ?, ?, ?, ?, ?, 8, 1, 0)",
           {name, day, stime, expected, actual});
}

}  // namespace reports_test
