// The service window: start-up, dispatcher timer and close.
#include "cardreader/TForm1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QSystemTrayIcon>
#include <QThread>
#include <ctime>

using namespace cardreader;

namespace {

// Waits `ms` while the window's events go on.
void pauseWithEvents(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

}  // namespace

TForm1::TForm1(const std::string& workFolder, const std::string& areaName)
    : workFolder_(workFolder), areaName_(areaName) {
    setWindowTitle("IDLectorim");
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setWindowOpacity(0.0);
    resize(1, 0);
    ProcessTimer = new QTimer(this);
    ProcessTimer->setInterval(10);
    connect(ProcessTimer, &QTimer::timeout, this, &TForm1::ProcessTimerTimer);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        RzTrayIcon1 = new QSystemTrayIcon(QIcon::fromTheme("contact-new"), this);
        RzTrayIcon1->setToolTip("IDLectorim");
        RzTrayIcon1->show();
    }
    FormCreate();
}

TForm1::~TForm1() { FormClose(); }

void TForm1::FormCreate() {
    // The first lines go to the start-up log; the dated file follows once the
    // working folder is known.
    log_.path = startLogPathFor(workFolder_);
    if (area_.open(areaName_)) area_.setServiceUp(1);
    else log_.line("server Create share data fail:" + areaName_);
    ProcessTimer->start();
    const ReaderSettings s = readReaderSettings(settingsFileFor(workFolder_));
    log_.debug = s.debug;
    log_.debugLine("card reader server create");
    log_.line("card reader server create temp:" + workFolder_);
    if (!workFolder_.empty()) log_.path = logPathFor(workFolder_, std::time(nullptr));
    ReaderOptions o;
    o.deviceType = s.deviceType;
    o.comPort = s.comPort;
    o.port = portFromComPort(s.comPort);
    o.workFolder = workFolder_;
    o.cvrLibrary = s.cvrLibrary;
    o.synLibrary = s.synLibrary;
    o.kioskLibrary = s.kioskLibrary;
    o.pause = pauseWithEvents;
    o.log = &log_;
    log_.debugLine("iPort=" + std::to_string(o.port));
    reader_ = makeReader(std::move(o));
    reader_->startUp();
    QCoreApplication::processEvents();
    QThread::msleep(100);
}

void TForm1::ProcessTimerTimer() {
    ProcessTimer->stop();
    bool gone = false;
    inPass_ = true;
    servePass(area_, *reader_, &gone);
    inPass_ = false;
    if (closeAsked_) {
        requestClose();
        return;
    }
    if (gone) {
        // The client has left: end without the close step.
        closed_ = true;
        QCoreApplication::quit();
        return;
    }
    ProcessTimer->start();
}

void TForm1::requestClose() {
    if (inPass_) {
        closeAsked_ = true;
        return;
    }
    FormClose();
    QCoreApplication::quit();
}

void TForm1::FormClose() {
    if (closed_) return;
    closed_ = true;
    ProcessTimer->stop();
    if (reader_) reader_->shutDown();
    area_.setServiceUp(0);
    area_.close();
}
