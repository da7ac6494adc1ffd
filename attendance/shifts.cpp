// Shifts: GBK byte rules, the form checks and the FC_CheckWork statements
// of the shift page, with the carrying of a changed abbreviation.
#include "attendance/shifts.h"

#include <iconv.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <cerrno>
#include <cmath>

#include "attendance/attendance.h"
#include "attendance/rules.h"
#include "attendance/schedule.h"
#include "attendance/store.h"
#include "attendance/sql_internal.h"
#include "db/connection.h"
#include "attendance/reports/report_frame.h"

namespace attendance {

namespace {

// One character in GBK; empty when GBK has no code for it.
QByteArray gbkOfChar(iconv_t cd, const QByteArray& utf8) {
    char out[8];
    char* in = const_cast<char*>(utf8.constData());
    // The output buffer holds 8 bytes, ample for one character, as GBK uses at most two.
    std::size_t inLeft = utf8.size(), outLeft = sizeof out;
    char* o = out;
    // With null buffers iconv returns to its initial state, so a character that failed before does
    // not affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1)) return {};
    return QByteArray(out, static_cast<int>(o - out));
}

// GBK bytes per character of the text (surrogate pairs stay whole).
std::vector<QByteArray> gbkChars(const QString& text) {
    std::vector<QByteArray> out;
    iconv_t cd = iconv_open("GBK", "UTF-8");
    for (int i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character in two QChars and must be converted whole. The length
        // test keeps a high surrogate at the end of the text from reading past it.
        int len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, len);
        i += len - 1;
        QByteArray b;
        if (cd != reinterpret_cast<iconv_t>(-1)) b = gbkOfChar(cd, ch.toUtf8());
        // One element is added per character even when GBK has no code for it, so positions in the
        // result match characters in the text. gbkTruncate relies on this.
        out.push_back(b.isEmpty() ? QByteArray("??") : b);
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    return out;
}

// Each row holds the edit number, whether the value must be whole, minimum, maximum, message and
// reset text. A maximum of -1 means no upper limit: edit 5 takes any whole number from 1 up. Rows
// are found by edit number, so their order does not matter, but each number may appear once.
const FieldRule kFields[] = {
    {1, true, 0, 100, {"允许迟到时间只能为[0~100]的整数", "Late tolerance must be a whole number from 0 to 100"}, "5"},
    {2, true, 0, 100, {"允许早退时间只能为[0~100]的整数", "Early tolerance must be a whole number from 0 to 100"}, "5"},
    {4, false, 0, 24, {"出勤时间只能为[0~24]", "Attendance time must be from 0 to 24"}, "8.0"},
    {3, false, 0, 5, {"出勤时间只能为[0~5]", "Attendance time must be from 0 to 5"}, "1.0"},
    {5, true, 1, -1, {"加班时间为大于0的整数", "Overtime minutes must be a whole number above 0"}, "60"},
    {11, true, 0, -1, {"上班前有效时间为大于0的整数", "Minutes before start must be a whole number"}, "60"},
    {15, true, 0, -1, {"上班前有效时间为大于0的整数", "Minutes before start must be a whole number"}, "60"},
    {7, true, 0, -1, {"上班前有效时间为大于0的整数", "Minutes before start must be a whole number"}, "60"},
    {12, true, 0, -1, {"上班后有效时间为大于0的整数", "Minutes after start must be a whole number"}, "60"},
    {16, true, 0, -1, {"上班后有效时间为大于0的整数", "Minutes after start must be a whole number"}, "60"},
    {8, true, 0, -1, {"上班后有效时间为大于0的整数", "Minutes after start must be a whole number"}, "60"},
    {13, true, 0, -1, {"下班前有效时间为大于0的整数", "Minutes before end must be a whole number"}, "60"},
    {17, true, 0, -1, {"下班前有效时间为大于0的整数", "Minutes before end must be a whole number"}, "60"},
    {9, true, 0, -1, {"下班前有效时间为大于0的整数", "Minutes before end must be a whole number"}, "60"},
    {14, true, 0, -1, {"下班后有效时间为大于0的整数", "Minutes after end must be a whole number"}, "60"},
    {18, true, 0, -1, {"下班后有效时间为大于0的整数", "Minutes after end must be a whole number"}, "60"},
    {10, true, 0, -1, {"下班后有效时间为大于0的整数", "Minutes after end must be a whole number"}, "60"},
    {22, false, 0, 24, {"出勤时间只能为[0~24]", "Attendance time must be from 0 to 24"}, "4.0"},
    {23, false, 0, 24, {"出勤时间只能为[0~24]", "Attendance time must be from 0 to 24"}, "4.0"},
    {25, false, 0, 24, {"出勤时间只能为[0~24]", "Attendance time must be from 0 to 24"}, "4.0"},
    {21, false, 0, 5, {"出勤时间只能为[0~5]", "Attendance time must be from 0 to 5"}, "1.0"},
    {24, false, 0, 5, {"出勤时间只能为[0~5]", "Attendance time must be from 0 to 5"}, "1.0"},
    {26, false, 0, 5, {"出勤时间只能为[0~5]", "Attendance time must be from 0 to 5"}, "1.0"},
    {19, false, 0, 24, {"出勤时间只能为[0~24]", "Attendance time must be from 0 to 24"}, "8.0"},
    {27, false, 0, 6, {"出勤时间只能为[0~6]", "Attendance time must be from 0 to 6"}, "2.0"},
    {32, false, 0, 24, {"出勤时间只能为[0~24]", "Attendance time must be from 0 to 24"}, "4.0"},
    {33, false, 0, 5, {"出勤时间只能为[0~5]", "Attendance time must be from 0 to 5"}, "1.0"},
};

constexpr Text kRequired{"红色字体为必填项", "Fields in red are required"};
constexpr Text kOver24{"上班时间超过24小时，请重新设定时间", "The working time exceeds 24 hours, please set it again"};
constexpr Text kStartAfterEnd{"上班时间不能晚于下班时间", "The start time cannot be later than the end time"};
constexpr Text kP2BeforeP1{"班段二上班时间不能早于班段一下班时间",
                           "Period 2 cannot start before period 1 ends"};
constexpr Text kP3BeforeP2{"班段三上班时间不能早于班段二下班时间",
                           "Period 3 cannot start before period 2 ends"};
constexpr Text kTwoNextDays{"上班时间不能超过两个时间段都跨到次日",
                            "Two periods cannot both end on the next day"};
constexpr Text kZeroHours{"记出勤小时数不能为0", "Hours counted for a day cannot be 0"};
constexpr Text kBadAbbreviation{"班次简称不能包含分号或空格", "The abbreviation cannot hold a semicolon or a blank"};
constexpr Text kNameInUse{"【班次名称】已经存在，请重新确定班次名称",
                          "[Shift name] already exists, please choose another name"};
constexpr Text kAbbrInUseAdd{"【班次简称】已经存在，可以在班次简称后\r加数字或是字母区分",
                             "[Abbreviation] already exists, add a digit or a letter\rto tell it apart"};
constexpr Text kAbbrInUseUpdate{"【班次简称】已经存在，可以在简称后面加数字或是字母区分",
                                "[Abbreviation] already exists, add a digit or a letter to tell it apart"};
constexpr Text kAddFailed{"【班次名称】存储失败：\r", "[Shift name] could not be stored:\r"};
constexpr Text kUpdateFailed{"班次信息修改异常：\r", "The shift could not be changed:\r"};

// Compares clock times alone; the flag supplies the day. 20:00 to 08:00 on the next day is 12
// hours and passes, while 08:00 to 18:00 on the next day would be 34 hours and gives kOver24.
// Equal times pass in both cases. An empty Text means no objection.
Text periodTimes(const PeriodForm& p) {
    if (p.nextDay ? p.end > p.start : p.end < p.start) return p.nextDay ? kOver24 : kStartAfterEnd;
    return {};
}

// A typed number; throws with the field's text when it does not read.
double number(const QString& text, const char* what) {
    // Blank text does not convert and so throws too. `what` names the column in the message, which
    // formColumns catches and hands on as the detail of a failed save.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok) throw std::runtime_error(std::string("'") + text.toStdString() + "' is not a number (" + what + ")");
    return v;
}
int integer(const QString& text, const char* what) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) throw std::runtime_error(std::string("'") + text.toStdString() + "' is not a whole number (" + what + ")");
    return v;
}

using Columns = std::vector<std::pair<QString, QVariant>>;

// The columns written on add and update alike; numbers with decimals are
// kept to two decimals on both.
Columns shiftColumns(const ShiftForm& f) {
    // Turns the form into name and value pairs shared by insert and update, so both write the same
    // columns. Throws when a number does not read; callers go through formColumns.
    Columns c;
    const bool fixed = f.fixedMode;
    c.push_back({"CW_Name", f.name});
    c.push_back({"CW_Abbreviation", f.abbreviation});
    c.push_back({"CW_IsEnableStr", f.enabled ? QStringLiteral("启用") : QStringLiteral("停用")});
    c.push_back({"CW_IsEnable", f.enabled ? 1 : 0});
    c.push_back({"CW_ModeStr", fixed ? QStringLiteral("固定时间") : QStringLiteral("弹性时间")});
    c.push_back({"CW_Mode", fixed ? 1 : 2});
    // A zero-based index: 0 stands for one period, 2 for three. Flexible mode stores 0, and
    // loadShiftForm then reads the first period's columns alone.
    c.push_back({"CW_Num", fixed ? f.periodIndex : 0});
    // Fixed mode stores 0 without reading the text, so whatever the hidden field holds cannot fail
    // the save.
    c.push_back({"CW_WorkNun", fixed ? 0.0 : round2(number(f.workHours, "CW_WorkNun"))});
    c.push_back({"CW_RestNum", fixed ? 0.0 : round2(number(f.restHours, "CW_RestNum"))});
    // 0 belongs to fixed mode. loadShiftForm maps 1 and 2 back to the option and leaves the form's
    // setting alone for other values.
    c.push_back({"CW_Worktype", fixed ? 0 : (f.anyTimeFlexible ? 1 : 2)});
    for (int k = 0; k < 3; ++k) {
        const PeriodForm& p = f.p[k];
        const QString n = QString::number(k + 1);
        // Periods that do not apply are still written, with empty times and zeros, so an update
        // from three periods to one leaves no old times behind.
        const bool used = fixed && k < f.periods();
        c.push_back({"CW_StartTime" + n, used ? p.start.toString("hh:mm:ss") : QString("")});
        c.push_back({"CW_EndTime" + n, used ? p.end.toString("hh:mm:ss") : QString("")});
        // Minutes since midnight: 08:30 gives 510. An end on the next day is not raised by 1440,
        // so 20:00 to 08:00 is stored as 1200 and 480 with the next-day flag set.
        c.push_back({"CW_StartTimeInt" + n, used ? p.start.hour() * 60 + p.start.minute() : 0});
        c.push_back({"CW_EndTimeint" + n, used ? p.end.hour() * 60 + p.end.minute() : 0});
        c.push_back({"CW_ISNextday" + n, used && p.nextDay ? 1 : 0});
        // These four texts are converted for each of the three periods, used or not, so unused
        // periods must hold whole numbers as well. newShiftForm fills them with "60".
        c.push_back({"CW_StartBeFore" + n, integer(p.startBefore, "CW_StartBeFore")});
        c.push_back({"CW_StartAfter" + n, integer(p.startAfter, "CW_StartAfter")});
        c.push_back({"CW_EndBefore" + n, integer(p.endBefore, "CW_EndBefore")});
        c.push_back({"CW_EndAfter" + n, integer(p.endAfter, "CW_EndAfter")});
        // The first period's overtime, hour and day columns serve both modes: the period's own
        // values in fixed mode, the flexible ones otherwise. loadShiftForm reads them back into
        // the flexible fields for a flexible shift.
        if (k == 0) {
            c.push_back({"CW_ISOveTime1", (fixed ? p.overtime : f.flexOvertime) ? 1 : 0});
            c.push_back({"CW_HourNum1", round2(number(fixed ? p.hourNum : f.flexHourNum, "CW_HourNum1"))});
            c.push_back({"CW_DayNum1", round2(number(fixed ? p.dayNum : f.flexDayNum, "CW_DayNum1"))});
        } else {
            c.push_back({"CW_ISOveTime" + n, used && p.overtime ? 1 : 0});
            c.push_back({"CW_HourNum" + n, number(p.hourNum, "CW_HourNum")});
            c.push_back({"CW_DayNum" + n, number(p.dayNum, "CW_DayNum")});
        }
        c.push_back({"CW_IsInCard" + n, p.noSignIn ? 1 : 0});
        c.push_back({"CW_IsOutCard" + n, p.noSignOut ? 1 : 0});
    }
    c.push_back({"CW_AllowlateNum", integer(f.allowLate, "CW_AllowlateNum")});
    c.push_back({"CW_LeaveEarly", integer(f.leaveEarly, "CW_LeaveEarly")});
    c.push_back({"CW_HourNum", number(f.hourNum, "CW_HourNum")});
    c.push_back({"CW_DayNum", number(f.dayNum, "CW_DayNum")});
    // JudgeEffectiveness demands this field only while sign-out overtime is on, so a blank can get
    // here; it is stored as 60.
    c.push_back({"CW_OveTimeNum", f.overtimeMinutes.trimmed().isEmpty() ? 60 : integer(f.overtimeMinutes, "CW_OveTimeNum")});
    c.push_back({"CW_ISOpen", f.signOutOvertime ? 1 : 0});
    c.push_back({"CW_ISDirection", f.ignoreDirection ? 1 : 0});
    // Anything other than 1 or 2 becomes 3, the same fallback loadShiftForm uses.
    c.push_back({"CW_Rule", f.rule == 1 || f.rule == 2 ? f.rule : 3});
    // One period without overtime is enough to make CW_IsWork 0.
    bool allOvertime = true;
    for (int k = 0; k < f.periods(); ++k) allOvertime = allOvertime && f.p[k].overtime;
    c.push_back({"CW_IsWork", allOvertime ? 1 : 0});
    return c;
}

// Rows with this value in the column, optionally not of `exceptName`.
int countShifts(db::Connection& c, const char* column, const QString& value, const QString* exceptName,
                QString* error) {
    // `column` goes into the SQL text as it is, so it must be a literal from this code; the values
    // are bound. Returns -1 on failure, which callers must test before reading the count.
    QSqlQuery q(c.database());
    QString sql = QString("SELECT COUNT(*) FROM FC_CheckWork WHERE %1 = ?").arg(column);
    QVariantList v{value};
    if (exceptName) {
        sql += " AND CW_Name <> ?";
        v << *exceptName;
    }
    if (!run(q, sql, v, error)) return -1;
    return q.next() ? q.value(0).toInt() : 0;
}

}  // namespace

QByteArray gbkBytes(const QString& text) {
    QByteArray out;
    for (const QByteArray& b : gbkChars(text)) out += b;
    return out;
}

// "A早" has length 3: one byte for the letter, two for the Chinese character.
int gbkLength(const QString& text) { return static_cast<int>(gbkBytes(text).size()); }

// Cuts between characters so that no two-byte code is split: "早班" with a limit of 3 gives "早",
// since the second character would need byte 4. The original QString is cut, so a character
// unknown to GBK stays itself in the result.
QString gbkTruncate(const QString& text, int maxBytes) {
    int bytes = 0, chars = 0;
    for (const QByteArray& b : gbkChars(text)) {
        if (bytes + b.size() > maxBytes) break;
        bytes += static_cast<int>(b.size());
        ++chars;
    }
    // chars counts characters, which may be surrogate pairs.
    int i = 0;
    // Translates the number of characters into QChar units, stepping over surrogate pairs just as
    // gbkChars grouped them.
    for (int n = 0; n < chars && i < text.size(); ++n) i += text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    return text.left(i);
}

// Takes the first two GBK bytes of the name, or three when a single-byte character is followed by
// a two-byte one, which a cut at two would split. "早班" gives "早", "Day" gives "Da" and "A早班" gives
// "A早".
QString abbreviationFromName(const QString& name, const QString& current) {
    const std::vector<QByteArray> chars = gbkChars(name);
    QByteArray all;
    for (const QByteArray& b : chars) all += b;
    // With fewer than two bytes both values are 0, so the three-byte case is not taken and a
    // one-letter name becomes its own abbreviation.
    const unsigned char b0 = all.size() >= 2 ? static_cast<unsigned char>(all[0]) : 0;
    const unsigned char b1 = all.size() >= 2 ? static_cast<unsigned char>(all[1]) : 0;
    int bytes = 2;
    // GBK lead bytes lie above 128 and ASCII below it, so this pattern means a single-byte
    // character and then the start of a two-byte one.
    if (b0 <= 128 && b1 > 128) {
        if (all.size() < 3) return current;
        bytes = 3;
    }
    return gbkTruncate(name, bytes);
}

ShiftForm newShiftForm(const ShiftForm& current) {
    // Starts from a copy, so fields not set below keep what the form shows: the rule, the
    // flexible-mode values and the periods' hour and day numbers.
    ShiftForm f = current;
    f.name.clear();
    f.abbreviation.clear();
    f.enabled = true;
    f.fixedMode = true;
    f.periodIndex = 0;
    f.allowLate = "5";
    f.leaveEarly = "5";
    f.hourNum = "8.0";
    f.dayNum = "1.0";
    f.overtimeMinutes = "60";
    f.signOutOvertime = false;
    f.ignoreDirection = false;
    for (int k = 0; k < 3; ++k) {
        PeriodForm& p = f.p[k];
        p.overtime = p.noSignIn = p.noSignOut = p.nextDay = false;
        // Only the first period gets usable times. If the user then chooses two periods, the
        // second starts at 00:00, before 18:00, and JudgeEffectiveness refuses the form until its
        // times are set.
        p.start = k == 0 ? QTime(8, 0) : QTime(0, 0);
        p.end = k == 0 ? QTime(18, 0) : QTime(0, 0);
        p.startBefore = p.startAfter = p.endBefore = p.endAfter = "60";
    }
    return f;
}

// Null when the edit number has no rule. The pointer leads into the static table, so callers
// neither free it nor need to copy the rule.
const FieldRule* fieldRule(int edit) {
    for (const FieldRule& r : kFields)
        if (r.edit == edit) return &r;
    return nullptr;
}

FieldCheck checkField(int edit, const QString& text) {
    FieldCheck out;
    const FieldRule* r = fieldRule(edit);
    // An edit without a rule and an empty field both pass. Blanks are left to JudgeEffectiveness,
    // so a user can clear a field while typing.
    if (!r || text.isEmpty()) return out;
    bool ok = false;
    // A whole-number field refuses "5.5" because toInt fails on it; a decimal field accepts it if
    // it is in range.
    const double v = r->integer ? static_cast<double>(text.toInt(&ok)) : text.toDouble(&ok);
    // Both limits are included: for edit 1, "0" and "100" pass, while "101" is answered with the
    // message and the reset text "5".
    if (ok && v >= r->min && (r->max < 0 || v <= r->max)) return out;
    out.ok = false;
    out.message = r->message;
    out.reset = QString::fromLatin1(r->reset);
    return out;
}

Judgement JudgeEffectiveness(const ShiftForm& f) {
    Judgement j;
    // Collects labels and does not stop at the first blank, so the page can mark every missing
    // field of this group at once.
    auto need = [&](const QString& text, const char* label) {
        if (text.trimmed().isEmpty()) j.red << label;
    };
    need(f.name, "name");
    need(f.abbreviation, "abbreviation");
    // Required in flexible mode alone, the one mode in which shiftColumns converts it.
    if (!f.fixedMode) need(f.workHours, "workHours");
    need(f.allowLate, "allowLate");
    need(f.leaveEarly, "leaveEarly");
    need(f.hourNum, "hourNum");
    need(f.dayNum, "dayNum");
    if (f.signOutOvertime) need(f.overtimeMinutes, "overtime");
    const int periods = f.periods();
    // Labels carry the period number counted from 1, such as "p2.endBefore". Periods that are not
    // in use are skipped.
    if (f.fixedMode)
        for (int k = 0; k < periods; ++k) {
            const QString p = "p" + QString::number(k + 1) + ".";
            for (const auto& [text, name] : {std::pair{f.p[k].startBefore, "startBefore"},
                                              std::pair{f.p[k].startAfter, "startAfter"},
                                              std::pair{f.p[k].endBefore, "endBefore"},
                                              std::pair{f.p[k].endAfter, "endAfter"}})
                if (text.trimmed().isEmpty()) j.red << p + name;
        }
    bool noted = false;
    // A period that needs neither sign-in nor sign-out has no punch to judge by; its note is set
    // and the form is refused like one with a missing field.
    for (int k = 0; k < periods; ++k)
        if (f.p[k].noSignIn && f.p[k].noSignOut) j.notes[k] = noted = true;
    // Returns a copy of the judgement, including the labels and notes gathered so far. From here
    // on the first broken rule ends the check.
    auto refuse = [&](Text m) {
        j.ok = false;
        j.message = m;
        return j;
    };
    if (!j.red.isEmpty() || noted) return refuse(kRequired);
    // The engine divides by the hours of a day, and every reader of a cycle
    // splits its entries at ";" and blanks.
    bool hoursOk = false;
    const double hours = f.hourNum.trimmed().toDouble(&hoursOk);
    // Compares the number, so "0", "0.0" and " 0 " are all refused. Text that does not read as a
    // number passes here and fails later in formColumns.
    if (hoursOk && hours == 0) return refuse(kZeroHours);
    // A semicolon or blank inside an abbreviation would make splitCycleWork see two entries, and
    // the cycle would no longer name this shift. The tab and the full-width blank are refused
    // along with them.
    if (f.abbreviation.contains(';') || f.abbreviation.contains(' ') || f.abbreviation.contains('\t') ||
        f.abbreviation.contains(QChar(0x3000)))
        return refuse(kBadAbbreviation);
    // Each period's own times are judged before the next one is compared with it.
    if (Text t = periodTimes(f.p[0]); !t.empty()) return refuse(t);
    if (periods >= 2) {
        // A period may start at the very minute the one before it ends: 12:00 after 12:00 passes,
        // 11:59 is refused.
        if (f.p[1].start < f.p[0].end) return refuse(kP2BeforeP1);
        if (Text t = periodTimes(f.p[1]); !t.empty()) return refuse(t);
        if (f.p[0].nextDay && f.p[1].nextDay) return refuse(kTwoNextDays);
    }
    if (periods < 3) return j;
    if (f.p[2].start < f.p[1].end) return refuse(kP3BeforeP2);
    if (Text t = periodTimes(f.p[2]); !t.empty()) return refuse(t);
    // Periods 1 and 2 both ending on the next day were refused above, so this catches the third
    // period paired with either of them.
    if (int(f.p[0].nextDay) + int(f.p[1].nextDay) + int(f.p[2].nextDay) >= 2) return refuse(kTwoNextDays);
    return j;
}

namespace {

// Judges the form into `out`; false, with `out` refused by the judgement's
// message, when it may not be saved.
bool admitForm(const ShiftForm& f, SaveOutcome& out) {
    // The judgement is stored on success as well, so callers receive it with every outcome.
    out.judgement = JudgeEffectiveness(f);
    if (out.judgement.ok) return true;
    out.code = SaveOutcome::Refused;
    out.message = out.judgement.message;
    return false;
}

// Takes the outcome by value, so the judgement set by admitForm travels on with the refusal.
SaveOutcome refusedOutcome(SaveOutcome out, Text message) {
    out.code = SaveOutcome::Refused;
    out.message = message;
    return out;
}

// Separates the translated message from `detail`, the untranslated driver or conversion text.
SaveOutcome failedOutcome(SaveOutcome out, Text message, const QString& detail) {
    out.code = SaveOutcome::Failed;
    out.message = message;
    out.detail = detail;
    return out;
}

// The form's columns; false with the reason when a number does not convert.
bool formColumns(const ShiftForm& f, Columns* cols, QString* error) {
    // Turns the exceptions of number and integer into a result, so none leaves addShift or
    // updateShift. `cols` is assigned only after the whole list has been built.
    try {
        *cols = shiftColumns(f);
        return true;
    } catch (const std::exception& e) {
        *error = QString::fromStdString(e.what());
        return false;
    }
}

}  // namespace

// Checks come before the write: judgement, name count, conversion, abbreviation count, insert.
// Nothing has been written when any of them ends the call, so no transaction is needed for the
// single insert.
SaveOutcome addShift(db::Connection& c, const ShiftForm& f) {
    SaveOutcome out;
    if (!admitForm(f, out)) return out;
    auto failed = [&](const QString& e) { return failedOutcome(out, kAddFailed, e); };
    auto refused = [&](Text m) { return refusedOutcome(out, m); };
    QString error;
    const int names = countShifts(c, "CW_Name", f.name, nullptr, &error);
    if (names < 0) return failed(error);
    Columns cols;
    // Conversion comes before the name refusal, so a form with both problems is answered as failed
    // and not as a name in use.
    if (!formColumns(f, &cols, &error)) return failed(error);
    if (names > 0) return refused(kNameInUse);
    const int abbrs = countShifts(c, "CW_Abbreviation", f.abbreviation, nullptr, &error);
    if (abbrs < 0) return failed(error);
    if (abbrs > 0) return refused(kAbbrInUseAdd);
    QStringList names_, marks;
    QVariantList values;
    // One pass fills names, marks and values, which keeps the n-th mark tied to the n-th column.
    for (const auto& [k, v] : cols) {
        names_ << k;
        marks << "?";
        values << v;
    }
    QSqlQuery q(c.database());
    if (!run(q, "INSERT INTO FC_CheckWork (" + names_.join(", ") + ") VALUES (" + marks.join(", ") + ")", values,
             &error))
        return failed(error);
    // Runs after a stored insert alone; refusals and failures return before it.
    InitFC_CheckWork(c);
    return out;
}

// Replaces the old abbreviation wherever it is stored: inside cycle sequences, then in the record,
// signing and schedule tables. It opens no transaction, so a failure midway is undone only if the
// caller holds one, as updateShift does.
bool carryAbbreviation(db::Connection& c, const QString& oldAbbr, const QString& newAbbr, QString* error) {
    std::vector<std::pair<int, QString>> rewrites;
    {
        QSqlQuery q(c.database());
        if (!run(q, "SELECT CY_AutoId, CY_Work FROM FC_Cycle WHERE CY_Work LIKE ?", {"%" + oldAbbr + "%"}, error))
            return false;
        while (q.next()) {
            const QString work = q.value(1).toString();
            // The pattern is not escaped, so a "_" or "%" in the abbreviation can match unrelated
            // sequences; this exact test drops them.
            if (!work.contains(oldAbbr)) continue;  // LIKE's wildcards in the abbreviation
            QStringList items = splitCycleWork(work);
            // Compares whole entries: renaming "A" to "N" turns "A;AB;;A" into "N;AB;;N", leaving
            // "AB" and the empty day alone.
            for (QString& item : items)
                if (item == oldAbbr) item = newAbbr;
            // Joining with ";" also rewrites blanks as separators: "A B" is stored as "N;B".
            // Readers split at both, so the day positions stay the same.
            rewrites.push_back({q.value(0).toInt(), items.join(';')});
        }
    }
    // The updates wait until the select above is closed, so the rows being read do not change
    // during the reading.
    for (const auto& [id, work] : rewrites) {
        QSqlQuery q(c.database());
        if (!run(q, "UPDATE FC_Cycle SET CY_Work = ? WHERE CY_AutoId = ?", {work, id}, error)) return false;
    }
    // The past day rows and their punch rows, so that they can still be re-signed.
    for (const char* sql : {"UPDATE FC_WorkRecord SET WR_WorkName = ? WHERE WR_WorkName = ?",
                            "UPDATE FC_SupplementarySign SET SS_CWname = ? WHERE SS_CWname = ?",
                            "UPDATE FC_WorkTime SET WT_WorkName = ? WHERE WT_WorkName = ?",
                            "UPDATE FC_WorkTime SET WT_WorkName1 = ? WHERE WT_WorkName1 = ?"}) {
        // The new value is bound first, for SET, and the old one second, for WHERE. Equality is
        // enough here because these columns hold one abbreviation each, not a sequence.
        QSqlQuery q(c.database());
        if (!run(q, sql, {newAbbr, oldAbbr}, error)) return false;
    }
    return true;
}

// `oldName` identifies the row to change, and `oldAbbr` must be the stored abbreviation, since it
// decides whether references are carried along. With neither changed, no uniqueness count is made.
SaveOutcome updateShift(db::Connection& c, const QString& oldName, const QString& oldAbbr, const ShiftForm& f) {
    SaveOutcome out;
    if (!admitForm(f, out)) return out;
    auto failed = [&](const QString& e) { return failedOutcome(out, kUpdateFailed, e); };
    auto refused = [&](Text m) { return refusedOutcome(out, m); };
    QString error;
    const bool nameChanged = f.name != oldName;
    const bool abbrChanged = f.abbreviation != oldAbbr;
    if (nameChanged) {
        const int n = countShifts(c, "CW_Name", f.name, nullptr, &error);
        if (n < 0) return failed(error);
        if (n > 0) return refused(kNameInUse);
        // The shift's own row is left out by its old name; otherwise an unchanged abbreviation
        // would be counted as taken by the shift itself.
        const int a = countShifts(c, "CW_Abbreviation", f.abbreviation, &oldName, &error);
        if (a < 0) return failed(error);
        if (a > 0) return refused(kAbbrInUseUpdate);
    } else if (abbrChanged) {
        // No exclusion is needed: the shift's own row still holds the old abbreviation, which
        // differs from the new one.
        const int a = countShifts(c, "CW_Abbreviation", f.abbreviation, nullptr, &error);
        if (a < 0) return failed(error);
        if (a > 0) return refused(kAbbrInUseUpdate);
    }
    Columns cols;
    if (!formColumns(f, &cols, &error)) return failed(error);
    QStringList sets;
    QVariantList values;
    for (const auto& [k, v] : cols) {
        sets << k + " = ?";
        values << v;
    }
    // Must come after the column values, because its placeholder stands last, in the WHERE clause.
    values << oldName;
    try {
        // The shift and the references to its abbreviation change in one transaction. Committed
        // separately, a failure between them would leave cycles and day rows naming an
        // abbreviation that no shift has.
        store::Transaction t(c);
        QSqlQuery q(c.database());
        if (!run(q, "UPDATE FC_CheckWork SET " + sets.join(", ") + " WHERE CW_Name = ?", values, &error))
            return failed(error);
        // Skipped when the abbreviation is unchanged, so changing times or the name alone does not
        // touch cycles or schedules.
        if (abbrChanged && !carryAbbreviation(c, oldAbbr, f.abbreviation, &error)) return failed(error);
        t.commit();
    } catch (const std::exception& e) {
        return failed(QString::fromStdString(e.what()));
    }
    InitFC_CheckWork(c);
    return out;
}

// Works on a copy and assigns `out` at the end, so `out` keeps its content when the name is not
// found or the query fails.
bool loadShiftForm(db::Connection& c, const QString& name, const ShiftForm& current, ShiftForm* out) {
    QSqlQuery q(c.database());
    if (!run(q, "SELECT * FROM FC_CheckWork WHERE CW_Name = ? ORDER BY CW_AutoID", {name}, nullptr) || !q.next())
        return false;
    auto s = [&](const QString& col) { return q.value(col).toString(); };
    auto i = [&](const QString& col) { return q.value(col).toInt(); };
    // NULL becomes an empty field instead of "0". Numbers are written in their shortest form, so a
    // stored 8.0 shows as "8" and 1.25 as "1.25".
    auto num = [&](const QString& col) {
        const QVariant v = q.value(col);
        return v.isNull() ? QString() : QString::number(v.toDouble());
    };
    // Fields of the mode that is not stored keep the current form's values, such as the work hours
    // when a fixed shift is loaded.
    ShiftForm f = current;
    f.name = s("CW_Name");
    f.abbreviation = s("CW_Abbreviation");
    f.enabled = s("CW_IsEnable") == "1";
    f.fixedMode = s("CW_Mode") == "1";
    if (!f.fixedMode) {
        f.periodIndex = 0;
        f.workHours = num("CW_WorkNun");
        f.restHours = num("CW_RestNum");
        f.flexHourNum = num("CW_HourNum1");
        f.flexDayNum = num("CW_DayNum1");
        f.flexOvertime = i("CW_ISOveTime1") == 1;
        if (i("CW_Worktype") == 1) f.anyTimeFlexible = true;
        else if (i("CW_Worktype") == 2) f.anyTimeFlexible = false;
    } else {
        // The clamp keeps the index within the three periods even if the column holds something
        // else.
        f.periodIndex = std::clamp(i("CW_Num"), 0, 2);
    }
    f.allowLate = s("CW_AllowlateNum");
    f.leaveEarly = s("CW_LeaveEarly");
    f.hourNum = num("CW_HourNum");
    f.dayNum = num("CW_DayNum");
    f.overtimeMinutes = s("CW_OveTimeNum");
    f.signOutOvertime = s("CW_ISOpen") == "1";
    f.ignoreDirection = s("CW_ISDirection") == "1";
    f.rule = s("CW_Rule") == "1" ? 1 : s("CW_Rule") == "2" ? 2 : 3;
    const int num_ = i("CW_Num");
    for (int k = 0; k < 3; ++k) {
        const QString n = QString::number(k + 1);
        PeriodForm& p = f.p[k];
        // CW_Num counts from 0, so a value of 1 loads periods 1 and 2 and leaves the third as the
        // form had it.
        if (num_ >= k) {
            const QTime st = QTime::fromString(s("CW_StartTime" + n), "hh:mm:ss");
            const QTime en = QTime::fromString(s("CW_EndTime" + n), "hh:mm:ss");
            // An empty or malformed time text gives an invalid QTime and the form keeps its time.
            // This is the case for flexible shifts, which are stored with empty times.
            if (st.isValid()) p.start = st;
            if (en.isValid()) p.end = en;
            p.startBefore = s("CW_StartBeFore" + n);
            p.startAfter = s("CW_StartAfter" + n);
            p.endBefore = s("CW_EndBefore" + n);
            p.endAfter = s("CW_EndAfter" + n);
            p.nextDay = i("CW_ISNextday" + n) == 1;
            p.overtime = i("CW_ISOveTime" + n) == 1;
            p.hourNum = num("CW_HourNum" + n);
            p.dayNum = num("CW_DayNum" + n);
        }
        // Read for all three periods, as shiftColumns writes these two flags whether or not the
        // period is in use.
        p.noSignIn = i("CW_IsInCard" + n) == 1;
        p.noSignOut = i("CW_IsOutCard" + n) == 1;
    }
    *out = f;
    return true;
}

// Works in three passes inside one transaction: collect the abbreviations, check each for use,
// then delete. Because every check comes before the first delete, one shift still in use refuses
// the whole selection.
DeleteOutcome deleteMarkedShifts(db::Connection& c, const std::vector<int>& ids, int todayKey) {
    DeleteOutcome out;
    QString error;
    auto failed = [&](const QString& e) {
        out.code = DeleteOutcome::Failed;
        out.message = {"删除班次失败：\r", "The shifts could not be deleted:\r"};
        out.detail = e;
        return out;
    };
    if (ids.empty()) {
        out.code = DeleteOutcome::NoneMarked;
        out.message = {"请先选择需要删除的班次！", "Please mark the shifts to delete first!"};
        return out;
    }
    try {
        // The guards and the delete see one state of the tables.
        store::Transaction t(c);
        QStringList abbrs;
        for (int id : ids) {
            QSqlQuery q(c.database());
            if (!run(q, "SELECT CW_Abbreviation FROM FC_CheckWork WHERE CW_AutoID = ?", {id}, &error))
                return failed(error);
            // An id without a row adds no abbreviation and is no error; its delete later removes
            // nothing.
            if (q.next()) abbrs << q.value(0).toString();
        }
        for (const QString& a : abbrs) {
            // The pattern is built and escaped by the reports helpers, so "%" or "_" in an
            // abbreviation is matched as itself.
            QSqlQuery q(c.database());
            if (!run(q, QString("SELECT COUNT(*) FROM FC_Cycle WHERE CY_Work LIKE ?%1").arg(reports::kLikeEscape),
                     {reports::containsPattern(a)}, &error))
                return failed(error);
            if (q.next() && q.value(0).toInt() > 0) {
                out.code = DeleteOutcome::UsedByCycle;
                out.message = {"周期班次中已经使用该班次，\r请先删除含该班次的周期班次",
                               "A cycle shift uses this shift,\rplease delete the cycle shifts that hold it first"};
                return out;
            }
            // Counts both shift columns, hence the abbreviation bound twice. Only days from
            // `todayKey` on block the delete; a shift used in past days alone can go.
            QSqlQuery w(c.database());
            if (!run(w, "SELECT COUNT(*) FROM FC_WorkTime WHERE (WT_WorkName = ? OR WT_WorkName1 = ?) AND WT_Time >= ?",
                     {a, a, todayKey}, &error))
                return failed(error);
            if (w.next() && w.value(0).toInt() > 0) {
                out.code = DeleteOutcome::UsedBySchedule;
                out.message = {"人员或部门排班中已经使用该班次，\r请先删除该班次的排班信息",
                               "A person or department schedule uses this shift,\rplease delete those schedules first"};
                return out;
            }
        }
        for (int id : ids) {
            QSqlQuery d(c.database());
            if (!run(d, "DELETE FROM FC_CheckWork WHERE CW_AutoID = ?", {id}, &error)) return failed(error);
            // Adds the rows really removed, so an id already gone does not raise the count.
            out.deleted += d.numRowsAffected();
        }
        t.commit();
    } catch (const std::exception& e) {
        return failed(QString::fromStdString(e.what()));
    }
    InitFC_CheckWork(c);
    return out;
}

// Has no WHERE clause: the marks are kept in the table itself, so this clears them for every
// shift.
bool clearShiftMarks(db::Connection& c) {
    QSqlQuery q(c.database());
    return run(q, "UPDATE FC_CheckWork SET CW_Check = 0", {}, nullptr);
}

bool setShiftMarks(db::Connection& c, const std::vector<int>& ids, bool on) {
    // The value for "on" depends on the database engine, so it comes from flagValue. listShifts
    // reads any nonzero value as marked.
    const QVariant mark = on ? db::flagValue(c.engine(), true) : QVariant(0);
    QSqlQuery q(c.database());
    // Prepared once and run again for each id. An empty list succeeds without a write; a failure
    // stops the loop, and this function does not undo the marks set before it.
    if (!q.prepare("UPDATE FC_CheckWork SET CW_Check = ? WHERE CW_AutoID = ?")) return false;
    for (int id : ids) {
        q.bindValue(0, mark);
        q.bindValue(1, id);
        if (!q.exec()) return false;
    }
    return true;
}

// Builds the query from the filters in use. An empty name or a negative `enabled` or `num` means
// no restriction; 0 is a real value for both numbers. `out` is emptied first, so after a failed
// query it holds no old rows.
bool listShifts(db::Connection& c, const ShiftFilter& filter, std::vector<ShiftListRow>* out, QString* error) {
    out->clear();
    QString sql = "SELECT CW_AutoID, CW_Name, CW_Abbreviation, CW_IsEnableStr, CW_ModeStr, CW_Num, CW_Check, "
                  "CW_StartTime1, CW_EndTime1, CW_StartTime2, CW_EndTime2, CW_StartTime3, CW_EndTime3 "
                  "FROM FC_CheckWork WHERE 1 = 1";
    QVariantList v;
    // Any active filter also hides shifts with an empty name; the unfiltered list keeps them.
    if (!filter.name.isEmpty() || filter.enabled >= 0 || filter.num >= 0) sql += " AND CW_Name <> ''";
    if (!filter.name.isEmpty()) {
        // Each condition appends its value in the same step as its placeholder, which keeps the
        // binding order right.
        sql += QString(" AND CW_Name LIKE ?%1").arg(reports::kLikeEscape);
        v << reports::containsPattern(filter.name);
    }
    if (filter.enabled >= 0) {
        sql += " AND CW_IsEnable = ?";
        v << filter.enabled;
    }
    if (filter.num >= 0) {
        sql += " AND CW_Num = ?";
        v << filter.num;
    }
    // Enabled shifts, stored as 1, come before disabled ones. The id as last key gives equal names
    // a stable order.
    sql += " ORDER BY CW_IsEnable DESC, CW_Name, CW_AutoID";
    QSqlQuery q(c.database());
    if (!run(q, sql, v, error)) return false;
    while (q.next()) {
        ShiftListRow r;
        // Read by position, so the indexes must follow the column order of the SELECT above.
        r.id = q.value(0).toInt();
        r.name = q.value(1).toString();
        r.abbreviation = q.value(2).toString();
        r.enabledText = q.value(3).toString();
        r.modeText = q.value(4).toString();
        r.num = q.value(5).toInt();
        r.marked = q.value(6).toInt() != 0;
        r.start1 = q.value(7).toString();
        r.end1 = q.value(8).toString();
        r.start2 = q.value(9).toString();
        r.end2 = q.value(10).toString();
        r.start3 = q.value(11).toString();
        r.end3 = q.value(12).toString();
        out->push_back(r);
    }
    return true;
}

std::span<const app::StoredWord> ShiftModeWords() {
    // Static storage keeps the returned span valid after the call. The Chinese words are the ones
    // shiftColumns writes to CW_ModeStr and must stay identical to them.
    static const app::StoredWord words[] = {{"固定时间", "Fixed hours"}, {"弹性时间", "Flexible hours"}};
    return words;
}

std::span<const app::StoredWord> ShiftStateWords() {
    // The same pairing for CW_IsEnableStr, whose two words also come from shiftColumns.
    static const app::StoredWord words[] = {{"启用", "Enabled"}, {"停用", "Disabled"}};
    return words;
}

}  // namespace attendance
