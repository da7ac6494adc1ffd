// Operator page.
#include "app/TfrmOptor.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "foundation/accounts/accounts.h"
#include "foundation/accounts/permission_tree.h"
#include "foundation/ui/apply.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "db/connection.h"

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& caption) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

}  // namespace

TfrmOptor::TfrmOptor(db::Connection& db, QWidget* parent) : AccountListPage(db, parent) {
    setObjectName("frmOptor");
    lockListWhileEditing_ = true;
    makeListWidgets();
    Label30 = label(this, "Label30", "*");
    RzLabel1 = label(this, "RzLabel1", "登录账户：");
    Edit_Username = new QLineEdit(this);
    Edit_Username->setMaxLength(50);  // the column's width
    Edit_Username->setObjectName("Edit_Username");
    RzLabel3 = label(this, "RzLabel3", "登录密码：");
    Edit_PassWord = new QLineEdit(this);
    Edit_PassWord->setObjectName("Edit_PassWord");
    Edit_PassWord->setEchoMode(QLineEdit::Password);
    Edit_PassWord->setStyleSheet("lineedit-password-character: 42;");  // "*"
    RzLabel4 = label(this, "RzLabel4", "操作角色：");
    RzComboBox1 = new QComboBox(this);
    RzComboBox1->setObjectName("RzComboBox1");
    RzLabel2 = label(this, "RzLabel2", "注：自定义角色才能自由选择权限");
    RzBmpBtn_Add = makeEditWidgets("RzBmpBtn_Add");
    Label_Status = label(this, "Label_Status", "");
    Label_Status->hide();
    Timer_ShowInit = new QTimer(this);
    Timer_ShowInit->setObjectName("Timer_ShowInit");
    Timer_ShowInit->setSingleShot(true);
    Timer_ShowInit->setInterval(100);
    Timer_ShowLabel = new QTimer(this);
    Timer_ShowLabel->setObjectName("Timer_ShowLabel");
    Timer_ShowLabel->setSingleShot(true);
    Timer_ShowLabel->setInterval(2000);

    auto* grid = new QGridLayout(this);
    grid->addLayout(row({Edit_Address2, RzBmpButton8}), 0, 0);
    grid->addWidget(TreeView1, 1, 0, 6, 1);
    grid->addLayout(row({RzBmpBtn_Add, RzBBtn_Edit, RzBBtn_Del}), 0, 1, 1, 3);
    grid->addWidget(Label30, 1, 1);
    grid->addWidget(RzLabel1, 1, 2);
    grid->addWidget(Edit_Username, 1, 3);
    grid->addWidget(RzLabel3, 2, 2);
    grid->addWidget(Edit_PassWord, 2, 3);
    grid->addWidget(RzLabel4, 3, 2);
    grid->addWidget(RzComboBox1, 3, 3);
    grid->addWidget(RzLabel2, 4, 2, 1, 2);
    grid->addWidget(RzCheckTree1, 5, 2, 1, 2);
    QHBoxLayout* saves = row({RzBmpBtn_Save1, RzBmpBtn_Save2, RzBmpButton4, Label_Status});
    grid->addLayout(saves, 6, 2, 1, 2);

    connect(Timer_ShowInit, &QTimer::timeout, this, &TfrmOptor::Timer_ShowInitTimer);
    connect(Timer_ShowLabel, &QTimer::timeout, this, &TfrmOptor::Timer_ShowLabelTimer);
    connect(RzComboBox1, &QComboBox::activated, this, &TfrmOptor::RzComboBox1Change);
    connect(RzBmpBtn_Add, &QPushButton::clicked, this, &TfrmOptor::RzBmpBtn_AddClick);
    connect(Edit_Username, &QLineEdit::returnPressed, this, &TfrmOptor::Edit_UsernameKeyPress);
    connect(Edit_PassWord, &QLineEdit::returnPressed, this, &TfrmOptor::Edit_PassWordKeyPress);
    RzComboBox1->installEventFilter(this);
    setMode(Mode::Browsing);
}

bool TfrmOptor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RzComboBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) RzComboBox1KeyPress();
    }
    return AccountListPage::eventFilter(watched, event);
}

void TfrmOptor::FormShow() {
    texts::LoadOperatorTexts();
    texts::applyLabels(this, texts::WindowTable.Labels,
                       [](QObject* o) { return texts::isLabel(o) || texts::isButton(o); });
    Label30->move(RzLabel1->x() - 6 - Label30->width(), Label30->y());
    texts::buildCheckTree(RzCheckTree1, texts::WindowTable.CheckTree);
    customLabel_ = texts::WindowTexts[0];
    takeListTexts();
    Edit_PassWord->setText(accounts::initialAdminPassword());
    Timer_ShowInit->start();
}

void TfrmOptor::Timer_ShowInitTimer() {
    Timer_ShowInit->stop();
    RzCheckTree1->setEnabled(false);
    refreshList();
    std::vector<accounts::RoleRow> roles;
    accounts::listRoles(db_, &roles);
    RzComboBox1->clear();
    for (const auto& r : roles) RzComboBox1->addItem(r.name, r.name);
    RzComboBox1->addItem(customLabel_, QString(accounts::kCustomRole));
    RzComboBox1->setEditable(false);
    RzComboBox1->setCurrentIndex(-1);
}

void TfrmOptor::refreshList() {
    std::vector<accounts::OperatorRow> ops;
    accounts::listOperators(db_, &ops);
    QStringList names;
    for (const auto& o : ops) names << o.userName;
    accounts::fillNameList(TreeView1, rootCaption_, names);
}

void TfrmOptor::showStatus(const QString& text) {
    Label_Status->setText(text);
    Label_Status->show();
    Timer_ShowLabel->start();
}

void TfrmOptor::Timer_ShowLabelTimer() { Label_Status->hide(); }

QString TfrmOptor::chosenRole() const {
    const int i = RzComboBox1->currentIndex();
    return i < 0 ? QString() : RzComboBox1->itemData(i).toString();
}

bool TfrmOptor::customRoleChosen() const { return chosenRole() == accounts::kCustomRole; }

void TfrmOptor::TreeView1Click() {
    QTreeWidgetItem* item = selectedEntry();
    if (!item) return;
    std::vector<accounts::OperatorRow> ops;
    accounts::listOperators(db_, &ops);
    for (const auto& o : ops) {
        if (o.userName != item->text(0)) continue;
        Edit_Username->setText(o.userName);
        Edit_PassWord->clear();  // a stored password is never shown
        const int i = RzComboBox1->findData(o.powerMode);
        RzComboBox1->setCurrentIndex(i >= 0 ? i : RzComboBox1->findData(QString(accounts::kCustomRole)));
        accounts::uncheckTree(RzCheckTree1);
        accounts::loadPowerIntoTree(RzCheckTree1, o.power);
        RzCheckTree1->setEnabled(customRoleChosen());
        break;
    }
    RzBBtn_Edit->setEnabled(true);
    RzBBtn_Del->setEnabled(true);
}

void TfrmOptor::RzComboBox1Change() {
    if (customRoleChosen()) {
        RzCheckTree1->setEnabled(true);
        accounts::uncheckTree(RzCheckTree1);
        return;
    }
    RzCheckTree1->setEnabled(false);
    QString power;
    if (!chosenRole().isEmpty() && accounts::rolePower(db_, chosenRole(), &power)) {
        accounts::uncheckTree(RzCheckTree1);
        accounts::loadPowerIntoTree(RzCheckTree1, power);
    }
}

void TfrmOptor::RzBmpBtn_AddClick() {
    setMode(Mode::Adding);
    Edit_Username->clear();
    RzComboBox1Change();
    addNewEntry();
    Edit_Username->setText(newEntryName_);
}

void TfrmOptor::RzBmpBtn_Save1Click() {
    const int lang = texts::CurrentLanguage;
    const QString name = Edit_Username->text().trimmed();
    if (name.isEmpty()) return app::ShowMessageBox(21, lang);
    bool exists = false;
    if (!accounts::operatorExists(db_, name, &exists)) return;  // errors swallowed
    if (exists) return app::ShowMessageBox(22, lang);
    if (!accounts::insertOperator(db_, name, Edit_PassWord->text(), accounts::powerFromTree(RzCheckTree1),
                                  chosenRole()))
        return;
    refreshList();
    accounts::selectNamed(TreeView1, name);
    showStatus(lang == 2 ? QString("Account successfully added")
                         : lang == 1 ? texts::ToTraditionalChinese("账户新增成功") : QString("账户新增成功"));
    accounts::uncheckTree(RzCheckTree1);
    setMode(Mode::Browsing);
}

void TfrmOptor::RzBBtn_EditClick() {
    if (mode_ == Mode::Adding) return app::ShowMessageBox(27, texts::CurrentLanguage);
    setMode(Mode::Editing);
}

void TfrmOptor::RzCheckTree1Click() {
    if (mode_ == Mode::Browsing && customRoleChosen()) RzBBtn_EditClick();
}

void TfrmOptor::RzBmpBtn_Save2Click() {
    const int lang = texts::CurrentLanguage;
    const QString name = Edit_Username->text().trimmed();
    if (name.isEmpty()) return app::ShowMessageBox(21, lang);
    QTreeWidgetItem* item = selectedEntry();
    if (!item) return app::ShowMessageBox(24, lang);
    const QString oldName = item->text(0);
    if (!confirmChange(oldName, name, accounts::operatorExists)) return;
    QString error;
    if (!accounts::updateOperator(db_, oldName, name, Edit_PassWord->text(), accounts::powerFromTree(RzCheckTree1),
                                  chosenRole(), &error)) {
        app::ShowMessageBox_exception(23, lang, error);
    } else {
        refreshList();
        accounts::selectNamed(TreeView1, name);
        showStatus(lang == 2 ? QString("Account modified successfully")
                             : lang == 1 ? texts::ToTraditionalChinese("账户修改成功") : QString("账户修改成功"));
    }
    accounts::uncheckTree(RzCheckTree1);
    setMode(Mode::Browsing);
}

void TfrmOptor::RzBBtn_DelClick() {
    const int lang = texts::CurrentLanguage;
    QTreeWidgetItem* item = selectedEntry();
    if (!item) return app::ShowMessageBox(24, lang);
    app::ShowMessageBoxEx_ChooseEx(26, lang);
    if (app::MessageBoxAnswer != 1) return;
    QString error;
    if (!accounts::deleteOperator(db_, item->text(0), &error)) {
        app::ShowMessageBox_exception(23, lang, error);
    } else {
        refreshList();
        Edit_Username->clear();
        showStatus(lang == 2 ? QString("Account deleted successfully")
                             : lang == 1 ? texts::ToTraditionalChinese("账户删除成功") : QString("账户删除成功"));
    }
    RzCheckTree1->setEnabled(false);
    accounts::uncheckTree(RzCheckTree1);
    setMode(Mode::Browsing);
}

void TfrmOptor::RzBmpButton4Click() {
    setMode(Mode::Browsing);
    Edit_Username->clear();
    RzComboBox1->setCurrentIndex(-1);
    refreshList();
}

void TfrmOptor::Edit_UsernameKeyPress() { Edit_PassWord->setFocus(); }
void TfrmOptor::Edit_PassWordKeyPress() { RzComboBox1->setFocus(); }
void TfrmOptor::RzComboBox1KeyPress() { RzBmpBtn_Save1->setFocus(); }
