// The project dashboard's month change and the web-edition import, on
// SQLite and MariaDB.
// Month change: the five figures and the month's chart call over 2,000
// workers x 31 days x 4 passes (248,000 passes). Goal: within 0.5 s.
// Import: 2,000 persons with photos and 100,000 pass records from a web
// database on the MariaDB server. Goal: at least 1,000 records/s.
//
// Run:  build/program/bench_site_project [--benchmark_filter=Sqlite]
// MariaDB: VQ_MARIADB_INFO=<fixture folder>/info, or a server of its own.
#include "benchkit.h"
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "base/helpers.h"
#include "base/paths.h"
#include "boards/board_statistics.h"
#include "db/connection.h"
#include "db/schema.h"
#include "site/web_import.h"
#include "tools/attendance_replay/replay.h"

namespace {

constexpr int kWorkers = 2000, kPassesPerDay = 4, kPersons = 2000, kRecords = 100000;
const QDate kMonth(2027, 1, 1);

std::optional<benchkit::MariaServer> g_server;
int g_serial = 0;

db::ConnectionSpec serverSpec(const QString& database = {}) {
    db::ConnectionSpec s;
    s.engine = db::Engine::MySql;
    s.host = g_server->host;
    s.port = g_server->port;
    s.user = g_server->user;
    s.password = g_server->password;
    s.database = database;
    return s;
}

// A fresh local database with the schema: a data file in `dir`, or a
// database on the server.
bool freshLocal(db::Connection& c, bool maria, const QString& dir, QString* error) {
    if (!maria) {
        const QString file = dir + QString("/DravikData%1.db").arg(++g_serial);
        db::ConnectionSpec s;
        s.file = file;
        return attendance_replay::initDataFile(file, error) && c.open(s);
    }
    const QString name = QString("vqbench_proj_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_serial);
    if (!benchkit::openEmptyMariaDatabase(c, name)) return *error = "no MariaDB database with the schema", false;
    return true;
}

struct Dashboard {
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> conn;
    QString error;
};
std::unique_ptr<Dashboard> g_dash[2];

Dashboard* dashboard(bool maria) {
    auto& d = g_dash[maria ? 1 : 0];
    if (d) return d->error.isEmpty() ? d.get() : nullptr;
    d = std::make_unique<Dashboard>();
    d->conn = std::make_unique<db::Connection>(maria ? "bench-proj-maria" : "bench-proj-sqlite");
    db::Connection& c = *d->conn;
    if (!freshLocal(c, maria, d->dir.path(), &d->error)) return nullptr;
    const qint64 base = app::LocalToStoredSeconds(QDateTime(kMonth, QTime(0, 0)));
    const int passes = kWorkers * 31 * kPassesPerDay;
    // Passes: worker i % 2000 + 1, day (i / 2000) % 31, at 07:00, 10:00, 13:00, 16:00.
    const QString div = maria ? " DIV " : " / ";  // whole-number division on both
    const QString seconds = QString::number(base) + " + ((i" + div + QString::number(kWorkers) +
                            ") % 31) * 86400 + 25200 + (i" + div + QString::number(kWorkers * 31) + ") * 10800";
    QStringList sql;
    if (!maria) {
        sql << QString("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO FC_WorkerInfo (WI_Name, WI_PName, WI_TName) "
                       "SELECT '工人' || i, '参建单位' || (i % 10), '班组' || (i % 40) FROM n").arg(kWorkers - 1)
            << QString("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO FC_InOut (IO_PersonId, IO_InOutTime, IO_snaptime) SELECT "
                       "CAST(i % %2 + 1 AS TEXT), %3, strftime('%Y-%m-%d %H:%M:%S', %3 + 28800, 'unixepoch') FROM n")
                   .arg(passes - 1).arg(kWorkers).arg(seconds)
            << QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO FC_WorkRecord (Per_AutoID, WR_CheckTypeNum) SELECT i, 0 FROM n").arg(kWorkers);
    } else {
        sql << QString("INSERT INTO FC_WorkerInfo (WI_Name, WI_PName, WI_TName) SELECT CONCAT('工人', seq), "
                       "CONCAT('参建单位', seq % 10), CONCAT('班组', seq % 40) FROM seq_0_to_%1").arg(kWorkers - 1)
            << QString("INSERT INTO FC_InOut (IO_PersonId, IO_InOutTime, IO_snaptime) SELECT "
                       "CAST(seq % %2 + 1 AS CHAR), %3, DATE_FORMAT(DATE_ADD('1970-01-01', INTERVAL %3 + 28800 SECOND), "
                       "'%Y-%m-%d %H:%i:%s') FROM (SELECT seq AS i, seq FROM seq_0_to_%1) n")
                   .arg(passes - 1).arg(kWorkers).arg(seconds)
            << QString("INSERT INTO FC_WorkRecord (Per_AutoID, WR_CheckTypeNum) SELECT seq, 0 FROM seq_1_to_%1")
                   .arg(kWorkers);
    }
    sql << "INSERT INTO FC_ProjectInfo (PI_Name, PI_Company, PI_StartDate, PI_EndDate) VALUES "
           "('一号楼', '一建', '2026-03-01', '2027-12-31')";
    for (int t = 0; t < 10; ++t) sql << QString("INSERT INTO FC_ParticipatingUnits (PU_Name) VALUES ('参建单位%1')").arg(t);
    for (int t = 0; t < 40; ++t) sql << QString("INSERT INTO FC_TeamInfo (TI_Name) VALUES ('班组%1')").arg(t);
    for (const QString& s : sql)
        if (!c.exec(s)) {
            d->error = "rows not made: " + c.lastError();
            return nullptr;
        }
    c.exec(maria ? "ANALYZE TABLE FC_InOut, FC_WorkerInfo, FC_WorkRecord" : "ANALYZE");
    return d.get();
}

// What the page does when another month is picked (part 1: the figures
// only, 2: the chart call only, 0: both).
void monthChange(benchmark::State& state, bool maria, int part = 0) {
    Dashboard* d = dashboard(maria);
    if (!d) return state.SkipWithError(g_dash[maria]->error.toUtf8().constData());
    db::setSharedSpec(d->conn->spec());  // the month's parts open their connections with it
    QString call;
    boards::ProjectFigures f;
    for (auto _ : state) {
        if ((part != 2 && !boards::computeProjectFigures(*d->conn, kMonth.addDays(14), &f)) ||
            (part != 1 && !boards::monthChartCall(*d->conn, kMonth, kMonth.addMonths(1).addDays(-1), &call,
                                                    boards::kMonthChangeParts)))
            return state.SkipWithError("query failed");
    }
    state.counters["attendedToday"] = f.attendedToday.toInt();
    state.counters["day1"] = call.section("],[\"", 1).section('"', 0, 0).toInt();
}

// The web database, made once on the server.
struct WebSource {
    QTemporaryDir install;
    std::unique_ptr<db::Connection> conn;
    QString error;
};
std::unique_ptr<WebSource> g_web;

WebSource* webSource() {
    if (g_web) return g_web->error.isEmpty() ? g_web.get() : nullptr;
    g_web = std::make_unique<WebSource>();
    if (!g_server) return g_web->error = "no MariaDB server", nullptr;
    const QString name = QString("vqbench_web_%1").arg(QCoreApplication::applicationPid());
    {
        db::Connection admin("bench-web-admin");
        if (!admin.open(serverSpec()) || !admin.exec("CREATE DATABASE " + name + " CHARACTER SET utf8mb4"))
            return g_web->error = "web database not made", nullptr;
    }
    g_web->conn = std::make_unique<db::Connection>("bench-web");
    db::Connection& c = *g_web->conn;
    if (!c.open(serverSpec(name))) return g_web->error = c.lastError(), nullptr;
    QImage face(360, 480, QImage::Format_RGB32);
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) face.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QDir().mkpath(g_web->install.path() + "/file/face");
    face.save(g_web->install.path() + "/file/face/p.jpg", "JPEG", 80);
    const char* rule = "pass_num int, pass_period varchar(100), pass_monday int, pass_tuesday int, "
                       "pass_wednesday int, pass_thursday int, pass_friday int, pass_saturday int, pass_sunday int, "
                       "start_time varchar(20), expire_time varchar(20)";
    const QStringList sql = {
        "CREATE TABLE t_public_config (code varchar(50), value varchar(50))",
        "CREATE TABLE device_group (id int, title varchar(50), parent_id int, idx int)",
        "CREATE TABLE device (id int, name varchar(50), ip varchar(50), version varchar(50), inout_flag int, "
        "serial varchar(50), group_id int)",
        "CREATE TABLE person_group (id int, title varchar(50), parent_id int, idx int)",
        QString("CREATE TABLE person_pass_rule (id int, name varchar(50), %1, create_time int)").arg(rule),
        "CREATE TABLE t_public_dictionary (id int, classify_id int, code int, code_name varchar(50))",
        "CREATE TABLE t_public_dictionary_classify (id int, name varchar(50))",
        QString("CREATE TABLE person (id varchar(50), code varchar(50), name varchar(50), ic_num varchar(50), "
                "id_num varchar(50), gender int, ethnic varchar(20), birthday date, address varchar(100), "
                "birthplace varchar(100), job int, group_id int, face_id int, %1)").arg(rule),
        "CREATE TABLE person_face (id int, url varchar(200))",
        QString("CREATE TABLE person_device_grant (id int, person_id varchar(50), device_id int, %1)").arg(rule),
        "CREATE TABLE face_recog_record (id int, person_id varchar(50), person_code varchar(50), person_name "
        "varchar(50), person_type int, inout_flag int, snap_time datetime, snap_pic varchar(200), compare_pic "
        "varchar(200), device_id int, face_id varchar(50), device_name varchar(50))",
        "INSERT INTO device_group VALUES (1, '大门', 0, 1)",
        "INSERT INTO device VALUES (1, '闸机', '10.0.0.1', 'V1.0.0.0001', 1, 'SN', 1)",
        "INSERT INTO person_group VALUES (1, '工程部', 0, 1)",
        "INSERT INTO person_face VALUES (1, 'face/p.jpg')",
        QString("INSERT INTO person (id, code, name, gender, group_id, face_id, pass_num) SELECT CONCAT('p', seq), "
                "CONCAT('C', seq), CONCAT('人员', seq), 1, 1, 1, 0 FROM seq_1_to_%1").arg(kPersons),
        QString("INSERT INTO face_recog_record SELECT seq, CONCAT('p', seq % %1 + 1), '', '', 1, seq % 2, "
                "DATE_ADD('2026-12-01 07:00:00', INTERVAL seq * 7 SECOND), '', '', 1, '', '闸机' "
                "FROM seq_1_to_%2").arg(kPersons).arg(kRecords)};
    for (const QString& s : sql)
        if (!c.exec(s)) return g_web->error = s + ": " + c.lastError(), nullptr;
    return g_web.get();
}

void webImport(benchmark::State& state, bool maria, bool (*step)(site::WebImport&), int rows) {
    WebSource* web = webSource();
    if (!web) return state.SkipWithError(g_web->error.toUtf8().constData());
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir program;
        app::setProgramFolder(program.path() + "/");
        db::Connection local(QString("bench-import-%1").arg(++g_serial));
        QString error;
        if (!freshLocal(local, maria, program.path(), &error)) return state.SkipWithError(error.toUtf8().constData());
        site::WebImport w{*web->conn, local, web->install.path(), program.path() + "/", {}, nullptr};
        w.version = 20200101;
        if (step == site::importPassRecords && !site::importPersons(w)) return state.SkipWithError("persons");
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (!step(w)) return state.SkipWithError("step failed");
        seconds += t.elapsed() / 1000.0;
    }
    state.counters["records/s"] = rows * state.iterations() / seconds;
}

void BM_MonthChangeSqlite(benchmark::State& s) { monthChange(s, false); }
void BM_MonthChangeMariaDb(benchmark::State& s) { monthChange(s, true); }
void BM_MonthFiguresMariaDb(benchmark::State& s) { monthChange(s, true, 1); }
void BM_MonthChartMariaDb(benchmark::State& s) { monthChange(s, true, 2); }
void BM_ImportPersonsSqlite(benchmark::State& s) { webImport(s, false, site::importPersons, kPersons); }
void BM_ImportPersonsMariaDb(benchmark::State& s) { webImport(s, true, site::importPersons, kPersons); }
void BM_ImportRecordsSqlite(benchmark::State& s) { webImport(s, false, site::importPassRecords, kRecords); }
void BM_ImportRecordsMariaDb(benchmark::State& s) { webImport(s, true, site::importPassRecords, kRecords); }
BENCHMARK(BM_MonthChangeSqlite)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonthChangeMariaDb)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonthFiguresMariaDb)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonthChartMariaDb)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportPersonsSqlite)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportPersonsMariaDb)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportRecordsSqlite)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportRecordsMariaDb)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The photos are re-encoded through Qt's image plugins.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    g_server = benchkit::mariaServer();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& d : g_dash) d.reset();
    g_web.reset();
    benchkit::stopMariaServer();
    return 0;
}
