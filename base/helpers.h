// Shared run-time helpers: text and date conversions, field extraction,
// process control, the card-reader service start and picture helpers.
// None keeps state; all may run on any thread.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>

namespace app {

// Field `fieldNo` (from 1) of text[0..lastIndex] split at `sep`, cut to
// maxLen characters, into `field`; returns its length. Nothing (0) unless the
// text is not empty, maxLen > 1 and fieldNo >= 1.
int ExtractDelimitedField(const QString& text, int lastIndex, QChar sep, int maxLen, QString& field,
                          int fieldNo);
// Occurrences of `c` in text; 0 when the text is blank.
int CountSeparatedItems(const QString& text, QChar c);
bool IsBlankText(const QString& text);
// Trimmed text of digits only (true for an empty text).
bool IsDigitText(const QString& text);
// Bit digits (first most significant, any digit but '0' counts 1) to upper
// hex with at least two digits: "1111100" -> "7C", "" -> "00".
QString BitTextToHex(const QString& bits);
// Trimmed hex text to int; non-hex characters count 0; "" -> 0.
int HexTextToInt(const QString& text);
// Date or date-time text with '.', '\', '/' or '-' between year, month, day;
// nullopt when it is not a valid date.
std::optional<QDateTime> StrToDateTimeEx(const QString& text);
// 32 upper-case hex digits, no braces or dashes.
QString NewGuidText();
// A word stored in Simplified Chinese (in the database and the settings
// files, whatever the language) with its English name.
struct StoredWord {
    const char* zh;
    const char* en;
};
// The name after the largest number that follows `base` in `names`: base + 1
// when none does ("新建区域", {"新建区域2", "新建区域二楼"} -> "新建区域3").
// Only names where a run of ASCII digits (nothing else) follows the base
// count; numbers of any length count by their value.
QString NextNumberedName(const QString& base, const QStringList& names);
// Writes folder + "iniconfig/Nation.ini" with the 57 nation codes.
void WriteNationCodes(const QString& folder);
// The ethnic groups in code order ("01" first), and their stored names.
std::span<const StoredWord> NationWords();
const QStringList& NationNames();
// The two gender words, "男" first.
std::span<const StoredWord> GenderWords();
// A worker's type words, "建筑工人" first, and the yes/no words ("是" first)
// of the team-leader flag.
std::span<const StoredWord> WorkerTypeWords();
std::span<const StoredWord> YesNoWords();
bool WriteIniValue(const QString& file, const QString& section, const QString& key, const QString& value);
// A TCP port of the program's settings file: a value outside 1..65535 (or no
// number) is refused with a line in the day's "InitSoft.txt" and `def` is used.
int ReadPortSetting(const char* section, const char* key, int def);

// Local wall-clock time to stored seconds with the fixed UTC+8 rule: the
// fields as UTC minus 28800, whatever the machine's time zone.
qint64 LocalToStoredSeconds(const QDateTime& local);
QDateTime StoredSecondsToLocal(qint64 seconds);

// Processes, found by executable name ("VexaDaemon.exe" and "VexaDaemon" are
// the same name here; case is ignored). A non-empty `onlyUnder` restricts the
// kill to executables inside that folder (another installation's or another
// session's copies are left alone).
bool KillProcessByName(const QString& exeName, const QString& onlyUnder = {});
// Running processes of that name whose executable lies inside `folder`
// (ended processes not waited for yet are left out).
QList<qint64> FindProcessIdsUnder(const QString& exeName, const QString& folder);
// For the watchdog asks it to quit (RunFlag "2"); otherwise KillProcessByName.
bool KillTaskOrStopWatchdog(const QString& exeName);
// Executable names of all running processes, comma-separated.
QString ListProcessNames();
bool IsProcessRunningWmi(const QString& exeName);
QList<qint64> FindProcessIds(const QString& exeName);
// True on a 64-bit system.
bool IsWindows64();
// Starts the ID-card reader service ProgramFolder() + "IDC/IDLectorim", in
// that folder, when no service holds its lock; nothing when it is missing.
// A non-empty `areaName` serves another shared area than "CVRRead_Data".
void StartIDCardReaderService(const QString& areaName = {});
// Single-instance lock of the service serving `areaName` ("" = the default area).
QString CardServiceLockName(const QString& areaName);

// A stored picture path that can be used here, or "" (see the source).
QString ResolvePicturePath(const QString& path);
// JPEG copy of a bitmap file (libjpeg, quality 1..100); true when written.
bool ConvertBmpToJpeg(const QString& bmpFile, const QString& jpegFile, int quality);

}  // namespace app
