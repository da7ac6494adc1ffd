// Fuzz target: a person CSV file through the whole batch import, as the
// operator's file reaches it: decoding, fields, departments, positions,
// photos named by the lines (a scratch photo folder) and the person rows of
// a scratch embedded database.
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/paths.h"
#include "db/connection.h"
#include "db/engine.h"
#include "db/schema.h"
#include "persons/person_import.h"

namespace {

struct World {
    World() {
        char tmpl[] = "/tmp/vq-import-fuzz-XXXXXX";
        folder = QString::fromLocal8Bit(::mkdtemp(tmpl)) + "/";
        // The image decoders' complaints about broken files are expected here.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        app::setProgramFolder(folder);
        if (!db::ensureEmbeddedTemplate(folder) ||
            !QFile::copy(db::embeddedTemplateFile(folder), db::embeddedDataFile(folder)))
            std::abort();
        db::setCurrentEngine(db::Engine::Embedded);
        db::setSharedSpec(db::specForTest("Access", "", "", "", "", "", folder));
        c = db::threadConnection("import-fuzz");
        // A scratch file: no waiting for the disk.
        if (!c || !c->exec("PRAGMA synchronous=OFF")) std::abort();
        QDir().mkpath(folder + "photos");
        // One photo the lines may name.
        QFile jpeg(folder + "photos/1.jpg");
        if (jpeg.open(QIODevice::WriteOnly)) jpeg.write(QByteArray::fromHex("FFD8FFE000104A46494600010100000100010000FFD9"));
        options.csvPath = folder + "input.csv";
        options.photoFolder = folder + "photos";
        options.programFolder = folder;
        options.nowText = "2030-12-31 23:59:59";
        options.goodPhotoText = "good";
        options.badPhotoText = "bad";
        options.uncheckedPhotoText = "unchecked";
        hooks.askContinueWithoutPhotos = [] { return true; };
    }
    ~World() { QDir(folder).removeRecursively(); }
    QString folder;
    db::Connection* c = nullptr;
    persons::ImportOptions options;
    persons::ImportHooks hooks;
    long runs = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    World* w = &world;
    {
        QFile f(w->options.csvPath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    persons::runPersonImport(*w->c, w->options, w->hooks);
    // Keep the scratch registers small over a long run.
    if (++w->runs % 512 == 0) {
        for (const char* t : {"FC_person", "FC_Power", "FC_OrganizationalStructure"})
            w->c->exec(QString("DELETE FROM ") + t);
        QDir(w->folder + "PerPic").removeRecursively();
    }
    return 0;
}
