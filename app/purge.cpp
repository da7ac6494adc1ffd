// Nightly purge.
#include "app/purge.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <mutex>
#include <thread>

#include "base/helpers.h"
#include "base/inifile.h"
#include "base/log.h"
#include "base/paths.h"
#include "db/connection.h"

namespace app {

// Deletes data older than a cutoff day: database rows, dated log and picture folders, and loose
// picture files. The record and picture passes take their age from the settings file, while logs
// go by one fixed month. StartNightlyPurge runs the three passes in turn on one worker thread,
// which it joins before starting another, and WaitForNightlyPurge joins the last one. Failures end
// up in day logs, since the worker hands no result back.
QDate cutoffDay(const QDate& today, int months) {
    // Month arithmetic starts from the 1st, a day that every month has; the day of the month is
    // put back afterwards, capped at the month's length. For 2024-03-31 and 1 month: 2024-03-01,
    // then 2024-02-01, then min(31, 29) gives 2024-02-29.
    const QDate first(today.year(), today.month(), 1);
    const QDate month = first.addMonths(-months);
    return QDate(month.year(), month.month(), std::min(today.day(), month.daysInMonth()));
}

int retentionMonths(const QString& iniPath, const char* key) {
    const std::string p = iniPath.toStdString();
    bool unreadable = false;
    const auto doc = ini::load(p, &unreadable);
    // The file holds the site's choice, which the defaults may not stand for.
    if (unreadable) {
        WriteDayLog(QString("设置文件无法读取, 未删除 (%1): ").arg(key) + iniPath, "DeleteData.txt");
        return -1;
    }
    if (!doc.get("Basic", key)) return 12;
    const auto save = doc.get("Basic", "Save");
    if (save && ini::trim(*save) == "1") return -1;
    // Text that is no integer falls back to 12. A negative number passes through unchanged and
    // stops the callers just as -1 does.
    return ini::readInt(p, "Basic", key, 12);
}

int PurgeOldRecords(db::Connection& connection, const QString& iniPath, const QDate& today) {
    WriteDayLog("删除记录", "DeleteData.txt");
    const int months = retentionMonths(iniPath, "RecordMonth");
    if (months < 0) return -1;
    // The cutoff is converted to the stored form of IO_InOutTime, so the comparison is between
    // plain numbers. With 12 months on 2024-05-15 it is 2023-05-15 00:00: a row of exactly that
    // second goes, one a second later stays.
    const qint64 cutoff = LocalToStoredSeconds(QDateTime(cutoffDay(today, months), QTime(0, 0)));
    db::Query del(connection);
    del.setSql("DELETE FROM FC_InOut WHERE IO_InOutTime <= :cutoff");
    del.bind("cutoff", cutoff);
    if (!del.execSql()) {
        WriteDayLog("删除记录失败:" + del.lastError(), "DeleteData.txt");
        return -1;
    }
    return del.rowsAffected();
}

namespace {

// A plain folder: a real directory (no link) that its owner may change.
bool isPlainFolder(const QFileInfo& fi) {
    // isDir() follows links, so the link test is needed to keep a link to a folder from passing as
    // a folder.
    if (fi.isSymLink() || !fi.isDir()) return false;
    struct stat st{};
    if (::lstat(QFile::encodeName(fi.absoluteFilePath()).constData(), &st) != 0) return false;
    // A folder without the owner's write bit is left out of the purge.
    return (st.st_mode & S_IWUSR) != 0;
}

// Accepts names made of digits alone, so "20240315" passes while "2024-03-15" and "-5" do not. A
// digit string too long for 64 bits is refused through ok.
bool asNumber(const QString& name, qint64* out) {
    if (name.isEmpty()) return false;
    for (QChar c : name)
        if (!c.isDigit()) return false;
    bool ok = false;
    *out = name.toLongLong(&ok);
    return ok;
}

QFileInfoList plainFolders(const QString& root) {
    QFileInfoList out;
    for (const QFileInfo& fi : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (isPlainFolder(fi)) out << fi;
    return out;
}

}  // namespace

bool DeleteFolderTree(const QString& folder) {
    QDir d(folder);
    // A folder that is already gone counts as deleted.
    if (!d.exists()) return true;
    bool ok = true;
    for (const QFileInfo& fi : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        // A link to a folder is removed as a file, so the contents of its target stay untouched.
        // The deletion stands before "&& ok" so that it still runs after an earlier failure; the
        // other way round, the first failure would skip the rest.
        if (fi.isDir() && !fi.isSymLink()) ok = DeleteFolderTree(fi.absoluteFilePath()) && ok;
        else ok = QFile::remove(fi.absoluteFilePath()) && ok;
    }
    return QDir().rmdir(folder) && ok;
}

void PurgeLogFolders(const QDate& today) {
    WriteDayLog("删除日志", "DeleteData.txt");
    // Day folders are compared as yyyyMMdd numbers, whose order is the order of the dates. On
    // 2024-03-31 the cutoff is 20240229: folder 20240228 goes, 20240229 stays.
    const qint64 cutoff = cutoffDay(today, 1).toString("yyyyMMdd").toLongLong();
    for (const QFileInfo& fi : plainFolders(ProgramFolder() + "LOG")) {
        qint64 n = 0;
        if (asNumber(fi.fileName(), &n) && n < cutoff && !DeleteFolderTree(fi.absoluteFilePath()))
            WriteDayLog("getPicFilepath自动删除日志文件异常：" + fi.absoluteFilePath(), "Error.txt");
    }
}

void PurgePictureFolders(const QString& iniPath, const QDate& today) {
    WriteDayLog("删除图片", "DeleteData.txt");
    const int months = retentionMonths(iniPath, "PicMonth");
    if (months < 0) return;
    const QString cutoffText = cutoffDay(today, months).toString("yyyyMMdd");
    const qint64 cutoff = cutoffText.toLongLong();
    // Pictures lie in month folders (yyyyMM) that hold day folders (yyyyMMdd). With cutoff
    // 20240315, folder 202402 goes whole and 202404 stays; 202403 is opened, where 20240314 goes
    // and 20240315 stays.
    const QString cutoffMonth = cutoffText.left(6);
    for (const QFileInfo& month : plainFolders(ProgramFolder() + "SaveFacePic")) {
        qint64 n = 0;
        if (month.fileName() != cutoffMonth) {
            if (asNumber(month.fileName(), &n) && n < cutoffMonth.toLongLong() &&
                !DeleteFolderTree(month.absoluteFilePath()))
                WriteDayLog("getPicFilepath自动删除图片异常：" + month.absoluteFilePath(), "Error.txt");
            continue;
        }
        for (const QFileInfo& day : plainFolders(month.absoluteFilePath())) {
            if (!asNumber(day.fileName(), &n)) {
                WriteDayLog("getPicFilepath自动删除图片异常：" + day.absoluteFilePath(), "Error.txt");
                break;
            }
            if (n < cutoff) DeleteFolderTree(day.absoluteFilePath());
        }
    }
    // The visitor terminals' pictures lie in one flat folder, each file
    // rewritten at the visitor's latest visit: older than the cutoff day, gone.
    const QDateTime cutoffTime(cutoffDay(today, months), QTime(0, 0));
    for (const QFileInfo& fi : QDir(ProgramFolder() + "imageface").entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // A file written at 00:00 of the cutoff day or later stays, and links are passed over.
        if (fi.isSymLink() || fi.lastModified() >= cutoffTime) continue;
        if (!QFile::remove(fi.absoluteFilePath()))
            WriteDayLog("getPicFilepath自动删除图片异常：" + fi.absoluteFilePath(), "Error.txt");
    }
}

void SaveFacePicture(const QString& folder, const QString& subFolder) {
    const QString pf = ProgramFolder();
    // mkdir makes one level and fails when the parent is missing, so the outer folder has to come
    // first in the list.
    for (const QString& f : {folder, subFolder}) {
        const QString path = pf + normalizeStoredPath(f);
        if (!QDir(path).exists() && !QDir().mkdir(path)) WriteSDKDataLog("Error10004:cannot create " + path);
    }
}

namespace {
// The purge worker: started by the UI thread, joined before the next one
// starts and before the program ends (a detached worker would still use the
// database driver while the process tears it down).
std::mutex g_purgeMutex;
std::thread g_purge;  // guarded by g_purgeMutex
}  // namespace

void StartNightlyPurge(const QDate& today) {
    const QString iniPath = settingsPath();
    std::lock_guard<std::mutex> lock(g_purgeMutex);
    // Assigning to a thread that is still joinable would end the program. The worker never takes
    // g_purgeMutex, so waiting for it under the lock cannot deadlock.
    if (g_purge.joinable()) g_purge.join();  // last night's pass has long ended
    // Path and date are captured by value because the worker outlives this call.
    g_purge = std::thread([iniPath, today] {
        // Without a connection the record pass is skipped, and the folder passes still run.
        if (db::Connection* c = db::threadConnection("purge")) PurgeOldRecords(*c, iniPath, today);
        PurgeLogFolders(today);
        PurgePictureFolders(iniPath, today);
        db::releaseThreadConnection();
    });
}

void WaitForNightlyPurge() {
    std::lock_guard<std::mutex> lock(g_purgeMutex);
    // After a join the thread is no longer joinable, so a second call, or one before any purge
    // began, returns at once.
    if (g_purge.joinable()) g_purge.join();
}

}  // namespace app
