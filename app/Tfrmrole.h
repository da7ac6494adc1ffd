// Role page: named permission strings that operators can be given.
#pragma once

#include "app/account_page.h"

class QLineEdit;
class QPushButton;

class Tfrmrole : public AccountListPage {
    Q_OBJECT
public:
    // `db` is the data module's connection (tests pass their own).
    explicit Tfrmrole(db::Connection& db, QWidget* parent = nullptr);

    void FormShow() override;
    void TreeView1Click() override;
    void RzBmpButton2Click();    // add
    void RzBBtn_EditClick() override;     // edit
    void RzBBtn_DelClick() override;      // delete
    void RzBmpBtn_Save1Click() override;  // save new
    void RzBmpBtn_Save2Click() override;  // save changes
    void RzBmpButton4Click() override;    // cancel
    void RzCheckTree1Click() override;
    void Edit_roleClick();
    void Edit_roleExit();

    QLineEdit* Edit_role = nullptr;  // role name
    QPushButton* RzBmpButton2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshList();

    QString nameInitial_;  // initial text of the name box
};
