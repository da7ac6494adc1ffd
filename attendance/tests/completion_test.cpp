// The daily completion and the department day rows, on SQLite (through
// attendance_replay --complete) and MariaDB.
#include <gtest/gtest.h>

#include <QStringList>

#include "attendance/attendance.h"
#include "attendance/tests/engine_fixture.h"

namespace attendance_test {
namespace {

class Completion : public ::testing::TestWithParam<Backend> {};

// Two persons of 研发部 scheduled on the DAY shift on 2024-03-04, the
// attendance tables made, the workers' connections on this world.
void scheduleTwoOnMarch4(World& w) {
    w.addShift(shift("DAY"));
    for (const char* p : {"p1", "p2"}) w.addPerson(p, "研发部");
    w.schedule("p1 2024-03-04 DAY;p2 2024-03-04 DAY");
    ASSERT_TRUE(attendance::InitFC_CheckWork(w.conn()));
    db::setSharedSpec(w.spec());
}

// Every mark of a schedule row fails with `message` from now on; nullptr
// lets them succeed again.
void plantFailingMark(World& w, Backend b, const char* message) {
    w.exec("DROP TRIGGER IF EXISTS planted");
    if (!message) return;
    if (b == Backend::Sqlite)
        w.exec(QString("CREATE TRIGGER planted BEFORE UPDATE ON FC_WorkTime BEGIN SELECT RAISE(ABORT, '%1'); END")
                   .arg(message));
    else
        w.exec(QString("CREATE TRIGGER planted BEFORE UPDATE ON FC_WorkTime FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '%1'")
                   .arg(message));
}

TEST_P(Completion, AbsenceRowsAndMarks) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    for (const char* s : {"DAY", "TWO", "HOL"}) w.addShift(shift(s));
    for (const char* p : {"p1", "p2", "p3", "p4", "p5"}) w.addPerson(p, "研发部");
    w.addPerson("q1", "销售部");
    w.schedule(
        "p1 2024-03-04 DAY;p2 2024-03-04 DAY;@研发部 2024-03-04 DAY;p3 2024-03-04 TWO;"
        "q1 2024-03-04 HOL;q1 2024-03-05 GONE;p1 2024-03-06 DAY;ghost1 2024-03-04 DAY;ghost2 2024-03-04 DAY");
    QString error;
    ASSERT_EQ(w.replay("p2 2024-03-04 07:55:00;p2 2024-03-04 17:02:00", 2, {"2024-03-06"}, &error), 0)
        << error.toStdString();
    struct Want {
        const char* who;
        const char* day;
        const char* row;
    };
    const Want want[] = {
        {"p1", "2024-03-04",
         "WR_IsWorkDay=1 WR_NoWorkHour=8 WR_NoWorkMinute=480 WR_NoWorkNum=1 WR_UTime1= WR_DTime1= WR_WorkHour=0 "
         "WR_Workday=0 WR_WorkName=DAY WR_IsHolidayDay=0 WR_CheckType=自助签到签退 WR_CheckTypeNum=100"},
        {"p2", "2024-03-04", "WR_WorkHour=8 WR_NoWorkNum=0 WR_UTime1=2024-03-04_07:55:00"},
        {"p3", "2024-03-04", "WR_WorkName=TWO WR_NoWorkNum=1"},
        {"p4", "2024-03-04", "WR_WorkName=DAY WR_NoWorkHour=8 WR_Pername=名p4"},
        {"q1", "2024-03-04", "WR_IsHolidayDay=1 WR_IsWorkDay=0 WR_NoWorkNum=0 WR_NoWorkHour=0 WR_NoWorkMinute=0"},
        {"q1", "2024-03-05", "WR_WorkName=GONE WR_IsWorkDay=0 WR_NoWorkHour=0 WR_NoWorkNum=0 WR_IsHolidayDay=0"},
        {"p1", "2024-03-06", "none"},
        {"ghost1", "2024-03-04", "Per_AutoID=0 WR_NoWorkNum=1 WR_PerCodeID= WR_Pername="},
        {"ghost2", "2024-03-04", "Per_AutoID=0 WR_NoWorkNum=1"},
    };
    for (const Want& x : want) expectRow(w.dayRow(x.who, x.day), x.row, std::string(x.who) + " " + x.day);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_WorkTime WHERE WT_IsMark = 1"), 8);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_WorkTime WHERE WT_Time = 20240306 AND COALESCE(WT_IsMark, 0) = 0"), 1);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_Time = 20240304 AND WR_Address1 = '研发部'"), 5);
    // The department day: all five members expected (the department has a
    // schedule), one present.
    expectRow(w.departmentRow("研发部", "2024-03-04"),
              "DWR_PerNum=5 DWR_PerNum1=1 DWR_WorkHour=8 DWR_NoWorkNum=4 DWR_NoWorkHour=32 DWR_AverageDay=0.2 "
              "DWR_AverageHour=1.6 DWR_IsWorkDay=5 OS_AutoId=0 DWR_Stime=2024-03-04",
              "department");
    expectRow(w.departmentRow("销售部", "2024-03-04"), "DWR_PerNum=0 DWR_PerNum1=0", "holiday department");
    const QString log = w.log("RADiro.txt");
    EXPECT_TRUE(log.contains("开始考勤记录补齐")) << log.toStdString();
    // One log file of that name: none that differs from it only in case.
    EXPECT_TRUE(w.log("RaDiro.txt").isEmpty());
    EXPECT_TRUE(log.contains("开始考勤记录补齐结束"));

    // A second run finds everything marked and writes nothing new.
    const int rows = w.count("SELECT COUNT(*) FROM FC_WorkRecord");
    ASSERT_EQ(w.replay("", 2, {"2024-03-06"}, &error), 0) << error.toStdString();
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_WorkRecord"), rows);
}

// Passes of a day that the completion already wrote off (a terminal's
// stored records arriving late) complete it: the minutes short follow the
// hours short.
TEST_P(Completion, LatePassesCompleteAnAbsentDay) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    w.addShift(shift("DAY"));
    for (const char* p : {"p1", "p2"}) w.addPerson(p, "研发部");
    w.schedule("@研发部 2024-03-04 DAY");
    QString error;
    ASSERT_EQ(w.replay("", 2, {"2024-03-05"}, &error), 0) << error.toStdString();
    expectRow(w.dayRow("p1", "2024-03-04"), "WR_NoWorkHour=8 WR_NoWorkMinute=480 WR_NoWorkNum=1", "written off");
    ASSERT_EQ(w.replay("p1 2024-03-04 07:55:00;p1 2024-03-04 17:02:00;p2 2024-03-04 08:20:00;p2 2024-03-04 17:10:00",
                       2, {}, &error),
              0)
        << error.toStdString();
    expectRow(w.dayRow("p1", "2024-03-04"), "WR_WorkHour=8 WR_NoWorkHour=0 WR_NoWorkMinute=0 WR_NoWorkNum=0",
              "completed");
    expectRow(w.dayRow("p2", "2024-03-04"), "WR_WorkHour=7.67 WR_NoWorkHour=0.33 WR_NoWorkMinute=20 WR_NoWorkNum=1",
              "late");
    expectRow(w.departmentRow("研发部", "2024-03-04"), "DWR_PerNum=2 DWR_PerNum1=2 DWR_NoWorkNum=1 DWR_NoWorkHour=0.33",
              "department");
}

TEST_P(Completion, WorkersOfATeam) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    w.addShift(shift("DAY"));
    const int a = w.addWorker("甲", "一公司", "木工班");
    const int b = w.addWorker("乙", "一公司", "木工班");
    w.schedule("@一公司木工班 2024-03-04 DAY", 1);
    QString error;
    ASSERT_EQ(w.replay(QString("%1 2024-03-04 07:55:00").arg(a).toStdString(), 1, {"2024-03-05"}, &error), 0)
        << error.toStdString();
    expectRow(w.dayRow(QString::number(a), "2024-03-04"), "WR_UOK1=1 WR_Address1=一公司木工班 WR_WorkName=DAY", "worker");
    expectRow(w.dayRow(QString::number(b), "2024-03-04"),
              "WR_Address1=一公司木工班 WR_UTime1= WR_NoWorkNum=1 WR_NoWorkMinute=480 WR_WorkName=DAY", "absent worker");
    expectRow(w.departmentRow("一公司木工班", "2024-03-04"), "DWR_PerNum=2 DWR_NoWorkNum=2", "team");
}

// Department rows straight from member day rows.
class DepartmentDay : public ::testing::TestWithParam<Backend> {
protected:
    void rows(World& w, const QString& dept, const std::vector<std::pair<double, double>>& dayHours) {
        int i = 0;
        for (const auto& [day, hours] : dayHours)
            w.exec("INSERT INTO FC_WorkRecord (Per_AutoID, WR_PersonID, WR_Address1, WR_Time, WR_STime, WR_Workday, "
                   "WR_WorkHour, WR_IsWorkDay, WR_NoWorkNum, WR_NoWorkHour) VALUES (?, ?, ?, 20240304, '2024-03-04', "
                   "?, ?, 1, 0, 0)",
                   {1000 + i, QString("x%1").arg(i++), dept, day, hours});
    }
};

TEST_P(DepartmentDay, HeadCountsAndAverages) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    const QDate d(2024, 3, 4);
    for (int i = 0; i < 10; ++i) w.addPerson(QString("s%1").arg(i), "销售部");
    w.schedule("@销售部 2024-03-04 DAY");
    rows(w, "销售部", {{1, 8}, {1, 8}, {1, 8}, {1, 8}, {1, 8}, {1, 8}, {0.5, 4}, {0, 0}});
    attendance::CountDepartmentDay(w.conn(), d, "销售部", false, 2, "", "");
    expectRow(w.departmentRow("销售部", "2024-03-04"),
              "DWR_PerNum=10 DWR_PerNum1=7 DWR_Workday=6.5 DWR_WorkHour=52 DWR_AverageDay=0.65 DWR_AverageHour=5.2",
              "scheduled department");
    attendance::CountDepartmentDay(w.conn(), d, "销售部", true, 2, "", "");
    expectRow(w.departmentRow("销售部", "2024-03-04"), "DWR_PerNum=0 DWR_AverageDay=0.93 DWR_AverageHour=7.43",
              "holiday: averages over those present");
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_DepartmentWorkRecord WHERE DWR_Name = '销售部'"), 1);

    // Without a department schedule: members with their own row that day.
    for (int i = 0; i < 6; ++i) w.addPerson(QString("m%1").arg(i), "市场部");
    w.schedule("m0 2024-03-04 DAY;m1 2024-03-04 DAY;m2 2024-03-04 DAY");
    rows(w, "市场部", {{1, 8}});
    attendance::CountDepartmentDay(w.conn(), d, "市场部", false, 2, "", "");
    expectRow(w.departmentRow("市场部", "2024-03-04"), "DWR_PerNum=3 DWR_PerNum1=1", "personal rows counted");
    // A group row of another owner whose number equals a member's is no
    // schedule of that member.
    const int m3 = w.count("SELECT Per_AutoId FROM FC_person WHERE Per_PersonId = 'm3'");
    w.exec("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName1, WT_Time, WT_STime, WT_PerAuToID, WT_TypeNum) "
           "VALUES ('别的部', 'DAY', 20240304, '2024-03-04', ?, 1)",
           {m3});
    attendance::CountDepartmentDay(w.conn(), d, "市场部", false, 2, "", "");
    expectRow(w.departmentRow("市场部", "2024-03-04"), "DWR_PerNum=3", "joined by number and kind");
    // More present than expected: the present count.
    rows(w, "市场部", {{1, 8}, {1, 8}, {1, 8}});
    attendance::CountDepartmentDay(w.conn(), d, "市场部", false, 2, "", "");
    expectRow(w.departmentRow("市场部", "2024-03-04"), "DWR_PerNum=4 DWR_PerNum1=4", "present above expected");

    attendance::CountDepartmentDay(w.conn(), d, "", false, 2, "", "");
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_DepartmentWorkRecord WHERE DWR_Name = ''"), 0);
}

TEST_P(DepartmentDay, StoredSumsHaveTwoDecimals) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    w.addPerson("a", "财务部");
    rows(w, "财务部", {{0.1, 0.1}, {0.2, 0.2}});
    for (int pass = 0; pass < 2; ++pass) {  // insert, then update
        attendance::CountDepartmentDay(w.conn(), QDate(2024, 3, 4), "财务部", false, 2, "", "");
        const auto row = w.departmentRow("财务部", "2024-03-04");
        EXPECT_EQ(row.value("dwr_workhour").toDouble(), 0.3) << pass;
        EXPECT_EQ(row.value("dwr_workday").toDouble(), 0.3) << pass;
    }
}

// The main window's tick with its clock pinned: the database away at the
// first tick, then the mark of a schedule row failing once. The day is
// tried again at the later ticks until a walk finished; rows are written once.
TEST_P(Completion, TicksTryAgainUntilTheDayCompletes) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    ASSERT_NO_FATAL_FAILURE(scheduleTwoOnMarch4(w));
    attendance::DailyCompletion daily;
    const QDate today(2024, 3, 5);
    auto tick = [&](int hour, int minute, bool connected) {
        daily.tick(QDateTime(today, QTime(hour, minute)), connected, 2);
        attendance::MyThread07::waitIdle();
    };
    const QString away = "开始考勤记录补齐异常: no database connection";
    tick(1, 0, false);
    EXPECT_FALSE(daily.doneDay().isValid());
    EXPECT_EQ(w.log("RADiro.txt").count(away), 1) << "one line per try";
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_WorkRecord"), 0);

    plantFailingMark(w, GetParam(), "planted");
    tick(1, 1, true);
    EXPECT_FALSE(daily.doneDay().isValid()) << "the walk ended at the failing mark";
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_WorkTime WHERE WT_IsMark = 1"), 0);
    EXPECT_TRUE(w.log("RADiro.txt").contains("planted"));

    plantFailingMark(w, GetParam(), nullptr);
    tick(1, 2, true);
    EXPECT_EQ(daily.doneDay(), today);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_WorkTime WHERE WT_IsMark = 1"), 2);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_Time = 20240304 AND WR_NoWorkNum = 1"), 2);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_WorkRecord"), 2) << "no row completed twice";
    // The day is done: later ticks start no walk.
    const int walks = w.log("RADiro.txt").count("开始考勤记录补齐结束");
    tick(5, 0, true);
    EXPECT_EQ(w.log("RADiro.txt").count("开始考勤记录补齐结束"), walks);
    EXPECT_EQ(w.log("RADiro.txt").count(away), 1);
}

// A walk that keeps failing is tried again after 1, 2, 4 ... minutes, at
// most an hour apart, and its failure is logged once until it changes; a
// walk that finishes ends the back-off, so the next day's first failure is
// tried again a minute later.
TEST_P(Completion, FailingWalksBackOffAndLogTheirFailureOnce) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    ASSERT_NO_FATAL_FAILURE(scheduleTwoOnMarch4(w));
    auto plant = [&](const char* message) { plantFailingMark(w, GetParam(), message); };
    attendance::DailyCompletion daily;
    // Ticks every 30 s from `from` to `to`; the times at which a walk started.
    auto run = [&](const QDateTime& from, const QDateTime& to) {
        QStringList started;
        for (QDateTime t = from; t <= to; t = t.addSecs(30)) {
            const int before = daily.walks();
            daily.tick(t, true, 2);
            attendance::MyThread07::waitIdle();
            if (daily.walks() != before) started << t.toString("MM-dd hh:mm:ss");
        }
        return started.join(", ").toStdString();
    };
    const QDate today(2024, 3, 5);
    plant("planted");
    EXPECT_EQ(run(QDateTime(today, QTime(1, 0)), QDateTime(today, QTime(4, 59, 30))),
              "03-05 01:00:00, 03-05 01:01:00, 03-05 01:03:00, 03-05 01:07:00, 03-05 01:15:00, 03-05 01:31:00, "
              "03-05 03:00:00, 03-05 04:00:00");
    EXPECT_FALSE(daily.doneDay().isValid());
    EXPECT_EQ(w.log("RADiro.txt").count("planted"), 1) << w.log("RADiro.txt").toStdString();
    EXPECT_EQ(w.log("RADiro.txt").count("开始考勤记录补齐结束"), 1);
    // Another failure is logged, once.
    plant("moved");
    EXPECT_EQ(run(QDateTime(today, QTime(5, 0)), QDateTime(today, QTime(5, 59, 30))), "03-05 05:00:00");
    EXPECT_EQ(w.log("RADiro.txt").count("moved"), 1);
    plant(nullptr);
    EXPECT_EQ(run(QDateTime(today, QTime(6, 0)), QDateTime(today, QTime(6, 30))), "03-05 06:00:00");
    EXPECT_EQ(daily.doneDay(), today);
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_WorkTime WHERE WT_IsMark = 1"), 2);
    // The next day fails again: the back-off starts anew.
    w.schedule("p1 2024-03-05 DAY");
    plant("planted");
    const QDate tomorrow = today.addDays(1);
    EXPECT_EQ(run(QDateTime(tomorrow, QTime(1, 0)), QDateTime(tomorrow, QTime(1, 2, 30))),
              "03-06 01:00:00, 03-06 01:01:00");
    EXPECT_EQ(w.log("RADiro.txt").count("planted"), 2) << "logged again after the walk that finished";
    plant(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, Completion, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const auto& info) { return backendName(info.param); });
INSTANTIATE_TEST_SUITE_P(Engines, DepartmentDay, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const auto& info) { return backendName(info.param); });

}  // namespace
}  // namespace attendance_test
