// Database creation, the version row and its two upgrade chains, the default
// rows and the embedded template file.
#include "db/schema_internal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>
#include <atomic>

#include "base/log.h"
#include "db/transaction.h"

namespace db {
namespace {

// ---------------------------------------------------------------------------
// Upgrade steps as data: each step is a list of blocks, each block a list of
// changes run in order until the first failure.

enum class Op { Create, Drop, DropBaseForm, Add, ChangeType, Index, WorkTypes };

// One bit per engine, so that a change can name several: kEmb | kMy is 5 and leaves out SQL
// Server.
constexpr unsigned kEmb = 1, kMss = 2, kMy = 4, kAll = kEmb | kMss | kMy;

unsigned engineBit(Engine e) {
    switch (e) {
    case Engine::Embedded: return kEmb;
    case Engine::SqlServer: return kMss;
    case Engine::MySql: return kMy;
    }
    // No bit set, so an engine outside the enum matches no change.
    return 0;
}

// One schema change as plain data. Which fields count depends on op: runChange() carries it out
// and changeText() puts it into words, so a new Op needs a case in both.
struct Change {
    Change(Op o, QString t = {}, ColumnDef c = {}, unsigned e = kAll)
        : op(o), table(std::move(t)), col(std::move(c)), engines(e) {}
    Op op;
    QString table;
    ColumnDef col;             // Add, ChangeType; DropBaseForm: the column the new form has
    unsigned engines = kAll;
    QString indexName;         // Index
    QStringList indexColumns;  // Index
};
using Block = std::vector<Change>;

// One numbered step of a chain. A failing change ends its own block only; the remaining blocks
// still run, but the step as a whole counts as failed. Changes that need an earlier one therefore
// belong in the same block.
struct Step {
    Step(int n, int m, std::vector<Block> b, int a = 0)
        : number(n), mySqlNumber(m), blocks(std::move(b)), advanceTo(a) {}
    int number;       // Embedded and SQL Server chain; 0 = not in it
    int mySqlNumber;  // MySQL chain; 0 = not in it
    std::vector<Block> blocks;
    int advanceTo = 0;  // version after the step; 0 = its number
};

// Short forms for the step lists below. The mask e limits a change to some engines; left out, it
// applies to all three.
Change create(const char* t, unsigned e = kAll) { return {Op::Create, t, {}, e}; }
Change drop(const char* t, unsigned e = kAll) { return {Op::Drop, t, {}, e}; }
Change add(const char* t, ColumnDef c, unsigned e = kAll) { return {Op::Add, t, std::move(c), e}; }
Change retype(const char* t, ColumnDef c, unsigned e = kAll) { return {Op::ChangeType, t, std::move(c), e}; }
ColumnDef col(const char* n, ColumnKind k, int w = 0) { return {n, k, w}; }
// Works on its own copy of the column, so one definition can be used with and without the default.
ColumnDef withDefault(ColumnDef c, const char* d) {
    c.defaultValue = d;
    return c;
}
ColumnDef withSqlServer(ColumnDef c, const char* t) {
    c.sqlServerType = t;
    return c;
}
Change addIndex(const char* t, QStringList cols) {
    Change c{Op::Index, t};
    // The name comes from the table and the columns in order, such as
    // IX_FC_InOut_IO_PersonId_IO_InOutTime. indexExists() searches by this name, so another way of
    // forming it would no longer find existing indexes. It is built before cols is moved away.
    c.indexName = QString("IX_") + t + "_" + cols.join("_");
    c.indexColumns = std::move(cols);
    return c;
}

using K = ColumnKind;

// One block per change.
std::vector<Block> each(std::vector<Change> changes) {
    // With a block for each change, one failure does not keep the others from being tried.
    std::vector<Block> b;
    for (auto& c : changes) b.push_back({std::move(c)});
    return b;
}

// The numbers must rise in both columns (zeros aside), because runChain() stops at the first
// number above its limit. A database past a step never runs it again, so an edit to an old step
// reaches only databases still below it; a change for all needs a new step at the end.
std::vector<Step> mainSteps() {
    const char* CW = "FC_CheckWork";
    const char* WR = "FC_WorkRecord";
    const char* SS = "FC_SupplementarySign";
    std::vector<Step> s;
    // The base creation makes this table in an older form, which is dropped if it lacks
    // CW_IsEnable and then made anew. The first block has to come before the create, or the create
    // would meet the old table and count as done.
    s.push_back({102, 102, {{{Op::DropBaseForm, CW, col("CW_IsEnable", K::Int)}}, {create(CW)}, {create("FC_Cycle")}}});
    s.push_back({103, 103, {{create("FC_WorkTime")}, {add("FC_OrganizationalStructure", col("OS_IsWork", K::Int))}}});
    s.push_back({104, 104, {{add(CW, col("CW_Abbreviation", K::Str, 50))}, {add("FC_Cycle", col("CY_Abbreviation", K::Str, 50))}}});
    s.push_back({105, 105, {{add("FC_person", col("Per_IsCW", K::Int))}}});
    s.push_back({106, 106, {{add(CW, col("CW_IsWork", K::Int))}, {create(WR)}}});
    // On the embedded engine each of these two changes rebuilds the whole table, see
    // changeColumnType().
    s.push_back({107, 107, {{retype(CW, col("CW_CountHour", K::Real))}, {retype(CW, col("CW_CountDay", K::Real))}}});
    s.push_back({108, 108, each({add(CW, col("CW_HourNum1", K::Real)), add(CW, col("CW_DayNum1", K::Real)),
                                 add(CW, col("CW_HourNum2", K::Real)), add(CW, col("CW_DayNum2", K::Real)),
                                 add(CW, col("CW_HourNum3", K::Real)), add(CW, col("CW_DayNum3", K::Real)),
                                 add(WR, col("WR_WorkHour1", K::Real)), add(WR, col("WR_WorkHour2", K::Real)),
                                 add(WR, col("WR_WorkHour3", K::Real))})});
    s.push_back({109, 109, {{add(WR, col("Per_AutoID", K::Int))}}});
    {
        Block b;
        // Gives twelve columns: WR_UOK1, WR_UNum1, WR_DOK1 and WR_DNum1, then the same four with 2
        // and with 3. They share one block, so the first failure skips those after it.
        for (int p = 1; p <= 3; ++p)
            for (const char* n : {"WR_UOK", "WR_UNum", "WR_DOK", "WR_DNum"})
                b.push_back(add(WR, {QString("%1%2").arg(n).arg(p), K::Int}));
        s.push_back({110, 110, {b}});
    }
    s.push_back({111, 111, {{add(WR, col("WR_Workday1", K::Real)), add(WR, col("WR_Workday2", K::Real)),
                             add(WR, col("WR_Workday3", K::Real))}}});
    s.push_back({112, 112, {{add(CW, col("CW_RestNum", K::Real)), add(CW, col("CW_Worktype", K::Int))}}});
    s.push_back({113, 113, {{add(WR, col("WR_IsWorkDay", K::Real))}}});
    s.push_back({114, 114, {{add(WR, col("WR_NoWorkHour", K::Real))}}});
    s.push_back({115, 115, {{add(WR, col("WR_WorkName", K::Str, 50)), add("FC_WorkTime", col("WT_IsMark", K::Int)),
                             add("FC_WorkTime", col("WT_PerAuToID", K::Int)), add("FC_WorkTime", col("WT_TypeNum", K::Int))}}});
    s.push_back({116, 116, {{create("FC_WorkRecordTotal")}}});
    s.push_back({117, 117, {{add(WR, col("WR_CheckType", K::Str, 50)), add(WR, col("WR_CheckNote", K::Str, 200)),
                             add(WR, col("WR_Select", K::Flag))}}});
    s.push_back({118, 118, {{add(WR, col("WR_CheckTypeNum", K::Int))}}});
    s.push_back({119, 119, {{create("FC_DepartmentWorkRecord")}, {create("FC_DepartmentWorkRecordTotal")}}});
    s.push_back({120, 120, {{add("FC_person", col("Per_IsSchool", K::Int))}, {create("FC_Enterprise")}}});
    s.push_back({121, 121, {{add("FC_Enterprise", col("ET_Check", K::Flag))}}});
    // SQL Server adds the three columns in one block.
    s.push_back({122, 122, {{add(CW, col("CW_Check", K::Flag)), add(CW, col("CW_IsEnableStr", K::Str, 50), kMss),
                             add(CW, col("CW_ModeStr", K::Str, 50), kMss)},
                            {add(CW, col("CW_IsEnableStr", K::Str, 50), kEmb | kMy),
                             add(CW, col("CW_ModeStr", K::Str, 50), kEmb | kMy)}}});
    s.push_back({123, 123, {{add("FC_OrganizationalStructure", col("OS_Check", K::Flag))},
                            {add("FC_OrganizationalStructure", col("OS_LastCWData", K::Str, 50))}}});
    s.push_back({124, 124, {{add("FC_WorkTime", col("WT_IsFirstTime", K::Int))}}});
    s.push_back({125, 125, {{add("FC_person", col("Per_EndTime", K::Str, 100))}}});
    s.push_back({126, 126, {{create(SS)}}});
    s.push_back({127, 127, {{add(SS, col("SS_DatetimeInt", K::Int))}}});
    s.push_back({128, 128, each({add(SS, col("SS_IsSignInt", K::Int)), add(SS, col("SS_CWname", K::Str, 50)),
                                 add(SS, col("SS_CWTime", K::Str, 50)), add(SS, col("SS_IsSign", K::Str, 50))})});
    s.push_back({129, 129, {{add("FC_WorkRecordTotal", col("WRT_Check", K::Flag))}}});
    s.push_back({131, 131, {{add("FC_DepartmentWorkRecord", col("DWR_AverageDay", K::Real)),
                             add("FC_DepartmentWorkRecord", col("DWR_AverageHour", K::Real))}}});
    s.push_back({132, 132, {{add(SS, col("SS_Num", K::Int))}}});
    s.push_back({133, 133, {{add(WR, col("WR_IsHolidayDay", K::Int))}}});
    // On the embedded engine and MySQL the table is dropped with its rows and made anew. On SQL
    // Server only the create applies; if the table exists already it counts as done and stays as
    // it is.
    s.push_back({134, 134, {{drop("FC_MonthTotal", kEmb | kMy)}, {create("FC_MonthTotal")}}});
    s.push_back({140, 140, {{create("FC_Visitor"), create("FC_Visitor_Record"), create("FC_Visitor_Set")}}});
    // Number 0 keeps this out of the MySQL chain. On SQL Server the step has no change to run and
    // only moves the version on to 141.
    s.push_back({141, 0, {{retype("FC_OpLog", col("Log_txt", K::Str, 200), kEmb),
                           retype("FC_OpLog", col("Log_Note", K::Str, 200), kEmb)}}});
    {
        const char* V = "FC_Visitor";
        const ColumnDef len = col("VisS_SetTimeLen", K::Str, 200), mode = col("VisS_SetTimeMode", K::Str, 200),
                        time = col("VisS_SetTime", K::Str, 50);
        // VisS_SetTime of FC_Visitor is listed twice with separate masks, so SQL Server adds it
        // before the other two columns and the other engines after them. Each engine runs exactly
        // one of the two entries.
        s.push_back({142, 142, {{add("FC_Visitor_Set", len), add("FC_Visitor_Set", mode), add(V, time, kMss),
                                 add(V, len), add(V, mode), add(V, time, kEmb | kMy)}}});
    }
    s.push_back({143, 143, each({add(CW, col("CW_IsInCard1", K::Int)), add(CW, col("CW_IsInCard2", K::Int)),
                                 add(CW, col("CW_IsInCard3", K::Int)), add(CW, col("CW_IsOutCard1", K::Int)),
                                 add(CW, col("CW_IsOutCard2", K::Int)), add(CW, col("CW_IsOutCard3", K::Int))})});
    s.push_back({144, 144, {{add("FC_Visitor", col("Vis_CreateTimeInt", K::Int))}}});
    s.push_back({145, 145, each({create("FC_ProjectInfo"), create("FC_ParticipatingUnits"), create("FC_TeamInfo"),
                                 create("FC_WorkerInfo"), create("FC_WordMode")})});
    // From here on the two numberings part: step 166 of the other engines is 146 on MySQL. Stored
    // versions of different engines can therefore not be compared.
    s.push_back({166, 146, {{add("FC_WorkerInfo", col("WI_IsPower", K::Int))}}});
    s.push_back({167, 147, {{add("FC_TeamInfo", col("TI_IsWork", K::Int))}, {add("FC_TeamInfo", col("TI_LastCWData", K::Str, 50))}}});
    s.push_back({168, 148, {{add("FC_WorkerInfo", col("WI_ISCW", K::Int))}, {add("FC_WorkerInfo", col("WI_EndTime", K::Str, 50))}}});
    s.push_back({169, 0, {{add("FC_ProjectInfo", col("PI_SendFlag", K::Int))},
                          {add("FC_ProjectInfo", col("PI_ProjectCoordinate", K::Str, 50))},
                          {create("FC_TvBulletinBoardModelInfo")}}});
    // The MySQL counterpart of the table creation in step 169, without that step's two
    // FC_ProjectInfo columns.
    s.push_back({0, 149, {{create("FC_TvBulletinBoardModelInfo")}}});
    // Indexes for the queries of the record, person, device, permission and
    // attendance pages.
    s.push_back({170, 150, each({addIndex("FC_InOut", {"IO_InOutTime"}), addIndex("FC_InOut", {"IO_PersonId", "IO_InOutTime"}),
                                 addIndex("FC_person", {"Per_PersonId"}), addIndex("FC_device", {"Dev_IP"}),
                                 addIndex("FC_Power", {"Dev_AutoId"}), addIndex("FC_Power", {"Per_AutoId"}),
                                 addIndex(WR, {"WR_Time"}), addIndex(WR, {"WR_PersonID", "WR_Time"}),
                                 addIndex("FC_WorkTime", {"WT_Time"}), addIndex("FC_DepartmentWorkRecord", {"DWR_Time"}),
                                 addIndex(SS, {"SS_DatetimeInt"})})});
    // Detail rows keyed by the person; indexes of the attendance engine's look-ups.
    s.push_back({171, 151, each({add(SS, col("SS_PerAutoID", K::Int)), addIndex(SS, {"SS_PerAutoID", "SS_CWTime"}),
                                 addIndex(WR, {"Per_AutoID", "WR_Time"}), addIndex(WR, {"WR_Address1", "WR_Time"}),
                                 addIndex("FC_WorkTime", {"WT_Name", "WT_Time"}),
                                 addIndex("FC_DepartmentWorkRecord", {"DWR_Name", "DWR_Time"}),
                                 addIndex("FC_person", {"Per_Address1"})})});
    // The person list pages by department and code; imports look codes up.
    s.push_back({172, 152, each({addIndex("FC_person", {"Per_Address1", "Per_PersonCode", "Per_AutoId"}),
                                 addIndex("FC_person", {"Per_PersonCode"})})});
    // A query of the download queue first clears the marks of FC_Power.
    s.push_back({173, 153, each({addIndex("FC_Power", {"Pow_Check"})})});
    // List orders of the attendance reports (key last) and their mark resets.
    s.push_back({174, 154, each({addIndex(WR, {"WR_Time", "WR_Address1", "WR_Pername", "WR_AutoId"}),
                                 addIndex(WR, {"WR_Select"}),
                                 addIndex("FC_DepartmentWorkRecord", {"DWR_Time", "DWR_Name", "DWR_AutoId"}),
                                 addIndex("FC_DepartmentWorkRecord", {"DWR_Select"})})});
    // The detail report counts the day range, less the rows without a name.
    s.push_back({175, 155, each({addIndex(WR, {"WR_Pername", "WR_Time"})})});
    // The worker, unit, team and enterprise lists: their orders (key last)
    // and mark resets; the look-ups of renames and delete guards by name.
    s.push_back({178, 158, each({addIndex("FC_WorkerInfo", {"WI_PName", "WI_TName", "WI_AutoId"}),
                                 addIndex("FC_WorkerInfo", {"WI_Select"}), addIndex("FC_WorkerInfo", {"WI_TName"}),
                                 addIndex("FC_ParticipatingUnits", {"PU_Select"}), addIndex("FC_TeamInfo", {"TI_Select"}),
                                 addIndex("FC_TeamInfo", {"PU_AutoId"}), addIndex("FC_Enterprise", {"ET_Address", "ET_Name"}),
                                 addIndex("FC_Enterprise", {"ET_Check"})})});
    // Workers looked up by ID number and name (the editor's duplicate check,
    // the import's match).
    s.push_back({181, 161, each({addIndex("FC_WorkerInfo", {"WI_IDNum", "WI_Name"})})});
    // A board's linked terminals: room for every terminal of a site.
    s.push_back({182, 162, {{retype("FC_TvBulletinBoardModelInfo", col("TV_LinkedDev", K::Str, 4000))}}});
    // The visitor list: its order (key last), the mark reset and the state
    // writes by visitor id.
    s.push_back({184, 164, each({addIndex("FC_Visitor", {"Vis_CreateTime", "Vis_AutoId"}),
                                 addIndex("FC_Visitor", {"Vis_Check"}), addIndex("FC_Visitor", {"Vis_PersonId"})})});
    // A flexible day's latest punch while it is too near the sign-in to sign out.
    s.push_back({185, 165, {{add(WR, col("WR_LastPunch", K::Str, 50))}}});
    return s;
}

// The second chain, counted in SD_DataMySQL and not in SD_DataInfo. Despite that column's name it
// runs on every engine, and its numbers are the same on all of them.
std::vector<Step> secondSteps() {
    const char* TV = "FC_TvBulletinBoardModelInfo";
    std::vector<Step> s;
    s.push_back({201, 201, {{add("FC_InOut", col("IO_Temperature", K::Real))}}});
    s.push_back({202, 202, {{add("FC_InOut", withDefault(col("Dev_AutoId", K::Int), "0"))}}});
    s.push_back({203, 203, {{add("FC_InOut", withDefault(col("IO_InOutType", K::Int), "0"))}}});
    // The other engines keep the column's base type.
    s.push_back({204, 204, {{retype("FC_person", col("Per_JudgeDatetime", K::Str, 50), kMy)}}});
    // This step leaves the counter at 206, not 205. A database at 206 skips it and goes on with
    // 207, and a run with lastStep 205 also ends at 206.
    s.push_back({205, 205, {{retype("FC_PowerMode", col("PM_Start_time", K::Str, 50)),
                             retype("FC_PowerMode", col("PM_Expire_time", K::Str, 50))}}, 206});
    s.push_back({207, 207, {{add("FC_Power", withDefault(col("Pow_ServerIsOK", K::Int), "0"))}}});
    s.push_back({208, 208, {{add(TV, withSqlServer(col("TV_DeviceID", K::Str, 50), "varchar(50) NULL")),
                             add(TV, withDefault(col("TV_State", K::Int), "0"))}}});
    s.push_back({209, 209, {{add("FC_WorkerInfo", withSqlServer(col("WI_InState", K::Str, 50), "varchar(50) NULL"))},
                            {add("FC_WorkerInfo", withSqlServer(col("WI_OutState", K::Str, 50), "varchar(50) NULL"))}}});
    // Inserts rows instead of changing a table, so it carries neither table nor column.
    s.push_back({210, 210, {{{Op::WorkTypes}}}});
    return s;
}

const std::vector<Step>& mainChain() {
    // Built on the first call and then shared; C++ makes this initialisation happen once even with
    // several threads.
    static const std::vector<Step> s = mainSteps();
    return s;
}
const std::vector<Step>& secondChain() {
    static const std::vector<Step> s = secondSteps();
    return s;
}

QString createIndexSql(Engine e, const Change& ch) {
    if (e == Engine::SqlServer) {
        QStringList cols;
        for (const auto& c : ch.indexColumns) cols << "[" + c + "]";
        return "CREATE INDEX [" + ch.indexName + "] ON [" + ch.table + "] (" + cols.join(", ") + ")";
    }
    // SQLite skips an index that exists by itself. MySQL and SQL Server report an error, which
    // runChange() settles by asking indexExists().
    return QString("CREATE INDEX ") + (e == Engine::Embedded ? "IF NOT EXISTS " : "") + ch.indexName + " ON " +
           ch.table + " (" + ch.indexColumns.join(", ") + ")";
}

// Shared by changeText(), which shows it as it is, and InsertDefaultWorkTypes(), which binds the
// three values.
const char* kWorkTypeInsert = "Insert into FC_WordMode(WM_Code,WM_Name,WM_Default) Values(:c,:n,:d)";

// The statement a change stands for on an engine.
QString changeText(Engine e, const Change& ch) {
    switch (ch.op) {
    case Op::Create: return createTableSql(e, *tableDef(ch.table));
    case Op::Drop:
    case Op::DropBaseForm: return dropTableSql(e, ch.table);
    case Op::Add: return addColumnSql(e, ch.table, ch.col);
    case Op::ChangeType:
        // This is a description and not SQL: the embedded engine changes a type through a series
        // of statements. The texts are for listing and must not be executed.
        if (e == Engine::Embedded) return "rebuild " + ch.table + " with " + ch.col.name + " " + columnTypeSql(e, ch.col);
        return changeColumnTypeSql(e, ch.table, ch.col);
    case Op::Index: return createIndexSql(e, ch);
    case Op::WorkTypes: return kWorkTypeInsert;
    }
    return {};
}

int stepNumber(Engine e, const Step& st) { return e == Engine::MySql ? st.mySqlNumber : st.number; }

// Runs one change. A change whose effect is already in place (the table or
// column exists, the table to drop is gone) counts as done.
bool runChange(Connection& c, const Change& ch, QString* err) {
    const Engine e = c.engine();
    // Leaves the driver's message and the first 200 characters of the statement in *err. That text
    // stays even when the existence test after it turns the failure into success, so callers must
    // go by the return value.
    auto exec = [&](const QString& sql) {
        if (c.exec(sql)) return true;
        *err = c.lastError() + " [" + sql.left(200) + "]";
        return false;
    };
    switch (ch.op) {
    case Op::Create: {
        const TableDef* t = tableDef(ch.table);
        if (!t) {
            *err = "no definition of " + ch.table;
            return false;
        }
        // In strict mode InnoDB refuses a table whose row may grow beyond its page limit; with the
        // mode off it creates it with a warning. The mode is switched off for this one statement.
        if (e == Engine::MySql && t->wideRow) {
            QString strict;
            {
                Query q(c);
                q.setSql("SELECT @@SESSION.innodb_strict_mode AS m");
                // Read first so that it can be put back. If the read fails, strict stays empty and
                // the mode is not restored below.
                if (q.open()) strict = q.fieldText("m");
            }
            c.exec("SET SESSION innodb_strict_mode=OFF");
            // The result is kept until the mode has been put back, so that happens after a failure
            // as well.
            const bool ok = exec(createTableSql(e, *t)) || tableExists(c, ch.table);
            if (!strict.isEmpty()) c.exec("SET SESSION innodb_strict_mode=" + QString(strict == "0" ? "OFF" : "ON"));
            return ok;
        }
        return exec(createTableSql(e, *t)) || tableExists(c, ch.table);
    }
    // The statement is tried first and the table looked up only if it fails, so the usual case
    // costs no extra query. Create, Add and Index work the same way.
    case Op::Drop: return exec(dropTableSql(e, ch.table)) || !tableExists(c, ch.table);
    case Op::DropBaseForm:
        // Replaces only the base creation's form; a table that already has
        // the new form keeps its rows.
        if (!tableExists(c, ch.table) || columnExists(c, ch.table, ch.col.name)) return true;
        return exec(dropTableSql(e, ch.table));
    case Op::Add: return exec(addColumnSql(e, ch.table, ch.col)) || columnExists(c, ch.table, ch.col.name);
    case Op::ChangeType:
        // SQLite's ALTER TABLE cannot change a column's type. Running this again on a column
        // already changed rebuilds the table once more with the same result.
        if (e == Engine::Embedded) return changeColumnType(c, ch.table, ch.col, err);
        return exec(changeColumnTypeSql(e, ch.table, ch.col));
    case Op::Index: return exec(createIndexSql(e, ch)) || indexExists(c, ch.table, ch.indexName);
    case Op::WorkTypes:
        // Adds only the rows that are missing, so repeating it after a partial failure makes no
        // duplicates.
        if (InsertDefaultWorkTypes(c)) return true;
        *err = "work types not inserted";
        return false;
    }
    return false;
}

// Runs the steps above `version` up to `lastStep`. Stops at the first step
// that fails; the outcome's version is the last step that ran through.
UpgradeOutcome runChain(Connection& c, const std::vector<Step>& steps, int version, int lastStep,
                        const QString& label) {
    UpgradeOutcome out;
    // Kept apart from the version reached, so the caller can see whether the chain moved on.
    out.fromVersion = version;
    const Engine e = c.engine();
    const unsigned bit = engineBit(e);
    for (const Step& st : steps) {
        const int n = stepNumber(e, st);
        if (n == 0) continue;
        // Correct only because the steps are in rising order. On MySQL with version 143 and
        // lastStep 146 the steps 144, 145 and 146 run, and 147 ends the loop.
        if (n > lastStep) break;
        if (version >= n) continue;
        QString firstError;
        for (const Block& b : st.blocks) {
            for (const Change& ch : b) {
                if (!(ch.engines & bit)) continue;
                QString err;
                if (!runChange(c, ch, &err)) {
                    // Only the first message is kept; later blocks may fail as a result of it.
                    if (firstError.isEmpty()) firstError = err;
                    break;  // the rest of this block is skipped
                }
            }
        }
        if (!firstError.isEmpty()) {
            app::WriteDbLog(QString("%1 step %2 failed: %3").arg(label).arg(n).arg(firstError));
            // The version stays below the failed step, so the next run repeats that whole step.
            // This is why runChange() accepts changes that are already in place.
            out.version = version;
            out.failedStep = n;
            out.error = firstError;
            return out;
        }
        // Held in memory only; the caller stores it after the chain has ended. A process stopped
        // midway starts again from the stored version and passes over the finished changes.
        version = st.advanceTo ? st.advanceTo : n;
    }
    out.ok = true;
    out.version = version;
    return out;
}

// For errors outside any step, such as an unreadable counter: it logs the message and fills an
// outcome in which the version has not moved.
UpgradeOutcome failure(const QString& label, const QString& error, int version = 0) {
    app::WriteDbLog(label + ": " + error);
    UpgradeOutcome o;
    o.fromVersion = o.version = version;
    o.error = error;
    return o;
}

// Counter text as stored: empty gives 1, otherwise a decimal number.
bool parseCounter(const QString& text, int* value) {
    // A blank counter is a database that has never been upgraded. " 120 " gives 120, while "12a"
    // returns false and the caller stops before it changes anything.
    if (text.trimmed().isEmpty()) {
        *value = 1;
        return true;
    }
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

bool writeCounter(Connection& c, const char* column, const QVariant& value, QString* err) {
    Query q(c);
    // A column name cannot be a bound parameter, so it is put into the text; callers pass fixed
    // names only.
    q.setSql(QString("UPDATE FC_SysData SET %1=:v WHERE SD_Num=1").arg(column));
    q.bind("v", value);
    if (q.execSql()) return true;
    *err = q.lastError();
    return false;
}

// Finds the stored version, runs the main chain from there and writes back the version reached.
// Both engine entry points use it; the engine of c decides which step numbers count.
UpgradeOutcome upgradeMain(Connection& c, int lastStep, const QString& label) {
    Query q(c);
    q.setSql("Select * from FC_SysData");
    // A failed read is taken to mean that the version table does not exist, and the table is then
    // created with its one row.
    if (!q.open()) {
        q.close();
        if (!c.exec(createTableSql(c.engine(), *tableDef("FC_SysData"))))
            return failure(label, "version table not created: " + c.lastError());
        q.setSql("Insert Into FC_SysData(SD_Name,SD_Num,SD_DataInfo) Values(:SD_Name,:SD_Num,:SD_DataInfo)");
        q.bind("SD_Name", QString("数据库版本"));
        q.bind("SD_Num", QString("1"));
        // MySQL gets an empty text, the other engines a NULL. Both read back as blank, so
        // parseCounter() starts at 1 in either case.
        q.bind("SD_DataInfo", c.engine() == Engine::MySql ? QVariant(QString("")) : QVariant(QMetaType::fromType<QString>()));
        if (!q.execSql()) return failure(label, "version row not inserted: " + q.lastError());
    }
    q.setSql("Select * from FC_SysData where SD_Num=1");
    if (!q.open()) return failure(label, "version row not read: " + q.lastError());
    const QString text = q.fieldText("SD_DataInfo");
    // The text is copied out first because close() clears the row. Closing before the chain starts
    // keeps an open read from standing in the way of the table changes.
    q.close();
    int version = 1;
    if (!parseCounter(text, &version)) return failure(label, "schema version is not a number: " + text);
    UpgradeOutcome out = runChain(c, mainChain(), version, lastStep, label);
    QString err;
    // Written after a failed chain too, so the steps that did run through are not repeated. If
    // this write fails, its message replaces that of the chain.
    if (!writeCounter(c, "SD_DataInfo", QString::number(out.version), &err)) {
        out.ok = false;
        out.error = "version not written: " + err;
        app::WriteDbLog(label + ": " + out.error);
    }
    return out;
}

const char* kPowerModeInsert =
    "Insert Into FC_PowerMode(PM_Name,PM_PassNum,PM_PassPeriod,PM_PassMonday,PM_PassTuesday,PM_PassWednesday,"
    "PM_PassThursday,PM_PassFriday,PM_PassSaturday,PM_PassSunday,PM_Start_time,PM_Expire_time) "
    "Values(:PM_Name,:PM_PassNum,:PM_PassPeriod,:PM_PassMonday,:PM_PassTuesday,:PM_PassWednesday,"
    ":PM_PassThursday,:PM_PassFriday,:PM_PassSaturday,:PM_PassSunday,:PM_Start_time,:PM_Expire_time)";

// Inserts one template whose seven weekday columns all get the same value. The other values are
// variants because callers pass them as text on MySQL and partly as numbers elsewhere.
bool insertPowerModeRow(Connection& c, const QString& name, const QVariant& passNum, const QVariant& period,
                        const QVariant& day, QString* err) {
    Query q(c);
    q.setSql(kPowerModeInsert);
    q.bind("PM_Name", name);
    q.bind("PM_PassNum", passNum);
    q.bind("PM_PassPeriod", period);
    for (const char* d : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
        q.bind(QString("PM_Pass") + d, day);
    q.bind("PM_Start_time", QString("2019-01-01"));
    q.bind("PM_Expire_time", QString("2099-01-01"));
    if (q.execSql()) return true;
    // err may be null when the caller needs only the result.
    if (err) *err = q.lastError();
    return false;
}

CreateOutcome failed(const QString& what, const QString& error) {
    app::WriteDbLog(what + ": " + error);
    CreateOutcome o;
    o.error = error;
    return o;
}

// Gives each template build its own Qt connection name within the process.
std::atomic<unsigned> g_connectionSerial{0};

// One built-in work type. InsertDefaultWorkTypes() recognises existing rows by the code, so
// changing a code adds a new row and leaves the old one.
struct WorkType {
    int code;
    const char* name;
};
// Built-in work types in insertion order (no 260 or 370; 900 before 390).
constexpr WorkType kWorkTypes[] = {
    {10, "砌筑工"}, {20, "钢筋工"}, {30, "架子工"}, {40, "混凝土工"}, {50, "混凝土工"},
    {60, "机械设备安装工"}, {70, "通风工"}, {80, "安装起重工"}, {90, "安装钳工"},
    {100, "电气设备安装调试工"}, {110, "管道工"}, {120, "变电安装工"}, {130, "建筑电工"},
    {140, "司泵工"}, {150, "挖掘铲运和桩工机械司机"}, {160, "桩机操作工"}, {170, "起重信号工"},
    {180, "建筑起重机械安装拆卸工"}, {190, "装饰装修工"}, {200, "室内成套设施安装工"},
    {210, "建筑门窗幕墙安装工"}, {220, "幕墙制作工"}, {230, "防水工"}, {240, "木工"}, {250, "石工"},
    {270, "电焊工"}, {280, "爆破工"}, {300, "测量放线工"}, {310, "线路架设工"},
    {320, "古建筑传统石工"}, {330, "古建筑传统瓦工"}, {340, "古建筑传统彩画工"},
    {350, "古建筑传统木工"}, {360, "古建筑传统油工"}, {380, "金属工"}, {900, "管理人员"},
    {390, "杂工"}, {1000, "其它"},
};

}  // namespace

// ---------------------------------------------------------------------------
// Existence tests

bool tableExists(Connection& c, const QString& table) {
    // Compared without regard to case, since a server may report table names in another case than
    // they were created in.
    for (const QString& t : c.database().tables(QSql::Tables))
        if (t.compare(table, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool columnExists(Connection& c, const QString& table, const QString& column) {
    // A missing table gives an empty record, so the answer is then false as well and not an error.
    return c.database().record(table).indexOf(column) >= 0;
}

bool indexExists(Connection& c, const QString& table, const QString& index) {
    Query q(c);
    switch (c.engine()) {
    case Engine::Embedded:
        q.setSql("SELECT name FROM sqlite_master WHERE type='index' AND name=:n AND tbl_name=:t");
        break;
    case Engine::MySql:
        // The statistics view has a row for each column of an index, so an index on three columns
        // returns three. It makes no difference, as only the presence of a row is tested.
        q.setSql("SELECT index_name FROM information_schema.statistics WHERE table_schema=DATABASE() "
                 "AND index_name=:n AND table_name=:t");
        break;
    case Engine::SqlServer:
        q.setSql("SELECT name FROM sys.indexes WHERE name=:n AND object_id=OBJECT_ID(:t)");
        break;
    }
    q.bind("n", index);
    q.bind("t", table);
    // A failed query also answers false. In runChange() the error of the CREATE INDEX then stands.
    return q.open() && !q.eof();
}

// ---------------------------------------------------------------------------
// Embedded engine: a column's new type by rebuilding the table.

bool changeColumnType(Connection& c, const QString& table, const ColumnDef& col, QString* error) {
    auto fail = [&](const QString& what) {
        *error = what;
        return false;
    };
    // Column definitions and bare names, both in table order: defs makes the new table and names
    // makes the column list of the copy.
    QStringList defs, names;
    bool found = false;
    {
        // The scope ends this read before the table is dropped; SQLite refuses to drop a table
        // while a statement on it is still active.
        Query q(c);
        q.setSql("SELECT name, type, dflt_value, pk FROM pragma_table_info(:t)");
        q.bind("t", table);
        if (!q.open()) return fail(q.lastError());
        for (; !q.eof(); q.next()) {
            const QString name = q.fieldText("name");
            const QString type = q.fieldText("type");
            names << name;
            if (name.compare(col.name, Qt::CaseInsensitive) == 0) {
                found = true;
                // The changed column takes its whole definition from col; the type and default
                // read from the table are passed over.
                defs << name + " " + columnTypeSql(Engine::Embedded, col);
                continue;
            }
            if (q.fieldInt("pk") > 0) {
                defs << name + " INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL";
                continue;
            }
            QString d = name + " " + type;
            if (!q.field("dflt_value").isNull()) d += " DEFAULT " + q.fieldText("dflt_value");
            const QString u = type.toUpper();
            if (u.contains("CHAR") || u.contains("TEXT") || u.contains("CLOB")) d += " COLLATE NOCASE";
            defs << d;
        }
    }
    if (names.isEmpty()) return fail("no such table: " + table);
    if (!found) return fail("no such column: " + table + "." + col.name);
    QStringList indexes;
    QVariant seq;
    {
        Query q(c);
        // Has to be read now, as dropping the table drops its indexes. Those SQLite makes by
        // itself for constraints have no SQL and come back with the new table.
        q.setSql("SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name=:t AND sql IS NOT NULL");
        q.bind("t", table);
        if (!q.open()) return fail(q.lastError());
        for (; !q.eof(); q.next()) indexes << q.fieldText("sql");
        q.setSql("SELECT seq FROM sqlite_sequence WHERE name=:t");
        q.bind("t", table);
        // sqlite_sequence exists only once some table has used AUTOINCREMENT. A failed or empty
        // read leaves seq invalid, and the step that restores it is skipped.
        if (q.open() && !q.eof()) seq = q.field("seq");
    }
    const QString tmp = table + "__rebuild";
    const QString cols = names.join(", ");
    // From here to commit() the statements belong to one transaction; SQLite allows table changes
    // inside it. The error returns below leave without committing.
    Transaction t(c);
    if (!t.open()) return fail("no transaction: " + t.error());
    // The order matters: the rows are copied before the old table goes, and the indexes come last
    // because their stored text names the original table and their names are free only after the
    // drop. The same column list on both sides pairs each value with its column.
    const QStringList statements = QStringList()
                                   << "CREATE TABLE " + tmp + " (\n" + defs.join(",\n") + ")"
                                   << "INSERT INTO " + tmp + " (" + cols + ") SELECT " + cols + " FROM " + table
                                   << "DROP TABLE " + table << "ALTER TABLE " + tmp + " RENAME TO " + table
                                   << indexes;
    for (const QString& s : statements)
        if (!c.exec(s)) return fail(c.lastError() + " [" + s.left(200) + "]");
    // The copy sets the key counter to the highest key copied. With a counter of 500 and 480 as
    // the highest remaining key, the next row would get 481, a number once given to a deleted row;
    // restoring the counter makes it 501.
    if (seq.isValid()) {
        Query q(c);
        // Deleted and inserted anew because sqlite_sequence has no unique key that would replace a
        // row. Each setSql() clears the bindings, so the table name is bound again for the insert.
        q.setSql("DELETE FROM sqlite_sequence WHERE name=:t");
        q.bind("t", table);
        bool ok = q.execSql();
        if (ok) {
            q.setSql("INSERT INTO sqlite_sequence (name, seq) VALUES (:t, :s)");
            q.bind("t", table);
            q.bind("s", seq);
            ok = q.execSql();
        }
        if (!ok) return fail(q.lastError());
    }
    if (!t.commit()) return fail("commit failed: " + t.error());
    return true;
}

// ---------------------------------------------------------------------------
// MySQL quoting and the isnumeric function

QString mySqlIdentifier(const QString& name) {
    QString q = name;
    // A backtick inside the name is doubled, so it cannot end the quoted identifier early.
    q.replace("`", "``");
    return "`" + q + "`";
}

QString mySqlStringLiteral(const QString& text, bool backslashEscapes) {
    QString q = text;
    // Doubling is right only where the session treats the backslash as an escape; under
    // NO_BACKSLASH_ESCAPES it would put a second backslash into the value. The caller reads the
    // mode from the session that runs the statement.
    if (backslashEscapes) q.replace("\\", "\\\\");
    q.replace("'", "''");
    return "'" + q + "'";
}

// Counterpart of isNumericText() in db/connection.cpp; change both together, or the same query
// will select different rows on the two engines. NULL and empty text give 0 before the pattern is
// tried.
QString mySqlIsNumericFunction() {
    // The decimal point is a bracket expression, so the pattern means the
    // same whether or not the session treats backslashes as escapes.
    return "CREATE FUNCTION isnumeric(val varchar(1024)) RETURNS tinyint(1) DETERMINISTIC\n"
           "RETURN IF(IFNULL(val, '') = '', 0,\n"
           "  IF(val REGEXP '^(-?[[:digit:]]+([.][[:digit:]]+)?)(e(-?[[:digit:]]+([.][[:digit:]]+)?))?$', 1, 0))";
}

// ---------------------------------------------------------------------------
// Upgrade chains

int topSchemaVersion(Engine e) {
    // The highest number of the main chain: 185 for the embedded engine and SQL Server, 165 for
    // MySQL. The second chain has its own counter and does not enter into it.
    int top = 0;
    for (const Step& s : mainChain()) top = std::max(top, stepNumber(e, s));
    return top;
}

// Lists what a chain would do on an engine without needing a connection. Steps numbered 0 and
// changes for other engines are left out, as in runChain().
std::vector<StepStatement> chainStatements(Engine e, bool secondCounter) {
    std::vector<StepStatement> out;
    for (const Step& st : secondCounter ? secondChain() : mainChain()) {
        const int n = stepNumber(e, st);
        if (n == 0) continue;
        int block = 0;
        for (const Block& b : st.blocks) {
            // Counts from 1 and includes blocks that hold nothing for this engine, so a block has
            // the same number everywhere. In step 122 SQL Server has three entries in block 1 and
            // none in block 2.
            ++block;
            for (const Change& ch : b)
                if (ch.engines & engineBit(e)) out.push_back({n, block, changeText(e, ch)});
        }
    }
    return out;
}

UpgradeOutcome UpgradeSchema(Connection& c, int lastStep) {
    // Either entry point suits a MySQL connection: the step numbers follow the engine, and only
    // the label in the log differs.
    if (c.engine() == Engine::MySql) return UpgradeSchemaMySql(c, lastStep);
    return upgradeMain(c, lastStep, "UpgradeSchema");
}

UpgradeOutcome UpgradeSchemaMySql(Connection& c, int lastStep) {
    return upgradeMain(c, lastStep, "UpgradeSchemaMySql");
}

// Needs the version table, so it has to run after UpgradeSchema(), as ensureEmbeddedTemplate()
// does.
UpgradeOutcome UpgradeSchema2(Connection& c, int lastStep) {
    const QString label = "UpgradeSchema2";
    Query q(c);
    q.setSql("Select * from FC_SysData where SD_Num=1");
    if (!q.open()) return failure(label, "version row not read: " + q.lastError());
    q.close();
    // The counter column is added on the first run. A value left blank there counts as 1, so the
    // chain begins with step 201.
    if (!columnExists(c, "FC_SysData", "SD_DataMySQL") &&
        !c.exec(addColumnSql(c.engine(), "FC_SysData", {"SD_DataMySQL", ColumnKind::Int})))
        return failure(label, "counter column not added: " + c.lastError());
    // Read a second time because the first result may come from before the column was added.
    q.setSql("Select * from FC_SysData where SD_Num=1");
    if (!q.open()) return failure(label, "version row not read: " + q.lastError());
    const QString text = q.fieldText("SD_DataMySQL");
    q.close();
    int counter = 1;
    if (!parseCounter(text, &counter)) return failure(label, "second counter is not a number: " + text);
    UpgradeOutcome out = runChain(c, secondChain(), counter, lastStep, label);
    QString err;
    // Stored as a number, whereas the main version is stored as text.
    if (!writeCounter(c, "SD_DataMySQL", out.version, &err)) {
        out.ok = false;
        out.error = "counter not written: " + err;
        app::WriteDbLog(label + ": " + out.error);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Creation

std::vector<QString> sqlServerBaseStatements() {
    std::vector<QString> out;
    for (const QString& name : baseTableNames()) {
        out.push_back(createTableSql(Engine::SqlServer, *baseTableDef(name)));
        // Placed right after its table. The text still has its placeholders, so CreateDatabase()
        // recognises it by comparison and binds the values through insertPowerModeRow() instead of
        // executing it directly.
        if (name == "FC_PowerMode") out.push_back(kPowerModeInsert);
    }
    return out;
}

CreateOutcome CreateTablesAccess(Connection& c, const QString& dataFile) {
    c.close();
    ConnectionSpec s;
    s.engine = Engine::Embedded;
    s.file = dataFile;
    // Connection::open() refuses a missing file, so the caller must have created it; an empty file
    // is enough, as SQLite treats it as a new database.
    if (!c.open(s)) return failed("CreateTablesAccess", c.lastError());
    // Makes the base tables only. The later tables and columns come from the two upgrade chains,
    // which the caller runs afterwards.
    for (const QString& name : baseTableNames())
        if (!c.exec(createTableSql(Engine::Embedded, *baseTableDef(name))))
            return failed("CreateTablesAccess " + name, c.lastError());
    CreateOutcome o;
    o.ok = true;
    return o;
}

// Works on the database c is already connected to and can be run again.
CreateOutcome CreateTablesMySql(Connection& c) {
    auto run = [&](const QString& sql) { return c.exec(sql); };
    for (const QString& name : baseTableNames()) {
        if (!run(createTableSql(Engine::MySql, *baseTableDef(name))))
            return failed("CreateTablesMySql " + name, c.lastError());
        if (name != "FC_PowerMode") continue;
        // A repeated initialisation keeps the templates the operator made;
        // the default row goes only into an empty table.
        Query q(c);
        q.setSql("SELECT COUNT(*) AS n FROM FC_PowerMode");
        if (!q.open()) return failed("CreateTablesMySql FC_PowerMode", q.lastError());
        const bool empty = q.fieldInt("n") == 0;
        q.close();
        QString err;
        if (empty && !insertPowerModeRow(c, "全天候通行", QString("0"), QString("0"), QString("1"), &err))
            return failed("CreateTablesMySql default template", err);
    }
    // MySQL has no way to replace a stored function in one statement, so it is dropped first; this
    // also renews an older definition.
    if (!run("DROP FUNCTION IF EXISTS isnumeric") || !run(mySqlIsNumericFunction()))
        return failed("CreateTablesMySql isnumeric", c.lastError());
    CreateOutcome o;
    o.ok = true;
    return o;
}

// Kinds "MySql" and "MySql1" take the first branch, everything else goes to SQL Server. In both, c
// first connects with rights to create a database and is then reopened on the new one to make the
// tables.
CreateOutcome CreateDatabase(Connection& c, const CreateDatabaseArgs& a) {
    c.close();
    const bool mySql = a.kind == "MySql" || a.kind == "MySql1";
    if (mySql) {
        setCurrentEngine(Engine::MySql);
        if (a.database.isEmpty()) return failed("CreateDatabase", "the database name is empty");
        if (a.user.isEmpty()) return failed("CreateDatabase", "the account name is empty");
        ConnectionSpec admin;
        admin.engine = Engine::MySql;
        admin.host = a.server;
        bool portOk = false;
        admin.port = a.port.trimmed().toInt(&portOk);
        // An empty or non-numeric port becomes 3316, the default that readSqlConfig() uses too.
        if (!portOk) admin.port = 3316;
        admin.user = a.administrator;
        admin.password = a.administratorPassword;
        admin.connectTimeoutSec = kDataModuleTimeoutSec;
        if (!c.open(admin)) return failed("CreateDatabase", c.lastError());
        // True is MySQL's usual behaviour and holds if the mode cannot be read.
        bool backslashEscapes = true;
        {
            Query q(c);
            q.setSql("SELECT @@SESSION.sql_mode AS m");
            if (q.open()) backslashEscapes = !q.fieldText("m").contains("NO_BACKSLASH_ESCAPES", Qt::CaseInsensitive);
        }
        const QString database = mySqlIdentifier(a.database);
        // Account names are string literals in MySQL, unlike the database name, and the host part
        // '%' admits the account from any host.
        const QString account = mySqlStringLiteral(a.user, backslashEscapes) + "@'%'";
        // Names and passwords cannot be bound in these statements, hence the quoting. An existing
        // account is dropped so that it can be created with the new password, which also removes
        // its former rights; the grant comes last because it needs the account. For database my_db
        // the grant names my\_db, so that it does not match myXdb.
        const QStringList statements = {
            "CREATE DATABASE IF NOT EXISTS " + database + " DEFAULT CHARACTER SET gbk COLLATE gbk_chinese_ci",
            "DROP USER IF EXISTS " + account,
            "CREATE USER " + account + " IDENTIFIED BY " + mySqlStringLiteral(a.password, backslashEscapes),
            // In a grant, '_' and '%' of a database name are wildcards.
            "GRANT ALL PRIVILEGES ON " + mySqlIdentifier(QString(a.database).replace("_", "\\_").replace("%", "\\%")) +
                ".* TO " + account,
        };
        // Stops at the first failure. What ran before stays, since MySQL commits each of these
        // statements at once.
        for (const QString& s : statements)
            if (!c.exec(s)) return failed("CreateDatabase", c.lastError());
        c.close();
        // Host, port and time-out are taken over from the administrator's settings. Reconnecting
        // as the new account proves that its login works and makes the tables under its own
        // rights.
        ConnectionSpec user = admin;
        user.database = a.database;
        user.user = a.user;
        user.password = a.password;
        if (!c.open(user)) return failed("CreateDatabase", c.lastError());
        return CreateTablesMySql(c);
    }
    ConnectionSpec master;
    master.engine = Engine::SqlServer;
    splitServerText(a.server, &master.host, &master.port);
    // The target does not exist yet, so the first connection goes to a database every SQL Server
    // has.
    master.database = "master";
    master.user = a.user;
    master.password = a.password;
    master.connectTimeoutSec = kDataModuleTimeoutSec;
    if (!c.open(master)) return failed("CreateDatabase", c.lastError());
    // If the create fails, the method returns with c still on master and makes no tables, so
    // callers have to look at databaseExisted as well as ok.
    if (!c.exec("Create database DravikData")) {
        app::WriteDbLog("CreateDatabase: " + c.lastError());
        CreateOutcome o;
        o.ok = true;
        o.databaseExisted = true;
        return o;
    }
    c.close();
    ConnectionSpec target = master;
    target.database = "DravikData";
    if (!c.open(target)) return failed("CreateDatabase", c.lastError());
    for (const QString& sql : sqlServerBaseStatements()) {
        // The one statement with placeholders; all others are executed as they stand.
        if (sql == kPowerModeInsert) {
            QString err;
            if (!insertPowerModeRow(c, "默认权限", 0, QString(""), 1, &err))
                return failed("CreateDatabase default template", err);
        } else if (!c.exec(sql)) {
            return failed("CreateDatabase", c.lastError());
        }
    }
    CreateOutcome o;
    o.ok = true;
    return o;
}

// ---------------------------------------------------------------------------
// Default rows

bool InsertDefaultPowerMode(Connection& c) {
    QString err;
    // Does not look for an existing row, so each call adds one. EnsureDefaultPowerModes() later
    // finds the row by this name.
    if (insertPowerModeRow(c, "默认权限", 0, QString(""), 1, &err)) return true;
    app::WriteDbLog("InsertDefaultPowerMode: " + err);
    return false;
}

bool EnsureDefaultPowerModes(Connection& c, const QDate& today) {
    Query q(c);
    q.setSql("select PM_AutoId from FC_PowerMode where PM_Name=:n order by PM_AutoId");
    q.bind("n", QString("默认权限"));
    if (!q.open()) return false;
    // No row of that name means nothing to do. The update below renames the row, so a later call
    // no longer finds it and its dates are not moved again.
    if (q.eof()) return true;
    // Taken from the first row, the one with the lowest id, and before setSql(), which closes the
    // result.
    const int id = q.fieldInt("PM_AutoId");
    q.setSql("update FC_PowerMode set PM_Name=:name, PM_Start_time=:start, PM_Expire_time=:expiry "
             "where PM_AutoId=:id");
    q.bind("name", QString("全天候通行"));
    // Valid from the first day of the current month to the last day of next year.
    q.bind("start", today.toString("yyyy-MM") + "-01");
    q.bind("expiry", QString::number(today.year() + 1) + "-12-31");
    q.bind("id", id);
    return q.execSql();
}

bool InsertDefaultWorkTypes(Connection& c) {
    bool all = true;
    Query q(c);
    for (const WorkType& w : kWorkTypes) {
        // Only built-in rows count: a row with the same code but without the default mark does not
        // stop the insert.
        q.setSql("SELECT WM_AutoId FROM FC_WordMode WHERE WM_Code=:c AND WM_Default=1");
        q.bind("c", w.code);
        if (!q.open()) {
            app::WriteDbLog("InsertDefaultWorkTypes: " + q.lastError());
            all = false;
            // One failing code does not hold back the rest. The false result fails step 210, and
            // the next run adds just what is missing.
            continue;
        }
        if (!q.eof()) continue;
        q.setSql(kWorkTypeInsert);
        // Bound again because setSql() has cleared the value used by the look-up.
        q.bind("c", w.code);
        q.bind("n", QString::fromUtf8(w.name));
        q.bind("d", 1);
        if (!q.execSql()) {
            app::WriteDbLog("InsertDefaultWorkTypes: " + q.lastError());
            all = false;
        }
    }
    return all;
}

// ---------------------------------------------------------------------------
// The embedded template

bool ensureEmbeddedTemplate(const QString& programFolder) {
    const QString tmpl = embeddedTemplateFile(programFolder);
    // An existing template is taken as it is and not upgraded here.
    if (QFile::exists(tmpl)) return true;
    QDir().mkpath(QFileInfo(tmpl).absolutePath());
    // Built under a temporary name and renamed at the end, so the template path never shows a
    // half-made file. The process id keeps two programs from writing the same one.
    const QString tmp = tmpl + QString(".new%1").arg(QCoreApplication::applicationPid());
    auto removeTmp = [&] {
        // SQLite's side files go with it; a leftover journal or log could otherwise be applied to
        // a new file of the same name.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(tmp + suffix);
    };
    removeTmp();
    {
        // Creates the empty file that Connection::open() demands. The scope closes it before
        // SQLite opens it.
        QFile f(tmp);
        if (!f.open(QIODevice::WriteOnly)) {
            app::WriteDbLog("ensureEmbeddedTemplate: cannot write " + tmp);
            return false;
        }
        // Data files are the owner's only; copies of the template keep this.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    bool ok = false;
    {
        Connection c(QString("schema-template-%1").arg(g_connectionSerial.fetch_add(1)));
        // Each part needs the one before it, and the && stops at the first failure. Leaving WAL
        // mode comes last: it brings the log's content into the main file, so the template is
        // complete as a single file and can be copied.
        ok = CreateTablesAccess(c, tmp).ok && InsertDefaultPowerMode(c) && UpgradeSchema(c).ok &&
             UpgradeSchema2(c).ok && c.exec("PRAGMA journal_mode=DELETE");
        c.close();
    }
    // QFile::rename() does not overwrite. If another process has put its template there in the
    // meantime, the rename fails but the file exists, and that counts as success.
    if (ok && !QFile::rename(tmp, tmpl) && !QFile::exists(tmpl)) {
        app::WriteDbLog("ensureEmbeddedTemplate: cannot rename " + tmp);
        ok = false;
    }
    // Runs after success and failure alike; after a successful rename at most side files are left
    // to remove.
    removeTmp();
    return ok && QFile::exists(tmpl);
}

}  // namespace db
