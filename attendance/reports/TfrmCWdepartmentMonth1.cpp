// Page "出勤月报".
#include "attendance/reports/TfrmCWdepartmentMonth1.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTreeWidget>

#include "foundation/grid/FrozenColumns.h"
#include "foundation/texts/texts.h"

using namespace reports;

namespace {
std::vector<Column> monthColumns() {
    std::vector<Column> c = {{"", {"", ""}, 40},
                             {"", {"序号", "No."}, 40},
                             {"MT_Address", {"部门", "Department"}, 100},
                             {"MT_Month", {"月份", "Month"}, 60}};
    static const char* kDays[] = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11",
                                  "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22",
                                  "23", "24", "25", "26", "27", "28", "29", "30", "31"};
    for (int d = 1; d <= 31; ++d) c.push_back({QString("MT_Day%1").arg(d), {kDays[d - 1], kDays[d - 1]}, 40});
    c.push_back({"MT_PerNum", {"出勤总人数", "Total present"}, 80});
    return c;
}
}  // namespace

TfrmCWdepartmentMonth1::TfrmCWdepartmentMonth1(db::Connection& c, int scene, QWidget* parent, const QDateTime& now)
    : ScratchPage(c, departmentMonthMember(), monthColumns(), scene, parent) {
    RzCBox_StartTime = RzDTP_Start;
    RzCBox_EndTime = RzDTP_End;
    useMonthPickers(now.date());
    filterBar->addStretch();
    grid::freezeColumns(DBGridEh2, 4);
    FormShow();
}

void TfrmCWdepartmentMonth1::FormShow() {
    InitCWInoutColor();
    ShowScene();
    widenToFit(3, "0000-00");
}

void TfrmCWdepartmentMonth1::ShowScene() {
    ReportPage::ShowScene();
    placeholder_ = scene_.AreaCaption;
    setPlaceholder(Edit_Select2, sceneWord(scene_.AreaCaption));
    setColumnTitle(2, sceneWord(scene_.AreaCaption));
}

void TfrmCWdepartmentMonth1::RzBBtn_Select2Click() {
    const int s = monthStartKey(RzCBox_StartTime->date()), e = monthEndKey(RzCBox_EndTime->date());
    if (e < s) {
        say({"开始时间不能大于结束时间", "The start cannot be later than the end"});
        return;
    }
    Where w = keyRangeWhere("DWR_Time", s, e);
    const QString name = nameText();
    if (!name.isEmpty()) w.add(QString("DWR_Name LIKE ?%1").arg(kLikeEscape), {containsPattern(name)});
    start(w);
}

void TfrmCWdepartmentMonth1::TreeView1Click() {
    if (!TreeView1->currentItem()) return;
    const int s = monthStartKey(RzCBox_StartTime->date()), e = monthEndKey(RzCBox_EndTime->date());
    if (e < s) {
        say({"开始时间不能大于结束时间", "The start cannot be later than the end"});
        return;
    }
    start(keyRangeWhere("DWR_Time", s, e, selectedNodeCondition("DWR_Name")));
}

void TfrmCWdepartmentMonth1::start(const Where& selection) {
    startRun([&](std::shared_ptr<ScratchLease> lease) { return new MyThread801(std::move(lease), selection); });
}

void TfrmCWdepartmentMonth1::RzBBtn_Cancel2Click() {
    setPlaceholder(Edit_Select2, sceneWord(scene_.AreaCaption));
    RzCBox_StartTime->setDate(QDate::currentDate());
    RzCBox_EndTime->setDate(QDate::currentDate());
}
