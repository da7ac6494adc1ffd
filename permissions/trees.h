// The hierarchies of the selection pages, without widgets: device areas with
// their terminals, the organisation (with enterprises), the construction
// project with units and work teams, the indented choice lists, and the
// query conditions of a chosen node. Terminals are carried by their key
// (Dev_AutoId) and IP in the node, never read back from the node text.
// Runs on the thread that owns the connection.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

#include "db/connection.h"

namespace perm {

// A condition with its bound values: `sql` uses the names in `binds`.
struct Condition {
    QString sql;  // empty: no condition
    std::vector<std::pair<QString, QVariant>> binds;
    bool empty() const { return sql.isEmpty(); }
    // Adds "a and s" (s uses names made by param()).
    void andSql(const QString& s);
    // A fresh parameter name for `value` ("p0", "p1" ...).
    QString param(const QVariant& value);
    void bindTo(db::Query& q) const;
    // " WHERE ..." or "".
    QString where() const { return sql.isEmpty() ? QString() : " WHERE " + sql; }
};
// "col LIKE :p ESCAPE '!'" with the text as a bound parameter, matched
// anywhere and as typed (% and _ are no wildcards).
QString containsParam(Condition& c, const QString& column, const QString& text);

enum class NodeKind { Area, Terminal, Root, Department, Ungrouped, Enterprise, Project, Unit, Team, None };

struct TreeNode {
    QString text;
    int parent = -1;  // node index; -1 for a top node
    NodeKind kind = NodeKind::Area;
    int level = 1;    // area level of an area node
    int devAutoId = 0;  // terminal nodes: the terminal's key
    QString ip;         // terminal nodes
};

// Nodes in insertion order; each node after its parent.
struct Tree {
    std::vector<TreeNode> nodes;
    std::vector<int> children(int node) const;
    // Node indexes depth first, children in insertion order.
    std::vector<int> treeOrder() const;
    // First node in tree order whose text contains `text` (case-sensitive), -1.
    int find(const QString& text) const;
};

// One enabled terminal (the device list of the download queue page).
struct TDevshowInfo {
    QString ip, port, password;
    int devAutoId = 0;
    QString name;
};

// Device areas ordered by level, then key, with the terminals whose state is
// not "未启用" under the first area of their area name; an area without its
// parent is left out. Terminals by key, or by IP when `byIp`. False on a
// database error (the tree holds what was read).
bool CoountDevArea(db::Connection& c, bool byIp, Tree* tree, std::vector<TDevshowInfo>* terminals = nullptr);
// The choice list of an area (or organisation) tree: "无" first when the
// tree has at most one node, then every node indented by its level (level 1
// none, 2..6 that many blanks, deeper 7).
QStringList indentedChoices(const Tree& t);
QString indentByLevel(const QString& name, int level);

// The organisation tree of a selection page: departments (OS_Mark 1) by
// level, then key, each under the first department whose key is its
// OS_UpperID (level 1 at the top, or under the root "所有" + short word when
// rootText is not empty; a row without its parent is left out), then
// "未分组"; with `enterprises` each enterprise under the first node named
// like its ET_Address.
bool CoountDevArea1(db::Connection& c, const QString& rootText, bool enterprises, Tree* out);
// Organisation condition: `column` equals the node's text or that of any
// node below it; the root and an unknown node add nothing. The result is
// `base` with the node's condition added.
Condition SelectPerAddress(const Tree& t, int node, const QString& column, Condition base = {});

// The project tree of the construction site: the first project, its units by
// name, their work teams by name; "尚未创建项目信息" alone without a project.
bool CoountDevArea_Worker(db::Connection& c, Tree* out, QString* error = nullptr);
// Condition of a project-tree node on the worker columns WI_PName / WI_TName.
// `alias` prefixes the columns ("B." where the worker table is joined as B).
Condition SelectPerAddress1(const Tree& t, int node, Condition base = {}, const QString& alias = QString());

// "所有参建单位" + units by key; teams of a unit: "所有班组" + TI_Name by name.
bool CBox_Worker(db::Connection& c, QStringList* units);
bool loadTeamsOfUnit(db::Connection& c, const QString& unitName, QStringList* teams);

}  // namespace perm
