// Passes per second through the attendance engine: a month of passes of
// 2,000 persons (4 a day: two periods signed in and out) in 20 departments,
// each pass looked up (person, terminal) and merged into the day row, the
// detail row and the department row, in arrival order.
//
// Run:  build/program/bench_attendance [--benchmark_filter=Sqlite]
// The argument is the number of days (30 = a month). MariaDB: as
// bench_db_schema (VQ_MARIADB_INFO=<fixture folder>/info, or a server of its
// own started with testing/mariadb-fixture.sh); skipped without a server.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <fstream>
#include <optional>

#include "attendance/attendance.h"
#include "base/paths.h"
#include "db/connection.h"
#include "db/schema.h"
#include "tools/attendance_replay/replay.h"

namespace {

// The 30 days that the cases below ask for make 30 x 4 x 2,000 = 240,000 passes.
constexpr int kPersons = 2000;
// Person i belongs to department i % 20, so each department holds 100 persons. The schedule rows
// are tied to the persons by the department name alone, so both inserts in fillWorld must spell it
// the same way.
constexpr int kDepartments = 20;

// Port 0 stands for "no port read"; readInfo turns such a record down, so a filled g_server has a
// port other than 0.
struct Server {
    QString host, user, password;
    int port = 0;
};

// Reads pairs of key and value parted by white space, in whatever order they come; unknown keys
// are passed over. A value can't hold a blank, since the rest of it would be taken for the next
// key.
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
    // An info file without a port counts as no server, which makes the MariaDB cases skip instead
    // of trying to connect.
    if (s.port == 0) return std::nullopt;
    return s;
}

// Set only when this run starts a server of its own. stopServer goes by it, so a server named
// through VQ_MARIADB_INFO is left running.
QTemporaryDir* g_ownServerDir = nullptr;
std::optional<Server> g_server;

// The environment variable wins, even when its file can't be read: no server of our own is started
// then. On each failure g_server stays empty and only the SQLite cases measure something.
void startServer() {
    if (const char* info = std::getenv("VQ_MARIADB_INFO")) {
        g_server = readInfo(info);
        return;
    }
    g_ownServerDir = new QTemporaryDir();
    const QString dir = g_ownServerDir->path() + "/mariadb";
    const QString cmd = QString("bash '%1' start '%2' >/dev/null 2>&1").arg(VQ_MARIADB_FIXTURE_SCRIPT, dir);
    // The script has to end with 0 before the info file is read; std::system waits for it, so the
    // file is looked for only after the start has finished.
    if (std::system(cmd.toLocal8Bit().constData()) == 0) g_server = readInfo((dir + "/info").toStdString());
}

// Also runs the script after a failed start, since the folder is set before the start is tried.
// The stop must come before the delete: deleting the QTemporaryDir removes the folder that the
// script is given.
void stopServer() {
    if (!g_ownServerDir) return;
    const QString dir = g_ownServerDir->path() + "/mariadb";
    const QString cmd = QString("bash '%1' stop '%2' >/dev/null 2>&1").arg(VQ_MARIADB_FIXTURE_SCRIPT, dir);
    [[maybe_unused]] const int rc = std::system(cmd.toLocal8Bit().constData());
    delete g_ownServerDir;
    g_ownServerDir = nullptr;
}

// Binds by position: values[0] goes to :v0, values[1] to :v1 and so on, so the statement has to
// number its markers in the order of the list.
bool run(db::Connection& c, const QString& sql, const std::vector<QVariant>& values = {}) {
    db::Query q(c);
    q.setSql(sql);
    for (std::size_t i = 0; i < values.size(); ++i) q.bind(QString("v%1").arg(i), values[i]);
    return q.execSql();
}

// Shift TWO: 08:00-12:00 and 13:00-17:00, windows of 60/30/30/20 and 20/30/30/60 minutes.
bool fillWorld(db::Connection& c, int days) {
    // Every step hangs on `ok`, so the first failure ends the filling and comes back as false. The
    // shift carries each time twice, as text and as minutes since midnight: 13:00 is 13 x 60 =
    // 780.
    bool ok = run(c,
                  "INSERT INTO FC_CheckWork (CW_Name, CW_Abbreviation, CW_Mode, CW_Num, CW_StartTime1, CW_StartTimeInt1, "
                  "CW_StartBeFore1, CW_StartAfter1, CW_EndTime1, CW_EndTimeint1, CW_EndBefore1, CW_EndAfter1, "
                  "CW_StartTime2, CW_StartTimeInt2, CW_StartBeFore2, CW_StartAfter2, CW_EndTime2, CW_EndTimeint2, "
                  "CW_EndBefore2, CW_EndAfter2, CW_AllowlateNum, CW_LeaveEarly, CW_HourNum, CW_DayNum, "
                  "CW_OveTimeNum, CW_ISOpen, CW_ISDirection, CW_IsWork) VALUES ('两班', 'TWO', 1, 1, '08:00:00', 480, "
                  "60, 30, '12:00:00', 720, 30, 20, '13:00:00', 780, 20, 30, '17:00:00', 1020, 30, 60, 5, 5, 8, 1, "
                  "60, 1, 1, 0)") &&
              run(c, "INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_IsCW, Dev_InOut) VALUES ('10.0.0.1', '门', 1, '')");
    // The 2,000 persons and, for 30 days, 600 schedule rows go in as one transaction; committed
    // one by one, each insert would cost SQLite a write to disk of its own.
    ok = ok && c.beginTransaction();
    for (int i = 0; ok && i < kPersons; ++i)
        ok = run(c,
                 "INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1) VALUES (:v0, :v1, :v2, "
                 ":v3)",
                 {QString("P%1").arg(i), QString("C%1").arg(i), QString("员工%1").arg(i),
                  QString("部门%1").arg(i % kDepartments)});
    for (int d = 0; ok && d < days; ++d)
        for (int k = 0; ok && k < kDepartments; ++k) {
            // The day is stored as a number and as text: d = 29 gives 20240330 and "2024-03-30".
            const QDate day = QDate(2024, 3, 1).addDays(d);
            ok = run(c,
                     "INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, WT_PerAuToID, "
                     "WT_TypeNum, WT_IsMark) VALUES (:v0, '', 'TWO', :v1, :v2, :v3, 1, 0)",
                     {QString("部门%1").arg(k), day.toString("yyyyMMdd").toInt(), day.toString("yyyy-MM-dd"), k + 1});
        }
    // InitFC_CheckWork comes last, when the shift row is already committed, and before the first
    // pass is fed.
    return ok && c.commit() && attendance::InitFC_CheckWork(c);
}

// `batch`: passes handed over in batches of that many, as the record intake
// drains its rings (the department rows are recomputed once per batch);
// 0: every pass alone.
void feedMonth(benchmark::State& state, db::Connection& c, int batch) {
    // The value given with Arg() at the registration, 30 in the cases below.
    const int days = static_cast<int>(state.range(0));
    // SkipWithError returns void, so a void function can report the error and leave in one
    // statement. The filling lies before the loop over `state` and isn't timed.
    if (!fillWorld(c, days)) return state.SkipWithError("world not made");
    // Minutes since midnight: 470, 725, 775 and 1025. With the shift of up to 4 minutes below, the
    // noon sign-out falls between 12:01 and 12:09 and the next sign-in between 12:51 and 12:59, so
    // each stays inside its own window (up to 12:20, from 12:40).
    const int passClock[4] = {7 * 60 + 50, 12 * 60 + 5, 12 * 60 + 55, 17 * 60 + 5};
    std::int64_t fed = 0;
    std::unique_ptr<attendance::DepartmentDayBatch> open;
    for (auto _ : state) {
        for (int d = 0; d < days; ++d)
            for (int s = 0; s < 4; ++s)
                for (int i = 0; i < kPersons; ++i) {
                    // Spreads the passes by -4 to +4 minutes, the same way in each run. Person 3
                    // on day 2: (21 + 2) % 9 = 5, less 4 is 1, so the morning pass comes at 471
                    // minutes, 07:51, and at second 3.
                    const int m = passClock[s] + (i * 7 + d) % 9 - 4;
                    const QDateTime t(QDate(2024, 3, 1).addDays(d), QTime(m / 60, m % 60, i % 60));
                    const QString id = QString("P%1").arg(i);
                    attendance::PassContext ctx;
                    // After SkipWithError the loop has to be left at once, hence the return; a
                    // batch still open is closed by its unique_ptr.
                    if (!attendance::contextForPass(c, id, "10.0.0.1", t, 2, &ctx)) {
                        state.SkipWithError("look-up failed");
                        return;
                    }
                    // Opened only when a pass is about to be merged, so no batch is ever empty. It
                    // must exist before attendanceForPass is called, and with batch 0 it is never
                    // made.
                    if (batch > 0 && !open) open = std::make_unique<attendance::DepartmentDayBatch>(c);
                    attendance::attendanceForPass(c, ctx, id, "10.0.0.1", t);
                    // Destroying the batch object ends the batch, here after pass 64, 128 and so
                    // on. With batch 0 the divisor is 1 to avoid a division by zero, and the reset
                    // does nothing.
                    if (++fed % (batch > 0 ? batch : 1) == 0) open.reset();
                }
        // Closes a batch that was only partly filled, inside the timed loop so that its work
        // counts too. With batches of 64 nothing is left here: a day's 8,000 passes make exactly
        // 125 of them.
        open.reset();
    }
    // kIsRate makes the library divide the total by the measured time; the plain counter beside it
    // shows how many passes that was.
    state.counters["passes/s"] = benchmark::Counter(static_cast<double>(fed), benchmark::Counter::kIsRate);
    state.counters["passes"] = static_cast<double>(fed);
}

// Each case gets a new folder and data file, so the batched run doesn't start from the rows of the
// other. `dir` is declared before the connection and so outlives it: the file is closed before the
// folder is removed.
void engineSqlite(benchmark::State& state, int batch) {
    QTemporaryDir dir;
    app::setProgramFolder(dir.path() + "/");
    const QString file = dir.path() + "/DravikData.db";
    QString error;
    if (!attendance_replay::initDataFile(file, &error)) return state.SkipWithError(error.toUtf8().constData());
    db::Connection c("bench-attendance-sqlite");
    db::ConnectionSpec s;
    s.file = file;
    if (!c.open(s)) return state.SkipWithError("data file not opened");
    feedMonth(state, c, batch);
}
void BM_EngineMonthSqlite(benchmark::State& state) { engineSqlite(state, 0); }
void BM_EngineMonthSqliteBatched(benchmark::State& state) { engineSqlite(state, 64); }
// One iteration, because the world is filled once for each case and a second round would feed the
// same passes into day rows that already hold them.
BENCHMARK(BM_EngineMonthSqlite)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_EngineMonthSqliteBatched)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);

// Creates a database for the case, fills and measures it, and drops it again, using three
// connections one after the other.
void engineMariaDb(benchmark::State& state, int batch) {
    if (!g_server) return state.SkipWithError("no MariaDB server");
    QTemporaryDir dir;
    app::setProgramFolder(dir.path() + "/");
    db::ConnectionSpec s;
    s.engine = db::Engine::MySql;
    s.host = g_server->host;
    s.port = g_server->port;
    s.user = g_server->user;
    s.password = g_server->password;
    // The process id keeps two runs on the same server apart. Both MariaDB cases of one run share
    // the name, which works because each drops its database at the end.
    const QString name = QString("vqbench_att_%1").arg(QCoreApplication::applicationPid());
    {
        // Connects without naming a database, as the one wanted doesn't exist yet. The block
        // closes this connection before the next one opens.
        db::Connection admin("bench-attendance-admin");
        if (!admin.open(s) || !admin.exec("CREATE DATABASE " + name + " CHARACTER SET utf8mb4"))
            return state.SkipWithError("database not made");
    }
    {
        s.database = name;
        db::Connection c("bench-attendance-maria");
        // The schema steps build on each other and stop at the first that fails. A failure goes
        // through if/else rather than a return, so that the DROP below is still reached.
        if (!c.open(s) || !db::CreateTablesMySql(c).ok || !db::UpgradeSchema(c).ok || !db::UpgradeSchema2(c).ok)
            state.SkipWithError("schema not made");
        else
            feedMonth(state, c, batch);
    }
    // Cleared so that the last connection doesn't select the database it is about to drop; the
    // working connection was closed with its block.
    s.database.clear();
    db::Connection admin("bench-attendance-admin2");
    if (admin.open(s)) admin.exec("DROP DATABASE IF EXISTS " + name);
}
void BM_EngineMonthMariaDb(benchmark::State& state) { engineMariaDb(state, 0); }
void BM_EngineMonthMariaDbBatched(benchmark::State& state) { engineMariaDb(state, 64); }
BENCHMARK(BM_EngineMonthMariaDb)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_EngineMonthMariaDbBatched)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// The Qt application object must exist before a database is opened, since Qt loads its SQL drivers
// as plugins. Initialize takes the library's own flags out of argv, so what is left is a mistake,
// and it ends the program before a server is started.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    startServer();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopServer();
    return 0;
}
