// What the operator and role pages share: a searchable list of names under
// one root entry, the permission tree, the add / edit / delete, save and
// cancel buttons, and the page's mode that shows the save buttons.
#pragma once

#include <QString>
#include <QWidget>

#include <initializer_list>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace db {
class Connection;
}

class AccountListPage : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Browsing, Adding, Editing };

    Mode mode() const { return mode_; }

    void RzBmpButton8Click();  // search
    void Edit_Address2Click();
    void Edit_Address2Exit();
    // Loads the page's texts and lists; called on every show.
    virtual void FormShow() = 0;
    // The page's handlers of the shared widgets, connected when they are made.
    virtual void TreeView1Click() = 0;
    virtual void RzBBtn_EditClick() = 0;
    virtual void RzBBtn_DelClick() = 0;
    virtual void RzBmpBtn_Save1Click() = 0;
    virtual void RzBmpBtn_Save2Click() = 0;
    virtual void RzBmpButton4Click() = 0;  // cancel
    virtual void RzCheckTree1Click() = 0;

    QTreeWidget* TreeView1 = nullptr;     // name list
    QTreeWidget* RzCheckTree1 = nullptr;  // permission tree
    QLineEdit* Edit_Address2 = nullptr;   // search box
    QPushButton* RzBBtn_Edit = nullptr;
    QPushButton* RzBBtn_Del = nullptr;
    QPushButton* RzBmpBtn_Save1 = nullptr;  // save new
    QPushButton* RzBmpBtn_Save2 = nullptr;  // save changes
    QPushButton* RzBmpButton4 = nullptr;    // cancel
    QPushButton* RzBmpButton8 = nullptr;    // search

protected:
    // `db` is the data module's connection (tests pass their own).
    AccountListPage(db::Connection& db, QWidget* parent);

    // The search box, its button and the name list, made first so that they
    // come first in the tab order.
    void makeListWidgets();
    // The permission tree and the six buttons, after the page's own fields;
    // returns the add button, named `addName`.
    QPushButton* makeEditWidgets(const char* addName);
    static QHBoxLayout* row(std::initializer_list<QWidget*> widgets);
    static QPushButton* button(QWidget* parent, const char* name, const QString& caption);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Takes the search placeholder, the root caption and the new entry's
    // name from texts 1 to 3 of the page's loaded texts.
    void takeListTexts();
    // The selected entry, or null for none or the root.
    QTreeWidgetItem* selectedEntry() const;
    // Appends the new entry under the root and selects it.
    void addNewEntry();
    void setMode(Mode m);
    // Before the entry `oldName` is saved as `name`: asks (message 25), then
    // refuses a new name already in use (22) or a failed look-up (23). False
    // when the save must not go on.
    using ExistsFn = bool (*)(db::Connection&, const QString& name, bool* exists, QString* error);
    bool confirmChange(const QString& oldName, const QString& name, ExistsFn exists);

    db::Connection& db_;
    Mode mode_ = Mode::Browsing;
    bool lockListWhileEditing_ = false;  // the list takes no clicks in Editing
    QString searchPlaceholder_;
    QString rootCaption_;
    QString newEntryName_;
};
