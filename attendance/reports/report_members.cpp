// Member settings and filters of the attendance detail and department pages.
#include "attendance/reports/report_members.h"

#include "base/inifile.h"

namespace reports {

const Member& detailMember() {
    static const Member m{2, "FC_WorkRecord", "WR_AutoId", "WR_Select", "WR_Pername",
                          "WR_Time DESC, WR_Address1 DESC, WR_Pername DESC",
                          "WR_Time DESC, WR_Address1 DESC, WR_Pername DESC",
                          {"考勤明细", "Attendance detail"},
                          {"请先选择需要导出的人员信息！", "Please select the persons to export first!"},
                          true};
    return m;
}

const Member& headCountMember() {
    static const Member m{7, "FC_DepartmentWorkRecord", "DWR_AutoId", "DWR_Select", "DWR_Name",
                          "DWR_Time DESC, DWR_Name DESC", "DWR_Time DESC, DWR_Name ASC",
                          {"出勤人数", "Head count"},
                          {"请先进行数据查询，然后再进行导出操作！", "Please query the data first, then export!"},
                          false};
    return m;
}

const Member& departmentDayMember() {
    static const Member m{8, "FC_DepartmentWorkRecord", "DWR_AutoId", "DWR_Select", "DWR_Name",
                          "DWR_Time DESC, DWR_Name DESC", "DWR_Time DESC, DWR_Name DESC",
                          {"出勤日报", "Daily report"},
                          {"请先选择需要导出的部门信息！", "Please select the departments to export first!"},
                          false};
    return m;
}

Where detailWhere(const QDate& start, const QDate& end, const QString& name, const StateBoxes& s) {
    Where w;
    w.add("WR_Time >= ? AND WR_Time <= ?", {dayNumber(start), dayNumber(end)});
    w.addMostly("WR_Pername <> ''", "WR_Pername IS NULL OR WR_Pername = ''");
    if (!name.isEmpty()) {
        const QString p = containsPattern(name);
        w.add(QString("WR_PerCodeID LIKE ?%1 OR WR_Pername LIKE ?%1").arg(kLikeEscape), {p, p});
    }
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
    Where w;
    w.addGroup(node);
    w.add(timeColumn + " >= ? AND " + timeColumn + " <= ?", {dayNumber(start), dayNumber(end)});
    return w;
}

Where departmentWhere(const QDate& start, const QDate& end, const QString& name) {
    Where w;
    w.add("DWR_Time >= ? AND DWR_Time <= ?", {dayNumber(start), dayNumber(end)});
    if (!name.isEmpty()) w.add(QString("DWR_Name LIKE ?%1").arg(kLikeEscape), {containsPattern(name)});
    return w;
}

QString hiddenColumnsCode(const QString& settingsFile) {
    const std::string v = ini::readString(settingsFile.toStdString(), kAccessCodeSection, kAccessCodeKey,
                                          kAccessCodeDefault);
    return v.empty() ? QString(kAccessCodeDefault) : QString::fromStdString(v).trimmed();
}

}  // namespace reports
