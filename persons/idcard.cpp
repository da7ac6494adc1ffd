// ID-card record parser, reader binding and portrait.
#include "persons/idcard.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStringDecoder>
#include <cstring>
#include <mutex>

#include <dlfcn.h>

#include "persons/photo.h"

namespace persons {
namespace {

QString fromGbk(const QByteArray& bytes) {
    QStringDecoder gbk("GB18030");
    return (gbk.isValid() ? gbk.decode(bytes) : QString::fromLocal8Bit(bytes)).trimmed();
}

QString cut(const QByteArray& r, int at, int len) { return fromGbk(r.mid(at, len)); }

bool looksLikeDate(const QString& t) {
    return t.size() == 10 && cardDate(t).isValid();
}

using OpenPortFn = int (*)(int);
using ReadBaseMsgFn = int (*)(int, char*);

struct Binding {
    std::mutex m;
    void* handle = nullptr;
    OpenPortFn openPort = nullptr;
    ReadBaseMsgFn readBaseMsg = nullptr;
};
Binding& binding() {
    static Binding b;
    return b;
}

}  // namespace

std::optional<IdCardRecord> parseIdCardRecord(const QByteArray& r) {
    IdCardRecord c;
    if (r.size() == 175) {
        c.name = cut(r, 0, 16);
        c.gender = cut(r, 16, 2);
        c.ethnic = cut(r, 18, 32);
        c.birth = cut(r, 50, 10);
        c.address = cut(r, 60, 46);
        c.idNumber = cut(r, 106, 19);
        c.authority = cut(r, 125, 30);
        c.validFrom = cut(r, 155, 10);
        c.validTo = cut(r, 165, 10);
        return c;
    }
    if (r.size() != 149) return std::nullopt;
    c.name = cut(r, 0, 16);
    c.gender = cut(r, 16, 2);
    c.ethnic = cut(r, 18, 6);
    c.birth = cut(r, 24, 10);
    c.address = cut(r, 34, 46);
    c.idNumber = cut(r, 80, 19);
    c.authority = cut(r, 99, 30);
    // Two 10-byte fields (each right-aligned), or one joined 20-byte field
    // whose start date comes first once its blanks are dropped.
    const QString left = cut(r, 129, 10), right = cut(r, 139, 10);
    const QString joined = cut(r, 129, 20);
    if (looksLikeDate(left) || joined.size() < 10 || !looksLikeDate(joined.left(10))) {
        c.validFrom = left;
        c.validTo = right;
    } else {
        c.validFrom = joined.left(10);
        c.validTo = joined.mid(10).trimmed();
    }
    return c;
}

QDate cardDate(const QString& text) {
    QString t = text.trimmed();
    t.replace('.', '-').replace('/', '-');
    QDate d = QDate::fromString(t, "yyyy-MM-dd");
    if (!d.isValid()) d = QDate::fromString(t, "yyyyMMdd");
    if (!d.isValid()) d = QDate::fromString(t, "yyyy-M-d");
    return d;
}

QString cardServiceFile(const QString& programFolder) { return programFolder + "IDC/IDLectorim"; }
QString cardClientLibrary(const QString& programFolder) { return programFolder + "IDC/libCardovan.so"; }

QString cardPortraitFile(const QString& programFolder) {
    for (const char* name : {"IDC/zp.jpg", "IDC/zp.bmp", "IDC/ZP.BMP"}) {
        const QString p = programFolder + name;
        if (QFileInfo(p).isFile()) return p;
    }
    return {};
}

QString cardReaderAreaName() {
    const QString env = qEnvironmentVariable("CARDOVAN_SHARED_MEMORY");
    return env.isEmpty() ? QStringLiteral("CVRRead_Data") : env;
}

void LoadIDCardReaderDll(const QString& path) {
    Binding& b = binding();
    std::lock_guard<std::mutex> lock(b.m);
    void* h = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return;
    // Both entry points or none: a library that lacks one binds nothing
    // and leaves an earlier binding as it was.
    const auto open = reinterpret_cast<OpenPortFn>(::dlsym(h, "OpenPort"));
    const auto read = reinterpret_cast<ReadBaseMsgFn>(::dlsym(h, "ReadBaseMsg"));
    if (!open || !read) return;
    b.handle = h;
    b.openPort = open;
    b.readBaseMsg = read;
}

bool cardReaderBound() {
    Binding& b = binding();
    std::lock_guard<std::mutex> lock(b.m);
    return b.readBaseMsg != nullptr;
}

int ReadBaseMsg(int n, QByteArray* record) {
    ReadBaseMsgFn fn = nullptr;
    {
        Binding& b = binding();
        std::lock_guard<std::mutex> lock(b.m);
        fn = b.readBaseMsg;
    }
    if (!fn) return 0;
    char buffer[2049];
    std::memset(buffer, 0, sizeof buffer);
    const int r = fn(n, buffer);
    buffer[2048] = '\0';
    if (record) *record = QByteArray(buffer, qsizetype(::strnlen(buffer, 2048)));
    return r;
}

QString copyCardPortrait(const QString& portrait, const QString& imageFolder, const QString& idNumber) {
    if (!isSafeFileCode(idNumber) || !QFileInfo(portrait).isFile()) return {};
    if (!QDir().mkpath(imageFolder)) return {};
    const QString target = QDir(imageFolder).absoluteFilePath(idNumber + ".jpg");
    QFile::remove(target);
    QFile head(portrait);
    const bool jpeg = head.open(QIODevice::ReadOnly) && head.read(2) == QByteArray("\xFF\xD8", 2);
    head.close();
    if (jpeg) return QFile::copy(portrait, target) ? target : QString();
    const QImage img(portrait);
    return !img.isNull() && SaveAsJPG(img, target, 90) ? target : QString();
}

QImage cardPortraitImage(const QImage& picture) {
    if (picture.isNull()) return {};
    if (picture.width() > 145 || picture.height() > 147)
        return picture.scaled(145, 147, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

}  // namespace persons
