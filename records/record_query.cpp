// Condition, count and pages of the pass-record query pages.
#include "records/record_query.h"

namespace records {

namespace {

// "col IN (:p0, :p1 ...)" over the names, each bound.
QString inList(const QString& column, const QString& prefix, const QStringList& names, RecordFilter* f) {
    // Each name gets its own numbered placeholder. Prefix "o_dep" with two names gives
    // "IO_Address1 IN (:o_dep0, :o_dep1)" and adds the values o_dep0 and o_dep1 to f. An empty
    // list would give "IN ()", which is not valid SQL on every engine, so callers test for that
    // first.
    QStringList marks;
    for (int i = 0; i < names.size(); ++i) {
        const QString p = QString("%1%2").arg(prefix).arg(i);
        marks << ":" + p;
        f->values.emplace_back(p, names[i]);
    }
    return column + " IN (" + marks.join(", ") + ")";
}

}  // namespace

// Each term joins t in the same step as its value joins f.values, under a placeholder name no
// other term uses. The time range has no test around it, so the condition is never empty even when
// the whole filter bar is blank.
RecordFilter recordFilter(const RecordQueryInput& in) {
    RecordFilter f;
    QStringList t;
    t << "IO_InOutTime > :t_start AND IO_InOutTime < :t_end";
    f.values.emplace_back("t_start", in.start);
    f.values.emplace_back("t_end", in.end);
    if (in.minTemperature) {
        t << "IO_Temperature >= :t_fever";
        f.values.emplace_back("t_fever", *in.minTemperature);
    }
    if (!in.search.isEmpty()) {
        t << "(IO_Name LIKE :s_name ESCAPE '!' OR IO_PersonId LIKE :s_id ESCAPE '!')";
        f.values.emplace_back("s_name", persons::likeContains(in.search));
        f.values.emplace_back("s_id", persons::likeContains(in.search));
    }
    if (!in.type.isEmpty()) {
        t << "IO_type = :r_type";
        f.values.emplace_back("r_type", in.type);
    }
    if (!in.direction.isEmpty()) {
        t << "IO_Direction = :r_dir";
        f.values.emplace_back("r_dir", in.direction);
    }
    // Choosing the stranger type drops the organisation terms even when their fields are filled
    // in. An empty type, meaning all types, keeps them.
    if (in.type != in.strangerText) {
        if (in.siteScene) {
            // Unit and team both search IO_Address1, so with both given the column has to contain
            // both texts, in whatever order.
            if (!in.unit.isEmpty()) {
                t << "IO_Address1 LIKE :o_unit ESCAPE '!'";
                f.values.emplace_back("o_unit", persons::likeContains(in.unit));
            }
            if (!in.team.isEmpty()) {
                t << "IO_Address1 LIKE :o_team ESCAPE '!'";
                f.values.emplace_back("o_team", persons::likeContains(in.team));
            }
            if (!in.workType.isEmpty()) {
                t << "IO_Address2 LIKE :o_work ESCAPE '!'";
                f.values.emplace_back("o_work", persons::likeContains(in.workType));
            }
        } else {
            if (!in.departments.isEmpty()) t << inList("IO_Address1", "o_dep", in.departments, &f);
            if (!in.position.isEmpty()) {
                t << "IO_Address2 = :o_pos";
                f.values.emplace_back("o_pos", in.position);
            }
        }
    }
    if (!in.areas.isEmpty()) t << inList("IO_DevArea", "a_area", in.areas, &f);
    if (!in.devIp.isEmpty()) {
        t << "IO_DevIP = :a_ip";
        f.values.emplace_back("a_ip", in.devIp);
    }
    f.condition = t.join(" AND ");
    return f;
}

int countRecords(db::Connection& c, const RecordFilter& f) {
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS n FROM FC_InOut" + f.whereClause());
    f.bindTo(q);
    if (!q.open()) return -1;
    return q.fieldInt("n");
}

// A negative page counts as page 0. pc must come from a count under the same filter, because the
// SQL Server form takes the length of the last page from it.
QString recordPageSql(db::Engine e, const RecordFilter& f, const PageCount& pc, int page, const QString& columns) {
    const int p = page < 0 ? 0 : page;
    if (e != db::Engine::SqlServer) {
        const QString limit = QString(" LIMIT %1 OFFSET %2").arg(pc.size).arg(qint64(p) * pc.size);
        return "SELECT " + columns + " FROM FC_InOut" + f.whereClause() + kRecordOrder + limit;
    }
    // The m rows that come last among the first k x N, shown in list order.
    const int k = p + 1;
    // With 45 rows in pages of 20, page 2 has k = 3 and m = 5: the inner TOP 60 yields all 45
    // rows, and the 5 oldest of them are the page. Taking 20 there would repeat 15 rows of page 1.
    const int m = (p == pc.pages - 1 && pc.lastRows > 0) ? pc.lastRows : pc.size;
    // The four clause texts go in through one arg() call, which fills %4 to %7 in a single pass,
    // so text inserted for one marker is not searched for the next.
    return QString("SELECT %1 FROM FC_InOut WHERE IO_AutoId IN (SELECT TOP %2 IO_AutoId FROM "
                   "(SELECT TOP %3 IO_AutoId, IO_InOutTime FROM FC_InOut%4%5) AS first_rows "
                   "ORDER BY IO_InOutTime ASC, IO_AutoId ASC)%6%7")
        .arg(columns)
        .arg(m)
        .arg(qint64(k) * pc.size)
        .arg(f.whereClause(), kRecordOrder, f.andClause(), kRecordOrder);
}

// q may be reused from page to page, so the old result and its bindings go first; otherwise values
// of an earlier filter could stay bound beside the new ones.
bool openRecordPage(db::Query& q, const RecordFilter& f, const PageCount& pc, int page) {
    q.close();
    q.clearBindings();
    q.setSql(recordPageSql(q.connection().engine(), f, pc, page));
    f.bindTo(q);
    return q.open();
}

bool openAllRecords(db::Query& q, const RecordFilter& f, const QString& columns) {
    q.close();
    q.clearBindings();
    q.setSql("SELECT " + columns + " FROM FC_InOut" + f.whereClause() + kRecordOrder);
    f.bindTo(q);
    return q.open();
}

}  // namespace records
