// Page "人员管理": the organisation tree with its editing, the person grid
// with paging, search and marks, the entry panel (add, edit, save with the
// photo check), delete, batch grouping and the CSV export. The page's SQL
// lives in the persons core; handlers read their controls, call it and show
// the result. UI thread only; the face check runs on a worker and posts its
// result back.
#pragma once

#include <QFutureWatcher>
#include <QDate>
#include <QImage>
#include <functional>
#include <optional>

#include "base/staged_file.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/modulepage.h"
#include "persons/organisation.h"
#include "persons/person_list.h"
#include "persons/person_store.h"
#include "persons/person_import.h"
#include "persons/photo.h"
#include "persons/TfrmFaceCapture.h"

class QCheckBox;
class QListWidget;
class QVideoWidget;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTableView;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace db {
class Connection;
class Query;
}  // namespace db

namespace persons {
class PersonModel;
}

class MyThread321_2;

class TfrmPerson1 : public app::ModulePage {
    Q_OBJECT
public:
    // On the data module's connection.
    explicit TfrmPerson1(QWidget* parent = nullptr);
    // On a connection of the caller's (tests, benchmarks).
    TfrmPerson1(db::Connection& conn, QWidget* parent = nullptr);
    ~TfrmPerson1() override;

    void refresh(app::PageRefresh what) override;

    // ---- opening, scene, combos, trees -------------------------------------
    void Timer_InitFormTimer();
    void ShowScene();
    void RzComboBox2Show();
    void RzCBox_PowerShow();
    void CoountDevArea1();
    void CoountDevArea1_2();
    void PersonInitPerID_IC(bool idRequired, bool cardRequired);
    void TreeView1Click();
    void CountQY_1_ShowData(int count);
    // Column widths by the grid's width and the open side panel at the right edge.
    void frmPersonMaxMin();

    // ---- tree editing -------------------------------------------------------
    void RzBmpButton1Click();   // add a department
    void RzBmpButton9Click();   // rename the selected department
    void TreeView1Edited(QTreeWidgetItem* item, const QString& oldText, const QString& newText);
    void RzBmpButton2Click();   // delete the selected branch
    void RzBmpButton20Click();  // tree search

    // ---- list: search, pages, marks ----------------------------------------
    void RzBitBtn2Click();  // search
    void RzBitBtn4Click();  // reset the search bar
    void RzCbox_PageTNumChange();
    void RzBBtn_UPClick();
    void RzBBtn_NextClick();
    void RzBmpButton11Click();  // first
    void RzBmpButton12Click();  // last
    void RzCBox_PageNumChange();
    void CheckBox2Click();   // mark every person of the filter
    void CheckBox14Click();  // mark the page
    void DBGridEh1CellClick(int row, int column);
    void Label1DblClick();   // next free code
    void RzBitBtn3Click();   // open batch grouping
    void Button11Click();    // apply the grouping
    void Button12Click();    // close the grouping panel

    // ---- entry panel ----------------------------------------------------------
    void RzBitBtn1Click();   // add
    void RzBBtn_EditClick();
    void RzBBtn_DelClick();
    void RzBmpButton6Click();  // local photo
    void RzBBtn_AllSaveClick();
    void RzBBtn_SaveClick();
    void RzBBtn_EditSaveClick();
    void RzBitBtn21Click();  // cancel
    void CheckBox1Click();
    void Edit_IDChange();
    void Edit_PhoneChange();
    void EditFontchange(const QString& mode);
    // Loads a photo file into Image1 and starts the face check.
    void loadPhoto(const QString& file);
    // A face check was started and its result is not applied yet.
    bool faceCheckRunning() const;
    // The import's photo loader: loads the file into Image1 (a PNG through
    // "png1234.jpg", kept as kind 3) and checks it at once; returns the
    // check text ("" when the check did not run). Failures clear the photo
    // and count in photoLoadFailures.
    QString Showimage(const QString& file);
    int photoLoadFailures = 0;
    // Shows the file type found in the first two bytes.
    void CheckImgType(const QString& file);

    // ---- export ---------------------------------------------------------------
    void RzBmpButton4Click();  // open the export panel
    void RzBitBtn6Click();     // export
    void RzBitBtn7Click();     // close the export panel

    // ---- batch import ---------------------------------------------------------
    void RzBitBtn5Click();          // open the import panel
    void RzButtonEdit2ButtonClick();  // choose the CSV file
    void RzButtonEdit3ButtonClick();  // choose the photo folder
    void RzBmpButton22Click();      // start
    void RzBmpButton23Click();      // cancel / close
    void RzBitBtn9Click();          // exit (hidden)
    void RzBitBtn8Click() {}        // start (hidden): nothing
    void tmrShowInfoTimer();
    void saveImportIssues();        // writes the failed lines to a file
    bool importRunning() const;
    // The outcome of the last import (UI thread, after it ended).
    const persons::ImportOutcome& lastImport() const { return lastImport_; }
    QString ImportResultText;

    // ---- ID-card reading ---------------------------------------------------------
    void btnReadIDCClick();
    void tmr_autoReadIDCTimer();
    // 1 filled, 2 the card already shown, -1 not a record.
    int FillFromIDCardRecord(const QByteArray& record);
    void ShowIDCardPortrait(const QString& file);
    void RzBmpButton14Click();  // close the entry panel ("X")

    // ---- camera and terminal capture -------------------------------------------
    void Image1Click();
    void RzBmpButton5Click();   // camera panel
    void SnapShotClick();
    void SnapShot_1Click();
    void SnapShot_2Click();
    void RzBmpButton24Click();
    void RzBmpButton7Click();   // terminal panel
    void CoountDevArea11();
    void TreeView4Click();
    void RzBBtnUrl_1Click();    // connect
    void RzBBtnUrl_2Click();    // disconnect
    void RzBBtnUrl_3Click();    // take
    void RzBBtnUrl_4Click();    // accept
    void RzBBtnUrl_5Click();
    void RzBitBtn10Click();
    // A face-registration snapshot of a terminal (UI thread).
    void showTerminalSnapshot(const QString& file);
    // The card poll and the camera and terminal panels.
    TfrmFaceCapture* const capture_;
    // Frames of a camera other than the system's (tests); when set the
    // camera panel takes its frames from it.
    std::function<QImage()>& cameraFrameSource;
    QString& chosenDeviceIp;
    int& videoHandle;

    // ---- second classification list ----------------------------------------------
    void RzBmpButton8Click();   // open
    void RzBmpButton15Click();  // add
    void RzBmpButton16Click();  // rename the selected value
    void RzCheckTree1Edited(QTreeWidgetItem* item, const QString& newText);
    void Timer_CheckTreeEditendTimer();
    void RzBmpButton17Click();  // delete the ticked values
    void RzBmpButton18Click();  // close
    void Button10Click();       // close (cancel)
    void CoountDevArea2();

    // ---- import template -------------------------------------------------------------
    void RzBmpButton3Click();
    void RzBmpButton21Click();

    // Dialogs, replaceable (tests answer them): open a photo, save a CSV
    // file, choose a folder. An empty answer is a cancel.
    std::function<QString()> choosePhotoFile;
    std::function<QString(const QString& proposed)> chooseCsvFile;
    std::function<QString()> chooseFolder;
    std::function<QString()> chooseImportFile;
    std::function<QString()> chooseIssueFile;

    // ---- controls (names as the page's captions know them) ------------------
    QFrame* RzP_1 = nullptr;
    QFrame* RzPanel15 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QPushButton* RzBmpButton1 = nullptr;
    QPushButton* RzBmpButton9 = nullptr;
    QPushButton* RzBmpButton2 = nullptr;
    QPushButton* RzBmpButton10 = nullptr;
    QLineEdit* Edit_Address1 = nullptr;
    QPushButton* RzBmpButton20 = nullptr;

    QFrame* RzP_2 = nullptr;
    QFrame* RzPanel2 = nullptr;
    QLineEdit* Edit_SelectStr = nullptr;
    QLineEdit* Edit_SelectID = nullptr;
    QComboBox* Edit_SelectAddress2 = nullptr;
    QComboBox* Edit_SelectPass = nullptr;
    QComboBox* RzCBox_Phone = nullptr;
    QPushButton* RzBitBtn2 = nullptr;
    QPushButton* RzBitBtn4 = nullptr;
    QPushButton* RzBitBtn1 = nullptr;
    QPushButton* RzBBtn_Edit = nullptr;
    QPushButton* RzBBtn_Del = nullptr;
    QPushButton* RzBitBtn3 = nullptr;
    QPushButton* RzBmpButton4 = nullptr;
    QTableView* DBGridEh1 = nullptr;
    persons::PersonModel* model = nullptr;

    QFrame* RzPanel3 = nullptr;
    QCheckBox* CheckBox14 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QLabel* Label_PageTNum = nullptr;
    QLabel* Label_RecordT = nullptr;
    QComboBox* RzCbox_PageTNum = nullptr;
    QComboBox* RzCBox_PageNum = nullptr;
    QPushButton* RzBBtn_UP = nullptr;
    QPushButton* RzBBtn_Next = nullptr;
    QPushButton* RzBmpButton11 = nullptr;
    QPushButton* RzBmpButton12 = nullptr;

    QFrame* RzPanel6 = nullptr;  // photo preview
    QLabel* Image3 = nullptr;

    QGroupBox* GroupBox4 = nullptr;  // entry panel
    QScrollArea* entryScroll = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label46 = nullptr;
    QLabel* Label47 = nullptr;
    QLineEdit* Edit_Per_AutoId = nullptr;
    QLineEdit* Edit_PersonId = nullptr;
    QLineEdit* Edit_Name = nullptr;
    QComboBox* RzCBox_Gender = nullptr;
    QLineEdit* Edit_IdNum = nullptr;
    QLineEdit* Edit_ID = nullptr;
    QComboBox* RzCBox_Area = nullptr;
    QComboBox* RzComboBox2 = nullptr;
    QComboBox* RzCBox_Power = nullptr;
    QLineEdit* Edit_PowerMode = nullptr;
    QDateTimeEdit* DTPicker_Birthday = nullptr;
    QLineEdit* Edit_Phone = nullptr;
    QLineEdit* Edit_Ethnic = nullptr;
    QLineEdit* Edit_Address4 = nullptr;
    QLineEdit* Edit_Address3 = nullptr;
    QLineEdit* Edit_Note = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QFrame* RzPanel23 = nullptr;
    QDateTimeEdit* DateTimePicker2 = nullptr;
    QCheckBox* CheckBox_School = nullptr;
    QComboBox* RzComboBox1 = nullptr;  // pass mode
    QLineEdit* Edit_IssuingAuthority = nullptr;
    QLineEdit* Edit_Expiredate = nullptr;
    QLineEdit* Edit_FileName = nullptr;
    QLineEdit* Edit_Pic = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image1_1 = nullptr;
    QLabel* Label_FaceCheck = nullptr;  // what the face check found
    QPushButton* RzBmpButton5 = nullptr;
    QPushButton* RzBmpButton6 = nullptr;
    QPushButton* RzBmpButton7 = nullptr;
    QPushButton* RzBBtn_AllSave = nullptr;
    QPushButton* RzBBtn_Save = nullptr;
    QPushButton* RzBBtn_EditSave = nullptr;
    QPushButton* RzBitBtn21 = nullptr;

    QFrame* RzPanel41 = nullptr;  // export panel
    QCheckBox* rzchckbxPer = nullptr;
    QCheckBox* rzchckbxPic = nullptr;
    QPushButton* RzBitBtn6 = nullptr;
    QPushButton* RzBitBtn7 = nullptr;
    QProgressBar* RzProgressStatus3 = nullptr;

    QFrame* RzPanel34 = nullptr;  // batch grouping
    QLabel* Label19 = nullptr;
    QComboBox* RzComboBox3 = nullptr;
    QComboBox* RzComboBox4 = nullptr;
    QPushButton* Button11 = nullptr;
    QPushButton* Button12 = nullptr;

    QPushButton* RzBitBtn5 = nullptr;  // open the import panel
    QGroupBox* GroupBox5 = nullptr;    // import panel
    QLineEdit* RzButtonEdit2 = nullptr;
    QPushButton* RzButtonEdit2Button = nullptr;
    QLineEdit* RzButtonEdit3 = nullptr;
    QPushButton* RzButtonEdit3Button = nullptr;
    QPushButton* RzBmpButton22 = nullptr;
    QPushButton* RzBmpButton23 = nullptr;
    QPushButton* RzBmpButton21 = nullptr;
    QPushButton* RzBmpButton3 = nullptr;
    QGroupBox* GroupBox20 = nullptr;
    QProgressBar* RzProgressStatus2 = nullptr;
    QListWidget* ListImportIssues = nullptr;
    QPushButton* btnSaveImportIssues = nullptr;
    QTimer* tmrShowInfo = nullptr;

    QPushButton* btnReadIDC = nullptr;
    QTimer* tmr_autoReadIDC = nullptr;
    QPushButton* RzBmpButton14 = nullptr;

    QFrame* RzP_4 = nullptr;  // camera panel
    QVideoWidget* VideoWindow = nullptr;
    QLabel* Image = nullptr;
    QPushButton* SnapShot = nullptr;
    QPushButton* SnapShot_1 = nullptr;
    QPushButton* SnapShot_2 = nullptr;
    QPushButton* RzBmpButton24 = nullptr;
    QFrame* RzP5_1 = nullptr;  // terminal panel
    QTreeWidget* TreeView4 = nullptr;
    QLabel* RzP5_3 = nullptr;
    QLabel* Url_Image = nullptr;
    QPushButton* RzBBtnUrl_1 = nullptr;
    QPushButton* RzBBtnUrl_2 = nullptr;
    QPushButton* RzBBtnUrl_3 = nullptr;
    QPushButton* RzBBtnUrl_4 = nullptr;
    QPushButton* RzBBtnUrl_5 = nullptr;
    QPushButton* RzBitBtn10 = nullptr;

    QPushButton* RzBmpButton8 = nullptr;  // open the second list
    QGroupBox* GroupBox17 = nullptr;
    QTreeWidget* RzCheckTree1 = nullptr;
    QPushButton* RzBmpButton15 = nullptr;
    QPushButton* RzBmpButton16 = nullptr;
    QPushButton* RzBmpButton17 = nullptr;
    QPushButton* RzBmpButton18 = nullptr;
    QPushButton* Button10 = nullptr;
    QLineEdit* Edit_Address = nullptr;  // old text of a value rename
    QTimer* Timer_CheckTreeEditend = nullptr;

    QLineEdit* Edit3 = nullptr;  // old text of a rename
    QTimer* Timer_InitForm = nullptr;

    // ---- state other Parts and tests read ---------------------------------------
    const persons::PersonFilter& personFilter() const { return filter_; }
    const persons::PageCount& pageCount() const { return pc_; }
    const persons::OrgTree& orgTree() const { return tree_; }
    persons::PhotoKind PhotoKind = persons::PhotoKind::None;
    const QImage& photo() const { return photo_; }

signals:
    // The organisation changed: other pages refresh their department lists.
    void organisationChanged();
    // The office-building scene's tree button: open the enterprise page.
    void enterprisePageRequested();
    // The face check of the photo in Image1 has finished.
    void faceCheckFinished();
    // The import locks (false) and unlocks (true) the main window.
    void lockMainWindow(bool enabled);
    // The batch import has ended (its outcome is in lastImport()).
    void importFinished();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class MyThread321_2;
    void buildUi();
    void connectHandlers();
    db::Connection& conn() const { return *conn_; }
    QString text(int personText) const;      // person texts in the language
    QString pageText(int n) const;           // page texts of the scene
    QString ui(const char* zh, const char* en) const;  // the page's own texts
    // The birthday picker: a date (a birthday), or none (shows today, stores nothing).
    void setBirthday(const std::optional<QDate>& date);
    // Why a chosen photo gave no picture, after person text 26.
    QString photoFailureText(const persons::LoadedPhoto& l) const;
    void message(const QString& text) const;
    void messageKey(int key) const;
    bool ask(const QString& text) const;
    void fillTree(const persons::OrgTree& t);
    void fillDepartmentCombos();
    QTreeWidgetItem* selectedNode() const;
    int nodeIndex(QTreeWidgetItem* item) const;
    QString rootText() const;
    QString ungroupedText() const;
    QString noneText() const;
    void showPage(int page);
    void firstPageAfterCount();
    void setPanelsEnabled(bool on);
    void setPhoto(const QImage& img);
    void clearPhoto();
    void applyFaceCheck(const persons::FaceCheck& r);
    // Writes the photo beside PerPic/<code>.jpg into *staged, to be committed
    // once the person row is stored.
    bool savePhotoFile(const QString& code, QString* relPath, bool* failed, std::optional<app::StagedFile>* staged);
    persons::PersonFields entryFields() const;
    persons::EntryCheck entryCheck() const;
    bool validate(persons::SaveAction action);
    void afterInsertReload();
    // Stores the entry as a new person (both save buttons); false, with the
    // message shown, when refused or failed. A non-null `emptyNote` fills an
    // empty note.
    bool insertEntry(persons::SaveAction action, const char* emptyNote);
    void clearEntryForContinue();
    void showEntryPanel(bool edit);
    QStringList csvTitles() const;
    void reloadAll();
    void buildPart2Ui();
    void connectPart2Handlers();
    void importEnded(const persons::ImportOutcome& outcome);
    void stopImportWorker();
    void fillSecondList();
    QString secondListBase() const;
    void closeCapturePanels();
    void connectCapture();
    persons::ImportOutcome lastImport_;
    MyThread321_2* importWorker_ = nullptr;
    QTreeWidgetItem* renamingValue_ = nullptr;
    bool renamingValueActive_ = false;

    db::Connection* conn_ = nullptr;
    texts::TML_SysConst pageTexts_;  // the scene texts, copied when the page opened
    persons::PersonFilter filter_;
    persons::PageCount pc_;
    persons::OrgTree tree_;
    std::vector<QTreeWidgetItem*> treeItems_;
    bool initialised_ = false;
    bool cardRequired_ = false, idRequired_ = false;
    bool renaming_ = false;
    QImage photo_;
    bool photoChanged_ = false;  // a photo was chosen since the panel opened
    bool birthdaySet_ = false;   // the birthday picker holds a birthday (not its default "today")
    bool faceCheckPending_ = false;  // started, its result not applied yet
    QFutureWatcher<persons::FaceCheck>* faceWatcher_ = nullptr;
    db::Query* exportQuery_ = nullptr;
    db::Query* pageQuery_ = nullptr;
};
