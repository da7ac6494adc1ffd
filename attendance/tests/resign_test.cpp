// The re-sign pass over day rows the engine made from real passes, on
// SQLite and MariaDB: late periods made on time with the counts and minutes
// carried down (never below 0), early periods, absences fed to the engine
// as punches (one detail row per punch, the next day of a night shift over
// month and year ends), rows of another shift with their own times, a row
// of a shift the table lacks, a failure on row 3 of 5, and a pass over 100
// rows beside live passes of the same persons.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <atomic>
#include <thread>

#include "attendance/attendance.h"
#include "attendance/reports/report_sheets.h"
#include "attendance/resign.h"
#include "attendance/tests/engine_fixture.h"
#include "tools/attendance_replay/replay.h"

namespace attendance_test {
namespace {

using attendance::PeriodSetting;
using attendance::ResignInputs;
using attendance::ResignOutcome;

// The marked rows' keys in key order.
std::vector<qint64> keysWhere(World& w, const QString& cond) {
    std::vector<qint64> out;
    QSqlQuery q(w.conn().database());
    // The condition goes into the SQL as plain text. The key order matters to callers: runResign
    // takes rows in the order of this list, and a reported row number counts from 1 within it.
    EXPECT_TRUE(q.exec("SELECT WR_AutoId FROM FC_WorkRecord WHERE " + cond + " ORDER BY WR_AutoId"));
    while (q.next()) out.push_back(q.value(0).toLongLong());
    return out;
}

// Turns a result set into one string per row, the cells joined by ';', so a whole query compares
// against a QStringList. Values bind to the '?' marks in order. A NULL reads as an empty cell, the
// same as an empty text.
QStringList texts(World& w, const QString& sql, const std::vector<QVariant>& values = {}) {
    QSqlQuery q(w.conn().database());
    q.prepare(sql);
    for (const QVariant& v : values) q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << sql.toStdString();
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
        rows << cells.join(';');
    }
    return rows;
}

// One period as the panel would hand it over. Times must be given as hh:mm:ss, since
// QTime::fromString yields an invalid time for other forms. nextDay is not set here; a night shift
// has to set it on the result.
PeriodSetting period(bool in, bool out, const char* start = "08:00:00", const char* end = "17:00:00",
                     const char* reason = "忘记打卡", int index = 0, const char* note = "") {
    PeriodSetting s;
    s.signIn = in;
    s.signOut = out;
    s.start = QTime::fromString(start, "hh:mm:ss");
    s.end = QTime::fromString(end, "hh:mm:ss");
    s.reason = reason;
    s.reasonIndex = index;
    s.note = note;
    return s;
}

// The three flags choose which kinds of fault the pass works on, and the shift names the one the
// panel's period times belong to. Periods are left for the caller to fill in.
ResignInputs inputs(std::vector<qint64> rows, bool late, bool early, bool absence, const QString& shift) {
    ResignInputs in;
    in.late = late;
    in.early = early;
    in.absence = absence;
    in.panelShift = shift;
    in.rows = std::move(rows);
    // No pause between rows keeps the single-threaded tests quick; the hundred-row test sets 1 for
    // its threaded pass.
    in.pauseMs = 0;
    return in;
}

// The fixture holds no state of its own. Its parameter picks the database engine, and each test
// builds its own World from it, so no rows carry over between tests.
class Resign : public ::testing::TestWithParam<Backend> {};

// Covers a pass over three persons at once, two on the panel's shift and one on another, and then
// a live punch arriving after the re-sign.
TEST_P(Resign, LateAndEarlyPeriodsAreMadeOnTime) {
    World w(GetParam());
    // An engine that cannot be reached skips the test instead of failing it.
    if (!w.ok()) GTEST_SKIP();
    w.addShift(shift("TWO"));
    w.addShift(shift("DAY"));
    w.addPerson("p1", "研发部", "C1");
    w.addPerson("p2", "研发部", "C2");
    w.addPerson("p3", "研发部", "C3");
    w.addDevice("10.0.0.1", "", 1);
    // The '@' entry schedules a whole department. p3 is in that department too but has an entry of
    // its own, and that one wins: the checks below find DAY's times on p3's row.
    w.schedule("@研发部 2024-03-04 TWO;p3 2024-03-04 DAY");
    // p1 late 10 and 15 minutes; p2 leaves 20 minutes early in the morning; p3 (DAY) late 30.
    ASSERT_EQ(w.replay("p1 2024-03-04 08:10:00;p1 2024-03-04 12:00:00;p1 2024-03-04 13:15:00;p1 2024-03-04 17:00:00;"
                       "p2 2024-03-04 07:55:00;p2 2024-03-04 11:40:00;p2 2024-03-04 12:55:00;p2 2024-03-04 17:05:00;"
                       "p3 2024-03-04 08:30:00;p3 2024-03-04 17:00:00"),
              0);
    // Comes after the replay and before the first runResign, as in the other tests here that run a
    // pass.
    ASSERT_TRUE(attendance::InitFC_CheckWork(w.conn()));
    // In these expectations a WR_UOK of 2 marks a late sign-in, with its minutes in WR_UNum, and 1
    // marks one on time. The day's totals are sums over the periods: 10 + 15 = 25 minutes, 2 times
    // late.
    expectRow(w.dayRow("p1", "2024-03-04"),
              "WR_DelayNum=2 WR_DelayMinute=25 WR_UOK1=2 WR_UNum1=10 WR_UOK2=2 WR_UNum2=15", "p1 before");
    expectRow(w.dayRow("p2", "2024-03-04"), "WR_LeaveearlyNum=1 WR_LeaveearlyMinute=20 WR_DOK1=2", "p2 before");
    // p3's minutes as another page left them: more late minutes in the period than in the day.
    w.exec("UPDATE FC_WorkRecord SET WR_DelayMinute = 12 WHERE WR_PersonID = 'p3'");

    // Picks all three persons of the day in one pass. For p3 the period holds 30 late minutes but
    // the day now only 12, so taking the period off would give -18; the row must stop at 0.
    ResignInputs in = inputs(keysWhere(w, "WR_Time = 20240304"), true, true, false, "TWO");
    // The panel's times for TWO rows; the DAY row takes its own shift's.
    in.periods[0] = period(true, true, "07:30:00", "11:50:00", "外勤", 1, " 拜访客户 ");
    in.periods[1] = period(true, true, "13:00:00", "17:00:00", "出差", 2, "机场");
    const ResignOutcome o = attendance::runResign(w.conn(), in);
    EXPECT_TRUE(o.complete()) << attendance::outcomeMessage(o, 0).toStdString();
    EXPECT_EQ(attendance::outcomeMessage(o, 0), "补签操作完成");
    // Underscores stand for blanks, because blanks separate the expected columns. The day row
    // keeps the blanks around the note, while the detail row below has it trimmed. With both
    // periods re-signed, the day row carries the first period's reason, 外勤, and not the second's.
    expectRow(w.dayRow("p1", "2024-03-04"),
              "WR_DelayNum=0 WR_DelayMinute=0 WR_UOK1=1 WR_UNum1=0 WR_UOK2=1 WR_UNum2=0 "
              "WR_UTime1=2024-03-04_07:30:00 WR_UTime2=2024-03-04_13:00:00 WR_CheckType=外勤 WR_CheckTypeNum=1 "
              "WR_CheckNote=_拜访客户_",
              "p1 after");
    // Only the early sign-out of period 1 moves, to the panel's 11:50. The 20 minutes leave both
    // the period and the day.
    expectRow(w.dayRow("p2", "2024-03-04"),
              "WR_LeaveearlyNum=0 WR_LeaveearlyMinute=0 WR_DOK1=1 WR_DNum1=0 WR_DTime1=2024-03-04_11:50:00", "p2 after");
    // The panel's 07:30 must not reach this row: p3 works DAY, so the sign-in becomes 08:00.
    expectRow(w.dayRow("p3", "2024-03-04"),
              "WR_DelayNum=0 WR_DelayMinute=0 WR_UOK1=1 WR_UTime1=2024-03-04_08:00:00", "p3: DAY's own time, never below 0");
    // One detail row per punch: the terminal's rows became re-signs, with each period's reason and note.
    EXPECT_EQ(texts(w, "SELECT SS_Num, SS_Datetime, SS_IsSign, SS_IsSignInt, SS_Mode, SS_Note FROM FC_SupplementarySign "
                       "WHERE SS_PerCode = 'C1' AND SS_Type = '签到' ORDER BY SS_Num"),
              (QStringList{"1;2024-03-04 07:30:00;是;1;外勤;拜访客户", "2;2024-03-04 13:00:00;是;1;出差;机场"}));
    // Two sign-ins and two sign-outs, as many as before the pass. A re-sign rewrites the detail
    // row of its punch; a second row for the same punch would make this 5 or 6.
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_SupplementarySign WHERE SS_PerCode = 'C1'"), 4);
    // The on-time sign-out of period 2 keeps its real time of 17:05 and stays a terminal punch
    // with flag 0, although the panel had that period ticked as well.
    EXPECT_EQ(texts(w, "SELECT SS_Num, SS_Datetime, SS_IsSignInt FROM FC_SupplementarySign WHERE SS_PerCode = 'C2' AND "
                       "SS_Type = '签退' ORDER BY SS_Num"),
              (QStringList{"1;2024-03-04 11:50:00;1", "2;2024-03-04 17:05:00;0"}));
    // The department's day follows: nobody late or early any more.
    expectRow(w.departmentRow("研发部", "2024-03-04"), "DWR_DelayNum=0 DWR_LeaveearlyNum=0", "department");

    // A terminal punch that takes over a re-signed punch takes its reason and note away too.
    ASSERT_EQ(w.replay("p1 2024-03-04 07:20:00"), 0);
    // 07:20 is earlier than the re-signed 07:30, so it becomes the sign-in of period 1. COALESCE
    // lets NULL and empty text pass alike, and the two empty cells give the trailing ';;'. Period
    // 2's re-sign is untouched by the new punch.
    EXPECT_EQ(texts(w, "SELECT SS_Num, SS_Datetime, SS_IsSign, SS_IsSignInt, COALESCE(SS_Mode, ''), "
                       "COALESCE(SS_Note, '') FROM FC_SupplementarySign WHERE SS_PerCode = 'C1' AND SS_Type = '签到' "
                       "ORDER BY SS_Num"),
              (QStringList{"1;2024-03-04 07:20:00;否;0;;", "2;2024-03-04 13:00:00;是;1;出差;机场"}));
}

// Absent days have no punches to correct, so the pass has to produce them. The risk lies in the
// date of a night shift's sign-out, which belongs to the following calendar day.
TEST_P(Resign, AbsencesGoThroughTheEngineOnTheRightDays) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    w.addShift(shift("NIGHT"));
    w.addShift(shift("TWO"));
    w.addPerson("n1", "夜班组", "N1");
    w.addPerson("t1", "白班组", "T1");
    w.addDevice("10.0.0.1", "", 1);
    // The three nights cover the day changes that simple arithmetic gets wrong: into a leap day,
    // from 28 February into March in a plain year, and into a new year.
    w.schedule("n1 2024-02-28 NIGHT;n1 2023-02-28 NIGHT;n1 2023-12-31 NIGHT;t1 2024-03-05 TWO");
    // No passes: the completion writes the absence rows.
    ASSERT_EQ(w.replay("", 2, {"2024-03-06"}), 0);
    ASSERT_TRUE(attendance::InitFC_CheckWork(w.conn()));
    // Three nights of n1 and one day of t1. Without these rows the pass would have nothing to work
    // on and the checks below would fail for the wrong reason.
    ASSERT_EQ(w.count("SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_NoWorkNum > 0"), 4);
    struct Row {
        const char* day;
        const char* in;
        const char* out;
    };
    const Row nights[] = {{"2024-02-28", "2024-02-28 22:00:00", "2024-02-29 06:00:00"},
                          {"2023-02-28", "2023-02-28 22:00:00", "2023-03-01 06:00:00"},
                          {"2023-12-31", "2023-12-31 22:00:00", "2024-01-01 06:00:00"}};
    // Rows of both shifts go in together under the panel shift NIGHT, so t1's row is the one that
    // has to look up its own shift's times.
    ResignInputs in = inputs(keysWhere(w, "WR_NoWorkNum > 0"), false, false, true, "NIGHT");
    in.periods[0] = period(true, true, "22:00:00", "06:00:00", "病假", 5, "发烧");
    // Puts the 06:00 sign-out on the day after the record day. For the row of 2024-02-28 that is
    // 2024-02-29 06:00.
    in.periods[0].nextDay = true;
    // t1's TWO row takes TWO's own times, both periods.
    in.periods[1] = period(true, true, "13:00:00", "17:00:00", "病假", 5, "发烧");
    const ResignOutcome o = attendance::runResign(w.conn(), in);
    EXPECT_TRUE(o.complete()) << attendance::outcomeMessage(o, 0).toStdString();
    // The detail rows are looked up by record day, so a sign-out dated the next morning is still
    // found under the day its shift began. Descending type order puts 签退 before 签到.
    for (const Row& r : nights) {
        SCOPED_TRACE(r.day);
        // The times are written with underscores because expectRow reads a blank as the end of a
        // column's value.
        expectRow(w.dayRow("n1", r.day),
                  QString("WR_NoWorkNum=0 WR_UTime1=%1 WR_DTime1=%2")
                      .arg(QString(r.in).replace(' ', '_'), QString(r.out).replace(' ', '_'))
                      .toStdString(),
                  "night row");
        // One detail row per punch, a re-sign under the person's own code, with the reason.
        EXPECT_EQ(texts(w, "SELECT SS_Type, SS_Datetime, SS_PerCode, SS_IsSign, SS_IsSignInt, SS_Mode, SS_Note FROM "
                           "FC_SupplementarySign WHERE SS_CWTime = ? ORDER BY SS_Type DESC",
                        {r.day}),
                  (QStringList{QString("签退;%1;N1;是;1;病假;发烧").arg(r.out), QString("签到;%1;N1;是;1;病假;发烧").arg(r.in)}));
    }
    // TWO's first start and last end show that neither the panel's 22:00 nor its next-day setting
    // reached this row.
    expectRow(w.dayRow("t1", "2024-03-05"),
              "WR_NoWorkNum=0 WR_UTime1=2024-03-05_08:00:00 WR_DTime2=2024-03-05_17:00:00", "TWO row, its own times");
    // Two periods with a sign-in and a sign-out each make 4 re-signs. Together with 3 nights of 2
    // punches that gives the 10 counted next.
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_SupplementarySign WHERE SS_PerCode = 'T1' AND SS_IsSignInt = 1"), 4);
    // Listed by the sign list (and by "补签" of the sign-in detail report).
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_SupplementarySign WHERE SS_IsSignInt = 1"), 10);
}

// Two kinds of trouble with different effects: a database error stops the pass at its row, while a
// row whose shift is unknown is reported and the pass goes on.
TEST_P(Resign, RowsThatCannotBeResignedAreNamed) {
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    w.addShift(shift("DAY"));
    for (int i = 1; i <= 5; ++i) w.addPerson(QString("p%1").arg(i), "研发部", QString("C%1").arg(i));
    w.addPerson("q1", "研发部", "Q1");
    w.addDevice("10.0.0.1", "", 1);
    w.schedule("@研发部 2024-03-04 DAY");
    std::string passes;
    // QString::arg replaces each %1 in the text, so the number serves both as person and as last
    // digit of the minute: p1 comes at 08:21, p5 at 08:25. All five are late and leave on time.
    for (int i = 1; i <= 5; ++i) passes += QString("p%1 2024-03-04 08:2%1:00;p%1 2024-03-04 17:00:00;").arg(i).toStdString();
    passes += "q1 2024-03-04 08:00:00;q1 2024-03-04 17:00:00";  // on time: nothing to re-sign
    ASSERT_EQ(w.replay(passes), 0);
    ASSERT_TRUE(attendance::InitFC_CheckWork(w.conn()));
    // Row 3 fails when written.
    const std::vector<qint64> rows = keysWhere(w, "WR_PersonID LIKE 'p%'");
    // Has to hold before rows[2] is read for the trigger.
    ASSERT_EQ(rows.size(), 5u);
    // The engines need different triggers. SQLite can tie one to an update of WR_UTime1; MariaDB
    // fires on any update of the row, so there the condition compares the old and new time. Both
    // raise the text that the message is searched for.
    if (GetParam() == Backend::Sqlite)
        w.exec(QString("CREATE TRIGGER planted BEFORE UPDATE OF WR_UTime1 ON FC_WorkRecord WHEN OLD.WR_AutoId = %1 "
                       "BEGIN SELECT RAISE(ABORT, 'planted'); END")
                   .arg(rows[2]));
    else
        w.exec(QString("CREATE TRIGGER planted BEFORE UPDATE ON FC_WorkRecord FOR EACH ROW IF OLD.WR_AutoId = %1 AND "
                       "NEW.WR_UTime1 <> OLD.WR_UTime1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'planted'; END IF")
                   .arg(rows[2]));
    // Only lateness is asked for, which is the only fault these five rows have.
    ResignInputs in = inputs(rows, true, false, false, "DAY");
    in.periods[0] = period(true, true);
    const ResignOutcome o = attendance::runResign(w.conn(), in);
    EXPECT_FALSE(o.complete());
    EXPECT_TRUE(o.stopped);
    // The failing row is counted too: two done plus the one that stopped the pass.
    EXPECT_EQ(o.rows, 3);
    const QString message = attendance::outcomeMessage(o, 0);
    EXPECT_NE(message, "补签操作完成");
    EXPECT_TRUE(message.contains("第3条（p3") || message.contains("第3条")) << message.toStdString();
    EXPECT_TRUE(message.contains("planted")) << message.toStdString();
    EXPECT_TRUE(w.log("CheckWorkdata.txt").contains("MyTh701异常：")) << "the failure is logged";
    // Each row stands by itself: p1 and p2 keep their re-sign, p3 is as it was, and p4 and p5 were
    // not reached.
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        expectRow(w.dayRow(QString("p%1").arg(i), "2024-03-04"), i <= 2 ? "WR_DelayNum=0 WR_UOK1=1" : "WR_DelayNum=1 WR_UOK1=2",
                  "row");
    }
    // One re-signed sign-in each for p1 and p2. A third would mean that p3's detail row was kept
    // although its day row could not be written.
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_SupplementarySign WHERE SS_IsSignInt = 1"), 2) << "row 3 rolled back whole";

    // A row of a shift the table lacks is left alone and named; the rest go
    // on. An on-time row with a shift that is no holiday work stays as it was.
    w.exec("DROP TRIGGER planted");
    w.exec("UPDATE FC_WorkRecord SET WR_WorkName = 'GONE' WHERE WR_PersonID = 'p4'");
    // In key order p3, p4, p5, q1, so the changed row of p4 is number 2 in the outcome.
    std::vector<qint64> again = keysWhere(w, "WR_PersonID IN ('p3', 'p4', 'p5', 'q1')");
    ResignInputs in2 = inputs(again, true, true, true, "DAY");
    in2.periods[0] = period(true, true);
    const ResignOutcome o2 = attendance::runResign(w.conn(), in2);
    // Must be an ASSERT, since problems[0] is read right after.
    ASSERT_EQ(o2.problems.size(), 1u);
    EXPECT_EQ(o2.problems[0].number, 2);
    EXPECT_TRUE(attendance::outcomeMessage(o2, 0).contains("班次【GONE】不在班次表中")) << attendance::outcomeMessage(o2, 0).toStdString();
    // Still 08:24 and still late: naming a row as a problem must not change any of it.
    expectRow(w.dayRow("p4", "2024-03-04"), "WR_DelayNum=1 WR_UOK1=2 WR_UTime1=2024-03-04_08:24:00", "p4 untouched");
    expectRow(w.dayRow("p5", "2024-03-04"), "WR_DelayNum=0 WR_UOK1=1", "p5");
    // All three kinds are asked for, but q1 has none of them, so its time, its check type and its
    // detail rows stay as the terminal made them.
    expectRow(w.dayRow("q1", "2024-03-04"), "WR_UTime1=2024-03-04_08:00:00 WR_CheckType=自助签到签退", "q1 unchanged");
    EXPECT_EQ(w.count("SELECT COUNT(*) FROM FC_SupplementarySign WHERE SS_PerCode = 'Q1' AND SS_IsSignInt = 1"), 0);
}

// A re-signed day counts as if its punches had been on time: the day row's
// hours and absence, the symbols sheet's cell and the department's day.
TEST_P(Resign, ResignedDaysCountAsOnTime) {
    // One person and one shift per case, with the day row expected before and after. The three
    // flags are handed to the pass as they stand.
    struct Case {
        const char* what;
        const char* person;
        const char* shift;
        const char* passes;
        bool late, early, absence;
        const char* before;  // the day row as the engine left it
        const char* after;
    };
    // The hours before follow from the minutes lost out of 480: 20 late leaves 460, or 7.67 hours;
    // 15 early leaves 465, or 7.75; 10 late and 20 early leave 450, or 7.5. In each case the day
    // also counts as an absence until it is re-signed.
    const Case cases[] = {
        {"late 20 min", "a1", "DAY", "a1 2024-03-04 08:20:00;a1 2024-03-04 17:00:00", true, false, false,
         "WR_WorkHour=7.67 WR_NoWorkNum=1", "WR_WorkHour1=8 WR_DelayNum=0"},
        {"early 15 min", "a2", "DAY", "a2 2024-03-04 08:00:00;a2 2024-03-04 16:45:00", false, true, false,
         "WR_WorkHour=7.75 WR_NoWorkNum=1", "WR_WorkHour1=8 WR_LeaveearlyNum=0"},
        {"both periods", "a3", "TWO",
         "a3 2024-03-04 08:10:00;a3 2024-03-04 12:00:00;a3 2024-03-04 13:00:00;a3 2024-03-04 16:40:00", true, true,
         false, "WR_WorkHour=7.5 WR_NoWorkNum=1", "WR_WorkHour1=4 WR_WorkHour2=4 WR_DelayNum=0 WR_LeaveearlyNum=0"},
        {"flexible day", "a4", "FLEX", "a4 2024-03-04 09:00:00;a4 2024-03-04 15:00:00", true, true, true,
         "WR_WorkHour=4 WR_NoWorkNum=1", "WR_UTime1=2024-03-04_08:00:00 WR_DTime1=2024-03-04_18:00:00"},
        {"absent day", "a5", "DAY", "", true, true, true, "WR_WorkHour=0 WR_NoWorkNum=1",
         "WR_WorkHour1=8 WR_UTime1=2024-03-04_08:00:00"},
    };
    World w(GetParam());
    if (!w.ok()) GTEST_SKIP();
    for (const char* s : {"DAY", "TWO", "FLEX"}) w.addShift(shift(s));
    w.addDevice("10.0.0.1", "", 1);
    std::string passes, lines;
    for (const Case& c : cases) {
        // A department for each person makes the department's day row show that one person's
        // numbers, with no colleague to hide an error.
        w.addPerson(c.person, QString("部") + c.person);
        lines += std::string(c.person) + " 2024-03-04 " + c.shift + ";";
        // The absent person has no passes; skipping the empty text avoids an empty entry in the
        // feed.
        if (*c.passes) passes += std::string(c.passes) + ";";
    }
    w.schedule(lines);
    ASSERT_EQ(w.replay(passes, 2, {"2024-03-05"}), 0);
    ASSERT_TRUE(attendance::InitFC_CheckWork(w.conn()));
    // Rebuilds the March sheet each time before reading, so the cell for the 4th reflects the day
    // row as it is now and not an earlier build.
    auto symbol = [&](const Case& c) {
        EXPECT_EQ(reports::rebuildMonthSheet(w.conn(), reports::SheetKind::Symbols,
                                             reports::keyRangeWhere("WR_Time", 20240301, 20240331), {})
                      .status,
                  reports::RunResult::Completed);
        return texts(w, "SELECT MT_Day4 FROM FC_MonthTotal WHERE MT_PerName = ?", {QString("名") + c.person});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRow(w.dayRow(c.person, "2024-03-04"), c.before, "before");
        EXPECT_EQ(symbol(c), QStringList{"X"});
        // The panel shift is the row's own shift here, so the period times set below are the ones
        // that apply.
        ResignInputs in = inputs(keysWhere(w, QString("WR_PersonID = '%1'").arg(c.person)), c.late, c.early,
                                 c.absence, c.shift);
        if (QString(c.shift) == "TWO") {
            in.periods[0] = period(true, true, "08:00:00", "12:00:00");
            in.periods[1] = period(true, true, "13:00:00", "17:00:00");
        } else {
            // The flexible day needs the longer span: 08:00 to 18:00 is ten hours and is expected
            // to count as 8.
            in.periods[0] = period(true, true, "08:00:00", QString(c.shift) == "FLEX" ? "18:00:00" : "17:00:00");
        }
        const ResignOutcome o = attendance::runResign(w.conn(), in);
        EXPECT_TRUE(o.complete()) << attendance::outcomeMessage(o, 0).toStdString();
        // The same result is required whatever the fault was: 8 hours, a full day and no absence
        // left. Each case adds its own columns.
        expectRow(w.dayRow(c.person, "2024-03-04"),
                  std::string("WR_WorkHour=8 WR_Workday=1 WR_NoWorkHour=0 WR_NoWorkMinute=0 WR_NoWorkNum=0 ") + c.after,
                  "after");
        EXPECT_EQ(symbol(c), QStringList{"√"});
        expectRow(w.departmentRow(QString("部") + c.person, "2024-03-04"),
                  "DWR_WorkHour=8 DWR_Workday=1 DWR_NoWorkNum=0 DWR_NoWorkHour=0 DWR_DelayNum=0 DWR_LeaveearlyNum=0",
                  "department");
    }
}

// Plain functions without a database, hence TEST and not TEST_P: these run once, not per engine.
TEST(ResignRules, NextDaysAndPeriodBoxes) {
    struct Day {
        const char* from;
        const char* to;
    };
    // End of February in a leap and a plain year, the leap day itself, the end of a year and a
    // month of 30 days.
    for (const Day& d : {Day{"20240228", "20240229"}, Day{"20230228", "20230301"}, Day{"20231231", "20240101"},
                         Day{"20240229", "20240301"}, Day{"20240430", "20240501"}}) {
        SCOPED_TRACE(d.from);
        EXPECT_EQ(attendance::NextDateOfText(d.from), d.to);
    }
    using attendance::PeriodBoxes;
    // Writes the boxes as text, three sign-in boxes before the slash and three sign-out boxes
    // after it. A capital is ticked, a small letter enabled but not ticked, and '-' disabled
    // whether ticked or not.
    auto shown = [](const PeriodBoxes& b) {
        QString s;
        for (const auto& x : b.in) s += x.enabled ? (x.ticked ? 'I' : 'i') : '-';
        s += '/';
        for (const auto& x : b.out) s += x.enabled ? (x.ticked ? 'O' : 'o') : '-';
        return s;
    };
    struct Step {
        int code;
        const char* after;
    };
    // From all off: the codes one after another.
    const Step steps[] = {{10, "---/---"}, {1, "III/---"}, {21, "III/---"}, {2, "III/OOO"}, {11, "iii/OOO"},
                          {31, "iii/ooo"}, {3, "III/OOO"}, {7, "III/OOO"},  {10, "---/---"}, {0, "III/OOO"}};
    PeriodBoxes b;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code);
        attendance::Checkshow(b, s.code);
        EXPECT_EQ(shown(b), s.after);
    }
}

// The record list's conditions by kind box, and the end clamped to yesterday.
TEST(ResignRules, RecordRangeClampsToYesterday) {
    int first = 0, last = 0;
    // The third date is today. An end equal to today falls back one day, from 10 to 9 March.
    EXPECT_TRUE(attendance::recordRange(QDate(2024, 3, 1), QDate(2024, 3, 10), QDate(2024, 3, 10), &first, &last));
    EXPECT_EQ(last, 20240309);
    EXPECT_FALSE(attendance::recordRange(QDate(2024, 3, 1), QDate(2024, 3, 1), QDate(2024, 3, 1), &first, &last))
        << "the first of the month: nothing before yesterday";
    // An end that already lies before yesterday is kept as given.
    EXPECT_TRUE(attendance::recordRange(QDate(2024, 2, 1), QDate(2024, 2, 10), QDate(2024, 3, 1), &first, &last));
    EXPECT_EQ(last, 20240210);
}

// A pass over 100 absent rows on one thread while the same persons' live
// passes of the next day come in on another: the rows of the ordered feed.
TEST_P(Resign, AHundredRowsBesideLivePasses) {
    constexpr int kPersons = 100;
    // Used for both worlds so that they start from the same data. It returns nothing because the
    // ASSERT macros need a void function.
    auto setUp = [](World& w) {
        w.addShift(shift("DAY"));
        for (int i = 0; i < kPersons; ++i)
            w.addPerson(QString("c%1").arg(i, 3, 10, QChar('0')), i % 2 ? "一部" : "二部", QString("K%1").arg(i));
        w.addDevice("10.0.0.1", "", 1);
        w.schedule("@一部 2024-03-04 DAY;@二部 2024-03-04 DAY;@一部 2024-03-05 DAY;@二部 2024-03-05 DAY");
        ASSERT_EQ(w.replay("", 2, {"2024-03-05"}), 0);
        ASSERT_TRUE(attendance::InitFC_CheckWork(w.conn()));
    };
    // 200 passes, two per person. Sign-ins fall between 07:50 and 07:58 and sign-outs between
    // 17:00 and 17:29, so no one is late, early or absent on the 5th.
    std::vector<attendance_replay::PassLine> live;
    for (int i = 0; i < kPersons; ++i)
        for (const QTime& t : {QTime(7, 50 + i % 9), QTime(17, i % 30)}) {
            attendance_replay::PassLine p;
            p.line = static_cast<int>(live.size()) + 1;
            p.personId = QString("c%1").arg(i, 3, 10, QChar('0'));
            p.devIP = "10.0.0.1";
            p.time = QDateTime(QDate(2024, 3, 5), t);
            live.push_back(p);
        }
    // Only rows of the 4th are chosen; the live passes write to the 5th, yet both touch the same
    // persons and departments.
    auto panel = [](World& w) {
        ResignInputs in = inputs(keysWhere(w, "WR_Time = 20240304"), false, false, true, "DAY");
        in.periods[0] = period(true, true, "08:00:00", "17:00:00", "调休", 3, "");
        return in;
    };
    // The reference result: the whole pass first, then the live passes, all on one connection.
    World ordered(GetParam());
    if (!ordered.ok()) GTEST_SKIP();
    setUp(ordered);
    ASSERT_EQ(ordered.count("SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_Time = 20240304 AND WR_NoWorkNum > 0"), kPersons);
    EXPECT_TRUE(attendance::runResign(ordered.conn(), panel(ordered)).complete());
    for (const auto& p : live) ASSERT_TRUE(feedPass(ordered.conn(), p));

    World threaded(GetParam(), 1);
    ASSERT_TRUE(threaded.ok());
    setUp(threaded);
    // Built before the threads start, so the list of rows cannot depend on how far the feeder has
    // come.
    ResignInputs in = panel(threaded);
    in.pauseMs = 1;
    std::atomic<int> failures{0};
    ResignOutcome outcome;
    // Each thread opens its own connection under its own name, because a Qt SQL connection may
    // only be used in the thread that created it. The outcome is written here and read only after
    // the join, so it needs no lock; both threads may count failures, so that is atomic.
    std::thread pass([&] {
        db::Connection c("resign-pass-thread");
        if (!c.open(threaded.spec())) return void(++failures);
        outcome = attendance::runResign(c, in);
    });
    std::thread feeder([&] {
        db::Connection c("resign-live-thread");
        if (!c.open(threaded.spec())) return void(++failures);
        for (const auto& p : live)
            if (!feedPass(c, p)) ++failures;
    });
    pass.join();
    feeder.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(outcome.complete()) << attendance::outcomeMessage(outcome, 0).toStdString();
    EXPECT_EQ(outcome.rows, kPersons);
    // Generated keys are left out and the order comes from person, department and day, since the
    // order of inserts differs from run to run when two threads write.
    const char* tables[] = {"SELECT WR_PersonID, WR_Time, WR_UTime1, WR_DTime1, WR_DelayNum, WR_NoWorkNum, WR_WorkHour "
                            "FROM FC_WorkRecord ORDER BY WR_PersonID, WR_Time",
                            "SELECT SS_PerCode, SS_CWTime, SS_Type, SS_Num, SS_Datetime, SS_IsSignInt, SS_Mode FROM "
                            "FC_SupplementarySign ORDER BY SS_PerCode, SS_CWTime, SS_Type, SS_Num",
                            "SELECT DWR_Name, DWR_Time, DWR_PerNum, DWR_NoWorkNum, DWR_DelayNum FROM "
                            "FC_DepartmentWorkRecord ORDER BY DWR_Name, DWR_Time"};
    for (const char* sql : tables) {
        SCOPED_TRACE(sql);
        const QStringList a = texts(ordered, sql), b = texts(threaded, sql);
        // Keeps two empty results from passing as equal. The smallest table still has two
        // departments over two days, 4 rows.
        EXPECT_GT(a.size(), 3);
        EXPECT_EQ(a, b);
    }
    // The 4th was re-signed and the 5th attended, so no absence may remain on either day.
    EXPECT_EQ(threaded.count("SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_NoWorkNum > 0"), 0);
}

// Runs each Resign test once per engine and names the run after it.
INSTANTIATE_TEST_SUITE_P(Engines, Resign, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const ::testing::TestParamInfo<Backend>& i) { return backendName(i.param); });

}  // namespace
}  // namespace attendance_test
