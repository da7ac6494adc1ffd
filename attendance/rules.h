// Attendance rules as pure functions: shift rules, day keys, the pass
// classifier of fixed shifts, the merge of one pass into a day row, the
// overlap resolution, flexible spans, accumulated pairs and department sums.
// No database, no clock, no log: every input is a parameter.
#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace attendance {

// ---------------------------------------------------------------------------
// Shift rules

// One working period of a shift. Minutes are minutes since midnight as the
// shift row stores them; the window bounds are start/end minus "before" and
// plus "after", never wrapped (a bound may be negative or exceed 1440).
struct ShiftPeriod {
    QString StartTime, EndTime;  // "hh:nn:ss"
    int StartTimeInt = 0;
    int InWindowFrom = 0, InWindowTo = 0;
    int EndTimeint = 0;
    int OutWindowFrom = 0, OutWindowTo = 0;
    int ISNextday = 0;           // 1: the period ends on the next calendar day
    double HourNum = 0, DayNum = 0;  // single-punch credit (flexible shifts)
    int IsInCard = 0, IsOutCard = 0; // 1: no sign-in / sign-out needed
};

// TFC_CheckWork: one row of FC_CheckWork as the engine uses it.
struct ShiftRule {
    QString CW_Name, CW_Abbreviation;
    int CW_Mode = 1;  // 1 fixed; anything else flexible
    int CW_Num = 0;   // periods minus one
    double CW_WorkNun = 0, CW_RestNum = 0;
    std::array<ShiftPeriod, 3> p{};
    int CW_AllowlateNum = 0, CW_LeaveEarly = 0, CW_Absenteeism = 0;
    double CW_HourNum = 8.0, CW_DayNum = 1.0;
    int CW_OveTimeNum = 60, CW_ISOpen = 0, CW_ISDirection = 0, CW_Rule = 0;
    double CW_CountHour = 0, CW_CountDay = 0;
    int CW_IsWork = 0;

    int periods() const { return CW_Num <= 0 ? 1 : CW_Num >= 2 ? 3 : 2; }
    bool fixed() const { return CW_Mode == 1; }
};

// Index of the first rule with that abbreviation (exact, case-sensitive), or -1.
int findShift(const std::vector<ShiftRule>& rules, const QString& abbreviation);

// A period laid on the shift day's time line: minutes from 00:00 of the day
// the shift starts, so a period after midnight lies above 1440 and a window
// opening the evening before lies below 0.
struct TimelinePeriod {
    int start = 0, end = 0;
    int inFrom = 0, inTo = 0, outFrom = 0, outTo = 0;
    // The window lies on the next day because this period or an earlier one
    // ends there (ISNextday): its bounds hold on both sides of midnight.
    bool inNextDay = false, outNextDay = false;
};
std::array<TimelinePeriod, 3> timeline(const ShiftRule& r);

// ---------------------------------------------------------------------------
// Day keys and values

int dayKey(const QDate& d);                // yyyymmdd
QString dayText(const QDate& d);           // "yyyy-mm-dd"
int PreviousDay(const QDate& d);
int NextDay(const QDate& d);
QString punchText(const QDate& d, int minuteOfDay, int second = 0);
// Two decimals, half away from zero: 0.125 -> 0.13, 7.666.. -> 7.67.
double round2(double v);

// A punch as the merge sees it: its text "yyyy-mm-dd hh:nn:ss" (texts of one
// person compare in time order) and its minute on the record day's time line.
struct Punch {
    QString text;
    int position = 0;
    qint64 seconds = 0;  // stored seconds (local time minus 28800)
};
// Minute of a stored punch text on the time line of `recordDay`; false when
// the text is not a date-time.
bool positionOf(const QString& text, const QDate& recordDay, int* position);

// ---------------------------------------------------------------------------
// Classification of a fixed-shift pass

// Codes of the classifier: 11/12 21/22/211 31/32 41/42/411 51/52 61/62/611,
// the overlap codes 1111..1115, 0 for no window, -2 refused by direction.
inline constexpr int kRefused = -2;

struct Classification {
    int code = 0;
    int intNun = 0;          // minutes late (sign-in) or early (sign-out)
    int overtimeMinute = 0;  // overtime sign-out: minutes after the last end
    bool refusedSignOut = false;  // code -2: an entrance terminal's sign-out
};

bool isSignInCode(int code);
bool isSignOutCode(int code);
bool isOvertimeCode(int code);
int periodOfCode(int code);  // 1..3, 0 for others

// The role of a pass at `position` of the shift day, by its windows alone.
// Main windows in the order in1, out1, in2, out2, in3, out3; an overlap of
// two windows gives its overlap code; then the direction check ("入口" may
// not sign out, "出口" may not sign in) unless the shift ignores direction.
// A window holds both its bounds, except a bound that its own minutes before
// or after carry past a midnight, for a pass from the far side of that
// midnight (position >= 1440 or < 0): that bound is outside. Windows laid on
// the next day by ISNextday keep both bounds.
Classification classifyWindows(const ShiftRule& r, int position, const QString& direction);
// Overtime after the last window, for a pass on the shift day's own date
// (0 <= position < 1440): 211/411/611 or 0. Direction checked as above.
Classification overtimeAfter(const ShiftRule& r, int position, const QString& direction);
// Sign-in and sign-out codes of period i (1..3) for a pass at `position`,
// with lateness, earliness and overtime from the pass's own time.
Classification signInAt(const ShiftRule& r, int period, int position);
Classification signOutAt(const ShiftRule& r, int period, int position);

// Which shift day a pass belongs to. The rules of the day before, the day
// and the day after are given (null: no fixed shift that day). Tried in
// order: the day's windows, the day before's (a pass after midnight), the
// day after's (a window opening before midnight), then overtime after the
// day's last window.
struct DayChoice {
    int dayOffset = 0;  // -1 the day before, 0 the day, +1 the day after
    int position = 0;   // minute on the chosen day's time line
    Classification c;   // code 0: no shift day takes the pass
};
DayChoice chooseFixedDay(const ShiftRule* before, const ShiftRule* day, const ShiftRule* after, int minuteOfDay,
                         const QString& direction);

// ---------------------------------------------------------------------------
// Day rows

// The values of one FC_WorkRecord row that the engine computes.
struct DayRow {
    bool exists = false;
    std::array<QString, 3> UTime, DTime;
    std::array<int, 3> UOK{}, UNum{}, DOK{}, DNum{};
    std::array<double, 3> WorkHourP{}, WorkdayP{};
    double WorkHour = 0, Workday = 0, IsWorkDay = 0;
    int OvertimeNum = 0;
    double OvertimeHour = 0;
    int DelayNum = 0, DelayMinute = 0, LeaveearlyNum = 0, LeaveearlyMinute = 0;
    int NoWorkNum = 0, NoWorkMinute = 0;
    double NoWorkHour = 0, HolidayWorkDay = 0, HolidayWorkHour = 0;
    int HolidayWorkNum = 0, IsHolidayDay = 0;
    // Flexible shifts: the latest punch while it lies within 10 minutes of
    // the sign-in (so not shown as the sign-out), empty otherwise; its
    // minute on the record day's time line.
    QString LastPunch;
    int LastPunchPosition = 0;
};

// Merges one classified pass (codes 11..611) of period code/10 into the day
// row of `recordDay`. False when the rules ignore the pass (nothing is to
// be written, not even its detail row). `replaceSignOut`: the pass takes
// the period's sign-out even when it is earlier than the stored one (the
// overlap resolution moves that punch elsewhere).
bool mergeFixed(const ShiftRule& r, DayRow& row, int code, int intNun, const Punch& pass, const QDate& recordDay,
                bool replaceSignOut = false);
// The hours of period i (0..2) of a fixed-shift row once both its punches
// are in (or not needed), then the day's totals and absence, from the
// row's punches and minutes as they stand: the rule of every merge.
void recountFixedPeriod(const ShiftRule& r, DayRow& row, int i, const QDate& recordDay);

// One step of the overlap resolution: merge `punch` with `code`.
struct MergeStep {
    int code = 0;
    int intNun = 0;
    Punch punch;
    bool replaceSignOut = false;
};
// Resolves an overlap code (1111..1115) against the stored row: which
// punches take which role. Roles follow time order (the earlier punch of a
// pair signs in, the later one signs out); lateness and earliness always
// come from each punch's own time.
std::vector<MergeStep> resolveOverlap(const ShiftRule& r, const DayRow& row, int overlapCode, const Punch& pass,
                                      const QDate& recordDay);

// Flexible shifts: hours and days for a span of minutes.
struct SpanHours {
    double hour = 0, day = 0;
};
SpanHours flexibleSpanHours(const ShiftRule& r, int spanMinutes);
// Longest span that still counts as a normal day, minutes.
int flexibleLongestSpan(const ShiftRule& r);
// Merges one pass of a flexible shift: the earliest punch is the sign-in,
// the latest the sign-out once it lies more than 10 minutes after it (until
// then it is kept in LastPunch and the day earns the single-punch credit),
// whatever the order of the passes. False when the pass changes nothing.
bool mergeFlexible(const ShiftRule& r, DayRow& row, const Punch& pass);
// True when a pass at `minuteOfDay` belongs to the flexible row of the day
// before: its sign-in leaves the longest span running past midnight and the
// pass lies within that span.
bool belongsToFlexibleDayBefore(const ShiftRule& r, const DayRow& before, int minuteOfDay);

// Accumulated hours: all passes of a day paired in time order.
struct DayPass {
    QString snaptime;  // "yyyy-mm-dd hh:nn:ss"
    qint64 seconds = 0;
};
struct AccumulatedSign {
    QString type;      // "签到" / "签退"
    int pair = 0;      // 1..
    QString datetime;  // the snapshot time; pairs from 4 on: "hh:nn:ss"
    qint64 seconds = 0;
};
struct AccumulatedDay {
    std::array<QString, 3> UTime, DTime;
    std::array<double, 3> hours{};
    double total = 0, day = 0;
    std::vector<AccumulatedSign> signs;
};
AccumulatedDay accumulateDay(const std::vector<DayPass>& passesInTimeOrder);

// Department day: expected head count and averages from the member sums.
struct DepartmentCounts {
    int expected = 0;  // N
    int present = 0;   // P
    double sumWorkday = 0, sumWorkHour = 0;
};
struct DepartmentAverages {
    int perNum = 0;
    double averageDay = 0, averageHour = 0;
};
DepartmentAverages departmentAverages(const DepartmentCounts& c, bool holiday);

}  // namespace attendance
