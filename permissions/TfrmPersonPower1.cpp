// Page "人员批量授权".
#include "permissions/TfrmPersonPower1.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "base/helpers.h"
#include "foundation/grid/FrozenColumns.h"
#include "foundation/ui/apply.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "permissions/download_sender.h"
#include "foundation/ui/look.h"

using perm::ui::ask;
using perm::ui::say;
using perm::ui::sceneWords;

// Finds people by search or tree, marks them, and grants or cancels their access on chosen
// terminals. Both ways of searching end in runQuery, which keeps the condition in filter_; paging
// and marking reuse it, so they refer to the same selection. The marks are kept through the
// connection and not in the grid, so they last from page to page until runQuery clears them. The
// grant and cancel buttons check that someone is marked and open the device step over the grid.
// From there a grant runs on a connection of its own and reports back by queued signals, while a
// cancel runs directly on conn_.
TfrmPersonPower1::TfrmPersonPower1(db::Connection& conn, QWidget* parent)
    : app::ModulePage("TfrmPersonPower1", "人员批量授权", parent), conn_(conn) {
    auto* h = new QHBoxLayout(this);
    const perm::ui::SearchColumn left = perm::ui::makeSearchColumn(this);
    Edit_Address2 = left.box;
    RzBmpButton9 = left.button;
    TreeView1 = left.tree;
    h->addLayout(left.layout, 1);

    auto* mid = new QVBoxLayout;
    RzPanel1 = new QWidget(this);
    auto* bar = new QHBoxLayout(RzPanel1);
    Edit_PersonID = new QLineEdit(RzPanel1);
    Edit_Num = new QLineEdit(RzPanel1);
    Edit_Num->setPlaceholderText("身份证/卡号");
    RzCBox_Power = new QComboBox(RzPanel1);
    app::holdStoredNames(RzCBox_Power);
    RzCBox_PName1 = new QComboBox(RzPanel1);
    RzCBox_TName1 = new QComboBox(RzPanel1);
    RzBmpButton1 = new QPushButton("查询", RzPanel1);
    RzBmpButton13 = new QPushButton("重置", RzPanel1);
    RzBmpButton2 = new QPushButton("批量授权", RzPanel1);
    RzBmpButton3 = new QPushButton("取消权限", RzPanel1);
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_PersonID, Edit_Num, RzCBox_Power, RzCBox_PName1, RzCBox_TName1,
                                                      RzBmpButton1, RzBmpButton13, RzBmpButton2, RzBmpButton3})
        bar->addWidget(w);
    mid->addWidget(RzPanel1);
    auto* marks = new QHBoxLayout;
    CheckBox_Full = new QCheckBox("本页", this);
    RzBmpBtn_AllCheck = new QPushButton("全选", this);
    // Never shown: it holds whether the whole selection was marked, for RzBmpBtn_AllCheck to flip
    // and showPage to read.
    CheckBox_ALL = new QCheckBox(this);
    CheckBox_ALL->hide();
    marks->addWidget(CheckBox_Full);
    marks->addWidget(RzBmpBtn_AllCheck);
    marks->addStretch(1);
    mid->addLayout(marks);
    DBGridEh2 = perm::ui::makeGrid(this, &model);
    grid::freezeColumns(DBGridEh2, 1);
    mid->addWidget(DBGridEh2, 1);
    auto* foot = new QHBoxLayout;
    RzCBox_PageNum1 = new QComboBox(this);
    // The page size is read from the first two characters, in every language.
    for (int n : {10, 15, 25, 50}) RzCBox_PageNum1->addItem(texts::PageCaption("%1条/页").arg(n));
    pager = new perm::ui::Pager(this);
    foot->addWidget(RzCBox_PageNum1);
    foot->addWidget(pager, 1);
    mid->addLayout(foot);
    h->addLayout(mid, 4);

    // Belongs to no layout of the page, so placeDeviceStep has to set its geometry.
    RZP_2 = new QWidget(this);
    auto* dv = new QVBoxLayout(RZP_2);
    Label5 = new QLabel(RZP_2);
    RzCheckTree1 = perm::ui::makeTree(RZP_2);
    GroupBox19 = new QGroupBox(RZP_2);
    auto* gv = new QVBoxLayout(GroupBox19);
    RzProgressStatus1 = new QProgressBar(GroupBox19);
    gv->addWidget(RzProgressStatus1);
    Label1 = new QLabel("人员权限授权完成，", RZP_2);
    Label3 = new QLabel(RZP_2);
    // Hidden store that carries the number of marked people from RzBmpButton2Click to
    // RzBmpBtnSave1Click.
    Label6 = new QLabel("0", RZP_2);
    Label6->hide();
    RzBmpBtnSave1 = new QPushButton("下一步", RZP_2);
    RzBmpBtnSave2 = new QPushButton("确定", RZP_2);
    RzBmpButton4 = new QPushButton("取消", RZP_2);
    auto* db = new QHBoxLayout;
    for (auto* b : {RzBmpBtnSave1, RzBmpBtnSave2, RzBmpButton4}) db->addWidget(b);
    for (QWidget* w : std::initializer_list<QWidget*>{Label5, RzCheckTree1, GroupBox19, Label1, Label3}) dv->addWidget(w);
    dv->addLayout(db);
    RZP_2->setAutoFillBackground(true);
    RZP_2->hide();

    connect(RzBmpButton1, &QPushButton::clicked, this, &TfrmPersonPower1::RzBmpButton1Click);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    connect(RzBmpButton13, &QPushButton::clicked, this, &TfrmPersonPower1::RzBmpButton13Click);
    connect(RzBmpButton9, &QPushButton::clicked, this, &TfrmPersonPower1::RzBmpButton9Click);
    // activated comes only from the operator's choice, so filling or resetting the box from code
    // does not load the teams.
    connect(RzCBox_PName1, &QComboBox::activated, this, [this] { RzCBox_PName1Change(); });
    // clicked and not toggled: runQuery and showPage set this box from code, and that must not
    // mark or unmark a page in the database.
    connect(CheckBox_Full, &QCheckBox::clicked, this, &TfrmPersonPower1::CheckBox_FullClick);
    connect(RzBmpBtn_AllCheck, &QPushButton::clicked, this, &TfrmPersonPower1::RzBmpBtn_AllCheckClick);
    connect(model, &QStandardItemModel::itemChanged, this, &TfrmPersonPower1::markChanged);
    connect(RzBmpButton2, &QPushButton::clicked, this, &TfrmPersonPower1::RzBmpButton2Click);
    connect(RzBmpButton3, &QPushButton::clicked, this, &TfrmPersonPower1::RzBmpButton3Click);
    connect(RzBmpBtnSave1, &QPushButton::clicked, this, &TfrmPersonPower1::RzBmpBtnSave1Click);
    connect(RzBmpBtnSave2, &QPushButton::clicked, this, &TfrmPersonPower1::RzBmpBtnSave2Click);
    connect(RzBmpButton4, &QPushButton::clicked, this, &TfrmPersonPower1::RzBmpButton4Click);
    connect(pager, &perm::ui::Pager::pageChosen, this, &TfrmPersonPower1::showPage);
    // Another page size starts again at the first page with no marks, using the stored condition
    // and giving no message if nothing is found.
    connect(RzCBox_PageNum1, &QComboBox::activated, this, [this] {
        CheckBox_Full->setChecked(false);
        perm::clearMarks(conn_, scene());
        if (queried_) runQuery(filter_, false);
    });
    for (QLineEdit* e : {Edit_PersonID, Edit_Num}) connect(e, &QLineEdit::returnPressed, this, &TfrmPersonPower1::RzBmpButton1Click);
    CheckBox_Full->setEnabled(false);
    RzBmpBtn_AllCheck->setEnabled(false);
    // Needs every widget made above, as it fills the trees and boxes and sets the grid's titles.
    ShowScene();
    texts::applyPageCaptions(this);
}

int TfrmPersonPower1::scene() const { return texts::CurrentScene; }
// "25条/页" gives 25. Sizes must have exactly two digits: "100条/页" would give 10, and "5条/页" would
// give 0.
int TfrmPersonPower1::pageSize() const { return RzCBox_PageNum1->currentText().left(2).toInt(); }

// Devices reload the terminal tree and the terminal box, organisation changes the tree on the
// left; other requests are ignored.
void TfrmPersonPower1::refresh(app::PageRefresh what) {
    if (what == app::PageRefresh::Devices || what == app::PageRefresh::DevicesAlt) CoountDevArea();
    if (what == app::PageRefresh::Organisation || what == app::PageRefresh::Enterprises) CoountDevArea1();
}

void TfrmPersonPower1::pageActivated(bool) { CheckBox_Full->setChecked(false); }

void TfrmPersonPower1::ShowScene() {
    const auto w = sceneWords(scene());
    Edit_Address2->setPlaceholderText(texts::PageCaption(w.longWord));
    CoountDevArea();
    CoountDevArea1();
    const bool worker = scene() == 1;
    Edit_PersonID->setPlaceholderText(texts::PageCaption(worker ? "姓名/身份证号" : "姓名/编号"));
    Edit_Num->setVisible(!worker);
    RzCBox_Power->setVisible(!worker);
    RzCBox_PName1->setVisible(worker);
    RzCBox_TName1->setVisible(worker);
    if (worker) {
        perm::ui::fillUnitBox(conn_, RzCBox_PName1);
        perm::ui::resetTeamBox(RzCBox_TName1);
    }
    // clear() drops the header too, so the titles are set again below. Their order must match the
    // rows of showPage: tick, running number, then the fields. markChanged relies on the name
    // being in column 2 for workers and 3 otherwise.
    model->clear();
    QStringList titles;
    if (worker) {
        // The worker register's titles for the same fields.
        titles = QStringList{"", texts::PageCaption("序号")};
        for (auto [zh, en] : {std::pair{"人员姓名", "Name"}, {"参建单位", "Unit"}, {"班组名称", "Team"},
                              {"工人类型", "Worker type"}, {"工种名称", "Work type"}, {"是否班组长", "Team leader"}})
            titles << texts::InLanguage(zh, en);
    } else {
        titles = QStringList{"", "序号", "人员编号", "人员姓名", "卡片编号", "身份证号", "组织机构", "权限模板"};
        for (QString& t : titles) t = texts::PageCaption(t);
    }
    model->setHorizontalHeaderLabels(titles);
}

void TfrmPersonPower1::CoountDevArea() {
    perm::CoountDevArea(conn_, true, &devices_);
    perm::ui::fillTree(RzCheckTree1, devices_, true);
    RzCBox_Power->clear();
    // The first item carries 0, which RzBmpButton1Click passes on as devAutoId when no single
    // terminal is chosen.
    RzCBox_Power->addItem(texts::PageCaption("所有设备"), 0);
    for (const perm::TreeNode& n : devices_.nodes)
        if (n.kind == perm::NodeKind::Terminal) RzCBox_Power->addItem(n.text, n.devAutoId);   // the key, not the label
}

// The tree's items hold node numbers that TreeView1Click looks up in project_ or org_, so the tree
// must be refilled whenever its structure is loaded again.
void TfrmPersonPower1::CoountDevArea1() {
    if (scene() == 1) {
        QString error;
        if (!perm::CoountDevArea_Worker(conn_, &project_, &error)) say("展示工地项目信息异常：" + error);
        perm::ui::fillTree(TreeView1, project_, false);
        return;
    }
    perm::CoountDevArea1(conn_, QString("所有") + sceneWords(scene()).shortWord, scene() == 2, &org_);
    perm::ui::fillTree(TreeView1, org_, false);
}

void TfrmPersonPower1::RzBmpButton1Click() {
    perm::PersonFilter f;
    f.nameText = Edit_PersonID->text().trimmed();
    if (scene() == 1) {
        // Index 0 means no limit and -1 an empty box, so only a higher index narrows the search.
        if (RzCBox_PName1->currentIndex() > 0) f.unit = RzCBox_PName1->currentText();
        if (RzCBox_TName1->currentIndex() > 0) f.team = RzCBox_TName1->currentText();
    } else {
        f.cardText = Edit_Num->text().trimmed();
        f.devAutoId = RzCBox_Power->currentData().toInt();
    }
    runQuery(perm::personCondition(scene(), f), true);
}

void TfrmPersonPower1::TreeView1Click() {
    const int node = perm::ui::nodeOf(TreeView1->currentItem());
    if (node < 0) return;
    runQuery(scene() == 1 ? perm::SelectPerAddress1(project_, node) : perm::SelectPerAddress(org_, node, "Per_Address1"),
             false);
}

// Every new selection starts here. filter_ is stored first because the count and showPage read it,
// and old marks are cleared so that nobody outside the new selection stays marked. message is true
// only for a typed search; a tree click that finds nobody stays silent.
void TfrmPersonPower1::runQuery(const perm::Condition& cond, bool message) {
    filter_ = cond;
    CheckBox_Full->setChecked(false);
    // Cleared before showPage, which copies this state to the page tick.
    CheckBox_ALL->setChecked(false);
    perm::clearMarks(conn_, scene());
    // A negative count is taken as 0, so the pager never gets a negative total and the grid is
    // disabled as for an empty result.
    const int total = std::max(0, perm::countSelection(conn_, scene(), filter_));
    queried_ = true;
    pager->setTotal(total, pageSize());
    showPage(0);
    CheckBox_Full->setEnabled(true);
    RzBmpBtn_AllCheck->setEnabled(true);
    DBGridEh2->setEnabled(total > 0);
    if (total == 0 && message) say("未查询到相关人员信息");
}

// A listed worker's type and team-leader flag in the operator's language, as
// the worker page shows them; the stored word stays as it is.
QString TfrmPersonPower1::shownText(int column, const QString& stored) const {
    // column counts the fields of a PersonLine, not the grid's columns: field 3, the worker type,
    // stands in grid column 5 after the tick and the number.
    if (scene() != 1) return stored;
    if (column == 3) return texts::StoredWordInLanguage(app::WorkerTypeWords(), stored);
    if (column == 5) return texts::StoredWordInLanguage(app::YesNoWords(), stored);
    return stored;
}

void TfrmPersonPower1::showPage(int page) {
    std::vector<perm::PersonLine> lines;
    // If the read fails, the rows already shown stay.
    if (!perm::fetchPage(conn_, scene(), filter_, page, pageSize(), &lines)) return;
    model->removeRows(0, model->rowCount());
    // Pages count from 0 and the numbers run on across them: page 2 with 15 rows starts at 2 * 15
    // + 1 = 31.
    int n = page * pageSize() + 1;
    for (const perm::PersonLine& l : lines) {
        QList<QStandardItem*> row;
        auto* check = new QStandardItem;
        check->setCheckable(true);
        // Set before the row joins the model, so filling the grid emits no itemChanged and
        // markChanged does not write the marks back.
        check->setCheckState(l.marked ? Qt::Checked : Qt::Unchecked);
        check->setData(l.key, perm::ui::kNodeRole);
        row << check << new QStandardItem(QString::number(n++));
        for (int i = 0; i < int(std::size(l.cols)); ++i) row << new QStandardItem(shownText(i, l.cols[i]));
        model->appendRow(row);
    }
    // The page tick follows the mark-all state, so a tick made for one page does not carry over to
    // the next.
    CheckBox_Full->setChecked(CheckBox_ALL->isChecked());
}

// Empties only the search fields; the listed people and their marks stay until the next query. The
// team box is reset by hand because setCurrentIndex does not emit activated.
void TfrmPersonPower1::RzBmpButton13Click() {
    Edit_PersonID->clear();
    Edit_Num->clear();
    RzCBox_Power->setCurrentIndex(0);
    RzCBox_PName1->setCurrentIndex(0);
    perm::ui::resetTeamBox(RzCBox_TName1);
}

void TfrmPersonPower1::RzBmpButton9Click() {
    if (Edit_Address2->text() == sceneWords(scene()).shortWord) return;
    perm::ui::selectFirstContaining(TreeView1, Edit_Address2->text());
}

void TfrmPersonPower1::RzCBox_PName1Change() { perm::ui::fillTeamsOfUnit(conn_, RzCBox_PName1, RzCBox_TName1); }

void TfrmPersonPower1::CheckBox_FullClick() {
    if (!queried_) return;
    perm::markPage(conn_, scene(), filter_, pager->page(), pageSize(), CheckBox_Full->isChecked());
    // showPage overwrites the tick with the mark-all state, so the operator's choice is kept here
    // and put back afterwards.
    const bool full = CheckBox_Full->isChecked();
    showPage(pager->page());
    CheckBox_Full->setChecked(full);
}

void TfrmPersonPower1::RzBmpBtn_AllCheckClick() {
    if (!queried_) return;
    CheckBox_ALL->setChecked(!CheckBox_ALL->isChecked());
    // The caption names what the next press will do, not the present state.
    RzBmpBtn_AllCheck->setText(texts::PageCaption(CheckBox_ALL->isChecked() ? "取消全选" : "全选"));
    perm::markAll(conn_, scene(), filter_, CheckBox_ALL->isChecked());
    showPage(pager->page());
}

// Writes a single tick to the database. Changes in other columns are ignored, and so is a row
// without a name.
void TfrmPersonPower1::markChanged(QStandardItem* it) {
    if (!it || it->column() != 0 || !it->isCheckable()) return;
    QStandardItem* name = model->item(it->row(), scene() == 1 ? 2 : 3);
    if (!name || name->text().isEmpty()) return;
    perm::markRow(conn_, scene(), it->data(perm::ui::kNodeRole).toInt(), it->checkState() == Qt::Checked);
}

// The device step lies over the right part of the person grid, locked
// meanwhile: the search boxes and the tree keep their room.
void TfrmPersonPower1::placeDeviceStep() {
    const QRect grid(DBGridEh2->mapTo(this, QPoint(0, 0)), DBGridEh2->size());
    // A quarter of the page, but at least the step's minimum width and at most the grid's: with a
    // page of 1200, a minimum of 200 and a grid of 760 it is 300; a grid of 250 limits it to 250.
    const int w = std::min(grid.width(), std::max(RZP_2->minimumSizeHint().width(), width() / 4));
    // QRect::right() is left + width - 1, hence the + 1 that makes the step end flush with the
    // grid.
    RZP_2->setGeometry(grid.right() + 1 - w, grid.top(), w, grid.height());
}

void TfrmPersonPower1::resizeEvent(QResizeEvent* e) {
    app::ModulePage::resizeEvent(e);
    // A hidden step needs no move, since openDeviceStep places it before showing it.
    if (!RZP_2->isHidden()) placeDeviceStep();
}

// Shows exactly one of the two save buttons, which decides whether the step grants or cancels. It
// also undoes what a finished grant left behind: the changed button caption, the progress box and
// the result labels.
void TfrmPersonPower1::openDeviceStep(bool grant) {
    placeDeviceStep();
    RZP_2->raise();
    RZP_2->show();
    Label5->setText(texts::PageCaption(grant ? "请选择分配权限的设备" : "请选择要取消权限的设备"));
    RzPanel1->setEnabled(false);
    TreeView1->setEnabled(false);
    DBGridEh2->setEnabled(false);
    RzBmpBtnSave1->setVisible(grant);
    RzBmpBtnSave2->setVisible(!grant);
    RzBmpButton4->setText(texts::PageCaption("取消"));
    RzBmpButton4->show();
    GroupBox19->hide();
    Label1->hide();
    Label3->hide();
}

void TfrmPersonPower1::RzBmpButton2Click() {
    if (!queried_) return say("请先查询需要分配权限的人员信息");
    QString error;
    const int n = perm::countMarked(conn_, scene(), &error);
    // Below 0 the count itself failed, which is told apart from 0, where nobody is marked.
    if (n < 0) return say("数据库操作异常，请重新操作！" + error);
    if (n == 0) return say("请先选择需要分配权限的人员信息");
    Label6->setText(QString::number(n));
    openDeviceStep(true);
}

void TfrmPersonPower1::RzBmpButton3Click() {
    if (!queried_) return say("请先查询需要取消权限的人员信息");
    QString error;
    const int n = perm::countMarked(conn_, scene(), &error);
    if (n < 0) return say("数据库操作异常，请重新操作！\n" + error);
    if (n == 0) return say("请先选择需要取消权限的人员信息");
    // The count is not stored here, as only a grant needs it for the time estimate.
    openDeviceStep(false);
}

// Also used by RzBmpBtnSave2Click to close the step after a cancel. The marks are left as they
// are.
void TfrmPersonPower1::RzBmpButton4Click() {
    RzPanel1->setEnabled(true);
    TreeView1->setEnabled(true);
    DBGridEh2->setEnabled(true);
    RZP_2->hide();
}

void TfrmPersonPower1::RzBmpBtnSave1Click() {
    const std::vector<int> devs = perm::ui::checkedTerminals(RzCheckTree1);
    if (devs.empty()) return say("IP不能为空");
    const int n = Label6->text().toInt();
    GroupBox19->show();
    RzProgressStatus1->setValue(0);
    // The page and the main window stay locked until finished arrives, so every path of the run
    // below has to emit it.
    setEnabled(false);
    emit lockMainWindow(false);
    auto sig = perm::ui::makeRunSignals();
    // The signals are connected before startRun so that none is missed, and queued so that the
    // widgets are touched from this page's event loop.
    connect(sig.get(), &perm::ui::RunSignals::progress, this, [this](int pc, const QString&) {
        RzProgressStatus1->setValue(pc);
    }, Qt::QueuedConnection);
    connect(sig.get(), &perm::ui::RunSignals::finished, this,
            [this](bool ok, const QString& error, const QString& estimate) {
                setEnabled(true);
                emit lockMainWindow(true);
                if (!ok) say("分配权限失败，请重新操作：\n" + error);
                Label1->show();
                Label3->setText(texts::PageCaption("预计下发时间：") + estimate);
                Label3->show();
                // With the save button gone the same step cannot start a second grant; the
                // remaining button, now a confirmation, only closes it.
                RzBmpBtnSave1->hide();
                RzBmpButton4->setText(texts::PageCaption("确定"));
                perm::downloader().Timer_MyTh021();
                emit grantFinished(ok);
            },
            Qt::QueuedConnection);
    const int sc = scene();
    // sc, devs and n are captured by value, so the run does not read the page's widgets or the
    // current scene.
    perm::ui::startRun(sc == 1 ? "MyThread51" : "MyThread50", sig, [sc, devs, n](perm::ui::RunSignals& out) {
        // The run does not use conn_: a Qt SQL connection may only be used in the thread that
        // created it.
        db::Connection* c = db::threadConnection(sc == 1 ? "MyThread51" : "MyThread50");
        if (!c) {
            emit out.finished(false, "数据库连接失败", perm::EstimateText(2 * n));
            return;
        }
        const perm::GrantOutcome r =
            perm::RunGrant(*c, sc, devs, [&](int pc) { emit out.progress(pc, QString()); }, QDate::currentDate());
        // The larger count sets the estimate: with 30 people marked and a record count of 50 it is
        // made for 2 * 50 = 100, with a record count of 12 for 2 * 30 = 60.
        const int m = std::max(n, perm::CountMaxDownRecord(*c));
        emit out.finished(r.ok, r.error, perm::EstimateText(2 * m));
    });
}

void TfrmPersonPower1::RzBmpBtnSave2Click() {
    const std::vector<int> devs = perm::ui::checkedTerminals(RzCheckTree1);
    if (devs.empty()) return say("请在【设备信息】处选择设备IP");
    QStringList ips;
    // Collects addresses for the question only; the cancel itself works with devs. Ticked nodes
    // without a positive device id are passed over.
    for (QTreeWidgetItemIterator it(RzCheckTree1); *it; ++it)
        if ((*it)->checkState(0) == Qt::Checked && (*it)->data(0, perm::ui::kDevRole).toInt() > 0)
            ips << (*it)->data(0, perm::ui::kIpRole).toString();
    if (!ask("您确定要取消所选人员所对应【" + ips.join(",") + "】选择的设备权限吗？")) return;
    QString error;
    // On failure the step stays open with its ticks, so the operator can press the button again.
    if (!perm::CancelGrant(conn_, scene(), devs, &error)) return say("数据库操作异常，请重新操作！\n" + error);
    say("取消权限操作完成！");
    RzBmpButton4Click();
    perm::downloader().Timer_MyTh021();
}
