// The attendance detail report over 1,000,000 day rows (2,000 persons x 500
// days) on SQLite and MariaDB: the query (mark reset, count, page 1) for a
// month and for the whole table, page 100, the last page, select-all and
// the CSV export of a month (62,000 rows).
// Goal: first page within 0.5 s on both engines; the month's export within 5 s.
// The times, symbols and hours sheets of that month (2,000 persons x 31 days):
// each built within 5 s on both engines; selected whole and exported within 2 s.
//
// Run:  build/program/bench_attreports [--benchmark_filter=Sqlite]
// MariaDB: VQ_MARIADB_INFO=<fixture folder>/info, or a server of its own
// started with testing/mariadb-fixture.sh.
#include "benchkit.h"
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "attendance/reports/report_frame.h"
#include "attendance/reports/report_members.h"
#include "attendance/reports/report_sheets.h"
#include "base/paths.h"
#include "db/connection.h"
#include "tools/attendance_replay/replay.h"

namespace {

using namespace reports;

constexpr int kPersons = 2000;
// The last day is 14 May 2025, so the month measured below lies wholly inside the data.
constexpr int kDays = 500;  // from 2024-01-01
// 31 days x 2,000 persons = 62,000 of the 1,000,000 rows.
const QDate kMonthStart(2025, 1, 1), kMonthEnd(2025, 1, 31);


void serverUp() { benchkit::mariaServer(); }  // the server up before the first timing
void serverDown() { benchkit::stopMariaServer(); }

// One filled database per engine, made on first use and kept for all runs.
struct World {
    // Declared before the connection and so destroyed after it: the data file is closed before its
    // folder goes.
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> conn;
    // Not empty means that the database couldn't be made; world() and the WORLD macro both go by
    // this.
    QString error;
};
// Index 0 is SQLite, 1 MariaDB. main empties both slots itself.
std::unique_ptr<World> g_worlds[2];

// Shared by the two fill statements. Their SELECT lists give the 20 values in this order, so a
// column added here needs a value at the same place in both.
const char* kColumns =
    "WR_PerCodeID, WR_PersonID, WR_Pername, WR_Address1, WR_Address2, WR_WorkName, WR_Time, WR_STime, "
    "WR_UTime1, WR_DTime1, WR_WorkHour, WR_Workday, WR_DelayNum, WR_LeaveearlyNum, WR_NoWorkNum, "
    "WR_OvertimeNum, WR_HolidayWorkNum, WR_HolidayWorkHour, WR_Select, Per_AutoID";

// Fills the database on the first call and hands out the same one afterwards. A failure is kept as
// well: later calls return null at once, without trying the long fill again.
World* world(bool maria) {
    // A reference, so that the assignment below fills the slot itself, before anything can fail.
    auto& w = g_worlds[maria ? 1 : 0];
    if (w) return w->error.isEmpty() ? w.get() : nullptr;
    w = std::make_unique<World>();
    app::setProgramFolder(w->dir.path() + "/");
    w->conn = std::make_unique<db::Connection>(maria ? "bench-reports-maria" : "bench-reports-sqlite");
    db::Connection& c = *w->conn;
    QString sql;
    if (!maria) {
        const QString file = w->dir.path() + "/DravikData.db";
        db::ConnectionSpec s;
        s.file = file;
        // initDataFile writes its own error text, but a failed open leaves it empty. The next line
        // fills it in, since an empty text would pass for success on the next call.
        if (!attendance_replay::initDataFile(file, &w->error) || !c.open(s)) {
            if (w->error.isEmpty()) w->error = "data file not opened";
            return nullptr;
        }
        // p counts 0 to 1999 and d 0 to 499, and joining them without a condition gives 1,000,000
        // rows. The value is 1 for lateness where (i + j) % 7 = 0, as for person 3 on day 4, and
        // for overtime where (i + j) % 11 = 0. The blank after % in the remainders matters:
        // QString::arg would take "%7" or "%11" for a place marker.
        sql = QString("WITH RECURSIVE p(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM p WHERE i < %1), "
                      "d(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM d WHERE j < %2) "
                      "INSERT INTO FC_WorkRecord (%3) SELECT 'C' || i, 'C' || i, '员工' || i, '楼' || (i % 40), '住户', "
                      "'白班', CAST(strftime('%Y%m%d', '2024-01-01', '+' || j || ' days') AS INTEGER), "
                      "date('2024-01-01', '+' || j || ' days'), '08:00', '17:00', 8, 1, (i + j) % 7 = 0, 0, 0, "
                      "(i + j) % 11 = 0, 0, 0, 0, i FROM p, d")
                  .arg(kPersons - 1)
                  .arg(kDays - 1)
                  .arg(kColumns);
    } else {
        // The process id in the name keeps runs on the same server apart.
        if (!benchkit::openEmptyMariaDatabase(c, QString("vqbench_reports_%1").arg(QCoreApplication::applicationPid()))) {
            w->error = "no MariaDB database with the schema";
            return nullptr;
        }
        // seq_0_to_1999 is a table that MariaDB's sequence engine provides by its name, both ends
        // included, so the rows match those of SQLite. The + 0 turns the date text into a number,
        // as the CAST does there.
        sql = QString("INSERT INTO FC_WorkRecord (%3) SELECT CONCAT('C', p.seq), CONCAT('C', p.seq), "
                      "CONCAT('员工', p.seq), CONCAT('楼', p.seq % 40), '住户', '白班', "
                      "DATE_FORMAT(DATE_ADD('2024-01-01', INTERVAL d.seq DAY), '%Y%m%d') + 0, "
                      "DATE_FORMAT(DATE_ADD('2024-01-01', INTERVAL d.seq DAY), '%Y-%m-%d'), '08:00', '17:00', 8, 1, "
                      "(p.seq + d.seq) % 7 = 0, 0, 0, (p.seq + d.seq) % 11 = 0, 0, 0, 0, p.seq "
                      "FROM seq_0_to_%1 p, seq_0_to_%2 d")
                  .arg(kPersons - 1)
                  .arg(kDays - 1)
                  .arg(kColumns);
    }
    if (!c.exec(sql)) {
        w->error = "rows not made: " + c.lastError();
        return nullptr;
    }
    // Refreshes the planner's statistics after the bulk insert, so that the queries are planned
    // for a table of this size. The two engines spell the statement differently.
    if (maria) c.exec("ANALYZE TABLE FC_WorkRecord");
    else c.exec("ANALYZE");
    return w.get();
}

Where monthWhere() { return detailWhere(kMonthStart, kMonthEnd, "", {}); }
// The range is wider than the data, so every row matches while the statement keeps its date
// condition.
Where wholeWhere() { return detailWhere(QDate(2000, 1, 1), QDate(2099, 12, 31), "", {}); }

// Mark reset, count and page 1: the query button.
int firstPage(db::Connection& c, const Where& w) {
    // One query object runs all three statements; the count has to be read before the next
    // statement replaces its result.
    const Member& m = detailMember();
    db::Query q(c);
    run(q, clearMarksSql(m), {});
    run(q, countSql(m, w), w);
    const int count = q.field("C").toInt();
    run(q, pageSql(c.engine(), m, w, 0, 10, 10), w);
    // Steps through the page so that fetching its rows is timed too.
    for (; !q.eof(); q.next()) {
    }
    return count;
}

// Declares `wd` and `c` in the function that uses it and returns from there on failure, so it
// needs a `state` in scope and can't be wrapped in a block. Placed before the timed loop, it keeps
// the filling of the database out of the figures.
#define WORLD(maria)                                                   \
    World* wd = world(maria);                                          \
    if (!wd) return state.SkipWithError(g_worlds[maria]->error.toUtf8().constData()); \
    db::Connection& c = *wd->conn

// Times the whole query button for the month or for the full table; the counter shows the count of
// the last round.
void query(benchmark::State& state, bool maria, bool month) {
    WORLD(maria);
    const Where w = month ? monthWhere() : wholeWhere();
    int count = 0;
    for (auto _ : state) count = firstPage(c, w);
    state.counters["rows"] = count;
}

// The three statements of the query, timed apart (whole table).
void queryPart(benchmark::State& state, bool maria, int part) {
    // `part` chooses the statement: 0 clears the marks, 1 counts, 2 fetches page 1. Unlike
    // firstPage, the loop doesn't step through the rows of the result.
    WORLD(maria);
    const Where w = wholeWhere();
    const Member& m = detailMember();
    db::Query q(c);
    for (auto _ : state) {
        if (part == 0) run(q, clearMarksSql(m), {});
        if (part == 1) run(q, countSql(m, w), w);
        if (part == 2) run(q, pageSql(c.engine(), m, w, 0, 10, 10), w);
        // Inside the loop, so that each round starts without an open result of the one before.
        q.close();
    }
}

void pageAt(benchmark::State& state, bool maria, bool last) {
    WORLD(maria);
    const Where w = wholeWhere();
    // Needed for the page bar only and run before the loop, so the count isn't part of the page's
    // time.
    const int count = firstPage(c, w);
    const PageBar bar = CountQY_1_ShowData(count, 10);
    // Pages are numbered from 0: 99 is page 100, and the last one is the number of pages less one.
    const int k = last ? bar.pages - 1 : 99;
    db::Query q(c);
    int rows = 0;
    // lastPageRows = 0 is taken to mean that the last page is full, so 10 rows are asked for. A
    // remainder of 3 would ask for 3.
    const int onPage = last && bar.lastPageRows ? bar.lastPageRows : 10;
    for (auto _ : state) {
        run(q, pageSql(c.engine(), detailMember(), w, k, 10, onPage, bar.count), w);
        rows = 0;
        for (; !q.eof(); q.next()) ++rows;
    }
    state.counters["pageRows"] = rows;
}

// Times select-all: marks every row of the month and fetches page 1 again. The marks stay set
// afterwards; the query cases clear them at the start of each round.
void selectAll(benchmark::State& state, bool maria) {
    WORLD(maria);
    const Where w = monthWhere();
    db::Query q(c);
    for (auto _ : state) {
        // The engines store a flag differently, so the value for the mark comes from flagValue.
        run(q, markAllSql(detailMember(), w), w, {{":mark", db::flagValue(c.engine(), true)}});
        run(q, pageSql(c.engine(), detailMember(), w, 0, 10, 10), w);
    }
}

void exportMonth(benchmark::State& state, bool maria) {
    WORLD(maria);
    const Where w = monthWhere();
    const Member& m = detailMember();
    db::Query q(c);
    // The export takes marked rows only. Marking them here, off the clock, makes the case
    // independent of which cases ran before it.
    run(q, markAllSql(m, w), w, {{":mark", db::flagValue(c.engine(), true)}});
    // The order of this list is the order of the columns in the file; the loop below reads the
    // values by their position in it.
    const QStringList fields = QString("WR_PerCodeID,WR_Pername,WR_Address1,WR_Address2,WR_WorkName,WR_Stime,WR_UTime1,"
                                       "WR_DTime1,WR_UTime2,WR_DTime2,WR_UTime3,WR_DTime3,WR_WorkHour,WR_Workday,"
                                       "WR_OvertimeNum,WR_OvertimeHour,WR_DelayNum,WR_DelayMinute,WR_LeaveearlyNum,"
                                       "WR_LeaveearlyMinute,WR_NoWorkNum,WR_NoWorkHour,WR_HolidayWorkDay,"
                                       "WR_HolidayWorkHour,WR_HolidayWorkNum,WR_UOK1,WR_UNum1,WR_DOK1,WR_DNum1,WR_UOK2,"
                                       "WR_UNum2,WR_DOK2,WR_DNum2,WR_UOK3,WR_UNum3,WR_DOK3,WR_DNum3")
                                   .split(',');
    std::size_t written = 0;
    for (auto _ : state) {
        run(q, markedRowsSql(m, w, fields), w);
        std::vector<QStringList> rows;
        // The month's 2,000 x 31 rows, reserved at once so that the vector doesn't have to grow
        // and move them.
        rows.reserve(62000);
        for (; !q.eof(); q.next()) {
            QStringList r;
            for (int i = 0; i < fields.size(); ++i) {
                const QVariant v = q.value(i);
                // NULL becomes an empty field.
                r << (v.isNull() ? QString() : v.toString());
            }
            rows.push_back(std::move(r));
        }
        // Ends the read before the file is written, so no result stays open on the table
        // meanwhile.
        q.close();
        QString error;
        // Building the text and writing the file belong to the timed export. Each round writes to
        // the same path.
        writeFileAtomically(wd->dir.path() + "/month.csv", csvBytes(csvHeaders(fields, true), rows), &error);
        written = rows.size();
    }
    state.counters["rows"] = static_cast<double>(written);
}

// ---- the monthly sheets of January 2025 ----

Where sheetMonth() { return keyRangeWhere("WR_Time", monthStartKey(kMonthStart), monthEndKey(kMonthStart)); }

void buildSheet(benchmark::State& state, bool maria, SheetKind kind) {
    WORLD(maria);
    // The first build reads the month's day rows from disk when the earlier
    // cases left other pages in the cache: timed apart as "coldMs".
    QElapsedTimer cold;
    // Started after WORLD, so a first fill of the database isn't counted as part of the cold
    // build.
    cold.start();
    RunResult r = rebuildMonthSheet(c, kind, sheetMonth(), [](int) {});
    state.counters["coldMs"] = static_cast<double>(cold.elapsed());
    // The empty lambda drops the progress calls. `r` keeps the last build only, and the status
    // check below goes by that one.
    for (auto _ : state) r = rebuildMonthSheet(c, kind, sheetMonth(), [](int) {});
    if (r.status != RunResult::Completed) state.SkipWithError(r.error.toUtf8().constData());
    state.counters["rows"] = r.rowsWritten;
}

// Select-all of the built sheet (the marks and page 1), then the export of
// every row with all the page's columns.
void selectAndExportSheet(benchmark::State& state, bool maria, SheetKind kind) {
    WORLD(maria);
    // The sheet is built before the loop, so that the case also works when the filter picks it
    // alone.
    const RunResult r = rebuildMonthSheet(c, kind, sheetMonth(), [](int) {});
    if (r.status != RunResult::Completed) return state.SkipWithError(r.error.toUtf8().constData());
    // The member has to fit the kind just built, as its statements and the day columns below are
    // used together. What is neither Times nor Symbols counts as hours.
    const Member& m = kind == SheetKind::Times ? timesMember() : kind == SheetKind::Symbols ? symbolsMember() : hoursMember();
    const QStringList fields =
        QStringList{"MT_PerName", "MT_PerCode", "MT_Address", "MT_Month"} + sheetDayColumns(kind) + sheetSumColumns();
    // No condition: marks, page and export cover all rows of the sheet.
    const Where all;
    db::Query q(c);
    std::size_t written = 0;
    for (auto _ : state) {
        run(q, markAllSql(m, all), all, {{":mark", db::flagValue(c.engine(), true)}});
        run(q, pageSql(c.engine(), m, all, 0, 10, 10), all);
        q.close();
        run(q, markedRowsSql(m, all, fields), all);
        std::vector<QStringList> rows;
        for (; !q.eof(); q.next()) {
            QStringList row;
            for (int i = 0; i < fields.size(); ++i) {
                const QVariant v = q.value(i);
                const QString t = v.isNull() ? QString() : v.toString();
                // The member's text field gets a leading apostrophe: a value C7 is written as 'C7.
                // The other columns go out as they are.
                row << (fields[i] == m.textField ? "'" + t : t);
            }
            rows.push_back(std::move(row));
        }
        q.close();
        QString error;
        writeFileAtomically(wd->dir.path() + "/sheet.csv", csvBytes(csvHeaders(fields, true), rows), &error);
        written = rows.size();
    }
    state.counters["rows"] = static_cast<double>(written);
}

// Makes four functions and registers them for one kind. The argument is pasted into the names and
// also used as the enumerator, so Times gives BM_SheetTimesSqlite and SheetKind::Times; it must be
// spelled exactly like the enumerator.
#define SHEET_BENCHES(Kind)                                                                                     \
    void BM_Sheet##Kind##Sqlite(benchmark::State& s) { buildSheet(s, false, SheetKind::Kind); }                  \
    void BM_Sheet##Kind##MariaDb(benchmark::State& s) { buildSheet(s, true, SheetKind::Kind); }                  \
    void BM_Sheet##Kind##SelectExportSqlite(benchmark::State& s) { selectAndExportSheet(s, false, SheetKind::Kind); } \
    void BM_Sheet##Kind##SelectExportMariaDb(benchmark::State& s) { selectAndExportSheet(s, true, SheetKind::Kind); } \
    BENCHMARK(BM_Sheet##Kind##Sqlite)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();             \
    BENCHMARK(BM_Sheet##Kind##MariaDb)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();            \
    BENCHMARK(BM_Sheet##Kind##SelectExportSqlite)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK(BM_Sheet##Kind##SelectExportMariaDb)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
SHEET_BENCHES(Times)
SHEET_BENCHES(Symbols)
SHEET_BENCHES(Hours)

void BM_QueryMonthSqlite(benchmark::State& s) { query(s, false, true); }
// In these wrappers the first flag picks the engine (true is MariaDB) and the second the range
// (true is the month).
void BM_QueryMonthMariaDb(benchmark::State& s) { query(s, true, true); }
void BM_QueryWholeTableSqlite(benchmark::State& s) { query(s, false, false); }
void BM_QueryWholeTableMariaDb(benchmark::State& s) { query(s, true, false); }
// The last number is the `part` of queryPart, in the order in which firstPage runs the statements.
void BM_PartClearMarksSqlite(benchmark::State& s) { queryPart(s, false, 0); }
void BM_PartClearMarksMariaDb(benchmark::State& s) { queryPart(s, true, 0); }
void BM_PartCountSqlite(benchmark::State& s) { queryPart(s, false, 1); }
void BM_PartCountMariaDb(benchmark::State& s) { queryPart(s, true, 1); }
void BM_PartPage1Sqlite(benchmark::State& s) { queryPart(s, false, 2); }
void BM_PartPage1MariaDb(benchmark::State& s) { queryPart(s, true, 2); }
// The number of rounds is fixed, so the library doesn't search for one by repeated trial runs.
// Real time is used because the MariaDB server works in a process of its own.
BENCHMARK(BM_PartClearMarksSqlite)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PartClearMarksMariaDb)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PartCountSqlite)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PartCountMariaDb)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PartPage1Sqlite)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PartPage1MariaDb)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
// The last flag picks the page: false is page 100, true the last one.
void BM_Page100Sqlite(benchmark::State& s) { pageAt(s, false, false); }
void BM_Page100MariaDb(benchmark::State& s) { pageAt(s, true, false); }
void BM_LastPageSqlite(benchmark::State& s) { pageAt(s, false, true); }
void BM_LastPageMariaDb(benchmark::State& s) { pageAt(s, true, true); }
void BM_SelectAllMonthSqlite(benchmark::State& s) { selectAll(s, false); }
void BM_SelectAllMonthMariaDb(benchmark::State& s) { selectAll(s, true); }
void BM_ExportMonthSqlite(benchmark::State& s) { exportMonth(s, false); }
void BM_ExportMonthMariaDb(benchmark::State& s) { exportMonth(s, true); }
BENCHMARK(BM_QueryMonthSqlite)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueryMonthMariaDb)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueryWholeTableSqlite)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueryWholeTableMariaDb)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Page100Sqlite)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Page100MariaDb)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LastPageSqlite)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LastPageMariaDb)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelectAllMonthSqlite)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelectAllMonthMariaDb)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportMonthSqlite)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportMonthMariaDb)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    serverUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The databases are closed here by hand, while the server and the Qt application object still
    // exist. Left to the end of the program, the global slots would be destroyed after both were
    // gone.
    for (auto& w : g_worlds) w.reset();
    serverDown();
    return 0;
}
