// The replay of a pass file through the attendance engine.
#include "tools/attendance_replay/replay.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "attendance/attendance.h"
#include "base/helpers.h"
#include "db/connection.h"
#include "db/schema.h"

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

bool feedPass(db::Connection& c, const PassLine& p, int scene, QString* error) {
    attendance::PassContext ctx;
    if (!attendance::contextForPass(c, p.personId, p.devIP, p.time, scene, &ctx, error)) return false;
    db::Query q(c);
    q.setSql(
        "INSERT INTO FC_InOut (IO_PersonId, IO_PersonCode, IO_Name, IO_Address1, IO_Address2, IO_DevIP, "
        "IO_Direction, IO_snaptime, IO_InOutTime) VALUES (:p, :c, :n, :a1, :a2, :ip, :d, :st, :t)");
    q.bind("p", p.personId);
    q.bind("c", ctx.WR_PerCodeID);
    q.bind("n", ctx.WR_Pername);
    q.bind("a1", ctx.WR_Address1);
    q.bind("a2", ctx.WR_Address2);
    q.bind("ip", p.devIP);
    q.bind("d", ctx.Direction);
    q.bind("st", ctx.SS_Datetime);
    q.bind("t", ctx.SS_DatetimeInt);
    if (!q.execSql()) {
        *error = QString("line %1: %2").arg(p.line).arg(q.lastError());
        return false;
    }
    attendance::attendanceForPass(c, ctx, p.personId, p.devIP, p.time);
    return true;
}

bool replay(db::Connection& c, const std::vector<PassLine>& passes, const Options& o, QString* error) {
    if (!attendance::InitFC_CheckWork(c)) {
        *error = "cannot load the shift rules";
        return false;
    }
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS n FROM FC_device WHERE Dev_IP = :ip");
    for (const PassLine& p : passes) {
        q.bind("ip", p.devIP);
        if (!q.open()) {
            *error = q.lastError();
            return false;
        }
        if (q.fieldInt("n") == 0) {
            *error = QString("line %1: terminal %2 is not in FC_device").arg(p.line).arg(p.devIP);
            return false;
        }
    }
    {
        attendance::DepartmentDayBatch batch(c);
        for (const PassLine& p : passes)
            if (!feedPass(c, p, o.scene, error)) return false;
    }
    for (const QDate& d : o.completeDays) attendance::runDailyCompletion(c, {d, o.scene, 0});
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
