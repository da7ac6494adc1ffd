// The month calendar widget.
#include "attendance/MonthCalendar.h"

#include "attendance/schedule.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/texts/texts.h"
#include "foundation/ui/look.h"

namespace attendance {

namespace {
// Draws a month as a weekday row above 42 day cells and turns clicks into schedule commands. The
// two combo boxes hold the displayed month: navigation sets them, shown() parses their text, and
// redraw() builds view_ from the result and the day source. Painting and clicking share view_ and
// the cellRect() geometry. cellClick() keeps the cell in clicked_ and opens the menu, whose
// buttons emit signals; setClickedCell() and passMark() then update cells without a reload.
// filling_ mutes the combo boxes while code changes them.
constexpr int kBarHeight = 36;
const QColor kCellBack{245, 245, 245};
const QColor kToday{192, 192, 192};
const QColor kFrame{192, 192, 192};

// Both arrays are indexed by grid column, Monday at 0, so they must stay in the same order.
const char* const kWeekZh[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
const char* const kWeekEn[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Measures with a temporary combo box that is never shown, so the style adds room for frame and
// arrow to the text width. Only the font is taken from the existing box.
int comboWidthFor(const QComboBox* like, const QString& widest) {
    QComboBox probe;
    probe.setFont(like->font());
    probe.addItem(widest);
    return probe.sizeHint().width();
}

}  // namespace

QColor MonthCalendar::toneColour(DayCell::Tone tone) {
    switch (tone) {
        case DayCell::WindowText: return QColor(0, 0, 0);
        case DayCell::LaterCycleDay: return QColor(115, 195, 220);
        case DayCell::JustSet: return QColor(0, 0, 255);
    }
    return QColor(0, 0, 0);
}

MonthCalendar::MonthCalendar(QWidget* parent, const QDate& today) : QWidget(parent), today_(today) {
    setObjectName("MonthCalendar");
    setAutoFillBackground(true);
    // The palette's Window colour is what autoFillBackground paints, so the two settings work as a
    // pair.
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    RzComboBox3 = new QComboBox(this);
    RzComboBox4 = new QComboBox(this);
    RzBitBtnPrev = new QPushButton("<", this);
    RzBitBtnNext = new QPushButton(">", this);
    RzBitBtnToday = new QPushButton(this);
    for (QPushButton* b : {RzBitBtnPrev, RzBitBtnNext, RzBitBtnToday}) b->setFixedHeight(26);
    RzBitBtnPrev->setFixedWidth(30);
    RzBitBtnNext->setFixedWidth(30);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(15, 5, 15, 0);
    bar->addWidget(RzComboBox3);
    bar->addWidget(RzComboBox4);
    bar->addWidget(RzBitBtnPrev);
    bar->addWidget(RzBitBtnNext);
    bar->addWidget(RzBitBtnToday);
    bar->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(bar);
    // The stretch keeps the bar at the top; the space below belongs to paintEvent(). The 5 pixel
    // margin and 26 pixel buttons end at 31, above the grid's start at 36.
    outer->addStretch();
    // Months are padded to two digits because shown() reads the first two characters: "03月" gives
    // 3.
    for (int m = 1; m <= 12; ++m)
        RzComboBox4->addItem(texts::InLanguage("%1月", "%1").arg(m, 2, 10, QChar('0')));
    // As wide as the Chinese items in every language, so the bar does not move.
    RzComboBox3->setMinimumWidth(comboWidthFor(RzComboBox3, "0000年"));
    RzComboBox4->setMinimumWidth(comboWidthFor(RzComboBox4, "00月"));

    RzPanel3 = new QFrame(this);
    RzPanel3->setFrameShape(QFrame::Box);
    RzPanel3->setStyleSheet("QFrame{background:white;border:1px solid #C0C0C0;} QPushButton{border:none;"
                            "text-align:left;padding:4px 10px;} QPushButton:hover{background:#E5E4E3;}"
                            "QPushButton:disabled{color:#A0A0A0;}");
    auto* menu = new QVBoxLayout(RzPanel3);
    menu->setContentsMargins(1, 1, 1, 1);
    menu->setSpacing(0);
    Label8 = new QPushButton(RzPanel3);
    Label9 = new QPushButton(RzPanel3);
    Label10 = new QPushButton(RzPanel3);
    Label11 = new QPushButton(RzPanel3);
    for (QPushButton* b : {Label8, Label9, Label10, Label11}) menu->addWidget(b);
    // The menu is in no layout, so cellClick() can move it freely over the grid.
    RzPanel3->hide();

    connect(Label8, &QPushButton::clicked, this, &MonthCalendar::normalShiftChosen);
    connect(Label9, &QPushButton::clicked, this, &MonthCalendar::deleteNormalChosen);
    connect(Label10, &QPushButton::clicked, this, &MonthCalendar::cycleChosen);
    connect(Label11, &QPushButton::clicked, this, &MonthCalendar::deleteCycleChosen);
    connect(RzBitBtnPrev, &QPushButton::clicked, this, &MonthCalendar::previousClick);
    connect(RzBitBtnNext, &QPushButton::clicked, this, &MonthCalendar::nextClick);
    connect(RzBitBtnToday, &QPushButton::clicked, this, &MonthCalendar::todayClick);
    connect(RzComboBox3, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) redraw();
    });
    connect(RzComboBox4, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) redraw();
    });
    // The order matters: applyTexts() needs the buttons to exist, and redraw() reads the month
    // from the boxes that fillYears() has just set.
    applyTexts();
    fillYears();
    redraw();
}

void MonthCalendar::applyTexts() {
    RzBitBtnToday->setText(texts::InLanguage("今天", "Today"));
    Label8->setText(texts::InLanguage("普通班次选择", "Choose a normal shift"));
    Label9->setText(texts::InLanguage("删除普通班次", "Delete the normal shift"));
    Label10->setText(texts::InLanguage("周期排班选择", "Lay a cycle shift"));
    Label11->setText(texts::InLanguage("删除周期排班", "Delete cycle shifts from here"));
    RzPanel3->adjustSize();
}

// Lists 21 years, ten on each side of today's, so index 10 is the current year. For 2024 the list
// runs from 2014 to 2034. filling_ holds back the redraws that clearing, adding and selecting
// would otherwise set off, some of them on a half-filled box.
void MonthCalendar::fillYears() {
    filling_ = true;
    RzComboBox3->clear();
    for (int y = today_.year() - 10; y <= today_.year() + 10; ++y)
        RzComboBox3->addItem(texts::InLanguage("%1年", "%1").arg(y));
    RzComboBox3->setCurrentIndex(10);
    RzComboBox4->setCurrentIndex(today_.month() - 1);
    filling_ = false;
}

// Stores the source without redrawing; the new rows appear at the next redraw().
void MonthCalendar::setDaySource(DaySource source) { source_ = std::move(source); }

void MonthCalendar::setToday(const QDate& today) {
    today_ = today;
    fillYears();
    redraw();
}

// Parses the item texts, so years need four leading digits and months two. An empty box gives 0,
// which redraw() rejects.
YearMonth MonthCalendar::shown() const {
    return {RzComboBox3->currentText().left(4).toInt(), RzComboBox4->currentText().left(2).toInt()};
}

// Both boxes change under filling_, so one redraw follows and the month between the two changes is
// never loaded. A year missing from the list leaves the year box as it was.
void MonthCalendar::showMonth(int year, int month) {
    filling_ = true;
    const int yi = RzComboBox3->findText(texts::InLanguage("%1年", "%1").arg(year));
    if (yi >= 0) RzComboBox3->setCurrentIndex(yi);
    RzComboBox4->setCurrentIndex(month - 1);
    filling_ = false;
    redraw();
}

void MonthCalendar::redraw() {
    hideMenu();
    const YearMonth s = shown();
    if (s.year <= 0 || s.month <= 0) return;
    view_ = drawMonth(s.year, s.month, today_);
    if (source_) {
        // Day keys are yyyymmdd integers: February 2024 asks for 20240201 to 20240229.
        const int first = s.year * 10000 + s.month * 100 + 1;
        layOwnerDays(view_, source_(first, s.year * 10000 + s.month * 100 + MonthDayCount(s.year, s.month)));
    }
    // The old index referred to the view just replaced, so commands need a new click first.
    clicked_ = -1;
    update();
    // Emitted after each completed redraw, even for the same month. A directly connected slot must
    // not call redraw(), or it would recurse.
    emit monthChanged();
}

// The limit passed along is read from the first list item, so it follows whatever range
// fillYears() built.
void MonthCalendar::previousClick() {
    hideMenu();
    const int first = RzComboBox3->itemText(0).left(4).toInt();
    const YearMonth p = attendance::previousMonth(shown(), first);
    showMonth(p.year, p.month);
}

void MonthCalendar::nextClick() {
    hideMenu();
    const int last = RzComboBox3->itemText(RzComboBox3->count() - 1).left(4).toInt();
    const YearMonth n = attendance::nextMonth(shown(), last);
    showMonth(n.year, n.month);
}

void MonthCalendar::todayClick() {
    const YearMonth s = shown();
    // When today's month is already displayed, nothing is reloaded and the clicked cell is kept.
    if (s.year == today_.year() && s.month == today_.month()) return;
    showMonth(today_.year(), today_.month());
}

int MonthCalendar::gridTop() const { return kBarHeight; }

// Cells are square, so the tighter direction decides. Height is divided by 7 for the header and
// six weeks. A 730 by 776 widget gives 700 / 7 = 100 both ways; very small widgets stop at 10.
int MonthCalendar::cellSize() const {
    const int s = std::min((width() - 30) / 7, (height() - gridTop() - 40) / 7);
    return std::max(s, 10);
}

// The + 1 skips the weekday header. With 100 pixel cells, k = 9 is column 2, row 1, at x = 215 and
// y = 36 + 200 + 15 = 251.
QRect MonthCalendar::cellRect(int k) const {
    const int s = cellSize();
    return QRect(s * (k % 7) + 15, gridTop() + s * (k / 7 + 1) + 15, s, s);
}

void MonthCalendar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int s = cellSize();
    p.setFont(app::yaheiFont(13));
    for (int j = 0; j < 7; ++j) {
        const QRect r(15 + s * j, gridTop() + 15, s, s);
        p.fillRect(r, kCellBack);
        p.setPen(kFrame);
        // drawRect() with a one pixel pen covers one pixel more than the rectangle's size, so the
        // frame is shrunk to stay inside the cell.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter,
                   texts::InLanguage(kWeekZh[j], kWeekEn[j]));
    }
    for (int k = 0; k < 42; ++k) {
        const DayCell& c = view_.cells[k];
        const QRect r = cellRect(k);
        p.fillRect(r, c.today ? kToday : kCellBack);
        p.setPen(kFrame);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // Cells without a day still get background and frame, which keeps the grid complete.
        if (c.day == 0) continue;
        p.setFont(app::yaheiFont(15, true));
        p.setPen(c.enabled ? QColor(0, 0, 0) : QColor(160, 160, 160));
        p.drawText(r.adjusted(0, 4, 0, -r.height() / 2), Qt::AlignHCenter | Qt::AlignTop, QString::number(c.day));
        if (!c.shift.isEmpty()) {
            p.setFont(app::yaheiFont(14));
            p.setPen(toneColour(c.tone));
            p.drawText(r.adjusted(0, r.height() / 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, c.shift);
        }
    }
}

void MonthCalendar::mousePressEvent(QMouseEvent* e) {
    for (int k = 0; k < 42; ++k)
        if (cellRect(k).contains(e->position().toPoint())) {
            cellClick(k);
            return;
        }
    hideMenu();  // the calendar background
}

void MonthCalendar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    hideMenu();
    update();
}

// Without a clicked cell the default items are returned, so view_ is never indexed with -1.
DayMenuItems MonthCalendar::menuItems() const {
    return clicked_ >= 0 ? dayMenuItems(view_.cells[clicked_].kind) : DayMenuItems{};
}

void MonthCalendar::cellClick(int k) {
    if (k < 0 || k >= 42 || !view_.cells[k].enabled) return;
    clicked_ = k;
    const DayMenuItems items = dayMenuItems(view_.cells[k].kind);
    Label9->setEnabled(items.deleteNormal);
    Label11->setEnabled(items.deleteCycle);
    RzPanel3->adjustSize();
    const QRect cell = cellRect(k);
    const int col = k % 7, row = k / 7;
    const QSize m = RzPanel3->size();
    // Columns 0 to 4 open the menu to the right. Columns 5 and 6 open it to the left by the menu's
    // own width, which is why adjustSize() runs first.
    const int left = col <= 4 ? cell.right() + 1 : cell.left() - m.width();
    int top = cell.center().y();
    // The lower rows start the menu higher up: row 4 at its own top, row 5 at the top of the row
    // above, so k = 37 uses cell 30.
    if (row == 4) top = cell.top();
    if (row == 5) top = cellRect(k - 7).top();
    RzPanel3->move(left, top);
    if (view_.cells[k].day != 0) {
        RzPanel3->show();
        RzPanel3->raise();
    } else {
        RzPanel3->hide();
    }
}

// isHidden() reports the menu's own state, so this works even when the calendar's window is not on
// screen.
bool MonthCalendar::menuShown() const { return !RzPanel3->isHidden(); }
QRect MonthCalendar::menuGeometry() const { return RzPanel3->geometry(); }
void MonthCalendar::hideMenu() {
    // The pointer is null until the constructor creates the menu, so earlier calls do nothing.
    if (RzPanel3) RzPanel3->hide();
}

// Changes the displayed copy in view_ alone; the next redraw() rebuilds the cell from the day
// source.
void MonthCalendar::setClickedCell(const QString& shift, int kind, DayCell::Tone tone) {
    if (clicked_ < 0) return;
    DayCell& c = view_.cells[clicked_];
    c.shift = shift;
    c.kind = kind;
    c.tone = tone;
    update();
}

// Marking the same cell twice keeps its tone. After cell 10, marking cell 12 returns 10 to
// WindowText and remembers 12.
void MonthCalendar::passMark() {
    if (previousMarked_ >= 0 && previousMarked_ != clicked_) view_.cells[previousMarked_].tone = DayCell::WindowText;
    previousMarked_ = clicked_;
    update();
}

}  // namespace attendance
