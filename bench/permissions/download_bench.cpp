// Persons per second from the scheduler pass to 1 and to 32 terminals (each a
// devfixture program, so the terminals' work is not counted) and the
// workstation's CPU time per person (user + system time of this process:
// scheduler, senders, wrapper, device library, SQLite).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "db/schema.h"
#include "sender_env.h"

// Starts the terminal programs, fills a temporary database with persons and permission rows for
// each, then times the downloader over those rows. Before each pass the rows are set back to
// unsent, and the measured span runs until the wait for the downloader returns. Afterwards the
// rows are checked, and the links are closed before the programs are stopped.
extern char** environ;

namespace {

constexpr int kPersonsPerTerminal = 40;

// The -1 defaults mean no process and no open pipe; stopFixture tests both, so a fixture that
// failed to start can be passed to it too.
struct FixtureProgram {
    pid_t pid = -1;
    int stdinFd = -1;
    int port = 0;
};

// Probes by making a loopback connection and dropping it at once; a refused connect, or a socket
// that could not be made, gives false.
bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// Gives the program a pipe as its input and keeps the write end in stdinFd, which stopFixture
// later closes to end it. A failed spawn leaves pid at -1.
FixtureProgram startFixture() {
    FixtureProgram f;
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) return f;   // later fixtures must not inherit this input
    f.port = testkit::heldPort();
    const std::string port = std::to_string(f.port), pic = std::to_string(testkit::heldPort());
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The copy on descriptor 0 does not carry the close-on-exec flag, so the program keeps its
    // input while the original pipe ends close.
    posix_spawn_file_actions_adddup2(&fa, p[0], 0);
    posix_spawn_file_actions_addclose(&fa, p[1]);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    std::string prog = VQ_DEVFIXTURE_PROGRAM;
    std::string a1 = "--port", a3 = "--pic-port";
    std::string a2 = port, a4 = pic;
    char* argv[] = {prog.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
    if (posix_spawn(&f.pid, prog.c_str(), &fa, nullptr, argv, environ) != 0) f.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(p[0]);
    f.stdinFd = p[1];
    // Tries 200 times, 10 ms apart, so about 2 seconds, then returns even if nothing listens; the
    // caller notices when connecting.
    for (int i = 0; i < 200 && !accepts(f.port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return f;
}

void stopFixture(FixtureProgram& f) {
    if (f.stdinFd >= 0) close(f.stdinFd);   // the program ends when its input closes
    // The wait must follow the close, or it would block on a program still reading its input.
    if (f.pid > 0) waitpid(f.pid, nullptr, 0);
    f = {};
}

// RUSAGE_SELF sums all threads of this process and leaves out child processes, so the fixtures'
// time does not enter.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool exec(db::Connection& c, const QString& sql) {
    db::Query q(c);
    q.setSql(sql);
    return q.execSql();
}

void BM_DownloadPass(benchmark::State& state) {
    const int terminals = static_cast<int>(state.range(0));
    testkit::TempProgramFolder pf;
    const QString folder = QString::fromStdString(pf.str());
    app::setProgramFolder(folder);
    permtest::initLibrary();
    if (!db::ensureEmbeddedTemplate(folder)) {
        state.SkipWithError("no database template");
        return;
    }
    const QString file = folder + "Data/bench.db";
    QFile::copy(db::embeddedTemplateFile(folder), file);
    db::ConnectionSpec spec;
    spec.file = file;
    db::Connection conn("bench");
    if (!conn.open(spec)) {
        state.SkipWithError("database");
        return;
    }
    db::setSharedSpec(spec);
    const QString face = permtest::writeFace(pf.str(), "Photo/face.jpg", 50 * 1024);

    std::vector<FixtureProgram> fixtures;
    TDemoFun_Unit wrapper;
    std::vector<int> handles;
    // The table outlives one run, and the runs with 1 and 32 terminals share the process.
    app::terminalTable().clear();
    conn.beginTransaction();
    for (int t = 0; t < terminals; ++t) {
        fixtures.push_back(startFixture());
        const int h = permtest::connectHandle(wrapper, fixtures.back().port);
        if (h < 0) {
            state.SkipWithError("terminal fixture did not connect");
            // Leaves the loop instead of returning, so the fixtures already started are still
            // stopped below.
            break;
        }
        handles.push_back(h);
        const QString ip = QString("127.0.0.%1").arg(t + 1);   // table key; the handle carries the link
        db::Query q(conn);
        q.setSql("INSERT INTO FC_device (Dev_IP, Dev_State, Dev_Port) VALUES (:ip, '在线', 8090)");
        q.bind("ip", ip);
        q.execSql();
        const int dev = q.lastInsertId().toInt();
        permtest::enterTerminal(ip, dev, h);
        for (int p = 0; p < kPersonsPerTerminal; ++p) {
            db::Query per(conn);
            per.setSql("INSERT INTO FC_person (Per_PersonId, Per_Name, Per_IdNum, Per_ID, Per_PathPic1) "
                       "VALUES (:id, '测试人员', '123456', '110101199001011234', :ph)");
            per.bind("id", QString("T%1P%2").arg(t).arg(p));
            per.bind("ph", face);
            per.execSql();
            perm::PowerRowValues v;
            v.devAutoId = dev;
            v.perAutoId = per.lastInsertId().toInt();
            v.passPeriod = "00:00:00,23:59:59";
            perm::InsertPowerRow(conn, v, 0);
        }
    }
    conn.commit();
    perm::downloader().configure(permtest::settingsFor(wrapper, pf.str()));

    double cpu = 0;
    std::int64_t persons = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Set outside the timing so that every pass finds all rows to send; the check after the
        // loop counts 1 as done.
        exec(conn, "UPDATE FC_Power SET Pow_per_IsOK = 2, Pow_pic_IsOK = 2");
        state.ResumeTiming();
        const double c0 = cpuSeconds();
        perm::downloader().RunSchedulerPass();
        // Waiting inside the measured span counts work still running when the pass returns, for at
        // most five minutes.
        perm::downloader().waitIdle(std::chrono::minutes(5));
        cpu += cpuSeconds() - c0;
        persons += static_cast<std::int64_t>(terminals) * kPersonsPerTerminal;
    }
    db::Query left(conn);
    left.setSql("SELECT COUNT(*) AS n FROM FC_Power WHERE Pow_per_IsOK <> 1 OR Pow_pic_IsOK <> 1");
    if (left.open() && left.fieldInt("n") != 0) state.SkipWithError("rows left unsent");
    state.counters["persons_per_s"] = benchmark::Counter(static_cast<double>(persons), benchmark::Counter::kIsRate);
    // No pass runs after a set-up error, so persons can be 0 here.
    state.counters["cpu_ms_per_person"] = persons ? 1000.0 * cpu / static_cast<double>(persons) : 0;
    state.counters["face_kb"] = static_cast<double>(QFile(folder + face).size()) / 1024.0;
    for (int h : handles) wrapper.DisConnCamera(h);
    app::terminalTable().clear();
    for (auto& f : fixtures) stopFixture(f);
    conn.close();
    db::releaseThreadConnection();
}

// Rates use wall-clock time, since the main thread's own CPU time would miss the work of other
// threads.
BENCHMARK(BM_DownloadPass)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A write to a closed link then returns an error instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
