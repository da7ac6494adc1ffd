// The re-sign page offscreen on SQLite and MariaDB: the sign list and the
// work-record list with their filters (first of the month, the clamp to
// yesterday, the kind boxes, a tree click), select-all, an export read
// back, the panel's boxes and shift, a pass through the page; and the hub:
// notifications reaching both new pages in scenes 0, 1 and 2, a switch
// away mid-pass and mid-job.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QImage>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include "attendance/MonthCalendar.h"
#include "attendance/SchedulePanels.h"
#include "attendance/TfrmCWSign1.h"
#include "attendance/TfrmCwControl1.h"
#include "attendance/Tfrmcwperson1.h"
#include "attendance/attendance.h"
#include "attendance/calendar.h"
#include "attendance/groups.h"
#include "attendance/tests/cut_cells.h"
#include "attendance/tests/engine_fixture.h"
#include "base/helpers.h"
#include "foundation/grid/tests/frozen_check.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"

namespace attendance_test {
namespace {

// Answers each message box with 1 and keeps its text as it came. The responder holds a pointer to
// this object, so the destructor removes it before the object is gone.
struct Boxes {
    QStringList texts;
    Boxes() {
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            texts << text;
            return 1;
        });
    }
    ~Boxes() { app::setMessageBoxResponder({}); }
    QString last() const { return texts.isEmpty() ? QString() : texts.back(); }
};

// Runs the event loop until done holds or the time is up. Passes and jobs report back through
// events, so a plain sleep would never see them finish. The last call of done decides the result,
// so work that ends right at the limit still counts.
template <typename Done>
bool waitFor(Done done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A day row as another page or the engine left it.
struct Day {
    const char* person;
    const char* dept;
    const char* shift;
    // The day as a yyyymmdd number, such as 20240308.
    int day;
    int late, early, absent, holiday;
};
// Writes the day row directly, without the engine. Code and name come from the person's id: a
// becomes Ka and 名a. The text date is cut from the number, so 20240308 gives 2024, 03 and 08 with
// leading zeros. A late row also gets state 2 and 12 minutes. The person must have been added
// before, because the id is looked up in the same statement.
void addDay(World& w, const Day& d) {
    w.exec("INSERT INTO FC_WorkRecord (Per_AutoID, WR_PerCodeID, WR_PersonID, WR_Pername, WR_Address1, WR_WorkName, "
           "WR_Time, WR_Stime, WR_DelayNum, WR_LeaveearlyNum, WR_NoWorkNum, WR_IsHolidayDay, WR_Select, WR_UOK1, "
           "WR_UNum1, WR_DelayMinute) VALUES ((SELECT Per_AutoId FROM FC_person WHERE Per_PersonId = ?), ?, ?, ?, ?, ?, "
           "?, ?, ?, ?, ?, ?, 0, ?, ?, ?)",
           {d.person, QString("K") + d.person, d.person, QString("名") + d.person, d.dept, d.shift, d.day,
            QString("%1-%2-%3").arg(d.day / 10000).arg(d.day / 100 % 100, 2, 10, QChar('0')).arg(d.day % 100, 2, 10, QChar('0')),
            d.late, d.early, d.absent, d.holiday, d.late ? 2 : 1, d.late ? 12 : 0, d.late ? 12 : 0});
}

class SignPage : public ::testing::TestWithParam<Backend> {};

TEST_P(SignPage, ListsAndTheirFilters) {
    World w(GetParam());
    // A database that could not be set up skips the test and does not fail it.
    if (!w.ok()) GTEST_SKIP();
    Boxes boxes;
    w.exec("INSERT INTO FC_OrganizationalStructure (OS_Address1, OS_Lev, OS_UpperID, OS_Mark) VALUES ('研发部', 1, 0, 1)");
    w.exec("INSERT INTO FC_OrganizationalStructure (OS_Address1, OS_Lev, OS_UpperID, OS_Mark) VALUES ('市场部', 1, 0, 1)");
    // The ids a, b and c sort before d and go to 研发部, the rest to 市场部.
    for (const char* p : {"a", "b", "c", "d", "e", "f"}) w.addPerson(p, QString(p) < "d" ? "研发部" : "市场部");
    // Each row stands for one filter case, seen from 10 March: a is late, b leaves early, c is
    // absent, d is late on a holiday, e has nothing to report, and f lies on the day itself. f's
    // row names 研发部 although the person belongs to 市场部, which matters for the tree click below.
    const Day days[] = {{"a", "研发部", "DAY", 20240308, 1, 0, 0, 0}, {"b", "研发部", "DAY", 20240309, 0, 1, 0, 0},
                        {"c", "研发部", "DAY", 20240309, 0, 0, 1, 0}, {"d", "市场部", "DAY", 20240309, 1, 0, 0, 1},
                        {"e", "市场部", "DAY", 20240309, 0, 0, 0, 0}, {"f", "研发部", "DAY", 20240310, 1, 0, 0, 0}};
    for (const Day& d : days) addDay(w, d);
    // Sign rows: a re-sign and a terminal punch.
    w.exec("INSERT INTO FC_SupplementarySign (SS_PerName, SS_PerCode, SS_Address, SS_Datetime, SS_DatetimeInt, SS_Type, "
           "SS_IsSignInt, SS_Mode, SS_Note, SS_Check) VALUES ('名a', 'Ka', '研发部', '2024-03-08 08:00:00', ?, '签到', 1, "
           "'外勤', '=cmd', 0)",
           {app::LocalToStoredSeconds(QDateTime(QDate(2024, 3, 8), QTime(8, 0)))});
    // SS_IsSignInt is 0 for the terminal punch, so the sign list must leave this row out.
    w.exec("INSERT INTO FC_SupplementarySign (SS_PerName, SS_PerCode, SS_Address, SS_Datetime, SS_DatetimeInt, SS_Type, "
           "SS_IsSignInt, SS_Check) VALUES ('名b', 'Kb', '研发部', '2024-03-08 08:01:00', ?, '签到', 0, 0)",
           {app::LocalToStoredSeconds(QDateTime(QDate(2024, 3, 8), QTime(8, 1)))});

    // The default range is valid on every day of the month: on the 1st it
    // starts with the month of yesterday; the list opens without a message.
    for (const QDate today : {QDate(2024, 3, 1), QDate(2024, 3, 2), QDate(2024, 1, 1), QDate(2024, 3, 31)}) {
        SCOPED_TRACE(today.toString("yyyy-MM-dd").toStdString());
        boxes.texts.clear();
        // The page takes its current time as an argument, which lets the test stand on any day.
        TfrmCWSign1 page(w.conn(), 2, nullptr, QDateTime(today, QTime(10, 0)));
        for (bool overtime : {false, true}) {
            overtime ? page.RzBitBtn4Click() : page.RzBitBtn9Click();
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.last().toStdString();
            EXPECT_TRUE(page.Records->model().open);
            const QDate yesterday = today.addDays(-1);
            // The start follows yesterday's month, not today's. On 1 March 2024 yesterday is 29
            // February and the range starts on 1 February; on 1 January 2024 it starts on 1
            // December 2023.
            EXPECT_EQ(page.Records->RzDTP_Start->date(), QDate(yesterday.year(), yesterday.month(), 1));
        }
    }
    TfrmCWSign1 page(w.conn(), 2, nullptr, QDateTime(QDate(2024, 3, 10), QTime(10, 0)));
    page.resize(1280, 760);
    // The sign list: re-signs only; the export cell stays inert.
    page.RzBBtn_Select1Click();
    EXPECT_EQ(page.Signs->bar().count, 1);
    // Nothing is marked yet, so the export asks for a selection and writes no file.
    page.Signs->RzBmpButton4Click();
    EXPECT_EQ(boxes.last(), "请先选择需要导出的人员信息！");
    const QString file = QString::fromStdString((w.folder().path() / "signs").string());
    // Takes the place of the file dialog. The lambda refers to a local variable, so it is removed
    // right after the export. The path is returned without an ending, and the export adds .csv.
    reports::setFileChooser([&](QWidget*, const QString& suggested) {
        EXPECT_TRUE(suggested.startsWith("补签记录20")) << suggested.toStdString();
        return file;
    });
    // A click in the first row marks it for the export. The mark is stored in SS_Check, and the
    // counts further down rely on it.
    page.Signs->DBGridEh2MouseUp(0, 3);
    page.Signs->RzBmpButton4Click();
    reports::setFileChooser({});
    QFile f(file + ".csv");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file begins with a UTF-8 byte order mark, and each field is quoted. The note =cmd gets
    // an apostrophe in front, so a spreadsheet shows it as text and does not run it as a formula.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QString::fromUtf8("\xEF\xBB\xBF") +
                  "\"人员姓名\",\"人员编号\",\"企业名称\",\"补签时间\",\"补签类型\",\"补签原因\",\"详细原因\"\r\n"
                  "\"名a\",\"Ka\",\"研发部\",\"2024-03-08 08:00:00\",\"签到\",\"外勤\",\"'=cmd\"\r\n");
    EXPECT_TRUE(boxes.last().startsWith("数据成功导出至：")) << boxes.last().toStdString();

    // The work-record list by kind: never today, never a holiday in attendance mode.
    struct Row {
        const char* name;
        bool overtime;
        int kind;
        int listed;
    };
    // The counts follow from the day rows. Attendance mode lists a, b and c: d is a holiday, e has
    // no fault and f is today. Overtime mode lists a to e; the working-day kind drops d and the
    // holiday kind keeps d alone.
    const Row rows[] = {{"全部", false, 0, 3}, {"迟到", false, 1, 1}, {"早退", false, 2, 1}, {"缺勤", false, 3, 1},
                        {"所有加班", true, 0, 5}, {"工作日加班", true, 1, 4}, {"节假日加班", true, 2, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.overtime) page.RzBitBtn4Click();
        else page.RzBitBtn9Click();
        EXPECT_TRUE(page.recordsShown());
        // isHidden tells the state of the box itself. isVisible would be false for both boxes,
        // since the page has not been shown yet.
        EXPECT_EQ(page.Edit_Select3->isHidden(), r.overtime);
        (r.overtime ? page.Edit_Select4 : page.Edit_Select3)->setCurrentIndex(r.kind);
        page.RzBBtn_Select2Click();
        EXPECT_EQ(page.Records->bar().count, r.listed);
    }
    EXPECT_EQ(page.RCK3->text(), "加班补签");
    // Shown, the list leaves the tree in sight and has its OK and cancel in its paging bar.
    page.show();
    // A page just shown may take more than one round of events to lay out.
    const auto treeEnd = [&] {
        return page.Signs->TreeView1->mapTo(page.Signs, QPoint(page.Signs->TreeView1->width(), 0)).x();
    };
    QElapsedTimer laidOut;
    laidOut.start();
    do QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    while (page.Records->x() < treeEnd() && laidOut.elapsed() < 5000);
    EXPECT_GE(page.Records->x(), treeEnd());
    for (QPushButton* b : {page.RzBBtn_OK1, page.RzBBtn_Exit1}) {
        EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(page.Records->isAncestorOf(b));
        const QWidget* count = page.Records->Label_RecordT1;
        // Both rectangles are brought into the coordinates of the list. The button must overlap
        // the count in height and start to the right of it, which means the same bar.
        const QRect at(b->mapTo(page.Records, QPoint(0, 0)), b->size());
        const QRect row(count->mapTo(page.Records, QPoint(0, 0)), count->size());
        EXPECT_TRUE(at.top() < row.bottom() && at.bottom() > row.top() && at.left() > row.right())
            << "beside the count: " << at.x() << "," << at.y() << " count at " << row.x() << "," << row.y();
    }
    // A name that matches nobody: nothing, every paging button off.
    page.RzBitBtn9Click();
    // Sets a name condition that matches no row. The tree click below must drop it, or its count
    // would stay at 0.
    page.Records->Edit_Select2->setText("nobody");
    page.RzBBtn_Select2Click();
    EXPECT_EQ(page.Records->Label_RecordT1->text(), "共0条");
    EXPECT_EQ(page.Records->Label_PageTNum1->text(), "共0页");
    for (QPushButton* b : {page.Records->RzBBtn_First1, page.Records->RzBBtn_UP1, page.Records->RzBBtn_Next1,
                           page.Records->RzBBtn_Last1})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(page.Records->DBGridEh2->isEnabled());
    // A tree click drops the name, kind and holiday conditions and the clamp.
    for (QTreeWidgetItemIterator it(page.Signs->TreeView1); *it; ++it)
        if ((*it)->text(0) == "研发部") page.Signs->TreeView1->setCurrentItem(*it);
    page.TreeView1Click();
    // The range no longer ends at yesterday, so f comes in with the three from before. d and e
    // belong to 市场部.
    EXPECT_EQ(page.Records->bar().count, 4) << "a, b, c and today's f";
    // Select-all marks every row of the filter and leaves the sign list alone.
    page.Records->RzBmpBtn_AllCheckClick();
    EXPECT_EQ(attendance::CountSelectedWorkRecords(w.conn()), 4);
    // The one mark is left from the click before the export; selecting all day rows must not touch
    // the other table.
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_SupplementarySign WHERE SS_Check <> 0"), 1);
    // "取 消" hides the list; a tree click then filters the sign list.
    page.RzBBtn_Exit1Click();
    EXPECT_FALSE(page.recordsShown());
    page.TreeView1Click();
    EXPECT_EQ(page.Signs->bar().count, 1);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_SupplementarySign WHERE SS_Check <> 0"), 0) << "a list load clears its marks";
}

TEST_P(SignPage, TheDayListKeepsItsMarkColumnInSightScrolledRight) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    Boxes boxes;
    w.exec("INSERT INTO FC_OrganizationalStructure (OS_Address1, OS_Lev, OS_UpperID, OS_Mark) VALUES ('研发部', 1, 0, 1)");
    for (const char* p : {"a", "b"}) {
        w.addPerson(p, "研发部");
        addDay(w, {p, "研发部", "DAY", 20240308, 1, 0, 0, 0});
    }
    TfrmCWSign1 page(w.conn(), 2, nullptr, QDateTime(QDate(2024, 3, 10), QTime(10, 0)));
    // Narrow enough that the list has to scroll sideways.
    page.resize(700, 700);
    page.show();
    page.RzBitBtn9Click();
    ASSERT_EQ(page.Records->model().rowCount(), 2);
    QTableView* grid = page.Records->DBGridEh2;
    QTableView* part = frozen_check::scrolledRight(grid, 1);
    ASSERT_NE(part, nullptr);
    // The click goes to the part of the grid that stays in place. It must reach the same row in
    // the model and in the table.
    frozen_check::clickFrozen(grid, part, 0, 0);
    EXPECT_TRUE(page.Records->model().marks[0]);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_Select <> 0"), 1);
}

// No cell of the two lists is cut: the re-sign time, the day and a long team
// name whole, in Chinese and English, with the page at its narrowest and wide.
TEST_P(SignPage, NoCellIsCut) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    Boxes boxes;
    const QString team = "第一工程项目部钢筋班组";
    w.exec("INSERT INTO FC_OrganizationalStructure (OS_Address1, OS_Lev, OS_UpperID, OS_Mark) VALUES (?, 1, 0, 1)", {team});
    w.addPerson("a", team);
    addDay(w, {"a", "", "DAY", 20261219, 1, 0, 0, 0});
    // addDay takes a plain C string, so the long team name is written afterwards.
    w.exec("UPDATE FC_WorkRecord SET WR_Address1 = ?", {team});
    w.exec("INSERT INTO FC_SupplementarySign (SS_PerName, SS_PerCode, SS_Address, SS_Datetime, SS_DatetimeInt, SS_Type, "
           "SS_IsSignInt, SS_Mode, SS_Note, SS_Check) VALUES ('名a', 'Ka', ?, '2026-12-20 18:00:00', ?, '签到', 1, "
           "'外勤', '', 0)",
           {team, app::LocalToStoredSeconds(QDateTime(QDate(2026, 12, 20), QTime(18, 0)))});
    for (int language : {0, 2}) {
        for (int width : {1000, 1280, 1600}) {
            SCOPED_TRACE(std::to_string(language) + " " + std::to_string(width));
            // Set before the page is built, so that headings and cells come in this language from
            // the start.
            texts::CurrentLanguage = language;
            TfrmCWSign1 page(w.conn(), 2, nullptr, QDateTime(QDate(2026, 12, 21), QTime(10, 0)));
            page.resize(width, 760);
            page.show();
            QCoreApplication::processEvents();
            page.RzBBtn_Select1Click();
            // The layout timer's handler is called directly, so the widths are settled before the
            // cells are measured.
            page.Timer_MaxMinTimer();
            // An empty list has no cut cell either, so the row must be there for the next check to
            // mean anything.
            ASSERT_EQ(page.Signs->model().rowCount(), 1);
            EXPECT_EQ(cutCells(*page.Signs->DBGridEh2).join(" | ").toStdString(), "");
            page.RzBitBtn9Click();
            QCoreApplication::processEvents();
            page.Timer_MaxMinTimer();
            ASSERT_EQ(page.Records->model().rowCount(), 1);
            EXPECT_EQ(cutCells(*page.Records->DBGridEh2).join(" | ").toStdString(), "");
        }
    }
    texts::CurrentLanguage = 0;
}

// The type lists of the work-record list draw their highlighted item with
// its text: the item's box holds pixels of two clearly different colours.
TEST_P(SignPage, TheTypeListsShowTheirHighlightedItem) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    Boxes boxes;
    TfrmCWSign1 page(w.conn(), 2, nullptr, QDateTime(QDate(2024, 3, 10), QTime(10, 0)));
    page.resize(1280, 760);
    page.show();
    for (bool overtime : {false, true}) {
        SCOPED_TRACE(overtime ? "overtime" : "attendance");
        overtime ? page.RzBitBtn4Click() : page.RzBitBtn9Click();
        QComboBox* box = overtime ? page.Edit_Select4 : page.Edit_Select3;
        box->showPopup();
        QAbstractItemView* view = box->view();
        const QModelIndex item = view->model()->index(1, 0);
        // The item is made current and selected, so it is drawn in the highlight colours whatever
        // the mouse does.
        view->setCurrentIndex(item);
        view->selectionModel()->select(item, QItemSelectionModel::ClearAndSelect);
        const QRect r = view->visualRect(item);
        ASSERT_FALSE(r.isEmpty());
        const QImage shot = view->viewport()->grab(r).toImage();
        // Pixels far from the item's fill (its most common colour) are text.
        std::array<int, 256> grays{};
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) ++grays[qGray(shot.pixel(x, y))];
        const int fill = int(std::max_element(grays.begin(), grays.end()) - grays.begin());
        int text = 0;
        // Only values more than 100 steps away from the fill count as text, which leaves out
        // slight shades of the background. More than 10 such pixels must be found.
        for (int g = 0; g < 256; ++g)
            if (std::abs(g - fill) > 100) text += grays[g];
        EXPECT_GT(text, 10) << "the highlighted item is an empty box";
        box->hidePopup();
    }
}

TEST_P(SignPage, PanelBoxesShiftAndAPass) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    Boxes boxes;
    for (const char* s : {"DAY", "THREE", "FLEX"}) w.addShift(shift(s));
    w.addDevice("10.0.0.1", "", 1);
    for (const char* p : {"a", "b", "c"}) w.addPerson(p, "研发部");
    // The whole team gets DAY, then b and c are given shifts of their own for the same day.
    w.schedule("@研发部 2024-03-04 DAY;b 2024-03-04 THREE;c 2024-03-04 FLEX");
    ASSERT_EQ(w.replay("a 2024-03-04 08:20:00;a 2024-03-04 17:00:00;b 2024-03-04 08:20:00;c 2024-03-04 09:00:00"), 0);
    ASSERT_TRUE(attendance::InitFC_CheckWork(w.conn()));
    TfrmCWSign1 page(w.conn(), 2, nullptr, QDateTime(QDate(2024, 3, 10), QTime(10, 0)));
    page.resize(1280, 760);
    // No list has been loaded yet, so the page asks for a query first. With a list but no mark it
    // asks for persons, as the next step shows.
    page.RzBBtn_OK1Click();
    EXPECT_EQ(boxes.last(), "请先查询需要排班的人员信息");
    page.RzBitBtn4Click();  // overtime mode: every row of the range
    ASSERT_EQ(page.Records->bar().count, 3);
    page.RzBBtn_OK1Click();
    EXPECT_EQ(boxes.last(), "请先选择人员");

    // Finds the row by the person's name and clicks it, so the test does not depend on the order
    // of the list.
    auto mark = [&](const QString& person) {
        for (int r = 0; r < page.Records->model().rowCount(); ++r)
            if (page.Records->model().rows[static_cast<std::size_t>(r)][3] == "名" + person)
                page.Records->DBGridEh2MouseUp(r, 3);
    };
    // Writes the boxes as one string, sign-in before the slash and sign-out after it, one sign for
    // each period. A capital is a ticked box, a small letter an unticked one, and a dash a
    // disabled one.
    auto ticks = [&] {
        QString s;
        for (std::size_t p = 0; p < 3; ++p)
            s += page.RCK_In[p]->isEnabled() ? (page.RCK_In[p]->isChecked() ? 'I' : 'i') : '-';
        s += '/';
        for (std::size_t p = 0; p < 3; ++p)
            s += page.RCK_Out[p]->isEnabled() ? (page.RCK_Out[p]->isChecked() ? 'O' : 'o') : '-';
        return s;
    };
    // Rows of a one-period and a three-period shift: the three-period one shows.
    mark("a");
    mark("b");
    page.RzBBtn_OK1Click();
    ASSERT_TRUE(page.panelShown());
    EXPECT_EQ(page.panelShift(), "THREE");
    EXPECT_FALSE(page.Column[1]->isHidden());
    EXPECT_FALSE(page.Column[2]->isHidden());
    EXPECT_EQ(page.DT_CW_StartTime[2]->time(), QTime(16, 0));
    EXPECT_EQ(ticks(), "III/OOO") << "overtime mode stands at 全部";
    EXPECT_TRUE(page.RCK1->isChecked() && page.RCK2->isChecked() && page.RCK3->isChecked());
    // Unticking RCK3 leaves each side as its own kind box says.
    page.RCK2->setChecked(false);
    EXPECT_EQ(ticks(), "III/OOO") << "RCK3 still ticked";
    page.RCK3->setChecked(false);
    // RCK1 is still ticked and keeps the sign-in side. RCK2 was cleared earlier, but that shows
    // only now that RCK3 no longer holds both sides.
    EXPECT_EQ(ticks(), "III/ooo");
    page.RzBBtn_Exit2Click();

    // Attendance mode, "迟到": the sign-in boxes only.
    page.RzBitBtn9Click();
    page.Edit_Select3->setCurrentIndex(1);
    page.RzBBtn_Select2Click();
    // a and b both came at 08:20 and are late. c came at 09:00 on the flexible shift and is not.
    ASSERT_EQ(page.Records->bar().count, 2);
    mark("a");
    page.RCK2->setChecked(false);
    page.RCK3->setChecked(false);
    page.RzBBtn_OK1Click();
    EXPECT_EQ(page.panelShift(), "DAY");
    EXPECT_TRUE(page.Column[1]->isHidden());
    // In this kind the sign-out boxes are disabled. The sign-in boxes of the hidden columns are
    // ticked like the one in sight.
    EXPECT_EQ(ticks(), "III/---");
    // A flexible shift: one column, 08:00 to 19:00.
    page.RzBBtn_Exit2Click();
    page.RzBitBtn4Click();
    mark("c");
    page.RzBBtn_OK1Click();
    EXPECT_EQ(page.panelShift(), "FLEX");
    EXPECT_TRUE(page.Column[1]->isHidden());
    EXPECT_EQ(page.DT_CW_StartTime[0]->time(), QTime(8, 0));
    EXPECT_EQ(page.DT_CW_EndTime[0]->time(), QTime(19, 0));
    page.RzBBtn_Exit2Click();

    // The pass through the page: a's late morning, the reason as stored.
    page.RzBitBtn9Click();
    page.Edit_Select3->setCurrentIndex(1);
    page.RzBBtn_Select2Click();
    mark("a");
    page.RzBBtn_OK1Click();
    // The chosen index is stored as WR_CheckTypeNum, and its text 调休 as WR_CheckType.
    page.RzCBox_Reason[0]->setCurrentIndex(3);
    page.Memo[0]->setText("换班");
    QString message;
    // Connected before the start, so that the end of the pass cannot be missed.
    QObject::connect(&page, &TfrmCWSign1::passFinished, [&](const QString& m) { message = m; });
    // Marks cleared after the panel opened: nothing starts.
    w.exec("UPDATE FC_WorkRecord SET WR_Select = 0");
    page.RzBBtn_OK2Click();
    EXPECT_EQ(boxes.last(), "请先选择人员");
    EXPECT_FALSE(attendance::ResignPass::busy());
    // Puts the mark back by hand. The value of a set flag differs between the databases, so
    // flagValue supplies it.
    w.exec("UPDATE FC_WorkRecord SET WR_Select = ? WHERE WR_PersonID = 'a'", {db::flagValue(w.conn().engine(), true)});
    page.RzBBtn_OK2Click();
    ASSERT_TRUE(waitFor([&] { return !message.isEmpty(); }));
    EXPECT_EQ(message, "补签操作完成");
    EXPECT_EQ(boxes.last(), "补签操作完成");
    EXPECT_FALSE(page.panelShown());
    // The late count is 0, and the first period's time is the shift's start 08:00, not the punch
    // at 08:20.
    expectRow(w.dayRow("a", "2024-03-04"),
              "WR_DelayNum=0 WR_UOK1=1 WR_UTime1=2024-03-04_08:00:00 WR_CheckType=调休 WR_CheckTypeNum=3 WR_CheckNote=换班",
              "a");
    // The list is queried again: a is no longer late, and no mark is left.
    ASSERT_TRUE(waitFor([&] { return page.Records->bar().count == 1; }, 3000));
    EXPECT_EQ(attendance::CountSelectedWorkRecords(w.conn()), 0);
    page.RzBBtn_Exit1Click();
    page.RzBBtn_Select1Click();
    // No re-sign was planted in this test, so the single row comes from the pass.
    EXPECT_EQ(page.Signs->bar().count, 1);
}

// ---------------------------------------------------------------------------
// The hub with the two pages.

class HubPages : public ::testing::TestWithParam<Backend> {};

TEST_P(HubPages, NotificationsReachBothPagesInEveryScene) {
    for (const int scene : {0, 1, 2}) {
        SCOPED_TRACE(scene);
        World w(GetParam());
        if (!w.ok()) GTEST_SKIP();
        Boxes boxes;
        if (scene == 1) w.exec("INSERT INTO FC_ProjectInfo (PI_Name) VALUES ('工程')");
        TfrmCwControl1 hub(w.conn(), scene);
        auto added = [&](QTreeWidget* tree, const QString& name) {
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->text(0) == name) return true;
            return false;
        };
        // Scene 1 keeps its units in a table of its own; scenes 0 and 2 share the other one. The
        // new unit must go where the tree of this scene reads.
        auto addUnit = [&](const QString& name) {
            if (scene == 1) w.exec("INSERT INTO FC_ParticipatingUnits (PU_Name) VALUES (?)", {name});
            else w.exec("INSERT INTO FC_OrganizationalStructure (OS_Address1, OS_Lev, OS_UpperID, OS_Mark) VALUES (?, 1, 0, 1)",
                        {name});
        };
        hub.Show_CW(4);
        ASSERT_NE(hub.personPage(), nullptr);
        // Names of this scene's own (worlds of one MariaDB database share the unit tables).
        const QString unit = QString("新单位%1").arg(scene), other = QString("另一单位%1").arg(scene);
        addUnit(unit);
        // The page does not see the new unit by itself. This check before the notification proves
        // that UpDatePName_CW is what brings it in.
        EXPECT_FALSE(added(hub.personPage()->TreeView1, unit));
        hub.UpDatePName_CW();
        EXPECT_TRUE(added(hub.personPage()->TreeView1, unit));
        hub.frmCwControlMaxMin();
        // The hub passes a size change on by starting the page's layout timer, so a running timer
        // shows that the call arrived.
        EXPECT_TRUE(hub.personPage()->Timer_MaxMin->isActive());
        hub.Show_CW(5);
        ASSERT_NE(hub.signPage(), nullptr);
        // Showing one page frees the other, so a pointer to the old page must not be used after
        // Show_CW.
        EXPECT_EQ(hub.personPage(), nullptr);
        addUnit(other);
        hub.UpDatePName_CW();
        EXPECT_TRUE(added(hub.signPage()->Signs->TreeView1, other));
        hub.frmCwControlMaxMin();
        EXPECT_TRUE(hub.signPage()->Timer_MaxMin->isActive());
    }
}

TEST_P(HubPages, ASwitchMidPassOrMidJobLetsTheWorkEnd) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    Boxes boxes;
    w.addShift(shift("DAY"));
    w.addDevice("10.0.0.1", "", 1);
    std::string passes;
    // Sixty late persons keep the pass running long enough for the page switch to fall in the
    // middle of it.
    for (int i = 0; i < 60; ++i) {
        w.addPerson(QString("p%1").arg(i), "研发部");
        passes += QString("p%1 2024-03-04 08:30:00;p%1 2024-03-04 17:00:00;").arg(i).toStdString();
    }
    w.schedule("@研发部 2024-03-04 DAY");
    ASSERT_EQ(w.replay(passes), 0);
    ASSERT_TRUE(attendance::InitFC_CheckWork(w.conn()));
    w.exec("INSERT INTO FC_Cycle (CY_Name, CY_Work) VALUES ('C', 'DAY;DAY;R')");
    TfrmCwControl1 hub(w.conn(), 2);

    // The pass: 60 rows at 5 ms each, the page freed at once.
    hub.Show_CW(5);
    TfrmCWSign1* sign = hub.signPage();
    ASSERT_NE(sign, nullptr);
    sign->RzBitBtn9Click();
    // The default range depends on today's date, so the test sets March 2024, where its rows lie.
    sign->Records->RzDTP_Start->setDate(QDate(2024, 3, 1));
    sign->Records->RzDTP_End->setDate(QDate(2024, 3, 31));
    sign->Records->RzBBtn_Select2Click();
    ASSERT_EQ(sign->Records->bar().count, 60);
    sign->Records->RzBmpBtn_AllCheckClick();
    sign->RzBBtn_OK1Click();
    sign->RzBBtn_OK2Click();
    EXPECT_TRUE(attendance::ResignPass::busy());
    hub.Show_CW(1);
    EXPECT_EQ(hub.signPage(), nullptr);
    // Both conditions are needed, as the pass and the page jobs are counted separately. They have
    // to end without the page that started them.
    ASSERT_TRUE(waitFor([] { return !attendance::ResignPass::busy() && attendance::runningPageJobs() == 0; }));
    // All 60 rows are corrected, which shows that the switch neither stopped the pass nor lost a
    // row.
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_DelayNum = 0 AND WR_UOK1 = 1"), 60);

    // The cycle job: 60 persons over a year, the page freed at once.
    hub.Show_CW(4);
    Tfrmcwperson1* person = hub.personPage();
    ASSERT_NE(person, nullptr);
    person->RzBitBtn9Click();
    w.exec("UPDATE FC_person SET Per_Check = ?", {db::flagValue(w.conn().engine(), true)});
    const QDate today = QDate::currentDate();
    // The calendar is clicked by cell, and cellOfKey finds the cell for today from its yyyymmdd
    // number.
    person->Calendar->cellClick(attendance::cellOfKey(person->Calendar->view(),
                                                      today.year() * 10000 + today.month() * 100 + today.day()));
    person->Label10Click();
    person->Panels->TreeView3->setCurrentRow(0);
    person->Panels->DateEdit_Start->setDate(today);
    // Both ends count, so 364 days after today makes 365 days, and 60 persons give 60 * 365 =
    // 21900 schedule rows.
    person->Panels->DateEdit_End->setDate(today.addDays(364));
    person->Button_CYClick();
    EXPECT_TRUE(person->running());
    hub.Show_CW(2);
    EXPECT_EQ(hub.personPage(), nullptr);
    ASSERT_TRUE(waitFor([] { return attendance::runningPageJobs() == 0; }, 120000));
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_WorkTime WHERE WT_TypeNum = 2"), 60 * 365);
    // The person rows must be finished too: each carries the last day of the range as its end
    // date.
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_person WHERE Per_IsCW = 1 AND Per_EndTime = ?",
                      {today.addDays(364).toString("yyyy-MM-dd")}),
              60);
}

INSTANTIATE_TEST_SUITE_P(Engines, SignPage, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const ::testing::TestParamInfo<Backend>& i) { return backendName(i.param); });
INSTANTIATE_TEST_SUITE_P(Engines, HubPages, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const ::testing::TestParamInfo<Backend>& i) { return backendName(i.param); });

}  // namespace
}  // namespace attendance_test
