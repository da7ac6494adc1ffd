// The program body end to end: login window, then the main window with its
// start-up work, on a fresh embedded database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "app/TfrmFirstMain.h"
#include "app/TfrmLogin.h"
#include "foundation/accounts/accounts.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "foundation/data/TDM.h"
#include "app/program.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/settings_report.h"
#include "foundation/texts/texts.h"
#include "base/log.h"
#include "app/tests/other_user.h"
#include "foundation/ui/tile.h"
#include "testing/testkit.h"

namespace {

// Finds the first visible top-level window of type W, or null. runProgram() creates its windows
// itself, so the test has no pointer to them and must search; hidden windows are passed over, so a
// window that exists but is not shown yet does not count.
template <typename W>
W* topLevel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<W*>(w); t && t->isVisible()) return t;
    return nullptr;
}

TEST(Program, LoginLeadsToTheMainWindowAndClosingItEnds) {
    testkit::TempProgramFolder pf;
    app::setProgramFolder(QString::fromStdString(pf.str()));
    testkit::writeFile(pf.ini(), "[Basic]\nScene=2\n");  // no scene panel on this login
    // The ports have to be in the settings file before runProgram() starts, as the program gets
    // its settings from there.
    for (const auto& p : testkit::programPorts()) ini::writeString(pf.ini().string(), p.section, p.key, std::to_string(p.port));
    bool loggedIn = false, mainShown = false, tilesEnabled = false;
    QStringList boxes;
    // Answers each message box with 1 at once, so that none waits for a user, and keeps its text.
    // The run is expected to show no box at all, which is checked at the end.
    app::setMessageBoxResponder([&](const QString&, const QString& text, const QStringList&) {
        boxes << text;
        return 1;
    });
    // runProgram() does not return until the windows are closed, so the test acts from a timer
    // inside its event loop. Each tick looks at which window is visible, does the step that is due
    // and otherwise leaves it to the next tick, 50 ms later.
    QTimer driver;
    driver.setInterval(50);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (auto* login = topLevel<TfrmLogin>(); login && !loggedIn) {
            if (!DbConnected) return;  // its connection timer has not run yet
            login->RzCBox_Name->setEditText("admin");
            login->RzEdit_PWClick();
            login->RzEdit_PW->setText(accounts::initialAdminPassword());
            // Set before the click, so that a tick arriving while the click is still being handled
            // does not log in a second time.
            loggedIn = true;
            login->rzpnlloginClick();
            return;
        }
        if (auto* main = topLevel<TfrmFirstMain>()) {
            mainShown = true;
            // The enabled tile is the sign that the start-up work is done. Closing the window
            // earlier would end the test without having seen that.
            if (!main->tiles["RzP_1"]->isEnabled()) return;  // start-up still running
            tilesEnabled = true;
            main->RzP_5Click();
            main->accept();
        }
    });
    driver.start();
    // If a step never comes, the windows are closed after 20 seconds and the three flags tell how
    // far the run got.
    QTimer::singleShot(20000, [] { QApplication::closeAllWindows(); });  // never hang
    app::runProgram();
    EXPECT_TRUE(loggedIn);
    EXPECT_TRUE(mainShown);
    EXPECT_TRUE(tilesEnabled);
    EXPECT_EQ(accounts::CurrentOperator, "admin");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
    // The responder refers to the local `boxes`, so it must be taken out before the test returns.
    app::setMessageBoxResponder({});
}

// The start says once, in the operator's language, that the settings file
// cannot be read, naming it (the log too); a readable or missing file says
// nothing.
TEST(Program, StartSaysThatTheSettingsFileCannotBeRead) {
    testkit::TempProgramFolder pf;
    app::setProgramFolder(QString::fromStdString(pf.str()));
    const QString path = QString::fromStdString(pf.ini().string());
    QStringList boxes;
    app::setMessageBoxResponder([&](const QString&, const QString& text, const QStringList&) {
        boxes << text;
        return 1;
    });
    EXPECT_FALSE(app::reportUnreadableSettings());  // missing
    testkit::writeFile(pf.ini(), "[Basic]\nSave=1\nRecordMonth=24\n");
    EXPECT_FALSE(app::reportUnreadableSettings());  // readable
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
    // Written first so that the log file already exists when openToAll() widens the permissions;
    // the other user can then append to it. makeUnreadable() has to come last, since openToAll()
    // would give the settings file its read permission back.
    app::WriteDayLog("start", "SoftOperation.txt");
    shelltest::openToAll(pf.path());
    shelltest::makeUnreadable(pf.ini());
    const struct {
        int language;
        const char* says;
    } rows[] = {{0, "设置文件无法读取"}, {1, "設置文件無法讀取"}, {2, "The settings file cannot be read"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.language);
        // Emptied for each language, so that the size check below means one box per call and not a
        // running total.
        boxes.clear();
        texts::CurrentLanguage = r.language;
        {
            shelltest::AsOtherUser other;
            // As root the switch must have worked, because root reads the file whatever its mode
            // and the case would prove nothing. Without root, the file has no permissions at all
            // and no switch is needed.
            ASSERT_TRUE(other.active() || ::geteuid() != 0);
            EXPECT_TRUE(app::reportUnreadableSettings());
        }
        ASSERT_EQ(boxes.size(), 1);
        const QString shown = QString(boxes[0]).remove('\r');
        EXPECT_TRUE(shown.contains(QString::fromUtf8(r.says))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(path)) << shown.toStdString();
    }
    // The language is a global, so it is put back for the tests that run after this one.
    texts::CurrentLanguage = 0;
    const std::string log =
        testkit::readFile(std::filesystem::path(app::todayLogFolder().toStdString()) / "SoftOperation.txt");
    // The log is searched for the language 0 wording followed directly by the path.
    EXPECT_NE(log.find("设置文件无法读取:" + path.toStdString()), std::string::npos) << log;
    app::setMessageBoxResponder({});
}

}  // namespace
