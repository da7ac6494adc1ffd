// Page "企业管理" of the office-building scene: the group tree (add, rename
// by label edit, delete, search) on the left; on the right the enterprises
// of the chosen group or a name search with check marks, select-all, the
// editor panel for adding and for editing the marked enterprises one after
// the other, and delete.
#pragma once

#include "foundation/grid/PagedGrid.h"
#include "foundation/ui/modulepage.h"
#include "site/enterprises.h"
#include "site/groups.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace db {
class Connection;
}

class TfrmEnterprise1 : public app::ModulePage {
    Q_OBJECT
public:
    explicit TfrmEnterprise1(QWidget* parent = nullptr);
    TfrmEnterprise1(db::Connection& c, int scene, QWidget* parent = nullptr);

    void FormShow();
    void frmEnterpriseMaxMin();
    void Timer_MaxMinTimer();
    // Group tree.
    void CoountDevArea1();
    void RzBmpButton1Click();  // add a group under the selected node
    void RzBmpButton9Click();  // rename: open the label editor
    void TreeView1Edited(QTreeWidgetItem* item, const QString& newName);
    void Timer_TreeEditTimer();
    void RzBmpButton2Click();  // delete the selected group
    void RzBmpButton20Click();  // search the tree
    // Enterprise list.
    void TreeView1Click();
    void RzBmpButton3Click();  // search by name
    void reload(bool clearMarks = true);
    void DBGridEh1MouseUp(int row);
    void CheckBox1Click();
    // Editor.
    void RzBitBtn1Click();  // open for adding
    void RzBmpButton4Click();  // "保 存" (add)
    void RzBmpButton7Click();  // "继续添加"
    void RzBBtn_EditClick();
    void RzBmpButton6Click();  // "保 存" (edit)
    void RzBmpButton5Click();  // "取 消" with refresh (also "X")
    void RzBitBtn2Click();     // "取 消" without refresh
    void RzBBtn_DelClick();
    void EditFontchange1(const QString& mode);
    void refresh(app::PageRefresh what) override;
    void pageActivated(bool active) override;

    bool listOpen() const { return listOpen_; }
    bool editorOpen() const;
    const site::GroupTree& groupTree() const { return tree_; }
    grid::GridModel& list() { return model_; }
    QTreeWidgetItem* nodeItem(int node) const;
    // The list filter, kept for the whole run of the program.
    static grid::Where ListFilter;

    QTreeWidget* TreeView1 = nullptr;
    QPushButton* RzBmpButton1 = nullptr;
    QPushButton* RzBmpButton9 = nullptr;
    QPushButton* RzBmpButton2 = nullptr;
    QLineEdit* Edit_Address1 = nullptr;
    QPushButton* RzBmpButton20 = nullptr;
    QWidget* listToolbar = nullptr;
    QWidget* treeToolbar = nullptr;
    QPushButton* RzBitBtn1 = nullptr;
    QPushButton* RzBBtn_Edit = nullptr;
    QPushButton* RzBBtn_Del = nullptr;
    QLineEdit* Edit_SelectStr = nullptr;
    QPushButton* RzBmpButton3 = nullptr;
    QTableView* DBGridEh1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QFrame* RzPanel3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* Edit_AutoId = nullptr;
    QLineEdit* ET_Name = nullptr;
    QComboBox* ET_Address = nullptr;
    QLineEdit* ET_CertificateName = nullptr;
    QLineEdit* ET_CertificateID = nullptr;
    QLineEdit* ET_PerName = nullptr;
    QLineEdit* ET_PerPhone = nullptr;
    QPushButton* RzBmpButton4 = nullptr;
    QPushButton* RzBmpButton7 = nullptr;
    QPushButton* RzBmpButton6 = nullptr;
    QPushButton* RzBitBtn2 = nullptr;
    QPushButton* RzBmpButton5 = nullptr;
    QPushButton* RzBmpButton24 = nullptr;
    QTimer* Timer_MaxMin = nullptr;
    QTimer* Timer_TreeEdit = nullptr;
    QTimer* Timer_TreeEditEnd = nullptr;

signals:
    // Groups or enterprises changed (the main window's Enterprise_Show).
    void enterprisesChanged();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void say(const grid::Text& t, const QString& detail = {}) const;
    bool ask(const grid::Text& t) const;
    void setEditing(bool on);
    void placeEditor();
    void fillEditor(const site::Enterprise& e);
    void selectGroupEntry(const QString& name);
    bool saveNew(bool continueAdding);
    int nodeOf(QTreeWidgetItem* item) const;

    db::Connection& conn_;
    int scene_;
    site::GroupTree tree_;
    std::vector<QTreeWidgetItem*> items_;
    grid::GridModel model_;
    bool listOpen_ = false;
    bool building_ = false;
    QTreeWidgetItem* editing_ = nullptr;  // the node whose rename was refused
    QString editOld_;
    QString oldName_;  // the edited enterprise's name when its editing began
};
