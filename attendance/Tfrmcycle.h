// Page "周期班次设置": cycle shifts as sequences of shift abbreviations:
// the cycle list, New, Edit, Delete, Search, the day list with its five
// buttons, Save and Cancel. UI thread; statements on the given connection.
#pragma once

#include <QWidget>

class QListWidget;
class QLineEdit;
class QPushButton;
class QFrame;

namespace db {
class Connection;
}

class Tfrmcycle : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmcycle(db::Connection& connection, QWidget* parent = nullptr);

    // Operations of the page (the handlers of its controls).
    void FormShow();                 // Open
    void ListBox_CycleClick();       // Select cycle
    void RzBmpButton_NewClick();     // New
    void RzBmpButton_EditClick();    // Edit
    void RzBmpButton_DeleteClick();  // Delete
    void RzBmpButton_SearchClick();  // Search
    void RzBitBtn_AddClick();        // 加入
    void RzBitBtn_RemoveClick();     // 移除
    void RzBitBtn_UpClick();         // 上移
    void RzBitBtn_DownClick();       // 下移
    void RzBitBtn_ClearClick();      // 清空
    void RzBitBtn_SaveClick();       // 保 存
    void RzBitBtn_CancelClick();     // 取 消
    void ListBox_DayClick();         // Select entry
    void ListBox_ShiftClick();       // Select shift

    QString currentCycleName() const { return current_; }
    bool editMode() const;
    // In edit mode on a cycle made by New and not saved yet.
    bool newCycle() const { return newCycle_; }
    QStringList dayEntries() const;

    QListWidget* ListBox_Cycle = nullptr;
    QListWidget* ListBox_Shift = nullptr;  // 可选班次列表
    QListWidget* ListBox_Day = nullptr;    // 周期排班
    QLineEdit* Edit_Name = nullptr;
    QLineEdit* Edit_Search = nullptr;
    QPushButton* RzBmpButton_New = nullptr;
    QPushButton* RzBmpButton_Edit = nullptr;
    QPushButton* RzBmpButton_Delete = nullptr;
    QPushButton* RzBmpButton_Search = nullptr;
    QPushButton* RzBitBtn_Add = nullptr;
    QPushButton* RzBitBtn_Remove = nullptr;
    QPushButton* RzBitBtn_Up = nullptr;
    QPushButton* RzBitBtn_Down = nullptr;
    QPushButton* RzBitBtn_Clear = nullptr;
    QPushButton* RzBitBtn_Save = nullptr;
    QPushButton* RzBitBtn_Cancel = nullptr;
    QFrame* Panel_Editor = nullptr;
    QFrame* Panel_SaveBar = nullptr;

protected:
    // A click into the name box while it shows a new cycle's untouched
    // default name selects it whole, so that typing replaces it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadShifts();
    void loadCycles(const QString& select = {});
    void renumber();
    void enterEdit();
    void enableListButtons();
    db::Connection& c_;
    QString current_;
    bool newCycle_ = false;
};
