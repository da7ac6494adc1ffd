// Entry/exit statistics: the time slots of the three modes (pure) and the
// two counts of a slot over FC_InOut (strangers never counted). Runs on the
// thread that owns the connection.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "db/connection.h"
#include "records/record_query.h"

namespace records {

// [start, end) in stored seconds.
struct StatSlot {
    qint64 start = 0, end = 0;
    int x = 0;
    QString label;
};

// The 24 hours of a day: x 0..23, label "n点".
std::vector<StatSlot> daySlots(const QDate& day);
// The 12 months of a year: x 1..12, label "n月".
std::vector<StatSlot> yearSlots(int year);
// One slot per day from `from` to `to`, each covering the whole day
// (00:00:00 to 23:59:59): x 1.., label "MM-dd". Empty when to < from.
std::vector<StatSlot> rangeSlots(const QDate& from, const QDate& to);

// The area/device condition: IO_DevArea one of `areas` (empty: any),
// IO_DevName equal to `device` (empty: any).
RecordFilter statsFilter(const QStringList& areas, const QString& device);

struct SlotCount {
    int in = 0, out = 0;
    bool inOk = true, outOk = true;
};
// Entries ("入口") and exits ("出口") of the slot; a row without a type is
// not a stranger's and counts.
SlotCount countSlot(db::Connection& c, const RecordFilter& f, const StatSlot& s);

// The years from the oldest to the newest record, and the current year;
// just the current year when there are none.
QStringList recordYears(db::Connection& c, int currentYear);

}  // namespace records
