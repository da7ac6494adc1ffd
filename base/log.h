// Dated log files: LOG/yyyymmdd/<file> below the program folder, one line
// per call, written at once (one write, no buffer). The day's files stay
// open until the day changes; a file or folder removed meanwhile is made
// again at the next line. Safe to call from any thread; lines from several
// threads are never torn. Failures are swallowed.
#pragma once

#include <QString>

namespace app {

// time stamp + "::" + text, into the named file of today's folder.
void WriteLogFile(const QString& text, const QString& fileName);
// Same line form; the device management and visitor logs use it.
void WriteDayLog(const QString& text, const QString& fileName);
// time stamp + ":" + text, into "yyyy-mm-dd" + "SDKData.txt".
void WriteSDKDataLog(const QString& text);
// time stamp + ":" + text, into "yyyymmdd" + "SystemOpLog.txt".
void WriteSystemOpLog(const QString& text);
// time stamp + ":" + text, into the named file of today's folder.
void WriteColonLog(const QString& text, const QString& fileName);
// time stamp + ":" + text, into "yyyymmdd" + fileName.
void WriteDatedNameLog(const QString& text, const QString& fileName);
// "yyyy-mm-dd hh:nn:ss:zzz" + "-- " + text, into "DBLog.txt". Always 1.
int WriteDbLog(const QString& text);

// The time stamp of the logs: date with '-' and the time, local.
QString logTimeStamp();
// Path of today's folder: ProgramFolder() + "LOG/yyyymmdd".
QString todayLogFolder();

}  // namespace app
