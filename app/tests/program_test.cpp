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
#include "foundation/ui/tile.h"
#include "testing/testkit.h"

namespace {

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
    for (const auto& p : testkit::programPorts()) ini::writeString(pf.ini().string(), p.section, p.key, std::to_string(p.port));
    bool loggedIn = false, mainShown = false, tilesEnabled = false;
    QStringList boxes;
    app::setMessageBoxResponder([&](const QString&, const QString& text, const QStringList&) {
        boxes << text;
        return 1;
    });
    QTimer driver;
    driver.setInterval(50);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (auto* login = topLevel<TfrmLogin>(); login && !loggedIn) {
            if (!DbConnected) return;  // its connection timer has not run yet
            login->RzCBox_Name->setEditText("admin");
            login->RzEdit_PWClick();
            login->RzEdit_PW->setText(accounts::initialAdminPassword());
            loggedIn = true;
            login->rzpnlloginClick();
            return;
        }
        if (auto* main = topLevel<TfrmFirstMain>()) {
            mainShown = true;
            if (!main->tiles["RzP_1"]->isEnabled()) return;  // start-up still running
            tilesEnabled = true;
            main->RzP_5Click();
            main->accept();
        }
    });
    driver.start();
    QTimer::singleShot(20000, [] { QApplication::closeAllWindows(); });  // never hang
    app::runProgram();
    EXPECT_TRUE(loggedIn);
    EXPECT_TRUE(mainShown);
    EXPECT_TRUE(tilesEnabled);
    EXPECT_EQ(accounts::CurrentOperator, "admin");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
    app::setMessageBoxResponder({});
}

}  // namespace
