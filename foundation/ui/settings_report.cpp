// Settings write report.
#include "foundation/ui/settings_report.h"

#include "base/log.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"

namespace uikit {

QString settingsWriteFailedText(const QString& path, int language) {
    if (language == 2) return "The settings were not saved: the file cannot be written: " + path;
    const QString zh = "设置未保存：设置文件无法写入：" + path;
    return language == 1 ? texts::ToTraditionalChinese(zh) : zh;
}

bool reportSettingsWrite(bool written, const QString& path) {
    if (written) return true;
    app::WriteDayLog("设置文件写入失败:" + path, "SoftOperation.txt");
    app::ShowMessageBoxEx(settingsWriteFailedText(path, texts::CurrentLanguage), texts::CurrentLanguage);
    return false;
}

}  // namespace uikit
