// The batch person import of 10,000 persons with a 320 x 240 JPEG photo
// each (the export's layout, departments of two levels, positions), into an
// empty database on the embedded engine and on MariaDB: with the one-face
// check (stand-in models) and without it. Reported as persons per second.
//
// Run:  QT_QPA_PLATFORM=offscreen build/program/bench_persons_import
// MariaDB: with VQ_MARIADB_INFO=<fixture folder>/info the bench uses that
// running server (testing/mariadb-fixture.sh start DIR writes DIR/info);
// without it the bench starts its own server with that script in a
// temporary folder. The MariaDB cases are skipped when no server can be had.
#include "benchkit.h"
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "db/connection.h"
#include "facedet/vexafacedet.h"
#include "facemodel.h"
#include "persons/person_csv.h"
#include "persons/person_import.h"

namespace {

constexpr int kPersons = 10000;

QTemporaryDir* g_dir = nullptr;
void* g_faceHandle = nullptr;

QString programFolder() { return g_dir->path() + "/"; }

// A new MariaDB database with the schema; the previous round's is dropped.
std::unique_ptr<db::Connection> emptyMariaDatabase(int round) {
    return benchkit::emptyMariaDatabase(QString("vqbench_import_%1").arg(QCoreApplication::applicationPid()),
                                        "bench-import-maria-" + QString::number(round));
}

// The CSV and the photo folder, written once.
bool prepareInput() {
    static bool done = false;
    if (done) return true;
    const QString pics = programFolder() + "in/PerPic/";
    if (!QDir().mkpath(pics)) return false;
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.fillRect(160, 0, 160, 120, Qt::white);  // the stand-in models' face
    p.end();
    if (!img.save(pics + "template.jpg", "jpeg", 85)) return false;
    QString text;
    QStringList header;
    for (int i = 0; i < 18; ++i) header << "\"t" + QString::number(i) + "\"";
    text += header.join(",") + "\r\n";
    for (int i = 0; i < kPersons; ++i) {
        const QString code = QString::number(200000 + i);
        if (!QFile::copy(pics + "template.jpg", pics + code + ".jpg")) return false;
        const QStringList row{code, "人员" + code, "44011819901023" + QString::number(i % 10000).rightJustified(4, '0'),
                              QString::number(i), QString("总部%1,部门%2").arg(i % 4).arg(i % 20), "职员", "无",
                              "人脸模式", "1", "2099-12-31 23:59:59", "男", "1990-10-23", "15099912345", "汉",
                              "广东省深圳市", "南头关", "PerPic\\" + code + ".jpg", "备注"};
        QStringList cells;
        for (int k = 0; k < 18; ++k) cells << persons::csvCell(persons::csvFields()[k], row[k]);
        text += cells.join(",") + "\r\n";
    }
    QFile f(programFolder() + "in/persons.csv");
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(text.toUtf8());
    done = true;
    return true;
}

std::unique_ptr<db::Connection> emptyDatabase(int round) {
    return benchkit::emptyEmbeddedDatabase(programFolder(), "bench-import-" + QString::number(round));
}

void BM_ImportPersons(benchmark::State& state) {
    const bool check = state.range(0) != 0;
    const bool maria = state.range(1) != 0;
    if (!prepareInput()) return state.SkipWithError("cannot write the input");
    if (check && !g_faceHandle) {
        const QString models = programFolder() + "faceDet";
        facemodel::writeFaceDetModels(models.toStdString());
        if (VexaFaceDetInit(&g_faceHandle, (models + "/").toUtf8().constData(), 1) != 0)
            return state.SkipWithError("no face models");
    }
    int round = 0;
    std::int64_t stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(programFolder() + "PerPic").removeRecursively();
        auto c = maria ? emptyMariaDatabase(round++) : emptyDatabase(round++);
        if (!c) return state.SkipWithError(maria ? "no MariaDB server" : "no database");
        db::setCurrentEngine(c->engine());
        persons::ImportOptions o;
        o.csvPath = programFolder() + "in/persons.csv";
        o.photoFolder = programFolder() + "in/PerPic/";
        o.programFolder = programFolder();
        o.scene = 0;
        o.nowText = "2026-12-31 00:00:00";
        persons::ImportHooks h;
        if (check) {
            void* handle = g_faceHandle;
            h.checkFace = [handle](const QImage& img) { return persons::checkFace(handle, img); };
        }
        std::fflush(stdout);
        state.ResumeTiming();
        const persons::ImportOutcome out = persons::runPersonImport(*c, o, h);
        state.PauseTiming();
        if (out.stored != kPersons) state.SkipWithError("not every person was stored");
        stored += out.stored;
        c->close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(stored);
    state.SetLabel(QString("%1, %2").arg(maria ? "MariaDB" : "SQLite", check ? "with face check" : "without face check")
                       .toStdString());
}
BENCHMARK(BM_ImportPersons)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    benchkit::mariaServer();
    benchmark::RunSpecifiedBenchmarks();
    benchkit::stopMariaServer();
    benchmark::Shutdown();
    if (g_faceHandle) VexaFaceDetUninit(g_faceHandle);
    return 0;
}
