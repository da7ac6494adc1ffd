// The attendance hub offscreen over SQLite and MariaDB: the default page and
// a page asked for before it, one page per group and switch, the report
// group's second press, groups outside 1-6, the scene caption, the size and
// name relays to open pages only, a failed page creation, and a department
// page freed while its cycle run is going.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <stdexcept>

#include "attendance/MonthCalendar.h"
#include "attendance/TfrmCWShifts1.h"
#include "attendance/TfrmCwControl1.h"
#include "attendance/Tfrmcwdepartment1.h"
#include "attendance/Tfrmcycle.h"
#include "attendance/calendar.h"
#include "attendance/groups.h"
#include "attendance/reports/TfrmCWTotal1.h"
#include "attendance/reports/TfrmCWdepartment.h"
#include "attendance/tests/schedule_fixture.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"

using schedule_test::Backend;

namespace {

// Answers message boxes with 1 while it lives, so that no test waits for a click. The responder
// holds this object's address, hence the destructor takes it out again. Tests declare it before
// the hub, so it is destroyed after the hub and still catches boxes raised while the hub closes.
struct Boxes {
    QStringList texts;
    Boxes() {
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            texts << text;
            return 1;
        });
    }
    ~Boxes() { app::setMessageBoxResponder({}); }
};

// Keeps the event loop turning for the given time, so that timers fire and queued signals arrive;
// a plain sleep would hold them back.
void pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Waits for a condition with an upper limit, so a hang becomes a failed check. The condition is
// asked once more at the end, which counts a success that came in the very last round.
template <typename Done>
bool waitFor(Done done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A missing page gives an empty string, so a comparison of class names fails normally where a null
// pointer would crash the test.
const char* classOf(const QWidget* w) { return w ? w->metaObject()->className() : ""; }

int highlightedCount(const TfrmCwControl1& hub) {
    int n = 0;
    for (int g = 1; g <= 6; ++g) n += hub.highlighted(g);
    return n;
}

class Hub : public testing::TestWithParam<Backend> {};

// The hub opens without a page and leaves the first one to Timer_Show. Asking for a section stops
// that timer; otherwise the default page would later replace the one the user chose.
TEST_P(Hub, DefaultPageComesAfter300MsUnlessAPageWasAskedFor) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    {
        TfrmCwControl1 hub(d.conn(), 2);
        EXPECT_EQ(hub.embeddedPage(), nullptr);
        EXPECT_TRUE(hub.Timer_Show->isActive());
        // The limit is well above the timer's delay so that a slow machine does not fail the test.
        ASSERT_TRUE(waitFor([&] { return hub.embeddedPage() != nullptr; }, 3000));
        EXPECT_STREQ(classOf(hub.embeddedPage()), "TfrmCWShifts1");
        EXPECT_EQ(hub.currentGroup(), 1);
        EXPECT_TRUE(hub.highlighted(1));
        EXPECT_NE(hub.shiftsPage(), nullptr);
    }
    // A sub-tile of the main window right after the hub was made.
    struct Row {
        int group;
        const char* page;
    };
    for (const Row& r : {Row{2, "Tfrmcycle"}, Row{3, "Tfrmcwdepartment1"}, Row{4, "Tfrmcwperson1"},
                         Row{6, "TfrmCWTotal1"}}) {
        SCOPED_TRACE(r.group);
        TfrmCwControl1 hub(d.conn(), 2);
        hub.showSection(r.group);
        EXPECT_FALSE(hub.Timer_Show->isActive());
        // Longer than the 300 ms of the default page, so a timer that was still pending would have
        // fired by now and put the shifts page in place of this one.
        pump(450);
        EXPECT_STREQ(classOf(hub.embeddedPage()), r.page);
        EXPECT_EQ(hub.sheetTag(), r.group);
        EXPECT_EQ(hub.currentGroup(), r.group);
        EXPECT_EQ(hub.shiftsPage(), nullptr) << "the shifts page did not come afterwards";
        EXPECT_EQ(highlightedCount(hub), 1);
    }
}

TEST_P(Hub, SwitchingMakesAFreshPageAndTheSameGroupKeepsIt) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    TfrmCwControl1 hub(d.conn(), 2);
    hub.Show_CW(1);
    // QPointer turns null when the widget is destroyed. No events are processed between the switch
    // and the check further down, so the old page must be deleted within Show_CW itself and not
    // left for the event loop.
    QPointer<TfrmCWShifts1> shifts = hub.shiftsPage();
    ASSERT_TRUE(shifts);
    EXPECT_EQ(hub.cxPageMain->count(), 1);
    EXPECT_EQ(hub.cxPageMain->tabText(0), shifts->windowTitle());
    // A half-filled form survives a second press of its group.
    shifts->RzBmpButton1Click();
    shifts->Edit[6]->setText("半填");
    hub.Show_CW(1);
    EXPECT_EQ(hub.shiftsPage(), shifts.data());
    EXPECT_TRUE(shifts->formOpen());
    EXPECT_EQ(shifts->Edit[6]->text(), "半填");
    // A switch frees it; coming back gives a fresh page with the form closed.
    hub.Show_CW(2);
    EXPECT_TRUE(shifts.isNull());
    EXPECT_EQ(hub.shiftsPage(), nullptr);
    EXPECT_EQ(hub.cxPageMain->count(), 1) << "one sheet, reused";
    hub.Show_CW(1);
    ASSERT_NE(hub.shiftsPage(), nullptr);
    EXPECT_FALSE(hub.shiftsPage()->formOpen());
    // Each group's page and the marks that go with it.
    struct Row {
        int group;
        const char* page;
        bool shifts, department, person, sign, menu;
    };
    // No group follows itself, so each row is a real switch, starting from group 1 and ending
    // there. The typed accessors have to go back to null when their page leaves; the cycle page
    // has none among the five, so its row is false throughout.
    const Row rows[] = {{3, "Tfrmcwdepartment1", false, true, false, false, false},
                        {4, "Tfrmcwperson1", false, false, true, false, false},
                        {5, "TfrmCWSign1", false, false, false, true, false},
                        {6, "TfrmCWTotal1", false, false, false, false, true},
                        {2, "Tfrmcycle", false, false, false, false, false},
                        {1, "TfrmCWShifts1", true, false, false, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.group);
        hub.Show_CW(r.group);
        EXPECT_STREQ(classOf(hub.embeddedPage()), r.page);
        EXPECT_EQ(hub.shiftsPage() != nullptr, r.shifts);
        EXPECT_EQ(hub.departmentPage() != nullptr, r.department);
        EXPECT_EQ(hub.personPage() != nullptr, r.person);
        EXPECT_EQ(hub.signPage() != nullptr, r.sign);
        EXPECT_EQ(hub.reportMenu() != nullptr, r.menu);
        EXPECT_TRUE(hub.highlighted(r.group));
        EXPECT_EQ(highlightedCount(hub), 1);
    }
}

TEST_P(Hub, ReportGroupPressedAgainReturnsTheMenuToItsTiles) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    TfrmCwControl1 hub(d.conn(), 2);
    hub.Show_CW(6);
    TfrmCWTotal1* menu = hub.reportMenu();
    ASSERT_NE(menu, nullptr);
    // Opening a report first gives the second press something to undo. The other groups leave
    // their page as it is when pressed again; here the menu object stays, but its page area
    // closes.
    menu->ImageClick(8);
    EXPECT_TRUE(menu->pageAreaShown());
    hub.Show_CW(6);
    EXPECT_EQ(hub.reportMenu(), menu) << "the same menu";
    EXPECT_FALSE(menu->pageAreaShown()) << "back to its tiles";
}

TEST_P(Hub, GroupsOutsideTheBarChangeOnlyTheCaptions) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    for (const int n : {0, 7, -1}) {
        SCOPED_TRACE(n);
        TfrmCwControl1 hub(d.conn(), 2);
        // Group 3 is opened first so that there is a page and a highlight to compare with. The
        // number from outside then becomes the current group while the page stays.
        hub.Show_CW(3);
        QWidget* page = hub.embeddedPage();
        hub.Show_CW(n);
        EXPECT_EQ(hub.embeddedPage(), page) << "no page change";
        EXPECT_EQ(hub.currentGroup(), n);
        EXPECT_EQ(highlightedCount(hub), 0);
        EXPECT_FALSE(hub.Timer_Show->isActive());
        // Over a group and off it again: the caption goes back, group 3 included.
        for (int g : {1, 3, 6}) {
            QEvent enter(QEvent::Enter);
            // sendEvent delivers at once and does not take ownership, so the events can live on
            // the stack. Since the current group is none of the six, leaving takes the highlight
            // away even from group 3, whose page is still showing.
            QCoreApplication::sendEvent(hub.group(g), &enter);
            EXPECT_TRUE(hub.highlighted(g));
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(hub.group(g), &leave);
            EXPECT_FALSE(hub.highlighted(g));
        }
    }
}

TEST_P(Hub, MouseOnTheGroups) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    TfrmCwControl1 hub(d.conn(), 2);
    hub.resize(1400, 800);
    // The press alone switches the page; no release is sent.
    QTest::mousePress(hub.group(2), Qt::LeftButton);
    EXPECT_STREQ(classOf(hub.embeddedPage()), "Tfrmcycle");
    EXPECT_EQ(hub.currentGroup(), 2);
    // Leaving the current group keeps its highlight; another group's goes.
    QEvent leave(QEvent::Leave);
    // A leave event must compare the group with the current one: clearing without that check would
    // leave the open page without its mark in the bar.
    QCoreApplication::sendEvent(hub.group(2), &leave);
    EXPECT_TRUE(hub.highlighted(2));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(hub.group(5), &enter);
    EXPECT_TRUE(hub.highlighted(5));
    QCoreApplication::sendEvent(hub.group(5), &leave);
    EXPECT_FALSE(hub.highlighted(5));
    QTest::mousePress(hub.group(3), Qt::LeftButton);
    EXPECT_STREQ(classOf(hub.embeddedPage()), "Tfrmcwdepartment1");
}

TEST_P(Hub, CaptionsFollowTheLanguageAndGroup3TheScene) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    struct Row {
        int scene;
        int language;
        std::vector<const char*> captions;  // groups 1 to 6, top to bottom
    };
    const std::vector<const char*> zh{"班次管理", "周期班次", "部门排班", "人员排班", "补签管理", "统计报表"};
    const std::vector<const char*> tw{"班次管理", "週期班次", "部門排班", "人員排班", "補籤管理", "統計報表"};
    const std::vector<const char*> en{"Shifts", "Cycle shifts", "Dept. schedules", "Staff schedules", "Re-sign", "Reports"};
    // Takes the list by value, so the shared captions stay as they are and the copy gets a new
    // third entry, index 2 for group 3.
    auto team = [](std::vector<const char*> v, const char* caption) {
        v[2] = caption;
        return v;
    };
    for (const Row& r : {Row{0, 0, zh}, Row{0, 1, tw}, Row{0, 2, en}, Row{1, 0, team(zh, "班组排班")},
                         Row{1, 1, team(tw, "班組排班")}, Row{1, 2, team(en, "Team schedules")}, Row{2, 0, zh},
                         Row{2, 2, en}, Row{4, 0, zh}}) {
        SCOPED_TRACE(testing::Message() << "scene " << r.scene << ", language " << r.language);
        // The language is a global and is set before the hub is built. It goes back to 0 at the
        // end of the test, because later tests would otherwise inherit the last row's value.
        texts::CurrentLanguage = r.language;
        TfrmCwControl1 hub(d.conn(), r.scene);
        // The numbers in the widget names do not follow the group numbers: group 1 is RzGroup4 and
        // group 5 is RzGroup1. This array is the mapping from top to bottom.
        const QPushButton* groups[] = {hub.RzGroup4, hub.RzGroup5, hub.RzGroup2, hub.RzGroup6, hub.RzGroup1, hub.RzGroup7};
        // The longer English captions stand behind fewer blanks, so that they fit the bar.
        const QString lead(r.language == 2 ? 8 : 13, QLatin1Char(' '));
        for (int i = 0; i < 6; ++i) EXPECT_EQ(groups[i]->text(), lead + QString::fromUtf8(r.captions[static_cast<std::size_t>(i)]));
        // The bar keeps its width in each language, so a caption has to fit by its leading blanks:
        // 8 for English, 13 for the two Chinese ones.
        EXPECT_EQ(hub.gbarModule->width(), 200);
    }
    texts::CurrentLanguage = 0;
}

TEST_P(Hub, NameChangesRebuildTheDepartmentTree) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    // Scene 1: project, unit and team tree.
    {
        d.exec("INSERT INTO FC_ProjectInfo (PI_Name) VALUES ('工程')");
        d.exec("INSERT INTO FC_ParticipatingUnits (PU_Name) VALUES ('North')");
        TfrmCwControl1 hub(d.conn(), 1);
        hub.Show_CW(3);
        Tfrmcwdepartment1* page = hub.departmentPage();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->TreeView1->topLevelItem(0)->childCount(), 1);
        // The database is changed behind the open page, so the tree can show the new names only
        // after a refresh.
        d.exec("UPDATE FC_ParticipatingUnits SET PU_Name = 'O''Neil' WHERE PU_Name = 'North'");
        d.exec("INSERT INTO FC_ParticipatingUnits (PU_Name) VALUES ('South')");
        for (app::PageRefresh what : {app::PageRefresh::Projects, app::PageRefresh::Teams}) {
            // The second unit has a different name for each refresh, South and then Süd. Without
            // this the Teams round would pass on the tree that the Projects round had built.
            d.exec("UPDATE FC_ParticipatingUnits SET PU_Name = ? WHERE PU_Name = 'South' OR PU_Name = 'Süd'",
                   {what == app::PageRefresh::Projects ? "South" : "Süd"});
            hub.refresh(what);
            // The top item is fetched anew after each refresh, since a rebuild may replace the
            // items and leave an older pointer dangling.
            QTreeWidgetItem* top = page->TreeView1->topLevelItem(0);
            ASSERT_EQ(top->childCount(), 2);
            EXPECT_EQ(top->child(0)->text(0), "O'Neil");
            EXPECT_EQ(top->child(1)->text(0), what == app::PageRefresh::Projects ? "South" : "Süd");
        }
    }
    // Other scenes: the departments.
    {
        const int top = d.addDepartment("总部", 1, 0);
        TfrmCwControl1 hub(d.conn(), 0);
        hub.Show_CW(3);
        Tfrmcwdepartment1* page = hub.departmentPage();
        ASSERT_NE(page, nullptr);
        // The departments hang below a root item, so the first one is child 0 of top-level item 0.
        EXPECT_EQ(page->TreeView1->topLevelItem(0)->child(0)->text(0), "总部");
        d.exec("UPDATE FC_OrganizationalStructure SET OS_Address1 = '北区一栋' WHERE OS_AutoId = ?", {top});
        hub.refresh(app::PageRefresh::Organisation);
        EXPECT_EQ(page->TreeView1->topLevelItem(0)->child(0)->text(0), "北区一栋");
        // Not open: nothing to rebuild, nothing touched.
        hub.Show_CW(1);
        // The department page went with the switch to group 1. The calls must cope with its
        // absence, and returning without a crash is the whole check.
        hub.refresh(app::PageRefresh::Organisation);
        hub.refresh(app::PageRefresh::Enterprises);
    }
}

TEST_P(Hub, SizeChangesReachOnlyOpenPages) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    TfrmCwControl1 hub(d.conn(), 2);
    hub.resize(1600, 900);
    // The hub has to be shown, because the width checks below need a real layout.
    hub.show();
    // Shifts: columns 2-11 shared out over a list wider than 1150 pixels.
    hub.Show_CW(1);
    TfrmCWShifts1* shifts = hub.shiftsPage();
    pump(40);
    ASSERT_GT(shifts->DBGridEh1->width(), 1150);
    // A width of 5 could not come from the formula, so a changed column proves that the relay did
    // its work. The hub merely starts the page's timer; the columns move when it fires, hence the
    // pump before the next check. A list 1400 wide gives (1400 - 80) / 10 = 132 for each of the
    // ten columns.
    shifts->DBGridEh1->setColumnWidth(2, 5);
    hub.refresh(app::PageRefresh::Layout);
    EXPECT_TRUE(shifts->Timer_MaxMin->isActive());
    pump(40);
    EXPECT_EQ(shifts->DBGridEh1->columnWidth(2), (shifts->DBGridEh1->width() - 80) / 10);
    // Department: the list panel and its two columns by the three panels' width.
    hub.Show_CW(3);
    Tfrmcwdepartment1* dept = hub.departmentPage();
    pump(40);
    dept->DBGridEh1->setColumnWidth(2, 5);
    hub.frmCwControlMaxMin();
    EXPECT_TRUE(dept->Timer_MaxMin->isActive());
    pump(40);
    const int total = dept->Panel_Tree->width() + dept->Panel_List->width() + dept->Panel_Calendar->width();
    // The list grows by half of what the total has above 1080: for 1400 it is 160 + 320 = 480,
    // with columns of (480 - 80) / 2 = 200. The fixed ends follow the same column rule, 320 giving
    // 120 and 680 giving 300.
    const int list = total < 1100 ? 320 : total <= 1700 ? (total - 1080) / 2 + 320 : 680;
    EXPECT_EQ(dept->Panel_List->width(), list);
    EXPECT_EQ(dept->DBGridEh1->columnWidth(2), total < 1100 ? 120 : total <= 1700 ? (list - 80) / 2 : 300);
    // Cycle page and placeholders: nothing to call.
    for (int g : {2, 4, 5}) {
        hub.Show_CW(g);
        hub.frmCwControlMaxMin();
    }
    // Report menu: only with one of its sign-in, daily or head-count pages open.
    hub.Show_CW(6);
    TfrmCWTotal1* menu = hub.reportMenu();
    ASSERT_NE(menu, nullptr);
    hub.frmCwControlMaxMin();  // tiles only: no page to reach
    struct Row {
        int tile;
        bool reached;
    };
    for (const Row& r : {Row{8, true}, Row{7, true}, Row{2, false}}) {
        SCOPED_TRACE(r.tile);
        hub.Show_CW(6);  // back to the tiles
        menu->ImageClick(r.tile);
        pump(40);
        // The cast gives null for a page of another type, so tile 2 counts as not reached and the
        // timer checks are skipped for it.
        auto* page = qobject_cast<reports::DepartmentDayPage*>(menu->embedded());
        EXPECT_EQ(page != nullptr, r.reached);
        hub.frmCwControlMaxMin();
        if (page) {
            EXPECT_TRUE(page->Timer_MaxMin->isActive());
        }
        // Back on the tiles the page is still the menu's: it is reached still.
        menu->RzPShow();
        // Lets the timer from the first relay run out. Without this wait the next check could pass
        // on that timer although the second relay had reached nothing.
        pump(40);
        hub.frmCwControlMaxMin();
        if (page) {
            EXPECT_TRUE(page->Timer_MaxMin->isActive());
        }
    }
}

TEST_P(Hub, ASwitchFromTheReportMenuLeavesNoReportPageToReach) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    for (const int tile : {7, 8}) {
        SCOPED_TRACE(tile);
        TfrmCwControl1 hub(d.conn(), 2);
        hub.Show_CW(6);
        hub.reportMenu()->ImageClick(tile);
        QPointer<QWidget> report = hub.reportMenu()->embedded();
        ASSERT_TRUE(report);
        // The open flags are kept outside the menu, tile 7 at index 6, and so outlast it. They
        // have to be cleared when the menu is freed, as the loop below checks for each of them.
        EXPECT_TRUE(reportPages().open[tile - 1]);
        hub.Show_CW(1);
        EXPECT_TRUE(report.isNull()) << "freed with the menu";
        EXPECT_EQ(hub.reportMenu(), nullptr);
        for (bool open : reportPages().open) EXPECT_FALSE(open);
        pump(40);
        // Both relays run after the report has been destroyed, so a pointer kept to it would be
        // used here. The size relay must end up at the shifts page.
        hub.frmCwControlMaxMin();
        hub.UpDatePName_CW();
        EXPECT_TRUE(hub.shiftsPage()->Timer_MaxMin->isActive());
    }
}

TEST_P(Hub, AFailedCreationShowsNothing) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    struct Row {
        const char* name;
        TfrmCwControl1::PageMaker maker;
    };
    // A null result and an exception have to end the same way, and the exception must not leave
    // Show_CW. The return type is written out because a body that just throws would be deduced as
    // void and would not convert.
    const Row rows[] = {{"null", [](QWidget*) -> QWidget* { return nullptr; }},
                        {"throws", [](QWidget*) -> QWidget* { throw std::runtime_error("no memory"); }}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TfrmCwControl1 hub(d.conn(), 2);
        // Replaces the maker of group 2 alone; groups 1 and 3 still build their usual pages before
        // and after the failure.
        hub.setPageMaker(2, r.maker);
        hub.Show_CW(1);
        QPointer<QWidget> before = hub.embeddedPage();
        hub.Show_CW(2);
        // The old page is gone before the new one is known to exist, so a failure leaves no page
        // at all. The sheet goes too, and the tag falls back to -1 so that it does not name a
        // group without a page.
        EXPECT_TRUE(before.isNull()) << "the old page went";
        EXPECT_EQ(hub.embeddedPage(), nullptr);
        EXPECT_EQ(hub.cxPageMain->count(), 0) << "no sheet either";
        EXPECT_EQ(hub.sheetTag(), -1);
        EXPECT_EQ(hub.shiftsPage(), nullptr);
        hub.frmCwControlMaxMin();
        hub.UpDatePName_CW();
        // The next click starts again with a new sheet.
        hub.Show_CW(3);
        EXPECT_STREQ(classOf(hub.embeddedPage()), "Tfrmcwdepartment1");
        EXPECT_EQ(hub.cxPageMain->count(), 1);
    }
}

TEST_P(Hub, ADepartmentPageFreedMidRunLetsTheRunEnd) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    // Forty departments with a year each make 40 * 365 = 14600 rows, enough work for the run to be
    // still going when its page is freed.
    constexpr int kDepartments = 40;
    for (int i = 0; i < kDepartments; ++i) d.addDepartment(QString("部门%1").arg(i, 2, 10, QChar('0')), 1, 0);
    d.addShift("早班", "A");
    d.addCycle("两日", "A;A");
    TfrmCwControl1 hub(d.conn(), 2);
    hub.resize(1400, 800);
    hub.Show_CW(3);
    QPointer<Tfrmcwdepartment1> page = hub.departmentPage();
    ASSERT_TRUE(page);
    page->TreeView1->setCurrentItem(page->TreeView1->topLevelItem(0));
    page->TreeView1Click();
    ASSERT_EQ(page->listed().size(), static_cast<std::size_t>(kDepartments));
    page->CheckBox14->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand, as the other handlers
    // here are.
    page->CheckBox14Click();
    const QDate today = QDate::currentDate();
    // The calendar is addressed by cell, so the day is first packed into a number, 1 June 2024
    // being 20240601, and then looked up in the month on view.
    page->Calendar->cellClick(attendance::cellOfKey(page->Calendar->view(),
                                                    today.year() * 10000 + today.month() * 100 + today.day()));
    page->Label10Click();
    page->TreeView3->setCurrentRow(0);
    page->DateEdit_Start->setDate(today);
    // Both ends are scheduled, so adding 364 days gives 365. Starting from the real current day
    // puts the end in the future, which the scheduled flag checked at the end requires.
    page->DateEdit_End->setDate(today.addDays(364));
    page->Button_CYClick();
    ASSERT_TRUE(page->running());
    // The counter does not belong to the page, so it can still be read once the page is gone; it
    // is the test's one way to follow the run from then on.
    EXPECT_EQ(attendance::runningPageJobs(), 1);
    // The operator goes to another group while the run is laying rows.
    hub.Show_CW(1);
    // The switch frees the page at once and does not wait for the run, so from here the job may
    // not touch the page or anything the page owns.
    EXPECT_TRUE(page.isNull());
    ASSERT_TRUE(waitFor([] { return attendance::runningPageJobs() == 0; }));
    pump(300);  // the run's end and its late signals find no page
    // The full number of rows shows that the run went to its end and was not cut short. The flags
    // and end days below show that the closing update of each department was made as well, without
    // the page's help.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkTime"), kDepartments * 365);
    const QString last = today.addDays(364).toString("yyyy-MM-dd");
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_OrganizationalStructure WHERE OS_IsWork = 1 AND OS_LastCWData = ?",
                      {last}),
              kDepartments);
    EXPECT_NE(hub.shiftsPage(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, Hub, testing::ValuesIn(schedule_test::kBackends),
                         [](const auto& info) { return schedule_test::backendName(info.param); });

}  // namespace
