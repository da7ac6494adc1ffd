// The watchdog's window: a minimised log view with a tray icon, and the two
// timers that drive the probe and the one-second step.
#pragma once

#include "watchdog/watchdog.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;

class TFrmVexaDaemonMain : public QWidget {
    Q_OBJECT
public:
    explicit TFrmVexaDaemonMain(const QString& appDir, QWidget* parent = nullptr);
    ~TFrmVexaDaemonMain() override;

    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPlainTextEdit* mmoLog = nullptr;
    QTimer Timer1;
    QTimer Timer2;
    QSystemTrayIcon* TrayIcon = nullptr;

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
