// Pages "出勤人数" and "出勤日报".
#include "attendance/reports/TfrmCWdepartment.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include "foundation/texts/texts.h"

namespace reports {

namespace {
std::vector<Column> columnsOf(bool daily) {
    if (!daily)
        return {{"", {"", ""}, 40},
                {"", {"序号", "No."}, 50},
                {"DWR_Stime", {"出勤日期", "Date"}, 180},
                {"DWR_Name", {"部门", "Department"}, 180},
                {"DWR_PerNum", {"应出勤人数", "Expected head count"}, 200},
                {"DWR_PerNum1", {"实出勤人数", "Actual head count"}, 200}};
    return {{"", {"", ""}, 40},
            {"", {"序号", "No."}, 40},
            {"DWR_Stime", {"出勤日期", "Date"}, 100},
            {"DWR_Name", {"部门", "Department"}, 100},
            {"DWR_PerNum", {"应出勤总人数", "Expected total"}, 100},
            {"DWR_PerNum1", {"实出勤总人数", "Actual total"}, 100},
            {"DWR_WorkHour", {"总工时", "Total hours"}, 95},
            {"DWR_Workday", {"总工日", "Total days"}, 95},
            {"DWR_AverageHour", {"平均工时", "Average hours"}, 90},
            {"DWR_AverageDay", {"平均工日", "Average days"}, 90}};
}
QString shownOf(const QString& zh) { return sceneWord(zh); }
}  // namespace

DepartmentDayPage::DepartmentDayPage(db::Connection& c, bool daily, int scene, QWidget* parent, const QDateTime& now)
    : ReportPage(c, daily ? departmentDayMember() : headCountMember(), columnsOf(daily), scene, parent),
      daily_(daily) {
    filterBar->addStretch();
    DBGridEh2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Timer_MaxMin = new QTimer(this);
    Timer_MaxMin->setInterval(10);
    Timer_MaxMin->setSingleShot(true);
    connect(Timer_MaxMin, &QTimer::timeout, this, &DepartmentDayPage::Timer_MaxMinTimer);
    RzDTP_Start->setDisplayFormat("yyyy-MM-dd HH:mm");
    RzDTP_End->setDisplayFormat("yyyy-MM-dd HH:mm");
    RzDTP_Start->setDateTime(QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0)));
    RzDTP_End->setDateTime(now);
    FormShow();
}

void DepartmentDayPage::FormShow() {
    InitCWInoutColor();
    ShowScene();
    Timer_MaxMin->start();
}

void DepartmentDayPage::ShowScene() {
    ReportPage::ShowScene();
    placeholder_ = scene_.AreaCaption;
    setPlaceholder(Edit_Select2, shownOf(scene_.AreaCaption));
    setColumnTitle(3, shownOf(scene_.AreaCaption));
}

void DepartmentDayPage::RzBBtn_Select2Click() {
    if (RzDTP_Start->dateTime() > RzDTP_End->dateTime()) {
        if (daily_)
            say({"开始时间不能大于结束时间", "The start cannot be later than the end"});
        else
            say({"数据统计异常，请重新操作", "Statistics failed, please try again"});
        return;
    }
    where_ = departmentWhere(RzDTP_Start->date(), RzDTP_End->date(), nameText());
    querySequence();
}

void DepartmentDayPage::TreeView1Click() {
    if (RzDTP_Start->dateTime() > RzDTP_End->dateTime()) {
        say({"开始日期不能大于结束日期", "The start date cannot be later than the end date"});
        return;
    }
    where_ = rangeWhere("DWR_Time", RzDTP_Start->date(), RzDTP_End->date(), selectedNodeCondition("DWR_Name"));
    querySequence();
}

void DepartmentDayPage::RzBBtn_Cancel2Click() { setPlaceholder(Edit_Select2, shownOf(scene_.AreaCaption)); }

void DepartmentDayPage::RzCBox_PageNum1Change() { querySequence(); }

void DepartmentDayPage::Timer_MaxMinTimer() {
    Timer_MaxMin->stop();
    const int w = daily_ ? DBGridEh2->width() : FilterPanel->width();
    const int each = dataColumnWidth(daily_, w);
    for (int c = 2; c < model_.columnCount(); ++c) DBGridEh2->setColumnWidth(c, each);
    fitTitles();
}

}  // namespace reports

void TfrmCWdepartmentPerNum1::frmCWdepartmentPerNumMaxMin() { Timer_MaxMin->start(); }
void TfrmCWdepartmentDay1::frmCWdepartmentDayMaxMin() { Timer_MaxMin->start(); }
