// The worker import: the lines of a worker CSV file (the export's layout)
// with a folder of photos become rows of FC_WorkerInfo, matched by ID number
// and name; units, the teams of units and work types named in the file are
// created; photos are checked, cropped around the face and stored below
// PerPic/. Logs: "RADiro.txt" and "OPWorkerInfo.txt" of the day.
//
// Threads: runWorkerImport runs on the calling thread (the import worker)
// on a connection that thread owns; the hooks are called on that thread.
#pragma once

#include <QDateTime>
#include <QString>

#include "persons/person_import.h"

namespace db {
class Connection;
}

namespace site {

struct WorkerImportOptions {
    QString csvPath;
    QString photoFolder;
    QString programFolder;  // with a trailing '/'
    QDateTime now;          // photo names without an ID number carry its stamp
};

// Status OldTemplate: a line of fewer than 20 fields stopped the reading.
// `stored` counts the workers inserted or updated; `issues` the lines that
// were not stored, or stored without their photo.
persons::ImportOutcome runWorkerImport(db::Connection& c, const WorkerImportOptions& o,
                                       const persons::ImportHooks& h);

}  // namespace site
