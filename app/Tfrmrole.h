// Role page: named permission strings that operators can be given.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace db {
class Connection;
}

class Tfrmrole : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Browsing, Adding, Editing };
    // `db` is the data module's connection (tests pass their own).
    explicit Tfrmrole(db::Connection& db, QWidget* parent = nullptr);

    void FormShow();
    void TreeView1Click();
    void RzBmpButton2Click();    // add
    void RzBBtn_EditClick();     // edit
    void RzBBtn_DelClick();      // delete
    void RzBmpBtn_Save1Click();  // save new
    void RzBmpBtn_Save2Click();  // save changes
    void RzBmpButton4Click();    // cancel
    void RzCheckTree1Click();
    void RzBmpButton8Click();  // search
    void Edit_roleClick();
    void Edit_roleExit();
    void Edit_Address2Click();
    void Edit_Address2Exit();

    Mode mode() const { return mode_; }

    QTreeWidget* TreeView1 = nullptr;     // role list
    QTreeWidget* RzCheckTree1 = nullptr;  // permission tree
    QLineEdit* Edit_role = nullptr;       // role name
    QLineEdit* Edit_Address2 = nullptr;   // search box
    QPushButton* RzBmpButton2 = nullptr;
    QPushButton* RzBBtn_Edit = nullptr;
    QPushButton* RzBBtn_Del = nullptr;
    QPushButton* RzBmpBtn_Save1 = nullptr;
    QPushButton* RzBmpBtn_Save2 = nullptr;
    QPushButton* RzBmpButton4 = nullptr;
    QPushButton* RzBmpButton8 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The selected role's entry, or null for none or the root.
    QTreeWidgetItem* selectedRole() const;
    void refreshList();
    void setMode(Mode m);

    db::Connection& db_;
    Mode mode_ = Mode::Browsing;
    QString nameInitial_;        // initial text of the name box
    QString searchPlaceholder_;  // placeholder of the search box
    QString rootCaption_;
    QString newEntryName_;
};
