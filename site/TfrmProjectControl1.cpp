// Page "项目管理".
#include "site/TfrmProjectControl1.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "db/connection.h"
#include "foundation/accounts/accounts.h"
#include "foundation/data/TDM.h"
#include "foundation/grid/grid.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/clickable.h"
#include "boards/TfrmTvManage.h"
#include "site/TFrmClassManage.h"
#include "site/TFrmCreateUnitManage.h"
#include "site/TfrmProjectInfo.h"
#include "site/chart_view.h"
#include "base/log.h"
#include "base/paths.h"

namespace {

db::Connection& programConnection() {
    // Never destroyed: the Qt SQL registry is gone before static destructors run.
    static db::Connection* closed = new db::Connection("TfrmProjectControl1_none");
    return DM ? DM->ADOConn1 : *closed;
}

template <typename Page>
QWidget* makePage(db::Connection& c, QWidget* owner) {
    return new Page(c, owner);
}
// The board page works on the data module's connection.
QWidget* makeBoardPage(db::Connection&, QWidget* owner) { return new TfrmTvManage(owner); }

// The tiles in bar order. A page not provided yet (no maker) shows the note
// of a page this version does not provide.
struct TileInfo {
    int number;
    grid::Text caption;
    const char* className;
    int pageIndex;
    accounts::Right right;
    site::HostedPageRegistry::Page page;
    QWidget* (*make)(db::Connection&, QWidget*);
};
const TileInfo kTiles[] = {
    {4, {"项目信息", "Project information"}, "TfrmProjectInfo", 4, accounts::kPassRecords,
     site::HostedPageRegistry::ProjectInfo, &makePage<TfrmProjectInfo>},
    {5, {"参建单位", "Participating units"}, "TFrmCreateUnitManage", 5, accounts::kRecordStatistics,
     site::HostedPageRegistry::Units, &makePage<TFrmCreateUnitManage>},
    {2, {"班组管理", "Work teams"}, "TFrmClassManage", 2, accounts::kPermissionQuery, site::HostedPageRegistry::Teams,
     &makePage<TFrmClassManage>},
    {6, {"电视看板", "TV boards"}, "TfrmTvManage", 6, accounts::kPermissionTemplate, site::HostedPageRegistry::Boards,
     &makeBoardPage},
};

const TileInfo* tileInfo(int number) {
    for (const TileInfo& t : kTiles)
        if (t.number == number) return &t;
    return nullptr;
}

QWidget* notAvailablePage(QWidget* owner) {
    auto* page = new QWidget(owner);
    auto* note = new QLabel(texts::InLanguage("本版本尚未提供此页面", "This page is not available in this version"));
    note->setObjectName("lblNotAvailable");
    note->setAlignment(Qt::AlignCenter);
    note->setStyleSheet("color: #808080; font-size: 16px;");
    (new QVBoxLayout(page))->addWidget(note);
    return page;
}

const char* kWhite = "#FFFFFF";
const char* kPlainText = "#333333";
const char* kSelectedBand = "#E5E4E3";
const char* kHoverBand = "#F5F5F5";
const char* kHoverText = "#73C3DC";

}  // namespace

int TfrmProjectControl1::SelectedTile = 0;

TfrmProjectControl1::TfrmProjectControl1(QWidget* parent)
    : TfrmProjectControl1(programConnection(), accounts::CurrentOperator, parent) {}

TfrmProjectControl1::TfrmProjectControl1(db::Connection& c, const QString& operatorName, QWidget* parent)
    : app::ModulePage("TfrmProjectControl1", "项目管理", parent), conn_(c), operator_(operatorName) {
    setWindowTitle(texts::InLanguage("项目管理", "Project management"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget;
    bar->setObjectName("gbarModule");
    bar->setFixedWidth(200);
    bar->setStyleSheet("QWidget#gbarModule { background: white; border-right: 1px solid #E5E4E3; }");
    auto* tiles = new QVBoxLayout(bar);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(0);
    for (const TileInfo& t : kTiles) {
        // The captions stand behind 13 blanks; the longer English ones behind 4.
        auto* label = new app::ClickableLabel(QString(texts::CurrentLanguage == 2 ? 4 : 13, ' ') +
                                              grid::inLanguage(t.caption));
        label->setObjectName(QString("RzGroup%1").arg(t.number));
        label->setFixedHeight(40);
        QFont f("微软雅黑");
        f.setPixelSize(15);
        label->setFont(f);
        label->setMouseTracking(true);
        tiles->addWidget(label);
        const int n = t.number;
        connect(label, &app::ClickableLabel::clicked, this, [this, n] { RzGroupMouseDown(n); });
        connect(label, &app::ClickableLabel::mouseMoved, this, [this, n] { RzGroupMouseMove(n); });
        connect(label, &app::ClickableLabel::left, this, [this, n] { RzGroupMouseLeave(n); });
        (n == 4 ? RzGroup4 : n == 5 ? RzGroup5 : n == 2 ? RzGroup2 : RzGroup6) = label;
    }
    tiles->addStretch();
    row->addWidget(bar);
    auto* right = new QWidget;
    auto* stack = new QVBoxLayout(right);
    stack->setContentsMargins(0, 0, 0, 0);
    RzPanel1 = new QWidget;
    RzPanel1->setStyleSheet("background: #F5F5F5;");
    cxPageMain = new QWidget;
    host_ = new QVBoxLayout(cxPageMain);
    host_->setContentsMargins(0, 0, 0, 0);
    cxPageMain->hide();
    stack->addWidget(RzPanel1);
    stack->addWidget(cxPageMain);
    row->addWidget(right, 1);
    for (const TileInfo& t : kTiles) paintTile(t.number, kWhite, kPlainText);
    // The dashboard's chart library beside the program.
    QString chartError;
    if (!site::ExtractChartScript(app::ProgramFolder(), &chartError)) app::WriteSystemOpLog("js/echarts.js: " + chartError);

    Timer_ShowInit = new QTimer(this);
    Timer_ShowInit->setSingleShot(true);
    Timer_ShowInit->setInterval(100);
    connect(Timer_ShowInit, &QTimer::timeout, this, &TfrmProjectControl1::Timer_ShowInitTimer);
}

TfrmProjectControl1::~TfrmProjectControl1() { site::hostedPages().clear(); }

app::ClickableLabel* TfrmProjectControl1::tile(int number) const {
    switch (number) {
    case 4: return RzGroup4;
    case 5: return RzGroup5;
    case 2: return RzGroup2;
    case 6: return RzGroup6;
    }
    return nullptr;
}

void TfrmProjectControl1::paintTile(int number, const char* band, const char* text) {
    if (app::ClickableLabel* t = tile(number))
        t->setStyleSheet(QString("background: %1; color: %2;").arg(band, text));
}

void TfrmProjectControl1::showEvent(QShowEvent* e) {
    app::ModulePage::showEvent(e);
    FormShow();
}

void TfrmProjectControl1::CheckOperatorRights() {
    // A missing rights row or a failed read grants nothing: no tile shows.
    const accounts::Rights rights = accounts::Rights::of(conn_, operator_);
    for (const TileInfo& t : kTiles) tile(t.number)->setVisible(rights.has(t.right));
}

void TfrmProjectControl1::FormShow() {
    CheckOperatorRights();
    Timer_ShowInit->start();
}

void TfrmProjectControl1::Timer_ShowInitTimer() {
    Timer_ShowInit->stop();
    CheckOperatorRights();
    RzPanel1->hide();
    cxPageMain->show();
    // The first tile the operator sees, or none.
    for (const TileInfo& t : kTiles)
        if (!tile(t.number)->isHidden()) {
            RzGroupMouseDown(t.number);
            return;
        }
}

void TfrmProjectControl1::CreateTabSheet(int number) {
    const TileInfo* info = tileInfo(number);
    if (!info || info->pageIndex < 0) return;
    if (hosted_ && hostedTile_ == number) return;
    // Readers on other threads must not find a page that is being freed.
    site::hostedPages().clear();
    delete hosted_;
    hosted_ = nullptr;
    hostedTile_ = 0;
    QWidget* page = info->make ? info->make(conn_, cxPageMain) : notAvailablePage(cxPageMain);
    if (!page) return;
    page->setProperty("pageTag", info->pageIndex);
    host_->addWidget(page);
    // A page with a web view makes the main window take a new native
    // window, which the system places anew: it keeps its place.
    QWidget* top = window();
    const WId before = top->internalWinId();
    const QPoint placed = top->pos();
    page->show();
    if (before && top->internalWinId() != before && top->isVisible() && !top->isMaximized())
        QTimer::singleShot(0, top, [top, placed] {
            // Qt keeps the old place while the new window stands elsewhere.
            top->move(placed + QPoint(1, 0));
            top->move(placed);
        });
    hosted_ = page;
    hostedTile_ = number;
    if (info->make) site::hostedPages().set(info->page, page);
    if (auto* list = qobject_cast<site::ListPage*>(page)) {
        connect(list, &site::ListPage::unitsChanged, this, &TfrmProjectControl1::unitsChanged);
        connect(list, &site::ListPage::teamsChanged, this, &TfrmProjectControl1::teamsChanged);
    }
}

void TfrmProjectControl1::RzGroupMouseDown(int number) {
    for (const TileInfo& t : kTiles) paintTile(t.number, t.number == number ? kSelectedBand : kWhite, kPlainText);
    CreateTabSheet(number);
    SelectedTile = number;
}

void TfrmProjectControl1::RzGroupMouseMove(int number) { paintTile(number, kHoverBand, kHoverText); }

void TfrmProjectControl1::RzGroupMouseLeave(int number) {
    paintTile(number, number == SelectedTile ? kSelectedBand : kWhite, kPlainText);
}

void TfrmProjectControl1::refresh(app::PageRefresh what) {
    if (what != app::PageRefresh::Layout) return;
    if (auto* list = qobject_cast<site::ListPage*>(hosted_)) list->Timer_ShowGox4->start();
}
