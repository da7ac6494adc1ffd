// Main window: lock bar, tray icon, help menu, release notes, language
// refresh, automatic backup tick and exit.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/data/TDM.h"
#include "app/TfrmChangePassWord.h"
#include "app/TfrmFirstMain.h"
#include "app/TfrmSysmanger.h"
#include "foundation/accounts/accounts.h"
#include "base/helpers.h"
#include "base/inifile.h"
#include "base/log.h"
#include "base/paths.h"
#include "app/db_backup.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/settings_report.h"
#include "permissions/download_sender.h"

namespace {

constexpr int kLockSeconds = 15;
constexpr int kVisionSeconds = 30;
const char* const kDownProgressStyle = "QLabel { background: #73C3DC; color: white; }";

QString visionFile() { return app::ProgramFolder() + "iniconfig/VisionConfig.ini"; }

const char* const kReleaseNotes =
    "V3.0.5\n"
    "- 锁定界面需输入当前账户密码解锁\n"
    "- 数据库设置支持本机MySql数据库的安装与初始化\n"
    "- 数据库备份支持自动备份与手动备份\n"
    "V3.0.4\n"
    "- 系统维护页面按账户权限显示配置项\n";
const char* const kReleaseNotesEn =
    "V3.0.5\n"
    "- The lock screen is unlocked with the current account's password\n"
    "- The database settings install and initialise a MySQL database on this computer\n"
    "- The database backup runs automatically or by hand\n"
    "V3.0.4\n"
    "- System maintenance shows the settings the account has rights to\n";

}  // namespace

void TfrmFirstMain::setupLockAndTray() {
    runModal = [](QDialog* d) { d->exec(); };

    // Lock bar over the title bar.
    RzPanel_Lock = new QWidget(RzPanel_Title);
    RzPanel_Lock->setObjectName("RzPanel_Lock");
    RzPanel_Lock->setAutoFillBackground(true);
    RzPanel_Lock->setStyleSheet(
        "#RzPanel_Lock { background: #E5E4E3; } QLabel { color: black; } "
        "QPushButton { color: white; background: #73C3DC; border: none; padding: 4px 14px; } "
        "QPushButton:pressed { background: #4AB0D2; }");
    auto* h = new QHBoxLayout(RzPanel_Lock);
    h->setContentsMargins(12, 0, 12, 0);
    h->addStretch(1);
    RzLabel_Lock = new QLabel(RzPanel_Lock);
    RzLabel_Lock->setObjectName("Label_Lock");
    RzBitBtnUnlock1 = new QPushButton("解 锁", RzPanel_Lock);
    RzBitBtnUnlock1->setObjectName("RzBmpBtn_UnLock1");
    Label_LockPass = new QLabel("密码：", RzPanel_Lock);
    Label_LockPass->setObjectName("Label_lockPW");
    Edit_LockPass = new QLineEdit(RzPanel_Lock);
    Edit_LockPass->setObjectName("Edit_LockPass");
    Edit_LockPass->setEchoMode(QLineEdit::Password);
    RzBitBtnUnlock2 = new QPushButton("解 锁", RzPanel_Lock);
    RzBitBtnUnlock2->setObjectName("RzBmpBtn_UnLock2");
    RzBitBtnCancel = new QPushButton("取 消", RzPanel_Lock);
    RzBitBtnCancel->setObjectName("RzBmpBtn_Cancel");
    h->addWidget(RzLabel_Lock);
    h->addSpacing(20);
    h->addWidget(RzBitBtnUnlock1);
    for (QWidget* w : std::initializer_list<QWidget*>{Label_LockPass, Edit_LockPass, RzBitBtnUnlock2, RzBitBtnCancel})
        h->addWidget(w);
    h->addStretch(1);
    RzPanel_Lock->hide();
    Timer_Lock = new QTimer(this);
    Timer_Lock->setObjectName("Timer_Lock");
    Timer_Lock->setSingleShot(true);
    Timer_Lock->setInterval(kLockSeconds * 1000);
    connect(RzBmpButton24, &QPushButton::clicked, this, &TfrmFirstMain::RzBmpButton24Click);
    connect(RzBitBtnUnlock1, &QPushButton::clicked, this, &TfrmFirstMain::RzBitBtnUnlock1Click);
    connect(RzBitBtnUnlock2, &QPushButton::clicked, this, &TfrmFirstMain::RzBitBtnUnlock2Click);
    connect(Edit_LockPass, &QLineEdit::returnPressed, this, &TfrmFirstMain::RzBitBtnUnlock2Click);
    connect(Edit_LockPass, &QLineEdit::textEdited, this, &TfrmFirstMain::Edit_LockPassChange);
    connect(RzBitBtnCancel, &QPushButton::clicked, this, &TfrmFirstMain::RzBitBtnCancelClick);
    connect(Timer_Lock, &QTimer::timeout, this, &TfrmFirstMain::Timer_LockTimer);

    Label_DownProgress = new QLabel(RzPanel_Title);
    Label_DownProgress->setObjectName("Label_DownProgress");
    Label_DownProgress->setStyleSheet(kDownProgressStyle);
    Label_DownProgress->hide();
    Lab_ShowDown = Label_DownProgress;

    // Help menu.
    for (QAction* a : PopupMenuHelp->actions()) {
        if (a->objectName() == "N11") connect(a, &QAction::triggered, this, &TfrmFirstMain::N11Click);
        if (a->objectName() == "N1112") connect(a, &QAction::triggered, this, &TfrmFirstMain::N1112Click);
        if (a->objectName() == "N2221") connect(a, &QAction::triggered, this, &TfrmFirstMain::N2221Click);
    }

    // Tray menu; the icon only where the desktop has a tray.
    PopupMenuTray = new QMenu(this);
    PopupMenuTray->setObjectName("PopupMenuTray");
    QAction* show = PopupMenuTray->addAction("显示");
    show->setObjectName("MenuItem1");
    QAction* pass = PopupMenuTray->addAction("修改密码");
    pass->setObjectName("N2");
    QAction* quit = PopupMenuTray->addAction("退出系统");
    quit->setObjectName("N3");
    connect(show, &QAction::triggered, this, [this] { showNormal(); activateWindow(); });
    connect(pass, &QAction::triggered, this, [this] {
        showNormal();
        N11Click();
    });
    connect(quit, &QAction::triggered, this, [this] { KillSelf(); });
    connect(PopupMenuTray, &QMenu::aboutToShow, this, &TfrmFirstMain::updateTrayMenu);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        TrayIcon1 = new QSystemTrayIcon(this);
        TrayIcon1->setObjectName("TrayIcon1");
        const QIcon icon = QApplication::windowIcon();
        TrayIcon1->setIcon(icon.isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : icon);
        TrayIcon1->setToolTip("Vardeliq");
        TrayIcon1->setContextMenu(PopupMenuTray);
        connect(TrayIcon1, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason r) { TrayIcon1Activated(static_cast<int>(r)); });
        TrayIcon1->show();
    }

    // Release notes.
    RzPanel_Vision = new QFrame(this);
    RzPanel_Vision->setObjectName("RzPanel_Vision");
    RzPanel_Vision->setFrameShape(QFrame::Box);
    RzPanel_Vision->setAutoFillBackground(true);
    RzPanel_Vision->setStyleSheet("#RzPanel_Vision { background: white; }");
    RzPanel_Vision->resize(480, 360);
    auto* v = new QVBoxLayout(RzPanel_Vision);
    Label30 = new QLabel("版本更新说明", RzPanel_Vision);
    Label30->setObjectName("Label30");
    v->addWidget(Label30);
    Memo_Vision = new QPlainTextEdit(texts::InLanguage(kReleaseNotes, kReleaseNotesEn), RzPanel_Vision);
    Memo_Vision->setObjectName("Memo_Vision");
    Memo_Vision->setReadOnly(true);
    v->addWidget(Memo_Vision, 1);
    auto* vh = new QHBoxLayout;
    Label_VisionCount = new QLabel(RzPanel_Vision);
    Label_VisionCount->setObjectName("Label31");
    RzBitBtnVision = new QPushButton("我知道了", RzPanel_Vision);
    RzBitBtnVision->setObjectName("RzBitBtn2");
    vh->addWidget(Label_VisionCount);
    vh->addStretch(1);
    vh->addWidget(RzBitBtnVision);
    v->addLayout(vh);
    RzPanel_Vision->hide();
    Timer_Vision = new QTimer(this);
    Timer_Vision->setObjectName("Timer_Vision");
    Timer_Vision->setInterval(1000);
    connect(Timer_Vision, &QTimer::timeout, this, &TfrmFirstMain::Timer_VisionTimer);
    connect(RzBitBtnVision, &QPushButton::clicked, this, &TfrmFirstMain::RzBitBtnVisionClick);
    connect(this, &TfrmFirstMain::startupFinished, this, [this](bool) { VisionShow(false); });

    // Automatic backups follow the schedule of the backup page.
    Timer_DataBackup = new QTimer(this);
    Timer_DataBackup->setObjectName("Timer_DataBackup");
    Timer_DataBackup->setInterval(60 * 1000);
    connect(Timer_DataBackup, &QTimer::timeout, this, [] {
        if (DM && DbConnected) app::RunScheduledBackup(DM->ADOConn1, app::settingsPath(), QDateTime::currentDateTime());
    });
    connect(this, &TfrmFirstMain::startupFinished, Timer_DataBackup, [this](bool connected) {
        if (connected) Timer_DataBackup->start();
    });
}

// ---- lock ------------------------------------------------------------------

bool TfrmFirstMain::isLocked() const { return !RzPanel_Lock->isHidden(); }

void TfrmFirstMain::RzBmpButton24Click() {
    Timer_Lock->stop();
    RzPanel_Lock->setGeometry(0, 0, RzPanel_Title->width(), RzPanel_Title->height());
    for (QWidget* w : std::initializer_list<QWidget*>{Label_LockPass, Edit_LockPass, RzBitBtnUnlock2, RzBitBtnCancel})
        w->hide();
    // The field never keeps a password from an earlier unlock.
    Edit_LockPass->clear();
    RzLabel_Lock->setText((lockCaptionPrefix.isEmpty() ? QString("系统已锁定，当前账户 ") : lockCaptionPrefix) +
                          accounts::CurrentOperator);
    RzLabel_Lock->show();
    RzBitBtnUnlock1->show();
    RzPanel_Lock->show();
    RzPanel_Lock->raise();
    setLockedControls(true);
    updateTrayMenu();
}

void TfrmFirstMain::setLockedControls(bool locked) {
    // While locked only the lock bar and the tray's "显示" answer.
    cxPageMain->setEnabled(!locked);
    for (QPushButton* b : {RzBmpButton22, RzBmpButton24, RzBmpButton1, RzBmpButton2, RzBmpButton3}) b->setEnabled(!locked);
    if (locked) {
        PopupMenuHelp->hide();
        if (RzPanel_Vision) RzPanel_Vision->setEnabled(false);
    } else if (RzPanel_Vision) {
        RzPanel_Vision->setEnabled(true);
    }
}

void TfrmFirstMain::RzBitBtnUnlock1Click() {
    RzBitBtnUnlock1->hide();
    RzLabel_Lock->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{Label_LockPass, Edit_LockPass, RzBitBtnUnlock2, RzBitBtnCancel})
        w->show();
    Timer_Lock->start();
    Edit_LockPass->setFocus();
}

void TfrmFirstMain::Edit_LockPassChange() {
    if (!Edit_LockPass->isHidden()) Timer_Lock->start();
}

void TfrmFirstMain::Timer_LockTimer() {
    if (isLocked()) RzBmpButton24Click();
}

void TfrmFirstMain::RzBitBtnCancelClick() { RzBmpButton24Click(); }

void TfrmFirstMain::RzBitBtnUnlock2Click() {
    if (!isLocked()) return;
    const QString typed = Edit_LockPass->text();
    const bool admin = accounts::CurrentOperator == accounts::kAdminName;
    accounts::LoginCheck check = accounts::LoginCheck::DbError;
    if (admin)
        check = accounts::checkAdminLogin(typed);
    else if (DM)
        check = accounts::checkOperatorLogin(DM->ADOConn1, accounts::CurrentOperator, typed, nullptr);
    if (check == accounts::LoginCheck::DbError) return;  // the row cannot be read: stay locked
    if (check == accounts::LoginCheck::Refused) {
        Timer_Lock->stop();
        app::ShowMessageBox(35, texts::CurrentLanguage);
        Timer_Lock->start();
        if (admin) {
            Edit_LockPass->clear();
            Edit_LockPass->setFocus();
        }
        return;
    }
    RzPanel_Lock->hide();
    setLockedControls(false);
    Timer_Lock->stop();
    Label_DownProgress->setStyleSheet(kDownProgressStyle);
    Edit_LockPass->clear();
    updateTrayMenu();
}

void TfrmFirstMain::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void TfrmFirstMain::closeEvent(QCloseEvent* e) {
    // Window-manager close requests are not an exit; the close button asks.
    e->ignore();
}

// ---- tray and help menu -------------------------------------------------------

void TfrmFirstMain::updateTrayMenu() {
    const bool locked = isLocked();
    for (QAction* a : PopupMenuTray->actions())
        if (a->objectName() != "MenuItem1") a->setEnabled(!locked);
}

void TfrmFirstMain::TrayIcon1Activated(int reason) {
    if (reason == QSystemTrayIcon::Trigger) showMinimized();
}

void TfrmFirstMain::N11Click() {
    if (isLocked()) return;
    TfrmChangePassWord w(this);
    runModal(&w);
}

void TfrmFirstMain::N1112Click() {
    if (!isLocked()) VisionShow(true);
}

void TfrmFirstMain::N2221Click() {
    if (isLocked()) return;
    TfrmAbout w(this);
    runModal(&w);
}

// ---- release notes ---------------------------------------------------------------

void TfrmFirstMain::VisionShow(bool force) {
    if (!force && ini::readString(visionFile().toStdString(), "vision", "visionmark", "") == "1") {
        RzPanel_Vision->hide();
        return;
    }
    RzPanel_Vision->move((width() - RzPanel_Vision->width()) / 2, (height() - RzPanel_Vision->height()) / 2);
    visionCount_ = kVisionSeconds;
    Label_VisionCount->setText(texts::PublicText(13) + QString(" %1 S").arg(kVisionSeconds));
    RzPanel_Vision->show();
    RzPanel_Vision->raise();
    Timer_Vision->start();
}

void TfrmFirstMain::Timer_VisionTimer() {
    --visionCount_;
    Label_VisionCount->setText(texts::PublicText(13) + QString("%1 S").arg(visionCount_, 2, 10, QChar('0')));
    if (visionCount_ < 1) {
        Timer_Vision->stop();
        RzPanel_Vision->hide();
    }
}

void TfrmFirstMain::RzBitBtnVisionClick() {
    uikit::reportSettingsWrite(ini::writeString(visionFile().toStdString(), "vision", "visionmark", "1"), visionFile());
    RzPanel_Vision->hide();
    Timer_Vision->stop();
}

// ---- language and scene refresh -----------------------------------------------

QString TfrmFirstMain::GB2Big(const QString& text) { return texts::ToTraditionalChinese(text); }

void TfrmFirstMain::UpDateSceneMark() { ApplySceneTiles(); }

void TfrmFirstMain::UpDateLanguageMark() {
    texts::LoadPublicTexts();
    texts::LoadMainFormTexts(texts::CurrentScene);
    ChangeCurrColor();
    deviceInitialisingCaption = texts::WindowTexts[0];
    deviceManagementCaption = texts::WindowTexts[1];
    lockCaptionPrefix = texts::WindowTexts[3];
    const std::vector<texts::TML_Hint> hints = texts::HintTable;
    for (const texts::TML_Hint& h : hints) {
        for (int i = 0; i < cxPageMain->count(); ++i) {
            QWidget* page = cxPageMain->widget(i);
            const int tag = i == 0 ? 0 : page->property("pageTag").toInt();
            if (tag != h.Tag) continue;
            cxPageMain->setTabText(i, h.Text);
            if (tag != 0 && tag != 6) {
                clearRegistryForTag(tag);
                cxPageMain->removeTab(i);
                delete page;
            }
            break;
        }
    }
    texts::LoadSysManagerTexts();
    if (auto* sys = qobject_cast<TfrmSysmanger*>(openPage(PageKind::Sysmanger))) sys->ChangeCurrColor();
}

// ---- exit --------------------------------------------------------------------------

void TfrmFirstMain::setDownloadRunning(bool on) { Label_DownProgress->setVisible(on); }
bool TfrmFirstMain::downloadRunning() const { return !Label_DownProgress->isHidden(); }

void TfrmFirstMain::RzBmpButton3Click() {
    const int lang = texts::CurrentLanguage;
    QString question;
    if (downloadRunning())
        question = lang == 2 ? "Currently downloading personnel, are you sure you want to continue to exit the software?"
                             : "当前正在下载人员，您确定要继续退出软件吗？";
    else
        question = lang == 2 ? "Are you sure you want to exit the software?" : "您确定要退出软件吗？";
    if (lang == 1) question = GB2Big(question);
    app::ShowMessageBoxEx_Choose(question, lang);
    if (app::MessageBoxAnswer != 1) return;
    if (Timer_DSDownPerson) Timer_DSDownPerson->stop();
    perm::downloader().shutdown(std::chrono::seconds(3));  // keeps its hold share to the end
    Timer_DataBackup->stop();
    if (DM && DbConnected) {
        // State words are stored in Simplified Chinese whatever the language.
        db::Query q(DM->ADOConn1);
        q.setSql("DELETE FROM FC_device WHERE Dev_State = :s");
        q.bind("s", QString("未启用"));
        if (!q.execSql()) app::WriteDayLog("删除未启用设备失败:" + q.lastError(), "SoftOperation.txt");
    }
    // This installation's watchdog only (another session's stays).
    app::KillProcessByName("VexaDaemon", app::ProgramFolder());
    if (TrayIcon1) TrayIcon1->hide();
    KillSelf();
}

void TfrmFirstMain::KillSelf() {
    // The program body ends after the main window: the data module is
    // destroyed and the process exits with code 0.
    QTimer::singleShot(100, this, [this] { done(QDialog::Accepted); });
}
