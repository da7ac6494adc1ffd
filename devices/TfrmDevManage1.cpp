// Page "设备管理".
#include "devices/TfrmDevManage1.h"
#include "devices/TfrmDevManage1_groups.h"

#include <QAbstractButton>

#include <utility>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "base/log.h"
#include "db/connection.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/device_table.h"
#include "devices/terminal_table.h"
#include "devices/upkeep.h"
#include "foundation/data/TDM.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/apply.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/searchbox.h"
#include "visitors/visitor_settings.h"

namespace {

constexpr const char* kNoArea = "无";
constexpr int kAreaIdRole = Qt::UserRole;
constexpr int kAreaLevelRole = Qt::UserRole + 1;
constexpr int kAutoIdRole = Qt::UserRole;

// Grid columns: field name and title.
struct Column {
    const char* field;
    const char* title;
    const char* en;  // the title in English
};
constexpr Column kColumns[] = {
    {"Dev_Check", "", ""},
    {"RecNo", "序号", "No."},
    {"Dev_State", "设备状态", "Device state"},
    {"Dev_Area", "设备区域", "Device area"},
    {"Dev_IP", "设备IP", "Device IP"},
    {"Dev_Name", "设备名称", "Device name"},
    {"Dev_Type", "设备类型", "Device type"},
    {"Dev_SN", "设备SN", "Device SN"},
    {"Dev_Version", "设备版本", "Device version"},
    {"Dev_InOut", "进出方向", "Direction"},
    {"Dev_dns2", "回调设置", "Callback"},
    {"Dev_Mac", "MAC地址", "MAC address"},
    {"Dev_port", "通讯端口", "Port"},
    {"Dev_Password", "通讯密码", "Password"},
    {"Dev_personCount", "人员总数", "Persons"},
    {"Dev_faceCount", "人脸总数", "Faces"},
};
// The page's own captions that the text tables leave out.
struct Caption {
    const char* name;
    const char* zh;
    const char* en;
};
constexpr Caption kCaptions[] = {
    {"RzBmpButton3", "添加", "Add"},          {"RzBitBtn2", "编辑", "Edit"},
    {"RzBitBtn3", "删除", "Delete"},          {"RzBmpButton6", "参数设置", "Parameters"},
    {"RzBmpButton7", "改", "Rename"},         {"RzBmpButton20", "查找", "Find"},
    {"RzBitBtn20", "设备搜索", "Device search"}, {"CheckBox1", "全选", "Select all"},
};
constexpr int kPasswordColumn = 13;

int language() { return texts::CurrentLanguage; }

// A text in the current language: Traditional converted, English given.
QString say(const QString& zh, const QString& en) {
    if (language() == 2) return en;
    return language() == 1 ? texts::ToTraditionalChinese(zh) : zh;
}

QString deviceText(int n, const char* fallback) {
    const QString t = texts::DeviceText(n);
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

void message(const QString& text) { app::ShowMessageBoxEx(text, language()); }

QTreeWidgetItem* findArea(QTreeWidget* tree, int autoId) {
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if ((*it)->data(0, kAreaIdRole).toInt() == autoId) return *it;
    return nullptr;
}

}  // namespace

TfrmDevManage1::TfrmDevManage1(QWidget* parent) : app::ModulePage("TfrmDevManage1", "设备管理", parent) {
    buildControls();
    Timer_Show = new QTimer(this);
    Timer_Show->setObjectName("Timer_Show");
    Timer_Show->setSingleShot(true);
    Timer_Show->setInterval(10);
    connect(Timer_Show, &QTimer::timeout, this, &TfrmDevManage1::Timer_ShowTimer);
    Timer_MaxMin = new QTimer(this);
    Timer_MaxMin->setObjectName("Timer_MaxMin");
    Timer_MaxMin->setSingleShot(true);
    Timer_MaxMin->setInterval(10);
    connect(Timer_MaxMin, &QTimer::timeout, this, &TfrmDevManage1::Timer_MaxMinTimer);
}

TfrmDevManage1::~TfrmDevManage1() { stopPanelWork(); }

void TfrmDevManage1::buildControls() {
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(name);
        return w;
    };
    auto* outer = new QHBoxLayout(this);
    // Area tree.
    auto* left = new QVBoxLayout;
    auto* treeBar = new QHBoxLayout;
    RzBmpButton1 = static_cast<QPushButton*>(named(new QPushButton("+", this), "RzBmpButton1"));
    RzBmpButton2 = static_cast<QPushButton*>(named(new QPushButton("-", this), "RzBmpButton2"));
    RzBmpButton7 = static_cast<QPushButton*>(named(new QPushButton("改", this), "RzBmpButton7"));
    for (QPushButton* b : {RzBmpButton1, RzBmpButton2, RzBmpButton7}) treeBar->addWidget(b);
    left->addLayout(treeBar);
    auto* findBar = new QHBoxLayout;
    Edit_Address1 = static_cast<QLineEdit*>(named(new QLineEdit(this), "Edit_Address1"));
    RzBmpButton20 = static_cast<QPushButton*>(named(new QPushButton("查找", this), "RzBmpButton20"));
    findBar->addWidget(Edit_Address1);
    findBar->addWidget(RzBmpButton20);
    left->addLayout(findBar);
    TreeView3 = static_cast<QTreeWidget*>(named(new QTreeWidget(this), "TreeView3"));
    TreeView3->setHeaderHidden(true);
    TreeView3->setStyleSheet("QTreeView::item { height: 20px; } QTreeView::item:selected { background: #ADD8E6; color: black; }");
    TreeView3->setEditTriggers(QAbstractItemView::DoubleClicked);
    TreeView3->setMinimumWidth(200);
    left->addWidget(TreeView3, 1);
    outer->addLayout(left);

    // Toolbar, grid and result list.
    auto* right = new QVBoxLayout;
    auto* bar = new QHBoxLayout;
    Edit_SelectIP = static_cast<QLineEdit*>(named(new QLineEdit(this), "Edit_SelectIP"));
    Edit_SelectName = static_cast<QLineEdit*>(named(new QLineEdit(this), "Edit_SelectName"));
    RzBmpButton8 = static_cast<QPushButton*>(named(new QPushButton("查 询", this), "RzBmpButton8"));
    RzBmpButton13 = static_cast<QPushButton*>(named(new QPushButton("重 置", this), "RzBmpButton13"));
    RzBmpButton3 = static_cast<QPushButton*>(named(new QPushButton("添加", this), "RzBmpButton3"));
    RzBitBtn2 = static_cast<QPushButton*>(named(new QPushButton("编辑", this), "RzBitBtn2"));
    RzBitBtn3 = static_cast<QPushButton*>(named(new QPushButton("删除", this), "RzBitBtn3"));
    CheckBox1 = static_cast<QCheckBox*>(named(new QCheckBox("全选", this), "CheckBox1"));
    RzComboBox2 = static_cast<QComboBox*>(named(new QComboBox(this), "RzComboBox2"));
    // Room for a whole local address.
    RzComboBox2->setMinimumContentsLength(13);
    RzComboBox2->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    RzBitBtn20 = static_cast<QPushButton*>(named(new QPushButton("设备搜索", this), "RzBitBtn20"));
    RzBmpButton6 = static_cast<QPushButton*>(named(new QPushButton("参数设置", this), "RzBmpButton6"));
    // The search on one row, the actions on the next: on one row they did
    // not fit a 1280-pixel window with the search boxes readable.
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_SelectIP, Edit_SelectName, RzBmpButton8, RzBmpButton13})
        bar->addWidget(w);
    bar->addStretch();
    right->addLayout(bar);
    auto* actions = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{RzBmpButton3, RzBitBtn2, RzBitBtn3, RzBitBtn20, RzBmpButton6,
                                                      CheckBox1, RzComboBox2})
        actions->addWidget(w);
    actions->addStretch();
    right->addLayout(actions);
    Label5 = static_cast<QLabel*>(named(new QLabel("正在搜索设备，请稍候。。。", this), "Label5"));
    Label5->hide();
    right->addWidget(Label5);
    buildSearch(this);
    right->addWidget(foundGrid);
    DBGridEh1 = static_cast<QTableWidget*>(named(new QTableWidget(this), "DBGridEh1"));
    DBGridEh1->setColumnCount(static_cast<int>(std::size(kColumns)));
    for (int i = 0; i < DBGridEh1->columnCount(); ++i) {
        auto* h = new QTableWidgetItem(QString::fromUtf8(kColumns[i].title));
        h->setData(Qt::UserRole, QString::fromUtf8(kColumns[i].field));
        DBGridEh1->setHorizontalHeaderItem(i, h);
    }
    DBGridEh1->setColumnHidden(kPasswordColumn, true);  // the device password is not shown
    DBGridEh1->setColumnWidth(0, 40);
    DBGridEh1->setColumnWidth(1, 50);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setAlternatingRowColors(true);
    DBGridEh1->setStyleSheet("QTableWidget { alternate-background-color: #F0F8FF; }");
    right->addWidget(DBGridEh1, 1);
    Memo1 = static_cast<QPlainTextEdit*>(named(new QPlainTextEdit(this), "Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(90);
    Memo1->setPlainText(texts::InLanguage("返回信息：", "Returned information:"));
    right->addWidget(Memo1);
    outer->addLayout(right, 1);

    // Add and edit dialog, over the page while open.
    GroupBox15 = static_cast<QGroupBox*>(named(new QGroupBox(this), "GroupBox15"));
    GroupBox15->setAutoFillBackground(true);
    auto* form = new QVBoxLayout(GroupBox15);
    auto* title = new QHBoxLayout;
    Label29 = static_cast<QLabel*>(named(new QLabel("新增设备", GroupBox15), "Label29"));
    RzBmpButton24 = static_cast<QPushButton*>(named(new QPushButton("X", GroupBox15), "RzBmpButton24"));
    title->addWidget(Label29, 1);
    title->addWidget(RzBmpButton24);
    form->addLayout(title);
    auto row = [&](const char* labelName, const QString& caption, QWidget* w) {
        auto* l = new QHBoxLayout;
        auto* label = new QLabel(caption, GroupBox15);
        label->setObjectName(labelName);
        label->setMinimumWidth(80);
        l->addWidget(label);
        l->addWidget(w, 1);
        form->addLayout(l);
    };
    Edit_IP = static_cast<QLineEdit*>(named(new QLineEdit(GroupBox15), "Edit_IP"));
    Edit_name = static_cast<QLineEdit*>(named(new QLineEdit(GroupBox15), "Edit_name"));
    RzComboBox1 = static_cast<QComboBox*>(named(new QComboBox(GroupBox15), "RzComboBox1"));
    RzComboBox1->addItems({"入口", "出口"});
    CBox_Type = static_cast<QComboBox*>(named(new QComboBox(GroupBox15), "CBox_Type"));
    CBox_Type->setEditable(true);
    RzCBox_Area = static_cast<QComboBox*>(named(new QComboBox(GroupBox15), "RzCBox_Area"));
    CheckBox7 = static_cast<QCheckBox*>(named(new QCheckBox("启用", GroupBox15), "CheckBox7"));
    Edit_SN = static_cast<QLineEdit*>(named(new QLineEdit(GroupBox15), "Edit_SN"));
    Edit_SN->hide();
    Edit_Port = static_cast<QLineEdit*>(named(new QLineEdit("8090", GroupBox15), "Edit_Port"));
    Edit_PW = static_cast<QLineEdit*>(named(new QLineEdit(GroupBox15), "Edit_PW"));
    Edit_PW->setEchoMode(QLineEdit::Password);  // shown masked
    Edit_PW->setMaxLength(8);
    row("Label_IP", "*设备IP", Edit_IP);
    row("Label_Name", "*设备名称", Edit_name);
    row("Label_InOut", "进出方向", RzComboBox1);
    row("Label_Type", "设备类型", CBox_Type);
    row("Label_Area", "*设备区域", RzCBox_Area);
    row("Label_Port", "通讯端口", Edit_Port);
    row("Label_PW", "通讯密码", Edit_PW);
    form->addWidget(CheckBox7);
    auto* buttons = new QHBoxLayout;
    RzBitBtn15 = static_cast<QPushButton*>(named(new QPushButton("保 存", GroupBox15), "RzBitBtn15"));
    RzBitBtn14 = static_cast<QPushButton*>(named(new QPushButton("取消", GroupBox15), "RzBitBtn14"));
    buttons->addStretch();
    buttons->addWidget(RzBitBtn15);
    buttons->addWidget(RzBitBtn14);
    form->addLayout(buttons);
    GroupBox15->hide();

    connect(RzBmpButton1, &QPushButton::clicked, this, &TfrmDevManage1::RzBmpButton1Click);
    connect(RzBmpButton2, &QPushButton::clicked, this, &TfrmDevManage1::RzBmpButton2Click);
    connect(RzBmpButton7, &QPushButton::clicked, this, &TfrmDevManage1::RzBmpButton7Click);
    connect(RzBmpButton20, &QPushButton::clicked, this, &TfrmDevManage1::RzBmpButton20Click);
    connect(RzBmpButton8, &QPushButton::clicked, this, &TfrmDevManage1::RzBmpButton8Click);
    connect(RzBmpButton13, &QPushButton::clicked, this, &TfrmDevManage1::RzBmpButton13Click);
    connect(RzBmpButton3, &QPushButton::clicked, this, &TfrmDevManage1::RzBmpButton3Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TfrmDevManage1::RzBitBtn2Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TfrmDevManage1::RzBitBtn3Click);
    connect(RzBitBtn15, &QPushButton::clicked, this, &TfrmDevManage1::RzBitBtn15Click);
    connect(RzBitBtn14, &QPushButton::clicked, this, &TfrmDevManage1::RzBitBtn14Click);
    connect(RzBmpButton24, &QPushButton::clicked, this, &TfrmDevManage1::RzBitBtn14Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &TfrmDevManage1::CheckBox1Click);
    connect(Edit_IP, &QLineEdit::textEdited, this, &TfrmDevManage1::Edit_IPChange);
    connect(Edit_PW, &QLineEdit::textEdited, this, &TfrmDevManage1::Edit_PWChange);
    connect(TreeView3, &QTreeWidget::itemClicked, this, [this] { TreeView3Click(); });
    connect(TreeView3, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int) {
        if (treeEditing_) return;
        TreeView3Edited(node, node->text(0));
    });
    connect(DBGridEh1, &QTableWidget::cellClicked, this, [this](int row, int) { toggleRow(row); });
    for (QLineEdit* e : {Edit_SelectIP, Edit_SelectName, Edit_Address1, Edit_IP, Edit_name}) e->installEventFilter(this);
    connect(RzBmpButton6, &QPushButton::clicked, this, &TfrmDevManage1::RzBmpButton6Click);
    buildParamPanel();
}

db::Connection* TfrmDevManage1::connection() const {
    return DM && DM->ADOConn1.isOpen() ? &DM->ADOConn1 : nullptr;
}

void TfrmDevManage1::showEvent(QShowEvent* e) {
    app::ModulePage::showEvent(e);
    if (shown_) return;
    shown_ = true;
    Timer_Show->start();
}

bool TfrmDevManage1::eventFilter(QObject* watched, QEvent* event) {
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        if (event->type() == QEvent::FocusIn) editEntered(edit);
        else if (event->type() == QEvent::FocusOut) editLeft(edit);
    }
    return app::ModulePage::eventFilter(watched, event);
}

void TfrmDevManage1::refresh(app::PageRefresh what) {
    if (what == app::PageRefresh::Devices || what == app::PageRefresh::DevicesAlt) UpDevStateInfo();
    if (what == app::PageRefresh::Layout) frmDevManageMaxMin();
}

void TfrmDevManage1::Timer_ShowTimer() {
    Timer_Show->stop();
    models = devices::modelList();
    CBox_Type->clear();
    CBox_Type->addItems(models);
    ChangeCurrColor();
    fillLocalAddresses();
    CoountDevArea11();
    CoountDevArea1_1();
    if (db::Connection* c = connection()) {
        devices::clearAllChecks(*c);
        condition = devices::defaultFilter();
        refreshGrid();
    }
}

void TfrmDevManage1::ChangeCurrColor() {
    texts::LoadDevManageTexts();
    texts::applyLabels(this, texts::WindowTable.Labels, texts::isLabel);
    texts::applyButtons(this, texts::WindowTable.Buttons, texts::isCaptioned);
    for (const Caption& c : kCaptions)
        if (auto* b = findChild<QAbstractButton*>(QString::fromLatin1(c.name))) b->setText(texts::InLanguage(c.zh, c.en));
    for (int i = 0; i < DBGridEh1->columnCount() && i < int(std::size(kColumns)); ++i)
        DBGridEh1->horizontalHeaderItem(i)->setText(texts::InLanguage(kColumns[i].title, kColumns[i].en));
    // The device grid's columns take the titles of the register grid by field name.
    for (const texts::TML_DBGridEh& g : texts::GridTable)
        for (const texts::TDBGridEhValue& v : g.Columns)
            for (int i = 0; i < DBGridEh1->columnCount(); ++i)
                if (v.FieldName == DBGridEh1->horizontalHeaderItem(i)->data(Qt::UserRole).toString())
                    DBGridEh1->horizontalHeaderItem(i)->setText(v.Title);
    placeholderArea = texts::WindowTexts[0];
    placeholderIp = texts::WindowTexts[1];
    placeholderName = texts::WindowTexts[2];
    rootText = texts::WindowTexts[6].isEmpty() ? QString("设备区域") : texts::WindowTexts[6];
    for (QLineEdit* e : {Edit_Address1, Edit_SelectIP, Edit_SelectName}) uikit::showPlaceholder(e, placeholderOf(e));
    // The two search boxes have room for their placeholder in every language.
    for (QLineEdit* e : {Edit_SelectIP, Edit_SelectName}) {
        const int text = e->fontMetrics().horizontalAdvance(placeholderOf(e) + "  ");
        e->setMinimumWidth(std::max(120, text + e->textMargins().left() + e->textMargins().right() + 12));
    }
    // Controls that the device tables leave, the parameter pages among them.
    texts::applyPageCaptions(this);
}

QString TfrmDevManage1::placeholderOf(const QLineEdit* edit) const {
    if (edit == Edit_Address1) return placeholderArea;
    if (edit == Edit_SelectIP || edit == Edit_IP) return placeholderIp;
    if (edit == Edit_SelectName || edit == Edit_name) return placeholderName;
    return {};
}

QString TfrmDevManage1::textOf(const QLineEdit* edit) const {
    return uikit::placeholderBoxText(edit, placeholderOf(edit)).trimmed();
}

void TfrmDevManage1::editEntered(QLineEdit* edit) { uikit::enterPlaceholderBox(edit, placeholderOf(edit)); }
void TfrmDevManage1::editLeft(QLineEdit* edit) { uikit::leavePlaceholderBox(edit, placeholderOf(edit)); }

void TfrmDevManage1::fillLocalAddresses() {
    RzComboBox2->clear();
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol) RzComboBox2->addItem(a.toString());
    if (RzComboBox2->count() > 0) RzComboBox2->setCurrentIndex(0);
}

void TfrmDevManage1::addMemoLine(const QString& line) {
    Memo1->appendPlainText(line);
    app::WriteDayLog(line, "DevInfo.txt");
}

// ---- areas -------------------------------------------------------------------

void TfrmDevManage1::CoountDevArea11() {
    const int selected = TreeView3->currentItem() ? TreeView3->currentItem()->data(0, kAreaIdRole).toInt() : -1;
    treeEditing_ = true;
    TreeView3->clear();
    auto* root = new QTreeWidgetItem(TreeView3, {rootText});
    root->setData(0, kAreaIdRole, -1);
    root->setData(0, kAreaLevelRole, 0);
    if (db::Connection* c = connection()) {
        QString error;
        const std::vector<devices::AreaRow> rows = devices::loadAreas(*c, &error);
        if (error.isEmpty()) areas = rows;  // a failed read keeps the last state
    }
    for (const devices::AreaRow& a : areas) {
        QTreeWidgetItem* parent = a.level == 1 ? root : findArea(TreeView3, a.parentId.toInt());
        if (!parent) continue;
        auto* node = new QTreeWidgetItem(parent, {a.name});
        node->setData(0, kAreaIdRole, a.autoId);
        node->setData(0, kAreaLevelRole, a.level);
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
    TreeView3->expandAll();
    QTreeWidgetItem* again = findArea(TreeView3, selected);
    TreeView3->setCurrentItem(again ? again : root);
    treeEditing_ = false;
}

void TfrmDevManage1::CoountDevArea1_1() {
    RzCBox_Area->clear();
    RzCBox_Area->addItem(texts::PageCaption(kNoArea));  // the first entry: no area chosen
    for (const devices::AreaRow& a : areas) {
        const int indent = a.level <= 1 ? 0 : (a.level <= 6 ? a.level : 7);
        RzCBox_Area->addItem(QString(indent, ' ') + a.name);
    }
    RzCBox_Area->setCurrentIndex(0);
}

devices::GridFilter TfrmDevManage1::SelectPerAddress(const QString& area) {
    for (const devices::AreaRow& a : areas)
        if (a.name == area) return devices::areaFilter(devices::areaSubtreeNames(areas, a.autoId));
    return devices::areaFilter({area});
}

void TfrmDevManage1::TreeView3Click() {
    QTreeWidgetItem* node = TreeView3->currentItem();
    if (!node) return;
    PageBusy = 1;
    const QString text = node->text(0);
    for (int i = 0; i < RzCBox_Area->count(); ++i)
        if (RzCBox_Area->itemText(i).contains(text)) {
            RzCBox_Area->setCurrentIndex(i);
            break;
        }
    condition = node->data(0, kAreaIdRole).toInt() < 0 ? devices::defaultFilter() : SelectPerAddress(text);
    if (db::Connection* c = connection()) devices::clearAllChecks(*c);
    PageBusy = 0;
    refreshGrid();
    CheckBox1->setChecked(false);
}

void TfrmDevManage1::RzBmpButton1Click() {
    QTreeWidgetItem* node = TreeView3->currentItem();
    if (!node) {
        message(deviceText(8, "请先选择上级组织。"));
        return;
    }
    db::Connection* c = connection();
    if (!c) return;
    std::optional<devices::AreaRow> parent;
    const int id = node->data(0, kAreaIdRole).toInt();
    for (const devices::AreaRow& a : areas)
        if (a.autoId == id) parent = a;
    devices::AreaRow made;
    QString error;
    const devices::AreaResult r = devices::addArea(*c, parent, deviceText(7, "新建区域"), &made, &error);
    if (r == devices::AreaResult::TooDeep) {
        message(deviceText(6, "设备区域层级最多5级，请合理设置层级."));
        return;
    }
    if (r != devices::AreaResult::Ok) {
        app::ShowMessageBox_exception(23, language(), error);
        return;
    }
    CoountDevArea11();
    CoountDevArea1_1();
    if (QTreeWidgetItem* added = findArea(TreeView3, made.autoId)) {
        TreeView3->setCurrentItem(added);
        if (isVisible()) TreeView3->editItem(added);
    }
    devices::refreshDeviceLists();
}

void TfrmDevManage1::RzBmpButton2Click() {
    QTreeWidgetItem* node = TreeView3->currentItem();
    if (!node) {
        message(deviceText(9, "请先选择要删除的区域."));
        return;
    }
    const int id = node->data(0, kAreaIdRole).toInt();
    if (id < 0) {
        message(deviceText(10, "第一级区域为系统默认区域，不能删除."));
        return;
    }
    app::ShowMessageBoxEx_Choose(deviceText(11, "您要确定要删除该区域？，删除后该区域的子区域将一并删除."), language());
    if (app::MessageBoxAnswer != 1) return;
    db::Connection* c = connection();
    if (!c) return;
    QString error;
    const devices::AreaResult r = devices::deleteArea(*c, id, &error);
    if (r == devices::AreaResult::HasDevices) {
        message(deviceText(12, "要删除的区域及子区域已经关联设备，不能进行删除操作."));
        return;
    }
    if (r != devices::AreaResult::Ok) {
        app::ShowMessageBox_exception(23, language(), error);
        return;
    }
    TreeView3->setCurrentItem(nullptr);
    CoountDevArea11();
    CoountDevArea1_1();
    TreeView3->setCurrentItem(TreeView3->topLevelItem(0));
    devices::refreshDeviceLists();
}

void TfrmDevManage1::RzBmpButton7Click() {
    QTreeWidgetItem* node = TreeView3->currentItem();
    if (!node) {
        app::ShowMessageBox(24, language());
        return;
    }
    if (node->data(0, kAreaIdRole).toInt() < 0) {
        message("“" + rootText + "”" + say("为系统默认区域不能更改", " is the system's default area and cannot be changed"));
        return;
    }
    TreeView3->editItem(node);
}

bool TfrmDevManage1::TreeView3Edited(QTreeWidgetItem* node, const QString& newText) {
    if (!node) return false;
    const int id = node->data(0, kAreaIdRole).toInt();
    QString oldName = rootText;
    for (const devices::AreaRow& a : areas)
        if (a.autoId == id) oldName = a.name;
    auto putBack = [&] {
        treeEditing_ = true;
        node->setText(0, oldName);
        treeEditing_ = false;
    };
    db::Connection* c = connection();
    if (!c) {
        putBack();
        return false;
    }
    QString error;
    const devices::AreaResult r = devices::renameArea(*c, oldName, newText, rootText, &error);
    switch (r) {
    case devices::AreaResult::Ok: break;
    case devices::AreaResult::Unchanged: return false;
    case devices::AreaResult::Refused:
        putBack();
        message("“" + rootText + "”" + say("为系统固定区域，不能修改.", " is a fixed area of the system and cannot be changed."));
        return false;
    case devices::AreaResult::Exists:
        putBack();
        message(deviceText(3, "该名称已经存在，请重新确定名称。"));
        return false;
    default:
        putBack();
        app::ShowMessageBox_exception(23, language(), error);
        return false;
    }
    for (devices::AreaRow& a : areas)
        if (a.autoId == id) a.name = newText.trimmed();
    CoountDevArea11();
    CoountDevArea1_1();
    refreshGrid();
    devices::refreshDeviceLists();
    return true;
}

void TfrmDevManage1::RzBmpButton20Click() {
    const QString typed = textOf(Edit_Address1);
    if (typed.isEmpty()) return;
    QTreeWidgetItemIterator it(TreeView3);
    for (; *it; ++it)
        if ((*it)->text(0).contains(typed)) {
            TreeView3->setCurrentItem(*it);
            return;
        }
}

// ---- grid ----------------------------------------------------------------------

void TfrmDevManage1::refreshGrid() {
    db::Connection* c = connection();
    if (!c) return;
    std::vector<devices::DeviceRow> rows;
    if (!devices::loadDevices(*c, condition, &rows)) return;  // the grid keeps its last state
    DBGridEh1->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const devices::DeviceRow& r = rows[static_cast<std::size_t>(i)];
        auto* check = new QTableWidgetItem;
        // Not user-checkable: the view would tick the box on a click on it
        // and the row click would untick it again; the row click alone ticks.
        check->setFlags(Qt::ItemIsEnabled);
        check->setCheckState(r.checked ? Qt::Checked : Qt::Unchecked);
        check->setData(kAutoIdRole, r.autoId);
        DBGridEh1->setItem(i, 0, check);
        const QString values[] = {QString::number(i + 1), devices::stateDisplay(r.state), r.area, r.ip, r.name, r.type,
                                  r.sn, r.version, r.inOut, r.dns2, r.mac, r.port, QString(), r.personCount,
                                  r.faceCount};
        for (int col = 1; col < DBGridEh1->columnCount(); ++col)
            DBGridEh1->setItem(i, col, new QTableWidgetItem(values[col - 1]));
        QColor stateColour = Qt::gray;
        if (r.state == devices::kOnlineWord) stateColour = QColor(0, 160, 0);
        else if (r.state == devices::kOfflineWord) stateColour = Qt::red;
        DBGridEh1->item(i, 2)->setForeground(stateColour);
        DBGridEh1->item(i, 4)->setData(Qt::UserRole, r.ip);
    }
    DBGridEh1->setEnabled(!rows.empty());
    DBGridEh1->setVerticalScrollBarPolicy(rows.size() >= 15 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TfrmDevManage1::toggleRow(int row) {
    db::Connection* c = connection();
    QTableWidgetItem* check = DBGridEh1->item(row, 0);
    if (!c || !check || DBGridEh1->item(row, 4)->text().isEmpty()) return;
    PageBusy = 1;
    const bool on = check->checkState() != Qt::Checked;
    if (devices::setChecked(*c, check->data(kAutoIdRole).toInt(), on)) check->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    PageBusy = 0;
}

void TfrmDevManage1::RzBmpButton8Click() {
    PageBusy = 1;
    condition = devices::searchFilter(textOf(Edit_SelectIP), textOf(Edit_SelectName));
    if (db::Connection* c = connection()) {
        devices::clearAllChecks(*c);
        refreshGrid();
    }
    CheckBox1->setChecked(false);
    CheckBox1->setEnabled(true);
    PageBusy = 0;
}

void TfrmDevManage1::RzBmpButton13Click() {
    for (QLineEdit* e : {Edit_SelectIP, Edit_SelectName}) {
        e->clear();
        uikit::showPlaceholder(e, placeholderOf(e));
    }
    // The grid is not queried again.
}

void TfrmDevManage1::CheckBox1Click() {
    db::Connection* c = connection();
    if (!c) return;
    devices::setCheckedAll(*c, condition, CheckBox1->isChecked());
    refreshGrid();
}

void TfrmDevManage1::UpDevStateInfo() {
    if (PageBusy == 1) return;
    refreshGrid();
}

void TfrmDevManage1::frmDevManageMaxMin() { Timer_MaxMin->start(); }

void TfrmDevManage1::Timer_MaxMinTimer() {
    Timer_MaxMin->stop();
    std::vector<int> current;
    for (int col = 2; col <= 8; ++col) current.push_back(DBGridEh1->columnWidth(col));
    const std::vector<int> widths = devices::fitColumnWidths(DBGridEh1->horizontalHeader()->width(), current);
    for (int col = 2; col <= 8; ++col) DBGridEh1->setColumnWidth(col, widths[static_cast<std::size_t>(col - 2)]);
}

// ---- add, edit, delete -------------------------------------------------------------

void TfrmDevManage1::showDialog(bool show) {
    for (QWidget* w : std::initializer_list<QWidget*>{TreeView3, DBGridEh1, RzBmpButton3, RzBitBtn2, RzBitBtn3,
                                                      RzBmpButton8, RzBmpButton13, CheckBox1, RzBmpButton1,
                                                      RzBmpButton2, RzBmpButton7})
        w->setEnabled(!show);
    if (show) {
        const QSize s = GroupBox15->sizeHint().expandedTo(QSize(360, 0));
        GroupBox15->setGeometry((width() - s.width()) / 2, std::max(0, (height() - s.height()) / 2), s.width(), s.height());
        GroupBox15->show();
        GroupBox15->raise();
    } else {
        GroupBox15->hide();
    }
    PageBusy = show ? 1 : 0;
    if (!show) DBGridEh1->setEnabled(DBGridEh1->rowCount() > 0);
}

void TfrmDevManage1::RzBmpButton3Click() {
    dialogMode = "Add";
    Label29->setText(texts::WindowTexts[3].isEmpty() ? QString("新增设备") : texts::WindowTexts[3]);
    Edit_IP->clear();
    Edit_name->clear();
    uikit::showPlaceholder(Edit_IP, placeholderIp);
    uikit::showPlaceholder(Edit_name, placeholderName);
    lastAcceptedIp_.clear();
    Edit_SN->clear();
    Edit_Port->setText("8090");
    Edit_PW->setText(devices::defaultDevicePassword());
    CBox_Type->setEnabled(true);
    CheckBox7->setChecked(true);
    RzCBox_Area->setCurrentIndex(0);
    RzComboBox1->setCurrentIndex(0);
    showDialog(true);
}

void TfrmDevManage1::RzBitBtn2Click() {
    db::Connection* c = connection();
    if (!c) return;
    const QStringList ticked = devices::checkedIps(*c, condition);
    const std::optional<devices::DeviceRow> row = ticked.isEmpty() ? std::nullopt : devices::deviceByIp(*c, ticked.first());
    if (!row) {
        app::ShowMessageBox(24, language());
        return;
    }
    dialogMode = "Edit";
    Label29->setText(texts::WindowTexts[4].isEmpty() ? QString("设备编辑：") : texts::WindowTexts[4]);
    oldIp = row->ip;
    oldState = row->state;
    oldDns2 = row->dns2;
    Edit_IP->setText(row->ip);
    Edit_IP->setStyleSheet("color: black;");
    lastAcceptedIp_ = row->ip;
    Edit_name->setText(row->name);
    Edit_name->setStyleSheet("color: black;");
    RzComboBox1->setCurrentIndex(row->inOut == "出口" ? 1 : 0);
    CBox_Type->setCurrentText(row->type);
    Edit_SN->setText(row->sn);
    Edit_Port->setText(row->port.isEmpty() || row->port == "0" ? QString("8090") : row->port);
    Edit_PW->setText(row->password);
    CheckBox7->setChecked(row->isCw != 0);
    int areaIndex = 0;
    for (int i = 0; i < RzCBox_Area->count(); ++i)
        if (RzCBox_Area->itemText(i).trimmed() == row->area) areaIndex = i;
    RzCBox_Area->setCurrentIndex(areaIndex);
    showDialog(true);
}

devices::DeviceInput TfrmDevManage1::dialogInput() const {
    devices::DeviceInput in;
    in.ip = textOf(Edit_IP);
    in.name = textOf(Edit_name);
    in.inOut = RzComboBox1->currentText();
    // The first entry is the no-area word, in the language shown.
    in.area = RzCBox_Area->currentIndex() == 0 ? QString(kNoArea) : RzCBox_Area->currentText().trimmed();
    in.type = CBox_Type->currentText();
    in.sn = Edit_SN->text();
    in.port = Edit_Port->text();
    in.password = Edit_PW->text();
    in.attendance = CheckBox7->isChecked();
    return in;
}

bool TfrmDevManage1::reportDeviceResult(devices::DeviceResult r, const QString& error) {
    using devices::DeviceResult;
    switch (r) {
    case DeviceResult::Ok: return true;
    case DeviceResult::IpEmpty:
    case DeviceResult::NameEmpty: app::ShowMessageBox(21, language()); break;
    case DeviceResult::IpNotV4: message(deviceText(2, "该IP不是标准的IPV4地址。")); break;
    case DeviceResult::NoArea: message(deviceText(1, "请先选区域。")); break;
    case DeviceResult::NameExists: message(deviceText(3, "该名称已经存在，请重新确定名称。")); break;
    case DeviceResult::IpExists: message(deviceText(4, "该设备IP已经存在，请重新确定设备IP，\r\n建议先使用【设备搜索】.")); break;
    case DeviceResult::DbError: app::ShowMessageBox_exception(23, language(), error); break;
    case DeviceResult::NameTooLong:
        message(say("设备名称不能超过50个字符。", "A device name may hold at most 50 characters."));
        break;
    case DeviceResult::PortInvalid:
        message(say("通讯端口必须是1到65535之间的整数。", "The port must be a whole number from 1 to 65535."));
        break;
    }
    return false;
}

void TfrmDevManage1::connectDevice(const QString& ip) {
    TDemoFun_Unit& dev = devices::deviceWrapper();
    const int handle = devices::ConnectTableTerminal(dev, ip);
    if (handle >= 0) {
        if (db::Connection* c = connection()) devices::MarkConnected(dev, *c, ip, handle);
        pollIp_ = ip;  // serial and version read once the dialog is closed
    } else if (handle == -1) {
        addMemoLine(say("设备未连接，设备库无可用连接：", "Not connected, the device library has no free link: ") + ip);
    }
}

int TfrmDevManage1::AddDev() {
    db::Connection* c = connection();
    if (!c) return 0;
    const devices::DeviceInput in = dialogInput();
    QString error;
    if (!reportDeviceResult(devices::addDevice(*c, in, kNoArea, &error), error)) return 0;
    condition = devices::defaultFilter();
    const std::optional<devices::DeviceRow> row = devices::deviceByIp(*c, in.ip.trimmed());
    if (row) {
        devices::refreshTableEntry(*row);
        connectDevice(row->ip);
    }
    refreshGrid();
    addMemoLine((texts::WindowTexts[3].isEmpty() ? QString("新增设备") : texts::WindowTexts[3]) + "，DevIP：" +
                in.ip.trimmed());
    return 1;
}

int TfrmDevManage1::EditDev() {
    db::Connection* c = connection();
    if (!c) return 0;
    const devices::DeviceInput in = dialogInput();
    QString error;
    if (!reportDeviceResult(devices::editDevice(*c, oldIp, oldState, oldDns2, in, kNoArea, &error), error)) return 0;
    devices::clearAllChecks(*c);
    const QString newIp = in.ip.trimmed();
    app::LoadVisitorDeviceSettings(*c);  // a visitor terminal's entry follows the row
    devices::moveTableEntry(devices::deviceWrapper(), oldIp, newIp);
    if (const std::optional<devices::DeviceRow> row = devices::deviceByIp(*c, newIp)) {
        devices::refreshTableEntry(*row);
        connectDevice(newIp);
    }
    refreshGrid();
    addMemoLine((texts::WindowTexts[4].isEmpty() ? QString("设备编辑：") : texts::WindowTexts[4]) + "，OldIP：" + oldIp +
                ",DevIP：" + newIp);
    return 1;
}

void TfrmDevManage1::RzBitBtn15Click() {
    const int ok = dialogMode == "Edit" ? EditDev() : AddDev();
    if (ok != 1) return;  // the dialog stays open
    showDialog(false);
    devices::refreshDeviceLists();
    if (!pollIp_.isEmpty()) startSerialPoll(std::exchange(pollIp_, QString()));
}

void TfrmDevManage1::RzBitBtn14Click() { showDialog(false); }

void TfrmDevManage1::RzBitBtn3Click() {
    db::Connection* c = connection();
    if (!c) return;
    const QStringList ips = devices::checkedIps(*c, condition);
    if (ips.isEmpty()) {
        app::ShowMessageBox(24, language());
        return;
    }
    // The persons already on the terminal are not removed from it: say so.
    const QString stay = say("\r已下发到设备上的人员不会从设备中删除，仍可在设备上通行。",
                             "\rPersons already sent to the device stay on it and can still pass there.");
    app::ShowMessageBoxEx_Choose(deviceText(14, "您确定要删除所选的设备？\r设备删除后，与该设备关联的人员权限也将删除.") + stay,
                                 language());
    if (app::MessageBoxAnswer != 1) return;
    PageBusy = 1;
    QString error;
    if (!devices::deleteDevices(*c, ips, &error)) {
        PageBusy = 0;
        app::ShowMessageBox_exception(23, language(), error);
        return;
    }
    for (const QString& ip : ips) {
        int handle = -1;
        // The entry keeps its place out of use, as after a reload.
        app::terminalTable().withEntry(ip, [&](app::TDevInfo_FirstMain& e) {
            e.DevState = devices::kOfflineWord;
            handle = e.LoginHandle;
            e.LoginHandle = -1;
            e.DevIP.clear();
        });
        if (handle >= 0) devices::deviceWrapper().DisConnCamera(handle);
        addMemoLine(say("删除设备，DevIP：", "Device deleted, DevIP: ") + ip +
                    say("；设备上的人员未删除", "; the persons on the device were not removed"));
    }
    PageBusy = 0;
    refreshGrid();
    devices::refreshDeviceLists();
    CheckBox1->setChecked(false);
}

void TfrmDevManage1::Edit_IPChange() {
    const QString text = Edit_IP->text();
    if (text.isEmpty() || text == placeholderIp) {
        lastAcceptedIp_ = text == placeholderIp ? QString() : text;
        return;
    }
    const devices::IpFilterResult r = devices::filterIpText(text, lastAcceptedIp_);
    if (r.message) {
        Edit_IP->setText(r.text);
        message(say("您的IP地址中有输入非法字符串.", "An illegal string has been entered in your IP address."));
    }
    lastAcceptedIp_ = r.text;
}

void TfrmDevManage1::Edit_PWChange() {
    const QString kept = devices::filterPassword(Edit_PW->text());
    if (kept != Edit_PW->text()) Edit_PW->setText(kept);
}
