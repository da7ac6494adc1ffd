// Page "人员管理": the side panel of the second classification list.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include "foundation/ui/msgbox.h"
#include "persons/TfrmPerson1.h"
#include "persons/organisation.h"
#include "persons/person_model.h"
#include "persons/positions.h"

QString TfrmPerson1::secondListBase() const {
    const QString word = pageText(1);
    return word.isEmpty() ? ui("职位", "Position") : word;
}

void TfrmPerson1::CoountDevArea2() { fillSecondList(); }

void TfrmPerson1::fillSecondList() {
    std::vector<persons::ListValue> values;
    persons::loadListValues(conn(), &values);
    RzCheckTree1->blockSignals(true);
    RzCheckTree1->clear();
    for (const persons::ListValue& v : values) {
        auto* item = new QTreeWidgetItem(RzCheckTree1);
        item->setText(0, v.text);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        item->setCheckState(0, Qt::Unchecked);
    }
    RzCheckTree1->blockSignals(false);
}

void TfrmPerson1::RzBmpButton8Click() {
    RzPanel6->hide();
    GroupBox17->setTitle(secondListBase());
    GroupBox17->setGeometry(width() - 300, 0, 300, height());
    GroupBox17->raise();
    GroupBox17->show();
    fillSecondList();
    for (QWidget* w : std::initializer_list<QWidget*>{DBGridEh1, TreeView1, RzPanel2, RzPanel15, RzPanel3})
        w->setEnabled(false);
}

void TfrmPerson1::RzBmpButton15Click() {
    const QString value = persons::addListValue(conn(), texts::CurrentScene, secondListBase());
    if (value.isEmpty()) return messageKey(23);
    fillSecondList();
    const auto found = RzCheckTree1->findItems(value, Qt::MatchExactly);
    if (found.isEmpty()) return;
    RzCheckTree1->setCurrentItem(found.first());
    RzBmpButton16Click();
}

void TfrmPerson1::RzBmpButton16Click() {
    QTreeWidgetItem* item = RzCheckTree1->currentItem();
    if (!item) return messageKey(24);
    Edit_Address->setText(item->text(0));
    renamingValue_ = item;
    renamingValueActive_ = true;
    RzCheckTree1->editItem(item, 0);
}

void TfrmPerson1::RzCheckTree1Edited(QTreeWidgetItem* item, const QString& newText) {
    const QString old = Edit_Address->text();
    switch (persons::renameListValue(conn(), old, newText)) {
    case persons::ListResult::Done: return;
    case persons::ListResult::Exists: messageKey(22); break;
    default: messageKey(23); break;
    }
    RzCheckTree1->setCurrentItem(item);
    Timer_CheckTreeEditend->start();
}

void TfrmPerson1::Timer_CheckTreeEditendTimer() {
    QTreeWidgetItem* item = RzCheckTree1->currentItem();
    if (!item) return;
    RzCheckTree1->blockSignals(true);
    item->setText(0, Edit_Address->text());
    RzCheckTree1->blockSignals(false);
}

void TfrmPerson1::RzBmpButton17Click() {
    if (!ask(text(32))) return;
    for (int i = 0; i < RzCheckTree1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = RzCheckTree1->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked) continue;
        const QString value = item->text(0);
        const persons::ListResult r = persons::deleteListValue(conn(), value);
        if (r == persons::ListResult::Default) {
            message(text(17));
            break;
        }
        if (r == persons::ListResult::InUse) {
            message(value + text(19));
            break;
        }
    }
    fillSecondList();
}

void TfrmPerson1::RzBmpButton18Click() {
    GroupBox17->hide();
    RzComboBox2Show();
    emit organisationChanged();
    for (QWidget* w : std::initializer_list<QWidget*>{DBGridEh1, TreeView1, RzPanel2, RzPanel15, RzPanel3})
        w->setEnabled(true);
    DBGridEh1->setEnabled(model->rowCount() > 0);
}

void TfrmPerson1::Button10Click() {
    GroupBox17->hide();
    QStringList positions;
    persons::loadPositions(conn(), &positions);
    RzComboBox2->clear();
    RzComboBox2->addItems(positions + QStringList{noneText()});
    RzComboBox2->setCurrentIndex(0);
    emit organisationChanged();
    for (QWidget* w : std::initializer_list<QWidget*>{DBGridEh1, TreeView1, RzPanel2, RzPanel15, RzPanel3})
        w->setEnabled(true);
    DBGridEh1->setEnabled(model->rowCount() > 0);
}
