// Batch grant of 10,000 marked persons to 8 terminals (rows written per
// second: one transaction per terminal), and opening the download queue page
// over 1,000,000 permission rows (page made, query run: mark reset, count and
// the first page), on the embedded engine and on MariaDB.
//
// Run:  QT_QPA_PLATFORM=offscreen build/program/bench_permissions_grant
// MariaDB: with VQ_MARIADB_INFO=<fixture folder>/info the bench uses that
// running server (testing/mariadb-fixture.sh start DIR writes DIR/info);
// without it the bench starts its own server with that script in a temporary
// folder. The MariaDB cases are skipped when no server can be had.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>

#include "base/paths.h"
#include "db/schema.h"
#include "foundation/texts/texts.h"
#include "permissions/TfrmUPDatePerson1.h"
#include "permissions/grant.h"

namespace {

// Times two operations on databases built from scratch: writing permission rows for many persons
// at once, and opening a page over a large permission table. main finds or starts a server first,
// because the MariaDB cases read its address from g_server. Each case then opens its own database,
// fills it outside the timing, runs its rounds, checks the row count and drops the database. The
// server is stopped last, and only if this process started it.
constexpr int kGrantPersons = 10000;
constexpr int kGrantTerminals = 8;
constexpr int kQueuePersons = 10000;
constexpr int kQueueTerminals = 100;   // 1,000,000 rows

// Port 0 means that no port was read, and readInfo then reports no server.
struct Server {
    QString host, user, password;
    int port = 0;
};

// Reads pairs of words split by whitespace, such as "port 3307", so a value cannot contain blanks.
// Pairs with other keys are skipped, their order is free, and the port must be numeric because
// std::stoi throws otherwise.
std::optional<Server> readInfo(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    Server s;
    std::string key, value;
    while (in >> key >> value) {
        if (key == "host") s.host = QString::fromStdString(value);
        else if (key == "port") s.port = std::stoi(value);
        else if (key == "user") s.user = QString::fromStdString(value);
        else if (key == "password") s.password = QString::fromStdString(value);
    }
    if (s.port == 0) return std::nullopt;
    return s;
}

QTemporaryDir* g_dir = nullptr;
bool g_ownServer = false;
std::optional<Server> g_server;
// The reason shown when a case is skipped; open replaces it when a MariaDB step fails.
std::string g_error = "no database";

// A server named by the environment is used as it is and g_ownServer stays false, so stopServer
// leaves it running. If its info cannot be read, g_server stays empty and no other server is
// started.
void startServer() {
    if (const char* info = std::getenv("VQ_MARIADB_INFO")) {
        g_server = readInfo(info);
        return;
    }
    const QString dir = g_dir->path() + "/mariadb";
    const QString cmd = QString("bash '%1' start '%2' >/dev/null 2>&1").arg(VQ_MARIADB_FIXTURE_SCRIPT, dir);
    if (std::system(cmd.toLocal8Bit().constData()) == 0) {
        g_server = readInfo((dir + "/info").toStdString());
        // Set even when the info file could not be read, since the script reported success and the
        // server must still be stopped.
        g_ownServer = true;
    }
}

void stopServer() {
    if (!g_ownServer) return;
    const QString cmd =
        QString("bash '%1' stop '%2' >/dev/null 2>&1").arg(VQ_MARIADB_FIXTURE_SCRIPT, g_dir->path() + "/mariadb");
    [[maybe_unused]] const int rc = std::system(cmd.toLocal8Bit().constData());
}

// Persons (multi-row statements of 500) and terminals in one area.
bool fillPersons(db::Connection& c, int persons, int terminals, bool marked) {
    if (!c.exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('1', '园区', '0')")) return false;
    if (!c.beginTransaction()) return false;
    for (int t = 0; t < terminals; ++t)
        if (!c.exec(QString("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_State, Dev_Port, Dev_Area) VALUES "
                            "('10.8.%1.%2', '闸机%3', '在线', 8090, '园区')").arg(t / 250).arg(t % 250 + 1).arg(t)))
            return false;
    if (!c.exec("INSERT INTO FC_PowerMode (PM_Name, PM_PassNum, PM_PassPeriod, PM_PassMonday, PM_PassTuesday, "
                "PM_PassWednesday, PM_PassThursday, PM_PassFriday, PM_PassSaturday, PM_PassSunday, PM_Start_time, "
                "PM_Expire_time, PM_DevIP) VALUES ('白班', '0', '08:00:00,18:00:00', 1, 1, 1, 1, 1, 0, 0, "
                "'2026-01-01 00:00:01', '2026-12-31 23:59:59', '')"))
        return false;
    // The inner loop makes full blocks of 500, so persons has to be a multiple of 500; 10,000
    // persons take 20 statements.
    for (int start = 0; start < persons; start += 500) {
        QString sql = "INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_PowerMode, "
                      "Per_Check) VALUES ";
        // For i = 7 the row gets code 100007, department 部门7 and the mode 白班; even numbers get an
        // empty mode. A marked person is stored as 1 on MariaDB and -1 on the embedded engine.
        for (int i = start; i < start + 500; ++i)
            sql += QString("%1('%2', '%2', '人员%2', '部门%3', '%4', %5)")
                       .arg(i == start ? "" : ", ", QString::number(100000 + i))
                       .arg(i % 20)
                       .arg(i % 2 ? "白班" : "")
                       .arg(marked ? (c.engine() == db::Engine::MySql ? 1 : -1) : 0);
        if (!c.exec(sql)) return false;
    }
    return c.commit();
}

struct Db {
    std::unique_ptr<db::Connection> conn;
    QString name;
};

// Engine 0 copies the empty template into a folder named by the tag; other values create a new
// MariaDB database. Null means failure. On success the shared spec points to the new database as
// well, so the last one opened is the current one.
std::unique_ptr<db::Connection> open(int engine, const QString& tag) {
    if (engine == 0) {
        const QString pf = g_dir->path() + "/" + tag + "/";
        QDir().mkpath(pf);
        if (!db::ensureEmbeddedTemplate(pf)) return nullptr;
        const QString file = db::embeddedDataFile(pf);
        QFile::copy(db::embeddedTemplateFile(pf), file);
        auto c = std::make_unique<db::Connection>("bench-sqlite-" + tag);
        db::ConnectionSpec s;
        s.file = file;
        if (!c->open(s)) return nullptr;
        db::setSharedSpec(s);
        return c;
    }
    if (!g_server) {
        g_error = "no MariaDB server";
        return nullptr;
    }
    db::ConnectionSpec admin;
    admin.engine = db::Engine::MySql;
    admin.host = g_server->host;
    admin.port = g_server->port;
    admin.user = g_server->user;
    admin.password = g_server->password;
    // The process id keeps runs that use the same server at the same time from colliding.
    const QString name = QString("vqbench_perm_%1_%2").arg(tag).arg(QCoreApplication::applicationPid());
    {
        // This connection names no database, because the one to work in does not exist yet.
        db::Connection a("bench-admin");
        if (!a.open(admin) || !a.exec("CREATE DATABASE " + name + " CHARACTER SET utf8mb4")) {
            g_error = a.lastError().toStdString();
            return nullptr;
        }
    }
    auto c = std::make_unique<db::Connection>("bench-maria-" + tag);
    admin.database = name;
    // The order matters: the tables are created before the two upgrades change them, and the first
    // failure stops the chain.
    if (!c->open(admin) || !db::CreateTablesMySql(*c).ok || !db::UpgradeSchema(*c).ok || !db::UpgradeSchema2(*c).ok) {
        g_error = c->lastError().toStdString();
        return nullptr;
    }
    db::setSharedSpec(admin);
    return c;
}

// VQ_BENCH_KEEP=1 keeps the MariaDB databases for a look at the plans.
void drop(std::unique_ptr<db::Connection>& c) {
    // The statement needs the connection, so it comes before the reset. Embedded files are left to
    // the temporary folder's removal.
    if (c && c->engine() == db::Engine::MySql && !std::getenv("VQ_BENCH_KEEP")) c->exec("DROP DATABASE " + c->spec().database);
    c.reset();
}

const char* label(int engine) { return engine == 0 ? "SQLite" : "MariaDB"; }

// Grants all marked persons to all terminals in each round and accepts only the full 10,000 * 8 =
// 80,000 new rows, so a partial grant cannot pass as a fast one.
void BM_BatchGrant(benchmark::State& state) {
    const int engine = int(state.range(0));
    auto c = open(engine, "grant");
    if (!c || !fillPersons(*c, kGrantPersons, kGrantTerminals, true)) {
        state.SkipWithError(g_error.c_str());
        return;
    }
    std::vector<int> devs;
    // Relies on a fresh database numbering its terminals from 1.
    for (int d = 1; d <= kGrantTerminals; ++d) devs.push_back(d);
    std::int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied outside the timing so that each round inserts the same rows into an empty table.
        c->exec("DELETE FROM FC_Power");
        state.ResumeTiming();
        const perm::GrantOutcome g = perm::RunGrant(*c, 0, devs, {}, QDate(2026, 6, 1));
        if (!g.ok || g.rowsInserted != kGrantPersons * kGrantTerminals) {
            state.SkipWithError(g.error.toStdString().c_str());
            break;
        }
        rows += g.rowsInserted;
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
    state.SetLabel(label(engine));
    drop(c);
}

// The cross join pairs 100 terminals with 10,000 persons in one statement, which gives the
// 1,000,000 rows without sending them from here.
void BM_OpenQueuePage(benchmark::State& state) {
    const int engine = int(state.range(0));
    auto c = open(engine, "queue");
    if (!c || !fillPersons(*c, kQueuePersons, kQueueTerminals, false) ||
        !c->exec("INSERT INTO FC_Power (Dev_AutoId, Per_AutoId, Pow_PersonID, Pow_PowerMode, Pow_PassNum, "
                 "Pow_PassPeriod, Pow_Start_time, Pow_Expire_time, Pow_Check, Pow_Opper, Pow_per_IsOK, Pow_pic_IsOK, "
                 "Pow_ServerIsOK) SELECT D.Dev_AutoId, P.Per_AutoId, P.Per_PersonId, '白班', 0, '08:00:00,18:00:00', "
                 "'2026-01-01 00:00:01', '2026-12-31 23:59:59', 0, 1, 1, 1, 0 FROM FC_device D CROSS JOIN FC_person P")) {
        state.SkipWithError(c ? c->lastError().toStdString().c_str() : g_error.c_str());
        return;
    }
    // Refreshes the planner's statistics after the bulk insert, so the timed queries are not
    // planned on those of an empty table.
    c->exec(c->engine() == db::Engine::MySql ? "ANALYZE TABLE FC_Power" : "ANALYZE");
    int shown = 0;
    for (auto _ : state) {
        // The page lives for one round, so building and destroying it are both timed; the row
        // count has to be read before it goes.
        TfrmUPDatePerson1 page(*c);
        page.RzBmpButton7Click();
        shown = page.model2->rowCount();
    }
    // An empty or short result would make the opening look fast, so it counts as an error.
    if (shown != TfrmUPDatePerson1::kPageSize) state.SkipWithError("first page not full");
    state.SetLabel(label(engine));
    drop(c);
}

// Argument 0 is SQLite and 1 is MariaDB. Wall-clock time is used because the MariaDB server works
// in another process.
BENCHMARK(BM_BatchGrant)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenQueuePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication is built, which picks its platform then; a value already
    // set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication a(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    app::setProgramFolder(dir.path() + "/");
    texts::CurrentScene = 0;
    startServer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Must run while dir still exists, because an own server keeps its files in that folder.
    stopServer();
    return 0;
}
