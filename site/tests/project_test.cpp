// The project information page and its figures: the month call for 28 to 31
// days, safe days, the figures around midnight (equal to the statistics
// thread's), the grid, the editor's save (insert, update, the three
// messages, none as "无" or empty), and the renames' edge cases.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableWidget>
#include <cstdlib>
#include <ctime>

#include "base/helpers.h"
#include "boards/board_statistics.h"
#include "foundation/texts/texts.h"
#include "site/TfrmProjectInfo.h"
#include "site/projects.h"
#include "site/renames.h"
#include "site/tests/site_fixture.h"

using namespace site_test;

namespace {

// Checks that the project page and its figures agree with the rows behind them, on both database
// engines. The tests write workers, passes and project rows straight into the tables, then call
// the boards and site functions or the page's own handlers, and compare returned strings, cell
// texts and stored rows. A Boxes object answers the message boxes, so it has to exist before a
// save. Time zone, language and the shared statistics belong to the whole process, so the tests
// that change them put them back at their end.
class Project : public ::testing::TestWithParam<Backend> {};

// The time goes in twice, as stored seconds through LocalToStoredSeconds and as readable text in
// IO_snaptime. Both come from the same t, so the two columns agree on the day.
void addPass(Db& d, int worker, const QDateTime& t) {
    d.exec("INSERT INTO FC_InOut (IO_PersonId, IO_InOutTime, IO_snaptime) VALUES (?, ?, ?)",
           {QString::number(worker), app::LocalToStoredSeconds(t), t.toString("yyyy-MM-dd hh:mm:ss")});
}
// Finds the new worker's key by reading the highest WI_AutoId right after the insert, which holds
// as long as nothing else adds workers in between. The FC_WorkRecord row hangs on that key;
// addWorker alone writes none.
int addAttendingWorker(Db& d, const QString& name) {
    addWorker(d, name, "一建", "钢筋班");
    const int key = d.count("SELECT MAX(WI_AutoId) FROM FC_WorkerInfo");
    d.exec("INSERT INTO FC_WorkRecord (Per_AutoID, WR_CheckTypeNum) VALUES (?, 0)", {key});
    return key;
}

// The day counts of a call "ShowmyChart([days],[counts])".
QStringList callCounts(const QString& call) {
    // For ShowmyChart(["1","2"],["0","3"]) the part after "],[" is "0","3"]) and chopping two
    // characters drops the closing ]) so that 0 and 3 remain.
    QString counts = call.section("],[", 1);
    counts.chop(2);
    return counts.remove('"').split(',');
}

TEST_P(Project, MonthCallsHoldEveryDayOfTheMonth) {
    SITE_DB(d, GetParam());
    // A common and a leap February, a month of 30 days, and the two months of 31 days that meet at
    // a year's end.
    const struct {
        QDate first;
        int days;
    } months[] = {{QDate(2027, 2, 1), 28}, {QDate(2028, 2, 1), 29}, {QDate(2027, 4, 1), 30}, {QDate(2026, 12, 1), 31},
                  {QDate(2027, 1, 1), 31}};
    for (const auto& m : months) {
        SCOPED_TRACE(m.first.toString().toStdString());
        QString call;
        // The last day is the first of the next month less one: 2028-02-01 gives 2028-03-01 and
        // then 2028-02-29.
        ASSERT_TRUE(boards::monthChartCall(d.conn(), m.first, m.first.addMonths(1).addDays(-1), &call));
        QStringList days;
        for (int i = 1; i <= m.days; ++i) days << "\"" + QString::number(i) + "\"";
        EXPECT_TRUE(call.startsWith("ShowmyChart([" + days.join(",") + "],[")) << call.toStdString();
        // There are no passes yet. A day without passes must still hold its place with "0", or the
        // counts would slip against the day labels.
        EXPECT_EQ(callCounts(call), QStringList(m.days, "0"));
    }
    // A pass on the last evening of the year and one on new year's morning.
    const int w = addAttendingWorker(d, "甲");
    // The two passes are one second apart but belong to different days, months and years.
    addPass(d, w, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    addPass(d, w, QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0)));
    QString dec, jan;
    ASSERT_TRUE(boards::monthChartCall(d.conn(), QDate(2026, 12, 1), QDate(2026, 12, 31), &dec));
    ASSERT_TRUE(boards::monthChartCall(d.conn(), QDate(2027, 1, 1), QDate(2027, 1, 31), &jan));
    EXPECT_EQ(callCounts(dec).last(), "1");
    // 31 days less the one with a pass leaves 30 zeros, so the pass landed on one day and no
    // other.
    EXPECT_EQ(callCounts(dec).count("0"), 30);
    EXPECT_EQ(callCounts(jan).first(), "1");
    EXPECT_EQ(callCounts(jan).count("0"), 30);
}

// The same figures are reached by two paths: computeProjectFigures fills a ProjectFigures,
// ComputeStatistics fills a BoardStatistics. The first is checked against fixed numbers, then the
// second against the first, over the same rows and the same day.
TEST_P(Project, SafeDaysAndTheFiguresAroundMidnightAreTheThreads) {
    SITE_DB(d, GetParam());
    // The stored seconds follow the fixed UTC+8 rule whatever the zone.
    const char* oldTz = std::getenv("TZ");
    // The text is copied before setenv runs, because the storage that getenv points to may change
    // with it. Afterwards oldTz only tells whether TZ was set at all.
    const std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "Asia/Shanghai", 1);
    // Makes the C library read the new TZ; without it local times could still follow the old zone.
    tzset();
    // The days run from the start to the earlier of end and today. From 2019-01-01 to 2019-06-01
    // that is 31+28+31+30+31 = 151; with the end on 2019-03-01 it stops at 31+28 = 59. A project
    // that starts today shows 1, not 0, and one without an end date shows no figure.
    const struct {
        const char *start, *end, *today, *want;
    } safe[] = {{"2019-01-01", "2019-12-31", "2019-06-01", "151"},
                {"2019-01-01", "2019-03-01", "2019-06-01", "59"},
                {"2019-06-01", "2019-12-31", "2019-06-01", "1"},
                {"2019-01-01", "", "2019-06-01", ""}};
    for (const auto& s : safe) {
        SCOPED_TRACE(s.start + std::string(" ") + s.end);
        // Emptied first, so that the case's row is the only project. The last case's row stays and
        // is the one both paths read further down.
        d.exec("DELETE FROM FC_ProjectInfo");
        d.exec("INSERT INTO FC_ProjectInfo (PI_Name, PI_Company, PI_StartDate, PI_EndDate) VALUES ('楼', '建', ?, ?)",
               {s.start, s.end});
        boards::ProjectFigures f;
        ASSERT_TRUE(boards::computeProjectFigures(d.conn(), QDate::fromString(s.today, "yyyy-MM-dd"), &f));
        EXPECT_EQ(f.safeDays, s.want);
    }
    d.exec("INSERT INTO FC_ParticipatingUnits (PU_Name) VALUES ('一建')");
    d.exec("INSERT INTO FC_TeamInfo (TI_Name) VALUES ('钢筋班')");
    const QDate today(2027, 1, 1);
    const int before = addAttendingWorker(d, "昨晚"), atMidnight = addAttendingWorker(d, "零点");
    const int late = addAttendingWorker(d, "今晚");
    // This worker names a unit and a team that have no row of their own. He brings the workers to
    // 4 while teams and units stay at 1, so those two figures don't come from the names that
    // workers carry.
    addWorker(d, "无队", "别的单位", "别的班");
    addPass(d, before, QDateTime(today.addDays(-1), QTime(23, 59, 59)));
    addPass(d, atMidnight, QDateTime(today, QTime(0, 0, 0)));
    addPass(d, late, QDateTime(today, QTime(23, 59, 59)));
    // The first second of the next day is outside today, and the same worker already counts
    // through his pass at 23:59:59.
    addPass(d, late, QDateTime(today.addDays(1), QTime(0, 0, 0)));
    boards::ProjectFigures f;
    ASSERT_TRUE(boards::computeProjectFigures(d.conn(), today, &f));
    EXPECT_EQ(f.workers, "4");
    EXPECT_EQ(f.attendedToday, "2") << "00:00:00 and 23:59:59 of the day";
    EXPECT_EQ(f.teams, "1");
    EXPECT_EQ(f.units, "1");
    boards::BoardStatistics s;
    // The month has to be set before ComputeStatistics, which builds ChartCallText. Today is the
    // first of January, so the chart's first count equals today's attendance of 2.
    boards::setChartMonth(s, today);
    boards::ComputeStatistics(d.conn(), today, s);
    EXPECT_EQ(s.StatWorkerCount, f.workers);
    EXPECT_EQ(s.StatAttendanceToday, f.attendedToday);
    EXPECT_EQ(s.StatTeamCount, f.teams);
    EXPECT_EQ(s.StatUnitCount, f.units);
    EXPECT_EQ(s.StatSafeDays, f.safeDays);
    EXPECT_EQ(callCounts(s.ChartCallText).first(), "2");
    // A TZ that was not set is removed again rather than set to an empty text, which would be a
    // different state.
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Needs no database, so it is a plain TEST. It has a suite name of its own because GoogleTest
// wants one fixture class per suite.
TEST(ProjectRecord, GridCellsAndChecks) {
    // Qualified, because plain Project is the test fixture in this namespace.
    site::Project p;
    p.name = "一号楼";
    p.classification = "无";
    p.state = "";
    p.region = "北京市|海淀区";
    p.coordinate = "116.3|39.9";
    p.startDate = "2026-01-01";
    // A row is label, value, label, value. A value that is present gets two leading blanks, an
    // empty one stays fully empty. The '|' of the region disappears, the one of the coordinate
    // becomes a blank.
    const auto rows = site::projectGridRows(p);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], (QStringList{"项目名称", "  一号楼", "施工许可证号", ""}));
    EXPECT_EQ(rows[3][1], "") << "none as 无";
    EXPECT_EQ(rows[4][1], "") << "none as empty";
    EXPECT_EQ(rows[5][1], "  北京市海淀区");
    EXPECT_EQ(rows[6][3], "  116.3 39.9");
    // Each refused case has a single fault, so the result tells which check answered. Equal dates
    // are accepted: only a start later than the end is refused.
    const struct {
        const char *name, *company, *start, *end;
        site::ProjectCheck want;
    } checks[] = {{"", "建", "2026-01-01", "2026-01-01", site::ProjectCheck::NoName},
                  {"楼", "", "2026-01-01", "2026-01-01", site::ProjectCheck::NoCompany},
                  {"楼", "建", "2026-01-02", "2026-01-01", site::ProjectCheck::StartAfterEnd},
                  {"楼", "建", "2026-01-01", "2026-01-01", site::ProjectCheck::Ok}};
    for (const auto& c : checks) {
        site::Project q;
        q.name = c.name;
        q.company = c.company;
        q.startDate = c.start;
        q.endDate = c.end;
        EXPECT_EQ(site::checkProject(q), c.want) << c.name << c.company << c.start;
    }
}

TEST_P(Project, PageSavesInsertThenUpdateAndTellsWhatIsMissing) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    TfrmProjectInfo p(d.conn());
    p.FillProjectGrid();
    // "0" means that no project is stored yet. The save further down then inserts; once a real key
    // stands here, a save updates.
    EXPECT_EQ(p.CurrentProjectId, "0");
    EXPECT_EQ(p.rzstrngrdProInfo->item(0, 0)->text(), "项目名称");
    EXPECT_EQ(p.rzstrngrdProInfo->item(6, 2)->text(), "项目坐标");
    EXPECT_EQ(p.rzstrngrdProInfo->item(0, 1), nullptr) << "labels only";
    p.btnEditClick();
    EXPECT_TRUE(p.editorOpen());
    EXPECT_FALSE(p.rzpnlProTop->isEnabled());
    EXPECT_EQ(p.cbbArea->count(), 31);
    // The three refusals keep the editor open with its input.
    EXPECT_FALSE(p.btnSaveClick());
    // Name and company are both blank here, and the name is reported first.
    EXPECT_EQ(boxes.last(), "项目名称不允许为空！");
    p.edtName->setText("一号楼");
    EXPECT_FALSE(p.btnSaveClick());
    EXPECT_EQ(boxes.last(), "总包单位不允许为空！");
    p.edtUnit->setText("一建");
    p.edtStartDay->setDate(QDate(2026, 12, 2));
    p.edtEndDay->setDate(QDate(2026, 12, 1));
    EXPECT_FALSE(p.btnSaveClick());
    EXPECT_EQ(boxes.last(), "开工日期不能大于竣工日期!");
    EXPECT_TRUE(p.editorOpen());
    EXPECT_EQ(p.edtName->text(), "一号楼");
    // None of the three refusals may have reached the table.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_ProjectInfo"), 0);
    // Equal dates pass: the first row is inserted.
    p.edtEndDay->setDate(QDate(2026, 12, 2));
    p.cbbArea->setCurrentIndex(p.cbbArea->findText("北京市"));
    // Called by hand after the province is set, because it loads the second box with that
    // province's districts; the lookup of 海淀区 has to come after it.
    p.cbbAreaChange();
    p.cbbArea2->setCurrentIndex(p.cbbArea2->findText("海淀区"));
    p.cbbClass->setCurrentIndex(p.cbbClass->findData("公路工程"));
    p.edtLongitude->setText("116.3");
    p.edtLatitude->setText("39.9");
    ASSERT_TRUE(p.btnSaveClick());
    EXPECT_EQ(boxes.last(), "项目信息编辑完成！");
    EXPECT_FALSE(p.editorOpen());
    EXPECT_TRUE(p.rzpnlProTop->isEnabled());
    // texts() joins the columns with ';'. The empty field after the classification is PI_State,
    // for which nothing was chosen. PI_ProjectCoordinate holds longitude|latitude, PI_longitude
    // the longitude once more.
    EXPECT_EQ(d.texts("SELECT PI_Name, PI_Company, PI_StartDate, PI_EndDate, PI_Regio, PI_ProjectClassification, "
                      "PI_State, PI_ProjectCoordinate, PI_longitude, PI_SendFlag FROM FC_ProjectInfo"),
              (std::vector<QString>{"一号楼;一建;2026-12-02;2026-12-02;北京市|海淀区;公路工程;;116.3|39.9;116.3;0"}));
    const int key = d.count("SELECT PI_AutoId FROM FC_ProjectInfo");
    // The page must take over the key of the inserted row. If it kept "0", the next save would add
    // a second project.
    EXPECT_EQ(p.CurrentProjectId, QString::number(key));
    EXPECT_EQ(p.rzstrngrdProInfo->item(5, 1)->text(), "  北京市海淀区");
    EXPECT_EQ(p.rzstrngrdProInfo->item(6, 3)->text(), "  116.3 39.9");
    // A row with "无" opens with none chosen; the update keeps one row.
    d.exec("UPDATE FC_ProjectInfo SET PI_ProjectClassification = '无', PI_SendFlag = 5");
    p.btnEditClick();
    EXPECT_EQ(p.cbbClass->currentIndex(), 0);
    EXPECT_EQ(p.cbbArea2->currentText(), "海淀区");
    EXPECT_EQ(p.edtLatitude->text(), "39.9");
    p.edtName->setText("二号楼");
    ASSERT_TRUE(p.btnSaveClick());
    // The unchanged key proves an update. The save also puts PI_SendFlag back from 5 to 0 and
    // writes the old "无" as empty.
    EXPECT_EQ(d.texts("SELECT PI_AutoId, PI_Name, PI_ProjectClassification, PI_SendFlag FROM FC_ProjectInfo"),
              (std::vector<QString>{QString::number(key) + ";二号楼;;0"}));
    EXPECT_EQ(p.rzstrngrdProInfo->item(3, 1)->text(), "");
}

// Workers hold unit and team names as text, not as keys, so a rename has to rewrite their rows. In
// RenameInWorkers the flag picks the column: true for WI_TName, false for WI_PName.
TEST_P(Project, RenamesMatchWithoutCaseAndReachTheTeamNameInEveryUnit) {
    SITE_DB(d, GetParam());
    addWorker(d, "a", "Unit", "Team");
    addWorker(d, "b", "UNIT", "team");
    addWorker(d, "c", "Other", "Team");
    addSchedule(d, "UnitTeam");
    addSchedule(d, "OtherTeam");
    QString error;
    ASSERT_TRUE(site::RenameInWorkers(d.conn(), "TEAM", true, "班", &error)) << error.toStdString();
    EXPECT_EQ(d.texts("SELECT WI_TName FROM FC_WorkerInfo ORDER BY WI_Name"),
              (std::vector<QString>{"班", "班", "班"}));
    ASSERT_TRUE(site::RenameInWorkers(d.conn(), "unit", false, "甲", &error));
    EXPECT_EQ(d.texts("SELECT WI_PName FROM FC_WorkerInfo ORDER BY WI_Name"),
              (std::vector<QString>{"甲", "甲", "Other"}));
    // Still found under its old name, because RenameInWorkers left the schedules alone. The whole
    // name must match: OtherTeam also ends in Team and stays.
    ASSERT_TRUE(site::RenameScheduleName(d.conn(), "UNITTEAM", "甲班", &error));
    EXPECT_EQ(d.texts("SELECT WT_Name FROM FC_WorkTime ORDER BY WT_Name"),
              (std::vector<QString>{"OtherTeam", "甲班"}));
    // A unit no worker names changes no row.
    ASSERT_TRUE(site::RenameInWorkers(d.conn(), "无人", false, "乙", &error));
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_WorkerInfo WHERE WI_PName = '乙'"), 0);
}

// In every language the label columns hold their labels on one line, the
// four columns keep the grid's width, and a figure not known yet (the board
// service stopped) shows its unit alone.
TEST_P(Project, LabelsFitTheirColumnsAndUnknownFiguresShowTheirUnits) {
    SITE_DB(d, GetParam());
    boards::BoardStatistics& s = boards::statistics();
    // In language 2 the day unit keeps its leading blank when it stands alone, and persons and
    // counts have no unit, so an unknown figure there leaves the label empty.
    const struct {
        int language;
        const char *safe, *workers, *loneDays, *lonePersons, *loneCount;
    } rows[] = {{0, "151天", "12人", "天", "人", "个"}, {1, "151天", "12人", "天", "人", "個"}, {2, "151 d", "12", " d", "", ""}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.language);
        // Set before the page is made and filled, so that its texts come up in this language.
        texts::CurrentLanguage = r.language;
        TfrmProjectInfo p(d.conn());
        p.FillProjectGrid();
        QTableWidget* g = p.rzstrngrdProInfo;
        const QFontMetrics fm = g->fontMetrics();
        // Qt's item drawing keeps the focus frame margin plus one pixel free on either side of the
        // text, so the bare text width would be too small a measure.
        const int margin = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
        for (int row = 0; row < 7; ++row)
            for (int c : {0, 2}) {
                const QString label = g->item(row, c)->text();
                EXPECT_LE(fm.horizontalAdvance(label) + margin, g->columnWidth(c)) << label.toStdString();
            }
        // The total is fixed: what a label column gains for longer labels, a value column has to
        // give up.
        EXPECT_EQ(g->columnWidth(0) + g->columnWidth(1) + g->columnWidth(2) + g->columnWidth(3), 1093);
        {
            // The block releases the lock before the timer handler runs. The handler works on the
            // same statistics in this same thread and could hang if the lock were still held here.
            std::lock_guard lock(s.StatisticsLock);
            s.StatSafeDays = s.StatWorkerCount = s.StatAttendanceToday = s.StatTeamCount = s.StatUnitCount = "";
        }
        p.tmr_GetProdataTimer();
        EXPECT_EQ(p.lbl_SafeDay->text(), r.loneDays);
        for (QLabel* l : {p.lbl_WorkerSum, p.lbl_CurAttendance}) EXPECT_EQ(l->text(), r.lonePersons);
        for (QLabel* l : {p.lbl_GroupSum, p.lbl_UnitSum}) EXPECT_EQ(l->text(), r.loneCount);
        {
            std::lock_guard lock(s.StatisticsLock);
            s.StatSafeDays = "151";
            s.StatWorkerCount = "12";
        }
        p.tmr_GetProdataTimer();
        EXPECT_EQ(p.lbl_SafeDay->text(), r.safe);
        EXPECT_EQ(p.lbl_WorkerSum->text(), r.workers);
        // Only two figures were filled in, so the team count is still unknown and keeps its lone
        // unit beside the known ones.
        EXPECT_EQ(p.lbl_GroupSum->text(), r.loneCount);
    }
    // Language and statistics outlive this test, so both go back to their blank state for the
    // tests that follow.
    texts::CurrentLanguage = 0;
    std::lock_guard lock(s.StatisticsLock);
    s.StatSafeDays = s.StatWorkerCount = "";
}

// Without this the TEST_P bodies would not run. backendName supplies the ending of each test's
// name, so a failure shows its engine.
INSTANTIATE_TEST_SUITE_P(Engines, Project, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
