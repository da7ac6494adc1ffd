// The capture side of a register page's editor: the ID-card poll, and the
// face photo from the workstation's camera (with the one-face check and the
// crop of a wide still) or from a terminal's face-registration snapshot.
// One side panel that slides in beside the editor shows the camera page
// (RzP_4) or the terminal page (RzP5_1); the card button and its timer sit
// in the host's editor. What a page fills and where it keeps the picture is
// the host's: it answers through the hooks.
//
// UI thread only. The terminal snapshot arrives through persons/face_snapshot.h
// on the route the host names.
#pragma once

#include <QFrame>
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

#include "persons/face_snapshot.h"
#include "persons/idcard.h"
#include "persons/photo.h"

class QCamera;
class QImageCapture;
class QLabel;
class QMediaCaptureSession;
class QPushButton;
class QStackedLayout;
class QTimer;
class QTreeWidget;
class QVideoWidget;

namespace db {
class Connection;
}

class TfrmFaceCapture : public QFrame {
    Q_OBJECT
public:
    // What the panel has to tell the operator; the host words it.
    enum class Note {
        NoCardService,      // IDLectorim is missing
        NoCardLibrary,      // the reader client library is missing
        NoCamera,           // no video input
        CameraNoFace,       // the detection found no compliant face
        CameraNotOneFace,   // the detection ran and found none or several
        ChooseTerminal,     // "连接设备" without a terminal
        ConnectFailed,      // the video start was refused (code: its result)
        Connected,          // the video runs
        TerminalNotListed,  // "确  定" for a terminal that is not listed or not connected
    };

    struct Hooks {
        std::function<void(Note note, int code)> tell;
        // Caption of the card button: idle or reading.
        std::function<QString(bool reading)> readCaption;
        // The host's fields for the card check: the name and ID number shown
        // (placeholders as empty).
        std::function<QString()> shownName, shownIdNumber;
        // Fills the editor from the card; false: the record did not fit (-1).
        std::function<bool(const persons::IdCardRecord& card)> fillCard;
        // The copy of the card photo in the picture folder, to show.
        std::function<void(const QString& copy)> cardPortrait;
        // The camera still became the photo (`checked`: it passed the face
        // check and a wide one was cropped).
        std::function<void(const QImage& still, bool checked)> cameraAccepted;
        // "确  定" of the terminal page with the received picture (null when
        // none arrived) and its file; true takes it: the terminal's temporary
        // entry is deleted and the panel closes.
        std::function<bool(const QImage& received, const QString& file)> terminalAccepted;
        // Places and shows the panel (default: the host's right edge).
        std::function<void(QWidget* panel)> place;
    };

    // Controls go into `host` (the panel floats over it, the card button is
    // for the host's editor). `route` names where terminal snapshots reach
    // this panel.
    TfrmFaceCapture(db::Connection& conn, persons::FaceSnapshotRoute route, QWidget* host);
    ~TfrmFaceCapture() override;

    Hooks hooks;

    // ---- ID card ----------------------------------------------------------------
    void btnReadIDCClick();       // start or stop reading
    void tmr_autoReadIDCTimer();  // one read attempt
    void stopCardReading();
    bool cardReading() const { return cardPolling_; }
    // 1 filled, 2 the card already shown, -1 not a record (or not filled).
    int FillFromCardRecord(const QByteArray& record);

    // ---- picture file ---------------------------------------------------------
    // A face photo from a file: the kind by the name (".jpg", ".JPG", ".jpeg",
    // ".JPEG", ".bmp", ".BMP", ".png", ".PNG"; a PNG through "png1234.jpg"),
    // then the face check when the library is up and not switched off, and
    // the crop of a wide photo with one face. `refusal` (in the language)
    // when the photo is not taken.
    struct FilePhoto {
        QImage image;
        persons::PhotoKind kind = persons::PhotoKind::None;
        qint64 size = 0;  // of the file loaded ("png1234.jpg" for a PNG)
        QString refusal;
        bool checked = false;  // the one-face check ran
    };
    static FilePhoto photoFromFile(const QString& file);

    // ---- camera -----------------------------------------------------------------
    void RzBmpButton5Click();  // open the camera page
    void SnapShotClick();      // take a still
    void SnapShot_1Click();    // accept it
    void SnapShot_2Click();    // close
    // Frames of a camera other than the system's (tests); when set the
    // camera page takes its stills from it.
    std::function<QImage()> cameraFrameSource;

    // ---- terminal ---------------------------------------------------------------
    void RzBmpButton7Click();  // open the terminal page
    void CoountDevArea11work();  // the tree of areas and terminals
    void TreeView4Click();
    void RzBBtnUrl_1Click();  // connect
    void RzBBtnUrl_2Click();  // disconnect
    void RzBBtnUrl_3Click();  // ask for a snapshot
    void RzBBtnUrl_4Click();  // accept
    void RzBitBtn10Click();   // close
    // A face-registration snapshot of the chosen terminal (UI thread).
    void showTerminalSnapshot(const QString& file);
    QString chosenDeviceIp;
    int videoHandle = -1;
    // The file of the last picture received.
    const QString& receivedFile() const { return receivedFile_; }

    // Hides the panel and stops the camera.
    void closePanels();
    bool cameraPageShown() const;
    bool terminalPageShown() const;

    // ---- controls -----------------------------------------------------------------
    QPushButton* btnReadIDC = nullptr;  // parent: the host, for its editor
    QTimer* tmr_autoReadIDC = nullptr;

    QFrame* RzP_4 = nullptr;  // camera page
    QVideoWidget* VideoWindow = nullptr;
    QLabel* Image = nullptr;
    QPushButton* SnapShot = nullptr;
    QPushButton* SnapShot_1 = nullptr;
    QPushButton* SnapShot_2 = nullptr;
    QPushButton* RzBmpButton24 = nullptr;

    QFrame* RzP5_1 = nullptr;  // terminal page
    QTreeWidget* TreeView4 = nullptr;
    QLabel* RzP5_3 = nullptr;
    QLabel* Url_Image = nullptr;
    QPushButton* RzBBtnUrl_1 = nullptr;
    QPushButton* RzBBtnUrl_2 = nullptr;
    QPushButton* RzBBtnUrl_3 = nullptr;
    QPushButton* RzBBtnUrl_4 = nullptr;
    QPushButton* RzBBtnUrl_5 = nullptr;
    QPushButton* RzBitBtn10 = nullptr;

private:
    struct DeviceEntry {
        QString ip, port, password, name;
    };
    void buildUi(QWidget* host);
    void connectHandlers();
    void showPage(QWidget* page);
    void tell(Note note, int code = 0) const;
    QString readCaption(bool reading) const;
    void stopCamera();

    db::Connection* conn_;
    persons::FaceSnapshotRoute route_;
    QStackedLayout* stack_ = nullptr;
    std::vector<DeviceEntry> devices_;
    QCamera* camera_ = nullptr;
    QMediaCaptureSession* captureSession_ = nullptr;
    QImageCapture* imageCapture_ = nullptr;
    QImage cameraFrame_;
    QImage terminalFrame_;
    QString receivedFile_;
    bool cardPolling_ = false;
};
