// Permission templates: text forms, checks, add, edit with its carry-over to
// the permission rows, delete.
#include "permissions/templates.h"

#include "db/transaction.h"
#include "permissions/power_rows.h"

namespace perm {

namespace {
// Index 0 is Monday, matching TemplateRow::days. The same suffixes serve both tables:
// col("PM_Pass", 0) gives PM_PassMonday and col("Pow_Pass", 0) gives Pow_PassMonday, so the order
// and spelling here must fit both.
const char* const kDayCols[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
QString col(const char* prefix, int d) { return QString(prefix) + kDayCols[d]; }
}  // namespace

// Switched-off periods leave no gap: with only periods 1 and 3 on, the text has four items, not
// six.
QString BuildPassPeriod(const PassPeriod periods[3]) {
    QStringList items;
    for (int i = 0; i < 3; ++i)
        if (periods[i].on) items << periods[i].start.toString("HH:mm:ss") << periods[i].end.toString("HH:mm:ss");
    return items.join(",");
}

void JXPassPeriod(const QString& text, PassPeriod periods[3]) {
    // Only the flags are reset. The times keep what the caller had, so a period the text doesn't
    // mention is off but still holds its old start and end.
    for (int i = 0; i < 3; ++i) periods[i].on = false;
    const QStringList items = text.split(',');
    // Splitting an empty text still yields one empty item, which would switch period 1 on in the
    // loop below.
    if (text.isEmpty()) return;
    // Even items are starts and odd ones ends. "08:00:00,12:00:00,13:00" sets period 1 to
    // 08:00-12:00, then item 2 switches period 2 on with start 13:00 and leaves its end as it was.
    for (int i = 0; i < items.size() && i < 6; ++i) {
        PassPeriod& p = periods[i / 2];
        if (i % 2 == 0) p.on = true;
        QTime t = QTime::fromString(items[i].trimmed(), "H:mm:ss");
        // Second try for times written without seconds, such as "8:30".
        if (!t.isValid()) t = QTime::fromString(items[i].trimmed(), "H:mm");
        if (!t.isValid()) continue;
        (i % 2 == 0 ? p.start : p.end) = t;
    }
}

TemplateRow BuildTemplateValues(const QString& name, QDate start, QDate end, const PassPeriod periods[3],
                                const bool days[7], const QString& passNum) {
    TemplateRow v;
    v.name = name;
    // The dates widen to whole days: the first day counts from one second past midnight, the last
    // one up to 23:59:59.
    v.start = start.toString("yyyy-MM-dd") + " 00:00:01";
    v.expire = end.toString("yyyy-MM-dd") + " 23:59:59";
    v.passNum = passNum;
    for (int d = 0; d < 7; ++d) v.days[d] = days[d] ? "1" : "0";
    v.passPeriod = BuildPassPeriod(periods);
    return v;
}

// Returns the first failure in the order name, dates, periods. Equal starts and ends pass, and a
// switched-off period is not checked, whatever times it holds.
TemplateCheck CheckTemplate(const QString& name, QDate start, QDate end, const PassPeriod periods[3]) {
    if (name.trimmed().isEmpty()) return TemplateCheck::EmptyName;
    if (start > end) return TemplateCheck::StartAfterEnd;
    const TemplateCheck per[3] = {TemplateCheck::Period1, TemplateCheck::Period2, TemplateCheck::Period3};
    for (int i = 0; i < 3; ++i)
        if (periods[i].on && periods[i].start > periods[i].end) return per[i];
    return TemplateCheck::Ok;
}

QString CheckText(TemplateCheck c) {
    switch (c) {
    case TemplateCheck::Ok: return {};
    case TemplateCheck::EmptyName: return "权限模板名称不能为空！";
    case TemplateCheck::StartAfterEnd: return "【有效开始时间】不能大于【有效结束时间】";
    case TemplateCheck::Period1: return "【时间段1】中的【开始时段】不能大于【结束时段】";
    case TemplateCheck::Period2: return "【时间段2】中的【开始时段】不能大于【结束时段】";
    case TemplateCheck::Period3: return "【时间段3】中的【开始时段】不能大于【结束时段】";
    }
    return {};
}

// The query must stand on a row; callers test eof() first.
static TemplateRow readRow(const db::Query& q) {
    TemplateRow r;
    r.id = q.fieldInt("PM_AutoId");
    r.name = q.fieldText("PM_Name");
    r.passNum = q.fieldText("PM_PassNum");
    r.passPeriod = q.fieldText("PM_PassPeriod");
    for (int d = 0; d < 7; ++d) r.days[d] = q.fieldText(col("PM_Pass", d));
    r.start = q.fieldText("PM_Start_time");
    r.expire = q.fieldText("PM_Expire_time");
    r.devIp = q.fieldText("PM_DevIP");
    return r;
}

bool LoadTemplates(db::Connection& c, std::vector<TemplateRow>* out, QString* error) {
    // Cleared before the query runs, so a failed load leaves an empty list rather than the
    // previous one.
    out->clear();
    db::Query q(c);
    q.setSql("SELECT * FROM FC_PowerMode ORDER BY PM_AutoId");
    if (!q.open()) {
        if (error) *error = q.lastError();
        return false;
    }
    for (; !q.eof(); q.next()) out->push_back(readRow(q));
    return true;
}

// If several rows share the name, the lowest PM_AutoId wins. On a database failure *found is not
// written, so callers must look at the return value first. A null row asks only whether the name
// exists.
bool FindTemplate(db::Connection& c, const QString& name, TemplateRow* row, bool* found, QString* error) {
    db::Query q(c);
    q.setSql("SELECT * FROM FC_PowerMode WHERE PM_Name = :n ORDER BY PM_AutoId");
    q.bind("n", name);
    if (!q.open()) {
        if (error) *error = q.lastError();
        return false;
    }
    *found = !q.eof();
    if (*found && row) *row = readRow(q);
    return true;
}

// Shared by the insert and both updates with rules, so their SQL must use exactly these
// placeholder names. Days go in as numbers, "1" as 1.
static void bindValues(db::Query& q, const TemplateRow& v) {
    q.bind("name", v.name);
    q.bind("num", v.passNum);
    q.bind("per", v.passPeriod);
    for (int d = 0; d < 7; ++d) q.bind("d" + QString::number(d), v.days[d].toInt());
    q.bind("st", v.start);
    q.bind("ex", v.expire);
}

TemplateResult AddTemplate(db::Connection& c, const TemplateRow& v, QString* error) {
    bool found = false;
    if (!FindTemplate(c, v.name, nullptr, &found, error)) return TemplateResult::Failed;
    if (found) return TemplateResult::NameExists;
    QStringList cols{"PM_Name", "PM_PassNum", "PM_PassPeriod"}, vals{":name", ":num", ":per"};
    for (int d = 0; d < 7; ++d) {
        cols << col("PM_Pass", d);
        vals << ":d" + QString::number(d);
    }
    cols << "PM_Start_time" << "PM_Expire_time" << "PM_DevIP";
    vals << ":st" << ":ex" << ":dev";
    db::Query q(c);
    q.setSql("INSERT INTO FC_PowerMode (" + cols.join(",") + ") VALUES (" + vals.join(",") + ")");
    bindValues(q, v);
    q.bind("dev", QString());
    if (!q.execSql()) {
        if (error) *error = q.lastError();
        return TemplateResult::Failed;
    }
    return TemplateResult::Done;
}

EditOutcome EditTemplate(db::Connection& c, const QString& oldName, const TemplateRow& v) {
    EditOutcome out;
    auto fail = [&](const QString& e) {
        out.result = TemplateResult::Failed;
        out.error = e;
        return out;
    };
    // Checked only for a rename; an unchanged name would find the template itself and be refused.
    if (v.name != oldName) {
        bool exists = false;
        // The early returns on a database error rely on EditOutcome starting as Failed.
        if (!FindTemplate(c, v.name, nullptr, &exists, &out.error)) return out;
        if (exists) {
            out.result = TemplateResult::NameExists;
            return out;
        }
    }
    TemplateRow old;
    bool found = false;
    if (!FindTemplate(c, oldName, &old, &found, &out.error)) return out;
    if (!found) {
        out.result = TemplateResult::NotFound;
        return out;
    }
    // Compares the stored texts with the new ones. The name is left out, so a pure rename does not
    // mark rows for another download.
    out.changed = old.start != v.start || old.expire != v.expire || old.passNum != v.passNum ||
                  old.passPeriod != v.passPeriod;
    for (int d = 0; d < 7; ++d) out.changed = out.changed || old.days[d].trimmed() != v.days[d];

    // The template, the rename in both tables and the marked rows are committed together, so no
    // row is left naming a template that is gone.
    db::Transaction t(c);
    if (!t.open()) {
        out.error = t.error();
        return out;
    }
    db::Query q(c);
    QStringList sets{"PM_Name = :name", "PM_PassNum = :num", "PM_PassPeriod = :per", "PM_Start_time = :st",
                     "PM_Expire_time = :ex"};
    for (int d = 0; d < 7; ++d) sets << col("PM_Pass", d) + " = :d" + QString::number(d);
    q.setSql("UPDATE FC_PowerMode SET " + sets.join(", ") + " WHERE PM_Name = :old");
    bindValues(q, v);
    q.bind("old", oldName);
    if (!q.execSql()) return fail(q.lastError());
    // This must run before the rules update below, which finds its rows by the new name.
    if (v.name != oldName) {
        for (const char* sql : {"UPDATE FC_Power SET Pow_PowerMode = :new WHERE Pow_PowerMode = :old",
                                "UPDATE FC_person SET Per_PowerMode = :new WHERE Per_PowerMode = :old"}) {
            db::Query r(c);
            r.setSql(sql);
            r.bind("new", v.name);
            r.bind("old", oldName);
            if (!r.execSql()) return fail(r.lastError());
        }
    }
    if (out.changed) {
        QStringList rs{"Pow_Start_time = :st", "Pow_Expire_time = :ex", "Pow_PassNum = :num", "Pow_PassPeriod = :per",
                       "Pow_Opper = 2", "Pow_OpPic = 2", "Pow_Passtime_IsOK = 2", "Pow_permissions_IsOK = 2",
                       "Pow_per_IsOK = 2", "Pow_pic_IsOK = 2"};
        for (int d = 0; d < 7; ++d) rs << col("Pow_Pass", d) + " = :d" + QString::number(d);
        db::Query r(c);
        // The NULL test is needed because NULL NOT IN (3, 4) is not true in SQL, so rows without
        // an operation would be skipped. The :name in the condition is filled by bindValues.
        r.setSql("UPDATE FC_Power SET " + rs.join(", ") +
                 " WHERE Pow_PowerMode = :name AND (Pow_Opper IS NULL OR Pow_Opper NOT IN (3, 4))");
        bindValues(r, v);
        // Binds the number again, now as an integer for Pow_PassNum; text that is not a number
        // becomes 0.
        r.bind("num", v.passNum.toInt());
        if (!r.execSql()) return fail(r.lastError());
        out.rowsMarked = r.rowsAffected();
    }
    if (!t.commit()) return fail(t.error());
    // Set only after the commit. With any other result, changed and rowsMarked may already be
    // filled but do not describe saved data.
    out.result = TemplateResult::Done;
    return out;
}

TemplateResult DeleteTemplate(db::Connection& c, const QString& name, QString* error) {
    // Refused by name before any query, so this holds even when nobody uses the default template.
    if (name == kDefaultTemplate) return TemplateResult::IsDefault;
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS Num FROM FC_person WHERE Per_PowerMode = :n");
    q.bind("n", name);
    if (!q.open()) {
        if (error) *error = q.lastError();
        return TemplateResult::Failed;
    }
    if (q.fieldInt("Num") > 0) return TemplateResult::InUse;
    db::Query d(c);
    d.setSql("DELETE FROM FC_PowerMode WHERE PM_Name = :n");
    d.bind("n", name);
    // The number of deleted rows is not looked at, so a name without a template also ends as Done.
    if (!d.execSql()) {
        if (error) *error = d.lastError();
        return TemplateResult::Failed;
    }
    return TemplateResult::Done;
}

}  // namespace perm
