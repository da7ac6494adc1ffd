// Operator page: the accounts that log in, each with its permission string
// and role. No stored password is ever shown: the password box is empty for
// an existing operator, and saving with it empty keeps the password.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace db {
class Connection;
}

class TfrmOptor : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Browsing, Adding, Editing };
    explicit TfrmOptor(db::Connection& db, QWidget* parent = nullptr);

    void FormShow();
    void Timer_ShowInitTimer();
    void TreeView1Click();
    void RzComboBox1Change();
    void RzBmpBtn_AddClick();
    void RzBBtn_EditClick();
    void RzBBtn_DelClick();
    void RzBmpBtn_Save1Click();
    void RzBmpBtn_Save2Click();
    void RzBmpButton4Click();  // cancel
    void RzCheckTree1Click();
    void RzBmpButton8Click();  // search
    void Timer_ShowLabelTimer();
    void Edit_UsernameKeyPress();
    void Edit_PassWordKeyPress();
    void RzComboBox1KeyPress();

    Mode mode() const { return mode_; }

    QTreeWidget* TreeView1 = nullptr;     // operator list
    QTreeWidget* RzCheckTree1 = nullptr;  // permission tree
    QLineEdit* Edit_Username = nullptr;
    QLineEdit* Edit_PassWord = nullptr;
    QComboBox* RzComboBox1 = nullptr;  // role
    QLineEdit* Edit_Address2 = nullptr;  // search box
    QLabel* RzLabel1 = nullptr;
    QLabel* RzLabel2 = nullptr;
    QLabel* RzLabel3 = nullptr;
    QLabel* RzLabel4 = nullptr;
    QLabel* Label30 = nullptr;       // asterisk before RzLabel1
    QLabel* Label_Status = nullptr;  // status text shown for 2 s
    QPushButton* RzBmpBtn_Add = nullptr;
    QPushButton* RzBBtn_Edit = nullptr;
    QPushButton* RzBBtn_Del = nullptr;
    QPushButton* RzBmpBtn_Save1 = nullptr;
    QPushButton* RzBmpBtn_Save2 = nullptr;
    QPushButton* RzBmpButton4 = nullptr;
    QPushButton* RzBmpButton8 = nullptr;
    QTimer* Timer_ShowInit = nullptr;
    QTimer* Timer_ShowLabel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidgetItem* selectedOperator() const;
    void refreshList();
    void setMode(Mode m);
    void showStatus(const QString& text);
    // The role box's choice as stored: a role name, or the custom-role label.
    QString chosenRole() const;
    bool customRoleChosen() const;

    db::Connection& db_;
    Mode mode_ = Mode::Browsing;
    QString customLabel_;  // the custom-role entry as the box shows it
    QString searchPlaceholder_;
    QString rootCaption_;
    QString newEntryName_;
};
