// Report pages over a rebuilt scratch table.
#include "attendance/reports/ScratchPage.h"

#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "attendance/groups.h"
#include "foundation/texts/texts.h"

namespace reports {

namespace {
// Rebuilds the member's scratch table in a background job and lists it once the job has ended.
// startRun takes the table's lease, disables the areas and starts the job; runEnded picks the
// message, and hideProgressAndShow leads to Timer_ShowData, whose handler enables the areas,
// queries and drops the page's lease. job_ marks the building state, while lease_ stays held past
// it, so another run cannot rebuild the table before the listing is read.
const Text kBuilding{"正在进行考勤统计，请稍候。。。", "Computing the attendance statistics, please wait..."};
const Text kDone{"考勤数据统计完成", "Attendance statistics completed"};
const Text kBusy{kScratchBusy, "Another statistics run is in progress, please try again later"};
}  // namespace

ScratchPage::ScratchPage(db::Connection& c, const Member& m, std::vector<Column> columns, int scene, QWidget* parent)
    : ReportPage(c, m, std::move(columns), scene, parent) {
    GroupBox_Progress = new QGroupBox(this);
    GroupBox_Progress->setFixedSize(601, 89);
    GroupBox_Progress->setStyleSheet("QGroupBox { background: white; border: 1px solid #C0C0C0; }");
    auto* box = new QVBoxLayout(GroupBox_Progress);
    RzProgressStatus1 = new QProgressBar;
    RzProgressStatus1->setRange(0, 100);
    RzProgressStatus1->setFormat("%p%");
    RzProgressStatus1->setTextVisible(true);
    Label_Progress = new QLabel(inLanguage(kBuilding));
    Label_Progress->setAlignment(Qt::AlignCenter);
    box->addWidget(RzProgressStatus1);
    box->addWidget(Label_Progress);
    GroupBox_Progress->hide();
    Timer_ShowData = new QTimer(this);
    Timer_ShowData->setInterval(100);
    Timer_ShowData->setSingleShot(true);
    connect(Timer_ShowData, &QTimer::timeout, this, &ScratchPage::Timer_ShowDataTimer);
}

// The box sits in no layout here, so it is centred by hand: in a page of 1001 x 689 it lands at
// (200, 300).
void ScratchPage::placeProgressBox() {
    GroupBox_Progress->move((width() - GroupBox_Progress->width()) / 2, (height() - GroupBox_Progress->height()) / 2);
}

void ScratchPage::resizeEvent(QResizeEvent* e) {
    ReportPage::resizeEvent(e);
    placeProgressBox();
}

bool ScratchPage::startRun(const MakeRun& make) {
    if (building()) return false;
    QString why;
    std::shared_ptr<ScratchLease> lease = ScratchLease::take(conn_.spec(), member_.table, &why);
    if (!lease) {
        // The plain busy reason is already what kBusy says; another reason is added on a line of
        // its own.
        say(kBusy, why == kScratchBusy ? QString() : "\n" + why);
        return false;
    }
    // The new table is listed whole: the selection went into the run, so a filter left from an
    // earlier listing must not narrow the result.
    where_ = {};
    Label_Progress->setText(inLanguage(kBuilding));
    RzProgressStatus1->setValue(0);
    placeProgressBox();
    GroupBox_Progress->show();
    GroupBox_Progress->raise();
    setAreasEnabled(false);
    if (!db::hasSharedSpec()) db::setSharedSpec(conn_.spec());
    // Copied before the move below empties `lease`; from then on the page and the run share
    // ownership.
    lease_ = lease;
    // No parent: a page freed mid-run leaves the run to end alone; its
    // signals to the page are cut and the lease goes with the run.
    ScratchRun* job = make(std::move(lease));
    job_ = job;
    attendance::keepUntilFinished(job);
    // QProgressBar ignores a value outside its range, so 103 would leave the bar where it stood;
    // capped, it shows 100.
    connect(job, &ScratchRun::progress, this, [this](int p) { RzProgressStatus1->setValue(qMin(p, 100)); });
    connect(job, &ScratchRun::ended, this,
            [this](int status, const QString& error, int, int failed, int) { runEnded(status, error, failed); });
    job->start();
    return true;
}

void ScratchPage::runEnded(int status, const QString& error, int failedInserts) {
    // Cleared first so that building() is false again and the next startRun or page size change is
    // accepted.
    job_.clear();
    if (status == RunResult::Failed) {
        say({"数据统计异常，请重新操作", "Statistics failed, please try again"},
            detailedFailure_ ? "\n" + error : QString());
        hideProgressAndShow(0);
    } else if (failedInserts > 0) {
        // The count has to be put into the text, so the whole message goes in as the detail. The
        // error is joined after arg(), which leaves a %1 inside it untouched.
        say({"", ""}, texts::InLanguage("有%1行统计数据未能保存：", "%1 rows of the statistics could not be saved: ")
                          .arg(failedInserts) +
                          "\n" + error);
        hideProgressAndShow(0);
    } else if (status == RunResult::Empty) {
        hideProgressAndShow(0);
    } else {
        Label_Progress->setText(inLanguage(kDone));
        hideProgressAndShow(500);
    }
}

void ScratchPage::hideProgressAndShow(int afterMs) {
    // With `this` as context the call is dropped if the page is freed first. After a success the
    // query comes about 600 ms later: 500 here and 100 from the data timer.
    QTimer::singleShot(afterMs, this, [this] {
        GroupBox_Progress->hide();
        Timer_ShowData->start();
    });
}

void ScratchPage::useMonthPickers(const QDate& today) {
    for (QDateTimeEdit* e : {RzDTP_Start, RzDTP_End}) {
        e->setCalendarPopup(false);
        e->setDisplayFormat("yyyy-MM");
        e->setCurrentSection(QDateTimeEdit::MonthSection);
        e->setDate(today);
    }
}

void ScratchPage::widenToFit(int column, const QString& sample) {
    // A sample 70 pixels wide needs 82: a column of 80 grows to 82, one of 100 stays.
    const int need = QFontMetrics(DBGridEh2->font()).horizontalAdvance(sample) + 12;
    if (DBGridEh2->columnWidth(column) < need) DBGridEh2->setColumnWidth(column, need);
}

void ScratchPage::RzCBox_PageNum1Change() {
    // During a run nothing is started, because the run's end starts this timer itself. Starting it
    // again restarts the 100 ms, so quick changes end in one query.
    if (!building()) Timer_ShowData->start();
}

void ScratchPage::Timer_ShowDataTimer() {
    Timer_ShowData->stop();
    setAreasEnabled(true);
    querySequence(nullptr, false);
    lease_.reset();  // page 1 of this run is shown: the table is free again
    emit shown();
}

}  // namespace reports
