// Page "统计报表".
#include "attendance/reports/TfrmCWTotal1.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "attendance/reports/MonthSheetPage.h"
#include "attendance/reports/TfrmCWInOut1.h"
#include "attendance/reports/TfrmCWPerTotal1.h"
#include "attendance/reports/TfrmCWRecord1.h"
#include "attendance/reports/TfrmCWdepartmentMonth1.h"
#include "attendance/reports/TfrmCWdepartment.h"
#include "foundation/texts/texts.h"

ReportPageRegistry& reportPages() {
    static ReportPageRegistry r;
    return r;
}

namespace {
struct Tile {
    const char* zh;
    const char* en;  // broken into lines that fit the tile
};
const Tile kTiles[9] = {{"签到明细", "Sign-in\ndetail"},  {"考勤明细", "Attendance\ndetail"},
                        {"考勤统计", "Attendance\ntotals"}, {"出勤工时", "Work hours"},
                        {"出勤时间", "Work times"},        {"出勤符号", "Work symbols"},
                        {"出勤人数", "Head count"},         {"出勤日报", "Daily report"},
                        {"出勤月报", "Monthly\nreport"}};
}  // namespace

TfrmCWTotal1::TfrmCWTotal1(db::Connection& c, int scene, QWidget* parent)
    : QWidget(parent), conn_(c), scene_(scene) {
    setWindowTitle(texts::InLanguage("统计报表", "Reports"));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    cxPageMain = new QStackedWidget;
    tiles_ = new QWidget;
    auto* grid = new QGridLayout(tiles_);
    Label1 = new QLabel(texts::InLanguage("个人统计", "Per person"));
    Label2 = new QLabel;
    grid->addWidget(Label1, 0, 0, 1, 6);
    grid->addWidget(Label2, 2, 0, 1, 6);
    for (int i = 0; i < 9; ++i) {
        auto* b = new QPushButton(texts::InLanguage(kTiles[i].zh, kTiles[i].en));
        b->setObjectName(QString("Image%1").arg(i + 1));
        b->setFixedSize(100, 113);
        connect(b, &QPushButton::clicked, this, [this, i] { ImageClick(i + 1); });
        Images[i] = b;
        grid->addWidget(b, i < 6 ? 1 : 3, i < 6 ? i : i - 6);
    }
    grid->setRowStretch(4, 1);
    top->addWidget(tiles_);
    top->addWidget(cxPageMain);
    cxPageMain->hide();
    FormShow();
}

TfrmCWTotal1::~TfrmCWTotal1() { reportPages().clear(); }

void TfrmCWTotal1::FormShow() {
    InitCWTotalColor();
    Label2->setText(scene_ == 1 ? texts::InLanguage("班组统计", "Per team") : texts::InLanguage("部门统计", "Per department"));
}

void TfrmCWTotal1::InitCWTotalColor() {
    setStyleSheet("TfrmCWTotal1 { background: white; }"
                  "QPushButton { background: #F5F5F5; color: #73C3DC; border: none; }"
                  "QPushButton:hover { background: #E5E4E3; }"
                  "QPushButton:disabled { color: #B8B8B8; }");
    for (QLabel* l : {Label1, Label2}) {
        QFont f("微软雅黑");
        f.setPixelSize(13);
        f.setBold(true);
        l->setFont(f);
    }
}

reports::ReportPage* TfrmCWTotal1::embedded() const {
    return cxPageMain->count() ? qobject_cast<reports::ReportPage*>(cxPageMain->widget(0)) : nullptr;
}

bool TfrmCWTotal1::pageAreaShown() const { return !cxPageMain->isHidden(); }

void TfrmCWTotal1::ImageClick(int tile) {
    if (tile < 1 || tile > 9) return;
    tiles_->hide();
    cxPageMain->show();
    if (tile >= 2 && embedded()) embedded()->model().clear();
    CreateTabSheet(tile);
    const ReportPageRegistry& r = reportPages();
    if (tile == 1 && r.open[0]) static_cast<TfrmCWInOut1*>(embedded())->frmCWInOutFormMaxMin();
    if (tile == 7 && r.open[6]) static_cast<TfrmCWdepartmentPerNum1*>(embedded())->frmCWdepartmentPerNumMaxMin();
    if (tile == 8 && r.open[7]) static_cast<TfrmCWdepartmentDay1*>(embedded())->frmCWdepartmentDayMaxMin();
}

void TfrmCWTotal1::CreateTabSheet(int tile) {
    if (tile < 0) return;
    if (cxPageMain->count() && tag_ == tile) return;
    while (cxPageMain->count()) {
        QWidget* w = cxPageMain->widget(0);
        cxPageMain->removeWidget(w);
        delete w;
    }
    reportPages().clear();
    tag_ = -1;
    reports::ReportPage* page = nullptr;
    switch (tile) {
        case 1: page = new TfrmCWInOut1(conn_, scene_); break;
        case 2: page = new TfrmCWRecord1(conn_, scene_); break;
        case 3: page = new TfrmCWPerTotal1(conn_, scene_); break;
        case 4: page = new TfrmCWWorkHour1(conn_, scene_); break;
        case 5: page = new TfrmCWWorkTime1(conn_, scene_); break;
        case 6: page = new TfrmCWWorkSymbol1(conn_, scene_); break;
        case 9: page = new TfrmCWdepartmentMonth1(conn_, scene_); break;
        case 7: page = new TfrmCWdepartmentPerNum1(conn_, scene_); break;
        case 8: page = new TfrmCWdepartmentDay1(conn_, scene_); break;
        default: return;
    }
    page->back = [this] { RzPShow(); };
    cxPageMain->addWidget(page);
    tag_ = tile;
    reportPages().open[tile - 1] = true;
    reportPages().page[tile - 1] = page;
}

void TfrmCWTotal1::RzPShow() {
    cxPageMain->hide();
    tiles_->show();
}

void TfrmCWTotal1::frmCWTotalMaxMin() {
    const ReportPageRegistry& r = reportPages();
    if (r.open[0]) static_cast<TfrmCWInOut1*>(embedded())->frmCWInOutFormMaxMin();
    if (r.open[7]) static_cast<TfrmCWdepartmentDay1*>(embedded())->frmCWdepartmentDayMaxMin();
    if (r.open[6]) static_cast<TfrmCWdepartmentPerNum1*>(embedded())->frmCWdepartmentPerNumMaxMin();
}

void TfrmCWTotal1::frmCWTotal_CW() {
    if (reports::ReportPage* p = embedded()) {
        if (scene_ == 2)
            p->CoountDevArea1_2();
        else if (scene_ == 1)
            p->CoountDevArea_Worker();
        else
            p->CoountPersonArea();
    }
}
