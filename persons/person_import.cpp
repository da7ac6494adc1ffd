// Batch person import: lines, departments, positions, photos, person rows.
#include "persons/person_import.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <optional>

#include "base/helpers.h"
#include "persons/person_csv.h"
#include "persons/person_store.h"
#include "persons/power_rows.h"

namespace persons {
namespace {

constexpr int kFields = 18;
constexpr int kNoMorePhotos = 1000;  // failure count once the operator chose to go on without photos

std::optional<int> intOf(db::Connection& c, const QString& sql, const std::vector<std::pair<QString, QVariant>>& binds,
                         const char* field) {
    db::Query q(c);
    q.setSql(sql);
    for (const auto& [k, v] : binds) q.bind(k, v);
    if (!q.open() || q.eof()) return std::nullopt;
    return q.fieldInt(field);
}

struct Department {
    int id = 0;
    int level = 0;
};

std::optional<Department> findDepartment(db::Connection& c, const QString& name) {
    db::Query q(c);
    q.setSql("SELECT OS_AutoId, OS_Lev FROM FC_OrganizationalStructure WHERE OS_Mark = 1 AND OS_Address1 = :n "
             "ORDER BY OS_AutoId");
    q.bind("n", name);
    if (!q.open() || q.eof()) return std::nullopt;
    return Department{q.fieldInt("OS_AutoId"), q.fieldInt("OS_Lev")};
}

bool insertOrgRow(db::Connection& c, int scene, int level, const QString& address1, const QString& address2,
                  int upper, int mark) {
    db::Query q(c);
    q.setSql("INSERT INTO FC_OrganizationalStructure (OS_AreaType, OS_Lev, OS_Address1, OS_Address2, OS_UpperID, "
             "OS_Mark) VALUES (:t, :l, :a1, :a2, :u, :m)");
    q.bind("t", scene);
    q.bind("l", level);
    q.bind("a1", address1.isNull() ? QVariant() : QVariant(address1));
    q.bind("a2", address2.isNull() ? QVariant() : QVariant(address2));
    q.bind("u", upper);
    q.bind("m", mark);
    return q.execSql();
}

void ensureEnterprise(db::Connection& c, int scene, const QString& name, const QString& previous,
                      const QString& ungrouped) {
    if (intOf(c, "SELECT COUNT(*) AS n FROM FC_Enterprise WHERE ET_Name = :n", {{"n", name}}, "n").value_or(1) > 0)
        return;
    QString group = ungrouped;
    int level = 100;
    if (!previous.isEmpty()) {
        db::Query e(c);
        e.setSql("SELECT ET_Address FROM FC_Enterprise WHERE ET_Name = :n ORDER BY ET_AutoId");
        e.bind("n", previous);
        if (e.open() && !e.eof()) {
            group = e.fieldText("ET_Address");
        } else if (const auto d = findDepartment(c, previous)) {
            group = previous;
            level = d->level + 1;
        }
    }
    db::Query q(c);
    q.setSql("INSERT INTO FC_Enterprise (ET_Name, ET_Address, ET_Time) VALUES (:n, :a, :t)");
    q.bind("n", name);
    q.bind("a", group);
    q.bind("t", QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"));
    if (q.execSql()) insertOrgRow(c, scene, level, name, QString(), -2, 3);
}

void ensurePosition(db::Connection& c, int scene, const QString& position) {
    const auto n = intOf(c, "SELECT COUNT(*) AS n FROM FC_OrganizationalStructure WHERE OS_Address2 = :p",
                         {{"p", position}}, "n");
    if (n && *n == 0) insertOrgRow(c, scene, 1, QString(), position, -1, 2);
}

struct StoredPerson {
    QString powerMode;
};

std::optional<std::optional<StoredPerson>> lookUp(db::Connection& c, const QString& code) {
    db::Query q(c);
    q.setSql("SELECT Per_PowerMode FROM FC_person WHERE Per_PersonCode = :c ORDER BY Per_AutoId");
    q.bind("c", code);
    if (!q.open()) return std::nullopt;
    if (q.eof()) return std::optional<StoredPerson>();
    return std::optional<StoredPerson>(StoredPerson{q.fieldText("Per_PowerMode")});
}

struct LineValues {
    QStringList f;  // the 18 fields
    QString department, powerMode, note, judge, judgeDatetime, photoPath, checkText;
    PassMode mode;
    bool photoStored = false;
};

void bindLine(db::Query& q, const LineValues& v) {
    const QStringList& f = v.f;
    q.bind("name", f[1]);
    q.bind("idnum", f[3]);
    q.bind("phone", f[12]);
    q.bind("a1", v.department);
    q.bind("a2", f[5]);
    q.bind("a3", f[15]);
    q.bind("note", v.note);
    q.bind("mode", v.powerMode);
    q.bind("judge", v.judge.toInt());
    q.bind("judgedt", v.judgeDatetime);
    q.bind("id", f[2]);
    q.bind("gender", f[10]);
    q.bind("ethnic", f[13]);
    q.bind("birthday", f[11]);
    q.bind("addr", f[14]);
    q.bind("face", f[0]);
    q.bind("modetext", v.mode.text);
    q.bind("modeint", v.mode.number);
}

bool insertImported(db::Connection& c, const LineValues& v) {
    db::Query q(c);
    q.setSql("INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_IdNum, Per_Phone, Per_Address1, "
             "Per_Address2, Per_Address3, Per_Note, Per_PowerMode, Per_IsJudge, Per_JudgeDatetime, Per_ID, "
             "Per_Gender, Per_Ethnic, Per_Birthday, Per_Address, Per_FaceId1, Per_PathPic1, Per_Source, "
             "Per_FaceId3, Per_InOutMode, Per_InOutModeInt, Per_Check) VALUES (:pid, :code, :name, :idnum, :phone, "
             ":a1, :a2, :a3, :note, :mode, :judge, :judgedt, :id, :gender, :ethnic, :birthday, :addr, :face, :pic, "
             ":source, :check3, :modetext, :modeint, 0)");
    q.bind("pid", v.f[0]);
    q.bind("code", v.f[0]);
    bindLine(q, v);
    q.bind("pic", v.photoPath);
    q.bind("source", 2);
    q.bind("check3", v.checkText);
    return q.execSql();
}

// A line without a stored photo keeps the person's photo and its check text.
bool updateImported(db::Connection& c, const LineValues& v) {
    db::Query q(c);
    q.setSql("UPDATE FC_person SET Per_PersonId = :pid, Per_Name = :name, Per_IdNum = :idnum, Per_Phone = :phone, "
             "Per_Address1 = :a1, Per_Address2 = :a2, Per_Address3 = :a3, Per_Note = :note, Per_PowerMode = :mode, "
             "Per_IsJudge = :judge, Per_JudgeDatetime = :judgedt, Per_ID = :id, Per_Gender = :gender, "
             "Per_Ethnic = :ethnic, Per_Birthday = :birthday, Per_Address = :addr, Per_FaceId1 = :face, "
             "Per_InOutMode = :modetext, Per_InOutModeInt = :modeint" +
             QString(v.photoStored ? ", Per_PathPic1 = :pic, Per_FaceId3 = :check3" : "") +
             " WHERE Per_PersonCode = :code");
    q.bind("pid", v.f[0]);
    q.bind("code", v.f[0]);
    bindLine(q, v);
    if (v.photoStored) {
        q.bind("pic", v.photoPath);
        q.bind("check3", v.checkText);
    }
    return q.execSql();
}

int jpegQualityBySize(PhotoKind kind, qint64 size) {
    return jpegQuality(kind, size > 0 ? QString::number(size) : QString());
}

bool blankRow(const QStringList& row) {
    for (const QString& cell : row)
        if (!cell.trimmed().isEmpty()) return false;
    return true;
}

bool digitsOnly(const QString& t) {
    for (QChar ch : t)
        if (!ch.isDigit() || ch.unicode() > 127) return false;
    return true;
}

}  // namespace

void ImportBatch::line() {
    if (!tx_ || !tx_->open()) tx_.emplace(c_);
}

void ImportBatch::photo(int lineNo, const QString& code, app::StagedFile f) {
    photos_.push_back({lineNo, code, std::move(f)});
}

void ImportBatch::stored(int lineNo, const QString& code) {
    pending_.push_back({lineNo, code});
    if (int(pending_.size()) >= kBatch) close();
}

void ImportBatch::close() {
    const bool ok = !tx_ || !tx_->open() || tx_->commit();
    if (!ok) {
        const QString error = tx_->error();
        for (const auto& [lineNo, code] : pending_)
            out_.issues.push_back({lineNo, code, QString::fromUtf8("保存失败：") + error, false});
    } else {
        out_.stored += int(pending_.size());
        for (Photo& p : photos_)
            if (!PlacePersonPhoto(c_, p.file, p.code))
                out_.issues.push_back({p.lineNo, p.code, QString::fromUtf8("照片保存失败"), true});
    }
    photos_.clear();   // uncommitted ones are removed
    pending_.clear();
    tx_.reset();
}

QString importLineFault(QStringList& f, const ImportOptions& o) {
    const ImportTexts& t = o.texts;
    auto title = [&](int i) { return i < t.titles.size() ? t.titles[i] : csvFields().value(i); };
    if (f[0].isEmpty()) return t.codeEmpty;
    if (f[1].trimmed().isEmpty()) return t.nameEmpty;
    // The form's boxes: name 20, card number 10, ID number 18, phone 11,
    // ethnic group 12 characters; the columns hold 50 or 200.
    struct Limit { int field; int chars; };
    constexpr Limit kLimits[] = {{0, 50},  {1, 20},  {3, 10},  {4, 200}, {5, 50},  {6, 50},  {10, 50},
                                 {12, 11}, {13, 12}, {14, 200}, {15, 200}, {16, 200}, {17, 200}};
    for (const Limit& l : kLimits)
        if (f[l.field].size() > l.chars) return t.tooLong.arg(title(l.field)).arg(l.chars);
    // A department path is cut into departments of 50 characters at most.
    for (const QString& d : f[4].split(','))
        if (d.size() > 50) return t.tooLong.arg(title(4)).arg(50);
    if (o.cardRequired && f[3].isEmpty()) return t.cardEmpty;
    const QString& id = f[2];
    if (o.idRequired && id.isEmpty()) return t.idEmpty;
    if (!id.isEmpty()) {
        // Digits, an upper-case X only as the last character, 15 or 18 long.
        const QString body = id.endsWith('X') ? id.chopped(1) : id;
        if ((id.size() != 15 && id.size() != 18) || !digitsOnly(body)) return t.idInvalid;
    }
    if (!digitsOnly(f[12])) return t.phoneInvalid;
    if (!f[11].trimmed().isEmpty()) {
        const auto d = app::StrToDateTimeEx(f[11]);
        if (!d || d->time() != QTime(0, 0)) return t.birthdayInvalid;
        f[11] = d->date().toString("yyyy-MM-dd");
    }
    if (!f[9].trimmed().isEmpty()) {
        const auto d = app::StrToDateTimeEx(f[9]);
        if (!d) return t.validityInvalid;
        f[9] = d->toString("yyyy-MM-dd HH:mm:ss");
    }
    return {};
}

PassMode importPassMode(const QString& text) {
    static const QStringList modes{"人脸模式",       "刷卡模式",         "人脸或刷卡模式", "人脸+刷卡模式",
                                   "人脸+身份证模式", "人脸+身份证白名单模式", "身份证模式",     "人或身份证模式"};
    const qsizetype i = modes.indexOf(text);
    if (i < 0) return {modes[2], 3};
    return {modes[i], int(i) + 1};
}

QString LastPathElement(const QString& path) {
    const QStringList parts = path.split(',');
    return parts.isEmpty() ? path : parts.last();
}

QString EnsureDepartmentPath(db::Connection& c, const QString& path, const QString& startNode, int scene,
                             const QString& ungrouped) {
    const QStringList elements = path.split(',');
    QString previous = startNode;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QString& element = elements[i];
        if (scene == 2 && i == elements.size() - 1) {
            ensureEnterprise(c, scene, element, previous, ungrouped);
        } else {
            if (element == ungrouped) return ungrouped;
            if (!findDepartment(c, element)) {
                int level = 1, parent = -2;
                if (!previous.isEmpty())
                    if (const auto up = findDepartment(c, previous)) {
                        level = up->level + 1;
                        parent = up->id;
                    }
                insertOrgRow(c, scene, level, element, QString(), parent, 1);
            }
        }
        previous = element;
    }
    return elements.isEmpty() ? path : elements.last();
}

QString resolveImportPhoto(const QString& photoFolder, const QString& field) {
    QString rel = field.trimmed();
    rel.replace('\\', '/');
    if (rel.isEmpty() || rel.startsWith('/') || rel.contains(':')) return {};
    QStringList parts = rel.split('/', Qt::SkipEmptyParts);
    for (const QString& p : parts)
        if (p == "." || p == "..") return {};
    if (parts.isEmpty()) return {};
    const QDir folder(photoFolder);
    const QString base = folder.absolutePath();
    const QStringList folderParts = base.split('/', Qt::SkipEmptyParts);
    // The longest run of the folder's last components that begins the field.
    QStringList candidates;
    for (qsizetype n = std::min(folderParts.size(), parts.size() - 1); n >= 1; --n)
        if (folderParts.mid(folderParts.size() - n) == parts.mid(0, n)) {
            candidates << base + "/" + parts.mid(n).join('/');
            break;
        }
    candidates << base + "/" + parts.join('/');
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    for (const QString& cand : candidates) {
        const QFileInfo fi(cand);
        if (!fi.exists()) continue;
        const QString real = fi.canonicalFilePath();
        if (canonicalBase.isEmpty() || !real.startsWith(canonicalBase + "/")) return {};
        return cand;
    }
    return candidates.last();  // inside the folder, not there: a missing photo
}

ImportOutcome runPersonImport(db::Connection& c, const ImportOptions& o, const ImportHooks& h) {
    ImportOutcome out;
    QFile file(o.csvPath);
    if (!file.open(QIODevice::ReadOnly)) {
        out.status = ImportOutcome::FileError;
        out.error = file.errorString();
        return out;
    }
    const std::vector<QStringList> rows = parsePersonCsv(file.readAll());
    out.lines = rows.empty() ? 0 : int(rows.size()) - 1;
    int failures = 0;  // photos missing or unreadable in a row
    QString prevDepartmentText, prevDepartment, prevPosition;
    bool havePrevDepartment = false;
    int lastPercent = -1;
    std::map<QString, int> firstLineOf;  // codes stored or about to be, and their lines
    ImportBatch batch(c, out);
    for (size_t r = 1; r < rows.size(); ++r) {
        batch.line();
        if (h.cancelled && h.cancelled()) {
            batch.close();
            out.status = ImportOutcome::Cancelled;
            return out;
        }
        const int lineNo = int(r) + 1;
        const QStringList& row = rows[r];
        if (blankRow(row)) continue;
        if (row.size() < kFields) {
            batch.close();
            out.status = ImportOutcome::OldTemplate;
            return out;
        }
        ++out.read;
        const int percent = int(r) * 100 / out.lines;
        if (percent != lastPercent && h.progress) h.progress(percent);
        lastPercent = percent;

        LineValues v;
        v.f = row.mid(0, kFields);
        const QString code = v.f[0];
        // The code names the photo file and the person on the terminals.
        if (!code.isEmpty() && !isSafeFileCode(code)) {
            out.issues.push_back({lineNo, code, QString::fromUtf8("人员编号只能由数字和字母组成"), false});
            continue;
        }
        const QString fault = importLineFault(v.f, o);
        if (!fault.isEmpty()) {
            out.issues.push_back({lineNo, code, fault, false});
            continue;
        }
        // A code twice in one file: the first line stands.
        // (Codes compare without regard to case, as the column does.)
        if (const auto seen = firstLineOf.find(code.toUpper()); seen != firstLineOf.end()) {
            out.issues.push_back({lineNo, code, o.texts.duplicateCode.arg(seen->second), false});
            continue;
        }

        // Photo: written beside its target, in place once the batch is committed.
        std::optional<app::StagedFile> staged;
        const QString photoField = v.f[16];
        if (!photoField.isEmpty() && failures != kNoMorePhotos) {
            const QString path = resolveImportPhoto(o.photoFolder, photoField);
            bool loaded = false;
            LoadedPhoto photo;
            if (path.isEmpty()) {
                out.issues.push_back({lineNo, code, QString::fromUtf8("照片路径不在所选照片文件夹内"), true});
                ++failures;
            } else if (!QFileInfo::exists(path)) {
                out.issues.push_back({lineNo, code, QString::fromUtf8("照片文件不存在"), true});
                ++failures;
            } else {
                photo = loadPhotoFile(path, o.programFolder, true);
                if (photo.ok) {
                    loaded = true;
                    failures = 0;
                } else if (photo.recognised) {
                    out.issues.push_back({lineNo, code, QString::fromUtf8("照片无法读取"), true});
                    ++failures;
                } else {
                    out.issues.push_back({lineNo, code, QString::fromUtf8("照片格式无法识别"), true});
                }
            }
            if (failures > 3) {
                batch.close();
                if (!h.askContinueWithoutPhotos || !h.askContinueWithoutPhotos()) {
                    out.status = ImportOutcome::Stopped;
                    return out;
                }
                failures = kNoMorePhotos;
            }
            if (loaded) {
                bool keep = true;
                if (h.checkFace) {
                    const FaceCheck fc = h.checkFace(photo.image);
                    if (fc.status == FaceCheck::OneFace) {
                        v.checkText = o.goodPhotoText;
                    } else if (fc.status == FaceCheck::Unavailable) {
                        v.checkText = o.uncheckedPhotoText;
                    } else {
                        keep = false;
                        out.issues.push_back({lineNo, code, o.badPhotoText, true});
                    }
                }
                if (keep) {
                    const QString rel = photoRelativePath(code);
                    const QString target = staged.emplace(o.programFolder + rel).stagingPath();
                    bool saved = false;
                    if (photo.kind == PhotoKind::Jpeg || photo.kind == PhotoKind::Bmp)
                        saved = SaveAsJPG(photo.image, target, jpegQualityBySize(photo.kind, QFileInfo(path).size()));
                    else if (photo.kind == PhotoKind::Png)
                        saved = SaveAsJPG(PictureToJPEG(photo.image, photo.image.width(), photo.image.height()),
                                          target, -1);
                    if (saved) {
                        v.photoPath = rel;
                        v.photoStored = true;
                    } else {
                        v.checkText.clear();
                        out.issues.push_back({lineNo, code, QString::fromUtf8("照片保存失败"), true});
                    }
                }
            }
        }

        v.mode = importPassMode(v.f[7]);
        v.judgeDatetime = v.f[9].isEmpty() ? o.nowText : v.f[9];

        // Department: a text equal to the previous line's is not looked up again.
        const QString depText = v.f[4];
        if (depText.isEmpty()) {
            v.department = o.ungrouped;
        } else if (havePrevDepartment && depText == prevDepartmentText) {
            v.department = prevDepartment;
        } else {
            v.department = EnsureDepartmentPath(c, depText, o.startNode, o.scene, o.ungrouped);
            prevDepartmentText = depText;
            prevDepartment = v.department;
            havePrevDepartment = true;
        }
        const QString position = v.f[5];
        if (!position.isEmpty() && position != prevPosition) ensurePosition(c, o.scene, position);
        prevPosition = position;

        v.note = v.f[17].isEmpty() ? o.defaultNote : v.f[17];
        v.judge = v.f[8] == "1" ? "1" : "0";
        const QString templ = v.f[6];
        v.powerMode = templ.isEmpty() ? o.defaultTemplate : templ;
        const bool grants = !templ.isEmpty() && templ != o.noneText;

        const auto existing = lookUp(c, code);
        if (!existing) {
            out.issues.push_back({lineNo, code, QString::fromUtf8("数据库错误：") + c.lastError(), false});
            continue;
        }
        if (!*existing) {
            if (!insertImported(c, v)) {
                out.issues.push_back({lineNo, code, QString::fromUtf8("保存失败"), false});
                continue;
            }
            if (grants) GrantTemplateDevices(c, code, templ);
        } else {
            if (!updateImported(c, v)) {
                out.issues.push_back({lineNo, code, QString::fromUtf8("保存失败"), false});
                continue;
            }
            // A changed person goes to the terminals again, as after an edit.
            if (grants && templ != (*existing)->powerMode)
                ChangePersonTemplate(c, code, (*existing)->powerMode, templ);
            else
                MarkPersonPowerRows(c, code, (*existing)->powerMode, (*existing)->powerMode);
        }
        firstLineOf.emplace(code.toUpper(), lineNo);
        if (staged && v.photoStored) batch.photo(lineNo, code, std::move(*staged));
        batch.stored(lineNo, code);
    }
    batch.close();
    if (h.progress && out.read > 0) h.progress(100);
    return out;
}

QStringList importIssueLines(const std::vector<ImportIssue>& issues) {
    QStringList out;
    for (const ImportIssue& i : issues)
        out << QString::fromUtf8("第%1行 [%2] %3%4")
                   .arg(i.line)
                   .arg(i.code, i.reason, i.stored ? QString::fromUtf8("（人员已保存，无照片）") : QString());
    return out;
}

}  // namespace persons
