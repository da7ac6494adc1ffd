// Organisation tree rules and permission rows on SQLite and MariaDB: missing
// parents, five levels, names, the rename cascade, branch deletes; template
// grants, the template change A(1,2) -> B(2,3), re-send marks and the delete
// marks of deleted persons.
#include <gtest/gtest.h>

#include <QSet>

#include "persons/organisation.h"
#include "persons/positions.h"
#include "persons/person_list.h"
#include "persons/person_store.h"
#include "persons/power_rows.h"
#include "persons_fixture.h"

namespace {

using persons::OrgResult;

// Holds one open database per test and engine. PowerRows further down derives from it and adds
// terminals and templates.
class Organisation : public testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(pdb.open(GetParam(), pf, &why)) << why;
    }
    // Writes the row directly, without the rules of addDepartment, so a test can also create
    // states those rules would not produce, such as a missing parent. The returned id serves as
    // upper for the children, and -1 stands for the top level.
    int addRow(const QString& name, int level, int upper) {
        db::Query q(pdb.conn);
        q.setSql("INSERT INTO FC_OrganizationalStructure (OS_AreaType, OS_Address1, OS_Lev, OS_UpperID, OS_Mark) "
                 "VALUES ('0', :n, :l, :u, 1)");
        q.bind("n", name);
        q.bind("l", level);
        q.bind("u", upper);
        EXPECT_TRUE(q.execSql()) << q.lastError().toStdString();
        return q.lastInsertId().toInt();
    }
    persons::OrgTree tree() {
        std::vector<persons::TOSInfo> rows;
        EXPECT_TRUE(persons::loadDepartments(pdb.conn, &rows));
        return persons::buildDepartmentTree(rows, "所有部门", "未分组");
    }
    // Two spaces per depth put the whole shape of the tree into one comparable list: a node at
    // depth 3 starts with six spaces.
    static QStringList texts(const persons::OrgTree& t) {
        QStringList out;
        for (const auto& n : t.nodes) out << QString(n.depth * 2, ' ') + n.text;
        return out;
    }
    testkit::TempProgramFolder pf;
    personstest::PersonDb pdb;
};

TEST_P(Organisation, TreeLeavesOutRowsWithoutAParentAndKeepsTreeOrder) {
    const int a = addRow("研发部", 1, -1);
    addRow("财务部", 1, -1);
    const int a1 = addRow("软件组", 2, a);
    addRow("孤儿组", 2, 9999);  // its parent row is missing
    addRow("嵌入式", 3, a1);
    const persons::OrgTree t = tree();
    // Children follow their parent whatever the order of insertion: 软件组 was added after 财务部 but
    // stands under 研发部. The node for ungrouped persons comes last, at the depth of the root.
    EXPECT_EQ(texts(t), (QStringList{"所有部门", "  研发部", "    软件组", "      嵌入式", "  财务部", "未分组"}));
    // Node 0 is the root, so index 1 is 研发部. A subtree contains the node itself.
    EXPECT_EQ(t.subtreeTexts(1), (QStringList{"研发部", "软件组", "嵌入式"}));
    EXPECT_EQ(t.subtreeTexts(t.ungrouped), QStringList{"未分组"});
    // The combo list leaves out the root and indents differently from the tree: none at level 1,
    // two spaces at level 2 and three at level 3.
    EXPECT_EQ(persons::departmentComboItems(t, "无", "未分组"),
              (QStringList{"无", "研发部", "  软件组", "   嵌入式", "财务部", "未分组"}));
    // A person in the left-out department is still found by a search.
    pdb.addPerson("1", "甲", "孤儿组");
    // The filter of the root is built from the names in the tree, so a person whose department was
    // left out is not counted, even with everything selected. The search below goes by name and
    // does find them.
    EXPECT_EQ(persons::countPersons(pdb.conn, persons::departmentFilter(t.subtreeTexts(t.root))), 0);
    EXPECT_EQ(persons::countPersons(pdb.conn, persons::searchFilter({"甲", "", "", 0, 0})), 1);
}

TEST_P(Organisation, AddNamesNumbersAndStopsAtFiveLevels) {
    QString name;
    // An empty parent name puts the department at the top level, with -1 as its parent id. The
    // number 1 is added because no numbered name exists yet.
    ASSERT_EQ(persons::addDepartment(pdb.conn, 2, "", "新建组织", &name), OrgResult::Done);
    EXPECT_EQ(name, "新建组织1");
    EXPECT_EQ(pdb.count("FC_OrganizationalStructure", "OS_Address1 = '新建组织1' AND OS_Lev = 1 AND OS_UpperID = -1"), 1);
    // A name where text follows the prefix is not counted.
    addRow("新建组织部", 1, -1);
    QString parent = "新建组织1";
    // Each pass adds a child under the one made before. Numbers run over the whole tree and not
    // per parent, so here the number equals the level: 新建组织3 is at level 3.
    for (int level = 2; level <= 5; ++level) {
        SCOPED_TRACE(level);
        ASSERT_EQ(persons::addDepartment(pdb.conn, 2, parent, "新建组织", &name), OrgResult::Done);
        EXPECT_EQ(name, "新建组织" + QString::number(level));
        parent = name;
    }
    EXPECT_EQ(pdb.count("FC_OrganizationalStructure", "OS_Address1 = '新建组织5' AND OS_Lev = 5"), 1);
    EXPECT_EQ(persons::addDepartment(pdb.conn, 2, "新建组织5", "新建组织", &name), OrgResult::TooDeep);
    // Five numbered departments and 新建组织部 make six, so the refused sixth level left no row behind.
    EXPECT_EQ(pdb.count("FC_OrganizationalStructure", "OS_Mark = 1"), 6);
    const persons::OrgTree t = tree();
    // An entry refers to its node by index, so the lookup goes from name to entry to node. The
    // root has depth 0, which makes the depth equal to the level.
    EXPECT_EQ(t.nodes[size_t(t.entries[size_t(t.entryByName("新建组织5"))].Node)].depth, 5);
}

TEST_P(Organisation, RenameRefusesReservedAndTakenNamesAndCarriesIntoPersonsAndSchedules) {
    addRow("研发部", 1, -1);
    addRow("财务部", 1, -1);
    pdb.addPerson("1", "甲", "研发部");
    pdb.addPerson("2", "乙", "财务部");
    ASSERT_TRUE(pdb.exec("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName) VALUES ('研发部', '早班')"));
    const QStringList reserved{"所有部门", "未分组"};
    // The refusals run before the successful rename, and the person count after them shows that
    // none of them changed anything. A reserved name is refused both as the new and as the old
    // name, and a name of blanks counts as empty.
    EXPECT_EQ(persons::renameDepartment(pdb.conn, "研发部", "财务部", reserved), OrgResult::NameExists);
    EXPECT_EQ(persons::renameDepartment(pdb.conn, "研发部", "未分组", reserved), OrgResult::Reserved);
    EXPECT_EQ(persons::renameDepartment(pdb.conn, "未分组", "x", reserved), OrgResult::Reserved);
    EXPECT_EQ(persons::renameDepartment(pdb.conn, "研发部", "  ", reserved), OrgResult::EmptyName);
    EXPECT_EQ(pdb.count("FC_person", "Per_Address1 = '研发部'"), 1);

    // Persons and schedules refer to a department by its name, not by an id, so the rename has to
    // change all three tables or the links break. The person in 财务部 must stay as it was.
    ASSERT_EQ(persons::renameDepartment(pdb.conn, "研发部", "技术中心", reserved), OrgResult::Done);
    EXPECT_EQ(pdb.count("FC_OrganizationalStructure", "OS_Address1 = '技术中心'"), 1);
    EXPECT_EQ(pdb.count("FC_person", "Per_Address1 = '技术中心'"), 1);
    EXPECT_EQ(pdb.count("FC_WorkTime", "WT_Name = '技术中心'"), 1);
    EXPECT_EQ(pdb.count("FC_person", "Per_Address1 = '财务部'"), 1);
}

// A new value of the second list takes one more than the largest number
// after the base among the values that start with it.
TEST_P(Organisation, NewListValuesNeverRepeat) {
    EXPECT_EQ(persons::addListValue(pdb.conn, 0, "职位"), "职位1");
    EXPECT_EQ(persons::addListValue(pdb.conn, 0, "职位"), "职位2");
    // After this rename the largest number left is 1, as 二组 is not a number, so the next value is
    // 职位2 again. Once 职位2 has become 职位10, the next one is 职位11 and the gap is not filled.
    ASSERT_EQ(persons::renameListValue(pdb.conn, "职位2", "职位二组"), persons::ListResult::Done);
    EXPECT_EQ(persons::addListValue(pdb.conn, 0, "职位"), "职位2");
    ASSERT_EQ(persons::renameListValue(pdb.conn, "职位2", "职位10"), persons::ListResult::Done);
    EXPECT_EQ(persons::addListValue(pdb.conn, 0, "职位"), "职位11");
    std::vector<persons::ListValue> values;
    ASSERT_TRUE(persons::loadListValues(pdb.conn, &values));
    QStringList texts;
    for (const persons::ListValue& v : values) texts << v.text;
    // A set drops duplicates, so equal sizes mean that no text occurs twice in the list.
    EXPECT_EQ(texts.size(), QSet<QString>(texts.begin(), texts.end()).size()) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("职位二组"));
}

TEST_P(Organisation, RenameIsOneTransaction) {
    addRow("研发部", 1, -1);
    pdb.addPerson("1", "甲", "研发部");
    // The schedule table is gone: the third step fails, the first two go back.
    ASSERT_TRUE(pdb.exec("DROP TABLE FC_WorkTime"));
    // The department and person changes come before the schedule step, so finding both old names
    // afterwards shows that they were rolled back together.
    EXPECT_EQ(persons::renameDepartment(pdb.conn, "研发部", "技术中心", {}), OrgResult::Failed);
    EXPECT_EQ(pdb.count("FC_OrganizationalStructure", "OS_Address1 = '研发部'"), 1);
    EXPECT_EQ(pdb.count("FC_person", "Per_Address1 = '研发部'"), 1);
}

TEST_P(Organisation, DeleteTakesTheBranchUnlessPersonsBelongToIt) {
    const int a = addRow("研发部", 1, -1);
    const int a1 = addRow("软件组", 2, a);
    addRow("嵌入式", 3, a1);
    addRow("财务部", 1, -1);
    pdb.addPerson("1", "甲", "嵌入式");
    const persons::OrgTree t = tree();
    // The branch is collected from the id of its top row and includes that row, parents before
    // children.
    const QStringList branch = persons::CollectChildDepartments(t.entries, a);
    EXPECT_EQ(branch, (QStringList{"研发部", "软件组", "嵌入式"}));
    // The only person sits in the lowest department, and that blocks the whole branch: all four
    // rows are still there, not just the one with the person.
    EXPECT_EQ(persons::deleteDepartments(pdb.conn, branch), OrgResult::HasPersons);
    EXPECT_EQ(pdb.count("FC_OrganizationalStructure", "OS_Mark = 1"), 4);
    ASSERT_TRUE(pdb.exec("DELETE FROM FC_person"));
    EXPECT_EQ(persons::deleteDepartments(pdb.conn, branch), OrgResult::Done);
    EXPECT_EQ(pdb.count("FC_OrganizationalStructure", "OS_Mark = 1"), 1);
}

// ---- permission rows ----------------------------------------------------

struct PowerRow {
    // One permission row as the tests compare it, with the terminal's address in place of its id
    // so that expectations can name terminals directly.
    QString ip, mode;
    int op, opPic, perOk, picOk, passNum;
    QString personId;
};

// Template A covers terminals 1 and 2 with pass number 5, and B covers 2 and 3 with 7. They share
// just terminal 2, so a change from A to B yields a delete, an update and a new row at once.
class PowerRows : public Organisation {
protected:
    void SetUp() override {
        Organisation::SetUp();
        for (const char* ip : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) pdb.addDevice(ip);
        pdb.addTemplate("A", "10.0.0.1,10.0.0.2", 5);
        // The blank after the comma is deliberate input: addresses have to be trimmed, or terminal
        // 3 would not be found.
        pdb.addTemplate("B", "10.0.0.2, 10.0.0.3", 7);
        pdb.addTemplate("Empty", "", 1);
        pdb.addPerson("100001", "张三");
    }
    // Sorting by address gives fixed positions: after a change from A to B, index 0 is terminal 1,
    // index 1 terminal 2 and index 2 terminal 3.
    std::vector<PowerRow> rows() {
        db::Query q(pdb.conn);
        q.setSql("SELECT d.Dev_IP, p.Pow_PowerMode, p.Pow_Opper, p.Pow_OpPic, p.Pow_per_IsOK, p.Pow_pic_IsOK, "
                 "p.Pow_PassNum, p.Pow_PersonID FROM FC_Power p JOIN FC_device d ON d.Dev_AutoId = p.Dev_AutoId "
                 "ORDER BY d.Dev_IP");
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        std::vector<PowerRow> out;
        for (; !q.eof(); q.next())
            out.push_back({q.fieldText("Dev_IP"), q.fieldText("Pow_PowerMode"), q.fieldInt("Pow_Opper"),
                           q.fieldInt("Pow_OpPic"), q.fieldInt("Pow_per_IsOK"), q.fieldInt("Pow_pic_IsOK"),
                           q.fieldInt("Pow_PassNum"), q.fieldText("Pow_PersonID")});
        return out;
    }
};

// Pow_Opper carries the pending operation: 1 for a new row, 2 for an update, 3 for a delete. The
// flags are at 2 on fresh rows and on the row marked for deletion.
TEST_P(PowerRows, TemplateChangeFromAToB) {
    ASSERT_TRUE(persons::GrantTemplateDevices(pdb.conn, "100001", "A"));
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    for (const PowerRow& p : r) {
        EXPECT_EQ(p.mode, "A");
        EXPECT_EQ(p.op, 1);
        EXPECT_EQ(p.opPic, 1);
        EXPECT_EQ(p.perOk, 2);
        EXPECT_EQ(p.picOk, 2);
        EXPECT_EQ(p.passNum, 5);
        EXPECT_EQ(p.personId, "100001");
    }
    ASSERT_TRUE(persons::ChangePersonTemplate(pdb.conn, "100001", "A", "B"));
    r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].ip, "10.0.0.1");  // only in A: marked for deletion
    EXPECT_EQ(r[0].op, 3);
    EXPECT_EQ(r[0].opPic, 3);
    EXPECT_EQ(r[0].perOk, 2);
    // The row to be deleted keeps the values of A; only its operation marks change, and it stays
    // in the table.
    EXPECT_EQ(r[0].mode, "A");
    EXPECT_EQ(r[1].ip, "10.0.0.2");  // in both: an update with B's values
    EXPECT_EQ(r[1].op, 2);
    EXPECT_EQ(r[1].mode, "B");
    EXPECT_EQ(r[1].passNum, 7);
    EXPECT_EQ(r[2].ip, "10.0.0.3");  // only in B: a new row
    EXPECT_EQ(r[2].op, 1);
    EXPECT_EQ(r[2].mode, "B");
    EXPECT_EQ(r[2].personId, "100001");
    EXPECT_EQ(pdb.count("FC_Power", "Pow_Start_time = '2024-01-01 00:00:00'"), 3);
}

TEST_P(PowerRows, EditWithTheSameTemplateSendsAgainButKeepsPendingDeletes) {
    ASSERT_TRUE(persons::GrantTemplateDevices(pdb.conn, "100001", "A"));
    ASSERT_TRUE(persons::ChangePersonTemplate(pdb.conn, "100001", "A", "B"));
    // Imitates a finished sending for all rows except the pending delete, so the 2 expected below
    // must come from the new marking.
    ASSERT_TRUE(pdb.exec("UPDATE FC_Power SET Pow_per_IsOK = 1, Pow_pic_IsOK = 1 WHERE Pow_Opper <> 3"));
    // With the same template twice no row is added or removed. The rows of terminals 2 and 3 both
    // become updates, including the one that was a new row until now.
    ASSERT_TRUE(persons::MarkPersonPowerRows(pdb.conn, "100001", "B", "B"));
    const auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].op, 3);  // still leaves terminal 1
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(r[i].op, 2);
        EXPECT_EQ(r[i].opPic, 2);
        EXPECT_EQ(r[i].perOk, 2);
        EXPECT_EQ(r[i].picOk, 2);
        EXPECT_EQ(r[i].passNum, 7);  // unchanged pass values
    }
    // A changed template takes the new values on the rows the person has.
    ASSERT_TRUE(persons::MarkPersonPowerRows(pdb.conn, "100001", "B", "A"));
    // Marking does not move the person to the terminals of A; it writes A's values onto the rows
    // of terminals 2 and 3. The row of terminal 1 also has mode A and pass number 5, but its
    // operation is 3, so the count stays at 2.
    EXPECT_EQ(pdb.count("FC_Power", "Pow_PowerMode = 'A' AND Pow_PassNum = 5 AND Pow_Opper = 2"), 2);
}

TEST_P(PowerRows, MissingPersonsTerminalsAndTemplatesWriteNothing) {
    // A template without terminals is a success with nothing to do, while an unknown template or
    // person is a failure.
    EXPECT_TRUE(persons::GrantTemplateDevices(pdb.conn, "100001", "Empty"));
    EXPECT_FALSE(persons::GrantTemplateDevices(pdb.conn, "100001", "nope"));
    EXPECT_FALSE(persons::GrantTemplateDevices(pdb.conn, "999", "A"));
    pdb.addTemplate("Partly", "10.9.9.9,10.0.0.3", 1);
    EXPECT_FALSE(persons::GrantTemplateDevices(pdb.conn, "100001", "Partly"));  // the other IP still granted
    EXPECT_EQ(pdb.count("FC_Power"), 1);
    // Blanks around an address are removed and empty parts between commas are dropped.
    EXPECT_EQ(persons::splitDeviceIps(" a ,,b,"), (QStringList{"a", "b"}));
}

TEST_P(PowerRows, DeletingMarkedPersonsMarksTheirRowsForTheTerminals) {
    pdb.addPerson("100002", "李四");
    ASSERT_TRUE(persons::GrantTemplateDevices(pdb.conn, "100001", "A"));
    ASSERT_TRUE(persons::GrantTemplateDevices(pdb.conn, "100002", "B"));
    // A row written elsewhere without the person id.
    ASSERT_TRUE(pdb.exec("UPDATE FC_Power SET Pow_PersonID = '', Pow_per_IsOK = 1 WHERE Pow_PowerMode = 'A'"));
    // Deleting works in two steps: the filter marks the persons, then every marked person is
    // deleted. Only 张三 matches here, so 李四 and the rows of template B must stay unchanged.
    ASSERT_TRUE(persons::markFiltered(pdb.conn, persons::searchFilter({"张三", "", "", 0, 0}), true));
    ASSERT_TRUE(persons::deleteMarkedPersons(pdb.conn));
    EXPECT_EQ(pdb.count("FC_person"), 1);
    EXPECT_EQ(pdb.count("FC_Power"), 4);  // the rows stay for the sender
    // The person id was emptied above and has to be filled in again, because after the delete
    // there is no person record left from which the terminals' rows could be traced.
    EXPECT_EQ(pdb.count("FC_Power", "Pow_Opper = 3 AND Pow_per_IsOK = 2 AND Pow_PersonID = '100001'"), 2);
    EXPECT_EQ(pdb.count("FC_Power", "Pow_Opper = 1 AND Pow_PersonID = '100002'"), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, Organisation, testing::Values(db::Engine::Embedded, db::Engine::MySql),
                         personstest::engineName);
// PowerRows needs its own instantiation, since a parameterised suite without one does not run. The
// tests of the base fixture are not repeated under it, as TEST_P ties a test to the named fixture.
INSTANTIATE_TEST_SUITE_P(Engines, PowerRows, testing::Values(db::Engine::Embedded, db::Engine::MySql),
                         personstest::engineName);

}  // namespace
