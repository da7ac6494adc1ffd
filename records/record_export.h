// Export of the pass-record query pages: every record of the kept query as
// CSV text (UTF-8 with a byte-order mark, every cell quoted, CR LF, cells
// that a spreadsheet would run written inert), and the snapshots and
// comparison photos copied into a SaveFacePic tree below a chosen folder.
//
// Threads: ExportRun is a one-shot thread with its own database connection
// (db::threadConnection); it owns its copy of the job and touches no widget.
// progress() and done() are emitted on it; a page connects to them
// (queued). cancel() may be called from any thread.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>
#include <vector>

#include "db/connection.h"
#include "records/record_query.h"

namespace records {

// One exported column: the field read and the title of the header line.
struct ExportColumn {
    QString field;
    QString title;
};

// A CSV cell: between double quotes, inner quotes doubled, a leading
// apostrophe before a text that starts with '=', '+', '-' or '@'.
QString csvCell(const QString& value);
// The cells joined by commas (no line end).
QString csvLine(const QStringList& values);

// The save dialog's file name with ".csv" (kept when it already ends so,
// any case).
QString csvFileName(const QString& chosen);

// A stored snapshot path as "SaveFacePic/<month>/<day>/<file>" ('\' read as
// '/'), or "" when it has another form: not four clean parts, absolute,
// "." or "..", another first folder. Only such a path is joined to the
// export folder.
QString safeSnapshotPath(const QString& stored);
// A stored picture path as a relative path below the program folder, or ""
// when it leaves it (absolute, "..").
QString safeSourcePath(const QString& stored);
// "123.jpg" -> "123_1.jpg" ("_1" before the first dot; at the end without one).
QString comparisonName(const QString& snapshotFile);

enum class ExportMode { PicturesOnly = 0, TextAndPictures = 1, TextOnly = 2 };

struct ExportJob {
    ExportMode mode = ExportMode::TextOnly;
    QString target;         // folder (modes 0, 1) or the text file (mode 2)
    QString programFolder;  // source of the pictures, ends with '/'
    RecordFilter filter;    // the kept condition
    std::vector<ExportColumn> columns;
    QDate today;            // names the text file in mode 1
};

struct ExportResult {
    bool ok = false;
    bool cancelled = false;
    int records = 0;
    int pictures = 0;      // files copied
    QString textFile;      // "" in mode 0
    QString error;
};

// Runs the job on the calling thread's connection. `progress` gets whole
// percent after each record; `cancel` is read between records.
ExportResult runExport(db::Connection& c, const ExportJob& job, const std::function<void(int)>& progress,
                       const std::atomic<bool>* cancel);

class ExportRun : public QThread {
    Q_OBJECT
public:
    explicit ExportRun(ExportJob job, QObject* parent = nullptr);
    void cancel() { cancel_.store(true, std::memory_order_release); }

signals:
    void progress(int percent);
    void done(const records::ExportResult& result);

protected:
    void run() override;

private:
    ExportJob job_;
    std::atomic<bool> cancel_{false};
};

}  // namespace records
