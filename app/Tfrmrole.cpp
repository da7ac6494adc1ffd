// Role page.
#include "app/Tfrmrole.h"

#include "foundation/ui/searchbox.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "foundation/accounts/accounts.h"
#include "foundation/accounts/permission_tree.h"
#include "foundation/ui/apply.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "db/connection.h"

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}


}  // namespace

Tfrmrole::Tfrmrole(db::Connection& db, QWidget* parent) : QWidget(parent), db_(db) {
    setObjectName("frmrole");
    Edit_Address2 = new QLineEdit(this);
    Edit_Address2->setObjectName("Edit_Address2");
    RzBmpButton8 = button(this, "RzBmpButton8", texts::InLanguage("查询", "Query"));
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    Edit_role = new QLineEdit(this);
    Edit_role->setMaxLength(50);  // the column's width
    Edit_role->setObjectName("Edit_role");
    RzCheckTree1 = new QTreeWidget(this);
    RzCheckTree1->setObjectName("RzCheckTree1");
    RzCheckTree1->setHeaderHidden(true);
    RzBmpButton2 = button(this, "RzBmpButton2", texts::InLanguage("新增", "Add"));
    RzBBtn_Edit = button(this, "RzBBtn_Edit", texts::InLanguage("修改", "Edit"));
    RzBBtn_Del = button(this, "RzBBtn_Del", texts::InLanguage("删除", "Delete"));
    RzBmpBtn_Save1 = button(this, "RzBmpBtn_Save1", texts::InLanguage("保存", "Save"));
    RzBmpBtn_Save2 = button(this, "RzBmpBtn_Save2", texts::InLanguage("保存", "Save"));
    RzBmpButton4 = button(this, "RzBmpButton4", texts::InLanguage("取消", "Cancel"));

    auto* grid = new QGridLayout(this);
    auto* search = new QHBoxLayout;
    search->addWidget(Edit_Address2);
    search->addWidget(RzBmpButton8);
    grid->addLayout(search, 0, 0);
    grid->addWidget(TreeView1, 1, 0, 3, 1);
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {RzBmpButton2, RzBBtn_Edit, RzBBtn_Del}) tools->addWidget(b);
    grid->addLayout(tools, 0, 1);
    grid->addWidget(Edit_role, 1, 1);
    grid->addWidget(RzCheckTree1, 2, 1);
    auto* saves = new QHBoxLayout;
    for (QPushButton* b : {RzBmpBtn_Save1, RzBmpBtn_Save2, RzBmpButton4}) saves->addWidget(b);
    grid->addLayout(saves, 3, 1);

    connect(TreeView1, &QTreeWidget::itemClicked, this, &Tfrmrole::TreeView1Click);
    connect(RzBmpButton2, &QPushButton::clicked, this, &Tfrmrole::RzBmpButton2Click);
    connect(RzBBtn_Edit, &QPushButton::clicked, this, &Tfrmrole::RzBBtn_EditClick);
    connect(RzBBtn_Del, &QPushButton::clicked, this, &Tfrmrole::RzBBtn_DelClick);
    connect(RzBmpBtn_Save1, &QPushButton::clicked, this, &Tfrmrole::RzBmpBtn_Save1Click);
    connect(RzBmpBtn_Save2, &QPushButton::clicked, this, &Tfrmrole::RzBmpBtn_Save2Click);
    connect(RzBmpButton4, &QPushButton::clicked, this, &Tfrmrole::RzBmpButton4Click);
    connect(RzCheckTree1, &QTreeWidget::itemClicked, this, &Tfrmrole::RzCheckTree1Click);
    connect(RzBmpButton8, &QPushButton::clicked, this, &Tfrmrole::RzBmpButton8Click);
    Edit_role->installEventFilter(this);
    Edit_Address2->installEventFilter(this);
    setMode(Mode::Browsing);
}

bool Tfrmrole::eventFilter(QObject* watched, QEvent* event) {
    const bool in = event->type() == QEvent::MouseButtonPress;
    const bool out = event->type() == QEvent::FocusOut;
    if (watched == Edit_role) {
        if (in) Edit_roleClick();
        if (out) Edit_roleExit();
    } else if (watched == Edit_Address2) {
        if (in) Edit_Address2Click();
        if (out) Edit_Address2Exit();
    }
    return QWidget::eventFilter(watched, event);
}

void Tfrmrole::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void Tfrmrole::FormShow() {
    texts::LoadRoleTexts();
    texts::buildCheckTree(RzCheckTree1, texts::WindowTable.CheckTree);
    nameInitial_ = texts::WindowTexts[0];
    searchPlaceholder_ = texts::WindowTexts[1];
    rootCaption_ = texts::WindowTexts[2];
    newEntryName_ = texts::WindowTexts[3];
    uikit::showPlaceholder(Edit_Address2, searchPlaceholder_);
    refreshList();
    setMode(Mode::Browsing);
}

QTreeWidgetItem* Tfrmrole::selectedRole() const {
    QTreeWidgetItem* item = TreeView1->currentItem();
    return item && item->parent() ? item : nullptr;
}

void Tfrmrole::refreshList() {
    std::vector<accounts::RoleRow> roles;
    accounts::listRoles(db_, &roles);
    QStringList names;
    for (const auto& r : roles) names << r.name;
    accounts::fillNameList(TreeView1, rootCaption_, names);
}

void Tfrmrole::setMode(Mode m) {
    mode_ = m;
    RzBmpBtn_Save1->setVisible(m == Mode::Adding);
    RzBmpBtn_Save2->setVisible(m == Mode::Editing);
    RzBmpButton4->setVisible(m != Mode::Browsing);
}

void Tfrmrole::TreeView1Click() {
    QTreeWidgetItem* item = selectedRole();
    if (!item) return;
    Edit_role->setText(item->text(0));
    Edit_role->setStyleSheet("color: black;");
    QString power;
    if (accounts::rolePower(db_, item->text(0), &power)) accounts::loadPowerIntoTree(RzCheckTree1, power);
    RzBBtn_Edit->setEnabled(true);
    RzBBtn_Del->setEnabled(true);
}

void Tfrmrole::RzBmpButton2Click() {
    setMode(Mode::Adding);
    Edit_role->clear();
    if (QTreeWidgetItem* root = accounts::listRoot(TreeView1)) {
        auto* added = new QTreeWidgetItem(root, {newEntryName_});
        TreeView1->setCurrentItem(added);
    }
    Edit_role->setText(newEntryName_);
    accounts::uncheckTree(RzCheckTree1);
}

void Tfrmrole::RzBmpBtn_Save1Click() {
    const int lang = texts::CurrentLanguage;
    const QString name = Edit_role->text().trimmed();
    if (name.isEmpty()) return app::ShowMessageBox(21, lang);
    bool exists = false;
    QString error;
    if (!accounts::roleExists(db_, name, &exists, &error)) return app::ShowMessageBox_exception(23, lang, error);
    if (exists) return app::ShowMessageBox(22, lang);
    if (!accounts::insertRole(db_, name, accounts::powerFromTree(RzCheckTree1), &error))
        return app::ShowMessageBox_exception(23, lang, error);
    refreshList();
    accounts::selectNamed(TreeView1, name);
    setMode(Mode::Browsing);
    accounts::uncheckTree(RzCheckTree1);
}

void Tfrmrole::RzBBtn_EditClick() {
    const int lang = texts::CurrentLanguage;
    if (!selectedRole()) return app::ShowMessageBox(24, lang);
    if (mode_ == Mode::Adding) return app::ShowMessageBox(27, lang);
    setMode(Mode::Editing);
}

void Tfrmrole::RzCheckTree1Click() {
    if (mode_ == Mode::Browsing) RzBBtn_EditClick();
}

void Tfrmrole::RzBmpBtn_Save2Click() {
    const int lang = texts::CurrentLanguage;
    QTreeWidgetItem* item = selectedRole();
    if (!TreeView1->currentItem()) return app::ShowMessageBox(24, lang);
    const QString name = Edit_role->text().trimmed();
    if (name.isEmpty()) return app::ShowMessageBox(21, lang);
    if (!item) return app::ShowMessageBox(24, lang);
    app::ShowMessageBoxEx_ChooseEx(25, lang);
    if (app::MessageBoxAnswer != 1) return;
    const QString oldName = item->text(0);
    QString error;
    if (name != oldName) {
        bool exists = false;
        if (!accounts::roleExists(db_, name, &exists, &error)) return app::ShowMessageBox_exception(23, lang, error);
        if (exists) return app::ShowMessageBox(22, lang);
    }
    if (!accounts::updateRole(db_, oldName, name, accounts::powerFromTree(RzCheckTree1), &error))
        return app::ShowMessageBox_exception(23, lang, error);
    refreshList();
    accounts::selectNamed(TreeView1, name);
    setMode(Mode::Browsing);
    accounts::uncheckTree(RzCheckTree1);
}

void Tfrmrole::RzBBtn_DelClick() {
    const int lang = texts::CurrentLanguage;
    QTreeWidgetItem* item = selectedRole();
    if (!item) return app::ShowMessageBox(24, lang);
    app::ShowMessageBoxEx_ChooseEx(26, lang);
    if (app::MessageBoxAnswer != 1) return;
    accounts::deleteRole(db_, item->text(0));  // errors swallowed
    refreshList();
    Edit_role->clear();
    setMode(Mode::Browsing);
    accounts::uncheckTree(RzCheckTree1);
}

void Tfrmrole::RzBmpButton4Click() {
    setMode(Mode::Browsing);
    refreshList();
}

void Tfrmrole::RzBmpButton8Click() {
    const QString t = uikit::placeholderBoxText(Edit_Address2, searchPlaceholder_);
    if (t.isEmpty()) return;
    accounts::selectContaining(TreeView1, t);
}

void Tfrmrole::Edit_roleClick() { uikit::enterPlaceholderBox(Edit_role, nameInitial_); }
void Tfrmrole::Edit_roleExit() { uikit::leavePlaceholderBox(Edit_role, nameInitial_); }
void Tfrmrole::Edit_Address2Click() { uikit::enterPlaceholderBox(Edit_Address2, searchPlaceholder_); }
void Tfrmrole::Edit_Address2Exit() { uikit::leavePlaceholderBox(Edit_Address2, searchPlaceholder_); }
