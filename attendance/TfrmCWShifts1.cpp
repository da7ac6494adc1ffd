// Page "班次设置" with its shift form.
#include "attendance/TfrmCWShifts1.h"

#include <QCheckBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "attendance/pageutil.h"
#include "attendance/schedule.h"
#include "db/connection.h"

using namespace attendance;

namespace {

// Builds the shift page and runs it: a toolbar, a grid of shifts and an edit form laid over the
// page. Each list query fills rows_, and the grid is painted from it; a mark is kept both in rows_
// and, through setShiftMarks, on the connection. Add and Edit set mode_, fill the controls through
// writeForm and open the form; Save takes them back with readForm, calls addShift or updateShift,
// then reloads the list or shows the errors. The constructor must create every field and label
// first, as these steps look them up by number or key.
QString tr2(const char* zh, const char* en) { return texts::InLanguage(zh, en); }

// Packs today's local date into one integer, year times 10000 plus month times 100 plus day. Month
// 3 and day 5 add 305, so such keys sort in date order.
int todayKeyNow() {
    const QDate d = QDate::currentDate();
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// One grid row a shift: an unchecked mark, the row number, the columns.
// `centred` centres the cells; the row named `current` (unless null) becomes
// the current cell.
void fillShiftGrid(QTableWidget* grid, const std::vector<ShiftListRow>& rows, bool centred, const QString& current) {
    // Changing the row count leaves the surviving rows' items in place; the setItem calls below
    // replace them, and the table owns and deletes them.
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const ShiftListRow& r = rows[i];
        auto* mark = new QTableWidgetItem();
        // Marks start unchecked whatever the row holds, so callers clear the stored marks before
        // they list and fill.
        mark->setCheckState(Qt::Unchecked);
        grid->setItem(i, 0, mark);
        const QStringList cells = {QString::number(i + 1), r.name, r.abbreviation,
                                   texts::StoredWordInLanguage(ShiftModeWords(), r.modeText),
                                   texts::StoredWordInLanguage(ShiftStateWords(), r.enabledText),
                                   r.start1, r.end1, r.start2, r.end2, r.start3, r.end3};
        // The eleven texts go to columns 1 to 11, as column 0 holds the mark. The shift name, j =
        // 1, lands in column 2, the column used for the current cell everywhere on the page.
        for (int j = 0; j < cells.size(); ++j) {
            auto* item = new QTableWidgetItem(cells[j]);
            if (centred) item->setTextAlignment(Qt::AlignCenter);
            grid->setItem(i, j + 1, item);
        }
        // Null and empty differ here: a null name leaves the current cell alone, while an empty
        // one would still be compared with the rows.
        if (!current.isNull() && r.name == current) grid->setCurrentCell(i, 2);
    }
}

}  // namespace

// Creates input number n and files it in Edit[n], where readForm and writeForm find it. The start
// text is set before the signal is connected, so defaults are not checked. Numbers 28 to 31 are
// not created by the constructor, so those entries stay null, as does entry 0.
QLineEdit* TfrmCWShifts1::field(QWidget* parent, int n, const char* text) {
    auto* e = new QLineEdit(QString::fromLatin1(text), parent);
    e->setObjectName(QString("Edit%1").arg(n));
    e->setMaximumWidth(70);
    Edit[n] = e;
    // Only numbers that have a rule get the check on each change; the others accept what is typed
    // unless another handler limits them.
    if (fieldRule(n)) connect(e, &QLineEdit::textChanged, this, [this, n] { EditChange(n); });
    return e;
}

TfrmCWShifts1::TfrmCWShifts1(db::Connection& connection, QWidget* parent) : QWidget(parent), c_(connection) {
    setObjectName("TfrmCWShifts1");
    setWindowTitle(tr2("班次设置", "Shifts"));
    auto* root = new QVBoxLayout(this);
    Panel_Tool = new QFrame(this);
    Panel_Tool->setFixedHeight(81);
    auto* tool = new QHBoxLayout(Panel_Tool);
    RzBmpButton1 = new QPushButton(tr2("新增", "Add"), Panel_Tool);
    RzBmpButton9 = new QPushButton(tr2("编辑", "Edit"), Panel_Tool);
    RzBmpButton2 = new QPushButton(tr2("删除", "Delete"), Panel_Tool);
    Edit_CWName = new QLineEdit(Panel_Tool);
    Edit_CWName->setPlaceholderText(tr2("班次名称", "Shift name"));
    Edit_SelectState = new QComboBox(Panel_Tool);
    // The order matters: RzBitBtn4Click sends the index minus one as the filter value, so a new
    // entry must keep that mapping. The same holds for the period box below.
    Edit_SelectState->addItems({tr2("班次状态", "State"), tr2("停用", "Disabled"), tr2("启用", "Enabled")});
    RzComboBox1 = new QComboBox(Panel_Tool);
    RzComboBox1->addItems({tr2("所有班段", "All periods"), tr2("一班制", "One period"), tr2("二班制", "Two periods"),
                           tr2("三班制", "Three periods")});
    RzBitBtn4 = new QPushButton(tr2("查 询", "Query"), Panel_Tool);
    RzBitBtn5 = new QPushButton(tr2("重 置", "Reset"), Panel_Tool);
    for (QWidget* w : std::initializer_list<QWidget*>{RzBmpButton1, RzBmpButton9, RzBmpButton2, Edit_CWName,
                                                      Edit_SelectState, RzComboBox1, RzBitBtn4, RzBitBtn5})
        tool->addWidget(w);
    root->addWidget(Panel_Tool);
    RzCheckBox1 = new QCheckBox(tr2("全选", "All"), this);
    root->addWidget(RzCheckBox1);
    DBGridEh1 = new QTableWidget(0, 12, this);
    DBGridEh1->setHorizontalHeaderLabels(
        {"", tr2("序号", "No."), tr2("班次名称", "Shift name"), tr2("班次简称", "Abbreviation"),
         tr2("班次模式", "Mode"), tr2("班次状态", "State"), tr2("开始时段1", "Start 1"), tr2("结束时段1", "End 1"),
         tr2("开始时段2", "Start 2"), tr2("结束时段2", "End 2"), tr2("开始时段3", "Start 3"), tr2("结束时段3", "End 3")});
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setColumnWidth(0, 40);
    DBGridEh1->setColumnWidth(1, 40);
    root->addWidget(DBGridEh1, 1);

    // The form.
    Panel_Edit = new QFrame(this);
    Panel_Edit->setFixedWidth(850);
    Panel_Edit->setAutoFillBackground(true);
    Panel_Edit->setFrameShape(QFrame::Box);
    auto* form = new QGridLayout(Panel_Edit);
    int row = 0;
    Label_Title = new QLabel(Panel_Edit);
    form->addWidget(Label_Title, row++, 0, 1, 8);
    // A label with a key is filed in labels_ so that showResult can turn it red when a judgement
    // names that key. A label made without a key can never be marked.
    auto label = [&](const QString& key, const char* zh, const char* en) {
        auto* l = new QLabel(tr2(zh, en), Panel_Edit);
        if (!key.isEmpty()) labels_[key] = l;
        return l;
    };
    // A field followed by its unit ("分钟", "小时", ...).
    auto withUnit = [&](QLineEdit* e, const char* zh, const char* en) {
        // The box takes the field's present parent, so this must come before the field is moved
        // into the box.
        auto* box = new QWidget(e->parentWidget());
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        e->setParent(box);
        h->addWidget(e);
        h->addWidget(new QLabel(tr2(zh, en), box));
        h->addStretch(1);
        return box;
    };
    form->addWidget(label("name", "班次名称：", "Name:"), row, 0);
    form->addWidget(field(Panel_Edit, 6, ""), row, 1);
    Edit[6]->setMaximumWidth(200);
    form->addWidget(label("abbreviation", "班次简称：", "Abbreviation:"), row, 2);
    form->addWidget(field(Panel_Edit, 20, ""), row, 3);
    Edit[20]->setToolTip(tr2("简称不超过6个字符，一个汉字两个字符", "At most 6 bytes, a Chinese character counts two"));
    CheckBox9 = new QCheckBox(tr2("启用", "Enabled"), Panel_Edit);
    form->addWidget(CheckBox9, row, 4);
    RadioButton2 = new QRadioButton(tr2("固定时间上班制", "Fixed hours"), Panel_Edit);
    RadioButton1 = new QRadioButton(tr2("弹性时间上班制", "Flexible hours"), Panel_Edit);
    RadioButton1->hide();
    // Radio buttons with the same parent exclude one another by default. The mode pair and the
    // three rule buttons all sit on Panel_Edit, so each set needs its own group, or checking a
    // rule would uncheck the mode.
    auto* modes = new QButtonGroup(Panel_Edit);
    modes->addButton(RadioButton1);
    modes->addButton(RadioButton2);
    RadioButton2->setChecked(true);
    form->addWidget(RadioButton2, row, 5);
    RzCBox_Area = new QComboBox(Panel_Edit);
    // The index is stored as periodIndex and decides how many period panels show: index 0 shows
    // one, index 2 shows three.
    RzCBox_Area->addItems({tr2("一班制", "One period"), tr2("两班制", "Two periods"), tr2("三班制", "Three periods")});
    form->addWidget(RzCBox_Area, row++, 6);
    form->addWidget(label("allowLate", "允许迟到", "Late allowed"), row, 0);
    form->addWidget(withUnit(field(Panel_Edit, 1, "5"), "分钟", "min"), row, 1);
    form->addWidget(label("leaveEarly", "允许早退", "Early allowed"), row, 2);
    form->addWidget(withUnit(field(Panel_Edit, 2, "5"), "分钟", "min"), row, 3);
    form->addWidget(label("hourNum", "记出勤", "Counted"), row, 4);
    form->addWidget(withUnit(field(Panel_Edit, 4, "8.0"), "小时", "hours"), row, 5);
    form->addWidget(label("dayNum", "记出勤", "Counted"), row, 6);
    form->addWidget(withUnit(field(Panel_Edit, 3, "1.0"), "天", "days"), row++, 7);
    form->addWidget(label("overtime", "下班", "Overtime after"), row, 0);
    form->addWidget(withUnit(field(Panel_Edit, 5, "60"), "分钟后记加班", "min"), row, 1);
    CheckBox1 = new QCheckBox(tr2("签退记加班", "Overtime by sign-out"), Panel_Edit);
    CheckBox2 = new QCheckBox(tr2("忽略打卡方向", "Ignore direction"), Panel_Edit);
    CheckBox2->setChecked(true);
    form->addWidget(CheckBox1, row, 2, 1, 2);
    form->addWidget(CheckBox2, row++, 4, 1, 2);
    auto* rules = new QButtonGroup(Panel_Edit);
    // The rule buttons stay hidden and merely hold the shift's rule value between writeForm and
    // readForm, with the third as the default.
    for (int k = 0; k < 3; ++k) {
        RuleButton[k] = new QRadioButton(Panel_Edit);
        RuleButton[k]->hide();
        rules->addButton(RuleButton[k]);
    }
    RuleButton[2]->setChecked(true);
    // One row a period: start before, start after, end before, end after, hours, days. The numbers
    // follow no formula (period 1 has 11 to 14, period 3 has 7 to 10), so go through Period::edits
    // instead of computing them.
    const int editNumbers[3][6] = {{11, 12, 13, 14, 22, 21}, {15, 16, 17, 18, 23, 24}, {7, 8, 9, 10, 25, 26}};
    const char* heads[3][2] = {{"班段一：", "Period 1:"}, {"班段二：", "Period 2:"}, {"班段三：", "Period 3:"}};
    for (int k = 0; k < 3; ++k) {
        Period& p = P[k];
        p.panel = new QFrame(Panel_Edit);
        auto* g = new QGridLayout(p.panel);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(new QLabel(tr2(heads[k][0], heads[k][1]), p.panel), 0, 0);
        p.overtime = new QCheckBox(tr2("记为加班", "Overtime"), p.panel);
        p.noIn = new QCheckBox(tr2("不要签到", "No sign-in"), p.panel);
        p.noOut = new QCheckBox(tr2("不要签退", "No sign-out"), p.panel);
        p.start = new QTimeEdit(p.panel);
        p.end = new QTimeEdit(p.panel);
        for (QTimeEdit* t : {p.start, p.end}) t->setDisplayFormat("HH:mm:ss");
        p.nextDay = new QCheckBox(tr2("次日", "Next day"), p.panel);
        p.note = new QLabel(tr2("同一班段不能签到和签退都不需要", "A period needs a sign-in or a sign-out"), p.panel);
        p.note->setStyleSheet("color: red;");
        p.note->hide();
        g->addWidget(p.overtime, 0, 1);
        g->addWidget(p.noIn, 0, 2);
        g->addWidget(p.noOut, 0, 3);
        g->addWidget(new QLabel(tr2("上班时间", "Start"), p.panel), 0, 4);
        g->addWidget(p.start, 0, 5);
        g->addWidget(new QLabel(tr2("下班时间", "End"), p.panel), 0, 6);
        g->addWidget(p.end, 0, 7);
        g->addWidget(p.nextDay, 0, 8);
        const char* names[4] = {"startBefore", "startAfter", "endBefore", "endAfter"};
        const char* caps[4][2] = {{"上班前", "Before start"}, {"上班后", "After start"}, {"下班前", "Before end"},
                                  {"下班后", "After end"}};
        for (int j = 0; j < 6; ++j) p.edits[j] = editNumbers[k][j];
        for (int j = 0; j < 4; ++j) {
            // Keys are built as "p1.startBefore" up to "p3.endAfter" and must match those in a
            // judgement's red list, since showResult skips a key it does not know. Pair j takes
            // grid columns 2j and 2j + 1, so the last one ends in column 7.
            g->addWidget(label(QString("p%1.%2").arg(k + 1).arg(names[j]), caps[j][0], caps[j][1]), 1, 2 * j);
            g->addWidget(withUnit(field(p.panel, editNumbers[k][j], "60"), "分钟内签到有效", "min"), 1, 2 * j + 1);
        }
        // The hours and days inputs of a period are not shown but must exist: readForm and
        // writeForm use them without a null check, so they carry a loaded shift's values through
        // to the save.
        field(p.panel, editNumbers[k][4], "4.0")->hide();
        field(p.panel, editNumbers[k][5], "0.5")->hide();
        g->addWidget(p.note, 2, 0, 1, 8);
        form->addWidget(p.panel, row++, 0, 1, 8);
    }
    Panel_Flex = new QFrame(Panel_Edit);
    auto* flex = new QGridLayout(Panel_Flex);
    RadioButton6 = new QRadioButton(tr2("任意时间弹性", "Any time"), Panel_Flex);
    RadioButton7 = new QRadioButton(tr2("固定时间弹性", "Fixed window"), Panel_Flex);
    RadioButton7->hide();
    auto* kinds = new QButtonGroup(Panel_Flex);
    kinds->addButton(RadioButton6);
    kinds->addButton(RadioButton7);
    RadioButton6->setChecked(true);
    CheckBox11 = new QCheckBox(tr2("记为加班", "Overtime"), Panel_Flex);
    flex->addWidget(RadioButton6, 0, 0);
    flex->addWidget(label("workHours", "上班时间", "Working hours"), 0, 1);
    flex->addWidget(field(Panel_Flex, 19, "8"), 0, 2);
    flex->addWidget(new QLabel(tr2("休息时间", "Rest hours"), Panel_Flex), 0, 3);
    flex->addWidget(field(Panel_Flex, 27, "2"), 0, 4);
    flex->addWidget(field(Panel_Flex, 32, "4.0"), 0, 5);
    flex->addWidget(field(Panel_Flex, 33, "0.5"), 0, 6);
    flex->addWidget(CheckBox11, 0, 7);
    Panel_Flex->hide();
    form->addWidget(Panel_Flex, row++, 0, 1, 8);
    RzBitBtn_Save = new QPushButton(tr2("保 存", "Save"), Panel_Edit);
    RzBBtn_Cancel = new QPushButton(tr2("取 消", "Cancel"), Panel_Edit);
    form->addWidget(RzBitBtn_Save, row, 5);
    form->addWidget(RzBBtn_Cancel, row, 6);
    Panel_Edit->hide();

    connect(RzBitBtn4, &QPushButton::clicked, this, &TfrmCWShifts1::RzBitBtn4Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TfrmCWShifts1::RzBitBtn5Click);
    // The signal is clicked, not toggled, so the setChecked(false) calls made after a list reload
    // do not run the mark handler.
    connect(RzCheckBox1, &QCheckBox::clicked, this, &TfrmCWShifts1::RzCheckBox1Click);
    connect(RzBmpButton1, &QPushButton::clicked, this, &TfrmCWShifts1::RzBmpButton1Click);
    connect(RzBmpButton9, &QPushButton::clicked, this, &TfrmCWShifts1::RzBmpButton9Click);
    connect(RzBmpButton2, &QPushButton::clicked, this, &TfrmCWShifts1::RzBmpButton2Click);
    connect(RzBitBtn_Save, &QPushButton::clicked, this, &TfrmCWShifts1::RzBitBtn_SaveClick);
    connect(RzBBtn_Cancel, &QPushButton::clicked, this, &TfrmCWShifts1::RzBBtn_CancelClick);
    connect(RzCBox_Area, &QComboBox::currentIndexChanged, this, &TfrmCWShifts1::RzCBox_AreaChange);
    connect(Edit[6], &QLineEdit::textChanged, this, &TfrmCWShifts1::Edit6Change);
    // Cuts the abbreviation to its byte limit after each change. Setting the shortened text fires
    // the signal once more, and that second pass finds nothing to cut and ends.
    connect(Edit[20], &QLineEdit::textChanged, this, [this] {
        const QString t = gbkTruncate(Edit[20]->text(), kShiftAbbreviationBytes);
        if (t != Edit[20]->text()) Edit[20]->setText(t);
    });
    // A click on any cell of a row flips its mark. The new state comes from rows_, not from the
    // check box in the grid.
    connect(DBGridEh1, &QTableWidget::cellClicked, this, [this](int r, int) {
        if (r >= 0 && r < rowCount()) markRow(r, !rows_[r].marked);
    });
    Timer_MaxMin = new QTimer(this);
    Timer_MaxMin->setSingleShot(true);
    Timer_MaxMin->setInterval(10);
    connect(Timer_MaxMin, &QTimer::timeout, this, &TfrmCWShifts1::Timer_MaxMinTimer);
    // Runs last because it fills the grid, hides the form and starts the timer, all of which must
    // exist by now.
    FormShow();
}

// Starting a running timer restarts it, so a burst of size changes leads to one layout pass, 10 ms
// after the last call.
void TfrmCWShifts1::frmCWShiftsMaxMin() { Timer_MaxMin->start(); }

void TfrmCWShifts1::Timer_MaxMinTimer() {
    Timer_MaxMin->stop();
    // Columns 2-11: their own widths up to a list of 1150 pixels, shared out above.
    static constexpr int kWidths[] = {120, 80, 85, 85, 110, 110, 110, 110, 110, 110};
    const int w = DBGridEh1->width();
    // The 80 is the two fixed 40-pixel columns in front. A list 1280 pixels wide gives each of the
    // ten columns (1280 - 80) / 10 = 120; at 1150 or less the table of widths applies.
    for (int c = 2; c <= 11; ++c) DBGridEh1->setColumnWidth(c, w <= 1150 ? kWidths[c - 2] : (w - 80) / 10);
    // An open form is placed again because its position and height depend on the page size.
    if (formOpen()) openForm();
}

void TfrmCWShifts1::FormShow() {
    ShowCWName();
    Panel_Edit->hide();
    if (Timer_MaxMin) Timer_MaxMin->start();
}

int TfrmCWShifts1::rowCount() const { return static_cast<int>(rows_.size()); }
// An index outside the list throws std::out_of_range, so callers check it against rowCount()
// first.
QString TfrmCWShifts1::rowName(int row) const { return rows_.at(row).name; }
// Asks whether the panel itself was hidden, not whether it is on screen, so the answer also holds
// while the whole page is not shown.
bool TfrmCWShifts1::formOpen() const { return !Panel_Edit->isHidden(); }
bool TfrmCWShifts1::labelRed(const QString& key) const {
    return labels_.contains(key) && labels_[key]->styleSheet().contains("red");
}
bool TfrmCWShifts1::noteShown(int period) const { return !P[period].note->isHidden(); }

// Reloads the whole list without a filter and makes the row called `name` current. It drops the
// stored marks first, because the refilled grid shows none. If the query fails, the old rows and
// grid stay.
void TfrmCWShifts1::ShowCWName(const QString& name) {
    clearShiftMarks(c_);
    filter_ = {};
    std::vector<ShiftListRow> rows;
    if (!listShifts(c_, filter_, &rows)) return;
    rows_ = std::move(rows);
    fillShiftGrid(DBGridEh1, rows_, true, name);
    RzCheckBox1->setChecked(false);
}

void TfrmCWShifts1::RzBitBtn4Click() {
    // The first entry of either box becomes -1, and the real choices count from 0: "Disabled" at
    // index 1 gives 0, "Enabled" gives 1.
    filter_ = {Edit_CWName->text(), Edit_SelectState->currentIndex() - 1, RzComboBox1->currentIndex() - 1};
    clearShiftMarks(c_);
    std::vector<ShiftListRow> rows;
    if (!listShifts(c_, filter_, &rows)) return;
    rows_ = std::move(rows);
    fillShiftGrid(DBGridEh1, rows_, false, QString());
    RzCheckBox1->setChecked(false);
    // An empty result disables the grid; the next query that finds rows enables it again.
    DBGridEh1->setEnabled(!rows_.empty());
}

// Resets the filter controls alone. The list keeps its rows until the next query.
void TfrmCWShifts1::RzBitBtn5Click() {
    Edit_CWName->clear();
    Edit_SelectState->setCurrentIndex(0);
    RzComboBox1->setCurrentIndex(0);
}

void TfrmCWShifts1::RzCheckBox1Click() {
    // Only the rows the list shows: a filter's hidden rows stay unmarked.
    std::vector<int> ids;
    for (const ShiftListRow& r : rows_) ids.push_back(r.id);
    // Checking sends the listed ids; unchecking clears through a call that takes no ids. The loop
    // below then brings rows_ and the grid's marks in line.
    if (RzCheckBox1->isChecked()) setShiftMarks(c_, ids, true);
    else clearShiftMarks(c_);
    const bool on = RzCheckBox1->isChecked();
    for (int i = 0; i < rowCount(); ++i) {
        rows_[i].marked = on;
        DBGridEh1->item(i, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

// Sets one row's mark on the connection, in rows_ and in the grid, which must agree because edit
// and delete read rows_. A row out of range or without a name is ignored.
void TfrmCWShifts1::markRow(int row, bool on) {
    if (row < 0 || row >= rowCount() || rows_[row].name.isEmpty()) return;
    setShiftMarks(c_, {rows_[row].id}, on);
    rows_[row].marked = on;
    DBGridEh1->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    DBGridEh1->setCurrentCell(row, 2);
}

// Places the form over the right side of the page at full height. The timer also calls it for a
// form already open: typed values stay, but red labels and period notes are cleared.
void TfrmCWShifts1::openForm() {
    Panel_Edit->setParent(this);
    // With a page 1000 pixels wide the 850-pixel form starts at x = 150; on a page narrower than
    // the form it starts at 0.
    Panel_Edit->setGeometry(std::max(0, width() - Panel_Edit->width()), 0, Panel_Edit->width(), height());
    Panel_Edit->show();
    Panel_Edit->raise();
    Panel_Tool->setEnabled(false);
    // Besides blocking clicks, this keeps the current row fixed while the form is open.
    // RzBitBtn_SaveClick relies on it to know which shift is being edited.
    DBGridEh1->setEnabled(false);
    lableFontcolor();
}

void TfrmCWShifts1::RzBmpButton1Click() {
    Label_Title->setText(tr2("班次新增", "New shift"));
    mode_ = EditorMode::Add;
    InitEdit();
    openForm();
}

void TfrmCWShifts1::RzBmpButton9Click() {
    int marked = -1;
    // The search stops at the first marked row, so with rows 2 and 5 marked, row 2 is edited.
    for (int i = 0; i < rowCount() && marked < 0; ++i)
        if (rows_[i].marked) marked = i;
    if (marked < 0) return say("请先选择需要编辑的班次！", "Please mark the shift to edit first!");
    // The save takes the old name and abbreviation from the current row, so the marked row must
    // become current here.
    DBGridEh1->setCurrentCell(marked, 2);
    Show_CWName(rows_[marked].name);
    Label_Title->setText(tr2("班次编辑:", "Edit shift:") + rows_[marked].name);
    mode_ = EditorMode::Edit;
    openForm();
}

void TfrmCWShifts1::RzBmpButton2Click() {
    std::vector<int> marked;
    for (const ShiftListRow& r : rows_)
        if (r.marked) marked.push_back(r.id);
    if (marked.empty()) return say("请先选择需要删除的班次！", "Please mark the shifts to delete first!");
    if (!ask(tr2("您确定要删除选中的班次信息？", "Delete the marked shifts?"))) return;
    // The ids come from the rows on display. Any outcome other than Deleted shows its message and
    // leaves the list and its marks as they were.
    const DeleteOutcome o = deleteMarkedShifts(c_, marked, todayKeyNow());
    if (o.code != DeleteOutcome::Deleted) return say(o.message, o.detail);
    ShowCWName();
}

// Closes the form and undoes the locking done by openForm. A successful save ends here too. With
// the mode back at None, a further call of the save handler does nothing.
void TfrmCWShifts1::RzBBtn_CancelClick() {
    Panel_Edit->hide();
    Panel_Tool->setEnabled(true);
    DBGridEh1->setEnabled(true);
    mode_ = EditorMode::None;
}

// Turns the named labels red, sets each period's note and shows the message. It only adds red, so
// callers run lableFontcolor first to drop marks from an earlier attempt.
void TfrmCWShifts1::showResult(const SaveOutcome& o) {
    for (const QString& key : o.judgement.red)
        if (labels_.contains(key)) labels_[key]->setStyleSheet("color: red;");
    for (int k = 0; k < 3; ++k) P[k].note->setVisible(o.judgement.notes[k]);
    say(o.message, o.detail);
}

void TfrmCWShifts1::RzBitBtn_SaveClick() {
    if (mode_ == EditorMode::None) return;
    lableFontcolor();
    const ShiftForm f = readForm();
    SaveOutcome o;
    if (mode_ == EditorMode::Add) {
        o = addShift(c_, f);
    } else {
        const int row = DBGridEh1->currentRow();
        if (row < 0 || row >= rowCount()) return;
        // The old name and abbreviation are passed beside the new values, so updateShift can tell
        // the stored shift from its edited version even when the name was changed.
        const QString oldName = rows_[row].name, oldAbbreviation = rows_[row].abbreviation;
        if (!ask(tr2("您确定要修改【", "Change [") + oldName + tr2("】班次信息？", "], this shift?"))) return;
        o = updateShift(c_, oldName, oldAbbreviation, f);
    }
    // On failure the form stays open with the user's input and the mode unchanged, so the save can
    // be tried again.
    if (o.code != SaveOutcome::Saved) return showResult(o);
    // The reload drops the filter, so a saved shift is listed even if the last query would have
    // left it out, and its new name picks the current row.
    ShowCWName(f.name);
    RzBBtn_CancelClick();
}

void TfrmCWShifts1::lableFontcolor() {
    for (QLabel* l : labels_) l->setStyleSheet({});
    for (Period& p : P) p.note->hide();
}

bool TfrmCWShifts1::JudgeEffectiveness() {
    lableFontcolor();
    // The namespace must be written out: inside the class the plain name finds this member, which
    // takes no arguments.
    const Judgement j = attendance::JudgeEffectiveness(readForm());
    if (j.ok) return true;
    SaveOutcome o;
    o.judgement = j;
    o.message = j.message;
    showResult(o);
    return false;
}

// Shows the panels that fit the mode and period count. In fixed mode index 1 shows periods 1 and
// 2; in flexible mode the periods and their selector give way to Panel_Flex. Hidden inputs keep
// their values, and readForm still reads them.
void TfrmCWShifts1::RzCBox_AreaChange() {
    const bool fixed = RadioButton2->isChecked();
    const int n = RzCBox_Area->currentIndex();
    P[0].panel->setVisible(fixed);
    P[1].panel->setVisible(fixed && n >= 1);
    P[2].panel->setVisible(fixed && n >= 2);
    RzCBox_Area->setVisible(fixed);
    Panel_Flex->setVisible(!fixed);
}

void TfrmCWShifts1::Edit6Change() {
    const QString limited = gbkTruncate(Edit[6]->text(), kShiftNameBytes);
    if (limited != Edit[6]->text()) {
        // Setting the cut name fires textChanged and runs this handler again with a name that
        // fits. That inner call updates the abbreviation, so the outer one just returns.
        Edit[6]->setText(limited);
        return;
    }
    Edit[20]->setText(abbreviationFromName(limited, Edit[20]->text()));
}

void TfrmCWShifts1::EditChange(int n) {
    if (checking_) return;
    const FieldCheck c = checkField(n, Edit[n]->text());
    if (c.ok) return;
    say(c.message);
    // setText emits textChanged at once, so without this flag the replacement text would be
    // checked in its turn, and a reset value that fails its own rule would repeat without end.
    checking_ = true;
    Edit[n]->setText(c.reset);
    checking_ = false;
}

void TfrmCWShifts1::InitEdit() {
    // newShiftForm receives the current controls as its input, and its result is written back over
    // them.
    writeForm(newShiftForm(readForm()));
}

void TfrmCWShifts1::Show_CWName(const QString& name) {
    ShiftForm f;
    // The current form is passed along as a base for the load. The controls are written only when
    // the load succeeds.
    if (loadShiftForm(c_, name, readForm(), &f)) writeForm(f);
}

// Collects every control into a ShiftForm, whatever the mode or period count. Number fields are
// passed on as typed text; nothing is parsed or judged here.
ShiftForm TfrmCWShifts1::readForm() const {
    ShiftForm f;
    f.name = Edit[6]->text();
    f.abbreviation = Edit[20]->text();
    f.enabled = CheckBox9->isChecked();
    f.fixedMode = RadioButton2->isChecked();
    f.periodIndex = RzCBox_Area->currentIndex();
    f.allowLate = Edit[1]->text();
    f.leaveEarly = Edit[2]->text();
    f.hourNum = Edit[4]->text();
    f.dayNum = Edit[3]->text();
    f.overtimeMinutes = Edit[5]->text();
    f.signOutOvertime = CheckBox1->isChecked();
    f.ignoreDirection = CheckBox2->isChecked();
    // Yields 1, 2 or 3; if neither of the first two buttons is checked the answer is 3.
    f.rule = RuleButton[0]->isChecked() ? 1 : RuleButton[1]->isChecked() ? 2 : 3;
    for (int k = 0; k < 3; ++k) {
        const Period& p = P[k];
        PeriodForm& x = f.p[k];
        x.overtime = p.overtime->isChecked();
        x.noSignIn = p.noIn->isChecked();
        x.noSignOut = p.noOut->isChecked();
        x.start = p.start->time();
        x.end = p.end->time();
        x.nextDay = p.nextDay->isChecked();
        x.startBefore = Edit[p.edits[0]]->text();
        x.startAfter = Edit[p.edits[1]]->text();
        x.endBefore = Edit[p.edits[2]]->text();
        x.endAfter = Edit[p.edits[3]]->text();
        x.hourNum = Edit[p.edits[4]]->text();
        x.dayNum = Edit[p.edits[5]]->text();
    }
    f.anyTimeFlexible = RadioButton6->isChecked();
    f.workHours = Edit[19]->text();
    f.restHours = Edit[27]->text();
    f.flexHourNum = Edit[32]->text();
    f.flexDayNum = Edit[33]->text();
    f.flexOvertime = CheckBox11->isChecked();
    return f;
}

// The counterpart of readForm: a field added to one must be added to the other, or an edit loses
// it. The change handlers run during these calls, just as they do for typing.
void TfrmCWShifts1::writeForm(const ShiftForm& f) {
    // The name goes first because its handler rewrites the abbreviation; the next line then puts
    // the form's own abbreviation in place. In the reverse order the stored one could be
    // overwritten.
    Edit[6]->setText(f.name);
    Edit[20]->setText(f.abbreviation);
    CheckBox9->setChecked(f.enabled);
    (f.fixedMode ? RadioButton2 : RadioButton1)->setChecked(true);
    RzCBox_Area->setCurrentIndex(f.periodIndex);
    Edit[1]->setText(f.allowLate);
    Edit[2]->setText(f.leaveEarly);
    Edit[4]->setText(f.hourNum);
    Edit[3]->setText(f.dayNum);
    Edit[5]->setText(f.overtimeMinutes);
    CheckBox1->setChecked(f.signOutOvertime);
    CheckBox2->setChecked(f.ignoreDirection);
    // Clamping keeps the array index within 0 to 2: a rule of 0 picks the first button and a rule
    // of 7 the third.
    RuleButton[std::clamp(f.rule, 1, 3) - 1]->setChecked(true);
    for (int k = 0; k < 3; ++k) {
        Period& p = P[k];
        const PeriodForm& x = f.p[k];
        p.overtime->setChecked(x.overtime);
        p.noIn->setChecked(x.noSignIn);
        p.noOut->setChecked(x.noSignOut);
        p.start->setTime(x.start);
        p.end->setTime(x.end);
        p.nextDay->setChecked(x.nextDay);
        Edit[p.edits[0]]->setText(x.startBefore);
        Edit[p.edits[1]]->setText(x.startAfter);
        Edit[p.edits[2]]->setText(x.endBefore);
        Edit[p.edits[3]]->setText(x.endAfter);
        Edit[p.edits[4]]->setText(x.hourNum);
        Edit[p.edits[5]]->setText(x.dayNum);
    }
    (f.anyTimeFlexible ? RadioButton6 : RadioButton7)->setChecked(true);
    Edit[19]->setText(f.workHours);
    Edit[27]->setText(f.restHours);
    Edit[32]->setText(f.flexHourNum);
    Edit[33]->setText(f.flexDayNum);
    CheckBox11->setChecked(f.flexOvertime);
    // Called directly because currentIndexChanged stays silent when the index is the same as
    // before, and a change of mode alone does not trigger it.
    RzCBox_AreaChange();
}
