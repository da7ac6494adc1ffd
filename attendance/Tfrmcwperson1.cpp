// Page "人员排班".
#include "attendance/Tfrmcwperson1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "attendance/MonthCalendar.h"
#include "attendance/SchedulePanels.h"
#include "attendance/groups.h"
#include "attendance/pageutil.h"
#include "attendance/schedule.h"
#include "base/log.h"
#include "base/paths.h"
#include "db/connection.h"
#include "foundation/grid/FrozenColumns.h"

using namespace attendance;

namespace {

// The parent given here owns the button, so no handler on this page has to delete one.
QPushButton* button(QWidget* parent, const char* zh, const char* en) {
    return new QPushButton(texts::InLanguage(zh, en), parent);
}

// Draws the JPEG at the row's photo path stretched to the cell; nothing
// when the path is empty, leaves the program folder or cannot be read.
class PhotoDelegate : public QStyledItemDelegate {
public:
    // The column is fixed at construction. The delegate serves the whole table and paints only
    // this one column itself.
    PhotoDelegate(int column, QObject* parent) : QStyledItemDelegate(parent), column_(column) {}
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        if (i.column() != column_) return QStyledItemDelegate::paint(p, o, i);
        QStyleOptionViewItem plain = o;
        initStyleOption(&plain, i);
        plain.text.clear();
        QStyledItemDelegate::paint(p, plain, QModelIndex());
        const QString file = photoInFolder(app::ProgramFolder(), i.data(Qt::DisplayRole).toString());
        if (file.isEmpty()) return;
        QImageReader reader(file);
        // The size has to be set before read(), so the picture comes out at the cell's size. The
        // aspect ratio is not kept.
        reader.setScaledSize(o.rect.size());
        const QImage img = reader.read();
        if (!img.isNull()) p->drawImage(o.rect, img);
    }

private:
    int column_;
};

// Builds the grid's columns for the scene. The first two have no field, since the mark and the row
// number are not looked up by name, and cell() therefore starts its search at index 2. The hidden
// columns carry the person key and group values that DBGridEh1CellClick() needs to find a person's
// month.
std::vector<reports::Column> personListColumns(int scene) {
    const PersonColumns& k = personColumns(scene);
    std::vector<reports::Column> c = {{"", {"", ""}, 38},
                                      {"", {"序号", "No."}, 40},
                                      {k.photo, {"照片", "Photo"}, 50},
                                      {k.name, {"姓名", "Name"}, 90},
                                      {k.end, {"到期日期", "Schedule end"}, 100},
                                      {k.personKey, {"", ""}, 10, true},
                                      {k.group1, {"", ""}, 10, true}};
    // The second group column exists only where the scene names one; DBGridEh1CellClick() makes
    // the same test before reading it.
    if (!k.group2.isEmpty()) c.push_back({k.group2, {"", ""}, 10, true});
    return c;
}

}  // namespace

// Builds the controls, then the calendar and panels, then the timers and connections, and calls
// FormShow() last because that uses all of them. No person is listed yet: loadList() opens the
// list on the first tree click, filter button or search.
Tfrmcwperson1::Tfrmcwperson1(db::Connection& connection, int scene, QWidget* parent, const QDate& today)
    : QWidget(parent), c_(connection), scene_(scene), today_(today), page_(connection), general_(connection) {
    setObjectName("Tfrmcwperson1");
    setWindowTitle(texts::InLanguage("人员排班", "Staff scheduling"));
    // The columns must be in place before the view gets the model and before the width loop below
    // runs over them.
    model_.columns = personListColumns(scene);
    auto* root = new QHBoxLayout(this);

    Panel_Tree = new QFrame(this);
    auto* tree = new QVBoxLayout(Panel_Tree);
    auto* search = new QHBoxLayout();
    Edit_Address1 = new QLineEdit(Panel_Tree);
    RzBmpButton20 = button(Panel_Tree, "查询", "Search");
    search->addWidget(Edit_Address1);
    search->addWidget(RzBmpButton20);
    tree->addLayout(search);
    TreeView1 = new QTreeWidget(Panel_Tree);
    TreeView1->setHeaderHidden(true);
    tree->addWidget(TreeView1);
    root->addWidget(Panel_Tree, 1);

    Panel_List = new QFrame(this);
    auto* list = new QVBoxLayout(Panel_List);
    auto* header = new QHBoxLayout();
    CheckBox14 = new QCheckBox(Panel_List);
    RzBitBtn9 = button(Panel_List, "全部", "All");
    RzBitBtn4 = button(Panel_List, "已排班", "Scheduled");
    RzBitBtn1 = button(Panel_List, "未排班", "Unscheduled");
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox14, RzBitBtn9, RzBitBtn4, RzBitBtn1}) header->addWidget(w);
    header->addStretch(1);
    list->addLayout(header);
    auto* header2 = new QHBoxLayout();
    Edit_Name = new QLineEdit(Panel_List);
    Edit_Name->setPlaceholderText(texts::InLanguage("人员姓名", "Person name"));
    RzBitBtn7 = button(Panel_List, "查询", "Search");
    RzBitBtn5 = button(Panel_List, "删除", "Delete");
    header2->addWidget(Edit_Name, 1);
    header2->addWidget(RzBitBtn7);
    header2->addWidget(RzBitBtn5);
    list->addLayout(header2);
    DBGridEh1 = new QTableView(Panel_List);
    DBGridEh1->setModel(&model_);
    // A view does not take ownership of its delegate, so the table is passed as the parent to have
    // it freed along with the table.
    DBGridEh1->setItemDelegate(new PhotoDelegate(photoColumn(), DBGridEh1));
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->verticalHeader()->setDefaultSectionSize(40);
    DBGridEh1->horizontalHeader()->setFixedHeight(45);
    DBGridEh1->setStyleSheet("QTableView::item:selected { background: rgb(240,240,255); color: black; }");
    for (std::size_t i = 0; i < model_.columns.size(); ++i) {
        DBGridEh1->setColumnWidth(static_cast<int>(i), model_.columns[i].width);
        DBGridEh1->setColumnHidden(static_cast<int>(i), model_.columns[i].hidden);
    }
    // Keeps the mark, the row number and the photo in view while the other columns scroll
    // sideways.
    grid::freezeColumns(DBGridEh1, 3);
    list->addWidget(DBGridEh1, 1);
    auto* paging = new QHBoxLayout();
    Label_RecordT = new QLabel(Panel_List);
    RzBmpButton11 = new QPushButton("|<", Panel_List);
    RzBBtn_UP = new QPushButton("<", Panel_List);
    RzCbox_PageTNum = new QComboBox(Panel_List);
    RzBBtn_Next = new QPushButton(">", Panel_List);
    RzBmpButton12 = new QPushButton(">|", Panel_List);
    for (QPushButton* b : {RzBmpButton11, RzBBtn_UP, RzBBtn_Next, RzBmpButton12}) b->setFixedWidth(30);
    paging->addWidget(Label_RecordT);
    paging->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{RzBmpButton11, RzBBtn_UP, RzCbox_PageTNum, RzBBtn_Next, RzBmpButton12})
        paging->addWidget(w);
    list->addLayout(paging);
    auto* paging2 = new QHBoxLayout();
    Label_PageTNum = new QLabel(Panel_List);
    RzCBox_PageNum = new QComboBox(Panel_List);
    // Each entry must begin with a two-digit number, because pageSize() reads the first two
    // characters of the shown text.
    for (const char* n : {"10", "15", "25", "50"})
        RzCBox_PageNum->addItem(texts::InLanguage("%1条/页", "%1 rows/page").arg(n));
    paging2->addWidget(Label_PageTNum);
    paging2->addStretch(1);
    paging2->addWidget(RzCBox_PageNum);
    list->addLayout(paging2);
    root->addWidget(Panel_List, 1);

    Panel_Calendar = new QFrame(this);
    auto* cal = new QVBoxLayout(Panel_Calendar);
    Label_PerName = new QLabel(Panel_Calendar);
    Label_PerName->setStyleSheet("color: rgb(115,195,220);");
    cal->addWidget(Label_PerName);
    Calendar = new MonthCalendar(Panel_Calendar, today_);
    Calendar->setMinimumSize(490, 480);
    cal->addWidget(Calendar, 1);
    root->addWidget(Panel_Calendar, 3);
    // Supplies the calendar with the shown person's days between the two keys. With no person
    // shown or no list open it returns no days, which is why loadList() clears the shown name
    // before it redraws.
    Calendar->setDaySource([this](int first, int last) {
        if (shownName_.isEmpty() || !listOpen_) return std::vector<OwnerDay>{};
        return personDays(c_, shownGroup_, shownKey_, first, last);
    });
    // The panels take the calendar, so it has to exist by now.
    Panels = new SchedulePanels(c_, Calendar, this);

    // Single shot with a short wait: each start() begins the 10 ms again, so a burst of size
    // changes ends in one new layout.
    Timer_MaxMin = new QTimer(this);
    Timer_MaxMin->setSingleShot(true);
    Timer_MaxMin->setInterval(10);
    Timer_SHowData = new QTimer(this);
    Timer_SHowData->setSingleShot(true);
    Timer_SHowData->setInterval(10);

    connect(TreeView1, &QTreeWidget::itemClicked, this, &Tfrmcwperson1::TreeView1Click);
    connect(RzBmpButton20, &QPushButton::clicked, this, &Tfrmcwperson1::RzBmpButton20Click);
    connect(RzBitBtn9, &QPushButton::clicked, this, &Tfrmcwperson1::RzBitBtn9Click);
    // The two state buttons are connected crosswise to the handler names: RzBitBtn4 reads
    // "Scheduled" and goes to RzBitBtn1Click(), which filters for state 1, while RzBitBtn1 reads
    // "Unscheduled" and goes to RzBitBtn4Click() with state 0. Connecting them by matching names
    // would swap the two lists.
    connect(RzBitBtn4, &QPushButton::clicked, this, &Tfrmcwperson1::RzBitBtn1Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tfrmcwperson1::RzBitBtn4Click);
    connect(RzBitBtn7, &QPushButton::clicked, this, &Tfrmcwperson1::RzBitBtn7Click);
    connect(Edit_Name, &QLineEdit::returnPressed, this, &Tfrmcwperson1::RzBitBtn7Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &Tfrmcwperson1::RzBitBtn5Click);
    // clicked comes from the user only. With toggled, the setChecked() calls in loadList() and
    // RzCBox_PageNumChange() would write marks to the database.
    connect(CheckBox14, &QCheckBox::clicked, this, &Tfrmcwperson1::CheckBox14Click);
    // activated, like clicked, is not sent for changes made in code. showBar() can therefore
    // refill the page box without loading a page, and the paging buttons have to call the change
    // handler themselves.
    connect(RzCBox_PageNum, &QComboBox::activated, this, &Tfrmcwperson1::RzCBox_PageNumChange);
    connect(RzCbox_PageTNum, &QComboBox::activated, this, &Tfrmcwperson1::RzCbox_PageTNumChange);
    connect(RzBmpButton11, &QPushButton::clicked, this, &Tfrmcwperson1::RzBmpButton11Click);
    connect(RzBBtn_UP, &QPushButton::clicked, this, &Tfrmcwperson1::RzBBtn_UPClick);
    connect(RzBBtn_Next, &QPushButton::clicked, this, &Tfrmcwperson1::RzBBtn_NextClick);
    connect(RzBmpButton12, &QPushButton::clicked, this, &Tfrmcwperson1::RzBmpButton12Click);
    // A click in the first column toggles the row's mark; one in another column shows that
    // person's month and leaves the marks alone.
    connect(DBGridEh1, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == 0) markRow(i.row());
        else DBGridEh1CellClick(i.row());
    });
    connect(Calendar, &MonthCalendar::normalShiftChosen, this, &Tfrmcwperson1::Label8Click);
    connect(Calendar, &MonthCalendar::deleteNormalChosen, this, &Tfrmcwperson1::Label9Click);
    connect(Calendar, &MonthCalendar::cycleChosen, this, &Tfrmcwperson1::Label10Click);
    connect(Calendar, &MonthCalendar::deleteCycleChosen, this, &Tfrmcwperson1::Label11Click);
    connect(Panels, &SchedulePanels::startPositionChanged, this, [this] { Calendar->redraw(); });
    connect(Panels->Button_CW, &QPushButton::clicked, this, &Tfrmcwperson1::Button_CWClick);
    connect(Panels->Button_CY, &QPushButton::clicked, this, &Tfrmcwperson1::Button_CYClick);
    connect(Timer_MaxMin, &QTimer::timeout, this, &Tfrmcwperson1::Timer_MaxMinTimer);
    connect(Timer_SHowData, &QTimer::timeout, this, &Tfrmcwperson1::Timer_SHowDataTimer);
    FormShow();
}

// Sets the page to its state before the first list: the tree filled, the paging bar for zero
// records, and the mark box, delete button and grid disabled until loadList() enables them.
void Tfrmcwperson1::FormShow() {
    ShowSceneCW();
    bar_ = reports::CountQY_1_ShowData(0, pageSize());
    showBar();
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox14, RzBitBtn5, DBGridEh1}) w->setEnabled(false);
    Calendar->redraw();
    frmcwpersonMaxMin();
}

// The scene's texts must be read first, since the search hint and CoountPersonArea() both use
// them.
void Tfrmcwperson1::ShowSceneCW() {
    reports::sceneTexts(scene_, &texts_);
    Edit_Address1->setPlaceholderText(reports::sceneWord(texts_.AreaCaption));
    if (scene_ == 1) CoountDevArea_Worker();
    else CoountPersonArea();
}

void Tfrmcwperson1::CoountDevArea_Worker() {
    tree_ = reports::CoountDevArea_Worker(c_);
    showTree();
}

void Tfrmcwperson1::CoountPersonArea() {
    // Scene 2 hangs the enterprises below their units.
    tree_ = scene_ == 2 ? reports::CoountDevArea1_2(c_) : reports::CoountPersonArea(c_, texts_.AreaWord);
    showTree();
}

// Rebuilds the tree widget from tree_. Each node keeps its index into tree_.items in the user
// role; selectNode() and TreeView1Click() use it to get back from widget to data.
void Tfrmcwperson1::showTree() {
    TreeView1->clear();
    std::vector<QTreeWidgetItem*> items(tree_.items.size(), nullptr);
    // A child is created under items[parent], so this order has to give a parent before its
    // children. A negative parent means a top-level node.
    for (int i : tree_.treeOrder()) {
        const reports::TreeItem& it = tree_.items[static_cast<std::size_t>(i)];
        auto* node = it.parent < 0 ? new QTreeWidgetItem(TreeView1)
                                   : new QTreeWidgetItem(items[static_cast<std::size_t>(it.parent)]);
        node->setText(0, tree_.shown(i));
        node->setData(0, Qt::UserRole, i);
        items[static_cast<std::size_t>(i)] = node;
    }
    TreeView1->expandAll();
}

// Makes the node with this item index current. That does not count as a click, so the caller has
// to load the list itself.
void Tfrmcwperson1::selectNode(int item) {
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == item) {
            TreeView1->setCurrentItem(*it);
            return;
        }
}

// Keeps the node's filter in treeWhere_ before listing, because the state buttons build on it
// later.
void Tfrmcwperson1::TreeView1Click() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    treeWhere_ = personTreeFilter(scene_, tree_, node->data(0, Qt::UserRole).toInt());
    loadList(treeWhere_, true);
}

// A search that finds nothing leaves the selection and the list as they are. A hit acts just like
// a click on the node.
void Tfrmcwperson1::RzBmpButton20Click() {
    const int i = reports::findNode(tree_, Edit_Address1->text().trimmed());
    if (i < 0) return;
    selectNode(i);
    TreeView1Click();
}

// Back to everyone under the last chosen node, without a state or name filter.
void Tfrmcwperson1::RzBitBtn9Click() { loadList(treeWhere_, true); }
// State 1 lists the scheduled persons and state 0, below, the unscheduled ones, both within the
// chosen node.
void Tfrmcwperson1::RzBitBtn1Click() { loadList(personStateFilter(scene_, treeWhere_, 1), true); }
void Tfrmcwperson1::RzBitBtn4Click() { loadList(personStateFilter(scene_, treeWhere_, 0), true); }
// The name search is not limited to the chosen node. treeWhere_ stays untouched, so the filter
// buttons afterwards work on that node again.
void Tfrmcwperson1::RzBitBtn7Click() { loadList(personNameFilter(scene_, Edit_Name->text().trimmed()), true); }

void Tfrmcwperson1::RzCBox_PageNumChange() {
    // Keeps the page-mark box and, outside scene 1, the marks.
    const bool checked = CheckBox14->isChecked();
    // Lists the same filter again from the first page, with the new page size. loadList() unchecks
    // the box, hence the saved state put back below.
    loadList(where_, scene_ == 1);
    CheckBox14->setChecked(checked);
}

// "25条/页" and "25 rows/page" both give 25.
int Tfrmcwperson1::pageSize() const { return RzCBox_PageNum->currentText().left(2).toInt(); }
// Counts from 0 and is -1 while the box is empty, so callers that load a page clamp it to 0.
int Tfrmcwperson1::currentPage() const { return RzCbox_PageTNum->currentIndex(); }
// The date as a number in year, month, day order: 5 March 2024 gives 20240000 + 300 + 5 =
// 20240305. Such keys compare in date order.
int Tfrmcwperson1::todayKey() const { return today_.year() * 10000 + today_.month() * 100 + today_.day(); }
// The stored form of "true" depends on the database engine, so it is asked for here instead of
// being written as 1.
int Tfrmcwperson1::markValue() const { return db::flagValue(c_.engine(), true).toInt(); }
// job_ is a guarded pointer that jobEnded() clears, so this is false both before a job and after
// it.
bool Tfrmcwperson1::running() const { return job_ && job_->isRunning(); }

// Text of a field in a row of the loaded page, hidden columns included. A row out of range or an
// unknown field gives an empty string, which DBGridEh1CellClick() takes as nothing to show.
QString Tfrmcwperson1::cell(int row, const QString& field) const {
    if (row < 0 || row >= model_.rowCount()) return {};
    for (std::size_t c = 2; c < model_.columns.size(); ++c)
        if (model_.columns[c].field == field) return model_.rows[static_cast<std::size_t>(row)][c];
    return {};
}

// Shows bar_ as it stands on the first page, so the two backward buttons are off whatever the
// count. RzCbox_PageTNumChange() sets all four when the page changes.
void Tfrmcwperson1::showBar() {
    Label_RecordT->setText(bar_.recordsLabel);
    Label_PageTNum->setText(bar_.pagesLabel);
    RzCbox_PageTNum->clear();
    RzCbox_PageTNum->addItems(bar_.items);
    RzCbox_PageTNum->setCurrentIndex(0);
    RzBmpButton11->setEnabled(false);
    RzBBtn_UP->setEnabled(false);
    RzBBtn_Next->setEnabled(bar_.next);
    RzBmpButton12->setEnabled(bar_.last);
}

// Every new filter comes through here: it keeps the filter, counts its rows, sets up the paging
// bar and loads the first page. The order matters, because loadPage() takes the page count and
// size from bar_. Marks live in the database, not in the grid, so they survive a new list unless
// resetMarks is set.
void Tfrmcwperson1::loadList(const reports::Where& where, bool resetMarks) {
    where_ = where;
    CheckBox14->setChecked(false);
    const reports::Member& m = personMember(scene_);
    if (resetMarks) clearPersonMarks(c_, scene_);
    int count = 0;
    // If the query fails or gives no row, the count stays 0 and the bar shows an empty list.
    if (reports::run(general_, reports::countSql(m, where_), where_) && !general_.eof())
        count = general_.field("C").toInt();
    general_.close();
    bar_ = reports::CountQY_1_ShowData(count, pageSize());
    showBar();
    // Emptied first, because loadPage() returns early when its query fails and would otherwise
    // leave the rows of the previous filter.
    model_.clear();
    loadPage(0);
    // From here on the calendar source and the commands accept the list; they all test this flag.
    listOpen_ = true;
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox14, RzBitBtn9, RzBitBtn4, RzBitBtn1, RzBitBtn5})
        w->setEnabled(true);
    DBGridEh1->setVerticalScrollBarPolicy(model_.rowCount() > 10 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The person shown before may not be in the new list. With the name empty, the calendar's
    // source returns no days for the redraw below.
    shownName_.clear();
    shownKey_.clear();
    shownGroup_.clear();
    Label_PerName->clear();
    DBGridEh1->setEnabled(model_.rowCount() > 0);
    Calendar->redraw();
}

// Loads one page, counted from 0, of the current filter into the grid. If the query fails, the
// rows already there stay.
void Tfrmcwperson1::loadPage(int page) {
    const reports::Member& m = personMember(scene_);
    // The last page may be short: if 53 records at 25 a page give 3 as lastPageRows, page index 2
    // asks for 3 rows and the earlier pages for 25. A value of 0 falls back to the full page size.
    const int rows = page == bar_.pages - 1 && bar_.lastPageRows > 0 ? bar_.lastPageRows : bar_.pageSize;
    if (!reports::run(page_, reports::pageSql(c_.engine(), m, where_, page, bar_.pageSize, rows, bar_.count), where_))
        return;
    model_.reload(page_, m.mark, m.key);
    // An open read would hold the embedded engine's lock against the jobs.
    page_.close();
}

// Sets the buttons for the chosen page and loads it. The paging buttons come through here too,
// after moving the index.
void Tfrmcwperson1::RzCbox_PageTNumChange() {
    const int k = std::max(0, currentPage());
    reports::pageButtons(bar_, k);
    RzBmpButton11->setEnabled(bar_.first);
    RzBBtn_UP->setEnabled(bar_.up);
    RzBBtn_Next->setEnabled(bar_.next);
    RzBmpButton12->setEnabled(bar_.last);
    loadPage(k);
}

void Tfrmcwperson1::RzBmpButton11Click() {
    RzCbox_PageTNum->setCurrentIndex(0);
    RzCbox_PageTNumChange();
}
void Tfrmcwperson1::RzBBtn_UPClick() {
    RzCbox_PageTNum->setCurrentIndex(std::max(0, currentPage() - 1));
    RzCbox_PageTNumChange();
}
void Tfrmcwperson1::RzBBtn_NextClick() {
    // Stops at the last entry. With an empty box the index stays -1, and the change handler turns
    // that into page 0.
    RzCbox_PageTNum->setCurrentIndex(std::min(RzCbox_PageTNum->count() - 1, currentPage() + 1));
    RzCbox_PageTNumChange();
}
void Tfrmcwperson1::RzBmpButton12Click() {
    RzCbox_PageTNum->setCurrentIndex(RzCbox_PageTNum->count() - 1);
    RzCbox_PageTNumChange();
}

// Marks or unmarks just the page shown, in the database, and then reads the page again so the grid
// shows what was stored. Marks on other pages stay.
void Tfrmcwperson1::CheckBox14Click() {
    if (!listOpen_ || bar_.count == 0) return;
    const reports::Member& m = personMember(scene_);
    const int k = std::max(0, currentPage());
    // The same row count as in loadPage(). The two must agree, or the marked rows would not be the
    // rows on screen.
    const int rows = k == bar_.pages - 1 && bar_.lastPageRows > 0 ? bar_.lastPageRows : bar_.pageSize;
    db::Query w(c_);
    reports::run(w, reports::markPageSql(c_.engine(), m, where_, k, bar_.pageSize, rows, bar_.count), where_,
                 {{":mark", CheckBox14->isChecked() ? markValue() : 0}});
    loadPage(k);
}

// Toggles one person's mark. The database is written first and the grid follows only on success,
// so the two cannot drift apart when the statement fails. marks and keys are indexed by grid row.
void Tfrmcwperson1::markRow(int row) {
    if (!listOpen_ || row < 0 || row >= model_.rowCount() || row >= static_cast<int>(model_.keys.size())) return;
    const bool on = !model_.marks[static_cast<std::size_t>(row)];
    db::Query w(c_);
    if (reports::run(w, reports::markRowSql(personMember(scene_)), reports::Where{},
                     {{":mark", on ? markValue() : 0}, {":key", model_.keys[static_cast<std::size_t>(row)]}})) {
        model_.marks[static_cast<std::size_t>(row)] = on;
        emit model_.dataChanged(model_.index(row, 0), model_.index(row, 0));
    }
}

// Chooses the person whose month the calendar shows. Name, key and group are set before the redraw
// because the calendar's source reads them.
void Tfrmcwperson1::DBGridEh1CellClick(int row) {
    const PersonColumns& k = personColumns(scene_);
    const QString name = cell(row, k.name);
    if (!listOpen_ || name.isEmpty()) return;
    shownName_ = name;
    shownKey_ = cell(row, k.personKey);
    // The group is the first value with the second, if the scene has one, joined on without a
    // separator.
    shownGroup_ = cell(row, k.group1) + (k.group2.isEmpty() ? QString() : cell(row, k.group2));
    Label_PerName->setText(name);
    Calendar->redraw();
}

// Common gate of the commands on marked persons. It refuses silently while a job runs, then with a
// message when no list is open or nobody is marked.
bool Tfrmcwperson1::precondition(const char* closedZh, const char* closedEn, const char* noneZh, const char* noneEn,
                                 bool askAbove50) {
    if (running()) return false;  // one job at a time
    if (!listOpen_) {
        say(closedZh, closedEn);
        return false;
    }
    // Counted from the stored marks, so persons marked on other pages are included.
    const int marked = CountSelectedPersons(c_, scene_);
    if (marked == 0) {
        say(noneZh, noneEn);
        return false;
    }
    // Exactly 50 persons pass without a question; 51 bring it up. Only the two scheduling commands
    // ask, not the deletes.
    if (askAbove50 && marked > 50 &&
        !ask(texts::InLanguage("您本次所选人员超过50人，建议使用【部门排班】\n是否继续进行人员排班",
                               "More than 50 persons are marked; department scheduling is recommended.\n"
                               "Go on with person scheduling?")))
        return false;
    return true;
}

// Only opens the shift panel. The shift is written in Button_CWClick(), for the calendar cell
// clicked before.
void Tfrmcwperson1::Label8Click() {
    if (!precondition("请先查询需要排班的人员信息", "Please list the persons to schedule first", "请先选择人员",
                      "Please mark the persons first", true))
        return;
    Panels->openShiftPanel();
    Calendar->hideMenu();
}

void Tfrmcwperson1::Label10Click() {
    if (!precondition("请先查询需要排班的人员信息", "Please list the persons to schedule first", "请先选择需排班人员",
                      "Please mark the persons to schedule first", true))
        return;
    Calendar->hideMenu();
    // The cycle starts on the clicked day, or today when no cell is clicked.
    const int k = Calendar->clickedCell();
    const QDate start = k >= 0 ? QDate::fromString(Calendar->view().cells[static_cast<std::size_t>(k)].dateText,
                                                   "yyyy-MM-dd")
                               : today_;
    Panels->openCyclePanel(start, Calendar->shown().year);
}

// Switches the three areas together. The shift and cycle panels are not among them, and their two
// buttons check running() themselves.
void Tfrmcwperson1::setPageEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{Panel_Tree, Panel_List, Panel_Calendar}) w->setEnabled(on);
}

// Starts a job on its own thread. The connection data is shared and all signals are connected
// before start(), so no early progress or end is missed.
void Tfrmcwperson1::startJob(PersonScheduleJob* job) {
    shareSpecForJobs(c_.spec());
    // One job at a time: the page takes no command until it ends.
    setPageEnabled(false);
    job_ = job;
    // No parent: when the hub frees the page mid-job, the job still ends on
    // its own and its signals to the page are cut.
    keepUntilFinished(job_);
    connect(job_, &PersonScheduleJob::progress, this, [this](const QString& label, int percent) {
        // The job's label begins with a fixed seven-character Chinese prefix. It is cut off and
        // put back in the interface language, leaving the rest of the label as sent. An empty
        // label is passed on empty.
        Panels->setProgress(label.isEmpty() ? QString()
                                            : texts::InLanguage("当前排班人员：", "Scheduling: ") +
                                                  label.mid(QStringLiteral("当前排班人员：").size()),
                            percent);
    });
    // Read before the start, because the job deletes itself and must not be asked for its kind at
    // the end.
    const PersonScheduleJob::Kind kind = job->kind();
    // With the page as context, the handler runs on the UI thread and not on the worker that
    // finished.
    connect(job_, &QThread::finished, this, [this, kind] { jobEnded(kind); });
    job_->start();
}

// Frees the page again and refreshes what the kind of job changed. jobFinished comes last: after
// the delayed reload for a cycle run, at once for the other kinds.
void Tfrmcwperson1::jobEnded(int kind) {
    job_.clear();  // it deletes itself
    setPageEnabled(true);
    Panels->hideProgress();
    Panels->hidePanel();
    if (kind == PersonScheduleJob::Cycle) {
        // Timer_SHowCW: the page and the month again after 200 ms.
        QTimer::singleShot(200, this, [this] {
            Panels->hideProgress();
            Panels->hidePanel();
            Timer_SHowDataTimer();
            Calendar->redraw();
            emit jobFinished();
        });
        return;
    }
    // A normal shift just set stays blue in its cell until the next redraw.
    if (kind == PersonScheduleJob::ClearCycles) Calendar->redraw();
    // Reads the current page again shortly after, keeping the page number and the marks.
    Timer_SHowData->start();
    emit jobFinished();
}

// Writes the chosen shift for the marked persons on the clicked day, in a job. Without a shift it
// shows a message; without a clicked cell, or while a job runs, it does nothing.
void Tfrmcwperson1::Button_CWClick() {
    const QString abbreviation = Panels->shiftAbbreviation();
    if (abbreviation.isEmpty()) return say("请先选择班次", "Please choose a shift first");
    const int k = Calendar->clickedCell();
    if (k < 0 || running()) return;
    const DayCell cellK = Calendar->view().cells[static_cast<std::size_t>(k)];
    Panels->showProgress(false);
    PersonCycleInputs in;
    in.scene = scene_;
    // The marked persons are read here on the UI thread and moved into the job, so marks changed
    // later do not affect it.
    in.persons = markedPersons(c_, scene_);
    in.todayKey = todayKey();
    auto* job = new PersonScheduleJob(PersonScheduleJob::NormalShift, std::move(in), abbreviation, cellK.key);
    // The cell shows the shift once it is written; a failure leaves it as stored.
    struct Outcome {
        int kind = 2;
        QString error;
    };
    // The three handlers below share this result, and it lives as long as they do. The kind is 2
    // for a plain shift and becomes 3 when the job reports that the day had a cycle.
    auto outcome = std::make_shared<Outcome>();
    connect(job, &PersonScheduleJob::firstDayHadCycle, this, [outcome] { outcome->kind = 3; });
    connect(job, &PersonScheduleJob::normalShiftFailed, this, [outcome](const QString& e) { outcome->error = e; });
    // Connected before startJob() adds its own handler for the same signal, so it runs first,
    // ahead of jobEnded().
    connect(job, &QThread::finished, this, [this, outcome, abbreviation] {
        if (!outcome->error.isEmpty()) {
            Calendar->redraw();
            say(outcome->error);
        } else {
            Calendar->setClickedCell(abbreviation, outcome->kind, DayCell::JustSet);
        }
    });
    startJob(job);
    Calendar->passMark();
}

// Checks the panel's input and starts the cycle run. A start equal to the end is accepted and
// covers one day.
void Tfrmcwperson1::Button_CYClick() {
    if (running()) return;
    if (Panels->cycleName().isEmpty()) return say("请先选择周期班次", "Please choose a cycle shift first");
    if (Panels->cycleWork().isEmpty()) return say("周期班次未进行排班", "The cycle shift has no days");
    if (Panels->DateEdit_Start->date() > Panels->DateEdit_End->date())
        return say("排班开始时间不能大于排班结束时间", "The start date cannot be after the end date");
    Panels->showProgress(true);
    // The job gets its own copy of the panel's values, so it never touches the widgets from its
    // thread.
    PersonCycleInputs in;
    in.scene = scene_;
    in.cycleName = Panels->cycleName();
    in.startPosition = Panels->startPosition();
    in.start = Panels->DateEdit_Start->date();
    in.end = Panels->DateEdit_End->date();
    in.persons = markedPersons(c_, scene_);
    in.todayKey = todayKey();
    startJob(new PersonScheduleJob(PersonScheduleJob::Cycle, std::move(in)));
}

// Deletes the clicked day's normal shift for all marked persons. It runs directly on the UI
// thread, with no job and no progress box.
void Tfrmcwperson1::Label9Click() {
    if (!precondition("请先查询人员信息", "Please list the persons first", "请先选择人员", "Please mark the persons first",
                      false))
        return;
    const int k = Calendar->clickedCell();
    if (k < 0) return;
    const DayCell cellK = Calendar->view().cells[static_cast<std::size_t>(k)];
    if (!ask(texts::InLanguage("您确定要删除【", "Delete [") + cellK.shift +
             texts::InLanguage("】该班次？", "], this shift?")))
        return;
    // A failure goes to the log only. The redraw and reload follow either way, so the page shows
    // what is stored.
    if (!deleteNormalShiftForPersons(c_, scene_, markedPersons(c_, scene_), cellK.key, todayKey()))
        app::WriteLogFile("Label9Click异常：delete failed", "ErrorCW.txt");
    Calendar->passMark();
    Calendar->hideMenu();
    Calendar->redraw();
    Timer_SHowData->start();
}

// Deletes cycle shifts from the clicked day on, in a job. The page is refreshed by jobEnded(),
// which redraws the month for this kind.
void Tfrmcwperson1::Label11Click() {
    if (!precondition("请先查询人员信息", "Please list the persons first", "请先选择人员", "Please mark the persons first",
                      false))
        return;
    const int k = Calendar->clickedCell();
    if (k < 0) return;
    const DayCell cellK = Calendar->view().cells[static_cast<std::size_t>(k)];
    if (!ask(texts::InLanguage("您确定要删除【", "Delete the shifts from [") + cellK.dateText +
             texts::InLanguage("】以后的班次？", "] on?")))
        return;
    PersonCycleInputs in;
    in.scene = scene_;
    in.persons = markedPersons(c_, scene_);
    in.todayKey = todayKey();
    Calendar->passMark();
    Calendar->hideMenu();
    startJob(new PersonScheduleJob(PersonScheduleJob::ClearCycles, std::move(in), QString(), cellK.key));
}

// Deletes the whole schedules of the marked persons on the UI thread, with the tree, calendar and
// name box disabled meanwhile.
void Tfrmcwperson1::RzBitBtn5Click() {
    if (!precondition("请先查询需要排班的人员信息", "Please list the persons to schedule first", "请先选择人员",
                      "Please mark the persons first", false))
        return;
    if (!ask(texts::InLanguage("您确定要删除所选人员的排班班次？", "Delete the schedules of the marked persons?")))
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{static_cast<QWidget*>(TreeView1), Calendar, Edit_Name})
        w->setEnabled(false);
    const bool ok = deleteAllSchedulesForPersons(c_, scene_, markedPersons(c_, scene_));
    if (!ok) say("删除异常：\r", "The delete failed:\r", texts::InLanguage("部分排班未能删除", "some schedules stay"));
    // Done after a failure too, since part of the schedules may already be gone.
    Calendar->redraw();
    // Called directly instead of through the timer, so the list is current before the controls are
    // enabled again.
    Timer_SHowDataTimer();
    for (QWidget* w : std::initializer_list<QWidget*>{static_cast<QWidget*>(TreeView1), Calendar, Edit_Name})
        w->setEnabled(true);
    Calendar->hideMenu();
}

void Tfrmcwperson1::Timer_SHowDataTimer() {
    // Also called directly; stopping a pending timer then saves a second load of the same page.
    Timer_SHowData->stop();
    if (listOpen_) loadPage(std::max(0, currentPage()));
}

void Tfrmcwperson1::frmcwpersonMaxMin() { Timer_MaxMin->start(); }

// Sets the list's width from the page's width, within what the other areas leave over.
void Tfrmcwperson1::Timer_MaxMinTimer() {
    Timer_MaxMin->stop();
    // The list never pushes the page wider than its area.
    Panel_List->setMinimumWidth(0);
    Panel_List->setMaximumWidth(QWIDGETSIZE_MAX);
    layout()->invalidate();
    const int own = Panel_List->minimumSizeHint().width();
    const int others = layout()->minimumSize().width() - own;
    const int total = width();
    // Wished width: 340 on a narrow page, growing by half of the extra width, and 640 on a wide
    // one. A page of 1500 gives (1500 - 1080) / 2 + 340 = 550.
    const int list = total < 1100 ? 340 : total <= 1700 ? (total - 1080) / 2 + 340 : 640;
    // The wish is cut to the room beside the other areas, but that room is never taken as less
    // than the list's own minimum.
    Panel_List->setFixedWidth(std::min(list, std::max(own, width() - others)));
}
