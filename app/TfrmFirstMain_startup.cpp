// Main window: show sequence, one-shot start-up work, background timers and
// the liveness listener.
#include <QFileInfo>
#include <Devlinka.h>
#include <vexafacedet.h>

#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

#include "foundation/data/TDM.h"
#include "attendance/attendance.h"
#include "app/TfrmFirstMain.h"
#include "foundation/ui/settings_report.h"
#include "foundation/accounts/accounts.h"
#include "foundation/data/basic_settings.h"
#include "base/helpers.h"
#include "base/inifile.h"
#include "base/log.h"
#include "base/paths.h"
#include "app/db_backup.h"
#include "app/purge.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/apply.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/tile.h"
#include "visitors/visitor_settings.h"
#include "visitors/visitor_download.h"
#include "db/engine.h"
#include "db/schema.h"
#include "devices/device_table.h"
#include "permissions/download_sender.h"
#include "devices/wrapper_records.h"
#include "devices/upkeep.h"
#include "persons/face_snapshot.h"
#include "app/records_hooks.h"
#include "app/services.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/TfrmDevManage1.h"

namespace {
QTimer* makeTimer(QObject* owner, const char* name, int ms, bool singleShot) {
    auto* t = new QTimer(owner);
    t->setObjectName(name);
    t->setInterval(ms);
    t->setSingleShot(singleShot);
    return t;
}
}  // namespace

void TfrmFirstMain::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // What a page shows never widens the window past its screen (a long
    // stored name once made it 3,000 px wide); a size set before the show
    // stays allowed.
    if (QScreen* s = screen()) setMaximumSize(size().expandedTo(s->availableGeometry().size()));
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TfrmFirstMain::FormShow() {
    if (!Timer_ADOConn) {
        Timer_ADOConn = makeTimer(this, "Timer_ADOConn", 1000, true);
        Timer_DSDownPerson = makeTimer(this, "Timer_DSDownPerson", 30000, true);
        tmr_DSDownVisitor = makeTimer(this, "tmr_DSDownVisitor", 10000, true);
        connect(Timer_ADOConn, &QTimer::timeout, this, &TfrmFirstMain::Timer_ADOConnTimer);
        connect(Timer_DSDownPerson, &QTimer::timeout, this, &TfrmFirstMain::Timer_DSDownPersonTimer);
    }
    if (!ServerSocket1) {
        // Accepts and ignores connections: the watchdog only needs the connect.
        // A peer cannot hold more: what it sends is dropped unread into a small
        // buffer, a connection is closed after the idle time-out, and only a
        // few are kept open at once.
        ServerSocket1 = new QTcpServer(this);
        ServerSocket1->setObjectName("ServerSocket1");
        ServerSocket1->setMaxPendingConnections(16);
        // A burst of local connects must not crowd out the watchdog's probe
        // while the window is busy: the kernel keeps up to this many waiting.
        ServerSocket1->setListenBacklogSize(1024);
        const int idleMs = 1000 * std::max(1, ini::readInt(app::settingsPath().toStdString(), "Con", "ServerIdleTimeout", 10));
        connect(ServerSocket1, &QTcpServer::newConnection, this, [this, idleMs] {
            constexpr int kMaxOpen = 16;
            while (QTcpSocket* s = ServerSocket1->nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                if (ServerSocket1->findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly).size() > kMaxOpen) {
                    s->abort();
                    s->deleteLater();
                    continue;
                }
                s->setReadBufferSize(4096);
                connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
                QTimer::singleShot(idleMs, s, [s] { s->abort(); s->deleteLater(); });
            }
        });
        const int port = app::ReadPortSetting("Con", "ServerPort", 9851);
        if (!ServerSocket1->listen(QHostAddress::LocalHost, static_cast<quint16>(port)))
            app::WriteDayLog("ServerSocket1 listen failed:" + ServerSocket1->errorString(), "InitSoft.txt");
    }
    app::WriteDayLog("软件启动", "InitSoft.txt");
    app::ReadBasicSettings();
    texts::LoadPublicTexts();
    texts::LoadMainFormTexts(texts::CurrentScene);
    ChangeCurrColor();
    deviceInitialisingCaption = texts::WindowTexts[0];
    deviceManagementCaption = texts::WindowTexts[1];
    lockCaptionPrefix = texts::WindowTexts[3];
    ApplySceneTiles();
    Timer_ADOConn->start();
    Timer_DSDownPerson->start();
}

void TfrmFirstMain::ChangeCurrColor() {
    // The window's own controls only: module pages in the other tabs keep
    // their texts (their controls may share names with the window's).
    const std::vector<QWidget*> roots = {RzPanel_Title, TabSheet1, RzPanel_Vision, RzPanel_User};
    for (QWidget* root : roots) {
        if (!root) continue;
        texts::applyLabels(root, texts::WindowTable.Labels, texts::isLabel);
        // Side labels of the wizard panels carry a hint; then Labels may override.
        for (const texts::TML_RzLabel& l : texts::WindowTable.SideLabels) {
            if (auto* w = root->findChild<QLabel*>(l.Name)) {
                texts::setCaption(w, l.Caption);
                w->setToolTip(l.Hint);
            }
        }
        texts::applyButtons(root, texts::WindowTable.Buttons, texts::isCaptioned);
        for (QPushButton* b : root->findChildren<QPushButton*>()) {
            for (const texts::TML_Hint& h : texts::HintTable)
                if (h.Name == b->objectName()) {
                    b->setToolTip(h.Text);
                    break;
                }
        }
    }
    for (QAction* a : PopupMenuHelp->actions())
        for (const texts::TML_RzBitBtn& b : texts::WindowTable.Buttons)
            if (b.Name == a->objectName()) {
                a->setText(b.Caption);
                break;
            }
    for (const texts::TML_Hint& h : texts::HintTable)
        if (h.Name == "TabSheet1") {
            cxPageMain->setTabText(0, h.Text);
            break;
        }
    for (QAction* a : PopupMenuTray ? PopupMenuTray->actions() : QList<QAction*>())
        for (const texts::TML_RzBitBtn& b : texts::WindowTable.Buttons)
            if (b.Name == a->objectName()) {
                a->setText(b.Caption);
                break;
            }
    maximiseHint_ = texts::PublicText(11).isEmpty() ? maximiseHint_ : texts::PublicText(11);
    normalHint_ = texts::PublicText(12).isEmpty() ? normalHint_ : texts::PublicText(12);
    // Wizard tiles: a caption wider than its tile goes on two lines.
    for (QFrame* panel : {RzPanel_MJ, RzPanel_CW})
        for (QPushButton* b : panel->findChildren<QPushButton*>()) {
            QString t = b->text().simplified();
            const int room = b->width() - 8;
            if (b->fontMetrics().horizontalAdvance(t) > room) {
                // Break at the blank nearest the middle.
                int best = -1;
                for (int i = 0; i < t.size(); ++i)
                    if (t[i] == ' ' && (best < 0 || std::abs(i - t.size() / 2) < std::abs(best - t.size() / 2))) best = i;
                if (best > 0) t[best] = '\n';
            }
            b->setText(t);
        }
    // The lock button's glyph in the operator's language.
    RzBmpButton24->setText(texts::CurrentLanguage == 2 ? "Lock" : texts::CurrentLanguage == 1 ? "鎖" : "锁");
    ShowUserInfo();
}

void TfrmFirstMain::ShowUserInfo() {
    Label_UserName->setText(accounts::CurrentOperator);
    Label_UserName2->setText(accounts::CurrentOperator);
    Label_UserType2->setText(accounts::CurrentUserType);
    Label_UserTime2->setText(accounts::LoginTime);
}

void TfrmFirstMain::Timer_ADOConnTimer() {
    Timer_ADOConn->stop();
    app::DeviceInitialising = true;
    if (!deviceInitialisingCaption.isEmpty()) tiles["RzP_4"]->caption->setText(deviceInitialisingCaption);
    normalSize_ = size();
    const QString label =
        QString::fromStdString(ini::readString(app::settingsPath().toStdString(), "SC_SQLConfig", "SQLMode")) == "1"
            ? "SQL2005"
            : "Access";
    if (!DbConnected && DM) {
        DM->My_procedure_ChuShiHuaDataBase();
        app::WriteDayLog(label + (DbConnected ? "数据库连接成功" : "数据库连接失败"), "InitSoft.txt");
    }
    // An embedded data file that is cut short (or, when it did not open,
    // unreadable) is told to the operator at once; its pages are checked
    // meanwhile on a thread of their own. (Never read apart from SQLite
    // while a connection has it open: closing that file would drop the
    // connections' locks.)
    const QString dataFile = db::embeddedDataFile(app::ProgramFolder());
    const bool embedded = DM && db::currentEngine() == db::Engine::Embedded && QFile::exists(dataFile);
    if (embedded) {
        const QString problem =
            DbConnected ? app::EmbeddedFileHeaderProblem(DM->ADOConn1) : app::EmbeddedFileProblem(dataFile);
        if (!problem.isEmpty()) offerDataFileRestore(problem);
        else if (DbConnected) checkDataFilePages(dataFile);
    }
    if (!DbConnected) {
        // The administrator can still reach the database pages to mend the connection.
        if (accounts::CurrentOperator == accounts::kAdminName) {
            tiles["RzP_8"]->setEnabled(true);
            RzGroupBar->setEnabled(true);
        }
        emit startupFinished(false);
        return;
    }
    devices::LoadDeviceTable(DM->ADOConn1);
    db::UpgradeOutcome up1 = db::UpgradeSchema(DM->ADOConn1);
    db::UpgradeOutcome up2 = db::UpgradeSchema2(DM->ADOConn1);
    if ((!up1.ok || !up2.ok) && embedded) {
        // The schema check failed: a damaged file is told with its cause.
        const QString problem = app::EmbeddedFileProblem(DM->ADOConn1, true);
        if (!problem.isEmpty() && offerDataFileRestore(problem)) {
            devices::LoadDeviceTable(DM->ADOConn1);
            up1 = db::UpgradeSchema(DM->ADOConn1);
            up2 = db::UpgradeSchema2(DM->ADOConn1);
        }
    }
    if (!up1.ok || !up2.ok)
        app::WriteDayLog(QString("数据库升级失败:%1 %2").arg(up1.ok ? up2.failedStep : up1.failedStep).arg(up1.ok ? up2.error : up1.error),
                         "InitSoft.txt");
    if (app::Services()) app::Services()->startBoardService();
    app::LoadVisitorDeviceSettings(DM->ADOConn1);
    db::EnsureDefaultPowerModes(DM->ADOConn1, QDate::currentDate());
    attendance::InitFC_CheckWork(DM->ADOConn1);
    const int sdk = Dvk_Init();
    app::WriteDayLog("初始化SDK,ReInt=" + QString::number(sdk), "InitSoft.txt");
    // UTF-8 texts toward the library (a 128-byte parameter block).
    unsigned char param[128] = {1};
    Dvk_SetSdkParam(param);
    devices::setLibraryTextCoding(devices::TextCoding::Utf8);
    // Face detection with the models in faceDet/ beside the program. Missing
    // model files are told in the day log; the library is asked only when
    // they are all there (else it writes its engine code to the console at
    // every start).
    const QString modelFolder = app::ProgramFolder() + "faceDet/";
    QStringList missing;
    for (const char* f : kVexaFaceDetModelFiles)
        if (!QFileInfo::exists(modelFolder + f)) missing << f;
    void* faceHandle = nullptr;
    const int faceResult =
        missing.isEmpty() ? VexaFaceDetInit(&faceHandle, modelFolder.toUtf8().constData(), 1) : -1;
    app::FaceDetectionAvailable = faceResult == 0;
    if (faceResult == 0) {
        app::FaceDetectionHandle = faceHandle;
        app::WriteDayLog("人脸检测初始化成功", "InitSoft.txt");
    } else if (!missing.isEmpty()) {
        app::WriteDayLog("人脸检测初始化失败:faceDet 中缺少模型文件 " + missing.join("、"), "InitSoft.txt");
    } else {
        app::WriteDayLog("人脸检测初始化失败:" + QString::number(faceResult), "InitSoft.txt");
    }
    startDeviceThreads();
    StartPersonDownload();
    JudgeMainMenu1();
    app::WriteDayLog("人员菜单权限判断 ", "InitSoft.txt");
    Timer1_ShowForm->start();
    emit startupFinished(true);
}

void TfrmFirstMain::startDeviceThreads() {
    if (MyThreadIntiCamera_) return;
    // Snapshots of connected terminals go to image/ (set here, before any worker reads it).
    if (DM) {
        DM->programFolder = app::ProgramFolder();
        DM->snapshotFolder = app::ProgramFolder() + "image/";
    }
    if (app::Services() && app::Services()->demoFun) devices::setDeviceWrapper(app::Services()->demoFun);
    TDemoFun_Unit& dev = devices::deviceWrapper();
    devices::setDeviceListsRefresh([this] { UpdateDevInfo(); });
    // Page refreshes of the workers, handed to this thread; one pending at a time.
    auto pending = std::make_shared<std::atomic<bool>>(false);
    devices::setPagesRefresh([this, pending] {
        if (pending->exchange(true)) return;
        QMetaObject::invokeMethod(
            this,
            [this, pending] {
                pending->store(false);
                refreshDevicePages();
            },
            Qt::QueuedConnection);
    });
    // A disconnect or reconnect also changes the visitor terminal's entry (UI thread).
    devices::setStateEventHook([this](const QString& ip, const QString& state) {
        QMetaObject::invokeMethod(
            this,
            [ip, state] {
                std::vector<app::TDevInfo_Visitor> list = app::visitorTerminals().snapshot();
                bool changed = false;
                for (app::TDevInfo_Visitor& v : list)
                    if (v.ip == ip || v.dev.DevIP == ip) {
                        v.dev.DevState = state;
                        changed = true;
                    }
                if (changed) app::visitorTerminals().replace(std::move(list));
            },
            Qt::QueuedConnection);
    });
    // Face-registration snapshots go to the person page that asked a terminal for a photo.
    devices::setFaceSnapshotHook([](const app::TDevImageCB& s) { persons::deliverFaceSnapshot(s.record.snapPath); });
    const int pauseMs = ini::readInt(app::settingsPath().toStdString(), "Device", "RetryPauseMs", 3000);
    MyThreadIntiCamera_ = std::make_unique<devices::MyThreadIntiCamera>(
        dev, std::chrono::milliseconds(std::max(pauseMs, 10)), [this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    app::DeviceInitialising = false;
                    if (!deviceManagementCaption.isEmpty()) tiles["RzP_4"]->caption->setText(deviceManagementCaption);
                },
                Qt::QueuedConnection);
        });
    MyThreadIntiCamera_->start();
    heartbeat_ = std::make_unique<devices::HeartbeatTicker>(dev);
    // The tick's interval is a setting ([Device] HeartbeatMs, 5000), so that a
    // walk through the program can let minutes of ticks pass in seconds.
    const int beatMs = std::max(100, ini::readInt(app::settingsPath().toStdString(), "Device", "HeartbeatMs", 5000));
    Timer_heartbeat = makeTimer(this, "Timer_heartbeat", beatMs, true);
    connect(Timer_heartbeat, &QTimer::timeout, this, &TfrmFirstMain::Timer_heartbeatTimer);
    Timer_heartbeat->start();
    app::startPassRecords(this);  // the handler is in place before the intake worker runs
    ThreadDevImageCB_ = std::make_unique<devices::ThreadDevImageCB>();
    ThreadDevImageCB_->start();
    app::WriteDayLog("实时记录处理线程 ", "InitSoft.txt");
    ThreadDevState_ = std::make_unique<devices::ThreadDevState>();
    ThreadDevState_->start();
    app::WriteDayLog("设备状态处理线程", "InitSoft.txt");
    visitorDownload_ = std::make_unique<app::VisitorDownload>(
        dev, app::VisitorDownload::Callbacks{
                 [this](const QString& text) {
                     QMetaObject::invokeMethod(
                         this,
                         [this, text] {
                             if (!Lab_ShowDown) return;
                             Lab_ShowDown->setText(text);
                             Lab_ShowDown->setVisible(!text.isEmpty());
                         },
                         Qt::QueuedConnection);
                 },
                 [this] {
                     QMetaObject::invokeMethod(
                         this, [this] { if (tmr_DSDownVisitor && visitorDownload_) tmr_DSDownVisitor->start(); },
                         Qt::QueuedConnection);
                 }});
    if (tmr_DSDownVisitor) {
        connect(tmr_DSDownVisitor, &QTimer::timeout, this, &TfrmFirstMain::tmr_DSDownVisitorTimer,
                Qt::UniqueConnection);
        tmr_DSDownVisitor->start();
    }
}

void TfrmFirstMain::tmr_DSDownVisitorTimer() {
    tmr_DSDownVisitor->stop();
    if (!visitorDownload_ || !DbConnected || !visitorDownload_->startCycle()) tmr_DSDownVisitor->start();
}

void TfrmFirstMain::stopDeviceThreads() {
    if (Timer_heartbeat) Timer_heartbeat->stop();
    if (tmr_DSDownVisitor) tmr_DSDownVisitor->stop();
    visitorDownload_.reset();  // waits for the cycle and the senders
    if (MyThreadIntiCamera_) MyThreadIntiCamera_->stop();
    if (ThreadDevImageCB_) ThreadDevImageCB_->stop();
    app::stopPassRecords();
    if (ThreadDevState_) ThreadDevState_->stop();
    heartbeat_.reset();  // waits for a running re-check
    devices::setPagesRefresh(nullptr);
    devices::setStateEventHook(nullptr);
    devices::setFaceSnapshotHook(nullptr);
    devices::setDeviceListsRefresh(nullptr);
    devices::setDeviceWrapper(nullptr);
    MyThreadIntiCamera_.reset();
    ThreadDevImageCB_.reset();
    ThreadDevState_.reset();
}

void TfrmFirstMain::Timer_heartbeatTimer() {
    // Disabled while it runs, so ticks never overlap.
    Timer_heartbeat->stop();
    if (heartbeat_ && DM && DbConnected) heartbeat_->tick(DM->ADOConn1);
    Timer_heartbeat->start();
}

void TfrmFirstMain::refreshDevicePages() {
    if (auto* page = qobject_cast<TfrmDevManage1*>(openPage(PageKind::DevManage))) page->UpDevStateInfo();
    forward({PageKind::State}, app::PageRefresh::Devices);
}

void TfrmFirstMain::runBackgroundTick(const QDateTime& now) {
    const QString hour = now.time().toString("hh");
    if (hour == "00") purgeDone_ = false;
    if (hour == "02" && !purgeDone_) {
        app::StartNightlyPurge(now.date());
        purgeDone_ = true;
    }
    completion_.tick(now, DbConnected, texts::CurrentScene);
}

void TfrmFirstMain::Timer_DSDownPersonTimer() {
    Timer_DSDownPerson->stop();
    runBackgroundTick(QDateTime::currentDateTime());
    // The scheduler pass enables the timer again when it ends.
    if (perm::downloader().configured()) Timer_MyTh021();
    else Timer_DSDownPerson->start();
}

void TfrmFirstMain::JudgeMainMenu1() {
    // Rights -> tiles of the home tab and the wizard panels.
    using namespace accounts;
    static const std::vector<std::pair<Right, std::vector<const char*>>> kRights = {
        {kRealTimeRecord, {"RzP_1", "RzBmpButton10"}},
        {kRealTimeMonitor, {"RzP_2", "RzBmpButton11"}},
        {kAccessControl, {"RzP_3"}},
        {kPermissionTemplate, {"RzBmpButton7", "RzBmpButton27"}},
        {kBatchGrant, {"RzBmpButton8", "RzBmpButton13"}},
        {kPersonDownload, {"RzBmpButton9", "RzBmpButton14"}},
        {kPassRecords, {"RzBmpButton23"}},
        {kDeviceManagement, {"RzP_4", "RzBmpButton5", "RzBmpButton25"}},
        {kPersonManagement, {"RzP_5", "RzBmpButton6", "RzBmpButton26"}},
        {kAttendance, {"RzP_6", "RzBmpButton15", "RzBmpButton28", "RzBmpButton29", "RzBmpButton30", "RzBmpButton16", "RzBmpButton12"}},
        {kVisitors, {"RzP_7"}},
        {kSystemMaintenance, {"RzP_8"}},
    };
    const Rights rights = DM ? Rights::of(DM->ADOConn1, CurrentOperator) : Rights();
    const bool admin = rights.admin() || CurrentOperator == kAdminName;
    auto enable = [this](const char* name, bool on) {
        auto t = tiles.find(name);
        if (t != tiles.end()) t->second->setEnabled(on);
        else if (QWidget* w = findChild<QWidget*>(name)) w->setEnabled(on);
    };
    for (const auto& [right, names] : kRights) {
        const bool on = admin || rights.has(right);
        for (const char* n : names) enable(n, on);
    }
    for (const char* n : {"RzP_9", "RzP_10", "RzP_11"}) enable(n, admin);
    RzGroupBar->setEnabled(true);
}

void TfrmFirstMain::checkDataFilePages(const QString& file) {
    if (dataFileCheck_.joinable()) dataFileCheck_.join();
    // The window waits for the thread when it goes, so it outlives the post.
    const int restores = dataFileRestores_;
    dataFileCheck_ = std::thread([this, file, restores] {
        const QString problem = app::EmbeddedFileProblem(file, false);
        if (!problem.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, problem, restores] { dataFilePagesDamaged(problem, restores); }, Qt::QueuedConnection);
    });
}

void TfrmFirstMain::dataFilePagesDamaged(const QString& problem, int restoresBefore) {
    // A file restored meanwhile (the schema check found the damage first) is not the one checked.
    if (restoresBefore != dataFileRestores_ || !DM || db::currentEngine() != db::Engine::Embedded) return;
    if (!offerDataFileRestore(problem)) return;
    // The restored file in place: what the start read from the old one is
    // read again (the workers' connections follow the new settings).
    devices::LoadDeviceTable(DM->ADOConn1);
    const db::UpgradeOutcome up1 = db::UpgradeSchema(DM->ADOConn1);
    const db::UpgradeOutcome up2 = db::UpgradeSchema2(DM->ADOConn1);
    if (!up1.ok || !up2.ok)
        app::WriteDayLog(QString("数据库升级失败:%1 %2").arg(up1.ok ? up2.failedStep : up1.failedStep).arg(up1.ok ? up2.error : up1.error),
                         "InitSoft.txt");
    app::LoadVisitorDeviceSettings(DM->ADOConn1);
    UpdateDevInfo();
}

bool TfrmFirstMain::offerDataFileRestore(const QString& problem) {
    using texts::InLanguage;
    const QString file = db::embeddedDataFile(app::ProgramFolder());
    // The box has room for one line of the cause; the log keeps all of it.
    app::WriteDayLog("数据文件损坏:" + file + " " + problem, "InitSoft.txt");
    const QString folder = app::BackupFolder(app::settingsPath());
    const QString backup = app::NewestUsableBackup(folder);
    QString text = InLanguage("数据文件已损坏，无法使用。", "The data file is damaged and cannot be used.") + "\r" +
                   InLanguage("文件：", "File: ") + file + "\r" + InLanguage("原因：", "Cause: ") + app::ProblemFirstLine(problem);
    if (folder.isEmpty()) {
        // Which folder holds the backups is a setting that cannot be read now.
        app::ShowMessageBoxEx(text + "\r" + uikit::settingsUnreadableText(app::settingsPath(), texts::CurrentLanguage),
                              texts::CurrentLanguage);
        return false;
    }
    if (backup.isEmpty()) {
        app::ShowMessageBoxEx(text + "\r" + InLanguage("没有可用的备份：", "No usable backup in: ") + folder,
                              texts::CurrentLanguage);
        return false;
    }
    app::ShowMessageBoxEx_Choose(text + "\r" + InLanguage("是否用最新的备份恢复？", "Restore the newest backup?") +
                                     "\r" + InLanguage("备份：", "Backup: ") + backup,
                                 texts::CurrentLanguage);
    if (app::MessageBoxAnswer != 1) return false;
    DM->ADOConn1.close();
    DbConnected = false;
    QString kept, error;
    const bool restored = app::RestoreEmbeddedBackup(backup, file, QDateTime::currentDateTime(), &kept, &error);
    if (restored) ++dataFileRestores_;
    DM->My_procedure_ChuShiHuaDataBase();
    if (!restored) {
        app::ShowMessageBoxEx(InLanguage("恢复失败：", "The restore failed: ") + error, texts::CurrentLanguage);
        return false;
    }
    app::WriteDayLog("数据文件已从备份恢复:" + backup + ",损坏的文件保存为:" + kept, "InitSoft.txt");
    app::ShowMessageBoxEx(InLanguage("已从备份恢复数据文件。", "The data file was restored from the backup.") + "\r" +
                              InLanguage("损坏的文件保存为：", "The damaged file was kept as: ") + kept,
                          texts::CurrentLanguage);
    return DbConnected;
}
