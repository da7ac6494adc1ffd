// The member settings and filters of the attendance detail page and the two
// department day pages.
#pragma once

#include <QDate>

#include "attendance/reports/report_frame.h"

namespace reports {

const Member& detailMember();          // tile 2, FC_WorkRecord
const Member& headCountMember();       // tile 7, FC_DepartmentWorkRecord
const Member& departmentDayMember();   // tile 8, FC_DepartmentWorkRecord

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

// Settings key of the hidden-columns access code: [Basic] CWRecordColumnsCode.
inline constexpr const char* kAccessCodeSection = "Basic";
inline constexpr const char* kAccessCodeKey = "CWRecordColumnsCode";
inline constexpr const char* kAccessCodeDefault = "71829406";
QString hiddenColumnsCode(const QString& settingsFile);

}  // namespace reports
