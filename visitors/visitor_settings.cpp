// Visitor settings and visitor data.
#include "visitors/visitor_settings.h"

#include "base/helpers.h"
#include "db/connection.h"
#include "db/schema.h"
#include "db/transaction.h"
#include "devices/device_table.h"

namespace app {

// Keeps the in-memory list of visitor terminals, builds the time-window texts, and reads and
// writes the visitor tables of the database. LoadVisitorDeviceSettings joins the settings rows
// with their device rows and swaps the result into one shared list, whose mutex guards replace,
// snapshot and contains. SaveVisitorRecord turns one identity message into a visitor row and a
// visit record. The remaining functions read or count rows for their callers, and
// replaceVisitorSetRows rewrites the whole settings table in one transaction.
void VisitorTerminalList::replace(std::vector<TDevInfo_Visitor> entries) {
    std::lock_guard lock(mutex_);
    entries_ = std::move(entries);
}

// Returns a copy made under the lock, so the caller can walk it while another thread replaces the
// list.
std::vector<TDevInfo_Visitor> VisitorTerminalList::snapshot() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

// An empty address never matches. This matters because LoadVisitorDeviceSettings keeps blank
// entries, with an empty ip, for settings rows that have no device.
bool VisitorTerminalList::contains(const QString& ip) const {
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_)
        if (!ip.isEmpty() && e.ip == ip) return true;
    return false;
}

VisitorTerminalList& visitorTerminals() {
    // Built on the first call and shared by all callers; C++ makes this initialisation
    // thread-safe, and the list's own mutex covers later use.
    static VisitorTerminalList list;
    return list;
}

bool LoadVisitorDeviceSettings(db::Connection& c) {
    db::Query settings(c);
    settings.setSql("SELECT * FROM FC_Visitor_Set ORDER BY VisS_AutoId");
    if (!settings.open()) return false;  // a failed read leaves the list
    std::vector<TDevInfo_Visitor> list;
    db::Query dev(c);
    // Read once before the loop, then used for each device row whose own password is empty.
    const QString defaultPassword = devices::defaultDevicePassword();
    for (; !settings.eof(); settings.next()) {
        TDevInfo_Visitor v;
        v.ip = settings.fieldText("VisS_DevIP").trimmed();
        v.VisS_NeedSetFlag = settings.fieldInt("VisS_NeedSetFlag");
        v.VisS_SetTime = settings.fieldText("VisS_SetTime");
        v.VisS_SetTimeLen = settings.fieldText("VisS_SetTimeLen");
        v.VisS_SetTimeMode = settings.fieldText("VisS_SetTimeMode");
        dev.setSql("SELECT * FROM FC_device WHERE Dev_IP = :ip");
        dev.bind("ip", v.ip);
        // A failed device query and an address without a device row take the same path, the else
        // branch below.
        if (dev.open() && !dev.eof()) {
            TDevInfo_FirstMain& d = v.dev;
            d.AutoId = dev.fieldInt("Dev_AutoId");
            d.DevIP = dev.fieldText("Dev_IP");
            d.DevSN = dev.fieldText("Dev_SN");
            d.DevName = dev.fieldText("Dev_Name");
            d.DevArea = dev.fieldText("Dev_Area");
            d.DevType = dev.fieldText("Dev_Type");
            d.DevInOut = dev.fieldText("Dev_InOut");
            d.DevState = dev.fieldText("Dev_State");
            // An empty port column falls back to 8090, so a found device has a port text.
            d.DevPort = dev.fieldText("Dev_Port").isEmpty() ? QString("8090") : dev.fieldText("Dev_Port");
            d.DevPassword = dev.fieldText("Dev_Password").isEmpty() ? defaultPassword : dev.fieldText("Dev_Password");
            d.DevVersion = d.DevIP;
            d.IsCW = dev.fieldInt("Dev_IsCW");
            d.PersonCount = dev.fieldText("Dev_personCount");
            d.FaceCount = dev.fieldText("Dev_faceCount");
            d.LoginHandle = -1;
        } else {
            // The reset also drops the ip and window read above, so the list still has one entry
            // per settings row but this one matches no address.
            v = TDevInfo_Visitor{};  // no device row: the entry stays empty
        }
        list.push_back(std::move(v));
    }
    // The list is swapped in one step after all rows are read, so readers see either the old list
    // or the new one, never a half-filled one.
    visitorTerminals().replace(std::move(list));
    return false;
}

// The window opens at midnight and closes at the given time: 18:30 gives "00:00:00,18:30:00".
QString deadlineWindow(const QTime& until) { return "00:00:00," + until.toString("hh:mm:ss"); }

// Gives two fields when the window ends today and four when it crosses midnight. At 10:00:00 with
// 2 hours the result is "10:00:00,12:00:01"; at 22:00:00 with 3 hours it is
// "22:00:00,23:59:59,00:00:00,01:00:01", today's part followed by tomorrow's.
QString durationWindow(const QDateTime& now, int hours) {
    // The cast widens hours before the multiplication, so the product cannot overflow an int.
    const QDateTime end = now.addSecs(static_cast<qint64>(hours) * 3600 + 1);
    const QString start = now.time().toString("hh:mm:ss");
    // A window that ends at 23:59:59 still ends today.
    if (end.date() == now.date()) return start + "," + end.time().toString("hh:mm:ss");
    return start + ",23:59:59,00:00:00," + end.time().toString("hh:mm:ss");
}

// Shows only the outer ends of a window. The four-field "22:00:00,23:59:59,00:00:00,01:00:01"
// becomes "22:00:00 ~ 01:00:01", skipping the midnight fields; a text without a comma, including
// an empty one, comes back unchanged.
QString windowDisplay(const QString& window) {
    const QStringList t = window.split(',');
    if (t.size() < 2) return window;
    return t.first() + " ~ " + (t.size() >= 4 ? t[3] : t.last());
}

namespace {

// `v` cut to the width of its text column (characters, as MySQL counts
// them), so that a server in strict mode never refuses the row and the
// embedded file keeps the same text.
QString fitColumn(const char* table, const char* column, const QString& v) {
    const db::TableDef* t = db::tableDef(table);
    // A table or column missing from the schema leaves the text uncut, as does a column that is
    // not Str or has no positive width.
    if (!t) return v;
    for (const db::ColumnDef& c : t->columns) {
        if (c.name != QLatin1String(column)) continue;
        if (c.kind != db::ColumnKind::Str || c.width <= 0) return v;
        qsizetype at = 0;
        // QString counts UTF-16 units, so a surrogate pair advances by two units but counts as one
        // character. With width 2, a letter followed by an emoji keeps 3 units, and the pair is
        // never split.
        for (int n = 0; n < c.width && at < v.size(); ++n) at += v.at(at).isHighSurrogate() && at + 1 < v.size() ? 2 : 1;
        return v.left(at);
    }
    return v;
}

}  // namespace

// A message with result "1" first updates or inserts the person's row in FC_Visitor; any result
// then adds a row to FC_Visitor_Record. The first statement that fails ends the call with false
// and its database error; on success *error is left as it was.
bool SaveVisitorRecord(db::Connection& c, const QJsonObject& identity, const QString& snapPath,
                       const QString& comparePath, const QDateTime& now, QString* error) {
    // Accepts fields sent as text or as numbers, so a numeric 1 in "result" also compares equal to
    // "1". Numbers keep 15 significant digits; a missing, null or nested value becomes an empty
    // text.
    auto text = [&](const char* key) {
        const QJsonValue v = identity.value(key);
        if (v.isString()) return v.toString();
        if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
        if (v.isBool()) return QString(v.toBool() ? "true" : "false");
        return QString();
    };
    // Turns dotted dates into dashed ones: "2024.01.31" becomes "2024-01-31".
    auto dashed = [&](const char* key) { return text(key).replace('.', '-'); };
    auto failed = [&](const db::Query& q) {
        if (error) *error = q.lastError();
        return false;
    };
    const QString nowText = now.toString("yyyy-MM-dd hh:mm:ss");
    if (text("result") == "1") {
        auto v = [](const char* column, const QString& value) { return fitColumn("FC_Visitor", column, value); };
        db::Query find(c);
        find.setSql("SELECT Vis_AutoId, Vis_IsPower FROM FC_Visitor WHERE Vis_PersonId = :pid");
        // The id is cut exactly as the insert below cuts it; otherwise an overlong id would never
        // find its stored row and each visit would add another visitor.
        find.bind("pid", v("Vis_PersonId", text("personId")));
        if (!find.open()) return failed(find);
        db::Query w(c);
        if (!find.eof()) {
            // A visitor taken off the terminals (or waiting for it) comes back unreviewed.
            const int state = find.fieldInt("Vis_IsPower", 0);
            const bool revived = state == 3 || state == 4 || state == 5;
            // The state goes back to 0 on every update, but the review verdict is reset only for a
            // revived visitor; others keep theirs. The :verify placeholder is in the statement
            // only in that case, so its bind below has the same condition.
            w.setSql(QString("UPDATE FC_Visitor SET Vis_Name = :name, Vis_Gender = :gender, Vis_Ethnic = :ethnic, "
                             "Vis_Birthday = :birthday, Vis_Address = :address, Vis_Expiredate = :expire, "
                             "Vis_IssuingAuthority = :issuer, Vis_FaceId1 = :face, Vis_PathPic1 = :pic1, "
                             "Vis_PathPic2 = :pic2, Vis_IsPower = 0, ") +
                     (revived ? "Vis_VerifyState = :verify, " : "") + "Vis_snaptime = :snap WHERE Vis_AutoId = :key");
            if (revived) w.bind("verify", QString("未审核"));
            w.bind("key", find.fieldText("Vis_AutoId").toLongLong());
        } else {
            w.setSql("INSERT INTO FC_Visitor (Vis_IdNum, Vis_PersonId, Vis_Name, Vis_ID, Vis_Gender, Vis_Ethnic, "
                     "Vis_Birthday, Vis_Address, Vis_Expiredate, Vis_IssuingAuthority, Vis_FaceId1, Vis_PathPic1, "
                     "Vis_PathPic2, Vis_snaptime, Vis_CreateTime, Vis_JudgeDatetime, Vis_VerifyState, Vis_IsPower, "
                     "Vis_Phone, Vis_IcNum, Vis_CreateTimeInt) VALUES (:idnum, :pid, :name, :idnum2, :gender, "
                     ":ethnic, :birthday, :address, :expire, :issuer, :face, :pic1, :pic2, :snap, :created, :judge, "
                     ":verify, 0, '', '', :createdInt)");
            // These binds belong to the insert alone. An update leaves the person id, ID number,
            // creation times and judge date as first stored.
            w.bind("pid", v("Vis_PersonId", text("personId")));
            w.bind("idnum2", v("Vis_ID", text("idNum")));
            w.bind("created", nowText);
            w.bind("judge", now.date().toString("yyyy-MM-dd"));
            w.bind("verify", QString("未审核"));
            w.bind("createdInt", LocalToStoredSeconds(now));
            w.bind("idnum", v("Vis_IdNum", text("idNum")));
        }
        // From here on the placeholders exist in both statements, so the update and the insert
        // share the binds.
        w.bind("name", v("Vis_Name", text("fullname")));
        w.bind("gender", v("Vis_Gender", text("gender")));
        w.bind("ethnic", v("Vis_Ethnic", text("ethnic")));
        w.bind("birthday", v("Vis_Birthday", dashed("birthday")));
        w.bind("address", v("Vis_Address", text("address")));
        w.bind("expire", v("Vis_Expiredate", dashed("expiredate")));
        w.bind("issuer", v("Vis_IssuingAuthority", text("issuingAuthority")));
        w.bind("face", v("Vis_FaceId1", text("faceId")));
        // Paths are bound uncut, since a shortened path would name another file. An empty path
        // overwrites the stored one on update.
        w.bind("pic1", snapPath);
        w.bind("pic2", comparePath);
        w.bind("snap", dashed("snaptime"));
        if (!w.execSql()) return failed(w);
    }
    // Same helper as above, but with the widths of the record table, which has its own columns.
    auto v = [](const char* column, const QString& value) { return fitColumn("FC_Visitor_Record", column, value); };
    db::Query r(c);
    r.setSql("INSERT INTO FC_Visitor_Record (VisR_IdNum, VisR_PersonId, VisR_Name, VisR_Gender, VisR_Ethnic, "
             "VisR_Birthday, VisR_address, VisR_Expiredate, VisR_IssuingAuthority, VisR_faceId, VisR_snapPic, "
             "VisR_comparePic, VisR_opt, VisR_grantEndTime, VisR_grantStartTime, VisR_room, VisR_score, VisR_result, "
             "VisR_snaptime, VisR_CreateTime) VALUES (:idnum, :pid, :name, :gender, :ethnic, :birthday, :address, "
             ":expire, :issuer, :face, :snapPic, :comparePic, :opt, :grantEnd, :grantStart, :room, :score, :result, "
             ":snap, :created)");
    r.bind("idnum", v("VisR_IdNum", text("idNum")));
    r.bind("pid", v("VisR_PersonId", text("personId")));
    r.bind("name", v("VisR_Name", text("fullname")));
    r.bind("gender", v("VisR_Gender", text("gender")));
    r.bind("ethnic", v("VisR_Ethnic", text("ethnic")));
    r.bind("birthday", v("VisR_Birthday", dashed("birthday")));
    r.bind("address", v("VisR_address", text("address")));
    r.bind("expire", v("VisR_Expiredate", text("expiredate")));
    r.bind("issuer", v("VisR_IssuingAuthority", text("issuingAuthority")));
    r.bind("face", v("VisR_faceId", text("faceId")));
    r.bind("snapPic", snapPath);
    r.bind("comparePic", comparePath);
    r.bind("opt", v("VisR_opt", text("opt")));
    r.bind("grantEnd", v("VisR_grantEndTime", text("grantEndTime")));
    r.bind("grantStart", v("VisR_grantStartTime", text("grantStartTime")));
    r.bind("room", v("VisR_room", text("room")));
    r.bind("score", v("VisR_score", text("score")));
    r.bind("result", v("VisR_result", text("result")));
    r.bind("snap", text("snaptime"));
    r.bind("created", nowText);
    if (!r.execSql()) return failed(r);
    return true;
}

// The output is cleared first, so a failed read leaves it empty. Rows come by level and then by
// id, so areas of a lower level number precede those of a higher one.
bool readVisitorAreas(db::Connection& c, std::vector<VisitorAreaRow>* out) {
    out->clear();
    db::Query q(c);
    q.setSql("SELECT DA_AutoID, DA_AreaID, DA_AreaName, DA_AreaLev FROM FC_DevArea ORDER BY DA_AreaLev, DA_AutoID");
    if (!q.open()) return false;
    for (; !q.eof(); q.next())
        out->push_back({q.fieldText("DA_AutoID"), q.fieldText("DA_AreaID"), q.fieldText("DA_AreaName"),
                        q.fieldText("DA_AreaLev")});
    return true;
}

bool readVisitorTerminals(db::Connection& c, std::vector<VisitorTerminalRow>* out) {
    out->clear();
    db::Query q(c);
    // In SQL a NULL Dev_State does not satisfy <>, so such devices are left out along with the
    // disabled ones.
    q.setSql("SELECT Dev_Name, Dev_IP, Dev_Area FROM FC_device WHERE Dev_State <> :off ORDER BY Dev_AutoId");
    q.bind("off", QString("未启用"));
    if (!q.open()) return false;
    for (; !q.eof(); q.next()) out->push_back({q.fieldText("Dev_Name"), q.fieldText("Dev_IP"), q.fieldText("Dev_Area")});
    return true;
}

bool readVisitorSetRows(db::Connection& c, std::vector<VisitorSetRow>* out) {
    out->clear();
    db::Query q(c);
    q.setSql("SELECT * FROM FC_Visitor_Set ORDER BY VisS_AutoId");
    if (!q.open()) return false;
    for (; !q.eof(); q.next()) {
        VisitorSetRow r;
        r.ip = q.fieldText("VisS_DevIP").trimmed();
        // Any non-zero flag counts as set; replaceVisitorSetRows writes it back as 1 or 0.
        r.needSet = q.fieldInt("VisS_NeedSetFlag") != 0;
        r.window = q.fieldText("VisS_SetTime");
        r.hours = q.fieldText("VisS_SetTimeLen").trimmed();
        r.mode = q.fieldText("VisS_SetTimeMode");
        r.name = q.fieldText("VisS_DevName");
        out->push_back(r);
    }
    return true;
}

// A failed query also gives 0, so the caller cannot tell it from an empty table.
int countVisitorSetRows(db::Connection& c, bool auditOnly) {
    db::Query q(c);
    q.setSql(auditOnly ? "SELECT COUNT(*) AS n FROM FC_Visitor_Set WHERE VisS_NeedSetFlag = 1"
                       : "SELECT COUNT(*) AS n FROM FC_Visitor_Set");
    return q.open() ? q.fieldInt("n") : 0;
}

int countVisitorsAwaitingAudit(db::Connection& c) {
    db::Query q(c);
    // State 0 is what SaveVisitorRecord writes for new and updated visitors. Rows with a NULL
    // state are not counted.
    q.setSql("SELECT COUNT(*) AS n FROM FC_Visitor WHERE Vis_IsPower = 0 OR Vis_IsPower = 2");
    return q.open() ? q.fieldInt("n") : 0;
}

// Deletes all settings rows and inserts the given ones in order. Returns the number written, or 0
// on failure; an empty `rows` also returns 0 after clearing the table, so the two differ only in
// whether *error was set.
int replaceVisitorSetRows(db::Connection& c, const std::vector<VisitorSetRow>& rows, const QDateTime& now,
                          QString* error) {
    db::Transaction t(c);
    if (!t.open()) {
        if (error) *error = t.error();
        return 0;
    }
    db::Query q(c);
    q.setSql("DELETE FROM FC_Visitor_Set");
    bool ok = q.execSql();
    int written = 0;
    for (const VisitorSetRow& r : rows) {
        // Stops before the next setSql, so q still holds the error of the statement that failed
        // when it is read after the loop.
        if (!ok) break;
        q.setSql("INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag, VisS_SetTime, VisS_DevName, VisS_DevArea, "
                 "VisS_SetTimeLen, VisS_SetTimeMode, VisS_CreateTime) VALUES (:ip, :flag, :t, :name, '', :len, "
                 ":mode, :created)");
        q.bind("ip", r.ip);
        q.bind("flag", r.needSet ? 1 : 0);
        q.bind("t", r.window);
        q.bind("name", r.name);
        q.bind("len", r.hours);
        q.bind("mode", r.mode);
        q.bind("created", now.toString("yyyy-MM-dd hh:mm:ss"));
        ok = q.execSql();
        if (ok) ++written;
    }
    // Returns without committing, so neither the delete nor the rows already inserted are
    // committed.
    if (!ok) {
        if (error) *error = q.lastError();
        return 0;
    }
    // The count is reported only once the commit has succeeded.
    if (!t.commit()) {
        if (error) *error = t.error();
        return 0;
    }
    return written;
}

}  // namespace app
