// The login window driven offscreen: administrator and operator logins,
// refusals, remembered password, placeholder, scene panel, automatic login
// after a watchdog restart and exit.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <memory>

#include "foundation/data/TDM.h"
#include "app/TfrmLogin.h"
#include "foundation/accounts/accounts.h"
#include "foundation/accounts/password.h"
#include "foundation/ui/clickable.h"
#include "foundation/tests/accounts_fixture.h"
#include "foundation/texts/texts.h"
#include "app/tests/other_user.h"
#include "db/engine.h"

namespace {

// One text serves for an unknown name and for a wrong password, so the message does not tell which
// of the two was wrong.
const QString kRefused = "用户名或密码错误";

// Gives each test its own program folder with two operators, one per stored password form: op1 in
// the old scrambled form, op2 as a hash. The account globals are cleared because they outlive a
// single test.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        f = std::make_unique<fixture::AccountsFolder>();
        // A valid scene keeps the scene panel away, so a correct login finishes at once in tests
        // that are not about scenes.
        f->setKey("Basic", "Scene", "2");
        f->addOperator("op1", db::ScrambleDbPassword("pw1"), "111", "操作员");  // stored in the old form
        // op2 has the initial password on purpose; the warning test depends on it.
        f->addOperator("op2", accounts::hashPassword("580947"), "0", "自定义角色");
        // The data module is created after the folder, its settings and its operators are in
        // place, and TearDown releases it before the folder goes.
        dm = std::make_unique<TDM>();
        accounts::CurrentOperator.clear();
        accounts::CurrentUserType.clear();
        accounts::LoginTime.clear();
    }
    void TearDown() override {
        dm.reset();
        f.reset();
    }
    // A fresh window after its connection timer ran.
    std::unique_ptr<TfrmLogin> openWindow() {
        // Calling the timer slot by hand fills the name list and runs the automatic login check at
        // a known moment, with no waiting.
        auto w = std::make_unique<TfrmLogin>();
        w->Timer_ADOConnTimer();
        return w;
    }
    // The order matters. A changed name can put the placeholder back or fill in the remembered
    // password, so the name goes first. The click then turns the placeholder into an empty masked
    // field, ready for the password.
    void type(TfrmLogin& w, const QString& name, const QString& pw) {
        w.RzCBox_Name->setEditText(name);
        w.RzEdit_PWClick();
        w.RzEdit_PW->setText(pw);
    }
    std::unique_ptr<fixture::AccountsFolder> f;
    std::unique_ptr<TDM> dm;
};

// SetUp adds two operators, so the list has three entries: admin is put in front although it has
// no row among them, and it is preselected.
TEST_F(LoginTest, NameListHoldsAdminThenEveryOperator) {
    auto w = openWindow();
    ASSERT_EQ(w->RzCBox_Name->count(), 3);
    EXPECT_EQ(w->RzCBox_Name->itemText(0), "admin");
    EXPECT_EQ(w->RzCBox_Name->itemText(1), "op1");
    EXPECT_EQ(w->RzCBox_Name->itemText(2), "op2");
    EXPECT_EQ(w->RzCBox_Name->currentText(), "admin");
    EXPECT_TRUE(f->boxes.empty());
}

// No administrator password has been stored in this folder, which is why the initial one opens.
TEST_F(LoginTest, AdminWithTheInitialPasswordOnAFreshInstall) {
    auto w = openWindow();
    type(*w, "admin", "580947");
    w->rzpnlloginClick();
    EXPECT_EQ(w->result(), TfrmLogin::kResultYes);
    EXPECT_EQ(accounts::CurrentOperator, "admin");
    EXPECT_EQ(accounts::CurrentUserType, "超级账户");
    // The value depends on the clock, so the test checks its length and not its content.
    EXPECT_EQ(accounts::LoginTime.size(), 19);
    EXPECT_EQ(f->key("Basic", "LoginUser"), "admin");
    // The password is kept in a form that rememberedPassword can turn back into text, unlike the
    // one-way hash used to check logins. It is written even though LoginCheck is "0".
    EXPECT_EQ(accounts::rememberedPassword(f->key("Basic", "LoginPassWord")), "580947");
    EXPECT_EQ(f->key("Basic", "LoginCheck"), "0");
    EXPECT_TRUE(f->boxes.empty());
}

// The setting replaces the built-in initial password and does not add a second one: 580947 must be
// refused before 112233 is accepted. Both attempts use one window, so a refusal must leave it
// usable.
TEST_F(LoginTest, InitialAdminPasswordIsASetting) {
    f->setKey("Basic", "InitialAdminPassword", "112233");
    auto w = openWindow();
    type(*w, "admin", "580947");
    w->rzpnlloginClick();
    EXPECT_NE(w->result(), TfrmLogin::kResultYes);
    type(*w, "admin", "112233");
    w->rzpnlloginClick();
    EXPECT_EQ(w->result(), TfrmLogin::kResultYes);
}

// Covers the move from the old stored form to a hash, which happens during the first successful
// login because the plain password is at hand then.
TEST_F(LoginTest, AdminPasswordInTheOldFormIsAcceptedOnceAndReplacedByAHash) {
    f->setKey("Basic", "admin", db::ScrambleDbPassword("secret"));
    auto w = openWindow();
    type(*w, "admin", "580947");  // the initial password no longer opens
    w->rzpnlloginClick();
    EXPECT_EQ(f->texts(), QStringList{kRefused});
    type(*w, "admin", "secret");
    w->rzpnlloginClick();
    EXPECT_EQ(w->result(), TfrmLogin::kResultYes);
    const QString stored = f->key("Basic", "admin");
    EXPECT_TRUE(accounts::isPasswordHash(stored)) << stored.toStdString();
    // These checks run against the new hash, and "Secret" shows that the comparison still respects
    // case after the change.
    EXPECT_EQ(accounts::checkAdminLogin("secret"), accounts::LoginCheck::Granted);
    EXPECT_EQ(accounts::checkAdminLogin("Secret"), accounts::LoginCheck::Refused);
}

// op1 starts with the scrambled form in its database row. The login must succeed against that form
// and rewrite the row as a hash, without any message to the user.
TEST_F(LoginTest, OperatorFromTheTableAndItsOldPasswordIsReplaced) {
    auto w = openWindow();
    type(*w, "op1", "pw1");
    w->rzpnlloginClick();
    EXPECT_EQ(w->result(), TfrmLogin::kResultYes);
    EXPECT_EQ(accounts::CurrentOperator, "op1");
    EXPECT_EQ(accounts::CurrentUserType, "操作员");
    EXPECT_TRUE(f->boxes.empty());
    const QString stored = f->column("SELECT OP_PassWord FROM FC_OptorInfo WHERE OP_UserName = :n", "op1", "OP_PassWord");
    EXPECT_TRUE(accounts::isPasswordHash(stored));
    EXPECT_LE(stored.size(), 50);
    // The hash now opens it, the old stored form does not.
    auto again = openWindow();
    type(*again, "op1", "pw1");
    again->rzpnlloginClick();
    EXPECT_EQ(again->result(), TfrmLogin::kResultYes);
}

TEST_F(LoginTest, WrongNameOrPasswordIsRefused) {
    struct Row {
        const char* name;
        const char* user;
        const char* pw;
    };
    // Each row is wrong in one respect where possible: 580948 is one digit away from the initial
    // password 580947, and "Admin" comes with the correct password, so its refusal is due to the
    // case of the name alone.
    const Row rows[] = {
        {"unknownNameEmptyPassword", "nobody", ""},
        {"operatorWrongPassword", "op1", "pw2"},
        {"adminWrongPassword", "admin", "580948"},
        {"adminEmptyPassword", "admin", ""},
        {"nameDiffersInCaseFromAdmin", "Admin", "580947"},
    };
    // One window serves all five rows, so repeated refusals must neither close nor block it.
    auto w = openWindow();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        f->boxes.clear();
        type(*w, r.user, r.pw);
        w->rzpnlloginClick();
        EXPECT_EQ(f->texts(), QStringList{kRefused});
        EXPECT_NE(w->result(), TfrmLogin::kResultYes);
        EXPECT_EQ(w->RzCBox_Name->currentText(), QString(r.user));  // contents stay
    }
    EXPECT_EQ(f->key("Basic", "LoginUser"), "<none>");
}

// The warning informs and does not block, as the login completes after it. The administrator gets
// no such message with the same password, as the fresh install test shows.
TEST_F(LoginTest, OperatorWithTheInitialPasswordIsWarnedThenLoggedIn) {
    auto w = openWindow();
    type(*w, "op2", "580947");
    w->rzpnlloginClick();
    // ASSERT stops the test here when no box came up, because the next lines index the first one.
    ASSERT_EQ(f->boxes.size(), 1u);
    EXPECT_TRUE(f->boxes[0].text.startsWith("您登陆密码为初始密码"));
    EXPECT_TRUE(f->boxes[0].text.contains("操作路径【系统管理->用户密码修改】"));
    EXPECT_EQ(w->result(), TfrmLogin::kResultYes);
}

TEST_F(LoginTest, RememberedPasswordOn) {
    {
        // The inner block destroys this window before the next one opens, so whatever the second
        // window shows must come from the settings file.
        auto w = openWindow();
        w->RzCBox_Name->setEditText("op1");
        w->RzCBox_NameChange();
        w->RzEdit_PWClick();
        w->RzEdit_PW->setText("pw1");
        // The picture acts as the check box: clicking it ticks CheckBox1, which makes the login
        // store LoginCheck as "1".
        w->Image10Click();
        EXPECT_TRUE(w->CheckBox1->isChecked());
        w->rzpnlloginClick();
        EXPECT_EQ(w->result(), TfrmLogin::kResultYes);
    }
    EXPECT_EQ(f->key("Basic", "LoginCheck"), "1");
    auto w = openWindow();
    EXPECT_EQ(w->RzCBox_Name->currentText(), "op1");
    EXPECT_EQ(w->RzEdit_PW->text(), "pw1");
    // A filled-in password must be masked from the start, unlike the placeholder, which is shown
    // as normal text.
    EXPECT_EQ(w->RzEdit_PW->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(w->CheckBox1->isChecked());
    // Another name puts the placeholder back, the remembered one fills again.
    w->RzCBox_Name->setEditText("admin");
    EXPECT_TRUE(w->placeholderShown());
    EXPECT_FALSE(w->CheckBox1->isChecked());
    w->RzCBox_Name->setEditText("op1");
    EXPECT_EQ(w->password(), "pw1");
}

// The password is stored with the option off as well, because the automatic login after a restart
// reads it. LoginCheck decides only whether the window fills it in.
TEST_F(LoginTest, RememberedPasswordOffStillStoresItButNeverFillsTheBox) {
    {
        auto w = openWindow();
        type(*w, "op1", "pw1");
        w->rzpnlloginClick();
        ASSERT_EQ(w->result(), TfrmLogin::kResultYes);
    }
    EXPECT_EQ(f->key("Basic", "LoginCheck"), "0");
    EXPECT_EQ(accounts::rememberedPassword(f->key("Basic", "LoginPassWord")), "pw1");
    EXPECT_NE(f->key("Basic", "LoginPassWord"), "pw1");  // not in the clear
    auto w = openWindow();
    EXPECT_EQ(w->RzCBox_Name->currentText(), "op1");
    EXPECT_TRUE(w->placeholderShown());
    // Leaving the remembered name and coming back refills the field when the option is on. With it
    // off, the same steps must leave the placeholder.
    w->RzCBox_Name->setEditText("admin");
    w->RzCBox_Name->setEditText("op1");
    EXPECT_TRUE(w->placeholderShown());
    EXPECT_EQ(w->password(), "");
}

// The placeholder is real text inside the field, so the echo mode has to change along with it.
// Leaving an empty field brings it back; leaving a field that holds "x" must not.
TEST_F(LoginTest, PlaceholderAndMasking) {
    auto w = openWindow();
    EXPECT_EQ(w->RzEdit_PW->text(), "请输入密码");
    EXPECT_EQ(w->RzEdit_PW->echoMode(), QLineEdit::Normal);
    // password() has to return an empty string while the prompt is displayed, or the prompt itself
    // would be tried as a password.
    EXPECT_EQ(w->password(), "");
    w->RzEdit_PWClick();
    EXPECT_EQ(w->RzEdit_PW->text(), "");
    EXPECT_EQ(w->RzEdit_PW->echoMode(), QLineEdit::Password);
    w->RzEdit_PWExit();
    EXPECT_EQ(w->RzEdit_PW->text(), "请输入密码");
    EXPECT_EQ(w->RzEdit_PW->echoMode(), QLineEdit::Normal);
    w->RzEdit_PWClick();
    w->RzEdit_PW->setText("x");
    w->RzEdit_PWExit();
    EXPECT_EQ(w->password(), "x");
}

TEST_F(LoginTest, ScenePanelForAMissingOrInvalidScene) {
    struct Row {
        const char* name;
        const char* scene;  // nullptr: no key
        bool panel;
    };
    // The rows fix the valid range at its upper end: 5 is accepted, 6 is not. Missing, empty and
    // non-numeric values count as no choice and must not be read as scene 0, which is valid.
    const Row rows[] = {
        {"missing", nullptr, true}, {"empty", "", true},  {"seven", "7", true}, {"six", "6", true},
        {"abc", "abc", true},       {"zero", "0", false}, {"five", "5", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Confirming the panel in the previous row wrote "0", so each row has to set or remove the
        // key before it opens its window.
        if (r.scene) f->setKey("Basic", "Scene", r.scene);
        else f->removeKey("Basic", "Scene");
        auto w = openWindow();
        type(*w, "admin", "580947");
        w->rzpnlloginClick();
        // isVisibleTo() tells whether the panel would appear if the window were shown, which suits
        // a window that stays off screen.
        EXPECT_EQ(w->RzPanel1->isVisibleTo(w.get()), r.panel);
        // With the panel up the login is still pending: the password was accepted, but the result
        // turns to kResultYes only after the scene is confirmed.
        EXPECT_EQ(w->result() == TfrmLogin::kResultYes, !r.panel);
        EXPECT_EQ(f->key("Basic", "LoginUser"), "admin");  // remembered in either case
        if (r.panel) {
            w->Image1_1Click();  // confirm without choosing
            // Scene 0 is the choice in force until a tile is clicked, so a bare confirmation
            // writes "0".
            EXPECT_EQ(f->key("Basic", "Scene"), "0");
            EXPECT_EQ(w->result(), TfrmLogin::kResultYes);
            EXPECT_FALSE(w->RzPanel1->isVisibleTo(w.get()));
        }
    }
}

TEST_F(LoginTest, ChoosingASceneTileHighlightsItAndConfirmWritesIt) {
    f->setKey("Basic", "Scene", "abc");
    auto w = openWindow();
    w->FormShow();
    type(*w, "op1", "pw1");
    w->rzpnlloginClick();
    ASSERT_TRUE(w->RzPanel1->isVisibleTo(w.get()));
    w->img_4_upClick();
    // The picture names count from 1 and the scenes from 0, so img_4_up selects scene 3.
    EXPECT_EQ(w->sceneChoice(), 3);
    // The up and down pictures of a scene exclude each other. For choice 3 the down picture shows
    // at i == 3 alone, and the up pictures show at the other positions.
    for (int i = 0; i < TfrmLogin::kScenes; ++i) {
        EXPECT_EQ(w->imgDown[static_cast<std::size_t>(i)]->isVisibleTo(w.get()), i == 3);
        EXPECT_EQ(w->imgUp[static_cast<std::size_t>(i)]->isVisibleTo(w.get()), i != 3);
    }
    // Emitting the signal tests its connection too. The choice moves from 3 to 1, and the
    // confirmation below has to write this last one.
    emit w->imgDown[1]->mouseMoved();  // moving over a highlighted picture also chooses
    EXPECT_EQ(w->sceneChoice(), 1);
    w->rzpnlokClick();
    EXPECT_EQ(f->key("Basic", "Scene"), "1");
}

// A settings file that exists but cannot be read hides the site's administrator
// password: the administrator is refused with its own message (the initial
// password does not open), operators of the database log in, and no scene
// panel asks for a choice that could not be kept.
TEST_F(LoginTest, UnreadableSettingsRefuseTheAdministratorAndLetOperatorsIn) {
    // The stored hash matches "s3cret", so when that password is refused below, the cause is the
    // unreadable file and not a wrong password.
    f->setKey("Basic", "admin", accounts::hashPassword("s3cret"));
    // In a readable file a missing scene would bring up the panel; here it must stay hidden.
    f->removeKey("Basic", "Scene");
    shelltest::openToAll(f->pf.path());
    // Closed after the folder has been opened up, so the settings file stays unreadable while the
    // rest of the folder can still be reached by the other user.
    shelltest::makeUnreadable(f->pf.ini());
    const struct {
        int language;
        const char* says;
    } rows[] = {{0, "设置文件无法读取，管理员不能登录"},
                {1, "設置文件無法讀取，管理員不能登錄"},
                {2, "The settings file cannot be read: the administrator cannot log in"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.language);
        texts::CurrentLanguage = r.language;
        accounts::CurrentOperator.clear();
        // File permissions do not stop root from reading, so the checks run as another user. The
        // switch is local to the pass and ends with it.
        shelltest::AsOtherUser other;
        // Either the switch worked or the process was not root to begin with. Otherwise the file
        // would still be readable and the checks below would prove nothing.
        ASSERT_TRUE(other.active() || ::geteuid() != 0);
        ASSERT_TRUE(ini::isUnreadable(f->pf.ini().string()));
        auto w = openWindow();
        // The initial password and the correct one are both tried. The first must not open just
        // because the stored password cannot be seen; the second cannot be verified.
        for (const char* pw : {"580947", "s3cret"}) {
            SCOPED_TRACE(pw);
            f->boxes.clear();
            type(*w, "admin", pw);
            w->rzpnlloginClick();
            EXPECT_EQ(f->texts().join('|').remove('\r'), QString::fromUtf8(r.says));  // long lines are wrapped
            EXPECT_NE(w->result(), TfrmLogin::kResultYes);
            EXPECT_NE(accounts::CurrentOperator, "admin");
            // The refusal has to come from the account check itself, not merely from the window
            // that displays the message.
            EXPECT_EQ(accounts::checkAdminLogin(pw), accounts::LoginCheck::Refused);
        }
        f->boxes.clear();
        // Operators are checked against the database, so the unreadable file does not concern
        // them. They log in without the administrator message and without the scene panel.
        type(*w, "op1", "pw1");
        w->rzpnlloginClick();
        EXPECT_EQ(w->result(), TfrmLogin::kResultYes);
        EXPECT_EQ(accounts::CurrentOperator, "op1");
        EXPECT_FALSE(w->RzPanel1->isVisibleTo(w.get()));
        EXPECT_TRUE(f->boxes.empty()) << f->texts().join("|").toStdString();
    }
    // The language is global and would otherwise stay at 2 for the tests that follow.
    texts::CurrentLanguage = 0;
}

TEST_F(LoginTest, AutomaticLoginAfterAWatchdogRestart) {
    struct Row {
        const char* name;
        const char* runFlag;
        const char* scene;  // nullptr: no key
        const char* user;
        const char* storedPw;
        bool loggedIn;
        bool refused;
        const char* flagAfter;
    };
    // Where loggedIn and refused are both false, the window simply waits for the user. RunFlag "1"
    // triggers the attempt; scene "0" or a missing scene holds it back, while "7" and "abc" do
    // not, although an ordinary login would ask for a scene with those values.
    const Row rows[] = {
        {"sceneZero", "1", "0", "op1", "pw1", false, false, "0"},
        {"noScene", "1", nullptr, "op1", "pw1", false, false, "0"},
        {"sceneTwoOperator", "1", "2", "op1", "pw1", true, false, "0"},
        {"sceneTwoAdmin", "1", "2", "admin", "580947", true, false, "0"},
        {"sceneSevenStillLogsIn", "1", "7", "op1", "pw1", true, false, "0"},
        {"sceneAbcStillLogsIn", "1", "abc", "admin", "580947", true, false, "0"},
        {"wrongStoredPassword", "1", "2", "op1", "bad", false, true, "0"},
        {"notRestarted", "0", "2", "op1", "pw1", false, false, "0"},
        {"stopFlagUntouched", "2", "2", "op1", "pw1", false, false, "2"},
    };
    // Logins and window starts change these keys, so each row writes them afresh instead of
    // relying on what the last one left.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        f->boxes.clear();
        f->setKey("Con", "RunFlag", r.runFlag);
        if (r.scene) f->setKey("Basic", "Scene", r.scene);
        else f->removeKey("Basic", "Scene");
        f->setKey("Basic", "LoginUser", r.user);
        f->setKey("Basic", "LoginPassWord", accounts::rememberedPasswordText(r.storedPw));
        // With the remember option off the stored password is still used for the automatic login,
        // although it would not be filled into the field.
        f->setKey("Basic", "LoginCheck", "0");
        accounts::CurrentOperator.clear();
        // The login attempt takes place inside this call, in the connection timer slot; no button
        // is clicked in this test.
        auto w = openWindow();
        EXPECT_EQ(w->result() == TfrmLogin::kResultYes, r.loggedIn);
        EXPECT_EQ(f->texts() == QStringList{kRefused}, r.refused);
        if (r.loggedIn) {
            EXPECT_EQ(accounts::CurrentOperator, QString(r.user));
        }
        // The "1" is used up even when the login is refused or held back, so the next start does
        // not try again. A "2", the quit request, must be left alone.
        EXPECT_EQ(f->key("Con", "RunFlag"), QString(r.flagAfter));
        EXPECT_FALSE(w->RzPanel1->isVisibleTo(w.get()));  // no scene check here
    }
}

// Three controls lead out of the window, and all of them must leave RunFlag at "2".
TEST_F(LoginTest, ExitAsksTheWatchdogToQuit) {
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        // Reset on each pass, so the "2" found below was written by this control and not by the
        // previous one.
        f->setKey("Con", "RunFlag", "0");
        auto w = openWindow();
        if (which == 0) w->Image2Click();
        if (which == 1) w->rzpnlExitClick();
        if (which == 2) w->Image2_1Click();
        EXPECT_EQ(f->key("Con", "RunFlag"), "2");
        EXPECT_NE(w->result(), TfrmLogin::kResultYes);
    }
}

TEST(LoginOnAFreshInstall, AdminWithTheInitialPasswordAndAnEmptyNameList) {
    testkit::TempProgramFolder pf;  // no data file: made from the template on first start
    // The program folder has to be set before TDM and the window are built, since they work with
    // the files in it.
    app::setProgramFolder(QString::fromStdString(pf.str()));
    ASSERT_TRUE(ini::writeString(pf.ini().string(), "Basic", "Scene", "2"));
    QStringList seen;
    // Returning 1 answers a box at once, so nothing waits for a user. The lambda refers to the
    // local list seen, which is why the responder is cleared again before the test ends.
    app::setMessageBoxResponder([&](const QString&, const QString& t, const QStringList&) {
        seen << t;
        return 1;
    });
    TDM dm;
    TfrmLogin w;
    w.Timer_ADOConnTimer();
    EXPECT_TRUE(DbConnected);
    // The database made from the template has no operators, which leaves admin as the single
    // entry.
    EXPECT_EQ(w.RzCBox_Name->count(), 1);
    w.RzEdit_PWClick();
    w.RzEdit_PW->setText("580947");
    w.RzEdit_PWKeyPress();  // Enter logs in
    EXPECT_EQ(w.result(), TfrmLogin::kResultYes);
    EXPECT_TRUE(seen.isEmpty());
    // The file that keeps the remembered password is its owner's alone.
    using std::filesystem::perms;
    const perms p = std::filesystem::status(pf.ini()).permissions();
    // The mask keeps the group and other bits and drops the owner's, so a mode such as 0600 gives
    // none while 0640 would fail.
    EXPECT_EQ(p & (perms::group_all | perms::others_all), perms::none);
    // Searches the whole file as raw text, so the password may not appear in the clear under any
    // key.
    EXPECT_FALSE(QString::fromStdString(testkit::readFile(pf.ini())).contains("580947"));
    app::setMessageBoxResponder({});
}

TEST(LoginWithoutDatabase, ReportsTheFailureAndAdminCanStillLogIn) {
    testkit::TempProgramFolder pf;
    app::setProgramFolder(QString::fromStdString(pf.str()));
    const std::string ini = pf.ini().string();
    ASSERT_TRUE(ini::writeString(ini, "Basic", "Scene", "2"));
    // A MySQL server that does not listen.
    const testkit::RefusingPort closed;
    // The settings name a local port that refuses connections, which produces a real connection
    // failure without a database server.
    ASSERT_TRUE(ini::writeStrings(ini, "SC_SQLConfig",
                                  {{"SQLMode", "3"}, {"servername", "127.0.0.1"},
                                   {"DBPort", std::to_string(closed.port())}, {"username", "nobody"},
                                   {"databasename", "none"}, {"success_full", "yes"}}));
    QStringList seen;
    app::setMessageBoxResponder([&](const QString&, const QString& t, const QStringList&) {
        seen << t;
        return 1;
    });
    TDM dm;
    TfrmLogin w;
    w.Timer_ADOConnTimer();
    EXPECT_EQ(seen, QStringList{"数据库连接失败"});
    // Even admin is absent from the list when the connection fails, so the names below are typed
    // in.
    EXPECT_EQ(w.RzCBox_Name->count(), 0);
    w.RzCBox_Name->setEditText("op1");
    w.RzEdit_PWClick();
    w.RzEdit_PW->setText("pw1");
    w.rzpnlloginClick();  // operators cannot log in; no further message
    EXPECT_NE(w.result(), TfrmLogin::kResultYes);
    // The count covers the whole test so far: the single message is the connection failure from
    // the start, and the operator's attempt added none.
    EXPECT_EQ(seen.size(), 1);
    // The administrator's password is checked without the database, so this login has to work
    // while the operators are shut out. That leaves a way in when the connection settings are
    // wrong.
    w.RzCBox_Name->setEditText("admin");
    w.RzEdit_PWClick();
    w.RzEdit_PW->setText("580947");
    w.rzpnlloginClick();
    EXPECT_EQ(w.result(), TfrmLogin::kResultYes);
    app::setMessageBoxResponder({});
}

}  // namespace
