// The visitor register without widgets: the visitor list as a member of the
// paged grid (its fixed condition and filters), the editor's checks, the
// pictures a save writes, the insert, update and batch count, the delete,
// the validity settings the page follows, and the export.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "db/connection.h"
#include "foundation/grid/grid.h"

namespace visitors {

// Rows that are neither signed out (4) nor deleted (5); a row without a
// state is listed.
inline const char* kListedCondition = "Vis_IsPower IS NULL OR Vis_IsPower NOT IN (4, 5)";

// FC_Visitor as a member of the paged grid, newest registration first.
grid::Member visitorMember();

// The conditions of a listing. Empty texts (or placeholders, which the page
// turns into empty texts) add nothing.
struct VisitorFilter {
    QDateTime start, end;  // registration time, both ends included
    QString name, idNumber, phone, cardNumber;
    QString verifyState;  // "" any, else "未审核", "已通过" or "已拒绝"
};
// True when the end lies before the start (in whole seconds): nothing is listed.
bool startAfterEnd(const VisitorFilter& f);
// The fixed condition, the time range (stored seconds on SQLite, the time
// text elsewhere) and the filters; ID number, phone and card number also
// match a NULL value (not an empty text).
grid::Where visitorWhere(db::Engine engine, const VisitorFilter& f);
// Removes the rows without a visitor id (every listing does, first).
bool deleteRowsWithoutId(db::Connection& c, QString* error = nullptr);

// ---- validity settings ----
// What the visitor terminal settings make of the page.
struct VisitorLayout {
    bool review = false;  // a terminal requires review
    QString mode;         // VisS_SetTimeMode of the first row read ("" when none)
};
VisitorLayout readVisitorLayout(db::Connection& c);
// The first settings row's window as the editor uses it.
struct TimeSetting {
    bool found = false;
    QString mode;          // "0" deadline, "1" duration
    QString begin, end;    // "hh:mm:ss"; end: the second field, or the fourth past midnight
    int hours = 0;         // duration mode: whole hours from begin to end
    bool endsTomorrow = false;
    QString window() const { return begin + "," + end; }
};
TimeSetting parseTimeSetting(const QString& mode, const QString& window, const QDate& today);
TimeSetting readTimeSetting(db::Connection& c, const QDate& today);
// The end time of a window text: its second field with fewer than three
// commas, else its fourth.
QString windowEnd(const QString& window);

// ---- the editor ----
enum class Invalid {
    None,
    NameEmpty,        // "人员姓名不能为空"
    DateBeforeToday,  // "有效期不能小于当前日期"
    TimeBeforeNow,    // "有效时间不能小于当前时间"
    BadIdNumber,      // "您输入的不是有效身份证号"
};
struct ValidityCheck {
    QString name, idNumber;
    QDate validDate;  // invalid: today
    QTime validTime;
    bool deadlineMode = true;  // "有效期限："
};
Invalid validateVisitor(const ValidityCheck& v, const QDateTime& now);

// A visitor id may name a file only when it is [0-9A-Za-z_-]+.
bool isSafeVisitorId(const QString& id);

// One picture of a save: the picture of its box, the file it came from.
enum class PictureKind { Face, IdCard };
struct PictureSource {
    QImage image;    // the box's picture (null: the box is empty)
    QString file;    // the photo file its input wrote or chose
};
// Quality of the written JPEG by the source file's extension and size:
// ".JPG" and ".JPEG" 15..35, ".BMP" 40..60, ".PNG" the encoder's default;
// 0 for any other extension (nothing is written).
int visitorJpegQuality(const QString& sourceFile, qint64 sourceSize);
// "snapPic.jpg" / "comparePic.jpg" after the id, in `folder`.
QString visitorPicturePath(const QString& folder, const QString& visitorId, PictureKind kind);

// The row a save writes (texts as they go into the table).
struct VisitorRow {
    QString autoId;  // the loaded row (edit and review)
    QString personId;
    QString name, idNumber, gender, ethnic, birthday, expireDate, address, authority;
    QString phone, cardNumber, visited, note;
    QString facePath, idPath;  // the pictures' final paths ("" none)
    QString setTimeLen, setTimeMode, setTime;
    QDateTime judge;           // Vis_JudgeDatetime
    QString verdict;           // "已通过" / "已拒绝" sets Vis_VerifyState on update
};

// What went wrong with a save, for the page's message.
enum class SaveFault {
    None,
    IdPictureFailed,    // "[name]访客身份证图片保存失败!"
    FacePictureFailed,  // "[name]访客拍照图片保存失败!"
    FacePictureMissing, // "[name]访客拍照图片不存在!"
    UnsafeId,           // the visitor id cannot name a file
    Database,           // "保存数据失败：" + error
};
struct SaveResult {
    SaveFault fault = SaveFault::None;
    QString error;
    bool ok() const { return fault == SaveFault::None; }
};
// Writes the pictures (each into a side file first), then inserts the row
// (row.autoId empty) or updates it; the pictures take their names only when
// the row was written, otherwise nothing is left behind. The ID photo is
// optional (no file: none); the face photo is required.
SaveResult saveVisitor(db::Connection& c, VisitorRow& row, const PictureSource& face, const PictureSource& idCard,
                       const QString& pictureFolder, const QDateTime& now);

// The newest marked listed visitor; false when none (or on an error).
struct LoadedVisitor {
    QString autoId, personId, name, idNumber, gender, ethnic, birthday, expireDate, address, authority;
    QString phone, cardNumber, visited, note, facePath, idPath, setTimeMode, setTimeLen;
    QDateTime judge;
};
bool loadNewestMarked(db::Connection& c, LoadedVisitor* out, QString* error = nullptr);
// Marked visitors (listed ones); -1 on an error.
int countMarked(db::Connection& c, QString* error = nullptr);
// Every marked visitor becomes 5 (deleted) and unmarked; rows changed, -1 on an error.
int deleteMarked(db::Connection& c, QString* error = nullptr);

// ---- export ----
// Titles and fields of the exported columns (from "人脸" on).
struct ExportColumn {
    const char* field;
    grid::Text title;
    bool apostrophe;  // written with a leading apostrophe when not empty
};
const std::vector<ExportColumn>& exportColumns();
// A stored time as "yyyy-MM-dd hh:mm:ss" (date-time values of MariaDB come
// back in ISO form).
QString storedTimeText(const QVariant& v);
// The marked listed rows under the filter, newest first, as export cells.
bool exportRows(db::Connection& c, const grid::Where& w, std::vector<QStringList>* rows, QString* error = nullptr);
// Copies the rows' pictures (ID photo first, then the face photo) below
// folder + "/SaveFacePic/", each under the part of its path from "image"
// on; a copy that would leave that folder, or fails, is skipped. Returns
// the number copied. `progress` hears (rows done, rows).
int copyExportPictures(const std::vector<QStringList>& rows, const QString& folder,
                       const std::function<void(int, int)>& progress = {});

}  // namespace visitors
