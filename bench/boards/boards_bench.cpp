// Pass records to display boards: 50 fixture boards, all linked to the one
// terminal that takes the passes, on a site of 2,000 workers in 30 teams
// with a month of passes; 1,000 passes with 20 KB snapshots go through the
// board ring, the push thread and the connection table to every board, and
// each pass refreshes the counts of every board (coalesced runs).
//
// Run:  build/program/bench_boards
// Arguments of a case: engine (0 SQLite, 1 MariaDB) and the offered rate in
// passes per second (0: as fast as the ring takes them). Counters:
// passes_per_s   passes that reached all 50 boards, per second of the run
// frames_per_s   pass-record frames written to the boards per second
// lag_ms         from the last pass queued to its frame on the last board
// counts_ms      from the last pass queued to the last board's last counts
// count_runs     count runs made (one per pass at most, coalesced)
//
// BM_ReplyUnderFlood: one good board's heartbeat replies, first on a quiet
// service, then while `flooders` boards beat as fast as they can (SQLite).
// quiet_ms / flood_ms: median reply time; flood_max_ms: the slowest;
// ratio: flood_ms / quiet_ms (the iteration time is flood_ms).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <tuple>
#include <thread>

#include "base/helpers.h"
#include "board_site.h"
#include "boards/board_frame.h"
#include "boards/board_records.h"
#include "boards/board_store.h"

namespace {

constexpr int kBoards = 50;
constexpr int kPasses = 1000;
constexpr int kWorkers = 2000;
constexpr int kTeams = 30;
constexpr int kDays = 30;
using Clock = std::chrono::steady_clock;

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

// Rows in batches of 500 inside one transaction; `row(i)` gives the values.
bool insertRows(boardtest::Site& site, const QString& head, int n, const std::function<QString(int)>& row) {
    site.c().beginTransaction();
    for (int at = 0; at < n; at += 500) {
        QStringList values;
        for (int i = at; i < std::min(n, at + 500); ++i) values << "(" + row(i) + ")";
        if (!site.exec(head + " VALUES " + values.join(","))) return false;
    }
    return site.c().commit();
}

bool fillSite(boardtest::Site& site) {
    QStringList jobs;
    {
        db::Query q(site.c());
        q.setSql("SELECT WM_Name FROM FC_WordMode");
        if (!q.open()) return false;
        for (; !q.eof(); q.next()) jobs << q.value(0).toString();
    }
    if (jobs.isEmpty()) jobs << "钢筋工";
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    return site.exec("INSERT INTO FC_ProjectInfo (PI_Name, PI_Company, PI_StartDate, PI_EndDate) VALUES "
                     "('一号楼', '建工集团', '2026-01-01', '2099-12-31')") &&
           insertRows(site, "INSERT INTO FC_TeamInfo (TI_Name)", kTeams,
                      [](int i) { return QString("'班组%1'").arg(i + 1, 2, 10, QChar('0')); }) &&
           insertRows(site, "INSERT INTO FC_WorkerInfo (WI_Name, WI_PName, WI_TName, WI_WorkType, WI_InState, WI_OutState)",
                      kWorkers,
                      [&](int i) {
                          return QString("'工人%1', '一建', '班组%2', '%3', '%4', '%5'")
                              .arg(i)
                              .arg(i % kTeams + 1, 2, 10, QChar('0'))
                              .arg(jobs[i % jobs.size()])
                              .arg(i % 10 < 6 ? 1 : 0)
                              .arg(i % 10 < 3 ? 0 : 1);
                      }) &&
           insertRows(site, "INSERT INTO FC_WorkRecord (Per_AutoID, WR_CheckTypeNum)", kWorkers * kDays,
                      [](int i) { return QString("%1, %2").arg(i / kDays + 1).arg(i % 7 == 3 ? 5 : 0); }) &&
           insertRows(site, "INSERT INTO FC_InOut (IO_PersonId, IO_InOutTime, IO_snaptime)", kWorkers * kDays * 2,
                      [&](int n) {
                          const int worker = n / (kDays * 2) + 1, day = (n / 2) % kDays;
                          const QDateTime t(QDate::currentDate().addDays(-day), QTime(n % 2 ? 17 : 8, 0, worker % 60));
                          return QString("'%1', %2, '%3'")
                              .arg(worker)
                              .arg(app::LocalToStoredSeconds(t))
                              .arg(t.toString("yyyy-MM-dd hh:mm:ss"));
                      }) &&
           !today.isEmpty();
}

void BM_PassesToBoards(benchmark::State& state) {
    const bool maria = state.range(0) == 1;
    const int offered = static_cast<int>(state.range(1));
    if (maria && !haveMariaDb()) return state.SkipWithError("no MariaDB server");
    double passesPerS = 0, lagMs = 0, countsMs = 0;
    int runs = 0;
    for (auto _ : state) {
        boardtest::Site site(maria ? boardtest::Engine::MariaDb : boardtest::Engine::Embedded);
        if (!site.ok()) return state.SkipWithError(site.error().c_str());
        if (!fillSite(site)) return state.SkipWithError("the site's rows were not written");
        for (int i = 0; i < kBoards; ++i)
            site.addBoard("看板" + QString::number(i), "127.0.0." + QString::number(101 + i), "BB" + QString::number(i),
                          ",127.0.0.21", i % 2 ? "1" : "2", 1, "2", "安全第一");
        for (int i = 0; i < kBoards; ++i) site.board("127.0.0." + std::to_string(101 + i), "BB" + std::to_string(i));
        QByteArray snap(20 * 1024, '\0');
        for (char& c : snap) c = static_cast<char>(QRandomGenerator::global()->generate());
        testkit::writeFile(site.folder().path() / "image" / "snap.jpg", snap.toStdString());
        site.config.watchPass = std::chrono::milliseconds(5);
        site.config.statisticsPause = std::chrono::milliseconds(6000);
        if (!site.start()) return state.SkipWithError("the service did not start");
        if (!site.allConnected(60000)) return state.SkipWithError("not every board connected");
        // The full sets after the connects are done with.
        boardtest::waitFor([&] { return false; }, 3000);
        const int runsBefore = site.service->runsDone(boards::kGroupCounts);

        const auto start = Clock::now();
        for (int i = 0; i < kPasses; ++i) {
            if (offered > 0) std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000LL / offered));
            app::QueueBoardRecord("工人" + QString::number(i % kWorkers), "钢筋工",
                                  QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"), i % 2 ? "入口" : "出口",
                                  "image/snap.jpg", "127.0.0.21");
        }
        const auto burstEnd = Clock::now();
        const bool all = boardtest::waitFor(
            [&] {
                for (const auto& b : site.boards())
                    if (b->count("push_compare_record") < kPasses) return false;
                return true;
            },
            120000);
        if (!all) return state.SkipWithError("not every pass reached every board");
        // The counts: quiet for 2 s after the last frame of a count run.
        auto lastCounts = [&] {
            Clock::time_point last{};
            for (const auto& b : site.boards()) last = std::max(last, b->lastAt("push_access_state"));
            return last;
        };
        Clock::time_point seen = lastCounts();
        for (int quiet = 0; quiet < 20;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const Clock::time_point now = lastCounts();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
        Clock::time_point lastPass{};
        for (const auto& b : site.boards()) lastPass = std::max(lastPass, b->lastAt("push_compare_record"));
        const double s = std::chrono::duration<double>(lastPass - start).count();
        passesPerS = kPasses / s;
        lagMs = std::chrono::duration<double, std::milli>(lastPass - burstEnd).count();
        countsMs = std::chrono::duration<double, std::milli>(seen - burstEnd).count();
        runs = site.service->runsDone(boards::kGroupCounts) - runsBefore;
        state.SetIterationTime(s);
        site.service->TvBoardServiceStop();
    }
    state.counters["passes_per_s"] = passesPerS;
    state.counters["frames_per_s"] = passesPerS * kBoards;
    state.counters["lag_ms"] = lagMs;
    state.counters["counts_ms"] = countsMs;
    state.counters["count_runs"] = runs;
}
// One count of each kind over the site: a team on the attendance template,
// a team on the passage template, the whole site, and all 30 teams at once.
void BM_Counts(benchmark::State& state) {
    const bool maria = state.range(0) == 1;
    const int kind = static_cast<int>(state.range(1));
    if (maria && !haveMariaDb()) return state.SkipWithError("no MariaDB server");
    boardtest::Site site(maria ? boardtest::Engine::MariaDb : boardtest::Engine::Embedded);
    if (!site.ok() || !fillSite(site)) return state.SkipWithError("no site");
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        QString total, current;
        int rc = 0;
        switch (kind) {
        case 0: rc = boards::CountAttendance(site.c(), "班组07", boards::CountBy::Team, today, &total, &current); break;
        case 1: rc = boards::CountOnSite(site.c(), "班组07", boards::CountBy::Team, &total, &current); break;
        case 2: rc = boards::CountAttendance(site.c(), QString(), boards::CountBy::Team, today, &total, &current); break;
        case 3: {
            std::vector<boards::GroupCount> g;
            rc = boards::countGroups(site.c(), boards::CountBy::Team, true, today, &g) && g.size() == kTeams ? 1 : 0;
            break;
        }
        }
        if (rc != 1) return state.SkipWithError("a count failed");
        benchmark::DoNotOptimize(current);
    }
}
// Median and largest of the good board's reply times, `samples` heartbeats.
std::pair<double, double> replyTimes(boardfixture::Board& good, int samples) {
    std::vector<double> ms;
    for (int i = 0; i < samples; ++i) {
        const int before = good.heartbeatReplies();
        const auto t0 = Clock::now();
        if (!good.sendHeartbeat()) break;
        if (!good.waitHeartbeatReplies(before + 1, std::chrono::seconds(10))) break;
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ms.empty()) return {0, 0};
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void BM_ReplyUnderFlood(benchmark::State& state) {
    const int flooders = static_cast<int>(state.range(0));
    double quiet = 0, flood = 0, worst = 0;
    for (auto _ : state) {
        boardtest::Site site(boardtest::Engine::Embedded);
        if (!site.ok()) return state.SkipWithError(site.error().c_str());
        site.addBoard("好", "127.0.0.159", "GOOD", "");
        for (int i = 0; i < flooders; ++i)
            site.addBoard("响" + QString::number(i), "127.0.0." + QString::number(160 + i), "FL" + QString::number(i), "");
        auto& good = site.board("127.0.0.159", "GOOD");
        std::vector<boardfixture::Board*> loud;
        for (int i = 0; i < flooders; ++i) loud.push_back(&site.board("127.0.0." + std::to_string(160 + i), "FL" + std::to_string(i)));
        if (!site.start() || !site.allConnected(60000)) return state.SkipWithError("the boards did not connect");
        boardtest::waitFor([] { return false; }, 1000);  // the full sets are done with
        quiet = replyTimes(good, 30).first;
        std::string burst;
        for (int i = 0; i < 500; ++i) burst += boardfixture::heartbeat();
        std::atomic<bool> done{false};
        std::vector<std::thread> senders;
        for (auto* b : loud)
            senders.emplace_back([&, b] {
                while (!done && b->sendRaw(burst)) {
                }
            });
        boardtest::waitFor([] { return false; }, 1000);  // the flood is under way
        std::tie(flood, worst) = replyTimes(good, 30);
        done = true;
        for (auto& t : senders) t.join();
        state.SetIterationTime(flood / 1000.0);
        site.service->TvBoardServiceStop();
    }
    state.counters["quiet_ms"] = quiet;
    state.counters["flood_ms"] = flood;
    state.counters["flood_max_ms"] = worst;
    state.counters["ratio"] = quiet > 0 ? flood / quiet : 0;
}
BENCHMARK(BM_ReplyUnderFlood)->ArgNames({"flooders"})->Arg(4)->Arg(20)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Counts)
    ->ArgNames({"mariadb", "kind"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PassesToBoards)
    ->ArgNames({"mariadb", "offered"})
    ->Args({0, 100})
    ->Args({0, 0})
    ->Args({1, 100})
    ->Args({1, 0})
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
