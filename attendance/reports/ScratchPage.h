// A report page that rebuilds its scratch table on a worker thread before it
// shows it: the progress box, the areas disabled while a run goes on, the
// end of the run and the data timer that shows page 1. States: idle ->
// building (progress box, areas disabled) -> loading (the data timer) ->
// idle. UI thread.
#pragma once

#include <QPointer>
#include <memory>

#include "attendance/reports/ReportPage.h"
#include "attendance/reports/report_runs.h"

class QGroupBox;
class QProgressBar;

namespace reports {

class ScratchPage : public ReportPage {
    Q_OBJECT
public:
    ScratchPage(db::Connection& c, const Member& m, std::vector<Column> columns, int scene, QWidget* parent);

    // Starts the run that `make` builds over the lease of the member's
    // table; refused with a message while another run holds the table.
    using MakeRun = std::function<ScratchRun*(std::shared_ptr<ScratchLease>)>;
    bool startRun(const MakeRun& make);
    bool building() const { return !job_.isNull(); }
    // Page size change: the data timer (nothing is rebuilt).
    void RzCBox_PageNum1Change() override;
    void Timer_ShowDataTimer();

    QGroupBox* GroupBox_Progress = nullptr;  // 601 x 89, hidden until a run starts
    QProgressBar* RzProgressStatus1 = nullptr;
    QLabel* Label_Progress = nullptr;
    QTimer* Timer_ShowData = nullptr;  // 100 ms, one-shot

signals:
    // The data timer has shown page 1 after a run or a page size change.
    void shown();

protected:
    // What the page does when its run has ended (UI thread); the default is
    // the monthly sheets': the message of a failure or of rows that could
    // not be saved, else "考勤数据统计完成" for 500 ms; then the data timer.
    virtual void runEnded(int status, const QString& error, int failedInserts);
    // `detailed`: a failure's message carries the error text.
    bool detailedFailure_ = false;
    void hideProgressAndShow(int afterMs);
    // The date pickers become month pickers "yyyy-MM" with up-down buttons,
    // both on `today`.
    void useMonthPickers(const QDate& today);
    // Widens the column so that a value like `sample` is shown whole in the
    // grid's font (the design widths were made for a narrower font).
    void widenToFit(int column, const QString& sample);
    void resizeEvent(QResizeEvent* e) override;

    std::shared_ptr<ScratchLease> lease_;  // held from the run's start until page 1 is shown
    QPointer<ScratchRun> job_;

private:
    void placeProgressBox();
};

}  // namespace reports
