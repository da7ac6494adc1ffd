// Passes per second from 32 fixture terminals, through the device library,
// the record rings and the pass-record handler, to committed FC_InOut rows
// with their snapshots (each pass carries one, fetched by FTP from its
// terminal and copied under SaveFacePic), and the push-to-row time of each
// pass (from the terminal's push to the commit of its batch).
//
// Run:  build/program/bench_records
// Arguments of a case: engine (0 SQLite, 1 MariaDB), the offered rate in
// passes per second of all terminals together (0: every terminal pushes as
// fast as it can) and the burst (passes a terminal sends at once; a burst of
// 100 pushes its 100 passes at once, then waits for its pace) and whether
// the terminals' bursts are staggered (passes_per_s then counts the ramp of
// the later terminals too). MariaDB: the bench uses the server of the test
// fixture folder when it runs, else starts one there and stops it at the end.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "devices/record_handler.h"
#include "foundation/data/basic_settings.h"
#include "intake_fixture.h"
#include "records/pass_intake.h"

namespace {

constexpr int kTerminals = 32;
constexpr int kPerTerminal = 250;  // 8,000 passes a run
using Clock = std::chrono::steady_clock;

// Stamps the commit time of every pass of a batch after the handler returned.
class TimingHandler : public devices::RecordHandler {
public:
    TimingHandler(records::PassIntake& inner, std::vector<std::atomic<std::int64_t>>& committed)
        : inner_(inner), committed_(committed) {}
    void handleRecords(std::vector<app::TDevImageCB>& batch, bool realtime) override {
        const auto t0 = Clock::now();
        inner_.handleRecords(batch, realtime);
        const std::int64_t now = Clock::now().time_since_epoch().count();
        busy += Clock::now() - t0;
        ++batches;
        for (const app::TDevImageCB& s : batch) {
            const QString& id = s.record.personId;  // "t<k>_<i>"
            const qsizetype u = id.indexOf('_');
            const int k = id.mid(1, u - 1).toInt(), i = id.mid(u + 1).toInt();
            committed_[static_cast<std::size_t>(k * kPerTerminal + i)] = now;
        }
    }

    Clock::duration busy{};  // time inside the handler
    int batches = 0;

private:
    records::PassIntake& inner_;
    std::vector<std::atomic<std::int64_t>>& committed_;
};

bool g_ownServer = false;

bool haveMariaDb() {
    if (testkit::mariadb()) return true;
    const std::string cmd = std::string("bash '") + VQ_MARIADB_FIXTURE_SCRIPT + "' start '" + VQ_MARIADB_FIXTURE_DIR +
                            "' >/dev/null 2>&1";
    g_ownServer = std::system(cmd.c_str()) == 0;
    return testkit::mariadb().has_value();
}

void stopOwnServer() {
    if (!g_ownServer) return;
    const std::string cmd = std::string("bash '") + VQ_MARIADB_FIXTURE_SCRIPT + "' stop '" + VQ_MARIADB_FIXTURE_DIR +
                            "' >/dev/null 2>&1";
    [[maybe_unused]] const int rc = std::system(cmd.c_str());
}

void BM_PassesToRows(benchmark::State& state) {
    const bool maria = state.range(0) == 1;
    const int offered = static_cast<int>(state.range(1));
    const int burst = static_cast<int>(state.range(2));
    // 0: every terminal bursts at the same moments (the worst case); 1: each
    // terminal's bursts are shifted by its share of the burst period, as
    // terminals that do not know of each other.
    const bool staggered = state.range(3) == 1;
    if (maria && !haveMariaDb()) return state.SkipWithError("no MariaDB server");
    constexpr int kAll = kTerminals * kPerTerminal;
    std::vector<double> latenciesMs;
    double seconds = 0, busySeconds = 0;
    int batches = 0;
    for (auto _ : state) {
        rectest::Site site(maria);
        if (!site.ok()) return state.SkipWithError(site.error().c_str());
        app::setBasicSettings(app::BasicSettings{});
        records::PassIntake intake(nullptr);
        std::vector<std::atomic<std::int64_t>> committed(kAll);
        std::vector<std::int64_t> pushed(kAll, 0);
        TimingHandler timing(intake, committed);
        devices::setRecordHandler(&timing);
        if (!site.addTerminals(kTerminals, 0)) return state.SkipWithError(site.error().c_str());
        const auto jpeg = rectest::jpegBytes(120, 160, 0x7090B0);
        for (int t = 0; t < kTerminals; ++t) site.ftp(t).put("/snap/1.jpg", jpeg);
        site.startDrain();

        // Each terminal sends its share at the offered pace, `burst` passes at a time.
        const double perTerminal = offered > 0 ? static_cast<double>(offered) / kTerminals : 0;
        const auto start = Clock::now();
        std::vector<std::thread> drivers;
        for (int t = 0; t < kTerminals; ++t)
            drivers.emplace_back([&, t] {
                for (int i = 0; i < kPerTerminal; ++i) {
                    const double shift = staggered && perTerminal > 0 ? burst / perTerminal * t / kTerminals : 0;
                    if (perTerminal > 0 && i % burst == 0)
                        std::this_thread::sleep_until(
                            start + std::chrono::microseconds(static_cast<std::int64_t>((i / perTerminal + shift) * 1e6)));
                    rectest::PushedPass p("t" + std::to_string(t) + "_" + std::to_string(i),
                                          QDateTime(QDate(2026, 12, 31), QTime(8, 0, 0))
                                              .addSecs(i)
                                              .toString("yyyy-MM-dd HH:mm:ss")
                                              .toStdString(),
                                          4, 4);
                    p.imagePath = site.pictureUrl(t, "/snap/1.jpg");
                    pushed[static_cast<std::size_t>(t * kPerTerminal + i)] = Clock::now().time_since_epoch().count();
                    site.terminal(t).pushRecord(rectest::pushJson(p));
                }
            });
        for (auto& d : drivers) d.join();
        const bool all = site.waitRows(kAll, 120000);
        site.stopDrain();
        devices::setRecordHandler(nullptr);
        if (!all) return state.SkipWithError("not every pass became a row");
        std::int64_t last = 0;
        for (int n = 0; n < kAll; ++n) {
            const std::int64_t c = committed[static_cast<std::size_t>(n)];
            last = std::max(last, c);
            latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::duration(c - pushed[static_cast<std::size_t>(n)])).count());
        }
        const double s = std::chrono::duration<double>(Clock::duration(last) - start.time_since_epoch()).count();
        seconds += s;
        busySeconds += std::chrono::duration<double>(timing.busy).count();
        batches += timing.batches;
        state.SetIterationTime(s);
        if (site.count("SELECT COUNT(*) AS n FROM FC_InOut WHERE IO_snapPicPath <> ''") != kAll)
            return state.SkipWithError("a row without its snapshot");
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    auto pct = [&](double q) { return latenciesMs[static_cast<std::size_t>(q * static_cast<double>(latenciesMs.size() - 1))]; };
    state.counters["passes_per_s"] = static_cast<double>(kAll) * static_cast<double>(state.iterations()) / seconds;
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["max_ms"] = latenciesMs.back();
    // Share of the run the handler was busy, and passes per batch.
    state.counters["handler_busy"] = busySeconds / seconds;
    state.counters["per_batch"] = static_cast<double>(kAll) * static_cast<double>(state.iterations()) / batches;
}
BENCHMARK(BM_PassesToRows)
    ->ArgNames({"mariadb", "offered", "burst", "staggered"})
    ->Args({0, 1000, 1, 0})
    ->Args({0, 1500, 1, 0})
    ->Args({0, 1000, 10, 0})
    // The goal: 1,000 passes/s from 32 terminals, p99 under 1 s in bursts of
    // 100; all terminals at once, and each at its own moment.
    ->Args({0, 1000, 100, 0})
    ->Args({0, 1000, 100, 1})
    ->Args({0, 0, 1, 0})
    ->Args({1, 1000, 1, 0})
    ->Args({1, 0, 1, 0})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopOwnServer();
    return 0;
}
