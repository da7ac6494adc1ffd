// Page "人员管理": the entry panel — add, edit, delete, the photo with its
// face check, the three save actions and cancel — and the field filters.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTreeWidget>
#include <QtConcurrent>
#include <algorithm>

#include "base/helpers.h"
#include "base/paths.h"
#include "foundation/data/basic_settings.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/searchbox.h"
#include "persons/TfrmPerson1.h"
#include "persons/photo_check.h"

#include <algorithm>
#include "persons/person_model.h"
#include "persons/power_rows.h"

namespace {

void blackText(QLineEdit* e) {
    QPalette p = e->palette();
    p.setColor(QPalette::Text, Qt::black);
    e->setPalette(p);
}

}  // namespace

// ---- placeholders and filters ---------------------------------------------------

bool TfrmPerson1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress) {
        Image1Click();
        return true;
    }
    if (watched == Label1 && event->type() == QEvent::MouseButtonDblClick) {
        Label1DblClick();
        return true;
    }
    if (auto* e = qobject_cast<QLineEdit*>(watched)) {
        const QString ph = e == Edit_SelectStr ? pageText(2)
                           : e == Edit_SelectID ? pageText(3)
                           : e == Edit_Address1 ? pageText(0)
                                                : text(3);
        if (event->type() == QEvent::FocusIn) uikit::enterPlaceholderBox(e, ph);
        if (event->type() == QEvent::FocusOut) uikit::leavePlaceholderBox(e, ph);
    }
    return app::ModulePage::eventFilter(watched, event);
}

void TfrmPerson1::EditFontchange(const QString& mode) {
    const QString ph = text(3);
    for (QLineEdit* e : {Edit_Name, Edit_IdNum, Edit_ID, Edit_Phone, Edit_Ethnic, Edit_Address4, Edit_IssuingAuthority,
                         Edit_Expiredate, Edit_Address3, Edit_Note}) {
        if (mode == "Init") {
            uikit::showPlaceholder(e, ph);
        } else if (mode == "Edit") {
            if (e->text().isEmpty()) uikit::showPlaceholder(e, ph);
            else blackText(e);
        } else if (mode == "Save") {
            if (e->text() == ph) e->clear();
        }
    }
}

void TfrmPerson1::Edit_IDChange() {
    const QString t = Edit_ID->text();
    if (t.isEmpty() || t == text(3)) return;
    QString kept;
    bool other = false;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) kept += c;
        else if (c == 'X' && i == t.size() - 1) kept += c;
        else other = true;
    }
    if (!other) return;
    Edit_ID->setText(kept);
    message(ui("您的身份证号码中有非法字符串.", "Your ID number holds characters that are not allowed."));
}

void TfrmPerson1::Edit_PhoneChange() {
    const QString t = Edit_Phone->text();
    if (t.isEmpty() || t == text(3)) return;
    QString kept;
    for (QChar c : t)
        if (c.isDigit() && c.unicode() < 128) kept += c;
    if (kept.size() == t.size()) return;
    Edit_Phone->setText(kept);
    message(ui("您的手机号码中有非法字符串.", "Your phone number holds characters that are not allowed."));
}

void TfrmPerson1::CheckBox1Click() {
    RzPanel23->setEnabled(CheckBox1->isChecked());
    DateTimePicker2->setEnabled(CheckBox1->isChecked());
}

// ---- the panel ------------------------------------------------------------------------

void TfrmPerson1::showEntryPanel(bool edit) {
    RzBBtn_AllSave->setVisible(!edit);
    RzBBtn_Save->setVisible(!edit);
    RzBBtn_EditSave->setVisible(edit);
    Edit_PersonId->setReadOnly(edit);
    // Two columns: the fields and the photo.
    const int w = std::min(width(), 800);
    GroupBox4->setGeometry(width() - w, 0, w, height());
    GroupBox4->raise();
    GroupBox4->show();
    setPanelsEnabled(false);
    entryScroll->verticalScrollBar()->setValue(0);
}

void TfrmPerson1::setPhoto(const QImage& img) {
    photo_ = img;
    Image1->setPixmap(QPixmap::fromImage(img.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TfrmPerson1::clearPhoto() {
    photo_ = QImage();
    Image1->clear();
    photoChanged_ = false;
}

void TfrmPerson1::RzBitBtn1Click() {
    RzPanel6->hide();
    Label17->setText(pageText(9) + QString::fromUtf8("："));
    Edit_PersonId->setText(QString::number(persons::proposedPersonCode(conn())));
    for (QLineEdit* e : {Edit_Name, Edit_IdNum, Edit_ID, Edit_Phone, Edit_Ethnic, Edit_Address4, Edit_Address3,
                         Edit_Note, Edit_Pic, Edit_IssuingAuthority, Edit_Expiredate})
        e->clear();
    Edit_Per_AutoId->clear();
    Edit_FileName->setText("0");
    clearPhoto();
    Image1_1->clear();
    Label_FaceCheck->clear();
    PhotoKind = persons::PhotoKind::None;
    CheckBox1->setChecked(false);
    DateTimePicker2->setDateTime(QDateTime::currentDateTime());
    setBirthday(std::nullopt);
    CheckBox1Click();
    EditFontchange("Init");
    showEntryPanel(false);
}

void TfrmPerson1::RzBBtn_EditClick() {
    RzPanel6->hide();
    if (!pageQuery_->isActive() || persons::countMarked(conn()) == 0) return messageKey(24);
    int row = -1;
    for (int r = 0; r < model->rowCount() && row < 0; ++r)
        if (model->checked(r)) row = r;
    if (row < 0) return messageKey(24);
    DBGridEh1->selectRow(row);
    auto f = [&](const char* name) { return model->field(row, name); };
    Edit_Per_AutoId->setText(f("Per_AutoId"));
    QString code = f("Per_PersonCode");
    if (code.isEmpty()) code = f("Per_PersonId");
    if (code.isEmpty()) code = QString::number(persons::nextPersonCode(conn()));
    Edit_PersonId->setText(code);
    Edit_Name->setText(f("Per_Name"));
    if (const int g = RzCBox_Gender->findData(f("Per_Gender")); g >= 0) RzCBox_Gender->setCurrentIndex(g);
    Edit_IdNum->setText(f("Per_IdNum"));
    Edit_ID->setText(f("Per_ID"));
    // The department equal to the stored one; "contains" only when none is equal.
    const QString dep = f("Per_Address1").trimmed();
    int depIndex = -1;
    for (int i = 0; i < RzCBox_Area->count() && depIndex < 0 && !dep.isEmpty(); ++i)
        if (RzCBox_Area->itemText(i).trimmed() == dep) depIndex = i;
    for (int i = 0; i < RzCBox_Area->count() && depIndex < 0 && !dep.isEmpty(); ++i)
        if (RzCBox_Area->itemText(i).contains(dep)) depIndex = i;
    if (depIndex >= 0) RzCBox_Area->setCurrentIndex(depIndex);
    const QString pos = f("Per_Address2");
    RzComboBox2->setCurrentIndex(RzComboBox2->findText(pos.isEmpty() ? noneText() : pos));
    const int t = RzCBox_Power->findText(f("Per_PowerMode"));
    if (t >= 0) RzCBox_Power->setCurrentIndex(t);
    Edit_PowerMode->setText(f("Per_PowerMode"));
    const auto birthday = app::StrToDateTimeEx(f("Per_Birthday"));
    setBirthday(birthday ? std::optional<QDate>(birthday->date()) : std::nullopt);
    Edit_Phone->setText(f("Per_Phone"));
    Edit_Ethnic->setText(f("Per_Ethnic"));
    Edit_Address4->setText(f("Per_Address"));
    Edit_Address3->setText(f("Per_Address3"));
    Edit_Note->setText(f("Per_Note"));
    CheckBox1->setChecked(f("Per_IsJudge") == "1");
    if (!f("Per_JudgeDatetime").isEmpty()) {
        const auto until = app::StrToDateTimeEx(f("Per_JudgeDatetime"));
        if (until) {
            DateTimePicker2->setDateTime(*until);
        } else {
            CheckBox1->setChecked(false);
            DateTimePicker2->setDateTime(QDateTime::currentDateTime());
        }
    }
    CheckBox1Click();
    db::Query school(conn());
    school.setSql("SELECT Per_IsSchool, Per_IssuingAuthority, Per_Expiredate, Per_InOutModeInt FROM FC_person "
                  "WHERE Per_AutoId = :id");
    school.bind("id", model->autoId(row));
    if (school.open() && !school.eof()) {
        CheckBox_School->setChecked(school.fieldInt("Per_IsSchool") == 1);
        Edit_IssuingAuthority->setText(school.fieldText("Per_IssuingAuthority"));
        Edit_Expiredate->setText(school.fieldText("Per_Expiredate"));
        const int mode = school.fieldInt("Per_InOutModeInt", 0);
        RzComboBox1->setCurrentIndex(mode >= 1 && mode <= RzComboBox1->count() ? mode - 1 : 0);
    }
    clearPhoto();
    Label_FaceCheck->clear();
    Edit_FileName->setText("0");
    PhotoKind = persons::PhotoKind::None;
    const QString pic = persons::safePhotoPath(f("Per_PathPic1"));
    QImage img;
    if (!pic.isEmpty()) img = QImage(app::ProgramFolder() + pic);
    if (!img.isNull()) {
        setPhoto(img.convertToFormat(QImage::Format_RGB32));
        PhotoKind = persons::PhotoKind::Jpeg;
    } else {
        Image3->setText(ui("无人员照片", "No photo"));
    }
    EditFontchange("Edit");
    Label17->setText(pageText(10) + QString::fromUtf8("：") + Edit_Name->text());
    showEntryPanel(true);
}

void TfrmPerson1::RzBBtn_DelClick() {
    RzPanel6->hide();
    if (!pageQuery_->isActive() || persons::countMarked(conn()) == 0) return messageKey(24);
    if (!ask(text(20))) return;
    if (!persons::deleteMarkedPersons(conn())) return messageKey(23);
    firstPageAfterCount();
}

// ---- photo ------------------------------------------------------------------------------

void TfrmPerson1::RzBmpButton6Click() {
    const QString file = choosePhotoFile ? choosePhotoFile() : QString();
    if (file.isEmpty()) return;
    loadPhoto(file);
}

bool TfrmPerson1::faceCheckRunning() const { return faceCheckPending_; }

QString TfrmPerson1::photoFailureText(const persons::LoadedPhoto& l) const {
    switch (l.failure) {
    case persons::PhotoFailure::Unreadable:
        return ui("文件无法读取：", "the file cannot be read: ") + l.failureDetail;
    case persons::PhotoFailure::TooLarge:
        return ui("图片过大，超过解码上限 %1 MB", "the picture is larger than the decoder's limit of %1 MB")
            .arg(l.failureDetail);
    case persons::PhotoFailure::NotAnImage:
    case persons::PhotoFailure::None:
        break;
    }
    return ui("文件不是可读取的图片", "the file is not a picture that can be read");
}

void TfrmPerson1::loadPhoto(const QString& file) {
    Label_FaceCheck->clear();
    const persons::LoadedPhoto l = persons::loadPhotoFile(file, app::ProgramFolder());
    if (!l.recognised) {
        message(text(27) + file);
        clearPhoto();
        PhotoKind = persons::PhotoKind::None;
        return;
    }
    if (!l.ok) {
        message(text(26) + photoFailureText(l));
        clearPhoto();
        return;
    }
    setPhoto(l.image);
    photoChanged_ = true;
    PhotoKind = l.kind;
    Edit_FileName->setText(QString::number(l.fileSize));
    switch (persons::beginPhotoCheck(Label_FaceCheck)) {
    case persons::PhotoCheckStep::Take:
    case persons::PhotoCheckStep::Keep: return;
    case persons::PhotoCheckStep::Drop: clearPhoto(); return;
    case persons::PhotoCheckStep::Run: break;
    }
    // The detection takes a while on a large photo: off the UI thread. Saving
    // waits until it has answered.
    for (QPushButton* b : {RzBBtn_AllSave, RzBBtn_Save, RzBBtn_EditSave, RzBmpButton6}) b->setEnabled(false);
    Label_FaceCheck->setText(ui("正在检测人脸...", "Checking the face..."));
    void* handle = app::FaceDetectionHandle;
    const QImage image = photo_;
    faceCheckPending_ = true;
    faceWatcher_->setFuture(QtConcurrent::run([handle, image] { return persons::checkFace(handle, image); }));
}

QString TfrmPerson1::Showimage(const QString& file) {
    PhotoKind = persons::PhotoKind::None;
    const persons::LoadedPhoto l = persons::loadPhotoFile(file, app::ProgramFolder(), true);
    if (!l.recognised) {
        clearPhoto();
        return {};
    }
    if (!l.ok) {
        clearPhoto();
        ++photoLoadFailures;
        return {};
    }
    photoLoadFailures = 0;
    setPhoto(l.image);
    photoChanged_ = true;
    PhotoKind = l.kind;
    if (l.kind == persons::PhotoKind::Png) Edit_FileName->setText(QString::number(l.fileSize));
    if (app::basicSettings().checkFaceOff) return {};
    if (!app::FaceDetectionAvailable || !app::FaceDetectionHandle) {
        // Not checked: said so, never passed as a good photo.
        return ui("照片未经人脸检测", "Photo not checked for a face");
    }
    const persons::FaceCheck r = persons::checkFace(app::FaceDetectionHandle, photo_);
    if (r.status != persons::FaceCheck::OneFace) {
        clearPhoto();
        return text(6);
    }
    return text(7);
}

void TfrmPerson1::CheckImgType(const QString& file) {
    QFile f(file);
    const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(2) : QByteArray();
    message(persons::CheckImgType(head));
}

void TfrmPerson1::applyFaceCheck(const persons::FaceCheck& r) {
    faceCheckPending_ = false;
    for (QPushButton* b : {RzBBtn_AllSave, RzBBtn_Save, RzBBtn_EditSave, RzBmpButton6}) b->setEnabled(true);
    switch (r.status) {
    case persons::FaceCheck::OneFace: Label_FaceCheck->setText(text(7)); break;
    case persons::FaceCheck::NotOneFace:
        Label_FaceCheck->setText(text(6));
        message(text(28));
        clearPhoto();
        break;
    case persons::FaceCheck::Failed:
    case persons::FaceCheck::Unavailable:
        Label_FaceCheck->setText(text(6));
        message(text(29));
        clearPhoto();
        break;
    }
    emit faceCheckFinished();
}

// Writes the photo below PerPic/ when one was chosen. *failed: the save must stop.
bool TfrmPerson1::savePhotoFile(const QString& code, QString* relPath, bool* failed,
                                std::optional<app::StagedFile>* staged) {
    *failed = false;
    if (photo_.isNull() || !photoChanged_) return false;
    if (!persons::isSafeFileCode(code)) {  // never a path outside PerPic/
        *failed = true;
        return false;
    }
    const QString rel = persons::photoRelativePath(code);
    const QString path = staged->emplace(app::ProgramFolder() + rel).stagingPath();
    if (PhotoKind == persons::PhotoKind::Jpeg || PhotoKind == persons::PhotoKind::Bmp) {
        if (!persons::SaveAsJPG(photo_, path, persons::jpegQuality(PhotoKind, Edit_FileName->text()))) {
            *failed = true;
            return false;
        }
    } else if (PhotoKind == persons::PhotoKind::Png) {
        persons::SaveAsJPG(persons::PictureToJPEG(photo_, photo_.width(), photo_.height()), path, -1);
    } else {
        return false;
    }
    *relPath = rel;
    return true;
}

// ---- save ------------------------------------------------------------------------------------

persons::EntryCheck TfrmPerson1::entryCheck() const {
    persons::EntryCheck e;
    e.code = Edit_PersonId->text();
    e.name = Edit_Name->text();
    e.cardNumber = Edit_IdNum->text();
    e.idNumber = Edit_ID->text();
    e.department = RzCBox_Area->currentText();
    e.position = RzComboBox2->currentText();
    e.placeholder = text(3);
    e.noneText = noneText();
    e.cardRequired = cardRequired_;
    e.idRequired = idRequired_;
    return e;
}

bool TfrmPerson1::validate(persons::SaveAction action) {
    const QString note = QString::fromUtf8("】") + text(41);
    switch (persons::checkEntry(entryCheck(), action)) {
    case persons::EntryFault::None: break;
    case persons::EntryFault::CodeEmpty: message(text(36)); return false;
    case persons::EntryFault::CodeUnsafe:
        message(ui("人员编号只能由数字和字母组成。", "A person code may hold digits and letters only."));
        return false;
    case persons::EntryFault::NameEmpty: message(text(37)); return false;
    case persons::EntryFault::CardEmpty: message(text(38)); return false;
    case persons::EntryFault::IdEmpty: message(text(39)); return false;
    case persons::EntryFault::IdInvalid: message(text(40)); return false;
    case persons::EntryFault::DepartmentNone:
        message(QString::fromUtf8("【") + Label10->text() + note);
        return false;
    case persons::EntryFault::PositionNone:
        message(QString::fromUtf8("【") + Label11->text() + note);
        return false;
    }
    if (RzCBox_Power->currentText() == noneText() && !ask(text(42))) return false;
    if (photo_.isNull() && !ask(text(43))) return false;
    return true;
}

persons::PersonFields TfrmPerson1::entryFields() const {
    const QString ph = text(3);
    auto val = [&](const QLineEdit* e) { return uikit::placeholderBoxText(e, ph); };
    persons::PersonFields p;
    p.code = Edit_PersonId->text();
    p.name = val(Edit_Name);
    p.cardNumber = val(Edit_IdNum);
    p.phone = val(Edit_Phone);
    p.department = RzCBox_Area->currentText().trimmed();
    p.position = RzComboBox2->currentText();
    p.contactAddress = val(Edit_Address3);
    p.note = val(Edit_Note);
    p.powerMode = RzCBox_Power->currentText();
    p.isJudge = CheckBox1->isChecked();
    p.judgeDatetime = DateTimePicker2->dateTime().toString("yyyy-MM-dd HH:mm:ss");
    p.idNumber = val(Edit_ID);
    p.gender = RzCBox_Gender->currentData().toString();
    p.ethnic = val(Edit_Ethnic);
    p.birthday = birthdaySet_ ? DTPicker_Birthday->date().toString("yyyy-MM-dd") : QString();
    p.householdAddress = val(Edit_Address4);
    p.expireDate = val(Edit_Expiredate);
    p.issuingAuthority = val(Edit_IssuingAuthority);
    p.isSchool = CheckBox_School->isChecked();
    p.passModeIndex = std::max(RzComboBox1->currentIndex(), 0);
    p.passModeText = RzComboBox1->currentData().toString();
    return p;
}

void TfrmPerson1::afterInsertReload() {
    // Another list: marks made on the old one go, as on a tree click.
    CheckBox14->setChecked(false);
    CheckBox2->setChecked(false);
    filter_ = persons::departmentFilter({RzCBox_Area->currentText().trimmed()});
    persons::clearAllMarks(conn());
    firstPageAfterCount();
}

void TfrmPerson1::clearEntryForContinue() {
    bool ok = false;
    const qint64 code = Edit_PersonId->text().toLongLong(&ok);
    if (ok) Edit_PersonId->setText(QString::number(code + 1));
    for (QLineEdit* e : {Edit_Name, Edit_IdNum, Edit_ID, Edit_Phone, Edit_Ethnic, Edit_Address4, Edit_Address3,
                         Edit_Note, Edit_Pic})
        e->clear();
    Edit_FileName->setText("0");
    clearPhoto();
    Image1_1->clear();
    Label_FaceCheck->clear();
    PhotoKind = persons::PhotoKind::None;
    setBirthday(std::nullopt);  // the next person's birthday is not this one's
    EditFontchange("Init");
}

bool TfrmPerson1::insertEntry(persons::SaveAction action, const char* emptyNote) {
    if (faceCheckRunning()) return false;
    if (!validate(action)) return false;
    const QString code = Edit_PersonId->text();
    bool ok = false;
    if (persons::codeExists(conn(), code, &ok) || !ok) {
        if (!ok) {
            messageKey(23);
            return false;
        }
        message(QString::fromUtf8("【") + code + QString::fromUtf8("】") + text(44));
        Edit_PersonId->setText(QString::number(persons::nextPersonCode(conn())));
        return false;
    }
    EditFontchange("Save");
    persons::PersonFields p = entryFields();
    if (emptyNote && p.note.isEmpty()) p.note = QString::fromUtf8(emptyNote);
    bool failed = false;
    std::optional<app::StagedFile> staged;   // the stored photo stays until the row is
    savePhotoFile(code, &p.photoPath, &failed, &staged);
    if (failed || !persons::insertPerson(conn(), p)) {
        // The operator's fields and the code stay, for another try.
        EditFontchange("Edit");
        messageKey(23);
        return false;
    }
    if (staged && !staged->commit()) {
        // The row is stored, its photo is not: told as a failure.
        afterInsertReload();
        EditFontchange("Edit");
        messageKey(23);
        return false;
    }
    afterInsertReload();
    messageKey(30);
    return true;
}

void TfrmPerson1::RzBBtn_AllSaveClick() {
    if (insertEntry(persons::SaveAction::ContinueAdding, nullptr)) clearEntryForContinue();
}

void TfrmPerson1::RzBBtn_SaveClick() {
    if (insertEntry(persons::SaveAction::Save, "软件注册")) RzBitBtn21Click();
}

void TfrmPerson1::RzBBtn_EditSaveClick() {
    if (faceCheckRunning()) return;
    if (!validate(persons::SaveAction::SaveEdit)) return;
    if (photoChanged_ && !persons::isSafeFileCode(Edit_PersonId->text()))
        return message(ui("人员编号只能由数字和字母组成，不能保存该人员的照片。",
                          "A person code may hold digits and letters only: the photo cannot be stored."));
    const int key = Edit_Per_AutoId->text().toInt();
    int row = -1;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->autoId(r) == key) row = r;
    EditFontchange("Save");
    persons::PersonFields p = entryFields();
    p.photoPath = row >= 0 ? model->field(row, "Per_PathPic1") : QString();
    p.judgeDatetime = DateTimePicker2->date().toString("yyyy-MM-dd") + " 23:59:59";
    bool failed = false;
    std::optional<app::StagedFile> staged;   // the stored photo stays until the row is
    savePhotoFile(p.code, &p.photoPath, &failed, &staged);
    const QString personId = row >= 0 && !model->field(row, "Per_PersonId").isEmpty() ? model->field(row, "Per_PersonId") : p.code;
    if (failed ||
        !persons::updatePersonAndRows(conn(), key, p, personId, Edit_PowerMode->text(), RzCBox_Power->currentText())) {
        EditFontchange("Edit");
        return messageKey(23);
    }
    if (staged && !persons::PlacePersonPhoto(conn(), *staged, personId)) {
        EditFontchange("Edit");
        return messageKey(23);
    }
    messageKey(30);
    RzBitBtn21Click();
    RzCbox_PageTNumChange();
}

void TfrmPerson1::RzBitBtn21Click() {
    capture_->stopCardReading();
    closeCapturePanels();
    GroupBox4->hide();
    Edit_PersonId->setReadOnly(false);
    setPanelsEnabled(true);
}
