// Program body.
#include "app/program.h"

#include <memory>

#include "foundation/data/TDM.h"
#include "app/TfrmFirstMain.h"
#include "app/TfrmLogin.h"
#include "app/services.h"

namespace app {

void runProgram() {
    auto dm = std::make_unique<TDM>();
    auto services = std::make_unique<ShellServices>();
    auto login = std::make_unique<TfrmLogin>();
    const int result = login->exec();
    login.reset();  // freed before the main window is shown
    if (result == TfrmLogin::kResultYes) {
        TfrmFirstMain mainWindow;
        mainWindow.exec();
    }
}

}  // namespace app
