// The paged record grid's widgets: the grid with its mark column and row
// numbers, the paging bar, the page check and select-all, run over one
// member table. UI thread; statements on the given connection.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "foundation/grid/grid.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;

namespace grid {

struct Column {
    Column(QString f, Text t, int w, bool h = false) : field(std::move(f)), title(t), width(w), hidden(h) {}
    QString field;  // "" for the mark and record number columns
    Text title;
    int width = 70;
    bool hidden = false;
    QString shownTitle;  // set by the page (scene captions); else the title in the language
};

// Rows of the shown page, read from our query object; column 0 is the mark
// (a check box), column 1 the record number within the page.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    std::vector<Column> columns;
    std::vector<std::vector<QString>> rows;  // one text per data column
    std::vector<QVariant> keys;
    std::vector<bool> marks;
    std::vector<std::vector<QVariant>> orderValues;  // per row: the order terms' values, key last
    bool open = false;
    // The text a data column shows for a stored value (default: as stored).
    std::function<QString(int column, const QString& stored)> shownText;

    int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(rows.size()); }
    int columnCount(const QModelIndex& = {}) const override { return static_cast<int>(columns.size()); }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    QString title(int column) const;
    // Rows, keys and marks of the open query `q`.
    void reload(db::Query& q, const QString& markColumn, const QString& keyColumn,
                const std::vector<OrderTerm>& order = {});
    void clear();
};

// Chooses the export file; returns "" on cancel. Tests replace it.
using FileChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
void setFileChooser(FileChooser chooser);
QString chooseExportFile(QWidget* parent, const QString& suggested);

// Order of the paging bar: the page list between the arrows (report pages)
// or after them, before the page count (list pages).
enum class BarOrder { ListBetween, ListAfter };

class PagedGrid : public QWidget {
    Q_OBJECT
public:
    PagedGrid(db::Connection& c, const Member& m, std::vector<Column> columns, BarOrder order,
              QWidget* parent = nullptr);
    ~PagedGrid() override;

    // A new listing under `w`: marks of the whole table cleared (unless
    // `clearMarks` is false: a rebuilt table holds none), rows counted, page 1
    // shown. False with `error` on a database failure (the grid keeps what it
    // showed). A table the server estimates at `countAheadRows()` rows or
    // more is counted on a thread of its own while page 1 shows at once;
    // until the count arrives (`counting()`) the paging bar says so and its
    // controls wait.
    bool query(const Where& w, QString* error = nullptr, bool clearMarks = true);
    // The page-size list's change: the rows under the filter counted again
    // and page 1 shown at the new size, marks kept.
    bool pageSizeChange(QString* error = nullptr);
    void showCount(int count);
    // Navigation; before the first listing they say "请先进行数据查询！".
    void pageChange();
    void first();
    void up();
    void next();
    void last();
    // Marks: the shown page (by the page check), every row under the filter
    // (by the select-all box), one row (by a click on it).
    void pageCheckClick();
    void allCheckClick();
    void allButtonClick();
    void toggleRow(int row);
    // Rereads the shown page (after a member's own change of its rows).
    void reloadPage();

    int pageSize() const;
    int currentPage() const;
    int markValue() const;
    bool isOpen() const { return model_.open; }
    bool listed() const { return listed_; }  // a listing ran (navigation works)
    bool counting() const { return counting_; }
    static int countAheadRows();
    static void setCountAheadRows(int rows);  // tests
    const PageBar& bar() const { return bar_; }
    const Where& where() const { return where_; }
    const Member& member() const { return member_; }
    GridModel& model() { return model_; }
    const GridModel& model() const { return model_; }
    db::Connection& connection() { return conn_; }
    // The marked rows under the filter, in the export order, as the texts
    // of the data columns; false with `error` on a database failure.
    // `progress` (if set) hears the rows read so far, every 1000 rows.
    bool markedRows(std::vector<QStringList>* rows, QString* error = nullptr,
                    const std::function<void(int rows)>& progress = {});
    QStringList dataTitles() const;  // titles of the data columns (2 on)
    // The page-size list's change; by default pageSizeChange().
    std::function<void()> onPageSize;

    QTableView* view = nullptr;
    QCheckBox* pageCheck = nullptr;    // the shown page's rows
    QPushButton* allButton = nullptr;  // the visible select-all control
    QCheckBox* allCheck = nullptr;     // hidden: the select-all state
    QLabel* recordLabel = nullptr;
    QPushButton* firstButton = nullptr;
    QPushButton* upButton = nullptr;
    QPushButton* nextButton = nullptr;
    QPushButton* lastButton = nullptr;
    QComboBox* pageList = nullptr;
    QLabel* pagesLabel = nullptr;
    QComboBox* pageSizeList = nullptr;
    QHBoxLayout* barStart = nullptr;  // left end of the paging bar, for the member's buttons

private:
    bool list(const Where& w, bool clearMarks, QString* error);
    enum class Way { Offset, After, Before };
    void movePage(int page, Way way);
    void loadPage(int page, Way way = Way::Offset);
    int rowsOnPage(int page) const;
    bool requireOpen();
    void setAllButtonLook(bool ticked);
    void startCount(const Where& w);
    void countArrived(unsigned serial, int count);
    void finishCounter();
    void setBarWaiting(bool waiting);

    db::Connection& conn_;
    Member member_;
    std::vector<OrderTerm> order_;
    PageBar bar_;
    int shownPage_ = -1;  // the page the model holds
    Where where_;
    GridModel model_;
    db::Query page_, write_, general_;
    bool listed_ = false;
    bool allState_ = false;
    bool syncing_ = false;
    bool counting_ = false;
    std::thread counter_;
    unsigned countSerial_ = 0;  // the listing whose count is awaited
};

}  // namespace grid
