// Page "人员管理": ID-card reading into the entry panel, and the face photo
// from the workstation's camera or from a terminal's face-registration
// snapshot, through the shared capture panel.
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "persons/TfrmPerson1.h"
#include "persons/idcard.h"

namespace {

void blackText(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Text, Qt::black);
    w->setPalette(p);
}

}  // namespace

void TfrmPerson1::connectCapture() {
    using Note = TfrmFaceCapture::Note;
    TfrmFaceCapture::Hooks& h = capture_->hooks;
    h.tell = [this](Note note, int) {
        switch (note) {
            case Note::NoCardService:
            case Note::NoCardLibrary: return message(text(47));
            case Note::NoCamera: return message(text(25));
            case Note::CameraNotOneFace: return message(text(28));
            case Note::CameraNoFace: return message(text(29));
            case Note::ChooseTerminal: return messageKey(24);
            case Note::ConnectFailed: return message(text(46));
            case Note::Connected: return message(text(45));
            case Note::TerminalNotListed:
                return message(ui("所选设备不在设备列表中或未连接。", "The chosen terminal is not in the device list or not connected."));
        }
    };
    h.readCaption = [this](bool reading) {
        return reading ? ui("停止读取", "Stop reading") : ui("读取证件信息", "Read ID information");
    };
    auto shown = [this](const QLineEdit* e) { return e->text() == text(3) ? QString() : e->text(); };
    h.shownName = [this, shown] { return shown(Edit_Name); };
    h.shownIdNumber = [this, shown] { return shown(Edit_ID); };
    h.fillCard = [this](const persons::IdCardRecord& r) {
        for (QWidget* w : std::initializer_list<QWidget*>{Edit_Name, RzCBox_Gender, DTPicker_Birthday, Edit_Address4,
                                                          Edit_IssuingAuthority, Edit_Expiredate, Edit_ID, Edit_Ethnic})
            blackText(w);
        Edit_Name->setText(r.name);
        RzCBox_Gender->setCurrentIndex(r.gender == QString::fromUtf8("男") ? 0 : 1);
        Edit_Ethnic->setText(r.ethnic);
        const QDate birth = persons::cardDate(r.birth);
        if (!birth.isValid()) return false;
        DTPicker_Birthday->setDate(birth);
        Edit_Address4->setText(r.address);
        Edit_ID->setText(r.idNumber);
        Edit_IssuingAuthority->setText(r.authority);
        Edit_Expiredate->setText(QString(r.validTo).replace('.', '-'));
        return true;
    };
    h.cardPortrait = [this](const QString& copy) { ShowIDCardPortrait(copy); };
    h.cameraAccepted = [this](const QImage& still, bool checked) {
        if (checked) Label_FaceCheck->setText(text(7));
        setPhoto(still);
        photoChanged_ = true;
        PhotoKind = persons::PhotoKind::Jpeg;
        Edit_FileName->setText("0");
    };
    h.terminalAccepted = [this](const QImage& received, const QString&) {
        if (received.isNull()) return false;
        setPhoto(received);
        photoChanged_ = true;
        PhotoKind = persons::PhotoKind::Jpeg;
        Edit_FileName->setText("0");
        return true;
    };
    h.place = [this](QWidget* panel) {
        const int w = 360;
        const int height = GroupBox4->isVisible() ? GroupBox4->height() : this->height();
        panel->setGeometry(std::max(0, width() - GroupBox4->width() - w), 0, w, height);
    };
}

// ---- ID card -------------------------------------------------------------------------

void TfrmPerson1::btnReadIDCClick() { capture_->btnReadIDCClick(); }
void TfrmPerson1::tmr_autoReadIDCTimer() { capture_->tmr_autoReadIDCTimer(); }
int TfrmPerson1::FillFromIDCardRecord(const QByteArray& bytes) { return capture_->FillFromCardRecord(bytes); }

void TfrmPerson1::ShowIDCardPortrait(const QString& file) {
    const QImage img = persons::cardPortraitImage(QImage(file));
    if (img.isNull()) return;
    Image1_1->setPixmap(QPixmap::fromImage(img));
    Image1_1->setFixedSize(std::max(img.width(), 100), std::max(img.height(), 120));
}

void TfrmPerson1::RzBmpButton14Click() {
    capture_->stopCardReading();
    closeCapturePanels();
    RzBitBtn21Click();
}

// ---- photo sources ---------------------------------------------------------------------

void TfrmPerson1::Image1Click() {
    for (QPushButton* b : {RzBmpButton5, RzBmpButton6, RzBmpButton7}) b->setVisible(true);
}

void TfrmPerson1::closeCapturePanels() { capture_->closePanels(); }

void TfrmPerson1::RzBmpButton5Click() {
    capture_->RzBmpButton5Click();
    if (capture_->cameraPageShown()) PhotoKind = persons::PhotoKind::Jpeg;
}
void TfrmPerson1::SnapShotClick() { capture_->SnapShotClick(); }
void TfrmPerson1::SnapShot_1Click() { capture_->SnapShot_1Click(); }
void TfrmPerson1::SnapShot_2Click() { capture_->SnapShot_2Click(); }
void TfrmPerson1::RzBmpButton24Click() { capture_->SnapShot_2Click(); }

// ---- terminal snapshot -------------------------------------------------------------------

void TfrmPerson1::RzBmpButton7Click() {
    PhotoKind = persons::PhotoKind::Jpeg;
    capture_->RzBmpButton7Click();
}
void TfrmPerson1::CoountDevArea11() { capture_->CoountDevArea11work(); }
void TfrmPerson1::TreeView4Click() { capture_->TreeView4Click(); }
void TfrmPerson1::RzBBtnUrl_1Click() { capture_->RzBBtnUrl_1Click(); }
void TfrmPerson1::RzBBtnUrl_2Click() { capture_->RzBBtnUrl_2Click(); }
void TfrmPerson1::RzBBtnUrl_3Click() { capture_->RzBBtnUrl_3Click(); }
void TfrmPerson1::showTerminalSnapshot(const QString& file) { capture_->showTerminalSnapshot(file); }
void TfrmPerson1::RzBBtnUrl_4Click() { capture_->RzBBtnUrl_4Click(); }
void TfrmPerson1::RzBBtnUrl_5Click() { capture_->RzBitBtn10Click(); }
void TfrmPerson1::RzBitBtn10Click() { capture_->RzBitBtn10Click(); }
