// Page "出勤月报": per department and month the head count present on each
// day, rebuilt into FC_MonthTotal on a worker thread (MyThread801).
#pragma once

#include "attendance/reports/ScratchPage.h"
#include "attendance/reports/report_members.h"

class TfrmCWdepartmentMonth1 : public reports::ScratchPage {
    Q_OBJECT
public:
    TfrmCWdepartmentMonth1(db::Connection& c, int scene, QWidget* parent = nullptr,
                           const QDateTime& now = QDateTime::currentDateTime());

    void FormShow();
    void ShowScene() override;
    void RzBBtn_Select2Click() override;
    void TreeView1Click() override;
    void RzBBtn_Cancel2Click() override;

    QDateTimeEdit* RzCBox_StartTime = nullptr;
    QDateTimeEdit* RzCBox_EndTime = nullptr;

private:
    void start(const reports::Where& selection);
};
