// Main window: the hub that opens every module page in a tab of its page
// control, once per page index, with the home tab of module tiles and the
// two wizard panels. UI thread only.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <thread>

#include "attendance/attendance.h"
#include "foundation/ui/modulepage.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSystemTrayIcon;
class QMenu;
class QPushButton;
class QTabWidget;
class QTcpServer;
class QTimer;

namespace app {
// A home tile: picture, caption and description; a click on any part clicks it.
class Tile;
class VisitorDownload;
}  // namespace app

namespace devices {
class MyThreadIntiCamera;
class HeartbeatTicker;
class ThreadDevImageCB;
class ThreadDevState;
}  // namespace devices

// The module pages the hub can open.
enum class PageKind {
    State,           // TfrmState1, index 1
    DevManage,       // TfrmDevManage1, index 2
    Person,          // TfrmPerson1, index 3
    Worker,          // TfrmWorker1, index 3
    AccessControl,   // TfrmAccessControl1, index 4
    VisitorManage,   // TFrmVisitorManage, index 5
    Sysmanger,       // TfrmSysmanger, index 6
    RealTime,        // TfrmRealTime1, index 7
    Enterprise,      // TfrmEnterprise1, index 9
    ProjectControl,  // TfrmProjectControl1, index 9
    CwControl,       // TfrmCwControl1, index 10
};

class TfrmFirstMain : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFirstMain(QWidget* parent = nullptr);
    ~TfrmFirstMain() override;

    // Opens the page or activates the tab that already holds its index.
    void CreateTabSheet(PageKind kind, int pageIndex);
    // Close request of the tab at `position` (the home tab never closes).
    void CloseTab(int position);
    void cxPageMainPageChange(int position);

    // Tile handlers.
    void RzP_1Click();   // live records
    void RzP_2Click();   // live monitor
    void RzP_3Click();   // access control
    void RzP_4Click();   // device management
    void RzP_5Click();   // persons
    void RzP_6Click();   // attendance
    void RzP_7Click();   // visitors
    void RzP_8Click();   // system maintenance
    void RzP_9Click();   // enterprises
    void RzP_10Click();  // projects
    void RzP_11Click();  // workers

    // Scene tiles and home layout.
    void ApplySceneTiles();
    void ShowRzBmpButton();
    void ShowAccessWizard(bool show);
    void ShowAttendanceWizard(bool show);
    void RzBmpButton2Click();  // maximise / restore

    // Relay operations of other subsystems.
    void UpdateDevInfo();
    void UpdateDevInfo1();
    void UpdateOSInfo();
    void Enterprise_Show();
    void UpDatePowerSet();
    void UpDatePName();
    void UpDateTIName();
    void ChangePerID_IC(bool idRequired, bool cardRequired);
    void lockFirstFormain(bool enabled);
    void RzBBtnTemperature_Click();

    // Start-up sequence and background timers.
    void FormShow();
    void Timer_ADOConnTimer();
    // Tells the operator that the embedded data file cannot be used and why,
    // and offers the newest usable backup in its place. True when restored
    // and connected again.
    bool offerDataFileRestore(const QString& problem);
    // SQLite's check of every page of the embedded data file reads the whole
    // file: it runs on a thread of its own connection while the start goes
    // on; a damaged page is told (and the backup offered) when it is found.
    void checkDataFilePages(const QString& file);
    void dataFilePagesDamaged(const QString& problem, int restoresBefore);
    void Timer_DSDownPersonTimer();
    // Person download: the scheduler's settings and the progress label hooks
    // (after the database and the device library are up); one pass at once.
    void StartPersonDownload();
    void Timer_MyTh021();
    // Enables the home and wizard tiles by the operator's rights.
    void JudgeMainMenu1();
    // Applies WindowTable and HintTable to the window's controls, then shows
    // the operator of this login (ShowUserInfo).
    void ChangeCurrColor();
    void ShowUserInfo();
    // The 30 s tick's work with the clock as a parameter (tests pin it).
    void runBackgroundTick(const QDateTime& now);
    bool purgeDone() const { return purgeDone_; }
    // The day of the last daily completion that finished, "" before.
    QString lastCompletionDate() const { return completion_.doneDay().toString("yyyy-MM-dd"); }

    // Device upkeep (TfrmFirstMain_startup.cpp): the start-up sequence starts
    // the login worker, the heartbeat and the two ring workers; the window
    // stops them when it goes, before the device library ends.
    void startDeviceThreads();
    void stopDeviceThreads();
    void Timer_heartbeatTimer();   // every 5000 ms
    void refreshDevicePages();     // UI thread: device-state and device pages
    QTimer* Timer_heartbeat = nullptr;
    std::unique_ptr<devices::MyThreadIntiCamera> MyThreadIntiCamera_;
    std::unique_ptr<devices::HeartbeatTicker> heartbeat_;
    std::unique_ptr<devices::ThreadDevImageCB> ThreadDevImageCB_;
    std::unique_ptr<devices::ThreadDevState> ThreadDevState_;
    // Visitor terminals: a collecting cycle every 10 s, the timer enabled
    // again when the cycle ends.
    void tmr_DSDownVisitorTimer();
    std::unique_ptr<app::VisitorDownload> visitorDownload_;
    std::thread dataFileCheck_;
    int dataFileRestores_ = 0;   // data files put back from a backup (UI thread)

    // The open page of a kind, or null.
    app::ModulePage* openPage(PageKind kind) const;
    bool isOpen(PageKind kind) const { return openPage(kind) != nullptr; }

    QWidget* RzPanel_Title = nullptr;
    QLabel* Label4 = nullptr;            // product name
    QLabel* Label_UserName = nullptr;    // operator in the title bar
    QFrame* RzPanel_User = nullptr;      // user name, type and login time
    QLabel *Label_UserName1 = nullptr, *Label_UserName2 = nullptr, *Label_UserType1 = nullptr,
           *Label_UserType2 = nullptr, *Label_UserTime1 = nullptr, *Label_UserTime2 = nullptr;
    QPushButton* RzBmpButton1 = nullptr;   // minimise
    QPushButton* RzBmpButton2 = nullptr;   // maximise / restore
    QPushButton* RzBmpButton3 = nullptr;   // close
    QPushButton* RzBmpButton22 = nullptr;  // help
    QPushButton* RzBmpButton24 = nullptr;  // lock
    QMenu* PopupMenuHelp = nullptr;
    QTabWidget* cxPageMain = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* RzPanel_Tiles = nullptr;
    QLabel* Label23 = nullptr;  // "所属场景："
    QLabel* Label24 = nullptr;  // scene name
    QLabel* Label21 = nullptr;  // access wizard entry
    QLabel* Label25 = nullptr;  // attendance wizard entry
    QFrame* RzGroupBar = nullptr;
    QFrame* RzPanel_MJ = nullptr;  // access wizard panel
    QFrame* RzPanel_CW = nullptr;  // attendance wizard panel
    std::map<QString, app::Tile*> tiles;  // by control name RzP_1 .. RzP_11
    QTimer* Timer_PanelShow = nullptr;
    QTimer* Timer1_ShowForm = nullptr;
    QTimer* Timer_ADOConn = nullptr;
    QTimer* Timer_DSDownPerson = nullptr;
    QTimer* tmr_DSDownVisitor = nullptr;
    // Liveness listener probed by the watchdog (127.0.0.1, [Con] ServerPort, 9851).
    QTcpServer* ServerSocket1 = nullptr;
    QString deviceInitialisingCaption, deviceManagementCaption, lockCaptionPrefix;

protected:
    void showEvent(QShowEvent* e) override;
    // Esc never closes the main window and Enter never clicks a title-bar
    // button: the window ends through its close button or the tray only.
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override {}
    void closeEvent(QCloseEvent* e) override;

signals:
    // The start-up sequence has run (connected tells whether it went past the database).
    void startupFinished(bool connected);
    // A page was opened (class name) - for the operator log and tests.
    void pageOpened(const QString& className);

private:
    void buildTitleBar();
    void buildHome();
    app::Tile* addTile(const QString& name, const QString& caption, const QString& captionName,
                       const QString& description, const QString& descriptionName, void (TfrmFirstMain::*handler)());
    QFrame* buildWizard(const QString& name, const QString& returnName,
                        const std::vector<std::tuple<QString, QString, QString, std::function<void()>>>& items);
    void openDevicePageGuarded();
    void forward(std::initializer_list<PageKind> kinds, app::PageRefresh what);
    void clearRegistryForTag(int tag);

    std::map<PageKind, QPointer<app::ModulePage>> open_;
    QString maximiseHint_ = "最大化", normalHint_ = "正常窗体";
    QSize normalSize_;
    int lastTabPosition_ = 0;
    bool shown_ = false;
    bool purgeDone_ = false;
    attendance::DailyCompletion completion_;

    // ---- lock bar, tray icon, help menu, release notes, language refresh
    // and exit (TfrmFirstMain_lock.cpp) ----
public:
    void setupLockAndTray();      // builds the lock bar, tray and notes; constructor only
    void RzBmpButton24Click();    // lock
    void RzBitBtnUnlock1Click();  // first unlock button: shows the password row
    void RzBitBtnUnlock2Click();  // checks the password (also Enter in the field)
    void RzBitBtnCancelClick();
    void Timer_LockTimer();
    void Edit_LockPassChange();
    bool isLocked() const;
    void setLockedControls(bool locked);
    void RzBmpButton3Click();     // exit
    void KillSelf();
    void UpDateLanguageMark();
    void UpDateSceneMark();
    void VisionShow(bool force = false);
    void Timer_VisionTimer();
    void RzBitBtnVisionClick();   // "我知道了"
    void N11Click();              // password change
    void N1112Click();            // release notes
    void N2221Click();            // about
    void TrayIcon1Activated(int reason);
    void updateTrayMenu();
    static QString GB2Big(const QString& text);
    // A person download runs while the download-progress label is shown.
    void setDownloadRunning(bool on);
    bool downloadRunning() const;

    QWidget* RzPanel_Lock = nullptr;
    QLabel* RzLabel_Lock = nullptr;
    QPushButton* RzBitBtnUnlock1 = nullptr;
    QLabel* Label_LockPass = nullptr;
    QLineEdit* Edit_LockPass = nullptr;
    QPushButton* RzBitBtnUnlock2 = nullptr;
    QPushButton* RzBitBtnCancel = nullptr;
    QTimer* Timer_Lock = nullptr;  // 15 s
    QLabel* Label_DownProgress = nullptr;
    QLabel* Lab_ShowDown = nullptr;  // the same label: the person download's progress
    QSystemTrayIcon* TrayIcon1 = nullptr;  // null where the desktop has no tray
    QMenu* PopupMenuTray = nullptr;
    QFrame* RzPanel_Vision = nullptr;
    QPlainTextEdit* Memo_Vision = nullptr;
    QLabel* Label30 = nullptr;            // release notes title
    QLabel* Label_VisionCount = nullptr;  // "Label31", the countdown
    QPushButton* RzBitBtnVision = nullptr;
    QTimer* Timer_Vision = nullptr;  // 1 s countdown
    QTimer* Timer_DataBackup = nullptr;  // automatic backup schedule, 60 s
    // Modal windows of the menus; tests replace them.
    std::function<void(QDialog*)> runModal;

private:
    int visionCount_ = 0;
};
