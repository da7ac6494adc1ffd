// The report pages of the second row of tiles offscreen on SQLite and
// MariaDB: the sign-in detail filters and widths, the per-person totals, the
// three monthly sheets and the department monthly report with their runs on
// a worker thread (refused second runs, a page freed mid-run, refused rows,
// page sizes after a run), CSV read back; their frozen first columns
// scrolled right and the marks clicked there; pictures of every page.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "attendance/groups.h"
#include "attendance/reports/MonthSheetPage.h"
#include "attendance/reports/TfrmCWInOut1.h"
#include "attendance/reports/TfrmCWPerTotal1.h"
#include "attendance/reports/TfrmCWTotal1.h"
#include "attendance/reports/TfrmCWdepartmentMonth1.h"
#include "attendance/reports/tests/report_kit.h"
#include "attendance/reports/tests/report_rows.h"
#include "base/helpers.h"
#include "foundation/grid/tests/frozen_check.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"

using namespace reports;
using reports_test::PersonDay;
using schedule_test::Backend;

namespace {

using reports_test::Boxes;
using reports_test::Chooser;
using reports_test::Language;

// Runs the event loop until `done` holds (at most `ms`).
template <typename F>
bool pumpUntil(F done, int ms = 15000) {
    // A monotonic timer, so a change of the system clock cannot shorten or stretch the limit.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // The limit is tested after `done`, so a condition that already holds succeeds without a
        // single turn of the event loop.
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents called outside a running event loop leaves deleteLater() requests pending.
        // Sending them by hand lets objects that end that way really go while the test waits.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Starts what `go` starts and waits until the page has shown page 1.
template <typename Go>
bool runAndShow(ScratchPage& p, Go go) {
    // The spy must exist before `go` runs, because a page may emit `shown` within the call itself.
    QSignalSpy shown(&p, &ScratchPage::shown);
    go();
    // wait() looks for a further emission, so a signal that already came has to be taken from the
    // count; otherwise a finished run would sit out the full minute and fail.
    return shown.count() > 0 || shown.wait(60000);
}

// Reads the model's stored values for the rows of the page now shown, not the text as painted. `c`
// counts the mark column as 0, so the first data column is 1.
QStringList column(ReportPage& p, int c) {
    QStringList out;
    for (const auto& r : p.model().rows) out << r[static_cast<std::size_t>(c)];
    return out;
}

// The first three bytes, the length of a UTF-8 byte order mark, are cut off so that a test can
// compare from the first title on. A file that cannot be opened gives an empty string, which fails
// the content checks that follow.
QString readCsv(const QString& f) {
    QFile file(f);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().mid(3)) : QString();
}

// The backend's name is part of the file name, so the run on one engine does not overwrite the
// pictures of the other.
QString screenshot(const char* name, Backend b) {
    const QString out = QString(VQ_SCREENSHOT_DIR);
    QDir().mkpath(out);
    return out + "/" + name + "_" + QString::fromStdString(schedule_test::backendName(b)) + ".png";
}

// A fixed clock handed to the pages. It makes their default range predictable: 1 to 31 January
// 2025.
const QDateTime kNow(QDate(2025, 1, 31), QTime(18, 0));

// Makes the tree node shown as `text` the current one.
void selectNode(ReportPage& p, const QString& text) {
    // The search is recursive because the department nodes lie below the project node.
    const QList<QTreeWidgetItem*> found = p.TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    // A failed ASSERT leaves just this helper; the calling test goes on with the old current node.
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    // This merely moves the selection. The tests call TreeView1Click themselves to start what a
    // click does.
    p.TreeView1->setCurrentItem(found.first());
}

// The parameter is the database engine, so each TEST_P below runs once per backend.
class SheetPages : public testing::TestWithParam<Backend> {};

// ---------------------------------------------------------------------------
// Sign-in detail

void addPunch(schedule_test::Db& d, const QString& name, const QString& code, const QString& address,
              const QString& kind, const QDateTime& at, int flag) {
    // The moment is stored as text and as the integer from LocalToStoredSeconds. The flag is
    // stored as a number and as a word, and a flag of 2 gets the same word as 0, which lets the
    // test tell a filter on the number from one on the word.
    d.exec("INSERT INTO FC_SupplementarySign (SS_PerName, SS_PerCode, SS_Address, SS_Type, SS_CWname, SS_CWTime, "
           "SS_Datetime, SS_DatetimeInt, SS_IsSignInt, SS_IsSign, SS_Check) VALUES (?, ?, ?, ?, 'DAY', ?, ?, ?, ?, ?, 0)",
           {name, code, address, kind, at.date().toString("yyyy-MM-dd"), at.toString("yyyy-MM-dd hh:mm:ss"),
            app::LocalToStoredSeconds(at), flag, flag == 1 ? QString("补签") : QString("正常")});
}

TEST_P(SheetPages, SignInDetail) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    d.addDepartment("一号楼", 1, 0);
    d.addDepartment("二号楼", 1, 0);
    const QDate day(2025, 1, 10);
    // The first two punches sit on the first and last second of 10 January and must both count as
    // that day.
    addPunch(d, "张三", "A12", "一号楼", "签到", QDateTime(day, QTime(0, 0, 0)), 0);
    addPunch(d, "李四", "B1", "二号楼", "签退", QDateTime(day, QTime(23, 59, 59)), 1);
    // One second after the day ends, so a range of 10 January alone must leave this row out. Its
    // flag 2 fits neither choice of the sign list, and its name holds the "12" that 张三 has in the
    // code instead.
    addPunch(d, "王12", "C3", "一号楼", "签到", QDateTime(day.addDays(1), QTime(0, 0, 0)), 2);
    addPunch(d, "赵六", "D4", "二号楼", "签到", QDateTime(day, QTime(12, 0, 0)), 0);
    addPunch(d, "钱七", "E5", "二号楼", "签退", QDateTime(day, QTime(12, 0, 0)), 1);  // same time, later key
    {
        // Before any query a page size change lists the whole table.
        TfrmCWInOut1 p(d.conn(), 0, nullptr, kNow);
        EXPECT_EQ(p.RzDTP_Start->date(), QDate(2025, 1, 1));
        EXPECT_EQ(p.RzDTP_End->date(), QDate(2025, 1, 31));
        EXPECT_FALSE(p.model().open);
        // With no query made there is no filter to keep, so all five rows come, the one flagged 2
        // included.
        p.RzCBox_PageNum1Change();
        EXPECT_EQ(p.model().rowCount(), 5);
    }
    TfrmCWInOut1 p(d.conn(), 0, nullptr, kNow);
    EXPECT_EQ(p.model().headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "楼栋单元");
    struct Case {
        const char* name;
        QDate start, end;
        const char* text;
        int kind, flag;
        const char* rows;  // names in list order
    };
    // Rows are expected newest first. At noon two rows share a time and the later key, 钱七, leads.
    // The list indexes are one above the stored flags: index 1 finds flag 0 and index 2 finds flag
    // 1. "12" finds 王12 by name and 张三 by code A12. No name or code holds a "%", so a search that
    // took it as a wildcard would list rows where none are expected.
    const Case cases[] = {
        {"wholeDay", day, day, "", 0, 0, "李四,钱七,赵六,张三"},
        {"nextDayToo", day, day.addDays(1), "", 0, 0, "王12,李四,钱七,赵六,张三"},
        {"nameOrCode12", QDate(2025, 1, 1), QDate(2025, 1, 31), "12", 0, 0, "王12,张三"},
        {"signOut", QDate(2025, 1, 1), QDate(2025, 1, 31), "", 2, 0, "李四,钱七"},
        {"normal", QDate(2025, 1, 1), QDate(2025, 1, 31), "", 0, 1, "赵六,张三"},
        {"resigned", QDate(2025, 1, 1), QDate(2025, 1, 31), "", 0, 2, "李四,钱七"},
        {"percentIsLiteral", QDate(2025, 1, 1), QDate(2025, 1, 31), "%", 0, 0, ""},
        {"signInNormal", QDate(2025, 1, 1), QDate(2025, 1, 31), "", 1, 1, "赵六,张三"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case typed and chose. The reset leaves the dates alone, so both
        // are set afterwards.
        p.RzBBtn_Cancel2Click();
        p.RzDTP_Start->setDate(c.start);
        p.RzDTP_End->setDate(c.end);
        // For an empty text the box keeps its placeholder. The cases that list everyone thereby
        // show that the placeholder is not used as a search text.
        if (*c.text) p.Edit_Select2->setText(QString::fromUtf8(c.text));
        p.RzCBox_Type->setCurrentIndex(c.kind);
        p.RzCBox_IsSign->setCurrentIndex(c.flag);
        d.exec("UPDATE FC_SupplementarySign SET SS_Check = 1");  // every query clears the table's marks
        p.RzBBtn_Select2Click();
        EXPECT_EQ(column(p, 2).join(','), QString::fromUtf8(c.rows));
        // The marks of the whole table are counted, so rows outside the filter must have been
        // cleared too.
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_SupplementarySign WHERE SS_Check <> 0"), 0);
    }
    // End before start: message, grid unchanged.
    p.RzDTP_Start->setDate(day);
    // 9 January against a start of 10 January.
    p.RzDTP_End->setDate(day.addDays(-1));
    p.RzBBtn_Select2Click();
    EXPECT_EQ(boxes.last(), "开始时间不能大于结束时间");
    // These are still the rows of the last case, signInNormal.
    EXPECT_EQ(column(p, 2).join(','), "赵六,张三");
    // Reset: placeholder and both lists back, dates kept.
    p.Edit_Select2->setText("x");
    p.RzBBtn_Cancel2Click();
    EXPECT_EQ(p.Edit_Select2->text(), "姓名/编号");
    EXPECT_EQ(p.RzCBox_Type->currentIndex(), 0);
    EXPECT_EQ(p.RzCBox_IsSign->currentIndex(), 0);
    EXPECT_EQ(p.RzDTP_End->date(), day.addDays(-1));
    // A tree click takes the node's rows of every date; the page size
    // keeps that filter.
    selectNode(p, "一号楼");
    // The date boxes still hold the reversed range 10 to 9 January. The click lists rows of the
    // 10th and 11th all the same, so it does not read them.
    p.TreeView1Click();
    EXPECT_EQ(column(p, 2).join(','), "王12,张三");
    p.RzCBox_PageNum1->setCurrentIndex(1);
    p.RzCBox_PageNum1Change();
    EXPECT_EQ(column(p, 2).join(','), "王12,张三");
    // Scene 1: the project node lists every row.
    TfrmCWInOut1 site(d.conn(), 1, nullptr, kNow);
    site.TreeView1->setCurrentItem(site.TreeView1->topLevelItem(0));
    site.TreeView1Click();
    EXPECT_EQ(site.model().rowCount(), 5);
    // Widths: the last column takes what the first eleven leave.
    struct Width {
        int bar, first, grid, last;
    };
    // Up to a filter bar of 977 the grid stays at 977 and the last column at 200. Above that the
    // grid follows the bar and the last column gets the rest less 20: 1200 - 740 - 20 = 440.
    for (const Width& w : {Width{900, 740, 977, 200}, Width{977, 740, 977, 200}, Width{1200, 740, 1200, 440}}) {
        const TfrmCWInOut1::Widths got = TfrmCWInOut1::columnWidths(w.bar, w.first);
        EXPECT_EQ(got.grid, w.grid) << w.bar;
        EXPECT_EQ(got.lastColumn, w.last) << w.bar;
    }
    // Wide enough to bring the filter panel above 977, where the width of the last column depends
    // on the panel.
    p.resize(1400, 720);
    p.show();
    p.frmCWInOutFormMaxMin();
    // The new widths are read once Timer_MaxMin has stopped; reading them earlier could still find
    // the old ones.
    ASSERT_TRUE(pumpUntil([&] { return !p.Timer_MaxMin->isActive(); }));
    int first = 0;
    for (int c = 0; c < 11; ++c) first += p.DBGridEh2->columnWidth(c);
    ASSERT_GT(p.FilterPanel->width(), 977);
    // The same sum as in the table above, now with the real widths of the first eleven columns.
    EXPECT_EQ(p.DBGridEh2->columnWidth(11), p.FilterPanel->width() - first - 20);
    EXPECT_TRUE(p.grab().save(screenshot("signin", GetParam())));
}

// ---------------------------------------------------------------------------
// Per-person totals

void seedTotals(schedule_test::Db& d) {
    PersonDay p;
    p.code = "A1";
    // Three days of one person, 8 + 8 + 4 = 20 hours, which the run must fold into a single row.
    for (auto [day, hours] : {std::pair{20201103, 8.0}, {20201104, 8.0}, {20201105, 4.0}}) {
        p.day = day;
        p.hours = hours;
        reports_test::addPersonDay(d, p);
    }
    // A second person in another department with one default day, so that sorting and the
    // department filter have something to tell apart.
    PersonDay q;
    q.person = 2;
    q.code = "B2";
    q.name = "李四";
    q.address = "二部";
    q.day = 20201110;
    reports_test::addPersonDay(d, q);
}

TEST_P(SheetPages, PerPersonTotals) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    Chooser chooser;
    d.addDepartment("一部", 1, 0);
    d.addDepartment("二部", 1, 0);
    seedTotals(d);
    // Held by pointer because the page has to be gone before the last step opens a new one on the
    // same table.
    auto page = std::make_unique<TfrmCWPerTotal1>(d.conn(), 0, nullptr, QDateTime(QDate(2020, 11, 30), QTime(9, 0)));
    TfrmCWPerTotal1& p = *page;
    p.pauseMs = 0;
    EXPECT_EQ(p.RzDTP_Start->date(), QDate(2020, 11, 1));
    EXPECT_EQ(p.model().headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "楼栋单元");
    EXPECT_EQ(p.model().headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), "身份");
    // The run ends asynchronously, so the checks on labels and rows wait for the page to be shown.
    ASSERT_TRUE(runAndShow(p, [&] { p.RzBBtn_Select2Click(); }));
    EXPECT_EQ(p.Label_RecordT1->text(), "共2条");
    // isHidden() reads the widget's own state. isVisible() would be false in any case, since the
    // page itself has not been shown.
    EXPECT_TRUE(p.GroupBox_Progress->isHidden());
    EXPECT_TRUE(p.GridArea->isEnabled() && p.TreePanel->isEnabled() && p.TitleBar->isEnabled());
    EXPECT_TRUE(p.DBGridEh2->isEnabled());
    EXPECT_EQ(column(p, 3).join(','), "李四,张三");  // WRT_Address1 DESC: 二部 before 一部
    // Row 1 is 张三, after 李四 of 二部, and column 10 holds the summed hours.
    EXPECT_EQ(p.model().rows[1][10].toDouble(), 20.0);
    // The two dates are the bounds of the query, not the person's first and last day at work,
    // which are 3 and 5 November.
    EXPECT_EQ(p.model().rows[1][6], "2020-11-01");
    EXPECT_EQ(p.model().rows[1][7], "2020-11-30");
    // Export: the header trimmed.
    p.RzBmpBtn_AllCheckClick();
    chooser.answer = QString::fromStdString(d.folder().str()) + "totals.csv";
    p.RzBmpButton4Click();
    const QString csv = readCsv(chooser.answer);
    EXPECT_TRUE(csv.startsWith("\"人员编号\",\"人员姓名\",\"楼栋单元\",\"身份\",\"开始日期\""));
    EXPECT_TRUE(csv.contains(",\"假日加班天数\",\"假日加班小时\",\"假日班后加班次数\"\r\n"));
    // Query with the end before the start: message, no run.
    p.RzDTP_End->setDate(QDate(2020, 10, 1));
    p.RzBBtn_Select2Click();
    EXPECT_EQ(boxes.last(), "开始时间不能大于结束时间");
    // The refusal comes within the click, so there is no run to wait for.
    EXPECT_FALSE(p.building());
    // A refused insert stops the run: message, the grid keeps what it showed.
    p.RzDTP_End->setDate(QDate(2020, 11, 30));
    reports_test::refuseRowsNamed(d, "FC_WorkRecordTotal", "WRT_Pername", "李四");
    // Without this the message of the reversed range would still be in the list and the wait below
    // would end at once.
    boxes.texts.clear();
    p.RzBBtn_Select2Click();
    // Waits for the message, not for `shown`, because a stopped run leaves the old page standing.
    ASSERT_TRUE(pumpUntil([&] { return !boxes.texts.isEmpty(); }));
    EXPECT_TRUE(boxes.last().startsWith("数据统计异常\r")) << boxes.last().toStdString();
    EXPECT_TRUE(boxes.last().contains("refused by test"));
    EXPECT_EQ(p.model().rowCount(), 2);
    EXPECT_TRUE(p.GridArea->isEnabled());
    // The claim on the table must be given back on failure too, or the following runs would be
    // refused as busy.
    EXPECT_FALSE(ScratchLease::heldHere("FC_WorkRecordTotal"));
    // Takes the refusal away again, so that 李四 can be written by later runs.
    d.exec("DROP TRIGGER refuse");
    // A tree click with the end before the start: an empty table, no message.
    p.RzDTP_End->setDate(QDate(2020, 10, 1));
    // The same reversed range as with the query button, but by way of the tree it counts as a run
    // that finds nothing.
    p.TreeView1->setCurrentItem(p.TreeView1->topLevelItem(0));
    boxes.texts.clear();
    ASSERT_TRUE(runAndShow(p, [&] { p.TreeView1Click(); }));
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(p.Label_RecordT1->text(), "共0条");
    EXPECT_FALSE(p.DBGridEh2->isEnabled());
    // The department node: its persons only, with a name box that finds no one else.
    p.RzDTP_End->setDate(QDate(2020, 11, 30));
    selectNode(p, "一部");
    ASSERT_TRUE(runAndShow(p, [&] { p.TreeView1Click(); }));
    EXPECT_EQ(column(p, 3).join(','), "张三");
    // Before any run a page size change shows what the last run left.
    page.reset();
    TfrmCWPerTotal1 again(d.conn(), 0, nullptr, kNow);
    // kNow puts the default range in January 2025, where no work records exist. Finding 张三
    // therefore shows that the stored result was read and not built anew.
    ASSERT_TRUE(runAndShow(again, [&] { again.RzCBox_PageNum1Change(); }));
    EXPECT_EQ(column(again, 3).join(','), "张三");
}

// ---------------------------------------------------------------------------
// Monthly sheets

// 15 persons with a day in November and one in December 2020: 30 sheet rows.
void seedSheets(schedule_test::Db& d) {
    for (int i = 1; i <= 15; ++i) {
        PersonDay p;
        p.person = i;
        p.code = QString("C%1").arg(i, 2, 10, QChar('0'));
        p.name = QString("员工%1").arg(i, 2, 10, QChar('0'));
        // Odd numbers go to 一部, which gets eight persons, and even ones to 二部, which gets seven.
        p.address = i % 2 ? "一部" : "二部";
        p.in[0] = "2020-11-02 08:58:02";
        p.out[0] = "2020-11-02 17:30:00";
        // One late arrival in the whole set, person 1; the symbols sheet shows it as the single
        // 'X'.
        p.delay = i == 1;
        p.day = 20201102;
        reports_test::addPersonDay(d, p);
        // The same object is reused, so fields not set again, such as `delay`, carry over into
        // December.
        p.in[0] = "2020-12-01 08:00:00";
        // Without a sign-out the times sheet must show an open period, "08:00:00~".
        p.out[0] = "";
        p.day = 20201201;
        reports_test::addPersonDay(d, p);
    }
}

std::unique_ptr<MonthSheetPage> sheetPage(schedule_test::Db& d, SheetKind k, int scene = 0) {
    const QDateTime now(QDate(2020, 12, 15), QTime(9, 0));
    switch (k) {
        case SheetKind::Times: return std::make_unique<TfrmCWWorkTime1>(d.conn(), scene, nullptr, now);
        case SheetKind::Symbols: return std::make_unique<TfrmCWWorkSymbol1>(d.conn(), scene, nullptr, now);
        // Hours leaves the switch for the return below it, so every path through the function
        // returns a page.
        case SheetKind::Hours: break;
    }
    return std::make_unique<TfrmCWWorkHour1>(d.conn(), scene, nullptr, now);
}

// The boxes display just year and month; the tests pass the first day of the month.
void months(MonthSheetPage& p, const QDate& s, const QDate& e) {
    p.RzCBox_StartTime->setDate(s);
    p.RzCBox_EndTime->setDate(e);
}

TEST_P(SheetPages, MonthlySheets) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    Chooser chooser;
    d.addDepartment("一部", 1, 0);
    d.addDepartment("二部", 1, 0);
    seedSheets(d);
    struct Kind {
        SheetKind kind;
        const char *title, *firstDayTitle, *dec1Cell;
        int dayColumns, dayWidth;
    };
    // The times sheet has three periods per day, hence 31 * 3 = 93 day columns against 31 in the
    // other two.
    const Kind kinds[] = {{SheetKind::Hours, "出勤工时", "1", "8", 31, 45},
                          {SheetKind::Times, "出勤时间", "1日|班段一", "08:00:00~", 93, 120},
                          {SheetKind::Symbols, "出勤符号", "1", "√", 31, 30}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.title);
        auto page = sheetPage(d, k.kind);
        MonthSheetPage& p = *page;
        EXPECT_EQ(p.windowTitle(), QString::fromUtf8(k.title));
        EXPECT_EQ(p.RzCBox_StartTime->displayFormat(), "yyyy-MM");
        EXPECT_FALSE(p.RzCBox_StartTime->calendarPopup());
        EXPECT_EQ(p.RzCBox_EndTime->date(), QDate(2020, 12, 15));
        EXPECT_EQ(p.Label_PageTNum1->text(), "共0页");
        // Six columns stand before the days and seven totals after them: 44 columns for hours and
        // symbols, 106 for times.
        EXPECT_EQ(p.model().columnCount(), 6 + k.dayColumns + 7);
        EXPECT_EQ(p.model().headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8(k.firstDayTitle));
        EXPECT_GE(p.DBGridEh2->columnWidth(6), k.dayWidth);
        // A start month after the end month: message, no run.
        months(p, QDate(2020, 12, 1), QDate(2020, 11, 1));
        p.RzBBtn_Select2Click();
        EXPECT_EQ(boxes.last(), "开始时间不能大于结束时间");
        EXPECT_FALSE(p.building());
        // 2020-11 to 2020-12: 30 rows, three full pages of 10.
        months(p, QDate(2020, 11, 1), QDate(2020, 12, 1));
        // Fifteen persons in two months give 30 rows.
        ASSERT_TRUE(runAndShow(p, [&] { p.RzBBtn_Select2Click(); }));
        EXPECT_EQ(p.Label_RecordT1->text(), "共30条");
        EXPECT_EQ(p.Label_PageTNum1->text(), "共3页");
        p.RzBBtn_Last1Click();
        // 30 divides evenly by 10, so the last page must be full; a page count one too high would
        // end on an empty one.
        EXPECT_EQ(p.model().rowCount(), 10);
        // The month and a whole sign-in and sign-out are shown uncut.
        EXPECT_EQ(p.shownCell(0, 5, p.DBGridEh2->columnWidth(5)), "2020-11");
        if (k.kind == SheetKind::Times) {
            // Column 6 is period one of day 1, and with three columns a day, column 9 is period
            // one of day 2, the day of the November punches.
            EXPECT_EQ(p.shownCell(0, 9, p.DBGridEh2->columnWidth(9)), "08:58:02~17:30:00");
        }
        p.RzBBtn_First1Click();
        EXPECT_EQ(p.model().rows[0][5], "2020-12");  // MT_Month DESC first
        EXPECT_EQ(p.model().rows[0][6], QString::fromUtf8(k.dec1Cell));
        // Page size 25 after the run: 25 rows, two pages, nothing rebuilt.
        reports_test::addPersonDay(d, PersonDay{});
        // Index 2 stands for 25 rows a page, so 30 rows need two pages.
        p.RzCBox_PageNum1->setCurrentIndex(2);
        ASSERT_TRUE(runAndShow(p, [&] { p.RzCBox_PageNum1Change(); }));
        EXPECT_EQ(p.model().rowCount(), 25);
        EXPECT_EQ(p.Label_PageTNum1->text(), "共2页");
        EXPECT_EQ(p.Label_RecordT1->text(), "共30条");
        // Removes the extra person, so that the next sheet kind starts from 30 rows again.
        d.exec("DELETE FROM FC_WorkRecord WHERE WR_PerCodeID = 'P1'");
        // Reset: the placeholder and today's month; the sheet stays.
        p.Edit_Select2->setText("01");
        p.RzBBtn_Cancel2Click();
        EXPECT_EQ(p.Edit_Select2->text(), "姓名/编号");
        // The reset goes by the real clock and not by the `now` handed to the page, which was 15
        // December 2020.
        EXPECT_EQ(p.RzCBox_StartTime->date(), QDate::currentDate());
        EXPECT_EQ(p.model().rowCount(), 25);
        // Export of every row: the month kept as text, the titles trimmed.
        p.RzBmpBtn_AllCheckClick();
        chooser.answer = QString::fromStdString(d.folder().str()) + "sheet.csv";
        p.RzBmpButton4Click();
        EXPECT_EQ(boxes.last(), "数据成功导出至：" + chooser.answer);
        const QString csv = readCsv(chooser.answer);
        const QStringList lines = csv.split("\r\n");
        // One title line, 30 rows and the empty string that split() leaves after the final line
        // break. It is an ASSERT because the lines are indexed next.
        ASSERT_EQ(lines.size(), 32);
        EXPECT_TRUE(lines[0].startsWith("\"姓名\",\"人员编号\",\"楼栋单元\",\"月份\",\"" +
                                        QString::fromUtf8(k.firstDayTitle) + "\""));
        EXPECT_TRUE(lines[0].endsWith(",\"假日加班天数\",\"假日加班小时\",\"假日班后加班次数\""));
        // The first row is the newest month, then 二部 before 一部, then the highest number there, 14.
        // The apostrophe before the month is what keeps it as text.
        EXPECT_TRUE(lines[1].startsWith("\"员工14\",\"C14\",\"二部\",\"'2020-12\",")) << lines[1].toStdString();
    }
}

TEST_P(SheetPages, MonthlySheetTreeClicks) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    d.addDepartment("一部", 1, 0);
    d.addDepartment("二部", 1, 0);
    seedSheets(d);
    struct Case {
        SheetKind kind;
        bool reversed;
        const char* name;
        int rows;  // -1: refused with the message
    };
    // 一部 has the eight odd numbers, so two months give 16 rows; 员工01 alone gives 2.
    const Case cases[] = {
        {SheetKind::Symbols, false, "员工01", 16},  // the node's persons: the name box plays no part
        {SheetKind::Hours, false, "员工01", 2},     // the node and the name
        {SheetKind::Times, false, "员工01", 2},
        {SheetKind::Times, true, "", 0},            // a reversed range: an empty sheet, no message
        {SheetKind::Hours, true, "", -1},
        {SheetKind::Symbols, true, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + (c.reversed ? " reversed" : ""));
        auto page = sheetPage(d, c.kind);
        MonthSheetPage& p = *page;
        if (c.reversed)
            months(p, QDate(2020, 12, 1), QDate(2020, 11, 1));
        else
            months(p, QDate(2020, 11, 1), QDate(2020, 12, 1));
        if (*c.name) p.Edit_Select2->setText(QString::fromUtf8(c.name));
        selectNode(p, "一部");
        // The box list serves all cases, so it is emptied to make the checks below speak of this
        // click alone.
        boxes.texts.clear();
        // A refused click starts no run. Sending it through runAndShow would wait a minute for a
        // page that does not come.
        if (c.rows < 0) {
            p.TreeView1Click();
            EXPECT_EQ(boxes.last(), "开始时间不能大于结束时间");
            EXPECT_FALSE(p.building());
            continue;
        }
        ASSERT_TRUE(runAndShow(p, [&] { p.TreeView1Click(); }));
        EXPECT_TRUE(boxes.texts.isEmpty());
        EXPECT_EQ(p.Label_RecordT1->text(), QString("共%1条").arg(c.rows));
    }
}

TEST_P(SheetPages, RunsNeverShareTheTable) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    seedSheets(d);
    // Three pages on one connection whose runs all write to FC_MonthTotal.
    auto hours = sheetPage(d, SheetKind::Hours);
    auto symbols = sheetPage(d, SheetKind::Symbols);
    TfrmCWdepartmentMonth1 department(d.conn(), 0, nullptr, QDateTime(QDate(2020, 12, 15), QTime(9, 0)));
    months(*hours, QDate(2020, 11, 1), QDate(2020, 12, 1));
    months(*symbols, QDate(2020, 11, 1), QDate(2020, 12, 1));
    // While the hours sheet's run owns the table (until it shows page 1),
    // the other sheets are refused.
    QSignalSpy shown(hours.get(), &ScratchPage::shown);
    hours->RzBBtn_Select2Click();
    // An ASSERT, as the refusals below mean nothing unless the run is still under way.
    ASSERT_TRUE(hours->building());
    EXPECT_FALSE(hours->GridArea->isEnabled());
    EXPECT_FALSE(hours->TreePanel->isEnabled());
    EXPECT_FALSE(hours->TitleBar->isEnabled());
    // isVisibleTo() asks whether the box would show if its page did; the page itself is not on
    // screen.
    EXPECT_TRUE(hours->GroupBox_Progress->isVisibleTo(hours.get()));
    symbols->RzBBtn_Select2Click();
    EXPECT_EQ(boxes.last(), kScratchBusy);
    EXPECT_FALSE(symbols->building());
    // A refused page must stay usable, with none of the locking that a run brings.
    EXPECT_TRUE(symbols->GridArea->isEnabled());
    department.RzBBtn_Select2Click();
    EXPECT_EQ(boxes.last(), kScratchBusy);
    // Turns the event loop until the first page is shown, which is also when the table becomes
    // free.
    ASSERT_TRUE(shown.wait(60000));
    EXPECT_EQ(hours->Label_RecordT1->text(), "共30条");
    EXPECT_EQ(hours->RzProgressStatus1->value(), 100);
    // Free again: the symbols sheet replaces the table.
    ASSERT_TRUE(runAndShow(*symbols, [&] { symbols->RzBBtn_Select2Click(); }));
    // The hours sheet writes numbers such as '8' in this column, so the 'X' of the one late
    // arrival shows whose rows the table now holds.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_MonthTotal WHERE MT_Day2 = 'X'"), 1);
    // A page freed mid-run: the run ends alone, commits and lets go.
    hours->RzBBtn_Select2Click();
    ASSERT_TRUE(hours->building());
    // Frees the page while its run is under way; the run must not touch it afterwards.
    hours.reset();
    // Both conditions are needed: the job has to be finished and its claim on the table given back
    // before the rows are counted.
    ASSERT_TRUE(pumpUntil([] { return attendance::runningPageJobs() == 0 && !ScratchLease::heldHere("FC_MonthTotal"); }));
    // Each of the 15 persons has 8 hours on 2 November and nothing on 2 December. The count shows
    // that the hours sheet was committed over the symbols.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_MonthTotal WHERE MT_Day2 = '8'"), 15);
    // Another workstation owns the table (MariaDB): refused until it lets go.
    if (GetParam() == Backend::MariaDb) {
        const QString lock = scratchLockName(d.conn().spec(), "FC_MonthTotal");
        // A timeout of 0 makes GET_LOCK answer at once, with 1 when the lock was free. The lock
        // belongs to the session that took it, so the test's own connection can play the other
        // workstation.
        ASSERT_EQ(d.count("SELECT GET_LOCK(?, 0)", {lock}), 1);
        boxes.texts.clear();
        symbols->RzBBtn_Select2Click();
        EXPECT_EQ(boxes.last(), kScratchBusy);
        EXPECT_FALSE(symbols->building());
        // Given back explicitly, or the run below would be refused as well.
        d.count("SELECT RELEASE_LOCK(?)", {lock});
    }
    ASSERT_TRUE(runAndShow(*symbols, [&] { symbols->RzBBtn_Select2Click(); }));
    EXPECT_EQ(symbols->Label_RecordT1->text(), "共30条");
}

TEST_P(SheetPages, RefusedRowsAreToldOnceWithTheRowsWritten) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    seedSheets(d);
    // 员工07 has one row in each of the two months, so two inserts are refused and 28 rows remain.
    // Unlike the per-person totals, these sheets carry on past a refused row.
    reports_test::refuseRowsNamed(d, "FC_MonthTotal", "MT_PerName", "员工07");
    for (SheetKind k : {SheetKind::Times, SheetKind::Hours}) {
        SCOPED_TRACE(static_cast<int>(k));
        auto page = sheetPage(d, k);
        months(*page, QDate(2020, 11, 1), QDate(2020, 12, 1));
        boxes.texts.clear();
        ASSERT_TRUE(runAndShow(*page, [&] { page->RzBBtn_Select2Click(); }));
        ASSERT_EQ(boxes.texts.size(), 1);  // once, not per row
        EXPECT_TRUE(boxes.last().startsWith("有2行统计数据未能保存：\n")) << boxes.last().toStdString();
        EXPECT_TRUE(boxes.last().contains("refused by test"));
        // The run reached its end, yet it must not claim the plain success text.
        EXPECT_NE(page->Label_Progress->text(), "考勤数据统计完成");
        EXPECT_EQ(page->Label_RecordT1->text(), "共28条");
        // 28 rows at 10 a page make two full pages and one of 8.
        EXPECT_EQ(page->Label_PageTNum1->text(), "共3页");
    }
}

// ---------------------------------------------------------------------------
// Department monthly report

TEST_P(SheetPages, DepartmentMonthly) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    Chooser chooser;
    d.addDepartment("研发部", 1, 0);
    d.addDepartment("市场部", 1, 0);
    reports_test::addDepartmentDay(d, "研发部", 20201102, 5, 3);
    // A day on which nobody came. It must show as "0", unlike a day without a record, which stays
    // empty.
    reports_test::addDepartmentDay(d, "研发部", 20201105, 5, 0);
    reports_test::addDepartmentDay(d, "研发部", 20201201, 5, 4);
    reports_test::addDepartmentDay(d, "市场部", 20201103, 2, 2);
    // The apostrophe checks that a department's name passes through the run and its queries
    // unharmed.
    reports_test::addDepartmentDay(d, "O'Neil组", 20201103, 2, 1);
    // Before any run a page size change shows what the last run of any sheet left.
    d.exec("INSERT INTO FC_MonthTotal (MT_PerName, MT_Address, MT_Month) VALUES ('员工', '一部', '2020-10')");
    TfrmCWdepartmentMonth1 p(d.conn(), 0, nullptr, QDateTime(QDate(2020, 12, 15), QTime(9, 0)));
    EXPECT_EQ(p.windowTitle(), "出勤月报");
    EXPECT_EQ(p.Edit_Select2->text(), "楼栋单元");
    EXPECT_EQ(p.model().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "楼栋单元");
    EXPECT_EQ(p.model().headerData(35, Qt::Horizontal, Qt::DisplayRole).toString(), "出勤总人数");
    ASSERT_TRUE(runAndShow(p, [&] { p.RzCBox_PageNum1Change(); }));
    EXPECT_EQ(column(p, 2).join(','), "一部");
    // 2020-11 to 2020-12.
    p.RzCBox_StartTime->setDate(QDate(2020, 11, 1));
    // Just the start month is set; the end is still December 2020 from the page's `now`. Two
    // months of 研发部 and one each of the other departments make four rows.
    ASSERT_TRUE(runAndShow(p, [&] { p.RzBBtn_Select2Click(); }));
    EXPECT_EQ(p.Label_RecordT1->text(), "共4条");
    EXPECT_EQ(column(p, 3).join(','), "2020-12,2020-11,2020-11,2020-11");
    EXPECT_EQ(column(p, 2).join(','), "研发部,研发部,市场部,O'Neil组");
    // Row 1 is 研发部 in November. Column 4 is day 1, so day n stands in column n + 3, and column 35
    // after day 31 holds the total, 3 + 0 = 3.
    const auto& row = p.model().rows[1];
    EXPECT_EQ(row[4 + 1], "3");   // day 2
    EXPECT_EQ(row[4 + 4], "0");   // day 5
    EXPECT_EQ(row[4 + 2], "");    // day 3
    EXPECT_EQ(row[35], "3");
    // A click outside the mark column toggles the row.
    p.DBGridEh2MouseUp(2, 5);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_MonthTotal WHERE MT_Check <> 0"), 1);
    // Export: the month kept as text, the titles as they stand.
    chooser.answer = QString::fromStdString(d.folder().str()) + "month";
    p.RzBmpButton4Click();
    const QString csv = readCsv(chooser.answer + ".csv");
    EXPECT_TRUE(csv.startsWith("\"楼栋单元\",\"月份\",\"1\",\"2\"")) << csv.left(40).toStdString();
    // Days 1 and 2 are empty and day 3 holds the 2 who were present.
    EXPECT_TRUE(csv.contains("\r\n\"市场部\",\"'2020-11\",\"\",\"\",\"2\","));
    // The name box: departments whose name holds the text.
    p.Edit_Select2->setText("部");
    ASSERT_TRUE(runAndShow(p, [&] { p.RzBBtn_Select2Click(); }));
    // 研发部 matches in two months and 市场部 in one; the third department's name ends in 组 and drops
    // out.
    EXPECT_EQ(p.Label_RecordT1->text(), "共3条");
    // A tree click ignores the name box.
    p.Edit_Select2->setText("市场");
    selectNode(p, "研发部");
    ASSERT_TRUE(runAndShow(p, [&] { p.TreeView1Click(); }));
    // Had the text 市场 counted, no row of 研发部 would be left.
    EXPECT_EQ(column(p, 2).join(','), "研发部,研发部");
    // Reversed months: message, no run; no rows: an empty table.
    p.RzCBox_StartTime->setDate(QDate(2021, 1, 1));
    p.RzBBtn_Select2Click();
    EXPECT_EQ(boxes.last(), "开始时间不能大于结束时间");
    p.RzCBox_StartTime->setDate(QDate(2019, 1, 1));
    p.RzCBox_EndTime->setDate(QDate(2019, 2, 1));
    p.Edit_Select2->clear();
    boxes.texts.clear();
    ASSERT_TRUE(runAndShow(p, [&] { p.RzBBtn_Select2Click(); }));
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(p.Label_RecordT1->text(), "共0条");
    // An empty result leaves the grid disabled, as on the totals page.
    EXPECT_FALSE(p.DBGridEh2->isEnabled());
}

TEST_P(SheetPages, MenuOpensEveryTileAndPicturesOfThePages) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    seedSheets(d);
    reports_test::addDepartmentDay(d, "一部", 20201102, 8, 7);
    TfrmCWTotal1 m(d.conn(), 0);
    // Ordered by tile: tile n opens the class at index n - 1, and the same index is its entry in
    // reportPages().open.
    const char* classes[] = {"TfrmCWInOut1",      "TfrmCWRecord1",     "TfrmCWPerTotal1",
                             "TfrmCWWorkHour1",   "TfrmCWWorkTime1",   "TfrmCWWorkSymbol1",
                             "TfrmCWdepartmentPerNum1", "TfrmCWdepartmentDay1", "TfrmCWdepartmentMonth1"};
    for (int tile = 1; tile <= 9; ++tile) {
        m.ImageClick(tile);
        // An ASSERT, since the next line reads through the pointer.
        ASSERT_TRUE(m.embedded()) << tile;
        EXPECT_STREQ(m.embedded()->metaObject()->className(), classes[tile - 1]);
        EXPECT_TRUE(reportPages().open[static_cast<std::size_t>(tile - 1)]);
    }
    m.ImageClick(1);
    auto* inOut = qobject_cast<TfrmCWInOut1*>(m.embedded());
    ASSERT_TRUE(inOut);
    // Stopped first, so that a running timer afterwards can only come from the menu passing its
    // own resize on.
    inOut->Timer_MaxMin->stop();
    m.frmCWTotalMaxMin();
    EXPECT_TRUE(inOut->Timer_MaxMin->isActive());
    // Pictures of the four sheets and the totals after a run.
    struct Shot {
        int tile;
        const char* name;
    };
    for (const Shot& s : {Shot{3, "totals"}, Shot{4, "hours"}, Shot{5, "times"}, Shot{6, "symbols"},
                          Shot{9, "monthly"}}) {
        m.ImageClick(s.tile);
        auto* p = qobject_cast<ScratchPage*>(m.embedded());
        ASSERT_TRUE(p) << s.name;
        if (auto* totals = qobject_cast<TfrmCWPerTotal1*>(p)) {
            totals->pauseMs = 0;
            // The range of November and December 2020 covers the seeded rows; the menu was given
            // no fixed clock, so the default dates would not.
            totals->RzDTP_Start->setDate(QDate(2020, 11, 1));
        } else {
            p->RzDTP_Start->setDate(QDate(2020, 11, 1));
        }
        p->RzDTP_End->setDate(QDate(2020, 12, 31));
        m.resize(1280, 720);
        m.show();
        ASSERT_TRUE(runAndShow(*p, [&] { p->RzBBtn_Select2Click(); })) << s.name;
        // Keeps an empty grid from passing as a picture of the sheet.
        EXPECT_GT(p->model().rowCount(), 0) << s.name;
        EXPECT_TRUE(m.grab().save(screenshot(s.name, GetParam())));
    }
}

// ---------------------------------------------------------------------------
// Frozen columns of the wide pages

TEST_P(SheetPages, WidePagesKeepTheirFirstColumnsScrolledRightAndTakeMarksThere) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    d.addDepartment("一部", 1, 0);
    d.addDepartment("二部", 1, 0);
    seedSheets(d);
    reports_test::addDepartmentDay(d, "一部", 20201102, 8, 7);
    addPunch(d, "张三", "A12", "一部", "签到", QDateTime(QDate(2020, 11, 10), QTime(8, 0)), 0);
    const QDateTime now(QDate(2020, 12, 15), QTime(9, 0));
    struct Case {
        const char* name;
        int frozen;
        const char *table, *mark;
        // A function instead of a ready page: four of the cases share FC_MonthTotal, so a page may
        // run only when its turn comes, or the next run would replace its rows.
        std::function<std::unique_ptr<ReportPage>()> open;
    };
    auto run = [](ScratchPage* p) {
        p->RzDTP_Start->setDate(QDate(2020, 11, 1));
        p->RzDTP_End->setDate(QDate(2020, 12, 31));
        EXPECT_TRUE(runAndShow(*p, [&] { p->RzBBtn_Select2Click(); }));
    };
    auto sheet = [&](SheetKind k) {
        // `k` is captured by value because the returned function outlives this call; the rest
        // refers to locals of the test, which last until its end.
        return [&, k]() -> std::unique_ptr<ReportPage> {
            auto p = sheetPage(d, k);
            run(p.get());
            return p;
        };
    };
    const Case cases[] = {
        {"hours", 4, "FC_MonthTotal", "MT_Check", sheet(SheetKind::Hours)},
        {"times", 4, "FC_MonthTotal", "MT_Check", sheet(SheetKind::Times)},
        {"symbols", 4, "FC_MonthTotal", "MT_Check", sheet(SheetKind::Symbols)},
        {"signin", 4, "FC_SupplementarySign", "SS_Check",
         [&]() -> std::unique_ptr<ReportPage> {
             auto p = std::make_unique<TfrmCWInOut1>(d.conn(), 0, nullptr, now);
             p->RzDTP_Start->setDate(QDate(2020, 11, 1));
             // This page has no run to wait for: the query fills the grid within the call. The end
             // date comes from `now`, 15 December, and takes in the punch of 10 November.
             p->RzBBtn_Select2Click();
             return p;
         }},
        {"totals", 4, "FC_WorkRecordTotal", "WRT_Check",
         [&]() -> std::unique_ptr<ReportPage> {
             auto p = std::make_unique<TfrmCWPerTotal1>(d.conn(), 0, nullptr, now);
             p->pauseMs = 0;
             run(p.get());
             return p;
         }},
        {"monthly", 4, "FC_MonthTotal", "MT_Check",
         [&]() -> std::unique_ptr<ReportPage> {
             auto p = std::make_unique<TfrmCWdepartmentMonth1>(d.conn(), 0, nullptr, now);
             run(p.get());
             return p;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ReportPage> page = c.open();
        ReportPage& p = *page;
        ASSERT_GT(p.model().rowCount(), 0);
        // Too narrow for the columns of these pages, so that there is something to scroll.
        p.resize(760, 600);
        p.show();
        // Clicks and scroll positions need a window that is really laid out and on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
        QTableView* grid = p.DBGridEh2;
        QTableView* part = frozen_check::scrolledRight(grid, c.frozen);
        ASSERT_NE(part, nullptr);
        // A click on the frozen mark cell marks the stored row.
        frozen_check::clickFrozen(grid, part, 0, 0);
        EXPECT_TRUE(p.model().marks[0]);
        // The count covers the whole table: the click must have reached the database and marked
        // one row there, not just changed the model.
        EXPECT_EQ(d.count(QString("SELECT COUNT(*) FROM %1 WHERE %2 <> 0").arg(c.table, c.mark)), 1);
        // The selection is checked on the main grid, though the click went to the frozen part.
        EXPECT_TRUE(grid->selectionModel()->isRowSelected(0, {}));
        // The second click takes the mark back, in the table as well.
        frozen_check::clickFrozen(grid, part, 0, 0);
        EXPECT_EQ(d.count(QString("SELECT COUNT(*) FROM %1 WHERE %2 <> 0").arg(c.table, c.mark)), 0);
        // The temporary string lives until the end of the full expression, so the pointer from
        // c_str() is valid throughout the call.
        EXPECT_TRUE(p.grab().save(screenshot((std::string("frozen_") + c.name).c_str(), GetParam())));
    }
}

TEST_P(SheetPages, PagesInEnglishAndTraditional) {
    SCHEDULE_DB(d, GetParam());
    {
        // The language is switched before the pages are built, since their texts are checked
        // straight after construction. The guard puts the old one back at the end of the block,
        // even when a check fails.
        Language en(2);
        TfrmCWWorkTime1 times(d.conn(), 0, nullptr, kNow);
        EXPECT_EQ(times.windowTitle(), "Work times");
        EXPECT_EQ(times.model().headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), "Day 1|Period 1");
        EXPECT_EQ(times.Label_Progress->text(), "Computing the attendance statistics, please wait...");
        TfrmCWInOut1 inOut(d.conn(), 0, nullptr, kNow);
        EXPECT_EQ(inOut.RzCBox_IsSign->itemText(2), "Re-signed");
        EXPECT_EQ(inOut.Edit_Select2->text(), "Name/code");
        TfrmCWdepartmentMonth1 month(d.conn(), 0, nullptr, kNow);
        EXPECT_EQ(month.Edit_Select2->text(), "Building/unit");
    }
    {
        Language tw(1);
        TfrmCWPerTotal1 totals(d.conn(), 0, nullptr, kNow);
        EXPECT_EQ(totals.windowTitle(), "考勤統計");
        TfrmCWWorkTime1 times(d.conn(), 0, nullptr, kNow);
        // Column 7 is the second period of day 1, one to the right of the column checked in
        // English.
        EXPECT_EQ(times.model().headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(), "1日|班段二");
    }
}

// Names the instances after the backend, so a failure shows at once which engine it came from.
INSTANTIATE_TEST_SUITE_P(Engines, SheetPages, testing::ValuesIn(schedule_test::kBackends),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
