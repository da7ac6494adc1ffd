// What the shell owns beside the windows: the device library and its
// wrapper, the visitor terminal service (listener and server thread) and the
// display-board service.
// Created by the program body after the data module and destroyed before
// it; UI thread only.
#pragma once

#include <QObject>
#include <memory>

#include "boards/board_service.h"
#include "visitors/visitor_intake.h"
#include "visitors/visitor_server.h"

class QTimer;
class TDemoFun_Unit;

namespace app {

class ShellServices : public QObject {
    Q_OBJECT
public:
    explicit ShellServices(QObject* parent = nullptr);  // starts tmr_InitSoft (1 s)
    ~ShellServices() override;  // stops the board and visitor services, ends the library

    // Starts the visitor terminal listener once ([Basic] VisitorServerPort,
    // 9000); only terminals of the visitor terminal list may talk.
    void tmr_InitSoftTimer();

    // The display-board service runs in the construction-site scene only,
    // with the [TvBoard] settings, once the database is open. Start does
    // nothing where it does not apply (and stops a service that runs);
    // restart is stop then start (after a save of the system settings).
    void startBoardService();
    void stopBoardService();
    void restartBoardService();

    TDemoFun_Unit* demoFun = nullptr;
    QTimer* tmr_InitSoft = nullptr;
    VisitorRing visitorRing;  // frames of the visitor terminals
    std::unique_ptr<VisitorIntakeServer> idtcpsrvrVisitor;
    std::unique_ptr<ThreadVisitorServer> visitorServerThread;
    std::unique_ptr<boards::TvBoardService> boardService;
};

// The one instance of the process (null before it is created).
ShellServices* Services();

}  // namespace app
