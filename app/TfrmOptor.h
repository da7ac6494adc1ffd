// Operator page: the accounts that log in, each with its permission string
// and role. No stored password is ever shown: the password box is empty for
// an existing operator, and saving with it empty keeps the password.
#pragma once

#include "app/account_page.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TfrmOptor : public AccountListPage {
    Q_OBJECT
public:
    explicit TfrmOptor(db::Connection& db, QWidget* parent = nullptr);

    void FormShow() override;
    void Timer_ShowInitTimer();
    void TreeView1Click() override;
    void RzComboBox1Change();
    void RzBmpBtn_AddClick();
    void RzBBtn_EditClick() override;
    void RzBBtn_DelClick() override;
    void RzBmpBtn_Save1Click() override;
    void RzBmpBtn_Save2Click() override;
    void RzBmpButton4Click() override;  // cancel
    void RzCheckTree1Click() override;
    void Timer_ShowLabelTimer();
    void Edit_UsernameKeyPress();
    void Edit_PassWordKeyPress();
    void RzComboBox1KeyPress();

    QLineEdit* Edit_Username = nullptr;
    QLineEdit* Edit_PassWord = nullptr;
    QComboBox* RzComboBox1 = nullptr;  // role
    QLabel* RzLabel1 = nullptr;
    QLabel* RzLabel2 = nullptr;
    QLabel* RzLabel3 = nullptr;
    QLabel* RzLabel4 = nullptr;
    QLabel* Label30 = nullptr;       // asterisk before RzLabel1
    QLabel* Label_Status = nullptr;  // status text shown for 2 s
    QPushButton* RzBmpBtn_Add = nullptr;
    QTimer* Timer_ShowInit = nullptr;
    QTimer* Timer_ShowLabel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshList();
    void showStatus(const QString& text);
    // The role box's choice as stored: a role name, or the custom-role label.
    QString chosenRole() const;
    bool customRoleChosen() const;

    QString customLabel_;  // the custom-role entry as the box shows it
};
