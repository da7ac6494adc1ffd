#include "devices/maintenance.h"

#include <curl/curl.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <memory>

#include "base/helpers.h"
#include "base/inifile.h"
#include "base/paths.h"

namespace devices {

const QStringList& timeZoneItems() {
    static const QStringList l = {
        "（西十二区）埃尼威托克岛，夸贾林岛",
        "（西十一区）中途岛，东萨摩亚",
        "（西十区）夏威夷岛",
        "（西九区）阿拉斯加",
        "（西八区）太平洋时间（美国和加拿大），蒂华纳",
        "（西七区）山地时间（美国和加拿大），亚利桑那",
        "（西六区）中部时间（美国和加拿大），墨西哥城，特古西加尔巴，萨斯喀彻温省",
        "（西五区）东部时间（美国和加拿大），印第安那州（东部），波哥大，利马，基多",
        "（西四区）大西洋时间（加拿大），加拉加斯，拉巴斯",
        "（西三区）巴西利亚，布宜诺斯艾利斯，乔治敦",
        "（西二区）中大西洋",
        "（西一区）亚速尔群岛，佛得角群岛",
        "（零时区）伦敦，都柏林，爱丁堡，里斯本，卡萨布兰卡，蒙罗维亚",
        "（东一区）阿姆斯特丹，柏林，伯尔尼，罗马，斯德哥尔摩，维也纳",
        "（东二区）哈拉雷，里加，塔林，开罗，雅典，伊斯坦布尔，以色列",
        "（东三区）巴格达，科威特，利雅得，莫斯科，圣彼得堡，内罗毕",
        "（东四区）阿布扎比，马斯喀特，巴库，第比利斯",
        "（东五区）叶卡特琳堡，伊斯兰堡，卡拉奇，塔什干",
        "（东六区）阿拉木图，达卡，科伦坡",
        "（东七区）曼谷，河内，雅加达",
        "（东八区）北京，重庆，广州，上海，香港，乌鲁木齐，台北，新加坡，佩思",
        "（东九区）平壤，汉城，东京，大阪，札幌，雅库茨克",
        "（东十区）布里斯班，关岛，莫尔兹比港，霍巴特，堪培拉，墨尔本，悉尼",
        "（东十一区）马加丹，所罗门群岛，新喀里多尼亚",
        "（东十二区）奥克兰，惠灵顿，斐济，堪察加半岛，马绍尔群岛",
    };
    return l;
}

void buildTimeRecord(const ClockValues& v, DvkTimeRecord& r) {
    r = DvkTimeRecord{};
    r.year = static_cast<std::uint16_t>(v.date.year());
    r.month = static_cast<std::uint8_t>(v.date.month());
    r.day = static_cast<std::uint8_t>(v.date.day());
    r.hour = static_cast<std::uint8_t>(v.time.hour());
    r.minute = static_cast<std::uint8_t>(v.time.minute());
    r.second = static_cast<std::uint8_t>(v.time.second());
    r.dateFormat = static_cast<std::uint8_t>(v.dateFormat);
    r.timeFormat = static_cast<std::uint8_t>(v.timeFormat);
    r.timeZone = static_cast<std::uint8_t>(v.zone);
}

void readTimeRecord(const DvkTimeRecord& r, ClockValues& v) {
    v.dateFormat = r.dateFormat;
    v.timeFormat = r.timeFormat;
    v.zone = r.timeZone;
    const QDate d(r.year, r.month, r.day);
    if (d.isValid()) v.date = d;
    const QTime t(r.hour, r.minute, r.second);
    if (t.isValid()) v.time = t;
}

std::uint32_t rebootTimeOfDay(const QTime& t) {
    return static_cast<std::uint32_t>(t.hour()) * 65536u + static_cast<std::uint32_t>(t.minute()) * 256u +
           static_cast<std::uint32_t>(t.second());
}

void buildRebootRecord(const RebootValues& v, DvkRebootTimeRecord& r) {
    r = DvkRebootTimeRecord{};
    r.enable = v.enabled ? 1 : 0;
    r.logLevel = static_cast<std::uint8_t>(v.logLevel);
    r.day = static_cast<std::uint8_t>(v.day);
    r.timeOfDay = rebootTimeOfDay(v.time);
}

void readRebootRecord(const DvkRebootTimeRecord& r, RebootValues& v) {
    v.enabled = r.enable == 1;
    v.logLevel = r.logLevel;
    v.day = r.day;
    const QTime t(static_cast<int>(r.timeOfDay >> 16), (r.timeOfDay >> 8) & 0xFF, r.timeOfDay & 0xFF);
    if (t.isValid()) v.time = t;
}

QTime clockTick(const QTime& t) {
    int h = t.hour(), m = t.minute(), s = t.second() + 1;
    if (s >= 60) { s = 0; ++m; }
    if (m >= 60) { m = 0; ++h; }
    if (h >= 24) h = 0;
    return QTime(h, m, s);
}

bool fitsConfigPath(const QString& path) { return !path.isEmpty() && QFile::encodeName(path).size() <= 127; }

bool safeRemoteName(const QByteArray& name) {
    return !name.isEmpty() && !name.contains('/') && !name.contains('\\') && !name.contains("..") && !name.contains('\0');
}

FtpLogin logFtpLogin(const QString& host) {
    const std::string ini = app::settingsPath().toStdString();
    FtpLogin l;
    l.host = host;
    l.port = app::ReadPortSetting("Device", "LogFtpPort", 21);
    l.user = QString::fromStdString(ini::readString(ini, "Device", "LogFtpUser", "anonymous"));
    l.password = QString::fromStdString(ini::readString(ini, "Device", "LogFtpPassword", "90817263"));
    return l;
}

namespace {

using Curl = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

size_t toBuffer(char* p, size_t size, size_t n, void* user) {
    static_cast<QByteArray*>(user)->append(p, static_cast<qsizetype>(size * n));
    return size * n;
}
size_t toFile(char* p, size_t size, size_t n, void* user) {
    auto* f = static_cast<QSaveFile*>(user);
    return f->write(p, static_cast<qint64>(size * n)) == static_cast<qint64>(size * n) ? size * n : 0;
}

class Session {
public:
    explicit Session(const FtpLogin& l) : curl_(curl_easy_init(), curl_easy_cleanup), login_(l) {}
    bool ready() const { return curl_ != nullptr; }

    // Names of an NLST of dir ("/log/subLog/"); false on failure.
    bool list(const QByteArray& dir, QList<QByteArray>& names) {
        QByteArray body;
        prepare(dir);
        curl_easy_setopt(curl_.get(), CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(curl_.get(), CURLOPT_WRITEFUNCTION, toBuffer);
        curl_easy_setopt(curl_.get(), CURLOPT_WRITEDATA, &body);
        if (curl_easy_perform(curl_.get()) != CURLE_OK) return false;
        body.replace("\r\n", "\n");
        names = body.split('\n');
        if (!names.isEmpty() && names.last().isEmpty()) names.removeLast();
        return true;
    }
    // RETR dir + name into local, overwriting; false on failure.
    bool fetch(const QByteArray& dir, const QByteArray& name, const QString& local) {
        QSaveFile f(local);
        if (!f.open(QIODevice::WriteOnly)) return false;
        std::unique_ptr<char, decltype(&curl_free)> esc(
            curl_easy_escape(curl_.get(), name.constData(), static_cast<int>(name.size())), curl_free);
        if (!esc) return false;
        prepare(dir + esc.get());
        curl_easy_setopt(curl_.get(), CURLOPT_DIRLISTONLY, 0L);
        curl_easy_setopt(curl_.get(), CURLOPT_WRITEFUNCTION, toFile);
        curl_easy_setopt(curl_.get(), CURLOPT_WRITEDATA, &f);
        if (curl_easy_perform(curl_.get()) != CURLE_OK) {
            f.cancelWriting();
            return false;
        }
        return f.commit();
    }

private:
    void prepare(const QByteArray& remotePath) {
        const QByteArray url = "ftp://" + login_.host.toUtf8() + ":" + QByteArray::number(login_.port) + remotePath;
        curl_easy_setopt(curl_.get(), CURLOPT_URL, url.constData());
        user_ = login_.user.toUtf8();
        password_ = login_.password.toUtf8();
        curl_easy_setopt(curl_.get(), CURLOPT_USERNAME, user_.constData());
        curl_easy_setopt(curl_.get(), CURLOPT_PASSWORD, password_.constData());
        curl_easy_setopt(curl_.get(), CURLOPT_CONNECTTIMEOUT, 10L);
        curl_easy_setopt(curl_.get(), CURLOPT_TIMEOUT, 300L);
        curl_easy_setopt(curl_.get(), CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_.get(), CURLOPT_PROTOCOLS_STR, "ftp");
    }
    Curl curl_;
    FtpLogin login_;
    QByteArray user_, password_;
};

}  // namespace

LogExportResult exportTerminalLogs(const FtpLogin& login, const QString& folder) {
    LogExportResult res;
    const QString logDir = QDir(folder).filePath("Log");
    const QString subDir = QDir(logDir).filePath("subLog");
    if (!QDir().mkpath(subDir)) return res;
    Session s(login);
    if (!s.ready()) return res;
    const QByteArray base = "/log/subLog/";
    QList<QByteArray> names;
    if (!s.list(base, names)) return res;
    for (const QByteArray& name : names) {
        if (!safeRemoteName(name)) {
            res.refused << QString::fromUtf8(name);
            continue;
        }
        const QString local = QDir(subDir).filePath(QString::fromUtf8(name));
        if (!name.contains('_')) {
            if (!s.fetch(base, name, local)) return res;
            res.fetched << local;
            continue;
        }
        if (!QDir().mkpath(local)) return res;
        const QByteArray dir = base + QUrl::toPercentEncoding(QString::fromUtf8(name)) + "/";
        QList<QByteArray> files;
        if (!s.list(dir, files)) return res;
        for (const QByteArray& file : files) {
            if (!safeRemoteName(file)) {
                res.refused << QString::fromUtf8(name + "/" + file);
                continue;
            }
            const QString target = QDir(local).filePath(QString::fromUtf8(file));
            if (!s.fetch(dir, file, target)) return res;
            res.fetched << target;
        }
    }
    res.ok = true;
    return res;
}

}  // namespace devices
