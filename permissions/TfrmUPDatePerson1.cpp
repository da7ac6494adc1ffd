// Page "权限同步": download queue and permission copy.
#include "permissions/TfrmUPDatePerson1.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/ui/apply.h"
#include "devices/terminal_table.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"

using perm::ui::ask;
using perm::ui::say;

TfrmUPDatePerson1::TfrmUPDatePerson1(db::Connection& conn, QWidget* parent)
    : app::ModulePage("TfrmUPDatePerson1", "权限同步", parent), conn_(conn) {
    handleOf = [](const QString& ip) { return app::FindDeviceHandle(ip); };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    views = new QStackedWidget(this);
    outer->addWidget(views);

    // Download view.
    auto* down = new QWidget(views);
    auto* dh = new QHBoxLayout(down);
    const perm::ui::SearchColumn left = perm::ui::makeSearchColumn(down);
    Edit_Address2 = left.box;
    Edit_Address2->setPlaceholderText("设备名称/IP");
    RzBmpButton8 = left.button;
    TreeView1 = left.tree;
    dh->addLayout(left.layout, 1);
    auto* right = new QVBoxLayout;
    auto* bar = new QHBoxLayout;
    Edit_IIP1 = new QLineEdit(down);
    Edit_IIP1->setReadOnly(true);
    Edit_IIP1->setPlaceholderText("所有设备IP");
    Edit_NameID = new QLineEdit(down);
    RzCBox_Power = new QComboBox(down);
    for (const char* item : {"所有状态", "下载成功", "待下载或下载失败"}) RzCBox_Power->addItem(texts::PageCaption(item));
    RzBmpButton7 = new QPushButton("查询", down);
    RzBmpButton13 = new QPushButton("重置", down);
    RzBmpButton9 = new QPushButton("详情", down);
    CheckBox4 = new QCheckBox("查看人员权限详情", down);
    RzBmpButton4 = new QPushButton("人员下发", down);
    RzBmpButton3 = new QPushButton("删除人员", down);
    RzBmpButton5 = new QPushButton("清空设备", down);
    // Filters on one row, actions on the next: on one row the two boxes were
    // squeezed to a letter or two.
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_IIP1, Edit_NameID, RzCBox_Power, RzBmpButton7, RzBmpButton13})
        bar->addWidget(w);
    for (QLineEdit* e : {Edit_IIP1, Edit_NameID}) e->setMinimumWidth(e->fontMetrics().horizontalAdvance("000.000.000.000") + 16);
    right->addLayout(bar);
    auto* actions = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{RzBmpButton9, CheckBox4, RzBmpButton4, RzBmpButton3, RzBmpButton5})
        actions->addWidget(w);
    actions->addStretch(1);
    right->addLayout(actions);
    CheckBox3 = new QCheckBox("全选\\反选", down);
    right->addWidget(CheckBox3);
    DBGridEh2 = perm::ui::makeGrid(down, &model2);
    right->addWidget(DBGridEh2, 1);
    auto* foot = new QHBoxLayout;
    footer2 = new QLabel(texts::PageCaption("   总数:%1").arg(0), down);
    pager2 = new perm::ui::Pager(down);
    foot->addWidget(footer2);
    foot->addWidget(pager2, 1);
    right->addLayout(foot);
    progressGroup = new QGroupBox("进度提示", down);
    auto* pv = new QVBoxLayout(progressGroup);
    progressBar = new QProgressBar(progressGroup);
    statusLabel = new QLabel(progressGroup);
    pv->addWidget(progressBar);
    pv->addWidget(statusLabel);
    progressGroup->hide();
    right->addWidget(progressGroup);
    dh->addLayout(right, 4);
    views->addWidget(down);

    // Copy view.
    auto* copy = new QWidget(views);
    auto* ch = new QHBoxLayout(copy);
    const perm::ui::SearchColumn cl = perm::ui::makeSearchColumn(copy);
    Edit_Address1 = cl.box;
    Edit_Address1->setPlaceholderText("设备名称/IP");
    RzBmpButton20 = cl.button;
    TreeView2 = cl.tree;
    ch->addLayout(cl.layout, 1);
    auto* cr = new QVBoxLayout;
    auto* cbar = new QHBoxLayout;
    Edit_IP3 = new QLineEdit(copy);
    Edit_IP3->setReadOnly(true);
    RzBmpButton1 = new QPushButton("权限复制", copy);
    cbar->addWidget(Edit_IP3);
    cbar->addWidget(RzBmpButton1);
    cbar->addStretch(1);
    cr->addLayout(cbar);
    DBGridEh1 = perm::ui::makeGrid(copy, &model1);
    cr->addWidget(DBGridEh1, 1);
    auto* cfoot = new QHBoxLayout;
    footer1 = new QLabel(texts::PageCaption("   总数:%1").arg(0), copy);
    pager1 = new perm::ui::Pager(copy);
    cfoot->addWidget(footer1);
    cfoot->addWidget(pager1, 1);
    cr->addLayout(cfoot);
    ch->addLayout(cr, 4);
    RzP_2 = new QWidget(copy);
    auto* tv = new QVBoxLayout(RzP_2);
    tv->addWidget(new QLabel("请选择复制到的设备", RzP_2));
    RzCheckTree2 = perm::ui::makeTree(RzP_2);
    tv->addWidget(RzCheckTree2);
    RzBmpBtnSave2 = new QPushButton("确定", RzP_2);
    RzBmpButton6 = new QPushButton("取消", RzP_2);
    auto* tb = new QHBoxLayout;
    tb->addWidget(RzBmpBtnSave2);
    tb->addWidget(RzBmpButton6);
    tv->addLayout(tb);
    RzP_2->hide();
    ch->addWidget(RzP_2, 1);
    views->addWidget(copy);

    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    connect(RzBmpButton8, &QPushButton::clicked, this, &TfrmUPDatePerson1::RzBmpButton8Click);
    connect(RzBmpButton7, &QPushButton::clicked, this, &TfrmUPDatePerson1::RzBmpButton7Click);
    connect(RzBmpButton13, &QPushButton::clicked, this, &TfrmUPDatePerson1::RzBmpButton13Click);
    connect(RzBmpButton9, &QPushButton::clicked, this, &TfrmUPDatePerson1::RzBmpButton9Click);
    connect(CheckBox3, &QCheckBox::clicked, this, &TfrmUPDatePerson1::CheckBox3Click);
    connect(model2, &QStandardItemModel::itemChanged, this, &TfrmUPDatePerson1::markChanged);
    connect(RzBmpButton4, &QPushButton::clicked, this, &TfrmUPDatePerson1::RzBmpButton4Click);
    connect(RzBmpButton3, &QPushButton::clicked, this, &TfrmUPDatePerson1::RzBmpButton3Click);
    connect(RzBmpButton5, &QPushButton::clicked, this, &TfrmUPDatePerson1::RzBmpButton5Click);
    connect(Edit_NameID, &QLineEdit::returnPressed, this, &TfrmUPDatePerson1::RzBmpButton7Click);
    connect(pager2, &perm::ui::Pager::pageChosen, this, &TfrmUPDatePerson1::showQueuePage);
    connect(TreeView2, &QTreeWidget::itemClicked, this, [this] { TreeView2Click(); });
    connect(RzBmpButton20, &QPushButton::clicked, this, &TfrmUPDatePerson1::RzBmpButton20Click);
    connect(RzBmpButton1, &QPushButton::clicked, this, &TfrmUPDatePerson1::RzBmpButton1Click);
    connect(RzCheckTree2, &QTreeWidget::itemChanged, this, &TfrmUPDatePerson1::RzCheckTree2Changed);
    connect(RzBmpBtnSave2, &QPushButton::clicked, this, &TfrmUPDatePerson1::RzBmpBtnSave2Click);
    connect(RzBmpButton6, &QPushButton::clicked, this, &TfrmUPDatePerson1::RzBmpButton6Click);
    connect(pager1, &perm::ui::Pager::pageChosen, this, &TfrmUPDatePerson1::showSourcePage);

    Edit_NameID->setPlaceholderText(texts::PageCaption(scene() == 1 ? "姓名/身份证号" : "人员ID/姓名"));
    CoountDevArea11();
    applyDetail();
    texts::applyPageCaptions(this);
}

int TfrmUPDatePerson1::scene() const { return texts::CurrentScene; }

std::shared_ptr<const perm::SenderSettings> TfrmUPDatePerson1::settings() const {
    return sendSettings ? sendSettings : perm::downloader().currentSettings();
}

void TfrmUPDatePerson1::refresh(app::PageRefresh what) {
    if (what == app::PageRefresh::Devices || what == app::PageRefresh::DevicesAlt) CoountDevArea11();
}

void TfrmUPDatePerson1::CoountDevArea11() {
    perm::CoountDevArea(conn_, false, &tree_, &terminals_);
    perm::ui::fillTree(TreeView1, tree_, false);
    perm::ui::fillTree(TreeView2, tree_, false);
    RzCheckTree2->blockSignals(true);
    perm::ui::fillTree(RzCheckTree2, tree_, true);
    RzCheckTree2->blockSignals(false);
}

void TfrmUPDatePerson1::ShowRzGroup2() { views->setCurrentIndex(1); }
void TfrmUPDatePerson1::ShowRzGroup3() { views->setCurrentIndex(0); }

void TfrmUPDatePerson1::TreeView1Click() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item) return;
    chosenDev_ = item->data(0, perm::ui::kDevRole).toInt();
    Edit_IIP1->setText(chosenDev_ > 0 ? item->data(0, perm::ui::kIpRole).toString() : QString());
    CheckBox4->setChecked(false);
    applyDetail();
}

void TfrmUPDatePerson1::RzBmpButton8Click() { perm::ui::selectFirstContaining(TreeView1, Edit_Address2->text()); }

void TfrmUPDatePerson1::RzBmpButton7Click() {
    CheckBox3->setChecked(false);
    perm::QueueFilter f;
    f.nameText = Edit_NameID->text().trimmed();
    f.devAutoId = chosenDev_;
    f.state = RzCBox_Power->currentIndex() == 1 ? perm::QueueState::Done
            : RzCBox_Power->currentIndex() == 2 ? perm::QueueState::Pending
                                                : perm::QueueState::All;
    filter_ = perm::queueCondition(scene(), f);
    perm::clearQueueMarks(conn_);
    const int total = perm::countQueue(conn_, scene(), filter_);
    if (total < 0) return;   // the grid keeps its old contents
    queried_ = true;
    footer2->setText(texts::PageCaption("   总数:%1").arg(total));
    pager2->setTotal(total, kPageSize);
    showQueuePage(0);
    DBGridEh2->setEnabled(total > 0);
    if (total == 0)
        footer2->setText(texts::PageCaption(RzCBox_Power->currentIndex() == 0   ? "该设备尚未分配人员权限"
                                            : RzCBox_Power->currentIndex() == 1 ? "该设备尚未查询到下载成功的人员权限"
                                                                                : "该设备尚未查询到下载失败或是待下载的人员权限"));
}

void TfrmUPDatePerson1::showQueuePage(int page) {
    std::vector<perm::QueueLine> lines;
    if (!perm::fetchQueuePage(conn_, scene(), filter_, page, kPageSize, &lines)) return;
    using C = perm::ui::LineColumn;
    const bool worker = scene() == 1;
    perm::ui::fillLines(model2, lines, page * kPageSize + 1,
                        {{C::Check, ""}, {C::Number, "序号"}, {C::State, "状态"},
                         {worker ? C::Name : C::PersonCode, worker ? "人员姓名" : "人员编号"},
                         {worker ? C::PersonCode : C::Name, worker ? "身份证号" : "人员姓名"},
                         {C::DevName, "设备名称"}, {C::DevIp, "设备地址"}, {C::PersonTime, "人员下发时间"},
                         {C::PowerMode, "权限模板"}, {C::PersonState, "人员状态"}, {C::PersonNote, "人员下发描述"},
                         {C::PicState, "图片状态"}, {C::PicNote, "图片下发描述"}, {C::Start, "开始时间"},
                         {C::Expire, "结束时间"}, {C::PassNum, "通行次数"}, {C::PassPeriod, "通行时段"},
                         {C::Days, ""}, {C::PicTime, "图片下发时间"}});
    applyDetail();
}

void TfrmUPDatePerson1::applyDetail() {
    const int cols = model2->columnCount();
    for (int c = 0; c < cols; ++c) DBGridEh2->setColumnHidden(c, c == 8 || (c >= 9 && !CheckBox4->isChecked()));
}

void TfrmUPDatePerson1::RzBmpButton9Click() {
    CheckBox4->setChecked(!CheckBox4->isChecked());
    applyDetail();
}

void TfrmUPDatePerson1::RzBmpButton13Click() {
    Edit_NameID->clear();
    chosenDev_ = 0;
    Edit_IIP1->clear();
    RzCBox_Power->setCurrentIndex(0);
}

void TfrmUPDatePerson1::CheckBox3Click() {
    if (!queried_) return;
    perm::markQueueAll(conn_, scene(), filter_, CheckBox3->isChecked());
    showQueuePage(pager2->page());
}

void TfrmUPDatePerson1::markChanged(QStandardItem* it) {
    if (!it || it->column() != 0 || !it->isCheckable()) return;
    perm::markQueueRow(conn_, it->data(perm::ui::kNodeRole).toInt(), it->checkState() == Qt::Checked);
}

void TfrmUPDatePerson1::RzBmpButton4Click() {
    if (!queried_) return say("请先查询需要下发的人员信息");
    if (chosenDev_ == 0) return say("请您先选择要操作的设备IP地址");
    QString error;
    const int marked = perm::countQueueMarked(conn_, &error);
    if (marked < 0) return say("数据库操作异常，请重新操作！" + error);
    if (marked == 0) return say("请先选择需要下发的人员信息");
    if (marked > perm::kManualSendLimit) return say("下发的人员数量超过限额(200)，系统将会自动下发!");
    const auto s = settings();
    if (!s || running_) return;
    if (!ask("您需要将所选的人员下发到设备中?")) return;
    running_ = true;
    progressGroup->show();
    progressBar->setValue(0);
    statusLabel->setText(texts::PageCaption("人员正在准下载中"));
    auto sig = perm::ui::makeRunSignals();
    connect(sig.get(), &perm::ui::RunSignals::progress, this, [this](int pc, const QString& st) {
        progressBar->setValue(pc);
        statusLabel->setText(st);
    }, Qt::QueuedConnection);
    connect(sig.get(), &perm::ui::RunSignals::finished, this, [this](bool ok, const QString& text, const QString&) {
        running_ = false;
        progressGroup->hide();
        // The rows still marked (the failed ones) are what the grid shows now.
        perm::QueueFilter f;
        filter_ = perm::queueCondition(scene(), f);
        filter_.andSql("A.Pow_Check <> 0");
        const int left = perm::countQueue(conn_, scene(), filter_);
        pager2->setTotal(left, kPageSize);
        showQueuePage(0);
        say(ok && left == 0 ? "下发人员操作完成！" : text);
        emit runFinished();
    }, Qt::QueuedConnection);
    const int sc = scene();
    const auto handle = handleOf;
    perm::ui::startRun("MyThread14", sig, [s, sc, handle](perm::ui::RunSignals& out) {
        db::Connection* c = db::threadConnection("MyThread14");
        if (!c) {
            emit out.finished(false, "数据库操作异常，请重新操作！", QString());
            return;
        }
        const perm::ManualOutcome r = perm::ManualSend(*c, sc, *s, handle, [&](int k, int n, const QString& st) {
            emit out.progress(n > 0 ? k * 100 / n : 100, QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss") + st);
        });
        emit out.finished(r.error.isEmpty() && r.failed == 0 && r.skippedOffline == 0 && !r.stoppedByFailures,
                          r.error.isEmpty() ? "部分人员信息下发失败，失败人员如列表所示，请重新下发"
                                            : "数据库操作异常，请重新操作！" + r.error,
                          QString());
    });
}

void TfrmUPDatePerson1::RzBmpButton3Click() {
    if (!queried_) return say("请先查询需要删除权限的人员信息");
    if (chosenDev_ == 0) return say("请您先选择要操作的设备IP地址");
    QString error;
    const int marked = perm::countQueueMarked(conn_, &error);
    if (marked < 0) return say("数据库操作异常，请重新操作！" + error);
    if (marked == 0) return say("请先选择需要删除权限的人员信息");
    const auto s = settings();
    if (!s || running_) return;
    if (!ask("您需要将所选的人员从设备中删除?，删除后这些人员将无权限进出！")) return;
    running_ = true;
    progressGroup->show();
    statusLabel->setText(texts::PageCaption("正在准备删除人员"));
    auto sig = perm::ui::makeRunSignals();
    connect(sig.get(), &perm::ui::RunSignals::progress, this, [this](int pc, const QString& st) {
        progressBar->setValue(pc);
        statusLabel->setText(st);
    }, Qt::QueuedConnection);
    connect(sig.get(), &perm::ui::RunSignals::finished, this, [this](bool, const QString&, const QString&) {
        running_ = false;
        progressGroup->hide();
        filter_ = perm::Condition{};
        filter_.andSql("A.Pow_Check <> 0");
        const int left = perm::countQueue(conn_, scene(), filter_);
        pager2->setTotal(left, kPageSize);
        showQueuePage(0);
        say(left == 0 ? "删除人员信息操作完成！" : "部分人员删除失败，失败人员如列表所示，请重新删除");
        emit runFinished();
    }, Qt::QueuedConnection);
    const int sc = scene();
    const auto handle = handleOf;
    perm::ui::startRun("MyThread15", sig, [s, sc, handle](perm::ui::RunSignals& out) {
        db::Connection* c = db::threadConnection("MyThread15");
        if (c) {
            perm::ManualDelete(*c, sc, *s, handle, [&](int k, int n, const QString& st) {
                emit out.progress(n > 0 ? k * 100 / n : 100, st);
            });
        }
        emit out.finished(c != nullptr, QString(), QString());
    });
}

void TfrmUPDatePerson1::RzBmpButton5Click() {
    if (chosenDev_ == 0) return say("请您先选择要操作的设备IP地址");
    const auto s = settings();
    if (!s) return;
    if (!ask("您确定要清空【" + Edit_IIP1->text() + "】设备下所有人员信息，清空后该设备人员信息及人脸图片将全部清除")) return;
    QString error;
    switch (perm::ClearTerminal(conn_, chosenDev_, *s, handleOf, &error)) {
    case perm::ClearResult::Done: say("清空设备人员操作完成！"); break;
    case perm::ClearResult::DbFailed: say("数据库操作异常，请重新操作！" + error); break;
    case perm::ClearResult::UnknownTerminal: break;
    case perm::ClearResult::Refused:
    case perm::ClearResult::NotLoggedIn:
        say("设备清除所有人员操作失败，请检测设备网络是否正常后，再重新操作！");
        break;
    }
    if (queried_) RzBmpButton7Click();
}

void TfrmUPDatePerson1::TreeView2Click() {
    QTreeWidgetItem* item = TreeView2->currentItem();
    if (!item) return;
    sourceDev_ = item->data(0, perm::ui::kDevRole).toInt();
    if (sourceDev_ <= 0) {
        sourceDev_ = 0;
        Edit_IP3->clear();
        model1->clear();
        return;
    }
    Edit_IP3->setText(item->data(0, perm::ui::kIpRole).toString());
    const int total = perm::countQueue(conn_, scene(), sourceCondition());
    footer1->setText(texts::PageCaption("   总数:%1").arg(std::max(total, 0)));
    pager1->setTotal(std::max(total, 0), kPageSize);
    showSourcePage(0);
}

perm::Condition TfrmUPDatePerson1::sourceCondition() const {
    perm::QueueFilter f;
    f.devAutoId = sourceDev_;
    return perm::queueCondition(scene(), f);
}

void TfrmUPDatePerson1::showSourcePage(int page) {
    std::vector<perm::QueueLine> lines;
    if (!perm::fetchQueuePage(conn_, scene(), sourceCondition(), page, kPageSize, &lines)) return;
    using C = perm::ui::LineColumn;
    const bool worker = scene() == 1;
    perm::ui::fillLines(model1, lines, page * kPageSize + 1,
                        {{C::Number, "序号"}, {worker ? C::Name : C::PersonCode, worker ? "人员姓名" : "人员编号"},
                         {worker ? C::PersonCode : C::Name, worker ? "身份证号" : "人员姓名"}, {C::DevName, "设备名称"},
                         {C::DevIp, "设备地址"}, {C::PowerMode, "权限模板"}, {C::Start, "开始时间"},
                         {C::Expire, "结束时间"}, {C::PassNum, "通行次数"}, {C::PassPeriod, "通行时段"}, {C::Days, ""},
                         {C::PersonState, "人员状态"}, {C::PicState, "图片状态"}, {C::PersonNote, "人员下发描述"},
                         {C::PersonTime, "人员下发时间"}, {C::PicNote, "图片下发描述"}, {C::PicTime, "图片下发时间"}});
}

void TfrmUPDatePerson1::RzBmpButton20Click() { perm::ui::selectFirstContaining(TreeView2, Edit_Address1->text()); }

void TfrmUPDatePerson1::RzBmpButton1Click() {
    if (sourceDev_ == 0) return app::ShowMessageBoxEx("请先选择需要复制的设备人员信息", texts::CurrentLanguage);
    if (perm::countQueue(conn_, scene(), sourceCondition()) <= 0) return say("您所选择的设备下暂无人员信息");
    RzP_2->show();
    DBGridEh1->setEnabled(false);
    TreeView2->setEnabled(false);
}

void TfrmUPDatePerson1::RzCheckTree2Changed(QTreeWidgetItem* item) {
    if (!item || item->data(0, perm::ui::kDevRole).toInt() != sourceDev_ || item->checkState(0) == Qt::Unchecked) return;
    say("复制设备与被设备不能为同一设备,请重新选择设备");
    QTimer::singleShot(100, RzCheckTree2, [item] { item->setCheckState(0, Qt::Unchecked); });
}

void TfrmUPDatePerson1::RzBmpBtnSave2Click() {
    std::vector<int> targets;
    for (int d : perm::ui::checkedTerminals(RzCheckTree2))
        if (d != sourceDev_) targets.push_back(d);
    if (targets.empty()) return say("请先选择需要分配的设备信息");
    auto sig = perm::ui::makeRunSignals();
    connect(sig.get(), &perm::ui::RunSignals::finished, this, [this](bool ok, const QString& text, const QString&) {
        say(ok ? "权限复制操作完成" : text);
        emit runFinished();
    }, Qt::QueuedConnection);
    const int source = sourceDev_, sc = scene();
    perm::ui::startRun("MyThread17", sig, [source, sc, targets](perm::ui::RunSignals& out) {
        db::Connection* c = db::threadConnection("MyThread17");
        if (!c) {
            emit out.finished(false, "数据库操作异常，请重新操作！", QString());
            return;
        }
        const perm::CopyOutcome r = perm::CopyPermissions(*c, sc, source, targets);
        emit out.finished(r.failures == 0, "权限复制失败：" + r.error, QString());
    });
}

void TfrmUPDatePerson1::RzBmpButton6Click() {
    RzP_2->hide();
    DBGridEh1->setEnabled(true);
    TreeView2->setEnabled(true);
}
