// Page "权限同步": mode 3, the download queue of FC_Power with its states,
// marks, manual send, delete and the clearing of a terminal; mode 7, the copy
// of permissions from one terminal to others.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <memory>

#include "db/connection.h"
#include "foundation/ui/modulepage.h"
#include "permissions/page_kit.h"

class TfrmUPDatePerson1 : public app::ModulePage {
    Q_OBJECT
public:
    TfrmUPDatePerson1(db::Connection& conn, QWidget* parent = nullptr);

    void refresh(app::PageRefresh what) override;
    void CoountDevArea11();
    void ShowRzGroup2();   // copy view (mode 7)
    void ShowRzGroup3();   // download view (mode 3)
    void frmUPDatePersonMaxMin() {}

    // Download view.
    void TreeView1Click();
    void RzBmpButton8Click();
    void RzBmpButton7Click();   // query
    void RzBmpButton13Click();  // reset
    void RzBmpButton9Click();   // detail switch
    void CheckBox3Click();      // select all of the filter
    void markChanged(QStandardItem* item);   // a box ticked by click or space bar
    void RzBmpButton4Click();   // manual send
    void RzBmpButton3Click();   // delete
    void RzBmpButton5Click();   // clear the terminal
    // Copy view.
    void TreeView2Click();
    void RzBmpButton20Click();
    void RzBmpButton1Click();
    void RzCheckTree2Changed(QTreeWidgetItem* item);
    void RzBmpBtnSave2Click();
    void RzBmpButton6Click();

    QStackedWidget* views;
    QTreeWidget *TreeView1, *TreeView2, *RzCheckTree2;
    QLineEdit *Edit_Address2, *Edit_IIP1, *Edit_NameID, *Edit_Address1, *Edit_IP3;
    QComboBox* RzCBox_Power;
    QPushButton *RzBmpButton8, *RzBmpButton7, *RzBmpButton13, *RzBmpButton9, *RzBmpButton4, *RzBmpButton3,
        *RzBmpButton5, *RzBmpButton20, *RzBmpButton1, *RzBmpBtnSave2, *RzBmpButton6;
    QCheckBox *CheckBox3, *CheckBox4;
    QTableView *DBGridEh2, *DBGridEh1;
    QStandardItemModel *model2, *model1;
    perm::ui::Pager *pager2, *pager1;
    QLabel* footer2;
    QLabel* footer1;
    QGroupBox* progressGroup;   // "进度提示"
    QProgressBar* progressBar;
    QLabel* statusLabel;
    QWidget* RzP_2;

    // The calls and settings of the manual work (default: the automatic
    // download's settings); the handle lookup (default: the device table).
    std::shared_ptr<const perm::SenderSettings> sendSettings;
    perm::HandleOf handleOf;

    static constexpr int kPageSize = 100;

signals:
    void runFinished();   // a manual send, delete or copy ended

private:
    void showQueuePage(int page);
    void showSourcePage(int page);
    void applyDetail();
    std::shared_ptr<const perm::SenderSettings> settings() const;
    int scene() const;
    perm::Condition sourceCondition() const;   // the copy source's rows as the grid lists them
    db::Connection& conn_;
    perm::Tree tree_;
    std::vector<perm::TDevshowInfo> terminals_;
    int chosenDev_ = 0;      // terminal of the tree, 0: every terminal
    int sourceDev_ = 0;      // copy source
    perm::Condition filter_;
    bool queried_ = false;
    bool running_ = false;
};
