// The pass record the handler works on, built from a slot of the record
// rings, and the pure rules of one pass: type text, temperature, snapshot
// name. No database, no widgets.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "devices/intake.h"

namespace records {

// One pass as the handler receives it (the handler's own copy).
struct TMyImageInfo {
    QString personId;      // trimmed, up to 36 characters
    QString name;          // name as the terminal knows it
    QString passTime;      // "yyyy-mm-dd hh:nn:ss" (real-time) or the terminal's text
    int passMillis = 0;    // milliseconds of the terminal's time, 0 when it sends none
    bool realtime = false; // from the real-time ring (pictures), else pushed
    int passType = 0;      // ucPersonType: 1 permitted, 2 without permission, 3 visitor, 4 stranger
    QString compareText;   // "成功" / "失败"
    QString listText;      // "黑名单" for pass type 2, else "白名单"
    QString snapPath;      // full path of the saved snapshot, "" when none
    QString temperature;   // as the terminal wrote it, "" when absent
    int recordType = 0;    // ucRecordType
    int devAutoId = 0;     // Dev_AutoId at arrival
    // ID-card block (pushed records only).
    QString cardName, cardEthnic, cardGender, cardBirthday, cardExpiry, cardAuthority, cardIdNumber, cardAddress;
    QString cardPhotoPath;  // full path of the card photo, "" when none
    bool hasCard() const { return !cardName.isEmpty() && !cardIdNumber.isEmpty(); }
};

// Builds the pass of a ring slot. Real-time snapshot times come as
// "yyyymmddhhnnss[zzz]" and become "yyyy-mm-dd hh:nn:ss"; pushed records keep
// the terminal's text. The card block is read from the slot's extra bytes.
TMyImageInfo passFromSlot(const app::TDevImageCB& slot, bool realtime);

// Texts of the current language used for the type of a pass.
struct PassTexts {
    QString stranger, noPermission, owner, staff, staffMember, visitor, unknown;
};
// The public texts of the current language (any thread).
PassTexts currentPassTexts();

// Step 5: the type text from pass type, record type and scene.
QString passTypeText(int passType, int recordType, int scene, const PassTexts& t);

// Temperature text -> value; 0 when empty or not a number.
double readTemperature(const QString& text);
// "0.0" form.
QString temperatureText(double t);

// Pass time text -> local date-time ('.', '/', '\' accepted between date
// parts); nothing when it is not a date-time.
std::optional<QDateTime> readPassTime(const QString& text);

// Only [0-9A-Za-z_-] of a person id go into a file name; every other
// character becomes '_' (so "../x" is "___x").
QString sanitisedFileId(const QString& personId);

// Relative snapshot path without the collision counter:
// "SaveFacePic/yyyymm/yyyymmdd/<id>_<yyyymmddhhnnsszzz>.jpg", the time being
// the pass time; `millis` (0..999) comes from the terminal's own time when it
// has them.
QString snapshotRelativePath(const QString& personId, const QDateTime& passTime, int millis);

// Copies `source` into the program folder under `relative`, adding "_1",
// "_2"... before ".jpg" while the name is taken. Returns the relative path
// used, or "" with *error set when the folders cannot be made or the copy
// fails.
QString copySnapshot(const QString& programFolder, const QString& source, const QString& relative, QString* error);

// Text from the first "image" on (the whole text when it has none).
QString cutAtImage(const QString& path);

}  // namespace records
