// The capture panel of the register pages: card poll, camera still with
// the face check, terminal snapshot.
#include "persons/TfrmFaceCapture.h"

#include <QCamera>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <map>

#include <Devlinka.h>

#include "base/helpers.h"
#include "base/log.h"
#include "base/paths.h"
#include "db/connection.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/terminal_table.h"
#include "foundation/data/basic_settings.h"
#include "foundation/texts/texts.h"
#include "persons/photo.h"

namespace {

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QFrame* pageFrame(const char* name, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::Box);
    f->setStyleSheet(QString("QFrame#%1 { background: white; }").arg(name));
    return f;
}

void sdkLog(const QString& line) { app::WriteLogFile(line, "SDKSend.txt"); }

QString tr2(const char* zh, const char* en) { return texts::InLanguage(zh, en); }

}  // namespace

TfrmFaceCapture::TfrmFaceCapture(db::Connection& conn, persons::FaceSnapshotRoute route, QWidget* host)
    : QFrame(host), conn_(&conn), route_(route) {
    setObjectName("TfrmFaceCapture");
    buildUi(host);
    connectHandlers();
    hide();
    persons::setFaceSnapshotReceiver(route_, this, [this](const QString& file) { showTerminalSnapshot(file); });
}

TfrmFaceCapture::~TfrmFaceCapture() {
    persons::removeFaceSnapshotReceiver(route_, this);
    if (route_ == persons::FaceSnapshotRoute::Pending) persons::setFaceSnapshotPending(false);
    stopCamera();
}

void TfrmFaceCapture::buildUi(QWidget* host) {
    btnReadIDC = button("btnReadIDC", QString::fromUtf8("读取证件信息"), host);
    tmr_autoReadIDC = new QTimer(this);
    tmr_autoReadIDC->setInterval(1000);

    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    // Camera page.
    RzP_4 = pageFrame("RzP_4", this);
    auto* cv = new QVBoxLayout(RzP_4);
    RzBmpButton24 = button("RzBmpButton24", "X", RzP_4);
    cv->addWidget(RzBmpButton24, 0, Qt::AlignRight);
    VideoWindow = new QVideoWidget(RzP_4);
    VideoWindow->setObjectName("VideoWindow");
    VideoWindow->setMinimumHeight(200);
    cv->addWidget(VideoWindow, 1);
    Image = new QLabel(RzP_4);
    Image->setObjectName("Image");
    Image->setMinimumSize(240, 180);
    Image->setAlignment(Qt::AlignCenter);
    cv->addWidget(Image, 1);
    auto* cb = new QHBoxLayout;
    SnapShot = button("SnapShot", QString::fromUtf8("拍 照"), RzP_4);
    SnapShot_1 = button("SnapShot_1", QString::fromUtf8("确 定"), RzP_4);
    SnapShot_2 = button("SnapShot_2", QString::fromUtf8("取 消"), RzP_4);
    for (QWidget* w : std::initializer_list<QWidget*>{SnapShot, SnapShot_1, SnapShot_2}) cb->addWidget(w);
    cv->addLayout(cb);
    SnapShot_1->setEnabled(false);
    stack_->addWidget(RzP_4);

    // Terminal page.
    RzP5_1 = pageFrame("RzP5_1", this);
    auto* tv = new QVBoxLayout(RzP5_1);
    RzBBtnUrl_5 = button("RzBBtnUrl_5", "X", RzP5_1);
    tv->addWidget(RzBBtnUrl_5, 0, Qt::AlignRight);
    TreeView4 = new QTreeWidget(RzP5_1);
    TreeView4->setObjectName("TreeView4");
    TreeView4->setHeaderHidden(true);
    TreeView4->setStyleSheet("QTreeWidget::item:selected { background: rgb(166,202,240); color: black; }");
    tv->addWidget(TreeView4, 1);
    RzP5_3 = new QLabel(QString::fromUtf8("视频显示区域"), RzP5_1);
    RzP5_3->setObjectName("RzP5_3");
    RzP5_3->setAlignment(Qt::AlignCenter);
    RzP5_3->setMinimumHeight(120);
    RzP5_3->setWordWrap(true);
    tv->addWidget(RzP5_3);
    Url_Image = new QLabel(RzP5_1);
    Url_Image->setObjectName("Url_Image");
    Url_Image->setMinimumSize(240, 180);
    Url_Image->setAlignment(Qt::AlignCenter);
    tv->addWidget(Url_Image, 1);
    auto* ub = new QGridLayout;
    RzBBtnUrl_1 = button("RzBBtnUrl_1", QString::fromUtf8("连接设备"), RzP5_1);
    RzBBtnUrl_2 = button("RzBBtnUrl_2", QString::fromUtf8("断开连接"), RzP5_1);
    RzBBtnUrl_3 = button("RzBBtnUrl_3", QString::fromUtf8("开始拍照"), RzP5_1);
    RzBBtnUrl_4 = button("RzBBtnUrl_4", QString::fromUtf8("确  定"), RzP5_1);
    RzBitBtn10 = button("RzBitBtn10", QString::fromUtf8("取 消"), RzP5_1);
    ub->addWidget(RzBBtnUrl_1, 0, 0);
    ub->addWidget(RzBBtnUrl_2, 0, 1);
    ub->addWidget(RzBBtnUrl_3, 1, 0);
    ub->addWidget(RzBBtnUrl_4, 1, 1);
    ub->addWidget(RzBitBtn10, 2, 0, 1, 2);
    tv->addLayout(ub);
    for (QPushButton* b : {RzBBtnUrl_2, RzBBtnUrl_3, RzBBtnUrl_4}) b->setEnabled(false);
    stack_->addWidget(RzP5_1);
}

void TfrmFaceCapture::connectHandlers() {
    connect(btnReadIDC, &QPushButton::clicked, this, &TfrmFaceCapture::btnReadIDCClick);
    connect(tmr_autoReadIDC, &QTimer::timeout, this, &TfrmFaceCapture::tmr_autoReadIDCTimer);
    connect(SnapShot, &QPushButton::clicked, this, &TfrmFaceCapture::SnapShotClick);
    connect(SnapShot_1, &QPushButton::clicked, this, &TfrmFaceCapture::SnapShot_1Click);
    connect(SnapShot_2, &QPushButton::clicked, this, &TfrmFaceCapture::SnapShot_2Click);
    connect(RzBmpButton24, &QPushButton::clicked, this, &TfrmFaceCapture::SnapShot_2Click);
    connect(TreeView4, &QTreeWidget::itemClicked, this, [this] { TreeView4Click(); });
    connect(RzBBtnUrl_1, &QPushButton::clicked, this, &TfrmFaceCapture::RzBBtnUrl_1Click);
    connect(RzBBtnUrl_2, &QPushButton::clicked, this, &TfrmFaceCapture::RzBBtnUrl_2Click);
    connect(RzBBtnUrl_3, &QPushButton::clicked, this, &TfrmFaceCapture::RzBBtnUrl_3Click);
    connect(RzBBtnUrl_4, &QPushButton::clicked, this, &TfrmFaceCapture::RzBBtnUrl_4Click);
    connect(RzBBtnUrl_5, &QPushButton::clicked, this, &TfrmFaceCapture::RzBitBtn10Click);
    connect(RzBitBtn10, &QPushButton::clicked, this, &TfrmFaceCapture::RzBitBtn10Click);
}

void TfrmFaceCapture::tell(Note note, int code) const {
    if (hooks.tell) hooks.tell(note, code);
}

QString TfrmFaceCapture::readCaption(bool reading) const {
    if (hooks.readCaption) return hooks.readCaption(reading);
    return QString::fromUtf8(reading ? "正在读取..." : "读取证件信息");
}

void TfrmFaceCapture::showPage(QWidget* page) {
    stack_->setCurrentWidget(page);
    if (hooks.place) {
        hooks.place(this);
    } else if (QWidget* host = parentWidget()) {
        const int w = 360;
        setGeometry(std::max(0, host->width() - w), 0, w, host->height());
    }
    raise();
    show();
}

bool TfrmFaceCapture::cameraPageShown() const { return !isHidden() && stack_->currentWidget() == RzP_4; }
bool TfrmFaceCapture::terminalPageShown() const { return !isHidden() && stack_->currentWidget() == RzP5_1; }

void TfrmFaceCapture::closePanels() {
    hide();
    stopCamera();
    if (route_ == persons::FaceSnapshotRoute::Pending) persons::setFaceSnapshotPending(false);
}

void TfrmFaceCapture::stopCamera() {
    if (camera_) camera_->stop();
}

// ---- ID card ---------------------------------------------------------------------------

void TfrmFaceCapture::btnReadIDCClick() {
    const QString pf = app::ProgramFolder();
    const QString service = persons::cardServiceFile(pf), library = persons::cardClientLibrary(pf);
    if (!QFileInfo(service).isFile()) return tell(Note::NoCardService);
    if (!QFileInfo(library).isFile()) return tell(Note::NoCardLibrary);
    persons::LoadIDCardReaderDll(library);
    const QString area = persons::cardReaderAreaName();
    app::StartIDCardReaderService(area == "CVRRead_Data" ? QString() : area);
    if (!cardPolling_) {
        cardPolling_ = true;
        btnReadIDC->setText(readCaption(true));
        tmr_autoReadIDC->start();
    } else {
        stopCardReading();
    }
}

void TfrmFaceCapture::stopCardReading() {
    cardPolling_ = false;
    tmr_autoReadIDC->stop();
    btnReadIDC->setText(readCaption(false));
}

void TfrmFaceCapture::tmr_autoReadIDCTimer() {
    tmr_autoReadIDC->stop();
    QCoreApplication::processEvents();
    if (persons::cardReaderBound()) {
        QByteArray record;
        if (persons::ReadBaseMsg(4, &record) == 1 && !record.isEmpty()) FillFromCardRecord(record);
    }
    if (cardPolling_) tmr_autoReadIDC->start();
}

int TfrmFaceCapture::FillFromCardRecord(const QByteArray& bytes) {
    const std::optional<persons::IdCardRecord> r = persons::parseIdCardRecord(bytes);
    if (!r) return -1;
    const QString name = hooks.shownName ? hooks.shownName().trimmed() : QString();
    const QString id = hooks.shownIdNumber ? hooks.shownIdNumber().trimmed() : QString();
    if (r->idNumber == id && r->name == name) return 2;
    if (!hooks.fillCard || !hooks.fillCard(*r)) return -1;
    const QString portrait = persons::cardPortraitFile(app::ProgramFolder());
    if (!portrait.isEmpty()) {
        const QString copy = persons::copyCardPortrait(portrait, app::ProgramFolder() + "image/", r->idNumber);
        if (!copy.isEmpty() && hooks.cardPortrait) hooks.cardPortrait(copy);
    }
    return 1;
}

// ---- picture file ----------------------------------------------------------------------

TfrmFaceCapture::FilePhoto TfrmFaceCapture::photoFromFile(const QString& file) {
    FilePhoto out;
    const QString name = QFileInfo(file).fileName();
    const persons::NameKinds k = persons::classifyPhotoName(name);
    if (!k.any()) {
        out.refusal = tr2("未识别的图片格式：", "Unknown picture format: ") + name;
        return out;
    }
    const persons::LoadedPhoto p = persons::loadPhotoFile(file, app::ProgramFolder());
    if (!p.ok) {
        const char* zh = k.jpeg ? "打开jpg图片失败：" : k.bmp ? "打开bmp图片失败：" : "打开png图片失败：";
        const char* en = k.jpeg ? "Opening the JPG picture failed: " : k.bmp ? "Opening the BMP picture failed: "
                                                                             : "Opening the PNG picture failed: ";
        out.refusal = tr2(zh, en) + name;
        return out;
    }
    out.image = p.image;
    out.kind = p.kind;
    out.size = p.fileSize;
    if (app::FaceDetectionAvailable && !app::basicSettings().checkFaceOff) {
        const persons::FaceCheck r = persons::checkFace(app::FaceDetectionHandle, out.image);
        out.checked = true;
        if (r.status == persons::FaceCheck::NotOneFace) {
            out.refusal = tr2("请重新拍照,照片中只能有一个人脸", "Please take the photo again: it may hold only one face");
        } else if (r.status != persons::FaceCheck::OneFace) {
            out.refusal = tr2("照片中未检测到符合规范的人脸，请重新选择照片",
                              "No compliant face was found in the photo; please choose another photo");
        } else {
            TDemoFun_Unit::ShowFacePicture(file, &out.image, r.box.left(), r.box.top(), r.box.right(),
                                           r.box.bottom());
        }
        if (!out.refusal.isEmpty()) {
            out.image = QImage();
            out.kind = persons::PhotoKind::None;
        }
    }
    return out;
}

// ---- camera ----------------------------------------------------------------------------

void TfrmFaceCapture::RzBmpButton5Click() {
    if (!cameraFrameSource) {
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (inputs.isEmpty()) return tell(Note::NoCamera);
        // The capture is built again at each opening.
        delete imageCapture_;
        delete captureSession_;
        delete camera_;
        camera_ = new QCamera(inputs.first(), this);
        captureSession_ = new QMediaCaptureSession(this);
        imageCapture_ = new QImageCapture(this);
        captureSession_->setCamera(camera_);
        captureSession_->setImageCapture(imageCapture_);
        captureSession_->setVideoOutput(VideoWindow);
        connect(imageCapture_, &QImageCapture::imageCaptured, this, [this](int, const QImage& img) {
            cameraFrame_ = img.convertToFormat(QImage::Format_RGB32);
            Image->setPixmap(QPixmap::fromImage(cameraFrame_.scaled(Image->size(), Qt::KeepAspectRatio)));
            SnapShot_1->setEnabled(true);
        });
        camera_->start();
    }
    cameraFrame_ = QImage();
    Image->clear();
    SnapShot->setEnabled(true);
    SnapShot_1->setEnabled(false);
    showPage(RzP_4);
}

void TfrmFaceCapture::SnapShotClick() {
    if (cameraFrameSource) {
        cameraFrame_ = cameraFrameSource().convertToFormat(QImage::Format_RGB32);
        if (cameraFrame_.isNull()) return;
        Image->setPixmap(QPixmap::fromImage(cameraFrame_.scaled(Image->size(), Qt::KeepAspectRatio)));
        SnapShot_1->setEnabled(true);
        return;
    }
    if (imageCapture_ && imageCapture_->isReadyForCapture()) imageCapture_->capture();
}

void TfrmFaceCapture::SnapShot_1Click() {
    if (cameraFrame_.isNull()) return;
    // The check runs when the detection library is up and the setting
    // does not switch it off.
    const bool checked = app::FaceDetectionAvailable && !app::basicSettings().checkFaceOff;
    if (checked) {
        const persons::FaceCheck r = persons::checkFace(app::FaceDetectionHandle, cameraFrame_);
        if (r.status == persons::FaceCheck::NotOneFace) return tell(Note::CameraNotOneFace, r.count);
        if (r.status != persons::FaceCheck::OneFace) return tell(Note::CameraNoFace, r.code);
        // A wide still gives way to a crop around the face.
        TDemoFun_Unit::ShowFacePicture(app::ProgramFolder() + "imageface/temp.jpg", &cameraFrame_, r.box.left(),
                                       r.box.top(), r.box.right(), r.box.bottom());
    }
    const QImage still = cameraFrame_;
    hide();
    stopCamera();
    if (hooks.cameraAccepted) hooks.cameraAccepted(still, checked);
}

void TfrmFaceCapture::SnapShot_2Click() {
    hide();
    stopCamera();
}

// ---- terminal --------------------------------------------------------------------------

void TfrmFaceCapture::RzBmpButton7Click() {
    Url_Image->clear();
    terminalFrame_ = QImage();
    receivedFile_.clear();
    showPage(RzP5_1);
    CoountDevArea11work();
    if (!chosenDeviceIp.isEmpty())
        for (QTreeWidgetItemIterator it(TreeView4); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == chosenDeviceIp) {
                TreeView4->setCurrentItem(*it);
                break;
            }
}

void TfrmFaceCapture::CoountDevArea11work() {
    TreeView4->clear();
    devices_.clear();
    std::map<QString, QTreeWidgetItem*> byId, byName;
    db::Query areas(*conn_);
    areas.setSql("SELECT DA_AutoID, DA_AreaLev, DA_AreaName, DA_AreaID FROM FC_DevArea ORDER BY DA_AreaLev, DA_AutoID");
    if (areas.open())
        for (; !areas.eof(); areas.next()) {
            QTreeWidgetItem* parent = nullptr;
            if (areas.fieldText("DA_AreaLev") != "1") {
                const auto it = byId.find(areas.fieldText("DA_AreaID"));
                if (it != byId.end()) parent = it->second;
            }
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView4);
            item->setText(0, areas.fieldText("DA_AreaName"));
            byId[areas.fieldText("DA_AutoID")] = item;
            byName.emplace(areas.fieldText("DA_AreaName"), item);
        }
    db::Query devs(*conn_);
    devs.setSql("SELECT Dev_IP, Dev_Port, Dev_Password, Dev_Name, Dev_Area FROM FC_device WHERE Dev_State <> :off "
                "OR Dev_State IS NULL ORDER BY Dev_AutoId");
    devs.bind("off", QString::fromUtf8("未启用"));
    if (devs.open())
        for (; !devs.eof(); devs.next()) {
            devices_.push_back({devs.fieldText("Dev_IP"), devs.fieldText("Dev_Port"), devs.fieldText("Dev_Password"),
                                devs.fieldText("Dev_Name")});
            const auto it = byName.find(devs.fieldText("Dev_Area"));
            if (it == byName.end()) continue;
            auto* item = new QTreeWidgetItem(it->second);
            item->setText(0, devs.fieldText("Dev_Name") + ";" + devs.fieldText("Dev_IP"));
            // The address rides on the item: a name may hold ";" itself.
            item->setData(0, Qt::UserRole, devs.fieldText("Dev_IP"));
        }
    TreeView4->expandAll();
}

void TfrmFaceCapture::TreeView4Click() {
    QTreeWidgetItem* item = TreeView4->currentItem();
    if (!item) return;
    chosenDeviceIp = item->data(0, Qt::UserRole).toString();  // empty for an area
}

void TfrmFaceCapture::RzBBtnUrl_1Click() {
    if (chosenDeviceIp.isEmpty()) return tell(Note::ChooseTerminal);
    if (videoHandle != -1) {
        const int r = Dvk_StopVideo(videoHandle);
        sdkLog(QString("Dvk_StopVideo DcHandle=[%1] Result=[%2]").arg(videoHandle).arg(r));
    }
    videoHandle = app::FindDeviceHandle(chosenDeviceIp);
    if (videoHandle == -1) return;
    const int r = Dvk_StartVideo(videoHandle, 0, 0);
    sdkLog(QString("Dvk_StartVideo DcHandle=[%1] Result=[%2]").arg(videoHandle).arg(r));
    if (r != 0) return tell(Note::ConnectFailed, r);
    // The library decodes no stream: the area shows the snapshots only.
    RzP5_3->setText(tr2("实时视频不可用，可以拍照。", "Live video is not available; snapshots can be taken."));
    for (QPushButton* b : {RzBBtnUrl_2, RzBBtnUrl_3, RzBBtnUrl_4}) b->setEnabled(true);
    tell(Note::Connected);
}

void TfrmFaceCapture::RzBBtnUrl_2Click() {
    if (videoHandle == -1) return;
    const int h = videoHandle;
    TDemoFun_Unit().DisConnCamera(h);  // stop, disconnect, free the slot, each retried once
    // The library slot is free now and may be handed to another terminal:
    // the table must no longer name it for this one.
    app::terminalTable().forEach([h](app::TDevInfo_FirstMain& e) {
        if (e.LoginHandle == h) e.LoginHandle = -1;
    });
    videoHandle = -1;
    for (QPushButton* b : {RzBBtnUrl_2, RzBBtnUrl_3, RzBBtnUrl_4}) b->setEnabled(false);
    TreeView4->setEnabled(true);
    RzP5_3->setText(tr2("视频显示区域", "Video area"));
}

void TfrmFaceCapture::RzBBtnUrl_3Click() {
    if (videoHandle == -1) return;
    if (route_ == persons::FaceSnapshotRoute::Pending) persons::setFaceSnapshotPending(true);
    TDemoFun_Unit().FaceRegSnapOpt(videoHandle, 0);
}

void TfrmFaceCapture::showTerminalSnapshot(const QString& file) {
    const QImage img(file);
    if (img.isNull()) return;  // a loading failure is swallowed
    terminalFrame_ = img.convertToFormat(QImage::Format_RGB32);
    receivedFile_ = file;
    Url_Image->setPixmap(QPixmap::fromImage(terminalFrame_.scaled(Url_Image->size(), Qt::KeepAspectRatio)));
}

void TfrmFaceCapture::RzBBtnUrl_4Click() {
    // Only a terminal of the panel's list and of the device table: an
    // unknown address never reaches the library.
    bool listed = false;
    for (const DeviceEntry& d : devices_)
        if (d.ip == chosenDeviceIp && !d.ip.isEmpty()) listed = true;
    const int handle = listed ? app::FindDeviceHandle(chosenDeviceIp) : -1;
    if (!listed || handle < 0) return tell(Note::TerminalNotListed);
    if (!hooks.terminalAccepted || !hooks.terminalAccepted(terminalFrame_, receivedFile_)) return;
    TDemoFun_Unit().PersonDelete(handle, "9999999");
    if (route_ == persons::FaceSnapshotRoute::Pending) persons::setFaceSnapshotPending(false);
    hide();
}

void TfrmFaceCapture::RzBitBtn10Click() {
    if (route_ == persons::FaceSnapshotRoute::Pending) persons::setFaceSnapshotPending(false);
    hide();
}
