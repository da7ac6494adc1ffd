// Page "访客管理": list, filters, photo cells and previews, export, delete,
// sign-out and the terminals' status line.
#include "visitors/TFrmVisitorManage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "base/helpers.h"
#include "base/paths.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/upkeep.h"
#include "foundation/accounts/accounts.h"
#include "foundation/data/TDM.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/apply.h"
#include "foundation/ui/msgbox.h"
#include "persons/TfrmFaceCapture.h"
#include "visitors/visitor_download.h"
#include "visitors/visitor_notices.h"
#include "visitors/visitor_settings.h"

namespace {

// Background, border and padding are given for each state because a style sheet with these rules
// replaces the native drawing of a QPushButton. The hover rules change colours only, so a button
// keeps its size under the mouse.
const char* kAccent =
    "QPushButton { background: #73C3DC; color: #FAFAFC; border: 1px solid #73C3DC; padding: 4px 12px; }"
    "QPushButton:hover { background: #4AB0D2; border-color: #4AB0D2; }"
    "QPushButton:disabled { background: #C8E6EF; border-color: #C8E6EF; }";
const char* kPlain =
    "QPushButton { background: white; color: #73C3DC; border: 1px solid #C0C0C0; padding: 4px 12px; }"
    "QPushButton:hover { background: #E5E4E3; border-color: #E5E4E3; }";
// The transparent 1px border reserves the room that the hover border needs; without it the
// button's content would shift by a pixel when the mouse enters.
const char* kPicture =
    "QPushButton { background: white; color: #333333; border: 1px solid transparent; padding: 4px 10px; }"
    "QPushButton:hover { border-color: #C0C0C0; }";

QString tr2(const char* zh, const char* en) { return texts::InLanguage(zh, en); }

// Grid columns: mark, number, state, the two photos, the data.
enum Col { kMark = 0, kNo, kState, kFace, kIdPhoto, kName, kIdNum, kPhone, kCard, kVisited, kNote, kCreated,
           kJudge, kVerify, kGender, kBirth, kEthnic, kAddress };

// The entries stand in the order of the Col enum, 18 in each, because the delegate, the click
// handler and the width code address columns by those numbers. A column added or moved here must
// be added or moved there too. The first two carry no field name: they are the mark and the
// running number.
std::vector<grid::Column> visitorColumns() {
    return {{"", {"", ""}, 40},
            {"", {"序号", "No."}, 40},
            {"Vis_IsPower", {"状态", "State"}, 70},
            {"Vis_PathPic1", {"人脸", "Face"}, 40},
            {"Vis_PathPic2", {"证件照片", "ID photo"}, 53},
            {"Vis_Name", {"姓名", "Name"}, 120},
            {"Vis_IdNum", {"身份证号", "ID number"}, 145},
            {"Vis_Phone", {"手机号", "Mobile"}, 120},
            {"Vis_IcNum", {"IC卡", "IC card"}, 110},
            {"Vis_Visitor", {"被访人", "Visited"}, 100},
            {"Vis_Note", {"备注", "Remark"}, 110},
            {"Vis_CreateTime", {"登记时间", "Registered"}, 120},
            {"Vis_JudgeDatetime", {"有效日期", "Valid until"}, 130},
            {"Vis_VerifyState", {"审核状态", "Review"}, 70},
            {"Vis_Gender", {"人员性别", "Gender"}, 70, true},
            {"Vis_Birthday", {"出生日期", "Birth date"}, 80, true},
            {"Vis_Ethnic", {"民族", "Ethnic group"}, 80, true},
            {"Vis_Address", {"住址", "Address"}, 80, true}};
}

// Review states: stored in Chinese, shown in the language.
const grid::Text kVerifyWords[] = {{"未审核", "Not reviewed"}, {"已通过", "Approved"}, {"已拒绝", "Refused"}};

// Looks the stored Chinese word up in kVerifyWords and gives its text in the current language. A
// word not in the table, an empty one included, comes back unchanged.
QString shownVerify(const QString& stored) {
    for (const grid::Text& t : kVerifyWords)
        if (stored == QString::fromUtf8(t.zh)) return grid::inLanguage(t);
    return stored;
}

// The delegate recognises a failed row by comparing the shown text with this word, so the grid's
// shownText must return exactly this text for a failed state. Writing the word separately in
// either place would lose the red colour.
QString failedWord() { return tr2("失败", "Failed"); }

// The state, photo and review cells: a photo is decoded once per shown page
// and drawn over its cell; a failed state is written in red.
class VisitorCells : public QStyledItemDelegate {
public:
    explicit VisitorCells(QTableView* view) : QStyledItemDelegate(view) {
        // The connection goes to the model the view has now, so the view must already have its
        // model when the delegate is built. Clearing on reset keeps the cache to one page and lets
        // a picture file changed under the same path be read again with the next listing.
        connect(view->model(), &QAbstractItemModel::modelReset, this, [this] { pictures_.clear(); });
    }
    // Runs for every repaint of a state or photo cell, so it must stay cheap: the file access is
    // left to picture(), which goes to the disk once per path and page.
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        if (i.column() == kFace || i.column() == kIdPhoto) {
            QStyleOptionViewItem bg(o);
            initStyleOption(&bg, i);
            bg.text.clear();
            // The base class draws the cell's background and selection first and the photo goes
            // over it; the other way round the background would cover the photo.
            QStyledItemDelegate::paint(p, bg, i);
            const QPixmap& pic = picture(i.data().toString());
            // The rectangle is one pixel smaller on each side, so the selection colour stays
            // visible as a thin frame around the photo.
            if (!pic.isNull()) p->drawPixmap(o.rect.adjusted(1, 1, -1, -1), pic);
            return;
        }
        QStyleOptionViewItem opt(o);
        opt.displayAlignment = Qt::AlignCenter;
        if (i.column() == kState && i.data().toString() == failedWord()) {
            // The base paint works on its own copy of the option and calls initStyleOption again,
            // which sets the red Text colour once more. HighlightedText is set only here, and it
            // keeps the word red while the row is selected.
            initStyleOption(&opt, i);
            opt.palette.setColor(QPalette::Text, Qt::red);
            opt.palette.setColor(QPalette::HighlightedText, Qt::red);
            QStyledItemDelegate::paint(p, opt, i);
            return;
        }
        QStyledItemDelegate::paint(p, opt, i);
    }
    // The base class calls this virtual method from its own drawing, so the centring is set after
    // the base defaults have been filled in and cannot be overwritten by them.
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        o->displayAlignment = Qt::AlignCenter;
        if (i.column() == kState && i.data().toString() == failedWord())
            o->palette.setColor(QPalette::Text, Qt::red);
    }

private:
    // Returns the thumbnail for a stored path, from the cache or freshly loaded. An empty path, a
    // path that does not resolve and an unreadable image all give a null pixmap, which is cached
    // as well, so a missing photo is not looked for on each repaint. The reference points into the
    // hash and must be used before the next insert.
    const QPixmap& picture(const QString& stored) const {
        auto it = pictures_.find(stored);
        if (it != pictures_.end()) return *it;
        QPixmap pm;
        const QString file = stored.isEmpty() ? QString() : app::ResolvePicturePath(stored);
        if (!file.isEmpty()) {
            const QImage img(file);
            // Scaled to 60 by 60 without keeping the proportions, because paint() stretches the
            // pixmap over the whole cell anyway; the smaller copy saves memory and drawing time.
            if (!img.isNull()) pm = QPixmap::fromImage(img.scaled(60, 60, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        return *pictures_.insert(stored, pm);
    }
    // Keyed by the stored path, so rows sharing a picture share one entry. It is mutable because
    // paint() is const and fills it.
    mutable QHash<QString, QPixmap> pictures_;  // of the shown page
};

db::Connection& pageConnection() { return visitorPageConnection(); }

}  // namespace

// Gives the data module's connection, or a fallback object when there is no data module, so
// callers can take a reference without testing DM. DM is looked at on each call, so callers that
// ask again follow a change.
db::Connection& visitorPageConnection() {
    // Never destroyed: at exit it would outlive Qt's table of connections.
    static db::Connection* closed = new db::Connection("TFrmVisitorManage-none");
    return DM ? DM->ADOConn1 : *closed;
}

// The order matters: connectHandlers dereferences widgets made by the build methods before it, so
// it must follow them. The saved settings are read and the form is reset last, when the controls
// exist. No listing is made here, and the time range waits for the first show.
TFrmVisitorManage::TFrmVisitorManage(QWidget* parent) : app::ModulePage("TFrmVisitorManage", "访客管理", parent) {
    setObjectName("TFrmVisitorManage");
    setStyleSheet("TFrmVisitorManage, QWidget#rzpnlVisitorManageTop { background: white; } "
                  "QHeaderView::section { background: #F5F5F5; }");
    app::WriteNationCodes(app::ProgramFolder());
    buildList();
    buildEditor();
    buildPanels();
    connectHandlers();
    connectCapture();
    GetVisitorSet();
    ResetVisitorForm();
}

TFrmVisitorManage::~TFrmVisitorManage() {
    // A sign-out still running is waited for; its notices to this page are dropped.
    signOut_.reset();
}

// Builds the page from top to bottom: tool buttons, filter bar, grid with its bar, then the
// timers. The helper lambdas add each widget to its row at once, so the order of the calls is the
// order on the screen.
void TFrmVisitorManage::buildList() {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 6, 8, 4);
    top->setSpacing(4);

    rzpnlVisitorManageTop = new QWidget;
    rzpnlVisitorManageTop->setObjectName("rzpnlVisitorManageTop");
    auto* tools = new QHBoxLayout(rzpnlVisitorManageTop);
    tools->setContentsMargins(0, 0, 0, 0);
    auto tool = [&](const char* name, const char* zh, const char* en) {
        auto* b = new QPushButton(tr2(zh, en));
        b->setObjectName(name);
        b->setStyleSheet(kPicture);
        tools->addWidget(b);
        return b;
    };
    RzBmpButton1 = tool("RzBmpButton1", "添加", "Add");
    btnCheck = tool("btnCheck", "审核", "Review");
    btnEdit = tool("btnEdit", "编辑", "Edit");
    RzBmpButton2 = tool("RzBmpButton2", "删除", "Delete");
    RzBmpButton4 = tool("RzBmpButton4", "签退", "Sign out");
    tools->addStretch();
    top->addWidget(rzpnlVisitorManageTop);

    filterBar = new QWidget;
    filterBar->setObjectName("filterBar");
    auto* filters = new QHBoxLayout(filterBar);
    filters->setContentsMargins(0, 0, 0, 0);
    auto edit = [&](const char* name, const char* zh, const char* en, int width) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setPlaceholderText(tr2(zh, en));
        e->setFixedWidth(width);
        filters->addWidget(e);
        return e;
    };
    edtVisName = edit("edtVisName", "姓名", "Name", 90);
    edtVisIdNum = edit("edtVisIdNum", "身份证号", "ID number", 130);
    edtVisPhone = edit("edtVisPhone", "手机号", "Mobile", 100);
    edtVisIcNum = edit("edtVisIcNum", "IC卡号", "IC card", 90);
    RzPanel8 = new QWidget;
    RzPanel8->setObjectName("RzPanel8");
    auto* verifyBox = new QHBoxLayout(RzPanel8);
    verifyBox->setContentsMargins(0, 0, 0, 0);
    cbbVerify = new QComboBox;
    cbbVerify->setObjectName("cbbVerify");
    // The text is what the user sees and the item data is what the filter uses. The first entry
    // holds an empty string and sets no condition; the others hold the Chinese word as stored,
    // whatever language is shown.
    cbbVerify->addItem(tr2("审核状态", "Review state"), QString());
    for (const grid::Text& t : kVerifyWords) cbbVerify->addItem(grid::inLanguage(t), QString::fromUtf8(t.zh));
    verifyBox->addWidget(cbbVerify);
    filters->addWidget(RzPanel8);
    auto* timeLabel = new QLabel(tr2("查询时间：", "Time:"));
    timeLabel->setObjectName("lblQueryTime");
    filters->addWidget(timeLabel);
    DateTimePicker1 = new QDateEdit;
    DateTimePicker2 = new QTimeEdit;
    DateTimePicker3 = new QDateEdit;
    DateTimePicker4 = new QTimeEdit;
    int i = 1;
    // The four fields form one range: start date, start time, end date, end time. The dash goes in
    // before the third, between the start and the end.
    for (QWidget* w : std::initializer_list<QWidget*>{DateTimePicker1, DateTimePicker2, DateTimePicker3, DateTimePicker4}) {
        w->setObjectName(QString("DateTimePicker%1").arg(i));
        if (i == 3) {
            auto* dash = new QLabel("-");
            dash->setObjectName("lblTimeTo");
            filters->addWidget(dash);
        }
        filters->addWidget(w);
        ++i;
    }
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker3}) {
        d->setDisplayFormat("yyyy-MM-dd");
        d->setCalendarPopup(true);
    }
    for (QTimeEdit* t : {DateTimePicker2, DateTimePicker4}) t->setDisplayFormat("HH:mm:ss");
    btnQuery = new QPushButton(tr2("查询", "Query"));
    btnQuery->setObjectName("btnQuery");
    btnQuery->setStyleSheet(kAccent);
    btnReset = new QPushButton(tr2("重置", "Reset"));
    btnReset->setObjectName("btnReset");
    btnReset->setStyleSheet(kPlain);
    rzchckbxAutoQuery = new QCheckBox(tr2("自动刷新", "Auto refresh"));
    rzchckbxAutoQuery->setObjectName("rzchckbxAutoQuery");
    filters->addWidget(btnQuery);
    filters->addWidget(btnReset);
    filters->addWidget(rzchckbxAutoQuery);
    filters->addStretch();
    top->addWidget(filterBar);

    grid_ = new grid::PagedGrid(pageConnection(), visitors::visitorMember(), visitorColumns(),
                                grid::BarOrder::ListAfter);
    grid_->setObjectName("dbgrdhVistor");
    grid_->view->setObjectName("dbgrdhVistor");
    grid_->view->verticalHeader()->setDefaultSectionSize(40);
    grid_->view->horizontalHeader()->setFixedHeight(45);
    // One delegate serves the three columns and tells them apart by column number. It belongs to
    // the view, since setItemDelegateForColumn does not take ownership.
    auto* cells = new VisitorCells(grid_->view);
    for (int c : {kState, kFace, kIdPhoto}) grid_->view->setItemDelegateForColumn(c, cells);
    // Turns stored values into shown ones and leaves the rows themselves as they were read. An
    // empty state stays empty, "1" and "0" have their own words, and any other value counts as
    // failed.
    grid_->model().shownText = [](int column, const QString& stored) {
        switch (column) {
        case kState:
            if (stored.isEmpty()) return QString();
            if (stored == "1") return tr2("成功", "Sent");
            if (stored == "0") return tr2("待下发", "Pending");
            return failedWord();
        case kCreated:
        case kJudge: return visitors::storedTimeText(stored);
        case kVerify: return shownVerify(stored);
        case kGender: return texts::StoredWordInLanguage(app::GenderWords(), stored);
        case kEthnic: return texts::StoredWordInLanguage(app::NationWords(), stored);
        // The photo columns must pass through here unchanged, because the delegate takes the
        // cell's text as the path of the picture.
        default: return stored;
        }
    };
    // The mark column toggles the mark; a photo cell shows its photo.
    disconnect(grid_->view, &QTableView::clicked, grid_, nullptr);
    // The mouse position is converted to page coordinates because the preview panels are children
    // of the page, not of the grid.
    connect(grid_->view, &QTableView::clicked, this, [this](const QModelIndex& i) {
        dbgrdhVistorCellClick(i.row(), i.column(), mapFromGlobal(QCursor::pos()));
    });
    // A press comes before the click, so an open preview disappears as soon as the button goes
    // down, and the click that follows may open another.
    connect(grid_->view, &QTableView::pressed, this, [this] { dbgrdhVistorMouseDown(); });
    grid_->pageCheck->setText(QString());
    // The page's tick box is moved into the header, above the 40 pixel wide mark column. A widget
    // hides when it gets a new parent, so the show() below is needed.
    grid_->pageCheck->setParent(grid_->view->horizontalHeader());
    grid_->pageCheck->move(13, 14);
    grid_->pageCheck->show();
    btnSelectExport = new QPushButton(tr2("导出", "Export"));
    btnSelectExport->setObjectName("btnSelectExport");
    btnSelectExport->setStyleSheet(kPicture);
    grid_->barStart->addWidget(grid_->allButton);
    grid_->barStart->addWidget(grid_->allCheck);
    grid_->barStart->addWidget(btnSelectExport);
    RzPanelRZConnState = new QLabel;
    RzPanelRZConnState->setObjectName("RzPanelRZConnState");
    RzPanelRZConnState->setMinimumWidth(260);
    RzPanelRZConnState->setAlignment(Qt::AlignCenter);
    grid_->barStart->addStretch();
    grid_->barStart->addWidget(RzPanelRZConnState);
    top->addWidget(grid_, 1);

    // This timer is only prepared here; FormShow starts it. It then ticks every 8 seconds all the
    // time, and the tick box decides whether a tick does anything.
    tmrAutoQuery = new QTimer(this);
    tmrAutoQuery->setInterval(8000);
    // Runs from the construction on, every 30 seconds, even if the page has not been shown yet.
    tmr_RZDevStateCheck = new QTimer(this);
    tmr_RZDevStateCheck->setInterval(30000);
    tmr_RZDevStateCheck->start();
    // One shot, started by FormShow: after 100 ms the event loop has had time to lay the page out,
    // and the column widths can be computed from the grid's real width.
    Timer_ShowGox4 = new QTimer(this);
    Timer_ShowGox4->setSingleShot(true);
    Timer_ShowGox4->setInterval(100);
}

// These panels are children of the page but in no layout, so they float over the grid. They start
// hidden, and the code that shows one also places it and raises it above its siblings.
void TFrmVisitorManage::buildPanels() {
    // Photo previews.
    rzpnlShowPic = new QLabel(this);
    rzpnlShowPic->setObjectName("rzpnlShowPic");
    rzpnlShowPic->setStyleSheet("QLabel { background: white; border: 1px solid #C0C0C0; }");
    rzpnlShowPic->hide();
    RzPanelPic = new QLabel(this);
    RzPanelPic->setObjectName("RzPanelPic");
    // The fixed size and the scaled contents make every wide image fit one frame; rzpnlShowPic
    // instead takes the size of its image.
    RzPanelPic->setFixedSize(305, 313);
    RzPanelPic->setScaledContents(true);
    RzPanelPic->setStyleSheet("QLabel { background: white; border: 1px solid #C0C0C0; }");
    RzPanelPic->hide();

    // Progress of the sign-out.
    GroupBox19 = new QGroupBox(tr2("进度提示", "Progress"), this);
    GroupBox19->setObjectName("GroupBox19");
    GroupBox19->setFixedSize(705, 137);
    GroupBox19->setStyleSheet("QGroupBox { background: white; border: 1px solid #73C3DC; }");
    auto* pg = new QVBoxLayout(GroupBox19);
    RzProgressStatus1 = new QProgressBar;
    RzProgressStatus1->setRange(0, 100);
    Label4 = new QLabel;
    Label4->setObjectName("Label4");
    pg->addWidget(RzProgressStatus1);
    pg->addWidget(Label4);
    GroupBox19->hide();

    // Export panel.
    RzPanel17 = new QFrame(this);
    RzPanel17->setObjectName("RzPanel17");
    RzPanel17->setStyleSheet("QFrame#RzPanel17 { background: white; border: 1px solid #C0C0C0; }");
    RzPanel17->setFixedSize(380, 190);
    auto* ex = new QVBoxLayout(RzPanel17);
    auto* title = new QLabel(tr2("选择导出信息", "Choose what to export"));
    title->setObjectName("lblExportTitle");
    // A title bar in the accent colour, the choices below it.
    title->setFixedHeight(36);
    title->setStyleSheet("QLabel { background: #73C3DC; color: white; font-weight: bold; padding-left: 12px; }");
    ex->setContentsMargins(1, 1, 1, 12);
    ex->addWidget(title);
    ex->addStretch();
    chkExportData = new QCheckBox(tr2("人员信息", "Visitor data"));
    chkExportData->setObjectName("chkExportData");
    chkExportPictures = new QCheckBox(tr2("人员图片", "Visitor pictures"));
    chkExportPictures->setObjectName("chkExportPictures");
    auto* checks = new QHBoxLayout;
    checks->addWidget(chkExportData);
    checks->addWidget(chkExportPictures);
    checks->setContentsMargins(24, 0, 24, 0);
    ex->addLayout(checks);
    ex->addStretch();
    RzProgressStatus3 = new QProgressBar;
    // The range is a percentage, so writeExport turns its picture counts into 0 to 100 before
    // setting the value.
    RzProgressStatus3->setRange(0, 100);
    ex->addWidget(RzProgressStatus3);
    auto* buttons = new QHBoxLayout;
    RzBitBtn1 = new QPushButton(tr2("确定", "OK"));
    RzBitBtn1->setObjectName("RzBitBtn1");
    RzBitBtn1->setStyleSheet(kAccent);
    RzBmpButton8 = new QPushButton(tr2("取消", "Cancel"));
    RzBmpButton8->setObjectName("RzBmpButton8");
    RzBmpButton8->setStyleSheet(kPlain);
    buttons->addStretch();
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBmpButton8);
    buttons->setContentsMargins(0, 0, 12, 0);
    ex->addLayout(buttons);
    RzPanel17->hide();
}

void TFrmVisitorManage::connectHandlers() {
    connect(btnQuery, &QPushButton::clicked, this, &TFrmVisitorManage::btnQueryClick);
    connect(btnReset, &QPushButton::clicked, this, &TFrmVisitorManage::btnResetClick);
    connect(tmrAutoQuery, &QTimer::timeout, this, &TFrmVisitorManage::tmrAutoQueryTimer);
    connect(tmr_RZDevStateCheck, &QTimer::timeout, this, &TFrmVisitorManage::tmr_RZDevStateCheckTimer);
    connect(Timer_ShowGox4, &QTimer::timeout, this, &TFrmVisitorManage::Timer_ShowGox4Timer);
    connect(RzBmpButton1, &QPushButton::clicked, this, &TFrmVisitorManage::RzBmpButton1Click);
    connect(btnCheck, &QPushButton::clicked, this, &TFrmVisitorManage::btnCheckClick);
    connect(btnEdit, &QPushButton::clicked, this, &TFrmVisitorManage::btnEditClick);
    connect(RzBmpButton2, &QPushButton::clicked, this, &TFrmVisitorManage::RzBmpButton2Click);
    connect(RzBmpButton4, &QPushButton::clicked, this, &TFrmVisitorManage::RzBmpButton4Click);
    connect(btnSelectExport, &QPushButton::clicked, this, &TFrmVisitorManage::btnSelectExportClick);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TFrmVisitorManage::RzBitBtn1Click);
    connect(RzBmpButton8, &QPushButton::clicked, this, &TFrmVisitorManage::RzBmpButton8Click);
    // The select-all control also leaves the auto refresh off (a listing would clear the marks).
    connect(grid_->allButton, &QPushButton::clicked, this, [this] { rzchckbxAutoQuery->setChecked(false); });
    // The review-state list reads grey while it sets no condition.
    auto greyVerify = [this] {
        // Index 0 is the entry with no condition. The call further down sets the colour once at
        // the start, since the signal comes only when the index changes.
        cbbVerify->setStyleSheet(cbbVerify->currentIndex() == 0 ? "QComboBox { color: #C0C0C0; }" : QString());
    };
    connect(cbbVerify, &QComboBox::currentIndexChanged, this, greyVerify);
    greyVerify();
    // The terminals' status line: each heartbeat, queued from the server's thread.
    connect(&visitors::visitorNotices(), &visitors::VisitorNotices::heartbeat, this,
            [this](const QString& ip, const QString& time) {
                RzPanelRZConnState->setText("[" + ip + "]" + tr2("设备连接成功:", "connected: ") + time);
            },
            Qt::QueuedConnection);
    connect(&visitors::visitorNotices(), &visitors::VisitorNotices::settingsSaved, this,
            &TFrmVisitorManage::GetVisitorSet, Qt::QueuedConnection);
}

// Only the fixed words follow the language; the detail, such as a database error or a path, is
// appended as it is.
void TFrmVisitorManage::say(const char* zh, const char* en, const QString& detail) const {
    app::ShowMessageBoxEx(tr2(zh, en) + detail, texts::CurrentLanguage);
}

void TFrmVisitorManage::sayText(const QString& text) const { app::ShowMessageBoxEx(text, texts::CurrentLanguage); }

// The choice comes back in the shared app::MessageBoxAnswer, so it is read right after the box,
// before another box can replace it. Only 1 counts as yes.
bool TFrmVisitorManage::ask(const char* zh, const char* en) const {
    app::ShowMessageBoxEx_Choose(tr2(zh, en), texts::CurrentLanguage);
    return app::MessageBoxAnswer == 1;
}

void TFrmVisitorManage::showEvent(QShowEvent* e) {
    ModulePage::showEvent(e);
    // Coming back to the page must not reset the time range the user has chosen, so FormShow runs
    // for the first show only.
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TFrmVisitorManage::resizeEvent(QResizeEvent* e) {
    ModulePage::resizeEvent(e);
    placeEditor();
}

void TFrmVisitorManage::FormShow() {
    // The time range: yesterday 00:00:00 to today 23:59:59; nothing listed yet.
    const QDate today = clock().date();
    DateTimePicker1->setDate(today.addDays(-1));
    DateTimePicker2->setTime(QTime(0, 0, 0));
    DateTimePicker3->setDate(today);
    DateTimePicker4->setTime(QTime(23, 59, 59));
    Timer_ShowGox4->start();
    tmrAutoQuery->start();
}

// ---- list ---------------------------------------------------------------------------

visitors::VisitorFilter TFrmVisitorManage::currentFilter() const {
    visitors::VisitorFilter f;
    f.start = QDateTime(DateTimePicker1->date(), DateTimePicker2->time());
    f.end = QDateTime(DateTimePicker3->date(), DateTimePicker4->time());
    f.name = edtVisName->text();
    f.idNumber = edtVisIdNum->text();
    f.phone = edtVisPhone->text();
    f.cardNumber = edtVisIcNum->text();
    // While the review column is switched off its condition stays unset, even if the hidden list
    // still holds a choice.
    if (reviewShown_) f.verifyState = cbbVerify->currentData().toString();
    return f;
}

// Checks the range, removes rows without an id, then lists with the current filter. Returns true
// only if the listing worked. A reversed time range is reported to the user, while a failed
// clean-up ends quietly before the grid is touched.
bool TFrmVisitorManage::QueryFirstPage() {
    const visitors::VisitorFilter f = currentFilter();
    if (visitors::startAfterEnd(f)) {
        say("开始时间不能大于结束时间", "The start time cannot be after the end time");
        return false;
    }
    // Failures of a listing are swallowed: the grid keeps what it showed.
    if (!visitors::deleteRowsWithoutId(pageConnection())) return false;
    grid_->view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const bool ok = grid_->query(visitors::visitorWhere(pageConnection().engine(), f));
    // Up to 10 rows the scroll bar is switched off: 10 rows of 40 pixels and the 45 pixel header
    // take 445 pixels. A failed listing leaves it on "as needed".
    if (ok)
        grid_->view->setVerticalScrollBarPolicy(grid_->model().rowCount() > 10 ? Qt::ScrollBarAsNeeded
                                                                               : Qt::ScrollBarAlwaysOff);
    return ok;
}

void TFrmVisitorManage::btnQueryClick() {
    // A new listing clears the marks, so the two tick boxes must not go on claiming that
    // everything is marked.
    if (grid_->allCheck->isChecked()) grid_->allCheck->setChecked(false);
    if (grid_->pageCheck->isChecked()) grid_->pageCheck->setChecked(false);
    QueryFirstPage();
}

// Puts back the text filters and the review state; the time range stays, and nothing is listed
// until the next query.
void TFrmVisitorManage::btnResetClick() {
    cbbVerify->setCurrentIndex(0);
    for (QLineEdit* e : {edtVisName, edtVisIdNum, edtVisPhone, edtVisIcNum}) e->clear();
}

void TFrmVisitorManage::tmrAutoQueryTimer() {
    // No listing during a sign-out: it would clear the marks the sign-out was started with.
    // Otherwise a tick does the same as the query button.
    if (rzchckbxAutoQuery->isChecked() && !signOutBusy()) btnQueryClick();
}

void TFrmVisitorManage::Timer_ShowGox4Timer() {
    QTableView* v = grid_->view;
    const int w = v->width();
    const int widths[] = {120, 145, 120, 110, 100, 110};
    const int columns = reviewShown_ ? 9 : 8;
    // Only a grid wider than 1400 pixels shares out spare room, evenly over the data columns. With
    // 1500 pixels and the review column shown, each gets (1500 - 1300) / 9 = 22 more, so the name
    // goes from 120 to 142; without that column it is 200 / 8 = 25.
    const int extra = w > 1400 ? (w - 1300) / columns : 0;
    // The six widths belong to the adjacent columns from kName to kNote, so these must stay next
    // to each other in the enum.
    for (int c = 0; c < 6; ++c) v->setColumnWidth(kName + c, widths[c] + extra);
    if (reviewShown_) {
        v->setColumnWidth(kCreated, 130 + extra);
        v->setColumnWidth(kJudge, 130 + extra);
        v->setColumnWidth(kVerify, 70 + extra);
    } else {
        // Without the review column a grid of up to 1400 pixels gives the two time columns 180 and
        // 200 pixels instead of 130 each, which fills part of the free space.
        v->setColumnWidth(kCreated, (w > 1400 ? 130 : 180) + extra);
        v->setColumnWidth(kJudge, (w > 1400 ? 130 : 200) + extra);
    }
    // Comes after the widths are set, because the titles have to fit the final columns.
    texts::fitColumnTitles(v);
    placeEditor();
}

void TFrmVisitorManage::dbgrdhVistorMouseDown() {
    rzpnlShowPic->hide();
    RzPanelPic->hide();
}

void TFrmVisitorManage::dbgrdhVistorCellClick(int row, int column, const QPoint& pagePos) {
    dbgrdhVistorMouseDown();
    if (column == kMark) {
        grid_->toggleRow(row);
        return;
    }
    // The row is checked against the model before it is used as an index, so a click that no
    // longer matches a row does nothing.
    if ((column != kFace && column != kIdPhoto) || row < 0 || row >= grid_->model().rowCount()) return;
    const QString file = app::ResolvePicturePath(grid_->model().rows[static_cast<std::size_t>(row)][column]);
    if (file.isEmpty()) return;
    const QImage img(file);
    if (img.isNull()) return;
    // Images narrower than 650 pixels are shown at their own size, wider ones scaled into the
    // fixed frame.
    QLabel* panel = img.width() < 650 ? rzpnlShowPic : RzPanelPic;
    if (panel == rzpnlShowPic) {
        rzpnlShowPic->setPixmap(QPixmap::fromImage(img));
        // Two pixels more each way leave room for the 1 pixel border.
        rzpnlShowPic->setFixedSize(img.size() + QSize(2, 2));
    } else {
        RzPanelPic->setPixmap(QPixmap::fromImage(img));
    }
    // The preview opens 10 below and 20 right of the mouse and is pushed back if it would leave
    // the page. On a page of 1200 by 700, a click at (900, 500) on a 400 by 300 image gives a 402
    // by 302 panel: 510 + 302 passes 700, so the top becomes 398, and the left becomes 798 instead
    // of 920. Small-panel images 500 or more high start at 10.
    int top = pagePos.y() + 10;
    if (top + panel->height() > height()) top = std::max(0, height() - panel->height());
    if (panel == rzpnlShowPic && img.height() >= 500) top = 10;
    panel->move(std::min(pagePos.x() + 20, std::max(0, width() - panel->width())), top);
    panel->show();
    panel->raise();
}

// ---- export -------------------------------------------------------------------------

void TFrmVisitorManage::btnSelectExportClick() {
    int marked = 0;
    if (grid_->listed()) {
        grid::Where w = grid_->where();
        w.add(grid_->member().mark + " <> 0");
        db::Query q(pageConnection());
        if (grid::run(q, grid::countSql(grid_->member(), w), w)) marked = q.fieldInt("C");
    }
    if (marked <= 0) {
        say("请先选择需要导出的访客信息！", "Please select the visitors to export first!");
        return;
    }
    // Each opening starts from the same choice, data without pictures, whatever was ticked last
    // time.
    chkExportData->setChecked(true);
    chkExportPictures->setChecked(false);
    RzProgressStatus3->setValue(0);
    RzProgressStatus3->hide();
    RzPanel17->move((width() - RzPanel17->width()) / 2, (height() - RzPanel17->height()) / 2);
    RzPanel17->show();
    RzPanel17->raise();
}

void TFrmVisitorManage::RzBmpButton8Click() {
    RzPanel17->hide();
    RzProgressStatus3->hide();
}

// Exports the rows read with the grid's current conditions and returns false after telling the
// user about a failure. The rows are read before anything is written, so a failed read leaves no
// output. The folder is used only for pictures and the file only for data; the caller may leave
// the other one unused.
bool TFrmVisitorManage::writeExport(const QString& file, const QString& folder, bool data, bool pictures) {
    std::vector<QStringList> rows;
    QString error;
    if (!visitors::exportRows(pageConnection(), grid_->where(), &rows, &error)) {
        say("导出失败：", "Export failed: ", error);
        return false;
    }
    RzProgressStatus3->show();
    RzProgressStatus3->setValue(0);
    if (pictures)
        visitors::copyExportPictures(rows, folder, [this](int done, int all) {
            // With 3 of 8 pictures done the bar shows 37; a total of 0 counts as finished and
            // avoids a division by zero.
            RzProgressStatus3->setValue(all > 0 ? done * 100 / all : 100);
        });
    // Pictures come first, so by now they are already copied, and a failure of the table below
    // does not remove them.
    if (!data) return true;
    QStringList titles;
    for (const visitors::ExportColumn& c : visitors::exportColumns()) titles << grid::inLanguage(c.title);
    if (!grid::writeFileAtomically(file, grid::csvBytes(titles, rows), &error)) {
        say("导出失败：", "Export failed: ", error);
        return false;
    }
    RzProgressStatus3->setValue(100);
    return true;
}

void TFrmVisitorManage::RzBitBtn1Click() {
    QString error;
    // Counted again, since the panel does not block the page and the marks may have changed since
    // it opened. A failed count gives -1 and is answered like an empty selection.
    const int marked = [&] {
        grid::Where w = grid_->where();
        w.add(grid_->member().mark + " <> 0");
        db::Query q(pageConnection());
        return grid::run(q, grid::countSql(grid_->member(), w), w) ? q.fieldInt("C") : -1;
    }();
    if (marked <= 0) {
        say("请先选择需要导出的访客信息！", "Please select the visitors to export first!");
        return;
    }
    const bool data = chkExportData->isChecked(), pictures = chkExportPictures->isChecked();
    bool written = false;
    QString target;
    if (pictures) {
        // A chooser set from outside takes the place of the folder dialog; an empty result means
        // cancelled in both cases.
        const QString folder = exportFolderChooser
                                   ? exportFolderChooser()
                                   : QFileDialog::getExistingDirectory(this, tr2("请选择人员导出文件夹",
                                                                                 "Choose the export folder"));
        // Cancelling closes the panel and leaves before the marks are cleared, so the user can
        // start again with the same selection.
        if (folder.isEmpty()) return RzBmpButton8Click();
        target = QDir::cleanPath(folder);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The table takes the day as its name and goes into the same folder as the pictures, so a
        // second export there on the same day uses the same name. It is written only if the data
        // box is ticked.
        written = writeExport(target + "/" + clock().toString("yyyyMMdd") + ".csv", target, data, true);
        QApplication::restoreOverrideCursor();
    } else if (data) {
        const QString suggested = tr2("访客信息", "Visitors") + clock().toString("yyyyMMddhhmmss");
        QString file = grid::chooseExportFile(this, suggested);
        if (file.isEmpty()) return RzBmpButton8Click();
        file = grid::withCsvExtension(file);
        // The closing message names the folder in both branches, not the file.
        target = QFileInfo(file).absolutePath();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        written = writeExport(file, QString(), true, false);
        QApplication::restoreOverrideCursor();
    }
    RzBmpButton8Click();
    if (written) {
        if (data && !pictures) say("数据导出成功！", "Data exported!");
        say("文件保存至", "Saved to ", target);
    }
    // Unticking the boxes clears the marks they set.
    if (grid_->allCheck->isChecked()) grid_->allButtonClick();
    if (grid_->pageCheck->isChecked()) {
        // setChecked sends no clicked signal, so the handler is called by hand, after the box has
        // its new state.
        grid_->pageCheck->setChecked(false);
        grid_->pageCheckClick();
    }
}

// ---- delete, sign-out, status ----------------------------------------------------------

void TFrmVisitorManage::RzBmpButton2Click() {
    // The auto refresh stays off while the question is open: the message box keeps the event loop
    // running, and a refresh behind it would clear the marks before the delete.
    const bool autoQuery = rzchckbxAutoQuery->isChecked();
    rzchckbxAutoQuery->setChecked(false);
    // The auto refresh comes back as it was, whatever the outcome.
    const auto restore = qScopeGuard([&] { rzchckbxAutoQuery->setChecked(autoQuery); });
    QString error;
    const int marked = grid_->listed() ? visitors::countMarked(pageConnection(), &error) : 0;
    // A negative count means the query failed and is reported with its error text, apart from the
    // plain case of nothing marked. A page not listed yet counts as 0.
    if (marked < 0) {
        say("删除访客信息操作失败：", "Deleting visitors failed: ", error);
        return;
    }
    if (marked == 0) {
        say("请先选择需要删除的访客信息！", "Please select the visitors to delete first!");
        return;
    }
    if (!ask("您确定要删除所有选择的访客信息吗？", "Delete all selected visitors?")) return;
    if (visitors::deleteMarked(pageConnection(), &error) < 0) {
        say("删除访客信息操作失败：", "Deleting visitors failed: ", error);
        return;
    }
    // Lists again so the deleted rows disappear; this happens before the guard puts the auto
    // refresh back.
    QueryFirstPage();
}

void TFrmVisitorManage::setBusy(bool busy) {
    // While the sign-out runs nothing on the page may list, page or mark.
    for (QWidget* w : std::initializer_list<QWidget*>{rzpnlVisitorManageTop, filterBar, grid_, rzpnlVisitorInfo})
        w->setEnabled(!busy);
}

// Checks the selection, the terminals and the user's consent, then hands the work to a thread and
// returns at once. Each early exit restores the auto refresh itself. After the start that falls to
// signOutFinished, which is why the old state travels with the callback.
void TFrmVisitorManage::RzBmpButton4Click() {
    if (signOutBusy()) return;
    const bool autoQuery = rzchckbxAutoQuery->isChecked();
    rzchckbxAutoQuery->setChecked(false);
    const int marked = grid_->listed() ? visitors::countMarked(pageConnection()) : 0;
    if (marked <= 0) {
        say("请先选择需要签退的访客信息！", "Please select the visitors to sign out first!");
        rzchckbxAutoQuery->setChecked(autoQuery);
        return;
    }
    if (app::visitorTerminals().snapshot().empty()) {
        say("尚未配置设备，无法进行手动签退！", "No visitor terminal is configured; the sign-out cannot run!");
        rzchckbxAutoQuery->setChecked(autoQuery);
        return;
    }
    if (!ask("您确定要签退所有选择的访客信息吗？", "Sign out all selected visitors?")) {
        rzchckbxAutoQuery->setChecked(autoQuery);
        return;
    }
    setBusy(true);
    // Centred across and 320 from the top, or higher on a low page: with a height of 400 the box,
    // 137 high, starts at 263. Never above the top edge.
    GroupBox19->move((width() - GroupBox19->width()) / 2, std::min(320, std::max(0, height() - GroupBox19->height())));
    RzProgressStatus1->setValue(0);
    Label4->setText(tr2("正在准备签退访客", "Preparing the sign-out"));
    GroupBox19->show();
    GroupBox19->raise();
    // The callbacks come from the worker, which must not touch widgets. They only post a call to
    // the page's own thread, and the weak pointer is tested again there, as the page may be gone
    // by then.
    QPointer<TFrmVisitorManage> self(this);
    signOut_ = std::make_unique<app::ThreadDeleteVisitor>(
        devices::deviceWrapper(), marked, accounts::CurrentOperator,
        app::ThreadDeleteVisitor::Callbacks{
            [self](int percent, const QString& label) {
                QMetaObject::invokeMethod(
                    self, [self, percent, label] { if (self) self->signOutProgress(percent, label); },
                    Qt::QueuedConnection);
            },
            [self, autoQuery](int) {
                QMetaObject::invokeMethod(
                    self, [self, autoQuery] { if (self) self->signOutFinished(autoQuery); }, Qt::QueuedConnection);
            }});
    signOut_->start();
}

void TFrmVisitorManage::signOutProgress(int percent, const QString& label) {
    RzProgressStatus1->setValue(percent);
    // The label names the visitor; the words around the name follow the language.
    QString shown = label;
    if (label.startsWith(QString::fromUtf8("正在签退访客【")) && texts::CurrentLanguage != 0)
        shown = tr2("正在签退访客【", "Signing out [") + label.mid(7, label.size() - 8) + tr2("】", "]");
    Label4->setText(shown);
}

void TFrmVisitorManage::signOutFinished(bool autoQuery) {
    // The worker has sent its last notice but may still be winding up, so it is joined before the
    // object is released. Only then are the controls enabled, so a new sign-out cannot meet the
    // old one.
    if (signOut_) signOut_->join();
    signOut_.reset();
    GroupBox19->hide();
    setBusy(false);
    say("签退访客信息操作完成！", "The sign-out is finished!");
    // Restored only after the message is closed, so no refresh runs behind it. The listing that
    // follows shows the new states.
    rzchckbxAutoQuery->setChecked(autoQuery);
    QueryFirstPage();
}

// Compares each terminal's last heartbeat with the current time and writes the status line for
// those silent for 60 seconds or more. With a check every 30 seconds, a lost terminal usually
// shows up 60 to 90 seconds after its last heartbeat. The next heartbeat overwrites the text.
void TFrmVisitorManage::tmr_RZDevStateCheckTimer() {
    // Stopped during the check and started again at the end, so the next 30 seconds count from
    // when the check is done.
    tmr_RZDevStateCheck->stop();
    const QDateTime now = clock();
    for (const auto& [ip, time] : visitors::visitorNotices().lastSeen()) {
        if (time.isEmpty()) continue;
        const QDateTime seen = QDateTime::fromString(time, "yyyy-MM-dd hh:mm:ss");
        // A time that cannot be parsed is passed over and not taken for a lost terminal. All
        // terminals share one label, so if several are silent the last one in the loop stays
        // visible.
        if (seen.isValid() && seen.secsTo(now) >= 60)
            RzPanelRZConnState->setText("[" + ip + "]" + tr2("设备断线", "terminal off line"));
    }
    tmr_RZDevStateCheck->start();
}
