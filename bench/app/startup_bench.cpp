// Start-up timings on SQLite, offscreen:
//   ColdStartToLogin   a fresh program folder: data module, login window
//                      shown, its connection routine (which makes the
//                      embedded database on first start).
//   WarmStartToLogin   the same with the database already there.
//   LoginToMainWindow  main window shown and its start-up work done
//                      (schema check, terminals, device library, rights).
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

void LoginToMainWindow(benchmark::State& state) {
    testkit::TempProgramFolder pf;
    app::setProgramFolder(QString::fromStdString(pf.str()));
    TDM dm;
    dm.My_procedure_ChuShiHuaDataBase();
    accounts::CurrentOperator = "admin";
    for (auto _ : state) {
        TfrmFirstMain w;
        w.show();
        w.Timer_ADOConnTimer();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(&w);
    }
}

BENCHMARK(ColdStartToLogin)->Unit(benchmark::kMillisecond);
BENCHMARK(WarmStartToLogin)->Unit(benchmark::kMillisecond);
BENCHMARK(LoginToMainWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
