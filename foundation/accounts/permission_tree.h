// The permission tree widget of the role and operator pages, and the list
// tree with its root entry that both pages show.
#pragma once

#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

namespace accounts {

// Nodes in tree order (node 0 = the root).
QList<QTreeWidgetItem*> permissionNodes(QTreeWidget* tree);
// The permission string of the tree's check states.
QString powerFromTree(QTreeWidget* tree);
// "1" checks a node, "0" unchecks it, anything else and positions past the
// end leave it as it is.
void loadPowerIntoTree(QTreeWidget* tree, const QString& power);
void uncheckTree(QTreeWidget* tree);

// A list of names under one root entry, fully expanded.
void fillNameList(QTreeWidget* list, const QString& rootCaption, const QStringList& names);
QTreeWidgetItem* listRoot(QTreeWidget* list);
// Selects the first entry under the root named exactly `name`.
QTreeWidgetItem* selectNamed(QTreeWidget* list, const QString& name);
// Selects the first entry whose caption contains `text`.
QTreeWidgetItem* selectContaining(QTreeWidget* list, const QString& text);

}  // namespace accounts
