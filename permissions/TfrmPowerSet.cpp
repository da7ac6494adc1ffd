// Page "权限模板管理".
#include "permissions/TfrmPowerSet.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "foundation/ui/apply.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "permissions/page_kit.h"

bool TfrmPowerSet::loaded_ = false;

using perm::ui::ask;
using perm::ui::say;

TfrmPowerSet::TfrmPowerSet(db::Connection& conn, QWidget* parent)
    : app::ModulePage("TfrmPowerSet", "权限模板管理", parent), conn_(conn) {
    auto* h = new QHBoxLayout(this);
    const perm::ui::SearchColumn left = perm::ui::makeSearchColumn(this);
    Edit_Address1 = left.box;
    Edit_Address1->setPlaceholderText("模块名称");
    RzBmpButton20 = left.button;
    TreeView2 = left.tree;
    auto* buttons = new QHBoxLayout;
    RzBmpBtn_Add = new QPushButton("新增", this);
    RzBBtn_Edit = new QPushButton("修改", this);
    RzBBtn_Del = new QPushButton("删除", this);
    for (auto* b : {RzBmpBtn_Add, RzBBtn_Edit, RzBBtn_Del}) buttons->addWidget(b);
    left.layout->addLayout(buttons);
    h->addLayout(left.layout, 1);

    RzP_2 = new QWidget(this);
    auto* f = new QFormLayout(RzP_2);
    Edit_PMName = new QLineEdit(RzP_2);
    Edit_PMName->setMaxLength(50);
    f->addRow("权限模板名称：", Edit_PMName);
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), RzP_2);
    DateTimePicker2 = new QDateEdit(QDate::currentDate(), RzP_2);
    for (auto* d : {DateTimePicker1, DateTimePicker2}) d->setDisplayFormat("yyyy-MM-dd");
    f->addRow("有效开始时间：", DateTimePicker1);
    f->addRow("有效结束时间：", DateTimePicker2);
    QCheckBox** periods[3] = {&CheckBox1, &CheckBox2, &CheckBox3};
    for (int i = 0; i < 3; ++i) {
        *periods[i] = new QCheckBox(QString("时段%1").arg(i + 1), RzP_2);
        auto* row = new QHBoxLayout;
        row->addWidget(*periods[i]);
        for (int k = 0; k < 2; ++k) {
            auto* t = new QTimeEdit(k == 0 ? QTime(0, 0) : QTime(23, 59, 59), RzP_2);
            t->setDisplayFormat("HH:mm:ss");
            periodEdits[i * 2 + k] = t;
            row->addWidget(t);
        }
        f->addRow(row);
    }
    CheckBox1->setChecked(true);
    auto* days = new QGridLayout;
    const char* names[7] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    for (int d = 0; d < 7; ++d) {
        dayBoxes[d] = new QCheckBox(names[d], RzP_2);
        dayBoxes[d]->setChecked(true);
        days->addWidget(dayBoxes[d], d / 4, d % 4);
    }
    f->addRow(days);
    // The pass count is kept, not shown: a template keeps the count it was loaded with.
    RadioButton1 = new QRadioButton("无限次", RzP_2);
    RadioButton2 = new QRadioButton("指定次数", RzP_2);
    Edit_PassNum = new QLineEdit("1", RzP_2);
    RadioButton1->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, Edit_PassNum}) w->hide();
    auto* save = new QHBoxLayout;
    RzBmpBtnSave1 = new QPushButton("保存", RzP_2);
    RzBmpButton4 = new QPushButton("取消", RzP_2);
    RzBmpBtnSave2 = new QPushButton("保存", RzP_2);
    RzBitBtnEditCancel = new QPushButton("取消", RzP_2);
    for (auto* b : {RzBmpBtnSave1, RzBmpButton4, RzBmpBtnSave2, RzBitBtnEditCancel}) save->addWidget(b);
    f->addRow(save);
    h->addWidget(RzP_2, 2);

    connect(RzBmpButton20, &QPushButton::clicked, this, &TfrmPowerSet::RzBmpButton20Click);
    connect(TreeView2, &QTreeWidget::itemClicked, this, [this] { TreeView2Click(); });
    connect(RzBmpBtn_Add, &QPushButton::clicked, this, &TfrmPowerSet::RzBmpBtn_AddClick);
    connect(RzBmpBtnSave1, &QPushButton::clicked, this, &TfrmPowerSet::RzBmpBtnSave1Click);
    connect(RzBmpButton4, &QPushButton::clicked, this, &TfrmPowerSet::RzBmpButton4Click);
    connect(RzBBtn_Edit, &QPushButton::clicked, this, &TfrmPowerSet::RzBBtn_EditClick);
    connect(RzBmpBtnSave2, &QPushButton::clicked, this, &TfrmPowerSet::RzBmpBtnSave2Click);
    connect(RzBitBtnEditCancel, &QPushButton::clicked, this, &TfrmPowerSet::RzBitBtnEditCancelClick);
    connect(RzBBtn_Del, &QPushButton::clicked, this, &TfrmPowerSet::RzBBtn_DelClick);
    connect(Edit_PMName, &QLineEdit::returnPressed, DateTimePicker1, qOverload<>(&QWidget::setFocus));

    browse();
    RzBBtn_Edit->setEnabled(false);
    RzBBtn_Del->setEnabled(false);
    CoountPM();
    texts::applyPageCaptions(this);
}

void TfrmPowerSet::browse() {
    RzP_2->setEnabled(false);
    for (auto* b : {RzBmpBtnSave1, RzBmpButton4, RzBmpBtnSave2, RzBitBtnEditCancel}) b->hide();
}

void TfrmPowerSet::CoountPM(const QString& select) {
    std::vector<perm::TemplateRow> rows;
    perm::LoadTemplates(conn_, &rows);
    TreeView2->clear();
    auto* root = new QTreeWidgetItem(TreeView2, QStringList{texts::PageCaption("所有权限模板")});
    for (const auto& r : rows) new QTreeWidgetItem(root, QStringList{r.name});
    TreeView2->expandAll();
    TreeView2->setCurrentItem(nullptr);
    if (select.isEmpty()) return;
    for (QTreeWidgetItemIterator it(TreeView2); *it; ++it)
        if ((*it)->text(0) == select) {
            TreeView2->setCurrentItem(*it);
            break;
        }
}

void TfrmPowerSet::RzBmpButton20Click() {
    const QString text = Edit_Address1->text();
    if (text.isEmpty()) return;
    for (QTreeWidgetItemIterator it(TreeView2); *it; ++it)
        if ((*it)->text(0).contains(text, Qt::CaseSensitive)) {
            TreeView2->setCurrentItem(*it);
            return;
        }
}

void TfrmPowerSet::TreeView2Click() {
    QTreeWidgetItem* item = TreeView2->currentItem();
    if (!item) return;
    if (!item->parent()) {
        RzBBtn_Edit->setEnabled(false);
        RzBBtn_Del->setEnabled(false);
        return;
    }
    perm::TemplateRow row;
    bool found = false;
    QString error;
    if (!perm::FindTemplate(conn_, item->text(0), &row, &found, &error)) {
        say("数据库连接异常，msg：\n" + error);
        return;
    }
    if (found) {
        Edit_PMName->setText(row.name);
        const QDate s = QDate::fromString(row.start.left(10).replace('/', '-').replace('\\', '-'), "yyyy-MM-dd");
        const QDate e = QDate::fromString(row.expire.left(10).replace('/', '-').replace('\\', '-'), "yyyy-MM-dd");
        if (s.isValid()) DateTimePicker1->setDate(s);
        if (e.isValid()) DateTimePicker2->setDate(e);
        RadioButton1->setChecked(row.passNum == "0");
        RadioButton2->setChecked(row.passNum != "0");
        Edit_PassNum->setText(row.passNum == "0" ? "1" : row.passNum);
        perm::PassPeriod p[3];
        for (int i = 0; i < 3; ++i) {
            p[i].start = periodEdits[i * 2]->time();
            p[i].end = periodEdits[i * 2 + 1]->time();
        }
        perm::JXPassPeriod(row.passPeriod, p);
        QCheckBox* boxes[3] = {CheckBox1, CheckBox2, CheckBox3};
        for (int i = 0; i < 3; ++i) {
            boxes[i]->setChecked(p[i].on);
            periodEdits[i * 2]->setTime(p[i].start);
            periodEdits[i * 2 + 1]->setTime(p[i].end);
        }
        for (int d = 0; d < 7; ++d) dayBoxes[d]->setChecked(row.days[d].trimmed() == "1");
    }
    if (!RzBmpBtnSave1->isHidden()) {   // an unsaved addition is abandoned
        Edit_PMName->clear();
        CoountPM();
    }
    browse();
    loaded_ = true;
    RzBBtn_Edit->setEnabled(true);
    RzBBtn_Del->setEnabled(true);
}

perm::TemplateRow TfrmPowerSet::fieldsValues(perm::TemplateCheck* check) {
    perm::PassPeriod p[3];
    QCheckBox* boxes[3] = {CheckBox1, CheckBox2, CheckBox3};
    for (int i = 0; i < 3; ++i) p[i] = {boxes[i]->isChecked(), periodEdits[i * 2]->time(), periodEdits[i * 2 + 1]->time()};
    bool days[7];
    for (int d = 0; d < 7; ++d) days[d] = dayBoxes[d]->isChecked();
    *check = perm::CheckTemplate(Edit_PMName->text(), DateTimePicker1->date(), DateTimePicker2->date(), p);
    return perm::BuildTemplateValues(Edit_PMName->text().trimmed(), DateTimePicker1->date(), DateTimePicker2->date(), p,
                                     days, RadioButton1->isChecked() ? "0" : Edit_PassNum->text());
}

void TfrmPowerSet::RzBmpBtn_AddClick() {
    RzP_2->setEnabled(true);
    RzBmpBtnSave1->show();
    RzBmpButton4->show();
    RzBmpBtnSave2->hide();
    RzBitBtnEditCancel->hide();
    QTreeWidgetItem* root = TreeView2->topLevelItem(0);
    if (!root) return;
    int count = 0;
    for (QTreeWidgetItemIterator it(TreeView2); *it; ++it) ++count;
    auto* item = new QTreeWidgetItem(root, QStringList{"默认权限" + QString::number(count)});
    TreeView2->setCurrentItem(item);
    Edit_PMName->setText(item->text(0));
}

void TfrmPowerSet::RzBmpBtnSave1Click() {
    perm::TemplateCheck check;
    const perm::TemplateRow v = fieldsValues(&check);
    if (check != perm::TemplateCheck::Ok) {
        say(perm::CheckText(check));
        return;
    }
    const perm::TemplateResult r = perm::AddTemplate(conn_, v);
    if (r == perm::TemplateResult::NameExists) {
        say("权限模板名称已经存在，请重新选择名称！");
        return;
    }
    if (r != perm::TemplateResult::Done) return;
    RzBmpButton4Click();
    emit templatesChanged();
}

void TfrmPowerSet::RzBmpButton4Click() {
    browse();
    RzBBtn_Edit->setEnabled(false);
    RzBBtn_Del->setEnabled(false);
    CoountPM(Edit_PMName->text());
    Edit_PMName->clear();
}

void TfrmPowerSet::RzBBtn_EditClick() {
    RzP_2->setEnabled(true);
    RzBmpBtnSave2->show();
    RzBitBtnEditCancel->show();
    RzBmpBtnSave1->hide();
    RzBmpButton4->hide();
}

void TfrmPowerSet::RzBmpBtnSave2Click() {
    QTreeWidgetItem* item = TreeView2->currentItem();
    if (!item || !loaded_) {
        say("请先选择要修改权限模板");
        return;
    }
    perm::TemplateCheck check;
    const perm::TemplateRow v = fieldsValues(&check);
    if (check != perm::TemplateCheck::Ok) {
        say(perm::CheckText(check));
        return;
    }
    auto lockAndReload = [this] {
        RzP_2->setEnabled(false);
        CoountPM(Edit_PMName->text());
    };
    if (!item->parent()) {
        say("不能修改【所有模板】");
        lockAndReload();
        return;
    }
    const QString oldName = item->text(0);
    if (!ask("您确定要修改【" + oldName + "】权限模板？，修改后与此关联的人员权限将一起变动！")) {
        lockAndReload();
        return;
    }
    const perm::EditOutcome out = perm::EditTemplate(conn_, oldName, v);
    switch (out.result) {
    case perm::TemplateResult::NameExists:
        say("【" + v.name + "】权限模板名称已经存在，请重新选择模板名称！");
        return;   // stays in edit mode
    case perm::TemplateResult::Failed:
        say("数据连接异常：" + out.error);
        lockAndReload();
        return;
    default: break;
    }
    RzBmpButton4Click();
    emit templatesChanged();
    lockAndReload();
}

void TfrmPowerSet::RzBitBtnEditCancelClick() {
    browse();
    CoountPM(Edit_PMName->text());
}

void TfrmPowerSet::RzBBtn_DelClick() {
    QTreeWidgetItem* item = TreeView2->currentItem();
    if (!item) {
        say("不能修改【所有模板】");
        return;
    }
    if (!loaded_) {
        say("请先选择要删除权限模板");
        return;
    }
    if (!item->parent()) {
        say("不能删除【所有模板】");
        RzP_2->setEnabled(false);
        return;
    }
    const QString name = item->text(0);
    if (name == perm::kDefaultTemplate) {
        say("该权限模板为系统默认模板，不能进行删除");
        return;
    }
    if (!ask("您确定要删除【" + name + "】权限模板？")) {
        RzP_2->setEnabled(false);
        return;
    }
    QString error;
    switch (perm::DeleteTemplate(conn_, name, &error)) {
    case perm::TemplateResult::InUse: say("该权限模板已经关联人员不能进行删除"); return;
    case perm::TemplateResult::Failed: say("删除操作失败：" + error); return;
    default: break;
    }
    CoountPM();
    Edit_PMName->clear();
    RzBBtn_Edit->setEnabled(false);
    RzBBtn_Del->setEnabled(false);
    RzP_2->setEnabled(false);
}
