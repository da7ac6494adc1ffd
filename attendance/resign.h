// Supplementary sign-in (补签): the filters of the sign list and of the
// work-record list, the marked-row count, the shift the re-sign panel shows,
// its period boxes, and the re-sign pass that rewrites late and early
// periods of the marked day rows and feeds absent periods to the engine as
// punches, recording each re-signed punch as a detail row.
//
// Every condition carries bound values. The pass runs on its own thread and
// connection on copies of the panel and of the marked row keys.
#pragma once

#include <QDate>
#include <QString>
#include <QThread>
#include <QTime>
#include <array>
#include <atomic>
#include <functional>
#include <vector>

#include "attendance/reports/report_frame.h"

namespace db {
class Connection;
}

namespace attendance {

const reports::Member& signMember();    // FC_SupplementarySign, the sign list
const reports::Member& recordMember();  // FC_WorkRecord, the work-record list

// Sign list: re-signed rows (SS_IsSignInt 1) of start 00:00:00 .. end
// 23:59:59 with a name; `text` (may be empty) in the name or the code.
reports::Where signWhere(const QDate& start, const QDate& end, const QString& text);
// A tree click on the sign list: the dates and the node alone.
reports::Where signTreeWhere(const QDate& start, const QDate& end, const reports::Where& node);

// The work-record list's range: the end clamped to the day before `today`.
// False when the end (clamped) lies before the start.
bool recordRange(const QDate& start, const QDate& end, const QDate& today, int* first, int* last);
// The work-record list's default start: the first day of yesterday's month,
// so that the default range (to today) holds a day on the 1st too.
QDate defaultRecordStart(const QDate& today);
enum class RecordMode { Attendance, Overtime };
// `kind`: attendance "全部", "迟到", "早退", "缺勤" (0-3); overtime "所有加班",
// "工作日加班", "节假日加班" (0-2).
reports::Where recordWhere(int first, int last, const QString& text, RecordMode mode, int kind);
// A tree click on the work-record list: the dates unclamped and the node.
reports::Where recordTreeWhere(const QDate& start, const QDate& end, const reports::Where& node);

// Marked day rows; 0 when the count fails.
int CountSelectedWorkRecords(db::Connection& c);
// The shift with the most periods among the marked rows (the first such
// row); "" when none is marked or the read failed.
QString panelShift(db::Connection& c);

// The six period boxes of the panel: sign-in and sign-out of periods 1-3.
struct PeriodBox {
    bool enabled = false, ticked = false;
};
struct PeriodBoxes {
    std::array<PeriodBox, 3> in, out;
};
// Codes 0/3 all on, 1 sign-ins on, 2 sign-outs on, 10 all off, 11 sign-ins
// unticked, 21 sign-outs unticked, 31 all unticked; others nothing.
void Checkshow(PeriodBoxes& boxes, int code);

// yyyymmdd text of the day after a yyyymmdd text.
QString NextDateOfText(const QString& dayKey);

// The panel as the pass reads it, copied at "确 定".
struct PeriodSetting {
    bool signIn = false, signOut = false;  // ticked and shown
    QTime start, end;
    bool nextDay = false;
    QString reason;
    int reasonIndex = 0;
    QString note;
};
struct ResignInputs {
    bool late = false, early = false, absence = false;  // RCK1, RCK2, RCK3
    QString panelShift;
    std::array<PeriodSetting, 3> periods;
    std::vector<qint64> rows;  // the marked WR_AutoId, in key order
    int scene = 2;
    int pauseMs = 5;  // before each row
};
std::vector<qint64> markedWorkRecords(db::Connection& c);

// What became of the rows.
struct ResignOutcome {
    int rows = 0;       // rows walked
    int resigned = 0;   // rows that took every re-sign asked of them
    // Rows left as they were, with the reason ("班次…不存在" ...), in order.
    struct Problem {
        qint64 id = 0;
        int number = 0;  // 1-based position among the marked rows
        QString name, day, reason;
    };
    std::vector<Problem> problems;
    bool stopped = false;  // a statement failed: the rows after it were not walked
    bool complete() const { return problems.empty() && !stopped; }
};
// The operator's message after a pass: "补签操作完成" only when every row
// was re-signed, else the rows that were not and why.
QString outcomeMessage(const ResignOutcome& o, int language = -1);

// The pass on the caller's connection; `progress` after each row with
// (i + 1) * 100 / n.
ResignOutcome runResign(db::Connection& c, const ResignInputs& in, const std::function<void(int)>& progress = {});

// The pass on a thread of its own (one at a time in the program): refuses
// to start while another runs. Owned by the UI thread; start it through
// keepUntilFinished so that it may outlive the page.
class ResignPass : public QThread {
    Q_OBJECT
public:
    explicit ResignPass(ResignInputs inputs, QObject* parent = nullptr);
    // False when a pass runs already (nothing started).
    bool begin();
    static bool busy();
    const ResignOutcome& outcome() const { return outcome_; }  // after finished

signals:
    void progress(int percent);
    // At the end, with the operator's message (outcomeMessage).
    void done(const QString& message);

protected:
    void run() override;

private:
    const ResignInputs in_;
    ResignOutcome outcome_;
    bool claimed_ = false;
};

}  // namespace attendance
