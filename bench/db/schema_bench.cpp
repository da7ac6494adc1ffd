// Time of a first start-up's database creation and of the upgrade check of
// every later start, on the embedded engine and on MariaDB.
//
// Run:  build/program/bench_db_schema
// MariaDB: with VQ_MARIADB_INFO=<fixture folder>/info the bench uses that
// running server (testing/mariadb-fixture.sh start DIR writes DIR/info);
// without it the bench starts its own server with that script in a
// temporary folder and stops it at the end. The MariaDB cases are skipped
// when no server can be had.
#include "benchkit.h"
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "base/paths.h"
#include "db/schema.h"

namespace {

std::optional<benchkit::MariaServer> g_server;  // the run's MariaDB server

void startServer() { g_server = benchkit::mariaServer(); }
void stopServer() { benchkit::stopMariaServer(); }

// The data module's first start on a fresh install: the template file is
// made (base tables, default row, every upgrade step).
void BM_NewEmbeddedDatabase(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString pf = dir.path() + "/";
        app::setProgramFolder(pf);
        state.ResumeTiming();
        if (!db::ensureEmbeddedTemplate(pf)) state.SkipWithError("template not made");
    }
}
BENCHMARK(BM_NewEmbeddedDatabase)->Unit(benchmark::kMillisecond);

// Every later start: both chains find the top version.
void BM_EmbeddedUpgradeCheck(benchmark::State& state) {
    QTemporaryDir dir;
    const QString pf = dir.path() + "/";
    app::setProgramFolder(pf);
    db::ensureEmbeddedTemplate(pf);
    db::Connection c("bench-embedded");
    db::ConnectionSpec s;
    s.file = db::embeddedTemplateFile(pf);
    if (!c.open(s)) return state.SkipWithError("template not opened");
    for (auto _ : state) {
        if (!db::UpgradeSchema(c).ok || !db::UpgradeSchema2(c).ok) state.SkipWithError("upgrade failed");
    }
}
BENCHMARK(BM_EmbeddedUpgradeCheck)->Unit(benchmark::kMillisecond);

db::CreateDatabaseArgs mariaArgs(int n) {
    db::CreateDatabaseArgs a;
    a.kind = "MySql";
    a.server = g_server->host;
    a.port = QString::number(g_server->port);
    a.database = QString("vqbench_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    a.user = a.database;
    a.password = "bench";
    a.administrator = g_server->user;
    a.administratorPassword = g_server->password;
    return a;
}

void dropMaria(const db::CreateDatabaseArgs& a) {
    db::Connection admin("bench-admin");
    db::ConnectionSpec s;
    s.engine = db::Engine::MySql;
    s.host = g_server->host;
    s.port = g_server->port;
    s.user = g_server->user;
    s.password = g_server->password;
    if (!admin.open(s)) return;
    admin.exec("DROP DATABASE IF EXISTS `" + a.database + "`");
    admin.exec("DROP USER IF EXISTS '" + a.user + "'@'%'");
}

// Settings page initialisation and finish on MariaDB: database, account,
// base tables, then both upgrade chains.
void BM_NewMariaDbDatabase(benchmark::State& state) {
    if (!g_server) return state.SkipWithError("no MariaDB server");
    int n = 0;
    for (auto _ : state) {
        const auto a = mariaArgs(n++);
        db::Connection c("bench-maria");
        if (!db::CreateDatabase(c, a).ok || !db::UpgradeSchema(c).ok || !db::UpgradeSchema2(c).ok)
            state.SkipWithError("creation failed");
        state.PauseTiming();
        c.close();
        dropMaria(a);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NewMariaDbDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MariaDbUpgradeCheck(benchmark::State& state) {
    if (!g_server) return state.SkipWithError("no MariaDB server");
    const auto a = mariaArgs(1000);
    db::Connection c("bench-maria-check");
    if (!db::CreateDatabase(c, a).ok || !db::UpgradeSchema(c).ok || !db::UpgradeSchema2(c).ok)
        return state.SkipWithError("creation failed");
    for (auto _ : state) {
        if (!db::UpgradeSchema(c).ok || !db::UpgradeSchema2(c).ok) state.SkipWithError("upgrade failed");
    }
    c.close();
    dropMaria(a);
}
BENCHMARK(BM_MariaDbUpgradeCheck)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    startServer();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopServer();
    return 0;
}
