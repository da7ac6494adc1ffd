// The units and teams pages offscreen on SQLite and MariaDB: the messages
// of their editors, the edit run over marked rows, renames that reach
// workers and schedules (and leave nothing changed when they fail half
// way), delete guards, the region and date round trip, the export read
// back, ID numbers, the unit column and the filters.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "site/TFrmClassManage.h"
#include "site/TFrmCreateUnitManage.h"
#include "site/tests/site_fixture.h"

using namespace site_test;

namespace {

// Drives the units page and the teams page through their handlers, without a visible window, and
// checks messages, cells and stored rows on both engines. A test fills the tables, installs Boxes,
// creates the page, queries the grid, marks rows, and then presses edit, delete or export. Units,
// teams, workers and schedules are tied partly by key and partly by name: a team holds its unit's
// key, a worker holds both names as text, and a schedule is named unit + team run together. Most
// of the rename and delete cases follow from that.
class UnitsPage : public ::testing::TestWithParam<Backend> {};
class TeamsPage : public ::testing::TestWithParam<Backend> {};

// Marks rows directly in the table, behind the grid's back. Table and column names can't be bound
// as parameters, so they are put into the text. The embedded engine gets -1 and the other 1, while
// other tests here write 1 on both, so a mark has to be understood as "not 0".
void markAll(Db& d, const QString& table, const QString& mark) {
    d.exec(QString("UPDATE %1 SET %2 = %3").arg(table, mark, d.conn().engine() == db::Engine::Embedded ? "-1" : "1"));
}

// Expects an open editor. It leaves the region alone, so the save takes whatever the two region
// boxes show; type 0 is the entry for no type.
void fillUnit(TFrmCreateUnitManage& p, const QString& name, const QDate& in, const QDate& out, int type = 0) {
    p.edtName->setText(name);
    p.DtInDate->setDate(in);
    p.DtOutDate->setDate(out);
    p.cbbParticipationType->setCurrentIndex(type);
}

TEST_P(UnitsPage, EditorMessagesAndWhatASaveStores) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    addUnit(d, "中建一局");
    TFrmCreateUnitManage p(d.conn());
    ASSERT_TRUE(p.QueryFirstPage());
    const QDate day(2025, 3, 1);
    struct Row {
        const char* name;
        const char* unit;
        QDate in, out;
        const char* message;
    };
    // The first three rows fail for one reason each. The third has blanks around a name already
    // stored, so the names must be trimmed before they are compared. The last shows that entry and
    // exit on the same day are allowed.
    const Row rows[] = {
        {"emptyName", "", day, day, "单位名称不能为空"},
        {"entryAfterExit", "新单位", day.addDays(1), day, "进场日期不能大于退场日期"},
        {"takenAfterTrim", "  中建一局 ", day, day, "该单位名称已经存在！"},
        {"sameDayAccepted", " 新单位 ", day, day, "保存数据成功！"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Opens the editor for a new unit in each round, so a refused input does not carry over to
        // the next case.
        p.RzBmpButton1Click();
        fillUnit(p, r.unit, r.in, r.out);
        p.btnAddContinuationClick();
        EXPECT_EQ(boxes.last(), r.message);
    }
    // Stored trimmed, without a type as "无", with the region chosen.
    EXPECT_EQ(d.texts("SELECT PU_ParticipationType, PU_InDate, PU_Regio FROM FC_ParticipatingUnits WHERE PU_Name = "
                      "'新单位'"),
              (std::vector<QString>{"无;2025-03-01;北京市|东城区"}));
    // "添加并继续" keeps the type and resets the region to the first entries.
    p.RzBmpButton1Click();
    // Type 7 is not the default, so finding it again after the save shows that it was kept and not
    // merely reset.
    fillUnit(p, "监理单位", day, day, 7);
    p.cbbArea->setCurrentIndex(3);
    // Fills the district box for the province at index 3. No district is chosen by hand, so the
    // first one is stored, as the count for 重庆市|万州区 confirms.
    p.cbbAreaChange();
    p.btnAddContinuationClick();
    EXPECT_EQ(p.cbbParticipationType->currentIndex(), 7);
    EXPECT_EQ(p.cbbArea->currentText(), "北京市");
    EXPECT_EQ(p.cbbArea2->currentText(), "东城区");
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_ParticipatingUnits WHERE PU_Regio = '重庆市|万州区'"), 1);
    p.edtName->setText("x");
    p.btnCancelClick();  // the editor's "重置": fields and the type list
    EXPECT_TRUE(p.edtName->text().isEmpty());
    EXPECT_EQ(p.cbbParticipationType->currentIndex(), 0);
    // Closes the editor, so that the editorOpen check after the refused edit below starts from a
    // closed one.
    p.RzBitBtn7Click();
    // Edits: nothing marked; another unit's name; an empty name.
    p.btnEditClick();
    EXPECT_EQ(boxes.last(), "请先选择需要编辑的参建单位信息！");
    EXPECT_FALSE(p.editorOpen());
    // The mark is written to the table with no new query of the grid, and btnEditClick still finds
    // it: the edit goes by the stored marks, not by what the grid last loaded.
    d.exec("UPDATE FC_ParticipatingUnits SET PU_Select = 1 WHERE PU_Name = '新单位'");
    p.btnEditClick();
    ASSERT_TRUE(p.editorOpen());
    EXPECT_EQ(p.edtName->text(), "新单位");
    p.edtName->setText("中建一局");
    p.btnEditContinuClick();
    EXPECT_EQ(boxes.last(), "该单位名称已经存在！");
    p.edtName->clear();
    p.btnEditContinuClick();
    // The edit messages end in "！" where some of the add messages do not. Both are compared
    // exactly, so the two sets must not be merged.
    EXPECT_EQ(boxes.last(), "单位名称不能为空！");
    // The unit's own name is put back, so that the dates are the only fault left: entry on 3 March
    // against the stored exit on 1 March.
    p.edtName->setText("新单位");
    p.DtInDate->setDate(day.addDays(2));
    p.btnEditContinuClick();
    EXPECT_EQ(boxes.last(), "进场日期不能大于退场日期！");
    // Still one row of that name, so the refused rename wrote nothing.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_ParticipatingUnits WHERE PU_Name = '中建一局'"), 1);
}

// The keys rise in the order a, b, c, so the run has to go c, b, a. Each save loads the next
// marked unit into the same editor until none is left.
TEST_P(UnitsPage, EditRunGoesThroughTheMarkedUnitsFromTheHighestKey) {
    SITE_DB(d, GetParam());
    const int a = addUnit(d, "甲"), b = addUnit(d, "乙"), c = addUnit(d, "丙");
    Boxes boxes;
    TFrmCreateUnitManage p(d.conn());
    ASSERT_TRUE(p.QueryFirstPage());
    markAll(d, "FC_ParticipatingUnits", "PU_Select");
    p.btnEditClick();
    EXPECT_EQ(p.Edit_Vis_AutoId->text().toInt(), c);
    p.btnEditContinuClick();  // the question, answered yes
    // One box in all: an intermediate save reports no success of its own, it only asks whether to
    // go on.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.last(), "您本次选择了多个参建单位，是否需要继续编辑下一个参建单位");
    EXPECT_EQ(p.Edit_Vis_AutoId->text().toInt(), b);
    p.btnEditContinuClick();  // no question now
    // The question is asked once per run. A second one would make this count 2.
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(p.Edit_Vis_AutoId->text().toInt(), a);
    p.btnEditContinuClick();
    EXPECT_EQ(boxes.last(), "编辑的参建单位信息完成！");
    EXPECT_FALSE(p.editorOpen());
    // Each saved unit loses its mark. A mark left behind would bring the unit back in the next
    // run.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_ParticipatingUnits WHERE PU_Select <> 0"), 0);
}

// A unit's rename has to find its schedules by two ways. AT2 has no worker and is found through
// team T2 of unit A; AT3 belongs to worker y, whose team T3 now stands under C, and is found
// through the worker. Using only one way would leave one of them under the old name.
TEST_P(UnitsPage, RenameReachesWorkersAndTheUnitsSchedulesOnly) {
    SITE_DB(d, GetParam());
    const int a = addUnit(d, "A"), other = addUnit(d, "C");
    addTeam(d, "T1", a);
    addTeam(d, "T2", a);
    addTeam(d, "T1x", other);
    for (int i = 0; i < 3; ++i) addWorker(d, QString("w%1").arg(i), "A", "T1");
    addWorker(d, "x", "C", "T1x");
    // A team moved to C without a rename: its worker and schedule stay under A.
    addTeam(d, "T3", other);
    addWorker(d, "y", "A", "T3");
    for (const char* s : {"AT1", "AT2", "CT1x", "AT3"}) addSchedule(d, s);
    Boxes boxes;
    TFrmCreateUnitManage p(d.conn());
    ASSERT_TRUE(p.QueryFirstPage());
    d.exec("UPDATE FC_ParticipatingUnits SET PU_Select = 1 WHERE PU_Name = 'A'");
    p.btnEditClick();
    p.edtName->setText("B");
    p.btnEditContinuClick();
    EXPECT_EQ(boxes.last(), "编辑的参建单位信息完成！");
    // w0 to w2 and y, four in all. y follows because his row names unit A, although his team
    // belongs to C.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkerInfo WHERE WI_PName = 'B'"), 4);
    EXPECT_EQ(d.texts("SELECT WT_Name FROM FC_WorkTime ORDER BY WT_Name"),
              (std::vector<QString>{"BT1", "BT2", "BT3", "CT1x"}));
    // Every worker's unit + team key names a schedule row.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkerInfo w WHERE NOT EXISTS (SELECT 1 FROM FC_WorkTime s "
                      "WHERE s.WT_Name = " +
                      QString(d.conn().engine() == db::Engine::MySql ? "CONCAT(w.WI_PName, w.WI_TName)"
                                                                     : "w.WI_PName || w.WI_TName") +
                      ")"),
              0);
    // The worker of the other unit keeps his name, just as CT1x keeps its own.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkerInfo WHERE WI_PName = 'C'"), 1);
}

// Unit and workers are written before the schedules, so by the time the trigger refuses, the
// earlier changes have to be rolled back. This holds only if the whole save runs in one
// transaction.
TEST_P(UnitsPage, ARenameFailingHalfWayLeavesNothingChanged) {
    SITE_DB(d, GetParam());
    const int a = addUnit(d, "A");
    addTeam(d, "T1", a);
    addWorker(d, "w", "A", "T1");
    addSchedule(d, "AT1");
    // The schedule rows refuse every change: the last statement of the save fails.
    if (d.conn().engine() == db::Engine::Embedded)
        d.exec("CREATE TRIGGER no_change BEFORE UPDATE ON FC_WorkTime BEGIN SELECT RAISE(ABORT, 'refused'); END");
    else
        d.exec("CREATE TRIGGER no_change BEFORE UPDATE ON FC_WorkTime FOR EACH ROW "
               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    Boxes boxes;
    TFrmCreateUnitManage p(d.conn());
    ASSERT_TRUE(p.QueryFirstPage());
    d.exec("UPDATE FC_ParticipatingUnits SET PU_Select = 1");
    p.btnEditClick();
    p.edtName->setText("B");
    p.btnEditContinuClick();
    EXPECT_TRUE(boxes.last().startsWith("保存数据失败：")) << boxes.last().toStdString();
    // The editor stays open after the failure, and the unit keeps its mark, so the operator can
    // try again.
    EXPECT_TRUE(p.editorOpen());
    // The name is A again and the mark is still 1: clearing the mark belongs to the same
    // transaction as the rename.
    EXPECT_EQ(d.texts("SELECT PU_Name, PU_Select FROM FC_ParticipatingUnits"), (std::vector<QString>{"A;1"}));
    EXPECT_EQ(d.texts("SELECT WI_PName FROM FC_WorkerInfo"), (std::vector<QString>{"A"}));
    EXPECT_EQ(d.texts("SELECT WT_Name FROM FC_WorkTime"), (std::vector<QString>{"AT1"}));
}

// Two guards work in different ways: teams refer to a unit by its key, workers by its name. One
// unit is held by each, one is free, and one is left unmarked to show that the delete touches
// marked rows only.
TEST_P(UnitsPage, DeleteKeepsUnitsThatTeamsOrWorkersUse) {
    SITE_DB(d, GetParam());
    const int used = addUnit(d, "有班组");
    addUnit(d, "有工人");
    addUnit(d, "空单位");
    addUnit(d, "未选");
    addTeam(d, "T", used);
    addWorker(d, "w", "有工人", "");
    Boxes boxes;
    TFrmCreateUnitManage p(d.conn());
    // Pressed before the grid has loaded anything; the page must answer with the message as it
    // does for a loaded grid without marks.
    p.RzBmpButton2Click();
    EXPECT_EQ(boxes.last(), "请先选择需要删除的参建单位信息！");
    ASSERT_TRUE(p.QueryFirstPage());
    p.RzBmpButton2Click();
    EXPECT_EQ(boxes.last(), "请先选择需要删除的参建单位信息！");
    d.exec("UPDATE FC_ParticipatingUnits SET PU_Select = 1 WHERE PU_Name <> '未选'");
    // Used up by the next question. Later boxes get the default answer yes, so the second attempt
    // goes through.
    boxes.answers = {2};  // "no" first: nothing happens
    p.RzBmpButton2Click();
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_ParticipatingUnits"), 4);
    // Cleared so that the two messages looked for below can only come from the second attempt.
    boxes.texts.clear();
    p.RzBmpButton2Click();
    EXPECT_TRUE(boxes.texts.contains("参建单位[有班组]已在班组中使用，不允许删除！"));
    EXPECT_TRUE(boxes.texts.contains("参建单位[有工人]已在工人信息中使用，不允许删除！"));
    // Only 空单位 is gone. A refused unit does not stop the run for the others.
    EXPECT_EQ(d.texts("SELECT PU_Name FROM FC_ParticipatingUnits ORDER BY PU_AutoId"),
              (std::vector<QString>{"有班组", "有工人", "未选"}));
    // Refused units lose their mark as well, so nothing stays selected after the run.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_ParticipatingUnits WHERE PU_Select <> 0"), 0);
    EXPECT_EQ(p.grid()->currentPage(), 0);
}

TEST_P(UnitsPage, RegionAndDatesComeBackAsStored) {
    SITE_DB(d, GetParam());
    // Two ways of writing the same day, with a one-digit day and no zero padding, and a text that
    // is no date at all. The first two must give 2019-11-06, the third falls back to today.
    for (const char* date : {"2019/11/6", "2019.11.6", "乱码"}) {
        SCOPED_TRACE(date);
        d.exec("DELETE FROM FC_ParticipatingUnits");
        d.exec("INSERT INTO FC_ParticipatingUnits (PU_Name, PU_Regio, PU_InDate, PU_OutDate, PU_Select) "
               "VALUES ('甲', '北京市|东城区', ?, '', 1)",
               {QString(date)});
        // Boxes clears the responder when it is destroyed, so only one should live at a time. Each
        // round, and the part after the loop, therefore has its own.
        Boxes boxes;
        TFrmCreateUnitManage p(d.conn());
        ASSERT_TRUE(p.grid()->query({}));
        // The grid shows the region without the '|', while the table keeps it. The editor needs
        // the separator to split province and district again.
        EXPECT_EQ(p.grid()->model().rows[0][5], "北京市东城区");
        // Written again after the query, so the edit finds the unit marked whatever the query does
        // to the marks.
        d.exec("UPDATE FC_ParticipatingUnits SET PU_Select = 1");
        p.btnEditClick();
        ASSERT_TRUE(p.editorOpen());
        EXPECT_EQ(p.cbbArea->currentText(), "北京市");
        EXPECT_EQ(p.cbbArea2->currentText(), "东城区");
        EXPECT_EQ(p.DtInDate->date(), QString(date) == "乱码" ? QDate::currentDate() : QDate(2019, 11, 6));
        // An exit date that is not there opens as today too, since a date field can't stay blank.
        EXPECT_EQ(p.DtOutDate->date(), QDate::currentDate());
    }
    // A province that the file does not list opens with none chosen.
    d.exec("UPDATE FC_ParticipatingUnits SET PU_Regio = '火星|北区', PU_Select = 1");
    Boxes boxes;
    TFrmCreateUnitManage p(d.conn());
    ASSERT_TRUE(p.grid()->query({}));
    // As in the loop, marked again after the query and before the edit.
    d.exec("UPDATE FC_ParticipatingUnits SET PU_Select = 1");
    p.btnEditClick();
    EXPECT_TRUE(p.editorOpen());
    // -1 is Qt's "no current item". Falling back to the first province instead would quietly give
    // the unit a region it never had.
    EXPECT_EQ(p.cbbArea->currentIndex(), -1);
}

// The row is built to strain the file format: a quote and a comma in the name, two values that
// start with '=', a date, and an exit date left out.
TEST_P(UnitsPage, ExportWritesTheMarkedRowsUnderTheFilter) {
    SITE_DB(d, GetParam());
    d.exec("INSERT INTO FC_ParticipatingUnits (PU_Name, PU_CreditCode, PU_ParticipationType, PU_Regio, PU_InDate, "
           "PU_OutDate, PU_PerName, PU_PerPhone) VALUES ('A\"B,C', '=1', '监理', '北京市|东城区', '2024-01-02', '', "
           "'李四', '=2+3')");
    addUnit(d, "未选中");
    Boxes boxes;
    TFrmCreateUnitManage p(d.conn());
    p.btnSelectExportClick();
    EXPECT_EQ(boxes.last(), "请先选择需要导出的参建单位信息！");
    ASSERT_TRUE(p.QueryFirstPage());
    p.btnSelectExportClick();
    EXPECT_EQ(boxes.last(), "请先选择需要导出的参建单位信息！");
    // Here the mark is set through the grid, and by position: newer rows come first, so row 0 is
    // 未选中 and row 1 the older unit.
    p.grid()->toggleRow(1);  // the older unit, 'A"B,C'
    p.btnSelectExportClick();
    ASSERT_FALSE(p.RzPanel17->isHidden());
    // ".csv" is added to a name without an ending and also to one with another ending: report
    // becomes report.csv, report.xlsx becomes report.xlsx.csv.
    for (const char* chosen : {"report", "report.xlsx"}) {
        SCOPED_TRACE(chosen);
        // toggleRow flips the mark, so it is called only when the mark is off. An unconditional
        // call could take away a mark that is still there.
        if (!p.grid()->model().marks[1]) p.grid()->toggleRow(1);
        Chooser c(QString(d.folder().path().c_str()) + "/" + chosen);
        p.RzBitBtn1Click();
        const QString file = c.answer + ".csv";
        EXPECT_EQ(boxes.last(), "数据导出成功！");
        EXPECT_TRUE(boxes.texts.contains("文件保存至" + file));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise
        // the encoding. They are cut off with mid(3) before the lines are compared.
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
        // The last line ends in a line break too, so the split yields an empty third part. A
        // fourth would mean that the unmarked unit was exported.
        ASSERT_EQ(lines.size(), 3);  // header, one row, the end
        EXPECT_EQ(lines[0], "\"单位名称\",\"社会信用代码\",\"参建类型\",\"注册地区\",\"进场日期\",\"退场日期\","
                            "\"项目经理\",\"联系方式\"");
        // A quote inside a value is doubled. Values that start with '=' and the date get a leading
        // apostrophe, so a spreadsheet takes them as text: =2+3 is not worked out to 5. The region
        // keeps its '|', unlike in the grid.
        EXPECT_EQ(lines[1], "\"A\"\"B,C\",\"'=1\",\"监理\",\"北京市|东城区\",\"'2024-01-02\",\"\",\"李四\",\"'=2+3\"");
        EXPECT_TRUE(p.RzPanel17->isHidden());
    }
    // A chooser cancelled writes nothing and closes the panel.
    p.btnSelectExportClick();
    Chooser none("");
    const int boxesBefore = boxes.texts.size();
    p.RzBitBtn1Click();
    // No new box: a cancelled choice reports neither success nor failure.
    EXPECT_EQ(boxes.texts.size(), boxesBefore);
    EXPECT_TRUE(p.RzPanel17->isHidden());
}

// Team names must be unique across units, and an ID number is judged by its length alone, 15 or
// 18, with blanks counting as none given.
TEST_P(TeamsPage, EditorMessagesAndIdNumbers) {
    SITE_DB(d, GetParam());
    const int u1 = addUnit(d, "一公司");
    const int u2 = addUnit(d, "二公司");
    addTeam(d, "钢筋班", u2);
    Boxes boxes;
    TFrmClassManage p(d.conn());
    // The unit boxes have to be filled first, otherwise findData finds no entry for the unit's
    // key.
    p.FillUnitCombos();
    ASSERT_TRUE(p.QueryFirstPage());
    const int item1 = p.cbbParticipationType->findData(u1);
    struct Row {
        const char* name;
        const char* team;
        bool unit;
        QString idNum;
        const char* message;
    };
    // The number of 16 characters is refused while 15 with letters and dashes passes. 钢筋班 exists
    // only under the other unit and is written with blanks, so it is refused after trimming and in
    // spite of the different unit.
    const Row rows[] = {
        {"emptyName", "", true, "", "班组名称不能为空"},
        {"noUnit", "木工班", false, "", "请选择所属参建单位"},
        {"sixteen", "木工班", true, QString(16, 'X'), "您输入的不是有效身份证号"},
        {"takenInAnotherUnit", " 钢筋班 ", true, "", "该班组名称已经存在！"},
        {"fifteenAnyCharacters", "木工班", true, "ab-cd-ef-gh-ijk", "保存数据成功"},
        {"eighteen", "瓦工班", true, QString(18, '9'), "保存数据成功"},
        {"blanksOnly", "油漆班", true, "   ", "保存数据成功"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        p.RzBmpButton1Click();
        p.edtName->setText(r.team);
        // Entry 0 stands for no unit chosen. The real units carry their key as item data.
        p.cbbParticipationType->setCurrentIndex(r.unit ? item1 : 0);
        p.edtIDNum->setText(r.idNum);
        p.btnAddContinuationClick();
        EXPECT_EQ(boxes.last(), r.message);
    }
    // The three accepted rows, 木工班, 瓦工班 and 油漆班. The four refused ones stored nothing.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_TeamInfo WHERE PU_AutoId = ?", {u1}), 3);
    // "添加并继续" keeps the unit.
    EXPECT_EQ(p.cbbParticipationType->currentIndex(), item1);
    p.RzBitBtn7Click();
    // Edit messages.
    d.exec("UPDATE FC_TeamInfo SET TI_Select = 1 WHERE TI_Name = '木工班'");
    // From here on the faults are put in one at a time and each is repaired before the next, so
    // that a message can have only one cause. The wording differs from that of the add button and
    // is compared exactly.
    p.btnEditClick();
    ASSERT_TRUE(p.editorOpen());
    EXPECT_EQ(p.cbbParticipationType->currentIndex(), item1);
    p.edtName->clear();
    p.btnEditContinuClick();
    EXPECT_EQ(boxes.last(), "班组称不能为空!");
    p.edtName->setText("钢筋班");
    p.btnEditContinuClick();
    EXPECT_EQ(boxes.last(), "该班组名称已经存在！");
    p.edtName->setText("木工班");
    p.edtIDNum->setText("123");
    p.btnEditContinuClick();
    EXPECT_EQ(boxes.last(), "您输入的不是有效身份证号!");
    p.edtIDNum->clear();
    p.cbbParticipationType->setCurrentIndex(0);
    p.btnEditContinuClick();
    EXPECT_EQ(boxes.last(), "请选择所属参建单位!");
}

// A team's rename goes by name, through the workers: whoever carries the old team name gets the
// new one, whatever his unit. The schedules to rename are then those named by such a worker's unit
// + the old team name, so 丙一班 stays.
TEST_P(TeamsPage, RenameReachesTheWorkersOfItsNameAndTheSchedulesTheyName) {
    SITE_DB(d, GetParam());
    const int u = addUnit(d, "甲");
    const int other = addUnit(d, "乙");
    addTeam(d, "一班", u);
    for (int i = 0; i < 4; ++i) addWorker(d, QString("w%1").arg(i), "甲", "一班");
    addWorker(d, "x", "乙", "一班");  // the team's name under another unit: the same team
    addSchedule(d, "甲一班");
    addSchedule(d, "乙一班");  // x's
    addSchedule(d, "丙一班");  // named by no worker of the team
    Boxes boxes;
    TFrmClassManage p(d.conn());
    p.FillUnitCombos();
    ASSERT_TRUE(p.QueryFirstPage());
    d.exec("UPDATE FC_TeamInfo SET TI_Select = 1");
    p.btnEditClick();
    p.edtName->setText("二班");
    p.btnEditContinuClick();
    EXPECT_EQ(boxes.last(), "编辑的班组信息完成！");
    // The four workers of 甲 keep their unit; only the team name changes.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkerInfo WHERE WI_TName = '二班' AND WI_PName = '甲'"), 4);
    EXPECT_EQ(d.texts("SELECT WI_TName FROM FC_WorkerInfo WHERE WI_PName = '乙'"), (std::vector<QString>{"二班"}));
    EXPECT_EQ(d.texts("SELECT WT_Name FROM FC_WorkTime ORDER BY WT_AutoId"),
              (std::vector<QString>{"甲二班", "乙二班", "丙一班"}));
    // Moving a team to another unit without renaming changes no other table.
    d.exec("UPDATE FC_TeamInfo SET TI_Select = 1");
    p.btnEditClick();
    p.cbbParticipationType->setCurrentIndex(p.cbbParticipationType->findData(other));
    p.btnEditContinuClick();
    // The move itself did happen, so the unchanged schedules below are not the result of a save
    // that did nothing.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_TeamInfo WHERE PU_AutoId = ?", {other}), 1);
    EXPECT_EQ(d.texts("SELECT WT_Name FROM FC_WorkTime ORDER BY WT_AutoId"),
              (std::vector<QString>{"甲二班", "乙二班", "丙一班"}));
}

// A team moved and renamed, in any sequence of saves: its workers follow
// its name (team names are unique across units), so the delete guard still
// holds, and every worker's unit + team key names the team's schedule row.
// A move alone changes no other table; one save that moves and renames takes
// the workers and the schedules to the new unit and name, in one transaction.
TEST_P(TeamsPage, MoveAndRenameInEitherOrderOrInOneSave) {
    SITE_DB(d, GetParam());
    struct Edit {
        const char* unit;  // the unit chosen in the editor; nullptr: left as loaded
        const char* name;
    };
    // A move alone leaves the workers under their old unit, so in moveThenRename they end as 甲;二班
    // although the team is in 乙. When move and rename come in one save, they go along to the new
    // unit: moveThenMoveAndRename takes them from 甲 directly to 丙;二班, without 乙 ever showing in
    // their rows.
    const struct {
        const char* name;
        std::vector<Edit> saves;
        bool failing;  // the schedule rows refuse every change
        QString team;  // name;unit
        QString workers, schedule;  // every worker's unit;team, the team's schedule row
    } cases[] = {
        {"moveThenRename", {{"乙", "一班"}, {nullptr, "二班"}}, false, "二班;乙", "甲;二班", "甲二班"},
        {"renameThenMove", {{nullptr, "二班"}, {"乙", "二班"}}, false, "二班;乙", "甲;二班", "甲二班"},
        {"oneSave", {{"乙", "二班"}}, false, "二班;乙", "乙;二班", "乙二班"},
        {"oneSaveFailing", {{"乙", "二班"}}, true, "一班;甲", "甲;一班", "甲一班"},
        {"moveTwiceThenRename", {{"乙", "一班"}, {"丙", "一班"}, {nullptr, "二班"}}, false, "二班;丙", "甲;二班",
         "甲二班"},
        {"moveThenMoveAndRename", {{"乙", "一班"}, {"丙", "二班"}}, false, "二班;丙", "丙;二班", "丙二班"},
        {"renameMoveRename", {{nullptr, "二班"}, {"乙", "二班"}, {nullptr, "四班"}}, false, "四班;乙", "甲;四班",
         "甲四班"},
        {"moveAwayAndBackThenRename", {{"乙", "一班"}, {"甲", "一班"}, {nullptr, "二班"}}, false, "二班;甲",
         "甲;二班", "甲二班"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* t : {"FC_WorkerInfo", "FC_WorkTime", "FC_TeamInfo", "FC_ParticipatingUnits"})
            d.exec(QString("DELETE FROM %1").arg(t));
        // The trigger of the failing case would otherwise refuse the schedule changes of the cases
        // after it. It reacts to updates only, so the deletes before this line get through.
        d.exec("DROP TRIGGER IF EXISTS no_change");
        const int a = addUnit(d, "甲");
        addUnit(d, "乙");
        addUnit(d, "丙");
        addTeam(d, "一班", a);
        for (int i = 0; i < 3; ++i) addWorker(d, QString("w%1").arg(i), "甲", "一班");
        addSchedule(d, "甲一班");
        // Read before the second schedule is added, while the highest key is still the team's. It
        // later proves that the same row was renamed and not a new one written.
        const int teamSchedule = d.count("SELECT MAX(WT_AutoId) FROM FC_WorkTime");
        addSchedule(d, "乙三班");  // another team's
        if (c.failing) refuseChanges(d, "no_change", "UPDATE", "FC_WorkTime");
        Boxes boxes;
        TFrmClassManage p(d.conn());
        p.FillUnitCombos();
        ASSERT_TRUE(p.QueryFirstPage());
        // Each save needs a new mark and a newly opened editor, since a finished edit closes the
        // run.
        for (const Edit& e : c.saves) {
            d.exec("UPDATE FC_TeamInfo SET TI_Select = 1");
            p.btnEditClick();
            ASSERT_TRUE(p.editorOpen());
            // With nullptr the box keeps the unit that the editor loaded, which after a move is
            // the new one.
            if (e.unit) p.cbbParticipationType->setCurrentIndex(p.cbbParticipationType->findText(e.unit));
            p.edtName->setText(e.name);
            p.btnEditContinuClick();
            if (c.failing) {
                EXPECT_TRUE(boxes.last().startsWith("保存数据失败：")) << boxes.last().toStdString();
                // Leaves the editor after the refused save, so the checks below see the stored
                // state alone.
                p.RzBitBtn7Click();
            } else {
                EXPECT_EQ(boxes.last(), "编辑的班组信息完成！");
            }
        }
        EXPECT_EQ(d.texts("SELECT t.TI_Name, u.PU_Name FROM FC_TeamInfo t "
                          "JOIN FC_ParticipatingUnits u ON u.PU_AutoId = t.PU_AutoId"),
                  (std::vector<QString>{c.team}));
        // Three workers, and all of them must give the same pair; one left behind would break the
        // key to the schedule.
        EXPECT_EQ(d.texts("SELECT WI_PName, WI_TName FROM FC_WorkerInfo ORDER BY WI_Name"),
                  (std::vector<QString>(3, c.workers)));
        EXPECT_EQ(d.texts("SELECT WT_Name FROM FC_WorkTime ORDER BY WT_AutoId"),
                  (std::vector<QString>{c.schedule, "乙三班"}));
        // Each worker's key names the team's own schedule row, and only it.
        for (const QString& key : d.texts("SELECT WI_PName, WI_TName FROM FC_WorkerInfo ORDER BY WI_Name")) {
            SCOPED_TRACE(key.toStdString());
            // Removing the ';' from "甲;二班" gives 甲二班, the very form of a schedule's name. Exactly
            // one key may come back, and it has to be the row noted before the saves.
            EXPECT_EQ(d.texts("SELECT WT_AutoId FROM FC_WorkTime WHERE WT_Name = ?", {QString(key).remove(';')}),
                      (std::vector<QString>{QString::number(teamSchedule)}));
        }
        // The workers still hold the team's name: its delete is refused.
        d.exec("UPDATE FC_TeamInfo SET TI_Select = 1");
        // The guard looks for the team's current name among the workers. Had a rename missed them,
        // the team would count as unused and be deleted.
        p.RzBmpButton2Click();
        EXPECT_EQ(boxes.last(), QString("班组[%1]已在工人信息中使用，不允许删除！").arg(c.team.section(';', 0, 0)));
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_TeamInfo"), 1);
    }
}

// Unit 999 has no row, so 孤班 tests how an orphan team is listed, exported and deleted. Team 用着 has
// a worker and must outlive the delete.
TEST_P(TeamsPage, DeleteGuardUnitColumnAndFilters) {
    SITE_DB(d, GetParam());
    const int u = addUnit(d, "甲");
    const int u2 = addUnit(d, "乙");
    addTeam(d, "用着", u);
    addTeam(d, "空班", u2);
    addTeam(d, "孤班", 999);  // a unit that is not there
    addWorker(d, "w", "甲", "用着");
    Boxes boxes;
    TFrmClassManage p(d.conn());
    p.FillUnitCombos();
    ASSERT_TRUE(p.QueryFirstPage());
    ASSERT_EQ(p.grid()->model().rowCount(), 3);
    // The newest team comes first. Where the unit is missing the grid shows its bare key, so the
    // orphan can still be told apart.
    EXPECT_EQ(p.grid()->model().rows[0][3], "999");
    EXPECT_EQ(p.grid()->model().rows[2][3], "甲");
    // Filters: unit, then a part of the name.
    p.cbbType->setCurrentIndex(p.cbbType->findData(u2));
    p.btnQueryClick();
    ASSERT_EQ(p.grid()->model().rowCount(), 1);
    EXPECT_EQ(p.grid()->model().rows[0][2], "空班");
    p.btnResetClick();
    // Part of a name is enough: 班 finds 空班 and 孤班 but not 用着. The reset before it dropped the unit
    // filter, which would have left just one.
    p.edtVQryName->setText("班");
    p.btnQueryClick();
    EXPECT_EQ(p.grid()->model().rowCount(), 2);
    p.btnResetClick();
    p.btnQueryClick();
    // The orphan team exports an empty unit name.
    p.grid()->toggleRow(0);
    p.btnSelectExportClick();
    Chooser c(QString(d.folder().path().c_str()) + "/teams.csv");
    p.RzBitBtn1Click();
    EXPECT_EQ(boxes.last(), "数据导出成功");
    // The chosen name already ends in .csv and is used as it is.
    QFile f(c.answer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // For the missing unit the file holds an empty field, not the 999 that the grid shows.
    EXPECT_EQ(QString::fromUtf8(f.readAll().mid(3)).split("\r\n").value(1), "\"孤班\",\"\",\"组长\",\"\",\"\"");
    markAll(d, "FC_TeamInfo", "TI_Select");
    p.RzBmpButton2Click();
    EXPECT_TRUE(boxes.texts.contains("班组[用着]已在工人信息中使用，不允许删除！"));
    // 空班 and the orphan are deleted, the second without its missing unit getting in the way; 用着 is
    // held by its worker.
    EXPECT_EQ(d.texts("SELECT TI_Name FROM FC_TeamInfo"), (std::vector<QString>{"用着"}));
}

// Each fixture needs an instantiation of its own; without one, its TEST_P bodies would not run.
INSTANTIATE_TEST_SUITE_P(Engines, UnitsPage, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const auto& i) { return schedule_test::backendName(i.param); });
INSTANTIATE_TEST_SUITE_P(Engines, TeamsPage, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
