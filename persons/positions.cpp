// Second classification list.
#include "persons/positions.h"

#include "base/helpers.h"
#include "db/transaction.h"
#include "persons/person_list.h"

namespace persons {

// The list is emptied before the query, so a failure leaves it empty instead of holding old
// values.
bool loadListValues(db::Connection& c, std::vector<ListValue>* out) {
    out->clear();
    db::Query q(c);
    q.setSql("SELECT OS_AutoId, OS_Address2, OS_Lev FROM FC_OrganizationalStructure WHERE OS_Mark = 2 "
             "ORDER BY OS_AutoId");
    if (!q.open()) return false;
    for (; !q.eof(); q.next())
        out->push_back({q.fieldInt("OS_AutoId"), q.fieldText("OS_Address2"), q.fieldText("OS_Lev")});
    return true;
}

// The LIKE only narrows the rows; NextNumberedName picks the number from them. With base "Post"
// and the values Post1 and Post3 the new value is Post4.
QString addListValue(db::Connection& c, int scene, const QString& base) {
    db::Query q(c);
    q.setSql("SELECT OS_Address2 FROM FC_OrganizationalStructure WHERE OS_Mark = 2 AND OS_Address2 LIKE :b ESCAPE '!'");
    q.bind("b", likeContains(base));
    if (!q.open()) return {};
    QStringList values;
    for (; !q.eof(); q.next()) values << q.fieldText("OS_Address2");
    const QString value = app::NextNumberedName(base, values);
    db::Query ins(c);
    // Level 1 keeps the new value an ordinary one, which deleteListValue does not treat as the
    // default.
    ins.setSql("INSERT INTO FC_OrganizationalStructure (OS_AreaType, OS_Lev, OS_Address2, OS_UpperID, OS_Mark) "
               "VALUES (:t, 1, :v, 0, 2)");
    ins.bind("t", scene);
    ins.bind("v", value);
    return ins.execSql() ? value : QString();
}

namespace {
// The SQL must name its count n and take its value as :v. An error also returns 0, so callers test
// ok before trusting a zero.
int countOf(db::Connection& c, const QString& sql, const QString& v, bool* ok) {
    db::Query q(c);
    q.setSql(sql);
    q.bind("v", v);
    *ok = q.open();
    return *ok ? q.fieldInt("n") : 0;
}
}  // namespace

ListResult renameListValue(db::Connection& c, const QString& oldText, const QString& newText) {
    if (newText.trimmed().isEmpty()) return ListResult::Failed;
    // Must come before the count, which would find the unchanged value itself and report Exists.
    if (oldText == newText) return ListResult::Done;
    bool ok = false;
    if (countOf(c, "SELECT COUNT(*) AS n FROM FC_OrganizationalStructure WHERE OS_Mark = 2 AND OS_Address2 = :v",
                newText, &ok) > 0)
        return ListResult::Exists;
    if (!ok) return ListResult::Failed;
    // Persons hold the position as text, not as a key, so both tables have to change together;
    // otherwise persons would keep a value missing from the list.
    db::Transaction t(c);
    if (!t.open()) return ListResult::Failed;
    db::Query a(c), b(c);
    a.setSql("UPDATE FC_OrganizationalStructure SET OS_Address2 = :n WHERE OS_Mark = 2 AND OS_Address2 = :o");
    a.bind("n", newText);
    a.bind("o", oldText);
    b.setSql("UPDATE FC_person SET Per_Address2 = :n WHERE Per_Address2 = :o");
    b.bind("n", newText);
    b.bind("o", oldText);
    if (!a.execSql() || !b.execSql() || !t.commit()) return ListResult::Failed;
    return ListResult::Done;
}

// A text that is not in the list counts as Done, since nothing is left to delete. The default
// level is tested before use by persons, so the default value reports Default even when persons
// hold it.
ListResult deleteListValue(db::Connection& c, const QString& text) {
    db::Query q(c);
    q.setSql("SELECT OS_Lev FROM FC_OrganizationalStructure WHERE OS_Mark = 2 AND OS_Address2 = :v ORDER BY OS_AutoId");
    q.bind("v", text);
    if (!q.open()) return ListResult::Failed;
    if (q.eof()) return ListResult::Done;
    if (q.fieldText("OS_Lev") == "1000") return ListResult::Default;
    bool ok = false;
    if (countOf(c, "SELECT COUNT(*) AS n FROM FC_person WHERE Per_Address2 = :v", text, &ok) > 0) return ListResult::InUse;
    if (!ok) return ListResult::Failed;
    db::Query d(c);
    d.setSql("DELETE FROM FC_OrganizationalStructure WHERE OS_Mark = 2 AND OS_Address2 = :v");
    d.bind("v", text);
    return d.execSql() ? ListResult::Done : ListResult::Failed;
}

}  // namespace persons
