// The report pages offscreen on SQLite and MariaDB: the attendance detail
// page (paging, marks, select-all, export read back, state boxes, access
// code), the department day pages (ranges, refused tree click, widths) and
// the report menu; pages opened in English and Traditional Chinese; pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include "attendance/reports/TfrmCWRecord1.h"
#include "attendance/reports/TfrmCWTotal1.h"
#include "attendance/reports/TfrmCWdepartment.h"
#include "attendance/reports/tests/report_kit.h"
#include "attendance/reports/tests/report_rows.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "attendance/tests/cut_cells.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "persons/person_csv.h"

using namespace reports;
using schedule_test::Backend;
using reports_test::DayRow;

namespace {

using reports_test::Boxes;
using reports_test::Chooser;
using reports_test::Language;

// A fixed moment given to the pages built directly in these tests in place of the present time.
// The pages opened through the menu are not given it.
const QDateTime kNow(QDate(2025, 1, 31), QTime(18, 0));

// Sets only the dates; the time of day in each field stays as the page had it. The click handler
// is called directly, so the query has finished when this returns.
void query(ReportPage& p, const QDate& s, const QDate& e) {
    p.RzDTP_Start->setDate(s);
    p.RzDTP_End->setDate(e);
    p.RzBBtn_Select2Click();
}

// Counts any non-zero mark, because "set" is -1 on SQLite and 1 on MariaDB. The table and column
// names go into the text directly and must be fixed names.
int marked(schedule_test::Db& d, const char* table = "FC_WorkRecord", const char* mark = "WR_Select") {
    return d.count(QString("SELECT COUNT(*) FROM %1 WHERE %2 <> 0").arg(table, mark));
}

// A file that can't be opened reads as empty, so a missing export fails at the caller's check of
// its content.
QByteArray readFile(const QString& f) {
    QFile file(f);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// As with the frame tests, each case runs once per engine of kBackends.
class ReportPages : public testing::TestWithParam<Backend> {};

// The detail list cuts no cell: the day, the shift and a long address whole,
// in Chinese and English.
TEST_P(ReportPages, DetailCutsNoCell) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    DayRow r;
    r.name = "欧阳建国";
    r.address = "第一工程项目部钢筋班组";
    r.shift = "夜间值守长班";
    r.day = 20250112;
    reports_test::addDay(d, r);
    for (int language : {0, 2}) {
        SCOPED_TRACE(language);
        // The language is set before the page is built, so its titles and the measured texts
        // belong to that language. It is a global value, hence the reset after the loop.
        texts::CurrentLanguage = language;
        TfrmCWRecord1 p(d.conn(), 1, nullptr, kNow);
        // Column widths depend on the window, so the size is fixed and the page shown before the
        // cells are measured.
        p.resize(1280, 760);
        p.show();
        query(p, QDate(2025, 1, 1), QDate(2025, 1, 31));
        // Without this row the next check would pass on an empty grid.
        ASSERT_EQ(p.model().rowCount(), 1);
        // The cut cells are joined into one text, so a failure prints which ones they are instead
        // of just a number.
        EXPECT_EQ(attendance_test::cutCells(*p.DBGridEh2).join(" | ").toStdString(), "");
    }
    texts::CurrentLanguage = 0;
}

TEST_P(ReportPages, DetailPagingMarksAndSelectAll) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    for (int i = 0; i < 21; ++i) {
        DayRow r;
        // Three names over two days for 21 rows leave many equal sort values, so paging and
        // marking by page must rely on the key.
        r.name = QString("人%1").arg(i % 3);  // ties: same name, address and day
        r.day = 20250101 + i % 2;
        reports_test::addDay(d, r);
    }
    TfrmCWRecord1 p(d.conn(), 0, nullptr, kNow);
    // Before the first query.
    EXPECT_EQ(p.RzCbox_PageTNum1->count(), 1);
    // Before a query the bar looks the same as after an empty result: a single entry "0" and
    // nothing to press.
    EXPECT_EQ(p.RzCbox_PageTNum1->itemText(0), "0");
    EXPECT_FALSE(p.RzCbox_PageTNum1->isEnabled());
    EXPECT_FALSE(p.CheckBox_Full->isEnabled());
    EXPECT_FALSE(p.RzBmpBtn_AllCheck->isEnabled());
    p.RzBmpButton4Click();
    // Exporting before any query is refused with a message, and no file name is asked for by this
    // test.
    EXPECT_EQ(boxes.last(), "请先进行数据查询，然后再进行导出操作！");
    // A mark set elsewhere is cleared by the query.
    d.exec("UPDATE FC_WorkRecord SET WR_Select = 1");
    query(p, QDate(2025, 1, 1), QDate(2025, 1, 31));
    // All 21 rows were marked just before, so 0 shows that the query clears marks it did not set
    // itself.
    EXPECT_EQ(marked(d), 0);
    EXPECT_EQ(p.Label_RecordT1->text(), "共21条");
    EXPECT_EQ(p.Label_PageTNum1->text(), "共3页");
    EXPECT_EQ(p.RzCbox_PageTNum1->count(), 3);
    EXPECT_EQ(p.model().rowCount(), 10);
    EXPECT_FALSE(p.RzBBtn_First1->isEnabled());
    EXPECT_TRUE(p.RzBBtn_Last1->isEnabled());
    p.RzBBtn_Last1Click();
    // 21 rows at ten a page leave one row on the third page. Going up from there leads to the full
    // second page, where the page check is tried.
    EXPECT_EQ(p.model().rowCount(), 1);
    EXPECT_FALSE(p.RzBBtn_Next1->isEnabled());
    EXPECT_TRUE(p.RzBBtn_UP1->isEnabled());
    p.RzBBtn_UP1Click();
    ASSERT_EQ(p.model().rowCount(), 10);
    // Page check: exactly the ten rows shown.
    p.CheckBox_Full->setChecked(true);
    // The box is set first and the handler called by hand, because setChecked alone does not emit
    // a click.
    p.CheckBox_FullClick();
    EXPECT_EQ(marked(d), 10);
    const int on = GetParam() == Backend::Sqlite ? -1 : 1;
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_Select = ?", {on}), 10);
    // The grid keeps its own copy of the marks in the model; it has to agree with the table after
    // each change.
    for (int r = 0; r < 10; ++r) EXPECT_TRUE(p.model().marks[r]);
    // Row toggle by key.
    p.DBGridEh2MouseUp(0, 3);
    // The toggled row was marked, so the count falls from 10 to 9, and the model's mark for it
    // goes out as well.
    EXPECT_EQ(marked(d), 9);
    EXPECT_FALSE(p.model().marks[0]);
    // Select-all: all 21 rows, on every page shown afterwards.
    p.RzBmpBtn_AllCheckClick();
    // With only some rows marked, the first press marks everything in the filter. A second press,
    // below, takes all the marks away.
    EXPECT_EQ(marked(d), 21);
    p.RzBBtn_First1Click();
    // The page check follows the rows: it is ticked on arriving at a page whose rows are all
    // marked, even though nobody ticked it there.
    EXPECT_TRUE(p.CheckBox_Full->isChecked());
    p.RzBmpBtn_AllCheckClick();
    EXPECT_EQ(marked(d), 0);
    // Page size 25: one page holding all rows.
    p.RzCBox_PageNum1->setCurrentIndex(2);
    p.RzCBox_PageNum1Change();
    // The larger page size takes effect at once, without a new click on the query button.
    EXPECT_EQ(p.model().rowCount(), 21);
    EXPECT_EQ(p.Label_PageTNum1->text(), "共1页");
    EXPECT_FALSE(p.RzBBtn_Next1->isEnabled());
    // End before start.
    query(p, QDate(2025, 1, 2), QDate(2025, 1, 1));
    // A reversed range is refused with a message before the following query runs with a valid one.
    EXPECT_EQ(boxes.last(), "开始时间不能大于结束时间");
    // Empty result: the grid is disabled, page list "0".
    query(p, QDate(2025, 2, 1), QDate(2025, 2, 2));
    EXPECT_EQ(p.Label_RecordT1->text(), "共0条");
    EXPECT_EQ(p.RzCbox_PageTNum1->itemText(0), "0");
    EXPECT_FALSE(p.DBGridEh2->isEnabled());
    EXPECT_FALSE(p.RzBBtn_Next1->isEnabled());
}

TEST_P(ReportPages, DetailExportReadBack) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    // Takes the place of the file dialog: answer is the path it returns, and suggested records the
    // name the page offered.
    Chooser chooser;
    DayRow a;
    // A quote, a comma and a line break in one name: the three characters that can break a CSV
    // cell. The code beginning with an equals sign would be read as a formula by a spreadsheet.
    a.name = "王\"五, 六\n七";
    a.code = "=1+1";
    reports_test::addDay(d, a);
    DayRow b;
    b.name = "李四";
    b.code = "P2";
    reports_test::addDay(d, b);
    TfrmCWRecord1 p(d.conn(), 0, nullptr, kNow);
    query(p, QDate(2025, 1, 1), QDate(2025, 1, 31));
    ASSERT_EQ(p.model().rowCount(), 2);
    p.RzBmpButton4Click();
    // Two rows are found but none is marked, which is a different refusal from the one for a page
    // without a query.
    EXPECT_EQ(boxes.last(), "请先选择需要导出的人员信息！");
    const QString folder = QString::fromStdString(d.folder().str());
    // Cancel writes nothing.
    p.RzBmpBtn_AllCheckClick();
    // The list is emptied first, so that finding it empty afterwards means the cancelled export
    // showed no message at all. An empty answer stands for cancel.
    boxes.texts.clear();
    chooser.answer = "";
    p.RzBmpButton4Click();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(chooser.suggested.startsWith("考勤明细"));
    // Unwritable place: error, no file, no success message.
    chooser.answer = folder + "/missing/out";
    p.RzBmpButton4Click();
    // The folder "missing" does not exist, so the file cannot be created. The page must say so,
    // and must not report success afterwards.
    EXPECT_TRUE(boxes.last().startsWith("导出失败："));
    EXPECT_FALSE(boxes.last().contains("数据成功导出至："));
    EXPECT_FALSE(QFile::exists(folder + "/missing/out.csv"));
    // Name without extension: ".csv" appended.
    chooser.answer = folder + "/out";
    p.RzBmpButton4Click();
    EXPECT_EQ(boxes.last(), "数据成功导出至：" + folder + "/out.csv");
    const QByteArray bytes = readFile(folder + "/out.csv");
    // The file starts with the UTF-8 byte order mark, which tells spreadsheet programs how to read
    // the Chinese text. It is skipped before the text is compared.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    const QStringList lines = text.split("\r\n");
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.last(), "");  // the last line ends with CR LF too
    // Read back with the CSV reader of the persons module. The title line and two rows make 3
    // records, although the line break inside the first name makes more lines in the raw file.
    const std::vector<QStringList> cells = persons::parsePersonCsv(bytes);
    ASSERT_EQ(cells.size(), 3u);
    const QStringList& head = cells[0];
    EXPECT_EQ(head.size(), 37);  // columns 3 to 39, hidden ones included
    EXPECT_EQ(cells[1].size(), 37);
    // The cells start at the model's section 2, so head[n] is section n + 2. head[25] and head[36]
    // are therefore sections 27 and 38, which the grid hides until the access code is typed.
    EXPECT_EQ(head[0], "人员编号");
    EXPECT_EQ(head[2], "楼栋单元");
    EXPECT_EQ(head[22], "假日加班天数");
    EXPECT_EQ(head[23], "假日加班小时");
    EXPECT_EQ(head[25], "签到状态1");
    EXPECT_EQ(head[36], "签退分钟3");
    // The leading apostrophe turns the formula into plain text, the quote inside the name is
    // doubled, and the line break stays inside the quoted cell.
    EXPECT_TRUE(text.contains("\"'=1+1\",\"王\"\"五, 六\n七\""));
    EXPECT_TRUE(text.contains("\"P2\",\"李四\",\"一号楼\""));
    // A name already ending in CSV stays as it is.
    chooser.answer = folder + "/keep.CSV";
    p.RzBmpButton4Click();
    // The ending is recognised without regard to case, so no second one is added.
    EXPECT_TRUE(QFile::exists(folder + "/keep.CSV"));
    // Rows marked elsewhere, outside the filter, are never exported.
    DayRow c;
    c.name = "外人";
    c.day = 20250301;
    reports_test::addDay(d, c);
    // The mark is set directly in the table and no new query follows, since a query would clear
    // it. Only the filter can keep this row out of the file.
    d.exec("UPDATE FC_WorkRecord SET WR_Select = 1 WHERE WR_Time = 20250301");
    chooser.answer = folder + "/two.csv";
    p.RzBmpButton4Click();
    EXPECT_FALSE(QString::fromUtf8(readFile(folder + "/two.csv")).contains("外人"));
    // The export restores only the cursor it set: one set elsewhere stays,
    // after a failed and a written export alike.
    QApplication::setOverrideCursor(Qt::ForbiddenCursor);
    // A failing export comes first and a successful one second, so both ways out of the export are
    // covered.
    chooser.answer = folder + "/missing/again";
    p.RzBmpButton4Click();
    chooser.answer = folder + "/cursor.csv";
    p.RzBmpButton4Click();
    EXPECT_TRUE(QFile::exists(folder + "/cursor.csv"));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    QApplication::restoreOverrideCursor();
    // Qt keeps override cursors on a stack. After the one restore above nothing may be left, which
    // shows that neither export left its own cursor behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Every exported column has its title, in every scene and language: the
// columns the scene titles and the hidden ones included.
TEST_P(ReportPages, DetailExportTitlesEveryColumn) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    Chooser chooser;
    reports_test::addDay(d, DayRow{});
    for (int language : {0, 1, 2})
        for (int scene = 0; scene <= 4; ++scene) {
            SCOPED_TRACE("language " + std::to_string(language) + " scene " + std::to_string(scene));
            // Holds the language for one pass of the loop and must be built before the page, whose
            // titles are made in that language.
            Language l(language);
            TfrmCWRecord1 p(d.conn(), scene, nullptr, kNow);
            query(p, QDate(2025, 1, 1), QDate(2025, 1, 31));
            // An export without marked rows is refused, so the single row is marked first.
            p.RzBmpBtn_AllCheckClick();
            chooser.answer = QString::fromStdString(d.folder().str()) + QString("/titles%1%2.csv").arg(language).arg(scene);
            p.RzBmpButton4Click();
            const std::vector<QStringList> cells = persons::parsePersonCsv(readFile(chooser.answer));
            ASSERT_EQ(cells.size(), 2u);
            ASSERT_EQ(cells[0].size(), 37);
            // The message counts columns from 1, in the same way as "columns 3 to 39" above: cell
            // 0 is column 3.
            for (int c = 0; c < 37; ++c) EXPECT_FALSE(cells[0][c].trimmed().isEmpty()) << "column " << c + 3;
            QStringList titles = cells[0];
            // removeDuplicates returns how many entries it removed, so 0 means that no two columns
            // share a title.
            EXPECT_EQ(titles.removeDuplicates(), 0);
        }
}

TEST_P(ReportPages, ExportOfThousandsOfRows) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    Chooser chooser;
    // The row needs a name, because the detail query leaves nameless rows out. Each following
    // statement copies the whole table into itself: 1, 2, 4 and so on up to 2048 rows.
    d.exec("INSERT INTO FC_WorkRecord (WR_PerCodeID, WR_Pername, WR_Address1, WR_Time, WR_Select) VALUES ('C', 'x', 'a', 20250105, 0)");
    for (int i = 0; i < 11; ++i)  // 2^11 rows
        d.exec("INSERT INTO FC_WorkRecord (WR_PerCodeID, WR_Pername, WR_Address1, WR_Time, WR_Select) "
               "SELECT WR_PerCodeID, WR_Pername, WR_Address1, WR_Time, WR_Select FROM FC_WorkRecord");
    TfrmCWRecord1 p(d.conn(), 0, nullptr, kNow);
    query(p, QDate(2025, 1, 1), QDate(2025, 1, 31));
    EXPECT_EQ(p.Label_RecordT1->text(), "共2048条");
    p.RzBmpBtn_AllCheckClick();
    chooser.answer = QString::fromStdString(d.folder().str()) + "/big.csv";
    p.RzBmpButton4Click();
    EXPECT_EQ(boxes.last(), "数据成功导出至：" + chooser.answer);
    // One line end for each of the 2048 rows and one for the title line.
    EXPECT_EQ(QString::fromUtf8(readFile(chooser.answer)).count("\r\n"), 2049);
}

TEST_P(ReportPages, DetailStatesNameTreeAndAccessCode) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    DayRow n;
    n.name = "正常人";
    reports_test::addDay(d, n);
    DayRow h;
    h.name = "假日人";
    // Holiday hours without an overtime count, which the overtime box has to find too.
    h.holidayHour = 3.5;
    h.holidayDay = 0.5;
    reports_test::addDay(d, h);
    DayRow late;
    late.name = "迟到人";
    late.delay = 1;
    reports_test::addDay(d, late);
    DayRow none;
    none.name = "";
    reports_test::addDay(d, none);
    d.addDepartment("一号楼", 1, 0);
    TfrmCWRecord1 p(d.conn(), 0, nullptr, kNow);
    // The hint is real text in the search field. The query must not take it for a name, or the
    // next search would find nothing.
    EXPECT_EQ(p.Edit_Select2->text(), "姓名/编号");
    p.RzCBox_2->setChecked(true);
    query(p, QDate(2025, 1, 1), QDate(2025, 1, 1));
    ASSERT_EQ(p.model().rowCount(), 1);
    // The overtime box alone finds the person with holiday hours; section 3 of a row is the name.
    EXPECT_EQ(p.model().rows[0][3], "假日人");
    p.RzCBox_1->setChecked(true);
    p.RzCBox_2->setChecked(false);
    p.RzCBox_4->setChecked(true);
    query(p, QDate(2025, 1, 1), QDate(2025, 1, 1));
    // Boxes 1 and 4 together give the normal days and the late ones. The holiday row counts as
    // normal, hence 3.
    EXPECT_EQ(p.model().rowCount(), 3);
    p.RzBBtn_Cancel2Click();
    // Cancel unticks the boxes and puts the hint back, so the query after it runs without any
    // state or name condition.
    EXPECT_FALSE(p.RzCBox_1->isChecked() || p.RzCBox_4->isChecked());
    EXPECT_EQ(p.Edit_Select2->text(), "姓名/编号");
    query(p, QDate(2025, 1, 1), QDate(2025, 1, 1));
    EXPECT_EQ(p.model().rowCount(), 3);  // the row without a name is not found
    // The tree finds it: root condition covers "一号楼".
    p.TreeView1->setCurrentItem(p.TreeView1->topLevelItem(0));
    p.TreeView1Click();
    // The tree filters by address and day and has no condition on the name, so the fourth row
    // appears.
    EXPECT_EQ(p.model().rowCount(), 4);
    // Access code: default, then a code of the settings file.
    EXPECT_TRUE(p.DBGridEh2->isColumnHidden(27));
    // One digit short of the code, so nothing may change.
    p.Edit_Select2->setText("7182940");
    EXPECT_TRUE(p.DBGridEh2->isColumnHidden(27));
    // The field is checked as its text changes, with no button pressed. On a match the hidden
    // columns appear and the field is emptied, so the code does not stay behind as search text.
    p.Edit_Select2->setText("71829406");
    EXPECT_FALSE(p.DBGridEh2->isColumnHidden(27));
    EXPECT_FALSE(p.DBGridEh2->isColumnHidden(38));
    EXPECT_EQ(p.Edit_Select2->text(), "");
    QDir().mkpath(app::ProgramFolder() + "iniconfig");
    // The folder must exist before the settings file can be written into it.
    ASSERT_TRUE(ini::writeString(app::settingsPath().toStdString(), kAccessCodeSection, kAccessCodeKey, "12345678"));
    // A second page is built after the file is written. A code from the file replaces the default
    // one, which then opens nothing.
    TfrmCWRecord1 q(d.conn(), 0, nullptr, kNow);
    q.Edit_Select2->setText("71829406");
    EXPECT_TRUE(q.DBGridEh2->isColumnHidden(27));
    q.Edit_Select2->setText("12345678");
    EXPECT_FALSE(q.DBGridEh2->isColumnHidden(27));
}

TEST_P(ReportPages, DepartmentPages) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    d.addDepartment("行政部", 1, 0);
    d.addDepartment("研发部", 1, 0);
    // On 10 January both departments have a row, on the 11th only 研发部. The results of 2 and 1 rows
    // below follow from this.
    reports_test::addDepartmentDay(d, "行政部", 20250110, 5, 4);
    reports_test::addDepartmentDay(d, "研发部", 20250110, 9, 9);
    reports_test::addDepartmentDay(d, "研发部", 20250111, 9, 8);
    // Both pages share one base class and go through the same steps; daily picks the texts and
    // widths in which they differ.
    for (const bool daily : {false, true}) {
        SCOPED_TRACE(daily ? "daily" : "head counts");
        std::unique_ptr<DepartmentDayPage> p;
        if (daily)
            p = std::make_unique<TfrmCWdepartmentDay1>(d.conn(), 3, nullptr, kNow);
        else
            p = std::make_unique<TfrmCWdepartmentPerNum1>(d.conn(), 3, nullptr, kNow);
        EXPECT_EQ(p->Edit_Select2->text(), "班级/部门");
        EXPECT_EQ(p->model().headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "班级/部门");
        // Same day, start time after end time: refused.
        p->RzDTP_Start->setDateTime(QDateTime(QDate(2025, 1, 10), QTime(12, 0)));
        p->RzDTP_End->setDateTime(QDateTime(QDate(2025, 1, 10), QTime(8, 0)));
        p->RzBBtn_Select2Click();
        // Unlike the detail test, the dates are equal here and only the times are reversed, so the
        // comparison includes the time of day. The two pages word the refusal differently.
        EXPECT_EQ(boxes.last(), daily ? "开始时间不能大于结束时间" : "数据统计异常，请重新操作");
        // The refusal must come before the query: the model has not been opened.
        EXPECT_FALSE(p->model().open);
        // Default times: the day is listed.
        p->RzDTP_Start->setDateTime(QDateTime(QDate(2025, 1, 10), QTime(0, 0)));
        p->RzDTP_End->setDateTime(QDateTime(QDate(2025, 1, 10), QTime(18, 0)));
        p->RzBBtn_Select2Click();
        EXPECT_EQ(p->model().rowCount(), 2);
        p->RzBmpButton4Click();
        // Nothing is marked, and each page answers the export with its own text.
        EXPECT_EQ(boxes.last(), daily ? "请先选择需要导出的部门信息！" : "请先进行数据查询，然后再进行导出操作！");
        p->Edit_Select2->setText("研发");
        p->RzDTP_End->setDateTime(QDateTime(QDate(2025, 1, 31), QTime(18, 0)));
        p->RzBBtn_Select2Click();
        // A part of the name is enough. The two rows are the two days of 研发部, since the range now
        // reaches to the end of the month.
        EXPECT_EQ(p->model().rowCount(), 2);
        // Refused tree click keeps the previous filter.
        p->RzDTP_Start->setDateTime(QDateTime(QDate(2025, 2, 1), QTime(0, 0)));
        p->TreeView1->setCurrentItem(p->TreeView1->topLevelItem(0)->child(0));
        p->TreeView1Click();
        EXPECT_EQ(boxes.last(), "开始日期不能大于结束日期");
        // Changing the page size reads the rows again with the stored filter. If the refused click
        // had already replaced that filter, 行政部 would show up here.
        p->RzCBox_PageNum1Change();
        EXPECT_EQ(p->model().rowCount(), 2);
        for (int r = 0; r < 2; ++r) EXPECT_EQ(p->model().rows[r][3], "研发部");
        // Tree click on 行政部.
        p->RzDTP_Start->setDateTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        p->TreeView1Click();
        // The same tree node is still the current one. With a valid range the click now goes
        // through, and its filter takes the place of the search text.
        ASSERT_EQ(p->model().rowCount(), 1);
        EXPECT_EQ(p->model().rows[0][3], "行政部");
        p->RzBBtn_Cancel2Click();
        EXPECT_EQ(p->Edit_Select2->text(), "班级/部门");
        // Widths at 1000 pixels.
        EXPECT_EQ(DepartmentDayPage::dataColumnWidth(daily, 1000), daily ? 115 : 227);
        p->resize(1200, 700);
        p->show();
        // Called directly, so the widths are set without waiting for the timer to run out.
        p->Timer_MaxMinTimer();
        // The two pages measure from different widgets: the daily page from its grid, the head
        // counts from the filter panel.
        const int w = daily ? p->DBGridEh2->width() : p->FilterPanel->width();
        EXPECT_EQ(p->DBGridEh2->columnWidth(3), DepartmentDayPage::dataColumnWidth(daily, w));
    }
}

TEST_P(ReportPages, MenuTilesAndRegistry) {
    SCHEDULE_DB(d, GetParam());
    reports_test::addDay(d, DayRow{});
    {
        // The scene given to the menu chooses its words, here teams instead of departments. The
        // block closes this menu before the main one is built.
        TfrmCWTotal1 scene1(d.conn(), 1);
        EXPECT_EQ(scene1.Label2->text(), "班组统计");
    }
    TfrmCWTotal1 m(d.conn(), 0);
    EXPECT_EQ(m.Label2->text(), "部门统计");
    for (int t = 1; t <= 9; ++t) EXPECT_TRUE(m.Images[t - 1]->isEnabled()) << t;
    m.ImageClick(2);
    EXPECT_TRUE(m.pageAreaShown());
    auto* page = qobject_cast<TfrmCWRecord1*>(m.embedded());
    ASSERT_TRUE(page);
    // Tiles are numbered from 1 but their open flags from 0, so tile 2 owns flag 1.
    EXPECT_TRUE(reportPages().open[1]);
    query(*page, QDate(2025, 1, 1), QDate(2025, 1, 31));
    EXPECT_EQ(page->model().rowCount(), 1);
    page->RzBBtn_backClick();
    // Going back only hides the page area. The page itself stays alive, as the next click on the
    // same tile proves.
    EXPECT_FALSE(m.pageAreaShown());
    m.ImageClick(2);
    EXPECT_EQ(m.embedded(), page);  // same page, filter kept, grid empty
    EXPECT_EQ(page->model().rowCount(), 0);
    // The count and the filter outlive the return to the menu although the grid is emptied. Any
    // paging button reads the rows again, without a new query.
    EXPECT_EQ(page->Label_RecordT1->text(), "共1条");
    page->RzBBtn_First1Click();
    EXPECT_EQ(page->model().rowCount(), 1);
    m.frmCWTotalMaxMin();  // nothing for the detail page
    m.ImageClick(7);
    EXPECT_TRUE(qobject_cast<TfrmCWdepartmentPerNum1*>(m.embedded()));
    int flags = 0;
    // Opening another tile replaces the embedded page, so the flag of the detail page must be gone
    // and exactly one flag set.
    for (bool f : reportPages().open) flags += f;
    EXPECT_EQ(flags, 1);
    EXPECT_TRUE(reportPages().open[6]);
    m.ImageClick(8);
    auto* daily = qobject_cast<TfrmCWdepartmentDay1*>(m.embedded());
    ASSERT_TRUE(daily);
    m.frmCWTotalMaxMin();
    // A change of the window size only starts the page's timer; the widths are set when it fires.
    EXPECT_TRUE(daily->Timer_MaxMin->isActive());
    // A renamed unit reaches the embedded page's tree.
    d.addDepartment("新楼", 1, 0);
    m.frmCWTotal_CW();
    // The department was added after the page had opened. The menu passes the refresh on, and the
    // tree is filled anew with this one unit.
    EXPECT_EQ(daily->tree().Nodes.size(), 1u);
    EXPECT_EQ(daily->TreeView1->topLevelItem(0)->child(0)->text(0), "新楼");
}

TEST_P(ReportPages, PagesInEnglishAndTraditionalWithPictures) {
    SCHEDULE_DB(d, GetParam());
    for (int i = 0; i < 12; ++i) {
        DayRow r;
        r.name = QString("员工%1号很长很长的名字").arg(i);
        r.delay = i % 3 == 0;
        reports_test::addDay(d, r);
        reports_test::addDepartmentDay(d, QString("部门%1").arg(i), 20250101, 10, 10 - i % 4);
    }
    {
        // The language applies inside this block only, so the Traditional Chinese block and the
        // pictures start from the language set before.
        Language en(2);
        TfrmCWRecord1 p(d.conn(), 0, nullptr, kNow);
        EXPECT_EQ(p.windowTitle(), "Attendance detail");
        EXPECT_EQ(p.RzBBtn_Select2->text(), "Query");
        EXPECT_EQ(p.RzCBox_2->text(), "Overtime");
        EXPECT_EQ(p.model().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Person code");
        EXPECT_EQ(p.RzCBox_PageNum1->itemText(0), "10 rows/page");
        EXPECT_EQ(p.model().headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "Building/unit");
        EXPECT_EQ(p.TreeView1->topLevelItem(0)->text(0), "All buildings");
        EXPECT_EQ(p.Edit_Address1->text(), "Building/unit");
        EXPECT_EQ(p.Edit_Select2->text(), "Name/code");
        TfrmCWdepartmentDay1 q(d.conn(), 0, nullptr, kNow);
        EXPECT_EQ(q.windowTitle(), "Daily report");
    }
    {
        Language tw(1);
        TfrmCWRecord1 p(d.conn(), 0, nullptr, kNow);
        EXPECT_EQ(p.windowTitle(), "考勤明細");
        // This word is the same in both scripts, so the other texts of the block are the ones that
        // prove the conversion.
        EXPECT_EQ(p.RzCBox_3->text(), "缺勤");
        EXPECT_EQ(p.model().headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "樓棟單元");
        query(p, QDate(2025, 1, 1), QDate(2025, 1, 31));
        EXPECT_EQ(p.Label_RecordT1->text(), "共12條");
        TfrmCWdepartmentPerNum1 q(d.conn(), 0, nullptr, kNow);
        EXPECT_EQ(q.windowTitle(), "出勤人數");
    }
    // Pictures of the two pages, for a look.
    const QString out = QString(VQ_SCREENSHOT_DIR);
    QDir().mkpath(out);
    TfrmCWRecord1 p(d.conn(), 0, nullptr, kNow);
    p.resize(1280, 720);
    p.show();
    query(p, QDate(2025, 1, 1), QDate(2025, 1, 31));
    // Marks the second row, so the picture also shows a ticked one.
    p.DBGridEh2MouseUp(1, 3);
    // A long name is cut with "..." by the grid's font.
    EXPECT_TRUE(p.shownCell(0, 3, 70).endsWith(QChar(0x2026)));
    // The same name fits into 400 pixels whole, so the dots above come from the width of 70 and
    // not from the text itself.
    EXPECT_FALSE(p.shownCell(0, 3, 400).endsWith(QChar(0x2026)));
    // The engine's name is part of the file name, so the two runs do not overwrite each other's
    // picture.
    EXPECT_TRUE(p.grab().save(out + "/detail_" + QString::fromStdString(schedule_test::backendName(GetParam())) + ".png"));
    TfrmCWdepartmentDay1 q(d.conn(), 0, nullptr, kNow);
    q.resize(1280, 720);
    q.show();
    q.RzDTP_Start->setDateTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    q.RzBBtn_Select2Click();
    // Sets the column widths now, since the picture is taken before the timer could fire.
    q.Timer_MaxMinTimer();
    EXPECT_TRUE(q.grab().save(out + "/daily_" + QString::fromStdString(schedule_test::backendName(GetParam())) + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportPages, testing::ValuesIn(schedule_test::kBackends),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
