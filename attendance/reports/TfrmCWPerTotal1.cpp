// Page "考勤统计".
#include "attendance/reports/TfrmCWPerTotal1.h"

#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include "foundation/grid/FrozenColumns.h"
#include "foundation/texts/texts.h"

using namespace reports;

namespace {
// Rebuilds the totals of a date range through a MyThread601 run and then pages the result. The
// select button and a tree click each build a condition on WR_ columns and pass it to start, which
// adds the range and calls startRun; the grid then shows the WRT_ columns. A failed run ends in
// runEnded, while other results go on to the data timer of ScratchPage. Columns 4 to 7 are
// addressed by position, so a column inserted before them means changing those numbers too.
std::vector<Column> totalsColumns() {
    return {{"", {"", ""}, 40},
            {"", {"序号", "No."}, 40},
            {"WRT_PerCodeID", {"人员编号", "Person code"}, 80},
            {"WRT_Pername", {"人员姓名", "Name"}, 70},
            {"WRT_Address1", {"", ""}, 70},
            {"WRT_Address2", {"", ""}, 70},
            {"WRT_STime", {"开始日期", "Start date"}, 80},
            {"WRT_ETime", {"结束日期", "End date"}, 80},
            {"WRT_IsWorkDay", {"应出勤天数", "Days due"}, 80},
            {"WRT_Workday", {"实出勤天数", "Days worked"}, 80},
            {"WRT_WorkHour", {"出勤小时", "Work hours"}, 70},
            {"WRT_OvertimeNum", {"加班次数", "Overtimes"}, 90},
            {"WRT_OvertimeHour", {"加班小时", "Overtime hours"}, 90},
            {"WRT_DelayNum", {"迟到次数", "Late times"}, 70},
            {"WRT_DelayMinute", {"迟到分钟", "Late minutes"}, 70},
            {"WRT_LeaveearlyNum", {"早退次数", "Early leaves"}, 70},
            {"WRT_LeaveearlyMinute", {"早退分钟", "Early minutes"}, 70},
            {"WRT_NoWorkNum", {"缺勤次数", "Absences"}, 70},
            {"WRT_NoWorkHour", {"缺勤小时", "Absent hours"}, 70},
            {"WRT_HolidayWorkDay", {"  假日加班  天数", "  Holiday work  days"}, 70},
            {"WRT_HolidayWorkHour", {"  假日加班  小时", "  Holiday work  hours"}, 70},
            {"WRT_HolidayWorkNum", {"假日班后加班次数", "Holiday after-shift overtimes"}, 70}};
}
QString dayText(const QDate& d) { return d.toString("yyyy-MM-dd"); }
}  // namespace

TfrmCWPerTotal1::TfrmCWPerTotal1(db::Connection& c, int scene, QWidget* parent, const QDateTime& now)
    : ScratchPage(c, totalsMember(), totalsColumns(), scene, parent) {
    placeholder_ = "姓名/编号";
    filterBar->addStretch();
    // Opened on 17 May, the range is 1 May to 17 May.
    RzDTP_Start->setDate(QDate(now.date().year(), now.date().month(), 1));
    RzDTP_End->setDate(now.date());
    grid::freezeColumns(DBGridEh2, 4);
    FormShow();
}

void TfrmCWPerTotal1::FormShow() {
    InitCWInoutColor();
    ShowScene();
    setPlaceholder(Edit_Select2, sceneWord(placeholder_));
    // Columns 6 and 7 hold the start and end dates. Calling this again does no harm, as widenToFit
    // leaves a column that is wide enough alone.
    for (int c : {6, 7}) widenToFit(c, "0000-00-00");
}

// Columns 4 and 5 are declared without a title and get it here from the scene's captions.
void TfrmCWPerTotal1::ShowScene() {
    ReportPage::ShowScene();
    setColumnTitle(4, sceneWord(scene_.AreaCaption));
    setColumnTitle(5, sceneWord(scene_.TypeCaption));
}

void TfrmCWPerTotal1::RzBBtn_Select2Click() {
    const QDate s = RzDTP_Start->date(), e = RzDTP_End->date();
    // Equal dates pass and give a range of one day.
    if (e < s) {
        say({"开始时间不能大于结束时间", "The start cannot be later than the end"});
        return;
    }
    Where w = keyRangeWhere("WR_Time", dayNumber(s), dayNumber(e));
    addNameOrCode(w, "WR_PerCodeID", "WR_Pername", nameText());
    start(w);
}

// The node's condition is joined with the date range and the name box, so text left in that box
// also narrows a tree selection.
void TfrmCWPerTotal1::TreeView1Click() {
    if (!TreeView1->currentItem()) return;
    // No check of the dates: a reversed range finds nothing.
    Where w = keyRangeWhere("WR_Time", dayNumber(RzDTP_Start->date()), dayNumber(RzDTP_End->date()),
                            selectedNodeCondition("WR_Address1"));
    addNameOrCode(w, "WR_PerCodeID", "WR_Pername", nameText());
    start(w);
}

void TfrmCWPerTotal1::start(const Where& selection) {
    const QDate s = RzDTP_Start->date(), e = RzDTP_End->date();
    const TotalsRange range{dayNumber(s), dayNumber(e), dayText(s), dayText(e)};
    // Read once per run: a later change of pauseMs counts from the next run.
    const int pause = pauseMs;
    // Capturing by reference works because startRun calls the lambda before it returns, or not at
    // all when it refuses the run.
    startRun([&](std::shared_ptr<ScratchLease> lease) { return new MyThread601(std::move(lease), selection, range, pause); });
}

// Clears the name box alone; the dates and the rows shown stay.
void TfrmCWPerTotal1::RzBBtn_Cancel2Click() { setPlaceholder(Edit_Select2, sceneWord(placeholder_)); }

void TfrmCWPerTotal1::runEnded(int status, const QString& error, int failedInserts) {
    Q_UNUSED(failedInserts);  // an insert that fails stops this run
    // The base runEnded is not called, so job_ has to be cleared here, or building() could stay
    // true and block the next run.
    job_.clear();
    if (status == RunResult::Failed) {
        // The grid keeps what it showed; the table is as it was before the run.
        GroupBox_Progress->hide();
        // This path never reaches the data timer, so it does that handler's work itself: without
        // these two calls the page would stay disabled and keep its hold on the table. No query
        // runs and shown() is not emitted.
        setAreasEnabled(true);
        lease_.reset();
        say({"数据统计异常", "Statistics failed"}, "\r" + error);
        return;
    }
    // An empty result also comes here and gets the completed text for 500 ms, where the base page
    // would go on at once without it.
    Label_Progress->setText(texts::InLanguage("考勤数据统计完成", "Attendance statistics completed"));
    hideProgressAndShow(500);
}
