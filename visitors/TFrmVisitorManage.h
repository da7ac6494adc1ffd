// Page "访客管理": the visitor register on the paged grid (filters, marks,
// photo cells and previews, export), the editor that adds, edits and
// reviews visitors with their validity window, photos and ID card, the
// delete and the sign-out from the visitor terminals, and the terminals'
// status line. UI thread; the sign-out runs on its own thread and posts
// back.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>

#include "foundation/grid/PagedGrid.h"
#include "foundation/ui/modulepage.h"
#include "visitors/visitor_register.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimeEdit;
class QTimer;
class TfrmFaceCapture;

namespace app {
class ThreadDeleteVisitor;
}
namespace db {
class Connection;
}

// The data module's connection; before the data module exists, a closed
// stand-in.
db::Connection& visitorPageConnection();

class TFrmVisitorManage : public app::ModulePage {
    Q_OBJECT
public:
    explicit TFrmVisitorManage(QWidget* parent = nullptr);
    ~TFrmVisitorManage() override;

    enum class Mode { Add, Edit, Review };

    // ---- list ----
    bool QueryFirstPage();
    void btnQueryClick();
    void btnResetClick();
    void tmrAutoQueryTimer();
    void Timer_ShowGox4Timer();
    void dbgrdhVistorCellClick(int row, int column, const QPoint& pagePos);
    void dbgrdhVistorMouseDown();
    // Export of the marked visitors.
    void btnSelectExportClick();
    void RzBitBtn1Click();
    void RzBmpButton8Click();

    // ---- editor ----
    void RzBmpButton1Click();  // add
    void btnEditClick();
    void btnCheckClick();      // review
    void btnSaveClick();
    void btnAddContinuationClick();
    void btnCancelClick();
    void btnEditContinuClick();
    void RzBitBtn7Click();     // cancel (also "X")
    void btnOkClick();         // approve
    void btnNoClick();         // refuse
    bool InsertVisitor();
    bool UpdateVisitor(const QString& word);
    bool LoadCheckedVisitor(const QString& word);
    void ResetVisitorForm();
    void EnableIdentityFields(bool on);
    void LoadNationList();
    // Appends a stored ethnic-group name to the list, shown in the language.
    void addNation(const QString& stored, bool select = true);
    // Validity settings (also run when the visitor settings are saved).
    void GetVisitorSet();
    QString ReadVisitorTimeSetting();
    QString BuildDurationWindow();
    void RzRadioButton1Click();
    void RzRadioButton2Click();
    void RzComboBox6Change();
    // Photo and card inputs.
    void RzBmpButton6Click();  // "本地上传"
    void btnReadRFICClick();
    void loadFacePhotoFile(const QString& file);

    // ---- delete, sign-out, status ----
    void RzBmpButton2Click();
    void RzBmpButton4Click();
    void tmr_RZDevStateCheckTimer();
    bool signOutBusy() const { return signOut_ != nullptr; }

    // "Now" of the validity checks and windows; tests pin it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Chooses the photo file and the export folder ("" on cancel); tests replace them.
    std::function<QString()> photoFileChooser;
    std::function<QString()> exportFolderChooser;

    grid::PagedGrid* grid() const { return grid_; }
    Mode editMode() const { return EditMode; }
    bool editorOpen() const;
    const QString& facePhotoPath() const { return FacePhotoPath; }
    const QString& idPhotoPath() const { return IdPhotoPath; }
    const QString& timeWindowText() const { return TimeWindowText; }
    const QString& defaultEndTime() const { return DefaultEndTime; }
    TfrmFaceCapture* capture() const { return capture_; }

    // Tool bar and filters.
    QWidget* rzpnlVisitorManageTop = nullptr;
    QPushButton* RzBmpButton1 = nullptr;
    QPushButton* btnCheck = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* RzBmpButton2 = nullptr;
    QPushButton* RzBmpButton4 = nullptr;
    QWidget* filterBar = nullptr;
    QLineEdit* edtVisName = nullptr;
    QLineEdit* edtVisIdNum = nullptr;
    QLineEdit* edtVisPhone = nullptr;
    QLineEdit* edtVisIcNum = nullptr;
    QWidget* RzPanel8 = nullptr;
    QComboBox* cbbVerify = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QTimeEdit* DateTimePicker2 = nullptr;
    QDateEdit* DateTimePicker3 = nullptr;
    QTimeEdit* DateTimePicker4 = nullptr;
    QPushButton* btnQuery = nullptr;
    QPushButton* btnReset = nullptr;
    QCheckBox* rzchckbxAutoQuery = nullptr;
    QPushButton* btnSelectExport = nullptr;
    QLabel* RzPanelRZConnState = nullptr;
    QLabel* rzpnlShowPic = nullptr;
    QLabel* RzPanelPic = nullptr;
    QTimer* tmrAutoQuery = nullptr;
    QTimer* tmr_RZDevStateCheck = nullptr;
    QTimer* Timer_ShowGox4 = nullptr;
    // Progress of the sign-out.
    QGroupBox* GroupBox19 = nullptr;
    QProgressBar* RzProgressStatus1 = nullptr;
    QLabel* Label4 = nullptr;
    // Export panel.
    QFrame* RzPanel17 = nullptr;
    QCheckBox* chkExportData = nullptr;
    QCheckBox* chkExportPictures = nullptr;
    QProgressBar* RzProgressStatus3 = nullptr;
    QPushButton* RzBitBtn1 = nullptr;
    QPushButton* RzBmpButton8 = nullptr;

    // Editor panel.
    QFrame* rzpnlVisitorInfo = nullptr;
    QLabel* RzLabel1 = nullptr;
    QPushButton* RzBmpButton7 = nullptr;
    QLineEdit* Edit_Vis_AutoId = nullptr;
    QLineEdit* edtMyIDC = nullptr;
    QLineEdit* Edit_FileName = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QLineEdit* edtName = nullptr;
    QDateEdit* edtValiditydate = nullptr;
    QRadioButton* RzRadioButton1 = nullptr;
    QTimeEdit* rzdtmpckrvalidTime = nullptr;
    QRadioButton* RzRadioButton2 = nullptr;
    QComboBox* RzComboBox6 = nullptr;
    QLabel* lblShowTimeBegin = nullptr;
    QLabel* lblShowTimeEnd = nullptr;
    QLineEdit* RzEditIDC = nullptr;
    QComboBox* cbbGender = nullptr;
    QComboBox* cbbnation = nullptr;
    QDateEdit* edtbirthday = nullptr;
    QLineEdit* edtaddress = nullptr;
    QLineEdit* edtIssuingAuthority = nullptr;
    QDateEdit* edtExpiredate = nullptr;
    QLineEdit* edtPerPhone = nullptr;
    QLineEdit* edtIcNum = nullptr;
    QPushButton* btnReadRFIC = nullptr;
    QLineEdit* edtVisitor = nullptr;
    QLineEdit* mmoRemrk = nullptr;
    QLabel* imgIDC = nullptr;
    QLabel* imgSnap = nullptr;
    QLabel* lblFaceCheck = nullptr;  // what the face check found
    QPushButton* RzBmpButton5 = nullptr;  // camera
    QPushButton* RzBmpButton6 = nullptr;  // file
    QPushButton* RzBitBtn2 = nullptr;     // terminal
    QWidget* rzpnladdedit = nullptr;
    QPushButton* btnAddContinuation = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QWidget* rzpnlEditContinu = nullptr;
    QPushButton* btnEditContinu = nullptr;
    QPushButton* RzBitBtn7 = nullptr;
    QWidget* rzpnlVerify = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnNo = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildList();
    void buildEditor();
    void buildPanels();
    void connectHandlers();
    void connectCapture();
    void FormShow();
    void placeEditor();
    void openEditor(Mode mode);
    void closeEditor();
    void reviewLayout(bool review);
    visitors::VisitorFilter currentFilter() const;
    void setFacePicture(const QImage& image);
    void setIdPicture(const QImage& image);
    void ShowScaledPicture(const QString& file, QLabel* box);
    bool saveRow(const QString& word);
    void say(const char* zh, const char* en, const QString& detail = {}) const;
    void sayText(const QString& text) const;
    bool ask(const char* zh, const char* en) const;
    void setBusy(bool busy);
    void signOutProgress(int percent, const QString& label);
    void signOutFinished(bool autoQuery);
    bool writeExport(const QString& file, const QString& folder, bool data, bool pictures);

    grid::PagedGrid* grid_ = nullptr;
    TfrmFaceCapture* capture_ = nullptr;
    Mode EditMode = Mode::Add;
    QString FacePhotoPath, IdPhotoPath;
    QImage faceImage_, idImage_;  // the boxes' pictures as loaded
    QString ReviewVerdict;
    bool ContinueBatch = false;
    QString DefaultEndTime = "23:59:59";
    QString TimeWindowText;
    bool reviewShown_ = true;
    std::unique_ptr<app::ThreadDeleteVisitor> signOut_;
    bool shownOnce_ = false;
};
