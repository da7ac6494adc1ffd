// Main window and page hub.
#include "app/TfrmFirstMain.h"
#include "visitors/visitor_download.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "foundation/data/TDM.h"
#include "app/TfrmSysmanger.h"
#include "app/purge.h"
#include "attendance/attendance.h"
#include "foundation/data/basic_settings.h"
#include "foundation/texts/texts.h"
#include "base/log.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/clickable.h"
#include "foundation/ui/tile.h"
#include "attendance/TfrmCwControl1.h"
#include "devices/TfrmDevManage1.h"
#include "devices/upkeep.h"
#include "app/records_hooks.h"
#include "permissions/TfrmAccessControl1.h"
#include "records/TfrmInOutStatistics1.h"
#include "records/TfrmSelectInOut1.h"
#include "persons/TfrmPerson1.h"
#include "records/TfrmRealTime1.h"
#include "records/TfrmState1.h"
#include "site/TfrmEnterprise1.h"
#include "site/TfrmProjectControl1.h"
#include "site/TfrmWorker1.h"
#include "visitors/TFrmVisitorManage.h"

namespace {

struct PageInfo {
    const char* className;
    const char* tabCaption;  // Simplified Chinese caption of the tab
    app::ModulePage* (*make)(QWidget* parent);
};

template <typename T>
app::ModulePage* makePage(QWidget* parent) {
    return new T(parent);
}

const PageInfo& pageInfo(PageKind k) {
    static const std::map<PageKind, PageInfo> table = {
        {PageKind::State, {"TfrmState1", "实时记录", &makePage<TfrmState1>}},
        {PageKind::DevManage, {"TfrmDevManage1", "设备管理", &makePage<TfrmDevManage1>}},
        {PageKind::Person, {"TfrmPerson1", "人员管理", &makePage<TfrmPerson1>}},
        {PageKind::Worker, {"TfrmWorker1", "工人管理", &makePage<TfrmWorker1>}},
        {PageKind::AccessControl, {"TfrmAccessControl1", "门禁管理", &makePage<TfrmAccessControl1>}},
        {PageKind::VisitorManage, {"TFrmVisitorManage", "访客管理", &makePage<TFrmVisitorManage>}},
        {PageKind::Sysmanger, {"TfrmSysmanger", "系统维护", &makePage<TfrmSysmanger>}},
        {PageKind::RealTime, {"TfrmRealTime1", "实时监控", &makePage<TfrmRealTime1>}},
        {PageKind::Enterprise, {"TfrmEnterprise1", "企业管理", &makePage<TfrmEnterprise1>}},
        {PageKind::ProjectControl, {"TfrmProjectControl1", "项目管理", &makePage<TfrmProjectControl1>}},
        {PageKind::CwControl, {"TfrmCwControl1", "考勤管理", &makePage<TfrmCwControl1>}},
    };
    return table.at(k);
}

// A title bar that drags the window.
class TitleBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && window()->windowHandle()) window()->windowHandle()->startSystemMove();
        QWidget::mousePressEvent(e);
    }
};

QPushButton* titleButton(const QString& name, const QString& text, const QString& hint, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setFlat(true);
    b->setFixedSize(36, 28);
    // Mouse only: Enter never presses a title-bar button.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TfrmFirstMain::TfrmFirstMain(QWidget* parent) : QDialog(parent) {
    setObjectName("frmFirstMain");
    setWindowTitle("Vardeliq");
    app::installToolButtonRule();
    // A focused control that goes out of sight (a save bar closing after its
    // box) passes the focus down the tab chain, often to a button of another
    // part of the window that the next Enter would press; the page in view
    // keeps it instead.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!old || !now || old->isVisible() || now->window() != this || !qobject_cast<QAbstractButton*>(now)) return;
        QWidget* page = cxPageMain ? cxPageMain->currentWidget() : nullptr;
        if (page && page != now && !page->isAncestorOf(now)) page->setFocus(Qt::OtherFocusReason);
    });
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(1280, 800);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The pages do not set the window's size: one asking for more room is
    // cut, the window stays as it is and within its screen (showEvent).
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    buildTitleBar();
    layout->addWidget(RzPanel_Title);

    cxPageMain = new QTabWidget(this);
    cxPageMain->setObjectName("cxPageMain");
    cxPageMain->setTabsClosable(true);
    cxPageMain->setStyleSheet("QTabBar::tab:selected { background: #73C3DC; color: white; }");
    layout->addWidget(cxPageMain, 1);
    buildHome();
    cxPageMain->addTab(TabSheet1, "首页");
    cxPageMain->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    cxPageMain->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    connect(cxPageMain, &QTabWidget::tabCloseRequested, this, &TfrmFirstMain::CloseTab);
    connect(cxPageMain, &QTabWidget::currentChanged, this, &TfrmFirstMain::cxPageMainPageChange);
    connect(cxPageMain->tabBar(), &QTabBar::tabBarDoubleClicked, this, [this](int) {
        if (cxPageMain->currentIndex() > 0) CloseTab(cxPageMain->currentIndex());
    });

    Timer_PanelShow = new QTimer(this);
    Timer_PanelShow->setObjectName("Timer_PanelShow");
    Timer_PanelShow->setSingleShot(true);
    Timer_PanelShow->setInterval(10);
    connect(Timer_PanelShow, &QTimer::timeout, this, &TfrmFirstMain::ShowRzBmpButton);
    Timer1_ShowForm = new QTimer(this);
    Timer1_ShowForm->setObjectName("Timer1_ShowForm");
    Timer1_ShowForm->setSingleShot(true);
    Timer1_ShowForm->setInterval(10);
    connect(Timer1_ShowForm, &QTimer::timeout, this, [this] {
        ApplySceneTiles();
        RzGroupBar->show();
        ShowRzBmpButton();
    });
    ApplySceneTiles();
    setupLockAndTray();
    app::createPassHub(this);  // before any page that shows passes opens
    // The access-control menu hosts the pass-record pages.
    TfrmAccessControl1::registerPage(TfrmAccessControl1::kPassRecords,
                                     [](QWidget* parent) -> app::ModulePage* { return new TfrmSelectInOut1(parent); });
    TfrmAccessControl1::registerPage(TfrmAccessControl1::kStatistics,
                                     [](QWidget* parent) -> app::ModulePage* { return new TfrmInOutStatistics1(parent); });
    TfrmAccessControl1::registerPage(TfrmAccessControl1::kTemperature,
                                     [](QWidget* parent) -> app::ModulePage* { return new TfrmSelectInOut_T1(parent); });
}

TfrmFirstMain::~TfrmFirstMain() {
    if (dataFileCheck_.joinable()) dataFileCheck_.join();
    stopDeviceThreads();
    app::WaitForNightlyPurge();
    attendance::MyThread07::waitIdle();  // the daily completion uses the database driver
}

void TfrmFirstMain::buildTitleBar() {
    RzPanel_Title = new TitleBar(this);
    RzPanel_Title->setObjectName("RzPanel_Title");
    RzPanel_Title->setFixedHeight(40);
    RzPanel_Title->setAutoFillBackground(true);
    RzPanel_Title->setStyleSheet("#RzPanel_Title { background: #73C3DC; } QLabel, QPushButton { color: white; }");
    auto* h = new QHBoxLayout(RzPanel_Title);
    h->setContentsMargins(12, 0, 4, 0);
    Label4 = new QLabel("Vardeliq", RzPanel_Title);
    Label4->setObjectName("Label4");
    QFont f = Label4->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    Label4->setFont(f);
    auto* userName = new app::ClickableLabel(RzPanel_Title);
    Label_UserName = userName;
    Label_UserName->setObjectName("Label_UserName");
    Label_UserName->setMouseTracking(true);
    RzBmpButton22 = titleButton("RzBmpButton22", "?", "帮助", RzPanel_Title);
    RzBmpButton24 = titleButton("RzBmpButton24", "锁", "加锁", RzPanel_Title);
    RzBmpButton1 = titleButton("RzBmpButton1", "–", "最小化", RzPanel_Title);
    RzBmpButton2 = titleButton("RzBmpButton2", "□", maximiseHint_, RzPanel_Title);
    RzBmpButton3 = titleButton("RzBmpButton3", "×", "关闭", RzPanel_Title);
    h->addWidget(Label4);
    h->addStretch(1);
    h->addWidget(Label_UserName);
    for (QPushButton* b : {RzBmpButton22, RzBmpButton24, RzBmpButton1, RzBmpButton2, RzBmpButton3}) h->addWidget(b);
    PopupMenuHelp = new QMenu(this);
    PopupMenuHelp->setObjectName("PopupMenuHelp");
    for (auto [name, text] : {std::pair{"N11", "修改密码"}, {"N1112", "版本更新"}, {"N2221", "    关于"}})
        PopupMenuHelp->addAction(text)->setObjectName(name);
    connect(RzBmpButton22, &QPushButton::clicked, this,
            [this] { PopupMenuHelp->popup(RzBmpButton22->mapToGlobal(QPoint(0, RzBmpButton22->height()))); });
    // User panel: name, type and login time while the mouse is over the name.
    RzPanel_User = new QFrame(this);
    RzPanel_User->setObjectName("RzPanel_User");
    RzPanel_User->setFrameShape(QFrame::Box);
    RzPanel_User->setAutoFillBackground(true);
    RzPanel_User->setStyleSheet("#RzPanel_User { background: white; border: 1px solid #73C3DC; } QLabel { color: #333333; }");
    auto* grid = new QGridLayout(RzPanel_User);
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), RzPanel_User);
        l->setObjectName(name);
        return l;
    };
    Label_UserName1 = label("Label_UserName1", "用户名：");
    Label_UserName2 = label("Label_UserName2", "admin");
    Label_UserType1 = label("Label_UserType1", "用户类型：");
    Label_UserType2 = label("Label_UserType2", "超级账户");
    Label_UserTime1 = label("Label_UserTime1", "登录时间：");
    Label_UserTime2 = label("Label_UserTime2", "");
    grid->addWidget(Label_UserName1, 0, 0);
    grid->addWidget(Label_UserName2, 0, 1);
    grid->addWidget(Label_UserType1, 1, 0);
    grid->addWidget(Label_UserType2, 1, 1);
    grid->addWidget(Label_UserTime1, 2, 0);
    grid->addWidget(Label_UserTime2, 2, 1);
    RzPanel_User->hide();
    connect(userName, &app::ClickableLabel::entered, this, [this] {
        RzPanel_User->adjustSize();
        const QPoint at = Label_UserName->mapTo(this, QPoint(0, Label_UserName->height()));
        RzPanel_User->move(std::min(at.x(), width() - RzPanel_User->width()), at.y());
        RzPanel_User->show();
        RzPanel_User->raise();
    });
    connect(userName, &app::ClickableLabel::left, RzPanel_User, &QWidget::hide);
    connect(userName, &app::ClickableLabel::clicked, RzPanel_User, &QWidget::hide);
    connect(RzBmpButton1, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(RzBmpButton2, &QPushButton::clicked, this, &TfrmFirstMain::RzBmpButton2Click);
    connect(RzBmpButton3, &QPushButton::clicked, this, &TfrmFirstMain::RzBmpButton3Click);
}

app::Tile* TfrmFirstMain::addTile(const QString& name, const QString& caption, const QString& captionName,
                                  const QString& description, const QString& descriptionName,
                                  void (TfrmFirstMain::*handler)()) {
    auto* t = new app::Tile(name, RzPanel_Tiles);
    t->caption->setText(caption);
    t->caption->setObjectName(captionName);
    t->description->setText(QString(description).replace("\r", "\n"));
    t->description->setObjectName(descriptionName);
    t->setEnabled(false);  // the rights check enables the tiles after start-up
    connect(t, &app::Tile::clicked, this, handler);
    tiles[name] = t;
    return t;
}

QFrame* TfrmFirstMain::buildWizard(const QString& name, const QString& returnName,
                                   const std::vector<std::tuple<QString, QString, QString, std::function<void()>>>& items) {
    auto* panel = new QFrame(TabSheet1);
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    panel->setStyleSheet("#" + name + " { background: white; }");
    auto* v = new QVBoxLayout(panel);
    auto* back = new QPushButton("返回首页", panel);
    back->setObjectName(returnName);
    v->addWidget(back, 0, Qt::AlignLeft);
    auto* row = new QHBoxLayout;
    for (const auto& [buttonName, labelName, text, action] : items) {
        auto* col = new QVBoxLayout;
        auto* b = new QPushButton(text, panel);
        b->setObjectName(buttonName);
        b->setFixedSize(110, 80);
        auto* l = new QLabel(text, panel);
        l->setObjectName(labelName);
        l->setAlignment(Qt::AlignCenter);
        col->addWidget(b, 0, Qt::AlignHCenter);
        col->addWidget(l, 0, Qt::AlignHCenter);
        row->addLayout(col);
        connect(b, &QPushButton::clicked, this, action);
    }
    v->addLayout(row);
    v->addStretch(1);
    connect(back, &QPushButton::clicked, panel, &QWidget::hide);
    panel->hide();
    return panel;
}

void TfrmFirstMain::buildHome() {
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    auto* h = new QHBoxLayout(TabSheet1);
    RzPanel_Tiles = new QWidget(TabSheet1);
    RzPanel_Tiles->setObjectName("RzPanel_Tiles");
    RzPanel_Tiles->setMinimumSize(500, 400);
    h->addWidget(RzPanel_Tiles, 1);

    addTile("RzP_1", "实时记录", "Label1", "实时查看进出记录\r及设备状态", "Label2", &TfrmFirstMain::RzP_1Click);
    addTile("RzP_2", "实时监控", "Label5", "查看进出口实时视频", "Label6", &TfrmFirstMain::RzP_2Click);
    addTile("RzP_3", "门禁管理", "Label11", "管理人员权限及\r进出记录查询", "Label12", &TfrmFirstMain::RzP_3Click);
    addTile("RzP_4", "设备管理", "Label7", "对设备增、删、改\r及设备参数设置", "Label8", &TfrmFirstMain::RzP_4Click);
    addTile("RzP_5", "人员管理", "Label9", "管理组织、人员信息、\r人员批量导入导出", "Label10", &TfrmFirstMain::RzP_5Click);
    addTile("RzP_6", "考勤管理", "Label13", "配置考勤规则\r及考勤统计结果查询", "Label14", &TfrmFirstMain::RzP_6Click);
    addTile("RzP_7", "访客管理", "Label17", "访客信息录入和\r访客进出记录查询", "Label18", &TfrmFirstMain::RzP_7Click);
    addTile("RzP_8", "系统维护", "Label15", "配置系统参数及\r用户管理", "Label16", &TfrmFirstMain::RzP_8Click);
    addTile("RzP_9", "企业管理", "Label19", "企业信息管理", "Label20", &TfrmFirstMain::RzP_9Click);
    addTile("RzP_10", "项目管理", "Label26", "管理工地项目及\r参建单位信息", "Label29", &TfrmFirstMain::RzP_10Click);
    addTile("RzP_11", "工人管理", "Label27", "管理组织、工人信息、\r工人批量导入导出", "Label28", &TfrmFirstMain::RzP_11Click);

    // Wizard bar.
    RzGroupBar = new QFrame(TabSheet1);
    RzGroupBar->setObjectName("RzGroupBar");
    RzGroupBar->setFixedWidth(200);
    auto* v = new QVBoxLayout(RzGroupBar);
    auto* group = new QLabel("操作向导", RzGroupBar);
    group->setObjectName("RzGroup1");
    Label23 = new QLabel("所属场景：", RzGroupBar);
    Label23->setObjectName("Label23");
    Label24 = new QLabel(RzGroupBar);
    Label24->setObjectName("Label24");
    auto* mj = new QPushButton("        门禁向导", RzGroupBar);
    mj->setObjectName("RzGroup2");
    auto* cw = new QPushButton("        考勤向导", RzGroupBar);
    cw->setObjectName("RzGroup4");
    for (QWidget* w : std::initializer_list<QWidget*>{Label23, Label24, group, mj, cw}) v->addWidget(w);
    v->addStretch(1);
    h->addWidget(RzGroupBar);
    connect(mj, &QPushButton::clicked, this, [this] { ShowAccessWizard(true); });
    connect(cw, &QPushButton::clicked, this, [this] { ShowAttendanceWizard(true); });

    auto access = [this](int section) {
        return [this, section] {
            RzP_3Click();
            if (auto* p = openPage(PageKind::AccessControl)) p->showSection(section);
        };
    };
    auto attendance = [this](int section) {
        return [this, section] {
            RzP_6Click();
            if (auto* p = openPage(PageKind::CwControl)) p->showSection(section);
        };
    };
    auto device = [this] { openDevicePageGuarded(); };
    auto person = [this] { RzP_5Click(); };
    // Access wizard sections: 1 templates, 2 batch grant, 3 download, 4 pass query.
    RzPanel_MJ = buildWizard("RzPanel_MJ", "RzBmpButton4",
                             {{"RzBmpButton5", "Label_MJ_1", "设备管理", device},
                              {"RzBmpButton6", "Label_MJ_2", "人员管理", person},
                              {"RzBmpButton7", "Label_MJ_3", "权限模板", access(1)},
                              {"RzBmpButton8", "Label_MJ_4", "批量授权", access(2)},
                              {"RzBmpButton9", "Label_MJ_5", "人员下发", access(3)},
                              {"RzBmpButton23", "Label_MJ_6", "通行查询", access(4)},
                              {"RzBmpButton10", "Label_MJ_7", "实时记录", [this] { RzP_1Click(); }},
                              {"RzBmpButton11", "Label_MJ_8", "实时监控", [this] { RzP_2Click(); }}});
    Label21 = new QLabel("门禁向导", RzPanel_MJ);
    Label21->setObjectName("Label21");
    static_cast<QVBoxLayout*>(RzPanel_MJ->layout())->insertWidget(1, Label21);
    RzPanel_CW = buildWizard("RzPanel_CW", "RzBitBtn1",
                             {{"RzBmpButton25", "Label_CW_1", "设备管理", device},
                              {"RzBmpButton26", "Label_CW_2", "人员管理", person},
                              {"RzBmpButton27", "Label_CW_3", "权限模板", access(1)},
                              {"RzBmpButton13", "Label_CW_4", "批量授权", access(2)},
                              {"RzBmpButton14", "Label_CW_5", "人员下发", access(3)},
                              {"RzBmpButton15", "Label_CW_6", "班次管理", attendance(1)},
                              {"RzBmpButton28", "Label_CW_7", "周期班次", attendance(2)},
                              {"RzBmpButton29", "Label_CW_8", "部门排班", attendance(3)},
                              {"RzBmpButton30", "Label_CW_9", "人员排班", attendance(4)},
                              {"RzBmpButton16", "Label_CW_10", "补签管理", attendance(5)},
                              {"RzBmpButton12", "Label_CW_11", "统计报表", attendance(6)}});
    Label25 = new QLabel("考勤向导", RzPanel_CW);
    Label25->setObjectName("Label25");
    static_cast<QVBoxLayout*>(RzPanel_CW->layout())->insertWidget(1, Label25);
}

void TfrmFirstMain::ShowAccessWizard(bool show) {
    RzPanel_CW->hide();
    RzPanel_MJ->setGeometry(TabSheet1->rect());
    RzPanel_MJ->setVisible(show);
    if (show) RzPanel_MJ->raise();
    Timer_PanelShow->start();
}

void TfrmFirstMain::ShowAttendanceWizard(bool show) {
    RzPanel_MJ->hide();
    RzPanel_CW->setGeometry(TabSheet1->rect());
    RzPanel_CW->setVisible(show);
    if (show) RzPanel_CW->raise();
    Timer_PanelShow->start();
}

app::ModulePage* TfrmFirstMain::openPage(PageKind kind) const {
    auto it = open_.find(kind);
    return it == open_.end() ? nullptr : it->second.data();
}

void TfrmFirstMain::CreateTabSheet(PageKind kind, int pageIndex) {
    if (pageIndex < 0) return;
    for (int i = 0; i < cxPageMain->count(); ++i) {
        if (cxPageMain->widget(i)->property("pageTag").toInt() == pageIndex) {
            cxPageMain->setCurrentIndex(i);
            return;
        }
    }
    const PageInfo& info = pageInfo(kind);
    app::ModulePage* page = info.make(nullptr);
    page->setPageIndex(pageIndex);
    page->setProperty("pageTag", pageIndex);
    // The person page reports organisation changes and asks for the enterprise page.
    if (auto* person = qobject_cast<TfrmPerson1*>(page)) {
        connect(person, &TfrmPerson1::organisationChanged, this, &TfrmFirstMain::UpdateOSInfo);
        connect(person, &TfrmPerson1::enterprisePageRequested, this, &TfrmFirstMain::RzP_9Click);
        connect(person, &TfrmPerson1::lockMainWindow, this, &TfrmFirstMain::lockFirstFormain);
    }
    // The worker page locks the window during its import and reports work-type changes.
    if (auto* worker = qobject_cast<TfrmWorker1*>(page)) {
        connect(worker, &TfrmWorker1::lockMainWindow, this, &TfrmFirstMain::lockFirstFormain);
        connect(worker, &TfrmWorker1::workTypesChanged, this, &TfrmFirstMain::UpdateOSInfo);
    }
    // The access-control menu locks the page area during a grant run and reports template changes.
    if (auto* access = qobject_cast<TfrmAccessControl1*>(page)) {
        connect(access, &TfrmAccessControl1::lockMainWindow, this, &TfrmFirstMain::lockFirstFormain);
        connect(access, &TfrmAccessControl1::powerTemplatesChanged, this, &TfrmFirstMain::UpDatePowerSet);
    }
    // The enterprise page and the project menu's pages report name changes.
    if (auto* enterprises = qobject_cast<TfrmEnterprise1*>(page))
        connect(enterprises, &TfrmEnterprise1::enterprisesChanged, this, &TfrmFirstMain::Enterprise_Show);
    if (auto* project = qobject_cast<TfrmProjectControl1*>(page)) {
        connect(project, &TfrmProjectControl1::unitsChanged, this, &TfrmFirstMain::UpDatePName);
        connect(project, &TfrmProjectControl1::teamsChanged, this, &TfrmFirstMain::UpDateTIName);
    }
    // The live monitor opens doors through the shell's device wrapper.
    if (auto* monitor = qobject_cast<TfrmRealTime1*>(page)) monitor->setDeviceWrapper(&devices::deviceWrapper());
    open_[kind] = page;
    if (auto* state = qobject_cast<TfrmState1*>(page))
        connect(state, &TfrmState1::temperatureRecordsAsked, this, &TfrmFirstMain::RzBBtnTemperature_Click);
    const int at = cxPageMain->addTab(page, QString::fromUtf8(info.tabCaption));
    // The tab caption in the current language from the hint table.
    for (const texts::TML_Hint& h : texts::HintTable)
        if (h.Name == QLatin1String(info.className)) {
            cxPageMain->setTabText(at, h.Text);
            break;
        }
    cxPageMain->setCurrentIndex(at);
    emit pageOpened(info.className);
}

void TfrmFirstMain::openDevicePageGuarded() {
    if (app::DeviceInitialising) {
        app::ShowMessageBox(33, texts::CurrentLanguage);
        return;
    }
    if (DM) DM->System_Op_Log("打开设备管理", "SystemOpLog.txt");
    CreateTabSheet(PageKind::DevManage, 2);
}

void TfrmFirstMain::RzP_1Click() {
    if (DM) DM->System_Op_Log("打开实时记录页面", "SystemOpLog.txt");
    CreateTabSheet(PageKind::State, 1);
}
void TfrmFirstMain::RzP_2Click() { CreateTabSheet(PageKind::RealTime, 7); }
void TfrmFirstMain::RzP_3Click() { CreateTabSheet(PageKind::AccessControl, 4); }
void TfrmFirstMain::RzP_4Click() { openDevicePageGuarded(); }
void TfrmFirstMain::RzP_5Click() {
    if (DM) DM->System_Op_Log("打开人员管理", "SystemOpLog.txt");
    CreateTabSheet(PageKind::Person, 3);
}
void TfrmFirstMain::RzP_6Click() { CreateTabSheet(PageKind::CwControl, 10); }
void TfrmFirstMain::RzP_7Click() { CreateTabSheet(PageKind::VisitorManage, 5); }
void TfrmFirstMain::RzP_8Click() { CreateTabSheet(PageKind::Sysmanger, 6); }
void TfrmFirstMain::RzP_9Click() { CreateTabSheet(PageKind::Enterprise, 9); }
void TfrmFirstMain::RzP_10Click() { CreateTabSheet(PageKind::ProjectControl, 9); }
void TfrmFirstMain::RzP_11Click() {
    if (DM) DM->System_Op_Log("打开工人管理", "SystemOpLog.txt");
    CreateTabSheet(PageKind::Worker, 3);
}

void TfrmFirstMain::clearRegistryForTag(int tag) {
    auto clear = [this](PageKind k) { open_.erase(k); };
    switch (tag) {
    case 1: clear(PageKind::State); break;
    case 2: clear(PageKind::DevManage); break;
    case 3: clear(PageKind::Person); clear(PageKind::Worker); break;
    case 4: clear(PageKind::AccessControl); break;
    case 5: clear(PageKind::VisitorManage); break;
    case 6: clear(PageKind::Sysmanger); break;
    case 7: clear(PageKind::RealTime); break;
    case 9: clear(PageKind::Enterprise); clear(PageKind::ProjectControl); break;
    case 10: clear(PageKind::CwControl); break;
    default: break;
    }
}

void TfrmFirstMain::CloseTab(int position) {
    if (position <= 0) return;  // the home tab never closes
    app::WriteLogFile("关闭页面：" + QString::number(position), "SoftOperation.txt");
    if (position >= cxPageMain->count()) {
        app::WriteLogFile("关闭页面下标越界：" + QString::number(position), "SoftOperation.txt");
        return;
    }
    QWidget* page = cxPageMain->widget(position);
    clearRegistryForTag(page->property("pageTag").toInt());
    cxPageMain->removeTab(position);
    page->deleteLater();
}

void TfrmFirstMain::cxPageMainPageChange(int position) {
    if (position < 0) return;
    cxPageMain->setEnabled(false);
    QWidget* w = cxPageMain->widget(position);
    const bool home = position == 0;
    if (home) {
        Timer1_ShowForm->start();
    } else {
        Timer1_ShowForm->stop();
        RzGroupBar->hide();
    }
    for (auto& [kind, page] : open_)
        if (page) page->pageActivated(page == w);
    lastTabPosition_ = position;
    cxPageMain->setEnabled(true);
}

void TfrmFirstMain::ApplySceneTiles() {
    const int scene = texts::CurrentScene;
    static const char* always[] = {"RzP_1", "RzP_2", "RzP_3", "RzP_4", "RzP_6", "RzP_7", "RzP_8"};
    for (const char* n : always) tiles[n]->show();
    tiles["RzP_10"]->setVisible(scene == 1);
    tiles["RzP_11"]->setVisible(scene == 1);
    tiles["RzP_5"]->setVisible(scene != 1);
    tiles["RzP_9"]->setVisible(scene == 2);
    Label24->setText(texts::SceneName(scene));
    ShowRzBmpButton();
}

void TfrmFirstMain::ShowRzBmpButton() {
    std::vector<app::Tile*> visible;
    // Design order; the worker tile takes the person tile's place and the
    // project tile the enterprise tile's.
    for (const char* n : {"RzP_1", "RzP_2", "RzP_3", "RzP_4", "RzP_5", "RzP_11", "RzP_6", "RzP_7", "RzP_8", "RzP_9", "RzP_10"}) {
        app::Tile* t = tiles[n];
        if (!t->isHidden()) visible.push_back(t);
    }
    if (visible.empty()) return;
    constexpr int gap = 35, left = 35;
    const int tileW = visible.front()->width(), tileH = visible.front()->height();
    const int width = RzPanel_Tiles->width();
    const int fit = width / (left + tileW);
    const int columns = fit < 2 ? 0 : std::min(fit, 4);
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const int c = columns ? static_cast<int>(i) % columns : static_cast<int>(i) % 4;
        const int r = columns ? static_cast<int>(i) / columns : static_cast<int>(i) / 4;
        visible[i]->move(left + c * (tileW + gap), 30 + r * (tileH + gap));
    }
}

void TfrmFirstMain::RzBmpButton2Click() {
    if (RzBmpButton2->toolTip() != maximiseHint_) {
        showNormal();
        if (normalSize_.isValid()) resize(normalSize_);
        RzBmpButton2->setToolTip(maximiseHint_);
    } else {
        normalSize_ = size();
        showMaximized();
        RzBmpButton2->setToolTip(normalHint_);
    }
    for (auto& [kind, page] : open_)
        if (page) page->refresh(app::PageRefresh::Layout);
    Timer_PanelShow->start();
}

void TfrmFirstMain::forward(std::initializer_list<PageKind> kinds, app::PageRefresh what) {
    for (PageKind k : kinds)
        if (auto* p = openPage(k)) p->refresh(what);
}

void TfrmFirstMain::UpdateDevInfo() {
    forward({PageKind::RealTime, PageKind::State, PageKind::AccessControl}, app::PageRefresh::Devices);
}
void TfrmFirstMain::UpdateDevInfo1() {
    forward({PageKind::RealTime, PageKind::AccessControl, PageKind::State}, app::PageRefresh::DevicesAlt);
}
void TfrmFirstMain::UpdateOSInfo() { forward({PageKind::AccessControl, PageKind::CwControl}, app::PageRefresh::Organisation); }
void TfrmFirstMain::Enterprise_Show() {
    forward({PageKind::Person}, app::PageRefresh::Enterprises);
    UpdateOSInfo();
}
void TfrmFirstMain::UpDatePowerSet() { forward({PageKind::Person}, app::PageRefresh::PowerTemplates); }
void TfrmFirstMain::UpDatePName() { forward({PageKind::Worker, PageKind::CwControl}, app::PageRefresh::Projects); }
void TfrmFirstMain::UpDateTIName() { forward({PageKind::Worker, PageKind::CwControl}, app::PageRefresh::Teams); }
void TfrmFirstMain::ChangePerID_IC(bool, bool) { forward({PageKind::Person, PageKind::AccessControl}, app::PageRefresh::RequiredIds); }
void TfrmFirstMain::lockFirstFormain(bool enabled) {
    cxPageMain->setEnabled(enabled);
    RzPanel_Title->setEnabled(enabled);
}
void TfrmFirstMain::RzBBtnTemperature_Click() {
    const bool wasOpen = isOpen(PageKind::AccessControl);
    CreateTabSheet(PageKind::AccessControl, 4);
    if (wasOpen) forward({PageKind::AccessControl}, app::PageRefresh::Temperature);
}
