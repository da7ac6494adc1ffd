// Page "签到明细".
#include "attendance/reports/TfrmCWInOut1.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include "foundation/grid/FrozenColumns.h"
#include "foundation/texts/texts.h"

using namespace reports;

namespace {
// Lists punch rows directly, with no run to wait for: the select button or a tree click replaces
// where_ and calls querySequence at once. The two filters do not combine, since the later one
// overwrites the other. Column positions matter: ShowScene retitles column 4, and the width timer
// adds up columns 0 to 10 to size column 11.
std::vector<Column> inOutColumns() {
    return {{"", {"", ""}, 40},
            {"", {"序号", "No."}, 40},
            {"SS_PerName", {"姓名", "Name"}, 80},
            {"SS_PerCode", {"人员编号", "Person code"}, 100},
            {"SS_Address", {"部门", "Department"}, 100},
            {"SS_CWname", {"考勤班次", "Shift"}, 100},
            {"SS_Type", {"类别", "Kind"}, 60},
            {"SS_CWTime", {"出勤日期", "Date"}, 100},
            {"SS_Datetime", {"打卡时间", "Punch time"}, 140},
            {"SS_IsSign", {"是否补签", "Re-signed"}, 70},
            {"SS_Mode", {"补签原因", "Reason"}, 100},
            {"SS_Note", {"详细原因", "Details"}, 200}};
}

// The kinds and flags as stored; the lists show them in the language.
const char* const kKinds[] = {"", "签到", "签退"};

// Grey while the first item is chosen, black otherwise.
void greyOnFirst(QComboBox* b) { b->setStyleSheet(b->currentIndex() == 0 ? "color: #C0C0C0;" : "color: black;"); }
}  // namespace

TfrmCWInOut1::TfrmCWInOut1(db::Connection& c, int scene, QWidget* parent, const QDateTime& now)
    : ReportPage(c, inOutMember(), inOutColumns(), scene, parent) {
    placeholder_ = "姓名/编号";
    RzCBox_Type = new QComboBox;
    // The order of the items is fixed by RzBBtn_Select2Click, which uses the index in kKinds and,
    // for the box below, the index less one.
    RzCBox_Type->addItems({texts::InLanguage("全部", "All"), texts::InLanguage("签到", "Sign-in"),
                           texts::InLanguage("签退", "Sign-out")});
    RzCBox_IsSign = new QComboBox;
    RzCBox_IsSign->addItems({texts::InLanguage("补签状态", "Re-sign state"), texts::InLanguage("正常", "Normal"),
                             texts::InLanguage("补签", "Re-signed")});
    for (QComboBox* b : {RzCBox_Type, RzCBox_IsSign}) {
        filterBar->addWidget(b);
        greyOnFirst(b);
        // `b` is captured by value because the loop variable is gone when the signal fires.
        connect(b, &QComboBox::currentIndexChanged, this, [b] { greyOnFirst(b); });
    }
    filterBar->addStretch();
    Timer_MaxMin = new QTimer(this);
    // Waits briefly so that the layout can settle before widths are read; a new start within 10 ms
    // restarts the wait, so a burst of size changes is handled once.
    Timer_MaxMin->setInterval(10);
    Timer_MaxMin->setSingleShot(true);
    connect(Timer_MaxMin, &QTimer::timeout, this, &TfrmCWInOut1::Timer_MaxMinTimer);
    // Opened on 17 May at 14:30, the range runs from 1 May 00:00 to 17 May 14:30; the query uses
    // just the dates.
    RzDTP_Start->setDateTime(QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0)));
    RzDTP_End->setDateTime(now);
    grid::freezeColumns(DBGridEh2, 4);
    // Must come after placeholder_ and Timer_MaxMin are set, as FormShow uses both.
    FormShow();
}

void TfrmCWInOut1::FormShow() {
    InitCWInoutColor();
    ShowScene();
    setPlaceholder(Edit_Select2, sceneWord(placeholder_));
    Timer_MaxMin->start();
}

void TfrmCWInOut1::ShowScene() {
    ReportPage::ShowScene();
    setColumnTitle(4, sceneWord(scene_.AreaCaption));
}

void TfrmCWInOut1::RzBBtn_Select2Click() {
    const QDate s = RzDTP_Start->date(), e = RzDTP_End->date();
    if (e < s) {
        say({"开始时间不能大于结束时间", "The start cannot be later than the end"});
        return;
    }
    const int kind = RzCBox_Type->currentIndex();
    // Item 1 passes the stored word 签到 whatever language the list shows. The re-sign flag becomes
    // -1 for the first item, 0 for normal and 1 for re-signed.
    where_ = inOutWhere(s, e, nameText(), kind > 0 ? QString(kKinds[kind]) : QString(),
                        RzCBox_IsSign->currentIndex() - 1);
    querySequence();
}

void TfrmCWInOut1::TreeView1Click() {
    // Without a chosen node the grid and its filter stay as they are.
    if (!TreeView1->currentItem()) return;
    where_ = selectedNodeCondition("SS_Address");
    querySequence();
}

// Resets the name box and both lists, but neither the dates nor where_, and runs no query: the
// rows shown stay until the next selection.
void TfrmCWInOut1::RzBBtn_Cancel2Click() {
    setPlaceholder(Edit_Select2, sceneWord(placeholder_));
    RzCBox_Type->setCurrentIndex(0);
    RzCBox_IsSign->setCurrentIndex(0);
}

void TfrmCWInOut1::RzCBox_PageNum1Change() { querySequence(); }

void TfrmCWInOut1::frmCWInOutFormMaxMin() { Timer_MaxMin->start(); }

// With the design widths the first eleven columns add up to 930, so a bar of 1200 leaves 1200 -
// 930 - 20 = 250 for the last. At 977 or less it gets 200.
TfrmCWInOut1::Widths TfrmCWInOut1::columnWidths(int barWidth, int firstElevenWidth) {
    if (barWidth <= 977) return {977, 200};
    return {barWidth, barWidth - firstElevenWidth - 20};
}

void TfrmCWInOut1::Timer_MaxMinTimer() {
    Timer_MaxMin->stop();
    // Runs before the sum, because it may widen columns that the sum counts.
    fitTitles();
    int first = 0;
    for (int c = 0; c < 11; ++c) first += DBGridEh2->columnWidth(c);
    // The grid keeps the width its layout gives it (a fixed 977 would push a
    // narrow page past its window); the last column takes the rest.
    const Widths w = columnWidths(FilterPanel->width(), first);
    // Just above 977 the rest can be tiny or negative: a bar of 980 leaves 30, which is raised to
    // 60.
    DBGridEh2->setColumnWidth(11, qMax(60, w.lastColumn));
}
