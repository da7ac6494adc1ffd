// Frozen columns over a real view and model: scrolled right, the first
// columns stay in sight and move with the grid (rows, heights, widths,
// hidden columns, reloads); selection, sort, clicks and marks made in the
// frozen part are the grid's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <functional>

#include "foundation/grid/FrozenColumns.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/apply.h"
#include "testing/widgetkit.h"

namespace {

bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 20000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

constexpr int kRows = 40, kColumns = 20, kFrozen = 3;

struct Fixture {
    QStandardItemModel model{kRows, kColumns};
    QTableView grid;
    QTableView* part = nullptr;

    explicit Fixture(bool sorting = false) {
        for (int r = 0; r < kRows; ++r) {
            auto* mark = new QStandardItem;
            mark->setCheckable(true);
            mark->setCheckState(Qt::Unchecked);
            model.setItem(r, 0, mark);
            // Column 1 runs backwards, so a sort by it turns the rows round.
            model.setItem(r, 1, new QStandardItem(QString("%1").arg(kRows - r, 3, 10, QChar('0'))));
            for (int c = 2; c < kColumns; ++c) model.setItem(r, c, new QStandardItem(QString("r%1c%2").arg(r).arg(c)));
        }
        grid.setModel(&model);
        grid.setSelectionBehavior(QAbstractItemView::SelectRows);
        grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid.verticalHeader()->hide();
        grid.verticalHeader()->setDefaultSectionSize(30);
        grid.horizontalHeader()->setFixedHeight(45);
        grid.setColumnWidth(0, 30);
        grid.setColumnWidth(1, 50);
        grid.setColumnWidth(2, 80);
        for (int c = kFrozen; c < kColumns; ++c) grid.setColumnWidth(c, 90);
        grid.setSortingEnabled(sorting);
        part = grid::freezeColumns(&grid, kFrozen);
        grid.resize(600, 400);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    int frozenWidth() const {
        int w = 0;
        for (int c = 0; c < kFrozen; ++c)
            if (!grid.isColumnHidden(c)) w += grid.columnWidth(c);
        return w;
    }
    // The row shown at the top of the part and of the grid's own rows.
    int partTopRow() const { return part->rowAt(1); }
    int gridTopRow() const { return grid.rowAt(1); }
    QPoint partCell(int row, int column) const { return part->visualRect(model.index(row, column)).center(); }
};

TEST(FrozenColumns, StayInSightScrolledRightAndMoveWithTheRows) {
    Fixture f;
    ASSERT_EQ(grid::frozenPart(&f.grid), f.part);
    ASSERT_TRUE(waitFor([&] { return f.part->isVisible() && f.part->width() == f.frozenWidth(); }));
    for (int c = 0; c < kColumns; ++c) EXPECT_EQ(f.part->isColumnHidden(c), c >= kFrozen) << c;
    EXPECT_EQ(f.part->geometry().left(), f.grid.viewport()->geometry().left());
    EXPECT_EQ(f.part->horizontalHeader()->height(), 45);
    EXPECT_EQ(f.part->geometry().bottom(), f.grid.viewport()->geometry().bottom());

    QScrollBar* across = f.grid.horizontalScrollBar();
    across->setValue(across->maximum());
    ASSERT_TRUE(waitFor([&] { return f.grid.columnAt(f.frozenWidth() + 5) > kFrozen; }));
    // The grid's own first columns have gone left; the part still shows them.
    EXPECT_LT(f.grid.visualRect(f.model.index(0, 1)).right(), 0);
    EXPECT_TRUE(f.part->isVisible());
    for (int c = 0; c < kFrozen; ++c)
        EXPECT_TRUE(f.part->viewport()->rect().contains(f.partCell(0, c))) << c;

    // Rows: the grid's scrolling moves the part, the wheel over the part the grid.
    f.grid.verticalScrollBar()->setValue(10);
    ASSERT_TRUE(waitFor([&] { return f.partTopRow() == 10; }));
    EXPECT_EQ(f.gridTopRow(), 10);
    testkit::turnWheelOver(f.part->viewport(), -2);
    ASSERT_TRUE(waitFor([&] { return f.gridTopRow() > 10; }));
    EXPECT_EQ(f.partTopRow(), f.gridTopRow());
    EXPECT_EQ(across->value(), across->maximum());

    // Row heights.
    f.grid.setRowHeight(12, 55);
    EXPECT_EQ(f.part->rowHeight(12), 55);
    f.grid.resizeRowToContents(13);
    EXPECT_EQ(f.part->rowHeight(13), f.grid.rowHeight(13));
}

TEST(FrozenColumns, FollowTheGridsWidthsHiddenColumnsReloadsAndTitles) {
    Fixture f;
    ASSERT_TRUE(waitFor([&] { return f.part->width() == f.frozenWidth(); }));
    f.grid.setColumnWidth(1, 130);
    EXPECT_EQ(f.part->columnWidth(1), 130);
    EXPECT_EQ(f.part->width(), 30 + 130 + 80);

    f.grid.setColumnHidden(2, true);
    EXPECT_TRUE(f.part->isColumnHidden(2));
    EXPECT_EQ(f.part->width(), 30 + 130);
    f.grid.setColumnHidden(2, false);
    EXPECT_FALSE(f.part->isColumnHidden(2));
    EXPECT_EQ(f.part->columnWidth(2), 80);
    EXPECT_EQ(f.part->width(), 30 + 130 + 80);

    // Widening a frozen title widens the grid's column.
    f.part->horizontalHeader()->resizeSection(2, 95);
    EXPECT_EQ(f.grid.columnWidth(2), 95);

    // A reload with more columns, and one rebuilt from its titles.
    f.model.setColumnCount(kColumns + 5);
    for (int c = 0; c < kColumns + 5; ++c) EXPECT_EQ(f.part->isColumnHidden(c), c >= kFrozen) << c;
    f.model.clear();
    f.model.setHorizontalHeaderLabels({"", "序号", "人员姓名", "参建单位", "班组名称"});
    f.model.setRowCount(3);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(f.part->isColumnHidden(c), c >= kFrozen) << c;
    ASSERT_TRUE(waitFor([&] { return f.part->width() == f.frozenWidth(); }));

    // Titles in another language: the grid's widened columns are the part's.
    const int language = texts::CurrentLanguage;
    texts::CurrentLanguage = 2;
    f.model.setHorizontalHeaderLabels({"", "No.", "A rather long person name title", "Unit", "Team"});
    texts::fitColumnTitles(&f.grid);
    texts::CurrentLanguage = language;
    EXPECT_GT(f.grid.columnWidth(2), 150);
    EXPECT_EQ(f.part->columnWidth(2), f.grid.columnWidth(2));
    EXPECT_EQ(f.part->model()->headerData(2, Qt::Horizontal).toString(), "A rather long person name title");
    ASSERT_TRUE(waitFor([&] { return f.part->width() == f.frozenWidth(); }));

    // No frozen columns: the part goes.
    grid::freezeColumns(&f.grid, 0);
    EXPECT_FALSE(f.part->isVisible());
    EXPECT_EQ(grid::frozenPart(&f.grid), nullptr);
}

TEST(FrozenColumns, SelectionClicksAndMarksInThePartAreTheGrids) {
    Fixture f;
    QScrollBar* across = f.grid.horizontalScrollBar();
    across->setValue(across->maximum());
    ASSERT_TRUE(waitFor([&] { return f.grid.columnAt(f.frozenWidth() + 5) > kFrozen; }));
    QSignalSpy clicks(&f.grid, &QTableView::clicked);
    QSignalSpy presses(&f.grid, &QTableView::pressed);

    QTest::mouseClick(f.part->viewport(), Qt::LeftButton, {}, f.partCell(2, 2));
    EXPECT_TRUE(f.grid.selectionModel()->isRowSelected(2, {}));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].value<QModelIndex>().row(), 2);
    EXPECT_EQ(clicks[0][0].value<QModelIndex>().column(), 2);
    EXPECT_EQ(presses.count(), 1);
    // The click does not scroll the grid back to its first columns.
    QApplication::processEvents();
    EXPECT_EQ(across->value(), across->maximum());

    // Selected in the grid: drawn selected in the part.
    f.grid.selectRow(5);
    EXPECT_TRUE(f.part->selectionModel()->isRowSelected(5, {}));
    EXPECT_FALSE(f.part->selectionModel()->isRowSelected(2, {}));

    // The mark column's box, clicked in the part, is the model's mark.
    QTest::mouseClick(f.part->viewport(), Qt::LeftButton, {}, f.partCell(7, 0));
    EXPECT_EQ(f.model.item(7, 0)->checkState(), Qt::Checked);
    QTest::mouseClick(f.part->viewport(), Qt::LeftButton, {}, f.partCell(7, 0));
    EXPECT_EQ(f.model.item(7, 0)->checkState(), Qt::Unchecked);
}

TEST(FrozenColumns, AFrozenTitleSortsAsTheGridsOwn) {
    Fixture f(true);
    ASSERT_TRUE(waitFor([&] { return f.part->isVisible(); }));
    QHeaderView* top = f.part->horizontalHeader();
    const QPoint title(top->sectionViewportPosition(1) + top->sectionSize(1) / 2, top->height() / 2);
    // Column 1 holds kRows at row 0 down to 1 at the last row.
    f.grid.sortByColumn(2, Qt::AscendingOrder);
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(f.grid.horizontalHeader()->sortIndicatorSection(), 1);
    const Qt::SortOrder first = f.grid.horizontalHeader()->sortIndicatorOrder();
    EXPECT_EQ(top->sortIndicatorSection(), 1);
    EXPECT_EQ(top->sortIndicatorOrder(), first);
    const QString lowest = QString("%1").arg(1, 3, 10, QChar('0'));
    const QString highest = QString("%1").arg(kRows, 3, 10, QChar('0'));
    EXPECT_EQ(f.model.item(0, 1)->text(), first == Qt::AscendingOrder ? lowest : highest);
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, title);
    EXPECT_NE(f.grid.horizontalHeader()->sortIndicatorOrder(), first);
    EXPECT_EQ(f.model.item(0, 1)->text(), first == Qt::AscendingOrder ? highest : lowest);
    // The grid's own title click turns the part's indicator.
    f.grid.sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(top->sortIndicatorSection(), 2);
    EXPECT_EQ(top->sortIndicatorOrder(), Qt::DescendingOrder);
}

}  // namespace
