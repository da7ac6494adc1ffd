// Pass-record hub, handler and record queue service of the shell.
#include "app/records_hooks.h"

#include <memory>
#include <optional>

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
// pass is merged into the day rows. The handler has logged the pass's
// "开始考勤" line already.
class EngineAttendanceSink : public records::AttendanceSink {
public:
    void TimeWorkRecord(const records::AttendanceContext& c) override {
        db::Connection* conn = db::threadConnection("ThreadDevImageCB");
        if (!conn) return;
        attendance::PassContext context;
        QString error;
        if (!attendance::contextForPass(*conn, c.personId, c.devIp, c.passTime, basicSettings().scene, &context,
                                        &error, c.snapPath)) {
            WriteDayLog("考勤人员查询失败:" + c.personId + "," + error, "ErrorCW.txt");
            return;
        }
        if (context.Per_AutoID < 0) {  // gone since the handler found it
            WriteDayLog("personId：" + c.personId + "未在数据库中", "CheckWorkdata.txt");
            return;
        }
        attendance::TimeWorkRecord(*conn, context, c.personId, context.WR_Address1, c.passTime);
    }
};

// The seam's batch hook: every batch the intake thread drained reaches the
// engine as one unit, so that each department day its passes touched is
// recomputed once, when the batch is done (the same rows as pass by pass).
class BatchedRecordHandler : public devices::RecordHandler {
public:
    explicit BatchedRecordHandler(devices::RecordHandler& inner) : inner_(inner) {}
    void handleRecords(std::vector<app::TDevImageCB>& batch, bool realtime) override {
        std::optional<attendance::DepartmentDayBatch> unit;
        if (!batch.empty())
            if (db::Connection* c = db::threadConnection("ThreadDevImageCB")) unit.emplace(*c);
        inner_.handleRecords(batch, realtime);
    }

private:
    devices::RecordHandler& inner_;
};

std::unique_ptr<records::PassIntake> g_intake;
std::unique_ptr<BatchedRecordHandler> g_handler;  // wraps g_intake
std::unique_ptr<records::RecordQueueService> g_queue;

}  // namespace

void createPassHub(QObject* owner) {
    if (records::passHub()) return;
    auto* hub = new records::PassHub(owner);
    QObject::connect(hub, &QObject::destroyed, [] { records::setPassHub(nullptr); });
    records::setPassHub(hub);
}

namespace {
void installHandler(records::PassHub* hub) {
    g_intake = std::make_unique<records::PassIntake>(hub);
    g_intake->setAttendanceSink(std::make_shared<EngineAttendanceSink>());
    g_handler = std::make_unique<BatchedRecordHandler>(*g_intake);
    devices::setRecordHandler(g_handler.get());
}
}  // namespace

void startPassRecords(QObject* owner) {
    createPassHub(owner);
    if (g_intake) return;
    installHandler(records::passHub());
    g_queue = std::make_unique<records::RecordQueueService>(records::passHub());
    g_queue->start();
}

void installPassHandler() {
    if (!g_intake) installHandler(nullptr);
}

void stopPassRecords() {
    devices::setRecordHandler(nullptr);
    g_queue.reset();
    g_handler.reset();
    g_intake.reset();
}

}  // namespace app
