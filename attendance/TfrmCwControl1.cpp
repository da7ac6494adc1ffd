// Page "考勤管理": the attendance hub.
#include "attendance/TfrmCwControl1.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>
#include <stdexcept>

#include "attendance/TfrmCWShifts1.h"
#include "attendance/Tfrmcwdepartment1.h"
#include "attendance/TfrmCWSign1.h"
#include "attendance/Tfrmcwperson1.h"
#include "attendance/Tfrmcycle.h"
#include "attendance/reports/TfrmCWTotal1.h"
#include "db/connection.h"
#include "foundation/data/TDM.h"
#include "foundation/texts/texts.h"

namespace {

db::Connection& programConnection() {
    // Never destroyed: the Qt SQL registry is gone before static destructors run.
    static db::Connection* closed = new db::Connection("TfrmCwControl1_none");
    return DM ? DM->ADOConn1 : *closed;
}

// The captions stand behind 13 blanks; the longer English ones behind 8, so
// that they fit the bar.
QString lead() { return QString(texts::CurrentLanguage == 2 ? 8 : 13, QLatin1Char(' ')); }

QString captionOf(int group, int scene) {
    switch (group) {
        case 1: return texts::InLanguage("班次管理", "Shifts");
        case 2: return texts::InLanguage("周期班次", "Cycle shifts");
        case 3: return scene == 1 ? texts::InLanguage("班组排班", "Team schedules")
                                  : texts::InLanguage("部门排班", "Dept. schedules");
        case 4: return texts::InLanguage("人员排班", "Staff schedules");
        case 5: return texts::InLanguage("补签管理", "Re-sign");
        case 6: return texts::InLanguage("统计报表", "Reports");
        default: return {};
    }
}

QString groupStyle(bool highlighted) {
    return highlighted ? "QPushButton { text-align: left; border: none; background: rgb(245,245,245);"
                         " color: rgb(115,195,220); }"
                       : "QPushButton { text-align: left; border: none; background: white;"
                         " color: rgb(51,51,51); }";
}

// The class name by which the hub records a page.
QString classOf(const QWidget* page) {
    if (auto* m = qobject_cast<const app::ModulePage*>(page)) return m->className();
    return QString::fromLatin1(page->metaObject()->className());
}

}  // namespace

TfrmCwControl1::TfrmCwControl1(QWidget* parent) : TfrmCwControl1(programConnection(), texts::CurrentScene, parent) {}

TfrmCwControl1::TfrmCwControl1(db::Connection& conn, int scene, QWidget* parent)
    : app::ModulePage("TfrmCwControl1", "考勤管理", parent), conn_(conn), scene_(scene) {
    build();
}

TfrmCwControl1::~TfrmCwControl1() {
    Timer_Show->stop();
    // The replaced report menu frees its report page with it.
    if (report_) reportPages().clear();
    clearMarks();
}

void TfrmCwControl1::build() {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    gbarModule = new QFrame(this);
    gbarModule->setObjectName("gbarModule");
    gbarModule->setFixedWidth(200);
    auto* v = new QVBoxLayout(gbarModule);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(8);
    QPushButton** places[] = {&RzGroup4, &RzGroup5, &RzGroup2, &RzGroup6, &RzGroup1, &RzGroup7};
    const char* names[] = {"RzGroup4", "RzGroup5", "RzGroup2", "RzGroup6", "RzGroup1", "RzGroup7"};
    QFont font("微软雅黑");
    font.setPixelSize(15);
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(lead() + captionOf(i + 1, scene_), gbarModule);
        b->setObjectName(names[i]);
        b->setProperty("group", i + 1);
        b->setFixedHeight(40);
        b->setFont(font);
        b->setFlat(true);
        b->setMouseTracking(true);
        b->installEventFilter(this);
        v->addWidget(b);
        *places[i] = b;
    }
    v->addStretch(1);
    h->addWidget(gbarModule);

    cxPageMain = new QTabWidget(this);
    cxPageMain->setObjectName("cxPageMain");
    cxPageMain->tabBar()->hide();  // one sheet: the strip stays out of sight
    cxPageMain->setStyleSheet("QTabWidget::pane { border: none; background: rgb(252,251,250); }");
    h->addWidget(cxPageMain, 1);

    Timer_Show = new QTimer(this);
    Timer_Show->setSingleShot(true);
    Timer_Show->setInterval(300);
    connect(Timer_Show, &QTimer::timeout, this, &TfrmCwControl1::Timer_ShowTimer);
    for (int g = 1; g <= 6; ++g) setHighlighted(g, false);
    // Shown as it is made: a page asked for right after (a main-window
    // sub-tile) stops the default page's timer.
    FormShow();
}

void TfrmCwControl1::FormShow() {
    ChangeCurrColor();
    current_ = 0;
    ShowScene();
    Timer_Show->start();
}

void TfrmCwControl1::Timer_ShowTimer() {
    Timer_Show->stop();
    Show_CW(1);
}

void TfrmCwControl1::ChangeCurrColor() {
    gbarModule->setStyleSheet("QFrame#gbarModule { background: white; }");
}

void TfrmCwControl1::ShowScene() {
    RzGroup2->setText(lead() + captionOf(3, scene_));
}

QPushButton* TfrmCwControl1::group(int number) const {
    switch (number) {
        case 1: return RzGroup4;
        case 2: return RzGroup5;
        case 3: return RzGroup2;
        case 4: return RzGroup6;
        case 5: return RzGroup1;
        case 6: return RzGroup7;
        default: return nullptr;
    }
}

bool TfrmCwControl1::highlighted(int number) const {
    QPushButton* b = group(number);
    return b && b->property("highlighted").toBool();
}

void TfrmCwControl1::setHighlighted(int number, bool on) {
    QPushButton* b = group(number);
    if (!b) return;
    b->setProperty("highlighted", on);
    b->setStyleSheet(groupStyle(on));
}

int TfrmCwControl1::sheetTag() const {
    if (cxPageMain->count() == 0) return -1;
    return cxPageMain->widget(0)->property("tabNumber").toInt();
}

void TfrmCwControl1::setPageMaker(int group, PageMaker maker) {
    if (group >= 1 && group <= 6) makers_[group - 1] = std::move(maker);
}

QWidget* TfrmCwControl1::makePage(int group, QWidget* parent) {
    if (group >= 1 && group <= 6 && makers_[group - 1]) return makers_[group - 1](parent);
    switch (group) {
        case 1: return new TfrmCWShifts1(conn_, parent);
        case 2: return new Tfrmcycle(conn_, parent);
        case 3: return new Tfrmcwdepartment1(conn_, scene_, parent);
        case 4: return new Tfrmcwperson1(conn_, scene_, parent);
        case 5: return new TfrmCWSign1(conn_, scene_, parent);
        case 6: return new TfrmCWTotal1(conn_, scene_, parent);
        default: return nullptr;
    }
}

void TfrmCwControl1::Show_CW(int n) {
    Timer_Show->stop();
    for (int g = 1; g <= 6; ++g) setHighlighted(g, false);
    if (n >= 1 && n <= 5) {
        setHighlighted(n, true);
        CreateTabSheet(n, n);
    } else if (n == 6) {
        setHighlighted(6, true);
        if (reportMenuShown()) report_->RzPShow();
        else CreateTabSheet(6, 6);
    }
    current_ = n;
}

void TfrmCwControl1::clearMarks() {
    reportShown_ = shiftsOpen_ = departmentOpen_ = personOpen_ = signOpen_ = false;
    report_.clear();
    shifts_.clear();
    department_.clear();
    person_.clear();
    sign_.clear();
}

void TfrmCwControl1::CreateTabSheet(int group, int tabNumber) {
    if (tabNumber < 0) return;
    QWidget* sheet = cxPageMain->count() ? cxPageMain->widget(0) : nullptr;
    if (sheet && sheet->property("tabNumber").toInt() == tabNumber) return;  // shown already: keeps its state
    const bool hadReport = !report_.isNull();
    // Free the embedded page; a worker it started goes on without it.
    delete embedded_.data();
    embedded_.clear();
    if (hadReport) reportPages().clear();
    clearMarks();
    QWidget* page = nullptr;
    try {
        if (!sheet) {
            sheet = new QWidget(this);
            auto* l = new QVBoxLayout(sheet);
            l->setContentsMargins(0, 0, 0, 0);
            cxPageMain->addTab(sheet, QString());
        }
        sheet->setProperty("tabNumber", tabNumber);
        page = makePage(group, sheet);
        if (!page) throw std::runtime_error("no page");
    } catch (...) {
        // Nothing is reported: the hub shows no page until the next group click.
        delete page;
        if (sheet) {
            cxPageMain->removeTab(cxPageMain->indexOf(sheet));
            delete sheet;
        }
        return;
    }
    const QString cls = classOf(page);
    if (cls == "Tfrmcwperson1") {
        personOpen_ = true;
        person_ = qobject_cast<Tfrmcwperson1*>(page);
    } else if (cls == "TfrmCWSign1") {
        signOpen_ = true;
        sign_ = qobject_cast<TfrmCWSign1*>(page);
    } else if (cls == "Tfrmcwdepartment1") {
        departmentOpen_ = true;
        department_ = qobject_cast<Tfrmcwdepartment1*>(page);
    } else if (cls == "TfrmCWShifts1") {
        shiftsOpen_ = true;
        shifts_ = qobject_cast<TfrmCWShifts1*>(page);
    }
    if (cls == "TfrmCWTotal1") {
        reportShown_ = true;
        report_ = qobject_cast<TfrmCWTotal1*>(page);
    } else {
        reportPages().clear();
    }
    page->setWindowFlags(Qt::Widget);
    page->setProperty("tabNumber", tabNumber);
    sheet->layout()->addWidget(page);
    page->setGeometry(sheet->rect());
    page->show();
    embedded_ = page;
    cxPageMain->setTabText(0, page->windowTitle());
    cxPageMain->setCurrentWidget(sheet);
}

void TfrmCwControl1::frmCwControlMaxMin() {
    const ReportPageRegistry& r = reportPages();
    if (TfrmCWTotal1* menu = reportMenu(); menu && (r.open[0] || r.open[6] || r.open[7])) menu->frmCWTotalMaxMin();
    if (TfrmCWSign1* p = signPage()) p->frmCWSignMaxMin();
    if (Tfrmcwdepartment1* p = departmentPage()) p->frmcwdepartmentMaxMin();
    if (Tfrmcwperson1* p = personPage()) p->frmcwpersonMaxMin();
    if (TfrmCWShifts1* p = shiftsPage()) p->frmCWShiftsMaxMin();
}

void TfrmCwControl1::UpDatePName_CW() {
    // Scene 1 builds the project, unit and team tree, the others the departments.
    if (Tfrmcwdepartment1* p = departmentPage()) p->CoountPersonArea();
    if (Tfrmcwperson1* p = personPage()) {
        if (scene_ == 1) p->CoountDevArea_Worker();
        else p->CoountPersonArea();
    }
    if (TfrmCWSign1* p = signPage()) {
        if (scene_ == 2) p->CoountDevArea1_2();
        else if (scene_ == 1) p->CoountDevArea_Worker();
        else p->CoountPersonArea();
    }
    if (TfrmCWTotal1* menu = reportMenu()) menu->frmCWTotal_CW();
}

void TfrmCwControl1::groupMouseMove(int number) { setHighlighted(number, true); }

void TfrmCwControl1::groupMouseLeave(int number) {
    if (number != current_) setHighlighted(number, false);
}

void TfrmCwControl1::groupMouseDown(int number) {
    // Groups 3, 4 and 5 would close the data module's person-list query here;
    // the pages read their lists on their own queries, so there is none to close.
    Show_CW(number);
}

bool TfrmCwControl1::eventFilter(QObject* watched, QEvent* e) {
    auto* b = qobject_cast<QPushButton*>(watched);
    const int number = b ? b->property("group").toInt() : 0;
    if (number >= 1 && number <= 6) {
        switch (e->type()) {
            case QEvent::Enter:
            case QEvent::MouseMove: groupMouseMove(number); break;
            case QEvent::Leave: groupMouseLeave(number); break;
            case QEvent::MouseButtonPress:
                groupMouseDown(number);
                return true;
            default: break;
        }
    }
    return ModulePage::eventFilter(watched, e);
}

void TfrmCwControl1::refresh(app::PageRefresh what) {
    switch (what) {
        case app::PageRefresh::Layout: frmCwControlMaxMin(); break;
        case app::PageRefresh::Organisation:
        case app::PageRefresh::Enterprises:
        case app::PageRefresh::Projects:
        case app::PageRefresh::Teams: UpDatePName_CW(); break;
        default: break;
    }
}

void TfrmCwControl1::showSection(int section) { Show_CW(section); }
