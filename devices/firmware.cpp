#include "devices/firmware.h"

#include <QDateTime>
#include <QFile>
#include <cstring>
#include <vector>

#include <Devlinka.h>

#include "base/inifile.h"
#include "base/paths.h"
#include "foundation/texts/texts.h"

namespace devices {
namespace {

constexpr qint64 kFileHeader = 64;
constexpr qint64 kEntrySize = 200;
constexpr qint64 kDevTypeListLimit = 1 << 20;   // a device-type list larger than this is no list
// The library's codes of a refused parameter and of an upload cut short.
constexpr int kPathTooLong = 6;
constexpr int kIncomplete = 1205;

// The header area of a package: the first 64 + 200 * n bytes, or nothing
// when the file is shorter than that.
struct Package {
    std::vector<unsigned char> head;
    qint64 size = 0;
    int count = 0;
    bool ok = false;
};

Package readPackage(QFile& f) {
    Package p;
    p.size = f.size();
    if (p.size < kFileHeader) return p;
    QByteArray first = f.read(kFileHeader);
    if (first.size() != kFileHeader) return p;
    p.count = static_cast<unsigned char>(first[4]) | (static_cast<unsigned char>(first[5]) << 8);
    const qint64 area = kFileHeader + kEntrySize * p.count;
    if (p.size < area) return p;
    QByteArray rest = f.read(area - kFileHeader);
    if (rest.size() != area - kFileHeader) return p;
    first += rest;
    p.head.assign(first.begin(), first.end());
    p.ok = true;
    return p;
}

// Entries follow the 64-byte file header, 200 bytes each.
qint64 entryAt(int k) { return kFileHeader + kEntrySize * k; }

std::uint32_t le32(const std::vector<unsigned char>& b, qint64 at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Name of entry k: up to its first zero, blanks and control characters
// dropped at both ends.
QString entryName(const Package& p, int k) {
    const char* s = reinterpret_cast<const char*>(p.head.data() + entryAt(k) + 8);
    QString t = QString::fromUtf8(s, static_cast<qsizetype>(strnlen(s, 128)));
    qsizetype a = 0, e = t.size();
    while (a < e && t[a].unicode() <= 0x20) ++a;
    while (e > a && t[e - 1].unicode() <= 0x20) --e;
    return t.mid(a, e - a);
}

// Character n (counted from 1) or a null character past the end.
QChar at1(const QString& s, int n) { return n >= 1 && n <= s.size() ? s[n - 1] : QChar(); }

}  // namespace

UpgradeModels upgradeModels() {
    const std::string ini = app::settingsPath().toStdString();
    UpgradeModels m;
    m.model48 = QString::fromStdString(ini::readString(ini, "Device", "UpgradeModel48", ""));
    m.model80 = QString::fromStdString(ini::readString(ini, "Device", "UpgradeModel80", ""));
    return m;
}

UpgradeVerdict JudgeUpDateFile(const QString& path, const QString& devSoftware, const QString& devHardware,
                               const UpgradeModels& models) {
    UpgradeVerdict v;
    const QString invalid = texts::DeviceText(58);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        v.verdict = invalid;
        return v;
    }
    const Package p = readPackage(f);
    if (!p.ok || QByteArray(reinterpret_cast<const char*>(p.head.data()), 4).toHex().toUpper() != "EFCDAB89") {
        v.verdict = invalid;
        return v;
    }
    for (int k = 0; k < p.count; ++k) {
        if (p.head[entryAt(k) + 4] != 1) continue;
        const QString name = entryName(p, k);
        v.lines << "acFileName:" + name;
        if (!models.model48.isEmpty() && name.contains(models.model48)) v.seconds = 48;
        if (!models.model80.isEmpty() && name.contains(models.model80)) v.seconds = 80;
        v.lines << "updataTime:" + QString::number(v.seconds);

        const QStringList parts = name.split('_');
        QString sw, hw, model;
        if (parts.size() >= 4) {
            sw = parts[1];
            hw = parts[2];
            model = parts[3];
        } else {
            model = parts.value(parts.size() - 1);
            hw = parts.value(parts.size() - 2);
            sw = parts.value(parts.size() - 3);
        }
        model = model.section('.', 0, 0);

        if (!devSoftware.contains(model)) {
            v.verdict = texts::DeviceText(56) + devSoftware + ",升级型号：" + model;
            continue;
        }
        if (devSoftware.size() < 3 || sw.size() < 4 || devSoftware.left(3) != sw.mid(1, 3)) {
            v.verdict = texts::DeviceText(55) + devSoftware.left(3) + "," + "\n" + texts::DeviceText(57) + sw.mid(1, 3);
            continue;
        }
        const bool hwOk = hw.size() >= 5 && devHardware.size() >= 3 && at1(hw, 3) == at1(devHardware, 1) &&
                          at1(hw, 5) == at1(devHardware, 3) && (at1(hw, 4) == '#' || at1(hw, 4) == at1(devHardware, 2));
        v.verdict = hwOk ? QString("0")
                         : texts::DeviceText(54) + devHardware.left(3) + "," + "\n" + texts::DeviceText(57) + hw.mid(2, 3);
    }
    return v;
}

QString JudgeUpDateFileEX(const QString& path, const QString& devType, const QString& devHardware) {
    Q_UNUSED(devHardware);
    const QString invalid = texts::DeviceText(58);
    QFile f(path);
    if (devType.isEmpty() || !f.open(QIODevice::ReadOnly)) return invalid;
    const Package p = readPackage(f);
    if (!p.ok) return invalid;
    qint64 start = kFileHeader + kEntrySize * p.count;
    for (int k = 0; k < p.count; ++k) {
        const qint64 len = le32(p.head, entryAt(k));
        if (len > p.size - start) return invalid;   // runs past the end of the file
        if (entryName(p, k) == "DevTypeList.ini") {
            if (len > kDevTypeListLimit || !f.seek(start)) return invalid;
            const QByteArray data = f.read(len);
            if (data.size() != len) return invalid;
            QString list = QString::fromUtf8(data);
            list.replace("\r\n", ",").replace('\n', ',').replace('\r', ',');
            if (list.contains(devType)) return "0";
        }
        start += len;
    }
    return invalid;
}

QString upgradeResultLine(int code) {
    if (code == 0) return texts::DeviceText(62);
    return texts::InLanguage("设备升级失败，ReInt:", "Device upgrade failed, ReInt:") + QString::number(code);
}

MyThread32::MyThread32(int handle, QString path, Callbacks cb) : handle_(handle), path_(std::move(path)), cb_(std::move(cb)) {}

MyThread32::~MyThread32() { join(); }

void MyThread32::start() { thread_ = std::thread(&MyThread32::run, this); }

void MyThread32::join() {
    if (thread_.joinable()) thread_.join();
}

void MyThread32::onProgress(int, int percent, void* user) {
    auto* self = static_cast<MyThread32*>(user);
    if (percent > 100) {
        self->incomplete_ = true;
        return;
    }
    if (self->cb_.progress) self->cb_.progress(percent);
}

void MyThread32::run() {
    if (cb_.label) cb_.label(texts::InLanguage("设备正在升级中，请不要关闭此页面.", "The device is being upgraded, please do not close this page."));
    int code = -1;
    if (handle_ == -1) {
        if (cb_.line) cb_.line(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss") + "," + texts::DeviceText(63));
    } else {
        if (cb_.line) cb_.line(texts::DeviceText(65));
        DvkFileUpdateRecord rec{};
        rec.fileType = 4;
        const QByteArray p = QFile::encodeName(path_);
        if (p.size() >= static_cast<qsizetype>(sizeof rec.path)) {
            code = kPathTooLong;
        } else {
            std::memcpy(rec.path, p.constData(), static_cast<std::size_t>(p.size()));
            Dvk_RegFileUpdateProgress(handle_, &MyThread32::onProgress, this);
            code = Dvk_FileUpdate(handle_, &rec);
            // The slot keeps its callback: leave none pointing at this worker.
            Dvk_RegFileUpdateProgress(handle_, [](int, int, void*) {}, nullptr);
            if (code == 0 && incomplete_) code = kIncomplete;
        }
    }
    if (cb_.done) cb_.done(code);
}

}  // namespace devices
