// Month cells of a schedule owner.
#include "attendance/calendar.h"

#include <QSqlQuery>
#include <QVariant>

#include "attendance/schedule.h"
#include "db/connection.h"

namespace attendance {

// Builds a month as 42 cells and lays an owner's schedule rows over them. The day key, such as
// 20240305, links the steps: drawMonth gives each day's cell its key, ownerDays reads the rows of
// a key range, and layOwnerDays finds the cell for each row through cellOfKey. drawMonth therefore
// has to run before layOwnerDays. The functions share no state beyond the view passed between
// them.
MonthView drawMonth(int year, int month, const QDate& today) {
    MonthView v;
    v.year = year;
    v.month = month;
    const QDate first(year, month, 1);
    const int w = first.dayOfWeek();  // Monday 1 ... Sunday 7
    const int n = MonthDayCount(year, month);
    // Year and month as one number compare correctly across a year end: 202312 is below 202401.
    const int shown = year * 100 + month, current = today.year() * 100 + today.month();
    for (int d = 1; d <= n; ++d) {
        // A month starting on Sunday has w = 7, so day 1 lands in cell 6 and day 31 in cell 36,
        // still inside the 42.
        DayCell& c = v.cells[w + d - 2];
        c.day = d;
        c.key = year * 10000 + month * 100 + d;
        c.dateText = dayKeyText(c.key);
        c.enabled = shown > current || (shown == current && d >= today.day());
        c.today = shown == current && d == today.day();
    }
    return v;
}

std::vector<OwnerDay> ownerDays(db::Connection& c, const QString& owner, int firstKey, int lastKey) {
    std::vector<OwnerDay> out;
    QSqlQuery q(c.database());
    // The order by WT_AutoId within a day matters: layOwnerDays overwrites the cell, so the row
    // with the highest id decides.
    if (!q.prepare("SELECT WT_Time, WT_WorkName, WT_WorkName1, WT_IsFirstTime FROM FC_WorkTime "
                   "WHERE WT_Name = ? AND WT_Time >= ? AND WT_Time <= ? ORDER BY WT_Time, WT_AutoId"))
        return out;
    q.addBindValue(owner);
    q.addBindValue(firstKey);
    q.addBindValue(lastKey);
    if (!q.exec()) return out;
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
    return out;
}

int cellOfKey(const MonthView& view, int key) {
    for (int i = 0; i < 42; ++i)
        if (view.cells[i].key == key && key != 0) return i;
    return -1;
}

void layOwnerDays(MonthView& view, const std::vector<OwnerDay>& rows) {
    for (const OwnerDay& r : rows) {
        const int i = cellOfKey(view, r.key);
        if (i < 0) continue;
        DayCell& c = view.cells[i];
        if (!r.normalShift.isEmpty()) {
            c.shift = r.normalShift;
            c.tone = DayCell::WindowText;
            c.kind = r.cycleShift.isEmpty() ? 2 : 3;
        } else {
            c.shift = r.cycleShift;
            c.tone = r.firstDay == 1 ? DayCell::WindowText : DayCell::LaterCycleDay;
            c.kind = 1;
        }
    }
}

DayMenuItems dayMenuItems(int kind) { return {kind == 2 || kind == 3, kind == 1 || kind == 3}; }

YearMonth previousMonth(YearMonth s, int firstYear) {
    if (s.month > 1) return {s.year, s.month - 1};
    return {s.year > firstYear ? s.year - 1 : s.year, 12};
}

YearMonth nextMonth(YearMonth s, int lastYear) {
    if (s.month < 12) return {s.year, s.month + 1};
    return {s.year < lastYear ? s.year + 1 : s.year, 1};
}

}  // namespace attendance
