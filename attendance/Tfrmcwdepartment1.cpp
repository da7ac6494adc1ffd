// Page "部门排班".
#include "attendance/Tfrmcwdepartment1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "attendance/MonthCalendar.h"
#include "attendance/SchedulePanels.h"
#include "attendance/cycles.h"
#include "attendance/pageutil.h"
#include "attendance/schedule.h"
#include "base/log.h"
#include "db/connection.h"

using namespace attendance;

namespace {

// Marks the tree's "ungrouped" entry (its shown text depends on the language).
constexpr int kUngroupedRole = Qt::UserRole + 1;

// Text pairs, Chinese first and English second, for the name column of the list, the grey text of
// the search box and the root entry of the tree. The order of the fields matters, because
// sceneTexts fills them by position.
struct SceneTexts {
    const char *columnZh, *columnEn, *searchZh, *searchEn, *rootZh, *rootEn;
};
// Scenes 0 and 6 share one set of texts, as do 4 and 5. Scene 2 has no case of its own and takes
// the company texts of the default branch, as does a number not listed here. The root text of
// scene 1 stays unused by CoountPersonArea, which puts the project name there instead.
SceneTexts sceneTexts(int scene) {
    switch (scene) {
        case 0:
        case 6: return {"楼栋单元", "Building unit", "楼栋单元", "Building unit", "所有楼栋", "All buildings"};
        case 1: return {"班组名称", "Work team", "参建单位", "Participating unit", "所有班组", "All work teams"};
        case 3: return {"班级/部门", "Class/department", "班级/部门", "Class/department", "所有班级/部门",
                        "All classes/departments"};
        case 4:
        case 5: return {"科室名称", "Section", "科室名称", "Section", "所有科室", "All sections"};
        default: return {"企业名称", "Company", "企业名称", "Company", "所有企业", "All companies"};
    }
}

QPushButton* button(QWidget* parent, const char* zh, const char* en) {
    return new QPushButton(texts::InLanguage(zh, en), parent);
}

}  // namespace

// Builds the three panels from left to right, then the schedule panels, the connections and the
// first tree. `today` is passed in rather than read from the clock, so the calendar, todayKey()
// and the default start of a cycle all work from the same day.
Tfrmcwdepartment1::Tfrmcwdepartment1(db::Connection& connection, int scene, QWidget* parent, const QDate& today)
    : QWidget(parent), c_(connection), scene_(scene), today_(today) {
    setObjectName("Tfrmcwdepartment1");
    setWindowTitle(texts::InLanguage("部门排班", "Department scheduling"));
    const SceneTexts st = sceneTexts(scene);
    auto* root = new QHBoxLayout(this);

    Panel_Tree = new QFrame(this);
    auto* tree = new QVBoxLayout(Panel_Tree);
    // The search box has a row of its own, wide enough for its grey text.
    auto* search = new QGridLayout();
    Edit_Search = new QLineEdit(Panel_Tree);
    Edit_Search->setPlaceholderText(texts::InLanguage(st.searchZh, st.searchEn));
    // The minimum follows the measured width of the placeholder in the current font and language,
    // plus 12 pixels for the frame and margins.
    Edit_Search->setMinimumWidth(Edit_Search->fontMetrics().horizontalAdvance(Edit_Search->placeholderText()) + 12);
    RzBmpButton20 = button(Panel_Tree, "查询", "Search");
    // The box spans both columns while the button sits in the second; the stretch on column 0
    // pushes the button to the right edge.
    search->addWidget(Edit_Search, 0, 0, 1, 2);
    search->addWidget(RzBmpButton20, 1, 1);
    search->setColumnStretch(0, 1);
    tree->addLayout(search);
    TreeView1 = new QTreeWidget(Panel_Tree);
    TreeView1->setHeaderHidden(true);
    tree->addWidget(TreeView1);
    root->addWidget(Panel_Tree, 1);

    Panel_List = new QFrame(this);
    auto* list = new QVBoxLayout(Panel_List);
    auto* header = new QHBoxLayout();
    CheckBox14 = new QCheckBox(Panel_List);
    RzBitBtn8 = button(Panel_List, "全部", "All");
    RzBitBtn1 = button(Panel_List, "已排班", "Scheduled");
    RzBitBtn4 = button(Panel_List, "未排班", "Unscheduled");
    RzBitBtn5 = button(Panel_List, "删除", "Delete");
    Image_Sub = button(Panel_List, "含下级部门：关", "Sub-departments: off");
    // Two rows, so that the page fits beside the hub's bar in a 1280-pixel window.
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox14, RzBitBtn8, RzBitBtn1, RzBitBtn4}) header->addWidget(w);
    list->addLayout(header);
    auto* header2 = new QHBoxLayout();
    header2->addWidget(RzBitBtn5);
    header2->addWidget(Image_Sub);
    header2->addStretch(1);
    list->addLayout(header2);
    DBGridEh1 = new QTableWidget(0, 4, Panel_List);
    DBGridEh1->setHorizontalHeaderLabels({"", texts::InLanguage("序号", "No."), texts::InLanguage(st.columnZh, st.columnEn),
                                          texts::InLanguage("结束排班日期", "Schedule end")});
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setColumnWidth(0, 38);
    DBGridEh1->setColumnWidth(1, 40);
    list->addWidget(DBGridEh1);
    root->addWidget(Panel_List, 1);
    // Nothing is listed yet, so the list controls stay off until loadList succeeds for the first
    // time. Image_Sub is left out: it only flips a setting and needs no list.
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox14, RzBitBtn8, RzBitBtn1, RzBitBtn4, RzBitBtn5, DBGridEh1})
        w->setEnabled(false);

    Panel_Calendar = new QFrame(this);
    auto* cal = new QVBoxLayout(Panel_Calendar);
    Label_PerName = new QLabel(Panel_Calendar);
    Label_PerName->setStyleSheet("color: rgb(115,195,220);");
    cal->addWidget(Label_PerName);
    Calendar = new MonthCalendar(Panel_Calendar, today_);
    Calendar->setMinimumSize(490, 480);
    cal->addWidget(Calendar, 1);
    root->addWidget(Panel_Calendar, 3);
    // The calendar gets its days through this callback. It reads owner_ at the time of the call,
    // so a slot that changes owner_ has to redraw the calendar afterwards. Without an owner or a
    // loaded list it returns no days and the database is not queried.
    Calendar->setDaySource([this](int first, int last) {
        if (owner_.isEmpty() || !listOpen_) return std::vector<OwnerDay>{};
        return ownerDays(c_, owner_, first, last);
    });

    // Panels takes the calendar, so it has to be created after it. The pointers copied below are
    // second names for widgets that Panels made; the connections further down use them, so they
    // must be set first.
    Panels = new SchedulePanels(c_, Calendar, this);
    RzP_5 = Panels->RzP_5;
    DBGridEh2 = Panels->DBGridEh2;
    TreeView3 = Panels->TreeView3;
    TreeView2 = Panels->TreeView2;
    RzComboBox_Start = Panels->RzComboBox_Start;
    DateEdit_Start = Panels->DateEdit_Start;
    DateEdit_End = Panels->DateEdit_End;
    Button_CW = Panels->Button_CW;
    Button_CY = Panels->Button_CY;
    GroupBox19 = Panels->GroupBox19;
    RzProgressStatus1 = Panels->RzProgressStatus1;

    connect(TreeView1, &QTreeWidget::itemClicked, this, &Tfrmcwdepartment1::TreeView1Click);
    connect(RzBmpButton20, &QPushButton::clicked, this, &Tfrmcwdepartment1::RzBmpButton20Click);
    connect(RzBitBtn8, &QPushButton::clicked, this, &Tfrmcwdepartment1::RzBitBtn8Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tfrmcwdepartment1::RzBitBtn1Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &Tfrmcwdepartment1::RzBitBtn4Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &Tfrmcwdepartment1::RzBitBtn5Click);
    connect(CheckBox14, &QCheckBox::clicked, this, &Tfrmcwdepartment1::CheckBox14Click);
    connect(Image_Sub, &QPushButton::clicked, this, &Tfrmcwdepartment1::SubSwitchClick);
    // Column 0 toggles the mark, any other column shows the row's schedule. The new state comes
    // from rows_ and not from the check box, because Qt may already have flipped the box by the
    // time cellClicked arrives; markRow then writes box and row to the same value.
    connect(DBGridEh1, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (col == 0) {
            const bool on = !rows_[row].marked;
            markRow(row, on);
        } else {
            DBGridEh1CellClick(row);
        }
    });
    connect(Panels, &SchedulePanels::startPositionChanged, this, [this] { Calendar->redraw(); });
    connect(Button_CW, &QPushButton::clicked, this, &Tfrmcwdepartment1::Button_CWClick);
    connect(Button_CY, &QPushButton::clicked, this, &Tfrmcwdepartment1::Button_CYClick);
    connect(Calendar, &MonthCalendar::normalShiftChosen, this, &Tfrmcwdepartment1::Label8Click);
    connect(Calendar, &MonthCalendar::deleteNormalChosen, this, &Tfrmcwdepartment1::Label9Click);
    connect(Calendar, &MonthCalendar::cycleChosen, this, &Tfrmcwdepartment1::Label10Click);
    connect(Calendar, &MonthCalendar::deleteCycleChosen, this, &Tfrmcwdepartment1::Label11Click);
    Timer_MaxMin = new QTimer(this);
    // Single shot with 10 ms: starting a running timer restarts it, so a burst of resize
    // notifications ends in one calculation, made after the event loop has had a chance to settle
    // the layout.
    Timer_MaxMin->setSingleShot(true);
    Timer_MaxMin->setInterval(10);
    connect(Timer_MaxMin, &QTimer::timeout, this, &Tfrmcwdepartment1::Timer_MaxMinTimer);
    // Filling the tree selects an entry but does not emit itemClicked, so the list stays empty and
    // disabled until the user clicks, searches or otherwise loads it.
    CoountPersonArea();
    frmcwdepartmentMaxMin();
}

// Only requests the new widths; Timer_MaxMinTimer does the work once the requests stop coming.
void Tfrmcwdepartment1::frmcwdepartmentMaxMin() { Timer_MaxMin->start(); }

// Derives the list width from the summed panel widths: 320 below 1100, 680 above 1700, and in
// between half of what exceeds 1080 on top of 320. A total of 1400 gives (1400 - 1080) / 2 + 320 =
// 480. In each case the two wide columns share the list width less 80, about what the 38 and 40
// pixel columns take, so 480 gives 200 each.
void Tfrmcwdepartment1::Timer_MaxMinTimer() {
    Timer_MaxMin->stop();
    const int total = Panel_Tree->width() + Panel_List->width() + Panel_Calendar->width();
    int list = 680, column = 300;
    if (total < 1100) {
        list = 320;
        column = 120;
    } else if (total <= 1700) {
        list = (total - 1080) / 2 + 320;
        column = (list - 80) / 2;
    }
    // Never wider than the page leaves beside the other panels' minimum
    // widths: the page must not push the window wider.
    Panel_List->setMinimumWidth(0);
    Panel_List->setMaximumWidth(QWIDGETSIZE_MAX);
    // Drops the cached sizes, so that minimumSize() below is calculated from the limits just
    // released.
    layout()->invalidate();
    const int own = Panel_List->minimumSizeHint().width();
    const int others = layout()->minimumSize().width() - own;
    // With a wanted width of 480, a page of 1100, others at 700 and an own minimum of 300, the
    // room is 400 and the list gets 400. With others at 900 the room would be 200, and the own
    // minimum of 300 wins.
    Panel_List->setFixedWidth(std::min(list, std::max(own, width() - others)));
    DBGridEh1->setColumnWidth(2, column);
    DBGridEh1->setColumnWidth(3, column);
}

// Packs the date into one integer whose order is the order of the dates: 5 March 2024 becomes
// 20240305.
int Tfrmcwdepartment1::todayKey() const { return today_.year() * 10000 + today_.month() * 100 + today_.day(); }
QString Tfrmcwdepartment1::shownOwner() const { return owner_; }
// False before the first run and after the thread has ended, including the short wait before
// Timer_SHowCWTimer tidies up.
bool Tfrmcwdepartment1::running() const { return job_ && job_->isRunning(); }

// Rebuilds the tree from the database. Scene 1 shows the project with its participating units;
// other scenes show the organisational structure, to which scene 2 adds the enterprises.
void Tfrmcwdepartment1::CoountPersonArea() {
    TreeView1->clear();
    const SceneTexts st = sceneTexts(scene_);
    if (scene_ == 1) {
        QSqlQuery p(c_.database());
        // Only the first project row is used. A failing query and an empty table end the same way,
        // with a single hint entry in the tree.
        if (!p.exec("SELECT PI_Name FROM FC_ProjectInfo") || !p.next()) {
            new QTreeWidgetItem(TreeView1, QStringList{texts::InLanguage("尚未创建项目信息", "No project yet")});
            return;
        }
        auto* top = new QTreeWidgetItem(TreeView1, QStringList{p.value(0).toString()});
        QSqlQuery u(c_.database());
        if (u.exec("SELECT PU_Name FROM FC_ParticipatingUnits ORDER BY PU_Name"))
            while (u.next()) new QTreeWidgetItem(top, QStringList{u.value(0).toString()});
        TreeView1->expandAll();
        TreeView1->setCurrentItem(top);
        return;
    }
    auto* top = new QTreeWidgetItem(TreeView1, QStringList{texts::InLanguage(st.rootZh, st.rootEn)});
    QSqlQuery q(c_.database());
    // Pairs each id with its tree node, in query order. Sorting by OS_Lev is what lets an upper
    // entry be found here when the rows below it are read.
    std::vector<std::pair<int, QTreeWidgetItem*>> entries;
    if (q.exec("SELECT OS_AutoId, OS_Lev, OS_UpperID, OS_Address1 FROM FC_OrganizationalStructure WHERE OS_Mark = 1 "
               "ORDER BY OS_Lev, OS_AutoId"))
        while (q.next()) {
            const int id = q.value(0).toInt(), upper = q.value(2).toInt();
            QTreeWidgetItem* parent = nullptr;
            // Level 1 hangs from the root whatever its upper id says; other levels look their
            // upper entry up by id.
            if (q.value(1).toString() == "1") parent = top;
            else if (upper > 0)
                for (const auto& [eid, node] : entries)
                    if (eid == upper) {
                        parent = node;
                        break;
                    }
            QTreeWidgetItem* node = parent ? new QTreeWidgetItem(parent, QStringList{q.value(3).toString()}) : nullptr;
            // A row without a reachable upper entry is stored with a null node. Rows that name it
            // as their upper entry then get a null parent too, so the whole branch stays out of
            // the tree.
            entries.push_back({id, node});
        }
    if (scene_ == 2) {
        // Enterprises hang below the department they belong to.
        QSqlQuery e(c_.database());
        // Enterprises refer to their department by name, not by id, so the lookup goes by the
        // shown text. Where names repeat, the first one in query order gets the enterprise.
        std::vector<std::pair<QString, QTreeWidgetItem*>> named;
        for (const auto& [id, node] : entries)
            if (node) named.push_back({node->text(0), node});
        if (e.exec("SELECT ET_Name, ET_Address FROM FC_Enterprise ORDER BY ET_AutoId"))
            while (e.next())
                for (const auto& [name, node] : named)
                    if (name == e.value(1).toString()) {
                        // The new enterprise joins the list being searched, so a later one may
                        // hang below it by name. The push can move the vector's storage and
                        // invalidate the loop, which is why the break has to follow at once.
                        named.push_back({e.value(0).toString(),
                                         new QTreeWidgetItem(node, QStringList{e.value(0).toString()})});
                        break;
                    }
    }
    auto* none = new QTreeWidgetItem(TreeView1, QStringList{texts::InLanguage("未分组", "Ungrouped")});
    none->setData(0, kUngroupedRole, true);
    TreeView1->expandAll();
    // Gives the filter buttons a current entry to work on, so they need no click in the tree
    // first.
    TreeView1->setCurrentItem(top);
}

// Turns a tree entry into the filter for listGroups. In scene 1 a unit is looked up by name to get
// its id, while the project entry, having no parent, leaves the condition at its defaults.
// Elsewhere the filter holds the entry's name and those of its direct children only: for A with
// children B and C, and D below B, the names are A, B and C.
GroupCondition Tfrmcwdepartment1::nodeCondition(QTreeWidgetItem* node) const {
    GroupCondition c;
    if (!node) return c;
    if (scene_ == 1) {
        if (node->parent()) {
            QSqlQuery q(c_.database());
            q.prepare("SELECT PU_AutoId FROM FC_ParticipatingUnits WHERE PU_Name = ?");
            q.addBindValue(node->text(0));
            if (q.exec() && q.next()) c.unitId = q.value(0).toInt();
        }
        return c;
    }
    c.names << node->text(0);
    for (int i = 0; i < node->childCount(); ++i) c.names << node->child(i)->text(0);
    return c;
}

// Fetches the groups for a condition and refills the table. Pass resetMarks as true when the user
// picks another selection, and false after a write, so that the marked groups stay marked. The
// condition is remembered before the query runs; if the query fails, the former rows and table
// stay in place.
void Tfrmcwdepartment1::loadList(const GroupCondition& cond, bool resetMarks) {
    condition_ = cond;
    if (resetMarks) clearGroupMarks(c_, scene_);
    std::vector<GroupRow> rows;
    if (!listGroups(c_, scene_, cond, &rows)) {
        if (scene_ == 1) say("全选异常：\r", "Marking failed:\r");
        return;
    }
    // Table row i and rows_[i] describe the same group. The click handlers index rows_ by table
    // row, so both have to be replaced together.
    rows_ = std::move(rows);
    DBGridEh1->setRowCount(static_cast<int>(rows_.size()));
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        auto* mark = new QTableWidgetItem();
        mark->setCheckState(rows_[i].marked ? Qt::Checked : Qt::Unchecked);
        DBGridEh1->setItem(i, 0, mark);
        DBGridEh1->setItem(i, 1, new QTableWidgetItem(QString::number(i + 1)));
        DBGridEh1->setItem(i, 2, new QTableWidgetItem(rows_[i].name));
        DBGridEh1->setItem(i, 3, new QTableWidgetItem(rows_[i].endDate));
    }
    // A result without rows counts as an open list too: the buttons become usable, and only the
    // table itself stays disabled.
    listOpen_ = true;
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox14, RzBitBtn8, RzBitBtn1, RzBitBtn4, RzBitBtn5})
        w->setEnabled(true);
    DBGridEh1->setEnabled(!rows_.empty());
}

void Tfrmcwdepartment1::TreeView1Click() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    // setChecked does not emit clicked, so CheckBox14Click does not run and no marks are written
    // here.
    CheckBox14->setChecked(false);
    loadList(nodeCondition(node), true);
    // The calendar belonged to a row of the former list. Clearing the owner before the redraw
    // makes the day source return nothing.
    owner_.clear();
    Label_PerName->clear();
    Calendar->redraw();
}

// Selects the first entry, from the top of the tree down, whose text contains the search text,
// matching case, and then acts as if it had been clicked. The search starts at the top each time,
// so repeating it finds the same entry. Empty text does nothing.
void Tfrmcwdepartment1::RzBmpButton20Click() {
    const QString text = Edit_Search->text();
    if (text.isEmpty()) return;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->text(0).contains(text)) {
            TreeView1->setCurrentItem(*it);
            TreeView1Click();
            return;
        }
}

void Tfrmcwdepartment1::RzBitBtn8Click() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) {
        say("请先选择上级组织", "Please choose an organisation first");
        return;
    }
    GroupCondition c = nodeCondition(node);
    if (scene_ != 1 && node->data(0, kUngroupedRole).toBool()) {
        // For the ungrouped entry nodeCondition has put the entry's own caption into the names.
        // That is a label and not a department, so it is dropped and the flag selects instead.
        c.names.clear();
        c.ungrouped = true;
    }
    loadList(c, true);
    owner_.clear();
    Calendar->redraw();
}

// Lists the scheduled groups of the current entry. Unlike RzBitBtn8Click it keeps owner_, so the
// calendar stays on the group last chosen.
void Tfrmcwdepartment1::RzBitBtn1Click() {
    if (!TreeView1->currentItem()) return say("请先选择上级组织", "Please choose an organisation first");
    GroupCondition c = nodeCondition(TreeView1->currentItem());
    c.scheduled = 1;
    loadList(c, true);
    Calendar->redraw();
}

// Counterpart of RzBitBtn1Click for groups without a schedule; the owner is kept here as well.
void Tfrmcwdepartment1::RzBitBtn4Click() {
    if (!TreeView1->currentItem()) return say("请先选择上级组织", "Please choose an organisation first");
    GroupCondition c = nodeCondition(TreeView1->currentItem());
    c.scheduled = 0;
    loadList(c, true);
    Calendar->redraw();
}

void Tfrmcwdepartment1::CheckBox14Click() {
    std::vector<int> ids;
    // The ids come from rows_, so the box marks or unmarks the listed groups and not the whole
    // organisation.
    for (const GroupRow& r : rows_) ids.push_back(r.id);
    if (!setGroupMarks(c_, scene_, ids, CheckBox14->isChecked())) return say("全选异常：\r", "Marking failed:\r");
    const bool checked = CheckBox14->isChecked();
    std::vector<GroupRow> rows;
    // Reads the rows again under the same condition, so that rows_ carries the stored marks; the
    // next click on a single row toggles from that value.
    listGroups(c_, scene_, condition_, &rows);
    rows_ = rows;
    for (int i = 0; i < DBGridEh1->rowCount() && i < static_cast<int>(rows_.size()); ++i)
        DBGridEh1->item(i, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Brings the stored mark, rows_ and the check box to the same state. The stored mark is what
// counts later, since markedGroups reads it through the connection. A row outside rows_ is
// ignored.
void Tfrmcwdepartment1::markRow(int row, bool on) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    setGroupMarks(c_, scene_, {rows_[row].id}, on);
    rows_[row].marked = on;
    DBGridEh1->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void Tfrmcwdepartment1::DBGridEh1CellClick(int row) {
    if (!listOpen_ || row < 0 || row >= static_cast<int>(rows_.size()) || rows_[row].name.isEmpty()) return;
    // The calendar looks schedules up by the group's key, which is also what the label shows, not
    // the name in the table. Rows without a name are skipped above.
    owner_ = rows_[row].group.key;
    Label_PerName->setText(owner_);
    Calendar->redraw();
}

// Changes the setting only; nothing is reloaded. Setting a normal shift, deleting whole schedules
// and starting a cycle run read sub_ at the moment they are used.
void Tfrmcwdepartment1::SubSwitchClick() {
    sub_ = !sub_;
    Image_Sub->setText(sub_ ? texts::InLanguage("含下级部门：开", "Sub-departments: on")
                            : texts::InLanguage("含下级部门：关", "Sub-departments: off"));
}

// Shared check of the calendar's menu actions: a list must have been loaded and at least one group
// marked. It tells the user which one is lacking, so callers just return on false. The two texts
// are for the case without marks.
bool Tfrmcwdepartment1::precondition(const char* noneZh, const char* noneEn) {
    if (!listOpen_) {
        say("请先选择需要排班的部门！", "Please choose the departments to schedule first!");
        return false;
    }
    if (markedGroups(c_, scene_).empty()) {
        say(noneZh, noneEn);
        return false;
    }
    return true;
}

void Tfrmcwdepartment1::Label8Click() {
    if (!precondition("请先选择排班部门", "Please mark the departments to schedule")) return;
    Panels->openShiftPanel();
    Calendar->hideMenu();
}

void Tfrmcwdepartment1::DBGridEh2CellClick(int row) { Panels->DBGridEh2CellClick(row); }

// Writes the shift chosen in the panel to the clicked day for all marked groups, and for their
// sub-departments when the switch is on.
void Tfrmcwdepartment1::Button_CWClick() {
    const QString shiftAbbreviation_ = Panels->shiftAbbreviation();
    if (shiftAbbreviation_.isEmpty()) return say("请先选择班次", "Please choose a shift first");
    const int k = Calendar->clickedCell();
    if (k < 0) return;
    // Taken as a copy, because the calendar's view may change while the steps below reload and
    // redraw.
    const DayCell cell = Calendar->view().cells[k];
    QString error;
    const bool both = setNormalShiftForGroups(c_, scene_, markedGroups(c_, scene_), sub_, shiftAbbreviation_,
                                              cell.key, todayKey(), &error);
    // The cell shows the shift once it is written; a failure leaves it as stored.
    if (error.isEmpty()) Calendar->setClickedCell(shiftAbbreviation_, both ? 3 : 2, DayCell::JustSet);
    // Refreshes the end dates in the list; false keeps the marks, so the user can go on with the
    // next day for the same groups.
    loadList(condition_, false);
    Calendar->passMark();
    Panels->hidePanel();
    // The message comes last, when the panel is closed and the redraw has replaced the cell with
    // what is stored.
    if (!error.isEmpty()) {
        Calendar->redraw();
        say(error);
    }
}

void Tfrmcwdepartment1::Button2Click() { Panels->hidePanel(); }

void Tfrmcwdepartment1::Label9Click() {
    if (!precondition("请先选择排班部门", "Please mark the departments to schedule")) return;
    const int k = Calendar->clickedCell();
    if (k < 0) return;
    const DayCell cell = Calendar->view().cells[k];
    if (!ask(texts::InLanguage("您确定要删除【", "Delete [") + cell.shift +
             texts::InLanguage("】该班次？", "], this shift?")))
        return;
    QString kept;
    // A failed delete goes to the log without a message; the reload and redraw below then show
    // what is really stored.
    if (!deleteNormalShiftForGroups(c_, scene_, markedGroups(c_, scene_), cell.key, todayKey(), &kept))
        app::WriteLogFile("Label9Click异常1：delete failed", "ErrorCW.txt");
    loadList(condition_, false);
    Calendar->passMark();
    Calendar->redraw();
}

// Clears the cycles of the marked groups with the clicked day as the starting point. Only the
// wording of the missing-mark message depends on the scene.
void Tfrmcwdepartment1::Label11Click() {
    if (!precondition(scene_ == 1 ? "请先选择排班班组" : "请先选择排班部门",
                      scene_ == 1 ? "Please mark the work teams to schedule" : "Please mark the departments to schedule"))
        return;
    const int k = Calendar->clickedCell();
    if (k < 0) return;
    const DayCell cell = Calendar->view().cells[k];
    if (!ask(texts::InLanguage("您确定要删除【", "Delete the shifts from [") + cell.dateText +
             texts::InLanguage("】以后的班次？", "] on?")))
        return;
    clearCyclesForGroups(c_, scene_, markedGroups(c_, scene_), cell.key, todayKey());
    loadList(condition_, false);
    Calendar->redraw();
    Calendar->passMark();
}

void Tfrmcwdepartment1::RzBitBtn5Click() {
    if (!listOpen_) return say("请先选择需要删除的部门！", "Please choose the departments to delete first!");
    // The marked groups are read once, before the question, and the same set is then deleted.
    const std::vector<Group> groups = markedGroups(c_, scene_);
    if (groups.empty()) return say("请先选择需要删除的部门", "Please mark the departments to delete");
    if (!ask(texts::InLanguage("您确定要删除排班？", "Delete the schedules?"))) return;
    const bool ok = deleteAllSchedulesForGroups(c_, scene_, groups, sub_);
    std::vector<GroupRow> rows;
    // loadList returns nothing, so the query is tried here first to learn whether the list can be
    // read. Only then is the table refilled, with the marks kept.
    const bool listed = listGroups(c_, scene_, condition_, &rows);
    if (listed) loadList(condition_, false);
    // Success is told only when every delete and the reload succeeded.
    if (ok && listed) say("删除排班操作成功", "The schedules were deleted");
    else if (!ok) say("删除排班操作失败", "Some schedules could not be deleted");
    Calendar->redraw();
}

void Tfrmcwdepartment1::Label10Click() {
    if (!precondition("请先选择排班部门", "Please mark the departments to schedule")) return;
    Calendar->hideMenu();
    const int k = Calendar->clickedCell();
    // The cycle starts at the clicked day, parsed from the cell's date text, or at today when no
    // cell was clicked.
    const QDate start = k >= 0 ? QDate::fromString(Calendar->view().cells[k].dateText, "yyyy-MM-dd") : today_;
    Panels->openCyclePanel(start, Calendar->shown().year);
}

void Tfrmcwdepartment1::TreeView3Click(int row) { Panels->TreeView3Click(row); }
void Tfrmcwdepartment1::TreeView2Click(int row) { Panels->TreeView2Click(row); }

// Checks the input, locks the page and hands the run to a worker thread. onProgress reports on it
// and Timer_SHowCWTimer unlocks the page at the end.
void Tfrmcwdepartment1::Button_CYClick() {
    if (Panels->cycleName().isEmpty()) return say("请先选择周期班次", "Please choose a cycle shift first");
    if (Panels->cycleWork().isEmpty())
        return say("该周期班次未进行排班，请先进行排班", "This cycle shift has no days, please fill it first");
    // Equal dates pass, which gives a run of a single day.
    if (DateEdit_Start->date() > DateEdit_End->date())
        return say("排班开始时间不能大于排班结束时间", "The start date cannot be after the end date");
    Panels->showProgress(true);
    // Keeps the marks, the list, the sub-department switch and the calendar unchanged while the
    // worker writes schedules.
    for (QWidget* w : std::initializer_list<QWidget*>{Panel_Tree, Panel_List, Panel_Calendar}) w->setEnabled(false);
    // All values are collected here on the UI thread, since widgets may not be touched from the
    // worker. Changes made later do not reach a run that has begun.
    CycleRunInputs in;
    in.scene = scene_;
    in.cycleName = Panels->cycleName();
    in.startPosition = Panels->startPosition();
    in.start = DateEdit_Start->date();
    in.end = DateEdit_End->date();
    in.subDepartments = sub_;
    in.groups = markedGroups(c_, scene_);
    in.todayKey = todayKey();
    // A Qt database connection may only be used in the thread that created it, so the job is given
    // the connection's spec and not c_. This has to happen before start().
    shareSpecForJobs(c_.spec());
    // No parent: when the hub frees the page mid-run, the run still ends
    // on its own and its signals to the page are cut.
    job_ = new GroupCycleThread(std::move(in));
    keepUntilFinished(job_);
    // Connected before start(), so that no early progress and no quick finish is missed.
    connect(job_, &GroupCycleThread::progress, this, &Tfrmcwdepartment1::onProgress);
    // Both the connection and the delayed call have the page as their context, so neither fires
    // once the page is gone. The 200 ms leave the last progress visible for a moment.
    connect(job_, &QThread::finished, this, [this] { QTimer::singleShot(200, this, &Tfrmcwdepartment1::Timer_SHowCWTimer); });
    job_->start();
}

// The worker's label begins with a fixed Chinese prefix of seven characters. It is cut off by
// length and replaced by the prefix of the current language, so in English "当前排班部门：A" becomes
// "Scheduling: A". An empty label stays empty.
void Tfrmcwdepartment1::onProgress(const QString& label, int percent) {
    Panels->setProgress(label.isEmpty() ? QString()
                                        : texts::InLanguage("当前排班部门：", "Scheduling: ") +
                                              label.mid(QStringLiteral("当前排班部门：").size()),
                        percent);
}

// Ends a run on the UI thread: unlocks the panels, closes the progress and the cycle panel, and
// reloads the list with the marks kept so that the new end dates appear.
void Tfrmcwdepartment1::Timer_SHowCWTimer() {
    job_.clear();  // it deletes itself
    for (QWidget* w : std::initializer_list<QWidget*>{Panel_Tree, Panel_List, Panel_Calendar}) w->setEnabled(true);
    Panels->hideProgress();
    Panels->hidePanel();
    loadList(condition_, false);
    Calendar->redraw();
    // Emitted last, so a receiver finds running() false and the list already reloaded.
    emit runFinished();
}
