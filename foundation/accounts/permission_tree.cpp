// Permission tree and name list widgets.
#include "foundation/accounts/permission_tree.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "foundation/accounts/permission.h"

namespace accounts {

// Converts between a tree's check boxes and the permission string, and fills and searches the name
// lists. The conversion rests on the iterator's order, parents before their children: an item's
// place in that walk is its node number, so inserting or moving an item shifts the meaning of
// stored strings.
QList<QTreeWidgetItem*> permissionNodes(QTreeWidget* tree) {
    QList<QTreeWidgetItem*> out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) out << *it;
    return out;
}

QString powerFromTree(QTreeWidget* tree) {
    std::vector<NodeState> states;
    for (QTreeWidgetItem* n : permissionNodes(tree)) {
        switch (n->checkState(0)) {
            case Qt::Checked: states.push_back(NodeState::Checked); break;
            case Qt::Unchecked: states.push_back(NodeState::Unchecked); break;
            case Qt::PartiallyChecked: states.push_back(NodeState::Partial); break;
        }
    }
    return powerFromStates(states);
}

void loadPowerIntoTree(QTreeWidget* tree, const QString& power) {
    const QList<QTreeWidgetItem*> nodes = permissionNodes(tree);
    // Sized by the tree, so every index of the loop below is valid.
    const std::vector<NodeLoad> load = loadFromPower(power, static_cast<int>(nodes.size()));
    for (int i = 1; i < nodes.size(); ++i) {
        const NodeLoad& l = load[static_cast<std::size_t>(i)];
        // On items with automatic tristate, checking a parent also sets its children; since
        // parents come first, a child's own character still wins.
        if (l.set) nodes[i]->setCheckState(0, l.checked ? Qt::Checked : Qt::Unchecked);
    }
}

void uncheckTree(QTreeWidget* tree) {
    for (QTreeWidgetItem* n : permissionNodes(tree)) n->setCheckState(0, Qt::Unchecked);
}

void fillNameList(QTreeWidget* list, const QString& rootCaption, const QStringList& names) {
    // Deletes the old items, so pointers obtained from the list earlier become invalid.
    list->clear();
    auto* root = new QTreeWidgetItem(list, {rootCaption});
    for (const QString& n : names) new QTreeWidgetItem(root, {n});
    list->expandAll();
}

QTreeWidgetItem* listRoot(QTreeWidget* list) { return list->topLevelItemCount() ? list->topLevelItem(0) : nullptr; }

QTreeWidgetItem* selectNamed(QTreeWidget* list, const QString& name) {
    QTreeWidgetItem* root = listRoot(list);
    if (!root) return nullptr;
    // Looks at direct children of the root only; without a match the current item stays as it was.
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->text(0) == name) {
            list->setCurrentItem(root->child(i));
            return root->child(i);
        }
    }
    return nullptr;
}

QTreeWidgetItem* selectContaining(QTreeWidget* list, const QString& text) {
    // The walk includes the root, so its caption can match too, and an empty text matches the
    // first item.
    for (QTreeWidgetItemIterator it(list); *it; ++it) {
        if ((*it)->text(0).contains(text)) {
            list->setCurrentItem(*it);
            return *it;
        }
    }
    return nullptr;
}

}  // namespace accounts
