// Page "签到明细": the punch detail rows of FC_SupplementarySign, from the
// terminals and from re-signs, by date range, name or code, kind and re-sign
// flag, or by a node of the organisation tree.
#pragma once

#include "attendance/reports/ReportPage.h"
#include "attendance/reports/report_members.h"

class TfrmCWInOut1 : public reports::ReportPage {
    Q_OBJECT
public:
    TfrmCWInOut1(db::Connection& c, int scene, QWidget* parent = nullptr,
                 const QDateTime& now = QDateTime::currentDateTime());

    void FormShow();
    void ShowScene() override;
    void RzBBtn_Select2Click() override;
    void TreeView1Click() override;
    void RzBBtn_Cancel2Click() override;
    void RzCBox_PageNum1Change() override;
    void frmCWInOutFormMaxMin();
    void Timer_MaxMinTimer();

    // Widths of the column-width timer for a filter bar `barWidth` pixels
    // wide, given the widths of the grid's first eleven columns.
    struct Widths {
        int grid, lastColumn;
    };
    static Widths columnWidths(int barWidth, int firstElevenWidth);

    QComboBox* RzCBox_Type = nullptr;    // 全部 / 签到 / 签退
    QComboBox* RzCBox_IsSign = nullptr;  // 补签状态 / 正常 / 补签
    QTimer* Timer_MaxMin = nullptr;      // 10 ms, one-shot
};
