// The person list of the person page: the condition shared by its list,
// count and mark queries, the page query of each engine, the page counter
// and the selection marks (Per_Check). Every value reaches the database as a
// bound parameter. Runs on the thread that owns the connection.
#pragma once

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

#include "db/connection.h"

namespace persons {

// A condition on FC_person: SQL text over named parameters and their values.
// Empty text selects every person.
struct PersonFilter {
    QString condition;  // without "where"
    std::vector<std::pair<QString, QVariant>> values;

    bool empty() const { return condition.isEmpty(); }
    // " WHERE " + condition, or "".
    QString whereClause() const;
    // " AND " + condition, or "".
    QString andClause() const;
    void bindTo(db::Query& q) const;
};

// Persons whose department is one of `names` (the tree click: a node and
// every node below it).
PersonFilter departmentFilter(const QStringList& names);

// The search bar; an empty text or a zero index leaves its part out.
struct SearchInput {
    QString nameOrCode;   // Per_PersonCode or Per_Name contains it
    QString idNumber;     // Per_ID contains it
    QString position;     // Per_Address2 contains it
    int passMode = 0;     // 1..6: Per_InOutModeInt equals it
    int photo = 0;        // 1 with a photo, 2 without
};
PersonFilter searchFilter(const SearchInput& in);

// The marked persons of the engine (Per_Check <> 0).
PersonFilter markedFilter();

// Text for a LIKE "contains" pattern: % and _ and the escape character taken
// literally (the statements use ESCAPE '!').
QString likeContains(const QString& text);

// Page order of every list: department, then code, both descending, then the key.
inline constexpr const char* kPageOrder = " ORDER BY Per_Address1 DESC, Per_PersonCode DESC, Per_AutoId DESC";

// Page counter state: page size N, record count, pages, rows on the last page.
struct PageCount {
    int size = 10;
    int count = 0;
    int pages = 0;
    int lastRows = 0;  // count mod size (0 when the last page is full)
};
PageCount countPages(int count, int size);

// The page size in the first two characters of "10条/页"; 0 when not a number.
int pageSizeFromText(const QString& text);

// Rows of page `page` (0-based) as the engine pages them. SQL Server takes
// the nested TOP form; the others LIMIT/OFFSET: the same rows.
QString pageSql(db::Engine e, const PersonFilter& f, const PageCount& pc, int page, const QString& columns = "*");

// The persons under the filter; -1 on a database error.
int countPersons(db::Connection& c, const PersonFilter& f);

// Opens `q` on page `page` of the filter. False on a database error.
bool openPage(db::Query& q, const PersonFilter& f, const PageCount& pc, int page);
// Opens `q` on every person under the filter in page order.
bool openAll(db::Query& q, const PersonFilter& f);

// Marks: one statement each.
bool clearAllMarks(db::Connection& c);
bool markFiltered(db::Connection& c, const PersonFilter& f, bool on);
bool markPage(db::Connection& c, const PersonFilter& f, const PageCount& pc, int page, bool on);
bool markPerson(db::Connection& c, int perAutoId, bool on);
// Number of marked persons; -1 on error.
int countMarked(db::Connection& c);

// The greatest code that is digits only (numeric order; other codes are
// ignored) plus one, or 100000 when there is none, then the first free code
// from there (freePersonCode). -1 on a database error.
qint64 nextPersonCode(db::Connection& c);
// The first code from `from` on that is not taken (codeExists); -1 on a
// database error.
qint64 freePersonCode(db::Connection& c, qint64 from);
// The code the add action proposes: nextPersonCode, and on the embedded
// engine (as on the Access file) never below 100000, then the first free
// code from there. 100000 on an error.
qint64 proposedPersonCode(db::Connection& c);

}  // namespace persons
