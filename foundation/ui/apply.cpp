// Applying caption tables to a window's controls by name.
#include "foundation/ui/apply.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QMenu>
#include <QTableView>
#include <QTreeWidget>

namespace texts {
namespace {

// An unnamed control never matches (a table row may carry no key).
template <typename Entry>
const Entry* firstNamed(const std::vector<Entry>& table, const QString& name) {
    // Without this test an unnamed control would match the first row whose name is empty and take
    // its caption.
    if (name.isEmpty()) return nullptr;
    for (const Entry& e : table)
        if (e.Name == name) return &e;
    return nullptr;
}

// A row without a text (null caption) leaves the control's own caption.
template <typename Entry>
void applyCaption(QObject* o, const Entry* e) {
    if (e && !e->Caption.isNull()) setCaption(o, e->Caption);
}

// Searches the whole tree below the window, not just direct children, and asks for QObject so that
// actions are found as well as widgets. The window itself is not in the list.
QList<QObject*> components(QWidget* window) { return window->findChildren<QObject*>(); }

}  // namespace

bool isLabel(QObject* o) { return qobject_cast<QLabel*>(o) != nullptr; }
bool isButton(QObject* o) { return qobject_cast<QAbstractButton*>(o) != nullptr; }
// Many Qt widgets derive from QFrame, item views among them, so a frame counts as captioned just
// when a "caption" property has already been set on it.
bool isCaptioned(QObject* o) {
    return qobject_cast<QLabel*>(o) || qobject_cast<QAbstractButton*>(o) || qobject_cast<QGroupBox*>(o) ||
           qobject_cast<QAction*>(o) || qobject_cast<QMenu*>(o) ||
           (qobject_cast<QFrame*>(o) && o->property("caption").isValid());
}

// CR LF has to be replaced first: "a\r\nb" becomes "a\nb", while replacing lone CRs first would
// turn it into two line breaks.
QString displayText(const QString& text) {
    QString t = text;
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t;
}

// Tries the types in order, and the order matters: QLabel derives from QFrame, so testing the
// frame first would store a label's text as a property and leave the label unchanged. Returns
// false, with nothing changed, for another kind of object.
bool setCaption(QObject* control, const QString& caption) {
    const QString t = displayText(caption);
    if (auto* l = qobject_cast<QLabel*>(control)) l->setText(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(control)) b->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(control)) g->setTitle(t);
    else if (auto* a = qobject_cast<QAction*>(control)) a->setText(t);
    else if (auto* m = qobject_cast<QMenu*>(control)) m->setTitle(t);
    else if (qobject_cast<QFrame*>(control)) control->setProperty("caption", t);  // a panel without its own text
    else return false;
    return true;
}

// The filter is called for each component, named or not, and must hold a function, because calling
// an empty std::function throws. Names absent from the table pass without notice.
void applyLabels(QWidget* window, const std::vector<TML_RzLabel>& table, const ControlFilter& accepts) {
    for (QObject* o : components(window)) {
        if (!accepts(o)) continue;
        applyCaption(o, firstNamed(table, o->objectName()));
    }
}

// Works as applyLabels does; what makes it a button pass is the filter the caller gives, not a
// test in here.
void applyButtons(QWidget* window, const std::vector<TML_RzBitBtn>& table, const ControlFilter& accepts) {
    for (QObject* o : components(window)) {
        if (!accepts(o)) continue;
        applyCaption(o, firstNamed(table, o->objectName()));
    }
}

void applyGroups(QWidget* window, const std::vector<TML_RzGroup>& table, const ControlFilter& accepts) {
    for (QObject* o : components(window)) {
        if (!accepts(o)) continue;
        applyCaption(o, firstNamed(table, o->objectName()));
    }
}

// Adds to what the box already holds, so a second call without clearing repeats the words. Read
// the item data, not the shown text, when saving a choice: the data stays Simplified Chinese in
// any language, which is what StoredWordInLanguage looks for.
void addStoredWords(QComboBox* box, std::span<const app::StoredWord> words, int language) {
    for (const app::StoredWord& w : words) box->addItem(InLanguage(w.zh, w.en, language), QString::fromUtf8(w.zh));
}

// Refilling drops the user's selection and any item data, since the new items carry text alone.
// Clearing and refilling can also emit the box's change signals, so connected slots have to cope
// with an empty box.
void applyComboBoxes(QWidget* window, const std::vector<TML_RzComboBox>& table) {
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        const TML_RzComboBox* e = firstNamed(table, box->objectName());
        if (!e) continue;
        const bool editable = box->isEditable();
        box->setEditable(true);
        box->clear();
        for (const TML_RzComboBox_Item& item : e->Items) box->addItem(item.Text);
        box->setEditable(editable);
        // An entry without items leaves the box with nothing selected, index -1.
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    }
}

void applyGrids(QWidget* window, const std::vector<TML_DBGridEh>& table) {
    for (QTableView* grid : window->findChildren<QTableView*>()) {
        const TML_DBGridEh* g = nullptr;
        for (const TML_DBGridEh& e : table)
            if (e.GridName == grid->objectName()) {
                g = &e;
                break;
            }
        if (!g || !grid->model()) continue;
        QAbstractItemModel* m = grid->model();
        // Prefers the stored field name over the shown title, because the title stops being the
        // field name once a table has been applied.
        auto fieldOf = [m](int col) {
            const QVariant f = m->headerData(col, Qt::Horizontal, Qt::UserRole);
            return f.isValid() ? f.toString() : m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
        };
        for (const TDBGridEhValue& c : g->Columns) {
            for (int col = 0; col < m->columnCount(); ++col) {
                const QString field = fieldOf(col);
                if (field != c.FieldName) continue;
                // Keeping the field name is what makes the function repeatable. A column headed
                // "name" gets "name" as its key and a new title; after a language change the next
                // run still finds it by that key.
                m->setHeaderData(col, Qt::Horizontal, field, Qt::UserRole);
                m->setHeaderData(col, Qt::Horizontal, c.Title, Qt::DisplayRole);
                // One entry titles one column; a second column with the same field name keeps its
                // header.
                break;
            }
        }
    }
}

// Widens but does not narrow: a column of 60 whose title needs 95 becomes 95, while one of 80 that
// needs 50 stays. Set the titles first, as the size hint is worked out from them.
void fitColumnTitles(QTableView* grid) {
    if (CurrentLanguage == 0) return;  // the design widths fit the Chinese titles
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c) && header->sectionSize(c) > 0 &&  // 0: a column kept out of sight
            header->sectionSize(c) < header->sectionSizeHint(c))
            header->resizeSection(c, header->sectionSizeHint(c));
}

// Expects a window that still shows its design texts. Lookup goes by the Chinese text, so a
// caption already turned into English is not found again, and a return to Chinese is not made
// here.
void applyPageCaptions(QWidget* window) {
    if (CurrentLanguage == 0) return;  // the design texts are the Chinese ones
    // Setters run just for texts the caption table holds, so user data and empty texts are not
    // written back.
    auto relabel = [](const QString& t, const std::function<void(const QString&)>& set) {
        if (!t.isEmpty() && hasPageCaption(t)) set(PageCaption(t));
    };
    QList<QWidget*> all = window->findChildren<QWidget*>();
    // findChildren leaves out the window itself, whose own title needs translating too.
    all.prepend(window);
    for (QWidget* w : all) {
        if (auto* l = qobject_cast<QLabel*>(w)) relabel(l->text(), [l](const QString& t) { l->setText(t); });
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) relabel(b->text(), [b](const QString& t) { b->setText(t); });
        else if (auto* g = qobject_cast<QGroupBox*>(w)) relabel(g->title(), [g](const QString& t) { g->setTitle(t); });
        if (auto* e = qobject_cast<QLineEdit*>(w))
            relabel(e->placeholderText(), [e](const QString& t) { e->setPlaceholderText(t); });
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                relabel(tabs->tabText(i), [tabs, i](const QString& t) { tabs->setTabText(i, t); });
        if (w->isWindow()) relabel(w->windowTitle(), [w](const QString& t) { w->setWindowTitle(t); });
        auto* view = qobject_cast<QAbstractItemView*>(w);
        // A view without a model has no headers to read, and this is the last step for the widget,
        // so moving on skips nothing else.
        if (!view || !view->model()) continue;
        QAbstractItemModel* m = view->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString title = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (title.isEmpty() || !hasPageCaption(title)) continue;
            // The design title stays the column's field key for later tables.
            if (!m->headerData(c, Qt::Horizontal, Qt::UserRole).isValid())
                m->setHeaderData(c, Qt::Horizontal, title, Qt::UserRole);
            m->setHeaderData(c, Qt::Horizontal, PageCaption(title), Qt::DisplayRole);
        }
        // Comes after the title loop, since the widths depend on the new titles. Tree views get
        // their titles but no widening.
        if (auto* table = qobject_cast<QTableView*>(view)) fitColumnTitles(table);
    }
}

// Relies on the order of the entries. Levels 1, 2, 3, 3, 2 give one root with two children, the
// first of which holds both level-3 nodes. Clearing deletes the old items, so pointers to them
// must not be kept across a call.
void buildCheckTree(QTreeWidget* tree, const std::vector<TML_RzCheckTree>& entries) {
    tree->clear();
    QTreeWidgetItem* lastRoot = nullptr;
    QTreeWidgetItem* lastLevel2 = nullptr;
    for (const TML_RzCheckTree& e : entries) {
        QTreeWidgetItem* item = nullptr;
        if (e.Level <= 1) {
            item = new QTreeWidgetItem(tree);
            lastRoot = item;
            // Forgotten at each new root; otherwise a level-3 entry right after it would land
            // under the previous root's last child.
            lastLevel2 = nullptr;
        } else if (e.Level == 2) {
            item = lastRoot ? new QTreeWidgetItem(lastRoot) : new QTreeWidgetItem(tree);
            lastLevel2 = item;
        } else {
            // A level-3 entry with no level-2 node before it hangs under the root, or at the top
            // when there is no root either, so no entry is lost.
            QTreeWidgetItem* parent = lastLevel2 ? lastLevel2 : lastRoot;
            item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        }
        item->setText(0, e.Caption);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        // An item shows a check box once it has a check state, so the flag alone would not be
        // enough.
        item->setCheckState(0, Qt::Unchecked);
    }
    tree->expandAll();
}

}  // namespace texts
