// Download queue rows, marks, manual send / delete / clear, and the copy
// between terminals; the per-person page's rows.
#include "permissions/queue.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <thread>
#include <unordered_map>

#include "base/log.h"
#include "db/transaction.h"
#include "permissions/power_rows.h"

namespace perm {

namespace {

// Serves the download queue and the per-person page: paged lists, marks, manual sending and
// deleting, clearing a terminal, and copying its permissions to others. The lists are built from a
// Condition made once and used for both the count and the page, over joins with the fixed aliases
// A (FC_Power), B (person or worker) and C (terminal). Marks live in Pow_Check, so ManualSend and
// ManualDelete take their work from the table and not from the page. These two and ClearTerminal
// first take the download hold, then wait for the senders, and change or delete a row only after
// the terminal has answered. The copy only prepares pending rows and contacts no terminal.
const char* const kDays[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Workers show their ID number where persons show their code; the shared alias lets readLine
// ignore the scene.
QString personSelect(int scene) {
    return scene == 1 ? "B.WI_IDNum AS Per_PersonCode, B.WI_Name AS Per_Name"
                      : "B.Per_PersonCode AS Per_PersonCode, B.Per_Name AS Per_Name";
}
// `inner` decides what happens to rows whose person is gone: the queue lists drop them, the
// per-person list keeps them with empty person fields.
QString personJoin(int scene, bool inner) {
    return QString(inner ? " INNER JOIN " : " LEFT JOIN ") +
           (scene == 1 ? "FC_WorkerInfo B ON A.Per_AutoId = B.WI_AutoId" : "FC_person B ON A.Per_AutoId = B.Per_AutoId");
}

// The counterpart of readLine: a column read there has to be listed here. The query around it must
// define the aliases A, B and C.
QString lineColumns(int scene) {
    QStringList days;
    for (const char* d : kDays) days << QString("A.Pow_Pass") + d;
    return "A.Pow_AutoId, A.Pow_Check, A.Pow_Opper, A.Pow_per_IsOK, A.Pow_pic_IsOK, A.Pow_per_FailNote, "
           "A.Pow_pic_FailNote, A.Pow_OPPersonTime, A.Pow_OpPicTime, A.Pow_PowerMode, A.Pow_Start_time, "
           "A.Pow_Expire_time, A.Pow_PassNum, A.Pow_PassPeriod, " + days.join(", ") + ", " + personSelect(scene) +
           ", C.Dev_Name, C.Dev_IP";
}

// Reads the current record only; moving on is the caller's loop. The raw states are turned into
// texts here, so the grid never sees the numbers.
QueueLine readLine(const db::Query& q) {
    QueueLine l;
    l.powAutoId = q.fieldInt("Pow_AutoId");
    l.marked = q.fieldInt("Pow_Check") != 0;
    l.opper = q.fieldInt("Pow_Opper");
    const int per = q.fieldInt("Pow_per_IsOK"), pic = q.fieldInt("Pow_pic_IsOK");
    l.state = rowStateText(per, pic);
    l.personState = personStateText(per);
    l.picState = pictureStateText(pic);
    l.personCode = q.fieldText("Per_PersonCode");
    l.name = q.fieldText("Per_Name");
    l.devName = q.fieldText("Dev_Name");
    l.devIp = q.fieldText("Dev_IP");
    l.personTime = q.fieldText("Pow_OPPersonTime");
    l.picTime = q.fieldText("Pow_OpPicTime");
    l.powerMode = q.fieldText("Pow_PowerMode");
    l.personNote = q.fieldText("Pow_per_FailNote");
    l.picNote = q.fieldText("Pow_pic_FailNote");
    l.start = q.fieldText("Pow_Start_time");
    l.expire = q.fieldText("Pow_Expire_time");
    l.passNum = q.fieldText("Pow_PassNum");
    l.passPeriod = q.fieldText("Pow_PassPeriod");
    // Only the value 1 is shown as √.
    for (int d = 0; d < 7; ++d) l.days[d] = q.fieldInt(QString("Pow_Pass") + kDays[d]) == 1 ? "√" : "X";
    return l;
}

// Pages count from 0: page 2 of size 50 gives LIMIT 50 OFFSET 100. The product is taken in 64
// bits, since page times size could overflow an int.
QString limit(int page, int size) {
    return " LIMIT " + QString::number(size) + " OFFSET " + QString::number(qint64(page) * size);
}

// MariaDB drives the join from the person table and sorts the whole join;
// walking FC_Power in its (Per_AutoId, key) index order stops after one page.
QString straightJoin(db::Connection& c) {
    // STRAIGHT_JOIN joins the tables in the order written, so FC_Power has to stay first in the
    // FROM clause. Other engines do not know the word and get a plain SELECT.
    return c.engine() == db::Engine::MySql ? "SELECT STRAIGHT_JOIN " : "SELECT ";
}

// Without an AM/PM mark in the format, hh runs from 00 to 23.
QString now() { return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"); }

// Run-level messages go to this log, the result of each single send or cancel to the one below.
void log(const QString& text) { app::WriteLogFile(text, "RADiro.txt"); }
void rowLog(const QString& text) { app::WriteLogFile(text, "DownPerInfo.txt"); }

}  // namespace

// The order of the tests matters: a pending half wins over a failed one. States (1, 1) give 成功,
// (0, 2) give 待下发, and (1, 0), person there but no face, give 失败.
QString rowStateText(int per, int pic) {
    if (per == 1 && pic == 1) return "成功";
    if (per == 2 || pic == 2) return "待下发";
    return "失败";
}
// Any state but 1 reads as waiting; the reason for a failed send is in the note column.
QString personStateText(int per) { return per == 1 ? "成功" : "待下发"; }
QString pictureStateText(int pic) { return pic == 1 ? "成功" : (pic == 0 ? "无人脸图片" : "待下发"); }

// Uses only the aliases A and B, which lets countQueue leave out the terminal join. An empty name
// text, a terminal id of 0 or less and any other state each add no condition.
Condition queueCondition(int scene, const QueueFilter& f) {
    Condition c;
    if (!f.nameText.isEmpty()) {
        // Made in a statement of its own so that the two parameters are added in a fixed order;
        // inside one + expression C++ leaves that order open.
        const QString a = containsParam(c, scene == 1 ? "B.WI_Name" : "B.Per_Name", f.nameText);
        c.andSql(a + " OR " + containsParam(c, scene == 1 ? "B.WI_IDNum" : "B.Per_PersonCode", f.nameText));
    }
    if (f.devAutoId > 0) c.andSql("A.Dev_AutoId = " + c.param(f.devAutoId));
    if (f.state == QueueState::Done) c.andSql("A.Pow_per_IsOK = 1 AND A.Pow_pic_IsOK = 1");
    // A face state of 0 is listed here too, so rows without a face on the terminal show up among
    // those still to be dealt with.
    if (f.state == QueueState::Pending) c.andSql("A.Pow_per_IsOK = 2 OR A.Pow_pic_IsOK = 2 OR A.Pow_pic_IsOK = 0");
    return c;
}

// Uses the same inner join and condition as fetchQueuePage, so the total fits the pages. Returns
// -1 on a database error, which differs from an empty queue.
int countQueue(db::Connection& c, int scene, const Condition& cond) {
    db::Query q(c);
    // The conditions name no terminal column: the terminal join would only cost.
    q.setSql("SELECT COUNT(*) AS Num FROM FC_Power A" + personJoin(scene, true) + cond.where());
    cond.bindTo(q);
    return q.open() ? q.fieldInt("Num") : -1;
}

// `page` counts from 0. The row key as second sort column gives rows of one person a fixed order;
// without it a row could show on two pages or on none. On failure `out` is left empty.
bool fetchQueuePage(db::Connection& c, int scene, const Condition& cond, int page, int size,
                    std::vector<QueueLine>* out, QString* error) {
    out->clear();
    db::Query q(c);
    q.setSql(straightJoin(c) + lineColumns(scene) + " FROM FC_Power A" + personJoin(scene, true) +
             " LEFT JOIN FC_device C ON A.Dev_AutoId = C.Dev_AutoId" + cond.where() +
             " ORDER BY A.Per_AutoId, A.Pow_AutoId" + limit(page, size));
    cond.bindTo(q);
    if (!q.open()) {
        if (error) *error = q.lastError();
        return false;
    }
    for (; !q.eof(); q.next()) out->push_back(readLine(q));
    return true;
}

// Clears the marks of the whole table, whatever filter the page shows.
bool clearQueueMarks(db::Connection& c) {
    // Usually nothing is marked: a read finds that without the write scan.
    db::Query any(c);
    any.setSql("SELECT Pow_AutoId FROM FC_Power WHERE Pow_Check <> 0 LIMIT 1");
    // A failed read does not end the call: the UPDATE is tried and its result is returned.
    if (any.open() && any.eof()) return true;
    db::Query q(c);
    q.setSql("UPDATE FC_Power SET Pow_Check = 0 WHERE Pow_Check <> 0");
    return q.execSql();
}

// The mark goes through flagValue because the stored form of a flag depends on the engine.
bool markQueueRow(db::Connection& c, int powAutoId, bool on) {
    db::Query q(c);
    q.setSql("UPDATE FC_Power SET Pow_Check = :v WHERE Pow_AutoId = :k");
    q.bind("v", db::flagValue(c.engine(), on));
    q.bind("k", powAutoId);
    return q.execSql();
}

// Changes the rows of every page of the filter, not just the visible one. Rows outside the filter
// keep their marks, so marks from several filters add up.
bool markQueueAll(db::Connection& c, int scene, const Condition& cond, bool on) {
    db::Query q(c);
    // A derived table: MySQL does not update a table it selects from directly.
    q.setSql("UPDATE FC_Power SET Pow_Check = :v WHERE Pow_AutoId IN (SELECT K FROM (SELECT A.Pow_AutoId AS K "
             "FROM FC_Power A" + personJoin(scene, true) + " LEFT JOIN FC_device C ON A.Dev_AutoId = C.Dev_AutoId" +
             cond.where() + ") T)");
    cond.bindTo(q);
    q.bind("v", db::flagValue(c.engine(), on));
    return q.execSql();
}

// Counts marks across all filters, terminals and persons, including rows the current list does not
// show.
int countQueueMarked(db::Connection& c, QString* error) {
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS Num FROM FC_Power WHERE Pow_Check <> 0");
    if (!q.open()) {
        if (error) *error = q.lastError();
        return -1;
    }
    return q.fieldInt("Num");
}

// Sends the marked rows one by one on the calling thread. Each handled row ends up in exactly one
// of succeeded, failed or skippedOffline; rows after a stop are not counted and keep their marks.
ManualOutcome ManualSend(db::Connection& c, int scene, const SenderSettings& s, const HandleOf& handleOf,
                         const ManualProgress& progress) {
    ManualOutcome out;
    // Counted before the hold is taken, so a refused run does not disturb the automatic senders. A
    // count equal to the limit is still accepted.
    const int marked = countQueueMarked(c, &out.error);
    if (marked < 0) return out;
    if (marked > kManualSendLimit) {
        out.refusedTooMany = true;
        return out;
    }
    // Taken before the wait and kept in a local until the function returns, so it covers loading,
    // sending and write-back. Loading comes after the wait, so results the senders wrote up to
    // then are seen.
    DownloadHold::Token hold = PersonDownloadHold().take();
    WaitForSendersIdle(std::chrono::seconds(10));
    std::vector<TDownPerInfo> rows;
    if (!LoadMarkedRows(c, scene, rows, &out.error)) return out;
    log("本次下载人员数量：" + QString::number(rows.size()));
    // One counter for the whole run, across terminals. After four counted failures in a row the
    // fifth row is not sent; cancels and offline rows leave the count as it is.
    FailureCounter failures;
    const int n = int(rows.size());
    for (int k = 0; k < n; ++k) {
        const TDownPerInfo& row = rows[size_t(k)];
        if (failures.shouldStop()) {
            log("续超过3条下载失败，本设备终止下载");
            out.stoppedByFailures = true;
            break;
        }
        // Raised before the terminal is looked up, so offline rows are included.
        ++out.handled;
        const int handle = handleOf(row.devIp.trimmed());
        if (handle < 0) {
            ++out.skippedOffline;  // stays marked
            continue;
        }
        if (s.pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(s.pauseMs));
        if (row.opper == kOpCancel) {
            // A cancel goes out as the delete it is, never as an add.
            const int r = row.personId.isEmpty() ? kNoPersonNumberCode : s.calls.PersonDelete(handle, row.personId);
            rowLog("Person_Delete 手动下发 --[" + QString::number(r) + "] personId=" + row.personId);
            QString err;
            // && runs the delete only after the terminal returned 0. In any other case the row
            // stays a cancel and can be sent again.
            if (r == 0 && DeleteCancelledRow(c, row.powAutoId, &err)) ++out.succeeded;
            else ++out.failed;
        } else {
            SendResult res;
            // Nothing is sent without a person number, but the row still gets a code and notes so
            // that the operator sees why. That code lies in 26 ... 33, so it also resets the
            // failure counter.
            if (row.personId.isEmpty()) {
                res.code = kNoPersonNumberCode;
                res.personNote = res.faceNote = kNoPersonNumberNote;
            } else {
                res = SendPersonUpdate(s, row, handle);
            }
            failures.onSendResult(res.code);
            rowLog("Person_Update 手动下发 --[" + QString::number(res.code) + "] personId=" + row.personId);
            QString err;
            // The mark becomes "code is not 0": a success unmarks the row, a failure keeps it
            // marked for another try. A row that changed during the send is not written and keeps
            // its old mark.
            if (!WriteSendResult(c, row, res.photo, res.personState, res.faceState, res.personNote, res.faceNote,
                                 res.code, now(), &err, db::flagValue(c.engine(), res.code != 0)))
                log("手动下发写回失败 personId=" + row.personId + ": " + err);
            // Counts follow the terminal's answer; a failed write-back is only logged.
            ++(res.code == 0 ? out.succeeded : out.failed);
        }
        // Reported after the row is done and not for offline rows: with three rows and the second
        // offline, the calls are 1 of 3 and 3 of 3.
        if (progress) progress(k + 1, n, "当前下载人员[" + row.personId + "][" + row.name + "]");
    }
    log("下载人员结束");
    return out;
}

// Deletes the marked persons from their terminals whatever operation their rows hold. Unlike
// ManualSend it has no row limit and does not stop after repeated failures.
ManualOutcome ManualDelete(db::Connection& c, int scene, const SenderSettings& s, const HandleOf& handleOf,
                           const ManualProgress& progress) {
    ManualOutcome out;
    DownloadHold::Token hold = PersonDownloadHold().take();
    WaitForSendersIdle(std::chrono::seconds(10));
    std::vector<TDownPerInfo> rows;
    if (!LoadMarkedRows(c, scene, rows, &out.error)) return out;
    log("删除人员开始");
    const int n = int(rows.size());
    for (int k = 0; k < n; ++k) {
        const TDownPerInfo& row = rows[size_t(k)];
        ++out.handled;
        // Reported before the attempt, so skipped rows move the progress on as well.
        if (progress) progress(k + 1, n, "正在删除人员【" + row.personId + "】【" + row.name + "】");
        const int handle = handleOf(row.devIp.trimmed());
        // A row without a person number is counted with the offline ones; in both cases the
        // terminal is not called and the row stays.
        if (handle < 0 || row.personId.isEmpty()) {
            ++out.skippedOffline;
            continue;
        }
        if (s.pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(s.pauseMs));
        // Terminal first, table second: if the row went first and the terminal then refused,
        // nothing would record that the person is still on it.
        const int r = s.calls.PersonDelete(handle, row.personId);
        if (r != 0) {
            ++out.failed;
            continue;
        }
        db::Query d(c);
        // Deletes by key alone, where DeleteCancelledRow insists on a cancel, because add and
        // update rows are removed here too.
        d.setSql("DELETE FROM FC_Power WHERE Pow_AutoId = :k");
        d.bind("k", row.powAutoId);
        if (d.execSql()) ++out.succeeded;
        else ++out.failed;
    }
    log("删除人员结束,本次删除人员数量：" + QString::number(out.handled));
    return out;
}

// The address is looked up before the hold is taken, so an unknown terminal returns without
// disturbing the senders.
ClearResult ClearTerminal(db::Connection& c, int devAutoId, const SenderSettings& s, const HandleOf& handleOf,
                          QString* error) {
    db::Query q(c);
    q.setSql("SELECT Dev_IP FROM FC_device WHERE Dev_AutoId = :d");
    q.bind("d", devAutoId);
    if (!q.open()) {
        if (error) *error = q.lastError();
        return ClearResult::DbFailed;
    }
    if (q.eof()) return ClearResult::UnknownTerminal;
    const QString ip = q.fieldText("Dev_IP").trimmed();
    DownloadHold::Token hold = PersonDownloadHold().take();
    WaitForSendersIdle(std::chrono::seconds(10));
    const int handle = handleOf(ip);
    if (handle < 0) return ClearResult::NotLoggedIn;
    if (s.calls.PersonDelete(handle, "-1") != 0) return ClearResult::Refused;  // the rows stay: the terminal kept its persons
    // Pending rows of the terminal go too, cancels included. DbFailed from this step means that
    // the terminal accepted the delete while its rows are still stored.
    db::Query d(c);
    d.setSql("DELETE FROM FC_Power WHERE Dev_AutoId = :d");
    d.bind("d", devAutoId);
    if (!d.execSql()) {
        if (error) *error = d.lastError();
        return ClearResult::DbFailed;
    }
    return ClearResult::Done;
}

// Has no person join, so rows whose person is gone count here and the number can exceed that of
// countQueue.
int countRowsOfTerminal(db::Connection& c, int devAutoId) {
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS Num FROM FC_Power WHERE Dev_AutoId = :d");
    q.bind("d", devAutoId);
    return q.open() ? q.fieldInt("Num") : -1;
}

// Reads the source rows once, then treats each target in its own transaction, so one failing
// target does not undo the others. A person already on the target is updated, any other inserted;
// persons found only on the target are left alone.
CopyOutcome CopyPermissions(db::Connection& c, int scene, int source, const std::vector<int>& targets) {
    CopyOutcome out;
    // Counts and logs each failure but keeps only the first text for the caller.
    auto fail = [&](const QString& e) {
        ++out.failures;
        if (out.error.isEmpty()) out.error = e;
        app::WriteLogFile("权限复制失败：" + e, "RADiro.txt");
    };
    QStringList dayCols;
    for (const char* d : kDays) dayCols << QString("Pow_Pass") + d;
    // One list serves the SELECT, the UPDATE and the INSERT. It is split again at ", ", so that
    // exact separator has to be kept.
    const QString values = "Pow_PowerMode, Pow_PersonID, Pow_PassNum, Pow_PassPeriod, " + dayCols.join(", ") +
                           ", Pow_Start_time, Pow_Expire_time";
    struct Src {
        int per;
        QVariantList v;
    };
    std::vector<Src> rows;
    {
        QSqlQuery q(c.database());
        // The rows the source grid lists (a person or worker that exists), without
        // cancels and rows never sent automatically.
        QStringList srcValues;
        for (const QString& v : values.split(", ")) srcValues << "A." + v;
        // COALESCE keeps source rows with a null operation; NULL NOT IN (3, 4) would drop them.
        // The order by key decides which of several rows of one person is used.
        q.prepare("SELECT A.Per_AutoId, " + srcValues.join(", ") + " FROM FC_Power A" + personJoin(scene, true) +
                  " WHERE A.Dev_AutoId = :d AND COALESCE(A.Pow_Opper, 0) NOT IN (3, 4) ORDER BY A.Pow_AutoId");
        q.bindValue(":d", source);
        if (!q.exec()) {
            fail(q.lastError().text());
            return out;
        }
        std::unordered_map<int, bool> seen;
        while (q.next()) {
            Src s{q.value(0).toInt(), {}};
            // The row with the lowest key wins when the source holds a person twice.
            if (seen.count(s.per)) continue;
            seen[s.per] = true;
            // Column 0 is the person. 1 to 13 are the columns of `values`: four rules, seven days,
            // two times. A column added there needs this bound raised as well.
            for (int i = 1; i <= 13; ++i) s.v << q.value(i);
            rows.push_back(s);
        }
    }
    const QStringList cols = values.split(", ");
    QStringList sets, params;
    for (int i = 0; i < cols.size(); ++i) {
        // Builds "Pow_PowerMode = :v0" up to :v12; the numbers are the positions in Src::v.
        sets << cols[i] + " = :v" + QString::number(i);
        params << ":v" + QString::number(i);
    }
    for (int target : targets) {
        // The source may be among the targets; copying onto itself would only set its rows pending
        // again.
        if (target == source) continue;
        db::Transaction t(c);
        if (!t.open()) {
            fail(t.error());
            continue;
        }
        // Every row of the target counts, cancels as well, so a person about to be deleted there
        // is updated and not inserted a second time.
        std::unordered_map<int, bool> has;
        QSqlQuery e(c.database());
        e.prepare("SELECT Per_AutoId FROM FC_Power WHERE Dev_AutoId = :d");
        e.bindValue(":d", target);
        if (!e.exec()) {
            fail(e.lastError().text());
            continue;
        }
        while (e.next()) has[e.value(0).toInt()] = true;
        e.finish();
        QSqlQuery upd(c.database()), ins(c.database());
        // Setting the operation to 2 turns a waiting cancel back into a grant. The statement hits
        // all rows the person has on this target, yet counts as one update.
        upd.prepare("UPDATE FC_Power SET " + sets.join(", ") +
                    ", Pow_Opper = 2, Pow_per_IsOK = 2 WHERE Dev_AutoId = :dev AND Per_AutoId = :per");
        ins.prepare("INSERT INTO FC_Power (Dev_AutoId, Per_AutoId, " + values +
                    ", Pow_Check, Pow_Opper, Pow_Passtime_IsOK, Pow_permissions_IsOK, Pow_per_IsOK, Pow_OpPic, "
                    "Pow_pic_IsOK, Pow_per_FailNote, Pow_pic_FailNote, Pow_ServerIsOK) VALUES (:dev, :per, " +
                    params.join(", ") + ", 0, 1, 2, 2, 2, 1, 2, '', '', 0)");
        int u = 0, n = 0;
        for (const Src& s : rows) {
            // Both statements are prepared once per target and bound anew for each person. `has`
            // needs no update after an insert, since `rows` holds each person once.
            QSqlQuery& q = has.count(s.per) ? upd : ins;
            q.bindValue(":dev", target);
            q.bindValue(":per", s.per);
            for (int i = 0; i < s.v.size(); ++i) q.bindValue(":v" + QString::number(i), s.v[i]);
            if (q.exec()) ++(has.count(s.per) ? u : n);
            else fail("人员" + QString::number(s.per) + ",设备" + QString::number(target) + "：" + q.lastError().text());
        }
        // Ended before the commit, so that neither statement is still active on the connection.
        upd.finish();
        ins.finish();
        if (!t.commit()) {
            fail(t.error());
            continue;
        }
        // Added only after the commit, so a target whose commit failed does not count as copied.
        out.updated += u;
        out.inserted += n;
    }
    return out;
}

// The scenes use different filters: workers by unit and team, compared as whole names, persons by
// card or ID-card number and by state. Filters of the other scene are ignored.
Condition personPowerCondition(int scene, const PersonPowerFilter& f) {
    Condition c;
    if (scene == 1) {
        if (!f.nameText.isEmpty()) {
            const QString a = containsParam(c, "B.WI_IDNum", f.nameText);
            c.andSql(a + " OR " + containsParam(c, "B.WI_Name", f.nameText));
        }
        if (!f.unit.isEmpty()) c.andSql("B.WI_PName = " + c.param(f.unit));
        if (!f.team.isEmpty()) c.andSql("B.WI_TName = " + c.param(f.team));
        return c;
    }
    if (!f.nameText.isEmpty()) {
        const QString a = containsParam(c, "B.Per_PersonCode", f.nameText);
        c.andSql(a + " OR " + containsParam(c, "B.Per_Name", f.nameText));
    }
    if (!f.idText.isEmpty()) {
        const QString a = containsParam(c, "B.Per_IdNum", f.idText);
        c.andSql(a + " OR " + containsParam(c, "B.Per_ID", f.idText));
    }
    if (f.state == 1 || f.state == 2) {
        // Two parameters for one value, one per placeholder. Either half may match: a row with
        // person state 1 and face state 2 is found under both states.
        const QString s = c.param(f.state);
        const QString s2 = c.param(f.state);
        c.andSql("A.Pow_per_IsOK = " + s + " OR A.Pow_pic_IsOK = " + s2);
    }
    return c;
}

// Shared by the count and the page, so both see the same rows. The condition is added to a copy
// and has no parameter, which is why callers can bind the original `cond`. A null address is
// dropped too, as NULL <> '' is not true.
static QString personPowerFrom(int scene, const Condition& cond) {
    Condition all = cond;
    all.andSql("C.Dev_IP <> ''");
    return " FROM FC_Power A" + personJoin(scene, false) + " INNER JOIN FC_device C ON A.Dev_AutoId = C.Dev_AutoId" +
           all.where();
}

int countPersonPower(db::Connection& c, int scene, const Condition& cond) {
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS Num" + personPowerFrom(scene, cond));
    cond.bindTo(q);
    return q.open() ? q.fieldInt("Num") : -1;
}

bool fetchPersonPowerPage(db::Connection& c, int scene, const Condition& cond, int page, int size,
                          std::vector<QueueLine>* out, QString* error) {
    out->clear();
    db::Query q(c);
    // Sorted by person, then by terminal address, so the terminals of one person stand together;
    // the key settles ties between pages.
    q.setSql("SELECT " + lineColumns(scene) + personPowerFrom(scene, cond) +
             " ORDER BY A.Per_AutoId, C.Dev_IP, A.Pow_AutoId" + limit(page, size));
    cond.bindTo(q);
    if (!q.open()) {
        if (error) *error = q.lastError();
        return false;
    }
    for (; !q.eof(); q.next()) {
        QueueLine l = readLine(q);
        // This page says 待下载 where the queue says 待下发, so the two texts set by readLine are
        // replaced. The combined state keeps the queue's wording.
        const int per = q.fieldInt("Pow_per_IsOK"), pic = q.fieldInt("Pow_pic_IsOK");
        l.personState = per == 1 ? "成功" : "待下载";
        l.picState = pic == 1 ? "成功" : (pic == 0 ? "无人脸图片" : "待下载");
        out->push_back(l);
    }
    return true;
}

}  // namespace perm
