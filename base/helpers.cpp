// Shared run-time helpers.
#include "base/helpers.h"

#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <QTimeZone>
#include <QUuid>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include "base/inifile.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/single_instance.h"

namespace app {

int ExtractDelimitedField(const QString& text, int lastIndex, QChar sep, int maxLen, QString& field,
                          int fieldNo) {
    field.clear();
    const int end = std::min<int>(lastIndex + 1, static_cast<int>(text.size()));
    if (end <= 0 || maxLen <= 1 || fieldNo < 1) return 0;
    int pos = 0, seen = 1;
    while (pos < end && seen < fieldNo) {
        if (text[pos] == sep) ++seen;
        ++pos;
    }
    if (seen < fieldNo || pos >= end) return 0;
    int stop = pos;
    while (stop < end && text[stop] != sep && stop - pos < maxLen) ++stop;
    field = text.mid(pos, stop - pos);
    return static_cast<int>(field.size());
}

int CountSeparatedItems(const QString& text, QChar c) {
    if (IsBlankText(text)) return 0;
    return static_cast<int>(text.count(c));
}

bool IsBlankText(const QString& text) { return text.trimmed().isEmpty(); }

bool IsDigitText(const QString& text) {
    for (QChar c : text.trimmed())
        if (c < '0' || c > '9') return false;
    return true;
}

QString BitTextToHex(const QString& bits) {
    quint64 v = 0;
    for (QChar c : bits) v = (v << 1) | ((c.isDigit() && c != '0') ? 1u : 0u);
    QString h = QString::number(v, 16).toUpper();
    while (h.size() < 2) h.prepend('0');
    return h;
}

int HexTextToInt(const QString& text) {
    quint32 v = 0;
    for (QChar c : text.trimmed()) {
        int d = 0;
        if (c >= '0' && c <= '9') d = c.unicode() - '0';
        else if (c >= 'a' && c <= 'f') d = c.unicode() - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c.unicode() - 'A' + 10;
        v = (v << 4) | static_cast<quint32>(d);
    }
    return static_cast<int>(v);
}

std::optional<QDateTime> StrToDateTimeEx(const QString& text) {
    QString t = text.trimmed();
    t.replace('.', '-').replace('\\', '-').replace('/', '-');
    const int space = t.indexOf(' ');
    const QString datePart = space < 0 ? t : t.left(space);
    const QString timePart = space < 0 ? QString() : t.mid(space + 1).trimmed();
    const QStringList d = datePart.split('-');
    if (d.size() != 3) return std::nullopt;
    bool ok1, ok2, ok3;
    const QDate date(d[0].toInt(&ok1), d[1].toInt(&ok2), d[2].toInt(&ok3));
    if (!ok1 || !ok2 || !ok3 || !date.isValid()) return std::nullopt;
    QTime time(0, 0, 0);
    if (!timePart.isEmpty()) {
        const QStringList p = timePart.split(':');
        if (p.size() < 2 || p.size() > 3) return std::nullopt;
        bool a, b, c = true;
        const int h = p[0].toInt(&a), m = p[1].toInt(&b), s = p.size() == 3 ? p[2].toInt(&c) : 0;
        time = QTime(h, m, s);
        if (!a || !b || !c || !time.isValid()) return std::nullopt;
    }
    return QDateTime(date, time);
}

QString NewGuidText() { return QUuid::createUuid().toString(QUuid::Id128).toUpper(); }

std::span<const StoredWord> NationWords() {
    static const StoredWord words[] = {
        {"汉族", "Han"},         {"蒙古族", "Mongol"},      {"回族", "Hui"},         {"藏族", "Tibetan"},
        {"维吾尔族", "Uyghur"},  {"苗族", "Miao"},          {"彝族", "Yi"},          {"壮族", "Zhuang"},
        {"布依族", "Bouyei"},    {"朝鲜族", "Korean"},      {"满族", "Manchu"},      {"侗族", "Dong"},
        {"瑶族", "Yao"},         {"白族", "Bai"},           {"土家族", "Tujia"},     {"哈尼族", "Hani"},
        {"哈萨克族", "Kazakh"},  {"傣族", "Dai"},           {"黎族", "Li"},          {"傈僳族", "Lisu"},
        {"佤族", "Va"},          {"畲族", "She"},           {"高山族", "Gaoshan"},   {"拉祜族", "Lahu"},
        {"水族", "Sui"},         {"东乡族", "Dongxiang"},   {"纳西族", "Naxi"},      {"景颇族", "Jingpo"},
        {"柯尔克孜族", "Kyrgyz"}, {"土族", "Tu"},           {"达斡尔族", "Daur"},    {"仫佬族", "Mulao"},
        {"羌族", "Qiang"},       {"布朗族", "Blang"},       {"撒拉族", "Salar"},     {"毛难族", "Maonan"},
        {"仡佬族", "Gelao"},     {"锡伯族", "Xibe"},        {"阿昌族", "Achang"},    {"普米族", "Pumi"},
        {"塔吉克族", "Tajik"},   {"怒族", "Nu"},            {"乌孜别克族", "Uzbek"}, {"俄罗斯族", "Russian"},
        {"鄂温克族", "Evenki"},  {"崩龙族", "De'ang"},      {"保安族", "Bonan"},     {"裕固族", "Yugur"},
        {"京族", "Gin"},         {"塔塔尔族", "Tatar"},     {"独龙族", "Derung"},    {"鄂伦春族", "Oroqen"},
        {"赫哲族", "Hezhen"},    {"门巴族", "Monba"},       {"珞巴族", "Lhoba"},     {"基诺族", "Jino"},
        {"其他", "Other"}};
    return words;
}

const QStringList& NationNames() {
    static const QStringList names = [] {
        QStringList n;
        for (const StoredWord& w : NationWords()) n << QString::fromUtf8(w.zh);
        return n;
    }();
    return names;
}

std::span<const StoredWord> GenderWords() {
    static const StoredWord words[] = {{"男", "Male"}, {"女", "Female"}};
    return words;
}

std::span<const StoredWord> WorkerTypeWords() {
    static const StoredWord words[] = {{"建筑工人", "Construction worker"}, {"管理人员", "Manager"}};
    return words;
}

std::span<const StoredWord> YesNoWords() {
    static const StoredWord words[] = {{"是", "Yes"}, {"否", "No"}};
    return words;
}

QString NextNumberedName(const QString& base, const QStringList& names) {
    // Numbers are kept as digit text without leading zeros, so that any
    // length compares by value and the increment never overflows.
    QString largest = "0";
    for (const QString& name : names) {
        if (!name.startsWith(base) || name.size() == base.size()) continue;
        const QString digits = name.mid(base.size());
        bool plain = true;
        for (QChar c : digits) plain = plain && c >= u'0' && c <= u'9';
        if (!plain) continue;
        qsizetype first = 0;
        while (first + 1 < digits.size() && digits[first] == u'0') ++first;
        const QString n = digits.mid(first);
        if (n.size() > largest.size() || (n.size() == largest.size() && n > largest)) largest = n;
    }
    qsizetype i = largest.size() - 1;
    while (i >= 0 && largest[i] == u'9') largest[i--] = u'0';
    if (i < 0) largest.prepend(u'1');
    else largest[i] = QChar(largest[i].unicode() + 1);
    return base + largest;
}

void WriteNationCodes(const QString& folder) {
    QString f = folder;
    if (!f.endsWith('/') && !f.endsWith('\\')) f += '/';
    const QString path = f + "iniconfig/Nation.ini";
    QFile::remove(path);
    std::vector<std::pair<std::string, std::string>> values;
    const QStringList& names = NationNames();
    for (int i = 0; i < names.size(); ++i)
        values.emplace_back(QString("%1").arg(i + 1, 2, 10, QChar('0')).toStdString(), names[i].toStdString());
    ini::writeStrings(path.toStdString(), "NationCode", values);
}

bool WriteIniValue(const QString& file, const QString& section, const QString& key, const QString& value) {
    return ini::writeString(file.toStdString(), section.toStdString(), key.toStdString(), value.toStdString());
}

int ReadPortSetting(const char* section, const char* key, int def) {
    std::string warning;
    const int port = ini::readPort(settingsPath().toStdString(), section, key, def, &warning);
    if (!warning.empty()) WriteDayLog("端口设置无效:" + QString::fromStdString(warning), "InitSoft.txt");
    return port;
}

qint64 LocalToStoredSeconds(const QDateTime& local) {
    const QDateTime asUtc(local.date(), local.time(), Qt::UTC);
    return asUtc.toSecsSinceEpoch() - 28800;
}

QDateTime StoredSecondsToLocal(qint64 seconds) {
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds + 28800, Qt::UTC);
    return QDateTime(utc.date(), utc.time());
}

namespace {

QString baseExeName(QString name) {
    name = name.trimmed();
    const int slash = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
    if (slash >= 0) name = name.mid(slash + 1);
    if (name.endsWith(".exe", Qt::CaseInsensitive)) name.chop(4);
    return name;
}

struct ProcEntry {
    qint64 pid;
    QString name;  // executable base name (or comm when unreadable)
    QString comm;  // kernel's 15-character name
};

QList<ProcEntry> scanProcesses() {
    QList<ProcEntry> out;
    const QDir proc("/proc");
    for (const QString& e : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (!ok) continue;
        ProcEntry p{pid, {}, {}};
        QFile stat("/proc/" + e + "/stat");
        if (stat.open(QIODevice::ReadOnly)) {
            // "pid (comm) S ...": skip processes that have ended (zombies).
            const QByteArray st = stat.readAll();
            const qsizetype close = st.lastIndexOf(')');
            if (close > 0 && close + 2 < st.size() && (st[close + 2] == 'Z' || st[close + 2] == 'X')) continue;
        }
        QFile comm("/proc/" + e + "/comm");
        if (comm.open(QIODevice::ReadOnly)) p.comm = QString::fromUtf8(comm.readAll()).trimmed();
        QFile cmd("/proc/" + e + "/cmdline");
        if (cmd.open(QIODevice::ReadOnly)) {
            const QByteArray all = cmd.readAll();
            const QByteArray argv0 = all.left(all.indexOf('\0'));
            p.name = baseExeName(QString::fromUtf8(argv0));
        }
        if (p.name.isEmpty()) p.name = p.comm;
        if (!p.name.isEmpty()) out.push_back(p);
    }
    return out;
}

bool matches(const ProcEntry& p, const QString& want) {
    return p.name.compare(want, Qt::CaseInsensitive) == 0 ||
           (!p.comm.isEmpty() && p.comm.compare(want.left(15), Qt::CaseInsensitive) == 0 &&
            want.left(15).size() == p.comm.size());
}

}  // namespace

QList<qint64> FindProcessIds(const QString& exeName) {
    const QString want = baseExeName(exeName);
    QList<qint64> ids;
    if (want.isEmpty()) return ids;
    const qint64 self = getpid();
    for (const ProcEntry& p : scanProcesses())
        if (p.pid != self && matches(p, want)) ids.push_back(p.pid);
    return ids;
}

QString ListProcessNames() {
    QStringList names;
    for (const ProcEntry& p : scanProcesses()) names << p.name;
    return names.join(',');
}

bool IsProcessRunningWmi(const QString& exeName) { return !FindProcessIds(exeName).isEmpty(); }

namespace {
// Folder of a process's executable, with a trailing '/', or "".
QString exeFolderOf(qint64 pid) {
    const QString target = QFileInfo("/proc/" + QString::number(pid) + "/exe").symLinkTarget();
    if (target.isEmpty()) return {};
    return QFileInfo(target).absolutePath() + "/";
}
}  // namespace

QList<qint64> FindProcessIdsUnder(const QString& exeName, const QString& folder) {
    QList<qint64> ids;
    QString scope = QDir(folder).canonicalPath();
    if (folder.isEmpty() || scope.isEmpty()) return ids;
    if (!scope.endsWith('/')) scope += "/";
    for (qint64 pid : FindProcessIds(exeName))
        if (exeFolderOf(pid).startsWith(scope)) ids << pid;
    return ids;
}

bool KillProcessByName(const QString& exeName, const QString& onlyUnder) {
    if (!onlyUnder.isEmpty() && QDir(onlyUnder).canonicalPath().isEmpty()) return false;
    auto find = [&] { return onlyUnder.isEmpty() ? FindProcessIds(exeName) : FindProcessIdsUnder(exeName, onlyUnder); };
    bool last = false;
    for (qint64 pid : find()) last = ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
    // Bounded re-checks; what still runs after a second is ended hard.
    for (int round = 0; round < 10; ++round) {
        const QList<qint64> left = find();
        if (left.isEmpty()) break;
        for (qint64 pid : left) ::kill(static_cast<pid_t>(pid), round < 5 ? SIGTERM : SIGKILL);
        QThread::msleep(200);
    }
    QThread::msleep(500);
    return last;
}

bool KillTaskOrStopWatchdog(const QString& exeName) {
    if (baseExeName(exeName).compare("VexaDaemon", Qt::CaseInsensitive) == 0)
        return WriteIniValue(settingsPath(), "Con", "RunFlag", "2");
    return KillProcessByName(exeName);
}

bool IsWindows64() {
    struct utsname u{};
    if (uname(&u) != 0) return sizeof(void*) == 8;
    const QString m = QString::fromLatin1(u.machine);
    return m.contains("64") || sizeof(void*) == 8;
}

QString CardServiceLockName(const QString& areaName) {
    if (areaName.isEmpty() || areaName == "CVRRead_Data") return "IDLectorim";
    return "IDLectorim." + areaName;
}

void StartIDCardReaderService(const QString& areaName) {
    const QString folder = ProgramFolder() + "IDC";
    const QString exe = folder + "/IDLectorim";
    if (!QFileInfo(exe).isExecutable()) return;
    {
        // A running service holds its lock (the probe lets it go at once).
        SingleInstanceLock probe;
        if (!probe.acquire(CardServiceLockName(areaName))) return;
    }
    QStringList args;
    if (!areaName.isEmpty()) args << "--shared-memory" << areaName;
    QProcess::startDetached(exe, args, folder);
}

QString ResolvePicturePath(const QString& path) {
    const QString p = normalizeStoredPath(path);
    const QFileInfo fi(p);
    if (fi.absoluteDir().exists()) return fi.exists() ? p : QString();
    const int at = p.indexOf("image");
    if (at < 0) return QString();
    const QString moved = ProgramFolder() + p.mid(at);
    return QFileInfo::exists(moved) ? moved : QString();
}

namespace {

// libjpeg's error exit returns here instead of ending the program.
struct JpegErrorManager {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// Writes an RGB888 image to `out`; false on any libjpeg error. Only plain
// objects live between setjmp and the error exit.
bool writeJpeg(const QImage& img, FILE* out, int quality) {
    jpeg_compress_struct cinfo{};
    JpegErrorManager jerr{};
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = jpegErrorExit;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(img.width());
    cinfo.image_height = static_cast<JDIMENSION>(img.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(img.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

bool ConvertBmpToJpeg(const QString& bmpFile, const QString& jpegFile, int quality) {
    if (!QFileInfo::exists(bmpFile)) return false;
    QImage img(bmpFile);
    if (img.isNull()) return false;
    if (img.width() > JPEG_MAX_DIMENSION || img.height() > JPEG_MAX_DIMENSION) return false;
    img = img.convertToFormat(QImage::Format_RGB888);
    FILE* out = std::fopen(QFile::encodeName(jpegFile).constData(), "wb");
    if (!out) return false;
    const bool written = writeJpeg(img, out, std::clamp(quality, 1, 100));
    if (std::fclose(out) != 0 || !written) {
        // A partial picture is not left behind (a device is not removed).
        if (QFileInfo(jpegFile).isFile()) QFile::remove(jpegFile);
        return false;
    }
    return QFileInfo::exists(jpegFile);
}

}  // namespace app
