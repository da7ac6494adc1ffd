// Worker import: lines, units, teams, work types, photos, worker rows.
#include "site/worker_import.h"

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <vector>

#include "base/log.h"
#include "base/staged_file.h"
#include "db/connection.h"
#include "devices/TDemoFun_Unit.h"
#include "persons/person_csv.h"
#include "persons/photo.h"
#include "site/site_internal.h"
#include "site/workers.h"

namespace site {
namespace {

constexpr int kFields = 20;
constexpr int kNoMorePhotos = 1000;  // missing photos in a row once the operator chose to go on without

void opLog(const QString& text) { app::WriteLogFile(text, "OPWorkerInfo.txt"); }

bool blankRow(const QStringList& row) {
    for (const QString& cell : row)
        if (!cell.trimmed().isEmpty()) return false;
    return true;
}

// The unit, the team under it and the work type the lines name; each is
// looked up only when it differs from the line before.
class Names {
public:
    explicit Names(db::Connection& c) : c_(c) {}

    // False with `reason` when the team belongs to another unit.
    bool ensure(const QString& unit, const QString& team, const QString& workType, int line, QString* reason) {
        if (unit != unit_) {
            opLog(QString::fromUtf8("插入数据库InsertParticipatingUnits 导入") + QString::number(line));
            unitId_ = ensureUnit(unit);
            unit_ = unit;
            team_.clear();
        }
        if (team != team_) {
            opLog(QString::fromUtf8("插入数据库InsertTeamInfo 导入") + QString::number(line));
            teamOk_ = ensureTeam(team);
            team_ = team;
        }
        if (!workType.isEmpty() && workType != workType_) {
            opLog(QString::fromUtf8("插入数据库InsertFCWordMode 导入") + QString::number(line));
            ensureWorkType(workType);
            workType_ = workType;
        }
        if (!teamOk_)
            *reason = unitId_ <= 0 ? QString::fromUtf8("参建单位【%1】无法保存").arg(unit)
                                   : QString::fromUtf8("班组【%1】已属于其他参建单位").arg(team);
        return teamOk_;
    }

private:
    int ensureUnit(const QString& unit) {
        db::Query q(c_);
        if (!runOn(q, "SELECT PU_AutoId FROM FC_ParticipatingUnits WHERE PU_Name = :n ORDER BY PU_AutoId", {{"n", unit}}))
            return 0;
        if (!q.eof()) return q.fieldInt("PU_AutoId");
        if (!runOn(q, "INSERT INTO FC_ParticipatingUnits (PU_Name, PU_ParticipationType) VALUES (:n, :t)",
                   {{"n", unit}, {"t", QString::fromUtf8("无")}}))
            return 0;
        return q.lastInsertId().toInt();
    }
    // Team names are unique: a team of that name under another unit refuses
    // the line instead of a second team of the name.
    bool ensureTeam(const QString& team) {
        if (unitId_ <= 0) return false;
        db::Query q(c_);
        if (!runOn(q, "SELECT PU_AutoId FROM FC_TeamInfo WHERE TI_Name = :n", {{"n", team}})) return false;
        bool other = false;
        for (; !q.eof(); q.next()) {
            if (q.fieldInt("PU_AutoId") == unitId_) return true;
            other = true;
        }
        if (other) return false;
        return runOn(q, "INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId) VALUES (:n, :u)", {{"n", team}, {"u", unitId_}});
    }
    void ensureWorkType(const QString& workType) {
        db::Query q(c_);
        if (!runOn(q, "SELECT COUNT(*) AS C FROM FC_WordMode WHERE WM_Name = :n", {{"n", workType}}) ||
            q.fieldInt("C") > 0)
            return;
        if (!runOn(q, "SELECT MAX(WM_Code) AS M FROM FC_WordMode")) return;
        const int code = q.fieldInt("M") + 1;
        runOn(q, "INSERT INTO FC_WordMode (WM_Code, WM_Name, WM_Default) VALUES (:c, :n, 0)",
              {{"c", code}, {"n", workType}});
    }

    db::Connection& c_;
    QString unit_, team_, workType_;
    int unitId_ = 0;
    bool teamOk_ = false;
};

// The lines' transaction batch with the photos its stored lines wrote: the
// photos go into place when the batch is committed and are removed when it
// is rolled back, so a line that is not stored never replaces a photo.
class PhotoBatch {
public:
    PhotoBatch(db::Connection& c, persons::ImportOutcome& out) : batch_(c, out), out_(out) {}
    ~PhotoBatch() { close(); }
    PhotoBatch(const PhotoBatch&) = delete;
    PhotoBatch& operator=(const PhotoBatch&) = delete;

    void line() { batch_.line(); }
    // Before a photo is written to `target`: a pending photo of that file
    // (the same worker on an earlier line) is committed with its batch first.
    void makeRoomFor(const QString& target) {
        for (const Pending& p : pending_)
            if (p.photo.target() == target) {
                close();
                batch_.line();
                return;
            }
    }
    void stored(int lineNo, const QString& who, std::optional<app::StagedFile> photo) {
        if (photo) pending_.push_back({lineNo, who, std::move(*photo)});
        settle([&] { batch_.stored(lineNo, who); });
    }
    void close() {
        settle([&] { batch_.close(); });
    }

private:
    // The batch reports a commit by counting its lines as stored, a
    // rollback by listing them as issues.
    template <typename Step>
    void settle(Step step) {
        const int stored = out_.stored;
        const size_t issues = out_.issues.size();
        step();
        if (out_.stored > stored) {
            for (Pending& p : pending_)
                if (!p.photo.commit())
                    out_.issues.push_back({p.lineNo, p.who, QString::fromUtf8("照片保存失败"), true});
            pending_.clear();
        } else if (out_.issues.size() > issues) {
            pending_.clear();  // rolled back: the photos are removed
        }
    }

    struct Pending {
        int lineNo;
        QString who;
        app::StagedFile photo;
    };
    persons::ImportBatch batch_;
    persons::ImportOutcome& out_;
    std::vector<Pending> pending_;
};

// The worker of a line (the photo path filled later).
Worker lineWorker(const QStringList& f) {
    Worker w;
    const auto refs = workerRefs(w);
    for (int i = 0; i < kFields; ++i) *refs[size_t(i)] = f[i];
    // The reader took the leading apostrophe of a quoted cell; a spreadsheet
    // that saved the file again may leave the ID number and the phone
    // unquoted with theirs. Apostrophes inside a value stay.
    for (QString* v : {&w.idNum, &w.phone})
        if (v->startsWith('\'')) v->remove(0, 1);
    w.isTeam = QString::fromUtf8(f[3] == "1" ? "是" : "否");
    w.type = QString::fromUtf8(f[4] == "0" ? "管理人员" : "建筑工人");
    w.facePath.clear();
    return w;
}

// The keys of the workers with the line's ID number and name.
bool matching(db::Connection& c, const Worker& w, std::vector<int>* keys) {
    const bool noId = w.idNum.isEmpty();
    // Prepared once for the whole file.
    db::Query& q = c.cachedQuery(noId ? "SELECT WI_AutoId FROM FC_WorkerInfo WHERE (WI_IDNum = '' OR WI_IDNum IS NULL) "
                                        "AND WI_Name = :n"
                                      : "SELECT WI_AutoId FROM FC_WorkerInfo WHERE WI_IDNum = :i AND WI_Name = :n");
    q.bind("n", w.name);
    if (!noId) q.bind("i", w.idNum);
    if (!q.open()) return false;
    keys->clear();
    for (; !q.eof(); q.next()) keys->push_back(q.fieldInt("WI_AutoId"));
    q.finish();
    return true;
}

// Every column of the file on the rows `keys`; the photo path only when the
// line brought a usable photo, so that a line without one keeps the stored photo.
bool updateLine(db::Connection& c, const Worker& w, const std::vector<int>& keys, bool withPhoto, QString* error) {
    QStringList sets;
    const QStringList& f = workerFields();
    for (const QString& col : f)
        if (withPhoto || col != "WI_FacePath") sets << col + " = :" + col;
    db::Query q(c);
    q.setSql("UPDATE FC_WorkerInfo SET " + sets.join(", ") + " WHERE WI_AutoId = :key");
    const QStringList v = workerValues(w);
    for (int k : keys) {
        for (int i = 0; i < f.size(); ++i)
            if (withPhoto || f[i] != "WI_FacePath") q.bind(f[i], v[i]);
        q.bind("key", k);
        if (!q.execSql()) {
            if (error) *error = q.lastError();
            return false;
        }
    }
    return true;
}

}  // namespace

persons::ImportOutcome runWorkerImport(db::Connection& c, const WorkerImportOptions& o, const persons::ImportHooks& h) {
    using persons::ImportOutcome;
    ImportOutcome out;
    QFile file(o.csvPath);
    if (!file.open(QIODevice::ReadOnly)) {
        out.status = ImportOutcome::FileError;
        out.error = file.errorString();
        return out;
    }
    const std::vector<QStringList> rows = persons::parsePersonCsv(file.readAll());
    file.close();
    out.lines = rows.empty() ? 0 : int(rows.size()) - 1;
    app::WriteLogFile(QString::fromUtf8("开始人工导入，导入总数") + QString::number(out.lines), "RADiro.txt");
    const QString stamp = photoStamp(o.now.isValid() ? o.now : QDateTime::currentDateTime());
    int missing = 0;  // lines in a row whose photo could not be used
    int lastPercent = -1;
    Names names(c);
    PhotoBatch batch(c, out);
    for (size_t r = 1; r < rows.size(); ++r) {
        batch.line();
        if (h.cancelled && h.cancelled()) {
            batch.close();
            out.status = ImportOutcome::Cancelled;
            return out;
        }
        const int i = int(r);  // the line index, the first data line being 1
        const int lineNo = i + 1;
        const QStringList& row = rows[r];
        if (blankRow(row)) continue;
        if (row.size() < kFields) {
            batch.close();
            out.status = ImportOutcome::OldTemplate;
            return out;
        }
        ++out.read;
        const int percent = i * 100 / out.lines;
        if (percent != lastPercent && h.progress) h.progress(percent);
        lastPercent = percent;

        Worker w = lineWorker(row);
        const QString who = w.name + (w.idNum.isEmpty() ? QString() : "/" + w.idNum);
        if (w.name.isEmpty() || w.unit.isEmpty() || w.team.isEmpty()) {
            out.issues.push_back({lineNo, who, QString::fromUtf8("人员姓名、参建单位或班组名称为空"), false});
            continue;
        }

        // Photo.
        const QString photoField = row[19].trimmed();
        bool photoStored = false;
        std::optional<app::StagedFile> staged;  // into place with the line's row
        if (!photoField.isEmpty() && missing != kNoMorePhotos) {
            opLog(QString::fromUtf8("Showimage前 导入") + QString::number(i));
            const QString path = persons::resolveImportPhoto(o.photoFolder, photoField);
            persons::LoadedPhoto photo;
            bool loaded = false;
            if (path.isEmpty() || !QFileInfo::exists(path)) {
                out.issues.push_back({lineNo, who,
                                      QString::fromUtf8(path.isEmpty() ? "照片路径不在所选照片文件夹内" : "照片文件不存在"),
                                      true});
                ++missing;
            } else {
                photo = persons::loadPhotoFile(path, o.programFolder, true);
                if (photo.ok) {
                    loaded = true;
                    missing = 0;
                } else if (photo.recognised) {
                    out.issues.push_back({lineNo, who, QString::fromUtf8("照片无法读取"), true});
                    ++missing;
                } else {
                    out.issues.push_back({lineNo, who, QString::fromUtf8("照片格式无法识别"), true});
                }
            }
            opLog(QString::fromUtf8("Showimage后 导入") + QString::number(i) + " PicPath1=" + path);
            if (missing > 3) {
                batch.close();
                if (!h.askContinueWithoutPhotos || !h.askContinueWithoutPhotos()) {
                    out.status = ImportOutcome::Stopped;
                    return out;
                }
                missing = kNoMorePhotos;
            }
            if (loaded) {
                // The check decides only the crop: the photo is kept either way.
                if (h.checkFace) {
                    const persons::FaceCheck fc = h.checkFace(photo.image);
                    if (fc.status == persons::FaceCheck::OneFace)
                        TDemoFun_Unit::ShowFacePicture(o.programFolder + "imageface/import.jpg", &photo.image,
                                                       fc.box.left(), fc.box.top(), fc.box.right(), fc.box.bottom());
                }
                const QString rel = faceFileName(w.name, w.idNum, stamp);
                const int quality = photo.kind == persons::PhotoKind::Png
                                        ? -1
                                        : persons::jpegQuality(photo.kind, QString::number(photo.fileSize));
                batch.makeRoomFor(o.programFolder + rel);
                staged.emplace(o.programFolder + rel);
                if (persons::SaveAsJPG(photo.image, staged->stagingPath(), quality)) {
                    w.facePath = rel;
                    photoStored = true;
                } else {
                    staged.reset();
                    out.issues.push_back({lineNo, who, QString::fromUtf8("照片保存失败"), true});
                }
            }
        }

        opLog(QString::fromUtf8("插入数据库前 导入") + QString::number(i));
        QString reason;
        if (!names.ensure(w.unit, w.team, w.workType, i, &reason)) {
            opLog(QString::fromUtf8("插入数据库 导入") + QString::number(i) + QString::fromUtf8(" 异常") + reason);
            out.issues.push_back({lineNo, who, reason, false});
            continue;
        }
        std::vector<int> keys;
        QString error;
        bool ok = matching(c, w, &keys);
        if (!ok) error = c.lastError();
        if (ok && keys.empty()) {
            opLog(QString::fromUtf8("插入数据库 Insert FC_WorkerInfo 导入") + QString::number(i));
            ok = insertWorker(c, &w, &error);
        } else if (ok) {
            opLog(QString::fromUtf8("插入数据库 Update FC_WorkerInfo 导入") + QString::number(i));
            ok = updateLine(c, w, keys, photoStored, &error);
        }
        if (!ok) {
            opLog(QString::fromUtf8("插入数据库 导入") + QString::number(i) + QString::fromUtf8(" 异常") + error);
            out.issues.push_back({lineNo, who, QString::fromUtf8("保存失败：") + error, false});
            continue;
        }
        opLog(QString::fromUtf8("插入数据库后 导入") + QString::number(i));
        batch.stored(lineNo, who, std::move(staged));
    }
    batch.close();
    if (out.read > 0) {
        app::WriteLogFile(QString::fromUtf8("导入结束"), "RADiro.txt");
        if (h.progress) h.progress(100);
    }
    return out;
}

}  // namespace site
