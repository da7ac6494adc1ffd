// Board table and board counts.
#include "boards/board_store.h"

#include <QDateTime>
#include <algorithm>
#include <thread>

#include "base/helpers.h"

namespace boards {
namespace {

// Reads and writes the bulletin board table and counts workers, groups and attendance, with the
// SQL chosen by database engine where engines differ. Attendance is counted in two shapes:
// CountAttendance and countGroups test each worker with attendedCase and bind its day through
// bindDay, while countDays starts from the passes of a range and groups them by day.
// countAttendedByDay can split a long range over threads that each use their own connection.
// Failure is reported as false, -1 or 255 depending on the function, so a caller has to test for
// the right one.
const char* kBoardColumns =
    "TV_AutoId, TV_ModelName, TV_DevIP, TV_ModelSelect, TV_LinkedDev, TV_NoticeFlag, TV_Notice, TV_SendFlag, "
    "TV_State, TV_DeviceID";

BoardRow rowOf(const db::Query& q) {
    BoardRow r;
    r.key = q.fieldInt("TV_AutoId");
    r.name = q.fieldText("TV_ModelName");
    r.ip = q.fieldText("TV_DevIP");
    r.modelSelect = q.fieldText("TV_ModelSelect");
    r.linked = q.fieldText("TV_LinkedDev");
    r.noticeFlag = q.fieldText("TV_NoticeFlag");
    r.notice = q.fieldText("TV_Notice");
    r.sendFlag = q.fieldInt("TV_SendFlag");
    r.state = q.fieldText("TV_State");
    r.deviceId = q.fieldText("TV_DeviceID");
    return r;
}

// `error` may be null; it is written on failure only, so a caller's earlier text survives a
// success.
bool run(db::Query& q, QString* error) {
    if (q.execSql()) return true;
    if (error) *error = q.lastError();
    return false;
}

// Gives -1 when the statement fails and 0 when it has no row, so callers can tell an error from a
// true zero by the sign.
int scalar(db::Connection& c, const QString& sql, const std::vector<std::pair<QString, QVariant>>& binds = {}) {
    db::Query q(c);
    q.setSql(sql);
    for (const auto& [k, v] : binds) q.bind(k, v);
    if (!q.open()) return -1;
    return q.eof() ? 0 : q.value(0).toInt();
}

// The result is spliced into SQL text, not bound, so it has to stay one of these fixed column
// names and never come from input.
QString column(CountBy by) { return by == CountBy::Team ? "WI_TName" : "WI_WorkType"; }

// Passes of `day` for one worker: on the embedded engine by the stored
// seconds, elsewhere by the date IO_snaptime begins with (its first ten
// characters, "yyyy-mm-dd"), within a day's margin of the
// stored seconds. The stored seconds are compared as an expression there, so
// that the index on the person and time serves, never a range over every
// pass of the day for each worker (what fresh tables' statistics would pick).
QString dayCondition(db::Engine e) {
    // The parameters differ by engine: :lo and :hi are used by each, :day by the two server
    // engines alone. bindDay follows the same split, so a change here needs one there.
    switch (e) {
    case db::Engine::Embedded: return "b.IO_InOutTime >= :lo AND b.IO_InOutTime <= :hi";
    case db::Engine::MySql:
        return "b.IO_InOutTime + 0 >= :lo - 86400 AND b.IO_InOutTime + 0 <= :hi + 86400 AND "
               "LEFT(b.IO_snaptime, 10) = :day";
    case db::Engine::SqlServer:
        return "b.IO_InOutTime + 0 >= :lo - 86400 AND b.IO_InOutTime + 0 <= :hi + 86400 AND "
               "LEFT(CONVERT(varchar(50), b.IO_snaptime, 120), 10) = :day";
    }
    return {};
}

// The pass names its worker by the key as text: the key is made text so
// that the pass's index on its person and time serves (on MySQL through
// CONCAT, whose result takes the column's character set).
QString workerKeyText(db::Engine e) {
    // The comparison is between texts: key 7 becomes "7", and a pass stored for person "07" does
    // not match it.
    switch (e) {
    case db::Engine::Embedded: return "CAST(a.WI_AutoId AS TEXT)";
    case db::Engine::MySql: return "CONCAT(a.WI_AutoId)";
    case db::Engine::SqlServer: return "CAST(a.WI_AutoId AS varchar(50))";
    }
    return {};
}

}  // namespace

bool readBoards(db::Connection& c, std::vector<BoardRow>* out, QString* error) {
    // Cleared before the query, so a failure leaves an empty list rather than the previous rows.
    out->clear();
    db::Query q(c);
    q.setSql(QString("SELECT ") + kBoardColumns + " FROM FC_TvBulletinBoardModelInfo ORDER BY TV_ModelName, TV_AutoId");
    if (!q.open()) {
        if (error) *error = q.lastError();
        return false;
    }
    for (; !q.eof(); q.next()) out->push_back(rowOf(q));
    return true;
}

bool readBoard(db::Connection& c, int key, BoardRow* out) {
    db::Query q(c);
    q.setSql(QString("SELECT ") + kBoardColumns + " FROM FC_TvBulletinBoardModelInfo WHERE TV_AutoId = :k");
    q.bind("k", key);
    // False means either a database error or no such key; `out` is unchanged in both cases.
    if (!q.open() || q.eof()) return false;
    *out = rowOf(q);
    return true;
}

// Splits at commas, trims each entry and drops blank ones: "A, ,B " gives A and B. Order and
// duplicates are kept.
QStringList linkedTerminals(const QString& linked) {
    QStringList out;
    for (const QString& part : linked.split(',')) {
        const QString ip = part.trimmed();
        if (!ip.isEmpty()) out << ip;
    }
    return out;
}

// Compares whole trimmed entries, so "A1" is not found in a list that holds only "A12". A blank
// address is never linked.
bool isLinked(const QString& linked, const QString& ip) {
    const QString want = ip.trimmed();
    return !want.isEmpty() && linkedTerminals(linked).contains(want);
}

// The row is looked up by device id first because an UPDATE that matches no row is not an error in
// SQL and could not show that an insert is needed. A known board keeps its name, links and notice;
// only address, state and send flag change.
bool RegisterBoard(db::Connection& c, const QString& deviceId, const QString& ip) {
    if (scalar(c, "SELECT COUNT(*) FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = :d", {{"d", deviceId}}) > 0) {
        db::Query q(c);
        q.setSql("UPDATE FC_TvBulletinBoardModelInfo SET TV_DevIP = :ip, TV_SendFlag = 0, TV_State = 1 "
                 "WHERE TV_DeviceID = :d");
        q.bind("ip", ip);
        q.bind("d", deviceId);
        return q.execSql();
    }
    db::Query q(c);
    q.setSql("INSERT INTO FC_TvBulletinBoardModelInfo (TV_ModelName, TV_DevIP, TV_State, TV_DeviceID, TV_SendFlag) "
             "VALUES (:n, :ip, 1, :d, 0)");
    q.bind("n", QString("模板") + deviceId);
    q.bind("ip", ip);
    q.bind("d", deviceId);
    return q.execSql();
}

bool addressesOfBoard(db::Connection& c, const QString& deviceId, QStringList* out) {
    db::Query q(c);
    q.setSql("SELECT TV_DevIP FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = :d");
    q.bind("d", deviceId);
    if (!q.open()) return false;
    // Cleared only once the query has opened, so a failure keeps the caller's list. Blank
    // addresses are added too, one entry for each row of the device.
    out->clear();
    for (; !q.eof(); q.next()) out->append(q.fieldText("TV_DevIP").trimmed());
    return true;
}

int countBoards(db::Connection& c) { return scalar(c, "SELECT COUNT(*) FROM FC_TvBulletinBoardModelInfo"); }

bool SetBoardStateByIp(db::Connection& c, const QString& ip, const QString& state) {
    db::Query q(c);
    q.setSql("UPDATE FC_TvBulletinBoardModelInfo SET TV_State = :s WHERE TV_DevIP = :ip");
    // toInt gives 0 for text that is not a number, the same value setAllBoardsOffline writes.
    q.bind("s", state.toInt());
    q.bind("ip", ip);
    return q.execSql();
}

bool setAllBoardsOffline(db::Connection& c) { return c.exec("UPDATE FC_TvBulletinBoardModelInfo SET TV_State = 0"); }

// `byDevice` may be null. The set merges equal addresses and skips blank ones, while a device's
// list keeps both, so the two results can differ in size. Rows without a device id reach the set
// alone.
bool readBoardAddresses(db::Connection& c, std::set<std::string>* out, std::map<QString, QStringList>* byDevice) {
    db::Query q(c);
    q.setSql("SELECT TV_DevIP, TV_DeviceID FROM FC_TvBulletinBoardModelInfo");
    if (!q.open()) return false;
    out->clear();
    if (byDevice) byDevice->clear();
    for (; !q.eof(); q.next()) {
        const QString ip = q.fieldText("TV_DevIP").trimmed();
        if (!ip.isEmpty()) out->insert(ip.toStdString());
        const QString device = q.fieldText("TV_DeviceID");
        if (byDevice && !device.isEmpty()) (*byDevice)[device].append(ip);
    }
    return true;
}

bool updateBoard(db::Connection& c, const BoardEdit& e, QString* error) {
    db::Query q(c);
    q.setSql(QString("UPDATE FC_TvBulletinBoardModelInfo SET TV_ModelName = :n, TV_DevIP = :ip, TV_ModelSelect = :m, "
                     "TV_LinkedDev = :l, TV_NoticeFlag = :f, ") +
             (e.keepNotice ? "" : "TV_Notice = :t, ") + "TV_SendFlag = 0 WHERE TV_AutoId = :k");
    q.bind("n", e.name.trimmed());
    q.bind("ip", e.ip);
    q.bind("m", e.modelSelect);
    q.bind("l", e.linked);
    q.bind("f", e.noticeFlag);
    // :t stands in the statement only when the notice is being replaced, so this test has to match
    // the one that builds the SQL. With keepNotice the stored notice stays as it is.
    if (!e.keepNotice) q.bind("t", e.notice);
    q.bind("k", e.key);
    return run(q, error);
}

// A key that no row has deletes nothing, which SQL does not treat as an error.
bool deleteBoard(db::Connection& c, int key, QString* error) {
    db::Query q(c);
    q.setSql("DELETE FROM FC_TvBulletinBoardModelInfo WHERE TV_AutoId = :k");
    q.bind("k", key);
    return run(q, error);
}

bool deleteAllBoards(db::Connection& c, QString* error) {
    db::Query q(c);
    q.setSql("DELETE FROM FC_TvBulletinBoardModelInfo");
    return run(q, error);
}

// The order by key matters: computeProjectFigures keeps the figures of the last row, so the
// highest PI_AutoId decides which project's dates are used.
bool readProjects(db::Connection& c, std::vector<ProjectRow>* out) {
    out->clear();
    db::Query q(c);
    q.setSql("SELECT PI_AutoId, PI_Name, PI_Company, PI_StartDate, PI_EndDate FROM FC_ProjectInfo ORDER BY PI_AutoId");
    if (!q.open()) return false;
    for (; !q.eof(); q.next())
        out->push_back({q.fieldInt("PI_AutoId"), q.fieldText("PI_Name"), q.fieldText("PI_Company"),
                        q.fieldText("PI_StartDate"), q.fieldText("PI_EndDate")});
    return true;
}

// Counts days from the start to today, but no further than the end date. With start 2024-03-01 and
// end 2024-06-30, today 2024-03-11 gives 10 and any day after the end gives 121. A blank or
// unreadable date returns `missing`.
QString safeDays(const QString& start, const QString& end, const QDate& today, const QString& missing) {
    if (start.trimmed().isEmpty() || end.trimmed().isEmpty()) return missing;
    const auto s = app::StrToDateTimeEx(start.trimmed());
    const auto e = app::StrToDateTimeEx(end.trimmed());
    if (!s || !e) return missing;
    const QDate upTo = today > e->date() ? e->date() : today;
    const qint64 days = std::abs(s->date().daysTo(upTo));
    // The start day itself would be 0 and is shown as 1, so the day after it shows 1 as well.
    return QString::number(days == 0 ? 1 : days);
}

// A worker of `a` attended on the day: a pass that day and a work record of
// check type 0 or 100 (any day).
QString attendedCase(db::Engine e) {
    // EXISTS is used instead of joins so that a worker with several passes or records still counts
    // once. In the LEFT JOIN of countGroups a group without workers yields one row with a null
    // worker, which gives 0 here. The text carries the parameters of dayCondition, so each
    // statement using it needs bindDay.
    return "CASE WHEN a.WI_AutoId IS NOT NULL AND EXISTS (SELECT 1 FROM FC_InOut b WHERE b.IO_PersonId = " +
           workerKeyText(e) + " AND " + dayCondition(e) +
           ") AND EXISTS (SELECT 1 FROM FC_WorkRecord c WHERE c.Per_AutoID = a.WI_AutoId AND "
           "c.WR_CheckTypeNum IN (0, 100)) THEN 1 ELSE 0 END";
}

// Has to run after setSql has set a statement that contains these names. The upper bound is
// 23:59:59 because the conditions compare with <=.
void bindDay(db::Query& q, db::Engine e, const QDate& day) {
    q.bind("lo", app::LocalToStoredSeconds(QDateTime(day, QTime(0, 0, 0))));
    q.bind("hi", app::LocalToStoredSeconds(QDateTime(day, QTime(23, 59, 59))));
    if (e != db::Engine::Embedded) q.bind("day", day.toString("yyyy-MM-dd"));
}

// Returns 1 on success and 255 on failure, with both outputs unchanged on failure. Since 255
// counts as true in a condition, compare the result with 1. An empty name counts all workers, and
// `by` then has no effect.
int CountAttendance(db::Connection& c, const QString& name, CountBy by, const QDate& day, QString* total,
                    QString* current) {
    const db::Engine e = c.engine();
    db::Query q(c);
    q.setSql("SELECT COUNT(*), SUM(" + attendedCase(e) + ") FROM FC_WorkerInfo a" +
             (name.isEmpty() ? QString() : " WHERE a." + column(by) + " = :n"));
    bindDay(q, e, day);
    if (!name.isEmpty()) q.bind("n", name);
    if (!q.open() || q.eof()) return 255;
    *total = QString::number(q.value(0).toInt());
    *current = QString::number(q.value(1).toInt());  // SUM of no rows is NULL: 0
    return 1;
}

bool countGroups(db::Connection& c, CountBy by, bool attendanceTemplate, const QDate& day,
                 std::vector<GroupCount>* out) {
    out->clear();
    const db::Engine e = c.engine();
    const bool team = by == CountBy::Team;
    const QString list = team ? "FC_TeamInfo" : "FC_WordMode", key = team ? "TI_AutoId" : "WM_AutoId",
                  name = team ? "TI_Name" : "WM_Name";
    // COUNT(a.WI_AutoId) skips nulls, so a group without workers gets a total of 0 where COUNT(*)
    // would give 1. The closing 0 of the attendance form keeps four columns in both forms.
    const QString counts =
        attendanceTemplate
            ? "COUNT(a.WI_AutoId), SUM(" + attendedCase(e) + "), 0"
            : QString("COUNT(a.WI_AutoId), COUNT(DISTINCT CASE WHEN a.WI_InState = '1' THEN a.WI_AutoId END), "
                      "COUNT(DISTINCT CASE WHEN a.WI_OutState = '0' THEN a.WI_AutoId END)");
    db::Query q(c);
    // Grouping by key as well as name keeps two groups of the same name as separate rows, each
    // with all the workers of that name. The order follows the key, not the name.
    q.setSql("SELECT t." + name + ", " + counts + " FROM " + list + " t LEFT JOIN FC_WorkerInfo a ON a." + column(by) +
             " = t." + name + " GROUP BY t." + key + ", t." + name + " ORDER BY t." + key);
    if (attendanceTemplate) bindDay(q, e, day);
    if (!q.open()) return false;
    for (; !q.eof(); q.next()) {
        GroupCount g;
        g.name = q.value(0).toString();
        g.total = q.value(1).toInt();
        if (attendanceTemplate) {
            g.current = q.value(2).toInt();
        } else {
            const int entered = q.value(2).toInt(), left = q.value(3).toInt();
            // With 5 entered and 2 left the result is 3; with 2 entered and 5 left it is 2, so it
            // never goes negative. CountOnSite applies the same rule, and the two should change
            // together.
            g.current = entered < left ? entered : entered - left;
        }
        out->push_back(g);
    }
    return true;
}

// One worker can fall under both entered and left, as each state is tested separately; `current`
// is derived from the two totals. `out` is written on success only, which is again 1 and not
// merely nonzero.
int CountOnSite(db::Connection& c, const QString& name, CountBy by, OnSite* out) {
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS t, COUNT(DISTINCT CASE WHEN WI_InState = '1' THEN WI_AutoId END) AS i, "
             "COUNT(DISTINCT CASE WHEN WI_OutState = '0' THEN WI_AutoId END) AS o FROM FC_WorkerInfo" +
             (name.isEmpty() ? QString() : " WHERE " + column(by) + " = :n"));
    if (!name.isEmpty()) q.bind("n", name);
    if (!q.open() || q.eof()) return 255;
    out->total = q.value(0).toInt();
    out->entered = q.value(1).toInt();
    out->left = q.value(2).toInt();
    out->current = out->entered < out->left ? out->entered : out->entered - out->left;
    return 1;
}

int CountOnSite(db::Connection& c, const QString& name, CountBy by, QString* total, QString* current) {
    OnSite s;
    if (CountOnSite(c, name, by, &s) != 1) return 255;
    *total = QString::number(s.total);
    *current = QString::number(s.current);
    return 1;
}

namespace {

// Fills `out` with days that have at least one attending worker; a day absent from the map means
// none, which monthChartCall turns into 0.
bool countDays(db::Connection& c, const QDate& from, const QDate& to, std::map<QDate, int>* out) {
    out->clear();
    const db::Engine e = c.engine();
    // The passes of the range, each joined to its worker by the key (and
    // kept only where the key as text is the pass's person), by day.
    QString day;
    switch (e) {
    // This day is a whole number that is read back below as days since 1970-01-01: stored seconds
    // of 57600 give (57600 + 28800) / 86400 = 1, so 1970-01-02.
    case db::Engine::Embedded: day = "(b.IO_InOutTime + 28800) / 86400"; break;
    case db::Engine::MySql: day = "LEFT(b.IO_snaptime, 10)"; break;
    case db::Engine::SqlServer: day = "LEFT(CONVERT(varchar(50), b.IO_snaptime, 120), 10)"; break;
    }
    const bool text = e != db::Engine::Embedded;
    db::Query q(c);
    if (e == db::Engine::MySql)
        // The workers with a work record, once: each pass of the range then
        // takes one probe of that set instead of a join and a look-up.
        // Days of the margin that the seconds' range takes in are left out below.
        q.setSql("SELECT " + day + " AS d, COUNT(DISTINCT b.IO_PersonId) FROM FC_InOut b WHERE b.IO_InOutTime >= :lo "
                 "AND b.IO_InOutTime <= :hi AND b.IO_PersonId IN "
                 "(SELECT " + workerKeyText(e) + " FROM FC_WorkerInfo a WHERE EXISTS (SELECT 1 FROM FC_WorkRecord c "
                 "WHERE c.Per_AutoID = a.WI_AutoId AND c.WR_CheckTypeNum IN (0, 100))) GROUP BY " + day);
    else
        q.setSql("SELECT " + day + " AS d, COUNT(DISTINCT a.WI_AutoId) FROM FC_InOut b JOIN FC_WorkerInfo a ON "
                 "a.WI_AutoId = b.IO_PersonId AND b.IO_PersonId = " + workerKeyText(e) +
                 " WHERE b.IO_InOutTime >= :lo AND b.IO_InOutTime <= :hi" +
                 (text ? " AND " + day + " >= :from AND " + day + " <= :to" : QString()) +
                 " AND EXISTS (SELECT 1 FROM FC_WorkRecord c WHERE c.Per_AutoID = a.WI_AutoId AND "
                 "c.WR_CheckTypeNum IN (0, 100)) GROUP BY " + day);
    // Where the day is taken from the date text, the seconds are just a coarse filter, widened by
    // a day on each side so that a pass whose text and seconds fall on different days is not lost.
    // The embedded engine derives the day from the seconds and needs no margin.
    const qint64 margin = text ? 86400 : 0;
    q.bind("lo", app::LocalToStoredSeconds(QDateTime(from, QTime(0, 0, 0))) - margin);
    q.bind("hi", app::LocalToStoredSeconds(QDateTime(to, QTime(23, 59, 59))) + margin);
    // The MySQL statement has no :from and :to, so they are bound for SQL Server alone.
    if (text && e != db::Engine::MySql) {
        q.bind("from", from.toString("yyyy-MM-dd"));
        q.bind("to", to.toString("yyyy-MM-dd"));
    }
    if (!q.open()) return false;
    for (; !q.eof(); q.next()) {
        const QDate d = text ? QDate::fromString(q.value(0).toString(), "yyyy-MM-dd")
                             : QDate(1970, 1, 1).addDays(q.value(0).toLongLong());
        // For a range of 5 to 10 May, the MySQL margin can also return 4 and 11 May; they are
        // dropped here, as are dates that do not parse.
        if (d.isValid() && d >= from && d <= to) (*out)[d] = q.value(1).toInt();
    }
    return true;
}

}  // namespace

bool countAttendedByDay(db::Connection& c, const QDate& from, const QDate& to, std::map<QDate, int>* out,
                        int parts) {
    // Both ends count: the 1st to the 31st is 31 days.
    const qint64 days = from.daysTo(to) + 1;
    // Splitting needs at least two days per part, so 4 parts need 8 days; anything else runs as
    // one statement on the caller's connection. A reversed range has a count of 0 or less and also
    // ends here, so `runs` below is never empty.
    if (parts <= 1 || c.engine() != db::Engine::MySql || !db::hasSharedSpec() || days < 2 * parts)
        return countDays(c, from, to, out);
    struct Part {
        QDate from, to;
        std::map<QDate, int> counts;
        bool ok = false;
    };
    std::vector<Part> runs;
    // Rounded up, so there are never more runs than parts: 31 days in 4 parts gives 8 each, that
    // is 1-8, 9-16, 17-24 and a shorter 25-31.
    const qint64 each = (days + parts - 1) / parts;
    for (QDate d = from; d <= to; d = d.addDays(each)) runs.push_back({d, std::min(d.addDays(each - 1), to), {}, false});
    // The threads hold references into `runs`, so it must be complete before the first starts and
    // must not grow afterwards. Each thread writes to its own element, which is why no lock is
    // needed.
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < runs.size(); ++i)
        threads.emplace_back([&part = runs[i]] {
            db::Connection* own = db::threadConnection("month-count");
            part.ok = own && countDays(*own, part.from, part.to, &part.counts);
        });
    // The first run uses the caller's connection on this thread while the others work on their
    // own, so `c` is never shared between threads.
    runs[0].ok = countDays(c, runs[0].from, runs[0].to, &runs[0].counts);
    // Joining comes before any result is read and before the returns below; destroying a joinable
    // std::thread would end the program.
    for (std::thread& t : threads) t.join();
    if (!runs[0].ok) return false;
    out->clear();
    for (Part& part : runs) {  // a run without its own connection is counted here
        // The retry uses `c` one run after another, now that the threads are done. If it fails,
        // `out` may already hold earlier runs, so use it only after true.
        if (!part.ok && !countDays(c, part.from, part.to, &part.counts)) return false;
        // The runs do not overlap, so insert, which keeps an existing key, loses no day.
        out->insert(part.counts.begin(), part.counts.end());
    }
    return true;
}

int countWorkers(db::Connection& c) { return scalar(c, "SELECT COUNT(*) FROM FC_WorkerInfo"); }

// Counts distinct team names found on workers that also exist in FC_TeamInfo. A team without
// workers is left out, as is a worker's team name that the table does not have.
int countTeamsWithWorkers(db::Connection& c) {
    return scalar(c, "SELECT COUNT(DISTINCT a.WI_TName) FROM FC_WorkerInfo a WHERE EXISTS "
                     "(SELECT 1 FROM FC_TeamInfo t WHERE t.TI_Name = a.WI_TName)");
}

// Follows the same pattern for WI_PName and FC_ParticipatingUnits; -1 again means the statement
// failed.
int countUnitsWithWorkers(db::Connection& c) {
    return scalar(c, "SELECT COUNT(DISTINCT a.WI_PName) FROM FC_WorkerInfo a WHERE EXISTS "
                     "(SELECT 1 FROM FC_ParticipatingUnits u WHERE u.PU_Name = a.WI_PName)");
}

}  // namespace boards
