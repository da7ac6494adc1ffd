// Area, organisation and project trees of the selection pages, and the
// conditions of their nodes.
#include "permissions/trees.h"

#include <functional>

#include "foundation/grid/grid.h"

namespace perm {

void Condition::andSql(const QString& s) {
    if (s.isEmpty()) return;
    sql = sql.isEmpty() ? s : "(" + sql + ") AND (" + s + ")";
}

QString Condition::param(const QVariant& value) {
    const QString name = "p" + QString::number(binds.size());
    binds.emplace_back(name, value);
    return ":" + name;
}

void Condition::bindTo(db::Query& q) const {
    for (const auto& [k, v] : binds) q.bind(k, v);
}

QString containsParam(Condition& c, const QString& column, const QString& text) {
    return column + " LIKE " + c.param(grid::containsPattern(text)) + grid::kLikeEscape;
}

std::vector<int> Tree::children(int node) const {
    std::vector<int> out;
    for (int i = 0; i < int(nodes.size()); ++i)
        if (nodes[size_t(i)].parent == node) out.push_back(i);
    return out;
}

std::vector<int> Tree::treeOrder() const {
    std::vector<std::vector<int>> kids(nodes.size() + 1);
    for (int i = 0; i < int(nodes.size()); ++i) {
        const int p = nodes[size_t(i)].parent;
        kids[p < 0 ? nodes.size() : size_t(p)].push_back(i);
    }
    std::vector<int> out;
    std::function<void(size_t)> walk = [&](size_t at) {
        for (int k : kids[at]) {
            out.push_back(k);
            walk(size_t(k));
        }
    };
    walk(nodes.size());
    return out;
}

int Tree::find(const QString& text) const {
    if (text.isEmpty()) return -1;
    for (int i : treeOrder())
        if (nodes[size_t(i)].text.contains(text, Qt::CaseSensitive)) return i;
    return -1;
}

bool CoountDevArea(db::Connection& c, bool byIp, Tree* tree, std::vector<TDevshowInfo>* terminals) {
    tree->nodes.clear();
    if (terminals) terminals->clear();
    struct Entry {
        int id;
        QString name;
        int node;
    };
    std::vector<Entry> areas;
    db::Query q(c);
    q.setSql("SELECT DA_AutoID, DA_AreaLev, DA_AreaName, DA_AreaID FROM FC_DevArea ORDER BY DA_AreaLev, DA_AutoID");
    if (!q.open()) return false;
    for (; !q.eof(); q.next()) {
        const QString lev = q.fieldText("DA_AreaLev").trimmed();
        Entry e{q.fieldInt("DA_AutoID"), q.fieldText("DA_AreaName"), -1};
        int parent = -1;
        bool placed = lev == "1";
        if (!placed) {
            const int upper = q.fieldInt("DA_AreaID");
            for (const Entry& a : areas)
                if (a.id == upper) {
                    parent = a.node;
                    placed = parent >= 0;
                    break;
                }
        }
        if (placed) {
            TreeNode n;
            n.text = e.name;
            n.parent = parent;
            n.kind = NodeKind::Area;
            n.level = lev.toInt() > 0 ? lev.toInt() : 1;
            e.node = int(tree->nodes.size());
            tree->nodes.push_back(n);
        }
        areas.push_back(e);
    }
    db::Query d(c);
    d.setSql(QString("SELECT Dev_AutoId, Dev_Name, Dev_IP, Dev_Port, Dev_Password, Dev_Area FROM FC_device "
                     "WHERE Dev_State IS NULL OR Dev_State <> :off ORDER BY ") +
             (byIp ? "Dev_IP, Dev_AutoId" : "Dev_AutoId"));
    d.bind("off", QString("未启用"));
    if (!d.open()) return false;
    for (; !d.eof(); d.next()) {
        TDevshowInfo t{d.fieldText("Dev_IP").trimmed(), d.fieldText("Dev_Port"), d.fieldText("Dev_Password"),
                       d.fieldInt("Dev_AutoId"), d.fieldText("Dev_Name")};
        if (terminals) terminals->push_back(t);
        const QString area = d.fieldText("Dev_Area");
        for (const Entry& a : areas) {
            if (a.name != area) continue;
            if (a.node >= 0) {
                TreeNode n;
                n.text = t.name + ";" + t.ip;
                n.parent = a.node;
                n.kind = NodeKind::Terminal;
                n.level = tree->nodes[size_t(a.node)].level + 1;
                n.devAutoId = t.devAutoId;
                n.ip = t.ip;
                tree->nodes.push_back(n);
            }
            break;
        }
    }
    return true;
}

QString indentByLevel(const QString& name, int level) {
    const int blanks = level <= 1 ? 0 : (level <= 6 ? level : 7);
    return QString(blanks, ' ') + name;
}

QStringList indentedChoices(const Tree& t) {
    QStringList out;
    if (t.nodes.size() <= 1) out << "无";
    for (int i : t.treeOrder())
        if (t.nodes[size_t(i)].kind == NodeKind::Area) out << indentByLevel(t.nodes[size_t(i)].text, t.nodes[size_t(i)].level);
    return out;
}

static TreeNode makeNode(const QString& text, int parent, NodeKind kind, int level) {
    TreeNode n;
    n.text = text;
    n.parent = parent;
    n.kind = kind;
    n.level = level;
    return n;
}

bool CoountDevArea1(db::Connection& c, const QString& rootText, bool enterprises, Tree* out) {
    out->nodes.clear();
    int root = -1;
    if (!rootText.isEmpty()) {
        root = 0;
        out->nodes.push_back(makeNode(rootText, -1, NodeKind::Root, 0));
    }
    struct Entry {
        int id;
        int node;
    };
    std::vector<Entry> entries;
    db::Query q(c);
    q.setSql("SELECT OS_AutoId, OS_Lev, OS_Address1, OS_UpperID FROM FC_OrganizationalStructure WHERE OS_Mark = 1 "
             "ORDER BY OS_Lev, OS_AutoId");
    bool ok = q.open();
    for (; ok && !q.eof(); q.next()) {
        const int level = q.fieldInt("OS_Lev");
        int parent = -2;
        if (q.fieldText("OS_Lev").trimmed() == "1") {
            parent = root;
        } else if (const int upper = q.fieldInt("OS_UpperID"); upper > 0) {
            for (const Entry& e : entries)
                if (e.id == upper) {
                    parent = e.node;
                    break;
                }
        }
        int node = -1;
        if (parent != -2) {
            node = int(out->nodes.size());
            out->nodes.push_back(makeNode(q.fieldText("OS_Address1"), parent, NodeKind::Department, level));
        }
        entries.push_back({q.fieldInt("OS_AutoId"), node});
    }
    out->nodes.push_back(makeNode("未分组", root, NodeKind::Ungrouped, 1));
    if (!ok || !enterprises) return ok;
    db::Query e(c);
    e.setSql("SELECT ET_Name, ET_Address FROM FC_Enterprise ORDER BY ET_AutoId");
    if (!e.open()) return false;
    const size_t orgNodes = out->nodes.size();
    for (; !e.eof(); e.next()) {
        const QString at = e.fieldText("ET_Address");
        for (size_t i = 0; i < orgNodes; ++i) {
            const TreeNode& n = out->nodes[i];
            if ((n.kind == NodeKind::Department || n.kind == NodeKind::Ungrouped) && n.text == at) {
                out->nodes.push_back(makeNode(e.fieldText("ET_Name"), int(i), NodeKind::Enterprise, n.level + 1));
                break;
            }
        }
    }
    return true;
}

Condition SelectPerAddress(const Tree& t, int node, const QString& column, Condition base) {
    if (node < 0 || node >= int(t.nodes.size()) || t.nodes[size_t(node)].kind == NodeKind::Root) return base;
    QStringList parts;
    std::vector<int> todo{node};
    while (!todo.empty()) {
        const int n = todo.back();
        todo.pop_back();
        parts << column + " = " + base.param(t.nodes[size_t(n)].text.trimmed());
        for (int ch : t.children(n)) todo.push_back(ch);
    }
    base.andSql(parts.join(" OR "));
    return base;
}

bool CoountDevArea_Worker(db::Connection& c, Tree* out, QString* error) {
    out->nodes.clear();
    db::Query p(c);
    p.setSql("SELECT PI_Name FROM FC_ProjectInfo ORDER BY PI_AutoId");
    if (!p.open()) {
        if (error) *error = p.lastError();
        return false;
    }
    if (p.eof()) {
        out->nodes.push_back(makeNode("尚未创建项目信息", -1, NodeKind::None, 1));
        return true;
    }
    out->nodes.push_back(makeNode(p.fieldText("PI_Name"), -1, NodeKind::Project, 1));
    db::Query u(c);
    u.setSql("SELECT PU_AutoId, PU_Name FROM FC_ParticipatingUnits ORDER BY PU_Name, PU_AutoId");
    if (!u.open()) {
        if (error) *error = u.lastError();
        return false;
    }
    std::vector<std::pair<int, int>> units;  // PU_AutoId, node
    for (; !u.eof(); u.next()) {
        units.emplace_back(u.fieldInt("PU_AutoId"), int(out->nodes.size()));
        out->nodes.push_back(makeNode(u.fieldText("PU_Name"), 0, NodeKind::Unit, 2));
    }
    db::Query tq(c);
    tq.setSql("SELECT TI_Name, PU_AutoId FROM FC_TeamInfo WHERE PU_AutoId = :u ORDER BY TI_Name, TI_AutoId");
    for (const auto& [id, node] : units) {
        tq.clearBindings();
        tq.bind("u", id);
        if (!tq.open()) {
            if (error) *error = tq.lastError();
            return false;
        }
        for (; !tq.eof(); tq.next()) out->nodes.push_back(makeNode(tq.fieldText("TI_Name"), node, NodeKind::Team, 3));
    }
    return true;
}

Condition SelectPerAddress1(const Tree& t, int node, Condition base, const QString& alias) {
    if (node < 0 || node >= int(t.nodes.size())) return base;
    const TreeNode& n = t.nodes[size_t(node)];
    if (n.kind == NodeKind::Unit) {
        base.andSql(alias + "WI_PName = " + base.param(n.text));
    } else if (n.kind == NodeKind::Team && n.parent >= 0) {
        const QString team = base.param(n.text);
        base.andSql(alias + "WI_TName = " + team + " AND " + alias + "WI_PName = " +
                    base.param(t.nodes[size_t(n.parent)].text));
    }
    return base;  // the project (every worker) or no project adds nothing
}

bool CBox_Worker(db::Connection& c, QStringList* units) {
    *units = QStringList{"所有参建单位"};
    db::Query q(c);
    q.setSql("SELECT PU_Name FROM FC_ParticipatingUnits ORDER BY PU_AutoId");
    if (!q.open()) return false;
    for (; !q.eof(); q.next()) *units << q.fieldText("PU_Name");
    return true;
}

bool loadTeamsOfUnit(db::Connection& c, const QString& unitName, QStringList* teams) {
    *teams = QStringList{"所有班组"};
    if (unitName.isEmpty() || unitName == "所有参建单位") return true;
    db::Query q(c);
    q.setSql("SELECT A.TI_Name FROM FC_TeamInfo A INNER JOIN FC_ParticipatingUnits B ON A.PU_AutoId = B.PU_AutoId "
             "WHERE B.PU_Name = :u ORDER BY A.TI_Name, A.TI_AutoId");
    q.bind("u", unitName);
    if (!q.open()) return false;
    for (; !q.eof(); q.next()) *teams << q.fieldText("TI_Name");
    return true;
}

}  // namespace perm
