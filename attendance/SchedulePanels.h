// The side panels and the progress box of the two scheduling pages: the
// normal-shift panel (the enabled shifts), the cycle panel (cycles, their
// days, the start position and the date range) and the centred progress
// box. UI thread only; the panel stands over the page's calendar.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>

class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QWidget;

namespace db {
class Connection;
}

namespace attendance {

class SchedulePanels : public QObject {
    Q_OBJECT
public:
    // `over`: the widget the side panel covers (the calendar); `page`: the
    // widget the progress box is centred on.
    SchedulePanels(db::Connection& c, QWidget* over, QWidget* page);

    // "设置普通班次": the enabled shifts by name.
    void openShiftPanel();
    // "设置周期班次": the cycles by name; start date the clicked day, end
    // 31 December of `year`.
    void openCyclePanel(const QDate& start, int year);
    void hidePanel();
    bool panelShown() const;

    void DBGridEh2CellClick(int row);  // a shift
    void TreeView3Click(int row);      // a cycle
    void TreeView2Click(int row);      // a day of the cycle: the start position

    QString shiftName() const { return shiftName_; }
    QString shiftAbbreviation() const { return shiftAbbreviation_; }
    QString cycleName() const { return cycleName_; }
    QString cycleWork() const { return cycleWork_; }
    int startPosition() const;  // 0 for "1"

    // The progress box at (323, 224) of the page, bar at 0.
    void showProgress(bool withLabel);
    void setProgress(const QString& label, int percent);  // label "" keeps it
    void hideProgress();
    bool progressShown() const;

    QFrame* RzP_5 = nullptr;  // side panel
    QLabel* Label_Side = nullptr;
    QTableWidget* DBGridEh2 = nullptr;  // shifts
    QListWidget* TreeView3 = nullptr;   // cycles
    QListWidget* TreeView2 = nullptr;   // cycle days
    QComboBox* RzComboBox_Start = nullptr;
    QDateEdit* DateEdit_Start = nullptr;
    QDateEdit* DateEdit_End = nullptr;
    QPushButton* Button_CW = nullptr;
    QPushButton* Button_CY = nullptr;
    QPushButton* Button2 = nullptr;  // 取消
    QGroupBox* GroupBox19 = nullptr;
    QProgressBar* RzProgressStatus1 = nullptr;
    QLabel* Label_Progress = nullptr;

signals:
    void startPositionChanged();

private:
    void showCycleControls(bool on);

    db::Connection& c_;
    QWidget* over_;
    QWidget* page_;
    QWidget* cycleRow_ = nullptr;
    QWidget* dateRow_ = nullptr;
    QString shiftName_, shiftAbbreviation_;
    QString cycleName_, cycleWork_;
};

}  // namespace attendance
