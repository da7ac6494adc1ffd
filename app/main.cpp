// Entry point of Vardeliq: one copy per session, then the program body.
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <QDir>

#include <QApplication>

#include "base/filemodes.h"
#include "base/paths.h"
#include "base/single_instance.h"
#include "app/program.h"
#include "base/log.h"
#include "foundation/ui/file_dialogs.h"

int main(int argc, char** argv) {
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    // The file dialogs' dates in the operator's language (set with Qt's
    // translations at the login and at a language save).
    uikit::followLanguageInFileDialogs();

    app::SingleInstanceLock mutex;
    if (!mutex.acquire("Dravik")) return 0;  // a copy runs already: show nothing
    app::applyFileModes(app::settingsPath().toStdString());

    // The libraries print their diagnostics to standard output; a window
    // program has no console, so they go to the day's log folder.
    const QString folder = app::todayLogFolder();
    QDir().mkpath(folder);
    const int out = open(QDir(folder).filePath("Console.txt").toLocal8Bit().constData(),
                         O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out >= 0) {
        fflush(stdout);
        dup2(out, STDOUT_FILENO);
        close(out);
    }

    QApplication::setApplicationName("Vardeliq");
    QApplication::setApplicationDisplayName("Vardeliq");
    app::runProgram();
    mutex.release();
    return 0;
}
