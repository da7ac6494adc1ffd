// The construction project record.
#include "site/projects.h"

#include "site/area_codes.h"
#include "site/site_internal.h"

namespace site {

namespace {

// The shared column list of both SELECTs. fromQuery fetches each of these columns by name, so a
// field added to Project needs its column here, in fromQuery, in bindProject and in both
// statements of saveProject.
const char* kColumns =
    "PI_AutoId, PI_Name, PI_Company, PI_CreditCode, PI_ProjectClassification, PI_State, PI_Regio, PI_Address, "
    "PI_longitude, PI_latitude, PI_WorkCredit, PI_StartDate, PI_EndDate, PI_PerName, PI_Phone, PI_ConstructioUnit, "
    "PI_ProjectCoordinate";

// Copies the row the query stands on and doesn't move it, so the caller must have checked eof()
// first. Classification and state are taken as stored; "无" is only dropped on saving or showing.
Project fromQuery(db::Query& q) {
    Project p;
    p.key = q.fieldInt("PI_AutoId");
    p.name = q.fieldText("PI_Name");
    p.company = q.fieldText("PI_Company");
    p.creditCode = q.fieldText("PI_CreditCode");
    p.classification = q.fieldText("PI_ProjectClassification");
    p.state = q.fieldText("PI_State");
    p.region = q.fieldText("PI_Regio");
    p.address = q.fieldText("PI_Address");
    p.longitude = q.fieldText("PI_longitude");
    p.latitude = q.fieldText("PI_latitude");
    p.workCredit = q.fieldText("PI_WorkCredit");
    p.startDate = q.fieldText("PI_StartDate");
    p.endDate = q.fieldText("PI_EndDate");
    p.perName = q.fieldText("PI_PerName");
    p.phone = q.fieldText("PI_Phone");
    p.constructionUnit = q.fieldText("PI_ConstructioUnit");
    p.coordinate = q.fieldText("PI_ProjectCoordinate");
    return p;
}

// Binds the values that the UPDATE and the INSERT have in common, so their placeholder names must
// stay the same in both. The key is left out because only the UPDATE has :k.
void bindProject(db::Query& q, const Project& p) {
    q.bind("name", p.name);
    q.bind("company", p.company);
    q.bind("code", p.creditCode);
    // A choice of "无" is written as an empty text, here and for the state below.
    q.bind("cls", shownChoice(p.classification));
    q.bind("state", shownChoice(p.state));
    q.bind("regio", p.region);
    q.bind("address", p.address);
    q.bind("lng", p.longitude);
    q.bind("lat", p.latitude);
    q.bind("permit", p.workCredit);
    q.bind("start", p.startDate);
    q.bind("end", p.endDate);
    q.bind("per", p.perName);
    q.bind("phone", p.phone);
    q.bind("owner", p.constructionUnit);
    // The stored pair is rebuilt from the two separate fields. Whatever p.coordinate holds is
    // ignored, so a change made only there is not saved.
    q.bind("coord", joinCoordinate(p.longitude, p.latitude));
}

}  // namespace

bool readProjectRows(db::Connection& c, std::vector<Project>* out, QString* error) {
    out->clear();
    db::Query q(c);
    if (!runOn(q, QString("SELECT %1 FROM FC_ProjectInfo ORDER BY PI_AutoId").arg(kColumns), {}, error)) return false;
    // runOn has already opened the SELECT on its first row, so the loop tests eof() before it
    // moves; an empty table gives an empty list and true.
    for (; !q.eof(); q.next()) out->push_back(fromQuery(q));
    return true;
}

// `out` is written only when the result is 1; on 0 and -1 it keeps its former content.
int readProject(db::Connection& c, int key, Project* out) {
    db::Query q(c);
    if (!runOn(q, QString("SELECT %1 FROM FC_ProjectInfo WHERE PI_AutoId = :k").arg(kColumns), {{"k", key}}))
        return -1;
    if (q.eof()) return 0;
    *out = fromQuery(q);
    return 1;
}

// Reports the first failure only, in the order name, company, dates. Blanks alone count as empty.
ProjectCheck checkProject(const Project& p) {
    if (p.name.trimmed().isEmpty()) return ProjectCheck::NoName;
    if (p.company.trimmed().isEmpty()) return ProjectCheck::NoCompany;
    // Texts in yyyy-mm-dd form sort like the dates themselves: "2024-10-01" > "2024-09-30" is
    // refused. An empty start sorts before any date and passes.
    if (!p.endDate.isEmpty() && p.startDate > p.endDate) return ProjectCheck::StartAfterEnd;
    return ProjectCheck::Ok;
}

QString projectCheckMessage(ProjectCheck c) {
    switch (c) {
    case ProjectCheck::NoName: return QString::fromUtf8("项目名称不允许为空！");
    case ProjectCheck::NoCompany: return QString::fromUtf8("总包单位不允许为空！");
    case ProjectCheck::StartAfterEnd: return QString::fromUtf8("开工日期不能大于竣工日期!");
    case ProjectCheck::Ok: break;
    }
    return {};
}

// Looks the key up first and lets the result choose the statement. It doesn't call checkProject,
// so the caller must check the fields beforehand.
bool saveProject(db::Connection& c, Project& p, QString* error) {
    Project stored;
    // A key of 0 or below skips the lookup and goes straight to the INSERT. A positive key whose
    // row is gone also ends there, and p.key is then replaced.
    const int found = p.key > 0 ? readProject(c, p.key, &stored) : 0;
    // A failed lookup must stop here; treated as "not found" it would insert a second row for an
    // existing project.
    if (found < 0) {
        if (error) *error = c.lastError();
        return false;
    }
    db::Query q(c);
    if (found == 1) {
        q.setSql("UPDATE FC_ProjectInfo SET PI_Name = :name, PI_Company = :company, PI_CreditCode = :code, "
                 "PI_ProjectClassification = :cls, PI_State = :state, PI_Regio = :regio, PI_Address = :address, "
                 "PI_longitude = :lng, PI_latitude = :lat, PI_WorkCredit = :permit, PI_StartDate = :start, "
                 "PI_EndDate = :end, PI_PerName = :per, PI_Phone = :phone, PI_ConstructioUnit = :owner, "
                 "PI_ProjectCoordinate = :coord, PI_SendFlag = 0 WHERE PI_AutoId = :k");
        bindProject(q, p);
        q.bind("k", p.key);
        if (!q.execSql()) {
            if (error) *error = q.lastError();
            return false;
        }
        return true;
    }
    q.setSql("INSERT INTO FC_ProjectInfo (PI_Name, PI_Company, PI_CreditCode, PI_ProjectClassification, PI_State, "
             "PI_Regio, PI_Address, PI_longitude, PI_latitude, PI_WorkCredit, PI_StartDate, PI_EndDate, PI_PerName, "
             "PI_Phone, PI_ConstructioUnit, PI_ProjectCoordinate, PI_SendFlag) VALUES (:name, :company, :code, :cls, "
             ":state, :regio, :address, :lng, :lat, :permit, :start, :end, :per, :phone, :owner, :coord, 0)");
    bindProject(q, p);
    if (!q.execSql()) {
        if (error) *error = q.lastError();
        return false;
    }
    db::Query k(c);
    if (!runOn(k, "SELECT MAX(PI_AutoId) AS K FROM FC_ProjectInfo", {}, error) || k.eof()) return false;
    p.key = k.fieldInt("K");
    return true;
}

// No check of the parts: "116.4" and "39.9" give "116.4|39.9", two empty texts give "|".
QString joinCoordinate(const QString& longitude, const QString& latitude) { return longitude + "|" + latitude; }

QString shownChoice(const QString& stored) { return stored == QString::fromUtf8("无") ? QString() : stored; }

QStringList projectGridLabels() {
    QStringList l;
    for (const char* t : {"项目名称", "总包单位", "社会信用代码", "项目分类", "项目状态", "所在地区", "项目地点",
                          "施工许可证号", "开工日期", "竣工日期", "联系人", "联系电话", "建设单位", "项目坐标"})
        l << QString::fromUtf8(t);
    return l;
}

// Pairs labels and values by position alone, so left and right must keep the order of
// projectGridLabels. Row 2, for example, takes l[2] with the credit code and l[9] with the end
// date.
std::vector<QStringList> projectGridRows(const Project& p) {
    const QStringList l = projectGridLabels();
    // Only the shown copy changes: "116.4|39.9" appears as "116.4 39.9".
    const QString coordinate = QString(p.coordinate).replace('|', ' ');
    const QString left[7] = {p.name, p.company, p.creditCode, shownChoice(p.classification), shownChoice(p.state),
                             shownRegion(p.region), p.address};
    const QString right[7] = {p.workCredit, p.startDate, p.endDate, p.perName, p.phone, p.constructionUnit,
                              coordinate};
    std::vector<QStringList> rows;
    for (int r = 0; r < 7; ++r) {
        // Empty values stay empty instead of becoming two blanks.
        auto cell = [](const QString& v) { return v.isEmpty() ? QString() : "  " + v; };
        rows.push_back({l[r], cell(left[r]), l[7 + r], cell(right[r])});
    }
    return rows;
}

}  // namespace site
