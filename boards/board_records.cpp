// The pass-record ring of the display boards.
#include "boards/board_records.h"

#include <atomic>

#include "base/log.h"

namespace app {
namespace {
std::atomic<bool> g_readerRunning{false};
// A writer waits this long for room in a full ring that is being read.
constexpr std::chrono::milliseconds kRingWait{2000};
}  // namespace

Ring<TDevSendTvRecord, 100>& boardRecordRing() {
    static Ring<TDevSendTvRecord, 100> r;
    return r;
}

void setBoardRecordReaderRunning(bool running) { g_readerRunning = running; }

void QueueBoardRecord(const QString& name, const QString& workType, const QString& snapTime,
                      const QString& direction, const QString& snapPath, const QString& ip) {
    const auto wait = g_readerRunning.load() ? kRingWait : std::chrono::milliseconds(0);
    if (!boardRecordRing().push(TDevSendTvRecord{ip, name, workType, snapTime, direction, snapPath}, wait))
        WriteLogFile("看板记录队列已满 [" + ip + "] " + name, "SDKAccept.txt");
}

}  // namespace app
