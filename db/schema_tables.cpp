// Column kinds per engine, the statement forms built from them and the
// definition of every FC_ table, each written once for all engines.
#include "db/schema_internal.h"

#include <map>

namespace db {
namespace {

ColumnDef key(const char* n) { return {n, ColumnKind::Key}; }
ColumnDef str(const char* n, int w) { return {n, ColumnKind::Str, w}; }
ColumnDef s50(const char* n) { return str(n, 50); }
ColumnDef s200(const char* n) { return str(n, 200); }
ColumnDef integer(const char* n) { return {n, ColumnKind::Int}; }
ColumnDef real(const char* n) { return {n, ColumnKind::Real}; }
ColumnDef flag(const char* n) { return {n, ColumnKind::Flag}; }
ColumnDef memo(const char* n) { return {n, ColumnKind::Memo}; }
ColumnDef datetime(const char* n) { return {n, ColumnKind::DateTime}; }

QString sqlServerText(int width, bool collate) {
    return QString("nvarchar(%1)%2 NULL").arg(width).arg(collate ? " COLLATE Chinese_PRC_CI_AS" : "");
}

TableDef device() {
    TableDef t{"FC_device", {key("Dev_AutoId"), s50("Dev_IP"), s50("Dev_Name"), s50("Dev_Area"), s50("Dev_InOut"),
                             s50("Dev_Type"), s50("Dev_State"), integer("Dev_Port"), integer("Dev_IPMode"),
                             s50("Dev_SN"), s50("Dev_Mac"), s50("Dev_Version"), flag("Dev_Check"), s50("Dev_Uuid"),
                             s50("Dev_Password"), s50("Dev_mask"), s50("Dev_Gateway"), s50("Dev_dns1"),
                             s50("Dev_dns2"), integer("Dev_IsCW")}};
    for (const char* n : {"Dev_companyName", "Dev_slogan", "Dev_intro", "Dev_identifyDistance", "Dev_identifyScores",
                          "Dev_saveIdentifyTime", "Dev_multiplayerDetection", "Dev_recRank", "Dev_ttsModType",
                          "Dev_ttsModContent", "Dev_comModType", "Dev_comModContent", "Dev_wg", "Dev_displayModType",
                          "Dev_displayModContent", "Dev_recStrangerTimesThreshold", "Dev_recStrangerType",
                          "Dev_ttsModStrangerType", "Dev_ttsModStrangerContent", "Dev_personCount", "Dev_faceCount"})
        t.columns.push_back(s50(n));
    t.columns.push_back(integer("Dev_Video"));
    t.columns.push_back(integer("Dev_PlayVideoNum"));
    return t;
}

TableDef devArea() {
    return {"FC_DevArea", {key("DA_AutoID"), s50("DA_AreaLev"), s50("DA_AreaName"), s50("DA_AreaID")}};
}

TableDef person() {
    return {"FC_person",
            {key("Per_AutoId"), s50("Per_PersonId"), s50("Per_PersonCode"), s50("Per_Name"), integer("Per_Type"),
             flag("Per_Check"), s50("Per_IdNum"), s50("Per_IcNum"), s50("Per_Phone"), s50("Per_Area"),
             s50("Per_Address1"), s50("Per_Address2"), s200("Per_Address3"), s200("Per_Note"),
             s50("Per_PowerMode"), integer("Per_InOutModeInt"), s50("Per_InOutMode"), integer("Per_IsPower"),
             memo("Per_feature"), s50("Per_featureKey"), integer("Per_IsJudge"), datetime("Per_JudgeDatetime"),
             integer("Per_InOut"), datetime("Per_LastTime"), s50("Per_ID"), s50("Per_Gender"), s50("Per_Ethnic"),
             s50("Per_Birthday"), s200("Per_Address"), s50("Per_Expiredate"), integer("Per_Source"),
             s50("Per_IssuingAuthority"), s50("Per_FaceId1"), s200("Per_PathPic1"), s50("Per_FaceId2"),
             s200("Per_PathPic2"), s50("Per_FaceId3"), s200("Per_PathPic3")}};
}

TableDef organisation() {
    return {"FC_OrganizationalStructure",
            {key("OS_AutoId"), s50("OS_Area"), s50("OS_AreaType"), s50("OS_Address1"), s50("OS_Address2"),
             integer("OS_Lev"), integer("OS_UpperID"), integer("OS_Mark")}};
}

TableDef powerMode() {
    TableDef t{"FC_PowerMode", {key("PM_AutoId"), s50("PM_Name"), s50("PM_PassNum"), str("PM_PassPeriod", 100)}};
    for (const char* d : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
        t.columns.push_back(integer(qPrintable(QString("PM_Pass") + d)));
    t.columns.push_back(datetime("PM_Start_time"));
    t.columns.push_back(datetime("PM_Expire_time"));
    t.columns.push_back(str("PM_DevIP", 250));
    return t;
}

TableDef power() {
    TableDef t{"FC_Power", {key("Pow_AutoId"), integer("Dev_AutoId"), integer("Per_AutoId"), s50("Pow_PersonID"),
                            s50("Pow_PowerMode"), integer("Pow_PassNum"), str("Pow_PassPeriod", 100)}};
    for (const char* d : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
        t.columns.push_back(integer(qPrintable(QString("Pow_Pass") + d)));
    for (ColumnDef c : {s50("Pow_Start_time"), s50("Pow_Expire_time"), flag("Pow_Check"), integer("Pow_Opper"),
                        integer("Pow_per_IsOK"), integer("Pow_Passtime_IsOK"), integer("Pow_permissions_IsOK"),
                        s50("Pow_per_FailNote"), datetime("Pow_OPPersonTime"), integer("Pow_OpPic"),
                        integer("Pow_pic_IsOK"), s50("Pow_pic_FailNote"), datetime("Pow_OpPicTime")})
        t.columns.push_back(c);
    return t;
}

TableDef inOut() {
    return {"FC_InOut",
            {key("IO_AutoId"), s50("IO_PersonId"), s50("IO_PersonCode"), s50("IO_faceId"), s50("IO_Name"),
             s50("IO_Address1"), s50("IO_Address2"), s50("IO_DevIP"), s50("IO_DevName"), s50("IO_DevArea"),
             s50("IO_type"), s50("IO_Direction"), s50("IO_idNum"), s50("IO_gender"), s50("IO_ethnic"),
             s50("IO_birthday"), s200("IO_address"), s50("IO_expiredate"), s50("IO_issuingAuthority"),
             s50("IO_section"), s50("IO_person"), s50("IO_dayCount"), s50("IO_icNum"), s200("IO_facePath"),
             s200("IO_snapPicPath"), s50("IO_score"), s50("IO_result"), s50("IO_snaptime"),
             integer("IO_InOutTime")}};
}

TableDef optorInfo() {
    return {"FC_OptorInfo", {key("OP_AutoID"), s50("OP_UserName"), s50("OP_PassWord"), s50("OP_Department"),
                             str("OP_Power", 100), s50("OP_PowerMode"), s200("Op_Note")}};
}

TableDef roleMode() { return {"FC_RoleMode", {key("RM_AutoId"), s50("RM_RoleName"), str("RM_Power", 100)}}; }

TableDef opLog() {
    return {"FC_OpLog", {key("Log_AutoID"), s50("Log_UserName"), s50("Log_WorkStation"), s50("Log_Mark"),
                         datetime("Log_Time"), s200("Log_txt"), s200("Log_Note")}};
}

// The shift table; `upgraded` is the form of the first upgrade step, with
// CW_IsEnable after CW_Name.
TableDef checkWork(bool upgraded) {
    TableDef t{"FC_CheckWork", {key("CW_AutoID"), s50("CW_Name")}};
    if (upgraded) t.columns.push_back(integer("CW_IsEnable"));
    for (ColumnDef c : {integer("CW_Mode"), integer("CW_Num"), real("CW_WorkNun")}) t.columns.push_back(c);
    for (int p = 1; p <= 3; ++p) {
        auto n = [p](const char* base) { return QString("%1%2").arg(base).arg(p); };
        t.columns.push_back({n("CW_StartTime"), ColumnKind::Str, 50});
        for (const char* b : {"CW_StartTimeInt", "CW_StartBeFore", "CW_StartAfter"})
            t.columns.push_back({n(b), ColumnKind::Int});
        t.columns.push_back({n("CW_EndTime"), ColumnKind::Str, 50});
        for (const char* b : {"CW_EndBefore", "CW_EndAfter", "CW_EndTimeint", "CW_ISNextday", "CW_ISOveTime"})
            t.columns.push_back({n(b), ColumnKind::Int});
    }
    for (ColumnDef c : {integer("CW_AllowlateNum"), integer("CW_LeaveEarly"), integer("CW_Absenteeism"),
                        real("CW_HourNum"), real("CW_DayNum"), integer("CW_OveTimeNum"), integer("CW_ISOpen"),
                        integer("CW_ISDirection"), integer("CW_Rule"), integer("CW_CountHour"),
                        integer("CW_CountDay"), s200("CW_Note")})
        t.columns.push_back(c);
    return t;
}

TableDef visitor() {
    return {"FC_Visitor",
            {key("Vis_AutoId"), s50("Vis_PersonId"), s50("Vis_PersonCode"), s50("Vis_Name"), integer("Vis_Type"),
             flag("Vis_Check"), s50("Vis_IdNum"), s50("Vis_IcNum"), s50("Vis_Phone"), s50("Vis_Area"),
             s50("Vis_Address1"), s50("Vis_Address2"), s200("Vis_Address3"), s200("Vis_Note"),
             s50("Vis_PowerMode"), integer("Vis_InOutModeInt"), s50("Vis_InOutMode"), integer("Vis_IsPower"),
             memo("Vis_feature"), s50("Vis_featureKey"), integer("Vis_IsJudge"), datetime("Vis_JudgeDatetime"),
             integer("Vis_InOut"), datetime("Vis_CreateTime"), s50("Vis_ID"), s50("Vis_Gender"), s50("Vis_Ethnic"),
             s50("Vis_Birthday"), s200("Vis_Address"), s50("Vis_Expiredate"), integer("Vis_Source"),
             s50("Vis_IssuingAuthority"), s50("Vis_FaceId1"), s200("Vis_PathPic1"), s50("Vis_FaceId2"),
             s200("Vis_PathPic2"), s50("Vis_FaceId3"), s200("Vis_PathPic3"), s50("Vis_Visitor"),
             s50("Vis_VerifyState"), datetime("Vis_snaptime")}};
}

TableDef visitorRecord() {
    return {"FC_Visitor_Record",
            {key("VisR_AutoId"), s50("VisR_PersonId"), s50("VisR_faceId"), s200("VisR_snapPic"),
             s200("VisR_comparePic"), s50("VisR_Name"), s50("VisR_IdNum"), s200("VisR_address"), s50("VisR_Gender"),
             s50("VisR_Ethnic"), s50("VisR_Birthday"), s50("VisR_Expiredate"), s50("VisR_IssuingAuthority"),
             s50("VisR_opt"), s50("VisR_grantEndTime"), s50("VisR_grantStartTime"), s200("VisR_room"),
             s50("VisR_score"), s50("VisR_result"), s50("VisR_type"), datetime("VisR_snaptime"),
             datetime("VisR_CreateTime")}};
}

TableDef visitorSet() {
    return {"FC_Visitor_Set", {key("VisS_AutoId"), s50("VisS_DevIP"), flag("VisS_Check"), integer("VisS_NeedSetFlag"),
                               s50("VisS_SetTime"), s200("VisS_DevName"), s200("VisS_DevArea"),
                               datetime("VisS_CreateTime")}};
}

TableDef sysData() {
    return {"FC_SysData", {key("SD_AutoId"), s50("SD_Name"), integer("SD_Num"), s50("SD_DataInfo")}};
}

TableDef cycle() {
    return {"FC_Cycle", {key("CY_AutoId"), s50("CY_Name"), integer("CY_DayNum"), memo("CY_Work"), str("CY_Note", 100)}};
}

TableDef workTime() {
    return {"FC_WorkTime", {key("WT_AutoId"), s50("WT_Name"), s50("WT_WorkName"), s50("WT_WorkName1"),
                            integer("WT_Time"), s50("WT_STime")}};
}

// Closing columns shared by the attendance result tables: prefix + name.
void addResultColumns(TableDef& t, const char* p, std::initializer_list<std::pair<const char*, ColumnKind>> cols) {
    for (const auto& [n, k] : cols) t.columns.push_back({QString(p) + n, k});
}

TableDef workRecord() {
    TableDef t{"FC_WorkRecord", {key("WR_AutoId"), s50("WR_PerCodeID"), s50("WR_PersonID"), s50("WR_Pername"),
                                 s50("WR_Address1"), s50("WR_Address2"), integer("WR_Time"), s50("WR_STime")}};
    for (int p = 1; p <= 3; ++p) {
        t.columns.push_back({QString("WR_UTime%1").arg(p), ColumnKind::Str, 50});
        t.columns.push_back({QString("WR_DTime%1").arg(p), ColumnKind::Str, 50});
    }
    using K = ColumnKind;
    addResultColumns(t, "WR_", {{"WorkHour", K::Real}, {"Workday", K::Real}, {"OvertimeNum", K::Int},
                                {"OvertimeHour", K::Real}, {"DelayNum", K::Int}, {"DelayMinute", K::Int},
                                {"LeaveearlyNum", K::Int}, {"LeaveearlyMinute", K::Int}, {"NoWorkNum", K::Int},
                                {"NoWorkMinute", K::Int}, {"HolidayWorkDay", K::Real}, {"HolidayWorkHour", K::Real},
                                {"HolidayWorkNum", K::Int}});
    return t;
}

// WorkHour .. HolidayWorkNum of the total tables (with IsWorkDay and NoWorkHour).
void addTotalColumns(TableDef& t, const char* p) {
    using K = ColumnKind;
    addResultColumns(t, p, {{"WorkHour", K::Real}, {"Workday", K::Real}, {"IsWorkDay", K::Real},
                            {"OvertimeNum", K::Int}, {"OvertimeHour", K::Real}, {"DelayNum", K::Int},
                            {"DelayMinute", K::Int}, {"LeaveearlyNum", K::Int}, {"LeaveearlyMinute", K::Int},
                            {"NoWorkNum", K::Int}, {"NoWorkMinute", K::Int}, {"NoWorkHour", K::Real},
                            {"HolidayWorkDay", K::Real}, {"HolidayWorkHour", K::Real}, {"HolidayWorkNum", K::Int}});
}

TableDef workRecordTotal() {
    TableDef t{"FC_WorkRecordTotal", {key("WRT_AutoId"), s50("WRT_PerCodeID"), s50("WRT_PersonID"),
                                      s50("WRT_Pername"), s50("WRT_Address1"), s50("WRT_Address2"),
                                      s50("WRT_STime"), s50("WRT_ETime")}};
    addTotalColumns(t, "WRT_");
    return t;
}

TableDef departmentWorkRecord() {
    TableDef t{"FC_DepartmentWorkRecord", {key("DWR_AutoId"), integer("OS_AutoId"), s50("DWR_Name"),
                                           s50("DWR_WorkName"), integer("DWR_Time"), s50("DWR_Stime"),
                                           integer("DWR_PerNum"), integer("DWR_PerNum1")}};
    addTotalColumns(t, "DWR_");
    t.columns.push_back(flag("DWR_Select"));
    return t;
}

TableDef departmentWorkRecordTotal() {
    TableDef t{"FC_DepartmentWorkRecordTotal", {key("DWRT_AutoId"), s50("DWRT_Name"), s50("DWRT_WorkName"),
                                                s50("DWRT_STime"), s50("DWRT_Etime"), integer("DWRT_PerNum"),
                                                integer("DWRT_PerNum1")}};
    addTotalColumns(t, "DWRT_");
    return t;
}

TableDef enterprise() {
    return {"FC_Enterprise", {key("ET_AutoId"), s50("ET_Name"), s50("ET_Address"), integer("ET_AddressID"),
                              s50("ET_CertificateName"), s50("ET_CertificateID"), s50("ET_PerName"),
                              s50("ET_PerPhone"), s50("ET_Time")}};
}

TableDef supplementarySign() {
    return {"FC_SupplementarySign", {key("SS_AutoId"), s50("SS_PerName"), s50("SS_Address"), s50("SS_PerCode"),
                                     s200("SS_PathPic1"), s50("SS_Datetime"), s50("SS_Type"), s50("SS_Mode"),
                                     s200("SS_Note"), flag("SS_Check")}};
}

TableDef monthTotal() {
    ColumnDef cwName = s50("MT_CWname");
    cwName.sqlServerType = sqlServerText(200, true);
    TableDef t{"FC_MonthTotal", {key("MT_AutoId"), s50("MT_PerName"), s50("MT_Address"), s50("MT_PerCode"), cwName,
                                 s50("MT_Month"), flag("MT_Check")}};
    for (int d = 1; d <= 31; ++d) {
        t.columns.push_back({QString("MT_Day%1").arg(d), ColumnKind::Str, 50});
        for (int k = 1; k <= 3; ++k) t.columns.push_back({QString("MT_IOTime%1_%2").arg(d).arg(k), ColumnKind::Str, 50});
    }
    t.columns.push_back(integer("MT_PerNum"));
    t.columns.push_back(integer("MT_IsPerNum"));
    using K = ColumnKind;
    addResultColumns(t, "MT_", {{"WorkHour", K::Real}, {"Workday", K::Real}, {"AverageDay", K::Real},
                                {"AverageHour", K::Real}});
    TableDef rest{"", {}};
    addTotalColumns(rest, "MT_");
    // The totals without WorkHour and Workday, which stand before the averages.
    t.columns.insert(t.columns.end(), rest.columns.begin() + 2, rest.columns.end());
    t.wideRow = true;
    return t;
}

TableDef projectInfo() {
    return {"FC_ProjectInfo",
            {key("PI_AutoId"), s200("PI_Name"), s50("PI_StartDate"), s200("PI_Company"), str("PI_CreditCode", 100),
             s50("PI_ProjectClassification"), s50("PI_State"), s50("PI_Regio"), s200("PI_Address"),
             s50("PI_longitude"), s50("PI_latitude"), s200("PI_WorkCredit"), s50("PI_EndDate"), s50("PI_PerName"),
             s50("PI_Phone"), s200("PI_ConstructioUnit"), integer("PI_SendFlag"), s50("PI_ProjectCoordinate")}};
}

TableDef participatingUnits() {
    return {"FC_ParticipatingUnits",
            {key("PU_AutoId"), s200("PU_Name"), str("PU_CreditCode", 100), s50("PU_ParticipationType"),
             s50("PU_Regio"), s50("PU_InDate"), s50("PU_OutDate"), s50("PU_PerName"), s50("PU_PerPhone"),
             flag("PU_Select")}};
}

TableDef teamInfo() {
    return {"FC_TeamInfo", {key("TI_AutoId"), s50("TI_Name"), integer("PU_AutoId"), s50("TI_teamleader"),
                            str("TI_IDNum", 20), str("TI_Phone", 20), flag("TI_Select")}};
}

TableDef workerInfo() {
    return {"FC_WorkerInfo",
            {key("WI_AutoId"), s50("WI_Name"), s200("WI_PName"), integer("WI_TID"), s50("WI_TName"), s50("WI_Type"),
             s50("WI_WorkType"), s50("WI_IsTeam"), s200("WI_FacePath"), s200("WI_IDFacePath"), str("WI_IDNum", 20),
             str("WI_Ethnic", 20), str("WI_Birthday", 20), str("WI_Address", 100), s50("WI_IssuingAuthority"),
             s50("WI_Expiredate"), str("WI_Phone", 20), str("WI_Education", 20), str("WI_Political", 20),
             str("WI_InDate", 20), str("WI_ICNum", 20), str("WI_UrgentPer", 20), str("WI_UrgentPhone", 20),
             flag("WI_Select")}};
}

TableDef wordMode() {
    return {"FC_WordMode", {key("WM_AutoId"), integer("WM_Code"), s50("WM_Name"), integer("WM_Default")}};
}

TableDef tvBoard() {
    ColumnDef name = str("TV_ModelName", 250);
    name.sqlServerType = sqlServerText(500, false);
    ColumnDef notice = memo("TV_Notice");
    notice.sqlServerType = sqlServerText(1000, false);
    notice.mySqlType = "text NULL";
    TableDef t{"FC_TvBulletinBoardModelInfo",
               {key("TV_AutoId"), name, s50("TV_DevIP"), s50("TV_ModelSelect"), s50("TV_LinkedDev"),
                str("TV_NoticeFlag", 10), integer("TV_SendFlag"), notice}};
    t.sqlServerPlain = true;
    return t;
}

struct Registry {
    std::map<QString, TableDef> base;      // as the base creation makes them
    std::map<QString, TableDef> upgrades;  // as their creating step makes them
    std::vector<QString> baseOrder;
    Registry() {
        for (TableDef t : {device(), person(), power(), inOut(), organisation(), optorInfo(), opLog(), devArea(),
                           checkWork(false), powerMode(), roleMode(), visitor(), visitorRecord(), visitorSet()}) {
            baseOrder.push_back(t.name);
            base.emplace(t.name, std::move(t));
        }
        for (TableDef t : {sysData(), checkWork(true), cycle(), workTime(), workRecord(), workRecordTotal(),
                           departmentWorkRecord(), departmentWorkRecordTotal(), enterprise(), supplementarySign(),
                           monthTotal(), visitor(), visitorRecord(), visitorSet(), projectInfo(),
                           participatingUnits(), teamInfo(), workerInfo(), wordMode(), tvBoard()})
            upgrades.emplace(t.name, std::move(t));
    }
};

const Registry& registry() {
    static const Registry r;
    return r;
}

QString mappedType(Engine e, const ColumnDef& c, bool collate) {
    switch (e) {
    case Engine::Embedded:
        switch (c.kind) {
        case ColumnKind::Key: return "INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL";
        case ColumnKind::Str: return QString("VARCHAR(%1) COLLATE NOCASE").arg(c.width);
        case ColumnKind::Int: return "INT";
        case ColumnKind::Real: return "FLOAT";
        case ColumnKind::Flag: return "BIT";
        case ColumnKind::Memo: return "TEXT COLLATE NOCASE";
        case ColumnKind::DateTime: return "DATETIME";
        }
        break;
    case Engine::SqlServer:
        switch (c.kind) {
        case ColumnKind::Key: return "int IDENTITY (1, 1) PRIMARY KEY NOT NULL";
        case ColumnKind::Str: return sqlServerText(c.width, collate);
        case ColumnKind::Int: return "int NULL";
        case ColumnKind::Real: return "float NULL";
        case ColumnKind::Flag: return "bit NULL";
        case ColumnKind::Memo: return sqlServerText(1000, collate);
        case ColumnKind::DateTime: return "datetime NULL";
        }
        break;
    case Engine::MySql:
        switch (c.kind) {
        case ColumnKind::Key: return "int NOT NULL AUTO_INCREMENT";
        case ColumnKind::Str: return QString("varchar(%1) NULL").arg(c.width);
        case ColumnKind::Int: return "int NULL";
        case ColumnKind::Real: return "double(18,2) NULL";
        case ColumnKind::Flag: return "tinyint(1) NULL";
        case ColumnKind::Memo: return "varchar(1000) NULL";
        case ColumnKind::DateTime: return "datetime NULL";
        }
        break;
    }
    return {};
}

QString columnName(Engine e, const QString& n) { return e == Engine::SqlServer ? "[" + n + "]" : n; }

}  // namespace

QString columnTypeSql(Engine e, const ColumnDef& c, bool added) {
    QString t;
    if (e == Engine::SqlServer && !c.sqlServerType.isEmpty()) t = c.sqlServerType;
    else if (e == Engine::MySql && !c.mySqlType.isEmpty()) t = c.mySqlType;
    else t = mappedType(e, c, !added);
    if (!c.defaultValue.isEmpty()) t += " DEFAULT " + c.defaultValue;
    return t;
}

QString createTableSql(Engine e, const TableDef& t) {
    QStringList lines;
    for (const auto& c : t.columns) {
        const bool plain = e == Engine::SqlServer && t.sqlServerPlain;
        lines << columnName(e, c.name) + " " + columnTypeSql(e, c, plain);
    }
    switch (e) {
    case Engine::Embedded: return "CREATE TABLE " + t.name + " (\n" + lines.join(",\n") + ")";
    case Engine::SqlServer:
        return "CREATE TABLE [" + t.name + "] (\n" + lines.join(",\n") + "\n)" +
               (t.sqlServerPlain ? QString() : QString(" ON [PRIMARY]"));
    case Engine::MySql: {
        QString keyName;
        for (const auto& c : t.columns)
            if (c.kind == ColumnKind::Key) keyName = c.name;
        return "CREATE TABLE IF NOT EXISTS " + t.name + " (\n" + lines.join(",\n") + ",\nPRIMARY KEY (" + keyName +
               "))";
    }
    }
    return {};
}

QString addColumnSql(Engine e, const QString& table, const ColumnDef& c) {
    const QString t = e == Engine::SqlServer ? "[" + table + "]" : table;
    return "ALTER TABLE " + t + " ADD " + columnName(e, c.name) + " " + columnTypeSql(e, c, true);
}

QString dropTableSql(Engine e, const QString& table) {
    return e == Engine::MySql ? "DROP TABLE IF EXISTS " + table : "DROP TABLE " + table;
}

QString changeColumnTypeSql(Engine e, const QString& table, const ColumnDef& c) {
    switch (e) {
    case Engine::SqlServer:
        return "ALTER TABLE [" + table + "] ALTER COLUMN [" + c.name + "] " + columnTypeSql(e, c, true);
    case Engine::MySql: return "ALTER TABLE " + table + " MODIFY COLUMN " + c.name + " " + columnTypeSql(e, c, true);
    case Engine::Embedded: break;
    }
    return {};
}

const TableDef* tableDef(const QString& name) {
    const auto& r = registry();
    if (auto it = r.upgrades.find(name); it != r.upgrades.end()) return &it->second;
    if (auto it = r.base.find(name); it != r.base.end()) return &it->second;
    return nullptr;
}

const TableDef* baseTableDef(const QString& name) {
    const auto& r = registry();
    auto it = r.base.find(name);
    return it == r.base.end() ? nullptr : &it->second;
}

const std::vector<QString>& baseTableNames() { return registry().baseOrder; }

}  // namespace db
