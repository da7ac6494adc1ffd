// The enterprise group tree.
#include "site/groups.h"

#include <QRegularExpression>
#include <set>

#include "site/site_internal.h"

namespace site {

// Fills out with the group rows in the order buildGroupTree relies on: lower levels first, so a
// parent comes before its children. The OS_Mark filter keeps out the enterprise mirror rows that
// share the table. Because out is cleared first, a failed statement leaves it empty.
bool readGroupRows(db::Connection& c, std::vector<GroupRow>* out, QString* error) {
    out->clear();
    db::Query q(c);
    if (!runOn(q,
               "SELECT OS_AutoId, OS_Lev, OS_Address1, OS_Mark, OS_UpperID FROM FC_OrganizationalStructure "
               "WHERE OS_Mark = 1 ORDER BY OS_Lev, OS_AutoId",
               {}, error))
        return false;
    for (; !q.eof(); q.next())
        out->push_back({q.fieldInt("OS_AutoId"), q.fieldInt("OS_Lev"), q.fieldText("OS_Address1"), q.fieldInt("OS_Mark"),
                        q.fieldInt("OS_UpperID")});
    return true;
}

// Builds the tree in one pass. Nodes refer to each other by index, not by pointer, since nodes may
// move in memory as the vector grows.
GroupTree buildGroupTree(const std::vector<GroupRow>& rows) {
    GroupTree t;
    t.nodes.push_back({kAllEnterprises, 0, GroupNode::Root, -1, {}});
    std::vector<std::pair<int, int>> placed;  // (row key, node)
    for (const GroupRow& r : rows) {
        int parent = -1;
        if (r.level == 1) {
            // A level 1 row hangs under the root whatever its OS_UpperID holds; addGroup stores -1
            // there.
            parent = 0;
        } else if (r.upper > 0) {
            // Only rows already placed are searched, so a row that comes before its parent finds
            // none. The skip below then drops it, and its own children in turn.
            for (const auto& [key, node] : placed)
                if (key == r.upper) {
                    parent = node;
                    break;
                }
        }
        if (parent < 0) continue;
        const int n = static_cast<int>(t.nodes.size());
        t.nodes.push_back({r.name, r.level, GroupNode::Group, parent, {}});
        t.nodes[parent].children.push_back(n);
        placed.push_back({r.id, n});
    }
    // Added last and without a parent, so it is a second top entry beside the root and not part of
    // the root's subtree.
    t.nodes.push_back({kUngrouped, 0, GroupNode::Ungrouped, -1, {}});
    return t;
}

// Depth-first walk with an explicit stack. Top nodes and children are pushed in reverse so that
// the first one is popped first. With root 0, groups 1 and 2 under it, group 3 under 1 and the
// ungrouped entry 4, the order is 0, 1, 3, 2, 4.
std::vector<int> GroupTree::treeOrder() const {
    std::vector<int> out;
    std::vector<int> stack;
    for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i)
        if (nodes[i].parent < 0) stack.push_back(i);
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        out.push_back(n);
        for (auto it = nodes[n].children.rbegin(); it != nodes[n].children.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

QString indentedGroup(const QString& name, int level) {
    // Level 2 gets two blanks and level 5 five, while level 1 or below gets none and anything
    // above 6 gets seven.
    const int blanks = level <= 1 ? 0 : (level <= 6 ? level : 7);
    return QString(blanks, ' ') + name;
}

QStringList GroupTree::groupList() const {
    QStringList out{"无"};
    for (int n : treeOrder())
        if (nodes[n].kind == GroupNode::Group) out << indentedGroup(nodes[n].name, nodes[n].level);
    return out;
}

// An index outside the tree gives an empty list. The names come in stack order, not tree order,
// which is enough for the IN filter built from them.
QStringList GroupTree::subtreeNames(int node) const {
    QStringList out;
    if (node < 0 || node >= static_cast<int>(nodes.size())) return out;
    std::vector<int> stack{node};
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        // The root's caption is left out, so for the root the result is just the names of the
        // placed groups.
        if (nodes[n].kind != GroupNode::Root) out << nodes[n].name;
        for (int ch : nodes[n].children) stack.push_back(ch);
    }
    return out;
}

int GroupTree::find(const QString& name) const {
    for (int n : treeOrder())
        if (nodes[n].name == name) return n;
    return -1;
}

// The match is case-sensitive, and an empty text matches the first node, which is the root in a
// built tree.
int GroupTree::search(const QString& text) const {
    for (int n : treeOrder())
        if (nodes[n].name.contains(text)) return n;
    return -1;
}

grid::Where SelectETAddress(const GroupTree& tree, int node) {
    grid::Where w;
    // The extra name keeps the list non-empty, even for a node index outside the tree.
    w.addIn("ET_Address", QStringList{"未启用"} + tree.subtreeNames(node));
    return w;
}

// Works on the raw rows, so it also reaches groups that buildGroupTree leaves out. The name itself
// is in the result even when no row has it, and several rows of that name all serve as starting
// points.
QStringList CollectSubgroupNames(const std::vector<GroupRow>& rows, const QString& name) {
    QStringList out{name};
    std::set<int> seen;
    std::vector<int> parents;
    for (const GroupRow& r : rows)
        if (r.name == name && seen.insert(r.id).second) parents.push_back(r.id);
    while (!parents.empty()) {
        const int p = parents.back();
        parents.pop_back();
        // The seen keys make the walk end even if parent keys form a loop. A row with a repeated
        // name adds no second entry, but its children are still followed.
        for (const GroupRow& r : rows)
            if (r.upper == p && seen.insert(r.id).second) {
                if (!out.contains(r.name)) out << r.name;
                parents.push_back(r.id);
            }
    }
    return out;
}

QString nextNewGroupName(const QStringList& names) {
    static const QRegularExpression numbered(QString("^%1(\\d{1,9})$").arg(kNewGroup));
    // Stays 0 when no name matches, which makes the first number 1. Names ending in 2, 10 and x
    // give 11, since the x does not match.
    long long highest = 0;
    for (const QString& n : names) {
        const auto m = numbered.match(n);
        if (m.hasMatch()) highest = std::max(highest, m.captured(1).toLongLong());
    }
    return QString(kNewGroup) + QString::number(highest + 1);
}

GroupAdd addGroup(db::Connection& c, const QString& parentName, int scene, QString* newName, QString* error) {
    if (parentName == kUngrouped) return GroupAdd::UnderUngrouped;
    db::Query q(c);
    // These values describe a group directly under the root; a parent row found below replaces
    // them.
    int level = 1, upper = -1;
    if (parentName != kAllEnterprises) {
        if (!runOn(q,
                   firstRowSql(c.engine(), "OS_AutoId, OS_Lev",
                               "FROM FC_OrganizationalStructure WHERE OS_Address1 = :n AND OS_Mark = 1 "
                               "ORDER BY OS_AutoId"),
                   {{"n", parentName}}, error))
            return GroupAdd::Failed;
        if (!q.eof()) {
            level = q.fieldInt("OS_Lev") + 1;
            upper = q.fieldInt("OS_AutoId");
        }
    }
    // A parent on level 4 still takes a child on level 5, while one on level 5 would give 6 and is
    // refused before anything is written.
    if (level > kMaxGroupLevel) return GroupAdd::TooDeep;
    // No OS_Mark condition here: names of enterprise mirror rows count as used too.
    if (!runOn(q, QString("SELECT OS_Address1 FROM FC_OrganizationalStructure WHERE OS_Address1 LIKE :p"),
               {{"p", QString(kNewGroup) + "%"}}, error))
        return GroupAdd::Failed;
    QStringList names;
    for (; !q.eof(); q.next()) names << q.fieldText("OS_Address1");
    const QString name = nextNewGroupName(names);
    if (!runOn(q,
               "INSERT INTO FC_OrganizationalStructure (OS_AreaType, OS_Lev, OS_Address1, OS_UpperID, OS_Mark) "
               "VALUES (:s, :l, :n, :u, 1)",
               {{"s", QString::number(scene)}, {"l", level}, {"n", name}, {"u", upper}}, error))
        return GroupAdd::Failed;
    if (newName) *newName = name;
    return GroupAdd::Added;
}

GroupRename renameGroup(db::Connection& c, const QString& oldName, const QString& newName, QString* error) {
    // The order decides the result: a fixed entry renamed to itself reports FixedOld, not
    // Unchanged.
    if (oldName == kUngrouped || oldName == kAllEnterprises) return GroupRename::FixedOld;
    if (newName == oldName) return GroupRename::Unchanged;
    // Trimming serves this test only; the name is stored as passed in.
    if (newName.trimmed().isEmpty()) return GroupRename::EmptyName;
    if (newName == kUngrouped || newName == kAllEnterprises) return GroupRename::FixedNew;
    db::Query q(c);
    // Counts rows of every OS_Mark, so a group cannot take a name an enterprise's mirror row
    // already has.
    if (!runOn(q, "SELECT COUNT(*) AS C FROM FC_OrganizationalStructure WHERE OS_Address1 = :n", {{"n", newName}},
               error))
        return GroupRename::Failed;
    if (q.fieldInt("C") > 0) return GroupRename::NameTaken;
    // Persons, schedules and enterprises refer to a group by name, not by key, so all four tables
    // must change together. The chain stops at the first failing statement and hands false to
    // inTransaction.
    const bool ok = inTransaction(c, error, [&] {
        return runOn(q,
                     "UPDATE FC_OrganizationalStructure SET OS_Address1 = :new WHERE OS_Address1 = :old AND OS_Mark = 1",
                     {{"new", newName}, {"old", oldName}}, error) &&
               runOn(q, "UPDATE FC_person SET Per_Address1 = :new WHERE Per_Address1 = :old",
                     {{"new", newName}, {"old", oldName}}, error) &&
               runOn(q, "UPDATE FC_WorkTime SET WT_Name = :new WHERE WT_Name = :old",
                     {{"new", newName}, {"old", oldName}}, error) &&
               runOn(q, "UPDATE FC_Enterprise SET ET_Address = :new WHERE ET_Address = :old",
                     {{"new", newName}, {"old", oldName}}, error);
    });
    return ok ? GroupRename::Renamed : GroupRename::Failed;
}

GroupDelete deleteGroup(db::Connection& c, const QString& name, QString* error) {
    std::vector<GroupRow> rows;
    if (!readGroupRows(c, &rows, error)) return GroupDelete::Failed;
    // The list holds at least the name itself, so the IN conditions below are never empty.
    const QStringList names = CollectSubgroupNames(rows, name);
    grid::Where w;
    w.addIn("ET_Address", names);
    db::Query q(c);
    if (!grid::run(q, "SELECT COUNT(*) AS C FROM FC_Enterprise WHERE " + w.sql(), w, {}, error))
        return GroupDelete::Failed;
    // Enterprises are checked first, so a group holding both enterprises and persons reports
    // HasEnterprises.
    if (q.fieldInt("C") > 0) return GroupDelete::HasEnterprises;
    grid::Where p;
    p.addIn("Per_Address1", names);
    if (!grid::run(q, "SELECT COUNT(*) AS C FROM FC_person WHERE " + p.sql(), p, {}, error)) return GroupDelete::Failed;
    if (q.fieldInt("C") > 0) return GroupDelete::HasPersons;
    grid::Where d;
    d.addIn("OS_Address1", names);
    // Without this condition, an enterprise mirror row with the same name would be deleted as
    // well.
    d.add("OS_Mark = 1");
    if (!grid::run(q, "DELETE FROM FC_OrganizationalStructure WHERE " + d.sql(), d, {}, error))
        return GroupDelete::Failed;
    return GroupDelete::Deleted;
}

}  // namespace site
