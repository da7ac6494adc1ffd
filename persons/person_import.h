// The batch person import: the lines of a person CSV file (the export's
// layout) with a folder of photos become rows of FC_person; departments and
// positions named in the file are created, photos checked and stored below
// PerPic/, and the terminals of each person's template granted.
//
// Threads: runPersonImport runs on the calling thread (the import worker)
// on a connection that thread owns; the hooks are called on that thread.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "base/staged_file.h"
#include "db/connection.h"
#include "db/transaction.h"
#include "persons/photo.h"

namespace persons {

// Pass-mode texts of the import and the numbers stored in Per_InOutModeInt;
// any other text is stored as "人脸或刷卡模式" with 3.
struct PassMode {
    QString text;
    int number = 3;
};
PassMode importPassMode(const QString& text);

// The last element of a comma-separated department path.
QString LastPathElement(const QString& path);

// Walks the comma-separated department path, creating the departments (in
// the office-building scene the last element as an enterprise) that do not
// exist: the first below the department named `startNode` (or at level 1),
// each further one below the one before. Returns the department name the
// person gets: the last element, or "未分组" where the path names it.
QString EnsureDepartmentPath(db::Connection& c, const QString& path, const QString& startNode, int scene,
                             const QString& ungrouped);

// The photo named by a line, resolved inside the chosen photo folder: the
// field is taken relative to the folder ('\' and '/' both separate); when the
// folder's own last components start the field ("Pic" and "Pic\1.jpg") they
// are not doubled. "" when the field leaves the folder (absolute, "..", a
// drive, or a link that points out of it).
QString resolveImportPhoto(const QString& photoFolder, const QString& field);

// Reasons of refused lines, in the page's language (Chinese by default).
struct ImportTexts {
    QString codeEmpty = QString::fromUtf8("人员编号不能为空");
    QString nameEmpty = QString::fromUtf8("人员姓名不能为空");
    QString cardEmpty = QString::fromUtf8("卡片编号不能为空");
    QString idEmpty = QString::fromUtf8("身份证号不能为空");
    QString idInvalid = QString::fromUtf8("您输入的不是有效身份证号");
    QString phoneInvalid = QString::fromUtf8("您的手机号码中有非法字符串.");
    QString birthdayInvalid = QString::fromUtf8("出生日期不是有效日期");
    QString validityInvalid = QString::fromUtf8("有效期不是有效日期时间");
    QString tooLong = QString::fromUtf8("%1超过%2个字符");  // %1 the column's title, %2 its limit
    QString duplicateCode = QString::fromUtf8("文件中人员编号重复，已保留第%1行");  // %1 the line kept
    // Column titles for tooLong, in file order (the export header's titles).
    QStringList titles;
};

struct ImportOptions {
    QString csvPath;
    QString photoFolder;
    QString programFolder;  // with a trailing '/'
    int scene = 2;
    QString startNode;      // text of the tree node selected at the start, "" for none
    QString ungrouped = QString::fromUtf8("未分组");
    QString noneText = QString::fromUtf8("无");
    QString defaultTemplate = QString::fromUtf8("全天候通行");
    QString defaultNote = QString::fromUtf8("批量导入");
    QString nowText;        // validity end of lines without one
    QString goodPhotoText;  // check texts: one face / not one face / not checked
    QString badPhotoText;
    QString uncheckedPhotoText;
    bool cardRequired = false;  // [Person] ICNum = "1"
    bool idRequired = false;    // [Person] PerID = "1"
    ImportTexts texts;
};

// The entry form's checks of one line's 18 fields, as the form applies them
// to typed values (required fields, the input filters and lengths of its
// boxes, dates its pickers can hold) and the widths of the columns; the
// refusal reason, "" for a line that may be stored. Dates are normalised in
// place: the birthday to yyyy-MM-dd, the validity end to yyyy-MM-dd HH:mm:ss.
QString importLineFault(QStringList& fields, const ImportOptions& o);

// One line that was not stored, or stored without its photo.
struct ImportIssue {
    int line = 0;   // line number in the file (the header is line 1)
    QString code;
    QString reason;
    bool stored = false;  // the person was stored, only the photo was not
};

struct ImportOutcome {
    enum Status {
        Done,         // every line read
        OldTemplate,  // a line of fewer than 18 fields stopped the reading
        Stopped,      // the operator ended it at the photo question
        Cancelled,    // the worker was asked to end
        FileError,    // the file could not be read
    };
    Status status = Done;
    int lines = 0;   // person lines in the file (lines minus the header)
    int read = 0;    // lines read
    int stored = 0;  // persons inserted or updated (committed)
    std::vector<ImportIssue> issues;
    QString error;
};

struct ImportHooks {
    // Percentage of lines read; called when it changes.
    std::function<void(int percent)> progress;
    // The face check of a loaded photo; empty = no check (the setting is off).
    std::function<FaceCheck(const QImage&)> checkFace;
    // The photo question after the fourth missing photo in a row: true goes
    // on without photos, false ends the import.
    std::function<bool()> askContinueWithoutPhotos;
    // True when the import shall end now.
    std::function<bool()> cancelled;
};

// Lines are written in transactions of up to 200 lines, so a large file
// does not commit every statement on its own; a batch is closed before the
// operator is asked anything and when the import ends. A line counts as
// stored in `out` once its batch is committed; a failed commit lists every
// line of the batch among the issues. The batch's photos take their places
// only once it is committed, and are dropped with a failed one; a photo that
// cannot take its place is listed as an issue of its stored line.
class ImportBatch {
public:
    ImportBatch(db::Connection& c, ImportOutcome& out) : c_(c), out_(out) {}
    ~ImportBatch() { close(); }
    ImportBatch(const ImportBatch&) = delete;
    ImportBatch& operator=(const ImportBatch&) = delete;
    void line();                                   // opens the transaction
    void photo(int lineNo, const QString& code, app::StagedFile f);  // a stored line's photo
    void stored(int lineNo, const QString& code);  // the line's writes are done
    void close();

private:
    static constexpr int kBatch = 200;
    db::Connection& c_;
    ImportOutcome& out_;
    std::optional<db::Transaction> tx_;  // the open batch's
    std::vector<std::pair<int, QString>> pending_;
    struct Photo {
        int lineNo;
        QString code;
        app::StagedFile file;
    };
    std::vector<Photo> photos_;
};

ImportOutcome runPersonImport(db::Connection& c, const ImportOptions& o, const ImportHooks& h);

// The issues as text lines ("第N行 [code] reason"), for the panel and the saved list.
QStringList importIssueLines(const std::vector<ImportIssue>& issues);

}  // namespace persons
