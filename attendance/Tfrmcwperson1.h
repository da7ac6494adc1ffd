// Page "人员排班": persons (workers in scene 1) narrowed by the organisation
// tree, a name search and the scheduled/unscheduled buttons, marked in a
// paged list with photos; the month of the person clicked over the month of
// the person's group; the day menu's commands on the marked persons, three
// of them on a worker thread with the progress box. UI thread; its own
// statements on the given connection, the jobs on connections of their own.
#pragma once

#include <QDate>
#include <QPointer>
#include <QWidget>

#include "attendance/person_schedule.h"
#include "attendance/reports/ReportPage.h"

class QTreeWidget;
class QTableView;
class QLineEdit;
class QPushButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QTimer;

namespace db {
class Connection;
}
namespace attendance {
class MonthCalendar;
class SchedulePanels;
}  // namespace attendance

class Tfrmcwperson1 : public QWidget {
    Q_OBJECT
public:
    Tfrmcwperson1(db::Connection& connection, int scene, QWidget* parent = nullptr,
                  const QDate& today = QDate::currentDate());

    void FormShow();
    void ShowSceneCW();
    // The tree: workers' project, units and teams (scene 1) or the
    // organisation units; the hub's name-change notification runs them too.
    void CoountDevArea_Worker();
    void CoountPersonArea();
    void TreeView1Click();
    void RzBmpButton20Click();  // tree search

    // List loads.
    void RzBitBtn9Click();  // 全部
    void RzBitBtn1Click();  // 已排班 (control RzBitBtn4)
    void RzBitBtn4Click();  // 未排班 (control RzBitBtn1)
    void RzBitBtn7Click();  // name search
    void RzCBox_PageNumChange();
    void RzCbox_PageTNumChange();
    void RzBmpButton11Click();  // |<
    void RzBBtn_UPClick();      // <
    void RzBBtn_NextClick();    // >
    void RzBmpButton12Click();  // >|
    void CheckBox14Click();     // marks of the shown page
    void markRow(int row);      // a click in the mark column
    void DBGridEh1CellClick(int row);  // the person's month

    // Commands.
    void Label8Click();   // 普通班次选择
    void Label10Click();  // 周期排班选择
    void Button_CWClick();
    void Button_CYClick();
    void Label9Click();   // 删除普通班次
    void Label11Click();  // 删除周期排班
    void RzBitBtn5Click();  // delete the marked persons' schedules

    // Size change (the hub).
    void frmcwpersonMaxMin();
    void Timer_MaxMinTimer();
    void Timer_SHowDataTimer();  // reload the shown page (new end dates)

    bool running() const;
    bool listOpen() const { return listOpen_; }
    QString shownPerson() const { return shownName_; }
    const reports::PageBar& bar() const { return bar_; }
    grid::GridModel& model() { return model_; }
    const reports::ReportTree& tree() const { return tree_; }
    int pageSize() const;
    int currentPage() const;
    // The row's text of a field of the list (mark and number columns excluded).
    QString cell(int row, const QString& field) const;
    void selectNode(int item);

    QTreeWidget* TreeView1 = nullptr;
    QLineEdit* Edit_Address1 = nullptr;  // tree search
    QPushButton* RzBmpButton20 = nullptr;
    QPushButton* RzBitBtn9 = nullptr;  // 全部
    QPushButton* RzBitBtn4 = nullptr;  // 已排班
    QPushButton* RzBitBtn1 = nullptr;  // 未排班
    QPushButton* RzBitBtn5 = nullptr;  // delete
    QLineEdit* Edit_Name = nullptr;    // 人员姓名
    QPushButton* RzBitBtn7 = nullptr;
    QCheckBox* CheckBox14 = nullptr;
    QTableView* DBGridEh1 = nullptr;
    QLabel* Label_RecordT = nullptr;
    QLabel* Label_PageTNum = nullptr;
    QPushButton* RzBmpButton11 = nullptr;
    QPushButton* RzBBtn_UP = nullptr;
    QPushButton* RzBBtn_Next = nullptr;
    QPushButton* RzBmpButton12 = nullptr;
    QComboBox* RzCbox_PageTNum = nullptr;
    QComboBox* RzCBox_PageNum = nullptr;
    QLabel* Label_PerName = nullptr;
    attendance::MonthCalendar* Calendar = nullptr;
    attendance::SchedulePanels* Panels = nullptr;
    QFrame* Panel_Tree = nullptr;
    QFrame* Panel_List = nullptr;
    QFrame* Panel_Calendar = nullptr;
    QTimer* Timer_MaxMin = nullptr;
    QTimer* Timer_SHowData = nullptr;

signals:
    void jobFinished();

private:
    void showTree();  // the tree widget from tree_
    void loadList(const reports::Where& where, bool resetMarks);
    void loadPage(int page);
    void showBar();
    // The common checks of the day commands; `noneZh` the text for no marks.
    bool precondition(const char* closedZh, const char* closedEn, const char* noneZh, const char* noneEn,
                      bool askAbove50);
    void startJob(attendance::PersonScheduleJob* job);
    void jobEnded(int kind);
    void setPageEnabled(bool on);
    int todayKey() const;
    int markValue() const;
    int photoColumn() const { return 2; }

    db::Connection& c_;
    int scene_;
    QDate today_;
    reports::SceneTexts texts_;
    reports::ReportTree tree_;
    reports::Where treeWhere_, where_;
    reports::PageBar bar_;
    grid::GridModel model_;
    db::Query page_, general_;
    bool listOpen_ = false;
    QString shownName_, shownKey_, shownGroup_;
    QPointer<attendance::PersonScheduleJob> job_;
};
