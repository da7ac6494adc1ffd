// Schema creation and upgrades on real SQLite files and on the MariaDB
// fixture server; SQL Server statements as text.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <map>
#include <set>

#include "base/paths.h"
#include "db/schema_internal.h"
#include "testing/testkit.h"

namespace {

using Snapshot = std::map<std::string, std::vector<std::string>>;  // table -> "column type"

// Tables and their columns with declared types, in creation order.
Snapshot snapshot(db::Connection& c, bool withTypes = true) {
    Snapshot s;
    db::Query q(c);
    // MySQL lists all columns of the current database in one query, while SQLite is asked table by
    // table. Types are lowercased on both paths, so comparisons do not depend on how a statement
    // spelled them.
    if (c.engine() == db::Engine::MySql) {
        q.setSql("SELECT table_name AS t, column_name AS c, column_type AS ty FROM information_schema.columns "
                 "WHERE table_schema=DATABASE() ORDER BY table_name, ordinal_position");
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a function
        // returning void. On failure the result is an empty or partial snapshot, which the
        // caller's comparison then reports too.
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        for (; !q.eof(); q.next())
            s[q.fieldText("t").toStdString()].push_back(
                (q.fieldText("c") + (withTypes ? " " + q.fieldText("ty").toLower() : QString())).toStdString());
        return s;
    }
    for (const QString& t : c.database().tables(QSql::Tables)) {
        // Keeps tables outside the schema out of the comparison. SQLite itself makes
        // sqlite_sequence, for instance, to hold the AUTOINCREMENT counters.
        if (!t.startsWith("FC_")) continue;
        q.setSql("SELECT name, type FROM pragma_table_info(:t)");
        q.bind("t", t);
        EXPECT_TRUE(q.open());
        for (; !q.eof(); q.next())
            s[t.toStdString()].push_back(
                (q.fieldText("name") + (withTypes ? " " + q.fieldText("type").toLower() : QString())).toStdString());
    }
    return s;
}

// Reads column n of the first row, so the SQL has to name its value "AS n". It serves for keys and
// defaults as well as for counts. The fallback -1 keeps a result without rows from passing as an
// expected 0.
int count(db::Connection& c, const QString& sql) {
    db::Query q(c);
    q.setSql(sql);
    EXPECT_TRUE(q.open()) << q.lastError().toStdString() << " " << sql.toStdString();
    return q.fieldInt("n", -1);
}

// Gives one field of the first row. Where several rows can match, the SQL has to narrow or order
// them itself.
QString text(db::Connection& c, const QString& sql, const QString& field) {
    db::Query q(c);
    q.setSql(sql);
    EXPECT_TRUE(q.open()) << q.lastError().toStdString() << " " << sql.toStdString();
    return q.fieldText(field);
}

// A failure is reported together with its statement, and the test goes on. Callers can therefore
// ignore the result and still have the error recorded.
bool exec(db::Connection& c, const QString& sql) {
    const bool ok = c.exec(sql);
    EXPECT_TRUE(ok) << c.lastError().toStdString() << " " << sql.toStdString();
    return ok;
}

// Final column count of every table, counted by hand from the table lists
// and the upgrade steps.
struct TableCount {
    const char* table;
    size_t columns;
};
// The same counts serve the embedded engine and MySQL, so both must end with equal tables. A new
// upgrade step that adds a column or a table needs its number changed here, or expectCurrentSchema
// fails for both engines.
constexpr TableCount kTables[] = {
    {"FC_device", 43}, {"FC_DevArea", 4}, {"FC_person", 41}, {"FC_OrganizationalStructure", 11},
    {"FC_PowerMode", 14}, {"FC_Power", 28}, {"FC_InOut", 32}, {"FC_OptorInfo", 7}, {"FC_RoleMode", 3},
    {"FC_OpLog", 7}, {"FC_CheckWork", 67}, {"FC_Visitor", 45}, {"FC_Visitor_Record", 22}, {"FC_Visitor_Set", 10},
    {"FC_SysData", 5}, {"FC_Cycle", 6}, {"FC_WorkTime", 10}, {"FC_WorkRecord", 55}, {"FC_WorkRecordTotal", 24},
    {"FC_DepartmentWorkRecord", 26}, {"FC_DepartmentWorkRecordTotal", 22}, {"FC_Enterprise", 10},
    {"FC_SupplementarySign", 17}, {"FC_MonthTotal", 150}, {"FC_ProjectInfo", 18}, {"FC_ParticipatingUnits", 10},
    {"FC_TeamInfo", 9}, {"FC_WorkerInfo", 29}, {"FC_WordMode", 4}, {"FC_TvBulletinBoardModelInfo", 10},
};

// Columns whose final type tells that a step ran the engine's way.
struct TypedColumn {
    const char* table;
    const char* column;
    // Compared as a prefix of the declared type, whereas the MySQL text has to match in full. Both
    // are written in lower case because snapshot() lowercases types.
    const char* embedded;
    const char* mySql;
};
// Per_JudgeDatetime ends differently on purpose: step 204 of the second counter turns it into
// varchar(50) on MySQL, while the embedded engine keeps datetime.
constexpr TypedColumn kTyped[] = {
    {"FC_CheckWork", "CW_CountHour", "float", "double(18,2)"},
    {"FC_CheckWork", "CW_IsEnable", "int", "int(11)"},
    {"FC_PowerMode", "PM_Start_time", "varchar(50)", "varchar(50)"},
    {"FC_PowerMode", "PM_Expire_time", "varchar(50)", "varchar(50)"},
    {"FC_person", "Per_JudgeDatetime", "datetime", "varchar(50)"},
    {"FC_person", "Per_EndTime", "varchar(100)", "varchar(100)"},
    {"FC_InOut", "IO_Temperature", "float", "double(18,2)"},
    {"FC_Visitor", "VisS_SetTime", "varchar(50)", "varchar(50)"},
    {"FC_TvBulletinBoardModelInfo", "TV_Notice", "text", "text"},
    {"FC_OpLog", "Log_txt", "varchar(200)", "varchar(200)"},
    {"FC_device", "Dev_Check", "bit", "tinyint(1)"},
    {"FC_WorkerInfo", "WI_OutState", "varchar(50)", "varchar(50)"},
};

// Checks every table, column count, typed column, counter and default row of
// a database at the top version.
void expectCurrentSchema(db::Connection& c) {
    // A failed ASSERT in here returns from this helper alone; the calling test carries on with its
    // next line.
    const Snapshot s = snapshot(c);
    // Together with the lookups below this also rules out surplus tables: equal sizes and every
    // listed name found leave no room for another one.
    EXPECT_EQ(s.size(), std::size(kTables));
    for (const auto& t : kTables) {
        SCOPED_TRACE(t.table);
        auto it = s.find(t.table);
        ASSERT_NE(it, s.end());
        EXPECT_EQ(it->second.size(), t.columns);
    }
    const bool my = c.engine() == db::Engine::MySql;
    for (const auto& t : kTyped) {
        SCOPED_TRACE(std::string(t.table) + "." + t.column);
        const auto& cols = s.at(t.table);
        // Snapshot entries read "column type", for example "CW_CountHour double(18,2)" on MySQL
        // and "CW_CountHour float" on the embedded engine.
        const std::string want = std::string(t.column) + " " + (my ? t.mySql : t.embedded);
        bool found = false;
        for (const auto& c2 : cols)
            if (c2 == want || (!my && c2.rfind(want, 0) == 0)) found = true;
        EXPECT_TRUE(found) << want;
    }
    // Two independent version counters share the row with SD_Num = 1: SD_DataInfo belongs to
    // UpgradeSchema and SD_DataMySQL to UpgradeSchema2. Both are stored as text, hence the
    // conversion.
    EXPECT_EQ(text(c, "SELECT SD_DataInfo FROM FC_SysData WHERE SD_Num=1", "SD_DataInfo").toInt(),
              db::topSchemaVersion(c.engine()));
    EXPECT_EQ(text(c, "SELECT SD_DataMySQL FROM FC_SysData WHERE SD_Num=1", "SD_DataMySQL").toInt(),
              db::kTopSecondCounter);
    EXPECT_EQ(text(c, "SELECT SD_Name FROM FC_SysData WHERE SD_Num=1", "SD_Name"), "数据库版本");
    // One row means that the default template was inserted once, and that upgrading neither lost
    // nor repeated it.
    EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_PowerMode"), 1);
    // Work types: 38 built-in rows in the listed order, keys from 1.
    db::Query q(c);
    q.setSql("SELECT WM_AutoId, WM_Code, WM_Name, WM_Default FROM FC_WordMode ORDER BY WM_AutoId");
    ASSERT_TRUE(q.open());
    std::vector<int> codes;
    // The loop counter runs beside the cursor, so a gap in the keys, or rows inserted in another
    // order, shows at the row where it starts.
    for (int i = 1; !q.eof(); q.next(), ++i) {
        EXPECT_EQ(q.fieldInt("WM_AutoId"), i);
        EXPECT_EQ(q.fieldInt("WM_Default"), 1);
        codes.push_back(q.fieldInt("WM_Code"));
    }
    // Has to be fatal: the checks below index up to 36 and would read past the end of a shorter
    // list.
    ASSERT_EQ(codes.size(), 38u);
    EXPECT_EQ(codes.front(), 10);
    EXPECT_EQ(codes[25], 270);  // no 260
    EXPECT_EQ(codes[35], 900);  // before 390
    EXPECT_EQ(codes[36], 390);
    EXPECT_EQ(codes.back(), 1000);
    EXPECT_EQ(text(c, "SELECT WM_Name FROM FC_WordMode WHERE WM_Code=50", "WM_Name"), "混凝土工");
    // Indexes of the last main step.
    for (const auto& [t, i] : std::vector<std::pair<QString, QString>>{
             {"FC_InOut", "IX_FC_InOut_IO_InOutTime"}, {"FC_InOut", "IX_FC_InOut_IO_PersonId_IO_InOutTime"},
             {"FC_person", "IX_FC_person_Per_PersonId"}, {"FC_device", "IX_FC_device_Dev_IP"},
             {"FC_Power", "IX_FC_Power_Dev_AutoId"}, {"FC_Power", "IX_FC_Power_Per_AutoId"},
             {"FC_WorkRecord", "IX_FC_WorkRecord_WR_PersonID_WR_Time"}, {"FC_WorkTime", "IX_FC_WorkTime_WT_Time"}})
        EXPECT_TRUE(db::indexExists(c, t, i)) << i.toStdString();
}

// ---------------------------------------------------------------------------
// SQLite

class EmbeddedSchema : public ::testing::Test {
protected:
    // Points the program folder at this test's own directory before any schema call, so that log
    // lines land where dbLog() looks for them.
    void SetUp() override { app::setProgramFolder(QString::fromStdString(pf.str())); }
    QString file(const char* name) const { return QString::fromStdString((pf.path() / "Data" / name).string()); }
    // A data file with the base tables and the default template row.
    void makeBase(db::Connection& c, const char* name = "t.db") {
        // CreateTablesAccess refuses a path without a file, so the file is made first. It also
        // leaves FC_PowerMode without rows, which is why the default template is inserted in a
        // separate call.
        testkit::writeFile(file(name).toStdString(), "");
        const auto o = db::CreateTablesAccess(c, file(name));
        ASSERT_TRUE(o.ok) << o.error.toStdString();
        ASSERT_TRUE(db::InsertDefaultPowerMode(c));
    }
    // Works on a copy, so a test can insert and delete without altering the template file itself.
    void openTemplateCopy(db::Connection& c) {
        ASSERT_TRUE(db::ensureEmbeddedTemplate(QString::fromStdString(pf.str())));
        const QString copy = file("copy.db");
        ASSERT_TRUE(QFile::copy(db::embeddedTemplateFile(QString::fromStdString(pf.str())), copy));
        db::ConnectionSpec s;
        // The engine is not set here, so this relies on a default-constructed ConnectionSpec
        // meaning the embedded engine.
        s.file = copy;
        ASSERT_TRUE(c.open(s)) << c.lastError().toStdString();
    }
    // The log sits in a folder named after the current day, such as LOG/20260315/DBLog.txt. The
    // text holds whatever has been logged since the test began, so a check on it covers all
    // earlier calls too.
    QString dbLog() const {
        return QString::fromStdString(testkit::readFile(
            pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() / "DBLog.txt"));
    }
    // GoogleTest builds a new fixture object for each test, so no test sees the files or the log
    // of another.
    testkit::TempProgramFolder pf;
};

TEST_F(EmbeddedSchema, TemplateHoldsTheCurrentSchemaAndDefaultRows) {
    db::Connection c("tmpl");
    openTemplateCopy(c);
    expectCurrentSchema(c);
    EXPECT_EQ(text(c, "SELECT PM_Name FROM FC_PowerMode", "PM_Name"), "默认权限");
    EXPECT_EQ(text(c, "SELECT PM_Start_time FROM FC_PowerMode", "PM_Start_time"), "2019-01-01");
    // The template is a single file, not left in WAL mode.
    EXPECT_FALSE(QFile::exists(db::embeddedTemplateFile(QString::fromStdString(pf.str())) + "-wal"));
    // Keys start at 1; text compares without regard to case; defaults hold.
    exec(c, "INSERT INTO FC_person (Per_Name) VALUES ('Abc')");
    // The row was stored as 'Abc' and is looked up as 'aBC', so it is found only if the column
    // kept its NOCASE collation. Key 1 shows that building the template used up no keys in this
    // table.
    EXPECT_EQ(count(c, "SELECT Per_AutoId AS n FROM FC_person WHERE Per_Name = 'aBC'"), 1);
    exec(c, "INSERT INTO FC_InOut (IO_Name) VALUES ('x')");
    // The insert did not name Dev_AutoId, so the 0 comes from the column's default. A result
    // without rows would give count()'s fallback of -1 instead.
    EXPECT_EQ(count(c, "SELECT Dev_AutoId AS n FROM FC_InOut"), 0);
    EXPECT_EQ(count(c, "SELECT IO_AutoId AS n FROM FC_InOut"), 1);
}

TEST_F(EmbeddedSchema, BaseCreationMakesTheBaseTablesOnly) {
    db::Connection c("base");
    // Creation does not make the data file itself; a missing one is an error.
    EXPECT_FALSE(db::CreateTablesAccess(c, file("missing.db")).ok);
    testkit::writeFile(file("b.db").toStdString(), "");
    ASSERT_TRUE(db::CreateTablesAccess(c, file("b.db")).ok);
    const Snapshot s = snapshot(c);
    // Base creation makes 14 of the 30 final tables, some of them narrower: FC_CheckWork starts
    // with 47 columns and ends with 67, FC_person goes from 38 to 41. The rest is left to the
    // upgrade steps.
    EXPECT_EQ(s.size(), 14u);
    EXPECT_EQ(s.at("FC_CheckWork").size(), 47u);
    EXPECT_EQ(s.at("FC_person").size(), 38u);
    EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_PowerMode"), 0);
    // A second run finds the first table and fails.
    EXPECT_FALSE(db::CreateTablesAccess(c, file("b.db")).ok);
}

TEST_F(EmbeddedSchema, RunningTheUpgradeAgainChangesNothing) {
    db::Connection c("again");
    openTemplateCopy(c);
    // A marker row: a run that dropped and recreated the table would leave the same columns, and
    // only the lost row would give it away.
    exec(c, "INSERT INTO FC_CheckWork (CW_Name) VALUES ('早班')");
    const Snapshot before = snapshot(c);
    for (int run = 0; run < 2; ++run) {
        const auto a = db::UpgradeSchema(c);
        EXPECT_TRUE(a.ok) << a.error.toStdString();
        // Start and end version are equal, so no step counted as pending. The second run in the
        // loop shows that the first one left the counters as they were.
        EXPECT_EQ(a.fromVersion, a.version);
        const auto b = db::UpgradeSchema2(c);
        EXPECT_TRUE(b.ok) << b.error.toStdString();
        EXPECT_EQ(b.fromVersion, db::kTopSecondCounter);
    }
    EXPECT_EQ(snapshot(c), before);
    EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_CheckWork"), 1);
    // Checks that the built-in work types were not inserted again, which a comparison of columns
    // cannot see.
    EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_WordMode"), 38);
}

TEST_F(EmbeddedSchema, OlderDatabasesReachTheSameSchemaAndKeepTheirRows) {
    db::Connection fresh("fresh");
    openTemplateCopy(fresh);
    const Snapshot want = snapshot(fresh);
    struct Cut {
        const char* name;
        // The last step that each chain may run before the rows are inserted, passed as the limit
        // to UpgradeSchema and UpgradeSchema2.
        int main, second;
    };
    // Each cut halts both chains at a different point, so the steps of the second counter meet
    // main schemas of different ages. "baseOnly" stops below the first step of either chain,
    // "mainDone" is close to the end of both.
    const Cut cuts[] = {{"baseOnly", 101, 200}, {"beforeColumnRetype", 106, 200}, {"midAttendance", 125, 204},
                        {"beforeSite", 143, 207}, {"mainDone", 170, 209}};
    int n = 0;
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.name);
        db::Connection c(QString("old%1").arg(n));
        // n is raised here, after the connection name has used it, so round 0 pairs the connection
        // "old0" with the file "old0.db".
        makeBase(c, qPrintable(QString("old%1.db").arg(n++)));
        const auto a = db::UpgradeSchema(c, cut.main);
        ASSERT_TRUE(a.ok) << a.error.toStdString();
        const int reached = cut.main == 101 ? 1 : cut.main;  // no step below 102
        EXPECT_EQ(a.version, reached);
        // A shift in the base creation's form is dropped with its table by
        // the first step; one in the upgrade's form stays.
        exec(c, "INSERT INTO FC_CheckWork (CW_Name, CW_CountHour) VALUES ('早班', 8)");
        exec(c, "INSERT INTO FC_Visitor (Vis_Name) VALUES ('访客')");
        // Moves the second counter ahead while the main chain is still unfinished. The final
        // schema must not depend on which chain gets further first.
        ASSERT_TRUE(db::UpgradeSchema2(c, cut.second).ok);
        // A deleted top row keeps its key number used after the rebuild.
        exec(c, "INSERT INTO FC_PowerMode (PM_Name) VALUES ('x')");
        // The default template holds key 1 and 'x' took key 2. Deleting 'x' leaves the counter at
        // 2 with 1 as the highest key present, so 'y' further down must get 3. Where step 205 is
        // still to come, its rebuild of FC_PowerMode has to carry the counter over; a counter
        // restarted from the remaining rows would give 2.
        exec(c, "DELETE FROM FC_PowerMode WHERE PM_Name = 'x'");
        const auto full = db::UpgradeSchema(c);
        ASSERT_TRUE(full.ok) << full.error.toStdString();
        EXPECT_EQ(full.fromVersion, reached);
        ASSERT_TRUE(db::UpgradeSchema2(c).ok);
        // Compares declared types and column order as well as names, so an old file has to end
        // exactly like a copy of the template.
        EXPECT_EQ(snapshot(c), want);
        if (cut.main >= 102) {
            // The shift was stored with the whole number 8. At cut 106 that happens before step
            // 107 retypes the column, so "real" shows that the rebuild converted the stored value
            // and not just the declaration.
            EXPECT_EQ(text(c, "SELECT typeof(CW_CountHour) AS t FROM FC_CheckWork", "t"), "real");
            EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_CheckWork"), 1);
        } else {
            EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_CheckWork"), 0);
        }
        // The visitor was inserted at each cut, the base-only one included, so this table must
        // come through all steps with its rows.
        EXPECT_EQ(text(c, "SELECT Vis_Name FROM FC_Visitor", "Vis_Name"), "访客");
        EXPECT_EQ(text(c, "SELECT PM_Name FROM FC_PowerMode WHERE PM_AutoId = 1", "PM_Name"), "默认权限");
        exec(c, "INSERT INTO FC_PowerMode (PM_Name) VALUES ('y')");
        EXPECT_EQ(count(c, "SELECT PM_AutoId AS n FROM FC_PowerMode WHERE PM_Name = 'y'"), 3);
    }
}

TEST_F(EmbeddedSchema, MissingVersionRowRunsEveryStepWithoutLosingRows) {
    db::Connection c("norow");
    openTemplateCopy(c);
    const Snapshot before = snapshot(c);
    exec(c, "INSERT INTO FC_CheckWork (CW_Name) VALUES ('早班')");
    // Counterpart to the shift above: step 134 drops and recreates this table, so this row is
    // expected to vanish while the shift stays.
    exec(c, "INSERT INTO FC_MonthTotal (MT_PerName) VALUES ('scratch')");
    // Without the version row both chains start from 1 and meet a schema that is already complete.
    // Steps must therefore treat existing columns and tables as done.
    exec(c, "DELETE FROM FC_SysData");
    const auto a = db::UpgradeSchema(c);
    EXPECT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_EQ(a.fromVersion, 1);
    const auto b = db::UpgradeSchema2(c);
    EXPECT_TRUE(b.ok) << b.error.toStdString();
    EXPECT_EQ(b.fromVersion, 1);
    // The write-back changed no row; shifts and work types were not touched
    // again; the monthly scratch table was made anew.
    EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_SysData"), 0);
    EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_CheckWork"), 1);
    EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_WordMode"), 38);
    EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_MonthTotal"), 0);
    EXPECT_EQ(snapshot(c), before);
}

TEST_F(EmbeddedSchema, NonNumericCountersRunNoStepAndWriteNothing) {
    db::Connection c("nan");
    makeBase(c);
    // A limit of 101 lies below the first step, 102, so this call just creates the version row
    // with the value 1.
    ASSERT_TRUE(db::UpgradeSchema(c, 101).ok);  // version row only
    EXPECT_TRUE(text(c, "SELECT SD_DataInfo FROM FC_SysData", "SD_DataInfo") == "1");
    exec(c, "UPDATE FC_SysData SET SD_DataInfo = 'v1.2'");
    const auto a = db::UpgradeSchema(c);
    EXPECT_FALSE(a.ok);
    EXPECT_TRUE(a.error.contains("not a number"));
    // The unreadable text is left as found and not reset to a number. Starting from a guessed
    // version could run steps that do not fit the data.
    EXPECT_EQ(text(c, "SELECT SD_DataInfo FROM FC_SysData", "SD_DataInfo"), "v1.2");
    // FC_Cycle is not a base table, so its absence shows that the upgrade had not begun to build.
    EXPECT_FALSE(db::tableExists(c, "FC_Cycle"));
    EXPECT_TRUE(dbLog().contains("schema version is not a number: v1.2")) << dbLog().toStdString();

    ASSERT_TRUE(db::UpgradeSchema2(c, 200).ok);  // adds the counter column
    exec(c, "UPDATE FC_SysData SET SD_DataMySQL = 'abc'");
    EXPECT_FALSE(db::UpgradeSchema2(c).ok);
    // IO_Temperature is what step 201, the first of the second counter, adds. The counter column
    // was created with limit 200, before the text was spoilt, so a missing IO_Temperature means
    // that no step ran.
    EXPECT_FALSE(db::columnExists(c, "FC_InOut", "IO_Temperature"));
    EXPECT_EQ(text(c, "SELECT SD_DataMySQL FROM FC_SysData", "SD_DataMySQL"), "abc");
}

TEST_F(EmbeddedSchema, FailingStepIsLoggedAndHoldsTheVersion) {
    db::Connection c("fail");
    makeBase(c);
    ASSERT_TRUE(db::UpgradeSchema(c, 105).ok);
    // Something else holds the name of the table that step 106 creates.
    exec(c, "CREATE VIEW FC_WorkRecord AS SELECT 1 AS x");
    const auto a = db::UpgradeSchema(c);
    EXPECT_FALSE(a.ok);
    // The failing step is reported apart from the version, which stays at the last completed step:
    // 106 failed, 105 stored. The next run therefore repeats 106 instead of passing over it.
    EXPECT_EQ(a.failedStep, 106);
    EXPECT_EQ(a.version, 105);
    EXPECT_EQ(text(c, "SELECT SD_DataInfo FROM FC_SysData", "SD_DataInfo"), "105");
    EXPECT_FALSE(db::tableExists(c, "FC_WorkRecordTotal"));  // later steps did not run
    EXPECT_TRUE(dbLog().contains("UpgradeSchema step 106 failed:")) << dbLog().toStdString();
    // Once the obstacle is gone the next run carries on from 106.
    exec(c, "DROP VIEW FC_WorkRecord");
    const auto b = db::UpgradeSchema(c);
    EXPECT_TRUE(b.ok) << b.error.toStdString();
    // Starting from 105 shows that the run continued from the stored version and did not begin
    // again.
    EXPECT_EQ(b.fromVersion, 105);
    EXPECT_EQ(b.version, db::topSchemaVersion(db::Engine::Embedded));
    // The second counter stops where its table is missing, too.
    exec(c, "DROP TABLE FC_TvBulletinBoardModelInfo");
    const auto s = db::UpgradeSchema2(c);
    EXPECT_FALSE(s.ok);
    // Step 208 adds columns to the dropped table, so the second counter stops at 207.
    EXPECT_EQ(s.failedStep, 208);
    EXPECT_EQ(s.version, 207);
    // The table itself exists by now but has no rows, since the work types are filled in by a part
    // of the second chain that was not reached.
    EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_WordMode"), 0);
}

TEST_F(EmbeddedSchema, ChangesAlreadyInPlaceCountAsDone) {
    db::Connection c("inplace");
    makeBase(c);
    ASSERT_TRUE(db::UpgradeSchema(c, 109).ok);
    // The first column of step 110 and a table of step 119 exist already.
    exec(c, "ALTER TABLE FC_WorkRecord ADD WR_UOK1 INT");
    // A table that exists counts as done by its name alone, although this one has just its key
    // column. The step still has to create FC_DepartmentWorkRecord.
    exec(c, "CREATE TABLE FC_DepartmentWorkRecordTotal (DWRT_AutoId INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL)");
    const auto a = db::UpgradeSchema(c);
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    for (const char* col : {"WR_UNum1", "WR_DOK2", "WR_DNum3"}) EXPECT_TRUE(db::columnExists(c, "FC_WorkRecord", col)) << col;
    EXPECT_TRUE(db::tableExists(c, "FC_DepartmentWorkRecord"));
    ASSERT_TRUE(db::UpgradeSchema2(c, 208).ok);
    // Step 209 adds WI_InState and then WI_OutState. Limit 208 stops just before it, so the next
    // run finds the first column present and the second one missing.
    exec(c, "ALTER TABLE FC_WorkerInfo ADD WI_InState VARCHAR(50)");
    const auto b = db::UpgradeSchema2(c);
    ASSERT_TRUE(b.ok) << b.error.toStdString();
    EXPECT_EQ(b.version, 210);
    EXPECT_TRUE(db::columnExists(c, "FC_WorkerInfo", "WI_OutState"));
    // A change that is already in place must not appear in the log as a failure, otherwise such a
    // database would look broken to whoever reads it.
    EXPECT_EQ(dbLog().count("failed"), 0) << dbLog().toStdString();
}

TEST_F(EmbeddedSchema, ColumnRetypeKeepsRowsIndexesCollationAndKeyCounter) {
    db::Connection c("retype");
    testkit::writeFile(file("r.db").toStdString(), "");
    db::ConnectionSpec s;
    s.file = file("r.db");
    ASSERT_TRUE(c.open(s));
    // SQLite has no statement that changes a column's type, so the table has to be rebuilt. This
    // one holds what a careless rebuild would lose: an AUTOINCREMENT key, a collation, a default
    // and, from the next statement, an index.
    exec(c, "CREATE TABLE FC_t (T_AutoId INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, T_Name VARCHAR(50) COLLATE NOCASE, "
            "T_N INT DEFAULT 7, T_When DATETIME)");
    exec(c, "CREATE INDEX IX_FC_t_T_Name ON FC_t (T_Name)");
    exec(c, "INSERT INTO FC_t (T_Name, T_N, T_When) VALUES ('Abc', 5, '2019-01-01'), ('gone', 1, NULL)");
    // Keys 1 and 2 were given out and 2 is free again, but the key counter still stands at 2.
    exec(c, "DELETE FROM FC_t WHERE T_Name = 'gone'");
    QString err;
    ASSERT_TRUE(db::changeColumnType(c, "FC_t", {"T_When", db::ColumnKind::Str, 50}, &err)) << err.toStdString();
    // The whole list is compared, so the retyped column must keep its place and the other columns
    // their declared types.
    EXPECT_EQ(snapshot(c).at("FC_t"),
              (std::vector<std::string>{"T_AutoId integer", "T_Name varchar(50)", "T_N int", "T_When varchar(50)"}));
    EXPECT_TRUE(db::indexExists(c, "FC_t", "IX_FC_t_T_Name"));
    // Finding 'Abc' by 'aBc' shows that the collation survived, and the returned text that the old
    // date was copied into the new column.
    EXPECT_EQ(text(c, "SELECT T_When FROM FC_t WHERE T_Name = 'aBc'", "T_When"), "2019-01-01");
    exec(c, "INSERT INTO FC_t (T_Name) VALUES ('new')");
    // The next key is 3, although 1 is the highest one present, because the counter was carried
    // over. The 7 below comes from the default that the insert left to apply.
    EXPECT_EQ(count(c, "SELECT T_AutoId AS n FROM FC_t WHERE T_Name = 'new'"), 3);
    EXPECT_EQ(count(c, "SELECT T_N AS n FROM FC_t WHERE T_Name = 'new'"), 7);
    // An unknown column and an unknown table are reported as failure; neither may create anything
    // or be passed over silently.
    EXPECT_FALSE(db::changeColumnType(c, "FC_t", {"T_Nope", db::ColumnKind::Int}, &err));
    EXPECT_FALSE(db::changeColumnType(c, "FC_nope", {"T_N", db::ColumnKind::Int}, &err));
}

TEST_F(EmbeddedSchema, DefaultTemplateGetsItsWorkingNameOnePerStart) {
    db::Connection c("pm");
    makeBase(c);
    ASSERT_TRUE(db::InsertDefaultPowerMode(c));  // a second "默认权限"
    // One call renames a single template, the one with the lowest key, and leaves the second
    // "默认权限" for the next call.
    ASSERT_TRUE(db::EnsureDefaultPowerModes(c, QDate(2026, 3, 15)));
    db::Query q(c);
    q.setSql("SELECT PM_Name, PM_Start_time, PM_Expire_time, PM_PassMonday, PM_PassNum FROM FC_PowerMode ORDER BY PM_AutoId");
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.fieldText("PM_Name"), "全天候通行");
    // The dates are derived from the day passed in. 2026-03-15 gives a start on the first of its
    // month, 2026-03-01, and an expiry on the last day of the following year, 2027-12-31.
    EXPECT_EQ(q.fieldText("PM_Start_time"), "2026-03-01");
    EXPECT_EQ(q.fieldText("PM_Expire_time"), "2027-12-31");
    EXPECT_EQ(q.fieldInt("PM_PassMonday"), 1);
    EXPECT_EQ(q.fieldText("PM_PassNum"), "0");
    q.next();
    EXPECT_EQ(q.fieldText("PM_Name"), "默认权限");
    // The second template still has its old name and start date, so the first call changed just
    // one row.
    EXPECT_EQ(q.fieldText("PM_Start_time"), "2019-01-01");
    ASSERT_TRUE(db::EnsureDefaultPowerModes(c, QDate(2026, 12, 31)));
    EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_PowerMode WHERE PM_Name = '默认权限'"), 0);
    // 2026-12-31 also leads to an expiry on 2027-12-31, so the rows from both calls match this
    // date.
    EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_PowerMode WHERE PM_Expire_time = '2027-12-31'"), 2);
    // Nothing left to rename: nothing changes.
    ASSERT_TRUE(db::EnsureDefaultPowerModes(c, QDate(2030, 1, 1)));
    // Another rename would have set a start of 2030-01-01. None is found, so templates that
    // already have their working name keep their dates.
    EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_PowerMode WHERE PM_Start_time LIKE '2030%'"), 0);
}

// ---------------------------------------------------------------------------
// SQL Server and MySQL statement texts

TEST(SchemaText, SqlServerBaseCreation) {
    const auto st = db::sqlServerBaseStatements();
    ASSERT_EQ(st.size(), 15u);
    // The statements have to run in this order. The null entry at index 10 marks the one statement
    // that is no CREATE TABLE: it inserts the default template and has to follow FC_PowerMode at
    // index 9.
    const char* order[] = {"FC_device", "FC_person", "FC_Power", "FC_InOut", "FC_OrganizationalStructure",
                           "FC_OptorInfo", "FC_OpLog", "FC_DevArea", "FC_CheckWork", "FC_PowerMode", nullptr,
                           "FC_RoleMode", "FC_Visitor", "FC_Visitor_Record", "FC_Visitor_Set"};
    for (size_t i = 0; i < st.size(); ++i) {
        SCOPED_TRACE(i);
        if (!order[i]) {
            EXPECT_TRUE(st[i].startsWith("Insert Into FC_PowerMode(PM_Name,PM_PassNum,"));
            // Values appear as named placeholders, so whoever runs this statement has to bind them
            // first.
            EXPECT_TRUE(st[i].contains("Values(:PM_Name,:PM_PassNum,"));
            continue;
        }
        EXPECT_TRUE(st[i].startsWith(QString("CREATE TABLE [") + order[i] + "] (\n")) << st[i].left(60).toStdString();
        EXPECT_TRUE(st[i].endsWith("\n) ON [PRIMARY]"));
    }
    // One short table is compared in full to fix the layout: brackets around names, the identity
    // key first, a collation on text columns and no comma after the last column.
    EXPECT_EQ(st[7].toStdString(),
              "CREATE TABLE [FC_DevArea] (\n"
              "[DA_AutoID] int IDENTITY (1, 1) PRIMARY KEY NOT NULL,\n"
              "[DA_AreaLev] nvarchar(50) COLLATE Chinese_PRC_CI_AS NULL,\n"
              "[DA_AreaName] nvarchar(50) COLLATE Chinese_PRC_CI_AS NULL,\n"
              "[DA_AreaID] nvarchar(50) COLLATE Chinese_PRC_CI_AS NULL\n"
              ") ON [PRIMARY]");
    const QString person = st[1];
    for (const char* line : {"[Per_Check] bit NULL,", "[Per_Type] int NULL,",
                             "[Per_feature] nvarchar(1000) COLLATE Chinese_PRC_CI_AS NULL,",
                             "[Per_JudgeDatetime] datetime NULL,", "[Per_Address3] nvarchar(200) COLLATE Chinese_PRC_CI_AS NULL,"})
        EXPECT_TRUE(person.contains(line)) << line;
    // The line break and the parenthesis follow directly, so this also fixes PM_DevIP as the last
    // column.
    EXPECT_TRUE(st[9].contains("[PM_DevIP] nvarchar(250) COLLATE Chinese_PRC_CI_AS NULL\n)"));
    EXPECT_TRUE(st[8].contains("[CW_WorkNun] float NULL,"));
    EXPECT_EQ(st[8].count('\n'), 48);  // 47 column lines and the closing line
}

TEST(SchemaText, SqlServerUpgradeForms) {
    using db::Engine;
    const auto* month = db::tableDef("FC_MonthTotal");
    // tableDef returns a pointer that is used on the next line, so an unknown table name has to
    // end the test here.
    ASSERT_TRUE(month);
    const QString m = db::createTableSql(Engine::SqlServer, *month);
    // The same definition gives different widths per engine: MT_CWname has 200 characters on SQL
    // Server and 50 on MySQL, as the last check of this block shows.
    EXPECT_TRUE(m.contains("[MT_CWname] nvarchar(200) COLLATE Chinese_PRC_CI_AS NULL,"));
    EXPECT_TRUE(m.contains("[MT_IOTime31_3] nvarchar(50) COLLATE Chinese_PRC_CI_AS NULL,\n[MT_PerNum] int NULL,"));
    EXPECT_EQ(m.count('\n'), 151);  // 150 column lines
    EXPECT_TRUE(db::createTableSql(Engine::MySql, *month).contains("MT_CWname varchar(50) NULL,"));

    const QString tv = db::createTableSql(Engine::SqlServer, *db::tableDef("FC_TvBulletinBoardModelInfo"));
    // This table is written without a collation and without a filegroup, unlike the base tables. A
    // generator that treated all tables alike would fail here.
    EXPECT_FALSE(tv.contains("COLLATE"));
    EXPECT_FALSE(tv.contains("ON [PRIMARY]"));
    EXPECT_TRUE(tv.contains("[TV_ModelName] nvarchar(500) NULL,"));
    EXPECT_TRUE(tv.endsWith("[TV_Notice] nvarchar(1000) NULL\n)"));
    EXPECT_TRUE(db::createTableSql(Engine::MySql, *db::tableDef("FC_TvBulletinBoardModelInfo"))
                    .contains("TV_Notice text NULL,\nPRIMARY KEY (TV_AutoId))"));

    struct Row {
        const char* name;
        // got is filled in while the array is built, so all statements are generated before the
        // first comparison, and name tells which one differs.
        QString got, want;
    };
    const Row rows[] = {
        {"addStr", db::addColumnSql(Engine::SqlServer, "FC_person", {"Per_EndTime", db::ColumnKind::Str, 100}),
         "ALTER TABLE [FC_person] ADD [Per_EndTime] nvarchar(100) NULL"},
        {"addReal", db::addColumnSql(Engine::SqlServer, "FC_InOut", {"IO_Temperature", db::ColumnKind::Real}),
         "ALTER TABLE [FC_InOut] ADD [IO_Temperature] float NULL"},
        {"addRealMySql", db::addColumnSql(Engine::MySql, "FC_InOut", {"IO_Temperature", db::ColumnKind::Real}),
         "ALTER TABLE FC_InOut ADD IO_Temperature double(18,2) NULL"},
        {"retype", db::changeColumnTypeSql(Engine::SqlServer, "FC_PowerMode", {"PM_Start_time", db::ColumnKind::Str, 50}),
         "ALTER TABLE [FC_PowerMode] ALTER COLUMN [PM_Start_time] nvarchar(50) NULL"},
        {"retypeMySql", db::changeColumnTypeSql(Engine::MySql, "FC_CheckWork", {"CW_CountHour", db::ColumnKind::Real}),
         "ALTER TABLE FC_CheckWork MODIFY COLUMN CW_CountHour double(18,2) NULL"},
        {"dropSqlServer", db::dropTableSql(Engine::SqlServer, "FC_MonthTotal"), "DROP TABLE FC_MonthTotal"},
        {"dropMySql", db::dropTableSql(Engine::MySql, "FC_MonthTotal"), "DROP TABLE IF EXISTS FC_MonthTotal"},
        {"mySqlCreate", db::createTableSql(Engine::MySql, *db::tableDef("FC_WordMode")),
         "CREATE TABLE IF NOT EXISTS FC_WordMode (\nWM_AutoId int NOT NULL AUTO_INCREMENT,\nWM_Code int NULL,\n"
         "WM_Name varchar(50) NULL,\nWM_Default int NULL,\nPRIMARY KEY (WM_AutoId))"},
        {"embeddedCreate", db::createTableSql(Engine::Embedded, *db::tableDef("FC_SysData")),
         "CREATE TABLE FC_SysData (\nSD_AutoId INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
         "SD_Name VARCHAR(50) COLLATE NOCASE,\nSD_Num INT,\nSD_DataInfo VARCHAR(50) COLLATE NOCASE)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.got.toStdString(), r.want.toStdString());
    }
    EXPECT_EQ(db::topSchemaVersion(Engine::SqlServer), 185);
    EXPECT_EQ(db::topSchemaVersion(Engine::Embedded), 185);
    // MySQL ends 20 lower because the same changes carry other numbers there: the WI_IsPower
    // column is step 166 on SQL Server and 146 on MySQL, the TV_LinkedDev retype 182 and 162.
    EXPECT_EQ(db::topSchemaVersion(Engine::MySql), 165);
}

// Statements of some steps, as each engine runs them.
std::vector<std::string> stepSql(db::Engine e, bool second, int step, int block = 0) {
    // Collects the statements of one step in the order they run, without a database. second picks
    // the counter, and block 0 means all blocks of the step, so block numbers have to start at 1.
    std::vector<std::string> out;
    for (const auto& s : db::chainStatements(e, second))
        if (s.step == step && (block == 0 || s.block == block)) out.push_back(s.sql.toStdString());
    return out;
}

// Most checks compare a step's whole list, so an added, missing or reordered statement fails as
// well as a changed one. An empty list means that the engine has nothing to run at that number.
TEST(SchemaText, UpgradeStepsPerEngine) {
    using db::Engine;
    using V = std::vector<std::string>;
    // SQL Server: step 122 in one block, no drop at 134, nothing at 141,
    // SetTime first at 142, the site steps numbered from 166.
    EXPECT_EQ(stepSql(Engine::SqlServer, false, 122, 1),
              (V{"ALTER TABLE [FC_CheckWork] ADD [CW_Check] bit NULL",
                 "ALTER TABLE [FC_CheckWork] ADD [CW_IsEnableStr] nvarchar(50) NULL",
                 "ALTER TABLE [FC_CheckWork] ADD [CW_ModeStr] nvarchar(50) NULL"}));
    EXPECT_TRUE(stepSql(Engine::SqlServer, false, 122, 2).empty());
    const V month = stepSql(Engine::SqlServer, false, 134);
    ASSERT_EQ(month.size(), 1u);
    // rfind with position 0 tries the start of the text alone, so this is a starts-with check; the
    // 150 column lines are left out.
    EXPECT_EQ(month[0].rfind("CREATE TABLE [FC_MonthTotal] (", 0), 0u);
    EXPECT_TRUE(stepSql(Engine::SqlServer, false, 141).empty());
    EXPECT_EQ(stepSql(Engine::SqlServer, false, 142),
              (V{"ALTER TABLE [FC_Visitor_Set] ADD [VisS_SetTimeLen] nvarchar(200) NULL",
                 "ALTER TABLE [FC_Visitor_Set] ADD [VisS_SetTimeMode] nvarchar(200) NULL",
                 "ALTER TABLE [FC_Visitor] ADD [VisS_SetTime] nvarchar(50) NULL",
                 "ALTER TABLE [FC_Visitor] ADD [VisS_SetTimeLen] nvarchar(200) NULL",
                 "ALTER TABLE [FC_Visitor] ADD [VisS_SetTimeMode] nvarchar(200) NULL"}));
    EXPECT_EQ(stepSql(Engine::SqlServer, false, 107),
              (V{"ALTER TABLE [FC_CheckWork] ALTER COLUMN [CW_CountHour] float NULL",
                 "ALTER TABLE [FC_CheckWork] ALTER COLUMN [CW_CountDay] float NULL"}));
    EXPECT_EQ(stepSql(Engine::SqlServer, false, 166), (V{"ALTER TABLE [FC_WorkerInfo] ADD [WI_IsPower] int NULL"}));
    const V s169 = stepSql(Engine::SqlServer, false, 169);
    ASSERT_EQ(s169.size(), 3u);
    EXPECT_EQ(s169[0], "ALTER TABLE [FC_ProjectInfo] ADD [PI_SendFlag] int NULL");
    EXPECT_EQ(s169[2].rfind("CREATE TABLE [FC_TvBulletinBoardModelInfo] (", 0), 0u);
    // A set sorts the step numbers and drops repeats, so begin and rbegin are the lowest and
    // highest step with a statement. Gaps such as 130 and 146 are allowed.
    std::set<int> steps;
    for (const auto& s : db::chainStatements(Engine::SqlServer, false)) steps.insert(s.step);
    EXPECT_EQ(steps.count(130), 0u);
    EXPECT_EQ(steps.count(146), 0u);
    EXPECT_EQ(*steps.begin(), 102);
    EXPECT_EQ(*steps.rbegin(), 185);
    EXPECT_EQ(stepSql(Engine::SqlServer, false, 182),
              (V{"ALTER TABLE [FC_TvBulletinBoardModelInfo] ALTER COLUMN [TV_LinkedDev] nvarchar(4000) NULL"}));
    EXPECT_EQ(stepSql(Engine::MySql, false, 162),
              (V{"ALTER TABLE FC_TvBulletinBoardModelInfo MODIFY COLUMN TV_LinkedDev varchar(4000) NULL"}));
    // The second counter's statements.
    EXPECT_EQ(stepSql(Engine::SqlServer, true, 201), (V{"ALTER TABLE [FC_InOut] ADD [IO_Temperature] float NULL"}));
    // The default belongs to the statement: the embedded test that inserts into FC_InOut without
    // naming Dev_AutoId expects to read 0.
    EXPECT_EQ(stepSql(Engine::SqlServer, true, 202), (V{"ALTER TABLE [FC_InOut] ADD [Dev_AutoId] int NULL DEFAULT 0"}));
    EXPECT_TRUE(stepSql(Engine::SqlServer, true, 204).empty());
    EXPECT_EQ(stepSql(Engine::SqlServer, true, 205),
              (V{"ALTER TABLE [FC_PowerMode] ALTER COLUMN [PM_Start_time] nvarchar(50) NULL",
                 "ALTER TABLE [FC_PowerMode] ALTER COLUMN [PM_Expire_time] nvarchar(50) NULL"}));
    // These columns are varchar, not the nvarchar that a text column gets in steps such as 205.
    // The difference is part of the expected text.
    EXPECT_EQ(stepSql(Engine::SqlServer, true, 208),
              (V{"ALTER TABLE [FC_TvBulletinBoardModelInfo] ADD [TV_DeviceID] varchar(50) NULL",
                 "ALTER TABLE [FC_TvBulletinBoardModelInfo] ADD [TV_State] int NULL DEFAULT 0"}));
    EXPECT_EQ(stepSql(Engine::SqlServer, true, 209, 2), (V{"ALTER TABLE [FC_WorkerInfo] ADD [WI_OutState] varchar(50) NULL"}));

    // MySQL: its own numbers after 145, 122 in two blocks, the drop at 134.
    EXPECT_EQ(stepSql(Engine::MySql, false, 122, 2),
              (V{"ALTER TABLE FC_CheckWork ADD CW_IsEnableStr varchar(50) NULL",
                 "ALTER TABLE FC_CheckWork ADD CW_ModeStr varchar(50) NULL"}));
    // The drop has to come first, or the CREATE TABLE IF NOT EXISTS after it would keep the old
    // table. SQL Server's list for this step has the creation alone.
    EXPECT_EQ(stepSql(Engine::MySql, false, 134).front(), "DROP TABLE IF EXISTS FC_MonthTotal");
    EXPECT_TRUE(stepSql(Engine::MySql, false, 141).empty());
    EXPECT_EQ(stepSql(Engine::MySql, false, 146), (V{"ALTER TABLE FC_WorkerInfo ADD WI_IsPower int NULL"}));
    EXPECT_EQ(stepSql(Engine::MySql, false, 149).size(), 1u);
    // 169 lies above MySQL's top version of 165, so nothing may be listed there.
    EXPECT_TRUE(stepSql(Engine::MySql, false, 169).empty());
    EXPECT_EQ(stepSql(Engine::MySql, true, 204),
              (V{"ALTER TABLE FC_person MODIFY COLUMN Per_JudgeDatetime varchar(50) NULL"}));
    EXPECT_EQ(stepSql(Engine::MySql, true, 201), (V{"ALTER TABLE FC_InOut ADD IO_Temperature double(18,2) NULL"}));
    // The embedded engine rebuilds where Access altered a column's type.
    EXPECT_EQ(stepSql(Engine::Embedded, false, 141),
              (V{"rebuild FC_OpLog with Log_txt VARCHAR(200) COLLATE NOCASE",
                 "rebuild FC_OpLog with Log_Note VARCHAR(200) COLLATE NOCASE"}));
    // The embedded drop has no IF EXISTS, unlike the MySQL one, so the table has to be there when
    // this statement runs.
    EXPECT_EQ(stepSql(Engine::Embedded, false, 134).front(), "DROP TABLE FC_MonthTotal");
}

TEST(SchemaText, MySqlQuotingKeepsValuesInsideTheirLiterals) {
    struct Row {
        const char* name;
        QString got, want;
    };
    // The flag says whether the server treats a backslash as an escape character. If it does, both
    // the backslash and the quote are doubled: a\'b with just the quote doubled would read as an
    // escaped quote followed by the end of the literal. If it does not, doubling the backslash
    // would change the value, so it stays single. Identifiers double their backtick.
    const Row rows[] = {
        {"plain", db::mySqlStringLiteral("abc", true), "'abc'"},
        {"quote", db::mySqlStringLiteral("a'b", true), "'a''b'"},
        {"backslashQuote", db::mySqlStringLiteral("a\\'; DROP USER x; --", true), "'a\\\\''; DROP USER x; --'"},
        {"noBackslashMode", db::mySqlStringLiteral("a\\'b", false), "'a\\''b'"},
        {"identifier", db::mySqlIdentifier("Dravik`; DROP DATABASE x; --"), "`Dravik``; DROP DATABASE x; --`"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.got.toStdString(), r.want.toStdString());
    }
}

TEST(SchemaSqlServer, CreationWhereNothingListensFailsQuickly) {
    db::Connection c("mssql-create");
    db::CreateDatabaseArgs a;
    a.kind = "MsSql";
    const testkit::RefusingPort closed;
    // The port travels inside the server text after a comma, the form that the SQL Server kind
    // takes.
    a.server = "127.0.0.1," + QString::number(closed.port());
    a.user = "sa";
    a.password = "x";
    QElapsedTimer t;
    t.start();
    const auto o = db::CreateDatabase(c, a);
    EXPECT_FALSE(o.ok);
    EXPECT_FALSE(o.databaseExisted);
    EXPECT_FALSE(o.error.isEmpty());
    EXPECT_LT(t.elapsed(), 10000);
    // A failed creation must leave the caller's connection closed, not half set up.
    EXPECT_FALSE(c.isOpen());
}

// ---------------------------------------------------------------------------
// MariaDB

class MySqlSchema : public ::testing::Test {
protected:
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        m = testkit::mariadb();
        // spec() and args() read through m, so an absent server has to stop here. After a fatal
        // failure in SetUp GoogleTest skips the test body but still calls TearDown, which then
        // finds both lists empty.
        ASSERT_TRUE(m) << "MariaDB fixture is not running";
        ASSERT_TRUE(admin.open(spec("", QString::fromStdString(m->user), QString::fromStdString(m->password))))
            << admin.lastError().toStdString();
    }
    // Cleans up by the names that args() noted, whether or not the test got as far as creating
    // them; hence IF EXISTS. The administrator's connection does it, because the test's own
    // account may be missing or limited.
    void TearDown() override {
        for (const auto& d : databases)
            if (!d.isEmpty()) admin.exec("DROP DATABASE IF EXISTS " + db::mySqlIdentifier(d));
        // Names hold quotes and backslashes on purpose, so they go through the same quoting as in
        // the program. The true assumes a server where the backslash escapes.
        for (const auto& u : users)
            if (!u.isEmpty()) admin.exec("DROP USER IF EXISTS " + db::mySqlStringLiteral(u, true) + "@'%'");
    }
    db::ConnectionSpec spec(const QString& database, const QString& user, const QString& password) const {
        db::ConnectionSpec s;
        s.engine = db::Engine::MySql;
        // A numeric address makes the client use TCP and the port below. With "localhost" the
        // MySQL client library on Unix would choose a socket and ignore the port.
        s.host = "127.0.0.1";
        s.port = m->port;
        s.database = database;
        s.user = user;
        s.password = password;
        s.connectTimeoutSec = 3;
        return s;
    }
    db::CreateDatabaseArgs args(const QString& database, const QString& user, const QString& password) {
        // Noted before anything is created, so a creation that fails halfway is cleaned up as
        // well. Calling args() twice with one name is harmless, as the second drop finds nothing.
        databases.push_back(database);
        users.push_back(user);
        db::CreateDatabaseArgs a;
        a.kind = "MySql";
        a.server = "127.0.0.1";
        a.port = QString::number(m->port);
        a.database = database;
        a.user = user;
        a.password = password;
        a.administrator = QString::fromStdString(m->user);
        a.administratorPassword = QString::fromStdString(m->password);
        return a;
    }
    // A new database at the top version on `c`.
    void createCurrent(db::Connection& c, const db::CreateDatabaseArgs& a) {
        const auto o = db::CreateDatabase(c, a);
        ASSERT_TRUE(o.ok) << o.error.toStdString();
        // The main chain runs first because the second one alters tables that it creates, for
        // example FC_TvBulletinBoardModelInfo in step 208.
        ASSERT_TRUE(db::UpgradeSchema(c).ok);
        ASSERT_TRUE(db::UpgradeSchema2(c).ok);
    }
    testkit::TempProgramFolder pf;
    std::optional<testkit::MariaDbServer> m;
    db::Connection admin{"schema-admin"};
    std::vector<QString> databases, users;
};

TEST_F(MySqlSchema, NewDatabaseWithQuotedNamesReachesTheCurrentSchema) {
    // The names carry the characters that need quoting in identifiers and literals: a backtick, a
    // quote and a backslash. The percent sign at the end is a wildcard in grants and is used
    // further down. The process id keeps the account apart from other runs.
    const QString name = QString::fromStdString(testkit::uniqueDatabaseName()) + "-a`b%";
    const QString user = "vq'u\\" + QString::number(QCoreApplication::applicationPid());
    const QString password = "p'w\\d; --";
    db::Connection c("my-new");
    createCurrent(c, args(name, user, password));
    EXPECT_EQ(db::currentEngine(), db::Engine::MySql);
    // Creation starts with the administrator's login but must leave the connection on the new
    // account, so the upgrades above already ran with that account's rights.
    EXPECT_EQ(c.spec().user, user);
    EXPECT_EQ(text(c, "SELECT DATABASE() AS d", "d"), name);
    expectCurrentSchema(c);
    EXPECT_EQ(text(c, "SELECT @@character_set_database AS cs", "cs"), "gbk");
    // A new MySQL database gets the working name straight away, whereas the embedded template
    // starts with "默认权限" and is renamed later by EnsureDefaultPowerModes.
    EXPECT_EQ(text(c, "SELECT PM_Name FROM FC_PowerMode", "PM_Name"), "全天候通行");
    EXPECT_EQ(text(c, "SELECT PM_PassNum FROM FC_PowerMode", "PM_PassNum"), "0");
    // Same tables and columns as the embedded engine's new database.
    {
        db::Connection e("my-vs-embedded");
        ASSERT_TRUE(db::ensureEmbeddedTemplate(QString::fromStdString(pf.str())));
        db::ConnectionSpec s;
        s.file = db::embeddedTemplateFile(QString::fromStdString(pf.str()));
        ASSERT_TRUE(e.open(s));
        // Types are left out because the engines spell them differently, such as double(18,2) and
        // float. Table names, column names and column order must agree.
        EXPECT_EQ(snapshot(c, false), snapshot(e, false));
    }
    // isnumeric
    struct Row {
        const char* v;
        int want;
    };
    for (const Row r : {Row{"", 0}, Row{"12", 1}, Row{"-3.5", 1}, Row{"1e-2", 1}, Row{"abc", 0}, Row{"1x5", 0},
                        Row{"1.", 0}, Row{"--1", 0}}) {
        SCOPED_TRACE(r.v);
        db::Query q(c);
        // MySQL has no built-in function of this name, so database creation must have installed
        // it. Shared samples such as "1." and "--1" give the same answers as on SQLite.
        q.setSql("SELECT isnumeric(:v) AS n");
        q.bind("v", QString(r.v));
        ASSERT_TRUE(q.open()) << q.lastError().toStdString();
        EXPECT_EQ(q.fieldInt("n"), r.want);
    }
    // Chinese text round-trips through the gbk database.
    exec(c, "INSERT INTO FC_device (Dev_IP, Dev_State) VALUES ('10.0.0.1', '离线')");
    EXPECT_EQ(text(c, "SELECT Dev_State FROM FC_device", "Dev_State"), "离线");
    // Key 1 goes to the first device, so neither creation nor the upgrades used up a key in this
    // table.
    EXPECT_EQ(count(c, "SELECT Dev_AutoId AS n FROM FC_device"), 1);

    // Upgrading again changes nothing.
    const Snapshot before = snapshot(c);
    EXPECT_TRUE(db::UpgradeSchema(c).ok);
    EXPECT_TRUE(db::UpgradeSchema2(c).ok);
    EXPECT_EQ(snapshot(c), before);
    EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_WordMode"), 38);

    // A second initialisation: the account gets the new password, the rows
    // stay, the operator's templates too.
    exec(c, "INSERT INTO FC_PowerMode (PM_Name) VALUES ('夜班')");
    // Same database and account, new password. Creation must accept what already exists and change
    // just the account's password.
    const auto again = db::CreateDatabase(c, args(name, user, "new'pass"));
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_device"), 1);
    // The default template and '夜班' make two. A repeated default insert would give three, and a
    // recreated table one.
    EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_PowerMode"), 2);
    EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_PowerMode WHERE PM_Name = '夜班'"), 1);
    // The function has to survive the second run, or be put back by it.
    EXPECT_EQ(count(c, "SELECT isnumeric('7') AS n"), 1);
    // The grant covers this database only, not the names its '%' would match.
    const QString other = name.chopped(1) + "_other";
    databases.push_back(other);
    exec(admin, "CREATE DATABASE " + db::mySqlIdentifier(other));
    db::Connection sibling("my-sibling");
    EXPECT_FALSE(sibling.open(spec(other, user, "new'pass")));
    db::Connection old("my-oldpass");
    // The old password has to be refused and the new one accepted, which shows that the account
    // was changed and not just left in place.
    EXPECT_FALSE(old.open(spec(name, user, password)));
    EXPECT_TRUE(old.open(spec(name, user, "new'pass"))) << old.lastError().toStdString();
}

TEST_F(MySqlSchema, OlderDatabaseReachesTheSameSchemaAsANewOne) {
    const QString base = QString::fromStdString(testkit::uniqueDatabaseName());
    db::Connection fresh("my-fresh");
    // The suffixes n and o keep the two databases and their accounts apart while sharing one
    // unique base name.
    createCurrent(fresh, args(base + "n", base + "n", "pw"));
    const Snapshot want = snapshot(fresh);

    db::Connection c("my-old");
    const auto o = db::CreateDatabase(c, args(base + "o", base + "o", "pw"));
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    ASSERT_TRUE(db::UpgradeSchema(c, 125).ok);
    exec(c, "INSERT INTO FC_CheckWork (CW_Name, CW_CountHour) VALUES ('早班', 8)");
    // Stops just before step 204, which changes a column's type on MySQL alone, so that the final
    // run still has it to do.
    ASSERT_TRUE(db::UpgradeSchema2(c, 203).ok);
    const auto a = db::UpgradeSchema(c);
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_EQ(a.fromVersion, 125);
    // 165 is the top version on MySQL. The embedded engine and SQL Server go up to 185 with their
    // own numbering.
    EXPECT_EQ(a.version, 165);
    const auto b = db::UpgradeSchema2(c);
    ASSERT_TRUE(b.ok) << b.error.toStdString();
    EXPECT_EQ(b.fromVersion, 203);
    // Types are included here, since both databases are on one engine. The retypes in the later
    // steps must therefore have reached the old database as well.
    EXPECT_EQ(snapshot(c), want);
    EXPECT_EQ(count(c, "SELECT COUNT(*) AS n FROM FC_CheckWork"), 1);
}

TEST_F(MySqlSchema, RefusedAdministratorOrEmptyNamesFail) {
    db::Connection c("my-refused");
    const QString user = QString::fromStdString(testkit::uniqueDatabaseName());
    auto a = args(user, user, "pw");
    // Changes this copy of the arguments alone; the fixture's own login stays valid for TearDown.
    a.administratorPassword += "wrong";
    auto o = db::CreateDatabase(c, a);
    EXPECT_FALSE(o.ok);
    // The server's own message has to reach the caller, so that a wrong login can be told from a
    // server that does not answer.
    EXPECT_TRUE(o.error.contains("denied", Qt::CaseInsensitive)) << o.error.toStdString();
    a = args("", user, "pw");
    EXPECT_FALSE(db::CreateDatabase(c, a).ok);
    a = args(QString::fromStdString(testkit::uniqueDatabaseName()), "", "pw");
    EXPECT_FALSE(db::CreateDatabase(c, a).ok);
}

}  // namespace
