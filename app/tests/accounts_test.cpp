// Operator accounts and roles: the permission string, password hashes, the
// role and operator pages and the rights gate.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

#include "app/TfrmOptor.h"
#include "app/Tfrmrole.h"
#include "foundation/accounts/accounts.h"
#include "foundation/accounts/password.h"
#include "foundation/accounts/permission.h"
#include "foundation/accounts/permission_tree.h"
#include "foundation/tests/accounts_fixture.h"
#include "foundation/texts/texts.h"

namespace {

TEST(PermissionString, PositionsCountFromOneAndPastTheEndIsNotGranted) {
    struct Row {
        const char* name;
        const char* power;
        int position;
        bool granted;
    };
    const Row rows[] = {
        {"one", "1", 1, true},          {"zero", "10", 2, false},   {"partly", "2", 1, true},
        {"otherChar", "x", 1, true},    {"pastEnd", "111", 4, false}, {"empty", "", 1, false},
        {"positionZero", "111", 0, false}, {"last", "000000000000000000000001", 24, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(accounts::isGranted(r.power, r.position), r.granted);
    }
}

TEST(PasswordHash, SaltedPrefixedAndFitsTheColumn) {
    const QString a = accounts::hashPassword("364051");
    const QString b = accounts::hashPassword("364051");
    EXPECT_TRUE(accounts::isPasswordHash(a));
    EXPECT_NE(a, b);  // salted
    EXPECT_LE(a.size(), 50);
    EXPECT_FALSE(a.contains("364051"));
    EXPECT_EQ(accounts::checkPassword(a, "364051"), accounts::PasswordMatch::Match);
    EXPECT_EQ(accounts::checkPassword(b, "364051"), accounts::PasswordMatch::Match);
    EXPECT_EQ(accounts::checkPassword(a, "364050"), accounts::PasswordMatch::Mismatch);
    EXPECT_EQ(accounts::checkPassword(a, ""), accounts::PasswordMatch::Mismatch);
    EXPECT_EQ(accounts::checkPassword(db::ScrambleDbPassword("old"), "old"), accounts::PasswordMatch::LegacyMatch);
    EXPECT_EQ(accounts::checkPassword(db::ScrambleDbPassword("old"), "olD"), accounts::PasswordMatch::Mismatch);
    for (const char* broken : {"$pb1$", "$pb1$abc", "$pb1$abc$", "$pb1$!!$!!", "$pb1$AAAAAAAAAAAA$AAAA"}) {
        SCOPED_TRACE(broken);
        EXPECT_EQ(accounts::checkPassword(broken, ""), accounts::PasswordMatch::Mismatch);
    }
}

TEST(RememberedPassword, SurvivesEveryCharacterAndReadsTheOldForm) {
    for (const char* pw : {"580947", "pw1", " lead and trail ", "密码;=\"x\"", "a\tb"}) {
        SCOPED_TRACE(pw);
        const QString stored = accounts::rememberedPasswordText(QString::fromUtf8(pw));
        for (QChar c : stored) EXPECT_TRUE(c.isLetterOrNumber() || c == '$') << stored.toStdString();
        EXPECT_EQ(accounts::rememberedPassword(stored), QString::fromUtf8(pw));
    }
    EXPECT_EQ(accounts::rememberedPassword(db::ScrambleDbPassword("pw1")), "pw1");
    EXPECT_EQ(accounts::rememberedPassword(""), "");
}

class AccountPages : public ::testing::Test {
protected:
    void SetUp() override { texts::CurrentLanguage = 0; }
    void TearDown() override { texts::CurrentLanguage = 0; }
    QString rolePower(const QString& name) {
        return f.column("SELECT RM_Power FROM FC_RoleMode WHERE RM_RoleName = :n", name, "RM_Power");
    }
    QString op(const QString& name, const char* col) {
        return f.column((QString("SELECT ") + col + " FROM FC_OptorInfo WHERE OP_UserName = :n").toUtf8().constData(),
                        name, col);
    }
    QTreeWidgetItem* node(QTreeWidget* tree, int n) { return accounts::permissionNodes(tree).at(n); }
    void clickEntry(QTreeWidget* list, const QString& name) { ASSERT_TRUE(accounts::selectNamed(list, name)); }
    QStringList keys() const {
        QStringList out;
        for (const auto& b : f.boxes) out << b.text;
        return out;
    }
    fixture::AccountsFolder f;
};

TEST_F(AccountPages, RoleStringsFromTheTree) {
    Tfrmrole page(f.conn);
    page.FormShow();
    ASSERT_EQ(accounts::permissionNodes(page.RzCheckTree1).size(), 25);

    page.RzBmpButton2Click();
    EXPECT_EQ(page.Edit_role->text(), "默认角色");
    page.Edit_role->setText("全部");
    node(page.RzCheckTree1, 0)->setCheckState(0, Qt::Checked);
    page.RzBmpBtn_Save1Click();
    EXPECT_EQ(rolePower("全部"), QString(24, '1'));
    EXPECT_EQ(page.mode(), Tfrmrole::Mode::Browsing);
    EXPECT_EQ(accounts::powerFromTree(page.RzCheckTree1), QString(24, '0'));  // unchecked after the save

    page.RzBmpButton2Click();
    page.Edit_role->setText("设备");
    node(page.RzCheckTree1, accounts::kDeviceManagement)->setCheckState(0, Qt::Checked);
    page.RzBmpBtn_Save1Click();
    QString want(24, '0');
    want[accounts::kDeviceManagement - 1] = '1';
    EXPECT_EQ(rolePower("设备"), want);

    page.RzBmpButton2Click();
    page.Edit_role->setText("模板");
    node(page.RzCheckTree1, accounts::kPermissionTemplate)->setCheckState(0, Qt::Checked);
    page.RzBmpBtn_Save1Click();
    const QString partly = rolePower("模板");
    EXPECT_EQ(partly.at(accounts::kAccessControl - 1), '2');  // parent with some children checked
    EXPECT_EQ(partly.at(accounts::kPermissionTemplate - 1), '1');
    EXPECT_EQ(partly.at(accounts::kBatchGrant - 1), '0');
    EXPECT_TRUE(f.boxes.empty());

    // Selecting a role loads its string into the tree.
    clickEntry(page.TreeView1, "模板");
    page.TreeView1Click();
    EXPECT_EQ(page.Edit_role->text(), "模板");
    EXPECT_EQ(accounts::powerFromTree(page.RzCheckTree1), partly);
}

TEST_F(AccountPages, LoadingAStringChecksOnlyWhatItSays) {
    Tfrmrole page(f.conn);
    page.FormShow();
    QTreeWidget* t = page.RzCheckTree1;
    node(t, accounts::kRealTimeMonitor)->setCheckState(0, Qt::Checked);
    node(t, accounts::kVisitors)->setCheckState(0, Qt::Checked);
    // "1" checks, "0" unchecks, "2" leaves it, positions past the end stay.
    accounts::loadPowerIntoTree(t, "1022");
    EXPECT_EQ(node(t, accounts::kRealTimeRecord)->checkState(0), Qt::Checked);
    EXPECT_EQ(node(t, accounts::kRealTimeMonitor)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(node(t, accounts::kVisitors)->checkState(0), Qt::Checked);
}

TEST_F(AccountPages, RoleRefusalsAndRename) {
    Tfrmrole page(f.conn);
    page.FormShow();
    ASSERT_TRUE(accounts::insertRole(f.conn, "甲", QString(24, '1')));
    ASSERT_TRUE(accounts::insertRole(f.conn, "乙", QString(24, '0')));
    f.addOperator("o1", accounts::hashPassword("x"), "1", "甲");
    page.FormShow();

    page.RzBBtn_EditClick();  // nothing selected
    page.RzBmpButton2Click();
    page.Edit_role->clear();
    page.RzBmpBtn_Save1Click();  // empty name
    page.Edit_role->setText("甲");
    page.RzBmpBtn_Save1Click();  // exists
    page.RzBBtn_EditClick();     // still adding
    EXPECT_EQ(keys(), (QStringList{"请先选择要操作的对象。", "带【*】项,不能为空。", "该项已经存在，请重新输入。",
                                   "操作尚未完成。"}));
    page.RzBmpButton4Click();

    f.boxes.clear();
    clickEntry(page.TreeView1, "甲");
    page.TreeView1Click();
    page.RzBBtn_EditClick();
    EXPECT_EQ(page.mode(), Tfrmrole::Mode::Editing);
    page.Edit_role->setText("乙");
    page.RzBmpBtn_Save2Click();  // asks 25, then refuses the existing name
    EXPECT_EQ(keys(), (QStringList{"您确定要修改所选对象。", "该项已经存在，请重新输入。"}));
    EXPECT_EQ(op("o1", "OP_PowerMode"), "甲");

    f.boxes.clear();
    page.Edit_role->setText("丙");
    page.RzBmpBtn_Save2Click();
    EXPECT_EQ(rolePower("丙"), QString(24, '1'));
    EXPECT_EQ(op("o1", "OP_PowerMode"), "丙");  // renamed in the operator rows

    // Answering "no" changes nothing.
    f.answer = 2;
    clickEntry(page.TreeView1, "丙");
    page.TreeView1Click();
    page.RzBBtn_DelClick();
    EXPECT_EQ(rolePower("丙"), QString(24, '1'));
    f.answer = 1;
    page.RzBBtn_DelClick();
    EXPECT_EQ(rolePower("丙"), "<none>");
    EXPECT_EQ(op("o1", "OP_PowerMode"), "自定义角色");  // keeps its own rights
    EXPECT_EQ(op("o1", "OP_Power"), "1");
    EXPECT_TRUE(page.Edit_role->text().isEmpty());
}

TEST_F(AccountPages, RoleSearchSelectsTheFirstMatch) {
    ASSERT_TRUE(accounts::insertRole(f.conn, "门卫甲", "1"));
    ASSERT_TRUE(accounts::insertRole(f.conn, "门卫乙", "1"));
    Tfrmrole page(f.conn);
    page.FormShow();
    page.RzBmpButton8Click();  // placeholder only: nothing happens
    EXPECT_EQ(page.TreeView1->currentItem(), nullptr);
    page.Edit_Address2Click();
    page.Edit_Address2->setText("卫乙");
    page.RzBmpButton8Click();
    ASSERT_NE(page.TreeView1->currentItem(), nullptr);
    EXPECT_EQ(page.TreeView1->currentItem()->text(0), "门卫乙");
}

TEST_F(AccountPages, OperatorWithARoleGetsItsStringAndAHashedPassword) {
    QString rights(24, '0');
    rights[accounts::kPersonManagement - 1] = '1';
    ASSERT_TRUE(accounts::insertRole(f.conn, "人事", rights));
    TfrmOptor page(f.conn);
    page.FormShow();
    page.Timer_ShowInitTimer();
    ASSERT_EQ(page.RzComboBox1->count(), 2);
    EXPECT_EQ(page.RzComboBox1->itemText(1), "自定义角色");
    EXPECT_EQ(page.RzComboBox1->currentIndex(), -1);
    EXPECT_FALSE(page.RzCheckTree1->isEnabled());
    EXPECT_EQ(page.Edit_PassWord->text(), "580947");  // the initial password, not a stored one
    EXPECT_EQ(page.Edit_PassWord->echoMode(), QLineEdit::Password);

    page.RzComboBox1->setCurrentIndex(0);
    page.RzBmpBtn_AddClick();
    EXPECT_EQ(page.Edit_Username->text(), "默认账户");
    EXPECT_EQ(accounts::powerFromTree(page.RzCheckTree1), rights);
    page.Edit_Username->setText("clerk");
    page.Edit_PassWord->setText("s3cret");
    page.RzBmpBtn_Save1Click();
    EXPECT_EQ(op("clerk", "OP_Power"), rights);
    EXPECT_EQ(op("clerk", "OP_PowerMode"), "人事");
    const QString stored = op("clerk", "OP_PassWord");
    EXPECT_TRUE(accounts::isPasswordHash(stored));
    EXPECT_EQ(accounts::checkOperatorLogin(f.conn, "clerk", "s3cret", nullptr), accounts::LoginCheck::Granted);
    EXPECT_EQ(page.Label_Status->text(), "账户新增成功");
    EXPECT_TRUE(page.Label_Status->isVisibleTo(&page));
    page.Timer_ShowLabelTimer();
    EXPECT_FALSE(page.Label_Status->isVisibleTo(&page));

    // Changing the role's rights later leaves the operator as it was.
    ASSERT_TRUE(accounts::updateRole(f.conn, "人事", "人事", QString(24, '1')));
    EXPECT_EQ(op("clerk", "OP_Power"), rights);
}

TEST_F(AccountPages, OperatorEditNeverShowsAndKeepsTheStoredPassword) {
    f.addOperator("a1", accounts::hashPassword("pa"), "111", "自定义角色");
    f.addOperator("a2", accounts::hashPassword("pb"), "000", "自定义角色");
    TfrmOptor page(f.conn);
    page.FormShow();
    page.Timer_ShowInitTimer();
    clickEntry(page.TreeView1, "a1");
    page.TreeView1Click();
    EXPECT_EQ(page.Edit_Username->text(), "a1");
    EXPECT_TRUE(page.Edit_PassWord->text().isEmpty());
    EXPECT_EQ(page.RzComboBox1->currentText(), "自定义角色");
    EXPECT_TRUE(page.RzCheckTree1->isEnabled());

    // Same name: no duplicate check; empty password keeps the stored one.
    const QString before = op("a1", "OP_PassWord");
    page.RzBBtn_EditClick();
    EXPECT_FALSE(page.TreeView1->isEnabled());  // list locked while editing
    node(page.RzCheckTree1, accounts::kVisitors)->setCheckState(0, Qt::Checked);
    page.RzBmpBtn_Save2Click();
    EXPECT_EQ(keys(), QStringList{"您确定要修改所选对象。"});
    EXPECT_EQ(op("a1", "OP_PassWord"), before);
    EXPECT_TRUE(accounts::isGranted(op("a1", "OP_Power"), accounts::kVisitors));
    EXPECT_EQ(page.Label_Status->text(), "账户修改成功");

    // A new password replaces the hash; renaming onto another operator is refused.
    f.boxes.clear();
    clickEntry(page.TreeView1, "a1");
    page.TreeView1Click();
    page.RzBBtn_EditClick();
    page.Edit_PassWord->setText("new");
    page.Edit_Username->setText("a2");
    page.RzBmpBtn_Save2Click();
    EXPECT_EQ(keys(), (QStringList{"您确定要修改所选对象。", "该项已经存在，请重新输入。"}));
    page.Edit_Username->setText("a1");
    page.RzBmpBtn_Save2Click();
    EXPECT_EQ(accounts::checkOperatorLogin(f.conn, "a1", "new", nullptr), accounts::LoginCheck::Granted);
    EXPECT_EQ(accounts::checkOperatorLogin(f.conn, "a1", "pa", nullptr), accounts::LoginCheck::Refused);

    f.boxes.clear();
    clickEntry(page.TreeView1, "a2");
    page.TreeView1Click();
    page.RzBBtn_DelClick();
    EXPECT_EQ(op("a2", "OP_UserName"), "<none>");
    EXPECT_FALSE(page.RzCheckTree1->isEnabled());
}

TEST_F(AccountPages, CustomRoleIsStoredInChineseInEveryLanguage) {
    texts::CurrentLanguage = 2;
    TfrmOptor page(f.conn);
    page.FormShow();
    page.Timer_ShowInitTimer();
    EXPECT_EQ(page.RzLabel1->text(), "Login account：");
    ASSERT_EQ(page.RzComboBox1->count(), 1);
    EXPECT_EQ(page.RzComboBox1->itemText(0), "User-defined role");
    page.RzComboBox1->setCurrentIndex(0);
    page.RzComboBox1Change();
    EXPECT_TRUE(page.RzCheckTree1->isEnabled());
    page.RzBmpBtn_AddClick();
    page.Edit_Username->setText("en");
    page.RzBmpBtn_Save1Click();
    EXPECT_EQ(op("en", "OP_PowerMode"), "自定义角色");
    EXPECT_EQ(page.Label_Status->text(), "Account successfully added");
}

// The gate a page applies: admin holds every right, an operator its string.
TEST_F(AccountPages, RightsGate) {
    QString power(24, '1');
    power[accounts::kDeviceManagement - 1] = '0';
    f.addOperator("gate", accounts::hashPassword("x"), power);
    f.addOperator("short", accounts::hashPassword("x"), "11");
    struct Row {
        const char* user;
        accounts::Right position;
        bool granted;
    };
    const Row rows[] = {
        {"admin", accounts::kDeviceManagement, true},  {"gate", accounts::kDeviceManagement, false},
        {"gate", accounts::kPersonManagement, true},   {"short", accounts::kRealTimeMonitor, true},
        {"short", accounts::kAccessControl, false},    {"nobody", accounts::kRealTimeRecord, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.user) + " " + std::to_string(r.position));
        EXPECT_EQ(accounts::operatorHasRight(f.conn, r.user, r.position), r.granted);
    }
    f.conn.close();  // a failed query is no right
    EXPECT_FALSE(accounts::operatorHasRight(f.conn, "gate", accounts::kPersonManagement));
}

}  // namespace
