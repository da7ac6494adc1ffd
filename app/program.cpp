// Program body.
#include "app/program.h"

#include <QDir>
#include <memory>

#include "foundation/data/TDM.h"
#include "app/TfrmFirstMain.h"
#include "app/TfrmLogin.h"
#include "app/services.h"
#include "base/paths.h"
#include "foundation/ui/settings_report.h"

namespace app {

bool reportUnreadableSettings() { return uikit::reportSettingsUnreadable(settingsPath()); }

void runProgram() {
    // The settings folder of a fresh program folder: without it no setting could be kept.
    QDir().mkpath(ProgramFolder() + "iniconfig");
    reportUnreadableSettings();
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
