// Department and team scheduling: list filter and marks, the commands on
// the marked groups in scenes 0, 1 and 2, the sub-department switch, the
// cycle run's progress and its thread, on SQLite and MariaDB.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "attendance/groups.h"
#include "attendance/person_schedule.h"
#include "attendance/schedule.h"
#include "attendance/tests/schedule_fixture.h"

using namespace attendance;
using schedule_test::Backend;

namespace {

// The day count is the plain difference of the two dates, raised to 1 when they are equal, so the
// percentage has no zero to divide by. From 1 to 11 January it is 10, although a run over these
// dates lays eleven days. The percentage counts the day just finished, (day + 1) of D, inside its
// department's share of 100 / N.
TEST(CycleRun, ProgressFigures) {
    EXPECT_EQ(runDayCount(QDate(2024, 1, 1), QDate(2024, 1, 1)), 1);
    EXPECT_EQ(runDayCount(QDate(2024, 1, 1), QDate(2024, 1, 11)), 10);
    // N = 2, D = 10: 5 after the first day of the first department, 55
    // after the first day of the second.
    EXPECT_EQ(runPercent(0, 10, 0, 2), 5);
    EXPECT_EQ(runPercent(0, 10, 1, 2), 55);
    EXPECT_EQ(runPercent(0, 10, 0, 1), 10);
    // A range of D + 1 days reports past 100 on its last day: capped.
    EXPECT_EQ(runPercent(10, 10, 1, 2), 100);
    // Third of three departments, one day: the shares have to meet at exactly 100. Truncating the
    // two parts separately would give 66 + 33 = 99, so rounding down may happen once, on the sum.
    EXPECT_EQ(runPercent(0, 1, 2, 3), 100);
}

// The parameter is the database backend, so each TEST_P below runs once per entry of kBackends.
// Tests open their own d and share no rows, which is why some of them can write the numbers 1 and
// 2 for the first owners they insert.
class Groups : public testing::TestWithParam<Backend> {};

// Tree: 总部 (1) > 北区一栋 (2) > O'Neil (3); 南区 (1).
struct Tree {
    int top, north, oneil, south;
};
// Parents go in before their children, because each call returns the number that the next level
// needs as its parent; 0 means no parent. 南区 stands outside 总部 so that a query reaching too far
// shows, and the apostrophe in O'Neil would break SQL that pastes names in unescaped.
Tree makeTree(schedule_test::Db& d) {
    Tree t;
    t.top = d.addDepartment("总部", 1, 0);
    t.north = d.addDepartment("北区一栋", 2, t.top);
    t.oneil = d.addDepartment("O'Neil", 3, t.north);
    t.south = d.addDepartment("南区", 1, 0);
    return t;
}

TEST_P(Groups, TreeBelowADepartment) {
    SCHEDULE_DB(d, GetParam());
    const Tree t = makeTree(d);
    auto keys = [](const std::vector<Group>& g) {
        QStringList k;
        for (const Group& x : g) k << x.key;
        return k;
    };
    // The two queries differ in depth: nodeDepartments stops one level down, so O'Neil on level 3
    // is left out, while subtreeDepartments follows the parents to the bottom. Both put the
    // department itself first.
    EXPECT_EQ(keys(nodeDepartments(d.conn(), "总部")), (QStringList{"总部", "北区一栋"}));
    EXPECT_EQ(keys(subtreeDepartments(d.conn(), "总部")), (QStringList{"总部", "北区一栋", "O'Neil"}));
    EXPECT_EQ(keys(subtreeDepartments(d.conn(), "O'Neil")), (QStringList{"O'Neil"}));
    EXPECT_EQ(subtreeDepartments(d.conn(), "O'Neil")[0].number, t.oneil);
    // An unknown name gives an empty list and not a list holding just that name, so a caller must
    // check before it takes element 0.
    EXPECT_TRUE(subtreeDepartments(d.conn(), "none").empty());
}

TEST_P(Groups, ListFilterAndMarks) {
    SCHEDULE_DB(d, GetParam());
    const Tree t = makeTree(d);
    // One of the four departments gets the scheduled flag, which the last field of the filter is
    // compared with: -1 leaves the flag out of account, 1 asks for scheduled groups, 0 for the
    // others.
    d.exec("UPDATE FC_OrganizationalStructure SET OS_IsWork = 1 WHERE OS_AutoId = ?", {t.north});
    std::vector<GroupRow> rows;
    ASSERT_TRUE(listGroups(d.conn(), 2, {{"总部", "北区一栋"}, -1, false, -1}, &rows));
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_TRUE(listGroups(d.conn(), 2, {{"总部", "北区一栋"}, -1, false, 1}, &rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "北区一栋");
    // An empty name list means no restriction by name, not an empty result: four departments less
    // the scheduled 北区一栋 leave three.
    ASSERT_TRUE(listGroups(d.conn(), 2, {{}, -1, false, 0}, &rows));
    EXPECT_EQ(rows.size(), 3u);
    ASSERT_TRUE(setGroupMarks(d.conn(), 2, {t.oneil, t.south}, true));
    // The stored value of a set mark depends on the backend, -1 on SQLite and 1 on MariaDB. SQL
    // that tests OS_Check for one fixed value would miss the marks on the other database.
    const int mark = GetParam() == Backend::Sqlite ? -1 : 1;
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_OrganizationalStructure WHERE OS_Check = ?", {mark}), 2);
    std::vector<Group> marked = markedGroups(d.conn(), 2);
    ASSERT_EQ(marked.size(), 2u);
    // The order is not that of insertion: 南区 was added after O'Neil and still comes first. Code
    // that runs through the marked groups gets them in this order.
    EXPECT_EQ(marked[0].key, "南区");
    EXPECT_EQ(marked[1].key, "O'Neil");
    ASSERT_TRUE(clearGroupMarks(d.conn(), 2));
    EXPECT_TRUE(markedGroups(d.conn(), 2).empty());
}

// Scenes 0 and 2 schedule departments, scene 1 work teams.
TEST_P(Groups, CommandsInEachScene) {
    for (const int scene : {0, 1, 2}) {
        SCOPED_TRACE(scene);
        // Opened inside the loop, so each scene starts with empty tables. The fixed unit number 1,
        // the team numbers 1 and 2 and the count of zero rows at the end depend on that.
        SCHEDULE_DB(d, GetParam());
        std::vector<Group> groups;
        if (scene == 1) {
            d.exec("INSERT INTO FC_ParticipatingUnits (PU_Name) VALUES ('North')");
            d.exec("INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId, TI_Select) VALUES ('Rebar', 1, 0)");
            d.exec("INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId, TI_Select) VALUES ('O''Neil', 1, 0)");
            setGroupMarks(d.conn(), 1, {1, 2}, true);
        } else {
            const int a = d.addDepartment("Rebar", 1, 0);
            const int b = d.addDepartment("O'Neil", 1, 0);
            setGroupMarks(d.conn(), scene, {a, b}, true);
        }
        groups = markedGroups(d.conn(), scene);
        ASSERT_EQ(groups.size(), 2u);
        // The checks below need k0 to sort before k1, since they read the rows back by WT_Name.
        // O'Neil is inserted second but is expected first in each scene.
        const QString k0 = groups[0].key, k1 = groups[1].key;
        if (scene == 1) {
            // A team's key is its unit's name and its own name joined without a separator, North +
            // O'Neil. The schedule rows carry this joined text in WT_Name.
            EXPECT_EQ(k0, "NorthO'Neil");
            EXPECT_EQ(k1, "NorthRebar");
        }
        // Reads an owner's flag and end day as "flag;end". A team is looked up by number because
        // its joined key is not the content of TI_Name; a department's key is its OS_Address1 and
        // can be used directly.
        auto end = [&](const QString& key) {
            return scene == 1 ? d.texts("SELECT TI_IsWork, TI_LastCWData FROM FC_TeamInfo WHERE TI_AutoId = ?",
                                        {groups[key == k0 ? 0 : 1].number})
                              : d.texts("SELECT OS_IsWork, OS_LastCWData FROM FC_OrganizationalStructure "
                                        "WHERE OS_Address1 = ?",
                                        {key});
        };
        // A fixed day in place of the clock keeps the expected flags stable, since the commands
        // compare the schedule's end with the day they are given.
        const int today = 20240601;
        // A cycle day on the first group: setting a normal shift shows kind 3.
        d.addCycle("C", "A");
        LayCycleRange(d.conn(), departmentVariant(), scene == 1 ? OwnerKind::Team : OwnerKind::Department, k0,
                      groups[0].number, 20240610, 20240612, "C", 0);
        // The result tells whether a group already had a cycle row on that day. The first group
        // has one on the 10th, so true; the second group's 11th is empty, so false, yet its row is
        // written all the same, as the query below shows.
        EXPECT_TRUE(setNormalShiftForGroups(d.conn(), scene, groups, false, "N", 20240610, today));
        EXPECT_FALSE(setNormalShiftForGroups(d.conn(), scene, {groups[1]}, false, "N", 20240611, today));
        // Cycle shift and normal shift live side by side in one row, WT_WorkName and WT_WorkName1.
        // The first group's cycle row of the 10th is therefore filled in, not doubled, and keeps
        // its A; the second group gets new rows with an empty cycle shift.
        EXPECT_EQ(d.texts("SELECT WT_Name, WT_Time, WT_WorkName, WT_WorkName1, WT_TypeNum FROM FC_WorkTime "
                          "WHERE WT_WorkName1 = 'N' ORDER BY WT_Name, WT_Time"),
                  (std::vector<QString>{k0 + ";20240610;A;N;1", k1 + ";20240610;;N;1", k1 + ";20240611;;N;1"}));
        EXPECT_EQ(end(k1), (std::vector<QString>{"1;2024-06-11"}));
        // Deleting the normal shift keeps the cycle row.
        QString kept;
        EXPECT_TRUE(deleteNormalShiftForGroups(d.conn(), scene, {groups[0]}, 20240610, today, &kept));
        EXPECT_EQ(kept, "A");
        // The string still holds "A" from the call before, so this also proves that the command
        // resets it when no cycle shift remains on the day.
        EXPECT_TRUE(deleteNormalShiftForGroups(d.conn(), scene, {groups[1]}, 20240611, today, &kept));
        EXPECT_TRUE(kept.isEmpty());
        // With the row of the 11th gone, the end falls back to the row of the 10th, and the flag
        // stays 1 because that day is later than 1 June.
        EXPECT_EQ(end(k1), (std::vector<QString>{"1;2024-06-10"}));
        // Clearing the cycles from the 11th recomputes the end to the last remaining row.
        EXPECT_TRUE(clearCyclesForGroups(d.conn(), scene, {groups[0]}, 20240611, today));
        EXPECT_EQ(end(k0), (std::vector<QString>{"1;2024-06-10"}));
        // Nothing is left to clear from the 11th, but the flag is worked out again: seen from 11
        // June, an end on 10 June is past, so it drops to 0 while the end day stays.
        EXPECT_TRUE(clearCyclesForGroups(d.conn(), scene, {groups[0]}, 20240611, 20240611));
        EXPECT_EQ(end(k0), (std::vector<QString>{"0;2024-06-10"}));
        // Deleting whole schedules clears the end fields, also of a group without rows.
        EXPECT_TRUE(deleteAllSchedulesForGroups(d.conn(), scene, groups, false));
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime"), 0);
        EXPECT_EQ(end(k0), (std::vector<QString>{"0;"}));
        EXPECT_EQ(end(k1), (std::vector<QString>{"0;"}));
    }
}

TEST_P(Groups, SubDepartmentSwitch) {
    SCHEDULE_DB(d, GetParam());
    const Tree t = makeTree(d);
    const std::vector<Group> top{{"总部", t.top}};
    // Normal shift: the department and the departments one level below it.
    setNormalShiftForGroups(d.conn(), 2, top, true, "N", 20240610, 20240601);
    EXPECT_EQ(d.texts("SELECT WT_Name, WT_PerAuToID FROM FC_WorkTime ORDER BY WT_AutoId"),
              (std::vector<QString>{"总部;" + QString::number(t.top), "北区一栋;" + QString::number(t.north)}));
    d.addCycle("C", "A;B");
    CycleRunInputs in;
    in.scene = 2;
    in.cycleName = "C";
    in.start = QDate(2024, 6, 1);
    in.end = QDate(2024, 6, 11);
    in.subDepartments = true;
    in.groups = top;
    in.todayKey = 20240601;
    std::vector<std::pair<QString, int>> seen;
    const int rows = runGroupCycles(d.conn(), in, [&](const QString& l, int p) { seen.push_back({l, p}); });
    // Unlike the normal shift above, the cycle run goes down the whole subtree: three departments
    // times eleven days, both ends included, make 33, and O'Neil on level 3 has its share.
    EXPECT_EQ(rows, 33);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime WHERE WT_Name = ?", {"O'Neil"}), 11);
    // Three groups, D = 10: the first day of each.
    auto firstDay = [&](const QString& label) {
        // The first report under a label is the department's start, so the report after it belongs
        // to its first day. With D = 10 and N = 3 that is 1/30 = 3.33, cut to 3, and for the
        // second department 33.33 + 3.33 = 36.67, cut to 36. A label that was not reported gives
        // -1.
        for (std::size_t i = 0; i + 1 < seen.size(); ++i)
            if (seen[i].first == label) return seen[i + 1].second;
        return -1;
    };
    EXPECT_EQ(firstDay("当前排班部门：总部"), 3);
    EXPECT_EQ(firstDay("当前排班部门：北区一栋"), 36);
    EXPECT_EQ(seen.back().second, 100);
    for (const auto& [l, p] : seen) EXPECT_LE(p, 100);
    // Rows come back in the order makeTree inserted them, so the fourth is 南区, outside the run and
    // still without flag or end. COALESCE makes NULL and an unset value read alike.
    EXPECT_EQ(d.texts("SELECT COALESCE(OS_IsWork, 0), COALESCE(OS_LastCWData, '') FROM FC_OrganizationalStructure "
                      "ORDER BY OS_AutoId"),
              (std::vector<QString>{"1;2024-06-11", "1;2024-06-11", "1;2024-06-11", "0;"}));
    // Whole schedules of the department and everything below it.
    EXPECT_TRUE(deleteAllSchedulesForGroups(d.conn(), 2, top, true));
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime"), 0);
}

// Deleting every schedule: per owner the rows and the end fields go
// together; an owner whose flag update fails keeps both as they were.
TEST_P(Groups, DeleteAllSchedulesIsWholePerOwner) {
    struct Owner {
        const char* table;
        const char* key;     // the owner's key column
        const char* fields;  // flag and end
    };
    for (const Owner& o : {Owner{"FC_OrganizationalStructure", "OS_Address1", "OS_IsWork, OS_LastCWData"},
                           Owner{"FC_person", "Per_PersonId", "Per_IsCW, Per_EndTime"}}) {
        SCOPED_TRACE(o.table);
        SCHEDULE_DB(d, GetParam());
        const bool persons = QString(o.table) == "FC_person";
        std::vector<int> numbers;
        for (const char* name : {"甲", "乙"}) {
            if (persons) {
                d.exec("INSERT INTO FC_person (Per_PersonId, Per_Name, Per_Address1, Per_IsCW, Per_EndTime) "
                       "VALUES (?, ?, 'D', 1, '2024-06-10')",
                       {QString(name), QString(name)});
                // The row was inserted a moment ago, so the highest number is this person's.
                numbers.push_back(d.count("SELECT MAX(Per_AutoId) FROM FC_person"));
            } else {
                numbers.push_back(d.addDepartment(name, 1, 0));
                d.exec("UPDATE FC_OrganizationalStructure SET OS_IsWork = 1, OS_LastCWData = '2024-06-10' "
                       "WHERE OS_Address1 = ?",
                       {QString(name)});
            }
            for (int day : {20240609, 20240610})
                d.exec("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time) VALUES (?, '', 'A', ?)",
                       {QString(name), day});
        }
        // The flag update of 甲 fails.
        if (GetParam() == Backend::Sqlite)
            d.exec(QString("CREATE TRIGGER planted BEFORE UPDATE ON %1 WHEN OLD.%2 = '甲' "
                           "BEGIN SELECT RAISE(ABORT, 'planted'); END")
                       .arg(o.table, o.key));
        else
            d.exec(QString("CREATE TRIGGER planted BEFORE UPDATE ON %1 FOR EACH ROW IF OLD.%2 = '甲' THEN "
                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'planted'; END IF")
                       .arg(o.table, o.key));
        const bool ok = persons ? deleteAllSchedulesForPersons(d.conn(), 2, {{"甲", numbers[0], "甲", "D"},
                                                                            {"乙", numbers[1], "乙", "D"}})
                                : deleteAllSchedulesForGroups(d.conn(), 2, {{"甲", numbers[0]}, {"乙", numbers[1]}}, false);
        // One failed owner makes the whole call false, even though the other owner was cleared.
        EXPECT_FALSE(ok);
        EXPECT_EQ(d.texts("SELECT WT_Name, WT_Time FROM FC_WorkTime ORDER BY WT_Time"),
                  (std::vector<QString>{"甲;20240609", "甲;20240610"}));
        // The field pair is split at its comma, so that COALESCE can wrap the flag alone. 乙 comes
        // first because its code point, U+4E59, is lower than that of 甲, U+7532.
        EXPECT_EQ(d.texts(QString("SELECT %1, COALESCE(%2, 0), %3 FROM %4 ORDER BY %1")
                              .arg(o.key, QString(o.fields).section(',', 0, 0),
                                   QString(o.fields).section(',', 1, 1).trimmed(), o.table)),
                  (std::vector<QString>{"乙;0;", "甲;1;2024-06-10"}));
    }
}

TEST_P(Groups, RunProgressForTwoDepartmentsOfTenDays) {
    SCHEDULE_DB(d, GetParam());
    const int top = d.addDepartment("总部", 1, 0);
    d.addDepartment("北区一栋", 2, top);
    d.addCycle("C", "A");
    CycleRunInputs in;
    in.cycleName = "C";
    in.start = QDate(2024, 6, 1);
    in.end = QDate(2024, 6, 11);
    in.subDepartments = true;
    in.groups = {{"总部", top}};
    std::vector<int> percents;
    runGroupCycles(d.conn(), in, [&](const QString&, int p) { percents.push_back(p); });
    // Eleven days each. Group 0: 0 (start), 5, 10, ... ; group 1: 50 (start), 55, ...
    ASSERT_EQ(percents.size(), 25u);
    EXPECT_EQ(percents[1], 5);
    EXPECT_EQ(percents[12], 50);
    EXPECT_EQ(percents[13], 55);
    // Switch off: the bar starts again for every marked department.
    in.subDepartments = false;
    percents.clear();
    runGroupCycles(d.conn(), in, [&](const QString&, int p) { percents.push_back(p); });
    // Now 总部 is alone and has the full 100 to itself, so its first day of ten is worth 10 and not
    // 5.
    EXPECT_EQ(percents[1], 10);
}

TEST_P(Groups, ARunThatWritesNothingLeavesNoScheduledFlag) {
    SCHEDULE_DB(d, GetParam());
    d.addDepartment("D", 1, 0);
    CycleRunInputs in;
    in.cycleName = "nosuch";
    in.start = QDate(2024, 6, 1);
    in.end = QDate(2024, 6, 30);
    in.groups = {{"D", 1}};
    // The cycle does not exist, so no day can be laid. The empty callback also shows that a run
    // may go without anyone listening to its progress.
    EXPECT_EQ(runGroupCycles(d.conn(), in, {}), 0);
    EXPECT_EQ(d.texts("SELECT OS_IsWork, OS_LastCWData FROM FC_OrganizationalStructure"),
              (std::vector<QString>{"0;"}));
}

TEST_P(Groups, ThreadRunsOnItsOwnConnectionWithItsCopiedInputs) {
    SCHEDULE_DB(d, GetParam());
    d.addDepartment("D1", 1, 0);
    d.addDepartment("D2", 1, 0);
    d.addCycle("C", "A;B;C");
    CycleRunInputs in;
    in.cycleName = "C";
    in.startPosition = 1;
    in.start = QDate(2024, 1, 1);
    in.end = QDate(2024, 1, 31);
    in.groups = {{"D1", 1}, {"D2", 2}};
    in.todayKey = 20240101;
    auto* job = new GroupCycleThread(in);
    in.groups.clear();  // the job has its own copy
    std::vector<int> percents;
    QStringList labels;
    // Without a context object the lambda runs directly in the thread that emits. The two lists
    // are therefore not touched here until the job has finished.
    QObject::connect(job, &GroupCycleThread::progress, [&](const QString& l, int p) {
        percents.push_back(p);
        if (!l.isEmpty() && !labels.contains(l)) labels << l;
    });
    job->start();
    QElapsedTimer t;
    t.start();
    while (!job->isFinished() && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more round delivers what was still queued when the thread ended. The row count is read
    // before the delete, and the delete waits for the end because a QThread must not be destroyed
    // while it runs.
    QCoreApplication::processEvents();
    ASSERT_TRUE(job->isFinished());
    EXPECT_EQ(job->rowsWritten(), 62);
    delete job;
    EXPECT_EQ(labels, (QStringList{"当前排班部门：D1", "当前排班部门：D2"}));
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    // Thirty-one days count as D = 30, so the last two days of D2 both work out at 100. Equal
    // neighbours like these have to be held back.
    for (std::size_t i = 1; i < percents.size(); ++i) EXPECT_NE(percents[i], percents[i - 1]) << "throttled";
    // The start position counts from 0: position 1 of A;B;C is B, and after C the cycle wraps to
    // A. D2 begins at B again and does not carry on where D1 stopped.
    EXPECT_EQ(d.texts("SELECT WT_WorkName FROM FC_WorkTime WHERE WT_Name = 'D2' AND WT_Time <= 20240104 "
                      "ORDER BY WT_Time"),
              (std::vector<QString>{"B", "C", "A", "B"}));
}

// The backend's name replaces the plain index in the test names, so a failure tells which database
// it came from.
INSTANTIATE_TEST_SUITE_P(Backends, Groups, testing::ValuesIn(schedule_test::kBackends),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
