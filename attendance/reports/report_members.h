// The member settings and filters of the attendance detail page and the two
// department day pages.
#pragma once

#include <QDate>

#include "attendance/reports/report_frame.h"

namespace reports {

const Member& detailMember();          // tile 2, FC_WorkRecord
const Member& headCountMember();       // tile 7, FC_DepartmentWorkRecord
const Member& departmentDayMember();   // tile 8, FC_DepartmentWorkRecord
const Member& inOutMember();           // tile 1, FC_SupplementarySign
const Member& totalsMember();          // tile 3, FC_WorkRecordTotal
const Member& hoursMember();           // tile 4, FC_MonthTotal
const Member& timesMember();           // tile 5, FC_MonthTotal
const Member& symbolsMember();         // tile 6, FC_MonthTotal
const Member& departmentMonthMember(); // tile 9, FC_MonthTotal

inline int dayNumber(const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); }

// State boxes of the detail page.
struct StateBoxes {
    bool normal = false, overtime = false, late = false, early = false, absent = false;
};

// Query filter of the detail page; `name` empty = no name condition.
Where detailWhere(const QDate& start, const QDate& end, const QString& name, const StateBoxes& s);
// Tree filter of any member: the node condition and the date range.
Where rangeWhere(const QString& timeColumn, const QDate& start, const QDate& end, const Where& node);
// Query filter of the department pages.
Where departmentWhere(const QDate& start, const QDate& end, const QString& name);

// Query filter of the sign-in detail page: the punches from `start` 00:00:00
// to `end` 23:59:59 (stored seconds), the name or code, the kind ("" = all:
// "签到" or "签退") and the re-sign flag (-1 = any, 0 normal, 1 re-signed).
Where inOutWhere(const QDate& start, const QDate& end, const QString& name, const QString& kind, int signFlag);

// Settings key of the hidden-columns access code: [Basic] CWRecordColumnsCode.
inline constexpr const char* kAccessCodeSection = "Basic";
inline constexpr const char* kAccessCodeKey = "CWRecordColumnsCode";
inline constexpr const char* kAccessCodeDefault = "71829406";
QString hiddenColumnsCode(const QString& settingsFile);

}  // namespace reports
