// Shell services: device library wrapper, visitor terminal service and the
// display-board service.
#include "app/services.h"

#include <QTimer>
#include <algorithm>

#include <Devlinka.h>

#include "base/helpers.h"
#include "base/inifile.h"
#include "base/log.h"
#include "base/paths.h"
#include "devices/TDemoFun_Unit.h"
#include "foundation/data/TDM.h"
#include "foundation/data/basic_settings.h"
#include "visitors/visitor_settings.h"
#include "visitors/visitor_notices.h"

namespace app {

namespace {
// Holds the program-wide pointer to the shell's services and runs their life cycle. The
// constructor starts a one-second timer, whose timeout opens the visitor port and creates the
// thread that works on the same visitorRing as the server. The display-board service is separate
// and is started, stopped or restarted on request. The destructor takes the parts down in order of
// dependence, users before what they use.
ShellServices* g_services = nullptr;
}

ShellServices* Services() { return g_services; }

ShellServices::ShellServices(QObject* parent) : QObject(parent) {
    g_services = this;
    demoFun = new TDemoFun_Unit;
    tmr_InitSoft = new QTimer(this);
    tmr_InitSoft->setObjectName("tmr_InitSoft");
    // The timeout comes through the event loop, so the visitor port is opened after construction
    // and not within it.
    tmr_InitSoft->setSingleShot(true);
    tmr_InitSoft->setInterval(1000);
    connect(tmr_InitSoft, &QTimer::timeout, this, &ShellServices::tmr_InitSoftTimer);
    tmr_InitSoft->start();
}

ShellServices::~ShellServices() {
    stopBoardService();
    // The source set in tmr_InitSoftTimer holds a bare pointer to visitorServerThread, so it is
    // cleared before that object goes. The thread in turn refers to the server and is therefore
    // freed ahead of it.
    visitors::visitorNotices().setLastSeenSource({});
    visitorServerThread.reset();
    idtcpsrvrVisitor.reset();
    Dvk_UNinit();
    delete demoFun;
    demoFun = nullptr;
    // The pointer is cleared only if it still names this object; a later instance would have
    // replaced it.
    if (g_services == this) g_services = nullptr;
}

void ShellServices::startBoardService() {
    // Scene 1 and a connected database are both required. Calling this after either has changed
    // also stops a board service that is already running.
    if (basicSettings().scene != 1 || !DbConnected) {
        stopBoardService();
        return;
    }
    // A running service keeps the configuration it was built with; restartBoardService is the way
    // to apply changed settings. One that is not running is replaced by a new one with freshly
    // read settings.
    if (boardService && boardService->running()) return;
    boardService = std::make_unique<boards::TvBoardService>(boards::readBoardServiceConfig(settingsPath()));
    if (!boardService->TvBoardServiceStart()) WriteDayLog("电视看板服务TCP端口无法监听", "InitSoft.txt");
}

void ShellServices::stopBoardService() {
    if (boardService) boardService->TvBoardServiceStop();
    boardService.reset();
}

void ShellServices::restartBoardService() {
    stopBoardService();
    startBoardService();
}

void ShellServices::tmr_InitSoftTimer() {
    tmr_InitSoft->stop();
    // The server is stored only after it has started listening, so this test blocks a second
    // server yet allows another try after a failed start.
    if (idtcpsrvrVisitor) return;
    const int port = ReadPortSetting("Basic", "VisitorServerPort", 9000);
    VisitorIntakeLimits limits;
    // Each limit is raised to at least 1: a setting of 0 or -5 gives 1, a missing one gives its
    // default, here 120 seconds.
    limits.idleTimeout = std::chrono::seconds(
        std::max(1, ini::readInt(settingsPath().toStdString(), "Basic", "VisitorIdleTimeout", 120)));
    limits.frameTimeout = std::chrono::seconds(
        std::max(1, ini::readInt(settingsPath().toStdString(), "Basic", "VisitorFrameTimeout", 30)));
    limits.maxConnections = static_cast<std::size_t>(
        std::max(1, ini::readInt(settingsPath().toStdString(), "Basic", "VisitorMaxConnections", 256)));
    limits.maxPerAddress = static_cast<std::size_t>(
        std::max(1, ini::readInt(settingsPath().toStdString(), "Basic", "VisitorMaxPerAddress", 4)));
    auto server = std::make_unique<VisitorIntakeServer>(
        visitorRing, [](const std::string& ip) { return visitorTerminals().contains(QString::fromStdString(ip)); },
        limits);
    // A port in use leaves the visitor terminals without a server; the rest goes on.
    if (!server->start("0.0.0.0", port)) {
        WriteDayLog("访客服务端口" + QString::number(port) + "无法监听", "VisitorServer.txt");
        return;
    }
    idtcpsrvrVisitor = std::move(server);
    visitorServerThread = std::make_unique<ThreadVisitorServer>(visitorRing, *idtcpsrvrVisitor, ProgramFolder() + "imageface/");
    // The visitor page's status panel: the last-seen list and a notice per heartbeat.
    visitors::VisitorNotices& hub = visitors::visitorNotices();
    // The heartbeat callback and the last-seen source are in place before start(), so the first
    // heartbeat already finds them.
    visitorServerThread->onHeartbeat = [&hub](const QString& ip, const QString& time) { hub.heartbeatSeen(ip, time); };
    hub.setLastSeenSource([server = visitorServerThread.get()] { return server->lastSeen(); });
    visitorServerThread->start();
}

}  // namespace app
