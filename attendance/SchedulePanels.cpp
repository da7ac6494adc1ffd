// The side panels and the progress box of the scheduling pages.
#include "attendance/SchedulePanels.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "attendance/cycles.h"
#include "attendance/schedule.h"
#include "db/connection.h"
#include "foundation/texts/texts.h"

namespace attendance {

namespace {
// Builds one side panel that serves two modes, picking a shift or picking a cycle with dates, plus
// a separate progress box. openShiftPanel() and openCyclePanel() load the choices from the
// database, switch the visible controls and lay the panel over the right part of over_. Clicks in
// the lists store the choice in members such as shiftName_ and cycleWork_, while the start
// position stays in its combo box. Choosing a cycle refills both the entry list and that combo
// box, and the entry list then drives the combo box.
QPushButton* button(QWidget* parent, const char* zh, const char* en) {
    return new QPushButton(texts::InLanguage(zh, en), parent);
}
}  // namespace

// The panel is a child of over and the progress box a child of page, so each is positioned in its
// own parent's coordinates. Neither is put into a parent layout; both start hidden.
SchedulePanels::SchedulePanels(db::Connection& c, QWidget* over, QWidget* page)
    : QObject(page), c_(c), over_(over), page_(page) {
    RzP_5 = new QFrame(over);
    RzP_5->setObjectName("RzP_5");
    // The selector names this one object because QLabel and the list views also derive from QFrame
    // and would otherwise get the border too.
    RzP_5->setStyleSheet("QFrame#RzP_5{background:white;border:1px solid #C0C0C0;}");
    auto* side = new QVBoxLayout(RzP_5);
    Label_Side = new QLabel(RzP_5);
    side->addWidget(Label_Side);
    DBGridEh2 = new QTableWidget(0, 3, RzP_5);
    DBGridEh2->setHorizontalHeaderLabels({texts::InLanguage("序号", "No."), texts::InLanguage("班次名称", "Shift"),
                                          texts::InLanguage("班次简称", "Abbreviation")});
    DBGridEh2->verticalHeader()->hide();
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->setSelectionBehavior(QAbstractItemView::SelectRows);
    side->addWidget(DBGridEh2);
    auto* lists = new QHBoxLayout();
    TreeView3 = new QListWidget(RzP_5);
    TreeView2 = new QListWidget(RzP_5);
    lists->addWidget(TreeView3);
    lists->addWidget(TreeView2);
    side->addLayout(lists);
    // The controls of this row share a container widget, so showCycleControls() can hide labels
    // and box with one call. The date row works the same way.
    cycleRow_ = new QWidget(RzP_5);
    auto* position = new QHBoxLayout(cycleRow_);
    position->setContentsMargins(0, 0, 0, 0);
    RzComboBox_Start = new QComboBox(cycleRow_);
    position->addWidget(new QLabel(texts::InLanguage("从选中的周期中第", "Start at entry"), cycleRow_));
    position->addWidget(RzComboBox_Start);
    position->addWidget(new QLabel(texts::InLanguage("个班次开始排班", "of the chosen cycle"), cycleRow_));
    position->addStretch(1);
    side->addWidget(cycleRow_);
    dateRow_ = new QWidget(RzP_5);
    auto* dates = new QGridLayout(dateRow_);
    dates->setContentsMargins(0, 0, 0, 0);
    DateEdit_Start = new QDateEdit(dateRow_);
    DateEdit_End = new QDateEdit(dateRow_);
    for (QDateEdit* e : {DateEdit_Start, DateEdit_End}) {
        e->setDisplayFormat("yyyy-MM-dd");
        e->setCalendarPopup(true);
    }
    dates->addWidget(new QLabel(texts::InLanguage("排班开始日期", "Start"), dateRow_), 0, 0);
    dates->addWidget(DateEdit_Start, 0, 1);
    dates->addWidget(new QLabel(texts::InLanguage("排班结束日期", "End"), dateRow_), 1, 0);
    dates->addWidget(DateEdit_End, 1, 1);
    dates->setColumnStretch(2, 1);
    side->addWidget(dateRow_);
    auto* buttons = new QHBoxLayout();
    // Two OK buttons share the same caption, one for each mode; showCycleControls() leaves one of
    // them visible.
    Button_CW = button(RzP_5, "确定", "OK");
    Button_CY = button(RzP_5, "确定", "OK");
    Button2 = button(RzP_5, "取消", "Cancel");
    for (QPushButton* b : {Button_CW, Button_CY})
        b->setStyleSheet("QPushButton{background:rgb(115,195,220);color:rgb(250,251,252);border:1px solid "
                         "rgb(115,195,220);padding:4px 14px;}");
    Button2->setStyleSheet("QPushButton{background:white;color:rgb(115,195,220);border:1px solid "
                           "rgb(192,192,192);padding:4px 14px;}");
    buttons->addWidget(Button_CW);
    buttons->addWidget(Button_CY);
    buttons->addWidget(Button2);
    side->addLayout(buttons);
    RzP_5->hide();

    GroupBox19 = new QGroupBox(page);
    GroupBox19->setObjectName("GroupBox19");
    auto* box = new QVBoxLayout(GroupBox19);
    Label_Progress = new QLabel(GroupBox19);
    RzProgressStatus1 = new QProgressBar(GroupBox19);
    RzProgressStatus1->setRange(0, 100);
    box->addWidget(Label_Progress);
    box->addWidget(RzProgressStatus1);
    GroupBox19->setGeometry(323, 224, 360, 90);
    GroupBox19->hide();

    connect(DBGridEh2, &QTableWidget::cellClicked, this, [this](int row, int) { DBGridEh2CellClick(row); });
    // currentRowChanged also follows keyboard moves and reports -1 when no row is current, hence
    // the row < 0 checks in both handlers.
    connect(TreeView3, &QListWidget::currentRowChanged, this, &SchedulePanels::TreeView3Click);
    connect(TreeView2, &QListWidget::currentRowChanged, this, &SchedulePanels::TreeView2Click);
    connect(RzComboBox_Start, &QComboBox::currentIndexChanged, this, &SchedulePanels::startPositionChanged);
    connect(Button2, &QPushButton::clicked, this, &SchedulePanels::hidePanel);
}

// Switches the mode by showing one group of controls and hiding the other. The title label and
// Cancel belong to both modes and are not touched.
void SchedulePanels::showCycleControls(bool on) {
    DBGridEh2->setVisible(!on);
    Button_CW->setVisible(!on);
    // The list type is spelled out because the pointers have different classes and no common type
    // could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{TreeView3, TreeView2, cycleRow_, dateRow_, Button_CY})
        w->setVisible(on);
}

// Reloads the enabled shifts at each opening. If the query fails, the grid stays empty and the
// panel still opens.
void SchedulePanels::openShiftPanel() {
    Label_Side->setText(texts::InLanguage("设置普通班次", "Set a normal shift"));
    DBGridEh2->setRowCount(0);
    QSqlQuery q(c_.database());
    if (q.exec("SELECT CW_Name, CW_Abbreviation FROM FC_CheckWork WHERE CW_IsEnable = 1 ORDER BY CW_Name"))
        for (int i = 0; q.next(); ++i) {
            // The row must exist before setItem() can place anything in it. The table then owns
            // the items and deletes them when setRowCount(0) clears it.
            DBGridEh2->insertRow(i);
            DBGridEh2->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
            DBGridEh2->setItem(i, 1, new QTableWidgetItem(q.value(0).toString()));
            DBGridEh2->setItem(i, 2, new QTableWidgetItem(q.value(1).toString()));
        }
    DBGridEh2->setVerticalScrollBarPolicy(DBGridEh2->rowCount() >= 15 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    showCycleControls(false);
    // Width is the remainder after the left half, so odd sizes leave no gap: 801 gives x = 400 and
    // width 401.
    RzP_5->setGeometry(over_->width() / 2, 0, over_->width() - over_->width() / 2, over_->height());
    RzP_5->show();
    RzP_5->raise();
}

// The end date is preset to the last day of the given year, so year 2025 gives 2025-12-31.
void SchedulePanels::openCyclePanel(const QDate& start, int year) {
    Label_Side->setText(texts::InLanguage("设置周期班次", "Set a cycle shift"));
    DateEdit_Start->setDate(start);
    DateEdit_End->setDate(QDate(year, 12, 31));
    showCycleControls(true);
    // Signals are blocked so that clearing and refilling cannot run TreeView3Click() and load a
    // cycle nobody chose.
    TreeView3->blockSignals(true);
    TreeView3->clear();
    std::vector<CycleRow> cycles;
    listCycles(c_, &cycles);
    // Sorting comes before numbering, so the numbers in the list follow name order.
    std::sort(cycles.begin(), cycles.end(), [](const CycleRow& a, const CycleRow& b) { return a.name < b.name; });
    for (std::size_t i = 0; i < cycles.size(); ++i) TreeView3->addItem(QString::number(i + 1) + "--" + cycles[i].name);
    TreeView3->blockSignals(false);
    RzP_5->setGeometry(over_->width() / 3, 0, over_->width() - over_->width() / 3, over_->height());
    RzP_5->show();
    RzP_5->raise();
}

void SchedulePanels::hidePanel() { RzP_5->hide(); }
bool SchedulePanels::panelShown() const { return !RzP_5->isHidden(); }

void SchedulePanels::DBGridEh2CellClick(int row) {
    // The range check must come first, since item() returns null outside the table. A rejected
    // click keeps the earlier choice.
    if (row < 0 || row >= DBGridEh2->rowCount() || DBGridEh2->item(row, 1)->text().isEmpty()) return;
    shiftName_ = DBGridEh2->item(row, 1)->text();
    shiftAbbreviation_ = DBGridEh2->item(row, 2)->text();
}

// Loads the chosen cycle's entries. The members and lists change only after the read succeeds, so
// a failed read leaves the previous cycle in place.
void SchedulePanels::TreeView3Click(int row) {
    if (row < 0) return;
    const QString item = TreeView3->item(row)->text();
    // Cuts at the first "--", which ends the number added by openCyclePanel(). A name may contain
    // "--" itself: "3--A--B" gives "A--B".
    const QString name = item.mid(item.indexOf("--") + 2);
    QString work;
    if (!readCycleWork(c_, name, &work)) return;
    cycleName_ = name;
    cycleWork_ = work;
    TreeView2->blockSignals(true);
    TreeView2->clear();
    // Blocked during the refill, so startPositionChanged is not triggered here, not even by the
    // reset to the first entry.
    RzComboBox_Start->blockSignals(true);
    RzComboBox_Start->clear();
    const QStringList entries = splitCycleWork(work);
    for (int i = 0; i < entries.size(); ++i) {
        TreeView2->addItem(dayItemText(i + 1, entries[i]));
        RzComboBox_Start->addItem(QString::number(i + 1));
    }
    if (!entries.isEmpty()) RzComboBox_Start->setCurrentIndex(0);
    RzComboBox_Start->blockSignals(false);
    TreeView2->blockSignals(false);
}

void SchedulePanels::TreeView2Click(int row) {
    if (row < 0) return;
    const QString item = TreeView2->item(row)->text();
    // The text before "--" is looked up among the entry numbers. findText() matches the whole text
    // by default, so "1" does not find "10".
    const int at = RzComboBox_Start->findText(item.left(item.indexOf("--")));
    // Unlike the refill, this change is not blocked, so a different position triggers
    // startPositionChanged.
    if (at >= 0) RzComboBox_Start->setCurrentIndex(at);
}

// Zero-based: the item "1" gives 0. An empty combo box has index -1, which is raised to 0.
int SchedulePanels::startPosition() const { return std::max(0, RzComboBox_Start->currentIndex()); }

// Clears the label and value left by an earlier run before the box appears.
void SchedulePanels::showProgress(bool withLabel) {
    Label_Progress->clear();
    Label_Progress->setVisible(withLabel);
    RzProgressStatus1->setValue(0);
    GroupBox19->move(323, 224);
    GroupBox19->show();
    GroupBox19->raise();
}

void SchedulePanels::setProgress(const QString& label, int percent) {
    // An empty label keeps the current text, so a caller can advance the bar alone.
    if (!label.isEmpty()) Label_Progress->setText(label);
    // QProgressBar ignores values outside its range, so clamping lets 104 fill the bar instead of
    // leaving it where it was.
    RzProgressStatus1->setValue(std::clamp(percent, 0, 100));
}

void SchedulePanels::hideProgress() { GroupBox19->hide(); }
bool SchedulePanels::progressShown() const { return !GroupBox19->isHidden(); }

}  // namespace attendance
