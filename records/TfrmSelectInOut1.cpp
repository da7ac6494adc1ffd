// Page "进出记录查询" and its temperature twin.
#include "records/TfrmSelectInOut1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "base/helpers.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "foundation/accounts/accounts.h"
#include "foundation/data/TDM.h"
#include "foundation/data/basic_settings.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/apply.h"
#include "foundation/ui/msgbox.h"
#include "persons/organisation.h"
#include "persons/photo.h"
#include "records/stranger.h"

namespace {

struct Column {
    const char* field;
    const char* title;
    int width;
};
constexpr Column kColumns[] = {
    {"RecNo", "序号", 58},           {"IO_PersonCode", "人员编号", 70},   {"IO_Name", "人员姓名", 70},
    {"IO_Direction", "进出方向", 55}, {"IO_type", "记录类型", 70},      {"IO_Address1", "班组", 70},
    {"IO_Address2", "工种", 60},      {"IO_snaptime", "进出时间", 140},  {"IO_DevArea", "进出区域", 80},
    {"IO_DevName", "设备名称", 80},   {"IO_DevIP", "设备IP", 108},       {"IO_facePath", "对比图片", 200},
    {"IO_snapPicPath", "抓拍图片", 200}, {"IO_person", "身份证姓名", 80}, {"IO_idNum", "身份证号", 130},
    {"IO_gender", "性别", 30},        {"IO_ethnic", "民族", 40},         {"IO_birthday", "出生日期", 120},
    {"IO_expiredate", "有效期限", 180}, {"IO_issuingAuthority", "签发机关", 200}, {"IO_address", "住址", 250},
};
constexpr int kAllColumns = 21;
constexpr int kTemperatureColumns = 13;

struct SceneTexts {
    const char *label11, *label13, *col5, *col6, *personWord, *label5, *label6;
};
constexpr SceneTexts kScenes[] = {
    {"楼栋单元：", "身份：", "楼栋单元", "身份", "业主", "楼栋单元：", "身份："},
    {"班组：", "工种：", "班组", "工种", "职工", "班组：", "工种："},
    {"企业：", "人员类型：", "企业", "人员类型", "职员", "企业：", "人员类型："},
    {"班级/部门：", "身份：", "班级/部门", "身份", "职员", "班级\\部门：", "身份："},
    {"科室：", "职称：", "科 室", "职 称", "职员", "科室：", "职称："},
};

const char* const kStranger = "陌生人";
// The direction and type words of the pass rows, stored in Simplified
// Chinese; their cells show them in the operator's language.
constexpr app::StoredWord kPassWords[] = {
    {"入口", "Entrance"}, {"出口", "Exit"},         {"陌生人", "Stranger"},        {"无权限人员", "Unauthorized personnel"},
    {"业主", "Owner"},    {"职工", "Staff"},        {"职员", "Staff member"},      {"访客", "Visitor"},
    {"未知状态", "Unknown state"},
};
const char* const kPlaceholder = "搜索姓名/编号";


// The kept condition of each page class, for the whole program run.
records::RecordFilter& keptFor(bool temperature) {
    static records::RecordFilter normal, fever;
    return temperature ? fever : normal;
}

void message(const QString& t) { app::ShowMessageBoxEx(t, texts::CurrentLanguage); }
bool ask(const QString& t) {
    app::ShowMessageBoxEx_Choose(t, texts::CurrentLanguage);
    return app::MessageBoxAnswer == 1;
}

QComboBox* combo(const QStringList& items, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->addItems(items);
    return c;
}

// Stored words shown in the operator's language (item data: the word stored).
// The "无" the registration stores as department, position or template; its
// item shows it in the language.
const QString kNone = QStringLiteral("无");
QString noneChoice() { return texts::InLanguage("无", "None"); }
// A choice's stored word: the item's data where it has one, else its text.
QString chosen(const QComboBox* box) {
    const QVariant d = box->currentData();
    return d.isValid() ? d.toString() : box->currentText();
}

QComboBox* wordCombo(std::span<const app::StoredWord> words, QWidget* parent) {
    auto* c = new QComboBox(parent);
    texts::addStoredWords(c, words);
    return c;
}

}  // namespace

TfrmSelectInOut1::TfrmSelectInOut1(QWidget* parent) : TfrmSelectInOut1(false, "TfrmSelectInOut1", parent) {}

TfrmSelectInOut1::TfrmSelectInOut1(bool temperaturePage, const QString& className, QWidget* parent)
    : app::ModulePage(className, "进出记录查询", parent), temperaturePage_(temperaturePage),
      trees_(&records::defaultTreeSource()) {
    build();
    chooseFolder = [this] { return QFileDialog::getExistingDirectory(this, texts::PageCaption("请选择人员导出文件夹")); };
    chooseSaveFile = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, QString(), proposed, texts::PageCaption("CSV格式文档 (*.csv)"));
    };
}

TfrmSelectInOut1::~TfrmSelectInOut1() {
    if (run_) {
        run_->cancel();
        run_->wait();
    }
}

TfrmSelectInOut_T1::TfrmSelectInOut_T1(QWidget* parent) : TfrmSelectInOut1(true, "TfrmSelectInOut_T1", parent) {}

records::RecordFilter& TfrmSelectInOut1::kept() { return keptFor(temperaturePage_); }
const records::RecordFilter& TfrmSelectInOut1::keptCondition() const { return keptFor(temperaturePage_); }

void TfrmSelectInOut1::build() {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);

    // Filter bar.
    RzPanel1 = new QWidget(this);
    auto* bar = new QVBoxLayout(RzPanel1);
    auto* row1 = new QHBoxLayout;
    Edit_PerID = new QLineEdit(RzPanel1);
    Edit_PerID->setPlaceholderText(kPlaceholder);
    RzComboBox6 = combo({texts::PageCaption("进出方向"), "入口", "出口"}, RzPanel1);
    DateTimePicker1 = new QDateEdit(RzPanel1);
    DateTimePicker1->setDisplayFormat("yyyy-MM-dd");
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker2 = new QTimeEdit(RzPanel1);
    DateTimePicker2->setDisplayFormat("HH:mm:ss");
    DateTimePicker3 = new QDateEdit(RzPanel1);
    DateTimePicker3->setDisplayFormat("yyyy-MM-dd");
    DateTimePicker3->setCalendarPopup(true);
    DateTimePicker4 = new QTimeEdit(RzPanel1);
    DateTimePicker4->setDisplayFormat("HH:mm:ss");
    CheckBox2 = new QCheckBox("精确查询", RzPanel1);
    RzBmpButton1 = new QPushButton("查询", RzPanel1);
    RzBmpButton13 = new QPushButton("重置", RzPanel1);
    RzBmpButton1->setStyleSheet("background:#73C3DC;color:#FAFBFC;");
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_PerID, RzComboBox6, DateTimePicker1, DateTimePicker2,
                                                      new QLabel("至", RzPanel1), DateTimePicker3, DateTimePicker4,
                                                      CheckBox2, RzBmpButton1, RzBmpButton13})
        row1->addWidget(w);
    row1->addStretch();
    bar->addLayout(row1);
    RzPanelMore = new QWidget(RzPanel1);
    auto* row2 = new QHBoxLayout(RzPanelMore);
    row2->setContentsMargins(0, 0, 0, 0);
    RzComboBox5 = combo({texts::PageCaption("所有类型"), "职员", "无权限人员", "访客", kStranger}, RzPanelMore);
    Label5 = new QLabel(RzPanelMore);
    RzCBox_Area = new QComboBox(RzPanelMore);
    Label6 = new QLabel(RzPanelMore);
    RzComboBox2 = combo({texts::PageCaption("所有")}, RzPanelMore);
    RzPanel35 = new QWidget(RzPanelMore);
    auto* site = new QHBoxLayout(RzPanel35);
    site->setContentsMargins(0, 0, 0, 0);
    RzCBox_PName1 = combo({texts::PageCaption("所有参建单位")}, RzPanel35);
    RzCBox_TName1 = combo({texts::PageCaption("所有班组")}, RzPanel35);
    RzCBox_WorkType = combo({texts::PageCaption("所有工种")}, RzPanel35);
    for (QWidget* w : {static_cast<QWidget*>(RzCBox_PName1), static_cast<QWidget*>(RzCBox_TName1),
                       static_cast<QWidget*>(RzCBox_WorkType)})
        site->addWidget(w);
    RzPanel35->hide();
    RzCBox_DevArea10 = new QComboBox(RzPanelMore);
    RzComboBox4 = combo({texts::PageCaption("所有IP")}, RzPanelMore);
    for (QWidget* w : std::initializer_list<QWidget*>{new QLabel("记录类型：", RzPanelMore), RzComboBox5, Label5,
                                                      RzCBox_Area, Label6, RzComboBox2, RzPanel35,
                                                      new QLabel("设备区域：", RzPanelMore), RzCBox_DevArea10,
                                                      new QLabel("设备IP：", RzPanelMore), RzComboBox4})
        row2->addWidget(w);
    row2->addStretch();
    bar->addWidget(RzPanelMore);
    RzPanelMore->hide();
    RzPanel1->setFixedHeight(60);
    top->addWidget(RzPanel1);

    // Grid with the preview beside it.
    auto* middle = new QHBoxLayout;
    RzPanel2 = new QWidget(this);
    auto* gridBox = new QVBoxLayout(RzPanel2);
    gridBox->setContentsMargins(0, 0, 0, 0);
    DBGridEh1 = new QTableView(RzPanel2);
    gridModel = new QStandardItemModel(0, temperaturePage_ ? kTemperatureColumns : kAllColumns, this);
    for (int i = 0; i < gridModel->columnCount(); ++i)
        gridModel->setHorizontalHeaderItem(i, new QStandardItem(QString::fromUtf8(kColumns[i].title)));
    DBGridEh1->setModel(gridModel);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->hide();
    for (int i = 0; i < gridModel->columnCount(); ++i) DBGridEh1->setColumnWidth(i, kColumns[i].width);
    DBGridEh1->setColumnHidden(11, true);
    DBGridEh1->setColumnHidden(12, true);
    if (temperaturePage_) DBGridEh1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridBox->addWidget(DBGridEh1);

    auto* nav = new QHBoxLayout;
    // The page size is read from the first two characters, in every language.
    RzCBox_PageNum = new QComboBox(RzPanel2);
    for (int n : {10, 15, 25, 50}) RzCBox_PageNum->addItem(texts::PageCaption("%1条/页").arg(n));
    RzBmpButton11 = new QPushButton("|<", RzPanel2);
    RzBBtn_UP = new QPushButton("<", RzPanel2);
    RzCbox_PageTNum = new QComboBox(RzPanel2);
    RzBBtn_Next = new QPushButton(">", RzPanel2);
    RzBmpButton12 = new QPushButton(">|", RzPanel2);
    Label_PageTNum = new QLabel(texts::PagesText(0), RzPanel2);
    Label_RecordT = new QLabel(texts::RowsText(0), RzPanel2);
    RzBmpButton4 = new QPushButton("导出", RzPanel2);
    RzBBtn_PerReg = new QPushButton("陌生人注册", RzPanel2);
    // The bar keeps the button's room while it is hidden, so that showing it
    // for a stranger row moves neither the grid nor the picture panels.
    QSizePolicy keepRoom = RzBBtn_PerReg->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    RzBBtn_PerReg->setSizePolicy(keepRoom);
    RzBBtn_PerReg->hide();
    // The arrow buttons as wide as their arrows: the bar then fits beside
    // the picture panels in every language.
    for (QPushButton* b : {RzBmpButton11, RzBBtn_UP, RzBBtn_Next, RzBmpButton12})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16);
    for (QWidget* w : std::initializer_list<QWidget*>{RzCBox_PageNum, RzBmpButton11, RzBBtn_UP, RzCbox_PageTNum,
                                                      RzBBtn_Next, RzBmpButton12, Label_PageTNum, Label_RecordT,
                                                      RzBmpButton4, RzBBtn_PerReg})
        nav->addWidget(w);
    nav->addStretch();
    gridBox->addLayout(nav);
    for (QWidget* w : std::initializer_list<QWidget*>{RzBmpButton11, RzBBtn_UP, RzCbox_PageTNum, RzBBtn_Next,
                                                      RzBmpButton12})
        w->setEnabled(false);
    middle->addWidget(RzPanel2, 3);

    RzPanel5 = new QWidget(this);
    RzPanel5->setMinimumWidth(300);
    GBox1_1 = new QGroupBox("抓拍图片", RzPanel5);
    Image1_1 = new QLabel(GBox1_1);
    Image1_1->setScaledContents(true);
    (new QVBoxLayout(GBox1_1))->addWidget(Image1_1);
    GBox1_2 = new QGroupBox("对比图片", RzPanel5);
    Image1_2 = new QLabel(GBox1_2);
    Image1_2->setScaledContents(true);
    (new QVBoxLayout(GBox1_2))->addWidget(Image1_2);
    middle->addWidget(RzPanel5, 2);
    top->addLayout(middle, 1);

    // Export options over the grid.
    RzPanel17 = new QWidget(this);
    RzPanel17->setAutoFillBackground(true);
    RzPanel17->setStyleSheet("background:white;");
    auto* ex = new QVBoxLayout(RzPanel17);
    ex->addWidget(new QLabel("选择导出信息", RzPanel17));
    rzchckbxPer = new QCheckBox("人员信息", RzPanel17);
    rzchckbxPic = new QCheckBox("人员图片", RzPanel17);
    ex->addWidget(rzchckbxPer);
    ex->addWidget(rzchckbxPic);
    RzPanel44 = new QWidget(RzPanel17);
    auto* prog = new QHBoxLayout(RzPanel44);
    RzProgressStatus3 = new QProgressBar(RzPanel44);
    RzProgressStatus3->setRange(0, 100);
    RzBtnExportCancel = new QPushButton("取消导出", RzPanel44);
    prog->addWidget(RzProgressStatus3);
    prog->addWidget(RzBtnExportCancel);
    ex->addWidget(RzPanel44);
    auto* exButtons = new QHBoxLayout;
    RzBmpButton3 = new QPushButton("确定", RzPanel17);
    RzBmpButton8 = new QPushButton("取消", RzPanel17);
    exButtons->addWidget(RzBmpButton3);
    exButtons->addWidget(RzBmpButton8);
    ex->addLayout(exButtons);
    RzPanel17->resize(260, 170);
    RzPanel17->hide();

    // Registration panel.
    GroupBox4 = new QGroupBox("添加人员", this);
    GroupBox4->setObjectName("GroupBox4");
    GroupBox4->setAutoFillBackground(true);
    auto* g = new QGridLayout(GroupBox4);
    Edit_PersonId = new QLineEdit(GroupBox4);
    Edit_Name = new QLineEdit(GroupBox4);
    Edit_Name->setMaxLength(20);
    Label11 = new QLabel(GroupBox4);
    RzCBox_Area_1 = new QComboBox(GroupBox4);
    RzCBox_Area_1->setObjectName("RzCBox_Area_1");
    Label13 = new QLabel(GroupBox4);
    RzComboBox3 = new QComboBox(GroupBox4);
    RzComboBox3->setObjectName("RzComboBox3");
    RzCBox_Power = new QComboBox(GroupBox4);
    RzCBox_Power->setObjectName("RzCBox_Power");
    RzComboBox7 = wordCombo(persons::passModeWords(), GroupBox4);
    Edit_IdNum = new QLineEdit(GroupBox4);
    Edit_IdNum->setMaxLength(10);
    Edit_ID1 = new QLineEdit(GroupBox4);
    Edit_ID1->setMaxLength(18);
    Edit_Phone = new QLineEdit(GroupBox4);
    Edit_Phone->setMaxLength(11);
    CheckBox1 = new QCheckBox("启用", GroupBox4);
    RzDateTimePicker1 = new QDateTimeEdit(GroupBox4);
    RzDateTimePicker1->setDisplayFormat("yyyy-MM-dd HH:mm:ss");
    DTPicker_Birthday = new QDateEdit(GroupBox4);
    DTPicker_Birthday->setDisplayFormat("yyyy-MM-dd");
    RzCBox_Gender = wordCombo(app::GenderWords(), GroupBox4);
    Edit_Ethnic = new QLineEdit(GroupBox4);
    Edit_Ethnic->setMaxLength(12);
    Edit_Address4 = new QLineEdit(GroupBox4);
    Edit_IssuingAuthority = new QLineEdit(GroupBox4);
    Edit_Expiredate = new QLineEdit(GroupBox4);
    Edit_Address3 = new QLineEdit(GroupBox4);
    Edit_Note = new QLineEdit(GroupBox4);
    CheckBox_School = new QCheckBox("是否住校", GroupBox4);
    Image1 = new QLabel(GroupBox4);
    Image1->setFixedSize(120, 160);
    Image1->setScaledContents(true);
    Image1->setFrameShape(QFrame::Box);
    RzBBtn_Save = new QPushButton("保存", GroupBox4);
    RzBitBtn21 = new QPushButton("取消", GroupBox4);
    const std::pair<QWidget*, QWidget*> rows[] = {
        {new QLabel("编号：", GroupBox4), Edit_PersonId}, {new QLabel("姓名：", GroupBox4), Edit_Name},
        {Label11, RzCBox_Area_1},                        {Label13, RzComboBox3},
        {new QLabel("权限模板：", GroupBox4), RzCBox_Power}, {new QLabel("通行模式：", GroupBox4), RzComboBox7},
        {new QLabel("IC卡：", GroupBox4), Edit_IdNum},   {new QLabel("身份证号：", GroupBox4), Edit_ID1},
        {new QLabel("电话号码：", GroupBox4), Edit_Phone}, {CheckBox1, RzDateTimePicker1},
        {new QLabel("出生日期：", GroupBox4), DTPicker_Birthday}, {new QLabel("性别：", GroupBox4), RzCBox_Gender},
        {new QLabel("民族：", GroupBox4), Edit_Ethnic},  {new QLabel("户籍地址：", GroupBox4), Edit_Address4},
        {new QLabel("签发机关：", GroupBox4), Edit_IssuingAuthority},
        {new QLabel("有效期限：", GroupBox4), Edit_Expiredate},
        {new QLabel("联系地址：", GroupBox4), Edit_Address3}, {new QLabel("备注：", GroupBox4), Edit_Note},
    };
    int r = 0;
    for (const auto& [label, field] : rows) {
        g->addWidget(label, r, 0);
        g->addWidget(field, r, 1);
        ++r;
    }
    g->addWidget(CheckBox_School, r++, 1);
    g->addWidget(new QLabel("人脸照片", GroupBox4), 0, 2);
    g->addWidget(Image1, 1, 2, 6, 1);
    g->addWidget(RzBBtn_Save, r, 0);
    g->addWidget(RzBitBtn21, r, 1);
    GroupBox4->hide();

    connect(RzBmpButton1, &QPushButton::clicked, this, &TfrmSelectInOut1::RzBmpButton1Click);
    connect(RzBmpButton13, &QPushButton::clicked, this, &TfrmSelectInOut1::RzBmpButton13Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TfrmSelectInOut1::CheckBox2Click);
    connect(RzCBox_DevArea10, &QComboBox::activated, this, &TfrmSelectInOut1::RzCBox_DevArea10Change);
    connect(RzCBox_PName1, &QComboBox::activated, this, &TfrmSelectInOut1::RzCBox_PName1Change);
    connect(RzCBox_PageNum, &QComboBox::activated, this, &TfrmSelectInOut1::RzCBox_PageNumChange);
    connect(RzCbox_PageTNum, &QComboBox::activated, this, &TfrmSelectInOut1::RzCbox_PageTNumChange);
    connect(RzBBtn_UP, &QPushButton::clicked, this, &TfrmSelectInOut1::RzBBtn_UPClick);
    connect(RzBBtn_Next, &QPushButton::clicked, this, &TfrmSelectInOut1::RzBBtn_NextClick);
    connect(RzBmpButton11, &QPushButton::clicked, this, &TfrmSelectInOut1::RzBmpButton11Click);
    connect(RzBmpButton12, &QPushButton::clicked, this, &TfrmSelectInOut1::RzBmpButton12Click);
    // The preview follows every change of the current row: click, arrow keys, a new page.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { DBGridEh1CellClick(i.row()); });
    connect(RzBmpButton4, &QPushButton::clicked, this, &TfrmSelectInOut1::RzBmpButton4Click);
    connect(RzBmpButton3, &QPushButton::clicked, this, &TfrmSelectInOut1::RzBmpButton3Click);
    connect(RzBmpButton8, &QPushButton::clicked, this, &TfrmSelectInOut1::RzBmpButton8Click);
    connect(RzBtnExportCancel, &QPushButton::clicked, this, &TfrmSelectInOut1::CancelExportClick);
    connect(RzBBtn_PerReg, &QPushButton::clicked, this, &TfrmSelectInOut1::RzBBtn_PerRegClick);
    connect(RzBBtn_Save, &QPushButton::clicked, this, &TfrmSelectInOut1::RzBBtn_SaveClick);
    connect(Edit_Note, &QLineEdit::returnPressed, this, &TfrmSelectInOut1::RzBBtn_SaveClick);
    connect(RzBitBtn21, &QPushButton::clicked, this, &TfrmSelectInOut1::RzBitBtn21Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &TfrmSelectInOut1::CheckBox1Click);

    const QDate today = QDate::currentDate();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setTime(QTime(0, 0, 0));
    DateTimePicker3->setDate(today);
    DateTimePicker4->setTime(QTime(23, 59, 59));
    texts::applyPageCaptions(this);
    startUp();
}

void TfrmSelectInOut1::startUp() {
    if (started_ || !DM) return;
    started_ = true;
    CoountDevArea1();
    ShowScene();
    QStringList positions, templates;
    persons::loadPositions(DM->ADOConn1, &positions);
    RzComboBox2->clear();
    RzComboBox2->addItem(texts::PageCaption("所有"));
    RzComboBox2->addItems(positions);
    RzComboBox3->clear();
    RzComboBox3->addItems(positions);
    RzComboBox3->addItem(noneChoice(), kNone);
    persons::loadTemplates(DM->ADOConn1, &templates);
    RzCBox_Power->clear();
    RzCBox_Power->addItems(templates);
    RzCBox_Power->addItem(noneChoice(), kNone);
    RzCBox_DevArea10Change();
    InitInOutImage();
    ShowTemperature();
    Readini();
}

void TfrmSelectInOut1::CoountDevArea1() {
    if (!DM) return;
    areas_ = trees_->deviceAreas(DM->ADOConn1);
    RzCBox_DevArea10->clear();
    if (areas_.size() <= 1) RzCBox_DevArea10->addItem(texts::PageCaption("无"));
    for (const auto& a : areas_) RzCBox_DevArea10->addItem(a.text);
}

void TfrmSelectInOut1::CoountPerArea1() {
    if (!DM) return;
    departments_ = trees_->departments(DM->ADOConn1);
    RzCBox_Area->clear();
    RzCBox_Area->addItem(texts::PageCaption("所有部门"));
    RzCBox_Area_1->clear();
    if (departments_.size() <= 1) RzCBox_Area_1->addItem(noneChoice(), kNone);
    for (const auto& d : departments_) {
        RzCBox_Area->addItem(d.text);
        RzCBox_Area_1->addItem(d.text);
    }
}

void TfrmSelectInOut1::ShowScene() {
    scene_ = app::basicSettings().scene;
    const SceneTexts& s = kScenes[(scene_ < 0 || scene_ > 4) ? 2 : scene_];
    Label11->setText(texts::PageCaption(s.label11));
    Label13->setText(texts::PageCaption(s.label13));
    Label5->setText(texts::PageCaption(s.label5));
    Label6->setText(texts::PageCaption(s.label6));
    gridModel->horizontalHeaderItem(5)->setText(texts::PageCaption(s.col5));
    gridModel->horizontalHeaderItem(6)->setText(texts::PageCaption(s.col6));
    DBGridEh1->setColumnWidth(5, scene_ == 1 ? 150 : 70);
    DBGridEh1->setColumnHidden(9, scene_ == 1);
    texts::fitColumnTitles(DBGridEh1);
    personWord_ = s.personWord;
    RzComboBox5->setItemText(1, personWord_);
    CheckBox_School->setVisible(scene_ == 3);
    const bool site = scene_ == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{Label5, RzCBox_Area, Label6, RzComboBox2}) w->setVisible(!site);
    RzPanel35->setVisible(site);
    if (site && DM) {
        RzCBox_PName1->clear();
        RzCBox_PName1->addItem(texts::PageCaption("所有参建单位"));
        RzCBox_PName1->addItems(records::siteUnits(DM->ADOConn1));
        RzCBox_PName1Change();
        RzCBox_WorkType->clear();
        RzCBox_WorkType->addItem(texts::PageCaption("所有工种"));
        RzCBox_WorkType->addItems(records::siteWorkTypes(DM->ADOConn1));
    }
    CoountPerArea1();
}

void TfrmSelectInOut1::ShowTemperature() {
    const bool t = app::basicSettings().temperatureCheck;
    gridModel->horizontalHeaderItem(10)->setText(texts::PageCaption(t ? "人体温度" : "设备IP"));
    gridModel->horizontalHeaderItem(10)->setData(t ? "IO_Temperature" : "IO_DevIP", Qt::UserRole);
    texts::fitColumnTitles(DBGridEh1);
}

void TfrmSelectInOut1::InitInOutImage() {
    const int w = RzPanel5->width(), h = RzPanel5->height();
    if (w <= 440) {
        GBox1_1->setGeometry(0, 0, w, h / 2);
        GBox1_2->setGeometry(0, h / 2, w, temperaturePage_ ? h / 2 : h - h / 2);
    } else {
        const int sw = (w - 8) / 2;
        GBox1_1->setGeometry(4, 2, sw, sw);
        GBox1_2->setGeometry(sw + 6, 2, sw, sw);
    }
}

void TfrmSelectInOut1::Readini() {
    const std::string path = app::settingsPath().toStdString();
    icRequired_ = ini::readString(path, "Person", "ICNum", "") == "1";
    idRequired_ = ini::readString(path, "Person", "PerID", "") == "1";
}

void TfrmSelectInOut1::SelectInOutInitPerID_IC(bool idRequired, bool icRequired) {
    idRequired_ = idRequired;
    icRequired_ = icRequired;
}

void TfrmSelectInOut1::refresh(app::PageRefresh what) {
    if (temperaturePage_) {
        if (what == app::PageRefresh::Layout) InitInOutImage();
        return;
    }
    switch (what) {
    case app::PageRefresh::Devices:
    case app::PageRefresh::DevicesAlt: CoountDevArea1(); break;
    case app::PageRefresh::Organisation:
    case app::PageRefresh::Enterprises: CoountPerArea1(); break;
    case app::PageRefresh::RequiredIds: Readini(); break;
    case app::PageRefresh::Layout: InitInOutImage(); break;
    default: break;
    }
}

void TfrmSelectInOut1::showEvent(QShowEvent* e) {
    app::ModulePage::showEvent(e);
    startUp();
    InitInOutImage();
}

void TfrmSelectInOut1::resizeEvent(QResizeEvent* e) {
    app::ModulePage::resizeEvent(e);
    InitInOutImage();
}

void TfrmSelectInOut1::RzCBox_DevArea10Change() {
    if (!DM) return;
    const int i = RzCBox_DevArea10->currentIndex() - (areas_.size() <= 1 ? 1 : 0);
    QStringList names;
    if (i >= 0 && i < int(areas_.size())) names = areas_[size_t(i)].subtree;
    RzComboBox4->clear();
    RzComboBox4->addItem(texts::PageCaption("所有IP"));
    if (!names.isEmpty()) RzComboBox4->addItems(records::terminalIps(DM->ADOConn1, names));
}

void TfrmSelectInOut1::RzCBox_PName1Change() {
    RzCBox_TName1->clear();
    RzCBox_TName1->addItem(texts::PageCaption("所有班组"));
    if (DM && RzCBox_PName1->currentIndex() > 0)
        RzCBox_TName1->addItems(records::siteTeams(DM->ADOConn1, RzCBox_PName1->currentText()));
}

void TfrmSelectInOut1::RzBmpButton1Click() {
    if (!DM) return;
    const QDateTime start(DateTimePicker1->date(), DateTimePicker2->time());
    const QDateTime end(DateTimePicker3->date(), DateTimePicker4->time());
    if (end < start) {
        message("开始时间不能大于结束时间");
        return;
    }
    records::RecordQueryInput in;
    in.start = app::LocalToStoredSeconds(start);
    in.end = app::LocalToStoredSeconds(end);
    in.search = Edit_PerID->text();
    if (RzComboBox5->currentIndex() > 0) in.type = RzComboBox5->currentText();
    if (RzComboBox6->currentIndex() > 0) in.direction = RzComboBox6->currentText();
    const int dep = RzCBox_Area->currentIndex() - 1;
    if (dep >= 0 && dep < int(departments_.size())) in.departments = departments_[size_t(dep)].subtree;
    if (RzComboBox2->currentIndex() > 0) in.position = RzComboBox2->currentText();
    in.siteScene = scene_ == 1;
    if (RzCBox_PName1->currentIndex() > 0) in.unit = RzCBox_PName1->currentText();
    if (RzCBox_TName1->currentIndex() > 0) in.team = RzCBox_TName1->currentText();
    if (RzCBox_WorkType->currentIndex() > 0) in.workType = RzCBox_WorkType->currentText();
    const int area = RzCBox_DevArea10->currentIndex() - (areas_.size() <= 1 ? 1 : 0);
    // The first entry of the list means every area.
    if (area > 0 && area < int(areas_.size())) in.areas = areas_[size_t(area)].subtree;
    if (RzComboBox4->currentIndex() > 0) in.devIp = RzComboBox4->currentText();
    if (temperaturePage_) in.minTemperature = records::kFeverLimit;
    kept() = records::recordFilter(in);
    pc_.size = records::pageSizeFromText(RzCBox_PageNum->currentText());
    const int total = records::countRecords(DM->ADOConn1, kept());
    showPageInfo(total < 0 ? 0 : total);
    fetchPage(0);
}

void TfrmSelectInOut1::showPageInfo(int total) {
    pc_ = records::countPages(total, pc_.size > 0 ? pc_.size : 10);
    Label_PageTNum->setText(texts::PagesText(pc_.pages));
    Label_RecordT->setText(texts::RowsText(pc_.count));
    RzCbox_PageTNum->clear();
    if (pc_.pages == 0) RzCbox_PageTNum->addItem("0");
    for (int i = 1; i <= pc_.pages; ++i) RzCbox_PageTNum->addItem(QString::number(i));
    RzCbox_PageTNum->setCurrentIndex(0);
    RzCbox_PageTNum->setEnabled(true);
    setNavigation();
}

void TfrmSelectInOut1::setNavigation() {
    const int i = RzCbox_PageTNum->currentIndex();
    RzBmpButton11->setEnabled(i > 0);
    RzBBtn_UP->setEnabled(i > 0);
    const bool more = pc_.pages >= 2 && i < pc_.pages - 1;
    RzBBtn_Next->setEnabled(more);
    RzBmpButton12->setEnabled(more);
}

int TfrmSelectInOut1::currentPage() const { return RzCbox_PageTNum->currentIndex(); }

void TfrmSelectInOut1::fetchPage(int page) {
    gridModel->removeRows(0, gridModel->rowCount());
    Image1_1->clear();
    Image1_2->clear();
    if (pc_.count == 0 || !DM) return;
    db::Query& q = DM->QY_3_ShowData;
    if (!records::openRecordPage(q, kept(), pc_, page)) return;
    const QString col10 = gridModel->horizontalHeaderItem(10)->data(Qt::UserRole).toString();
    int n = 0;
    for (; !q.eof(); q.next()) {
        QList<QStandardItem*> row;
        auto* no = new QStandardItem(QString::number(++n));
        no->setData(q.field("IO_AutoId").toLongLong(), Qt::UserRole);
        no->setData(q.fieldText("IO_type"), Qt::UserRole + 1);
        row << no;
        const double t = q.field("IO_Temperature").toDouble();
        for (int c = 1; c < gridModel->columnCount(); ++c) {
            QString text;
            if (c == 10 && col10 == "IO_Temperature")
                text = q.field("IO_Temperature").isNull() ? QString() : QString::number(t, 'f', 1);
            else if (c == 3 || c == 4)
                text = texts::StoredWordInLanguage(kPassWords, q.fieldText(kColumns[c].field));
            else
                text = q.fieldText(kColumns[c].field);
            auto* item = new QStandardItem(text);
            if (!temperaturePage_) item->setToolTip(text);
            if (c == 10 && t >= records::kFeverLimit) item->setForeground(Qt::red);
            row << item;
        }
        const QColor bg = (n % 2) ? QColor(250, 250, 250) : QColor(255, 255, 247);
        for (auto* it : row) it->setBackground(bg);
        gridModel->appendRow(row);
    }
    DBGridEh1->setVerticalScrollBarPolicy(n >= 15 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TfrmSelectInOut1::RzCbox_PageTNumChange() {
    setNavigation();
    fetchPage(RzCbox_PageTNum->currentIndex());
}

void TfrmSelectInOut1::RzBBtn_UPClick() {
    const int i = RzCbox_PageTNum->currentIndex();
    if (i <= 0) return;
    RzCbox_PageTNum->setCurrentIndex(i - 1);
    RzCbox_PageTNumChange();
}

void TfrmSelectInOut1::RzBBtn_NextClick() {
    const int i = RzCbox_PageTNum->currentIndex();
    if (i + 1 >= pc_.pages) return;
    RzCbox_PageTNum->setCurrentIndex(i + 1);
    RzCbox_PageTNumChange();
}

void TfrmSelectInOut1::RzBmpButton11Click() {
    RzCbox_PageTNum->setCurrentIndex(0);
    RzCbox_PageTNumChange();
}

void TfrmSelectInOut1::RzBmpButton12Click() {
    RzCbox_PageTNum->setCurrentIndex(pc_.pages > 0 ? pc_.pages - 1 : 0);
    RzCbox_PageTNumChange();
}

void TfrmSelectInOut1::RzCBox_PageNumChange() {
    if (!RzCbox_PageTNum->isEnabled() || !DM) return;
    pc_.size = records::pageSizeFromText(RzCBox_PageNum->currentText());
    const int total = records::countRecords(DM->ADOConn1, kept());
    showPageInfo(total < 0 ? 0 : total);
    fetchPage(0);
}

void TfrmSelectInOut1::RzBmpButton13Click() {
    Edit_PerID->clear();
    RzComboBox6->setCurrentIndex(0);
    const QDate today = QDate::currentDate();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setTime(QTime(0, 0, 0));
    DateTimePicker3->setDate(today);
    DateTimePicker4->setTime(QTime(23, 59, 59));
    CheckBox2->setChecked(false);
    CheckBox2Click();
}

void TfrmSelectInOut1::CheckBox2Click() {
    const bool on = CheckBox2->isChecked();
    RzPanelMore->setVisible(on);
    RzPanel1->setFixedHeight(on ? 142 : 65);
    if (!on) {
        for (QComboBox* c : {RzComboBox5, RzCBox_Area, RzCBox_DevArea10, RzComboBox2}) c->setCurrentIndex(0);
        RzCBox_DevArea10Change();
        RzComboBox4->setCurrentIndex(0);
    }
    Image1_1->clear();
    Image1_2->clear();
    if (temperaturePage_) InitInOutImage();
    else QTimer::singleShot(10, this, &TfrmSelectInOut1::InitInOutImage);
}

qint64 TfrmSelectInOut1::rowKey(int row) const {
    if (row < 0 || row >= gridModel->rowCount()) return 0;
    return gridModel->item(row, 0)->data(Qt::UserRole).toLongLong();
}

void TfrmSelectInOut1::showPicture(const QString& stored, QLabel* image) {
    image->clear();
    const QString rel = records::safeSourcePath(stored);
    if (rel.isEmpty()) return;
    QImageReader reader(app::ProgramFolder() + rel, "jpeg");
    const QImage img = reader.read();
    if (!img.isNull()) image->setPixmap(QPixmap::fromImage(img));
}

void TfrmSelectInOut1::DBGridEh1CellClick(int row) {
    if (row < 0 || row >= gridModel->rowCount()) {
        previewKey_ = 0;
        previewIsStranger_ = false;
        RzBBtn_PerReg->hide();
        return;
    }
    DBGridEh1->selectRow(row);
    showPicture(gridModel->item(row, 11)->text(), Image1_2);
    showPicture(gridModel->item(row, 12)->text(), Image1_1);
    previewKey_ = rowKey(row);
    previewIsStranger_ = gridModel->item(row, 0)->data(Qt::UserRole + 1).toString() == kStranger;
    RzBBtn_PerReg->setVisible(scene_ != 1 && previewIsStranger_);
}

std::vector<records::ExportColumn> TfrmSelectInOut1::exportColumns() const {
    std::vector<records::ExportColumn> cols;
    for (int c = 1; c < gridModel->columnCount(); ++c) {
        QString field = kColumns[c].field;
        if (c == 10) field = gridModel->horizontalHeaderItem(10)->data(Qt::UserRole).toString();
        if (field.isEmpty()) field = kColumns[c].field;
        cols.push_back({field, gridModel->horizontalHeaderItem(c)->text()});
    }
    return cols;
}

void TfrmSelectInOut1::RzBmpButton4Click() {
    RzProgressStatus3->setValue(0);
    rzchckbxPer->setChecked(true);
    rzchckbxPic->setChecked(false);
    RzPanel17->move(RzPanel2->x() + (RzPanel2->width() - RzPanel17->width()) / 2,
                    RzPanel2->y() + (RzPanel2->height() - RzPanel17->height()) / 2);
    RzPanel44->hide();
    RzPanel17->show();
    RzPanel17->raise();
}

void TfrmSelectInOut1::RzBmpButton3Click() {
    RzBmpButton2Click();
    // The panel stays while the worker runs; it closes when the run ends.
    if (!run_) RzBmpButton8Click();
}

void TfrmSelectInOut1::RzBmpButton8Click() {
    if (run_) return;
    RzPanel17->hide();
}

void TfrmSelectInOut1::RzBmpButton2Click() {
    if (run_ || !DM) return;
    if (kept().empty()) {
        message("请先进行数据查询，然后再进行导出操作！");
        return;
    }
    records::ExportJob job;
    job.filter = kept();
    job.columns = exportColumns();
    job.programFolder = app::ProgramFolder();
    job.today = QDate::currentDate();
    if (rzchckbxPic->isChecked()) {
        const QString folder = chooseFolder ? chooseFolder() : QString();
        if (folder.isEmpty()) return;
        job.mode = rzchckbxPer->isChecked() ? records::ExportMode::TextAndPictures : records::ExportMode::PicturesOnly;
        job.target = folder;
        exportMessageFolder_ = folder;
    } else if (rzchckbxPer->isChecked()) {
        const QString proposed = "通行记录" + QDateTime::currentDateTime().toString("yyyyMMddHHmmss");
        const QString chosen = chooseSaveFile ? chooseSaveFile(proposed) : QString();
        if (chosen.isEmpty()) return;
        job.mode = records::ExportMode::TextOnly;
        job.target = records::csvFileName(chosen);
        exportMessageFolder_ = QFileInfo(job.target).absolutePath() + "/";
    } else {
        return;
    }
    RzPanel44->show();
    RzProgressStatus3->setValue(0);
    QApplication::setOverrideCursor(Qt::ForbiddenCursor);
    auto* run = new records::ExportRun(std::move(job), this);
    run_ = run;
    connect(run, &records::ExportRun::progress, this, &TfrmSelectInOut1::onExportProgress);
    connect(run, &records::ExportRun::done, this, &TfrmSelectInOut1::onExportDone);
    connect(run, &QThread::finished, run, &QObject::deleteLater);
    run->start();
}

void TfrmSelectInOut1::CancelExportClick() {
    if (run_) run_->cancel();
}

void TfrmSelectInOut1::onExportProgress(int percent) { RzProgressStatus3->setValue(percent); }

void TfrmSelectInOut1::onExportDone(const records::ExportResult& r) {
    lastExport_ = r;
    if (run_) {
        run_->wait();
        run_ = nullptr;
    }
    QApplication::restoreOverrideCursor();
    RzPanel17->hide();
    if (!r.ok) return;
    message("文件保存至" + exportMessageFolder_);
    if (rzchckbxPer->isChecked() && !rzchckbxPic->isChecked()) message("数据成功导出至：" + r.textFile);
}

void TfrmSelectInOut1::RzBBtn_PerRegClick() {
    if (!DM) return;
    if (previewKey_ == 0 || !previewIsStranger_ || scene_ == 1) return;
    if (!records::mayRegisterStrangers(accounts::Rights::of(DM->ADOConn1, accounts::CurrentOperator))) {
        message("您没有人员管理权限，不能注册人员！");
        return;
    }
    GroupBox4->setGeometry(width() - 420, 0, 420, height());
    GroupBox4->show();
    GroupBox4->raise();
    const QPixmap snap = Image1_1->pixmap();
    photo = snap.isNull() ? QImage() : snap.toImage();
    if (photo.isNull()) Image1->clear();
    else Image1->setPixmap(snap);
    strangerKey_ = previewKey_;
    DBGridEh1->setEnabled(false);
    RzPanel1->setEnabled(false);
    Edit_PersonId->setText(QString::number(records::proposeStrangerCode(DM->ADOConn1)));
    for (QLineEdit* e : {Edit_Name, Edit_IdNum, Edit_ID1, Edit_Phone, Edit_Ethnic, Edit_Address4, Edit_Address3,
                         Edit_Note, Edit_IssuingAuthority, Edit_Expiredate}) {
        e->clear();
        e->setPlaceholderText(texts::PageCaption("请输入"));
    }
    CheckBox1->setChecked(false);
    RzDateTimePicker1->setDateTime(QDateTime::currentDateTime());
    DTPicker_Birthday->setDate(QDate::currentDate());
    CheckBox1Click();
}

void TfrmSelectInOut1::CheckBox1Click() { RzDateTimePicker1->setEnabled(CheckBox1->isChecked()); }

void TfrmSelectInOut1::RzBitBtn21Click() {
    GroupBox4->hide();
    DBGridEh1->setEnabled(true);
    RzPanel1->setEnabled(true);
}

void TfrmSelectInOut1::RzBBtn_SaveClick() {
    if (!DM) return;
    persons::EntryCheck ec;
    ec.code = Edit_PersonId->text().trimmed();
    ec.name = Edit_Name->text().trimmed();
    ec.cardNumber = Edit_IdNum->text();
    ec.idNumber = Edit_ID1->text();
    ec.department = chosen(RzCBox_Area_1).trimmed();
    ec.position = chosen(RzComboBox3);
    ec.placeholder = "请输入";
    ec.noneText = "无";
    ec.cardRequired = icRequired_;
    ec.idRequired = idRequired_;
    switch (persons::checkEntry(ec, persons::SaveAction::Save)) {
    case persons::EntryFault::None: break;
    case persons::EntryFault::CodeEmpty: message("人员编号不能为空"); return;
    case persons::EntryFault::CodeUnsafe: message("人员编号只能由数字和字母组成"); return;
    case persons::EntryFault::NameEmpty: message("人员姓名不能为空"); return;
    case persons::EntryFault::CardEmpty: message("卡片编号不能为空"); return;
    case persons::EntryFault::IdEmpty: message("身份证号不能为空"); return;
    case persons::EntryFault::IdInvalid: message("您输入的不是有效身份证号"); return;
    case persons::EntryFault::DepartmentNone:
        message("【" + Label11->text() + "】不能为【无】,请先进行【新增】操作！");
        return;
    case persons::EntryFault::PositionNone:
        message("【" + Label13->text() + "】不能为【无】,请先进行【新增】操作！");
        return;
    }
    if (chosen(RzCBox_Power) == kNone && !ask("您本次人员注册尚未选择模板权限，是否继续操作！")) return;
    if (photo.isNull() && !ask("您本次人员注册尚未选择照片，是否继续操作！")) return;

    records::StrangerRegistration r;
    persons::PersonFields& p = r.person;
    p.code = ec.code;
    p.name = ec.name;
    p.cardNumber = Edit_IdNum->text();
    p.phone = Edit_Phone->text();
    p.department = ec.department;
    p.position = ec.position;
    p.contactAddress = Edit_Address3->text();
    p.note = Edit_Note->text();
    p.powerMode = chosen(RzCBox_Power);
    p.idNumber = Edit_ID1->text();
    p.gender = RzCBox_Gender->currentData().toString();
    p.ethnic = Edit_Ethnic->text();
    p.birthday = DTPicker_Birthday->date().toString("yyyy-MM-dd");
    p.householdAddress = Edit_Address4->text();
    p.expireDate = Edit_Expiredate->text();
    p.issuingAuthority = Edit_IssuingAuthority->text();
    p.isJudge = CheckBox1->isChecked();
    p.judgeDatetime = RzDateTimePicker1->dateTime().toString("yyyy-MM-dd HH:mm:ss");
    p.isSchool = scene_ == 3 && CheckBox_School->isChecked();
    p.passModeIndex = RzComboBox7->currentIndex();
    p.passModeText = RzComboBox7->currentData().toString();
    r.photo = photo;
    r.ioAutoId = strangerKey_;
    int row = -1;
    for (int i = 0; i < gridModel->rowCount() && row < 0; ++i)
        if (rowKey(i) == strangerKey_) row = i;
    r.personWord = personWord_;
    r.programFolder = app::ProgramFolder();
    qint64 next = 0;
    QString error;
    const records::StrangerResult result = records::registerStranger(DM->ADOConn1, r, &next, &error);
    switch (result) {
    case records::StrangerResult::Saved:
    case records::StrangerResult::PhotoFailed:
        if (row >= 0) {
            gridModel->item(row, 1)->setText(p.code);
            gridModel->item(row, 2)->setText(p.name);
            gridModel->item(row, 4)->setText(personWord_);
            gridModel->item(row, 5)->setText(p.department);
            gridModel->item(row, 6)->setText(p.position);
        }
        // The rows are stored either way; a photo that did not take its
        // place is told as a failure, with the file.
        message(result == records::StrangerResult::Saved ? QString("保存数据成功！") : "保存数据失败：\r" + error);
        RzBitBtn21Click();
        return;
    case records::StrangerResult::CodeUnsafe: message("人员编号只能由数字和字母组成"); return;
    case records::StrangerResult::CodeTaken:
        message("【" + p.code + "】人员编号已经存在，\r系统已经自动分配一个唯一编号，\r请重新点击【保存】");
        Edit_PersonId->setText(QString::number(next));
        return;
    case records::StrangerResult::Failed: message("保存数据失败：\r" + error); return;
    }
}
