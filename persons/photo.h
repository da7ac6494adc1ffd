// Person photos: the code check before a code builds a file name, the photo
// path below PerPic/, JPEG quality by file size, loading a chosen file (PNG
// goes through a JPEG copy), the file-type probe, the 24-bit bitmap image
// handed to the face detection library and the one-face check.
//
// Threads: everything here but checkFace is plain data work for any thread.
// checkFace serialises the calls on the detection handle (the library's
// handle is for one thread at a time), so a worker may run it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

namespace persons {

// 0 no usable photo, 1 JPEG, 2 BMP, 3 PNG shown as such.
enum class PhotoKind { None = 0, Jpeg = 1, Bmp = 2, Png = 3 };

// A code may build a file name only when it is 1..50 characters of
// [0-9A-Za-z]; anything else is refused before a path is made.
bool isSafeFileCode(const QString& code);
// "PerPic/" + code + ".jpg" (the code must be safe).
QString photoRelativePath(const QString& code);
// A stored photo path as a relative path below PerPic/ ('\' read as '/'),
// or "" when it leaves that folder (absolute, "..", another folder).
QString safePhotoPath(const QString& stored);

// Quality of the stored JPEG by the size text of the loaded file
// (Edit_FileName): kind 1 15/20/25/30/35, kind 2 40/50/60; kind 3 -1 (the
// encoder's default).
int jpegQuality(PhotoKind kind, const QString& sizeText);

// Writes the picture as a JPEG (quality 1..100, -1 default), making the
// folder and its parents. False when the file was not written.
bool SaveAsJPG(const QImage& image, const QString& path, int quality);
// The picture scaled to width x height (a value <= 0 keeps the picture's
// own); with both <= 0 the picture as it is.
QImage PictureToJPEG(const QImage& picture, int width, int height);

// Kinds named by the file name, tried in the order JPEG, BMP, PNG.
struct NameKinds {
    bool jpeg = false, bmp = false, png = false;
    bool any() const { return jpeg || bmp || png; }
};
NameKinds classifyPhotoName(const QString& fileName);

// Why a photo file named as a picture gave no picture.
enum class PhotoFailure {
    None,
    Unreadable,  // the file could not be opened or read (detail: the system's text)
    NotAnImage,  // its content is no picture of the kinds read
    TooLarge,    // its picture exceeds the decoder's allocation limit (detail: the limit in MB)
};

// The result of loading a chosen photo file.
struct LoadedPhoto {
    bool ok = false;
    bool recognised = false;  // the name matched a kind
    PhotoFailure failure = PhotoFailure::None;  // when recognised and not ok
    QString failureDetail;
    QImage image;
    PhotoKind kind = PhotoKind::None;
    qint64 fileSize = 0;  // of the file loaded (the JPEG copy for a PNG)
    QString loadedFile;   // that file
};
// JPEG and BMP are read as they are; a PNG is converted to
// programFolder + "png1234.jpg" (overwritten each time) and read from there,
// ending as kind 1 (`pngStaysPng` keeps kind 3, as the import's loader does).
LoadedPhoto loadPhotoFile(const QString& path, const QString& programFolder, bool pngStaysPng = false);

// "BMP", "JPEG", "GIF", "PCX", "PNG", "PSD", "RAS", "SGI", "TIFF" by the
// first two bytes, "ERR" for others, "Error" for an empty file.
QString CheckImgType(const QByteArray& data);

// A bottom-up 24-bit BMP file image of the picture.
QByteArray toBmp24(const QImage& image);

struct FaceCheck {
    enum Status {
        OneFace,      // exactly one face: the photo passes
        NotOneFace,   // the detection ran and found none or several
        Failed,       // the library refused the picture (code)
        Unavailable,  // no detection handle (models missing): not checked
    };
    Status status = Unavailable;
    int code = 0;   // library return code
    int count = 0;  // result word 0
    QRect box;      // face box (left, top, right, bottom) when OneFace
};
// Runs VexaFaceDetProc on the picture. A null handle gives Unavailable.
FaceCheck checkFace(void* handle, const QImage& image);

}  // namespace persons
