// The paged record grid's widgets and their operations.
#include "foundation/grid/PagedGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/texts/texts.h"
#include "foundation/ui/apply.h"
#include "foundation/ui/msgbox.h"

namespace grid {

namespace {
// Shows one page of a member table at a time, with paging, marking and export reading. list() sets
// the filter and the bar figures and reads page 1; movePage() sets the bar and then has loadPage()
// fill the model, whose outermost rows serve as starting points for the next step in either
// direction. Marks live in the database: a page or select-all mark is written there and the page
// read again, a single click patches the model after its write. Large tables may be counted on a
// worker thread, and a serial number ties each result to its listing.
FileChooser& chooser() {
    static FileChooser c = [](QWidget* parent, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, QString(), suggested,
                                            texts::InLanguage("CSV格式文档", "CSV document") + " (*.csv)");
    };
    return c;
}

// The page list's entries "1" to the page count, or the single "0", made
// when shown: a million rows at 10 a page would otherwise fill 100,000
// entries at every listing.
class PageNumbers : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // A model reset announces that every entry may have changed, so showCount() selects the
    // current entry again after this call.
    void setPages(int pages) {
        beginResetModel();
        pages_ = pages;
        endResetModel();
    }
    // At least one row is reported, so index 0 exists even with no pages. A valid parent gets 0
    // because a flat list has no children.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : qMax(1, pages_);
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        return pages_ < 1 ? QString("0") : QString::number(i.row() + 1);
    }

private:
    int pages_ = 0;
};

// Cuts a value wider than its cell with "..." (whole characters only).
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Works on the option's copy of the text, so the model keeps the full value. A cell 70 pixels
    // wide leaves 60 for text; the elide mode is switched off at the end so that the style does
    // not cut the text a second time.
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

// The chooser is a function-local static, so a replacement holds for every grid in the process.
void setFileChooser(FileChooser c) { chooser() = std::move(c); }
QString chooseExportFile(QWidget* parent, const QString& suggested) { return chooser()(parent, suggested); }

// Column 0 answers only the check state, which leaves it without text or row colour. Column 1
// counts from 1 within the page, not within the whole listing.
QVariant GridModel::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || i.row() >= rowCount()) return {};
    const int r = i.row(), c = i.column();
    if (c == 0) return role == Qt::CheckStateRole ? QVariant(marks[r] ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role == Qt::BackgroundRole) return QColor((r + 1) % 2 ? 0xFAFAFA : 0xFFFFF7);
    if (role != Qt::DisplayRole) return {};
    if (c == 1) return r + 1;
    return rows[r][c];
}

QString GridModel::title(int column) const {
    const Column& c = columns[column];
    return c.shownTitle.isEmpty() ? inLanguage(c.title) : c.shownTitle;
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section >= columnCount()) return {};
    // A title written with a run of blanks (" 假日加班    天数") stands on two
    // lines, broken there.
    static const QRegularExpression blanks(" {2,}");
    const QString t = title(section);
    // The pattern is tested on the trimmed title, so blanks at the ends alone cause no break. The
    // example above becomes "假日加班" over "天数", while a title with single blanks is returned
    // untouched.
    const QString trimmed = t.trimmed();
    return trimmed.contains(blanks) ? QString(trimmed).replace(blanks, "\n") : t;
}

// Copies every row out of a query the caller has already opened. rows, keys, marks and orderValues
// are filled in step and share one row index, which toggleRow() and loadPage() rely on.
void GridModel::reload(db::Query& q, const QString& markColumn, const QString& keyColumn,
                       const std::vector<OrderTerm>& order) {
    beginResetModel();
    rows.clear();
    keys.clear();
    marks.clear();
    orderValues.clear();
    for (q.first(); !q.eof(); q.next()) {
        // Sized to all columns although 0 and 1 stay empty, so that a text is found under its grid
        // column number without an offset.
        std::vector<QString> r(columns.size());
        for (std::size_t c = 2; c < columns.size(); ++c) {
            const QString stored = q.fieldText(columns[c].field);
            r[c] = shownText ? shownText(static_cast<int>(c), stored) : stored;
        }
        rows.push_back(std::move(r));
        marks.push_back(q.fieldInt(markColumn) != 0);
        keys.push_back(q.field(keyColumn));
        std::vector<QVariant> o;
        // Raw values, not shown texts: seekPageSql() compares them with the stored columns, and
        // they must come in the order of its terms.
        for (const OrderTerm& t : order) o.push_back(q.field(t.column));
        orderValues.push_back(std::move(o));
    }
    // Open means that a page was loaded, even one with no rows.
    open = true;
    endResetModel();
}

void GridModel::clear() {
    beginResetModel();
    rows.clear();
    keys.clear();
    marks.clear();
    orderValues.clear();
    open = false;
    endResetModel();
}

// order_ comes from the same orderTerms() that seekPageSql() uses, so the values kept for each row
// match its terms one for one. Reading pages, writing marks and counting each have their own query
// object, because run() closes the one it is given before using it again.
PagedGrid::PagedGrid(db::Connection& c, const Member& m, std::vector<Column> columns, BarOrder order,
                     QWidget* parent)
    : QWidget(parent), conn_(c), member_(m), order_(orderTerms(m)), page_(c), write_(c), general_(c) {
    model_.columns = std::move(columns);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    view = new QTableView;
    view->setModel(&model_);
    view->setItemDelegate(new CellDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(30);
    view->horizontalHeader()->setFixedHeight(35);
    QFont f("微软雅黑");
    f.setPixelSize(12);
    view->setFont(f);
    QFont hf = f;
    hf.setBold(true);
    view->horizontalHeader()->setFont(hf);
    for (std::size_t i = 0; i < model_.columns.size(); ++i) {
        view->setColumnWidth(static_cast<int>(i), model_.columns[i].width);
        view->setColumnHidden(static_cast<int>(i), model_.columns[i].hidden);
    }
    texts::fitColumnTitles(view);
    top->addWidget(view, 1);

    pageCheck = new QCheckBox(texts::InLanguage("本页", "This page"));
    allButton = new QPushButton(texts::InLanguage("全选", "Select all"));
    allCheck = new QCheckBox(texts::InLanguage("全选", "Select all"));
    allCheck->hide();

    auto* paging = new QHBoxLayout;
    barStart = new QHBoxLayout;
    paging->addLayout(barStart);
    recordLabel = new QLabel;
    recordLabel->setMinimumWidth(120);
    firstButton = new QPushButton("|<");
    upButton = new QPushButton("<");
    nextButton = new QPushButton(">");
    lastButton = new QPushButton(">|");
    pageList = new QComboBox;
    pageList->setModel(new PageNumbers(pageList));
    // A list drop-down of 20 entries: the popup form would lay out every page.
    pageList->setStyleSheet("QComboBox { combobox-popup: 0; }");
    pageList->setMaxVisibleItems(20);
    // With uniform sizes the list view measures one entry instead of all of them, which matters
    // with many thousands of pages.
    static_cast<QListView*>(pageList->view())->setUniformItemSizes(true);
    // The width follows the minimum length of 3 characters set below, so the box does not measure
    // its entries either.
    pageList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    pageList->setMinimumContentsLength(3);
    pagesLabel = new QLabel;
    // The bar keeps its places whatever the number of pages.
    pagesLabel->setMinimumWidth(pagesLabel->fontMetrics().horizontalAdvance(
                                    texts::InLanguage("共%1页", "%1 pages").arg(99999)) + 4);
    pagesLabel->setAlignment(Qt::AlignCenter);
    pageSizeList = new QComboBox;
    for (const char* n : {"10", "15", "25", "50"})
        pageSizeList->addItem(texts::InLanguage("%1条/页", "%1 rows/page").arg(n));
    if (order == BarOrder::ListBetween) {
        paging->addWidget(recordLabel);
        paging->addStretch();
        for (QWidget* w : std::initializer_list<QWidget*>{firstButton, upButton, pageList, nextButton, lastButton,
                                                          pagesLabel, pageSizeList})
            paging->addWidget(w);
    } else {
        paging->addStretch();
        for (QWidget* w : std::initializer_list<QWidget*>{recordLabel, firstButton, upButton, nextButton, lastButton,
                                                          pageList, pagesLabel, pageSizeList})
            paging->addWidget(w);
    }
    top->addLayout(paging);

    // Figures for zero rows at 10 a page fill the labels until the first listing; the navigation,
    // marks and table stay disabled until then.
    bar_ = CountQY_1_ShowData(0, 10);
    recordLabel->setText(bar_.recordsLabel);
    pagesLabel->setText(bar_.pagesLabel);
    pageList->setEnabled(false);
    for (QPushButton* b : {firstButton, upButton, nextButton, lastButton}) b->setEnabled(false);
    pageCheck->setEnabled(false);
    allButton->setEnabled(false);
    view->setEnabled(false);
    view->setStyleSheet("QTableView::item:selected { background: #F0F0FF; color: black; }");

    connect(allButton, &QPushButton::clicked, this, &PagedGrid::allButtonClick);
    // clicked fires only for the user's own click, not for setChecked(). Code that changes the box
    // and wants the marks written calls pageCheckClick() itself, as movePage() does.
    connect(pageCheck, &QCheckBox::clicked, this, [this] { pageCheckClick(); });
    connect(firstButton, &QPushButton::clicked, this, &PagedGrid::first);
    connect(upButton, &QPushButton::clicked, this, &PagedGrid::up);
    connect(nextButton, &QPushButton::clicked, this, &PagedGrid::next);
    connect(lastButton, &QPushButton::clicked, this, &PagedGrid::last);
    // activated likewise comes only from a choice by the user, so setCurrentIndex() in showCount()
    // and movePage() does not load a page.
    connect(pageList, &QComboBox::activated, this, [this] { pageChange(); });
    connect(pageSizeList, &QComboBox::activated, this, [this] {
        // Tested at each change, so the handler may be set at any time after construction. It
        // replaces the default relisting rather than adding to it.
        if (onPageSize)
            onPageSize();
        else
            pageSizeChange();
    });
    connect(view, &QTableView::clicked, this, [this](const QModelIndex& i) { toggleRow(i.row()); });
}

// The engine's own number for a set flag. Reading tests only for nonzero, both in the model and in
// the export statement.
int PagedGrid::markValue() const { return db::flagValue(conn_.engine(), true).toInt(); }
// Takes the first two characters, "25" from "25条/页" or "25 rows/page". Every offered size must
// therefore have two digits: "100条/页" would read as 10.
int PagedGrid::pageSize() const { return pageSizeList->currentText().left(2).toInt(); }
// Counts from 0. The combo box reports -1 when nothing is selected, which is taken as the first
// page.
int PagedGrid::currentPage() const { return qMax(0, pageList->currentIndex()); }

// 23 rows at 10 a page give 10, 10 and 3. With 20 rows the remainder is 0, which means a full last
// page and not an empty one.
int PagedGrid::rowsOnPage(int page) const {
    return page == bar_.pages - 1 && bar_.lastPageRows > 0 ? bar_.lastPageRows : bar_.pageSize;
}

// Puts the bar on page 1 of a listing of `count` rows without reading any row. Later statements
// use bar_.pageSize, fixed here, so page numbers and offsets agree until the next call.
void PagedGrid::showCount(int count) {
    bar_ = CountQY_1_ShowData(count, pageSize());
    view->setVerticalScrollBarPolicy(bar_.pageSize < 11 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    pagesLabel->setText(bar_.pagesLabel);
    recordLabel->setText(bar_.recordsLabel);
    // The entries must be in place before the index is set, since the reset discards the
    // selection.
    static_cast<PageNumbers*>(pageList->model())->setPages(bar_.pages);
    pageList->setCurrentIndex(0);
    pageList->setEnabled(true);
    firstButton->setEnabled(false);
    upButton->setEnabled(false);
    nextButton->setEnabled(bar_.next);
    lastButton->setEnabled(bar_.last);
}

void PagedGrid::loadPage(int page, Way way) {
    // Next and previous seek from the shown rows where the engine pages by
    // LIMIT; the page list and first/last take the offset form.
    if (way != Way::Offset && conn_.engine() != db::Engine::SqlServer && model_.open && model_.rowCount() > 0 &&
        shownPage_ == page + (way == Way::After ? -1 : 1)) {
        // Going forward starts after the last shown row, going back before the first. From page 4,
        // page 5 passes the test above because 5 - 1 = 4; next() on the last page asks for the
        // page already shown, fails the test and takes the offset form.
        const auto& boundary = way == Way::After ? model_.orderValues.back() : model_.orderValues.front();
        std::vector<std::pair<QString, QVariant>> binds;
        const QString sql = seekPageSql(member_, where_, way == Way::After, bar_.pageSize, boundary, &binds);
        // An empty statement means that no seek could be built from this boundary; the offset form
        // below then reads the page.
        if (!sql.isEmpty()) {
            if (!run(page_, sql, where_, binds)) return;
            model_.reload(page_, member_.mark, member_.key, order_);
            shownPage_ = page;
            return;
        }
    }
    if (!run(page_, pageSql(conn_.engine(), member_, where_, page, bar_.pageSize, rowsOnPage(page), bar_.count),
             where_))
        return;
    model_.reload(page_, member_.mark, member_.key, order_);
    // Set only after a successful read, so it keeps naming the page whose rows the model holds.
    shownPage_ = page;
}

void PagedGrid::reloadPage() {
    if (model_.open) loadPage(currentPage());
}

bool PagedGrid::query(const Where& w, QString* error, bool clearMarks) { return list(w, clearMarks, error); }

// Passes where_ itself as the new filter, so the assignment in list() is then a self-assignment
// that changes nothing.
bool PagedGrid::pageSizeChange(QString* error) { return list(where_, false, error); }

// Runs in a fixed order: clear marks, count, take over the filter, set the bar, read page 1,
// enable the controls. A failed count returns before where_ or the bar changes.
bool PagedGrid::list(const Where& w, bool clearMarks, QString* error) {
    if (clearMarks && !run(write_, clearMarksSql(member_), {}, {}, error)) return false;
    // Covers the whole table whatever the filter, and is negative when unknown, which leads to the
    // plain count. At the default threshold an estimate of 250000 can go to the thread and 99999
    // cannot.
    const int estimate = estimatedRows(conn_, member_.table);
    const bool ahead = estimate >= 0 && estimate >= countAheadRows() && db::hasSharedSpec();
    int count = 0;
    if (!ahead) {
        if (!run(general_, countSql(member_, w), w, {}, error)) return false;
        count = general_.eof() ? 0 : general_.field("C").toInt();
        general_.close();
    }
    where_ = w;
    if (ahead) {
        startCount(w);  // runs on the server while page 1 is read
        // The zero is provisional, but the call also fixes bar_.pageSize, which the statement for
        // page 1 needs.
        showCount(0);
    } else {
        ++countSerial_;  // a count still under way for an earlier listing is stale
        counting_ = false;
        showCount(count);
    }
    // Asks for a full page because the count may still be unknown; at offset 0 neither the total
    // nor the real number of rows is needed.
    if (!run(page_, pageSql(conn_.engine(), member_, where_, 0, bar_.pageSize, bar_.pageSize), where_, {}, error)) {
        // Withdraws a count that may be running for this listing, so its result is ignored when it
        // arrives.
        ++countSerial_;
        counting_ = false;
        return false;
    }
    model_.reload(page_, member_.mark, member_.key, order_);
    shownPage_ = 0;
    listed_ = true;
    pageCheck->setEnabled(true);
    // While this is set pageCheckClick() returns at once, so changing the box cannot write marks.
    syncing_ = true;
    pageCheck->setChecked(!clearMarks && allState_);  // a new size keeps the marks and select-all
    syncing_ = false;
    allButton->setEnabled(true);
    setAllButtonLook(!clearMarks && allState_);
    view->setEnabled(model_.rowCount() > 0);
    if (model_.rowCount() > 0) view->setFocus();
    // Last on purpose: the figures from showCount(0) and the controls enabled above would
    // otherwise overwrite the waiting state.
    if (counting_) setBarWaiting(true);
    return true;
}

namespace {
std::atomic<int> g_countAhead{100000};
}  // namespace

int PagedGrid::countAheadRows() { return g_countAhead.load(); }
void PagedGrid::setCountAheadRows(int rows) { g_countAhead.store(rows); }

// The counting thread uses this object, so it has to end first; destroying a joinable std::thread
// would also terminate the program. A result still queued is dropped by Qt together with the
// object.
PagedGrid::~PagedGrid() { finishCounter(); }

// Blocks until the thread's function has returned. After a join the thread is no longer joinable,
// so repeated calls do nothing.
void PagedGrid::finishCounter() {
    if (counter_.joinable()) counter_.join();
}

void PagedGrid::startCount(const Where& w) {
    // Assigning to a thread that is still joinable would terminate the program, so a new count
    // waits for the earlier one.
    finishCounter();
    const unsigned serial = ++countSerial_;
    counting_ = true;
    // The statement and the filter are copied into the lambda, so the UI thread may change where_
    // during the count. -1 stands for no connection, a failed statement or no row.
    counter_ = std::thread([this, sql = countSql(member_, w), w, serial] {
        int count = -1;
        if (db::Connection* c = db::threadConnection("grid-count")) {
            db::Query q(*c);
            if (run(q, sql, w) && !q.eof()) count = q.field("C").toInt();
        }
        // Queued, so that countArrived() runs in the event loop of the grid's own thread, where
        // widgets may be touched.
        QMetaObject::invokeMethod(this, [this, serial, count] { countArrived(serial, count); },
                                  Qt::QueuedConnection);
    });
}

void PagedGrid::countArrived(unsigned serial, int count) {
    // A result with serial 3 is dropped once a listing with serial 4 has begun.
    if (serial != countSerial_ || !counting_) return;  // a later listing took over
    finishCounter();
    counting_ = false;
    if (count < 0) {  // the thread had no count: counted here, as without it
        QString error;
        if (run(general_, countSql(member_, where_), where_, {}, &error)) {
            count = general_.eof() ? 0 : general_.field("C").toInt();
            general_.close();
        } else {
            app::ShowMessageBoxEx(texts::InLanguage("统计记录数失败：", "Counting the rows failed: ") + error,
                                  texts::CurrentLanguage);
        }
    }
    // Going back to page 1 loses nothing: until now the page list held a single entry, so page 1
    // is still the one shown.
    showCount(count < 0 ? 0 : count);
    setBarWaiting(false);
}

// Switching the waiting off restores only the mark controls, so showCount() has to run first. The
// page-size list stays usable, as a new size starts a new listing.
void PagedGrid::setBarWaiting(bool waiting) {
    if (waiting) {  // else showCount has set the paging controls
        recordLabel->setText(texts::InLanguage("共%1条", "%1 rows").arg(QString::fromUtf8("…")));
        pagesLabel->setText(texts::InLanguage("共%1页", "%1 pages").arg(QString::fromUtf8("…")));
        for (QWidget* w : std::initializer_list<QWidget*>{firstButton, upButton, nextButton, lastButton, pageList})
            w->setEnabled(false);
    }
    pageCheck->setEnabled(!waiting);
    allButton->setEnabled(!waiting);
}

// Tests that a listing has ever succeeded, not that rows are present; an empty listing passes.
bool PagedGrid::requireOpen() {
    if (listed_) return true;
    app::ShowMessageBoxEx(texts::InLanguage("请先进行数据查询！", "Please query the data first!"),
                          texts::CurrentLanguage);
    return false;
}

void PagedGrid::pageChange() {
    if (!requireOpen()) return;
    movePage(currentPage(), Way::Offset);
}

void PagedGrid::movePage(int k, Way way) {
    pageList->setCurrentIndex(k);
    // Recomputes the arrow flags for page k in bar_, which the four lines below copy to the
    // buttons.
    pageButtons(bar_, k);
    firstButton->setEnabled(bar_.first);
    upButton->setEnabled(bar_.up);
    nextButton->setEnabled(bar_.next);
    lastButton->setEnabled(bar_.last);
    loadPage(k, way);
    // The page check returns to the select-all state on each move, and that state is written to
    // the new page. Tick page 1 with select-all off and go on: the box is unticked and the marks
    // of page 2 are set to 0.
    if (pageCheck->isChecked() != allState_) {
        pageCheck->setChecked(allState_);
        pageCheckClick();
    }
}

void PagedGrid::first() {
    if (requireOpen()) movePage(0, Way::Offset);
}
void PagedGrid::up() {
    if (requireOpen()) movePage(qMax(0, currentPage() - 1), Way::Before);
}
void PagedGrid::next() {
    // The list has at least one entry even for zero pages, so the upper bound is never below 0.
    if (requireOpen()) movePage(qMin(pageList->count() - 1, currentPage() + 1), Way::After);
}
void PagedGrid::last() {
    if (requireOpen()) movePage(pageList->count() - 1, Way::Offset);
}

void PagedGrid::pageCheckClick() {
    if (syncing_ || !model_.open) return;
    const int v = pageCheck->isChecked() ? markValue() : 0;
    const int k = currentPage();
    // The same page, size, row count and total as for reading the page, so that the statement
    // picks the keys of the shown rows. The reload afterwards takes the check boxes from what the
    // table holds.
    run(write_, markPageSql(conn_.engine(), member_, where_, k, bar_.pageSize, rowsOnPage(k), bar_.count), where_,
        {{":mark", v}});
    loadPage(k);
}

// Writes every row under the filter, not just the page, and keeps the state for later moves.
// allButtonClick() has already set the page check to the same state, so the move in pageChange()
// does not write the page a second time.
void PagedGrid::allCheckClick() {
    if (!model_.open) return;
    allState_ = allCheck->isChecked();
    run(write_, markAllSql(member_, where_), where_, {{":mark", allState_ ? markValue() : 0}});
    pageChange();
}

void PagedGrid::setAllButtonLook(bool ticked) {
    allButton->setText(ticked ? texts::InLanguage("✔ 全选", "✔ Select all") : texts::InLanguage("全选", "Select all"));
}

void PagedGrid::allButtonClick() {
    const bool on = !allCheck->isChecked();
    setAllButtonLook(on);
    // setChecked() emits no clicked signal, hence the direct call to allCheckClick() at the end.
    allCheck->setChecked(on);
    syncing_ = true;
    pageCheck->setChecked(on);
    syncing_ = false;
    allCheckClick();
}

void PagedGrid::toggleRow(int row) {
    if (!model_.open || row < 0 || row >= model_.rowCount()) return;
    const int nameColumn = [&] {
        for (std::size_t c = 2; c < model_.columns.size(); ++c)
            if (model_.columns[c].field.compare(member_.name, Qt::CaseInsensitive) == 0) return static_cast<int>(c);
        return -1;
    }();
    // A row whose name field is empty cannot be marked. Without a column for that field the index
    // is -1 and the test does not apply.
    if (nameColumn >= 0 && model_.rows[row][nameColumn].isEmpty()) return;
    const bool on = !model_.marks[row];
    // The model changes only after the database took the mark, and only the check box cell is
    // announced as changed.
    if (run(write_, markRowSql(member_), {}, {{":mark", on ? markValue() : 0}, {":key", model_.keys[row]}})) {
        model_.marks[row] = on;
        emit model_.dataChanged(model_.index(row, 0), model_.index(row, 0));
    }
}

// Starts at column 2 like the field list in markedRows(), so titles and exported cells line up.
QStringList PagedGrid::dataTitles() const {
    QStringList titles;
    for (int c = 2; c < model_.columnCount(); ++c) titles << model_.title(c);
    return titles;
}

// Appends to `rows` without emptying it first. The query object is local, so the grid's own
// queries are left alone, and cells hold the stored values without the model's shownText.
bool PagedGrid::markedRows(std::vector<QStringList>* rows, QString* error,
                           const std::function<void(int rows)>& progress) {
    db::Query q(conn_);
    // The grid's columns by position: a look-up by name per cell is slow on
    // wide tables.
    QStringList fields;
    for (std::size_t c = 2; c < model_.columns.size(); ++c) fields << model_.columns[c].field;
    const int textColumn = member_.textField.isEmpty() ? -1 : static_cast<int>(fields.indexOf(member_.textField));
    if (!run(q, markedRowsSql(member_, where_, fields), where_, {}, error)) return false;
    for (; !q.eof(); q.next()) {
        QStringList r;
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant v = q.value(c);
            const QString t = v.isNull() ? QString() : v.toString();
            // The text field gets a leading apostrophe, so 007 is exported as '007; NULL becomes
            // an empty text.
            r << (c == textColumn ? "'" + t : t);
        }
        rows->push_back(std::move(r));
        if (progress && rows->size() % 1000 == 0) progress(static_cast<int>(rows->size()));
    }
    return true;
}

}  // namespace grid
