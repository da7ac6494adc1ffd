// Applying a caption table to a window: controls are matched by their object
// name (exact, case-sensitive), the first entry with that name wins, and a
// control without an entry keeps its design-time caption, as does one whose
// entry has no text (a null caption; an empty one is applied). Unnamed
// controls are never matched.
#pragma once

#include <QString>
#include <functional>
#include <span>

#include "base/helpers.h"

#include "foundation/texts/texts.h"

class QComboBox;
class QObject;
class QWidget;
class QTableView;
class QTreeWidget;

namespace texts {

// Which of a window's components an array applies to.
using ControlFilter = std::function<bool(QObject*)>;
bool isLabel(QObject* o);       // QLabel
bool isButton(QObject* o);      // QAbstractButton (push, check, radio)
bool isCaptioned(QObject* o);   // label, button, group box, frame/panel, action, menu

// A text as a caption shows it: CR and CR LF become line breaks.
QString displayText(const QString& text);
// Sets the caption of a label, button, group box, panel, menu or action.
bool setCaption(QObject* control, const QString& caption);

// Each walks the window's components in creation order.
void applyLabels(QWidget* window, const std::vector<TML_RzLabel>& table, const ControlFilter& accepts);
void applyButtons(QWidget* window, const std::vector<TML_RzBitBtn>& table, const ControlFilter& accepts);
void applyGroups(QWidget* window, const std::vector<TML_RzGroup>& table, const ControlFilter& accepts);
// Appends the stored words to the box, shown in the language (-1: the
// current one), each item's data the word as stored.
void addStoredWords(QComboBox* box, std::span<const app::StoredWord> words, int language = -1);
// Combo boxes: the list becomes the entry's items, the first one selected.
void applyComboBoxes(QWidget* window, const std::vector<TML_RzComboBox>& table);
// Grids (QTableView): each column whose data field name equals a FieldName
// gets the Title. The field name is the header's Qt::UserRole data, or the
// header text when no field name was stored yet.
void applyGrids(QWidget* window, const std::vector<TML_DBGridEh>& table);

// Pages without a table keyed by control name: every caption (label,
// button, check box, group box, tab text, grey text of an edit, grid and
// tree column title, title of a window of its own) under `window` whose
// text is a Chinese design caption of the page caption table takes that
// caption in the current language. Other texts, data among them, stay.
void applyPageCaptions(QWidget* window);
// Outside Simplified Chinese, widens each shown column of `grid` whose title
// is wider than the column, so that a longer title is not cut (columns of
// width 0 stay out of sight).
void fitColumnTitles(QTableView* grid);

// Builds a permission tree: level 1 roots, level 2 under the last root,
// level 3 under the last level-2 node. Nodes are checkable and derive the
// state of a parent from its children.
void buildCheckTree(QTreeWidget* tree, const std::vector<TML_RzCheckTree>& entries);

}  // namespace texts
