// The frame of the units and teams pages.
#include "site/list_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "site/look.h"

namespace site {

namespace {
const char* kAccent = kAccentButton;
const char* kPlain = kPlainButton;
const char* kPicture = kPictureButton;

QString tr2(const char* zh, const char* en) { return texts::InLanguage(zh, en); }
}  // namespace

// Builds the whole frame once: filter bar and grid go into the page layout, while the editor and
// export panels are plain children that start hidden and are positioned by hand. The signals are
// connected last, when all widgets exist.
ListPage::ListPage(db::Connection& c, const grid::Member& m, std::vector<grid::Column> columns, const ListWords& words,
                   ColumnWidths widths, QWidget* parent)
    : QWidget(parent), conn_(c), member_(m), words_(words), widths_(std::move(widths)) {
    setWindowTitle(grid::inLanguage(words.caption));
    setStyleSheet("QWidget { background: white; } QHeaderView::section { background: #F5F5F5; }");
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 8, 8, 4);

    rzpnlVisitorManageTop = new QWidget;
    filterBar = new QHBoxLayout(rzpnlVisitorManageTop);
    filterBar->setContentsMargins(0, 0, 0, 0);
    btnQuery = new QPushButton(tr2("查询", "Query"));
    btnReset = new QPushButton(tr2("重置", "Reset"));
    RzBmpButton1 = new QPushButton(tr2("添加", "Add"));
    btnEdit = new QPushButton(tr2("编辑", "Edit"));
    RzBmpButton2 = new QPushButton(tr2("删除", "Delete"));
    btnQuery->setStyleSheet(kAccent);
    btnReset->setStyleSheet(kPlain);
    for (QPushButton* b : {RzBmpButton1, btnEdit, RzBmpButton2}) b->setStyleSheet(kPicture);
    top->addWidget(rzpnlVisitorManageTop);

    grid_ = new grid::PagedGrid(c, m, std::move(columns), grid::BarOrder::ListAfter);
    grid_->view->verticalHeader()->setDefaultSectionSize(40);
    grid_->view->horizontalHeader()->setFixedHeight(45);
    // The page check lies over the mark column's title.
    grid_->pageCheck->setText(QString());
    grid_->pageCheck->setParent(grid_->view->horizontalHeader());
    grid_->pageCheck->move(13, 14);
    // setParent hides a widget, so the check must be shown again after moving into the header.
    grid_->pageCheck->show();
    btnSelectExport = new QPushButton(tr2("导出", "Export"));
    btnSelectExport->setStyleSheet(kPicture);
    grid_->barStart->addWidget(grid_->allButton);
    grid_->barStart->addWidget(grid_->allCheck);
    grid_->barStart->addWidget(btnSelectExport);
    top->addWidget(grid_, 1);

    // Editor panel at the right edge, over the grid.
    rzpnlVisitorInfo = new QFrame(this);
    // The name lets the style rule address this frame alone; a plain QFrame selector would also
    // put the border on the labels inside, as QLabel derives from QFrame.
    rzpnlVisitorInfo->setObjectName("rzpnlVisitorInfo");
    rzpnlVisitorInfo->setStyleSheet(
        "QFrame#rzpnlVisitorInfo { background: #F5F5F5; border: 1px solid #73C3DC; } QLabel { background: transparent; }");
    rzpnlVisitorInfo->setFixedWidth(420);
    auto* ed = new QVBoxLayout(rzpnlVisitorInfo);
    auto* head = new QHBoxLayout;
    RzLabel1 = new QLabel;
    RzBmpButton7 = new QPushButton("X");
    RzBmpButton7->setToolTip(tr2("关闭", "Close"));
    RzBmpButton7->setStyleSheet("QPushButton { color: #73C3DC; border: none; background: transparent; }");
    head->addWidget(RzLabel1);
    head->addStretch();
    head->addWidget(RzBmpButton7);
    ed->addLayout(head);
    Edit_Vis_AutoId = new QLineEdit(rzpnlVisitorInfo);
    Edit_Vis_AutoId->hide();
    editorScroll = new QScrollArea;
    editorScroll->setWidgetResizable(true);
    auto* form = new QWidget;
    editorForm = new QFormLayout(form);
    editorScroll->setWidget(form);
    ed->addWidget(editorScroll, 1);
    // Two button bars share the bottom of the editor, one for adding and one for editing;
    // openEditor shows one and hides the other.
    rzpnladdedit = new QWidget;
    auto* addBar = new QHBoxLayout(rzpnladdedit);
    btnAddContinuation = new QPushButton(tr2("添加并继续", "Add and continue"));
    btnSave = new QPushButton(tr2("保存", "Save"));
    btnCancel = new QPushButton(tr2("重置", "Reset"));
    addBar->addWidget(btnAddContinuation);
    addBar->addWidget(btnSave);
    addBar->addWidget(btnCancel);
    rzpnlEditContinu = new QWidget;
    auto* editBar = new QHBoxLayout(rzpnlEditContinu);
    btnEditContinu = new QPushButton(tr2("保存", "Save"));
    RzBitBtn7 = new QPushButton(tr2("取消", "Cancel"));
    editBar->addWidget(btnEditContinu);
    editBar->addWidget(RzBitBtn7);
    for (QPushButton* b : {btnAddContinuation, btnSave, btnEditContinu}) b->setStyleSheet(kAccent);
    for (QPushButton* b : {btnCancel, RzBitBtn7}) b->setStyleSheet(kPlain);
    ed->addWidget(rzpnladdedit);
    ed->addWidget(rzpnlEditContinu);
    rzpnlVisitorInfo->hide();

    // Export panel, centred when shown.
    RzPanel17 = new QFrame(this);
    RzPanel17->setObjectName("RzPanel17");
    RzPanel17->setStyleSheet("QFrame#RzPanel17 { background: white; border: 1px solid #C0C0C0; }");
    RzPanel17->setFixedSize(360, 170);
    auto* ex = new QVBoxLayout(RzPanel17);
    ex->addWidget(new QLabel(grid::inLanguage(words.exportTitle)));
    RzPanel44 = new QWidget;
    auto* prog = new QHBoxLayout(RzPanel44);
    RzProgressStatus3 = new QProgressBar;
    RzProgressStatus3->setRange(0, 100);
    prog->addWidget(RzProgressStatus3);
    ex->addWidget(RzPanel44);
    auto* exButtons = new QHBoxLayout;
    RzBitBtn1 = new QPushButton(tr2("确定", "OK"));
    RzBmpButton8 = new QPushButton(tr2("取消", "Cancel"));
    RzBitBtn1->setStyleSheet(kAccent);
    RzBmpButton8->setStyleSheet(kPlain);
    exButtons->addStretch();
    exButtons->addWidget(RzBitBtn1);
    exButtons->addWidget(RzBmpButton8);
    ex->addLayout(exButtons);
    RzPanel17->hide();

    Timer_ShowGox4 = new QTimer(this);
    // Fires once per start; FormShow starts it to set the column widths after the page has been
    // laid out.
    Timer_ShowGox4->setSingleShot(true);
    Timer_ShowGox4->setInterval(100);

    connect(btnQuery, &QPushButton::clicked, this, &ListPage::btnQueryClick);
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(RzBmpButton1, &QPushButton::clicked, this, &ListPage::RzBmpButton1Click);
    connect(btnEdit, &QPushButton::clicked, this, &ListPage::btnEditClick);
    connect(RzBmpButton2, &QPushButton::clicked, this, &ListPage::RzBmpButton2Click);
    connect(btnSave, &QPushButton::clicked, this, &ListPage::btnSaveClick);
    connect(btnAddContinuation, &QPushButton::clicked, this, &ListPage::btnAddContinuationClick);
    connect(btnCancel, &QPushButton::clicked, this, &ListPage::btnCancelClick);
    connect(btnEditContinu, &QPushButton::clicked, this, &ListPage::btnEditContinuClick);
    connect(RzBitBtn7, &QPushButton::clicked, this, &ListPage::RzBitBtn7Click);
    // The X in the panel head closes the editor exactly as the cancel button does.
    connect(RzBmpButton7, &QPushButton::clicked, this, &ListPage::RzBitBtn7Click);
    connect(btnSelectExport, &QPushButton::clicked, this, &ListPage::btnSelectExportClick);
    connect(RzBitBtn1, &QPushButton::clicked, this, &ListPage::RzBitBtn1Click);
    connect(RzBmpButton8, &QPushButton::clicked, this, &ListPage::RzBmpButton8Click);
    connect(Timer_ShowGox4, &QTimer::timeout, this, &ListPage::Timer_ShowGox4Timer);
}

// The detail is appended as it is, so only the text before it follows the chosen language.
void ListPage::say(const grid::Text& t, const QString& detail) const {
    app::ShowMessageBoxEx(grid::inLanguage(t) + detail, texts::CurrentLanguage);
}

bool ListPage::ask(const grid::Text& t) const {
    app::ShowMessageBoxEx_Choose(grid::inLanguage(t), texts::CurrentLanguage);
    // The answer comes back in a global, so it is read right after the box and before another one
    // can replace it. Only 1 counts as yes.
    return app::MessageBoxAnswer == 1;
}

void ListPage::FormShow() {
    Timer_ShowGox4->start();
    QueryFirstPage();
}

// Lists on showing only while the grid reports no listing, so hiding and showing the page later
// keeps the current list.
void ListPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!grid_->listed()) FormShow();
}

// The editor lies outside the layout and would keep its old place and height without this.
void ListPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeEditor();
}

// The scroll bar policy is reset before the query and narrowed only after a successful one: 10
// rows or fewer switch the bar off, 11 or more leave it to appear as needed.
bool ListPage::QueryFirstPage() {
    grid_->view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const bool ok = grid_->query(filter());
    if (ok)
        grid_->view->setVerticalScrollBarPolicy(grid_->model().rowCount() > 10 ? Qt::ScrollBarAsNeeded
                                                                               : Qt::ScrollBarAlwaysOff);
    return ok;
}

void ListPage::btnQueryClick() {
    // setChecked does not emit clicked, so handlers tied to a click do not run here.
    if (grid_->allCheck->isChecked()) grid_->allCheck->setChecked(false);
    if (grid_->pageCheck->isChecked()) grid_->pageCheck->setChecked(false);
    QueryFirstPage();
}

// Applies the configured widths and shares out extra room on wide views. With a base of 1200 and a
// count of 4, a view 1600 wide adds (1600 - 1200) / 4 = 100 to each width; at 1400 or less they
// stay as configured. The count test also guards the division.
void ListPage::Timer_ShowGox4Timer() {
    const int w = grid_->view->width();
    for (std::size_t i = 0; i < widths_.widths.size(); ++i) {
        int width = widths_.widths[i];
        if (w > 1400 && widths_.count > 0) width += (w - widths_.base) / widths_.count;
        // The configured widths start at the third column; the first two keep the width they have.
        grid_->view->setColumnWidth(static_cast<int>(i) + 2, width);
    }
    placeEditor();
}

// Asks for the hidden flag and not for visibility, so an open editor counts as open even while the
// page itself is not on screen.
bool ListPage::editorOpen() const { return !rzpnlVisitorInfo->isHidden(); }

void ListPage::placeEditor() {
    if (rzpnlVisitorInfo->isHidden()) return;
    // Full height at the right edge: on a page 1200 wide the 420 wide panel starts at 780.
    rzpnlVisitorInfo->setGeometry(width() - rzpnlVisitorInfo->width(), 0, rzpnlVisitorInfo->width(), height());
    rzpnlVisitorInfo->raise();
}

// Switches the shared panel to adding (EditMode 0) or editing (EditMode 2) and empties it. The
// filter bar is disabled while the panel is open, so each path that closes the panel must enable
// it again.
void ListPage::openEditor(bool adding) {
    RzLabel1->setText(grid::inLanguage(adding ? words_.addTitle : words_.editTitle));
    rzpnladdedit->setVisible(adding);
    rzpnlEditContinu->setVisible(!adding);
    EditMode = adding ? 0 : 2;
    ClearEditor();
    rzpnlVisitorInfo->show();
    // Must follow show, because placeEditor does nothing while the panel is hidden.
    placeEditor();
    rzpnlVisitorManageTop->setEnabled(false);
}

void ListPage::RzBmpButton1Click() {
    // Adding ends a running edit series, so the next edit asks again before going on.
    ContinueWithNext = false;
    openEditor(true);
}

// Opens the editor for a marked row. The panel is opened before loading because openEditor clears
// the fields and would wipe loaded values. ContinueWithNext is left alone, since
// btnEditContinuClick calls this to go on with a series.
void ListPage::btnEditClick() {
    openEditor(false);
    int found = 0;
    if (!grid_->listed()) {
        say(words_.editNone);
    } else {
        found = LoadMarkedIntoEditor();
        if (found == 0) {
            btnQueryClick();
            say(words_.editNone);
        }
    }
    // Exactly one loaded row keeps the editor open; any other result undoes what openEditor did to
    // the panel and the filter bar.
    if (found != 1) {
        rzpnlVisitorInfo->hide();
        rzpnlVisitorManageTop->setEnabled(true);
    }
}

void ListPage::RzBitBtn7Click() {
    rzpnlVisitorInfo->hide();
    rzpnlVisitorManageTop->setEnabled(true);
    ClearEditor();
}

// Empties the fields but leaves the panel open.
void ListPage::btnCancelClick() {
    ClearEditor();
    resetEditorList();
}

// A failed save leaves the editor open with its entries, and notifySaved runs either way.
void ListPage::btnSaveClick() {
    const bool ok = SaveNew();
    if (ok) RzBitBtn7Click();
    notifySaved(false);
}

void ListPage::btnAddContinuationClick() {
    const bool ok = SaveNew();
    // Opening the editor again clears the fields for the next entry.
    if (ok) RzBmpButton1Click();
    notifySaved(false);
}

// Saves the edited row and steers a series over several marked rows. If each save clears its row's
// mark, three marked rows go like this: after the first, 2 are left and the user is asked; on yes
// the second loads; after it 1 is left and the third loads unasked; after that 0 are left and the
// series ends.
void ListPage::btnEditContinuClick() {
    if (!SaveEdited()) {
        notifySaved(true);
        return;
    }
    // The edit run: the next marked row, or the end.
    QString error;
    const int left = countMarked(conn_, member_, &error);
    bool next = false;
    // A negative count means the count failed; the editor then stays open and the series does not
    // move on.
    if (left < 0) {
        say({"保存数据失败：", "Saving failed: "}, error);
        notifySaved(true);
        return;
    }
    if (left > 0 && ContinueWithNext) {
        next = true;
    } else if (left > 0 && ask(words_.editMore)) {
        // Remembers the yes, so the question comes once per series.
        ContinueWithNext = true;
        next = true;
    } else {
        // Reached when no marked row is left or the user declined to go on. The page is reloaded
        // before the message so that the saved values show behind it.
        ContinueWithNext = false;
        grid_->reloadPage();
        say(words_.editDone);
        RzBitBtn7Click();
        // After a declined question marks remain, so the list is not queried anew from its first
        // page.
        if (left == 0 && requeryAfterRun()) btnQueryClick();
    }
    if (next) btnEditClick();
    notifySaved(true);
}

// Deletes the marked rows one by one after a single question. Nothing is deleted when the list was
// never loaded, the marks cannot be read, no row is marked or the user says no.
void ListPage::RzBmpButton2Click() {
    if (!grid_->listed()) {
        say(words_.deleteNone);
        return;
    }
    std::vector<Marked> rows;
    QString error;
    if (!markedRows(conn_, member_, &rows, &error)) {
        say(words_.deleteFailed, error);
        return;
    }
    if (rows.empty()) {
        say(words_.deleteNone);
        return;
    }
    if (!ask(words_.deleteAsk)) return;
    for (const Marked& r : rows) {
        const Delete d = deleteOne(r, &error);
        if (d == Delete::Failed) {
            say(words_.deleteFailed, error);
            // A failure ends the loop, whereas a refused row is only reported and the next one is
            // tried.
            break;
        }
        // The empty text pair makes the refusal the entire message.
        if (d != Delete::Deleted) say({"", ""}, refusal(d, r.name));
    }
    notifySaved(false);
    // Runs after a failure too, so the list shows whatever was deleted before it.
    btnQueryClick();
}

void ListPage::btnSelectExportClick() {
    // The marked rows under the filter of the listing.
    int marked = 0;
    // Without a listing there is no filter to count under, so the count stays 0 and the panel does
    // not open.
    if (grid_->listed()) {
        grid::Where w = grid_->where();
        // Added to a copy, so the grid's own filter stays unchanged.
        w.add(member_.mark + " <> 0");
        db::Query q(conn_);
        if (grid::run(q, grid::countSql(member_, w), w)) marked = q.fieldInt("C");
    }
    if (marked <= 0) {
        say(member_.nothingMarked);
        return;
    }
    // The progress row stays hidden until RzBitBtn1Click starts writing.
    RzPanel44->hide();
    RzProgressStatus3->setValue(0);
    // Outside the layout, so it is centred by hand at each opening: on a page of 1000 by 600 the
    // 360 by 170 panel goes to 320, 215.
    RzPanel17->move((width() - RzPanel17->width()) / 2, (height() - RzPanel17->height()) / 2);
    RzPanel17->show();
    RzPanel17->raise();
}

void ListPage::RzBmpButton8Click() {
    RzPanel17->hide();
    RzPanel44->hide();
}

// Writes the marked rows to a CSV file. They are read anew here, before the file is chosen, so the
// file holds the marks as they stand when OK is pressed.
void ListPage::RzBitBtn1Click() {
    // The marked rows under the filter, newest first, into a query of its own.
    db::Query q(conn_);
    if (!grid::run(q, grid::markedRowsSql(member_, grid_->where()), grid_->where())) {
        RzBmpButton8Click();
        return;
    }
    std::vector<QStringList> rows;
    for (; !q.eof(); q.next()) rows.push_back(exportCells(q));
    // All rows are in memory by now, so the result set need not stay open while the file dialog
    // waits for the user.
    q.close();
    if (rows.empty()) {
        say(member_.nothingMarked);
        return;
    }
    // The time down to the second keeps suggested names of successive exports apart.
    const QString suggested = grid::inLanguage(member_.title) + QDateTime::currentDateTime().toString("yyyyMMddhhmmss");
    QString file = grid::chooseExportFile(this, suggested);
    // An empty name means no file was chosen; the panel closes and the marks stay.
    if (file.isEmpty()) {
        RzBmpButton8Click();
        return;
    }
    file = grid::withCsvExtension(file);
    // Override cursors stack, so each set needs its restore; no return may come between the two.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RzPanel44->show();
    RzProgressStatus3->setValue(100);
    QString error;
    const bool ok =
        grid::writeFileAtomically(file, grid::csvBytes(grid_->dataTitles(), rows), &error);
    QApplication::restoreOverrideCursor();
    // The panel closes before the result messages, whether writing succeeded or not.
    RzBmpButton8Click();
    if (ok) {
        say({"文件保存至", "File saved to "}, file);
        say(words_.exportDone);
    } else {
        say({"导出失败：", "Export failed: "}, error);
    }
    // Unticking the boxes clears the marks they set.
    if (grid_->allCheck->isChecked()) grid_->allButtonClick();
    if (grid_->pageCheck->isChecked()) {
        grid_->pageCheck->setChecked(false);
        // Called directly because setChecked emits no clicked signal. The box must be unticked
        // first, so that the handler finds the new state.
        grid_->pageCheckClick();
    }
}

}  // namespace site
