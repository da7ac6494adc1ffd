// Permission rows of FC_Power: what the columns and values mean, which rows
// the automatic sender takes, the pending-download element, the weekday mask,
// the consecutive-failure rule, and the row statements of the senders.
//
// Every state change of a row is one statement, so a row is always either
// pending or done, whatever moment the program stops at.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <vector>

#include "db/connection.h"

namespace perm {

// Pow_Opper: the operation still to be carried to the terminal.
inline constexpr int kOpAdd = 1;
inline constexpr int kOpUpdate = 2;
inline constexpr int kOpCancel = 3;   // delete the person on the terminal, then the row
inline constexpr int kOpSkip = 4;     // left pending, never sent automatically

// Pow_per_IsOK / Pow_pic_IsOK.
inline constexpr int kStateNone = 0;       // face: no photo on the terminal ("无人脸图片")
inline constexpr int kStateOnTerminal = 1;
inline constexpr int kStatePending = 2;

// Note of a row whose photo file is missing: the person went, the face did not.
inline constexpr const char* kPhotoMissingNote = "照片文件不存在";
// Note of a row whose person number is empty (no Pow_PersonID and no person).
inline constexpr const char* kNoPersonNumberNote = "人员编号为空";
// Result code written for such a row ("人员ID无效，为空，或者超过最大值"):
// a data fault, so the automatic sender leaves the row for a manual send.
inline constexpr int kNoPersonNumberCode = 28;

// Last result codes that keep a pending row out of the automatic sender.
bool excludedFromAutoSend(int serverIsOk);
// Codes of faults in the person's own data (26 ... 33).
bool isPersonDataFault(int code);

// Weekday mask of the seven day columns Monday ... Sunday: each value read as
// a digit capped at 1 (empty or non-digit: 0), Monday bit 7 ... Sunday bit 1,
// bit 0 always 0, as two upper-case hex digits ("FE" every day).
QString WeekdayMaskHex(const QStringList& mondayToSunday);

// Consecutive-failure rule of one sender run: give up once more than 3
// counted failures follow each other. Counted are non-zero results of add and
// update sends outside 26 ... 33; a success or a data fault sets it back.
class FailureCounter {
public:
    bool shouldStop() const { return count_ > 3; }
    void onSendResult(int code) { count_ = (code == 0 || isPersonDataFault(code)) ? 0 : count_ + 1; }
    int count() const { return count_; }

private:
    int count_ = 0;
};

// One pending download of a terminal (filled by the scheduler, read by the
// terminal's sender). Texts as stored; photoPath relative to the program folder.
struct TDownPerInfo {
    int powAutoId = 0;
    QString personId;   // Pow_PersonID, else the person's number; may be empty
    QString devIp;
    int devPort = 0;
    QString devPassword;
    QString name, cardNumber, idCardNumber, passPeriod, photoPath;
    int opper = 0;
    QString startTime, expireTime;
    QString weekMask;   // two hex digits
    int days[7] = {};   // Pow_PassMonday ... Pow_PassSunday as loaded (null: 0)
    // As stored when loaded, for the write-back's comparison: Pow_PersonID,
    // the person's number, whether the person (worker) row was there, and
    // the scene whose table it came from.
    QString rowPersonId, registerPersonId;
    bool personFound = false;
    int scene = 0;
};

// The photo a send carried: the file (absolute; empty when the row names
// none) and the digest of its bytes read just before the send (empty when
// there was no file).
struct SentPhoto {
    QString file;
    QByteArray digest;
};
// SHA-256 of the file's bytes; empty when it cannot be read.
QByteArray PhotoDigest(const QString& file);

// Rows with Pow_per_IsOK = 2 or Pow_pic_IsOK = 2 of the terminal (no
// result-code filter). -1 on a database error.
int CountPendingRows(db::Connection& c, int devAutoId);

// The pending rows the automatic sender takes, ordered by person number:
// the result-code filter keeps out add/update rows only, a cancel always goes. scene 1 reads workers instead of persons.
bool LoadPendingRows(db::Connection& c, int devAutoId, int scene, std::vector<TDownPerInfo>& out, QString* error = nullptr);

// Every marked row (Pow_Check <> 0) with its person and terminal, by key:
// what the download queue page sends or deletes by hand.
bool LoadMarkedRows(db::Connection& c, int scene, std::vector<TDownPerInfo>& out, QString* error = nullptr);

// " AND ..." condition that everything the download carries of the row is
// stored now as in `sent`: its rules (validity, pass periods, weekdays), its
// person number, and the person's (worker's) number, name, card number,
// ID-card number and photo path. Bound by bindSentRow.
QString sentRowUnchanged(const TDownPerInfo& sent);
void bindSentRow(db::Query& q, const TDownPerInfo& sent);

// Write-back of one add/update send of `sent` (the row as loaded, `photo`
// what the send carried of the photo file): person state, face state, notes
// and code; now as "yyyy-mm-dd hh:nn:ss". Written only while what was sent
// is what is stored now (sentRowUnchanged, and the photo file's bytes): a row
// that turned into a cancel meanwhile, or whose data changed since it was
// loaded, is left alone and stays pending for the next send. The row is
// locked before the photo is compared, so an edit that puts a new photo in
// place and then marks the rows again either comes before the comparison or
// waits for the write-back. `mark`, when valid, is written to Pow_Check.
bool WriteSendResult(db::Connection& c, const TDownPerInfo& sent, const SentPhoto& photo, int personState,
                     int faceState, const QString& personNote, const QString& faceNote, int code, const QString& now,
                     QString* error = nullptr, const QVariant& mark = {});

// Removes a cancel row after the terminal deleted the person. A row that was
// granted again meanwhile (no longer a cancel) stays.
bool DeleteCancelledRow(db::Connection& c, int powAutoId, QString* error = nullptr);

// A new permission row: template values and the operation (add, update or
// cancel), with every state pending.
struct PowerRowValues {
    int devAutoId = 0;
    int perAutoId = 0;
    QString personId;   // empty: taken from the person (worker) row
    QString powerMode;
    int passNum = 0;
    QString passPeriod;
    int days[7] = {1, 1, 1, 1, 1, 1, 1};   // Monday ... Sunday
    QString startTime = "FFFFFFFF", expireTime = "FFFFFFFF";
    int opper = kOpAdd;
};
// Inserts the row; Pow_PersonID is always written (from the person when not
// given), so a later cancel still knows whom to delete. Key or -1.
int InsertPowerRow(db::Connection& c, const PowerRowValues& v, int scene, QString* error = nullptr);

// Before a person (worker) leaves the register: every row of theirs keeps the
// person number and becomes cancel pending, so the deletion reaches each
// terminal although the person row is gone.
bool MarkRowsForPersonDelete(db::Connection& c, int perAutoId, int scene, QString* error = nullptr);

}  // namespace perm
