// The service's hidden window: owns the shared area and the reader back-end
// and runs the dispatcher from its 10 ms timer on the user-interface thread.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "cardreader/service.h"

class QSystemTrayIcon;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // `areaName`: the shared-memory name ("CVRRead_Data" in service).
    TForm1(const std::string& workFolder, const std::string& areaName);
    ~TForm1() override;

    // Close step: device closed, service-up word 0, area unmapped.
    void FormClose();
    // Close step and quit; deferred to the end of a running pass.
    void requestClose();
    // Ended already (the client had left before the event loop ran).
    bool hasEnded() const { return closed_; }

private:
    void FormCreate();
    void ProcessTimerTimer();

    std::string workFolder_;
    std::string areaName_;
    cardreader::ServiceLog log_;
    cardreader::SharedArea area_;
    std::unique_ptr<cardreader::Reader> reader_;
    QTimer* ProcessTimer = nullptr;
    QSystemTrayIcon* RzTrayIcon1 = nullptr;
    bool closed_ = false;
    bool inPass_ = false;      // a dispatcher pass runs (its waits process events)
    bool closeAsked_ = false;  // requestClose() came during a pass
};
