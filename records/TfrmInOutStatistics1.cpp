// Page "进出统计".
#include "records/TfrmInOutStatistics1.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>

#include "foundation/data/TDM.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/apply.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/look.h"

namespace {

QColor bgr(unsigned v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// Whole-number ticks of the count axis: 1, 2 or 5 times a power of ten, at
// most five steps up to the highest count.
int countStep(int top) {
    int step = 1;
    for (int scale = 1; top / step > 5; scale *= 10) {
        for (int m : {1, 2, 5}) {
            step = m * scale;
            if (top / step <= 5) break;
        }
    }
    return step;
}

}  // namespace

TfrmInOutStatistics1::TfrmInOutStatistics1(QWidget* parent)
    : app::ModulePage("TfrmInOutStatistics1", "进出统计", parent), trees_(&records::defaultTreeSource()) {
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    RzComboBox1 = new QComboBox(this);
    // Chosen by index only, so the items follow the language.
    for (const char* item : {"按天统计", "按月统计", "按年统计"}) RzComboBox1->addItem(texts::PageCaption(item));
    RzCBox_DevArea = new QComboBox(this);
    RzCBox_Dev = new QComboBox(this);
    app::holdStoredNames(RzCBox_DevArea, 10);
    app::holdStoredNames(RzCBox_Dev, 10);
    Label1 = new QLabel(this);
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setDisplayFormat("yyyy-MM-dd");
    DateTimePicker1->setCalendarPopup(true);
    LabelTo = new QLabel("至", this);
    DateTimePicker3 = new QDateEdit(this);
    DateTimePicker3->setDisplayFormat("yyyy-MM-dd");
    DateTimePicker3->setCalendarPopup(true);
    RzComboBox2 = new QComboBox(this);
    Label7 = new QLabel("为了更好的数据展示，建议查询时间不要超过一个月", this);
    RzBmpButton1 = new QPushButton("查询", this);
    RzBmpButton1->setStyleSheet("background:#73C3DC;color:#FAFBFC;");
    RzBmpButton13 = new QPushButton("重置", this);
    for (QWidget* w : std::initializer_list<QWidget*>{new QLabel("统计方式：", this), RzComboBox1,
                                                      new QLabel("设备区域：", this), RzCBox_DevArea,
                                                      new QLabel("设备：", this), RzCBox_Dev, Label1, DateTimePicker1,
                                                      LabelTo, DateTimePicker3, RzComboBox2, RzBmpButton1,
                                                      RzBmpButton13})
        bar->addWidget(w);
    bar->addStretch();
    top->addLayout(bar);
    // The note has a line of its own under the bar: squeezed into the bar it
    // wrapped a character a line.
    top->addWidget(Label7);

    Chart4 = new QChart;
    Chart4->setTitle(texts::PageCaption("人员进出数据统计"));
    Chart4->setBackgroundBrush(Qt::white);
    Chart4->legend()->setAlignment(Qt::AlignLeft);
    xAxis_ = new QCategoryAxis;
    xAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    xAxis_->setGridLineVisible(false);
    yAxis_ = new QValueAxis;
    yAxis_->setLabelFormat("%d");
    yAxis_->setTickType(QValueAxis::TicksDynamic);
    yAxis_->setTickAnchor(0);
    yAxis_->setTickInterval(1);
    yAxis_->setRange(0, 1);
    Chart4->addAxis(xAxis_, Qt::AlignBottom);
    Chart4->addAxis(yAxis_, Qt::AlignLeft);
    connect(Chart4, &QChart::plotAreaChanged, this, [this] { placeLabels(); });
    chartView = new QChartView(Chart4, this);
    chartView->setRenderHint(QPainter::Antialiasing);
    top->addWidget(chartView, 1);

    connect(RzComboBox1, &QComboBox::activated, this, &TfrmInOutStatistics1::RzComboBox1Change);
    connect(RzCBox_DevArea, &QComboBox::activated, this, &TfrmInOutStatistics1::RzCBox_DevAreaChange);
    connect(RzBmpButton1, &QPushButton::clicked, this, &TfrmInOutStatistics1::RzBmpButton1Click);
    connect(RzBmpButton13, &QPushButton::clicked, this, &TfrmInOutStatistics1::RzBmpButton13Click);

    if (DM) RzComboBox2->addItems(records::recordYears(DM->ADOConn1, QDate::currentDate().year()));
    RzComboBox1->setCurrentIndex(1);
    RzComboBox1Change();
    CoountDevArea1();
    RzCBox_DevAreaChange();
    texts::applyPageCaptions(this);
}

void TfrmInOutStatistics1::refresh(app::PageRefresh what) {
    if (what == app::PageRefresh::Devices || what == app::PageRefresh::DevicesAlt) {
        CoountDevArea1();
        RzCBox_DevAreaChange();
    }
}

void TfrmInOutStatistics1::CoountDevArea1() {
    if (!DM) return;
    areas_ = trees_->deviceAreas(DM->ADOConn1);
    RzCBox_DevArea->clear();
    if (areas_.size() <= 1) RzCBox_DevArea->addItem(texts::PageCaption("无"));
    for (const auto& a : areas_) RzCBox_DevArea->addItem(a.text);
    RzCBox_DevArea->setCurrentIndex(0);
}

void TfrmInOutStatistics1::RzCBox_DevAreaChange() {
    RzCBox_Dev->clear();
    RzCBox_Dev->addItem(texts::PageCaption("所有设备"));
    const int i = RzCBox_DevArea->currentIndex() - (areas_.size() <= 1 ? 1 : 0);
    if (DM && i >= 0 && i < int(areas_.size()))
        RzCBox_Dev->addItems(records::terminalNames(DM->ADOConn1, areas_[size_t(i)].subtree));
    RzCBox_Dev->setCurrentIndex(0);
}

void TfrmInOutStatistics1::RzComboBox1Change() {
    for (QWidget* w : std::initializer_list<QWidget*>{DateTimePicker1, LabelTo, DateTimePicker3, RzComboBox2, Label7})
        w->hide();
    const QDate today = QDate::currentDate();
    switch (RzComboBox1->currentIndex()) {
    case 0:
        DateTimePicker1->setDate(today);
        DateTimePicker1->show();
        Label1->setText(texts::PageCaption("统计日期："));
        break;
    case 1:
        for (QWidget* w : std::initializer_list<QWidget*>{DateTimePicker1, LabelTo, DateTimePicker3, Label7}) w->show();
        Label1->setText(texts::PageCaption("统计月份："));
        DateTimePicker1->setDate(QDate(today.year(), today.month(), 1));
        DateTimePicker3->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
        break;
    default:
        RzComboBox2->show();
        RzComboBox2->setCurrentIndex(RzComboBox2->findText(QString::number(today.year())));
        Label1->setText(texts::PageCaption("统计年份："));
        break;
    }
}

void TfrmInOutStatistics1::RzBmpButton1Click() {
    if (!DM) return;
    QStringList areas;
    const int a = RzCBox_DevArea->currentIndex() - (areas_.size() <= 1 ? 1 : 0);
    if (RzCBox_DevArea->currentIndex() > 0 && a >= 0 && a < int(areas_.size())) areas = areas_[size_t(a)].subtree;
    const QString device = RzCBox_Dev->currentIndex() > 0 ? RzCBox_Dev->currentText() : QString();
    const records::RecordFilter f = records::statsFilter(areas, device);
    std::vector<records::StatSlot> ranges;
    bool range = false;
    switch (RzComboBox1->currentIndex()) {
    case 0:
        perPage_ = 25;
        Chart4->setTitle(texts::PageCaption("人员进出【%1】数据统计").arg(DateTimePicker1->date().toString("yyyy-MM-dd")));
        ranges = records::daySlots(DateTimePicker1->date());
        break;
    case 1: {
        if (DateTimePicker3->date() > QDate::currentDate()) DateTimePicker3->setDate(QDate::currentDate());
        const QDate from = DateTimePicker1->date(), to = DateTimePicker3->date();
        if (to < from) {
            app::ShowMessageBoxEx("开始时间不能大于结束时间,\r请重新选择起始和结束时间", texts::CurrentLanguage);
            return;
        }
        Chart4->setTitle(texts::PageCaption("人员进出【%1】数据统计")
                             .arg(from.toString("yyyy-MM-dd") +
                                  (texts::CurrentLanguage == 2 ? " " + texts::PageCaption("至") + " " : texts::PageCaption("至")) +
                                  to.toString("yyyy-MM-dd")));
        ranges = records::rangeSlots(from, to);
        perPage_ = from == to ? 10 : int(ranges.size());
        range = true;
        break;
    }
    default: {
        bool ok = false;
        const int year = RzComboBox2->currentText().toInt(&ok);
        if (!ok) return;
        perPage_ = 13;
        Chart4->setTitle(texts::PageCaption("人员进出【%1】数据统计").arg(texts::PageCaption("%1年").arg(year)));
        ranges = records::yearSlots(year);
        break;
    }
    }
    points_.clear();
    for (const auto& s : ranges) {
        const records::SlotCount n = records::countSlot(DM->ADOConn1, f, s);
        if (!range && !n.outOk) continue;
        Point p{s.label, n.inOk ? n.in : 0, n.outOk ? n.out : 0};
        if (range) {
            if (!n.inOk || n.in == 0) p.in = -1;
            if (!n.outOk || n.out == 0) p.out = -1;
        }
        points_.push_back(p);
    }
    draw();
}

void TfrmInOutStatistics1::draw() {
    Chart4->removeAllSeries();
    series_ = new QBarSeries;
    inSet = new QBarSet(texts::PageCaption("入场人数"));
    outSet = new QBarSet(texts::PageCaption("出场人数"));
    inSet->setColor(bgr(0xFFA13A));
    outSet->setColor(bgr(0x73CB4E));
    inSet->setBorderColor(Qt::transparent);
    outSet->setBorderColor(Qt::transparent);
    int top = 0;
    for (const auto& p : points_) {
        // An empty point keeps its label and draws no bar.
        *inSet << (p.in < 0 ? 0 : p.in);
        *outSet << (p.out < 0 ? 0 : p.out);
        top = std::max({top, p.in, p.out});
    }
    series_->append(inSet);
    series_->append(outSet);
    series_->setBarWidth(1.0);
    series_->setLabelsVisible(true);
    Chart4->addSeries(series_);
    series_->attachAxis(xAxis_);
    series_->attachAxis(yAxis_);
    // Slot i is centred on i; a step of room above the highest bar.
    xAxis_->setRange(-0.5, std::max<qsizetype>(1, qsizetype(points_.size())) - 0.5);
    const int step = countStep(top);
    yAxis_->setTickInterval(step);
    yAxis_->setRange(0, step * (top / step + 1));
    labelStep_ = 0;
    placeLabels();
}

void TfrmInOutStatistics1::placeLabels() {
    const int n = int(points_.size());
    int step = 1;
    const qreal slot = n > 0 ? Chart4->plotArea().width() / n : 0;
    if (slot > 0) {
        const QFontMetrics fm(xAxis_->labelsFont());
        int widest = 0;
        for (const auto& p : points_) widest = std::max(widest, fm.horizontalAdvance(p.label));
        // A label and a gap of two blanks before the next one.
        step = std::max(1, int(std::ceil((widest + fm.horizontalAdvance("  ")) / slot)));
    }
    if (step == labelStep_) return;
    labelStep_ = step;
    for (const QString& l : xAxis_->categoriesLabels()) xAxis_->remove(l);
    xAxis_->setStartValue(-0.5);
    for (int i = 0; i < n; i += step) xAxis_->append(points_[size_t(i)].label, i);
}

void TfrmInOutStatistics1::RzBmpButton13Click() {
    RzComboBox1->setCurrentIndex(1);
    RzComboBox1Change();
    RzCBox_DevArea->setCurrentIndex(0);
    RzCBox_DevAreaChange();
    RzComboBox2->setCurrentIndex(0);
    DateTimePicker1->setDate(QDate::currentDate().addDays(-1));
    DateTimePicker3->setDate(QDate::currentDate());
}
