// The worker import of 10,000 workers (the export's layout and order, 10
// units of 10 teams, five work types) into an empty database on SQLite and MariaDB:
// without photos, and with a 320 x 240 JPEG photo each and the one-face
// check (stand-in models), with the progress hook counting; then the export
// of the 10,000 with their photos. Reported as workers per second.
// Goals: 10,000 without photos within 10 s on both engines; with photos and
// the face check no slower per line than bench_persons_import; the export
// with photos within 20 s.
//
// Run:  QT_QPA_PLATFORM=offscreen build/program/bench_site_workers
// MariaDB: VQ_MARIADB_INFO=<fixture folder>/info, or a server of its own
// started with testing/mariadb-fixture.sh; those cases are skipped without one.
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
#include <memory>

#include "base/paths.h"
#include "db/connection.h"
#include "facedet/vexafacedet.h"
#include "facemodel.h"
#include "persons/photo.h"
#include "site/worker_csv.h"
#include "site/worker_import.h"

namespace {

constexpr int kWorkers = 10000;

QTemporaryDir* g_dir = nullptr;
void* g_faceHandle = nullptr;

QString programFolder() { return g_dir->path() + "/"; }

std::unique_ptr<db::Connection> emptyDatabase(bool maria, int round) {
    const QString conn = "bench-workers-" + QString::number(round);
    return maria ? benchkit::emptyMariaDatabase(
                       QString("vqbench_workers_%1").arg(QCoreApplication::applicationPid()), conn)
                 : benchkit::emptyEmbeddedDatabase(programFolder(), conn);
}

// in/plain.csv (no photo column filled), in/photos.csv and in/Pic/ with a
// photo per worker, written once.
bool prepareInput() {
    static bool done = false;
    if (done) return true;
    const QString in = programFolder() + "in/";
    if (!QDir().mkpath(in + "Pic")) return false;
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.fillRect(160, 0, 160, 120, Qt::white);  // the stand-in models' face
    p.end();
    if (!img.save(in + "template.jpg", "jpeg", 85)) return false;
    std::vector<site::Worker> plain, photos;
    static const char* const kWorkTypes[] = {"木工", "钢筋工", "电工", "焊工", "架子工"};
    for (int i = 0; i < kWorkers; ++i) {
        site::Worker w;
        w.name = QString::fromUtf8("工人") + QString::number(i);
        // In the export's order: by unit and team, a work type per 20 lines.
        w.unit = QString::fromUtf8("参建单位") + QString::number(i / 1000);
        w.team = QString::fromUtf8("班组") + QString::number(i / 100);
        w.isTeam = QString::fromUtf8(i % 50 == 0 ? "是" : "否");
        w.type = QString::fromUtf8("建筑工人");
        w.workType = QString::fromUtf8(kWorkTypes[(i / 20) % 5]);
        w.idNum = "110101199001" + QString::number(i).rightJustified(6, '0');
        w.phone = "13800000000";
        w.inDate = "2026-12-01";
        w.education = QString::fromUtf8("高中");
        w.political = QString::fromUtf8("群众");
        w.ethnic = QString::fromUtf8("汉");
        w.birthday = "1990-01-01";
        w.address = QString::fromUtf8("广东省深圳市南山区, 1号");
        w.authority = QString::fromUtf8("深圳市公安局");
        w.expiredate = "2013.02.17-2033.02.17";
        plain.push_back(w);
        w.facePath = "Pic\\" + QString::number(i) + ".jpg";
        if (!QFile::copy(in + "template.jpg", in + "Pic/" + QString::number(i) + ".jpg")) return false;
        photos.push_back(w);
    }
    const QStringList header = site::workerCsvHeader(QStringList(20, "t"));
    if (!site::writeWorkerCsv(in + "plain.csv", header, plain) || !site::writeWorkerCsv(in + "photos.csv", header, photos))
        return false;
    done = true;
    return true;
}

bool faceModels() {
    if (g_faceHandle) return true;
    const QString models = programFolder() + "faceDet";
    facemodel::writeFaceDetModels(models.toStdString());
    return VexaFaceDetInit(&g_faceHandle, (models + "/").toUtf8().constData(), 1) == 0;
}

persons::ImportOutcome importInto(db::Connection& c, bool photos, bool check, int* progressCalls) {
    site::WorkerImportOptions o;
    o.csvPath = programFolder() + (photos ? "in/photos.csv" : "in/plain.csv");
    o.photoFolder = programFolder() + "in/";
    o.programFolder = programFolder();
    o.now = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
    persons::ImportHooks h;
    h.progress = [progressCalls](int) { ++*progressCalls; };
    if (check) {
        void* handle = g_faceHandle;
        h.checkFace = [handle](const QImage& img) { return persons::checkFace(handle, img); };
    }
    return site::runWorkerImport(c, o, h);
}

void BM_ImportWorkers(benchmark::State& state) {
    const bool photos = state.range(0) != 0;
    const bool maria = state.range(1) != 0;
    if (!prepareInput()) return state.SkipWithError("cannot write the input");
    if (photos && !faceModels()) return state.SkipWithError("no face models");
    int round = 0;
    std::int64_t stored = 0;
    int progressCalls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(programFolder() + "PerPic").removeRecursively();
        auto c = emptyDatabase(maria, round++);
        if (!c) return state.SkipWithError(maria ? "no MariaDB server" : "no database");
        db::setCurrentEngine(c->engine());
        std::fflush(stdout);
        state.ResumeTiming();
        const persons::ImportOutcome out = importInto(*c, photos, photos, &progressCalls);
        state.PauseTiming();
        if (out.stored != kWorkers || !out.issues.empty()) state.SkipWithError("not every worker was stored whole");
        stored += out.stored;
        c->close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(stored);
    state.counters["progress_calls"] = benchmark::Counter(progressCalls, benchmark::Counter::kAvgIterations);
    state.SetLabel(QString("%1, %2").arg(maria ? "MariaDB" : "SQLite", photos ? "photos and face check" : "no photos")
                       .toStdString());
}
BENCHMARK(BM_ImportWorkers)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();

// The 10,000 imported with photos, all marked, read and written with their photos.
void BM_ExportWorkersWithPhotos(benchmark::State& state) {
    const bool maria = state.range(0) != 0;
    if (!prepareInput()) return state.SkipWithError("cannot write the input");
    QDir(programFolder() + "PerPic").removeRecursively();
    auto c = emptyDatabase(maria, 100);
    if (!c) return state.SkipWithError(maria ? "no MariaDB server" : "no database");
    db::setCurrentEngine(c->engine());
    int calls = 0;
    if (importInto(*c, true, false, &calls).stored != kWorkers) return state.SkipWithError("import failed");
    if (!c->exec("UPDATE FC_WorkerInfo SET WI_Select = " + db::flagValue(c->engine(), true).toString()))
        return state.SkipWithError("marks not set");
    const QStringList header = site::workerCsvHeader(QStringList(20, "t"));
    std::int64_t written = 0;
    int progressCalls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = programFolder() + "out";
        QDir(out).removeRecursively();
        state.ResumeTiming();
        std::vector<site::Worker> rows;
        QString error;
        if (!site::markedWorkers(*c, {}, &rows, &error)) return state.SkipWithError(error.toStdString().c_str());
        const QString csv = site::exportWorkersWithPhotos(out, programFolder(), QDate(2027, 1, 1), header, rows,
                                                          &error, [&](int) { ++progressCalls; });
        if (csv.isEmpty() || rows.size() != size_t(kWorkers) || !QFile::exists(out + "/" + rows.back().facePath))
            return state.SkipWithError("export incomplete");
        written += qint64(rows.size());
    }
    c->close();
    state.SetItemsProcessed(written);
    state.counters["progress_calls"] = benchmark::Counter(progressCalls, benchmark::Counter::kAvgIterations);
    state.SetLabel(maria ? "MariaDB" : "SQLite");
}
BENCHMARK(BM_ExportWorkersWithPhotos)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    app::setProgramFolder(dir.path() + "/");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchkit::stopMariaServer();
    benchmark::Shutdown();
    if (g_faceHandle) VexaFaceDetUninit(g_faceHandle);
    return 0;
}
