// The department and team page offscreen in scenes 0, 1 and 2, on SQLite
// and MariaDB: tree and list, each command through the calendar's day menu,
// kind 3, the sub-department switch and the cycle run with its progress.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "attendance/MonthCalendar.h"
#include "attendance/Tfrmcwdepartment1.h"
#include "attendance/calendar.h"
#include "attendance/tests/schedule_fixture.h"
#include "foundation/ui/msgbox.h"

using namespace attendance;
using schedule_test::Backend;

namespace {

// Answers message boxes for the page and keeps their texts. The responder holds this object's
// address, so a test declares it before the page: locals are destroyed in reverse order, and the
// page is gone before the responder is reset.
struct Boxes {
    QStringList texts;
    Boxes() {
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            texts << QString(text).remove('\r');
            // Every box gets the same answer, questions included; the deletion of cycle days
            // further down goes ahead on it.
            return 1;
        });
    }
    ~Boxes() { app::setMessageBoxResponder({}); }
    QString last() const { return texts.isEmpty() ? QString() : texts.back(); }
};

// The index in listed() is also the grid row that markRow and DBGridEh1CellClick take. A name that
// is not listed gives -1, which callers here pass on unchecked, so the name must be in the current
// list.
int rowOf(const Tfrmcwdepartment1& page, const QString& name) {
    for (std::size_t i = 0; i < page.listed().size(); ++i)
        if (page.listed()[i].name == name) return static_cast<int>(i);
    return -1;
}

// The key is the date as a number, 20240610 for 10 June 2024. It is looked up in the month on
// show, which is why the pages are built with a date in June 2024.
void clickDay(Tfrmcwdepartment1& page, int key) { page.Calendar->cellClick(cellOfKey(page.Calendar->view(), key)); }

// Runs the event loop until the page reports the end of its cycle run, or gives up after 60
// seconds and returns false. The signal is connected only here, so call it right after the click
// that starts the run, before other events are processed.
bool waitRun(Tfrmcwdepartment1& page) {
    bool done = false;
    QObject::connect(&page, &Tfrmcwdepartment1::runFinished, [&] { done = true; });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done;
}

class DepartmentPage : public testing::TestWithParam<Backend> {};

TEST_P(DepartmentPage, DepartmentsInScenes0And2) {
    // Scenes 0 and 2 share this path and differ here only in their captions. Each pass builds its
    // own database and page, since the steps build on one another's rows.
    for (const int scene : {0, 2}) {
        SCOPED_TRACE(scene);
        SCHEDULE_DB(d, GetParam());
        Boxes boxes;
        const int top = d.addDepartment("总部", 1, 0);
        d.addDepartment("北区一栋", 2, top);
        d.addDepartment("O'Neil", 1, 0);
        d.addShift("夜班", "N");
        d.addCycle("十日", "A;B");
        Tfrmcwdepartment1 page(d.conn(), scene, nullptr, QDate(2024, 6, 1));
        page.resize(1400, 800);
        EXPECT_EQ(page.TreeView1->topLevelItem(0)->text(0), scene == 0 ? "所有楼栋" : "所有企业");
        EXPECT_EQ(page.DBGridEh1->horizontalHeaderItem(2)->text(), scene == 0 ? "楼栋单元" : "企业名称");
        // Commands need the list and a mark.
        clickDay(page, 20240610);
        // A day is chosen but no list is loaded, which gives a different message from a loaded
        // list without a mark, as checked further down.
        page.Label8Click();
        EXPECT_EQ(boxes.last(), "请先选择需要排班的部门！");
        page.TreeView1->setCurrentItem(page.TreeView1->topLevelItem(0));
        page.TreeView1Click();
        ASSERT_EQ(page.listed().size(), 2u) << "the root lists the first-level departments";
        page.Label10Click();
        EXPECT_EQ(boxes.last(), "请先选择排班部门");
        const int row = rowOf(page, "总部");
        // The mark decides whom the commands apply to, and the cell click decides whose schedule
        // the calendar shows. Both are needed to write a shift and then see it in the calendar.
        page.markRow(row, true);
        page.DBGridEh1CellClick(row);
        EXPECT_EQ(page.shownOwner(), "总部");

        // Cycle over 10 June - 20 June (D = 10) for 总部 and the department below it (N = 2).
        page.SubSwitchClick();
        // The chosen day is the start of the run and DateEdit_End its last day.
        clickDay(page, 20240610);
        page.Label10Click();
        page.TreeView3->setCurrentRow(0);
        page.DateEdit_End->setDate(QDate(2024, 6, 20));
        std::vector<int> bar;
        // Connected before the run starts, so that the first progress value is caught as well.
        QObject::connect(page.RzProgressStatus1, &QProgressBar::valueChanged, [&](int v) { bar.push_back(v); });
        page.Button_CYClick();
        // Checked before any events are processed: the run is still under way when the click
        // returns, and the list stays locked until it ends.
        EXPECT_FALSE(page.Panel_List->isEnabled());
        ASSERT_TRUE(waitRun(page));
        EXPECT_TRUE(page.Panel_List->isEnabled());
        // With D = 10 and N = 2 one step is 100 / (10 * 2) = 5, so 5 is the first step of the
        // first department and 55 = 50 + 5 the first step of the second.
        EXPECT_NE(std::find(bar.begin(), bar.end(), 5), bar.end());
        EXPECT_NE(std::find(bar.begin(), bar.end(), 55), bar.end());
        EXPECT_EQ(bar.back(), 100);
        // Both end days count, so 10 to 20 June makes 11 rows; the department below has them only
        // because the switch is on.
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime WHERE WT_Name = ?", {"北区一栋"}), 11);
        EXPECT_EQ(d.texts("SELECT OS_IsWork, OS_LastCWData FROM FC_OrganizationalStructure WHERE OS_AutoId = ?", {top}),
                  (std::vector<QString>{"1;2024-06-20"}));
        // The cycle "A;B" starts on the chosen day: A on the 10th, B on the 11th, then A again.
        EXPECT_EQ(page.Calendar->view().cells[cellOfKey(page.Calendar->view(), 20240611)].shift, "B");
        EXPECT_EQ(page.Calendar->view().cells[cellOfKey(page.Calendar->view(), 20240611)].kind, 1);

        // A normal shift over the cycle day: kind 3, the cycle stays in the row.
        page.SubSwitchClick();
        clickDay(page, 20240610);
        page.Label8Click();
        // No shift has been picked yet, so this click only gives a message; the same click after
        // picking row 0 writes.
        page.Button_CWClick();
        EXPECT_EQ(boxes.last(), "请先选择班次");
        page.DBGridEh2CellClick(0);
        page.Button_CWClick();
        const DayCell& set = page.Calendar->view().cells[cellOfKey(page.Calendar->view(), 20240610)];
        // Kind 1 is a day with a cycle shift only, and 3 one with a normal shift on top. The cell
        // shows the normal shift, while the row keeps both: A in WT_WorkName and N in
        // WT_WorkName1.
        EXPECT_EQ(set.kind, 3);
        EXPECT_EQ(set.shift, "N");
        EXPECT_EQ(set.tone, DayCell::JustSet);
        EXPECT_EQ(d.texts("SELECT WT_WorkName, WT_WorkName1 FROM FC_WorkTime WHERE WT_Name = ? AND WT_Time = 20240610",
                          {"总部"}),
                  (std::vector<QString>{"A;N"}));
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime WHERE WT_WorkName1 = 'N'"), 1) << "switch off";

        // Deleting it leaves the cycle shift.
        clickDay(page, 20240610);
        EXPECT_TRUE(page.Calendar->menuItems().deleteNormal);
        // Only the normal shift is removed, so the cell falls back to the A still held in the row.
        page.Label9Click();
        EXPECT_EQ(page.Calendar->view().cells[cellOfKey(page.Calendar->view(), 20240610)].shift, "A");
        // Cycles from the 15th on go; the end follows the rows.
        clickDay(page, 20240615);
        page.Label11Click();
        EXPECT_TRUE(boxes.last().startsWith("您确定要删除【2024-06-15】")) << boxes.last().toStdString();
        // The 15th itself is deleted too, which leaves the 14th as the last scheduled day; the
        // department still counts as scheduled.
        EXPECT_EQ(d.texts("SELECT OS_IsWork, OS_LastCWData FROM FC_OrganizationalStructure WHERE OS_AutoId = ?", {top}),
                  (std::vector<QString>{"1;2024-06-14"}));
        // Whole schedules, switch on: the department below goes too.
        page.SubSwitchClick();
        // This works on the marked departments and takes no day. Marks have to survive the earlier
        // commands for it to find 总部.
        page.RzBitBtn5Click();
        EXPECT_EQ(boxes.last(), "删除排班操作成功");
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime"), 0);
        EXPECT_EQ(page.listed()[rowOf(page, "总部")].endDate, "");
    }
}

// A normal shift that cannot be written: the cell stays as stored and the
// error is shown.
TEST_P(DepartmentPage, NormalShiftPaintedOnlyOnceWritten) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    d.addDepartment("总部", 1, 0);
    d.addShift("夜班", "N");
    Tfrmcwdepartment1 page(d.conn(), 2, nullptr, QDate(2024, 6, 1));
    page.resize(1400, 800);
    page.TreeView1->setCurrentItem(page.TreeView1->topLevelItem(0));
    page.TreeView1Click();
    const int row = rowOf(page, "总部");
    page.markRow(row, true);
    page.DBGridEh1CellClick(row);
    // The trigger makes each insert into the schedule table fail with the text "planted", in the
    // syntax of each engine. The table is empty, so saving a shift has to insert and cannot get by
    // with an update.
    if (GetParam() == Backend::Sqlite)
        d.exec("CREATE TRIGGER planted BEFORE INSERT ON FC_WorkTime BEGIN SELECT RAISE(ABORT, 'planted'); END");
    else
        d.exec("CREATE TRIGGER planted BEFORE INSERT ON FC_WorkTime FOR EACH ROW "
               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'planted'");
    // Cleared so that the count of one below covers the failed save alone.
    boxes.texts.clear();
    clickDay(page, 20240610);
    page.Label8Click();
    page.DBGridEh2CellClick(0);
    page.Button_CWClick();
    const DayCell& cell = page.Calendar->view().cells[cellOfKey(page.Calendar->view(), 20240610)];
    // An empty shift, kind 0 and no JustSet tone are how the cell looked before the click, so
    // painting must wait for the write to succeed.
    EXPECT_EQ(cell.shift, "");
    EXPECT_EQ(cell.kind, 0);
    EXPECT_NE(cell.tone, DayCell::JustSet);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime"), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.last().startsWith("InsertCWDatabase异常1：")) << boxes.last().toStdString();
    EXPECT_TRUE(boxes.last().contains("planted")) << boxes.last().toStdString();
}

// In scene 1 the owner of a schedule is a work team, named by its unit and team together: North
// and Rebar give NorthRebar. The number stored with its rows is the key of the team.
TEST_P(DepartmentPage, WorkTeamsInScene1) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    d.exec("INSERT INTO FC_ProjectInfo (PI_Name) VALUES ('工程')");
    d.exec("INSERT INTO FC_ParticipatingUnits (PU_Name) VALUES ('North')");
    d.exec("INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId, TI_Select) VALUES ('Rebar', 1, 0)");
    // The doubled quote is SQL escaping; the stored name is O'Neil, and it goes through the run
    // and the deletion.
    d.exec("INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId, TI_Select) VALUES ('O''Neil', 1, 0)");
    d.addShift("夜班", "N");
    d.addCycle("C", "A");
    Tfrmcwdepartment1 page(d.conn(), 1, nullptr, QDate(2024, 6, 1));
    page.resize(1400, 800);
    EXPECT_EQ(page.TreeView1->topLevelItem(0)->text(0), "工程");
    page.TreeView1->setCurrentItem(page.TreeView1->topLevelItem(0)->child(0));
    page.TreeView1Click();
    ASSERT_EQ(page.listed().size(), 2u);
    clickDay(page, 20240603);
    page.Label11Click();
    EXPECT_EQ(boxes.last(), "请先选择排班班组");
    // setChecked changes the box without a clicked signal, so the handler that marks the rows is
    // called by hand.
    page.CheckBox14->setChecked(true);
    page.CheckBox14Click();
    // Only Rebar is shown in the calendar, but both teams are marked, so the run below covers
    // both.
    page.DBGridEh1CellClick(rowOf(page, "Rebar"));
    EXPECT_EQ(page.shownOwner(), "NorthRebar");
    clickDay(page, 20240603);
    page.Label10Click();
    page.TreeView3->setCurrentRow(0);
    page.DateEdit_End->setDate(QDate(2024, 6, 4));
    page.Button_CYClick();
    ASSERT_TRUE(waitRun(page));
    EXPECT_EQ(d.texts("SELECT WT_Name, WT_PerAuToID FROM FC_WorkTime WHERE WT_Time = 20240603 ORDER BY WT_Name"),
              (std::vector<QString>{"NorthO'Neil;2", "NorthRebar;1"}));
    EXPECT_EQ(d.texts("SELECT TI_IsWork, TI_LastCWData FROM FC_TeamInfo ORDER BY TI_AutoId"),
              (std::vector<QString>{"1;2024-06-04", "1;2024-06-04"}));
    clickDay(page, 20240604);
    page.Label8Click();
    page.DBGridEh2CellClick(0);
    page.Button_CWClick();
    // The cycle has put A on the 4th, so the normal shift on top of it makes kind 3.
    EXPECT_EQ(page.Calendar->view().cells[cellOfKey(page.Calendar->view(), 20240604)].kind, 3);
    page.RzBitBtn5Click();
    EXPECT_EQ(boxes.last(), "删除排班操作成功");
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime"), 0);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_TeamInfo WHERE TI_IsWork = 0"), 2);
}

// The tree is built from the parent keys: 北区一栋 hangs under 总部, and 散户 with parent -2 comes under
// the separate top item 未分组. An enterprise finds its place by its address, which equals the name
// of a department.
TEST_P(DepartmentPage, TreeFiltersAndMarks) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    const int top = d.addDepartment("总部", 1, 0);
    const int north = d.addDepartment("北区一栋", 2, top);
    const int south = d.addDepartment("南区", 1, 0);
    d.addDepartment("散户", 2, -2);
    d.exec("UPDATE FC_OrganizationalStructure SET OS_IsWork = 1 WHERE OS_AutoId = ?", {north});
    d.exec("INSERT INTO FC_Enterprise (ET_Name, ET_Address) VALUES ('O''Neil Ltd', '南区')");
    Tfrmcwdepartment1 page(d.conn(), 2, nullptr, QDate(2024, 6, 1));
    QTreeWidgetItem* root = page.TreeView1->topLevelItem(0);
    ASSERT_EQ(root->child(1)->childCount(), 1);
    EXPECT_EQ(root->child(1)->child(0)->text(0), "O'Neil Ltd") << "scene 2: enterprises below their department";
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), "总部");
    EXPECT_EQ(root->child(0)->child(0)->text(0), "北区一栋");
    EXPECT_EQ(root->child(1)->text(0), "南区");
    EXPECT_EQ(page.TreeView1->topLevelItem(1)->text(0), "未分组");
    // With no current item the list command has nothing to start from and asks for one.
    page.TreeView1->setCurrentItem(nullptr);
    page.RzBitBtn8Click();
    EXPECT_EQ(boxes.last(), "请先选择上级组织");
    // A tree click resets every mark, also of departments not listed.
    setGroupMarks(d.conn(), 2, {south}, true);
    page.TreeView1->setCurrentItem(root->child(0));
    page.TreeView1Click();
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_OrganizationalStructure WHERE OS_Check <> 0"), 0);
    // The clicked department is listed together with the one below it.
    ASSERT_EQ(page.listed().size(), 2u);
    // The first filter keeps departments with OS_IsWork at 1, here 北区一栋, and the second the ones
    // without a schedule. Each starts again from the tree choice, not from the list the other has
    // left.
    page.RzBitBtn1Click();
    ASSERT_EQ(page.listed().size(), 1u);
    EXPECT_EQ(page.listed()[0].name, "北区一栋");
    page.RzBitBtn4Click();
    ASSERT_EQ(page.listed().size(), 1u);
    EXPECT_EQ(page.listed()[0].name, "总部");
    page.TreeView1->setCurrentItem(page.TreeView1->topLevelItem(1));
    page.RzBitBtn8Click();
    ASSERT_EQ(page.listed().size(), 1u);
    EXPECT_EQ(page.listed()[0].name, "散户");
    page.Edit_Search->setText("南");
    // The search moves the tree's current item to the match and reloads the list for it, so one
    // row is listed without a separate tree click.
    page.RzBmpButton20Click();
    EXPECT_EQ(page.TreeView1->currentItem()->text(0), "南区");
    ASSERT_EQ(page.listed().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, DepartmentPage, testing::ValuesIn(schedule_test::kBackends),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
