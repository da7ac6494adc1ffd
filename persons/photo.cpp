// Photo checks, paths, JPEG quality, loading, type probe and face check.
#include "persons/photo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <mutex>

#include "facedet/vexafacedet.h"

namespace persons {

// Compares plain ASCII ranges instead of asking QChar for letters or digits, which would also
// accept accented, Chinese or full-width characters. Separators, dots and spaces fail too, so a
// code that passes is a single path component.
bool isSafeFileCode(const QString& code) {
    if (code.isEmpty() || code.size() > 50) return false;
    for (QChar ch : code) {
        const char16_t u = ch.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))) return false;
    }
    return true;
}

QString photoRelativePath(const QString& code) { return "PerPic/" + code + ".jpg"; }

// Normalises the separators first, so the later tests need to know only '/'. For example,
// "perpic\\a\\1.jpg" with single or doubled backslashes becomes "PerPic/a/1.jpg": empty parts are
// skipped and the folder name gets its fixed spelling.
QString safePhotoPath(const QString& stored) {
    QString p = stored.trimmed();
    p.replace('\\', '/');
    // A leading slash is an absolute or network path, and a colon is a drive letter or URL scheme;
    // neither can lie below PerPic.
    if (p.isEmpty() || p.startsWith('/') || p.contains(':')) return {};
    const QStringList parts = p.split('/', Qt::SkipEmptyParts);
    // At least two parts are needed, so the bare folder name is refused as well.
    if (parts.size() < 2 || parts.first().compare("PerPic", Qt::CaseInsensitive) != 0) return {};
    for (const QString& part : parts)
        if (part == "." || part == "..") return {};
    return "PerPic/" + parts.mid(1).join('/');
}

// Larger files get a lower quality, to hold down the stored size. The limits are strict: a JPEG of
// 100000 bytes falls through to the next test and gets 25, one of 100001 gets 20. Text that is no
// positive number counts as an unknown size and takes a fixed value for the kind.
int jpegQuality(PhotoKind kind, const QString& sizeText) {
    bool ok = false;
    const qint64 size = sizeText.trimmed().toLongLong(&ok);
    const bool known = ok && size > 0;
    switch (kind) {
    case PhotoKind::Jpeg:
        if (!known) return 25;
        if (size > 400000) return 15;
        if (size > 100000) return 20;
        if (size > 50000) return 25;
        if (size > 30000) return 30;
        return 35;
    case PhotoKind::Bmp:
        if (!known) return 60;
        if (size > 1000000) return 40;
        if (size > 400000) return 50;
        return 60;
    case PhotoKind::Png:
    case PhotoKind::None:
        return -1;
    }
    return -1;
}

bool SaveAsJPG(const QImage& image, const QString& path, int quality) {
    if (image.isNull()) return false;
    const QFileInfo fi(path);
    // mkpath also succeeds when the folder already exists, so only a real failure stops here.
    if (!QDir().mkpath(fi.absolutePath())) return false;
    QImageWriter w(path, "jpeg");
    // A negative quality is not passed on, which leaves the encoder at its own default.
    if (quality >= 0) w.setQuality(quality);
    // JPEG holds no alpha: flatten onto white first.
    QImage img = image;
    if (img.hasAlphaChannel()) {
        QImage flat(img.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, img);
        // The painter has to finish before the flattened image is handed on, because it is still
        // painting on that image until then.
        painter.end();
        img = flat;
    }
    return w.write(img);
}

// Only scales; no encoding happens here. The aspect ratio is not kept: a 400x300 picture asked for
// width 200 and height 0 becomes 200x300.
QImage PictureToJPEG(const QImage& picture, int width, int height) {
    if (width <= 0 && height <= 0) return picture;
    const int w = width > 0 ? width : picture.width();
    const int h = height > 0 ? height : picture.height();
    return picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The extension may stand anywhere in the name, so more than one flag can be set: "a.jpg.png"
// gives both jpeg and png, and loadPhotoFile then tries them in turn.
NameKinds classifyPhotoName(const QString& fileName) {
    NameKinds k;
    k.jpeg = fileName.contains(".jpg") || fileName.contains(".JPG") || fileName.contains(".jpeg") ||
             fileName.contains(".JPEG");
    k.bmp = fileName.contains(".bmp") || fileName.contains(".BMP");
    k.png = fileName.contains(".png") || fileName.contains(".PNG");
    return k;
}

namespace {

// Reads the picture; on failure tells why (the first reason found stands).
bool readImage(const QString& path, const char* format, QImage* out, LoadedPhoto* why) {
    QFile f(path);
    // Opened once just to get the system's own error text for a missing or locked file before the
    // decoder is involved.
    if (!f.open(QIODevice::ReadOnly)) {
        why->failure = PhotoFailure::Unreadable;
        why->failureDetail = f.errorString();
        return false;
    }
    f.close();
    QImageReader r(path, format);
    // The content picks the decoder, so a PNG file named .jpg still loads.
    r.setDecideFormatFromContent(true);
    const QSize size = r.size();
    const qint64 limitMb = QImageReader::allocationLimit();
    // Compares the decoded size at 4 bytes a pixel with the limit before decoding, so an oversized
    // picture gets its own failure instead of a general read error. With a limit of 256, 8192 x
    // 8192 fills it exactly and passes. The 64-bit product avoids int overflow, and a limit of 0
    // means none.
    if (size.isValid() && limitMb > 0 && qint64(size.width()) * size.height() * 4 > limitMb * 1024 * 1024) {
        why->failure = PhotoFailure::TooLarge;
        why->failureDetail = QString::number(limitMb);
        return false;
    }
    QImage img = r.read();
    if (img.isNull()) {
        if (r.error() == QImageReader::DeviceError) {
            why->failure = PhotoFailure::Unreadable;
            why->failureDetail = r.errorString();
        } else {
            why->failure = PhotoFailure::NotAnImage;
        }
        return false;
    }
    *out = img.convertToFormat(QImage::Format_RGB32);
    return true;
}

}  // namespace

LoadedPhoto loadPhotoFile(const QString& path, const QString& programFolder, bool pngStaysPng) {
    LoadedPhoto out;
    const NameKinds k = classifyPhotoName(QFileInfo(path).fileName());
    out.recognised = k.any();
    if (!out.recognised) return out;
    if (k.jpeg) {
        out.ok = readImage(path, "jpeg", &out.image, &out);
        out.kind = PhotoKind::Jpeg;
    }
    // The next kind named by the file is tried only while no picture has been read.
    if (!out.ok && k.bmp) {
        out.ok = readImage(path, "bmp", &out.image, &out);
        out.kind = PhotoKind::Bmp;
    }
    if (!out.ok && k.png) {
        QImage png;
        out.kind = PhotoKind::Png;
        if (!readImage(path, "png", &png, &out)) return out;
        // The name is appended directly, so programFolder must end with a separator.
        const QString copy = programFolder + "png1234.jpg";
        if (!SaveAsJPG(PictureToJPEG(png, png.width(), png.height()), copy, -1)) {
            out.failure = PhotoFailure::Unreadable;
            out.failureDetail = copy;
            return out;
        }
        out.ok = readImage(copy, "jpeg", &out.image, &out);
        out.kind = pngStaysPng ? PhotoKind::Png : PhotoKind::Jpeg;
        // Size and file name are those of the JPEG copy, so a quality chosen from this size
        // follows the copy and not the PNG.
        out.fileSize = QFileInfo(copy).size();
        out.loadedFile = copy;
        if (!out.ok) out.image = QImage();
        return out;
    }
    if (out.ok) {
        // An earlier attempt may have left a reason behind; success clears it.
        out.failure = PhotoFailure::None;
        out.failureDetail.clear();
        out.fileSize = QFileInfo(path).size();
        out.loadedFile = path;
    } else {
        out.image = QImage();
    }
    return out;
}

QString CheckImgType(const QByteArray& data) {
    if (data.isEmpty()) return "Error";
    if (data.size() < 2) return "ERR";
    // The first byte is the low one: 'B' 0x42 and 'M' 0x4D give 0x4D42. The quint8 casts stop
    // bytes above 0x7F from being sign-extended.
    const quint16 v = quint16(quint8(data[0]) | (quint8(data[1]) << 8));
    switch (v) {
    case 0x4D42: return "BMP";
    case 0xD8FF: return "JPEG";
    case 0x4947: return "GIF";
    case 0x050A: return "PCX";
    case 0x5089: return "PNG";
    case 0x4238: return "PSD";
    case 0xA659: return "RAS";
    case 0xDA01: return "SGI";
    case 0x4949: return "TIFF";
    default: return "ERR";
    }
}

// Builds the file in memory: 54 bytes of headers, then the rows. The buffer starts zeroed, so
// header fields not set here and the row padding are 0.
QByteArray toBmp24(const QImage& image) {
    const QImage img = image.convertToFormat(QImage::Format_RGB888);
    const int w = img.width(), h = img.height();
    // Each row is padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const int row = (w * 3 + 3) / 4 * 4;
    QByteArray b(54 + qsizetype(row) * h, '\0');
    // Writes little-endian byte by byte, independent of the machine's byte order and of alignment.
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, quint32(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(w));
    put32(22, quint32(h));
    b[26] = 1;
    b[28] = 24;
    put32(34, quint32(row * h));
    for (int y = 0; y < h; ++y) {
        const uchar* src = img.constScanLine(y);
        // A positive height means the bottom row comes first, so source row 0 goes to the last row
        // of the buffer.
        char* dst = b.data() + 54 + qsizetype(h - 1 - y) * row;
        for (int x = 0; x < w; ++x) {
            // RGB888 holds red first while the BMP wants blue first, so the outer two bytes change
            // places.
            dst[x * 3 + 0] = char(src[x * 3 + 2]);
            dst[x * 3 + 1] = char(src[x * 3 + 1]);
            dst[x * 3 + 2] = char(src[x * 3 + 0]);
        }
    }
    return b;
}

// The bitmap is built before the lock is taken, so other threads wait only for the detection
// itself.
FaceCheck checkFace(void* handle, const QImage& image) {
    FaceCheck out;
    if (!handle) return out;
    const QByteArray bmp = toBmp24(image);
    // One mutex serves all calls, whichever handle they pass.
    static std::mutex handleMutex;
    FaceDetResult r{};
    int code = 0;
    {
        std::lock_guard<std::mutex> lock(handleMutex);
        code = VexaFaceDetProc(handle, reinterpret_cast<const uint8_t*>(bmp.constData()), int32_t(bmp.size()), &r);
    }
    out.code = code;
    out.count = r.count;
    if (code != 0) {
        out.status = FaceCheck::Failed;
    } else if (r.count == 1) {
        out.status = FaceCheck::OneFace;
        // Both corners belong to a QRect built from two points, so its width is right - left + 1.
        out.box = QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    } else {
        out.status = FaceCheck::NotOneFace;
    }
    return out;
}

}  // namespace persons
