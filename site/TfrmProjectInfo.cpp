// Page "项目信息".
#include "site/TfrmProjectInfo.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QWebEngineView>

#include "base/helpers.h"
#include "base/paths.h"
#include "boards/board_frame.h"
#include "boards/board_service.h"
#include "boards/board_statistics.h"
#include "db/connection.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "site/area_codes.h"
#include "site/chart_view.h"
#include "site/look.h"
#include "site/region_lists.h"

using namespace site;

namespace {

// The language is read when the call is made. Captions set in the constructor therefore keep the
// language of that moment, while texts built later, such as the units in setFigures(), follow the
// current one.
QString tr2(const char* zh, const char* en) { return texts::InLanguage(zh, en); }
void say(const QString& text) { app::ShowMessageBoxEx(text, texts::CurrentLanguage); }

// Stored in Chinese, shown in the language.
struct Choice {
    // zh goes into the combo box as item data and from there into the database; en is only ever
    // shown.
    const char *zh, *en;
};
// Changing a Chinese text here cuts the link to projects already stored under the old one:
// selectText() then finds no entry for them. The order is the order in the list, one place further
// down because "None" comes first.
const Choice kClasses[] = {{"房屋建筑工程", "Building works"},
                           {"市政公用工程", "Municipal works"},
                           {"机电安装工程", "Mechanical and electrical"},
                           {"铁路工程", "Railway works"},
                           {"公路工程", "Highway works"},
                           {"港口与航道工程", "Port and waterway works"},
                           {"水利水电工程", "Water and hydropower"},
                           {"电力工程", "Power works"},
                           {"矿山工程", "Mining works"},
                           {"冶炼工程", "Smelting works"},
                           {"化工石油工程", "Chemical and petroleum"},
                           {"通信工程", "Telecommunication works"},
                           {"其他", "Other"}};
// The entry at position i here is at index i + 1 in cbbState: a stored "在建" is position 2 and is
// selected as index 3.
const Choice kStates[] = {{"筹备", "Preparing"}, {"立项", "Approved"}, {"在建", "Under construction"},
                          {"停工", "Suspended"}, {"完工", "Completed"}};

// The grid's labels in the language.
QString shownLabel(const QString& zh) {
    // The key is the Chinese label exactly as projectGridLabels() and projectGridRows() deliver
    // it. A label without a pair here falls through to the end and is shown in Chinese in either
    // language.
    static const std::pair<const char*, const char*> kLabels[] = {
        {"项目名称", "Project name"},  {"总包单位", "General contractor"}, {"社会信用代码", "Credit code"},
        {"项目分类", "Classification"}, {"项目状态", "Project state"},     {"所在地区", "Region"},
        {"项目地点", "Site address"},  {"施工许可证号", "Permit number"},  {"开工日期", "Start date"},
        {"竣工日期", "Completion date"}, {"联系人", "Contact person"},     {"联系电话", "Telephone"},
        {"建设单位", "Building owner"}, {"项目坐标", "Coordinates"}};
    for (const auto& [c, e] : kLabels)
        if (zh == QString::fromUtf8(c)) return texts::InLanguage(c, e);
    return zh;
}

// Turns a stored date text into a date for the editor. Empty, unreadable and invalid texts all
// give today, since a QDateEdit has no empty state; saving then stores the date that is displayed.
QDate storedDate(const QString& text) {
    const auto dt = text.isEmpty() ? std::nullopt : app::StrToDateTimeEx(text);
    return dt && dt->isValid() ? dt->date() : QDate::currentDate();
}

// Builds one framed tile, the figure above its caption, and returns the figure's label so that
// setFigures() can fill it later. The box has no parent yet; it gets one when the row is added to
// the page's layout.
QLabel* figureBox(QHBoxLayout* row, const QString& caption, const char* name) {
    auto* box = new QFrame;
    box->setStyleSheet("QFrame { background: white; border: 1px solid #E5E4E3; }");
    auto* v = new QVBoxLayout(box);
    auto* value = new QLabel;
    value->setObjectName(name);
    value->setAlignment(Qt::AlignCenter);
    // QLabel is itself a QFrame, so the box's style rule would draw a border around both labels as
    // well; "border: none" keeps the frame to the box.
    value->setStyleSheet("border: none; color: #73C3DC; font-size: 22px;");
    auto* label = new QLabel(caption);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("border: none; color: #333333;");
    v->addWidget(value);
    v->addWidget(label);
    row->addWidget(box);
    return value;
}

void selectText(QComboBox* box, const QString& stored) {
    // None ("无" or empty) is the first entry; an unknown text selects nothing.
    const QString v = shownChoice(stored);
    // findData() compares the Chinese item data and not the shown text, so this works the same in
    // both languages. The box must have been filled before.
    box->setCurrentIndex(v.isEmpty() ? 0 : box->findData(v));
}

}  // namespace

// Builds the widgets and connections only. Nothing is read from the database here; that waits for
// the first showEvent().
TfrmProjectInfo::TfrmProjectInfo(db::Connection& c, QWidget* parent) : QWidget(parent), conn_(c) {
    setObjectName("TfrmProjectInfo");
    setWindowTitle(tr2("项目信息", "Project information"));
    setStyleSheet("QWidget#TfrmProjectInfo { background: white; }");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    mainPanel = new QWidget;
    outer->addWidget(mainPanel);
    auto* page = new QVBoxLayout(mainPanel);

    rzpnlProTop = new QWidget;
    rzpnlProTop->setObjectName("rzpnlProTop");
    auto* top = new QHBoxLayout(rzpnlProTop);
    top->setContentsMargins(8, 4, 8, 4);
    auto* title = new QLabel(tr2("项目信息", "Project information"));
    title->setStyleSheet("color: #333333; font-size: 15px;");
    top->addWidget(title);
    top->addStretch();
    btnEdit = new QPushButton(tr2("编辑", "Edit"));
    btnEdit->setObjectName("btnEdit");
    btnEdit->setStyleSheet(kPictureButton);
    top->addWidget(btnEdit);
    page->addWidget(rzpnlProTop);

    // Each project takes seven rows of four columns: label, value, label, value. FillProjectGrid()
    // relies on the even columns being the label columns.
    rzstrngrdProInfo = new QTableWidget(7, 4);
    rzstrngrdProInfo->setObjectName("rzstrngrdProInfo");
    rzstrngrdProInfo->horizontalHeader()->hide();
    rzstrngrdProInfo->verticalHeader()->hide();
    rzstrngrdProInfo->verticalHeader()->setDefaultSectionSize(26);
    rzstrngrdProInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rzstrngrdProInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rzstrngrdProInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rzstrngrdProInfo->setSelectionMode(QAbstractItemView::NoSelection);
    rzstrngrdProInfo->setStyleSheet("QTableWidget { gridline-color: #C0C0C0; font-family: 微软雅黑; }");
    // Seven rows of 26 pixels plus 4 make 186, the height of one project. With the scroll bars
    // off, the row height and this figure have to be changed together.
    rzstrngrdProInfo->setFixedHeight(7 * 26 + 4);
    page->addWidget(rzstrngrdProInfo);

    auto* figures = new QHBoxLayout;
    lbl_SafeDay = figureBox(figures, tr2("安全天数", "Safe days"), "lbl_SafeDay");
    lbl_WorkerSum = figureBox(figures, tr2("劳工总数", "Workers"), "lbl_WorkerSum");
    lbl_CurAttendance = figureBox(figures, tr2("今日出勤", "Attendance today"), "lbl_CurAttendance");
    lbl_GroupSum = figureBox(figures, tr2("班组数", "Teams"), "lbl_GroupSum");
    lbl_UnitSum = figureBox(figures, tr2("参建单位", "Units"), "lbl_UnitSum");
    page->addLayout(figures);

    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(new QLabel(tr2("考勤统计", "Attendance by day")));
    monthRow->addStretch();
    // Only year and month are displayed, but the widget still holds a full date. Code that uses it
    // has to bring it to the first of the month itself, as RefreshProjectStatistics() does.
    RzDateTimePicker1 = new QDateEdit(QDate::currentDate());
    RzDateTimePicker1->setObjectName("RzDateTimePicker1");
    RzDateTimePicker1->setDisplayFormat("yyyy-MM");
    RzDateTimePicker1->setCalendarPopup(true);
    monthRow->addWidget(RzDateTimePicker1);
    page->addLayout(monthRow);

    wbEchart = new QWebEngineView;
    wbEchart->setObjectName("wbEchart");
    wbEchart->setContextMenuPolicy(Qt::NoContextMenu);
    wbEchart->setMinimumHeight(260);
    page->addWidget(wbEchart, 1);

    // The editor, over the right edge.
    rzpnlProEditInfo = new QFrame(this);
    rzpnlProEditInfo->setObjectName("rzpnlProEditInfo");
    // The editor is a child of the page but in none of its layouts, so it floats above the other
    // content. Its position and height come from placeEditor() alone, which takes this width as
    // given.
    rzpnlProEditInfo->setFixedWidth(644);
    rzpnlProEditInfo->setStyleSheet("QFrame#rzpnlProEditInfo { background: #F5F5F5; border: 1px solid #C0C0C0; }");
    auto* ed = new QVBoxLayout(rzpnlProEditInfo);
    auto* head = new QHBoxLayout;
    lblEditTitle = new QLabel(tr2("编辑项目信息", "Edit the project"));
    head->addWidget(lblEditTitle);
    head->addStretch();
    RzBmpButton7 = new QPushButton("X");
    RzBmpButton7->setObjectName("RzBmpButton7");
    RzBmpButton7->setToolTip(tr2("关闭", "Close"));
    RzBmpButton7->setStyleSheet(kPictureButton);
    head->addWidget(RzBmpButton7);
    ed->addLayout(head);
    editorScroll = new QScrollArea;
    editorScroll->setWidgetResizable(true);
    auto* fields = new QWidget;
    auto* form = new QFormLayout(fields);
    editorScroll->setWidget(fields);
    ed->addWidget(editorScroll, 1);

    auto line = [](int max) {
        auto* e = new QLineEdit;
        e->setMaxLength(max);
        return e;
    };
    auto date = [] {
        auto* d = new QDateEdit(QDate::currentDate());
        d->setDisplayFormat("yyyy-MM-dd");
        d->setCalendarPopup(true);
        return d;
    };
    edtName = line(200);
    edtStartDay = date();
    edtUnit = line(200);
    edtCode = line(100);
    cbbClass = new QComboBox;
    // The empty data is what gets saved for "None", and selectText() counts on this entry being at
    // index 0.
    cbbClass->addItem(tr2("无", "None"), QString());
    // Shown text and stored text are kept apart: btnSaveClick() reads the data, so a project saved
    // in English still holds the Chinese term.
    for (const Choice& t : kClasses) cbbClass->addItem(texts::InLanguage(t.zh, t.en), QString::fromUtf8(t.zh));
    cbbState = new QComboBox;
    cbbState->addItem(tr2("无", "None"), QString());
    for (const Choice& t : kStates) cbbState->addItem(texts::InLanguage(t.zh, t.en), QString::fromUtf8(t.zh));
    cbbArea = new QComboBox;
    cbbArea2 = new QComboBox;
    edtAdress = line(200);
    // The pair "longitude|latitude" fits the 50 characters of its column.
    edtLongitude = line(24);
    // Twice 24 characters and the bar between them make 49, one below the limit. Raising either
    // length by more than one in total breaks that.
    edtLatitude = line(24);
    edtPermit = line(200);
    edtEndDay = date();
    edtLinker = line(50);
    edtPhone = line(50);
    edtCreateUnit = line(200);
    edtCoordinate = line(50);
    edtCoordinate->hide();
    // The star is only markup in the row's label and enforces nothing; entries are checked by
    // checkProject() on saving.
    auto required = [](const QString& caption) { return "<span style='color:red'>*</span>" + caption; };
    form->addRow(required(tr2("项目名称：", "Project name:")), edtName);
    form->addRow(required(tr2("开工日期：", "Start date:")), edtStartDay);
    form->addRow(required(tr2("总包单位：", "General contractor:")), edtUnit);
    form->addRow(tr2("社会信用代码：", "Credit code:"), edtCode);
    form->addRow(tr2("项目分类：", "Classification:"), cbbClass);
    form->addRow(tr2("项目状态：", "Project state:"), cbbState);
    auto* region = new QHBoxLayout;
    region->addWidget(cbbArea);
    region->addWidget(cbbArea2);
    form->addRow(tr2("所在地区：", "Region:"), region);
    form->addRow(tr2("项目地点：", "Site address:"), edtAdress);
    form->addRow(tr2("项目经度：", "Longitude:"), edtLongitude);
    form->addRow(tr2("项目纬度：", "Latitude:"), edtLatitude);
    form->addRow(tr2("施工许可证号：", "Construction permit:"), edtPermit);
    form->addRow(tr2("竣工日期：", "Completion date:"), edtEndDay);
    form->addRow(tr2("联系人：", "Contact person:"), edtLinker);
    form->addRow(tr2("联系电话：", "Telephone:"), edtPhone);
    form->addRow(tr2("建设单位：", "Building owner:"), edtCreateUnit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(tr2("保存", "Save"));
    btnSave->setObjectName("btnSave");
    btnSave->setStyleSheet(kAccentButton);
    btnCancel = new QPushButton(tr2("取消", "Cancel"));
    btnCancel->setObjectName("btnCancel");
    btnCancel->setStyleSheet(kPlainButton);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    ed->addLayout(buttons);
    rzpnlProEditInfo->hide();

    // Enter moves on through the fields; in the building owner it saves.
    const std::vector<QWidget*> order = {edtName, edtStartDay, edtUnit, edtCode, cbbClass, cbbState,
                                         cbbArea, cbbArea2, edtAdress, edtLongitude, edtLatitude, edtPermit,
                                         edtEndDay, edtLinker, edtPhone, edtCreateUnit};
    // Only line edits send the focus on; date and combo boxes can receive it but are not wired to
    // pass it further. Enter in edtName lands in edtStartDay, and Enter in edtUnit in edtCode. The
    // last field is left out by the loop bound because it gets the save connection below.
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        if (auto* e = qobject_cast<QLineEdit*>(order[i])) {
            QWidget* next = order[i + 1];
            connect(e, &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
        }
    connect(edtCreateUnit, &QLineEdit::returnPressed, this, [this] { btnSaveClick(); });
    connect(btnEdit, &QPushButton::clicked, this, &TfrmProjectInfo::btnEditClick);
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &TfrmProjectInfo::btnCancelClick);
    connect(RzBmpButton7, &QPushButton::clicked, this, &TfrmProjectInfo::RzBmpButton7Click);
    // activated fires only when the user picks an entry, not on setCurrentIndex(). Code that
    // changes the province itself has to call cbbAreaChange() afterwards, as ClearProjectEditor()
    // does.
    connect(cbbArea, &QComboBox::activated, this, &TfrmProjectInfo::cbbAreaChange);
    // dateChanged, in contrast, also fires when code sets another date, which is why FormShow()
    // blocks the signals around its setDate().
    connect(RzDateTimePicker1, &QDateEdit::dateChanged, this, &TfrmProjectInfo::RzDateTimePicker1Change);
    connect(wbEchart, &QWebEngineView::loadFinished, this, &TfrmProjectInfo::wbEchartDocumentComplete);

    // Not started here: the first start comes when the chart page has loaded or a project was
    // saved. Each run then sets the interval to ten seconds.
    tmr_GetProdata = new QTimer(this);
    tmr_GetProdata->setInterval(1000);
    connect(tmr_GetProdata, &QTimer::timeout, this, &TfrmProjectInfo::tmr_GetProdataTimer);
    Timer_ShowGox4 = new QTimer(this);
    Timer_ShowGox4->setSingleShot(true);
    Timer_ShowGox4->setInterval(100);
    connect(Timer_ShowGox4, &QTimer::timeout, this, &TfrmProjectInfo::Timer_ShowGox4Timer);

    // Done in the constructor so that it precedes any btnEditClick(), which fills the region lists
    // from the same folder.
    WriteDefaultAreaCodeFile(app::ProgramFolder());
}

TfrmProjectInfo::~TfrmProjectInfo() = default;

// The line edits that are cleared and given placeholders together. A new text field has to be
// added here, and also in LoadProjectIntoEditor() and btnSaveClick(), which name their fields one
// by one.
std::vector<QLineEdit*> TfrmProjectInfo::editFields() const {
    return {edtName,   edtUnit,   edtCode,  edtAdress, edtLongitude,  edtLatitude,
            edtPermit, edtLinker, edtPhone, edtCreateUnit, edtCoordinate};
}

// isHidden() tells whether the editor itself was hidden. isVisible() would also be false while the
// page or one of its parents is not on screen, although the editor is still open.
bool TfrmProjectInfo::editorOpen() const { return !rzpnlProEditInfo->isHidden(); }

// Show events come again whenever the page is brought back, so shown_ limits the loading to the
// first one. Later visits keep the grid and the chart as they are.
void TfrmProjectInfo::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

// No layout moves the editor, so an open one has to be put back at the right edge after each
// change of size.
void TfrmProjectInfo::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (editorOpen()) placeEditor();
}

// Fills the grid first, which also sets CurrentProjectId, then begins loading the chart page.
// Loading goes on in the background; its end arrives in wbEchartDocumentComplete(), and only then
// do the periodic figures start.
void TfrmProjectInfo::FormShow() {
    FillProjectGrid();
    WriteChartPage(wbEchart, app::ProgramFolder());
    // Without the block, a changed date would run RefreshProjectStatistics() and send a script to
    // a chart page that has only just begun to load.
    RzDateTimePicker1->blockSignals(true);
    RzDateTimePicker1->setDate(QDate::currentDate());
    RzDateTimePicker1->blockSignals(false);
    Timer_ShowGox4->start();
}

void TfrmProjectInfo::FillProjectGrid() {
    // The label columns hold their longest label in the language shown on one
    // line; the value columns give up what they need.
    rzstrngrdProInfo->ensurePolished();
    // The style sheet's font is applied only when the widget is polished. Measured before that,
    // the label widths would be those of the default font.
    const QFontMetrics fm = rzstrngrdProInfo->fontMetrics();
    // The space a cell needs beside its text: with a style margin of 2 it is 2 * (2 + 1) + 8 = 14
    // pixels.
    const int margins = 2 * (rzstrngrdProInfo->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                                                      rzstrngrdProInfo) + 1) + 8;
    const QStringList labels = projectGridLabels();
    int widths[] = {120, 426, 120, 427};
    for (int half = 0; half < 2; ++half) {
        int widest = 0;
        // The labels come as one list of fourteen, the first seven for the left half and the next
        // seven for the right, hence 7 * half + r.
        for (int r = 0; r < 7; ++r) widest = std::max(widest, fm.horizontalAdvance(shownLabel(labels[7 * half + r])));
        // A label column only ever grows beyond its 120 pixels, and its value column shrinks by
        // the same amount, so each half keeps its total width. A widest label of 150 with margins
        // of 14 gives a growth of 44: the left half goes from 120 and 426 to 164 and 382.
        const int grow = std::max(0, widest + margins - widths[2 * half]);
        widths[2 * half] += grow;
        widths[2 * half + 1] -= grow;
    }
    for (int i = 0; i < 4; ++i) rzstrngrdProInfo->setColumnWidth(i, widths[i]);
    // "0" stands for no project. It remains when no rows are read, and the editor then loads and
    // saves with key 0.
    CurrentProjectId = "0";
    std::vector<Project> rows;
    readProjectRows(conn_, &rows);
    auto put = [this](int r, int c, const QString& text) {
        // Labels arrive in Chinese and are translated only here; values are shown as stored. The
        // table takes ownership of the item and deletes the one it replaces.
        auto* item = new QTableWidgetItem(c % 2 == 0 ? shownLabel(text) : text);
        if (c % 2 == 0) {
            item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(palette().color(QPalette::Button));
        }
        rzstrngrdProInfo->setItem(r, c, item);
    };
    // Without a project the labels alone are written, so the grid keeps its usual form.
    if (rows.empty()) {
        rzstrngrdProInfo->setRowCount(7);
        for (int r = 0; r < 7; ++r) {
            put(r, 0, labels[r]);
            put(r, 2, labels[7 + r]);
        }
        return;
    }
    // Projects are stacked in blocks of seven rows: two projects make fourteen rows, and the
    // second begins at row 7.
    rzstrngrdProInfo->setRowCount(7 * int(rows.size()));
    int base = 0;
    for (const Project& p : rows) {
        // Overwritten in each pass, so the last project read is the one that Edit opens and Save
        // writes.
        CurrentProjectId = QString::number(p.key);
        const std::vector<QStringList> cells = projectGridRows(p);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 4; ++c) put(base + r, c, cells[r][c]);
        base += 7;
    }
}

// Sets the editor against the right edge over the full height: in a panel 1093 wide its left side
// is at 1093 - 644 = 449. mainPanel fills the page without margins, so its size can be used
// directly as page coordinates. raise() is needed because the two are siblings.
void TfrmProjectInfo::placeEditor() {
    rzpnlProEditInfo->setGeometry(mainPanel->width() - rzpnlProEditInfo->width(), 0, rzpnlProEditInfo->width(),
                                  mainPanel->height());
    rzpnlProEditInfo->raise();
}

void TfrmProjectInfo::Timer_ShowGox4Timer() {
    Timer_ShowGox4->stop();
    if (editorOpen()) placeEditor();
}

// Opens the editor on the current project. The top bar stays disabled while it is open, so Edit
// cannot be pressed a second time; RzBmpButton7Click() enables it again.
void TfrmProjectInfo::btnEditClick() {
    editorScroll->ensureVisible(0, 0);
    lblEditTitle->setText(tr2("编辑项目信息", "Edit the project"));
    placeEditor();
    rzpnlProEditInfo->show();
    rzpnlProTop->setEnabled(false);
    // The provinces must be in the list before the project is loaded, because showRegion() is
    // handed these two boxes to show the stored region.
    FillProvinceCombo(cbbArea, cbbArea2, app::ProgramFolder());
    if (LoadProjectIntoEditor() == 1) ApplyEditorPlaceholders("Edit");
}

// Returns 1 when the project was read and -1 otherwise. In the second case only the two dates are
// set, to today, and the other fields keep what they hold.
int TfrmProjectInfo::LoadProjectIntoEditor() {
    Project p;
    if (readProject(conn_, CurrentProjectId.toInt(), &p) != 1) {
        edtStartDay->setDate(QDate::currentDate());
        edtEndDay->setDate(QDate::currentDate());
        return -1;
    }
    edtName->setText(p.name);
    edtUnit->setText(p.company);
    edtCode->setText(p.creditCode);
    selectText(cbbClass, p.classification);
    selectText(cbbState, p.state);
    if (!p.region.isEmpty()) showRegion(cbbArea, cbbArea2, app::ProgramFolder(), p.region);
    if (!p.coordinate.isEmpty()) {
        // "120.5|30.2" gives 120.5 as the longitude and 30.2 as the latitude. A text without the
        // bar goes into the longitude whole, and the latitude becomes empty.
        edtLongitude->setText(p.coordinate.section('|', 0, 0));
        edtLatitude->setText(p.coordinate.section('|', 1, 1));
    }
    edtAdress->setText(p.address);
    edtPermit->setText(p.workCredit);
    edtStartDay->setDate(storedDate(p.startDate));
    edtEndDay->setDate(storedDate(p.endDate));
    edtLinker->setText(p.perName);
    edtPhone->setText(p.phone);
    edtCreateUnit->setText(p.constructionUnit);
    return 1;
}

// Only "Edit" has an effect. The call with "Save" changes nothing, and the saved texts cannot pick
// up the hint, since text() does not return placeholders.
void TfrmProjectInfo::ApplyEditorPlaceholders(const QString& mode) {
    // The placeholder is the fields' own: it is never part of their text.
    if (mode != "Edit") return;
    for (QLineEdit* e : editFields()) e->setPlaceholderText(tr2("请输入", "Please enter"));
}

// Collects the fields, checks them, saves, and only then closes the editor and refreshes the page.
// Returns true only after a successful save; on a failed check or save the message is shown and
// the editor stays open with its entries.
bool TfrmProjectInfo::btnSaveClick() {
    ApplyEditorPlaceholders("Save");
    Project p;
    p.key = CurrentProjectId.toInt();
    p.name = edtName->text();
    p.company = edtUnit->text();
    p.creditCode = edtCode->text();
    // The item data is the Chinese term, or empty for "None". A box with nothing selected gives an
    // empty text too.
    p.classification = cbbClass->currentData().toString();
    p.state = cbbState->currentData().toString();
    // Unlike class and state, the region is taken from the texts shown in the two boxes and not
    // from their data.
    p.region = joinRegion(cbbArea->currentText(), cbbArea2->currentText());
    p.address = edtAdress->text();
    p.longitude = edtLongitude->text();
    p.latitude = edtLatitude->text();
    p.workCredit = edtPermit->text();
    p.startDate = edtStartDay->date().toString("yyyy-MM-dd");
    p.endDate = edtEndDay->date().toString("yyyy-MM-dd");
    p.perName = edtLinker->text();
    p.phone = edtPhone->text();
    p.constructionUnit = edtCreateUnit->text();
    if (const ProjectCheck check = checkProject(p); check != ProjectCheck::Ok) {
        ApplyEditorPlaceholders("Edit");
        say(projectCheckMessage(check));
        return false;
    }
    QString error;
    if (!saveProject(conn_, p, &error)) {
        say(error);
        return false;
    }
    say(QString::fromUtf8("项目信息编辑完成！"));
    btnCancelClick();
    // Reads the projects again, so the grid shows what the database now holds, and
    // CurrentProjectId is set anew from it.
    FillProjectGrid();
    // The timer is idle here only if the chart page has not finished loading. A running one is
    // left alone, as start() would begin its wait again.
    if (!tmr_GetProdata->isActive()) tmr_GetProdata->start();
    // There may be no board service running, in which case the pointer is null and the step is
    // skipped.
    if (boards::TvBoardService* service = boards::runningBoardService()) service->startWorker(boards::kTitle);
    // Emitted last, when the data is stored, the editor closed and the grid refilled, so a
    // receiver can read the new state at once.
    emit projectSaved();
    return true;
}

// Empties the fields and then closes. The X button calls RzBmpButton7Click() directly and so hides
// the editor without clearing it.
void TfrmProjectInfo::btnCancelClick() {
    ClearProjectEditor();
    RzBmpButton7Click();
}

void TfrmProjectInfo::RzBmpButton7Click() {
    rzpnlProEditInfo->hide();
    rzpnlProTop->setEnabled(true);
}

void TfrmProjectInfo::ClearProjectEditor() {
    for (QLineEdit* e : editFields()) e->clear();
    edtStartDay->setDate(QDate::currentDate());
    edtEndDay->setDate(QDate::currentDate());
    cbbClass->setCurrentIndex(0);
    cbbState->setCurrentIndex(0);
    // The province list is empty until Edit has been pressed for the first time. The city list has
    // to be refilled by hand here, because setCurrentIndex() does not emit activated.
    if (cbbArea->count() > 0) {
        cbbArea->setCurrentIndex(0);
        cbbAreaChange();
    }
}

// The province's item data, not its shown name, selects the cities to list.
void TfrmProjectInfo::cbbAreaChange() {
    FillCityCombo(cbbArea2, app::ProgramFolder(), cbbArea->currentData().toString());
}

// Starts the periodic figures, the first of them a second after loading. A timer that is already
// running keeps its rhythm.
void TfrmProjectInfo::wbEchartDocumentComplete() {
    if (!tmr_GetProdata->isActive()) {
        tmr_GetProdata->setInterval(1000);
        tmr_GetProdata->start();
    }
    WebViewSetBorderStyle(wbEchart, 0);
}

// Adds the units of measure to the bare figures: safe days of 120 appear as "120天" or "120 d". The
// counts carry a unit only in Chinese.
void TfrmProjectInfo::setFigures(const QString& safe, const QString& workers, const QString& today,
                                 const QString& teams, const QString& units) {
    lbl_SafeDay->setText(safe + tr2("天", " d"));
    lbl_WorkerSum->setText(workers + tr2("人", ""));
    lbl_CurAttendance->setText(today + tr2("人", ""));
    lbl_GroupSum->setText(teams + tr2("个", ""));
    lbl_UnitSum->setText(units + tr2("个", ""));
}

// Shows the shared board statistics, without a query on this page's own connection. The timer is
// stopped first and started again at the end, so the ten seconds count from the end of one run and
// two runs cannot overlap.
void TfrmProjectInfo::tmr_GetProdataTimer() {
    tmr_GetProdata->stop();
    boards::BoardStatistics& s = boards::statistics();
    boards::setChartMonth(s, RzDateTimePicker1->date());
    QString safe, workers, today, teams, units, call;
    {
        // The values are only copied under the lock. Labels and script are handled after its
        // release, so other users of the statistics do not wait for the display.
        std::lock_guard lock(s.StatisticsLock);
        safe = s.StatSafeDays;
        workers = s.StatWorkerCount;
        today = s.StatAttendanceToday;
        teams = s.StatTeamCount;
        units = s.StatUnitCount;
        call = s.ChartCallText;
    }
    setFigures(safe, workers, today, teams, units);
    // An empty call means there is no chart to draw yet, and without a document there is nothing
    // to run it in. Either way this round is skipped and the next one tries again.
    if (!call.isEmpty() && WebViewHasDocument(wbEchart)) WebViewExecScript(wbEchart, call, "javascript");
    tmr_GetProdata->setInterval(10000);
    tmr_GetProdata->start();
}

void TfrmProjectInfo::RzDateTimePicker1Change() { RefreshProjectStatistics(); }

// Answers a change of month at once by computing from the database instead of waiting for the
// timer. The figures remain those of today; only the chart follows the picked month. If computing
// the figures fails, the old ones stay and the chart is still attempted.
void TfrmProjectInfo::RefreshProjectStatistics() {
    boards::ProjectFigures f;
    if (boards::computeProjectFigures(conn_, QDate::currentDate(), &f))
        setFigures(f.safeDays, f.workers, f.attendedToday, f.teams, f.units);
    const QDate picked = RzDateTimePicker1->date();
    // The chart covers the whole month whatever day the picker holds: 15 February of a leap year
    // gives 1 to 29 February, the end being one day before 1 March.
    const QDate first(picked.year(), picked.month(), 1);
    QString call;
    // On failure the method ends before touching the shared statistics, so the chart and its month
    // stay as they were.
    if (!boards::monthChartCall(conn_, first, first.addMonths(1).addDays(-1), &call, boards::kMonthChangeParts))
        return;
    boards::BoardStatistics& s = boards::statistics();
    boards::setChartMonth(s, first);
    {
        std::lock_guard lock(s.StatisticsLock);
        // tmr_GetProdataTimer() runs this shared text again on its next round. Without storing it
        // here, that round could draw the previous month over the new chart.
        s.ChartCallText = call;
    }
    WebViewExecScript(wbEchart, call, "javascript");
}
