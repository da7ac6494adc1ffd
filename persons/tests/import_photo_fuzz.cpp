// Fuzz target: a photo file of the batch import through the import's loader
// and what the import does with what it loaded (the JPEG copy, the 24-bit
// bitmap for the face check). The first input byte picks the file's name
// kind, the rest is the file.
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>

#include "persons/photo.h"

namespace {

struct World {
    World() {
        char tmpl[] = "/tmp/vq-photo-fuzz-XXXXXX";
        folder = QString::fromLocal8Bit(::mkdtemp(tmpl)) + "/";
        // The image decoders' complaints about broken files are expected here.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    }
    ~World() { QDir(folder).removeRecursively(); }
    QString folder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    World* w = &world;
    if (size == 0) return 0;
    static const char* const kNames[] = {"p.jpg", "p.jpeg", "p.JPG", "p.bmp", "p.png", "p.gif", "p"};
    const QString path = w->folder + kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(bytes);
    }
    persons::CheckImgType(bytes);
    const persons::LoadedPhoto photo = persons::loadPhotoFile(path, w->folder, true);
    if (photo.ok && !photo.image.isNull() && photo.image.width() <= 4096 && photo.image.height() <= 4096) {
        const QImage jpeg = persons::PictureToJPEG(photo.image, photo.image.width(), photo.image.height());
        persons::SaveAsJPG(jpeg.isNull() ? photo.image : jpeg, w->folder + "out.jpg", 90);
        persons::toBmp24(photo.image);
    }
    QFile::remove(path);
    return 0;
}
