// Page "工人管理": the real-name register of the site's workers in the paged
// grid (filters by name or ID number, unit, team, work type, team leader
// and photo; photo thumbnails and a photo pop-up), the editor (add, save
// and continue, edit of the first marked worker, the checks in order, ID
// card, face photo from a file, the camera or a terminal), delete, batch
// assignment to a unit and team, the work types, the import on its own
// thread and the export with or without photos. UI thread; the import
// worker touches no widget.
#pragma once

#include <QImage>
#include <functional>
#include <vector>

#include "foundation/grid/PagedGrid.h"
#include "foundation/ui/modulepage.h"
#include "persons/person_import.h"
#include "persons/photo.h"
#include "site/workers.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmFaceCapture;
class MyThread321;

namespace app {
class StagedFile;
}
namespace db {
class Connection;
}

class TfrmWorker1 : public app::ModulePage {
    Q_OBJECT
public:
    // On the data module's connection.
    explicit TfrmWorker1(QWidget* parent = nullptr);
    // On a connection of the caller's (tests, benchmarks).
    TfrmWorker1(db::Connection& conn, QWidget* parent = nullptr);
    ~TfrmWorker1() override;

    void refresh(app::PageRefresh what) override;

    // ---- start-up, lists, layout ----------------------------------------------
    void Timer_InitFormTimer();
    void CoountDevArea11();    // the three unit lists
    void RzCBox_PName1Change();  // the filter's team list
    void RzCBox_PNameChange();   // the editor's team list
    void RzCBox_PName2Change();  // the assignment's team list
    void CoountDevArea3();     // the two work-type lists
    void frmPersonMaxMin();
    void Timer_MaxMinTimer();

    // ---- listing ----------------------------------------------------------------
    void RzBitBtn2Click();  // query
    void RzBitBtn4Click();  // reset the filter
    void ShowNewInfo(const QString& unit, const QString& team);
    site::WorkerFilter filter() const;

    // ---- editor -------------------------------------------------------------------
    void RzBitBtn1Click();    // add
    void RzBBtn_EditClick();  // edit the first marked worker
    void RzBBtn_SaveClick();
    void RzBBtn_AllSaveClick();  // save and continue
    void RzBBtn_EditSaveClick();
    void RzBitBtn21Click();  // close (also "X")
    void Edit_IDChange();
    void Edit_PhoneChange();
    void Edit_UrgentPhoneChange();
    void RzBBtn_DelClick();
    void RzBitBtn3Click();  // open the batch assignment
    void Button11Click();   // assign
    void Button12Click();   // close the assignment
    void Image3Click();     // hide the photo pop-up
    void DBGridEh1MouseDown(int row, int column);

    // ---- photos and the ID card ------------------------------------------------------
    void RzBmpButton6Click();  // picture file
    void RzBmpButton5Click();  // camera
    void RzBmpButton7Click();  // terminal
    void btnReadIDCClick();
    void tmr_autoReadIDCTimer();
    int FillFromCardRecord(const QByteArray& record);
    void ShowScaledPicture(const QString& file);
    persons::PhotoKind PhotoKind = persons::PhotoKind::None;
    qint64 PhotoSourceSize = 0;  // bytes of the last locally loaded file
    const QImage& photo() const { return photo_; }
    const QImage& idPhoto() const { return idPhoto_; }

    // ---- work types -------------------------------------------------------------------
    void RzBmpButton8Click();   // open the panel
    void CoountDevArea2();      // the tree
    void RzBmpButton15Click();  // add
    void RzBmpButton16Click();  // rename the selected type
    void RzCheckTree1Edited(QTreeWidgetItem* item, const QString& newText);
    void Timer_CheckTreeEditendTimer();
    void RzBmpButton17Click();  // delete the ticked types
    void RzBmpButton18Click();  // close

    // ---- import, template, export -------------------------------------------------------
    void RzBitBtn5Click();            // open the import panel
    void RzButtonEdit2ButtonClick();  // choose the file
    void RzButtonEdit3ButtonClick();  // choose the photo folder
    void RzBmpButton22Click();        // start
    void RzBmpButton23Click();        // close the panel
    void tmrShowInfoTimer();
    bool importRunning() const { return importWorker_ != nullptr; }
    const persons::ImportOutcome& lastImport() const { return lastImport_; }
    QString ImportResultText;
    void RzBmpButton3Click();  // template
    void RzBmpButton4Click();  // open the export dialog
    void RzBitBtn6Click();     // export
    void RzBitBtn7Click();     // close the export dialog

    // Dialogs, replaceable (tests answer them). An empty answer is a cancel.
    std::function<QString()> choosePhotoFile;
    std::function<QString(const QString& proposed)> chooseCsvFile;
    std::function<QString(const QString& proposed)> chooseExportFolder;
    std::function<QString()> chooseImportFile;
    std::function<QString()> choosePhotoFolder;

    grid::PagedGrid* grid() const { return grid_; }
    TfrmFaceCapture* capture() const { return capture_; }
    int editingId() const { return editingId_; }

    // ---- controls (names as the page's captions know them) ------------------
    QFrame* RzPanel2 = nullptr;  // tool bar
    QLineEdit* Edit_SelectStr = nullptr;
    QComboBox* RzCBox_PName1 = nullptr;
    QComboBox* RzCBox_TName1 = nullptr;
    QComboBox* RzCBox_WorkType1 = nullptr;
    QComboBox* RzCBox_IsTeam1 = nullptr;
    QComboBox* RzCBox_Phone = nullptr;
    QPushButton* RzBitBtn2 = nullptr;
    QPushButton* RzBitBtn4 = nullptr;
    QPushButton* RzBitBtn1 = nullptr;
    QPushButton* RzBBtn_Edit = nullptr;
    QPushButton* RzBBtn_Del = nullptr;
    QPushButton* RzBitBtn5 = nullptr;
    QPushButton* RzBitBtn3 = nullptr;
    QPushButton* RzBmpButton8 = nullptr;
    QPushButton* RzBmpButton4 = nullptr;  // export (bottom bar)

    QFrame* RzPanel6 = nullptr;  // photo pop-up
    QLabel* Image3 = nullptr;

    QFrame* GroupBox4 = nullptr;  // editor
    QScrollArea* ScrollBox1 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label47 = nullptr;  // the ID number's asterisk
    QPushButton* RzBmpButton14 = nullptr;
    QLineEdit* Edit_Name = nullptr;
    QComboBox* RzCBox_PName = nullptr;
    QComboBox* RzCBox_TName = nullptr;
    QComboBox* RzCBox_Type = nullptr;
    QComboBox* RzCBox_WorkType = nullptr;
    QComboBox* RzCBox_IsTeam = nullptr;
    QLineEdit* Edit_ID = nullptr;
    QLineEdit* Edit_Ethnic = nullptr;
    QDateEdit* DTPicker_Birthday = nullptr;
    QLineEdit* Edit_Address = nullptr;
    QLineEdit* Edit_IssuingAuthority = nullptr;
    QLineEdit* Edit_Expiredate = nullptr;
    QLineEdit* Edit_Phone = nullptr;
    QComboBox* RzCBox_Education = nullptr;
    QComboBox* RzCBox_Political = nullptr;
    QDateEdit* DTPicker_InData = nullptr;
    QLineEdit* Edit_ICID = nullptr;
    QLineEdit* Edit_UrgentPer = nullptr;
    QLineEdit* Edit_UrgentPhone = nullptr;
    QLabel* Image1 = nullptr;    // face photo
    QLabel* Label_FaceCheck = nullptr;  // what the face check found
    QLabel* Image1_1 = nullptr;  // ID-card photo
    QPushButton* RzBmpButton5 = nullptr;
    QPushButton* RzBmpButton6 = nullptr;
    QPushButton* RzBmpButton7 = nullptr;
    QPushButton* btnReadIDC = nullptr;
    QTimer* tmr_autoReadIDC = nullptr;
    QPushButton* RzBBtn_AllSave = nullptr;
    QPushButton* RzBBtn_Save = nullptr;
    QPushButton* RzBBtn_EditSave = nullptr;
    QPushButton* RzBitBtn21 = nullptr;

    QFrame* RzPanel34 = nullptr;  // batch assignment
    QComboBox* RzCBox_PName2 = nullptr;
    QComboBox* RzCBox_TName2 = nullptr;
    QPushButton* Button11 = nullptr;
    QPushButton* Button12 = nullptr;

    QFrame* GroupBox17 = nullptr;  // work types
    QLabel* Label26 = nullptr;
    QTreeWidget* RzCheckTree1 = nullptr;
    QPushButton* RzBmpButton15 = nullptr;
    QPushButton* RzBmpButton16 = nullptr;
    QPushButton* RzBmpButton17 = nullptr;
    QPushButton* RzBmpButton18 = nullptr;
    QTimer* Timer_CheckTreeEditend = nullptr;

    QFrame* GroupBox5 = nullptr;  // import
    QLineEdit* RzButtonEdit2 = nullptr;
    QPushButton* RzButtonEdit2Button = nullptr;
    QLineEdit* RzButtonEdit3 = nullptr;
    QPushButton* RzButtonEdit3Button = nullptr;
    QPushButton* RzBmpButton3 = nullptr;
    QPushButton* RzBmpButton22 = nullptr;
    QPushButton* RzBmpButton23 = nullptr;
    QGroupBox* GroupBox20 = nullptr;
    QProgressBar* RzProgressStatus2 = nullptr;
    QListWidget* ListImportIssues = nullptr;
    QTimer* tmrShowInfo = nullptr;

    QFrame* RzPanel41 = nullptr;  // export
    QCheckBox* rzchckbxPer = nullptr;
    QCheckBox* rzchckbxPic = nullptr;
    QProgressBar* RzProgressStatus3 = nullptr;
    QPushButton* RzBitBtn6 = nullptr;
    QPushButton* RzBitBtn7 = nullptr;

signals:
    // The import locks (false) and unlocks (true) the main window.
    void lockMainWindow(bool enabled);
    void importFinished();
    // Work types closed: the other pages refresh their lists (UpdateOSInfo).
    void workTypesChanged();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class MyThread321;
    void buildUi();
    void buildEditor();
    void buildPanels();
    void connectHandlers();
    void connectCapture();
    db::Connection& conn() const { return *conn_; }
    void say(const char* zh, const char* en, const QString& detail = {}) const;
    bool ask(const QString& text) const;
    void setBarsEnabled(bool on);
    void placeRight(QWidget* panel);
    void hidePopup();
    void openEditor(bool edit);
    void clearEditor();
    void setPhoto(const QImage& img);
    void showStoredPicture(QLabel* label, QImage* into, const QString& stored);
    bool checkEditor(bool edit);
    site::Worker editorWorker() const;
    bool writePhotos(site::Worker* w, bool continueMode, std::vector<app::StagedFile>* staged, QString* error);
    void fillEditor(const site::Worker& w);
    void importEnded(const persons::ImportOutcome& out);
    QStringList csvHeader() const;
    QString exportStamp() const;

    db::Connection* conn_;
    grid::PagedGrid* grid_ = nullptr;
    TfrmFaceCapture* capture_ = nullptr;
    QTimer* Timer_MaxMin = nullptr;
    QImage photo_, idPhoto_;
    int editingId_ = 0;  // 0: the editor adds
    bool idRequired_ = false;
    bool initialised_ = false;
    QString renamingFrom_;
    QTreeWidgetItem* renaming_ = nullptr;
    MyThread321* importWorker_ = nullptr;
    persons::ImportOutcome lastImport_;
};
