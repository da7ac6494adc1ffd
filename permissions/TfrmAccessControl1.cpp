// Page "门禁管理": the access-control menu.
#include "permissions/TfrmAccessControl1.h"

#include "foundation/texts/texts.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include "foundation/accounts/accounts.h"
#include "foundation/data/TDM.h"
#include "foundation/data/basic_settings.h"
#include "permissions/TfrmPersonPower1.h"
#include "permissions/TfrmPersonPowerSelect1.h"
#include "permissions/TfrmPowerSet.h"
#include "permissions/TfrmUPDatePerson1.h"
#include "permissions/download_sender.h"

namespace {

// Builds a bar of entry buttons from one table and hosts at most one work page in a single tab
// beside it. A press or a Show_ call goes through chooseEntry, which refuses a hidden entry,
// highlights the chosen one and has CreateTabSheet replace the page. The operator's rights are
// read through conn_ and only set which buttons are visible, so a button's visibility is what
// admits a choice. open_, openClass_ and the tab's pageIndex property describe the hosted page and
// must change together. A short timer opens a first page unless an entry was chosen before it
// fired.
db::Connection& programConnection() {
    // Never destroyed: the Qt SQL registry is gone before static destructors run.
    static db::Connection* closed = new db::Connection("TfrmAccessControl1_none");
    // Picked once per page: conn_ is a reference, so a DM that appears later does not reach a page
    // built on the fallback, and a page must not outlive the DM whose connection it took.
    return DM ? DM->ADOConn1 : *closed;
}

// index ties a row to its RzGroup button and its page, while the row's position only sets its
// place in the bar: the first row has index 4 and belongs to RzGroup4.
struct EntryDef {
    int index;
    const char* caption;
    const char* en;  // the caption in English
    const char* pageClass;
    int right;   // 0: the temperature entry (pass-record right and the setting)
};
// In bar order.
constexpr EntryDef kEntries[] = {
    {TfrmAccessControl1::kPassRecords, "通行记录", "Passage record", "TfrmSelectInOut1", accounts::kPassRecords},
    {TfrmAccessControl1::kStatistics, "记录统计", "Record statistics", "TfrmInOutStatistics1", accounts::kRecordStatistics},
    {TfrmAccessControl1::kPermissionQuery, "权限查询", "Permission query", "TfrmPersonPowerSelect1", accounts::kPermissionQuery},
    {TfrmAccessControl1::kTemplates, "权限模板", "Permission template", "TfrmPowerSet", accounts::kPermissionTemplate},
    {TfrmAccessControl1::kBatchGrant, "批量授权", "Bulk authorization", "TfrmPersonPower1", accounts::kBatchGrant},
    {TfrmAccessControl1::kCopy, "权限复制", "Permission copy", "TfrmUPDatePerson1", accounts::kPermissionCopy},
    {TfrmAccessControl1::kDownload, "人员下发", "Personnel release", "TfrmUPDatePerson1", accounts::kPersonDownload},
    {TfrmAccessControl1::kTemperature, "温度异常记录", "Temperature anomalies", "TfrmSelectInOut_T1", 0},
};
const EntryDef* defOf(int index) {
    for (const EntryDef& e : kEntries)
        if (e.index == index) return &e;
    return nullptr;
}
// TfrmPowerSet is not in the list, so while the template page is open openPageClass() is empty
// although openPage() is not null.
bool tracked(const QString& cls) {
    return cls == "TfrmSelectInOut1" || cls == "TfrmUPDatePerson1" || cls == "TfrmPersonPower1" ||
           cls == "TfrmPersonPowerSelect1" || cls == "TfrmInOutStatistics1" || cls == "TfrmSelectInOut_T1";
}

}  // namespace

// The map is created on the first call, so a maker can be registered before any menu exists and
// whatever the order of static initialisation.
std::map<int, TfrmAccessControl1::PageMaker>& TfrmAccessControl1::makers() {
    static std::map<int, PageMaker> m;
    return m;
}

// A second maker for an index replaces the first. makePage looks here only for indexes it does not
// build itself, so a maker for 1, 2, 3, 6 or 7 is not used.
void TfrmAccessControl1::registerPage(int index, PageMaker maker) { makers()[index] = std::move(maker); }

// The operator and the setting are copied at construction; a later change of either does not reach
// this page.
TfrmAccessControl1::TfrmAccessControl1(QWidget* parent)
    : TfrmAccessControl1(programConnection(), accounts::CurrentOperator, app::basicSettings().temperatureCheck, parent) {}

TfrmAccessControl1::TfrmAccessControl1(db::Connection& conn, const QString& userName, bool temperatureCheck,
                                       QWidget* parent)
    : app::ModulePage("TfrmAccessControl1", "门禁管理", parent), conn_(conn), user_(userName),
      temperatureCheck_(temperatureCheck) {
    build();
}

// Only the register is cleared here. The open page is a child of the tab's sheet and is deleted
// with the other child widgets.
TfrmAccessControl1::~TfrmAccessControl1() {
    open_ = nullptr;
    openClass_.clear();
}

void TfrmAccessControl1::build() {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    gbarModule = new QFrame(this);
    gbarModule->setObjectName("gbarModule");
    gbarModule->setFixedWidth(200);
    gbarModule->setStyleSheet("QFrame#gbarModule { background: white; }");
    auto* v = new QVBoxLayout(gbarModule);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // Must list the buttons in the order of kEntries, as both are walked with the same i: row 0
    // has index 4 and fills RzGroup4. Otherwise entry(n) would return another entry's button.
    QPushButton** places[] = {&RzGroup4, &RzGroup5, &RzGroup2, &RzGroup6, &RzGroup1, &RzGroup7, &RzGroup3, &RzGroup8};
    for (size_t i = 0; i < std::size(kEntries); ++i) {
        auto* b = new QPushButton("     " + texts::InLanguage(kEntries[i].caption, kEntries[i].en), gbarModule);
        b->setObjectName(QString("RzGroup%1").arg(kEntries[i].index));
        b->setFixedHeight(40);
        b->setFlat(true);
        b->setCheckable(true);
        b->setStyleSheet("QPushButton { text-align: left; color: #333333; background: white; border: none; }"
                         "QPushButton:hover { background: #e5e4e5; color: #dcc273; }"
                         "QPushButton:checked { background: #e5e4e5; }");
        const int index = kEntries[i].index;
        connect(b, &QPushButton::pressed, this, [this, index] { chooseEntry(index); });
        v->addWidget(b);
        *places[i] = b;
    }
    v->addStretch(1);
    h->addWidget(gbarModule);
    cxPageMain = new QTabWidget(this);
    cxPageMain->tabBar()->hide();
    cxPageMain->setStyleSheet("QTabWidget::pane { border: none; background: #fcfcfa; }");
    h->addWidget(cxPageMain, 1);
    RzPanel1 = new QFrame(this);
    RzPanel1->hide();
    Timer_ShowInit = new QTimer(this);
    Timer_ShowInit->setSingleShot(true);
    Timer_ShowInit->setInterval(100);
    connect(Timer_ShowInit, &QTimer::timeout, this, &TfrmAccessControl1::Timer_ShowInitTimer);
    // Queued, so the slot runs from this object's event loop, whichever thread emits the signal.
    connect(&perm::downloadNotifier(), &perm::DownloadNotifier::terminalFinished, this,
            &TfrmAccessControl1::PersonPower_DownShow, Qt::QueuedConnection);
    // Entries stay hidden until the rights were read.
    for (const EntryDef& e : kEntries) entry(e.index)->hide();
    // Comes after the loop that made the buttons, because every entry is dereferenced here.
    CheckOperatorRights();
    Temperature_Check();
    Timer_ShowInit->start();
}

QPushButton* TfrmAccessControl1::entry(int index) const {
    switch (index) {
    case 1: return RzGroup1;
    case 2: return RzGroup2;
    case 3: return RzGroup3;
    case 4: return RzGroup4;
    case 5: return RzGroup5;
    case 6: return RzGroup6;
    case 7: return RzGroup7;
    case 8: return RzGroup8;
    default: return nullptr;
    }
}

void TfrmAccessControl1::CheckOperatorRights() {
    // No rights row, a failed read or a short string grants nothing.
    const accounts::Rights rights = accounts::Rights::of(conn_, user_);
    for (const EntryDef& e : kEntries) {
        // Entry 8 carries right 0 and needs both conditions: with the setting on but no
        // pass-record right it stays hidden, and so it does with the right but the setting off.
        const bool on = e.right == 0 ? temperatureCheck_ && rights.has(accounts::kPassRecords) : rights.has(accounts::Right(e.right));
        entry(e.index)->setVisible(on);
    }
}

// With the setting on this reads all rights again and may show or hide any entry; with it off only
// entry 8 is touched.
void TfrmAccessControl1::Temperature_Check() {
    if (!temperatureCheck_) RzGroup8->hide();
    else CheckOperatorRights();
}

void TfrmAccessControl1::Init_RzGroupcaptionfont() {
    for (const EntryDef& e : kEntries) entry(e.index)->setChecked(false);
    Temperature_Check();
}

// The buttons are in no exclusive group, so the old tick has to be cleared before the new one is
// set.
void TfrmAccessControl1::highlight(int index) {
    Init_RzGroupcaptionfont();
    if (QPushButton* b = entry(index)) b->setChecked(true);
    current_ = index;
}

void TfrmAccessControl1::Timer_ShowInitTimer() {
    Timer_ShowInit->stop();
    // chooseEntry sets started_ too, so the default page never replaces one that was chosen first.
    if (started_) return;
    started_ = true;
    CheckOperatorRights();
    Init_RzGroupcaptionfont();
    // isHidden() is asked rather than isVisible(), which is also false while a parent is not yet
    // shown. If the pass-record entry is hidden as well, no page opens.
    const int first = temperatureCheck_ && !RzGroup8->isHidden() ? kTemperature : kPassRecords;
    if (!entry(first)->isHidden()) chooseEntry(first);
}

// The page belongs to the given parent. Copy and download share one class, and chooseEntry picks
// its view afterwards; null means that no maker is registered for the index.
app::ModulePage* TfrmAccessControl1::makePage(int index, QWidget* parent) {
    switch (index) {
    case kBatchGrant: {
        auto* p = new TfrmPersonPower1(conn_, parent);
        connect(p, &TfrmPersonPower1::lockMainWindow, this, &TfrmAccessControl1::lockMainWindow);
        return p;
    }
    case kPermissionQuery: return new TfrmPersonPowerSelect1(conn_, parent);
    case kDownload:
    case kCopy: return new TfrmUPDatePerson1(conn_, parent);
    case kTemplates: {
        auto* p = new TfrmPowerSet(conn_, parent);
        connect(p, &TfrmPowerSet::templatesChanged, this, &TfrmAccessControl1::powerTemplatesChanged);
        return p;
    }
    default: {
        auto it = makers().find(index);
        return it == makers().end() ? nullptr : it->second(parent);
    }
    }
}

void TfrmAccessControl1::CreateTabSheet(int index) {
    if (index < 0) return;
    QWidget* sheet = cxPageMain->count() > 0 ? cxPageMain->widget(0) : nullptr;
    if (sheet && sheet->property("pageIndex").toInt() == index) return;   // by index: 3 and 7 replace each other
    if (open_) {
        // Deleted at once, before the new page is made, so this must not be reached from a slot
        // still running inside the old page.
        delete open_;
        open_ = nullptr;
    }
    openClass_.clear();
    if (!sheet) {
        sheet = new QWidget;
        auto* l = new QVBoxLayout(sheet);
        l->setContentsMargins(0, 0, 0, 0);
        cxPageMain->addTab(sheet, QString());
    }
    sheet->setProperty("pageIndex", index);
    app::ModulePage* page = makePage(index, sheet);
    if (!page) {
        // No valid index equals -1, so the next choice of the entry tries again instead of
        // stopping at the early return above.
        sheet->setProperty("pageIndex", -1);
        return;   // nothing to host: the area stays empty
    }
    page->setPageIndex(index);
    sheet->layout()->addWidget(page);
    open_ = page;
    if (tracked(page->className())) openClass_ = page->className();
    cxPageMain->setTabText(0, windowTitleFor(page));
    page->show();
}

QString TfrmAccessControl1::windowTitleFor(const app::ModulePage* page) {
    if (const EntryDef* d = defOf(page->pageIndex())) return texts::InLanguage(d->caption, d->en);
    return QString();
}

void TfrmAccessControl1::chooseEntry(int index) {
    QPushButton* b = entry(index);
    if (!b || b->isHidden()) return;   // an entry the operator may not use
    Timer_ShowInit->stop();
    started_ = true;
    highlight(index);
    CreateTabSheet(index);
    // Done on every choice, also when CreateTabSheet kept the page because the index was
    // unchanged.
    if (auto* p = qobject_cast<TfrmUPDatePerson1*>(open_)) {
        if (index == kCopy) p->ShowRzGroup2();
        if (index == kDownload) p->ShowRzGroup3();
    }
}

void TfrmAccessControl1::Show_PowerMode() { chooseEntry(kTemplates); }
void TfrmAccessControl1::Show_PersonPower() { chooseEntry(kBatchGrant); }
void TfrmAccessControl1::Show_UPDatePerson() { chooseEntry(kDownload); }
void TfrmAccessControl1::Show_SelectInOut() { chooseEntry(kPassRecords); }
void TfrmAccessControl1::TemperatureSelectShow() { chooseEntry(kTemperature); }

void TfrmAccessControl1::PersonPower_DownShow() {
    // qobject_cast gives null for a null pointer as well as for another class, so a missing page
    // needs no test of its own.
    if (auto* p = qobject_cast<TfrmPersonPower1*>(open_)) p->PersonPower_DownShow();
}

void TfrmAccessControl1::PersonPower_Check() {
    if (auto* p = qobject_cast<TfrmPersonPower1*>(open_)) p->CheckBox_Full->setChecked(false);
}

void TfrmAccessControl1::refresh(app::PageRefresh what) {
    // Stands before the test of open_ because this request opens a page itself and needs none to
    // be open.
    if (what == app::PageRefresh::Temperature) return TemperatureSelectShow();
    if (!open_) return;
    const bool temperaturePage = openClass_ == "TfrmSelectInOut_T1";
    if (temperaturePage && what != app::PageRefresh::Layout) return;   // devices and organisation do not reach it
    open_->refresh(what);
}

// Sections have their own numbering, apart from the entry indexes: section 1 opens entry 6 and
// section 2 opens entry 1. Other numbers are ignored.
void TfrmAccessControl1::showSection(int section) {
    switch (section) {
    case 1: Show_PowerMode(); break;
    case 2: Show_PersonPower(); break;
    case 3: Show_UPDatePerson(); break;
    case 4: Show_SelectInOut(); break;
    default: break;
    }
}

void TfrmAccessControl1::pageActivated(bool active) {
    if (active) CheckOperatorRights();
    PersonPower_Check();
}
