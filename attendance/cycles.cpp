// Cycle shifts: the FC_Cycle statements and the page's naming rules.
#include "attendance/cycles.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "attendance/sql_internal.h"
#include "db/connection.h"

namespace attendance {

namespace {

// Reads and writes the cycles in FC_Cycle and applies the naming rules of the cycle page. A new
// cycle takes its name from nextNewCycleName and is stored by insertCycle with the name alone;
// saveCycle later fills in its days as one text joined with semicolons, which readCycleWork
// returns. dayItemText and entryOfItem convert between an entry and its numbered list item. The
// functions keep no state between calls.
const QString kNewPrefix = QStringLiteral("新建周期");

}  // namespace

bool listCycles(db::Connection& c, std::vector<CycleRow>* out, QString* error) {
    // Cleared before the query so that a failure leaves an empty list and not old rows.
    out->clear();
    QSqlQuery q(c.database());
    if (!run(q, "SELECT CY_AutoId, CY_Name, CY_Work FROM FC_Cycle ORDER BY CY_AutoId", {}, error)) return false;
    while (q.next()) out->push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return true;
}

bool readCycleWork(db::Connection& c, const QString& name, QString* work) {
    work->clear();
    QSqlQuery q(c.database());
    // No error text is passed on, so the caller sees the same false for a failed read and for a
    // missing cycle.
    if (!run(q, "SELECT CY_Work FROM FC_Cycle WHERE CY_Name = ? ORDER BY CY_AutoId", {name}, nullptr)) return false;
    if (!q.next()) return false;
    *work = q.value(0).toString();
    return true;
}

bool cycleNameExists(db::Connection& c, const QString& name, QString* error) {
    QSqlQuery q(c.database());
    if (!run(q, "SELECT CY_AutoId FROM FC_Cycle WHERE CY_Name = ?", {name}, error)) return false;
    // False also comes back from a failed query, so a caller that must tell the two apart checks
    // the error text, as nextNewCycleName does.
    return q.next();
}

QString nextNewCycleName(db::Connection& c, QString* error) {
    QSqlQuery q(c.database());
    if (!run(q, "SELECT CY_Name FROM FC_Cycle WHERE CY_Name LIKE ? ORDER BY CY_AutoId", {"%" + kNewPrefix + "%"},
             error))
        return {};
    QString last;
    while (q.next()) last = q.value(0).toString();
    q.finish();
    long long n = 1;
    if (!last.isEmpty()) {
        bool ok = false;
        const QString rest = last.mid(kNewPrefix.size());
        n = rest.toLongLong(&ok) + 1;
        // toLongLong accepts surrounding blanks and a plus sign, so " 7" and "+7" would pass as
        // numbers; both are refused here. A bare prefix fails through ok.
        if (!ok || rest.trimmed() != rest || rest.startsWith('+')) {
            if (error) *error = "no number after the prefix: " + last;
            return {};
        }
    }
    // The last row's number can be one below a name in use (新建周期2 at
    // key 4, 新建周期1 at key 5): move on to the first free name.
    for (;; ++n) {
        const QString name = kNewPrefix + QString::number(n);
        QString e;
        const bool used = cycleNameExists(c, name, &e);
        if (!e.isEmpty()) {
            if (error) *error = e;
            return {};
        }
        if (!used) return name;
    }
}

bool insertCycle(db::Connection& c, const QString& name, QString* error) {
    QSqlQuery q(c.database());
    return run(q, "INSERT INTO FC_Cycle (CY_Name) VALUES (?)", {name}, error);
}

CycleSave saveCycle(db::Connection& c, const QString& currentName, const QString& typedName,
                    const QStringList& entries, QString* error) {
    // An unchanged name skips the check, because the query would only find the cycle itself.
    if (typedName != currentName) {
        QString e;
        // A rename that changes only the letter case finds the cycle itself.
        QSqlQuery q(c.database());
        if (!run(q, "SELECT CY_Name FROM FC_Cycle WHERE CY_Name = ?", {typedName}, &e)) {
            if (error) *error = e;
            return CycleSave::Failed;
        }
        while (q.next())
            if (q.value(0).toString().compare(currentName, Qt::CaseInsensitive) != 0) return CycleSave::NameInUse;
    }
    QSqlQuery q(c.database());
    // The count and the joined text come from the same list, so CY_DayNum and CY_Work stay in
    // step.
    if (!run(q, "UPDATE FC_Cycle SET CY_Name = ?, CY_DayNum = ?, CY_Work = ? WHERE CY_Name = ?",
             {typedName, static_cast<int>(entries.size()), entries.join(';'), currentName}, error))
        return CycleSave::Failed;
    return CycleSave::Saved;
}

bool deleteCycle(db::Connection& c, const QString& name, QString* error) {
    QSqlQuery q(c.database());
    return run(q, "DELETE FROM FC_Cycle WHERE CY_Name = ?", {name}, error);
}

// Position 3 and entry A give "3--A"; entryOfItem reverses this.
QString dayItemText(int position, const QString& entry) { return QString::number(position) + "--" + entry; }

QString entryOfItem(const QString& item) {
    // Cuts at the first "--" only, so "2--A--B" gives "A--B". An item without the separator is
    // taken whole.
    const int at = item.indexOf("--");
    QString e = at < 0 ? item : item.mid(at + 2);
    while (e.endsWith(' ')) e.chop(1);
    return e;
}

int searchCycle(const QStringList& names, const QString& text) {
    // contains() is true for an empty text, so without this line an empty search would hit the
    // first name.
    if (text.isEmpty()) return -1;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].contains(text)) return i;
    return -1;
}

}  // namespace attendance
