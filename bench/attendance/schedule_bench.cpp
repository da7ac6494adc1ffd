// Schedules: a cycle laid over a year for 200 departments (73,000 rows)
// through the department run, and a shift abbreviation renamed over
// 730,000 schedule rows (2,000 persons x 365 days) through the shift update.
// Goal on SQLite: 10,000 rows/s laid, the rename under 5 s.
//
// Run:  build/program/bench_schedule [--benchmark_filter=Sqlite]
// MariaDB: as bench_attendance (VQ_MARIADB_INFO=<fixture folder>/info, or a
// server of its own started with testing/mariadb-fixture.sh).
#include "benchkit.h"
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

#include "attendance/groups.h"
#include "attendance/shifts.h"
#include "base/paths.h"
#include "db/connection.h"
#include "db/schema.h"
#include "tools/attendance_replay/replay.h"
#include "bench_world.h"

using benchwork::exec;
using benchwork::withDatabase;

namespace {

// Persons and days are kept apart from departments because each benchmark multiplies only two of
// them: 200 x 365 rows are laid by the cycle run, 2,000 x 365 are inserted one by one for the
// rename.
constexpr int kDepartments = 200;
constexpr int kPersons = 2000;
constexpr int kDays = 365;

// The world is made once, outside the timed loop, so only runGroupCycles is measured. A return
// inside the lambda leaves the lambda alone, with the reason already given to the benchmark state.
void layYear(benchmark::State& state, bool maria) {
    withDatabase(state, maria, [&](db::Connection& c) {
        // CY_Work holds one entry per day of the cycle, so its seven entries must agree with
        // CY_DayNum 7.
        bool ok = exec(c, "INSERT INTO FC_Cycle (CY_Name, CY_Work, CY_DayNum) VALUES ('Week', 'A;A;A;A;A;R;R', 7)");
        ok = ok && c.beginTransaction();
        // One transaction spares a commit per department, and ok in the loop condition ends the
        // inserts at the first failure.
        for (int i = 0; ok && i < kDepartments; ++i)
            ok = exec(c, "INSERT INTO FC_OrganizationalStructure (OS_Address1, OS_Lev, OS_UpperID, OS_Mark, OS_Check) "
                         "VALUES (?, 1, 0, 1, 1)",
                      {QString("部门%1").arg(i)});
        ok = ok && c.commit();
        if (!ok) return state.SkipWithError("world not made");
        attendance::CycleRunInputs in;
        in.scene = 2;
        in.cycleName = "Week";
        in.start = QDate(2024, 1, 1);
        // The end day is itself laid, hence the minus one: 364 days after 1 January 2024 is 30
        // December, since 2024 is a leap year, and that makes 365 days.
        in.end = in.start.addDays(kDays - 1);
        in.groups = attendance::markedGroups(c, 2);
        in.todayKey = 20240101;
        std::int64_t rows = 0;
        for (auto _ : state) {
            // Emptying the table is kept off the clock, and every pass then lays its rows into an
            // empty table.
            state.PauseTiming();
            exec(c, "DELETE FROM FC_WorkTime");
            state.ResumeTiming();
            rows += attendance::runGroupCycles(c, in, {});
        }
        state.counters["rows"] = static_cast<double>(rows / state.iterations());
        // The library divides this total by the measured time, which is wall time here because of
        // UseRealTime.
        state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    });
}
void BM_LayYear200DepartmentsSqlite(benchmark::State& s) { layYear(s, false); }
void BM_LayYear200DepartmentsMariaDb(benchmark::State& s) { layYear(s, true); }
// By default the library goes by this process's CPU time, which would miss the work a MariaDB
// server does in its own process.
BENCHMARK(BM_LayYear200DepartmentsSqlite)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_LayYear200DepartmentsMariaDb)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void renameOverSchedules(benchmark::State& state, bool maria) {
    withDatabase(state, maria, [&](db::Connection& c) {
        attendance::ShiftForm f = attendance::newShiftForm(attendance::ShiftForm{});
        f.name = "A班";
        f.abbreviation = "A";
        if (attendance::addShift(c, f).code != attendance::SaveOutcome::Saved) return state.SkipWithError("no shift");
        bool ok = exec(c, "INSERT INTO FC_Cycle (CY_Name, CY_Work) VALUES ('c', 'A;A;R')") && c.beginTransaction();
        // The query runs on the same connection as the open transaction, and it is prepared once
        // so that the 730,000 inserts only bind new values.
        QSqlQuery q(c.database());
        ok = ok && q.prepare("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, "
                             "WT_PerAuToID, WT_TypeNum, WT_IsMark) VALUES (?, ?, ?, ?, ?, ?, 2, 0)");
        for (int p = 0; ok && p < kPersons; ++p)
            for (int d = 0; ok && d < kDays; ++d) {
                const QDate day = QDate(2024, 1, 1).addDays(d);
                q.bindValue(0, QString("P%1").arg(p));
                // Five days A and two days R: over 365 days a person gets 261 rows with A and 104
                // with R, so the rename meets rows it must leave alone.
                q.bindValue(1, d % 7 < 5 ? QString("A") : QString("R"));
                // Days 0, 30 and so on up to 360 carry A in the second column too, 13 rows a
                // person.
                q.bindValue(2, d % 30 == 0 ? QString("A") : QString(""));
                // The day as a number, year first: 3 February 2024 becomes 20240203.
                q.bindValue(3, day.year() * 10000 + day.month() * 100 + day.day());
                q.bindValue(4, day.toString("yyyy-MM-dd"));
                q.bindValue(5, p + 1);
                ok = q.exec();
            }
        ok = ok && c.commit();
        if (!ok) return state.SkipWithError("schedule rows not made");
        QString from = "A", to = "B";
        for (auto _ : state) {
            f.abbreviation = to;
            const attendance::SaveOutcome o = attendance::updateShift(c, "A班", from, f);
            if (o.code != attendance::SaveOutcome::Saved) return state.SkipWithError(o.detail.toUtf8().constData());
            // After a saved rename the shift carries the new abbreviation, so the next pass must
            // start from it: A to B, then B to A.
            std::swap(from, to);
        }
        state.counters["rows"] = static_cast<double>(kPersons) * kDays;
    });
}
void BM_RenameOver730kRowsSqlite(benchmark::State& s) { renameOverSchedules(s, false); }
void BM_RenameOver730kRowsMariaDb(benchmark::State& s) { renameOverSchedules(s, true); }
BENCHMARK(BM_RenameOver730kRowsSqlite)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_RenameOver730kRowsMariaDb)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so what is left is a mistake; returning here
    // comes before the server is started, and nothing needs stopping.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchwork::startServer();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchwork::stopServer();
    return 0;
}
