// The person CSV layout: 18 quoted columns (the grid columns Per_PersonCode
// to Per_Note), a header of the grid titles, CR LF, UTF-8 with a byte-order
// mark. Quotes inside a value are doubled; Per_ID and Per_Phone carry a
// leading apostrophe so spreadsheets keep them as text, and a value that
// starts with '=', '+', '-' or '@' gets one too so it never runs as a
// formula. The reader takes UTF-8 (with or without the mark) or GBK.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "db/connection.h"

namespace persons {

// Field names of the 18 columns in file order.
const QStringList& csvFields();
// The sample row of the template and of an empty export.
QStringList csvSampleRow(bool withPhotos);

// One cell, quoted.
QString csvCell(const QString& field, const QString& value);
// The whole file: BOM, header, rows (sample row when `rows` is empty).
QByteArray buildPersonCsv(const QStringList& titles, const std::vector<QStringList>& rows, bool withPhotos = false);

// Called after each row with the percentage done.
using Progress = std::function<void(int percent)>;

// Rows of the query (every row, from the first) in csvFields order.
std::vector<QStringList> csvRowsFromQuery(db::Query& q);

// OutPutDBGridToCSV: writes the file. False when it was not written.
bool OutPutDBGridToCSV(const QStringList& titles, db::Query& q, const QString& filePath, const Progress& progress = {});
// OutPutDBGridToCSVEX: folder/yyyyMMdd.csv and a copy of each person's photo
// at its path below folder (only paths below PerPic/ are copied; a missing
// photo is skipped). Returns the CSV path, "" when it was not written.
QString OutPutDBGridToCSVEX(const QStringList& titles, db::Query& q, const QString& folder,
                            const QString& programFolder, const QDate& today, const Progress& progress = {});

// The photos of an export with photos: each stored path below PerPic/ is
// copied to the same path below `folder` (a missing photo or a failed copy
// is skipped, an older copy overwritten).
class ExportPhotoCopier {
public:
    ExportPhotoCopier(const QString& programFolder, const QString& folder);
    void copy(const QString& storedPath);

private:
    QString programFolder_, base_, madeDir_;
};

// Parses CSV text (UTF-8 with or without BOM, else GBK) into rows of cells;
// quoted cells may hold commas, doubled quotes and line breaks. A leading
// apostrophe written by the exporter is removed.
std::vector<QStringList> parsePersonCsv(const QByteArray& data);
// The text of a file's bytes: UTF-8 when valid (a BOM is dropped), else GBK.
QString decodeCsvText(const QByteArray& data);

}  // namespace persons
