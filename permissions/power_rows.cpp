// Permission row rules and statements.
#include "permissions/power_rows.h"

#include <QCryptographicHash>
#include <QFile>

#include "db/transaction.h"

namespace perm {

// Reads, writes and retires the FC_Power rows that say which person may pass at which terminal.
// loadRows joins a row with its person (the worker in scene 1) and its terminal into a
// TDownPerInfo, which also keeps the stored values for a later comparison. After a send the same
// struct goes to WriteSendResult, whose UPDATE carries the condition built by sentRowUnchanged, so
// a result lands only on a row that still holds what was sent. Cancel rows leave through
// DeleteCancelledRow instead, and MarkRowsForPersonDelete, which makes them, has to run while the
// person row still exists. Nothing is cached between calls: the state lives in the table.
bool excludedFromAutoSend(int code) { return (code >= 26 && code <= 33) || code == 35; }
// Code 35 is missing here on purpose of the count: excludedFromAutoSend keeps it out of the
// automatic run, yet FailureCounter still treats it as a failure and does not reset on it.
bool isPersonDataFault(int code) { return code >= 26 && code <= 33; }

// A list shorter than seven is allowed; the missing days count as off.
QString WeekdayMaskHex(const QStringList& days) {
    int mask = 0;
    for (int i = 0; i < 7; ++i) {
        const QString v = i < days.size() ? days[i].trimmed() : QString();
        // Only the first character decides: "1" and "7" are on, while "0", "-1" and an empty text
        // are off.
        const bool on = !v.isEmpty() && v[0].isDigit() && v[0] != QChar('0');
        // Monday to Friday on sets bits 7 to 3, 0x80 + 0x40 + 0x20 + 0x10 + 0x08 = 0xF8, giving
        // "F8".
        if (on) mask |= 1 << (7 - i);
    }
    // The padding to two digits matters for small masks: Sunday alone is bit 1, which must read
    // "02" and not "2".
    return QString("%1").arg(mask, 2, 16, QChar('0')).toUpper();
}

namespace {

void setError(QString* error, const db::Query& q) {
    if (error) *error = q.lastError();
}

// The same codes as excludedFromAutoSend in SQL form; a change to one has to be made in the other,
// or the query and the function disagree on which rows wait for a manual send.
constexpr const char* kExcludedCodes = "(26,27,28,29,30,31,32,33,35)";

// Both scenes deliver the same five column names, so loadRows reads workers and persons with the
// same code. A worker's number is its own key, WI_AutoId.
QString personColumns(int scene) {
    if (scene == 1)
        return "B.WI_AutoId AS Per_PersonId, B.WI_Name AS Per_Name, B.WI_ICNum AS Per_IdNum, "
               "B.WI_IDNum AS Per_ID, B.WI_FacePath AS Per_PathPic1";
    return "B.Per_PersonId, B.Per_Name, B.Per_IdNum, B.Per_ID, B.Per_PathPic1";
}

QString personJoin(int scene) {
    return scene == 1 ? "FC_WorkerInfo B ON A.Per_AutoId = B.WI_AutoId" : "FC_person B ON A.Per_AutoId = B.Per_AutoId";
}

}  // namespace

// A row with both halves pending counts once, because the two states are tested with OR on one
// row.
int CountPendingRows(db::Connection& c, int devAutoId) {
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS Num FROM FC_Power WHERE (Pow_per_IsOK = 2 OR Pow_pic_IsOK = 2) AND Dev_AutoId = :d");
    q.bind("d", devAutoId);
    if (!q.open()) return -1;
    return q.eof() ? 0 : q.fieldInt("Num", 0);
}

// Shared body of LoadPendingRows and LoadMarkedRows. Both joins are LEFT JOINs, so a row whose
// person or terminal row is gone is still returned, which a cancel needs after its person was
// deleted. `out` is emptied first and stays empty when the query fails.
static bool loadRows(db::Connection& c, int scene, const QString& where, int devAutoId, std::vector<TDownPerInfo>& out,
                     QString* error) {
    out.clear();
    db::Query q(c);
    q.setSql("SELECT A.Pow_AutoId, A.Pow_PersonID, A.Pow_Opper, A.Pow_PassPeriod, A.Pow_Start_time, A.Pow_Expire_time, "
             "A.Pow_PassMonday, A.Pow_PassTuesday, A.Pow_PassWednesday, A.Pow_PassThursday, A.Pow_PassFriday, "
             "A.Pow_PassSaturday, A.Pow_PassSunday, " +
             personColumns(scene) +
             (scene == 1 ? ", B.WI_AutoId AS Per_Key" : ", B.Per_AutoId AS Per_Key") +
             ", C.Dev_IP, C.Dev_Port, C.Dev_Password "
             "FROM (FC_Power A LEFT JOIN " +
             personJoin(scene) +
             ") LEFT JOIN FC_device C ON A.Dev_AutoId = C.Dev_AutoId " +
             where);
    // `where` must contain :d exactly when devAutoId is above 0; LoadMarkedRows passes 0 and has
    // no such placeholder.
    if (devAutoId > 0) q.bind("d", devAutoId);
    if (!q.open()) {
        setError(error, q);
        return false;
    }
    // Monday first, the order WeekdayMaskHex and TDownPerInfo::days expect.
    static const char* kDays[] = {"Pow_PassMonday", "Pow_PassTuesday", "Pow_PassWednesday", "Pow_PassThursday",
                                  "Pow_PassFriday", "Pow_PassSaturday", "Pow_PassSunday"};
    for (; !q.eof(); q.next()) {
        TDownPerInfo d;
        d.powAutoId = q.fieldInt("Pow_AutoId");
        d.personId = q.fieldText("Pow_PersonID").trimmed();
        // The number stored in the row wins; the person's current number is only a fallback. When
        // both are blank, personId stays empty and the sender has to handle that.
        if (d.personId.isEmpty()) d.personId = q.fieldText("Per_PersonId").trimmed();
        d.devIp = q.fieldText("Dev_IP");
        d.devPort = q.fieldText("Dev_Port").toInt();
        d.devPassword = q.fieldText("Dev_Password");
        d.name = q.fieldText("Per_Name");
        d.cardNumber = q.fieldText("Per_IdNum");
        d.idCardNumber = q.fieldText("Per_ID");
        d.passPeriod = q.fieldText("Pow_PassPeriod");
        d.photoPath = q.fieldText("Per_PathPic1");
        d.opper = q.fieldInt("Pow_Opper");
        d.startTime = q.fieldText("Pow_Start_time");
        d.expireTime = q.fieldText("Pow_Expire_time");
        QStringList days;
        for (int i = 0; i < 7; ++i) {
            // Each day is read twice: as text for the mask and as a number for the later
            // comparison in sentRowUnchanged.
            days << q.fieldText(kDays[i]);
            d.days[i] = q.fieldInt(kDays[i]);
        }
        d.weekMask = WeekdayMaskHex(days);
        // Kept untrimmed, unlike personId, because the write-back compares it with the column as
        // stored.
        d.rowPersonId = q.fieldText("Pow_PersonID");
        d.registerPersonId = q.fieldText("Per_PersonId");
        // The key comes from the LEFT JOIN, so null means that no person row matched. An empty
        // name or number would not prove that.
        d.personFound = !q.field("Per_Key").isNull();
        d.scene = scene;
        out.push_back(std::move(d));
    }
    return true;
}

// The brackets around the OR keep a cancel tied to the pending and terminal conditions. COALESCE
// is needed because NULL NOT IN (...) is not true, so an add row without a result code would
// otherwise never be loaded. Pow_AutoId as last sort key fixes the order of several rows of one
// person.
bool LoadPendingRows(db::Connection& c, int devAutoId, int scene, std::vector<TDownPerInfo>& out, QString* error) {
    const QString order = scene == 1 ? "B.WI_AutoId" : "B.Per_PersonId";
    return loadRows(c, scene,
                    "WHERE (A.Pow_per_IsOK = 2 OR A.Pow_pic_IsOK = 2) AND (A.Pow_Opper = 3 OR "
                    "COALESCE(A.Pow_ServerIsOK, 0) NOT IN " + QString(kExcludedCodes) +
                        ") AND A.Dev_AutoId = :d ORDER BY " + order + ", A.Pow_AutoId",
                    devAutoId, out, error);
}

bool LoadMarkedRows(db::Connection& c, int scene, std::vector<TDownPerInfo>& out, QString* error) {
    return loadRows(c, scene, "WHERE A.Pow_Check <> 0 ORDER BY A.Pow_AutoId", 0, out, error);
}

// Hashes the file as a stream, without first reading it whole into memory. A missing and an
// unreadable file both give an empty array, whereas a file of zero bytes gives a normal 32-byte
// digest.
QByteArray PhotoDigest(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f)) return {};
    return h.result();
}

// Returns only SQL text; the values go in through bindSentRow, which has to take the same branches
// on personFound and scene. The column names carry no alias, so the text fits a statement on
// FC_Power itself.
QString sentRowUnchanged(const TDownPerInfo& sent) {
    static const char* kDays[] = {"Pow_PassMonday", "Pow_PassTuesday", "Pow_PassWednesday", "Pow_PassThursday",
                                  "Pow_PassFriday", "Pow_PassSaturday", "Pow_PassSunday"};
    QString same = " AND COALESCE(Pow_PassPeriod, '') = :sent_pp AND COALESCE(Pow_Start_time, '') = :sent_st "
                   "AND COALESCE(Pow_Expire_time, '') = :sent_ex AND COALESCE(Pow_PersonID, '') = :sent_rowpid";
    // The placeholders are sent_d0 for Monday to sent_d6 for Sunday, matching the loop in
    // bindSentRow.
    for (int i = 0; i < 7; ++i) same += QString(" AND COALESCE(%1, 0) = :sent_d%2").arg(kDays[i]).arg(i);
    const QString person =
        sent.scene == 1
            ? "SELECT 1 FROM FC_WorkerInfo B WHERE B.WI_AutoId = FC_Power.Per_AutoId"
            : "SELECT 1 FROM FC_person B WHERE B.Per_AutoId = FC_Power.Per_AutoId";
    // A row sent without a person matches only while there is still none; if the person appears in
    // the meantime, the row counts as changed.
    if (!sent.personFound) return same + " AND NOT EXISTS (" + person + ")";
    // For workers no number is compared: it is the key that the subquery already joins on.
    const QString columns =
        sent.scene == 1
            ? " AND COALESCE(B.WI_Name, '') = :sent_name AND COALESCE(B.WI_ICNum, '') = :sent_card "
              "AND COALESCE(B.WI_IDNum, '') = :sent_idc AND COALESCE(B.WI_FacePath, '') = :sent_pic"
            : " AND COALESCE(B.Per_Name, '') = :sent_name AND COALESCE(B.Per_IdNum, '') = :sent_card "
              "AND COALESCE(B.Per_ID, '') = :sent_idc AND COALESCE(B.Per_PathPic1, '') = :sent_pic "
              "AND COALESCE(B.Per_PersonId, '') = :sent_pid";
    return same + " AND EXISTS (" + person + columns + ")";
}

void bindSentRow(db::Query& q, const TDownPerInfo& sent) {
    // A null text would bind NULL, which equals nothing: a column read as null is ''.
    auto text = [](const QString& v) { return v.isNull() ? QString("") : v; };
    q.bind("sent_pp", text(sent.passPeriod));
    q.bind("sent_st", text(sent.startTime));
    q.bind("sent_ex", text(sent.expireTime));
    q.bind("sent_rowpid", text(sent.rowPersonId));
    for (int i = 0; i < 7; ++i) q.bind(QString("sent_d%1").arg(i), sent.days[i]);
    // Without a person the condition has no person placeholders, so none may be bound.
    if (!sent.personFound) return;
    q.bind("sent_name", text(sent.name));
    q.bind("sent_card", text(sent.cardNumber));
    q.bind("sent_idc", text(sent.idCardNumber));
    q.bind("sent_pic", text(sent.photoPath));
    if (sent.scene != 1) q.bind("sent_pid", text(sent.registerPersonId));
}

// True means that no database step failed, not that the result was stored: a changed photo returns
// early, and an UPDATE matching no row is no error either. If the photo was missing at the send
// and is still missing, both digests are empty and equal, so the result is written.
bool WriteSendResult(db::Connection& c, const TDownPerInfo& sent, const SentPhoto& photo, int personState,
                     int faceState, const QString& personNote, const QString& faceNote, int code, const QString& now,
                     QString* error, const QVariant& mark) {
    db::Transaction t(c);
    if (!t.open()) {
        if (error) *error = t.error();
        return false;
    }
    // Assigns the column to itself: no value changes, but the statement takes the write lock that
    // a plain SELECT would not.
    db::Query lock(c);
    lock.setSql("UPDATE FC_Power SET Pow_ServerIsOK = Pow_ServerIsOK WHERE Pow_AutoId = :id");
    lock.bind("id", sent.powAutoId);
    if (!lock.execSql()) {
        setError(error, lock);
        return false;
    }
    // Another photo in the file than the one sent: the row waits for the next send.
    if (!photo.file.isEmpty() && PhotoDigest(photo.file) != photo.digest) return true;
    db::Query q(c);
    // A null Pow_Opper counts as not cancelled through COALESCE; a bare <> 3 would skip such a
    // row. Pow_Check is named only with a valid mark, so a caller without one leaves the
    // operator's marks alone.
    q.setSql("UPDATE FC_Power SET Pow_per_IsOK = :ps, Pow_pic_IsOK = :fs, Pow_per_FailNote = :pn, "
             "Pow_OpPicTime = :t, Pow_OPPersonTime = :t2, Pow_pic_FailNote = :fn, Pow_ServerIsOK = :r" +
             QString(mark.isValid() ? ", Pow_Check = :m" : "") +
             " WHERE Pow_AutoId = :id AND COALESCE(Pow_Opper, 0) <> 3" + sentRowUnchanged(sent));
    bindSentRow(q, sent);
    q.bind("ps", personState);
    q.bind("fs", faceState);
    // At most 50 characters of each note are stored.
    q.bind("pn", personNote.left(50));
    q.bind("t", now);
    q.bind("t2", now);
    q.bind("fn", faceNote.left(50));
    q.bind("r", code);
    if (mark.isValid()) q.bind("m", mark);
    q.bind("id", sent.powAutoId);
    if (!q.execSql()) {
        setError(error, q);
        return false;
    }
    if (!t.commit()) {
        if (error) *error = t.error();
        return false;
    }
    return true;
}

// The test on Pow_Opper sits in the DELETE itself, so no change can slip in between check and
// removal. Deleting no row also returns true.
bool DeleteCancelledRow(db::Connection& c, int powAutoId, QString* error) {
    db::Query q(c);
    q.setSql("DELETE FROM FC_Power WHERE Pow_AutoId = :id AND Pow_Opper = 3");
    q.bind("id", powAutoId);
    if (!q.execSql()) {
        setError(error, q);
        return false;
    }
    return true;
}

// Returns before inserting if the lookup of the person number fails. If the lookup finds nobody,
// the row is inserted with an empty number.
int InsertPowerRow(db::Connection& c, const PowerRowValues& v, int scene, QString* error) {
    QString personId = v.personId.trimmed();
    if (personId.isEmpty()) {
        db::Query p(c);
        // In scene 1 the query returns the id it was given, which looks redundant but confirms
        // that the worker exists.
        p.setSql(scene == 1 ? "SELECT WI_AutoId AS Num FROM FC_WorkerInfo WHERE WI_AutoId = :id"
                            : "SELECT Per_PersonId AS Num FROM FC_person WHERE Per_AutoId = :id");
        p.bind("id", v.perAutoId);
        if (!p.open()) {
            setError(error, p);
            return -1;
        }
        if (!p.eof()) personId = p.fieldText("Num").trimmed();
    }
    db::Query q(c);
    // The fixed 2s are the pending states and the final 0 is a result code outside the excluded
    // list, so LoadPendingRows can pick the row up.
    q.setSql("INSERT INTO FC_Power (Dev_AutoId, Per_AutoId, Pow_PersonID, Pow_PowerMode, Pow_PassNum, Pow_PassPeriod, "
             "Pow_PassMonday, Pow_PassTuesday, Pow_PassWednesday, Pow_PassThursday, Pow_PassFriday, Pow_PassSaturday, "
             "Pow_PassSunday, Pow_Start_time, Pow_Expire_time, Pow_Check, Pow_Opper, Pow_per_IsOK, Pow_Passtime_IsOK, "
             "Pow_permissions_IsOK, Pow_OpPic, Pow_pic_IsOK, Pow_per_FailNote, Pow_pic_FailNote, Pow_ServerIsOK) "
             "VALUES (:dev, :per, :pid, :mode, :num, :period, :d1, :d2, :d3, :d4, :d5, :d6, :d7, :st, :ex, :chk, :op, "
             "2, 2, 2, :oppic, 2, '', '', 0)");
    q.bind("dev", v.devAutoId);
    q.bind("per", v.perAutoId);
    q.bind("pid", personId);
    q.bind("mode", v.powerMode);
    q.bind("num", v.passNum);
    q.bind("period", v.passPeriod);
    // Placeholders count from 1 while the array counts from 0: days[0], Monday, goes to :d1.
    for (int i = 0; i < 7; ++i) q.bind(QString("d%1").arg(i + 1), v.days[i]);
    q.bind("st", v.startTime);
    q.bind("ex", v.expireTime);
    q.bind("chk", db::flagValue(c.engine(), false));
    q.bind("op", v.opper);
    q.bind("oppic", v.opper);
    if (!q.execSql()) {
        setError(error, q);
        return -1;
    }
    return q.lastInsertId().isValid() ? q.lastInsertId().toInt() : -1;
}

// Fills the numbers first and marks the rows second, so no row turns into a cancel here before its
// number has been filled in. If the second statement fails, the first has only completed empty
// numbers.
bool MarkRowsForPersonDelete(db::Connection& c, int perAutoId, int scene, QString* error) {
    db::Query keep(c);
    // Only empty numbers are filled; one already stored is the number the terminal was given and
    // stays. The worker's key is cast to text to fit the column.
    keep.setSql(scene == 1 ? "UPDATE FC_Power SET Pow_PersonID = (SELECT CAST(W.WI_AutoId AS CHAR(20)) FROM FC_WorkerInfo W "
                             "WHERE W.WI_AutoId = :id) WHERE Per_AutoId = :id2 AND COALESCE(Pow_PersonID, '') = ''"
                           : "UPDATE FC_Power SET Pow_PersonID = (SELECT P.Per_PersonId FROM FC_person P "
                             "WHERE P.Per_AutoId = :id) WHERE Per_AutoId = :id2 AND COALESCE(Pow_PersonID, '') = ''");
    keep.bind("id", perAutoId);
    keep.bind("id2", perAutoId);
    if (!keep.execSql()) {
        setError(error, keep);
        return false;
    }
    db::Query mark(c);
    // Clearing the result code drops the outcome of the earlier operation. Pow_pic_IsOK can stay
    // as it is, since one pending half is enough for the row to be loaded.
    mark.setSql("UPDATE FC_Power SET Pow_Opper = 3, Pow_OpPic = 3, Pow_per_IsOK = 2, Pow_ServerIsOK = 0 WHERE Per_AutoId = :id");
    mark.bind("id", perAutoId);
    if (!mark.execSql()) {
        setError(error, mark);
        return false;
    }
    return true;
}

}  // namespace perm
