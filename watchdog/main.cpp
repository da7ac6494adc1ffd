// Entry point of the watchdog: one copy per session, then the hidden window.
#include "base/filemodes.h"
#include "base/single_instance.h"
#include "watchdog/TFrmVexaDaemonMain.h"
#include "watchdog/watchdog.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <cstdio>
#include <exception>

namespace {
class DaemonApplication : public QApplication {
public:
    using QApplication::QApplication;
    QString appDir;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            watchdog::WriteDaemonLog(appDir,
                                     QString("TFrmVexaDaemonMain.ApplicationEvents1Exception() Exception class:") +
                                         typeid(e).name() + ", msg=" + QString::fromLocal8Bit(e.what()),
                                     QDateTime::currentDateTime());
            return false;
        }
    }
};
}  // namespace

int main(int argc, char** argv) {
    DaemonApplication a(argc, argv);
    QApplication::setApplicationName("守护程序");
    QApplication::setQuitOnLastWindowClosed(false);
    a.appDir = QApplication::applicationDirPath() + "/";
    app::applyFileModes((a.appDir + "iniconfig/DravikConfig.ini").toStdString());
    app::SingleInstanceLock lock;
    if (!lock.acquire("VexaDaemon")) {
        // Without a screen nobody could close the box: the text goes to stderr.
        if (QGuiApplication::platformName() == "offscreen") std::fprintf(stderr, "%s\n", "守护程序已经启动 !");
        else QMessageBox::critical(nullptr, "提示", "守护程序已经启动 !");
        return 0;
    }
    TFrmVexaDaemonMain form(a.appDir);
    // Without a tray the minimised window is the only way to reach the program.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) form.showMinimized();
    return a.exec();
}
