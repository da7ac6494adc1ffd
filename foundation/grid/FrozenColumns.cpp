// The frozen part of a grid and what keeps it in step with the grid.
#include "foundation/grid/FrozenColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

namespace grid {

// Lays a second table view over the left edge of a grid, so that its first columns stay in sight
// while the grid scrolls sideways. Both views share one model and one selection model. refresh()
// brings everything into step; afterwards signals of the model, headers and scroll bars, together
// with the event filter, repeat just the steps they affect. syncing_ marks width changes made by
// this class, so that the two resize handlers do not answer each other.
FrozenColumns::FrozenColumns(QTableView* grid, int count)
    : QObject(grid), grid_(grid), gridWidget_(grid), part_(new QTableView(grid)), count_(qMax(0, count)) {
    setObjectName("frozenColumns");
    part_->setObjectName("frozenPart");
    part_->setFocusPolicy(Qt::NoFocus);
    part_->verticalHeader()->hide();
    part_->setFrameShape(QFrame::NoFrame);
    part_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    part_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    part_->horizontalHeader()->setStretchLastSection(false);
    // Above the grid's rows and header, below its scroll bars.
    grid_->viewport()->stackUnder(part_);

    QScrollBar* mine = part_->verticalScrollBar();
    QScrollBar* theirs = grid_->verticalScrollBar();
    // The two bars drive each other; this settles because a bar emits valueChanged only when its
    // value really changes.
    connect(mine, &QScrollBar::valueChanged, theirs, &QScrollBar::setValue);
    connect(theirs, &QScrollBar::valueChanged, mine, &QScrollBar::setValue);
    connect(theirs, &QScrollBar::rangeChanged, this, [this] { place(); });

    // The part's clicks are the grid's.
    connect(part_, &QTableView::pressed, grid_, &QTableView::pressed);
    connect(part_, &QTableView::clicked, grid_, &QTableView::clicked);
    connect(part_, &QTableView::doubleClicked, grid_, &QTableView::doubleClicked);
    connect(part_, &QTableView::activated, grid_, &QTableView::activated);
    connect(part_, &QTableView::entered, grid_, &QTableView::entered);
    QHeaderView* top = part_->horizontalHeader();
    connect(top, &QHeaderView::sectionResized, this, &FrozenColumns::partSectionResized);
    connect(top, &QHeaderView::sectionClicked, this, [this](int column) {
        // header_ is read at the time of the click, so a header that replaced the first one is
        // reached too.
        if (header_) emit header_->sectionClicked(column);
    });
    // A click on a frozen title turns the grid's sort indicator; the grid sorts.
    connect(top, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        if (header_) header_->setSortIndicator(column, order);
    });

    // The grid's events tell when to realign the part; those of the part's viewport serve
    // keepHorizontalScroll.
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    part_->viewport()->installEventFilter(this);
    refresh();
}

void FrozenColumns::setCount(int count) {
    // A negative count becomes 0, for which place() hides the part.
    count_ = qMax(0, count);
    refresh();
}

// Signals and events can still arrive while the grid is being destroyed. By then it is no longer a
// QTableView, the cast gives null and the callers leave before using it.
bool FrozenColumns::gridAlive() const {
    // Virtual calls during a destructor reach that destructor's class.
    return qobject_cast<QTableView*>(gridWidget_) != nullptr;
}

void FrozenColumns::refresh() {
    if (!gridAlive()) return;
    // The order matters: copyLook reads the headers that bind stores, layoutColumns needs its
    // model, and place comes last to position the finished part.
    bind();
    copyLook();
    layoutColumns();
    copyRowHeights();
    place();
}

// Can be called at any time: each block acts only when the grid's model, selection model or header
// has been exchanged. Old connections are cut first, so no handler runs twice for one signal.
void FrozenColumns::bind() {
    if (model_ != grid_->model()) {
        for (const QMetaObject::Connection& c : modelLinks_) disconnect(c);
        modelLinks_.clear();
        model_ = grid_->model();
        part_->setModel(model_);
        if (model_) {
            auto again = [this] {
                layoutColumns();
                copyRowHeights();
                place();
            };
            modelLinks_ << connect(model_, &QAbstractItemModel::modelReset, this, again)
                        << connect(model_, &QAbstractItemModel::layoutChanged, this, again)
                        << connect(model_, &QAbstractItemModel::columnsInserted, this, again)
                        << connect(model_, &QAbstractItemModel::columnsRemoved, this, again)
                        << connect(model_, &QAbstractItemModel::rowsInserted, this, again);
        }
        // setModel has just given the part a selection model of its own; clearing this makes the
        // next block install the grid's again.
        selection_ = nullptr;
    }
    if (model_ && selection_ != grid_->selectionModel()) {
        // Fetched before the exchange, because setSelectionModel does not delete the model it
        // replaces. Only one that the part itself owns is deleted below.
        QItemSelectionModel* own = part_->selectionModel();
        selection_ = grid_->selectionModel();
        part_->setSelectionModel(selection_);
        if (own && own != selection_ && own->parent() == part_) own->deleteLater();
    }
    if (header_ != grid_->horizontalHeader() || rows_ != grid_->verticalHeader()) {
        for (const QMetaObject::Connection& c : headerLinks_) disconnect(c);
        headerLinks_.clear();
        header_ = grid_->horizontalHeader();
        rows_ = grid_->verticalHeader();
        headerLinks_ << connect(header_, &QHeaderView::sectionResized, this, &FrozenColumns::mainSectionResized)
                     << connect(header_, &QHeaderView::geometriesChanged, this, [this] { place(); })
                     << connect(header_, &QHeaderView::sortIndicatorChanged, part_->horizontalHeader(),
                                &QHeaderView::setSortIndicator)
                     << connect(rows_, &QHeaderView::sectionResized, this,
                                [this](int row, int, int size) {
                                    if (gridAlive()) part_->setRowHeight(row, size);
                                });
        // A header made after the part would lie over it.
        part_->raise();
    }
}

// Needs header_ and rows_, so bind must have run before.
void FrozenColumns::copyLook() {
    part_->setSelectionBehavior(grid_->selectionBehavior());
    part_->setSelectionMode(grid_->selectionMode());
    part_->setEditTriggers(grid_->editTriggers());
    part_->setShowGrid(grid_->showGrid());
    part_->setGridStyle(grid_->gridStyle());
    part_->setWordWrap(grid_->wordWrap());
    part_->setTextElideMode(grid_->textElideMode());
    part_->setAlternatingRowColors(grid_->alternatingRowColors());
    part_->setIconSize(grid_->iconSize());
    part_->setVerticalScrollMode(grid_->verticalScrollMode());
    part_->setItemDelegate(grid_->itemDelegate());
    // A column without a delegate of its own gives null, which also removes one set here earlier.
    for (int c = 0; c < count_; ++c) part_->setItemDelegateForColumn(c, grid_->itemDelegateForColumn(c));
    QHeaderView* top = part_->horizontalHeader();
    top->setFont(header_->font());
    top->setDefaultAlignment(header_->defaultAlignment());
    top->setHighlightSections(header_->highlightSections());
    top->setSectionsClickable(header_->sectionsClickable());
    top->setSortIndicatorShown(header_->isSortIndicatorShown());
    top->setSortIndicator(header_->sortIndicatorSection(), header_->sortIndicatorOrder());
    top->setVisible(!header_->isHidden());
    QHeaderView* side = part_->verticalHeader();
    // With equal default heights, copyRowHeights has to change only the rows that differ.
    side->setMinimumSectionSize(rows_->minimumSectionSize());
    side->setDefaultSectionSize(rows_->defaultSectionSize());
}

void FrozenColumns::layoutColumns() {
    if (!model_ || !gridAlive()) return;
    // Setting widths makes the part's header emit sectionResized; without the flag
    // partSectionResized would write those widths back to the grid.
    syncing_ = true;
    const int columns = model_->columnCount();
    for (int c = 0; c < columns; ++c) {
        // A column of width 0 is one the page keeps out of sight.
        const int w = c < count_ && !grid_->isColumnHidden(c) ? grid_->columnWidth(c) : 0;
        // With count 2 and five columns, columns 0 and 1 take the grid's widths and 2 to 4 are
        // hidden. All columns are visited, since a changed count or model can reveal or hide any
        // of them.
        part_->setColumnHidden(c, w == 0);
        if (w > 0) part_->setColumnWidth(c, w);
    }
    syncing_ = false;
}

void FrozenColumns::copyRowHeights() {
    if (!model_ || !gridAlive()) return;
    // Visits every row of the model, but sets a height only where the two views differ.
    const int rows = model_->rowCount();
    for (int r = 0; r < rows; ++r)
        if (part_->rowHeight(r) != grid_->rowHeight(r)) part_->setRowHeight(r, grid_->rowHeight(r));
}

void FrozenColumns::place() {
    if (!gridAlive()) return;
    if (!model_ || count_ == 0) {
        part_->hide();
        return;
    }
    if (header_ != grid_->horizontalHeader() || rows_ != grid_->verticalHeader()) {
        // Exchanging a header on the grid emits no signal, so the exchange is also noticed here,
        // before header_ is used below.
        bind();
        copyLook();
        layoutColumns();
    }
    const QRect rows = grid_->viewport()->geometry();
    int width = 0;
    // The count may exceed the model's columns: count 3 with two columns adds up columns 0 and 1
    // only.
    for (int c = 0; c < qMin(count_, model_->columnCount()); ++c)
        if (!grid_->isColumnHidden(c)) width += grid_->columnWidth(c);
    // Frozen columns of 120 and 200 in a viewport 250 wide give 250, which keeps the part off the
    // vertical scroll bar.
    width = qMin(width, rows.width());
    const int top = grid_->frameWidth();
    // The part starts at the grid's frame, its header filling the space above the rows. With a
    // frame of 1 and a viewport from 25 to 224, the header is 24 high and the part 224 + 1 - 1 =
    // 224, which is 24 plus 200 for the rows.
    if (!header_->isHidden()) part_->horizontalHeader()->setFixedHeight(rows.top() - top);
    part_->setGeometry(rows.left(), top, width, rows.bottom() + 1 - top);
    part_->setVisible(width > 0);
    // Comes after the geometry, because a new size can change the bar's range and limit its value.
    part_->verticalScrollBar()->setValue(grid_->verticalScrollBar()->value());
}

// Handles a width change in the grid; columns beyond the frozen ones do not concern the part. The
// widths are read afresh, so the signal's sizes are not needed.
void FrozenColumns::mainSectionResized(int column, int, int) {
    if (syncing_ || column >= count_ || !gridAlive()) return;
    layoutColumns();
    place();
}

// Hiding a column reports size 0; passing that on would collapse the column in the grid.
void FrozenColumns::partSectionResized(int column, int, int size) {
    // The operator widening a frozen title widens the grid's column.
    if (syncing_ || column >= count_ || size <= 0 || !gridAlive()) return;
    // Keeps mainSectionResized from laying out the part again while its own header is being
    // dragged.
    syncing_ = true;
    grid_->setColumnWidth(column, size);
    syncing_ = false;
    place();
}

// A grid with auto scroll already off is left alone, as the timer would otherwise switch it on.
// This also covers a further mouse event that comes before the timer has fired.
void FrozenColumns::keepHorizontalScroll() {
    // A click on a frozen cell makes it current; the grid would scroll back
    // left to bring that cell into view, though it is in view already.
    if (!grid_->hasAutoScroll()) return;
    grid_->setAutoScroll(false);
    // Runs once control is back in the event loop, after the click has been handled. With the grid
    // as context, the call is dropped if the grid is gone by then.
    QTimer::singleShot(0, grid_, [g = grid_] { g->setAutoScroll(true); });
}

// Observes only: it returns false throughout, so the events go on to their widgets.
bool FrozenColumns::eventFilter(QObject* o, QEvent* e) {
    if (o == part_->viewport()) {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseButtonRelease: keepHorizontalScroll(); break;
            default: break;
        }
        return false;
    }
    if (!gridAlive()) return false;
    switch (e->type()) {
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            bind();
            // A new size does not change the look, so the copying is spared while resizing.
            if (o == grid_ && e->type() != QEvent::Resize) copyLook();
            place();
            break;
        default: break;
    }
    return false;
}

QTableView* freezeColumns(QTableView* grid, int count) {
    // The helper is a direct child of the grid, so a repeated call finds it and changes its count
    // instead of adding a second part. The grid also deletes it.
    if (auto* f = grid->findChild<FrozenColumns*>(QString(), Qt::FindDirectChildrenOnly)) {
        f->setCount(count);
        return f->part();
    }
    return (new FrozenColumns(grid, count))->part();
}

QTableView* frozenPart(const QTableView* grid) {
    auto* f = grid->findChild<FrozenColumns*>(QString(), Qt::FindDirectChildrenOnly);
    // After the count was set to 0 the helper still exists, but callers get null as if nothing
    // were frozen.
    return f && f->count() > 0 ? f->part() : nullptr;
}

}  // namespace grid
