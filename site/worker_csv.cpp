// Worker CSV writer and the export with photos.
#include "site/worker_csv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "persons/person_csv.h"
#include "persons/photo.h"
#include "site/site_internal.h"
#include "site/units.h"

namespace site {

QStringList workerCsvHeader(const QStringList& gridTitles) {
    QStringList h = gridTitles.mid(0, 20);
    while (h.size() < 20) h << QString();
    h[3] += QString::fromUtf8("(1是/0否)");
    h[4] += QString::fromUtf8("(1建筑工人/0管理人员)");
    return h;
}

QStringList workerSampleRow() {
    return {"张三",       "某某建设工程有限公司", "水电班",      "1",          "1",
            "电工",       "'440118199010231234", "'150999123456", "100",      "2020-02-25",
            "本科",       "党员",                "汉族",          "2000-01-01", "广东省深圳市南山区",
            "深圳市公安局南山分局", "2013.02.17-2033.02.17", "李四", "'150999654321", "Pic\\10000.jpg"};
}

QStringList workerCsvCells(const Worker& w) {
    QStringList v = workerValues(w);
    // The import drops one leading apostrophe of a cell: a value that starts
    // with one keeps it through a second.
    for (QString& c : v)
        if (c.startsWith('\'')) c.prepend('\'');
    v[3] = w.isTeam == QString::fromUtf8("是") ? "1" : "0";
    v[4] = w.type == QString::fromUtf8("管理人员") ? "0" : "1";
    v[6].prepend('\'');
    v[7].prepend('\'');
    return v;
}

namespace {
// The cells of a line as the file holds them: quoted, quotes doubled, a
// leading apostrophe kept as it is (ID number and phone), formulas inert.
QString cell(const QString& v) {
    if (v.startsWith('\'')) {
        QString q = v;
        q.replace("\"", "\"\"");
        return "\"" + q + "\"";
    }
    return grid::csvCell(v);
}
QString line(const QStringList& cells) {
    QStringList out;
    for (const QString& c : cells) out << cell(c);
    return out.join(",") + "\r\n";
}
}  // namespace

QByteArray workerCsv(const QStringList& header, const std::vector<Worker>& rows) {
    QString text = line(header);
    if (rows.empty()) text += line(workerSampleRow());
    for (const Worker& w : rows) text += line(workerCsvCells(w));
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool markedWorkers(db::Connection& c, const grid::Where& w, std::vector<Worker>* out, QString* error) {
    out->clear();
    db::Query q(c);
    q.setForwardOnly(true);
    if (!grid::run(q, grid::markedRowsSql(workersMember(), w), w, {}, error)) return false;
    for (; !q.eof(); q.next()) out->push_back(workerFromQuery(q));
    return true;
}

bool writeWorkerCsv(const QString& path, const QStringList& header, const std::vector<Worker>& rows, QString* error,
                    const Progress& progress) {
    const QByteArray bytes = workerCsv(header, rows);
    if (progress) progress(100);
    return grid::writeFileAtomically(path, bytes, error);
}

QString exportWorkersWithPhotos(const QString& folder, const QString& programFolder, const QDate& today,
                                const QStringList& header, const std::vector<Worker>& rows, QString* error,
                                const Progress& progress) {
    const QString base = QDir(folder).absolutePath() + "/";
    if (!QDir().mkpath(base + "PerPic")) {
        if (error) *error = base + "PerPic";
        return {};
    }
    int done = 0, lastPercent = -1;
    persons::ExportPhotoCopier photos(programFolder, base);
    for (const Worker& w : rows) {
        photos.copy(w.facePath);
        ++done;
        const int percent = done * 100 / int(rows.size());
        if (progress && percent != lastPercent) progress(percent);
        lastPercent = percent;
    }
    const QString path = base + today.toString("yyyyMMdd") + ".csv";
    return grid::writeFileAtomically(path, workerCsv(header, rows), error) ? path : QString();
}

}  // namespace site
