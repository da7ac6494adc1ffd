// The visitor register: list member, checks, saves, delete, settings, export.
#include "visitors/visitor_register.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdlib>
#include <optional>

#include "base/helpers.h"
#include "base/staged_file.h"
#include "persons/photo.h"

namespace visitors {

namespace {

const QString kTime = "yyyy-MM-dd hh:mm:ss";

QString nameFilter(const QString& column) { return column + " LIKE ?" + grid::kLikeEscape; }

QDateTime judgeOf(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return {};
    if (const auto d = app::StrToDateTimeEx(t)) return *d;
    return {};
}

}  // namespace

grid::Member visitorMember() {
    grid::Member m;
    m.table = "FC_Visitor";
    m.key = "Vis_AutoId";
    m.mark = "Vis_Check";
    m.name = "Vis_Name";
    m.order = "Vis_CreateTime DESC";
    m.exportOrder = "Vis_CreateTime DESC";
    m.title = {"访客信息", "Visitors"};
    m.nothingMarked = {"请先选择需要导出的访客信息！", "Please select the visitors to export first!"};
    return m;
}

bool startAfterEnd(const VisitorFilter& f) {
    return f.end.toSecsSinceEpoch() < f.start.toSecsSinceEpoch();
}

grid::Where visitorWhere(db::Engine engine, const VisitorFilter& f) {
    grid::Where w;
    w.add(kListedCondition);
    if (f.start.isValid() && f.end.isValid()) {
        if (engine == db::Engine::Embedded)
            w.add("Vis_CreateTimeInt >= ? AND Vis_CreateTimeInt <= ?",
                  {app::LocalToStoredSeconds(f.start), app::LocalToStoredSeconds(f.end)});
        else
            w.add("Vis_CreateTime >= ? AND Vis_CreateTime <= ?", {f.start.toString(kTime), f.end.toString(kTime)});
    }
    if (!f.name.isEmpty()) w.add(nameFilter("Vis_Name"), {grid::containsPattern(f.name)});
    const std::pair<const char*, QString> orNull[] = {
        {"Vis_IdNum", f.idNumber}, {"Vis_Phone", f.phone}, {"Vis_IcNum", f.cardNumber}};
    for (const auto& [column, text] : orNull)
        if (!text.isEmpty())
            w.add(nameFilter(column) + " OR " + QString(column) + " IS NULL", {grid::containsPattern(text)});
    if (!f.verifyState.isEmpty()) w.add("Vis_VerifyState = ?", {f.verifyState});
    return w;
}

bool deleteRowsWithoutId(db::Connection& c, QString* error) {
    db::Query q(c);
    q.setSql("DELETE FROM FC_Visitor WHERE Vis_PersonId IS NULL");
    const bool ok = q.execSql();
    if (!ok && error) *error = q.lastError();
    return ok;
}

// ---- validity settings ----

VisitorLayout readVisitorLayout(db::Connection& c) {
    VisitorLayout out;
    db::Query q(c);
    q.setSql("SELECT VisS_SetTimeMode FROM FC_Visitor_Set WHERE VisS_NeedSetFlag = 1 ORDER BY VisS_AutoId");
    if (q.open() && !q.eof()) {
        out.review = true;
        out.mode = q.fieldText("VisS_SetTimeMode").trimmed();
        return out;
    }
    q.setSql("SELECT VisS_SetTimeMode FROM FC_Visitor_Set WHERE VisS_NeedSetFlag = 0 ORDER BY VisS_AutoId");
    if (q.open() && !q.eof()) out.mode = q.fieldText("VisS_SetTimeMode").trimmed();
    return out;
}

QString windowEnd(const QString& window) {
    const QStringList f = window.split(',');
    return (window.count(',') < 3 ? f.value(1) : f.value(3)).trimmed();
}

TimeSetting parseTimeSetting(const QString& mode, const QString& window, const QDate& today) {
    TimeSetting t;
    t.found = true;
    t.mode = mode.trimmed();
    t.begin = window.split(',').value(0).trimmed();
    t.end = t.mode == "1" ? windowEnd(window) : window.split(',').value(1).trimmed();
    if (t.mode == "1") {
        t.endsTomorrow = window.count(',') >= 3;
        const QTime b = QTime::fromString(t.begin, "hh:mm:ss"), e = QTime::fromString(t.end, "hh:mm:ss");
        if (b.isValid() && e.isValid()) {
            const QDateTime from(today, b), to(t.endsTomorrow ? today.addDays(1) : today, e);
            t.hours = static_cast<int>(std::abs(from.secsTo(to)) / 3600);
        }
    }
    return t;
}

TimeSetting readTimeSetting(db::Connection& c, const QDate& today) {
    db::Query q(c);
    q.setSql("SELECT VisS_SetTime, VisS_SetTimeMode FROM FC_Visitor_Set ORDER BY VisS_AutoId");
    if (!q.open() || q.eof()) return {};
    return parseTimeSetting(q.fieldText("VisS_SetTimeMode"), q.fieldText("VisS_SetTime"), today);
}

// ---- the editor ----

Invalid validateVisitor(const ValidityCheck& v, const QDateTime& now) {
    if (v.name.trimmed().isEmpty()) return Invalid::NameEmpty;
    const QDate date = v.validDate.isValid() ? v.validDate : now.date();
    if (date < now.date()) return Invalid::DateBeforeToday;
    if (v.deadlineMode && QDateTime(date, v.validTime) < now) return Invalid::TimeBeforeNow;
    const QString id = QString(v.idNumber).remove(QRegularExpression("\\s"));
    if (!id.isEmpty() && id.size() != 15 && id.size() != 18) return Invalid::BadIdNumber;
    return Invalid::None;
}

bool isSafeVisitorId(const QString& id) {
    static const QRegularExpression ok("^[0-9A-Za-z_-]+$");
    return ok.match(id).hasMatch();
}

int visitorJpegQuality(const QString& sourceFile, qint64 sourceSize) {
    const QString ext = QFileInfo(sourceFile).suffix().toUpper();
    const QString size = QString::number(sourceSize);
    if (ext == "JPG" || ext == "JPEG") return persons::jpegQuality(persons::PhotoKind::Jpeg, size);
    if (ext == "BMP") return persons::jpegQuality(persons::PhotoKind::Bmp, size);
    if (ext == "PNG") return -1;
    return 0;
}

QString visitorPicturePath(const QString& folder, const QString& visitorId, PictureKind kind) {
    QString f = folder;
    if (!f.endsWith('/')) f += '/';
    return f + visitorId + (kind == PictureKind::Face ? "snapPic.jpg" : "comparePic.jpg");
}

namespace {

// Writes the box's picture into the staging file of its target.
bool writePicture(const PictureSource& s, const app::StagedFile& target) {
    if (s.image.isNull()) return false;
    const int quality = visitorJpegQuality(s.file, QFileInfo(s.file).size());
    if (quality == 0) return false;
    return persons::SaveAsJPG(s.image, target.stagingPath(), quality);
}

}  // namespace

SaveResult saveVisitor(db::Connection& c, VisitorRow& row, const PictureSource& face, const PictureSource& idCard,
                       const QString& pictureFolder, const QDateTime& now) {
    SaveResult r;
    const bool adding = row.autoId.isEmpty();
    if (adding) row.personId = app::NewGuidText();
    if (!isSafeVisitorId(row.personId)) return {SaveFault::UnsafeId, {}};
    // Both pictures are written aside first: a failure leaves the old ones
    // (a staged file not committed is removed when it goes).
    std::optional<app::StagedFile> idStaged;
    row.idPath.clear();
    if (!idCard.file.isEmpty() && QFileInfo(idCard.file).isFile()) {
        idStaged.emplace(visitorPicturePath(pictureFolder, row.personId, PictureKind::IdCard));
        if (!writePicture(idCard, *idStaged)) return {SaveFault::IdPictureFailed, {}};
        row.idPath = idStaged->target();
    }
    if (face.file.isEmpty() || !QFileInfo(face.file).isFile()) return {SaveFault::FacePictureMissing, {}};
    app::StagedFile faceStaged(visitorPicturePath(pictureFolder, row.personId, PictureKind::Face));
    if (!writePicture(face, faceStaged)) return {SaveFault::FacePictureFailed, {}};
    row.facePath = faceStaged.target();

    const QString nowText = now.toString(kTime);
    db::Query q(c);
    if (adding) {
        q.setSql("INSERT INTO FC_Visitor (Vis_IdNum, Vis_ID, Vis_PersonId, Vis_Name, Vis_Gender, Vis_Ethnic, "
                 "Vis_Birthday, Vis_Expiredate, Vis_Address, Vis_IssuingAuthority, Vis_FaceId1, Vis_PathPic1, "
                 "Vis_PathPic2, Vis_snaptime, Vis_CreateTime, Vis_Phone, Vis_IcNum, Vis_Visitor, Vis_Note, "
                 "Vis_VerifyState, VisS_SetTimeLen, VisS_SetTimeMode, VisS_SetTime, Vis_JudgeDatetime, Vis_IsPower, "
                 "Vis_CreateTimeInt, Vis_Check) VALUES (:id, :id2, :pid, :name, :gender, :ethnic, :birth, :expire, "
                 ":address, :authority, '', :pic1, :pic2, :now, :now2, :phone, :card, :visited, :note, :verify, "
                 ":len, :mode, :window, :judge, 0, :nowInt, 0)");
        q.bind("pid", row.personId);
        q.bind("now2", nowText);
        q.bind("verify", QString("未审核"));
        q.bind("nowInt", app::LocalToStoredSeconds(now));
    } else {
        const bool verdict = row.verdict == "已通过" || row.verdict == "已拒绝";
        q.setSql(QString("UPDATE FC_Visitor SET Vis_Name = :name, Vis_IdNum = :id, Vis_ID = :id2, "
                         "Vis_Gender = :gender, Vis_Ethnic = :ethnic, Vis_Birthday = :birth, Vis_Expiredate = :expire, "
                         "Vis_Address = :address, Vis_IssuingAuthority = :authority, Vis_PathPic1 = :pic1, "
                         "Vis_PathPic2 = :pic2, Vis_Phone = :phone, Vis_IcNum = :card, Vis_Visitor = :visited, "
                         "Vis_Note = :note, Vis_Check = 0, Vis_IsPower = 0, VisS_SetTimeLen = :len, "
                         "VisS_SetTimeMode = :mode, VisS_SetTime = :window, Vis_JudgeDatetime = :judge, ") +
                 (verdict ? "Vis_VerifyState = :verify, " : "") + "Vis_snaptime = :now WHERE Vis_AutoId = :key");
        if (verdict) q.bind("verify", row.verdict);
        q.bind("key", row.autoId.toLongLong());
    }
    q.bind("id", row.idNumber.trimmed());
    q.bind("id2", row.idNumber.trimmed());
    q.bind("name", row.name);
    q.bind("gender", row.gender);
    q.bind("ethnic", row.ethnic);
    q.bind("birth", row.birthday);
    q.bind("expire", row.expireDate);
    q.bind("address", row.address.trimmed());
    q.bind("authority", row.authority.trimmed());
    q.bind("pic1", row.facePath);
    q.bind("pic2", row.idPath);
    q.bind("now", nowText);
    q.bind("phone", row.phone);
    q.bind("card", row.cardNumber);
    q.bind("visited", row.visited);
    q.bind("note", row.note);
    q.bind("len", row.setTimeLen);
    q.bind("mode", row.setTimeMode);
    q.bind("window", row.setTime);
    q.bind("judge", row.judge.isValid() ? QVariant(row.judge.toString(kTime)) : QVariant());
    if (!q.execSql() || (!adding && q.rowsAffected() == 0)) {
        r.fault = SaveFault::Database;
        r.error = q.lastError().isEmpty() ? QString("no such visitor") : q.lastError();
        return r;
    }
    if (idStaged && !idStaged->commit()) {
        r.fault = SaveFault::IdPictureFailed;
        return r;
    }
    if (!faceStaged.commit()) r.fault = SaveFault::FacePictureFailed;
    return r;
}

bool loadNewestMarked(db::Connection& c, LoadedVisitor* out, QString* error) {
    const grid::Member m = visitorMember();
    db::Query q(c);
    q.setSql(QString("SELECT * FROM FC_Visitor WHERE Vis_Check <> 0 AND (%1) ORDER BY %2 LIMIT 1")
                 .arg(kListedCondition, grid::fullOrder(m, m.order)));
    if (c.engine() == db::Engine::SqlServer)
        q.setSql(QString("SELECT TOP 1 * FROM FC_Visitor WHERE Vis_Check <> 0 AND (%1) ORDER BY %2")
                     .arg(kListedCondition, grid::fullOrder(m, m.order)));
    if (!q.open()) {
        if (error) *error = q.lastError();
        return false;
    }
    if (q.eof()) return false;
    LoadedVisitor& v = *out;
    v.autoId = q.fieldText("Vis_AutoId");
    v.personId = q.fieldText("Vis_PersonId");
    v.name = q.fieldText("Vis_Name");
    v.idNumber = q.fieldText("Vis_IdNum");
    v.gender = q.fieldText("Vis_Gender");
    v.ethnic = q.fieldText("Vis_Ethnic");
    v.birthday = q.fieldText("Vis_Birthday");
    v.expireDate = q.fieldText("Vis_Expiredate");
    v.address = q.fieldText("Vis_Address");
    v.authority = q.fieldText("Vis_IssuingAuthority");
    v.phone = q.fieldText("Vis_Phone");
    v.cardNumber = q.fieldText("Vis_IcNum");
    v.visited = q.fieldText("Vis_Visitor");
    v.note = q.fieldText("Vis_Note");
    v.facePath = q.fieldText("Vis_PathPic1");
    v.idPath = q.fieldText("Vis_PathPic2");
    v.setTimeMode = q.fieldText("VisS_SetTimeMode").trimmed();
    v.setTimeLen = q.fieldText("VisS_SetTimeLen").trimmed();
    v.judge = judgeOf(q.field("Vis_JudgeDatetime"));
    return true;
}

int countMarked(db::Connection& c, QString* error) {
    db::Query q(c);
    q.setSql(QString("SELECT COUNT(*) AS C FROM FC_Visitor WHERE Vis_Check <> 0 AND (%1)").arg(kListedCondition));
    if (!q.open()) {
        if (error) *error = q.lastError();
        return -1;
    }
    return q.fieldInt("C");
}

int deleteMarked(db::Connection& c, QString* error) {
    db::Query q(c);
    q.setSql(QString("UPDATE FC_Visitor SET Vis_IsPower = 5, Vis_Check = 0 WHERE Vis_Check <> 0 AND (%1)")
                 .arg(kListedCondition));
    if (!q.execSql()) {
        if (error) *error = q.lastError();
        return -1;
    }
    return q.rowsAffected();
}

// ---- export ----

const std::vector<ExportColumn>& exportColumns() {
    static const std::vector<ExportColumn> c = {
        {"Vis_PathPic1", {"人脸", "Face"}, false},
        {"Vis_PathPic2", {"证件照片", "ID photo"}, false},
        {"Vis_Name", {"姓名", "Name"}, false},
        {"Vis_IdNum", {"身份证号", "ID number"}, true},
        {"Vis_Phone", {"手机号", "Mobile"}, true},
        {"Vis_IcNum", {"IC卡", "IC card"}, true},
        {"Vis_Visitor", {"被访人", "Visited"}, false},
        {"Vis_Note", {"备注", "Remark"}, false},
        {"Vis_CreateTime", {"登记时间", "Registered"}, true},
        {"Vis_JudgeDatetime", {"有效日期", "Valid until"}, true},
        {"Vis_VerifyState", {"审核状态", "Review"}, false},
        {"Vis_Gender", {"人员性别", "Gender"}, false},
        {"Vis_Birthday", {"出生日期", "Birth date"}, true},
        {"Vis_Ethnic", {"民族", "Ethnic group"}, false},
        {"Vis_Address", {"住址", "Address"}, false},
    };
    return c;
}

QString storedTimeText(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(kTime);
    const QString t = v.toString();
    if (t.size() >= 19 && t[10] == 'T') {
        const QDateTime d = QDateTime::fromString(t.left(19), Qt::ISODate);
        if (d.isValid()) return d.toString(kTime);
    }
    return t;
}

bool exportRows(db::Connection& c, const grid::Where& w, std::vector<QStringList>* rows, QString* error) {
    db::Query q(c);
    if (!grid::run(q, grid::markedRowsSql(visitorMember(), w), w, {}, error)) return false;
    for (; !q.eof(); q.next()) {
        QStringList r;
        for (const ExportColumn& col : exportColumns()) {
            const QString field = col.field;
            QString v = field == "Vis_CreateTime" || field == "Vis_JudgeDatetime" ? storedTimeText(q.field(field))
                                                                                  : q.fieldText(field);
            if (col.apostrophe && !v.isEmpty()) v.prepend('\'');
            r << v;
        }
        rows->push_back(std::move(r));
    }
    return true;
}

int copyExportPictures(const std::vector<QStringList>& rows, const QString& folder,
                       const std::function<void(int, int)>& progress) {
    const QString base = QDir::cleanPath(folder + "/SaveFacePic");
    QDir().mkpath(base);
    int copied = 0, done = 0;
    for (const QStringList& r : rows) {
        for (const QString& stored : {r.value(1), r.value(0)}) {
            if (stored.isEmpty()) continue;
            const QString source = app::ResolvePicturePath(stored);
            if (source.isEmpty()) continue;
            QString rel = QString(stored).replace('\\', '/');
            const qsizetype at = rel.indexOf("image");
            rel = at >= 0 ? rel.mid(at) : QFileInfo(rel).fileName();
            const QString target = QDir::cleanPath(base + "/" + rel);
            if (!target.startsWith(base + "/")) continue;  // ".." would leave the folder
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::remove(target);
            if (QFile::copy(source, target)) ++copied;
        }
        ++done;
        if (progress) progress(done, static_cast<int>(rows.size()));
    }
    return copied;
}

}  // namespace visitors
