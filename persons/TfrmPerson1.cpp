// Page "人员管理": controls, opening, scene texts, combos, the organisation
// tree and its editing.
#include "persons/TfrmPerson1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/helpers.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "foundation/data/TDM.h"
#include "foundation/data/basic_settings.h"
#include "foundation/ui/apply.h"
#include "foundation/ui/look.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/searchbox.h"
#include "persons/face_snapshot.h"
#include "persons/person_model.h"

namespace {

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QLineEdit* edit(const char* name, QWidget* parent, int maxLength = 0) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

QComboBox* combo(const char* name, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

QLabel* label(const char* name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// Fills a combo as the page's fills do: the items, then the first selected.
void fillCombo(QComboBox* c, const QStringList& items) {
    c->blockSignals(true);
    c->clear();
    c->addItems(items);
    c->setCurrentIndex(items.isEmpty() ? -1 : 0);
    c->blockSignals(false);
}

}  // namespace

namespace {
// The data module's connection; before the data module exists, a closed one
// (every query then fails and the page stays empty).
db::Connection& dataModuleConnection() {
    // Never destroyed: the Qt SQL registry may be gone before static destructors run.
    static db::Connection* closed = new db::Connection("TfrmPerson1-none");
    return DM ? DM->ADOConn1 : *closed;
}
}  // namespace

TfrmPerson1::TfrmPerson1(QWidget* parent) : TfrmPerson1(dataModuleConnection(), parent) {}

TfrmPerson1::TfrmPerson1(db::Connection& conn, QWidget* parent)
    : app::ModulePage("TfrmPerson1", "人员管理", parent),
      capture_(new TfrmFaceCapture(conn, persons::FaceSnapshotRoute::Person, this)),
      cameraFrameSource(capture_->cameraFrameSource),
      chosenDeviceIp(capture_->chosenDeviceIp),
      videoHandle(capture_->videoHandle),
      conn_(&conn) {
    pageQuery_ = new db::Query(conn);
    exportQuery_ = new db::Query(conn);
    choosePhotoFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            texts::PageCaption("人脸图片(支持JPG、BMP和PNG) (*.jpg *.bmp *.PNG *.png *.jpeg)"));
    };
    chooseCsvFile = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, QString(), proposed, texts::PageCaption("CSV格式文档 (*.csv)"));
    };
    chooseFolder = [this] { return QFileDialog::getExistingDirectory(this, texts::PublicText(0)); };
    buildUi();
    buildPart2Ui();
    connectHandlers();
    connectPart2Handlers();
    connectCapture();
    faceWatcher_ = new QFutureWatcher<persons::FaceCheck>(this);
    connect(faceWatcher_, &QFutureWatcher<persons::FaceCheck>::finished, this, [this] {
        applyFaceCheck(faceWatcher_->result());
    });
}

TfrmPerson1::~TfrmPerson1() {
    stopImportWorker();
    if (faceWatcher_) faceWatcher_->waitForFinished();
    delete pageQuery_;
    delete exportQuery_;
}

void TfrmPerson1::buildUi() {
    setStyleSheet("QWidget#frmPerson1 { background: white; }");
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Left: the organisation tree and its toolbar.
    RzP_1 = new QFrame(this);
    RzP_1->setObjectName("RzP_1");
    RzP_1->setFixedWidth(240);
    auto* left = new QVBoxLayout(RzP_1);
    left->setContentsMargins(4, 4, 4, 4);
    RzPanel15 = new QFrame(RzP_1);
    RzPanel15->setObjectName("RzPanel15");
    auto* treeBar = new QGridLayout(RzPanel15);
    treeBar->setContentsMargins(0, 0, 0, 0);
    RzBmpButton1 = button("RzBmpButton1", ui("新增", "Add"), RzPanel15);
    RzBmpButton9 = button("RzBmpButton9", ui("修改", "Rename"), RzPanel15);
    RzBmpButton2 = button("RzBmpButton2", ui("删除", "Delete"), RzPanel15);
    RzBmpButton10 = button("RzBmpButton10", ui("企业管理", "Enterprises"), RzPanel15);
    Edit_Address1 = edit("Edit_Address1", RzPanel15);
    RzBmpButton20 = button("RzBmpButton20", ui("搜索", "Search"), RzPanel15);
    treeBar->addWidget(RzBmpButton1, 0, 0);
    treeBar->addWidget(RzBmpButton9, 0, 1);
    treeBar->addWidget(RzBmpButton2, 0, 2);
    treeBar->addWidget(RzBmpButton10, 0, 0, 1, 3);
    treeBar->addWidget(Edit_Address1, 1, 0, 1, 2);
    treeBar->addWidget(RzBmpButton20, 1, 2);
    left->addWidget(RzPanel15);
    TreeView1 = new QTreeWidget(RzP_1);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setStyleSheet("QTreeView::item { height: 20px; } QTreeView::item:selected { background: rgb(166, 202, 240); color: black; }");
    left->addWidget(TreeView1, 1);
    outer->addWidget(RzP_1);

    // Right: toolbar, grid, paging bar.
    RzP_2 = new QFrame(this);
    RzP_2->setObjectName("RzP_2");
    auto* right = new QVBoxLayout(RzP_2);
    right->setContentsMargins(4, 4, 4, 4);
    RzPanel2 = new QFrame(RzP_2);
    RzPanel2->setObjectName("RzPanel2");
    auto* bar = new QGridLayout(RzPanel2);
    bar->setContentsMargins(0, 0, 0, 0);
    Edit_SelectStr = edit("Edit_SelectStr", RzPanel2);
    Edit_SelectID = edit("Edit_SelectID", RzPanel2);
    Edit_SelectAddress2 = combo("Edit_SelectAddress2", RzPanel2);
    Edit_SelectPass = combo("Edit_SelectPass", RzPanel2);
    RzCBox_Phone = combo("RzCBox_Phone", RzPanel2);
    RzBitBtn2 = button("RzBitBtn2", "查 询", RzPanel2);
    RzBitBtn4 = button("RzBitBtn4", "重 置", RzPanel2);
    RzBitBtn1 = button("RzBitBtn1", ui("新增", "Add"), RzPanel2);
    RzBBtn_Edit = button("RzBBtn_Edit", ui("编辑", "Edit"), RzPanel2);
    RzBBtn_Del = button("RzBBtn_Del", ui("删除", "Delete"), RzPanel2);
    RzBitBtn3 = button("RzBitBtn3", ui("分组", "Group"), RzPanel2);
    RzBmpButton4 = button("RzBmpButton4", ui("导出", "Export"), RzPanel2);
    int col = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_SelectStr, Edit_SelectID, Edit_SelectAddress2, Edit_SelectPass,
                                                      RzCBox_Phone, RzBitBtn2, RzBitBtn4})
        bar->addWidget(w, 0, col++);
    col = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{RzBitBtn1, RzBBtn_Edit, RzBBtn_Del, RzBitBtn3, RzBmpButton4})
        bar->addWidget(w, 1, col++);
    right->addWidget(RzPanel2);

    DBGridEh1 = new QTableView(RzP_2);
    DBGridEh1->setObjectName("DBGridEh1");
    model = new persons::PersonModel(this);
    model->setProgramFolder(app::ProgramFolder());
    DBGridEh1->setModel(model);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->setVisible(false);
    DBGridEh1->verticalHeader()->setDefaultSectionSize(40);
    DBGridEh1->horizontalHeader()->setFixedHeight(45);
    DBGridEh1->setIconSize(QSize(38, 38));
    DBGridEh1->setStyleSheet("QTableView::item:selected { background: rgb(240, 240, 255); color: black; }");
    const auto& cols = persons::PersonModel::columns();
    for (size_t i = 0; i < cols.size(); ++i) {
        DBGridEh1->setColumnWidth(int(i), cols[i].width);
        DBGridEh1->setColumnHidden(int(i), !cols[i].visible);
    }
    right->addWidget(DBGridEh1, 1);

    RzPanel3 = new QFrame(RzP_2);
    RzPanel3->setObjectName("RzPanel3");
    auto* pager = new QHBoxLayout(RzPanel3);
    pager->setContentsMargins(0, 0, 0, 0);
    CheckBox14 = new QCheckBox(ui("选择本页", "This page"), RzPanel3);
    CheckBox14->setObjectName("CheckBox14");
    CheckBox2 = new QCheckBox(ui("全选", "All"), RzPanel3);
    CheckBox2->setObjectName("CheckBox2");
    Label_PageTNum = label("Label_PageTNum", "共0页", RzPanel3);
    Label_RecordT = label("Label_RecordT", "共0条", RzPanel3);
    RzBmpButton11 = button("RzBmpButton11", "|<", RzPanel3);
    RzBBtn_UP = button("RzBBtn_UP", "<", RzPanel3);
    RzCbox_PageTNum = combo("RzCbox_PageTNum", RzPanel3);
    RzBBtn_Next = button("RzBBtn_Next", ">", RzPanel3);
    RzBmpButton12 = button("RzBmpButton12", ">|", RzPanel3);
    RzCBox_PageNum = combo("RzCBox_PageNum", RzPanel3);
    fillCombo(RzCBox_PageNum, {"10条/页", "15条/页", "25条/页", "50条/页"});
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox14, CheckBox2, Label_RecordT, Label_PageTNum})
        pager->addWidget(w);
    pager->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{RzBmpButton11, RzBBtn_UP, RzCbox_PageTNum, RzBBtn_Next,
                                                      RzBmpButton12, RzCBox_PageNum})
        pager->addWidget(w);
    right->addWidget(RzPanel3);
    outer->addWidget(RzP_2, 1);

    // Photo pop-up of the grid.
    RzPanel6 = new QFrame(this);
    RzPanel6->setObjectName("RzPanel6");
    RzPanel6->setFrameShape(QFrame::Box);
    RzPanel6->setStyleSheet("QFrame#RzPanel6 { background: white; }");
    RzPanel6->setGeometry(180, 100, 200, 240);
    auto* pv = new QVBoxLayout(RzPanel6);
    Image3 = label("Image3", QString(), RzPanel6);
    Image3->setAlignment(Qt::AlignCenter);
    pv->addWidget(Image3);
    RzPanel6->hide();

    // Entry panel.
    GroupBox4 = new QGroupBox(this);
    GroupBox4->setObjectName("GroupBox4");
    GroupBox4->setStyleSheet("QGroupBox#GroupBox4 { background: white; border: 1px solid #c0c0c0; }");
    auto* gv = new QVBoxLayout(GroupBox4);
    Label17 = label("Label17", QString(), GroupBox4);
    Label17->setFont(app::yaheiFont(16, true));
    gv->addWidget(Label17);
    entryScroll = new QScrollArea(GroupBox4);
    entryScroll->setWidgetResizable(true);
    // The fields on the left, the photo with its buttons on the right at the
    // top: below the fields they stood out of sight.
    auto* form = new QWidget(entryScroll);
    auto* columns = new QHBoxLayout(form);
    auto* fl = new QFormLayout;
    auto* photoColumn = new QVBoxLayout;
    columns->addLayout(fl, 1);
    columns->addLayout(photoColumn);
    Edit_Per_AutoId = edit("Edit_Per_AutoId", form);
    Edit_Per_AutoId->hide();
    Edit_PersonId = edit("Edit_PersonId", form, 50);
    Edit_PersonId->setToolTip(QString::fromUtf8("人员编号为正整数，可双击【人员编号】自动获取ID"));
    Label1 = label("Label1", QString::fromUtf8("编号："), form);
    Label1->setToolTip(QString::fromUtf8("双击可获取人员编号"));
    Label1->installEventFilter(this);
    fl->addRow(Label1, Edit_PersonId);
    Edit_Name = edit("Edit_Name", form, 20);
    fl->addRow(label("Label2", QString::fromUtf8("姓名："), form), Edit_Name);
    RzCBox_Gender = combo("RzCBox_Gender", form);
    texts::addStoredWords(RzCBox_Gender, app::GenderWords());
    fl->addRow(label("Label3", QString::fromUtf8("性别："), form), RzCBox_Gender);
    Edit_IdNum = edit("Edit_IdNum", form, 10);
    Label46 = label("Label46", "*", form);
    Label46->setStyleSheet("color: red;");
    auto* cardRow = new QHBoxLayout;
    cardRow->addWidget(Label46);
    cardRow->addWidget(Edit_IdNum);
    fl->addRow(label("Label4", QString::fromUtf8("IC卡："), form), cardRow);
    Edit_ID = edit("Edit_ID", form, 18);
    Label47 = label("Label47", "*", form);
    Label47->setStyleSheet("color: red;");
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(Label47);
    idRow->addWidget(Edit_ID);
    fl->addRow(label("Label5", QString::fromUtf8("身份证号："), form), idRow);
    Label10 = label("Label10", QString::fromUtf8("组织机构："), form);
    RzCBox_Area = combo("RzCBox_Area", form);
    fl->addRow(Label10, RzCBox_Area);
    Label11 = label("Label11", QString(), form);
    RzComboBox2 = combo("RzComboBox2", form);
    fl->addRow(Label11, RzComboBox2);
    RzCBox_Power = combo("RzCBox_Power", form);
    fl->addRow(label("Label6", QString::fromUtf8("权限模板："), form), RzCBox_Power);
    Edit_PowerMode = edit("Edit_PowerMode", form);
    Edit_PowerMode->hide();
    RzComboBox1 = combo("RzComboBox1", form);
    texts::addStoredWords(RzComboBox1, persons::passModeWords());
    RzComboBox1->setCurrentIndex(2);
    fl->addRow(label("Label7", QString::fromUtf8("通行模式："), form), RzComboBox1);
    CheckBox1 = new QCheckBox(QString::fromUtf8("启用"), form);
    CheckBox1->setObjectName("CheckBox1");
    RzPanel23 = new QFrame(form);
    RzPanel23->setObjectName("RzPanel23");
    auto* validity = new QHBoxLayout(RzPanel23);
    validity->setContentsMargins(0, 0, 0, 0);
    DateTimePicker2 = new QDateTimeEdit(QDateTime::currentDateTime(), RzPanel23);
    DateTimePicker2->setObjectName("DateTimePicker2");
    DateTimePicker2->setDisplayFormat("yyyy-MM-dd");
    validity->addWidget(DateTimePicker2);
    auto* validityRow = new QHBoxLayout;
    validityRow->addWidget(CheckBox1);
    validityRow->addWidget(RzPanel23, 1);
    fl->addRow(label("Label8", QString::fromUtf8("有效期："), form), validityRow);
    DTPicker_Birthday = new QDateTimeEdit(QDateTime::currentDateTime(), form);
    DTPicker_Birthday->setObjectName("DTPicker_Birthday");
    DTPicker_Birthday->setDisplayFormat("yyyy-MM-dd");
    // A birthday is stored only once it was set (by hand, from a card or
    // from the stored row); the picker's own "today" is no birthday.
    connect(DTPicker_Birthday, &QDateTimeEdit::dateChanged, this, [this] { birthdaySet_ = true; });
    fl->addRow(label("Label9", QString::fromUtf8("出生日期："), form), DTPicker_Birthday);
    Edit_Phone = edit("Edit_Phone", form, 11);
    fl->addRow(label("Label13", QString::fromUtf8("电话号码："), form), Edit_Phone);
    Edit_Ethnic = edit("Edit_Ethnic", form, 12);
    fl->addRow(label("Label14", QString::fromUtf8("民族："), form), Edit_Ethnic);
    Edit_Address4 = edit("Edit_Address4", form);
    fl->addRow(label("Label15", QString::fromUtf8("户籍地址："), form), Edit_Address4);
    Edit_Address3 = edit("Edit_Address3", form);
    fl->addRow(label("Label16", QString::fromUtf8("联系地址："), form), Edit_Address3);
    Edit_IssuingAuthority = edit("Edit_IssuingAuthority", form);
    fl->addRow(label("Label18", QString::fromUtf8("签发机关："), form), Edit_IssuingAuthority);
    Edit_Expiredate = edit("Edit_Expiredate", form);
    fl->addRow(label("Label21", QString::fromUtf8("有效期限："), form), Edit_Expiredate);
    Edit_Note = edit("Edit_Note", form);
    fl->addRow(label("Label22", QString::fromUtf8("备注："), form), Edit_Note);
    CheckBox_School = new QCheckBox(QString::fromUtf8("是否住校"), form);
    CheckBox_School->setObjectName("CheckBox_School");
    fl->addRow(QString(), CheckBox_School);
    Image1 = label("Image1", QString(), form);
    Image1->setFixedSize(150, 180);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet("QLabel#Image1 { border: 1px dashed #c0c0c0; }");
    Image1_1 = label("Image1_1", QString(), form);
    Image1_1->setFixedSize(100, 120);
    auto* photos = new QHBoxLayout;
    photos->addWidget(Image1);
    photos->addWidget(Image1_1);
    photoColumn->addWidget(label("Label24", QString::fromUtf8("人脸照片"), form));
    photoColumn->addLayout(photos);
    Label_FaceCheck = label("Label_FaceCheck", QString(), form);
    Label_FaceCheck->setWordWrap(true);
    photoColumn->addWidget(Label_FaceCheck);
    RzBmpButton5 = button("RzBmpButton5", QString::fromUtf8("拍  照"), form);
    RzBmpButton6 = button("RzBmpButton6", QString::fromUtf8("本地上传"), form);
    RzBmpButton7 = button("RzBmpButton7", QString::fromUtf8("设备采集"), form);
    auto* photoButtons = new QHBoxLayout;
    photoButtons->addWidget(RzBmpButton5);
    photoButtons->addWidget(RzBmpButton6);
    photoButtons->addWidget(RzBmpButton7);
    photoColumn->addLayout(photoButtons);
    photoColumn->addStretch(1);
    Edit_FileName = edit("Edit_FileName", form);
    Edit_FileName->hide();
    Edit_FileName->setText("0");
    Edit_Pic = edit("Edit_Pic", form);
    Edit_Pic->hide();
    entryScroll->setWidget(form);
    gv->addWidget(entryScroll, 1);
    auto* saveRow = new QHBoxLayout;
    RzBBtn_AllSave = button("RzBBtn_AllSave", QString::fromUtf8("继续新增"), GroupBox4);
    RzBBtn_Save = button("RzBBtn_Save", QString::fromUtf8("保 存"), GroupBox4);
    RzBBtn_EditSave = button("RzBBtn_EditSave", QString::fromUtf8("保 存"), GroupBox4);
    RzBitBtn21 = button("RzBitBtn21", QString::fromUtf8("取 消"), GroupBox4);
    saveRow->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{RzBBtn_AllSave, RzBBtn_Save, RzBBtn_EditSave, RzBitBtn21})
        saveRow->addWidget(w);
    saveRow->addStretch(1);
    gv->addLayout(saveRow);
    GroupBox4->hide();

    // Export panel.
    RzPanel41 = new QFrame(this);
    RzPanel41->setObjectName("RzPanel41");
    RzPanel41->setFrameShape(QFrame::Box);
    RzPanel41->setStyleSheet("QFrame#RzPanel41 { background: white; }");
    auto* ev = new QVBoxLayout(RzPanel41);
    rzchckbxPer = new QCheckBox(QString::fromUtf8("人员信息"), RzPanel41);
    rzchckbxPer->setObjectName("rzchckbxPer");
    rzchckbxPic = new QCheckBox(QString::fromUtf8("人员图片"), RzPanel41);
    rzchckbxPic->setObjectName("rzchckbxPic");
    RzBitBtn6 = button("RzBitBtn6", QString::fromUtf8("确 定"), RzPanel41);
    RzBitBtn7 = button("RzBitBtn7", QString::fromUtf8("取 消"), RzPanel41);
    ev->addWidget(rzchckbxPer);
    ev->addWidget(rzchckbxPic);
    RzProgressStatus3 = new QProgressBar(RzPanel41);
    RzProgressStatus3->setObjectName("RzProgressStatus3");
    RzProgressStatus3->setRange(0, 100);
    RzProgressStatus3->hide();
    ev->addWidget(RzProgressStatus3);
    auto* eb = new QHBoxLayout;
    eb->addWidget(RzBitBtn6);
    eb->addWidget(RzBitBtn7);
    ev->addLayout(eb);
    RzPanel41->resize(300, 150);
    RzPanel41->hide();

    // Batch grouping panel.
    RzPanel34 = new QFrame(this);
    RzPanel34->setObjectName("RzPanel34");
    RzPanel34->setFrameShape(QFrame::Box);
    RzPanel34->setStyleSheet("QFrame#RzPanel34 { background: white; }");
    auto* bl = new QFormLayout(RzPanel34);
    Label19 = label("Label19", QString(), RzPanel34);
    RzComboBox3 = combo("RzComboBox3", RzPanel34);
    RzComboBox4 = combo("RzComboBox4", RzPanel34);
    bl->addRow(Label19, RzComboBox3);
    bl->addRow(label("Label20", QString(), RzPanel34), RzComboBox4);
    Button11 = button("Button11", QString::fromUtf8("确 定"), RzPanel34);
    Button12 = button("Button12", QString::fromUtf8("取 消"), RzPanel34);
    auto* bb = new QHBoxLayout;
    bb->addWidget(Button11);
    bb->addWidget(Button12);
    bl->addRow(bb);
    RzPanel34->resize(360, 160);
    RzPanel34->hide();

    Edit3 = edit("Edit3", this);
    Edit3->hide();
    Timer_InitForm = new QTimer(this);
    Timer_InitForm->setSingleShot(true);
    Timer_InitForm->setInterval(100);
}

void TfrmPerson1::connectHandlers() {
    connect(Timer_InitForm, &QTimer::timeout, this, &TfrmPerson1::Timer_InitFormTimer);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const int n = nodeIndex(item);
        if (n < 0 || n == tree_.root || n == tree_.ungrouped || texts::CurrentScene == 2) return;
        Edit3->setText(item->text(0));
        renaming_ = true;
        TreeView1->editItem(item, 0);
    });
    connect(TreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (!renaming_) return;
        renaming_ = false;
        TreeView1Edited(item, Edit3->text(), item->text(0));
    });
    connect(RzBmpButton1, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton1Click);
    connect(RzBmpButton9, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton9Click);
    connect(RzBmpButton2, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton2Click);
    connect(RzBmpButton20, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton20Click);
    connect(RzBmpButton10, &QPushButton::clicked, this, &TfrmPerson1::enterprisePageRequested);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TfrmPerson1::RzBitBtn2Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TfrmPerson1::RzBitBtn4Click);
    connect(RzCbox_PageTNum, &QComboBox::activated, this, [this] { RzCbox_PageTNumChange(); });
    connect(RzBBtn_UP, &QPushButton::clicked, this, &TfrmPerson1::RzBBtn_UPClick);
    connect(RzBBtn_Next, &QPushButton::clicked, this, &TfrmPerson1::RzBBtn_NextClick);
    connect(RzBmpButton11, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton11Click);
    connect(RzBmpButton12, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton12Click);
    connect(RzCBox_PageNum, &QComboBox::activated, this, [this] { RzCBox_PageNumChange(); });
    connect(CheckBox2, &QCheckBox::clicked, this, &TfrmPerson1::CheckBox2Click);
    connect(CheckBox14, &QCheckBox::clicked, this, &TfrmPerson1::CheckBox14Click);
    connect(DBGridEh1, &QTableView::clicked, this,
            [this](const QModelIndex& i) { DBGridEh1CellClick(i.row(), i.column()); });
    connect(RzBitBtn3, &QPushButton::clicked, this, &TfrmPerson1::RzBitBtn3Click);
    connect(Button11, &QPushButton::clicked, this, &TfrmPerson1::Button11Click);
    connect(Button12, &QPushButton::clicked, this, &TfrmPerson1::Button12Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TfrmPerson1::RzBitBtn1Click);
    connect(RzBBtn_Edit, &QPushButton::clicked, this, &TfrmPerson1::RzBBtn_EditClick);
    connect(RzBBtn_Del, &QPushButton::clicked, this, &TfrmPerson1::RzBBtn_DelClick);
    connect(RzBmpButton6, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton6Click);
    connect(RzBBtn_AllSave, &QPushButton::clicked, this, &TfrmPerson1::RzBBtn_AllSaveClick);
    connect(RzBBtn_Save, &QPushButton::clicked, this, &TfrmPerson1::RzBBtn_SaveClick);
    connect(RzBBtn_EditSave, &QPushButton::clicked, this, &TfrmPerson1::RzBBtn_EditSaveClick);
    connect(RzBitBtn21, &QPushButton::clicked, this, &TfrmPerson1::RzBitBtn21Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &TfrmPerson1::CheckBox1Click);
    connect(Edit_ID, &QLineEdit::textEdited, this, &TfrmPerson1::Edit_IDChange);
    connect(Edit_Phone, &QLineEdit::textEdited, this, &TfrmPerson1::Edit_PhoneChange);
    connect(RzBmpButton4, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton4Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &TfrmPerson1::RzBitBtn6Click);
    connect(RzBitBtn7, &QPushButton::clicked, this, &TfrmPerson1::RzBitBtn7Click);
    // Placeholders of the search bar and of the entry fields.
    for (QLineEdit* e : {Edit_SelectStr, Edit_SelectID, Edit_Address1, Edit_Name, Edit_IdNum, Edit_ID, Edit_Phone,
                         Edit_Ethnic, Edit_Address4, Edit_IssuingAuthority, Edit_Expiredate, Edit_Address3, Edit_Note})
        e->installEventFilter(this);
}

// ---- texts -------------------------------------------------------------------

QString TfrmPerson1::text(int n) const { return texts::PersonText(n); }
QString TfrmPerson1::pageText(int n) const { return n >= 0 && n < int(pageTexts_.size()) ? pageTexts_[size_t(n)] : QString(); }

void TfrmPerson1::setBirthday(const std::optional<QDate>& date) {
    const QSignalBlocker block(DTPicker_Birthday);
    DTPicker_Birthday->setDate(date ? *date : QDate::currentDate());
    birthdaySet_ = date.has_value();
}

QString TfrmPerson1::ui(const char* zh, const char* en) const {
    if (texts::CurrentLanguage == 2) return QString::fromUtf8(en);
    if (texts::CurrentLanguage == 1) return texts::ToTraditionalChinese(QString::fromUtf8(zh));
    return QString::fromUtf8(zh);
}

void TfrmPerson1::message(const QString& t) const { app::ShowMessageBoxEx(t, texts::CurrentLanguage); }
void TfrmPerson1::messageKey(int key) const { app::ShowMessageBox(key, texts::CurrentLanguage); }
bool TfrmPerson1::ask(const QString& t) const {
    app::ShowMessageBoxEx_Choose(t, texts::CurrentLanguage);
    return app::MessageBoxAnswer == 1;
}

QString TfrmPerson1::rootText() const { return pageText(5); }
QString TfrmPerson1::ungroupedText() const { return texts::PublicText(15); }
QString TfrmPerson1::noneText() const { return texts::PublicText(14); }

// ---- opening --------------------------------------------------------------------

void TfrmPerson1::showEvent(QShowEvent* e) {
    app::ModulePage::showEvent(e);
    if (!initialised_) Timer_InitForm->start();
}

void TfrmPerson1::Timer_InitFormTimer() {
    if (initialised_) return;
    initialised_ = true;
    texts::LoadPersonTexts(texts::CurrentScene);
    pageTexts_ = texts::WindowTexts;
    texts::applyLabels(this, texts::WindowTable.Labels, texts::isLabel);
    texts::applyButtons(this, texts::WindowTable.Buttons, texts::isButton);
    texts::applyComboBoxes(this, texts::WindowTable.ComboBoxes);
    if (RzCBox_PageNum->count() == 0) fillCombo(RzCBox_PageNum, {"10条/页", "15条/页", "25条/页", "50条/页"});
    // The boxes of our own choices are as wide as their longest one (the
    // items come after the first layout); the position box holds stored
    // names and keeps a fixed room.
    for (QComboBox* b : {Edit_SelectPass, RzCBox_Phone, RzCBox_PageNum})
        b->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Edit_SelectAddress2->setMinimumContentsLength(10);
    Edit_SelectAddress2->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Grid titles: the person-page texts and the scene's two words.
    for (const auto& g : texts::GridTable)
        if (g.GridName == "DBGridEh1")
            for (const auto& c : g.Columns)
                if (!c.Title.isEmpty()) model->setTitle(persons::PersonModel::columnOf(c.FieldName), c.Title);
    model->setTitle(persons::PersonModel::columnOf("Per_Address1"), pageText(0));
    model->setTitle(persons::PersonModel::columnOf("Per_Address2"), pageText(1));
    // Columns and controls that the person table leaves: the page caption table.
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (texts::hasPageCaption(title)) model->setTitle(c, texts::PageCaption(title));
    }
    texts::applyPageCaptions(this);
    persons::ensureDefaultPosition(conn(), texts::CurrentScene, pageText(14));
    const std::string ini = app::settingsPath().toStdString();
    cardRequired_ = ini::readString(ini, "Person", "ICNum", "") == "1";
    idRequired_ = ini::readString(ini, "Person", "PerID", "") == "1";
    ShowScene();
    RzCBox_PowerShow();
    RzComboBox2Show();
    setBirthday(std::nullopt);
    Label46->setVisible(cardRequired_);
    Label47->setVisible(idRequired_);
    // The page opens on the first page of every person (not an empty list
    // waiting for a tree click); marks stay as stored.
    filter_ = persons::PersonFilter{};
    model->clear();
    DBGridEh1->setEnabled(false);
    CheckBox14->setEnabled(false);
    CountQY_1_ShowData(0);
    firstPageAfterCount();
}

void TfrmPerson1::PersonInitPerID_IC(bool idRequired, bool cardRequired) {
    idRequired_ = idRequired;
    cardRequired_ = cardRequired;
    Label47->setVisible(idRequired);
    Label46->setVisible(cardRequired);
}

void TfrmPerson1::refresh(app::PageRefresh what) {
    if (!initialised_) return;
    switch (what) {
    case app::PageRefresh::PowerTemplates: RzCBox_PowerShow(); break;
    case app::PageRefresh::Enterprises:
        if (texts::CurrentScene == 2) CoountDevArea1_2();
        break;
    case app::PageRefresh::RequiredIds: {
        const std::string ini = app::settingsPath().toStdString();
        PersonInitPerID_IC(ini::readString(ini, "Person", "PerID", "") == "1",
                           ini::readString(ini, "Person", "ICNum", "") == "1");
        break;
    }
    case app::PageRefresh::Layout: frmPersonMaxMin(); break;
    case app::PageRefresh::Organisation:
        if (texts::CurrentScene == 2) CoountDevArea1_2();
        else CoountDevArea1();
        break;
    default: break;
    }
}

void TfrmPerson1::resizeEvent(QResizeEvent* e) {
    app::ModulePage::resizeEvent(e);
    frmPersonMaxMin();
}

void TfrmPerson1::frmPersonMaxMin() {
    // The code to pass-mode columns: their own widths up to a 1100-pixel
    // grid, beyond it each takes a seventh of the extra width.
    static const int widths[] = {125, 130, 150, 130, 130, 130, 120};
    const int w = DBGridEh1->width();
    const int extra = w > 1100 ? (w - 1040) / 7 : 0;
    for (int i = 0; i < 7; ++i) DBGridEh1->setColumnWidth(3 + i, widths[i] + extra);
    if (GroupBox4->isVisibleTo(this)) GroupBox4->setGeometry(width() - GroupBox4->width(), 0, GroupBox4->width(), height());
}

void TfrmPerson1::ShowScene() {
    CheckBox_School->hide();
    const QString org = pageText(0), pos = pageText(1);
    Label10->setText(org + QString::fromUtf8("："));
    Label19->setText(org + QString::fromUtf8("："));
    Label11->setText(pos + QString::fromUtf8("："));
    uikit::showPlaceholder(Edit_SelectStr, pageText(2));
    uikit::showPlaceholder(Edit_SelectID, pageText(3));
    uikit::showPlaceholder(Edit_Address1, org);
    const bool office = texts::CurrentScene == 2;
    RzBmpButton10->setVisible(office);
    RzBmpButton1->setVisible(!office);
    RzBmpButton9->setVisible(!office);
    RzBmpButton2->setVisible(!office);
    if (office) CoountDevArea1_2();
    else CoountDevArea1();
    if (TreeView1->topLevelItemCount() > 0) TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
}

void TfrmPerson1::RzComboBox2Show() {
    RzPanel34->hide();
    QStringList positions;
    persons::loadPositions(conn(), &positions);  // an error keeps what was read
    fillCombo(RzComboBox2, positions + QStringList{noneText()});
    fillCombo(RzComboBox4, positions + QStringList{noneText()});
    fillCombo(Edit_SelectAddress2, QStringList{pageText(13)} + positions);
}

void TfrmPerson1::RzCBox_PowerShow() {
    QStringList names;
    persons::loadTemplates(conn(), &names);
    fillCombo(RzCBox_Power, names + QStringList{noneText()});
}

// ---- trees ------------------------------------------------------------------------

void TfrmPerson1::fillTree(const persons::OrgTree& t) {
    tree_ = t;
    TreeView1->blockSignals(true);
    TreeView1->clear();
    treeItems_.assign(t.nodes.size(), nullptr);
    for (size_t i = 0; i < t.nodes.size(); ++i) {
        const persons::OrgNode& n = t.nodes[i];
        QTreeWidgetItem* item = n.parent < 0 ? new QTreeWidgetItem(TreeView1)
                                             : new QTreeWidgetItem(treeItems_[size_t(n.parent)]);
        item->setText(0, n.text);
        item->setData(0, Qt::UserRole, int(i));
        if (texts::CurrentScene != 2 && n.entry >= 0) item->setFlags(item->flags() | Qt::ItemIsEditable);
        treeItems_[i] = item;
    }
    TreeView1->expandAll();
    TreeView1->blockSignals(false);
    fillDepartmentCombos();
}

void TfrmPerson1::fillDepartmentCombos() {
    const QStringList items = persons::departmentComboItems(tree_, noneText(), ungroupedText());
    fillCombo(RzCBox_Area, items);
    fillCombo(RzComboBox3, items);
}

void TfrmPerson1::CoountDevArea1() {
    std::vector<persons::TOSInfo> rows;
    persons::loadDepartments(conn(), &rows);
    fillTree(persons::buildDepartmentTree(rows, rootText(), ungroupedText()));
}

void TfrmPerson1::CoountDevArea1_2() {
    persons::OrgTree t;
    persons::buildEnterpriseTree(conn(), rootText(), ungroupedText(), &t);
    fillTree(t);
}

QTreeWidgetItem* TfrmPerson1::selectedNode() const { return TreeView1->currentItem(); }

int TfrmPerson1::nodeIndex(QTreeWidgetItem* item) const {
    if (!item) return -1;
    bool ok = false;
    const int n = item->data(0, Qt::UserRole).toInt(&ok);
    return ok && n >= 0 && n < int(tree_.nodes.size()) ? n : -1;
}

// ---- tree editing --------------------------------------------------------------------

void TfrmPerson1::RzBmpButton1Click() {
    RzPanel6->hide();
    const int n = nodeIndex(selectedNode());
    if (n < 0) return message(text(15));
    if (n == tree_.ungrouped) return message(text(12));
    const int entry = tree_.nodes[size_t(n)].entry;
    const QString parent = entry >= 0 ? tree_.entries[size_t(entry)].Name : QString();
    QString name;
    switch (persons::addDepartment(conn(), texts::CurrentScene, parent, text(14), &name)) {
    case persons::OrgResult::Done: break;
    case persons::OrgResult::TooDeep: return message(text(13));
    default: return messageKey(23);
    }
    CoountDevArea1();
    emit organisationChanged();
    for (size_t i = 0; i < tree_.nodes.size(); ++i)
        if (tree_.nodes[i].text == name) {
            TreeView1->setCurrentItem(treeItems_[i]);
            Edit3->setText(name);
            renaming_ = true;
            TreeView1->editItem(treeItems_[i], 0);
            break;
        }
}

void TfrmPerson1::RzBmpButton9Click() {
    RzPanel6->hide();
    QTreeWidgetItem* item = selectedNode();
    const int n = nodeIndex(item);
    if (n < 0) return messageKey(24);
    if (n == tree_.root || n == tree_.ungrouped) return message(text(11));
    Edit3->setText(item->text(0));
    renaming_ = true;
    TreeView1->editItem(item, 0);
}

void TfrmPerson1::TreeView1Edited(QTreeWidgetItem* item, const QString& oldText, const QString& newText) {
    auto restore = [this, item, oldText] {
        TreeView1->blockSignals(true);
        if (item) item->setText(0, oldText);
        TreeView1->blockSignals(false);
    };
    switch (persons::renameDepartment(conn(), oldText, newText, {rootText(), ungroupedText()})) {
    case persons::OrgResult::Done: break;
    case persons::OrgResult::Reserved: restore(); return message(text(11));
    case persons::OrgResult::NameExists: restore(); return messageKey(22);
    case persons::OrgResult::EmptyName: restore(); return;
    default: restore(); return messageKey(23);
    }
    const QString selected = newText;
    CoountDevArea1();
    int renamed = -1;
    for (size_t i = 0; i < tree_.nodes.size(); ++i)
        if (tree_.nodes[i].text == selected) {
            TreeView1->setCurrentItem(treeItems_[i]);
            renamed = int(i);
        }
    for (int i = 0; i < RzCBox_Area->count(); ++i)
        if (RzCBox_Area->itemText(i).contains(selected)) {
            RzCBox_Area->setCurrentIndex(i);
            break;
        }
    if (model->rowCount() > 0) {
        // The old filter binds the old names: the list is the renamed node's now.
        if (renamed >= 0) filter_ = persons::departmentFilter(tree_.subtreeTexts(renamed));
        firstPageAfterCount();
    }
    emit organisationChanged();
}

void TfrmPerson1::RzBmpButton2Click() {
    RzPanel6->hide();
    const int n = nodeIndex(selectedNode());
    if (n < 0) return message(text(16));
    if (n == tree_.root || n == tree_.ungrouped) return message(text(17));
    if (!ask(text(18))) {
        CoountDevArea1();
        return;
    }
    const int entry = tree_.nodes[size_t(n)].entry;
    const QStringList names = persons::CollectChildDepartments(tree_.entries, tree_.entries[size_t(entry)].OS_AutoId);
    switch (persons::deleteDepartments(conn(), names)) {
    case persons::OrgResult::Done: break;
    case persons::OrgResult::HasPersons: return message(ui("已经关联人员，不能进行删除操作。", "Persons belong to it: it cannot be deleted."));
    default: return messageKey(23);
    }
    emit organisationChanged();
    CoountDevArea1();
}

void TfrmPerson1::RzBmpButton20Click() {
    const QString typed = uikit::placeholderBoxText(Edit_Address1, pageText(0));
    if (typed.isEmpty()) return;
    for (size_t i = 0; i < tree_.nodes.size(); ++i)
        if (tree_.nodes[i].text.contains(typed)) {
            TreeView1->setCurrentItem(treeItems_[i]);
            return;
        }
}
