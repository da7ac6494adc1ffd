// Person CSV writer and reader.
#include "persons/person_csv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <filesystem>
#include <system_error>

#include "persons/photo.h"

namespace persons {

const QStringList& csvFields() {
    static const QStringList f{"Per_PersonCode", "Per_Name",       "Per_ID",      "Per_IdNum",     "Per_Address1",
                               "Per_Address2",   "Per_PowerMode",  "Per_InOutMode", "Per_IsJudge", "Per_JudgeDatetime",
                               "Per_Gender",     "Per_Birthday",   "Per_Phone",   "Per_Ethnic",    "Per_Address",
                               "Per_Address3",   "Per_PathPic1",   "Per_Note"};
    return f;
}

QStringList csvSampleRow(bool withPhotos) {
    return {"10000",  "张三", "440118199010231234", "1234", "软件部", "嵌入式工程师",
            withPhotos ? "测试模板(可填【无】)" : "测试模板", "人脸模式", "1", "2099-12-31 23:59:59", "男",
            "1990-10-23", "15099912345", "汉", "广东省深圳市", "广东省深圳市南头关", "Pic\\10000.jpg", "备注信息"};
}

QString csvCell(const QString& field, const QString& value) {
    QString v = value;
    // An empty ID or phone cell stays empty (a lone apostrophe is no value).
    const bool textColumn = (field == "Per_ID" || field == "Per_Phone") && !v.isEmpty();
    const bool formula = !v.isEmpty() && (v[0] == '=' || v[0] == '+' || v[0] == '-' || v[0] == '@');
    if (textColumn || formula) v.prepend('\'');
    v.replace("\"", "\"\"");
    return "\"" + v + "\"";
}

namespace {

QString line(const QStringList& cells) { return cells.join(",") + "\r\n"; }

QString headerLine(const QStringList& titles) {
    QStringList cells;
    for (const QString& t : titles) {
        QString v = t;
        v.replace("\"", "\"\"");
        cells << "\"" + v + "\"";
    }
    return line(cells);
}

QString rowLine(const QStringList& row) {
    QStringList cells;
    const QStringList& f = csvFields();
    for (int i = 0; i < f.size(); ++i) cells << csvCell(f[i], i < row.size() ? row[i] : QString());
    return line(cells);
}

bool writeFile(const QString& path, const QByteArray& data) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(data) != data.size()) return false;
    return f.commit();
}

QString fieldValue(const db::Query& q, const QString& field) {
    const QVariant v = q.field(field);
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
    return v.toString();
}

}  // namespace

QByteArray buildPersonCsv(const QStringList& titles, const std::vector<QStringList>& rows, bool withPhotos) {
    QString text = headerLine(titles);
    if (rows.empty()) text += rowLine(csvSampleRow(withPhotos));
    for (const QStringList& r : rows) text += rowLine(r);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

std::vector<QStringList> csvRowsFromQuery(db::Query& q) {
    std::vector<QStringList> rows;
    if (!q.isActive()) return rows;
    for (q.first(); !q.eof(); q.next()) {
        QStringList r;
        for (const QString& f : csvFields()) r << fieldValue(q, f);
        rows.push_back(r);
    }
    return rows;
}

bool OutPutDBGridToCSV(const QStringList& titles, db::Query& q, const QString& filePath, const Progress& progress) {
    const std::vector<QStringList> rows = csvRowsFromQuery(q);
    if (progress) progress(100);
    return writeFile(filePath, buildPersonCsv(titles, rows));
}

QString OutPutDBGridToCSVEX(const QStringList& titles, db::Query& q, const QString& folder,
                            const QString& programFolder, const QDate& today, const Progress& progress) {
    const QString base = QDir(folder).absolutePath() + "/";
    if (!QDir().mkpath(base + "PerPic")) return {};
    const std::vector<QStringList> rows = csvRowsFromQuery(q);
    const int photoColumn = int(csvFields().indexOf("Per_PathPic1"));
    int done = 0;
    ExportPhotoCopier photos(programFolder, base);
    for (const QStringList& r : rows) {
        photos.copy(r.value(photoColumn));
        ++done;
        if (progress) progress(done * 100 / int(rows.size()));
    }
    const QString path = base + today.toString("yyyyMMdd") + ".csv";
    return writeFile(path, buildPersonCsv(titles, rows, true)) ? path : QString();
}

ExportPhotoCopier::ExportPhotoCopier(const QString& programFolder, const QString& folder)
    : programFolder_(programFolder), base_(QDir(folder).absolutePath() + "/") {}

void ExportPhotoCopier::copy(const QString& storedPath) {
    const QString rel = safePhotoPath(storedPath);
    if (rel.isEmpty()) return;
    const QString target = base_ + rel;
    const QString dir = QFileInfo(target).absolutePath();
    if (dir != madeDir_ && QDir().mkpath(dir)) madeDir_ = dir;
    // One open and an in-kernel copy per photo; a missing photo fails here.
    std::error_code ec;
    std::filesystem::copy_file(QFile::encodeName(programFolder_ + rel).toStdString(),
                               QFile::encodeName(target).toStdString(),
                               std::filesystem::copy_options::overwrite_existing, ec);
}

QString decodeCsvText(const QByteArray& data) {
    QByteArray d = data;
    if (d.startsWith("\xEF\xBB\xBF")) d = d.mid(3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(d);
    if (!utf8.hasError()) return text;
    QStringDecoder gbk("GB18030");
    if (gbk.isValid()) return gbk.decode(d);
    return QString::fromLocal8Bit(d);
}

std::vector<QStringList> parsePersonCsv(const QByteArray& data) {
    const QString text = decodeCsvText(data);
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false, wasQuoted = false, any = false;
    auto endCell = [&] {
        if (wasQuoted && cell.startsWith('\'')) cell.remove(0, 1);
        row << cell;
        cell.clear();
        wasQuoted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        any = true;
        if (quoted) {
            if (ch == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += ch;
            }
        } else if (ch == '"') {
            quoted = true;
            wasQuoted = true;
        } else if (ch == ',') {
            endCell();
        } else if (ch == '\r' || ch == '\n') {
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endCell();
            rows.push_back(row);
            row.clear();
            any = false;
        } else {
            cell += ch;
        }
    }
    if (any) {
        endCell();
        rows.push_back(row);
    }
    return rows;
}

}  // namespace persons
