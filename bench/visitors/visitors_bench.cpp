// The visitor list over 100,000 visitors registered over the two days the
// page lists by default (one in ten signed out, one in ten deleted), on
// SQLite and MariaDB, under the page's own filter (the fixed condition and
// the time range): the listing (rows without an id removed, marks cleared,
// rows counted, page 1), page 1,000 chosen in the page list, the last page,
// and select-all; the listing's statements are also timed apart.
// Goal: the first page (the listing) under 200 ms on both engines.
//
// Run:  build/program/bench_visitors [--benchmark_filter=Sqlite]
// MariaDB: VQ_MARIADB_INFO=<fixture folder>/info, or a server of its own
// started with testing/mariadb-fixture.sh.
#include "benchkit.h"
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

#include "base/helpers.h"
#include "base/paths.h"
#include "db/connection.h"
#include "db/schema.h"
#include "foundation/grid/grid.h"
#include "tools/attendance_replay/replay.h"
#include "visitors/visitor_register.h"

namespace {

using namespace grid;

constexpr int kVisitors = 100000;

// Yesterday 00:00:00: the first registration and the start of the listing.
const QDateTime g_start(QDate::currentDate().addDays(-1), QTime(0, 0, 0));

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
    w->conn = std::make_unique<db::Connection>(maria ? "bench-visitors-maria" : "bench-visitors-sqlite");
    db::Connection& c = *w->conn;
    // Visitor i registered 1.7 s after visitor i - 1; every tenth signed
    // out, the one after it deleted, the others waiting, sent or failed.
    const QString start = g_start.toString("yyyy-MM-dd hh:mm:ss");
    const qint64 startInt = app::LocalToStoredSeconds(g_start);
    QString sql;
    if (!maria) {
        const QString file = w->dir.path() + "/DravikData.db";
        db::ConnectionSpec s;
        s.file = file;
        if (!attendance_replay::initDataFile(file, &w->error) || !c.open(s) || !db::UpgradeSchema(c).ok) {
            if (w->error.isEmpty()) w->error = "data file not opened";
            return nullptr;
        }
        sql = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {LAST}) "
              "INSERT INTO FC_Visitor (Vis_PersonId, Vis_Name, Vis_IdNum, Vis_Phone, Vis_IcNum, "
              "Vis_CreateTime, Vis_CreateTimeInt, Vis_IsPower, Vis_VerifyState, Vis_Check, Vis_PathPic1) "
              "SELECT printf('%032X', i), '访客' || i, '4403051990' || i, '138' || i, 'IC' || i, "
              "strftime('%Y-%m-%d %H:%M:%S', '{START}', '+' || (i * 17 / 10) || ' seconds'), "
              "{START_INT} + i * 17 / 10, CASE i % 10 WHEN 0 THEN 4 WHEN 1 THEN 5 ELSE i % 3 END, '未审核', 0, "
              "'imageface/' || printf('%032X', i) || 'snapPic.jpg' FROM n";
    } else {
        if (!benchkit::openEmptyMariaDatabase(c, QString("vqbench_visitors_%1").arg(QCoreApplication::applicationPid()))) {
            w->error = "no MariaDB database with the schema";
            return nullptr;
        }
        sql = "INSERT INTO FC_Visitor (Vis_PersonId, Vis_Name, Vis_IdNum, Vis_Phone, Vis_IcNum, "
              "Vis_CreateTime, Vis_CreateTimeInt, Vis_IsPower, Vis_VerifyState, Vis_Check, Vis_PathPic1) "
              "SELECT LPAD(HEX(seq), 32, '0'), CONCAT('访客', seq), CONCAT('4403051990', seq), "
              "CONCAT('138', seq), CONCAT('IC', seq), DATE_ADD('{START}', INTERVAL (seq * 17 DIV 10) SECOND), "
              "{START_INT} + seq * 17 DIV 10, CASE seq MOD 10 WHEN 0 THEN 4 WHEN 1 THEN 5 ELSE seq MOD 3 END, "
              "'未审核', 0, CONCAT('imageface/', LPAD(HEX(seq), 32, '0'), 'snapPic.jpg') FROM seq_0_to_{LAST}";
    }
    sql.replace("{LAST}", QString::number(kVisitors - 1))
        .replace("{START_INT}", QString::number(startInt))
        .replace("{START}", start);
    if (!c.exec(sql)) {
        w->error = "rows not made: " + c.lastError();
        return nullptr;
    }
    c.exec(maria ? "ANALYZE TABLE FC_Visitor" : "ANALYZE");
    return w.get();
}

#define WORLD(maria)                                                                   \
    World* wd = world(maria);                                                          \
    if (!wd) return state.SkipWithError(g_worlds[maria]->error.toUtf8().constData()); \
    db::Connection& c = *wd->conn

// The page's filter as it stands when the page opens: yesterday to today.
Where listing(db::Engine e) {
    visitors::VisitorFilter f;
    f.start = g_start;
    f.end = QDateTime(QDate::currentDate(), QTime(23, 59, 59));
    return visitors::visitorWhere(e, f);
}

int readRows(db::Query& q) {
    int n = 0;
    for (; !q.eof(); q.next()) ++n;
    q.close();
    return n;
}

// The query button: id-less rows removed, marks cleared, rows counted, page 1.
PageBar firstPage(db::Connection& c, const Where& w, int* rows = nullptr) {
    const Member m = visitors::visitorMember();
    visitors::deleteRowsWithoutId(c);
    db::Query q(c);
    run(q, clearMarksSql(m), {});
    run(q, countSql(m, w), w);
    const PageBar bar = CountQY_1_ShowData(q.field("C").toInt(), 10, 0);
    q.close();
    run(q, pageSql(c.engine(), m, w, 0, 10, 10), w);
    const int n = readRows(q);
    if (rows) *rows = n;
    return bar;
}

void query(benchmark::State& state, bool maria) {
    WORLD(maria);
    const Where w = listing(c.engine());
    PageBar bar;
    int rows = 0;
    for (auto _ : state) bar = firstPage(c, w, &rows);
    state.counters["listed"] = bar.count;
    state.counters["pageRows"] = rows;
}

// The statements of the listing, timed apart.
void listingPart(benchmark::State& state, bool maria, int part) {
    WORLD(maria);
    const Where w = listing(c.engine());
    const Member m = visitors::visitorMember();
    db::Query q(c);
    for (auto _ : state) {
        if (part == 0) visitors::deleteRowsWithoutId(c);
        if (part == 1) run(q, clearMarksSql(m), {});
        if (part == 2) run(q, countSql(m, w), w);
        if (part == 3) {
            run(q, pageSql(c.engine(), m, w, 0, 10, 10), w);
            readRows(q);
        }
        q.close();
    }
}

// A page chosen in the page list (0-based; -1 the last).
void page(benchmark::State& state, bool maria, int index) {
    WORLD(maria);
    const Where w = listing(c.engine());
    const PageBar bar = firstPage(c, w);
    const int p = index < 0 ? bar.pages - 1 : index;
    const int rows = p == bar.pages - 1 && bar.lastPageRows > 0 ? bar.lastPageRows : bar.pageSize;
    db::Query q(c);
    int n = 0;
    for (auto _ : state) {
        run(q, pageSql(c.engine(), visitors::visitorMember(), w, p, bar.pageSize, rows, bar.count), w);
        n = readRows(q);
    }
    state.counters["pageRows"] = n;
}

void selectAll(benchmark::State& state, bool maria) {
    WORLD(maria);
    const Where w = listing(c.engine());
    const Member m = visitors::visitorMember();
    db::Query q(c);
    for (auto _ : state) {
        run(q, markAllSql(m, w), w, {{":mark", db::flagValue(c.engine(), true)}});
        state.PauseTiming();
        run(q, clearMarksSql(m), {});
        state.ResumeTiming();
    }
}

#define VISITOR_BENCH(name, iterations, fn, ...)                                                          \
    void BM_##name##Sqlite(benchmark::State& s) { fn(s, false __VA_OPT__(, ) __VA_ARGS__); }             \
    void BM_##name##MariaDb(benchmark::State& s) { fn(s, true __VA_OPT__(, ) __VA_ARGS__); }             \
    BENCHMARK(BM_##name##Sqlite)->Iterations(iterations)->Unit(benchmark::kMillisecond)->UseRealTime();  \
    BENCHMARK(BM_##name##MariaDb)->Iterations(iterations)->Unit(benchmark::kMillisecond)->UseRealTime();

VISITOR_BENCH(FirstPage, 20, query)
VISITOR_BENCH(PartDeleteIdless, 20, listingPart, 0)
VISITOR_BENCH(PartClearMarks, 20, listingPart, 1)
VISITOR_BENCH(PartCount, 20, listingPart, 2)
VISITOR_BENCH(PartPage1, 20, listingPart, 3)
VISITOR_BENCH(Page1000, 20, page, 999)
VISITOR_BENCH(LastPage, 20, page, -1)
VISITOR_BENCH(SelectAll, 5, selectAll)

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchkit::mariaServer();  // the server up before the first timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& w : g_worlds) w.reset();
    benchkit::stopMariaServer();
    return 0;
}
