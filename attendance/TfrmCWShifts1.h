// Page "班次设置": the shift list with its filter and marks, the shift form
// (fields, change checks, the check before a save, time pickers), add,
// edit and delete. UI thread; statements on the given connection.
#pragma once

#include <QMap>
#include <QWidget>
#include <array>

#include "attendance/shifts.h"

class QTableWidget;
class QLineEdit;
class QPushButton;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QTimeEdit;
class QFrame;
class QTimer;
class QLabel;

namespace db {
class Connection;
}

class TfrmCWShifts1 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCWShifts1(db::Connection& connection, QWidget* parent = nullptr);

    enum class EditorMode { None, Add, Edit };

    void FormShow();
    void ShowCWName(const QString& name = {});
    void RzBitBtn4Click();  // 查 询
    void RzBitBtn5Click();  // 重 置
    void RzCheckBox1Click();
    void markRow(int row, bool on);
    void RzBmpButton1Click();  // add
    void RzBmpButton9Click();  // edit
    void RzBmpButton2Click();  // delete
    void RzBBtn_CancelClick();
    void RzBitBtn_SaveClick();
    // The form.
    void InitEdit();
    void Show_CWName(const QString& name);
    void RzCBox_AreaChange();
    void Edit6Change();
    void EditChange(int n);  // Edit1Change ... Edit33Change
    void lableFontcolor();
    bool JudgeEffectiveness();
    // Size change (the hub): column widths and the form's place after 10 ms.
    void frmCWShiftsMaxMin();
    void Timer_MaxMinTimer();

    attendance::ShiftForm readForm() const;
    void writeForm(const attendance::ShiftForm& f);
    EditorMode mode() const { return mode_; }
    bool formOpen() const;
    int rowCount() const;
    QString rowName(int row) const;
    bool labelRed(const QString& key) const;
    bool noteShown(int period) const;

    // Toolbar and list.
    QPushButton* RzBmpButton1 = nullptr;
    QPushButton* RzBmpButton9 = nullptr;
    QPushButton* RzBmpButton2 = nullptr;
    QLineEdit* Edit_CWName = nullptr;
    QComboBox* Edit_SelectState = nullptr;
    QComboBox* RzComboBox1 = nullptr;
    QPushButton* RzBitBtn4 = nullptr;
    QPushButton* RzBitBtn5 = nullptr;
    QCheckBox* RzCheckBox1 = nullptr;
    QTableWidget* DBGridEh1 = nullptr;
    QFrame* Panel_Tool = nullptr;
    // Form: Edit[n] is the control Edit<n> (1-33; 6 name, 20 abbreviation).
    QFrame* Panel_Edit = nullptr;
    QLabel* Label_Title = nullptr;
    std::array<QLineEdit*, 34> Edit{};
    QCheckBox* CheckBox9 = nullptr;  // 启用
    QRadioButton* RadioButton1 = nullptr;  // flexible (not shown)
    QRadioButton* RadioButton2 = nullptr;  // fixed
    QComboBox* RzCBox_Area = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // 签退记加班
    QCheckBox* CheckBox2 = nullptr;  // 忽略打卡方向
    std::array<QRadioButton*, 3> RuleButton{};  // RadioButton3, 4, 5 (not shown)
    // Periods 1-3: 记为加班 (CheckBox6/8/4), 不要签到 (RzCBox1_2/2_2/3_2), 不要签退
    // (RzCBox1_3/2_3/3_3), start and end pickers (DateTimePicker3/4, 5/6, 1/2), 次日 (CheckBox5/7/3).
    struct Period {
        QFrame* panel = nullptr;
        QCheckBox *overtime = nullptr, *noIn = nullptr, *noOut = nullptr, *nextDay = nullptr;
        QTimeEdit *start = nullptr, *end = nullptr;
        QLabel* note = nullptr;  // Label12 / Label14 / Label30
        int edits[6] = {};       // start before/after, end before/after, hours, days
    };
    std::array<Period, 3> P;
    QFrame* Panel_Flex = nullptr;
    QRadioButton* RadioButton6 = nullptr;  // 任意时间弹性
    QRadioButton* RadioButton7 = nullptr;  // 固定时间弹性 (not shown)
    QCheckBox* CheckBox11 = nullptr;
    QPushButton* RzBitBtn_Save = nullptr;
    QPushButton* RzBBtn_Cancel = nullptr;
    QTimer* Timer_MaxMin = nullptr;

private:
    QLineEdit* field(QWidget* parent, int n, const char* text);
    void showResult(const attendance::SaveOutcome& o);
    void openForm();
    db::Connection& c_;
    EditorMode mode_ = EditorMode::None;
    attendance::ShiftFilter filter_;
    std::vector<attendance::ShiftListRow> rows_;
    QMap<QString, QLabel*> labels_;
    bool checking_ = false;
};
