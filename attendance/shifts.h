// Shifts (FC_CheckWork) as the shift page edits them: the form's values,
// the check of each numeric field, the check before a save, the byte rules
// in the GBK code page, and add, update (with the new abbreviation carried
// into cycles and schedules), delete, marks and the filtered list.
// No widgets: the page reads its controls into a ShiftForm and shows the
// texts these functions return. Texts are given in Chinese and English
// (the page picks with texts::InLanguage).
#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

#include "base/helpers.h"
#include <array>
#include <span>
#include <vector>

namespace db {
class Connection;
}

namespace attendance {

struct Text {
    const char* zh = "";
    const char* en = "";
    bool empty() const { return !zh || !*zh; }
};

// ---------------------------------------------------------------------------
// GBK byte rules

// The text in the GBK code page; a character GBK has no code for counts as
// two bytes ("??").
QByteArray gbkBytes(const QString& text);
int gbkLength(const QString& text);
// The longest prefix of `text` of at most `maxBytes` GBK bytes, never
// splitting a character.
QString gbkTruncate(const QString& text, int maxBytes);
inline constexpr int kShiftNameBytes = 14;
inline constexpr int kShiftAbbreviationBytes = 6;
// The abbreviation the name fills in (早班 -> 早, AB班 -> AB, A班 -> A班,
// A -> A); `current` stays when the rule leaves it unchanged.
QString abbreviationFromName(const QString& name, const QString& current);

// ---------------------------------------------------------------------------
// The form

struct PeriodForm {
    bool overtime = false;  // 记为加班
    bool noSignIn = false;  // 不要签到
    bool noSignOut = false; // 不要签退
    QTime start{0, 0}, end{0, 0};
    bool nextDay = false;   // 次日
    QString startBefore = "60", startAfter = "60", endBefore = "60", endAfter = "60";
    QString hourNum = "4.0", dayNum = "0.5";  // hidden single-record credit
};

struct ShiftForm {
    QString name, abbreviation;
    bool enabled = true;
    bool fixedMode = true;
    int periodIndex = 0;  // 0 一班制, 1 两班制, 2 三班制
    QString allowLate = "5", leaveEarly = "5", hourNum = "8.0", dayNum = "1.0", overtimeMinutes = "60";
    bool signOutOvertime = false;  // 签退记加班
    bool ignoreDirection = true;   // the form starts ticked; a new shift clears it
    int rule = 3;                  // 1 sign-in only, 2 sign-out only, 3 all periods
    std::array<PeriodForm, 3> p;
    // Flexible section.
    bool anyTimeFlexible = true;
    QString workHours = "8", restHours = "2", flexHourNum = "4.0", flexDayNum = "0.5";
    bool flexOvertime = false;

    int periods() const { return fixedMode ? periodIndex + 1 : 1; }
};

// The form as a new shift starts (InitEdit): what InitEdit resets is reset,
// the rest (rule, hidden credits, flexible section) kept from `current`.
// Name and abbreviation emptied, "启用" ticked.
ShiftForm newShiftForm(const ShiftForm& current);

// Numeric fields by their control number (Edit1 ... Edit33).
struct FieldRule {
    int edit;
    bool integer;
    double min, max;  // inclusive; max < 0: no upper bound
    Text message;
    const char* reset;
};
// The rule of Edit<n>, or null for a field without a check.
const FieldRule* fieldRule(int edit);
// The check after each change: an empty text passes; a text that does not
// read as the field's kind or lies outside the range gets the message and
// the reset value.
struct FieldCheck {
    bool ok = true;
    Text message;
    QString reset;
};
FieldCheck checkField(int edit, const QString& text);

// JudgeEffectiveness: the check before a save. `red` names the labels that
// turn red (keys: "name", "abbreviation", "workHours", "allowLate",
// "leaveEarly", "hourNum", "dayNum", "overtime", "p<k>.startBefore",
// "p<k>.startAfter", "p<k>.endBefore", "p<k>.endAfter"); `notes` the periods
// whose "同一班段不能签到和签退都不需要" note shows.
struct Judgement {
    bool ok = true;
    Text message;
    QStringList red;
    std::array<bool, 3> notes{};
};
Judgement JudgeEffectiveness(const ShiftForm& f);

// ---------------------------------------------------------------------------
// Storing

struct SaveOutcome {
    enum Code { Saved, Refused, Failed } code = Saved;
    Judgement judgement;  // the check's result (red labels, notes)
    Text message;         // Refused / Failed: the message
    QString detail;       // Failed: the error text after the message
};

// Adds the form as a new shift; on success the rule table is reloaded.
SaveOutcome addShift(db::Connection& c, const ShiftForm& f);
// Updates the shift stored as oldName / oldAbbreviation. The update and the
// carrying of a changed abbreviation into FC_Cycle, FC_WorkTime and the day
// and punch rows are one transaction; on success the rule table is reloaded.
SaveOutcome updateShift(db::Connection& c, const QString& oldName, const QString& oldAbbreviation,
                        const ShiftForm& f);
// Rewrites the references of `oldAbbreviation` (cycle entries equal to it,
// both shift columns of every schedule row, the shift of every day row and
// punch row) inside the caller's transaction. False with the error on a failure.
bool carryAbbreviation(db::Connection& c, const QString& oldAbbreviation, const QString& newAbbreviation,
                       QString* error);

// The stored shift of that name as the form shows it (Show_CWName); false
// when there is none. Fields of unused periods keep `current`'s values.
bool loadShiftForm(db::Connection& c, const QString& name, const ShiftForm& current, ShiftForm* out);

// Deletes the shifts of these keys (the rows the page marked and shows)
// unless one is used by a cycle or by a schedule of `todayKey` or later,
// the guards and the delete in one transaction; on success the rule table
// is reloaded so the engine stops finding them.
struct DeleteOutcome {
    enum Code { Deleted, NoneMarked, UsedByCycle, UsedBySchedule, Failed } code = Deleted;
    Text message;
    QString detail;
    int deleted = 0;
};
DeleteOutcome deleteMarkedShifts(db::Connection& c, const std::vector<int>& ids, int todayKey);

// Marks (CW_Check: -1 on SQLite, 1 elsewhere; read as <> 0).
bool clearShiftMarks(db::Connection& c);
// Marks or unmarks the rows of these keys only (select-all marks the rows
// the list shows, not the rows a filter hides).
bool setShiftMarks(db::Connection& c, const std::vector<int>& ids, bool on);

// The page's filter; every condition a bound value.
struct ShiftFilter {
    QString name;      // contained in CW_Name (% and _ as written); empty: any
    int enabled = -1;  // -1 any, 0 停用, 1 启用
    int num = -1;      // -1 any, else CW_Num
};
// The stored words of CW_ModeStr (固定时间, 弹性时间) and CW_IsEnableStr
// (启用, 停用), with their English names for display.
std::span<const app::StoredWord> ShiftModeWords();
std::span<const app::StoredWord> ShiftStateWords();

struct ShiftListRow {
    int id = 0;
    QString name, abbreviation, enabledText, modeText;
    int num = 0;
    bool marked = false;
    QString start1, end1, start2, end2, start3, end3;
};
// Enabled shifts first, then by name.
bool listShifts(db::Connection& c, const ShiftFilter& filter, std::vector<ShiftListRow>* out,
                QString* error = nullptr);

}  // namespace attendance
