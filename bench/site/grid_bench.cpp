// The paged grid over 1,000,000 workers (50 units x 20 teams x 1,000) on
// SQLite and MariaDB, in the worker list's order (unit, team, key, newest
// first), for the whole table and under a unit filter: the first page (mark
// reset, count, page 1), next and previous (sought from the shown keys),
// first and last; the middle page chosen in the page list and select-all
// are reported. The grid's query button itself: page 1 shown (the call's
// return) and the count arriving (`countedMs`; on the server a big table is
// counted on a thread of its own while page 1 shows).
// Goal: first page and each page turn under 100 ms on both engines, also
// under a unit filter.
//
// Run:  build/program/bench_site [--benchmark_filter=Sqlite]
// MariaDB: VQ_MARIADB_INFO=<fixture folder>/info, or a server of its own
// started with testing/mariadb-fixture.sh.
#include "benchkit.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>

#include "base/paths.h"
#include "db/connection.h"
#include "foundation/grid/PagedGrid.h"
#include "foundation/grid/grid.h"
#include "site/units.h"
#include "tools/attendance_replay/replay.h"

namespace {

using namespace grid;

constexpr int kWorkers = 1000000;  // 50 units x 20 teams x 1,000 workers


struct World {
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> conn;
    QString error;
};
std::unique_ptr<World> g_worlds[2];

World* world(bool maria) {
    auto& w = g_worlds[maria ? 1 : 0];
    if (w) return w->error.isEmpty() ? w.get() : nullptr;
    w = std::make_unique<World>();
    app::setProgramFolder(w->dir.path() + "/");
    w->conn = std::make_unique<db::Connection>(maria ? "bench-site-maria" : "bench-site-sqlite");
    db::Connection& c = *w->conn;
    QString sql;
    if (!maria) {
        const QString file = w->dir.path() + "/DravikData.db";
        db::ConnectionSpec s;
        s.file = file;
        if (!attendance_replay::initDataFile(file, &w->error) || !c.open(s)) {
            if (w->error.isEmpty()) w->error = "data file not opened";
            return nullptr;
        }
        sql = QString("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                      "INSERT INTO FC_WorkerInfo (WI_Name, WI_PName, WI_TName, WI_IDNum, WI_Select) "
                      "SELECT '工人' || i, '参建单位' || (i / 20000), '班组' || ((i / 1000) % 20), "
                      "'1101011990' || i, 0 FROM n")
                  .arg(kWorkers - 1);
    } else {
        if (!benchkit::openEmptyMariaDatabase(c, QString("vqbench_site_%1").arg(QCoreApplication::applicationPid()))) {
            w->error = "no MariaDB database with the schema";
            return nullptr;
        }
        sql = QString("INSERT INTO FC_WorkerInfo (WI_Name, WI_PName, WI_TName, WI_IDNum, WI_Select) "
                      "SELECT CONCAT('工人', seq), CONCAT('参建单位', seq DIV 20000), "
                      "CONCAT('班组', (seq DIV 1000) % 20), CONCAT('1101011990', seq), 0 FROM seq_0_to_%1")
                  .arg(kWorkers - 1);
    }
    if (!c.exec(sql)) {
        w->error = "rows not made: " + c.lastError();
        return nullptr;
    }
    if (maria)
        c.exec("ANALYZE TABLE FC_WorkerInfo");
    else
        c.exec("ANALYZE");
    return w.get();
}

#define WORLD(maria)                                                                   \
    World* wd = world(maria);                                                          \
    if (!wd) return state.SkipWithError(g_worlds[maria]->error.toUtf8().constData()); \
    db::Connection& c = *wd->conn

Where filterOf(bool unit) {
    Where w;
    if (unit) w.add("WI_PName = ?", {QString("参建单位17")});
    return w;
}

// The rows of a page: their count and the order values of the first and
// last row, as the grid keeps them.
struct Page {
    int rows = 0;
    std::vector<QVariant> first, last;
};
Page readPage(db::Query& q) {
    Page p;
    const std::vector<OrderTerm> terms = orderTerms(site::workersMember());
    for (; !q.eof(); q.next()) {
        std::vector<QVariant> v;
        for (const OrderTerm& t : terms) v.push_back(q.field(t.column));
        if (p.rows++ == 0) p.first = v;
        p.last = std::move(v);
    }
    q.close();
    return p;
}

Page offsetPage(db::Connection& c, const Where& w, int page, const PageBar& bar) {
    db::Query q(c);
    const int rows = page == bar.pages - 1 && bar.lastPageRows > 0 ? bar.lastPageRows : bar.pageSize;
    run(q, pageSql(c.engine(), site::workersMember(), w, page, bar.pageSize, rows, bar.count), w);
    return readPage(q);
}

Page seekPage(db::Connection& c, const Where& w, bool forward, const std::vector<QVariant>& boundary) {
    db::Query q(c);
    std::vector<std::pair<QString, QVariant>> binds;
    run(q, seekPageSql(site::workersMember(), w, forward, 10, boundary, &binds), w, binds);
    return readPage(q);
}

// The query button: marks cleared, rows counted, page 1 read.
PageBar firstPage(db::Connection& c, const Where& w, Page* page = nullptr) {
    const Member& m = site::workersMember();
    db::Query q(c);
    run(q, clearMarksSql(m), {});
    run(q, countSql(m, w), w);
    const PageBar bar = CountQY_1_ShowData(q.field("C").toInt(), 10, 0);
    q.close();
    run(q, pageSql(c.engine(), m, w, 0, 10, 10), w);
    const Page p = readPage(q);
    if (page) *page = p;
    return bar;
}

void query(benchmark::State& state, bool maria, bool unit) {
    WORLD(maria);
    const Where w = filterOf(unit);
    PageBar bar;
    for (auto _ : state) bar = firstPage(c, w);
    state.counters["rows"] = bar.count;
}

// The three statements of the first page, timed apart.
void firstPagePart(benchmark::State& state, bool maria, bool unit, int part) {
    WORLD(maria);
    const Where w = filterOf(unit);
    const Member& m = site::workersMember();
    db::Query q(c);
    for (auto _ : state) {
        if (part == 0) run(q, clearMarksSql(m), {});
        if (part == 1) run(q, countSql(m, w), w);
        if (part == 2) {
            run(q, pageSql(c.engine(), m, w, 0, 10, 10), w);
            readPage(q);
        }
        q.close();
    }
}

enum class Turn { Next, Previous, First, Last, Middle };

void turn(benchmark::State& state, bool maria, bool unit, Turn t) {
    WORLD(maria);
    const Where w = filterOf(unit);
    const PageBar bar = firstPage(c, w);
    const Page one = offsetPage(c, w, 1, bar);  // page 2: its neighbours are the turns
    int rows = 0;
    for (auto _ : state) {
        switch (t) {
        case Turn::Next: rows = seekPage(c, w, true, one.last).rows; break;
        case Turn::Previous: rows = seekPage(c, w, false, one.first).rows; break;
        case Turn::First: rows = offsetPage(c, w, 0, bar).rows; break;
        case Turn::Last: rows = offsetPage(c, w, bar.pages - 1, bar).rows; break;
        case Turn::Middle: rows = offsetPage(c, w, bar.pages / 2, bar).rows; break;
        }
    }
    state.counters["pageRows"] = rows;
}

void gridQuery(benchmark::State& state, bool maria, bool unit) {
    WORLD(maria);
    db::setSharedSpec(c.spec());  // the count's own thread opens its connection with it
    const Where w = filterOf(unit);
    PagedGrid g(c, site::workersMember(),
                {{"", {"", ""}, 40}, {"", {"序号", "No."}, 40}, {"WI_Name", {"姓名", "Name"}, 80},
                 {"WI_PName", {"参建单位", "Unit"}, 100}, {"WI_TName", {"班组", "Team"}, 100}},
                BarOrder::ListAfter);
    double countedMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!g.query(w)) return state.SkipWithError("query failed");
        state.PauseTiming();
        while (g.counting()) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        countedMs += static_cast<double>(t.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["countedMs"] = countedMs / static_cast<double>(state.iterations());
    state.counters["rows"] = g.bar().count;
    state.counters["pageRows"] = g.model().rowCount();
}

void selectAll(benchmark::State& state, bool maria, bool unit) {
    WORLD(maria);
    const Where w = filterOf(unit);
    const Member& m = site::workersMember();
    db::Query q(c);
    for (auto _ : state) {
        run(q, markAllSql(m, w), w, {{":mark", db::flagValue(c.engine(), true)}});
        state.PauseTiming();
        run(q, clearMarksSql(m), {});
        state.ResumeTiming();
    }
}

#define GRID_BENCH(name, fn, ...)                                                                    \
    void BM_##name##Sqlite(benchmark::State& s) { fn(s, false, __VA_ARGS__); }                      \
    void BM_##name##MariaDb(benchmark::State& s) { fn(s, true, __VA_ARGS__); }                      \
    BENCHMARK(BM_##name##Sqlite)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();    \
    BENCHMARK(BM_##name##MariaDb)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

GRID_BENCH(GridQuery, gridQuery, false)
GRID_BENCH(GridQueryUnit, gridQuery, true)
GRID_BENCH(FirstPage, query, false)
GRID_BENCH(FirstPageUnit, query, true)
GRID_BENCH(PartClearMarks, firstPagePart, false, 0)
GRID_BENCH(PartCount, firstPagePart, false, 1)
GRID_BENCH(PartCountUnit, firstPagePart, true, 1)
GRID_BENCH(PartPage1, firstPagePart, false, 2)
GRID_BENCH(Next, turn, false, Turn::Next)
GRID_BENCH(NextUnit, turn, true, Turn::Next)
GRID_BENCH(Previous, turn, false, Turn::Previous)
GRID_BENCH(PreviousUnit, turn, true, Turn::Previous)
GRID_BENCH(First, turn, false, Turn::First)
GRID_BENCH(FirstUnit, turn, true, Turn::First)
GRID_BENCH(Last, turn, false, Turn::Last)
GRID_BENCH(LastUnit, turn, true, Turn::Last)
GRID_BENCH(MiddlePage, turn, false, Turn::Middle)
GRID_BENCH(MiddlePageUnit, turn, true, Turn::Middle)
GRID_BENCH(SelectAllUnit, selectAll, true)

void BM_SelectAllSqlite(benchmark::State& s) { selectAll(s, false, false); }
void BM_SelectAllMariaDb(benchmark::State& s) { selectAll(s, true, false); }
BENCHMARK(BM_SelectAllSqlite)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelectAllMariaDb)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);  // the grid's widgets
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchkit::mariaServer();  // the server up before the first timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& w : g_worlds) w.reset();
    benchkit::stopMariaServer();
    return 0;
}
