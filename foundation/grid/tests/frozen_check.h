// Page tests of frozen columns: the shown grid scrolled right to its end,
// with its first `frozen` columns still in sight in the frozen part.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <functional>

#include "foundation/grid/FrozenColumns.h"

namespace frozen_check {

inline bool pumpUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The frozen part of the shown `grid` after scrolling it right to its end
// (null, with failures added, when it does not keep the columns in sight).
// `row` is a row whose frozen cells are checked.
inline QTableView* scrolledRight(QTableView* grid, int frozen, int row = 0) {
    QTableView* part = grid::frozenPart(grid);
    EXPECT_NE(part, nullptr) << "no frozen columns";
    if (!part) return nullptr;
    QAbstractItemModel* m = grid->model();
    int width = 0;
    for (int c = 0; c < m->columnCount(); ++c) {
        EXPECT_EQ(part->isColumnHidden(c), c >= frozen || grid->isColumnHidden(c)) << "column " << c;
        if (c < frozen && !grid->isColumnHidden(c)) width += grid->columnWidth(c);
    }
    QScrollBar* across = grid->horizontalScrollBar();
    EXPECT_TRUE(pumpUntil([&] { return across->maximum() > 0; })) << "the grid is not wider than its view";
    across->setValue(across->maximum());
    EXPECT_TRUE(pumpUntil([&] { return grid->columnAt(width + 2) >= frozen; }));
    // The grid's own first column has gone left; the part shows them all.
    EXPECT_LT(grid->visualRect(m->index(row, 0)).right(), 0);
    EXPECT_TRUE(pumpUntil([&] { return part->isVisible() && part->width() == width; }))
        << part->width() << " for " << width;
    EXPECT_EQ(part->geometry().left(), grid->viewport()->geometry().left());
    for (int c = 0; c < frozen; ++c) {
        if (!grid->isColumnHidden(c)) {
            EXPECT_TRUE(part->viewport()->rect().contains(part->visualRect(m->index(row, c)).center())) << c;
        }
    }
    return part;
}

// Clicks the cell of the frozen part; the grid stays scrolled where it was.
inline void clickFrozen(QTableView* grid, QTableView* part, int row, int column) {
    const int across = grid->horizontalScrollBar()->value();
    QTest::mouseClick(part->viewport(), Qt::LeftButton, {}, part->visualRect(grid->model()->index(row, column)).center());
    EXPECT_EQ(grid->horizontalScrollBar()->value(), across);
}

}  // namespace frozen_check
