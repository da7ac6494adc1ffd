// The person page on a register of 50,000 persons in 20 departments:
// opening the page with a click on the tree's root (count, page counter,
// first page), and one page step (page query and grid model), on the
// embedded engine and on MariaDB; and the one-face check of one photo.
//
// Run:  QT_QPA_PLATFORM=offscreen build/program/bench_persons
// MariaDB: with VQ_MARIADB_INFO=<fixture folder>/info the bench uses that
// running server (testing/mariadb-fixture.sh start DIR writes DIR/info);
// without it the bench starts its own server with that script in a
// temporary folder. The MariaDB cases are skipped when no server can be had.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>

#include "base/paths.h"
#include "db/schema.h"
#include "facedet/vexafacedet.h"
#include "facemodel.h"
#include "foundation/texts/texts.h"
#include "persons/TfrmPerson1.h"
#include "persons/person_model.h"
#include "persons/photo.h"

namespace {

// Must stay a multiple of 500, because fill writes whole blocks of 500 rows, and a multiple of 10,
// so that the last page of 10 is full. BM_OpenPage also compares the page's count with it.
constexpr int kPersons = 50000;
constexpr int kDepartments = 20;

struct Server {
    QString host, user, password;
    // 0 means no port was read; readInfo then reports no server at all.
    int port = 0;
};

// Reads pairs of key and value split at white space, in any order, so a value cannot hold a blank.
// Unknown keys are skipped; without a port the result is empty.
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

// Holds the SQLite file, the models and the bench's own server data, so it has to outlive all of
// them; main deletes it last.
QTemporaryDir* g_dir = nullptr;
bool g_ownServer = false;
std::optional<Server> g_server;
// Built by the first case that needs them and then kept: the benchmark library may call a case
// function several times, and refilling 50,000 rows each time would take far longer than the
// measurement.
std::unique_ptr<db::Connection> g_sqlite, g_maria;
std::string g_error = "no database";

// A set VQ_MARIADB_INFO is final: if its file cannot be read, g_server stays empty and no server
// is started in its place.
void startServer() {
    if (const char* info = std::getenv("VQ_MARIADB_INFO")) {
        g_server = readInfo(info);
        return;
    }
    const QString dir = g_dir->path() + "/mariadb";
    const QString cmd = QString("bash '%1' start '%2' >/dev/null 2>&1").arg(VQ_MARIADB_FIXTURE_SCRIPT, dir);
    if (std::system(cmd.toLocal8Bit().constData()) == 0) {
        g_server = readInfo((dir + "/info").toStdString());
        g_ownServer = true;
    }
}

// Acts only on a server that startServer started, so one named by VQ_MARIADB_INFO keeps running.
void stopServer() {
    if (!g_ownServer) return;
    const QString cmd =
        QString("bash '%1' stop '%2' >/dev/null 2>&1").arg(VQ_MARIADB_FIXTURE_SCRIPT, g_dir->path() + "/mariadb");
    [[maybe_unused]] const int rc = std::system(cmd.toLocal8Bit().constData());
}

// Wraps at 20 and pads to two digits: 5 gives 部门05, 37 gives 部门17. Both the department rows and
// the persons take their names from here, so they match.
QString department(int i) { return QString("部门%1").arg(i % kDepartments, 2, 10, QChar('0')); }

// Departments and persons, inserted in multi-row statements of 500.
bool fill(db::Connection& c) {
    for (int d = 0; d < kDepartments; ++d) {
        db::Query q(c);
        q.setSql("INSERT INTO FC_OrganizationalStructure (OS_AreaType, OS_Address1, OS_Lev, OS_UpperID, OS_Mark) "
                 "VALUES ('2', :n, 1, -1, 1)");
        q.bind("n", department(d));
        if (!q.execSql()) return false;
    }
    // One transaction spans all 100 insert statements, which saves a commit for each of them.
    if (!c.beginTransaction()) return false;
    for (int start = 0; start < kPersons; start += 500) {
        QString sql = "INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_Address2, "
                      "Per_ID, Per_IdNum, Per_InOutModeInt, Per_InOutMode, Per_PathPic1, Per_Check) VALUES ";
        for (int i = start; i < start + 500; ++i) {
            // Codes run from 100000 to 149999, all six digits long, so their text order is also
            // their number order.
            const QString code = QString::number(100000 + i);
            // The first arg call fills %1 to %3 together, the next two fill %4 and %5. For i =
            // 12345 the code is 112345, the department 部门05, Per_ID ends in 2345 and Per_IdNum is
            // 12345. Per_ID repeats after 10,000 persons, Per_IdNum does not.
            sql += QString("%1('%2', '%2', '人员%2', '%3', '职员', '44011819901023%4', '%5', 3, '人脸或刷卡模式', "
                           "'PerPic/%2.jpg', 0)")
                       .arg(i == start ? "" : ", ", code, department(i))
                       .arg(i % 10000, 4, 10, QChar('0'))
                       .arg(i);
        }
        if (!c.exec(sql)) return false;
    }
    if (!c.commit()) return false;
    // VQ_BENCH_PERSON_INDEX=1: with an index in page order, for comparison.
    if (std::getenv("VQ_BENCH_PERSON_INDEX"))
        return c.exec("CREATE INDEX ix_person_page ON FC_person (Per_Address1, Per_PersonCode, Per_AutoId)");
    return true;
}

db::Connection* sqlite() {
    if (g_sqlite) return g_sqlite.get();
    const QString pf = g_dir->path() + "/";
    if (!db::ensureEmbeddedTemplate(pf)) return nullptr;
    const QString file = db::embeddedDataFile(pf);
    QFile::copy(db::embeddedTemplateFile(pf), file);
    auto c = std::make_unique<db::Connection>("bench-sqlite");
    db::ConnectionSpec s;
    s.file = file;
    if (!c->open(s) || !fill(*c)) return nullptr;
    // Stored only once filled, so a half-filled register is never handed to a case.
    g_sqlite = std::move(c);
    return g_sqlite.get();
}

db::Connection* maria() {
    if (g_maria) return g_maria.get();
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
    // The process id keeps runs that share one server out of each other's database.
    const QString name = QString("vqbench_persons_%1").arg(QCoreApplication::applicationPid());
    {
        // Opened without a database name, since the database does not exist yet; the second
        // connection then names it.
        db::Connection a("bench-admin");
        if (!a.open(admin) || !a.exec("CREATE DATABASE " + name + " CHARACTER SET utf8mb4")) {
            g_error = a.lastError().toStdString();
            return nullptr;
        }
    }
    auto c = std::make_unique<db::Connection>("bench-maria");
    admin.database = name;
    // The order matters: tables first, then the schema upgrade, then the rows; the first failure
    // stops the chain.
    if (!c->open(admin) || !db::CreateTablesMySql(*c).ok || !db::UpgradeSchema(*c).ok || !fill(*c)) {
        g_error = c->lastError().toStdString();
        return nullptr;
    }
    g_maria = std::move(c);
    return g_maria.get();
}

void dropMaria() {
    if (!g_maria) return;
    g_maria->exec("DROP DATABASE " + g_maria->spec().database);
    g_maria.reset();
}

db::Connection* connectionFor(int engine) { return engine == 0 ? sqlite() : maria(); }

// A new page, its opening, and the click on the root: count, counter, page 1.
void BM_OpenPage(benchmark::State& state) {
    db::Connection* c = connectionFor(int(state.range(0)));
    if (!c) return state.SkipWithError(g_error.c_str());
    // Set for each case, since the case before may have run on the other engine.
    db::setCurrentEngine(c->engine());
    for (auto _ : state) {
        // Built inside the loop, so making and destroying the page are part of the time.
        TfrmPerson1 page(*c);
        // Called by hand, as no event loop runs here to fire a timer; the click below is called
        // directly too.
        page.Timer_InitFormTimer();
        page.TreeView1->setCurrentItem(page.TreeView1->topLevelItem(0));
        page.TreeView1Click();
        if (page.pageCount().count != kPersons) state.SkipWithError("wrong count");
    }
    state.SetLabel(c->engine() == db::Engine::MySql ? "MariaDB" : "SQLite");
}
BENCHMARK(BM_OpenPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One page step at 10 a page: first, middle and last pages in turn.
void BM_PageStep(benchmark::State& state) {
    db::Connection* c = connectionFor(int(state.range(0)));
    if (!c) return state.SkipWithError(g_error.c_str());
    db::setCurrentEngine(c->engine());
    TfrmPerson1 page(*c);
    page.Timer_InitFormTimer();
    page.TreeView1->setCurrentItem(page.TreeView1->topLevelItem(0));
    page.TreeView1Click();
    const int pages = page.pageCount().pages;
    // Zero-based page indexes. With 5,000 pages they are 0, 2500, 4999, 1 and 1666, so each step
    // lands on a different page from the one before.
    const int steps[] = {0, pages / 2, pages - 1, 1, pages / 3};
    int n = 0;
    for (auto _ : state) {
        page.RzCbox_PageTNum->setCurrentIndex(steps[n++ % 5]);
        page.RzCbox_PageTNumChange();
        if (page.model->rowCount() != 10) state.SkipWithError("short page");
    }
    state.SetLabel(c->engine() == db::Engine::MySql ? "MariaDB" : "SQLite");
}
BENCHMARK(BM_PageStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The one-face check of a photo of the given width (4:3), stand-in models.
void BM_FaceCheck(benchmark::State& state) {
    // Kept across calls, so the models are written and loaded once, outside the timed loop, for
    // both widths.
    static void* handle = nullptr;
    if (!handle) {
        const QString models = g_dir->path() + "/faceDet";
        facemodel::writeFaceDetModels(models.toStdString());
        if (VexaFaceDetInit(&handle, (models + "/").toUtf8().constData(), 1) != 0) return state.SkipWithError("no models");
    }
    const int w = int(state.range(0)), h = w * 3 / 4;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    // Paints the top right quarter white: at 640 x 480 that is x from 320 and y below 240. The
    // loop expects exactly one face from this picture.
    p.fillRect(w / 2, 0, w / 2, h / 2, Qt::white);
    p.end();
    std::fflush(stdout);
    for (auto _ : state) {
        const persons::FaceCheck r = persons::checkFace(handle, img);
        if (r.status != persons::FaceCheck::OneFace) state.SkipWithError("face not found");
    }
}
BENCHMARK(BM_FaceCheck)->Arg(640)->Arg(1920)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The last 0 keeps a platform the caller has set. It has to come before QApplication, which
    // reads the variable when it is built.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Leaves before the folder and the server exist, so there is nothing to clean up.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    g_dir = new QTemporaryDir();
    app::setProgramFolder(g_dir->path() + "/");
    texts::CurrentLanguage = 0;
    texts::CurrentScene = 0;
    texts::LoadPublicTexts();
    startServer();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Teardown order: the SQLite connection closes before its folder goes, the database is dropped
    // while the server still runs, and the server stops before its data folder is deleted.
    g_sqlite.reset();
    dropMaria();
    stopServer();
    delete g_dir;
    return 0;
}
