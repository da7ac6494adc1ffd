// Pages "出勤工时", "出勤时间" and "出勤符号".
#include "attendance/reports/MonthSheetPage.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <QTreeWidget>
#include <deque>

#include "foundation/grid/FrozenColumns.h"
#include "foundation/texts/texts.h"

namespace reports {

namespace {

// Texts made once for the day column titles (a Text holds pointers).
const char* kept(const QString& s) {
    // push_back on a deque leaves the earlier elements in place, so the pointers already handed
    // out stay valid. The store only grows, but kept is called just from the two one-time tables
    // in dayColumns, so it stops growing once they are built.
    static std::deque<QByteArray> store;
    store.push_back(s.toUtf8());
    return store.back().constData();
}

// Both tables are built on the first call, whatever the kind, and later calls return references to
// them. Hours and Symbols share the one-column-per-day table.
const std::vector<Column>& dayColumns(SheetKind kind) {
    static const std::vector<Column> times = [] {
        std::vector<Column> c;
        const char* zhPeriods[] = {"班段一", "班段二", "班段三"};
        const QStringList fields = sheetDayColumns(SheetKind::Times);
        // The fields run three to a day: i = 4 gives d = 2 and s = 2, so the title is "2日|班段二".
        // The bar is where TwoLevelHeader splits the title.
        for (int i = 0; i < fields.size(); ++i) {
            const int d = i / 3 + 1, s = i % 3 + 1;
            c.push_back({fields[i],
                         {kept(QString("%1日|%2").arg(d).arg(QString::fromUtf8(zhPeriods[s - 1]))),
                          kept(QString("Day %1|Period %2").arg(d).arg(s))},
                         80});
        }
        return c;
    }();
    static const std::vector<Column> days = [] {
        std::vector<Column> c;
        const QStringList fields = sheetDayColumns(SheetKind::Hours);
        for (int i = 0; i < fields.size(); ++i) {
            // A bare number reads the same in both languages, so one stored text serves both.
            const char* t = kept(QString::number(i + 1));
            c.push_back({fields[i], {t, t}, 30});
        }
        return c;
    }();
    return kind == SheetKind::Times ? times : days;
}

// The order matters beyond this function: six fixed columns (0 to 5), then the day columns from 6,
// then the totals. FormShow, ShowScene and InitDBGridEhColumns address columns by these numbers,
// so a column added in front shifts them all.
std::vector<Column> sheetColumns(SheetKind kind) {
    std::vector<Column> c = {{"", {"", ""}, 40},
                             {"", {"序号", "No."}, 40},
                             {"MT_PerName", {"姓名", "Name"}, 80},
                             {"MT_PerCode", {"人员编号", "Person code"}, 100},
                             {"MT_Address", {"部门", "Department"}, 100},
                             {"MT_Month", {"月份", "Month"}, 60}};
    // Each column is taken by copy because the day table is shared; the Hours width of 45 must not
    // reach the Symbols page, which keeps 30.
    for (Column d : dayColumns(kind)) {
        if (kind == SheetKind::Hours) d.width = 45;
        c.push_back(d);
    }
    const std::vector<Column> totals = {{"MT_Workday", {"出勤天数", "Work days"}, 70},
                                        {"MT_WorkHour", {"总工时", "Total hours"}, 70},
                                        {"MT_OvertimeNum", {"加班次数", "Overtimes"}, 70},
                                        {"MT_OvertimeHour", {"加班小时", "Overtime hours"}, 70},
                                        {"MT_HolidayWorkDay", {" 假日加班    天数", " Holiday work    days"}, 70},
                                        {"MT_HolidayWorkHour", {"  假日加班   小时", "  Holiday work   hours"}, 70},
                                        {"MT_HolidayWorkNum", {" 假日班后  加班次数", " Holiday after-shift  overtimes"}, 70}};
    c.insert(c.end(), totals.begin(), totals.end());
    return c;
}

// Hours leaves the switch and takes the final return, which also gives every path a value.
const Member& memberOf(SheetKind k) {
    switch (k) {
        case SheetKind::Times: return timesMember();
        case SheetKind::Symbols: return symbolsMember();
        case SheetKind::Hours: break;
    }
    return hoursMember();
}

// A title without a bar yields an empty text, so a plain column beside a day group never joins it.
QString upperOf(const QAbstractItemModel* m, int section) {
    const QString t = m->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    const int bar = t.indexOf('|');
    return bar < 0 ? QString() : t.left(bar);
}

}  // namespace

// A group is not painted in one go: each section works out the full extent of its group, draws the
// whole upper title there and lets the clip keep only its own slice.
void TwoLevelHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const QString title = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    const int bar = title.indexOf('|');
    if (bar < 0) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const QString upper = title.left(bar);
    // The walk goes both ways over logical indexes while the upper title stays equal. For section
    // 7, the second period of day 1, first becomes 6 and last 8.
    int first = logicalIndex, last = logicalIndex;
    while (first > 0 && upperOf(model(), first - 1) == upper) --first;
    while (last < count() - 1 && upperOf(model(), last + 1) == upper) ++last;
    const int left = sectionViewportPosition(first);
    const int right = sectionViewportPosition(last) + sectionSize(last);
    const int half = rect.height() / 2;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.textAlignment = Qt::AlignCenter;
    painter->save();
    // Without the clip, the group-wide upper title would be painted over the neighbouring
    // sections.
    painter->setClipRect(rect);
    // The upper title over the whole group: each section paints its part.
    opt.rect = QRect(left, rect.top(), right - left, half);
    opt.text = upper;
    opt.section = logicalIndex;
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    // The lower row takes what the halving leaves: a height of 41 gives 20 above and 21 below.
    opt.rect = QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    opt.text = title.mid(bar + 1);
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}

MonthSheetPage::MonthSheetPage(db::Connection& c, SheetKind kind, int scene, QWidget* parent, const QDateTime& now)
    : ScratchPage(c, memberOf(kind), sheetColumns(kind), scene, parent), kind_(kind), today_(now.date()) {
    placeholder_ = "姓名/编号";
    detailedFailure_ = kind == SheetKind::Times;
    // These are second names for the frame's own pickers, not new widgets, so a date set through
    // either name is the same date.
    RzCBox_StartTime = RzDTP_Start;
    RzCBox_EndTime = RzDTP_End;
    useMonthPickers(today_);
    filterBar->addStretch();
    if (kind == SheetKind::Times) {
        auto* header = new TwoLevelHeader(DBGridEh2);
        header->setFont(DBGridEh2->horizontalHeader()->font());
        DBGridEh2->setHorizontalHeader(header);
        header->setFixedHeight(40);
        DBGridEh2->verticalHeader()->setDefaultSectionSize(35);
        DBGridEh2->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The replacement header starts with default section sizes, so the widths have to be set
        // again from the model's columns.
        for (int i = 0; i < model_.columnCount(); ++i) DBGridEh2->setColumnWidth(i, model_.columns[i].width);
    }
    // Four columns stay fixed: the blank one, the number, the name and the person code.
    grid::freezeColumns(DBGridEh2, 4);
    FormShow();
}

// Called at the end of the constructor, once the header is in place, because the widths set here
// belong to the current header.
void MonthSheetPage::FormShow() {
    InitCWInoutColor();
    ShowScene();
    setPlaceholder(Edit_Select2, sceneWord(placeholder_));
    if (kind_ == SheetKind::Times) InitDBGridEhColumns();
    widenToFit(5, "0000-00");
}

void MonthSheetPage::InitDBGridEhColumns() {
    // 93 is 31 days of three periods, so this covers columns 6 to 98 and stops before the totals.
    for (int c = 6; c < 6 + 93; ++c) {
        DBGridEh2->setColumnWidth(c, 120);
        widenToFit(c, "00:00:00~00:00:00");
    }
}

// The base call comes first because it loads scene_, from which the department column's caption is
// then taken.
void MonthSheetPage::ShowScene() {
    ReportPage::ShowScene();
    setColumnTitle(4, sceneWord(scene_.AreaCaption));
}

// Searches by month range and name box only; the selected tree node plays no part. The conditions
// name WR_ fields, while the grid shows MT_ fields, because they choose the source rows the sheet
// is built from.
void MonthSheetPage::RzBBtn_Select2Click() {
    const int s = monthStartKey(RzCBox_StartTime->date()), e = monthEndKey(RzCBox_EndTime->date());
    if (e < s) {
        say({"开始时间不能大于结束时间", "The start cannot be later than the end"});
        return;
    }
    Where w = keyRangeWhere("WR_Time", s, e);
    addNameOrCode(w, "WR_PerCodeID", "WR_Pername", nameText());
    start(w);
}

void MonthSheetPage::TreeView1Click() {
    if (!TreeView1->currentItem()) return;
    const int s = monthStartKey(RzCBox_StartTime->date()), e = monthEndKey(RzCBox_EndTime->date());
    // The times page lets a reversed range through: it selects nothing.
    if (kind_ != SheetKind::Times && e < s) {
        say({"开始时间不能大于结束时间", "The start cannot be later than the end"});
        return;
    }
    Where w = keyRangeWhere("WR_Time", s, e, selectedNodeCondition("WR_Address1"));
    // The symbols page filters by node and months alone here; a name typed in the box counts only
    // for its query button.
    if (kind_ != SheetKind::Symbols) addNameOrCode(w, "WR_PerCodeID", "WR_Pername", nameText());
    start(w);
}

void MonthSheetPage::start(const Where& selection) {
    const SheetKind k = kind_;
    // The thread is created inside the callback because it needs the lease, whose ownership moves
    // into it.
    startRun([&](std::shared_ptr<ScratchLease> lease) { return new MonthSheetThread(std::move(lease), k, selection); });
}

// Only the inputs are put back; no run is started here. The dates come from the clock at the
// click, not from the date given to the constructor.
void MonthSheetPage::RzBBtn_Cancel2Click() {
    setPlaceholder(Edit_Select2, sceneWord(placeholder_));
    RzCBox_StartTime->setDate(QDate::currentDate());
    RzCBox_EndTime->setDate(QDate::currentDate());
}

}  // namespace reports
