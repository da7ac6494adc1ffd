// Page "部门排班": departments (work teams in scene 1) picked from the tree
// and the list, their month on the calendar, the normal-shift and cycle
// panels, the day commands and the cycle run on a worker thread with a
// progress box. UI thread; statements on the given connection while idle.
#pragma once

#include <QDate>
#include <QPointer>
#include <QWidget>

#include "attendance/groups.h"

class QTreeWidget;
class QTreeWidgetItem;
class QTableWidget;
class QListWidget;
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
}

class Tfrmcwdepartment1 : public QWidget {
    Q_OBJECT
public:
    Tfrmcwdepartment1(db::Connection& connection, int scene, QWidget* parent = nullptr,
                      const QDate& today = QDate::currentDate());

    // Tree and list (Part of the page's own controls).
    void CoountPersonArea();  // build the tree (departments; scene 1 units)
    void TreeView1Click();
    void RzBmpButton20Click();  // search the tree
    void RzBitBtn8Click();      // 全部
    void RzBitBtn1Click();      // 已排班
    void RzBitBtn4Click();      // 未排班
    void CheckBox14Click();     // mark all listed
    void markRow(int row, bool on);
    void DBGridEh1CellClick(int row);  // show the group's month
    void SubSwitchClick();

    // Normal shifts and deletes.
    void Label8Click();  // 普通班次选择
    void DBGridEh2CellClick(int row);
    void Button_CWClick();
    void Button2Click();  // 取消
    void Label9Click();   // 删除普通班次
    void Label11Click();  // 删除周期排班
    void RzBitBtn5Click();  // delete whole schedules

    // Cycle run.
    void Label10Click();  // 周期排班选择
    void TreeView3Click(int row);
    void TreeView2Click(int row);
    void Button_CYClick();
    bool running() const;

    // Size change (the hub): list panel and column widths after 10 ms.
    void frmcwdepartmentMaxMin();
    void Timer_MaxMinTimer();
    QTimer* Timer_MaxMin = nullptr;

    QString shownOwner() const;
    bool subDepartments() const { return sub_; }
    const std::vector<attendance::GroupRow>& listed() const { return rows_; }

    QTreeWidget* TreeView1 = nullptr;
    QLineEdit* Edit_Search = nullptr;
    QPushButton* RzBmpButton20 = nullptr;
    QPushButton* RzBitBtn8 = nullptr;
    QPushButton* RzBitBtn1 = nullptr;
    QPushButton* RzBitBtn4 = nullptr;
    QPushButton* RzBitBtn5 = nullptr;
    QPushButton* Image_Sub = nullptr;
    QCheckBox* CheckBox14 = nullptr;
    QTableWidget* DBGridEh1 = nullptr;
    QLabel* Label_PerName = nullptr;
    attendance::MonthCalendar* Calendar = nullptr;
    // The side panel and the progress box, and their controls by name.
    attendance::SchedulePanels* Panels = nullptr;
    QFrame* RzP_5 = nullptr;
    QTableWidget* DBGridEh2 = nullptr;  // shifts
    QListWidget* TreeView3 = nullptr;   // cycles
    QListWidget* TreeView2 = nullptr;   // cycle days
    QComboBox* RzComboBox_Start = nullptr;
    QDateEdit* DateEdit_Start = nullptr;
    QDateEdit* DateEdit_End = nullptr;
    QPushButton* Button_CW = nullptr;
    QPushButton* Button_CY = nullptr;
    QGroupBox* GroupBox19 = nullptr;
    QProgressBar* RzProgressStatus1 = nullptr;
    QFrame* Panel_Tree = nullptr;
    QFrame* Panel_List = nullptr;
    QFrame* Panel_Calendar = nullptr;

signals:
    void runFinished();

private:
    // `resetMarks`: a tree click or filter button; a command's reload keeps them.
    void loadList(const attendance::GroupCondition& cond, bool resetMarks);
    attendance::GroupCondition nodeCondition(QTreeWidgetItem* node) const;
    bool precondition(const char* noneZh, const char* noneEn);
    void Timer_SHowCWTimer();
    void onProgress(const QString& label, int percent);
    int todayKey() const;

    db::Connection& c_;
    int scene_;
    QDate today_;
    bool listOpen_ = false;
    bool sub_ = false;
    std::vector<attendance::GroupRow> rows_;
    attendance::GroupCondition condition_;
    QString owner_;
    QPointer<attendance::GroupCycleThread> job_;
};
