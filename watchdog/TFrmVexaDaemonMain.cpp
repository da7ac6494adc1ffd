// The watchdog's window and its timer handlers.
#include "watchdog/TFrmVexaDaemonMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QThread>
#include <QVBoxLayout>

// Builds the watchdog's window around one watchdog::Watchdog core and drives that core from two
// timers, Timer1 for the probe and Timer2 for the one-second step. Both handlers run on the
// window's own thread, stop their timer on entry and start it again only if the result allows it.
// The core's memo is the source of the log view, so showMemo() copies it after a probe and
// Button1Click() empties both. quitting_ tells closeEvent() whether the exit is already decided or
// the user still has to confirm it.
QIcon DaemonTrayIcon() {
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = QIcon::fromTheme("Vardeliq");
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    return icon;
}

TFrmVexaDaemonMain::TFrmVexaDaemonMain(const QString& appDir, QWidget* parent) : QWidget(parent), appDir_(appDir) {
    setWindowTitle("守护程序");
    setFixedSize(617, 386);
    setFont(QFont("新宋体"));
    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    Label1 = new QLabel(top);
    Label1->setStyleSheet("color: red;");
    Button1 = new QPushButton("清空日志", top);
    topLayout->addWidget(Label1, 1);
    topLayout->addWidget(Button1);
    mmoLog = new QPlainTextEdit(this);
    mmoLog->setReadOnly(true);
    mmoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* status = new QStatusBar(this);
    auto* panel1 = new QLabel("Orvane守护程序", status);
    panel1->setFixedWidth(350);
    auto* panel2 = new QLabel("Build: 20200408", status);
    panel2->setFixedWidth(150);
    status->addWidget(panel1);
    status->addWidget(panel2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top);
    layout->addWidget(mmoLog, 1);
    layout->addWidget(status);
    connect(Button1, &QPushButton::clicked, this, &TFrmVexaDaemonMain::Button1Click);

    const QDateTime now = QDateTime::currentDateTime();
    // Plain concatenation: appDir has to end with a slash, as main() passes it.
    const QString ini = appDir_ + "iniconfig/DravikConfig.ini";
    watchdog::Hooks hooks;
    // Blocks the calling thread, so while the core pauses here neither timer can fire.
    hooks.sleep = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    // Only this installation's programs: those started from the watchdog's folder.
    hooks.kill = [dir = appDir_](const QString& name) { return watchdog::KillTask(name, dir); };
    hooks.startMain = [dir = appDir_]() { return watchdog::StartMainProgram(dir); };
    core_ = std::make_unique<watchdog::Watchdog>(appDir_, watchdog::ReadSettings(ini), hooks);
    core_->log("TFrmVexaDaemonMain.FormCreate() begin", now);
    if (!core_->settings().warning.isEmpty()) core_->log(core_->settings().warning, now, true);
    setWindowState(Qt::WindowMinimized);
    // A zero interval would make the timer fire on every pass of the event loop; a setting of 0 or
    // -5 becomes 1 ms.
    Timer1.setInterval(std::max(1, core_->settings().intervalMs));
    Timer2.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TFrmVexaDaemonMain::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TFrmVexaDaemonMain::Timer2Timer);
    // Without a notification area the icon stays an object only.
    TrayIcon = new QSystemTrayIcon(DaemonTrayIcon(), this);
    TrayIcon->setToolTip("守护进程");
    // The timers start last, when the core, the memo view and the tray icon that their handlers
    // use exist.
    Timer1.start();
    Timer2.start();
    core_->log("TFrmVexaDaemonMain.FormCreate() end", now);
}

TFrmVexaDaemonMain::~TFrmVexaDaemonMain() {
    // Stopped first, because a further step would show the icon again.
    Timer2.stop();
    setTrayVisible(false);
}

void TFrmVexaDaemonMain::setTrayVisible(bool on) {
    if (TrayIcon) TrayIcon->setVisible(on);
}

void TFrmVexaDaemonMain::showMemo() {
    // The whole text is replaced, so lines the core has dropped vanish here too; the view is then
    // scrolled back to the newest line.
    mmoLog->setPlainText(core_->memo().join('\n'));
    mmoLog->verticalScrollBar()->setValue(mmoLog->verticalScrollBar()->maximum());
}

void TFrmVexaDaemonMain::Timer1Timer() {
    // The message box below runs its own event loop, in which a running timer could start a second
    // probe.
    Timer1.stop();
    const auto result = core_->probe(QDateTime::currentDateTime());
    showMemo();
    if (result == watchdog::Watchdog::ProbeResult::InvalidIp) {
        QMessageBox::information(this, "提示", "[" + core_->settings().serverIp + "] IP地址非法");
        return;  // the probe stays off for good
    }
    if (result == watchdog::Watchdog::ProbeResult::FailedOnce) {
        // The confirming probe comes soon; the interval resumes after it.
        QTimer::singleShot(core_->retryDelayMs(), this, &TFrmVexaDaemonMain::Timer1Timer);
        return;
    }
    Timer1.start();
}

void TFrmVexaDaemonMain::Timer2Timer() {
    Timer2.stop();
    const auto result = core_->secondStep(QDateTime::currentDateTime());
    if (result == watchdog::Watchdog::StepResult::Quit) {
        setTrayVisible(false);
        // Set before quit(), so that a close event on the way out is accepted without the
        // question.
        quitting_ = true;
        QApplication::quit();
        return;
    }
    setTrayVisible(true);
    Timer2.start();
}

void TFrmVexaDaemonMain::Button1Click() {
    // The memo has to go as well, or the next showMemo() would bring the old lines back.
    core_->clearMemo();
    mmoLog->clear();
}

void TFrmVexaDaemonMain::closeEvent(QCloseEvent* e) {
    if (quitting_) {
        e->accept();
        return;
    }
    const auto answer = QMessageBox::question(this, "询问", "确定要退出守护程序吗？",
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        // Window and timers carry on as before.
        e->ignore();
        return;
    }
    core_->log("TFrmVexaDaemonMain.FormClose(), 用户手动退出了守护程序", QDateTime::currentDateTime());
    quitting_ = true;
    e->accept();
    // main() turns off quitting on the last closed window, so closing alone would leave the
    // process running.
    QApplication::quit();
}
