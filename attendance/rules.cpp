// Attendance rules: classification, merges and sums as pure functions.
#include "attendance/rules.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace attendance {
namespace {

// Minutes in a day. A position counts minutes from 00:00 of the shift day, so adding or
// subtracting kDay puts the same clock time on the neighbouring day's time line.
constexpr int kDay = 1440;
const QString kEntrance = QStringLiteral("入口");
const QString kExit = QStringLiteral("出口");

// Zero-based period to code base; the classifier adds 1 for a normal punch and 2 for a late or
// early one, so period 2 gives 31/32 for sign-ins and 41/42 for sign-outs.
int inBase(int i) { return 10 + 20 * i; }   // 10, 30, 50
int outBase(int i) { return 20 + 20 * i; }  // 20, 40, 60

bool within(int v, int lo, int hi) { return lo <= v && v <= hi; }

// A pass in the window [lo, hi] of the shift day's time line. A bound past
// midnight that the window's own minutes reach is outside for a pass from
// the far side of that midnight.
bool inWindow(int v, int lo, int hi, bool nextDayWindow) {
    // With its own minutes reaching past midnight, a window 1380..1450 takes 1449 but not 1450;
    // likewise -10..60 takes -9 but not -10. The tests on v keep passes on the near side of
    // midnight on the inclusive rule below.
    if (!nextDayWindow && v >= kDay) return lo <= v && v < hi;
    if (!nextDayWindow && v < 0) return lo < v && v <= hi;
    return within(v, lo, hi);
}

// Exactly "yyyy-MM-dd hh:mm:ss", a real date and time, read without the
// local-time work of QDateTime::fromString (the texts are wall-clock times).
// False for anything else: the callers then ask QDateTime, which gives the
// same answer for these texts and its own for the rest.
bool readStamp(QStringView t, QDate* date, int* secondOfDay) {
    // The length test has to come first: it makes the fixed indexes here and in `number` valid.
    if (t.size() != 19 || t[4] != u'-' || t[7] != u'-' || t[10] != u' ' || t[13] != u':' || t[16] != u':')
        return false;
    auto number = [&](int from, int n, int* out) {
        int v = 0;
        for (int i = from; i < from + n; ++i) {
            // ASCII digits alone pass, so a sign or a blank inside a field fails here and leaves
            // the text to the callers' slower path.
            const char16_t ch = t[i].unicode();
            if (ch < u'0' || ch > u'9') return false;
            v = v * 10 + (ch - u'0');
        }
        *out = v;
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (!number(0, 4, &y) || !number(5, 2, &mo) || !number(8, 2, &d) || !number(11, 2, &h) ||
        !number(14, 2, &mi) || !number(17, 2, &sec))
        return false;
    const QDate day(y, mo, d);
    // QDate rejects days such as 30 February. The outputs are written after this last check, so a
    // failed read leaves the caller's values as they were.
    if (!day.isValid() || h > 23 || mi > 59 || sec > 59) return false;
    *date = day;
    *secondOfDay = h * 3600 + mi * 60 + sec;
    return true;
}

// Counts the wall-clock text as if it were UTC and then takes off 28800 seconds: "1970-01-02
// 00:00:00" gives 86400 - 28800 = 57600. Unreadable text gives 0, which is also the value of
// 08:00:00 on 1970-01-01.
qint64 storedSecondsOf(const QString& text) {
    QDate day;
    int second = 0;
    if (readStamp(text, &day, &second))
        return (day.toJulianDay() - 2440588) * 86400 + second - 28800;  // 2440588: 1970-01-01
    const QDateTime local = QDateTime::fromString(text, "yyyy-MM-dd hh:mm:ss");
    if (!local.isValid()) return 0;
    // Date and time are carried over unchanged into UTC, so the machine's own zone offset does not
    // enter the seconds.
    const QDateTime utc(local.date(), local.time(), Qt::UTC);
    return utc.toSecsSinceEpoch() - 28800;
}

Classification checkDirection(const ShiftRule& r, Classification c, const QString& direction) {
    // 0 turns the check on; any other value lets the classification through. Directions other than
    // the two texts are accepted as well.
    if (r.CW_ISDirection != 0) return c;
    // Overtime codes count as sign-outs here, so an entrance refuses them too. Only the code and
    // the flag change; the minutes already worked out stay in the result.
    if (direction == kEntrance && isSignOutCode(c.code)) {
        c.code = kRefused;
        c.refusedSignOut = true;
    } else if (direction == kExit && isSignInCode(c.code)) {
        c.code = kRefused;
        c.refusedSignOut = false;
    }
    return c;
}

// The lower bound is applied last, so a negative cap yields 0 rather than a negative value.
double clampHours(double v, double cap) { return std::max(0.0, std::min(v, cap)); }

// WR_NoWorkMinute follows WR_NoWorkHour on every write, as the daily
// completion writes it: a day completed later by late passes owes no more.
int shortMinutes(double noWorkHour) { return static_cast<int>(std::lround(noWorkHour * 60.0)); }

// Overtime minutes of the day from the stored sign-out of the last period.
int storedOvertimeMinutes(const ShiftRule& r, const DayRow& row, const QDate& recordDay) {
    const int last = r.periods() - 1;
    // Overtime needs a normal sign-out (DOK 1) in the shift's last period; an early one (2) or an
    // empty one earns none.
    if (r.CW_ISOpen != 1 || row.DOK[last] != 1 || row.DTime[last].isEmpty()) return 0;
    int pos = 0;
    if (!positionOf(row.DTime[last], recordDay, &pos)) return 0;
    const int end = timeline(r)[last].end;
    // CW_OveTimeNum is a threshold, not a deduction: with end 1080 and threshold 60, position 1139
    // gives 0 and 1150 gives 70. The strict test against `end` keeps a punch exactly at the end
    // from counting when the threshold is 0.
    return pos >= end + r.CW_OveTimeNum && pos > end ? pos - end : 0;
}

void periodHours(const ShiftRule& r, DayRow& row, int i) {
    const double H = r.CW_HourNum, D = r.CW_DayNum;
    double h;
    // A single period is worth the shift's CW_HourNum whatever its clock span; with more periods
    // each is worth its length on the time line, which stays right across midnight.
    if (r.periods() == 1) {
        h = H;
    } else {
        const auto tl = timeline(r);
        h = round2((tl[i].end - tl[i].start) / 60.0);
    }
    // Late and early minutes come off the period: 480..720 is 4 h, and 15 minutes late leaves 225
    // minutes, 3.75 h. With 8 hours to 1 day that is 0.46875, stored as 0.47.
    h = round2((h * 60.0 - row.UNum[i] - row.DNum[i]) / 60.0);
    row.WorkHourP[i] = std::max(0.0, h);
    row.WorkdayP[i] = H > 0 ? round2(row.WorkHourP[i] * D / H) : 0.0;
}

// Builds the totals from the period columns and the stored sign-out instead of adding to the old
// totals, so it can run after every merge without counting anything twice.
void dayTotals(const ShiftRule& r, DayRow& row, const QDate& recordDay) {
    const double H = std::max(0.0, r.CW_HourNum), D = std::max(0.0, r.CW_DayNum);
    const double sumH = round2(row.WorkHourP[0] + row.WorkHourP[1] + row.WorkHourP[2]);
    const double sumD = round2(row.WorkdayP[0] + row.WorkdayP[1] + row.WorkdayP[2]);
    const int ot = storedOvertimeMinutes(r, row, recordDay);
    // The day's hours and days, on every shift and from the first pass on.
    row.WorkHour = clampHours(sumH, H);
    // Taken from the capped day hours, not from the sum of the rounded period days: 7.75 of 8
    // hours gives 0.97. A shift with no hours gives 0 and avoids the division.
    row.Workday = H > 0 ? clampHours(round2(row.WorkHour * D / H), D) : 0.0;
    if (r.CW_IsWork != 1) {
        row.IsWorkDay = D;
        // 7.75 hours worked of 8 leaves 0.25 h owed, which becomes 15 in NoWorkMinute at the end.
        row.NoWorkHour = round2(std::max(0.0, H - row.WorkHour));
        row.NoWorkNum = row.NoWorkHour > 0 ? 1 : 0;
        row.HolidayWorkNum = 0;
        row.OvertimeHour = round2(ot / 60.0);
        row.OvertimeNum = ot > 0 ? 1 : 0;
        row.IsHolidayDay = 0;
    } else {
        // Holiday work: the hours also go to the holiday columns, and the
        // day owes nothing, however many passes it sees.
        row.HolidayWorkHour = round2(clampHours(sumH, H) + round2(ot / 60.0));
        // The days are capped at D although the hours above may exceed H: 8 hours plus 90 overtime
        // minutes give 9.5 holiday hours but still 1 day when D is 1.
        row.HolidayWorkDay = clampHours(round2(sumD + (H > 0 ? ot / 60.0 * D / H : 0.0)), D);
        row.HolidayWorkNum = ot > 0 ? 1 : 0;
        row.OvertimeNum = 0;
        row.IsWorkDay = 0;
        row.IsHolidayDay = 1;
        row.NoWorkHour = 0;
        row.NoWorkNum = 0;
    }
    row.NoWorkMinute = shortMinutes(row.NoWorkHour);
}

}  // namespace

int findShift(const std::vector<ShiftRule>& rules, const QString& abbreviation) {
    for (std::size_t i = 0; i < rules.size(); ++i)
        if (rules[i].CW_Abbreviation == abbreviation) return static_cast<int>(i);
    return -1;
}

std::array<TimelinePeriod, 3> timeline(const ShiftRule& r) {
    std::array<TimelinePeriod, 3> out{};
    // Minutes at which the current period's calendar day begins. It moves on by a day after each
    // period that ends on the next day, and the later periods inherit the shift.
    int base = 0;
    for (int i = 0; i < 3; ++i) {
        const ShiftPeriod& p = r.p[i];
        TimelinePeriod& t = out[i];
        t.start = p.StartTimeInt + base;
        t.inFrom = p.InWindowFrom + base;
        t.inTo = p.InWindowTo + base;
        // A period from 22:00 to 06:00 with ISNextday 1 runs from 1320 to 360 + 1440 = 1800, so
        // end minus start is its true length, 480.
        const int endBase = base + (p.ISNextday == 1 ? kDay : 0);
        t.end = p.EndTimeint + endBase;
        t.outFrom = p.OutWindowFrom + endBase;
        t.outTo = p.OutWindowTo + endBase;
        t.inNextDay = base != 0;
        t.outNextDay = endBase != 0;
        // All three entries are filled even when the shift has fewer periods; callers must use
        // r.periods() to know which ones count.
        if (i < r.periods()) base = endBase;
    }
    return out;
}

// Keys sort in date order but their difference is no count of days: 20240301 - 20240229 is 72.
int dayKey(const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); }
QString dayText(const QDate& d) { return d.toString("yyyy-MM-dd"); }
// Steps through the calendar, since subtracting 1 from a key would break at the start of a month:
// 1 March 2024 gives 20240229.
int PreviousDay(const QDate& d) { return dayKey(d.addDays(-1)); }
int NextDay(const QDate& d) { return dayKey(d.addDays(1)); }

QString punchText(const QDate& d, int minuteOfDay, int second) {
    // Floor, not integer division, so a negative minute falls on the day before: -30 gives the
    // previous day at 23:30.
    const QDate day = d.addDays(static_cast<qint64>(std::floor(minuteOfDay / double(kDay))));
    // The remainder of a negative number is negative in C++, hence the added day: -30 becomes
    // 1410.
    const int m = ((minuteOfDay % kDay) + kDay) % kDay;
    return QString("%1 %2:%3:%4")
        .arg(dayText(day))
        .arg(m / 60, 2, 10, QChar('0'))
        .arg(m % 60, 2, 10, QChar('0'))
        .arg(second, 2, 10, QChar('0'));
}

double round2(double v) {
    const double s = v * 100.0;
    // The small nudge away from zero makes up for binary fractions that land just under a half:
    // 1.005 * 100 is slightly below 100.5 and would otherwise round down to 1.00.
    return std::round(s + (s >= 0 ? 1e-7 : -1e-7)) / 100.0;
}

bool positionOf(const QString& text, const QDate& recordDay, int* position) {
    QDate day;
    int second = 0;
    // Seconds are dropped, so a position is the minute the punch falls in. Against a record day of
    // the 10th, 00:30:45 on the 11th gives 1470 and 23:50 on the 9th gives -10.
    if (readStamp(text, &day, &second)) {
        *position = static_cast<int>(recordDay.daysTo(day)) * kDay + second / 60;
        return true;
    }
    // The slower path also takes surrounding blanks and slashes as date separators. `position` is
    // not touched when this fails as well.
    QString t = text.trimmed();
    t.replace('/', '-');
    const QDateTime dt = QDateTime::fromString(t, "yyyy-MM-dd hh:mm:ss");
    if (!dt.isValid()) return false;
    *position = static_cast<int>(recordDay.daysTo(dt.date())) * kDay + dt.time().hour() * 60 + dt.time().minute();
    return true;
}

bool isSignInCode(int code) {
    return code == 11 || code == 12 || code == 31 || code == 32 || code == 51 || code == 52;
}
bool isSignOutCode(int code) {
    return code == 21 || code == 22 || code == 41 || code == 42 || code == 61 || code == 62 || isOvertimeCode(code);
}
bool isOvertimeCode(int code) { return code == 211 || code == 411 || code == 611; }

int periodOfCode(int code) {
    // Brings 211, 411 and 611 down to 21, 41 and 61 so that the ranges below cover them. Overlap
    // codes and the refused code match no range and give 0.
    if (isOvertimeCode(code)) code /= 10;
    if (code >= 11 && code <= 22) return 1;
    if (code >= 31 && code <= 42) return 2;
    if (code >= 51 && code <= 62) return 3;
    return 0;
}

Classification signInAt(const ShiftRule& r, int period, int position) {
    const int i = period - 1;
    const int start = timeline(r)[i].start;
    Classification c;
    // The allowance decides whether a pass is late, but lateness is counted from the start itself:
    // start 480 with 10 allowed gives code 11 at 490, and code 12 with 11 minutes at 491.
    if (start + r.CW_AllowlateNum < position) {
        c.code = inBase(i) + 2;
        c.intNun = position - start;
    } else {
        c.code = inBase(i) + 1;
    }
    return c;
}

Classification signOutAt(const ShiftRule& r, int period, int position) {
    const int i = period - 1;
    const int end = timeline(r)[i].end;
    Classification c;
    // Mirrors the sign-in: end 1080 with 10 allowed is normal at 1070, and early by 11 minutes at
    // 1069.
    if (position < end - r.CW_LeaveEarly) {
        c.code = outBase(i) + 2;
        c.intNun = end - position;
    } else if (r.CW_ISOpen == 1 && period == r.periods() && position >= end + r.CW_OveTimeNum) {
        // Overtime codes are the normal sign-out code with a 1 appended, 21 to 211. The minutes
        // count from the end, so passing a threshold of 60 exactly gives 60.
        c.code = (outBase(i) + 1) * 10 + 1;
        c.overtimeMinute = position - end;
    } else {
        c.code = outBase(i) + 1;
    }
    return c;
}

Classification classifyWindows(const ShiftRule& r, int position, const QString& direction) {
    const auto tl = timeline(r);
    const int n = r.periods();
    bool in[3] = {false, false, false}, out[3] = {false, false, false};
    // Unused periods stay false, since their time line entries hold no real windows.
    for (int i = 0; i < n; ++i) {
        in[i] = inWindow(position, tl[i].inFrom, tl[i].inTo, tl[i].inNextDay);
        out[i] = inWindow(position, tl[i].outFrom, tl[i].outTo, tl[i].outNextDay);
    }
    Classification c;
    // The first window that holds the pass decides, the sign-in before the sign-out of the same
    // period. This result stands only if no overlap is found below.
    for (int i = 0; i < n && c.code == 0; ++i) {
        if (in[i]) c = signInAt(r, i + 1, position);
        else if (out[i]) c = signOutAt(r, i + 1, position);
    }
    // Overlaps are looked for between windows that follow each other in the day. When several
    // apply, the later assignment wins.
    int overlap = 0;
    if (in[0] && out[0]) overlap = 1111;
    if (n >= 2 && out[0] && in[1]) overlap = 1112;
    if (n >= 2 && in[1] && out[1]) overlap = 1113;
    if (n >= 3 && out[1] && in[2]) overlap = 1114;
    if (n >= 3 && in[2] && out[2]) overlap = 1115;
    // Leaves before the direction check and without minutes: the role is still open, and
    // resolveOverlap settles it from the stored row.
    if (overlap != 0) {
        Classification o;
        o.code = overlap;
        return o;
    }
    return checkDirection(r, c, direction);
}

Classification overtimeAfter(const ShiftRule& r, int position, const QString& direction) {
    Classification c;
    const int n = r.periods();
    const int end = timeline(r)[n - 1].end;
    // `end` may lie above 1440 on a night shift, and then no pass of the shift day's own date can
    // reach it. The strict comparison excludes zero minutes when the threshold is 0.
    if (r.CW_ISOpen == 1 && position >= 0 && position < kDay && position >= end + r.CW_OveTimeNum && position > end) {
        c.code = (outBase(n - 1) + 1) * 10 + 1;
        c.overtimeMinute = position - end;
    }
    return checkDirection(r, c, direction);
}

DayChoice chooseFixedDay(const ShiftRule* before, const ShiftRule* day, const ShiftRule* after, int minuteOfDay,
                         const QString& direction) {
    DayChoice d;
    auto tryAt = [&](const ShiftRule* r, int offset, int position) {
        // The first non-zero code ends the search. That includes a refusal by direction, so a pass
        // refused on one day is not offered to the next candidate.
        if (!r || d.c.code != 0) return;
        const Classification c = classifyWindows(*r, position, direction);
        if (c.code != 0) {
            d.dayOffset = offset;
            d.position = position;
            d.c = c;
        }
    };
    // One clock time is tried on three time lines: 00:20 is position 20 on the day, 1460 on the
    // day before and -1420 on the day after.
    tryAt(day, 0, minuteOfDay);
    tryAt(before, -1, minuteOfDay + kDay);
    tryAt(after, 1, minuteOfDay - kDay);
    if (day && d.c.code == 0) {
        const Classification c = overtimeAfter(*day, minuteOfDay, direction);
        if (c.code != 0) {
            d.dayOffset = 0;
            d.position = minuteOfDay;
            d.c = c;
        }
    }
    return d;
}

bool mergeFixed(const ShiftRule& r, DayRow& row, int code, int intNun, const Punch& pass, const QDate& recordDay,
                bool replaceSignOut) {
    // Codes without a period (0, refused, overlap) and periods the shift does not have are turned
    // away before the row is touched.
    const int period = periodOfCode(code);
    if (period == 0 || period > r.periods()) return false;
    const int i = period - 1;
    const ShiftPeriod& p = r.p[i];
    const bool signIn = isSignInCode(code);
    const bool late = code == inBase(i) + 2;
    const bool early = code == outBase(i) + 2;

    if (signIn) {
        const int sOK = row.UOK[i], sNum = row.UNum[i];
        const int keepNum = row.DelayNum, keepMin = row.DelayMinute;
        if (!late) {
            // Among on-time sign-ins the earliest stays. Texts are compared as strings, which
            // works because the fixed format sorts in time order.
            if (sOK == 1 && !row.UTime[i].isEmpty() && row.UTime[i] < pass.text) return false;
            // An on-time pass replaces a late one, so the lateness counted for the old punch is
            // taken back from the day.
            if (sOK == 2) {
                row.DelayNum -= 1;
                row.DelayMinute -= sNum;
            }
            row.UOK[i] = 1;
            row.UNum[i] = 0;
        } else {
            // A late pass cannot displace an on-time sign-in, nor, by the next test, a stored one
            // that was less late.
            if (sOK == 1) return false;
            if (sOK == 2 && 0 < sNum && sNum < intNun) return false;
            if (sOK == 2) {
                // The day was already counted as late once, so only the minutes move: 20 stored
                // and 12 now changes DelayMinute by -8.
                row.DelayMinute += intNun - sNum;
            } else {
                row.DelayNum += 1;
                row.DelayMinute += intNun;
            }
            row.UOK[i] = 2;
            row.UNum[i] = intNun;
            // Where no sign-in is needed the late punch is still stored, but as normal, and the
            // day's counters go back to what they were before this pass.
            if (p.IsInCard == 1) {
                row.UOK[i] = 1;
                row.UNum[i] = 0;
                row.DelayNum = keepNum;
                row.DelayMinute = keepMin;
            }
        }
        row.UTime[i] = pass.text;
    } else {
        const int sOK = row.DOK[i], sNum = row.DNum[i];
        const int keepNum = row.LeaveearlyNum, keepMin = row.LeaveearlyMinute;
        if (!early) {
            // Normal and overtime sign-outs alike: the latest one stays.
            if (!replaceSignOut && sOK == 1 && !row.DTime[i].isEmpty() && pass.text < row.DTime[i]) return false;
            if (sOK == 2) {
                row.LeaveearlyNum -= 1;
                row.LeaveearlyMinute -= sNum;
            }
            row.DOK[i] = 1;
            row.DNum[i] = 0;
        } else {
            // These two tests protect a better stored sign-out. The overlap resolution skips them
            // because it gives the stored punch another role in its next step.
            if (!replaceSignOut) {
                if (sOK == 1) return false;
                if (sOK == 2 && 0 < sNum && sNum < intNun) return false;
            }
            // The old early leave is taken out before the new one is added, so a replaced sign-out
            // is counted once: 30 stored and 12 now changes the minutes by -18 and the count by 0.
            if (sOK == 2) {
                row.LeaveearlyNum -= 1;
                row.LeaveearlyMinute -= sNum;
            }
            row.LeaveearlyNum += 1;
            row.LeaveearlyMinute += intNun;
            row.DOK[i] = 2;
            row.DNum[i] = intNun;
            if (p.IsOutCard == 1) {
                row.DOK[i] = 1;
                row.DNum[i] = 0;
                row.LeaveearlyNum = keepNum;
                row.LeaveearlyMinute = keepMin;
            }
        }
        row.DTime[i] = pass.text;
    }

    // Has to follow the updates above: the recount reads the punches, their states and the late
    // and early minutes from the row.
    recountFixedPeriod(r, row, i, recordDay);
    row.exists = true;
    return true;
}

void recountFixedPeriod(const ShiftRule& r, DayRow& row, int i, const QDate& recordDay) {
    const ShiftPeriod& p = r.p[i];
    // A period earns its hours once both its punches are in (or not needed).
    const bool complete =
        (p.IsInCard == 1 || !row.UTime[i].isEmpty()) && (p.IsOutCard == 1 || !row.DTime[i].isEmpty());
    // An incomplete period keeps the hours it has, while the totals are redone regardless. A lone
    // sign-in on a new row of an 8-hour working day therefore already shows 8 hours owed.
    if (complete) periodHours(r, row, i);
    dayTotals(r, row, recordDay);
}

// Leaves the row alone and returns the merges to make, which have to be applied in the order
// given. A code outside 1111..1115 gives an empty list.
std::vector<MergeStep> resolveOverlap(const ShiftRule& r, const DayRow& row, int overlapCode, const Punch& pass,
                                      const QDate& recordDay) {
    std::vector<MergeStep> steps;
    auto step = [&](const Classification& c, const Punch& punch, bool replace = false) {
        // Overtime minutes are not carried along; mergeFixed finds them again from the stored
        // sign-out when it redoes the totals.
        steps.push_back({c.code, c.intNun, punch, replace});
    };
    auto storedPunch = [&](const QString& text, Punch* out) {
        int pos = 0;
        // A stored text that cannot be read is treated below as if no punch were stored.
        if (!positionOf(text, recordDay, &pos)) return false;
        *out = {text, pos, storedSecondsOf(text)};
        return true;
    };
    if (overlapCode == 1111 || overlapCode == 1113 || overlapCode == 1115) {
        // 1111, 1113 and 1115 are the sign-in and sign-out windows of periods 1, 2 and 3
        // overlapping themselves.
        const int period = (overlapCode - 1111) / 2 + 1;
        const int i = period - 1;
        Punch stored;
        if (row.UOK[i] != 0 && storedPunch(row.UTime[i], &stored)) {
            if (pass.text < stored.text) {
                // The earlier punch signs in, the stored one becomes the sign-out.
                step(signInAt(r, period, pass.position), pass);
                step(signOutAt(r, period, stored.position), stored);
            } else {
                step(signOutAt(r, period, pass.position), pass);
            }
        } else {
            const auto tl = timeline(r);
            // With nothing stored, the time decides: start 480, end 1080 and 10 minutes allowed on
            // each side make a pass at 1075 a sign-out, while one at 1000 is a sign-in 520 minutes
            // late.
            const bool late = tl[i].start + r.CW_AllowlateNum < pass.position;
            if (late && pass.position >= tl[i].end - r.CW_LeaveEarly)
                step(signOutAt(r, period, pass.position), pass);
            else
                step(signInAt(r, period, pass.position), pass);
        }
    } else if (overlapCode == 1112 || overlapCode == 1114) {
        // Period j's sign-out window meets the sign-in window of k, the period after it. Both are
        // 1-based, hence the j - 1 in the row's arrays.
        const int j = overlapCode == 1112 ? 1 : 2, k = j + 1;
        Punch out;
        if (row.DOK[j - 1] != 0 && storedPunch(row.DTime[j - 1], &out)) {
            // The swap needs `replace`: mergeFixed would otherwise ignore a pass earlier than a
            // normal sign-out already stored for period j.
            if (pass.text <= out.text) {
                // The earlier punch closes period j; the stored one opens period k.
                step(signOutAt(r, j, pass.position), pass, true);
                step(signInAt(r, k, out.position), out);
            } else {
                step(signInAt(r, k, pass.position), pass);
            }
        } else {
            // The first punch in the shared window closes period j; a later one then finds it
            // stored and opens period k.
            step(signOutAt(r, j, pass.position), pass);
        }
    }
    return steps;
}

int flexibleLongestSpan(const ShiftRule& r) {
    // 8 hours of work and 1 of rest give 540 minutes.
    return static_cast<int>(std::lround((r.CW_WorkNun + r.CW_RestNum) * 60.0));
}

SpanHours flexibleSpanHours(const ShiftRule& r, int s) {
    const double H = std::max(0.0, r.CW_HourNum), R = std::max(0.0, r.CW_RestNum), D = std::max(0.0, r.CW_DayNum);
    SpanHours out;
    if (s <= 0) return out;
    // A span beyond the longest one earns the full day's hours and no more.
    if (flexibleLongestSpan(r) < s) {
        out.hour = H;
        out.day = D;
        return out;
    }
    double X = s / 60.0;
    // With 8 hours and 1 of rest: 270 minutes stay at 4 h, 300 minutes also give 4 h, and 360 give
    // 5 h. Without the plateau the hours would drop when the rest starts to be deducted.
    if (X >= H / 2) {
        // Up to half the hours no rest is taken; the rest is deducted once
        // the span covers it, and in between the half stays.
        if (X >= H / 2 + R) X = (s - std::lround(R * 60.0)) / 60.0;
        else X = H / 2;
    }
    out.hour = clampHours(round2(X), H);
    out.day = H > 0 ? clampHours(round2(X * D / H), D) : 0.0;
    return out;
}

bool mergeFlexible(const ShiftRule& r, DayRow& row, const Punch& pass) {
    struct P {
        QString text;
        int pos;
    };
    // The day is worked out afresh from the stored punches plus this one, which is why the order
    // of arrival does not matter. In flexible rows UNum and DNum hold positions, not late or early
    // minutes.
    std::vector<P> punches;
    if (!row.UTime[0].isEmpty()) punches.push_back({row.UTime[0], row.UNum[0]});
    if (!row.DTime[0].isEmpty()) punches.push_back({row.DTime[0], row.DNum[0]});
    if (!row.LastPunch.isEmpty()) punches.push_back({row.LastPunch, row.LastPunchPosition});
    for (const P& q : punches)
        if (q.text == pass.text) return false;
    punches.push_back({pass.text, pass.position});
    const auto byText = [](const P& a, const P& b) { return a.text < b.text; };
    const P first = *std::min_element(punches.begin(), punches.end(), byText);
    const P last = *std::max_element(punches.begin(), punches.end(), byText);
    // The day depends on its earliest and latest punch only: a latest one
    // within 10 minutes of the earliest is no sign-out, but is kept aside
    // for a pass that comes later and lies earlier.
    const bool hasOut = last.pos - first.pos > 10;
    const QString aside = !hasOut && last.text != first.text ? last.text : QString();
    // A pass between the stored first and last punch, such as 12:00 between 08:00 and 18:00,
    // leaves all three values as they are and needs no write.
    if (row.exists && row.UTime[0] == first.text && row.DTime[0] == (hasOut ? last.text : QString()) &&
        row.LastPunch == aside)
        return false;
    row.UTime[0] = first.text;
    row.UNum[0] = first.pos;
    row.DTime[0] = hasOut ? last.text : QString();
    row.DNum[0] = hasOut ? last.pos : 0;
    row.LastPunch = aside;
    row.LastPunchPosition = aside.isEmpty() ? 0 : last.pos;
    if (hasOut) {
        const SpanHours h = flexibleSpanHours(r, last.pos - first.pos);
        row.WorkHour = h.hour;
        row.Workday = h.day;
    } else {
        row.WorkHour = r.p[0].HourNum;
        row.Workday = r.p[0].DayNum;
    }
    const double H = std::max(0.0, r.CW_HourNum), D = std::max(0.0, r.CW_DayNum);
    row.IsWorkDay = D;
    row.NoWorkHour = round2(std::max(0.0, H - row.WorkHour));
    row.NoWorkNum = row.NoWorkHour > 0 ? 1 : 0;
    // Runs after the working-day values and overrides them: on holiday work nothing is owed.
    // NoWorkMinute is set afterwards so that it follows the final hours.
    if (r.CW_IsWork == 1) {
        row.HolidayWorkDay = std::min(row.Workday, D);
        row.HolidayWorkHour = std::min(row.WorkHour, H);
        row.IsWorkDay = 0;
        row.NoWorkHour = 0;
        row.NoWorkNum = 0;
        row.IsHolidayDay = 1;
    }
    row.NoWorkMinute = shortMinutes(row.NoWorkHour);
    row.exists = true;
    return true;
}

bool belongsToFlexibleDayBefore(const ShiftRule& r, const DayRow& before, int minuteOfDay) {
    if (!before.exists || before.UTime[0].isEmpty()) return false;
    const int u = before.UNum[0];
    const int c = flexibleLongestSpan(r);
    // The second test puts the pass on the day before's time line. With a sign-in at 1200 and a
    // longest span of 540, a pass at 05:00 is exactly 540 minutes on and belongs; 05:01 does not.
    return u + c > kDay && minuteOfDay + kDay - u <= c;
}

AccumulatedDay accumulateDay(const std::vector<DayPass>& passes) {
    AccumulatedDay d;
    qint64 inSeconds = 0;
    // Passes alternate between sign-in and sign-out by their place in the list, so the input must
    // be in time order. An odd last pass stays a sign-in without hours.
    for (std::size_t k = 0; k < passes.size(); ++k) {
        const DayPass& p = passes[k];
        const int pair = static_cast<int>(k / 2) + 1;
        const bool signIn = k % 2 == 0;
        const QString clock = p.snaptime.mid(11, 8);
        if (pair <= 3) {
            if (signIn) {
                d.UTime[pair - 1] = p.snaptime;
            } else {
                d.DTime[pair - 1] = p.snaptime;
                d.hours[pair - 1] = round2((p.seconds - inSeconds) / 3600.0);
            }
        } else {
            QString& list = signIn ? d.UTime[2] : d.DTime[2];
            // Pairs from the fourth on share the third slot as clock times joined by commas, cut
            // at 50 characters. `signs` still receives every pass.
            list = (list + "," + clock).left(50);
            if (!signIn) d.hours[2] = round2(d.hours[2] + round2((p.seconds - inSeconds) / 3600.0));
        }
        if (signIn) inSeconds = p.seconds;
        d.signs.push_back({signIn ? QStringLiteral("签到") : QStringLiteral("签退"), pair,
                           pair <= 3 ? p.snaptime : clock, p.seconds});
    }
    d.total = round2(d.hours[0] + d.hours[1] + d.hours[2]);
    // Any positive total counts as one whole day, however short.
    d.day = d.total > 0 ? 1.0 : 0.0;
    return d;
}

DepartmentAverages departmentAverages(const DepartmentCounts& c, bool holiday) {
    DepartmentAverages a;
    int n = c.expected;
    // The head count is raised to those present when fewer, or none, were expected: 0 expected and
    // 3 present gives 3.
    if (n < 1 || n < c.present) n = c.present;
    if (holiday) n = 0;
    a.perNum = n;
    // With 10 expected, 8 present and 60 hours the average is 6; on a holiday it is taken over
    // those present, 7.5, and perNum is 0. With nobody to divide by, the averages stay 0.
    if (!holiday && n >= 1) {
        a.averageDay = round2(c.sumWorkday / n);
        a.averageHour = round2(c.sumWorkHour / n);
    } else if (holiday && c.present >= 1) {
        a.averageDay = round2(c.sumWorkday / c.present);
        a.averageHour = round2(c.sumWorkHour / c.present);
    }
    return a;
}

}  // namespace attendance
