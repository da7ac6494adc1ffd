// Page "人员管理": ID-card reading into the entry panel, and the face photo
// from the workstation's camera or from a terminal's face-registration
// snapshot.
#include <QCamera>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageCapture>
#include <QLabel>
#include <QLineEdit>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVideoWidget>
#include <map>

#include <Devlinka.h>

#include "base/helpers.h"
#include "base/log.h"
#include "base/paths.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/terminal_table.h"
#include "foundation/data/basic_settings.h"
#include "foundation/ui/msgbox.h"
#include "persons/TfrmPerson1.h"
#include "persons/idcard.h"

namespace {

void blackText(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Text, Qt::black);
    w->setPalette(p);
}

void sdkLog(const QString& line) { app::WriteLogFile(line, "SDKSend.txt"); }

}  // namespace

// ---- ID card -------------------------------------------------------------------------

void TfrmPerson1::btnReadIDCClick() {
    const QString pf = app::ProgramFolder();
    const QString service = persons::cardServiceFile(pf), library = persons::cardClientLibrary(pf);
    if (!QFileInfo(service).isFile() || !QFileInfo(library).isFile()) return message(text(47));
    persons::LoadIDCardReaderDll(library);
    const QString area = persons::cardReaderAreaName();
    app::StartIDCardReaderService(area == "CVRRead_Data" ? QString() : area);
    if (!tmr_autoReadIDC->isActive() && !idcPolling_) {
        idcPolling_ = true;
        btnReadIDC->setText(ui("停止读取", "Stop reading"));
        tmr_autoReadIDC->start();
    } else {
        idcPolling_ = false;
        btnReadIDC->setText(ui("读取证件信息", "Read ID information"));
        tmr_autoReadIDC->stop();
    }
}

void TfrmPerson1::tmr_autoReadIDCTimer() {
    tmr_autoReadIDC->stop();
    QCoreApplication::processEvents();
    if (persons::cardReaderBound()) {
        QByteArray record;
        if (persons::ReadBaseMsg(4, &record) == 1 && !record.isEmpty()) FillFromIDCardRecord(record);
    }
    if (idcPolling_) tmr_autoReadIDC->start();
}

int TfrmPerson1::FillFromIDCardRecord(const QByteArray& bytes) {
    const std::optional<persons::IdCardRecord> r = persons::parseIdCardRecord(bytes);
    if (!r) return -1;
    const QString ph = text(3);
    auto shown = [&](const QLineEdit* e) { return (e->text() == ph ? QString() : e->text()).trimmed(); };
    if (r->idNumber == shown(Edit_ID) && r->name == shown(Edit_Name)) return 2;
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_Name, RzCBox_Gender, DTPicker_Birthday, Edit_Address4,
                                                      Edit_IssuingAuthority, Edit_Expiredate, Edit_ID, Edit_Ethnic})
        blackText(w);
    Edit_Name->setText(r->name);
    RzCBox_Gender->setCurrentIndex(r->gender == QString::fromUtf8("男") ? 0 : 1);
    Edit_Ethnic->setText(r->ethnic);
    const QDate birth = persons::cardDate(r->birth);
    if (!birth.isValid()) return -1;
    DTPicker_Birthday->setDate(birth);
    Edit_Address4->setText(r->address);
    Edit_ID->setText(r->idNumber);
    Edit_IssuingAuthority->setText(r->authority);
    Edit_Expiredate->setText(QString(r->validTo).replace('.', '-'));
    const QString portrait = persons::cardPortraitFile(app::ProgramFolder());
    if (!portrait.isEmpty()) {
        const QString copy = persons::copyCardPortrait(portrait, app::ProgramFolder() + "image/", r->idNumber);
        if (!copy.isEmpty()) ShowIDCardPortrait(copy);
    }
    return 1;
}

void TfrmPerson1::ShowIDCardPortrait(const QString& file) {
    const QImage img = persons::cardPortraitImage(QImage(file));
    if (img.isNull()) return;
    Image1_1->setPixmap(QPixmap::fromImage(img));
    Image1_1->setFixedSize(std::max(img.width(), 100), std::max(img.height(), 120));
}

void TfrmPerson1::RzBmpButton14Click() {
    idcPolling_ = false;
    tmr_autoReadIDC->stop();
    btnReadIDC->setText(ui("读取证件信息", "Read ID information"));
    closeCapturePanels();
    RzBitBtn21Click();
}

// ---- photo sources ---------------------------------------------------------------------

void TfrmPerson1::Image1Click() {
    for (QPushButton* b : {RzBmpButton5, RzBmpButton6, RzBmpButton7}) b->setVisible(true);
}

void TfrmPerson1::closeCapturePanels() {
    RzP_4->hide();
    RzP5_1->hide();
    if (camera_) camera_->stop();
}

namespace {
void placeBeside(QWidget* panel, QWidget* page, QWidget* entry) {
    const int w = 360;
    const int h = entry->isVisible() ? entry->height() : page->height();
    panel->setGeometry(std::max(0, page->width() - entry->width() - w), 0, w, h);
    panel->raise();
    panel->show();
}
}  // namespace

void TfrmPerson1::RzBmpButton5Click() {
    if (!cameraFrameSource) {
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (inputs.isEmpty()) return message(text(25));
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
    placeBeside(RzP_4, this, GroupBox4);
    PhotoKind = persons::PhotoKind::Jpeg;
}

void TfrmPerson1::SnapShotClick() {
    if (cameraFrameSource) {
        cameraFrame_ = cameraFrameSource().convertToFormat(QImage::Format_RGB32);
        if (cameraFrame_.isNull()) return;
        Image->setPixmap(QPixmap::fromImage(cameraFrame_.scaled(Image->size(), Qt::KeepAspectRatio)));
        SnapShot_1->setEnabled(true);
        return;
    }
    if (imageCapture_ && imageCapture_->isReadyForCapture()) imageCapture_->capture();
}

void TfrmPerson1::SnapShot_1Click() {
    if (cameraFrame_.isNull()) return;
    if (!app::basicSettings().checkFaceOff) {
        void* handle = app::FaceDetectionAvailable ? app::FaceDetectionHandle : nullptr;
        const persons::FaceCheck r = persons::checkFace(handle, cameraFrame_);
        if (r.status == persons::FaceCheck::NotOneFace) return message(text(28));
        if (r.status != persons::FaceCheck::OneFace) return message(text(29));
        Label_FaceCheck->setText(text(7));
        // A wide frame gives way to a crop around the face.
        TDemoFun_Unit::ShowFacePicture(app::ProgramFolder() + "imageface/temp.jpg", &cameraFrame_, r.box.left(),
                                       r.box.top(), r.box.right(), r.box.bottom());
    }
    setPhoto(cameraFrame_);
    photoChanged_ = true;
    PhotoKind = persons::PhotoKind::Jpeg;
    Edit_FileName->setText("0");
    RzP_4->hide();
    if (camera_) camera_->stop();
}

void TfrmPerson1::SnapShot_2Click() {
    RzP_4->hide();
    if (camera_) camera_->stop();
}
void TfrmPerson1::RzBmpButton24Click() { SnapShot_2Click(); }

// ---- terminal snapshot -------------------------------------------------------------------

void TfrmPerson1::RzBmpButton7Click() {
    PhotoKind = persons::PhotoKind::Jpeg;
    Url_Image->clear();
    terminalFrame_ = QImage();
    placeBeside(RzP5_1, this, GroupBox4);
    CoountDevArea11();
    if (!chosenDeviceIp.isEmpty()) {
        const auto found = TreeView4->findItems(chosenDeviceIp, Qt::MatchContains | Qt::MatchRecursive);
        if (!found.isEmpty()) TreeView4->setCurrentItem(found.first());
    }
}

void TfrmPerson1::CoountDevArea11() {
    TreeView4->clear();
    captureDevices_.clear();
    std::map<QString, QTreeWidgetItem*> byId, byName;
    db::Query areas(conn());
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
    db::Query devs(conn());
    devs.setSql("SELECT Dev_IP, Dev_Port, Dev_Password, Dev_Name, Dev_Area FROM FC_device WHERE Dev_State <> :off "
                "OR Dev_State IS NULL ORDER BY Dev_AutoId");
    devs.bind("off", QString::fromUtf8("未启用"));
    if (devs.open())
        for (; !devs.eof(); devs.next()) {
            captureDevices_.push_back({devs.fieldText("Dev_IP"), devs.fieldText("Dev_Port"),
                                       devs.fieldText("Dev_Password"), devs.fieldText("Dev_Name")});
            const auto it = byName.find(devs.fieldText("Dev_Area"));
            if (it == byName.end()) continue;
            auto* item = new QTreeWidgetItem(it->second);
            item->setText(0, devs.fieldText("Dev_Name") + ";" + devs.fieldText("Dev_IP"));
        }
    TreeView4->expandAll();
}

void TfrmPerson1::TreeView4Click() {
    QTreeWidgetItem* item = TreeView4->currentItem();
    if (!item) return;
    const QString t = item->text(0);
    const qsizetype at = t.indexOf(';');
    if (at >= 0) chosenDeviceIp = t.mid(at + 1);
}

void TfrmPerson1::RzBBtnUrl_1Click() {
    if (chosenDeviceIp.isEmpty()) return messageKey(24);
    if (videoHandle != -1) {
        const int r = Dvk_StopVideo(videoHandle);
        sdkLog(QString("Dvk_StopVideo DcHandle=[%1] Result=[%2]").arg(videoHandle).arg(r));
    }
    videoHandle = app::FindDeviceHandle(chosenDeviceIp);
    if (videoHandle == -1) return;
    const int r = Dvk_StartVideo(videoHandle, 0, 0);
    sdkLog(QString("Dvk_StartVideo DcHandle=[%1] Result=[%2]").arg(videoHandle).arg(r));
    if (r != 0) return message(text(46));
    // The library decodes no stream: the area shows the snapshots only.
    RzP5_3->setText(ui("实时视频不可用，可以拍照。", "Live video is not available; snapshots can be taken."));
    for (QPushButton* b : {RzBBtnUrl_2, RzBBtnUrl_3, RzBBtnUrl_4}) b->setEnabled(true);
    message(text(45));
}

void TfrmPerson1::RzBBtnUrl_2Click() {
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
    RzP5_3->setText(ui("视频显示区域", "Video area"));
}

void TfrmPerson1::RzBBtnUrl_3Click() {
    if (videoHandle == -1) return;
    TDemoFun_Unit().FaceRegSnapOpt(videoHandle, 0);
}

void TfrmPerson1::showTerminalSnapshot(const QString& file) {
    const QImage img(file);
    if (img.isNull()) return;  // a loading failure is swallowed
    terminalFrame_ = img.convertToFormat(QImage::Format_RGB32);
    Url_Image->setPixmap(QPixmap::fromImage(terminalFrame_.scaled(Url_Image->size(), Qt::KeepAspectRatio)));
}

void TfrmPerson1::RzBBtnUrl_4Click() {
    // Only a terminal of the panel's list and of the device table: an
    // unknown address never reaches the library.
    bool listed = false;
    for (const DeviceEntry& d : captureDevices_)
        if (d.ip == chosenDeviceIp && !d.ip.isEmpty()) listed = true;
    const int handle = listed ? app::FindDeviceHandle(chosenDeviceIp) : -1;
    if (!listed || handle < 0)
        return message(ui("所选设备不在设备列表中或未连接。", "The chosen terminal is not in the device list or not connected."));
    if (terminalFrame_.isNull()) return;
    setPhoto(terminalFrame_);
    photoChanged_ = true;
    PhotoKind = persons::PhotoKind::Jpeg;
    Edit_FileName->setText("0");
    TDemoFun_Unit().PersonDelete(handle, "9999999");
    RzP5_1->hide();
}

void TfrmPerson1::RzBBtnUrl_5Click() { RzP5_1->hide(); }
void TfrmPerson1::RzBitBtn10Click() { RzP5_1->hide(); }
