// Page "项目信息" of the project menu: the project record as a grid of
// label/value pairs, its editor sliding in from the right, the five project
// figures and the month chart. The figures and the chart come from the
// board statistics (copied by a timer, computed on the spot when another
// month is picked). UI thread.
#pragma once

#include <QWidget>

#include "site/projects.h"

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTimer;
class QWebEngineView;

namespace db {
class Connection;
}

class TfrmProjectInfo : public QWidget {
    Q_OBJECT
public:
    TfrmProjectInfo(db::Connection& c, QWidget* parent = nullptr);
    ~TfrmProjectInfo() override;

    void FormShow();
    void FillProjectGrid();
    void btnEditClick();
    int LoadProjectIntoEditor();
    void ApplyEditorPlaceholders(const QString& mode);
    // True when the row was written.
    bool btnSaveClick();
    void btnCancelClick();
    void RzBmpButton7Click();
    void ClearProjectEditor();
    void cbbAreaChange();
    void Timer_ShowGox4Timer();
    void wbEchartDocumentComplete();
    void tmr_GetProdataTimer();
    void RzDateTimePicker1Change();
    void RefreshProjectStatistics();

    QString CurrentProjectId = "0";
    bool editorOpen() const;

    QWidget* rzpnlProTop = nullptr;  // header bar
    QPushButton* btnEdit = nullptr;
    QTableWidget* rzstrngrdProInfo = nullptr;
    QLabel* lbl_SafeDay = nullptr;
    QLabel* lbl_WorkerSum = nullptr;
    QLabel* lbl_CurAttendance = nullptr;
    QLabel* lbl_GroupSum = nullptr;
    QLabel* lbl_UnitSum = nullptr;
    QDateEdit* RzDateTimePicker1 = nullptr;
    QWebEngineView* wbEchart = nullptr;
    QWidget* mainPanel = nullptr;
    QFrame* rzpnlProEditInfo = nullptr;
    QLabel* lblEditTitle = nullptr;
    QScrollArea* editorScroll = nullptr;
    QPushButton* RzBmpButton7 = nullptr;
    QLineEdit* edtName = nullptr;
    QDateEdit* edtStartDay = nullptr;
    QLineEdit* edtUnit = nullptr;
    QLineEdit* edtCode = nullptr;
    QComboBox* cbbClass = nullptr;
    QComboBox* cbbState = nullptr;
    QComboBox* cbbArea = nullptr;
    QComboBox* cbbArea2 = nullptr;
    QLineEdit* edtAdress = nullptr;
    QLineEdit* edtLongitude = nullptr;
    QLineEdit* edtLatitude = nullptr;
    QLineEdit* edtPermit = nullptr;
    QDateEdit* edtEndDay = nullptr;
    QLineEdit* edtLinker = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLineEdit* edtCreateUnit = nullptr;
    QLineEdit* edtCoordinate = nullptr;  // placeholder handling only
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer* tmr_GetProdata = nullptr;
    QTimer* Timer_ShowGox4 = nullptr;

signals:
    // A save wrote the row (after the board title run was asked for).
    void projectSaved();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void placeEditor();
    void setFigures(const QString& safe, const QString& workers, const QString& today, const QString& teams,
                    const QString& units);
    std::vector<QLineEdit*> editFields() const;
    db::Connection& conn_;
    bool shown_ = false;
};
