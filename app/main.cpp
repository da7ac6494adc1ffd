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
#include "foundation/texts/texts.h"

int main(int argc, char** argv) {
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // Qt's file dialogs write dates in the system's way, from LC_TIME, which
    // Qt's libraries read while they load: in the operator's language the
    // program starts once more with it set (a failed exec goes on as it is).
    const char* dates = texts::systemDatesLocale(texts::readLanguageSetting());
    const char* shown = getenv("LC_TIME");
    if (!shown || strcmp(shown, dates) != 0) {
        setenv("LC_TIME", dates, 1);
        // By the program's own path, so that the process keeps its name.
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) {
            self[n] = '\0';
            execv(self, argv);
        }
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);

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
