// Fuzz target: one pushed pass record through the intake, as a terminal's
// push reaches it: the input's first 1792 bytes are the record as the device
// library delivers it (its pointer fields replaced), the rest is the snapshot.
// The library's callback copies it into the ring; the intake stores it in a
// scratch embedded database and picture folder.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <Devlinka.h>

#include "base/inifile.h"
#include "base/paths.h"
#include "db/connection.h"
#include "db/engine.h"
#include "db/schema.h"
#include "devices/intake.h"
#include "devices/terminal_table.h"
#include "records/pass_intake.h"

namespace {

constexpr int kHandle = 7;
constexpr const char* kTerminal = "127.0.0.20";

struct World {
    World() {
        char tmpl[] = "/tmp/vq-pass-fuzz-XXXXXX";
        folder = QString::fromLocal8Bit(::mkdtemp(tmpl)) + "/";
        // The image decoders' complaints about broken files are expected here.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        app::setProgramFolder(folder);
        QDir().mkpath(folder + "iniconfig");
        ini::writeString(app::settingsPath().toStdString(), "Basic", "LogFileMaxMB", "8");
        if (!db::ensureEmbeddedTemplate(folder) ||
            !QFile::copy(db::embeddedTemplateFile(folder), db::embeddedDataFile(folder)))
            std::abort();
        db::setCurrentEngine(db::Engine::Embedded);
        db::setSharedSpec(db::specForTest("Access", "", "", "", "", "", folder));
        c = db::threadConnection("pass-fuzz");
        if (!c || !c->exec("PRAGMA synchronous=OFF") || !c->exec("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_InOut, Dev_State, Dev_IsCW) "
                           "VALUES ('127.0.0.20', '门1', '一号楼', '入口', '离线', 1)") ||
            !c->exec("INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name) VALUES ('P1', 'C1', '张三')"))
            std::abort();
        app::terminalTable().upsert(kTerminal, [](app::TDevInfo_FirstMain& e) {
            e.AutoId = 1;
            e.DevName = QString::fromUtf8("门1");
            e.DevArea = QString::fromUtf8("一号楼");
            e.DevInOut = QString::fromUtf8("入口");
            e.IsCW = 1;
            e.LoginHandle = kHandle;
        });
    }
    ~World() { QDir(folder).removeRecursively(); }
    QString folder;
    db::Connection* c = nullptr;
    records::PassIntake intake;
    long runs = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    World* w = &world;
    T_RecordPushInfo r;
    std::memset(&r, 0, sizeof r);
    std::memcpy(&r, data, std::min(size, sizeof r));
    // What the library guarantees: the buffers it hands over are its own, as
    // long as it says.
    const std::size_t rest = size > sizeof r ? size - sizeof r : 0;
    std::vector<std::uint8_t> snapshot(data + size - rest, data + size);
    r.ptImageBuff = snapshot.empty() ? nullptr : snapshot.data();
    r.snapLen = static_cast<std::uint32_t>(snapshot.size());
    r.ptRegImageBuff = nullptr;
    r.regImageLen = 0;
    r.tIDCardInfo.ptImageBuff = nullptr;
    r.tIDCardInfo.photoLen = 0;
    app::PushedRecordCallback(kHandle, &r);
    std::vector<app::TDevImageCB> batch;
    while (auto e = app::pushedRecordRing().pop()) batch.push_back(std::move(*e));
    w->intake.handleRecords(batch, false);
    // Keep the scratch database and folders small over a long run.
    if (++w->runs % 4096 == 0) {
        w->c->exec("DELETE FROM FC_InOut");
        QDir(w->folder + "SaveFacePic").removeRecursively();
        QDir(w->folder + "image").removeRecursively();
    }
    return 0;
}
