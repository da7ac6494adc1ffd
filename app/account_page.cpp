// Name list, permission tree and buttons of the operator and role pages.
#include "app/account_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "foundation/accounts/permission_tree.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/searchbox.h"

// Builds the widgets that the account pages have in common and routes their signals to handlers
// that each page implements. A page calls makeListWidgets and makeEditWidgets from its
// constructor, then setMode, which needs the buttons to exist. On each show, FormShow of the page
// loads its texts and calls takeListTexts. From then on mode_ decides which save and cancel
// buttons are visible, and selectedEntry tells real names from the root.
AccountListPage::AccountListPage(db::Connection& db, QWidget* parent) : QWidget(parent), db_(db) {}

QPushButton* AccountListPage::button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QHBoxLayout* AccountListPage::row(std::initializer_list<QWidget*> widgets) {
    auto* r = new QHBoxLayout;
    for (QWidget* w : widgets) r->addWidget(w);
    return r;
}

void AccountListPage::makeListWidgets() {
    Edit_Address2 = new QLineEdit(this);
    Edit_Address2->setObjectName("Edit_Address2");
    RzBmpButton8 = button(this, "RzBmpButton8", texts::InLanguage("查询", "Query"));
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    // A call through a pointer to a virtual method dispatches to the override, so connecting the
    // base method reaches the page's own handler.
    connect(TreeView1, &QTreeWidget::itemClicked, this, &AccountListPage::TreeView1Click);
    connect(RzBmpButton8, &QPushButton::clicked, this, &AccountListPage::RzBmpButton8Click);
    Edit_Address2->installEventFilter(this);
}

// The add button is handed back unconnected, since it has no shared handler: the page connects its
// own.
QPushButton* AccountListPage::makeEditWidgets(const char* addName) {
    RzCheckTree1 = new QTreeWidget(this);
    RzCheckTree1->setObjectName("RzCheckTree1");
    RzCheckTree1->setHeaderHidden(true);
    QPushButton* add = button(this, addName, texts::InLanguage("新增", "Add"));
    RzBBtn_Edit = button(this, "RzBBtn_Edit", texts::InLanguage("修改", "Edit"));
    RzBBtn_Del = button(this, "RzBBtn_Del", texts::InLanguage("删除", "Delete"));
    RzBmpBtn_Save1 = button(this, "RzBmpBtn_Save1", texts::InLanguage("保存", "Save"));
    RzBmpBtn_Save2 = button(this, "RzBmpBtn_Save2", texts::InLanguage("保存", "Save"));
    RzBmpButton4 = button(this, "RzBmpButton4", texts::InLanguage("取消", "Cancel"));
    connect(RzBBtn_Edit, &QPushButton::clicked, this, &AccountListPage::RzBBtn_EditClick);
    connect(RzBBtn_Del, &QPushButton::clicked, this, &AccountListPage::RzBBtn_DelClick);
    connect(RzBmpBtn_Save1, &QPushButton::clicked, this, &AccountListPage::RzBmpBtn_Save1Click);
    connect(RzBmpBtn_Save2, &QPushButton::clicked, this, &AccountListPage::RzBmpBtn_Save2Click);
    connect(RzBmpButton4, &QPushButton::clicked, this, &AccountListPage::RzBmpButton4Click);
    connect(RzCheckTree1, &QTreeWidget::itemClicked, this, &AccountListPage::RzCheckTree1Click);
    return add;
}

// The handlers run before the box sees the event, and the event then goes on to it, so the cursor
// and focus behave as usual.
bool AccountListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit_Address2) {
        if (event->type() == QEvent::MouseButtonPress) Edit_Address2Click();
        else if (event->type() == QEvent::FocusOut) Edit_Address2Exit();
    }
    return QWidget::eventFilter(watched, event);
}

void AccountListPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

// Call it after the page has loaded its texts, because the indexes refer to whatever set was
// loaded last. Index 0 is left to the page.
void AccountListPage::takeListTexts() {
    searchPlaceholder_ = texts::WindowTexts[1];
    rootCaption_ = texts::WindowTexts[2];
    newEntryName_ = texts::WindowTexts[3];
    uikit::showPlaceholder(Edit_Address2, searchPlaceholder_);
}

QTreeWidgetItem* AccountListPage::selectedEntry() const {
    QTreeWidgetItem* item = TreeView1->currentItem();
    // Only the root has no parent, so this test rejects it along with an empty selection.
    return item && item->parent() ? item : nullptr;
}

// Nothing is added when the list has no root yet. Setting the current item emits no itemClicked,
// so TreeView1Click does not run and the page fills its own fields.
void AccountListPage::addNewEntry() {
    if (QTreeWidgetItem* root = accounts::listRoot(TreeView1)) {
        auto* added = new QTreeWidgetItem(root, {newEntryName_});
        TreeView1->setCurrentItem(added);
    }
}

// Browsing hides both save buttons and cancel; Adding shows the first save button, Editing the
// second. The list is locked only in Editing and only on pages that set lockListWhileEditing_.
void AccountListPage::setMode(Mode m) {
    mode_ = m;
    RzBmpBtn_Save1->setVisible(m == Mode::Adding);
    RzBmpBtn_Save2->setVisible(m == Mode::Editing);
    RzBmpButton4->setVisible(m != Mode::Browsing);
    if (lockListWhileEditing_) TreeView1->setEnabled(m != Mode::Editing);
}

bool AccountListPage::confirmChange(const QString& oldName, const QString& name, ExistsFn exists) {
    const int lang = texts::CurrentLanguage;
    app::ShowMessageBoxEx_ChooseEx(25, lang);
    // The answer comes back in a shared variable, so it is read straight after the question and
    // before another box can change it.
    if (app::MessageBoxAnswer != 1) return false;
    // An unchanged name would be found in use by the very entry being saved. Keeping "Guard" as
    // "Guard" therefore skips the look-up, so that permissions alone can be changed.
    if (name == oldName) return true;
    bool taken = false;
    QString error;
    if (!exists(db_, name, &taken, &error)) {
        app::ShowMessageBox_exception(23, lang, error);
        return false;
    }
    if (taken) {
        app::ShowMessageBox(22, lang);
        return false;
    }
    return true;
}

void AccountListPage::RzBmpButton8Click() {
    const QString t = uikit::placeholderBoxText(Edit_Address2, searchPlaceholder_);
    // With no search text the current selection is left alone.
    if (t.isEmpty()) return;
    accounts::selectContaining(TreeView1, t);
}

void AccountListPage::Edit_Address2Click() { uikit::enterPlaceholderBox(Edit_Address2, searchPlaceholder_); }
void AccountListPage::Edit_Address2Exit() { uikit::leavePlaceholderBox(Edit_Address2, searchPlaceholder_); }
