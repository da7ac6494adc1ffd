// Page "权限模板管理": the template list, the rules of one template, and add,
// edit and delete.
#pragma once

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTreeWidget>

#include "db/connection.h"
#include "foundation/ui/modulepage.h"
#include "permissions/templates.h"

class TfrmPowerSet : public app::ModulePage {
    Q_OBJECT
public:
    TfrmPowerSet(db::Connection& conn, QWidget* parent = nullptr);

    void CoountPM(const QString& select = QString());
    void RzBmpButton20Click();
    void TreeView2Click();
    void RzBmpBtn_AddClick();
    void RzBmpBtnSave1Click();
    void RzBmpButton4Click();
    void RzBBtn_EditClick();
    void RzBmpBtnSave2Click();
    void RzBitBtnEditCancelClick();
    void RzBBtn_DelClick();

    QTreeWidget* TreeView2;
    QLineEdit *Edit_Address1, *Edit_PMName, *Edit_PassNum;
    QPushButton *RzBmpButton20, *RzBmpBtn_Add, *RzBBtn_Edit, *RzBBtn_Del;
    QPushButton *RzBmpBtnSave1, *RzBmpBtnSave2, *RzBmpButton4, *RzBitBtnEditCancel;
    QWidget* RzP_2;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;
    QTimeEdit* periodEdits[6];   // DateTimePicker3 ... DateTimePicker8
    QCheckBox* dayBoxes[7];      // CheckBox4 (星期一) ... CheckBox10 (星期日)
    QRadioButton *RadioButton1, *RadioButton2;

signals:
    // An add or edit reached the database (the person register reloads its choice).
    void templatesChanged();

private:
    perm::TemplateRow fieldsValues(perm::TemplateCheck* check);
    void browse();
    db::Connection& conn_;
    static bool loaded_;   // a template was loaded into the fields (never cleared)
};
