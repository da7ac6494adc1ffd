// Organisation tree of the report pages: fillers and node conditions.
#include "attendance/reports/report_tree.h"

#include <functional>

#include "foundation/texts/texts.h"

namespace reports {

// Scenes run from 0 to 6, one entry each, and the bounds test must follow the table's length. On
// false *out is left untouched; on true it must point to a valid object.
bool sceneTexts(int scene, SceneTexts* out) {
    static const SceneTexts k[] = {{"楼栋单元", "楼栋", "身份"},   {"班组名称", "班组", "工种"},
                                   {"企业名称", "企业", "人员类型"}, {"班级/部门", "班级/部门", "身份"},
                                   {"科室名称", "科室", "岗位"},   {"科室名称", "科室", "职称"},
                                   {"楼栋单元", "楼栋", "身份"}};
    if (scene < 0 || scene > 6) return false;
    *out = k[scene];
    return true;
}

// Returns the item's index, which serves as its lasting handle: items are only appended here, so
// parent and children can hold plain numbers that survive the vector's growth. A negative parent
// makes a top-level item; otherwise it must be an index returned earlier.
int ReportTree::add(int parent, const QString& name, int level, TreeItem::Kind kind) {
    TreeItem it;
    it.name = name;
    it.level = level;
    it.kind = kind;
    it.parent = parent;
    items.push_back(it);
    const int id = static_cast<int>(items.size()) - 1;
    if (parent >= 0)
        items[parent].children.push_back(id);
    else
        topLevel.push_back(id);
    return id;
}

// Each item comes before its children, and siblings keep the order they were added in. This
// differs from the order of items, since the fillers may add all units of one level before those
// of the next.
std::vector<int> ReportTree::treeOrder() const {
    std::vector<int> out;
    std::function<void(int)> walk = [&](int i) {
        out.push_back(i);
        for (int c : items[i].children) walk(c);
    };
    for (int t : topLevel) walk(t);
    return out;
}

namespace {
// Shown words of the fixed nodes, by their stored text.
struct Fixed {
    const char* zh;
    const char* en;
};
const Fixed kFixed[] = {{"所有", "All "},          {"未分组", "Ungrouped"},     {"所有企业", "All enterprises"},
                        {"尚未创建项目信息", "No project yet"}, {"楼栋", "buildings"}, {"班组", "teams"},
                        {"企业", "enterprises"},   {"班级/部门", "classes/departments"}, {"科室", "sections"},
                        {"楼栋单元", "Building/unit"}, {"班组名称", "Team"}, {"企业名称", "Enterprise"},
                        {"科室名称", "Section"}, {"身份", "Identity"}, {"工种", "Trade"}, {"人员类型", "Person type"},
                        {"岗位", "Post"}, {"职称", "Title"}, {"姓名/编号", "Name/code"}};
}  // namespace

// The table is asked first, by exact text. Other words have no English form: they are turned into
// traditional characters for language 1 and otherwise returned unchanged. A negative language
// means the current one.
QString sceneWord(const QString& zh, int language) {
    for (const Fixed& f : kFixed)
        if (zh == QString::fromUtf8(f.zh)) return texts::InLanguage(f.zh, f.en, language);
    const int l = language < 0 ? texts::CurrentLanguage : language;
    return l == 1 ? texts::ToTraditionalChinese(zh) : zh;
}

namespace {
QString word(const QString& zh, int language) { return sceneWord(zh, language); }
}  // namespace

QString ReportTree::shown(int item, int language) const {
    const TreeItem& it = items[item];
    switch (it.kind) {
        case TreeItem::Root:
            // A root made as "所有" plus an area word is translated in two parts: "所有楼栋" gives "All
            // " and "buildings". "所有企业" has its own entry in the table and must not be split.
            if (it.name.startsWith("所有") && it.name != "所有企业")
                return word("所有", language) + word(it.name.mid(2), language);
            return word(it.name, language);
        case TreeItem::Ungrouped:
        case TreeItem::Empty:
            return word(it.name, language);
        default:
            return it.name;  // stored names are shown as they are
    }
}

namespace {
// Needs parents before their children: a parent is looked up among the units already placed, so
// the callers sort by OS_Lev.
void placeUnits(db::Query& q, ReportTree& t, int root, bool withIsWork) {
    for (; !q.eof(); q.next()) {
        const int id = q.fieldInt("OS_AutoId");
        const int upper = q.fieldInt("OS_UpperID");
        const QString lev = q.fieldText("OS_Lev").trimmed();
        const QString name = q.fieldText("OS_Address1");
        int parentItem = -1;
        // Level 1 hangs on the root whatever its OS_UpperID says; other levels need a parent id
        // above 0.
        if (lev == "1") {
            parentItem = root;
        } else if (upper > 0) {
            for (const TCWSSInfo& n : t.Nodes)
                if (n.Id == upper && n.Node >= 0) {
                    parentItem = n.Node;
                    break;
                }
        }
        // A dropped unit is not entered in Nodes either, so everything below it is dropped as
        // well.
        if (parentItem < 0) continue;  // parent not in the tree: not shown
        TCWSSInfo e;
        e.Id = id;
        e.Level = lev.toInt();
        e.Name = name;
        e.Mark = q.fieldInt("OS_Mark");
        if (withIsWork) {
            const QString w = q.fieldText("OS_IsWork");
            e.IsWork = w.isEmpty() ? 0 : w.toInt();
        }
        // Links the database id to the tree index, which is what the parent search above reads for
        // later rows.
        e.Node = t.add(parentItem, name, e.Level, TreeItem::Unit);
        t.Nodes.push_back(e);
    }
}
}  // namespace

ReportTree CoountPersonArea(db::Connection& c, const QString& areaWord) {
    ReportTree t;
    const int root = t.add(-1, "所有" + areaWord, 0, TreeItem::Root);
    db::Query q(c);
    q.setSql("SELECT * FROM FC_OrganizationalStructure WHERE OS_Mark = 1 OR OS_Mark = 3 ORDER BY OS_Lev, OS_AutoId");
    if (q.open()) placeUnits(q, t, root, true);
    // Stands beside the root, not below it, so a condition that SelectPerAddress builds from the
    // root leaves this name out. It is added even when the query fails.
    t.add(-1, "未分组", 1, TreeItem::Ungrouped);
    t.selected = root;
    return t;
}

ReportTree CoountDevArea1_2(db::Connection& c) {
    ReportTree t;
    const int root = t.add(-1, "所有企业", 0, TreeItem::Root);
    db::Query q(c);
    q.setSql("SELECT * FROM FC_OrganizationalStructure WHERE OS_Mark = 1 ORDER BY OS_Lev, OS_AutoId");
    if (q.open()) placeUnits(q, t, root, false);
    TCWSSInfo none;
    none.Id = -1;
    none.Level = 1;
    none.Name = "未分组";
    none.Mark = 1;
    none.Node = t.add(-1, "未分组", 1, TreeItem::Ungrouped);
    // Entered in Nodes so that enterprises whose address is "未分组" find it as owner. Its id of -1
    // can be no unit's parent, since placeUnits looks only for ids above 0.
    t.Nodes.push_back(none);
    q.close();
    q.setSql("SELECT ET_Name, ET_Address FROM FC_Enterprise ORDER BY ET_AutoId");
    if (q.open()) {
        for (; !q.eof(); q.next()) {
            const QString addr = q.fieldText("ET_Address");
            const TCWSSInfo* owner = nullptr;
            for (const TCWSSInfo& n : t.Nodes)
                if (n.Node >= 0 && n.Name == addr) {
                    owner = &n;
                    break;
                }
            if (!owner) continue;
            // owner points into t.Nodes, which the push_back below may move in memory, so its
            // values are copied out first.
            const int level = owner->Level + 1;
            const int node = owner->Node;
            TCWSSInfo e;
            e.Name = q.fieldText("ET_Name");
            e.Level = level;
            t.add(node, e.Name, level, TreeItem::Enterprise);
            t.Nodes.push_back(e);
        }
    }
    return t;
}

ReportTree CoountDevArea_Worker(db::Connection& c) {
    ReportTree t;
    db::Query q(c);
    q.setSql("SELECT PI_Name FROM FC_ProjectInfo ORDER BY PI_AutoId");
    // A failed query and an empty table look the same to the user: a single placeholder item.
    // Otherwise the first project alone becomes the root.
    if (!q.open() || q.eof()) {
        t.add(-1, "尚未创建项目信息", 0, TreeItem::Empty);
        return t;
    }
    const int root = t.add(-1, q.fieldText("PI_Name"), 0, TreeItem::Project);
    q.close();
    q.setSql("SELECT PU_AutoId, PU_Name FROM FC_ParticipatingUnits ORDER BY PU_Name, PU_AutoId");
    if (!q.open()) return t;
    db::Query teams(c);
    // Set once and bound anew for each unit. If it fails for one unit, that company stays in the
    // tree without teams.
    teams.setSql("SELECT TI_Name FROM FC_TeamInfo WHERE PU_AutoId = :u ORDER BY TI_Name, TI_AutoId");
    for (; !q.eof(); q.next()) {
        const int unit = t.add(root, q.fieldText("PU_Name"), 1, TreeItem::Company);
        teams.bind("u", q.fieldInt("PU_AutoId"));
        if (!teams.open()) continue;
        for (; !teams.eof(); teams.next()) t.add(unit, teams.fieldText("TI_Name"), 2, TreeItem::Team);
        teams.finish();
    }
    return t;
}

// Scenes 1 and 2 have trees from tables of their own; each other value, even one outside 0 to 6,
// gets the unit tree under the given area word.
ReportTree fillForScene(db::Connection& c, int scene, const SceneTexts& t) {
    if (scene == 2) return CoountDevArea1_2(c);
    if (scene == 1) return CoountDevArea_Worker(c);
    return CoountPersonArea(c, t.AreaWord);
}

namespace {
Where equalsAny(const QString& column, const QVariantList& names) {
    Where w;
    // No names means no condition, hence no restriction; "IN ()" would not be valid SQL.
    if (names.isEmpty()) return w;
    QStringList marks;
    for (int i = 0; i < names.size(); ++i) marks << "?";
    w.add(column + " IN (" + marks.join(", ") + ")", names);
    return w;
}
}  // namespace

// Matches the item's own name or that of any item below it, at every depth. Names are compared
// without their path, so equally named units in other branches match too. An index outside the
// tree gives an empty condition, which restricts nothing.
Where SelectPerAddress(const ReportTree& tree, int item, const QString& column) {
    if (item < 0 || item >= static_cast<int>(tree.items.size())) return {};
    QVariantList names{tree.items[item].name.trimmed()};
    std::function<void(int)> walk = [&](int i) {
        for (int c : tree.items[i].children) {
            names << tree.items[c].name;
            walk(c);
        }
    };
    walk(item);
    return equalsAny(column, names);
}

// For a column that holds company and team names joined without a separator. Company "A" with
// teams "T1" and "T2" gives IN ("A", "AT1", "AT2"), and its team "T1" alone gives "AT1". Other
// kinds, such as the project root, give no condition.
Where SelectPerAddress1(const ReportTree& tree, int item, const QString& column) {
    if (item < 0 || item >= static_cast<int>(tree.items.size())) return {};
    const TreeItem& it = tree.items[item];
    switch (it.kind) {
        case TreeItem::Company: {
            QVariantList names{it.name};
            for (int c : it.children) names << it.name + tree.items[c].name;
            return equalsAny(column, names);
        }
        case TreeItem::Team:
            return equalsAny(column, {tree.items[it.parent].name + it.name});
        default:
            return {};
    }
}

int findNode(const ReportTree& tree, const QString& text, int language) {
    // Every text contains the empty one, so without this test an empty search would find the first
    // item.
    if (text.isEmpty()) return -1;
    // Searches the words as displayed in that language, from the top down, and returns the first
    // hit; repeating the search gives the same item again.
    for (int i : tree.treeOrder())
        if (tree.shown(i, language).contains(text, Qt::CaseSensitive)) return i;
    return -1;
}

}  // namespace reports
