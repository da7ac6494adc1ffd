// Page "企业管理".
#include "site/TfrmEnterprise1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "attendance/shifts.h"
#include "db/connection.h"
#include "foundation/data/TDM.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"

using namespace site;

namespace {

// Gives the page a connection even when the data module does not exist. The stand-by connection is
// never opened here, so the page can be built but its queries find no open database.
db::Connection& programConnection() {
    // Never destroyed: the Qt SQL registry is gone before static destructors run.
    static db::Connection* closed = new db::Connection("TfrmEnterprise1_none");
    return DM ? DM->ADOConn1 : *closed;
}

QString tr2(const char* zh, const char* en) { return texts::InLanguage(zh, en); }

const char* kAccent =
    "QPushButton { background: #73C3DC; color: #FAFBFC; border: 1px solid #73C3DC; padding: 4px 14px; }"
    "QPushButton:hover { background: #4AB0D2; border-color: #4AB0D2; }";
const char* kPlain =
    "QPushButton { background: white; color: #73C3DC; border: 1px solid #C0C0C0; padding: 4px 14px; }"
    "QPushButton:hover { background: #E5E4E3; border-color: #E5E4E3; }";
const char* kPicture =
    "QPushButton { background: white; color: #333333; border: 1px solid transparent; padding: 4px 8px; }"
    "QPushButton:hover { border-color: #C0C0C0; }";

// Code elsewhere relies on these positions: column 2 is the enterprise name that DBGridEh1MouseUp
// and RzBmpButton5Click read by number, and Timer_MaxMinTimer sizes the seven columns from 2
// onwards. The first two have no database field; the mark box lies over the first one's header.
std::vector<grid::Column> enterpriseColumns() {
    return {{"", {"", ""}, 40},
            {"", {"序号", "No."}, 40},
            {"ET_Name", {"企业名称", "Enterprise"}, 200},
            {"ET_Address", {"企业分组", "Group"}, 120},
            {"ET_CertificateName", {"证件类型", "Certificate type"}, 100},
            {"ET_CertificateID", {"证件号码", "Certificate number"}, 150},
            {"ET_PerName", {"联系人", "Contact"}, 80},
            {"ET_PerPhone", {"联系电话", "Telephone"}, 140},
            {"ET_Time", {"创建时间", "Created"}, 150}};
}

// Keeps a field within its GBK byte limit while it is typed.
void limitGbk(QLineEdit* e, int bytes) {
    // textEdited fires for typing and not for setText, so the correction does not trigger itself
    // and values loaded by fillEditor are not cut. In GBK a Chinese character takes two bytes and
    // an ASCII letter one, so a limit of 10 bytes holds five Chinese characters or ten letters.
    QObject::connect(e, &QLineEdit::textEdited, e, [e, bytes](const QString& t) {
        const QString cut = attendance::gbkTruncate(t, bytes);
        if (cut != t) e->setText(cut);
    });
}

}  // namespace

// Static, so the filter is shared by all instances of the page and outlives each of them. A tree
// click, a name query or closing the editor replaces it; reload and the mark-all box use whatever
// was set last.
grid::Where TfrmEnterprise1::ListFilter;

// Uses the program's own connection and current scene. The other constructor takes both from
// outside and does the work.
TfrmEnterprise1::TfrmEnterprise1(QWidget* parent) : TfrmEnterprise1(programConnection(), texts::CurrentScene, parent) {}

// Builds the group tree on the left, the list on the right and the editor as a panel floating
// above them. The signals are connected after all the widgets exist, and the tree is filled last.
// The enterprise list stays empty until a group is clicked or a name is queried.
TfrmEnterprise1::TfrmEnterprise1(db::Connection& c, int scene, QWidget* parent)
    : app::ModulePage("TfrmEnterprise1", "企业管理", parent), conn_(c), scene_(scene) {
    setWindowTitle(tr2("企业管理", "Enterprises"));
    setStyleSheet("QWidget { background: white; } QHeaderView::section { background: #F5F5F5; }");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 8, 4);

    // Left half: group tree.
    auto* left = new QVBoxLayout;
    treeToolbar = new QWidget;
    auto* tb = new QHBoxLayout(treeToolbar);
    tb->setContentsMargins(0, 0, 0, 0);
    RzBmpButton1 = new QPushButton(tr2("新增", "Add"));
    RzBmpButton9 = new QPushButton(tr2("编辑", "Rename"));
    RzBmpButton2 = new QPushButton(tr2("删除", "Delete"));
    for (QPushButton* b : {RzBmpButton1, RzBmpButton9, RzBmpButton2}) {
        b->setStyleSheet(kPicture);
        tb->addWidget(b);
    }
    left->addWidget(treeToolbar);
    auto* search = new QHBoxLayout;
    Edit_Address1 = new QLineEdit;
    Edit_Address1->setPlaceholderText(tr2("企业名称", "Enterprise name"));
    RzBmpButton20 = new QPushButton(tr2("查找", "Find"));
    RzBmpButton20->setStyleSheet(kPicture);
    search->addWidget(Edit_Address1);
    search->addWidget(RzBmpButton20);
    left->addLayout(search);
    TreeView1 = new QTreeWidget;
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(20);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setFixedWidth(240);
    TreeView1->setToolTip(tr2("双击可直接进入编辑状态", "Double-click to rename"));
    // Qt's own edit triggers are off, so renaming starts through editItem alone. That way
    // RzBmpButton9Click can turn away the fixed groups before an input field opens.
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setStyleSheet("QTreeWidget { border: none; } QTreeWidget::item:selected { background: #A6CAF0; color: black; }");
    QFont tf("微软雅黑");
    tf.setPixelSize(12);
    TreeView1->setFont(tf);
    left->addWidget(TreeView1, 1);
    row->addLayout(left);

    // Right half: list toolbar and list.
    auto* right = new QVBoxLayout;
    listToolbar = new QWidget;
    auto* lb = new QHBoxLayout(listToolbar);
    lb->setContentsMargins(0, 0, 0, 0);
    RzBitBtn1 = new QPushButton(tr2("新增", "Add"));
    RzBBtn_Edit = new QPushButton(tr2("编辑", "Edit"));
    RzBBtn_Del = new QPushButton(tr2("删除", "Delete"));
    for (QPushButton* b : {RzBitBtn1, RzBBtn_Edit, RzBBtn_Del}) {
        b->setStyleSheet(kPicture);
        lb->addWidget(b);
    }
    lb->addStretch();
    Edit_SelectStr = new QLineEdit;
    Edit_SelectStr->setPlaceholderText(tr2("企业名称", "Enterprise name"));
    RzBmpButton3 = new QPushButton(tr2("查 询", "Query"));
    RzBmpButton3->setStyleSheet(kAccent);
    lb->addWidget(Edit_SelectStr);
    lb->addWidget(RzBmpButton3);
    right->addWidget(listToolbar);
    model_.columns = enterpriseColumns();
    DBGridEh1 = new QTableView;
    DBGridEh1->setModel(&model_);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->verticalHeader()->setDefaultSectionSize(30);
    DBGridEh1->horizontalHeader()->setFixedHeight(35);
    DBGridEh1->setStyleSheet("QTableView::item:selected { background: #F0F0FF; color: black; }");
    for (std::size_t i = 0; i < model_.columns.size(); ++i)
        DBGridEh1->setColumnWidth(static_cast<int>(i), model_.columns[i].width);
    // The box is a child of the header and sits over the empty title of column 0. Being inside the
    // grid, it is also disabled whenever the grid is.
    CheckBox1 = new QCheckBox(DBGridEh1->horizontalHeader());
    CheckBox1->move(13, 9);
    DBGridEh1->setEnabled(false);
    right->addWidget(DBGridEh1, 1);
    row->addLayout(right, 1);

    // Editor panel, over the right edge.
    RzPanel3 = new QFrame(this);
    RzPanel3->setObjectName("RzPanel3");
    RzPanel3->setStyleSheet(
        "QFrame#RzPanel3 { background: #F5F5F5; border: 1px solid #73C3DC; } QLabel { background: transparent; }");
    RzPanel3->setFixedWidth(400);
    auto* ed = new QVBoxLayout(RzPanel3);
    auto* head = new QHBoxLayout;
    Label1 = new QLabel;
    RzBmpButton24 = new QPushButton("X");
    RzBmpButton24->setToolTip(tr2("关闭", "Close"));
    RzBmpButton24->setStyleSheet("QPushButton { color: #73C3DC; border: none; background: transparent; }");
    head->addWidget(Label1);
    head->addWidget(new QLabel(tr2("( * 为必填项)", "( * required)")));
    head->addStretch();
    head->addWidget(RzBmpButton24);
    ed->addLayout(head);
    Label8 = new QLabel(tr2("注：每次只能编辑一个企业，且为选择的第一个",
                            "Note: one enterprise at a time, the first selected one"));
    Label8->setStyleSheet("color: #FF0000;");
    Label8->hide();
    ed->addWidget(Label8);
    // Invisible carrier of the edited enterprise's id: fillEditor writes it and RzBmpButton6Click
    // reads it back.
    Edit_AutoId = new QLineEdit(RzPanel3);
    Edit_AutoId->hide();
    auto* form = new QFormLayout;
    ET_Name = new QLineEdit;
    ET_Address = new QComboBox;
    ET_CertificateName = new QLineEdit;
    ET_CertificateID = new QLineEdit;
    ET_PerName = new QLineEdit;
    ET_PerPhone = new QLineEdit;
    limitGbk(ET_Name, kEnterpriseNameBytes);
    for (QLineEdit* e : {ET_CertificateName, ET_CertificateID, ET_PerName, ET_PerPhone}) limitGbk(e, kEnterpriseFieldBytes);
    form->addRow(tr2("企业名称：", "Enterprise:") + "*", ET_Name);
    form->addRow(tr2("企业分组：", "Group:") + "*", ET_Address);
    form->addRow(tr2("证件类型：", "Certificate type:"), ET_CertificateName);
    form->addRow(tr2("证件号码：", "Certificate number:"), ET_CertificateID);
    form->addRow(tr2("联系人：", "Contact:"), ET_PerName);
    form->addRow(tr2("联系电话：", "Telephone:"), ET_PerPhone);
    ed->addLayout(form);
    ed->addStretch();
    auto* buttons = new QHBoxLayout;
    // The five buttons are never all wanted at once; which ones are visible makes up the mode.
    // Adding shows RzBmpButton7 and RzBmpButton4, editing shows RzBmpButton6. Of the two cancel
    // buttons, RzBitBtn2 just closes, while RzBmpButton5 also reloads the list and takes over once
    // something has been saved with the editor still open.
    RzBmpButton7 = new QPushButton(tr2("继续添加", "Add another"));
    RzBmpButton4 = new QPushButton(tr2("保 存", "Save"));
    RzBmpButton6 = new QPushButton(tr2("保 存", "Save"));
    RzBitBtn2 = new QPushButton(tr2("取 消", "Cancel"));
    RzBmpButton5 = new QPushButton(tr2("取 消", "Cancel"));
    for (QPushButton* b : {RzBmpButton7, RzBmpButton4, RzBmpButton6}) b->setStyleSheet(kAccent);
    for (QPushButton* b : {RzBitBtn2, RzBmpButton5}) b->setStyleSheet(kPlain);
    for (QPushButton* b : {RzBmpButton7, RzBmpButton4, RzBmpButton6, RzBitBtn2, RzBmpButton5}) buttons->addWidget(b);
    buttons->addStretch();
    ed->addLayout(buttons);
    RzPanel3->hide();

    // Each timer fires once per start and moves work out of the event that caused it. Timer_MaxMin
    // waits until the layout has given the grid its width, Timer_TreeEdit until the tree has
    // closed its input field, and Timer_TreeEditEnd until the change signal of a renamed node has
    // returned.
    Timer_MaxMin = new QTimer(this);
    Timer_MaxMin->setSingleShot(true);
    Timer_MaxMin->setInterval(10);
    Timer_TreeEdit = new QTimer(this);
    Timer_TreeEdit->setSingleShot(true);
    Timer_TreeEdit->setInterval(100);
    Timer_TreeEditEnd = new QTimer(this);
    Timer_TreeEditEnd->setSingleShot(true);
    Timer_TreeEditEnd->setInterval(100);

    connect(Timer_MaxMin, &QTimer::timeout, this, &TfrmEnterprise1::Timer_MaxMinTimer);
    connect(Timer_TreeEdit, &QTimer::timeout, this, &TfrmEnterprise1::Timer_TreeEditTimer);
    connect(Timer_TreeEditEnd, &QTimer::timeout, this, &TfrmEnterprise1::CoountDevArea1);
    connect(RzBmpButton1, &QPushButton::clicked, this, &TfrmEnterprise1::RzBmpButton1Click);
    connect(RzBmpButton9, &QPushButton::clicked, this, &TfrmEnterprise1::RzBmpButton9Click);
    connect(RzBmpButton2, &QPushButton::clicked, this, &TfrmEnterprise1::RzBmpButton2Click);
    connect(RzBmpButton20, &QPushButton::clicked, this, &TfrmEnterprise1::RzBmpButton20Click);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { RzBmpButton9Click(); });
    // itemChanged fires for any change to an item, including those made while the tree is being
    // filled. The building_ flag shuts out the latter, and the comparison with the text kept in
    // UserRole + 1 lets through real renames only.
    connect(TreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (building_) return;
        const QString old = item->data(0, Qt::UserRole + 1).toString();
        if (item->text(0) != old) TreeView1Edited(item, item->text(0));
    });
    connect(RzBmpButton3, &QPushButton::clicked, this, &TfrmEnterprise1::RzBmpButton3Click);
    connect(Edit_SelectStr, &QLineEdit::returnPressed, this, &TfrmEnterprise1::RzBmpButton3Click);
    connect(DBGridEh1, &QTableView::clicked, this, [this](const QModelIndex& i) { DBGridEh1MouseUp(i.row()); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(RzBitBtn1, &QPushButton::clicked, this, &TfrmEnterprise1::RzBitBtn1Click);
    connect(RzBmpButton4, &QPushButton::clicked, this, &TfrmEnterprise1::RzBmpButton4Click);
    connect(RzBmpButton7, &QPushButton::clicked, this, &TfrmEnterprise1::RzBmpButton7Click);
    connect(RzBBtn_Edit, &QPushButton::clicked, this, &TfrmEnterprise1::RzBBtn_EditClick);
    connect(RzBmpButton6, &QPushButton::clicked, this, &TfrmEnterprise1::RzBmpButton6Click);
    connect(RzBmpButton5, &QPushButton::clicked, this, &TfrmEnterprise1::RzBmpButton5Click);
    // The X button takes the reloading way out, so it suits both a plain close and a close after
    // saved entries.
    connect(RzBmpButton24, &QPushButton::clicked, this, &TfrmEnterprise1::RzBmpButton5Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TfrmEnterprise1::RzBitBtn2Click);
    connect(RzBBtn_Del, &QPushButton::clicked, this, &TfrmEnterprise1::RzBBtn_DelClick);
    CoountDevArea1();
}

// The detail is appended after the translated text. Callers whose message contains a name pass an
// empty text and put the finished sentence into the detail.
void TfrmEnterprise1::say(const grid::Text& t, const QString& detail) const {
    app::ShowMessageBoxEx(grid::inLanguage(t) + detail, texts::CurrentLanguage);
}

// The answer comes back in a global variable, so it has to be read directly after the box closes,
// before another box can overwrite it. 1 stands for agreement.
bool TfrmEnterprise1::ask(const grid::Text& t) const {
    app::ShowMessageBoxEx_Choose(grid::inLanguage(t), texts::CurrentLanguage);
    return app::MessageBoxAnswer == 1;
}

void TfrmEnterprise1::showEvent(QShowEvent* e) {
    app::ModulePage::showEvent(e);
    FormShow();
}

void TfrmEnterprise1::resizeEvent(QResizeEvent* e) {
    app::ModulePage::resizeEvent(e);
    placeEditor();
}

// Each time the page is shown the groups are read again, since they may have changed meanwhile.
// The columns are fitted a moment later by the timer.
void TfrmEnterprise1::FormShow() {
    CoountDevArea1();
    frmEnterpriseMaxMin();
}

void TfrmEnterprise1::frmEnterpriseMaxMin() { Timer_MaxMin->start(); }

// Spreads spare width evenly over the seven data columns; the two narrow ones in front keep their
// 40 pixels. With a grid 1300 wide each column gains (1300 - 1040) / 7 = 37, so the name column
// becomes 237. Up to 1100 the basic widths apply and the grid scrolls if it has to.
void TfrmEnterprise1::Timer_MaxMinTimer() {
    static const int widths[] = {200, 120, 100, 150, 80, 140, 150};
    const int w = DBGridEh1->width();
    for (int i = 0; i < 7; ++i) DBGridEh1->setColumnWidth(i + 2, widths[i] + (w > 1100 ? (w - 1040) / 7 : 0));
    placeEditor();
}

void TfrmEnterprise1::refresh(app::PageRefresh what) {
    if (what == app::PageRefresh::Layout) frmEnterpriseMaxMin();
}

void TfrmEnterprise1::pageActivated(bool active) {
    // Back on the tab: the list shows the current rows, marks kept.
    if (active && listOpen_) reload(false);
}

// ---- group tree ----

QTreeWidgetItem* TfrmEnterprise1::nodeItem(int node) const {
    // items_ runs parallel to tree_.nodes, with the same index in both. An index outside the range
    // gives null, which covers the -1 that nodeOf returns when nothing is selected.
    return node >= 0 && node < static_cast<int>(items_.size()) ? items_[node] : nullptr;
}

// Each tree item carries its node index in UserRole. That index belongs to the tree_ built
// together with the item and means nothing after the next rebuild.
int TfrmEnterprise1::nodeOf(QTreeWidgetItem* item) const { return item ? item->data(0, Qt::UserRole).toInt() : -1; }

// Reads the groups and rebuilds the tree, the index in items_ and the editor's group list
// together, so the three always match. References into tree_.nodes and item pointers taken before
// the call are invalid afterwards. The selection is carried over by its visible text, because the
// node numbers may have changed.
void TfrmEnterprise1::CoountDevArea1() {
    std::vector<GroupRow> rows;
    readGroupRows(conn_, &rows);  // a failed read keeps what was read
    const QString selected = TreeView1->currentItem() ? TreeView1->currentItem()->text(0) : QString();
    tree_ = buildGroupTree(rows);
    // A refused rename's node goes with the old tree.
    Timer_TreeEdit->stop();
    // clear() below deletes the items. A pointer left here would make Timer_TreeEditTimer write to
    // a deleted one, so it is dropped and the timer stopped first.
    editing_ = nullptr;
    // Filling the items raises itemChanged for them. The flag keeps those signals from being taken
    // for renames.
    building_ = true;
    TreeView1->clear();
    items_.assign(tree_.nodes.size(), nullptr);
    // Parents have to come before their children in this order, because a child is attached to
    // items_[g.parent], which must already be set.
    for (int n : tree_.treeOrder()) {
        const GroupNode& g = tree_.nodes[n];
        auto* item = g.parent < 0 ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(items_[g.parent]);
        const bool fixed = g.kind != GroupNode::Group;
        // The two fixed nodes are shown in the display language, while real groups keep the name
        // the user gave them. Because the visible text can differ from the stored name, database
        // calls take the name from tree_ and not from the item.
        item->setText(0, fixed ? texts::InLanguage(g.name.toUtf8().constData(),
                                                   g.kind == GroupNode::Root ? "All enterprises" : "Ungrouped")
                               : g.name);
        item->setData(0, Qt::UserRole, n);
        // The text as shown at build time. It is what a rename is compared with and what a refused
        // rename is set back to.
        item->setData(0, Qt::UserRole + 1, item->text(0));
        if (!fixed) item->setFlags(item->flags() | Qt::ItemIsEditable);
        items_[n] = item;
    }
    TreeView1->expandAll();
    building_ = false;
    ET_Address->clear();
    ET_Address->addItems(tree_.groupList());
    ET_Address->setItemText(0, tr2("无", "None"));  // entry 0: no group
    ET_Address->setCurrentIndex(0);
    if (!selected.isEmpty())
        for (QTreeWidgetItem* it : items_)
            if (it && it->text(0) == selected) TreeView1->setCurrentItem(it);
}

// Adds a group below the selected one under a name that addGroup supplies, then opens that name
// for editing at once. If the user leaves the input field unchanged, the supplied name stays.
void TfrmEnterprise1::RzBmpButton1Click() {
    const int n = nodeOf(TreeView1->currentItem());
    if (n < 0) {
        say({"请先选择上级组织", "Please select the parent group first"});
        return;
    }
    const GroupNode& g = tree_.nodes[n];
    if (g.kind == GroupNode::Ungrouped) {
        say({"【未分组】为系统默认组，不能添加下级组织", "[Ungrouped] is a fixed group and takes no subgroups"});
        return;
    }
    QString name, error;
    // The root is passed as its fixed stored constant and any other parent by its own name. The
    // new name comes back through the pointer.
    switch (addGroup(conn_, g.kind == GroupNode::Root ? QString(kAllEnterprises) : g.name, scene_, &name, &error)) {
    case GroupAdd::TooDeep:
        say({"人员组织结构层级最多5级，请合理设置层级", "Groups have at most 5 levels"});
        return;
    case GroupAdd::UnderUngrouped:
    case GroupAdd::Failed: say({"新增操作失败", "Adding failed"}); return;
    case GroupAdd::Added: break;
    }
    // The new node has an index only after the rebuild, so the search comes second. From here on g
    // refers to the old tree and must not be used.
    CoountDevArea1();
    const int added = tree_.find(name);
    if (QTreeWidgetItem* it = nodeItem(added)) {
        TreeView1->setCurrentItem(it);
        TreeView1->editItem(it);
    }
    emit enterprisesChanged();
}

// Both the button and a double click end here. It only opens the input field; the rename itself
// happens in TreeView1Edited once the text has changed.
void TfrmEnterprise1::RzBmpButton9Click() {
    QTreeWidgetItem* it = TreeView1->currentItem();
    const int n = nodeOf(it);
    if (n < 0) {
        say({"请先选择需要编辑的组织名称", "Please select the group to rename first"});
        return;
    }
    if (tree_.nodes[n].kind == GroupNode::Root) {
        say({"“所有企业”为系统默认分组不能更改", "\"All enterprises\" is a fixed group and cannot be renamed"});
        return;
    }
    if (tree_.nodes[n].kind == GroupNode::Ungrouped) {
        say({"【未分组】和【所有组织】为系统固定组，不能修改", "[Ungrouped] and [All] are fixed groups"});
        return;
    }
    TreeView1->editItem(it);
}

// Writes the new name to the database and deals with the tree afterwards. A refusal keeps the
// database as it was and gives the user another try, while success and failure both lead to a
// rebuild, so the tree shows what is really stored.
void TfrmEnterprise1::TreeView1Edited(QTreeWidgetItem* item, const QString& newName) {
    const int n = nodeOf(item);
    if (n < 0) return;
    const QString oldName = tree_.nodes[n].name;
    QString error;
    const GroupRename r = renameGroup(conn_, oldName, newName, &error);
    // The old text is not put back at once, because the tree is still busy closing its input
    // field. The item and its former text are kept for Timer_TreeEditTimer, which restores it 100
    // ms later and opens the field again.
    auto refuse = [&](const grid::Text& t) {
        say(t);
        editing_ = item;
        editOld_ = item->data(0, Qt::UserRole + 1).toString();
        Timer_TreeEdit->start();
    };
    switch (r) {
    case GroupRename::Unchanged: return;
    case GroupRename::FixedOld:
        refuse({"【未分组】和【所有组织】为系统固定组，不能修改", "[Ungrouped] and [All] are fixed groups"});
        return;
    case GroupRename::EmptyName:
        refuse({"组织名称不能为空，请重新确定组织名称！", "The name must not be empty; please choose another!"});
        return;
    case GroupRename::FixedNew: refuse({"所选为系统固定组，不能修改", "That is a fixed group name"}); return;
    case GroupRename::NameTaken:
        refuse({"您要修改组织名称已经存在，请重新确定组织名称！", "That group name exists already!"});
        return;
    case GroupRename::Failed: say({"编辑操作失败", "Renaming failed"}); break;
    case GroupRename::Renamed: break;
    }
    // The rebuild deletes the very item whose change signal is being handled right now, so it has
    // to wait until this call has returned.
    Timer_TreeEditEnd->start();
    emit enterprisesChanged();
}

// Restores the old text under the building_ flag, since setText would otherwise count as another
// rename. A rebuild in the meantime has cleared editing_, and then there is nothing left to
// restore.
void TfrmEnterprise1::Timer_TreeEditTimer() {
    if (!editing_) return;
    building_ = true;
    editing_->setText(0, editOld_);
    building_ = false;
    TreeView1->editItem(editing_);
    editing_ = nullptr;
}

// Asks first, then leaves it to deleteGroup to decide whether enterprises or persons are still
// filed under the group. In those cases a message gives the reason and the tree stays as it is.
void TfrmEnterprise1::RzBmpButton2Click() {
    const int n = nodeOf(TreeView1->currentItem());
    if (n < 0) {
        say({"请先选择要删除的组织结构", "Please select the group to delete first"});
        return;
    }
    const GroupNode& g = tree_.nodes[n];
    if (g.kind == GroupNode::Root) {
        say({"【所有企业】为系统固定组，不能删除", "[All enterprises] is a fixed group and cannot be deleted"});
        return;
    }
    const QString question = texts::InLanguage("您要确定要删除【%1】区域？，删除后该区域的子区域将一并删除！",
                                               "Delete [%1]? Its subgroups are deleted with it!")
                                 .arg(g.name);
    // The question contains the group's name, so it is shown directly here instead of through ask,
    // which takes fixed texts.
    app::ShowMessageBoxEx_Choose(question, texts::CurrentLanguage);
    if (app::MessageBoxAnswer != 1) return;
    QString error;
    switch (deleteGroup(conn_, g.name, &error)) {
    case GroupDelete::HasEnterprises:
        say({"已经关联企业，不能进行删除操作", "Enterprises are filed under it; it cannot be deleted"});
        return;
    case GroupDelete::HasPersons:
        say({"已经关联人员，不能进行删除操作", "Persons are filed under it; it cannot be deleted"});
        return;
    case GroupDelete::Failed: say({"删除操作失败:", "Deleting failed: "}, error); return;
    case GroupDelete::Deleted: break;
    }
    CoountDevArea1();
    emit enterprisesChanged();
}

// Searches the visible node names from the top and selects the first that contains the text. An
// empty search or one without a match leaves the selection alone, and the list on the right is not
// filtered by this.
void TfrmEnterprise1::RzBmpButton20Click() {
    const QString t = Edit_Address1->text();
    if (t.isEmpty()) return;
    for (int n : tree_.treeOrder())
        if (nodeItem(n) && nodeItem(n)->text(0).contains(t)) {
            TreeView1->setCurrentItem(nodeItem(n));
            return;
        }
}

// ---- list ----

void TfrmEnterprise1::selectGroupEntry(const QString& name) {
    // Starts at 1 because entry 0 is "none". Without a match the current choice stays, so a caller
    // that needs a defined start has to set index 0 first, as fillEditor does.
    for (int i = 1; i < ET_Address->count(); ++i)
        if (ET_Address->itemText(i).contains(name)) {
            ET_Address->setCurrentIndex(i);
            return;
        }
}

// Filters the list by the clicked node and also presets the editor's group. RzBitBtn1Click does
// not touch that choice, so a new enterprise starts in the group just clicked.
void TfrmEnterprise1::TreeView1Click() {
    const int n = nodeOf(TreeView1->currentItem());
    if (n < 0) return;
    selectGroupEntry(tree_.nodes[n].name);
    ListFilter = SelectETAddress(tree_, n);
    reload();
}

void TfrmEnterprise1::RzBmpButton3Click() {
    // Replaces the group filter rather than adding to it: the name is searched across all groups,
    // whatever node is selected in the tree.
    ListFilter = enterpriseNameWhere(Edit_SelectStr->text());
    reload();
}

// Runs the list query with the current ListFilter. With clearMarks set, the stored marks are
// removed first. If either step fails the method returns early, and the rows already on screen
// remain.
void TfrmEnterprise1::reload(bool clearMarks) {
    if (clearMarks && !clearEnterpriseMarks(conn_)) return;
    db::Query q(conn_);
    if (!grid::run(q, enterpriseListSql(ListFilter), ListFilter)) return;
    const grid::Member& m = enterprisesMember();
    model_.reload(q, m.mark, m.key);
    listOpen_ = true;
    // New rows start with the header box unticked. A caller that wants it ticked has to set it
    // after the reload, as CheckBox1Click does.
    CheckBox1->setChecked(false);
    CheckBox1->setEnabled(true);
    DBGridEh1->setEnabled(model_.rowCount() > 0);
}

// Turns the mark of the clicked row on or off. A row whose name is empty cannot be marked. The
// mark is written to the database first, and the grid follows only if that worked, because editing
// and deleting read the marks from there and not from the screen.
void TfrmEnterprise1::DBGridEh1MouseUp(int row) {
    if (!listOpen_ || row < 0 || row >= model_.rowCount() || model_.rows[row][2].isEmpty()) return;
    const bool on = !model_.marks[row];
    if (markEnterprise(conn_, model_.keys[row].toInt(), on)) {
        model_.marks[row] = on;
        emit model_.dataChanged(model_.index(row, 0), model_.index(row, 0));
    }
}

// Marks or unmarks everything that matches ListFilter in the database, then reloads with the marks
// kept so that the grid shows them. The reload unticks the box, so its state is saved before and
// set again after. setChecked does not raise clicked, so this does not call itself.
void TfrmEnterprise1::CheckBox1Click() {
    if (!listOpen_) return;
    const bool on = CheckBox1->isChecked();
    markEnterprises(conn_, ListFilter, on);
    reload(false);
    CheckBox1->setChecked(on);
}

// ---- editor ----

bool TfrmEnterprise1::editorOpen() const { return !RzPanel3->isHidden(); }

void TfrmEnterprise1::placeEditor() {
    // isHidden asks for the panel's own state, so it also answers correctly while the whole page
    // is off screen.
    if (RzPanel3->isHidden()) return;
    // Keeps 8 pixels to the right edge and 4 above and below. On a page of 1000 by 600 the
    // 400-wide panel starts at x = 592 and is 592 high.
    RzPanel3->setGeometry(width() - RzPanel3->width() - 8, 4, RzPanel3->width(), height() - 8);
    RzPanel3->raise();
}

// Locks the tree, the list and both toolbars while the panel is open, so that the group list and
// the marks cannot change under the editor.
void TfrmEnterprise1::setEditing(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(TreeView1), treeToolbar, listToolbar, static_cast<QWidget*>(DBGridEh1)})
        w->setEnabled(!on);
    // The loop has just enabled the grid without looking at its content. An empty grid has to stay
    // disabled, as it is after reload.
    if (!on) DBGridEh1->setEnabled(model_.rowCount() > 0);
    RzPanel3->setVisible(on);
    placeEditor();
}

// "Init" empties the text fields and sets the hints, "Edit" sets the hints alone, and "Save"
// changes nothing. The group choice is left alone in each mode.
void TfrmEnterprise1::EditFontchange1(const QString& mode) {
    // Placeholders are Qt's own: a field never holds the placeholder text.
    if (mode == "Init")
        for (QLineEdit* e : {ET_Name, ET_CertificateName, ET_CertificateID, ET_PerName, ET_PerPhone}) e->clear();
    if (mode != "Save")
        for (QLineEdit* e : {ET_Name, ET_CertificateName, ET_CertificateID, ET_PerName, ET_PerPhone})
            e->setPlaceholderText(tr2("请输入", "Please enter"));
}

void TfrmEnterprise1::RzBitBtn1Click() {
    EditFontchange1("Init");
    RzBmpButton7->show();
    RzBmpButton4->show();
    RzBitBtn2->show();
    RzBmpButton6->hide();
    RzBmpButton5->hide();
    Label8->hide();
    Label1->setText(tr2("企业新增", "New enterprise"));
    setEditing(true);
}

// Checks the name and the group, inserts the enterprise and then either prepares the next entry or
// closes the editor. After false nothing has been saved and the typed values are still there.
bool TfrmEnterprise1::saveNew(bool continueAdding) {
    if (ET_Name->text().trimmed().isEmpty()) {
        say({"【企业名称】不能为空，请重新填写名称", "[Enterprise name] must not be empty"});
        return false;
    }
    if (ET_Address->currentIndex() <= 0) {
        say({"【企业分组】不能为【无】,请重新选择分组", "[Group] must not be [None]"});
        return false;
    }
    EditFontchange1("Save");
    // The id is 0 because the row does not exist yet. The creation time is handed to
    // insertEnterprise separately.
    Enterprise e{0, ET_Name->text(), ET_Address->currentText(), ET_CertificateName->text(), ET_CertificateID->text(),
                 ET_PerName->text(), ET_PerPhone->text(), {}};
    QString error;
    switch (insertEnterprise(conn_, e, scene_, QDateTime::currentDateTime(), &error)) {
    case EnterpriseSave::NameTaken:
        say({"", ""}, texts::InLanguage("【%1】已经存在，请重新确定企业名称", "[%1] exists already").arg(e.name.trimmed()));
        return false;
    case EnterpriseSave::Failed: say({"数据保存异常,请重新操作！", "Saving failed, please try again!"}); return false;
    case EnterpriseSave::Saved: break;
    }
    // For the next entry the texts are emptied but the group stays. The cancel button is exchanged
    // because there is now a saved enterprise the list does not show yet, and RzBmpButton5 reloads
    // on closing.
    if (continueAdding) {
        say({"数据保存成功！", "Saved!"});
        EditFontchange1("Init");
        RzBitBtn2->hide();
        RzBmpButton5->show();
    } else {
        RzBmpButton5Click();
    }
    return true;
}

void TfrmEnterprise1::RzBmpButton4Click() { saveNew(false); }
void TfrmEnterprise1::RzBmpButton7Click() { saveNew(true); }

void TfrmEnterprise1::fillEditor(const Enterprise& e) {
    Edit_AutoId->setText(QString::number(e.id));
    ET_Name->setText(e.name);
    // Set to "none" first, since selectGroupEntry changes nothing when the group is not found.
    // Otherwise the group of the enterprise edited before would remain and could be saved for this
    // one.
    ET_Address->setCurrentIndex(0);
    selectGroupEntry(e.group);
    ET_CertificateName->setText(e.certificateName);
    ET_CertificateID->setText(e.certificateId);
    ET_PerName->setText(e.perName);
    ET_PerPhone->setText(e.perPhone);
    // Kept for updateEnterprise, which needs the name before the edit as well as the new one.
    oldName_ = e.name;
    Label1->setText(tr2("企业编辑：", "Edit: ") + e.name);
    EditFontchange1("Edit");
}

// Takes the marked enterprises from the database and loads the first. Label8 appears when more
// than one is marked, and its visibility later tells RzBmpButton6Click whether to offer the next
// one.
void TfrmEnterprise1::RzBBtn_EditClick() {
    std::vector<Enterprise> marked;
    if (!listOpen_ || !markedEnterprises(conn_, &marked) || marked.empty()) {
        say({"请先选择需要编辑的企业！", "Please select the enterprise to edit first!"});
        return;
    }
    Label8->setVisible(marked.size() > 1);
    fillEditor(marked.front());
    RzBmpButton6->show();
    RzBitBtn2->show();
    RzBmpButton7->hide();
    RzBmpButton4->hide();
    RzBmpButton5->hide();
    setEditing(true);
}

// Saves the edited enterprise and, when several were marked, walks through the rest. If each save
// takes the mark away, three marked ones run like this: after the first, two are left and the note
// stays; after the second, one is left and the note goes; the third is then saved without another
// question.
void TfrmEnterprise1::RzBmpButton6Click() {
    if (ET_Name->text().trimmed().isEmpty()) {
        say({"【企业名称】不能为空，请重新填写名称", "[Enterprise name] must not be empty"});
        return;
    }
    if (ET_Address->currentIndex() <= 0) {
        say({"【企业分组】不能为【无】,请重新选择分组", "[Group] must not be [None]"});
        return;
    }
    EditFontchange1("Save");
    Enterprise e{Edit_AutoId->text().toInt(), ET_Name->text(), ET_Address->currentText(), ET_CertificateName->text(),
                 ET_CertificateID->text(), ET_PerName->text(), ET_PerPhone->text(), {}};
    QString error;
    switch (updateEnterprise(conn_, e, oldName_, &error)) {
    case EnterpriseSave::NameTaken:
        say({"", ""}, texts::InLanguage("【%1】已经存在，请重新确定企业名称", "[%1] exists already").arg(e.name));
        return;
    case EnterpriseSave::Failed: say({"数据保存异常：", "Saving failed: "}, error); return;
    case EnterpriseSave::Saved: break;
    }
    if (!Label8->isHidden()) {
        if (ask({"您本次选择了多个企业，是否需要继续编辑下一个企业",
                 "You selected several enterprises. Edit the next one?"})) {
            // The marks are read again after each save instead of keeping the first list, so the
            // editor gets the current values, and the walk ends once no mark is left.
            std::vector<Enterprise> marked;
            if (!markedEnterprises(conn_, &marked, &error)) {
                say({"数据保存异常：", "Saving failed: "}, error);
                return;
            }
            if (marked.empty()) {
                say({"所选择的企业已经编辑完成", "The selected enterprises are edited"});
                RzBmpButton5Click();
                return;
            }
            Label8->setVisible(marked.size() > 1);
            fillEditor(marked.front());
            // From here on closing must refresh the list, because an earlier enterprise has
            // already been saved.
            RzBitBtn2->hide();
            RzBmpButton5->show();
            return;
        }
        say({"企业信息编辑完成", "The enterprise is edited"});
        RzBmpButton5Click();
        CheckBox1->setChecked(false);
        return;
    }
    say({"企业信息编辑完成", "The enterprise is edited"});
    RzBmpButton5Click();
}

// Closes without touching the list, for the case that nothing was saved. The note is hidden as
// well, since its visibility would otherwise steer the next save.
void TfrmEnterprise1::RzBitBtn2Click() {
    setEditing(false);
    Label8->hide();
}

// Closes the editor, filters the list by the group in the editor and reloads, so a saved
// enterprise is in view even if another filter was active before. Its row is then found by name
// and selected. With the group on "none" the former filter stays.
void TfrmEnterprise1::RzBmpButton5Click() {
    const QString name = ET_Name->text();
    RzBitBtn2Click();
    if (ET_Address->currentIndex() > 0) ListFilter = enterpriseGroupWhere(ET_Address->currentText());
    reload();
    for (int r = 0; r < model_.rowCount(); ++r)
        if (model_.rows[r][2] == name) {
            DBGridEh1->selectRow(r);
            break;
        }
    CheckBox1->setChecked(false);
    DBGridEh1->setEnabled(model_.rowCount() > 0);
    emit enterprisesChanged();
}

// Deletes all marked enterprises after one question. deleteEnterprises gets the whole list of
// names and gives one result for it, so a single message covers the entire selection.
void TfrmEnterprise1::RzBBtn_DelClick() {
    std::vector<Enterprise> marked;
    if (!listOpen_ || !markedEnterprises(conn_, &marked) || marked.empty()) {
        say({"请先选择需要删除的企业！", "Please select the enterprises to delete first!"});
        return;
    }
    if (!ask({"您确定需要删除所选企业吗？", "Delete the selected enterprises?"})) return;
    QStringList names;
    for (const Enterprise& e : marked) names << e.name;
    QString error;
    switch (deleteEnterprises(conn_, names, &error)) {
    case EnterpriseDelete::HasPersons:
        say({"所选企业已经关联人员信息，不能进行删除操作", "Persons are filed under them; they cannot be deleted"});
        return;
    case EnterpriseDelete::Failed: say({"删除企业操作异常！", "Deleting failed! "}, error); return;
    case EnterpriseDelete::Deleted: break;
    }
    // Marks are left as they are in the database; the reload just takes the deleted rows out of
    // the grid.
    reload(false);
    emit enterprisesChanged();
    DBGridEh1->setEnabled(model_.rowCount() > 0);
    CheckBox1->setChecked(false);
}
