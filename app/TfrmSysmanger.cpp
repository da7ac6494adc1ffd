// Page "系统维护".
#include "app/TfrmSysmanger.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/data/TDM.h"
#include "app/TfrmSetSQL1.h"
#include "app/TfrmSystemSet1.h"
#include "app/TfrmVisitorSet.h"
#include "visitors/visitor_notices.h"
#include "app/TfrmOptor.h"
#include "app/Tfrmrole.h"
#include "foundation/accounts/accounts.h"
#include "base/log.h"
#include "foundation/ui/apply.h"
#include "foundation/texts/texts.h"

namespace {

struct GroupInfo {
    const char* name;
    const char* caption;
    accounts::Right right;
    void (TfrmSysmanger::*click)();
};

const GroupInfo kGroups[] = {
    {"RzGroup1", "    基础配置", accounts::kBasicSettings, &TfrmSysmanger::RzGroup1Click},
    {"RzGroup5", "    访客设置", accounts::kVisitorSettings, &TfrmSysmanger::RzGroup5Click},
    {"RzGroup6", "    场景语言", accounts::kSceneLanguage, &TfrmSysmanger::RzGroup6Click},
    {"RzGroup2", "    数据库设置", accounts::kDatabaseSettings, &TfrmSysmanger::RzGroup2Click},
    {"RzGroup7", "    数据库备份", accounts::kDatabaseBackup, &TfrmSysmanger::RzGroup7Click},
    {"RzGroup3", "    角色定义", accounts::kRoleDefinition, &TfrmSysmanger::RzGroup3Click},
    {"RzGroup4", "    账户管理", accounts::kAccountManagement, &TfrmSysmanger::RzGroup4Click},
};

const char* const kGroupStyle = "QPushButton { text-align: left; border: none; padding: 8px; background: %1; color: %2; }";

}  // namespace

TfrmSysmanger::TfrmSysmanger(QWidget* parent) : app::ModulePage("TfrmSysmanger", "系统维护", parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    RzGroupBar1 = new QFrame(this);
    RzGroupBar1->setObjectName("RzGroupBar1");
    RzGroupBar1->setFixedWidth(180);
    auto* v = new QVBoxLayout(RzGroupBar1);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    for (const GroupInfo& g : kGroups) {
        auto* b = new QPushButton(QString::fromUtf8(g.caption), RzGroupBar1);
        b->setObjectName(g.name);
        b->setStyleSheet(QString(kGroupStyle).arg("white", "#333333"));
        v->addWidget(b);
        groups.push_back(b);
        connect(b, &QPushButton::clicked, this, g.click);
    }
    v->addStretch(1);
    h->addWidget(RzGroupBar1);
    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName("RzPageControl1");
    h->addWidget(RzPageControl1, 1);

    Timer_ShowInit = new QTimer(this);
    Timer_ShowInit->setObjectName("Timer_ShowInit");
    Timer_ShowInit->setSingleShot(true);
    Timer_ShowInit->setInterval(100);
    connect(Timer_ShowInit, &QTimer::timeout, this, &TfrmSysmanger::Timer_ShowInitTimer);
}

void TfrmSysmanger::showEvent(QShowEvent* e) {
    app::ModulePage::showEvent(e);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

QPushButton* TfrmSysmanger::group(const char* name) const {
    for (QPushButton* b : groups)
        if (b->objectName() == QLatin1String(name)) return b;
    return nullptr;
}

void TfrmSysmanger::highlight(QPushButton* chosen) {
    chosen_ = chosen;
    for (QPushButton* b : groups)
        b->setStyleSheet(b == chosen ? QString(kGroupStyle).arg("#E5E4E3", "#73C3DC")
                                     : QString(kGroupStyle).arg("white", "#333333"));
}

void TfrmSysmanger::FormShow() {
    highlight(nullptr);
    texts::LoadSysManagerTexts();
    ChangeCurrColor();
    Timer_ShowInit->start();
}

void TfrmSysmanger::ChangeCurrColor() {
    texts::applyGroups(RzGroupBar1, texts::GroupTable.Groups, texts::isButton);
    if (chosen_ && RzPageControl1->count()) RzPageControl1->setTabText(0, chosen_->text().trimmed());
}

void TfrmSysmanger::Timer_ShowInitTimer() {
    Timer_ShowInit->stop();
    JudgeMainMenu1();
    freeSubPage();
    QPushButton* basic = group("RzGroup1");
    highlight(basic);
    if (!basic->isHidden()) RzGroup1Click();
    else if (!DbConnected && !group("RzGroup2")->isHidden()) RzGroup2Click();
}

void TfrmSysmanger::JudgeMainMenu1() {
    const bool admin = accounts::CurrentOperator == accounts::kAdminName;
    const accounts::Rights rights = DM ? accounts::Rights::of(DM->ADOConn1, accounts::CurrentOperator) : accounts::Rights();
    // Without a database only the administrator's database pages remain.
    const bool dbDown = !DbConnected;
    for (const GroupInfo& g : kGroups) {
        const bool dbPage = g.right == accounts::kDatabaseSettings || g.right == accounts::kDatabaseBackup;
        group(g.name)->setVisible(dbDown ? admin && dbPage : admin || rights.has(g.right));
    }
}

TfrmSystemSet1* TfrmSysmanger::systemSetPage() const { return static_cast<TfrmSystemSet1*>(systemSet_.data()); }
TfrmSetSQL1* TfrmSysmanger::setSqlPage() const { return static_cast<TfrmSetSQL1*>(setSql_.data()); }

int TfrmSysmanger::currentIndex() const {
    return RzPageControl1->count() ? RzPageControl1->widget(0)->property("pageTag").toInt() : -1;
}

void TfrmSysmanger::freeSubPage() {
    if (current_) delete current_.data();
    if (RzPageControl1->count()) RzPageControl1->widget(0)->setProperty("pageTag", -1);
}

void TfrmSysmanger::CreateTabSheet(SubPage kind, int index) {
    if (index < 0) return;
    if (RzPageControl1->count() && currentIndex() == index && current_) return;
    freeSubPage();
    QWidget* tab = RzPageControl1->count() ? RzPageControl1->widget(0) : nullptr;
    if (!tab) {
        tab = new QWidget;
        auto* l = new QVBoxLayout(tab);
        l->setContentsMargins(0, 0, 0, 0);
        RzPageControl1->addTab(tab, QString());
    }
    tab->setProperty("pageTag", index);
    QWidget* page = nullptr;
    switch (kind) {
    case SubPage::SystemSet:
        page = new TfrmSystemSet1(tab);
        systemSet_ = page;
        break;
    case SubPage::VisitorSet: {
        auto* p = new TfrmVisitorSet(tab);
        // A save reaches the visitor register page (GetVisitorSet).
        connect(p, &TfrmVisitorSet::settingsSaved, &visitors::visitorNotices(), &visitors::VisitorNotices::settingsSaved);
        page = p;
        break;
    }
    case SubPage::SetSQL: {
        auto* p = new TfrmSetSQL1(tab);
        setSql_ = p;
        page = p;
        connect(p, &TfrmSetSQL1::closeRequested, this, [this] { freeSubPage(); }, Qt::QueuedConnection);
        break;
    }
    case SubPage::Role:
        if (DM) page = new Tfrmrole(DM->ADOConn1, tab);
        break;
    case SubPage::Optor:
        if (DM) page = new TfrmOptor(DM->ADOConn1, tab);
        break;
    }
    if (!page) {
        tab->setProperty("pageTag", -1);
        return;
    }
    page->setWindowFlags(Qt::Widget);
    page->setProperty("pageTag", index);
    tab->layout()->addWidget(page);
    page->show();
    current_ = page;
    // The tab carries the caption of the group that opened it, in the current language.
    RzPageControl1->setTabText(0, chosen_ ? chosen_->text().trimmed() : page->windowTitle());
    RzPageControl1->setCurrentIndex(0);
}

void TfrmSysmanger::RzGroup1Click() {
    highlight(group("RzGroup1"));
    CreateTabSheet(SubPage::SystemSet, 1);
    if (auto* s = systemSetPage()) s->ShowRzGroup2();
}
void TfrmSysmanger::RzGroup5Click() {
    highlight(group("RzGroup5"));
    CreateTabSheet(SubPage::VisitorSet, 101);
}
void TfrmSysmanger::RzGroup6Click() {
    highlight(group("RzGroup6"));
    CreateTabSheet(SubPage::SystemSet, 6);
    if (auto* s = systemSetPage()) s->ShowRzGroup3();
}
void TfrmSysmanger::RzGroup2Click() {
    highlight(group("RzGroup2"));
    CreateTabSheet(SubPage::SetSQL, 2);
    if (auto* s = setSqlPage()) s->SqlRzGroupBox2Show();
}
void TfrmSysmanger::RzGroup7Click() {
    highlight(group("RzGroup7"));
    CreateTabSheet(SubPage::SetSQL, 7);
    if (auto* s = setSqlPage()) s->SqlRzGroupBox3Show();
}
void TfrmSysmanger::RzGroup3Click() {
    highlight(group("RzGroup3"));
    CreateTabSheet(SubPage::Role, 4);
}
void TfrmSysmanger::RzGroup4Click() {
    highlight(group("RzGroup4"));
    CreateTabSheet(SubPage::Optor, 3);
}
