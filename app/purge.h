// Nightly purge of old pass records, picture folders and log day folders.
// "Today" is a parameter so tests can pin it.
#pragma once

#include <QDate>
#include <QString>

namespace db {
class Connection;
}

namespace app {

// The same day of the month as `today`, `months` months earlier; a day that
// does not exist in that month becomes its last day (31 March, 1 month ->
// 29 February in a leap year).
QDate cutoffDay(const QDate& today, int months);

// Retention months of a [Basic] key: -1 (delete nothing) when Save = "1"
// keeps everything or when the settings file exists but cannot be read
// (logged); 12 when the key is missing or not an integer.
int retentionMonths(const QString& iniPath, const char* key);

// Deletes FC_InOut rows at or before 00:00 of the cutoff day (RecordMonth).
// Returns the number of rows deleted, or -1 on error / when records are kept.
int PurgeOldRecords(db::Connection& connection, const QString& iniPath, const QDate& today);

// Log day folders below ProgramFolder()+"LOG" older than one month.
void PurgeLogFolders(const QDate& today);
// Picture folders below ProgramFolder()+"SaveFacePic" older than PicMonth,
// and the pictures of ProgramFolder()+"imageface" last written before then.
void PurgePictureFolders(const QString& iniPath, const QDate& today);

// Deletes a folder tree (files first, then folders). False when something stayed.
bool DeleteFolderTree(const QString& folder);

// Creates ProgramFolder()+folder and then ProgramFolder()+subFolder when missing.
void SaveFacePicture(const QString& folder, const QString& subFolder);

// The whole night's purge on a worker thread with its own connection:
// records, then log folders, then picture folders; nothing is reported back
// beyond the logs.
void StartNightlyPurge(const QDate& today);
// Waits until a running purge worker has ended (the main window's end).
void WaitForNightlyPurge();

}  // namespace app
