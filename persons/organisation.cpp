// Department rows, the tree and combos built from them, and tree editing.
#include "persons/organisation.h"

#include <algorithm>
#include <functional>

#include "base/helpers.h"
#include "db/transaction.h"

namespace persons {

int OrgTree::entryByName(const QString& name) const {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Name == name) return int(i);
    return -1;
}

std::vector<int> OrgTree::children(int node) const {
    std::vector<int> out;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].parent == node) out.push_back(int(i));
    return out;
}

QStringList OrgTree::subtreeTexts(int node) const {
    QStringList out;
    if (node < 0 || node >= int(nodes.size())) return out;
    std::function<void(int)> walk = [&](int n) {
        out << nodes[size_t(n)].text.trimmed();
        for (int ch : children(n)) walk(ch);
    };
    walk(node);
    return out;
}

bool loadDepartments(db::Connection& c, std::vector<TOSInfo>* rows) {
    rows->clear();
    db::Query q(c);
    q.setSql("SELECT OS_AutoId, OS_Lev, OS_Address1, OS_Mark, OS_UpperID FROM FC_OrganizationalStructure "
             "WHERE OS_Mark = :m ORDER BY OS_Lev ASC, OS_AutoId ASC");
    q.bind("m", 1);
    if (!q.open()) return false;
    for (; !q.eof(); q.next())
        rows->push_back({q.fieldInt("OS_AutoId"), q.fieldInt("OS_Lev"), q.fieldText("OS_Address1"),
                         q.fieldInt("OS_Mark"), q.fieldInt("OS_UpperID"), -1});
    return true;
}

bool loadPositions(db::Connection& c, QStringList* names) {
    names->clear();
    db::Query q(c);
    q.setSql("SELECT OS_Address2 FROM FC_OrganizationalStructure WHERE OS_Mark = :m ORDER BY OS_AutoId DESC");
    q.bind("m", 2);
    if (!q.open()) return false;
    for (; !q.eof(); q.next()) *names << q.fieldText("OS_Address2");
    return true;
}

bool loadTemplates(db::Connection& c, QStringList* names) {
    names->clear();
    db::Query q(c);
    q.setSql("SELECT PM_Name FROM FC_PowerMode ORDER BY PM_AutoId ASC");
    if (!q.open()) return false;
    for (; !q.eof(); q.next()) *names << q.fieldText("PM_Name");
    return true;
}

bool ensureDefaultPosition(db::Connection& c, int scene, const QString& personWord) {
    if (personWord.isEmpty()) return true;
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS n FROM FC_OrganizationalStructure WHERE OS_Lev = :lev");
    q.bind("lev", 1000);
    if (!q.open()) return false;
    if (q.fieldInt("n") > 0) return true;
    db::Query ins(c);
    ins.setSql("INSERT INTO FC_OrganizationalStructure (OS_AreaType, OS_Address2, OS_Lev, OS_Mark, OS_UpperID) "
               "VALUES (:scene, :word, :lev, :mark, :up)");
    ins.bind("scene", QString::number(scene));
    ins.bind("word", personWord);
    ins.bind("lev", 1000);
    ins.bind("mark", 2);
    ins.bind("up", 0);
    return ins.execSql();
}

namespace {

// Puts the nodes into tree order: each node followed by its subtree.
void toTreeOrder(OrgTree& t) {
    std::vector<int> order;
    std::function<void(int)> walk = [&](int n) {
        order.push_back(n);
        for (size_t i = 0; i < t.nodes.size(); ++i)
            if (t.nodes[i].parent == n) walk(int(i));
    };
    for (size_t i = 0; i < t.nodes.size(); ++i)
        if (t.nodes[i].parent < 0) walk(int(i));
    std::vector<int> newIndex(t.nodes.size(), -1);
    for (size_t i = 0; i < order.size(); ++i) newIndex[size_t(order[i])] = int(i);
    std::vector<OrgNode> nodes;
    for (int old : order) {
        OrgNode n = t.nodes[size_t(old)];
        if (n.parent >= 0) n.parent = newIndex[size_t(n.parent)];
        nodes.push_back(n);
    }
    t.nodes = std::move(nodes);
    for (auto& e : t.entries)
        if (e.Node >= 0) e.Node = newIndex[size_t(e.Node)];
    if (t.root >= 0) t.root = newIndex[size_t(t.root)];
    if (t.ungrouped >= 0) t.ungrouped = newIndex[size_t(t.ungrouped)];
}

int addNode(OrgTree& t, const QString& text, int parent, int entry) {
    OrgNode n;
    n.text = text;
    n.parent = parent;
    n.depth = parent < 0 ? 0 : t.nodes[size_t(parent)].depth + 1;
    n.entry = entry;
    t.nodes.push_back(n);
    return int(t.nodes.size()) - 1;
}

void addDepartmentRows(OrgTree& t, const std::vector<TOSInfo>& rows) {
    for (const TOSInfo& r : rows) {
        int parent = -1;
        if (r.Level == 1) {
            parent = t.root;
        } else if (r.UpperId > 0) {
            for (const TOSInfo& e : t.entries)
                if (e.OS_AutoId == r.UpperId) {
                    parent = e.Node;
                    break;
                }
        }
        TOSInfo e = r;
        e.Node = -1;
        t.entries.push_back(e);
        if (parent < 0) continue;  // no parent in the tree: left out
        const int entry = int(t.entries.size()) - 1;
        t.entries.back().Node = addNode(t, r.Name, parent, entry);
    }
}

}  // namespace

OrgTree buildDepartmentTree(const std::vector<TOSInfo>& rows, const QString& rootText, const QString& ungroupedText) {
    OrgTree t;
    t.root = addNode(t, rootText, -1, -1);
    addDepartmentRows(t, rows);
    t.ungrouped = addNode(t, ungroupedText, -1, -1);
    toTreeOrder(t);
    return t;
}

bool buildEnterpriseTree(db::Connection& c, const QString& rootText, const QString& ungroupedText, OrgTree* out) {
    std::vector<TOSInfo> rows;
    const bool ok = loadDepartments(c, &rows);
    OrgTree t;
    t.root = addNode(t, rootText, -1, -1);
    addDepartmentRows(t, rows);
    t.ungrouped = addNode(t, ungroupedText, -1, -1);
    t.entries.push_back({-1, 1, ungroupedText, 1, -1, t.ungrouped});
    t.nodes[size_t(t.ungrouped)].entry = int(t.entries.size()) - 1;
    db::Query q(c);
    q.setSql("SELECT ET_Name, ET_Address FROM FC_Enterprise ORDER BY ET_AutoId");
    bool okEt = q.open();
    for (; okEt && !q.eof(); q.next()) {
        const int parent = t.entryByName(q.fieldText("ET_Address"));
        if (parent < 0 || t.entries[size_t(parent)].Node < 0) continue;
        TOSInfo e;
        e.OS_AutoId = 0;
        e.Level = t.entries[size_t(parent)].Level + 1;
        e.Name = q.fieldText("ET_Name");
        e.Mark = 3;
        e.UpperId = t.entries[size_t(parent)].OS_AutoId;
        t.entries.push_back(e);
        t.entries.back().Node = addNode(t, e.Name, t.entries[size_t(parent)].Node, int(t.entries.size()) - 1);
    }
    toTreeOrder(t);
    *out = std::move(t);
    return ok && okEt;
}

QString indentedName(const QString& name, int level) {
    int pad = 7;
    if (level == 1) pad = 0;
    else if (level >= 2 && level <= 6) pad = level;
    return QString(pad, ' ') + name;
}

QStringList departmentComboItems(const OrgTree& t, const QString& noneText, const QString& ungroupedText) {
    QStringList items{noneText};
    for (const OrgNode& n : t.nodes) {
        const int e = t.entryByName(n.text);
        if (e < 0 || n.text == ungroupedText) continue;
        items << indentedName(n.text, t.entries[size_t(e)].Level);
    }
    items << ungroupedText;
    return items;
}

QStringList CollectChildDepartments(const std::vector<TOSInfo>& entries, int id) {
    QStringList names;
    std::vector<int> ids;
    for (const TOSInfo& e : entries)
        if (e.OS_AutoId == id) {
            names << e.Name;
            ids.push_back(id);
            break;
        }
    // Depth first; a broken table with a cycle stops at ids already named.
    std::function<void(int)> walk = [&](int parent) {
        for (const TOSInfo& e : entries) {
            if (e.UpperId != parent || e.OS_AutoId <= 0) continue;
            if (std::find(ids.begin(), ids.end(), e.OS_AutoId) != ids.end()) continue;
            ids.push_back(e.OS_AutoId);
            names << e.Name;
            walk(e.OS_AutoId);
        }
    };
    if (!ids.empty()) walk(id);
    return names;
}

namespace {

bool departmentExists(db::Connection& c, const QString& name, bool* exists) {
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS n FROM FC_OrganizationalStructure WHERE OS_Mark = :m AND OS_Address1 = :name");
    q.bind("m", 1);
    q.bind("name", name);
    if (!q.open()) return false;
    *exists = q.fieldInt("n") > 0;
    return true;
}

}  // namespace

OrgResult addDepartment(db::Connection& c, int scene, const QString& parentName, const QString& prefix,
                        QString* newName) {
    int level = 1, parent = -1;
    if (!parentName.isEmpty()) {
        db::Query q(c);
        q.setSql("SELECT OS_AutoId, OS_Lev FROM FC_OrganizationalStructure WHERE OS_Mark = :m AND OS_Address1 = :n "
                 "ORDER BY OS_AutoId");
        q.bind("m", 1);
        q.bind("n", parentName.trimmed());
        if (!q.open()) return OrgResult::Failed;
        if (!q.eof()) {
            level = q.fieldInt("OS_Lev") + 1;
            parent = q.fieldInt("OS_AutoId");
        }
    }
    if (level >= 6) return OrgResult::TooDeep;
    // The largest number after the prefix; names where something else
    // follows the prefix are not counted.
    db::Query q(c);
    q.setSql("SELECT OS_Address1 FROM FC_OrganizationalStructure WHERE OS_Mark = :m AND OS_Address1 LIKE :p ESCAPE '!'");
    q.bind("m", 1);
    QString esc = prefix;
    esc.replace("!", "!!").replace("%", "!%").replace("_", "!_");
    q.bind("p", esc + "%");
    if (!q.open()) return OrgResult::Failed;
    QStringList names;
    for (; !q.eof(); q.next()) names << q.fieldText("OS_Address1");
    const QString name = app::NextNumberedName(prefix, names);
    db::Query ins(c);
    ins.setSql("INSERT INTO FC_OrganizationalStructure (OS_AreaType, OS_Lev, OS_Address1, OS_UpperID, OS_Mark) "
               "VALUES (:scene, :lev, :name, :up, :mark)");
    ins.bind("scene", QString::number(scene));
    ins.bind("lev", level);
    ins.bind("name", name);
    ins.bind("up", parent);
    ins.bind("mark", 1);
    if (!ins.execSql()) return OrgResult::Failed;
    if (newName) *newName = name;
    return OrgResult::Done;
}

OrgResult renameDepartment(db::Connection& c, const QString& oldName, const QString& newName,
                           const QStringList& reserved) {
    if (reserved.contains(oldName) || reserved.contains(newName)) return OrgResult::Reserved;
    if (newName.trimmed().isEmpty()) return OrgResult::EmptyName;
    if (oldName == newName) return OrgResult::Done;
    bool exists = false;
    if (!departmentExists(c, newName, &exists)) return OrgResult::Failed;
    if (exists) return OrgResult::NameExists;
    db::Transaction t(c);
    if (!t.open()) return OrgResult::Failed;
    struct Step {
        const char* sql;
    };
    const Step steps[] = {
        {"UPDATE FC_OrganizationalStructure SET OS_Address1 = :new WHERE OS_Mark = 1 AND OS_Address1 = :old"},
        {"UPDATE FC_person SET Per_Address1 = :new WHERE Per_Address1 = :old"},
        {"UPDATE FC_WorkTime SET WT_Name = :new WHERE WT_Name = :old"},
    };
    for (const Step& s : steps) {
        db::Query q(c);
        q.setSql(s.sql);
        q.bind("new", newName);
        q.bind("old", oldName);
        if (!q.execSql()) return OrgResult::Failed;
    }
    if (!t.commit()) return OrgResult::Failed;
    return OrgResult::Done;
}

OrgResult deleteDepartments(db::Connection& c, const QStringList& names) {
    if (names.isEmpty()) return OrgResult::Done;
    QStringList marks;
    for (int i = 0; i < names.size(); ++i) marks << ":n" + QString::number(i);
    const QString in = "(" + marks.join(", ") + ")";
    auto bindNames = [&](db::Query& q) {
        for (int i = 0; i < names.size(); ++i) q.bind("n" + QString::number(i), names[i]);
    };
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS n FROM FC_person WHERE Per_Address1 IN " + in);
    bindNames(q);
    if (!q.open()) return OrgResult::Failed;
    if (q.fieldInt("n") > 0) return OrgResult::HasPersons;
    db::Query del(c);
    del.setSql("DELETE FROM FC_OrganizationalStructure WHERE OS_Mark = 1 AND OS_Address1 IN " + in);
    bindNames(del);
    return del.execSql() ? OrgResult::Done : OrgResult::Failed;
}

}  // namespace persons
