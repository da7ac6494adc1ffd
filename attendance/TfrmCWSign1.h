// Page "补签管理": the list of re-signs made (with export) and, over it, the
// day rows to re-sign in attendance or overtime mode; the re-sign panel
// with the kinds, the shift's periods, reasons and notes; and the re-sign
// pass on a worker thread with its progress. Both lists stand on the report
// frame. UI thread; the pass on a connection of its own.
#pragma once

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <array>

#include "attendance/reports/ReportPage.h"
#include "attendance/resign.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimeEdit;
class QTimer;
class TfrmCWSign1;

namespace attendance {

// One of the page's two lists: the frame with the page's own query, tree
// click and reset.
class SignList : public reports::ReportPage {
    Q_OBJECT
public:
    SignList(db::Connection& c, const reports::Member& m, std::vector<reports::Column> columns, int scene,
             TfrmCWSign1* page, bool records);
    void RzBBtn_Select2Click() override;
    void TreeView1Click() override;
    void RzBBtn_Cancel2Click() override;
    void RzCBox_PageNum1Change() override;
    // The list under `where`: marks cleared, count, page 1.
    void query(const reports::Where& where);
    void setTitle(int column, const QString& title) { setColumnTitle(column, title); }
    void setNamePlaceholder() { setPlaceholder(Edit_Select2, reports::sceneWord("姓名/编号")); }

private:
    TfrmCWSign1* page_;
    bool records_;
};

}  // namespace attendance

class TfrmCWSign1 : public QWidget {
    Q_OBJECT
public:
    TfrmCWSign1(db::Connection& c, int scene, QWidget* parent = nullptr,
                const QDateTime& now = QDateTime::currentDateTime());

    void FormShow();
    void ShowScene();
    void CoountPersonArea();
    void CoountDevArea1_2();
    void CoountDevArea_Worker();
    void frmCWSignMaxMin();
    void Timer_MaxMinTimer();

    // Sign list.
    void RzBBtn_Select1Click();
    void RzBBtn_Cancel1Click();
    void RzBmpButton4Click();  // export
    // Work-record list.
    void RzBitBtn9Click();  // 上班补签
    void RzBitBtn4Click();  // 加班补签
    void RzBBtn_Select2Click();
    void RzBBtn_Cancel2Click();
    void RzBBtn_Exit1Click();
    void TreeView1Click();
    bool recordsShown() const;
    bool attendanceMode() const { return attendanceMode_; }

    // Re-sign panel.
    void RzBBtn_OK1Click();
    void Checkshow(int code);
    void RCK1Click();
    void RCK2Click();
    void RCK3Click();
    void RzBBtn_OK2Click();
    void RzBBtn_Exit2Click();
    bool panelShown() const;
    bool passRunning() const { return pass_ && pass_->isRunning(); }
    QString panelShift() const;
    // The panel as the pass takes it.
    attendance::ResignInputs panelInputs() const;

    attendance::SignList* Signs = nullptr;    // the sign list (RzP_2)
    attendance::SignList* Records = nullptr;  // the work-record list (RzP_3)
    QPushButton* RzBitBtn9 = nullptr;
    QPushButton* RzBitBtn4 = nullptr;
    QComboBox* Edit_Select3 = nullptr;  // 全部 / 迟到 / 早退 / 缺勤
    QComboBox* Edit_Select4 = nullptr;  // 所有加班 / 工作日加班 / 节假日加班
    QPushButton* RzBBtn_OK1 = nullptr;
    QPushButton* RzBBtn_Exit1 = nullptr;

    QFrame* RzP_4 = nullptr;  // the re-sign panel
    QCheckBox* RCK1 = nullptr;  // 迟到补签
    QCheckBox* RCK2 = nullptr;  // 早退补签
    QCheckBox* RCK3 = nullptr;  // 缺勤补签 / 加班补签
    QLabel* Label_WR_WorkName = nullptr;
    std::array<QCheckBox*, 3> RCK_In{}, RCK_Out{};  // RCKn_1, RCKn_2
    std::array<QTimeEdit*, 3> DT_CW_StartTime{}, DT_CW_EndTime{};
    std::array<QFrame*, 3> RzP_Start{}, RzP_End{};  // the pickers' panels
    std::array<QCheckBox*, 3> CK_CW_ISNextday{};
    std::array<QComboBox*, 3> RzCBox_Reason{};
    std::array<QLineEdit*, 3> Memo{};
    std::array<QWidget*, 3> Column{};  // each period's column
    QLabel* Label62 = nullptr;
    QPushButton* RzBBtn_OK2 = nullptr;
    QPushButton* RzBBtn_Exit2 = nullptr;
    QFrame* RzP_4_1 = nullptr;  // progress panel
    QProgressBar* RzProgressStatus1 = nullptr;
    QTimer* Timer_MaxMin = nullptr;
    QTimer* Timer_ShowData = nullptr;

signals:
    void passFinished(const QString& message);

private:
    void placeRecords();
    attendance::PeriodBoxes boxes() const;
    void applyBoxes(const attendance::PeriodBoxes& b);

    db::Connection& c_;
    int scene_;
    QDateTime now_;
    bool attendanceMode_ = true;
    QPointer<attendance::ResignPass> pass_;
};
