// Project figures and the month chart call.
#include "boards/board_statistics.h"

#include <QStringList>

#include "base/log.h"
#include "boards/board_store.h"

namespace boards {

BoardStatistics& statistics() {
    static BoardStatistics s;
    return s;
}

void setChartMonth(BoardStatistics& s, const QDate& day) {
    const QDate first(day.year(), day.month(), 1);
    std::lock_guard lock(s.StatisticsLock);
    s.ChartMonthStart = QDateTime(first, QTime(0, 0, 0));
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

void ComputeStatistics(db::Connection& c, const QDate& today, BoardStatistics& s) {
    std::vector<ProjectRow> projects;
    if (readProjects(c, &projects) && !projects.empty()) {
        QString safe, workers, attended, teams, units;
        bool ok = true;
        for (const ProjectRow& p : projects) {
            safe = safeDays(p.startDate, p.endDate, today, QString());
            const int w = countWorkers(c), t = countTeamsWithWorkers(c), u = countUnitsWithWorkers(c);
            QString total, current;
            ok = w >= 0 && t >= 0 && u >= 0 && CountAttendance(c, QString(), CountBy::Team, today, &total, &current) == 1;
            if (!ok) break;
            workers = QString::number(w);
            attended = current;
            teams = QString::number(t);
            units = QString::number(u);
        }
        if (ok) {
            std::lock_guard lock(s.StatisticsLock);
            s.StatSafeDays = safe;
            s.StatWorkerCount = workers;
            s.StatAttendanceToday = attended;
            s.StatTeamCount = teams;
            s.StatUnitCount = units;
        }
    }
    QDateTime from, to;
    {
        std::lock_guard lock(s.StatisticsLock);
        from = s.ChartMonthStart;
        to = s.ChartMonthEnd;
    }
    if (!from.isValid() || !to.isValid()) return;
    app::WriteColonLog("sMonStartDay [" + from.toString("yyyy-MM-dd") + "]", "TvDevlog.txt");
    app::WriteColonLog("sMonEndDay [" + to.toString("yyyy-MM-dd") + "]", "TvDevlog.txt");
    std::map<QDate, int> byDay;
    if (!countAttendedByDay(c, from.date(), to.date(), &byDay)) return;
    QStringList days, counts;
    for (QDate d = from.date(); d.isValid() && d <= to.date(); d = d.addDays(1)) {
        days << QString::number(d.day());
        const auto it = byDay.find(d);
        counts << QString::number(it == byDay.end() ? 0 : it->second);
    }
    const QString call = chartCall(days, counts);
    std::lock_guard lock(s.StatisticsLock);
    s.ChartCallText = call;
}

}  // namespace boards
