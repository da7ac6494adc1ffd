// The replay of a pass file through the program's pass-record handler.
#include "tools/attendance_replay/replay.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <thread>

#include "app/records_hooks.h"
#include "attendance/attendance.h"
#include "db/connection.h"
#include "db/schema.h"
#include "devices/device_table.h"
#include "devices/intake.h"
#include "devices/record_handler.h"
#include "devices/terminal_table.h"
#include "foundation/data/basic_settings.h"

namespace attendance_replay {

bool readPasses(const QString& path, std::vector<PassLine>* out, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + path;
        return false;
    }
    out->clear();
    int n = 0;
    while (!f.atEnd()) {
        ++n;
        QString text = QString::fromUtf8(f.readLine()).trimmed();
        if (n == 1 && text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        if (text.isEmpty() || text.startsWith('#')) continue;
        const QStringList cells = text.split(',');
        if (cells.size() != 3) {
            *error = QString("line %1: expected 3 fields (person id, terminal IP, pass time), found %2")
                         .arg(n)
                         .arg(cells.size());
            return false;
        }
        PassLine p;
        p.line = n;
        p.personId = cells[0].trimmed();
        p.devIP = cells[1].trimmed();
        p.time = QDateTime::fromString(cells[2].trimmed(), "yyyy-MM-dd hh:mm:ss");
        if (p.devIP.isEmpty()) {
            *error = QString("line %1: empty terminal IP").arg(n);
            return false;
        }
        if (!p.time.isValid()) {
            *error = QString("line %1: pass time \"%2\" is not yyyy-mm-dd hh:mm:ss").arg(n).arg(cells[2].trimmed());
            return false;
        }
        out->push_back(p);
    }
    return true;
}

namespace {

int inOutRows(db::Connection& c, QString* error) {
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS n FROM FC_InOut");
    if (!q.open() || q.eof()) {
        *error = q.lastError();
        return -1;
    }
    return q.fieldInt("n");
}

// A line as the record callback puts a terminal's stored record into its
// ring: a registered person's face pass, no snapshot, no temperature, the
// terminal's number from the device table.
app::TDevImageCB slotOf(const PassLine& p) {
    app::TDevImageCB s;
    s.ip = p.devIP;
    s.record.personId = p.personId;
    s.record.snapTime = p.time.toString("yyyy-MM-dd hh:mm:ss");
    s.record.personType = 1;
    s.record.recordType = 1;
    app::terminalTable().withEntry(p.devIP, [&](app::TDevInfo_FirstMain& e) {
        s.handle = e.LoginHandle;
        s.record.devAutoId = e.AutoId;
    });
    return s;
}

}  // namespace

bool replay(db::Connection& c, const std::vector<PassLine>& passes, const Options& o, QString* error,
            Outcome* outcome) {
    if (!attendance::InitFC_CheckWork(c)) {
        *error = "cannot load the shift rules";
        return false;
    }
    const int before = inOutRows(c, error);
    if (before < 0) return false;
    // The program's state at start-up: its settings, the device table of
    // FC_device, the handler on the record intake's seam.
    app::BasicSettings settings = app::basicSettings();
    settings.scene = o.scene;
    app::setBasicSettings(settings);
    app::terminalTable().clear();
    devices::LoadDeviceTable(c);
    db::setSharedSpec(c.spec());
    app::installPassHandler();
    bool connected = true;
    std::thread intake([&] {
        connected = db::threadConnection("ThreadDevImageCB") != nullptr;
        const std::size_t ring = app::RecordRing::capacity();
        for (std::size_t from = 0; connected && from < passes.size(); from += ring) {
            std::vector<app::TDevImageCB> batch;
            for (std::size_t i = from; i < std::min(passes.size(), from + ring); ++i) batch.push_back(slotOf(passes[i]));
            devices::recordHandler().handleRecords(batch, false);
        }
        db::releaseThreadConnection();
    });
    intake.join();
    app::stopPassRecords();
    if (!connected) {
        *error = "the record handler cannot open the database";
        return false;
    }
    const int after = inOutRows(c, error);
    if (after < 0) return false;
    if (outcome) *outcome = {static_cast<int>(passes.size()), after - before};
    for (const QDate& d : o.completeDays) attendance::runDailyCompletion(c, {d, o.scene, 0, {}});
    return true;
}

bool initDataFile(const QString& path, QString* error) {
    if (QFileInfo::exists(path)) {
        *error = path + " exists already";
        return false;
    }
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            *error = "cannot create " + path;
            return false;
        }
    }
    db::Connection c("attendance-replay-init");
    const db::CreateOutcome made = db::CreateTablesAccess(c, path);
    if (!made.ok) {
        *error = made.error;
        return false;
    }
    if (!db::InsertDefaultPowerMode(c) || !db::UpgradeSchema(c).ok || !db::UpgradeSchema2(c).ok) {
        *error = "schema upgrade failed: " + c.lastError();
        return false;
    }
    return true;
}

}  // namespace attendance_replay
