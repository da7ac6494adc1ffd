// Installed pass-record handler; the default one logs.
#include "devices/record_handler.h"

#include "base/log.h"

namespace devices {

namespace {

// Holds the process-wide pass-record handler that the intake thread calls, starting with one that
// writes a day-log line per record and leaves `done` untouched.
class LoggingRecordHandler : public RecordHandler {
public:
    void handleRecords(std::vector<app::TDevImageCB>& batch, bool realtime) override {
        for (const app::TDevImageCB& r : batch)
            app::WriteDayLog(QString(realtime ? "实时记录:" : "脱机记录:") + r.ip + "," + r.record.personId + "," +
                                 r.record.snapTime,
                             "RecordHandler.txt");
    }
};

LoggingRecordHandler g_logging;
RecordHandler* g_handler = &g_logging;

}  // namespace

RecordHandler& recordHandler() { return *g_handler; }
// Takes no ownership: the installer keeps its handler alive for as long as it is installed.
void setRecordHandler(RecordHandler* handler) { g_handler = handler ? handler : &g_logging; }

}  // namespace devices
