// Page "访客管理": the editor (add, edit, review), its validity window, the
// photo and card inputs, and the saves with the edit run over the marked
// visitors.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "base/helpers.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "devices/TDemoFun_Unit.h"
#include "foundation/data/TDM.h"
#include "foundation/data/basic_settings.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/apply.h"
#include "foundation/ui/msgbox.h"
#include "persons/TfrmFaceCapture.h"
#include "persons/idcard.h"
#include "persons/photo_check.h"
#include "persons/photo.h"
#include "visitors/TFrmVisitorManage.h"
#include "visitors/visitor_settings.h"

namespace {

// The accent style goes to the main buttons of a bar and to the camera button; kPlain goes to the
// others, so a new button should take one of the two.
const char* kAccent =
    "QPushButton { background: #73C3DC; color: #FAFAFC; border: 1px solid #73C3DC; padding: 4px 12px; }"
    "QPushButton:hover { background: #4AB0D2; border-color: #4AB0D2; }";
const char* kPlain =
    "QPushButton { background: white; color: #73C3DC; border: 1px solid #C0C0C0; padding: 4px 12px; }"
    "QPushButton:hover { background: #E5E4E3; border-color: #E5E4E3; }";

QString tr2(const char* zh, const char* en) { return texts::InLanguage(zh, en); }

// Used both to print times and to parse stored ones, so seconds are required: "18:00:00" parses,
// while "18:00" gives an invalid QTime and counts as no time at all.
const QString kTimeFormat = "hh:mm:ss";

db::Connection& pageConnection() { return visitorPageConnection(); }

// The camera still's file name is appended directly to this text, so it has to end in a separator,
// as the fallback below the program folder does.
QString pictureFolder() {
    if (DM && !DM->snapshotFolder.isEmpty()) return DM->snapshotFolder;
    return app::ProgramFolder() + "imageface/";
}

// A text that does not parse, or parses to an invalid date, gives the fallback instead, so a date
// editor is not handed an invalid date from a stored field.
QDate storedDate(const QString& text, const QDate& fallback) {
    const auto d = app::StrToDateTimeEx(text);
    return d && d->isValid() ? d->date() : fallback;
}

// The operation word of a message: "编辑" or "审核".
struct Word {
    // Holds both languages because the word is set into the middle of longer sentences; shown()
    // picks the one for the current language.
    const char* zh;
    const char* en;
    QString shown() const { return tr2(zh, en); }
};
// Any word other than the review word counts as edit, so a third operation would need its own case
// here.
Word wordOf(const QString& w) { return w == "审核" ? Word{"审核", "review"} : Word{"编辑", "edit"}; }

// The two languages order the sentence differently, so each has its own branch. The pieces with an
// empty English text are used just in the branch for languages other than 2.
QString selectFirst(const Word& w) {
    return texts::CurrentLanguage == 2 ? "Please select the visitors to " + w.shown() + " first!"
                                       : tr2("请先选择需要", "") + w.shown() + tr2("的访客信息！", "");
}

}  // namespace

// Builds the hidden editor panel top to bottom: the scrolled form, the photo column, then the
// three button bars of which openEditor shows one. It creates capture_ along the way, so
// connectCapture and the camera and terminal connections need this to have got that far.
void TFrmVisitorManage::buildEditor() {
    rzpnlVisitorInfo = new QFrame(this);
    rzpnlVisitorInfo->setObjectName("rzpnlVisitorInfo");
    // The border is bound to the object name because QLabel derives from QFrame: a plain QFrame
    // rule would draw a frame around each caption too.
    rzpnlVisitorInfo->setStyleSheet("QFrame#rzpnlVisitorInfo { background: #F5F5F5; border: 1px solid #73C3DC; } "
                                    "QLabel { background: transparent; }");
    rzpnlVisitorInfo->setFixedWidth(745);
    auto* ed = new QVBoxLayout(rzpnlVisitorInfo);
    auto* head = new QHBoxLayout;
    RzLabel1 = new QLabel;
    RzLabel1->setObjectName("RzLabel1");
    RzBmpButton7 = new QPushButton("X");
    RzBmpButton7->setObjectName("RzBmpButton7");
    RzBmpButton7->setToolTip(tr2("关闭", "Close"));
    RzBmpButton7->setStyleSheet("QPushButton { color: #73C3DC; border: none; background: transparent; }");
    head->addWidget(RzLabel1);
    head->addStretch();
    head->addWidget(RzBmpButton7);
    ed->addLayout(head);
    // These three stay hidden and serve as storage for the open visitor: the record id, the person
    // id and, in Edit_FileName, the size of the photo file rather than its name. ResetVisitorForm
    // empties them with the visible fields, so a new visitor starts without ids.
    Edit_Vis_AutoId = new QLineEdit(rzpnlVisitorInfo);
    edtMyIDC = new QLineEdit(rzpnlVisitorInfo);
    Edit_FileName = new QLineEdit(rzpnlVisitorInfo);
    for (QLineEdit* e : {Edit_Vis_AutoId, edtMyIDC, Edit_FileName}) e->hide();

    ScrollBox1 = new QScrollArea;
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setWidgetResizable(true);
    auto* body = new QWidget;
    body->setObjectName("ScrollBoxBody");
    auto* g = new QGridLayout(body);
    int row = 0;
    // Puts the caption in the current row without moving on; the field added after it advances
    // row. A caption therefore has to come before its field, and each row needs exactly one row++.
    auto label = [&](const char* name, const char* zh, const char* en, bool star = false) {
        auto* l = new QLabel((star ? QString("<font color=red>*</font>") : QString()) + tr2(zh, en));
        l->setObjectName(name);
        l->setTextFormat(star ? Qt::RichText : Qt::PlainText);
        g->addWidget(l, row, 0, Qt::AlignRight);
        return l;
    };
    // A maxLength of 0 leaves Qt's own limit in place, which is how the address, authority,
    // visited and remark fields are made.
    auto edit = [&](const char* name, int maxLength) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setPlaceholderText(tr2("请输入", "Please enter"));
        if (maxLength > 0) e->setMaxLength(maxLength);
        return e;
    };
    auto date = [&](const char* name) {
        auto* d = new QDateEdit;
        d->setObjectName(name);
        d->setDisplayFormat("yyyy-MM-dd");
        d->setCalendarPopup(true);
        return d;
    };
    auto* basic = new QLabel(tr2("基础信息", "Basic information"));
    basic->setObjectName("lblBasic");
    g->addWidget(basic, row, 0);
    // The page, not the editor panel, is the parent, so the capture panels can lie over the page
    // where the place hook puts them. Its card button alone is moved into the editor's grid below.
    capture_ = new TfrmFaceCapture(pageConnection(), persons::FaceSnapshotRoute::Pending, this);
    capture_->btnReadIDC->setStyleSheet(kPlain);
    texts::applyPageCaptions(capture_);
    g->addWidget(capture_->btnReadIDC, row++, 1, Qt::AlignLeft);

    label("lblName", "姓名：", "Name:", true);
    edtName = edit("edtName", 20);
    g->addWidget(edtName, row++, 1);
    label("lblValidity", "有效期：", "Valid until:");
    edtValiditydate = date("edtValiditydate");
    g->addWidget(edtValiditydate, row++, 1);
    RzRadioButton1 = new QRadioButton(tr2("有效期限：", "Until:"));
    RzRadioButton1->setObjectName("RzRadioButton1");
    RzRadioButton1->setChecked(true);
    g->addWidget(RzRadioButton1, row, 0, Qt::AlignRight);
    rzdtmpckrvalidTime = new QTimeEdit;
    rzdtmpckrvalidTime->setObjectName("rzdtmpckrvalidTime");
    rzdtmpckrvalidTime->setDisplayFormat("HH:mm:ss");
    rzdtmpckrvalidTime->setTime(QTime(23, 59, 59));
    g->addWidget(rzdtmpckrvalidTime, row++, 1);
    // Both radio buttons end up as children of the same body widget, so Qt makes them exclusive.
    // Giving one its own container would let both be checked, and saveRow decides the mode from
    // RzRadioButton1 alone.
    RzRadioButton2 = new QRadioButton(tr2("有效时长：", "For:"));
    RzRadioButton2->setObjectName("RzRadioButton2");
    g->addWidget(RzRadioButton2, row, 0, Qt::AlignRight);
    auto* duration = new QHBoxLayout;
    RzComboBox6 = new QComboBox;
    RzComboBox6->setObjectName("RzComboBox6");
    // Entry i stands for i + 1 hours, so index 5 below preselects "6". BuildDurationWindow reads
    // the number from the entry's text, so the texts have to stay plain numbers.
    for (int h = 1; h <= 24; ++h) RzComboBox6->addItem(QString::number(h));
    RzComboBox6->setCurrentIndex(5);
    RzComboBox6->setEnabled(false);
    auto* hours = new QLabel(tr2("小时 ", "hours "));
    hours->setObjectName("lblHours");
    lblShowTimeBegin = new QLabel;
    lblShowTimeBegin->setObjectName("lblShowTimeBegin");
    lblShowTimeEnd = new QLabel;
    lblShowTimeEnd->setObjectName("lblShowTimeEnd");
    auto* beginCaption = new QLabel(tr2("起始时间：", "From:"));
    beginCaption->setObjectName("lblBeginCaption");
    auto* endCaption = new QLabel(tr2("截止时间：", "To:"));
    endCaption->setObjectName("lblEndCaption");
    duration->addWidget(RzComboBox6);
    duration->addWidget(hours);
    duration->addWidget(beginCaption);
    duration->addWidget(lblShowTimeBegin);
    duration->addWidget(endCaption);
    duration->addWidget(lblShowTimeEnd);
    duration->addStretch();
    g->addLayout(duration, row++, 1);
    label("lblIdNum", "身份证号：", "ID number:");
    RzEditIDC = edit("RzEditIDC", 18);
    g->addWidget(RzEditIDC, row++, 1);
    label("lblGender", "性别：", "Gender:");
    cbbGender = new QComboBox;
    cbbGender->setObjectName("cbbGender");
    // Each entry shows a word in the current language and carries the stored word as its data,
    // which is what saveRow reads. The readers of a record also count on the order: index 0 has to
    // be the male entry and index 1 the female one.
    texts::addStoredWords(cbbGender, app::GenderWords());
    g->addWidget(cbbGender, row++, 1);
    label("lblNation", "民族：", "Ethnic group:");
    cbbnation = new QComboBox;
    cbbnation->setObjectName("cbbnation");
    g->addWidget(cbbnation, row++, 1);
    label("lblBirthday", "出生日期：", "Birth date:");
    edtbirthday = date("edtbirthday");
    g->addWidget(edtbirthday, row++, 1);
    label("lblAddress", "户籍地址：", "Address:");
    edtaddress = edit("edtaddress", 0);
    g->addWidget(edtaddress, row++, 1);
    label("lblAuthority", "签发机关：", "Issued by:");
    edtIssuingAuthority = edit("edtIssuingAuthority", 0);
    g->addWidget(edtIssuingAuthority, row++, 1);
    label("lblExpire", "证件期限：", "Card valid until:");
    edtExpiredate = date("edtExpiredate");
    g->addWidget(edtExpiredate, row++, 1);
    label("lblPhone", "手机号码：", "Mobile:");
    edtPerPhone = edit("edtPerPhone", 11);
    g->addWidget(edtPerPhone, row++, 1);
    label("lblCard", "IC卡：", "IC card:");
    auto* card = new QHBoxLayout;
    edtIcNum = edit("edtIcNum", 18);
    btnReadRFIC = new QPushButton(tr2("读取", "Read"));
    btnReadRFIC->setObjectName("btnReadRFIC");
    btnReadRFIC->setStyleSheet(kPlain);
    card->addWidget(edtIcNum, 1);
    card->addWidget(btnReadRFIC);
    g->addLayout(card, row++, 1);
    label("lblVisited", "被访人：", "Visited:");
    edtVisitor = edit("edtVisitor", 0);
    g->addWidget(edtVisitor, row++, 1);
    label("lblRemark", "备注：", "Remark:");
    mmoRemrk = edit("mmoRemrk", 0);
    g->addWidget(mmoRemrk, row++, 1);

    // The two photos with their inputs, at the right.
    auto* photos = new QVBoxLayout;
    auto photoBox = [&](const char* name, const char* zh, const char* en, bool star) {
        auto* caption = new QLabel((star ? QString("<font color=red>*</font>") : QString()) + tr2(zh, en));
        caption->setObjectName(QString(name) + "Caption");
        caption->setTextFormat(star ? Qt::RichText : Qt::PlainText);
        auto* box = new QLabel;
        box->setObjectName(name);
        box->setFixedSize(116, 132);
        box->setAlignment(Qt::AlignCenter);
        box->setStyleSheet("QLabel { background: white; border: 1px dashed #C0C0C0; }");
        photos->addWidget(caption);
        photos->addWidget(box);
        return box;
    };
    imgIDC = photoBox("imgIDC", "身份证头像", "ID photo", false);
    imgSnap = photoBox("imgSnap", "人脸照片", "Face photo", true);
    auto photoButton = [&](const char* name, const char* zh, const char* en) {
        auto* b = new QPushButton(tr2(zh, en));
        b->setObjectName(name);
        b->setStyleSheet(kPlain);
        photos->addWidget(b);
        return b;
    };
    RzBmpButton5 = photoButton("RzBmpButton5", "拍照", "Camera");
    RzBmpButton6 = photoButton("RzBmpButton6", "本地上传", "From file");
    RzBitBtn2 = photoButton("RzBitBtn2", "设备采集", "From terminal");
    RzBmpButton5->setStyleSheet(kAccent);
    // What the face check found, below the photo's buttons (they keep their place).
    lblFaceCheck = new QLabel;
    lblFaceCheck->setObjectName("lblFaceCheck");
    lblFaceCheck->setWordWrap(true);
    // The label is held to the width of the photo box, so a long result wraps downwards instead of
    // widening the photo column.
    lblFaceCheck->setFixedWidth(imgSnap->width());
    photos->addWidget(lblFaceCheck);
    photos->addStretch();
    // Placed after the last field because the span comes from row: with 16 rows used, the photos
    // start at row 1 and span 15 rows, down to the remark. A field added later than this line
    // would lie below the column.
    g->addLayout(photos, 1, 2, row - 1, 1);
    g->setColumnStretch(1, 1);
    ScrollBox1->setWidget(body);
    ed->addWidget(ScrollBox1, 1);

    // Returns the layout so that buttons can be added to it; the widget to show or hide is then
    // fetched with parentWidget(). The leading stretch pushes the buttons to the right.
    auto bar = [&](const char* name) {
        auto* w = new QWidget;
        w->setObjectName(name);
        auto* l = new QHBoxLayout(w);
        l->addStretch();
        ed->addWidget(w);
        return l;
    };
    auto button = [&](QHBoxLayout* l, const char* name, const char* zh, const char* en, const char* style) {
        auto* b = new QPushButton(tr2(zh, en));
        b->setObjectName(name);
        b->setStyleSheet(style);
        l->addWidget(b);
        return b;
    };
    QHBoxLayout* add = bar("rzpnladdedit");
    rzpnladdedit = add->parentWidget();
    btnAddContinuation = button(add, "btnAddContinuation", "添加并继续", "Add and continue", kAccent);
    btnSave = button(add, "btnSave", "保存", "Save", kAccent);
    btnCancel = button(add, "btnCancel", "重置", "Reset", kPlain);
    QHBoxLayout* editBar = bar("rzpnlEditContinu");
    rzpnlEditContinu = editBar->parentWidget();
    btnEditContinu = button(editBar, "btnEditContinu", "保存", "Save", kAccent);
    RzBitBtn7 = button(editBar, "RzBitBtn7", "取消", "Cancel", kPlain);
    QHBoxLayout* verify = bar("rzpnlVerify");
    rzpnlVerify = verify->parentWidget();
    btnOk = button(verify, "btnOk", "通过", "Approve", kAccent);
    btnNo = button(verify, "btnNo", "拒绝", "Refuse", kPlain);
    rzpnlVisitorInfo->hide();

    connect(RzBmpButton7, &QPushButton::clicked, this, &TFrmVisitorManage::RzBitBtn7Click);
    connect(RzBitBtn7, &QPushButton::clicked, this, &TFrmVisitorManage::RzBitBtn7Click);
    connect(btnSave, &QPushButton::clicked, this, &TFrmVisitorManage::btnSaveClick);
    connect(btnAddContinuation, &QPushButton::clicked, this, &TFrmVisitorManage::btnAddContinuationClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmVisitorManage::btnCancelClick);
    connect(btnEditContinu, &QPushButton::clicked, this, &TFrmVisitorManage::btnEditContinuClick);
    connect(btnOk, &QPushButton::clicked, this, &TFrmVisitorManage::btnOkClick);
    connect(btnNo, &QPushButton::clicked, this, &TFrmVisitorManage::btnNoClick);
    // clicked and activated come from the user, not from setChecked or setCurrentIndex. Code that
    // switches the mode or the hours itself has to call the handler or build the window, as
    // LoadCheckedVisitor does.
    connect(RzRadioButton1, &QRadioButton::clicked, this, &TFrmVisitorManage::RzRadioButton1Click);
    connect(RzRadioButton2, &QRadioButton::clicked, this, &TFrmVisitorManage::RzRadioButton2Click);
    connect(RzComboBox6, &QComboBox::activated, this, &TFrmVisitorManage::RzComboBox6Change);
    connect(RzBmpButton6, &QPushButton::clicked, this, &TFrmVisitorManage::RzBmpButton6Click);
    connect(RzBmpButton5, &QPushButton::clicked, capture_, &TfrmFaceCapture::RzBmpButton5Click);
    connect(RzBitBtn2, &QPushButton::clicked, capture_, &TfrmFaceCapture::RzBmpButton7Click);
    connect(btnReadRFIC, &QPushButton::clicked, this, &TFrmVisitorManage::btnReadRFICClick);
    // Enter moves on through the fields; in the remark it saves.
    connect(edtName, &QLineEdit::returnPressed, this, [this] { edtValiditydate->setFocus(); });
    connect(RzEditIDC, &QLineEdit::returnPressed, this, [this] { cbbGender->setFocus(); });
    connect(edtaddress, &QLineEdit::returnPressed, this, [this] { edtIssuingAuthority->setFocus(); });
    connect(edtIssuingAuthority, &QLineEdit::returnPressed, this, [this] { edtExpiredate->setFocus(); });
    // Moving on to the card field empties it first, as btnReadRFICClick does, so that a newly
    // entered number replaces the old one instead of being added to it.
    connect(edtPerPhone, &QLineEdit::returnPressed, this, [this] {
        edtIcNum->clear();
        edtIcNum->setFocus();
    });
    connect(edtVisitor, &QLineEdit::returnPressed, this, [this] { mmoRemrk->setFocus(); });
    // Enter saves in add mode alone; in edit and review it does nothing here, and the save has to
    // come from the button bar.
    connect(mmoRemrk, &QLineEdit::returnPressed, this, [this] {
        if (EditMode == Mode::Add) btnSaveClick();
    });
}

// Gives the capture object its link to this form: how to report, which name and number are shown,
// and where card data and photos go. It needs capture_ and the editor fields, so buildEditor has
// to run first.
void TFrmVisitorManage::connectCapture() {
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
                       "No usable face was found in the still; please take it again");
        case Note::CameraNotOneFace:
            return sayText(texts::CurrentLanguage == 2
                               ? QString("The still holds %1 faces; please take it again (one face only)").arg(code)
                               : tr2("照片中含", "") + QString::number(code) +
                                     tr2("人脸，请重新拍照(照片中只能有一个人脸", ""));
        case Note::ChooseTerminal: return say("请先选择设备", "Please choose a terminal first");
        case Note::ConnectFailed:
            return say("设备连接失败，异常原因\r\n", "Connecting the terminal failed, reason:\r\n",
                       TDemoFun_Unit::ResultText(code));
        case Note::Connected:
            return say("设备连接成功，可以进行人员拍照！", "The terminal is connected; photos can be taken!");
        case Note::TerminalNotListed:
            return say("所选设备不在设备列表中或未连接。", "The chosen terminal is not in the device list or not connected.");
        }
    };
    // The caption depends on whether a reading is going on, so openEditor asks this hook again
    // each time it prepares the panel.
    h.readCaption = [](bool reading) {
        return reading ? tr2("正在读取...", "Reading...") : tr2("读取证件信息", "Read ID card");
    };
    capture_->btnReadIDC->setText(h.readCaption(false));
    h.shownName = [this] { return edtName->text(); };
    h.shownIdNumber = [this] { return RzEditIDC->text(); };
    // Copies a read card into the form. Text fields are overwritten even by empty values, but a
    // missing ethnic group or a date that cannot be read leaves what the form already shows.
    h.fillCard = [this](const persons::IdCardRecord& r) {
        edtName->setText(r.name);
        // Any other gender text, an empty one included, selects index 1.
        cbbGender->setCurrentIndex(r.gender == QString::fromUtf8("男") ? 0 : 1);
        if (!r.ethnic.isEmpty()) addNation(r.ethnic);
        if (const QDate b = persons::cardDate(r.birth); b.isValid()) edtbirthday->setDate(b);
        edtaddress->setText(r.address);
        RzEditIDC->setText(r.idNumber);
        edtIssuingAuthority->setText(r.authority);
        if (const QDate e = persons::cardDate(r.validTo); e.isValid()) edtExpiredate->setDate(e);
        return true;
    };
    h.cardPortrait = [this](const QString& copy) {
        IdPhotoPath = copy;
        ShowScaledPicture(copy, imgIDC);
    };
    h.cameraAccepted = [this](const QImage& still, bool) {
        // The still is kept in the picture folder as a bitmap: it becomes the photo file.
        const QString file = pictureFolder() + clock().toString("yyyyMMddhhmmss") + ".BMP";
        QDir().mkpath(pictureFolder());
        // FacePhotoPath and the shown picture change after the file is written, so a failed save
        // leaves the previous photo in place. The name is the page clock to the second: 2024-05-01
        // 09:08:07 gives 20240501090807.BMP.
        if (!still.save(file, "BMP")) {
            say("保存数据失败：", "Saving failed: ", file);
            return;
        }
        FacePhotoPath = file;
        Edit_FileName->setText(QString::number(QFileInfo(file).size()));
        setFacePicture(still);
    };
    // The capture already supplies a file for the received photo, so nothing is written here; the
    // path and the picture are simply taken over.
    h.terminalAccepted = [this](const QImage& received, const QString& file) {
        FacePhotoPath = file;
        setFacePicture(received);
        return true;
    };
    // Lays a capture panel at the right edge, at most 755 wide, over the editor's height when the
    // editor is visible and over the whole page height otherwise. On a page 1200 wide it starts at
    // x = 445.
    h.place = [this](QWidget* panel) {
        const int w = std::min(width(), 755);
        const QRect editor = rzpnlVisitorInfo->isVisible() ? rzpnlVisitorInfo->geometry() : rect();
        panel->setGeometry(width() - w, editor.top(), w, editor.height());
    };
}

// Asks isHidden and not isVisible, so the editor still counts as open while the page itself is not
// on screen.
bool TFrmVisitorManage::editorOpen() const { return !rzpnlVisitorInfo->isHidden(); }

// Does nothing before the panel is built or while it is hidden, which is why the openers call it
// after show(). Taking the smaller width keeps the left edge on the page: a page 1000 wide puts
// the panel at x = 255, one 600 wide at x = 0 and not at a negative position.
void TFrmVisitorManage::placeEditor() {
    if (!rzpnlVisitorInfo || rzpnlVisitorInfo->isHidden()) return;
    const int w = std::min(rzpnlVisitorInfo->width(), width());
    rzpnlVisitorInfo->setGeometry(width() - w, 0, w, height());
    rzpnlVisitorInfo->raise();
}

// Sets the mode and everything that depends on it, but does not show the panel; the callers do
// that once the form is filled. It has to come first, because EnableIdentityFields reads EditMode.
// Clearing the verdict keeps the decision on one visitor from passing to the next.
void TFrmVisitorManage::openEditor(Mode mode) {
    EditMode = mode;
    ReviewVerdict.clear();
    RzLabel1->setText(mode == Mode::Add    ? tr2("添加访客", "Add a visitor")
                      : mode == Mode::Edit ? tr2("编辑访客", "Edit a visitor")
                                           : tr2("审核访客", "Review a visitor"));
    rzpnladdedit->setVisible(mode == Mode::Add);
    rzpnlEditContinu->setVisible(mode == Mode::Edit);
    rzpnlVerify->setVisible(mode == Mode::Review);
    capture_->btnReadIDC->setText(capture_->hooks.readCaption(capture_->cardReading()));
    // Edit and review work on marked rows of the list, so automatic querying is switched off.
    // closeEditor does not switch it on again.
    if (mode != Mode::Add) rzchckbxAutoQuery->setChecked(false);
}

// Card reading is stopped and the capture panels are closed before the form is emptied, since both
// deliver into these same fields through the hooks.
void TFrmVisitorManage::closeEditor() {
    rzpnlVisitorInfo->hide();
    capture_->stopCardReading();
    capture_->closePanels();
    ResetVisitorForm();
}

// Also serves "add and continue" by opening a fresh form after each insert. It ends a running edit
// or review batch and enables the identity fields again, which a review may have left disabled.
void TFrmVisitorManage::RzBmpButton1Click() {
    openEditor(Mode::Add);
    ContinueBatch = false;
    ResetVisitorForm();
    EnableIdentityFields(true);
    rzpnlVisitorInfo->show();
    placeEditor();
    edtName->setFocus();
}

// Loads one marked visitor into the form. After each saved visitor of a batch it is called again
// for the next, so it must leave ContinueBatch alone.
void TFrmVisitorManage::btnEditClick() {
    openEditor(Mode::Edit);
    EnableIdentityFields(true);
    ResetVisitorForm();
    if (!LoadCheckedVisitor("编辑")) return;
    rzpnlVisitorInfo->show();
    placeEditor();
}

// openEditor has to precede EnableIdentityFields(false): with EditMode at Review that call still
// leaves the validity date open to the reviewer. Like btnEditClick, this runs once for each
// visitor of a batch.
void TFrmVisitorManage::btnCheckClick() {
    openEditor(Mode::Review);
    ResetVisitorForm();
    EnableIdentityFields(false);
    if (!LoadCheckedVisitor("审核")) return;
    rzpnlVisitorInfo->show();
    placeEditor();
}

void TFrmVisitorManage::RzBitBtn7Click() { closeEditor(); }

// Empties the form and keeps the editor open. Since this also clears the record id, the button
// belongs on the add bar and not on the edit or review bar.
void TFrmVisitorManage::btnCancelClick() { ResetVisitorForm(); }

// A true from InsertVisitor means saved, so the editor closes. A true from UpdateVisitor means
// that another marked visitor should be loaded, so the matching opener runs again.
void TFrmVisitorManage::btnSaveClick() {
    if (EditMode == Mode::Add) {
        if (InsertVisitor()) closeEditor();
    } else if (UpdateVisitor(EditMode == Mode::Edit ? "编辑" : "审核")) {
        EditMode == Mode::Edit ? btnEditClick() : btnCheckClick();
    }
}

// The form is cleared for the next visitor after a successful insert; a refused one keeps what was
// typed.
void TFrmVisitorManage::btnAddContinuationClick() {
    if (InsertVisitor()) RzBmpButton1Click();
}

void TFrmVisitorManage::btnEditContinuClick() {
    if (UpdateVisitor("编辑")) btnEditClick();
}

// The verdict has to be set before the save, because saveRow copies it into the row. If the save
// goes through and the batch continues, btnCheckClick clears it again by way of openEditor.
void TFrmVisitorManage::btnOkClick() {
    ReviewVerdict = QString::fromUtf8("已通过");
    if (UpdateVisitor("审核")) btnCheckClick();
}

// A refusal is stored by the same path as an approval, so it has to pass the same form checks in
// saveRow.
void TFrmVisitorManage::btnNoClick() {
    ReviewVerdict = QString::fromUtf8("已拒绝");
    if (UpdateVisitor("审核")) btnCheckClick();
}

// Rebuilds the list from the values of the section, skipping empty ones. The rebuild also drops
// names that addNation appended for an earlier card or visitor.
void TFrmVisitorManage::LoadNationList() {
    cbbnation->clear();
    const ini::Document file = ini::load((app::ProgramFolder() + "iniconfig/Nation.ini").toStdString());
    for (const std::string& key : file.keys("NationCode"))
        if (const auto value = file.get("NationCode", key); value && !value->empty())
            addNation(QString::fromStdString(*value), false);
}

// The entry shows the translated name and keeps the stored one as data, so a save writes the same
// name in whichever language the program runs. It appends without looking for an equal entry, so a
// name may stand in the list twice until LoadNationList runs.
void TFrmVisitorManage::addNation(const QString& stored, bool select) {
    cbbnation->addItem(texts::StoredWordInLanguage(app::NationWords(), stored), stored);
    if (select) cbbnation->setCurrentIndex(cbbnation->count() - 1);
}

// Brings the form to the state of a new visitor: empty texts and ids, today's dates, the default
// end time, a fresh ethnic list and no photos. It leaves the validity mode as it is.
void TFrmVisitorManage::ResetVisitorForm() {
    ScrollBox1->ensureVisible(0, 0);
    for (QLineEdit* e : {edtName, RzEditIDC, edtaddress, edtIssuingAuthority, edtPerPhone, edtIcNum, edtVisitor,
                         mmoRemrk, Edit_Vis_AutoId, edtMyIDC, Edit_FileName})
        e->clear();
    const QDate today = clock().date();
    for (QDateEdit* d : {edtbirthday, edtExpiredate, edtValiditydate}) d->setDate(today);
    if (!DefaultEndTime.isEmpty()) rzdtmpckrvalidTime->setTime(QTime::fromString(DefaultEndTime, kTimeFormat));
    LoadNationList();
    cbbGender->setCurrentIndex(0);
    cbbnation->setCurrentIndex(0);
    imgIDC->clear();
    imgSnap->clear();
    faceImage_ = QImage();
    idImage_ = QImage();
    FacePhotoPath.clear();
    IdPhotoPath.clear();
    // This has to follow the date resets, because BuildDurationWindow sets the validity date
    // itself. Run earlier, a window ending tomorrow would have its date put back to today.
    if (RzRadioButton2->isChecked()) TimeWindowText = BuildDurationWindow();
}

// Phone, card number, visited person and remark are not in the list, so they stay editable in a
// review. The list type is spelled out because the widgets are of different classes and no common
// pointer type would be deduced.
void TFrmVisitorManage::EnableIdentityFields(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{edtName, RzEditIDC, cbbGender, cbbnation, edtbirthday, edtaddress,
                                                      edtIssuingAuthority, edtExpiredate})
        w->setEnabled(on);
    edtValiditydate->setEnabled(on || EditMode == Mode::Review);
}

// Fills the form from the newest marked visitor and returns false, with a message, when nothing is
// listed or marked. The caller has to reset the form first, since pictures and some settings are
// written only when the record holds them. In a batch the same call finds the next visitor,
// provided the saved one is no longer marked.
bool TFrmVisitorManage::LoadCheckedVisitor(const QString& word) {
    const Word w = wordOf(word);
    if (!grid_->listed()) {
        sayText(selectFirst(w));
        return false;
    }
    visitors::LoadedVisitor v;
    if (!visitors::loadNewestMarked(pageConnection(), &v)) {
        QueryFirstPage();
        sayText(selectFirst(w));
        return false;
    }
    edtMyIDC->setText(v.personId);
    Edit_Vis_AutoId->setText(v.autoId);
    edtName->setText(v.name);
    RzEditIDC->setText(v.idNumber);
    cbbGender->setCurrentIndex(v.gender == QString::fromUtf8("男") ? 0 : 1);
    // Unlike in fillCard, an empty name is added and selected too. Otherwise the first entry of
    // the list would stay selected and be saved for a visitor who has no ethnic group on record.
    addNation(v.ethnic);
    const QDate today = clock().date();
    edtbirthday->setDate(storedDate(v.birthday, today));
    edtExpiredate->setDate(storedDate(v.expireDate, today));
    edtaddress->setText(v.address);
    edtIssuingAuthority->setText(v.authority);
    edtPerPhone->setText(v.phone);
    edtIcNum->setText(v.cardNumber);
    edtVisitor->setText(v.visited);
    mmoRemrk->setText(v.note);
    const QTime defaultEnd = QTime::fromString(DefaultEndTime, kTimeFormat);
    // A stored time of midnight is read as a date without a time and shown as the default end.
    // With a default of 23:59:59, 2024-05-01 00:00:00 appears as 23:59:59 on 1 May, while 18:30:00
    // is shown unchanged. If the default does not parse, midnight itself is shown.
    if (v.judge.isValid()) {
        edtValiditydate->setDate(v.judge.date());
        rzdtmpckrvalidTime->setTime(v.judge.time() != QTime(0, 0, 0) ? v.judge.time()
                                    : defaultEnd.isValid()           ? defaultEnd
                                                                     : QTime(0, 0, 0));
    } else {
        edtValiditydate->setDate(today);
        if (defaultEnd.isValid()) rzdtmpckrvalidTime->setTime(defaultEnd);
    }
    IdPhotoPath = app::ResolvePicturePath(v.idPath);
    FacePhotoPath = app::ResolvePicturePath(v.facePath);
    if (!IdPhotoPath.isEmpty()) ShowScaledPicture(IdPhotoPath, imgIDC);
    // The face photo is loaded directly, without the cardPortraitImage step that ShowScaledPicture
    // applies to the ID photo, so faceImage_ holds the file's own picture. A file that cannot be
    // read gives a null image and an empty box.
    if (!FacePhotoPath.isEmpty()) setFacePicture(QImage(FacePhotoPath));
    if (v.setTimeMode != "1") {
        RzRadioButton1->setChecked(true);
        if (rzdtmpckrvalidTime->time() == defaultEnd) RzRadioButton1Click();
    } else if (!v.setTimeLen.isEmpty()) {
        const int at = RzComboBox6->findText(v.setTimeLen);
        RzComboBox6->setCurrentIndex(at >= 0 ? at : 6);
        RzRadioButton2->setChecked(true);
        // setChecked does not emit clicked, so the handler is called by hand to switch the enabled
        // controls over to duration mode.
        RzRadioButton2Click();
        // The stored window is not carried on: a new one is built that begins at the current
        // clock, and the validity date taken from the record above is replaced by the day on which
        // that window ends.
        TimeWindowText = BuildDurationWindow();
    }
    return true;
}

// ---- pictures ----------------------------------------------------------------------

void TFrmVisitorManage::setFacePicture(const QImage& image) {
    // The picture is kept at full size for the save; just the copy in the box is scaled. The
    // aspect ratio is kept within 116 x 132, so a 480 x 640 photo is shown as 99 x 132.
    // FacePhotoPath is not touched here, so callers set it themselves.
    faceImage_ = image;
    lblFaceCheck->clear();  // said again by whoever checks the new photo
    if (image.isNull()) {
        imgSnap->clear();
        return;
    }
    imgSnap->setPixmap(QPixmap::fromImage(image.scaled(imgSnap->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// The counterpart for the ID photo: the full picture goes to idImage_ for the save, a scaled copy
// to the box. IdPhotoPath stays the caller's business.
void TFrmVisitorManage::setIdPicture(const QImage& image) {
    idImage_ = image;
    if (image.isNull()) {
        imgIDC->clear();
        return;
    }
    imgIDC->setPixmap(QPixmap::fromImage(image.scaled(imgIDC->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TFrmVisitorManage::ShowScaledPicture(const QString& file, QLabel* box) {
    const QImage img(file);
    if (img.isNull()) return;  // the box stays as it was
    // The converted picture, not the raw file content, is what ends up in faceImage_ or idImage_
    // and is handed to the save.
    const QImage shown = persons::cardPortraitImage(img);
    if (box == imgIDC)
        setIdPicture(shown);
    else
        setFacePicture(shown);
}

// Takes a chosen file through three stages: recognising the format, loading it, and the face check
// if beginPhotoCheck asks for one. Each failure empties the photo box and tells the user the
// reason.
void TFrmVisitorManage::loadFacePhotoFile(const QString& file) {
    const QString name = QFileInfo(file).fileName();
    const persons::LoadedPhoto p = persons::loadPhotoFile(file, app::ProgramFolder());
    if (!p.recognised) {
        setFacePicture({});
        say("未识别的图片格式：", "Unknown picture format: ", name);
        return;
    }
    if (!p.ok) {
        setFacePicture({});
        // The message follows the kind found from the file name; anything that is neither JPG nor
        // BMP is reported as PNG.
        const persons::NameKinds k = persons::classifyPhotoName(name);
        if (k.jpeg)
            say("打开jpg图片失败：", "Opening the JPG picture failed: ", name);
        else if (k.bmp)
            say("打开bmp图片失败：", "Opening the BMP picture failed: ", name);
        else
            say("打开png图片失败2：", "Opening the PNG picture failed: ", name);
        return;
    }
    // The path comes from the loader's result and not from the file argument, so it names the file
    // that was really loaded.
    FacePhotoPath = p.loadedFile;
    Edit_FileName->setText(QString::number(p.fileSize));
    QImage image = p.image;
    setFacePicture(image);
    // Take and Keep accept the picture without a face check, Drop removes it, and Run alone goes
    // on to the check below.
    switch (persons::beginPhotoCheck(lblFaceCheck)) {
    case persons::PhotoCheckStep::Take:
    case persons::PhotoCheckStep::Keep: return;
    case persons::PhotoCheckStep::Drop: setFacePicture({}); return;
    case persons::PhotoCheckStep::Run: break;
    }
    const persons::FaceCheck r = persons::checkFace(app::FaceDetectionHandle, image);
    if (r.status == persons::FaceCheck::Failed) {
        // In each outcome setFacePicture comes before showPhotoCheck, because it clears the result
        // label; the other way round the result would vanish at once.
        setFacePicture({});
        persons::showPhotoCheck(lblFaceCheck, false);
        say("照片中未检测到符合规范的人脸，请重新选择照片", "No usable face was found in the photo; please choose another");
        return;
    }
    if (r.status == persons::FaceCheck::NotOneFace) {
        setFacePicture({});
        persons::showPhotoCheck(lblFaceCheck, false);
        say("请重新拍照,照片中只能有一个人脸", "Please take the photo again; it may hold one face only");
        return;
    }
    if (r.status == persons::FaceCheck::OneFace) {
        // The call receives the local image by pointer and may change it, so the picture is set a
        // second time from that image afterwards. A status other than the three handled here
        // leaves the photo as it is already shown.
        TDemoFun_Unit::ShowFacePicture(p.loadedFile, &image, r.box.left(), r.box.top(), r.box.right(),
                                       r.box.bottom());
        setFacePicture(image);
        persons::showPhotoCheck(lblFaceCheck, true);
    }
}

void TFrmVisitorManage::RzBmpButton6Click() {
    // An empty name means that the choice was cancelled, and the present photo is left alone.
    const QString file =
        photoFileChooser ? photoFileChooser()
                         : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                        tr2("人脸图片(支持JPG、BMP和PNG)", "Face photos (JPG, BMP, PNG)") +
                                                            " (*.jpg *.jpeg *.JPG *.JPEG *.bmp *.BMP *.png *.PNG)");
    if (!file.isEmpty()) loadFacePhotoFile(file);
}

void TFrmVisitorManage::btnReadRFICClick() {
    edtIcNum->clear();
    edtIcNum->setFocus();
}

// ---- validity ----------------------------------------------------------------------

void TFrmVisitorManage::reviewLayout(bool review) {
    reviewShown_ = review;
    RzPanel8->setVisible(review);
    btnCheck->setVisible(review);
    // Column 13 of the grid goes together with the review filter and button, so a change in the
    // column order has to be followed here.
    grid_->view->setColumnHidden(13, !review);
    // The filter returns to its first entry, so that an earlier choice does not stay set in a
    // control the user can no longer see.
    if (!review) cbbVerify->setCurrentIndex(0);
}

// Applies the stored settings to the form. DefaultEndTime is reset first because
// ReadVisitorTimeSetting replaces it only when a usable end time is stored. A mode other than "0"
// or "1" leaves the validity controls as they are, and the last check still provides a window.
void TFrmVisitorManage::GetVisitorSet() {
    DefaultEndTime = "23:59:59";
    const visitors::VisitorLayout layout = visitors::readVisitorLayout(pageConnection());
    reviewLayout(layout.review);
    if (layout.mode == "0") {
        RzRadioButton1->setChecked(true);
        RzComboBox6->setEnabled(false);
        rzdtmpckrvalidTime->setEnabled(true);
        if (ReadVisitorTimeSetting().isEmpty()) TimeWindowText = app::deadlineWindow(rzdtmpckrvalidTime->time());
    } else if (layout.mode == "1") {
        RzRadioButton2->setChecked(true);
        RzComboBox6->setEnabled(true);
        rzdtmpckrvalidTime->setEnabled(false);
        const QString w = ReadVisitorTimeSetting();
        TimeWindowText = w.isEmpty() ? BuildDurationWindow() : w;
    }
    // Has to come after the mode branches, since they may have read a new DefaultEndTime.
    if (!layout.review) rzdtmpckrvalidTime->setTime(QTime::fromString(DefaultEndTime, kTimeFormat));
    if (TimeWindowText.isEmpty()) TimeWindowText = app::deadlineWindow(rzdtmpckrvalidTime->time());
    Timer_ShowGox4Timer();
}

// Returns a window for duration mode "1" alone. An empty result, for no setting, mode "0" or
// another mode, tells the caller to build the window itself. It also has side effects: it may
// change DefaultEndTime, the time labels, the chosen hours and the validity date.
QString TFrmVisitorManage::ReadVisitorTimeSetting() {
    const visitors::TimeSetting t = visitors::readTimeSetting(pageConnection(), clock().date());
    if (!t.found) return {};
    if (t.mode == "0") {
        TimeWindowText = app::deadlineWindow(rzdtmpckrvalidTime->time());
        // The default end is replaced only by a text that parses, so an empty or malformed setting
        // keeps the earlier value.
        if (QTime::fromString(t.end, kTimeFormat).isValid()) DefaultEndTime = t.end;
        return {};
    }
    if (t.mode != "1") return {};
    if (QTime::fromString(t.end, kTimeFormat).isValid()) DefaultEndTime = t.end;
    lblShowTimeBegin->setText(t.begin + " ");
    lblShowTimeEnd->setText(t.end + " ");
    const int at = RzComboBox6->findText(QString::number(t.hours));
    // A number of hours that is not in the list leaves the selection unchanged.
    if (at >= 0) RzComboBox6->setCurrentIndex(at);
    if (t.endsTomorrow) edtValiditydate->setDate(clock().date().addDays(1));
    return t.window();
}

// Builds a window from now for the hours shown and brings the labels and the validity date into
// line with it. TimeWindowText is not set here; callers assign the result. An entry that is not a
// number counts as one hour.
QString TFrmVisitorManage::BuildDurationWindow() {
    bool ok = false;
    int hours = RzComboBox6->currentText().trimmed().toInt(&ok);
    if (!ok) hours = 1;
    // The clock is read once, so the window, the start label and the end date rest on the same
    // moment even when called right at midnight.
    const QDateTime now = clock();
    const QString w = app::durationWindow(now, hours);
    const QString end = visitors::windowEnd(w);
    lblShowTimeBegin->setText(now.time().toString(kTimeFormat) + " ");
    // Three or more commas, which means at least four parts, mark a window that runs on into the
    // next day. On 31 May the validity date then becomes 1 June; with fewer commas it stays 31
    // May.
    if (w.count(',') >= 3) {
        edtValiditydate->setDate(now.date().addDays(1));
        lblShowTimeEnd->setText(end + tr2(" 次日", " next day"));
    } else {
        edtValiditydate->setDate(now.date());  // ends today
        lblShowTimeEnd->setText(end + " ");
    }
    return w;
}

// Switches to a fixed end time. A window from the settings is used if one is returned; otherwise
// it is made from the time shown.
void TFrmVisitorManage::RzRadioButton1Click() {
    rzdtmpckrvalidTime->setEnabled(true);
    RzComboBox6->setEnabled(false);
    TimeWindowText = ReadVisitorTimeSetting();
    if (TimeWindowText.isEmpty()) TimeWindowText = app::deadlineWindow(rzdtmpckrvalidTime->time());
}

// Switches to a duration. The stored setting is asked first, and an empty answer leads to a window
// from now for the hours selected.
void TFrmVisitorManage::RzRadioButton2Click() {
    RzComboBox6->setEnabled(true);
    TimeWindowText = ReadVisitorTimeSetting();
    if (TimeWindowText.isEmpty()) TimeWindowText = BuildDurationWindow();
    rzdtmpckrvalidTime->setEnabled(false);
}

void TFrmVisitorManage::RzComboBox6Change() { TimeWindowText = BuildDurationWindow(); }

// ---- saves -------------------------------------------------------------------------

bool TFrmVisitorManage::saveRow(const QString& word) {
    // One reading of the clock serves the check, the date fallback and the save, so a visitor
    // cannot pass the check at one moment and be stored by another. On any refusal the method has
    // told the user, returns false and leaves the form as it was, so the input can be corrected
    // and saved again.
    const QDateTime now = clock();
    const bool deadline = RzRadioButton1->isChecked();
    visitors::ValidityCheck check;
    check.name = edtName->text();
    check.idNumber = RzEditIDC->text();
    check.validDate = edtValiditydate->date();
    check.validTime = rzdtmpckrvalidTime->time();
    check.deadlineMode = deadline;
    switch (visitors::validateVisitor(check, now)) {
    case visitors::Invalid::None: break;
    case visitors::Invalid::NameEmpty: say("人员姓名不能为空", "The name cannot be empty"); return false;
    case visitors::Invalid::DateBeforeToday: say("有效期不能小于当前日期", "The validity date cannot be before today"); return false;
    case visitors::Invalid::TimeBeforeNow: say("有效时间不能小于当前时间", "The validity time cannot be before now"); return false;
    case visitors::Invalid::BadIdNumber: say("您输入的不是有效身份证号", "This is not a valid ID number"); return false;
    }
    // The deadline window follows the time shown now.
    if (deadline && (TimeWindowText.isEmpty() || TimeWindowText.startsWith("00:00:00,")))
        TimeWindowText = app::deadlineWindow(rzdtmpckrvalidTime->time());
    visitors::VisitorRow row;
    // Adding passes an empty record id; edit and review pass the id that LoadCheckedVisitor put
    // into the hidden field.
    row.autoId = EditMode == Mode::Add ? QString() : Edit_Vis_AutoId->text();
    row.personId = edtMyIDC->text();
    row.name = edtName->text();
    row.idNumber = RzEditIDC->text();
    // The item data holds the stored word; the shown text would put the translated word into the
    // register.
    row.gender = cbbGender->currentData().toString();
    row.ethnic = cbbnation->currentData().toString();
    row.birthday = edtbirthday->date().toString("yyyy-MM-dd");
    row.expireDate = edtExpiredate->date().toString("yyyy-MM-dd");
    row.address = edtaddress->text();
    row.authority = edtIssuingAuthority->text();
    row.phone = edtPerPhone->text();
    row.cardNumber = edtIcNum->text();
    row.visited = edtVisitor->text();
    row.note = mmoRemrk->text();
    row.setTimeMode = deadline ? "0" : "1";
    row.setTimeLen = deadline ? "0" : RzComboBox6->currentText().remove(' ');
    row.setTime = TimeWindowText;
    const QDate date = edtValiditydate->date().isValid() ? edtValiditydate->date() : now.date();
    // In deadline mode the end is the date and time shown. In duration mode the time comes from
    // the end of the window: a window ending at 04:15:00 with the date at 1 June gives 1 June
    // 04:15:00.
    row.judge = deadline ? QDateTime(date, rzdtmpckrvalidTime->time())
                         : QDateTime(date, QTime::fromString(visitors::windowEnd(TimeWindowText), kTimeFormat));
    // A deadline of 00:00:00 is the last second of the day before: a stored
    // midnight means a date without a time.
    if (deadline && row.judge.time() == QTime(0, 0, 0)) row.judge = row.judge.addSecs(-1);
    // Adding and editing leave the row's verdict at its initial value, so a decision is passed on
    // by a review alone.
    if (word == "审核") row.verdict = ReviewVerdict;
    const visitors::SaveResult r = visitors::saveVisitor(pageConnection(), row, {faceImage_, FacePhotoPath},
                                                         {idImage_, IdPhotoPath}, pictureFolder(), now);
    const QString name = "[" + row.name + "]";
    switch (r.fault) {
    case visitors::SaveFault::None: break;
    case visitors::SaveFault::IdPictureFailed:
        sayText(name + tr2("访客身份证图片保存失败!", "The ID photo of the visitor could not be saved!"));
        return false;
    case visitors::SaveFault::FacePictureFailed:
        sayText(name + tr2("访客拍照图片保存失败!", "The face photo of the visitor could not be saved!"));
        return false;
    case visitors::SaveFault::FacePictureMissing:
        sayText(name + tr2("访客拍照图片不存在!", "The visitor has no face photo!"));
        return false;
    case visitors::SaveFault::UnsafeId:
        say("保存数据失败：", "Saving failed: ",
            tr2("访客编号含有不能用于文件名的字符", "the visitor id holds characters a file name cannot take"));
        return false;
    case visitors::SaveFault::Database: say("保存数据失败：", "Saving failed: ", r.error); return false;
    }
    // Nothing above fills these two paths, so they come from saveVisitor; the form then refers to
    // the pictures as they were saved.
    FacePhotoPath = row.facePath;
    IdPhotoPath = row.idPath;
    return true;
}

// The list is queried again before the success message, so the new state is already on screen when
// the message appears. The editor is left to the caller, which either closes it or opens it empty.
bool TFrmVisitorManage::InsertVisitor() {
    if (!saveRow("添加")) return false;
    QueryFirstPage();
    say("保存数据成功！", "Saved!");
    return true;
}

// The result tells the caller whether to load the next marked visitor, not whether the save
// worked. False covers two cases: a failed save, with the editor still open, and a finished batch,
// with the editor closed by finish.
bool TFrmVisitorManage::UpdateVisitor(const QString& word) {
    if (!saveRow(word)) return false;
    const Word w = wordOf(word);
    const int left = visitors::countMarked(pageConnection());
    // A negative count does not end the batch: the caller tries to load the next visitor, and
    // LoadCheckedVisitor reports it if none is found.
    if (left < 0) return true;
    // Ends the batch: clears the flag, reloads the current page, reports and closes the editor. It
    // returns false so that the caller does not open the editor again.
    auto finish = [&] {
        ContinueBatch = false;
        grid_->reloadPage();
        sayText(texts::CurrentLanguage == 2 ? "The visitors are " + QString(word == "审核" ? "reviewed" : "edited") + "!"
                                            : w.shown() + tr2("的访客信息完成！", ""));
        closeEditor();
        return false;
    };
    if (left == 0) return finish();
    // The question is put once in a batch. If counts of 2, 1 and 0 remain after three saves, the
    // first asks, the second goes straight on and the third finishes.
    if (ContinueBatch) return true;
    const QString question = texts::CurrentLanguage == 2
                                 ? "You selected several visitors. Go on to " + w.shown() + " the next visitor?"
                                 : tr2("您本次选择了多个访客，是否需要继续", "") + w.shown() + tr2("下一个访客", "");
    app::ShowMessageBoxEx_Choose(question, texts::CurrentLanguage);
    // Only an answer of 1 goes on. Any other ends the batch through finish, even though marked
    // visitors remain, and its closing message is shown then too.
    if (app::MessageBoxAnswer == 1) {
        ContinueBatch = true;
        return true;
    }
    return finish();
}
