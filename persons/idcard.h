// ID-card reading for the person form: the binding of the reader client
// library (IDC/libCardovan.so beside the program, loaded by its full path),
// the card record cut by bytes in one of its three layouts and converted
// from GBK afterwards, and the portrait the reader service leaves in IDC/.
//
// Threads: the binding and reads are the UI thread's (one binding per
// process, never unloaded).
#pragma once

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>
#include <optional>

namespace persons {

// Card holder fields in UTF-8, trimmed.
struct IdCardRecord {
    QString name, gender, ethnic, birth, address, idNumber, authority, validFrom, validTo;
};

// The record's layout follows from its length: 175 bytes the Synjones
// layout (32-byte nation), 149 bytes the CVR layouts (6-byte nation; the
// last 20 bytes hold the validity as two 10-byte fields or as one joined
// 20-byte field). Anything else is no record.
std::optional<IdCardRecord> parseIdCardRecord(const QByteArray& gbk);

// "1990.10.23" / "1990-10-23" / "19901023" -> the date; invalid otherwise.
QDate cardDate(const QString& text);

// Files of the reader below the program folder (with a trailing '/').
QString cardServiceFile(const QString& programFolder);   // IDC/IDLectorim
QString cardClientLibrary(const QString& programFolder); // IDC/libCardovan.so
// The portrait the service left for the last card: IDC/zp.jpg, else the
// bitmap of the CVR readers (IDC/zp.bmp); "" when neither is there.
QString cardPortraitFile(const QString& programFolder);
// The shared memory the client library and the service use: the
// environment's CARDOVAN_SHARED_MEMORY, else "CVRRead_Data".
QString cardReaderAreaName();

// Binds OpenPort and ReadBaseMsg of the library at `path`. A library that
// cannot be loaded or lacks an entry point binds nothing (the library is
// never unloaded).
void LoadIDCardReaderDll(const QString& path);
bool cardReaderBound();
// ReadBaseMsg(n, buffer of 2049 zero bytes): 1 with the record in *record;
// anything else is no new card (0 when nothing is bound).
int ReadBaseMsg(int n, QByteArray* record);

// Copies the portrait to `imageFolder` + idNumber + ".jpg" (a bitmap is
// converted), replacing an older copy; the copy's path, "" on failure or
// when the ID number cannot name a file.
QString copyCardPortrait(const QString& portrait, const QString& imageFolder, const QString& idNumber);
// The picture as the form shows it: stretched to 145 x 147 when it is
// wider than 145 or higher than 147, else at its own size.
QImage cardPortraitImage(const QImage& picture);

}  // namespace persons
