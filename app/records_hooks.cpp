// Pass-record hub, handler and record queue service of the shell.
#include "app/records_hooks.h"

#include <memory>

#include "devices/record_handler.h"
#include "records/pass_intake.h"
#include "records/record_queue.h"

namespace app {
namespace {

std::unique_ptr<records::PassIntake> g_intake;
std::unique_ptr<records::RecordQueueService> g_queue;

}  // namespace

void createPassHub(QObject* owner) {
    if (records::passHub()) return;
    auto* hub = new records::PassHub(owner);
    QObject::connect(hub, &QObject::destroyed, [] { records::setPassHub(nullptr); });
    records::setPassHub(hub);
}

void startPassRecords(QObject* owner) {
    createPassHub(owner);
    if (g_intake) return;
    // Attendance goes to the logging sink until the engine is connected
    // (records::PassIntake::setAttendanceSink).
    g_intake = std::make_unique<records::PassIntake>(records::passHub());
    devices::setRecordHandler(g_intake.get());
    g_queue = std::make_unique<records::RecordQueueService>(records::passHub());
    g_queue->start();
}

void stopPassRecords() {
    devices::setRecordHandler(nullptr);
    g_queue.reset();
    g_intake.reset();
}

}  // namespace app
