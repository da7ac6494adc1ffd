// Settings write report.
#include "foundation/ui/settings_report.h"

#include "base/inifile.h"
#include "base/log.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"

namespace uikit {

// Languages other than 1 and 2 get the Simplified Chinese text.
QString settingsWriteFailedText(const QString& path, int language) {
    if (language == 2) return "The settings were not saved: the file cannot be written: " + path;
    const QString zh = "设置未保存：设置文件无法写入：" + path;
    return language == 1 ? texts::ToTraditionalChinese(zh) : zh;
}

// Passes `written` through, so a caller can wrap its write call and still test the outcome. The
// log line comes first because the message box returns only once it is closed.
bool reportSettingsWrite(bool written, const QString& path) {
    if (written) return true;
    app::WriteDayLog("设置文件写入失败:" + path, "SoftOperation.txt");
    app::ShowMessageBoxEx(settingsWriteFailedText(path, texts::CurrentLanguage), texts::CurrentLanguage);
    return false;
}

QString settingsUnreadableText(const QString& path, int language) {
    // The CR splits the message into two lines; the message box turns it into a line break.
    if (language == 2)
        return "The settings file cannot be read: " + path +
               "\rThe program runs on the default settings; old records and pictures are not deleted.";
    const QString zh = "设置文件无法读取：" + path + "\r程序按默认设置运行，不删除旧记录和图片。";
    return language == 1 ? texts::ToTraditionalChinese(zh) : zh;
}

// True means trouble here, whereas true from reportSettingsWrite means success. A readable file
// returns at once, with no log line and no box.
bool reportSettingsUnreadable(const QString& path) {
    if (!ini::isUnreadable(path.toStdString())) return false;
    app::WriteDayLog("设置文件无法读取:" + path, "SoftOperation.txt");
    app::ShowMessageBoxEx(settingsUnreadableText(path, texts::CurrentLanguage), texts::CurrentLanguage);
    return true;
}

}  // namespace uikit
