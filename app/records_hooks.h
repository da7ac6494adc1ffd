// The shell's side of the pass records: the hub the live pages listen to,
// the pass-record handler installed for the intake worker, and the record
// queue service (MyThread1 with its start and protect timers). UI thread.
#pragma once

class QObject;

namespace app {

// Makes the hub (once; owned by `owner`) so that pages opened from now on
// hear of passes.
void createPassHub(QObject* owner);
// Installs the handler and starts the record queue service; before the
// intake worker starts.
void startPassRecords(QObject* owner);
// Installs the same handler alone, without the hub's pages and the record
// queue service (a tool that hands passes over as the intake worker does).
void installPassHandler();
// Uninstalls the handler and stops the service; after the intake worker stopped.
void stopPassRecords();

}  // namespace app
