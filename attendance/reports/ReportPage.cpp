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

namespace {
FileChooser& chooser() {
    static FileChooser c = [](QWidget* parent, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, QString(), suggested,
                                            texts::InLanguage("CSV格式文档", "CSV document") + " (*.csv)");
    };
    return c;
}

// Cuts a value wider than its cell with "..." (whole characters only).
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        o->displayAlignment = Qt::AlignCenter;
        if (o->text.isEmpty()) return;
        const int room = o->rect.width() - 10;
        if (o->fontMetrics.horizontalAdvance(o->text) > room)
            o->text = o->fontMetrics.elidedText(o->text, Qt::ElideRight, room);
        o->textElideMode = Qt::ElideNone;
    }
};
}  // namespace

void setFileChooser(FileChooser c) { chooser() = std::move(c); }

QVariant ReportModel::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || i.row() >= rowCount()) return {};
    const int r = i.row(), c = i.column();
    if (c == 0) return role == Qt::CheckStateRole ? QVariant(marks[r] ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role == Qt::BackgroundRole) return QColor((r + 1) % 2 ? 0xFAFAFA : 0xFFFFF7);
    if (role != Qt::DisplayRole) return {};
    if (c == 1) return r + 1;
    return rows[r][c];
}

QVariant ReportModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section >= columnCount()) return {};
    return columns[section].shownTitle.isEmpty() ? inLanguage(columns[section].title) : columns[section].shownTitle;
}

void ReportModel::reload(db::Query& q, const QString& markColumn) {
    beginResetModel();
    rows.clear();
    keys.clear();
    marks.clear();
    for (q.first(); !q.eof(); q.next()) {
        std::vector<QString> r(columns.size());
        for (std::size_t c = 2; c < columns.size(); ++c) r[c] = q.fieldText(columns[c].field);
        rows.push_back(std::move(r));
        marks.push_back(q.fieldInt(markColumn) != 0);
    }
    open = true;
    endResetModel();
}

void ReportModel::clear() {
    beginResetModel();
    rows.clear();
    keys.clear();
    marks.clear();
    open = false;
    endResetModel();
}

ReportPage::ReportPage(db::Connection& c, const Member& m, std::vector<Column> columns, int scene, QWidget* parent)
    : QWidget(parent), conn_(c), member_(m), sceneNo_(scene), page_(c), write_(c), general_(c) {
    setWindowTitle(inLanguage(m.title));
    model_.columns = std::move(columns);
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
    RzBmpBtn_AllCheck = new QPushButton(tr("全选", "Select all"));
    CheckBox_ALL = new QCheckBox(tr("全选", "Select all"));
    CheckBox_ALL->hide();
    CheckBox_Full = new QCheckBox(tr("本页", "This page"));
    buttons->addWidget(CheckBox_Full);
    buttons->addWidget(RzBmpBtn_AllCheck);
    buttons->addWidget(CheckBox_ALL);
    buttons->addStretch();
    buttons->addWidget(RzBBtn_Select2);
    buttons->addWidget(RzBBtn_Cancel2);
    buttons->addWidget(RzBmpButton4);
    right->addLayout(buttons);

    DBGridEh2 = new QTableView;
    DBGridEh2->setModel(&model_);
    DBGridEh2->setItemDelegate(new CellDelegate(DBGridEh2));
    DBGridEh2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh2->verticalHeader()->hide();
    DBGridEh2->verticalHeader()->setDefaultSectionSize(30);
    DBGridEh2->horizontalHeader()->setFixedHeight(35);
    QFont f("微软雅黑");
    f.setPixelSize(12);
    DBGridEh2->setFont(f);
    QFont hf = f;
    hf.setBold(true);
    DBGridEh2->horizontalHeader()->setFont(hf);
    for (std::size_t i = 0; i < model_.columns.size(); ++i) {
        DBGridEh2->setColumnWidth(static_cast<int>(i), model_.columns[i].width);
        DBGridEh2->setColumnHidden(static_cast<int>(i), model_.columns[i].hidden);
    }
    fitTitles();
    right->addWidget(DBGridEh2, 1);

    auto* paging = new QHBoxLayout;
    Label_RecordT1 = new QLabel;
    Label_RecordT1->setMinimumWidth(120);
    RzBBtn_First1 = new QPushButton("|<");
    RzBBtn_UP1 = new QPushButton("<");
    RzBBtn_Next1 = new QPushButton(">");
    RzBBtn_Last1 = new QPushButton(">|");
    RzCbox_PageTNum1 = new QComboBox;
    Label_PageTNum1 = new QLabel;
    RzCBox_PageNum1 = new QComboBox;
    for (const char* n : {"10", "15", "25", "50"})
        RzCBox_PageNum1->addItem(texts::InLanguage("%1条/页", "%1 rows/page").arg(n));
    paging->addWidget(Label_RecordT1);
    paging->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{RzBBtn_First1, RzBBtn_UP1, RzCbox_PageTNum1, RzBBtn_Next1,
                                                      RzBBtn_Last1, Label_PageTNum1, RzCBox_PageNum1})
        paging->addWidget(w);
    right->addLayout(paging);
    body->addWidget(GridArea, 1);
    top->addLayout(body, 1);

    bar_ = reports::CountQY_1_ShowData(0, 10);
    Label_RecordT1->setText(bar_.recordsLabel);
    Label_PageTNum1->setText(bar_.pagesLabel);
    RzCbox_PageTNum1->addItem("0");
    RzCbox_PageTNum1->setEnabled(false);
    for (QPushButton* b : {RzBBtn_First1, RzBBtn_UP1, RzBBtn_Next1, RzBBtn_Last1}) b->setEnabled(false);
    CheckBox_Full->setEnabled(false);
    RzBmpBtn_AllCheck->setEnabled(false);
    DBGridEh2->setEnabled(false);

    connect(RzBBtn_Select2, &QPushButton::clicked, this, [this] { RzBBtn_Select2Click(); });
    connect(RzBBtn_Cancel2, &QPushButton::clicked, this, [this] { RzBBtn_Cancel2Click(); });
    connect(RzBBtn_back, &QPushButton::clicked, this, &ReportPage::RzBBtn_backClick);
    connect(RzBmpButton20, &QPushButton::clicked, this, &ReportPage::RzBmpButton20Click);
    connect(RzBmpButton4, &QPushButton::clicked, this, &ReportPage::RzBmpButton4Click);
    connect(RzBmpBtn_AllCheck, &QPushButton::clicked, this, &ReportPage::RzBmpBtn_AllCheckClick);
    connect(CheckBox_Full, &QCheckBox::clicked, this, [this] { CheckBox_FullClick(); });
    connect(RzBBtn_First1, &QPushButton::clicked, this, &ReportPage::RzBBtn_First1Click);
    connect(RzBBtn_UP1, &QPushButton::clicked, this, &ReportPage::RzBBtn_UP1Click);
    connect(RzBBtn_Next1, &QPushButton::clicked, this, &ReportPage::RzBBtn_Next1Click);
    connect(RzBBtn_Last1, &QPushButton::clicked, this, &ReportPage::RzBBtn_Last1Click);
    connect(RzCbox_PageTNum1, &QComboBox::activated, this, [this] { RzCbox_PageTNum1Change(); });
    connect(RzCBox_PageNum1, &QComboBox::activated, this, [this] { RzCBox_PageNum1Change(); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    connect(DBGridEh2, &QTableView::clicked, this, [this](const QModelIndex& i) { DBGridEh2MouseUp(i.row(), i.column()); });
    Edit_Address1->installEventFilter(this);
    Edit_Select2->installEventFilter(this);
    InitCWInoutColor();
}

void ReportPage::InitCWInoutColor() {
    // Buttons without a look of their own keep room around their caption.
    setStyleSheet(
        "QWidget { background: white; }"
        "QPushButton { padding: 4px 6px; }"
        "QHeaderView::section { background: #F5F5F5; }");
    RzBBtn_Select2->setStyleSheet("QPushButton { background: #73C3DC; color: #FAFBFC; border: 1px solid #73C3DC; padding: 4px 14px; }"
                                  "QPushButton:hover { background: #4AB0D2; border-color: #4AB0D2; }");
    for (QPushButton* b : {RzBBtn_Cancel2, RzBBtn_back})
        b->setStyleSheet("QPushButton { background: white; color: #73C3DC; border: 1px solid #C0C0C0; padding: 4px 14px; }"
                         "QPushButton:hover { background: #E5E4E3; border-color: #E5E4E3; }");
    Label4->setStyleSheet("color: #73C3DC;");
    TreeView1->setStyleSheet("QTreeWidget { border: none; } QTreeWidget::item:selected { background: #A6CAF0; color: black; }");
    DBGridEh2->setStyleSheet("QTableView::item:selected { background: #F0F0FF; color: black; }");
}

void ReportPage::say(const Text& t, const QString& detail) {
    app::ShowMessageBoxEx(inLanguage(t) + detail, texts::CurrentLanguage);
}

int ReportPage::markValue() const { return db::flagValue(conn_.engine(), true).toInt(); }

void ReportPage::setPlaceholder(QLineEdit* e, const QString& text) {
    e->setText(text);
    e->setStyleSheet("color: #C0C0C0;");
}

bool ReportPage::eventFilter(QObject* o, QEvent* e) {
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (edit && (edit == Edit_Address1 || edit == Edit_Select2)) {
        const QString ph = edit == Edit_Address1 ? scene_.AreaCaption : placeholder_;
        const QString shownPh = sceneWord(ph);
        if (e->type() == QEvent::MouseButtonPress && edit->text() == shownPh) {
            edit->clear();
            edit->setStyleSheet("color: black;");
        } else if (e->type() == QEvent::FocusOut && edit->text().isEmpty()) {
            setPlaceholder(edit, shownPh);
        }
    }
    return QWidget::eventFilter(o, e);
}

QString ReportPage::nameText() const {
    const QString t = Edit_Select2->text();
    const QString shownPh = sceneWord(placeholder_);
    return t == shownPh || t == placeholder_ ? QString() : t;
}

void ReportPage::setColumnTitle(int column, const QString& title) {
    model_.columns[column].shownTitle = title;
    emit model_.headerDataChanged(Qt::Horizontal, column, column);
    fitTitles();
}

void ReportPage::fitTitles() { texts::fitColumnTitles(DBGridEh2); }

// ---- tree ----

void ReportPage::fillTree() {
    tree_ = fillForScene(conn_, sceneNo_, scene_);
    TreeView1->clear();
    treeItems_.assign(tree_.items.size(), nullptr);
    for (int i : tree_.treeOrder()) {
        const TreeItem& it = tree_.items[i];
        auto* node = it.parent < 0 ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(treeItems_[it.parent]);
        node->setText(0, tree_.shown(i));
        node->setData(0, Qt::UserRole, i);
        treeItems_[i] = node;
    }
    TreeView1->expandAll();
    if (tree_.selected >= 0) TreeView1->setCurrentItem(treeItems_[tree_.selected]);
}
void ReportPage::CoountPersonArea() {
    const int keep = sceneNo_;
    sceneNo_ = 0;
    fillTree();
    sceneNo_ = keep;
}
void ReportPage::CoountDevArea1_2() {
    const int keep = sceneNo_;
    sceneNo_ = 2;
    fillTree();
    sceneNo_ = keep;
}
void ReportPage::CoountDevArea_Worker() {
    const int keep = sceneNo_;
    sceneNo_ = 1;
    fillTree();
    sceneNo_ = keep;
}

void ReportPage::selectItem(int item) {
    if (item >= 0 && item < static_cast<int>(treeItems_.size())) TreeView1->setCurrentItem(treeItems_[item]);
}

Where ReportPage::selectedNodeCondition(const QString& column) const {
    QTreeWidgetItem* cur = TreeView1->currentItem();
    if (!cur) return {};
    const int i = cur->data(0, Qt::UserRole).toInt();
    return sceneNo_ == 1 ? SelectPerAddress1(tree_, i, column) : SelectPerAddress(tree_, i, column);
}

void ReportPage::RzBmpButton20Click() {
    const QString t = Edit_Address1->text();
    if (t == Edit_Address1->placeholderText() || t == sceneWord(scene_.AreaCaption))
        return;
    const int i = findNode(tree_, t);
    if (i >= 0) selectItem(i);
}

void ReportPage::ShowScene() {
    sceneTexts(sceneNo_, &scene_);
    fillTree();
    setPlaceholder(Edit_Address1, sceneWord(scene_.AreaCaption));
}

// ---- paging ----

int ReportPage::pageSize() const { return RzCBox_PageNum1->currentText().left(2).toInt(); }
int ReportPage::currentPage() const { return qMax(0, RzCbox_PageTNum1->currentIndex()); }

void ReportPage::CountQY_1_ShowData(int count) {
    bar_ = reports::CountQY_1_ShowData(count, pageSize());
    DBGridEh2->setVerticalScrollBarPolicy(bar_.pageSize < 11 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    Label_PageTNum1->setText(bar_.pagesLabel);
    Label_RecordT1->setText(bar_.recordsLabel);
    RzCbox_PageTNum1->clear();
    RzCbox_PageTNum1->addItems(bar_.items);
    RzCbox_PageTNum1->setCurrentIndex(0);
    RzCbox_PageTNum1->setEnabled(true);
    RzBBtn_First1->setEnabled(false);
    RzBBtn_UP1->setEnabled(false);
    RzBBtn_Next1->setEnabled(bar_.next);
    RzBBtn_Last1->setEnabled(bar_.last);
}

void ReportPage::loadPage(int page) {
    const int rows = page == bar_.pages - 1 && bar_.lastPageRows > 0 ? bar_.lastPageRows : bar_.pageSize;
    if (!run(page_, pageSql(conn_.engine(), member_, where_, page, bar_.pageSize, rows, bar_.count), where_)) return;
    model_.reload(page_, member_.mark);
    // Keys of the shown rows, for toggles by key.
    for (page_.first(); !page_.eof(); page_.next()) model_.keys.push_back(page_.field(member_.key));
}

bool ReportPage::querySequence(QString* error, bool clearMarks) {
    if (clearMarks && !run(write_, clearMarksSql(member_), {}, {}, error)) return false;
    if (!run(general_, countSql(member_, where_), where_, {}, error)) return false;
    const int count = general_.eof() ? 0 : general_.field("C").toInt();
    general_.close();
    CountQY_1_ShowData(count);
    if (!run(page_, pageSql(conn_.engine(), member_, where_, 0, bar_.pageSize, bar_.pageSize), where_, {}, error))
        return false;
    model_.reload(page_, member_.mark);
    for (page_.first(); !page_.eof(); page_.next()) model_.keys.push_back(page_.field(member_.key));
    CheckBox_Full->setEnabled(true);
    syncing_ = true;
    CheckBox_Full->setChecked(false);
    syncing_ = false;
    RzBmpBtn_AllCheck->setEnabled(true);
    RzBmpBtn_AllCheck->setText(texts::InLanguage("全选", "Select all"));
    DBGridEh2->setEnabled(model_.rowCount() > 0);
    if (model_.rowCount() > 0) DBGridEh2->setFocus();
    return true;
}

void ReportPage::RzCbox_PageTNum1Change() {
    const int k = currentPage();
    pageButtons(bar_, k);
    RzBBtn_First1->setEnabled(bar_.first);
    RzBBtn_UP1->setEnabled(bar_.up);
    RzBBtn_Next1->setEnabled(bar_.next);
    RzBBtn_Last1->setEnabled(bar_.last);
    loadPage(k);
    if (CheckBox_Full->isChecked() != allState_) {
        CheckBox_Full->setChecked(allState_);
        CheckBox_FullClick();
    }
}

void ReportPage::RzBBtn_First1Click() {
    RzCbox_PageTNum1->setCurrentIndex(0);
    RzCbox_PageTNum1Change();
}
void ReportPage::RzBBtn_UP1Click() {
    RzCbox_PageTNum1->setCurrentIndex(qMax(0, currentPage() - 1));
    RzCbox_PageTNum1Change();
}
void ReportPage::RzBBtn_Next1Click() {
    RzCbox_PageTNum1->setCurrentIndex(qMin(RzCbox_PageTNum1->count() - 1, currentPage() + 1));
    RzCbox_PageTNum1Change();
}
void ReportPage::RzBBtn_Last1Click() {
    RzCbox_PageTNum1->setCurrentIndex(RzCbox_PageTNum1->count() - 1);
    RzCbox_PageTNum1Change();
}

void ReportPage::RzCBox_PageNum1Change() { querySequence(); }

// ---- marks ----

void ReportPage::CheckBox_FullClick() {
    if (syncing_ || !model_.open) return;
    const int v = CheckBox_Full->isChecked() ? markValue() : 0;
    const int k = currentPage();
    const int rows = k == bar_.pages - 1 && bar_.lastPageRows > 0 ? bar_.lastPageRows : bar_.pageSize;
    run(write_, markPageSql(conn_.engine(), member_, where_, k, bar_.pageSize, rows, bar_.count), where_, {{":mark", v}});
    loadPage(k);
}

void ReportPage::CheckBox_ALLClick() {
    if (!model_.open) return;
    allState_ = CheckBox_ALL->isChecked();
    run(write_, markAllSql(member_, where_), where_, {{":mark", allState_ ? markValue() : 0}});
    RzCbox_PageTNum1Change();
}

void ReportPage::RzBmpBtn_AllCheckClick() {
    const bool on = !CheckBox_ALL->isChecked();
    RzBmpBtn_AllCheck->setText(on ? texts::InLanguage("✔ 全选", "✔ Select all") : texts::InLanguage("全选", "Select all"));
    CheckBox_ALL->setChecked(on);
    syncing_ = true;
    CheckBox_Full->setChecked(on);
    syncing_ = false;
    CheckBox_ALLClick();
}

void ReportPage::DBGridEh2MouseUp(int row, int column) {
    Q_UNUSED(column);
    if (!model_.open || row < 0 || row >= model_.rowCount() || row >= static_cast<int>(model_.keys.size())) return;
    const int nameColumn = [&] {
        for (std::size_t c = 2; c < model_.columns.size(); ++c)
            if (model_.columns[c].field.compare(member_.name, Qt::CaseInsensitive) == 0) return static_cast<int>(c);
        return -1;
    }();
    if (nameColumn >= 0 && model_.rows[row][nameColumn].isEmpty()) return;
    const bool on = !model_.marks[row];
    if (run(write_, markRowSql(member_), {}, {{":mark", on ? markValue() : 0}, {":key", model_.keys[row]}})) {
        model_.marks[row] = on;
        emit model_.dataChanged(model_.index(row, 0), model_.index(row, 0));
    }
}

// ---- export ----

void ReportPage::RzBmpButton4Click() {
    const QString suggested = inLanguage(member_.title) + QDateTime::currentDateTime().toString("yyyyMMddhhmmss");
    if (!model_.open) {
        say({"请先进行数据查询，然后再进行导出操作！", "Please query the data first, then export!"});
        return;
    }
    QString error;
    db::Query q(conn_);
    // Thousands of rows: a progress box while they are read.
    std::unique_ptr<QProgressDialog> progress;
    if (run(q, QString("SELECT COUNT(*) AS C FROM %1 WHERE %2 <> 0%3")
                   .arg(member_.table, member_.mark, where_.empty() ? QString() : " AND " + where_.sql()),
            where_) &&
        q.field("C").toInt() >= 1000) {
        progress = std::make_unique<QProgressDialog>(texts::InLanguage("正在导出…", "Exporting…"), QString(), 0,
                                                     q.field("C").toInt(), this);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
    }
    // The grid's columns by position: a look-up by name per cell is slow on
    // wide tables.
    QStringList fields;
    for (std::size_t c = 2; c < model_.columns.size(); ++c) fields << model_.columns[c].field;
    const int textColumn = member_.textField.isEmpty() ? -1 : static_cast<int>(fields.indexOf(member_.textField));
    if (!run(q, markedRowsSql(member_, where_, fields), where_, {}, &error)) {
        say({"导出失败：", "Export failed: "}, error);
        return;
    }
    std::vector<QStringList> rows;
    for (; !q.eof(); q.next()) {
        QStringList r;
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant v = q.value(c);
            const QString t = v.isNull() ? QString() : v.toString();
            r << (c == textColumn ? "'" + t : t);
        }
        rows.push_back(std::move(r));
        if (progress && rows.size() % 1000 == 0) progress->setValue(static_cast<int>(rows.size()));
    }
    q.close();
    progress.reset();
    if (rows.empty()) {
        say(member_.nothingMarked);
        return;
    }
    QString file = chooser()(this, suggested);
    if (file.isEmpty()) return;
    file = withCsvExtension(file);
    QStringList titles;
    for (std::size_t c = 2; c < model_.columns.size(); ++c)
        titles << (model_.columns[c].shownTitle.isEmpty() ? inLanguage(model_.columns[c].title)
                                                          : model_.columns[c].shownTitle);
    const QByteArray bytes = csvBytes(csvHeaders(titles, member_.trimHeaders), rows);
    if (!writeFileAtomically(file, bytes, &error)) {
        say({"导出失败：", "Export failed: "}, error);
        return;
    }
    QApplication::restoreOverrideCursor();
    say({"数据成功导出至：", "Data exported to: "}, file);
}

void ReportPage::setAreasEnabled(bool on) {
    for (QWidget* w : {TitleBar, TreePanel, GridArea}) w->setEnabled(on);
}

void ReportPage::RzBBtn_backClick() {
    if (back) back();
}

QString ReportPage::shownCell(int row, int column, int width) const {
    const QString t = model_.data(model_.index(row, column), Qt::DisplayRole).toString();
    const QFontMetrics fm(DBGridEh2->font());
    return fm.horizontalAdvance(t) > width - 10 ? fm.elidedText(t, Qt::ElideRight, width - 10) : t;
}

}  // namespace reports
