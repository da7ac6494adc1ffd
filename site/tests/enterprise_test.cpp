// The enterprise page and its group tree on SQLite and MariaDB: building
// the tree (orphans left out, the group list's indents), adding groups
// (names, levels, the fifth level's limit), renames that carry persons,
// schedules and enterprises along (an emptied name refused), delete guards;
// enterprises saved with their mirror rows (shown in the report tree),
// select-all values, the edit run over marked enterprises, the delete guard
// of persons after a rename, group and enterprise rows of one name kept apart.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include "attendance/reports/report_tree.h"
#include "site/TfrmEnterprise1.h"
#include "site/tests/site_fixture.h"

using namespace site_test;
using namespace site;

namespace {

class Enterprises : public ::testing::TestWithParam<Backend> {};

int addGroupRow(Db& d, const QString& name, int level, int upper, int mark = 1) {
    d.exec("INSERT INTO FC_OrganizationalStructure (OS_AreaType, OS_Lev, OS_Address1, OS_UpperID, OS_Mark) "
           "VALUES ('2', ?, ?, ?, ?)",
           {level, name, upper, mark});
    return d.count("SELECT MAX(OS_AutoId) FROM FC_OrganizationalStructure");
}

void addEnterprise(Db& d, const QString& name, const QString& group) {
    d.exec("INSERT INTO FC_Enterprise (ET_Name, ET_Address, ET_Time) VALUES (?, ?, '2025-01-01 08:00:00')",
           {name, group});
}

void select(TfrmEnterprise1& p, const QString& name) {
    const int n = p.groupTree().find(name);
    ASSERT_GE(n, 0) << name.toStdString();
    p.TreeView1->setCurrentItem(p.nodeItem(n));
}

TEST(GroupTree, OrphansStayOutAndTheListIndentsByLevel) {
    const std::vector<GroupRow> rows = {{1, 1, "总部"},   {2, 2, "财务", 1, 1}, {3, 3, "出纳", 1, 2},
                                        {4, 2, "孤儿", 1, 99}, {5, 3, "孤孙", 1, 4}, {6, 1, "分部"}};
    const GroupTree t = buildGroupTree(rows);
    QStringList shown;
    for (int n : t.treeOrder()) shown << t.nodes[n].name;
    EXPECT_EQ(shown, (QStringList{"所有企业", "总部", "财务", "出纳", "分部", "未分组"}));
    EXPECT_EQ(t.groupList(), (QStringList{"无", "总部", "  财务", "   出纳", "分部"}));
    EXPECT_EQ(indentedGroup("g", 6), "      g");
    EXPECT_EQ(indentedGroup("g", 9), "       g");
    QStringList all = t.subtreeNames(0);
    all.sort();
    EXPECT_EQ(all, (QStringList{"出纳", "分部", "总部", "财务"}));
    QStringList sub = t.subtreeNames(t.find("总部"));
    sub.sort();
    EXPECT_EQ(sub, (QStringList{"出纳", "总部", "财务"}));
    EXPECT_EQ(t.subtreeNames(static_cast<int>(t.nodes.size()) - 1), QStringList{"未分组"});
    // The next new name: above the highest plain number, whatever else holds the word.
    const struct {
        const char* name;
        QStringList names;
        const char* next;
    } names[] = {{"none", {}, "新建组织1"},
                 {"seven", {"新建组织3", "新建组织7", "新建组织2"}, "新建组织8"},
                 {"handMadeLast", {"新建组织7", "新建组织abc", "我的新建组织"}, "新建组织8"}};
    for (const auto& r : names) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(nextNewGroupName(r.names), r.next);
    }
    EXPECT_EQ(CollectSubgroupNames(rows, "总部"), (QStringList{"总部", "财务", "出纳"}));
}

TEST_P(Enterprises, GroupsAddRenameAndDelete) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    TfrmEnterprise1 p(d.conn(), 2);
    // Under the root: level 1, parent -1, "新建组织1", selected.
    select(p, "所有企业");
    p.RzBmpButton1Click();
    EXPECT_EQ(d.texts("SELECT OS_Address1, OS_Lev, OS_UpperID, OS_Mark, OS_AreaType FROM FC_OrganizationalStructure"),
              (std::vector<QString>{"新建组织1;1;-1;1;2"}));
    ASSERT_TRUE(p.TreeView1->currentItem());
    EXPECT_EQ(p.TreeView1->currentItem()->text(0), "新建组织1");
    // A hand-made name with the word does not stop the next add.
    addGroupRow(d, "新建组织abc", 1, -1);
    p.CoountDevArea1();
    select(p, "新建组织1");
    p.RzBmpButton1Click();
    EXPECT_EQ(d.count("SELECT OS_Lev FROM FC_OrganizationalStructure WHERE OS_Address1 = '新建组织2'"), 2);
    // Five levels, then the sixth is refused.
    int parent = d.count("SELECT OS_AutoId FROM FC_OrganizationalStructure WHERE OS_Address1 = '新建组织2'");
    for (int level = 3; level <= 5; ++level) parent = addGroupRow(d, QString("L%1").arg(level), level, parent);
    p.CoountDevArea1();
    select(p, "L5");
    const int rows = d.count("SELECT COUNT(*) FROM FC_OrganizationalStructure");
    p.RzBmpButton1Click();
    EXPECT_EQ(boxes.last(), "人员组织结构层级最多5级，请合理设置层级");
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_OrganizationalStructure"), rows);
    select(p, "未分组");
    p.RzBmpButton1Click();
    EXPECT_EQ(boxes.last(), "【未分组】为系统默认组，不能添加下级组织");
    EXPECT_TRUE(p.groupTree().groupList().contains("   L3"));
    // Rename: fixed names, a name any row has (an enterprise's mirror row), then a real one.
    addEnterprise(d, "某企业", "新建组织1");
    addGroupRow(d, "某企业", 1, -2, 3);
    d.exec("INSERT INTO FC_person (Per_Name, Per_Address1) VALUES ('张三', '新建组织1')");
    p.CoountDevArea1();
    const struct {
        const char* node;
        const char* to;
        const char* message;
    } refusals[] = {{"未分组", "甲", "【未分组】和【所有组织】为系统固定组，不能修改"},
                    {"新建组织1", "所有企业", "所选为系统固定组，不能修改"},
                    {"新建组织1", "某企业", "您要修改组织名称已经存在，请重新确定组织名称！"}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.to);
        p.TreeView1Edited(p.nodeItem(p.groupTree().find(r.node)), r.to);
        EXPECT_EQ(boxes.last(), r.message);
        EXPECT_TRUE(p.Timer_TreeEdit->isActive());
        p.Timer_TreeEditTimer();
    }
    boxes.texts.clear();
    p.TreeView1Edited(p.nodeItem(p.groupTree().find("新建组织1")), "新建组织1");
    EXPECT_TRUE(boxes.texts.isEmpty());
    p.TreeView1Edited(p.nodeItem(p.groupTree().find("新建组织1")), "研发中心");
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_OrganizationalStructure WHERE OS_Address1 = '研发中心'"), 1);
    EXPECT_EQ(d.texts("SELECT Per_Address1 FROM FC_person"), (std::vector<QString>{"研发中心"}));
    EXPECT_EQ(d.texts("SELECT ET_Address FROM FC_Enterprise"), (std::vector<QString>{"研发中心"}));
    p.CoountDevArea1();
    // Delete: an enterprise two levels below refuses; empty subgroups go with their group.
    addEnterprise(d, "深处企业", "L4");
    select(p, "新建组织2");
    p.RzBmpButton2Click();
    EXPECT_EQ(boxes.last(), "已经关联企业，不能进行删除操作");
    d.exec("DELETE FROM FC_Enterprise WHERE ET_Name = '深处企业'");
    p.RzBmpButton2Click();
    for (const char* gone : {"新建组织2", "L3", "L4", "L5"})
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_OrganizationalStructure WHERE OS_Address1 = ?", {QString(gone)}), 0)
            << gone;
    EXPECT_EQ(p.groupTree().find("L3"), -1);
    const int left = d.count("SELECT COUNT(*) FROM FC_OrganizationalStructure");
    select(p, "未分组");
    p.RzBmpButton2Click();
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_OrganizationalStructure"), left);
    EXPECT_GE(p.groupTree().find("未分组"), 0);
    select(p, "所有企业");
    p.RzBmpButton2Click();
    EXPECT_EQ(boxes.last(), "【所有企业】为系统固定组，不能删除");
}

TEST_P(Enterprises, SavesWriteMirrorRowsThatTheReportTreeShows) {
    SITE_DB(d, GetParam());
    addGroupRow(d, "一组", 1, -1);
    Boxes boxes;
    TfrmEnterprise1 p(d.conn(), 2);
    select(p, "一组");
    p.TreeView1Click();
    EXPECT_EQ(p.ET_Address->currentText(), "一组");
    p.RzBitBtn1Click();
    p.RzBmpButton4Click();
    EXPECT_EQ(boxes.last(), "【企业名称】不能为空，请重新填写名称");
    p.ET_Name->setText("甲公司");
    p.ET_Address->setCurrentIndex(0);
    p.RzBmpButton4Click();
    EXPECT_EQ(boxes.last(), "【企业分组】不能为【无】,请重新选择分组");
    p.ET_Address->setCurrentIndex(1);
    p.RzBmpButton7Click();  // "继续添加"
    EXPECT_EQ(boxes.last(), "数据保存成功！");
    EXPECT_TRUE(p.editorOpen());
    p.ET_Name->setText(" 甲公司 ");
    p.RzBmpButton7Click();
    EXPECT_EQ(boxes.last(), "【甲公司】已经存在，请重新确定企业名称");
    p.ET_Name->setText("乙公司");
    p.RzBmpButton4Click();  // "保 存" closes with refresh
    EXPECT_FALSE(p.editorOpen());
    EXPECT_EQ(p.list().rowCount(), 2);
    // Both mirror rows at level 1, and so in the report tree.
    EXPECT_EQ(d.texts("SELECT OS_Address1, OS_Lev, OS_UpperID FROM FC_OrganizationalStructure WHERE OS_Mark = 3 "
                      "ORDER BY OS_AutoId"),
              (std::vector<QString>{"甲公司;1;-2", "乙公司;1;-2"}));
    const reports::ReportTree tree = reports::CoountPersonArea(d.conn(), "企业");
    QStringList top;
    for (const reports::TreeItem& it : tree.items)
        if (it.parent == 0) top << it.name;  // under the root
    EXPECT_TRUE(top.contains("甲公司"));
    EXPECT_TRUE(top.contains("乙公司"));
    // An edit renames the mirror row with the enterprise.
    d.exec("UPDATE FC_Enterprise SET ET_Check = 1 WHERE ET_Name = '乙公司'");
    p.RzBBtn_EditClick();
    ASSERT_TRUE(p.editorOpen());
    p.ET_Name->setText("丙公司");
    p.RzBmpButton6Click();
    EXPECT_EQ(boxes.last(), "企业信息编辑完成");
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_OrganizationalStructure WHERE OS_Mark = 3 AND OS_Address1 = '丙公司'"), 1);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_OrganizationalStructure WHERE OS_Address1 = '乙公司'"), 0);
}

TEST_P(Enterprises, SelectAllEditRunAndDeleteGuard) {
    SITE_DB(d, GetParam());
    addGroupRow(d, "一组", 1, -1);
    addGroupRow(d, "二组", 1, -1);
    for (const char* n : {"A", "B", "C"}) addEnterprise(d, n, "一组");
    addEnterprise(d, "D", "二组");
    Boxes boxes;
    TfrmEnterprise1 p(d.conn(), 2);
    p.RzBBtn_EditClick();
    EXPECT_EQ(boxes.last(), "请先选择需要编辑的企业！");
    select(p, "一组");
    p.TreeView1Click();
    ASSERT_EQ(p.list().rowCount(), 3);
    p.CheckBox1->setChecked(true);
    p.CheckBox1Click();
    const int v = d.conn().engine() == db::Engine::Embedded ? -1 : 1;
    EXPECT_EQ(d.texts("SELECT ET_Name FROM FC_Enterprise WHERE ET_Check = ? ORDER BY ET_Name", {v}),
              (std::vector<QString>{"A", "B", "C"}));
    // A saved without a change of name, then B, then C with the note gone.
    p.RzBBtn_EditClick();
    EXPECT_EQ(p.ET_Name->text(), "A");
    EXPECT_FALSE(p.Label8->isHidden());
    p.RzBmpButton6Click();
    EXPECT_EQ(boxes.last(), "您本次选择了多个企业，是否需要继续编辑下一个企业");
    EXPECT_EQ(p.ET_Name->text(), "B");
    EXPECT_FALSE(p.Label8->isHidden());
    p.RzBmpButton6Click();
    EXPECT_EQ(p.ET_Name->text(), "C");
    EXPECT_TRUE(p.Label8->isHidden());
    p.RzBmpButton6Click();
    EXPECT_EQ(boxes.last(), "企业信息编辑完成");
    EXPECT_FALSE(p.editorOpen());
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_Enterprise WHERE ET_Check <> 0"), 0);
    // Deleting B and D while a person is filed under D deletes neither.
    d.exec("INSERT INTO FC_person (Per_Name, Per_Address1) VALUES ('李四', 'D')");
    d.exec("UPDATE FC_Enterprise SET ET_Check = 1 WHERE ET_Name IN ('B', 'D')");
    p.RzBBtn_DelClick();
    EXPECT_EQ(boxes.last(), "所选企业已经关联人员信息，不能进行删除操作");
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_Enterprise"), 4);
    d.exec("DELETE FROM FC_person");
    p.RzBBtn_DelClick();
    EXPECT_EQ(d.texts("SELECT ET_Name FROM FC_Enterprise ORDER BY ET_Name"), (std::vector<QString>{"A", "C"}));
    // A name search replaces the group filter.
    p.Edit_SelectStr->setText("C");
    p.RzBmpButton3Click();
    ASSERT_EQ(p.list().rowCount(), 1);
    EXPECT_EQ(p.list().rows[0][2], "C");
}

// A group emptied in the tree (nothing or blanks typed over it) is refused:
// the message, the old name back in its reopened editor, no row changed.
TEST_P(Enterprises, AnEmptiedGroupIsRefused) {
    SITE_DB(d, GetParam());
    addGroupRow(d, "一组", 1, -1);
    addEnterprise(d, "甲", "一组");
    d.exec("INSERT INTO FC_person (Per_Name, Per_Address1) VALUES ('张三', '一组')");
    addSchedule(d, "一组");
    Boxes boxes;
    TfrmEnterprise1 p(d.conn(), 2);
    p.show();
    for (const char* typed : {"", "   "}) {
        SCOPED_TRACE(std::string("typed \"") + typed + "\"");
        boxes.texts.clear();
        select(p, "一组");
        p.RzBmpButton9Click();
        ASSERT_TRUE(retypeOpenEditor(p.TreeView1, typed));
        EXPECT_EQ(boxes.last(), "组织名称不能为空，请重新确定组织名称！");
        for (int i = 0; i < 2000; ++i) {  // the old name comes back
            QTreeWidgetItem* shown = p.nodeItem(p.groupTree().find("一组"));
            if (shown && shown->text(0) == "一组") break;
            QTest::qWait(10);
        }
        QTreeWidgetItem* item = p.nodeItem(p.groupTree().find("一组"));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(0), "一组");
        // The reopened editor is left with Esc: nothing changes.
        QLineEdit* reopened = openEditor(p.TreeView1);
        ASSERT_TRUE(reopened);
        QTest::keyClick(reopened, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(d.texts("SELECT OS_Address1 FROM FC_OrganizationalStructure"), (std::vector<QString>{"一组"}));
        EXPECT_EQ(d.texts("SELECT Per_Address1 FROM FC_person"), (std::vector<QString>{"一组"}));
        EXPECT_EQ(d.texts("SELECT ET_Address FROM FC_Enterprise"), (std::vector<QString>{"一组"}));
        EXPECT_EQ(d.texts("SELECT WT_Name FROM FC_WorkTime"), (std::vector<QString>{"一组"}));
    }
}

// Renames carry the rows that name the enterprise or group, so that the
// delete guards still hold; a group's rename and delete reach only group
// rows, never an enterprise's mirror row of the same name.
TEST_P(Enterprises, RenamesCarryTheirRowsAndDeletesStayGuarded) {
    SITE_DB(d, GetParam());
    addGroupRow(d, "一组", 1, -1);
    addGroupRow(d, "二组", 1, -1);
    addEnterprise(d, "甲", "一组");
    addGroupRow(d, "甲", 1, -2, 3);
    d.exec("INSERT INTO FC_person (Per_Name, Per_Address1) VALUES ('张三', '甲')");
    d.exec("INSERT INTO FC_person (Per_Name, Per_Address1) VALUES ('李四', '二组')");
    addSchedule(d, "二组");
    // Taken over from elsewhere: enterprises named like a group.
    for (const char* n : {"三组", "六组"}) {
        addGroupRow(d, n, 1, -1);
        addEnterprise(d, n, "一组");
        addGroupRow(d, n, 1, -2, 3);
    }
    Boxes boxes;
    TfrmEnterprise1 p(d.conn(), 2);
    select(p, "一组");
    p.TreeView1Click();
    auto sorted = [&](const char* sql) {
        std::vector<QString> v = d.texts(sql);
        std::sort(v.begin(), v.end());
        return v;
    };
    auto editTo = [&](const QString& from, const QString& to) {
        d.exec("UPDATE FC_Enterprise SET ET_Check = 1 WHERE ET_Name = ?", {from});
        p.RzBBtn_EditClick();
        ASSERT_TRUE(p.editorOpen());
        p.ET_Name->setText(to);
        p.RzBmpButton6Click();
    };

    // An enterprise rename takes its persons along; its delete is then refused.
    editTo("甲", "乙");
    EXPECT_EQ(boxes.last(), "企业信息编辑完成");
    EXPECT_EQ(d.texts("SELECT Per_Address1 FROM FC_person WHERE Per_Name = '张三'"), (std::vector<QString>{"乙"}));
    d.exec("UPDATE FC_Enterprise SET ET_Check = 1 WHERE ET_Name = '乙'");
    p.RzBBtn_DelClick();
    EXPECT_EQ(boxes.last(), "所选企业已经关联人员信息，不能进行删除操作");
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_Enterprise WHERE ET_Name = '乙'"), 1);
    d.exec("UPDATE FC_Enterprise SET ET_Check = 0");

    // An enterprise may not take a group's name, neither new nor renamed.
    p.RzBitBtn1Click();
    p.ET_Name->setText("二组");
    p.ET_Address->setCurrentIndex(1);
    p.RzBmpButton4Click();
    EXPECT_EQ(boxes.last(), "【二组】已经存在，请重新确定企业名称");
    p.RzBitBtn2Click();
    editTo("乙", "一组");
    EXPECT_EQ(boxes.last(), "【一组】已经存在，请重新确定企业名称");
    p.RzBitBtn2Click();
    d.exec("UPDATE FC_Enterprise SET ET_Check = 0");
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_Enterprise WHERE ET_Name IN ('一组', '二组')"), 0);

    // A group rename takes its persons and schedules along; its delete is then refused.
    p.TreeView1Edited(p.nodeItem(p.groupTree().find("二组")), "四组");
    EXPECT_EQ(d.texts("SELECT Per_Address1 FROM FC_person WHERE Per_Name = '李四'"), (std::vector<QString>{"四组"}));
    EXPECT_EQ(d.texts("SELECT WT_Name FROM FC_WorkTime"), (std::vector<QString>{"四组"}));
    p.CoountDevArea1();
    select(p, "四组");
    p.RzBmpButton2Click();
    EXPECT_EQ(boxes.last(), "已经关联人员，不能进行删除操作");
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_OrganizationalStructure WHERE OS_Address1 = '四组' AND OS_Mark = 1"), 1);

    // The group rename and delete leave an enterprise of the same name alone.
    p.TreeView1Edited(p.nodeItem(p.groupTree().find("三组")), "五组");
    p.CoountDevArea1();
    select(p, "六组");
    p.RzBmpButton2Click();
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_OrganizationalStructure WHERE OS_Mark = 1 AND OS_Address1 "
                      "IN ('三组', '六组')"),
              0);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_OrganizationalStructure WHERE OS_Mark = 1 AND OS_Address1 = '五组'"), 1);
    EXPECT_EQ(sorted("SELECT OS_Address1 FROM FC_OrganizationalStructure WHERE OS_Mark = 3"),
              (std::vector<QString>{"三组", "乙", "六组"}));
    EXPECT_EQ(sorted("SELECT ET_Name FROM FC_Enterprise"), (std::vector<QString>{"三组", "乙", "六组"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, Enterprises, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
