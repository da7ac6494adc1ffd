// Request/response round trips per second to one terminal and to 32 at
// once, and the CPU that the library's idle threads use per connected
// terminal (terminal fixture in a child process, so only the library's
// threads count).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Devlinka.h"
#include "terminal.h"
#include "testing/testkit.h"

namespace {

void ensureInit() {
    static bool done = [] {
        setenv("DEVLINKA_PICTURE_PORT", std::to_string(testkit::freeTcpPort()).c_str(), 1);
        return Dvk_Init() == 0;
    }();
    (void)done;
}

struct Lab {
    std::vector<std::unique_ptr<devfixture::Terminal>> terms;
    std::vector<int> handles;
    Lab() {
        ensureInit();
        for (int i = 0; i < 32; ++i) {
            auto t = std::make_unique<devfixture::Terminal>();
            while (!t->start(static_cast<std::uint16_t>(testkit::freeTcpPort()),
                             static_cast<std::uint16_t>(testkit::freeTcpPort()))) {
            }
            int h = Dvk_AddCamera("127.0.0.1");
            if (Dvk_ConnCamera(h, t->port(), 3) != 0) std::fprintf(stderr, "connect %d failed\n", i);
            handles.push_back(h);
            terms.push_back(std::move(t));
        }
    }
    ~Lab() {
        Dvk_UNinit();
        for (auto& t : terms) t->stop();
    }
};

Lab& lab() {
    static Lab l;
    return l;
}

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::filesystem::path fixtureProgram() {
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "devfixture";
}

// Library threads only: the terminal runs in a child process; n slots are
// connected to it and left idle. Runs before the in-process terminals exist.
void BM_IdleCpuPerTerminal(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ensureInit();
    const int port = testkit::freeTcpPort();
    const int pic = testkit::freeTcpPort();
    int toChild[2];
    if (pipe(toChild) != 0) {
        state.SkipWithError("pipe");
        return;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        close(toChild[1]);
        std::string p = fixtureProgram().string();
        execl(p.c_str(), p.c_str(), "--port", std::to_string(port).c_str(), "--pic-port",
              std::to_string(pic).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<int> hs;
    for (int i = 0; i < n; ++i) {
        int h = Dvk_AddCamera("127.0.0.1");
        if (h < 0) break;
        if (Dvk_ConnCamera(h, port, 3) == 0) hs.push_back(h);
    }
    double perTerminalMs = 0;
    for (auto _ : state) {
        const double c0 = processCpuSeconds();
        const auto w0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        const double cpu = processCpuSeconds() - c0;
        perTerminalMs = hs.empty() ? 0 : cpu / wall / static_cast<double>(hs.size()) * 1000.0;
    }
    state.counters["links"] = static_cast<double>(hs.size());
    state.counters["cpu_ms_per_s_per_terminal"] = perTerminalMs;
    for (int h : hs) Dvk_DelCamera(h);
    close(toChild[1]);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}
BENCHMARK(BM_IdleCpuPerTerminal)->Arg(1)->Arg(32)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RoundTripOneTerminal(benchmark::State& state) {
    const int h = lab().handles[0];
    int fails = 0;
    for (auto _ : state) {
        DvkTimeRecord t{};
        if (Dvk_QueryTimeSetup(h, &t) != 0) ++fails;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["fails"] = fails;
}
BENCHMARK(BM_RoundTripOneTerminal)->UseRealTime()->MinTime(2.0);

// One thread per terminal, each on its own handle.
void BM_RoundTrip32Terminals(benchmark::State& state) {
    const int h = lab().handles[static_cast<std::size_t>(state.thread_index())];
    for (auto _ : state) {
        DvkTimeRecord t{};
        benchmark::DoNotOptimize(Dvk_QueryTimeSetup(h, &t));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundTrip32Terminals)->Threads(32)->UseRealTime()->MinTime(2.0);


}  // namespace

BENCHMARK_MAIN();
