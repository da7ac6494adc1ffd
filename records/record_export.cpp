// CSV text and picture tree of the pass-record export.
#include "records/record_export.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <filesystem>
#include <memory>

namespace records {

// The apostrophe goes in before the quoting, so it stands inside the quotes as the cell's first
// character: =1+1 is written as "'=1+1". Negative numbers such as -5 get it too.
QString csvCell(const QString& value) {
    QString v = value;
    if (!v.isEmpty() && (v[0] == '=' || v[0] == '+' || v[0] == '-' || v[0] == '@')) v.prepend('\'');
    v.replace("\"", "\"\"");
    return "\"" + v + "\"";
}

// Commas and line breaks inside a value need no treatment here, because csvCell quotes every cell.
QString csvLine(const QStringList& values) {
    QStringList cells;
    cells.reserve(values.size());
    for (const QString& v : values) cells << csvCell(v);
    return cells.join(",");
}

QString csvFileName(const QString& chosen) {
    if (chosen.endsWith(".csv", Qt::CaseInsensitive)) return chosen;
    return chosen + ".csv";
}

namespace {

// An empty part comes from a leading, trailing or doubled slash; the colon rules out drive
// prefixes such as "C:".
bool cleanPart(const QString& p) {
    return !p.isEmpty() && p != "." && p != ".." && !p.contains(':');
}

}  // namespace

// The first folder is matched in any case but written back in one spelling, so
// "savefacepic\202403\20240305\7.jpg" gives "SaveFacePic/202403/20240305/7.jpg". runExport relies
// on the result having exactly four parts when it splits off the day folder and the file name.
QString safeSnapshotPath(const QString& stored) {
    QString s = stored;
    s.replace('\\', '/');
    const QStringList parts = s.split('/');
    if (parts.size() != 4 || parts[0].compare("SaveFacePic", Qt::CaseInsensitive) != 0) return {};
    for (const QString& p : parts)
        if (!cleanPart(p)) return {};
    return "SaveFacePic/" + parts[1] + "/" + parts[2] + "/" + parts[3];
}

// Unlike safeSnapshotPath it accepts any depth and any first folder, since the result is only used
// as a source to read from.
QString safeSourcePath(const QString& stored) {
    QString s = stored;
    s.replace('\\', '/');
    if (s.isEmpty() || s.startsWith('/')) return {};
    const QStringList parts = s.split('/');
    for (const QString& p : parts)
        if (!cleanPart(p)) return {};
    return parts.join('/');
}

// The added "_1" lets the registered photo lie beside its snapshot in the same day folder.
// "a.b.jpg" becomes "a_1.b.jpg".
QString comparisonName(const QString& snapshotFile) {
    const int dot = snapshotFile.indexOf('.');
    if (dot < 0) return snapshotFile + "_1";
    return snapshotFile.left(dot) + "_1" + snapshotFile.mid(dot);
}

namespace {

// Copies, replacing a file of the same name.
bool copyReplacing(const QString& from, const QString& to) {
    // With an error code the copy reports failure instead of throwing, so a missing picture cannot
    // end the export.
    std::error_code ec;
    return std::filesystem::copy_file(from.toStdString(), to.toStdString(),
                                      std::filesystem::copy_options::overwrite_existing, ec) &&
           !ec;
}

}  // namespace

// Walks the query once, writing a text line and copying the pictures of each record. The text file
// appears under its name only at the final commit, whereas pictures already copied stay in the
// folder after a cancel or an error. `ok` is set only at the very end.
ExportResult runExport(db::Connection& c, const ExportJob& job, const std::function<void(int)>& progress,
                       const std::atomic<bool>* cancel) {
    ExportResult r;
    const bool text = job.mode != ExportMode::PicturesOnly;
    const bool pictures = job.mode != ExportMode::TextOnly;
    QString folder = job.target;
    if (pictures) {
        while (folder.endsWith('/') && folder.size() > 1) folder.chop(1);
        // The name comes from the job's date: 2024-03-05 gives "20240305.csv" inside the chosen
        // folder.
        r.textFile = text ? folder + "/" + job.today.toString("yyyyMMdd") + ".csv" : QString();
        if (!QDir().mkpath(folder + "/SaveFacePic")) {
            r.error = "cannot make " + folder + "/SaveFacePic";
            return r;
        }
    } else {
        r.textFile = job.target;
    }

    // Only the columns written and the two picture paths: a field is looked
    // up by name in the row's record, which costs per column of the set.
    QStringList columns;
    // The same field may be exported under two titles; it is selected once and read twice.
    for (const auto& col : job.columns)
        if (!columns.contains(col.field)) columns << col.field;
    for (const char* p : {"IO_snapPicPath", "IO_facePath"})
        if (!columns.contains(p)) columns << p;
    db::Query q(c);
    if (!openAllRecords(q, job.filter, columns.join(", "))) {
        r.error = q.lastError();
        return r;
    }
    // Counted by a separate query, so it can differ from the rows actually walked; it serves the
    // progress display only.
    const int total = countRecords(c, job.filter);

    std::unique_ptr<QSaveFile> out;
    if (text) {
        // QSaveFile writes to a temporary file, so an existing export of the same name survives
        // until commit() succeeds.
        out = std::make_unique<QSaveFile>(r.textFile);
        if (!out->open(QIODevice::WriteOnly)) {
            r.error = out->errorString();
            return r;
        }
        QStringList titles;
        for (const auto& col : job.columns) titles << col.title;
        // The byte-order mark must be the first bytes of the file to be recognised, hence before
        // the titles.
        out->write("\xEF\xBB\xBF");
        out->write((csvLine(titles) + "\r\n").toUtf8());
    }

    QString lastDayFolder;
    int lastPercent = -1;
    for (; !q.eof(); q.next()) {
        // Pairs with the release store in ExportRun::cancel(). A cancelled run returns with `ok`
        // false and `cancelled` true, and its text file is discarded.
        if (cancel && cancel->load(std::memory_order_acquire)) {
            r.cancelled = true;
            if (out) out->cancelWriting();
            return r;
        }
        if (text) {
            QStringList cells;
            cells.reserve(int(job.columns.size()));
            for (const auto& col : job.columns) cells << q.fieldText(col.field);
            if (out->write((csvLine(cells) + "\r\n").toUtf8()) < 0) {
                r.error = out->errorString();
                out->cancelWriting();
                return r;
            }
        }
        if (pictures) {
            // A record without a usable snapshot path gets no comparison photo either, because
            // both the folder and the name of that photo derive from the snapshot.
            const QString snap = safeSnapshotPath(q.fieldText("IO_snapPicPath"));
            if (!snap.isEmpty()) {
                const QString dayFolder = folder + "/" + snap.section('/', 0, 2);
                // Only the previous folder is remembered, so neighbouring records of one day cost
                // a single mkpath.
                if (dayFolder != lastDayFolder) {
                    QDir().mkpath(dayFolder);
                    lastDayFolder = dayFolder;
                }
                const QString fileName = snap.section('/', 3, 3);
                // A failed copy is not counted and does not stop the run, so `pictures` can be
                // lower than the number of stored paths.
                if (copyReplacing(job.programFolder + snap, dayFolder + "/" + fileName)) ++r.pictures;
                const QString face = safeSourcePath(q.fieldText("IO_facePath"));
                if (!face.isEmpty() && copyReplacing(job.programFolder + face, dayFolder + "/" + comparisonName(fileName)))
                    ++r.pictures;
            }
        }
        ++r.records;
        if (progress && total > 0) {
            // The product is formed in 64 bits: 30,000,000 records times 100 would overflow an
            // int. Progress is reported only when the whole percent changes, starting with 0 for
            // record 1 of 1000, and is capped at 100 in case more rows arrive than were counted.
            const int percent = int(qint64(r.records) * 100 / total);
            if (percent != lastPercent) {
                progress(percent > 100 ? 100 : percent);
                lastPercent = percent;
            }
        }
    }
    // Failures while flushing or renaming the file surface here, so success must not be reported
    // earlier.
    if (out && !out->commit()) {
        r.error = out->errorString();
        return r;
    }
    r.ok = true;
    return r;
}

ExportRun::ExportRun(ExportJob job, QObject* parent) : QThread(parent), job_(std::move(job)) {
    setObjectName("RecordExport");
}

// The connection is obtained inside run() because it belongs to the calling thread; the
// constructor still runs on the creator's thread. It is released before done() is emitted, and
// done() follows on success, failure and cancel alike, so a page can always end its waiting state
// there.
void ExportRun::run() {
    ExportResult r;
    db::Connection* c = db::threadConnection("RecordExport");
    if (!c) {
        r.error = "no database connection";
    } else {
        r = runExport(*c, job_, [this](int p) { emit progress(p); }, &cancel_);
    }
    db::releaseThreadConnection();
    emit done(r);
}

}  // namespace records
