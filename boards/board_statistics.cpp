// Project figures and the month chart call.
#include "boards/board_statistics.h"

#include <QStringList>

#include "base/log.h"
#include "boards/board_store.h"

namespace boards {

// Computes five project figures and the text of a month chart call from the database and keeps
// them in one BoardStatistics shared by the whole program. ComputeStatistics is the full pass: it
// counts without the lock and takes StatisticsLock just to store results or copy the month,
// leaving the old values where a count fails. setChartMonth has to run before it, as the chart
// step returns early while the month's bounds are invalid.
BoardStatistics& statistics() {
    static BoardStatistics s;
    return s;
}

void setChartMonth(BoardStatistics& s, const QDate& day) {
    const QDate first(day.year(), day.month(), 1);
    std::lock_guard lock(s.StatisticsLock);
    s.ChartMonthStart = QDateTime(first, QTime(0, 0, 0));
    // The last day comes from the next month's first: for 2024-02-10 that is 02-01, then 03-01,
    // then 02-29.
    s.ChartMonthEnd = QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59));
}

QString chartCall(const QStringList& days, const QStringList& counts) {
    auto list = [](const QStringList& items) {
        QStringList q;
        for (const QString& i : items) q << "\"" + i + "\"";
        return "[" + q.join(",") + "]";
    };
    return "ShowmyChart(" + list(days) + "," + list(counts) + ")";
}

bool computeProjectFigures(db::Connection& c, const QDate& today, ProjectFigures* out) {
    std::vector<ProjectRow> projects;
    if (!readProjects(c, &projects) || projects.empty()) return false;
    ProjectFigures f;
    for (const ProjectRow& p : projects) {
        f.safeDays = safeDays(p.startDate, p.endDate, today, QString());
        const int w = countWorkers(c), t = countTeamsWithWorkers(c), u = countUnitsWithWorkers(c);
        QString total, current;
        // A count gives -1 on a failed statement and CountAttendance gives 1 on success alone, so
        // a failure leaves before `out` is touched.
        if (w < 0 || t < 0 || u < 0 || CountAttendance(c, QString(), CountBy::Team, today, &total, &current) != 1)
            return false;
        f.workers = QString::number(w);
        f.attendedToday = current;
        f.teams = QString::number(t);
        f.units = QString::number(u);
    }
    *out = f;
    return true;
}

bool monthChartCall(db::Connection& c, const QDate& from, const QDate& to, QString* out, int parts) {
    std::map<QDate, int> byDay;
    if (!countAttendedByDay(c, from, to, &byDay, parts)) return false;
    QStringList days, counts;
    for (QDate d = from; d.isValid() && d <= to; d = d.addDays(1)) {
        days << QString::number(d.day());
        const auto it = byDay.find(d);
        // A day missing from the map is charted as 0, which keeps both lists the same length.
        counts << QString::number(it == byDay.end() ? 0 : it->second);
    }
    *out = chartCall(days, counts);
    return true;
}

void ComputeStatistics(db::Connection& c, const QDate& today, BoardStatistics& s) {
    ProjectFigures f;
    if (computeProjectFigures(c, today, &f)) {
        std::lock_guard lock(s.StatisticsLock);
        s.StatSafeDays = f.safeDays;
        s.StatWorkerCount = f.workers;
        s.StatAttendanceToday = f.attendedToday;
        s.StatTeamCount = f.teams;
        s.StatUnitCount = f.units;
    }
    QDateTime from, to;
    {
        // Both bounds are copied under one lock, so a setChartMonth in between cannot mix two
        // months.
        std::lock_guard lock(s.StatisticsLock);
        from = s.ChartMonthStart;
        to = s.ChartMonthEnd;
    }
    if (!from.isValid() || !to.isValid()) return;
    app::WriteColonLog("sMonStartDay [" + from.toString("yyyy-MM-dd") + "]", "TvDevlog.txt");
    app::WriteColonLog("sMonEndDay [" + to.toString("yyyy-MM-dd") + "]", "TvDevlog.txt");
    QString call;
    if (!monthChartCall(c, from.date(), to.date(), &call)) return;
    std::lock_guard lock(s.StatisticsLock);
    s.ChartCallText = call;
}

}  // namespace boards
