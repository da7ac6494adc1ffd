// Device-area and organisation trees for the record pages.
#include "records/filter_trees.h"

#include <QSet>
#include <functional>

#include "devices/device_register.h"
#include "persons/organisation.h"

namespace records {

namespace {

class DbTreeSource : public FilterTreeSource {
public:
    std::vector<TreeEntry> deviceAreas(db::Connection& c) override {
        const std::vector<devices::AreaRow> rows = devices::loadAreas(c);
        std::vector<TreeEntry> out;
        QSet<int> seen;
        std::function<void(const devices::AreaRow&)> walk = [&](const devices::AreaRow& a) {
            if (seen.contains(a.autoId)) return;
            seen.insert(a.autoId);
            out.push_back({persons::indentedName(a.name, a.level), a.name, a.level,
                           devices::areaSubtreeNames(rows, a.autoId)});
            for (const auto& child : rows)
                if (child.parentId == QString::number(a.autoId)) walk(child);
        };
        for (const auto& a : rows)
            if (a.level == 1) walk(a);
        return out;
    }

    std::vector<TreeEntry> departments(db::Connection& c) override {
        std::vector<persons::TOSInfo> rows;
        persons::loadDepartments(c, &rows);
        const persons::OrgTree t = persons::buildDepartmentTree(rows, "所有部门", "未分组");
        std::vector<TreeEntry> out;
        for (int i = 0; i < int(t.nodes.size()); ++i) {
            const persons::OrgNode& n = t.nodes[size_t(i)];
            if (n.entry < 0) continue;
            const int level = t.entries[size_t(n.entry)].Level;
            QStringList sub;
            for (const QString& s : t.subtreeTexts(i))
                if (!sub.contains(s)) sub << s;
            out.push_back({persons::indentedName(n.text, level), n.text, level, sub});
        }
        return out;
    }
};

QStringList terminalColumn(db::Connection& c, const QStringList& areas, const char* column) {
    db::Query q(c);
    QString sql = QString("SELECT %1 FROM FC_device WHERE (Dev_State IS NULL OR Dev_State <> :off)").arg(column);
    QStringList marks;
    for (int i = 0; i < areas.size(); ++i) marks << QString(":a%1").arg(i);
    if (!areas.isEmpty()) sql += " AND Dev_Area IN (" + marks.join(", ") + ")";
    q.setSql(sql + " ORDER BY Dev_AutoId");
    q.bind("off", "未启用");
    for (int i = 0; i < areas.size(); ++i) q.bind(QString("a%1").arg(i), areas[i]);
    QStringList out;
    if (!q.open()) return out;
    for (; !q.eof(); q.next()) out << q.fieldText(column);
    return out;
}

}  // namespace

FilterTreeSource& defaultTreeSource() {
    static DbTreeSource s;
    return s;
}

namespace {

QStringList column(db::Query& q, const char* name) {
    QStringList out;
    if (!q.open()) return out;
    for (; !q.eof(); q.next()) out << q.fieldText(name);
    return out;
}

}  // namespace

QStringList siteUnits(db::Connection& c) {
    db::Query q(c);
    q.setSql("SELECT PU_Name FROM FC_ParticipatingUnits ORDER BY PU_AutoId");
    return column(q, "PU_Name");
}

QStringList siteTeams(db::Connection& c, const QString& unitName) {
    db::Query q(c);
    q.setSql("SELECT TI_Name FROM FC_TeamInfo WHERE PU_AutoId IN (SELECT PU_AutoId FROM FC_ParticipatingUnits "
             "WHERE PU_Name = :unit) ORDER BY TI_Name");
    q.bind("unit", unitName);
    return column(q, "TI_Name");
}

QStringList siteWorkTypes(db::Connection& c) {
    db::Query q(c);
    q.setSql("SELECT WM_Name FROM FC_WordMode ORDER BY WM_Name");
    return column(q, "WM_Name");
}

QStringList terminalIps(db::Connection& c, const QStringList& areas) { return terminalColumn(c, areas, "Dev_IP"); }
QStringList terminalNames(db::Connection& c, const QStringList& areas) {
    return terminalColumn(c, areas, "Dev_Name");
}

}  // namespace records
