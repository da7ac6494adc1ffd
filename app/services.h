// What the shell owns beside the windows: the device library and its
// wrapper, and the visitor terminal service (listener and server thread).
// Created by the program body after the data module and destroyed before
// it; UI thread only.
#pragma once

#include <QObject>
#include <memory>

#include "visitors/visitor_intake.h"
#include "visitors/visitor_server.h"

class QTimer;
class TDemoFun_Unit;

namespace app {

class ShellServices : public QObject {
    Q_OBJECT
public:
    explicit ShellServices(QObject* parent = nullptr);  // starts tmr_InitSoft (1 s)
    ~ShellServices() override;                          // stops the visitor service, ends the library

    // Starts the visitor terminal listener once ([Basic] VisitorServerPort,
    // 9000); only terminals of the visitor terminal list may talk.
    void tmr_InitSoftTimer();

    TDemoFun_Unit* demoFun = nullptr;
    QTimer* tmr_InitSoft = nullptr;
    VisitorRing visitorRing;  // frames of the visitor terminals
    std::unique_ptr<VisitorIntakeServer> idtcpsrvrVisitor;
    std::unique_ptr<ThreadVisitorServer> visitorServerThread;
};

// The one instance of the process (null before it is created).
ShellServices* Services();

}  // namespace app
