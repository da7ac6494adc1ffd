// The report page frame.
#include "attendance/reports/ReportPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/texts/texts.h"
#include "foundation/ui/apply.h"
#include "foundation/ui/msgbox.h"

namespace reports {

// Builds the window shared by the report pages: a searchable tree on the left, a filter row and a
// paged grid on the right. Paging, marks and the reading of marked rows are passed on to grid_,
// whose model is used here for titles, column widths and export. The constructor leaves the tree
// empty; ShowScene has to run to load the scene's texts and fill it. Tree nodes carry their index
// into tree_, which selectedNodeCondition turns into a condition for the derived page's query.
// where_ holds the current condition, read both by querySequence and by the row count before an
// export.
ReportPage::ReportPage(db::Connection& c, const Member& m, std::vector<Column> columns, int scene, QWidget* parent)
    : QWidget(parent),
      conn_(c),
      member_(m),
      sceneNo_(scene),
      grid_(new PagedGrid(c, m, std::move(columns), BarOrder::ListBetween)),
      model_(grid_->model()) {
    setWindowTitle(inLanguage(m.title));
    auto tr = [](const char* zh, const char* en) { return texts::InLanguage(zh, en); };
    auto* top = new QVBoxLayout(this);
    // A small right and bottom margin: embedded flush in the hub, the page's
    // last buttons and the grid's border would touch the window's frame.
    top->setContentsMargins(0, 0, 8, 4);
    TitleBar = new QWidget;
    auto* title = new QHBoxLayout(TitleBar);
    title->setContentsMargins(0, 0, 0, 0);
    auto* reportsWord = Label_Reports = new QLabel(tr("统计报表", "Reports") + "  >  ");
    Label4 = new QLabel(inLanguage(m.title));
    RzBBtn_back = new QPushButton(tr("返回", "Back"));
    RzBBtn_back->setToolTip(tr("返回上一级", "Back to the previous level"));
    title->addWidget(reportsWord);
    title->addWidget(Label4);
    title->addStretch();
    title->addWidget(RzBBtn_back);
    top->addWidget(TitleBar);

    auto* body = new QHBoxLayout;
    TreePanel = new QWidget;
    auto* left = new QVBoxLayout(TreePanel);
    left->setContentsMargins(0, 0, 0, 0);
    auto* search = new QHBoxLayout;
    Edit_Address1 = new QLineEdit;
    RzBmpButton20 = new QPushButton(tr("查找", "Find"));
    search->addWidget(Edit_Address1);
    search->addWidget(RzBmpButton20);
    left->addLayout(search);
    TreeView1 = new QTreeWidget;
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(20);
    TreeView1->setFixedWidth(200);
    left->addWidget(TreeView1);
    body->addWidget(TreePanel);

    GridArea = new QWidget;
    auto* right = new QVBoxLayout(GridArea);
    right->setContentsMargins(0, 0, 0, 0);
    FilterPanel = new QWidget;
    filterBar = new QHBoxLayout(FilterPanel);
    RzDTP_Start = new QDateTimeEdit;
    RzDTP_End = new QDateTimeEdit;
    RzDTP_Start->setDisplayFormat("yyyy-MM-dd");
    RzDTP_End->setDisplayFormat("yyyy-MM-dd");
    RzDTP_Start->setCalendarPopup(true);
    RzDTP_End->setCalendarPopup(true);
    Edit_Select2 = new QLineEdit;
    RzBBtn_Select2 = new QPushButton(tr("查 询", "Query"));
    RzBBtn_Cancel2 = new QPushButton(tr("重 置", "Reset"));
    RzBmpButton4 = new QPushButton(tr("导出", "Export"));
    filterBar->addWidget(RzDTP_Start);
    filterBar->addWidget(new QLabel(tr("至", "to")));
    filterBar->addWidget(RzDTP_End);
    filterBar->addWidget(Edit_Select2);
    right->addWidget(FilterPanel);
    auto* buttons = new QHBoxLayout;
    // From here the page's members are only names for widgets the grid has made. The mark controls
    // are then moved into this page's button row, while the paging controls stay where the grid
    // put them.
    DBGridEh2 = grid_->view;
    CheckBox_Full = grid_->pageCheck;
    RzBmpBtn_AllCheck = grid_->allButton;
    CheckBox_ALL = grid_->allCheck;
    Label_RecordT1 = grid_->recordLabel;
    RzBBtn_First1 = grid_->firstButton;
    RzBBtn_UP1 = grid_->upButton;
    RzBBtn_Next1 = grid_->nextButton;
    RzBBtn_Last1 = grid_->lastButton;
    RzCbox_PageTNum1 = grid_->pageList;
    Label_PageTNum1 = grid_->pagesLabel;
    RzCBox_PageNum1 = grid_->pageSizeList;
    // A new page size changes how the rows divide into pages, so the whole query is run again.
    grid_->onPageSize = [this] { RzCBox_PageNum1Change(); };
    buttons->addWidget(CheckBox_Full);
    buttons->addWidget(RzBmpBtn_AllCheck);
    buttons->addWidget(CheckBox_ALL);
    buttons->addStretch();
    buttons->addWidget(RzBBtn_Select2);
    buttons->addWidget(RzBBtn_Cancel2);
    buttons->addWidget(RzBmpButton4);
    right->addLayout(buttons);

    right->addWidget(grid_, 1);
    body->addWidget(GridArea, 1);
    top->addLayout(body, 1);

    connect(RzBBtn_Select2, &QPushButton::clicked, this, [this] { RzBBtn_Select2Click(); });
    connect(RzBBtn_Cancel2, &QPushButton::clicked, this, [this] { RzBBtn_Cancel2Click(); });
    connect(RzBBtn_back, &QPushButton::clicked, this, &ReportPage::RzBBtn_backClick);
    connect(RzBmpButton20, &QPushButton::clicked, this, &ReportPage::RzBmpButton20Click);
    connect(RzBmpButton4, &QPushButton::clicked, this, &ReportPage::RzBmpButton4Click);
    // itemClicked comes from the mouse only, so setting the current item in fillTree or selectItem
    // does not start a query.
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    // Each reset brings other rows, so the widths are measured again after it.
    connect(&model_, &QAbstractItemModel::modelReset, this, &ReportPage::fitCells);
    Edit_Address1->installEventFilter(this);
    Edit_Select2->installEventFilter(this);
    // This has to come after all the widgets exist, since it styles several of them through their
    // pointers.
    InitCWInoutColor();
}

// May be called again at any time after construction, as setting a style sheet replaces the
// previous one. The widgets' own sheets below win over the page-wide rules.
void ReportPage::InitCWInoutColor() {
    // Buttons without a look of their own keep room around their caption.
    setStyleSheet(
        "QWidget { background: white; }"
        "QPushButton { padding: 4px 6px; }"
        "QHeaderView::section { background: #F5F5F5; }"
        // The white above would draw a list's highlighted item white on white.
        "QComboBox QAbstractItemView { selection-background-color: #A6CAF0; selection-color: black; }");
    RzBBtn_Select2->setStyleSheet("QPushButton { background: #73C3DC; color: #FAFBFC; border: 1px solid #73C3DC; padding: 4px 14px; }"
                                  "QPushButton:hover { background: #4AB0D2; border-color: #4AB0D2; }");
    for (QPushButton* b : {RzBBtn_Cancel2, RzBBtn_back})
        b->setStyleSheet("QPushButton { background: white; color: #73C3DC; border: 1px solid #C0C0C0; padding: 4px 14px; }"
                         "QPushButton:hover { background: #E5E4E3; border-color: #E5E4E3; }");
    Label4->setStyleSheet("color: #73C3DC;");
    TreeView1->setStyleSheet("QTreeWidget { border: none; } QTreeWidget::item:selected { background: #A6CAF0; color: black; }");
}

void ReportPage::say(const Text& t, const QString& detail) {
    app::ShowMessageBoxEx(inLanguage(t) + detail, texts::CurrentLanguage);
}

int ReportPage::markValue() const { return grid_->markValue(); }

// The hint is the edit's real text in grey, not Qt's placeholder, so text() returns it. Code that
// reads the box must rule the hint out first, as nameText and RzBmpButton20Click do.
void ReportPage::setPlaceholder(QLineEdit* e, const QString& text) {
    e->setText(text);
    e->setStyleSheet("color: #C0C0C0;");
}

bool ReportPage::eventFilter(QObject* o, QEvent* e) {
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (edit && (edit == Edit_Address1 || edit == Edit_Select2)) {
        // The hint is worked out on each event because the scene's texts and placeholder_ can
        // change after the filter is installed.
        const QString ph = edit == Edit_Address1 ? scene_.AreaCaption : placeholder_;
        const QString shownPh = sceneWord(ph);
        if (e->type() == QEvent::MouseButtonPress && edit->text() == shownPh) {
            edit->clear();
            edit->setStyleSheet("color: black;");
        } else if (e->type() == QEvent::FocusOut && edit->text().isEmpty()) {
            setPlaceholder(edit, shownPh);
        }
    }
    // The event is passed on in every case, so the edit still gets the press that places its
    // cursor.
    return QWidget::eventFilter(o, e);
}

// Both the scene's wording and the raw placeholder count as no name, so the hint never ends up in
// a condition.
QString ReportPage::nameText() const {
    const QString t = Edit_Select2->text();
    const QString shownPh = sceneWord(placeholder_);
    return t == shownPh || t == placeholder_ ? QString() : t;
}

void ReportPage::setColumnTitle(int column, const QString& title) {
    model_.columns[column].shownTitle = title;
    // The title is changed directly in the column record, which the header can't notice; the
    // signal makes it repaint.
    emit model_.headerDataChanged(Qt::Horizontal, column, column);
    fitTitles();
}

void ReportPage::fitTitles() { texts::fitColumnTitles(DBGridEh2); }

// Columns only grow. A text of 75 pixels in a column of 80 needs 87 with the 12 of margin, so the
// column becomes 87; shorter texts leave it alone. Only the rows now in the model are measured.
void ReportPage::fitCells() {
    const QFontMetrics fm(DBGridEh2->font());
    for (int c = 0; c < model_.columnCount(); ++c) {
        // Hidden and zero-width columns are passed over, since giving them a width could bring
        // them into view.
        if (DBGridEh2->isColumnHidden(c) || DBGridEh2->columnWidth(c) <= 0) continue;
        int need = 0;
        for (int r = 0; r < model_.rowCount(); ++r)
            need = std::max(need, fm.horizontalAdvance(model_.data(model_.index(r, c), Qt::DisplayRole).toString()));
        if (need > 0 && DBGridEh2->columnWidth(c) < need + 12) DBGridEh2->setColumnWidth(c, need + 12);
    }
}

// ---- tree ----

void ReportPage::fillTree() {
    tree_ = fillForScene(conn_, sceneNo_, scene_);
    // clear() deletes the nodes that treeItems_ still points to, so the list is reset right after
    // it. treeItems_ then runs parallel to tree_.items, index for index.
    TreeView1->clear();
    treeItems_.assign(tree_.items.size(), nullptr);
    // The order must bring a parent before its children: a child is attached through
    // treeItems_[it.parent], which is null until that parent has been made.
    for (int i : tree_.treeOrder()) {
        const TreeItem& it = tree_.items[i];
        auto* node = it.parent < 0 ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(treeItems_[it.parent]);
        node->setText(0, tree_.shown(i));
        // The index stored here is the link back from a node to tree_; selectedNodeCondition reads
        // it.
        node->setData(0, Qt::UserRole, i);
        treeItems_[i] = node;
    }
    TreeView1->expandAll();
    if (tree_.selected >= 0) TreeView1->setCurrentItem(treeItems_[tree_.selected]);
}
// Fills the tree as scene 0 by lending fillTree another scene number, then puts the page's own
// back. Later conditions are therefore built with the page's scene, not with the borrowed one.
void ReportPage::CoountPersonArea() {
    const int keep = sceneNo_;
    sceneNo_ = 0;
    fillTree();
    sceneNo_ = keep;
}
// The same borrowing with scene 2.
void ReportPage::CoountDevArea1_2() {
    const int keep = sceneNo_;
    sceneNo_ = 2;
    fillTree();
    sceneNo_ = keep;
}
// The same borrowing with scene 1, whose tree is the one selectedNodeCondition treats separately.
void ReportPage::CoountDevArea_Worker() {
    const int keep = sceneNo_;
    sceneNo_ = 1;
    fillTree();
    sceneNo_ = keep;
}

void ReportPage::selectItem(int item) {
    // The check covers -1 for no item as well as an index beyond the present tree.
    if (item >= 0 && item < static_cast<int>(treeItems_.size())) TreeView1->setCurrentItem(treeItems_[item]);
}

Where ReportPage::selectedNodeCondition(const QString& column) const {
    QTreeWidgetItem* cur = TreeView1->currentItem();
    // With no node selected the condition is empty, so the tree does not narrow the query.
    if (!cur) return {};
    const int i = cur->data(0, Qt::UserRole).toInt();
    return sceneNo_ == 1 ? SelectPerAddress1(tree_, i, column) : SelectPerAddress(tree_, i, column);
}

void ReportPage::RzBmpButton20Click() {
    const QString t = Edit_Address1->text();
    // The grey hint is real text, so without this test an untouched box would be searched for its
    // own caption.
    if (t == Edit_Address1->placeholderText() || t == sceneWord(scene_.AreaCaption))
        return;
    const int i = findNode(tree_, t);
    // A failed search leaves the selection as it was. A found node is only selected; the query
    // waits for a click on it.
    if (i >= 0) selectItem(i);
}

void ReportPage::ShowScene() {
    // The texts must be loaded first: fillTree passes scene_ on, and the search box hint is taken
    // from it.
    sceneTexts(sceneNo_, &scene_);
    fillTree();
    setPlaceholder(Edit_Address1, sceneWord(scene_.AreaCaption));
}

// ---- paging ----

int ReportPage::pageSize() const { return grid_->pageSize(); }
int ReportPage::currentPage() const { return grid_->currentPage(); }

void ReportPage::CountQY_1_ShowData(int count) { grid_->showCount(count); }
bool ReportPage::querySequence(QString* error, bool clearMarks) { return grid_->query(where_, error, clearMarks); }
void ReportPage::RzCbox_PageTNum1Change() { grid_->pageChange(); }
void ReportPage::RzBBtn_First1Click() { grid_->first(); }
void ReportPage::RzBBtn_UP1Click() { grid_->up(); }
void ReportPage::RzBBtn_Next1Click() { grid_->next(); }
void ReportPage::RzBBtn_Last1Click() { grid_->last(); }
void ReportPage::RzCBox_PageNum1Change() { querySequence(); }

// ---- marks ----

void ReportPage::CheckBox_FullClick() { grid_->pageCheckClick(); }
void ReportPage::CheckBox_ALLClick() { grid_->allCheckClick(); }
void ReportPage::RzBmpBtn_AllCheckClick() { grid_->allButtonClick(); }
// A release anywhere in a row toggles that row's mark, whichever column it falls on.
void ReportPage::DBGridEh2MouseUp(int row, int column) {
    Q_UNUSED(column);
    grid_->toggleRow(row);
}

// ---- export ----

void ReportPage::RzBmpButton4Click() {
    // The time is taken at the click, so the suggested file name does not depend on how long the
    // reading or the dialogs take.
    const QString suggested = inLanguage(member_.title) + QDateTime::currentDateTime().toString("yyyyMMddhhmmss");
    if (!model_.open) {
        say({"请先进行数据查询，然后再进行导出操作！", "Please query the data first, then export!"});
        return;
    }
    QString error;
    db::Query q(conn_);
    // Thousands of rows: a progress box while they are read.
    std::unique_ptr<QProgressDialog> progress;
    // The count serves only the progress box: if it fails, the export goes on without one. The
    // three-argument arg fills all places in one pass, so a percent sign in the condition's text
    // is not taken for a place.
    if (run(q, QString("SELECT COUNT(*) AS C FROM %1 WHERE %2 <> 0%3")
                   .arg(member_.table, member_.mark, where_.empty() ? QString() : " AND " + where_.sql()),
            where_) &&
        q.field("C").toInt() >= 1000) {
        // 999 marked rows show no box, 1000 do. The null button text leaves out the cancel button,
        // so the reading can't be broken off from the box.
        progress = std::make_unique<QProgressDialog>(texts::InLanguage("正在导出…", "Exporting…"), QString(), 0,
                                                     q.field("C").toInt(), this);
        progress->setWindowModality(Qt::WindowModal);
        // By default the dialog waits a few seconds before it appears; zero shows it without that
        // wait.
        progress->setMinimumDuration(0);
    }
    // The count is closed before the grid reads its rows, as both use the same connection.
    q.close();
    std::vector<QStringList> rows;
    if (!grid_->markedRows(&rows, &error, [&progress](int n) {
            if (progress) progress->setValue(n);
        })) {
        say({"导出失败：", "Export failed: "}, error);
        return;
    }
    // The box is taken away before the next message or the file dialog, which would otherwise open
    // while it is still up.
    progress.reset();
    if (rows.empty()) {
        say(member_.nothingMarked);
        return;
    }
    QString file = chooseExportFile(this, suggested);
    // An empty name means that no file was chosen; the export ends without a message.
    if (file.isEmpty()) return;
    // This changes the name itself, so the closing message shows the file that was really written.
    file = withCsvExtension(file);
    // A wait cursor while the file is written, restored before any message.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The whole file is put together in memory before anything is written.
    const QByteArray bytes = csvBytes(csvHeaders(grid_->dataTitles(), member_.trimHeaders), rows);
    const bool written = writeFileAtomically(file, bytes, &error);
    QApplication::restoreOverrideCursor();
    if (!written) {
        say({"导出失败：", "Export failed: "}, error);
        return;
    }
    say({"数据成功导出至：", "Data exported to: "}, file);
}

// Disabling the three containers disables every widget inside them, so single buttons need no
// handling of their own.
void ReportPage::setAreasEnabled(bool on) {
    for (QWidget* w : {TitleBar, TreePanel, GridArea}) w->setEnabled(on);
}

void ReportPage::RzBBtn_backClick() {
    // back is a callback set from outside; while it is unset the button does nothing.
    if (back) back();
}

// Gives the text as it fits a column of this width, keeping 10 pixels for margins: at width 100, a
// text wider than 90 pixels is cut and ends in an ellipsis.
QString ReportPage::shownCell(int row, int column, int width) const {
    const QString t = model_.data(model_.index(row, column), Qt::DisplayRole).toString();
    const QFontMetrics fm(DBGridEh2->font());
    return fm.horizontalAdvance(t) > width - 10 ? fm.elidedText(t, Qt::ElideRight, width - 10) : t;
}

}  // namespace reports
