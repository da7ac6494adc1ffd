// The report page frame: organisation tree, filter bar and the shared paged
// grid (marks, paging bar, select-all) with the CSV export, built once and
// given each member's table, key, columns, order and texts. UI thread;
// statements on the given connection.
#pragma once

#include <QDate>
#include <QWidget>
#include <functional>

#include "attendance/reports/report_frame.h"
#include "attendance/reports/report_tree.h"
#include "foundation/grid/PagedGrid.h"

class QTreeWidget;
class QTreeWidgetItem;
class QLineEdit;
class QPushButton;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QTableView;
class QHBoxLayout;
class QTimer;

namespace reports {

class ReportPage : public QWidget {
    Q_OBJECT
public:
    ReportPage(db::Connection& c, const Member& m, std::vector<Column> columns, int scene, QWidget* parent);

    // Frame operations.
    void CountQY_1_ShowData(int count);
    // Without `clearMarks`: a rebuilt table's first page (it holds no marks).
    bool querySequence(QString* error = nullptr, bool clearMarks = true);
    // The title bar, the tree panel and the grid area (filter bar, grid,
    // paging bar) take input or not; their controls keep their own states.
    void setAreasEnabled(bool on);
    void RzCbox_PageTNum1Change();
    void RzBBtn_First1Click();
    void RzBBtn_UP1Click();
    void RzBBtn_Next1Click();
    void RzBBtn_Last1Click();
    void CheckBox_FullClick();
    void CheckBox_ALLClick();
    void RzBmpBtn_AllCheckClick();
    void DBGridEh2MouseUp(int row, int column);
    void RzBmpButton4Click();
    void RzBmpButton20Click();
    void RzBBtn_backClick();
    void InitCWInoutColor();

    // The tree.
    void fillTree();
    void CoountPersonArea();
    void CoountDevArea1_2();
    void CoountDevArea_Worker();
    Where selectedNodeCondition(const QString& column) const;
    void selectItem(int item);

    // Members' own steps.
    virtual void ShowScene();
    virtual void RzBBtn_Select2Click() = 0;
    virtual void TreeView1Click() = 0;
    virtual void RzBBtn_Cancel2Click() = 0;
    virtual void RzCBox_PageNum1Change();

    int pageSize() const;
    int currentPage() const;
    const PageBar& bar() const { return grid_->bar(); }
    const Where& CurrentWhere() const { return where_; }
    GridModel& model() { return model_; }
    const ReportTree& tree() const { return tree_; }
    const SceneTexts& scene() const { return scene_; }
    QString placeholder() const { return placeholder_; }
    // The name box's text when it is not the placeholder.
    QString nameText() const;
    QString shownCell(int row, int column, int width) const;  // "..." cut by the grid's font
    std::function<void()> back;  // the report menu's RzPShow

    QTreeWidget* TreeView1 = nullptr;
    QLineEdit* Edit_Address1 = nullptr;
    QPushButton* RzBmpButton20 = nullptr;
    QDateTimeEdit* RzDTP_Start = nullptr;
    QDateTimeEdit* RzDTP_End = nullptr;
    QLineEdit* Edit_Select2 = nullptr;
    QPushButton* RzBBtn_Select2 = nullptr;
    QPushButton* RzBBtn_Cancel2 = nullptr;
    QTableView* DBGridEh2 = nullptr;
    QCheckBox* CheckBox_Full = nullptr;
    QPushButton* RzBmpBtn_AllCheck = nullptr;
    QCheckBox* CheckBox_ALL = nullptr;
    QPushButton* RzBmpButton4 = nullptr;
    QLabel* Label_RecordT1 = nullptr;
    QPushButton* RzBBtn_First1 = nullptr;
    QPushButton* RzBBtn_UP1 = nullptr;
    QPushButton* RzBBtn_Next1 = nullptr;
    QPushButton* RzBBtn_Last1 = nullptr;
    QComboBox* RzCbox_PageTNum1 = nullptr;
    QLabel* Label_PageTNum1 = nullptr;
    QComboBox* RzCBox_PageNum1 = nullptr;
    QLabel* Label_Reports = nullptr;  // "统计报表  >" before the title
    QLabel* Label4 = nullptr;
    QPushButton* RzBBtn_back = nullptr;
    QHBoxLayout* filterBar = nullptr;  // members add their boxes here
    QWidget* TitleBar = nullptr;
    QWidget* TreePanel = nullptr;
    QWidget* GridArea = nullptr;
    QWidget* FilterPanel = nullptr;

protected:
    void setPlaceholder(QLineEdit* e, const QString& text);
    bool eventFilter(QObject* o, QEvent* e) override;
    void setColumnTitle(int column, const QString& title);
    // Outside Simplified Chinese, widens the columns narrower than their titles.
    void fitTitles();
    void say(const Text& t, const QString& detail = {});
    int markValue() const;

public:
    // Widens every column narrower than a cell of the page shown (dates and
    // names are never cut); wider columns keep their width.
    void fitCells();

protected:

    db::Connection& conn_;
    Member member_;
    int sceneNo_;
    SceneTexts scene_;
    ReportTree tree_;
    std::vector<QTreeWidgetItem*> treeItems_;
    Where where_;  // the filter the next listing runs under
    PagedGrid* grid_;
    GridModel& model_;
    QString placeholder_;
};

}  // namespace reports
