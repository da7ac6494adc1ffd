// Page "人员权限查询": the permission rows of persons (workers) with their
// download states, narrowed by the tree or the filter boxes, paged; reads only.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>

#include "db/connection.h"
#include "foundation/ui/modulepage.h"
#include "permissions/page_kit.h"

class TfrmPersonPowerSelect1 : public app::ModulePage {
    Q_OBJECT
public:
    TfrmPersonPowerSelect1(db::Connection& conn, QWidget* parent = nullptr);

    void refresh(app::PageRefresh what) override;
    void ShowScene();
    void TreeView1Click();
    void RzBmpButton1Click();    // filter query
    void RzBmpButton13Click();   // reset

    QTreeWidget* TreeView1;
    QLineEdit *Edit_Name, *Edit_ID, *Edit_Address2;
    QComboBox *RzCBox_State, *RzCBox_PName1, *RzCBox_TName1;
    QPushButton *RzBmpButton2, *RzBmpButton13, *RzBmpButton9;
    QTableView* DBGridEh3;
    QStandardItemModel* model;
    perm::ui::Pager* pager;
    QLabel* RzPanel24;

    static constexpr int kPageSize = 100;

private:
    void run(const perm::Condition& c);
    void showPage(int page);
    int scene() const;
    db::Connection& conn_;
    perm::Tree org_;
    perm::Tree project_;
    perm::Condition filter_;
};
