// The enterprise group tree: groups (FC_OrganizationalStructure rows with
// OS_Mark 1) of at most five levels under the fixed root "所有企业", with
// the fixed last entry "未分组"; the group list of the enterprise editor,
// the subtree filter of the enterprise list, and adding, renaming and
// deleting groups. UI thread; names are bound.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "foundation/grid/grid.h"

namespace db {
class Connection;
}

namespace site {

inline constexpr const char* kAllEnterprises = "所有企业";
inline constexpr const char* kUngrouped = "未分组";
inline constexpr const char* kNewGroup = "新建组织";
inline constexpr int kMaxGroupLevel = 5;

struct GroupRow {
    int id = 0, level = 0;
    QString name;
    int mark = 1, upper = 0;
};
// Rows of OS_Mark 1 by level, then key; false on a database failure (the
// rows read so far are kept).
bool readGroupRows(db::Connection& c, std::vector<GroupRow>* out, QString* error = nullptr);

struct GroupNode {
    enum Kind { Root, Group, Ungrouped };
    QString name;
    int level = 0;  // 0 for the fixed entries
    Kind kind = Group;
    int parent = -1;
    std::vector<int> children;
};
struct GroupTree {
    std::vector<GroupNode> nodes;  // node 0 the root; the last one "未分组"
    // Nodes in tree (depth-first) order.
    std::vector<int> treeOrder() const;
    // "无", then each group in tree order, indented by its level.
    QStringList groupList() const;
    // The node's name and the names of every group below it.
    QStringList subtreeNames(int node) const;
    int find(const QString& name) const;  // first node of that name in tree order, or -1
    // First node in tree order whose name contains `text`, or -1.
    int search(const QString& text) const;
};
// A row whose parent is not in the tree is left out, with the rows below it.
GroupTree buildGroupTree(const std::vector<GroupRow>& rows);
// A group list entry: the name after blanks by level (none for level 1).
QString indentedGroup(const QString& name, int level);

// The enterprises filed under the node or a group below it (or "未启用").
grid::Where SelectETAddress(const GroupTree& tree, int node);
// The group's name and the names of all groups below it, by parent keys.
QStringList CollectSubgroupNames(const std::vector<GroupRow>& rows, const QString& name);
// The next free "新建组织" + number: one above the highest number among
// `names` that are "新建组织" followed by digits only.
QString nextNewGroupName(const QStringList& names);

enum class GroupAdd { Added, UnderUngrouped, TooDeep, Failed };
// A new group under `parentName` (the root for "所有企业"): level and
// parent key from the parent's row, named by nextNewGroupName.
GroupAdd addGroup(db::Connection& c, const QString& parentName, int scene, QString* newName,
                  QString* error = nullptr);

enum class GroupRename { Renamed, Unchanged, FixedOld, EmptyName, FixedNew, NameTaken, Failed };
// The group rows of the old name, the persons, schedules and enterprises
// filed under it take the new name, in one transaction. A name of blanks
// is refused.
GroupRename renameGroup(db::Connection& c, const QString& oldName, const QString& newName,
                        QString* error = nullptr);

enum class GroupDelete { Deleted, HasEnterprises, HasPersons, Failed };
// The group and every group below it, unless an enterprise or a person is
// filed under one.
GroupDelete deleteGroup(db::Connection& c, const QString& name, QString* error = nullptr);

}  // namespace site
