// attendance_replay --init DB
// attendance_replay DB PASSES.csv [--scene N] [--complete YYYY-MM-DD ...]
//
// Replays passes on a SQLite data file through the program's pass-record
// handler (FC_InOut rows, attendance); the logs land in LOG/ beside the data
// file. Exit code 0 on success, 1 on a bad line or database error (the
// reason on stderr), 2 on bad arguments. Passes the handler did not store
// (repeats, or failures it logged) are counted on stderr.
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "base/paths.h"
#include "db/connection.h"
#include "tools/attendance_replay/replay.h"

namespace {
int usage() {
    std::fprintf(stderr,
                 "usage: attendance_replay --init DB\n"
                 "       attendance_replay DB PASSES.csv [--scene N] [--complete YYYY-MM-DD ...]\n"
                 "  --complete D  runs the daily completion as on day D (days before D are completed)\n");
    return 2;
}
int fail(const QString& why) {
    std::fprintf(stderr, "attendance_replay: %s\n", why.toUtf8().constData());
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == "--init") {
        QString error;
        if (!attendance_replay::initDataFile(args[1], &error)) return fail(error);
        return 0;
    }
    if (args.size() < 2) return usage();
    const QString dbFile = args[0], passFile = args[1];
    attendance_replay::Options o;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == "--scene" && i + 1 < args.size()) {
            bool ok = false;
            o.scene = args[++i].toInt(&ok);
            if (!ok) return usage();
        } else if (args[i] == "--complete") {
            bool any = false;
            while (i + 1 < args.size() && !args[i + 1].startsWith("--")) {
                const QDate d = QDate::fromString(args[++i], "yyyy-MM-dd");
                if (!d.isValid()) return fail("bad --complete day " + args[i]);
                o.completeDays.push_back(d);
                any = true;
            }
            if (!any) return usage();
        } else {
            return usage();
        }
    }
    if (!QFileInfo::exists(dbFile)) return fail(dbFile + " does not exist (make it with --init)");
    app::setProgramFolder(QFileInfo(dbFile).absolutePath() + "/");
    std::vector<attendance_replay::PassLine> passes;
    QString error;
    if (!attendance_replay::readPasses(passFile, &passes, &error)) return fail(error);
    db::Connection c("attendance-replay");
    db::ConnectionSpec spec;
    spec.engine = db::Engine::Embedded;
    spec.file = dbFile;
    if (!c.open(spec)) return fail(c.lastError());
    attendance_replay::Outcome outcome;
    if (!attendance_replay::replay(c, passes, o, &error, &outcome)) return fail(error);
    if (outcome.stored < outcome.fed)
        std::fprintf(stderr, "attendance_replay: %d of %d passes stored (repeats are dropped; see LOG/ for the rest)\n",
                     outcome.stored, outcome.fed);
    return 0;
}
