// attendance_replay against the running program: the same passes pushed by
// fixture terminals through the device library, the record intake and the
// shell's pass-record handler, and fed from a file by the replay tool, leave
// the same pass, day, punch detail and department rows. SQLite through the
// attendance_replay program, MariaDB through the same replay code.
#include <gtest/gtest.h>

#include <QFile>
#include <QObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/records_hooks.h"
#include "attendance/attendance.h"
#include "db/connection.h"
#include "db/schema.h"
#include "foundation/data/basic_settings.h"
#include "intake_fixture.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"
#include "tools/attendance_replay/replay.h"

namespace {

// Shifts, persons and schedules of both databases, in the same order (so
// that the persons' numbers agree).
const char* const kWorld[] = {
    // One period 08:00-17:00 whose terminals' directions count, open to overtime.
    "INSERT INTO FC_CheckWork (CW_Name, CW_Abbreviation, CW_Mode, CW_Num, CW_StartTime1, CW_StartTimeInt1, "
    "CW_StartBeFore1, CW_StartAfter1, CW_EndTime1, CW_EndTimeint1, CW_EndBefore1, CW_EndAfter1, CW_AllowlateNum, "
    "CW_LeaveEarly, CW_HourNum, CW_DayNum, CW_OveTimeNum, CW_ISOpen, CW_ISDirection, CW_IsWork) VALUES "
    "('定向班', 'DIR', 1, 0, '08:00:00', 480, 60, 60, '17:00:00', 1020, 60, 60, 5, 5, 8, 1, 60, 1, 0, 0)",
    // The same hours as holiday work, directions ignored.
    "INSERT INTO FC_CheckWork (CW_Name, CW_Abbreviation, CW_Mode, CW_Num, CW_StartTime1, CW_StartTimeInt1, "
    "CW_StartBeFore1, CW_StartAfter1, CW_EndTime1, CW_EndTimeint1, CW_EndBefore1, CW_EndAfter1, CW_AllowlateNum, "
    "CW_LeaveEarly, CW_HourNum, CW_DayNum, CW_OveTimeNum, CW_ISOpen, CW_ISDirection, CW_IsWork) VALUES "
    "('加班日', 'HOL', 1, 0, '08:00:00', 480, 60, 60, '17:00:00', 1020, 60, 60, 5, 5, 8, 1, 60, 1, 1, 1)",
    // Night shift 22:00-06:00 the next day.
    "INSERT INTO FC_CheckWork (CW_Name, CW_Abbreviation, CW_Mode, CW_Num, CW_StartTime1, CW_StartTimeInt1, "
    "CW_StartBeFore1, CW_StartAfter1, CW_EndTime1, CW_EndTimeint1, CW_EndBefore1, CW_EndAfter1, CW_ISNextday1, "
    "CW_AllowlateNum, CW_LeaveEarly, CW_HourNum, CW_DayNum, CW_OveTimeNum, CW_ISOpen, CW_ISDirection, CW_IsWork) "
    "VALUES ('夜班', 'NGT', 1, 0, '22:00:00', 1320, 60, 60, '06:00:00', 360, 60, 60, 1, 5, 5, 8, 1, 60, 0, 1, 0)",
    // Flexible: 8 working and 2 rest hours, a single punch earns 4 h.
    "INSERT INTO FC_CheckWork (CW_Name, CW_Abbreviation, CW_Mode, CW_Num, CW_WorkNun, CW_RestNum, CW_HourNum1, "
    "CW_DayNum1, CW_HourNum, CW_DayNum, CW_ISDirection, CW_IsWork) VALUES ('弹性班', 'FLX', 2, 0, 8, 2, 4, 0.5, 8, 1, "
    "1, 0)",
    "INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_Address2) "
    "VALUES ('a1', 'A1', '甲一', '部门甲', '职员')",
    "INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_Address2) "
    "VALUES ('a2', 'A2', '甲二', '部门甲', '职员')",
    "INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_Address2) "
    "VALUES ('b1', 'B1', '乙一', '部门乙', '职员')",
    "INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_Address2) "
    "VALUES ('b2', 'B2', '乙二', '部门乙', '职员')",
    "INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_Address2) "
    "VALUES ('n1', 'N1', '夜一', '夜班组', '职员')",
    "INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, WT_PerAuToID, WT_TypeNum, "
    "WT_IsMark) VALUES ('部门甲', '', 'DIR', 20240304, '2024-03-04', 77, 1, 0)",
    "INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, WT_PerAuToID, WT_TypeNum, "
    "WT_IsMark) VALUES ('部门甲', '', 'HOL', 20240305, '2024-03-05', 77, 1, 0)",
    "INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, WT_PerAuToID, WT_TypeNum, "
    "WT_IsMark) VALUES ('部门乙', '', 'FLX', 20240304, '2024-03-04', 78, 1, 0)",
    "INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, WT_PerAuToID, WT_TypeNum, "
    "WT_IsMark) VALUES ('n1', '', 'NGT', 20240304, '2024-03-04', 5, 2, 0)",
};

struct Pass {
    const char* person;
    const char* time;
    int terminal;  // 0: the entrance 127.0.0.20, 1: the exit 127.0.0.21
};
// Both sides get these 17 passes in this order. Some are awkward on purpose: b2's second pass is
// earlier than the first, and n1 signs out at 06:20 on 5 March for the night shift of 4 March,
// within the 60 minutes allowed after 06:00.
const Pass kPasses[] = {
    {"a1", "2024-03-04 07:55:00", 0}, {"a1", "2024-03-04 17:02:00", 1},
    {"a1", "2024-03-04 17:05:00", 0},  // a sign-out at the entrance: refused
    {"a2", "2024-03-04 08:20:00", 0}, {"a2", "2024-03-04 16:30:00", 1}, {"a2", "2024-03-04 18:10:00", 1},
    {"a2", "2024-03-04 08:20:00", 0},  // the same record again: a repeat
    {"b1", "2024-03-04 09:00:00", 0}, {"b1", "2024-03-04 09:05:00", 1}, {"b1", "2024-03-04 18:00:00", 1},
    {"b2", "2024-03-04 09:00:00", 0}, {"b2", "2024-03-04 08:52:00", 1},
    {"n1", "2024-03-04 21:30:00", 0}, {"n1", "2024-03-05 06:20:00", 1},
    {"a1", "2024-03-05 08:00:00", 0}, {"a1", "2024-03-05 17:00:00", 1},
    {"x9", "2024-03-04 10:00:00", 0},  // nobody of the register
};
// Passes that are not stored a second time. Of the 17, 16 rows remain; the sign-out refused by
// attendance and the unknown person x9 still count as stored passes.
constexpr int kRepeats = 1;

// Runs the statements in order and stops at the first that fails, leaving the rows before it in
// place. The error carries the first 80 characters of the statement, enough to tell which one it
// was.
bool fill(db::Connection& c, QString* error) {
    for (const char* sql : kWorld)
        if (!c.exec(QString::fromUtf8(sql))) {
            *error = c.lastError() + " [" + QString::fromUtf8(sql).left(80) + "]";
            return false;
        }
    return true;
}

// The terminals' FC_device rows of `from`, numbers included.
bool copyDevices(db::Connection& from, db::Connection& to, QString* error) {
    QSqlQuery q(from.database());
    if (!q.exec("SELECT Dev_AutoId, Dev_IP, Dev_Name, Dev_Area, Dev_Type, Dev_InOut, Dev_State, Dev_IsCW FROM "
                "FC_device ORDER BY Dev_AutoId")) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        QSqlQuery w(to.database());
        w.prepare("INSERT INTO FC_device (Dev_AutoId, Dev_IP, Dev_Name, Dev_Area, Dev_Type, Dev_InOut, Dev_State, "
                  "Dev_IsCW) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // The values are bound by position, so the eight columns must stand in the same order in
        // the SELECT and the INSERT, and the 8 must change with them. Dev_AutoId is copied too, so
        // that both databases know a terminal by the same number.
        for (int i = 0; i < 8; ++i) w.addBindValue(q.value(i));
        if (!w.exec()) {
            *error = w.lastError().text();
            return false;
        }
    }
    return true;
}

// The rows of a table without its key, as sorted texts.
QStringList rows(db::Connection& c, const QString& table, const QString& key) {
    QSqlQuery q(c.database());
    // A failed query is recorded and leaves the list empty, which the caller's check for live rows
    // would also notice.
    EXPECT_TRUE(q.exec("SELECT * FROM " + table)) << q.lastError().text().toStdString();
    QStringList out;
    while (q.next()) {
        const QSqlRecord r = q.record();
        QStringList cells;
        for (int i = 0; i < r.count(); ++i) {
            // The automatic key depends on the order and number of inserts, which may differ
            // between the two sides without any difference in content. The column name is compared
            // without regard to case.
            if (r.fieldName(i).compare(key, Qt::CaseInsensitive) == 0) continue;
            const QVariant v = q.value(i);
            // The column name goes in front of the value so that a mismatch can be read in the
            // output. Floating-point values are cut to two decimals, 8 becoming "8.00", so that
            // differences in the last digits do not count.
            cells << r.fieldName(i) + "=" +
                         (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString());
        }
        out << cells.join('|');
    }
    // Sorting takes the insertion order out of the comparison; only the set of rows matters,
    // duplicates included.
    out.sort();
    return out;
}

// The parameter picks the engine for both sides: false is SQLite, true is MariaDB.
class ReplayParity : public ::testing::TestWithParam<bool> {};

TEST_P(ReplayParity, ToolAndRunningHandlerLeaveTheSameRows) {
    const bool maria = GetParam();
    if (maria && !testkit::mariadb()) GTEST_SKIP() << "no MariaDB fixture";
    rectest::Site site(maria);
    ASSERT_TRUE(site.ok()) << site.error();
    app::setBasicSettings(app::BasicSettings{});
    QString error;
    // The shifts, persons and schedules go in before the terminals are added and before
    // InitFC_CheckWork() is called, so that the engine starts with the whole world in place.
    ASSERT_TRUE(fill(site.check(), &error)) << error.toStdString();
    ASSERT_TRUE(site.addTerminals(2, 1)) << site.error();
    ASSERT_TRUE(attendance::InitFC_CheckWork(site.check()));

    // The running program: the shell's handler behind the intake worker.
    QObject owner;
    // The handler is installed before the intake starts to drain, and below it is stopped only
    // after the drain. No batch is drained while there is no handler to take it.
    app::startPassRecords(&owner);
    site.startDrain();
    int stored = 0;
    for (const Pass& p : kPasses) {
        const std::string json = rectest::pushJson(rectest::PushedPass{p.person, p.time, 1, 1, ""});
        // A push is repeated every 25 ms until the terminal accepts it, for 10 seconds at the
        // most.
        for (int tries = 0; tries < 400 && !site.terminal(p.terminal).pushRecord(json); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        // One pass at a time: a person's passes at two terminals keep their order.
        const int before = stored;
        // Waits up to 5 seconds for the pass to appear in FC_InOut before the next one is sent.
        // The repeated record never raises the count, so for that pass the loop runs its full time
        // and then simply goes on.
        for (int w = 0; w < 500 && stored == before; ++w) {
            stored = site.count("SELECT COUNT(*) AS n FROM FC_InOut");
            if (stored == before) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // 17 passes less the one repeat make 16. A pass lost on the way would show here, before the
    // two sides are compared.
    EXPECT_EQ(stored, static_cast<int>(std::size(kPasses)) - kRepeats);
    site.stopDrain();
    app::stopPassRecords();

    // The tool, on a database of its own with the same world and terminals.
    QString csv;
    for (const Pass& p : kPasses)
        csv += QString("%1,%2,%3\n").arg(p.person, QString::fromStdString(rectest::Site::ip(p.terminal)), p.time);
    const QString passFile = QString::fromStdString((site.pf.path() / "passes.csv").string());
    {
        // The block closes the file, which writes out what is still buffered, before the tool
        // opens it.
        QFile f(passFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(csv.toUtf8());
    }
    db::Connection tool("replay-parity-tool");
    QString toolDb;
    if (!maria) {
        // A folder of its own: the tool writes its logs beside the data file.
        std::filesystem::create_directories(site.pf.path() / "replay");
        toolDb = QString::fromStdString((site.pf.path() / "replay" / "replay.db").string());
        const QString program = QString::fromStdString((testkit::buildProgramFolder() / "attendance_replay").string());
        QProcess init;
        // The tool runs twice. This first run only creates the database; the test then fills in
        // the world and the terminals through its own connection, and the second run replays the
        // passes into it.
        init.start(program, {"--init", toolDb});
        ASSERT_TRUE(init.waitForFinished(60000) && init.exitCode() == 0) << init.readAllStandardError().toStdString();
        db::ConnectionSpec s;
        s.engine = db::Engine::Embedded;
        s.file = toolDb;
        ASSERT_TRUE(tool.open(s)) << tool.lastError().toStdString();
        ASSERT_TRUE(fill(tool, &error)) << error.toStdString();
        ASSERT_TRUE(copyDevices(site.check(), tool, &error)) << error.toStdString();
        QProcess run;
        run.start(program, {toolDb, passFile, "--scene", "2"});
        ASSERT_TRUE(run.waitForFinished(120000));
        // The tool's error output is shown with a failure, since the reason is known only to the
        // other process.
        ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    } else {
        const QString name = testkit::createMariaDatabase();
        ASSERT_FALSE(name.isEmpty());
        ASSERT_TRUE(tool.open(testkit::mariaSpec(name))) << tool.lastError().toStdString();
        // The schema steps build on one another, and && stops at the first that fails.
        ASSERT_TRUE(db::CreateTablesMySql(tool).ok && db::UpgradeSchemaMySql(tool).ok && db::UpgradeSchema2(tool).ok);
        ASSERT_TRUE(fill(tool, &error)) << error.toStdString();
        ASSERT_TRUE(copyDevices(site.check(), tool, &error)) << error.toStdString();
        std::vector<attendance_replay::PassLine> lines;
        ASSERT_TRUE(attendance_replay::readPasses(passFile, &lines, &error)) << error.toStdString();
        attendance_replay::Outcome outcome;
        // The same replay code as in the program, called in this process on the test's own
        // connection and with default options.
        ASSERT_TRUE(attendance_replay::replay(tool, lines, {}, &error, &outcome)) << error.toStdString();
        // Every line of the file is fed, 17 in all, but the repeat is not stored again, so 16
        // remain, as on the live side.
        EXPECT_EQ(outcome.fed, static_cast<int>(std::size(kPasses)));
        EXPECT_EQ(outcome.stored, static_cast<int>(std::size(kPasses)) - kRepeats);
        // On this branch toolDb holds the database name, needed for the drop at the end; on the
        // other it is a file path.
        toolDb = name;
    }

    // `key` names the automatic number column that rows() leaves out.
    struct Table {
        const char* name;
        const char* key;
    };
    const Table tables[] = {{"FC_InOut", "IO_AutoId"},
                            {"FC_WorkRecord", "WR_AutoId"},
                            {"FC_SupplementarySign", "SS_AutoId"},
                            {"FC_DepartmentWorkRecord", "DWR_AutoId"}};
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        const QStringList live = rows(site.check(), t.name, t.key), replayed = rows(tool, t.name, t.key);
        // Two empty tables would compare as equal, so the live side must have rows for the
        // comparison to mean something.
        EXPECT_FALSE(live.isEmpty());
        // Joined into one text with a row per line, so that a failure shows which rows differ and
        // not merely that the lists do.
        EXPECT_EQ(live.join('\n').toStdString(), replayed.join('\n').toStdString());
    }
    // The passes did reach the engine: a full day, a holiday day, a night.
    EXPECT_EQ(site.count("SELECT COUNT(*) AS n FROM FC_WorkRecord WHERE WR_PersonID = 'a1' AND WR_Time = 20240304 AND "
                         "WR_WorkHour = 8 AND WR_DOK1 = 1"),
              1);
    // On 5 March the department is scheduled on shift HOL, which has the same hours but is marked
    // as holiday work, so the 8 hours are flagged as a holiday day.
    EXPECT_EQ(site.count("SELECT COUNT(*) AS n FROM FC_WorkRecord WHERE WR_PersonID = 'a1' AND WR_Time = 20240305 AND "
                         "WR_WorkHour = 8 AND WR_IsHolidayDay = 1"),
              1);
    // The sign-out of 5 March belongs to the row of 4 March, the day on which the night shift
    // began.
    EXPECT_EQ(site.count("SELECT COUNT(*) AS n FROM FC_WorkRecord WHERE WR_PersonID = 'n1' AND WR_Time = 20240304 AND "
                         "WR_DTime1 = '2024-03-05 06:20:00'"),
              1);
    // The connection is closed before the database is dropped. The SQLite file needs no such step,
    // as it lies in the site's temporary folder.
    tool.close();
    if (maria) testkit::dropMariaDatabase(toolDb);
}

// The generator names the two runs after their engine, so that a failure reads Sqlite or MariaDb
// instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Engines, ReplayParity, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MariaDb" : "Sqlite"; });

}  // namespace
