// The board table's statements and the counts on SQLite and MariaDB:
// registration, states, the page's update and deletes, on-site and
// attendance counts, and the statistics pass with its month chart.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

#include "base/helpers.h"
#include "board_site.h"
#include "boards/board_statistics.h"
#include "boards/board_store.h"

namespace {

using boardtest::Engine;

// Runs each test once per engine, on a fresh site whose rows are inserted by plain SQL and then
// read through the board store and statistics functions. The helpers tie passes and work records
// to workers by number, which relies on a fresh database numbering its workers 1, 2, 3 in the
// order they are added. Several tests compute the same figure twice, once by a grouped statement
// and once name by name or day by day, so the simpler count serves as the reference for the faster
// one.
class BoardStore : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        site = std::make_unique<boardtest::Site>(GetParam());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // half-built site. TearDown still runs.
        ASSERT_TRUE(site->ok()) << site->error();
    }
    void TearDown() override { site.reset(); }
    db::Connection& c() { return site->c(); }
    // A pass of worker `key` at hh:mm on `day`.
    void pass(int key, const QDate& day, int hour = 8) {
        const QDateTime t(day, QTime(hour, 0, 0));
        // The person is bound as text, unlike the integer key in workRecord, so attendance has to
        // match a text column with a worker's number.
        ASSERT_TRUE(site->exec("INSERT INTO FC_InOut (IO_PersonId, IO_InOutTime, IO_snaptime) VALUES (:p, :t, :s)",
                               {{"p", QString::number(key)}, {"t", app::LocalToStoredSeconds(t)},
                                {"s", t.toString("yyyy-MM-dd hh:mm:ss")}}));
    }
    void workRecord(int key, int type) {
        ASSERT_TRUE(site->exec("INSERT INTO FC_WorkRecord (Per_AutoID, WR_CheckTypeNum) VALUES (:p, :t)",
                               {{"p", key}, {"t", type}}));
    }
    std::unique_ptr<boardtest::Site> site;
};

TEST_P(BoardStore, RegistrationInsertsOrUpdatesByIdentifier) {
    ASSERT_TRUE(boards::RegisterBoard(c(), "A1B2C3D4E5F6", "10.0.1.20"));
    EXPECT_EQ(site->text("SELECT TV_ModelName FROM FC_TvBulletinBoardModelInfo"), "模板A1B2C3D4E5F6");
    EXPECT_EQ(site->text("SELECT TV_State FROM FC_TvBulletinBoardModelInfo"), "1");
    EXPECT_EQ(site->text("SELECT TV_SendFlag FROM FC_TvBulletinBoardModelInfo"), "0");
    // Changes state, send flag and name, so that the second registration shows which it resets
    // (state to 1, flag to 0) and which it leaves alone (the name given by hand).
    ASSERT_TRUE(site->exec("UPDATE FC_TvBulletinBoardModelInfo SET TV_State = 0, TV_SendFlag = 2, TV_ModelName = '东门'"));
    // The same board from another address; an identifier with a quote is only a value.
    ASSERT_TRUE(boards::RegisterBoard(c(), "A1B2C3D4E5F6", "10.0.1.21"));
    ASSERT_TRUE(boards::RegisterBoard(c(), "x' OR '1'='1", "10.0.1.22"));
    // Three registrations leave two rows: the repeated identifier updated its row, and the quoted
    // one got a row of its own.
    EXPECT_EQ(site->text("SELECT COUNT(*) FROM FC_TvBulletinBoardModelInfo"), "2");
    EXPECT_EQ(site->text("SELECT TV_DevIP FROM FC_TvBulletinBoardModelInfo WHERE TV_ModelName = '东门'"), "10.0.1.21");
    EXPECT_EQ(site->text("SELECT TV_State FROM FC_TvBulletinBoardModelInfo WHERE TV_ModelName = '东门'"), "1");
    EXPECT_EQ(site->text("SELECT TV_SendFlag FROM FC_TvBulletinBoardModelInfo WHERE TV_ModelName = '东门'"), "0");
    // With both boards offline first, setting one address to 1 shows that the other row is not
    // touched.
    ASSERT_TRUE(boards::setAllBoardsOffline(c()));
    ASSERT_TRUE(boards::SetBoardStateByIp(c(), "10.0.1.22", "1"));
    EXPECT_EQ(site->boardState("10.0.1.21"), "0");
    EXPECT_EQ(site->boardState("10.0.1.22"), "1");
    std::set<std::string> known;
    ASSERT_TRUE(boards::readBoardAddresses(c(), &known));
    EXPECT_EQ(known, (std::set<std::string>{"10.0.1.21", "10.0.1.22"}));
}

TEST_P(BoardStore, PageUpdateKeepsOrReplacesTheNoticeAndLongLinksFit) {
    site->addBoard("乙", "10.0.0.2", "D2", "", "1", 1, "1", "AdPic/a.jpg");
    site->addBoard("甲", "10.0.0.1", "D1", "");
    std::vector<boards::BoardRow> rows;
    ASSERT_TRUE(boards::readBoards(c(), &rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "乙");  // by name, then key
    QString links;
    for (int i = 0; i < 200; ++i) links += ",192.168." + QString::number(i / 250) + "." + QString::number(i % 250);
    boards::BoardEdit e;
    e.key = rows[0].key;
    e.name = "  乙看板 ";
    e.ip = "10.0.0.9";
    e.modelSelect = "2";
    e.linked = links;
    e.noticeFlag = "1";
    // e.notice is left empty here: with keepNotice set, the stored picture path must survive even
    // though the other fields are replaced. The blanks around the name are trimmed.
    e.keepNotice = true;
    QString error;
    ASSERT_TRUE(boards::updateBoard(c(), e, &error)) << error.toStdString();
    boards::BoardRow r;
    ASSERT_TRUE(boards::readBoard(c(), e.key, &r));
    EXPECT_EQ(r.name, "乙看板");
    EXPECT_EQ(r.notice, "AdPic/a.jpg");
    EXPECT_EQ(r.linked, links) << "two hundred terminals fit";
    EXPECT_EQ(boards::linkedTerminals(r.linked).size(), 200);
    e.keepNotice = false;
    e.noticeFlag = "2";
    // Line breaks and both kinds of quote must come back unchanged, now that the notice is
    // replaced.
    e.notice = "第一行\r\n第二行 '\"";
    ASSERT_TRUE(boards::updateBoard(c(), e, &error));
    ASSERT_TRUE(boards::readBoard(c(), e.key, &r));
    EXPECT_EQ(r.notice, e.notice);
    ASSERT_TRUE(boards::deleteBoard(c(), e.key, &error));
    EXPECT_EQ(site->text("SELECT COUNT(*) FROM FC_TvBulletinBoardModelInfo"), "1");
    ASSERT_TRUE(boards::deleteAllBoards(c(), &error));
    EXPECT_EQ(site->text("SELECT COUNT(*) FROM FC_TvBulletinBoardModelInfo"), "0");
}

TEST_P(BoardStore, OnSiteCounts) {
    struct Row {
        const char* name;
        int entered, left, current;
    };
    // Columns are entered, left and the expected current. With 5 in and 3 out, current is 5 - 3 =
    // 2. With 3 in and 5 out the difference would be negative, and the expected figure is the
    // entered count, 3.
    const Row rows[] = {{"fewerInThanOut", 3, 5, 3}, {"moreInThanOut", 5, 3, 2}, {"equal", 4, 4, 0}, {"none", 0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(site->exec("DELETE FROM FC_WorkerInfo"));
        // An in state of "1" counts as entered and an out state of "0" as left. For the first row,
        // workers 0 to 2 have entered and workers 0 to 4 have left.
        for (int i = 0; i < 6; ++i)
            site->addWorker("工", "钢筋班", "钢筋工", i < r.entered ? "1" : "0", i < r.left ? "0" : "1");
        // This worker has entered too, so a count that ignored the team or work type would be one
        // too high.
        site->addWorker("别", "木工班", "木工", "1", "1");
        boards::OnSite s;
        ASSERT_EQ(boards::CountOnSite(c(), "钢筋班", boards::CountBy::Team, &s), 1);
        EXPECT_EQ(s.total, 6);
        EXPECT_EQ(s.entered, r.entered);
        EXPECT_EQ(s.left, r.left);
        EXPECT_EQ(s.current, r.current);
        QString total, current;
        ASSERT_EQ(boards::CountOnSite(c(), "钢筋工", boards::CountBy::WorkType, &total, &current), 1);
        EXPECT_EQ(total, "6");
        // An empty name means no filter: 6 workers plus the one in the other team make 7.
        ASSERT_EQ(boards::CountOnSite(c(), QString(), boards::CountBy::Team, &s), 1);
        EXPECT_EQ(s.total, 7);
    }
}

TEST_P(BoardStore, AttendanceCountsWorkersWithAPassThatDayAndAWorkRecord) {
    const QDate today = QDate::currentDate();
    for (int i = 0; i < 4; ++i) site->addWorker("工" + QString::number(i), i < 3 ? "钢筋班" : "木工班", "钢筋工", "", "");
    pass(1, today);
    pass(1, today, 17);  // twice: counted once
    pass(2, today);
    pass(3, today.addDays(-1));
    pass(4, today);
    workRecord(1, 0);
    // Check types 0 and 100 both count as attendance; type 5 below does not.
    workRecord(2, 100);
    workRecord(3, 0);
    workRecord(4, 5);  // another check type
    QString total, current;
    ASSERT_EQ(boards::CountAttendance(c(), "钢筋班", boards::CountBy::Team, today, &total, &current), 1);
    EXPECT_EQ(total, "3");
    EXPECT_EQ(current, "2");
    // Yesterday, without a filter, only worker 3 has both a pass and a fitting record, so the
    // result is 1 of 4.
    ASSERT_EQ(boards::CountAttendance(c(), QString(), boards::CountBy::Team, today.addDays(-1), &total, &current), 1);
    EXPECT_EQ(total, "4");
    EXPECT_EQ(current, "1");
    // An unknown team is not an error: the call still returns 1, with zero counts.
    ASSERT_EQ(boards::CountAttendance(c(), "无此班", boards::CountBy::Team, today, &total, &current), 1);
    EXPECT_EQ(total, "0");
    EXPECT_EQ(current, "0");
}

// The lists counted in one statement give what each name counted alone gives.
TEST_P(BoardStore, GroupCountsAreThePerNameCounts) {
    const QDate today = QDate::currentDate();
    // The list holds one team without workers and one name twice, while the workers below also use
    // a team that is not listed.
    for (const char* t : {"钢筋班", "木工班", "空班", "钢筋班"}) ASSERT_TRUE(site->exec("INSERT INTO FC_TeamInfo (TI_Name) VALUES (:n)", {{"n", QString(t)}}));
    const char* teams[] = {"钢筋班", "木工班", "别班"};
    // Each team gets 4 of the 12 workers. The first has 3 entered and 0 left, the second 3 entered
    // and 4 left, so both ways of working out the current figure are used.
    for (int i = 0; i < 12; ++i)
        site->addWorker("工" + QString::number(i), teams[i % 3], i % 2 ? "木工" : "钢筋工", i % 4 ? "1" : "0",
                        i % 3 ? "0" : "1");
    for (int key = 1; key <= 12; key += 2) pass(key, today);
    pass(2, today.addDays(-2));
    // Records go to workers 1, 4, 7 and 10, passes today to the odd numbers. Only 1 and 7 have
    // both, and both belong to the first team.
    for (int key = 1; key <= 12; key += 3) workRecord(key, key % 2 ? 0 : 100);
    for (const boards::CountBy by : {boards::CountBy::Team, boards::CountBy::WorkType})
        for (const bool att : {true, false}) {
            SCOPED_TRACE(std::string(by == boards::CountBy::Team ? "team" : "work type") + (att ? " attendance" : " passage"));
            std::vector<boards::GroupCount> groups;
            ASSERT_TRUE(boards::countGroups(c(), by, att, today, &groups));
            // Teams are counted per list row, so the repeated name makes 4. The test adds no work
            // types, so that size is read from the table itself.
            EXPECT_EQ(groups.size(), by == boards::CountBy::Team ? 4u
                                                                 : std::stoul(site->text("SELECT COUNT(*) FROM FC_WordMode").toStdString()));
            for (const boards::GroupCount& g : groups) {
                SCOPED_TRACE(g.name.toStdString());
                QString total, current;
                ASSERT_EQ(att ? boards::CountAttendance(c(), g.name, by, today, &total, &current)
                              : boards::CountOnSite(c(), g.name, by, &total, &current),
                          1);
                EXPECT_EQ(QString::number(g.total), total);
                EXPECT_EQ(QString::number(g.current), current);
            }
        }
    std::vector<boards::GroupCount> groups;
    ASSERT_TRUE(boards::countGroups(c(), boards::CountBy::Team, true, today, &groups));
    EXPECT_EQ(groups[0].name, "钢筋班");
    EXPECT_EQ(groups[0].total, 4);
    EXPECT_EQ(groups[2].total, 0) << "a team without workers";
    EXPECT_EQ(groups[3].total, 4) << "a name twice in the list counts twice";
}

// The month counted in one statement gives each day's attended count.
TEST_P(BoardStore, DaysCountedTogetherAreEachDayCountedAlone) {
    const QDate first(2026, 12, 1);
    for (int i = 0; i < 6; ++i) site->addWorker("工" + QString::number(i), "钢筋班", "钢筋工", "", "");
    // Worker key passes on every key-th day from the 1st, so the days differ: on the 7th workers
    // 1, 2, 3 and 6 pass. Even numbers pass at 23:00, which puts passes in the last hour of the
    // 31st.
    for (int key = 1; key <= 6; ++key)
        for (int d = 0; d < 31; d += key) pass(key, first.addDays(d), key % 2 ? 8 : 23);
    pass(1, first.addDays(-1), 23);   // the day before the range
    pass(2, QDate(2027, 1, 1), 0);    // the day after it
    // The same person number written with leading zeros, on a day when worker 3 already has a
    // pass. It must not raise that day's count above 4.
    ASSERT_TRUE(site->exec("INSERT INTO FC_InOut (IO_PersonId, IO_InOutTime, IO_snaptime) VALUES ('0003', :t, :s)",
                           {{"t", app::LocalToStoredSeconds(QDateTime(first, QTime(9, 0)))}, {"s", "2026-12-01 09:00:00"}}));
    for (int key = 1; key <= 5; ++key) workRecord(key, key == 4 ? 7 : 0);
    // In one statement, and split into runs of days counted at once on
    // connections of their own (the dashboard's month change on MariaDB).
    for (const int parts : {1, 4, 15}) {
        SCOPED_TRACE(std::to_string(parts) + " parts");
        std::map<QDate, int> byDay;
        ASSERT_TRUE(boards::countAttendedByDay(c(), first, QDate(2026, 12, 31), &byDay, parts));
        for (QDate d = first; d <= QDate(2026, 12, 31); d = d.addDays(1)) {
            SCOPED_TRACE(d.toString("yyyy-MM-dd").toStdString());
            QString total, current;
            ASSERT_EQ(boards::CountAttendance(c(), QString(), boards::CountBy::Team, d, &total, &current), 1);
            // A day absent from the map is taken as zero; count() is asked first because
            // operator[] would insert the day.
            EXPECT_EQ(byDay.count(d) ? byDay[d] : 0, current.toInt());
        }
        EXPECT_EQ(byDay[first], 4) << "workers 1, 2, 3, 5 (4 has another check type, 6 no record)";
        EXPECT_EQ(byDay.count(first.addDays(-1)), 0u);
        EXPECT_EQ(byDay.count(QDate(2027, 1, 1)), 0u);
    }
}

TEST_P(BoardStore, StatisticsKeepTheFiguresWithoutAProjectAndChartEveryDay) {
    boards::BoardStatistics s;
    // A marker value: it survives the first pass only if the figures are left alone when there is
    // no project row.
    s.StatWorkerCount = "old";
    boards::setChartMonth(s, QDate(2026, 12, 15));
    site->addWorker("工", "钢筋班", "钢筋工", "", "");
    pass(1, QDate(2026, 12, 3));
    workRecord(1, 0);
    boards::ComputeStatistics(c(), QDate(2026, 12, 31), s);
    EXPECT_EQ(s.StatWorkerCount, "old") << "no project row";
    ASSERT_TRUE(s.ChartCallText.startsWith("ShowmyChart([\"1\",\"2\",\"3\","));
    const QString days = s.ChartCallText.section("],[", 0, 0);
    // The text before "],[" holds the day labels, so 30 commas mean 31 labels; the daily counts
    // follow it.
    EXPECT_EQ(days.count(','), 30) << "31 days";
    EXPECT_TRUE(s.ChartCallText.endsWith("\"0\"])"));
    // The third count is 1 for the single pass on the 3rd.
    EXPECT_TRUE(s.ChartCallText.contains("],[\"0\",\"0\",\"1\",\"0\""));
    ASSERT_TRUE(site->exec("INSERT INTO FC_ParticipatingUnits (PU_Name) VALUES ('一建')"));
    ASSERT_TRUE(site->exec("INSERT INTO FC_TeamInfo (TI_Name) VALUES ('钢筋班')"));
    ASSERT_TRUE(site->exec("INSERT INTO FC_ProjectInfo (PI_Name, PI_StartDate, PI_EndDate) VALUES ('一号楼', '2026-12-21', '')"));
    boards::ComputeStatistics(c(), QDate(2026, 12, 31), s);
    EXPECT_EQ(s.StatWorkerCount, "1");
    EXPECT_EQ(s.StatSafeDays, "") << "no end date";
    EXPECT_EQ(s.StatTeamCount, "1");
    EXPECT_EQ(s.StatUnitCount, "1");
    // The only pass is on the 3rd and the pass is computed for the 31st, so nobody attended that
    // day.
    EXPECT_EQ(s.StatAttendanceToday, "0");
    // The chart month is independent of the day given to ComputeStatistics: the day stays in
    // December while the chart moves to February 2027.
    boards::setChartMonth(s, QDate(2027, 2, 1));
    boards::ComputeStatistics(c(), QDate(2026, 12, 31), s);
    EXPECT_EQ(s.ChartCallText.section("],[", 0, 0).count(','), 27) << "28 days";
}

// The lambda turns the engine into the test name's suffix, which GoogleTest limits to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, BoardStore, ::testing::Values(Engine::Embedded, Engine::MariaDb),
                         [](const auto& info) { return info.param == Engine::Embedded ? "SQLite" : "MariaDB"; });

}  // namespace
