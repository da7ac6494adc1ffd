// The worker register's records, saves, delete, assignment and work types.
#include "site/workers.h"

#include "db/connection.h"
#include "permissions/trees.h"
#include "site/site_internal.h"

namespace site {

// Reads and writes worker rows and work types through SQL on a connection the caller passes in.
// One ordered list of 20 column names, paired by position with an equally ordered array of
// pointers into the record, drives loading, inserting and updating, so the two orders must change
// together. The ID card photo path stands outside that list and is carried separately at each of
// those steps. Batch edits act on the rows whose WI_Select is not 0, a mark kept in the table
// itself. Changes that touch two tables run in one transaction, so a failure in the second leaves
// the first undone.
const QStringList& workerFields() {
    static const QStringList f{"WI_Name",      "WI_PName",      "WI_TName",    "WI_IsTeam",  "WI_Type",
                               "WI_WorkType",  "WI_IDNum",      "WI_Phone",    "WI_ICNum",   "WI_InDate",
                               "WI_Education", "WI_Political",  "WI_Ethnic",   "WI_Birthday", "WI_Address",
                               "WI_IssuingAuthority", "WI_Expiredate", "WI_UrgentPer", "WI_UrgentPhone",
                               "WI_FacePath"};
    return f;
}

// Position i here must be the member for column i of workerFields(): index 6 is idNum for
// WI_IDNum, for example. A swapped pair would still compile and put values in the wrong columns.
// The pointers are valid only as long as `w` lives.
std::array<QString*, 20> workerRefs(Worker& w) {
    return {&w.name,      &w.unit,      &w.team,       &w.isTeam,   &w.type,         &w.workType,  &w.idNum,
            &w.phone,     &w.icNum,     &w.inDate,     &w.education, &w.political,   &w.ethnic,    &w.birthday,
            &w.address,   &w.authority, &w.expiredate, &w.urgentPer, &w.urgentPhone, &w.facePath};
}

QStringList workerValues(const Worker& w) {
    // workerRefs() hands out writable pointers and so needs a non-const record; the copy lets this
    // function take a const one.
    Worker copy = w;
    QStringList out;
    for (QString* v : workerRefs(copy)) out << *v;
    return out;
}

Worker workerFromQuery(const db::Query& q) {
    Worker w;
    w.id = q.fieldInt("WI_AutoId");
    const QStringList& f = workerFields();
    const auto refs = workerRefs(w);
    for (int i = 0; i < f.size(); ++i) *refs[size_t(i)] = q.fieldText(f[i]);
    // Not among the 20 listed columns, so the loop above does not fill it.
    w.idFacePath = q.fieldText("WI_IDFacePath");
    return w;
}

grid::Where workerWhere(const WorkerFilter& f) {
    grid::Where w;
    if (!f.text.isEmpty()) {
        // The pattern is bound twice because the condition has two question marks, while arg()
        // puts the escape clause in at both %1 places. Text typed by the user thus reaches the SQL
        // only as a bound value.
        const QString p = grid::containsPattern(f.text);
        w.add(QString("WI_Name LIKE ?%1 OR WI_IDNum LIKE ?%1").arg(grid::kLikeEscape), {p, p});
    }
    if (!f.unit.isEmpty()) w.add("WI_PName = ?", {f.unit});
    if (!f.team.isEmpty()) w.add("WI_TName = ?", {f.team});
    if (!f.workType.isEmpty()) w.add("WI_WorkType = ?", {f.workType});
    if (!f.isTeam.isEmpty()) w.add("WI_IsTeam = ?", {f.isTeam});
    if (f.photo == WorkerFilter::WithPhoto) w.add("WI_FacePath <> ''");
    // A missing photo may be stored as NULL or as an empty text, and a comparison with '' alone
    // would not match the NULL rows.
    if (f.photo == WorkerFilter::WithoutPhoto) w.add("WI_FacePath IS NULL OR WI_FacePath = ''");
    return w;
}

// Both conditions are added even for empty texts, unlike in workerWhere(): an empty team selects
// the rows whose team is empty, not every team of the unit.
grid::Where unitTeamWhere(const QString& unit, const QString& team) {
    grid::Where w;
    w.add("WI_PName = ?", {unit});
    w.add("WI_TName = ?", {team});
    return w;
}

// `taken` is written only on success, so the caller must look at the return value first.
bool idNumberTaken(db::Connection& c, const QString& idNum, bool* taken, QString* error) {
    db::Query q(c);
    if (!runOn(q, "SELECT COUNT(*) AS C FROM FC_WorkerInfo WHERE WI_IDNum = :i", {{"i", idNum}}, error)) return false;
    *taken = q.fieldInt("C") > 0;
    return true;
}

namespace {
// Shared by insert and update, whose placeholders are therefore named exactly like the columns. A
// column added to workerFields() reaches both statements without a change here.
void bindWorker(db::Query& q, const Worker& w) {
    const QStringList& f = workerFields();
    const QStringList v = workerValues(w);
    for (int i = 0; i < f.size(); ++i) q.bind(f[i], v[i]);
    q.bind("WI_IDFacePath", w.idFacePath);
}
}  // namespace

bool insertWorker(db::Connection& c, Worker* w, QString* error) {
    QStringList cols = workerFields();
    cols << "WI_IDFacePath";
    QStringList marks;
    for (const QString& col : cols) marks << ":" + col;
    // Prepared once per connection: the import inserts line after line.
    db::Query& q =
        c.cachedQuery(QString("INSERT INTO FC_WorkerInfo (WI_TID, %1) VALUES (0, %2)").arg(cols.join(", "), marks.join(", ")));
    bindWorker(q, *w);
    if (!q.execSql()) {
        if (error) *error = q.lastError();
        return false;
    }
    // The key is taken straight after the insert, before another statement on the connection can
    // replace it; on failure `w->id` keeps its old value.
    w->id = q.lastInsertId().toInt();
    return true;
}

bool updateWorker(db::Connection& c, const Worker& w, QString* error) {
    QStringList sets;
    for (const QString& col : workerFields()) sets << col + " = :" + col;
    // WI_Select is set by a literal, so it needs no bound value; the row drops out of the marked
    // set in the same statement that saves it.
    sets << "WI_IDFacePath = :WI_IDFacePath" << "WI_Select = 0";
    db::Query q(c);
    q.setSql("UPDATE FC_WorkerInfo SET " + sets.join(", ") + " WHERE WI_AutoId = :id");
    bindWorker(q, w);
    q.bind("id", w.id);
    if (!q.execSql()) {
        if (error) *error = q.lastError();
        return false;
    }
    return true;
}

int firstMarkedWorker(db::Connection& c, Worker* out, QString* error) {
    db::Query q(c);
    // The same order as the member's list, so that "first" means the topmost marked row there and
    // not the lowest key.
    const QString order = grid::fullOrder(workersMember(), workersMember().order);
    if (!runOn(q, firstRowSql(c.engine(), "*", "FROM FC_WorkerInfo WHERE WI_Select <> 0 ORDER BY " + order), {},
               error))
        return -1;
    // No marked row is a normal result, kept apart from the -1 of a failed query; `out` is
    // untouched in both cases.
    if (q.eof()) return 0;
    *out = workerFromQuery(q);
    return 1;
}

bool deleteMarkedWorkers(db::Connection& c, int* deleted, QString* error) {
    int n = 0;
    // The count, the update and the delete share the transaction, and a false from any of them
    // makes the whole call fail. `n` lives outside the lambda so that it can be handed out once
    // the outcome is known.
    const bool ok = inTransaction(c, error, [&] {
        db::Query q(c);
        if (!runOn(q, "SELECT COUNT(*) AS C FROM FC_WorkerInfo WHERE WI_Select <> 0", {}, error)) return false;
        n = q.fieldInt("C");
        // Must run before the delete: the subquery finds the terminal rows through the marked
        // workers, and once those are gone it would match nothing.
        return runOn(q,
                     "UPDATE FC_Power SET Pow_Opper = 3, Pow_per_IsOK = 2 WHERE Per_AutoId IN "
                     "(SELECT WI_AutoId FROM FC_WorkerInfo WHERE WI_Select <> 0)",
                     {}, error) &&
               runOn(q, "DELETE FROM FC_WorkerInfo WHERE WI_Select <> 0", {}, error);
    });
    if (ok && deleted) *deleted = n;
    return ok;
}

bool assignMarkedWorkers(db::Connection& c, const QString& unit, const QString& team, QString* error) {
    db::Query q(c);
    return runOn(q, "UPDATE FC_WorkerInfo SET WI_PName = :u, WI_TName = :t WHERE WI_Select <> 0",
                 {{"u", unit}, {"t", team}}, error);
}

// ---- photo names -----------------------------------------------------------------

QString photoStamp(const QDateTime& t) { return t.toString("ddHHmmsszzz"); }

namespace {
// Dropping everything but letters and digits keeps path separators and dots out of the file name.
// Letters of any script stay, so Chinese names survive.
QString nameForFile(const QString& name) {
    QString out;
    for (QChar ch : name)
        if (ch.isLetterOrNumber()) out += ch;
    return out;
}
QString idForFile(const QString& idNum) {
    QString out;
    for (QChar ch : idNum)
        if ((ch >= '0' && ch <= '9') || ch == 'X') out += ch;
    return out;
}
}  // namespace

// "Li Ming" with "1101-02X" gives "PerPic/LiMing_110102X.jpg"; an ID number with no usable
// character gives "PerPic/LiMing_" plus the stamp.
QString faceFileName(const QString& name, const QString& idNum, const QString& stamp) {
    const QString id = idForFile(idNum);
    return "PerPic/" + nameForFile(name) + "_" + (id.isEmpty() ? stamp : id) + ".jpg";
}

QString faceFileNameContinue(const QString& idNum, const QString& stamp) {
    const QString id = idForFile(idNum);
    return "PerPic/" + (id.isEmpty() ? stamp : id) + ".jpg";
}

// The "_1" ending keeps the card picture from overwriting the face photo, which has the same name
// and ID parts.
QString idCardFileName(const QString& name, const QString& idNum, const QString& stamp) {
    const QString id = idForFile(idNum);
    return "PerPic/" + nameForFile(name) + "_" + (id.isEmpty() ? stamp : id) + "_1.jpg";
}

// ---- lists ---------------------------------------------------------------------------

bool unitNames(db::Connection& c, QStringList* out) {
    if (!perm::CBox_Worker(c, out)) return false;
    out->removeFirst();  // the filter's first item; each list has its own
    return true;
}

bool teamsOfUnit(db::Connection& c, const QString& unit, QStringList* out) {
    out->clear();
    // No unit chosen is not an error: the list is empty and the database is not asked.
    if (unit.isEmpty()) return true;
    if (!perm::loadTeamsOfUnit(c, unit, out)) return false;
    if (!out->isEmpty()) out->removeFirst();
    return true;
}

int teamCount(db::Connection& c) {
    db::Query q(c);
    if (!runOn(q, "SELECT COUNT(*) AS C FROM FC_TeamInfo")) return -1;
    return q.fieldInt("C");
}

bool workTypeNames(db::Connection& c, QStringList* out) {
    out->clear();
    db::Query q(c);
    // Ascending WM_Default puts the types with 0 before those with 1; the key settles the order of
    // equal names.
    if (!runOn(q, "SELECT WM_Name FROM FC_WordMode ORDER BY WM_Default, WM_Name, WM_AutoId")) return false;
    for (; !q.eof(); q.next()) *out << q.fieldText("WM_Name");
    return true;
}

// ---- work types -------------------------------------------------------------------------

bool addWorkType(db::Connection& c, QString* name, QString* error) {
    // Reads the names that start with the prefix, then counts up to the first gap: with numbers 1
    // and 3 taken, the new type gets 2. `name` is already set when the insert runs, so it is
    // meaningful only if the call returns true.
    db::Query q(c);
    if (!runOn(q, "SELECT WM_Name FROM FC_WordMode WHERE WM_Name LIKE :p", {{"p", QString::fromUtf8("新建工种%")}},
               error))
        return false;
    QStringList taken;
    for (; !q.eof(); q.next()) taken << q.fieldText("WM_Name");
    int n = 1;
    while (taken.contains(QString::fromUtf8("新建工种") + QString::number(n), Qt::CaseInsensitive)) ++n;
    *name = QString::fromUtf8("新建工种") + QString::number(n);
    return runOn(q, "INSERT INTO FC_WordMode (WM_Name, WM_Default) VALUES (:n, 0)", {{"n", *name}}, error);
}

WorkTypeRename renameWorkType(db::Connection& c, const QString& oldName, const QString& newName, QString* error) {
    // Trimming serves this test only; the name is compared and stored with its blanks.
    if (newName.trimmed().isEmpty()) return WorkTypeRename::EmptyName;
    db::Query q(c);
    if (!runOn(q, "SELECT COUNT(*) AS C FROM FC_WordMode WHERE WM_Name = :n", {{"n", newName}}, error))
        return WorkTypeRename::Failed;
    if (q.fieldInt("C") > 0) return WorkTypeRename::NameTaken;
    q.close();
    // Workers refer to their type by its name, not by a key, so both tables have to change
    // together or workers would name a type that no longer exists.
    const bool ok = inTransaction(c, error, [&] {
        db::Query u(c);
        return runOn(u, "UPDATE FC_WordMode SET WM_Name = :n WHERE WM_Name = :o", {{"n", newName}, {"o", oldName}},
                     error) &&
               runOn(u, "UPDATE FC_WorkerInfo SET WI_WorkType = :n WHERE WI_WorkType = :o",
                     {{"n", newName}, {"o", oldName}}, error);
    });
    return ok ? WorkTypeRename::Renamed : WorkTypeRename::Failed;
}

// There is no transaction around the loop. With A, B and C ticked and B a default type, A is
// deleted, the result is Default with name B and a count of 1, and C is never looked at.
WorkTypeDelete deleteWorkTypes(db::Connection& c, const QStringList& ticked) {
    WorkTypeDelete out;
    for (const QString& name : ticked) {
        db::Query q(c);
        // A failed query skips this name without recording a stop; the loop goes on with the next
        // one.
        if (!runOn(q, "SELECT WM_Default FROM FC_WordMode WHERE WM_Name = :n", {{"n", name}})) continue;
        if (!q.eof() && q.fieldInt("WM_Default") == 1) {
            out.stop = WorkTypeDelete::Default;
            out.name = name;
            return out;
        }
        if (!runOn(q, "SELECT COUNT(*) AS C FROM FC_WorkerInfo WHERE WI_WorkType = :n", {{"n", name}})) continue;
        if (q.fieldInt("C") > 0) {
            out.stop = WorkTypeDelete::InUse;
            out.name = name;
            return out;
        }
        if (runOn(q, "DELETE FROM FC_WordMode WHERE WM_Name = :n", {{"n", name}})) ++out.deleted;
    }
    return out;
}

}  // namespace site
