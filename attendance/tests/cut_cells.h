// Cells of a grid whose text does not fit its column (what the view would
// cut with "…"), for the page tests.
#pragma once

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>

namespace attendance_test {

inline QStringList cutCells(const QTableView& grid) {
    QStringList out;
    const QAbstractItemModel* m = grid.model();
    const QFontMetrics fm(grid.font());
    for (int c = 0; c < m->columnCount(); ++c) {
        if (grid.isColumnHidden(c) || grid.columnWidth(c) <= 0) continue;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString t = m->data(m->index(r, c)).toString();
            // The cell's text room: the column less the view's margins.
            if (!t.isEmpty() && fm.horizontalAdvance(t) + 8 > grid.columnWidth(c))
                out << QString("%1 (column %2, %3 px)").arg(t).arg(c).arg(grid.columnWidth(c));
        }
    }
    return out;
}

}  // namespace attendance_test
