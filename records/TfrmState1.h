// Page "实时记录" of the main window: the terminals with their states, the
// newest passes as they arrive ("人员进出实时记录", at most 23, newest
// first) and the snapshot and comparison photo of the selected pass.
// UI thread only; passes arrive through records::PassHub (queued from the
// intake thread), so the intake never waits for this page.
#pragma once

#include <QString>

#include "foundation/ui/modulepage.h"
#include "records/pass_intake.h"

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTableWidget;
class QTimer;
class QWidget;

class TfrmState1 : public app::ModulePage {
    Q_OBJECT
public:
    explicit TfrmState1(QWidget* parent = nullptr);

    // Reloads the terminal list (every terminal not "未启用").
    void UpDevState();
    // Adds one pass at the top of the live list; `ioAutoId` is the row's key
    // for the picture look-up of a selection (0: none).
    void ShowStringGridRecord(const QString& code, const QString& name, const QString& typeText, const QString& address1,
                              const QString& address2, const QString& passTime, const QString& devArea,
                              const QString& devName, const QString& direction, const QString& temperatureOrIp,
                              const QString& snapPath, const QString& facePath, qint64 ioAutoId = 0);
    // Reloads the 23 newest FC_InOut rows; "True" leaves a picture as it is.
    void ShowRealRecord(const QString& snapPath, const QString& facePath);
    void InitGrid2();
    // Loads ProgramFolder() + path into the image; clears it on failure.
    bool GBoxShowimage(const QString& path, QLabel* image);

    void refresh(app::PageRefresh what) override;

    // Handlers.
    void FormShow();
    void Timer_ShowInitTimer();
    void Timer_DBGridEhFontTimer();
    void StringGrid1SelectCell(int row, int column);
    void DBGridEh1CellClick(int row);
    void RzBBtn_TemperatureClick();
    // Shows how many visitor records could not be stored (hidden at 0).
    void ShowVisitorNotStored();

    int recordRows() const { return recordRows_; }

    QTableView* DBGridEh111 = nullptr;
    QTableView* DBGridEh2 = nullptr;
    QStandardItemModel* devModel = nullptr;
    QTimer* Timer_ShowInit = nullptr;
    QWidget* RzPanel2 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* RzBBtn_Temperature = nullptr;
    QLabel* Label_VisitorNotStored = nullptr;
    QTimer* Timer_VisitorNotStored = nullptr;
    QWidget* RzPanel3 = nullptr;
    QWidget* RzPanel1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QTableView* DBGridEh1 = nullptr;
    QStandardItemModel* recordModel = nullptr;
    QTimer* Timer_DBGridEhFont = nullptr;
    QTableWidget* StringGrid1 = nullptr;

signals:
    // The temperature-record button (the main window opens the query).
    void temperatureRecordsAsked();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void connectHub();  // to the process's hub, once it exists
    void onPassStored(const records::StoredPass& p);
    void colourRows();
    void layoutPictures();
    static void pageLog(const QString& text);
    QObject* hub_ = nullptr;
    int recordRows_ = 0;
    bool temperatureCheck_ = false;
};
