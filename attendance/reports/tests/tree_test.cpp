// The report organisation tree in scenes 0, 1, 2 and 3 on SQLite and
// MariaDB: fillers, Nodes, node conditions on stored names, search.
#include <gtest/gtest.h>

#include "attendance/reports/report_tree.h"
#include "attendance/tests/schedule_fixture.h"

using namespace reports;
using schedule_test::Backend;

namespace {

// Checks the report tree against a live database, once per backend. Each test fills the tables
// through the fixture, builds a tree with fillForScene and examines it from two sides: shownOrder
// flattens it into indented texts, and condition runs a node's Where over day rows stored by
// addAddress to see which names it selects. SCHEDULE_DB provides the database d, so it has to come
// first in a test.
class ReportTreeDb : public testing::TestWithParam<Backend> {};

// Puts one dash per level before the shown text, so a level 2 unit reads "--一单元" and one list
// comparison covers order, depth and wording together.
QStringList shownOrder(const ReportTree& t, int language = 0) {
    QStringList out;
    for (int i : t.treeOrder()) out << QString(t.items[i].level, '-') + t.shown(i, language);
    return out;
}

// An empty Where comes back as "*" without a query. That keeps "no restriction" apart from a
// condition that matches nothing, which gives an empty string.
QString condition(schedule_test::Db& d, const Where& w) {
    // The rows of a one-column table that the condition selects.
    QStringList names;
    if (w.empty()) return "*";
    db::Query q(d.conn());
    if (!run(q, "SELECT DISTINCT WR_Address1 FROM FC_WorkRecord WHERE " + w.sql() + " ORDER BY WR_Address1", w))
        ADD_FAILURE() << q.lastError().toStdString();
    for (; !q.eof(); q.next()) names << q.fieldText("WR_Address1");
    return names.join(',');
}

void addAddress(schedule_test::Db& d, const QString& a) {
    d.exec("INSERT INTO FC_WorkRecord (WR_Pername, WR_Address1, WR_Time, WR_Select) VALUES ('x', ?, 20250101, 0)", {a});
}

TEST_P(ReportTreeDb, ScenesZeroAndThree) {
    SCHEDULE_DB(d, GetParam());
    const int b1 = d.addDepartment("一号楼", 1, 0);
    const int u1 = d.addDepartment("一单元", 2, b1);
    d.addDepartment("一层", 3, u1);
    d.addDepartment("二号楼", 1, 0);
    d.addDepartment("孤儿", 2, 999);  // parent missing: not shown
    d.exec("UPDATE FC_OrganizationalStructure SET OS_Mark = 3 WHERE OS_Address1 = '二号楼'");
    // 孤儿 and 一号楼X must stay unselected: the first because its unit hangs outside the tree, the
    // second because names are compared whole and not by prefix.
    for (const char* a : {"一号楼", "一单元", "一层", "二号楼", "孤儿", "一号楼X"}) addAddress(d, a);

    SceneTexts st;
    ASSERT_TRUE(sceneTexts(0, &st));
    EXPECT_EQ(st.AreaCaption, "楼栋单元");
    ReportTree t = fillForScene(d.conn(), 0, st);
    EXPECT_EQ(shownOrder(t), (QStringList{"所有楼栋", "-一号楼", "--一单元", "---一层", "-二号楼", "-未分组"}));
    EXPECT_EQ(shownOrder(t, 2).front(), "All buildings");
    EXPECT_EQ(shownOrder(t, 1).front(), "所有樓棟");
    EXPECT_EQ(t.selected, 0);
    // The four units reachable from the root. The orphan is absent, and so are the root and 未分组,
    // although those two are shown.
    ASSERT_EQ(t.Nodes.size(), 4u);
    // Read by level, then by number.
    EXPECT_EQ(t.Nodes[1].Name, "二号楼");
    EXPECT_EQ(t.Nodes[2].Name, "一单元");
    EXPECT_EQ(t.Nodes[2].Level, 2);
    EXPECT_EQ(t.Nodes[2].Id, u1);
    // Root: its name and every unit below it; a unit: itself and its subtree.
    EXPECT_EQ(condition(d, SelectPerAddress(t, 0, "WR_Address1")), "一单元,一号楼,一层,二号楼");
    EXPECT_EQ(condition(d, SelectPerAddress(t, t.Nodes[0].Node, "WR_Address1")), "一单元,一号楼,一层");
    EXPECT_EQ(condition(d, SelectPerAddress(t, t.Nodes[3].Node, "WR_Address1")), "一层");
    // Search: first node in tree order containing the text; none leaves -1.
    EXPECT_EQ(findNode(t, "单元", 0), t.Nodes[2].Node);
    EXPECT_EQ(findNode(t, "三号楼", 0), -1);

    ASSERT_TRUE(sceneTexts(3, &st));
    EXPECT_EQ(shownOrder(fillForScene(d.conn(), 3, st)).front(), "所有班级/部门");
    SceneTexts keep = st;
    // An unknown scene returns false and leaves the caller's texts as they were, hence the copy
    // filled beforehand.
    EXPECT_FALSE(sceneTexts(7, &keep));
    EXPECT_EQ(keep.AreaCaption, st.AreaCaption);
}

TEST_P(ReportTreeDb, SceneTwoEnterprises) {
    SCHEDULE_DB(d, GetParam());
    const int b = d.addDepartment("A座", 1, 0);
    d.addDepartment("A座10层", 2, b);
    d.exec("INSERT INTO FC_Enterprise (ET_Name, ET_Address) VALUES ('甲公司', 'A座10层')");
    // No unit bears this address, so 乙公司 gets no place in the tree and is not selected by the
    // condition below.
    d.exec("INSERT INTO FC_Enterprise (ET_Name, ET_Address) VALUES ('乙公司', '无此处')");
    const ReportTree t = fillForScene(d.conn(), 2, {});
    EXPECT_EQ(shownOrder(t), (QStringList{"所有企业", "-A座", "--A座10层", "---甲公司", "-未分组"}));
    ASSERT_EQ(t.Nodes.size(), 4u);
    EXPECT_EQ(t.Nodes[2].Id, -1);
    EXPECT_EQ(t.Nodes[3].Name, "甲公司");
    EXPECT_EQ(t.Nodes[3].Level, 3);
    EXPECT_EQ(t.selected, -1);
    for (const char* a : {"A座", "A座10层", "甲公司", "乙公司"}) addAddress(d, a);
    EXPECT_EQ(condition(d, SelectPerAddress(t, 1, "WR_Address1")), "A座,A座10层,甲公司");
}

TEST_P(ReportTreeDb, SceneOneProjectUnitsTeams) {
    SCHEDULE_DB(d, GetParam());
    // Without a project row the tree is a single line that says so.
    EXPECT_EQ(shownOrder(fillForScene(d.conn(), 1, {})), QStringList{"尚未创建项目信息"});
    d.exec("INSERT INTO FC_ProjectInfo (PI_Name) VALUES ('大桥项目')");
    d.exec("INSERT INTO FC_ParticipatingUnits (PU_Name) VALUES ('建工')");
    d.exec("INSERT INTO FC_ParticipatingUnits (PU_Name) VALUES ('二建工')");
    const int u = d.count("SELECT PU_AutoId FROM FC_ParticipatingUnits WHERE PU_Name = '建工'");
    d.exec("INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId) VALUES ('钢筋班', ?)", {u});
    d.exec("INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId) VALUES ('木工班', ?)", {u});
    const ReportTree t = fillForScene(d.conn(), 1, {});
    EXPECT_EQ(shownOrder(t), (QStringList{"大桥项目", "-二建工", "-建工", "--木工班", "--钢筋班"}));
    for (const char* a : {"建工钢筋班", "建工木工班", "二建工钢筋班", "建工", "钢筋班"}) addAddress(d, a);
    // The expected order above puts 二建工 and 木工班 first among their siblings, so index 1 is 建工 here
    // and 钢筋班 on the next line.
    const int unit = t.items[0].children[1];
    const int team = t.items[unit].children[1];
    EXPECT_EQ(condition(d, SelectPerAddress1(t, 0, "WR_Address1")), "*");
    // Not "二建工钢筋班", which merely contains the unit's name.
    EXPECT_EQ(condition(d, SelectPerAddress1(t, unit, "WR_Address1")), "建工,建工木工班,建工钢筋班");
    // A team is matched as unit name plus team name, so the bare 钢筋班 stays out.
    EXPECT_EQ(condition(d, SelectPerAddress1(t, team, "WR_Address1")), "建工钢筋班");
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportTreeDb, testing::ValuesIn(schedule_test::kBackends),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
