// Page "周期班次设置".
#include "attendance/Tfrmcycle.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "attendance/cycles.h"
#include "attendance/schedule.h"
#include "attendance/pageutil.h"
#include "db/connection.h"

using namespace attendance;

namespace {
QPushButton* button(QWidget* parent, const char* zh, const char* en) {
    auto* b = new QPushButton(texts::InLanguage(zh, en), parent);
    return b;
}
}  // namespace

// Builds the cycle list on the left and the editor on the right, wires the handlers and opens the
// page. Three things carry the state between handlers: current_, the name under which the cycle in
// the editor is stored; newCycle_; and the visibility of Panel_SaveBar, which is the edit mode
// itself.
Tfrmcycle::Tfrmcycle(db::Connection& connection, QWidget* parent) : QWidget(parent), c_(connection) {
    setObjectName("Tfrmcycle");
    setWindowTitle(texts::InLanguage("周期班次设置", "Cycle shifts"));
    setStyleSheet("QListWidget{background:white;} QListWidget::item:selected{background:#A6CAF0;color:black;}");
    auto* root = new QHBoxLayout(this);

    auto* left = new QVBoxLayout();
    auto* tools = new QHBoxLayout();
    RzBmpButton_New = button(this, "新增", "New");
    RzBmpButton_Edit = button(this, "编辑", "Edit");
    RzBmpButton_Delete = button(this, "删除", "Delete");
    for (QPushButton* b : {RzBmpButton_New, RzBmpButton_Edit, RzBmpButton_Delete}) tools->addWidget(b);
    left->addLayout(tools);
    auto* search = new QHBoxLayout();
    Edit_Search = new QLineEdit(this);
    Edit_Search->setPlaceholderText(texts::InLanguage("周期班次名称", "Cycle shift name"));
    RzBmpButton_Search = button(this, "查询", "Search");
    search->addWidget(Edit_Search);
    search->addWidget(RzBmpButton_Search);
    left->addLayout(search);
    ListBox_Cycle = new QListWidget(this);
    left->addWidget(ListBox_Cycle);
    root->addLayout(left, 1);

    Panel_Editor = new QFrame(this);
    auto* ed = new QGridLayout(Panel_Editor);
    Edit_Name = new QLineEdit(Panel_Editor);
    // The limit of 20 characters holds for text set by setText as well as for typed and pasted
    // text.
    Edit_Name->setMaxLength(20);
    // The filter sees mouse presses before the box does, which lets eventFilter replace the normal
    // placing of the caret.
    Edit_Name->installEventFilter(this);
    Edit_Name->setPlaceholderText(texts::InLanguage("周期班次名称", "Cycle shift name"));
    ed->addWidget(Edit_Name, 0, 0, 1, 3);
    ed->addWidget(new QLabel(texts::InLanguage("可选班次列表", "Shifts"), Panel_Editor), 1, 0);
    ed->addWidget(new QLabel(texts::InLanguage("周期排班", "Cycle days"), Panel_Editor), 1, 2);
    ListBox_Shift = new QListWidget(Panel_Editor);
    ListBox_Day = new QListWidget(Panel_Editor);
    ed->addWidget(ListBox_Shift, 2, 0);
    auto* mid = new QVBoxLayout();
    RzBitBtn_Add = button(Panel_Editor, "加入", "Add");
    RzBitBtn_Remove = button(Panel_Editor, "移除", "Remove");
    RzBitBtn_Up = button(Panel_Editor, "上移", "Up");
    RzBitBtn_Down = button(Panel_Editor, "下移", "Down");
    RzBitBtn_Clear = button(Panel_Editor, "清空", "Clear");
    for (QPushButton* b : {RzBitBtn_Add, RzBitBtn_Remove, RzBitBtn_Up, RzBitBtn_Down, RzBitBtn_Clear}) {
        b->setToolTip(b->text());
        mid->addWidget(b);
    }
    mid->addStretch();
    ed->addLayout(mid, 2, 1);
    ed->addWidget(ListBox_Day, 2, 2);
    Panel_SaveBar = new QFrame(Panel_Editor);
    Panel_SaveBar->setStyleSheet("QFrame{border:1px solid silver;}");
    auto* bar = new QHBoxLayout(Panel_SaveBar);
    RzBitBtn_Save = button(Panel_SaveBar, "保 存", "Save");
    RzBitBtn_Cancel = button(Panel_SaveBar, "取 消", "Cancel");
    // Room around the captions: without padding the styled buttons shrank to their text.
    RzBitBtn_Save->setStyleSheet("QPushButton{background:#73C3DC;color:#FAFBFC;border:1px solid #73C3DC;padding:6px 24px;}"
                                 "QPushButton:hover{background:#4AB0D2;}");
    RzBitBtn_Cancel->setStyleSheet("QPushButton{background:white;color:#73C3DC;border:1px solid silver;padding:6px 24px;}"
                                   "QPushButton:hover{background:#E5E4E3;}");
    for (QPushButton* b : {RzBitBtn_Save, RzBitBtn_Cancel}) b->setMinimumWidth(90);
    bar->addWidget(RzBitBtn_Save);
    bar->addSpacing(90);
    bar->addWidget(RzBitBtn_Cancel);
    bar->addStretch();
    ed->addWidget(Panel_SaveBar, 3, 0, 1, 3);
    root->addWidget(Panel_Editor, 2);

    // itemClicked comes from the user's mouse only. A setCurrentRow in code does not raise it, so
    // handlers that move the selection call ListBox_CycleClick themselves to load the editor.
    connect(ListBox_Cycle, &QListWidget::itemClicked, this, &Tfrmcycle::ListBox_CycleClick);
    connect(ListBox_Day, &QListWidget::itemClicked, this, &Tfrmcycle::ListBox_DayClick);
    connect(ListBox_Shift, &QListWidget::itemClicked, this, &Tfrmcycle::ListBox_ShiftClick);
    connect(RzBmpButton_New, &QPushButton::clicked, this, &Tfrmcycle::RzBmpButton_NewClick);
    connect(RzBmpButton_Edit, &QPushButton::clicked, this, &Tfrmcycle::RzBmpButton_EditClick);
    connect(RzBmpButton_Delete, &QPushButton::clicked, this, &Tfrmcycle::RzBmpButton_DeleteClick);
    connect(RzBmpButton_Search, &QPushButton::clicked, this, &Tfrmcycle::RzBmpButton_SearchClick);
    connect(RzBitBtn_Add, &QPushButton::clicked, this, &Tfrmcycle::RzBitBtn_AddClick);
    connect(RzBitBtn_Remove, &QPushButton::clicked, this, &Tfrmcycle::RzBitBtn_RemoveClick);
    connect(RzBitBtn_Up, &QPushButton::clicked, this, &Tfrmcycle::RzBitBtn_UpClick);
    connect(RzBitBtn_Down, &QPushButton::clicked, this, &Tfrmcycle::RzBitBtn_DownClick);
    connect(RzBitBtn_Clear, &QPushButton::clicked, this, &Tfrmcycle::RzBitBtn_ClearClick);
    connect(RzBitBtn_Save, &QPushButton::clicked, this, &Tfrmcycle::RzBitBtn_SaveClick);
    connect(RzBitBtn_Cancel, &QPushButton::clicked, this, &Tfrmcycle::RzBitBtn_CancelClick);
    // Must stay last: it fills and disables widgets created above.
    FormShow();
}

// isHidden tells whether the bar itself was hidden. isVisible would also be false while the page
// or its window is not on screen, and edit mode would then seem to have ended.
bool Tfrmcycle::editMode() const { return !Panel_SaveBar->isHidden(); }

// Applies while the name is still the one New filled in: setText resets isModified, and the first
// typed character sets it. From then on a click places the caret as usual.
bool Tfrmcycle::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit_Name && event->type() == QEvent::MouseButtonPress && newCycle_ && Edit_Name->isEnabled() &&
        !Edit_Name->isModified() && Edit_Name->text() == current_) {
        Edit_Name->setFocus(Qt::MouseFocusReason);
        Edit_Name->selectAll();
        // Consuming the press keeps the line edit from handling it, which would drop the selection
        // just made.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The day list widget is the only copy of the sequence being edited. Each item's text is the day
// number combined with the entry, and entryOfItem takes the entry back out, in list order.
QStringList Tfrmcycle::dayEntries() const {
    QStringList out;
    for (int i = 0; i < ListBox_Day->count(); ++i) out << entryOfItem(ListBox_Day->item(i)->text());
    return out;
}

// Offers enabled shifts only. The list is cleared before the query, so a failed query leaves it
// empty and Add stays off when the buttons are next set. An item reads name, two hyphens,
// abbreviation, for example "Early--E".
void Tfrmcycle::loadShifts() {
    ListBox_Shift->clear();
    QSqlQuery q(c_.database());
    if (!q.exec("SELECT CW_Name, CW_Abbreviation FROM FC_CheckWork WHERE CW_IsEnable = 1 ORDER BY CW_AutoID")) return;
    while (q.next()) ListBox_Shift->addItem(q.value(0).toString() + "--" + q.value(1).toString());
}

// Without a name the first cycle becomes current; with a name, the first exact match. Only the
// highlight moves here: the editor and current_ stay as they were until ListBox_CycleClick runs.
void Tfrmcycle::loadCycles(const QString& select) {
    ListBox_Cycle->clear();
    std::vector<CycleRow> rows;
    listCycles(c_, &rows);
    for (const CycleRow& r : rows) ListBox_Cycle->addItem(r.name);
    int at = ListBox_Cycle->count() > 0 ? 0 : -1;
    if (!select.isEmpty()) {
        // A name that is not in the list leaves no row current, rather than falling back to the
        // first one.
        at = -1;
        for (int i = 0; i < ListBox_Cycle->count(); ++i)
            if (ListBox_Cycle->item(i)->text() == select) {
                at = i;
                break;
            }
    }
    ListBox_Cycle->setCurrentRow(at);
}

void Tfrmcycle::FormShow() {
    loadShifts();
    loadCycles();
    Panel_SaveBar->hide();
    // The casts give the braced list one element type; with three different pointer types the loop
    // would not compile.
    for (QWidget* w : {static_cast<QWidget*>(Edit_Name), static_cast<QWidget*>(ListBox_Shift),
                       static_cast<QWidget*>(ListBox_Day)})
        w->setEnabled(false);
    for (QPushButton* b : {RzBitBtn_Add, RzBitBtn_Remove, RzBitBtn_Up, RzBitBtn_Down, RzBitBtn_Clear})
        b->setEnabled(false);
}

// Rebuilds each text from its position, so it must run after a removal or a move. With days 1, 2,
// 3 and the second one removed, the entry of day 3 becomes day 2.
void Tfrmcycle::renumber() {
    for (int i = 0; i < ListBox_Day->count(); ++i)
        ListBox_Day->item(i)->setText(dayItemText(i + 1, entryOfItem(ListBox_Day->item(i)->text())));
}

// Starts from all five off and switches on what the lists allow. It reads editMode(), so the save
// bar has to be shown or hidden before the call.
void Tfrmcycle::enableListButtons() {
    for (QPushButton* b : {RzBitBtn_Add, RzBitBtn_Remove, RzBitBtn_Up, RzBitBtn_Down, RzBitBtn_Clear})
        b->setEnabled(false);
    if (!editMode()) return;
    if (ListBox_Day->count() > 0) {
        // The first row becomes current, which is why Up stays off. With three days Remove, Clear
        // and Down come on; with one day Down stays off too.
        ListBox_Day->setCurrentRow(0);
        RzBitBtn_Remove->setEnabled(true);
        RzBitBtn_Clear->setEnabled(true);
    }
    if (ListBox_Day->count() > 1) RzBitBtn_Down->setEnabled(true);
    if (ListBox_Shift->count() > 0) RzBitBtn_Add->setEnabled(true);
}

// Loads the highlighted cycle from the database and makes it the one that Save and Delete act on.
// In edit mode this replaces unsaved days, and the page stays in edit mode on the cycle clicked.
// With no current item nothing changes.
void Tfrmcycle::ListBox_CycleClick() {
    QListWidgetItem* item = ListBox_Cycle->currentItem();
    if (!item) return;
    Edit_Name->setText(item->text());
    current_ = item->text();
    newCycle_ = false;
    QString work;
    readCycleWork(c_, current_, &work);
    ListBox_Day->clear();
    const QStringList entries = splitCycleWork(work);
    for (int i = 0; i < entries.size(); ++i) ListBox_Day->addItem(dayItemText(i + 1, entries[i]));
    enableListButtons();
}

// Showing the bar is what turns editMode() on, so this comes before enableListButtons.
void Tfrmcycle::enterEdit() {
    Panel_SaveBar->show();
    for (QWidget* w : {static_cast<QWidget*>(Edit_Name), static_cast<QWidget*>(ListBox_Shift),
                       static_cast<QWidget*>(ListBox_Day)})
        w->setEnabled(true);
}

// The cycle is stored at once under a generated name, and the editor then opens on that stored
// row. Save later renames and fills it; Cancel closes the editor without deleting it.
void Tfrmcycle::RzBmpButton_NewClick() {
    QString error;
    const QString name = nextNewCycleName(c_, &error);
    if (name.isEmpty() || !insertCycle(c_, name, &error)) {
        say("新增操作失败", "The cycle could not be added");
        return;
    }
    ListBox_Cycle->addItem(name);
    Edit_Name->setText(name);
    enterEdit();
    // Empties the day list of the cycle shown before, so the new one starts without days.
    RzBitBtn_ClearClick();
    current_ = name;
    newCycle_ = true;
    Edit_Name->setFocus();
    // With the generated name selected, the first key typed replaces it.
    Edit_Name->selectAll();
    // addItem appended the name, so the last row is the new cycle.
    ListBox_Cycle->setCurrentRow(ListBox_Cycle->count() - 1);
    for (QPushButton* b : {RzBitBtn_Remove, RzBitBtn_Up, RzBitBtn_Down, RzBitBtn_Add}) b->setEnabled(false);
    if (ListBox_Shift->count() > 0) RzBitBtn_Add->setEnabled(true);
}

// Edits what ListBox_CycleClick has loaded; nothing is read again here.
void Tfrmcycle::RzBmpButton_EditClick() {
    if (!ListBox_Cycle->currentItem()) {
        say("请先选择要编辑的周期名称", "Please choose the cycle shift to edit first");
        return;
    }
    newCycle_ = false;
    enterEdit();
    enableListButtons();
}

void Tfrmcycle::RzBmpButton_DeleteClick() {
    if (current_.isEmpty()) {
        say("请选要删除周期班次", "Please choose the cycle shift to delete");
        return;
    }
    if (!ask(texts::InLanguage("您确定要删除【", "Delete [") + current_ +
             texts::InLanguage("】该周期班次?", "], this cycle shift?")))
        return;
    QString error;
    if (!deleteCycle(c_, current_, &error)) {
        say("周期班删除操作异常：\r", "The cycle shift could not be deleted:\r", error);
        return;
    }
    loadCycles();
    // Cleared before the reload because ListBox_CycleClick returns early on an empty list. After
    // the last cycle is deleted current_ therefore stays empty, and a further Delete asks for a
    // choice instead of using the deleted name.
    current_.clear();
    ListBox_CycleClick();
    // Leaves edit mode in case the deleted cycle was being edited.
    RzBitBtn_CancelClick();
}

void Tfrmcycle::RzBmpButton_SearchClick() {
    const QString text = Edit_Search->text();
    if (text.isEmpty()) return;
    QStringList names;
    for (int i = 0; i < ListBox_Cycle->count(); ++i) names << ListBox_Cycle->item(i)->text();
    const int at = searchCycle(names, text);
    // Without a match the highlight and the editor keep the cycle shown.
    if (at < 0) return;
    ListBox_Cycle->setCurrentRow(at);
    ListBox_CycleClick();
}

void Tfrmcycle::RzBitBtn_AddClick() {
    QListWidgetItem* item = ListBox_Shift->currentItem();
    if (!item) {
        say("请先选择要添加的班次", "Please choose the shift to add first");
        return;
    }
    // Appends at the end with the next number: a list of two days gets day 3. The same shift may
    // be added for several days.
    ListBox_Day->addItem(dayItemText(ListBox_Day->count() + 1, entryOfItem(item->text())));
    RzBitBtn_Clear->setEnabled(true);
}

void Tfrmcycle::RzBitBtn_RemoveClick() {
    const int at = ListBox_Day->currentRow();
    if (at < 0) {
        say("请先选择要移除的班次", "Please choose the day to remove first");
        return;
    }
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete ListBox_Day->takeItem(at);
    renumber();
    if (ListBox_Day->count() == 0)
        for (QPushButton* b : {RzBitBtn_Remove, RzBitBtn_Down, RzBitBtn_Up}) b->setEnabled(false);
}

void Tfrmcycle::RzBitBtn_UpClick() {
    const int at = ListBox_Day->currentRow();
    if (at < 0) {
        say("请先选择要上移的班次", "Please choose the day to move up first");
        return;
    }
    if (at == 0) return;
    // The argument is evaluated first, so the item is already out of the list when it is inserted.
    // With A, B, C and row 2 current, C is taken and put at row 1, giving A, C, B.
    ListBox_Day->insertItem(at - 1, ListBox_Day->takeItem(at));
    // Keeps the moved entry current, so repeated clicks carry it further up.
    ListBox_Day->setCurrentRow(at - 1);
    renumber();
    const bool several = ListBox_Day->count() > 1;
    RzBitBtn_Up->setEnabled(several && at - 1 != 0);
    RzBitBtn_Down->setEnabled(several);
}

void Tfrmcycle::RzBitBtn_DownClick() {
    const int at = ListBox_Day->currentRow();
    if (at < 0) {
        say("请先选择要下移的班次", "Please choose the day to move down first");
        return;
    }
    if (at == ListBox_Day->count() - 1) return;
    // Moves the entry below to above the current one, which has the effect of moving the current
    // one down. With A, B, C and row 0 current, B goes to row 0, giving B, A, C.
    ListBox_Day->insertItem(at, ListBox_Day->takeItem(at + 1));
    ListBox_Day->setCurrentRow(at + 1);
    renumber();
    const bool several = ListBox_Day->count() > 1;
    // Down goes off once the entry is last: in a list of three, moving from row 0 to 1 leaves it
    // on, from 1 to 2 turns it off.
    RzBitBtn_Down->setEnabled(several && at + 1 != ListBox_Day->count() - 1);
    RzBitBtn_Up->setEnabled(several);
}

// Changes the widget only. Save refuses an empty day list, so the stored days remain, and Cancel
// reads them back.
void Tfrmcycle::RzBitBtn_ClearClick() {
    ListBox_Day->clear();
    for (QPushButton* b : {RzBitBtn_Remove, RzBitBtn_Up, RzBitBtn_Down}) b->setEnabled(false);
}

// Sets Up and Down from the clicked position: both off for a single day, Up off on the first, Down
// off on the last.
void Tfrmcycle::ListBox_DayClick() {
    const int at = ListBox_Day->currentRow();
    const int n = ListBox_Day->count();
    if (at < 0) return;
    if (n == 1) {
        RzBitBtn_Down->setEnabled(false);
        RzBitBtn_Up->setEnabled(false);
    } else if (at == 0) {
        RzBitBtn_Down->setEnabled(true);
        RzBitBtn_Up->setEnabled(false);
    } else {
        RzBitBtn_Up->setEnabled(true);
        RzBitBtn_Down->setEnabled(at != n - 1);
        RzBitBtn_Remove->setEnabled(true);
    }
}

// Needs no test of edit mode, since the list is disabled outside it and then gets no clicks.
void Tfrmcycle::ListBox_ShiftClick() {
    if (ListBox_Shift->currentItem()) RzBitBtn_Add->setEnabled(true);
}

// current_ names the stored row and the typed text is the name it gets, so a rename and a change
// of days go through one saveCycle call. newCycle_ only chooses the wording of the question.
void Tfrmcycle::RzBitBtn_SaveClick() {
    if (current_.isEmpty()) {
        say("请选要编辑周期班次", "Please choose the cycle shift to edit");
        return;
    }
    const QString typed = Edit_Name->text();
    if (typed.isEmpty()) {
        say("周期班次名称不能为空", "The cycle shift name cannot be empty");
        return;
    }
    const QStringList entries = dayEntries();
    if (entries.isEmpty()) {
        say("班次未添加，请先添加班次", "No shift added, please add shifts first");
        return;
    }
    // A cycle made by New is added under the typed name; a stored one is changed.
    const bool asked = newCycle_ ? ask(texts::InLanguage("您确定要新增【", "Add [") + typed +
                                       texts::InLanguage("】周期班次信息?", "], this cycle shift?"))
                                 : ask(texts::InLanguage("您确定要修改【", "Change [") + current_ +
                                       texts::InLanguage("】周期班次信息?", "], this cycle shift?"));
    if (!asked) return;
    QString error;
    switch (saveCycle(c_, current_, typed, entries, &error)) {
        case CycleSave::NameInUse:
            say("周期班次名称已经存在，请重新选择名称", "The cycle shift name exists already, please choose another");
            // Both failures return with the editor still open and the typed name and days kept, so
            // the user can correct them and save again.
            return;
        case CycleSave::Failed:
            say("周期班数据存储异常：\r", "The cycle shift could not be stored:\r", error);
            return;
        case CycleSave::Saved: break;
    }
    // The saved cycle must be the current row before RzBitBtn_CancelClick, which reloads the
    // editor from that row.
    loadCycles(typed);
    current_ = typed;
    RzBitBtn_CancelClick();
}

// The common way out of edit mode, after Save and Delete as well as on Cancel.
void Tfrmcycle::RzBitBtn_CancelClick() {
    newCycle_ = false;
    // Hidden before ListBox_CycleClick, whose call of enableListButtons then finds edit mode off
    // and leaves the five day buttons disabled.
    Panel_SaveBar->hide();
    for (QWidget* w : {static_cast<QWidget*>(Edit_Name), static_cast<QWidget*>(ListBox_Shift),
                       static_cast<QWidget*>(ListBox_Day)})
        w->setEnabled(false);
    // Reads the stored name and days again, which discards unsaved changes.
    ListBox_CycleClick();
}
