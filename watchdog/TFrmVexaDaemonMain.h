// The watchdog's window: a minimised log view with a tray icon, and the two
// timers that drive the probe and the one-second step.
#pragma once

#include "watchdog/watchdog.h"

#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;

// The tray icon's picture: the program's icon, else the desktop theme's icon
// of the main program, else the style's computer icon.
QIcon DaemonTrayIcon();

class TFrmVexaDaemonMain : public QWidget {
    Q_OBJECT
public:
    // Processes are ended and started only from `appDir` (the watchdog's folder).
    explicit TFrmVexaDaemonMain(const QString& appDir, QWidget* parent = nullptr);
    ~TFrmVexaDaemonMain() override;

    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPlainTextEdit* mmoLog = nullptr;
    QTimer Timer1;
    QTimer Timer2;
    QSystemTrayIcon* TrayIcon = nullptr;  // tip "守护进程", no menu; shown by the one-second step

    void Timer1Timer();
    void Timer2Timer();
    void Button1Click();
    watchdog::Watchdog& core() { return *core_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void showMemo();
    void setTrayVisible(bool on);

    QString appDir_;
    std::unique_ptr<watchdog::Watchdog> core_;
    bool quitting_ = false;
};
