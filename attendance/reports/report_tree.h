// The organisation tree of the report pages, without widgets: the scene
// texts, the three fillers and the address condition of a node. Tree items
// carry the stored name and level; a condition never reads a shown label.
#pragma once

#include <QString>
#include <vector>

#include "attendance/reports/report_frame.h"

namespace reports {

struct SceneTexts {
    QString AreaCaption, AreaWord, TypeCaption;  // stored (Simplified Chinese) texts
};
// False (texts unchanged) for a scene outside 0-6.
bool sceneTexts(int scene, SceneTexts* out);
// A scene text or fixed tree word as shown in `language` (-1: the current one).
QString sceneWord(const QString& zh, int language = -1);

// One entry per tree node standing for an organisation unit.
struct TCWSSInfo {
    int Id = 0;  // OS_AutoId; -1 for "未分组"
    int Level = 0;
    QString Name;
    int Mark = 0;
    int IsWork = 0;
    int Node = -1;  // index into ReportTree::items, -1 when none was recorded
};

struct TreeItem {
    enum Kind { Root, Unit, Ungrouped, Project, Company, Team, Enterprise, Empty };
    QString name;  // stored name: what conditions compare
    int level = 0;
    Kind kind = Unit;
    int parent = -1;
    std::vector<int> children;
};

struct ReportTree {
    std::vector<TreeItem> items;  // tree order: parents before children
    std::vector<int> topLevel;
    std::vector<TCWSSInfo> Nodes;
    int selected = -1;
    int add(int parent, const QString& name, int level, TreeItem::Kind kind);
    // Items in tree (depth-first) order.
    std::vector<int> treeOrder() const;
    // The shown text of an item (translated for the root words).
    QString shown(int item, int language = -1) const;
};

// Fillers; a failing read leaves the tree as far as it was filled.
ReportTree CoountPersonArea(db::Connection& c, const QString& areaWord);
ReportTree CoountDevArea1_2(db::Connection& c);
ReportTree CoountDevArea_Worker(db::Connection& c);
ReportTree fillForScene(db::Connection& c, int scene, const SceneTexts& t);

// The node's condition on `column`: it equals the node's name or the name
// of any node below it (scenes other than 1).
Where SelectPerAddress(const ReportTree& tree, int item, const QString& column);
// Scene 1: project -> empty (all rows); unit -> the unit's teams (unit name
// followed by a team name) and the unit's own name; team -> unit name
// followed by team name.
Where SelectPerAddress1(const ReportTree& tree, int item, const QString& column);
// First item in tree order whose shown text contains `text` (case-sensitive), or -1.
int findNode(const ReportTree& tree, const QString& text, int language = -1);

}  // namespace reports
