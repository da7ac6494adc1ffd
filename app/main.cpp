// Entry point of Vardeliq: one copy per session, then the program body.
#include <unistd.h>

#include <QApplication>

#include "base/single_instance.h"
#include "app/program.h"

int main(int argc, char** argv) {
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);

    app::SingleInstanceLock mutex;
    if (!mutex.acquire("Dravik")) return 0;  // a copy runs already: show nothing

    QApplication::setApplicationName("Vardeliq");
    QApplication::setApplicationDisplayName("Vardeliq");
    app::runProgram();
    mutex.release();
    return 0;
}
