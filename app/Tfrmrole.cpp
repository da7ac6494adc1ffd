// Role page.
#include "app/Tfrmrole.h"

#include "foundation/ui/searchbox.h"

#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "foundation/accounts/accounts.h"
#include "foundation/accounts/permission_tree.h"
#include "foundation/ui/apply.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "db/connection.h"

// Shows the roles by name, with a tree of permissions for the chosen one, and writes additions,
// changes and deletions through the accounts functions. Each show runs FormShow, which loads the
// texts and the list before returning the page to Browsing. Clicking a name fills the name box and
// the tree; the save handlers turn the ticks back into a power string. After a save or delete the
// list is read again from the database, so it shows stored rows and not local edits. The base
// class supplies the shared widgets and the mode that decides which save button is visible.
Tfrmrole::Tfrmrole(db::Connection& db, QWidget* parent) : AccountListPage(db, parent) {
    setObjectName("frmrole");
    makeListWidgets();
    Edit_role = new QLineEdit(this);
    Edit_role->setMaxLength(50);  // the column's width
    Edit_role->setObjectName("Edit_role");
    RzBmpButton2 = makeEditWidgets("RzBmpButton2");

    auto* grid = new QGridLayout(this);
    grid->addLayout(row({Edit_Address2, RzBmpButton8}), 0, 0);
    grid->addWidget(TreeView1, 1, 0, 3, 1);
    grid->addLayout(row({RzBmpButton2, RzBBtn_Edit, RzBBtn_Del}), 0, 1);
    grid->addWidget(Edit_role, 1, 1);
    grid->addWidget(RzCheckTree1, 2, 1);
    grid->addLayout(row({RzBmpBtn_Save1, RzBmpBtn_Save2, RzBmpButton4}), 3, 1);

    connect(RzBmpButton2, &QPushButton::clicked, this, &Tfrmrole::RzBmpButton2Click);
    // The presses and focus changes of the name box arrive in eventFilter, which drives its
    // placeholder text.
    Edit_role->installEventFilter(this);
    setMode(Mode::Browsing);
}

// The name box still receives its own events, because nothing is swallowed here. The base call
// must stay, since it serves the search box in the same way.
bool Tfrmrole::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit_role) {
        if (event->type() == QEvent::MouseButtonPress) Edit_roleClick();
        if (event->type() == QEvent::FocusOut) Edit_roleExit();
    }
    return AccountListPage::eventFilter(watched, event);
}

void Tfrmrole::FormShow() {
    // Loading must come first: the check tree, the name box text and takeListTexts all read the
    // shared text tables it fills.
    texts::LoadRoleTexts();
    texts::buildCheckTree(RzCheckTree1, texts::WindowTable.CheckTree);
    nameInitial_ = texts::WindowTexts[0];
    takeListTexts();
    refreshList();
    setMode(Mode::Browsing);
}

void Tfrmrole::refreshList() {
    std::vector<accounts::RoleRow> roles;
    accounts::listRoles(db_, &roles);
    QStringList names;
    for (const auto& r : roles) names << r.name;
    accounts::fillNameList(TreeView1, rootCaption_, names);
}

void Tfrmrole::TreeView1Click() {
    // The root caption is not a role, so a click on it leaves the name box and the tree as they
    // are.
    QTreeWidgetItem* item = selectedEntry();
    if (!item) return;
    Edit_role->setText(item->text(0));
    Edit_role->setStyleSheet("color: black;");
    QString power;
    if (accounts::rolePower(db_, item->text(0), &power)) accounts::loadPowerIntoTree(RzCheckTree1, power);
    RzBBtn_Edit->setEnabled(true);
    RzBBtn_Del->setEnabled(true);
}

// The new entry exists only in the list widget until RzBmpBtn_Save1Click inserts the role. The
// tree is cleared so that the ticks of the role shown before are not carried over.
void Tfrmrole::RzBmpButton2Click() {
    setMode(Mode::Adding);
    Edit_role->clear();
    addNewEntry();
    Edit_role->setText(newEntryName_);
    accounts::uncheckTree(RzCheckTree1);
}

void Tfrmrole::RzBmpBtn_Save1Click() {
    const int lang = texts::CurrentLanguage;
    const QString name = Edit_role->text().trimmed();
    if (name.isEmpty()) return app::ShowMessageBox(21, lang);
    bool exists = false;
    QString error;
    // A failed look-up is told apart from a free name: exists means something only when the call
    // returns true.
    if (!accounts::roleExists(db_, name, &exists, &error)) return app::ShowMessageBox_exception(23, lang, error);
    if (exists) return app::ShowMessageBox(22, lang);
    if (!accounts::insertRole(db_, name, accounts::powerFromTree(RzCheckTree1), &error))
        return app::ShowMessageBox_exception(23, lang, error);
    refreshList();
    // The list was just refilled, so the saved role is found again by its name.
    accounts::selectNamed(TreeView1, name);
    setMode(Mode::Browsing);
    accounts::uncheckTree(RzCheckTree1);
}

void Tfrmrole::RzBBtn_EditClick() {
    const int lang = texts::CurrentLanguage;
    if (!selectedEntry()) return app::ShowMessageBox(24, lang);
    // The unsaved entry of an addition also counts as selected, but it has no stored role to
    // update, so Adding is refused separately.
    if (mode_ == Mode::Adding) return app::ShowMessageBox(27, lang);
    setMode(Mode::Editing);
}

// A click in the permission tree while Browsing starts an edit, which brings up the save button.
// In Adding or Editing the click needs no mode change.
void Tfrmrole::RzCheckTree1Click() {
    if (mode_ == Mode::Browsing) RzBBtn_EditClick();
}

void Tfrmrole::RzBmpBtn_Save2Click() {
    const int lang = texts::CurrentLanguage;
    QTreeWidgetItem* item = selectedEntry();
    if (!TreeView1->currentItem()) return app::ShowMessageBox(24, lang);
    const QString name = Edit_role->text().trimmed();
    if (name.isEmpty()) return app::ShowMessageBox(21, lang);
    if (!item) return app::ShowMessageBox(24, lang);
    // The stored name is taken from the list entry, not from the name box, because the box may
    // already hold the new name and the update needs both.
    const QString oldName = item->text(0);
    if (!confirmChange(oldName, name, accounts::roleExists)) return;
    QString error;
    if (!accounts::updateRole(db_, oldName, name, accounts::powerFromTree(RzCheckTree1), &error))
        return app::ShowMessageBox_exception(23, lang, error);
    refreshList();
    accounts::selectNamed(TreeView1, name);
    setMode(Mode::Browsing);
    accounts::uncheckTree(RzCheckTree1);
}

void Tfrmrole::RzBBtn_DelClick() {
    const int lang = texts::CurrentLanguage;
    QTreeWidgetItem* item = selectedEntry();
    if (!item) return app::ShowMessageBox(24, lang);
    app::ShowMessageBoxEx_ChooseEx(26, lang);
    if (app::MessageBoxAnswer != 1) return;
    accounts::deleteRole(db_, item->text(0));  // errors swallowed
    refreshList();
    Edit_role->clear();
    setMode(Mode::Browsing);
    accounts::uncheckTree(RzCheckTree1);
}

// Reading the list again drops an entry that was added but never saved.
void Tfrmrole::RzBmpButton4Click() {
    setMode(Mode::Browsing);
    refreshList();
}

void Tfrmrole::Edit_roleClick() { uikit::enterPlaceholderBox(Edit_role, nameInitial_); }
void Tfrmrole::Edit_roleExit() { uikit::leavePlaceholderBox(Edit_role, nameInitial_); }
