// The organisation of the person page: department rows of
// FC_OrganizationalStructure, the tree built from them (no widgets: nodes in
// tree order), the combo lists, and the editing rules (add below a node,
// rename with the cascade into persons and schedules, delete a branch that
// no person belongs to). Runs on the thread that owns the connection.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "db/connection.h"

namespace persons {

// One department row (OS_Mark 1), or an enterprise mirror entry.
struct TOSInfo {
    int OS_AutoId = 0;
    int Level = 0;
    QString Name;
    int Mark = 1;
    int UpperId = 0;
    int Node = -1;  // index into OrgTree::nodes, -1 when left out of the tree
};

struct OrgNode {
    QString text;
    int parent = -1;  // node index, -1 for a top-level node
    int depth = 0;    // 0 for a top-level node
    int entry = -1;   // index into OrgTree::entries; -1 for the root and "未分组"
};

// Nodes in tree order (each node after its parent, children in row order).
struct OrgTree {
    std::vector<OrgNode> nodes;
    std::vector<TOSInfo> entries;  // the node table
    int root = -1;       // the "所有..." node
    int ungrouped = -1;  // the "未分组" node
    // Index of the first entry with this name, -1 when none.
    int entryByName(const QString& name) const;
    // The node's text and the texts of every node below it.
    QStringList subtreeTexts(int node) const;
    std::vector<int> children(int node) const;
};

// Department rows ordered by level, then key. False on a database error
// (rows read so far are kept).
bool loadDepartments(db::Connection& c, std::vector<TOSInfo>* rows);
// Position names (OS_Mark 2), newest first.
bool loadPositions(db::Connection& c, QStringList* names);
// Template names in key order.
bool loadTemplates(db::Connection& c, QStringList* names);
// Inserts the default position row (level 1000) when the person word is not
// empty and no such row exists.
bool ensureDefaultPosition(db::Connection& c, int scene, const QString& personWord);

// The department tree: the root, the rows whose parent is present (a row of
// level 1 under the root), then "未分组".
OrgTree buildDepartmentTree(const std::vector<TOSInfo>& rows, const QString& rootText, const QString& ungroupedText);
// The office-building tree: departments, "未分组" as an entry, and each
// enterprise under the first entry named like its ET_Address.
bool buildEnterpriseTree(db::Connection& c, const QString& rootText, const QString& ungroupedText, OrgTree* out);

// A name as the department combos show it, indented by its level.
QString indentedName(const QString& name, int level);
// "无", every node that names an entry (indented by the entry's level), "未分组".
QStringList departmentComboItems(const OrgTree& t, const QString& noneText, const QString& ungroupedText);

// Names of the entry with this id and of every entry below it (depth first).
QStringList CollectChildDepartments(const std::vector<TOSInfo>& entries, int id);

enum class OrgResult {
    Done,
    Ungrouped,     // "未分组" takes no children
    TooDeep,       // a sixth level
    Reserved,      // the root or "未分组"
    NameExists,    // another department has the name
    HasPersons,    // persons belong to the branch
    EmptyName,
    Failed,        // database error; nothing changed
};

// Adds a department below the department `parentName` ("" for the root):
// level 1 and parent -1 under the root. The name is `prefix` + (largest
// number after the prefix among the departments + 1).
OrgResult addDepartment(db::Connection& c, int scene, const QString& parentName, const QString& prefix,
                        QString* newName);
// Renames a department and the persons and schedules that name it, in one
// transaction. `reserved` are the root and "未分组" texts.
OrgResult renameDepartment(db::Connection& c, const QString& oldName, const QString& newName,
                           const QStringList& reserved);
// Deletes the departments named, unless a person belongs to one of them.
OrgResult deleteDepartments(db::Connection& c, const QStringList& names);

}  // namespace persons
