// The person scheduling page offscreen on SQLite and MariaDB: paging and
// page marks, the list filters and the tree by scene, the person's month
// over the group's, the question above 50 marks, and the commands with
// their worker threads: normal shift and cycle beside each other, a cycle
// over the end of February, a one-day range, a run writing nothing, only
// marked persons changed, and the deletes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

#include "attendance/MonthCalendar.h"
#include "attendance/SchedulePanels.h"
#include "attendance/Tfrmcwperson1.h"
#include "attendance/calendar.h"
#include "attendance/person_schedule.h"
#include "attendance/schedule.h"
#include "attendance/tests/schedule_fixture.h"
#include "foundation/grid/tests/frozen_check.h"
#include "foundation/ui/msgbox.h"

using namespace attendance;
using schedule_test::Backend;

namespace {

// Drives the person scheduling page by calling its click handlers directly, then compares widgets
// and calendar cells with rows read back by SQL. Each page test opens a database from the fixture,
// fills it, and builds the page with a fixed "today", so past and future days stay the same
// whenever the tests run. A command needs a fixed order: load the list, mark persons, click a day
// in the month on view, open the panel, confirm, then pump events until the worker reports. Marks
// live in the database as well as in the list, and message boxes are answered by a responder that
// the test controls.
struct Boxes {
    QStringList texts;
    int answer = 1;
    Boxes() {
        // The lambda reads `answer` when a box appears, so a test can change the reply between two
        // clicks. Carriage returns are dropped before the text is recorded, so expected strings
        // need none.
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            texts << QString(text).remove('\r');
            return answer;
        });
    }
    // The responder holds `this`; left installed, the next box would write into a destroyed
    // object.
    ~Boxes() { app::setMessageBoxResponder({}); }
    // With no box recorded this gives an empty string, as back() needs a non-empty list.
    QString last() const { return texts.isEmpty() ? QString() : texts.back(); }
};

// Persons P01..Pn with codes C01..Cn in `unit`.
void addPersons(schedule_test::Db& d, int n, const QString& unit, const QString& prefix = "P") {
    // Numbers are padded to two digits so that text order equals number order up to 99: i = 7
    // gives id "P07", code "CP07" and name "nameP07". With n = 0 nothing is inserted.
    for (int i = 1; i <= n; ++i) {
        const QString id = QString("%1%2").arg(prefix).arg(i, 2, 10, QChar('0'));
        // Everybody starts unmarked and unscheduled, with an empty end date; tests that need
        // another state update the table afterwards.
        d.exec("INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_Check, Per_IsCW, "
               "Per_EndTime) VALUES (?, ?, ?, ?, 0, 0, '')",
               {id, "C" + id, "name" + id, unit});
    }
}

// Day keys are the date as a number, 20240610 for 10 June 2024. The key is looked up in the month
// on view, so a test calls showMonth before it touches a day of another month.
void clickDay(Tfrmcwperson1& page, int key) { page.Calendar->cellClick(cellOfKey(page.Calendar->view(), key)); }
// Callers read one field straight off the result and call again after each action, because a
// command or a month change alters the cells. The cell number is used as an index unchecked, so
// the day has to be on view.
const DayCell& dayCell(Tfrmcwperson1& page, int key) {
    return page.Calendar->view().cells[static_cast<std::size_t>(cellOfKey(page.Calendar->view(), key))];
}

// Called after the click that starts the job, so it relies on the end being reported while events
// are processed, not inside the click itself. After 60 seconds it gives up and returns false,
// which the callers turn into a test failure instead of a hang.
bool waitJob(Tfrmcwperson1& page) {
    bool done = false;
    const QMetaObject::Connection c = QObject::connect(&page, &Tfrmcwperson1::jobFinished, [&] { done = true; });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The lambda refers to the local `done`, while the page lives on and runs more jobs; a
    // connection left behind would write to a variable that is gone.
    QObject::disconnect(c);
    return done;
}

// Searches only the rows loaded in the list, by the name column of scene 2, and gives -1 if the
// name is absent. Going by name keeps tests independent of the sort order: codes run descending,
// so among three persons P01 is in the last row.
int rowOf(Tfrmcwperson1& page, const QString& name) {
    for (int r = 0; r < page.model().rowCount(); ++r)
        if (page.cell(r, personColumns(2).name) == name) return r;
    return -1;
}

// Holds no state of its own; it only carries the backend, and each test opens its database itself.
class PersonPage : public testing::TestWithParam<Backend> {};

TEST_P(PersonPage, PagingAndPageMarks) {
    // `page` is the zero-based index in the page box, while the row names count pages from 1. With
    // ten persons a page, 25 persons make three pages and index 2 holds the last five.
    struct Row {
        const char* name;
        int persons, page, rowsOnPage, pages;
    };
    const Row rows[] = {{"20 persons, page 2", 20, 1, 10, 2},
                        {"25 persons, page 3 holds the last 5", 25, 2, 5, 3},
                        {"25 persons, page 2", 25, 1, 10, 3},
                        {"nobody", 0, 0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Declared inside the loop so that each row counts only its own persons; those of the
        // previous row would raise the totals and the page count.
        SCHEDULE_DB(d, GetParam());
        Boxes boxes;
        d.addDepartment("研发部", 1, 0);
        addPersons(d, r.persons, "研发部");
        d.exec("UPDATE FC_person SET Per_Check = -1");  // left by another page: the load clears them
        Tfrmcwperson1 page(d.conn(), 2, nullptr, QDate(2024, 6, 1));
        page.resize(1400, 800);
        page.RzBitBtn9Click();
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_person WHERE Per_Check <> 0"), 0);
        EXPECT_EQ(page.bar().pages, r.pages);
        EXPECT_EQ(page.Label_RecordT->text(), QString("共%1条").arg(r.persons));
        EXPECT_EQ(page.DBGridEh1->isEnabled(), r.persons > 0);
        // An empty list still has one entry, "0", in the page box, and all four paging buttons are
        // off. The rest of the loop needs a row to mark, so it is skipped.
        if (r.persons == 0) {
            EXPECT_EQ(page.RzCbox_PageTNum->count(), 1);
            EXPECT_EQ(page.RzCbox_PageTNum->itemText(0), "0");
            for (QPushButton* b : {page.RzBmpButton11, page.RzBBtn_UP, page.RzBBtn_Next, page.RzBmpButton12})
                EXPECT_FALSE(b->isEnabled());
            continue;
        }
        EXPECT_EQ(page.RzBBtn_Next->isEnabled(), r.pages >= 2);
        page.RzCbox_PageTNum->setCurrentIndex(r.page);
        page.RzCbox_PageTNumChange();
        // ASSERT, because markRow(0) further down needs a row to act on.
        ASSERT_EQ(page.model().rowCount(), r.rowsOnPage);
        // Both ends of the range are covered: of three pages, index 1 has both buttons on, index 2
        // has only the one going back.
        EXPECT_EQ(page.RzBBtn_UP->isEnabled(), r.page > 0);
        EXPECT_EQ(page.RzBBtn_Next->isEnabled(), r.page < r.pages - 1);
        QStringList shown;
        for (int i = 0; i < page.model().rowCount(); ++i) shown << page.cell(i, "Per_Name");
        // The box marks the page on view, not the whole list: on the third page of 25 persons five
        // marks are expected. The stored flags, the selected count and the model's own marks are
        // all compared, since they must agree.
        page.CheckBox14->setChecked(true);
        page.CheckBox14Click();
        // List order: Per_PersonCode descending within the unit.
        QStringList marked;
        for (const QString& t : d.texts("SELECT Per_Name FROM FC_person WHERE Per_Check <> 0 ORDER BY Per_PersonCode DESC"))
            marked << t;
        EXPECT_EQ(marked, shown);
        EXPECT_EQ(CountSelectedPersons(d.conn(), 2), r.rowsOnPage);
        for (int i = 0; i < page.model().rowCount(); ++i) EXPECT_TRUE(page.model().marks[static_cast<std::size_t>(i)]);
        // A click in the mark column unmarks one.
        page.markRow(0);
        EXPECT_EQ(CountSelectedPersons(d.conn(), 2), r.rowsOnPage - 1);
    }
}

TEST_P(PersonPage, TheFirstThreeColumnsStayInSightScrolledRightAndTakeTheMark) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    d.addDepartment("研发部", 1, 0);
    addPersons(d, 12, "研发部");
    Tfrmcwperson1 page(d.conn(), 2, nullptr, QDate(2024, 6, 1));
    page.resize(1000, 700);
    // The one test here that shows the page, as scrolling and mouse clicks on a column need a grid
    // that is laid out.
    page.show();
    page.RzBitBtn9Click();
    ASSERT_GT(page.model().rowCount(), 0);
    QTableView* part = frozen_check::scrolledRight(page.DBGridEh1, 3);
    // The next lines click into this view, so the test stops if there is none.
    ASSERT_NE(part, nullptr);
    // Arguments are row and column: column 0 is the mark column, so this marks the second person
    // both in the model and in the table.
    frozen_check::clickFrozen(page.DBGridEh1, part, 1, 0);
    EXPECT_TRUE(page.model().marks[1]);
    EXPECT_EQ(CountSelectedPersons(d.conn(), 2), 1);
    // A click on another frozen cell shows that person's month, as in the grid.
    frozen_check::clickFrozen(page.DBGridEh1, part, 2, 2);
    // Column 2 selects the row without marking it, so the count stays at the one mark set before.
    EXPECT_TRUE(page.DBGridEh1->selectionModel()->isRowSelected(2, {}));
    EXPECT_EQ(CountSelectedPersons(d.conn(), 2), 1);
}

TEST_P(PersonPage, FiltersTreeAndSearch) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    // The returned id makes 一组 a child of 总部, which is how choosing 总部 comes to list 3 + 2 = 5
    // persons.
    const int top = d.addDepartment("总部", 1, 0);
    d.addDepartment("一组", 2, top);
    d.addDepartment("南区", 1, 0);
    addPersons(d, 3, "总部", "H");
    addPersons(d, 2, "一组", "G");
    addPersons(d, 4, "南区", "S");
    d.exec("UPDATE FC_person SET Per_IsCW = 1, Per_EndTime = '2024-12-31' WHERE Per_PersonId IN ('H01', 'S01')");
    // A NULL flag is neither equal nor unequal to 1 in SQL. S02 has to count as unscheduled all
    // the same: 南区 has four persons, only S01 is scheduled, so three are expected, where a plain
    // comparison would find two.
    d.exec("UPDATE FC_person SET Per_IsCW = NULL WHERE Per_PersonId = 'S02'");
    Tfrmcwperson1 page(d.conn(), 0, nullptr, QDate(2024, 6, 1));
    EXPECT_EQ(page.TreeView1->topLevelItem(0)->text(0), "所有楼栋");
    EXPECT_EQ(page.Edit_Address1->placeholderText(), "楼栋单元");
    // Commands need the list first.
    clickDay(page, 20240610);
    page.Label8Click();
    EXPECT_EQ(boxes.last(), "请先查询需要排班的人员信息");
    struct Row {
        const char* name;
        std::function<void()> act;
        int listed;
    };
    // Selects the first node with this text and runs the click handler. A missing text is reported
    // as a failure; otherwise the row would go on with the node chosen earlier.
    auto node = [&](const QString& text) {
        for (QTreeWidgetItemIterator it(page.TreeView1); *it; ++it)
            if ((*it)->text(0) == text) {
                page.TreeView1->setCurrentItem(*it);
                page.TreeView1Click();
                return;
            }
        ADD_FAILURE() << "no node " << text.toStdString();
    };
    // The rows run in order on one page and build on each other, so they can't be reordered
    // freely. The same "all" button lists nine persons at the start, but four at the end, when 南区
    // is the chosen node.
    const Row rows[] = {
        {"all, no node", [&] { page.RzBitBtn9Click(); }, 9},
        {"a unit and the units below it", [&] { node("总部"); }, 5},
        {"scheduled under the node", [&] { page.RzBitBtn1Click(); }, 1},
        {"unscheduled under the node", [&] { page.RzBitBtn4Click(); }, 4},
        {"a search ignores the node", [&] { page.Edit_Name->setText("S0"); page.RzBitBtn7Click(); }, 4},
        {"a quote in the search is a value", [&] { page.Edit_Name->setText("' OR 1=1 --"); page.RzBitBtn7Click(); }, 0},
        {"an empty search lists everybody", [&] { page.Edit_Name->clear(); page.RzBitBtn7Click(); }, 9},
        {"unscheduled counts an empty flag", [&] { node("南区"); page.RzBitBtn4Click(); }, 3},
        {"all after the node", [&] { page.RzBitBtn9Click(); }, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.act();
        EXPECT_EQ(page.bar().count, r.listed);
        // Each way of loading the list has to drop the person whose month was shown.
        EXPECT_TRUE(page.shownPerson().isEmpty());
    }
}

TEST_P(PersonPage, WorkersByUnitAndTeamInScene1) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    d.exec("INSERT INTO FC_ProjectInfo (PI_Name) VALUES ('工程')");
    d.exec("INSERT INTO FC_ParticipatingUnits (PU_Name) VALUES ('North')");
    d.exec("INSERT INTO FC_ParticipatingUnits (PU_Name) VALUES ('South')");
    // The unit is given by its automatic id, which relies on the insert order in a new database:
    // North is 1, South is 2.
    d.exec("INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId) VALUES ('Rebar', 1)");
    d.exec("INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId) VALUES ('Paint', 1)");
    d.exec("INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId) VALUES ('Rebar', 2)");
    // Rebar exists in both units, so a filter by team name alone would list three workers instead
    // of two for North and one for South.
    const char* workers[][3] = {{"w1", "North", "Rebar"}, {"w2", "North", "Rebar"}, {"w3", "North", "Paint"},
                                {"w4", "South", "Rebar"}};
    for (auto& w : workers)
        d.exec("INSERT INTO FC_WorkerInfo (WI_Name, WI_PName, WI_TName, WI_Select, WI_ISCW) VALUES (?, ?, ?, 0, 0)",
               {w[0], w[1], w[2]});
    Tfrmcwperson1 page(d.conn(), 1, nullptr, QDate(2024, 6, 1));
    // The tree is project, unit, team. These node pointers are used to the end of the test, so a
    // click must not rebuild the tree.
    QTreeWidgetItem* project = page.TreeView1->topLevelItem(0);
    ASSERT_EQ(project->text(0), "工程");
    ASSERT_EQ(project->childCount(), 2);
    struct Row {
        const char* name;
        QTreeWidgetItem* node;
        int listed;
    };
    // Teams don't follow insert order: Paint comes before Rebar under North, so child(1) is Rebar
    // with w1 and w2.
    const Row rows[] = {{"the project: every worker", project, 4},
                        {"a unit: all its teams", project->child(0), 3},
                        {"a team of that unit only", project->child(0)->child(1), 2},
                        {"the same team name in the other unit", project->child(1)->child(0), 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        page.TreeView1->setCurrentItem(r.node);
        page.TreeView1Click();
        EXPECT_EQ(page.bar().count, r.listed);
    }
    // A worker's month is his team's with his own rows over it.
    d.exec("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, WT_TypeNum, WT_IsMark) "
           "VALUES ('NorthRebar', 'A', '', 20240603, '2024-06-03', 1, 0)");
    // The group row just stored is named by unit and team run together, "NorthRebar". The list is
    // loaded again and its first worker opened, so the month is read with that row in place.
    page.TreeView1->setCurrentItem(project->child(0)->child(1));
    page.TreeView1Click();
    page.DBGridEh1CellClick(0);
    EXPECT_EQ(dayCell(page, 20240603).shift, "A");
    // The delete clears the marked worker's fields by his key.
    page.markRow(0);
    // Sets all four workers as scheduled, marked or not; three left after the delete prove that
    // exactly one was cleared.
    d.exec("UPDATE FC_WorkerInfo SET WI_ISCW = 1, WI_EndTime = '2024-06-30'");
    page.RzBitBtn5Click();
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkerInfo WHERE WI_ISCW = 1"), 3);
}

TEST_P(PersonPage, TheMonthLaysThePersonOverTheGroup) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    d.addDepartment("研发部", 1, 0);
    addPersons(d, 1, "研发部");
    // Stores one day for a group or a person. Type 1 goes with a group's name and type 2 with a
    // person's id; the cycle shift and the normal shift have separate columns, and either may be
    // empty.
    auto row = [&](const QString& name, int day, const QString& cycle, const QString& normal, int type) {
        d.exec("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, WT_TypeNum, WT_IsMark, "
               "WT_IsFirstTime) VALUES (?, ?, ?, ?, ?, ?, 0, 0)",
               {name, cycle, normal, day, dayKeyText(day), type});
    };
    row("研发部", 20240610, "A", "", 1);
    row("P01", 20240610, "", "N", 2);
    row("研发部", 20240611, "A", "", 1);
    row("研发部", 20240612, "", "G", 1);
    row("P01", 20240612, "B", "", 2);
    Tfrmcwperson1 page(d.conn(), 2, nullptr, QDate(2024, 6, 5));
    page.RzBitBtn9Click();
    EXPECT_EQ(dayCell(page, 20240610).shift, "") << "no person shown: day numbers only";
    page.DBGridEh1CellClick(0);
    EXPECT_EQ(page.Label_PerName->text(), "nameP01");
    struct Row {
        int day;
        const char* shift;
        int kind;
    };
    // A person's row replaces the group's whole day; the two are not merged column by column. On
    // the 10th the group's cycle A disappears behind the person's N, giving kind 2, not 3. On the
    // 12th the person's B hides the group's G. The 11th has no row of his own, so the group's A
    // shows.
    for (const Row& r : {Row{20240610, "N", 2}, Row{20240611, "A", 1}, Row{20240612, "B", 1}}) {
        SCOPED_TRACE(r.day);
        EXPECT_EQ(dayCell(page, r.day).shift, r.shift);
        EXPECT_EQ(dayCell(page, r.day).kind, r.kind);
    }
    // Days before today take no click; today is grey.
    EXPECT_FALSE(dayCell(page, 20240604).enabled);
    EXPECT_TRUE(dayCell(page, 20240605).today);
    clickDay(page, 20240604);
    EXPECT_FALSE(page.Calendar->menuShown());
    clickDay(page, 20240610);
    EXPECT_TRUE(page.Calendar->menuShown());
    // The menu offers only what the shown day holds: N is a normal shift, and the group's hidden
    // cycle A gives nothing to delete.
    EXPECT_TRUE(page.Calendar->menuItems().deleteNormal);
    EXPECT_FALSE(page.Calendar->menuItems().deleteCycle);
    // A list load clears the person shown.
    page.RzBitBtn9Click();
    EXPECT_TRUE(page.shownPerson().isEmpty());
    EXPECT_EQ(dayCell(page, 20240610).shift, "");
}

TEST_P(PersonPage, MoreThan50MarkedAsksFirst) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    d.addDepartment("研发部", 1, 0);
    addPersons(d, 51, "研发部");
    Tfrmcwperson1 page(d.conn(), 2, nullptr, QDate(2024, 6, 1));
    page.RzBitBtn9Click();
    clickDay(page, 20240610);
    page.Label8Click();
    // With nobody marked, the normal shift and the cycle command each refuse with their own text.
    EXPECT_EQ(boxes.last(), "请先选择人员");
    page.Label10Click();
    EXPECT_EQ(boxes.last(), "请先选择需排班人员");
    // Both sides of the limit: 50 marked persons pass without a question, 51 raise it.
    for (const int marked : {50, 51}) {
        SCOPED_TRACE(marked);
        d.exec("UPDATE FC_person SET Per_Check = 0");
        // Marks are set by SQL without a reload, so the page has to count them in the table, not
        // in its list. The ids are taken to start at 1, as in a new database.
        d.exec(QString("UPDATE FC_person SET Per_Check = -1 WHERE Per_AutoId <= %1").arg(marked));
        for (const int answer : {2, 1}) {
            boxes.texts.clear();
            boxes.answer = answer;
            // A panel left open by the previous pass would make a refused command look accepted.
            page.Panels->hidePanel();
            clickDay(page, 20240610);
            page.Label8Click();
            const bool asked = !boxes.texts.isEmpty() && boxes.last().startsWith("您本次所选人员超过50人");
            EXPECT_EQ(asked, marked > 50);
            // Only 51 marked with the answer 2 keeps the panel shut; the other three combinations
            // open it.
            EXPECT_EQ(page.Panels->panelShown(), marked == 50 || answer == 1) << "answer " << answer;
        }
    }
}

// The cycle panel over `first`: the cycle at row 0, start position
// `position` (0 = "1"), the date boxes, "确定"; waits for the job.
void layCycle(Tfrmcwperson1& page, int clicked, const QDate& start, const QDate& end, int position) {
    clickDay(page, clicked);
    page.Label10Click();
    // An ASSERT here leaves only this helper; the calling test goes on and fails at its own
    // checks.
    ASSERT_TRUE(page.Panels->panelShown());
    page.Panels->TreeView3->setCurrentRow(0);
    page.Panels->RzComboBox_Start->setCurrentIndex(position);
    // The dates are set once the panel is open, so the run uses them and not the day that was
    // clicked.
    page.Panels->DateEdit_Start->setDate(start);
    page.Panels->DateEdit_End->setDate(end);
    page.Button_CYClick();
    ASSERT_TRUE(waitJob(page));
    // By the time the job reports its end, both the progress display and the panel must be gone.
    EXPECT_FALSE(page.Panels->progressShown());
    EXPECT_FALSE(page.Panels->panelShown());
}

// Gives the first shift in the panel's list to every marked person on `day`. The wait must succeed
// even if the write fails, so a failed job has to report its end too.
void setShift(Tfrmcwperson1& page, int day) {
    clickDay(page, day);
    page.Label8Click();
    page.Panels->DBGridEh2CellClick(0);
    page.Button_CWClick();
    ASSERT_TRUE(waitJob(page));
}

TEST_P(PersonPage, CommandsOnTheMarkedPersons) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    d.addDepartment("研发部", 1, 0);
    addPersons(d, 3, "研发部");
    d.addShift("夜班", "N");
    d.addCycle("三班", "A;B;C");
    // One page and one database serve the whole test, and each section starts from the rows the
    // one before left. February 2024 has 29 days, so the first run crosses a leap day.
    Tfrmcwperson1 page(d.conn(), 2, nullptr, QDate(2024, 2, 1));
    page.resize(1400, 800);
    page.RzBitBtn9Click();
    for (const char* name : {"nameP01", "nameP02"}) page.markRow(rowOf(page, name));
    // P01 is the person on view, so the calendar checks below concern his cells, while the SQL
    // checks cover the others.
    page.DBGridEh1CellClick(rowOf(page, "nameP01"));
    // One string per row, columns joined by ";". "20240228;B;;1;2;1" is the day, cycle shift B, no
    // normal shift, the first-day flag, type 2 for a person, and the person's id.
    const auto rowsOf = [&](const QString& who) {
        return d.texts("SELECT WT_Time, WT_WorkName, WT_WorkName1, WT_IsFirstTime, WT_TypeNum, WT_PerAuToID "
                       "FROM FC_WorkTime WHERE WT_Name = ? ORDER BY WT_Time",
                       {who});
    };
    const auto ends = [&] {
        return d.texts("SELECT Per_PersonId, Per_IsCW, Per_EndTime FROM FC_person ORDER BY Per_PersonId");
    };

    // A;B;C from position 2 over 28 February - 2 March 2024; the bar goes person by person.
    std::vector<int> bar;
    // Records each step of the bar. With two persons marked, the first ends at 50 and the second
    // at 100.
    QObject::connect(page.Panels->RzProgressStatus1, &QProgressBar::valueChanged, [&](int v) { bar.push_back(v); });
    layCycle(page, 20240228, QDate(2024, 2, 28), QDate(2024, 3, 2), 1);
    // Position 1 is the second entry, so the four days take B, C, then wrap round to A and B. Only
    // the first day of the run carries the flag.
    const std::vector<QString> laid = {"20240228;B;;1;2;1", "20240229;C;;0;2;1", "20240301;A;;0;2;1",
                                       "20240302;B;;0;2;1"};
    EXPECT_EQ(rowsOf("P01"), laid);
    EXPECT_EQ(rowsOf("P02").size(), 4u);
    EXPECT_TRUE(rowsOf("P03").empty()) << "only marked persons";
    EXPECT_EQ(ends(), (std::vector<QString>{"P01;1;2024-03-02", "P02;1;2024-03-02", "P03;0;"}));
    ASSERT_FALSE(bar.empty());
    EXPECT_NE(std::find(bar.begin(), bar.end(), 50), bar.end()) << "the first person's end";
    EXPECT_EQ(bar.back(), 100);
    EXPECT_EQ(dayCell(page, 20240229).shift, "C");
    EXPECT_EQ(dayCell(page, 20240228).tone, DayCell::WindowText) << "a run's first day";
    EXPECT_EQ(dayCell(page, 20240229).tone, DayCell::LaterCycleDay);

    // A normal shift on a cycle day keeps the cycle: kind 3.
    setShift(page, 20240229);
    EXPECT_EQ(dayCell(page, 20240229).kind, 3);
    EXPECT_EQ(dayCell(page, 20240229).tone, DayCell::JustSet);
    EXPECT_EQ(d.texts("SELECT WT_WorkName, WT_WorkName1 FROM FC_WorkTime WHERE WT_Time = 20240229 ORDER BY WT_Name"),
              (std::vector<QString>{"C;N", "C;N"}));
    // The reverse: a cycle laid over a normal shift keeps the normal shift.
    page.Calendar->showMonth(2024, 3);
    // N goes onto an empty day, so the kind is 2 until the cycle below covers it.
    setShift(page, 20240305);
    EXPECT_EQ(dayCell(page, 20240305).kind, 2);
    layCycle(page, 20240304, QDate(2024, 3, 4), QDate(2024, 3, 6), 0);
    // The 5th already has a row, so the cycle shift is added beside N instead of replacing the
    // row; the days around it get new rows with no normal shift.
    EXPECT_EQ(d.texts("SELECT WT_WorkName, WT_WorkName1, WT_IsFirstTime FROM FC_WorkTime WHERE WT_Name = 'P01' AND "
                      "WT_Time >= 20240304 ORDER BY WT_Time"),
              (std::vector<QString>{"A;;1", "B;N;0", "C;;0"}));
    // A one-day range writes that day for each marked person.
    layCycle(page, 20240310, QDate(2024, 3, 10), QDate(2024, 3, 10), 2);
    EXPECT_EQ(d.texts("SELECT WT_Name, WT_WorkName FROM FC_WorkTime WHERE WT_Time = 20240310 ORDER BY WT_Name"),
              (std::vector<QString>{"P01;C", "P02;C"}));
    // The run starts at the start date box, whatever day was clicked.
    layCycle(page, 20240320, QDate(2024, 3, 15), QDate(2024, 3, 16), 0);
    // Two rows from the 15th on means the 15th and 16th alone: the clicked 20th got none. The
    // stored end moves to the 16th as well.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime WHERE WT_Name = 'P01' AND WT_Time >= 20240315"), 2);
    EXPECT_EQ(ends()[0], "P01;1;2024-03-16");

    // A run that writes nothing (the cycle went meanwhile) leaves no "已排班".
    d.exec("UPDATE FC_person SET Per_Check = 0");
    page.RzBitBtn9Click();
    page.markRow(rowOf(page, "nameP03"));
    clickDay(page, 20240320);
    page.Label10Click();
    page.Panels->TreeView3->setCurrentRow(0);
    // Must come after the cycle is picked and before the button: the panel still holds a choice,
    // but the job finds no cycle to lay.
    d.exec("DELETE FROM FC_Cycle");
    page.Button_CYClick();
    ASSERT_TRUE(waitJob(page));
    EXPECT_TRUE(rowsOf("P03").empty());
    EXPECT_EQ(ends()[2], "P03;0;");
    d.addCycle("三班", "A;B;C");

    // Deleting the normal shift of a day: the cycle stays, every row of the
    // day left empty goes, whoever owns it.
    d.exec("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, WT_TypeNum, WT_IsMark) "
           "VALUES ('研发部', '', 'N', 20240229, '2024-02-29', 1, 0)");
    d.exec("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, WT_TypeNum, WT_IsMark) "
           "VALUES ('其他部', '', '', 20240229, '2024-02-29', 1, 0)");
    d.exec("UPDATE FC_person SET Per_Check = 0");
    page.RzBitBtn9Click();
    for (const char* name : {"nameP01", "nameP02"}) page.markRow(rowOf(page, name));
    page.DBGridEh1CellClick(rowOf(page, "nameP01"));
    page.Calendar->showMonth(2024, 2);
    clickDay(page, 20240229);
    // No wait here: this delete is done when the click returns, unlike the one from a day onward
    // further down, which runs as a job.
    page.Label9Click();
    EXPECT_EQ(boxes.last(), "您确定要删除【N】该班次？");
    // The unit's row keeps its N because only marked persons lose their normal shift, while the
    // blank row of 其他部 is swept away with the day.
    EXPECT_EQ(d.texts("SELECT WT_Name, WT_WorkName, WT_WorkName1 FROM FC_WorkTime WHERE WT_Time = 20240229 "
                      "ORDER BY WT_Name"),
              (std::vector<QString>{"P01;C;", "P02;C;", "研发部;;N"}));
    // Down from 3, as only the cycle shift C is left.
    EXPECT_EQ(dayCell(page, 20240229).kind, 1);

    // Cycles cleared from 4 March on: the row with a normal shift stays, the
    // end follows the rows.
    page.Calendar->showMonth(2024, 3);
    clickDay(page, 20240304);
    page.Label11Click();
    EXPECT_EQ(boxes.last(), "您确定要删除【2024-03-04】以后的班次？");
    ASSERT_TRUE(waitJob(page));
    // The clicked day itself is included. Of P01's days 4, 5, 6, 10, 15 and 16 March, only the 5th
    // stays, stripped of its cycle shift B but still holding N.
    EXPECT_EQ(d.texts("SELECT WT_Time, WT_WorkName, WT_WorkName1 FROM FC_WorkTime WHERE WT_Name = 'P01' AND "
                      "WT_Time >= 20240304"),
              (std::vector<QString>{"20240305;;N"}));
    // The end drops from 16 to 5 March, the latest day that still has a row.
    EXPECT_EQ(ends(), (std::vector<QString>{"P01;1;2024-03-05", "P02;1;2024-03-05", "P03;0;"}));

    // Delete all: the marked persons' rows and fields; answered 否 nothing goes.
    boxes.answer = 2;
    page.RzBitBtn5Click();
    EXPECT_EQ(boxes.last(), "您确定要删除所选人员的排班班次？");
    EXPECT_FALSE(rowsOf("P01").empty());
    boxes.answer = 1;
    page.RzBitBtn5Click();
    EXPECT_TRUE(rowsOf("P01").empty());
    EXPECT_TRUE(rowsOf("P02").empty());
    EXPECT_EQ(ends(), (std::vector<QString>{"P01;0;", "P02;0;", "P03;0;"}));
    // The list must show the cleared end date too, without being loaded again.
    EXPECT_EQ(page.cell(rowOf(page, "nameP01"), "Per_EndTime"), "");
    // The unit's own row survives, since the delete goes by the marked persons.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime WHERE WT_Name = '研发部'"), 1);
}

// A normal shift that cannot be written: the cell stays as stored and the
// error is shown; once written, the cell shows it.
TEST_P(PersonPage, NormalShiftPaintedOnlyOnceWritten) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    d.addDepartment("研发部", 1, 0);
    addPersons(d, 1, "研发部");
    d.addShift("夜班", "N");
    Tfrmcwperson1 page(d.conn(), 2, nullptr, QDate(2024, 2, 1));
    page.resize(1400, 800);
    page.RzBitBtn9Click();
    page.markRow(rowOf(page, "nameP01"));
    page.DBGridEh1CellClick(rowOf(page, "nameP01"));
    // Makes each insert into the table fail with a known text, in the syntax of each database. The
    // chosen day has no row yet, so storing the shift needs an insert.
    if (GetParam() == Backend::Sqlite)
        d.exec("CREATE TRIGGER planted BEFORE INSERT ON FC_WorkTime BEGIN SELECT RAISE(ABORT, 'planted'); END");
    else
        d.exec("CREATE TRIGGER planted BEFORE INSERT ON FC_WorkTime FOR EACH ROW "
               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'planted'");
    // Cleared so that the count below sees only boxes raised by this command.
    boxes.texts.clear();
    setShift(page, 20240215);
    EXPECT_EQ(dayCell(page, 20240215).shift, "");
    EXPECT_EQ(dayCell(page, 20240215).kind, 0);
    EXPECT_NE(dayCell(page, 20240215).tone, DayCell::JustSet);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime"), 0);
    // One person and one failed write give exactly one box; it has to carry the database's own
    // message behind the page's prefix.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.last().startsWith("CWPerson_InsertCYDatabase异常3：")) << boxes.last().toStdString();
    EXPECT_TRUE(boxes.last().contains("planted")) << boxes.last().toStdString();

    d.exec("DROP TRIGGER planted");
    boxes.texts.clear();
    // The same day again: the failed attempt must leave nothing that blocks a second one.
    setShift(page, 20240215);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(dayCell(page, 20240215).shift, "N");
    EXPECT_EQ(dayCell(page, 20240215).kind, 2);
    EXPECT_EQ(dayCell(page, 20240215).tone, DayCell::JustSet);
}

TEST(PersonPhoto, PathsInsideTheFolderOnly) {
    struct Row {
        const char* stored;
        const char* file;
    };
    // Accepted paths stay below the folder, with backslashes turned into slashes; anything else
    // gives an empty string. In "PerPic/../../x.jpg" the first ".." cancels PerPic and the second
    // leaves /p. Rooted paths, drive letters and network shares are refused in either slash style.
    const Row rows[] = {{"PerPic/a.jpg", "/p/PerPic/a.jpg"}, {"PerPic\\b.jpg", "/p/PerPic/b.jpg"},
                        {"", ""},                            {"../etc/passwd", ""},
                        {"PerPic/../../x.jpg", ""},          {"/etc/passwd", ""},
                        {"C:\\x.jpg", ""},                   {"\\\\host\\share\\x.jpg", ""}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        EXPECT_EQ(photoInFolder("/p/", r.stored), r.file);
    }
}

}  // namespace

// Runs each PersonPage test once per backend, with the backend's name in the test name. The photo
// test takes no parameter and runs once.
INSTANTIATE_TEST_SUITE_P(Backends, PersonPage, testing::ValuesIn(schedule_test::kBackends),
                         [](const testing::TestParamInfo<Backend>& i) { return schedule_test::backendName(i.param); });
