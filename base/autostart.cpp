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

QString autostartProgram() {
    QFile f(autostartEntryPath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString exec;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Exec=")) exec = QString::fromUtf8(line.mid(5)).trimmed();
    // The desktop-entry string level first, then the quoting of execQuoted().
    QString value;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar next = i + 1 < exec.size() ? exec[i + 1] : QChar();
        if (exec[i] != '\\' || !QStringLiteral("\\stnr").contains(next)) {
            value += exec[i];
            continue;
        }
        ++i;
        value += next == 's' ? QChar(' ') : next == 't' ? QChar('\t') : next == 'n' ? QChar('\n')
                 : next == 'r' ? QChar('\r') : next;
    }
    if (!value.startsWith('"')) return value.section(' ', 0, 0);
    QString program;
    for (qsizetype i = 1; i < value.size(); ++i) {
        if (value[i] == '"') return program;
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        program += value[i];
    }
    return {};  // no closing quote
}

bool disableAutostart(const QString& onlyUnder) {
    const QString path = autostartEntryPath();
    if (!QFile::exists(path)) return true;
    if (!onlyUnder.isEmpty()) {
        const QString program = autostartProgram();
        if (!QDir::isAbsolutePath(program)) return false;
        const QString folder = QDir::cleanPath(onlyUnder) + "/";
        const QString canonicalFolder = QDir(onlyUnder).canonicalPath() + "/";
        const QString canonical = QFileInfo(program).canonicalFilePath();
        const bool inside = QDir::cleanPath(program).startsWith(folder) ||
                            (!canonical.isEmpty() && canonicalFolder.size() > 1 && canonical.startsWith(canonicalFolder));
        if (!inside) return false;
    }
    return QFile::remove(path);
}

}  // namespace app
