// Fuzz target: one received frame (header and body from the input) through
// the visitor server thread's message handler: identity messages write their
// pictures to a scratch folder and their rows to a scratch embedded database;
// replies find no connection.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/paths.h"
#include "db/connection.h"
#include "db/engine.h"
#include "db/schema.h"
#include "visitors/visitor_intake.h"
#include "visitors/visitor_server.h"
#include "boards/vxkt_frame.h"

namespace {
struct World {
    World() {
        char tmpl[] = "/tmp/vq-visitor-fuzz-XXXXXX";
        folder = QString::fromLocal8Bit(::mkdtemp(tmpl)) + "/";
        app::setProgramFolder(folder);
        if (db::ensureEmbeddedTemplate(folder) &&
            QFile::copy(db::embeddedTemplateFile(folder), db::embeddedDataFile(folder)))
            db::setSharedSpec(db::specForTest("Access", "", "", "", "", "", folder));
        server = std::make_unique<app::VisitorIntakeServer>(ring, [](const std::string&) { return true; });
        thread = std::make_unique<app::ThreadVisitorServer>(ring, *server, folder + "imageface/");
    }
    ~World() { QDir(folder).removeRecursively(); }
    QString folder;
    app::VisitorRing ring;
    std::unique_ptr<app::VisitorIntakeServer> server;
    std::unique_ptr<app::ThreadVisitorServer> thread;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    const std::string frame(reinterpret_cast<const char*>(data), size);
    app::TDataStr e{app::toHexText(frame), "127.0.0.1", 1, {}};
    world.thread->handle(e, QDateTime(QDate(2026, 12, 31), QTime(10, 0, 0)));
    return 0;
}
