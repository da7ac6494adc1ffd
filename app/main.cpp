// Entry point of Vardeliq: one copy per session, the data module, the login
// window and, after a successful login, the main window.
#include <unistd.h>

#include <QApplication>
#include <memory>

#include "app/TDM.h"
#include "app/TfrmFirstMain.h"
#include "app/TfrmLogin.h"
#include "app/core/single_instance.h"

int main(int argc, char** argv) {
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);

    app::SingleInstanceLock mutex;
    if (!mutex.acquire("Dravik")) return 0;  // a copy runs already: show nothing

    QApplication::setApplicationName("Vardeliq");
    QApplication::setApplicationDisplayName("Vardeliq");
    auto dm = std::make_unique<TDM>();
    {
        auto login = std::make_unique<TfrmLogin>();
        const int result = login->exec();
        login.reset();
        if (result == TfrmLogin::kResultYes) {
            TfrmFirstMain mainWindow;
            mainWindow.exec();
        }
    }
    mutex.release();
    dm.reset();
    return 0;
}
