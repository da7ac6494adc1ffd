// Worker CSV files: 20 quoted columns (WI_Name .. WI_FacePath), a header of
// the grid titles, CR LF, UTF-8 with a byte-order mark; team leader written
// 1/0, worker type 1 (construction worker) / 0 (manager), the ID number and
// the phone after an apostrophe. The template and an export without rows
// carry the sample row. The import (worker_import.h) reads them back.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "site/workers.h"

namespace site {

// The header titles from the 20 grid titles (team leader and worker type
// get their value notes).
QStringList workerCsvHeader(const QStringList& gridTitles);
// The sample row as the file holds it.
QStringList workerSampleRow();
// The file's 20 cells of a worker.
QStringList workerCsvCells(const Worker& w);
// The whole file (the sample row when `rows` is empty).
QByteArray workerCsv(const QStringList& header, const std::vector<Worker>& rows);

// The marked workers under the filter, in the export order.
bool markedWorkers(db::Connection& c, const grid::Where& w, std::vector<Worker>* out, QString* error = nullptr);

using Progress = std::function<void(int percent)>;
// Writes the file whole or not at all.
bool writeWorkerCsv(const QString& path, const QStringList& header, const std::vector<Worker>& rows,
                    QString* error = nullptr, const Progress& progress = {});
// folder/PerPic/... with a copy of each worker's photo (paths below PerPic/
// only; a missing photo is skipped) and folder/yyyyMMdd.csv. Returns the
// CSV path, "" when it was not written.
QString exportWorkersWithPhotos(const QString& folder, const QString& programFolder, const QDate& today,
                                const QStringList& header, const std::vector<Worker>& rows,
                                QString* error = nullptr, const Progress& progress = {});

}  // namespace site
