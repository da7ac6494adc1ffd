// The project figures and the month chart call that the statistics thread
// keeps for the project dashboard. One object for the whole program, so that
// a stop and start of the board service keeps the last figures.
#pragma once

#include <QDateTime>
#include <QString>
#include <mutex>

#include "db/connection.h"

namespace boards {

struct BoardStatistics {
    std::mutex StatisticsLock;  // guards every member below
    QString StatSafeDays, StatWorkerCount, StatAttendanceToday, StatTeamCount, StatUnitCount;
    QString ChartCallText;
    QDateTime ChartMonthStart;  // first day 00:00 of the charted month
    QDateTime ChartMonthEnd;    // end of its last day
};

BoardStatistics& statistics();

// The charted month of `day`: its first day 00:00:00 and its last day 23:59:59.
void setChartMonth(BoardStatistics& s, const QDate& day);

// "ShowmyChart([days],[counts])" of the days and their counts.
QString chartCall(const QStringList& days, const QStringList& counts);

// The five figures of the dashboard, one definition for the statistics
// thread and the dashboard's own refresh: those of the last project row.
struct ProjectFigures {
    QString safeDays, workers, attendedToday, teams, units;
};
// False without a project row or on a database error (`out` then unchanged).
bool computeProjectFigures(db::Connection& c, const QDate& today, ProjectFigures* out);
// The chart call of the days `from` to `to` (one counting statement, or
// `parts` at once: countAttendedByDay); false on a database error.
bool monthChartCall(db::Connection& c, const QDate& from, const QDate& to, QString* out, int parts = 1);
// The parts of the dashboard's own month change, which the operator waits for.
constexpr int kMonthChangeParts = 4;

// One pass of the statistics thread: the five figures of the last project
// row (kept as they were without a project row or on a database error), then
// the chart call of the charted month (kept on an error). The counting runs
// outside the lock; only the stores take it.
void ComputeStatistics(db::Connection& c, const QDate& today, BoardStatistics& s);

}  // namespace boards
