// Operator and role rows on MariaDB, in tables made by the schema code:
// hashes fit the password column, old stored passwords are replaced, role
// renames reach the operators.
#include <gtest/gtest.h>

#include "foundation/accounts/accounts.h"
#include "foundation/accounts/password.h"
#include "base/paths.h"
#include "db/connection.h"
#include "db/schema.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"

namespace {

class AccountsOnMariaDb : public ::testing::Test {
protected:
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        ASSERT_TRUE(testkit::mariadb()) << "MariaDB fixture is not running";
        ASSERT_TRUE(admin.open(testkit::mariaSpec())) << admin.lastError().toStdString();
        name = testkit::createMariaDatabase();
        ASSERT_FALSE(name.isEmpty());
        ASSERT_TRUE(conn.open(testkit::mariaSpec(name))) << conn.lastError().toStdString();
        const db::CreateOutcome made = db::CreateTablesMySql(conn);
        ASSERT_TRUE(made.ok) << made.error.toStdString();
    }
    void TearDown() override {
        conn.close();
        if (!name.isEmpty()) admin.exec("DROP DATABASE IF EXISTS " + name);
    }
    QString stored(const QString& user) {
        db::Query q(conn);
        q.setSql("SELECT OP_PassWord FROM FC_OptorInfo WHERE OP_UserName = :n");
        q.bind("n", user);
        return q.open() && !q.eof() ? q.fieldText("OP_PassWord") : QString("<none>");
    }
    testkit::TempProgramFolder pf;
    db::Connection admin{"accounts_admin"};
    db::Connection conn{"accounts_db"};
    QString name;
};

TEST_F(AccountsOnMariaDb, OperatorsAndRolesRoundTrip) {
    ASSERT_TRUE(accounts::insertRole(conn, "门卫", QString(24, '1')));
    QString error;
    ASSERT_TRUE(accounts::insertOperator(conn, "张三", "pw", QString(24, '1'), "门卫", &error)) << error.toStdString();
    const QString h = stored("张三");
    EXPECT_TRUE(accounts::isPasswordHash(h));
    EXPECT_EQ(accounts::checkOperatorLogin(conn, "张三", "pw", nullptr), accounts::LoginCheck::Granted);
    EXPECT_EQ(accounts::checkOperatorLogin(conn, "张三", "pW", nullptr), accounts::LoginCheck::Refused);
    EXPECT_EQ(accounts::checkOperatorLogin(conn, "李四", "pw", nullptr), accounts::LoginCheck::Refused);

    // A value in the old scrambled form (control characters included).
    db::Query q(conn);
    q.setSql("INSERT INTO FC_OptorInfo (OP_UserName, OP_PassWord, OP_Power, OP_PowerMode) VALUES (:n, :p, '', :m)");
    q.bind("n", "old");
    q.bind("p", db::ScrambleDbPassword("580947"));
    q.bind("m", "门卫");
    ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
    QString mode;
    EXPECT_EQ(accounts::checkOperatorLogin(conn, "old", "580947", &mode), accounts::LoginCheck::Granted);
    EXPECT_EQ(mode, "门卫");
    EXPECT_TRUE(accounts::isPasswordHash(stored("old")));
    EXPECT_EQ(accounts::checkOperatorLogin(conn, "old", "580947", nullptr), accounts::LoginCheck::Granted);

    ASSERT_TRUE(accounts::updateRole(conn, "门卫", "值班", QString(24, '0')));
    std::vector<accounts::OperatorRow> ops;
    ASSERT_TRUE(accounts::listOperators(conn, &ops));
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].powerMode, "值班");
    EXPECT_EQ(ops[1].powerMode, "值班");
    EXPECT_EQ(ops[0].power, QString(24, '1'));  // operators keep their own rights
    ASSERT_TRUE(accounts::deleteRole(conn, "值班"));
    ASSERT_TRUE(accounts::listOperators(conn, &ops));
    EXPECT_EQ(ops[0].powerMode, "自定义角色");
    EXPECT_TRUE(accounts::operatorHasRight(conn, "张三", accounts::kAccountManagement));
    EXPECT_FALSE(accounts::operatorHasRight(conn, "old", accounts::kRealTimeRecord));
}

// A role rename or delete whose second statement fails (a trigger refuses
// every operator update) changes nothing: the role keeps its name and rights
// and its operators still name it; on both engines.
enum class Engine { Embedded, MariaDb };

class RoleChange : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        if (GetParam() == Engine::Embedded) {
            const db::ConnectionSpec s = testkit::freshEmbeddedSpec(QString::fromStdString(pf.str()));
            ASSERT_FALSE(s.file.isEmpty());
            ASSERT_TRUE(conn.open(s)) << conn.lastError().toStdString();
        } else {
            ASSERT_TRUE(testkit::mariadb()) << "MariaDB fixture is not running";
            name = testkit::createMariaDatabase();
            ASSERT_FALSE(name.isEmpty());
            ASSERT_TRUE(conn.open(testkit::mariaSpec(name))) << conn.lastError().toStdString();
            const db::CreateOutcome made = db::CreateTablesMySql(conn);
            ASSERT_TRUE(made.ok) << made.error.toStdString();
        }
    }
    void TearDown() override {
        conn.close();
        if (!name.isEmpty()) testkit::dropMariaDatabase(name);
    }
    QStringList column(const QString& sql) {
        QStringList out;
        db::Query q(conn);
        q.setSql(sql);
        for (bool ok = q.open(); ok && !q.eof(); q.next()) out << q.value(0).toString();
        return out;
    }
    testkit::TempProgramFolder pf;
    db::Connection conn{"role_change"};
    QString name;
};

TEST_P(RoleChange, FailingSecondStatementLeavesRoleAndOperatorsAsTheyWere) {
    ASSERT_TRUE(accounts::insertRole(conn, "门卫", QString(24, '1')));
    ASSERT_TRUE(accounts::insertOperator(conn, "张三", "pw", QString(24, '1'), "门卫"));
    ASSERT_TRUE(conn.exec(GetParam() == Engine::Embedded
                              ? "CREATE TRIGGER refuse BEFORE UPDATE ON FC_OptorInfo BEGIN SELECT RAISE(ABORT, 'refused'); END"
                              : "CREATE TRIGGER refuse BEFORE UPDATE ON FC_OptorInfo FOR EACH ROW "
                                "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"))
        << conn.lastError().toStdString();
    struct Step {
        const char* name;
        bool (*run)(db::Connection&, QString*);
    };
    const Step steps[] = {
        {"rename", [](db::Connection& c, QString* e) { return accounts::updateRole(c, "门卫", "值班", QString(24, '0'), e); }},
        {"delete", [](db::Connection& c, QString* e) { return accounts::deleteRole(c, "门卫", e); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        QString error;
        EXPECT_FALSE(s.run(conn, &error));
        EXPECT_TRUE(error.contains("refused")) << error.toStdString();
        EXPECT_EQ(column("SELECT RM_RoleName FROM FC_RoleMode WHERE RM_RoleName IN ('门卫', '值班')"), QStringList{"门卫"});
        EXPECT_EQ(column("SELECT RM_Power FROM FC_RoleMode WHERE RM_RoleName = '门卫'"), QStringList{QString(24, '1')});
        EXPECT_EQ(column("SELECT OP_PowerMode FROM FC_OptorInfo"), QStringList{"门卫"});
    }
    // Without the trigger both go through.
    ASSERT_TRUE(conn.exec("DROP TRIGGER refuse"));
    ASSERT_TRUE(accounts::updateRole(conn, "门卫", "值班", QString(24, '0')));
    EXPECT_EQ(column("SELECT OP_PowerMode FROM FC_OptorInfo"), QStringList{"值班"});
}

INSTANTIATE_TEST_SUITE_P(Engines, RoleChange, ::testing::Values(Engine::Embedded, Engine::MariaDb),
                         [](const ::testing::TestParamInfo<Engine>& i) {
                             return i.param == Engine::Embedded ? "SQLite" : "MariaDB";
                         });

}  // namespace
