// Device management in the running program's threads:
//   IdleCpu32Terminals   CPU per second that the start-up login, the ring
//                        workers, the heartbeat and the device library use
//                        with 32 connected, idle terminals (each terminal is
//                        a fixture process on its own loopback address, so
//                        only this process's threads count)
//   RingsToHandler       records per second from the real-time and off-line
//                        rings through the intake worker to the handler seam
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <Devlinka.h>

#include "base/inifile.h"
#include "base/paths.h"
#include "db/connection.h"
#include "db/schema.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/device_table.h"
#include "devices/record_handler.h"
#include "devices/terminal_table.h"
#include "devices/upkeep.h"
#include "foundation/data/TDM.h"
#include "testing/testkit.h"

namespace {

// The clock adds up the time of all threads in this process, while child processes run on clocks
// of their own.
double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Found through the running binary and not the working directory, so the fixture program must lie
// in the same folder as the benchmark.
std::filesystem::path fixtureProgram() {
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "devfixture";
}

// The count is atomic because the intake worker adds to it while the benchmark thread polls it.
class CountingHandler : public devices::RecordHandler {
public:
    void handleRecords(std::vector<app::TDevImageCB>& batch, bool) override { handled += static_cast<long>(batch.size()); }
    std::atomic<long> handled{0};
};

// A program folder with an embedded database for the workers.
struct Program {
    // Members are destroyed in reverse order, so the folder, declared first, outlives the
    // connection and the data module that use files in it.
    testkit::TempProgramFolder pf;
    std::unique_ptr<TDM> dm;
    db::Connection c{"bench_devices"};
    Program() {
        const QString folder = QString::fromStdString(pf.str());
        app::setProgramFolder(folder);
        db::ensureEmbeddedTemplate(folder);
        // The data file must be copied from the template before it is opened, and the shared spec
        // is set before the data module and any worker are made.
        const QString file = db::embeddedDataFile(folder);
        QFile::copy(db::embeddedTemplateFile(folder), file);
        db::ConnectionSpec s;
        s.file = file;
        c.open(s);
        db::setSharedSpec(s);
        dm = std::make_unique<TDM>();
    }
};

// Forks the fixtures and enters each in the device table, logs in to them, starts the workers, and
// only then measures. The set-up stays outside the loop, so the counters describe the idle state
// alone.
void BM_IdleCpu32Terminals(benchmark::State& state) {
    constexpr int kTerminals = 32;
    Program program;
    // One control port serves all 32 fixtures because each listens on its own address. It is
    // written to the ini file before the library and the device table are set up.
    const int port = testkit::heldPort();
    ini::writeString(program.pf.ini().string(), "Device", "CtrlPort", std::to_string(port));
    testkit::usePrivatePicturePorts();
    std::vector<pid_t> children;
    std::vector<int> pipes;
    for (int i = 0; i < kTerminals; ++i) {
        const std::string ip = "127.0.1." + std::to_string(i + 1);
        // The child reads its standard input from this pipe. The parent keeps the write end until
        // the tear-down, so the fixture meets no end of input during the measurement.
        int toChild[2];
        if (pipe(toChild) != 0) break;
        const std::string pic = std::to_string(testkit::heldPort());
        pid_t pid = fork();
        if (pid == 0) {
            dup2(toChild[0], 0);
            close(toChild[1]);
            const std::string p = fixtureProgram().string();
            execl(p.c_str(), p.c_str(), "--port", std::to_string(port).c_str(), "--pic-port", pic.c_str(), "--address",
                  ip.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and buffered output
            // that the child copied from the parent.
            _exit(127);
        }
        close(toChild[0]);
        children.push_back(pid);
        pipes.push_back(toChild[1]);
        db::Query q(program.c);
        // Each terminal is entered as 离线 (offline), with its address serving as its name too.
        q.setSql("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_State, Dev_IsCW) VALUES (:ip, :ip, '离线', 1)");
        q.bind("ip", QString::fromStdString(ip));
        q.execSql();
    }
    // Gives the fixtures just forked time to come up before the first login.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Dvk_Init();
    std::uint8_t param[128] = {1};
    Dvk_SetSdkParam(param);
    // The table is shared by the whole process, so rows left by another benchmark of the same run
    // are dropped before loading.
    app::terminalTable().clear();
    devices::LoadDeviceTable(program.c);
    TDemoFun_Unit dev;
    std::atomic<bool> firstPass{false};
    // The callback sets firstPass by reference, so the flag is declared before the login thread
    // and outlives it. The loop below waits for it, as the connected count means nothing until the
    // first pass is over.
    auto login = std::make_unique<devices::MyThreadIntiCamera>(dev, std::chrono::milliseconds(3000), [&] { firstPass = true; });
    login->start();
    while (!firstPass) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int connected = 0;
    // A handle of 0 is a valid login; only negative ones are left out. The count is reported so
    // that a run with fewer than 32 terminals shows.
    for (const auto& e : app::terminalTable().snapshot()) connected += e.LoginHandle >= 0 ? 1 : 0;
    devices::ThreadDevImageCB intake;
    devices::ThreadDevState states;
    intake.start();
    states.start();
    devices::HeartbeatTicker heartbeat(dev);
    // Lets the work of starting the threads die down before the first CPU reading.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double msPerSecond = 0;
    for (auto _ : state) {
        const double c0 = processCpuSeconds();
        const auto w0 = std::chrono::steady_clock::now();
        // Two rounds of five seconds with a heartbeat after each give a window of about ten
        // seconds. With 0.05 s of CPU used in 10 s the result is 5 ms per second.
        for (int s = 0; s < 2; ++s) {
            std::this_thread::sleep_for(std::chrono::seconds(5));
            heartbeat.tick(program.c);
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        msPerSecond = (processCpuSeconds() - c0) / wall * 1000.0;
    }
    state.counters["connected"] = connected;
    state.counters["cpu_ms_per_s"] = msPerSecond;
    state.counters["cpu_ms_per_s_per_terminal"] = connected ? msPerSecond / connected : 0;
    // Whatever calls the library is stopped before Dvk_UNinit, and the fixtures end last, so their
    // going is not measured or handled as lost terminals.
    intake.stop();
    states.stop();
    login->stop();
    Dvk_UNinit();
    for (int fd : pipes) close(fd);
    for (pid_t pid : children) {
        kill(pid, SIGTERM);
        // Collects the ended child so that it does not stay behind as a zombie.
        waitpid(pid, nullptr, 0);
    }
}
BENCHMARK(BM_IdleCpu32Terminals)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Producers fill both rings as the library's callbacks do; the intake
// worker hands the batches to a handler that only counts.
void BM_RingsToHandler(benchmark::State& state) {
    Program program;
    app::terminalTable().clear();
    // Handles 0 to 3 are the ones the four producers put in their records, so each record belongs
    // to a terminal in the table.
    for (int h = 0; h < 4; ++h)
        app::terminalTable().upsert("127.0.2." + QString::number(h + 1), [h](app::TDevInfo_FirstMain& e) { e.LoginHandle = h; });
    CountingHandler handler;
    // Must be in place before the intake worker starts, and is taken back only after that worker
    // has stopped, because the handler is a local object.
    devices::setRecordHandler(&handler);
    devices::ThreadDevImageCB intake;
    intake.start();
    constexpr int kPerProducer = 20000;
    for (auto _ : state) {
        // The handler's count runs on over all iterations, so each one measures from its own
        // starting value.
        const long start = handler.handled;
        std::vector<std::thread> producers;
        for (int p = 0; p < 4; ++p)
            producers.emplace_back([p] {
                // Even producers fill the real-time ring and odd ones the other, 40,000 records
                // each per iteration.
                app::RecordRing& ring = p % 2 == 0 ? app::realtimeRecordRing() : app::pushedRecordRing();
                for (int i = 0; i < kPerProducer; ++i) {
                    app::TDevImageCB slot;
                    slot.handle = p;
                    slot.record.personId = "P" + QString::number(i);
                    slot.record.snapTime = "20261231100000";
                    ring.push(std::move(slot), std::chrono::seconds(10));
                }
            });
        // The join only shows that the producers are done; records may still wait in the rings, so
        // the loop below holds the iteration open until all 80,000 are handled.
        for (auto& t : producers) t.join();
        while (handler.handled - start < 4L * kPerProducer) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    state.SetItemsProcessed(state.iterations() * 4 * kPerProducer);
    intake.stop();
    devices::setRecordHandler(nullptr);
}
BENCHMARK(BM_RingsToHandler)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Checked before any benchmark runs, so a mistyped flag ends the program without forking a
    // fixture.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
