// XDG autostart entry of the program.
#include "base/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace app {

namespace {
// Exec value: the path in double quotes with ", `, $ and \ escaped.
QString execQuoted(const QString& program) {
    QString s;
    for (QChar ch : program) {
        if (ch == '"' || ch == '`' || ch == '$' || ch == '\\') s += '\\';
        s += ch;
    }
    // The desktop-entry string level doubles every backslash again.
    s.replace("\\", "\\\\");
    return "\"" + s + "\"";
}
}  // namespace

QString autostartEntryPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + "/.config";
    return base + "/autostart/Dravik.desktop";
}

bool enableAutostart(const QString& program) {
    const QString path = autostartEntryPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QString text = "[Desktop Entry]\nType=Application\nName=Vardeliq\nExec=" + execQuoted(program) +
                         "\nX-GNOME-Autostart-enabled=true\n";
    f.write(text.toUtf8());
    return f.commit();
}

bool disableAutostart() {
    const QString path = autostartEntryPath();
    return !QFile::exists(path) || QFile::remove(path);
}

}  // namespace app
