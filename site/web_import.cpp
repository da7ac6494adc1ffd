// The web-edition import.
#include "site/web_import.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "base/helpers.h"
#include "base/inifile.h"
#include "db/connection.h"
#include "db/transaction.h"
#include "devices/device_table.h"
#include "persons/photo.h"

namespace site {

namespace {

// Shared by readWebSettings and writeWebSettings, so the two must keep using the same section
// name; with a different one, settings already written would read as missing and the fallbacks
// would apply.
const char* kSection = "WeBconfig";
const char* kDefaultPassword = "PLtarn4wisteam";

// A missing key and a value of blanks only are treated alike: both come back from readString and
// trimmed() as empty text and give the fallback. A caller therefore can't tell an unset key from a
// blanked one.
QString readKey(const std::string& path, const char* key, const char* fallback) {
    const QString v = QString::fromStdString(ini::readString(path, kSection, key, "")).trimmed();
    return v.isEmpty() ? QString::fromUtf8(fallback) : v;
}

// Local time to the second. WebImport::log puts it straight in front of the text with no
// separator, which is why the log texts of the steps begin with a colon.
QString now() { return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"); }

// One web record of an area or group table.
struct Area {
    // Keys stay text as the web database gives them; parent holds the id of another record, or "0"
    // for a top record.
    QString id, title, parent;
    int level = 0;
};

// Rows of one step are written in batches; each row inside its own savepoint,
// so a failing row leaves nothing half written and the others stay.
class RowWriter {
public:
    // Keeps a reference, so the connection has to outlive the writer, whose destructor still
    // commits on it.
    explicit RowWriter(db::Connection& c) : c_(c) {}
    // Commits the last, partly filled batch. It also runs when a step returns early, so rows
    // written before a stop are kept.
    ~RowWriter() { flush(); }
    // Runs `body` for one source row and returns its result. The transaction is opened lazily on
    // the first row after a flush, so a step without rows opens none. On failure only the work
    // since the savepoint is undone, and the earlier rows of the batch remain to be committed.
    bool row(const std::function<bool(QString* error)>& body, QString* error) {
        if (!tx_ || !tx_->open()) tx_.emplace(c_);
        const bool sp = tx_->open() && c_.exec("SAVEPOINT webrow");
        const bool ok = body(error);
        if (sp) c_.exec(ok ? "RELEASE SAVEPOINT webrow" : "ROLLBACK TO SAVEPOINT webrow");
        // Failed rows count too, so commits come after the 500th, 1000th and so on row handed in.
        // The test stands after the release or rollback of the savepoint, because a commit would
        // end the savepoint along with the transaction.
        if (tx_->open() && ++rows_ % 500 == 0) flush();
        return ok;
    }
    // Does nothing when no batch is open, so the destructor may follow directly on a flush from
    // row(). Resetting tx_ makes the next row start a new transaction.
    void flush() {
        if (tx_) tx_->commit();
        tx_.reset();
    }

private:
    db::Connection& c_;
    // Empty before the first row and after each flush.
    std::optional<db::Transaction> tx_;  // the open batch's
    int rows_ = 0;
};

// One-off form for a query object the caller owns; statements repeated per row go through Local
// instead. The query is closed first so that it can be given new SQL.
bool run(db::Query& q, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> values,
         QString* error) {
    q.close();
    q.setSql(sql);
    for (const auto& [n, v] : values) q.bind(n, v);
    // The first word decides between opening a result set and executing, so the text must begin
    // with SELECT itself; a leading blank or bracket would send a query down the execute path.
    const bool ok = sql.startsWith("SELECT", Qt::CaseInsensitive) ? q.open() : q.execSql();
    if (!ok && error) *error = q.lastError();
    return ok;
}

// Local statements prepared once per connection and run again for each
// row (a statement prepared anew per row costs a round trip on MySQL).
struct Local {
    // The statement belongs to the connection's cache and Local only points at it, so a Local is
    // cheap to create inside each row.
    db::Connection& c;
    db::Query* last = nullptr;
    bool run(const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> values, QString* error) {
        // Looked up by the SQL text, so a text that varies from row to row would prepare a new
        // statement each time. Values are bound by name for that reason, and the texts here have
        // at most two variants per step.
        last = &c.cachedQuery(sql);
        for (const auto& [n, v] : values) last->bind(n, v);
        const bool ok = sql.startsWith("SELECT", Qt::CaseInsensitive) ? last->open() : last->execSql();
        if (!ok && error) *error = last->lastError();
        return ok;
    }
    // Reaches the result of the latest run() only, and must not be used before one, as `last` is
    // still null. Callers copy the fields they need into variables before they run the next
    // statement.
    db::Query* operator->() { return last; }
};

// The step's source rows, each handed to `row` with the bar kept; a row that
// fails is logged with its key and left out. False when the source query
// failed, a row failed or the run was stopped.
struct Step {
    Step(WebImport& import, const QString& error, bool bar = true) : w(import), errorText(error), tableBar(bar) {}
    WebImport& w;
    // Put before each message of the step; each() adds the row's key in square brackets after it.
    QString errorText;  // ":同步...异常："
    bool tableBar = true;
    QString countLine;  // logged with the row count before the rows

    // Reads from the web connection and writes through a RowWriter on the local one, so batch
    // commits don't touch the open source query. A failed row makes the result false but the loop
    // goes on; a stop ends it at once, and the writer's destructor then commits what was done.
    bool each(const QString& sql, const char* keyColumn,
              const std::function<bool(db::Query& src, QString* error)>& row) {
        db::Query src(w.web);
        src.setSql(sql);
        if (!src.open()) {
            w.log(errorText + src.lastError());
            return false;
        }
        // Taken before the loop because the bar needs the total; first() afterwards puts the
        // cursor back on the first row whatever counting did to it.
        const int n = src.recordCount();
        if (!countLine.isEmpty()) w.log(countLine + QString::number(n));
        src.first();
        RowWriter writer(w.local);
        bool ok = true;
        int number = 0;
        for (; !src.eof(); src.next()) {
            if (w.stopped()) return false;
            ++number;
            // Whole percent, rounded down: row 3 of 8 gives 300 / 8 = 37, and the last row gives
            // 100.
            if (tableBar && w.sink.table && n > 0) w.sink.table(number * 100 / n);
            QString error;
            if (!writer.row([&](QString* e) { return row(src, e); }, &error)) {
                // "stop" is a marker and not a message: importPersons sets it when the operator
                // ends the step. The row has already been rolled back, nothing is logged for it,
                // and no further row is read.
                if (error == "stop") return false;
                w.log(errorText + "[" + src.fieldText(keyColumn) + "]" + error);
                ok = false;
            }
        }
        return ok;
    }
};

// Reads the area records of `sql` (in source order).
bool readAreas(WebImport& w, const QString& sql, const QString& errorText, std::vector<Area>* out) {
    db::Query src(w.web);
    src.setSql(sql);
    if (!src.open()) {
        w.log(errorText + src.lastError());
        return false;
    }
    for (; !src.eof(); src.next())
        out->push_back({src.fieldText("id"), src.fieldText("title"), src.fieldText("parent_id")});
    return true;
}

// The level walk from the top records down, each web record visited once:
// `update` gets the child's title, the parent's title and the child's level.
void levelWalk(std::vector<Area>& areas,
               const std::function<void(const QString& child, const QString& parent, int level)>& update) {
    // Marked before a record is queued, so records whose parents form a loop can't keep the walk
    // going.
    std::vector<bool> visited(areas.size(), false);
    std::vector<std::pair<QString, int>> todo;  // titles to walk from, with their level
    // Top records are entered as visited with level 1 and get no `update` call; importTree has
    // already inserted new ones with that level.
    for (std::size_t i = 0; i < areas.size(); ++i)
        if (areas[i].parent == "0") {
            visited[i] = true;
            areas[i].level = 1;
            todo.push_back({areas[i].title, 1});
        }
    // The list is used as a stack, so the branch queued last is walked first. With A on top, B
    // under A and C under B, the calls are (B, A, 2) and then (C, B, 3). A record whose parent
    // chain doesn't lead up to "0" is never reached and gets no call.
    while (!todo.empty()) {
        // Copied out of the list before pop_back, because the entry is destroyed there and
        // push_back below may move the storage.
        const auto [title, level] = todo.back();
        todo.pop_back();
        for (const Area& r : areas) {
            // Matching goes by title, as the local tables do, so when two records share a title
            // the children of both are handled here; `visited` keeps a second walk from the same
            // title from repeating them.
            if (r.title != title) continue;
            for (std::size_t c = 0; c < areas.size(); ++c) {
                if (visited[c] || areas[c].parent != r.id) continue;
                visited[c] = true;
                areas[c].level = level + 1;
                update(areas[c].title, r.title, level + 1);
                todo.push_back({areas[c].title, level + 1});
            }
        }
    }
}

// The pass times of one template, person or grant in the form the local tables store. Periods and
// dates are normalised texts, so importPersons can find a person's template by plain comparison.
struct Rule {
    QString name, period, start, expire, passNum;
    // Monday first, in the order of kDays and of the :d0 to :d6 parameters in the statements.
    int days[7] = {};
};
const char* const kDays[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};

// Reads the columns that rules, persons and grants have in common, and leaves `name` empty. An
// absent start or end becomes 2019-01-01 or 2099-01-01, so a rule without dates has one fixed form
// and still compares equal to its template.
Rule ruleOf(db::Query& src) {
    Rule r;
    r.period = periodText(src.fieldText("pass_period"));
    r.start = webDate(src.field("start_time"), "2019-01-01");
    r.expire = webDate(src.field("expire_time"), "2099-01-01");
    // Through an integer and back, so that differently written numbers agree: "05" and "5" both
    // become "5". importPersons does the same with the local column.
    r.passNum = QString::number(src.fieldInt("pass_num"));
    for (int i = 0; i < 7; ++i) r.days[i] = src.fieldInt(QString("pass_") + kDays[i]);
    return r;
}

// Copies a web picture file that loads as a JPEG to `target` unchanged.
bool copyPicture(const QString& source, const QString& target) {
    QFile in(source);
    if (source.isEmpty() || !in.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = in.readAll();
    // Decoded only as a test, and before the target is opened: a file that isn't a JPEG must not
    // truncate a picture that already exists there. The bytes read are what is written, so nothing
    // is lost by encoding again.
    if (QImage::fromData(bytes, "JPEG").isNull()) return false;
    // The target folder may not exist yet, as with the per-day snapshot folders, and QFile doesn't
    // create folders.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile out(target);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

}  // namespace

// Accepts the folder with or without a closing slash. Reading and writing both take the path from
// here.
QString webSettingsFile(const QString& folder) {
    return (folder.endsWith('/') ? folder : folder + "/") + "iniconfig/DravikWebConfig.ini";
}

WebSettings readWebSettings(const QString& folder) {
    const std::string path = webSettingsFile(folder).toStdString();
    WebSettings s;
    s.serverIP = readKey(path, "ServerIP", "127.0.0.1");
    s.port = readKey(path, "Port", "3316");
    s.username = readKey(path, "Username", "facerecog_user");
    // Not read with readKey, because its fallback is plain text while the file holds the stored
    // form: only a value really found in the file may go through storedSecret.
    const QString stored = QString::fromStdString(ini::readString(path, kSection, "Password", "")).trimmed();
    s.password = stored.isEmpty() ? QString::fromUtf8(kDefaultPassword) : db::storedSecret(stored);
    s.database = readKey(path, "Database", "Lumivast_face_recognition");
    return s;
}

// Creates the iniconfig folder when needed. The password is written in the form readWebSettings
// converts back, never as typed; the other values go in as they are.
bool writeWebSettings(const QString& folder, const WebSettings& s) {
    const QString file = webSettingsFile(folder);
    QDir().mkpath(QFileInfo(file).absolutePath());
    return ini::writeStrings(file.toStdString(), kSection,
                             {{"ServerIP", s.serverIP.toStdString()},
                              {"Port", s.port.toStdString()},
                              {"Username", s.username.toStdString()},
                              {"Password", db::storedSecretText(s.password).toStdString()},
                              {"Database", s.database.toStdString()}});
}

db::ConnectionSpec webConnectionSpec(const WebSettings& s) {
    db::ConnectionSpec spec;
    spec.engine = db::Engine::MySql;
    spec.host = s.serverIP;
    // Text that isn't a number gives port 0, as toInt() reports no error here.
    spec.port = s.port.toInt();
    spec.user = s.username;
    spec.password = s.password;
    spec.database = s.database;
    // Short, so that an unreachable web server is reported within seconds.
    spec.connectTimeoutSec = 5;
    return spec;
}

// Takes the port off an address: "host:8090" gives "host", and a text without a colon comes back
// whole. Devices, grants and pass records all use it, so their addresses match the key that
// importDevices stored in Dev_IP.
QString cutAtColon(const QString& ip) { return ip.section(':', 0, 0); }

// Turns the web edition's ranges into one flat list of times with seconds, start and end in turn:
// "08:00~12:00,14:00~18:00" gives "08:00:00,12:00:00,14:00:00,18:00:00". Commas and white space
// both separate items, repeated ones count once, and an empty source gives an empty text.
QString periodText(const QString& source) {
    QStringList times;
    for (const QString& item : source.split(QRegularExpression("[,\\s]+"), Qt::SkipEmptyParts)) {
        const int tilde = item.indexOf('~');
        if (tilde < 0) {
            times << item + ":00";
        } else {
            times << item.left(tilde) + ":00" << item.mid(tilde + 1) + ":00";
        }
    }
    return times.join(",");
}

// Gives a yyyy-MM-dd text whatever type the driver delivers: null or blank becomes the fallback,
// real dates are formatted, and text is parsed.
QString webDate(const QVariant& v, const QString& fallback) {
    if (v.isNull()) return fallback;
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString("yyyy-MM-dd");
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date().toString("yyyy-MM-dd");
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return fallback;
    if (const auto dt = app::StrToDateTimeEx(t)) return dt->date().toString("yyyy-MM-dd");
    // Last resort for text the parser refuses: the first ten characters with slashes turned into
    // dashes, so "2021/03/04 x" gives "2021-03-04". The result isn't checked to be a real date.
    return t.left(10).replace('/', '-');
}

// Null gives an empty text, and text values pass through trimmed and otherwise unchecked, so the
// caller has to parse the result. importPassRecords does so and fails the row when it can't.
QString webDateTime(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().toString("yyyy-MM-dd hh:mm:ss");
    return v.toString().trimmed();
}

// Resolves a picture path from the web database below the "file" folder of the web installation.
// Empty means the path is blank, absolute or leads outside that folder; a returned path may still
// name a file that doesn't exist, which the callers notice when they read it.
QString webPicture(const QString& installFolder, const QString& relative) {
    if (relative.trimmed().isEmpty()) return {};
    const QString root = QDir::cleanPath(installFolder + "/file");
    QString rel = relative;
    // Has to come before the checks, since cleanPath folds ".." only between separators it
    // recognises, and a backslash isn't one on every platform.
    rel.replace('\\', '/');
    if (QDir::isAbsolutePath(rel)) return {};
    const QString path = QDir::cleanPath(root + "/" + rel);
    // Compared after cleanPath has folded "..", and with the slash included: under a root of
    // /web/file, "../file2/a.jpg" becomes /web/file2/a.jpg, which begins with "/web/file" but not
    // with "/web/file/".
    if (!path.startsWith(root + "/")) return {};
    // A link inside the store may not lead out of it either.
    const QString real = QFileInfo(path).canonicalFilePath(), realRoot = QFileInfo(root).canonicalFilePath();
    // canonicalFilePath() is empty for a file that doesn't exist, so a missing picture passes this
    // test and is left to the caller's read.
    if (!real.isEmpty() && !realRoot.isEmpty() && !real.startsWith(realRoot + "/")) return {};
    return path;
}

void WebImport::log(const QString& text) const {
    if (sink.log) sink.log(now() + text);
}

// A query that fails counts as the newest version, so the job title step is tried; a table without
// the row gives 0, the oldest, and the step is skipped. runWebImport stores the result in
// w.version, which importPersons reads as well.
int webSchemaVersion(db::Connection& web) {
    db::Query q(web);
    q.setSql("select * from t_public_config where code='sys.db.version'");
    if (!q.open()) return 20990101;
    return q.eof() ? 0 : q.fieldInt("value");
}

namespace {

// A local table of a tree matched by name (device areas, person groups).
struct TreeTable {
    const char* count;   // :n -> C
    const char* insert;  // :n, :l
    const char* key;     // :n -> K
    const char* update;  // :k, :l, :n
    bool textLevels;     // level and parent key stored as text
};

// Steps 1 and 3: a row per new title, then the level walk sets each lower
// row's parent key and depth; each web record is visited once.
bool importTree(WebImport& w, const QString& sql, const QString& err, const TreeTable& t) {
    std::vector<Area> areas;
    if (!readAreas(w, sql, err, &areas)) return false;
    // The parameter type follows the column: FC_DevArea gets "2" where FC_OrganizationalStructure
    // gets 2.
    const auto value = [&](int v) { return t.textLevels ? QVariant(QString::number(v)) : QVariant(v); };
    bool ok = true;
    {
        // The inner block ends this writer, and so commits its last batch, before the walk's
        // writer opens a transaction on the same connection.
        RowWriter writer(w.local);
        int number = 0;
        for (const Area& a : areas) {
            if (w.stopped()) return false;
            if (w.sink.table) w.sink.table(++number * 100 / int(areas.size()));
            QString error;
            const bool rowOk = writer.row(
                [&](QString* e) {
                    Local q{w.local};
                    if (!q.run(t.count, {{"n", a.title}}, e)) return false;
                    // Present already, perhaps from an earlier import or from a record of the same
                    // title just before. Nothing is changed here; a lower row gets its parent and
                    // level from the walk below.
                    if (q->fieldInt("C") > 0) return true;
                    // Level 0 is provisional. A lower record may come before its parent in the
                    // source, so parent keys can only be set once all the rows exist; records the
                    // walk doesn't reach keep 0 and the parent key -1.
                    return q.run(t.insert, {{"n", a.title}, {"l", value(a.parent == "0" ? 1 : 0)}}, e);
                },
                &error);
            if (!rowOk) {
                w.log(err + "[" + a.id + "]" + error);
                ok = false;
            }
        }
    }
    // Two passes are needed because the local key of a parent is known only after its row was
    // inserted. The walk doesn't ask for a stop; it runs to its end once the first pass is
    // through.
    RowWriter writer(w.local);
    levelWalk(areas, [&](const QString& child, const QString& parent, int level) {
        QString error;
        const bool rowOk = writer.row(
            [&](QString* e) {
                Local q{w.local};
                if (!q.run(t.key, {{"n", parent}}, e)) return false;
                // No local row for the parent, for instance because its insert failed above and
                // was logged there. The child is left as it is and this doesn't count as a further
                // failure.
                if (q->eof()) return true;
                const int key = q->fieldInt("K");
                return q.run(t.update, {{"k", value(key)}, {"l", value(level)}, {"n", child}}, e);
            },
            &error);
        if (!rowOk) {
            w.log(err + "[" + child + "]" + error);
            ok = false;
        }
    });
    return ok;
}

}  // namespace

// Must run before importDevices in the step order only for the display of a complete area tree;
// devices store the area's title and not its key.
bool importDeviceAreas(WebImport& w) {
    return importTree(w, "select * from device_group order by parent_id,idx",
                      QString::fromUtf8(":同步设备区域信息表【device_group】异常："),
                      {"SELECT COUNT(*) AS C FROM FC_DevArea WHERE DA_AreaName = :n",
                       "INSERT INTO FC_DevArea (DA_AreaName, DA_AreaLev, DA_AreaID) VALUES (:n, :l, '-1')",
                       "SELECT DA_AutoID AS K FROM FC_DevArea WHERE DA_AreaName = :n",
                       "UPDATE FC_DevArea SET DA_AreaID = :k, DA_AreaLev = :l WHERE DA_AreaName = :n", true});
}

// Devices are matched by address without port. An existing one is overwritten with the web data on
// each import, which also sets it back to 离线 and to port 8090.
bool importDevices(WebImport& w) {
    Step step{w, QString::fromUtf8(":同步设备表【device】异常：")};
    const QString password = devices::defaultDevicePassword();
    return step.each("select * from device A left join device_group B on A.group_id= B.id ", "ip",
                     [&](db::Query& src, QString* e) {
                         const QString ip = cutAtColon(src.fieldText("ip"));
                         const QString version = src.fieldText("version");
                         Local q{w.local};
                         if (!q.run("SELECT COUNT(*) AS C FROM FC_device WHERE Dev_IP = :ip", {{"ip", ip}}, e))
                             return false;
                         const bool exists = q->fieldInt("C") > 0;
                         const QString sql =
                             exists ? "UPDATE FC_device SET Dev_Name = :name, Dev_Area = :area, Dev_Type = :type, "
                                      "Dev_InOut = :io, Dev_State = :state, Dev_Port = 8090, Dev_SN = :sn, "
                                      "Dev_Version = :ver, Dev_Password = :pw WHERE Dev_IP = :ip"
                                    : "INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_Type, Dev_InOut, "
                                      "Dev_State, Dev_Port, Dev_SN, Dev_Version, Dev_Password) VALUES (:ip, :name, "
                                      ":area, :type, :io, :state, 8090, :sn, :ver, :pw)";
                         return q.run(sql,
                                    {{"ip", ip},
                                     {"name", src.fieldText("name")},
                                     {"area", src.fieldText("title")},
                                     {"type", version.right(4)},
                                     {"io", src.fieldText("inout_flag") == "1" ? "入口" : "出口"},
                                     {"state", "离线"},
                                     {"sn", src.fieldText("serial")},
                                     {"ver", version},
                                     {"pw", password}},
                                    e);
                     });
}

bool importPersonGroups(WebImport& w) {
    // Matched among the group rows only: a job title or an enterprise's
    // mirror row of the same name is another thing.
    return importTree(w, "select * from person_group order by parent_id,idx",
                      QString::fromUtf8(":同步人员组织结构【person_group】异常："),
                      {"SELECT COUNT(*) AS C FROM FC_OrganizationalStructure WHERE OS_Address1 = :n AND OS_Mark = 1",
                       "INSERT INTO FC_OrganizationalStructure (OS_Address1, OS_Lev, OS_Mark, OS_UpperID) "
                       "VALUES (:n, :l, 1, -1)",
                       "SELECT OS_AutoId AS K FROM FC_OrganizationalStructure WHERE OS_Address1 = :n AND OS_Mark = 1",
                       "UPDATE FC_OrganizationalStructure SET OS_UpperID = :k, OS_Lev = :l WHERE OS_Address1 = :n AND "
                       "OS_Mark = 1",
                       false});
}

// Templates are matched by name. Sorted by creation time, so when two source rules share a name
// the later one updates the row the earlier one wrote, and its values stay. importPersons reads
// these rows back to name each person's template.
bool importPassRules(WebImport& w) {
    Step step{w, QString::fromUtf8(":同步人员权限模板【person_pass_rule】异常：权限模板：")};
    return step.each("select * from person_pass_rule order by create_time", "name", [&](db::Query& src, QString* e) {
        const Rule r = ruleOf(src);
        const QString name = src.fieldText("name");
        Local q{w.local};
        if (!q.run("SELECT COUNT(*) AS C FROM FC_PowerMode WHERE PM_Name = :n", {{"n", name}}, e)) return false;
        const QString sql =
            q->fieldInt("C") > 0
                ? "UPDATE FC_PowerMode SET PM_PassNum = :num, PM_PassPeriod = :period, PM_PassMonday = :d0, "
                  "PM_PassTuesday = :d1, PM_PassWednesday = :d2, PM_PassThursday = :d3, PM_PassFriday = :d4, "
                  "PM_PassSaturday = :d5, PM_PassSunday = :d6, PM_Start_time = :start, PM_Expire_time = :expire "
                  "WHERE PM_Name = :n"
                : "INSERT INTO FC_PowerMode (PM_Name, PM_PassNum, PM_PassPeriod, PM_PassMonday, PM_PassTuesday, "
                  "PM_PassWednesday, PM_PassThursday, PM_PassFriday, PM_PassSaturday, PM_PassSunday, PM_Start_time, "
                  "PM_Expire_time) VALUES (:n, :num, :period, :d0, :d1, :d2, :d3, :d4, :d5, :d6, :start, :expire)";
        if (!q.run(sql,
                 {{"n", name},
                  {"num", r.passNum},
                  {"period", r.period},
                  {"d0", r.days[0]},
                  {"d1", r.days[1]},
                  {"d2", r.days[2]},
                  {"d3", r.days[3]},
                  {"d4", r.days[4]},
                  {"d5", r.days[5]},
                  {"d6", r.days[6]},
                  {"start", r.start},
                  {"expire", r.expire}},
                 e)) {
            *e = name + "," + *e;
            return false;
        }
        return true;
    });
}

// Runs without the table bar, since the source holds entries of other classes as well and only
// those of class 职业 are taken. The entry's code goes into OS_UpperID, where importPersons looks it
// up to turn a person's job code into a title.
bool importJobTitles(WebImport& w) {
    Step step{w, QString::fromUtf8(":同步人员职业表【t_public_dictionary】异常："), false};
    return step.each("select * from t_public_dictionary A left join t_public_dictionary_classify B on "
                     "A.classify_id=B.id order by code",
                     "code", [&](db::Query& src, QString* e) {
                         if (src.fieldText("name") != QString::fromUtf8("职业")) return true;
                         const QString title = src.fieldText("code_name");
                         Local q{w.local};
                         if (!q.run(
                                  "SELECT COUNT(*) AS C FROM FC_OrganizationalStructure WHERE OS_Mark = 2 AND "
                                  "OS_Address2 = :t",
                                  {{"t", title}}, e))
                             return false;
                         // A known title keeps the code stored with it; only new titles get the
                         // code of this source.
                         if (q->fieldInt("C") > 0) return true;
                         return q.run(
                                    "INSERT INTO FC_OrganizationalStructure (OS_Address2, OS_Mark, OS_UpperID) "
                                    "VALUES (:t, 2, :code)",
                                    {{"t", title}, {"code", src.fieldInt("code")}}, e);
                     });
}

// Relies on the steps before it: importPassRules for the templates and importJobTitles for the
// titles. Persons are matched by Per_PersonId, and importGrants later finds them by the same key.
bool importPersons(WebImport& w) {
    Step step{w, QString::fromUtf8(":同步人员表【person】异常：")};
    // The local templates, read once.
    std::vector<Rule> rules;
    {
        db::Query t(w.local);
        if (!run(t, "SELECT * FROM FC_PowerMode ORDER BY PM_AutoId", {}, nullptr)) {
            w.log(step.errorText + t.lastError());
            return false;
        }
        // In key order, so among templates with equal times the comparison below settles on the
        // oldest one.
        for (; !t.eof(); t.next()) {
            Rule r;
            r.name = t.fieldText("PM_Name");
            r.period = t.fieldText("PM_PassPeriod");
            r.start = t.fieldText("PM_Start_time");
            r.expire = t.fieldText("PM_Expire_time");
            r.passNum = QString::number(t.fieldInt("PM_PassNum"));
            const char* cols[] = {"PM_PassMonday", "PM_PassTuesday", "PM_PassWednesday", "PM_PassThursday",
                                  "PM_PassFriday", "PM_PassSaturday", "PM_PassSunday"};
            for (int i = 0; i < 7; ++i) r.days[i] = t.fieldInt(cols[i]);
            rules.push_back(r);
        }
    }
    // Outside the lambda because it counts failures in a row over successive persons. A person
    // without a picture path neither adds to it nor resets it.
    int missingPhotos = 0;
    // Loads the person's picture, saves it in the program's photo folder and returns the relative
    // path in `photo`. An empty `photo` with a true result means the person is imported without a
    // picture.
    const auto photoOf = [&](db::Query& src, QString* photo) -> bool {
        // False: the operator ended the step.
        photo->clear();
        const QString url = src.fieldText("url");
        if (url.isEmpty()) return true;
        const QString id = src.fieldText("id");
        const QString file = webPicture(w.installFolder, url);
        QImage image;
        if (file.isEmpty())
            w.log(step.errorText + "[" + id + "]" + QString::fromUtf8("照片路径不在Web版图片目录内：") + url);
        else
            image.load(file, "JPEG");
        if (!image.isNull()) {
            missingPhotos = 0;
        } else {
            ++missingPhotos;
        }
        // Asked once per run of failures: "yes" (1000) asks no more until a photo loads.
        if (missingPhotos > 3 && missingPhotos < 1000) {
            // Without a handler to ask, the answer counts as "no" and the step ends.
            if (!w.sink.continueWithoutPhotos || !w.sink.continueWithoutPhotos()) return false;
            missingPhotos = 1000;
        }
        // Not zero means this person's picture didn't load, so there is nothing to save.
        if (missingPhotos != 0) return true;
        // The id becomes part of a file name, so it is tested before the path is built. The person
        // is still imported, only without the picture.
        if (!persons::isSafeFileCode(id)) {
            w.log(step.errorText + "[" + id + "]" + QString::fromUtf8("人员编号不能作为照片文件名"));
            return true;
        }
        const QString path = persons::photoRelativePath(id);
        // The quality is derived from the size of the source file, passed as text.
        const int quality = persons::jpegQuality(persons::PhotoKind::Jpeg, QString::number(QFileInfo(file).size()));
        // The path is handed back only after the file was written, so a failed save doesn't leave
        // the person pointing at a missing picture.
        if (persons::SaveAsJPG(image, w.programFolder + path, quality)) *photo = path;
        return true;
    };
    step.countLine = QString::fromUtf8(":同步人员总数：");
    return step.each(
        "select * from person A left join person_face B on A.face_id= B.id LEFT JOIN person_group C on  "
        "A.group_id=C.id",
        "id",
        [&](db::Query& src, QString* e) {
            const QString id = src.fieldText("id");
            QString job;
            const QString jobCode = src.fieldText("job");
            Local q{w.local};
            // The same version limit as in runWebImport, which skips the job titles up to
            // 20190800. A failed look-up is passed over on purpose of the null error argument: the
            // person then has an empty job title.
            if (w.version > 20190800 && !jobCode.isEmpty() &&
                q.run("SELECT OS_Address2 FROM FC_OrganizationalStructure WHERE OS_Mark = 2 AND OS_UpperID = :c",
                    {{"c", jobCode.toInt()}}, nullptr) &&
                !q->eof())
                job = q->fieldText("OS_Address2");
            const Rule person = ruleOf(src);
            // With templates present, a person whose times match none of them is given 默认; with no
            // template at all the name stays empty.
            QString rule = rules.empty() ? QString() : QString::fromUtf8("默认");
            for (const Rule& r : rules)
                if (r.period == person.period && r.start == person.start && r.expire == person.expire &&
                    r.passNum == person.passNum && std::equal(r.days, r.days + 7, person.days)) {
                    rule = r.name;
                    break;
                }
            QString photo;
            if (!photoOf(src, &photo)) {
                *e = "stop";
                return false;
            }
            const QString birthday = webDate(src.field("birthday"), "1980-01-01");
            // Only the existence of the row counts here; it is kept in `exists` before q runs
            // anything else.
            if (!q.run("SELECT Per_PathPic1 FROM FC_person WHERE Per_PersonId = :id", {{"id", id}}, e)) return false;
            const bool exists = !q->eof();
            const QString gender = src.fieldText("gender") == "1" ? "男" : "女";
            if (exists)
                return q.run(
                           QString("UPDATE FC_person SET Per_PersonCode = :code, Per_Name = :name, Per_IdNum = :ic, "
                                   "Per_Address1 = :group, Per_Address2 = :job, Per_Address3 = :addr, "
                                   "Per_PowerMode = :rule, Per_ID = :idnum, Per_Gender = :gender, "
                                   "Per_Ethnic = :ethnic, Per_Birthday = :birthday, Per_Address = :place, "
                                   "Per_FaceId1 = :face%1 WHERE Per_PersonId = :id")
                               .arg(photo.isEmpty() ? "" : ", Per_PathPic1 = :photo"),
                           {{"id", id},
                            {"code", src.fieldText("code")},
                            {"name", src.fieldText("name")},
                            {"ic", src.fieldText("ic_num")},
                            {"group", src.fieldText("title")},
                            {"job", job},
                            {"addr", src.fieldText("address")},
                            {"rule", rule},
                            {"idnum", src.fieldText("id_num")},
                            {"gender", gender},
                            {"ethnic", src.fieldText("ethnic")},
                            {"birthday", birthday},
                            {"place", src.fieldText("birthplace")},
                            {"face", src.fieldText("face_id")},
                            {"photo", photo}},
                           e);
            return q.run(
                       "INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_IdNum, Per_Phone, "
                       "Per_Address1, Per_Address2, Per_Address3, Per_Note, Per_PowerMode, Per_IsJudge, "
                       "Per_JudgeDatetime, Per_ID, Per_Gender, Per_Ethnic, Per_Birthday, Per_Address, Per_FaceId1, "
                       "Per_PathPic1, Per_IsPower, Per_Source) VALUES (:id, :code, :name, :ic, '', :group, :job, "
                       ":addr, :note, :rule, 0, :judge, :idnum, :gender, :ethnic, :birthday, :place, :face, :photo, "
                       "1, 3)",
                       {{"id", id},
                        {"code", src.fieldText("code")},
                        {"name", src.fieldText("name")},
                        {"ic", src.fieldText("ic_num")},
                        {"group", src.fieldText("title")},
                        {"job", job},
                        {"addr", src.fieldText("address")},
                        {"note", "Web同步"},
                        {"rule", rule},
                        {"judge", now()},
                        {"idnum", src.fieldText("id_num")},
                        {"gender", gender},
                        {"ethnic", src.fieldText("ethnic")},
                        {"birthday", birthday},
                        {"place", src.fieldText("birthplace")},
                        {"face", src.fieldText("face_id")},
                        {"photo", photo}},
                       e);
        });
}

// Joins a person and a device by their local keys, so it has to follow importDevices and
// importPersons; a grant met before them would be logged as missing and left out.
bool importGrants(WebImport& w) {
    Step step{w, QString::fromUtf8(":同步权限【person_device_grant】异常：")};
    return step.each(
        // The alias as declared: MySQL on Linux tells aliases apart by case.
        "select * from person_device_grant A left join person B  on A.person_id=B.id left join device C  on "
        "A.device_id=C.id",
        "person_id", [&](db::Query& src, QString* e) {
            const QString ip = cutAtColon(src.fieldText("ip"));
            const QString personId = src.fieldText("person_id");
            Local q{w.local};
            if (!q.run("SELECT Dev_AutoId FROM FC_device WHERE Dev_IP = :ip", {{"ip", ip}}, e)) return false;
            // Read now, because the next run() makes q point at the person's result.
            const int device = q->eof() ? -1 : q->fieldInt("Dev_AutoId");
            if (!q.run("SELECT Per_AutoId, Per_PowerMode FROM FC_person WHERE Per_PersonId = :p", {{"p", personId}},
                     e))
                return false;
            const int person = q->eof() ? -1 : q->fieldInt("Per_AutoId");
            // Only the template's name is taken from the local person. The times written below
            // come from the source row through ruleOf.
            const QString rule = q->eof() ? QString() : q->fieldText("Per_PowerMode");
            if (device < 0 || person < 0) {
                // Written with -1 keys it would reach no terminal and no person.
                w.log(step.errorText + "[" + personId + "]" +
                      QString::fromUtf8(device < 0 ? "设备不存在：" : "人员不存在：") + (device < 0 ? ip : personId));
                // Reported as success: the grant is logged and left out, but doesn't make the step
                // fail.
                return true;
            }
            const Rule r = ruleOf(src);
            if (!q.run("SELECT COUNT(*) AS C FROM FC_Power WHERE Dev_AutoId = :d AND Per_AutoId = :p",
                     {{"d", device}, {"p", person}}, e))
                return false;
            const QString sql =
                q->fieldInt("C") > 0
                    ? "UPDATE FC_Power SET Pow_PersonID = :pid, Pow_PowerMode = :rule, Pow_PassNum = :num, "
                      "Pow_PassPeriod = :period, Pow_PassMonday = :d0, Pow_PassTuesday = :d1, Pow_PassWednesday = :d2, "
                      "Pow_PassThursday = :d3, Pow_PassFriday = :d4, Pow_PassSaturday = :d5, Pow_PassSunday = :d6, "
                      "Pow_Start_time = :start, Pow_Expire_time = :expire WHERE Dev_AutoId = :d AND Per_AutoId = :p"
                    : "INSERT INTO FC_Power (Dev_AutoId, Per_AutoId, Pow_PersonID, Pow_PowerMode, Pow_PassNum, "
                      "Pow_PassPeriod, Pow_PassMonday, Pow_PassTuesday, Pow_PassWednesday, Pow_PassThursday, "
                      "Pow_PassFriday, Pow_PassSaturday, Pow_PassSunday, Pow_Start_time, Pow_Expire_time, Pow_Opper, "
                      "Pow_OpPic, Pow_Passtime_IsOK, Pow_permissions_IsOK, Pow_per_IsOK, Pow_pic_IsOK) VALUES (:d, "
                      ":p, :pid, :rule, :num, :period, :d0, :d1, :d2, :d3, :d4, :d5, :d6, :start, :expire, 1, 1, 2, "
                      "2, 2, 2)";
            return q.run(sql,
                       {{"d", device},
                        {"p", person},
                        {"pid", personId},
                        {"rule", rule},
                        {"num", r.passNum.toInt()},
                        {"period", r.period},
                        {"d0", r.days[0]},
                        {"d1", r.days[1]},
                        {"d2", r.days[2]},
                        {"d3", r.days[3]},
                        {"d4", r.days[4]},
                        {"d5", r.days[5]},
                        {"d6", r.days[6]},
                        {"start", r.start},
                        {"expire", r.expire}},
                       e);
        });
}

// Copies pass records together with their pictures. A record is known by person and time, so a
// repeated import adds only the new ones; records already present aren't updated.
bool importPassRecords(WebImport& w) {
    Step step{w, QString::fromUtf8(":同步人员识别记录【face_recog_record】异常：")};
    step.countLine = QString::fromUtf8(":同步记录总数：");
    return step.each(
        "select *,D.title as DevAreaName from face_recog_record A left join device B On A.device_id=B.id left join "
        "device_group D On B.group_id=D.id",
        "id",
        [&](db::Query& src, QString* e) {
            const QString personId = src.fieldText("person_id");
            const QString snap = webDateTime(src.field("snap_time"));
            const auto when = app::StrToDateTimeEx(snap);
            // Checked before anything is written, since the time is half of the duplicate key and
            // also goes into the snapshot's file name.
            if (!when || !when->isValid()) {
                *e = QString::fromUtf8("识别时间无效：") + snap;
                return false;
            }
            // The duplicate test and the insert use this same number, so both must go through the
            // same conversion.
            const qint64 seconds = app::LocalToStoredSeconds(*when);
            Local q{w.local};
            if (!q.run("SELECT COUNT(*) AS C FROM FC_InOut WHERE IO_PersonId = :p AND IO_InOutTime = :t",
                     {{"p", personId}, {"t", seconds}}, e))
                return false;
            if (q->fieldInt("C") > 0) return true;
            const QString type = src.fieldText("person_type");
            // Any code other than 2, 3 and 4, an empty one included, counts as 业主.
            const QString typeText = type == "4" ? "陌生人" : type == "2" ? "黑名单" : type == "3" ? "访客" : "业主";
            const bool safeId = persons::isSafeFileCode(personId);
            QString snapPath;
            if (!src.fieldText("snap_pic").isEmpty()) {
                if (!safeId) {
                    w.log(step.errorText + "[" + personId + "]" + QString::fromUtf8("人员编号不能作为抓拍文件名"));
                } else {
                    // Built from person and time, for example SaveFacePic/20240305/42_081530.jpg.
                    // The name is the same on each run, so a copy repeated after a rolled back row
                    // overwrites its file and leaves no second one.
                    snapPath = "SaveFacePic/" + when->toString("yyyyMMdd") + "/" + personId + "_" +
                               when->toString("hhmmss") + ".jpg";
                    const QString from = webPicture(w.installFolder, src.fieldText("snap_pic"));
                    if (from.isEmpty())
                        w.log(step.errorText + "[" + personId + "]" +
                              QString::fromUtf8("抓拍路径不在Web版图片目录内：") + src.fieldText("snap_pic"));
                    else
                        copyPicture(from, w.programFolder + snapPath);
                }
            }
            QString facePath, job;
            const QString compare = src.fieldText("compare_pic");
            // Entered for a record with a comparison picture or of type 1. The job title is looked
            // up only here, so other records are stored with an empty one.
            if (!compare.isEmpty() || type == "1") {
                if (!q.run("SELECT Per_PathPic1, Per_Address2 FROM FC_person WHERE Per_PersonId = :p",
                         {{"p", personId}}, e))
                    return false;
                const bool known = !q->eof();
                const QString stored = known ? q->fieldText("Per_PathPic1") : QString();
                job = known ? q->fieldText("Per_Address2") : QString();
                // A picture the person already has comes first; the web's comparison picture is
                // used only when none is stored. Without either, facePath ends up empty.
                if (!stored.isEmpty() || compare.isEmpty()) {
                    facePath = stored;
                } else if (!safeId) {
                    w.log(step.errorText + "[" + personId + "]" + QString::fromUtf8("人员编号不能作为照片文件名"));
                } else {
                    const QString from = webPicture(w.installFolder, compare);
                    const QString path = persons::photoRelativePath(personId);
                    if (from.isEmpty())
                        w.log(step.errorText + "[" + personId + "]" +
                              QString::fromUtf8("比对照片路径不在Web版图片目录内：") + compare);
                    else if (copyPicture(from, w.programFolder + path)) {
                        facePath = path;
                        // Gives a known person the copied picture, so later records of the same
                        // person find it as the stored one. For a person without a local row only
                        // the record itself gets the path.
                        if (known && !q.run("UPDATE FC_person SET Per_PathPic1 = :f WHERE Per_PersonId = :p",
                                          {{"f", path}, {"p", personId}}, e))
                            return false;
                    }
                }
            }
            return q.run(
                       "INSERT INTO FC_InOut (IO_PersonId, IO_PersonCode, IO_faceId, IO_Name, IO_Address1, "
                       "IO_Address2, IO_DevIP, IO_DevName, IO_DevArea, IO_type, IO_Direction, IO_facePath, "
                       "IO_snapPicPath, IO_snaptime, IO_InOutTime) VALUES (:p, :code, :face, :name, :a1, :a2, :ip, "
                       ":dev, :area, :type, :dir, :fp, :sp, :snap, :t)",
                       {{"p", personId},
                        {"code", src.fieldText("person_code")},
                        {"face", src.fieldText("face_id")},
                        {"name", src.fieldText("person_name")},
                        {"a1", src.fieldText("title")},
                        {"a2", job},
                        {"ip", cutAtColon(src.fieldText("ip"))},
                        {"dev", src.fieldText("device_name")},
                        {"area", src.fieldText("DevAreaName")},
                        {"type", typeText},
                        {"dir", src.fieldInt("inout_flag") == 1 ? "入口" : "出口"},
                        {"fp", facePath},
                        {"sp", snapPath},
                        {"snap", snap},
                        {"t", seconds}},
                       e);
        });
}

// Runs the steps in the order their look-ups need: areas, devices, groups, templates and job
// titles, then persons, grants and pass records. A failed step doesn't hold back the ones after it
// but makes the result false; a stop ends the run before the next step.
bool runWebImport(WebImport& w) {
    // Has to come first, since both the step filter below and importPersons depend on it.
    w.version = webSchemaVersion(w.web);
    struct Entry {
        bool (*step)(WebImport&);
        // The overall bar's position in percent, set as the step begins and not when it is
        // finished.
        int overall;  // -1 unchanged
        const char *table, *ing, *done;
        // False for a step that needs a web database newer than 20190800.
        bool always;
    };
    const Entry steps[] = {
        {importDeviceAreas, 12, "device_group", ":同步设备区域信息表【device_group】ing...",
         ":同步设备区域信息表【device_group】完成", true},
        {importDevices, 25, "device", ":同步设备表【device】ing...", ":同步设备表【device】完成", true},
        {importPersonGroups, 37, "person_group", ":同步人员组织结构表【person_group】ing...",
         ":同步人员组织结构表【person_group】完成", true},
        {importPassRules, 50, "person_pass_rule", ":同步人员通行模板【person_pass_rule】ing...",
         ":同步人员通行模板【person_pass_rule】完成", true},
        {importJobTitles, -1, "t_public_dictionary", ":同步人员职业表【t_public_dictionary】ing...",
         ":同步人员通行模板【t_public_dictionary】完成", false},
        {importPersons, 62, "person", ":同步人员信息表【person】ing...", ":同步人员信息表【person】完成", true},
        {importGrants, 87, "person_device_grant", ":同步人员对应设备权限表【person_device_grant】ing...",
         ":同步人员对应设备权限表【person_device_grant】完成", true},
        {importPassRecords, -1, "face_recog_record", ":同步人员识别记录表【face_recog_record】ing...",
         ":同步人员识别记录表【face_recog_record】完成", true},
    };
    bool ok = true;
    for (const Entry& s : steps) {
        if (w.stopped()) return false;
        if (!s.always && w.version <= 20190800) continue;
        w.log(QString::fromUtf8(s.ing));
        if (s.overall >= 0 && w.sink.overall) w.sink.overall(s.overall);
        if (w.sink.label) w.sink.label(QString::fromUtf8("当前同步表：") + s.table);
        // The done line is logged only for a step without any failed row; otherwise the log holds
        // the step's error lines instead.
        if (s.step(w))
            w.log(QString::fromUtf8(s.done));
        else
            ok = false;
    }
    if (w.sink.overall) w.sink.overall(100);
    // Asks once more, because a stop during the last step has no further loop pass that would
    // notice it.
    return ok && !w.stopped();
}

}  // namespace site
