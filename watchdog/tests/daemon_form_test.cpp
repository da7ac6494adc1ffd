// The watchdog's window: settings taken at creation, texts, the memo and the
// stop command handled by the one-second step.
#include "base/inifile.h"
#include "testing/testkit.h"
#include "watchdog/TFrmVexaDaemonMain.h"

#include <QApplication>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QPushButton>
#include <gtest/gtest.h>

// Exercises the window without running an event loop: the handlers are called directly, so no tick
// comes between two checks. Settings and commands pass through the ini file of a temporary program
// folder, which has to be written before the form is created for the settings, but is read again
// by the step for RunFlag. The effects are then checked on the timers, the tray icon, the ini file
// and the day's log.
TEST(DaemonForm, TakesSettingsAndHandlesTheStopCommand) {
    testkit::TempProgramFolder pf;
    // Both values differ from the defaults of 60000 and 9851, so a form that ignored the file
    // would fail below.
    ini::writeStrings(pf.ini().string(), "Con", {{"Intval", "45000"}, {"ServerPort", "1234"}});
    TFrmVexaDaemonMain form(QString::fromStdString(pf.str()));
    EXPECT_EQ(form.windowTitle(), "守护程序");
    EXPECT_EQ(form.size(), QSize(617, 386));
    EXPECT_EQ(form.Button1->text(), "清空日志");
    EXPECT_EQ(form.Timer1.interval(), 45000);
    EXPECT_EQ(form.Timer2.interval(), 1000);
    EXPECT_TRUE(form.Timer1.isActive());
    EXPECT_EQ(form.core().settings().serverPort, 1234);

    // Puts a line in the core's memo, so that the button has something to clear.
    form.core().log("line", QDateTime::currentDateTime(), true);
    form.Button1Click();
    EXPECT_TRUE(form.core().memo().isEmpty());
    EXPECT_TRUE(form.mmoLog->toPlainText().isEmpty());

    form.Timer2Timer();  // no command: the step runs again
    EXPECT_TRUE(form.Timer2.isActive());
    ini::writeString(pf.ini().string(), "Con", "RunFlag", "2");
    form.Timer2Timer();
    EXPECT_FALSE(form.Timer2.isActive());
    // The step resets the command; a flag left at "2" would end the next watchdog at once.
    EXPECT_EQ(ini::readString(pf.ini().string(), "Con", "RunFlag", ""), "0");
    const std::string log = testkit::readFile(
        watchdog::DaemonLogPath(QString::fromStdString(pf.str()), QDateTime::currentDateTime()).toStdString());
    EXPECT_NE(log.find("TFrmVexaDaemonMain.FormCreate() begin"), std::string::npos);
    EXPECT_NE(log.find("接收到主程序关闭指令"), std::string::npos);
}

TEST(DaemonForm, TrayIconIsTheProgramIconWithAFallback) {
    // No program icon: the fallback is still a picture.
    QApplication::setWindowIcon(QIcon());
    EXPECT_FALSE(DaemonTrayIcon().isNull());
    QPixmap red(16, 16);
    red.fill(Qt::red);
    const QIcon own(red);
    QApplication::setWindowIcon(own);
    // The centre pixel tells the program's own red icon from a fallback picture.
    EXPECT_EQ(DaemonTrayIcon().pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb());

    testkit::TempProgramFolder pf;
    TFrmVexaDaemonMain form(QString::fromStdString(pf.str()));
    ASSERT_NE(form.TrayIcon, nullptr);
    EXPECT_FALSE(form.TrayIcon->icon().isNull());
    EXPECT_EQ(form.TrayIcon->toolTip(), "守护进程");
    EXPECT_EQ(form.TrayIcon->contextMenu(), nullptr);
    form.Timer2Timer();  // the step puts the icon back
    EXPECT_TRUE(form.TrayIcon->isVisible());
    ini::writeString(pf.ini().string(), "Con", "RunFlag", "2");
    form.Timer2Timer();  // the stop command removes it
    EXPECT_FALSE(form.TrayIcon->isVisible());
    // The window icon belongs to the application, so it is reset for tests that run later.
    QApplication::setWindowIcon(QIcon());
}
