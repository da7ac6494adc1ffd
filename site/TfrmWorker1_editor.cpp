// Page "工人管理": the editor (checks, saves, photos, ID card), delete and the
// batch assignment.
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "base/helpers.h"
#include "base/staged_file.h"
#include "devices/device_table.h"
#include "foundation/ui/msgbox.h"
#include "base/paths.h"
#include "foundation/texts/texts.h"
#include "persons/TfrmFaceCapture.h"
#include "persons/idcard.h"
#include "persons/photo_check.h"
#include "site/TfrmWorker1.h"

namespace {

QString tr2(const char* zh, const char* en) { return texts::InLanguage(zh, en); }

QString dateText(const QDate& d) { return d.toString("yyyy-MM-dd"); }
// A stored date into a picker: '\' and '/' read as '-'; an empty or
// unreadable date is today.
QDate storedDate(QString text) {
    text.replace('\\', '-').replace('/', '-');
    if (text.trimmed().isEmpty()) return QDate::currentDate();
    const auto dt = app::StrToDateTimeEx(text);
    return dt && dt->isValid() ? dt->date() : QDate::currentDate();
}

void choose(QComboBox* c, const QString& stored) {
    const int i = c->findData(stored);
    c->setCurrentIndex(i >= 0 ? i : 0);
}

// The written photos into place, once their row is stored.
bool commitPhotos(std::vector<app::StagedFile>& staged, QString* error) {
    bool ok = true;
    for (app::StagedFile& s : staged)
        if (!s.commit()) {
            *error = s.target();
            ok = false;
        }
    return ok;
}

}  // namespace

// ---- capture hooks ---------------------------------------------------------------------

void TfrmWorker1::connectCapture() {
    using Note = TfrmFaceCapture::Note;
    TfrmFaceCapture::Hooks& h = capture_->hooks;
    h.tell = [this](Note note, int code) {
        switch (note) {
        case Note::NoCardService: return say("未安装身份证驱动！", "The ID card service is not installed!");
        case Note::NoCardLibrary: return say("未安装身份证驱动DLL！", "The ID card reader library is not installed!");
        case Note::NoCamera:
            return say("本机未检测到USB摄像机,请重新拔插USB摄像机",
                       "No USB camera was found on this computer; please plug the camera in again");
        case Note::CameraNoFace:
            return say("抓拍的照片中未检测到符合规范的人脸，请重新拍照",
                       "No compliant face was found in the still; please take it again");
        case Note::CameraNotOneFace:
            return say("照片中只能有一个人脸，请重新拍照", "The photo may hold only one face; please take it again");
        case Note::ChooseTerminal: return say("请先选择设备", "Please choose a terminal first");
        case Note::ConnectFailed:
            return say("设备连接失败，异常原因\r\n", "Connecting the terminal failed, reason:\r\n", devices::GetCodeMsg(code));
        case Note::Connected:
            return say("设备连接成功，可以进行人员拍照！", "The terminal is connected; photos can be taken!");
        case Note::TerminalNotListed:
            return say("所选设备不在设备列表中或未连接。", "The chosen terminal is not in the device list or not connected.");
        }
    };
    h.readCaption = [](bool reading) {
        return reading ? tr2("正在读取...", "Reading...") : tr2("读取证件信息", "Read ID card");
    };
    btnReadIDC->setText(h.readCaption(false));
    h.shownName = [this] { return Edit_Name->text(); };
    h.shownIdNumber = [this] { return Edit_ID->text(); };
    h.fillCard = [this](const persons::IdCardRecord& r) {
        Edit_Name->setText(r.name);
        Edit_Ethnic->setText(r.ethnic);
        const QDate birth = persons::cardDate(QString(r.birth).replace('.', '-'));
        if (!birth.isValid()) return false;
        DTPicker_Birthday->setDate(birth);
        Edit_Address->setText(r.address);
        Edit_ID->setText(r.idNumber);
        Edit_IssuingAuthority->setText(r.authority);
        Edit_Expiredate->setText(QString(r.validTo).replace('.', '-'));
        return true;
    };
    h.cardPortrait = [this](const QString& copy) { ShowScaledPicture(copy); };
    h.cameraAccepted = [this](const QImage& still, bool) {
        setPhoto(still);
        PhotoKind = persons::PhotoKind::Jpeg;
    };
    // The received picture becomes the face photo, also when none arrived
    // (the save then refuses the empty photo).
    h.terminalAccepted = [this](const QImage& received, const QString&) {
        setPhoto(received);
        PhotoKind = persons::PhotoKind::Jpeg;
        return true;
    };
    h.place = [this](QWidget* panel) {
        const int w = 380;
        const QRect e = GroupBox4->isVisible() ? GroupBox4->geometry() : QRect(width(), 0, 0, height());
        panel->setGeometry(std::max(0, e.left() - w), e.top(), w, e.height());
    };
}

// ---- editor ------------------------------------------------------------------------------

void TfrmWorker1::setPhoto(const QImage& img) {
    photo_ = img;
    Label_FaceCheck->clear();  // said again by whoever checks the new photo
    if (img.isNull())
        Image1->clear();
    else
        Image1->setPixmap(QPixmap::fromImage(img.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TfrmWorker1::ShowScaledPicture(const QString& file) {
    const QImage img = persons::cardPortraitImage(QImage(file));
    if (img.isNull()) return;  // the picture stays as it was
    idPhoto_ = img;
    Image1_1->setPixmap(QPixmap::fromImage(img));
}

void TfrmWorker1::showStoredPicture(QLabel* label, QImage* into, const QString& stored) {
    QString rel = stored.trimmed();
    rel.replace('\\', '/');
    const QImage img = rel.isEmpty() ? QImage() : QImage(app::ProgramFolder() + rel);
    *into = img.isNull() ? QImage() : img.convertToFormat(QImage::Format_RGB32);
    if (into->isNull()) {
        label->clear();
        label->setText(tr2("无", "None"));
    } else {
        label->setPixmap(QPixmap::fromImage(into->scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
}

void TfrmWorker1::clearEditor() {
    for (QLineEdit* e : {Edit_Name, Edit_ID, Edit_Ethnic, Edit_Address, Edit_IssuingAuthority, Edit_Phone,
                         Edit_Expiredate, Edit_ICID, Edit_UrgentPer, Edit_UrgentPhone})
        e->clear();
    setPhoto(QImage());
    idPhoto_ = QImage();
    Image1_1->clear();
}

void TfrmWorker1::openEditor(bool edit) {
    hidePopup();
    RzBBtn_Save->setVisible(!edit);
    RzBBtn_AllSave->setVisible(!edit);
    RzBBtn_EditSave->setVisible(edit);
    for (QPushButton* b : {RzBmpButton5, RzBmpButton6, RzBmpButton7}) b->setVisible(true);
    ScrollBox1->verticalScrollBar()->setValue(0);
    placeRight(GroupBox4);
    setBarsEnabled(false);
}

void TfrmWorker1::RzBitBtn1Click() {
    editingId_ = 0;
    clearEditor();
    DTPicker_Birthday->setDate(QDate::currentDate());
    DTPicker_InData->setDate(QDate::currentDate());
    Label17->setText(tr2("添加人员", "Add a worker"));
    openEditor(false);
}

void TfrmWorker1::fillEditor(const site::Worker& w) {
    Edit_Name->setText(w.name);
    choose(RzCBox_PName, w.unit);
    RzCBox_PNameChange();
    choose(RzCBox_TName, w.team);
    choose(RzCBox_Type, w.type);
    choose(RzCBox_WorkType, w.workType);
    choose(RzCBox_IsTeam, w.isTeam);
    Edit_ID->setText(w.idNum);
    Edit_Ethnic->setText(w.ethnic);
    Edit_Address->setText(w.address);
    Edit_IssuingAuthority->setText(w.authority);
    Edit_Expiredate->setText(w.expiredate);
    Edit_Phone->setText(w.phone);
    choose(RzCBox_Education, w.education);
    choose(RzCBox_Political, w.political);
    Edit_ICID->setText(w.icNum);
    Edit_UrgentPer->setText(w.urgentPer);
    Edit_UrgentPhone->setText(w.urgentPhone);
    DTPicker_Birthday->setDate(storedDate(w.birthday));
    DTPicker_InData->setDate(storedDate(w.inDate));
    showStoredPicture(Image1_1, &idPhoto_, w.idFacePath);
    showStoredPicture(Image1, &photo_, w.facePath);
    PhotoKind = persons::PhotoKind::Jpeg;
}

void TfrmWorker1::RzBBtn_EditClick() {
    hidePopup();
    if (!grid_->listed()) return say("请先选择要编辑的人员！", "Please select the worker to edit first!");
    // The first marked worker of the whole list, not only of the shown page.
    site::Worker w;
    if (site::firstMarkedWorker(conn(), &w) != 1)
        return say("请先选择需要编辑的人员信息！", "Please select the worker to edit first!");
    editingId_ = w.id;
    clearEditor();
    fillEditor(w);
    Label17->setText(tr2("编辑人员：", "Edit worker: ") + w.name);
    openEditor(true);
}

void TfrmWorker1::RzBitBtn21Click() {
    capture_->stopCardReading();
    capture_->closePanels();
    GroupBox4->hide();
    setBarsEnabled(true);
}

site::Worker TfrmWorker1::editorWorker() const {
    site::Worker w;
    w.id = editingId_;
    w.name = Edit_Name->text();
    w.unit = RzCBox_PName->currentData().toString();
    w.team = RzCBox_TName->currentData().toString();
    w.type = RzCBox_Type->currentData().toString();
    w.workType = RzCBox_WorkType->currentData().toString();
    w.isTeam = RzCBox_IsTeam->currentData().toString();
    w.idNum = Edit_ID->text().trimmed();
    w.ethnic = Edit_Ethnic->text();
    w.birthday = dateText(DTPicker_Birthday->date());
    w.address = Edit_Address->text();
    w.authority = Edit_IssuingAuthority->text();
    w.expiredate = Edit_Expiredate->text();
    w.phone = Edit_Phone->text();
    w.education = RzCBox_Education->currentData().toString();
    w.political = RzCBox_Political->currentData().toString();
    w.inDate = dateText(DTPicker_InData->date());
    w.icNum = Edit_ICID->text();
    w.urgentPer = Edit_UrgentPer->text();
    w.urgentPhone = Edit_UrgentPhone->text();
    return w;
}

bool TfrmWorker1::checkEditor(bool edit) {
    if (Edit_Name->text().trimmed().isEmpty()) {
        say("人员姓名不能为空！", "The name must not be empty!");
        return false;
    }
    if (idRequired_) {
        const QString id = Edit_ID->text().trimmed();
        if (id.isEmpty()) {
            say("身份证号不能为空！", "The ID number must not be empty!");
            return false;
        }
        if (id.size() != 15 && id.size() != 18) {
            say("您输入的不是有效身份证号！", "This is not a valid ID number!");
            return false;
        }
    }
    if (edit && photo_.isNull() &&
        !ask(tr2("您本次人员注册尚未选择照片，是否继续操作！", "No photo is chosen for this worker. Go on?")))
        return false;
    // The lists' item 0 is "无".
    if (RzCBox_PName->currentIndex() <= 0) {
        say("\"参建单位\"不能为【无】！", "\"Unit\" must not be [None]!");
        return false;
    }
    if (RzCBox_TName->currentIndex() <= 0) {
        say("\"班组名称\"不能为【无】！", "\"Team\" must not be [None]!");
        return false;
    }
    if (RzCBox_Type->currentData().toString().isEmpty()) {
        say("\"工人类型\"不能为【无】！", "\"Worker type\" must not be [None]!");
        return false;
    }
    if (RzCBox_WorkType->currentIndex() <= 0) {
        say("\"当前工种\"不能为【无】！", "\"Work type\" must not be [None]!");
        return false;
    }
    if (DTPicker_Birthday->date() > DTPicker_InData->date()) {
        say("入场时间不能小于出生日期！", "The entry date cannot be before the birth date!");
        return false;
    }
    if (photo_.isNull()) {
        if (edit)
            say("您本次人员注册尚未选择照片！", "No photo is chosen for this worker!");
        else
            say("您本次人员注册尚未选择【人脸照片】！", "No [face photo] is chosen for this worker!");
        return false;
    }
    const QString id = Edit_ID->text().trimmed();
    if (!edit && !id.isEmpty()) {
        bool taken = false;
        QString error;
        if (!site::idNumberTaken(conn(), id, &taken, &error)) {
            say("保存数据失败：", "Saving failed: ", error);
            return false;
        }
        if (taken) {
            say("身份证号已经存在，请确定身份证号是否正确！", "This ID number exists already; please check it!");
            return false;
        }
    }
    return true;
}

// Writes the ID-card photo (quality 100) and the face photo (quality by its
// kind and source size) beside their files, to be committed once the row
// is stored, and sets their paths in `w`.
bool TfrmWorker1::writePhotos(site::Worker* w, bool continueMode, std::vector<app::StagedFile>* staged,
                              QString* error) {
    const QString pf = app::ProgramFolder();
    const QString stamp = site::photoStamp(QDateTime::currentDateTime());
    auto write = [&](const QImage& img, const QString& rel, int quality) {
        staged->emplace_back(pf + rel);
        if (persons::SaveAsJPG(img, staged->back().stagingPath(), quality)) return true;
        *error = pf + rel;
        return false;
    };
    w->idFacePath.clear();
    if (!idPhoto_.isNull()) {
        const QString rel = site::idCardFileName(w->name, w->idNum, stamp);
        if (!write(idPhoto_, rel, 100)) return false;
        w->idFacePath = rel;
    }
    w->facePath.clear();
    if (!photo_.isNull() && PhotoKind != persons::PhotoKind::None) {
        const QString rel = continueMode ? site::faceFileNameContinue(w->idNum, stamp)
                                         : site::faceFileName(w->name, w->idNum, stamp);
        const int quality = persons::jpegQuality(PhotoKind, QString::number(PhotoSourceSize));
        if (!write(photo_, rel, quality)) return false;
        w->facePath = rel;
    }
    return true;
}

void TfrmWorker1::RzBBtn_SaveClick() {
    if (!checkEditor(false)) return;
    site::Worker w = editorWorker();
    QString error;
    std::vector<app::StagedFile> photos;
    if (!writePhotos(&w, false, &photos, &error) || !site::insertWorker(conn(), &w, &error) ||
        !commitPhotos(photos, &error))
        return say("保存数据失败：", "Saving failed: ", error);
    ShowNewInfo(w.unit, w.team);
    say("保存数据成功！", "Saved!");
    RzBitBtn21Click();
}

void TfrmWorker1::RzBBtn_AllSaveClick() {
    if (!checkEditor(false)) return;
    site::Worker w = editorWorker();
    QString error;
    std::vector<app::StagedFile> photos;
    const bool ok = writePhotos(&w, true, &photos, &error) && site::insertWorker(conn(), &w, &error) &&
                    commitPhotos(photos, &error);
    if (ok) {
        ShowNewInfo(w.unit, w.team);
        say("人员新增成功！", "The worker is added!");
    } else {
        say("保存数据失败：", "Saving failed: ", error);
    }
    // Ready for the next worker of the same team: the lists stay.
    clearEditor();
}

void TfrmWorker1::RzBBtn_EditSaveClick() {
    if (editingId_ <= 0 || !checkEditor(true)) return;
    site::Worker w = editorWorker();
    QString error;
    std::vector<app::StagedFile> photos;
    if (!writePhotos(&w, false, &photos, &error) || !site::updateWorker(conn(), w, &error) ||
        !commitPhotos(photos, &error))
        return say("编辑人员信息操作失败：", "Editing the worker failed: ", error);
    say("保存数据成功！", "Saved!");
    RzBitBtn21Click();
    grid_->reloadPage();
}

// ---- input checks --------------------------------------------------------------------------

void TfrmWorker1::Edit_IDChange() {
    const QString t = Edit_ID->text();
    QString kept;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar ch = t[i];
        if ((ch >= '0' && ch <= '9') || (ch == 'X' && i == t.size() - 1)) kept += ch;
    }
    if (kept == t) return;
    say("您的身份证号码中有非法字符串", "The ID number holds characters that are not allowed");
    Edit_ID->setText(kept);
}

namespace {
bool digitsOnly(QLineEdit* e, QString* kept) {
    const QString t = e->text();
    for (QChar ch : t)
        if (ch >= '0' && ch <= '9') *kept += ch;
    return *kept == t;
}
}  // namespace

void TfrmWorker1::Edit_PhoneChange() {
    QString kept;
    if (digitsOnly(Edit_Phone, &kept)) return;
    say("您的手机号码中有非法字符串！", "The phone number holds characters that are not allowed!");
    Edit_Phone->setText(kept);
}

void TfrmWorker1::Edit_UrgentPhoneChange() {
    QString kept;
    if (digitsOnly(Edit_UrgentPhone, &kept)) return;
    say("您的手机号码中有非法字符串！", "The phone number holds characters that are not allowed!");
    Edit_UrgentPhone->setText(kept);
}

// ---- photos and the ID card ---------------------------------------------------------------------

void TfrmWorker1::RzBmpButton6Click() {
    PhotoKind = persons::PhotoKind::Jpeg;
    const QString file = choosePhotoFile ? choosePhotoFile() : QString();
    if (file.isEmpty()) return;
    const TfrmFaceCapture::FilePhoto p = TfrmFaceCapture::photoFromFile(file);
    if (!p.refusal.isEmpty()) {
        setPhoto(QImage());
        PhotoKind = persons::PhotoKind::None;
        if (p.checked) persons::showPhotoCheck(Label_FaceCheck, false);
        app::ShowMessageBoxEx(p.refusal, texts::CurrentLanguage);
        return;
    }
    setPhoto(p.image);
    if (p.checked) {
        persons::showPhotoCheck(Label_FaceCheck, true);
    } else if (persons::beginPhotoCheck(Label_FaceCheck) == persons::PhotoCheckStep::Drop) {
        setPhoto(QImage());
        PhotoKind = persons::PhotoKind::None;
        return;
    }
    PhotoKind = p.kind;
    PhotoSourceSize = p.size;
}

void TfrmWorker1::RzBmpButton5Click() {
    capture_->RzBmpButton5Click();
    if (capture_->cameraPageShown()) PhotoKind = persons::PhotoKind::Jpeg;
}

void TfrmWorker1::RzBmpButton7Click() {
    PhotoKind = persons::PhotoKind::Jpeg;
    capture_->RzBmpButton7Click();
}

void TfrmWorker1::btnReadIDCClick() { capture_->btnReadIDCClick(); }
void TfrmWorker1::tmr_autoReadIDCTimer() { capture_->tmr_autoReadIDCTimer(); }
int TfrmWorker1::FillFromCardRecord(const QByteArray& record) { return capture_->FillFromCardRecord(record); }

// ---- delete and batch assignment --------------------------------------------------------------

void TfrmWorker1::RzBBtn_DelClick() {
    hidePopup();
    const int n = grid_->listed() ? site::countMarked(conn(), site::workersMember()) : 0;
    if (n <= 0) return say("请先选择需要删除的人员信息！", "Please select the workers to delete first!");
    if (!ask(tr2("您确定要删除所有选择 %1 人员信息吗？", "Delete all %1 selected workers?").arg(n))) return;
    QString error;
    if (!site::deleteMarkedWorkers(conn(), nullptr, &error))
        return say("删除人员信息操作失败：", "Deleting the workers failed: ", error);
    // Page 1 under the filter, counted again.
    grid_->query(grid_->where());
}

void TfrmWorker1::RzBitBtn3Click() {
    hidePopup();
    if (RzCBox_PName2->count() <= 1)
        return say("“参建单位”尚未添加，无法进行批量分组", "No unit exists yet; workers cannot be assigned");
    if (site::teamCount(conn()) <= 0)
        return say("“班组”尚未添加，无法进行批量分组", "No team exists yet; workers cannot be assigned");
    if (!grid_->listed()) return say("请先选择要分组的人员", "Please select the workers to assign first");
    if (site::countMarked(conn(), site::workersMember()) <= 0)
        return say("您先选择要分配人员", "Please select the workers to assign first");
    RzPanel34->move((width() - RzPanel34->width()) / 2, (height() - RzPanel34->height()) / 2);
    RzPanel34->raise();
    RzPanel34->show();
    setBarsEnabled(false);
}

void TfrmWorker1::Button11Click() {
    const QString unit = RzCBox_PName2->currentData().toString().trimmed();
    const QString team = RzCBox_TName2->currentData().toString().trimmed();
    if (unit.isEmpty()) return say("请先选择【参建单位】", "Please choose the [unit] first");
    if (team.isEmpty()) return say("请先选择【班组名称】", "Please choose the [team] first");
    if (!ask(tr2("您要将所选择的人员分配到【%1】和【%2】？", "Assign the selected workers to [%1] and [%2]?")
                 .arg(unit, team)))
        return;
    QString error;
    if (!site::assignMarkedWorkers(conn(), unit, team, &error))
        return say("人员分组操作失败：", "Assigning the workers failed: ", error);
    ShowNewInfo(unit, team);
    say("人员分组操作完成", "The workers are assigned");
}

void TfrmWorker1::Button12Click() {
    RzPanel34->hide();
    setBarsEnabled(true);
}
