// Member settings and filters of the attendance detail and department pages.
#include "attendance/reports/report_members.h"

#include "attendance/reports/report_sheets.h"
#include "base/helpers.h"
#include "base/inifile.h"

namespace reports {

const Member& detailMember() {
    static const Member m{2, "FC_WorkRecord", "WR_AutoId", "WR_Select", "WR_Pername",
                          "WR_Time DESC, WR_Address1 DESC, WR_Pername DESC",
                          "WR_Time DESC, WR_Address1 DESC, WR_Pername DESC",
                          {"考勤明细", "Attendance detail"},
                          {"请先选择需要导出的人员信息！", "Please select the persons to export first!"},
                          true, {}};
    return m;
}

const Member& headCountMember() {
    static const Member m{7, "FC_DepartmentWorkRecord", "DWR_AutoId", "DWR_Select", "DWR_Name",
                          "DWR_Time DESC, DWR_Name DESC", "DWR_Time DESC, DWR_Name ASC",
                          {"出勤人数", "Head count"},
                          {"请先进行数据查询，然后再进行导出操作！", "Please query the data first, then export!"},
                          false, {}};
    return m;
}

const Member& departmentDayMember() {
    static const Member m{8, "FC_DepartmentWorkRecord", "DWR_AutoId", "DWR_Select", "DWR_Name",
                          "DWR_Time DESC, DWR_Name DESC", "DWR_Time DESC, DWR_Name DESC",
                          {"出勤日报", "Daily report"},
                          {"请先选择需要导出的部门信息！", "Please select the departments to export first!"},
                          false, {}};
    return m;
}

const Member& inOutMember() {
    static const Member m{1, "FC_SupplementarySign", "SS_AutoId", "SS_Check", "SS_PerName", "SS_DatetimeInt DESC",
                          "SS_DatetimeInt DESC",
                          {"签到明细", "Sign-in detail"},
                          {"请先选择需要导出的人员信息！", "Please select the persons to export first!"},
                          false, {}};
    return m;
}

const Member& totalsMember() {
    static const Member m{3, "FC_WorkRecordTotal", "WRT_AutoId", "WRT_Check", "WRT_Pername",
                          "WRT_Address1 DESC, WRT_Pername DESC", "WRT_Address1 DESC, WRT_Pername DESC",
                          {"考勤统计", "Attendance totals"},
                          {"请先选择需要导出的人员信息！", "Please select the persons to export first!"},
                          true, {}};
    return m;
}

namespace {
Member sheetMember(int tile, Text title) {
    return {tile, "FC_MonthTotal", "MT_AutoId", "MT_Check", "MT_PerName",
            "MT_Month DESC, MT_Address DESC, MT_PerName DESC", "MT_Month DESC, MT_Address DESC, MT_PerName DESC",
            title, {"请先选择需要导出的人员信息！", "Please select the persons to export first!"}, true, "MT_Month"};
}
}  // namespace

const Member& hoursMember() {
    static const Member m = sheetMember(4, {"出勤工时", "Work hours"});
    return m;
}
const Member& timesMember() {
    static const Member m = sheetMember(5, {"出勤时间", "Work times"});
    return m;
}
const Member& symbolsMember() {
    static const Member m = sheetMember(6, {"出勤符号", "Work symbols"});
    return m;
}

const Member& departmentMonthMember() {
    static const Member m{9, "FC_MonthTotal", "MT_AutoId", "MT_Check", "MT_Address",
                          "MT_Month DESC, MT_Address DESC, MT_PerName DESC",
                          "MT_Month DESC, MT_Address DESC, MT_PerName DESC",
                          {"出勤月报", "Monthly report"},
                          {"请先选择需要导出的部门信息！", "Please select the departments to export first!"},
                          false, "MT_Month"};
    return m;
}

Where detailWhere(const QDate& start, const QDate& end, const QString& name, const StateBoxes& s) {
    Where w;
    w.add("WR_Time >= ? AND WR_Time <= ?", {dayNumber(start), dayNumber(end)});
    w.addMostly("WR_Pername <> ''", "WR_Pername IS NULL OR WR_Pername = ''");
    addNameOrCode(w, "WR_PerCodeID", "WR_Pername", name);
    QStringList any;
    if (s.normal) any << "(WR_DelayNum = 0 AND WR_LeaveearlyNum = 0 AND WR_NoWorkNum = 0)";
    if (s.overtime) any << "(WR_OvertimeNum > 0 OR WR_HolidayWorkNum > 0 OR WR_HolidayWorkHour > 0.0)";
    if (s.late) any << "WR_DelayNum > 0";
    if (s.early) any << "WR_LeaveearlyNum > 0";
    if (s.absent) any << "WR_NoWorkNum > 0";
    if (!any.isEmpty()) w.add(any.join(" OR "));
    return w;
}

Where rangeWhere(const QString& timeColumn, const QDate& start, const QDate& end, const Where& node) {
    return keyRangeWhere(timeColumn, dayNumber(start), dayNumber(end), node);
}

Where departmentWhere(const QDate& start, const QDate& end, const QString& name) {
    Where w;
    w.add("DWR_Time >= ? AND DWR_Time <= ?", {dayNumber(start), dayNumber(end)});
    if (!name.isEmpty()) w.add(QString("DWR_Name LIKE ?%1").arg(kLikeEscape), {containsPattern(name)});
    return w;
}

Where inOutWhere(const QDate& start, const QDate& end, const QString& name, const QString& kind, int signFlag) {
    Where w;
    w.add("SS_DatetimeInt >= ? AND SS_DatetimeInt <= ?",
          {app::LocalToStoredSeconds(QDateTime(start, QTime(0, 0, 0))),
           app::LocalToStoredSeconds(QDateTime(end, QTime(23, 59, 59)))});
    addNameOrCode(w, "SS_PerCode", "SS_PerName", name);
    if (!kind.isEmpty()) w.add("SS_Type = ?", {kind});
    if (signFlag >= 0) w.add("SS_IsSignInt = ?", {signFlag});
    return w;
}

QString hiddenColumnsCode(const QString& settingsFile) {
    const std::string v = ini::readString(settingsFile.toStdString(), kAccessCodeSection, kAccessCodeKey,
                                          kAccessCodeDefault);
    return v.empty() ? QString(kAccessCodeDefault) : QString::fromStdString(v).trimmed();
}

}  // namespace reports
