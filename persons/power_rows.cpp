// Permission rows from templates: grant, upsert, template change, re-send
// marks and delete marks.
#include "persons/power_rows.h"

#include <QDateTime>
#include <optional>
#include <utility>
#include <vector>

namespace persons {
namespace {

// Template column -> permission row column, copied as read.
const std::pair<const char*, const char*> kPassColumns[] = {
    {"PM_PassNum", "Pow_PassNum"},           {"PM_PassPeriod", "Pow_PassPeriod"},
    {"PM_PassMonday", "Pow_PassMonday"},     {"PM_PassTuesday", "Pow_PassTuesday"},
    {"PM_PassWednesday", "Pow_PassWednesday"}, {"PM_PassThursday", "Pow_PassThursday"},
    {"PM_PassFriday", "Pow_PassFriday"},     {"PM_PassSaturday", "Pow_PassSaturday"},
    {"PM_PassSunday", "Pow_PassSunday"},     {"PM_Start_time", "Pow_Start_time"},
    {"PM_Expire_time", "Pow_Expire_time"},
};

// One FC_PowerMode row held in memory. pass[i] is the value for kPassColumns[i], and bindPass
// indexes it without a check, so the vector must hold exactly one entry per pair, in the same
// order.
struct Template {
    QString name;
    QString devIps;
    std::vector<QVariant> pass;  // in kPassColumns order
};

// *dbFailed (when given) is set when the statement failed, not when nothing was found.
std::optional<Template> readTemplate(db::Connection& c, const QString& name, bool* dbFailed = nullptr) {
    db::Query q(c);
    // Only the first row is used; when several templates share a name, the one with the lowest
    // PM_AutoId wins.
    q.setSql("SELECT * FROM FC_PowerMode WHERE PM_Name = :n ORDER BY PM_AutoId");
    q.bind("n", name);
    if (!q.open()) {
        if (dbFailed) *dbFailed = true;
        return std::nullopt;
    }
    if (q.eof()) return std::nullopt;
    Template t;
    // The name is the one asked for, not the column as stored, and it later goes into
    // Pow_PowerMode.
    t.name = name;
    t.devIps = q.fieldText("PM_DevIP");
    for (const auto& [pm, pow] : kPassColumns) {
        (void)pow;
        QVariant v = q.field(pm);
        // Dates travel as text into the text columns of the row.
        if (v.metaType().id() == QMetaType::QDateTime) v = v.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
        t.pass.push_back(v);
    }
    return t;
}

// Runs a one-value lookup. The statement must name its parameter :v and alias the key as id. A
// failed statement and an empty result both give nullopt; only dbFailed tells them apart.
std::optional<int> readId(db::Connection& c, const QString& sql, const QString& value, bool* dbFailed = nullptr) {
    db::Query q(c);
    q.setSql(sql);
    q.bind("v", value);
    if (!q.open()) {
        if (dbFailed) *dbFailed = true;
        return std::nullopt;
    }
    if (q.eof()) return std::nullopt;
    return q.fieldInt("id");
}

std::optional<int> personKey(db::Connection& c, const QString& personId, bool* dbFailed = nullptr) {
    return readId(c, "SELECT Per_AutoId AS id FROM FC_person WHERE Per_PersonId = :v ORDER BY Per_AutoId", personId,
                  dbFailed);
}

// Takes no dbFailed, so a failed statement looks the same to callers as an unknown terminal. The
// IP is trimmed before the comparison; Dev_IP is compared as stored.
std::optional<int> deviceKey(db::Connection& c, const QString& ip) {
    return readId(c, "SELECT Dev_AutoId AS id FROM FC_device WHERE Dev_IP = :v ORDER BY Dev_AutoId", ip.trimmed());
}

// The parameter names are the row's own column names, which is what passValueList and
// passAssignments generate. A pair added to kPassColumns therefore reaches the read, the insert
// and the update together.
void bindPass(db::Query& q, const Template& t) {
    for (size_t i = 0; i < std::size(kPassColumns); ++i) q.bind(kPassColumns[i].second, t.pass[i]);
}

// Each entry starts with a comma, giving ", Pow_PassNum, Pow_PassPeriod" and so on, so the text
// must follow at least one column in the statement. passValueList and passAssignments work the
// same way.
QString passColumnList() {
    QString s;
    for (const auto& [pm, pow] : kPassColumns) {
        (void)pm;
        s += QString(", ") + pow;
    }
    return s;
}

// Must run over the pairs in the same order as passColumnList, because INSERT matches columns and
// values by position.
QString passValueList() {
    QString s;
    for (const auto& [pm, pow] : kPassColumns) {
        (void)pm;
        s += QString(", :") + pow;
    }
    return s;
}

QString passAssignments() {
    QString s;
    for (const auto& [pm, pow] : kPassColumns) {
        (void)pm;
        s += QString(", ") + pow + " = :" + pow;
    }
    return s;
}

// Adds a row without looking for an existing one for this person and terminal;
// UpsertTemplatePowerRow does that check before calling. The row starts as an add, for the
// permission and for the picture, with its four state columns pending.
bool insertRow(db::Connection& c, int devKey, int perKey, const QString& personId, const Template& t) {
    db::Query q(c);
    q.setSql("INSERT INTO FC_Power (Dev_AutoId, Per_AutoId, Pow_PersonID, Pow_PowerMode" + passColumnList() +
             ", Pow_Opper, Pow_Passtime_IsOK, Pow_permissions_IsOK, Pow_per_IsOK, Pow_OpPic, Pow_pic_IsOK) "
             "VALUES (:dev, :per, :pid, :mode" + passValueList() + ", :op, :s1, :s2, :s3, :oppic, :s4)");
    q.bind("dev", devKey);
    q.bind("per", perKey);
    q.bind("pid", personId);
    q.bind("mode", t.name);
    bindPass(q, t);
    q.bind("op", kOpAdd);
    q.bind("oppic", kOpAdd);
    for (const char* s : {"s1", "s2", "s3", "s4"}) q.bind(s, kPending);
    return q.execSql();
}

}  // namespace

// Trims the parts and drops blank ones: "a, ,b," gives a and b, and an empty text gives an empty
// list.
QStringList splitDeviceIps(const QString& pmDevIp) {
    QStringList out;
    for (const QString& part : pmDevIp.split(','))
        if (!part.trimmed().isEmpty()) out << part.trimmed();
    return out;
}

bool InsertTemplatePowerRow(db::Connection& c, const QString& personId, const QString& templateName,
                            const QString& ip) {
    const auto per = personKey(c, personId);
    const auto dev = deviceKey(c, ip);
    const auto t = readTemplate(c, templateName);
    // Nothing is written unless the person, the terminal and the template were found.
    if (!per || !dev || !t) return false;
    return insertRow(c, *dev, *per, personId, *t);
}

bool GrantTemplateDevices(db::Connection& c, const QString& personId, const QString& templateName) {
    const auto t = readTemplate(c, templateName);
    if (!t) return false;
    bool ok = true;
    // The call stands left of && so that a failed terminal does not stop the later ones: with
    // results true, false, true, three inserts are tried and false is returned. A template without
    // IPs returns true and writes nothing.
    for (const QString& ip : splitDeviceIps(t->devIps)) ok = InsertTemplatePowerRow(c, personId, templateName, ip) && ok;
    return ok;
}

bool UpsertTemplatePowerRow(db::Connection& c, const QString& personId, const QString& templateName,
                            const QString& ip) {
    const auto per = personKey(c, personId);
    const auto dev = deviceKey(c, ip);
    const auto t = readTemplate(c, templateName);
    if (!per || !dev || !t) return false;
    db::Query find(c);
    find.setSql("SELECT Pow_AutoId FROM FC_Power WHERE Dev_AutoId = :dev AND Per_AutoId = :per ORDER BY Pow_AutoId");
    find.bind("dev", *dev);
    find.bind("per", *per);
    if (!find.open()) return false;
    if (find.eof()) return insertRow(c, *dev, *per, personId, *t);
    db::Query q(c);
    // The keys are the person and the terminal, not Pow_AutoId, so duplicate rows of the pair are
    // updated together. A row marked for deletion becomes an update again, which
    // ChangePersonTemplate relies on.
    q.setSql("UPDATE FC_Power SET Pow_PowerMode = :mode" + passAssignments() +
             ", Pow_Opper = :op, Pow_Passtime_IsOK = :s1, Pow_permissions_IsOK = :s2, Pow_per_IsOK = :s3, "
             "Pow_OpPic = :oppic, Pow_pic_IsOK = :s4 WHERE Dev_AutoId = :dev AND Per_AutoId = :per");
    q.bind("mode", t->name);
    bindPass(q, *t);
    q.bind("op", kOpUpdate);
    q.bind("oppic", kOpUpdate);
    for (const char* s : {"s1", "s2", "s3", "s4"}) q.bind(s, kPending);
    q.bind("dev", *dev);
    q.bind("per", *per);
    return q.execSql();
}

bool ChangePersonTemplate(db::Connection& c, const QString& personId, const QString& oldTemplate,
                          const QString& newTemplate) {
    bool ok = false;
    // Deletes are marked first and the new template's terminals upserted afterwards. If the old
    // template holds A and B and the new one B and C, A stays a delete, B turns from delete to
    // update, and C gets an add row. In the reverse order B would still carry the old template's
    // name only if its upsert failed.
    if (const auto per = personKey(c, personId)) {
        db::Query q(c);
        q.setSql("UPDATE FC_Power SET Pow_Opper = :op, Pow_OpPic = :oppic, Pow_Passtime_IsOK = :s1, "
                 "Pow_permissions_IsOK = :s2, Pow_per_IsOK = :s3, Pow_pic_IsOK = :s4 "
                 "WHERE Per_AutoId = :per AND Pow_PowerMode = :old");
        q.bind("op", kOpDelete);
        q.bind("oppic", kOpDelete);
        for (const char* s : {"s1", "s2", "s3", "s4"}) q.bind(s, kPending);
        q.bind("per", *per);
        q.bind("old", oldTemplate);
        ok = q.execSql();
    }
    const auto t = readTemplate(c, newTemplate);
    // The delete marks are already written at this point, so false does not mean that the rows are
    // unchanged.
    if (!t) return false;
    for (const QString& ip : splitDeviceIps(t->devIps)) ok = UpsertTemplatePowerRow(c, personId, newTemplate, ip) && ok;
    return ok;
}

bool MarkPersonPowerRows(db::Connection& c, const QString& personId, const QString& oldTemplate,
                         const QString& newTemplate, bool* dbFailed) {
    bool failedHere = false;
    // With a local to point at, the code below can set the flag without testing for null.
    if (!dbFailed) dbFailed = &failedHere;
    // A row waiting to be deleted from its terminal stays a delete: turning
    // it into an update would put the person back on a terminal that the
    // template no longer holds.
    static const QString kNotDeleted = QString(" AND (Pow_Opper IS NULL OR Pow_Opper <> %1)").arg(kOpDelete);
    const auto per = personKey(c, personId, dbFailed);
    if (!per) return false;
    db::Query q(c);
    const QString states = "Pow_Opper = :op, Pow_Passtime_IsOK = :s1, Pow_permissions_IsOK = :s2, "
                           "Pow_per_IsOK = :s3, Pow_OpPic = :oppic, Pow_pic_IsOK = :s4";
    // With the same template only the operation and state columns change, and the template is not
    // read. Otherwise its name and pass columns are rewritten too. Either way the person's rows
    // are chosen without regard to their current template, and no rows are added for the new
    // template's IPs.
    if (oldTemplate == newTemplate) {
        q.setSql("UPDATE FC_Power SET " + states + " WHERE Per_AutoId = :per" + kNotDeleted);
    } else {
        const auto t = readTemplate(c, newTemplate, dbFailed);
        if (!t) return false;
        q.setSql("UPDATE FC_Power SET Pow_PowerMode = :mode" + passAssignments() + ", " + states +
                 " WHERE Per_AutoId = :per" + kNotDeleted);
        q.bind("mode", t->name);
        bindPass(q, *t);
    }
    q.bind("op", kOpUpdate);
    q.bind("oppic", kOpUpdate);
    for (const char* s : {"s1", "s2", "s3", "s4"}) q.bind(s, kPending);
    q.bind("per", *per);
    if (q.execSql()) return true;
    *dbFailed = true;
    return false;
}

bool PlacePersonPhoto(db::Connection& c, app::StagedFile& photo, const QString& personId) {
    // The file must be in place before the rows turn pending, or a sender could pick up a row and
    // still send the old photo.
    if (!photo.commit()) return false;
    // The rows' operations stay (a new person's adds stay adds, a delete a delete).
    if (const auto per = personKey(c, personId)) {
        db::Query q(c);
        q.setSql("UPDATE FC_Power SET Pow_per_IsOK = :s, Pow_pic_IsOK = :s2 "
                 "WHERE Per_AutoId = :per AND (Pow_Opper IS NULL OR Pow_Opper <> :del)");
        q.bind("s", kPending);
        q.bind("s2", kPending);
        q.bind("per", *per);
        q.bind("del", kOpDelete);
        // The result is not passed on: true from this function means that the photo is in place,
        // whether or not rows were marked.
        q.execSql();
    }
    return true;
}

bool markMarkedPersonsPowerDeleted(db::Connection& c) {
    db::Query q(c);
    // NULLIF turns an empty Pow_PersonID into NULL, so COALESCE fills it from FC_person and keeps
    // an ID that is already there. Both subqueries need the person's FC_person row, so this must
    // run before that row is removed. Pow_OpPic and the other state columns stay as they were.
    q.setSql("UPDATE FC_Power SET Pow_Opper = :op, Pow_per_IsOK = :s, "
             "Pow_PersonID = COALESCE(NULLIF(Pow_PersonID, ''), "
             "(SELECT p.Per_PersonId FROM FC_person p WHERE p.Per_AutoId = FC_Power.Per_AutoId)) "
             "WHERE Per_AutoId IN (SELECT Per_AutoId FROM FC_person WHERE Per_Check <> 0)");
    q.bind("op", kOpDelete);
    q.bind("s", kPending);
    return q.execSql();
}

}  // namespace persons
