// Main window: lock and unlock, tray menu while locked, rights on the tiles,
// language refresh of open pages, release notes and exit.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/TfrmChangePassWord.h"
#include "app/TfrmFirstMain.h"
#include "app/TfrmSysmanger.h"
#include "app/TfrmSystemSet1.h"
#include "foundation/ui/tile.h"
#include "app/tests/shell3_fixture.h"

#include <QComboBox>

namespace {

using MainWindowLock = shell3::ShellFolder;

// Returns the captions in tab order, so one comparison covers which pages are open, their order
// and their language.
QStringList tabTexts(TfrmFirstMain& w) {
    QStringList t;
    for (int i = 0; i < w.cxPageMain->count(); ++i) t << w.cxPageMain->tabText(i);
    return t;
}

// Looks the action up by object name, which a language change does not affect. An unknown name
// records a failure as well as returning false, so EXPECT_FALSE on a misspelt name cannot pass by
// accident.
bool trayEnabled(TfrmFirstMain& w, const char* name) {
    for (QAction* a : w.PopupMenuTray->actions())
        if (a->objectName() == name) return a->isEnabled();
    ADD_FAILURE() << name;
    return false;
}

// Two operators exist so that a password valid for somebody else can be tried against the account
// that locked the window.
TEST_F(MainWindowLock, OperatorUnlocksWithOwnPasswordOnly) {
    addOperator("op1", "pw-one", "111111111111111111111111");
    addOperator("op2", "pw-two", "111111111111111111111111");
    accounts::CurrentOperator = "op1";
    TfrmFirstMain w;
    w.RzBmpButton24Click();
    EXPECT_TRUE(w.isLocked());
    EXPECT_FALSE(w.cxPageMain->isEnabled());
    EXPECT_EQ(w.RzLabel_Lock->text(), "系统已锁定，当前账户 op1");
    // isHidden() reads the widget's own state. isVisible() would also need the window itself to be
    // on screen, and this test never shows it.
    EXPECT_TRUE(w.Edit_LockPass->isHidden());
    // Locked: the tray offers only "显示".
    EXPECT_TRUE(trayEnabled(w, "MenuItem1"));
    EXPECT_FALSE(trayEnabled(w, "N2"));
    EXPECT_FALSE(trayEnabled(w, "N3"));

    // The first unlock button opens nothing by itself: it gives way to the password field and
    // starts Timer_Lock. The window stays locked until RzBitBtnUnlock2Click accepts a password.
    w.RzBitBtnUnlock1Click();
    EXPECT_FALSE(w.Edit_LockPass->isHidden());
    EXPECT_TRUE(w.RzBitBtnUnlock1->isHidden());
    EXPECT_TRUE(w.Timer_Lock->isActive());
    // The three refusals are another operator's password, an empty one and the right one in the
    // wrong case. Clearing boxes on each pass makes the list comparison prove one message per
    // attempt.
    for (const char* wrong : {"pw-two", "", "PW-ONE"}) {
        SCOPED_TRACE(wrong);
        boxes.clear();
        w.Edit_LockPass->setText(wrong);
        w.RzBitBtnUnlock2Click();
        EXPECT_TRUE(w.isLocked());
        EXPECT_EQ(boxes, QStringList{"密码输入不对，请重新输入密码。"});
        EXPECT_TRUE(w.Timer_Lock->isActive());
    }
    w.Edit_LockPass->setText("pw-one");
    w.RzBitBtnUnlock2Click();
    EXPECT_FALSE(w.isLocked());
    EXPECT_TRUE(w.cxPageMain->isEnabled());
    // A refusal leaves the timer running; a successful unlock has to stop it.
    EXPECT_FALSE(w.Timer_Lock->isActive());
    EXPECT_TRUE(trayEnabled(w, "N3"));
    // The next lock does not offer the last password.
    w.RzBmpButton24Click();
    w.RzBitBtnUnlock1Click();
    EXPECT_TRUE(w.Edit_LockPass->text().isEmpty());
    // Confirming the emptied field must fail, which shows that the password accepted a moment ago
    // is not kept anywhere that would open the window.
    w.RzBitBtnUnlock2Click();
    EXPECT_TRUE(w.isLocked());
}

// This test picks no operator itself, so it rests on the account in force when the fixture starts
// being the administrator.
TEST_F(MainWindowLock, AdminUnlocksWithInitialPasswordUntilOneIsSet) {
    TfrmFirstMain w;
    w.RzBmpButton24Click();
    w.RzBitBtnUnlock1Click();
    w.Edit_LockPass->setText("wrong");
    w.RzBitBtnUnlock2Click();
    EXPECT_TRUE(w.isLocked());
    EXPECT_TRUE(w.Edit_LockPass->text().isEmpty());  // admin: the field is emptied
    w.Edit_LockPass->setText(accounts::initialAdminPassword());
    w.RzBitBtnUnlock2Click();
    EXPECT_FALSE(w.isLocked());

    // From here the initial password has to stop working in the same window, without a restart.
    // ASSERT is used because the later steps mean nothing if the new password was not stored.
    ASSERT_TRUE(accounts::setAdminPassword("n3w"));
    w.RzBmpButton24Click();
    w.RzBitBtnUnlock1Click();
    w.Edit_LockPass->setText(accounts::initialAdminPassword());
    w.RzBitBtnUnlock2Click();
    EXPECT_TRUE(w.isLocked());
    // The password step is still open after the refusal, so the next attempt needs no second
    // RzBitBtnUnlock1Click.
    w.Edit_LockPass->setText("n3w");
    w.RzBitBtnUnlock2Click();
    EXPECT_FALSE(w.isLocked());
}

// The timer slot is called directly instead of waiting for it. Timeout and cancel both have to end
// where locking began: password field hidden and pages disabled.
TEST_F(MainWindowLock, LockTimerAndCancelReturnToTheLockedState) {
    TfrmFirstMain w;
    w.RzBmpButton24Click();
    w.RzBitBtnUnlock1Click();
    w.Timer_LockTimer();
    EXPECT_TRUE(w.isLocked());
    EXPECT_TRUE(w.Edit_LockPass->isHidden());
    EXPECT_FALSE(w.RzBitBtnUnlock1->isHidden());
    w.RzBitBtnUnlock1Click();
    w.RzBitBtnCancelClick();
    EXPECT_TRUE(w.Edit_LockPass->isHidden());
    EXPECT_FALSE(w.cxPageMain->isEnabled());
}

// The rights string holds one character per right. In "1011111111111111" the 0 stands at position
// 2, and RzP_2 is disabled; a position past the end of the string counts as not granted.
TEST_F(MainWindowLock, RightsDisableTilesAndAMissingRowLeavesOnlyTheWizardBar) {
    // 16 characters: position 17 (system maintenance) is missing.
    addOperator("short", "x", "1011111111111111");
    struct Row {
        const char* user;
        std::vector<const char*> enabled, disabled;
    };
    // "ghost" has no operator row, and RzP_10 and RzP_11 are left unchecked for it. The test adds
    // no row for "admin" either, yet its tiles must be enabled.
    const Row rows[] = {
        {"short", {"RzP_1", "RzP_3", "RzP_4", "RzP_5", "RzP_6", "RzP_7"}, {"RzP_2", "RzP_8", "RzP_9", "RzP_10", "RzP_11"}},
        {"ghost", {}, {"RzP_1", "RzP_2", "RzP_3", "RzP_4", "RzP_5", "RzP_6", "RzP_7", "RzP_8", "RzP_9"}},
        {"admin", {"RzP_1", "RzP_2", "RzP_8", "RzP_9", "RzP_10", "RzP_11"}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.user);
        // The operator is set before the window is built, and each row gets a new window, so no
        // tile state carries over from the previous account.
        accounts::CurrentOperator = r.user;
        TfrmFirstMain w;
        w.JudgeMainMenu1();
        for (const char* n : r.enabled) EXPECT_TRUE(w.tiles[n]->isEnabled()) << n;
        for (const char* n : r.disabled) EXPECT_FALSE(w.tiles[n]->isEnabled()) << n;
        EXPECT_TRUE(w.RzGroupBar->isEnabled());
    }
}

TEST_F(MainWindowLock, LanguageSaveRefreshesOpenPagesAndClosesAllButHomeAndMaintenance) {
    TfrmFirstMain w;
    w.RzP_1Click();
    w.RzP_5Click();
    w.RzP_8Click();
    // Four tabs are the home page plus the three pages just opened.
    ASSERT_EQ(w.cxPageMain->count(), 4);
    auto* sys = qobject_cast<TfrmSysmanger*>(w.openPage(PageKind::Sysmanger));
    ASSERT_NE(sys, nullptr);
    // Nothing shows the page or waits for its timer here, so both steps are called by hand before
    // its groups are used.
    sys->FormShow();
    sys->Timer_ShowInitTimer();
    sys->RzGroup6Click();
    TfrmSystemSet1* set = sys->systemSetPage();
    ASSERT_NE(set, nullptr);
    set->FormShow();
    set->Timer_ShowInitTimer();
    set->RzComboBox1->setCurrentIndex(2);
    EXPECT_EQ(set->RzBmpBtnSave3->text(), "保存");  // the shown language until saved
    EXPECT_EQ(key("Basic", "Language"), "<none>");
    set->RzBmpBtnSave3Click();
    EXPECT_EQ(key("Basic", "Language"), "2");
    EXPECT_EQ(texts::CurrentLanguage, 2);
    // Of the four tabs two remain. The maintenance page must survive the save, because sys is used
    // again below.
    EXPECT_EQ(tabTexts(w), (QStringList{"Homepage", "System maintenance"}));
    EXPECT_FALSE(w.isOpen(PageKind::State));
    EXPECT_FALSE(w.isOpen(PageKind::Person));
    EXPECT_TRUE(w.isOpen(PageKind::Sysmanger));
    EXPECT_EQ(sys->findChild<QPushButton*>("RzGroup1")->text(), "Basic configuration");
    EXPECT_EQ(sys->findChild<QPushButton*>("RzGroup5")->text().trimmed(), "Visitor settings");
    EXPECT_EQ(w.RzBmpButton24->toolTip(), "Locked");
    // A page opened again comes back once.
    w.RzP_1Click();
    // Two tabs were left after the save, so reopening the closed page gives three; a leftover copy
    // would make it four.
    EXPECT_EQ(w.cxPageMain->count(), 3);
}

// The answer variable decides the outcome: with 2 the exit is declined and the window stays, with
// 1 it is accepted.
TEST_F(MainWindowLock, ExitAsksAndWhileADownloadRunsAsksTheDownloadQuestion) {
    exec("INSERT INTO FC_device (Dev_IP, Dev_State) VALUES ('10.1.1.1', '未启用')");
    exec("INSERT INTO FC_device (Dev_IP, Dev_State) VALUES ('10.1.1.2', '在线')");
    TfrmFirstMain w;
    w.setDownloadRunning(true);
    answer = 2;
    w.RzBmpButton3Click();
    EXPECT_EQ(boxes, QStringList{"当前正在下载人员，您确定要继续退出软件吗？"});
    // That something does not happen can be shown only by waiting, so this uses up its limit of
    // 300 to catch a late accept too.
    EXPECT_FALSE(waitFor([&] { return w.result() == QDialog::Accepted; }, 300));
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_device"), 2);

    w.setDownloadRunning(false);
    boxes.clear();
    // The question has to follow the language in force at the moment of the click, since the
    // window was built before this change.
    texts::CurrentLanguage = 2;
    w.RzBmpButton3Click();
    EXPECT_EQ(boxes, QStringList{"Are you sure you want to exit the software?"});

    answer = 1;
    texts::CurrentLanguage = 0;
    boxes.clear();
    w.RzBmpButton3Click();
    EXPECT_EQ(boxes, QStringList{"您确定要退出软件吗？"});
    EXPECT_TRUE(waitFor([&] { return w.result() == QDialog::Accepted; }));
    // An accepted exit deletes the device row with state "未启用". One row in total and one row "在线"
    // together prove which of the two went.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_device"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_device WHERE Dev_State = '在线'"), 1);
}

TEST_F(MainWindowLock, HelpAndTrayMenusOpenTheirWindows) {
    TfrmFirstMain w;
    QStringList opened;
    // Replacing runModal records the class of each dialog instead of running it, which would block
    // the test.
    w.runModal = [&](QDialog* d) { opened << d->metaObject()->className(); };
    // Triggering the action tests the menu's connection as well as the slot behind it. A name that
    // is not found, or a disabled action, leaves a gap in opened and fails the comparison.
    auto trigger = [](QMenu* m, const char* name) {
        for (QAction* a : m->actions())
            if (a->objectName() == name) a->trigger();
    };
    trigger(w.PopupMenuHelp, "N11");
    trigger(w.PopupMenuHelp, "N2221");
    trigger(w.PopupMenuTray, "N2");
    EXPECT_EQ(opened, (QStringList{"TfrmChangePassWord", "TfrmAbout", "TfrmChangePassWord"}));
    // The icon must exist exactly when the platform has a tray, so the test holds on desktops with
    // and without one.
    EXPECT_EQ(w.TrayIcon1 != nullptr, QSystemTrayIcon::isSystemTrayAvailable());
}

TEST_F(MainWindowLock, ReleaseNotesShowUntilAcknowledged) {
    TfrmFirstMain w;
    w.resize(1000, 700);
    w.VisionShow();
    EXPECT_FALSE(w.RzPanel_Vision->isHidden());
    EXPECT_EQ(w.Label_VisionCount->text(), "倒计时 30 S");
    w.Timer_VisionTimer();
    EXPECT_EQ(w.Label_VisionCount->text(), "倒计时29 S");
    w.RzBitBtnVisionClick();
    EXPECT_TRUE(w.RzPanel_Vision->isHidden());
    EXPECT_EQ(ini::readString(pf.str() + "iniconfig/VisionConfig.ini", "vision", "visionmark", ""), "1");
    w.VisionShow();
    EXPECT_TRUE(w.RzPanel_Vision->isHidden());
    w.N1112Click();  // the help menu shows them regardless
    EXPECT_FALSE(w.RzPanel_Vision->isHidden());
    // Thirty ticks use up the 30 second countdown, after which the panel closes without a click
    // and stops its own timer.
    for (int i = 0; i < 30; ++i) w.Timer_VisionTimer();
    EXPECT_TRUE(w.RzPanel_Vision->isHidden());
    EXPECT_FALSE(w.Timer_Vision->isActive());
}

}  // namespace
