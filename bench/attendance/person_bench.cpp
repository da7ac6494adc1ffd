// Person scheduling and re-sign: a cycle laid over a year for 2,000
// persons (730,000 rows) through the person cycle job, and a re-sign pass
// over 2,000 marked day rows (half late, half absent, the absences fed to
// the engine), each with the jobs' own pauses (5 ms a person, 5 ms a row).
// Goal on SQLite: 10,000 rows/s laid; the pass within 30 s.
//
// Run:  build/program/bench_person_schedule [--benchmark_filter=Sqlite]
// MariaDB: as bench_attendance (VQ_MARIADB_INFO=<fixture folder>/info, or a
// server of its own started with testing/mariadb-fixture.sh).
#include <benchmark/benchmark.h>

#include "attendance/attendance.h"
#include "attendance/person_schedule.h"
#include "attendance/resign.h"
#include "bench_world.h"

using benchwork::exec;
using benchwork::withDatabase;

namespace {

// Used both to fill the tables and to check, before the timing, that all persons or rows were
// picked up.
constexpr int kPersons = 2000;
constexpr int kDays = 365;

// Adds the persons in one transaction, all with Per_Check = 1 so that markedPersons finds them in
// layYear. Department i % 20 must fit the 20 departments that resignRows schedules.
bool addPersons(db::Connection& c) {
    bool ok = c.beginTransaction();
    for (int i = 0; ok && i < kPersons; ++i)
        ok = exec(c,
                  "INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_Check) "
                  "VALUES (?, ?, ?, ?, 1)",
                  {QString("P%1").arg(i), QString("C%1").arg(i), QString("员工%1").arg(i), QString("部门%1").arg(i % 20)});
    return ok && c.commit();
}

// Lays a cycle of seven days over 365 days for all persons and reports the rows laid per second.
void layYear(benchmark::State& state, bool maria) {
    withDatabase(state, maria, [&](db::Connection& c) {
        // The seven entries of CY_Work agree with CY_DayNum = 7, and the name is the one that the
        // inputs below ask for.
        if (!exec(c, "INSERT INTO FC_Cycle (CY_Name, CY_Work, CY_DayNum) VALUES ('Week', 'A;A;A;A;A;R;R', 7)") ||
            !addPersons(c))
            return state.SkipWithError("world not made");
        attendance::PersonCycleInputs in;
        in.scene = 2;
        in.cycleName = "Week";
        in.startPosition = 1;
        in.start = QDate(2024, 1, 1);
        // Both ends count, hence the -1: 365 days from 1 January 2024 end on 30 December, as 2024
        // is a leap year.
        in.end = in.start.addDays(kDays - 1);
        in.persons = attendance::markedPersons(c, 2);
        // "Today" is fixed to the first day of the cycle, so the inputs don't change with the date
        // on which the benchmark is run.
        in.todayKey = 20240101;
        // With fewer persons the job would have less to do and the figures would no longer
        // compare, so the case is given up.
        if (in.persons.size() != static_cast<std::size_t>(kPersons)) return state.SkipWithError("persons not marked");
        std::int64_t rows = 0;
        for (auto _ : state) {
            // Emptying the table isn't part of the job and is kept off the clock. Without it a
            // further iteration would meet the rows of the one before.
            state.PauseTiming();
            exec(c, "DELETE FROM FC_WorkTime");
            state.ResumeTiming();
            rows += attendance::layCycleForPersons(c, in);
        }
        // `rows` adds up over all iterations. The plain counter therefore divides by their number,
        // while the rate takes the whole sum, because the library divides it by the time of all
        // iterations.
        state.counters["rows"] = static_cast<double>(rows / state.iterations());
        state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    });
}
void BM_LayYear2000PersonsSqlite(benchmark::State& s) { layYear(s, false); }
void BM_LayYear2000PersonsMariaDb(benchmark::State& s) { layYear(s, true); }
// Real time is needed here: the job's pauses and the work of the MariaDB server use no processor
// time in this process. At 5 ms a person the pauses alone come to 10 s.
BENCHMARK(BM_LayYear2000PersonsSqlite)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_LayYear2000PersonsMariaDb)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Fills one shift, one scheduled day and one marked day row for each person, then times a single
// re-sign pass over them.
void resignRows(benchmark::State& state, bool maria) {
    withDatabase(state, maria, [&](db::Connection& c) {
        bool ok = exec(c,
                       "INSERT INTO FC_CheckWork (CW_Name, CW_Abbreviation, CW_IsEnable, CW_Mode, CW_Num, CW_StartTime1, "
                       "CW_StartTimeInt1, CW_StartBeFore1, CW_StartAfter1, CW_EndTime1, CW_EndTimeint1, CW_EndBefore1, "
                       "CW_EndAfter1, CW_AllowlateNum, CW_LeaveEarly, CW_HourNum, CW_DayNum, CW_OveTimeNum, CW_ISOpen, "
                       "CW_ISDirection, CW_IsWork) VALUES ('白班', 'DAY', 1, 1, 0, '08:00:00', 480, 60, 60, '17:00:00', "
                       "1020, 60, 60, 5, 5, 8, 1, 60, 0, 1, 0)") &&
                  addPersons(c) && c.beginTransaction();
        // One schedule row for each department on the day that the day rows below carry, 4 March
        // 2024, with the abbreviation of the shift just added.
        for (int k = 0; ok && k < 20; ++k)
            ok = exec(c,
                      "INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, WT_TypeNum, "
                      "WT_IsMark) VALUES (?, '', 'DAY', 20240304, '2024-03-04', 1, 1)",
                      {QString("部门%1").arg(k)});
        // Half the persons came 12 minutes late, the other half not at all.
        for (int i = 0; ok && i < kPersons; ++i) {
            // Even i came at 08:12, 12 minutes after the start and past the 5 allowed, and left at
            // 17:00. Odd i have no times and count one absence. That makes 1,000 rows of each
            // kind.
            const bool late = i % 2 == 0;
            // Per_AutoID is written as i + 1, which relies on addPersons having inserted the
            // persons in the order of i with keys from 1. The closing 1 in VALUES is WR_Select,
            // the mark by which markedWorkRecords finds the row.
            ok = exec(c,
                      "INSERT INTO FC_WorkRecord (Per_AutoID, WR_PerCodeID, WR_PersonID, WR_Pername, WR_Address1, "
                      "WR_WorkName, WR_Time, WR_Stime, WR_UTime1, WR_UOK1, WR_UNum1, WR_DTime1, WR_DOK1, WR_DelayNum, "
                      "WR_DelayMinute, WR_NoWorkNum, WR_IsHolidayDay, WR_Select) VALUES (?, ?, ?, ?, ?, 'DAY', 20240304, "
                      "'2024-03-04', ?, ?, ?, ?, ?, ?, ?, ?, 0, 1)",
                      {i + 1, QString("C%1").arg(i), QString("P%1").arg(i), QString("员工%1").arg(i),
                       QString("部门%1").arg(i % 20), late ? QString("2024-03-04 08:12:00") : QString(), late ? 2 : 0,
                       late ? 12 : 0, late ? QString("2024-03-04 17:00:00") : QString(), late ? 1 : 0, late ? 1 : 0,
                       late ? 12 : 0, late ? 0 : 1});
        }
        ok = ok && c.commit() && attendance::InitFC_CheckWork(c);
        if (!ok) return state.SkipWithError("world not made");
        // Both kinds of row are asked for, and only the first period is filled in, with the hours
        // of the DAY shift.
        attendance::ResignInputs in;
        in.late = in.absence = true;
        in.panelShift = "DAY";
        in.periods[0].signIn = in.periods[0].signOut = true;
        in.periods[0].start = QTime(8, 0);
        in.periods[0].end = QTime(17, 0);
        in.periods[0].reason = "忘记打卡";
        in.rows = attendance::markedWorkRecords(c);
        if (in.rows.size() != static_cast<std::size_t>(kPersons)) return state.SkipWithError("rows not marked");
        attendance::ResignOutcome o;
        // The world is filled once, so the registration allows one iteration; a second pass would
        // find rows that are already re-signed.
        for (auto _ : state) o = attendance::runResign(c, in);
        // A pass that didn't complete shows its message in place of a rate, which would otherwise
        // rest on part of the work.
        if (!o.complete()) return state.SkipWithError(attendance::outcomeMessage(o, 2).toUtf8().constData());
        state.counters["rows"] = o.rows;
        state.counters["rows/s"] = benchmark::Counter(static_cast<double>(o.rows), benchmark::Counter::kIsRate);
    });
}
void BM_Resign2000RowsSqlite(benchmark::State& s) { resignRows(s, false); }
void BM_Resign2000RowsMariaDb(benchmark::State& s) { resignRows(s, true); }
BENCHMARK(BM_Resign2000RowsSqlite)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Resign2000RowsMariaDb)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

// The server is started after the arguments are checked and stopped after the last benchmark, when
// withDatabase has closed its connections.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchwork::startServer();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchwork::stopServer();
    return 0;
}
