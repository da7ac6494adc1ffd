// Page "考勤明细".
#include "attendance/reports/TfrmCWRecord1.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTableView>

#include "base/paths.h"
#include "foundation/texts/texts.h"

using namespace reports;

namespace {
std::vector<Column> detailColumns() {
    std::vector<Column> c = {{"", {"", ""}, 40},
                             {"", {"序号", "No."}, 40},
                             {"WR_PerCodeID", {"人员编号", "Person code"}, 80},
                             {"WR_Pername", {"人员姓名", "Name"}, 70},
                             {"WR_Address1", {"", ""}, 70},
                             {"WR_Address2", {"", ""}, 70},
                             {"WR_WorkName", {"考勤班次", "Shift"}, 80},
                             {"WR_Stime", {"出勤日期", "Date"}, 80},
                             {"WR_UTime1", {"上班时间1", "In 1"}, 140},
                             {"WR_DTime1", {"下班时间1", "Out 1"}, 140},
                             {"WR_UTime2", {"上班时间2", "In 2"}, 140},
                             {"WR_DTime2", {"下班时间2", "Out 2"}, 140},
                             {"WR_UTime3", {"上班时间3", "In 3"}, 140},
                             {"WR_DTime3", {"下班时间3", "Out 3"}, 140},
                             {"WR_WorkHour", {"出勤小时", "Work hours"}, 70},
                             {"WR_Workday", {"出勤天数", "Work days"}, 70},
                             {"WR_OvertimeNum", {"加班次数", "Overtimes"}, 70},
                             {"WR_OvertimeHour", {"加班小时", "Overtime hours"}, 70},
                             {"WR_DelayNum", {"迟到次数", "Late times"}, 70},
                             {"WR_DelayMinute", {"迟到分钟", "Late minutes"}, 70},
                             {"WR_LeaveearlyNum", {"早退次数", "Early leaves"}, 70},
                             {"WR_LeaveearlyMinute", {"早退分钟", "Early minutes"}, 70},
                             {"WR_NoWorkNum", {"缺勤次数", "Absences"}, 70},
                             {"WR_NoWorkHour", {"缺勤小时", "Absent hours"}, 70},
                             {"WR_HolidayWorkDay", {"  假日加班  天数", "  Holiday work  days"}, 70},
                             {"WR_HolidayWorkHour", {"  假日加班  小时", "  Holiday work  hours"}, 70},
                             {"WR_HolidayWorkNum", {"班后加班次数", "After-shift overtimes"}, 100}};
    // The punch states of the three periods, hidden until the access code
    // opens them; titled, so that an export names every column.
    static const Column kPunchStates[] = {
        {"WR_UOK1", {"签到状态1", "In state 1"}, 70, true},     {"WR_UNum1", {"签到分钟1", "In minutes 1"}, 70, true},
        {"WR_DOK1", {"签退状态1", "Out state 1"}, 70, true},    {"WR_DNum1", {"签退分钟1", "Out minutes 1"}, 70, true},
        {"WR_UOK2", {"签到状态2", "In state 2"}, 70, true},     {"WR_UNum2", {"签到分钟2", "In minutes 2"}, 70, true},
        {"WR_DOK2", {"签退状态2", "Out state 2"}, 70, true},    {"WR_DNum2", {"签退分钟2", "Out minutes 2"}, 70, true},
        {"WR_UOK3", {"签到状态3", "In state 3"}, 70, true},     {"WR_UNum3", {"签到分钟3", "In minutes 3"}, 70, true},
        {"WR_DOK3", {"签退状态3", "Out state 3"}, 70, true},    {"WR_DNum3", {"签退分钟3", "Out minutes 3"}, 70, true}};
    c.insert(c.end(), std::begin(kPunchStates), std::end(kPunchStates));
    return c;
}
}  // namespace

TfrmCWRecord1::TfrmCWRecord1(db::Connection& c, int scene, QWidget* parent, const QDateTime& now)
    : ReportPage(c, detailMember(), detailColumns(), scene, parent) {
    placeholder_ = "姓名/编号";
    RzCBox_1 = new QCheckBox(texts::InLanguage("正常", "Normal"));
    RzCBox_2 = new QCheckBox(texts::InLanguage("加班", "Overtime"));
    RzCBox_5 = new QCheckBox(texts::InLanguage("早退", "Early"));
    RzCBox_4 = new QCheckBox(texts::InLanguage("迟到", "Late"));
    RzCBox_3 = new QCheckBox(texts::InLanguage("缺勤", "Absent"));
    for (QCheckBox* b : {RzCBox_1, RzCBox_2, RzCBox_5, RzCBox_4, RzCBox_3}) {
        filterBar->addWidget(b);
        connect(b, &QCheckBox::clicked, this, [this] { CheckBox_FullClick(); });
    }
    filterBar->addStretch();
    connect(Edit_Select2, &QLineEdit::textChanged, this, [this] { Edit_Select2Change(); });
    RzDTP_Start->setDateTime(QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0)));
    RzDTP_End->setDateTime(now);
    FormShow();
}

void TfrmCWRecord1::FormShow() {
    InitCWInoutColor();
    ShowScene();
    setPlaceholder(Edit_Select2, texts::InLanguage("姓名/编号", "Name/code"));
}

void TfrmCWRecord1::ShowScene() {
    ReportPage::ShowScene();
    const auto shownOf = [](const QString& zh) {
        return sceneWord(zh);
    };
    setColumnTitle(4, shownOf(scene_.AreaCaption));
    setColumnTitle(5, shownOf(scene_.TypeCaption));
}

StateBoxes TfrmCWRecord1::states() const {
    return {RzCBox_1->isChecked(), RzCBox_2->isChecked(), RzCBox_4->isChecked(), RzCBox_5->isChecked(),
            RzCBox_3->isChecked()};
}

void TfrmCWRecord1::RzBBtn_Select2Click() {
    const QDate s = RzDTP_Start->date(), e = RzDTP_End->date();
    if (e < s) {
        say({"开始时间不能大于结束时间", "The start cannot be later than the end"});
        return;
    }
    QString name = nameText();
    if (name == texts::InLanguage("姓名/编号", "Name/code")) name.clear();
    where_ = detailWhere(s, e, name, states());
    QString error;
    if (!querySequence(&error)) say({"查询异常：", "Query failed: "}, "\r" + error);
}

void TfrmCWRecord1::TreeView1Click() {
    where_ = rangeWhere("WR_Time", RzDTP_Start->date(), RzDTP_End->date(), selectedNodeCondition("WR_Address1"));
    querySequence();
}

void TfrmCWRecord1::RzBBtn_Cancel2Click() {
    setPlaceholder(Edit_Select2, texts::InLanguage("姓名/编号", "Name/code"));
    for (QCheckBox* b : {RzCBox_1, RzCBox_2, RzCBox_5, RzCBox_4, RzCBox_3}) b->setChecked(false);
}

void TfrmCWRecord1::RzCBox_PageNum1Change() {
    QString error;
    if (!querySequence(&error)) say({"查询异常：", "Query failed: "}, "\r" + error);
}

void TfrmCWRecord1::Edit_Select2Change() {
    if (hiddenShown_ || Edit_Select2->text().isEmpty()) return;
    if (Edit_Select2->text() != hiddenColumnsCode(app::settingsPath())) return;
    hiddenShown_ = true;
    for (int c = 27; c < model_.columnCount(); ++c) DBGridEh2->setColumnHidden(c, false);
    Edit_Select2->clear();
}
