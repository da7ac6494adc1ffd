// Page "考勤统计": the per-person totals of a date range, rebuilt into
// FC_WorkRecordTotal on a worker thread (MyThread601) and then paged.
#pragma once

#include "attendance/reports/ScratchPage.h"
#include "attendance/reports/report_members.h"

class TfrmCWPerTotal1 : public reports::ScratchPage {
    Q_OBJECT
public:
    TfrmCWPerTotal1(db::Connection& c, int scene, QWidget* parent = nullptr,
                    const QDateTime& now = QDateTime::currentDateTime());

    void FormShow();
    void ShowScene() override;
    void RzBBtn_Select2Click() override;
    void TreeView1Click() override;
    void RzBBtn_Cancel2Click() override;
    // Pause before each person of a run (ms).
    int pauseMs = 5;

protected:
    void runEnded(int status, const QString& error, int failedInserts) override;

private:
    void start(const reports::Where& selection);
};
