// IDLectorim: the ID-card reader service. One copy per shared area; it serves
// the requests of the area until its client leaves.
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "base/filemodes.h"
#include "base/helpers.h"
#include "base/single_instance.h"
#include "cardreader/TForm1.h"
#include "cardreader/service.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

}  // namespace

int main(int argc, char** argv) {
    // A service without a display stays on the offscreen platform.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    app.setApplicationName("IDLectorim");
    app.setQuitOnLastWindowClosed(false);

    std::string areaName = cardreader::kSharedAreaName;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf("--shared-memory");
    if (at >= 0 && at + 1 < args.size()) areaName = args[at + 1].toStdString();

    // Another service on the same area: end at once.
    app::SingleInstanceLock lock;
    if (!lock.acquire(app::CardServiceLockName(QString::fromStdString(areaName)))) return 0;

    // SIGTERM and SIGINT close the window in order; caught from here on.
    const bool piped = ::pipe(g_signalPipe) == 0;
    if (piped) {
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }

    std::string folder = QCoreApplication::applicationDirPath().toStdString();
    if (folder.empty() || folder.back() != '/') folder += '/';
    app::applyFileModes(cardreader::settingsFileFor(folder));
    TForm1 form(folder, areaName);
    // A quit asked while the form was made (its first pass found no client)
    // came before the event loop and would be lost.
    if (form.hasEnded()) return 0;

    if (piped) {
        auto* n = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(n, &QSocketNotifier::activated, &app, [&form] {
            char c = 0;
            [[maybe_unused]] const auto got = ::read(g_signalPipe[0], &c, 1);
            form.requestClose();
        });
    }
    return app.exec();
}
