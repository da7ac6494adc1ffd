// Permission templates and the selection trees on a real SQLite file and the
// MariaDB fixture: text forms, checks, add / edit / rename / delete with what
// an edit carries to the rows, and the area, organisation and project trees.
#include <gtest/gtest.h>

#include "perm_db.h"
#include "permissions/power_rows.h"
#include "permissions/templates.h"
#include "permissions/trees.h"

namespace {

using permtest::Engine;

TEST(PassPeriod, BuildsSwitchedOnPeriodsInOrderAndParsesThemBack) {
    struct Row {
        const char* name;
        bool on[3];
        const char* text;
    };
    const Row rows[] = {{"none", {false, false, false}, ""},
                        {"onlyThird", {false, false, true}, "20:00:00,21:00:00"},
                        {"firstAndSecond", {true, true, false}, "08:00:00,12:00:00,13:30:00,18:00:00"},
                        {"all", {true, true, true}, "08:00:00,12:00:00,13:30:00,18:00:00,20:00:00,21:00:00"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        perm::PassPeriod p[3];
        p[0] = {r.on[0], QTime(8, 0), QTime(12, 0)};
        p[1] = {r.on[1], QTime(13, 30), QTime(18, 0)};
        p[2] = {r.on[2], QTime(20, 0), QTime(21, 0)};
        EXPECT_EQ(perm::BuildPassPeriod(p), r.text);
        perm::PassPeriod back[3];
        perm::JXPassPeriod(r.text, back);
        EXPECT_EQ(perm::BuildPassPeriod(back), r.text);   // a lone third period reads back as the first
    }
    perm::PassPeriod p[3];
    perm::JXPassPeriod("08:00:00,bad,10:00:00,11:00:00,1,2,3,4", p);
    EXPECT_TRUE(p[0].on && p[1].on && p[2].on);
    EXPECT_EQ(p[0].start, QTime(8, 0));
    EXPECT_EQ(p[0].end, QTime(23, 59, 59));   // unparsable: left as it was
}

TEST(TemplateCheck, RefusesInTheGivenOrder) {
    perm::PassPeriod ok[3] = {{true, QTime(8, 0), QTime(8, 0)}, {false, QTime(9, 0), QTime(1, 0)}, {}};
    const QDate d(2026, 5, 1);
    EXPECT_EQ(perm::CheckTemplate("", d.addDays(1), d, ok), perm::TemplateCheck::EmptyName);
    EXPECT_EQ(perm::CheckTemplate("a", d.addDays(1), d, ok), perm::TemplateCheck::StartAfterEnd);
    EXPECT_EQ(perm::CheckTemplate("a", d, d, ok), perm::TemplateCheck::Ok);   // equal dates and times pass
    ok[1].on = true;
    EXPECT_EQ(perm::CheckTemplate("a", d, d, ok), perm::TemplateCheck::Period2);
    EXPECT_EQ(perm::CheckText(perm::TemplateCheck::Period2), "【时间段2】中的【开始时段】不能大于【结束时段】");
}

class Templates : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override { ASSERT_TRUE(tdb.open(GetParam(), pf.str())); }
    perm::TemplateRow values(const QString& name, const QString& period = "08:00:00,18:00:00") {
        perm::PassPeriod p[3];
        perm::JXPassPeriod(period, p);
        const bool days[7] = {true, true, true, true, true, false, false};
        return perm::BuildTemplateValues(name, QDate(2026, 1, 1), QDate(2026, 12, 31), p, days, "0");
    }
    int row(int dev, int per, const QString& mode, int opper, int state) {
        perm::PowerRowValues v;
        v.devAutoId = dev;
        v.perAutoId = per;
        v.powerMode = mode;
        v.opper = opper;
        const int id = perm::InsertPowerRow(tdb.conn, v, 0);
        tdb.exec(QString("UPDATE FC_Power SET Pow_per_IsOK = %1, Pow_pic_IsOK = %1 WHERE Pow_AutoId = %2").arg(state).arg(id));
        return id;
    }
    testkit::TempProgramFolder pf;
    permtest::TestDatabase tdb;
};

TEST_P(Templates, MadeEditedAndRenamedWithRowsRemarkedAndRevokedOnesLeftAlone) {
    ASSERT_EQ(perm::AddTemplate(tdb.conn, values("早班")), perm::TemplateResult::Done);
    EXPECT_EQ(perm::AddTemplate(tdb.conn, values("早班")), perm::TemplateResult::NameExists);
    tdb.exec("UPDATE FC_PowerMode SET PM_DevIP = '10.0.0.1,10.0.0.2' WHERE PM_Name = '早班'");
    const int dev = tdb.addDevice("10.0.0.1");
    const int p1 = tdb.addPerson("1", "甲"), p2 = tdb.addPerson("2", "乙"), p3 = tdb.addPerson("3", "丙");
    tdb.exec("UPDATE FC_person SET Per_PowerMode = '早班'");
    const int sent = row(dev, p1, "早班", perm::kOpAdd, 1);
    const int revoked = row(dev, p2, "早班", perm::kOpCancel, 2);
    const int other = row(dev, p3, "别的", perm::kOpAdd, 1);

    // An edit that changes nothing marks nothing.
    perm::EditOutcome same = perm::EditTemplate(tdb.conn, "早班", values("早班"));
    EXPECT_EQ(same.result, perm::TemplateResult::Done);
    EXPECT_FALSE(same.changed);
    EXPECT_EQ(tdb.value(sent, "Pow_per_IsOK"), "1");

    // New periods and a new name in one save.
    perm::EditOutcome e = perm::EditTemplate(tdb.conn, "早班", values("白班", "07:00:00,19:00:00"));
    ASSERT_EQ(e.result, perm::TemplateResult::Done) << e.error.toStdString();
    EXPECT_TRUE(e.changed);
    EXPECT_EQ(e.rowsMarked, 1);
    EXPECT_EQ(tdb.value(sent, "Pow_PowerMode"), "白班");
    EXPECT_EQ(tdb.value(sent, "Pow_PassPeriod"), "07:00:00,19:00:00");
    EXPECT_EQ(tdb.value(sent, "Pow_Opper"), "2");
    EXPECT_EQ(tdb.value(sent, "Pow_per_IsOK"), "2");
    EXPECT_EQ(tdb.value(sent, "Pow_pic_IsOK"), "2");
    EXPECT_EQ(tdb.value(sent, "Pow_PassSaturday"), "0");
    EXPECT_EQ(tdb.value(revoked, "Pow_Opper"), "3");   // the cancel still goes out
    EXPECT_EQ(tdb.value(revoked, "Pow_PowerMode"), "白班");
    EXPECT_EQ(tdb.value(other, "Pow_per_IsOK"), "1");
    EXPECT_EQ(tdb.value(other, "Pow_PowerMode"), "别的");
    perm::TemplateRow stored;
    bool found = false;
    ASSERT_TRUE(perm::FindTemplate(tdb.conn, "白班", &stored, &found));
    ASSERT_TRUE(found);
    EXPECT_EQ(stored.devIp, "10.0.0.1,10.0.0.2");   // the terminal list stays
    EXPECT_EQ(stored.start, "2026-01-01 00:00:01");
    EXPECT_EQ(stored.expire, "2026-12-31 23:59:59");
    db::Query q(tdb.conn);
    q.setSql("SELECT COUNT(*) AS n FROM FC_person WHERE Per_PowerMode = '白班'");
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.fieldInt("n"), 3);   // persons follow the rename

    // Renaming onto another template is refused and changes nothing.
    ASSERT_EQ(perm::AddTemplate(tdb.conn, values("夜班")), perm::TemplateResult::Done);
    EXPECT_EQ(perm::EditTemplate(tdb.conn, "白班", values("夜班")).result, perm::TemplateResult::NameExists);
    EXPECT_EQ(tdb.value(sent, "Pow_PowerMode"), "白班");
}

TEST_P(Templates, DeleteRefusesTheDefaultAndTemplatesPersonsName) {
    perm::AddTemplate(tdb.conn, values(perm::kDefaultTemplate));   // the schema may have made it
    ASSERT_EQ(perm::AddTemplate(tdb.conn, values("在用")), perm::TemplateResult::Done);
    ASSERT_EQ(perm::AddTemplate(tdb.conn, values("空闲")), perm::TemplateResult::Done);
    tdb.addPerson("1", "甲");
    tdb.exec("UPDATE FC_person SET Per_PowerMode = '在用'");
    EXPECT_EQ(perm::DeleteTemplate(tdb.conn, perm::kDefaultTemplate), perm::TemplateResult::IsDefault);
    EXPECT_EQ(perm::DeleteTemplate(tdb.conn, "在用"), perm::TemplateResult::InUse);
    EXPECT_EQ(perm::DeleteTemplate(tdb.conn, "空闲"), perm::TemplateResult::Done);
    bool found = true;
    ASSERT_TRUE(perm::FindTemplate(tdb.conn, "空闲", nullptr, &found));
    EXPECT_FALSE(found);
}

TEST_P(Templates, AreaTreeCarriesTerminalsByKeyAndLeavesOrphansOut) {
    tdb.exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('1', '东区', '0')");
    tdb.exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('2', '一号楼', '1')");
    tdb.exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('2', '孤儿', '99')");
    const int a = tdb.addDevice("10.0.0.9");
    const int b = tdb.addDevice("10.0.0.1");
    const int off = tdb.addDevice("10.0.0.5");
    tdb.exec("UPDATE FC_device SET Dev_Area = '一号楼', Dev_Name = 'x;y'");   // a ";" in the name
    tdb.exec(QString("UPDATE FC_device SET Dev_State = '未启用' WHERE Dev_AutoId = %1").arg(off));
    perm::Tree t;
    std::vector<perm::TDevshowInfo> terms;
    ASSERT_TRUE(perm::CoountDevArea(tdb.conn, true, &t, &terms));
    ASSERT_EQ(terms.size(), 2u);
    std::vector<int> keys;
    for (int i : t.treeOrder())
        if (t.nodes[size_t(i)].kind == perm::NodeKind::Terminal) keys.push_back(t.nodes[size_t(i)].devAutoId);
    EXPECT_EQ(keys, (std::vector<int>{b, a}));   // by IP
    EXPECT_EQ(t.nodes[size_t(t.find("10.0.0.9"))].ip, "10.0.0.9");
    EXPECT_EQ(perm::indentedChoices(t), (QStringList{"东区", "  一号楼"}));
    perm::Tree empty;
    tdb.exec("DELETE FROM FC_DevArea");
    ASSERT_TRUE(perm::CoountDevArea(tdb.conn, false, &empty));
    EXPECT_EQ(perm::indentedChoices(empty), QStringList{"无"});
}

TEST_P(Templates, OrganisationAndProjectNodesSelectTheirBranch) {
    tdb.exec("INSERT INTO FC_OrganizationalStructure (OS_Address1, OS_Lev, OS_UpperID, OS_Mark) VALUES ('一栋', 1, -1, 1)");
    tdb.exec("INSERT INTO FC_OrganizationalStructure (OS_Address1, OS_Lev, OS_UpperID, OS_Mark) VALUES ('一单元', 2, 1, 1)");
    tdb.exec("INSERT INTO FC_OrganizationalStructure (OS_Address1, OS_Lev, OS_UpperID, OS_Mark) VALUES ('二栋', 1, -1, 1)");
    for (const char* a : {"一栋", "一单元", "二栋", "一单元'--"}) {
        tdb.addPerson(a, "人");
        tdb.exec(QString("UPDATE FC_person SET Per_Address1 = '%1' WHERE Per_PersonId = '%1'").arg(QString(a).replace("'", "''")));
    }
    perm::Tree t;
    ASSERT_TRUE(perm::CoountDevArea1(tdb.conn, "所有楼栋", false, &t));
    auto count = [&](const perm::Condition& c) {
        db::Query q(tdb.conn);
        q.setSql("SELECT COUNT(*) AS n FROM FC_person" + c.where());
        c.bindTo(q);
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        return q.fieldInt("n");
    };
    int first = -1;
    for (int i = 0; i < int(t.nodes.size()); ++i)
        if (t.nodes[size_t(i)].text == "一栋") first = i;
    ASSERT_GE(first, 0);
    EXPECT_EQ(count(perm::SelectPerAddress(t, first, "Per_Address1")), 2);
    EXPECT_EQ(count(perm::SelectPerAddress(t, 0, "Per_Address1")), 4);   // the root: everybody
    EXPECT_EQ(t.nodes.back().text, "未分组");

    tdb.exec("INSERT INTO FC_ProjectInfo (PI_Name) VALUES ('工地')");
    tdb.exec("INSERT INTO FC_ParticipatingUnits (PU_Name) VALUES ('甲公司')");
    tdb.exec("INSERT INTO FC_ParticipatingUnits (PU_Name) VALUES ('乙公司')");
    tdb.exec("INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId) VALUES ('木工', 1)");
    tdb.exec("INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId) VALUES ('木工', 2)");
    for (const char* u : {"甲公司", "乙公司", "乙公司"}) {
        const int w = tdb.addWorker("工人");
        tdb.exec(QString("UPDATE FC_WorkerInfo SET WI_PName = '%1', WI_TName = '木工' WHERE WI_AutoId = %2").arg(u).arg(w));
    }
    perm::Tree p;
    ASSERT_TRUE(perm::CoountDevArea_Worker(tdb.conn, &p));
    auto workers = [&](const perm::Condition& c) {
        db::Query q(tdb.conn);
        q.setSql("SELECT COUNT(*) AS n FROM FC_WorkerInfo" + c.where());
        c.bindTo(q);
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        return q.fieldInt("n");
    };
    ASSERT_EQ(p.nodes.size(), 5u);
    int jia = -1, yi = -1;
    for (int i : p.treeOrder())
        if (p.nodes[size_t(i)].kind == perm::NodeKind::Team)
            (p.nodes[size_t(p.nodes[size_t(i)].parent)].text == "甲公司" ? jia : yi) = i;
    ASSERT_TRUE(jia >= 0 && yi >= 0);
    EXPECT_EQ(workers(perm::SelectPerAddress1(p, jia)), 1);   // 木工 of 甲公司
    EXPECT_EQ(workers(perm::SelectPerAddress1(p, yi)), 2);    // 木工 of 乙公司
    EXPECT_EQ(workers(perm::SelectPerAddress1(p, 0)), 3);          // the project: all
    QStringList teamNames;
    ASSERT_TRUE(perm::loadTeamsOfUnit(tdb.conn, "乙公司", &teamNames));
    EXPECT_EQ(teamNames, (QStringList{"所有班组", "木工"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, Templates, ::testing::Values(Engine::Sqlite, Engine::MariaDb), permtest::engineName);

}  // namespace
