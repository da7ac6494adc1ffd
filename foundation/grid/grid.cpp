// Filter, paging figures, statements and CSV of the paged grid.
#include "foundation/grid/grid.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>

#include "foundation/texts/texts.h"

namespace grid {

// Builds the filter, paging figures, SQL statements and CSV bytes for a paged grid. A Where
// gathers conditions and their values under generated names; its text goes into a statement, and
// run() binds the values of the same Where before executing it. fullOrder() ends each order with
// the key, so that no two rows tie, and offset pages, reversed reads and seeks all depend on that.
// Reading a page and marking it share the key selection, which keeps both on the same rows.
QString inLanguage(const Text& t, int language) { return texts::InLanguage(t.zh, t.en, language); }

// Each '?' takes the next value under a name numbered by the values held so far: with two already
// stored, "a = ? OR b = ?" becomes "a = :w2 OR b = :w3". A '?' left over once the values run out
// stays as written.
void Where::add(const QString& cond, const QVariantList& values) {
    QString out;
    int v = 0;
    for (const QChar c : cond) {
        if (c == '?' && v < values.size()) {
            const QString name = QString(":w%1").arg(values_.size());
            values_.push_back({name, values[v++]});
            out += name;
        } else {
            out += c;
        }
    }
    parts_ << out;
}

// Joins the other filter's conditions into one condition of this one. Those from addMostly() come
// along as ordinary conditions, without their complements. An empty group adds nothing, so it does
// not restrict the result.
void Where::addGroup(const Where& other, const QString& joiner) {
    if (other.empty()) return;
    // Renumber the other filter's placeholders into this one.
    QString text;
    QVariantList vals;
    QStringList parts;
    for (const QString& p : other.parts_) parts << "(" + p + ")";
    text = parts.join(joiner);
    // Replace longest names first so ":w1" does not eat ":w10".
    std::vector<std::pair<QString, QVariant>> ov = other.values_;
    // Each name turns into its index between two control characters, and the loop below turns that
    // into '?' with its value, so add() can number it afresh. With three values here, the other
    // filter's ":w0" ends up as ":w3".
    for (int i = static_cast<int>(ov.size()) - 1; i >= 0; --i) text.replace(ov[i].first, QString("\x01%1\x02").arg(i));
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QChar(1)) {
            const int end = text.indexOf(QChar(2), i);
            const int idx = text.mid(i + 1, end - i - 1).toInt();
            vals << ov[idx].second;
            out += '?';
            i = end;
        } else {
            out += text[i];
        }
    }
    add(out, vals);
}

void Where::addIn(const QString& column, const QStringList& values) {
    if (values.isEmpty()) {
        // An empty list matches no row; "IN ()" is not valid SQL on many engines.
        add("1 = 0");
        return;
    }
    QStringList marks;
    QVariantList v;
    for (const QString& s : values) {
        marks << "?";
        v << s;
    }
    add(column + " IN (" + marks.join(", ") + ")", v);
}

// The complement must hold for exactly the rows where `cond` does not, NULLs included, or
// countSql() goes wrong: for "state <> 3" it is "state = 3 OR state IS NULL". Both texts are
// stored as given, without placeholders.
void Where::addMostly(const QString& cond, const QString& complement) {
    mostly_.push_back(static_cast<int>(parts_.size()));
    parts_ << cond;
    complements_ << complement;
}

// The parentheses keep an OR inside one condition from spreading over the ANDs between them.
QString Where::sql() const {
    if (parts_.isEmpty()) return {};
    QStringList p;
    for (const QString& s : parts_) p << "(" + s + ")";
    return p.join(" AND ");
}

QString Where::sqlWithoutMostly() const {
    QStringList p;
    for (int i = 0; i < parts_.size(); ++i)
        if (std::find(mostly_.begin(), mostly_.end(), i) == mostly_.end()) p << "(" + parts_[i] + ")";
    return p.join(" AND ");
}

// Joined with OR because a row fails the conditions together as soon as it fails one of them.
QString Where::complements() const {
    QStringList p;
    for (const QString& c : complements_) p << "(" + c + ")";
    return p.join(" OR ");
}

void Where::bindTo(db::Query& q) const {
    for (const auto& [n, v] : values_) q.bind(n, v);
}

// Puts '!' before each wildcard and before '!' itself, so "50%" gives "%50!%%". The condition
// using the pattern has to declare '!' as its escape character.
QString containsPattern(const QString& text) {
    QString t;
    for (const QChar c : text) {
        if (c == '!' || c == '%' || c == '_') t += '!';
        t += c;
    }
    return "%" + t + "%";
}

// The appended key follows the direction of the first term: with key id, "day DESC, name ASC" gets
// ", id DESC". An order that already ends with the key is returned unchanged.
QString fullOrder(const Member& m, const QString& order) {
    const QString lastTerm = order.section(',', -1).trimmed();
    if (lastTerm.section(' ', 0, 0).compare(m.key, Qt::CaseInsensitive) == 0) return order;
    const bool desc = order.section(',', 0, 0).trimmed().endsWith("DESC", Qt::CaseInsensitive);
    return order + ", " + m.key + (desc ? " DESC" : " ASC");
}

std::vector<OrderTerm> orderTerms(const Member& m) {
    std::vector<OrderTerm> out;
    // Split at commas, so each term has to be a plain column with its direction, not an expression
    // containing a comma.
    for (const QString& t : fullOrder(m, m.order).split(',')) {
        const QString term = t.trimmed();
        out.push_back({term.section(' ', 0, 0), !term.endsWith(" ASC", Qt::CaseInsensitive)});
    }
    return out;
}

// Swaps the direction of each term, so "day DESC, id ASC" becomes "day ASC, id DESC". A term
// without a direction is ascending in SQL and therefore becomes DESC.
QString reversedOrder(const QString& order) {
    QStringList out;
    for (QString term : order.split(',')) {
        term = term.trimmed();
        if (term.endsWith(" DESC", Qt::CaseInsensitive))
            out << term.left(term.size() - 5) + " ASC";
        else if (term.endsWith(" ASC", Qt::CaseInsensitive))
            out << term.left(term.size() - 4) + " DESC";
        else
            out << term + " DESC";
    }
    return out.join(", ");
}

// 23 rows at 10 a page give 3 pages with 3 rows on the last; 20 rows give 2 pages and a remainder
// of 0. A negative count is taken as 0 and a size below 1 as 10.
PageBar CountQY_1_ShowData(int count, int pageSize, int language) {
    PageBar b;
    b.count = count < 0 ? 0 : count;
    b.pageSize = pageSize > 0 ? pageSize : 10;
    b.lastPageRows = b.count % b.pageSize;
    b.pages = b.count / b.pageSize + (b.lastPageRows > 0 ? 1 : 0);
    b.pagesLabel = texts::PagesText(b.pages, language);
    b.recordsLabel = texts::RowsText(b.count, language);
    if (b.pages < 1) {
        b.items << "0";
    } else {
        for (int i = 1; i <= b.pages; ++i) b.items << QString::number(i);
        b.next = b.last = b.pages >= 2;
    }
    return b;
}

// Pages count from 0: of three pages, page 0 enables only next and last, page 2 only first and up.
void pageButtons(PageBar& bar, int page) {
    if (bar.pages < 1) {
        bar.first = bar.up = bar.next = bar.last = false;
        return;
    }
    bar.first = bar.up = page > 0;
    bar.next = bar.last = page < bar.pages - 1;
}

namespace {
// Rows to skip from which a page reads its keys before its rows.
constexpr int kDeferredOffset = 1000;

// The " AND " prefix continues an existing WHERE; an empty filter yields no text in either form.
QString whereClause(const Where& w, const QString& prefix = " WHERE ") { return w.empty() ? QString() : prefix + w.sql(); }

// The LIMIT form of page k: from the start, or from the end in the reversed
// order when the page lies in the second half of `total` rows.
QString limitForm(const Member& m, const QString& what, const Where& w, int page, int n, int rows, int total) {
    const QString o = fullOrder(m, m.order);
    const int offset = qMax(0, page) * n;
    // When read from the end, a short last page must ask for its real number of rows. For page 2
    // of 23 rows at 10 a page, 3 are taken from the end; a LIMIT of 10 would bring in 7 rows of
    // page 1.
    const int take = rows > 0 ? qMin(rows, n) : n;
    // With 1000 rows, page 80 at 10 a page has offset 800, beyond 500, so 1000 - 800 - 10 = 190
    // rows are skipped from the end instead. An unknown total keeps the plain form.
    if (total > 0 && offset > total / 2 && offset < total) {
        const int fromEnd = qMax(0, total - offset - take);
        // The inner selection carries the order's columns for the outer order.
        QString inner = what;
        if (what != "*")
            for (const OrderTerm& t : orderTerms(m))
                if (t.column.compare(what, Qt::CaseInsensitive) != 0) inner += ", " + t.column;
        return QString("SELECT %1 FROM (SELECT %2 FROM %3%4 ORDER BY %5 LIMIT %6 OFFSET %7) AS R ORDER BY %8")
            .arg(what, inner, m.table, whereClause(w), reversedOrder(o))
            .arg(take)
            .arg(fromEnd)
            .arg(o);
    }
    return QString("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT %5 OFFSET %6")
        .arg(what, m.table, whereClause(w), o)
        .arg(n)
        .arg(offset);
}

QString pageKeysSql(db::Engine e, const Member& m, const Where& w, int page, int n, int rows, int total) {
    const QString o = fullOrder(m, m.order);
    if (e != db::Engine::SqlServer) return limitForm(m, m.key, w, page, n, rows, total);
    const int r = rows > 0 ? rows : n;
    // Takes the first (page + 1) * n keys and from these the last r by reversing the order. For
    // page 2 of 23 rows at 10 a page, TOP 30 finds 23 keys and the outer TOP 3 keeps the final
    // three. The keys come out reversed, so they serve only inside an IN.
    return QString("SELECT TOP %1 %2 FROM %3 WHERE %2 IN (SELECT TOP %4 %2 FROM %3%5 ORDER BY %6)%7 ORDER BY %8")
        .arg(r)
        .arg(m.key, m.table)
        .arg((qMax(0, page) + 1) * n)
        .arg(whereClause(w), o, whereClause(w, " AND "), reversedOrder(o));
}
}  // namespace

QString clearMarksSql(const Member& m) {
    // Two ranges rather than "<> 0", so that SQLite can use the mark's index.
    return QString("UPDATE %1 SET %2 = 0 WHERE %2 < 0 OR %2 > 0").arg(m.table, m.mark);
}

QString countSql(const Member& m, const Where& w) {
    const QString none = w.complements();
    if (none.isEmpty()) return QString("SELECT COUNT(*) AS C FROM %1%2").arg(m.table, whereClause(w));
    // All rows under the other conditions minus the few of the complement.
    const QString rest = w.sqlWithoutMostly();
    // If 1000 rows meet the other conditions and 40 of them meet the complement, the result is
    // 960. The other conditions stand in both counts, since only rows among them may be
    // subtracted.
    return QString("SELECT (SELECT COUNT(*) FROM %1%2) - (SELECT COUNT(*) FROM %1 WHERE %3(%4)) AS C")
        .arg(m.table, rest.isEmpty() ? QString() : " WHERE " + rest, rest.isEmpty() ? QString() : rest + " AND ",
             none);
}

// Reads the server's own table statistic, which can be inexact, so it serves to choose how to
// count and not as the count. -1 means no estimate: another engine, a failed read or NULL.
int estimatedRows(db::Connection& c, const QString& table) {
    if (c.engine() != db::Engine::MySql) return -1;
    db::Query q(c);
    q.setSql("SELECT TABLE_ROWS AS C FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
             "TABLE_NAME = :t");
    q.bind("t", table);
    if (!q.open() || q.eof() || q.field("C").isNull()) return -1;
    return q.field("C").toInt();
}

QString pageSql(db::Engine e, const Member& m, const Where& w, int page, int pageSize, int rowsOnPage, int total) {
    const QString o = fullOrder(m, m.order);
    if (e != db::Engine::SqlServer) {
        // Far from both ends the keys are skipped on the order's index alone
        // and only the page's rows are read whole.
        const int offset = qMax(0, page) * pageSize;
        // With 100000 rows at 10 a page, page 5000 has 50000 rows before it and 49990 after, so
        // its keys are read first. Page 50 has only 500 before it and is read directly. Without a
        // total, only the offset decides.
        const int fromEnd = total > 0 ? total - offset - pageSize : offset;
        if (qMin(offset, fromEnd) >= kDeferredOffset)
            return QString("SELECT * FROM %1 WHERE %2 IN (SELECT %2 FROM (%3) AS K) ORDER BY %4")
                .arg(m.table, m.key, limitForm(m, m.key, w, page, pageSize, rowsOnPage, total), o);
        return limitForm(m, "*", w, page, pageSize, rowsOnPage, total);
    }
    // The first page needs no key selection, as the top rows are the page.
    if (page <= 0)
        return QString("SELECT TOP %1 * FROM %2%3 ORDER BY %4").arg(pageSize).arg(m.table, whereClause(w), o);
    return QString("SELECT * FROM %1 WHERE %2 IN (%3) ORDER BY %4")
        .arg(m.table, m.key, pageKeysSql(e, m, w, page, pageSize, rowsOnPage, -1), o);
}

// The caller binds :mark. Page, size, row count and total must be those the page was read with, or
// other rows get marked.
QString markPageSql(db::Engine e, const Member& m, const Where& w, int page, int pageSize, int rowsOnPage,
                    int total) {
    // MariaDB refuses LIMIT inside IN and the updated table in a subquery:
    // the keys go through a derived table.
    return QString("UPDATE %1 SET %2 = :mark WHERE %3 IN (SELECT %3 FROM (%4) AS P)")
        .arg(m.table, m.mark, m.key, pageKeysSql(e, m, w, page, pageSize, rowsOnPage, total));
}

QString seekPageSql(const Member& m, const Where& w, bool forward, int pageSize,
                    const std::vector<QVariant>& boundary, std::vector<std::pair<QString, QVariant>>* binds) {
    const std::vector<OrderTerm> terms = orderTerms(m);
    // There must be one boundary value for each order term, key included; otherwise the empty
    // result sends the caller to the offset form.
    if (boundary.size() != terms.size()) return {};
    // Backward runs the order reversed: "before" is "after" in it.
    std::vector<OrderTerm> run = terms;
    if (!forward)
        for (OrderTerm& t : run) t.descending = !t.descending;
    QStringList runOrder;
    for (const OrderTerm& t : run) runOrder << t.column + (t.descending ? " DESC" : " ASC");
    const QString order = runOrder.join(", ");
    binds->clear();
    auto name = [](std::size_t i) { return QString(":s%1").arg(i); };
    // NULL values are not bound because the conditions spell them out as IS NULL or IS NOT NULL.
    for (std::size_t i = 0; i < boundary.size(); ++i)
        if (!boundary[i].isNull()) binds->push_back({name(i), boundary[i]});
    QStringList parts;
    // Each branch is limited to one page, which is enough even if it supplies all the rows. The
    // wrapping SELECT lets a branch carry its own ORDER BY and LIMIT inside UNION ALL, which
    // SQLite otherwise refuses.
    auto part = [&](const QStringList& conds) {
        QStringList all = conds;
        if (!w.empty()) all << w.sql();
        parts << QString("SELECT * FROM (SELECT * FROM %1 WHERE %2 ORDER BY %3 LIMIT %4) AS S%5")
                     .arg(m.table, all.join(" AND "), order)
                     .arg(pageSize)
                     .arg(parts.size());
    };
    // From the last term to the first: the rows equal on the terms before
    // it and past the boundary on it. NULL sorts below every value (on
    // SQLite and MariaDB alike).
    for (std::size_t i = run.size(); i-- > 0;) {
        // For "day DESC, id DESC" the branches are: day equal and id below the boundary, then day
        // below it, then day NULL. They do not overlap, so UNION ALL yields no row twice.
        QStringList prefix;
        for (std::size_t j = 0; j < i; ++j)
            prefix << (boundary[j].isNull() ? run[j].column + " IS NULL" : run[j].column + " = " + name(j));
        const QString& c = run[i].column;
        if (run[i].descending) {
            // In descending order NULL comes last, so nothing follows a NULL boundary on this
            // term.
            if (boundary[i].isNull()) continue;
            part(prefix + QStringList{c + " < " + name(i)});
            if (i + 1 < run.size()) part(prefix + QStringList{c + " IS NULL"});  // the key is never NULL
        } else {
            // In ascending order NULL comes first, so after a NULL boundary every row with a value
            // follows.
            part(prefix + QStringList{boundary[i].isNull() ? c + " IS NOT NULL" : c + " > " + name(i)});
        }
    }
    if (parts.isEmpty()) return {};
    QString sql = QString("SELECT * FROM (%1) AS U ORDER BY %2 LIMIT %3").arg(parts.join(" UNION ALL "), order).arg(pageSize);
    // Going back, the inner LIMIT has to pick the nearest rows in the reversed order first; only
    // then are they put into display order.
    if (!forward) sql = QString("SELECT * FROM (%1) AS B ORDER BY %2").arg(sql, fullOrder(m, m.order));
    return sql;
}

QString markAllSql(const Member& m, const Where& w) {
    return QString("UPDATE %1 SET %2 = :mark%3").arg(m.table, m.mark, whereClause(w));
}

QString markRowSql(const Member& m) {
    return QString("UPDATE %1 SET %2 = :mark WHERE %3 = :key").arg(m.table, m.mark, m.key);
}

// Uses the export order, which is a separate setting from the grid's order, and also ends it with
// the key. An empty column list selects all columns.
QString markedRowsSql(const Member& m, const Where& w, const QStringList& columns) {
    return QString("SELECT %1 FROM %2 WHERE %3 <> 0%4 ORDER BY %5")
        .arg(columns.isEmpty() ? QString("*") : columns.join(", "), m.table, m.mark, whereClause(w, " AND "),
             fullOrder(m, m.exportOrder));
}

// Closes the query before setting the new text. Whether rows are opened or a change is executed
// depends on the text beginning with SELECT, so a statement must not start with a blank. `error`
// is written only on failure.
bool run(db::Query& q, const QString& sql, const Where& w, const std::vector<std::pair<QString, QVariant>>& extra,
         QString* error) {
    q.close();
    q.setSql(sql);
    w.bindTo(q);
    for (const auto& [n, v] : extra) q.bind(n, v);
    const bool select = sql.startsWith("SELECT", Qt::CaseInsensitive);
    const bool ok = select ? q.open() : q.execSql();
    if (!ok && error) *error = q.lastError();
    return ok;
}

QString csvCell(QString value) {
    // Spreadsheet programs read a cell with such a start as a formula, so =1+1 is written as
    // '=1+1. Negative numbers get the apostrophe too.
    if (!value.isEmpty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' || value[0] == '@'))
        value.prepend('\'');
    value.replace("\"", "\"\"");
    return "\"" + value + "\"";
}

// With `trim`, every title but the first loses all its whitespace, inner blanks included, so a
// title broken over two lines in the grid is one word here.
QStringList csvHeaders(const QStringList& titles, bool trim) {
    QStringList out;
    for (int i = 0; i < titles.size(); ++i) {
        QString t = titles[i];
        if (trim && i > 0) t = t.trimmed().remove(QRegularExpression("\\s"));
        out << t;
    }
    return out;
}

QByteArray csvBytes(const QStringList& headers, const std::vector<QStringList>& rows) {
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
    QByteArray out("\xEF\xBB\xBF");
    auto line = [&out](const QStringList& cells) {
        QStringList c;
        for (const QString& v : cells) c << csvCell(v);
        out += c.join(',').toUtf8();
        out += "\r\n";
    };
    line(headers);
    for (const QStringList& r : rows) line(r);
    return out;
}

// QSaveFile writes to a temporary file and puts it in place only on commit(), so a failure leaves
// an existing file as it was. The error text is read before cancelWriting().
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error) *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

// Upper and lower case are treated alike: "list.csv" and "list.CSV" stay, "list" becomes
// "list.csv".
QString withCsvExtension(const QString& name) {
    return name.right(3).toUpper() == "CSV" ? name : name + ".csv";
}

}  // namespace grid
