// The visitor download cycle with 1,000 ended visitors that wait for their
// removal from one listed terminal that never comes back, beside two fixture
// terminals on line that were asked already (the first cycle, not timed).
// Each timed iteration is one later cycle on SQLite; the counter log_lines
// is what each cycle adds to DownVisitorInfo.txt.
// Goal: under 50 ms and one log line a cycle.
//
// Run:  build/program/bench_visitor_download
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <memory>

#include <Devlinka.h>

#include "base/inifile.h"
#include "base/paths.h"
#include "db/connection.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/intake.h"
#include "devices/terminal_table.h"
#include "foundation/data/TDM.h"
#include "terminal.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"
#include "visitors/visitor_download.h"
#include "visitors/visitor_settings.h"

namespace {

constexpr int kVisitors = 1000;

struct World {
    testkit::TempProgramFolder pf;
    db::Connection c{"bench-visitor-download"};
    std::unique_ptr<TDM> dm;
    TDemoFun_Unit demoFun;
    std::vector<std::unique_ptr<devfixture::Terminal>> terms;
    std::unique_ptr<app::VisitorDownload> download;
    QString error;

    bool exec(const QString& sql, const std::vector<std::pair<QString, QVariant>>& binds = {}) {
        db::Query q(c);
        q.setSql(sql);
        for (const auto& [k, v] : binds) q.bind(k, v);
        if (!q.execSql()) error = q.lastError() + " " + sql;
        return error.isEmpty();
    }
    qsizetype logLines() const {
        return QString::fromStdString(testkit::readFile(pf.path() / "LOG" /
                                                        QDate::currentDate().toString("yyyyMMdd").toStdString() /
                                                        "DownVisitorInfo.txt"))
            .count('\n');
    }
    void cycle() {
        download->runCycle(c, QDateTime::currentDateTime());
        download->waitIdle();
    }
    bool build() {
        const QString folder = QString::fromStdString(pf.str());
        app::setProgramFolder(folder);
        const db::ConnectionSpec s = testkit::freshEmbeddedSpec(folder);
        if (s.file.isEmpty() || !c.open(s)) return (error = "data file not opened"), false;
        db::setSharedSpec(s);
        const auto ctlPort = static_cast<std::uint16_t>(testkit::heldPort());
        ini::writeString(pf.ini().string(), "Device", "CtrlPort", std::to_string(ctlPort));
        testkit::usePrivatePicturePorts();
        dm = std::make_unique<TDM>();
        if (Dvk_Init() != 0) return (error = "Dvk_Init"), false;
        std::uint8_t param[128] = {1};
        Dvk_SetSdkParam(param);
        app::terminalTable().clear();
        // Two terminals on line, the third listed and away for good.
        for (const char* ip : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
            const bool online = QString(ip) != "127.0.0.4";
            int handle = -1, reg = -1;
            if (online) {
                terms.push_back(std::make_unique<devfixture::Terminal>());
                if (!terms.back()->start(ctlPort, static_cast<std::uint16_t>(testkit::heldPort()), ip))
                    return (error = "fixture terminal"), false;
            }
            if (!exec("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_State, Dev_Area, Dev_IsCW) VALUES (:ip, :n, :s, '', 0)",
                      {{"ip", ip}, {"n", QString("访客机") + ip}, {"s", online ? "在线" : "离线"}}) ||
                !exec("INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag, VisS_SetTime, VisS_DevName, "
                      "VisS_SetTimeLen, VisS_SetTimeMode) VALUES (:ip, 0, '08:00:00,18:00:00', :n, '', '0')",
                      {{"ip", ip}, {"n", QString("访客机") + ip}}))
                return false;
            if (online && (handle = app::ConnectTerminal(demoFun, ip, &reg)) < 0) return (error = "login"), false;
            app::terminalTable().upsert(ip, [&](app::TDevInfo_FirstMain& e) {
                e.LoginHandle = handle;
                e.DevState = online ? "在线" : "离线";
            });
        }
        if (app::LoadVisitorDeviceSettings(c)) return (error = "visitor terminals"), false;
        // Visitors on the terminals that ended two days ago.
        const QString ended = QDate::currentDate().addDays(-2).toString("yyyy-MM-dd") + " 23:00:00";
        const QString day = QDate::currentDate().addDays(-3).toString("yyyy-MM-dd");
        if (!exec("BEGIN")) return false;
        for (int i = 0; i < kVisitors; ++i)
            if (!exec("INSERT INTO FC_Visitor (Vis_PersonId, Vis_Name, Vis_IsPower, Vis_VerifyState, Vis_JudgeDatetime, "
                      "Vis_CreateTime, Vis_Check, Vis_IcNum, Vis_ID) VALUES (:pid, '访客', 1, '已通过', :j, :c, 0, '', '')",
                      {{"pid", QString("B%1").arg(i, 5, 10, QChar('0'))},
                       {"j", ended},
                       {"c", day + QString(" %1:%2:%3").arg(8 + i / 3600).arg(i / 60 % 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0'))}}))
                return false;
        if (!exec("COMMIT")) return false;
        download = std::make_unique<app::VisitorDownload>(demoFun, app::VisitorDownload::Callbacks{});
        cycle();   // the first: every terminal on line is asked every removal
        return true;
    }
    ~World() {
        download.reset();
        Dvk_UNinit();
        for (auto& t : terms) t->stop();
        dm.reset();
        db::releaseThreadConnection();
        c.close();
    }
};

void CyclesAfterTheFirst(benchmark::State& state) {
    World w;
    if (!w.build()) {
        state.SkipWithError(w.error.toStdString().c_str());
        return;
    }
    const qsizetype before = w.logLines();
    for (auto _ : state) w.cycle();
    state.counters["log_lines"] =
        benchmark::Counter(static_cast<double>(w.logLines() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(CyclesAfterTheFirst)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
