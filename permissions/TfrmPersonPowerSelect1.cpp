// Page "人员权限查询".
#include "permissions/TfrmPersonPowerSelect1.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "foundation/ui/apply.h"
#include "foundation/texts/texts.h"

TfrmPersonPowerSelect1::TfrmPersonPowerSelect1(db::Connection& conn, QWidget* parent)
    : app::ModulePage("TfrmPersonPowerSelect1", "人员权限查询", parent), conn_(conn) {
    auto* h = new QHBoxLayout(this);
    const perm::ui::SearchColumn left = perm::ui::makeSearchColumn(this);
    Edit_Address2 = left.box;
    RzBmpButton9 = left.button;
    TreeView1 = left.tree;
    h->addLayout(left.layout, 1);
    auto* right = new QVBoxLayout;
    auto* bar = new QHBoxLayout;
    Edit_Name = new QLineEdit(this);
    Edit_ID = new QLineEdit(this);
    Edit_ID->setPlaceholderText("身份证/卡号");
    RzCBox_State = new QComboBox(this);
    for (const char* item : {"所有状态", "成功", "待下载"}) RzCBox_State->addItem(texts::PageCaption(item));
    RzCBox_PName1 = new QComboBox(this);
    RzCBox_TName1 = new QComboBox(this);
    RzBmpButton2 = new QPushButton("查询", this);
    RzBmpButton13 = new QPushButton("重置", this);
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_Name, Edit_ID, RzCBox_State, RzCBox_PName1, RzCBox_TName1,
                                                      RzBmpButton2, RzBmpButton13})
        bar->addWidget(w);
    right->addLayout(bar);
    DBGridEh3 = perm::ui::makeGrid(this, &model);
    right->addWidget(DBGridEh3, 1);
    auto* foot = new QHBoxLayout;
    RzPanel24 = new QLabel(texts::PageCaption("   总数:%1").arg(0), this);
    pager = new perm::ui::Pager(this);
    foot->addWidget(RzPanel24);
    foot->addWidget(pager, 1);
    right->addLayout(foot);
    h->addLayout(right, 4);

    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    connect(RzBmpButton2, &QPushButton::clicked, this, &TfrmPersonPowerSelect1::RzBmpButton1Click);
    connect(RzBmpButton13, &QPushButton::clicked, this, &TfrmPersonPowerSelect1::RzBmpButton13Click);
    connect(RzBmpButton9, &QPushButton::clicked, this,
            [this] { perm::ui::selectFirstContaining(TreeView1, Edit_Address2->text()); });
    connect(pager, &perm::ui::Pager::pageChosen, this, &TfrmPersonPowerSelect1::showPage);
    connect(RzCBox_PName1, &QComboBox::activated, this,
            [this] { perm::ui::fillTeamsOfUnit(conn_, RzCBox_PName1, RzCBox_TName1); });
    for (QLineEdit* e : {Edit_Name, Edit_ID}) connect(e, &QLineEdit::returnPressed, this, &TfrmPersonPowerSelect1::RzBmpButton1Click);
    ShowScene();
    texts::applyPageCaptions(this);
}

int TfrmPersonPowerSelect1::scene() const { return texts::CurrentScene; }

void TfrmPersonPowerSelect1::refresh(app::PageRefresh what) {
    if (what == app::PageRefresh::Organisation || what == app::PageRefresh::Enterprises) ShowScene();
}

void TfrmPersonPowerSelect1::ShowScene() {
    const bool worker = scene() == 1;
    const char* longWord = perm::ui::sceneWords(scene()).longWord;
    Edit_Address2->setPlaceholderText(texts::PageCaption(longWord));
    Edit_Name->setPlaceholderText(texts::PageCaption(worker ? "姓名/身份证号" : "姓名/编号"));
    Edit_ID->setVisible(!worker);
    RzCBox_State->setVisible(!worker);
    RzCBox_PName1->setVisible(worker);
    RzCBox_TName1->setVisible(worker);
    if (worker) {
        perm::CoountDevArea_Worker(conn_, &project_);
        perm::ui::fillTree(TreeView1, project_, false);
        perm::ui::fillUnitBox(conn_, RzCBox_PName1);
        perm::ui::resetTeamBox(RzCBox_TName1);
    } else {
        perm::CoountDevArea1(conn_, "所有" + QString(longWord).left(2), scene() == 2, &org_);
        perm::ui::fillTree(TreeView1, org_, false);
    }
}

void TfrmPersonPowerSelect1::TreeView1Click() {
    const int node = perm::ui::nodeOf(TreeView1->currentItem());
    if (node < 0) return;
    run(scene() == 1 ? perm::SelectPerAddress1(project_, node, {}, "B.") : perm::SelectPerAddress(org_, node, "B.Per_Address1"));
}

void TfrmPersonPowerSelect1::RzBmpButton1Click() {
    perm::PersonPowerFilter f;
    f.nameText = Edit_Name->text().trimmed();
    if (scene() == 1) {
        if (RzCBox_PName1->currentIndex() > 0) f.unit = RzCBox_PName1->currentText();
        if (RzCBox_TName1->currentIndex() > 0) f.team = RzCBox_TName1->currentText();
    } else {
        f.idText = Edit_ID->text().trimmed();
        f.state = RzCBox_State->currentIndex();
    }
    run(perm::personPowerCondition(scene(), f));
}

void TfrmPersonPowerSelect1::RzBmpButton13Click() {
    Edit_Name->clear();
    Edit_ID->clear();
    RzCBox_State->setCurrentIndex(0);
    RzCBox_PName1->setCurrentIndex(0);
}

void TfrmPersonPowerSelect1::run(const perm::Condition& c) {
    filter_ = c;
    const int total = perm::countPersonPower(conn_, scene(), filter_);
    if (total < 0) return;
    RzPanel24->setText(texts::PageCaption("   总数:%1").arg(total));
    pager->setTotal(total, kPageSize);
    showPage(0);
}

void TfrmPersonPowerSelect1::showPage(int page) {
    std::vector<perm::QueueLine> lines;
    if (!perm::fetchPersonPowerPage(conn_, scene(), filter_, page, kPageSize, &lines)) return;
    using C = perm::ui::LineColumn;
    const bool worker = scene() == 1;
    perm::ui::fillLines(model, lines, page * kPageSize + 1,
                        {{C::Number, "序号"}, {worker ? C::Name : C::PersonCode, worker ? "人员姓名" : "人员编号"},
                         {worker ? C::PersonCode : C::Name, worker ? "身份证号" : "人员姓名"}, {C::DevName, "设备名称"},
                         {C::DevIp, "设备地址"}, {C::PowerMode, "权限模板"}, {C::PersonState, "人员状态"},
                         {C::PicState, "图片状态"}, {C::Start, "开始时间"}, {C::Expire, "结束时间"},
                         {C::PassNum, "通行次数"}, {C::PassPeriod, "通行时段"}, {C::Days, ""},
                         {C::PersonNote, "人员下发描述"}, {C::PersonTime, "人员下发时间"}, {C::PicNote, "图片下发描述"},
                         {C::PicTime, "图片下发时间"}});
}
