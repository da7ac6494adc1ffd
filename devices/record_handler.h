// The seam between the record intake thread and the pass-record handler:
// the intake thread (ThreadDevImageCB) empties the real-time ring, then the
// pushed (off-line) ring, and hands every drained batch to the handler that
// the shell installed. Until one is installed, batches go to a handler that
// only logs.
#pragma once

#include <vector>

#include "devices/intake.h"

namespace devices {

class RecordHandler {
public:
    virtual ~RecordHandler() = default;
    // Called on the intake thread only, with the records drained in one wake
    // in ring order; `realtime` tells which ring they came from. The handler
    // uses its own database connection (db::threadConnection) and touches no
    // widget. A batch is one unit of work: the shell's handler lets the
    // attendance engine recompute each department day it touched once, after
    // the batch. The handler sets `done` on each record once it is stored
    // (committed) or needs no storing; the intake thread then acknowledges
    // those to their terminals, and only those.
    virtual void handleRecords(std::vector<app::TDevImageCB>& batch, bool realtime) = 0;
};

// The installed handler (never null: a logging one by default). Set by the
// shell before the intake thread starts; not changed while it runs.
RecordHandler& recordHandler();
void setRecordHandler(RecordHandler* handler);  // null restores the logging one

}  // namespace devices
