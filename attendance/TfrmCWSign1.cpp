// Page "补签管理".
#include "attendance/TfrmCWSign1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "attendance/attendance.h"
#include "attendance/groups.h"
#include "attendance/pageutil.h"
#include "db/connection.h"
#include "foundation/grid/FrozenColumns.h"

using namespace attendance;
using reports::Column;

namespace {

std::vector<Column> signColumns() {
    return {{"", {"", ""}, 40},
            {"", {"序号", "No."}, 40},
            {"SS_PerName", {"人员姓名", "Name"}, 100},
            {"SS_PerCode", {"人员编号", "Person code"}, 110},
            {"SS_Address", {"", ""}, 100},
            {"SS_Datetime", {"补签时间", "Re-sign time"}, 150},
            {"SS_Type", {"补签类型", "Kind"}, 80},
            {"SS_Mode", {"补签原因", "Reason"}, 80},
            {"SS_Note", {"详细原因", "Details"}, 140}};
}

std::vector<Column> recordColumns() {
    return {{"", {"", ""}, 40},
            {"", {"序号", "No."}, 40},
            {"WR_PerCodeID", {"人员编号", "Person code"}, 80},
            {"WR_Pername", {"人员姓名", "Name"}, 70},
            {"WR_Address1", {"", ""}, 70},
            {"WR_Address2", {"", ""}, 70, true},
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
            {"WR_OvertimeHour", {"加班小时", "Overtime hours"}, 100},
            {"WR_OvertimeNum", {"加班次数", "Overtimes"}, 100},
            {"WR_DelayNum", {"迟到次数", "Late times"}, 70},
            {"WR_DelayMinute", {"迟到分钟", "Late minutes"}, 70},
            {"WR_LeaveearlyNum", {"早退次数", "Early leaves"}, 70},
            {"WR_LeaveearlyMinute", {"早退分钟", "Early minutes"}, 70},
            {"WR_NoWorkNum", {"缺勤次数", "Absences"}, 70},
            {"WR_NoWorkHour", {"缺勤小时", "Absent hours"}, 70},
            {"WR_HolidayWorkDay", {"假日加班天数", "Holiday work days"}, 90},
            {"WR_HolidayWorkHour", {"假日加班小时", "Holiday work hours"}, 90},
            {"WR_HolidayWorkNum", {"假日班后加班次数", "Holiday after-shift overtimes"}, 100}};
}

// The reasons as stored (Simplified Chinese) and as shown in English.
const char* const kReasons[][2] = {{"忘记打卡", "Forgot to punch"}, {"外勤", "Field work"},   {"出差", "Business trip"},
                                   {"调休", "Time off in lieu"},   {"事假", "Personal leave"}, {"病假", "Sick leave"},
                                   {"婚假", "Marriage leave"},     {"丧假", "Bereavement leave"},
                                   {"陪护假", "Carer's leave"},    {"产假", "Maternity leave"}, {"年假", "Annual leave"},
                                   {"其他", "Other"}};

QPushButton* blue(const char* zh, const char* en) {
    auto* b = new QPushButton(texts::InLanguage(zh, en));
    b->setStyleSheet("QPushButton { background: #73C3DC; color: #FAFBFC; border: 1px solid #73C3DC; padding: 4px 14px; }"
                     "QPushButton:hover { background: #4AB0D2; border-color: #4AB0D2; }");
    return b;
}
QPushButton* white(const char* zh, const char* en) {
    auto* b = new QPushButton(texts::InLanguage(zh, en));
    b->setStyleSheet("QPushButton { background: white; color: #73C3DC; border: 1px solid #C0C0C0; padding: 4px 14px; }"
                     "QPushButton:hover { background: #E5E4E3; border-color: #E5E4E3; }");
    return b;
}

// The box layout below `l` that holds `w` itself.
QBoxLayout* layoutHolding(QLayout* l, QWidget* w) {
    if (!l) return nullptr;
    if (auto* box = qobject_cast<QBoxLayout*>(l); box && box->indexOf(w) >= 0) return box;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* item = l->itemAt(i);
        QLayout* inner = item->layout() ? item->layout() : item->widget() ? item->widget()->layout() : nullptr;
        if (QBoxLayout* found = layoutHolding(inner, w)) return found;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------

SignList::SignList(db::Connection& c, const reports::Member& m, std::vector<Column> columns, int scene,
                   TfrmCWSign1* page, bool records)
    : ReportPage(c, m, std::move(columns), scene, page), page_(page), records_(records) {
    placeholder_ = "姓名/编号";
    Label_Reports->hide();
    Label4->hide();
    RzBBtn_back->hide();
    if (records) {
        // The tree is the sign list's; the work-record list has no export.
        for (QWidget* w : std::initializer_list<QWidget*>{TreeView1, Edit_Address1, RzBmpButton20, RzBmpButton4})
            w->hide();
    }
}

void SignList::RzBBtn_Select2Click() {
    if (records_) page_->RzBBtn_Select2Click();
    else page_->RzBBtn_Select1Click();
}
void SignList::TreeView1Click() { page_->TreeView1Click(); }
void SignList::RzBBtn_Cancel2Click() {
    if (records_) page_->RzBBtn_Cancel2Click();
    else page_->RzBBtn_Cancel1Click();
}
void SignList::RzCBox_PageNum1Change() { querySequence(); }

void SignList::query(const reports::Where& where) {
    where_ = where;
    querySequence();
    DBGridEh2->setVerticalScrollBarPolicy(model_.rowCount() > 10 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// ---------------------------------------------------------------------------

TfrmCWSign1::TfrmCWSign1(db::Connection& c, int scene, QWidget* parent, const QDateTime& now)
    : QWidget(parent), c_(c), scene_(scene), now_(now) {
    setObjectName("TfrmCWSign1");
    setWindowTitle(texts::InLanguage("补签管理", "Re-sign"));
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    Signs = new SignList(c, signMember(), signColumns(), scene, this, false);
    Signs->setObjectName("RzP_2");
    root->addWidget(Signs);
    RzBitBtn9 = blue("上班补签", "Attendance re-sign");
    RzBitBtn4 = blue("加班补签", "Overtime re-sign");
    Signs->filterBar->insertWidget(0, RzBitBtn4);
    Signs->filterBar->insertWidget(0, RzBitBtn9);
    Signs->filterBar->addStretch();

    Records = new SignList(c, recordMember(), recordColumns(), scene, this, true);
    Records->setObjectName("RzP_3");
    Records->setParent(Signs);
    grid::freezeColumns(Records->DBGridEh2, 1);
    Records->setAttribute(Qt::WA_StyledBackground, true);  // it covers the sign list
    Edit_Select3 = new QComboBox;
    Edit_Select4 = new QComboBox;
    for (auto [zh, en] : {std::pair{"全部", "All"}, {"迟到", "Late"}, {"早退", "Early"}, {"缺勤", "Absent"}})
        Edit_Select3->addItem(texts::InLanguage(zh, en));
    for (auto [zh, en] : {std::pair{"所有加班", "All overtime"}, {"工作日加班", "Working days"},
                          {"节假日加班", "Holidays"}})
        Edit_Select4->addItem(texts::InLanguage(zh, en));
    Records->filterBar->addWidget(Edit_Select3);
    Records->filterBar->addWidget(Edit_Select4);
    Records->filterBar->addStretch();
    RzBBtn_OK1 = blue("确 定", "OK");
    RzBBtn_Exit1 = white("取 消", "Cancel");
    // The OK and cancel buttons stand in the paging bar, after the count.
    if (QBoxLayout* bar = layoutHolding(Records->layout(), Records->Label_RecordT1)) {
        const int at = bar->indexOf(Records->Label_RecordT1) + 1;
        bar->insertWidget(at, RzBBtn_Exit1);
        bar->insertWidget(at, RzBBtn_OK1);
    }
    Records->hide();

    // The re-sign panel over the work-record list.
    RzP_4 = new QFrame(Records);
    RzP_4->setObjectName("RzP_4");
    RzP_4->setStyleSheet("QFrame#RzP_4 { background: white; border: 1px solid #73C3DC; }");
    auto* panel = new QVBoxLayout(RzP_4);
    auto* kinds = new QHBoxLayout;
    RCK3 = new QCheckBox(texts::InLanguage("缺勤补签", "Absence re-sign"));
    RCK1 = new QCheckBox(texts::InLanguage("迟到补签", "Late re-sign"));
    RCK2 = new QCheckBox(texts::InLanguage("早退补签", "Early re-sign"));
    kinds->addWidget(new QLabel(texts::InLanguage("补签类型：", "Re-sign kinds:")));
    for (QCheckBox* b : {RCK3, RCK1, RCK2}) kinds->addWidget(b);
    kinds->addStretch();
    panel->addLayout(kinds);
    auto* shift = new QHBoxLayout;
    Label_WR_WorkName = new QLabel;
    shift->addWidget(new QLabel(texts::InLanguage("上班班次：", "Shift:")));
    shift->addWidget(Label_WR_WorkName);
    shift->addStretch();
    panel->addLayout(shift);
    panel->addWidget(new QLabel(texts::InLanguage("补签班段（补签班段需“√”）", "Periods to re-sign (tick them)")));
    auto* periods = new QHBoxLayout;
    for (std::size_t p = 0; p < 3; ++p) {
        auto* col = new QWidget;
        auto* g = new QGridLayout(col);
        RCK_In[p] = new QCheckBox(texts::InLanguage("补签到时间", "Sign-in"));
        RCK_Out[p] = new QCheckBox(texts::InLanguage("补签退时间", "Sign-out"));
        DT_CW_StartTime[p] = new QTimeEdit;
        DT_CW_EndTime[p] = new QTimeEdit;
        for (QTimeEdit* e : {DT_CW_StartTime[p], DT_CW_EndTime[p]}) e->setDisplayFormat("HH:mm:ss");
        RzP_Start[p] = new QFrame;
        RzP_End[p] = new QFrame;
        (new QHBoxLayout(RzP_Start[p]))->addWidget(DT_CW_StartTime[p]);
        (new QHBoxLayout(RzP_End[p]))->addWidget(DT_CW_EndTime[p]);
        CK_CW_ISNextday[p] = new QCheckBox(texts::InLanguage("次日", "Next day"));
        RzCBox_Reason[p] = new QComboBox;
        for (const auto& r : kReasons) RzCBox_Reason[p]->addItem(texts::InLanguage(r[0], r[1]), QString(r[0]));
        Memo[p] = new QLineEdit;
        Memo[p]->setMaxLength(100);
        g->addWidget(new QLabel(texts::InLanguage("班段%1", "Period %1").arg(p + 1)), 0, 0, 1, 2);
        g->addWidget(RCK_In[p], 1, 0);
        g->addWidget(RzP_Start[p], 1, 1);
        g->addWidget(RCK_Out[p], 2, 0);
        g->addWidget(RzP_End[p], 2, 1);
        g->addWidget(CK_CW_ISNextday[p], 3, 1);
        g->addWidget(new QLabel(texts::InLanguage("补签原因", "Reason")), 4, 0);
        g->addWidget(RzCBox_Reason[p], 4, 1);
        g->addWidget(new QLabel(texts::InLanguage("详细原因", "Details")), 5, 0);
        g->addWidget(Memo[p], 5, 1);
        Column[p] = col;
        periods->addWidget(col);
    }
    panel->addLayout(periods);
    Label62 = new QLabel(texts::InLanguage(
        "注：在批量补签时，遇到多个不同班次一起补签时，显示的班次信息为班段最多的的考勤记录所对应的时间\n"
        "  未显示的默认班次所设置的时间。",
        "Note: rows of several shifts re-signed together show the shift with the most periods;\n"
        "  rows of the other shifts take their own shift's times."));
    Label62->setStyleSheet("color: red;");
    panel->addWidget(Label62);
    auto* buttons = new QHBoxLayout;
    RzBBtn_OK2 = blue("确 定", "OK");
    RzBBtn_Exit2 = white("取 消", "Cancel");
    buttons->addStretch();
    buttons->addWidget(RzBBtn_OK2);
    buttons->addWidget(RzBBtn_Exit2);
    panel->addLayout(buttons);
    panel->addStretch();
    RzP_4->hide();

    RzP_4_1 = new QFrame(this);
    RzP_4_1->setObjectName("RzP_4_1");
    RzP_4_1->setStyleSheet("QFrame#RzP_4_1 { background: white; border: 1px solid #73C3DC; }");
    RzProgressStatus1 = new QProgressBar(RzP_4_1);
    RzProgressStatus1->setRange(0, 100);
    (new QVBoxLayout(RzP_4_1))->addWidget(RzProgressStatus1);
    RzP_4_1->setGeometry(150, 300, 400, 50);
    RzP_4_1->hide();

    Timer_MaxMin = new QTimer(this);
    Timer_MaxMin->setSingleShot(true);
    Timer_MaxMin->setInterval(10);
    Timer_ShowData = new QTimer(this);
    Timer_ShowData->setSingleShot(true);
    Timer_ShowData->setInterval(10);
    connect(Timer_MaxMin, &QTimer::timeout, this, &TfrmCWSign1::Timer_MaxMinTimer);
    connect(Timer_ShowData, &QTimer::timeout, this, &TfrmCWSign1::RzBBtn_Select2Click);
    connect(RzBitBtn9, &QPushButton::clicked, this, &TfrmCWSign1::RzBitBtn9Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TfrmCWSign1::RzBitBtn4Click);
    connect(RzBBtn_OK1, &QPushButton::clicked, this, &TfrmCWSign1::RzBBtn_OK1Click);
    connect(RzBBtn_Exit1, &QPushButton::clicked, this, &TfrmCWSign1::RzBBtn_Exit1Click);
    connect(RzBBtn_OK2, &QPushButton::clicked, this, &TfrmCWSign1::RzBBtn_OK2Click);
    connect(RzBBtn_Exit2, &QPushButton::clicked, this, &TfrmCWSign1::RzBBtn_Exit2Click);
    connect(RCK1, &QCheckBox::toggled, this, &TfrmCWSign1::RCK1Click);
    connect(RCK2, &QCheckBox::toggled, this, &TfrmCWSign1::RCK2Click);
    connect(RCK3, &QCheckBox::toggled, this, &TfrmCWSign1::RCK3Click);
    FormShow();
}

void TfrmCWSign1::FormShow() {
    Signs->RzDTP_Start->setDateTime(QDateTime(QDate(now_.date().year(), now_.date().month(), 1), QTime(0, 0)));
    Signs->RzDTP_End->setDateTime(now_);
    ShowScene();
    Signs->setNamePlaceholder();
    Records->setNamePlaceholder();
    frmCWSignMaxMin();
}

void TfrmCWSign1::ShowScene() {
    Signs->ShowScene();
    Records->ShowScene();
    const QString area = reports::sceneWord(Signs->scene().AreaCaption);
    Signs->setTitle(4, area);
    Records->setTitle(4, area);
}

void TfrmCWSign1::CoountPersonArea() { Signs->CoountPersonArea(); }
void TfrmCWSign1::CoountDevArea1_2() { Signs->CoountDevArea1_2(); }
void TfrmCWSign1::CoountDevArea_Worker() { Signs->CoountDevArea_Worker(); }

void TfrmCWSign1::frmCWSignMaxMin() { Timer_MaxMin->start(); }

void TfrmCWSign1::Timer_MaxMinTimer() {
    Timer_MaxMin->stop();
    const int w = Signs->DBGridEh2->width();
    const int widths[] = {100, 110, 100, 150, 80, 80, 140};
    for (int c = 2; c <= 8; ++c) Signs->DBGridEh2->setColumnWidth(c, w <= 860 ? widths[c - 2] : (w - 80) / 7);
    Signs->fitCells();
    if (recordsShown()) placeRecords();
}

void TfrmCWSign1::placeRecords() {
    // Over the sign list's side of the page, the tree staying in sight.
    const int left = Signs->FilterPanel->mapTo(Signs, QPoint(0, 0)).x();
    Records->setGeometry(left, 0, Signs->width() - left, Signs->height());
    Records->raise();
    if (!RzP_4->isHidden()) RzP_4->setGeometry(0, 0, std::min(Records->width(), 760), Records->height());
}

bool TfrmCWSign1::recordsShown() const { return !Records->isHidden(); }
bool TfrmCWSign1::panelShown() const { return !RzP_4->isHidden(); }
QString TfrmCWSign1::panelShift() const { return Label_WR_WorkName->text(); }

// ---- sign list ----

void TfrmCWSign1::RzBBtn_Select1Click() {
    const QDate s = Signs->RzDTP_Start->date(), e = Signs->RzDTP_End->date();
    if (e < s) return say("开始时间不能大于结束时间", "The start cannot be later than the end");
    Signs->query(signWhere(s, e, Signs->nameText()));
}

void TfrmCWSign1::RzBBtn_Cancel1Click() {
    Signs->RzDTP_Start->setDateTime(QDateTime(QDate(now_.date().year(), now_.date().month(), 1), QTime(0, 0)));
    Signs->RzDTP_End->setDateTime(now_);
    Signs->setNamePlaceholder();
}

void TfrmCWSign1::RzBmpButton4Click() { Signs->RzBmpButton4Click(); }

// ---- work-record list ----

void TfrmCWSign1::RzBitBtn9Click() {
    attendanceMode_ = true;
    Edit_Select3->show();
    Edit_Select4->hide();
    Edit_Select3->setCurrentIndex(0);
    Edit_Select4->setCurrentIndex(0);
    RCK3->setText(texts::InLanguage("缺勤补签", "Absence re-sign"));
    Records->show();
    placeRecords();
    Records->RzDTP_Start->setDateTime(QDateTime(defaultRecordStart(now_.date()), QTime(0, 0)));
    Records->RzDTP_End->setDateTime(now_);
    RzBBtn_Select2Click();
}

void TfrmCWSign1::RzBitBtn4Click() {
    RzBitBtn9Click();
    attendanceMode_ = false;
    Edit_Select3->hide();
    Edit_Select4->show();
    RCK3->setText(texts::InLanguage("加班补签", "Overtime re-sign"));
    RzBBtn_Select2Click();
}

void TfrmCWSign1::RzBBtn_Select2Click() {
    int first = 0, last = 0;
    if (!recordRange(Records->RzDTP_Start->date(), Records->RzDTP_End->date(), now_.date(), &first, &last))
        return say(texts::InLanguage("开始时间不能大于结束时间,且结束时间最早日期为",
                                     "The start cannot be later than the end, and the end is at most ") +
                   now_.date().addDays(-1).toString("yyyy-MM-dd"));
    Records->query(recordWhere(first, last, Records->nameText(),
                               attendanceMode_ ? RecordMode::Attendance : RecordMode::Overtime,
                               attendanceMode_ ? Edit_Select3->currentIndex() : Edit_Select4->currentIndex()));
}

void TfrmCWSign1::RzBBtn_Cancel2Click() {
    Records->setNamePlaceholder();
    Edit_Select3->setCurrentIndex(0);
    Edit_Select4->setCurrentIndex(0);
}

void TfrmCWSign1::RzBBtn_Exit1Click() {
    RzP_4->hide();
    Records->hide();
}

void TfrmCWSign1::TreeView1Click() {
    if (!Signs->TreeView1->currentItem()) return;
    if (recordsShown()) {
        Records->query(recordTreeWhere(Records->RzDTP_Start->date(), Records->RzDTP_End->date(),
                                       Signs->selectedNodeCondition("WR_Address1")));
        return;
    }
    const QDate s = Signs->RzDTP_Start->date(), e = Signs->RzDTP_End->date();
    if (e < s) return say("开始时间不能大于结束时间", "The start cannot be later than the end");
    Signs->query(signTreeWhere(s, e, Signs->selectedNodeCondition("SS_Address")));
}

// ---- re-sign panel ----

PeriodBoxes TfrmCWSign1::boxes() const {
    PeriodBoxes b;
    for (std::size_t p = 0; p < 3; ++p) {
        b.in[p] = {RCK_In[p]->isEnabled(), RCK_In[p]->isChecked()};
        b.out[p] = {RCK_Out[p]->isEnabled(), RCK_Out[p]->isChecked()};
    }
    return b;
}

void TfrmCWSign1::applyBoxes(const PeriodBoxes& b) {
    for (std::size_t p = 0; p < 3; ++p) {
        RCK_In[p]->setEnabled(b.in[p].enabled);
        RzP_Start[p]->setEnabled(b.in[p].enabled);
        RCK_In[p]->setChecked(b.in[p].ticked);
        RCK_Out[p]->setEnabled(b.out[p].enabled);
        RzP_End[p]->setEnabled(b.out[p].enabled);
        RCK_Out[p]->setChecked(b.out[p].ticked);
    }
}

void TfrmCWSign1::Checkshow(int code) {
    PeriodBoxes b = boxes();
    attendance::Checkshow(b, code);
    applyBoxes(b);
}

void TfrmCWSign1::RCK1Click() {
    if (RCK3->isChecked()) return;
    Checkshow(RCK1->isChecked() ? 1 : 11);
}
void TfrmCWSign1::RCK2Click() {
    if (RCK3->isChecked()) return;
    Checkshow(RCK2->isChecked() ? 2 : 21);
}
void TfrmCWSign1::RCK3Click() {
    if (RCK3->isChecked()) return Checkshow(3);
    Checkshow(RCK1->isChecked() ? 1 : 11);
    Checkshow(RCK2->isChecked() ? 2 : 21);
}

void TfrmCWSign1::RzBBtn_OK1Click() {
    if (!Records->model().open) return say("请先查询需要排班的人员信息", "Please query the rows first");
    if (CountSelectedWorkRecords(c_) == 0) return say("请先选择人员", "Please mark the rows first");
    Checkshow(10);
    const int type = attendanceMode_ ? Edit_Select3->currentIndex() : 0;
    if (type == 0 || type == 1) RCK1->setChecked(true);
    if (type == 0 || type == 2) RCK2->setChecked(true);
    if (type == 0 || type == 3) RCK3->setChecked(true);
    Checkshow(type);
    const QString shown = attendance::panelShift(c_);
    Label_WR_WorkName->setText(shown);
    const std::shared_ptr<const ShiftRuleTable> rules = shiftRules();
    const int i = shown.isEmpty() ? -1 : findShift(*rules, shown);
    if (i >= 0) {
        const ShiftRule& r = (*rules)[static_cast<std::size_t>(i)];
        for (std::size_t p = 0; p < 3; ++p) {
            if (r.fixed()) {
                DT_CW_StartTime[p]->setTime(QTime::fromString(r.p[p].StartTime, "hh:mm:ss"));
                DT_CW_EndTime[p]->setTime(QTime::fromString(r.p[p].EndTime, "hh:mm:ss"));
                CK_CW_ISNextday[p]->setChecked(r.p[p].ISNextday == 1);
            } else {
                DT_CW_StartTime[p]->setTime(QTime(8, 0));
                DT_CW_EndTime[p]->setTime(QTime(19, 0));
            }
        }
        Column[1]->setVisible(r.fixed() && r.CW_Num > 0);
        Column[2]->setVisible(r.fixed() && r.CW_Num > 1);
    }
    RzP_4->show();
    placeRecords();
    RzP_4->raise();
}

ResignInputs TfrmCWSign1::panelInputs() const {
    ResignInputs in;
    in.late = RCK1->isChecked();
    in.early = RCK2->isChecked();
    in.absence = RCK3->isChecked();
    in.panelShift = Label_WR_WorkName->text();
    in.scene = scene_;
    for (std::size_t p = 0; p < 3; ++p) {
        // A box counts only when ticked and shown.
        const bool shown = p == 0 || !Column[p]->isHidden();
        PeriodSetting& s = in.periods[p];
        s.signIn = shown && RCK_In[p]->isChecked();
        s.signOut = shown && RCK_Out[p]->isChecked();
        s.start = DT_CW_StartTime[p]->time();
        s.end = DT_CW_EndTime[p]->time();
        s.nextDay = CK_CW_ISNextday[p]->isChecked();
        s.reason = RzCBox_Reason[p]->currentData().toString();
        s.reasonIndex = RzCBox_Reason[p]->currentIndex();
        s.note = Memo[p]->text();
    }
    return in;
}

void TfrmCWSign1::RzBBtn_OK2Click() {
    // One pass at a time, in the whole program.
    if (ResignPass::busy()) return say("补签正在进行，请稍候", "A re-sign is running, please wait");
    ResignInputs in = panelInputs();
    in.rows = markedWorkRecords(c_);
    // Marks cleared meanwhile (another list load): nothing to re-sign.
    if (in.rows.empty()) return say("请先选择人员", "Please mark the rows first");
    shareSpecForJobs(c_.spec());
    auto* pass = new ResignPass(std::move(in));
    RzProgressStatus1->setValue(0);
    RzP_4_1->move(150, 300);
    RzP_4_1->show();
    RzP_4_1->raise();
    RzBBtn_OK2->setEnabled(false);
    // No parent: a page freed mid-pass leaves the pass to end alone.
    keepUntilFinished(pass);
    connect(pass, &ResignPass::progress, RzProgressStatus1, &QProgressBar::setValue);
    connect(pass, &ResignPass::done, this, [this](const QString& message) {
        RzProgressStatus1->setValue(100);
        RzP_4_1->hide();
        RzBBtn_OK2->setEnabled(true);
        Timer_ShowData->start();
        RzP_4->hide();
        say(message);
        emit passFinished(message);
    });
    pass_ = pass;
    if (!pass->begin()) {
        RzP_4_1->hide();
        RzBBtn_OK2->setEnabled(true);
        delete pass;
        say("补签正在进行，请稍候", "A re-sign is running, please wait");
    }
}

void TfrmCWSign1::RzBBtn_Exit2Click() { RzP_4->hide(); }
