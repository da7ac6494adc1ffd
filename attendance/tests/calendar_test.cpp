// Month calendar: the cells of a month, which take commands, the shifts
// and kinds from the owner's rows, the day menu and its placing, month
// navigation, and a picture of the month in each language (offscreen).
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QComboBox>
#include <QCoreApplication>

#include "attendance/MonthCalendar.h"
#include "attendance/calendar.h"
#include "attendance/schedule.h"
#include "attendance/tests/schedule_fixture.h"
#include "foundation/texts/texts.h"

using namespace attendance;

namespace {

// Each case gives the zero-based cells of the first and the last day in a grid of six weeks
// starting on Monday. 1 Oct 2023 is a Sunday, so it lands in cell 6 and the 31st in cell 6 + 30 =
// 36.
TEST(MonthCells, PlacingAndEnabling) {
    struct Row {
        const char* name;
        int year, month;
        int firstCell, lastCell;
    };
    constexpr Row rows[] = {
        {"startsOnMonday", 2024, 1, 0, 30},        // 1 Jan 2024 is a Monday
        {"31DaysFromSunday", 2023, 10, 6, 36},     // 1 Oct 2023 is a Sunday
        {"leapFebruary", 2024, 2, 3, 31},          // Thursday, 29 days
        {"commonFebruary", 2023, 2, 2, 29},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The pinned today lies before every month of the table, so enabled must agree with
        // inMonth in all 42 cells.
        const MonthView v = drawMonth(r.year, r.month, QDate(2000, 1, 1));
        EXPECT_EQ(v.cells[r.firstCell].day, 1);
        EXPECT_EQ(v.cells[r.lastCell].day, MonthDayCount(r.year, r.month));
        // The key is the date written as yyyymmdd: 29 Feb 2024 gives 20240000 + 200 + 29 =
        // 20240229.
        EXPECT_EQ(v.cells[r.lastCell].key, r.year * 10000 + r.month * 100 + MonthDayCount(r.year, r.month));
        for (int k = 0; k < 42; ++k) {
            const bool inMonth = k >= r.firstCell && k <= r.lastCell;
            EXPECT_EQ(v.cells[k].day != 0, inMonth) << k;
            EXPECT_EQ(v.cells[k].enabled, inMonth) << "a future month takes commands on every day";
        }
    }
    const QDate today(2024, 2, 14);
    // February 2024 starts in cell 3, so day d lies in cell 3 + d - 1. Cell 15 is the 13th,
    // already past; cell 16 is today, which still takes commands; cell 31 is the 29th.
    MonthView v = drawMonth(2024, 2, today);
    EXPECT_FALSE(v.cells[3 + 12].enabled);
    EXPECT_TRUE(v.cells[3 + 13].enabled);
    EXPECT_TRUE(v.cells[3 + 13].today);
    EXPECT_EQ(v.cells[3 + 13].dateText, "2024-02-14");
    EXPECT_TRUE(v.cells[31].enabled);
    v = drawMonth(2024, 1, today);
    for (const DayCell& c : v.cells) EXPECT_FALSE(c.enabled) << "a past month";
}

TEST(MonthCells, KindsAndTonesFromTheRows) {
    MonthView v = drawMonth(2024, 1, QDate(2024, 1, 1));
    // The first string is the cycle shift, the second the normal one. The normal shift is shown
    // when both are set, and the kind adds 1 for a cycle shift and 2 for a normal one, so 4
    // January has kind 3. A cycle day whose last field is 0 gets the LaterCycleDay tone, unless a
    // normal shift covers it. The February row must not disturb the cells checked here.
    layOwnerDays(v, {{20240101, "A", "", 1}, {20240102, "A", "", 0}, {20240103, "", "N", 0}, {20240104, "A", "N", 0},
                     {20240201, "X", "", 1}});
    const struct {
        int cell;
        const char* shift;
        int kind;
        DayCell::Tone tone;
        bool deleteNormal, deleteCycle;
    } want[] = {{0, "A", 1, DayCell::WindowText, false, true},
                {1, "A", 1, DayCell::LaterCycleDay, false, true},
                {2, "N", 2, DayCell::WindowText, true, false},
                {3, "N", 3, DayCell::WindowText, true, true},
                {4, "", 0, DayCell::WindowText, false, false}};
    for (const auto& w : want) {
        SCOPED_TRACE(w.cell);
        EXPECT_EQ(v.cells[w.cell].shift, w.shift);
        EXPECT_EQ(v.cells[w.cell].kind, w.kind);
        EXPECT_EQ(v.cells[w.cell].tone, w.tone);
        EXPECT_EQ(dayMenuItems(w.kind).deleteNormal, w.deleteNormal);
        EXPECT_EQ(dayMenuItems(w.kind).deleteCycle, w.deleteCycle);
    }
    EXPECT_EQ(MonthCalendar::toneColour(DayCell::LaterCycleDay), QColor(115, 195, 220));
    EXPECT_EQ(MonthCalendar::toneColour(DayCell::JustSet), QColor(0, 0, 255));
}

// The second argument is the limit of the year: the first one going back, the last one going
// forward. At the limit the month still wraps but the year stays, so going back from January 2020
// gives December 2020.
TEST(MonthCells, Navigation) {
    EXPECT_EQ(previousMonth({2020, 1}, 2020).year, 2020);
    EXPECT_EQ(previousMonth({2020, 1}, 2020).month, 12);
    EXPECT_EQ(previousMonth({2021, 1}, 2020).year, 2020);
    EXPECT_EQ(nextMonth({2040, 12}, 2040).year, 2040);
    EXPECT_EQ(nextMonth({2039, 12}, 2040).year, 2040);
    EXPECT_EQ(nextMonth({2039, 5}, 2040).month, 6);
}

TEST(MonthCalendarWidget, MenuPlacingAndCommands) {
    // The pinned today makes 1 September a past day and leaves the rest of the month open to
    // commands.
    MonthCalendar cal(nullptr, QDate(2024, 9, 2));
    cal.resize(760, 640);
    cal.setDaySource([](int, int) { return std::vector<OwnerDay>{{20240930, "A", "N", 0}}; });
    cal.redraw();
    // September 2024 starts on a Sunday: the 30th lies in row 6, column 1.
    const int k30 = cellOfKey(cal.view(), 20240930);
    // 1 September lies in cell 6, so the 30th lies in cell 6 + 29 = 35, the first cell of the last
    // row.
    ASSERT_EQ(k30, 35);
    cal.cellClick(k30);
    EXPECT_TRUE(cal.menuShown());
    EXPECT_EQ(cal.menuGeometry().top(), cal.cellRect(k30 - 7).top()) << "row 6 opens at the height of row 5";
    EXPECT_EQ(cal.menuGeometry().left(), cal.cellRect(k30).right() + 1);
    // The 30th has both a cycle and a normal shift, so both labels are enabled. The 8th, clicked
    // next, has no row and disables both.
    EXPECT_TRUE(cal.Label9->isEnabled());
    EXPECT_TRUE(cal.Label11->isEnabled());
    // Column 7 opens to the left; rows 1-4 at the cell's middle.
    const int k8 = cellOfKey(cal.view(), 20240908);
    cal.cellClick(k8);
    EXPECT_EQ(cal.menuGeometry().right(), cal.cellRect(k8).left() - 1);
    EXPECT_EQ(cal.menuGeometry().top(), cal.cellRect(k8).center().y());
    EXPECT_FALSE(cal.Label9->isEnabled());
    EXPECT_FALSE(cal.Label11->isEnabled());
    int chosen = 0;
    QObject::connect(&cal, &MonthCalendar::cycleChosen, [&] { ++chosen; });
    cal.Label10->click();
    EXPECT_EQ(chosen, 1);
    // A disabled (past) cell opens nothing.
    cal.hideMenu();
    // The menu was hidden before this click, so a menu shown now could only come from the disabled
    // cell.
    cal.cellClick(cellOfKey(cal.view(), 20240901));
    EXPECT_FALSE(cal.menuShown());
    // Navigation redraws and hides the menu; "今天" comes back.
    cal.cellClick(k8);
    cal.nextClick();
    EXPECT_FALSE(cal.menuShown());
    EXPECT_EQ(cal.shown().month, 10);
    cal.todayClick();
    EXPECT_EQ(cal.shown().month, 9);
    // The widget keeps the rule of previousMonth: the year stays at its limit while the month
    // wraps to December.
    cal.showMonth(2014, 1);
    cal.previousClick();
    EXPECT_EQ(cal.shown().year, 2014) << "first year of the box";
    EXPECT_EQ(cal.shown().month, 12);
}

TEST(MonthCalendarWidget, PictureInEachLanguage) {
    const QString dir = QDir::currentPath() + "/screenshots";
    QDir().mkpath(dir);
    // The language is global to the process, so it is put back at the end for the tests that
    // follow. The checks in the loop are EXPECTs, which let a failure still reach that line.
    const int saved = texts::CurrentLanguage;
    for (int language : {0, 1, 2}) {
        texts::CurrentLanguage = language;
        MonthCalendar cal(nullptr, QDate(2024, 2, 14));
        cal.resize(640, 640);
        cal.show();
        // The rows start at the pinned today and show a first and a later cycle day, a day with
        // both shifts and a normal shift alone.
        cal.setDaySource([](int, int) {
            return std::vector<OwnerDay>{{20240214, "早", "", 1}, {20240215, "晚", "", 0}, {20240216, "A", "N", 0},
                                         {20240220, "", "AB", 0}};
        });
        cal.redraw();
        // The menu is opened so that the picture includes it, on a day where both deletions are
        // offered.
        cal.cellClick(cellOfKey(cal.view(), 20240216));
        QCoreApplication::processEvents();
        // The picture is only checked to exist and to be saved; its pixels are not compared with
        // anything.
        const QImage img = cal.grab().toImage();
        EXPECT_FALSE(img.isNull());
        const QString path = QString("%1/month_calendar_%2.png").arg(dir).arg(language);
        EXPECT_TRUE(img.save(path)) << path.toStdString();
        EXPECT_EQ(cal.RzBitBtnToday->text(), language == 2 ? "Today" : language == 1 ? "今天" : "今天");
    }
    texts::CurrentLanguage = saved;
}

}  // namespace
