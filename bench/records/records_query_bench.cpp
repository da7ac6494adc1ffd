// The pass-record query over 1,000,000 generated FC_InOut rows: the count
// and the first and 100th page of a query (page size 25), alone and
// together, with no filter beyond the time range and with a direction and
// area filter; and the export throughput (CSV text with the snapshots and
// comparison photos copied), on SQLite and MariaDB.
//
// Run:  build/program/bench_records_query
// Argument of a case: engine (0 SQLite, 1 MariaDB). MariaDB: the bench uses
// the server of the test fixture folder when it runs, else starts one there
// and stops it at the end.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "base/helpers.h"
#include "base/paths.h"
#include "foundation/data/TDM.h"
#include "intake_fixture.h"
#include "record_rows.h"
#include "records/record_export.h"
#include "records/record_query.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"

namespace {

constexpr int kRows = 1000000;
const QDate kFirst(2026, 1, 1);
constexpr int kDays = 300;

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

// One database of 1,000,000 rows at a time (the data module is one per process).
struct Db {
    explicit Db(bool maria) : site(maria) {
        if (!site.ok()) {
            error = site.error();
            return;
        }
        if (maria && !DM->ADOConn1.open(db::sharedSpec())) {
            error = DM->ADOConn1.lastError().toStdString();
            return;
        }
        QString e;
        const auto rows = rectest::generateRows(kRows, kFirst, kDays);
        if (!rectest::insertTrees(DM->ADOConn1, &e) || !rectest::insertRows(DM->ADOConn1, rows, &e)) {
            error = e.toStdString();
            return;
        }
        ok = true;
    }
    rectest::Site site;
    bool ok = false;
    std::string error;
};
std::unique_ptr<Db> g_db;
int g_engine = -1;

Db* database(bool maria, benchmark::State& state) {
    if (maria && !haveMariaDb()) {
        state.SkipWithError("no MariaDB server");
        return nullptr;
    }
    if (g_engine != int(maria)) {
        g_db.reset();
        g_db = std::make_unique<Db>(maria);
        g_engine = int(maria);
    }
    if (!g_db->ok) {
        state.SkipWithError(g_db->error.c_str());
        return nullptr;
    }
    return g_db.get();
}

records::RecordFilter filter(bool narrow) {
    records::RecordQueryInput in;
    in.start = app::LocalToStoredSeconds(QDateTime(kFirst, QTime(0, 0)));
    in.end = app::LocalToStoredSeconds(QDateTime(kFirst.addDays(kDays), QTime(0, 0)));
    if (narrow) {
        in.direction = "入口";
        in.areas = {"一号楼", "一号楼东区"};
    }
    return records::recordFilter(in);
}

// 0 query + count + page 1 + page 100; 1 count; 2 page 1; 3 page 100.
void BM_RecordQuery(benchmark::State& state) {
    const bool maria = state.range(0) == 1;
    const bool narrow = state.range(1) == 1;
    const int part = int(state.range(2));
    Db* d = database(maria, state);
    if (!d) return;
    db::Connection& c = DM->ADOConn1;
    const records::RecordFilter f0 = filter(narrow);
    int total = records::countRecords(c, f0);
    for (auto _ : state) {
        records::RecordFilter f = filter(narrow);
        if (part == 0 || part == 1) total = records::countRecords(c, f);
        const records::PageCount pc = records::countPages(total, 25);
        int rows = 0;
        for (int page : {0, 99}) {
            if ((part == 2 && page != 0) || (part == 3 && page != 99) || part == 1) continue;
            db::Query q(c);
            if (!records::openRecordPage(q, f, pc, page)) return state.SkipWithError("page failed");
            for (; !q.eof(); q.next()) ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["matching"] = total;
}
// Cases are registered engine by engine (main), so each database is built once.

// Export of the 10,000 newest rows with their pictures; records per second.
void BM_ExportThroughput(benchmark::State& state) {
    const bool maria = state.range(0) == 1;
    const bool pictures = state.range(1) == 1;
    Db* d = database(maria, state);
    if (!d) return;
    records::RecordQueryInput in;
    const qint64 end = app::LocalToStoredSeconds(QDateTime(kFirst.addDays(kDays), QTime(0, 0)));
    in.end = end;
    in.start = end - 1;
    // Widen the window until it holds about 10,000 rows.
    while (records::countRecords(DM->ADOConn1, records::recordFilter(in)) < 10000) in.start -= 3600;
    const records::RecordFilter f = records::recordFilter(in);
    const QString pf = app::ProgramFolder();
    if (pictures) {
        db::Query q(DM->ADOConn1);
        if (!records::openAllRecords(q, f)) return state.SkipWithError("export set");
        const std::string bytes(20000, 'j');  // a snapshot-sized file
        for (; !q.eof(); q.next()) {
            testkit::writeFile((pf + q.fieldText("IO_snapPicPath")).toStdString(), bytes);
            const QString face = q.fieldText("IO_facePath");
            if (!face.isEmpty() && !QFile::exists(pf + face)) testkit::writeFile((pf + face).toStdString(), bytes);
        }
    }
    const QString out = pf + "bench-export";
    std::vector<records::ExportColumn> cols;
    for (const char* field : {"IO_PersonCode", "IO_Name", "IO_Direction", "IO_type", "IO_Address1", "IO_Address2",
                              "IO_snaptime", "IO_DevArea", "IO_DevName", "IO_DevIP", "IO_facePath", "IO_snapPicPath",
                              "IO_person", "IO_idNum", "IO_gender", "IO_ethnic", "IO_birthday", "IO_expiredate",
                              "IO_issuingAuthority", "IO_address"})
        cols.push_back({field, field});
    int records = 0;
    for (auto _ : state) {
        QDir(out).removeRecursively();
        records::ExportJob job;
        job.mode = pictures ? records::ExportMode::TextAndPictures : records::ExportMode::TextOnly;
        job.target = pictures ? out : out + ".csv";
        job.programFolder = pf;
        job.filter = f;
        job.columns = cols;
        job.today = QDate::currentDate();
        const records::ExportResult r = records::runExport(DM->ADOConn1, job, {}, nullptr);
        if (!r.ok) return state.SkipWithError(r.error.toStdString().c_str());
        records = r.records;
    }
    state.counters["records"] = records;
    state.counters["records_per_s"] =
        benchmark::Counter(double(records) * double(state.iterations()), benchmark::Counter::kIsRate);
}
void registerCases() {
    for (int maria : {0, 1}) {
        auto* q = benchmark::RegisterBenchmark("BM_RecordQuery", BM_RecordQuery);
        q->ArgNames({"mariadb", "filtered", "part"})->Unit(benchmark::kMillisecond);
        for (int filtered : {0, 1})
            for (int part : {0, 1, 2, 3}) q->Args({maria, filtered, part});
        auto* e = benchmark::RegisterBenchmark("BM_ExportThroughput", BM_ExportThroughput);
        e->ArgNames({"mariadb", "pictures"})->Unit(benchmark::kMillisecond)->Args({maria, 0})->Args({maria, 1});
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    registerCases();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_db.reset();
    stopOwnServer();
    return 0;
}
