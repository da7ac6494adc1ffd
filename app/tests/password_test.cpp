// Password change of an operator and of the built-in administrator.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/TfrmChangePassWord.h"
#include "foundation/accounts/password.h"
#include "app/tests/shell3_fixture.h"

namespace {

using ChangePassword = shell3::ShellFolder;

// Reads the column straight from the table, so that the tests compare the stored text itself and
// not what a login check makes of it. A query that fails to open is recorded as a failure, and the
// field is still read afterwards.
QString storedPassword(db::Connection& c, const QString& name) {
    db::Query q(c);
    q.setSql("SELECT OP_PassWord FROM FC_OptorInfo WHERE OP_UserName = :n");
    q.bind("n", name);
    EXPECT_TRUE(q.open());
    return q.fieldText("OP_PassWord");
}

void fill(TfrmChangePassWord& w, const char* old, const char* n1, const char* n2) {
    w.Edit_OPW->setText(old);
    w.Edit_NPW1->setText(n1);
    w.Edit_NPW2->setText(n2);
}

TEST_F(ChangePassword, OperatorRefusalsAndChangeOfTheOwnRowOnly) {
    addOperator("op1", "old1", "1");
    addOperator("op2", "old2", "1");
    accounts::CurrentOperator = "op1";
    // Both stored texts are taken before the first click: op1's must survive each refusal
    // unchanged, and op2's must survive even the change that succeeds.
    const QString before = storedPassword(dm->ADOConn1, "op1");
    const QString other = storedPassword(dm->ADOConn1, "op2");
    TfrmChangePassWord w;
    // `cleared` marks the refusal that also empties the two new-password fields; the old password
    // stays typed in.
    struct Row {
        const char *name, *old, *n1, *n2, *text;
        bool cleared;
    };
    // Each row breaks one rule while the rest of the input is valid. The wrongOld row types op2's
    // password, so a password that is right for another operator is refused for op1.
    const Row rows[] = {
        {"emptyNew", "old1", "", "abc", "新密码不能为空！", false},
        {"emptyConfirm", "old1", "abc", "", "新密码不能为空！", false},
        {"wrongOld", "old2", "abc", "abc", "原密码输入不对，请重新输入密码！", false},
        {"differ", "old1", "abc", "abd", "【新密码】和【确认密码】不一致，请重新输入密码", true},
    };
    // One window serves all the rows. That works because fill() sets all three fields, so nothing
    // typed or cleared by one row reaches the next.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        fill(w, r.old, r.n1, r.n2);
        w.RzButton1Click();
        EXPECT_EQ(w.lastText(), r.text);
        EXPECT_EQ(storedPassword(dm->ADOConn1, "op1"), before);
        if (r.cleared) {
            EXPECT_TRUE(w.Edit_NPW1->text().isEmpty());
            EXPECT_TRUE(w.Edit_NPW2->text().isEmpty());
            EXPECT_EQ(w.Edit_OPW->text(), r.old);
        }
    }
    // The quote would end a string literal if the password were pasted into SQL text, so the
    // change and the login check after it show that it is stored and compared whole.
    fill(w, "old1", "n'ew", "n'ew");
    w.RzButton1Click();
    EXPECT_EQ(w.lastText(), "修改密码成功！");
    EXPECT_EQ(w.result(), 0);  // the window stays open
    EXPECT_EQ(accounts::checkOperatorLogin(dm->ADOConn1, "op1", "n'ew", nullptr), accounts::LoginCheck::Granted);
    EXPECT_EQ(accounts::checkOperatorLogin(dm->ADOConn1, "op1", "old1", nullptr), accounts::LoginCheck::Refused);
    EXPECT_TRUE(accounts::isPasswordHash(storedPassword(dm->ADOConn1, "op1")));
    EXPECT_EQ(storedPassword(dm->ADOConn1, "op2"), other);
}

TEST_F(ChangePassword, AdminStartsFromTheInitialPasswordAndCloses) {
    accounts::CurrentOperator = "admin";
    TfrmChangePassWord w;
    fill(w, "nope", "s3cret", "s3cret");
    w.RzButton1Click();
    EXPECT_EQ(w.lastText(), "原密码输入不对，请重新输入密码！");
    // A refused attempt must not leave a first password behind in the settings; the key still
    // reads as it does with nothing stored.
    EXPECT_EQ(key("Basic", "admin"), "<none>");
    // With nothing stored yet, the initial password counts as the old one. After the change it
    // must be refused, which the last check of this block covers.
    fill(w, accounts::initialAdminPassword().toUtf8().constData(), "s3cret", "s3cret");
    w.RzButton1Click();
    EXPECT_EQ(w.lastText(), "修改密码成功！");
    // Here the window closes as accepted, unlike the operator's change, which leaves the result at
    // 0.
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(accounts::isPasswordHash(key("Basic", "admin")));
    EXPECT_EQ(accounts::checkAdminLogin("s3cret"), accounts::LoginCheck::Granted);
    EXPECT_EQ(accounts::checkAdminLogin(accounts::initialAdminPassword()), accounts::LoginCheck::Refused);

    // A new window, because the first one has already been accepted. The old password is right and
    // only "a" and "b" differ, so the mismatch text appears and s3cret goes on being granted.
    TfrmChangePassWord second;
    fill(second, "s3cret", "a", "b");
    second.RzButton1Click();
    EXPECT_EQ(second.lastText(), "【新密码】和【确认密码】不一致，请重新输入密码");
    EXPECT_EQ(accounts::checkAdminLogin("s3cret"), accounts::LoginCheck::Granted);
}

TEST(AboutWindow, ShowsTitleAndVersion) {
    TfrmAbout w;
    EXPECT_EQ(w.windowTitle(), "关于");
    EXPECT_EQ(w.Label_Version->text(), "版本号：Morvex V3.0.5");
    EXPECT_EQ(w.RzBmpButton3->toolTip(), "关闭");
    w.RzBmpButton3Click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

}  // namespace
