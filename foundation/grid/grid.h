// The paged record grid without widgets: the filter (SQL with bound
// values), the paging bar figures, the page, mark and export statements of
// a member table, and the CSV file. Shared by every paged list page.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

#include "db/connection.h"

namespace grid {

// A text of a grid page in the two literal languages (Traditional is
// converted from the Chinese one).
struct Text {
    const char* zh = "";
    const char* en = "";
};
QString inLanguage(const Text& t, int language = -1);

// A filter: conditions joined by AND, every value bound (":w0", ":w1" ...).
class Where {
public:
    bool empty() const { return parts_.isEmpty(); }
    // `cond` names its values "?" in order; each becomes a fresh placeholder.
    void add(const QString& cond, const QVariantList& values = {});
    // The conditions of `other`, renumbered, as one condition of this filter.
    void addGroup(const Where& other, const QString& joiner = " AND ");
    // `column` equals one of `values` (never true for no values).
    void addIn(const QString& column, const QStringList& values);
    // A condition without values that holds for nearly every row, with its
    // exact complement (the rows where it is false or unknown). A count takes
    // the rows under the other conditions minus those of the complement, so
    // that a narrow index serves it.
    void addMostly(const QString& cond, const QString& complement);
    QString sql() const;  // "" when empty, else "(a) AND (b)"
    QString sqlWithoutMostly() const;
    QString complements() const;  // "" without mostly conditions, else "(c1) OR (c2)"
    const std::vector<std::pair<QString, QVariant>>& values() const { return values_; }
    void bindTo(db::Query& q) const;

private:
    QStringList parts_;
    std::vector<int> mostly_;  // indexes into parts_
    QStringList complements_;
    std::vector<std::pair<QString, QVariant>> values_;
};

// A LIKE pattern that finds `text` anywhere, with % and _ matching
// themselves (escape character '!').
QString containsPattern(const QString& text);
inline const char* kLikeEscape = " ESCAPE '!'";

// What the frame needs of a member page.
struct Member {
    int tile = 0;
    QString table, key, mark, name;
    // Display and paging order without the key, e.g. "WR_Time DESC, ...";
    // the key is added as the last term, in the direction of the first term.
    QString order;
    QString exportOrder;
    Text title;
    Text nothingMarked;
    bool trimHeaders = false;  // CSV titles after the first trimmed, blanks removed
    // CSV: this field's values are written after an apostrophe, so that a
    // spreadsheet keeps them as text (a month "2020-11"); "" for none.
    QString textField;
};

// `order` with the key as its last term (unless it ends with the key).
QString fullOrder(const Member& m, const QString& order);
// The terms of the display order with the key last: column and direction.
struct OrderTerm {
    QString column;
    bool descending = true;
};
std::vector<OrderTerm> orderTerms(const Member& m);
// `order` with every direction reversed (the TOP form's inner order).
QString reversedOrder(const QString& order);

// ---- paging bar ----
struct PageBar {
    int count = 0, pageSize = 10, pages = 0, lastPageRows = 0;
    QStringList items;  // the page list: "0" or "1".."p"
    bool first = false, up = false, next = false, last = false;  // enabled buttons
    QString pagesLabel, recordsLabel;                             // "共p页", "共c条" (language aware)
};
PageBar CountQY_1_ShowData(int count, int pageSize, int language = -1);
// Button states after choosing page k (0-based) of `pages`.
void pageButtons(PageBar& bar, int page);

// ---- statements ----
QString clearMarksSql(const Member& m);  // every non-zero mark of the table to 0
QString countSql(const Member& m, const Where& w);
// The server's estimate of the table's rows (MariaDB/MySQL keeps one per
// table; an exact count there reads a whole index), or -1 where the engine
// counts fast or the estimate cannot be read.
int estimatedRows(db::Connection& c, const QString& table);
// Page k (0-based) of size n: LIMIT/OFFSET on SQLite and MariaDB, the
// nested TOP form on SQL Server. With the row count `total` known, a page
// in the second half is read from the end in the reversed order (a short
// offset), giving the same rows.
QString pageSql(db::Engine e, const Member& m, const Where& w, int page, int pageSize, int rowsOnPage,
                int total = -1);
QString markPageSql(db::Engine e, const Member& m, const Where& w, int page, int pageSize, int rowsOnPage,
                    int total = -1);
// The page right after (`forward`) or right before the shown rows, sought
// from the order values of the shown page's last or first row (`boundary`,
// one per order term, key last): the rows the offset form gives for the
// neighbouring page, read through the order's index instead of skipping
// the rows before it. Each way past the boundary (a smaller value, a NULL,
// an equal value with a later term past its own) is its own short
// selection. SQLite and MariaDB only; `binds` receives the boundary values.
QString seekPageSql(const Member& m, const Where& w, bool forward, int pageSize,
                    const std::vector<QVariant>& boundary, std::vector<std::pair<QString, QVariant>>* binds);
QString markAllSql(const Member& m, const Where& w);
QString markRowSql(const Member& m);  // binds :mark and :key
// The marked rows in export order; `columns` names what is read ("" = all).
QString markedRowsSql(const Member& m, const Where& w, const QStringList& columns = {});

// Runs the statement with the filter's values (and `extra` named values).
bool run(db::Query& q, const QString& sql, const Where& w,
         const std::vector<std::pair<QString, QVariant>>& extra = {}, QString* error = nullptr);

// ---- CSV ----
// One cell: in double quotes, quotes doubled, a leading = + - @ made inert
// by an apostrophe.
QString csvCell(QString value);
// Header line and rows, UTF-8 with a byte-order mark, CR LF after every line.
QByteArray csvBytes(const QStringList& headers, const std::vector<QStringList>& rows);
// The header titles as written: the first as it stands, the others trimmed
// and stripped of blanks when `trim`.
QStringList csvHeaders(const QStringList& titles, bool trim);
// Writes the file whole or not at all (an existing file is replaced only on
// success). False with `error` set when the file cannot be written.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error);
// The chosen name with ".csv" appended unless it ends in "csv" (any case).
QString withCsvExtension(const QString& name);

}  // namespace grid
