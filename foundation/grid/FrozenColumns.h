// Frozen columns of a grid: the first columns stay in sight when the grid
// scrolls right. A second view over the same model and selection lies over
// the grid's left edge and shows only those columns; the grid keeps all of
// them and scrolls under it. The two move together: vertical scrolling, row
// heights, column widths and hidden columns, header height, selection, sort,
// and the clicks of the frozen part reach the grid's own signals.
#pragma once

#include <QObject>
#include <QPointer>

class QHeaderView;
class QTableView;
class QAbstractItemModel;
class QItemSelectionModel;
class QModelIndex;

namespace grid {

class FrozenColumns : public QObject {
    Q_OBJECT
public:
    FrozenColumns(QTableView* grid, int count);

    QTableView* part() const { return part_; }
    int count() const { return count_; }
    void setCount(int count);
    // Takes the grid's model, selection, headers, looks and widths again.
    void refresh();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void bind();
    void copyLook();
    void layoutColumns();
    void copyRowHeights();
    void place();
    void mainSectionResized(int column, int oldSize, int newSize);
    void partSectionResized(int column, int oldSize, int newSize);
    void keepHorizontalScroll();
    // False once the grid's destruction has begun (its header and scroll
    // bars still signal while it hides its children).
    bool gridAlive() const;

    QTableView* grid_;
    QWidget* const gridWidget_;
    QTableView* part_;
    int count_;
    bool syncing_ = false;
    QPointer<QAbstractItemModel> model_;
    QPointer<QItemSelectionModel> selection_;
    QPointer<QHeaderView> header_, rows_;
    QList<QMetaObject::Connection> modelLinks_, headerLinks_;
};

// Freezes the first `count` columns of `grid` (a later call changes the
// count; 0 removes the frozen part). Returns the frozen part's view.
QTableView* freezeColumns(QTableView* grid, int count);
// The frozen part of `grid`, or null when none is set.
QTableView* frozenPart(const QTableView* grid);

}  // namespace grid
