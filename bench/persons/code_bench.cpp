// The next free person code that the add and stranger-registration dialogs
// propose, on a register of 20,000 persons: 10,000 with numeric codes
// 100000..109999 and 10,000 whose ids 110000..119999 (imported ids, stranger
// codes) take the numbers just above the largest code, so the search walks
// 10,000 taken numbers before it finds 120000; on SQLite and MariaDB.
//
// Run:  build/program/bench_persons_code
// MariaDB: with VQ_MARIADB_INFO=<fixture folder>/info the bench uses that
// running server; without it the bench starts its own (see benchkit.h). The
// MariaDB case is skipped when no server can be had.
#include "benchkit.h"
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

#include "db/connection.h"
#include "persons/person_list.h"

namespace {

constexpr int kCoded = 10000;   // numeric codes 100000..
constexpr int kTakenIds = 10000;  // numeric ids right above them, with other codes
constexpr qint64 kFree = 100000 + kCoded + kTakenIds;

QTemporaryDir* g_dir = nullptr;
std::unique_ptr<db::Connection> g_sqlite, g_maria;

// Persons in multi-row statements of 500, in one transaction.
bool fill(db::Connection& c) {
    if (!c.beginTransaction()) return false;
    for (int start = 0; start < kCoded + kTakenIds; start += 500) {
        QString sql = "INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_PathPic1, "
                      "Per_Check) VALUES ";
        for (int i = start; i < start + 500; ++i) {
            const QString n = QString::number(100000 + i);
            // The first half: code = id = number; the second: an imported id with a text code.
            const QString code = i < kCoded ? n : "IMP" + n;
            sql += QString("%1('%2', '%3', '人员%2', '部门', 'PerPic/%3.jpg', 0)").arg(i == start ? "" : ", ", n, code);
        }
        if (!c.exec(sql)) return false;
    }
    return c.commit();
}

db::Connection* connectionFor(int engine) {
    if (engine == 0) {
        if (!g_sqlite) {
            g_sqlite = benchkit::emptyEmbeddedDatabase(g_dir->path() + "/", "bench-code-sqlite");
            if (g_sqlite && !fill(*g_sqlite)) g_sqlite.reset();
        }
        return g_sqlite.get();
    }
    if (!g_maria) {
        g_maria = benchkit::emptyMariaDatabase(QString("vqbench_code_%1").arg(QCoreApplication::applicationPid()),
                                               "bench-code-maria");
        if (g_maria && !fill(*g_maria)) g_maria.reset();
    }
    return g_maria.get();
}

// The code the add action proposes (the greatest numeric code, then the
// first number from there that no person takes as code, id or photo name).
void BM_ProposedPersonCode(benchmark::State& state) {
    db::Connection* c = connectionFor(int(state.range(0)));
    if (!c) return state.SkipWithError("no database");
    db::setCurrentEngine(c->engine());
    for (auto _ : state) {
        if (persons::proposedPersonCode(*c) != kFree) return state.SkipWithError("wrong code");
    }
    state.SetLabel(c->engine() == db::Engine::MySql ? "MariaDB" : "SQLite");
}
BENCHMARK(BM_ProposedPersonCode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchkit::mariaServer();
    benchmark::RunSpecifiedBenchmarks();
    if (g_maria) g_maria->exec("DROP DATABASE " + g_maria->spec().database);
    g_maria.reset();
    g_sqlite.reset();
    benchkit::stopMariaServer();
    benchmark::Shutdown();
    return 0;
}
