// Enterprises and their mirror rows.
#include "site/enterprises.h"

#include "site/site_internal.h"

namespace site {

namespace {
grid::Where nameIn(const QString& column, const QStringList& names) {
    grid::Where w;
    w.addIn(column, names);
    return w;
}

// 1 when a group (OS_Mark 1) has the name: persons filed under either could
// not be told apart. 0 none, -1 failure.
int groupHasName(db::Connection& c, const QString& name, QString* error) {
    db::Query q(c);
    if (!runOn(q, "SELECT COUNT(*) AS C FROM FC_OrganizationalStructure WHERE OS_Address1 = :n AND OS_Mark = 1",
               {{"n", name}}, error))
        return -1;
    // The count is reduced to 0 or 1, which leaves -1 free for a failed query. Callers must test
    // for both non-zero results.
    return q.fieldInt("C") > 0 ? 1 : 0;
}
}  // namespace

const grid::Member& enterprisesMember() {
    // Built once at the first call and shared afterwards. The list, the marks and their clearing
    // all take the table and column names from this one description.
    static const grid::Member m = [] {
        grid::Member e;
        e.table = "FC_Enterprise";
        e.key = "ET_AutoId";
        e.mark = "ET_Check";
        e.name = "ET_Name";
        e.order = "ET_Address ASC, ET_Name ASC";
        e.exportOrder = e.order;
        e.title = {"企业管理", "Enterprises"};
        return e;
    }();
    return m;
}

// The SQL holds only the condition's text; its values are bound at the run, so the same Where has
// to be passed to grid::run as well.
QString enterpriseListSql(const grid::Where& w) {
    const grid::Member& m = enterprisesMember();
    return QString("SELECT * FROM FC_Enterprise%1 ORDER BY %2")
        .arg(w.empty() ? QString() : " WHERE " + w.sql(), grid::fullOrder(m, m.order));
}

grid::Where enterpriseNameWhere(const QString& text) {
    grid::Where w;
    // An empty search text adds no condition, so the list is not restricted. The escape clause
    // belongs to the pattern built by containsPattern; the two have to be used together.
    if (!text.isEmpty()) w.add(QString("ET_Name LIKE ?") + grid::kLikeEscape, {grid::containsPattern(text)});
    return w;
}

grid::Where enterpriseGroupWhere(const QString& group) {
    grid::Where w;
    // ET_Address holds the name of the group. It is trimmed here as it is when stored. Unlike the
    // name search, an empty group does add a condition and finds only enterprises whose group is
    // empty.
    w.add("ET_Address = ?", {group.trimmed()});
    return w;
}

bool clearEnterpriseMarks(db::Connection& c, QString* error) {
    db::Query q(c);
    return grid::run(q, grid::clearMarksSql(enterprisesMember()), {}, {}, error);
}

bool markEnterprises(db::Connection& c, const grid::Where& w, bool on, QString* error) {
    db::Query q(c);
    // w supplies both the condition and its values; the flag is bound apart from them, in the form
    // the engine at hand expects.
    return grid::run(q, grid::markAllSql(enterprisesMember(), w), w, {{":mark", db::flagValue(c.engine(), on)}}, error);
}

bool markEnterprise(db::Connection& c, int id, bool on, QString* error) {
    db::Query q(c);
    return grid::run(q, grid::markRowSql(enterprisesMember()), {},
                     {{":mark", db::flagValue(c.engine(), on)}, {":key", id}}, error);
}

bool markedEnterprises(db::Connection& c, std::vector<Enterprise>* out, QString* error) {
    // Cleared before the query, so a failure leaves an empty list and not the rows of an earlier
    // call.
    out->clear();
    db::Query q(c);
    grid::Where w;
    // Takes the marked rows of the whole table, including those a search in the grid currently
    // hides.
    w.add("ET_Check <> 0");
    if (!grid::run(q, enterpriseListSql(w), w, {}, error)) return false;
    for (; !q.eof(); q.next())
        out->push_back({q.fieldInt("ET_AutoId"), q.fieldText("ET_Name"), q.fieldText("ET_Address"),
                        q.fieldText("ET_CertificateName"), q.fieldText("ET_CertificateID"), q.fieldText("ET_PerName"),
                        q.fieldText("ET_PerPhone"), q.fieldText("ET_Time")});
    return true;
}

// Checks the trimmed name against enterprises and groups, then stores the enterprise and its
// mirror row in one transaction. Either both rows are meant to exist or neither.
EnterpriseSave insertEnterprise(db::Connection& c, const Enterprise& e, int scene, const QDateTime& now,
                                QString* error) {
    const QString name = e.name.trimmed();
    db::Query q(c);
    if (!runOn(q, "SELECT COUNT(*) AS C FROM FC_Enterprise WHERE ET_Name = :n", {{"n", name}}, error))
        return EnterpriseSave::Failed;
    if (q.fieldInt("C") > 0) return EnterpriseSave::NameTaken;
    const int group = groupHasName(c, name, error);
    // 1 means a group has the name, -1 that the query failed; only the second becomes Failed.
    if (group != 0) return group > 0 ? EnterpriseSave::NameTaken : EnterpriseSave::Failed;
    const bool ok = inTransaction(c, error, [&] {
        // The second insert runs only if the first succeeded, and a false result of either makes
        // the save Failed. The mirror row gets OS_Mark 3, by which update and delete tell it from
        // a group with OS_Mark 1.
        return runOn(q,
                     "INSERT INTO FC_Enterprise (ET_Name, ET_Address, ET_CertificateName, ET_CertificateID, "
                     "ET_PerName, ET_PerPhone, ET_Time) VALUES (:n, :g, :cn, :ci, :pn, :pp, :t)",
                     {{"n", name},
                      {"g", e.group.trimmed()},
                      {"cn", e.certificateName.trimmed()},
                      {"ci", e.certificateId.trimmed()},
                      {"pn", e.perName.trimmed()},
                      {"pp", e.perPhone.trimmed()},
                      {"t", now.toString("yyyy-MM-dd hh:mm:ss")}},
                     error) &&
               runOn(q,
                     "INSERT INTO FC_OrganizationalStructure (OS_AreaType, OS_Lev, OS_Address1, OS_UpperID, OS_Mark) "
                     "VALUES (:s, 1, :n, -2, 3)",
                     {{"s", QString::number(scene)}, {"n", name}}, error);
    });
    return ok ? EnterpriseSave::Saved : EnterpriseSave::Failed;
}

// oldName must be the name stored so far: the mirror row and the persons refer to the enterprise
// by name, not by id, and are found through it.
EnterpriseSave updateEnterprise(db::Connection& c, const Enterprise& e, const QString& oldName, QString* error) {
    db::Query q(c);
    // An unchanged name skips the checks. For a changed one the row's own id is left out of the
    // count, so the enterprise does not clash with itself.
    if (e.name != oldName) {
        if (!runOn(q, "SELECT COUNT(*) AS C FROM FC_Enterprise WHERE ET_Name = :n AND ET_AutoId <> :id",
                   {{"n", e.name}, {"id", e.id}}, error))
            return EnterpriseSave::Failed;
        if (q.fieldInt("C") > 0) return EnterpriseSave::NameTaken;
        const int group = groupHasName(c, e.name, error);
        if (group != 0) return group > 0 ? EnterpriseSave::NameTaken : EnterpriseSave::Failed;
    }
    const bool ok = inTransaction(c, error, [&] {
        // Saving also removes the row's mark (ET_Check = 0), while ET_Time keeps the value set at
        // the insert.
        return runOn(q,
                     "UPDATE FC_Enterprise SET ET_Name = :n, ET_Address = :g, ET_CertificateName = :cn, "
                     "ET_CertificateID = :ci, ET_PerName = :pn, ET_PerPhone = :pp, ET_Check = 0 WHERE ET_AutoId = :id",
                     {{"n", e.name},
                      {"g", e.group.trimmed()},
                      {"cn", e.certificateName},
                      {"ci", e.certificateId},
                      {"pn", e.perName},
                      {"pp", e.perPhone},
                      {"id", e.id}},
                     error) &&
               runOn(q,
                     "UPDATE FC_OrganizationalStructure SET OS_Address1 = :n WHERE OS_Address1 = :old AND OS_Mark = 3",
                     {{"n", e.name}, {"old", oldName}}, error) &&
               (e.name == oldName || runOn(q, "UPDATE FC_person SET Per_Address1 = :n WHERE Per_Address1 = :old",
                                           {{"n", e.name}, {"old", oldName}}, error));
    });
    return ok ? EnterpriseSave::Saved : EnterpriseSave::Failed;
}

EnterpriseDelete deleteEnterprises(db::Connection& c, const QStringList& names, QString* error) {
    // Nothing to delete counts as success, and no IN condition is built from an empty list.
    if (names.isEmpty()) return EnterpriseDelete::Deleted;
    db::Query q(c);
    const grid::Where persons = nameIn("Per_Address1", names);
    if (!grid::run(q, "SELECT COUNT(*) AS C FROM FC_person WHERE " + persons.sql(), persons, {}, error))
        return EnterpriseDelete::Failed;
    // One person under any of the names refuses the whole call: with A and B chosen and a person
    // filed under B, A stays too.
    if (q.fieldInt("C") > 0) return EnterpriseDelete::HasPersons;
    const grid::Where rows = nameIn("ET_Name", names);
    grid::Where mirrors = nameIn("OS_Address1", names);
    // Limits the second delete to mirror rows, so other entries of the structure table with the
    // same name are kept.
    mirrors.add("OS_Mark = 3");
    const bool ok = inTransaction(c, error, [&] {
        return grid::run(q, "DELETE FROM FC_Enterprise WHERE " + rows.sql(), rows, {}, error) &&
               grid::run(q, "DELETE FROM FC_OrganizationalStructure WHERE " + mirrors.sql(), mirrors, {}, error);
    });
    return ok ? EnterpriseDelete::Deleted : EnterpriseDelete::Failed;
}

}  // namespace site
