// Page "人员批量授权": the person (worker) list with its filters, tree, marks
// and pager; the device step that grants the marked persons to the chosen
// terminals on a worker thread, or cancels their permission there.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>

#include "db/connection.h"
#include "foundation/ui/modulepage.h"
#include "permissions/grant.h"
#include "permissions/page_kit.h"

class TfrmPersonPower1 : public app::ModulePage {
    Q_OBJECT
public:
    TfrmPersonPower1(db::Connection& conn, QWidget* parent = nullptr);

    void refresh(app::PageRefresh what) override;
    void pageActivated(bool active) override;
    void ShowScene();
    void CoountDevArea();
    void CoountDevArea1();
    void RzBmpButton1Click();    // query
    void TreeView1Click();
    void RzBmpButton13Click();   // reset
    void RzBmpButton9Click();    // tree search
    void RzCBox_PName1Change();
    void CheckBox_FullClick();
    void RzBmpBtn_AllCheckClick();
    void markChanged(QStandardItem* item);   // a box ticked by click or space bar
    void RzBmpButton2Click();    // open the device step for a grant
    void RzBmpButton3Click();    // open the device step for a cancel
    void RzBmpBtnSave1Click();   // "下一步": the grant run
    void RzBmpBtnSave2Click();   // "确定": the cancel
    void RzBmpButton4Click();    // close the device step
    void PersonPower_DownShow() { Label3->setText("人员下发完成。"); }
    int pageSize() const;

    QTreeWidget *TreeView1, *RzCheckTree1;
    QLineEdit *Edit_Address2, *Edit_PersonID, *Edit_Num;
    QComboBox *RzCBox_Power, *RzCBox_PName1, *RzCBox_TName1, *RzCBox_PageNum1;
    QPushButton *RzBmpButton9, *RzBmpButton1, *RzBmpButton13, *RzBmpButton2, *RzBmpButton3, *RzBmpBtn_AllCheck;
    QPushButton *RzBmpBtnSave1, *RzBmpBtnSave2, *RzBmpButton4;
    QCheckBox *CheckBox_Full, *CheckBox_ALL;
    QWidget *RzPanel1, *RZP_2;
    QTableView* DBGridEh2;
    QStandardItemModel* model;
    perm::ui::Pager* pager;
    QLabel *Label1, *Label3, *Label5, *Label6;
    QGroupBox* GroupBox19;
    QProgressBar* RzProgressStatus1;

protected:
    void resizeEvent(QResizeEvent* e) override;

signals:
    void grantFinished(bool ok);
    // Run start / end: the main window locks its page area meanwhile.
    void lockMainWindow(bool enabled);

private:
    void runQuery(const perm::Condition& cond, bool message);
    void showPage(int page);
    void openDeviceStep(bool grant);
    void placeDeviceStep();
    QString shownText(int column, const QString& stored) const;
    int scene() const;
    db::Connection& conn_;
    perm::Tree org_;
    perm::Tree project_;
    perm::Tree devices_;
    perm::Condition filter_;
    bool queried_ = false;
};
