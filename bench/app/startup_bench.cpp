// Start-up timings on SQLite, offscreen:
//   ColdStartToLogin   a fresh program folder: data module, login window
//                      shown, its connection routine (which makes the
//                      embedded database on first start).
//   WarmStartToLogin   the same with the database already there.
//   LoginToMainWindow  main window shown and its start-up work done
//                      (schema check, terminals, device library, rights).
//   LoginToMainWindowBigFile  the same with a data file of about 1 GB
//                      (a table of 16 rows of 64 MiB, made in the
//                      benchmark's own folder and removed after it).
// Run: build/program/bench_app_startup
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>

#include "foundation/data/TDM.h"
#include "app/TfrmFirstMain.h"
#include "app/TfrmLogin.h"
#include "foundation/accounts/accounts.h"
#include "base/paths.h"
#include "db/connection.h"
#include "testing/testkit.h"

namespace {

void startToLogin(benchmark::State& state, bool cold) {
    auto pf = std::make_unique<testkit::TempProgramFolder>();
    app::setProgramFolder(QString::fromStdString(pf->str()));
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            pf = std::make_unique<testkit::TempProgramFolder>();
            app::setProgramFolder(QString::fromStdString(pf->str()));
            state.ResumeTiming();
        }
        TDM dm;
        TfrmLogin login;
        login.show();
        login.Timer_ADOConnTimer();
        QCoreApplication::processEvents();
        if (!DbConnected) state.SkipWithError("database did not connect");
        benchmark::DoNotOptimize(&login);
    }
}

void ColdStartToLogin(benchmark::State& state) { startToLogin(state, true); }
void WarmStartToLogin(benchmark::State& state) { startToLogin(state, false); }

void loginToMainWindow(benchmark::State& state, int bigRows) {
    testkit::TempProgramFolder pf;
    app::setProgramFolder(QString::fromStdString(pf.str()));
    TDM dm;
    dm.My_procedure_ChuShiHuaDataBase();
    if (bigRows > 0) {
        const bool made =
            dm.ADOConn1.exec("CREATE TABLE bench_filler (b BLOB)") &&
            dm.ADOConn1.exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO bench_filler SELECT zeroblob(64 * 1024 * 1024) FROM n")
                                 .arg(bigRows)) &&
            dm.ADOConn1.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        if (!made) {
            state.SkipWithError("the big data file was not made");
            return;
        }
        state.counters["file_MB"] = static_cast<double>(
            std::filesystem::file_size(db::embeddedDataFile(app::ProgramFolder()).toStdString()) >> 20);
    }
    accounts::CurrentOperator = "admin";
    for (auto _ : state) {
        auto w = std::make_unique<TfrmFirstMain>();
        w->show();
        w->Timer_ADOConnTimer();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.get());
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}

void LoginToMainWindow(benchmark::State& state) { loginToMainWindow(state, 0); }
void LoginToMainWindowBigFile(benchmark::State& state) { loginToMainWindow(state, 16); }

BENCHMARK(ColdStartToLogin)->Unit(benchmark::kMillisecond);
BENCHMARK(WarmStartToLogin)->Unit(benchmark::kMillisecond);
BENCHMARK(LoginToMainWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(LoginToMainWindowBigFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
