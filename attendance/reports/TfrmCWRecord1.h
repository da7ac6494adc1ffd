// Page "考勤明细": the day rows of FC_WorkRecord by date range, name or code,
// attendance states and organisation tree; hidden punch-state columns opened
// by the access code of the settings file.
#pragma once

#include "attendance/reports/ReportPage.h"
#include "attendance/reports/report_members.h"

class TfrmCWRecord1 : public reports::ReportPage {
    Q_OBJECT
public:
    TfrmCWRecord1(db::Connection& c, int scene, QWidget* parent = nullptr,
                  const QDateTime& now = QDateTime::currentDateTime());

    void FormShow();
    void ShowScene() override;
    void RzBBtn_Select2Click() override;
    void TreeView1Click() override;
    void RzBBtn_Cancel2Click() override;
    void RzCBox_PageNum1Change() override;
    void Edit_Select2Change();
    reports::StateBoxes states() const;
    bool hiddenShown() const { return hiddenShown_; }

    QCheckBox* RzCBox_1 = nullptr;  // 正常
    QCheckBox* RzCBox_2 = nullptr;  // 加班
    QCheckBox* RzCBox_5 = nullptr;  // 早退
    QCheckBox* RzCBox_4 = nullptr;  // 迟到
    QCheckBox* RzCBox_3 = nullptr;  // 缺勤

private:
    bool hiddenShown_ = false;
};
