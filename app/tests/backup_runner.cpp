// Runs the scheduled database backup of a program folder once, as the main
// program's timer does, on its embedded data file:
//   backup_runner PROGRAM_FOLDER yyyy-MM-ddThh:mm:ss
// Exit 0 when a backup was written, 1 when none was due or it failed.
#include <QCoreApplication>
#include <QDateTime>

#include "app/db_backup.h"
#include "base/filemodes.h"
#include "base/paths.h"
#include "db/connection.h"
#include "db/engine.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) return 2;
    QString folder = QString::fromLocal8Bit(argv[1]);
    if (!folder.endsWith('/')) folder += '/';
    app::setProgramFolder(folder);
    app::applyFileModes(app::settingsPath().toStdString());
    db::Connection c("backup-runner");
    db::ConnectionSpec spec;
    spec.engine = db::Engine::Embedded;
    spec.file = db::embeddedDataFile(folder);
    if (!c.open(spec)) return 2;
    const QDateTime now = QDateTime::fromString(QString::fromLocal8Bit(argv[2]), Qt::ISODate);
    return app::RunScheduledBackup(c, app::settingsPath(), now) ? 0 : 1;
}
