// Shell faults met by a new user: the lock bar cannot be passed, Esc never
// ends the program, the administrator mends the database connection from
// the program, the remembered password follows a change, failed settings
// writes are told.
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/TfrmChangePassWord.h"
#include "app/TfrmFirstMain.h"
#include "app/TfrmSysmanger.h"
#include "app/TfrmSystemSet1.h"
#include "app/tests/shell3_fixture.h"
#include "foundation/accounts/password.h"
#include "foundation/ui/tile.h"

namespace {

using ShellFaults = shell3::ShellFolder;

// Drives the main window, its maintenance and settings pages and the password window through their
// click handlers and simulated keys, then checks widgets, recorded boxes and the settings file.
// The handlers are called directly, so a result can be read right after the call, except where
// start-up runs in the event loop and a signal is awaited. Each test starts from the fixture's
// state: language 0, scene 2, operator "admin" and a connected embedded database. What a handler
// may do is steered through `answer`, the current operator and the settings keys written
// beforehand.
TEST_F(ShellFaults, EscapeAndEnterNeverEndTheMainWindow) {
    TfrmFirstMain w;
    w.show();
    // Both passes use the same window: the first unlocked, the second after the lock button, so
    // the unlocked keys must leave it usable for the second.
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        if (locked) w.RzBmpButton24Click();
        for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(&w, static_cast<Qt::Key>(key));
            QCoreApplication::processEvents();
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.result(), 0);
            EXPECT_FALSE(w.PopupMenuHelp->isVisible());
        }
        // A window-manager close request is no exit either.
        w.close();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.isVisible());
    }
    // Neither the keys nor the two close requests may even ask a question.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
}

TEST_F(ShellFaults, WhileLockedOnlyTheLockBarAnswers) {
    TfrmFirstMain w;
    w.show();
    w.RzBmpButton24Click();
    for (QPushButton* b : {w.RzBmpButton22, w.RzBmpButton24, w.RzBmpButton1, w.RzBmpButton2, w.RzBmpButton3})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(w.cxPageMain->isEnabled());
    // Enter after a wrong password in the field: refused, no help menu.
    w.RzBitBtnUnlock1Click();
    QTest::keyClicks(w.Edit_LockPass, "wrong");
    QTest::keyClick(w.Edit_LockPass, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isLocked());
    EXPECT_FALSE(w.PopupMenuHelp->isVisible());
    // One wrong attempt gives one box; a Return handled by two widgets in turn would record two.
    EXPECT_EQ(boxes.size(), 1);
    // The help entries do nothing while locked: no password window opens.
    int modals = 0;
    // Replaces the running of modal windows with a counter, so a help entry that gets through is
    // counted and the test does not block in a dialog.
    w.runModal = [&](QDialog*) { ++modals; };
    w.N11Click();
    w.N2221Click();
    w.N1112Click();
    EXPECT_EQ(modals, 0);
    // Hidden or disabled will do: either way the panel cannot be used while locked.
    EXPECT_TRUE(w.RzPanel_Vision->isHidden() || !w.RzPanel_Vision->isEnabled());
    // The right password unlocks, and everything answers again.
    w.Edit_LockPass->setText(accounts::initialAdminPassword());
    QTest::keyClick(w.Edit_LockPass, Qt::Key_Return);
    EXPECT_FALSE(w.isLocked());
    for (QPushButton* b : {w.RzBmpButton22, w.RzBmpButton24, w.RzBmpButton1, w.RzBmpButton2, w.RzBmpButton3})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    w.N11Click();
    // The count is still 0 from the locked part, so this 1 comes from the click just made and
    // shows that the same entry works again.
    EXPECT_EQ(modals, 1);
}

TEST_F(ShellFaults, AdministratorReachesTheDatabasePagesWithTheDatabaseDown) {
    dm.reset();
    // MySQL on a port where nothing listens.
    const testkit::RefusingPort closed;
    ini::writeStrings(pf.ini().string(), "SC_SQLConfig",
                      {{"SQLMode", "3"}, {"servername", "127.0.0.1"}, {"username", "u"}, {"databasename", "d"},
                       {"DBPort", std::to_string(closed.port())}, {"success_full", "yes"}});
    // The old module was dropped before the settings changed, and this one is made after them. The
    // initialisation that SetUp calls is not called here; connecting is left to the window's
    // start-up below.
    dm = std::make_unique<TDM>();
    for (const char* user : {"admin", "op1"}) {
        SCOPED_TRACE(user);
        accounts::CurrentOperator = user;
        TfrmFirstMain w;
        // The spy is connected before show(), and wait() counts an emission during the wait only,
        // so start-up has to finish in the event loop and not inside show().
        QSignalSpy done(&w, &TfrmFirstMain::startupFinished);
        w.show();
        ASSERT_TRUE(done.wait(30000));
        // SetUp required this flag to be true, so the false value shows that the failed connection
        // was noticed.
        ASSERT_FALSE(DbConnected);
        const bool admin = std::string(user) == "admin";
        // With no database the way to the settings tile stays open for "admin" alone, while RzP_5
        // is closed to both users.
        EXPECT_EQ(w.tiles["RzP_8"]->isEnabled(), admin);
        EXPECT_FALSE(w.tiles["RzP_5"]->isEnabled());
        if (!admin) continue;
        w.RzP_8Click();
        auto* sys = qobject_cast<TfrmSysmanger*>(w.openPage(PageKind::Sysmanger));
        ASSERT_NE(sys, nullptr);
        // Calls the page's delayed loading directly instead of waiting for its timer.
        sys->Timer_ShowInitTimer();
        QStringList shown;
        for (QPushButton* b : sys->groups)
            if (!b->isHidden()) shown << b->objectName();
        // The comparison is ordered: the names come in the order of the page's `groups` list.
        EXPECT_EQ(shown, (QStringList{"RzGroup2", "RzGroup7"}));
        EXPECT_NE(sys->currentSubPage(), nullptr) << "the database settings open at once";
    }
}

TEST_F(ShellFaults, RememberedPasswordFollowsAChange) {
    addOperator("op1", "old1", "111111111111111111111111");
    struct Row {
        const char* user;
        const char* old;
    };
    for (const Row& r : {Row{"op1", "old1"}, Row{"admin", nullptr}}) {
        SCOPED_TRACE(r.user);
        // The administrator's first password is asked for at run time, so its row holds a null
        // pointer instead of a text.
        const QString old = r.old ? QString(r.old) : accounts::initialAdminPassword();
        setKey("Basic", "LoginUser", r.user);
        // LoginUser and LoginPassWord form a pair: the remembered password is rewritten only when
        // LoginUser names the account being changed. The last part of the test depends on this.
        setKey("Basic", "LoginPassWord", accounts::rememberedPasswordText(old));
        accounts::CurrentOperator = r.user;
        TfrmChangePassWord w;
        w.Edit_OPW->setText(old);
        w.Edit_NPW1->setText("n3w-pass");
        w.Edit_NPW2->setText("n3w-pass");
        w.RzButton1Click();
        EXPECT_EQ(w.lastText(), "修改密码成功！");
        // The key holds an encoded text, so it is decoded before it is compared.
        EXPECT_EQ(accounts::rememberedPassword(key("Basic", "LoginPassWord")), "n3w-pass");
    }
    // Another user's remembered password is left alone.
    setKey("Basic", "LoginUser", "op1");
    setKey("Basic", "LoginPassWord", accounts::rememberedPasswordText("n3w-pass"));
    // Changes the administrator's password while LoginUser names "op1", so the pair belongs to
    // someone else and has to stay as it was.
    ASSERT_TRUE(accounts::setAdminPassword("third"));
    EXPECT_EQ(accounts::rememberedPassword(key("Basic", "LoginPassWord")), "n3w-pass");
}

TEST_F(ShellFaults, AFailedSettingsWriteIsToldAndNotShownAsSaved) {
    TfrmSystemSet1 page;
    page.show();
    // The settings file is a folder: every write fails.
    std::filesystem::remove(pf.ini());
    // The regular file had to be removed first, since create_directories cannot make a folder at a
    // path that a file occupies.
    std::filesystem::create_directories(pf.ini());
    boxes.clear();
    // Confirms the save question; with another answer the save would stop there and no write would
    // be tried.
    answer = 1;
    page.RzBmpBtnSave3Click();
    ASSERT_FALSE(boxes.isEmpty());
    // The save question is recorded too, so the failure message is looked for in the last box.
    EXPECT_TRUE(boxes.last().startsWith("设置未保存")) << boxes.join("|").toStdString();
    boxes.clear();
    page.RzBBtn_SetClick();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.last().startsWith("设置未保存")) << boxes.join("|").toStdString();
    // remove() deletes an empty folder as well as a file.
    std::filesystem::remove(pf.ini());
}

}  // namespace

#include <QComboBox>
#include <QLabel>

namespace {

TEST_F(ShellFaults, ALanguageSaveKeepsThePageCaptionsOfThePage) {
    TfrmFirstMain w;
    w.show();
    QCoreApplication::processEvents();
    w.RzP_8Click();
    auto* sys = qobject_cast<TfrmSysmanger*>(w.openPage(PageKind::Sysmanger));
    ASSERT_NE(sys, nullptr);
    sys->Timer_ShowInitTimer();
    sys->RzGroup6Click();
    auto* page = sys->systemSetPage();
    ASSERT_NE(page, nullptr);
    // Index 2 is English. The save takes it into use at once, CurrentLanguage going from 0 to 2,
    // and the open main window has to change its texts along with the page that saved.
    page->RzComboBox1->setCurrentIndex(2);
    answer = 1;
    page->RzBmpBtnSave3Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(texts::CurrentLanguage, 2);
    // The page's own labels, not the home tiles' texts of the same names.
    EXPECT_EQ(page->Label1->text(), "Scene：");
    EXPECT_EQ(page->Label2->text(), "Language：");
    EXPECT_EQ(w.tiles["RzP_1"]->caption->text(), "Real-time recording");
    EXPECT_EQ(w.Label23->text(), "Scene：") << "one word for the scene on both pages";
    EXPECT_EQ(key("Basic", "Language"), "2");
}

}  // namespace
