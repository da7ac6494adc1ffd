// Pages "出勤人数" (head counts) and "出勤日报" (department daily): the
// department day rows of FC_DepartmentWorkRecord by date range, unit name
// and organisation tree.
#pragma once

#include "attendance/reports/ReportPage.h"
#include "attendance/reports/report_members.h"

namespace reports {

// The two pages differ in columns, messages, export order and widths.
class DepartmentDayPage : public ReportPage {
    Q_OBJECT
public:
    DepartmentDayPage(db::Connection& c, bool daily, int scene, QWidget* parent, const QDateTime& now);

    void FormShow();
    void ShowScene() override;
    void RzBBtn_Select2Click() override;
    void TreeView1Click() override;
    void RzBBtn_Cancel2Click() override;
    void RzCBox_PageNum1Change() override;
    void Timer_MaxMinTimer();
    // Width of the data columns for a page area `w` pixels wide.
    static int dataColumnWidth(bool daily, int w) { return daily ? (w - 80) / 8 : (w - 90) / 4; }

    QTimer* Timer_MaxMin = nullptr;

private:
    bool daily_;
};

}  // namespace reports

class TfrmCWdepartmentPerNum1 : public reports::DepartmentDayPage {
    Q_OBJECT
public:
    TfrmCWdepartmentPerNum1(db::Connection& c, int scene, QWidget* parent = nullptr,
                            const QDateTime& now = QDateTime::currentDateTime())
        : DepartmentDayPage(c, false, scene, parent, now) {}
    void frmCWdepartmentPerNumMaxMin();
};

class TfrmCWdepartmentDay1 : public reports::DepartmentDayPage {
    Q_OBJECT
public:
    TfrmCWdepartmentDay1(db::Connection& c, int scene, QWidget* parent = nullptr,
                         const QDateTime& now = QDateTime::currentDateTime())
        : DepartmentDayPage(c, true, scene, parent, now) {}
    void frmCWdepartmentDayMaxMin();
};
