// The month of one schedule owner as 42 day cells (six weeks from Monday):
// day numbers, keys, which cells take commands, today, and the shift each
// cell shows from the owner's schedule rows. No widgets: the calendar
// widget draws a MonthView.
#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace db {
class Connection;
}

namespace attendance {

struct DayCell {
    int day = 0;      // day number, 0 outside the month
    int key = 0;      // yyyymmdd, 0 outside the month
    QString dateText; // yyyy-mm-dd
    QString shift;    // abbreviation shown, empty for none
    int kind = 0;     // 0 none, 1 cycle only, 2 normal only, 3 both
    enum Tone { WindowText, LaterCycleDay, JustSet } tone = WindowText;
    bool enabled = false;  // today or later
    bool today = false;
};

struct MonthView {
    int year = 0, month = 0;
    std::array<DayCell, 42> cells{};
};

// Cells of the month: day d in cell weekday(first) + d - 2 (0-based);
// enabled from `today` on.
MonthView drawMonth(int year, int month, const QDate& today);

struct OwnerDay {
    int key = 0;
    QString cycleShift, normalShift;
    int firstDay = 0;
};
// The owner's rows of firstKey..lastKey in day-key order; empty on a failure.
std::vector<OwnerDay> ownerDays(db::Connection& c, const QString& owner, int firstKey, int lastKey);
// Shift labels and kinds from the rows (the normal shift wins; a cycle day
// other than a run's first is drawn in the later-day colour).
void layOwnerDays(MonthView& view, const std::vector<OwnerDay>& rows);

// Cell index (0-41) of a day key, -1 when the month has no such day.
int cellOfKey(const MonthView& view, int key);

// Day menu items enabled for a cell of that kind.
struct DayMenuItems {
    bool deleteNormal = false;  // "删除普通班次": kinds 2 and 3
    bool deleteCycle = false;   // "删除周期排班": kinds 1 and 3
};
DayMenuItems dayMenuItems(int kind);

// Month navigation over a year box of the current year -10..+10.
struct YearMonth {
    int year, month;
};
YearMonth previousMonth(YearMonth shown, int firstYear);
YearMonth nextMonth(YearMonth shown, int lastYear);

}  // namespace attendance
