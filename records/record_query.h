// The pass-record query: the condition of the query pages over FC_InOut
// (every value bound), the count, the page of each engine (newest first, the
// key as the last order term) and the whole set for the export. Runs on the
// thread that owns the connection.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "db/connection.h"
#include "persons/person_list.h"

namespace records {

// A condition with its bound values (the persons' filter type: one way of
// carrying a condition for every paged page).
using RecordFilter = persons::PersonFilter;
using persons::PageCount;
using persons::countPages;
using persons::pageSizeFromText;

// Abnormal body temperature, degrees Celsius.
inline constexpr double kFeverLimit = 37.3;

// What the filter bar gives; an empty text or list leaves its term out.
struct RecordQueryInput {
    qint64 start = 0, end = 0;  // stored seconds, both bounds exclusive
    QString search;             // IO_Name or IO_PersonId contains it
    QString type;               // IO_type equals it
    QString direction;          // IO_Direction equals it
    QStringList departments;    // IO_Address1 is one of them (node and the nodes below)
    QString position;           // IO_Address2 equals it
    bool siteScene = false;     // construction site: unit/team/work type instead
    QString unit, team, workType;
    QStringList areas;          // IO_DevArea is one of them (area and the areas below)
    QString devIp;              // IO_DevIP equals it
    std::optional<double> minTemperature;  // IO_Temperature >= it (the temperature page)
    QString strangerText = "陌生人";        // type that drops the organisation terms
};
RecordFilter recordFilter(const RecordQueryInput& in);

// The matching rows; -1 on a database error.
int countRecords(db::Connection& c, const RecordFilter& f);

// Order of every list: newest first, then the key.
inline constexpr const char* kRecordOrder = " ORDER BY IO_InOutTime DESC, IO_AutoId DESC";

// Rows of page `page` (0-based). SQL Server takes the nested TOP form over
// (time, key); the others LIMIT/OFFSET: the same rows.
QString recordPageSql(db::Engine e, const RecordFilter& f, const PageCount& pc, int page,
                      const QString& columns = "*");
bool openRecordPage(db::Query& q, const RecordFilter& f, const PageCount& pc, int page);
// Every matching row in list order (the export set).
bool openAllRecords(db::Query& q, const RecordFilter& f, const QString& columns = "*");

}  // namespace records
