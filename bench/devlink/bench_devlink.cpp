// Request/response round trips per second to one terminal and to 32 at
// once, and the CPU that the library's idle threads use per connected
// terminal (terminal fixture in a child process, so only the library's
// threads count).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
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

// Each benchmark here drives the device library against simulated terminals and reports rates or
// CPU cost. The idle benchmark runs its terminal in a forked child and asks it for counts over a
// pipe. The others share one set of 32 in-process terminals, built on first use and kept until the
// process exits. Handle i there belongs to terminal i, which lets a benchmark push from a terminal
// and wait for the library's callback on the matching handle. Both set-ups go through the same
// one-time library initialisation.
void ensureInit() {
    // A function-local static is initialised once even when several threads arrive together, so
    // later calls cost nothing and cannot initialise the library twice.
    static bool done = [] {
        testkit::usePrivatePicturePorts();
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
            // Draws two fresh ports on every attempt until the terminal starts, so a port that is
            // already taken only costs another round.
            while (!t->start(static_cast<std::uint16_t>(testkit::heldPort()),
                             static_cast<std::uint16_t>(testkit::heldPort()))) {
            }
            int h = Dvk_AddCamera("127.0.0.1");
            // A failed connection is only reported. The handle is still stored, which keeps
            // handles[i] and terms[i] paired for the push benchmark.
            if (Dvk_ConnCamera(h, t->port(), 3) != 0) std::fprintf(stderr, "connect %d failed\n", i);
            handles.push_back(h);
            terms.push_back(std::move(t));
        }
    }
    // The library shuts down first. Stopping the terminals before it would make the library see 32
    // broken links while its threads still run.
    ~Lab() {
        Dvk_UNinit();
        for (auto& t : terms) t->stop();
    }
};

// Built by the first caller. The idle benchmark must not call this, because the threads of
// in-process terminals would count in its process CPU time.
Lab& lab() {
    static Lab l;
    return l;
}

// CPU time of all threads of this process together; a running child is not included, which is why
// the idle benchmark forks its terminal.
double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::filesystem::path fixtureProgram() {
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "devfixture";
}

// The fixture child's counts line: heartbeats, picture heartbeats, time
// syncs and connections.
struct FixtureCounts {
    // Running totals kept by the child, so a rate needs the difference of two readings.
    int heartbeats = 0, pictureHeartbeats = 0, timeSyncs = 0, connections = 0;
};

// Sends one request and reads until a line yields all four numbers, skipping other output of the
// child. Blocks while the child is silent and returns false when the write fails or the pipe ends.
bool readCounts(int toChild, FILE* fromChild, FixtureCounts& c) {
    if (write(toChild, "counts\n", 7) != 7) return false;
    char line[256];
    while (std::fgets(line, sizeof line, fromChild)) {
        if (std::sscanf(line, "heartbeats %d pictureheartbeats %d timesyncs %d connections %d", &c.heartbeats,
                        &c.pictureHeartbeats, &c.timeSyncs, &c.connections) == 4)
            return true;
    }
    return false;
}

// Library threads only: the terminal runs in a child process; n slots are
// connected to it and left idle, time sync every 5 s. Runs before the
// in-process terminals exist. The heartbeats and time syncs that reach the
// fixture during the window show that the timers still run on time.
void BM_IdleCpuPerTerminal(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    constexpr int kSyncPeriod = 5;
    constexpr double kWindow = 20.0;
    ensureInit();
    // Both ports are chosen before the fork, so that the child can be told them and the parent can
    // connect to them.
    const int port = testkit::heldPort();
    const int pic = testkit::heldPort();
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        state.SkipWithError("pipe");
        return;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        std::string p = fixtureProgram().string();
        execl(p.c_str(), p.c_str(), "--port", std::to_string(port).c_str(), "--pic-port",
              std::to_string(pic).c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the parent's exit handlers and buffered output,
        // which the forked copy would otherwise run and print a second time.
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    FILE* in = fdopen(fromChild[0], "r");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Set before the terminals connect, so that the two-second settling time below already runs
    // with this period.
    Dvk_SetSynTimePeriod(kSyncPeriod);
    std::vector<int> hs;
    for (int i = 0; i < n; ++i) {
        int h = Dvk_AddCamera("127.0.0.1");
        if (h < 0) break;
        // Only connected handles are kept; the per-terminal figures divide by this number, not by
        // the requested n.
        if (Dvk_ConnCamera(h, port, 3) == 0) hs.push_back(h);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));   // first heartbeats and syncs
    double perTerminalMs = 0, coreShare = 0;
    FixtureCounts before, after;
    bool counted = false;
    for (auto _ : state) {
        // The counts are read before the CPU clock starts and again after it has been read, which
        // keeps the pipe traffic out of the measured CPU time.
        counted = readCounts(toChild[1], in, before);
        const double c0 = processCpuSeconds();
        const auto w0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(kWindow));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        const double cpu = processCpuSeconds() - c0;
        // The read stands left of && so that it happens even when the first one failed.
        counted = readCounts(toChild[1], in, after) && counted;
        // CPU milliseconds per second of wall time and terminal. For example, 0.064 s of CPU in 20
        // s with 32 terminals gives 0.1, and a core share of 0.32 %.
        perTerminalMs = hs.empty() ? 0 : cpu / wall / static_cast<double>(hs.size()) * 1000.0;
        coreShare = cpu / wall * 100.0;
    }
    const double links = static_cast<double>(hs.size());
    state.counters["links"] = links;
    state.counters["cpu_ms_per_s_per_terminal"] = perTerminalMs;
    state.counters["core_pct"] = coreShare;
    if (counted && !hs.empty()) {
        // Mean seconds between two heartbeats (time syncs) of one terminal.
        const int beats = after.heartbeats - before.heartbeats;
        const int pictureBeats = after.pictureHeartbeats - before.pictureHeartbeats;
        const int syncs = after.timeSyncs - before.timeSyncs;
        // Window times terminals divided by events: 128 heartbeats from 32 terminals in 20 s mean
        // one every 5 s per terminal. No events at all reports 0 rather than dividing by zero.
        state.counters["heartbeat_every_s"] = beats ? kWindow * links / beats : 0;
        state.counters["pic_heartbeat_every_s"] = pictureBeats ? kWindow * links / pictureBeats : 0;
        state.counters["timesync_every_s"] = syncs ? kWindow * links / syncs : 0;
        // Each link accounts for one connection, so whatever exceeds the number of links was a
        // repeated connect.
        state.counters["reconnects"] = after.connections - static_cast<int>(links);
    } else {
        state.SkipWithError("no counts from the fixture");
    }
    // The handles go before the child is terminated, so the library does not try to serve links
    // whose terminal has gone. The sync period is reset because later benchmarks share the
    // library.
    for (int h : hs) Dvk_DelCamera(h);
    Dvk_SetSynTimePeriod(0);
    close(toChild[1]);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::fclose(in);
}
// One iteration is enough, since each one sleeps through the whole 20 s window. Registered first
// so that it runs before the shared terminals are built.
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
// Real time sets the rate because the calling thread mostly waits for the answer; its CPU time
// would make the rate look far too high.
BENCHMARK(BM_RoundTripOneTerminal)->UseRealTime()->MinTime(2.0);

// One thread per terminal, each on its own handle.
void BM_RoundTrip32Terminals(benchmark::State& state) {
    // Thread indexes 0 to 31 match the 32 handles. If the terminals do not exist yet, one thread
    // builds them while the others wait, all before the timed loop.
    const int h = lab().handles[static_cast<std::size_t>(state.thread_index())];
    for (auto _ : state) {
        DvkTimeRecord t{};
        benchmark::DoNotOptimize(Dvk_QueryTimeSetup(h, &t));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundTrip32Terminals)->Threads(32)->UseRealTime()->MinTime(2.0);


std::string recordJson(int i) {
    return R"({"message":"record/push","data":{"personId":"p)" + std::to_string(i) +
           R"(","name":"Zhang San","personType":1,"icNum":"778899","idNum":"11010119900101",)"
           R"("time":"2026-12-31 10:00:00","score":93,"result":1,"recordType":2,"PassType":1,"PassDirection":2,)"
           R"("SnapLeft":10,"SnapTop":20,"SnapRight":110,"SnapBottom":220,"bodyTemperature":"36.6",)"
           R"("isFirstPush":0,"SnapFlag":"flag"}})";
}

// Atomic because the callback may run on library threads. It is never reset, so users compare it
// with a value taken at their own start.
std::atomic<long> g_pushed{0};
void countPush(int, T_RecordPushInfo*, void*) { ++g_pushed; }

// Registers a handle once, although the benchmark function is entered repeatedly and for both
// terminal counts. The handle indexes the array, so it must lie between 0 and 31.
void registerPushes(int h) {
    static bool done[32] = {};
    if (done[h]) return;
    done[h] = true;
    Dvk_RegImageRecvNew(h, countPush, 0, nullptr);
    T_OffLineClient c{};
    c.ucRegState = 1;
    Dvk_RegOffLineClient(h, &c);
}

// Records per second from the terminal's push to the callback (acknowledged).
void BM_PushedRecords(benchmark::State& state) {
    const int terminals = static_cast<int>(state.range(0));
    constexpr int kPerTerminal = 1000;
    for (int t = 0; t < terminals; ++t) registerPushes(lab().handles[static_cast<std::size_t>(t)]);
    std::vector<std::string> texts;
    for (int i = 0; i < kPerTerminal; ++i) texts.push_back(recordJson(i));
    for (auto _ : state) {
        const long start = g_pushed;
        std::vector<std::thread> ts;
        for (int t = 0; t < terminals; ++t) {
            // t is captured by value because the loop changes it while the threads are already
            // running.
            ts.emplace_back([&, t] {
                for (const auto& j : texts) lab().terms[static_cast<std::size_t>(t)]->pushRecord(j);
            });
        }
        for (auto& th : ts) th.join();
        // Bounded: a terminal that failed to connect never delivers.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Joining the senders is not enough: the iteration ends only when the callback has counted
        // every record, 32,000 for 32 terminals.
        while (g_pushed - start < static_cast<long>(terminals) * kPerTerminal) {
            if (std::chrono::steady_clock::now() > giveUp) {
                state.SkipWithError("records missing");
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    state.SetItemsProcessed(state.iterations() * terminals * kPerTerminal);
}
BENCHMARK(BM_PushedRecords)->Arg(1)->Arg(32)->UseRealTime()->Unit(benchmark::kMillisecond);

// Persons created per second on one terminal that answers at once.
void BM_PersonCreate(benchmark::State& state) {
    const int h = lab().handles[1];
    std::vector<std::uint8_t> image(static_cast<std::size_t>(state.range(0)), 0x5A);
    T_FaceBinInfo face{};
    std::strcpy(face.acFaceID, "f");
    // With an argument of 0 there is no picture: the pointer is null and the call below passes a
    // face count of 0. Otherwise it points into the vector, which must outlive the loop.
    face.image = image.empty() ? nullptr : image.data();
    face.imageLen = static_cast<std::uint32_t>(image.size());
    long n = 0, fails = 0;
    for (auto _ : state) {
        T_PersonInfo p{};
        // The counter gives every create within one run its own id: bench0, bench1 and so on.
        std::snprintf(p.acPersonId, sizeof p.acPersonId, "bench%ld", n++);
        std::strcpy(p.acNeam, "Li");
        p.type = 1;
        if (Dvk_PersonCreate(h, &p, image.empty() ? 0 : 1, &face) != 0) ++fails;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["fails"] = static_cast<double>(fails);
}
BENCHMARK(BM_PersonCreate)->Arg(0)->Arg(50000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
