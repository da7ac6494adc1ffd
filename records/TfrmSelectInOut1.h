// Page "进出记录查询": pass records of the filter one page at a time, newest
// first, the snapshot and comparison photo of the clicked record, the export
// of every record of the last query (CSV text and pictures, on a worker
// thread) and the registration of a stranger's pass as a person.
// TfrmSelectInOut_T1 is the same page over the records of 37.3 °C or more.
// UI thread only; the export worker posts its progress back by signals.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "foundation/ui/modulepage.h"
#include "records/filter_trees.h"
#include "records/record_export.h"
#include "records/record_query.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimeEdit;
class QWidget;

class TfrmSelectInOut1 : public app::ModulePage {
    Q_OBJECT
public:
    explicit TfrmSelectInOut1(QWidget* parent = nullptr);
    ~TfrmSelectInOut1() override;

    // Lists and layout.
    void CoountDevArea1();
    void CoountPerArea1();
    void ShowScene();
    void ShowTemperature();
    void InitInOutImage();
    void Readini();
    void SelectInOutInitPerID_IC(bool idRequired, bool icRequired);
    void refresh(app::PageRefresh what) override;
    // The trees behind the area and organisation filters (a host may set its own).
    void setTreeSource(records::FilterTreeSource* source) { trees_ = source; }

    // Query and paging.
    void RzBmpButton1Click();
    void RzBmpButton13Click();
    void CheckBox2Click();
    void RzCBox_DevArea10Change();
    void RzCBox_PName1Change();
    void RzCBox_PageNumChange();
    void RzCbox_PageTNumChange();
    void RzBBtn_UPClick();
    void RzBBtn_NextClick();
    void RzBmpButton11Click();
    void RzBmpButton12Click();
    void DBGridEh1CellClick(int row);

    // Export.
    void RzBmpButton4Click();
    void RzBmpButton3Click();
    void RzBmpButton8Click();
    void RzBmpButton2Click();
    void CancelExportClick();
    bool exportRunning() const { return run_ != nullptr; }
    const records::ExportResult& lastExport() const { return lastExport_; }
    // Dialogs of the export (tests replace them): a folder, or a file name
    // with the chosen type. Empty: cancelled.
    std::function<QString()> chooseFolder;
    std::function<QString(const QString& proposedName)> chooseSaveFile;

    // Stranger registration.
    void RzBBtn_PerRegClick();
    void RzBBtn_SaveClick();
    void RzBitBtn21Click();
    void CheckBox1Click();

    // The kept condition of this page class (empty before the first query).
    const records::RecordFilter& keptCondition() const;
    const records::PageCount& pageCount() const { return pc_; }
    int currentPage() const;
    // IO_AutoId of the grid row, 0 when none.
    qint64 rowKey(int row) const;
    // Export columns: grid columns 1..20 (1..12 on the temperature page).
    std::vector<records::ExportColumn> exportColumns() const;

    // Filter bar.
    QWidget* RzPanel1 = nullptr;
    QLineEdit* Edit_PerID = nullptr;
    QComboBox* RzComboBox6 = nullptr;  // direction
    QDateEdit* DateTimePicker1 = nullptr;
    QTimeEdit* DateTimePicker2 = nullptr;
    QDateEdit* DateTimePicker3 = nullptr;
    QTimeEdit* DateTimePicker4 = nullptr;
    QCheckBox* CheckBox2 = nullptr;     // "精确查询"
    QWidget* RzPanelMore = nullptr;     // the further filters
    QComboBox* RzComboBox5 = nullptr;   // record type
    QLabel* Label5 = nullptr;
    QComboBox* RzCBox_Area = nullptr;   // organisation
    QLabel* Label6 = nullptr;
    QComboBox* RzComboBox2 = nullptr;   // position
    QWidget* RzPanel35 = nullptr;       // construction site: unit, team, work type
    QComboBox* RzCBox_PName1 = nullptr;
    QComboBox* RzCBox_TName1 = nullptr;
    QComboBox* RzCBox_WorkType = nullptr;
    QComboBox* RzCBox_DevArea10 = nullptr;
    QComboBox* RzComboBox4 = nullptr;   // device IP
    QPushButton* RzBmpButton1 = nullptr;
    QPushButton* RzBmpButton13 = nullptr;

    // Grid and paging.
    QWidget* RzPanel2 = nullptr;
    QTableView* DBGridEh1 = nullptr;
    QStandardItemModel* gridModel = nullptr;
    QComboBox* RzCBox_PageNum = nullptr;
    QPushButton* RzBmpButton11 = nullptr;
    QPushButton* RzBBtn_UP = nullptr;
    QComboBox* RzCbox_PageTNum = nullptr;
    QPushButton* RzBBtn_Next = nullptr;
    QPushButton* RzBmpButton12 = nullptr;
    QLabel* Label_PageTNum = nullptr;
    QLabel* Label_RecordT = nullptr;
    QPushButton* RzBmpButton4 = nullptr;  // export
    QPushButton* RzBBtn_PerReg = nullptr;

    // Preview.
    QWidget* RzPanel5 = nullptr;
    QGroupBox* GBox1_1 = nullptr;
    QLabel* Image1_1 = nullptr;
    QGroupBox* GBox1_2 = nullptr;
    QLabel* Image1_2 = nullptr;

    // Export options.
    QWidget* RzPanel17 = nullptr;
    QCheckBox* rzchckbxPer = nullptr;
    QCheckBox* rzchckbxPic = nullptr;
    QPushButton* RzBmpButton3 = nullptr;
    QPushButton* RzBmpButton8 = nullptr;
    QWidget* RzPanel44 = nullptr;
    QProgressBar* RzProgressStatus3 = nullptr;
    QPushButton* RzBtnExportCancel = nullptr;

    // Registration panel.
    QGroupBox* GroupBox4 = nullptr;
    QLineEdit* Edit_PersonId = nullptr;
    QLineEdit* Edit_Name = nullptr;
    QLabel* Label11 = nullptr;
    QComboBox* RzCBox_Area_1 = nullptr;
    QLabel* Label13 = nullptr;
    QComboBox* RzComboBox3 = nullptr;
    QComboBox* RzCBox_Power = nullptr;
    QComboBox* RzComboBox7 = nullptr;
    QLineEdit* Edit_IdNum = nullptr;
    QLineEdit* Edit_ID1 = nullptr;
    QLineEdit* Edit_Phone = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QDateTimeEdit* RzDateTimePicker1 = nullptr;
    QDateEdit* DTPicker_Birthday = nullptr;
    QComboBox* RzCBox_Gender = nullptr;
    QLineEdit* Edit_Ethnic = nullptr;
    QLineEdit* Edit_Address4 = nullptr;
    QLineEdit* Edit_IssuingAuthority = nullptr;
    QLineEdit* Edit_Expiredate = nullptr;
    QLineEdit* Edit_Address3 = nullptr;
    QLineEdit* Edit_Note = nullptr;
    QCheckBox* CheckBox_School = nullptr;
    QLabel* Image1 = nullptr;
    QImage photo;  // the picture of Image1
    QPushButton* RzBBtn_Save = nullptr;
    QPushButton* RzBitBtn21 = nullptr;

protected:
    TfrmSelectInOut1(bool temperaturePage, const QString& className, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void build();
    void startUp();
    void showPageInfo(int total);
    void fetchPage(int page);
    void setNavigation();
    void showPicture(const QString& stored, QLabel* image);
    void onExportProgress(int percent);
    void onExportDone(const records::ExportResult& r);
    records::RecordFilter& kept();

    const bool temperaturePage_;
    records::FilterTreeSource* trees_;
    std::vector<records::TreeEntry> areas_, departments_;
    records::PageCount pc_;
    int scene_ = 2;
    QString personWord_;
    qint64 previewKey_ = 0;         // IO_AutoId of the row the preview shows (0: none)
    bool previewIsStranger_ = false;
    qint64 strangerKey_ = 0;        // IO_AutoId of the row the open registration rewrites
    bool idRequired_ = false, icRequired_ = false;
    bool started_ = false;
    QPointer<records::ExportRun> run_;
    records::ExportResult lastExport_;
    QString exportMessageFolder_;
};

class TfrmSelectInOut_T1 : public TfrmSelectInOut1 {
    Q_OBJECT
public:
    explicit TfrmSelectInOut_T1(QWidget* parent = nullptr);
};
