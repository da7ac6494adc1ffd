// Person list condition, page queries per engine, page counter and marks.
#include "persons/person_list.h"

#include <QStringList>
#include <algorithm>
#include <vector>

#include "persons/person_store.h"

namespace persons {

QString PersonFilter::whereClause() const { return condition.isEmpty() ? QString() : " WHERE " + condition; }
QString PersonFilter::andClause() const { return condition.isEmpty() ? QString() : " AND (" + condition + ")"; }

void PersonFilter::bindTo(db::Query& q) const {
    for (const auto& [name, value] : values) q.bind(name, value);
}

PersonFilter departmentFilter(const QStringList& names) {
    PersonFilter f;
    QStringList marks;
    for (int i = 0; i < names.size(); ++i) {
        const QString n = "dep" + QString::number(i);
        marks << ":" + n;
        f.values.emplace_back(n, names[i].trimmed());
    }
    // No name at all selects nobody rather than everybody.
    f.condition = marks.isEmpty() ? QString("1 = 0") : "Per_Address1 IN (" + marks.join(", ") + ")";
    return f;
}

QString likeContains(const QString& text) {
    QString t = text;
    t.replace("!", "!!").replace("%", "!%").replace("_", "!_");
    return "%" + t + "%";
}

PersonFilter searchFilter(const SearchInput& in) {
    PersonFilter f;
    QStringList parts;
    if (!in.nameOrCode.isEmpty()) {
        parts << "(Per_PersonCode LIKE :s_name ESCAPE '!' OR Per_Name LIKE :s_name2 ESCAPE '!')";
        f.values.emplace_back("s_name", likeContains(in.nameOrCode));
        f.values.emplace_back("s_name2", likeContains(in.nameOrCode));
    }
    if (!in.idNumber.isEmpty()) {
        parts << "Per_ID LIKE :s_id ESCAPE '!'";
        f.values.emplace_back("s_id", likeContains(in.idNumber));
    }
    if (!in.position.isEmpty()) {
        parts << "Per_Address2 LIKE :s_pos ESCAPE '!'";
        f.values.emplace_back("s_pos", likeContains(in.position));
    }
    if (in.passMode > 0) {
        parts << "Per_InOutModeInt = :s_mode";
        f.values.emplace_back("s_mode", in.passMode);
    }
    if (in.photo == 1) parts << "(Per_PathPic1 IS NOT NULL AND Per_PathPic1 <> '')";
    if (in.photo == 2) parts << "(Per_PathPic1 IS NULL OR Per_PathPic1 = '')";
    f.condition = parts.join(" AND ");
    return f;
}

PersonFilter markedFilter() { return {"Per_Check <> 0", {}}; }

PageCount countPages(int count, int size) {
    PageCount pc;
    pc.size = size > 0 ? size : 10;
    pc.count = count < 0 ? 0 : count;
    pc.lastRows = pc.count % pc.size;
    pc.pages = pc.count / pc.size + (pc.lastRows > 0 ? 1 : 0);
    return pc;
}

int pageSizeFromText(const QString& text) {
    bool ok = false;
    const int n = text.left(2).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

QString pageSql(db::Engine e, const PersonFilter& f, const PageCount& pc, int page, const QString& columns) {
    const int p = page < 0 ? 0 : page;
    if (e != db::Engine::SqlServer) {
        const QString limit = QString(" LIMIT %1 OFFSET %2").arg(pc.size).arg(qint64(p) * pc.size);
        if (columns != "*") return "SELECT " + columns + " FROM FC_person" + f.whereClause() + kPageOrder + limit;
        // The page's keys first, sorting the three order columns only; then
        // the whole rows of those keys.
        return "SELECT p.* FROM FC_person p JOIN (SELECT Per_AutoId FROM FC_person" + f.whereClause() + kPageOrder +
               limit + ") AS page_keys ON p.Per_AutoId = page_keys.Per_AutoId" +
               " ORDER BY p.Per_Address1 DESC, p.Per_PersonCode DESC, p.Per_AutoId DESC";
    }
    // The m rows that come last among the first k x N, shown in page order.
    const int k = p + 1;
    const int m = (p == pc.pages - 1 && pc.lastRows > 0) ? pc.lastRows : pc.size;
    return QString("SELECT %1 FROM FC_person WHERE Per_AutoId IN (SELECT TOP %2 Per_AutoId FROM "
                   "(SELECT TOP %3 Per_AutoId, Per_Address1, Per_PersonCode FROM FC_person%4%5) AS first_rows "
                   "ORDER BY Per_Address1 ASC, Per_PersonCode ASC, Per_AutoId ASC)%6%7")
        .arg(columns)
        .arg(m)
        .arg(qint64(k) * pc.size)
        .arg(f.whereClause(), kPageOrder, f.andClause(), kPageOrder);
}

int countPersons(db::Connection& c, const PersonFilter& f) {
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS n FROM FC_person" + f.whereClause());
    f.bindTo(q);
    if (!q.open()) return -1;
    return q.fieldInt("n");
}

bool openPage(db::Query& q, const PersonFilter& f, const PageCount& pc, int page) {
    q.close();
    q.clearBindings();
    q.setSql(pageSql(q.connection().engine(), f, pc, page));
    f.bindTo(q);
    return q.open();
}

bool openAll(db::Query& q, const PersonFilter& f) {
    q.close();
    q.clearBindings();
    q.setSql("SELECT * FROM FC_person" + f.whereClause() + kPageOrder);
    f.bindTo(q);
    return q.open();
}

bool clearAllMarks(db::Connection& c) {
    db::Query q(c);
    q.setSql("UPDATE FC_person SET Per_Check = :v WHERE Per_Check IS NULL OR Per_Check <> 0");
    q.bind("v", 0);
    return q.execSql();
}

bool markFiltered(db::Connection& c, const PersonFilter& f, bool on) {
    db::Query q(c);
    q.setSql("UPDATE FC_person SET Per_Check = :mark" + f.whereClause());
    q.bind("mark", on ? db::flagValue(c.engine(), true) : QVariant(0));
    f.bindTo(q);
    return q.execSql();
}

bool markPage(db::Connection& c, const PersonFilter& f, const PageCount& pc, int page, bool on) {
    db::Query q(c);
    // The page's keys through a derived table (MySQL refuses a sub-select
    // of the table it updates).
    q.setSql("UPDATE FC_person SET Per_Check = :mark WHERE Per_AutoId IN (SELECT Per_AutoId FROM (" +
             pageSql(c.engine(), f, pc, page, "Per_AutoId") + ") AS page_rows)");
    q.bind("mark", on ? db::flagValue(c.engine(), true) : QVariant(0));
    f.bindTo(q);
    return q.execSql();
}

bool markPerson(db::Connection& c, int perAutoId, bool on) {
    db::Query q(c);
    q.setSql("UPDATE FC_person SET Per_Check = :mark WHERE Per_AutoId = :id");
    q.bind("mark", on ? db::flagValue(c.engine(), true) : QVariant(0));
    q.bind("id", perAutoId);
    return q.execSql();
}

int countMarked(db::Connection& c) { return countPersons(c, markedFilter()); }

namespace {

// The number that `v` writes as QString::number does (digits only, no
// leading zero), or -1.
qint64 numberText(QStringView v) {
    if (v.isEmpty() || v.size() > 19 || (v.size() > 1 && v.front() == u'0')) return -1;
    for (QChar ch : v)
        if (ch < u'0' || ch > u'9') return -1;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : -1;
}

// The number of a photo name "PerPic/<n>.jpg" or "PerPic\<n>.jpg" (letter
// case ignored, as the column compares), or -1.
qint64 photoNumber(QStringView v) {
    const QStringView folder = u"PerPic", ext = u".jpg";
    if (v.size() <= folder.size() + 1 + ext.size() || !v.startsWith(folder, Qt::CaseInsensitive) ||
        !v.endsWith(ext, Qt::CaseInsensitive))
        return -1;
    const QChar sep = v.at(folder.size());
    if (sep != u'/' && sep != u'\\') return -1;
    return numberText(v.mid(folder.size() + 1, v.size() - folder.size() - 1 - ext.size()));
}

}  // namespace

qint64 freePersonCode(db::Connection& c, qint64 from) {
    // The rule of codeExists, for every number at once: one read of the
    // codes, ids and photo names, then the first number from `from` that
    // none of them names.
    db::Query q(c);
    q.setForwardOnly(true);
    q.setSql("SELECT Per_PersonCode, Per_PersonId, Per_PathPic1 FROM FC_person");
    if (!q.open()) return -1;
    // The servers compare text ignoring trailing blanks.
    const bool padded = c.engine() != db::Engine::Embedded;
    std::vector<qint64> taken;
    auto text = [&](int column) {
        QString v = q.value(column).toString();
        if (padded) {
            qsizetype end = v.size();
            while (end > 0 && v.at(end - 1) == u' ') --end;
            v.truncate(end);
        }
        return v;
    };
    for (; !q.eof(); q.next()) {
        for (qint64 n : {numberText(text(0)), numberText(text(1)), photoNumber(text(2))})
            if (n >= from) taken.push_back(n);
    }
    std::sort(taken.begin(), taken.end());
    qint64 n = from;
    for (qint64 t : taken) {
        if (t > n) break;
        if (t == n) ++n;
    }
    return n;
}

qint64 nextPersonCode(db::Connection& c) {
    db::Query q(c);
    switch (c.engine()) {
    case db::Engine::Embedded:
        q.setSql("SELECT MAX(CAST(Per_PersonCode AS INTEGER)) AS m FROM FC_person WHERE Per_PersonCode <> '' "
                 "AND Per_PersonCode NOT GLOB '*[^0-9]*' AND LENGTH(Per_PersonCode) <= 18");
        break;
    case db::Engine::MySql:
        q.setSql("SELECT MAX(CAST(Per_PersonCode AS UNSIGNED)) AS m FROM FC_person "
                 "WHERE Per_PersonCode REGEXP '^[0-9]{1,18}$'");
        break;
    case db::Engine::SqlServer:
        q.setSql("SELECT MAX(CAST(Per_PersonCode AS BIGINT)) AS m FROM FC_person WHERE Per_PersonCode <> '' "
                 "AND Per_PersonCode NOT LIKE '%[^0-9]%' AND LEN(Per_PersonCode) <= 18");
        break;
    }
    if (!q.open()) return -1;
    const QVariant v = q.field("m");
    bool ok = false;
    const qint64 n = v.isNull() ? 100000 : v.toLongLong(&ok);
    return freePersonCode(c, ok ? n + 1 : 100000);
}

qint64 proposedPersonCode(db::Connection& c) {
    const qint64 n = nextPersonCode(c);
    if (n < 0) return 100000;
    const qint64 from = c.engine() == db::Engine::Embedded ? std::max<qint64>(n, 100000) : n;
    const qint64 free = from == n ? n : freePersonCode(c, from);  // n itself is free
    return free < 0 ? 100000 : free;
}

}  // namespace persons
