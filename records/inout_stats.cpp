// Slots and counts of the entry/exit statistics.
#include "records/inout_stats.h"

#include "base/helpers.h"

namespace records {

namespace {

qint64 at(const QDate& d) { return app::LocalToStoredSeconds(QDateTime(d, QTime(0, 0))); }

}  // namespace

std::vector<StatSlot> daySlots(const QDate& day) {
    std::vector<StatSlot> s;
    const qint64 t0 = at(day);
    for (int n = 0; n < 24; ++n) s.push_back({t0 + n * 3600, t0 + (n + 1) * 3600, n, QString::number(n) + "点"});
    return s;
}

std::vector<StatSlot> yearSlots(int year) {
    std::vector<StatSlot> s;
    for (int n = 1; n <= 12; ++n) {
        const QDate first(year, n, 1);
        s.push_back({at(first), at(first.addMonths(1)), n, QString::number(n) + "月"});
    }
    return s;
}

std::vector<StatSlot> rangeSlots(const QDate& from, const QDate& to) {
    std::vector<StatSlot> s;
    int k = 1;
    for (QDate d = from; d <= to; d = d.addDays(1), ++k) s.push_back({at(d), at(d.addDays(1)), k, d.toString("MM-dd")});
    return s;
}

RecordFilter statsFilter(const QStringList& areas, const QString& device) {
    RecordFilter f;
    QStringList t;
    if (!areas.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < areas.size(); ++i) {
            const QString p = QString("st_area%1").arg(i);
            marks << ":" + p;
            f.values.emplace_back(p, areas[i]);
        }
        t << "IO_DevArea IN (" + marks.join(", ") + ")";
    }
    if (!device.isEmpty()) {
        t << "IO_DevName = :st_dev";
        f.values.emplace_back("st_dev", device);
    }
    f.condition = t.join(" AND ");
    return f;
}

SlotCount countSlot(db::Connection& c, const RecordFilter& f, const StatSlot& s) {
    SlotCount r;
    for (int dir = 0; dir < 2; ++dir) {
        db::Query q(c);
        q.setSql(QString("SELECT COUNT(*) AS %1 FROM FC_InOut WHERE IO_InOutTime >= :s AND IO_InOutTime < :e "
                         "AND (IO_type IS NULL OR IO_type <> :stranger) AND IO_Direction = :dir")
                     .arg(dir == 0 ? "InNum" : "OutNum") +
                 f.andClause());
        q.bind("s", s.start);
        q.bind("e", s.end);
        q.bind("stranger", "陌生人");
        q.bind("dir", dir == 0 ? "入口" : "出口");
        f.bindTo(q);
        const bool ok = q.open();
        const int n = ok ? q.fieldInt(dir == 0 ? "InNum" : "OutNum") : 0;
        (dir == 0 ? r.in : r.out) = n;
        (dir == 0 ? r.inOk : r.outOk) = ok;
    }
    return r;
}

QStringList recordYears(db::Connection& c, int currentYear) {
    int lo = currentYear, hi = currentYear;
    db::Query q(c);
    q.setSql("SELECT MIN(IO_InOutTime) AS lo, MAX(IO_InOutTime) AS hi FROM FC_InOut");
    if (q.open() && !q.field("lo").isNull()) {
        lo = std::min(lo, app::StoredSecondsToLocal(q.field("lo").toLongLong()).date().year());
        hi = std::max(hi, app::StoredSecondsToLocal(q.field("hi").toLongLong()).date().year());
    }
    QStringList years;
    for (int y = lo; y <= hi; ++y) years << QString::number(y);
    return years;
}

}  // namespace records
