// The pass-record handler: look-up, device, snapshot, FC_InOut row, then
// pages, attendance and board ring once the batch is committed.
#include "records/pass_intake.h"

#include <QMetaObject>
#include <QPointer>

#include "base/helpers.h"
#include "base/log.h"
#include "base/paths.h"
#include "db/transaction.h"
#include "devices/terminal_table.h"
#include "devices/upkeep.h"
#include "foundation/data/basic_settings.h"

namespace records {
namespace {

const QString kUnregisteredDevice = QString::fromUtf8("未注册设备");
const QString kUnknownArea = QString::fromUtf8("未知区域");
const QString kUnknownDirection = QString::fromUtf8("未知方向");

void errorSdk(const QString& line) { app::WriteDayLog(line, "ErrorSDK.txt"); }

// Resets a cached statement when the scope ends: no result (nor its read
// snapshot) outlives the routine.
struct Finish {
    db::Query*& q;
    ~Finish() {
        if (q) q->finish();
    }
};

// Whole number text -> value; nothing for anything else.
std::optional<qint64> wholeNumber(const QString& s) {
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v;
}

// What the database knows of a pass: whether it is a repeat, and who passed
// (first match: person or worker, then visitor). Off construction sites this
// is one statement: on a server engine the pace is set by round trips.
struct Found {
    enum class Who { Nobody, Person, Worker, Visitor };
    bool ok = false;  // false: a statement failed (logged)
    bool repeat = false;
    Who who = Who::Nobody;
    int number = -1;  // Per_AutoId or WI_AutoId
    QString code, name, address1, address2, face, workType;
};

bool visitorInto(db::Query& q, Found& f) {
    f.who = Found::Who::Visitor;
    f.code = q.fieldText("vcode");
    f.name = q.fieldText("vname");
    f.address1 = q.fieldText("va1");
    f.address2 = q.fieldText("va2");
    f.face = cutAtImage(q.fieldText("vface"));
    return true;
}

// Pushed records come again when their acknowledgement was cut; real-time
// pictures are never sent twice and carry milliseconds that the stored pass
// time has not (their repeats stop at the record callback). An empty id (a
// stranger) matches nobody.
Found lookUp(db::Connection& c, int scene, const TMyImageInfo& pass, const QString& personId, const QString& ip,
             qint64 inOutTime, const QString& passTime) {
    Found f;
    const QString dup = "(SELECT COUNT(*) FROM FC_InOut WHERE IO_PersonId = :dp AND IO_InOutTime = :dt AND "
                        "IO_DevIP = :dip AND IO_snaptime = :ds)";
    const QString visitorCols = "v.Vis_AutoID AS vid, v.Vis_PersonCode AS vcode, v.Vis_Name AS vname, "
                                "v.Vis_Address1 AS va1, v.Vis_Address2 AS va2, v.Vis_PathPic1 AS vface";
    // The look-up is one of the connection's cached statements (parsed once
    // per connection); it is reset when the look-up ends.
    db::Query* qp = nullptr;
    Finish finish{qp};
    // Binds the duplicate count and the visitor join, opens and takes the
    // duplicate flag; false (reported) when the query fails.
    auto openLookup = [&] {
        db::Query& q = *qp;
        q.bind("dp", personId);
        q.bind("dt", inOutTime);
        q.bind("dip", ip);
        q.bind("ds", passTime);
        q.bind("id2", personId);
        q.bind("e2", personId);
        if (!q.open() || q.eof()) {
            errorSdk("JXattendanceSDK:" + q.lastError());
            return false;
        }
        f.ok = true;
        f.repeat = !pass.realtime && q.fieldInt("dup") > 0;
        return true;
    };
    if (scene != 1) {
        qp = &c.cachedQuery("SELECT " + dup + " AS dup, p.Per_AutoId AS pn, p.Per_PersonCode AS pcode, p.Per_Name AS pname, "
                            "p.Per_Address1 AS pa1, p.Per_Address2 AS pa2, p.Per_PathPic1 AS pface, " + visitorCols +
                            " FROM (SELECT 1 AS one) d "
                            "LEFT JOIN FC_person p ON p.Per_PersonId = :id1 AND :e1 <> '' "
                            "LEFT JOIN FC_Visitor v ON v.Vis_PersonId = :id2 AND :e2 <> ''");
        db::Query& q = *qp;
        q.bind("id1", personId);
        q.bind("e1", personId);
        if (!openLookup()) return f;
        if (!q.field("pn").isNull()) {
            f.who = Found::Who::Person;
            f.number = q.fieldInt("pn");
            f.code = q.fieldText("pcode");
            f.name = q.fieldText("pname");
            f.address1 = q.fieldText("pa1");
            f.address2 = q.fieldText("pa2");
            f.face = q.fieldText("pface");
        } else if (!q.field("vid").isNull()) {
            visitorInto(q, f);
        }
        return f;
    }
    // Construction site: the worker whose number is the id ("0" for an empty
    // id or a visitor pass), else the visitor.
    const QString id = personId.isEmpty() || pass.passType == 3 ? QString("0") : personId;
    const std::optional<qint64> n = wholeNumber(id);
    qp = &c.cachedQuery("SELECT " + dup + " AS dup, w.WI_AutoId AS wn, w.WI_Name AS wname, w.WI_PName AS wp, "
                        "w.WI_TName AS wt, w.WI_WorkType AS wtype, w.WI_FacePath AS wface, " + visitorCols +
                        " FROM (SELECT 1 AS one) d "
                        "LEFT JOIN FC_WorkerInfo w ON w.WI_AutoId = :wid AND :wok = 1 "
                        "LEFT JOIN FC_Visitor v ON v.Vis_PersonId = :id2 AND :e2 <> ''");
    db::Query& q = *qp;
    q.bind("wid", n.value_or(0));
    q.bind("wok", n ? 1 : 0);
    if (!openLookup()) return f;
    if (!q.field("wn").isNull()) {
        f.who = Found::Who::Worker;
        f.number = q.fieldInt("wn");
        f.code = q.fieldText("wn");
        f.name = q.fieldText("wname");
        f.address1 = q.fieldText("wp") + q.fieldText("wt");
        f.address2 = q.fieldText("wtype");
        f.workType = f.address2;
        f.face = q.fieldText("wface");
    } else if (!q.field("vid").isNull()) {
        visitorInto(q, f);
    }
    return f;
}

}  // namespace

namespace {
PassHub* g_hub = nullptr;
}  // namespace

PassHub* passHub() { return g_hub; }
void setPassHub(PassHub* hub) { g_hub = hub; }

void LoggingAttendanceSink::TimeWorkRecord(const AttendanceContext& a) {
    app::WriteDayLog("TimeWorkRecord:" + a.personId + "," + a.address1 + "," + a.passTime.toString("yyyy-MM-dd HH:mm:ss"),
                     "CheckWorkdata.txt");
}

void UpdateWorkerInOutState(db::Connection& c, const QString& direction, int workerId) {
    db::Query q(c);
    q.setSql("UPDATE FC_WorkerInfo SET WI_InState = :i, WI_OutState = :o WHERE WI_AutoId = :id");
    const bool out = direction == QString::fromUtf8("出口");
    q.bind("i", "1");
    q.bind("o", out ? "0" : "1");
    q.bind("id", workerId);
    q.execSql();
}

PassIntake::PassIntake(PassHub* hub, std::shared_ptr<AttendanceSink> sink)
    : hub_(hub), sink_(sink ? std::move(sink) : std::make_shared<LoggingAttendanceSink>()) {}

void PassIntake::setAttendanceSink(std::shared_ptr<AttendanceSink> sink) {
    std::lock_guard lock(sinkLock_);
    sink_ = sink ? std::move(sink) : std::make_shared<LoggingAttendanceSink>();
}

PassOutcome PassIntake::ProcessRecognitionRecord(db::Connection& c, const TMyImageInfo& pass, const QString& ip) {
    PassOutcome o;
    const app::BasicSettings settings = app::basicSettings();
    const int scene = settings.scene;
    // Steps 1-4: temperature, pass time.
    const double temperature = readTemperature(pass.temperature);
    const QString personId = pass.personId.trimmed();
    const QString passTime = pass.passTime.isEmpty() ? QString("0") : pass.passTime;
    const std::optional<QDateTime> when = readPassTime(passTime);
    if (!when) {
        errorSdk("JXattendanceSDK:'" + passTime + "' is not a valid date and time");
        o.state = PassOutcome::State::Refused;
        return o;
    }
    const qint64 inOutTime = app::LocalToStoredSeconds(*when);
    const Found f = lookUp(c, scene, pass, personId, ip, inOutTime, passTime);
    if (!f.ok) return o;
    if (f.repeat) {
        o.state = PassOutcome::State::Repeat;
        app::WriteDayLog("重复记录:" + ip + "," + personId + "," + passTime, "SDKAccept.txt");
        return o;
    }

    // Step 5: type text; step 6: who passed.
    const PassTexts texts = currentPassTexts();
    StoredPass& v = o.view;
    v.typeText = passTypeText(pass.passType, pass.recordType, scene, texts);
    v.passTime = passTime;
    v.devIp = ip;
    v.temperature = temperature;
    v.code = f.code;
    v.name = f.name;
    v.address1 = f.address1;
    v.address2 = f.address2;
    v.facePath = f.face;
    const int personNumber = f.number;
    if (f.who == Found::Who::Person || f.who == Found::Who::Worker) {
        o.known = true;
        o.worker = f.who == Found::Who::Worker;
        o.workerId = o.worker ? f.number : -1;
        o.workType = f.workType;
        if (pass.passType == 2) v.typeText = texts.noPermission;
    } else if (f.who == Found::Who::Visitor) {
        v.visitor = true;
        v.typeText = pass.passType == 2 ? texts.noPermission : texts.visitor;
    }

    // Step 7: the terminal.
    v.devName = kUnregisteredDevice;
    v.devArea = kUnknownArea;
    v.direction = kUnknownDirection;
    QString oldState;
    bool inTable = false;
    app::terminalTable().withEntry(ip, [&](app::TDevInfo_FirstMain& e) {
        inTable = true;
        e.SilentTicks = 0;
        oldState = e.DevState;
        v.devName = e.DevName;
        v.devArea = e.DevArea;
        v.direction = e.DevInOut;
        o.attendanceTerminal = e.IsCW == 1;
    });
    const QString onLine = QString::fromUtf8(kOnLineText);
    if (inTable && oldState != onLine) {
        db::Query q(c);
        q.setSql("UPDATE FC_device SET Dev_State = :s WHERE Dev_IP = :ip");
        q.bind("s", onLine);
        q.bind("ip", ip);
        if (!q.execSql()) {
            errorSdk("JXattendanceSDK:" + q.lastError());
            return o;
        }
        app::WriteDayLog("设备在线1:" + ip + ",设备前面状态：" + oldState, "DevState.txt");
        app::terminalTable().withEntry(ip, [&](app::TDevInfo_FirstMain& e) { e.DevState = onLine; });
        devices::refreshPages();  // device-state and device pages, on the UI thread
    }

    // Step 8: the snapshot, named after the pass (not the clock) and kept
    // inside SaveFacePic whatever the person id holds.
    if (!pass.snapPath.isEmpty()) {
        QString error;
        const QString rel = copySnapshot(app::ProgramFolder(), pass.snapPath,
                                         snapshotRelativePath(personId, *when, pass.passMillis), &error);
        if (rel.isEmpty()) errorSdk("Error10023:" + pass.snapPath + ":" + error);
        v.snapPath = rel;
    }
    if (pass.hasCard()) v.facePath = cutAtImage(pass.cardPhotoPath);

    // Step 9: the row (a cached statement of the connection, reset after it ran).
    const QString cols =
        "IO_PersonId, IO_PersonCode, IO_Name, IO_Address1, IO_Address2, IO_DevIP, IO_DevName, IO_DevArea, IO_type, "
        "IO_Direction, IO_facePath, IO_snapPicPath, IO_snaptime, IO_InOutTime, IO_Temperature, Dev_AutoId, IO_InOutType";
    const QString vals = ":pid, :code, :name, :a1, :a2, :ip, :dn, :da, :type, :dir, :face, :snap, :st, :t, :temp, :dev, :rt";
    db::Query& q = pass.hasCard()
        ? c.cachedQuery("INSERT INTO FC_InOut (" + cols +
                        ", IO_idNum, IO_gender, IO_ethnic, IO_birthday, IO_expiredate, IO_issuingAuthority, IO_address, "
                        "IO_person) VALUES (" + vals + ", :idn, :gen, :eth, :bir, :exp, :iss, :adr, :per)")
        : c.cachedQuery("INSERT INTO FC_InOut (" + cols + ") VALUES (" + vals + ")");
    db::Query* inserted = &q;
    Finish finishInsert{inserted};
    q.bind("pid", personId);
    q.bind("code", v.code);
    q.bind("name", v.name);
    q.bind("a1", v.address1);
    q.bind("a2", v.address2);
    q.bind("ip", ip);
    q.bind("dn", v.devName);
    q.bind("da", v.devArea);
    q.bind("type", v.typeText);
    q.bind("dir", v.direction);
    q.bind("face", v.facePath);
    q.bind("snap", v.snapPath);
    q.bind("st", passTime);
    q.bind("t", inOutTime);
    q.bind("temp", temperatureText(temperature).toDouble());
    q.bind("dev", pass.devAutoId);
    q.bind("rt", pass.recordType);
    if (pass.hasCard()) {
        q.bind("idn", pass.cardIdNumber);
        q.bind("gen", pass.cardGender);
        q.bind("eth", pass.cardEthnic);
        q.bind("bir", pass.cardBirthday);
        q.bind("exp", pass.cardExpiry);
        q.bind("iss", pass.cardAuthority);
        q.bind("adr", pass.cardAddress);
        q.bind("per", pass.cardName);
    }
    if (!q.execSql()) {
        errorSdk("Error10024:" + q.lastError());
        o.state = PassOutcome::State::InsertFailed;
        return o;
    }
    v.ioAutoId = q.lastInsertId().toLongLong();
    o.state = PassOutcome::State::Stored;
    o.attendance = AttendanceContext{personId, v.address1, *when, v.name, ip, personNumber, v.snapPath};
    return o;
}

void PassIntake::afterCommit(db::Connection& c, const PassOutcome& o) {
    const StoredPass& v = o.view;
    // Steps 10-11: the live pages.
    if (hub_)
        QMetaObject::invokeMethod(hub_, [h = QPointer<PassHub>(hub_), v] { if (h) emit h->passStored(v); },
                                  Qt::QueuedConnection);
    // Step 12: attendance, only for a known person or worker.
    const AttendanceContext& a = o.attendance;
    if (!o.known || a.personNumber < 0) {
        app::WriteDayLog("personId：" + a.personId + "未在数据库中", "CheckWorkdata.txt");
    } else if (o.attendanceTerminal) {
        app::WriteDayLog("开始考勤：Per_Name-" + v.name + ",Per_Address1-" + v.address1 + ",IO_snaptime-" + v.passTime,
                         "CheckWorkdata.txt");
        std::shared_ptr<AttendanceSink> sink;
        {
            std::lock_guard lock(sinkLock_);
            sink = sink_;
        }
        sink->TimeWorkRecord(a);
    } else {
        app::WriteDayLog("DevIP：" + v.devIp + ",非考勤设备", "CheckWorkdata.txt");
    }
    // Step 13: construction sites, a known worker.
    if (app::basicSettings().scene == 1 && o.worker && !v.name.isEmpty()) {
        UpdateWorkerInOutState(c, v.direction, o.workerId);
        app::QueueBoardRecord(v.name, o.workType, v.passTime, v.direction, v.snapPath, v.devIp);
    }
}

void PassIntake::handleRecords(std::vector<app::TDevImageCB>& batch, bool realtime) {
    if (batch.empty()) return;
    db::Connection* c = db::threadConnection("ThreadDevImageCB");
    if (!c) {
        for (const app::TDevImageCB& s : batch)
            errorSdk("JXattendanceSDK:no database connection, pass lost:" + s.ip + "," + s.record.personId + "," +
                     s.record.snapTime);
        return;
    }
    std::vector<TMyImageInfo> passes;
    passes.reserve(batch.size());
    for (const app::TDevImageCB& s : batch) passes.push_back(passFromSlot(s, realtime));
    // One transaction per drained batch: the pace does not hang on one
    // commit per pass.
    db::Transaction tx(*c);
    std::vector<PassOutcome> outcomes;
    outcomes.reserve(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        try {
            outcomes.push_back(ProcessRecognitionRecord(*c, passes[i], batch[i].ip));
        } catch (const std::exception& e) {
            errorSdk(QString("JXattendanceSDK:") + e.what());
            outcomes.emplace_back();
        }
    }
    if (tx.open() && !tx.commit()) {
        const QString error = tx.error();
        for (std::size_t i = 0; i < batch.size(); ++i)
            if (outcomes[i].state == PassOutcome::State::Stored)
                errorSdk("Error10024:" + error + "," + batch[i].ip + "," + passes[i].personId + "," + passes[i].passTime);
        return;  // nothing done: the terminals send these again
    }
    // Committed: stored rows, repeats of stored rows and passes that can
    // never be stored are done (and acknowledged by the intake); a failed
    // look-up or insert is not, so its terminal sends it again.
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const PassOutcome::State st = outcomes[i].state;
        if (st == PassOutcome::State::Stored || st == PassOutcome::State::Repeat || st == PassOutcome::State::Refused)
            batch[i].done = 1;
    }
    for (std::size_t i = 0; i < batch.size(); ++i)
        if (outcomes[i].state == PassOutcome::State::Stored) afterCommit(*c, outcomes[i]);
}

}  // namespace records
