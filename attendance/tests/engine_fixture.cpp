// Test world of the attendance engine.
#include "attendance/tests/engine_fixture.h"

#include "attendance/attendance.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <cmath>
#include <map>

#include "base/log.h"
#include "base/paths.h"
#include "db/schema.h"
#include "testing/dbkit.h"
#include "tools/attendance_replay/replay.h"

namespace attendance_test {

// Numbers the worlds of one process. Qt keeps connections by name for the whole process, so each
// world needs a name of its own.
int World::serial_ = 0;

std::string backendName(Backend b) { return b == Backend::Sqlite ? "Sqlite" : "MariaDb"; }

namespace {

// Minutes since midnight: "08:30" gives 8 * 60 + 30 = 510. The digits are taken by position, so
// the hour needs two of them.
int minutes(const char* hhmm) {
    const QString t = QString::fromLatin1(hhmm);
    return t.left(2).toInt() * 60 + t.mid(3, 2).toInt();
}

// Builds the shifts by abbreviation; a repeated abbreviation replaces the earlier one. Period
// values are given by position: start, end, minutes before and after the start, minutes before and
// after the end, then the optional ones. Changing the field order in the spec types would shift
// their meaning and might still compile.
std::map<std::string, ShiftSpec> makeLibrary() {
    std::map<std::string, ShiftSpec> m;
    auto add = [&](ShiftSpec s) { m[s.abbreviation] = std::move(s); };
    // One period 08:00-17:00, 60 minutes each side, 5 minutes of tolerance.
    add({"DAY", {{"08:00", "17:00", 60, 60, 60, 60}}});
    {
        // DAYOT, DAYDIR, HOL and ZERO keep the hours and windows of DAY and change only the fields
        // set here, so a result that differs from DAY comes from those fields.
        ShiftSpec s{"DAYOT", {{"08:00", "17:00", 60, 60, 60, 60}}};
        s.isOpen = 1;
        add(s);
    }
    {
        ShiftSpec s{"DAYDIR", {{"08:00", "17:00", 60, 60, 60, 60}}};
        s.ignoreDirection = 0;
        add(s);
    }
    {
        ShiftSpec s{"HOL", {{"08:00", "17:00", 60, 60, 60, 60}}};
        s.isOpen = 1;
        s.isWork = 1;
        add(s);
    }
    {
        ShiftSpec s{"ZERO", {{"08:00", "17:00", 60, 60, 60, 60}}};
        s.hourNum = 0;
        add(s);
    }
    {
        ShiftSpec s{"HALFDAY", {{"08:00", "12:00", 60, 60, 60, 60}}};
        // Hours and day value are set to fit the short period: 08:00 to 12:00 is 4 hours and half
        // a day.
        s.hourNum = 4;
        s.dayNum = 0.5;
        add(s);
    }
    add({"NOOUT", {{"08:00", "17:00", 60, 60, 60, 60, 0, 0, 0, 0, 1}}});
    {
        ShiftSpec s{"HOLNOOUT", {{"08:00", "17:00", 60, 60, 60, 60, 0, 0, 0, 0, 1}}};
        s.isWork = 1;
        add(s);
    }
    // The windows around the break stay apart: sign-out of period 1 closes at 12:20 and sign-in of
    // period 2 opens at 12:40. In THREE the breaks leave the same 20 minutes, 11:20 to 11:40 and
    // 15:20 to 15:40.
    add({"TWO", {{"08:00", "12:00", 60, 30, 30, 20}, {"13:00", "17:00", 20, 30, 30, 60}}});
    add({"THREE", {{"08:00", "11:00", 30, 30, 30, 20}, {"12:00", "15:00", 20, 30, 30, 20}, {"16:00", "19:00", 20, 30, 30, 60}}});
    // 1 h of an 8 h shift: the pinned rounding case.
    add({"ONEHOUR", {{"08:00", "09:00", 30, 10, 10, 20}, {"10:00", "17:00", 30, 30, 30, 60}}});
    {
        // The 1 at the end is the nextDay flag: the shift begins at 22:00 and ends at 06:00 on the
        // following date.
        ShiftSpec s{"NIGHT", {{"22:00", "06:00", 60, 60, 60, 60, 1}}};
        s.isOpen = 1;
        add(s);
    }
    // The sign-in window opens 60 minutes before 00:30, at 23:30 on the day before the shift.
    add({"EARLYSTART", {{"00:30", "08:30", 60, 60, 60, 60}}});
    // The shift itself ends on its own date, but its sign-out window runs past midnight to 00:30.
    add({"LATEEND", {{"15:30", "23:30", 60, 60, 60, 60}}});
    // The last period of two or three ends 23:30, its sign-out window 00:30.
    add({"LATEEND2", {{"08:00", "12:00", 60, 60, 60, 60}, {"15:30", "23:30", 60, 60, 60, 60}}});
    add({"LATEEND3", {{"08:00", "10:00", 60, 30, 30, 30}, {"11:00", "12:00", 20, 30, 30, 60},
                      {"15:30", "23:30", 60, 60, 60, 60}}});
    // Sign-in is open from 22:30 to 00:30, so a late sign-in can carry the next date.
    add({"LATESTART", {{"23:30", "07:30", 60, 60, 60, 60, 1}}});
    // The shift ends at 00:30 on the next date, but its sign-out window opens at 23:30 on the
    // shift's own date.
    add({"EARLYEND", {{"16:30", "00:30", 60, 60, 60, 60, 1}}});
    // Only period 1 has the nextDay flag. Period 2 runs from 03:00 to 06:00, after the midnight
    // that period 1 crosses, with its own flag at 0.
    add({"NIGHT2", {{"22:00", "02:00", 60, 60, 30, 30, 1}, {"03:00", "06:00", 30, 60, 60, 60}}});
    // Windows of one period overlap widely.
    add({"OVL", {{"08:00", "17:00", 60, 600, 600, 60}}});
    // The sign-out window of period 1 overlaps the sign-in window of period 2.
    add({"OVL2", {{"08:00", "12:00", 60, 60, 60, 60}, {"12:30", "17:00", 60, 60, 60, 60}}});
    {
        // In mode 2 the four windows are 0, and the figures come from workNun, restNum and the
        // hour and day values of the period.
        ShiftSpec s{"FLEX", {{"09:00", "18:00", 0, 0, 0, 0, 0, 4, 0.5}}};
        s.mode = 2;
        s.workNun = 8;
        s.restNum = 2;
        add(s);
    }
    return m;
}

QVariant param(const QVariant& v) { return v; }

}  // namespace

// The library is built on the first call and kept for the whole process, so the returned reference
// stays valid. An unknown abbreviation throws std::out_of_range.
const ShiftSpec& shift(const std::string& abbreviation) {
    static const std::map<std::string, ShiftSpec> lib = makeLibrary();
    return lib.at(abbreviation);
}

namespace {
// Databases of the MariaDB worlds, one per slot, made once per process.
std::map<int, QString>& mariaDatabases() {
    // A slot is entered only once its schema is complete, so an entry always names a database that
    // can be reused.
    static std::map<int, QString> m;
    return m;
}
// Emptied when a world takes over a database. A table that tests write to but that is not listed
// here would carry its rows into the next world of that slot.
const char* const kWorldTables[] = {"FC_CheckWork", "FC_person", "FC_WorkerInfo", "FC_device",
                                    "FC_WorkTime", "FC_WorkRecord", "FC_SupplementarySign",
                                    "FC_DepartmentWorkRecord", "FC_InOut"};
}  // namespace

// Sets up the program folder, the database with its schema and four devices. Each failure returns
// early, and ok_ is set at the very end, so a test has to check it before using the world. On
// MariaDB two worlds with the same slot share one database, and the later one empties the tables
// of the earlier; worlds that live side by side need different slots.
World::World(Backend b, int slot) : backend_(b) {
    const int n = serial_++;
    // The database file, passes.csv and the LOG folder read by log() all lie in this world's own
    // folder.
    app::setProgramFolder(QString::fromStdString(folder_.str()));
    conn_ = std::make_unique<db::Connection>(QString("attendance-world-%1").arg(n));
    if (b == Backend::Sqlite) {
        dbFile_ = QString::fromStdString((folder_.path() / "DravikData.db").string());
        // The SQLite schema is made by the separate attendance_replay program, which therefore has
        // to be built; the file is opened here only after that process has ended.
        QProcess p;
        p.start(QString::fromStdString((testkit::buildProgramFolder() / "attendance_replay").string()),
                {"--init", dbFile_});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            ADD_FAILURE() << "attendance_replay --init failed: " << p.readAllStandardError().toStdString();
            return;
        }
        db::ConnectionSpec s;
        s.engine = db::Engine::Embedded;
        s.file = dbFile_;
        if (!conn_->open(s)) {
            ADD_FAILURE() << conn_->lastError().toStdString();
            return;
        }
    } else {
        // Without a MariaDB server this returns with no failure recorded and ok_ not set, which
        // lets the caller skip the test.
        if (!testkit::mariadb()) return;
        auto known = mariaDatabases().find(slot);
        const bool fresh = known == mariaDatabases().end();
        const QString name = fresh ? testkit::createMariaDatabase() : known->second;
        if (name.isEmpty() || !conn_->open(testkit::mariaSpec(name))) {
            ADD_FAILURE() << "no MariaDB database";
            return;
        }
        if (fresh) {
            const db::CreateOutcome made = db::CreateTablesMySql(*conn_);
            // The upgrades build on the created tables and on each other, so the chain stops at
            // the first one that fails.
            if (!made.ok || !db::UpgradeSchema(*conn_).ok || !db::UpgradeSchema2(*conn_).ok) {
                ADD_FAILURE() << "MariaDB schema failed: " << made.error.toStdString();
                return;
            }
            mariaDatabases()[slot] = name;
        } else {
            // TRUNCATE also restarts the automatic keys, so the first person or worker of a reused
            // database gets 1 again, as in a new one.
            for (const char* t : kWorldTables)
                if (!conn_->exec(QString("TRUNCATE TABLE ") + t)) {
                    ADD_FAILURE() << conn_->lastError().toStdString();
                    return;
                }
        }
    }
    // Three devices count for attendance: one without a direction, which replay() uses by default,
    // an entrance and an exit. The last one has Dev_IsCW at 0. They are added each time because
    // the reuse path has emptied FC_device.
    addDevice("10.0.0.1", "", 1);
    addDevice("10.0.0.2", "入口", 1);
    addDevice("10.0.0.3", "出口", 1);
    addDevice("10.0.0.9", "", 0);
    ok_ = true;
}

// The body runs before the members are destroyed, so the connection is closed while the folder
// with the SQLite file still exists.
World::~World() { conn_->close(); }

// A failed ASSERT leaves only this function: the test is marked as failed, but the caller carries
// on with its next line.
void World::exec(const QString& sql, const std::vector<QVariant>& values) {
    QSqlQuery q(conn_->database());
    ASSERT_TRUE(q.prepare(sql)) << sql.toStdString();
    for (const QVariant& v : values) q.addBindValue(param(v));
    ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// Column names and values grow in two parallel lists, so an entry added to one needs its partner
// at the same place in the other.
void World::addShift(const ShiftSpec& s) {
    QStringList cols = {"CW_Name", "CW_Abbreviation", "CW_IsEnable", "CW_Mode", "CW_Num", "CW_WorkNun", "CW_RestNum",
                        "CW_AllowlateNum", "CW_LeaveEarly", "CW_HourNum", "CW_DayNum", "CW_OveTimeNum", "CW_ISOpen",
                        "CW_ISDirection", "CW_IsWork"};
    // CW_Num is the index of the last period, not the count: one period stores 0, TWO stores 1 and
    // THREE stores 2.
    std::vector<QVariant> v = {QString(s.abbreviation) + "班", QString(s.abbreviation), 1, s.mode,
                               static_cast<int>(s.periods.size()) - 1, s.workNun, s.restNum, s.allowLate,
                               s.leaveEarly, s.hourNum, s.dayNum, s.overtimeAfter, s.isOpen, s.ignoreDirection,
                               s.isWork};
    // Period columns are numbered from 1. Columns of periods the shift does not have are left out
    // of the INSERT and keep their defaults.
    for (std::size_t i = 0; i < s.periods.size(); ++i) {
        const PeriodSpec& p = s.periods[i];
        const QString n = QString::number(i + 1);
        cols << "CW_StartTime" + n << "CW_StartTimeInt" + n << "CW_StartBeFore" + n << "CW_StartAfter" + n
             << "CW_EndTime" + n << "CW_EndTimeint" + n << "CW_EndBefore" + n << "CW_EndAfter" + n
             << "CW_ISNextday" + n << "CW_HourNum" + n << "CW_DayNum" + n << "CW_IsInCard" + n << "CW_IsOutCard" + n;
        // Each time is stored twice, "08:00:00" as text and 480 as minutes. An end on the next
        // date is not raised by a day: 06:00 of NIGHT stores 360, and nextDay carries the rest.
        for (const QVariant& x : std::vector<QVariant>{QString(p.start) + ":00", minutes(p.start), p.inBefore,
                                                       p.inAfter, QString(p.end) + ":00", minutes(p.end),
                                                       p.outBefore, p.outAfter, p.nextDay, p.hourNum, p.dayNum,
                                                       p.inCard, p.outCard})
            v.push_back(x);
    }
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i) marks << "?";
    exec("INSERT INTO FC_CheckWork (" + cols.join(", ") + ") VALUES (" + marks.join(", ") + ")", v);
}

int World::addPerson(const QString& personId, const QString& department, const QString& code) {
    exec("INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_Address2) "
         "VALUES (?, ?, ?, ?, ?)",
         {personId, code.isEmpty() ? "C-" + personId : code, "名" + personId, department, QString("职员")});
    // Keys only grow here, so the highest one belongs to the row just added.
    return count("SELECT MAX(Per_AutoId) FROM FC_person");
}

int World::addWorker(const QString& name, const QString& unit, const QString& team) {
    exec("INSERT INTO FC_WorkerInfo (WI_Name, WI_PName, WI_TName, WI_WorkType) VALUES (?, ?, ?, ?)",
         {name, unit, team, QString("木工")});
    return count("SELECT MAX(WI_AutoId) FROM FC_WorkerInfo");
}

void World::addDevice(const QString& ip, const QString& direction, int isCW) {
    exec("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_InOut, Dev_IsCW, Dev_State) VALUES (?, ?, ?, ?, ?)",
         {ip, "门" + ip, direction, isCW, QString("在线")});
}

// Takes entries of the form "owner date shift", separated by ";". A leading "@" makes the owner a
// group, and "-" stands for an empty shift: "@Team 2024-06-10 -" writes a group row without one.
// Parts are split at blanks, so an owner's name cannot contain any.
void World::schedule(const std::string& lines, int scene) {
    for (const QString& line : QString::fromStdString(lines).split(';', Qt::SkipEmptyParts)) {
        const QStringList f = line.simplified().split(' ');
        ASSERT_EQ(f.size(), 3) << line.toStdString();
        const bool group = f[0].startsWith('@');
        const QString owner = group ? f[0].mid(1) : f[0];
        const QDate d = QDate::fromString(f[1], "yyyy-MM-dd");
        const QString shiftName = f[2] == "-" ? QString() : f[2];
        int number = -1;
        // In scene 1 the owner is already the worker's number. Otherwise a person's key is looked
        // up by id; MAX over no rows is NULL, which count() turns into 0, so an unknown person
        // does not fail here.
        if (!group && scene == 1) number = owner.toInt();
        else if (!group) number = count("SELECT MAX(Per_AutoId) FROM FC_person WHERE Per_PersonId = ?", {owner});
        else number = 77;  // an organisation node's number, as group rows carry one
        // The shift goes into WT_WorkName1, the column of normal shifts, and WT_WorkName for the
        // cycle shift stays empty.
        exec("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, WT_PerAuToID, "
             "WT_TypeNum, WT_IsMark) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
             {owner, QString(), shiftName, d.toString("yyyyMMdd").toInt(), d.toString("yyyy-MM-dd"), number,
              group ? 1 : 2});
    }
}

// Feeds passes of the form "person date time [device]", separated by ";", and returns 0 on
// success. SQLite goes through the attendance_replay program and returns its exit code; MariaDB
// calls the same replay in this process and gives 0 or 1. A file that cannot be written or a
// process that does not finish gives -1 and leaves error untouched.
int World::replay(const std::string& passes, int scene, const std::vector<QString>& complete, QString* error) {
    QString csv;
    for (const QString& line : QString::fromStdString(passes).split(';', Qt::SkipEmptyParts)) {
        const QStringList f = line.simplified().split(' ');
        if (f.size() < 3) {
            csv += line.trimmed() + "\n";  // passed on as it stands (bad-line cases)
            continue;
        }
        csv += QString("%1,%2,%3 %4\n").arg(f[0], f.size() > 3 ? f[3] : QString("10.0.0.1"), f[1], f[2]);
    }
    const QString path = QString::fromStdString((folder_.path() / "passes.csv").string());
    {
        // The inner block closes the file, and with it flushes the text, before anything reads it.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return -1;
        f.write(csv.toUtf8());
    }
    if (backend_ == Backend::Sqlite) {
        QStringList args = {dbFile_, path, "--scene", QString::number(scene)};
        if (!complete.empty()) {
            args << "--complete";
            for (const QString& d : complete) args << d;
        }
        QProcess p;
        p.start(QString::fromStdString((testkit::buildProgramFolder() / "attendance_replay").string()), args);
        if (!p.waitForFinished(120000)) return -1;
        // Filled with whatever the program wrote to its error output, also when it succeeded.
        if (error) *error = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return p.exitCode();
    }
    std::vector<attendance_replay::PassLine> lines;
    QString why;
    attendance_replay::Options o;
    o.scene = scene;
    for (const QString& d : complete) o.completeDays.push_back(QDate::fromString(d, "yyyy-MM-dd"));
    // A file that cannot be read stops the chain before the replay, so the reason in why comes
    // from the step that failed.
    const bool ok = attendance_replay::readPasses(path, &lines, &why) && attendance_replay::replay(*conn_, lines, o, &why);
    if (error) *error = why;
    return ok ? 0 : 1;
}

// Returns the first record by key for that person and day, so a second one would go unnoticed
// here. A failed query and a missing row both give an empty map. Column names become lower case,
// which is the form expectRow looks up.
QMap<QString, QVariant> World::dayRow(const QString& personId, const QString& day) {
    QSqlQuery q(conn_->database());
    q.prepare("SELECT * FROM FC_WorkRecord WHERE WR_PersonID = ? AND WR_Time = ? ORDER BY WR_AutoId");
    q.addBindValue(personId);
    q.addBindValue(QDate::fromString(day, "yyyy-MM-dd").toString("yyyyMMdd").toInt());
    QMap<QString, QVariant> out;
    if (!q.exec() || !q.next()) return out;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) out[r.fieldName(i).toLower()] = q.value(i);
    return out;
}

QMap<QString, QVariant> World::departmentRow(const QString& name, const QString& day) {
    QSqlQuery q(conn_->database());
    q.prepare("SELECT * FROM FC_DepartmentWorkRecord WHERE DWR_Name = ? AND DWR_Time = ?");
    q.addBindValue(name);
    q.addBindValue(QDate::fromString(day, "yyyy-MM-dd").toString("yyyyMMdd").toInt());
    QMap<QString, QVariant> out;
    if (!q.exec() || !q.next()) return out;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) out[r.fieldName(i).toLower()] = q.value(i);
    return out;
}

// Reads the first column of the first row as a number; NULL reads as 0. A query that fails or
// returns no row fails the test and gives -1.
int World::count(const QString& sql, const std::vector<QVariant>& values) {
    QSqlQuery q(conn_->database());
    q.prepare(sql);
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec() || !q.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return -1;
    }
    return q.value(0).toInt();
}

// Reads today's log file and gives an empty text if there is none. The date is taken at the time
// of the call, so lines written before midnight are not found after it.
QString World::log(const QString& file) const {
    QFile f(QString::fromStdString(folder_.str()) + "LOG/" + QDate::currentDate().toString("yyyyMMdd") + "/" + file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Checks only the columns named in expected, written as "column=value" and separated by blanks;
// "none" alone demands that there is no row. Since blanks separate the items, a blank inside a
// value is written as "_".
void expectRow(const QMap<QString, QVariant>& row, const std::string& expected, const std::string& what) {
    SCOPED_TRACE(what);
    const QStringList items = QString::fromStdString(expected).split(' ', Qt::SkipEmptyParts);
    if (items.size() == 1 && items[0] == "none") {
        EXPECT_TRUE(row.isEmpty()) << "a row exists";
        return;
    }
    ASSERT_FALSE(row.isEmpty()) << "no row";
    for (const QString& item : items) {
        const int eq = item.indexOf('=');
        // Refuses an item without "=", where the index is -1, and one without a column name, where
        // it is 0.
        ASSERT_GT(eq, 0) << item.toStdString();
        const QString col = item.left(eq).toLower();
        QString want = item.mid(eq + 1);
        want.replace('_', ' ');
        ASSERT_TRUE(row.contains(col)) << "no column " << col.toStdString();
        const QVariant got = row.value(col);
        bool numeric = false;
        const double w = want.toDouble(&numeric);
        // Plain numbers may differ by 0.005, so 0.33 matches a stored 0.3333. Anything with ":" or
        // "-" is compared as text, which covers times and dates but also negative numbers.
        if (numeric && !want.contains(':') && !want.contains('-')) {
            EXPECT_NEAR(got.toDouble(), w, 0.005) << col.toStdString();
        } else {
            EXPECT_EQ(got.toString().toStdString(), want.toStdString()) << col.toStdString();
        }
    }
}

// Takes one pass through the engine in this process, without a passes file. False means that no
// context was found for the pass and nothing was calculated; true says only that the calculation
// was called.
bool feedPass(db::Connection& c, const attendance_replay::PassLine& p) {
    attendance::PassContext ctx;
    if (!attendance::contextForPass(c, p.personId, p.devIP, p.time, 2, &ctx)) return false;
    attendance::attendanceForPass(c, ctx, p.personId, p.devIP, p.time);
    return true;
}

}  // namespace attendance_test
