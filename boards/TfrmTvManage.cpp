// Page "项目电视管理".
#include "boards/TfrmTvManage.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "base/paths.h"
#include "boards/board_edit.h"
#include "boards/board_frame.h"
#include "boards/board_service.h"
#include "boards/board_store.h"
#include "foundation/data/TDM.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/apply.h"
#include "foundation/ui/clickable.h"
#include "foundation/ui/searchbox.h"
#include "permissions/page_kit.h"
#include "permissions/trees.h"
#include "persons/photo.h"

namespace {

// Data roles in column 0 of TreeView1. The root carries key 0 and a board its row key;
// TreeView1Change copies that number into key_, and the edit and delete buttons act on it. The
// name is stored apart because the item's text has the online or offline mark in front.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;

// The caption is escaped before the tag is put in front, so a "<" or "&" in a translated caption
// shows as typed while the asterisk is still drawn as rich text.
QLabel* fieldLabel(const QString& zh, QWidget* parent) {
    // Required fields carry a red "*".
    auto* l = new QLabel("<span style='color:red'>*</span>" + texts::PageCaption(zh).toHtmlEscaped(), parent);
    l->setTextFormat(Qt::RichText);
    return l;
}

QPushButton* button(const char* name, const QString& zh, QWidget* parent) {
    auto* b = new QPushButton(zh, parent);
    b->setObjectName(name);
    return b;
}

// Null when the data module does not exist or its connection is closed. It is looked up afresh at
// each use, so every caller tests the result instead of keeping it.
db::Connection* connection() { return DM && DM->ADOConn1.isOpen() ? &DM->ADOConn1 : nullptr; }

// An empty field shows its placeholder in silver; a filled one is black.
void placeholderIfEmpty(QLineEdit* e, const QString& word) {
    // Text equal to the prompt counts as empty, because the prompt is real text in the field. The
    // field therefore cannot show a genuine entry that reads the same as its prompt.
    if (e->text().isEmpty() || e->text() == word) {
        uikit::showPlaceholder(e, word);
        return;
    }
    QPalette p = e->palette();
    p.setColor(QPalette::Text, Qt::black);
    e->setPalette(p);
}

}  // namespace

// Builds the widgets and wires the signals without reading the database; boards and terminals are
// loaded by FormShow when the page is first shown. Timer1 is set up here but not started.
TfrmTvManage::TfrmTvManage(QWidget* parent) : QWidget(parent) {
    setObjectName("TfrmTvManage");
    setWindowTitle("项目电视管理");
    // Both prompts are looked up once and later compared with the text of the fields, so they must
    // be set before showPlaceholders runs and stay the same while the page lives.
    input_ = texts::PageCaption("请输入");
    searchWord_ = texts::PageCaption("设备名称");

    leftBar = new QWidget(this);
    leftBar->setObjectName("leftBar");
    Edit_Address1 = new QLineEdit(leftBar);
    Edit_Address1->setObjectName("Edit_Address1");
    btnSearchTv = button("btnSearchTv", "搜索", leftBar);
    btnSearch = button("btnSearch", "搜索看板", leftBar);
    btnAdd = button("btnAdd", "新增", leftBar);
    btnAdd->hide();
    btnEdit = button("btnEdit", "修改", leftBar);
    btnDel = button("btnDel", "删除", leftBar);
    TreeView1 = perm::ui::makeTree(leftBar);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setStyleSheet("QTreeView::item { height: 20px; } QTreeView::item:selected { background: #A6CAF0; }");
    lblListen = new QLabel(leftBar);
    lblListen->setObjectName("lblListen");
    lblListen->setStyleSheet("color: red;");
    lblListen->setWordWrap(true);
    lblListen->hide();
    auto* left = new QVBoxLayout(leftBar);
    auto* find = new QHBoxLayout;
    find->addWidget(Edit_Address1, 1);
    find->addWidget(btnSearchTv);
    left->addLayout(find);
    auto* actions = new QHBoxLayout;
    for (QPushButton* b : {btnSearch, btnAdd, btnEdit, btnDel}) actions->addWidget(b);
    left->addLayout(actions);
    left->addWidget(lblListen);
    left->addWidget(TreeView1, 1);

    auto* editor = new QWidget(this);
    editor->setObjectName("editor");
    edtModelName = new QLineEdit(editor);
    edtModelName->setObjectName("edtModelName");
    edtModelName->setMaxLength(200);
    edtTvDevIP = new QLineEdit(editor);
    edtTvDevIP->setObjectName("edtTvDevIP");
    edtTvDevIP->setMaxLength(200);
    cbbModelSelect = new QComboBox(editor);
    cbbModelSelect->setObjectName("cbbModelSelect");
    // The position in this list is the stored value: validateAndUpdate saves the index and
    // showBoard selects by it. Index 0 is the prompt, 1 attendance and 2 passage, so reordering
    // the entries would change the meaning of saved boards.
    for (const char* t : {"选择模板", "出勤模板", "通行模板"}) cbbModelSelect->addItem(texts::PageCaption(t));
    cbbDevice = new QComboBox(editor);
    cbbDevice->setObjectName("cbbDevice");
    cbbDevice->hide();
    rbModelWord = new QRadioButton("文字公告", editor);
    rbModelWord->setObjectName("rbModelWord");
    rbmodelPic = new QRadioButton("图片公告", editor);
    rbmodelPic->setObjectName("rbmodelPic");
    rbModelWord->setChecked(true);
    mmoNotice = new QPlainTextEdit(editor);
    mmoNotice->setObjectName("mmoNotice");
    rzpnlpic = new QGroupBox("照片", editor);
    rzpnlpic->setObjectName("rzpnlpic");
    imgIDC = new app::ClickableLabel(rzpnlpic);
    imgIDC->setObjectName("imgIDC");
    imgIDC->setMinimumSize(240, 160);
    imgIDC->setAlignment(Qt::AlignCenter);
    imgIDC->setFrameShape(QFrame::Box);
    imgIDC->setCursor(Qt::PointingHandCursor);
    (new QVBoxLayout(rzpnlpic))->addWidget(imgIDC);
    RzCheckTree1 = perm::ui::makeTree(editor);
    RzCheckTree1->setObjectName("RzCheckTree1");
    savePanel = new QFrame(editor);
    savePanel->setObjectName("savePanel");
    btnSave = button("btnSave", "保存", savePanel);
    btnCancle = button("btnCancle", "取消", savePanel);
    auto* saveRow = new QHBoxLayout(savePanel);
    saveRow->addStretch(1);
    saveRow->addWidget(btnSave);
    saveRow->addWidget(btnCancle);

    auto* form = new QVBoxLayout(editor);
    auto* grid = new QGridLayout;
    grid->addWidget(fieldLabel("模板名称：", editor), 0, 0);
    grid->addWidget(edtModelName, 0, 1);
    grid->addWidget(fieldLabel("IP地址：", editor), 1, 0);
    grid->addWidget(edtTvDevIP, 1, 1);
    grid->addWidget(fieldLabel("模板选择：", editor), 2, 0);
    grid->addWidget(cbbModelSelect, 2, 1);
    grid->addWidget(fieldLabel("通知公告：", editor), 3, 0);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(rbModelWord);
    kinds->addWidget(rbmodelPic);
    kinds->addStretch(1);
    grid->addLayout(kinds, 3, 1);
    grid->addWidget(mmoNotice, 4, 1);
    grid->addWidget(rzpnlpic, 5, 1);
    grid->addWidget(fieldLabel("关联设备：", editor), 6, 0, Qt::AlignTop);
    grid->addWidget(RzCheckTree1, 6, 1);
    grid->setRowStretch(6, 1);
    form->addLayout(grid, 1);
    form->addWidget(savePanel);

    auto* page = new QHBoxLayout(this);
    page->addWidget(leftBar, 1);
    page->addWidget(editor, 2);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // 20,000 ms, so the board list and its online marks are read again about every 20 seconds
    // while no edit has stopped the timer.
    Timer1->setInterval(20000);

    // The file dialog sits behind a callable member, so the way a path is obtained can be swapped
    // without touching imgIDCClick. An empty result means that nothing was chosen.
    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), texts::PageCaption("图片文件") +
                                                                              " (*.jpg *.JPG *.jpeg *.JPEG *.bmp *.BMP *.png *.PNG)");
    };

    connect(btnSearchTv, &QPushButton::clicked, this, &TfrmTvManage::btnSearchTvClick);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmTvManage::btnSearchClick);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &TfrmTvManage::TreeView1Change);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmTvManage::btnEditClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmTvManage::btnDelClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmTvManage::btnSaveClick);
    connect(btnCancle, &QPushButton::clicked, this, &TfrmTvManage::btnCancleClick);
    // The two radio buttons share a parent and exclude each other, so a change of either one
    // toggles this one too and a single connection covers both.
    connect(rbModelWord, &QRadioButton::toggled, this, &TfrmTvManage::rbModelWordClick);
    connect(imgIDC, &app::ClickableLabel::clicked, this, &TfrmTvManage::imgIDCClick);
    // textChanged also fires when the program sets the text, unlike textEdited. This is why
    // edtTvDevIPChange needs the checkingIp_ flag and its test for the prompt.
    connect(edtTvDevIP, &QLineEdit::textChanged, this, &TfrmTvManage::edtTvDevIPChange);
    connect(Timer1, &QTimer::timeout, this, &TfrmTvManage::Timer1Timer);
    // Enter walks through the form: name, address, template, then the text notice button. The last
    // step is made in eventFilter, as a combo box has no returnPressed signal.
    connect(edtModelName, &QLineEdit::returnPressed, edtTvDevIP, qOverload<>(&QWidget::setFocus));
    connect(edtTvDevIP, &QLineEdit::returnPressed, cbbModelSelect, qOverload<>(&QWidget::setFocus));
    connect(cbbModelSelect, &QComboBox::currentIndexChanged, this, [this](int i) {
        QPalette p = cbbModelSelect->palette();
        p.setColor(QPalette::Text, i == 0 ? QColor(192, 192, 192) : QColor(Qt::black));
        p.setColor(QPalette::ButtonText, i == 0 ? QColor(192, 192, 192) : QColor(Qt::black));
        cbbModelSelect->setPalette(p);
    });
    connect(mmoNotice, &QPlainTextEdit::textChanged, this, [this] {
        // At most 1000 characters.
        const QString t = mmoNotice->toPlainText();
        // Setting the text fires textChanged again, but the second pass finds exactly 1000
        // characters and stops. With 1001 characters the last one is dropped. The cut applies to
        // text set by showBoard as well as to typing.
        if (t.size() > 1000) mmoNotice->setPlainText(t.left(1000));
    });
    for (QWidget* w : {static_cast<QWidget*>(Edit_Address1), static_cast<QWidget*>(edtModelName),
                       static_cast<QWidget*>(edtTvDevIP), static_cast<QWidget*>(mmoNotice),
                       static_cast<QWidget*>(cbbModelSelect)})
        w->installEventFilter(this);
    texts::applyPageCaptions(this);
    sweepIdle();
    showPlaceholders();
    showTextPanel(true);
}

TfrmTvManage::~TfrmTvManage() = default;

// A show event can come again, for example on return from another page. FormShow empties the
// editor and ends an edit, so it runs for the first one alone; the flag is set before the call.
void TfrmTvManage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

// Puts the prompts in and out as focus moves, and passes each event on so the widget still handles
// it. The exception is Enter in the template box, which is consumed here.
bool TfrmTvManage::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit) {
        // The search box has a prompt of its own; the name and address fields share input_.
        const QString& word = edit == Edit_Address1 ? searchWord_ : input_;
        if (t == QEvent::MouseButtonPress || t == QEvent::FocusIn) uikit::enterPlaceholderBox(edit, word);
        else if (t == QEvent::FocusOut) uikit::leavePlaceholderBox(edit, word);
    } else if (watched == mmoNotice) {
        // A plain text edit gets its prompt handled by hand here, since the uikit helpers used
        // above are called for line edits. The grey colour and the prompt text must change
        // together, or a real notice would look like a prompt.
        if ((t == QEvent::MouseButtonPress || t == QEvent::FocusIn) && mmoNotice->toPlainText() == input_) {
            mmoNotice->clear();
            mmoNotice->setStyleSheet("color: black;");
        } else if (t == QEvent::FocusOut && mmoNotice->toPlainText().isEmpty()) {
            mmoNotice->setPlainText(input_);
            mmoNotice->setStyleSheet("color: rgb(192,192,192);");
        }
    } else if (watched == cbbModelSelect && t == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            rbModelWord->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The reset comes first, so a page that is just opening has no edit mode, no save panel and an
// empty editor before the lists are filled.
void TfrmTvManage::FormShow() {
    btnCancleClick();
    FillBoardList();
    fillTerminals();
    showTextPanel(true);
    Timer1->start();
}

// Puts back the button's caption, which a running sweep replaces with the number of the host being
// probed.
void TfrmTvManage::sweepIdle() { btnSearch->setText(texts::PageCaption("搜索看板")); }

// Fills in fields that are empty and leaves entered text alone, so it can be called after a reset,
// after loading a board or after a refused save.
void TfrmTvManage::showPlaceholders() {
    placeholderIfEmpty(Edit_Address1, searchWord_);
    placeholderIfEmpty(edtModelName, input_);
    placeholderIfEmpty(edtTvDevIP, input_);
    if (mmoNotice->toPlainText().isEmpty()) {
        mmoNotice->setPlainText(input_);
        mmoNotice->setStyleSheet("color: rgb(192,192,192);");
    }
}

void TfrmTvManage::showTextPanel(bool text) {
    mmoNotice->setVisible(text);
    rzpnlpic->setVisible(!text);
}

// Rebuilds the tree from the database and selects the item with the current key again. It runs
// from the timer, from a sweep and after saving or deleting. Without a connection the tree holds
// just the root.
void TfrmTvManage::FillBoardList() {
    db::Connection* c = connection();
    const int keep = key_;
    // Clearing the tree changes its current item. Without the blocker TreeView1Change would set
    // key_ to -1 and then reload the editor over whatever stands in it. The block lasts to the end
    // of the function, so restoring the selection is silent too.
    const QSignalBlocker block(TreeView1);
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {texts::PageCaption("所有电视看板")});
    root->setData(0, kKeyRole, 0);
    std::vector<boards::BoardRow> rows;
    if (c) boards::readBoards(*c, &rows);
    for (const boards::BoardRow& r : rows) {
        const QString state = texts::PageCaption(r.state.trimmed() == "1" ? "[在线]" : "[离线]");
        auto* item = new QTreeWidgetItem(root, {state + r.name});
        item->setData(0, kKeyRole, r.key);
        item->setData(0, kNameRole, r.name);
        if (r.key == keep) TreeView1->setCurrentItem(item);
    }
    // Key 0 is the root, which stands for all boards. With key -1 neither this line nor the loop
    // selects anything.
    if (keep == 0) TreeView1->setCurrentItem(root);
    TreeView1->expandAll();
    const boards::TvBoardService* service = boards::runningBoardService();
    // No running service gives an empty list and hides the label, so a hidden label does not prove
    // that the service is listening.
    const QStringList problems = service ? service->listenerProblems() : QStringList();
    lblListen->setText(texts::PageCaption("看板服务端口无法监听，正在重试：") + problems.join(", "));
    lblListen->setVisible(!problems.isEmpty());
}

// Loads the terminals that a board can be linked to. The tree is built anew, so ticks are lost;
// FormShow calls this right after the editor has been reset.
void TfrmTvManage::fillTerminals() {
    RzCheckTree1->clear();
    cbbDevice->clear();
    cbbDevice->addItem(texts::PageCaption("选择设备"));
    db::Connection* c = connection();
    perm::Tree tree;
    std::vector<perm::TDevshowInfo> terminals;
    if (c) perm::CoountDevArea(*c, true, &tree, &terminals);
    perm::ui::fillTree(RzCheckTree1, tree, true);
    RzCheckTree1->expandAll();
    // Saving needs at least one ticked device, so the save button is enabled when the tree holds a
    // terminal. A terminal without an address counts here but is left out of cbbDevice.
    bool any = false;
    for (const perm::TreeNode& n : tree.nodes)
        if (n.kind == perm::NodeKind::Terminal) {
            any = true;
            if (!n.ip.isEmpty()) cbbDevice->addItem(n.text);
        }
    btnSave->setEnabled(any);
}

void TfrmTvManage::btnSearchTvClick() {
    const QString text = uikit::placeholderBoxText(Edit_Address1, searchWord_);
    if (!text.isEmpty()) perm::ui::selectFirstContaining(TreeView1, text);
}

// Starts a search of the network for boards in the service's worker and follows it through an
// observer made for this one run. The page is not blocked: the button shows the host number as
// progress, and the list is refilled whenever the observer asks.
void TfrmTvManage::btnSearchClick() {
    boards::TvBoardService* service = boards::runningBoardService();
    if (!service) {
        perm::ui::say("电视看板服务未运行");
        return;
    }
    // Disabled at once instead of waiting for the started signal, so a second click cannot begin
    // another sweep in between. The finished handler enables it again.
    btnSearch->setEnabled(false);
    // A non-null sweep_ marks a sweep in progress; Timer1Timer tests it before it resets the
    // caption. The finished handler clears it.
    sweep_ = boards::makeSweepObserver();
    connect(sweep_.get(), &boards::SweepObserver::started, this, [this] {
        btnSearch->setEnabled(false);
        btnSearch->setText(QString());
    });
    connect(sweep_.get(), &boards::SweepObserver::probing, this,
            [this](int host) { btnSearch->setText(QString::number(host)); });
    connect(sweep_.get(), &boards::SweepObserver::refreshList, this, &TfrmTvManage::FillBoardList);
    connect(sweep_.get(), &boards::SweepObserver::finished, this, [this] {
        btnSearch->setEnabled(true);
        sweepIdle();
        sweep_.reset();
    });
    // Started after the connections are made, so that no early signal of the worker is missed.
    service->startWorker(boards::kServiceOnLine, {}, {}, sweep_);
    Timer1->start();
}

// Sets key_, which the other handlers rely on: -1 for no selection, 0 for the root and above 0 for
// one board. The root empties the editor, while a lost selection leaves it as it is.
void TfrmTvManage::TreeView1Change() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item) {
        key_ = -1;
        return;
    }
    key_ = item->data(0, kKeyRole).toInt();
    if (key_ > 0) showBoard(key_);
    else clearEditor();
}

void TfrmTvManage::clearPicture() {
    imgIDC->clear();
    imgIDC->setText(texts::PageCaption("点击选择图片"));
}

// Empties the fields and ticks but leaves key_ and the kind of notice alone. The prompts go in
// last, because showPlaceholders writes into empty fields.
void TfrmTvManage::clearEditor() {
    edtModelName->clear();
    edtTvDevIP->clear();
    cbbModelSelect->setCurrentIndex(0);
    mmoNotice->clear();
    picturePath_.clear();
    clearPicture();
    QTreeWidgetItemIterator it(RzCheckTree1);
    for (; *it; ++it) (*it)->setCheckState(0, Qt::Unchecked);
    showPlaceholders();
}

// Loads one board into the editor. If there is no connection or the row cannot be read, the editor
// keeps what it had.
void TfrmTvManage::showBoard(int key) {
    db::Connection* c = connection();
    boards::BoardRow r;
    if (!c || !boards::readBoard(*c, key, &r)) return;
    edtModelName->setText(r.name);
    checkingIp_ = true;  // a stored address is not typed
    edtTvDevIP->setText(r.ip);
    checkingIp_ = false;
    // The iterator reaches a parent before its children, so unticking an area cannot undo a tick
    // already set below it. Nodes without an address, such as areas, are not matched against the
    // linked list.
    QTreeWidgetItemIterator it(RzCheckTree1);
    for (; *it; ++it) {
        const QString ip = (*it)->data(0, perm::ui::kIpRole).toString();
        (*it)->setCheckState(0, !ip.isEmpty() && boards::isLinked(r.linked.trimmed(), ip) ? Qt::Checked : Qt::Unchecked);
    }
    // Text that is not a number converts to 0, and any value except 1 and 2 falls back to the
    // prompt: "2" selects the third entry, "7" the first.
    const int model = r.modelSelect.trimmed().toInt();
    cbbModelSelect->setCurrentIndex(model == 1 || model == 2 ? model : 0);
    // The path stays empty even when the board has a picture, since it stands for a picture chosen
    // in this session. On saving, an empty path sets keepNotice.
    picturePath_.clear();
    clearPicture();
    mmoNotice->clear();
    mmoNotice->setStyleSheet("color: black;");
    // "1" is a picture notice, whose text is a path below the program folder; any other flag is
    // read as text. The panel is switched explicitly in both cases, because setChecked sends no
    // signal when the button is already checked.
    if (r.noticeFlag != "1") {
        mmoNotice->setPlainText(r.notice);
        rbModelWord->setChecked(true);
        showTextPanel(true);
    } else {
        const QString file = app::ProgramFolder() + app::normalizeStoredPath(r.notice);
        // A picture that is missing or cannot be decoded leaves the "choose a picture" prompt in
        // the label, with no message.
        QImage img;
        if (QFileInfo::exists(file) && img.load(file))
            imgIDC->setPixmap(QPixmap::fromImage(img).scaled(imgIDC->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        rbmodelPic->setChecked(true);
        showTextPanel(false);
    }
    showPlaceholders();
}

// The visible save panel is the sign of an edit under way. Editing needs a single board, so the
// root (0) and no selection (-1) both lead to the message.
void TfrmTvManage::btnEditClick() {
    if (savePanel->isVisible()) {
        perm::ui::say("添加尚未完成!");
        return;
    }
    if (key_ > 0) {
        mode_ = "edt";
        savePanel->show();
        // Locking the left side keeps the user from choosing another board, so key_ still names
        // the edited one when it is saved. The timer is stopped so the list is not refilled on a
        // schedule during the edit.
        leftBar->setEnabled(false);
        Timer1->stop();
        sweepIdle();
        return;
    }
    perm::ui::say("请选择电视看板!");
}

// Deletes the selected board, or every board when the root is selected. Any edit is ended before
// the question is asked, so answering no does not bring it back.
void TfrmTvManage::btnDelClick() {
    mode_.clear();
    savePanel->hide();
    leftBar->setEnabled(true);
    db::Connection* c = connection();
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (key_ == -1 || !item || !c) {
        perm::ui::say("请先选择需要删除的电视看板信息！");
        return;
    }
    QString error;
    bool ok = true;
    if (key_ > 0) {
        // The stored name is used because the item's own text begins with the online or offline
        // mark.
        if (!perm::ui::ask("您确定要删除[" + item->data(0, kNameRole).toString() + "]的电视看板信息吗？")) return;
        ok = boards::deleteBoard(*c, key_, &error);
    } else {
        if (!perm::ui::ask("您确定要删除所有的电视看板信息吗？")) return;
        ok = boards::deleteAllBoards(*c, &error);
    }
    if (!ok) perm::ui::say("删除电视看板信息操作失败：" + error);
    // Reset before the refill, which would otherwise look for the old key. The list is read again
    // after a failure too, so it shows what the database really holds.
    key_ = -1;
    FillBoardList();
    clearEditor();
}

QString TfrmTvManage::linkedText(bool* anyTicked) const {
    QString linked;
    *anyTicked = false;
    QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(RzCheckTree1));
    for (; *it; ++it) {
        if ((*it)->checkState(0) == Qt::Unchecked) continue;
        *anyTicked = true;
        const QString ip = (*it)->data(0, perm::ui::kIpRole).toString();
        if ((*it)->checkState(0) == Qt::Checked && !ip.isEmpty()) linked += "," + ip;
    }
    return linked;
}

// Checks the fields from top to bottom and stops at the first problem with one message. It reads
// the raw text, so the caller must have removed the prompts, or a prompt would pass as a name.
bool TfrmTvManage::validateAndUpdate() {
    const QString name = edtModelName->text().trimmed();
    const QString ip = edtTvDevIP->text().trimmed();
    if (name.isEmpty()) {
        perm::ui::say("模板名称不能为空!");
        return false;
    }
    if (ip.isEmpty()) {
        perm::ui::say("Ip地址不能为空!");
        return false;
    }
    if (!boards::isIpv4(ip)) {
        perm::ui::say("您输入的IP地址有误");
        return false;
    }
    // Covers the prompt at index 0 and also -1, which a combo box reports when nothing is
    // selected.
    if (cbbModelSelect->currentIndex() <= 0) {
        perm::ui::say("请选择所属模板!");
        return false;
    }
    if (!rbModelWord->isChecked() && !rbmodelPic->isChecked()) {
        perm::ui::say("请选择所属公告方式!");
        return false;
    }
    bool ticked = false;
    boards::BoardEdit e;
    e.key = key_;
    e.name = name;
    e.ip = ip;
    e.modelSelect = QString::number(cbbModelSelect->currentIndex());
    e.linked = linkedText(&ticked);
    if (rbModelWord->isChecked()) {
        e.noticeFlag = "2";
        e.notice = mmoNotice->toPlainText();
    } else {
        e.noticeFlag = "1";
        e.notice = picturePath_;
        // No newly chosen picture, or one whose file has since gone from the program folder, sets
        // keepNotice, so that an edit of the name alone need not choose the picture again.
        e.keepNotice = picturePath_.isEmpty() || !QFileInfo::exists(app::ProgramFolder() + picturePath_);
    }
    QString error;
    db::Connection* c = connection();
    if (!c || !boards::updateBoard(*c, e, &error)) {
        // With no connection updateBoard is not called and error stays empty, so that case brings
        // its own text.
        perm::ui::say("保存数据失败：" + (c ? error : QString("数据库未连接")));
        return false;
    }
    return true;
}

void TfrmTvManage::btnSaveClick() {
    bool ticked = false;
    linkedText(&ticked);
    if (!ticked) {
        perm::ui::say("请选择设备!");
    } else if (mode_ == "edt" && key_ > 0) {
        // The prompts are real text and are removed before the check. If saving is refused,
        // showPlaceholders puts them back into the fields that are still empty.
        for (QLineEdit* e : {edtModelName, edtTvDevIP})
            if (e->text() == input_) e->clear();
        if (mmoNotice->toPlainText() == input_) mmoNotice->clear();
        if (validateAndUpdate()) {
            FillBoardList();
            btnCancleClick();
        } else {
            showPlaceholders();
        }
    }
    Timer1->start();
    if (boards::TvBoardService* service = boards::runningBoardService()) service->startWorker(boards::kGroupAll);
}

// The common way back to the resting state, used by the cancel button, by FormShow and after a
// successful save.
void TfrmTvManage::btnCancleClick() {
    mode_.clear();
    savePanel->hide();
    btnEdit->setEnabled(true);
    btnDel->setEnabled(true);
    clearEditor();
    leftBar->setEnabled(true);
    Timer1->start();
}

void TfrmTvManage::rbModelWordClick() { showTextPanel(rbModelWord->isChecked()); }

// Turns the chosen image into a JPEG in the AdPic folder and remembers its relative path. The
// board's row is not touched until saving; cancelling forgets the path but leaves the file in the
// folder.
void TfrmTvManage::imgIDCClick() {
    const QString path = chooseFile ? chooseFile() : QString();
    if (path.isEmpty()) return;
    const QString fileName = QFileInfo(path).fileName();
    // The kind is judged by the file name, before anything is read. It also picks the wording of
    // the load error and decides whether the stored name needs a new ending.
    const persons::NameKinds kinds = persons::classifyPhotoName(fileName);
    if (!kinds.any()) {
        perm::ui::say("未识别的图片格式：" + fileName);
        clearPicture();
        return;
    }
    const persons::LoadedPhoto photo = persons::loadPhotoFile(path, app::ProgramFolder());
    if (!photo.ok) {
        perm::ui::say(QString(kinds.jpeg ? "打开jpg图片失败：" : kinds.bmp ? "打开bmp图片失败：" : "打开png图片失败：") +
                      fileName);
        clearPicture();
        return;
    }
    // The page's copy, recompressed by the size of the file chosen; the chosen file stays.
    const QFileInfo chosen(photo.loadedFile);
    // The quality depends on the size in bytes of the file that was loaded, not on the pixels. -1
    // is passed when that file does not exist.
    const int quality = boards::noticePictureQuality(chosen.exists() ? chosen.size() : -1);
    QByteArray jpeg;
    {
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        photo.image.save(&buf, "JPEG", quality);
    }
    // An encoder failure leaves the array empty and takes the same way out as a result above the
    // limit, so nothing is written in either case.
    if (jpeg.isEmpty() || static_cast<std::size_t>(jpeg.size()) > boards::kMaxNoticePicture) {
        perm::ui::say("图片过大(200K)：" + fileName);
        clearPicture();
        return;
    }
    // A bitmap or PNG is stored as the JPEG it became, under a ".jpg" name.
    const QString stored = kinds.jpeg ? fileName : QFileInfo(fileName).completeBaseName() + ".jpg";
    const QString folder = app::ProgramFolder() + "AdPic/";
    QDir().mkpath(folder);
    QFile out(folder + stored);
    // A file of the same name in the folder is overwritten. A short write counts as a failure,
    // just like a file that cannot be opened.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(jpeg) != jpeg.size()) {
        perm::ui::say("保存数据失败：" + out.errorString());
        clearPicture();
        return;
    }
    out.close();
    // Set after the whole file is written, and kept relative because validateAndUpdate and
    // showBoard put the program folder in front. Choosing "a.b.png" gives "AdPic/a.b.jpg".
    picturePath_ = "AdPic/" + stored;
    imgIDC->setPixmap(QPixmap::fromImage(photo.image).scaled(imgIDC->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Checks an address while it is being typed. Text set by showBoard is skipped through checkingIp_,
// and so are an empty field and the prompt.
void TfrmTvManage::edtTvDevIPChange() {
    if (checkingIp_) return;
    const QString typed = edtTvDevIP->text();
    if (typed.isEmpty() || typed == input_) return;
    const boards::IpTyping r = boards::checkIpTyping(typed);
    if (r.message.isEmpty()) return;
    perm::ui::say(r.message);
    // Setting the corrected text fires this handler again; the flag makes that inner call return
    // at once, so the correction is not itself checked and reported.
    checkingIp_ = true;
    edtTvDevIP->setText(r.text);
    checkingIp_ = false;
}

// The timer is stopped during the refill and then started anew, so a full interval passes after
// the refill ends, however long the database took. During a sweep the caption is left alone, as it
// shows the progress.
void TfrmTvManage::Timer1Timer() {
    Timer1->stop();
    if (!sweep_) sweepIdle();
    FillBoardList();
    Timer1->start();
}
