// The pass-record ring of the display boards: the record handler puts each
// pass of a known worker (construction-site scene) in; the board service's
// push thread takes them out. The ring lives as long as the program, so
// passes waiting in it outlast a stop and start of the service.
#pragma once

#include <QString>

#include "base/ring.h"

namespace app {

struct TDevSendTvRecord {
    QString ip;         // terminal that took the pass
    QString name;       // person name
    QString workType;   // the worker's work type
    QString snapTime;   // pass time text ("yyyy-mm-dd hh:nn:ss" or another form StrToDateTimeEx reads)
    QString direction;  // the terminal's direction text ("入口", "出口", ...)
    QString snapPath;   // snapshot path relative to the program folder
};

Ring<TDevSendTvRecord, 100>& boardRecordRing();

// Set while a reader (the push thread) runs: a full ring then makes the
// writer wait a little for room; without a reader the entry is refused at
// once, so that the record handler never waits for nobody.
void setBoardRecordReaderRunning(bool running);

// Queues a pass record for the display boards; a refused one is logged.
void QueueBoardRecord(const QString& name, const QString& workType, const QString& snapTime,
                      const QString& direction, const QString& snapPath, const QString& ip);

}  // namespace app
