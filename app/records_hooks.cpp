// Pass-record hub, handler and record queue service of the shell.
#include "app/records_hooks.h"

#include <memory>

#include "attendance/attendance.h"
#include "base/log.h"
#include "db/connection.h"
#include "devices/record_handler.h"
#include "foundation/data/basic_settings.h"
#include "records/pass_intake.h"
#include "records/record_queue.h"

namespace app {
namespace {

// The attendance engine behind the record handler's seam: the person's
// context is looked up again on the intake thread's own connection and the
// pass is merged into the day rows.
class EngineAttendanceSink : public records::AttendanceSink {
public:
    void TimeWorkRecord(const records::AttendanceContext& c) override {
        db::Connection* conn = db::threadConnection("intake");
        if (!conn) return;
        attendance::PassContext context;
        QString error;
        if (!attendance::contextForPass(*conn, c.personId, c.devIp, c.passTime, basicSettings().scene, &context,
                                        &error)) {
            WriteDayLog("考勤人员查询失败:" + c.personId + "," + error, "ErrorCW.txt");
            return;
        }
        attendance::attendanceForPass(*conn, context, c.personId, c.devIp, c.passTime);
    }
};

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
    g_intake = std::make_unique<records::PassIntake>(records::passHub());
    g_intake->setAttendanceSink(std::make_shared<EngineAttendanceSink>());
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
